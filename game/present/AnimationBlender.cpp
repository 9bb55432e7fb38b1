/*
 * Plays an entity's animations through a current and an incoming channel. blend fills the incoming
 * one, update shifts weight towards it, and finishTransition makes it the current one. An update
 * raises the marks already reached before it advances the time, then counts cycles and reports the
 * end of a non-looping animation. Listeners may call back into the blender, so switches bump
 * mChange, and update drops its remaining work when a mark caused one.
 */
#include "game/present/AnimationBlender.h"

#include "qor/QorAssert.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace Game
{

const float AnimationBlender::kDefaultTransitionSeconds = 0.3f;

namespace
{

/// A number for each animation name any blender asked for, the same for every blender. Main thread only.
std::size_t nameNumber(const std::string& name)
{
    static std::unordered_map<std::string, std::size_t> numbers;
    // The size is read before the insertion, so the first name gets 0 and the second 1; emplace
    // leaves a known name its old number.
    return numbers.emplace(name, numbers.size()).first->second;
}

} // namespace

AnimationBlender::AnimationBlender(Ogre::Entity* entity) : mpEntity(entity) {}

// The table grows on demand: number 5 on a table of 2 slots makes it 6, the unasked ones null.
// When the lookup throws, the slot stays null. The cached pointers belong to the entity's state
// set and are not refreshed here.
Ogre::AnimationState* AnimationBlender::findState(const std::string& name)
{
    const std::size_t number = nameNumber(name);
    if (number >= mStates.size())
        mStates.resize(number + 1, nullptr);
    if (!mStates[number])
        mStates[number] = mpEntity->getAnimationState(name);
    return mStates[number];
}

void AnimationBlender::resetAllStates()
{
    Ogre::AnimationStateSet* states = mpEntity->getAllAnimationStates();
    if (!states)
        return;
    for (const auto& entry : states->getAnimationStates())
    {
        entry.second->setEnabled(false);
        entry.second->setWeight(0.0f);
        entry.second->setTimePosition(0.0f);
    }
}

void AnimationBlender::play(const std::string& name, bool loop)
{
    resetAllStates();
    mTimeLeft = 0.0f;
    mIncoming.state = nullptr;
    mInTransition = false;
    mCurrent.state = findState(name);
    mCurrent.loop = loop;
    mCurrent.state->setEnabled(true);
    mCurrent.state->setWeight(1.0f);
    mCurrent.state->setLoop(loop);
    ++mChange;
}

void AnimationBlender::clearPassed(AnimationChannel& channel)
{
    // Without marks the bound stays infinite and raiseMarks returns at its first test; marks at
    // 0.8 and 0.2 give 0.2.
    channel.nextMark = std::numeric_limits<float>::infinity();
    for (AnimationMark& mark : channel.marks)
    {
        mark.passed = false;
        channel.nextMark = std::min(channel.nextMark, mark.time);
    }
}

void AnimationBlender::blend(const std::string& name, float speed, unsigned cycleCount, bool loop,
                             const AnimationMarks& marks)
{
    Ogre::AnimationState* state = findState(name);
    if (state == mCurrent.state)
    {
        mCurrent.loop = loop;
        mCurrent.cycleCount = cycleCount;
        state->setLoop(loop);
        state->setTimePosition(mStartOffset);
        if (&marks != &mCurrent.marks)
            mCurrent.marks = marks;
        clearPassed(mCurrent);
    }
    else
    {
        // There is one incoming channel, so an animation still fading in is dropped at once. This
        // must precede the enabling below, since the new state may be the same one.
        if (mIncoming.state)
        {
            mIncoming.state->setEnabled(false);
            mIncoming.state->setWeight(0.0f);
            mIncoming.state = nullptr;
        }
        mTimeLeft = mInTransitionTime;
        AnimationChannel channel;
        channel.speed = speed;
        channel.cycleCount = cycleCount;
        channel.loop = loop;
        channel.state = state;
        channel.marks = marks;
        clearPassed(channel);
        state->setEnabled(true);
        state->setLoop(loop);
        if (mInTransitionTime == 0.0f)
        {
            if (mCurrent.state)
            {
                mCurrent.state->setEnabled(false);
                mCurrent.state->setWeight(0.0f);
            }
            state->setWeight(1.0f);
            mCurrent = channel;
            mInTransition = false;
        }
        else
        {
            state->setWeight(0.0f);
            mIncoming = channel;
            mInTransition = true;
        }
        state->setTimePosition(mStartOffset);
    }
    mCyclesPlayed = 0;
    mEndReported = false;
    ++mChange;
}

void AnimationBlender::finishTransition()
{
    if (mCurrent.state)
    {
        mCurrent.state->setEnabled(false);
        mCurrent.state->setWeight(0.0f);
    }
    mCurrent = mIncoming;
    if (mCurrent.state)
    {
        mCurrent.state->setEnabled(true);
        mCurrent.state->setWeight(1.0f);
    }
    mIncoming.state = nullptr;
    mInTransition = false;
    mEndReported = false;
    mCyclesPlayed = 0;
    ++mChange;
}

void AnimationBlender::stopLoop(bool reportEarly)
{
    if (mTimeLeft > 0.0f && mIncoming.state)
    {
        finishTransition();
        // finishTransition leaves the time alone; a positive rest would send the next update into
        // the fade without an incoming state.
        mTimeLeft = 0.0f;
    }
    if (!mCurrent.state)
        return;
    // An animation held at its end has already been reported; clearing the flag makes the next
    // update report it again, so the stop is answered too.
    if (mCurrent.state->hasEnded())
        mEndReported = false;
    if (mCurrent.loop)
    {
        mCurrent.loop = false;
        mCurrent.state->setLoop(false);
    }
    // With all cycles counted as played, update starts no further one: stopped in the second of 5
    // cycles, the animation never begins the third.
    mCyclesPlayed = mCurrent.cycleCount;
    mReportEarly = reportEarly;
}

// Due marks go out in list order, not by time. With marks at 0.2, 0.5 and 0.9 and a position of
// 0.6, the first two are raised and the bound becomes 0.9, so later updates return at once until
// then.
bool AnimationBlender::raiseMarks(AnimationChannel& channel, float position)
{
    if (position < channel.nextMark)
        return true;
    const unsigned change = mChange;
    AnimationMarks& marks = channel.marks;
    float next = std::numeric_limits<float>::infinity();
    // By index: a listener may blend a new animation, which replaces the list.
    for (size_t i = 0; i < marks.size(); ++i)
    {
        AnimationMark& mark = marks[i];
        if (mark.passed)
            continue;
        if (mark.time > position)
        {
            next = std::min(next, mark.time);
            continue;
        }
        mark.passed = true;
        const std::string event = mark.event;
        const std::string argument = mark.argument;
        const std::vector<Listener*> listeners = mListeners;
        for (Listener* listener : listeners)
        {
            if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
                continue; // removed by an earlier listener of this walk
            listener->onAnimationMark(event, argument);
            // What plays changed, and with it the marks: their bound was set anew.
            if (mChange != change)
                return false;
        }
    }
    channel.nextMark = next;
    return true;
}

// Walks a copy, since listeners may come and go while they are told; one added meanwhile is not
// told of this end. The walk goes on even if a listener blends, and state still names the ended
// animation.
void AnimationBlender::notifyEnd(Ogre::AnimationState* state)
{
    const std::vector<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onAnimationEnd(state);
    }
}

void AnimationBlender::update(float dt)
{
    if (!mCurrent.state)
        return;
    if (mTimeLeft > 0.0f)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
            finishTransition();
        else
        {
            QOR_ASSERT(mInTransitionTime != 0);
            // With 0.1 of 0.3 seconds left, the current animation weighs one third and the
            // incoming one two thirds.
            const float weight = mTimeLeft / mInTransitionTime;
            mCurrent.state->setWeight(weight);
            mIncoming.state->setWeight(1.0f - weight);
            mIncoming.state->addTime(mIncoming.speed * dt);
        }
    }

    const float step = mCurrent.speed * dt;
    Ogre::AnimationState* state = mCurrent.state;
    const float position = state->getTimePosition();
    if (!raiseMarks(mCurrent, position))
        return;
    if (mIncoming.state && !raiseMarks(mIncoming, mIncoming.state->getTimePosition()))
        return;

    const float length = state->getLength();
    if (mCurrent.loop)
    {
        // This step wraps the time, so the marks are armed for the new cycle: at length 1.0,
        // position 0.95 and step 0.1 lead to 0.05.
        if (position + step >= length)
            clearPassed(mCurrent);
        state->addTime(step);
        return;
    }

    // An overrun lasts only until the next update of a non-looping animation, so it serves a blend
    // made from onAnimationEnd.
    mStartOffset = 0.0f;
    if (mCyclesPlayed < mCurrent.cycleCount)
    {
        if (position + step <= length)
            state->addTime(step);
        else if (mInTransition)
            state->setTimePosition(length);
        else
        {
            ++mCyclesPlayed;
            if (mCyclesPlayed < mCurrent.cycleCount)
            {
                state->setTimePosition(0.0f);
                clearPassed(mCurrent);
            }
            else
            {
                // With length 1.0, position 0.95 and step 0.1 the overrun is 0.05, and the next
                // animation starts there.
                mStartOffset = position + step - length;
                state->setTimePosition(length);
            }
        }
    }
    if (mCyclesPlayed >= mCurrent.cycleCount && !mEndReported)
    {
        const float now = state->getTimePosition();
        if (now + step > length)
        {
            // A cycle that ended just above is held at its length already
            // and has its overrun; counting this step again would overstate it.
            if (now < length)
                mStartOffset = now + step - length;
            state->setTimePosition(length);
        }
        else
            state->addTime(step);
        const float remaining = length - state->getTimePosition();
        if (!mReportEarly || remaining <= mOutTransitionTime)
        {
            // Set before the listeners hear of it: a blend from onAnimationEnd clears the flag for
            // the new animation, and setting it afterwards would swallow that one's end.
            mEndReported = true;
            notifyEnd(state);
        }
    }
}

void AnimationBlender::addListener(Listener* listener)
{
    using std::find;
    QOR_ASSERT(find(mListeners.begin(), mListeners.end(), listener) == mListeners.end() &&
               "Listener already registered");
    mListeners.push_back(listener);
}

void AnimationBlender::removeListener(Listener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

} // namespace Game
