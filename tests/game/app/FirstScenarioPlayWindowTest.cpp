// The first story scenario played with the mouse through the input service,
// as a new player plays it: the game's quick run in this process on a
// display, its frames of a fixed time given by a replay, the pointer aimed
// at what the camera shows and the buttons pressed and let go: a meal
// ordered at the kitchen and a worker sent there to cook it.

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropTool.h"
#include "game/ui/Interface.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace FirstScenarioPlay
{

namespace fs = std::filesystem;

/// Seconds of one frame: the farm's fixed step.
const float kFrameSeconds = 0.04f;
/// Frames between two steps of the player: the windows' animations come in within half a second.
const long kPauseFrames = 15;

/// What a frame shows of the run.
struct PlayFrame
{
    Game::AppRoot& root;
    Game::QuickRun& run;
    long index = 0; ///< frames since the loop began, from 1

    Game::EnginePlayServices* services() const
    {
        Game::SessionManager* session = run.getSessionManager();
        auto* play = session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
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
    Game::ManagerTool* managerTool() const
    {
        Game::Interface* in = ui();
        return in && in->getActiveToolType() == Game::TM_MANAGER
                   ? static_cast<Game::ManagerTool*>(in->getToolMode(Game::TM_MANAGER))
                   : nullptr;
    }
};

/// Hears the frames of the run and hands them to the test's watcher.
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

/** A private game folder the quick run plays in, in this process, on
    frames of a fixed time: a replay of that many frames and no input. */
class FixedFrameGame
{
public:
    FixedFrameGame(const std::string& tag, int frames) : mFolder(tag), mTemporary(mFolder.root() + "/tmp")
    {
        // The GL library and its driver stay loaded after the engine goes.
        dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
        setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string driver = OrvalenTest::softwareGlDriver();
        if (!driver.empty())
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        mFolder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=800\n"
                                               "screen_height=600\n[user]\nfps_limit=1000\ntutorial=false\n");
        fs::create_directory(mFolder.userFile("replays"));
        fs::create_directory(mTemporary);
        OrvalenTest::ReplayWriter replay;
        for (int i = 0; i < frames; ++i)
            replay.frame(kFrameSeconds);
        mFolder.writeUserFile("replays/fixed", replay.text(1));
    }

    std::string runLog() const { return OrvalenTest::readFile(mFolder.userFile("Run.log")); }

    /// Plays the replay; the watcher sees every frame. The main loop's result.
    int run(const std::function<void(PlayFrame&)>& watcher)
    {
        const fs::path working = fs::current_path();
        const char* temporary = std::getenv("TMPDIR");
        const std::string savedTemporary = temporary ? temporary : "";
        fs::current_path(mFolder.binDir());
        setenv("TMPDIR", mTemporary.c_str(), 1);
        int result = -1;
        {
            Game::AppRoot root(mFolder.userDir() + "/", "../../");
            Game::QuickRun* quick = new Game::QuickRun(); // the run manager owns it
            root.getRunManager().addRun(quick);
            root.init("quick profiles.db fixed");
            FrameWatch watch(root, *quick, watcher);
            root.getGameplayHub().addPostFrameListener(&watch);
            result = root.run();
            root.getGameplayHub().removePostFrameListener(&watch);
        }
        fs::current_path(working);
        if (temporary)
            setenv("TMPDIR", savedTemporary.c_str(), 1);
        else
            unsetenv("TMPDIR");
        return result;
    }

private:
    OrvalenTest::GameFolder mFolder;
    std::string mTemporary;
};

/// The pointer as the input service reports it, put on a point of the world or of the GUI.
struct Pointer
{
    Game::AppRoot& root;

    int width() const { return static_cast<int>(root.getViewport()->getActualWidth()); }
    int height() const { return static_cast<int>(root.getViewport()->getActualHeight()); }
    void moveToPixel(const Ogre::Vector2& at) const
    {
        OIS::MouseState mouse;
        mouse.width = width();
        mouse.height = height();
        mouse.X.abs = static_cast<int>(std::lround(at.x));
        mouse.Y.abs = static_cast<int>(std::lround(at.y));
        root.getInput().mouseMoved(OIS::MouseEvent(nullptr, mouse));
    }
    void moveTo(const Ogre::Vector3& world) const
    {
        const Ogre::Camera* camera = root.getViewport()->getCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        moveToPixel(Ogre::Vector2((clip.x + 1.0f) * 0.5f * static_cast<float>(width() - 1),
                                  (1.0f - clip.y) * 0.5f * static_cast<float>(height() - 1)));
    }
    /// The middle of the GUI element as its layer places it now.
    void moveTo(const VelGui::Element& element) const
    {
        const Ogre::Vector2& size = element.getLayer()->getSize();
        const Ogre::Vector2& at = element.getPane()->getWorldPosition();
        moveToPixel(Ogre::Vector2((at.x / size.x + 0.5f) * static_cast<float>(width() - 1),
                                  (0.5f - at.y / size.y) * static_cast<float>(height() - 1)));
    }
    void key(OIS::KeyCode code) const
    {
        root.getInput().keyPressed(OIS::KeyEvent(nullptr, code, 0));
        root.getInput().keyReleased(OIS::KeyEvent(nullptr, code, 0));
    }
    void click() const
    {
        const OIS::MouseState mouse;
        root.getInput().mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
        root.getInput().mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    }
};

/// The GUI element of the name in any layer of the interface, or null.
VelGui::Element* findGuiElement(Game::Interface& ui, const std::string& name)
{
    for (VelGui::Layer* layer : ui.getWidgetManager()->getPlatform()->getLayers())
        if (VelGui::Element* element = layer->getRoot() ? layer->getRoot()->findChild(name, true, false) : nullptr)
            return element;
    return nullptr;
}

std::string guiText(Game::Interface& ui, const std::string& name)
{
    auto* text = dynamic_cast<VelGui::TextElement*>(findGuiElement(ui, name));
    return text ? text->getText() : "(none)";
}

/// The GUI element clicked; false when there is none.
bool clickGui(PlayFrame& frame, const std::string& name)
{
    const VelGui::Element* element = findGuiElement(*frame.ui(), name);
    if (!element || !element->getLayer())
        return false;
    Pointer pointer{frame.root};
    pointer.moveTo(*element);
    pointer.click();
    return true;
}

/** The player's steps, one after another: each runs once the one before
    is kPauseFrames behind and its own condition holds; a step that does
    not come within its frames ends the run. */
class PlayerSteps
{
public:
    using Step = std::function<bool(PlayFrame&)>; ///< true when done

    void add(const std::string& name, long mostFrames, Step step)
    {
        mSteps.push_back({name, mostFrames, std::move(step)});
    }
    void run(PlayFrame& frame)
    {
        if (mNext >= mSteps.size() || frame.index < mDue)
            return;
        StepEntry& step = mSteps[mNext];
        if (mStarted == 0)
            mStarted = frame.index;
        if (step.step(frame))
        {
            ++mNext;
            mStarted = 0;
            mDue = frame.index + kPauseFrames;
            if (mNext == mSteps.size())
                frame.root.quit();
        }
        else if (frame.index - mStarted > step.mostFrames)
        {
            mGaveUp = true;
            frame.root.quit();
        }
    }
    std::string reached() const
    {
        return mNext >= mSteps.size() ? "all" : (mGaveUp ? "gave up at " : "ended before ") + mSteps[mNext].name;
    }
    bool allDone() const { return mNext >= mSteps.size(); }

private:
    struct StepEntry
    {
        std::string name;
        long mostFrames;
        Step step;
    };
    std::vector<StepEntry> mSteps;
    size_t mNext = 0;
    long mDue = 0;     ///< the frame the next step may run in
    long mStarted = 0; ///< the frame the current step was first tried in
    bool mGaveUp = false; ///< a step did not come within its frames
};

Ogre::Vector3 chestOf(const Game::Worker& worker)
{
    return worker.getCharacter()->getSceneNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.9f, 0.0f);
}

/// Play under way: the manager tool, no window up, the season's banner gone.
bool playing(PlayFrame& frame)
{
    Game::Interface* ui = frame.ui();
    return frame.farm() && frame.managerTool() && ui && !ui->isModalWindowOpen() &&
           !ui->isWindowVisible("newseason") && !ui->isMouseOverGui();
}

/** Aims at points over the box, one after another, until the entity is
    hovered: a house's parts stand in each other's way. */
class BoxProbe
{
public:
    bool aim(PlayFrame& frame, const Ogre::AxisAlignedBox& box, const Game::ActiveEntity* wanted)
    {
        if (frame.ui()->getHoveredEntity() == wanted)
            return true;
        const int side = 5;
        const int cell = mNext++ % (side * side * side);
        const Ogre::Vector3 share((0.5f + static_cast<float>(cell % side)) / side,
                                  (0.5f + static_cast<float>(cell / side % side)) / side,
                                  (0.5f + static_cast<float>(cell / (side * side))) / side);
        Pointer{frame.root}.moveTo(box.getMinimum() + share * box.getSize());
        return false;
    }
    void reset() { mNext = 0; }

private:
    int mNext = 0;
};

/// The box of the kitchen's part of the house, where the pointer finds the kitchen.
Ogre::AxisAlignedBox kitchenBox(Game::Farm& farm)
{
    Ogre::AxisAlignedBox box;
    for (const Ogre::SceneNode* node : farm.getBuilding()->getPart(1)->getPickNodes())
        box.merge(node->_getWorldAABB());
    return box;
}

void lookAt(PlayFrame& frame, const Ogre::Vector3& at)
{
    if (Game::ManagerTool* tool = frame.managerTool())
        tool->getStrategyCamera()->moveTo(Ogre::Vector2(at.x, at.z), true);
}

/// What the played meal showed, step by step.
struct MealPlay
{
    std::string indicatorBeforeCook;  ///< the kitchen indicator once the meal was ordered
    std::string noCookText;           ///< what it says while nobody cooks, in the game's language
    int paid = 0;                     ///< what the order cost
    Game::Worker* cook = nullptr;     ///< the worker the player selected
    bool kitchenHovered = false;      ///< with him selected, the kitchen was the order's target
    int assignmentKind = -1;          ///< of the order he took
    bool cooked = false;              ///< the kitchen finished the meal
    int kitchenState = -1;            ///< the kitchen's, when the meal was looked for
    size_t stacks = 0;                ///< the food stacks then
    bool stackHovered = false;        ///< the pointer found the plates on the kitchen table
    bool plateInHand = false;         ///< a click there gave the player a plate
    bool served = false;              ///< the plate stands on the eating place
    int portionsServed = -1;          ///< on the plate when it was put on the eating place
    int portionsLeft = -1;            ///< on it when last looked at
};

TEST(FirstScenarioPlay, AMealOrderedAndAWorkerSentToTheKitchenWithTheMouseIsCookedServedAndEatenFrom)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    const int kFrames = 8000;
    FixedFrameGame game("firstmeal", kFrames);
    MealPlay seen;
    PlayerSteps steps;
    BoxProbe probe;
    Game::Kitchen* kitchen = nullptr;
    int cashBefore = 0;

    steps.add("meal time at the house", 2000, [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::Farm& farm = *frame.farm();
        kitchen = farm.getKitchen();
        if (!kitchen)
            return false;
        if (VelGui::Widget* status = frame.ui()->findWidget("status"))
            status->close();
        frame.managerTool()->getStrategyCamera()->setScrollingEnabled(false);
        lookAt(frame, farm.getBuilding()->getPosition());
        farm.getState()->setDayPhase(2);
        return kitchen->getState() == Game::Kitchen::KS_READY;
    });
    steps.add("click the kitchen", 400, [&](PlayFrame& frame) {
        if (!probe.aim(frame, kitchenBox(*frame.farm()), kitchen))
            return false;
        Pointer{frame.root}.click();
        return frame.ui()->isWindowVisible("cooking");
    });
    steps.add("choose the first meal", 50, [&](PlayFrame& frame) { return clickGui(frame, "cook_slot1"); });
    steps.add("order it", 50, [&](PlayFrame& frame) {
        cashBefore = frame.farm()->getState()->getCash();
        clickGui(frame, "btnt_cokbuy");
        seen.paid = cashBefore - frame.farm()->getState()->getCash();
        return kitchen->getState() == Game::Kitchen::KS_PREPARING;
    });
    steps.add("the indicator asks for a cook", 200, [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        seen.indicatorBeforeCook = guiText(*frame.ui(), "btn_indcook_txt1");
        seen.noCookText = TextUtils::translate("win/cooking/progress/nocooks");
        if (seen.indicatorBeforeCook != seen.noCookText)
            return false;
        for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
            if (!seen.cook && worker->getTraits() && !worker->getTraits()->isChild() && worker->isVisible())
                seen.cook = worker;
        if (seen.cook)
            lookAt(frame, seen.cook->getCharacter()->getSceneNode()->_getDerivedPosition());
        return seen.cook != nullptr;
    });
    steps.add("select the worker", 400, [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (frame.ui()->getHoveredEntity() != seen.cook)
        {
            lookAt(frame, seen.cook->getCharacter()->getSceneNode()->_getDerivedPosition());
            Pointer{frame.root}.moveTo(chestOf(*seen.cook));
            return false;
        }
        Pointer{frame.root}.click();
        if (tool->getSelectedWorker() != seen.cook)
            return false;
        lookAt(frame, frame.farm()->getBuilding()->getPosition());
        probe.reset();
        return true;
    });
    steps.add("send him to the kitchen", 400, [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (!probe.aim(frame, kitchenBox(*frame.farm()), kitchen) ||
            tool->getHoveredWorkplace() != kitchen->getWorkplace())
            return false;
        seen.kitchenHovered = tool->getSelectedWorker() == seen.cook;
        Pointer{frame.root}.click();
        for (const auto& queued : seen.cook->getQueuedAssignments())
            seen.assignmentKind = queued->getKind();
        if (seen.assignmentKind < 0 && seen.cook->getCurrentAssignment())
            seen.assignmentKind = seen.cook->getCurrentAssignment()->getKind();
        // The cooking takes its time: fast-forward, as a player waits for it.
        Pointer{frame.root}.key(OIS::KC_T);
        return true;
    });
    steps.add("the meal is cooked", 2500, [&](PlayFrame& frame) {
        seen.kitchenState = kitchen->getState();
        std::list<Game::Prop*> made;
        frame.farm()->getPropManager()->findPropsOfType("food_stack", made);
        seen.stacks = made.size();
        seen.cooked = seen.cooked || kitchen->getState() == Game::Kitchen::KS_FINISHED || seen.stacks > 0;
        return seen.cooked;
    });
    steps.add("take a plate off the stack", 400, [&](PlayFrame& frame) {
        std::list<Game::Prop*> stacks;
        frame.farm()->getPropManager()->findPropsOfType("food_stack", stacks);
        if (stacks.empty() || !playing(frame))
            return false;
        const Ogre::Vector3 at = stacks.front()->getNode()->_getDerivedPosition();
        if (!probe.aim(frame, Ogre::AxisAlignedBox(at - Ogre::Vector3(0.3f, 0.0f, 0.3f), at + Ogre::Vector3(0.3f)),
                       stacks.front()->getActiveEntity()))
            return false;
        seen.stackHovered = true;
        Pointer{frame.root}.click();
        auto* props = dynamic_cast<Game::PropTool*>(frame.ui()->getToolMode(frame.ui()->getActiveToolType()));
        std::string held;
        seen.plateInHand = props && props->getGrabbedPropName(held) && held == "salver";
        probe.reset();
        return seen.plateInHand;
    });
    steps.add("put it on the eating place", 400, [&](PlayFrame& frame) {
        Game::PropPlace* place = frame.farm()->getPropManager()->findPropPlace(Game::PPT_EATING);
        if (!place)
            return false;
        const Ogre::Vector3 at = place->getNode()->_getDerivedPosition();
        if (!probe.aim(frame, Ogre::AxisAlignedBox(at - Ogre::Vector3(0.3f, 0.0f, 0.3f), at + Ogre::Vector3(0.3f)),
                       place))
            return false;
        Pointer{frame.root}.click();
        seen.served = place->getPlacedProp() != nullptr;
        return seen.served;
    });
    steps.add("the family eats from it", 3000, [&](PlayFrame& frame) {
        Game::PropPlace* place = frame.farm()->getPropManager()->findPropPlace(Game::PPT_EATING);
        Game::Prop* plate = place ? place->getPlacedProp() : nullptr;
        auto* salver = plate ? dynamic_cast<Game::PropSalver*>(plate->getController()) : nullptr;
        if (salver && seen.portionsServed < 0)
            seen.portionsServed = salver->getPortions();
        // Eaten up, the plate goes; else a portion less will do.
        seen.portionsLeft = salver ? salver->getPortions() : 0;
        return seen.portionsLeft < seen.portionsServed;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached() << "; kitchen state " << seen.kitchenState << ", food stacks "
                                 << seen.stacks;
    EXPECT_GT(seen.paid, 0) << "the meal is paid when it is ordered";
    EXPECT_FALSE(seen.noCookText.empty());
    EXPECT_EQ(seen.indicatorBeforeCook, seen.noCookText) << "the kitchen indicator asks for a cook";
    EXPECT_TRUE(seen.kitchenHovered) << "with the worker selected, the kitchen is the order's target";
    EXPECT_EQ(seen.assignmentKind, Game::AK_COOKING) << "the click sends him to cook";
    EXPECT_TRUE(seen.cooked);
    EXPECT_TRUE(seen.stackHovered) << "the plates on the kitchen table are found by the pointer";
    EXPECT_TRUE(seen.plateInHand);
    EXPECT_TRUE(seen.served);
    EXPECT_GT(seen.portionsServed, 0);
    EXPECT_LT(seen.portionsLeft, seen.portionsServed) << "somebody eats from the plate";
    EXPECT_EQ(game.runLog().find("can't find route"), std::string::npos) << game.runLog();
    EXPECT_EQ(game.runLog().find("without programable pass"), std::string::npos) << "the plates light up when hovered";
}

} // namespace FirstScenarioPlay
