#pragma once

#include "gui/OgPane.h"

#include <OgreMaterial.h>

#include <vector>

namespace Ogre
{
class Rectangle2D;
}

namespace VelGui
{

class OgAnimPicture;

/// Hears when a non-looping animated picture reached its last frame.
class OgAnimPictureListener
{
public:
    virtual bool onAnimationFinished(OgAnimPicture* picture) = 0;

protected:
    ~OgAnimPictureListener() = default;
};

/** The frame stepping of a flip-book: a range of frames played forwards,
    backwards or held, at most one frame per update, looping or stopping
    on the last frame. */
class FrameStepper
{
public:
    void setRange(int first, int last);
    void setFrameRate(float rate);
    void play(bool loop);
    /// Advances by dt seconds; true when a non-looping run just ended.
    bool update(float dt);

    int getFrame() const { return mCurrent; }
    bool isPlaying() const { return mPlaying; }
    int getFirst() const { return mFirst; }
    int getLast() const { return mLast; }

private:
    int mFirst = 0;
    int mLast = 0;
    int mCurrent = 0;
    int mStep = 0;
    float mFrameRate = 0.0f;
    float mFrameTime = 0.0f; ///< seconds a frame shows; infinite at rate 0
    float mAccumulated = 0.0f;
    bool mLoop = false;
    bool mPlaying = false;
};

/** A picture that shows a sequence of texture frames (one material's
    texture unit) in a screen rectangle of its own, drawn as an engine 2D
    rectangle on a scene node of its own rather than through its layer's
    batches. Its position is in normalised screen units (0..1 from the
    top-left, y down), its size in layer units. Created by the platform,
    which advances it every frame; the cursor is one. */
class OgAnimPicture : public OgPane
{
public:
    explicit OgAnimPicture(Ogre::SceneManager* sceneManager);
    ~OgAnimPicture() override;

    void setMaterialName(const std::string& name);
    const Ogre::MaterialPtr& getMaterial() const { return mMaterial; }
    void createRectangle();
    void setRange(int first, int last) { mStepper.setRange(first, last); }
    void setFrameRate(float rate) { mStepper.setFrameRate(rate); }
    void play(bool loop) { mStepper.play(loop); }
    void update(float dt);
    int getCurrentFrame() const { return mStepper.getFrame(); }
    bool isPlaying() const { return mStepper.isPlaying(); }

    void addListener(OgAnimPictureListener* listener) { mListeners.push_back(listener); }
    void removeListener(OgAnimPictureListener* listener);

    void setPosition(const Ogre::Vector2& position) override;
    void onVisibilityChanged() override;

private:
    void placeRectangle();

    Ogre::SceneManager* mpSceneManager;
    Ogre::TextureUnitState* mpTextureUnit = nullptr;
    Ogre::Rectangle2D* mpRectangle = nullptr;
    Ogre::MaterialPtr mMaterial;
    Ogre::SceneNode* mpNode = nullptr;
    std::vector<OgAnimPictureListener*> mListeners;
    FrameStepper mStepper;
    Ogre::Vector2 mClipSize = Ogre::Vector2::ZERO;
};

} // namespace VelGui
