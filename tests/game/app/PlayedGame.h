#pragma once

// The game's quick run played in this process on a display, through the
// real application root, main loop and play state, as the played tests play
// it: frames of a fixed time given by a replay, a watcher that sees every
// frame, the player's hands over the input service and what the windows
// show read back.

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/ui/Interface.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Widget.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/support/GlDriver.h"
#include "tests/support/PlaySteps.h"
#include "tests/support/PlayerInput.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace OrvalenTest
{

/// Seconds of one frame of a played test: the farm's fixed step.
const float kFrameSeconds = 0.04f;
/// The frames a played test may run at the most: its replay's length.
const int kPlayedFrames = 30000;
/// Frames a step of a played test may wait for what it needs: two minutes of play.
const long kStepFrames = 3000;
/// Frames a step may aim again at what it waits to hover before it gives up.
const long kAimFrames = 30;

/// What the watcher sees after a frame, and what it may do.
struct PlayFrame
{
    Game::AppRoot& root;
    Game::QuickRun& run;
    long index = 0; ///< frames since the loop began, from 1

    Game::SessionPlayState* playState() const
    {
        Game::SessionManager* session = run.getSessionManager();
        return session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
    }
    Game::EnginePlayServices* services() const
    {
        Game::SessionPlayState* play = playState();
        return play ? dynamic_cast<Game::EnginePlayServices*>(&play->getServices()) : nullptr;
    }
    Game::Interface* ui() const
    {
        Game::EnginePlayServices* engine = services();
        return engine ? engine->getInterface() : nullptr;
    }
    Game::Farm* farm() const
    {
        Game::EnginePlayServices* engine = services();
        return engine ? engine->getFarm() : nullptr;
    }
    Game::ScenarioState* state() const
    {
        Game::Farm* f = farm();
        return f ? f->getState() : nullptr;
    }
    Game::ScenarioExecutorImpl* executor() const
    {
        Game::EnginePlayServices* engine = services();
        return engine ? dynamic_cast<Game::ScenarioExecutorImpl*>(engine->getExecutor()) : nullptr;
    }
    Game::Profile* profile() const
    {
        Game::SessionPlayState* play = playState();
        return play ? play->getProfile() : nullptr;
    }
    /// The manager tool while it is the active tool, else null.
    Game::ManagerTool* managerTool() const
    {
        Game::Interface* in = ui();
        return in && in->getActiveToolType() == Game::TM_MANAGER
                   ? static_cast<Game::ManagerTool*>(in->getToolMode(Game::TM_MANAGER))
                   : nullptr;
    }
};

/// Hears the frames of a run and hands them to the test's watcher.
class FrameWatch : public Game::PostFrameListener
{
public:
    FrameWatch(Game::AppRoot& root, Game::QuickRun& run, std::function<void(PlayFrame&)> watcher)
        : mFrame{root, run, 0}, mWatcher(std::move(watcher))
    {
    }
    void onPostFrame(float) override
    {
        ++mFrame.index;
        mWatcher(mFrame);
    }

private:
    PlayFrame mFrame;
    std::function<void(PlayFrame&)> mWatcher;
};

/** The frames as the engine renders them: a restart of play clears the
    gameplay hub, and the run's own watch with it, so a test that plays on
    after one hears its frames from the engine's root from the start. */
class EngineFrames : public Ogre::FrameListener
{
public:
    explicit EngineFrames(std::function<void(PlayFrame&)> watcher) : mWatcher(std::move(watcher)) {}
    /// From the first frame of the run on, every frame comes here instead.
    void hookOnto(PlayFrame& frame)
    {
        if (mpFrame)
            return;
        mpFrame.reset(new PlayFrame{frame.root, frame.run, frame.index});
        frame.root.getOgreRoot()->addFrameListener(this);
    }
    bool isHooked() const { return mpFrame != nullptr; }
    bool frameEnded(const Ogre::FrameEvent&) override
    {
        ++mpFrame->index;
        mWatcher(*mpFrame);
        return true;
    }

private:
    std::function<void(PlayFrame&)> mWatcher;
    std::unique_ptr<PlayFrame> mpFrame;
};

/** A private game folder the game runs on in this process: the working
    folder is its executable folder, and the system's temporary folder
    (TMPDIR) one of its own, while the game runs. Its user folder holds a
    replay of kPlayedFrames frames of kFrameSeconds, "replays/fixed", which
    run() plays: the farm then sees the same frames however loaded the
    machine is, and the devices' own events stay out. */
class PlayedGame
{
public:
    explicit PlayedGame(const std::string& tag) : mFolder(tag), mTemporary(mFolder.root() + "/tmp")
    {
        // The GL library and its driver stay loaded after the engine goes,
        // so that what they keep is not taken for leaks of ours.
        dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
        // Sound through OpenAL's null output, as the game's own tests run it.
        setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string driver = softwareGlDriver();
        if (!driver.empty())
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        // The tutorial's bubbles stay out of the way of the clicks on the world; its own played test has them.
        // The smallest 4:3 window the game opens: the software GL driver spends most of a played frame on
        // its pixels, and no played test reads them at a size of its own.
        mFolder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=640\n"
                                               "screen_height=480\n[user]\nfps_limit=1000\ntutorial=false\n");
        std::filesystem::create_directory(mFolder.userFile("replays"));
        std::filesystem::create_directory(mTemporary);
        ReplayWriter fixed;
        for (int i = 0; i < kPlayedFrames; ++i)
            fixed.frame(kFrameSeconds);
        writeReplay("fixed", fixed);
    }

    const GameFolder& folder() const { return mFolder; }
    std::string runLog() const { return readFile(mFolder.userFile("Run.log")); }

    /** The profile database the last run played on, as it was when the run
        ended: a replay plays on a private copy, which goes with the run. */
    std::string playedDatabase() const { return mFolder.root() + "/played.db"; }

    /// The quick run on frames of a fixed time (run with "quick profiles.db fixed").
    int run(const std::function<void(PlayFrame&)>& watcher) { return run("quick profiles.db fixed", watcher); }

    /** Runs the quick run with the command line; the watcher sees every
        frame. The main loop's result. The run leaves nothing in the
        temporary folder. */
    int run(const std::string& commandLine, const std::function<void(PlayFrame&)>& watcher)
    {
        namespace fs = std::filesystem;
        /// Back in the test's working and temporary folders however the run ends.
        struct Surroundings
        {
            fs::path working = fs::current_path();
            std::unique_ptr<std::string> temporary{std::getenv("TMPDIR") ? new std::string(std::getenv("TMPDIR"))
                                                                         : nullptr};
            ~Surroundings()
            {
                fs::current_path(working);
                if (temporary)
                    setenv("TMPDIR", temporary->c_str(), 1);
                else
                    unsetenv("TMPDIR");
            }
        } surroundings;
        fs::current_path(mFolder.binDir());
        setenv("TMPDIR", mTemporary.c_str(), 1);
        fs::remove(playedDatabase());
        bool kept = false;
        // A second name for the database keeps it when the run removes its own.
        const auto keepPlayed = [&](PlayFrame& frame) {
            const Game::ProfileManager* profiles = frame.run.getProfileManager();
            if (!kept && profiles && profiles->isConnected())
            {
                fs::create_hard_link(profiles->getPath(), playedDatabase());
                kept = true;
            }
            watcher(frame);
        };
        int result = -1;
        {
            Game::AppRoot root(mFolder.userDir() + "/", "../../");
            Game::QuickRun* quick = new Game::QuickRun(); // the run manager owns it
            root.getRunManager().addRun(quick);
            root.init(commandLine);
            FrameWatch watch(root, *quick, keepPlayed);
            root.getGameplayHub().addPostFrameListener(&watch);
            result = root.run();
            root.getGameplayHub().removePostFrameListener(&watch);
        }
        EXPECT_TRUE(fs::is_empty(mTemporary)) << "left in the temporary folder after \"" << commandLine << "\"";
        return result;
    }

    /// Writes the replay of that name; it plays on "replays/<name>-profiles.db".
    void writeReplay(const std::string& name, const ReplayWriter& replay) const
    {
        mFolder.writeUserFile("replays/" + name, replay.text(1));
    }

private:
    GameFolder mFolder;
    std::string mTemporary; ///< TMPDIR while the game runs
};

/** The player's hands in the running game: the input service, with the
    pointer aimed through the viewport's camera. */
struct Pointer : PlayerInput
{
    explicit Pointer(Game::AppRoot& game) : PlayerInput(game.getInput(), game.getViewport()), root(game) {}
    Game::AppRoot& root;
};

/** The steps of a played test, run from its watcher: `steps.play(frame)`.
    Play goes on after the last step (a test that wants it to end says so in
    a step of its own); a step that gives up ends the run. */
class PlaySteps : public PlayerSteps<PlayFrame>
{
public:
    using PlayerSteps<PlayFrame>::PlayerSteps;
    void play(PlayFrame& frame)
    {
        if (!run(frame) && !allDone())
            frame.root.quit();
    }
};

/// The GUI element of the name in any layer of the game's interface, or null.
inline VelGui::Element* findGuiElement(Game::Interface& ui, const std::string& name)
{
    for (VelGui::Layer* layer : ui.getWidgetManager()->getPlatform()->getLayers())
        if (VelGui::Element* element = layer->getRoot() ? layer->getRoot()->findChild(name, true, false) : nullptr)
            return element;
    return nullptr;
}

/// The text of the GUI element of the name, or "(none)".
inline std::string guiText(Game::Interface& ui, const std::string& name)
{
    auto* text = dynamic_cast<VelGui::TextElement*>(findGuiElement(ui, name));
    return text ? text->getText() : "(none)";
}

/// Whether the window's button of the tag shows and takes clicks.
inline bool buttonUsable(Game::Interface& ui, const std::string& window, int tag)
{
    const auto* button = dynamic_cast<Game::Button*>(ui.getWidget(window)->findControl(tag));
    return button && button->getRoot()->isVisible() && button->isEnabled();
}

/// The pointer on the middle of the GUI element, then the left button pressed and let go.
inline void clickElement(Game::AppRoot& root, const VelGui::Element& target)
{
    const Pointer pointer(root);
    pointer.aim(target);
    pointer.click();
}

/// The GUI element of the name clicked (clickElement); false when there is no such element.
inline bool clickGui(PlayFrame& frame, const std::string& name)
{
    const VelGui::Element* element = findGuiElement(*frame.ui(), name);
    if (!element || !element->getLayer())
        return false;
    clickElement(frame.root, *element);
    return true;
}

/// The element of the window of the name, found in the window's layer, or null.
inline VelGui::Element* windowElement(Game::Interface& ui, const std::string& window, const std::string& name)
{
    VelGui::Widget* widget = ui.findWidget(window);
    return widget ? widget->getRootElement()->findInLayer(name) : nullptr;
}

/// The element and every element above it are visible.
inline bool isWindowElementShown(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const VelGui::Element* element = windowElement(ui, window, name);
    for (const VelGui::Element* at = element; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return element != nullptr;
}

/// The text of the window's element of the name, or "<no text NAME>".
inline std::string windowText(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const auto* text = dynamic_cast<const VelGui::TextElement*>(windowElement(ui, window, name));
    return text ? text->getText() : "<no text " + name + ">";
}

/** Clicks the window's element of the name as the player would: the pointer
    where it takes it, the left button pressed and let go. False when the
    element is not shown anywhere to be clicked. */
inline bool clickWindowElement(const Pointer& pointer, Game::Interface& ui, const std::string& window,
                               const std::string& name)
{
    const VelGui::Element* element = windowElement(ui, window, name);
    if (!element || !isWindowElementShown(ui, window, name) || !pointer.aimWhereClickable(*element))
        return false;
    pointer.click();
    return true;
}

/** Frames a window may take to play its opening: they pass quickly when the
    frames do, and the animation runs on the frames' time. */
const int kSettleFrames = 3000;

/// The window is open and its opening animation has played.
inline bool isWindowSettled(Game::Interface& ui, const std::string& window)
{
    const VelGui::Widget* widget = ui.findWidget(window);
    return widget && widget->isShown() && !VelGui::isElementAnimationPlaying(widget->getRootElement(), "a_show");
}

/// Play under way: the farm under the manager tool, no window up, the season's banner gone.
inline bool playing(PlayFrame& frame)
{
    Game::Interface* ui = frame.ui();
    return frame.farm() && frame.managerTool() && ui && !ui->isModalWindowOpen() && !ui->isWindowVisible("newseason") &&
           !ui->isMouseOverGui();
}

/** A step of the player's: the pointer on the point until the game has the
    entity under it, then a click. True once clicked. */
inline bool clickEntity(PlayFrame& frame, const Game::ActiveEntity* entity, const Ogre::Vector3& at)
{
    const Pointer pointer(frame.root);
    if (frame.ui()->getHoveredEntity() != entity)
    {
        pointer.aim(at);
        return false;
    }
    pointer.click();
    return true;
}

/// The farm's first worker past childhood, or null.
inline Game::Worker* firstGrownWorker(Game::Farm& farm)
{
    for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
        if (!worker->getTraits()->isChild())
            return worker;
    return nullptr;
}

/// Where a click on the worker finds him.
inline Ogre::Vector3 chestOf(const Game::Worker& worker)
{
    return worker.getCharacter()->getSceneNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.9f, 0.0f);
}

/** A frame of a step played on the farm (FarmSteps): what the step works
    with, and the player's moves it is made of: the pointer aimed at an
    entity or a window's element, a click once the game has it under the
    pointer, a window waited for until it has opened, what the window shows
    read back. */
struct FarmTurn
{
    PlayFrame& frame;
    Game::Farm* farm;
    Game::Interface& ui;
    Pointer pointer;
    Game::ManagerTool* tool; ///< the manager tool while it is active, else null
    long index;              ///< the frame's number
    long tried;              ///< frames the step has been tried before this one

    /// The manager tool's camera: for steps played under the manager tool.
    Game::ManagerViewMode& camera() const { return *tool->getStrategyCamera(); }
    void quit() const { frame.root.quit(); }

    /// Whether the game has the entity under the pointer; until it has, aims at the point again.
    bool hovers(const Game::ActiveEntity* entity, const Ogre::Vector3& at) const
    {
        if (ui.getHoveredEntity() == entity)
            return true;
        pointer.aim(at);
        return false;
    }
    /// Clicks once the game has the entity under the pointer (hovers) and answers true.
    bool clickOn(const Game::ActiveEntity* entity, const Ogre::Vector3& at) const
    {
        if (!hovers(entity, at))
            return false;
        pointer.click();
        return true;
    }
    /** Clicks once what the step waits for is under the pointer (ready) and
        answers true; until then aims again where `where` says, as the
        frames tried so far choose. */
    bool clickWhen(bool ready, const std::function<Ogre::Vector3()>& where) const
    {
        if (ready)
        {
            pointer.click();
            return true;
        }
        pointer.aim(where());
        return false;
    }
    /// The window is up and its opening has played.
    bool settled(const std::string& window) const { return isWindowSettled(ui, window); }
    /** The pointer on the element of the window where it takes clicks; false,
        and the run ends, when the element is nowhere to be clicked. */
    bool aimAt(const std::string& window, const std::string& element) const
    {
        const VelGui::Element* found = ui.getWidget(window)->getRootElement()->findChild(element, true, false);
        if (found && pointer.aimWhereClickable(*found))
            return true;
        quit();
        return false;
    }
    /// Clicks the window's element as the player would (clickWindowElement); false when it is nowhere to be clicked.
    bool click(const std::string& window, const std::string& element) const
    {
        return clickWindowElement(pointer, ui, window, element);
    }
    /// Clicks the window's element; false, and the run ends, when it is nowhere to be clicked.
    bool clickOrEnd(const std::string& window, const std::string& element) const
    {
        if (click(window, element))
            return true;
        quit();
        return false;
    }
    /// Whether the window's element shows (isWindowElementShown).
    bool shown(const std::string& window, const std::string& element) const
    {
        return isWindowElementShown(ui, window, element);
    }
    /// The text the window's element shows (windowText).
    std::string text(const std::string& window, const std::string& element) const
    {
        return windowText(ui, window, element);
    }
};

/** The named steps of a test played on the farm, each a frame after the one
    before (a step that needs more frames between waits for them): a step
    runs in the frames where the farm and its interface are up and, unless
    the steps take any tool, the farm is under the manager tool. Play goes
    on after the last step; a step that gives up ends the run. */
class FarmSteps
{
public:
    enum Tools
    {
        MANAGER_TOOL, ///< steps run while the manager tool is active
        ANY_TOOL,
    };
    using Step = PlayerSteps<FarmTurn>::Step;

    explicit FarmSteps(Tools tools = MANAGER_TOOL, long mostFrames = kStepFrames) : mSteps(mostFrames, 1), mTools(tools)
    {
    }

    void add(const std::string& name, Step step) { mSteps.add(name, std::move(step)); }
    void add(const std::string& name, long mostFrames, Step step) { mSteps.add(name, mostFrames, std::move(step)); }
    /// A step that lets that many frames pass.
    void wait(const std::string& name, long frames)
    {
        mSteps.add(name, frames + 1, PlayerSteps<FarmTurn>::wait(frames));
    }
    /// The last step: the run ends.
    void leave()
    {
        mSteps.add("leave", [](FarmTurn& turn) {
            turn.quit();
            return true;
        });
    }

    /// Runs the step due in the frame; the test's watcher calls it in every frame.
    void play(PlayFrame& frame)
    {
        Game::Farm* farm = frame.farm();
        Game::Interface* ui = frame.ui();
        Game::ManagerTool* tool = frame.managerTool();
        if (!farm || !ui || (mTools == MANAGER_TOOL && !tool))
            return;
        FarmTurn turn{frame, farm, *ui, Pointer(frame.root), tool, frame.index, mSteps.triedFrames(frame.index)};
        if (!mSteps.run(turn) && !mSteps.allDone())
            frame.root.quit();
    }
    /// Plays the quick run of the command line with the steps; the main loop's result.
    int run(PlayedGame& game, const std::string& commandLine = "quick profiles.db fixed")
    {
        return game.run(commandLine, [this](PlayFrame& frame) { play(frame); });
    }

    bool allDone() const { return mSteps.allDone(); }
    /// "all" once every step is done, else the step the run ended before or gave up at.
    std::string reached() const { return mSteps.reached(); }

private:
    PlayerSteps<FarmTurn> mSteps;
    Tools mTools;
};

} // namespace OrvalenTest
