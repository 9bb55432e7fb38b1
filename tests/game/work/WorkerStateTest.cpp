/*
 * Drives single worker states by hand on a real figure and checks what they do to position,
 * animation, tools, traits and the workplace. The fixture's worker sits under an order that
 * ignores finished states, so a test makes a state current with setState, steps frames, and reads
 * the outcome from the figure, the traits or the state itself. Work on activities also needs a
 * posted job, whose owner writes down the events it hears. The states are mostly locals of the
 * tests, so each test hands the worker the fixture's blank state before its own state goes out of
 * scope. Refused preconditions are checked by calling onActivate directly on a state that was
 * given its worker but was not made current.
 */
#include "game/work/WorkerState.h"

#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/AnimationBlock.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Game;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/// The farm's fixed step, which the tests also use as their frame time.
const float kFrame = 0.04f;

/// An owner that only hears what the states tell the workplace.
class StateOwner : public WorkplaceListener
{
public:
    void onWorkerArrived(Job*, Worker*) override {}
    // Only the fact of the start is logged, so tests can count how often it was told.
    void onActivityStarted(Activity*, Worker*) override { events.push_back("started"); }
    void onActivityAnimEvent(Activity*, const std::string& name, const std::string& value) override
    {
        // Name and value are joined by a space: the mark "work" with the value "seedling" is
        // logged as "work seedling".
        events.push_back(name + " " + value);
    }
    // Answering null offers no following job, so the workplace is left without one after the job
    // has ended.
    Job* onJobFinished(Job*) override
    {
        events.push_back("job finished");
        return nullptr;
    }
    std::vector<std::string> events;
};

/// An order that holds the worker while a test makes its states current.
class HoldAssignment : public WorkerAssignment
{
public:
    int getKind() const override { return AK_IDLE; }
    bool isAtWorkplace() const override { return false; }
    // Does nothing on purpose: a finished state stays current until the test sets another, so
    // isDone and the figure can be examined at leisure.
    void onStateDone(WorkerState*) override {}

protected:
    void doStart(WorkerAssignment*) override {}
    void onFinished() override {}
    void onAborted(bool) override {}
};

/** A grown-up labourer on a real figure held by an order that leaves his
    states to the test, with the bundled activities and the work manager's
    job factory for the tools, on flat ground unless the test loads the
    bundled farm. Frames run the figures, then the worker, at the fixed step. */
class WorkerStates : public WorkTest::WorkerScene
{
protected:
    // The base scene comes first because the activity data, the figure and the worker are built on
    // it. The order is pushed last, once the worker exists.
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        std::unique_ptr<CharacterTraits> traits = labourer();
        // The attributes are set before the age group is worked out anew, and both before the
        // worker is made from these traits.
        traits->setBaseAttributes(3, 3, 5);
        traits->updateAgeGroup();
        mpWorker = makeWorker(std::move(traits));
        mpTraits = mpWorker->getTraits();
        mpChr = mpWorker->getCharacter();
        mpWorker->pushAssignment(new HoldAssignment);
        // A frame of no length lets the worker take up the pushed order without any time passing
        // for the figure. The assertion below makes sure that it did.
        frame(0.0f);
        ASSERT_NE(mpWorker->getCurrentAssignment(), nullptr);
    }
    void TearDown() override
    {
        // The workplace goes while the scene still stands, since its job icon hangs on a scene
        // node.
        mpPlace.reset();
        WorkerScene::TearDown();
    }

    // Puts the figure down at once, without walking. The height is the terrain's when a farm is
    // loaded and 0 otherwise.
    void stand(const Vector2& position, const Vector2& facing)
    {
        mpChr->setPosition(Vector3(position.x, groundHeight(position), position.y));
        mpChr->setDirection(facing);
    }

    // This overload would hide the base class's frame(dt), which the using declaration below
    // brings back for SetUp.
    void frame() { WorkerScene::frame(kFrame); }
    using WorkerScene::frame;

    /// Runs frames until the test holds, at most for the seconds; answers the frames run.
    int framesUntil(const std::function<bool()>& test, float seconds)
    {
        // The condition is tested before each frame, so one that already holds costs 0 frames. One
        // that never holds runs the whole time: 0.5 seconds takes 13 frames, as 12 frames make
        // only 0.48. The count does not tell whether the condition came to hold, so callers check
        // that again.
        int frames = 0;
        while (!test() && frames * kFrame < seconds)
        {
            frame();
            ++frames;
        }
        return frames;
    }

    Vector2 position() const { return mpWorker->getPosition2D(); }
    Vector2 facing() const { return mpWorker->getDirection2D().normalisedCopy(); }

    // Gives the name of the first step of the front block, the one playing now; blocks queued
    // behind it are not seen. A figure without blocks gives an empty name.
    std::string frontAnimation() const
    {
        return mpChr->getAnimationBlockCount() ? mpChr->getFrontAnimationBlock().getSteps().front().name : "";
    }

    /// A workplace with an owner and a job icon, holding a job of the work type with one activity of the type.
    Activity* postJob(WorkType work, const std::string& activityType)
    {
        // Replaces the workplace of an earlier call, and its job with it. Pointers to the earlier
        // activity are dead from here, so no state working on it may still be current.
        mpPlace.reset(new Workplace(Workplace::WT_TILE_CONTENT, "wp_node", nullptr, nullptr));
        mpPlace->setListener(&mOwner);
        JobIcon* icon = new JobIcon(mScene->getRootSceneNode()->createChildSceneNode());
        mpPlace->setJobIcon(icon);
        mpPlace->placeJobIcon(Vector3(4, 0, 7), Ogre::Quaternion::IDENTITY);
        Job* job = new Job(work);
        // The returned activity belongs to the job, and the job to the workplace. Both pointers
        // hold only until the workplace drops the job or is replaced.
        Activity* activity = new Activity(mData.getActivityType(activityType));
        activity->addSpot(new ActivitySpot(Vector2::ZERO, Vector2::UNIT_Y));
        job->addActivity(activity);
        mpPlace->setJob(job);
        // Whatever the setting up reported is thrown away, so the first event a test sees comes
        // from its own states.
        mOwner.events.clear();
        return activity;
    }

    Worker* mpWorker = nullptr;
    CharacterTraits* mpTraits = nullptr;
    Character* mpChr = nullptr;
    // Declared before the workplace that keeps a pointer to it, so it is destroyed after it.
    StateOwner mOwner;
    std::unique_ptr<Workplace> mpPlace;
    // A member and not a local, so it is still there when the worker is taken down after the test
    // body.
    WorkerBlankState mBlank; ///< where each test leaves the worker
};

} // namespace

// Walking to a point

TEST_F(WorkerStates, AWalkToAPointTurnsFirstThenWalksAndEndsOnTheTargetFacingItsDirection)
{
    struct Case
    {
        const char* what;
        Vector2 target;
        Vector2 finalDirection; ///< zero: none
    };
    // The four cases cover no turn at all, a turn only at the end, a half turn at the start, and a
    // turn at both ends.
    const Case cases[] = {
        {"ahead", Vector2(0, 3), Vector2::ZERO},
        {"ahead, ending turned east", Vector2(0, 3), Vector2(1, 0)},
        {"behind", Vector2(0, -2), Vector2::ZERO},
        {"aside, ending turned back", Vector2(2.5f, 0.5f), Vector2(0, -1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        stand(Vector2::ZERO, Vector2::UNIT_Y);
        WorkerWalkCP walk;
        walk.setTarget(c.target, c.finalDirection);
        mpWorker->setState(&walk);
        EXPECT_EQ(frontAnimation(), "walk-fresh");

        // Turning on the spot comes first: no step is taken until he faces the target.
        int frames = 0;
        // A dot product of 0.999 means he faces the target to within about 2.6 degrees. With the
        // target straight ahead the loop does not run at all.
        while (facing().dotProduct((c.target - position()).normalisedCopy()) < 0.999f && frames < 100)
        {
            frame();
            ++frames;
            ASSERT_LT(position().length(), 1e-4f) << "moved while turning, frame " << frames;
        }
        // Then straight on at the fresh walk's 2.1 units per second, never faster.
        Vector2 last = position();
        // Counts frames in a row without movement; the longest such run shows whether he stood
        // still for his final turn.
        int still = 0;
        int longestStill = 0;
        // The frame count carries on from the turning, so 400 frames, or 16 seconds, bound the
        // whole walk.
        while (!walk.isDone() && frames < 400)
        {
            frame();
            ++frames;
            const float step = (position() - last).length();
            // One frame at 2.1 units per second covers 0.084 units; the extra thousandth is for
            // rounding.
            EXPECT_LE(step, 2.1f * kFrame + 1e-3f);
            still = step < 1e-5f ? still + 1 : 0;
            longestStill = std::max(longestStill, still);
            last = position();
        }
        ASSERT_TRUE(walk.isDone());
        EXPECT_LT((position() - c.target).length(), 1e-3f);
        EXPECT_TRUE(walk.isReached(mpWorker));
        if (c.finalDirection != Vector2::ZERO)
        {
            // 0.95 allows about 18 degrees, so the final direction need not be met exactly.
            EXPECT_GT(facing().dotProduct(c.finalDirection), 0.95f);
            // He turned standing where he arrived, before the state ended.
            EXPECT_GE(longestStill, 3);
        }
        // Only the straight way counts here: 3 units take about 1.43 seconds, and the 2 seconds on
        // top leave room for turning at both ends.
        const float walkSeconds = c.target.length() / 2.1f;
        EXPECT_LE(frames * kFrame, walkSeconds + 2.0f);
        // The walk is a local of this loop, so the worker must let go of it before the next case.
        mpWorker->setState(&mBlank);
    }
}

// With no distance to cover there is no direction to turn to, so he must keep facing east. The
// first frame settles him on the point and the second reports the end.
TEST_F(WorkerStates, AWalkToWhereHeStandsSettlesInOneFrameAndEndsInTheNext)
{
    stand(Vector2(1, 1), Vector2::UNIT_X);
    WorkerWalkCP walk;
    walk.setTarget(Vector2(1, 1), Vector2::ZERO);
    mpWorker->setState(&walk);
    frame();
    EXPECT_FALSE(walk.isDone());
    frame();
    EXPECT_TRUE(walk.isDone());
    EXPECT_LT((position() - Vector2(1, 1)).length(), 1e-5f);
    EXPECT_GT(facing().dotProduct(Vector2::UNIT_X), 0.999f) << "no turn without a way to go";
}

// The offset's +Z is turned to point along the final direction and then taken off the target.
// Facing (1, 0), the offset (0, 0, 1) becomes (1, 0), so (5, 5) turns into (4, 5); facing (0, 1)
// gives (5, 4). Without an offset the target stays as given.
TEST_F(WorkerStates, ATargetOffsetIsTurnedByTheFinalDirection)
{
    WorkerWalkCP walk;
    walk.setTarget(Vector2(5, 5), Vector2(1, 0), Vector3(0, 0, 1));
    EXPECT_LT((walk.getTarget() - Vector2(4, 5)).length(), 1e-5f);
    walk.setTarget(Vector2(5, 5), Vector2(0, 1), Vector3(0, 0, 1));
    EXPECT_LT((walk.getTarget() - Vector2(5, 4)).length(), 1e-5f);
    walk.setTarget(Vector2(5, 5), Vector2(0, 1));
    EXPECT_EQ(walk.getTarget(), Vector2(5, 5));
}

TEST_F(WorkerStates, AWalkEnteredFromAWalkStartsItsOwnWalkAnimation)
{
    WorkerWalkCP first;
    // 20 units are far more than he can walk in half a second, so the first walk is surely still
    // running when the second one takes over.
    first.setTarget(Vector2(0, 20), Vector2::ZERO);
    mpWorker->setState(&first);
    // The condition is never true, which simply lets the time run out.
    framesUntil([] { return false; }, 0.5f);
    ASSERT_EQ(mpChr->getAnimationBlockCount(), 1u);

    WorkerWalkCP second;
    second.setTarget(Vector2(0, 30), Vector2::ZERO);
    mpWorker->setState(&second);
    // The running walk plays its cycle out, then the new looping walk runs alone.
    ASSERT_EQ(mpChr->getAnimationBlockCount(), 2u);
    // The front block is still the old walk, told to stop but not yet gone; the new one waits
    // behind it.
    EXPECT_TRUE(mpChr->getFrontAnimationBlock().isStopped());
    framesUntil([this] { return mpChr->getAnimationBlockCount() == 1; }, 2.0f);
    // Checked again because the wait above also ends when its 2 seconds are over.
    ASSERT_EQ(mpChr->getAnimationBlockCount(), 1u);
    EXPECT_FALSE(mpChr->getFrontAnimationBlock().isStopped());
    EXPECT_EQ(frontAnimation(), "walk-fresh");
    EXPECT_TRUE(mpChr->getFrontAnimationBlock().getSteps().front().loop);
    mpWorker->setState(&mBlank);
}

TEST_F(WorkerStates, TheWalkFollowsAgeAndMorale)
{
    struct Case
    {
        AgeType age;
        int morale;
        const char* animation;
        float speed;
    };
    // For an adult the steps lie between -4 and -3, between -1 and 0, and between 2 and 3, with
    // the speed rising from 1.5 to 2.5. The child and the baby walk fresh at 1.3 at both ends of
    // the scale, while the youth at 3 walks like the adult.
    const Case cases[] = {
        {A_ADULT, -6, "walk-tired", 1.5f},  {A_ADULT, -4, "walk-tired", 1.5f}, {A_ADULT, -3, "walk-normal", 1.8f},
        {A_ADULT, -1, "walk-normal", 1.8f}, {A_ADULT, 0, "walk-fresh", 2.1f},  {A_ADULT, 2, "walk-fresh", 2.1f},
        {A_ADULT, 3, "walk-fresh", 2.5f},   {A_CHILD, -6, "walk-fresh", 1.3f}, {A_BABY, 5, "walk-fresh", 1.3f},
        {A_YOUTH, 3, "walk-fresh", 2.5f},
    };
    for (const Case& c : cases)
    {
        mpTraits->setAgeGroup(c.age);
        mpTraits->setEnvironmentMorale(c.morale);
        // Makes sure that nothing else adds to the morale, so each row tests the value it names.
        ASSERT_EQ(mpTraits->getMorale(), c.morale);
        const std::pair<std::string, float> walk = chooseWalkAnimation(mpWorker);
        EXPECT_EQ(walk.first, c.animation) << "age " << c.age << " morale " << c.morale;
        EXPECT_FLOAT_EQ(walk.second, c.speed) << "age " << c.age << " morale " << c.morale;
    }
    EXPECT_ASSERTION(chooseWalkAnimation(nullptr), "worker != NULL");
    EXPECT_ASSERTION(isFresh(nullptr), "worker != NULL");
}

// Walking a route

TEST_F(WorkerStates, AWalkAlongARouteKeepsToTheGroundAndEndsAtItsEnd)
{
    // Loaded before the worker is placed, so that he is set down at the terrain's height.
    loadBundledFarm();
    std::unique_ptr<Route> route =
        BundledFarmScene::findRoute(mpTerrain->getNavGraph(), BundledFarmScene::kWestEntrance, Vector2(12, 60));
    ASSERT_TRUE(route);
    // Start and goal are copied here because the route is given away to the walk further down.
    const Vector2 start = route->getPoints().front().position;
    const Vector2 goal = route->getPoints().back().position;
    // Adds up the straight legs between the route's points, the shortest way he can take along it.
    float length = 0.0f;
    for (size_t i = 1; i < route->getPoints().size(); ++i)
        length += (route->getPoints()[i].position - route->getPoints()[i - 1].position).length();

    // He starts facing away from the way and turns on the spot first.
    stand(start, -(route->getPoints()[1].position - start).normalisedCopy());
    WorkerWalkNav walk;
    // The fixture's pointer gives up the route here and the walk takes it over; it must not be
    // reached through the old pointer any more.
    walk.setRoute(route.release());
    mpWorker->setState(&walk);
    EXPECT_EQ(frontAnimation(), "walk-fresh");
    frame();
    // The first frame goes into turning round, so he must not have left the start.
    EXPECT_LT((position() - start).length(), 1e-4f);

    const int frames = framesUntil([&walk] { return walk.isDone(); }, 120.0f);
    ASSERT_TRUE(walk.isDone());
    EXPECT_LT((position() - goal).length(), 0.2f);
    const Vector3 at = mpChr->getSceneNode()->getPosition();
    // The height is compared with the terrain under the spot he really reached, not under the
    // goal.
    EXPECT_NEAR(at.y, mpTerrain->getHeight(Vector2(at.x, at.z)), 1e-3f);
    // No faster than the walk's speed over the straight legs, and not much slower.
    EXPECT_GE(frames * kFrame, length / 2.1f - 0.5f);
    // For a route of 42 units the walk takes 20 seconds at 2.1, so anything from 19.5 to 23 would
    // pass. The room above is for the first turn and the bends.
    EXPECT_LE(frames * kFrame, length / 2.1f + 3.0f);
    mpWorker->setState(&mBlank);

    // Given its worker by hand and activated directly, so the worker itself does not end up in a
    // state without a route.
    WorkerWalkNav lost;
    lost.setWorker(mpWorker);
    EXPECT_ASSERTION(lost.onActivate(&mBlank), "mpRoute != NULL");
}

// Idling

TEST(WorkerStateCache, IdlesPickByWeightOneInTheirTurn)
{
    // With weights 2, 1, ... 1 and no bonus "idle1" always comes first; then
    // all seven totals are 2 and the second pick is any of them.
    std::map<std::string, int> second;
    // 700 seeds over seven idles make about 100 second picks for each. Chance spreads that by
    // about 9, so a margin of 45 is not reached by luck.
    for (uint32_t seed = 1; seed <= 700; ++seed)
    {
        QOR::seedRandom(seed);
        WorkerIdle idle;
        ASSERT_EQ(idle.getCache().getNext(), "idle1");
        ++second[idle.getCache().getNext()];
    }
    // Seven entries mean that "idle1" too can come again straight after itself.
    ASSERT_EQ(second.size(), 7u);
    for (const auto& pick : second)
        EXPECT_NEAR(pick.second, 100, 45) << pick.first;

    // In the long run "idle1" plays twice as often as each other one.
    QOR::seedRandom(5489u);
    WorkerIdle idle;
    std::map<std::string, int> runs;
    for (int i = 0; i < 8000; ++i)
        ++runs[idle.getCache().getNext()];
    // The weights add up to 8, so 8000 picks give 1000 for each unit of weight: 2000 for "idle1"
    // with weight 2, and 1000 for each of the others.
    EXPECT_NEAR(runs["idle1"], 2000, 150);
    for (const char* other : {"idle2", "idle3", "idle4", "idle5", "idle6", "idle7"})
        EXPECT_NEAR(runs[other], 1000, 150) << other;

    // A bonus adds up to its value at random: the heavier item still leads.
    Cache cache;
    cache.add("a", 6, 3);
    cache.add("b", 1, 3);
    int a = 0;
    for (int i = 0; i < 1000; ++i)
        a += cache.getNext() == "a" ? 1 : 0;
    // By weight alone "a" would take about six picks in seven. The random bonus blurs that, so
    // only a clear lead is asked for.
    EXPECT_GT(a, 600);

    // There is nothing to pick from, and the cache asserts instead of answering an empty name.
    Cache empty;
    EXPECT_ASSERTION(empty.getNext(), "pCacheItem");
}

TEST_F(WorkerStates, AnIdleEndsOnceWhenAGrownUpTires)
{
    struct Case
    {
        AgeType age;
        float fatiguePoints;
        bool ends;
    };
    // The same 150 points end the adult's idle but not the child's; the rested adult idles on.
    const Case cases[] = {
        {A_ADULT, 0.0f, false},
        {A_ADULT, 150.0f, true},
        {A_CHILD, 150.0f, false},
    };
    for (const Case& c : cases)
    {
        mpTraits->setAgeGroup(c.age);
        // The cases share one set of traits, so the fatigue of the case before is wiped out first
        // and only this case's points count.
        mpTraits->recoverFatigue(1e6f);
        mpTraits->addFatigue(c.fatiguePoints);
        WorkerIdle idle;
        mpWorker->setState(&idle);
        const std::string first = idle.getAnimName();
        EXPECT_EQ(first, "idle1");
        // For the cases that must not end, this runs the full 8 seconds before the check.
        framesUntil([&idle] { return idle.isDone(); }, 8.0f);
        EXPECT_EQ(idle.isDone(), c.ends) << "age " << c.age << " fatigue " << c.fatiguePoints;
        if (c.ends)
        {
            // Made current again the same idle does not end for tiredness a second time.
            mpWorker->setState(&mBlank);
            // The worker is as tired as before, so only what the idle itself remembers can keep it
            // from ending again.
            mpWorker->setState(&idle);
            framesUntil([&idle] { return idle.isDone(); }, 8.0f);
            EXPECT_FALSE(idle.isDone());
        }
        else
        {
            EXPECT_NE(idle.getAnimName(), "") << "idles on";
        }
        mpWorker->setState(&mBlank);
    }
}

TEST_F(WorkerStates, OneAnimationPlaysOnceAndEnds)
{
    SimpleAnimState anim;
    anim.setAnimName("emotion2");
    mpWorker->setState(&anim);
    EXPECT_EQ(frontAnimation(), "emotion2");
    // The limit of 5 seconds lies well above the longest allowed run, so a slow animation fails on
    // the bounds below and not on the wait.
    const int frames = framesUntil([&anim] { return anim.isDone(); }, 5.0f);
    ASSERT_TRUE(anim.isDone());
    // One second of animation at 0.8 to 1.2 times its speed.
    EXPECT_GE(frames * kFrame, 1.0f / 1.2f - kFrame);
    // The bounds come to about 0.79 and 1.37 seconds, with one frame of slack below and three
    // above.
    EXPECT_LE(frames * kFrame, 1.0f / 0.8f + 3 * kFrame);
    mpWorker->setState(&mBlank);

    SimpleAnimState unnamed;
    unnamed.setWorker(mpWorker);
    EXPECT_ASSERTION(unnamed.onActivate(&mBlank), "!mAnimName.empty()");
}

// Resting

TEST_F(WorkerStates, ARestRunsUntilTheWorkerIsFreshThenEndsAfterRestEnd)
{
    // Enough fatigue that he does not count as fresh; otherwise the rest would begin to end in its
    // first frame.
    mpTraits->addFatigue(250.0f);
    ASSERT_FALSE(isFresh(mpWorker));
    WorkerResting rest;
    mpWorker->setState(&rest);
    EXPECT_EQ(frontAnimation(), "rest-start");
    // Long enough for "rest-start" to be over, so one of the two resting animations must be
    // playing.
    framesUntil([] { return false; }, 4.0f);
    EXPECT_FALSE(rest.isDone());
    EXPECT_FALSE(rest.isEnding());
    const std::string resting = frontAnimation();
    EXPECT_TRUE(resting == "rest1" || resting == "rest2") << resting;

    // Rested (the work manager's step recovers him), he gets up.
    mpTraits->recoverFatigue(1e6f);
    // The state looks at his freshness when it is updated, so one frame has to pass before it
    // starts to end.
    frame();
    EXPECT_TRUE(rest.isEnding());
    const int frames = framesUntil([&rest] { return rest.isDone(); }, 5.0f);
    EXPECT_TRUE(rest.isDone());
    EXPECT_LE(frames * kFrame, 2.0f + 3 * kFrame) << "the rest animation, then rest-end";
    mpWorker->setState(&mBlank);
}

// Even with nothing to recover from, the rest may not be cut short: getting down and getting up
// are both played to the end.
TEST_F(WorkerStates, AFreshWorkerRestsOnlyForStartAndEnd)
{
    WorkerResting rest;
    mpWorker->setState(&rest);
    frame();
    EXPECT_TRUE(rest.isEnding());
    EXPECT_EQ(mpChr->getAnimationBlockCount(), 2u) << "rest-start, then rest-end queued";
    const int frames = framesUntil([&rest] { return rest.isDone(); }, 5.0f);
    EXPECT_TRUE(rest.isDone());
    // Two animations of one second each, less three frames, make at least 1.88 seconds.
    EXPECT_GE(frames * kFrame, 2.0f - 3 * kFrame) << "both animations played";
    mpWorker->setState(&mBlank);
}

TEST_F(WorkerStates, ARestAskedToEndEndsAtOnceWhileStartingElseAfterRestEnd)
{
    mpTraits->addFatigue(250.0f);
    WorkerResting starting;
    mpWorker->setState(&starting);
    // No frame has run yet, so "rest-start" is still playing and the rest can end without getting
    // up first.
    starting.requestEnd();
    EXPECT_TRUE(starting.isDone());
    mpWorker->setState(&mBlank);

    WorkerResting resting;
    mpWorker->setState(&resting);
    // By now he is past "rest-start" and really resting, so ending takes the way over "rest-end".
    framesUntil([] { return false; }, 1.5f);
    resting.requestEnd();
    EXPECT_FALSE(resting.isDone());
    EXPECT_TRUE(resting.isEnding());
    const int frames = framesUntil([&resting] { return resting.isDone(); }, 5.0f);
    EXPECT_TRUE(resting.isDone());
    EXPECT_LE(frames * kFrame, 2.0f + 3 * kFrame);
    mpWorker->setState(&mBlank);
}

// Working an activity

TEST_F(WorkerStates, AnActivityGivesExperienceFatigueAndCriticalWorkAtItsThresholds)
{
    struct Case
    {
        WorkType work;
        const char* activity;
        // The experience goes to the skill named by the job's attributes. Resting has none, and
        // then getSkill must not be asked.
        bool experience; ///< the work type's skill learns
        bool tires;
        bool refreshes;
        bool critical;
    };
    const Case cases[] = {
        {W_PLOUGH_PATCH, "patch_plough", true, true, false, true},
        {W_WATER_PATCH, "patch_water", true, true, false, false},
        {W_REST, "water_refresh", false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.activity);
        mpTraits->recoverFatigue(1e6f);
        // Starting at 150 points leaves room both ways: work can add to the fatigue and refreshing
        // can take some off.
        mpTraits->addFatigue(150.0f);
        Activity* activity = postJob(c.work, c.activity);
        Job* job = activity->getOwner();
        const SkillType skill = job->getAttributes().skill;
        // The activity is started before a state works on it, as in all the tests that make a
        // WorkerActivity current.
        ASSERT_TRUE(activity->tryStart());

        WorkerActivity state;
        state.setActivity(activity);
        mpWorker->setState(&state);
        // The activity gets its length when the state becomes current, so the time is only looked
        // at after setState.
        ASSERT_GT(activity->getTime(), 0.0f) << "planned";

        const float experience0 = skill == S_NONE ? 0.0f : mpTraits->getSkill(skill).getExperience();
        const float fatigue0 = mpTraits->getFatiguePoints();
        // -1 means "has not happened". The first frame that shows a change replaces it by the
        // progress at that moment, and later changes are ignored.
        float experienceAt = -1.0f, fatigueAt = -1.0f, criticalAt = -1.0f;
        while (!state.isDone() && activity->getProgress() < 1.0f)
        {
            // Read before the step, so the progress noted may lie up to one frame short of the
            // threshold that was passed in it.
            const float progress = activity->getProgress();
            // The test does the workplace's part and moves the activity on before the worker's
            // frame, so the state sees the new progress in the same frame.
            activity->update(kFrame);
            frame();
            const float experience = skill == S_NONE ? 0.0f : mpTraits->getSkill(skill).getExperience();
            if (experienceAt < 0.0f && experience != experience0)
                experienceAt = progress;
            if (fatigueAt < 0.0f && mpTraits->getFatiguePoints() != fatigue0)
                fatigueAt = progress;
            if (criticalAt < 0.0f && job->getCriticalAmount() != 0)
                criticalAt = progress;
        }
        if (c.experience)
        {
            // The window is two frames of progress to either side. For an activity of 8 seconds
            // that is 0.01, so experience must come between 0.49 and 0.51.
            EXPECT_GT(experienceAt, 0.5f - 2 * kFrame / activity->getTime());
            EXPECT_LE(experienceAt, 0.5f + 2 * kFrame / activity->getTime());
        }
        else
            EXPECT_LT(experienceAt, 0.0f);
        if (c.tires || c.refreshes)
        {
            // Tiring and refreshing share one threshold at nine tenths; only the direction of the
            // change differs.
            EXPECT_GT(fatigueAt, 0.9f - 2 * kFrame / activity->getTime());
            EXPECT_LE(fatigueAt, 0.9f + 2 * kFrame / activity->getTime());
            if (c.tires)
                EXPECT_GT(mpTraits->getFatiguePoints(), fatigue0);
            else
                EXPECT_LT(mpTraits->getFatiguePoints(), fatigue0);
        }
        else
            EXPECT_LT(fatigueAt, 0.0f);
        if (c.critical)
        {
            // Critical work is decided at eight tenths, between the experience and the fatigue.
            EXPECT_GT(criticalAt, 0.8f - 2 * kFrame / activity->getTime());
            EXPECT_LE(criticalAt, 0.8f + 2 * kFrame / activity->getTime());
        }
        else
            EXPECT_LT(criticalAt, 0.0f);

        // The job hears the activity end, ends itself, and its workplace deletes it.
        mpPlace->step();
        EXPECT_TRUE(state.isDone());
        EXPECT_EQ(mpPlace->getJob(), nullptr);
        // The state has dropped its job as well. The local pointers to the job and the activity
        // are dead by now and must not be used below.
        EXPECT_EQ(state.getJob(), nullptr);
        // Leaving the state then touches nothing of the deleted job.
        mpWorker->setState(&mBlank);
    }
}

TEST_F(WorkerStates, AnActivityPassesItsMarksToTheWorkplaceAndTellsItOfTheStartWithoutAnInAnimation)
{
    Activity* activity = postJob(W_PLANT_PATCH, "patch_sow");
    ASSERT_TRUE(activity->tryStart());
    WorkerActivity state;
    state.setActivity(activity);
    mpWorker->setState(&state);
    ASSERT_FALSE(mOwner.events.empty());
    EXPECT_EQ(mOwner.events.front(), "started");
    // The mark is handed to the state directly instead of waiting for the animation to reach it.
    state.onAnimEvent("work", "seedling");
    EXPECT_EQ(mOwner.events.back(), "work seedling");
    mpWorker->setState(&mBlank);
    // A listener left behind would have the job call a state that no longer exists.
    EXPECT_EQ(activity->getOwner()->countListeners(), 0u) << "leaving unregisters from the job";
}

TEST_F(WorkerStates, ToolsOfAnInAnimationWithAShowMarkGrowFromNothing)
{
    Activity* activity = postJob(W_PLOUGH_PATCH, "patch_plough");
    ASSERT_TRUE(activity->tryStart());
    ActivityInTransition in;
    in.setActivity(activity);
    mpWorker->setState(&in);
    // The in-transition tells the start itself, and exactly once, as soon as it becomes current.
    ASSERT_EQ(mOwner.events.size(), 1u);
    EXPECT_EQ(mOwner.events.front(), "started");
    Ogre::Entity* hoe = mpChr->getToolEntity(false);
    ASSERT_NE(hoe, nullptr);
    EXPECT_EQ(hoe->getMesh()->getName(), "tool_hoe.mesh");
    Ogre::Node* hand = mpChr->getToolNode(false);
    // The hoe hangs in the hand from the start, but at scale 0, so it is not seen until the show
    // mark comes.
    EXPECT_FLOAT_EQ(hand->getScale().x, 0.0f);

    framesUntil([&in] { return in.isDone(); }, 3.0f);
    EXPECT_TRUE(in.isDone());
    EXPECT_FLOAT_EQ(hand->getScale().x, 1.0f) << "grown once the show mark passed";

    // The activity keeps the tools of its own type; the out-transition ends with them put away.
    WorkerActivity work;
    work.setActivity(activity);
    mpWorker->setState(&work);
    // The very same entity is expected: going on to the activity must not put the hoe away and
    // make a new one.
    EXPECT_EQ(mpChr->getToolEntity(false), hoe);
    // The out-transition is given no activity of its own; it has to follow a state of type
    // WS_ACTIVITY, which the stray one below does not.
    ActivityOutTransition out;
    mpWorker->setState(&out);
    framesUntil([&out] { return out.isDone(); }, 3.0f);
    EXPECT_TRUE(out.isDone());
    mpWorker->setState(&mBlank);
    EXPECT_EQ(mpChr->getToolEntity(false), nullptr);

    ActivityOutTransition stray;
    stray.setWorker(mpWorker);
    EXPECT_ASSERTION(stray.onActivate(&mBlank), "prev->getType() == WS_ACTIVITY");
}

// The start of an activity is told once: by its in-transition when that
// played it, else by the activity state itself, also for a type with an
// in-animation that a worker already at the spot starts without it.
TEST_F(WorkerStates, TheStartOfAnActivityIsToldOnceWithOrWithoutItsInTransition)
{
    // Both ways use the same activity type, so the only difference is who has to tell the start.
    for (bool withTransition : {true, false})
    {
        SCOPED_TRACE(withTransition ? "after its in-transition" : "without its in-transition");
        Activity* activity = postJob(W_PLOUGH_PATCH, "patch_plough");
        // If the type had no in-animation, the second round would not show that the activity state
        // tells the start for such a type.
        ASSERT_TRUE(activity->getInfo()->inAnim);
        ASSERT_TRUE(activity->tryStart());
        ActivityInTransition in;
        if (withTransition)
        {
            in.setActivity(activity);
            mpWorker->setState(&in);
        }
        WorkerActivity work;
        work.setActivity(activity);
        mpWorker->setState(&work);
        EXPECT_EQ(std::count(mOwner.events.begin(), mOwner.events.end(), "started"), 1);
        mpWorker->setState(&mBlank);
        // The hoe must not be carried over into the next round, which has to begin with empty
        // hands.
        mpWorker->releaseTools();
    }
}

TEST_F(WorkerStates, ToolsOfAnActivityWithoutInAnimationHangAtFullSize)
{
    Activity* activity = postJob(W_EAT, "food_eat");
    ASSERT_TRUE(activity->tryStart());
    WorkerActivity state;
    state.setActivity(activity);
    mpWorker->setState(&state);
    ASSERT_NE(mpChr->getToolEntity(false), nullptr);
    EXPECT_EQ(mpChr->getToolEntity(false)->getMesh()->getName(), "tool_spoon.mesh");
    // Checked before any frame has run: with no show mark to wait for, the spoon has its full size
    // at once.
    EXPECT_FLOAT_EQ(mpChr->getToolNode(false)->getScale().x, 1.0f);

    // Walking off to a point puts the tools away.
    WorkerWalkCP walk;
    walk.setTarget(Vector2(0, 3), Vector2::ZERO);
    mpWorker->setState(&walk);
    EXPECT_EQ(mpChr->getToolEntity(false), nullptr);
    mpWorker->setState(&mBlank);
}

TEST_F(WorkerStates, StartingAFinishedActivityIsReportedAndFatal)
{
    Activity* activity = postJob(W_PLOUGH_PATCH, "patch_plough");
    // Finished before any state takes it up, which is what the state must refuse.
    activity->finish();
    WorkerActivity state;
    state.setActivity(activity);
    state.setWorker(mpWorker);
    EXPECT_ASSERTION(state.onActivate(&mBlank), "!mpActivity->isFinished()");
    // The assertion alone does not tell which activity it was, so the log has to carry the details
    // too.
    EXPECT_NE(logText().find("Starting finished activity "), std::string::npos);
    EXPECT_NE(logText().find("numWorkersOnPlace: 0"), std::string::npos);

    WorkerActivity none;
    none.setWorker(mpWorker);
    EXPECT_ASSERTION(none.onActivate(&mBlank), "mpActivity != NULL");
}

// Staring and caring for a baby

namespace
{
// Answers the same point for every height and keeps the heights it was asked for.
class FixedCursor : public CursorGround
{
public:
    Vector2 getGroundPoint(float height) override
    {
        heights.push_back(height);
        return point;
    }
    Vector2 point = Vector2::ZERO;
    std::vector<float> heights;
};
} // namespace

TEST_F(WorkerStates, AStareWeighsTheLookPosesTowardsTheCursor)
{
    // Facing +Z, +X lies on his left.
    struct Case
    {
        Vector2 cursor;
        float left;
        float right;
    };
    // The pose on the side away from the cursor fades with the angle: 1 straight ahead, a third at
    // 90 degrees, 0 at 135, which fits 1 - angle / 135. At (5, 0) that is 1 - 90 / 135 = 1/3 for
    // the right pose. A cursor straight behind him counts as being on his right.
    const Case cases[] = {
        {Vector2(0, 5), 1.0f, 1.0f},  {Vector2(5, 0), 1.0f, 1.0f / 3.0f}, {Vector2(-5, 0), 1.0f / 3.0f, 1.0f},
        {Vector2(0, -5), 0.0f, 1.0f}, {Vector2(5, -5), 1.0f, 0.0f},
    };
    FixedCursor cursor;
    // The cursor is shared by all stares, not kept by one, so it is taken back at the end, before
    // the local object goes.
    WorkerStare::setCursor(&cursor);
    WorkerStare stare;
    mpWorker->setState(&stare);
    Ogre::Entity* body = mpChr->getBodyEntity();
    Ogre::AnimationState* left = body->getAnimationState("lookleftpose");
    Ogre::AnimationState* right = body->getAnimationState("lookrightpose");
    EXPECT_TRUE(left->getEnabled());
    EXPECT_TRUE(right->getEnabled());
    for (const Case& c : cases)
    {
        cursor.point = c.cursor;
        frame();
        EXPECT_NEAR(left->getWeight(), c.left, 1e-4f) << c.cursor;
        EXPECT_NEAR(right->getWeight(), c.right, 1e-4f) << c.cursor;
    }
    // The ground point is asked for at height 0, where the flat ground lies.
    EXPECT_EQ(cursor.heights.front(), 0.0f);
    EXPECT_FALSE(stare.isDone());
    mpWorker->setState(&mBlank);
    EXPECT_FALSE(left->getEnabled());
    EXPECT_FALSE(right->getEnabled());
    WorkerStare::setCursor(nullptr);
}

TEST_F(WorkerStates, ABabyIsDandledOnAStoolAndOutlivesTheToolsPutAway)
{
    WorkerBabyCare care;
    // Not the first body, so the baby must wear the "body2" material checked below.
    care.setBodyOne(false);
    mpWorker->setState(&care);
    Ogre::Entity* baby = care.getBabyEntity();
    ASSERT_NE(baby, nullptr);
    EXPECT_EQ(mpChr->getToolEntity(false), baby) << "in the right hand";
    EXPECT_EQ(baby->getSubEntity(0)->getMaterialName(), "character_baby1_body2");
    ASSERT_NE(mpChr->getCarriedEntity(), nullptr);
    EXPECT_EQ(mpChr->getCarriedEntity()->getMesh()->getName(), "tool_stool.mesh");

    std::map<std::string, int> played;
    // 300 frames are 12 seconds, time for several animations in turn; each one seen must be one of
    // the two for the baby.
    for (int i = 0; i < 300; ++i)
    {
        frame();
        ++played[frontAnimation()];
    }
    EXPECT_FALSE(care.isDone());
    for (const auto& anim : played)
        EXPECT_TRUE(anim.first == "toddler-dandle" || anim.first == "toddler-pacify") << anim.first;

    // Walking away puts the stool away, not the baby, who is there again next time.
    WorkerWalkCP walk;
    walk.setTarget(Vector2(0, 2), Vector2::ZERO);
    mpWorker->setState(&walk);
    EXPECT_EQ(mpChr->getToolEntity(false), nullptr);
    EXPECT_EQ(mpChr->getCarriedEntity(), nullptr);
    mpWorker->setState(&care);
    // The same entity again, not one that looks like it: the baby belongs to the care state,
    // whereas the stool is put away like other tools.
    EXPECT_EQ(care.getBabyEntity(), baby);
    EXPECT_EQ(mpChr->getToolEntity(false), baby);
    EXPECT_NE(mpChr->getCarriedEntity(), nullptr);
    mpWorker->setState(&mBlank);
}

TEST_F(WorkerStates, AnActivityEndedBetweenTwoFramesStillGivesItsRewardsOnce)
{
    // He starts without fatigue, so after the work his points must equal the rate exactly.
    mpTraits->recoverFatigue(1e6f);
    Activity* activity = postJob(W_PLOUGH_PATCH, "patch_plough");
    Job* job = activity->getOwner();
    ASSERT_TRUE(activity->tryStart());
    WorkerActivity state;
    state.setActivity(activity);
    mpWorker->setState(&state);
    // The expected rewards are worked out from the traits before the rewards change them.
    const WorkRates rates = GameRules::computeWorkRates(mpTraits, W_PLOUGH_PATCH, activity->getInfo(), 8.0f);
    const float experience = mpTraits->getSkill(S_TILTH).getExperience();

    // The whole activity passes in one step of the workplace, before the worker's next frame.
    activity->update(activity->getTime());
    // The job finds the activity over and ends the state, so the rewards must come from that
    // ending and not from a worker's frame.
    job->update();
    EXPECT_TRUE(state.isDone());
    EXPECT_FLOAT_EQ(mpTraits->getSkill(S_TILTH).getExperience(), experience + rates.experience);
    EXPECT_FLOAT_EQ(mpTraits->getFatiguePoints(), rates.fatigue);
    EXPECT_GT(job->getCriticalAmount(), 0);
    // Two more frames must change nothing, since the state has already given everything.
    frame();
    frame();
    EXPECT_FLOAT_EQ(mpTraits->getSkill(S_TILTH).getExperience(), experience + rates.experience);
    EXPECT_FLOAT_EQ(mpTraits->getFatiguePoints(), rates.fatigue);
    mpWorker->setState(&mBlank);
}

// The dispatch

namespace
{
class ProbeMode : public WorkerStateMode
{
public:
    explicit ProbeMode(std::vector<std::string>& log, const std::string& name) : log(log), name(name) {}
    // Logs its own end, so the place in the log shows when the state deletes a mode it was given.
    ~ProbeMode() override { log.push_back(name + " gone"); }
    void onActivate(WorkerState* previous) override
    {
        // The previous state is logged by its type number, which for a blank state is 0.
        log.push_back(name + " on " + std::to_string(previous->getType()));
    }
    void onDeactivate(WorkerState*) override { log.push_back(name + " off"); }
    void update(float) override { log.push_back(name + " update"); }
    std::vector<std::string>& log;
    std::string name;
};

class ProbeState : public WorkerState
{
public:
    explicit ProbeState(std::vector<std::string>& log) : log(log) {}
    WorkerStateType getType() const override { return WS_SIMPLE_ANIM; }
    void onActivate(WorkerState* previous) override
    {
        log.push_back("state on " + std::to_string(previous->getType()));
    }
    void onDeactivate(WorkerState*) override { log.push_back("state off"); }
    void update(float) override { log.push_back("state update"); }
    std::vector<std::string>& log;
};
} // namespace

TEST_F(WorkerStates, TheStateHearsFirstAndItsModeAfterItUntilTheStateIsDone)
{
    // Declared before the probe that keeps a reference to it, so it outlives the probe and its
    // modes.
    std::vector<std::string> log;
    ProbeState probe(log);
    probe.setMode(new ProbeMode(log, "mode"));
    EXPECT_EQ(probe.getMode()->getState(), &probe);
    // Marked as done beforehand, to show that becoming current clears the mark.
    probe.setDone(true);
    // The worker had no state: a blank one stands in as the previous.
    mpWorker->setState(&probe);
    EXPECT_FALSE(probe.isDone());
    frame();
    // Once the state is done, the next frame must reach neither the state nor its mode, so it adds
    // nothing to the log.
    probe.setDone(true);
    frame();
    // Setting a new mode deletes the old one without an "off". The new one hears no "on", because
    // the state is already current, but it does hear the "off".
    probe.setMode(new ProbeMode(log, "other"));
    mpWorker->setState(&mBlank);
    // The first two entries come from setState and the next two from the first frame; the second
    // frame leaves none. Then follow the change of mode and the leaving, where the state again
    // hears before its mode.
    const std::vector<std::string> expected = {"state on 0", "mode on 0", "state update", "mode update",
                                               "mode gone",  "state off", "other off"};
    EXPECT_EQ(log, expected);
}

TEST_F(WorkerStates, ToolsOfTheNextActivityTypeReplaceThoseStillHeld)
{
    Activity* pick = postJob(W_HARVEST_ORCHARD, "orchard_pick");
    Activity* milk = new Activity(mData.getActivityType("corral_maintain_cow_ok"));
    milk->addSpot(new ActivitySpot(Vector2::ZERO, Vector2::UNIT_Y));
    // Both activities hang on one job, so the worker can go from one to the other without leaving
    // the workplace.
    pick->getOwner()->addActivity(milk);
    ASSERT_TRUE(pick->tryStart());
    ASSERT_TRUE(milk->tryStart());

    WorkerActivity picking;
    picking.setActivity(pick);
    mpWorker->setState(&picking);
    Ogre::Entity* basket = mpChr->getCarriedEntity();
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->getMesh()->getName(), "tool_basket.mesh");
    // The name is copied because the basket itself should be gone when it is looked for in the
    // scene.
    const std::string basketName = basket->getName();

    WorkerActivity milking;
    milking.setActivity(milk);
    mpWorker->setState(&milking);
    ASSERT_NE(mpChr->getCarriedEntity(), nullptr);
    EXPECT_EQ(mpChr->getCarriedEntity()->getMesh()->getName(), "tool_milkpail.mesh");
    EXPECT_FALSE(mScene->hasEntity(basketName)) << "the basket was put away, not left standing";
    // The pail must be alone on its node; a second object would be a tool left over from the
    // picking.
    EXPECT_EQ(mpChr->getCarriedEntity()->getParentSceneNode()->numAttachedObjects(), 1u);
    mpWorker->setState(&mBlank);
}

TEST_F(WorkerStates, ABabyCareThatGoesWhileCurrentTakesTheBabyOutOfTheHand)
{
    // Held by a pointer so that the test can delete the state before the test ends.
    std::unique_ptr<WorkerBabyCare> care(new WorkerBabyCare);
    mpWorker->setState(care.get());
    ASSERT_NE(mpChr->getToolEntity(false), nullptr);
    // The worker lets go of the state first, so he keeps no pointer to it once it is deleted on
    // the next line.
    mpWorker->forgetState();
    care.reset();
    // The baby goes with its state, so the hand must be empty although no other state has been set
    // yet.
    EXPECT_EQ(mpChr->getToolEntity(false), nullptr);
    mpWorker->releaseTools();
    mpWorker->setState(&mBlank);
}
