/*
 * Plays a list of steps by handing them one at a time to the figure's blender. start plays the
 * step at the index, and each reported end moves the index on and plays the next. After the last
 * step the block is finished or, when looping, back at its first step.
 */
#include "game/present/AnimationBlock.h"

namespace Game
{

// Only stores the pointers: the block is not added to the blender's listeners here. It must come
// before start and stop, which use them unchecked.
void AnimationBlock::setCharacter(AnimationBlockCharacter* character)
{
    mpCharacter = character;
    mpBlender = character ? character->getAnimationBlender() : nullptr;
}

void AnimationBlock::addAnimation(const std::string& name, uint16_t cycleCount, bool loop, float speed,
                                  const AnimationMarks& marks)
{
    AnimationStep step;
    step.name = name;
    step.cycleCount = cycleCount;
    step.loop = loop;
    step.speed = speed;
    step.marks = marks;
    mSteps.push_back(step);
}

void AnimationBlock::start()
{
    if (mSteps.empty() || mIndex >= mSteps.size())
        return;
    mStopped = false;
    if (mLoop)
        mLooped = false;
    playStep(mSteps[mIndex]);
}

void AnimationBlock::stop(bool reportEarly)
{
    mLoop = false;
    mLooped = false;
    mStopped = true;
    mpBlender->stopLoop(reportEarly);
    const unsigned last = static_cast<unsigned>(mSteps.size()) - 1;
    // For an empty block last has wrapped to the largest unsigned value, hence the first test.
    // With 3 steps the index becomes 2, so the next end makes it 3 and finishes the block.
    if (!mSteps.empty() && mIndex <= last)
        mIndex = last;
}

void AnimationBlock::playStep(const AnimationStep& original)
{
    // The figure's listeners may change the figure's queue, and with it this
    // block, while they hear the start: work on copies from here on.
    const AnimationStep step = original;
    AnimationBlockCharacter* character = mpCharacter;
    AnimationBlender* blender = mpBlender;
    character->notifyAnimationStepStarted(step);
    if (step.fitTime > 0.0f)
        character->setMoveSpeedFromAnimation(step.name, step.fitTime, step.speed);
    // blend reads the in-transition time when it is called, so both times are written first.
    blender->mInTransitionTime = step.inTransitionTime;
    blender->mOutTransitionTime = step.outTransitionTime;
    blender->blend(step.name, step.speed, step.cycleCount, step.loop, step.marks);
}

void AnimationBlock::onAnimationEnd(Ogre::AnimationState*)
{
    if (mSteps.empty())
        return;
    ++mIndex;
    if (mIndex < mSteps.size())
    {
        playStep(mSteps[mIndex]);
        return;
    }
    if (mLoop)
    {
        // Nothing plays from here; the block waits for another start.
        mIndex = 0;
        mLooped = true;
    }
    else
        mFinished = true;
}

void AnimationBlock::onAnimationMark(const std::string& event, const std::string& argument)
{
    mpCharacter->notifyAnimationEvent(event, argument);
}

} // namespace Game
