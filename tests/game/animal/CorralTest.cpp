// Corrals on the bundled farm: their fences laid out by plan shape, built
// by workers, their gates and mangers, the herd's care and young through
// the seasons, and a stocked corral made larger and smaller.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralFence.h"
#include "game/animal/CorralKind.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/animal/Goal.h"
#include "game/animal/HomeYardKeeper.h"
#include "game/content/TileContentPlan.h"
#include "game/core/ScenarioListener.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/Door.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/PickableRegistry.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerTask.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/CorralFarm.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using AnimalTest::CorralFarm;
using Game::Animal;
using Game::Corral;
using Game::CorralDoor;
using Game::CorralFencePart;
using Game::CorralFenceTile;
using Game::CorralManger;
using Game::TileContentPlan;

/// A worker in the corral as the corral sees him: writes down what it is told.
class RecordingVisitor : public Game::CorralVisitor
{
public:
    void onVisitStarted(Game::AnimalHome* home) override { visited.push_back(home); }
    void onRefusalEnded() override { ++refusalsEnded; }
    Animal* getAnimal() override { return nullptr; }
    Ogre::Vector2 getWorkerPosition() override { return Ogre::Vector2::ZERO; }
    Game::Dummy* getWorkerDummy() override { return nullptr; }
    void onCorralRebuilt() override
    {
        ++rebuilt;
        doorsWhenTold = corral ? corral->getDoors().size() : 0;
    }

    std::vector<Game::AnimalHome*> visited;
    int refusalsEnded = 0;
    int rebuilt = 0;
    const Corral* corral = nullptr;
    std::size_t doorsWhenTold = 0; ///< the corral's gates still stand when the visitor hears of the rebuild
};

/** An animal's goal that eats at a manger of its corral while it runs and
    gives the manger back when it is cancelled, as any goal that holds a
    manger must. */
class EatAtManger : public Game::Goal<Animal>
{
public:
    EatAtManger(Animal* owner, Corral& corral, int& released)
        : Game::Goal<Animal>(owner, "EatAtManger"), mCorral(corral), mReleased(released)
    {
        mpManger = mCorral.onAskForCorralManger(owner->getPosition());
    }
    void activate() override {}
    int process(float) override { return Game::GS_ACTIVE; }
    void cancel() override
    {
        if (!mpManger)
            return;
        mCorral.onLeaveCorralManger(mpManger);
        mpManger = nullptr;
        ++mReleased;
    }
    CorralManger* getManger() const { return mpManger; }

private:
    Corral& mCorral;
    int& mReleased;
    CorralManger* mpManger = nullptr;
};

int countParts(const Corral& corral, int kind)
{
    int count = 0;
    for (const auto& record : corral.getFenceTiles())
        for (const auto& part : record->getParts())
            count += part->kind == kind ? 1 : 0;
    return count;
}

std::vector<int> sidesOf(const std::vector<std::unique_ptr<CorralManger>>& mangers)
{
    std::vector<int> sides;
    for (const auto& manger : mangers)
        sides.push_back(manger->getSide());
    std::sort(sides.begin(), sides.end());
    return sides;
}

std::vector<int> sidesOf(const std::vector<std::unique_ptr<CorralDoor>>& doors)
{
    std::vector<int> sides;
    for (const auto& door : doors)
        sides.push_back(door->getSide());
    std::sort(sides.begin(), sides.end());
    return sides;
}

const Ogre::Entity* firstEntity(Ogre::SceneNode* node)
{
    return node->numAttachedObjects() > 0 ? static_cast<const Ogre::Entity*>(node->getAttachedObject(0)) : nullptr;
}

Ogre::Vector2 onGround(const Ogre::Vector3& point)
{
    return Ogre::Vector2(point.x, point.z);
}

} // namespace

// --- The fence by plan shape --------------------------------------------------------

namespace
{
struct FenceShape
{
    const char* name;
    std::vector<std::pair<int, int>> tiles;
    int posts;
    int planks;
    std::vector<int> mangerSides;
    std::vector<int> doorSides;
};
} // namespace

TEST_F(CorralFarm, TheFenceOfEveryShapeHasItsPostsPlanksGatesAndMangersWhereTheyBelong)
{
    // Sanity of the field set the shapes are laid on: x runs along side 0, y along side 1.
    ASSERT_EQ(tile(0, 0)->getNeighbour(0), tile(1, 0));
    ASSERT_EQ(tile(0, 0)->getNeighbour(1), tile(0, 1));

    const FenceShape shapes[] = {
        // Two tiles side by side: three border sides each, shared corners built twice.
        {"two along x", {{0, 0}, {1, 0}}, 8, 6, {1, 1, 3, 3}, {1, 3}},
        {"two along y", {{0, 0}, {0, 1}}, 8, 6, {1, 3}, {0, 2}},
        {"two by two", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 12, 8, {1, 1, 3, 3}, {0, 1, 2, 3}},
        {"two by three", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}, 16, 10, {1, 1, 3, 3}, {0, 0, 1, 2, 2, 3}},
        {"three by two",
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}},
         16,
         10,
         {1, 1, 1, 3, 3, 3},
         {0, 1, 1, 2, 3, 3}},
    };
    for (const FenceShape& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        Corral& corral = plan(shape.tiles, false);
        Game::Workplace* workplace = corral.getPlan()->getWorkplace();
        ASSERT_NE(workplace->getJob(), nullptr);
        const Game::Job& job = *workplace->getJob();
        EXPECT_EQ(job.getWorkType(), Game::W_BUILD_CORRAL);
        EXPECT_FALSE(corral.isOperational());

        EXPECT_EQ(countParts(corral, CorralFencePart::PK_POST), shape.posts);
        EXPECT_EQ(countParts(corral, CorralFencePart::PK_PLANK), shape.planks);
        EXPECT_EQ(static_cast<int>(job.getActivities().size()), shape.posts + shape.planks);
        EXPECT_EQ(sidesOf(corral.getMangers()), shape.mangerSides);
        EXPECT_EQ(sidesOf(corral.getDoors()), shape.doorSides);

        for (const auto& record : corral.getFenceTiles())
        {
            const Game::Tile* at = record->getTile();
            // A side is a border exactly when the tile beyond it is not the corral's.
            for (int side = 0; side < 4; ++side)
            {
                const Game::Tile* beyond = at->getNeighbour(side);
                EXPECT_EQ(record->hasSide(side), !beyond || beyond->getPlan() != at->getPlan()) << side;
            }
            int expectedId = Game::CorralFenceTile::kIdsPerTile * record->getIndex();
            for (const auto& part : record->getParts())
            {
                // Ids count up per tile from 10 x its index, and tag the part's activity.
                EXPECT_EQ(part->id, ++expectedId);
                ASSERT_NE(part->activity, nullptr);
                EXPECT_EQ(job.getActivityByTag(part->id), part->activity);
                ASSERT_EQ(part->activity->getSpots().size(), 1u);
                const Game::ActivitySpot& spot = *part->activity->getSpots().front();
                if (part->kind == CorralFencePart::PK_POST)
                {
                    // A post is hit where it stands, at the side's corner, and hidden until then.
                    EXPECT_EQ(part->activity->getInfo()->name, "corral_build_hit");
                    EXPECT_LT(spot.getPosition().distance(onGround(at->getCorner(part->side))), 1e-3f);
                    EXPECT_LT(onGround(part->builtNode->_getFullTransform() * Ogre::Vector3(3, 0, 3))
                                  .distance(spot.getPosition()),
                              1e-3f);
                    EXPECT_FALSE(firstEntity(part->builtNode)->isVisible());
                    EXPECT_EQ(firstEntity(part->builtNode)->getMesh()->getName(), "tilecontent_fence_pole.mesh");
                }
                else
                {
                    // A plank is hammered from the middle of its side, facing out, once both its posts stand.
                    EXPECT_EQ(part->activity->getInfo()->name, "corral_build_hammer");
                    const Ogre::Vector2 centre = onGround(at->getNode()->_getDerivedPosition());
                    const Ogre::Vector2 middle = (onGround(at->getCorner(part->side)) +
                                                  onGround(at->getCorner(CorralFenceTile::previousSide(part->side)))) *
                                                 0.5f;
                    EXPECT_LT(spot.getPosition().distance(middle), 1e-3f);
                    EXPECT_LT(spot.getDirection().distance((middle - centre).normalisedCopy()), 1e-3f);
                    std::vector<Game::Activity*> posts = {
                        record->findPart(CorralFencePart::PK_POST, part->side)->activity,
                        record->findPart(CorralFencePart::PK_POST, CorralFenceTile::previousSide(part->side))
                            ->activity};
                    EXPECT_EQ(part->activity->getPrerequisites(), posts);
                    EXPECT_EQ(firstEntity(part->builtNode)->getMesh()->getName(), "tilecontent_fence_edge1.mesh");
                }
            }
        }

        // Gates and mangers wait hidden for the fence; each gate opens a way in from the farm's roads.
        for (const auto& door : corral.getDoors())
        {
            EXPECT_FALSE(firstEntity(door->getNode())->isVisible());
            EXPECT_EQ(firstEntity(door->getNode())->getMesh()->getName(), "tilecontent_fence_doors.mesh");
            EXPECT_EQ(door->getNode()->getName().rfind("cdoor_", 0), 0u);
        }
        // A gate whose passage reaches no road still stands, without a way in.
        EXPECT_GE(workplace->getEntries().size(), 1u);
        EXPECT_LE(workplace->getEntries().size(), corral.getDoors().size());
        for (const Game::Entry* entry : workplace->getEntries())
        {
            EXPECT_GT(entry->getNavNode()->numLinks(), 0u);
            float nearest = 1e9f;
            for (const auto& door : corral.getDoors())
                nearest = std::min(nearest, onGround(door->getPosition()).distance(entry->getPosition()));
            EXPECT_LT(nearest, 1.0f) << "an entry away from every gate at " << entry->getPosition();
        }
        for (const auto& manger : corral.getMangers())
        {
            EXPECT_FALSE(firstEntity(manger->getNode())->isVisible());
            EXPECT_TRUE(manger->isFree());
            EXPECT_EQ(manger->getNode()->getName().rfind("manger_", 0), 0u);
        }
        manager->removePlan(corral.getPlan());
    }
}

TEST_F(CorralFarm, GatesAndMangersStandOnTheBorderOfTheirTiles)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    // The first tile's frame carries the offsets: mangers 2.5 in from the side's middle, turned with it.
    const Ogre::Quaternion turn = tile(0, 0)->getNode()->_getDerivedOrientation();
    const std::map<int, Ogre::Vector3> mangerOffset = {{1, Ogre::Vector3(0, 0, 2.5f)}, {3, Ogre::Vector3(0, 0, -2.5f)}};
    int index = 0;
    for (const auto& manger : corral.getMangers())
    {
        // Side 1 for both tiles first, then side 3.
        Game::Tile* at = index % 2 == 0 ? tile(0, 0) : tile(1, 0);
        const Ogre::Vector3 expected = at->getNode()->_getDerivedPosition() + turn * mangerOffset.at(manger->getSide());
        EXPECT_LT(manger->getPosition().distance(onGround(expected)), 1e-3f) << index;
        ++index;
    }
    // The gates hang between the two tiles, on their hinges of the side.
    const Ogre::Vector3 mid =
        (tile(0, 0)->getNode()->_getDerivedPosition() + tile(1, 0)->getNode()->_getDerivedPosition()) * 0.5f;
    ASSERT_EQ(corral.getDoors().size(), 2u);
    EXPECT_LT(corral.getDoors()[0]->getPosition().distance(mid + turn * Ogre::Vector3(0.863981f, 0, 2.95591f)), 1e-3f);
    EXPECT_LT(corral.getDoors()[1]->getPosition().distance(mid + turn * Ogre::Vector3(-0.863981f, 0, -2.95591f)),
              1e-3f);
    // A standing corral shows them and its finished fence.
    for (const auto& door : corral.getDoors())
        EXPECT_TRUE(firstEntity(door->getNode())->isVisible());
    for (const auto& record : corral.getFenceTiles())
        for (const auto& part : record->getParts())
        {
            EXPECT_EQ(part->activity, nullptr);
            EXPECT_TRUE(firstEntity(part->builtNode)->isVisible());
            if (part->kind == CorralFencePart::PK_PLANK)
            {
                EXPECT_EQ(firstEntity(part->builtNode)->getMesh()->getName(), "tilecontent_fence_edge5.mesh");
            }
        }
}

TEST_F(CorralFarm, WorkersRaiseTheFencePostsFirstAndTheFinishedCorralOpensItsGates)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, false);
    Game::Workplace* workplace = corral.getPlan()->getWorkplace();
    std::vector<Game::Worker*> workers = {hire(), hire()};
    for (Game::Worker* worker : workers)
    {
        Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
        ASSERT_NE(dynamic_cast<Game::GoRegularWorkAssignment*>(assignment), nullptr);
        worker->pushAssignment(assignment);
    }

    // While they work, a plank is never hammered before both its posts stand, and shows how far it got:
    // a level for each quarter of its hammering, and the whole plank once it is done.
    bool plankBeforePosts = false;
    std::set<int> plankLevels;
    const auto watch = [&] {
        for (const auto& record : corral.getFenceTiles())
            for (const auto& part : record->getParts())
            {
                if (part->kind != CorralFencePart::PK_PLANK)
                    continue;
                const std::string mesh = firstEntity(part->builtNode)->getMesh()->getName();
                plankLevels.insert(mesh.back() == 'h' ? mesh[mesh.size() - 6] - '0' : 0);
                if (part->activity && part->activity->getState() >= Game::AS_PROGRESS)
                    for (const Game::Activity* post : part->activity->getPrerequisites())
                        plankBeforePosts |= !post->isFinished();
            }
        return corral.isOperational();
    };
    ASSERT_TRUE(tickUntil(watch, 900.0f));
    EXPECT_FALSE(plankBeforePosts);
    EXPECT_EQ(plankLevels, (std::set<int>{1, 2, 3, 4, 5}));

    // Built: every part shown and done, the gates and mangers out, points earned for the fence.
    EXPECT_EQ(workplace->getJob(), nullptr);
    for (const auto& record : corral.getFenceTiles())
        for (const auto& part : record->getParts())
        {
            EXPECT_EQ(part->activity, nullptr) << part->id;
            EXPECT_TRUE(firstEntity(part->builtNode)->isVisible()) << part->id;
            if (part->kind == CorralFencePart::PK_PLANK)
            {
                EXPECT_EQ(firstEntity(part->builtNode)->getMesh()->getName(), "tilecontent_fence_edge5.mesh");
            }
        }
    for (const auto& door : corral.getDoors())
        EXPECT_TRUE(firstEntity(door->getNode())->isVisible());
    for (const auto& manger : corral.getMangers())
        EXPECT_TRUE(firstEntity(manger->getNode())->isVisible());
    ASSERT_EQ(events.earned.size(), 1u);
    EXPECT_GT(events.earned.front(), 0);
    // An empty standing corral asks for its animals and has no work to send anyone to.
    EXPECT_TRUE(corral.needsPropertiesChoice());
    EXPECT_TRUE(corral.acceptsProperties());
    EXPECT_EQ(workplace->createWorkerAssignment(), nullptr);
}

TEST_F(CorralFarm, ALoadedConstructionPicksItsPartsBackByTag)
{
    Corral& corral = plan({{0, 0}, {0, 1}}, false);
    Game::Job& job = *corral.getPlan()->getWorkplace()->getJob();
    Game::Activity* firstPost = corral.getFenceTiles().front()->getParts().front()->activity;

    // The same tiles build again over the saved job: every part finds its activity by its id.
    std::vector<std::unique_ptr<CorralFenceTile>> again;
    for (const auto& record : corral.getFenceTiles())
    {
        again.emplace_back(new CorralFenceTile(record->getTile(), record->getIndex()));
        again.back()->restoreParts(&job);
        ASSERT_EQ(again.back()->getParts().size(), record->getParts().size());
        auto mine = record->getParts().begin();
        for (const auto& part : again.back()->getParts())
        {
            EXPECT_EQ(part->id, (*mine)->id);
            EXPECT_EQ(part->activity, (*mine)->activity);
            ++mine;
        }
    }
    EXPECT_EQ(again.front()->getParts().front()->activity, firstPost);

    // A job that lacks the tag of a part is a broken save.
    Game::Job partial(Game::W_BUILD_CORRAL);
    CorralFenceTile lacking(tile(0, 0), 0);
    EXPECT_ASSERTION(lacking.restoreParts(&partial), "act != NULL");
    EXPECT_ASSERTION(CorralFenceTile(nullptr, 0), "tile != NULL");
}

// --- Mangers, gates and visitors ---------------------------------------------------------

TEST_F(CorralFarm, MangersGoToTheNearestAskerOneAtATime)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    const auto& mangers = corral.getMangers();
    ASSERT_EQ(mangers.size(), 4u);

    // The nearest free manger goes, each once; with all taken, nothing changes.
    CorralManger* near = corral.onAskForCorralManger(mangers[2]->getPosition() + Ogre::Vector2(0.1f, 0.0f));
    EXPECT_EQ(near, mangers[2].get());
    EXPECT_FALSE(near->isFree());
    CorralManger* next = corral.onAskForCorralManger(mangers[2]->getPosition());
    EXPECT_NE(next, near);
    EXPECT_NE(next, nullptr);
    EXPECT_NE(corral.onAskForCorralManger(Ogre::Vector2::ZERO), nullptr);
    EXPECT_NE(corral.onAskForCorralManger(Ogre::Vector2::ZERO), nullptr);
    EXPECT_EQ(corral.onAskForCorralManger(Ogre::Vector2::ZERO), nullptr);
    for (const auto& manger : mangers)
        EXPECT_FALSE(manger->isFree());

    // Left, it is free for the next one.
    corral.onLeaveCorralManger(near);
    EXPECT_TRUE(near->isFree());
    EXPECT_EQ(corral.onAskForCorralManger(Ogre::Vector2(1000.0f, 1000.0f)), near);

    // Only the corral's own mangers can be left.
    Corral& other = plan({{0, 2}, {1, 2}}, true);
    EXPECT_ASSERTION(corral.onLeaveCorralManger(other.getMangers().front().get()), "ownsManger(pCorralManger)");
    EXPECT_ASSERTION(corral.onLeaveCorralManger(nullptr), "pCorralManger");
}

TEST_F(CorralFarm, TheClosestGateOpensAndSwingsWithTheFrames)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    ASSERT_EQ(corral.getDoors().size(), 2u);
    CorralDoor* south = corral.getDoors()[1].get();
    const Ogre::Vector3 at = south->getPosition() + Ogre::Vector3(0.2f, 0.0f, 0.1f);
    EXPECT_EQ(corral.getClosestDoor(at), south);
    EXPECT_EQ(corral.getClosestDoor(onGround(at)), south);
    EXPECT_EQ(corral.getClosestDoor(onGround(corral.getDoors()[0]->getPosition())), corral.getDoors()[0].get());

    // The corral swings its gates with the frames from a gate's opening until all stand closed, and again
    // at the next opening after a still while.
    const Ogre::Quaternion closed = south->getNode()->getOrientation();
    for (int round = 0; round < 2; ++round)
    {
        south->open();
        EXPECT_FLOAT_EQ(south->getDoor().getOpenTimeLeft(), CorralDoor::kOpenSeconds) << round;
        EXPECT_TRUE(south->getDoor().isSwinging()) << round;
        EXPECT_TRUE(south->isMoving()) << round;
        Game::GameplayHub::single().updateAnimables(Game::Door::kSwingSeconds + 0.01f);
        EXPECT_FALSE(south->getDoor().isSwinging()) << round;
        EXPECT_FALSE(south->getNode()->getOrientation().equals(closed, Ogre::Radian(0.1f))) << round;
        for (float time = 0.0f; time < CorralDoor::kOpenSeconds + 2.0f * Game::Door::kSwingSeconds; time += 0.1f)
            Game::GameplayHub::single().updateAnimables(0.1f);
        EXPECT_TRUE(south->getNode()->getOrientation().equals(closed, Ogre::Radian(1e-3f))) << round;
        EXPECT_FALSE(south->isMoving()) << round;
        for (int still = 0; still < 3; ++still)
            Game::GameplayHub::single().updateAnimables(0.1f);
    }

    // A corral without gates has no closest gate.
    Corral bare;
    EXPECT_ASSERTION(bare.getClosestDoor(Ogre::Vector3::ZERO), "closestDoor");
}

TEST_F(CorralFarm, VisitorsAreListedOnceAndToldTheirVisitStarted)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    RecordingVisitor first;
    RecordingVisitor second;
    corral.startVisit(&first);
    corral.startVisit(&second);
    EXPECT_EQ(first.visited, std::vector<Game::AnimalHome*>{&corral});
    EXPECT_EQ(corral.getVisitors(), (std::list<Game::CorralVisitor*>{&first, &second}));
    EXPECT_ASSERTION(corral.startVisit(&first),
                     "find(mCorralVisitors.begin(), mCorralVisitors.end(), pCorralVisitor) == mCorralVisitors.end()");
    corral.endVisit(&first);
    EXPECT_EQ(corral.getVisitors(), std::list<Game::CorralVisitor*>{&second});
    EXPECT_ASSERTION(corral.startVisit(nullptr), "pCorralVisitor");
    EXPECT_ASSERTION(corral.endVisit(nullptr), "pCorralVisitor");
    EXPECT_ASSERTION(Corral::VisitorList(nullptr), "mpCorral");
    corral.endVisit(&second);
}

// --- The herd ---------------------------------------------------------------------------

namespace
{
struct CareCase
{
    const char* name;
    const char* typeName;
    int season; ///< -1 for an animal taken in outside a season start
    bool young;
    bool shorn;
    bool expectJob;
    bool expectFleece; ///< a sheep shows its fleece (the first model) afterwards
};
} // namespace

TEST_F(CorralFarm, EachAnimalGetsTheCareItsSpeciesSexAgeAndFleeceCallFor)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    const CareCase cases[] = {
        {"a mare is groomed", "horse_bay", -1, false, false, true, true},
        {"so is a stallion", "horse_stallion", 0, false, false, true, true},
        {"a cow is milked", "cow_brown", -1, false, false, true, true},
        {"a bull never is", "cow_bull", 0, false, false, false, true},
        {"a young cow is not yet", "cow_spotted", 0, true, false, false, true},
        {"a sheep taken in grows its fleece for shearing", "sheep_white", -1, false, true, true, true},
        {"every spring a shorn sheep does again", "sheep_black", 0, false, true, true, true},
        {"a sheep shorn in spring waits for the next", "sheep_white", 1, false, true, false, false},
        {"an unshorn one is shorn in summer", "sheep_ram", 1, false, false, true, true},
    };
    for (const CareCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::AnimalTraits* traits = new Game::AnimalTraits(c.typeName);
        Animal* animal = factory->createAnimalWithTraits(traits);
        ASSERT_NE(animal->getAnimalWork(), nullptr);
        animal->setYoung(c.young);
        if (c.shorn)
            animal->useSecondModel();
        corral.updateAnimalWork(animal, c.season);
        EXPECT_EQ(animal->getAnimalWork()->hasJob(), c.expectJob);
        if (c.expectJob)
        {
            EXPECT_EQ(animal->getAnimalWork()->getJob()->getWorkType(), Game::W_MAINTAIN_CORRAL);
        }
        EXPECT_EQ(animal->isFirstModelActive(), c.expectFleece);
        Game::destroyAnimal(animal);
    }
}

TEST_F(CorralFarm, BoughtAnimalsAreTakenIntoCareAndTheirIconsFollowTheCorral)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    Animal* cow = buy(corral, "cow_brown");
    Animal* bull = buy(corral, "cow_bull");
    ASSERT_TRUE(cow && bull);
    // The factory hands every animal it puts into a corral to the corral's care: milking for the cow only.
    EXPECT_TRUE(cow->getAnimalWork()->hasJob());
    EXPECT_FALSE(bull->getAnimalWork()->hasJob());

    // Each change of the herd turns every icon with the corral's first tile and sets it off by the first dummy.
    const Ogre::Vector3 offset = manager->getIconDirection() * herdOf(corral).front()->getDummy()->getRadius();
    for (const Animal* animal : herdOf(corral))
        EXPECT_LT(animal->getAnimalWork()->getIconOffset().distance(offset), 1e-4f);
    ASSERT_GE(events.populationChanges.size(), 2u);
    EXPECT_EQ(events.populationChanges.back(), &corral);
    EXPECT_FALSE(corral.isFull());
    EXPECT_FALSE(corral.needsPropertiesChoice());
    EXPECT_FALSE(corral.acceptsProperties());
}

TEST_F(CorralFarm, WorkersAreSentToTheFenceFirstAndThenToTheHerdsCare)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, false);
    Game::Workplace* workplace = corral.getPlan()->getWorkplace();
    std::vector<Game::Workplace*> offered;
    Corral::setAnimalWorkAssignmentMaker([&offered](Game::Workplace* wp) {
        offered.push_back(wp);
        return nullptr;
    });
    // The construction takes the worker while it is open, even with animals about.
    ASSERT_NE(buy(corral, "horse_bay"), nullptr);
    std::unique_ptr<Game::WorkerAssignment> build(workplace->createWorkerAssignment());
    EXPECT_NE(dynamic_cast<Game::GoRegularWorkAssignment*>(build.get()), nullptr);
    EXPECT_TRUE(offered.empty());
    // Without a job, a corral with animals offers their care; an empty one nothing.
    workplace->removeJob();
    EXPECT_EQ(workplace->createWorkerAssignment(), nullptr);
    EXPECT_EQ(offered, std::vector<Game::Workplace*>{workplace});
    Corral& empty = plan({{0, 2}, {1, 2}}, true);
    EXPECT_EQ(empty.getPlan()->getWorkplace()->createWorkerAssignment(), nullptr);
    EXPECT_EQ(offered.size(), 1u);
    Corral::setAnimalWorkAssignmentMaker(nullptr);
    EXPECT_EQ(workplace->createWorkerAssignment(), nullptr);
}

namespace
{
struct BirthCase
{
    const char* name;
    std::vector<std::pair<const char*, int>> herd; ///< type name and level, in the order bought
    const char* expectYoung;                       ///< type name of the young one, or null for none
    int expectLevel;
};
} // namespace

TEST_F(CorralFarm, SpringBringsAYoungOneOfTheBestDamAndTheLastSire)
{
    const BirthCase cases[] = {
        {"the first of the best ewes and the last ram",
         {{"sheep_white", 2}, {"sheep_black", 4}, {"sheep_white", 4}, {"sheep_ram", 3}, {"sheep_ram", 1}},
         "sheep_black",
         3},
        {"a bull of 3 and a cow of 4 give a calf of 4", {{"cow_spotted", 4}, {"cow_bull", 3}}, "cow_spotted", 4},
        {"a stallion and a mare", {{"horse_stallion", 0}, {"horse_grey", 1}}, "horse_grey", 1},
        {"no dam among males", {{"cow_bull", 2}, {"cow_bull", 2}}, nullptr, 0},
        {"no sire among females", {{"horse_bay", 2}, {"horse_grey", 2}}, nullptr, 0},
        {"one alone", {{"sheep_white", 2}}, nullptr, 0},
    };
    for (const BirthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Corral& corral = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
        for (const auto& bought : c.herd)
        {
            Animal* animal = buy(corral, bought.first);
            ASSERT_NE(animal, nullptr);
            animal->getTraits()->level = bought.second;
        }
        const std::vector<Animal*> before = herdOf(corral);
        corral.onSeasonStarted(season(0));
        const std::vector<Animal*> after = herdOf(corral);
        if (!c.expectYoung)
            EXPECT_EQ(after.size(), before.size());
        else
        {
            ASSERT_EQ(after.size(), before.size() + 1);
            const Animal* young = nullptr;
            for (const Animal* animal : after)
                if (std::find(before.begin(), before.end(), animal) == before.end())
                    young = animal;
            ASSERT_NE(young, nullptr);
            EXPECT_EQ(young->getTraits()->getTypeName(), c.expectYoung);
            EXPECT_EQ(young->getTraits()->level, c.expectLevel);
            EXPECT_TRUE(young->isYoung());
            EXPECT_FALSE(young->getTraits()->sex);
            EXPECT_FALSE(young->getAnimalWork()->hasJob());
        }
        manager->removePlan(corral.getPlan());
    }
}

TEST_F(CorralFarm, AYoungOneGrowsUpAtTheSpringAfterItsBirth)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    buy(corral, "cow_brown");
    buy(corral, "cow_bull");
    corral.onSeasonStarted(season(0));
    std::vector<Animal*> herd = herdOf(corral);
    ASSERT_EQ(herd.size(), 3u);
    Animal* calf = herd.back()->isYoung() ? herd.back() : herd[1];
    ASSERT_TRUE(calf->isYoung());

    // Through its first summer it stays young and untended; the next spring it is grown and milked.
    corral.onSeasonStarted(season(1));
    EXPECT_TRUE(calf->isYoung());
    EXPECT_FALSE(calf->getAnimalWork()->hasJob());
    corral.onSeasonStarted(season(0));
    EXPECT_FALSE(calf->isYoung());
    EXPECT_TRUE(calf->getAnimalWork()->hasJob());
}

TEST_F(CorralFarm, AFullHerdHasNoYoungEvenWhenTheCorralWasMadeSmallerThanIt)
{
    // Four tiles hold fourteen sheep: with fourteen the corral is full and no lamb comes.
    Corral& big = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
    EXPECT_EQ(big.getCapacity("sheep"), 14);
    buy(big, "sheep_ram");
    for (int i = 1; i < 14; ++i)
        ASSERT_NE(buy(big, i % 2 ? "sheep_white" : "sheep_black"), nullptr) << i;
    EXPECT_TRUE(big.isFull());
    big.onSeasonStarted(season(0));
    EXPECT_EQ(herdOf(big).size(), 14u);

    // Shrunk to two tiles (room for six), the fourteen stay and still breed no more.
    TileContentPlan* plan = big.getPlan();
    ASSERT_TRUE(TileContentPlan::canResize(1, false, plan->getTiles(), Game::TC_CORRAL));
    plan->resize(1, false);
    ASSERT_EQ(plan->getTiles().size(), 2u);
    EXPECT_EQ(herdOf(big).size(), 14u);
    EXPECT_TRUE(big.computeFull());
    EXPECT_TRUE(big.isFull());
    big.onSeasonStarted(season(0));
    EXPECT_EQ(herdOf(big).size(), 14u);
}

TEST_F(CorralFarm, ResizingAStockedCorralKeepsTheHerdAndLetsGoOfTheOldGatesAndMangersFirst)
{
    Corral& corral = plan({{0, 0}, {1, 0}}, true);
    TileContentPlan* plan = corral.getPlan();
    for (const char* typeName : {"sheep_white", "sheep_black", "sheep_ram", "sheep_white"})
        ASSERT_NE(buy(corral, typeName), nullptr);
    std::vector<Animal*> herd = herdOf(corral);

    // Some of the herd eat at mangers, and a worker is in the corral.
    int released = 0;
    std::vector<EatAtManger*> eating;
    for (Animal* sheep : herd)
    {
        eating.push_back(new EatAtManger(sheep, corral, released));
        sheep->getBrain()->addSubgoal(eating.back());
    }
    int held = 0;
    for (const EatAtManger* goal : eating)
        held += goal->getManger() ? 1 : 0;
    EXPECT_EQ(held, 4);
    RecordingVisitor worker;
    worker.corral = &corral;
    corral.startVisit(&worker);

    struct Step
    {
        const char* name;
        int side;
        bool grow;
        std::size_t tiles;
        std::size_t mangers;
    };
    for (const Step& step :
         {Step{"grown", 1, true, 4, 4}, Step{"shrunk", 0, false, 2, 2}, Step{"grown again", 0, true, 4, 4}})
    {
        SCOPED_TRACE(step.name);
        const int toldBefore = worker.rebuilt;
        ASSERT_TRUE(TileContentPlan::canResize(step.side, step.grow, plan->getTiles(), Game::TC_CORRAL));
        plan->resize(step.side, step.grow);
        ASSERT_EQ(plan->getTiles().size(), step.tiles);

        // The worker heard of it while the old gates still stood; the goals gave their mangers back first.
        EXPECT_EQ(worker.rebuilt, toldBefore + 1);
        EXPECT_GT(worker.doorsWhenTold, 0u);
        EXPECT_EQ(released, held);
        for (const auto& manger : corral.getMangers())
            EXPECT_TRUE(manger->isFree());

        // The fence starts over on the new tiles, nothing of it built.
        EXPECT_FALSE(corral.isOperational());
        ASSERT_NE(plan->getWorkplace()->getJob(), nullptr);
        EXPECT_EQ(plan->getWorkplace()->getJob()->getWorkType(), Game::W_BUILD_CORRAL);
        EXPECT_EQ(corral.getFenceTiles().size(), step.tiles);
        for (const auto& record : corral.getFenceTiles())
            for (const auto& part : record->getParts())
                EXPECT_NE(part->activity, nullptr);
        for (const auto& door : corral.getDoors())
            EXPECT_FALSE(firstEntity(door->getNode())->isVisible());
        EXPECT_GE(plan->getWorkplace()->getEntries().size(), 1u);
        EXPECT_LE(plan->getWorkplace()->getEntries().size(), corral.getDoors().size());

        // The herd is all there, inside the new fence.
        EXPECT_EQ(herdOf(corral), herd);
        for (const Animal* sheep : herd)
            EXPECT_TRUE(Game::isInsideBoundary(*corral.getAnimalYard()->getBoundary(), sheep->getPosition(),
                                               sheep->getRadius() * 0.99f))
                << sheep->getPosition();

        // The herd roams the new corral, and a manger goes to an asker again.
        tickUntil([] { return false; }, 5.0f);
        eating.clear();
        released = 0;
        for (Animal* sheep : herd)
        {
            eating.push_back(new EatAtManger(sheep, corral, released));
            sheep->getBrain()->addSubgoal(eating.back());
        }
        held = 0;
        for (const EatAtManger* goal : eating)
            held += goal->getManger() ? 1 : 0;
        EXPECT_EQ(held, static_cast<int>(std::min(step.mangers, herd.size())));
    }
    corral.endVisit(&worker);
    manager->removePlan(plan);
}

TEST_F(CorralFarm, ASeasonStartEndsTheHerdsGoalsSoThatTheyGiveBackWhatTheyHold)
{
    Corral& corral = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
    for (const char* typeName : {"cow_brown", "cow_spotted", "cow_bull"})
        ASSERT_NE(buy(corral, typeName), nullptr);
    const std::vector<Animal*> herd = herdOf(corral);

    // Two eat at mangers, the third refuses a worker, who waits until the refusal is over.
    int released = 0;
    for (Animal* cow : {herd[0], herd[1]})
    {
        auto* eating = new EatAtManger(cow, corral, released);
        cow->getBrain()->addSubgoal(eating);
        ASSERT_NE(eating->getManger(), nullptr);
    }
    RecordingVisitor worker;
    herd[2]->getBrain()->setFailedMaintain(&worker, 30.0f, 10.0f);
    herd[2]->getBrain()->process(kFrame);
    ASSERT_EQ(herd[2]->getBrain()->getFrontSubgoal()->getName(), "GoalFailedMaintain");

    corral.onSeasonStarted(season(1));
    EXPECT_EQ(released, 2);
    for (const auto& manger : corral.getMangers())
        EXPECT_TRUE(manger->isFree());
    EXPECT_EQ(worker.refusalsEnded, 1);
    // Each chose anew, none of the old goals left.
    for (const Animal* cow : herd)
    {
        const Game::Brain* brain = cow->getBrain();
        ASSERT_FALSE(brain->getSubgoals().empty()) << cow->getTypeName();
        for (const Game::Goal<Animal>* goal : brain->getSubgoals())
            for (const char* old : {"EatAtManger", "GoalFailedMaintain", "GoalWaitforMaintain"})
                EXPECT_NE(goal->getName(), old) << cow->getTypeName();
    }
}

TEST_F(CorralFarm, ABullWalkingItsCorralsRoutesKeepsItsRadiusOffTheFence)
{
    // The walking grid lies a unit inside the fence, less than a bull's radius.
    Corral& corral = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
    Animal* bull = buy(corral, "cow_bull");
    ASSERT_NE(bull, nullptr);
    ASSERT_GT(bull->getRadius(), 1.0f);
    const Game::Boundary& fence = *corral.getAnimalYard()->getBoundary();
    herdsRoam = true;
    corral.onSeasonStarted(season(1));

    float nearest = std::numeric_limits<float>::max();
    float travelled = 0.0f;
    Ogre::Vector2 last = bull->getPosition();
    tickUntil(
        [&] {
            for (const Game::Wall& wall : fence.getWalls())
            {
                const Ogre::Vector2 along = wall.to - wall.from;
                const float t = Ogre::Math::Clamp(
                    (bull->getPosition() - wall.from).dotProduct(along) / along.squaredLength(), 0.0f, 1.0f);
                nearest = std::min(nearest, bull->getPosition().distance(wall.from + along * t));
            }
            travelled += last.distance(bull->getPosition());
            last = bull->getPosition();
            return false;
        },
        600.0f);
    EXPECT_GE(nearest, bull->getRadius() - 1e-3f);
    EXPECT_GT(travelled, 20.0f) << "the bull did not walk about";
}

TEST_F(CorralFarm, EveryGrazerOfASmallCorralWalksAboutWithinASeason)
{
    // Two tiles are so narrow that the room kept round the other bodies
    // closes the walking grid between them; the animals walk all the same.
    struct Herd
    {
        const char* name;
        std::vector<const char*> typeNames;
    };
    const Herd herds[] = {
        {"sheep", {"sheep_white", "sheep_black", "sheep_white", "sheep_ram"}},
        {"horses", {"horse_bay", "horse_grey", "horse_stallion"}},
    };
    herdsRoam = true;
    for (const Herd& herd : herds)
    {
        SCOPED_TRACE(herd.name);
        Corral& corral = plan({{0, 0}, {1, 0}}, true);
        for (const char* typeName : herd.typeNames)
            ASSERT_NE(buy(corral, typeName), nullptr);
        corral.onSeasonStarted(season(1));
        const std::vector<Animal*> animals = herdOf(corral);
        ASSERT_EQ(animals.size(), herd.typeNames.size());

        std::vector<Ogre::Vector2> last;
        for (const Animal* animal : animals)
            last.push_back(animal->getPosition());
        std::vector<float> movingSeconds(animals.size(), 0.0f);
        tickUntil(
            [&] {
                for (std::size_t i = 0; i < animals.size(); ++i)
                {
                    if (animals[i]->getPosition() != last[i])
                        movingSeconds[i] += kFrame;
                    last[i] = animals[i]->getPosition();
                }
                return false;
            },
            550.0f);
        for (std::size_t i = 0; i < animals.size(); ++i)
            EXPECT_GT(movingSeconds[i], 10.0f) << animals[i]->getTypeName() << " " << i;
        manager->removePlan(corral.getPlan());
    }
}

TEST_F(CorralFarm, AHerdLivesThroughAYearInsideItsFenceAndGrowsWithinItsCapacity)
{
    Corral& corral = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
    for (const char* typeName : {"cow_brown", "cow_spotted", "cow_brown", "cow_bull"})
        ASSERT_NE(buy(corral, typeName), nullptr);
    const int capacity = corral.getCapacity("cow");
    ASSERT_EQ(capacity, 7);
    const auto allInside = [&] {
        for (const Animal* cow : herdOf(corral))
            if (!Game::isInsideBoundary(*corral.getAnimalYard()->getBoundary(), cow->getPosition(),
                                        cow->getRadius() * 0.99f))
                return false;
        return true;
    };

    // Years of springs and summers: the herd roams, is milked where it may be, and calves come until it is full.
    for (int year = 0; year < 4; ++year)
        for (int seasonIndex : {0, 1})
        {
            SCOPED_TRACE("year " + std::to_string(year) + " season " + std::to_string(seasonIndex));
            corral.onSeasonStarted(season(seasonIndex));
            EXPECT_FALSE(tickUntil([&] { return !allInside(); }, 20.0f));
            const std::vector<Animal*> herd = herdOf(corral);
            EXPECT_LE(static_cast<int>(herd.size()), capacity);
            for (const Animal* cow : herd)
                EXPECT_EQ(cow->getAnimalWork()->hasJob(), !cow->isYoung() && !cow->getTraits()->sex)
                    << cow->getTraits()->getTypeName();
        }
    EXPECT_EQ(static_cast<int>(herdOf(corral).size()), capacity);
    EXPECT_TRUE(corral.isFull());
}

TEST_F(CorralFarm, ACorralThroughASeasonFeedsAtItsMangersBreedsWithinItsCapacityAndHasACowMilked)
{
    Corral& corral = plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
    for (const char* typeName : {"cow_brown", "cow_spotted", "cow_bull"})
        ASSERT_NE(buy(corral, typeName), nullptr);
    Game::Workplace* workplace = corral.getPlan()->getWorkplace();
    Corral::setAnimalWorkAssignmentMaker(&Game::GoAnimalWorkAssignment::makeWaiting);
    herdsRoam = true;

    // Spring: the herd is restarted, a calf comes, and the grown cows want milking.
    corral.onSeasonStarted(season(0));
    std::vector<Animal*> herd = herdOf(corral);
    ASSERT_EQ(herd.size(), 4u);
    EXPECT_LE(static_cast<int>(herd.size()), corral.getCapacity("cow"));
    Animal* calf = herd.back();
    ASSERT_TRUE(calf->isYoung());
    Animal* cow = herd.front();
    ASSERT_EQ(cow->getTraits()->getTypeName(), "cow_brown");

    // Two of the herd feed at the mangers nearest them meanwhile.
    int released = 0;
    std::vector<EatAtManger*> eating;
    for (Animal* animal : {herd[1], herd[2]})
    {
        eating.push_back(new EatAtManger(animal, corral, released));
        animal->getBrain()->addSubgoal(eating.back());
        EXPECT_NE(eating.back()->getManger(), nullptr);
    }

    // The corral sends a worker to wait by its gate; sent on to the brown cow, he milks it.
    Game::Worker* worker = hire();
    worker->getTraits()->setSkillLevel(Game::S_ANIMALS, 2);
    Game::WorkerAssignment* offered = workplace->createWorkerAssignment();
    auto* care = dynamic_cast<Game::GoAnimalWorkAssignment*>(offered);
    ASSERT_NE(care, nullptr);
    worker->pushAssignment(offered);
    const auto waiting = [&] {
        return worker->getCurrentAssignment() == care && care->getWorkPhase() == Game::WorkerTask::TK_IDLE;
    };
    ASSERT_TRUE(tickUntil(waiting, 120.0f));
    care->checkAnimal(cow);
    ASSERT_EQ(care->getAnimal(), cow);
    const auto inside = [&] {
        for (const Animal* animal : herdOf(corral))
            if (!Game::isInsideBoundary(*corral.getAnimalYard()->getBoundary(), animal->getPosition(),
                                        animal->getRadius() * 0.99f))
                return false;
        return true;
    };
    bool allInside = true;
    ASSERT_TRUE(tickUntil(
        [&] {
            allInside &= inside();
            return !cow->getAnimalWork()->hasJob() && waiting();
        },
        400.0f));
    EXPECT_TRUE(allInside);
    ASSERT_EQ(events.produced.size(), 1u);
    EXPECT_EQ(events.produced.front().first, Game::GameDesignData::single().getContentType("cow_brown"));
    EXPECT_TRUE(herd[1]->getAnimalWork()->hasJob()) << "the other cow waits for its turn";
    EXPECT_FALSE(calf->getAnimalWork()->hasJob());

    // The mangers go back as the feeding ends; summer brings the milking back and no calf.
    for (std::size_t i = 0; i < eating.size(); ++i)
        herd[i + 1]->getBrain()->clearSubgoals("EatAtManger", false);
    EXPECT_EQ(released, 2);
    for (const auto& manger : corral.getMangers())
        EXPECT_TRUE(manger->isFree());
    corral.onSeasonStarted(season(1));
    EXPECT_EQ(herdOf(corral).size(), 4u);
    EXPECT_TRUE(cow->getAnimalWork()->hasJob());
    EXPECT_TRUE(calf->isYoung());

    worker->cancelAssignment(true);
    ASSERT_TRUE(tickUntil([&] { return worker->getCurrentAssignment() != care; }, 60.0f));
    EXPECT_TRUE(corral.getVisitors().empty());
    EXPECT_EQ(workplace->getNumWorkersOnPlace(), 0);
    Corral::setAnimalWorkAssignmentMaker(nullptr);
}
