// The plan tool on the bundled farm through the interface's input path, as
// the player works it: the pointer aimed at tiles and arrows from the tool's
// camera, the buttons and keys through the input service.

#include "game/content/Area.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileConstructionIcon.h"
#include "game/content/TileContentManager.h"
#include "game/core/Input.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PlanToolWidget.h"
#include "game/tool/ResizeArrowManager.h"
#include "game/tool/View.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/EnvironmentWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "gui/Control.h"
#include "gui/GuiPlatformOgre.h"
#include "tests/game/tool/ArrowMaterials.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Game::PlanTool;
using Game::Tile;
using Game::TileContentPlan;

namespace
{

/// Writes down the plan tool's events by name.
class PlanRecorder : public Game::PlanToolListener
{
public:
    // The events below go into one list by name and in order, so a test can ask whether something
    // happened without knowing its arguments. The two resize events have lists of their own,
    // because there the tile count matters.
    void onQualityShown(bool, bool) override { events.push_back("quality"); }
    void onPlanChanged(Game::PlanTileSet*) override { events.push_back("changed"); }
    void onPlanPut(Game::PlanTileSet* plan) override
    {
        // The size is copied here rather than the pointer kept, because the tests look at it after
        // the release, when the tool's new plan is expected to be empty again.
        events.push_back("put");
        putTiles = plan->getSize();
    }
    void onPlanCancelled() override { events.push_back("cancelled"); }
    // Tile counts are signed: a row of two being added is recorded as 2, one being taken away as
    // -2.
    void onResizeStarted(int tiles) override { resizeStarted.push_back(tiles); }
    void onResized(int tiles) override { resized.push_back(tiles); }
    void onCameraTravelStarted() override { events.push_back("travel"); }
    void onCameraArrived() override { events.push_back("arrived"); }
    void onCameraHalfway() override { events.push_back("halfway"); }

    // Tells whether the event came at least once since the list was last emptied. A name stays
    // heard until a test clears the list, so a later camera glide has to be awaited by the node
    // camera's progress instead.
    bool heard(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    std::vector<int> resizeStarted;
    std::vector<int> resized;
    // Tiles in the plan last put, 0 while none was.
    int putTiles = 0;
};

/** The bundled farm with the real in-game interface over it, its plan and
    manager tools registered, the plan tool active and its camera arrived
    at the first area. */
class PlanToolFarm : public UiTest::CatalogFarm
{
protected:
    void SetUp() override
    {
        CatalogFarm::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-built farm.
        if (HasFatalFailure())
            return;
        // Both sets of materials are put in place before startPlay, which builds the plan tool and
        // with it the resize arrows.
        ToolTest::useMarkMaterials();
        ToolTest::useArrowMaterials();
        // Open land to plan on: the contents the scenario starts with go.
        std::vector<TileContentPlan*> planned(farm().getTileContentManager()->getPlans().begin(),
                                              farm().getTileContentManager()->getPlans().end());
        // Walks the copy, not the manager's own list, because removePlan shortens that list while
        // the loop runs.
        for (TileContentPlan* plan : planned)
            farm().getTileContentManager()->removePlan(plan);
        startPlay();
    }
    void TearDown() override
    {
        // Play ends before the base is torn down, because stopPlay still needs the scene to
        // destroy the camera and the interface still points at the farm.
        stopPlay();
        CatalogFarm::TearDown();
    }

    /// A new interface over the farm with the plan tool active, as play starts.
    void startPlay()
    {
        // Everything from here on is built anew at each call, in order of dependence: the windows,
        // the camera and view, the interface over both, then the tools. A test may call stopPlay
        // and then this again.
        layer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        panel = layer->bind(new Game::PlanToolWidget(), "pnl_planicons");
        environment = layer->bind(new Game::EnvironmentWidget(), "con_morbon");
        // The number keeps camera names distinct between plays, PlanCamera1 and then PlanCamera2,
        // since a scene manager refuses a second camera of the same name.
        camera = mScene->createCamera("PlanCamera" + std::to_string(++mPlays));
        // 1.25 is 1280 / 1024, the window size that aimAt and move work with. With another ratio
        // the computed pixel would miss the aimed point.
        camera->setAspectRatio(1.25f);
        view = new Game::View(mScene);
        view->setCamera(camera);
        view->resetCamera();
        // The interface takes ownership of the view here; the fixture keeps the raw pointer for
        // reaching it, as it does below for the cursor and the tool.
        gameUi.reset(new Game::Interface(layer->gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        cursor = new ViewTest::CursorDouble;
        gameUi->setCursor(std::unique_ptr<VelGui::Cursor>(cursor));
        gameUi->setFarm(&farm());
        tool = new PlanTool(view);
        gameUi->registerTool(std::unique_ptr<Game::ToolMode>(tool));
        gameUi->registerTool(std::unique_ptr<Game::ToolMode>(new Game::ManagerTool(view, 100)));
        // Listens before the first activation, or the events of the opening camera glide would be
        // missed.
        tool->addListener(&recorder);
        // Play starts with the manager tool, whose camera the plan tool's glides back to.
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
        gameUi->setActive(true);
        // At most 400 frames of 0.05 s, that is 20 seconds of play. The bound turns a glide that
        // does not end into a failed assertion instead of a test that hangs.
        for (int frame = 0; frame < 400 && !recorder.heard("arrived"); ++frame)
            gameUi->update(0.05f);
        ASSERT_TRUE(recorder.heard("arrived"));
        lookDownOnArea();
    }
    /** The camera straight over the current area's tiles, looking down, so that the pointer finds
        every tile and arrow of it at a steady scale. */
    void lookDownOnArea()
    {
        // The centre is that of the whole field set of the current area, so this has to be called
        // again whenever the tool has moved to another area or been activated anew.
        const Ogre::Vector3 centre = TileContentPlan::getTilesCenter(tool->getCurrentArea()->getFieldSet()->getTiles());
        view->setNodePosition(centre + Ogre::Vector3(0.0f, 60.0f, 0.0f));
        // An Ogre camera looks along its negative z axis; turned by -90 degrees about x, it looks
        // along negative y, straight at the ground.
        view->setCameraOrientation(Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_X));
        camera->setNearClipDistance(1.0f);
        // One frame lets the interface work with the new camera pose before a test aims at
        // anything.
        gameUi->update(0.02f);
    }
    /// The interface goes, and with it its tools, as play ends.
    void stopPlay()
    {
        // The recorder is taken off while the tool still exists, since resetting the interface
        // destroys it. The tool is null when SetUp gave up before building it.
        if (tool)
            tool->removeListener(&recorder);
        tool = nullptr;
        // The interface goes before the layer because it holds a plain pointer to the layer's gui.
        // The camera goes last, after the view that was using it.
        gameUi.reset();
        layer.reset();
        panel = nullptr;
        environment = nullptr;
        if (camera)
            mScene->destroyCamera(camera);
        camera = nullptr;
    }

    /// The pointer over the world point, with the interface's ray refreshed before the tool hears the move.
    void aimAt(const Ogre::Vector3& world)
    {
        // Ogre's product of a matrix and a Vector3 divides by w, so the result is already in the
        // range -1 to 1 across the screen, with 0 in the middle.
        const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        // A projected x of 0 gives pixel 640 and an x of 0.5 gives 960.
        const int x = static_cast<int>((projected.x + 1.0f) * 0.5f * 1280.0f);
        // Projected y grows upwards and pixels grow downwards, hence the subtraction: a y of 0.5
        // gives pixel 256, in the upper half.
        const int y = static_cast<int>((1.0f - projected.y) * 0.5f * 1024.0f);
        // The first move tells the interface where the pointer is, the update refreshes its ray
        // from there, and the second move lets the tool handle the place with that new ray. With
        // one move the tool would work with the ray of the previous place.
        move(x, y);
        gameUi->update(0.02f);
        move(x, y);
    }
    /// The pointer over the tile, a little towards the other one, so that a new plan's second tile is that one.
    void aimAt(const Tile* tile, const Tile* towards)
    {
        const Ogre::Vector3 at = tile->getNode()->_getDerivedPosition();
        // A fifth of the way between the centres: with centres 10 units apart the pointer stands 2
        // units off the first one, still on the first tile but plainly leaning to the other.
        aimAt(at + (towards->getNode()->_getDerivedPosition() - at) * 0.2f);
    }
    void aimAt(const Tile* tile) { aimAt(tile->getNode()->_getDerivedPosition()); }
    void move(int x, int y)
    {
        OIS::MouseState state;
        // The same size that aimAt scales to, so that the pixel means the same place on both
        // sides.
        state.width = 1280;
        state.height = 1024;
        state.X.abs = x;
        state.Y.abs = y;
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    void button(bool down)
    {
        // The state carries no position of its own, so a test aims first and then presses or
        // releases.
        OIS::MouseState state;
        if (down)
            input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        else
            input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
    }
    void key(OIS::KeyCode code)
    {
        // Press and release come together, with no frame between them.
        input.keyPressed(OIS::KeyEvent(nullptr, code, 0));
        input.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    }

    /// Free tiles of the current area: a run of count along x, or a block of two by two for 4.
    std::vector<Tile*> freeRun(int count) const
    {
        // Returns the first match in the field set's order, so two calls with nothing planned
        // between them give the same tiles. Tests that need different tiles have to occupy the
        // first ones.
        for (Tile* tile : tool->getCurrentArea()->getFieldSet()->getTiles())
        {
            std::vector<Tile*> run;
            if (count == 4)
            {
                // Neighbour 0 is the next tile along x and neighbour 1 the next one across it. The
                // block is therefore listed as first, right, below, below right, and the tests
                // rely on these indices.
                Tile* right = tile->getNeighbour(0);
                Tile* below = tile->getNeighbour(1);
                // At the edge of the field set a corner is null. The list has four entries even
                // then, so the size check further down does not sort such a block out and isFree
                // receives the null corner.
                run = {tile, right, below, below ? below->getNeighbour(0) : nullptr};
            }
            else
                for (Tile* at = tile; at && static_cast<int>(run.size()) < count; at = at->getNeighbour(0))
                    run.push_back(at);
            if (static_cast<int>(run.size()) == count && std::all_of(run.begin(), run.end(), isFree))
                return run;
        }
        // Nothing fits: callers assert on the size before they index into the result.
        return {};
    }
    // Counts the plans of the whole farm, not just those of the current area.
    size_t planCount() const { return farm().getTileContentManager()->getPlans().size(); }
    /// The tool looks down on the field set's area, its land opened first when it is locked.
    void showArea(Game::FieldSet* fieldSet)
    {
        Game::Area* area = nullptr;
        for (Game::Area* candidate : tool->getAreas())
            if (candidate->getFieldSet() == fieldSet)
                area = candidate;
        // A fatal assertion leaves this helper but not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(area, nullptr);
        if (!area->isUnlocked())
        {
            // The tool is left and entered again after unlocking, so that it starts from the
            // area's new state.
            area->setUnlocked(true);
            gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
            gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
        }
        // Steps through the areas at most as many times as there are areas, so an area that cannot
        // be reached ends in the assertion below and not in an endless loop.
        for (size_t step = 0; step < tool->getAreas().size() && tool->getCurrentArea() != area; ++step)
            tool->nextArea();
        ASSERT_EQ(tool->getCurrentArea(), area);
        // Waits on the camera's progress, because the recorder has already heard an arrival from
        // SetUp.
        for (int frame = 0; frame < 400 && tool->getNodeCamera()->getProgress() < 1.0f; ++frame)
            gameUi->update(0.05f);
        lookDownOnArea();
    }

    // Declared before the interface, which keeps a pointer to it, so that it outlives the
    // interface on destruction.
    Game::Input input;
    std::unique_ptr<UiTest::BundledLayer> layer;
    // The raw pointers from here on are only borrowed from the layer, the scene or the interface;
    // stopPlay lets go of the camera itself.
    Game::PlanToolWidget* panel = nullptr;
    Game::EnvironmentWidget* environment = nullptr;
    Ogre::Camera* camera = nullptr;
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> gameUi;
    ViewTest::CursorDouble* cursor = nullptr;
    PlanTool* tool = nullptr;
    // Kept across plays with all it has heard. It is destroyed before the interface, as it is
    // declared after it, which is one more reason for stopPlay to remove it from the tool.
    PlanRecorder recorder;
    // Number of startPlay calls so far, used in the camera's name.
    int mPlays = 0;
};

} // namespace

TEST_F(PlanToolFarm, ActiveItFreezesTheClockHidesNothingOfTheAreasIconsAndPicksOnlyArrows)
{
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_PLAN);
    EXPECT_EQ(gameUi->getPickMask(), PlanTool::kPickMask);
    EXPECT_TRUE(state().isTimeFrozen());
    EXPECT_EQ(view->getActiveMode(), tool->getNodeCamera());
    ASSERT_NE(tool->getCurrentArea(), nullptr);
    // These came during the glide in SetUp, which ended with the arrival.
    EXPECT_TRUE(recorder.heard("travel"));
    EXPECT_TRUE(recorder.heard("quality"));
    EXPECT_TRUE(recorder.heard("halfway"));
    EXPECT_TRUE(environment->isShown()) << "the farm's environment window stands beside the panel";
    // Leaving the tool has to undo what activating it did: the environment window hides and the
    // clock runs again.
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    EXPECT_FALSE(environment->isShown());
    EXPECT_FALSE(state().isTimeFrozen());
}

TEST_F(PlanToolFarm, DraggingOverTwoFreeTilesAndReleasingPaysAndPutsAFieldWithItsBuildJob)
{
    const std::vector<Tile*> tiles = freeRun(2);
    ASSERT_EQ(tiles.size(), 2u);
    // The type is chosen before the press, since the drawing that starts there takes it on.
    tool->setPlanType(Game::TC_FIELD);
    const int cash = state().getCash();
    const size_t plans = planCount();

    // Leaning towards the second tile makes it the partner of the first at once, so the press
    // already starts a field of the right direction.
    aimAt(tiles[0], tiles[1]);
    button(true);
    EXPECT_EQ(tool->getState(), PlanTool::ST_DRAWING);
    aimAt(tiles[1]);
    // The order counts too: the tile pressed on comes first, then the one dragged to.
    EXPECT_EQ(tool->getNewPlan().getTiles(), tiles);
    button(false);

    EXPECT_EQ(tool->getState(), PlanTool::ST_IDLE);
    ASSERT_EQ(planCount(), plans + 1);
    TileContentPlan* field = tiles[0]->getPlan();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getType(), Game::TC_FIELD);
    EXPECT_EQ(tiles[1]->getPlan(), field);
    // Two tiles are paid at the price per tile. The charge comes with the release, not when the
    // builders are done.
    EXPECT_EQ(state().getCash(), cash - 2 * Game::PlanTileSet::getTilePrice(Game::TC_FIELD));
    // Paying does not build the field: it gets a workplace with a job waiting for the workers.
    ASSERT_NE(field->getWorkplace(), nullptr);
    EXPECT_NE(field->getWorkplace()->getJob(), nullptr);
    EXPECT_TRUE(recorder.heard("put"));
    EXPECT_EQ(recorder.putTiles, 2);
    // The plan in the making is emptied after a put, so the next press begins from nothing.
    EXPECT_TRUE(tool->getNewPlan().getTiles().empty());
}

TEST_F(PlanToolFarm, ARefusedFieldIsDroppedUnchargedAndThePanelSaysWhyAfterTheRelease)
{
    struct Case
    {
        const char* name;
        int tiles;        ///< free tiles in a row the drag goes over
        int cash;         ///< the farm's cash while drawing
        const char* said; ///< what the panel says once the plan is dropped
    };
    // A drag over three tiles makes no field; one over two that the farm cannot pay is dropped too.
    const Case cases[] = {
        {"three tiles", 3, 10000, "A field takes two free tiles side by side."},
        {"no cash", 2, 10, "The farm cannot pay for this plan."},
    };
    VelGui::Element* hint = layer->element("pm_hint_txt");
    // The reason stands on a plate of its own, which shows and hides with it: none on the panel just opened.
    VelGui::Element* plate = layer->element("pm_hint");
    EXPECT_FALSE(plate->isVisible()) << "the opened panel has nothing to say";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A dropped plan leaves its tiles free, so the second case may find the same land as the
        // first.
        const std::vector<Tile*> tiles = freeRun(c.tiles);
        ASSERT_EQ(static_cast<int>(tiles.size()), c.tiles);
        tool->setPlanType(Game::TC_FIELD);
        state().setCash(c.cash);
        const size_t plans = planCount();
        // Without this the second case would pass on the cancellation heard in the first.
        recorder.events.clear();

        aimAt(tiles[0], tiles[1]);
        button(true);
        for (Tile* tile : tiles)
            aimAt(tile);
        // The drawing follows the pointer over all the tiles even when they make no proper field;
        // the refusal comes with the release.
        EXPECT_EQ(tool->getNewPlan().getTiles(), tiles);
        button(false);
        // One second of window frames, so that anything still showing or hiding has settled before
        // visibility is read.
        layer->frames(20, 0.05f);

        EXPECT_TRUE(recorder.heard("cancelled"));
        EXPECT_EQ(planCount(), plans);
        // The case's cash is the whole sum before the drag, so an equal sum afterwards proves that
        // nothing was charged, not even for a moment and back at a wrong price.
        EXPECT_EQ(state().getCash(), c.cash);
        for (Tile* tile : tiles)
            EXPECT_EQ(tile->getPlan(), nullptr);
        EXPECT_TRUE(hint->isVisible()) << "the panel tells why";
        EXPECT_TRUE(plate->isVisible()) << "on its plate";
        EXPECT_EQ(VelGui::toTextElement(hint)->getText(), c.said);
    }

    // The next plan put takes the reason away.
    state().setCash(10000);
    const std::vector<Tile*> two = freeRun(2);
    ASSERT_EQ(two.size(), 2u);
    // The type is still the field set in the last case, and there is cash again, so this drag is
    // put.
    aimAt(two[0], two[1]);
    button(true);
    aimAt(two[1]);
    button(false);
    layer->frames(20, 0.05f);
    EXPECT_NE(two[0]->getPlan(), nullptr);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(plate->isVisible()) << "no empty plate stays";
}

TEST_F(PlanToolFarm, ACorralDrawnAsAnLBecomesItsRectangle)
{
    const std::vector<Tile*> block = freeRun(4); // (0, 0) (1, 0) (0, 1) (1, 1)
    ASSERT_EQ(block.size(), 4u);
    tool->setPlanType(Game::TC_CORRAL);
    aimAt(block[0], block[1]);
    button(true);
    aimAt(block[1]);
    // The pointer passes (0, 0), (1, 0) and (1, 1), three tiles in an L. The fourth, (0, 1), is
    // not touched, and the size of 4 below shows that the tool filled it in.
    aimAt(block[3]);
    EXPECT_EQ(tool->getNewPlan().getSize(), 4);
    button(false);
    TileContentPlan* corral = block[0]->getPlan();
    ASSERT_NE(corral, nullptr);
    EXPECT_EQ(corral->getType(), Game::TC_CORRAL);
    for (Tile* tile : block)
        EXPECT_EQ(tile->getPlan(), corral);
}

TEST_F(PlanToolFarm, EscapeDropsADrawnPlanAndGoesBackToTheManagerTool)
{
    const std::vector<Tile*> tiles = freeRun(2);
    ASSERT_EQ(tiles.size(), 2u);
    tool->setPlanType(Game::TC_CORRAL);
    const int cash = state().getCash();
    const size_t plans = planCount();
    aimAt(tiles[0], tiles[1]);
    button(true);
    aimAt(tiles[1]);
    EXPECT_EQ(tool->getNewPlan().getSize(), 2);
    // Escape comes while the button is still down, in the middle of the drawing.
    key(OIS::KC_ESCAPE);
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_MANAGER);
    // The release arrives when the manager tool is active already. It must not put the plan that
    // was dropped.
    button(false);
    EXPECT_EQ(planCount(), plans);
    EXPECT_EQ(state().getCash(), cash);
    EXPECT_TRUE(tool->getNewPlan().getTiles().empty());
    EXPECT_FALSE(state().isTimeFrozen());
    for (Tile* tile : tiles)
        EXPECT_EQ(tile->getPlan(), nullptr);
}

TEST_F(PlanToolFarm, AClickOnAPlanOpensItsInfoWindowOrTheCatalogOnIt)
{
    // Plain windows under the names the tool opens, added before the clicks so that there is
    // something to show.
    UiTest::TestWindow* info = UiTest::addTestWindow(*layer->gui, "tile_content", true);
    UiTest::TestWindow* catalog = UiTest::addTestWindow(*layer->gui, "catalog", true);
    const std::vector<Tile*> block = freeRun(4); // (0, 0) (1, 0) (0, 1) (1, 1)
    ASSERT_EQ(block.size(), 4u);
    Game::TileContentManager& contents = *farm().getTileContentManager();
    // With the last argument false the field is left waiting for its builders, with true the
    // corral below is finished at once. That difference decides which window a click opens.
    TileContentPlan* field = contents.createPlans({block[0], block[1]}, Game::TC_FIELD, nullptr, false).front();
    TileContentPlan* corral = contents.createPlans({block[2], block[3]}, Game::TC_CORRAL, nullptr, true).front();
    // The plans were made behind the tool's back, so it is left and entered again to take them in.
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
    for (int frame = 0; frame < 400 && tool->getNodeCamera()->getProgress() < 1.0f; ++frame)
        gameUi->update(0.05f);
    lookDownOnArea();

    // A field waiting for its builders shows its window.
    aimAt(TileContentPlan::getTilesCenter(field->getTiles()));
    button(true);
    button(false);
    EXPECT_EQ(tool->getState(), PlanTool::ST_IDLE);
    ASSERT_TRUE(info->isShown());
    EXPECT_EQ(info->getActivitySecure<Game::TileContentInfoActivity>()->getTarget(), field->getContent());
    // Both windows are checked, so a click that opened the two of them would fail.
    EXPECT_FALSE(catalog->isShown());

    // A built corral opens the catalog on it, for its animals.
    aimAt(TileContentPlan::getTilesCenter(corral->getTiles()));
    button(true);
    button(false);
    ASSERT_TRUE(catalog->isShown());
    EXPECT_EQ(catalog->getActivitySecure<Game::CatalogActivity>()->getTarget(), corral->getContent());
    // SetUp removed the farm's first plans, so the two made here are all there are.
    EXPECT_EQ(planCount(), 2u) << "a click puts no plan";
}

/// Stands for the flower tool: notes where it was asked to open.
class FlowerToolStandIn : public Game::ToolMode
{
public:
    int getType() const override { return Game::TM_FLOWER; }
    void init() override {}
    std::vector<Ogre::Vector2> openedAt;

protected:
    void onActivate(int) override
    {
        // The place arrives as the activation's parameter. With none, or one of another kind, the
        // cast gives null and nothing is noted, so the size of the list also tells that a place
        // was handed over.
        if (auto* place = dynamic_cast<Game::ActivateToolPlaceParam*>(getActivateParam()))
            openedAt.push_back(place->mPosition);
    }
    void onDeactivate() override {}
};

TEST_F(PlanToolFarm, AClickOnAFlowerBedOpensTheFlowerToolThereAndDrawsNoPlan)
{
    auto* flowers = new FlowerToolStandIn;
    gameUi->registerTool(std::unique_ptr<Game::ToolMode>(flowers));
    const std::vector<Game::FlowerBed*>& beds = farm().getFlowerBedManager()->getFlowerBed(1);
    ASSERT_FALSE(beds.empty()) << "the first area has flower beds";
    Game::FlowerBed* bed = beds.front();
    const size_t plans = planCount();
    // Over free land with a type chosen, but the bed is what the pointer is on.
    const std::vector<Tile*> tiles = freeRun(1);
    ASSERT_EQ(tiles.size(), 1u);
    aimAt(tiles[0]);
    ASSERT_FALSE(bed->getSpots().empty());
    // A spot's position is flat: its x is the world's x and its y the world's z, as the vector
    // below puts them.
    const Ogre::Vector2 onBed = bed->getSpots().front()->position;
    // The cursor double reports this terrain point whatever tile the pointer was aimed at, which
    // is how the bed comes under a pointer over free land.
    cursor->terrainPoint = Ogre::Vector3(onBed.x, bed->getBedHeight(), onBed.y);
    ASSERT_TRUE(bed->isEnabled());
    // Makes sure of the setup: if the bed were not found here, a failure further down would say
    // nothing about the tool.
    ASSERT_EQ(Game::ManagerTool::findFlowerBedUnderCursor(*gameUi), bed);
    button(true);
    button(false);
    gameUi->update(0.02f);
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_FLOWER);
    ASSERT_EQ(flowers->openedAt.size(), 1u);
    // The flower tool is opened at the bed's own position, not at the spot that was clicked.
    EXPECT_EQ(flowers->openedAt.front(), bed->getPosition());
    EXPECT_EQ(planCount(), plans) << "the press drew no plan";
}

TEST_F(PlanToolFarm, ACorralClearedInTheCatalogLeavesNothingOfItInTheTool)
{
    const std::vector<Tile*> tiles = freeRun(2);
    ASSERT_EQ(tiles.size(), 2u);
    TileContentPlan* pen = farm().getTileContentManager()->createPlans(tiles, Game::TC_CORRAL, nullptr, true).front();
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
    for (int frame = 0; frame < 400 && tool->getNodeCamera()->getProgress() < 1.0f; ++frame)
        gameUi->update(0.05f);
    lookDownOnArea();
    aimAt(TileContentPlan::getTilesCenter(pen->getTiles()));
    // The tool must hold the corral in its highlight and in its list first, or their being empty
    // later would prove nothing.
    ASSERT_EQ(tool->getHighlightedPlan(), pen);
    ASSERT_EQ(tool->getCorralPlans().size(), 1u);

    // The catalog clears the corral: the plan goes, then the catalog tells its listeners.
    farm().getTileContentManager()->removePlan(pen);
    // By now the plan is gone, so the tool has to drop its pointers to it without using them.
    tool->onCatalogContentCleared();
    EXPECT_EQ(tool->getHighlightedPlan(), nullptr);
    EXPECT_TRUE(tool->getCorralPlans().empty());
    tool->onCatalogClosed();
    EXPECT_EQ(tool->getResizeArrows()->getCurrentPlan(), nullptr);
    // Closing the catalog gives the arrows back, ready for the next corral.
    EXPECT_FALSE(tool->getResizeArrows()->isDeactivated());
    for (Tile* tile : tiles)
        EXPECT_EQ(tile->getPlan(), nullptr);
    // Pointing at the same land again must not bring the removed plan back.
    aimAt(tiles[0]);
    EXPECT_EQ(tool->getHighlightedPlan(), nullptr);
}

namespace
{

/// A built corral of two tiles in the current area with free land around it, the arrows on it.
TEST_F(PlanToolFarm, ACorralThatWouldShutAPatchOffFromTheHouseShowsInvalidAndIsDroppedUncharged)
{
    // The small field set is entered from the road only between its two tiles along it: a corral
    // over both closes that way, and the patch behind them could never be reached.
    Game::FieldSet* small = farm().getTerrain()->getFieldSet(2);
    ASSERT_NE(small, nullptr);
    ASSERT_NO_FATAL_FAILURE(showArea(small));
    // Tile (0, 0) lies behind the two tiles of the next row, (0, 1) and (1, 1), which the corral
    // is drawn over.
    Tile* behind = small->getTile(0, 0);
    Tile* left = small->getTile(0, 1);
    Tile* right = small->getTile(1, 1);
    // The built patch is what would be cut off. The rule is about contents that lose their way to
    // the house, so without one the corral would close off nothing.
    farm().getTileContentManager()->createPlans({behind}, Game::TC_PATCH, nullptr, true);
    const int cash = state().getCash();
    const size_t plans = planCount();

    tool->setPlanType(Game::TC_CORRAL);
    aimAt(left, right);
    button(true);
    aimAt(right);
    EXPECT_EQ(tool->getNewPlan().getTiles(), (std::vector<Tile*>{left, right}));
    // The way is checked while drawing, before the release, so the player sees the refusal coming.
    EXPECT_FALSE(tool->getNewPlan().isValid());
    // Both tiles must show it, since the whole plan is refused and not the one tile that closes
    // the way.
    for (Tile* tile : {left, right})
        EXPECT_EQ(dynamic_cast<Game::TileConstructionIcon&>(*tile->getPlanIcon()).getMode(), 1) << "the invalid look";
    VelGui::Element* hint = layer->element("pm_hint_txt");
    EXPECT_TRUE(hint->isVisible()) << "the panel tells why";
    EXPECT_EQ(VelGui::toTextElement(hint)->getText(), "This would leave a content without a way from the house.");
    button(false);
    // A second later the reason must still stand: the drop itself may not wipe it.
    layer->frames(20, 0.05f);
    EXPECT_TRUE(hint->isVisible()) << "dropped, the plan leaves its reason in the panel";
    EXPECT_EQ(VelGui::toTextElement(hint)->getText(), "This would leave a content without a way from the house.");
    EXPECT_EQ(state().getCash(), cash);
    EXPECT_EQ(planCount(), plans);
    EXPECT_EQ(left->getPlan(), nullptr);
    EXPECT_EQ(right->getPlan(), nullptr);
    EXPECT_TRUE(recorder.heard("cancelled"));

    // A coop on one of them leaves the way open beside it and is put as ever.
    tool->setPlanType(Game::TC_COOP);
    // A coop takes a single tile, so a press and a release on the spot are enough.
    aimAt(left);
    button(true);
    EXPECT_TRUE(tool->getNewPlan().isValid());
    button(false);
    EXPECT_EQ(planCount(), plans + 1);
    ASSERT_NE(left->getPlan(), nullptr);
    EXPECT_EQ(left->getPlan()->getType(), Game::TC_COOP);
    // Measured from the cash before the refused corral, so this also confirms that the corral cost
    // nothing.
    EXPECT_EQ(state().getCash(), cash - Game::PlanTileSet::getTilePrice(Game::TC_COOP));
}

// Starts each test with a finished corral of two tiles that the tool knows of and whose resize
// arrows are up. Tests may swap the corral for another, but must then call learnCorral again
// before they pull an arrow.
class PlanToolCorral : public PlanToolFarm
{
protected:
    void SetUp() override
    {
        PlanToolFarm::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<Tile*> tiles = freeRun(2);
        ASSERT_EQ(tiles.size(), 2u);
        corral = farm().getTileContentManager()->createPlans(tiles, Game::TC_CORRAL, nullptr, true).front();
        // Comes last, since it ends on the check that the arrows stand on this corral.
        learnCorral();
    }
    /// The tool learns of the corral as it does after a purchase: a new activation; the pointer goes over it.
    void learnCorral()
    {
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
        // Asks the camera's progress and not the recorder, whose arrival dates from the first
        // activation.
        for (int frame = 0; frame < 400 && !arrived(); ++frame)
            gameUi->update(0.05f);
        lookDownOnArea();
        // The arrows go to the corral under the pointer, so it has to be pointed at before they
        // can be used.
        aimAt(Game::TileContentPlan::getTilesCenter(corral->getTiles()));
        gameUi->update(0.05f);
        ASSERT_EQ(tool->getResizeArrows()->getCurrentPlan(), corral);
    }
    bool arrived() const { return tool->getNodeCamera()->getProgress() >= 1.0f; }

    /// Presses on the side's growing (or shrinking) arrow, pulls it by the distance and lets go.
    void pullArrow(int side, float distance, bool grow = true)
    {
        Game::ResizeArrow* arrow = tool->getResizeArrows()->getArrow(side, grow);
        // Pulling an arrow that is not shown would prove nothing. This and the later assertions
        // leave only this helper, so a caller that must stop as well wraps the call.
        ASSERT_TRUE(arrow->isActive());
        aimAt(arrow->getActiveArrow()->getArrow().getNode()->_getDerivedPosition());
        gameUi->update(0.02f);
        // The press goes to whatever entity is hovered; checking it here tells a missed aim from a
        // failing resize.
        ASSERT_EQ(gameUi->getHoveredEntity(), arrow->getActiveArrow());
        button(true);
        ASSERT_EQ(tool->getState(), PlanTool::ST_RESIZING);
        // The unit vector along which the arrow may be dragged, so the distance is in world units
        // whichever side the arrow is on.
        const Ogre::Vector3 axis = (arrow->getDragEnd() - arrow->getStart()).normalisedCopy();
        // With a distance of 0 the pointer stays put and the pull is a plain click on the arrow.
        if (distance > 0.0f)
            for (int frame = 0; frame < 30; ++frame)
            {
                // Holds the pointer at the same goal for 30 frames of 0.02 s, 0.6 seconds in all,
                // so the resize has time to follow it.
                aimAt(arrow->getStart() + axis * distance);
                gameUi->update(0.02f);
            }
        button(false);
    }
    /// The growing side whose row would add tiles free of plans.
    int freeSide() const
    {
        // An active growing arrow is taken as the sign that the row beyond it is free. The first
        // such side is returned, or -1, which callers assert against.
        for (int side = 0; side < 4; ++side)
            if (tool->getResizeArrows()->getArrow(side, true)->isActive())
                return side;
        return -1;
    }

    TileContentPlan* corral = nullptr;
};

} // namespace

TEST_F(PlanToolCorral, TheArrowsStandAboveTheFenceLargeEnoughToSeeOverATile)
{
    Ogre::MeshPtr pole = Ogre::MeshManager::getSingleton().load("tilecontent_fence_pole.mesh", Ogre::RGN_AUTODETECT);
    // The highest point of the fence pole's mesh, measured from the mesh's origin, which serves as
    // the fence's height above ground.
    const float fenceHeight = pole->getBounds().getMaximum().y;
    int shown = 0;
    for (int side = 0; side < 4; ++side)
        for (bool grow : {false, true})
        {
            Game::ResizeArrow* arrow = tool->getResizeArrows()->getArrow(side, grow);
            if (!arrow->isActive())
                continue;
            // Counted so that the test cannot pass by skipping all eight arrows.
            ++shown;
            // Passing true makes Ogre work the box out from the node's present place rather than
            // return a stored one.
            const Ogre::AxisAlignedBox box = arrow->getEntity()->getWorldBoundingBox(true);
            const Ogre::Vector3 at = box.getCenter();
            // The terrain is asked for the height under the arrow itself, so a slope does not
            // falsify the comparison.
            const float ground = Game::Terrain::singlePtr()->getHeight(Ogre::Vector2(at.x, at.z));
            EXPECT_GT(box.getMinimum().y, ground + fenceHeight) << "side " << side << " grow " << grow;
            // Takes the longer of the two flat sides, since an arrow's length lies along x or z
            // depending on the side it belongs to.
            EXPECT_GE(std::max(box.getSize().x, box.getSize().z), 2.0f) << "side " << side << " grow " << grow;
        }
    EXPECT_GT(shown, 0);
}

TEST_F(PlanToolCorral, TheArrowsLookPlainlyRedInTheirGeneratedMaterial)
{
    // The fixture's stand-ins give every pass white light: the arrows' own script is read here.
    ToolTest::parseMaterialScript("models/misc/misc_resizearrow.material",
                                  {"misc_resizearrow", "misc_resizearrow_target"});
    // A manager of its own, built after the script was read, so that its arrows are made with the
    // script's materials and not with those the tool started with.
    Game::ResizeArrowManager arrows;
    const Ogre::Pass* look =
        arrows.getArrow(0, true)->getEntity()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
    for (const Ogre::ColourValue& colour : {look->getDiffuse(), look->getAmbient(), look->getSelfIllumination()})
    {
        // Red has to outweigh the others tenfold in each of the three colours: with a red of 0.9,
        // green and blue may reach 0.09 at most.
        EXPECT_GT(colour.r, 0.3f);
        EXPECT_LE(colour.g, colour.r * 0.1f);
        EXPECT_LE(colour.b, colour.r * 0.1f);
    }
    EXPECT_GE(look->getDiffuse().r, 0.9f);
}

TEST_F(PlanToolCorral, PullingAnArrowAddsARowAndChargesItsTilesAtTheCorralPrice)
{
    const int side = freeSide();
    ASSERT_GE(side, 0);
    std::vector<Tile*> row;
    // Collected before the pull: afterwards the row belongs to the corral and the adjacent tiles
    // are the next ones out.
    TileContentPlan::getAdjacentTiles(corral->getTiles(), side, &row);
    const int cash = state().getCash();
    pullArrow(side, 6.0f);
    // The two-tile corral grows to three tiles at one of its ends, or to four along its length, so
    // the row's own size is used.
    EXPECT_EQ(corral->getTiles().size(), 2u + row.size());
    for (Tile* tile : row)
        EXPECT_EQ(tile->getPlan(), corral);
    EXPECT_EQ(state().getCash(),
              cash - static_cast<int>(row.size()) * Game::PlanTileSet::getTilePrice(Game::TC_CORRAL));
    // Comparing whole lists also proves that one pull reports one start and one end.
    EXPECT_EQ(recorder.resizeStarted, std::vector<int>{static_cast<int>(row.size())});
    EXPECT_EQ(recorder.resized, std::vector<int>{static_cast<int>(row.size())});
    EXPECT_EQ(tool->getState(), PlanTool::ST_IDLE);
}

TEST_F(PlanToolCorral, ARowTakenAwayThatWouldShutContentsOffFromTheHouseIsNeitherTakenNorRefunded)
{
    // The large field set is entered from the road between its first row's tiles. A square corral
    // on its right two columns keeps the way in beside it open; without its left column the two
    // free tiles there would close it (roads between free land are closed), and the coop and the
    // patch beyond could not be reached.
    Game::FieldSet* large = farm().getTerrain()->getFieldSet(1);
    Game::TileContentManager& contents = *farm().getTileContentManager();
    // The corral from SetUp goes, and the member is pointed at the new one right after, because
    // the helpers work on that member.
    contents.removePlan(corral);
    corral = contents
                 .createPlans({large->getTile(1, 0), large->getTile(2, 0), large->getTile(1, 1), large->getTile(2, 1)},
                              Game::TC_CORRAL, nullptr, true)
                 .front();
    // The coop at (0, 1) and the patch at (0, 2) stand in the left column, behind the free tile
    // (0, 0) that the way in passes beside.
    contents.createPlans({large->getTile(0, 1)}, Game::TC_COOP, nullptr, true);
    contents.createPlans({large->getTile(0, 2)}, Game::TC_PATCH, nullptr, true);
    ASSERT_NO_FATAL_FAILURE(learnCorral());
    // Finds the side by the tiles on its border, so the test does not depend on how sides are
    // numbered. The order of the tiles does not matter, and a border of another length does not
    // match. Returns -1 if no side fits.
    const auto sideOfBorder = [this](const std::vector<Tile*>& wanted) {
        for (int side = 0; side < 4; ++side)
        {
            std::vector<Tile*> border;
            TileContentPlan::getBorderTiles(corral->getTiles(), side, &border);
            if (std::is_permutation(border.begin(), border.end(), wanted.begin(), wanted.end()))
                return side;
        }
        return -1;
    };
    const int left = sideOfBorder({large->getTile(1, 0), large->getTile(1, 1)});
    const int right = sideOfBorder({large->getTile(2, 0), large->getTile(2, 1)});
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    const int cash = state().getCash();

    ASSERT_NO_FATAL_FAILURE(pullArrow(left, 6.0f, false));
    EXPECT_EQ(corral->getTiles().size(), 4u);
    EXPECT_EQ(large->getTile(1, 0)->getPlan(), corral);
    EXPECT_EQ(state().getCash(), cash) << "no refund";
    // The pull begins as one that takes two tiles away, and the release ends it with a change of
    // 0. The start is thus reported even when the resize is refused.
    EXPECT_EQ(recorder.resizeStarted, std::vector<int>{-2});
    EXPECT_EQ(recorder.resized, std::vector<int>{0});
    EXPECT_EQ(tool->getState(), PlanTool::ST_IDLE);

    // The right column goes as ever, refunded: the way in beside the corral stays open.
    ASSERT_NO_FATAL_FAILURE(learnCorral());
    ASSERT_NO_FATAL_FAILURE(pullArrow(right, 6.0f, false));
    EXPECT_EQ(corral->getTiles().size(), 2u);
    EXPECT_EQ(large->getTile(2, 0)->getPlan(), nullptr);
    // The refund is the full corral price of both tiles, 2 times the price per tile.
    EXPECT_EQ(state().getCash(), cash + 2 * Game::PlanTileSet::getTilePrice(Game::TC_CORRAL));
    // One entry per pull, in order: 0 for the refused left column and -2 for the right one.
    EXPECT_EQ(recorder.resized, (std::vector<int>{0, -2}));
}

TEST_F(PlanToolCorral, AClickOnAnArrowGrowsTheCorralAndChargesItEvenWithoutTheCash)
{
    // As it stands: the release applies the resize however little the arrow moved, and growing
    // does not ask whether the cash covers it.
    const int side = freeSide();
    ASSERT_GE(side, 0);
    std::vector<Tile*> row;
    TileContentPlan::getAdjacentTiles(corral->getTiles(), side, &row);
    state().setCash(0);
    pullArrow(side, 0.0f);
    EXPECT_EQ(corral->getTiles().size(), 2u + row.size());
    // The row's size is cast to int before the minus, because negating the unsigned size would
    // wrap around to a huge number. A row of two tiles leaves the cash at minus twice the tile
    // price.
    EXPECT_EQ(state().getCash(), -static_cast<int>(row.size()) * Game::PlanTileSet::getTilePrice(Game::TC_CORRAL));
}

TEST_F(PlanToolFarm, PlayRestartedTwiceWithThePlanToolBuiltLeavesOneOfEachArrowMaterial)
{
    const auto arrowMaterials = [] {
        int count = 0;
        // Compares the first 16 characters, the length of misc_resizearrow, so names that go on
        // after it, such as misc_resizearrow_target, are counted as well.
        for (const auto& resource : Ogre::MaterialManager::getSingleton().getResourceIterator())
            if (resource.second->getName().compare(0, 16, "misc_resizearrow") == 0)
                ++count;
        return count;
    };
    // The count with one play running is the measure for the rest, so materials from elsewhere
    // with that prefix do no harm.
    const int during = arrowMaterials();
    for (int restart = 0; restart < 2; ++restart)
    {
        SCOPED_TRACE(restart);
        stopPlay();
        // Two of the materials have to go with the tool. Left behind, they would add up, or their
        // names would clash at the next start.
        EXPECT_EQ(arrowMaterials(), during - 2);
        // Ogre throws when a resource is created under a name already in use, which is how a
        // leftover material would show here.
        ASSERT_NO_THROW(startPlay());
        EXPECT_EQ(arrowMaterials(), during);
    }
}

namespace
{

// In the order of the panel's tags, which begin at 1 with the corral: the tab of a tag is at index
// tag - 1.
const char* const kPlanTabs[] = {"btn2_corral", "btn2_field", "btn2_orchard", "btn2_patch", "btn2_coop", "btn2_park"};

/// The plan panel of the farm's interface, with the interface's dialogs written down.
class PlanPanel : public PlanToolFarm
{
protected:
    void SetUp() override
    {
        PlanToolFarm::SetUp();
        if (HasFatalFailure())
            return;
        // Set after the base SetUp has started play, so it belongs to that interface. The
        // interface owns it, and after a restart the pointer would be stale.
        dialogs = new PlayTest::RecordingWindows;
        gameUi->setUIActivityFactory(std::unique_ptr<Game::UIActivityFactory>(dialogs));
    }
    // Hands the click straight to the panel without pointer or hit test, so the control's own
    // reaction to a click does not run.
    void click(int tag) { panel->onControlClicked(panel->findControl(tag)); }
    bool visible(const std::string& name) const { return layer->element(name)->isVisible(); }
    std::string text(const std::string& name) const { return VelGui::toTextElement(layer->element(name))->getText(); }

    PlayTest::RecordingWindows* dialogs = nullptr;
};

} // namespace

TEST_F(PlanPanel, TheToolOpensItsPanelWithNoTypeChosenAndLocksOnTheTypesNotOpenYet)
{
    EXPECT_TRUE(panel->isShown());
    EXPECT_TRUE(visible("pm_price"));
    EXPECT_FALSE(visible("pm_price_val"));
    // TC_CLEAR is the type the tool reports while none is chosen.
    EXPECT_EQ(tool->getPlanType(), Game::TC_CLEAR);
    const char* const* tabs = kPlanTabs;
    // A tab's lock must show exactly when its type is disabled, so a lock on an open type fails as
    // well as a missing one.
    for (int tag = Game::PlanToolWidget::T_CORRAL; tag <= Game::PlanToolWidget::T_PARK; ++tag)
        EXPECT_EQ(visible(std::string(tabs[tag - 1]) + "_lck"),
                  tool->isContentDisabled(Game::PlanToolWidget::typeOfTag(tag), false))
            << tabs[tag - 1];
    // The camera reached an open area: its quality rows show and the lock sign does not.
    EXPECT_TRUE(visible("btn2_field_q"));
    EXPECT_FALSE(panel->isLastAreaLocked());
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    EXPECT_FALSE(panel->isShown());
}

TEST_F(PlanPanel, AnOpenTypesTabChoosesItAndShowsItsPricePerTile)
{
    int open = 0;
    // Runs from the last tag down and keeps overwriting, so the open type with the lowest tag
    // remains; 0 means that none is open.
    for (int tag = Game::PlanToolWidget::T_PARK; tag >= Game::PlanToolWidget::T_CORRAL; --tag)
        if (!tool->isContentDisabled(Game::PlanToolWidget::typeOfTag(tag), false))
            open = tag;
    ASSERT_NE(open, 0);
    const Game::TileContentType type = Game::PlanToolWidget::typeOfTag(open);
    click(open);
    EXPECT_EQ(tool->getPlanType(), type);
    EXPECT_EQ(text("pm_price_val"), std::to_string(Game::PlanTileSet::getTilePrice(type)));
    EXPECT_EQ(text("pm_price_txt"), TextUtils::translate("plan/" + GameEnums::tileContentTypeName(type)));
    // The type chosen already: nothing changes.
    click(open);
    EXPECT_EQ(tool->getPlanType(), type);
    EXPECT_TRUE(visible("pm_price_val"));
    EXPECT_TRUE(dialogs->calls.empty());
}

TEST_F(PlanPanel, ADisabledTypesTabOpensTheNoticeLeavesTheTabUnselectedAndClearsTheType)
{
    int closed = 0;
    for (int tag = Game::PlanToolWidget::T_CORRAL; tag <= Game::PlanToolWidget::T_PARK; ++tag)
        if (tool->isContentDisabled(Game::PlanToolWidget::typeOfTag(tag), false))
            closed = tag;
    ASSERT_NE(closed, 0);
    VelGui::Control* tab = panel->findControl(closed);
    // The control reacts to the click first and the panel hears of it afterwards, as two calls, so
    // the test can see the panel take the tab's selection back.
    tab->onClicked();
    click(closed);
    EXPECT_EQ(dialogs->calls, std::vector<std::string>{"dialog " + TextUtils::translate("dialog/content_disabled")});
    // Guards the comparison above, which would also hold if the text were missing on both sides.
    EXPECT_FALSE(TextUtils::translate("dialog/content_disabled").empty());
    // An enabled tab counts as unselected here.
    EXPECT_TRUE(tab->isEnabled());
    EXPECT_EQ(tool->getPlanType(), Game::TC_CLEAR);
    EXPECT_TRUE(visible(std::string(kPlanTabs[closed - 1]) + "_lck"));
}

TEST_F(PlanPanel, TheBalanceBoxShowsAResizeWithItsSignAndADrawnCorralOrCoopAtItsPrice)
{
    const int tile = Game::PlanTileSet::getTilePrice(Game::TC_CORRAL);
    struct Case
    {
        int tiles;
        std::string shown;
    };
    // The number is the price with the sign of the tiles, not the change in cash: three tiles
    // added show a plus, two taken away bring the minus of the number itself, and 0 shows as +0.
    const Case cases[] = {{3, "+" + std::to_string(3 * tile)}, {-2, std::to_string(-2 * tile)}, {0, "+0"}};
    for (const Case& c : cases)
    {
        panel->onResizeStarted(c.tiles);
        EXPECT_TRUE(visible("pm_balance"));
        EXPECT_EQ(text("pm_balance_val"), c.shown) << c.tiles;
        // Ends the resize before the next case starts one.
        panel->onResized(c.tiles);
    }
    Game::PlanTileSet field(Game::TC_FIELD, freeRun(2));
    panel->onPlanChanged(&field);
    // The box is given a second to go away, because the last resize left it showing.
    layer->frames(20, 0.05f);
    EXPECT_FALSE(visible("pm_balance"));
    Game::PlanTileSet coop(Game::TC_COOP, freeRun(1));
    panel->onPlanChanged(&coop);
    EXPECT_TRUE(visible("pm_balance"));
    // A drawn plan shows its bare price, without the plus sign that a resize puts before it.
    EXPECT_EQ(text("pm_balance_val"), std::to_string(Game::PlanTileSet::getTilePrice(Game::TC_COOP)));
}

TEST_F(PlanToolFarm, PlannedCropsTreesAndHerdsShowTheirProductIconsWhileTheToolIsActive)
{
    Game::TileContent& field = plan(Game::TC_FIELD, "wheat", true);
    Game::TileContent& orchard = plan(Game::TC_ORCHARD, "pear", true);
    Game::TileContent& corral = plan(Game::TC_CORRAL, "cow_spotted", true);
    // The contents were planned while the tool was active; entering it again makes it collect
    // their icons.
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
    struct Case
    {
        Game::TileContent* content;
        const char* mesh;
        const char* material;
    };
    // A corral's animals have no model prefix: its beast is named without one.
    const Case cases[] = {{&field, "vegetable_wheat_icon.mesh", "vegetable_wheat_icon"},
                          {&orchard, "tree_pear_icon.mesh", "tree_pear"},
                          {&corral, "_cow_icon.mesh", "_cow_spotted"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mesh);
        const Game::ProductIcon* icon = tool->getProductIcons().find(c.content->getPlan());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getEntity()->getMesh()->getName(), c.mesh);
        EXPECT_EQ(icon->getEntity()->getSubEntity(0)->getMaterialName(), c.material);
        // Flags of 0 keep the icon out of Ogre's scene queries, so it does not catch the pointer
        // in front of the arrows or the plan beneath it.
        EXPECT_EQ(icon->getEntity()->getQueryFlags(), 0u);
        const Ogre::Vector3 centre = TileContentPlan::getTilesCenter(c.content->getPlan()->getTiles());
        // The icon floats half a unit above the middle of the plan's tiles. The small tolerance
        // allows for rounding.
        EXPECT_LT(icon->getNode()->getPosition().distance(centre + Ogre::Vector3(0, 0.5f, 0)), 1e-3f);
    }
    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    // The icons belong to the active tool and must be gone once it is left.
    EXPECT_EQ(tool->getProductIcons().size(), 0u);
}

TEST_F(PlanToolFarm, ACorralWithABuildJobOrWithAnimalsShowsNoArrows)
{
    struct Case
    {
        const char* what;
        bool built;
        bool animals;
    };
    const Case cases[] = {{"waiting for its builders", false, false}, {"holding animals", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<Tile*> tiles = freeRun(2);
        ASSERT_EQ(tiles.size(), 2u);
        TileContentPlan* corral =
            farm().getTileContentManager()->createPlans(tiles, Game::TC_CORRAL, nullptr, c.built).front();
        // Here the corral is finished, so the animals alone are what keeps the arrows away.
        if (c.animals)
            addAnimals(*corral->getContent(), {"cow_brown"});
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        gameUi->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
        for (int frame = 0; frame < 400 && tool->getNodeCamera()->getProgress() < 1.0f; ++frame)
            gameUi->update(0.05f);
        lookDownOnArea();
        aimAt(TileContentPlan::getTilesCenter(corral->getTiles()));
        gameUi->update(0.05f);
        // Goes over all eight arrows, shrinking and growing on four sides, since one left active
        // would be enough to resize the corral.
        for (bool grow : {false, true})
            for (int side = 0; side < 4; ++side)
                EXPECT_FALSE(tool->getResizeArrows()->getArrow(side, grow)->isActive()) << side << grow;
        // Clears the land, so the next case starts without a second corral that could get the
        // arrows.
        farm().getTileContentManager()->removePlan(corral);
    }
}
