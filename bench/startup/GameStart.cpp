// The game's start as main makes it, for the start-up benchmark: the same
// libraries as the game's executable, the error reports and the crash
// reporter, the application root with the game's runs. The figures are taken
// when the window and its drawing context are made, before anything is read,
// and at the end of the timed frame, where the program stops for the
// benchmark when it is asked to; that frame is read back afterwards. A key
// at the end of the first frame skips the intro. The timed frame is, by the
// second argument:
//  - "first" (the default): the main loop's first frame, the first the
//    window shows, which is the intro's first: the menu's layout fading in
//    from black under the badges, the version and the media notice. Then
//    the first scenario is started as its click in the menu would (for the
//    profile "Bench", made by the first start), the time to the end of the
//    farm's first frame taken and that frame read back, the frame limit
//    goes off for a stretch of idle passes on the farm, and the run ends;
//  - "first-only": the same frame, and the run ends there;
//  - "panel": the first frame that draws the menu's main panel, the intro
//    skipped; the run ends there.
// Started in the game's executable folder; arguments: the result file, then
// the timed frame.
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
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgPane.h"
#include "gui/Widget.h"
#include "platform/CrashReporter.h"
#include "platform/Desktop.h"

#include <OgreFrameListener.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace
{

const int kIdlePasses = 600;
/// Passes after which a run that has not drawn its timed frame gives up: the menu opened another page.
const int kMostPassesToTimedFrame = 1200;

/// The profile the benchmark's starts play, made by the first one.
const char* const kBenchProfile = "Bench";
const int kBenchScenario = 1;
/// The menu's main panel: the page a returning player's menu opens on.
const char* const kMainPanel = "menu";

/// Which frame is timed, and what the run does after it.
enum class TimedFrame
{
    First,     ///< the first frame shown; then the farm
    FirstOnly, ///< the first frame shown; then the end
    Panel,     ///< the first frame that draws the main panel, the intro skipped; then the end
};

/** Whether the element draws in the next frame: it and every element above
    it visible, and its alpha, times that of the elements above it that pass
    their alpha on (and the layer root's), above 0. */
bool isDrawn(const VelGui::Element* element)
{
    if (!element || !element->getPane()->isVisible())
        return false;
    float alpha = element->getPane()->getAlpha();
    for (const VelGui::Element* above = element->getParent(); above; above = above->getParent())
    {
        const VelGui::OgPane* pane = above->getPane();
        if (!pane->isVisible())
            return false;
        if (pane->isInfluencedAlpha() || !above->getParent())
            alpha *= pane->getAlpha();
    }
    return alpha > 0.0f;
}

/** Takes the figures when the window is made and at the end of the timed
    frame; skips the intro with a key at the end of the first frame. With the
    first frame timed, then starts the first scenario from the menu and takes
    the time to the farm's first frame, and ends the run after the idle
    passes on the farm; else ends the run after the timed frame. */
class FrameProbe : public Ogre::FrameListener, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    FrameProbe(StartProbe::Figures& figures, Game::GameRun& run, TimedFrame timed)
        : mFigures(figures), mRun(run), mTimed(timed)
    {
    }

    bool frameEnded(const Ogre::FrameEvent&) override
    {
        ++mEngineFrames;
        if (mTimedFrameDrawing)
        {
            mFigures.sceneFrame.take();
            mTimedFrameDrawing = false;
            StartProbe::stopForBenchmark();
            // The timed frame is read back once its figures are taken.
            mFigures.scenePicture.take(*Game::AppRoot::single().getRenderWindow());
            if (mTimed != TimedFrame::First)
                Game::AppRoot::single().quit();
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
        if (mFigures.sceneFrame.time == 0.0 && !mTimedFrameDrawing &&
            (mTimed == TimedFrame::Panel ? isMainPanelDrawn() : mPasses == 0))
            mTimedFrameDrawing = true;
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
        else if (mPasses == 2 && mTimed == TimedFrame::First)
            clickScenario();
        else if (mFigures.sceneFrame.time == 0.0 && mPasses >= kMostPassesToTimedFrame)
            Game::AppRoot::single().quit();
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
               (mTimed != TimedFrame::First || mFigures.clickToFarm > 0.0);
    }

private:
    Game::SessionMainMenu* menu() const
    {
        Game::SessionManager* session = mRun.getSessionManager();
        return session ? dynamic_cast<Game::SessionMainMenu*>(session->getCurrentState()) : nullptr;
    }

    /// The menu's main panel draws in the coming frame: its page is open, and it and its parents show.
    bool isMainPanelDrawn() const
    {
        Game::SessionMainMenu* state = menu();
        VelGui::GuiPlatformOgre* gui = state ? state->getGui() : nullptr;
        const VelGui::Widget* panel = gui ? gui->getWidgetManager().findWidget(kMainPanel) : nullptr;
        return panel && panel->isShown() && isDrawn(panel->getRootElement());
    }

    Game::SessionPlayState* play() const
    {
        Game::SessionManager* session = mRun.getSessionManager();
        return session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
    }

    /// What a click on the first scenario does, for the benchmark's profile.
    void clickScenario()
    {
        Game::SessionMainMenu* state = menu();
        if (!state)
            return;
        Game::ProfileManager& profiles = *mRun.getProfileManager();
        if (!profiles.getActiveProfile())
            profiles.setActiveProfile(profiles.createProfile(kBenchProfile));
        Game::MainMenuActivity& activity = *state->getActivity();
        activity.takeActiveProfile();
        mClicked = StartProbe::now();
        activity.startScenario(kBenchScenario);
    }

    StartProbe::Figures& mFigures;
    Game::GameRun& mRun;
    TimedFrame mTimed;
    int mEngineFrames = 0;
    bool mTimedFrameDrawing = false; ///< the engine's next frame is the timed one
    bool mFarmFrameDrawing = false;  ///< the engine's next frame is the farm's first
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
    if (argc != 2 && argc != 3)
        return 2;
    const char* timedName = argc == 3 ? argv[2] : "first";
    TimedFrame timed = TimedFrame::First;
    if (std::strcmp(timedName, "first-only") == 0)
        timed = TimedFrame::FirstOnly;
    else if (std::strcmp(timedName, "panel") == 0)
        timed = TimedFrame::Panel;
    else if (std::strcmp(timedName, "first") != 0)
        return 2;
    std::string userPath;
    if (Desktop::findUserFolder(userPath) != Desktop::UFS_FOUND)
        return 1;
    std::string dataPath;
    Desktop::getDataFolder(dataPath);
    Game::startErrorReports(userPath, "0");
    Game::GameRun* game = new Game::GameRun(); // the run manager owns it
    FrameProbe probe(figures, *game, timed);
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
