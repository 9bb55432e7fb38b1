// The built game on a display, playing: the quick run on a fresh user folder
// shows the first scenario's farm and its people at work, and ends cleanly
// when its window is closed.

#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/support/ScreenImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

using OrvalenTest::GameFolder;
using OrvalenTest::GameProcess;

const int kPlayStartSeconds = 180; ///< a sanitised build on a software renderer builds the farm slowly
const int kPlayEndSeconds = 90;

/// Keeps a picture beside the test's output when a check of it fails.
std::string keepPicture(const OrvalenTest::ScreenImage& image, const std::string& name)
{
    const std::string path = OrvalenTest::makeTempDir("picture") + "/" + name + ".ppm";
    OrvalenTest::writePpm(image, path);
    return "picture: " + path;
}

TEST(PlayingTheFarm, TheQuickRunDrawsTheFirstFarmWithPeopleAtWorkAndEndsWhenClosed)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    GameFolder folder("playquick");
    folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=800\n"
                                          "screen_height=600\n[user]\nfps_limit=30\n");
    const std::string runLog = folder.userFile("Run.log");
    GameProcess game(folder, {"quick"});
    ASSERT_TRUE(OrvalenTest::waitForLogLine(game, runLog, OrvalenTest::kFarmReadyLine, kPlayStartSeconds))
        << OrvalenTest::failureText(game, runLog);
    const Window window = display.findGameWindow();
    ASSERT_NE(window, 0u);

    // The season opens with a fade from black; the farm shows once it is over.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const OrvalenTest::ScreenImage first = display.capture(window);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const OrvalenTest::ScreenImage later = display.capture(window);
    ASSERT_FALSE(first.empty());

    // Ground, house and people: many colours, the ground's greens and browns
    // over a good part, detail in nearly every part of the picture, and no
    // colour (a cleared frame, a fade's black) taking over.
    const OrvalenTest::ImageContent content = OrvalenTest::measureContent(first);
    EXPECT_GE(content.distinctColours, 300) << keepPicture(first, "first");
    EXPECT_LT(content.largestColourShare, 0.4) << keepPicture(first, "first");
    EXPECT_GT(content.groundShare, 0.25) << keepPicture(first, "first");
    EXPECT_GE(content.busyCells, 56) << keepPicture(first, "first");

    // The camera stands still: what changed in between is the farm's life,
    // people walking, in a small part of the picture.
    const OrvalenTest::ImageChange change = OrvalenTest::compareImages(first, later);
    EXPECT_GT(change.changedPixels, 40) << keepPicture(first, "first") << " " << keepPicture(later, "later");
    EXPECT_LT(change.changedShare, 0.3) << keepPicture(first, "first") << " " << keepPicture(later, "later");

    display.close(window);
    EXPECT_EQ(game.waitForExit(kPlayEndSeconds), 0) << OrvalenTest::failureText(game, runLog);
    // The fresh folder got its profile with the first scenario started in a whole database.
    const std::string db = folder.userFile("profiles.db");
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(db));
    EXPECT_EQ(OrvalenTest::databaseRows(db, "SELECT id_scenario FROM progress"), std::vector<std::string>{"1"});
}

} // namespace
