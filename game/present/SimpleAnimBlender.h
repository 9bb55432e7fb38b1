#pragma once

#include "game/present/Model.h"

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{

/** Cross-fades one animation into the next on one entity's state set or on
    one model (animals, trees, fish). With a model it follows the model's
    switches to and from instanced geometry, and forgets the model when the
    model goes. Owned and updated by whoever shows the object.

    States: inactive until the first animation request; then playing, or
    transitioning while an incoming animation fades in. Main thread only. */
class SimpleAnimBlender : public ModelListener
{
public:
    static const float kTransitionSeconds; ///< 0.3

    explicit SimpleAnimBlender(Ogre::AnimationStateSet* states);
    explicit SimpleAnimBlender(Model* model);
    virtual ~SimpleAnimBlender();
    SimpleAnimBlender(const SimpleAnimBlender&) = delete;
    SimpleAnimBlender& operator=(const SimpleAnimBlender&) = delete;

    /// Switches to the animation at once, from its start.
    void setAnimation(const std::string& name, bool loop);
    /// Cross-fades into the animation (at once from a non-looping one).
    void blendTo(const std::string& name, bool loop);
    void update(float dt);
    /// Moves to another model, taking the states' enabled flags, weights, times and loops along.
    void setModel(Model* model);

    void onModelChanged() override;
    void onModelDestroyed(Model* model) override;

    Ogre::AnimationState* getCurrentState() const { return mpCurrent; }
    Ogre::AnimationState* getIncomingState() const { return mpIncoming; }
    float getTimeLeft() const { return mTimeLeft; }
    bool isComplete() const { return mComplete; }
    bool isActive() const { return mActive; }
    /// Stops advancing without changing the pose: the states keep their times and weights.
    void deactivate() { mActive = false; }

private:
    Ogre::AnimationState* lookUp(const std::string& name);

    Ogre::AnimationStateSet* mpAnimationStateSet = nullptr; ///< where states are looked up
    Model* mpModel = nullptr;                               ///< whose states are used; not owned
    std::string mCurrentName;                               ///< for re-binding
    Ogre::AnimationState* mpCurrent = nullptr;              ///< playing, or fading out
    Ogre::AnimationState* mpIncoming = nullptr;             ///< fading in
    float mTransitionTime = kTransitionSeconds;             ///< of every cross-fade
    float mTimeLeft = 0.0f;                                 ///< of the running transition
    bool mComplete = false;                                 ///< the current animation reached its length
    bool mActive = false;                                   ///< an animation was requested
};

} // namespace Game
