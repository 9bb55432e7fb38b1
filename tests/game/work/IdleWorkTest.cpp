// A grown worker who has idled for the farm's delay takes up work by
// himself: which workplace he takes, and when he looks.

#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/IdleWorkRules.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"

#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Game::Workplace;
using Ogre::Vector2;

namespace
{

/// The farm's answers as a test sets them.
class StandInIdleWorkRules : public Game::IdleWorkRules
{
public:
    float getIdleWorkDelay() const override { return delay; }
    bool isClockRunning() const override { return running; }
    bool isOnOpenLand(const Workplace& workplace) const override { return closed.count(&workplace) == 0; }

    float delay = 2.0f;
    bool running = true;
    std::set<const Workplace*> closed; ///< workplaces on locked land
};

/// An owner that sends a worker to regular work at its workplace and counts how often it was asked.
class IdleWorkOwner : public WorkTest::RecordingOwner
{
public:
    Game::WorkerAssignment* createWorkerAssignment() override
    {
        ++asked;
        return place->createRegularWorkAssignment();
    }
    int asked = 0;
};

/// Where the worker stands: beside the farmhouse, on the farm's paths.
const Vector2 kIdleAt = BundledFarmScene::kFarmhouse + Vector2(6.0f, -1.0f);

/** Workers on the bundled farm and workplaces whose entries join the farm's
    paths at chosen distances from the worker, with the farm's rules stood
    in for. */
class IdleWork : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        loadBundledFarmForWork();
        mpWorkManager->setIdleWorkRules(&rules);
    }
    void TearDown() override
    {
        while (!mpWorkManager->getWorkplaces().empty())
            mpWorkManager->removeWorkplace(mpWorkManager->getWorkplaces().front());
        WorkerScene::TearDown();
    }

    /// The farm's path node whose distance from the worker's spot comes nearest the one given.
    Vector2 pathNodeAt(float distance) const
    {
        const Game::NavNode* best = nullptr;
        for (const Game::NavNode* node : mpTerrain->getNavGraph().getNodes())
        {
            if (!node->isEnabled() || !(node->getKind() & (Game::NNK_PATH | Game::NNK_ROAD)))
                continue;
            const float off = std::fabs(node->getPosition().distance(kIdleAt) - distance);
            if (!best || off < std::fabs(best->getPosition().distance(kIdleAt) - distance))
                best = node;
        }
        return best ? best->getPosition() : kIdleAt;
    }

    /** A workplace of the kind with a job of the work type, whose entry joins
        the farm's paths at a path node about that far from the worker (or,
        shut off, leads only to a road node of its own). */
    Workplace* makePlace(float distance, Game::WorkType workType, int kind = Workplace::WT_PROP, bool shut = false)
    {
        const Vector2 at = pathNodeAt(distance) + Vector2(0.3f, 0.3f);
        Ogre::SceneNode* node =
            mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(at.x, groundHeight(at), at.y));
        Workplace* place = mpWorkManager->createWorkplace(kind, node);
        owners.emplace_back(new IdleWorkOwner);
        owners.back()->place = place;
        place->setListener(owners.back().get());
        Game::NavNode* entryNode = new Game::NavNode(at, Game::NNK_ENTRANCE);
        if (shut)
        {
            islands.emplace_back(new Game::NavNode(at + Vector2(0.0f, 0.5f), Game::NNK_ROAD));
            islands.back()->addLink(entryNode);
            entryNode->addLink(islands.back().get());
        }
        else
        {
            EXPECT_GT(mpTerrain->getNavGraph().connectNode(entryNode, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
        }
        place->addEntry(new Game::Entry(entryNode, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO));
        post(place, workType);
        return place;
    }

    /// Posts a job of the work type at the workplace, after any posted before; one it had goes first.
    void post(Workplace* place, Game::WorkType workType)
    {
        if (place->getJob())
            place->removeJob();
        Game::Job* job = new Game::Job(workType);
        Game::Activity* activity = new Game::Activity(mData.getActivityType("patch_weed"));
        activity->addSpot(
            new Game::ActivitySpot(place->getEntries().front()->getPosition() + Vector2(1.3f, 1.3f), Vector2::ZERO));
        job->addActivity(activity);
        place->setJob(job);
    }

    /// The straight way from the worker's spot to the workplace's entry.
    static float distanceTo(const Workplace* place)
    {
        return place->getEntries().front()->getPosition().distance(kIdleAt);
    }

    /// The workplace of the work the worker would take up now, or null.
    const Workplace* takenUp(Game::Worker* worker)
    {
        std::unique_ptr<Game::WorkerAssignment> work(mpWorkManager->createIdleWork(worker));
        return work ? work->getWorkplace() : nullptr;
    }

    StandInIdleWorkRules rules;
    std::vector<std::unique_ptr<IdleWorkOwner>> owners;
    std::vector<std::unique_ptr<Game::NavNode>> islands; ///< road nodes off the farm's graph; outlive the entries
};

} // namespace

TEST_F(IdleWork, AWorkerTakesTheWorkThatWaitedLongestThatARouteReachesOnOpenLandHisMealFirstAndChoresLast)
{
    enum Setup
    {
        kPlain,
        kNearPostedLast,
        kNearCatch,
        kNearBerriesAndCatchBesideACoop,
        kHungryWithNearCatchAndEatingPlaceFar,
        kNearRest,
        kNearBuildingFarSowing,
        kNearOnLockedLand,
        kNearShutOff,
        kNearAnimalCare,
        kNearUnpaid,
        kNearFull,
        kNearTakenUpByAnother,
        kFedWithEatingPlaceFar,
        kHungryWithEatingPlaceFar,
        kFedWithKitchenFar,
        kHungryWithKitchenFar,
        kHungryWithKitchenMiddleAndEatingPlaceFar,
        kExhausted,
        kChild,
        kClockStands,
        kNoRules,
    };
    struct Case
    {
        const char* name;
        Setup setup;
        const char* taken; ///< "near", "middle", "far" or null for none
    };
    const Case cases[] = {
        {"the nearest of those posted in one go", kPlain, "near"},
        {"the work that waited longest before nearer work", kNearPostedLast, "middle"},
        {"the farm's work before another catch", kNearCatch, "middle"},
        {"a coop's visit before berries and a catch", kNearBerriesAndCatchBesideACoop, "far"},
        {"a hungry worker eats before a catch", kHungryWithNearCatchAndEatingPlaceFar, "far"},
        {"a rest at the bucket after all work", kNearRest, "middle"},
        {"the season's sowing before older building work", kNearBuildingFarSowing, "far"},
        {"not on locked land", kNearOnLockedLand, "middle"},
        {"not where no route goes", kNearShutOff, "middle"},
        {"not an animal's care", kNearAnimalCare, "middle"},
        {"not work the farm cannot pay", kNearUnpaid, "middle"},
        {"not where the job is full", kNearFull, "middle"},
        {"work nobody has taken up before nearer work", kNearTakenUpByAnother, "middle"},
        {"a fed worker does not eat again", kFedWithEatingPlaceFar, "near"},
        {"a hungry worker eats first", kHungryWithEatingPlaceFar, "far"},
        {"a fed worker cooks where it is nearest", kFedWithKitchenFar, "near"},
        {"a hungry worker cooks before other work", kHungryWithKitchenFar, "far"},
        {"and eats before he cooks", kHungryWithKitchenMiddleAndEatingPlaceFar, "far"},
        {"an exhausted worker takes none", kExhausted, nullptr},
        {"a child takes none", kChild, nullptr},
        {"none while the farm's time stands", kClockStands, nullptr},
        {"none without the farm's rules", kNoRules, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool eatingFar = c.setup == kFedWithEatingPlaceFar || c.setup == kHungryWithEatingPlaceFar ||
                               c.setup == kHungryWithKitchenMiddleAndEatingPlaceFar ||
                               c.setup == kHungryWithNearCatchAndEatingPlaceFar;
        const bool catchNear = c.setup == kNearCatch || c.setup == kHungryWithNearCatchAndEatingPlaceFar;
        const bool chores = c.setup == kNearBerriesAndCatchBesideACoop;
        const bool kitchenFar = c.setup == kFedWithKitchenFar || c.setup == kHungryWithKitchenFar;
        const bool kitchenMiddle = c.setup == kHungryWithKitchenMiddleAndEatingPlaceFar;
        std::map<std::string, Workplace*> places;
        places["near"] = makePlace(3.0f,
                                   catchNear                           ? Game::W_HARVEST_FISH
                                   : chores                            ? Game::W_HARVEST_BUSH
                                   : c.setup == kNearRest              ? Game::W_REST
                                   : c.setup == kNearBuildingFarSowing ? Game::W_BUILD_PATCH
                                                                       : Game::W_WEED_PATCH,
                                   c.setup == kNearAnimalCare ? Workplace::WT_ANIMAL_WORK : Workplace::WT_PROP,
                                   c.setup == kNearShutOff);
        places["middle"] = makePlace(12.0f, kitchenMiddle ? Game::W_COOK
                                            : chores      ? Game::W_HARVEST_FISH
                                                          : Game::W_HARVEST_PATCH);
        places["far"] = makePlace(24.0f, eatingFar                           ? Game::W_EAT
                                         : kitchenFar                        ? Game::W_COOK
                                         : chores                            ? Game::W_MAINTAIN_COOP
                                         : c.setup == kNearBuildingFarSowing ? Game::W_PLANT_PATCH
                                                                             : Game::W_PLOUGH_PATCH);
        // The coop's visit posted after the chores, the near work after the rest: it waited least.
        if (chores)
            post(places["far"], Game::W_MAINTAIN_COOP);
        if (c.setup == kNearPostedLast)
            post(places["near"], Game::W_WEED_PATCH);
        ASSERT_LT(distanceTo(places["near"]), distanceTo(places["middle"]));
        ASSERT_LT(distanceTo(places["middle"]), distanceTo(places["far"]));
        if (c.setup == kNearOnLockedLand)
            rules.closed.insert(places["near"]);
        if (c.setup == kNearUnpaid)
            places["near"]->getJob()->setNoCash(true);
        std::vector<std::unique_ptr<WorkTest::StubWorker>> takers;
        if (c.setup == kNearTakenUpByAnother)
        {
            takers.emplace_back(new WorkTest::StubWorker);
            places["near"]->addWorker(takers.back().get());
            ASSERT_FALSE(places["near"]->isFull());
        }
        while (c.setup == kNearFull && !places["near"]->isFull() && takers.size() < 10)
        {
            takers.emplace_back(new WorkTest::StubWorker);
            places["near"]->addWorker(takers.back().get());
        }
        rules.running = c.setup != kClockStands;
        if (c.setup == kNoRules)
            mpWorkManager->setIdleWorkRules(nullptr);

        Game::Worker* worker = makeWorker(c.setup == kChild ? girl() : labourer(), kIdleAt);
        if (c.setup != kHungryWithEatingPlaceFar && c.setup != kHungryWithKitchenFar &&
            c.setup != kHungryWithKitchenMiddleAndEatingPlaceFar && c.setup != kHungryWithNearCatchAndEatingPlaceFar)
            worker->getTraits()->setFed(true);
        for (int i = 0; c.setup == kExhausted && i < 100 && worker->isAbleToWork(); ++i)
            worker->getTraits()->addFatigue(100.0f);

        const Workplace* taken = takenUp(worker);
        EXPECT_EQ(taken, c.taken ? places[c.taken] : nullptr)
            << "near " << places["near"] << " middle " << places["middle"] << " far " << places["far"];

        for (const auto& taker : takers)
            places["near"]->removeWorker(taker.get());
        removeWorker(worker);
        for (const auto& place : places)
            mpWorkManager->removeWorkplace(place.second);
        rules = StandInIdleWorkRules();
        mpWorkManager->setIdleWorkRules(&rules);
    }
}

TEST_F(IdleWork, AnIdleWorkerLooksOncePerDelayOfRunningTimeAndGoesToTheWorkHeFinds)
{
    rules.delay = 2.0f;
    Game::Worker* worker = makeWorker(labourer(), kIdleAt);
    worker->getTraits()->setFed(true);
    frame(kFrame);
    Game::WorkerAssignment* idle = worker->getCurrentAssignment();
    ASSERT_EQ(idle->getKind(), Game::AK_IDLE);

    // The farm's time stands: however long he stands, he does not look.
    Workplace* place = makePlace(3.0f, Game::W_WEED_PATCH);
    IdleWorkOwner& owner = *owners.back();
    rules.running = false;
    run(5.0f);
    EXPECT_EQ(owner.asked, 0);
    EXPECT_EQ(worker->getCurrentAssignment(), idle);

    // Running, he looks once the delay has passed, and finds nothing.
    mpWorkManager->removeWorkplace(place);
    rules.running = true;
    run(1.9f);
    run(0.2f);
    EXPECT_EQ(worker->getCurrentAssignment(), idle);
    // Work posted just after that look waits for his next one, a whole delay later.
    place = makePlace(3.0f, Game::W_WEED_PATCH);
    IdleWorkOwner& next = *owners.back();
    run(1.8f);
    EXPECT_EQ(next.asked, 0);
    EXPECT_EQ(worker->getCurrentAssignment(), idle);
    run(0.2f);
    EXPECT_EQ(next.asked, 1);
    const Game::WorkerAssignment* work = worker->getCurrentAssignment();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->getKind(), Game::AK_REGULAR_WORK);
    EXPECT_EQ(work->getWorkplace(), place);
    // The workplace lets him go before he goes.
    mpWorkManager->removeWorkplace(place);
    removeWorker(worker);
}
