// Coops on the farm that comes with the game: built in stages, their flock
// renewed with the seasons, their care clock asking for the keeper, and
// their keeper feeding the flock and collecting the eggs.

#include "game/animal/AffectorManager.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Coop.h"
#include "game/animal/CoopKind.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/work/Activity.h"
#include "game/work/ActivityModes.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/HomeAnimalsScene.h"
#include "tests/game/animal/NoPicking.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Game::Coop;
using Game::TileContentPlan;

/// The same turn, whatever the length and sign of either quaternion.
bool sameTurn(Ogre::Quaternion a, Ogre::Quaternion b)
{
    a.normalise();
    b.normalise();
    return std::abs(std::abs(a.Dot(b)) - 1.0f) < 1e-5f;
}

/// What the gameplay hub reports of the coops' eggs, points and posted jobs.
class CoopEvents : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        produced.emplace_back(product, amount);
    }
    void onPointsEarned(int points, const Ogre::Vector3&) override { points_.push_back(points); }
    void onJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2&) override
    {
        posted.push_back(workType);
        postedNames.push_back(nameKey);
    }

    std::vector<std::pair<const Game::ContentTypeInfo*, int>> produced;
    std::vector<int> points_;
    std::vector<int> posted;
    std::vector<std::string> postedNames; ///< the language keys of the posted jobs' names
};

/** The bundled farm with its tile contents, the bundled animals, the design
    database and activities, a yard manager with the homes' keeper over it,
    and coops made by the tile-content factory. */
class CoopFarm : public AnimalTest::HomeAnimalsScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        openHomesFarm({"models/tilecontent"}, scenario, events, 17);
        keepFactoryAnimals(picks);
        coops.reset(new Game::CoopKind(picks));
        hens = mData.getContentType("hen_white");
        ASSERT_NE(hens, nullptr);
    }
    void TearDown() override
    {
        manager.reset();
        coops.reset();
        releaseAnimals();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Game::Tile* tile(int fieldSet, int x, int y) const { return mpTerrain->getTile(fieldSet, x, y); }

    static Game::TileContentProperties* choice(const Game::ContentTypeInfo* item)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(item);
        return props;
    }
    static Coop& coopOf(const TileContentPlan* plan) { return dynamic_cast<Coop&>(*plan->getContent()); }

    /// A coop on the tile, standing at once (as a scenario places one) or planned for building.
    Coop& placeCoop(Game::Tile* at, const Game::ContentTypeInfo* item, bool built = true)
    {
        return coopOf(manager->createPlans({at}, Game::TC_COOP, item ? choice(item) : nullptr, built).front());
    }

    /// The worker goes to the workplace as the player sends him there.
    static void send(Game::Worker* worker, Game::Workplace* workplace)
    {
        Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        worker->pushAssignment(assignment);
    }

    /// The workplace gives up the job it holds, if any.
    static void dropJob(const Coop& coop)
    {
        if (coop.getPlan()->getWorkplace()->getJob())
            coop.getPlan()->getWorkplace()->removeJob();
    }

    /// The number of animals in the coop's group of the name.
    static std::size_t groupSize(const Coop& coop, const std::string& name)
    {
        const Game::AnimalGroup* group = coop.getAnimalYard()->getGroupManager()->findGroup(name);
        return group ? group->getAnimals().size() : 0;
    }

    /// The type names of the job's activities in order.
    static std::vector<std::string> activityNames(const Game::Job& job)
    {
        std::vector<std::string> names;
        for (const Game::Activity* activity : job.getActivities())
            names.push_back(activity->getInfo()->name);
        return names;
    }

    /// A hired worker of the dexterity.
    Game::Worker* keeperOfDexterity(int dexterity)
    {
        Game::Worker* worker = hire();
        mTraits.back()->setBaseAttributes(4, dexterity, 4);
        mTraits.back()->updateAttributes();
        EXPECT_EQ(worker->getTraits()->getDexterity(), dexterity);
        return worker;
    }

    /** Works the posted maintenance job through the coop's own calls, without
        walking: the keeper arrives and enters, then every activity starts and
        finishes in order; the job ends as its workplace ends it. */
    void visit(Coop& coop, Game::Worker* worker)
    {
        Game::Workplace* place = coop.getPlan()->getWorkplace();
        Game::Job* job = place->getJob();
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->getWorkType(), Game::W_MAINTAIN_COOP);
        coop.onWorkerArrived(job, worker);
        coop.onWorkerEntered(job, worker);
        for (Game::Activity* activity : job->getActivities())
        {
            coop.onActivityStarted(activity, worker);
            coop.onActivityProgress(activity);
            activity->finish();
            coop.onActivityFinished(activity);
        }
        EXPECT_EQ(coop.createFollowUpJob(job), nullptr);
        place->removeJob();
    }

    ContentTest::RecordingScenario scenario;
    CoopEvents events;
    AnimalTest::NoPicking picks;
    std::unique_ptr<Game::CoopKind> coops;
    const Game::ContentTypeInfo* hens = nullptr;
};

TEST_F(CoopFarm, AVisitAfterAFeedingCollectsTheWholeEggsAndReportsEachAsProduce)
{
    struct Case
    {
        const char* name;
        int fixedEggs; ///< 0 rolls the eggs
        std::uint32_t seed;
        int dexterity;
        std::vector<std::string> activities;
        int eggsPrepared; ///< whole eggs to collect once the visit is prepared
    };
    const std::vector<Case> cases = {
        {"three fixed eggs, sure hands",
         3,
         1,
         3,
         {"coop_eggs_start", "coop_eggs_ok", "coop_eggs_ok", "coop_eggs_ok", "coop_eggs_end", "coop_feed"},
         3},
        {"three rolled eggs, two broken",
         0,
         3,
         0,
         {"coop_eggs_start", "coop_eggs_ok", "coop_eggs_fail", "coop_eggs_fail", "coop_eggs_end", "coop_feed"},
         1},
        {"two rolled eggs, both broken",
         0,
         7,
         0,
         {"coop_eggs_start", "coop_eggs_fail", "coop_eggs_fail", "coop_eggs_end", "coop_feed"},
         0},
        {"no eggs rolled", 0, 11, 0, {"coop_noeggs", "coop_feed"}, 0},
    };
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Game::Worker* worker = keeperOfDexterity(test.dexterity);
        coop.setFixedEggs(test.fixedEggs);

        // The first visit after the flock changed only feeds it, and is posted as a feeding; a flock fed in the
        // case before is visited for its eggs at once.
        const std::string first = coop.isFed() ? Game::JobFactory::kEggVisitNameKey : "job/W_MAINTAIN_COOP";
        events.postedNames.clear();
        Game::JobFactory::single().createMaintainJob(coop.getPlan());
        EXPECT_EQ(coop.getPlan()->getWorkplace()->getJob()->getNameKey(), first);
        visit(coop, worker);
        EXPECT_TRUE(coop.isFed());

        // The next one is posted, and named in the log and the job window, as collecting the eggs.
        events.produced.clear();
        Game::Job* job = Game::JobFactory::single().createMaintainJob(coop.getPlan());
        EXPECT_EQ(job->getNameKey(), Game::JobFactory::kEggVisitNameKey);
        EXPECT_EQ(events.postedNames, (std::vector<std::string>{first, "job/coop_eggs"}));
        QOR::seedRandom(test.seed);
        coop.onWorkerArrived(job, worker);
        EXPECT_EQ(activityNames(*job), test.activities);
        EXPECT_EQ(coop.getEggs(), test.eggsPrepared);
        EXPECT_FALSE(coop.isFed()) << "the preparation clears the feeding";

        // Every whole egg is an activity tagged as an egg, each egg after the one before.
        int wholeEggs = 0;
        for (std::size_t i = 0; i < job->getActivities().size(); ++i)
        {
            const Game::Activity* activity = job->getActivities()[i];
            const bool whole = activity->getInfo()->name == "coop_eggs_ok";
            wholeEggs += whole ? 1 : 0;
            EXPECT_EQ(activity->getTag(), whole ? Coop::kEggTag : (i + 1 == job->getActivities().size() ? 1 : 0))
                << activity->getInfo()->name;
            ASSERT_EQ(activity->getSpots().size(), 1u);
            if (i == 0)
                EXPECT_FALSE(activity->hasPrerequisites());
            else
                EXPECT_EQ(activity->getPrerequisites(), std::vector<Game::Activity*>{job->getActivities()[i - 1]});
        }
        EXPECT_EQ(wholeEggs, test.eggsPrepared);

        // The keeper collects them: the eggs left go down to 0, one produce event per whole egg.
        visit(coop, worker);
        EXPECT_EQ(coop.getEggs(), 0);
        EXPECT_EQ(events.produced.size(), static_cast<std::size_t>(test.eggsPrepared));
        for (const auto& egg : events.produced)
            EXPECT_EQ(egg, std::make_pair(hens, hens->revenue));
        EXPECT_TRUE(coop.isFed()) << "the closing feeding";
    }
}

TEST_F(CoopFarm, TheCareClockTicksEveryTenSecondsOnlyWithAFlockAndAsksForTheKeeperWhenHungry)
{
    Coop& empty = placeCoop(tile(1, 0, 0), nullptr);
    Coop& kept = placeCoop(tile(1, 2, 0), hens);
    EXPECT_EQ(empty.getPlan()->getWorkplace()->getJob(), nullptr);
    EXPECT_EQ(kept.getPlan()->getWorkplace()->getJob(), nullptr) << "a scenario's coop waits for its clock";

    // 249 steps are not ten seconds yet; the 250th is.
    for (int step = 0; step < 249; ++step)
        manager->step();
    EXPECT_EQ(kept.getHunger(), 0);
    manager->step();
    EXPECT_EQ(kept.getHunger(), 1);

    // Hunger at its limit with a job on the workplace posts nothing; the next tick tries again.
    for (int tick = 1; tick < Coop::kHungerLimit - 1; ++tick)
        for (int step = 0; step < 250; ++step)
            manager->step();
    EXPECT_EQ(kept.getHunger(), Coop::kHungerLimit - 1);
    EXPECT_EQ(kept.getPlan()->getWorkplace()->getJob(), nullptr);
    Game::JobFactory::single().createBuildJob(kept.getPlan());
    for (int step = 0; step < 250; ++step)
        manager->step();
    EXPECT_EQ(kept.getHunger(), Coop::kHungerLimit);
    EXPECT_EQ(kept.getPlan()->getWorkplace()->getJob()->getWorkType(), Game::W_BUILD_COOP);
    kept.getPlan()->getWorkplace()->removeJob();
    for (int step = 0; step < 250; ++step)
        manager->step();
    ASSERT_NE(kept.getPlan()->getWorkplace()->getJob(), nullptr);
    EXPECT_EQ(kept.getPlan()->getWorkplace()->getJob()->getWorkType(), Game::W_MAINTAIN_COOP);

    // A coop without a flock never ticked and never asked for anyone.
    EXPECT_EQ(empty.getHunger(), 0);
    EXPECT_EQ(empty.getCareTimer().getSteps(), 0);
    EXPECT_EQ(empty.getPlan()->getWorkplace()->getJob(), nullptr);
    EXPECT_TRUE(empty.needsPropertiesChoice());
    EXPECT_FALSE(kept.needsPropertiesChoice());
}

TEST_F(CoopFarm, AScenarioCoopWithFixedEggsWaitsOnceItsEggsAreBeingCollected)
{
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    Game::Workplace* place = coop.getPlan()->getWorkplace();
    coop.setFixedEggs(2);
    Game::Worker* worker = keeperOfDexterity(3);
    Game::JobFactory::single().createMaintainJob(coop.getPlan());
    visit(coop, worker);

    Game::Job* job = Game::JobFactory::single().createMaintainJob(coop.getPlan());
    coop.onWorkerArrived(job, worker);
    coop.onActivityStarted(job->getActivityByTag(Coop::kEggTag), worker);
    EXPECT_EQ(coop.getEggActivitiesStarted(), 1);
    place->removeJob();
    for (int tick = 0; tick < Coop::kHungerLimit + 2; ++tick)
        coop.onCareTick();
    EXPECT_EQ(place->getJob(), nullptr) << "the started collection holds the clock's requests back";

    // The next season start lets it ask again.
    coop.onSeasonStarted(Game::SeasonInfo());
    ASSERT_NE(place->getJob(), nullptr);
    place->removeJob();
    EXPECT_EQ(coop.getEggActivitiesStarted(), 0);
    for (int tick = 0; tick < Coop::kHungerLimit; ++tick)
        coop.onCareTick();
    EXPECT_NE(place->getJob(), nullptr);
}

TEST_F(CoopFarm, EverySeasonRenewsTheFlockWithFiveChicksInSpringAndOnlyHensInSummer)
{
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    const std::vector<std::pair<int, std::size_t>> seasons = {{0, 5}, {1, 0}, {0, 5}};
    for (const auto& season : seasons)
    {
        SCOPED_TRACE("season " + std::to_string(season.first));
        dropJob(coop);
        Game::SeasonInfo info;
        info.season = season.first;
        coop.onSeasonStarted(info);
        EXPECT_EQ(groupSize(coop, "chicken"), season.second);
        EXPECT_EQ(groupSize(coop, "hen"), Game::AnimalFactory::kFlockSize - season.second) << "the cock and the hens";
        EXPECT_EQ(coop.getAnimalCount(), Game::AnimalFactory::kFlockSize);
        EXPECT_EQ(coop.getFlockItem(), hens);
        EXPECT_EQ(coop.getFreeCoopPlaces(), Coop::kCoopPlaces);
        ASSERT_NE(coop.getPlan()->getWorkplace()->getJob(), nullptr) << "a built coop with a flock wants its keeper";
        EXPECT_EQ(coop.getPlan()->getWorkplace()->getJob()->getWorkType(), Game::W_MAINTAIN_COOP);
        EXPECT_FALSE(coop.isFed());
        EXPECT_EQ(coop.getEggs(), 0);

        int cocks = 0;
        for (const Game::Animal* bird : coop.getCoopFlockAnimals())
            cocks += bird->getVariant() == "cock" ? 1 : 0;
        EXPECT_EQ(cocks, 1);
    }

    // A visit still posted from the season before stays the one visit.
    coop.onSeasonStarted(Game::SeasonInfo());
    EXPECT_EQ(coop.getPlan()->getWorkplace()->getJob()->getWorkType(), Game::W_MAINTAIN_COOP);

    // Only an empty coop takes a new choice of flock.
    EXPECT_FALSE(coop.acceptsProperties());
    coop.onRemoving();
    EXPECT_EQ(yardManager->findYardByGuid(coop.getGuid()), nullptr);
}

TEST_F(CoopFarm, TheDoorSwingsOpenAndShutWithTheKeepersMarksAndSlowerWhileEggsAreCollected)
{
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    Ogre::SceneNode* door = coop.getDoorNode();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->getName(), coop.getNode()->getName() + "_door");
    EXPECT_TRUE(door->getPosition().positionEquals(Coop::kDoorPosition));
    const Ogre::Quaternion rest = Coop::kDoorRestOrientation;
    const auto swungBy = [&](float radians) {
        Ogre::Quaternion expected = rest * Ogre::Quaternion(Ogre::Radian(radians), Ogre::Vector3::UNIT_Y);
        return sameTurn(door->getOrientation(), expected);
    };
    Game::Job* job = Game::JobFactory::single().createMaintainJob(coop.getPlan());
    Game::Activity feeding(mData.getActivityType("coop_feed"));
    feeding.setOwner(job);

    struct Swing
    {
        const char* event;
        float seconds;    ///< the whole swing
        float fromV, toV; ///< the share of the swing at its start and end
        Coop::DoorState moving, done;
    };
    const Swing swings[] = {{"open", 0.43f, 0.0f, 1.0f, Coop::DS_OPENING, Coop::DS_OPEN},
                            {"close", 0.33f, 1.0f, 0.0f, Coop::DS_CLOSING, Coop::DS_CLOSED}};
    for (const Swing& swing : swings)
    {
        SCOPED_TRACE(swing.event);
        coop.onActivityAnimEvent(&feeding, swing.event, "door");
        EXPECT_EQ(coop.getDoorState(), swing.moving);
        coop.update(swing.seconds * 0.5f);
        const float half = 0.5f * (swing.fromV + swing.toV);
        EXPECT_TRUE(swungBy(-1.4f * half * half)) << "half way";
        EXPECT_EQ(coop.getDoorState(), swing.moving);
        coop.update(swing.seconds * 0.5f + 1e-3f);
        EXPECT_EQ(coop.getDoorState(), swing.done);
        EXPECT_TRUE(swungBy(-1.4f * swing.toV * swing.toV)) << "at the end";
        // A door at rest does not move.
        coop.update(1.0f);
        EXPECT_EQ(coop.getDoorState(), swing.done);
    }

    // While eggs are still to collect the door takes 0.63 s either way.
    coop.restoreState(0, Coop::kBuiltStage, 2);
    coop.onActivityAnimEvent(&feeding, "open", "nest");
    coop.update(0.5f);
    EXPECT_EQ(coop.getDoorState(), Coop::DS_OPENING) << "0.5 s of 0.63";
    coop.update(0.14f);
    EXPECT_EQ(coop.getDoorState(), Coop::DS_OPEN);

    // At rest the coop sleeps out of the hub's walk; a swing wakes it and the hub moves the door.
    Game::GameplayHub& hub = Game::GameplayHub::single();
    hub.updateAnimables(0.1f);
    EXPECT_FALSE(hub.isAnimableAwake(&coop));
    coop.onActivityAnimEvent(&feeding, "close", "nest");
    EXPECT_TRUE(hub.isAnimableAwake(&coop));
    hub.updateAnimables(0.7f);
    EXPECT_EQ(coop.getDoorState(), Coop::DS_CLOSED);
    EXPECT_TRUE(swungBy(0.0f));
    hub.updateAnimables(0.1f);
    EXPECT_FALSE(hub.isAnimableAwake(&coop));

    // The egg shows only while there are eggs; hiding always works.
    coop.onActivityAnimEvent(&feeding, "show_egg", "");
    EXPECT_TRUE(coop.getEggNode()->getAttachedObject(0)->isVisible());
    coop.onActivityAnimEvent(&feeding, "hide_egg", "");
    EXPECT_FALSE(coop.getEggNode()->getAttachedObject(0)->isVisible());
    coop.restoreState(0, Coop::kBuiltStage, 0);
    coop.onActivityAnimEvent(&feeding, "show_egg", "");
    EXPECT_FALSE(coop.getEggNode()->getAttachedObject(0)->isVisible());
}

TEST_F(CoopFarm, TheHensFindTheLadderAndTheFenceBesideItAtTheTilesTurn)
{
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    const Ogre::SceneNode* tileNode = coop.getPlan()->getTiles().front()->getNode();
    const Ogre::Quaternion ladderTurn = tileNode->_getDerivedOrientation() * Ogre::Quaternion(0.0f, 0.34f, 0.0f, 0.94f);
    EXPECT_TRUE(sameTurn(coop.getCoopLadderOrientation(), ladderTurn));
    EXPECT_EQ(coop.getCoopFenceOrientation(), coop.getCoopLadderOrientation());
    const Ogre::Vector3 ladder =
        tileNode->_getDerivedPosition() + tileNode->_getDerivedOrientation() * Ogre::Vector3(0.563f, 0.0f, 0.282f);
    EXPECT_TRUE(coop.getCoopLadderPosition().positionEquals(Ogre::Vector2(ladder.x, ladder.z), 1e-4f));

    // The fence point lies 1.27 out along the ladder, then 0.9 to 1.05 back along the ladder's x axis.
    const Ogre::Vector3 out =
        tileNode->_getDerivedPosition() +
        tileNode->_getDerivedOrientation() * (Ogre::Vector3(0.563f, 0.0f, 0.282f).normalisedCopy() * 1.27f);
    const Ogre::Vector3 back = ladderTurn * Ogre::Vector3::UNIT_X;
    const Ogre::Vector2 fenceBase(out.x, out.z);
    const Ogre::Vector2 along = Ogre::Vector2(back.x, back.z);
    std::vector<Ogre::Vector2> points;
    for (int ask = 0; ask < 8; ++ask)
    {
        const Ogre::Vector2 fence = coop.getCoopFencePosition();
        const Ogre::Vector2 offset = fenceBase - fence;
        const float distance = offset.length() / along.length();
        EXPECT_GE(distance, 0.9f - 1e-3f);
        EXPECT_LE(distance, 1.05f + 1e-3f);
        EXPECT_NEAR(offset.crossProduct(along), 0.0f, 1e-3f) << "along the ladder's x axis";
        points.push_back(fence);
    }
    EXPECT_FALSE(points.front().positionEquals(points.back(), 1e-6f)) << "each call draws anew";

    // A farm torn down deletes its coops without removing them: their yards go with them.
    const std::uint32_t guid = coop.getGuid();
    ASSERT_NE(yardManager->findYardByGuid(guid), nullptr);
    manager.reset();
    EXPECT_EQ(yardManager->findYardByGuid(guid), nullptr);
}

TEST_F(CoopFarm, AFeedingWithoutAFlockKeepsItsDirectionAndAFeedingFacesTheFlockOtherwise)
{
    Coop& coop = placeCoop(tile(1, 0, 0), hens);
    Game::Worker* worker = keeperOfDexterity(3);
    Game::Workplace* place = coop.getPlan()->getWorkplace();
    Game::Job* job = Game::JobFactory::single().createMaintainJob(coop.getPlan());
    coop.onWorkerArrived(job, worker);
    ASSERT_EQ(activityNames(*job), std::vector<std::string>{"coop_feed"});
    Game::ActivitySpot* spot = job->getActivityByTag(Coop::kFeedTag)->getSpots().front();
    EXPECT_EQ(spot->getPosition(), place->getClosestEntry(worker->getPosition2D())->getPosition());
    EXPECT_EQ(spot->getDirection(), Ogre::Vector2::ZERO);

    // With the flock the keeper faces its centre, and the flock keeps out of his way.
    coop.onWorkerEntered(job, worker);
    Ogre::Vector2 centre = Ogre::Vector2::ZERO;
    for (const Game::Animal* bird : coop.getCoopFlockAnimals())
        centre += bird->getPosition();
    centre /= static_cast<float>(coop.getCoopFlockAnimals().size());
    EXPECT_TRUE(spot->getDirection().positionEquals((centre - spot->getPosition()).normalisedCopy(), 1e-4f));
    EXPECT_TRUE(coop.isBusy());

    // An empty yard has no centre: the direction stays as it was.
    coop.getAnimalYard()->deleteAllAnimals();
    spot->setDirection(Ogre::Vector2(0.0f, 1.0f));
    coop.onWorkerEntered(job, worker);
    EXPECT_EQ(spot->getDirection(), Ogre::Vector2(0.0f, 1.0f));
    EXPECT_FALSE(std::isnan(spot->getDirection().x));

    // The first progress of the feeding puts one feeder out per visit.
    Game::Activity* feeding = job->getActivityByTag(Coop::kFeedTag);
    const std::size_t before = coop.getAnimalYard()->getAffectorManager()->getAffectors().size();
    coop.onActivityProgress(feeding);
    coop.onActivityProgress(feeding);
    EXPECT_EQ(coop.getAnimalYard()->getAffectorManager()->getAffectors().size(), before + 1);

    // A cancelled visit frees the flock.
    place->removeJob();
    EXPECT_FALSE(coop.isBusy());
}

/// Stands in for the content while the loader puts the saved job back on its workplace.
class LoadingListener : public Game::WorkplaceListener
{
public:
    void onWorkerArrived(Game::Job*, Game::Worker*) override {}
    Game::Job* onJobFinished(Game::Job*) override { return nullptr; }
};

TEST_F(CoopFarm, ASavedVisitComesBackWithItsActivitiesAndTheEggsStillToCollect)
{
    // The saved visit: the nest opened and the first of two whole eggs taken.
    std::unique_ptr<Game::Job> saved(new Game::Job(Game::W_MAINTAIN_COOP));
    const std::vector<std::pair<const char*, int>> layout = {{"coop_eggs_start", 0},
                                                             {"coop_eggs_ok", Coop::kEggTag},
                                                             {"coop_eggs_ok", Coop::kEggTag},
                                                             {"coop_eggs_end", 0},
                                                             {"coop_feed", Coop::kFeedTag}};
    Game::Activity* previous = nullptr;
    for (const auto& part : layout)
    {
        Game::Activity* activity = new Game::Activity(mData.getActivityType(part.first));
        activity->addSpot(new Game::ActivitySpot(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO));
        activity->setTag(part.second);
        activity->addPrerequisite(previous);
        saved->addActivity(activity);
        previous = activity;
    }
    saved->getActivities()[0]->finish();
    saved->getActivities()[1]->finish();
    saved->getActivities()[2]->checkPrerequisites();

    // The loader brings the plan back with its workplace and job, then the content with its state.
    std::unique_ptr<TileContentPlan> plan(new TileContentPlan);
    plan->setType(Game::TC_COOP);
    Game::Workplace* place = mpWorkManager->createWorkplace(Game::Workplace::WT_TILE_CONTENT, nullptr);
    plan->setWorkplace(place);
    plan->setTiles({tile(1, 2, 0)}, Game::TC_COOP);
    LoadingListener loader;
    place->setListener(&loader);
    place->setJob(saved.release());
    Coop& coop = dynamic_cast<Coop&>(*manager->getFactory().create(plan.get()));
    coop.setManager(manager.get());
    coop.setState(true, false);
    coop.adoptProperties(choice(hens));
    coop.restoreState(3, Coop::kBuiltStage, 1);
    plan->buildContent(true);

    Game::Job* job = place->getJob();
    ASSERT_NE(job, nullptr) << "the saved visit stays";
    ASSERT_EQ(job->getActivities().size(), layout.size());
    EXPECT_EQ(coop.getEggs(), 1);
    EXPECT_EQ(coop.getEggActivitiesStarted(), 1);
    EXPECT_EQ(coop.getHunger(), 3);
    EXPECT_EQ(coop.getStage(), Coop::kBuiltStage);
    EXPECT_EQ(coop.getAnimalCount(), Game::AnimalFactory::kFlockSize);

    // The keeper goes on where the visit stopped: one more egg to report.
    Game::Worker* worker = keeperOfDexterity(3);
    for (Game::Activity* activity : job->getActivities())
    {
        if (activity->isFinished())
            continue;
        coop.onActivityStarted(activity, worker);
        activity->finish();
        coop.onActivityFinished(activity);
    }
    EXPECT_EQ(coop.getEggs(), 0);
    EXPECT_EQ(events.produced.size(), 1u);
    EXPECT_TRUE(coop.isFed());

    coop.destroy();
    mpWorkManager->removeWorkplace(place);
    plan->setWorkplace(nullptr);
}

TEST_F(CoopFarm, ACoopThroughADayIsBuiltFedAndItsEggsCollectedByAWorker)
{
    Coop& coop = placeCoop(tile(1, 0, 0), nullptr, false);
    Game::Workplace* place = coop.getPlan()->getWorkplace();
    ASSERT_NE(place->getJob(), nullptr);
    ASSERT_EQ(place->getJob()->getWorkType(), Game::W_BUILD_COOP);
    EXPECT_EQ(coop.getStage(), 1);
    EXPECT_FALSE(coop.isOperational());
    EXPECT_FALSE(coop.getDoorNode()->getAttachedObject(0)->isVisible());
    EXPECT_EQ(coop.getStageEntity()->getMesh()->getName(), "tilecontent_coop_build1.mesh");
    EXPECT_EQ(coop.getStageShadowEntity()->getMesh()->getName(), "tilecontent_coop_build1_shadow.mesh");
    EXPECT_GE(place->getEntries().size(), 1u);
    EXPECT_LE(place->getEntries().size(), 10u);

    // A worker builds it stage by stage.
    Game::Worker* worker = keeperOfDexterity(3);
    send(worker, place);
    std::vector<int> stages;
    const auto built = [&] {
        if (stages.empty() || stages.back() != coop.getStage())
            stages.push_back(coop.getStage());
        return !place->getJob() || place->getJob()->getWorkType() != Game::W_BUILD_COOP;
    };
    ASSERT_TRUE(tickUntil(built, 900.0f)) << "stages reached: " << stages.size();
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(coop.isOperational());
    EXPECT_TRUE(coop.getDoorNode()->getAttachedObject(0)->isVisible());
    EXPECT_EQ(coop.getStageEntity()->getMesh()->getName(), "tilecontent_coop_build7.mesh");
    EXPECT_EQ(events.points_.size(), 1u) << "the building earns its points";
    EXPECT_TRUE(coop.needsPropertiesChoice());

    // The player chooses hens: they come, and their keeper is wanted.
    coop.setProperties(choice(hens));
    EXPECT_EQ(coop.getAnimalCount(), Game::AnimalFactory::kFlockSize);
    ASSERT_NE(place->getJob(), nullptr);
    ASSERT_EQ(place->getJob()->getWorkType(), Game::W_MAINTAIN_COOP);
    coop.setFixedEggs(3);
    const auto visitDone = [&] { return !place->getJob(); };
    ASSERT_TRUE(tickUntil([&] { return place->getWorkers().empty(); }, 60.0f));
    worker->cancelAssignment(true);
    send(worker, place);
    ASSERT_TRUE(tickUntil(visitDone, 300.0f)) << "the first visit feeds";
    EXPECT_TRUE(coop.isFed());
    EXPECT_TRUE(events.produced.empty());
    EXPECT_EQ(coop.getHunger(), 0);
    EXPECT_FALSE(coop.isBusy());

    // The care clock: a tick every 250 steps; twenty ticks make the flock hungry.
    int steps = 0;
    while (!place->getJob() && steps < 30000)
    {
        manager->step();
        ++steps;
    }
    // The clock runs on through the visit, so the twentieth tick after it comes within the last 250 steps.
    EXPECT_GT(steps, (Coop::kHungerLimit - 1) * 250);
    EXPECT_LE(steps, Coop::kHungerLimit * 250);
    EXPECT_EQ(coop.getHunger(), Coop::kHungerLimit);
    EXPECT_EQ(coop.getCareTimer().getSteps(), 0) << "the job came with a tick";
    ASSERT_NE(place->getJob(), nullptr);
    ASSERT_EQ(place->getJob()->getWorkType(), Game::W_MAINTAIN_COOP);

    // The second visit collects the three eggs and feeds again.
    ASSERT_TRUE(tickUntil([&] { return place->getWorkers().empty(); }, 60.0f));
    worker->cancelAssignment(true);
    send(worker, place);
    // The keeper's basket reads this coop's count whenever the eggs mode plays.
    int eggModeFrames = 0;
    int unboundEggModeFrames = 0;
    const auto collectedWatchingTheBasket = [&] {
        if (const auto* eggs = dynamic_cast<const Game::EggsActivityMode*>(Game::getCurrentMode(worker)))
        {
            ++eggModeFrames;
            if (eggs->getCoop() != &coop)
                ++unboundEggModeFrames;
        }
        return visitDone();
    };
    ASSERT_TRUE(tickUntil(collectedWatchingTheBasket, 300.0f)) << "the second visit collects";
    EXPECT_GT(eggModeFrames, 0);
    EXPECT_EQ(unboundEggModeFrames, 0) << "of " << eggModeFrames << " frames in the eggs mode";
    EXPECT_EQ(events.produced.size(), 3u);
    EXPECT_EQ(coop.getEggs(), 0);
    EXPECT_TRUE(coop.isFed());
    EXPECT_EQ(coop.getHunger(), 0);
    EXPECT_EQ(events.points_.size(), 3u) << "building and two visits";
}

} // namespace
