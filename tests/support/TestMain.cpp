/*
 * Runs a test program's GoogleTest tests once the display, the assertion capture and the watchdog
 * are set up.
 */
#include "tests/support/AssertCapture.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace
{
/// The longest one test may run when the environment sets no other limit.
const unsigned kDefaultTestSeconds = 300;
}

int main(int argc, char** argv)
{
    try
    {
        // Runs first because Xlib reads DISPLAY when a connection opens; an unreadable allocation
        // ends the program before any test.
        OrvalenTest::useAllocatedDisplay();
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    OrvalenTest::installAssertionCapture();
    OrvalenTest::installTestWatchdog(OrvalenTest::testWatchdogSeconds(kDefaultTestSeconds));
    return RUN_ALL_TESTS();
}
