// An animal's body in its yard beyond its steering: its collision dummy and
// the yard's list of them, free places and a worker's stand point, routes
// through a yard around the other animals, its sounds and the placement
// effect, its maintenance work, the debug label and its price.

#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/DebugLabel.h"
#include "game/animal/SteeringBehavior.h"
#include "game/animal/WorkerSightings.h"
#include "game/content/TileContent.h"
#include "game/core/AppConfig.h"
#include "game/core/DebugDrawRegistry.h"
#include "game/core/OgreUtils.h"
#include "game/core/TerrainFace.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/present/EffectManager.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/WorkerAssignment.h"
#include "platform/SoundEngine.h"
#include "qor/QorException.h"
#include "tests/game/animal/AnimalScene.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/game/animal/TemplateMaker.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreSceneNode.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::AnimalYard;
using Game::Dummy;

/// Where the dummy of the animal belongs: ahead of it by its template's distance.
Ogre::Vector2 expectedDummyPlace(const Animal& animal)
{
    // Recomputes the place from the animal's position, heading and template, so the test can
    // compare it with what the dummy reports. With a distance of 2, an animal at (1, 1) heading
    // (0, 1) has its dummy due at (1, 3).
    return animal.getPosition() + animal.getHeading() * animal.getTemplate().getMisc().moveDummyAlongDirection;
}

class AnimalBody : public AnimalTest::AnimalScene
{
protected:
    AnimalBody() : AnimalScene(23) {}

    /// Turns the animal's node to face the ground direction.
    static void face(Animal* animal, const Ogre::Vector2& heading)
    {
        // Sets the orientation on the scene node directly, without steering or an update, so the
        // heading is exactly the one a case asks for.
        animal->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(heading));
    }
};

// Follows one dummy through its cow's life in a yard: placed, walking, taken out, put back and
// dropped with the groups. The calf's dummy stays in the list meanwhile and shows where the cow's
// dummy stands in it.
TEST_F(AnimalBody, ASpeciesWithADummyCarriesItAheadAndItsYardListsIt)
{
    AnimalYard* yard = makeYard(6.0f, {"cow", "hen"});
    Animal* cow = make("cow", "brown");
    Animal* calf = make("cow", "spotted");
    Animal* hen = make("hen", "white");
    // Asking for the dummy of a species whose template uses none is a broken precondition and
    // asserts; it does not answer null.
    EXPECT_ASSERTION(hen->getDummy(), "getMisc().useDummy");
    Dummy* dummy = cow->getDummy();
    ASSERT_NE(dummy, nullptr);
    EXPECT_FLOAT_EQ(dummy->getRadius(), cow->getTemplate().getPhysics().boundingRadius);
    // The clearance is wider than the body by half its radius: a radius of 0.8 gives a clearance
    // of 1.2.
    EXPECT_FLOAT_EQ(dummy->getClearanceRadius(), 1.5f * dummy->getRadius());
    // With a distance of zero the dummy would sit on the cow itself, and both place checks below
    // would hold even if the template's distance were ignored.
    EXPECT_NE(cow->getTemplate().getMisc().moveDummyAlongDirection, 0.0f) << "the case needs a distance";

    place(cow, yard, Ogre::Vector2(-2.0f, 1.0f));
    place(hen, yard, Ogre::Vector2(2.0f, 1.0f));
    place(calf, yard, Ogre::Vector2(2.0f, -3.0f));
    // The list follows the order of placing. The hen came in between the two cows and adds no
    // entry, so the list has two dummies for three animals.
    ASSERT_EQ(yard->getDummies(), (std::vector<Dummy*>{dummy, calf->getDummy()}));
    AnimalTest::expectNear(dummy->getPosition(), expectedDummyPlace(*cow), "placed");

    // The dummy walks with its cow, always ahead of it.
    cow->getSteering().turnOn(Game::SteeringBehavior::SB_WANDER | Game::SteeringBehavior::SB_WALL_AVOIDANCE);
    // Kept so the test can show that the cow really moved; if she stood still, the last place
    // check would merely repeat the first one.
    const Ogre::Vector2 start = cow->getPosition();
    // Ninety frames of a thirtieth of a second make three seconds of walking, enough for the
    // distance asked for below.
    for (int frame = 0; frame < 90; ++frame)
        yard->update(1.0f / 30.0f);
    EXPECT_GT(cow->getPosition().distance(start), 0.1f);
    AnimalTest::expectNear(dummy->getPosition(), expectedDummyPlace(*cow), "walked");

    // Taken out, the cow's dummy leaves the list; put back, it joins its end.
    Game::AnimalMoverInterface::takeAnimal(cow);
    EXPECT_EQ(yard->getDummies(), std::vector<Dummy*>{calf->getDummy()});
    place(cow, yard, Ogre::Vector2(-3.0f, -3.0f));
    // The cow was first in the list and is now behind the calf: coming back appends her dummy and
    // does not restore its old rank.
    EXPECT_EQ(yard->getDummies(), (std::vector<Dummy*>{calf->getDummy(), dummy}));

    // A yard that drops its groups drops their dummies with them.
    yard->clearGroups();
    EXPECT_TRUE(yard->getDummies().empty());
}

// Drives one yard with three sightings of the same worker: while it is empty, with a cow inside,
// and after she has left. The repulsor should be made and moved in the middle step alone.
TEST_F(AnimalBody, AnEmptyYardLetsTheWorkersPassUntilAnAnimalComesIn)
{
    // The work manager is given the routes and the yard the work manager, so they are declared in
    // this order: locals are destroyed in reverse, and the yard goes while both are still there.
    Game::RouteManager routes;
    Game::WorkManager work(nullptr, &routes);
    AnimalYard yard(makeHome(), &work);
    fence(&yard, 6.0f, {"cow"});
    // Only the worker's address is used, as the key of his repulsor.
    static const char sWorker = 0;
    const Game::Worker* worker = reinterpret_cast<const Game::Worker*>(&sWorker);
    Game::WorkerSightings sightings;
    sightings.assign({{worker, Ogre::Vector2(1.0f, 1.0f), false}});
    Game::AffectorManager& affectors = *yard.getAffectorManager();
    // The sighting is handed to an empty yard, which must not make a repulsor out of it.
    yard.update(0.04f, &sightings);
    EXPECT_EQ(affectors.findWorkerRepulsor(worker), nullptr) << "nobody to make way";

    // The cow that comes in feels the worker standing beside her in the next update.
    Animal* cow = make("cow", "brown");
    place(cow, &yard, Ogre::Vector2(1.5f, 1.0f));
    sightings.assign({{worker, Ogre::Vector2(1.0f, 1.2f), false}});
    yard.update(0.04f, &sightings);
    Game::Affector* repulsor = affectors.findWorkerRepulsor(worker);
    ASSERT_NE(repulsor, nullptr);
    // The repulsor carries the second sighting, (1, 1.2), and not the earlier (1, 1): nothing of
    // what the empty yard was told has been kept.
    EXPECT_EQ(repulsor->getPosition(), Ogre::Vector2(1.0f, 1.2f));
    EXPECT_TRUE(cow->getAffectorProcessor().isInAffector(repulsor));

    // Taken out again, she leaves the yard to itself: the repulsor stays where it was.
    Game::AnimalMoverInterface::takeAnimal(cow);
    // The new sighting is far from the old one on purpose. A yard that still followed its workers
    // would move the repulsor to (-3, 2), and the position check below would notice.
    sightings.assign({{worker, Ogre::Vector2(-3.0f, 2.0f), true}});
    yard.update(0.04f, &sightings);
    EXPECT_EQ(affectors.findWorkerRepulsor(worker), repulsor);
    EXPECT_EQ(repulsor->getPosition(), Ogre::Vector2(1.0f, 1.2f));
    // Leaving the yard also ends the cow's own link to the repulsor, although the repulsor itself
    // lives on in the yard's manager.
    EXPECT_FALSE(cow->getAffectorProcessor().isInAffector(repulsor));
    // The local yard ends with this test, so the cow is handed to a yard made by the fixture and
    // is not left without a home.
    place(cow, makeYard(6.0f, {"cow"}), Ogre::Vector2::ZERO);
}

/// A tile content that keeps animals and counts how often it hears that they changed.
class CountingContentHome : public Game::TileContent, public Game::AnimalHome
{
public:
    Game::TileContentType getType() const override { return Game::TC_CORRAL; }
    void onWorkerArrived(Game::Job*, Game::Worker*) override {}
    void build(bool) override {}
    // Answers false even while a cow lives here. The test still expects each change to be
    // reported, so the report cannot depend on this answer.
    bool hasAnimals() const override { return false; }
    void onAnimalsChanged() override { ++changes; }

    int changes = 0;
};

TEST_F(AnimalBody, AHomeThatIsATileContentHearsEveryAnimalThatComesAndGoes)
{
    CountingContentHome corral;
    corral.setHeight(0.0f);
    // Declared after the corral because the yard keeps it as its home: the yard is then destroyed
    // first, while the home still exists.
    AnimalYard yard(&corral, nullptr);
    fence(&yard, 6.0f, {"cow"});
    Animal* cow = make("cow", "brown");
    place(cow, &yard, Ogre::Vector2::ZERO);
    EXPECT_EQ(corral.changes, 1);
    Game::AnimalMoverInterface::takeAnimal(cow);
    EXPECT_EQ(corral.changes, 2);
    place(cow, &yard, Ogre::Vector2(1.0f, 1.0f));
    EXPECT_EQ(corral.changes, 3);
    // A plain home is no content: nothing to refresh, and nothing breaks.
    AnimalYard* pen = makeYard(6.0f, {"cow"});
    Game::AnimalMoverInterface::takeAnimal(cow);
    place(cow, pen, Ogre::Vector2::ZERO);
    // Taking the cow out of the corral is the fourth change. Placing her in the pen adds none,
    // since the corral is no longer her home and the pen's home has nothing to tell.
    EXPECT_EQ(corral.changes, 4);
}

// Each case puts a resident cow in the middle of a new yard and searches it again and again for a
// second animal. The yard's size, the searcher's radius and the ignore flag decide whether a place
// exists and whether it may overlap the resident.
TEST_F(AnimalBody, FreePositionsKeepClearOfTheYardsDummiesUnlessTheyAreIgnored)
{
    struct Case
    {
        const char* what;
        float half;           ///< of the yard
        const char* searcher; ///< species whose radius is searched for
        bool ignoreDummies;
        bool found;          ///< in every try
        bool clearOfDummies; ///< every found place
    };
    const Case cases[] = {
        // A cow in the middle of a small yard leaves no room for another cow...
        {"cow beside a cow, small yard", 1.5f, "cow", false, false, true},
        // ...unless the search may ignore it.
        {"cow ignoring the cow", 1.5f, "cow", true, true, false},
        // A hen finds the corners of a wider yard, clear of the cow.
        {"hen beside a cow", 2.2f, "hen", false, true, true},
        {"hen in a big yard", 8.0f, "hen", false, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        AnimalYard* yard = makeYard(test.half, {"cow", "hen"});
        Animal* resident = make("cow", "brown");
        place(resident, yard, Ogre::Vector2::ZERO);
        // Comparing with a std::string compares the text; two const char pointers would compare
        // addresses. The look has to be one the species owns, hence the choice between spotted and
        // white.
        Animal* searcher = make(test.searcher, test.searcher == std::string("cow") ? "spotted" : "white");
        const Dummy& dummy = *resident->getDummy();
        bool anyInsideDummy = false;
        // One try could succeed or fail by luck of the place chosen. Forty tries make the result a
        // rule: found in all of them or in none.
        for (int i = 0; i < 40; ++i)
        {
            Ogre::Vector2 at;
            const bool found = searcher->findFreePosition(&at, yard, test.ignoreDummies);
            // The search never leaves the boundary pointing at its own copy of the list.
            EXPECT_EQ(yard->getBoundary()->getExtraDummies(), nullptr);
            // Asserts rather than expects, because after a wrong answer the place may never have
            // been written and the checks below would read it.
            ASSERT_EQ(found, test.found) << "try " << i;
            if (!found)
                continue;
            EXPECT_TRUE(isInsideBoundary(*yard->getBoundary(), at, searcher->getRadius())) << at;
            // Tests the found place with the searcher's own radius, so a place counts as clear
            // when the whole body fits beside the dummy, not just its centre.
            const bool clear = !Dummy::isCollidingAt(dummy, at, searcher->getRadius());
            if (test.clearOfDummies)
            {
                EXPECT_TRUE(clear) << at;
            }
            anyInsideDummy = anyInsideDummy || !clear;
        }
        // Applies to the case that ignores the cow. Some of its places may be clear by chance, so
        // it is enough that one of the forty overlaps her; if none did, the flag would have had no
        // effect.
        if (test.found && !test.clearOfDummies)
        {
            EXPECT_TRUE(anyInsideDummy) << "the ignored dummy still kept every place free";
        }
    }
    EXPECT_ASSERTION(Animal::findFreePosition(0.5f, nullptr, nullptr, false), "pAnimalYard");
}

// The offset is turned with the animal's heading, flattened to the ground and turned a further
// quarter to give the fixed side. The nearer-side option may swap this for the opposite point, and
// the facing leads from the chosen point back to the animal.
TEST_F(AnimalBody, AWorkerStandsBesideTheAnimalOnTheChosenSide)
{
    struct Case
    {
        const char* what;
        Ogre::Vector2 heading;
        Ogre::Vector3 offset;
        Ogre::Vector2 towards;
        bool nearest;
        Ogre::Vector2 point;
    };
    // With the animal at (2, 3) and an offset of length 1, the two sides facing +z are (2, 2) and
    // (2, 4). Seen from (2, 50) they are 48 and 46 away, so the nearer-side option takes (2, 4);
    // from (9, 3) both are equally far and the fixed side stays.
    const Ogre::Vector2 at(2.0f, 3.0f);
    const Case cases[] = {
        // Facing +z the offset (1, 0, 0) stays; the stand point lies a quarter turn off it.
        {"facing +z, fixed side", Ogre::Vector2(0, 1), Ogre::Vector3(1, 0, 0), Ogre::Vector2(2, 50), false,
         Ogre::Vector2(2, 2)},
        {"facing +z, nearer side", Ogre::Vector2(0, 1), Ogre::Vector3(1, 0, 0), Ogre::Vector2(2, 50), true,
         Ogre::Vector2(2, 4)},
        {"facing +z, tie takes the fixed side", Ogre::Vector2(0, 1), Ogre::Vector3(1, 0, 0), Ogre::Vector2(9, 3), true,
         Ogre::Vector2(2, 2)},
        // Facing +x the offset turns to (0, 0, -1).
        {"facing +x, fixed side", Ogre::Vector2(1, 0), Ogre::Vector3(1, 0, 0), Ogre::Vector2(50, 3), false,
         Ogre::Vector2(1, 3)},
        {"facing +x, nearer side", Ogre::Vector2(1, 0), Ogre::Vector3(1, 0, 0), Ogre::Vector2(50, 3), true,
         Ogre::Vector2(3, 3)},
        // The height of the offset plays no part, its length does.
        {"facing +z, long high offset", Ogre::Vector2(0, 1), Ogre::Vector3(2, 5, 0), Ogre::Vector2(2, -50), true,
         Ogre::Vector2(2, 1)},
    };
    AnimalYard* yard = makeYard(6.0f, {"cow"});
    Animal* cow = make("cow", "brown");
    place(cow, yard, at);
    for (const Case& test : cases)
    {
        // One cow serves all the cases, so she is turned again before each of them; her position
        // stays the same throughout.
        face(cow, test.heading);
        Ogre::Vector2 facing;
        const Ogre::Vector2 point = cow->getWorkerStandPoint(test.offset, test.towards, test.nearest, &facing);
        AnimalTest::expectNear(point, test.point, test.what);
        // The facing must be of unit length whatever the offset. In the last case the worker
        // stands at (2, 1), the way to the cow is (0, 2), and the facing is (0, 1).
        AnimalTest::expectNear(facing, (at - test.point).normalisedCopy(), test.what);
    }
}

// Sends a walker straight across the yard past a second cow, once with just its own dummy allowed
// and once with both. How close the route comes to the second dummy tells whether it went around
// or through.
TEST_F(AnimalBody, ARouteThroughTheYardGoesAroundAnimalsButTheAllowedOnes)
{
    // Flat ground for the route's corner curves.
    Game::Terrain ground;
    // Two triangles sharing the diagonal from (-50, -50) to (50, 50) make one flat square, large
    // enough to hold the whole yard.
    auto* a = new Game::TerrainFace;
    a->set(Ogre::Vector3(-50, 0, -50), Ogre::Vector3(50, 0, -50), Ogre::Vector3(50, 0, 50));
    auto* b = new Game::TerrainFace;
    b->set(Ogre::Vector3(-50, 0, -50), Ogre::Vector3(50, 0, 50), Ogre::Vector3(-50, 0, 50));
    ground.addFace(a);
    ground.addFace(b);
    ground.buildQuadTree(Ogre::AxisAlignedBox(-50, -1, -50, 50, 1, 50));
    // A corral's own grid of nodes one unit apart.
    auto graph = std::make_shared<Game::NavGraph>();
    // Thirteen by thirteen nodes, from -6 to 6 both ways, which keeps the grid inside the yard's
    // half width of 7.
    for (int x = -6; x <= 6; ++x)
        for (int y = -6; y <= 6; ++y)
            graph->addNode(
                new Game::NavNode(Ogre::Vector2(static_cast<float>(x), static_cast<float>(y)), Game::NNK_PATH));
    // The reach takes in the straight neighbours at 1 and the diagonal ones at about 1.414, but
    // not the next nodes at 2. The small addition keeps rounding from losing the diagonals.
    for (Game::NavNode* node : graph->getNodes())
        graph->connectNode(node, Game::NNK_PATH, std::sqrt(2.0f) + 0.01f);

    AnimalYard* yard = makeYard(7.0f, {"cow"});
    Animal* walker = make("cow", "brown");
    Animal* blocker = make("cow", "spotted");
    place(walker, yard, Ogre::Vector2(-5.0f, 0.0f));
    place(blocker, yard, Ogre::Vector2(0.0f, -0.3f));
    // Has to run before the home is given its graph: without one there is nothing to plan the
    // route with, and the call asserts.
    EXPECT_ASSERTION(walker->findRouteInYard(Ogre::Vector2(-5, 0), Ogre::Vector2(5, 0), {walker->getDummy()}),
                     "pRouteManager");
    static_cast<AnimalTest::PlainHome*>(yard->getHome())->setNavGraph(graph);

    // Measured from the dummy and not from the cow, because the dummy is the obstacle and stands
    // ahead of her.
    const Ogre::Vector2 blockedAt = blocker->getDummy()->getPosition();
    // Asks for the route from (-5, 0) to (5, 0) and returns the smallest distance of its points to
    // the blocking dummy. Without a route it returns the largest float, which would satisfy the
    // first comparison below, so the missing route is reported here as well.
    const auto closestPass = [&](const std::vector<Dummy*>& allowed) {
        std::unique_ptr<Game::Route> route(walker->findRouteInYard(Ogre::Vector2(-5, 0), Ogre::Vector2(5, 0), allowed));
        EXPECT_NE(route, nullptr);
        float closest = std::numeric_limits<float>::max();
        if (route)
            for (const Game::RoutePoint& point : route->getPoints())
                closest = std::min(closest, point.position.distance(blockedAt));
        return closest;
    };
    // Around the other cow, keeping its radius and the walker's clearance...
    EXPECT_GT(closestPass({walker->getDummy()}), blocker->getDummy()->getRadius());
    // ...or straight through it when it may be crossed.
    EXPECT_LT(closestPass({walker->getDummy(), blocker->getDummy()}), blocker->getDummy()->getRadius());

    Game::AnimalMoverInterface::takeAnimal(walker);
    // Out of its yard the walker needs another owner. The loose list keeps it alive for the last
    // call and deletes it afterwards.
    mLoose.emplace_back(walker);
    EXPECT_ASSERTION(walker->findRouteInYard(Ogre::Vector2(-5, 0), Ogre::Vector2(5, 0), {}), "mpAnimalHome");
}

TEST_F(AnimalBody, TheDebugLabelCountsItsLinesOnlyWhileSwitchedOnAndStartsEachFrameEmpty)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"});
    Animal* hen = make("hen", "white");
    place(hen, yard, Ogre::Vector2::ZERO);
    Game::DebugDrawRegistry& switches = Game::DebugDrawRegistry::single();

    // With the switch off the line is dropped, not stored for later: neither the text nor the
    // offset changes, and the line is still absent once the switch is on.
    hen->addLabelLine("off");
    EXPECT_EQ(hen->getLabel().getLineOffset(), Ogre::Vector2::ZERO);
    EXPECT_TRUE(hen->getLabel().getLines().empty());

    switches.setDebugDrawOn(Game::DebugLabel::kSwitch, true);
    hen->addLabelLine("distSq: 4");
    hen->addLabelLine("wander");
    // Each line moves the offset by one in y, so two lines leave it at 2, where a third would go.
    EXPECT_EQ(hen->getLabel().getLineOffset(), Ogre::Vector2(0.0f, 2.0f));
    EXPECT_EQ(hen->getLabel().getLines(), (std::vector<std::string>{"distSq: 4", "wander"}));
    EXPECT_EQ(hen->getLabel().getNode(), hen->getNode());
    // The animal's update empties the label, so text has to be added again in each frame in which
    // it should be seen.
    hen->update(0.01f);
    EXPECT_EQ(hen->getLabel().getLineOffset(), Ogre::Vector2::ZERO);
    EXPECT_TRUE(hen->getLabel().getLines().empty());
    // The registry is shared by the whole program, so the switch is turned off again for the tests
    // that follow.
    switches.setDebugDrawOn(Game::DebugLabel::kSwitch, false);
}

/// Records what the animal asks of its work.
class WorkLog : public Game::AnimalWork
{
public:
    // Holds the log by reference and writes to it even from the destructor, so the log must
    // outlive the work and with it the animal that owns the work.
    WorkLog(Animal* animal, std::vector<std::string>& log) : Game::AnimalWork(animal), mLog(log) {}
    ~WorkLog() override { mLog.push_back("deleted"); }
    void removeWorkplace() override { mLog.push_back("workplace back"); }
    void setIconShown(bool shown) override { mLog.push_back(shown ? "icon shown" : "icon hidden"); }
    bool isInProgress() const override { return inProgress; }

    bool inProgress = false;

private:
    std::vector<std::string>& mLog;
};

TEST_F(AnimalBody, AnAnimalInCareStaysInItsYardAndGivesItsWorkplaceBackWhenDestroyed)
{
    AnimalYard* yard = makeYard(5.0f, {"cow"});
    Animal* cow = make("cow", "brown");
    // Null is refused; an animal without work is one on which this was not called.
    EXPECT_ASSERTION(cow->setAnimalWork(nullptr), "work != NULL");
    std::vector<std::string> log;
    WorkLog* work = new WorkLog(cow, log);
    cow->setAnimalWork(work);
    EXPECT_EQ(cow->getAnimalWork(), work);
    place(cow, yard, Ogre::Vector2::ZERO);
    // One entry after both calls: the icon appears on placing, when the cow enters a yard, and not
    // when the work is attached.
    EXPECT_EQ(log, std::vector<std::string>{"icon shown"});

    // A worker is milking: the mover cannot lift the cow.
    work->inProgress = true;
    // The take is refused without an error, so a caller has to look at the yard afterwards. The
    // checks below show that nothing was half done: yard, visibility, picking and dummy are all as
    // before.
    Game::AnimalMoverInterface::takeAnimal(cow);
    EXPECT_EQ(cow->getYard(), yard);
    EXPECT_TRUE(cow->isVisible());
    EXPECT_TRUE(mPicks.removed.empty());
    EXPECT_EQ(yard->getDummies().size(), 1u);

    work->inProgress = false;
    Game::AnimalMoverInterface::takeAnimal(cow);
    EXPECT_EQ(cow->getYard(), nullptr);
    EXPECT_EQ(mPicks.removed.size(), 1u);
    EXPECT_EQ(log.back(), "icon hidden");

    // Clears the icon entries so that the final comparison covers the destruction and its exact
    // order.
    log.clear();
    Game::destroyAnimal(cow);
    // The workplace is given back while the work still exists, and then the work is deleted.
    // Destroying the animal does both, which shows that it owns its work.
    EXPECT_EQ(log, (std::vector<std::string>{"workplace back", "deleted"}));
}

/// The animals with the bundled effect templates, particles and sounds on a silent device.
class AnimalEffects : public AnimalTest::AnimalScene
{
protected:
    AnimalEffects() : AnimalScene(31) {}
    void SetUp() override
    {
        AnimalScene::SetUp();
        OrvalenTest::loadBundledParticles();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        Game::AppConfig config;
        // The silent device asks the lambda for the time whenever it needs it. No test here
        // changes mNow, so the clock stands still and a sound does not run out between two checks.
        mpHost->getSoundManager().init(config, OrvalenTest::dataDir() + "/",
                                       SoundEngine::createSilent([this]() { return mNow; }));
        mpEffects.reset(new Game::EffectManager);
        mpEffects->loadTemplates(OrvalenTest::dataDir() + "/scripts/game/effects.xml");
    }
    void TearDown() override
    {
        // The animals release their effects while the manager is there.
        mYards.clear();
        mLoose.clear();
        // Undoes the setup in reverse: the effects go before the host, whose sound manager they
        // play through, and the scene goes last.
        mpEffects.reset();
        mpHost.reset();
        AnimalScene::TearDown();
    }

    double mNow = 0.0;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<Game::EffectManager> mpEffects;
};

TEST_F(AnimalEffects, SoundsPlayFromTheSpeciesSoundMapAndGoWithTheAnimal)
{
    AnimalYard* yard = makeYard(5.0f, {"cow", "hen"});
    Animal* cow = make("cow", "brown");
    Animal* hen = make("hen", "white");
    place(cow, yard, Ogre::Vector2(1.0f, 2.0f));
    place(hen, yard, Ogre::Vector2(-1.0f, 2.0f));

    // A hen has no sound for either event, a cow one for a failed milking.
    hen->onIdle();
    hen->onFailedMaintain();
    cow->onIdle();
    EXPECT_EQ(mpEffects->getEffectCount(), 0u);
    // The name comes from the animal's own sound map, so the test does not depend on which sound
    // the template uses. An empty name would mean that no sound is mapped.
    const std::string refusal = cow->findSound(Animal::kFailedMaintainEvent);
    ASSERT_FALSE(refusal.empty());
    cow->onFailedMaintain();
    // An effect is looked up by its name and its owner together, so two cows refusing at once
    // would not share one.
    Game::Effect* fx = mpEffects->findEffect(refusal, cow);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->getSound()) << "the sound plays";
    cow->onFailedMaintain();
    EXPECT_EQ(mpEffects->getEffectCount(), 1u) << "the cow's effect is used again";

    // Gone with its cow: released, and no later animal finds it by address.
    Game::AnimalMoverInterface::takeAnimal(cow);
    mLoose.emplace_back(cow);
    // Destroys the cow at once, while the test still holds a pointer to her effect.
    mLoose.back().reset();
    EXPECT_TRUE(fx->isReleased());
    EXPECT_EQ(fx->getOwner(), nullptr);
    // A released effect stays with the manager until the next update, which is why it could still
    // be read above. Even an update of no time removes it, and fx must not be used from here on.
    mpEffects->update(0.0f);
    EXPECT_EQ(mpEffects->getEffectCount(), 0u);
}

/// The worker's side of a refusal: counts the refusals that ended.
class RefusedWorker : public Game::CorralVisitor
{
public:
    void onVisitStarted(Game::AnimalHome*) override {}
    void onRefusalEnded() override { ++refusalsEnded; }
    Animal* getAnimal() override { return nullptr; }
    Ogre::Vector2 getWorkerPosition() override { return Ogre::Vector2::ZERO; }
    Game::Dummy* getWorkerDummy() override { return nullptr; }

    int refusalsEnded = 0;
};

TEST_F(AnimalEffects, AGrazerRefusingItsWorkerPlaysItsRefusalSoundAndWaitsAfterwards)
{
    AnimalYard* yard = makeYard(5.0f, {"cow", "sheep"});
    RefusedWorker worker;
    for (const char* species : {"cow", "sheep"})
    {
        SCOPED_TRACE(species);
        const std::string look = species == std::string("cow") ? "brown" : "white";
        // Both sides of the conditional need one common type, and two sibling brain classes have
        // none until each is cast to the base.
        Game::Brain* brain = species == std::string("cow") ? static_cast<Game::Brain*>(new Game::CowBrain)
                                                           : static_cast<Game::Brain*>(new Game::SheepBrain);
        Animal* animal = AnimalTest::TemplateMaker(*sTemplates, mScene).makeAnimal(species, look, -1, brain);
        animal->setTraits(new Game::AnimalTraits(std::string(species) + "_" + look));
        mLoose.emplace_back(animal);
        place(animal, yard, Ogre::Vector2(species == std::string("cow") ? 2.0f : -2.0f, 0.0f));
        const std::string refusal = animal->findSound(Animal::kFailedMaintainEvent);
        ASSERT_FALSE(refusal.empty());
        EXPECT_EQ(mpEffects->findEffect(refusal, animal), nullptr);

        // The brain alone starts the refusal: this one call must both play the sound and queue the
        // two goals checked below.
        brain->setFailedMaintain(&worker, 2.0f, 3.0f);
        Game::Effect* fx = mpEffects->findEffect(refusal, animal);
        ASSERT_NE(fx, nullptr) << "the refusal is heard";
        EXPECT_TRUE(fx->getSound());
        ASSERT_EQ(brain->getSubgoals().size(), 2u);
        EXPECT_EQ(brain->getFrontSubgoal()->getName(), "GoalFailedMaintain");
        EXPECT_EQ(brain->getSubgoals().back()->getName(), "GoalWaitforMaintain");
        // Clears the goals while the worker is still alive. The animals outlive this test's local
        // worker, and goals left behind could still refer to it.
        brain->clearSubgoals("", true);
    }
    // Clearing the goals is not the end of a refusal, so the worker is told nothing for either
    // species.
    EXPECT_EQ(worker.refusalsEnded, 0);
}

TEST_F(AnimalEffects, PlacingWithTheEffectMarksThePlaceAndReusesTheAnimalsRunningEffect)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"}, 1.5f);
    Animal* hen = make("hen", "brown");
    Animal* other = make("hen", "white");
    place(other, yard, Ogre::Vector2(-2.0f, -2.0f));
    EXPECT_EQ(mpEffects->getEffectCount(), 0u) << "no effect unless asked";

    place(hen, yard, Ogre::Vector2(1.0f, 2.0f), true);
    Game::Effect* fx = mpEffects->findEffect(Game::AnimalMoverInterface::kPlaceEffect, hen);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->getNode(), nullptr);
    EXPECT_TRUE(fx->getNode()->getPosition().positionEquals(hen->getWorldPosition(), 1e-4f));
    EXPECT_TRUE(fx->getSound());

    Game::AnimalMoverInterface::takeAnimal(hen);
    place(hen, yard, Ogre::Vector2(-1.0f, 0.5f), true);
    // The lookup returns the same object and the count stays at one: placing again during a
    // running effect moves that effect and makes no second one.
    EXPECT_EQ(mpEffects->findEffect(Game::AnimalMoverInterface::kPlaceEffect, hen), fx);
    EXPECT_EQ(mpEffects->getEffectCount(), 1u);
    EXPECT_TRUE(fx->getNode()->getPosition().positionEquals(hen->getWorldPosition(), 1e-4f)) << "moved along";
}

/// Animals with the bundled design data, for their prices.
class AnimalPrices : public AnimalTest::AnimalScene
{
protected:
    // The design is loaded once for the whole suite, after the base has done its own suite setup;
    // the tests merely read it. The teardown runs the other way round.
    static void SetUpTestSuite()
    {
        AnimalScene::SetUpTestSuite();
        GameEnums::init();
        sData = new Game::GameDesignData;
        sData->loadDesign(OrvalenTest::dataDir() + "/scripts/game/");
    }
    static void TearDownTestSuite()
    {
        delete sData;
        sData = nullptr;
        AnimalScene::TearDownTestSuite();
    }

    static inline Game::GameDesignData* sData = nullptr;
};

TEST_F(AnimalPrices, AnAnimalCostsItsContentsPriceAtItsLevel)
{
    struct Case
    {
        const char* typeName;
        int level;
    };
    const Case cases[] = {{"cow_brown", 0}, {"cow_brown", 6}, {"cow_bull", 3}, {"sheep_black", 2}, {"hen_white", 5}};
    for (const Case& test : cases)
    {
        // A type name and a level are all a price needs, so no animal is built for the table.
        Game::AnimalTraits traits(test.typeName);
        traits.level = test.level;
        const Game::ContentTypeInfo* content = sData->getContentType(test.typeName);
        EXPECT_EQ(Game::getAnimalPrice(&traits), GameRules::getContentPrice(content, test.level))
            << test.typeName << " " << test.level;
    }
    // The level counts for corral animals.
    Game::AnimalTraits young("cow_brown");
    Game::AnimalTraits grown("cow_brown");
    grown.level = 6;
    // The table above compares two functions with each other and would hold even if both ignored
    // the level. This shows that the level really changes the price.
    EXPECT_NE(Game::getAnimalPrice(&young), Game::getAnimalPrice(&grown));
    Game::AnimalTraits unknown("cow_purple");
    EXPECT_QOR_EXCEPTION(Game::getAnimalPrice(&unknown), "Can't find content: cow_purple");

    // The mover sells by the sum.
    Animal* cow = make("cow", "brown");
    Animal* sheep = make("sheep", "black");
    // Gives the cow a level of her own, so a sum that used one level for the whole list would be
    // likely to show.
    cow->getTraits()->level = 4;
    EXPECT_EQ(Game::getAnimalsPrice({cow, sheep}),
              Game::getAnimalPrice(cow->getTraits()) + Game::getAnimalPrice(sheep->getTraits()));
    // An empty selection costs nothing and is no error.
    EXPECT_EQ(Game::getAnimalsPrice({}), 0);
}

} // namespace
