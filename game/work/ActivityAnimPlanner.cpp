/*
 * Turns an activity type's progress animations into animation steps for one worker and sets the
 * activity's time to what those steps really take. plan() picks one of three ways by the type's
 * progress info and hands planCycles() a duration; planCycles() works out cycles and work
 * repetitions, draws the fatigue animations and appends the steps through BlockBuilder. The checks
 * that throw come before the first step is appended, so such a failure leaves the block and the
 * activity's time as they were. Steps are added to whatever the block holds, and the returned
 * length counts just the new ones.
 */
#include "game/work/ActivityAnimPlanner.h"

#include "game/core/OgreUtils.h"
#include "game/design/ActivityTypes.h"
#include "game/present/AnimationBlock.h"
#include "game/work/Activity.h"
#include "game/work/Worker.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreException.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Game
{

namespace
{

/// The source the planner's errors name, with their fixed lines: logs of every build compare.
const char* const kErrorSource = "ActivityAnimPlanner";
const long kNoWalkingAnimLine = 168;
const long kWalkingCyclesLine = 172;
const long kCyclesLine = 183;

/// Added before duration / cycle length is truncated, so that an exact division keeps its last cycle.
const float kCycleRounding = 0.001f;
/// Above this a cycle count no longer fits an int; no such plan can be played.
const float kCycleCountLimit = 2147483520.0f;

using AnimList = std::vector<const ActivityProgressAnim*>;

std::string number(float value)
{
    return Ogre::StringConverter::toString(value);
}

[[noreturn]] void throwPlanError(const Activity* act, long line, const std::string& what)
{
    const std::string description =
        "Activity " + act->getInfo()->name + " timePlan: " + number(act->getTimePlan()) + " " + what;
    throw Ogre::InvalidStateException(Ogre::Exception::ERR_INVALID_STATE, description, "", kErrorSource, line);
}

/// The block being filled, with the animation seconds of its steps so far.
class BlockBuilder
{
public:
    BlockBuilder(const Activity* act, const Worker* worker, float speed, AnimationBlock& block)
        : mpAct(act), mpWorker(worker), mSpeed(speed), mBlock(block)
    {
    }

    void add(const ActivityProgressAnim& anim)
    {
        AnimationStep step;
        // The speed has to be in the step before getCycleDuration(), since that call also appends
        // the step to the block.
        step.speed = mSpeed;
        mTotal += mpAct->getCycleDuration(mpWorker, anim, step, mBlock);
    }

    float getTotal() const { return mTotal; }

private:
    const Activity* mpAct;
    const Worker* mpWorker;
    float mSpeed;
    AnimationBlock& mBlock;
    float mTotal = 0.0f; ///< animation seconds, before the speed
};

/** The fatigue animations drawn into the work positions of one plan. With a
    first-cycle-only fatigue animation the drawn positions only count: as
    many fatigue animations as there are positions play once, at the first
    chance, each picked anew. */
class FatigueDraw
{
public:
    FatigueDraw(const AnimList& fatigue, int fatigueCount, int positions) : mFatigue(fatigue)
    {
        for (const ActivityProgressAnim* anim : fatigue)
            mFirstOnly = mFirstOnly || anim->inFirstCycleOnly;
        if (fatigue.empty())
            return;
        // A fatigueCount of 0 or less, like a type without fatigue animations, leaves mDrawn
        // empty, and addAt() then does nothing. Several draws may hit one position.
        for (int i = 0; i < fatigueCount; ++i)
        {
            const int position = QOR::randInt(0, std::max(positions - 1, 0));
            mDrawn[position].push_back(fatigue[QOR::randInt(0, static_cast<int>(fatigue.size()) - 1)]);
        }
    }

    /// Adds the fatigue steps due before the work position.
    void addAt(int position, BlockBuilder& builder)
    {
        if (mDrawn.empty())
            return;
        if (mFirstOnly)
        {
            if (mInserted)
                return;
            mInserted = true;
            // The size counts positions hit, not draws: three draws landing on 1, 1 and 4 give two
            // fatigue animations here.
            for (size_t i = 0; i < mDrawn.size(); ++i)
                builder.add(*mFatigue[QOR::randInt(0, static_cast<int>(mFatigue.size()) - 1)]);
            return;
        }
        const auto drawn = mDrawn.find(position);
        if (drawn == mDrawn.end())
            return;
        for (const ActivityProgressAnim* anim : drawn->second)
            builder.add(*anim);
        // A position is used up once played. A type with several fatigue entries asks for the same
        // position more than once per cycle, and without this its animations would play again each
        // time.
        mDrawn.erase(drawn);
    }

private:
    // Refers to the caller's list, which has to outlive the draw.
    const AnimList& mFatigue;
    std::map<int, AnimList> mDrawn; ///< fatigue animations by work position, in draw order
    bool mFirstOnly = false;
    bool mInserted = false; ///< the once-only insertion is done
};

} // namespace

float ActivityAnimPlanner::plan(Activity* act, const Worker* worker, float speed, float efficiency, int fatigueCount,
                                AnimationBlock& block) const
{
    QOR_ASSERT(!IsInfinite(efficiency));
    QOR_ASSERT(efficiency > 0);
    QOR_ASSERT(speed > 0);
    QOR_ASSERT(act->getInfo() != NULL);

    const std::string& info = act->getInfo()->progressInfo;
    if (info == "walking_dependent")
    {
        // Lower efficiency stretches the plan: 30 planned seconds at efficiency 0.5 become 60
        // animation seconds, which planCycles() turns into 30 real ones at speed 2.
        const float realDuration = planCycles(act, worker, speed, act->getTimePlan() / efficiency, fatigueCount,
                                              act->getWalkDist(), false, block);
        QOR_ASSERT(!IsInfinite(realDuration));
        act->setTime(realDuration);
        return realDuration;
    }
    if (info == "content_dependent")
    {
        const float realDuration = planCycles(act, worker, speed, 0.0f, fatigueCount, 0.0f, true, block);
        QOR_ASSERT(!IsInfinite(realDuration));
        act->setTime(realDuration);
        return 0.0f;
    }
    // Without this a missing plan would pass unnoticed, because planCycles() raises a shorter
    // duration to at least one cycle.
    QOR_ASSERT(act->getTimePlan() > 0 &&
               "\"content_dependent\" is missing in progresAnims info or timePlan was not set");
    const float realDuration =
        planCycles(act, worker, speed, act->getTimePlan() / efficiency, fatigueCount, 0.0f, false, block);
    QOR_ASSERT(!IsInfinite(realDuration));
    act->setTime(realDuration);
    return realDuration;
}

float ActivityAnimPlanner::planCycles(const Activity* act, const Worker* worker, float speed, float duration,
                                      int fatigueCount, float walkDist, bool content, AnimationBlock& block) const
{
    QOR_ASSERT(act->getInfo() != NULL);
    AnimList anims;
    AnimList fatigue;
    for (const auto& anim : act->getInfo()->progressAnims)
    {
        // The design order is kept, since it decides where in a cycle each animation plays.
        anims.push_back(anim.get());
        if (anim->type == ActivityProgressAnim::AT_FATIGUE)
            fatigue.push_back(anim.get());
    }

    duration /= speed;
    const float cycleLength = act->getNonFatigueDuration(worker) / speed;
    const float fatigueLength = fatigue.empty() ? 0.0f : worker->getAnimationLength(fatigue.back()->animName) / speed;
    // The plan must hold one full cycle and the fatigue; the last fatigue animation's length
    // stands for all of them. With a cycle of 4 s, two fatigues of 3 s each and 8 s planned, the
    // duration becomes 10 s.
    duration = std::max(duration, static_cast<float>(fatigueCount) * fatigueLength + cycleLength);

    int reps = 1;
    int cycles = 0;
    if (walkDist > 0)
    {
        float walkAnimDist = 0.0f;
        float walkLength = 0.0f;
        float workLength = 0.0f;
        for (const ActivityProgressAnim* anim : anims)
        {
            if (anim->type == ActivityProgressAnim::AT_WALKING)
            {
                walkAnimDist = anim->walkDistPerCycle;
                QOR_ASSERT(walkAnimDist > 0);
                walkLength = worker->getAnimationLength(anim->animName) / speed;
            }
            else if (anim->type == ActivityProgressAnim::AT_WORK)
                workLength = worker->getAnimationLength(anim->animName) / speed;
        }
        if (walkAnimDist <= 0)
            throwPlanError(act, kNoWalkingAnimLine,
                           "progressAnims has no walking animation, walkDist(" + number(walkDist) +
                               ") cannot be walked");
        const float walkCycles = std::ceil(walkDist / walkAnimDist);
        // Written as a negated range so that a NaN fails it too.
        if (!(walkCycles >= 1.0f && walkCycles <= kCycleCountLimit))
            throwPlanError(act, kWalkingCyclesLine,
                           "progressAnims info=\"walking_dependent\" pravdepodobne neni nasteveno, cycles = walkDist(" +
                               number(walkDist) + ") / walkAnimDist(" + number(walkAnimDist) + ")");
        cycles = static_cast<int>(walkCycles);
        // The time the walk leaves over is filled with work. Example: 10 units at 3 per cycle need
        // 4 cycles; at 2 s of walking each, 30 s leave 22 s, which is 11 plays of a 2 s work
        // animation or 2.75 per cycle, cut to 2 reps.
        const float rest = duration - static_cast<float>(cycles) * walkLength;
        // Without a work animation of some length the walk alone fills the cycles.
        if (rest > 0 && workLength > 0)
            reps = std::max(1, static_cast<int>((rest / workLength) / static_cast<float>(cycles)));
    }
    else if (content)
        cycles = 1;
    else
    {
        // A cycle of no length gives 0 and is refused below. Otherwise 15 s over a 4 s cycle give
        // 3.75, cut to 3 cycles.
        const float count = cycleLength > 0 ? duration / cycleLength + kCycleRounding : 0.0f;
        if (!(count >= 1.0f && count <= kCycleCountLimit))
            throwPlanError(act, kCyclesLine,
                           "cycles = duration(" + number(duration) + " / smallestCycleLength(" + number(cycleLength) +
                               ")");
        cycles = static_cast<int>(count);
    }

    // One position per rep of each cycle: 4 cycles of 2 reps give positions 0 to 7, and the third
    // cycle starts at 4.
    FatigueDraw draw(fatigue, fatigueCount, reps * cycles);
    BlockBuilder builder(act, worker, speed, block);
    if (reps == 1)
    {
        for (int k = 0; k < cycles; ++k)
        {
            for (const ActivityProgressAnim* anim : anims)
            {
                // With one rep a position is a whole cycle, and its fatigue plays where the list
                // has its first fatigue entry.
                if (anim->type == ActivityProgressAnim::AT_FATIGUE)
                    draw.addAt(k, builder);
                else if (!anim->inFirstCycleOnly || k == 0)
                    builder.add(*anim);
            }
        }
    }
    else
    {
        int base = 0;
        for (int k = 0; k < cycles; ++k, base += reps)
        {
            for (const ActivityProgressAnim* anim : anims)
            {
                // With several reps, fatigue goes in front of single work plays below, so its own
                // place in the list does not count.
                if (anim->type == ActivityProgressAnim::AT_FATIGUE)
                    continue;
                if (anim->type == ActivityProgressAnim::AT_WORK)
                {
                    for (int i = 0; i < reps; ++i)
                    {
                        draw.addAt(base + i, builder);
                        builder.add(*anim);
                    }
                }
                else if (!anim->inFirstCycleOnly || k == 0)
                    builder.add(*anim);
            }
        }
    }
    // The builder sums animation seconds, so the speed is applied here: 11 s of steps at speed 2
    // last 5.5 s.
    return builder.getTotal() / speed;
}

} // namespace Game
