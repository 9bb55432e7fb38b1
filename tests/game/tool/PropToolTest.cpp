// The prop tool and its panel on a real interface, widget manager and input service over a
// headless scene, with the manager tool it comes from and goes back to: the
// props are the game's own (the well with its bucket, a park bench on a place)
// and the player aims the pointer at them through the input service.

#include "game/tool/PropTool.h"

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropToolWidget.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/tool/ToolFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// What an info window is opened with in the tests: kept by the test.
class InfoActivity : public VelGui::UIActivity
{
public:
    bool isWidgetOwned() const override { return false; }
};

/// A tool of another type that does nothing: what the prop tool may be left for.
class OtherTool : public ToolMode
{
public:
    // The type is what setToolMode looks the tool up by: the switch test leaves the prop tool by
    // asking for TM_FLOWER.
    int getType() const override { return TM_FLOWER; }
};

/** The manager tool active over a farm's props: the well (off), a park bench
    standing on a park place, and a free park place, all where the strategy
    camera looks; the prop tool and another tool registered beside it. */
class PropToolTest : public ToolTest::ToolInterfaceTest
{
protected:
    // Order matters here: the base fixture makes the scene, camera, view and interface, the farm
    // must have its prop manager before a prop is created, and the tools are registered before the
    // manager tool is asked for.
    void SetUp() override
    {
        ToolInterfaceTest::SetUp();
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        OrvalenTest::useGeneratedModels();
        // 1.25 is 1280 / 1024, the window size aimAt() puts in its mouse states. With another
        // ratio the pixel worked out from the projection would no longer match the picture's
        // shape.
        camera->setAspectRatio(1.25f);
        camera->setNearClipDistance(
            1.0f); // the mouse ray starts at the near plane: the props lie nearer than the default
        host.reset(new OrvalenTest::PresentTestHost(scene));
        farm.reset(new FarmServices);
        farm->setInterface(ui.get());
        farm->setPropManager(new PropManager(farm.get()));
        // The interface takes ownership through the unique_ptr on the next line. The raw pointer
        // is kept so that the tests can question the tool, and it must not be deleted here. The
        // same holds for the prop tool below.
        manager = new ManagerTool(view, 100);
        ui->registerTool(std::unique_ptr<ToolMode>(manager));
        tool = new PropTool(view, 100);
        ui->registerTool(std::unique_ptr<ToolMode>(tool));
        ui->registerTool(std::unique_ptr<ToolMode>(new OtherTool));
        ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
        ui->setActive(true);
        frame();

        // The props are laid out around the point the strategy camera looks at, so that they fall
        // inside the view. The ground target is two-dimensional: its y is the world's z.
        const Ogre::Vector2 target = manager->getStrategyCamera()->getGroundTarget();
        centre = Ogre::Vector3(target.x, 0.0f, target.y);
        // The well stands 6 units to -x, the bench's place 6 to +x and the free place 6 to +z. The
        // tests rely on this spacing: one adds a baby place on the open -z side, another clicks
        // bare ground at (-3, -5) from the centre.
        wellProp = props().createProp("well", nodeAt(centre + Ogre::Vector3(-6.0f, 0.0f, 0.0f)));
        well = dynamic_cast<PropWell*>(wellProp->getController());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null well. TearDown still runs.
        ASSERT_NE(well, nullptr);
        benchPlace = props().addPropPlace(PPT_PARK, nodeAt(centre + Ogre::Vector3(6.0f, 0.0f, 0.0f)));
        freePlace = props().addPropPlace(PPT_PARK, nodeAt(centre + Ogre::Vector3(0.0f, 0.0f, 6.0f)));
        // The bench is created without a node of its own and gets its position from the place. Its
        // mask is set before place() and names the park kind, which both the bench's place and the
        // free place have.
        bench = props().createProp("park_bench", nullptr);
        bench->setPlaceMask(PPT_PARK);
        bench->place(benchPlace);
        // A second frame is needed because the props were added after the first one: it brings
        // their nodes' bounds up to date before a test aims at them.
        frame();
    }
    void TearDown() override
    {
        // The props let go of the interface's picking before it goes.
        farm.reset();
        host.reset();
        ToolInterfaceTest::TearDown();
    }

    PropManager& props() { return *farm->getPropManager(); }
    ScenarioState& state() const { return *ui->getScenarioState(); }
    /// The lines the run has logged so far.
    std::vector<std::string> logLines() const
    {
        // The log is read back from its file, so what is still held in memory has to be written
        // out first, or the newest lines would be missing from the result.
        QOR::Log::flushLive();
        return OrvalenTest::readLines(mLogPath);
    }

    // The node hangs directly under the root, so the position given is also its world position.
    Ogre::SceneNode* nodeAt(const Ogre::Vector3& at) { return scene->getRootSceneNode()->createChildSceneNode(at); }
    /// One frame of the interface, the nodes' bounds brought up to date first as a drawn frame leaves them.
    void frame()
    {
        scene->getRootSceneNode()->_update(true, false);
        ui->update(0.02f);
    }
    /// The pointer over the world point, the hover picked anew.
    void aimAt(const Ogre::Vector3& world)
    {
        // Multiplying by the projection matrix also divides by w, which leaves x and y between -1
        // and 1 for a point in view. They are then mapped to pixels, with y turned over because
        // screen rows count downwards: (0, 0) becomes (640, 512) and (0.5, 0.5) becomes (960,
        // 256).
        const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        OIS::MouseState state;
        state.width = 1280;
        state.height = 1024;
        state.X.abs = static_cast<int>((projected.x + 1.0f) * 0.5f * 1280.0f);
        state.Y.abs = static_cast<int>((1.0f - projected.y) * 0.5f * 1024.0f);
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
        // The hover is picked during the interface's update, so without this frame a click would
        // still act on what lay under the pointer before.
        frame();
    }
    // Aims 0.3 above the node's origin, so that the pointer meets the prop's body and not just the
    // ground at its foot.
    void aimAt(const Prop* prop) { aimAt(prop->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.3f, 0.0f)); }
    void aimAt(const PropPlace* place) { aimAt(place->getNode()->_getDerivedPosition()); }
    // Press and release come with no frame between them, so the click acts on the hover the last
    // frame left. Call aimAt() first.
    void click()
    {
        button(OIS::MB_Left, true);
        button(OIS::MB_Left, false);
    }
    /// The bucket on the well's rim clicked: the prop tool has it in hand.
    Prop* takeBucket()
    {
        // The well is switched on first so that it has a bucket to give. The bucket is read before
        // the click, while it is still on the well, so that callers can compare it with what the
        // tool then holds. Nothing is checked here; callers assert the result themselves.
        well->setState(true);
        Prop* bucket = well->getStackedBucket();
        aimAt(wellProp);
        click();
        return bucket;
    }
    /// The bench clicked: the prop tool has it in hand.
    void takeBench()
    {
        aimAt(bench);
        click();
    }
    size_t bucketCount() const
    {
        // Counts the whole farm's buckets, including one in hand or standing on a place. That is
        // how the tests tell a restocked well from one that got its old bucket back.
        std::list<Prop*> buckets;
        farm->getPropManager()->findPropsOfType("bucket", buckets);
        return buckets.size();
    }
    /// Every place's marker is hidden and none takes a prop.
    bool allPlacesHidden() const
    {
        for (PropPlace* place : farm->getPropManager()->getPropPlaces())
            if (place->isEnabled())
                return false;
        return true;
    }

    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<FarmServices> farm;
    ManagerTool* manager = nullptr;
    PropTool* tool = nullptr;
    Ogre::Vector3 centre;
    Prop* wellProp = nullptr;
    PropWell* well = nullptr;
    Prop* bench = nullptr;
    PropPlace* benchPlace = nullptr;
    PropPlace* freePlace = nullptr;
};

TEST_F(PropToolTest, TheManagerToolHandsOverOnlyAPropThatCanBeLifted)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        Prop* clicked;
        // A function and not a plain pointer, because the well's bucket can be asked for only
        // after arrange has run.
        std::function<Prop*()> inHand; ///< empty: the manager tool stays
    };
    const Case cases[] = {
        {"a movable bench", [] {}, bench, [this] { return bench; }},
        {"the well with its bucket", [this] { well->setState(true); }, wellProp,
         [this] { return well->getStackedBucket(); }},
        {"the dry well", [this] { well->setState(false); }, wellProp, nullptr},
        {"a bench fixed in place", [this] { bench->setMovable(false); }, bench, nullptr},
        {"a bench that cannot be picked", [this] { bench->getActiveEntity()->setPickable(false); }, bench, nullptr},
        {"a bench while time stands still", [this] { state().setTimeFrozen(true); }, bench, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.arrange();
        Prop* expected = c.inHand ? c.inHand() : nullptr;
        // Read before the pointer moves, as it decides what the hover should be. The fixed bench
        // and the bench in frozen time are still hovered though the click does not lift them; the
        // unpickable one is not even hovered.
        const bool pickable = c.clicked->getActiveEntity()->isPickable();
        aimAt(c.clicked);
        EXPECT_EQ(ui->getHoveredEntity(), pickable ? c.clicked->getActiveEntity() : nullptr);
        click();

        EXPECT_EQ(ui->getActiveToolType(), expected ? TM_PROP : TM_MANAGER);
        EXPECT_EQ(tool->getGrabbedProp(), expected);
        // Back to the start: Escape returns what is in hand.
        if (expected)
            key(OIS::KC_ESCAPE, true);
        // The bench and the clock are put back whatever the case changed, so no case depends on
        // the one before. The well needs no such step: the cases that use it set its state
        // themselves.
        bench->setMovable(true);
        bench->getActiveEntity()->setPickable(true);
        state().setTimeFrozen(false);
    }

    // Asking about nothing, or about an active entity that is not a prop, is a caller's mistake
    // and asserts; it is not answered with false.
    EXPECT_ASSERTION(PropTool::canPickUp(nullptr), "ae");
    EXPECT_ASSERTION(PropTool::canPickUp(benchPlace), "ae->getBindingId() == AB_PROP");
}

TEST_F(PropToolTest, InHandThePropHangsUnderTheCursorTimeStandsAndOnlyFreePlacesThatTakeItArePicked)
{
    // Its kind is not in the bench's mask, so it must stay unpickable while the two park places
    // open up.
    PropPlace* babySpot = props().addPropPlace(PPT_BABY, nodeAt(centre + Ogre::Vector3(0.0f, 0.0f, -6.0f)));
    takeBench();

    ASSERT_EQ(ui->getActiveToolType(), TM_PROP);
    EXPECT_TRUE(state().isTimeFrozen());
    EXPECT_EQ(ui->getPickMask(), PropTool::kPickMask);
    EXPECT_EQ(view->getActiveMode(), tool->getCameraMode());
    // Once lifted, the bench belongs to no place. The tool remembers where it came from, which is
    // what lets it go back later.
    EXPECT_EQ(bench->getPlace(), nullptr);
    EXPECT_EQ(tool->getSourcePlace(), benchPlace);
    EXPECT_TRUE(freePlace->isPickable());
    EXPECT_TRUE(benchPlace->isPickable()) << "the place it left is free";
    EXPECT_FALSE(babySpot->isPickable()) << "a place of another kind stays hidden";
    EXPECT_EQ(cursor->states.back(), "picking");
    std::string name;
    EXPECT_TRUE(tool->getGrabbedPropName(name));
    EXPECT_EQ(name, "park_bench");

    // The cursor double stands over the world's origin.
    aimAt(freePlace);
    ViewTest::expectNear(bench->getNode()->_getDerivedPosition(), Ogre::Vector3(0.0f, PropTool::kHangHeight, 0.0f));
    EXPECT_EQ(ui->getHoveredEntity(), freePlace);
    EXPECT_EQ(tool->getPlaceHint().getText(), TextUtils::translate(PropTool::kPlaceHintKey));

    const float zoom = tool->getCameraMode()->getZoomTarget();
    OIS::MouseState wheel;
    wheel.width = 1280;
    wheel.height = 1024;
    wheel.Z.rel = 250;
    input.mouseMoved(OIS::MouseEvent(nullptr, wheel));
    // No frame runs between the wheel and this check: it is the zoom's target that moves at once.
    // The wheel's 250 units are divided by the tool's divisor and added.
    EXPECT_NEAR(tool->getCameraMode()->getZoomTarget(), zoom + 250.0f / PropTool::kWheelZoomDivisor, 1e-5f);

    for (OIS::KeyCode code : {OIS::KC_F12, OIS::KC_TAB, OIS::KC_T})
        EXPECT_FALSE(tool->onKeyPressed(code)) << code;
}

/// The text hints' bubble, standing as its layout is: hints are asked for only where it exists.
class TextBubble : public VelGui::HintBubble
{
public:
    std::string getName() const override { return "hint_text"; }
    // Left empty because the layout built for the test has a single picture and no text element to
    // fetch.
    void onCreate() override {}
};

TEST_F(PropToolTest, AFreePlaceUnderThePointerAsksForPutItHereButNotWhileTheCameraIsDragged)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
    layer->setAtlases({kAtlas});
    VelGui::RlytBuilder builder(gui.get(), nullptr);
    builder.setLayer(layer);
    builder.build(VelGui::parseLayout(
                      layout(pane("Picture", "con_hint", 200, 100, 0, 0,
                                  picture("bubble") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))),
                             node("con_hint")),
                      "hint.ui"),
                  "hint.ui");
    TextBubble* bubble = new TextBubble;
    // The bubble gets its root element before it is handed to the hint manager, and both happen
    // before the bench is taken, so the bubble is in place when the first hover asks for a hint.
    bubble->setRootElement(layer->getRoot()->findChild("con_hint", true, false));
    gui->getHintManager().addBubble(bubble);
    takeBench();
    ASSERT_EQ(ui->getActiveToolType(), TM_PROP);
    const VelGui::HintManager& hints = gui->getHintManager();
    // Compares addresses, so a hint asked for by some other provider does not count as the place's
    // hint.
    const auto hinted = [&] { return hints.getPendingProvider() == &tool->getPlaceHint(); };

    // The pointer brought over the free place asks for the hint, in the bubble's delay.
    aimAt(freePlace);
    ASSERT_EQ(ui->getHoveredEntity(), freePlace);
    EXPECT_TRUE(hinted());
    EXPECT_EQ(hints.getRequestedType(), VelGui::GUI_HINT_ENTITY);
    EXPECT_EQ(tool->getPlaceHint().getText(), "Put it here");

    // What the interface tells the tool as the hover changes, with the camera dragged or not.
    struct Case
    {
        const char* what;
        bool dragging;
        bool entering; ///< else leaving
        bool hintedAfter;
    };
    // The cases run as one sequence, each starting from the hint state the last one left. It
    // begins hinted by the aim above and goes: still hinted, cleared, still cleared, hinted again.
    const Case cases[] = {
        {"left while dragging: the hint stays", true, false, true},
        {"left", false, false, false},
        {"entered while dragging: no hint", true, true, false},
        {"entered", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The right button held down is what counts as dragging the camera. It is released only
        // after the check, so the tool handles the event in mid-drag.
        if (c.dragging)
            button(OIS::MB_Right, true);
        if (c.entering)
            tool->onEntityEnter(freePlace);
        else
            tool->onEntityLeave(freePlace);
        EXPECT_EQ(hinted(), c.hintedAfter);
        if (c.dragging)
            button(OIS::MB_Right, false);
    }
}

TEST_F(PropToolTest, AClickPutsThePropOnTheFreePlaceUnderTheCursorOrReturnsItAndEscapeReturnsIt)
{
    struct Case
    {
        const char* what;
        bool bucket;      ///< the well's bucket, else the bench
        bool onFreePlace; ///< the click lands on the free place, else on bare ground
        bool escape;      ///< Escape in place of the click
        bool onFreePlaceAfter;
    };
    const Case cases[] = {
        {"the bench on the free place", false, true, false, true},
        {"the bench clicked off the places", false, false, false, false},
        {"the bench and Escape", false, false, true, false},
        {"the bucket on the free place", true, true, false, true},
        {"the bucket clicked off the places", true, false, false, false},
        {"the bucket and Escape", true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The comma expression runs takeBench() and then yields the bench, so both branches give
        // the prop that should now be in hand.
        Prop* carried = c.bucket ? takeBucket() : (takeBench(), bench);
        ASSERT_EQ(tool->getGrabbedProp(), carried);
        // Taken while the prop is in hand, so a carried bucket is already counted. With one bucket
        // on the farm, putting it down gives 2, as the well gets a new one, while returning it
        // leaves 1.
        const size_t buckets = bucketCount();

        if (c.escape)
            key(OIS::KC_ESCAPE, true);
        else
        {
            // The second point is bare ground, away from the well and both places, so the hover
            // there is expected to be null.
            aimAt(c.onFreePlace ? freePlace->getNode()->_getDerivedPosition()
                                : centre + Ogre::Vector3(-3.0f, 0.0f, -5.0f));
            EXPECT_EQ(ui->getHoveredEntity(), c.onFreePlace ? static_cast<ActiveEntity*>(freePlace) : nullptr);
            click();
        }

        EXPECT_EQ(ui->getActiveToolType(), TM_MANAGER);
        EXPECT_EQ(tool->getGrabbedProp(), nullptr);
        EXPECT_FALSE(state().isTimeFrozen());
        EXPECT_TRUE(allPlacesHidden());
        if (c.onFreePlaceAfter)
        {
            // The link is checked from both ends, since the prop knows its place and the place
            // knows its prop.
            EXPECT_EQ(carried->getPlace(), freePlace);
            EXPECT_EQ(freePlace->getPlacedProp(), carried);
            ViewTest::expectNear(carried->getNode()->_getDerivedPosition(),
                                 freePlace->getNode()->_getDerivedPosition());
        }
        if (c.bucket && c.onFreePlaceAfter)
        {
            EXPECT_EQ(bucketCount(), buckets + 1) << "the well restocked";
            EXPECT_NE(well->getStackedBucket(), carried);
            EXPECT_NE(well->getStackedBucket(), nullptr);
        }
        else if (c.bucket)
        {
            EXPECT_EQ(well->getStackedBucket(), carried) << "back on the well";
            EXPECT_EQ(bucketCount(), buckets);
        }
        else if (!c.onFreePlaceAfter)
        {
            EXPECT_EQ(bench->getPlace(), benchPlace);
            ViewTest::expectNear(bench->getNode()->_getDerivedPosition(), benchPlace->getNode()->_getDerivedPosition());
        }
        // The next case starts from the same farm.
        if (carried->getPlace() == freePlace)
        {
            // The free place has to be emptied for the next case. A bucket put there is deleted,
            // because the well already has a fresh one; the bench goes back to the place it
            // started on.
            carried->removeFromPlace();
            if (c.bucket)
                props().deleteProp(carried);
            else
                bench->place(benchPlace);
        }
    }
}

// Covers each way out that does not go through a click or Escape, with both kinds of source: a
// place for the bench and a stack for the bucket. The tool itself has to return the prop as it is
// left.
TEST_F(PropToolTest, APropStillInHandGoesBackOnWhateverSwitchLeavesTheTool)
{
    struct Switch
    {
        const char* what;
        int nextTool;
        int forced;
    };
    const Switch switches[] = {
        {"the season's start forcing the manager tool", TM_MANAGER, 1},
        {"another tool", TM_FLOWER, 0},
        {"no tool", TM_NULL, 0},
    };
    for (const Switch& s : switches)
        for (bool bucket : {false, true})
        {
            SCOPED_TRACE(std::string(s.what) + (bucket ? ", the well's bucket" : ", the bench"));
            // After the switches to another tool or to none, the manager tool must be brought back
            // first: the take helpers work by clicking, and it is the manager tool that turns the
            // click into a lift.
            if (ui->getActiveToolType() != TM_MANAGER)
                ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
            Prop* carried = bucket ? takeBucket() : (takeBench(), bench);
            ASSERT_EQ(tool->getGrabbedProp(), carried);
            ASSERT_EQ(ui->getActiveToolType(), TM_PROP);
            const size_t buckets = bucketCount();

            ui->setToolMode(s.nextTool, s.forced, nullptr, nullptr);

            EXPECT_FALSE(tool->isActive());
            EXPECT_EQ(tool->getGrabbedProp(), nullptr);
            EXPECT_FALSE(state().isTimeFrozen());
            EXPECT_TRUE(allPlacesHidden());
            if (bucket)
            {
                EXPECT_EQ(well->getStackedBucket(), carried) << "pushed back onto the well";
                EXPECT_FALSE(well->isEmpty());
                // If the well had restocked itself as well as taking the old bucket back, the
                // count would be one higher.
                EXPECT_EQ(bucketCount(), buckets) << "no second bucket";
                // Switched off again so that the next round's takeBucket() starts from a dry well,
                // as this one did.
                well->setState(false);
            }
            else
            {
                EXPECT_EQ(bench->getPlace(), benchPlace);
                EXPECT_EQ(benchPlace->getPlacedProp(), bench);
                ViewTest::expectNear(bench->getNode()->_getDerivedPosition(),
                                     benchPlace->getNode()->_getDerivedPosition());
            }
        }
}

TEST_F(PropToolTest, APropDeletedWhileInHandOrItsStackIsForgottenAndNothingGoesBack)
{
    takeBench();
    // From here on the test's bench pointer is dangling; the rest of the test touches only the
    // place and the well.
    props().deleteProp(bench);
    EXPECT_EQ(tool->getGrabbedProp(), nullptr);
    EXPECT_EQ(tool->getSourcePlace(), nullptr);
    // With nothing in hand Escape still leads back to the manager tool, and the bench's old place
    // stays empty.
    key(OIS::KC_ESCAPE, true);
    EXPECT_EQ(ui->getActiveToolType(), TM_MANAGER);
    EXPECT_EQ(benchPlace->getPlacedProp(), nullptr);

    // The well goes while its bucket is in hand: the bucket stays where it hangs.
    Prop* bucket = takeBucket();
    ASSERT_EQ(tool->getGrabbedProp(), bucket);
    // Both the well's prop and its controller are gone after this, so the fixture's two pointers
    // to them must not be used again. The tool must drop its source stack too, or leaving it would
    // push the bucket onto a deleted well.
    props().deleteProp(wellProp);
    EXPECT_EQ(tool->getSourceStack(), nullptr);
    ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
    EXPECT_EQ(bucket->getPlace(), nullptr);
    EXPECT_EQ(bucketCount(), 1u);
}

TEST_F(PropToolTest, AStackThatGivesNothingLeavesTheHandEmptyWithItsWarnings)
{
    struct Case
    {
        const char* what;
        bool wellOn;      ///< switched on, its bucket already taken out
        const char* said; ///< what the stack said of itself before
    };
    // The number in the message tells the cases apart. The dry well calls itself empty (1), while
    // the switched-on well does not (0), even though its bucket has been taken out.
    const Case cases[] = {
        {"a dry well", false, "Stack was empty: 1"},
        {"a well whose bucket is gone", true, "Stack was empty: 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        well->setState(c.wellOn);
        // The popped bucket is held by the test and pushed back at the end of the case, so the
        // well is left as it was found.
        Prop* taken = c.wellOn ? well->pop() : nullptr;
        aimAt(wellProp);
        ASSERT_EQ(ui->getHoveredEntity(), wellProp->getActiveEntity());
        // The log keeps growing over the run. Its length now marks where this case's lines begin,
        // so earlier warnings are not counted.
        const size_t before = logLines().size();

        // The manager tool would not hand it over; asked anyway, the tool has nothing to carry.
        EXPECT_ASSERTION(ui->setToolMode(TM_PROP, 0, nullptr, nullptr), "mpGrabbedProp");

        EXPECT_EQ(tool->getGrabbedProp(), nullptr);
        const std::vector<std::string> log = logLines();
        std::vector<std::string> warnings;
        for (size_t line = before; line < log.size(); ++line)
            if (log[line].find("class Game::PropTool") != std::string::npos)
                warnings.push_back(log[line]);
        // This check is fatal because the lines below index the first three warnings.
        ASSERT_EQ(warnings.size(), 3u);
        EXPECT_NE(warnings[0].find("Empty stack!"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[1].find(c.said), std::string::npos) << warnings[1];
        EXPECT_NE(warnings[2].find("Game::PropWell"), std::string::npos) << warnings[2];
        // The failed take must not carry over into the next case, so the manager tool is forced
        // back in before the bucket is returned.
        ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
        if (taken)
            well->push(taken);
    }
}

/// The prop tool's test farm with the panel on a small layout of its panes, registered as the builder does.
class PropToolPanel : public PropToolTest
{
protected:
    void SetUp() override
    {
        PropToolTest::SetUp();
        using namespace GuiTest;
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
        layer->setAtlases({kAtlas});
        const std::string showAndHide = userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"));
        VelGui::RlytBuilder builder(gui.get(), nullptr);
        builder.setLayer(layer);
        // The panes are listed flat here; the node tree passed to layout() nests them, with the
        // two texts inside pnl_propmode2. Their names must match PropToolWidget::kPanes and the
        // names looked up below.
        const std::string panes = pane("Null", "pnl_propmode1", 600, 100, 0, 0, showAndHide) +
                                  pane("Picture", "panelbottom5", 600, 100, 0, 0, picture("panel") + showAndHide) +
                                  pane("Null", "pnl_propmode2", 560, 80, 0, 0, showAndHide) +
                                  pane("TextBox", "prop_name_txt", 500, 30) + pane("TextBox", "prop_hint_txt", 500, 30);
        builder.build(VelGui::parseLayout(
                          layout(panes, node("pnl_propmode1",
                                             node("panelbottom5", node("pnl_propmode2", node("prop_name_txt") +
                                                                                            node("prop_hint_txt"))))),
                          "propmode.ui"),
                      "propmode.ui");
        panel = new PropToolWidget;
        // The widget's root is the innermost pane, not the outermost, so the checks search the
        // whole layer with findInLayer() to reach the panes around it.
        panel->setRootElement(layer->getRoot()->findChild("pnl_propmode2", true, false));
        gui->getWidgetManager().addWidget(panel);
        infoWindow = addWindow("job_info");
    }

    std::string nameShown() const
    {
        const auto* text =
            dynamic_cast<const VelGui::TextElement*>(panel->getRootElement()->findInLayer("prop_name_txt"));
        return text ? text->getText() : "(no text)";
    }
    bool panesShown() const
    {
        for (const char* name : PropToolWidget::kPanes)
            if (!panel->getRootElement()->findInLayer(name)->isVisible())
                return false;
        return true;
    }

    PropToolWidget* panel = nullptr;
    UiTest::TestWindow* infoWindow = nullptr;
    InfoActivity activity;
};

TEST_F(PropToolPanel, OpenWhileAPropIsInHandItNamesThePropAndClosesWithTheTool)
{
    struct Case
    {
        const char* what;
        bool bucket;
        const char* nameKey;
    };
    const Case cases[] = {
        {"the well's bucket", true, "prop/bucket"},
        {"the bench", false, "prop/park_bench"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opened before the prop is taken, so that the later check proves the panel's opening
        // closed it.
        infoWindow->open(&activity, false);
        if (c.bucket)
            takeBucket();
        else
            takeBench();
        ASSERT_EQ(ui->getActiveToolType(), TM_PROP);

        EXPECT_TRUE(panel->isShown());
        EXPECT_EQ(panel->getActivity(), tool);
        EXPECT_EQ(nameShown(), TextUtils::translate(c.nameKey));
        // Without this check the one above would also pass if translate() merely handed the key
        // back.
        EXPECT_NE(nameShown(), c.nameKey) << "the game's words, not the key";
        EXPECT_TRUE(panesShown());
        EXPECT_FALSE(infoWindow->isShown()) << "the info windows give way";

        key(OIS::KC_ESCAPE, true);
        EXPECT_FALSE(panel->isShown());
        // The panel counts as closed at once, but its panes stay visible until the hiding
        // animation has run. Thirty frames of 0.02 seconds give it 0.6 seconds.
        for (int i = 0; i < 30; ++i)
            frame();
        for (const char* name : PropToolWidget::kPanes)
            EXPECT_FALSE(panel->getRootElement()->findInLayer(name)->isVisible()) << name;
    }
}

} // namespace
