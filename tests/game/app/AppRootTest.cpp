/*
 * Checks the static startup helpers against tables of inputs and expected results. They are called
 * without an application object, so the cases share no state; the size helpers answer through
 * reference parameters, which the tests read back from locals.
 */
#include "game/app/AppRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Tokens;

TEST(AppRootStartup, SplitsTheCommandLineAtBlanks)
{
    struct Case
    {
        std::string text;
        Tokens tokens;
    };
    // Only the first 199 characters count: "quick " takes 6 and leaves 193 of the 300 x's, and 199
    // blanks push "game" out. A tab does not separate tokens.
    const Case cases[] = {
        {"", {"_default"}},
        {"     ", {"_default"}},
        {"game", {"game"}},
        {"  quick  farm.db   spring ", {"quick", "farm.db", "spring"}},
        {"quick\tfarm.db", {"quick\tfarm.db"}},
        {"quick " + std::string(300, 'x'), {"quick", std::string(193, 'x')}},
        {std::string(199, ' ') + "game", {"_default"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::AppRoot::splitCommandLine(c.text), c.tokens) << "[" << c.text << "]";
}

TEST(AppRootStartup, ThreeOrMoreTokensFixTheSeed)
{
    const std::uint32_t clock = 987654321u;
    // Indexed by token count: 0 to 2 keep the clock value.
    const std::uint32_t expected[] = {clock, clock, clock, 123456u, 123456u, 123456u};
    for (std::size_t count = 0; count < 6; ++count)
        EXPECT_EQ(Game::AppRoot::chooseRandomSeed(count, clock), expected[count]) << count;
}

TEST(AppRootStartup, WindowNarrowerThan16To9GetsA16To9Height)
{
    struct Case
    {
        int width;
        int height;
        bool fullscreen;
        int expectedHeight;
    };
    // 1360 * 9 / 16 = 765 replaces 768, while 1366 x 768 is already slightly wider than 16:9 and
    // stays.
    const Case cases[] = {
        {1280, 1024, false, 720}, {1024, 768, false, 576},   {1360, 768, false, 765},  {1280, 720, false, 720},
        {1366, 768, false, 768},  {2560, 1080, false, 1080}, {1280, 1024, true, 1024},
    };
    for (const Case& c : cases)
    {
        int width = c.width;
        int height = c.height;
        Game::AppRoot::getWindowSize(width, height, c.fullscreen);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.expectedHeight) << c.width << " x " << c.height << (c.fullscreen ? " full" : "");
    }
}

TEST(AppRootStartup, LetterboxesWindowsUpTo16To9)
{
    struct Case
    {
        int width;
        int height;
        bool letterboxed;
        float relativeHeight;
    };
    // Relative height is the aspect ratio over 16:9: 1.25 / 1.7778 = 0.703125. Exactly 16:9 still
    // counts as letterboxed.
    const Case cases[] = {
        {1280, 1024, true, 0.703125f},
        {1280, 800, true, 0.9f},
        {1920, 1080, true, 1.0f},
        {2560, 1080, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No expected height is negative, so finding -1 afterwards proves the output was left
        // untouched.
        float height = -1.0f;
        EXPECT_EQ(Game::AppRoot::getLetterboxHeight(c.width, c.height, height), c.letterboxed) << c.width;
        if (c.letterboxed)
        {
            EXPECT_NEAR(height, c.relativeHeight, 1e-5f) << c.width << " x " << c.height;
        }
        else
        {
            EXPECT_EQ(height, -1.0f);
        }
    }
}

} // namespace
