/*
 * Plans activities of hand-made types and compares the steps the planner puts into the block, the
 * duration it returns and the time it leaves on the activity with values worked out by hand. The
 * fixture holds one type, activity and block at a time: each case rebuilds them, runs the planner
 * against a stub worker with fixed animation lengths, then reads the block back as a list of
 * names. The planner takes its fatigue draws from the global random generator, so tests that
 * depend on them must seed it immediately before planning. Refusals come in two kinds, failed
 * assertions for bad arguments and Ogre exceptions for types that give no usable cycle.
 */
#include "game/work/ActivityAnimPlanner.h"

#include "game/design/ActivityTypes.h"
#include "game/present/AnimationBlock.h"
#include "game/work/Activity.h"
#include "qor/QorRandom.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreException.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Game::ActivityProgressAnim;
using Names = std::vector<std::string>;

namespace
{

const int WORK = ActivityProgressAnim::AT_WORK;
const int FATIGUE = ActivityProgressAnim::AT_FATIGUE;
const int WALKING = ActivityProgressAnim::AT_WALKING;
const int OTHER = ActivityProgressAnim::AT_OTHER;

/// One progress animation of a hand-made type.
struct Anim
{
    // Must be one of the names in the fixture's table of lengths, since the expected durations are
    // computed from those.
    std::string name;
    int type = WORK;
    // Plays within one step: "tick" with 3 is a single step lasting 0.9 s, and steps() lists it
    // once.
    int cycles = 1;
    float walkDistPerCycle = 0.0f;
    bool inFirstCycleOnly = false;
};

/** An activity of a hand-made type, a worker whose animations last
    "step" 2 seconds, "blink" none, "tick" 0.3 and every other 1 second,
    and the planner with the block it fills. */
class ActivityAnimPlanner : public ::testing::Test
{
protected:
    ActivityAnimPlanner()
    {
        worker.animLengths = {{"dig", 1.0f},  {"wipe", 1.0f}, {"step", 2.0f},  {"yawn", 1.0f},
                              {"sigh", 1.0f}, {"prep", 1.0f}, {"blink", 0.0f}, {"tick", 0.3f}};
    }

    /// Makes the type and a fresh activity of it.
    void makeType(const std::vector<Anim>& anims, const std::string& info = "", float timePlan = 0.0f,
                  float walkDist = 0.0f)
    {
        // The type is built before the activity because the activity is constructed from a raw
        // pointer to it; both are replaced together, so no activity outlives a case with the type
        // of the one before.
        type.reset(new Game::ActivityTypeInfo);
        type->name = "test_act";
        type->progressInfo = info;
        type->timePlan = timePlan;
        type->walkDist = walkDist;
        // The order of the list matters: it is the order in which the animations are expected
        // within each cycle.
        for (const Anim& a : anims)
        {
            std::unique_ptr<ActivityProgressAnim> anim(new ActivityProgressAnim);
            anim->animName = a.name;
            anim->type = a.type;
            anim->cycles = a.cycles;
            anim->walkDistPerCycle = a.walkDistPerCycle;
            anim->inFirstCycleOnly = a.inFirstCycleOnly;
            type->progressAnims.push_back(std::move(anim));
        }
        activity.reset(new Game::Activity(type.get()));
        // Starts from an empty block, so that a plan which throws can be shown to have added no
        // steps.
        block = Game::AnimationBlock();
    }

    // Plans into the shared block and checks the timing each time. When the planner throws, the
    // check is skipped and the exception reaches the caller, which planError() relies on.
    float plan(float speed = 1.0f, float efficiency = 1.0f, int fatigueCount = 0)
    {
        const float result = planner.plan(activity.get(), &worker, speed, efficiency, fatigueCount, block);
        checkBlockTime(speed);
        return result;
    }

    /** Every step plays at the plan's speed, and the activity's time is the
        steps' lengths at that speed. */
    void checkBlockTime(float speed) const
    {
        float seconds = 0.0f;
        for (const Game::AnimationStep& step : block.getSteps())
        {
            EXPECT_FLOAT_EQ(step.speed, speed) << step.name;
            // Lengths are those at normal speed, so the division by speed happens once, on the
            // sum. Three digs and a wipe at speed 2 make (3 + 1) / 2 = 2 s.
            seconds += worker.getAnimationLength(step.name) * step.cycleCount;
        }
        EXPECT_FLOAT_EQ(activity->getTime(), seconds / speed);
        // Nothing has been played yet, so the unfinished time must still be the whole time.
        EXPECT_FLOAT_EQ(activity->getUnfinishedTime(), seconds / speed);
    }

    // One name for each step in playing order; the step's cycle count does not show here and
    // enters only through checkBlockTime().
    Names steps() const
    {
        Names names;
        for (const Game::AnimationStep& step : block.getSteps())
            names.push_back(step.name);
        return names;
    }

    WorkTest::StubWorker worker;
    // Owned here and declared before the activity, so it is destroyed after the activity that was
    // made from it.
    std::unique_ptr<Game::ActivityTypeInfo> type;
    std::unique_ptr<Game::Activity> activity;
    Game::AnimationBlock block;
    Game::ActivityAnimPlanner planner;
};

// The cycle written out the given number of times; zero times gives an empty list.
Names repeat(const Names& cycle, int times)
{
    Names all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), cycle.begin(), cycle.end());
    return all;
}

Names concat(std::initializer_list<Names> parts)
{
    Names all;
    for (const Names& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

/** The first seed from which the draws come out as wanted: `draws` makes
    them in the planner's order and says whether they suit. */
uint32_t seedWhere(const std::function<bool()>& draws)
{
    for (uint32_t seed = 1; seed < 10000; ++seed)
    {
        // Each candidate starts from a fresh seed, so the draws tested are the first ones after
        // seeding, just as the planner's will be.
        QOR::seedRandom(seed);
        if (draws())
        {
            // The trial has used up draws, so the generator is set back to the same seed; without
            // this the planner would continue behind the wanted draws. Callers use this effect and
            // ignore the returned seed.
            QOR::seedRandom(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
    return 0;
}

/// The planner's error: its description, with the source and line it names.
struct PlanError
{
    std::string description;
    long line = 0;
};

// Runs the call and returns what its exception says. Without an exception the test is marked as
// failed and an empty error comes back, so the caller's comparisons go on; an exception of another
// type is not caught here.
PlanError planError(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Ogre::InvalidStateException& e)
    {
        EXPECT_EQ(std::string(e.getFile()), "ActivityAnimPlanner");
        EXPECT_EQ(e.getSource(), "");
        return {e.getDescription(), e.getLine()};
    }
    ADD_FAILURE() << "expected Ogre::InvalidStateException";
    return {};
}

const Anim kDig{"dig", WORK};
const Anim kWipe{"wipe", OTHER};
// Walks 3 per cycle of 2 s, so a way of 10 needs 4 cycles, or 8 s at normal speed.
const Anim kStep{"step", WALKING, 1, 3.0f};
const Anim kYawn{"yawn", FATIGUE};
const Anim kSigh{"sigh", FATIGUE};

} // namespace

TEST_F(ActivityAnimPlanner, RefusesRatesAndTimePlansThatCannotBePlanned)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Each row spoils one value of an otherwise plannable set of 1, 1 and 4. Infinity needs a
        // condition of its own because it would pass "efficiency > 0".
        float speed, efficiency, timePlan;
        const char* condition;
    } cases[] = {
        {1.0f, infinity, 4.0f, "!IsInfinite(efficiency)"},
        {1.0f, 0.0f, 4.0f, "efficiency > 0"},
        {1.0f, -1.0f, 4.0f, "efficiency > 0"},
        {0.0f, 1.0f, 4.0f, "speed > 0"},
        {1.0f, 1.0f, 0.0f,
         "act->getTimePlan() > 0 && \"\\\"content_dependent\\\" is missing in progresAnims info or timePlan was "
         "not set\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.condition);
        makeType({kDig}, "", c.timePlan);
        EXPECT_ASSERTION(planner.plan(activity.get(), &worker, c.speed, c.efficiency, 0, block), c.condition);
    }

    // A walking animation must walk some distance per cycle.
    makeType({{"step", WALKING, 1, 0.0f}, kDig}, "walking_dependent", 4.0f, 10.0f);
    EXPECT_ASSERTION(plan(), "walkAnimDist > 0");
}

TEST_F(ActivityAnimPlanner, FillsThePlannedTimeWithWholeCycles)
{
    struct Case
    {
        const char* what;
        std::vector<Anim> anims;
        float timePlan, speed, efficiency;
        // Whole cycles are rounded down but never below one: 7 s over a 2 s cycle is 3.5 and gives
        // 3, 1 s gives 1. Speed shortens both the plan and the cycle, so 6 s at speed 2 is 3 s of
        // 1 s cycles, again 3; efficiency shortens only the plan, so 12 s at 2 is 6 s of 2 s
        // cycles.
        int cycles;
        // The time the whole cycles really take, which is what plan() returns, not the time asked
        // for: 6 s for a plan of 7 s and 2 s for a plan of 1 s.
        float realDuration;
    } cases[] = {
        {"an exact multiple", {kDig, kWipe}, 6.0f, 1.0f, 1.0f, 3, 6.0f},
        {"a multiple only before rounding", {{"tick", WORK}}, 0.9f, 1.0f, 1.0f, 3, 0.9f},
        {"a multiple of several plays", {{"tick", WORK, 3}}, 1.8f, 1.0f, 1.0f, 2, 1.8f},
        {"half a cycle more", {kDig, kWipe}, 7.0f, 1.0f, 1.0f, 3, 6.0f},
        {"less than one cycle", {kDig, kWipe}, 1.0f, 1.0f, 1.0f, 1, 2.0f},
        {"a faster worker", {kDig, kWipe}, 6.0f, 2.0f, 1.0f, 3, 3.0f},
        {"a more efficient worker", {kDig, kWipe}, 12.0f, 1.0f, 2.0f, 3, 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        makeType(c.anims, "", c.timePlan);
        Names cycle;
        for (const Anim& a : c.anims)
            cycle.push_back(a.name);
        EXPECT_FLOAT_EQ(plan(c.speed, c.efficiency), c.realDuration);
        EXPECT_EQ(steps(), repeat(cycle, c.cycles));
    }
}

// Fatigue animations do not count towards the cycle length, so a type with nothing else has length
// 0, the same as one with only "blink" or with no animations, and the time cannot be divided into
// cycles.
TEST_F(ActivityAnimPlanner, ATypeWithoutCycleLengthIsAnInvalidState)
{
    struct Case
    {
        const char* what;
        std::vector<Anim> anims;
        const char* description;
    } cases[] = {
        {"fatigue only", {kYawn, kSigh}, "Activity test_act timePlan: 5 cycles = duration(5 / smallestCycleLength(0)"},
        {"animations without length",
         {{"blink", WORK}},
         "Activity test_act timePlan: 5 cycles = duration(5 / smallestCycleLength(0)"},
        {"nothing at all", {}, "Activity test_act timePlan: 5 cycles = duration(5 / smallestCycleLength(0)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        makeType(c.anims, "", 5.0f);
        const PlanError error = planError([&] { plan(); });
        EXPECT_EQ(error.description, c.description);
        // The line carried by the exception tells this error from the missing walking animation,
        // which is expected with 168.
        EXPECT_EQ(error.line, 183);
    }

    // The duration named is the one planned: at the worker's speed and at least the fatigue's.
    makeType({kYawn}, "", 5.0f);
    // 5 s at speed 2 is 2.5 s, more than the four yawns' 4 / 2 = 2 s, so the plan's own duration
    // is named.
    EXPECT_EQ(planError([&] { plan(2.0f, 1.0f, 4); }).description,
              "Activity test_act timePlan: 5 cycles = duration(2.5 / smallestCycleLength(0)");
    // Six yawns of 1 s outlast the planned 5 s, so the fatigue sets the duration.
    EXPECT_EQ(planError([&] { plan(1.0f, 1.0f, 6); }).description,
              "Activity test_act timePlan: 5 cycles = duration(6 / smallestCycleLength(0)");
}

TEST_F(ActivityAnimPlanner, WalkingCyclesCoverTheWayAndWorkFillsTheRest)
{
    struct Case
    {
        const char* what;
        std::vector<Anim> anims;
        float timePlan, walkDist;
        // One of the four equal cycles. For 19 s the walk leaves 11 s, which is 2.75 digs per
        // cycle and gives 2; for 5 s nothing is left, yet one dig still plays in each cycle.
        Names cycle;
    } cases[] = {
        // 10 / 3 -> 4 cycles of 2 s walking; the 12 s left are three digs per cycle.
        {"time to spare", {kStep, kDig}, 20.0f, 10.0f, {"step", "dig", "dig", "dig"}},
        {"work before the walk", {kDig, kStep}, 20.0f, 10.0f, {"dig", "dig", "dig", "step"}},
        {"under four repetitions", {kStep, kDig}, 19.0f, 10.0f, {"step", "dig", "dig"}},
        {"no time to spare", {kStep, kDig}, 5.0f, 10.0f, {"step", "dig"}},
        {"an exact way", {kStep, kDig}, 4.0f, 12.0f, {"step", "dig"}},
        // Without a work animation (or one without length) the walk alone is planned.
        {"no work animation", {kStep, kWipe}, 20.0f, 10.0f, {"step", "wipe"}},
        {"a work animation without length", {kStep, {"blink", WORK}}, 20.0f, 10.0f, {"step", "blink"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        makeType(c.anims, "walking_dependent", c.timePlan, c.walkDist);
        plan();
        EXPECT_EQ(steps(), repeat(c.cycle, 4));
    }

    makeType({kStep, kDig}, "walking_dependent", 20.0f, 10.0f);
    // Speed 2 halves everything alike: 10 s less 4 s of walking leaves 6 s for digs of 0.5 s,
    // still 3 in each of the 4 cycles.
    EXPECT_FLOAT_EQ(plan(2.0f, 1.0f), 10.0f);
    EXPECT_EQ(steps(), repeat({"step", "dig", "dig", "dig"}, 4));

    // The activity's own walk distance counts, not the type's.
    makeType({kStep, kDig}, "walking_dependent", 20.0f, 10.0f);
    // Has to follow makeType(), which creates a new activity. A way of 3 takes one walking cycle
    // of 2 s, and the other 18 s are 18 digs.
    activity->setWalkDist(3.0f);
    EXPECT_FLOAT_EQ(plan(), 20.0f);
    EXPECT_EQ(steps(), concat({{"step"}, Names(18, "dig")}));
}

TEST_F(ActivityAnimPlanner, AWalkWithoutAWalkingAnimationIsAnInvalidState)
{
    makeType({kDig, kWipe}, "walking_dependent", 8.0f, 10.0f);
    const PlanError error = planError([&] { plan(); });
    EXPECT_EQ(error.description,
              "Activity test_act timePlan: 8 progressAnims has no walking animation, walkDist(10) cannot be walked");
    EXPECT_EQ(error.line, 168);
    // The refusal comes before anything is written: the block stays empty and the activity's time
    // stays zero.
    EXPECT_TRUE(block.getSteps().empty());
    EXPECT_FLOAT_EQ(activity->getTime(), 0.0f);
}

TEST_F(ActivityAnimPlanner, AContentDependentTypePlaysOneCycleAndReturnsNoDuration)
{
    makeType({{"prep", OTHER, 1, 0.0f, true}, {"dig", WORK, 2}, kYawn, kWipe}, "content_dependent");
    // The type has no time plan, and this info text is what makes that acceptable. The returned
    // duration is 0, while the activity still gets the real time of its one cycle: (1 + 2 + 1) / 2
    // = 2 s. The yawn is left out because the fatigue count is 0.
    EXPECT_FLOAT_EQ(plan(2.0f), 0.0f);
    EXPECT_EQ(steps(), Names({"prep", "dig", "wipe"}));
    EXPECT_FLOAT_EQ(activity->getTime(), 2.0f);
}

TEST_F(ActivityAnimPlanner, FirstCycleOnlyAnimationsPlayInTheFirstCycle)
{
    const Anim prep{"prep", OTHER, 1, 0.0f, true};
    struct Case
    {
        const char* what;
        std::vector<Anim> anims;
        const char* info;
        float timePlan, walkDist;
        // The first-cycle animation still counts when the number of cycles is found: 9 / 3 gives 3
        // cycles although only 7 s are played. Likewise the first walk plays once, but 4 walking
        // cycles are reckoned with.
        Names expected;
    } cases[] = {
        // The cycle is prep, dig and wipe: 3 s.
        {"plain", {prep, kDig, kWipe}, "", 9.0f, 0.0f, {"prep", "dig", "wipe", "dig", "wipe", "dig", "wipe"}},
        {"plain, after the work", {kDig, prep}, "", 6.0f, 0.0f, {"dig", "prep", "dig", "dig"}},
        // 4 cycles of walking; (20 - 8) / 1 / 4 = 3 digs each.
        {"repeated work",
         {prep, kStep, kDig},
         "walking_dependent",
         20.0f,
         10.0f,
         concat({{"prep"}, repeat({"step", "dig", "dig", "dig"}, 4)})},
        {"a first walk",
         {{"step", WALKING, 1, 3.0f, true}, kDig},
         "walking_dependent",
         20.0f,
         10.0f,
         concat({{"step"}, repeat({"dig", "dig", "dig"}, 4)})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        makeType(c.anims, c.info, c.timePlan, c.walkDist);
        plan();
        EXPECT_EQ(steps(), c.expected);
    }
}

TEST_F(ActivityAnimPlanner, NoFatigueIsPlayedWithoutACountOrAFatigueAnimation)
{
    const Anim firstYawn{"yawn", FATIGUE, 1, 0.0f, true};
    struct Case
    {
        const char* what;
        std::vector<Anim> anims;
        int fatigueCount;
        // Two cycles in each row, 4 s over dig and wipe; the yawn adds nothing to the cycle
        // length.
        Names expected;
    } cases[] = {
        {"no count", {kDig, kYawn, kWipe}, 0, repeat({"dig", "wipe"}, 2)},
        {"no count, first cycle only", {kDig, firstYawn, kWipe}, 0, repeat({"dig", "wipe"}, 2)},
        {"no fatigue animation", {kDig, kWipe}, 3, repeat({"dig", "wipe"}, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        makeType(c.anims, "", 4.0f);
        plan(1.0f, 1.0f, c.fatigueCount);
        EXPECT_EQ(steps(), c.expected);
    }
}

TEST_F(ActivityAnimPlanner, FatigueComesAtTheDrawnWorkPosition)
{
    // Three cycles of dig and wipe, one fatigue pause drawn into the last.
    makeType({kDig, kYawn, kWipe}, "", 6.0f);
    // The planner draws twice for each pause, first the work position and then which fatigue
    // animation plays. The predicate makes both draws before it answers, so it follows the same
    // sequence even where only one animation can be chosen.
    seedWhere([] {
        const bool last = QOR::randInt(0, 2) == 2;
        QOR::randInt(0, 0);
        return last;
    });
    plan(1.0f, 1.0f, 1);
    EXPECT_EQ(steps(), Names({"dig", "wipe", "dig", "wipe", "dig", "yawn", "wipe"}));

    // One cycle of 4 s: two draws of its one position play there, in the order drawn.
    makeType({{"dig", WORK, 3}, kYawn, kSigh, kWipe}, "", 1.0f);
    // The cycle lasts 4 s, so the 1 s plan gives one cycle with one position, and both pauses fall
    // there. Sigh is drawn before yawn, the reverse of their order in the type, which shows that
    // the drawn order decides. The pauses add 2 s to make 6.
    seedWhere([] {
        QOR::randInt(0, 0);
        const int first = QOR::randInt(0, 1);
        QOR::randInt(0, 0);
        const int second = QOR::randInt(0, 1);
        return first == 1 && second == 0;
    });
    EXPECT_FLOAT_EQ(plan(1.0f, 1.0f, 2), 6.0f);
    EXPECT_EQ(steps(), Names({"dig", "sigh", "yawn", "wipe"}));

    // Repeated work: 4 walking cycles of 3 digs, the pause before the sixth dig.
    makeType({kStep, kDig, kYawn}, "walking_dependent", 20.0f, 10.0f);
    seedWhere([] {
        // Positions count single digs across all cycles, 4 x 3 = 12, from zero. Position 5 is the
        // third dig of the second cycle, and the yawn plays before it, lengthening the 20 s to 21.
        const bool sixth = QOR::randInt(0, 11) == 5;
        QOR::randInt(0, 0);
        return sixth;
    });
    EXPECT_FLOAT_EQ(plan(1.0f, 1.0f, 1), 21.0f);
    EXPECT_EQ(steps(), concat({repeat({"step", "dig", "dig", "dig"}, 1),
                               {"step", "dig", "dig", "yawn", "dig"},
                               repeat({"step", "dig", "dig", "dig"}, 2)}));
}

TEST_F(ActivityAnimPlanner, FirstCycleOnlyFatigueIsInsertedOnceForEveryDrawnPosition)
{
    const Anim firstYawn{"yawn", FATIGUE, 1, 0.0f, true};
    // Three draws over three positions that hit two of them, one a later cycle.
    const auto twoPositions = [](int positions) {
        // Captures the count by value, since the returned predicate runs after the outer call has
        // ended.
        return [positions] {
            std::set<int> drawn;
            for (int i = 0; i < 3; ++i)
            {
                drawn.insert(QOR::randInt(0, positions - 1));
                QOR::randInt(0, 0);
            }
            // The set drops repeated positions, so three draws leave two entries. This makes the
            // number of yawns telling: two for the distinct positions, where counting draws would
            // give three.
            return drawn.size() == 2 && *drawn.rbegin() > 0;
        };
    };

    makeType({kDig, firstYawn, kWipe}, "", 6.0f);
    seedWhere(twoPositions(3));
    plan(1.0f, 1.0f, 3);
    // Both yawns stand in the first cycle at the animation's own place, wherever their positions
    // were drawn; the later cycles have none.
    EXPECT_EQ(steps(), Names({"dig", "yawn", "yawn", "wipe", "dig", "wipe", "dig", "wipe"}));

    // Repeated work: before the first dig; 4 cycles of (20 - 8) / 4 = 3 digs.
    makeType({kStep, kDig, firstYawn}, "walking_dependent", 20.0f, 10.0f);
    // With repeated work there are 12 positions, one for each dig, instead of one for each of the
    // 3 cycles above.
    seedWhere(twoPositions(12));
    plan(1.0f, 1.0f, 3);
    EXPECT_EQ(steps(),
              concat({{"step", "yawn", "yawn"}, {"dig", "dig", "dig"}, repeat({"step", "dig", "dig", "dig"}, 3)}));
}
