/*
 * Eases a displayed fraction towards a target and writes it as the time position of the fill
 * animation. A new progress registers the bar with the gameplay hub, whose updates then move the
 * fill, and the bar unregisters itself once the target has been held long enough. That
 * registration also decides visibility, so it has to change before the visibility is refreshed.
 */
#include "game/content/CriticalProgressBar.h"

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

const char* const CriticalProgressBar::kNormalMaterial = "CriticalProgress3";
const char* const CriticalProgressBar::kCriticalMaterial = "CriticalProgress2";
const float CriticalProgressBar::kLingerSeconds = 1.5f;

namespace
{
/// Fill speed per second: this share of the way left, but never slower than the floor.
const float kFillRate = 2.5f;
const float kMinFillSpeed = 0.3f;
/// The fill animation stops short of its end, whose pose is the empty bar again.
const float kAnimationSpan = 0.99f;
/// Stages below this one are critical.
const int kCriticalStage = 2;

} // namespace

CriticalProgressBar::CriticalProgressBar(Ogre::SceneNode* node, Ogre::AnimationState* state, Ogre::Entity* entity)
    : mpNode(node), mpState(state), mpEntity(entity)
{
    QOR_ASSERT(node && state && entity);
    mpState->setEnabled(true);
    reset();
}

CriticalProgressBar::~CriticalProgressBar()
{
    stopUpdating();
}

void CriticalProgressBar::reset()
{
    mDisplayed = 0.0f;
    mTarget = 0.0f;
    mStage = 0;
    mRestartPending = false;
    stopUpdating();
    mpState->setTimePosition(0.0f);
    mpEntity->setMaterialName(kNormalMaterial);
    refreshVisibility();
}

void CriticalProgressBar::setup(float fraction, int stage)
{
    mDisplayed = fraction;
    mTarget = fraction;
    mStage = stage;
}

void CriticalProgressBar::setProgress(float fraction, int stage)
{
    mTarget = fraction;
    if (stage != mStage)
    {
        mStage = stage;
        // Going from stage 2 to 1 and later from 1 to 0 asks for a restart each time; repeating a
        // stage does not.
        if (stage < kCriticalStage)
            mRestartPending = true;
    }
    startUpdating();
    mLinger = kLingerSeconds;
    refreshVisibility();
}

void CriticalProgressBar::setVisible(bool allowed)
{
    mAllowed = allowed;
    refreshVisibility();
}

bool CriticalProgressBar::isShown() const
{
    return mAllowed && mUpdating && !overlaysHidden();
}

void CriticalProgressBar::update(float dt)
{
    float target = mTarget;
    if (mRestartPending)
    {
        // The clamp below lands on exactly 1, so the update after the bar is full passes this
        // test.
        if (mDisplayed >= 1.0f)
        {
            mRestartPending = false;
            mDisplayed = 0.0f;
            mpEntity->setMaterialName(kCriticalMaterial);
        }
        else
            target = 1.0f;
    }
    if (mDisplayed < target)
    {
        // With 0.5 left the speed is 1.25 per second; under 0.12 left the floor of 0.3 takes over,
        // so the fill arrives instead of creeping ever closer.
        const float speed = std::max((target - mDisplayed) * kFillRate, kMinFillSpeed);
        mDisplayed = std::min(mDisplayed + speed * dt, target);
    }
    else if (mDisplayed >= mTarget)
    {
        // A target below the displayed fraction also leads here: the bar holds its level and does
        // not drain.
        mLinger -= dt;
        if (mLinger < 0.0f)
        {
            stopUpdating();
            refreshVisibility();
        }
    }
    mpState->setTimePosition(mpState->getLength() * kAnimationSpan * mDisplayed);
}

void CriticalProgressBar::startUpdating()
{
    if (mUpdating)
        return;
    GameplayHub::single().addAnimable(this);
    mUpdating = true;
}

void CriticalProgressBar::stopUpdating()
{
    if (!mUpdating)
        return;
    // A bar may be reset or destroyed when there is no hub any more, hence the null check.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
    mUpdating = false;
}

void CriticalProgressBar::refreshVisibility()
{
    mpNode->setVisible(isShown(), true);
}

} // namespace Game
