// Starts the built game where it cannot open a window: it must end with
// exit code 1 and say why, in every build.

#include "tests/game/app/GameProcess.h"

#include <gtest/gtest.h>

namespace
{

const int kStartSeconds = 90; ///< a sanitised build starts slowly

TEST(GameStartWithoutDisplay, EndsWithExitCodeOneAndSaysWhy)
{
    // The engine's error comes from inside its GL plug-in while the engine
    // fails to start; it must still reach the player as it is.
    OrvalenTest::GameFolder folder("nodisplay");
    OrvalenTest::GameProcess game(folder, {}, {"DISPLAY="});
    const std::string runLog = folder.userFile("Run.log");
    EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << OrvalenTest::failureText(game, runLog);
    EXPECT_NE(game.err().find("X display"), std::string::npos) << OrvalenTest::failureText(game, runLog);
}

} // namespace
