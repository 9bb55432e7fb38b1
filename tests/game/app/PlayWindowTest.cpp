// The built game on a display, playing: the quick run on a fresh user folder
// builds the first scenario's farm and draws it, and ends cleanly when its
// window is closed.
// (The pictures of the house and of the people walking are taken in this
// process, where the camera can be pointed at them: PlayedYearWindowTest.)

#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/support/ScreenImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

using OrvalenTest::GameFolder;
using OrvalenTest::GameProcess;

const int kPlayStartSeconds = 180; ///< a sanitised build on a software renderer builds the farm slowly
const int kPlayEndSeconds = 90;

/// Keeps a picture in the working folder when a check of it fails.
std::string keepPicture(const OrvalenTest::ScreenImage& image, const std::string& name)
{
    const std::string path = (std::filesystem::current_path() / ("played-farm-" + name + ".ppm")).string();
    OrvalenTest::writePpm(image, path);
    return "picture: " + path;
}

TEST(PlayedFarm, TheQuickRunOnAFreshFolderDrawsTheFirstFarmAndEndsWhenClosed)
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
    // A drawn farm: the ground's greens and browns over much of the picture,
    // detail nearly everywhere, no colour (a cleared frame, a fade's black)
    // taking over.
    const auto drawnFarm = [](const OrvalenTest::ImageContent& content) {
        return content.distinctColours >= 24 && content.largestColourShare < 0.6 && content.groundShare > 0.3 &&
               content.busyCells >= 32;
    };
    // The season opens with a fade from black; the farm shows once it is over
    // (in about two seconds, longer on a loaded machine), and stays.
    const OrvalenTest::ScreenImage first = [&] {
        const auto fadeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(kPlayEndSeconds);
        OrvalenTest::ScreenImage picture;
        do
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            picture = display.capture(window);
        } while (!picture.empty() && !drawnFarm(OrvalenTest::measureContent(picture)) &&
                 std::chrono::steady_clock::now() < fadeEnd);
        return picture;
    }();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const OrvalenTest::ScreenImage later = display.capture(window);
    ASSERT_FALSE(first.empty());

    for (const OrvalenTest::ScreenImage* picture : {&first, &later})
    {
        const std::string name = picture == &first ? "first" : "later";
        const OrvalenTest::ImageContent content = OrvalenTest::measureContent(*picture);
        EXPECT_GE(content.distinctColours, 24) << keepPicture(*picture, name);
        EXPECT_LT(content.largestColourShare, 0.6) << keepPicture(*picture, name);
        EXPECT_GT(content.groundShare, 0.3) << keepPicture(*picture, name);
        EXPECT_GE(content.busyCells, 32) << keepPicture(*picture, name);
    }
    display.close(window);
    EXPECT_EQ(game.waitForExit(kPlayEndSeconds), 0) << OrvalenTest::failureText(game, runLog);
    // The fresh folder got its profile with the first scenario started in a whole database.
    const std::string db = folder.userFile("profiles.db");
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(db));
    EXPECT_EQ(OrvalenTest::databaseRows(db, "SELECT id_scenario FROM progress"), std::vector<std::string>{"1"});
}

} // namespace
