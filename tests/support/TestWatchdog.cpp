#include "tests/support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace OrvalenTest
{

namespace
{

// The message for the step under way, ready before the alarm can ring: the
// signal handler only writes it out.
char sMessage[512];
std::size_t sMessageLength = 0;
unsigned sSeconds = 0;

void onAlarm(int)
{
    // Only async-signal-safe calls here.
    ssize_t written = write(STDERR_FILENO, sMessage, sMessageLength);
    (void)written;
    // Abort on the thread that was interrupted (the test's own in a test
    // that loops), so that a sanitizer build prints where it was stuck.
    abort();
}

void arm(const std::string& step)
{
    alarm(0);
    std::snprintf(sMessage, sizeof(sMessage), "\n%s ran longer than %u s and was stopped by the test watchdog\n",
                  step.c_str(), sSeconds);
    sMessageLength = std::strlen(sMessage);
    alarm(sSeconds);
}

/// Re-arms the alarm at every step of the run.
class WatchdogListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override
    {
        arm(std::string("The set-up of test suite ") + suite.name());
    }
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        arm(std::string("Test ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        arm(std::string("The end of test ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override
    {
        arm(std::string("The tear-down of test suite ") + suite.name());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { arm("The end of the test program"); }
};

} // namespace

void installTestWatchdog(unsigned seconds)
{
    if (seconds == 0)
        return;
    sSeconds = seconds;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &onAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener);
    arm("The start of the test program");
}

unsigned testWatchdogSeconds(unsigned fallback)
{
    const char* text = std::getenv("ORVALEN_TEST_CASE_TIMEOUT");
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value < 1000000 ? static_cast<unsigned>(value) : fallback;
}

} // namespace OrvalenTest
