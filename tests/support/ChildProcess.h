#pragma once

#include <string>
#include <vector>

namespace OrvalenTest
{

/// How a child process ended.
struct ChildOutcome
{
    bool exited = false; ///< ended through exit with exitCode
    int exitCode = -1;
    bool signalled = false; ///< ended by the signal
    int signal = 0;
    bool timedOut = false; ///< killed after the time limit
    std::string errorText; ///< what it wrote to standard error
};

/** Runs one test of this test program in a child process of its own (the
    program itself, started afresh with a filter for the test), with the
    extra environment entries "NAME=value". The child test reads them to
    know what to do and skips itself when they are missing. */
ChildOutcome runChildTest(const std::string& testName, const std::vector<std::string>& environment,
                          int timeoutSeconds = 60);

/// The environment entry of a child test, or null when run on its own.
const char* childSetting(const char* name);

/** The id of a child process that has ended and been waited for: no
    process runs under it until the system hands the id out again. */
int endedProcessId();

} // namespace OrvalenTest
