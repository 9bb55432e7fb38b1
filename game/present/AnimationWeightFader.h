#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{

/** Modulates the weight of animation states that are not advanced in time
    (poses): a ping-pong of one state's weight between 0 and 1, or a pose
    pair (one state for positive, one for negative weights) prepared for a
    figure's face. Owned and updated by the figure. Main thread only. */
class AnimationWeightFader
{
public:
    /// The ways the fader works.
    enum Mode
    {
        M_POSE_PAIR = 0,
        M_PING_PONG = 1,
    };

    explicit AnimationWeightFader(Ogre::Entity* entity);

    /// Disables every state of the entity and forgets the bound states and times.
    void resetAllStates();
    /** Sweeps the named state's weight from 0 to 1 and back, each sweep over
        the duration; a duration of 0 (or less) holds the weight at 1. */
    void play(const std::string& name, float duration);
    /// Binds the pose pair without starting anything.
    void crossFade(const std::string& first, const std::string& second);
    void update(float dt);

    Ogre::AnimationState* getFirstState() const { return mpFirst; }
    Ogre::AnimationState* getSecondState() const { return mpSecond; }
    float getWeight() const { return mWeight; }
    bool isActive() const { return mActive; }
    int getMode() const { return mMode; }

private:
    Ogre::Entity* mpEntity; ///< whose states are faded; not owned
    Ogre::AnimationState* mpFirst = nullptr;
    Ogre::AnimationState* mpSecond = nullptr;
    float mElapsed = 0.0f;  ///< seconds into the sweep
    float mDuration = 0.0f; ///< seconds of one sweep
    float mWeight = 0.0f;
    float mTargetWeight = 0.0f;
    int mDirection = 1; ///< +1 while the weight rises, -1 while it falls
    bool mActive = false;
    int mMode = M_POSE_PAIR;
};

} // namespace Game
