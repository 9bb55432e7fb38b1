/*
 * Drives the animation blenders with fixed time steps and compares state weights, time positions,
 * enabled flags and reported events with values worked out by hand. Time moves only when a test
 * calls update, so each expectation depends on the updates before it. A log registered as listener
 * turns ends and marks into text lines, and its callbacks let a test change the blender in the
 * middle of a notification. The block tests add a layer: the blender tells the block, the block
 * starts its next step on the blender and passes requests to a fake character, which records them
 * in order.
 */
#include "game/present/AnimationBlender.h"
#include "game/present/AnimationBlock.h"
#include "game/present/AnimationWeightFader.h"
#include "game/present/SimpleAnimBlender.h"
#include "tests/game/present/PresentFixture.h"
#include "tests/support/AssertCapture.h"

#include <cmath>

namespace
{
using Game::AnimationBlender;
using Game::AnimationMarks;

// Positions and weights here are sums of float steps such as 0.1, which has no exact binary form,
// so they are compared with a margin. Steps of 0.25 are exact and are tested with the tighter
// float comparison.
const float kTolerance = 1e-4f;

/// Writes down what the blender says; may act on the blender when told.
class BlenderLog : public AnimationBlender::Listener
{
public:
    // Ends and marks share one list, so their relative order can be checked as well.
    std::vector<std::string> heard;
    AnimationBlender* blender = nullptr;
    // Both callbacks are optional; an empty one is skipped. They run inside the blender's
    // notification, so whatever they do to the blender happens while it is still telling its
    // listeners.
    std::function<void()> onMark;
    std::function<void()> onEnd;

    void onAnimationEnd(Ogre::AnimationState* state) override
    {
        // std::to_string writes six decimals, so an end at one second reads "end hoe_dig at
        // 1.000000". The position is the one at the moment of the call, before onEnd can start
        // something else.
        heard.push_back("end " + state->getAnimationName() + " at " + std::to_string(state->getTimePosition()));
        if (onEnd)
            onEnd();
    }
    void onAnimationMark(const std::string& event, const std::string& argument) override
    {
        // The line is stored before onMark runs, because a callback may read heard.back() to learn
        // which mark it was called for.
        heard.push_back("mark " + event + " " + argument);
        if (onMark)
            onMark();
    }
    // Matches by prefix, so "mark start" also counts "mark start arg", and "end hoe_dig" counts
    // whatever the reported time is.
    size_t count(const std::string& start) const
    {
        size_t n = 0;
        for (const std::string& line : heard)
            n += line.compare(0, start.size(), start) == 0 ? 1 : 0;
        return n;
    }
};

// Gives each mark the same argument "arg", which is why the expected lines end in it. The list
// order is kept, so a test can pass marks that are not sorted by time.
AnimationMarks marks(std::initializer_list<std::pair<const char*, float>> list)
{
    AnimationMarks result;
    for (const auto& entry : list)
        result.push_back(Game::AnimationMark{entry.first, "arg", entry.second, false});
    return result;
}

/// A body whose activity animations last 1 s and idle ones 2 s.
class AnimationTest : public PresentScene
{
protected:
    // The log is the first listener on the blender. Tests that add another one rely on the log
    // being told before it.
    void SetUp() override
    {
        PresentScene::SetUp();
        mBody = createBody("Dancer");
        mBlender.reset(new AnimationBlender(mBody));
        mBlender->addListener(&mLog);
    }
    Ogre::AnimationState* state(const std::string& name) const { return mBody->getAnimationState(name); }
    void run(int updates, float dt)
    {
        for (int i = 0; i < updates; ++i)
            mBlender->update(dt);
    }

    Ogre::Entity* mBody = nullptr;
    std::unique_ptr<AnimationBlender> mBlender;
    BlenderLog mLog;
};

TEST_F(AnimationTest, TheGeneratedAnimationsLastWhatTheTestsExpect)
{
    EXPECT_FLOAT_EQ(state("hoe_dig")->getLength(), 1.0f);
    EXPECT_FLOAT_EQ(state("idle1")->getLength(), 2.0f);
}

// The expected numbers rest on the blender's in-transition of 0.3 s, which this test leaves at its
// initial value. After 0.1 s a third of it has passed, so the incoming weight is 0.1 / 0.3 = 1/3
// and the outgoing one 2/3.
TEST_F(AnimationTest, ABlendCrossFadesOverTheInTransition)
{
    mBlender->play("idle1", true);
    mBlender->blend("hoe_dig", 2.0f, 1, false, {});
    EXPECT_TRUE(mBlender->isInTransition());
    mBlender->update(0.1f);
    EXPECT_NEAR(state("idle1")->getWeight(), 2.0f / 3.0f, kTolerance);
    EXPECT_NEAR(state("hoe_dig")->getWeight(), 1.0f / 3.0f, kTolerance);
    EXPECT_NEAR(state("hoe_dig")->getTimePosition(), 0.2f, kTolerance); // at its own speed
    EXPECT_NEAR(state("idle1")->getTimePosition(), 0.1f, kTolerance);

    // The updates now add up to 0.35 s, past the 0.3 s transition, so the incoming animation has
    // taken over as the current one and the old one is switched off.
    mBlender->update(0.25f);
    EXPECT_EQ(mBlender->getCurrent().state, state("hoe_dig"));
    EXPECT_FALSE(state("idle1")->getEnabled());
    EXPECT_FLOAT_EQ(state("hoe_dig")->getWeight(), 1.0f);
    EXPECT_FALSE(mBlender->isInTransition());

    // An unknown name is the engine's error.
    EXPECT_THROW(mBlender->blend("moonwalk", 1.0f, 1, false, {}), Ogre::Exception);
}

// Two bodies share animation names but have separate states. Returning to hoe_walk after idle1
// checks that a name asked for a second time still leads to the state of the blender's own figure.
TEST_F(AnimationTest, EachBlenderPlaysItsOwnFiguresAnimationsByName)
{
    Ogre::Entity* partner = createBody("Partner");
    AnimationBlender second(partner);
    // Without a transition the blended animation becomes current at once, so both blenders can be
    // checked without an update.
    for (AnimationBlender* blender : {mBlender.get(), &second})
        blender->mInTransitionTime = 0.0f;
    for (const char* name : {"hoe_walk", "idle1", "hoe_walk"})
    {
        SCOPED_TRACE(name);
        mBlender->blend(name, 1.0f, 1, true, {});
        second.play(name, true);
        EXPECT_EQ(mBlender->getCurrent().state, state(name));
        EXPECT_EQ(second.getCurrent().state, partner->getAnimationState(name));
        EXPECT_TRUE(partner->getAnimationState(name)->getEnabled());
    }
    // An unknown name stays the engine's error however often it is asked for.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(second.blend("moonwalk", 1.0f, 1, false, {}), Ogre::Exception);
}

// A cycle ends only when an update would go past the length, not when it lands on it. With steps
// of 0.25 s, four updates reach 1.0 and the fifth ends the cycle, so three cycles take 15 updates:
// 4 + 1 + 9 + 1.
TEST_F(AnimationTest, CountedCyclesRestartAndEndOnce)
{
    mBlender->mInTransitionTime = 0.0f;
    mBlender->blend("hoe_dig", 1.0f, 3, false, {});
    run(4, 0.25f);
    EXPECT_FLOAT_EQ(state("hoe_dig")->getTimePosition(), 1.0f);
    // The overrun of 0.25 s is not carried into the next cycle: the position is 0, not 0.25.
    run(1, 0.25f); // the first cycle passes its end: back to the start
    EXPECT_FLOAT_EQ(state("hoe_dig")->getTimePosition(), 0.0f);
    run(9, 0.25f);
    EXPECT_TRUE(mLog.heard.empty());
    run(1, 0.25f); // the third cycle passes its end
    EXPECT_EQ(mLog.heard, std::vector<std::string>{"end hoe_dig at 1.000000"});
    // The overrun is where a blend in the same frame (the next step) starts.
    EXPECT_FLOAT_EQ(mBlender->getStartOffset(), 0.25f);
    // Further updates neither report the end again nor keep the overrun. The offset falls back to
    // 0, so a blend made later starts at the beginning.
    run(5, 0.25f);
    EXPECT_EQ(mLog.heard.size(), 1u);
    EXPECT_FLOAT_EQ(state("hoe_dig")->getTimePosition(), 1.0f); // held at its last frame
    EXPECT_FLOAT_EQ(mBlender->getStartOffset(), 0.0f);

    // Blending from inside the end notification is the case the start offset serves. Four updates
    // of 0.3 s make 1.2 s, 0.2 s more than hoe_dig lasts, and hoe_till starts at that 0.2 s, so no
    // time is lost between the two.
    mLog.onEnd = [this] { mBlender->blend("hoe_till", 1.0f, 1, false, {}); };
    mBlender->blend("hoe_dig", 1.0f, 1, false, {});
    run(4, 0.3f); // ends 0.2 s past its length
    EXPECT_NEAR(state("hoe_till")->getTimePosition(), 0.2f, kTolerance);
    // play ignores the offset.
    mBlender->play("hoe_rest", false);
    EXPECT_FLOAT_EQ(state("hoe_rest")->getTimePosition(), 0.0f);
    EXPECT_FALSE(state("hoe_till")->getEnabled());
}

// A count of zero does not mean endless: the end comes after 0.04 s, although the animation lasts
// 1 s.
TEST_F(AnimationTest, ZeroCyclesEndInTheFirstUpdate)
{
    mBlender->mInTransitionTime = 0.0f;
    mBlender->blend("hoe_dig", 1.0f, 0, false, {});
    mBlender->update(0.04f);
    EXPECT_EQ(mLog.count("end hoe_dig"), 1u);
}

TEST_F(AnimationTest, MarksFireOncePerCycle)
{
    struct Case
    {
        bool loop;
        unsigned cycles;
        size_t expected; ///< times each mark fires over two seconds
    };
    // Two seconds cover two cycles of the 1 s animation. A looping one ignores its cycle count of
    // 1 and fires twice, a counted one fires once for each of its cycles, and a single cycle stays
    // silent while it is held at its end.
    const Case cases[] = {{true, 1, 2}, {false, 2, 2}, {false, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loop);
        mLog.heard.clear();
        mBlender->mInTransitionTime = 0.0f;
        // Going back to idle1 first makes hoe_walk a newly started animation in each case, with
        // nothing left from the case before.
        mBlender->play("idle1", true);
        mBlender->blend("hoe_walk", 1.0f, c.cycles, c.loop, marks({{"start", 0.0f}, {"step", 0.5f}}));
        mBlender->update(0.1f);
        EXPECT_EQ(mLog.count("mark start"), 1u); // a mark at time 0 fires in the first update
        run(19, 0.1f);
        EXPECT_EQ(mLog.count("mark start"), c.expected);
        EXPECT_EQ(mLog.count("mark step"), c.expected);
    }
}

// Frames count from 0 and run on through all three parts, so the expected numbers depend on every
// earlier play call. A current animation's mark is heard in the update after the one that passed
// it: 0.25 is passed in frame 2, which ends at 0.3 s, and heard in frame 3.
TEST_F(AnimationTest, MarksFireWhenReachedWhateverTheirOrderAndAgainAfterARestart)
{
    std::vector<std::string> fired;
    int frame = 0;
    mLog.onMark = [&] { fired.push_back(std::to_string(frame) + " " + mLog.heard.back()); };
    const auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame)
            mBlender->update(0.1f);
    };
    mBlender->mInTransitionTime = 0.0f;
    // Listed late first: the early one is not held back by it.
    mBlender->blend("hoe_walk", 1.0f, 1, true, marks({{"late", 0.65f}, {"early", 0.25f}}));
    play(8);
    EXPECT_EQ(fired, (std::vector<std::string>{"3 mark early arg", "7 mark late arg"}));

    // The same animation blended again starts its marks over from where it starts.
    fired.clear();
    // The frame counter stands at 8 here. Frame 9 brings the position to 0.2 s, past 0.15, and
    // frame 10 reports the mark.
    mBlender->blend("hoe_walk", 1.0f, 1, true, marks({{"again", 0.15f}}));
    play(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"10 mark again arg"}));

    // The incoming animation's marks fire while it fades in, and not again once it is the current one.
    fired.clear();
    mBlender->mInTransitionTime = 0.3f;
    // An incoming animation's mark is heard in the very update that passes it: frame 11 moves from
    // 0 to 0.1 s and reports the mark at 0.05. By 0.45 s the fade is over, so that mark is passed
    // in frame 15 and heard in frame 16, as for any current animation.
    mBlender->blend("hoe_dig", 1.0f, 1, false, marks({{"in", 0.05f}, {"after", 0.45f}}));
    play(6);
    EXPECT_EQ(fired, (std::vector<std::string>{"11 mark in arg", "16 mark after arg"}));
    // The callback holds references to locals of this test, while the log belongs to the fixture
    // and outlives them.
    mLog.onMark = nullptr;
}

// After 13 updates the looping animation is 0.3 s into its second cycle. Once stopped, it reports
// its end as soon as no more than the out-transition of 0.3 s is left, so that a following
// animation has time to fade in.
TEST_F(AnimationTest, AnEarlyStopReportsTheEndWithinTheOutTransition)
{
    mBlender->mInTransitionTime = 0.0f;
    mBlender->mOutTransitionTime = 0.3f;
    mBlender->blend("hoe_walk", 1.0f, 1, true, {});
    run(13, 0.1f); // one loop and a bit
    mBlender->stopLoop(true);
    EXPECT_FALSE(state("hoe_walk")->getLoop());
    float remaining = 1.0f;
    while (mLog.heard.empty())
    {
        // Remaining time is measured before each update, so the loop fails instead of running
        // forever if the animation reaches its end without a report.
        ASSERT_GT(remaining, 0.0f);
        remaining = state("hoe_walk")->getLength() - state("hoe_walk")->getTimePosition();
        mBlender->update(0.1f);
    }
    const float left = state("hoe_walk")->getLength() - state("hoe_walk")->getTimePosition();
    EXPECT_LE(left, 0.3f + kTolerance);
    // The end must come in the first update inside the window. One step is 0.1 s long, so at least
    // 0.3 - 0.1 = 0.2 s must still be left.
    EXPECT_GT(left, 0.2f - kTolerance);
}

// Cuts in while idle1 is still fading out and hoe_dig fading in. Both must be switched off, since
// an enabled state left behind would keep adding to the pose.
TEST_F(AnimationTest, ABlendWithoutInTransitionDropsTheIncomingOne)
{
    mBlender->play("idle1", true);
    mBlender->blend("hoe_dig", 1.0f, 1, false, {});
    mBlender->update(0.1f);
    mBlender->mInTransitionTime = 0.0f;
    mBlender->blend("hoe_till", 1.0f, 1, false, {});

    EXPECT_EQ(mBlender->getCurrent().state, state("hoe_till"));
    EXPECT_EQ(mBlender->getIncoming().state, nullptr);
    EXPECT_FALSE(state("hoe_dig")->getEnabled());
    EXPECT_FALSE(state("idle1")->getEnabled());
    EXPECT_FLOAT_EQ(state("hoe_till")->getWeight(), 1.0f);
    EXPECT_FALSE(mBlender->isInTransition());
}

TEST_F(AnimationTest, ListenersMayChangeTheBlenderWhileTheyAreTold)
{
    BlenderLog second;
    mBlender->addListener(&second);
    // The expected text spells out the asserted condition together with its message, so a change
    // to either has to be repeated here.
    EXPECT_ASSERTION(
        mBlender->addListener(&second),
        "find(mListeners.begin(), mListeners.end(), listener) == mListeners.end() && \"Listener already registered\"");

    // A mark starts another animation: its marks are not walked any further
    // and the listener taken off the list before its turn hears nothing.
    mBlender->mInTransitionTime = 0.0f;
    // Taking the second listener off also ends the blender's hold on it before the local object
    // goes out of scope.
    mLog.onMark = [&] {
        mBlender->removeListener(&second);
        mBlender->blend("hoe_till", 1.0f, 1, false, marks({{"next", 0.5f}}));
    };
    // Both marks are due in the first update. Only "first" may be heard, because its callback
    // replaces the animation that the remaining mark belongs to.
    mBlender->blend("hoe_dig", 1.0f, 1, false, marks({{"first", 0.0f}, {"also", 0.0f}}));
    mBlender->update(0.1f);
    EXPECT_EQ(mLog.heard, std::vector<std::string>{"mark first arg"});
    EXPECT_TRUE(second.heard.empty());
    EXPECT_EQ(mBlender->getCurrent().state, state("hoe_till"));
    mLog.onMark = nullptr;

    // An end listener that leaves and starts the next animation.
    mLog.heard.clear();
    // The log removes itself, so it hears nothing of hoe_rest. The blend after that must still
    // work, although the listener being told is no longer on the list.
    mLog.onEnd = [&] {
        mBlender->removeListener(&mLog);
        mBlender->blend("hoe_rest", 1.0f, 1, false, {});
    };
    // Lasts 1.5 s: long enough for hoe_till to pass its mark at 0.5 s and its end at 1 s, but too
    // short for hoe_rest to end as well.
    run(15, 0.1f);
    EXPECT_EQ(mLog.count("mark next"), 1u);
    EXPECT_EQ(mLog.count("end hoe_till"), 1u);
    EXPECT_EQ(mBlender->getCurrent().state, state("hoe_rest"));
}

// Follows one 0.3 s transition through its cases. Time left and weight are tied together: the
// incoming weight is 1 - left / 0.3.
TEST_F(AnimationTest, SimpleBlenderTransitionsTurnAndReplace)
{
    Game::SimpleAnimBlender blender(mBody->getAllAnimationStates());
    blender.setAnimation("idle1", true);
    blender.blendTo("hoe_walk", true);
    blender.update(0.1f);
    EXPECT_NEAR(blender.getTimeLeft(), 0.2f, kTolerance);

    blender.blendTo("hoe_walk", true); // the incoming one: nothing changes
    EXPECT_NEAR(blender.getTimeLeft(), 0.2f, kTolerance);
    EXPECT_EQ(blender.getIncomingState(), state("hoe_walk"));

    // Turning round keeps the progress made: 0.2 s were left, so the way back takes 0.3 - 0.2 =
    // 0.1 s. Both positions stay at 0.1 s, so neither animation jumps.
    blender.blendTo("idle1", true); // the fading one: the transition turns round
    EXPECT_EQ(blender.getCurrentState(), state("hoe_walk"));
    EXPECT_EQ(blender.getIncomingState(), state("idle1"));
    EXPECT_NEAR(blender.getTimeLeft(), 0.1f, kTolerance);
    EXPECT_NEAR(state("idle1")->getTimePosition(), 0.1f, kTolerance);
    EXPECT_NEAR(state("hoe_walk")->getTimePosition(), 0.1f, kTolerance);

    // With 0.1 s left a third one replaces the incoming one.
    blender.blendTo("sow_walk", true);
    // The newcomer takes over the time left instead of starting a new transition, so it enters at
    // weight 1 - 0.1 / 0.3 = 2/3 at once.
    EXPECT_EQ(blender.getCurrentState(), state("hoe_walk"));
    EXPECT_EQ(blender.getIncomingState(), state("sow_walk"));
    EXPECT_FALSE(state("idle1")->getEnabled());
    EXPECT_NEAR(state("sow_walk")->getWeight(), 1.0f - 0.1f / 0.3f, kTolerance);

    // With 0.2 s left the incoming one becomes current first.
    blender.setAnimation("idle1", true);
    blender.blendTo("hoe_walk", true);
    blender.update(0.1f);
    blender.blendTo("sow_walk", true);
    EXPECT_EQ(blender.getCurrentState(), state("hoe_walk"));
    EXPECT_FALSE(state("idle1")->getEnabled());
    EXPECT_NEAR(state("sow_walk")->getWeight(), 1.0f - 0.2f / 0.3f, kTolerance);
    EXPECT_FLOAT_EQ(state("sow_walk")->getTimePosition(), 0.0f);

    // From a non-looping animation it switches at once.
    blender.setAnimation("hoe_dig", false);
    blender.blendTo("hoe_till", true);
    EXPECT_EQ(blender.getCurrentState(), state("hoe_till"));
    EXPECT_EQ(blender.getIncomingState(), nullptr);
    EXPECT_FALSE(state("hoe_dig")->getEnabled());
    EXPECT_FLOAT_EQ(blender.getTimeLeft(), 0.0f);

    blender.setAnimation("hoe_dig", false);
    // 1.2 s in all, past the 1 s that hoe_dig lasts.
    for (int i = 0; i < 12; ++i)
        blender.update(0.1f);
    EXPECT_TRUE(blender.isComplete());
}

/// The figure side of a block: records what the block asks of it.
class FakeCharacter : public Game::AnimationBlockCharacter
{
public:
    // The blender is borrowed and must outlive the character.
    explicit FakeCharacter(AnimationBlender* blender) : mpBlender(blender) {}
    std::vector<std::string> heard;

    AnimationBlender* getAnimationBlender() override { return mpBlender; }
    void notifyAnimationStepStarted(const Game::AnimationStep& step) override { heard.push_back("step " + step.name); }
    void setMoveSpeedFromAnimation(const std::string& name, float fitTime, float speed) override
    {
        heard.push_back("fit " + name + " " + std::to_string(fitTime) + " " + std::to_string(speed));
    }
    void notifyAnimationEvent(const std::string& name, const std::string& value) override
    {
        heard.push_back("event " + name + " " + value);
    }

private:
    AnimationBlender* mpBlender;
};

class AnimationBlockTest : public AnimationTest
{
protected:
    // The log leaves the list so that the block is the blender's only listener. The block then
    // starts from a figure that is already playing something, and its first step has an animation
    // to blend from.
    void SetUp() override
    {
        AnimationTest::SetUp();
        mBlender->removeListener(&mLog);
        mCharacter.reset(new FakeCharacter(mBlender.get()));
        mBlock.setCharacter(mCharacter.get());
        mBlender->addListener(&mBlock);
        mBlender->play("idle1", true); // as a figure does when it is made
    }
    void TearDown() override
    {
        // The block is a member of this derived fixture and is destroyed before the blender in the
        // base, so it has to leave the listener list first.
        mBlender->removeListener(&mBlock);
        AnimationTest::TearDown();
    }
    Game::AnimationStep step(const std::string& name, bool loop = false, uint16_t cycles = 1)
    {
        Game::AnimationStep s;
        s.name = name;
        s.loop = loop;
        s.cycleCount = cycles;
        return s;
    }
    /// Updates until the block finishes or loops, at most ten seconds.
    void runBlock()
    {
        // The limit of 250 updates of 0.04 s keeps a block that never ends from hanging the test.
        for (int i = 0; i < 250 && !mBlock.isFinished() && !mBlock.hasLooped(); ++i)
            mBlender->update(0.04f);
    }

    std::unique_ptr<FakeCharacter> mCharacter;
    Game::AnimationBlock mBlock;
};

// The order of the recorded lines is the point: a step is announced before its speed is fitted,
// and marks reach the character as events between the steps. Only the step with a fit time asks
// for a fit.
TEST_F(AnimationBlockTest, StepsPlayInOrderWithTheirTimesMarksAndFit)
{
    Game::AnimationStep ready = step("hoe_ready");
    ready.inTransitionTime = 0.2f;
    ready.outTransitionTime = 0.1f;
    ready.marks = marks({{"show_tool", 0.3f}});
    Game::AnimationStep walk = step("hoe_walk", false, 2);
    walk.fitTime = 0.8f;
    walk.speed = 2.0f;
    mBlock.addStep(ready);
    mBlock.addStep(walk);
    mBlock.addAnimation("hoe_rest", 1, false, 1.0f, {});

    mBlock.start();
    EXPECT_FALSE(mBlock.isStopped());
    // Starting a step hands its own transition times to the blender, so they are in place before
    // the blend they apply to is over.
    EXPECT_FLOAT_EQ(mBlender->mInTransitionTime, 0.2f);
    EXPECT_FLOAT_EQ(mBlender->mOutTransitionTime, 0.1f);
    runBlock();

    EXPECT_TRUE(mBlock.isFinished());
    EXPECT_EQ(mCharacter->heard, (std::vector<std::string>{
                                     "step hoe_ready",
                                     "event show_tool arg",
                                     "step hoe_walk",
                                     "fit hoe_walk 0.800000 2.000000",
                                     "step hoe_rest",
                                 }));
}

TEST_F(AnimationBlockTest, ALoopingBlockWaitsAtItsEndAndAStoppedOneFinishes)
{
    mBlock.addStep(step("hoe_dig"));
    mBlock.addStep(step("hoe_walk", true));
    mBlock.setLoop(true);
    mBlock.start();
    // One long update passes the end of the 1 s step, and the block moves on to the next step
    // within it.
    mBlender->update(1.2f);
    EXPECT_EQ(mBlock.getIndex(), 1u);

    // The stop overrides both the looping step and the looping block: the block ends as finished
    // and does not go round again.
    mBlock.stop(false);
    EXPECT_TRUE(mBlock.isStopped());
    runBlock();
    EXPECT_TRUE(mBlock.isFinished());
    EXPECT_FALSE(mBlock.hasLooped());

    Game::AnimationBlock looping;
    looping.setCharacter(mCharacter.get());
    looping.addStep(step("hoe_dig"));
    looping.setLoop(true);
    // Only one block may listen at a time here, or the end of an animation would be told to both.
    mBlender->removeListener(&mBlock);
    mBlender->addListener(&looping);
    looping.start();
    // Up to 1.6 s, enough for the single 1 s step. The index then returns to 0, and the block
    // counts as looped, not as finished.
    for (int i = 0; i < 40 && !looping.hasLooped(); ++i)
        mBlender->update(0.04f);
    EXPECT_TRUE(looping.hasLooped());
    EXPECT_EQ(looping.getIndex(), 0u);
    EXPECT_FALSE(looping.isFinished());
    // The looping block is local to this test and must leave the list before it is destroyed.
    // Putting the other one back restores what TearDown expects to remove.
    mBlender->removeListener(&looping);
    mBlender->addListener(&mBlock);
}

TEST_F(AnimationBlockTest, AFinishedBlockStartedAgainPlaysNothing)
{
    mBlock.addStep(step("hoe_dig"));
    mBlock.start();
    runBlock();
    ASSERT_TRUE(mBlock.isFinished());
    const size_t heard = mCharacter->heard.size();

    mBlock.start(); // its index lies past the last step
    EXPECT_EQ(mCharacter->heard.size(), heard);

    // With no steps there is nothing to start, so the block stays stopped.
    Game::AnimationBlock empty;
    empty.setCharacter(mCharacter.get());
    empty.start();
    EXPECT_TRUE(empty.isStopped());
}

// The weight sweeps up and back while the animation's own time stands still. From 0.5 a step of
// 0.7 stops at 1.0 and the excess is dropped; the next step of 0.25 goes down to 0.75.
TEST_F(AnimationTest, AWeightFaderSweepsAndHoldsWithoutDuration)
{
    Ogre::Entity* head = mScene->createEntity("Face", "character_mhead1.mesh");
    Game::AnimationWeightFader fader(head);
    fader.play("happy", 1.0f);
    fader.update(0.5f);
    EXPECT_FLOAT_EQ(head->getAnimationState("happy")->getWeight(), 0.5f);
    fader.update(0.7f);
    EXPECT_FLOAT_EQ(fader.getWeight(), 1.0f);
    fader.update(0.25f);
    EXPECT_FLOAT_EQ(fader.getWeight(), 0.75f);
    EXPECT_FLOAT_EQ(head->getAnimationState("happy")->getTimePosition(), 0.0f);

    // A duration of 0 would make a division by it yield infinity or NaN. Expected instead is full
    // weight at once, held through later updates, with the animation played before switched off.
    fader.play("angry", 0.0f);
    EXPECT_FLOAT_EQ(head->getAnimationState("angry")->getWeight(), 1.0f);
    fader.update(0.1f);
    EXPECT_FALSE(std::isnan(fader.getWeight()));
    EXPECT_FLOAT_EQ(head->getAnimationState("angry")->getWeight(), 1.0f);
    EXPECT_FALSE(head->getAnimationState("happy")->getEnabled());

    fader.crossFade("happy", "angry");
    fader.update(0.1f);
    EXPECT_EQ(fader.getFirstState(), head->getAnimationState("happy"));
    EXPECT_EQ(fader.getSecondState(), head->getAnimationState("angry"));
    EXPECT_FALSE(head->getAnimationState("happy")->getEnabled());
    EXPECT_FALSE(head->getAnimationState("angry")->getEnabled());
}

} // namespace
