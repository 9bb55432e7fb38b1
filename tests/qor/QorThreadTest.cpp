/*
 * Checks that lowering a thread's priority affects that thread alone, adds up over repeated calls
 * and stops at the system's floor.
 */
#include "qor/QorThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

TEST(QorThread, AThreadThatGivesWayRunsBelowTheOthersAndTheOthersKeepTheirPriority)
{
    const int before = QOR::getThreadNiceness();
    int given = before;
    int again = before;
    std::thread background([&] {
        EXPECT_EQ(QOR::getThreadNiceness(), before) << "a new thread starts as its maker";
        EXPECT_TRUE(QOR::giveWayToOtherThreads());
        given = QOR::getThreadNiceness();
        // Giving way once more goes no lower than the system allows.
        QOR::giveWayToOtherThreads();
        QOR::giveWayToOtherThreads();
        again = QOR::getThreadNiceness();
    });
    background.join();
    EXPECT_EQ(given, std::min(before + QOR::kBackgroundNiceness, 19));
    // Three calls were made in all, so the niceness adds up threefold, capped at 19, the weakest
    // priority.
    EXPECT_EQ(again, std::min(before + 3 * QOR::kBackgroundNiceness, 19));
    EXPECT_EQ(QOR::getThreadNiceness(), before) << "the calling thread alone gives way";
}
