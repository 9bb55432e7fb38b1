// The flower tool and its menu on the bundled farm's beds: which bed it
// opens at, the markers on the spots, planting, lifting and turning items, a
// bed larger than the marker pools, what leaving the tool gives back, and the
// menu's packs, hints and selling.

#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Park.h"
#include "game/content/TileContentPlan.h"
#include "game/core/Input.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/ToolModeType.h"
#include "game/present/Model.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/FlowerMenuWidget.h"
#include "game/tool/FlowerTool.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/View.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/EnvironmentWidget.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"

#include <gtest/gtest.h>

#include <Ogre.h>
#include <cmath>

#include <memory>
#include <string>
#include <vector>

using Game::FlowerBed;
using Game::FlowerSpot;
using Game::FlowerTool;

namespace
{

/// A cursor whose ground point the test sets.
class AimedCursor : public ViewTest::CursorDouble
{
public:
    // The height argument is ignored: the test's point is the answer for whatever height the
    // caller asks about.
    Ogre::Vector2 getGroundPoint(float) override { return point; }
    Ogre::Vector3 getTerrainPoint() override { return Ogre::Vector3(point.x, 0.0f, point.y); }

    // A point on the ground plane: its x is the world x and its y is the world z, as
    // getTerrainPoint() shows by putting it at height 0.
    Ogre::Vector2 point = Ogre::Vector2::ZERO;
};

/** The first story scenario's farm with the real interface over it and the
    manager and flower tools registered, the manager tool active. */
class FlowerToolFarm : public UiTest::CatalogFarm
{
protected:
    // Builds from the bottom up: the base fixture's farm and scene, the two interface layers with
    // their widgets, the camera and its view, and last the interface that joins them. The tools
    // come after the view because both take it in their constructors.
    void SetUp() override
    {
        CatalogFarm::SetUp();
        // A failed assertion in the base set-up returns from that function alone, so it is looked
        // for here. GoogleTest still calls TearDown() after such an early return, when the members
        // below are null.
        if (HasFatalFailure())
            return;
        ToolTest::useMarkMaterials();
        layer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        environment = layer->bind(new Game::EnvironmentWidget(), "con_morbon");
        menu = layer->bind(new Game::FlowerMenuWidget(), "pnl_flowicons1");
        // The catalog lives on the windows' layer; the interface finds it by name as the game's does.
        windows.reset(new UiTest::BundledLayer(mScene, &mLanguage, "ui/interface/interface_windows",
                                               {"interface_main.dds", "interface_windows.dds", "interface_portraits"}));
        catalog = new Game::CatalogWidget;
        catalog->setRootElement(windows->element("catalog"));
        layer->gui->getWidgetManager().addWidget(catalog);
        camera = mScene->createCamera("FlowerCamera");
        // The view tests project spots and corner rays with this ratio, so what counts as in view
        // depends on it: the picture is 1.25 times as wide as it is high.
        camera->setAspectRatio(1.25f);
        view = new Game::View(mScene);
        view->setCamera(camera);
        view->resetCamera();
        // The interface takes ownership of the view here, and of the cursor and both tools below.
        // The raw pointers kept in the fixture stay good until gameUi is reset.
        gameUi.reset(new Game::Interface(layer->gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        cursor = new AimedCursor;
        gameUi->setCursor(std::unique_ptr<VelGui::Cursor>(cursor));
        gameUi->setFarm(&farm());
        tool = new FlowerTool(view);
        gameUi->registerTool(std::unique_ptr<Game::ToolMode>(tool));
        manager = new Game::ManagerTool(view, 100);
        gameUi->registerTool(std::unique_ptr<Game::ToolMode>(manager));
        // The manager tool is the mode that the tests expect to be back in after Escape or the
        // menu's close button.
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        gameUi->setActive(true);
        // The second area is locked, as the scenario starts it (the fixture cleared its wild land).
        farm().getTerrain()->getFieldSet(2)->setClean(false);
        rose = mData.getContentType("rose_red");
        birdbath = mData.getContentType("birdbath");
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp(). The interface goes first, because it holds the gui
        // of the layer and the view on the camera; the camera goes before the base class takes
        // down its part.
        gameUi.reset();
        layer.reset();
        windows.reset();
        // Null when SetUp() stopped early.
        if (camera)
            mScene->destroyCamera(camera);
        CatalogFarm::TearDown();
    }

    Game::FlowerBedManager& beds() const { return *farm().getFlowerBedManager(); }
    /// The beds of the first field set, as the farm's flower-bed file gives them.
    const std::vector<FlowerBed*>& firstBeds() const { return beds().getFlowerBed(1); }

    /// The flower tool opens at the bed the manager tool's click would open it at.
    void openAt(const FlowerBed* bed)
    {
        // The bed is named by its position alone, so the tool has to find it again from the place;
        // the assertion below checks that it found this one.
        gameUi->setToolMode(Game::TM_FLOWER, 1, new Game::ActivateToolPlaceParam(0, bed->getPosition()),
                            new Game::DeactivateToolParam(Game::TM_FLOWER));
        // A failure here ends this helper but not the test that called it.
        ASSERT_EQ(tool->getCurrentFlowerBed(), bed);
    }
    /// Seeds or decorations of the item in pack 0, picked into the hand.
    void take(const Game::ContentTypeInfo* item, unsigned number)
    {
        // The cast reaches the implementation's pack state, which a test fills directly instead of
        // buying from the catalog.
        Game::FlowerToolServicesImpl& services = static_cast<Game::FlowerToolServicesImpl&>(*tool->getServices());
        // The pack is filled before it is selected: choosing an empty pack opens the catalog and
        // leaves the hand empty. The tests call this after openAt().
        services.getState().setPack(0, item, number);
        services.selectCache(0, tool);
        ASSERT_TRUE(hand().isPickedItem());
    }
    Game::PickedItemManipulator& hand() const { return *tool->getServices()->getPickedItemManipulator(); }
    /// The pointer over the ground point; the carried item follows it.
    void aim(const Ogre::Vector2& point)
    {
        // A click carries its own point to handleLeftClick(), so aiming matters for what is shown
        // under the pointer, such as the carried model and the placement markers, and planting
        // works without it.
        cursor->point = point;
        tool->update(0.02f);
    }
    /// A bed of its own in the first field set, the grid's steps 0.5 over a rectangle of the sides.
    FlowerBed* addBed(int id, float width, float depth, bool park)
    {
        // The sides divided by the step give the size of the grid: 5 by 10 at 0.5 is 10 by 20
        // steps, about 200 spots.
        Game::FlowerBedDefinition definition;
        definition.stepX = definition.stepY = 0.5f;
        definition.fieldSet = 1;
        definition.id = id;
        const Ogre::Vector3 centre =
            Game::TileContentPlan::getTilesCenter(farm().getTerrain()->getFieldSet(1)->getTiles());
        // A park's bed is outlined round the origin, because its node places it later; other beds
        // are outlined in world coordinates. A width of 5 runs from 2.5 left of the centre to 2.5
        // right of it.
        const float x0 = park ? -width / 2 : centre.x - width / 2;
        const float z0 = park ? -depth / 2 : centre.z - depth / 2;
        definition.polygons = {{{x0, z0}, {x0 + width, z0}, {x0 + width, z0 + depth}, {x0, z0 + depth}}};
        FlowerBed* bed = Game::FlowerBedFactory::single().createFlowerBed(definition);
        bed->setEnabled(true);
        bed->setParkBed(park);
        beds().addBed(bed);
        bed->buildVisuals();
        if (park)
        {
            // A park turned by 30 degrees places its bed.
            Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(
                Ogre::Vector3(centre.x + 6.0f, 0.0f, centre.z + 6.0f),
                Ogre::Quaternion(Ogre::Degree(30.0f), Ogre::Vector3::UNIT_Y));
            // The geometry built round the origin is dropped before the node moves and turns the
            // bed, then built again at the new place.
            bed->clearGeometry();
            bed->placeByNode(node);
            bed->rebuildGeometry();
        }
        return bed;
    }
    /** A point of the field set's beds whose 2 x 2 footprint finds the number of spots, or the
        bed null when there is none. */
    std::pair<FlowerBed*, Ogre::Vector2> findFootprint(size_t count) const
    {
        // One vector serves all the tries, so the count below relies on getFootprintSpots()
        // refilling it and not adding to it.
        std::vector<FlowerSpot*> spots;
        for (FlowerBed* bed : firstBeds())
            for (const FlowerSpot* spot : bed->getSpots())
                for (const Ogre::Vector2& offset : {Ogre::Vector2(0.2f, 0.2f), Ogre::Vector2(-0.2f, 0.2f),
                                                    Ogre::Vector2(0.2f, -0.2f), Ogre::Vector2(-0.2f, -0.2f)})
                {
                    // The point is moved 0.2 off the spot towards each of its four diagonal sides,
                    // so that blocks on all sides of it are tried. Near an edge some of these find
                    // fewer than four spots. The first match wins, in the order of beds and spots.
                    bed->getFootprintSpots(spot->position + offset, spots, 2, 2);
                    if (spots.size() == count)
                        return {bed, spot->position + offset};
                }
        return {nullptr, Ogre::Vector2::ZERO};
    }
    // Calls the menu's handler directly, with no pointer involved and no check that the button is
    // enabled or visible.
    void click(int tag) { menu->onControlClicked(menu->findControl(tag)); }
    // The menu disables the button of the current choice, so a false here can mean "chosen" as
    // well as "not available".
    bool enabled(int tag) const { return menu->findControl(tag)->isEnabled(); }
    std::string picture(const std::string& name) const
    {
        return VelGui::toPictureElement(layer->element(name))->getPicture();
    }
    std::string text(const std::string& name) const { return VelGui::toTextElement(layer->element(name))->getText(); }
    // Counts spots taken by a flower or covered by a decoration; one decoration of side 4 adds 16.
    int occupiedSpots(const FlowerBed* bed) const
    {
        int count = 0;
        for (const FlowerSpot* spot : bed->getSpots())
            count += spot->isOccupied() ? 1 : 0;
        return count;
    }

    // Given to the interface by address, so it has to outlive gameUi; TearDown() resets that
    // before the members are destroyed. Keys and buttons sent through it take the interface's own
    // path to the tool.
    Game::Input input;
    std::unique_ptr<UiTest::BundledLayer> layer;
    std::unique_ptr<UiTest::BundledLayer> windows;
    Game::EnvironmentWidget* environment = nullptr;
    Game::FlowerMenuWidget* menu = nullptr;
    Game::CatalogWidget* catalog = nullptr;
    Ogre::Camera* camera = nullptr;
    // Owned by gameUi, as are the cursor and the two tools below.
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> gameUi;
    AimedCursor* cursor = nullptr;
    FlowerTool* tool = nullptr;
    Game::ManagerTool* manager = nullptr;
    const Game::ContentTypeInfo* rose = nullptr;
    const Game::ContentTypeInfo* birdbath = nullptr;
};

TEST_F(FlowerToolFarm, ItOpensAtTheBedNearestThePlaceFreezesTimeAndLeavingGivesEverythingBack)
{
    ASSERT_EQ(firstBeds().size(), 2u);
    // The second bed is used so that a tool which ignored the place and opened at the first one
    // would fail.
    FlowerBed* second = firstBeds()[1];
    openAt(second);
    EXPECT_EQ(tool->getFlowerBeds(), firstBeds()) << "the locked second area's bed is left out";
    // The index follows the list of beds: 0 is the first bed, 1 the second.
    EXPECT_EQ(tool->getCamera()->getCurrentIndex(), 1);
    EXPECT_TRUE(state().isTimeFrozen());
    // With a mask of 0 nothing in the scene can be picked while the flower tool is active.
    EXPECT_EQ(gameUi->getPickMask(), 0);
    EXPECT_EQ(view->getActiveMode(), tool->getCamera());
    EXPECT_FALSE(second->isBatched()) << "the bed's models are shown one by one";
    // A spot has one marker, of one kind or the other, so the two counts add up to the number of
    // spots.
    EXPECT_EQ(tool->getHelpers().countShown("empty") + tool->getHelpers().countShown("occupied"),
              static_cast<int>(second->getSpots().size()));
    EXPECT_TRUE(environment->isShown());
    // The first bed looks from its field set's camera spot; the second has none and gets a node over it.
    ASSERT_EQ(tool->getCameraNodes().size(), 1u);
    EXPECT_EQ(tool->getCamera()->getTarget(), tool->getCameraNodes().front());
    EXPECT_NEAR(tool->getCameraNodes().front()->getPosition().y, second->getBedHeight() + FlowerTool::kCameraHeight,
                1e-3f);

    // Escape is sent through the input, so this also checks that the interface passes the key on
    // and goes back to the manager tool.
    input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_MANAGER);
    // Stops here if anything above failed, since the checks on what is given back mean little
    // after a bad start.
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(state().isTimeFrozen());
    EXPECT_TRUE(second->isBatched());
    EXPECT_EQ(tool->getHelpers().countShown("empty"), 0);
    EXPECT_TRUE(tool->getCameraNodes().empty());
    EXPECT_FALSE(environment->isShown());

    // Its land opened, the second area's bed joins the round after the first area's.
    farm().getTerrain()->getFieldSet(2)->setClean(true);
    // The list of beds is made when the tool opens, so the tool has to be opened again to show the
    // newly opened area.
    openAt(second);
    ASSERT_EQ(tool->getFlowerBeds().size(), 3u);
    EXPECT_EQ(tool->getFlowerBeds()[2], beds().getFlowerBed(2)[0]);
}

TEST_F(FlowerToolFarm, TheCameraLooksDownOnEachBedWithAllItsSpotsInView)
{
    // From a scene's camera spot or from a node made over the bed: the spot's own turn does not count.
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(1000.0f);
    for (FlowerBed* bed : firstBeds())
    {
        SCOPED_TRACE(bed->getId());
        EXPECT_NEAR(bed->getBedHeight(), farm().getTerrain()->getHeight(bed->getPosition()), 0.01f)
            << "the bed lies on the ground";
        openAt(bed);
        Game::NodeViewMode& mode = *tool->getCamera();
        // The camera glides to the bed, so the view is run until the move is complete. The limit
        // of 4000 frames, 80 seconds at 0.02 each, keeps a move that does not end from hanging the
        // test; the assertion after it reports that case.
        for (int frame = 0; frame < 4000 && mode.getProgress() < 1.0f; ++frame)
            view->update(0.02f);
        ASSERT_GE(mode.getProgress(), 1.0f);
        EXPECT_GT(view->getCameraPosition().y, bed->getBedHeight() + 5.0f) << "the camera stands above the bed";
        // For a direction of length 1, a y of -0.3 is about 17 degrees below the horizon.
        EXPECT_LT(view->getViewDirection().y, -0.3f) << "and looks down on it";
        // No frame is drawn in the test, so the node's derived position is brought up to date by
        // hand before the matrices are read.
        camera->getParentSceneNode()->_update(true, true);
        ASSERT_FALSE(bed->getSpots().empty());
        for (const Game::FlowerSpot* spot : bed->getSpots())
        {
            const Ogre::Vector3 at(spot->position.x, bed->getBedHeight(), spot->position.y);
            // Ogre's camera looks along its negative z, so a point in front has a negative z here.
            // This is checked apart from the screen position, because a point behind the camera
            // can also project into the range.
            const Ogre::Vector3 inView = camera->getViewMatrix() * at;
            // Multiplying a matrix by a Vector3 divides by w, so the visible picture runs from -1
            // to 1 in both x and y.
            const Ogre::Vector3 onScreen = camera->getProjectionMatrix() * inView;
            EXPECT_LT(inView.z, 0.0f) << "in front of the camera: " << at;
            EXPECT_LE(std::abs(onScreen.x), 1.0f) << at;
            EXPECT_LE(std::abs(onScreen.y), 1.0f) << at;
        }
        // Leaves the tool so that the next bed is opened from the manager tool, with the camera's
        // move starting afresh.
        input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    }
}

TEST_F(FlowerToolFarm, EveryCornerOfTheViewOnEachBedShowsGroundNotTheVoidPastTheFarm)
{
    // What the farm draws as ground: its terrain and the grass round it.
    Ogre::AxisAlignedBox ground = farm().getTerrain()->getTerrainEntity()->getWorldBoundingBox(true);
    int skirts = 0;
    for (const auto& entry : mScene->getMovableObjects("Entity"))
    {
        const Ogre::Entity* entity = static_cast<const Ogre::Entity*>(entry.second);
        const std::string& mesh = entity->getMesh()->getName();
        // The suffix "_skirt.mesh" has 11 characters. The length is tested first because size() is
        // unsigned, and taking 11 from a shorter name would wrap to a huge position.
        if (mesh.size() > 11 && mesh.compare(mesh.size() - 11, 11, "_skirt.mesh") == 0)
        {
            ground.merge(entity->getWorldBoundingBox(true));
            ++skirts;
        }
    }
    EXPECT_EQ(skirts, 1) << "the farm scene places the grass round the farm";
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(1000.0f);
    for (FlowerBed* bed : firstBeds())
    {
        SCOPED_TRACE(bed->getId());
        openAt(bed);
        Game::NodeViewMode& mode = *tool->getCamera();
        for (int frame = 0; frame < 4000 && mode.getProgress() < 1.0f; ++frame)
            view->update(0.02f);
        ASSERT_GE(mode.getProgress(), 1.0f);
        camera->getParentSceneNode()->_update(true, true);
        // Viewport coordinates run from 0 to 1 with (0, 0) at the top left, so these four are the
        // corners of the picture.
        for (const Ogre::Vector2& corner :
             {Ogre::Vector2(0, 0), Ogre::Vector2(1, 0), Ogre::Vector2(0, 1), Ogre::Vector2(1, 1)})
        {
            const Ogre::Ray ray = camera->getCameraToViewportRay(corner.x, corner.y);
            // The ray is cut with a level plane at the bed's height, which stands in for the
            // ground. A ray that points level or upwards does not meet it, and that corner would
            // show the horizon or the sky.
            const std::pair<bool, Ogre::Real> hit =
                ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, bed->getBedHeight()));
            ASSERT_TRUE(hit.first) << "the corner " << corner << " looks down on the ground";
            const Ogre::Vector3 at = ray.getPoint(hit.second);
            // Only x and z are compared: the question is whether the ground reaches that far, not
            // how high it is there.
            EXPECT_TRUE(at.x >= ground.getMinimum().x && at.x <= ground.getMaximum().x &&
                        at.z >= ground.getMinimum().z && at.z <= ground.getMaximum().z)
                << "the corner " << corner << " shows " << at << ", past the ground drawn";
        }
        input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    }
}

TEST_F(FlowerToolFarm, EachSpotsMarkerLiesJustAboveTheGroundUnderTheSpotOnASlopeToo)
{
    // A marker under the ground is hidden by it; one floating high looks detached from its spot.
    bool sloped = false;
    for (FlowerBed* bed : firstBeds())
    {
        SCOPED_TRACE(bed->getId());
        openAt(bed);
        const Game::FlowerToolHelpers& markers = tool->getHelpers();
        // The farm's own beds start with nothing planted, so all their markers are of the "empty"
        // kind.
        ASSERT_EQ(markers.countShown("empty"), static_cast<int>(bed->getSpots().size()));
        for (int i = 0; i < markers.countShown("empty"); ++i)
        {
            // The markers shown are the first ones in the pool, so the count shown is also the end
            // of the indices to look at.
            const Ogre::Vector3 at = markers.getPool("empty")[static_cast<size_t>(i)]->getPosition();
            // The height is taken under the marker itself, so the test holds wherever on the slope
            // the marker stands.
            const float ground = farm().getTerrain()->getHeight(Ogre::Vector2(at.x, at.z));
            EXPECT_NEAR(at.y, ground + Game::FlowerToolHelpers::kMarkerLift, 0.01f) << at;
            // Ground more than 0.1 off the bed's height is ten times the tolerance above, so
            // markers laid flat at the bed's height would fail there.
            sloped = sloped || std::abs(ground - bed->getBedHeight()) > 0.1f;
        }
        input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    }
    // Without such a spot the loop would pass on level ground and prove nothing about slopes.
    EXPECT_TRUE(sloped) << "a bed of the farm has ground above or below its own height";
}

TEST_F(FlowerToolFarm, WithoutAPlaceItOpensAtTheFirstBedOfTheAreaNearestTheCamera)
{
    // The camera is put right over the second bed, yet the first is expected: with no place given,
    // the camera's position decides the area, and the tool starts with that area's first bed.
    view->setNodePosition(Ogre::Vector3(firstBeds()[1]->getPosition().x, 40.0f, firstBeds()[1]->getPosition().y));
    gameUi->setToolMode(Game::TM_FLOWER, 1, nullptr, new Game::DeactivateToolParam(Game::TM_FLOWER));
    EXPECT_EQ(tool->getCurrentFlowerBed(), firstBeds()[0]);
}

TEST_F(FlowerToolFarm, ASeedPlantedOnAFreeSpotGrowsFullAtOnceAndCountsForTheEnvironment)
{
    FlowerBed* bed = firstBeds()[0];
    openAt(bed);
    take(rose, 3);
    FlowerSpot* spot = bed->getSpots()[4];
    const int flowers = beds().getFlowerCount();
    aim(spot->position);
    // The carried model exists once update() has run with a seed in the hand.
    EXPECT_TRUE(tool->getCarriedItem().mpFlower != nullptr);
    tool->handleLeftClick(spot->position);
    ASSERT_NE(spot->flower, nullptr);
    // A phase of 1 is a full-grown flower, reached here without any time passing.
    EXPECT_FLOAT_EQ(spot->flower->getPhase(), 1.0f);
    EXPECT_EQ(beds().getFlowerCount(), flowers + 1);
    int left = 0;
    EXPECT_TRUE(tool->getServices()->getActiveCacheNumber(left));
    // Three seeds were put in the pack and one is planted, which leaves 2.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(tool->getHelpers().countShown("occupied"), 1);

    // The same spot again takes nothing: the seed stays in the hand.
    tool->handleLeftClick(spot->position);
    tool->getServices()->getActiveCacheNumber(left);
    EXPECT_EQ(left, 2);
}

TEST_F(FlowerToolFarm, ATwoByTwoDecorationThatDoesNotFitShowsItsSpotsOccupiedAndIsNotPlaced)
{
    // At a bed's edge a footprint finds three spots only; inside one, four, of which one holds a flower.
    const std::pair<FlowerBed*, Ogre::Vector2> edge = findFootprint(3);
    const std::pair<FlowerBed*, Ogre::Vector2> inner = findFootprint(4);
    ASSERT_TRUE(edge.first && inner.first);
    std::vector<FlowerSpot*> spots;
    inner.first->getFootprintSpots(inner.second, spots, 2, 2);
    // One flower among the four spots is enough to block the whole footprint.
    inner.first->plantFlower("rose_red", spots[1]);
    struct Case
    {
        const char* what;
        std::pair<FlowerBed*, Ogre::Vector2> at;
        int markers;
    };
    // The count follows the spots found and not the spots blocked: 3 at the edge, and 4 inside
    // although three of those are free.
    for (const Case& c : {Case{"three free spots at the edge", edge, 3}, Case{"four spots, one planted", inner, 4}})
    {
        openAt(c.at.first);
        take(birdbath, 2);
        aim(c.at.second);
        EXPECT_EQ(tool->getHelpers().countShown("placementoccupied"), c.markers) << c.what;
        EXPECT_EQ(tool->getHelpers().countShown("placementok"), 0) << c.what;
        // Taken before the click, so that the check does not depend on what the bed already holds.
        const size_t decorations = c.at.first->getDecorations().size();
        tool->handleLeftClick(c.at.second);
        EXPECT_EQ(c.at.first->getDecorations().size(), decorations) << c.what;
        EXPECT_TRUE(hand().isPickedItem()) << c.what;
        // Goes back to the manager tool, so the second case opens its own bed and takes its item
        // with nothing left from the first.
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    }
}

TEST_F(FlowerToolFarm, ARightClickTurnsTheCarriedDecorationAndLiftingOneTakesItsOwnTurn)
{
    const std::pair<FlowerBed*, Ogre::Vector2> free = findFootprint(4);
    ASSERT_TRUE(free.first);
    FlowerBed* bed = free.first;
    openAt(bed);
    take(birdbath, 2);
    // Sent through the input, so the button's whole way to the tool is covered; the later turns
    // call the tool directly.
    input.mousePressed(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Right);
    // One click is 45 degrees, about 0.785 radians. The angle is kept with the carried item and
    // also set on its model, so both are compared.
    const float quarter = Ogre::Degree(45.0f).valueRadians();
    EXPECT_FLOAT_EQ(tool->getCarriedItem().mAngle, quarter);
    ASSERT_NE(tool->getCarriedItem().mpDecoration, nullptr);
    EXPECT_FLOAT_EQ(tool->getCarriedItem().mpDecoration->getAngle(), quarter);

    // A decoration lying at angle 0 lifted after three turns is carried at 0.
    tool->getServices()->dropPickedItem(tool);
    std::vector<FlowerSpot*> spots;
    bed->getFootprintSpots(free.second, spots, 2, 2);
    ASSERT_EQ(spots.size(), 4u);
    bed->placeDecoration("birdbath", spots, 0.0f);
    // These turns are made with an empty hand, to show that the angle collected there does not
    // pass to the decoration lifted next.
    for (int i = 0; i < 3; ++i)
        tool->onMousePressed(OIS::MB_Right);
    // A click on one of the four covered spots lifts the whole decoration.
    tool->handleLeftClick(spots[0]->position);
    ASSERT_TRUE(hand().isPickedItem());
    // An item lifted from a bed is marked as not coming from a pack; leaving the tool puts such an
    // item back on its bed.
    EXPECT_FALSE(hand().isFromCache());
    EXPECT_FLOAT_EQ(tool->getCarriedItem().mAngle, 0.0f);
    EXPECT_TRUE(bed->getDecorations().empty());
}

TEST_F(FlowerToolFarm, EachRightClickTurnsAnotherEighthAndALiftedDecorationKeepsTheTurnItLayAt)
{
    const std::pair<FlowerBed*, Ogre::Vector2> free = findFootprint(4);
    ASSERT_TRUE(free.first);
    FlowerBed* bed = free.first;
    openAt(bed);
    std::vector<FlowerSpot*> spots;
    bed->getFootprintSpots(free.second, spots, 2, 2);
    ASSERT_EQ(spots.size(), 4u);
    const float eighth = Ogre::Degree(45.0f).valueRadians();

    // Taken from the pack at no turn, each click turns the birdbath in hand one eighth further.
    take(birdbath, 1);
    // The angles add up from the pack's 0: 45, 90 and 135 degrees after one, two and three clicks.
    for (int clicks = 1; clicks <= 3; ++clicks)
    {
        tool->onMousePressed(OIS::MB_Right);
        EXPECT_FLOAT_EQ(tool->getCarriedItem().mAngle, clicks * eighth) << clicks << " clicks";
        ASSERT_NE(tool->getCarriedItem().mpDecoration, nullptr);
        EXPECT_FLOAT_EQ(tool->getCarriedItem().mpDecoration->getAngle(), clicks * eighth) << clicks << " clicks";
    }
    tool->getServices()->dropPickedItem(tool);

    // Lifted from the bed, whatever the hand was turned to before, it is carried at the turn it lay at.
    const struct
    {
        float lyingAt;
        int turnsBefore;
    } lifts[] = {{2.0f * eighth, 0}, {3.0f * eighth, 1}, {0.0f, 3}};
    // The cases are 90 degrees with no turn before, 135 after one turn and 0 after three, so the
    // angle it lay at differs from the number of turns made in each.
    for (const auto& lift : lifts)
    {
        SCOPED_TRACE("lying at " + std::to_string(lift.lyingAt));
        bed->placeDecoration("birdbath", spots, lift.lyingAt);
        for (int i = 0; i < lift.turnsBefore; ++i)
            tool->onMousePressed(OIS::MB_Right);
        tool->handleLeftClick(spots[0]->position);
        ASSERT_TRUE(hand().isPickedItem());
        EXPECT_FLOAT_EQ(tool->getCarriedItem().mAngle, lift.lyingAt);
        ASSERT_NE(tool->getCarriedItem().mpDecoration, nullptr);
        EXPECT_FLOAT_EQ(tool->getCarriedItem().mpDecoration->getAngle(), lift.lyingAt);
        // Put down again where it lay, it lies as it did.
        tool->handleLeftClick(free.second);
        ASSERT_EQ(bed->getDecorations().size(), 1u);
        EXPECT_FLOAT_EQ(bed->getDecorations().front()->getAngle(), lift.lyingAt);
        std::vector<FlowerSpot*> freed;
        // Clears the spots for the next case.
        bed->removeDecoration(bed->getDecorations().front(), freed);
    }
}

TEST_F(FlowerToolFarm, TheArrowsStepFromBedToBedAndAParksBedsMarkersTurnWithThePark)
{
    FlowerBed* park = addBed(7, 2.0f, 2.0f, true);
    // With spot 0 planted, the "occupied" pool shows one marker and the "empty" markers start at
    // spot 1.
    park->plantFlower("rose_red", park->getSpots()[0]);
    const Ogre::Quaternion turned(Ogre::Degree(30.0f), Ogre::Vector3::UNIT_Y);
    // A failed assertion in here returns from the lambda alone; the text passed in tells which of
    // the three visits failed.
    auto expectParkMarkers = [&](const char* when) {
        ASSERT_EQ(tool->getCurrentFlowerBed(), park) << when;
        EXPECT_FALSE(park->isBatched()) << when;
        const Game::FlowerToolHelpers& helpers = tool->getHelpers();
        ASSERT_EQ(helpers.countShown("occupied"), 1) << when;
        ASSERT_EQ(helpers.countShown("empty"), static_cast<int>(park->getSpots().size()) - 1) << when;
        ViewTest::expectSameTurn(helpers.getPool("occupied")[0]->getOrientation(), turned);
        for (int i = 0; i < helpers.countShown("empty"); ++i)
        {
            const Ogre::Vector3 at = helpers.getPool("empty")[static_cast<size_t>(i)]->getPosition();
            // Shifted by one past the planted spot: "empty" marker 0 belongs to spot 1, marker 1
            // to spot 2. This holds as long as the markers are given out in the order of the
            // spots.
            const Ogre::Vector2& spot = park->getSpots()[static_cast<size_t>(i) + 1]->position;
            ViewTest::expectNear(Ogre::Vector2(at.x, at.z), spot);
        }
    };
    openAt(park);
    // The round is the area's two beds and then the park's, which makes the park's bed the last
    // one.
    ASSERT_EQ(tool->getFlowerBeds().size(), 3u);
    expectParkMarkers("opened");
    // A step forward from the last bed wraps to the first, and the bed left behind is batched
    // again.
    tool->nextFlowerBed();
    EXPECT_EQ(tool->getCurrentFlowerBed(), firstBeds()[0]);
    EXPECT_TRUE(park->isBatched());
    EXPECT_EQ(tool->getHelpers().countShown("empty") + tool->getHelpers().countShown("occupied"),
              static_cast<int>(firstBeds()[0]->getSpots().size()));
    // A step back from the first bed wraps to the last, which is the park's.
    tool->previousFlowerBed();
    expectParkMarkers("back");
    tool->previousFlowerBed();
    EXPECT_EQ(tool->getCurrentFlowerBed(), firstBeds()[1]);
    tool->nextFlowerBed();
    expectParkMarkers("forth");
}

TEST_F(FlowerToolFarm, ABedOfTwoHundredSpotsTakesTwoHundredFlowersWithAMarkerOnEach)
{
    FlowerBed* big = addBed(9, 5.0f, 10.0f, false);
    const int spotCount = static_cast<int>(big->getSpots().size());
    // A lower limit and not an equality: 10 by 20 steps make 200, and how the grid treats the
    // edges may add more.
    ASSERT_GE(spotCount, 200);
    openAt(big);
    EXPECT_EQ(tool->getHelpers().countShown("empty"), spotCount);
    // As many seeds as spots, so that the last planting also uses up the pack.
    take(rose, static_cast<unsigned>(spotCount));
    const int flowers = beds().getFlowerCount();
    // The clicks follow each other with no update between them, so markers and counts have to be
    // kept by the click itself.
    for (FlowerSpot* spot : big->getSpots())
        tool->handleLeftClick(spot->position);
    EXPECT_EQ(occupiedSpots(big), spotCount);
    EXPECT_EQ(beds().getFlowerCount(), flowers + spotCount);
    EXPECT_EQ(tool->getHelpers().countShown("occupied"), spotCount);
    EXPECT_FALSE(hand().isPickedItem()) << "the last seed planted empties the hand";
}

TEST_F(FlowerToolFarm, AFourByFourFootprintShowsSixteenPlacementMarkers)
{
    std::unique_ptr<Game::ContentTypeInfo> item(new Game::ContentTypeInfo);
    item->name = "pavilion";
    item->home = Game::TC_FLOWERBED;
    item->price = 200;
    item->catalogPicture = "pavilion";
    std::unique_ptr<Game::FlowerbedPropTypeInfo> prop(new Game::FlowerbedPropTypeInfo);
    // Borrows the birdbath's mesh and material, so an item made up for this test has something to
    // show.
    prop->mesh = "birdbath";
    prop->material = "deco_birdbath0";
    prop->side = 4;
    // The property is moved into the item before the item itself is moved into the design data;
    // after that it is reached by name.
    item->specificInfo = std::move(prop);
    mData.storeContentType(std::move(item));
    FlowerBed* big = addBed(9, 5.0f, 10.0f, false);
    openAt(big);
    take(mData.getContentType("pavilion"), 1);
    aim(big->getPosition());
    // A side of 4 covers 4 by 4 spots, which is 16 markers, all free on a new bed.
    EXPECT_EQ(tool->getHelpers().countShown("placementok"), 16);
    tool->handleLeftClick(big->getPosition());
    EXPECT_EQ(big->getDecorations().size(), 1u);
    EXPECT_EQ(occupiedSpots(big), 16);
}

TEST_F(FlowerToolFarm, LeavingWithALiftedFlowerPutsItBackBeforeTheBedIsBatchedAgain)
{
    FlowerBed* bed = firstBeds()[0];
    FlowerSpot* spot = bed->getSpots()[2];
    // Planted before the tool opens, while the bed is still shown as a batch.
    bed->plantFlower("rose_red", spot);
    // Counted after planting: lifting takes it down by one, and putting the flower back brings it
    // up to this number again.
    const int flowers = beds().getFlowerCount();
    openAt(bed);
    tool->handleLeftClick(spot->position);
    ASSERT_TRUE(hand().isPickedItem());
    EXPECT_EQ(spot->flower, nullptr);
    EXPECT_EQ(beds().getFlowerCount(), flowers - 1);

    gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
    EXPECT_FALSE(hand().isPickedItem());
    ASSERT_NE(spot->flower, nullptr);
    EXPECT_EQ(beds().getFlowerCount(), flowers);
    EXPECT_TRUE(bed->isBatched());
    // A root node without a parent is not in the scene graph, so the model is not drawn a second
    // time beside the batch. This depends on the flower being back before the bed is batched.
    EXPECT_EQ(spot->flower->getModel()->getRootNode()->getParent(), nullptr)
        << "the flower put back is drawn by the bed's batch";
}

TEST_F(FlowerToolFarm, AClickOnABedWithNobodySelectedOpensTheToolThere)
{
    FlowerBed* second = firstBeds()[1];
    cursor->point = second->getPosition();
    // One update lets the interface and its tool take in the new cursor position before the button
    // is pressed.
    gameUi->update(0.02f);
    manager->onMousePressed(OIS::MB_Left);
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_FLOWER);
    EXPECT_EQ(tool->getCurrentFlowerBed(), second);
}

TEST_F(FlowerToolFarm, AClickOnAParksBedOpensTheToolAtItWithAMarkerOnEachSpot)
{
    // The reference cast throws when the planned content is not a park, so the test cannot go on
    // with the wrong type.
    Game::Park& park = dynamic_cast<Game::Park&>(plan(Game::TC_PARK, "park_fountain", true));
    FlowerBed* bed = park.getFlowerBed();
    ASSERT_NE(bed, nullptr);
    ASSERT_TRUE(bed->isParkBed());
    // A spot's position is used because the bed has been placed along with its park, and the spots
    // tell where it lies.
    cursor->point = bed->getSpots().front()->position;
    gameUi->update(0.02f);
    manager->onMousePressed(OIS::MB_Left);
    ASSERT_EQ(gameUi->getActiveToolType(), Game::TM_FLOWER);
    EXPECT_EQ(tool->getCurrentFlowerBed(), bed);
    EXPECT_EQ(tool->getHelpers().countShown("empty"), static_cast<int>(bed->getSpots().size()));
}

TEST_F(FlowerToolFarm, ThePacksAreSavedWithTheFarmAndWhatTheFarmMadeGoesWithIt)
{
    // The addresses are compared: the farm's manager points at the tool's own pack state and has
    // no copy, so a change in the packs is at once what the farm holds.
    EXPECT_EQ(beds().getFlowerStock(), &static_cast<Game::FlowerToolServicesImpl*>(tool->getServices())->getState());
    FlowerBed* bed = firstBeds()[0];
    bed->plantFlower("rose_red", bed->getSpots()[0]);
    openAt(bed);
    tool->handleLeftClick(bed->getSpots()[0]->position);
    ASSERT_TRUE(hand().isPickedItem());

    // The farm is taken away while the tool is still active with a flower in the hand, so the tool
    // has to let go of beds, markers and the lifted item by itself.
    gameUi->setFarm(nullptr);
    EXPECT_EQ(beds().getFlowerStock(), nullptr);
    EXPECT_FALSE(hand().isPickedItem()) << "a lifted flower has no bed to go back to";
    EXPECT_EQ(tool->getCurrentFlowerBed(), nullptr);
    // The pools are emptied and not merely hidden.
    EXPECT_EQ(tool->getHelpers().poolSize(), 0u);
    gameUi->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
    EXPECT_FALSE(menu->isShown());
}

// --- The menu -------------------------------------------------------------------

using Game::FlowerMenuWidget;

TEST_F(FlowerToolFarm, TheMenuOpensWithTheToolWithNothingChosenAndNothingToSell)
{
    openAt(firstBeds()[0]);
    EXPECT_TRUE(menu->isShown());
    EXPECT_EQ(menu->getActivity(), tool);
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_EMPTY_HAND)) << "the empty hand looks chosen";
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_SELL));
    EXPECT_EQ(text("flo_hint_txt"), TextUtils::translate("common/flowermode/hint/empty"));
    // One second in ten steps; the hint box does not hide at once.
    for (int frame = 0; frame < 10; ++frame)
        gameUi->update(0.1f); // the flower's name box has hidden
    EXPECT_FALSE(layer->element("fm_hint")->isVisible());
    // The element names count the packs from 1, while the button tags count from T_PACK_FIRST + 0.
    for (int pack = 1; pack <= 5; ++pack)
        EXPECT_EQ(picture("btn2_flow" + std::to_string(pack) + "_img"), "interface_mainicon_ico_emptypalette");
    click(FlowerMenuWidget::T_CLOSE);
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_MANAGER);
    EXPECT_FALSE(menu->isShown());
}

TEST_F(FlowerToolFarm, SeedsBoughtIntoAnEmptyPackFillItsButtonAndSellingThemEmptiesIt)
{
    openAt(firstBeds()[0]);
    // Tag offset 2 is the third pack, whose elements are named btn2_flow3.
    click(FlowerMenuWidget::T_PACK_FIRST + 2);
    EXPECT_TRUE(catalog->isShown()) << "an empty pack opens the catalog";
    // Stands in for a purchase in the catalog. The seeds go to the pack that was clicked, and
    // three packets of ten make the 30 shown below.
    catalog->notifyItemBought(rose, 3 * Game::cSeedsInPack);
    EXPECT_EQ(text("btn2_flow3_txt"), "30");
    EXPECT_EQ(picture("btn2_flow3_img"), "interface_icon_rose_red");
    EXPECT_TRUE(layer->element("btn2_flow3_nbg")->isVisible());
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_PACK_FIRST + 2)) << "the active pack looks chosen";
    EXPECT_TRUE(enabled(FlowerMenuWidget::T_EMPTY_HAND));
    EXPECT_TRUE(enabled(FlowerMenuWidget::T_SELL));
    EXPECT_TRUE(layer->element("fm_hint")->isVisible());
    EXPECT_EQ(text("fm_hint_txt"), TextUtils::translate("content/rose_red"));
    ASSERT_TRUE(hand().isPickedItem());

    // Planting one takes a seed off the button.
    FlowerSpot* spot = firstBeds()[0]->getSpots()[3];
    tool->handleLeftClick(spot->position);
    EXPECT_EQ(text("btn2_flow3_txt"), "29");

    // The sale is measured as a difference, so the farm's starting money does not matter.
    const int cash = state().getCash();
    // Gives the answer "yes" straight to the listener, with no dialog opened. The 29 seeds left
    // are sold in one go.
    menu->getSellCache()->onDialogResult(Game::DialogListener::DR_YES);
    EXPECT_EQ(state().getCash() - cash, 45); // 29 seeds at a tenth of 30, halved: 43, rounded nicely
    EXPECT_EQ(picture("btn2_flow3_img"), "interface_mainicon_ico_emptypalette");
    EXPECT_FALSE(layer->element("btn2_flow3_nbg")->isVisible());
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_SELL)) << "nothing is left to sell";
    EXPECT_FALSE(hand().isPickedItem());
}

TEST_F(FlowerToolFarm, ClosingTheCatalogWithoutBuyingCancelsTheChoice)
{
    // The pack at index 4 has stock while the one clicked below is empty, so the catalog opens
    // because of the chosen pack and not because all of them are empty.
    static_cast<Game::FlowerToolServicesImpl*>(tool->getServices())->getState().setPack(4, rose, 5);
    openAt(firstBeds()[0]);
    click(FlowerMenuWidget::T_PACK_FIRST);
    ASSERT_TRUE(catalog->isShown());
    // The empty pack is already the active one while the catalog is open; closing it has to undo
    // that.
    EXPECT_TRUE(tool->getServices()->isActiveCacheEmpty());
    catalog->close();
    EXPECT_FALSE(hand().isPickedItem());
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_EMPTY_HAND)) << "the empty hand looks chosen";
    EXPECT_TRUE(enabled(FlowerMenuWidget::T_PACK_FIRST));
    // There are still 5 roses in another pack, but selling works on the chosen pack and none is
    // chosen now.
    EXPECT_FALSE(enabled(FlowerMenuWidget::T_SELL));
    EXPECT_EQ(text("flo_hint_txt"), TextUtils::translate("common/flowermode/hint/move"));
}

TEST_F(FlowerToolFarm, HoveringAnEmptyPackWithALiftedDecorationPreviewsIt)
{
    FlowerBed* bed = firstBeds()[0];
    // The gnome needs a single spot, so the list has one entry.
    bed->placeDecoration("gnome", {bed->getSpots()[5]}, 0.0f);
    openAt(bed);
    tool->handleLeftClick(bed->getSpots()[5]->position);
    ASSERT_TRUE(hand().isPickedItem());
    VelGui::Control* pack = menu->findControl(FlowerMenuWidget::T_PACK_FIRST + 1);
    menu->onControlEnter(pack);
    EXPECT_EQ(picture("btn2_flow2_img"), "interface_icon_gnome");
    // Half transparent, to tell a preview from what the pack really holds.
    EXPECT_FLOAT_EQ(layer->element("btn2_flow2_img")->getPane()->getAlpha(), 0.5f);
    menu->onControlLeave(pack);
    // Leaving the button brings back the empty picture: hovering changes the display and not the
    // pack.
    EXPECT_EQ(picture("btn2_flow2_img"), "interface_mainicon_ico_emptypalette");

    // Clicked, the pack takes the gnome.
    click(FlowerMenuWidget::T_PACK_FIRST + 1);
    // With an item lifted from the bed in the hand, a click on an empty pack stores it and does
    // not open the catalog.
    EXPECT_FALSE(hand().isPickedItem());
    EXPECT_EQ(text("btn2_flow2_txt"), "1");
}

TEST_F(FlowerToolFarm, LeavingByTheMenuWithALiftedFlowerPutsItBackOnItsBed)
{
    FlowerBed* bed = firstBeds()[1];
    FlowerSpot* spot = bed->getSpots()[1];
    bed->plantFlower("tulip_red", spot);
    openAt(bed);
    tool->handleLeftClick(spot->position);
    ASSERT_TRUE(hand().isPickedItem());
    // The menu's close button has to put the lifted flower back just as a change of tool mode
    // does.
    click(FlowerMenuWidget::T_CLOSE);
    EXPECT_EQ(gameUi->getActiveToolType(), Game::TM_MANAGER);
    ASSERT_NE(spot->flower, nullptr);
    // The name shows that the flower put back is of the kind that was lifted.
    EXPECT_EQ(spot->flower->getContentName(), "tulip_red");
    EXPECT_TRUE(bed->isBatched());
}

} // namespace
