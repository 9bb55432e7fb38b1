#include "tests/support/AssertCapture.h"
#include "tests/support/TestWatchdog.h"

#include <gtest/gtest.h>

namespace
{
/// The longest one test may run when the environment sets no other limit.
const unsigned kDefaultTestSeconds = 300;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    OrvalenTest::installAssertionCapture();
    OrvalenTest::installTestWatchdog(OrvalenTest::testWatchdogSeconds(kDefaultTestSeconds));
    return RUN_ALL_TESTS();
}
