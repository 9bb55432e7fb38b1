/*
 * Checks that a step which never ends is stopped after the time limit with a message naming it.
 * The last test starts the two tests above it as child runs and passes a setting that says where
 * to hang. hangWhenAsked loops only if that setting equals its caller's place, and without the
 * setting those two tests skip themselves.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <string>

namespace
{

const char* const kHangSetting = "ORVALEN_WATCHDOG_HANG";

/// Loops for ever when the parent test asks for it.
void hangWhenAsked(const char* where)
{
    const char* hang = OrvalenTest::childSetting(kHangSetting);
    if (!hang || std::string(hang) != where)
        return;
    // Reads of a volatile count as side effects, so the compiler may not drop the loop.
    volatile bool forever = true;
    while (forever)
    {
    }
}

class TestWatchdogHangingSetUp : public ::testing::Test
{
protected:
    // Runs before the suite's first test starts, so the message has to name the suite.
    static void SetUpTestSuite() { hangWhenAsked("suite"); }
};

} // namespace

TEST(TestWatchdogChild, HangsWhenAsked)
{
    if (!OrvalenTest::childSetting(kHangSetting))
        GTEST_SKIP() << "run by TestWatchdog";
    hangWhenAsked("test");
}

TEST_F(TestWatchdogHangingSetUp, HangsWhenAsked)
{
    if (!OrvalenTest::childSetting(kHangSetting))
        GTEST_SKIP() << "run by TestWatchdog";
}

TEST(TestWatchdog, AStepThatNeverEndsFailsItsProgramAndIsNamed)
{
    struct Case
    {
        const char* test;
        const char* where;
        const char* message;
    };
    const Case cases[] = {
        {"TestWatchdogChild.HangsWhenAsked", "test", "Test TestWatchdogChild.HangsWhenAsked ran longer than 1 s"},
        {"TestWatchdogHangingSetUp.HangsWhenAsked", "suite",
         "The set-up of test suite TestWatchdogHangingSetUp ran longer than 1 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.test);
        const OrvalenTest::ChildOutcome outcome = OrvalenTest::runChildTest(
            c.test, {std::string(kHangSetting) + "=" + c.where, "ORVALEN_TEST_CASE_TIMEOUT=1"}, 60);
        // The child must end by its own limit of 1 s, not by the parent's.
        EXPECT_FALSE(outcome.timedOut);
        // Aborted: by the signal itself, or through a sanitizer that reports it and exits.
        EXPECT_TRUE((outcome.signalled && outcome.signal == SIGABRT) || (outcome.exited && outcome.exitCode != 0))
            << outcome.errorText;
        EXPECT_NE(outcome.errorText.find(c.message), std::string::npos) << outcome.errorText;
    }
}
