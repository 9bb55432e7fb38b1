#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    OrvalenTest::installAssertionCapture();
    return RUN_ALL_TESTS();
}
