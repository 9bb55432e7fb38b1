/*
 * Checks how the text CTest passes for a display resource becomes a display name. The id default
 * gives an empty name and a number gives that number behind a colon, whether or not a slots part
 * follows. Text of another shape throws std::invalid_argument, quoting the variable and its value.
 */
#include "tests/support/TestDisplay.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

// The display CTest hands a window test, as its resource file names it.
TEST(TestDisplay, TheAllocatedDisplayIsTheDefaultOneOrAVirtualDisplayByNumber)
{
    const struct
    {
        const char* allocation;
        const char* display;
    } cases[] = {
        {"id:default,slots:1", ""},
        {"id:101,slots:1", ":101"},
        {"id:99", ":99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvalenTest::allocatedDisplay(c.allocation), c.display) << c.allocation;
}

TEST(TestDisplay, AnAllocationItCannotReadIsRefusedNamingIt)
{
    // Refused ids include an empty one, one with a colon inside and one of ten digits.
    for (const char* allocation : {"", "id:,slots:1", "id:localhost:10,slots:1", "99,slots:1", "id:1234567890"})
    {
        try
        {
            OrvalenTest::allocatedDisplay(allocation);
            ADD_FAILURE() << "accepted \"" << allocation << "\"";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE(std::string(e.what()).find(std::string("CTEST_RESOURCE_GROUP_0_DISPLAYS=\"") + allocation + "\""),
                      std::string::npos)
                << e.what();
        }
    }
}

} // namespace
