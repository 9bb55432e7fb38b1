/*
 * Drives up to two animation states of one Ogre state set and shifts weight from the current one
 * to the incoming one. setAnimation starts an animation outright and comes first, since blendTo
 * needs the state set and update advances nothing without a current state. blendTo only arranges a
 * transition; update then counts mTimeLeft down, sets both weights and moves the states' time.
 * mTimeLeft above 0 is what marks a running transition. With a model, the state pointers are
 * fetched again by name when the model changes or is replaced.
 */
#include "game/present/SimpleAnimBlender.h"

#include "qor/QorAssert.h"

#include <OgreAnimationState.h>

namespace Game
{

const float SimpleAnimBlender::kTransitionSeconds = 0.3f;

namespace
{
void disable(Ogre::AnimationState* state)
{
    state->setEnabled(false);
    state->setWeight(0.0f);
}
} // namespace

SimpleAnimBlender::SimpleAnimBlender(Ogre::AnimationStateSet* states) : mpAnimationStateSet(states) {}

SimpleAnimBlender::SimpleAnimBlender(Model* model) : mpModel(model)
{
    mpModel->addListener(this);
}

SimpleAnimBlender::~SimpleAnimBlender()
{
    if (mpModel)
        mpModel->removeListener(this);
}

Ogre::AnimationState* SimpleAnimBlender::lookUp(const std::string& name)
{
    if (!mpModel)
        return mpAnimationStateSet->getAnimationState(name);
    Ogre::AnimationState* state = mpModel->getAnimationState(name);
    // The set is read anew at each lookup, because the model may hand out states from another set
    // after it has changed.
    mpAnimationStateSet = state->getParent();
    return state;
}

void SimpleAnimBlender::setAnimation(const std::string& name, bool loop)
{
    mCurrentName = name;
    Ogre::AnimationState* state = lookUp(name);
    // The requested state is reset along with the others, so it begins at time 0 and nothing of an
    // earlier blend keeps a weight.
    for (const auto& entry : mpAnimationStateSet->getAnimationStates())
    {
        disable(entry.second);
        entry.second->setTimePosition(0.0f);
    }
    mTimeLeft = 0.0f;
    mpIncoming = nullptr;
    mComplete = false;
    mActive = true;
    mpCurrent = state;
    mpCurrent->setEnabled(true);
    mpCurrent->setWeight(1.0f);
    mpCurrent->setLoop(loop);
}

void SimpleAnimBlender::blendTo(const std::string& name, bool loop)
{
    QOR_ASSERT(mpAnimationStateSet);
    Ogre::AnimationState* state = mpAnimationStateSet->getAnimationState(name);
    // Set ahead of the early returns, so that asking again for an animation already in use still
    // changes its looping.
    state->setLoop(loop);
    mActive = true;
    mCurrentName = name;

    if (mTimeLeft > 0.0f)
    {
        if (state == mpIncoming)
            return;
        if (state == mpCurrent)
        {
            // The transition turns round; both keep their time positions.
            mpCurrent = mpIncoming;
            mpIncoming = state;
            // The weights must not jump: with 0.1 s of 0.3 left the incoming state has weight
            // 0.667. As the current one it now has 0.2 s left, and 0.2 / 0.3 gives the same 0.667.
            mTimeLeft = mTransitionTime - mTimeLeft;
            return;
        }
        if (mTimeLeft < mTransitionTime * 0.5f)
        {
            disable(mpIncoming);
        }
        else
        {
            disable(mpCurrent);
            mpCurrent = mpIncoming;
        }
        mpIncoming = state;
        mpIncoming->setEnabled(true);
        // The new state joins the transition where it stands, as mTimeLeft isn't reset: with 0.1 s
        // of 0.3 left it starts at weight 0.667.
        mpIncoming->setWeight(1.0f - mTimeLeft / mTransitionTime);
        mpIncoming->setTimePosition(0.0f);
        return;
    }

    mComplete = false;
    // No transition runs here, so the current animation simply restarts at the weight it has.
    if (state == mpCurrent)
    {
        state->setTimePosition(0.0f);
        return;
    }
    if (mpCurrent && !mpCurrent->getLoop())
    {
        mTimeLeft = 0.0f;
        disable(mpCurrent);
        mpCurrent = state;
        mpCurrent->setEnabled(true);
        mpCurrent->setWeight(1.0f);
        mpCurrent->setTimePosition(0.0f);
        if (mpIncoming)
        {
            disable(mpIncoming);
            mpIncoming = nullptr;
        }
        return;
    }
    mTimeLeft = mTransitionTime;
    mpIncoming = state;
    mpIncoming->setEnabled(true);
    mpIncoming->setWeight(0.0f);
    mpIncoming->setTimePosition(0.0f);
}

void SimpleAnimBlender::update(float dt)
{
    if (!mActive || !mpCurrent)
        return;
    if (mTimeLeft > 0.0f)
    {
        mTimeLeft -= dt;
        if (mTimeLeft <= 0.0f)
        {
            // The incoming state takes over at full weight. Its time is moved by the addTime at
            // the end, so it advances once in this update as in any other.
            disable(mpCurrent);
            mpCurrent = mpIncoming;
            mpCurrent->setEnabled(true);
            mpCurrent->setWeight(1.0f);
            mpIncoming = nullptr;
        }
        else
        {
            // With 0.075 s of 0.3 left the current state gets 0.25 and the incoming one 0.75; the
            // two add up to 1.
            const float weight = mTimeLeft / mTransitionTime;
            mpCurrent->setWeight(weight);
            mpIncoming->setWeight(1.0f - weight);
            mpIncoming->addTime(dt);
        }
        mComplete = false;
    }
    else
        mComplete = mpCurrent->getTimePosition() >= mpCurrent->getLength();
    mpCurrent->addTime(dt);
}

// The old model must still exist here: its listener is removed and its states are read. mTimeLeft
// is left alone, so a running transition goes on with the new model's states.
void SimpleAnimBlender::setModel(Model* model)
{
    QOR_ASSERT(mpModel);
    Ogre::AnimationStateSet* oldStates = mpAnimationStateSet;
    mpModel->removeListener(this);
    mpModel = model;
    mpModel->addListener(this);
    if (mpCurrent)
        mpCurrent = mpModel->getAnimationState(mpCurrent->getAnimationName());
    if (mpIncoming)
        mpIncoming = mpModel->getAnimationState(mpIncoming->getAnimationName());
    if (mpCurrent)
        mpAnimationStateSet = mpCurrent->getParent();
    if (!oldStates)
        return;
    for (const auto& entry : oldStates->getAnimationStates())
    {
        const Ogre::AnimationState* from = entry.second;
        Ogre::AnimationState* to = mpModel->getAnimationState(from->getAnimationName());
        to->setEnabled(from->getEnabled());
        to->setWeight(from->getWeight());
        to->setTimePosition(from->getTimePosition());
        to->setLoop(from->getLoop());
    }
}

// Takes the last requested animation up again by name, from its start and looped. setAnimation
// replaces both state pointers without using the old ones, and a running transition ends.
void SimpleAnimBlender::onModelChanged()
{
    setAnimation(mCurrentName, true);
}

void SimpleAnimBlender::onModelDestroyed(Model* model)
{
    if (model != mpModel)
        return;
    // The states belong to the model's entities, which go with it.
    mpModel = nullptr;
    // With mpModel null the destructor no longer turns to the model, and without a current state
    // update returns at once.
    mpAnimationStateSet = nullptr;
    mpCurrent = nullptr;
    mpIncoming = nullptr;
    mTimeLeft = 0.0f;
    mActive = false;
}

} // namespace Game
