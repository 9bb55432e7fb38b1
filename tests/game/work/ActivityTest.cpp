/*
 * Drives single activities by hand through waiting, ready, in progress and finished, then checks
 * groups, walking times and spots. The tests build a small type with HandMadeType and give its
 * info to their activities, which keep a pointer to it, so the type must outlive them and is
 * declared before them. State changes come from direct calls, with no job or workplace involved.
 * The duration test adds a stub worker with fixed animation lengths, and the last test needs
 * headless Ogre because it reads a scene node's frame.
 */
#include "game/work/Activity.h"
#include "qor/QorException.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Game::Activity;
using Game::ActivityGroup;
using Game::ActivitySpot;
using Ogre::Vector2;

namespace
{

/// A type of the activities file, made by hand: a work animation, a walk and a fatigue pause.
struct HandMadeType
{
    // The order of the add() calls matters: the duration test takes progressAnims[0] as the work
    // animation. A walkPerCycle of 0 still adds the walk, but one that covers no ground.
    HandMadeType(float walkPerCycle)
    {
        info.name = "test_walk";
        info.walkDist = 3.0f;
        info.timePlan = 12.0f;
        add("dig", Game::ActivityProgressAnim::AT_WORK, 2, 0.0f);
        add("stroll", Game::ActivityProgressAnim::AT_WALKING, 1, walkPerCycle);
        add("yawn", Game::ActivityProgressAnim::AT_FATIGUE, 1, 0.0f);
    }
    void add(const std::string& name, int type, int cycles, float walk)
    {
        std::unique_ptr<Game::ActivityProgressAnim> anim(new Game::ActivityProgressAnim);
        anim->animName = name;
        anim->type = type;
        anim->cycles = cycles;
        anim->walkDistPerCycle = walk;
        info.progressAnims.push_back(std::move(anim));
    }
    Game::ActivityTypeInfo info;
};

// The caller owns the returned activity. Spots are added in list order, so an index into the list
// is also an index into getSpots().
Activity* withSpots(const Game::ActivityTypeInfo* info, const std::vector<Vector2>& spots)
{
    Activity* a = new Activity(info);
    for (const Vector2& s : spots)
        a->addSpot(new ActivitySpot(s, Vector2::ZERO));
    return a;
}

} // namespace

TEST(Activity, CopiesItsTypeAndWaitsForItsPrerequisites)
{
    HandMadeType type(1.0f);
    Activity first(&type.info), second(&type.info);
    EXPECT_EQ(first.getInfo(), &type.info);
    EXPECT_FLOAT_EQ(first.getWalkDist(), 3.0f);
    EXPECT_FLOAT_EQ(first.getTimePlan(), 12.0f);
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(first.isTask());

    // A null prerequisite is ignored and leaves the activity ready, while a real unfinished one
    // sets it waiting at once.
    second.addPrerequisite(nullptr);
    EXPECT_TRUE(second.isReady());
    second.addPrerequisite(&first);
    EXPECT_TRUE(second.isWaiting());
    EXPECT_FALSE(second.tryStart());
    // Checking while first is unfinished changes nothing; the same check after first.finish()
    // makes second ready.
    second.checkPrerequisites();
    EXPECT_TRUE(second.isWaiting());
    first.finish();
    second.checkPrerequisites();
    EXPECT_TRUE(second.isReady());

    Activity third(&type.info);
    // second is never finished here, so clearing the list is the only thing that can make third
    // ready again.
    third.addPrerequisite(&second);
    third.clearPrerequisites();
    EXPECT_TRUE(third.isReady());
    EXPECT_FALSE(third.hasPrerequisites());

    EXPECT_ASSERTION(Activity(nullptr), "info != NULL");
}

TEST(Activity, RunsDownItsTimeAndFinishesOnce)
{
    HandMadeType type(1.0f);
    Activity a(&type.info);
    a.setTime(4.0f);
    a.update(1.0f); // ready: no work done
    EXPECT_FLOAT_EQ(a.getUnfinishedTime(), 4.0f);
    EXPECT_FLOAT_EQ(a.getProgress(), 0.0f);

    ASSERT_TRUE(a.tryStart());
    EXPECT_FALSE(a.tryStart());
    // One of the four units of time is worked off, so progress is 1 / 4 = 0.25. The update before
    // tryStart() did not count.
    a.update(1.0f);
    EXPECT_FLOAT_EQ(a.getProgress(), 0.25f);

    a.abort(); // back to ready, keeping the time left
    EXPECT_TRUE(a.isReady());
    EXPECT_FLOAT_EQ(a.getUnfinishedTime(), 3.0f);
    // abort() is valid only in progress. The first call already put the activity back to ready, so
    // a second one asserts.
    EXPECT_ASSERTION(a.abort(), "mState == AS_PROGRESS");

    a.setInProgress();
    a.update(10.0f); // more than is left: clamped, finished
    EXPECT_TRUE(a.isFinished());
    EXPECT_FLOAT_EQ(a.getUnfinishedTime(), 0.0f);
    EXPECT_FLOAT_EQ(a.getProgress(), 1.0f);
    a.reset(); // finished stays finished
    EXPECT_TRUE(a.isFinished());

    Activity b(&type.info);
    b.setTime(5.0f);
    b.setInProgress();
    b.update(2.0f);
    // Unlike abort(), which kept the 3 units left, reset() on an unfinished activity drops both
    // the planned and the remaining time.
    b.reset();
    EXPECT_TRUE(b.isReady());
    EXPECT_FLOAT_EQ(b.getTime(), 0.0f);
    EXPECT_FLOAT_EQ(b.getUnfinishedTime(), 0.0f);
}

TEST(Activity, InProgressBeforeItsTimeIsPlannedShowsNoProgress)
{
    HandMadeType type(1.0f);
    Activity a(&type.info);
    // No setTime() call comes first, so there is no planned time to measure against, and progress
    // must still read 0.
    a.setInProgress();
    EXPECT_FLOAT_EQ(a.getProgress(), 0.0f);
}

TEST(Activity, TakesTheSpotNearestTheWorker)
{
    HandMadeType type(1.0f);
    const Vector2 worker(0, 0);
    struct Case
    {
        const char* what;
        std::vector<Vector2> spots;
        int expected; ///< index of the spot taken, -1 none
    };
    // In the second case the distances are 5, 2 and 3, so index 1 wins. In the third all are 3,
    // and the earliest spot is kept.
    const Case cases[] = {
        {"one spot, however far", {{50, 50}}, 0},
        {"the nearest of several", {{5, 0}, {0, 2}, {-3, 0}}, 1},
        {"the first of equally near ones", {{0, 3}, {3, 0}, {0, -3}}, 0},
        {"no spots", {}, -1},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Activity> a(withSpots(&type.info, c.spots));
        ActivitySpot* spot = a->takeSpot(worker);
        if (c.expected < 0)
        {
            // Without a spot nothing is taken, and the activity must stay ready instead of
            // starting.
            EXPECT_EQ(spot, nullptr) << c.what;
            EXPECT_TRUE(a->isReady()) << c.what;
            continue;
        }
        EXPECT_EQ(spot, a->getSpots()[c.expected]) << c.what;
        EXPECT_TRUE(a->isInProgress()) << c.what;
        // Taking a spot also starts the activity, so a second call finds it in progress and
        // returns null.
        EXPECT_EQ(a->takeSpot(worker), nullptr) << c.what << ": taken already";
    }
}

TEST(ActivityGroup, IsFinishedAndUntouchedByItsActivities)
{
    HandMadeType type(1.0f);
    Activity a(&type.info), b(&type.info);
    a.setTag(7);
    b.setTag(9);
    ActivityGroup group;
    EXPECT_TRUE(group.isEmpty());
    EXPECT_FALSE(group.isFinished());  // an empty group is not finished
    EXPECT_FALSE(group.isUntouched()); // nor untouched without entry activities

    group.addActivity(&a);
    group.addActivity(&b);
    // Only b is an entry activity, so finishing a leaves the group untouched, and finishing b ends
    // that.
    group.addEntryActivity(&b);
    EXPECT_EQ(a.getGroup(), &group);
    EXPECT_EQ(group.getActivityByTag(9), &b);
    EXPECT_EQ(group.getActivityByTag(8), nullptr);
    EXPECT_TRUE(group.isUntouched());

    a.finish();
    EXPECT_FALSE(group.isFinished());
    EXPECT_TRUE(group.isUntouched()); // only the entry activities count
    b.finish();
    EXPECT_TRUE(group.isFinished());
    EXPECT_FALSE(group.isUntouched());
}

TEST(Activity, WalkingLastsTheWorkForEveryStartedCycleOfTheWalk)
{
    WorkTest::StubWorker worker;
    worker.animLengths = {{"dig", 1.5f}, {"stroll", 2.0f}, {"yawn", 10.0f}};
    HandMadeType walking(2.0f);
    Activity a(&walking.info);
    // Fatigue animations do not count: 2 x 1.5 + 1 x 2.
    EXPECT_FLOAT_EQ(a.getNonFatigueDuration(&worker), 5.0f);
    // The distance is divided by the walk per cycle and rounded up, then multiplied by the 5 s of
    // non-fatigue animation: 5 / 2 gives 3 cycles and 15 s, while 4 / 2 is exactly 2 cycles and 10
    // s.
    EXPECT_FLOAT_EQ(a.getWalkingDuration(&worker, 5.0f), 15.0f); // three cycles of 2 units
    EXPECT_FLOAT_EQ(a.getWalkingDuration(&worker, 4.0f), 10.0f);

    // One cycle of the work animation, planned into a block.
    Game::AnimationStep step;
    Game::AnimationBlock block;
    // The duration is 2 cycles of 1.5 s. The call also fills step and appends to block, which the
    // next checks read.
    EXPECT_FLOAT_EQ(a.getCycleDuration(&worker, *walking.info.progressAnims[0], step, block), 3.0f);
    EXPECT_EQ(step.name, "dig");
    ASSERT_EQ(block.getSteps().size(), 1u);
    EXPECT_EQ(block.getSteps()[0].cycleCount, 2);

    HandMadeType still(0.0f);
    Activity b(&still.info);
    // A walk of 0 units per cycle counts as no walking animation, since no number of cycles would
    // cover the distance. The error names the type.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { b.getWalkingDuration(&worker, 4.0f); }),
              "Activity type without a walking animation: test_walk");
}

TEST(Activity, SpotsAreMadeFromANodesFrame)
{
    OrvalenTest::headlessOgre();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 3, 5));
    node->yaw(Ogre::Degree(90)); // local +x now points to world -z
    node->setScale(2, 2, 2);

    ActivitySpot spot;
    // Spots are 2D, with world z as their y. Local (1, 0) is scaled to 2 and turned to world -z,
    // so y is 5 - 2 = 3; the node's own height of 3 plays no part.
    Game::makeSpotPosition(node, Vector2(1, 0), spot);
    Game::makeSpotDirection(node, Vector2(1, 0), spot);
    EXPECT_NEAR(spot.getPosition().x, 10.0f, 1e-4f);
    EXPECT_NEAR(spot.getPosition().y, 3.0f, 1e-4f);
    // A direction ignores where the node stands.
    EXPECT_NEAR(spot.getDirection().x, 0.0f, 1e-4f);
    // The direction keeps the node's scale: its length is 2, not 1.
    EXPECT_NEAR(spot.getDirection().y, -2.0f, 1e-4f);
    OrvalenTest::clearScenes();
}
