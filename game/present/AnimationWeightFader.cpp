/*
 * Swings the weight of one animation up and down between 0 and 1 over a given duration. play picks
 * the animation, and update moves the elapsed time back and forth and derives the weight from it.
 * The animation's own time stays at 0, so a still pose fades in and out.
 */
#include "game/present/AnimationWeightFader.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>

namespace Game
{

AnimationWeightFader::AnimationWeightFader(Ogre::Entity* entity) : mpEntity(entity) {}

// Mode, direction and activity are kept, but without a first state update does nothing. It also
// clears the duration, so play must call it before filling the fields.
void AnimationWeightFader::resetAllStates()
{
    if (Ogre::AnimationStateSet* states = mpEntity->getAllAnimationStates())
    {
        for (const auto& entry : states->getAnimationStates())
        {
            entry.second->setEnabled(false);
            entry.second->setWeight(0.0f);
            entry.second->setTimePosition(0.0f);
        }
    }
    mElapsed = 0.0f;
    mDuration = 0.0f;
    mWeight = 0.0f;
    mTargetWeight = 0.0f;
    mpFirst = nullptr;
    mpSecond = nullptr;
}

void AnimationWeightFader::play(const std::string& name, float duration)
{
    resetAllStates();
    mMode = M_PING_PONG;
    mDirection = 1;
    mDuration = duration;
    mActive = true;
    mpFirst = mpEntity->getAnimationState(name);
    mpFirst->setEnabled(true);
    if (mDuration <= 0.0f)
    {
        mWeight = 1.0f;
        mpFirst->setWeight(mWeight);
    }
}

void AnimationWeightFader::crossFade(const std::string& first, const std::string& second)
{
    resetAllStates();
    mMode = M_POSE_PAIR;
    mpFirst = mpEntity->getAnimationState(first);
    mpSecond = mpEntity->getAnimationState(second);
}

void AnimationWeightFader::update(float dt)
{
    if (!mActive || mMode != M_PING_PONG || !mpFirst)
        return;
    if (mDuration <= 0.0f)
    {
        // No time to sweep in: the pose is simply on.
        mWeight = 1.0f;
        mpFirst->setWeight(mWeight);
        return;
    }
    mElapsed += static_cast<float>(mDirection) * dt;
    // With duration 2.0, elapsed 1.9 and dt 0.3 the time is held at 2.0 and turns; the next such
    // step gives 1.7, a weight of 0.85.
    if (mElapsed > mDuration)
    {
        mElapsed = mDuration;
        mDirection = -1;
    }
    else if (mElapsed < 0.0f)
    {
        mElapsed = 0.0f;
        mDirection = 1;
    }
    mWeight = mElapsed / mDuration;
    mpFirst->setWeight(mWeight);
}

} // namespace Game
