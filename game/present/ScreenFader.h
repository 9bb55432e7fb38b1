#pragma once

#include "game/core/Animable.h"
#include "game/core/ListenerManager.h"

namespace Ogre
{
class Overlay;
class TextureUnitState;
}

namespace Game
{

/// Hears the end of a screen fade.
class ScreenFaderListener
{
public:
    /// The screen is visible again and the overlay hidden.
    virtual void onFadeInFinished() {}
    /// The screen is covered.
    virtual void onFadeOutFinished() {}

protected:
    ~ScreenFaderListener() = default;
};

/** Covers the window with the full-screen overlay "Overlays/Fade" and
    animates its transparency: a fade-out darkens the screen until the
    overlay covers it, a fade-in lifts the overlay again and hides it. The
    overlay's material "OverlayFadeMaterial" carries the alpha in texture
    unit 0 of its first pass.

    States: idle, fading in, fading out; a fade call during a fade replaces
    it. The application root owns one, registered with the gameplay hub;
    other owners make unregistered ones and update them themselves.
    Main thread only. */
class ScreenFader : public ListenerManager<ScreenFaderListener>, public Animable
{
public:
    enum Mode
    {
        FM_IDLE = 0,
        FM_FADING_IN = 1,
        FM_FADING_OUT = 2,
    };

    static const char* const kOverlayName;
    static const char* const kMaterialName;

    /// Throws QOR::Exception when the overlay or its material is missing.
    explicit ScreenFader(bool registered);
    ~ScreenFader() override;
    ScreenFader(const ScreenFader&) = delete;
    ScreenFader& operator=(const ScreenFader&) = delete;

    /// Lifts the cover over duration seconds (> 0).
    void fadeIn(float duration);
    /// Covers the screen over duration seconds (> 0).
    void fadeOut(float duration);
    void update(float dt) override;

    int getMode() const { return mMode; }
    /// The overlay's alpha as last written.
    float getAlpha() const { return mAlpha; }

private:
    void startFade(Mode mode, float fromAlpha, float toAlpha, float duration);
    void setAlpha(float alpha);
    void fireFinished(int mode);

    float mFromAlpha = 0.0f;                         ///< alpha at the start of the fade
    float mToAlpha = 0.0f;                           ///< alpha at its end
    float mElapsed = 0.0f;                           ///< seconds since the fade started
    float mDuration = 0.0f;                          ///< length of the fade in seconds
    float mAlpha = 0.0f;                             ///< last alpha written
    bool mRegistered;                                ///< in the gameplay hub's Animable list
    Ogre::TextureUnitState* mpTextureUnit = nullptr; ///< carries the alpha; the material's
    Ogre::Overlay* mpOverlay = nullptr;              ///< the overlay manager's
    int mMode = FM_IDLE;
};

} // namespace Game
