// The game's start as main makes it, for the start-up benchmark: the same
// libraries as the game's executable, the error reports and the crash
// reporter, the application root with the game's runs. After the first
// frame the frame limit goes off for a stretch of idle passes, and the run
// ends. Started in the game's executable folder; argument: the result file.

#include "bench/startup/StartProbe.h"
#include "game/app/AppRoot.h"
#include "game/app/ErrorReport.h"
#include "game/app/Run.h"
#include "game/core/GameplayHub.h"
#include "platform/CrashReporter.h"
#include "platform/Desktop.h"

#include <exception>
#include <iostream>
#include <string>

namespace
{

const int kIdlePasses = 600;

/// Takes the figures at the first frame and ends the run after the idle passes.
class FrameProbe : public Game::PostFrameListener
{
public:
    explicit FrameProbe(StartProbe::Figures& figures) : mFigures(figures) {}

    void onPostFrame(float) override
    {
        ++mPasses;
        if (mPasses == 1)
        {
            mFigures.takeFirstFrame();
            Game::AppRoot::single().getRunManager().setMinFrameTime(0.0f);
        }
        else if (mPasses == 2)
        {
            // Timed from the second pass: the first one ends with reading
            // the scripts left for after the first frame.
            mIdleStart = StartProbe::now();
        }
        else if (mPasses == 2 + kIdlePasses)
        {
            mFigures.idlePass = (StartProbe::now() - mIdleStart) / kIdlePasses;
            Game::AppRoot::single().quit();
        }
    }

private:
    StartProbe::Figures& mFigures;
    int mPasses = 0;
    double mIdleStart = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    StartProbe::Figures figures;
    figures.mainEntered = StartProbe::now();
    if (argc != 2)
        return 2;
    std::string userPath;
    if (Desktop::findUserFolder(userPath) != Desktop::UFS_FOUND)
        return 1;
    std::string dataPath;
    Desktop::getDataFolder(dataPath);
    Game::startErrorReports(userPath, "0");
    FrameProbe probe(figures);
    try
    {
        Game::AppRoot root(userPath, dataPath);
        CrashReporter::install(userPath, &Game::onCrashDumpWritten);
        Game::RunManager& runs = root.getRunManager();
        runs.addRun(new Game::GameRun());
        runs.addRun(new Game::QuickRun());
        runs.setDefaultRunName("game");
        root.init("game");
        root.getGameplayHub().addPostFrameListener(&probe);
        root.run();
        root.getGameplayHub().removePostFrameListener(&probe);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
    CrashReporter::uninstall();
    return figures.write(argv[1]) ? 0 : 1;
}
