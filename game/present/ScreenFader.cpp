/*
 * Drives one overlay's alpha from a start to an end value over time. A fade call stores the range
 * and shows the overlay; each update then writes a blended alpha into the material's texture unit
 * until the time is up. The end value is written exactly, the mode returns to idle, and the
 * listeners are told last. Without updates a fade doesn't move.
 */
#include "game/present/ScreenFader.h"

#include "game/core/GameplayHub.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>

#include <algorithm>

namespace Game
{

const char* const ScreenFader::kOverlayName = "Overlays/Fade";
const char* const ScreenFader::kMaterialName = "OverlayFadeMaterial";

ScreenFader::ScreenFader(bool registered) : mRegistered(registered)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(kMaterialName);
    Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
    if (!pass || pass->getNumTextureUnitStates() == 0)
        QOR_THROW(std::string("Failed to create the screen fader: the material \"") + kMaterialName +
                  "\" is missing or has no texture unit in its first pass");
    mpTextureUnit = pass->getTextureUnitState(0);
    mpOverlay = Ogre::OverlayManager::getSingleton().getByName(kOverlayName);
    if (!mpOverlay)
        QOR_THROW(std::string("Failed to create the screen fader: the overlay \"") + kOverlayName + "\" is missing");
    mpOverlay->hide();
    // Registered last: if a check above throws, the destructor doesn't run, and the hub would keep
    // a pointer to a dead object.
    if (mRegistered)
        GameplayHub::single().addAnimable(this);
}

ScreenFader::~ScreenFader()
{
    if (mRegistered)
        GameplayHub::single().removeAnimable(this);
}

void ScreenFader::fadeIn(float duration)
{
    startFade(FM_FADING_IN, 1.0f, 0.0f, duration);
}

void ScreenFader::fadeOut(float duration)
{
    startFade(FM_FADING_OUT, 0.0f, 1.0f, duration);
}

// A fade starts from its fixed alpha, not the current one: a fade-in called halfway through a
// fade-out begins at 1. The alpha is first written by the next update.
void ScreenFader::startFade(Mode mode, float fromAlpha, float toAlpha, float duration)
{
    mMode = mode;
    QOR_ASSERT(duration > 0);
    mFromAlpha = fromAlpha;
    mToAlpha = toAlpha;
    mElapsed = 0.0f;
    mDuration = duration;
    mpOverlay->show();
}

void ScreenFader::setAlpha(float alpha)
{
    mAlpha = alpha;
    // The overlay shows the texture's own alpha times this one.
    mpTextureUnit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha, 1.0f, 0.0f);
}

void ScreenFader::update(float dt)
{
    if (mMode == FM_IDLE || !mpTextureUnit)
        return;
    mElapsed += dt;
    if (mDuration > mElapsed)
    {
        const float f = mElapsed / mDuration;
        // After 0.5 of 2 seconds f is 0.25, giving alpha 0.25 in a fade-out and 0.75 in a fade-in.
        setAlpha((1.0f - f) * mFromAlpha + f * mToAlpha);
        return;
    }
    // The fade ends on its target: a fade-out leaves the screen fully covered.
    const int finished = mMode;
    setAlpha(mToAlpha);
    // Must be idle before the listeners are told, or this would wipe out a fade that one of them
    // starts.
    mMode = FM_IDLE;
    if (finished == FM_FADING_IN)
        mpOverlay->hide();
    fireFinished(finished);
}

void ScreenFader::fireFinished(int mode)
{
    // A listener may leave, or start the next fade, while being told.
    const std::vector<ScreenFaderListener*> listeners = mListeners;
    for (ScreenFaderListener* listener : listeners)
    {
        // The loop runs over a copy, so a listener that has left since is skipped here, and one
        // that joins is not told of this fade.
        if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            continue;
        if (mode == FM_FADING_IN)
            listener->onFadeInFinished();
        else
            listener->onFadeOutFinished();
    }
}

} // namespace Game
