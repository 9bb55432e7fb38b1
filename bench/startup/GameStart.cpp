// The game's start as main makes it, for the start-up benchmark: the same
// libraries as the game's executable, the error reports and the crash
// reporter, the application root with the game's runs. The figures are taken
// when the window and its drawing context are made, before anything is read,
// and at the end of the main loop's first frame, the first that shows the
// main menu; there the program stops for the benchmark
// when it is asked to, and that frame is read back afterwards. Then the
// intro is skipped and the first scenario started as its click in the menu
// would (for the profile "Bench", made by the first start), the time to the
// end of the farm's first frame taken and that frame read back. After that the frame limit goes off for a stretch
// of idle passes on the farm, and the run ends. Started in the game's
// executable folder; argument: the result file.

#include "bench/startup/StartProbe.h"
#include "game/app/AppRoot.h"
#include "game/app/ErrorReport.h"
#include "game/app/Run.h"
#include "game/app/SessionMainMenu.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/play/ProfileManager.h"
#include "game/ui/MainMenuActivity.h"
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

/// The profile the benchmark's starts play, made by the first one.
const char* const kBenchProfile = "Bench";
const int kBenchScenario = 1;

/** Takes the figures when the window is made and at the end of the main
    loop's first frame, the menu's; then starts the first scenario from the
    menu and takes the time to the farm's first frame; ends the run after
    the idle passes on the farm. */
class FrameProbe : public Ogre::FrameListener, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    FrameProbe(StartProbe::Figures& figures, Game::GameRun& run) : mFigures(figures), mRun(run) {}

    bool frameEnded(const Ogre::FrameEvent&) override
    {
        ++mEngineFrames;
        if (mLoopFrameDrawing)
        {
            mFigures.sceneFrame.take();
            mLoopFrameDrawing = false;
            StartProbe::stopForBenchmark();
            // The menu's first frame is read back once its figures are taken.
            mFigures.scenePicture.take(*Game::AppRoot::single().getRenderWindow());
        }
        if (mFarmFrameDrawing)
        {
            mFigures.clickToFarm = StartProbe::now() - mClicked;
            mFarmFrameDrawing = false;
            mFigures.farmPicture.take(*Game::AppRoot::single().getRenderWindow());
        }
        return true;
    }

    void onPreFrame(float) override
    {
        if (mPasses == 0)
            mLoopFrameDrawing = true;
        if (mClicked > 0.0 && mFigures.clickToFarm == 0.0 && !mFarmFrameDrawing && play())
            mFarmFrameDrawing = true;
    }

    void onPostFrame(float) override
    {
        ++mPasses;
        if (mPasses == 1)
        {
            // A key skips the intro.
            Game::Input& input = Game::AppRoot::single().getInput();
            input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_SPACE, 0));
            input.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_SPACE, 0));
        }
        else if (mPasses == 2)
            clickScenario();
        else if (mFigures.clickToFarm > 0.0 && mIdleStart == 0.0)
        {
            Game::AppRoot::single().getRunManager().setMinFrameTime(0.0f);
            mIdleStart = StartProbe::now();
            mIdlePasses = 0;
        }
        else if (mIdleStart > 0.0 && ++mIdlePasses == kIdlePasses)
        {
            mFigures.idlePass = (StartProbe::now() - mIdleStart) / kIdlePasses;
            Game::AppRoot::single().quit();
        }
    }

    /// Every figure was taken.
    bool isComplete() const
    {
        return mFigures.windowMade.time > 0.0 && mEngineFrames > 0 && mFigures.sceneFrame.time > 0.0 &&
               mFigures.clickToFarm > 0.0;
    }

private:
    Game::SessionPlayState* play() const
    {
        Game::SessionManager* session = mRun.getSessionManager();
        return session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
    }

    /// What a click on the first scenario does, for the benchmark's profile.
    void clickScenario()
    {
        Game::SessionManager* session = mRun.getSessionManager();
        auto* menu = session ? dynamic_cast<Game::SessionMainMenu*>(session->getCurrentState()) : nullptr;
        if (!menu)
            return;
        Game::ProfileManager& profiles = *mRun.getProfileManager();
        if (!profiles.getActiveProfile())
            profiles.setActiveProfile(profiles.createProfile(kBenchProfile));
        Game::MainMenuActivity& activity = *menu->getActivity();
        activity.takeActiveProfile();
        mClicked = StartProbe::now();
        activity.startScenario(kBenchScenario);
    }

    StartProbe::Figures& mFigures;
    Game::GameRun& mRun;
    int mEngineFrames = 0;
    bool mLoopFrameDrawing = false; ///< the engine's next frame is the main loop's first
    bool mFarmFrameDrawing = false; ///< the engine's next frame is the farm's first
    int mPasses = 0;
    double mClicked = 0.0;   ///< when the scenario was started
    double mIdleStart = 0.0; ///< when the idle passes on the farm began
    int mIdlePasses = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Desktop::startWithHeapOnHugePages(argv);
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
    Game::GameRun* game = new Game::GameRun(); // the run manager owns it
    FrameProbe probe(figures, *game);
    StartProbe::WindowProbe windowProbe(figures.windowMade);
    try
    {
        Game::AppRoot root(userPath, dataPath);
        CrashReporter::install(userPath, &Game::onCrashDumpWritten);
        Game::RunManager& runs = root.getRunManager();
        runs.addRun(game);
        runs.addRun(new Game::QuickRun());
        runs.setDefaultRunName("game");
        root.getOgreRoot()->addFrameListener(&probe);
        for (Ogre::RenderSystem* system : root.getOgreRoot()->getAvailableRenderers())
            system->addListener(&windowProbe);
        root.init("game");
        Game::GameplayHub& hub = root.getGameplayHub();
        hub.addPreFrameListener(&probe);
        hub.addPostFrameListener(&probe);
        root.run();
        hub.removePreFrameListener(&probe);
        hub.removePostFrameListener(&probe);
        root.getOgreRoot()->removeFrameListener(&probe);
        for (Ogre::RenderSystem* system : root.getOgreRoot()->getAvailableRenderers())
            system->removeListener(&windowProbe);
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
