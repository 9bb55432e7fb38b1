/*
 * Shows pending debug text through the engine's overlay. The setter only stores the text; the
 * hub's pre-frame call writes it to the element and clears it, so frames without new text leave
 * the caption alone.
 */
#include "game/core/DebugOverlay.h"

#include "qor/QorException.h"

#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>

namespace Game
{

namespace
{
const char* const kOverlayName = "Core/DebugText";
const char* const kTextElement = "MyDebugText";

Ogre::Overlay* textOverlay()
{
    Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(kOverlayName);
    if (!overlay)
        QOR_THROW(std::string("Overlay not found: ") + kOverlayName);
    return overlay;
}
}

DebugOverlay::DebugOverlay()
{
    // Comes before the registrations: a missing overlay throws here, while the hub holds no
    // pointer to this object yet.
    textOverlay()->show();
    GameplayHub::single().addPreFrameListener(this);
    GameplayHub::single().addPostFrameListener(this);
}

DebugOverlay::~DebugOverlay()
{
    GameplayHub::single().removePreFrameListener(this);
    GameplayHub::single().removePostFrameListener(this);
    // The overlay manager may be gone by now, so its pointer is tested, and a missing overlay is
    // passed over.
    if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr())
        if (Ogre::Overlay* overlay = overlays->getByName(kOverlayName))
            overlay->hide();
}

void DebugOverlay::onPreFrame(float)
{
    if (mPendingText.empty())
        return;
    Ogre::OverlayManager::getSingleton().getOverlayElement(kTextElement)->setCaption(mPendingText);
    mPendingText.clear();
}

void DebugOverlay::onPostFrame(float) {}

} // namespace Game
