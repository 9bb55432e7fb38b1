/*
 * Runs a test in a fresh process, so that a crash, exit or hang there becomes a result the caller
 * can check. The fork sets up the child's streams and environment and then replaces itself with
 * the test program, while the parent polls until the child ends or the deadline passes. The error
 * text travels through a file, read only once the child is reaped.
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/OgreTestEnv.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace OrvalenTest
{

ChildOutcome runChildTest(const std::string& testName, const std::vector<std::string>& environment, int timeoutSeconds)
{
    const std::string errorPath = makeTempDir("child") + "/stderr.txt";
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + testName};
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_WRONLY);
        dup2(err, 2);
        dup2(null, 1);
        // Set after the fork, so the parent's own environment stays as it was.
        for (const std::string& entry : environment)
        {
            const std::size_t equals = entry.find('=');
            // Split at the first '=': "A=b=c" sets A to "b=c".
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    ChildOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(pid, SIGKILL);
            // Reaps the killed child, so no zombie stays behind.
            waitpid(pid, &status, 0);
            outcome.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!outcome.timedOut)
    {
        outcome.exited = WIFEXITED(status);
        outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signalled = WIFSIGNALED(status);
        outcome.signal = outcome.signalled ? WTERMSIG(status) : 0;
    }
    std::ifstream in(errorPath.c_str());
    std::stringstream text;
    text << in.rdbuf();
    outcome.errorText = text.str();
    return outcome;
}

const char* childSetting(const char* name)
{
    return std::getenv(name);
}

int endedProcessId()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<int>(pid);
}

} // namespace OrvalenTest
