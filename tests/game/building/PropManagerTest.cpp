// The prop manager: making and deleting props and places, finding them,
// the places' markers and places registered as workplaces.

#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/design/DesignRecords.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "qor/QorException.h"
#include "tests/game/building/PropFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreRay.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

using Game::Prop;
using Game::PropPlace;
using Game::PropPlaceSite;
using Game::Workplace;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

// Runs the real prop manager in a headless scene and checks what it leaves behind: its lists of
// props, places and sites, the scene nodes, the workplaces and the nodes joined to the terrain's
// graph. What it tells the interface is read from the lists in the recording `picking`. The farm,
// terrain and fader are made anew for each test, while the design in `sData` is shared by the
// suite. The helpers below store extra prop types in that design and search the recorded lists.
class PropManagerTest : public WorkTest::PropScene
{
protected:
    /// A prop type of the design stored for one test: a model without behaviour, or an unknown behaviour.
    static void storeType(const std::string& name, const std::string& model, const std::string& controller,
                          bool pickable = true)
    {
        // The design takes ownership of the record and the per-test setup does not load it again,
        // so a type stored here stays for the tests that follow. Give each one a name that no
        // bundled prop type uses.
        std::unique_ptr<Game::PropTypeInfo> info(new Game::PropTypeInfo);
        info->name = name;
        info->model = model;
        info->controllerClass = controller;
        info->hasActiveEntity = pickable;
        sData->storePropType(std::move(info));
    }

    bool wasAddedForPicking(Game::ActiveEntity* entity, int layer) const
    {
        // Compares entity and layer as one pair, so an entity added under another layer does not
        // count.
        return std::find(picking.added.begin(), picking.added.end(), std::make_pair(entity, layer)) !=
               picking.added.end();
    }
    // T is deduced from both arguments, which must therefore agree exactly: a PropPlace* has to be
    // cast to ActiveEntity* by the caller before it can be looked up in the hover or picking
    // lists.
    template <class T>
    static bool contains(const std::vector<T>& list, const T& item)
    {
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

TEST_F(PropManagerTest, AMeshPropWithoutBehaviourHasOneEntityIsPickableAndHasNoController)
{
    Prop* prop = props().createProp("park_bench", nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->getController(), nullptr);
    EXPECT_EQ(prop->getManager(), &props());
    // Stops the test here if the count is wrong, because the mesh check on the next line only
    // looks at the first attached object.
    ASSERT_EQ(prop->getNode()->numAttachedObjects(), 1u);
    EXPECT_EQ(firstMesh(prop->getNode()), "misc_park_bench.mesh");
    // Passing null as the second argument of createProp puts the prop's node directly under the
    // scene's root, at the origin.
    EXPECT_EQ(prop->getNode()->getParentSceneNode(), scene->getRootSceneNode());
    EXPECT_EQ(prop->getNode()->getPosition(), Vector3::ZERO);
    ASSERT_NE(prop->getActiveEntity(), nullptr);
    EXPECT_TRUE(wasAddedForPicking(prop->getActiveEntity(), Game::PropManager::kPropPickLayer));
    EXPECT_TRUE(prop->isMovable());
    EXPECT_EQ(prop->getPlaceMask(), 0);
    EXPECT_EQ(props().getProps(), std::list<Prop*>{prop});
}

TEST_F(PropManagerTest, BadPropTypesAreRefusedBeforeAnythingIsMade)
{
    storeType("test_unknown_behaviour", "misc_park_bench.mesh", "Bucket");
    storeType("test_model_alone", "misc_anything.model", "");
    // Counted before the three failing calls and compared after them: a call that made its node
    // first and then failed would raise the number, even if no prop reached the manager's list.
    const size_t nodesBefore = scene->getRootSceneNode()->numChildren();

    EXPECT_QOR_EXCEPTION(props().createProp("nothing_like_it", nullptr), "Can't find prop type: nothing_like_it");
    EXPECT_QOR_EXCEPTION(props().createProp("test_unknown_behaviour", nullptr),
                         "Unknown PropController class name: Bucket");
    // This type names no controller and its model is not a .mesh, so nothing could give the prop a
    // shape. That is caught by an assertion, whereas the two calls above throw.
    EXPECT_ASSERTION(props().createProp("test_model_alone", nullptr), "info->hasController()");

    EXPECT_TRUE(props().getProps().empty());
    EXPECT_TRUE(picking.added.empty());
    EXPECT_EQ(scene->getRootSceneNode()->numChildren(), nodesBefore);
}

TEST_F(PropManagerTest, FindsPropsOldestFirstAndPlacesByType)
{
    Prop* firstBench = props().createProp("park_bench", nullptr);
    Prop* bucket = props().createProp("bucket", nullptr);
    Prop* secondBench = props().createProp("park_bench", nullptr);
    PropPlace* park = props().addPropPlace(Game::PPT_PARK, nullptr);
    PropPlace* eating = props().addPropPlace(Game::PPT_EATING, nullptr);
    // A second eating place, so that the search by type below has two candidates and must return
    // the one added first.
    props().addPropPlace(Game::PPT_EATING, nullptr);

    EXPECT_EQ(props().findProp("park_bench"), firstBench);
    EXPECT_EQ(props().findProp("bucket"), bucket);
    EXPECT_EQ(props().findProp("cradle"), nullptr);
    // The list starts with a bucket in it on purpose: a search that cleared its output before
    // filling it would lose that entry and fail the comparison.
    std::list<Prop*> found{bucket};
    props().findPropsOfType("park_bench", found);
    EXPECT_EQ(found, (std::list<Prop*>{bucket, firstBench, secondBench})) << "appended, oldest first";
    EXPECT_EQ(props().findPropPlace(Game::PPT_EATING), eating);
    EXPECT_EQ(props().findPropPlace(Game::PPT_PARK), park);
    EXPECT_EQ(props().findPropPlace(Game::PPT_BABY), nullptr);
}

TEST_F(PropManagerTest, FreePlacesOfTheMaskShowTheirMarkers)
{
    PropPlace* eating = props().addPropPlace(Game::PPT_EATING, nullptr);
    PropPlace* baby = props().addPropPlace(Game::PPT_BABY, nullptr);
    PropPlace* freePark = props().addPropPlace(Game::PPT_PARK, nullptr);
    PropPlace* takenPark = props().addPropPlace(Game::PPT_PARK, nullptr);
    props().createProp("park_bench", nullptr)->place(takenPark);
    const std::vector<PropPlace*> places = {eating, baby, freePark, takenPark};
    struct Case
    {
        int mask;
        std::vector<bool> enabled; ///< eating, baby, free park, taken park
    };
    // The expectations follow from one bit per place type: 4 lights only the park, 5 = 4 + 1 adds
    // the eating place and 6 = 4 + 2 adds the baby place. The taken park stays dark under every
    // mask because a bench stands on it.
    const Case cases[] = {
        {5, {true, false, true, false}},  // a plate: the eating place and park places
        {6, {false, true, true, false}},  // a cradle
        {4, {false, false, true, false}}, // a bucket
    };
    for (const Case& c : cases)
    {
        // Switches all markers off first, so that one lit by the previous mask cannot pass for a
        // result of this one; the eating place lit by 5 must be dark for 6.
        props().showAllPlaces(false);
        props().showFreePlaces(true, c.mask);
        for (size_t i = 0; i < places.size(); ++i)
            EXPECT_EQ(places[i]->isEnabled(), c.enabled[i]) << "mask " << c.mask << " place " << i;
    }
    // The last mask, 4, left the free park lit, and 5 also contains the park's bit, so this call
    // has something to switch off.
    props().showFreePlaces(false, 5);
    EXPECT_FALSE(freePark->isPickable());
}

TEST_F(PropManagerTest, ADeletedPropLetsGoOfTheHoverThePickingAndThePropTool)
{
    Prop* prop = props().createProp("park_bench", nullptr);
    // Has to be fetched before the deletion. Afterwards both `prop` and `picked` point to deleted
    // objects and serve only as addresses to look up in the recorded lists.
    Game::ActiveEntity* picked = prop->getActiveEntity();
    props().deleteProp(prop);

    EXPECT_TRUE(contains(picking.propsRemoved, prop));
    EXPECT_TRUE(contains(picking.hoverCleared, picked));
    EXPECT_TRUE(contains(picking.removed, picked));
    EXPECT_TRUE(props().getProps().empty());
    EXPECT_ASSERTION(props().deleteProp(nullptr), "prop");
}

TEST_F(PropManagerTest, ADeletedPlaceTakesItsPropFirstAndLetsGoOfTheHover)
{
    // A bucket on a park's place: its deletion hands the park its workplace back.
    PropPlace* place = props().addPropPlace(Game::PPT_PARK, nullptr);
    EXPECT_TRUE(wasAddedForPicking(place, Game::PropManager::kPlacePickLayer));
    Workplace* wp = work().createWorkplace(Workplace::WT_PROP, nullptr);
    WorkTest::RecordingOwner park;
    // The park must be the listener before the bucket is placed: the bucket takes the workplace
    // over on placing and on leaving gives it back to the listener it found there.
    wp->setListener(&park);
    place->setWorkplace(wp);
    Prop* bucket = props().createProp("bucket", nullptr);
    bucket->place(place);
    // Proves that the bucket really took over. Without this the check for the park's return at the
    // end would also pass if the listener had never changed.
    ASSERT_NE(wp->getListener(), &park);

    props().deletePropPlace(place);

    EXPECT_TRUE(props().getProps().empty());
    EXPECT_TRUE(props().getPropPlaces().empty());
    EXPECT_TRUE(contains(picking.propsRemoved, bucket));
    EXPECT_TRUE(contains(picking.hoverCleared, static_cast<Game::ActiveEntity*>(place)));
    EXPECT_TRUE(contains(picking.removed, static_cast<Game::ActiveEntity*>(place)));
    // The workplace was made by the work manager and is still read here, so deleting a place must
    // leave its workplace alive.
    EXPECT_EQ(wp->getListener(), &park) << "the bucket's teardown ran before it went";
    EXPECT_ASSERTION(props().deletePropPlace(nullptr), "pp != NULL");
}

TEST_F(PropManagerTest, APlaceRegisteredWithAnEntranceTowardTheGraphIsJoinedToTheNearestEnabledNode)
{
    struct Case
    {
        const char* what;
        Vector2 at;       ///< the place, far from the other case's
        Vector2 nearest;  ///< the nearest enabled node
        Vector2 entrance; ///< where the entrance node comes
    };
    // In the first case the nearest enabled node is 4 away, so the entrance comes one unit along
    // the way, at (50, 51). In the second it is only 0.6 away, less than that step, so the
    // entrance stays on the place itself. Both cases share one graph, and the distance between
    // them keeps either from finding the other's nodes.
    const Case cases[] = {
        {"far: one step toward it", Vector2(50, 50), Vector2(50, 54), Vector2(50, 51)},
        {"within one: on the place", Vector2(150, 150), Vector2(150.6f, 150), Vector2(150, 150)},
    };
    for (const Case& c : cases)
    {
        // Only 0.2 from the place and so the closest node of all, but disabled: the search has to
        // pass over it.
        Game::NavNode* disabled = pathNode(c.at + Vector2(0.2f, 0));
        disabled->setEnabled(false);
        Game::NavNode* nearest = pathNode(c.nearest);
        // An enabled node somewhat farther off, which must stay unlinked; the entrance's links are
        // later compared with a list holding the nearest node alone.
        pathNode(c.nearest + Vector2(3, 0));
        PropPlace* place = props().addPropPlace(Game::PPT_BABY, nodeAt(Vector3(c.at.x, 0, c.at.y)));
        Ogre::SceneNode* iconNode = nodeAt(Vector3(c.at.x, 3, c.at.y));

        PropPlaceSite* site = props().registerPlace(place, true, iconNode);

        ASSERT_NE(site, nullptr);
        Workplace* wp = site->getWorkplace();
        EXPECT_EQ(site->getPlace(), place);
        EXPECT_EQ(place->getWorkplace(), wp);
        EXPECT_EQ(wp->getType(), Workplace::WT_PROP);
        EXPECT_TRUE(work().hasWorkplace(wp->getId()));
        ASSERT_NE(wp->getJobIcon(), nullptr);
        EXPECT_EQ(wp->getJobIcon()->getRootNode()->getParentSceneNode(), iconNode);
        ASSERT_EQ(wp->getEntries().size(), 1u) << c.what;
        Game::NavNode* entrance = wp->getEntries()[0]->getNavNode();
        EXPECT_EQ(entrance->getKind(), Game::NNK_ENTRANCE);
        EXPECT_TRUE(entrance->getPosition().positionEquals(c.entrance, 1e-4f))
            << c.what << ": " << entrance->getPosition();
        EXPECT_EQ(entrance->getLinks(), std::vector<Game::NavNode*>{nearest}) << c.what;
        // The link has to run both ways, so it is checked from the path node's side too.
        EXPECT_TRUE(contains(nearest->getLinks(), entrance));
        EXPECT_TRUE(contains(terrain->getNavGraph().getEntryNodes(), entrance));
        EXPECT_FALSE(wp->getEntries()[0]->isOrientationSet());
        EXPECT_EQ(props().getPlaceSites().back(), site);
    }
}

TEST_F(PropManagerTest, APlaceRegisteredWithoutTheFlagGetsAnEntryOnEachSideThatReachesAPath)
{
    // The place stands at (30, 30) turned a quarter: its candidates lie 1.5 away on the four sides.
    PropPlace* place = props().addPropPlace(Game::PPT_EATING, nodeAt(Vector3(30, 0, 30), 90.0f));
    pathNode(Vector2(32.5f, 30)); // 1.0 from the candidate east
    pathNode(Vector2(30, 27.0f)); // 1.5 from the candidate north: not closer
    Game::NavNode* road = new Game::NavNode(Vector2(28.0f, 30), Game::NNK_ROAD);
    terrain->addNavNode(road);                       // 0.5 from the candidate west
    // Lies 0.1 from the candidate at (30, 31.5). Unlike registration with the flag, this way of
    // joining does not skip disabled nodes.
    pathNode(Vector2(30, 31.6f))->setEnabled(false); // still joined: being disabled is not being away

    Workplace* wp = props().registerPlace(place, false, nullptr)->getWorkplace();

    std::vector<Vector2> entries;
    for (Game::Entry* entry : wp->getEntries())
        entries.push_back(entry->getPosition());
    ASSERT_EQ(entries.size(), 3u);
    const std::vector<Vector2> expected = {Vector2(30, 31.5f), Vector2(31.5f, 30), Vector2(28.5f, 30)};
    // The order of the entries is left open. As there are exactly three and three different points
    // are each found, no unexpected entry can be among them. The tolerance absorbs rounding from
    // the turned node.
    for (const Vector2& point : expected)
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const Vector2& e) {
            return e.positionEquals(point, 1e-4f);
        })) << point;
    // A road node serves as well as a path node, and only the entry on its own side is linked to
    // it.
    EXPECT_EQ(road->numLinks(), 1u);
}

TEST_F(PropManagerTest, APlaceNextToNothingWalkableGetsNoEntry)
{
    // About 99 units from the place, far out of reach of any of its four sides.
    pathNode(Vector2(80, 80));
    PropPlace* place = props().addPropPlace(Game::PPT_EATING, nodeAt(Vector3(10, 0, 10)));
    Workplace* wp = props().registerPlace(place, false, nullptr)->getWorkplace();
    EXPECT_TRUE(wp->getEntries().empty());
    EXPECT_TRUE(terrain->getNavGraph().getEntryNodes().empty());
    // Still just the one node: candidates that reach nothing must not leave entrance nodes behind
    // in the graph.
    EXPECT_EQ(terrain->getNavGraph().getNodes().size(), 1u);
    EXPECT_EQ(terrain->getNavGraph().getNodes()[0]->numLinks(), 0u);

    EXPECT_ASSERTION(props().registerPlace(nullptr, false, nullptr), "place");
    // With the only node disabled there is no enabled one to aim an entrance at. Registration with
    // the flag requires one and asserts, whereas without the flag a place may end up with no
    // entry.
    terrain->getNavGraph().getNodes()[0]->setEnabled(false);
    PropPlace* lonely = props().addPropPlace(Game::PPT_BABY, nullptr);
    EXPECT_ASSERTION(props().registerPlace(lonely, true, nullptr), "envNN");
}

TEST_F(PropManagerTest, PickingASiteFindsThePropStandingOnIt)
{
    // Both registrations below use the flag and so need an enabled node in the graph.
    pathNode(Vector2(0, 0));
    // Both places stand on the same spot, so the one ray passes through both and only the prop on
    // the second can make the difference.
    PropPlace* empty = props().addPropPlace(Game::PPT_BABY, nodeAt(Vector3(5, 0, 5)));
    PropPlace* taken = props().addPropPlace(Game::PPT_EATING, nodeAt(Vector3(5, 0, 5)));
    PropPlaceSite* emptySite = props().registerPlace(empty, true, nullptr);
    PropPlaceSite* takenSite = props().registerPlace(taken, true, nullptr);
    props().createProp("park_bench", nullptr)->place(taken);
    // No frame is rendered here, so the nodes' world transforms and bounds must be brought up to
    // date by hand before a ray is tested against them.
    scene->getRootSceneNode()->_update(true, false);
    const Ogre::Ray down(Vector3(5, 10, 5), Vector3::NEGATIVE_UNIT_Y);

    EXPECT_FALSE(emptySite->intersects(down));
    EXPECT_TRUE(takenSite->intersects(down));
    EXPECT_EQ(props().pickPropSite(down), takenSite);
    EXPECT_EQ(props().pickPropSite(Ogre::Ray(Vector3(50, 10, 5), Vector3::NEGATIVE_UNIT_Y)), nullptr);

    // A prop with nothing to pick does not belong on a site.
    storeType("test_unpickable", "misc_park_bench.mesh", "", false);
    Prop* unpickable = props().createProp("test_unpickable", nullptr);
    ASSERT_EQ(unpickable->getActiveEntity(), nullptr);
    unpickable->place(empty);
    EXPECT_ASSERTION(props().pickPropSite(down), "mpPropPlace->getPlacedProp()->getActiveEntity()");
}

TEST_F(PropManagerTest, TheManagerDetachesEveryPropBeforeDeletingIt)
{
    // Buckets at work on a registered place and on a park's place: the manager
    // goes first, and each workplace gets back the listener it had.
    pathNode(Vector2(0, 0));
    PropPlace* registered = props().addPropPlace(Game::PPT_PARK, nodeAt(Vector3(2, 0, 2)));
    Workplace* siteWp = props().registerPlace(registered, true, nullptr)->getWorkplace();
    PropPlace* parkPlace = props().addPropPlace(Game::PPT_PARK, nodeAt(Vector3(6, 0, 2)));
    Workplace* parkWp = work().createWorkplace(Workplace::WT_PROP, nullptr);
    WorkTest::RecordingOwner park;
    parkWp->setListener(&park);
    parkPlace->setWorkplace(parkWp);
    Prop* first = props().createProp("bucket", nullptr);
    Prop* second = props().createProp("bucket", nullptr);
    first->place(registered);
    second->place(parkPlace);
    // Both buckets must have set up their jobs first, or there would be nothing for the manager to
    // detach.
    ASSERT_NE(siteWp->getJob(), nullptr);
    ASSERT_NE(parkWp->getJob(), nullptr);
    // Collected while the props and places still exist; after the manager is gone these pointers
    // are only compared, not followed.
    std::vector<Game::ActiveEntity*> picked = {first->getActiveEntity(), second->getActiveEntity(), registered,
                                               parkPlace};

    // Replacing the manager with null destroys it, while the farm keeps its work manager, so both
    // workplaces can still be read below.
    farm->setPropManager(nullptr);

    // The registered place's workplace had no listener before its bucket came, so null is what it
    // gets back.
    EXPECT_EQ(siteWp->getListener(), nullptr);
    EXPECT_EQ(parkWp->getListener(), &park);
    for (Game::ActiveEntity* entity : picked)
        EXPECT_TRUE(contains(picking.hoverCleared, entity));
    // Being detached must not reach the park as finished work. It may have heard nothing at all,
    // hence the test for an empty list before its last event is read.
    EXPECT_TRUE(park.events.empty() || park.events.back().find("finished") == std::string::npos);
}

} // namespace
