// The game's start as main makes it, for the start-up benchmark: the same
// libraries as the game's executable, the error reports and the crash
// reporter, the application root with the game's runs. The figures are taken
// at the end of the engine's first frame, the empty one the window shows
// before anything is read, and at the end of the main loop's first frame, the
// first that shows the run's farm; there the program stops for the benchmark
// when it is asked to, and then reads that frame back. After that the frame
// limit goes off for a stretch of idle passes, and the run ends. Started in
// the game's executable folder; argument: the result file.

#include "bench/startup/StartProbe.h"
#include "game/app/AppRoot.h"
#include "game/app/ErrorReport.h"
#include "game/app/Run.h"
#include "game/core/GameplayHub.h"
#include "platform/CrashReporter.h"
#include "platform/Desktop.h"

#include <OgreFrameListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <exception>
#include <iostream>
#include <string>

namespace
{

const int kIdlePasses = 600;

/** Takes the figures at the end of the engine's first frame and of the main
    loop's first one, the farm's, and ends the run after the idle passes. */
class FrameProbe : public Ogre::FrameListener, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    explicit FrameProbe(StartProbe::Figures& figures) : mFigures(figures) {}

    bool frameEnded(const Ogre::FrameEvent&) override
    {
        ++mEngineFrames;
        if (mEngineFrames == 1)
            mFigures.emptyFrame.take();
        if (mLoopFrameDrawing)
        {
            mFigures.sceneFrame.take();
            mLoopFrameDrawing = false;
            StartProbe::stopForBenchmark();
            mFigures.scenePicture.take(*Game::AppRoot::single().getRenderWindow());
        }
        return true;
    }

    void onPreFrame(float) override
    {
        if (mPasses == 0)
            mLoopFrameDrawing = true;
    }

    void onPostFrame(float) override
    {
        ++mPasses;
        if (mPasses == 1)
            Game::AppRoot::single().getRunManager().setMinFrameTime(0.0f);
        else if (mPasses == 2)
        {
            // Timed from the second pass: the first one ends with reading
            // the scripts left for after the first frame of the loop.
            mIdleStart = StartProbe::now();
        }
        else if (mPasses == 2 + kIdlePasses)
        {
            mFigures.idlePass = (StartProbe::now() - mIdleStart) / kIdlePasses;
            Game::AppRoot::single().quit();
        }
    }

    /// Both frames were drawn and measured.
    bool isComplete() const { return mEngineFrames > 0 && mFigures.sceneFrame.time > 0.0; }

private:
    StartProbe::Figures& mFigures;
    int mEngineFrames = 0;
    bool mLoopFrameDrawing = false; ///< the engine's next frame is the main loop's first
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
        root.getOgreRoot()->addFrameListener(&probe);
        root.init("game");
        Game::GameplayHub& hub = root.getGameplayHub();
        hub.addPreFrameListener(&probe);
        hub.addPostFrameListener(&probe);
        root.run();
        hub.removePreFrameListener(&probe);
        hub.removePostFrameListener(&probe);
        root.getOgreRoot()->removeFrameListener(&probe);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
    CrashReporter::uninstall();
    if (!probe.isComplete())
        return 1;
    return figures.write(argv[1]) ? 0 : 1;
}
