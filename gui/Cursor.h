#pragma once

#include "gui/OgAnimPicture.h"

#include <OgreRay.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace VelGui
{

class Layer;
class PictureElement;

/// One state of a cursor file: a frame range of the cursor's flip-book.
struct CursorStateInfo
{
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
    int frameRate = 0;
    bool loop = false;
};

/// What a cursor file holds: the last set's look and every set's states in order.
struct CursorFileInfo
{
    std::string file; ///< where it was read, for messages
    std::string material;
    int sizeX = 0;
    int sizeY = 0;
    int fingertipX = 0;
    int fingertipY = 0;
    std::vector<CursorStateInfo> states;
};

/** Reads a cursor file's text. Every top-level element is a cursor set
    ("material", "sizeX", "sizeY", "fingertipX", "fingertipY"); its children
    are states ("name", "startFrame", "endFrame", "frameRate", "loop"). A
    missing attribute, a number that does not parse or lies outside
    0..100000, or a file without states throws QOR::Exception naming the
    file. */
CursorFileInfo parseCursorFile(const std::string& text, const std::string& file);

/** The GUI's mouse cursor: it follows the mouse (normalised screen
    coordinates, y down), switches between named states with transition
    animations ("from_to_to") between them, and casts the picking ray. */
class Cursor
{
public:
    explicit Cursor(const Ogre::Vector2& screenSize) : mScreenSize(screenSize) {}
    virtual ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    virtual bool hasState(const std::string& name) const = 0;
    virtual void load(const std::string& file, Layer* layer) = 0;
    virtual void setState(const std::string& name) = 0;
    virtual void playState(const std::string& name) = 0;
    virtual void invalidate() {}
    virtual void onPositionChanged(const Ogre::Vector2& position) = 0;
    virtual void updateRay(const Ogre::Camera*) {}
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual Ogre::Vector2 getGroundPoint(float height) = 0;
    virtual Ogre::Vector3 getTerrainPoint() = 0;

    void setPosition(const Ogre::Vector2& position);
    void moveBy(const Ogre::Vector2& delta);
    const std::string& getStateName() const { return mStateName; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    const Ogre::Vector2& getLayerPosition() const { return mLayerPosition; }
    const Ogre::Vector2& getScreenSize() const { return mScreenSize; }
    void setLocked(bool locked) { mLocked = locked; }
    bool isLocked() const { return mLocked; }

protected:
    std::string mStateName;
    PictureElement* mpElement = nullptr; ///< owned
    Ogre::Vector2 mScreenSize;
    Ogre::Vector2 mFingertip = Ogre::Vector2::ZERO;
    Ogre::Vector2 mPosition = Ogre::Vector2(0.5f, 0.5f);
    Ogre::Vector2 mLayerPosition = Ogre::Vector2::ZERO;
    bool mLocked = false;
};

/** The cursor read from a cursor file and drawn as an animated picture.
    The ground and terrain points under it are computed at most once
    between two moves. */
class OgCursor : public Cursor, public OgAnimPictureListener
{
public:
    explicit OgCursor(const Ogre::Vector2& screenSize);
    ~OgCursor() override;

    /// The states the library plays itself: the hint manager's "hint" and "idle", the starting "pointing".
    static const std::vector<std::string>& libraryStates();

    bool hasState(const std::string& name) const override;
    /// Adds states the cursor file must hold besides libraryStates() (those its users set); before load.
    void requireStates(const std::vector<std::string>& names);
    void load(const std::string& file, Layer* layer) override;
    /** Loads from what a cursor file holds. A file that lacks a required state,
        names a material the engine does not know or a frame beyond the
        material's flip-book throws QOR::Exception naming the file. */
    void load(const CursorFileInfo& info, Layer* layer);
    void setState(const std::string& name) override;
    void playState(const std::string& name) override;
    void invalidate() override;
    void onPositionChanged(const Ogre::Vector2& position) override;
    void updateRay(const Ogre::Camera* camera) override;
    void setRay(const Ogre::Ray& ray);
    void setVisible(bool visible) override;
    bool isVisible() const override;
    Ogre::Vector2 getGroundPoint(float height) override;
    Ogre::Vector3 getTerrainPoint() override;
    bool onAnimationFinished(OgAnimPicture* picture) override;

    const std::string& getTargetState() const { return mTargetState; }
    PictureElement* getElement() const { return mpElement; }
    /// How many times the ray met a plane: the cache's measure.
    int getIntersections() const { return mIntersections; }

private:
    /// Throws QOR::Exception naming the file when the cursor could not show what it holds.
    void refuseUnusable(const CursorFileInfo& info) const;
    void setFingertip(const Ogre::Vector2& offset) { mFingertip = offset; }

    std::vector<std::string> mStateNames;
    std::vector<std::string> mRequiredStates; ///< the cursor file must hold them
    Ogre::Ray mCursorRay;
    std::string mTargetState;
    Ogre::Vector3 mTerrainPoint = Ogre::Vector3::ZERO;
    Ogre::Vector2 mGroundPoint = Ogre::Vector2::ZERO;
    float mGroundHeight = 0.0f;
    bool mGroundStale = true;
    bool mTerrainStale = true;
    int mIntersections = 0;
};

} // namespace VelGui
