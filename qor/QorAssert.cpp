/*
 * Formats a failed assertion and ends the process over it, logging the text before either hook
 * runs.
 */
#include "qor/QorAssert.h"

#include "qor/QorLog.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace QOR
{

namespace
{
const size_t kAssertBufferSize = 1000;
AssertHook gAssertHook = nullptr;
AssertReportHook gReportHook = nullptr;
}

std::string formatAssertionMessage(const char* condition, const char* file, int line, const char* message)
{
    char buffer[kAssertBufferSize];
    if (message)
        std::snprintf(buffer, sizeof(buffer), "Assertion Failed: %s\nFile: %s Line: %d\nMessage: %s", condition, file,
                      line, message);
    else
        std::snprintf(buffer, sizeof(buffer), "Assertion Failed: %s\nFile: %s Line: %d", condition, file, line);
    return buffer;
}

void setAssertHook(AssertHook hook)
{
    gAssertHook = hook;
}
void setAssertReportHook(AssertReportHook hook)
{
    gReportHook = hook;
}

void assertFailed(const std::string& text)
{
    logMessage("Main", text, LL_SYSTEM);
    Log::flushLive();
    // A hook that throws leaves here, skipping the report and the exit; one that returns falls
    // through to both.
    if (gAssertHook)
        gAssertHook(text);
    if (gReportHook)
        gReportHook(text);
    // _exit runs no exit handlers and flushes no stdio buffers, so both are flushed by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

} // namespace QOR
