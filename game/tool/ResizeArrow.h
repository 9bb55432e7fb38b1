#pragma once

#include "game/entity/ActiveEntity.h"

#include <OgreColourValue.h>
#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>

namespace Game
{

/** One arrow model of the plan tool on its scene node: the draggable
    arrow (kind 0, "misc_resizearrow.mesh") or the mark where a dragged
    arrow started (kind 1, "misc_resizearrow_target.mesh"). The entity is
    made in the scene of the node, named after the node and attached to
    it; the node starts hidden. The arrow destroys its entity, not the node. */
class Arrow
{
public:
    static const char* const kMeshes[2];

    /// Asserts "mpSceneNode".
    Arrow(Ogre::SceneNode* node, int kind);
    virtual ~Arrow();
    Arrow(const Arrow&) = delete;
    Arrow& operator=(const Arrow&) = delete;

    /// Shows or hides the node.
    void setVisible(bool on);
    bool isVisible() const { return mVisible; }
    /// The current material's "main" diffuse becomes the base colour with its alpha times x.
    void setAlpha(float x);

    Ogre::SceneNode* getNode() const { return mpSceneNode; }
    Ogre::Entity* getEntity() const { return mpEntity; }

private:
    Ogre::SceneNode* mpSceneNode;     ///< not owned
    Ogre::Entity* mpEntity = nullptr; ///< owned
    bool mVisible = false;
    Ogre::ColourValue mBaseColour = Ogre::ColourValue::White; ///< the "main" diffuse when made
};

/** The pickable side of a draggable arrow: picked (kind AB_ARROW) while
    its arrow is shown. Owns its kind-0 arrow. */
class ActiveArrow : public ActiveEntity
{
public:
    /// Asserts "mpSceneNode" and "mpArrow".
    explicit ActiveArrow(Ogre::SceneNode* node);
    ~ActiveArrow() override;

    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return mHighlightable; }
    bool isPickable() override { return mpArrow->isVisible(); }
    int getBindingId() override { return AB_ARROW; }
    bool highlightsSharedMaterials() override { return false; }

    void setHighlightable(bool on) { mHighlightable = on; }
    Arrow& getArrow() const { return *mpArrow; }

private:
    std::unique_ptr<Arrow> mpArrow;
    bool mHighlightable = true;
};

/// Moves a value a share of the way to another.
class Interpolator
{
public:
    virtual ~Interpolator() = default;
    virtual Ogre::Vector3 interpolate(const Ogre::Vector3& from, const Ogre::Vector3& to) const = 0;
};

/// from + (to - from) x factor: applied every frame, the arrow slows down as it nears the goal.
class LogInterpolator : public Interpolator
{
public:
    explicit LogInterpolator(float factor) : mFactor(factor) {}
    Ogre::Vector3 interpolate(const Ogre::Vector3& from, const Ogre::Vector3& to) const override
    {
        return from + (to - from) * mFactor;
    }

private:
    float mFactor;
};

/** A fade or slide of the arrows: runs one duration, then is finished; a
    looping one flips its direction and starts again. */
struct ArrowAnimation
{
    float duration = 1.0f;
    float time = 0.0f;
    bool finished = false;
    bool direction = false;
    bool looping = false;

    void advance(float dt);
    void restart();
    float progress() const { return time / duration; }
};

using ArrowAnimations = std::map<std::string, ArrowAnimation>;

/** One of the eight arrows on a corral's sides: side 0 to 3, growing (an
    "out" arrow that adds a row) or shrinking. States: inactive (hidden);
    active and idle (red, sliding gently); dragged (following the cursor
    outwards only); faded out (translucent while another is dragged);
    fading in (translucent until "SlowShow" finishes, then red). The
    manager owns it; it owns its active arrow and the node of it. */
class ResizeArrow
{
public:
    /// How far an arrow can be dragged, in units.
    static constexpr float kDragLength = 6.0f;
    static constexpr float kSnapDistance = 0.01f;

    ResizeArrow(int side, bool grow, const Ogre::MaterialPtr& plain, const Ogre::MaterialPtr& translucent,
                const Ogre::MaterialPtr& red);
    virtual ~ResizeArrow();
    ResizeArrow(const ResizeArrow&) = delete;
    ResizeArrow& operator=(const ResizeArrow&) = delete;

    /// Asserts "mpActiveArrow".
    ActiveArrow* getActiveArrow() const;
    /// Highlightable, red, not showing, hidden or dragged, no resize requested.
    void reset();
    void setActive(bool on);
    void hide();
    void fadeOut();
    void fadeIn();
    void setDragging(bool on) { mDragging = on; }

    /** Turns the arrow for its side on the tile orientation and puts it
        beside the adjacent tiles' centre (growing) or the border tiles'
        centre (shrinking). A side outside 0 to 3 throws "Wrong direction". */
    void place(const Ogre::Vector3& adjacentCentre, const Ogre::Vector3& borderCentre,
               const Ogre::Quaternion& tileOrientation);
    /// One frame: follows the cursor while dragged, else slides.
    void update(const Ogre::Vector3& cursorPoint, const ArrowAnimations& animations);

    /// The arrow's turn about the vertical for a side: + pi for a growing one; throws "Wrong direction".
    static Ogre::Radian sideAngle(int side, bool grow);
    /** Moves the node towards from + (to - from) x t with the interpolator;
        within the tolerance it is put there and the result is true. */
    static bool moveTowards(Ogre::SceneNode* node, const Ogre::Vector3& from, const Ogre::Vector3& to, float t,
                            float tolerance, const Interpolator& interpolator);

    int getSide() const { return mSide; }
    bool isGrowing() const { return mGrow; }
    bool isActive() const { return mActive; }
    bool isDragging() const { return mDragging; }
    bool isShowing() const { return mShowing; }
    bool isHidden() const { return mHidden; }
    float getRequestResize() const { return mRequestResize; }
    float getDragLength() const { return mDragLength; }
    const Ogre::Vector3& getStart() const { return mStart; }
    const Ogre::Vector3& getSlideEnd() const { return mSlideEnd; }
    const Ogre::Vector3& getDragEnd() const { return mDragEnd; }
    Ogre::Entity* getEntity() const { return mpActiveArrow->getArrow().getEntity(); }

private:
    void setMaterial(const Ogre::MaterialPtr& material);

    float mDragLength = 0.0f;
    float mRequestResize = 0.0f; ///< how far dragged, 0 to 1 of the drag length
    std::unique_ptr<ActiveArrow> mpActiveArrow;
    bool mDragging = false;
    int mSide;
    bool mGrow;
    bool mActive = false;
    bool mShowing = false; ///< fading in
    bool mHidden = false;  ///< faded out while another is dragged
    Ogre::Vector3 mStart = Ogre::Vector3::ZERO;
    Ogre::Vector3 mSlideEnd = Ogre::Vector3::ZERO;
    Ogre::Vector3 mDragEnd = Ogre::Vector3::ZERO;
    Ogre::MaterialPtr mRed; ///< its normal look
    Ogre::MaterialPtr mPlain;
    Ogre::MaterialPtr mTranslucent; ///< faded
};

} // namespace Game
