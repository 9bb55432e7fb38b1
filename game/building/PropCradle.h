#pragma once

#include "game/building/PropControllers.h"
#include "game/core/Animable.h"
#include "game/present/EffectManager.h"

#include <map>
#include <string>

namespace Ogre
{
class AnimationState;
class Entity;
}

namespace Game
{

/** The empty cradle: the player asks for a baby here (the manager tool
    picks it by its binding id). */
class PropCradleEmpty : public PropController, public HoverText
{
public:
    /// What the manager tool looks for.
    static const int kBindingId = 4096;

    PropCradleEmpty();
    void setup() override;
    /// The hint says whether a baby is on its way.
    void setBabyOnWay(bool onWay);
    const std::string& getText() const override { return mHintText; }

private:
    std::string mHintText;
};

/** The cradle with the baby: on the baby spot the baby cries now and
    then, which posts a baby-care job; a worker rocks the cradle and the
    baby calms down until the next time. States: 3 calm, 1 crying, 2 cared
    for. */
class PropCradle : public PropController, public WorkplaceListener, public Animable, public HoverText
{
public:
    enum State
    {
        CS_CRYING = 1,
        CS_CARED = 2,
        CS_CALM = 3,
    };

    PropCradle();
    ~PropCradle() override;

    int getState() const { return mState; }
    float getTimeToCry() const { return mTimeToCry; }
    void setTimeToCry(float seconds) { mTimeToCry = seconds; }
    Ogre::AnimationState* getCradleAnimation(const std::string& key) const;
    Ogre::AnimationState* getCurrentAnimation() const { return mpCurrentAnimation; }
    Ogre::AnimationState* getCryAnimation() const { return mpCry; }
    Ogre::AnimationState* getIdleAnimation() const { return mpIdle; }
    Effect* getCryEffect() const { return mCryEffect.get(); }

    // PropController
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override;
    void setup() override;
    void teardown() override;
    void onPlaced() override;
    void onUnplaced(PropPlace* place) override;

    // WorkplaceListener
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument) override;
    Job* onJobFinished(Job* job) override;
    WorkerAssignment* createWorkerAssignment() override;

    /// Nothing while the hub is paused.
    void update(float dt) override;
    const std::string& getText() const override { return mHintText; }

    /// The hint while the cradle may be moved.
    static const char* const kMoveHint;

private:
    void startCrying();
    /// Calm again: movable, pickable, idling, the next cry drawn.
    void calmDown();
    void setBabyCrying(bool crying);
    /// Disables the running cradle animation and starts the one of the key from 0, when there is one.
    void playCradleAnimation(const std::string& key);

    std::string mHintText;
    int mState = CS_CALM;
    float mTimeToCry = 0.0f;                                  ///< seconds until the next cry
    std::map<std::string, Ogre::AnimationState*> mAnimations; ///< "cradle-start", "cradle-end", "cradle"
    Ogre::AnimationState* mpCurrentAnimation = nullptr;       ///< one of mAnimations, or null
    Ogre::AnimationState* mpCry = nullptr;                    ///< the baby's "cry1"
    Ogre::AnimationState* mpIdle = nullptr;                   ///< the baby's "idle1"
    Ogre::Entity* mpBaby = nullptr;                           ///< of the prop's model
    HeldEffect mCryEffect;                                    ///< "baby_cry" while the baby cries
    WorkplaceLease mLease;                                    ///< the place's workplace while placed
    bool mInHub = false;                                      ///< an Animable of the gameplay hub
};

} // namespace Game
