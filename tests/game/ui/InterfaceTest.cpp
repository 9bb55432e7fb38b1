/*
 * Drives the game's interface without a window, from key, mouse and touch events to what the
 * active tool, the hover, the hints, the talk bubbles and the world-anchored elements make of
 * them. Most events enter through the input service, which reaches the interface only while it is
 * set active; hover, hints and anchors are brought up to date by update, once per frame. Recording
 * tools and pickable entities write into logs and counters that the tests compare. A tool switch
 * leaves log entries of its own, so tests clear the log before sending the events they want to
 * see.
 */
#include "game/ui/Interface.h"

#include "game/core/Input.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/ui/InterfaceView.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/ToolMode.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialOkWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "qor/QorLog.h"
#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// A tool that writes what it is told into a shared log and answers Escape as set.
class RecordingTool : public ToolMode
{
public:
    // The log is held by reference and shared by all tools of a test, so entries of different
    // tools keep their true order. It must outlive the tool, and so must the flag when one is
    // given.
    RecordingTool(int type, std::vector<std::string>& log, bool* deleted = nullptr)
        : mType(type), mLog(log), mpDeleted(deleted)
    {
    }
    ~RecordingTool() override
    {
        if (mpDeleted)
            *mpDeleted = true;
    }

    int getType() const override { return mType; }
    void onMousePressed(int button) override { record("press " + std::to_string(button)); }
    void onMouseReleased(int button) override { record("release " + std::to_string(button)); }
    // The key is written down before the answer is given, so a refused key is logged too. Only
    // Escape can be claimed, and only when the case has set usesEscape; for other keys the answer
    // is false.
    bool onKeyPressed(int key) override
    {
        record("key " + std::to_string(key));
        return usesEscape && key == OIS::KC_ESCAPE;
    }
    void onKeyReleased(int key) override { record("key released " + std::to_string(key)); }
    void onEntityEnter(ActiveEntity* entity) override { record("enter " + name(entity)); }
    void onEntityLeave(ActiveEntity* entity) override { record("leave " + name(entity)); }
    void onActivate(int forced) override
    {
        // The parameter is read while the activation runs, because the interface deletes it right
        // afterwards. With a value of 2 and forced 1 the entry reads "activate 1 param 2"; without
        // a parameter the last part is left out.
        record("activate " + std::to_string(forced) +
               (getActivateParam() ? " param " + std::to_string(getActivateParam()->mValue) : ""));
        // The tool itself sets what can be picked. Without this the hover tests would find
        // nothing, since with no tool the mask is 0.
        getInterface()->setPickMask(pickMask);
    }
    void onDeactivate() override
    {
        // The type of the next tool is added only when a parameter came with the switch, so a
        // plain switch logs just "deactivate".
        record("deactivate" +
               (getDeactivateParam() ? " next " + std::to_string(getDeactivateParam()->mNextTool) : std::string()));
    }

    // Looks the entity up by address among the names the test has given; one that was not named,
    // or a null, comes out as "?".
    std::string name(ActiveEntity* entity) const
    {
        for (const auto& named : names)
            if (named.first == entity)
                return named.second;
        return "?";
    }
    // Each entry begins with the tool's type name, which shows in a shared log which tool was
    // told.
    void record(const std::string& text) { mLog.push_back(std::string(getToolModeName(mType)) + " " + text); }

    int mType;
    std::vector<std::string>& mLog;
    bool* mpDeleted;
    bool usesEscape = false;
    // The fifteen lowest bits set; the pick cases use the same value as the mask that lets every
    // kind they register through.
    int pickMask = 0x7fff;
    std::vector<std::pair<ActiveEntity*, std::string>> names;
};

/// A parameter that says when it goes.
class WatchedActivate : public ActivateToolParam
{
public:
    WatchedActivate(int value, bool& deleted) : ActivateToolParam(value), mDeleted(deleted) {}
    ~WatchedActivate() override { mDeleted = true; }
    // A reference to a flag in the test's own scope, so it can still be read after the parameter
    // is gone.
    bool& mDeleted;
};

// The counterpart for the parameter handed to the tool that leaves; the flag works in the same
// way.
class WatchedDeactivate : public DeactivateToolParam
{
public:
    WatchedDeactivate(int next, bool& deleted) : DeactivateToolParam(next), mDeleted(deleted) {}
    ~WatchedDeactivate() override { mDeleted = true; }
    bool& mDeleted;
};

/// The windows' factory: only the in-game menu is asked for here.
class RecordingWindows : public UIActivityFactory
{
public:
    bool openEndOfYear(const FiscalYearStats&, const YearComparison&) override { return false; }
    bool openScenarioFailed() override { return false; }
    bool openScenarioCompleted() override { return false; }
    void showNewSeason(bool) override {}
    // The Escape test reads this count to tell whether a key press got as far as the menu, and
    // that it opened only once.
    void openIngameMenu() override { ++menus; }
    void openDialog(int, const std::string&, DialogListener*) override {}
    void openHire(Guest*) override {}
    void openCooking() override {}
    int menus = 0;
};

/// An activity the test windows show, owned by the test.
class PlainActivity : public VelGui::UIActivity
{
public:
    bool isWidgetOwned() const override { return false; }
};

/// An entity the ray meets when the case says so, of the kind the case gives.
class PickTarget : public EntityTest::TestEntity
{
public:
    explicit PickTarget(int kind) : mKind(kind) {}
    // Counts every question before answering, whatever the ray is, so a test can tell how often an
    // entity was tried as well as whether it was hit.
    bool intersects(const Ogre::Ray&) override
    {
        ++tested;
        return hit;
    }
    bool isPickable() override { return pickable; }
    // The kind is one of the AB_ bits; the pick mask is compared with it to decide whether a tool
    // may pick this entity.
    int getBindingId() override { return mKind; }
    // Points into the target itself, so the text is valid only as long as the target lives. This
    // is why an entity about to be deleted has to be taken out of the interface first.
    const std::string* getTextHint() override { return hint.empty() ? nullptr : &hint; }

    std::string hint; ///< its text hint, none when empty

    int mKind;
    bool hit = true;
    bool pickable = true;
    int tested = 0;
};

/// The interface over a real GUI platform, widget manager and input service, without a window.
class InterfaceTest : public PlayTest::PlayFixture
{
protected:
    /// The mouse at (x, y) on an 800 x 600 window.
    static OIS::MouseState pointerAt(int x, int y)
    {
        // The window's size goes along with the position, since a position in pixels says where on
        // the screen the pointer is only in relation to it.
        OIS::MouseState state;
        state.width = 800;
        state.height = 600;
        state.X.abs = x;
        state.Y.abs = y;
        return state;
    }

    void SetUp() override
    {
        PlayFixture::SetUp();
        OrvalenTest::headlessOgre();
        OrvalenTest::findInterfaceAtlases();
        scene = OrvalenTest::createTestScene();
        camera = scene->createCamera("Camera");
        camera->setAspectRatio(1.0f);
        freshInterface();
        // Set here because the first freshInterface has no earlier interface to take a scenario
        // from and passes on null.
        ui->setScenarioState(&makeState());
    }

    /// A new interface on a new GUI platform, over the same scenario.
    void freshInterface()
    {
        // Read before the old interface goes, so that the new one works on the same scenario and
        // its state carries over.
        ScenarioState* state = ui ? ui->getScenarioState() : nullptr;
        // The order matters: the interface holds a pointer to the platform, so it goes first, and
        // the new platform is complete with its scene node before the new interface is built on
        // it.
        ui.reset();
        gui.reset();
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        gui->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        // The view is handed over to the interface, while the input service stays a member of the
        // fixture, declared before the interface and so outliving it.
        ui.reset(new Interface(gui.get(), std::unique_ptr<InterfaceView>(new UiTest::StillView(camera)), &input));
        ui->setScenarioState(state);
    }

    void TearDown() override
    {
        // Done by hand rather than left to the destructors: members go in reverse order of
        // declaration, which would destroy the log before the interface whose tools still hold a
        // reference to it. The scenes are cleared only after both users of them are gone.
        ui.reset();
        gui.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }

    // The interface owns the tool; the returned pointer is for setting flags and names, and is
    // valid until the tool is replaced or the interface goes.
    RecordingTool* addTool(int type)
    {
        RecordingTool* tool = new RecordingTool(type, log);
        ui->registerTool(std::unique_ptr<ToolMode>(tool));
        return tool;
    }

    /// A window on a layer of its own, registered with the widget manager.
    UiTest::TestWindow* addWindow(const std::string& name, bool closable)
    {
        return UiTest::addTestWindow(*gui, name, closable);
    }

    // Goes through the input service, so it reaches the interface only while that is active. The
    // text is 0, which means no character for an edit field.
    void pressKey(OIS::KeyCode code) { input.keyPressed(OIS::KeyEvent(nullptr, code, 0)); }

    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    Input input;
    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
    std::unique_ptr<Interface> ui;
    std::vector<std::string> log;
    PlainActivity activity;
};

TEST_F(InterfaceTest, EscapeClosesTheModalWindowOrGoesToTheToolThenToAnInfoWindowThenToTheMenu)
{
    enum Modal
    {
        NO_MODAL,
        CLOSABLE,
        NOT_CLOSABLE,
        INFO_WINDOW
    };
    struct Case
    {
        const char* name;
        Modal modal;
        bool tool;
        bool toolUsesEscape;
        bool windowClosed;
        bool toolHearsEscape;
        int menus;
    };
    // The rows follow the order in which Escape is offered. A modal window takes it first, whether
    // or not it can be closed. Otherwise the tool hears it, and only if the tool refuses does an
    // open info window close, or, with none open, the menu appear. With no tool active nothing
    // happens at all.
    const Case cases[] = {
        {"closable modal", CLOSABLE, true, false, true, false, 0},
        {"modal Escape can't close", NOT_CLOSABLE, true, false, false, false, 0},
        {"no modal, the tool uses Escape", NO_MODAL, true, true, false, true, 0},
        {"no modal, the tool refuses Escape", NO_MODAL, true, false, false, true, 1},
        {"no modal, no tool", NO_MODAL, false, false, false, false, 0},
        // The job window open: one Escape closes it and does not open the menu as well.
        {"an info window, the tool refuses Escape", INFO_WINDOW, true, false, true, true, 0},
        {"an info window, the tool uses Escape", INFO_WINDOW, true, true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh interface for each row, so no window, tool or menu count is carried over from
        // the row before.
        freshInterface();
        log.clear();
        // The raw pointer is kept to read the menu count; the interface takes ownership on the
        // next line.
        auto* windows = new RecordingWindows;
        ui->setUIActivityFactory(std::unique_ptr<UIActivityFactory>(windows));
        RecordingTool* tool = addTool(TM_MANAGER);
        tool->usesEscape = c.toolUsesEscape;
        if (c.tool)
            ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
        // The info window must bear the name "job_info", as it is opened without being modal and
        // has to be told apart from other open windows. All other rows use a plain "dialog".
        UiTest::TestWindow* window =
            addWindow(c.modal == INFO_WINDOW ? "job_info" : "dialog", c.modal == CLOSABLE || c.modal == INFO_WINDOW);
        if (c.modal != NO_MODAL)
            window->open(&activity, c.modal != INFO_WINDOW);
        if (c.tool)
            ui->setActive(true);
        // Activating the tool has already logged an entry, which must not be mixed with what
        // Escape causes.
        log.clear();
        // Given straight to the interface rather than through the input service, so the row
        // without a tool, where setActive is not called, gets its Escape as well.
        ui->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
        EXPECT_EQ(window->isShown(), c.modal != NO_MODAL && !c.windowClosed);
        // The 1 is the key code of Escape. When the modal window takes the key, the log must stay
        // empty.
        EXPECT_EQ(log, c.toolHearsEscape ? std::vector<std::string>{"TM_MANAGER key 1"} : std::vector<std::string>{});
        EXPECT_EQ(windows->menus, c.menus);
    }
}

TEST_F(InterfaceTest, TTogglesFastForwardAlsoUnderAModalWindowAndInAnEditField)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    ScenarioState& state = *ui->getScenarioState();
    pressKey(OIS::KC_T);
    EXPECT_TRUE(state.isFastForward());

    UiTest::TestWindow* window = addWindow("EoY", false);
    window->open(&activity, true);
    pressKey(OIS::KC_T);
    EXPECT_FALSE(state.isFastForward());
    // The second press switches it on again, so the edit field case below starts from a known
    // state and has to end with it off.
    pressKey(OIS::KC_T);
    EXPECT_TRUE(state.isFastForward());
    window->close();

    // An edit field with the focus takes the letter, and the key still toggles.
    UiTest::TestWindow* form = addWindow("profile", true);
    VelGui::Edit* edit = new VelGui::Edit();
    form->addControl(edit);
    edit->setBackground(form->getRootElement());
    edit->setTextElement(form->getRootElement()->findChild("profile_text", true, false));
    form->open(&activity, false);
    // Without the focus the field would not be given the letter, and the case would show only the
    // toggle.
    form->setFocusedControl(edit);
    // Unlike pressKey this carries the character 't' along with the key code: the code toggles
    // fast forward, and the character is what the field writes.
    input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_T, 't'));
    EXPECT_EQ(edit->getText(), "t");
    EXPECT_FALSE(state.isFastForward());
}

TEST_F(InterfaceTest, KeysReachTheToolOnlyWhileNoModalWindowIsUp)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    UiTest::TestWindow* window = addWindow("EoY", false);
    struct Case
    {
        const char* name;
        bool modal;
        std::vector<std::string> heard;
    };
    // Tab selects the next worker and the arrows scroll the camera: behind the year's window, neither.
    const Case cases[] = {
        {"over the bare farm", false, {"TM_MANAGER key 15", "TM_MANAGER key 200"}},
        {"under the year's window", true, {}},
    };
    // The modal row comes last because its window stays open; nothing in the loop closes it again.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.modal)
            window->open(&activity, true);
        log.clear();
        // Tab arrives as code 15 and the up arrow as 200, the numbers expected in the first row.
        pressKey(OIS::KC_TAB);
        pressKey(OIS::KC_UP);
        EXPECT_EQ(log, c.heard);
        // A key let go always reaches the tool: one held when the window came must not stay held.
        log.clear();
        input.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_UP, 0));
        EXPECT_EQ(log, std::vector<std::string>{"TM_MANAGER key released 200"});
    }
}

TEST_F(InterfaceTest, F12SwitchesOnlyBetweenTheManagerAndTheDebugTool)
{
    struct Case
    {
        int from;
        int to;
    };
    const Case cases[] = {
        {TM_MANAGER, TM_DEBUG}, {TM_DEBUG, TM_MANAGER}, {TM_PLAN, TM_PLAN},
        {TM_FLOWER, TM_FLOWER}, {TM_PROP, TM_PROP},     {TM_ANIMAL_MOVER, TM_ANIMAL_MOVER},
    };
    // Registers a tool for each number from TM_ANIMAL_MOVER to TM_DEBUG, so both ends and
    // everything between must have a value of their own. A type added outside that range would
    // need its own call.
    for (int type = TM_ANIMAL_MOVER; type <= TM_DEBUG; ++type)
        addTool(type);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    for (const Case& c : cases)
    {
        // Each row starts from its own tool, whatever the key did in the row before. From the
        // tools other than these two, F12 must change nothing.
        ui->setToolMode(c.from, 0, nullptr, nullptr);
        pressKey(OIS::KC_F12);
        EXPECT_EQ(ui->getActiveToolType(), c.to) << getToolModeName(c.from);
    }

    // Without a debug tool (it comes later) the manager tool stays.
    freshInterface();
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    // The switch to a debug tool that is not registered is declined, so the player is not left
    // without a tool.
    pressKey(OIS::KC_F12);
    EXPECT_EQ(ui->getActiveToolType(), TM_MANAGER);
}

TEST_F(InterfaceTest, ASwitchDeactivatesLogsAndTellsTheListenersButTheSameToolChangesNothing)
{
    // Takes down the types in the order they are announced, including TM_NULL when the last tool
    // is put away.
    struct Listener : InterfaceListener
    {
        void onToolModeActivated(int type) override { types.push_back(type); }
        std::vector<int> types;
    } listener;
    ui->addListener(&listener);
    addTool(TM_MANAGER);
    addTool(TM_PLAN);
    // Collects the switch lines from the log file. Each line is cut from the marker onwards, so
    // whatever the logger writes before it has no part in the comparison.
    const auto switches = [this] {
        // What has been logged may still sit in a buffer; without the flush the file could lack
        // the latest lines.
        QOR::Log::single().flush();
        std::vector<std::string> lines;
        for (const std::string& line : OrvalenTest::readLines(mLogPath))
            if (line.find("Tool mode activated: ") != std::string::npos)
                lines.push_back(line.substr(line.find("Tool mode activated: ")));
        return lines;
    };

    bool activateGone = false;
    bool deactivateGone = false;
    // Both parameters are passed as plain new objects and belong to the interface from here on.
    // The flag tells when it lets go of them.
    ui->setToolMode(TM_MANAGER, 1, new WatchedActivate(2, activateGone), nullptr);
    EXPECT_TRUE(activateGone) << "deleted right after the activation that read it";
    ui->setToolMode(TM_PLAN, 0, nullptr, new WatchedDeactivate(TM_PLAN, deactivateGone));
    EXPECT_TRUE(deactivateGone);
    EXPECT_EQ(ui->getPickMask(), 0x7fff);

    // The same tool again: no switch, no line, no listener, and its records are not left behind.
    const size_t before = switches().size();
    activateGone = deactivateGone = false;
    // Asking for the tool that is already active returns without a switch, but the parameters have
    // been handed over all the same and must be deleted on this path too, or they would leak.
    ui->setToolMode(TM_PLAN, 0, new WatchedActivate(2, activateGone), new WatchedDeactivate(TM_PLAN, deactivateGone));
    EXPECT_TRUE(activateGone);
    EXPECT_TRUE(deactivateGone);
    EXPECT_EQ(switches().size(), before);

    // Switching to TM_NULL puts the active tool away and leaves none. The pick mask falls to 0, so
    // nothing in the world can be picked.
    ui->setToolMode(TM_NULL, 0, nullptr, nullptr);
    EXPECT_EQ(ui->getActiveTool(), nullptr);
    EXPECT_EQ(ui->getPickMask(), 0);
    // The old tool is deactivated before the new one is activated, and the repeated TM_PLAN adds
    // nothing. The 3 is the value of TM_PLAN, taken from the deactivation parameter.
    EXPECT_EQ(log, (std::vector<std::string>{"TM_MANAGER activate 1 param 2", "TM_MANAGER deactivate next 3",
                                             "TM_PLAN activate 0", "TM_PLAN deactivate"}));
    EXPECT_EQ(listener.types, (std::vector<int>{TM_MANAGER, TM_PLAN, TM_NULL}));
    EXPECT_EQ(switches(), (std::vector<std::string>{"Tool mode activated: TM_MANAGER", "Tool mode activated: TM_PLAN",
                                                    "Tool mode activated: TM_NULL"}));
}

TEST_F(InterfaceTest, ASwitchToAToolTheGameDoesNotHaveLeavesTheActiveToolInChargeWithAWarning)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
    log.clear();
    bool activateGone = false;
    bool deactivateGone = false;
    // The type is looked up before anything is changed. On this path, too, the interface has taken
    // the parameters and deletes them, though no tool gets to read them.
    ui->setToolMode(TM_FLOWER, 0, new WatchedActivate(2, activateGone),
                    new WatchedDeactivate(TM_FLOWER, deactivateGone));
    EXPECT_EQ(ui->getActiveToolType(), TM_MANAGER);
    EXPECT_TRUE(log.empty()) << "the manager tool is neither deactivated nor activated again";
    EXPECT_TRUE(activateGone);
    EXPECT_TRUE(deactivateGone);
    // Flushed so that the warning is in the file when it is read back.
    QOR::Log::single().flush();
    bool warned = false;
    for (const std::string& line : OrvalenTest::readLines(mLogPath))
        warned = warned || line.find("No tool registered for TM_FLOWER") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(InterfaceTest, ASecondToolOfATypeReplacesAndDeletesTheFirst)
{
    bool firstGone = false;
    bool secondGone = false;
    ui->registerTool(std::unique_ptr<ToolMode>(new RecordingTool(TM_MANAGER, log, &firstGone)));
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    // The first tool is active at this moment. It has to be deactivated while it still exists,
    // then deleted, and the interface must not keep pointing at it.
    ui->registerTool(std::unique_ptr<ToolMode>(new RecordingTool(TM_MANAGER, log, &secondGone)));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(ui->getActiveTool(), nullptr) << "the active one was deactivated before it went";
    EXPECT_EQ(log.back(), "TM_MANAGER deactivate");
    // The replacement is not made active by being registered; it takes a switch of its own.
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    EXPECT_EQ(ui->getToolMode(TM_MANAGER)->getType(), TM_MANAGER);
    // Asking for a type that was not registered is a mistake of the caller and stops at an
    // assertion, unlike setToolMode, which answers with a warning.
    EXPECT_ASSERTION(ui->getToolMode(TM_PLAN), "mToolModes.find(toolMode) != mToolModes.end()");

    // The interface deletes the tools it holds when it goes (here, while the flags they set still live).
    ui.reset();
    // Reset by hand for this check: the flags are locals of the test and would be gone by the time
    // TearDown destroys the interface.
    EXPECT_TRUE(secondGone);
}

TEST_F(InterfaceTest, PicksByLayerThenRegistrationOrderWithinTheToolsMask)
{
    PickTarget worker(AB_WORKER);
    PickTarget prop(AB_PROP);
    PickTarget house(AB_BUILDING);
    PickTarget arrow(AB_ARROW);
    // The house and the arrow are registered first, yet the worker and the prop are found before
    // them: the layer decides, and the order of registration counts only within one layer.
    ui->addPickable(&house, Interface::kOtherPickLayer);
    ui->addPickable(&arrow, Interface::kOtherPickLayer);
    ui->addPickable(&prop, Interface::kPropPickLayer);
    ui->addPickable(&worker, Interface::kWorkerPickLayer);
    struct Case
    {
        const char* name;
        int mask;
        bool workerHit;
        bool propPickable;
        ActiveEntity* expected;
    };
    // In the third row the ray meets the prop, but it says it can't be picked, so the search goes
    // on to the house. In the fourth the prop could be picked, but its bit is not in the mask. In
    // the fifth even the worker in front is skipped, as only arrows are asked for.
    const Case cases[] = {
        {"the workers' layer first", 0x7fff, true, true, &worker},
        {"then the props'", 0x7fff, false, true, &prop},
        {"an entity that can't be picked is passed", 0x7fff, false, false, &house},
        {"the mask leaves the props out", AB_BUILDING | AB_WORKER, false, true, &house},
        {"only resize arrows", AB_ARROW, true, true, &arrow},
        {"no tool picks nothing", 0, true, true, nullptr},
    };
    for (const Case& c : cases)
    {
        // Only the worker and the prop vary; the house and the arrow can be hit in every row, so
        // what shields them is a nearer layer, the order or the mask.
        worker.hit = c.workerHit;
        prop.pickable = c.propPickable;
        ui->setPickMask(c.mask);
        EXPECT_EQ(ui->pickEntity(Ogre::Ray()), c.expected) << c.name;
    }
}

TEST_F(InterfaceTest, RemovingAPickableTakesItOutOfEveryLayerAndTheHover)
{
    RecordingTool* tool = addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    PickTarget cow(AB_ANIMAL);
    PickTarget icon(AB_JOB_ICON);
    ui->addPickable(&cow, 2);
    ui->addPickable(&icon, 2);
    // Added a second time to the same layer, which must not make a second entry, and then to
    // another layer, which must. Removal has to reach both.
    ui->addPickable(&cow, 2);
    ui->addPickable(&cow, 5);
    EXPECT_EQ(ui->getPickables(2), std::vector<ActiveEntity*>({&cow, &icon}));
    ui->update(0.04f);
    // The update above has already tried the cow, so the count starts again for the single pick
    // that follows.
    cow.tested = 0;
    ui->setPickMask(AB_ANIMAL | AB_JOB_ICON);
    icon.hit = false;
    ui->pickEntity(Ogre::Ray());
    EXPECT_EQ(cow.tested, 1) << "twice in one layer is tested once";
    (void)tool;

    // The farm deletes it: out of both layers, the hover forgotten.
    ui->forgetPickable(&cow);
    // The icon that shared the layer stays, while the other layer is left empty.
    EXPECT_EQ(ui->getPickables(2), std::vector<ActiveEntity*>({&icon}));
    EXPECT_TRUE(ui->getPickables(5).empty());
    // The hover is a pointer of its own beside the layers. If it stayed, the next frame would
    // reach for an entity that no longer exists.
    EXPECT_EQ(ui->getHoveredEntity(), nullptr);
}

TEST_F(InterfaceTest, TheToolHearsEveryEnterButOnlyTheLastLeave)
{
    RecordingTool* tool = addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    PickTarget cow(AB_ANIMAL);
    PickTarget horse(AB_ANIMAL);
    tool->names = {{&cow, "cow"}, {&horse, "horse"}};
    // The cow is registered first in the shared layer, so while both are hit the cow is the one
    // found.
    ui->addPickable(&cow, 20);
    ui->addPickable(&horse, 20);
    log.clear();
    ui->update(0.04f);
    EXPECT_TRUE(cow.isHighlighted());
    // With the cow no longer hit, the horse behind it is found in the same frame. The hover passes
    // straight from one to the other: the tool hears only the new enter, though the cow's
    // highlight is taken off.
    cow.hit = false;
    ui->update(0.04f);
    EXPECT_FALSE(cow.isHighlighted());
    EXPECT_TRUE(horse.isHighlighted());
    // A frame in which the hover stays the same adds nothing to the log.
    ui->update(0.04f);
    horse.hit = false;
    ui->update(0.04f);
    EXPECT_FALSE(horse.isHighlighted());
    // There is no "leave cow", since a leave is told only when the hover goes from an entity to
    // nothing, as it does with the horse. A tool must not count on getting one leave for each
    // enter.
    EXPECT_EQ(log,
              (std::vector<std::string>{"TM_MANAGER enter cow", "TM_MANAGER enter horse", "TM_MANAGER leave horse"}));

    // While a modal window is up the hover stands.
    horse.hit = true;
    UiTest::TestWindow* window = addWindow("EoY", false);
    window->open(&activity, true);
    ui->update(0.04f);
    // The horse would be hit again, but behind a modal window the hover is not worked out afresh,
    // so it keeps the nothing it had.
    EXPECT_EQ(ui->getHoveredEntity(), nullptr);
}

/// A "hint_text" bubble that shows its layout as it stands.
class StandingTextBubble : public VelGui::HintBubble
{
public:
    // Text hints look for a bubble by this name.
    std::string getName() const override { return "hint_text"; }
    // Left empty so the bubble makes do with the small layout built in the test and asks it for no
    // further elements.
    void onCreate() override {}
};

TEST_F(InterfaceTest, AnEntityDeletedWhileItsHintWaitsForItsDelayTakesTheHintAlong)
{
    using namespace GuiTest;
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
    layer->setAtlases({kAtlas});
    VelGui::RlytBuilder builder(gui.get(), nullptr);
    builder.setLayer(layer);
    // The bubble's layout needs the a_show and a_hide animations, frames 0 to 10 and 10 to 20, for
    // coming and going.
    builder.build(VelGui::parseLayout(
                      layout(pane("Picture", "con_action", 200, 100, 0, 0,
                                  picture("bubble") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))),
                             node("con_action")),
                      "hint.ui"),
                  "hint.ui");
    StandingTextBubble* bubble = new StandingTextBubble();
    // The bubble gets its element before it is added, so the hint manager has a complete one to
    // work with.
    bubble->setRootElement(layer->getRoot()->findChild("con_action", true, false));
    gui->getHintManager().addBubble(bubble);
    PickTarget cow(AB_ANIMAL);
    cow.hint = "a cow";
    ui->addPickable(&cow, Interface::kOtherPickLayer);
    // One frame of 0.04 seconds is enough to hover the cow but shorter than the hint's delay, so
    // the hint is pending and not yet shown. Only in that state does the test mean anything.
    ui->update(0.04f);
    ASSERT_EQ(ui->getHoveredEntity(), &cow);
    ASSERT_NE(gui->getHintManager().getPendingProvider(), nullptr) << "waiting for the hint delay";

    // The farm deletes it before the delay runs out: its hint does not show after it.
    ui->forgetPickable(&cow);
    // The pending hint refers to the entity as the provider of its text. It has to be dropped
    // together with the hover, or the text would be asked of a deleted entity once the delay ran
    // out.
    EXPECT_EQ(gui->getHintManager().getPendingProvider(), nullptr);
    for (int frame = 0; frame < 5; ++frame)
        ui->update(0.04f);
    EXPECT_EQ(gui->getHintManager().getActiveBubble(), nullptr);
}

TEST_F(InterfaceTest, ClearingTheWorldAnchorsLetsTheTalkBubblesGoFirst)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
    layer->setAtlases({kAtlas});
    VelGui::RlytBuilder builder(gui.get(), nullptr);
    builder.setLayer(layer);
    builder.build(VelGui::parseLayout(
                      layout(pane("Null", "ind_bbl1", 200, 80, 0, 0,
                                  userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
                                 pane("Picture", "ind_bbl1_img", 200, 80, 0, 0, picture("bubble") + userData("")) +
                                 pane("TextBox", "ind_bbl1_txt", 180, 40),
                             node("ind_bbl1", node("ind_bbl1_img") + node("ind_bbl1_txt"))),
                      "talk.ui"),
                  "talk.ui");
    TalkBubbleWidget* bubble = new TalkBubbleWidget(ui->getWorldGuiRegistry(), ui->getTalkBubblePool(), 1);
    bubble->setRootElement(layer->getRoot()->findChild("ind_bbl1", true, false));
    // The bubble is known in two places: the pool chooses it when somebody speaks, and the widget
    // manager runs it as a widget.
    ui->getTalkBubblePool().addBubble(bubble);
    gui->getWidgetManager().addWidget(bubble);
    Ogre::SceneNode* speaker = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, -10));
    // Speaking ties the bubble to the speaker's node through an entry in the world registry, and
    // the bubble keeps a pointer to that entry.
    ui->getTalkBubblePool().say(speaker, "nocash", true, 5.0f);
    ASSERT_NE(bubble->getEntry(), nullptr);

    // The season's end lets go of every anchor: the bubble keeps none it no longer has.
    ui->clearWorldGuiRegistry();
    // The bubbles have to give up their entries before the registry is emptied. The other way
    // round, each would be left with a pointer to an entry that is gone.
    EXPECT_FALSE(bubble->isInUse());
    EXPECT_EQ(bubble->getEntry(), nullptr);
    ui->getTalkBubblePool().say(speaker, "hadfood", true, 5.0f);
    // Exactly one entry shows both that the bubble can be used again after the clearing and that
    // nothing of the first talk was left behind.
    EXPECT_EQ(ui->getWorldGuiRegistry().getEntries().size(), 1u);
    ui->hideTalkBubbles();
    EXPECT_TRUE(ui->getWorldGuiRegistry().getEntries().empty());

    // A tool switch takes what was said with the tool that goes.
    addTool(TM_MANAGER);
    addTool(TM_DEBUG);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->getTalkBubblePool().say(speaker, "nocash", true, 5.0f);
    // Nothing is cleared by hand here; the switch alone must free the bubble.
    ui->setToolMode(TM_DEBUG, 0, nullptr, nullptr);
    EXPECT_FALSE(bubble->isInUse());
}

TEST_F(InterfaceTest, TheBubblesKeepClearOfTheHudsPanelsThatAreShown)
{
    using namespace GuiTest;
    // The HUD's layer: the clock shown at the top right, the tool bar shown at the bottom, the kitchen
    // indicator hidden, and a window that is none of the HUD's panels.
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
    layer->setAtlases({kAtlas});
    VelGui::RlytBuilder builder(gui.get(), nullptr);
    builder.setLayer(layer);
    // The flower tool's panel shows its pack's name on a plate above itself: the "next bed" hint once lay
    // over it.
    builder.build(
        VelGui::parseLayout(
            layout(pane("Null", "pnl_time", 200, 180, 300, 210) + pane("Null", "pnl_mainicons", 400, 100, 0, -250) +
                       pane("Null", "ind_cook", 150, 180, 300, -200) + pane("Null", "con_window", 300, 300, 0, 0) +
                       pane("Null", "pnl_flowicons1", 600, 80, 0, -400) + pane("Null", "fm_hint", 100, 40, 200, 70),
                   node("pnl_time") + node("pnl_mainicons") + node("ind_cook") + node("con_window") +
                       node("pnl_flowicons1", node("fm_hint"))),
            "hud.ui"),
        "hud.ui");
    // Hidden, the indicator must not keep any space clear. The window stays visible, but is not
    // one of the HUD's panels and must not appear in the list either.
    layer->getRoot()->findChild("ind_cook", false, false)->setVisible(false);
    ui->update(0.04f);

    // Turns each rectangle into plain numbers, in the order left, right, bottom, top, so that
    // whole lists can be compared and printed.
    const auto described = [](const std::vector<VelGui::LayerRect>& panels) {
        std::vector<std::vector<float>> out;
        for (const VelGui::LayerRect& panel : panels)
            out.push_back({panel.left, panel.right, panel.bottom, panel.top});
        return out;
    };
    // Positions are centres. The clock, 200 by 180 at (300, 210), gives 200 to 400 across and 120
    // to 300 upwards. The plate is placed relative to its panel: (0, -400) plus (200, 70) makes
    // (200, -330), and at 100 by 40 that is 150 to 250 and -350 to -310.
    const std::vector<std::vector<float>> shown = {
        {200, 400, 120, 300}, {-200, 200, -300, -200}, {-300, 300, -440, -360}, {150, 250, -350, -310}};
    EXPECT_EQ(described(ui->getTalkBubblePool().getKeepClear()), shown);
    EXPECT_EQ(described(gui->getHintManager().getKeepClear()), shown);

    // A panel that goes is free to cover again at the next frame, and so is the plate of a panel that goes.
    layer->getRoot()->findChild("pnl_time", false, false)->setVisible(false);
    layer->getRoot()->findChild("pnl_flowicons1", false, false)->setVisible(false);
    ui->update(0.04f);
    // Two panels were hidden but three rectangles go: the plate still has its own flag set, yet it
    // is not seen once its parent is hidden.
    EXPECT_EQ(described(ui->getTalkBubblePool().getKeepClear()), std::vector<std::vector<float>>({shown[1]}));

    // The tutorial's lesson on a layer of its own: a field's hint hanging from the pointer just above the
    // lesson once covered its text.
    VelGui::OgLayer* lessons = static_cast<VelGui::OgLayer*>(gui->newLayer());
    // The lesson's button takes its looks from the game's own atlas.
    lessons->setAtlases({kAtlas, "interface_main.dds"});
    VelGui::RlytBuilder lessonBuilder(gui.get(), nullptr);
    lessonBuilder.setLayer(lessons);
    // The lesson and its button for going on both need these two animations, so the text is put
    // together once.
    const std::string showAndHide = anim("a_show", "0 10 1") + anim("a_hide", "10 20 1");
    const std::string gameAtlas = "<userData><entry key=\"atlas\">interface_main.dds</entry></userData>";
    const std::string button = anim("a_idle", "30 40 1") + anim("a_mouseover", "40 45 1") + anim("a_hover", "45 50 1") +
                               anim("a_mouseout", "50 55 1");
    lessonBuilder.build(
        VelGui::parseLayout(
            layout(pane("Picture", "tut_lt", 400, 200, -100, -150,
                        picture("panel") +
                            userData(showAndHide + anim("a_hidebubble", "20 30 1") + anim("a_showbubble", "30 40 1"))) +
                       pane("TextBox", "tut_lt_txt1", 300, 30) + pane("TextBox", "tut_lt_txt2", 300, 100) +
                       pane("Picture", "btn_tut_lt", 40, 40, 180, 80, picture("panel") + userData(button)) +
                       pane("Picture", "btn_tut_lt_idl", 40, 40, 0, 0, picture("interface_button") + gameAtlas) +
                       pane("Picture", "btn_tut_lt_hov", 40, 40, 0, 0, picture("interface_button") + gameAtlas) +
                       pane("Picture", "tut_ln", 70, 70, 0, 0, picture("panel") + userData(showAndHide)),
                   node("tut_lt", node("tut_lt_txt1") + node("tut_lt_txt2") +
                                      node("btn_tut_lt", node("btn_tut_lt_idl") + node("btn_tut_lt_hov"))) +
                       node("tut_ln")),
            "lessons.ui"),
        "lessons.ui");
    auto* lesson = new TutorialHintWidget(1);
    lesson->setRootElement(lessons->getRoot()->findChild("tut_lt", true, false));
    gui->getWidgetManager().addWidget(lesson);
    auto* ok = new TutorialOkWidget(1);
    ok->setRootElement(lessons->getRoot()->findChild("tut_ln", true, false));
    gui->getWidgetManager().addWidget(ok);
    TutorialWidgetsManager* tutorial = new TutorialWidgetsManager(lesson, ok, &gui->getWidgetManager());
    // The interface now owns the manager; the plain pointer kept above is used to show and hide
    // the lesson.
    ui->setTutorialWidgetsManager(std::unique_ptr<TutorialWidgetsManager>(tutorial));
    tutorial->showTask("", "", false, false);
    // Where the lesson stands is known once it is drawn.
    lessons->fillQueue(nullptr);
    ui->update(0.04f);
    // The lesson is 400 by 200 at (-100, -150), which gives -300 to 100 across and -250 to -50
    // upwards. The tool bar is the only HUD panel still shown and comes first.
    const std::vector<std::vector<float>> withLesson = {shown[1], {-300, 100, -250, -50}};
    EXPECT_EQ(described(gui->getHintManager().getKeepClear()), withLesson);
    EXPECT_EQ(described(ui->getTalkBubblePool().getKeepClear()), withLesson);
    // Once the text is hidden the space is given back at the next update, even though the widget
    // itself still exists.
    tutorial->hideText(false);
    ui->update(0.04f);
    EXPECT_EQ(described(gui->getHintManager().getKeepClear()), std::vector<std::vector<float>>({shown[1]}));
}

TEST_F(InterfaceTest, AHintWhoseBubbleIsNotMadeYetIsSkipped)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    PickTarget prop(AB_PROP);
    prop.hint = "a bench";
    ui->addPickable(&prop, Interface::kPropPickLayer);
    // Hovered for longer than any hint delay: no bubble "hint_text" to show it in.
    for (int frame = 0; frame < 50; ++frame)
        ui->update(0.1f);
    // Fifty frames of 0.1 seconds make five seconds of hovering. The hover works as usual; only
    // the hint is left out.
    EXPECT_EQ(ui->getHoveredEntity(), &prop);
    EXPECT_EQ(gui->getHintManager().getActiveBubble(), nullptr);
}

TEST_F(InterfaceTest, ButtonsReachTheToolOutsideModalWindowsAndATouchReleaseIsALeftPress)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    OIS::MouseState state;
    log.clear();
    input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
    input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
    OIS::MultiTouchState touch;
    // A touch gives the tool a press of button 0 when the finger is lifted, and the expected log
    // has no release to go with it.
    input.touchReleased(OIS::MultiTouchEvent(nullptr, touch));
    EXPECT_EQ(log, (std::vector<std::string>{"TM_MANAGER press 1", "TM_MANAGER release 1", "TM_MANAGER press 0"}));

    UiTest::TestWindow* window = addWindow("EoY", false);
    window->open(&activity, true);
    log.clear();
    input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    // The press was kept from the tool but the release is not: a button already down when the
    // window opened must not seem held for ever.
    input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    EXPECT_EQ(log, std::vector<std::string>{"TM_MANAGER release 0"}) << "a release always reaches the tool";

    // Switched off, the interface hears the input service no more.
    window->close();
    // Separate from the tool, which stays the active one; only the link to the input service is
    // cut.
    ui->setActive(false);
    log.clear();
    input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    EXPECT_TRUE(log.empty());
}

TEST_F(InterfaceTest, AClickOverAShownElementReachesNeitherTheToolNorTheWorld)
{
    RecordingTool* tool = addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    PickTarget house(AB_BUILDING);
    tool->names = {{&house, "house"}};
    ui->addPickable(&house, Interface::kOtherPickLayer);
    UiTest::TestWindow* panel = addWindow("panel", false);
    struct Case
    {
        const char* name;
        bool shown;
        float x; ///< the pointer across the window, as a fraction
        bool overGui;
    };
    // The panel (200 x 100) stands in the middle of the screen, beside its centre.
    const Case cases[] = {
        {"over the shown panel", true, 0.52f, true},
        {"beside the shown panel", true, 0.95f, false},
        {"where the panel would be, closed", false, 0.52f, false},
    };
    for (const Case& c : cases)
    {
        if (c.shown)
            panel->open(&activity, false);
        // Drawn once, the panel knows where it stands on the screen.
        static_cast<VelGui::OgLayer*>(panel->getRootElement()->getLayer())->fillQueue(nullptr);
        // A fraction of 0.52 comes to about 416 of 800 pixels, just right of the middle and inside
        // the panel; 0.95 comes to about 760, well outside it. The height of 300 is the middle.
        OIS::MouseState state = pointerAt(static_cast<int>(c.x * 800.0f), 300);
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
        // The frame after the move settles the hover, and the log is cleared after it so that only
        // the four button events are compared.
        ui->update(0.04f);
        log.clear();
        input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
        input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
        EXPECT_EQ(ui->isMouseOverGui(), c.overGui) << c.name;
        // Over the panel both presses are kept back and both releases still arrive. Elsewhere the
        // tool hears all four in the order they were sent.
        const std::vector<std::string> expected =
            c.overGui ? std::vector<std::string>{"TM_MANAGER release 0", "TM_MANAGER release 1"}
                      : std::vector<std::string>{"TM_MANAGER press 0", "TM_MANAGER release 0", "TM_MANAGER press 1",
                                                 "TM_MANAGER release 1"};
        EXPECT_EQ(log, expected) << c.name;
        EXPECT_EQ(ui->getHoveredEntity(), c.overGui ? nullptr : &house) << c.name << ": the world under the pointer";
        if (panel->isShown())
            panel->close();
        // The panel plays its way out before it is gone from the screen.
        for (int frame = 0; frame < 100 && panel->getRootElement()->isVisible(); ++frame)
            ui->update(0.04f);
        ASSERT_FALSE(panel->getRootElement()->isVisible()) << c.name;
        // Off the panel again, the hover starts afresh.
        state.X.abs = 760;
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
        house.setHighlighted(false, true);
        // Clears the hover so that the next row has to find the house anew instead of keeping it
        // from this one.
        ui->clearHoveredEntity();
    }
}

/// A cursor that stands where the mouse puts it and casts no ray of its own.
class StillCursor : public VelGui::Cursor
{
public:
    StillCursor() : VelGui::Cursor(Ogre::Vector2(800, 600)) {}
    // Claims every state, so nothing asked of this cursor is turned away; the setters do nothing
    // with it.
    bool hasState(const std::string&) const override { return true; }
    void load(const std::string&, VelGui::Layer*) override {}
    void setState(const std::string&) override {}
    void playState(const std::string&) override {}
    void onPositionChanged(const Ogre::Vector2&) override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    Ogre::Vector2 getGroundPoint(float) override { return Ogre::Vector2::ZERO; }
    Ogre::Vector3 getTerrainPoint() override { return Ogre::Vector3::ZERO; }
};

/// An entity on the right half of the screen: the rays that lean right meet it.
class RightHalfTarget : public PickTarget
{
public:
    RightHalfTarget() : PickTarget(AB_BUILDING) {}
    // Answers from the ray alone, so the hover depends on where the pointer stands. With the
    // camera looking straight ahead, a ray through the right half of the window has a positive x.
    bool intersects(const Ogre::Ray& ray) override { return ray.getDirection().x > 0.0f; }
};

/// A tool that writes down which way the mouse ray leans when the mouse moves or a button goes down.
class AimingTool : public ToolMode
{
public:
    int getType() const override { return TM_MANAGER; }
    // Opens the mask for every kind, so the house can be found when the button goes down.
    void onActivate(int) override { getInterface()->setPickMask(0x7fff); }
    // The hover is the frame's: a move is told the ray alone, a press the ray and the entity under it.
    void onMouseMoved(const OIS::MouseState&) override { log.push_back(std::string("move") + aim()); }
    void onMousePressed(int) override
    {
        // Asks the interface for the ray and the hover at the moment of the press, which is just
        // what a real tool would act on.
        log.push_back(std::string("press") + aim() + (getInterface()->getHoveredEntity() ? " hovered" : ""));
    }
    const char* aim() const { return getInterface()->getMouseRay().getDirection().x > 0.0f ? " right" : " left"; }
    std::vector<std::string> log;
};

TEST_F(InterfaceTest, AToolAimsWhereTheMouseJustWentBeforeTheNextFrame)
{
    AimingTool* tool = new AimingTool;
    ui->registerTool(std::unique_ptr<ToolMode>(tool));
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setCursor(std::unique_ptr<VelGui::Cursor>(new StillCursor));
    ui->setActive(true);
    RightHalfTarget house;
    ui->addPickable(&house, Interface::kOtherPickLayer);
    // Starts at 100 of 800, on the left side, where the ray misses the house and the hover is
    // empty.
    OIS::MouseState state = pointerAt(100, 300);
    input.mouseMoved(OIS::MouseEvent(nullptr, state));
    ui->update(0.04f);
    ASSERT_EQ(ui->getHoveredEntity(), nullptr);
    tool->log.clear();

    // A pointer that jumps (a touch, a tablet, a quick flick) and clicks within one frame: the click goes where
    // the pointer now stands, not where the last frame saw it.
    state.X.abs = 700;
    input.mouseMoved(OIS::MouseEvent(nullptr, state));
    input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    // There was no update between the jump and these entries. The move is told with the new ray
    // already, and for the press the hover has been worked out again.
    EXPECT_EQ(tool->log, (std::vector<std::string>{"move right", "press right hovered"}));

    // And off the house again within the frame: the click does not find the house the pointer left.
    tool->log.clear();
    state.X.abs = 100;
    input.mouseMoved(OIS::MouseEvent(nullptr, state));
    input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    // The same the other way: the house found by the last press must be let go before this one is
    // passed on.
    EXPECT_EQ(tool->log, (std::vector<std::string>{"move left", "press left"}));
}

TEST_F(InterfaceTest, AWindowThatOpensOrClosesUnderAPointerAtRestIsKnownAtTheNextFrame)
{
    addTool(TM_MANAGER);
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    ui->setActive(true);
    PickTarget house(AB_BUILDING);
    ui->addPickable(&house, Interface::kOtherPickLayer);
    UiTest::TestWindow* panel = addWindow("panel", false);
    // The pointer rests where the panel (in the middle of the screen) will open, over the house.
    OIS::MouseState state = pointerAt(416, 300);
    input.mouseMoved(OIS::MouseEvent(nullptr, state));
    ui->update(0.04f);
    // Both hold before the panel opens, so the change that follows can only come from the panel.
    ASSERT_FALSE(ui->isMouseOverGui());
    ASSERT_EQ(ui->getHoveredEntity(), &house);

    // Opened by a click or a key, the panel comes under the pointer without a move.
    panel->open(&activity, false);
    // Drawn once, so the panel has a place on the screen against which the resting pointer can be
    // checked.
    static_cast<VelGui::OgLayer*>(panel->getRootElement()->getLayer())->fillQueue(nullptr);
    ui->update(0.04f);
    EXPECT_TRUE(ui->isMouseOverGui()) << "the world's hint would stay over the window";
    EXPECT_EQ(ui->getHoveredEntity(), nullptr);

    panel->close();
    for (int frame = 0; frame < 100 && panel->getRootElement()->isVisible(); ++frame)
        ui->update(0.04f);
    ASSERT_FALSE(panel->getRootElement()->isVisible());
    // One more frame after the panel is gone, since its last frame may still have found it under
    // the pointer.
    ui->update(0.04f);
    EXPECT_FALSE(ui->isMouseOverGui()) << "the gone window's hint would stay on the pointer";
    EXPECT_EQ(ui->getHoveredEntity(), &house);
}

} // namespace

namespace
{
/// Writes down every screen position it is told.
class TrackedElement : public WorldGuiElement
{
public:
    // Each call is kept, so the length of the list tells how often the registry has placed the
    // element and the entries tell where.
    void setScreenPosition(const Ogre::Vector2& position) override { positions.push_back(position); }
    std::vector<Ogre::Vector2> positions;
};
} // namespace

TEST_F(InterfaceTest, TheWorldGuiRegistryRemovesAnElementsFirstEntryOnly)
{
    // A registry of the test's own, apart from the interface's, so its entries are only the three
    // added here.
    WorldGuiRegistry registry(ui->getView(), *gui);
    TrackedElement a;
    TrackedElement b;
    registry.addAtPoint(&a, Ogre::Vector3(1, 0, 0));
    registry.addAtPoint(&b, Ogre::Vector3(2, 0, 0));
    registry.addAtPoint(&a, Ogre::Vector3(3, 0, 0));
    // The element was added twice, and one call takes out only the earlier entry. Whoever adds an
    // element twice must remove it twice.
    registry.remove(&a);
    ASSERT_EQ(registry.getEntries().size(), 2u);
    // The others keep their order: the entry at x = 2 moves to the front and the second one of the
    // removed element, at x = 3, follows it.
    EXPECT_EQ(registry.getEntries()[0]->element, &b);
    EXPECT_EQ(registry.getEntries()[1]->element, &a);
    EXPECT_EQ(registry.getEntries()[1]->point, Ogre::Vector3(3, 0, 0));
    TrackedElement stranger;
    // Removing an element that was not added is allowed and changes nothing.
    registry.remove(&stranger);
    EXPECT_EQ(registry.getEntries().size(), 2u);
}

TEST_F(InterfaceTest, AnElementOnANodeFollowsItAcrossTheScreen)
{
    // The registry needs a layer to turn world points into screen positions, and it asserts when
    // there are entries but no layer.
    addWindow("status", false); // the platform's first layer
    // Looking down the z axis at the origin from 50 away.
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 50))->attachObject(camera);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    TrackedElement onNode;
    TrackedElement atPoint;
    ui->getWorldGuiRegistry().addAtNode(&onNode, node);
    ui->getWorldGuiRegistry().addAtPoint(&atPoint, Ogre::Vector3(5, 0, 0));

    ui->update(0.04f);
    // Only the node moves. The other element stands at a fixed point and must be told the same
    // position in both frames.
    node->setPosition(10, 0, 0);
    ui->update(0.04f);
    ASSERT_EQ(onNode.positions.size(), 2u);
    EXPECT_GT(onNode.positions[1].x, onNode.positions[0].x);
    Ogre::Vector2 expected;
    // The expected position is worked out through the first layer and the same camera, so it must
    // match exactly and not just roughly.
    gui->getLayers().front()->worldToLayer(expected, Ogre::Vector3(10, 0, 0), camera);
    EXPECT_EQ(onNode.positions[1], expected);
    ASSERT_EQ(atPoint.positions.size(), 2u);
    EXPECT_EQ(atPoint.positions[0], atPoint.positions[1]);
    // Entry 0 is the one on the node, as it was added first. The node is now at x = 10 and the
    // camera at z = 50, so the square is 10 x 10 + 50 x 50 = 2600.
    EXPECT_FLOAT_EQ(ui->getWorldGuiRegistry().squaredDistanceToCamera(*ui->getWorldGuiRegistry().getEntries()[0]),
                    100.0f + 2500.0f);
    ui->clearWorldGuiRegistry();
    EXPECT_TRUE(ui->getWorldGuiRegistry().getEntries().empty());
}

TEST_F(InterfaceTest, AnEmptyWorldGuiRegistryNeedsNoLayer)
{
    OrvalenTest::installAssertionCapture();
    ASSERT_TRUE(gui->getLayers().empty());
    WorldGuiRegistry registry(ui->getView(), *gui);
    // With no entries the update must return before it asks for a layer, as happens early on when
    // no window has been built.
    registry.update(0.04f);
    TrackedElement a;
    registry.addAtPoint(&a, Ogre::Vector3::ZERO);
    // With one entry the layer is really needed, and the lack of it is reported by an assertion
    // rather than passed over.
    EXPECT_ASSERTION(registry.update(0.04f), "!mLayers.empty()");
}
