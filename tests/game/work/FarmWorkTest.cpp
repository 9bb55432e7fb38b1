// The workforce on the farm that comes with the game, run headless the way
// the farm runs it: a fixed step of 0.04 s for the workplaces and their jobs,
// then the frame's update of the figures and the workers.

#include "game/core/GameplayHub.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/WorkplaceListener.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Game::Job;
using Game::Worker;
using Game::Workplace;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

using namespace BundledFarmScene;

/// A workplace owner that writes down what it hears and sends workers to regular work.
class FarmOwner : public WorkTest::RecordingOwner
{
public:
    Game::WorkerAssignment* createWorkerAssignment() override { return place->createRegularWorkAssignment(); }
};

/** The bundled farm with its routes, the design's activities and a work
    manager that makes its workers on real figures. Workplaces stand beside
    the farm's paths with one entry each. */
class FarmWork : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        loadBundledFarmForWork();
        mpWorkManager->setCharacterManager(mpManager.get());
    }
    void TearDown() override
    {
        mpWorkManager.reset();
        WorkerScene::TearDown();
    }

    /// A workplace whose entry stands at the point, joined to the paths within 3 units of it.
    Workplace* workplaceAt(const Vector2& at, FarmOwner& owner)
    {
        Workplace* wp = mpWorkManager->createWorkplace(Workplace::WT_BUSHES, nullptr);
        wp->setListener(&owner);
        owner.place = wp;
        wp->placeJobIcon(Vector3(at.x, groundHeight(at) + 2.0f, at.y), Ogre::Quaternion::IDENTITY);
        Game::NavNode* node = new Game::NavNode(at, Game::NNK_ENTRANCE);
        EXPECT_GT(mpTerrain->getNavGraph().connectNode(node, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
        wp->addEntry(new Game::Entry(node, 1.0f, Vector2::ZERO));
        return wp;
    }

    /// A job of the work type with an activity of the type at each spot, tagged 1, 2, ...
    static Job* jobAt(Game::WorkType workType, const Game::ActivityTypeInfo* type, const std::vector<Vector2>& spots)
    {
        Job* job = new Job(workType);
        int tag = 0;
        for (const Vector2& spot : spots)
        {
            Game::Activity* activity = new Game::Activity(type);
            activity->setTag(++tag);
            activity->addSpot(new Game::ActivitySpot(spot, Vector2::UNIT_Y));
            job->addActivity(activity);
        }
        return job;
    }

    Worker* hire(const Vector2& at = kWestEntrance)
    {
        mTraits.push_back(labourer());
        mTraits.back()->setName("Hand" + std::to_string(mTraits.size()));
        mTraits.back()->setRole(Game::CR_LABOURER);
        mTraits.back()->setBaseAttributes(4, 4, 4);
        mTraits.back()->updateAttributes();
        Worker* worker = mpWorkManager->createWorker(mTraits.back().get());
        worker->getCharacter()->setPosition(Vector3(at.x, groundHeight(at), at.y));
        return worker;
    }

    /// The worker goes to the workplace as the player sends him there.
    static void send(Worker* worker, Workplace* wp)
    {
        Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        worker->pushAssignment(assignment);
    }

    /// One frame as the farm runs it: the fixed step, then the figures, the icons and the workers.
    void tick()
    {
        mpWorkManager->step();
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        mpWorkManager->update(kFrame);
        mSeconds += kFrame;
    }
    /// Ticks until the condition holds, for at most that long; true when it came to hold.
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    static std::string at(const Vector2& p)
    {
        char text[48];
        std::snprintf(text, sizeof text, "(%.3f,%.3f)", p.x, p.y);
        return text;
    }

    const Game::ActivityTypeInfo* type(const std::string& name) const { return mData.getActivityType(name); }

    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits;
    float mSeconds = 0.0f;
};

// The workplace beside the farmhouse and its two work spots inside.
const Vector2 kPlace = kFarmhouse + Vector2(0, 1);
const std::vector<Vector2> kSpots = {kPlace + Vector2(2.5f, 2.0f), kPlace + Vector2(-2.5f, 2.0f)};

} // namespace

TEST_F(FarmWork, AWorkerWalksToTheJobWorksBothActivitiesAndTheJobFinishes)
{
    FarmOwner owner;
    Workplace* wp = workplaceAt(kPlace, owner);
    wp->setJob(jobAt(Game::W_WEED_PATCH, type("patch_weed"), kSpots));
    Worker* worker = hire();
    send(worker, wp);

    ASSERT_TRUE(tickUntil([&] { return worker->getPosition2D().distance(kPlace) < 1.0f; }, 120.0f))
        << "stands at " << at(worker->getPosition2D());
    ASSERT_TRUE(tickUntil([&] { return wp->getJob() == nullptr; }, 240.0f));

    std::vector<std::string> seen;
    for (const std::string& event : owner.events)
    {
        if (event != "progress" && event != "started W_WEED_PATCH held")
            seen.push_back(event);
    }
    // The order of the two activities follows the nearest spot; both are worked, then the job ends.
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen.front(), "added 5");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "activity 1"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "activity 2"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "finished W_WEED_PATCH"), seen.end());

    // He walks out and is free again.
    EXPECT_TRUE(tickUntil([&] { return wp->getWorkers().empty() && wp->getNumWorkersOnPlace() == 0; }, 60.0f));
    EXPECT_GT(worker->getTraits()->getFatiguePoints(), 0.0f);
}

TEST_F(FarmWork, TheSameSeedGivesTheSameWalkAndWork)
{
    auto trace = [this]() {
        QOR::seedRandom(20260);
        FarmOwner owner;
        Workplace* wp = workplaceAt(kPlace, owner);
        wp->setJob(jobAt(Game::W_WEED_PATCH, type("patch_weed"), kSpots));
        Worker* worker = hire();
        send(worker, wp);
        std::string text;
        size_t heard = 0;
        for (int frame = 0; frame < 5000 && wp->getJob(); ++frame)
        {
            tick();
            if (frame % 25 == 0)
                text += at(worker->getPosition2D()) + " ";
            for (; heard < owner.events.size(); ++heard)
                text += "[" + std::to_string(frame) + " " + owner.events[heard] + "] ";
        }
        EXPECT_EQ(wp->getJob(), nullptr) << "the job did not finish";
        mpWorkManager->removeWorker(worker, true);
        mpWorkManager->removeWorkplace(wp);
        return text;
    };
    const std::string first = trace();
    const std::string second = trace();
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(first, second);
}

TEST_F(FarmWork, AnExhaustedWorkerSentToRestRests)
{
    FarmOwner owner;
    Workplace* well = workplaceAt(kPlace, owner);
    well->setJob(jobAt(Game::W_REST, type("water_refresh"), {kSpots[0]}));
    Worker* worker = hire();
    Game::CharacterTraits& traits = *worker->getTraits();
    for (int i = 0; i < 1000000 && traits.getFatigueLevel() < Game::CharacterTraits::kMaxFatigueLevel; ++i)
        traits.addFatigue(0.5f);
    ASSERT_FALSE(worker->isAbleToWork());
    const float tired = traits.getFatiguePoints();

    std::string reason;
    ASSERT_TRUE(mpWorkManager->canWorkerDoJob(worker, well->getJob(), reason));
    send(worker, well);
    ASSERT_TRUE(tickUntil([&] { return well->getJob() == nullptr; }, 240.0f))
        << "stands at " << at(worker->getPosition2D());
    EXPECT_NE(std::find(owner.events.begin(), owner.events.end(), "activity 1"), owner.events.end());
    EXPECT_LT(traits.getFatiguePoints(), tired);
}

TEST_F(FarmWork, RemovingAWorkerMidJobLeavesTheJobToTheNext)
{
    FarmOwner owner;
    Workplace* wp = workplaceAt(kPlace, owner);
    wp->setJob(jobAt(Game::W_WEED_PATCH, type("patch_weed"), kSpots));
    Worker* first = hire();
    send(first, wp);
    ASSERT_TRUE(tickUntil([&] { return first->getStateKind() == Game::WS_ACTIVITY; }, 180.0f));

    mpWorkManager->removeWorker(first, true);
    EXPECT_TRUE(wp->getWorkers().empty());
    for (int i = 0; i < 100; ++i)
        tick();
    ASSERT_NE(wp->getJob(), nullptr);

    // The activity he left is worked again by the next worker, and the job ends.
    Worker* second = hire(kEastEntrance);
    send(second, wp);
    EXPECT_TRUE(tickUntil([&] { return wp->getJob() == nullptr; }, 300.0f))
        << "stands at " << at(second->getPosition2D());
}

TEST_F(FarmWork, ASecondJobOnABusyWorkplaceIsRefusedAndTheFirstKept)
{
    FarmOwner owner;
    Workplace* wp = workplaceAt(kPlace, owner);
    wp->setJob(jobAt(Game::W_WEED_PATCH, type("patch_weed"), kSpots));
    Job* held = wp->getJob();
    std::unique_ptr<Job> second(jobAt(Game::W_PLOUGH_PATCH, type("patch_plough"), kSpots));
    try
    {
        wp->setJob(second.get());
        second.release();
        FAIL() << "the second job replaced the first";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Trying to replace job: W_WEED_PATCH"), std::string::npos) << e.what();
    }
    EXPECT_EQ(wp->getJob(), held);
}

TEST_F(FarmWork, AWorkerWithNoRouteToTheWorkplaceGivesUpWithoutJoiningIt)
{
    // A workplace on an island of paths that no road reaches.
    Game::NavNode* island = new Game::NavNode(Vector2(300, 300), Game::NNK_PATH);
    mpTerrain->getNavGraph().addNode(island);
    FarmOwner owner;
    Workplace* wp = workplaceAt(Vector2(301, 300), owner);
    wp->setJob(jobAt(Game::W_WEED_PATCH, type("patch_weed"), {Vector2(303, 302)}));
    Worker* worker = hire();
    send(worker, wp);

    for (int i = 0; i < 500; ++i)
        tick();
    EXPECT_TRUE(wp->getWorkers().empty());
    EXPECT_EQ(wp->getNumWorkersOnPlace(), 0);
    EXPECT_EQ(worker->getCurrentWorkplace(), nullptr);
    EXPECT_LT(worker->getPosition2D().distance(kWestEntrance), 5.0f) << at(worker->getPosition2D());
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_FALSE(wp->getJob()->isFinished());
}

TEST_F(FarmWork, AnActivityWhoseAnimationIsMissingIsAClearError)
{
    Game::ActivityTypeInfo broken;
    broken.name = "broken_dig";
    broken.timePlan = 5.0f;
    broken.progressAnims.emplace_back(new Game::ActivityProgressAnim);
    broken.progressAnims.back()->animName = "no_such_dig";
    FarmOwner owner;
    Workplace* wp = workplaceAt(kPlace, owner);
    wp->setJob(jobAt(Game::W_WEED_PATCH, &broken, {kSpots[0]}));
    Worker* worker = hire();
    send(worker, wp);

    std::string error;
    try
    {
        tickUntil([&] { return wp->getJob() == nullptr; }, 240.0f);
    }
    catch (const QOR::Exception& e)
    {
        error = e.what();
    }
    EXPECT_NE(error.find("no_such_dig"), std::string::npos) << "error: '" << error << "'";
    mpWorkManager->removeWorker(worker, true);
    mpWorkManager->removeWorkplace(wp);
}
