#pragma once

#include "game/tool/ResizeArrow.h"

#include <OgreMaterial.h>
#include <OgreVector.h>

#include <array>
#include <list>
#include <memory>
#include <string>

namespace Ogre
{
class Ray;
}

namespace Game
{
class Interface;
class TileContentPlan;

/** The plan tool's eight resize arrows: on each side of one corral an
    "out" arrow that adds a row of tiles and an "in" arrow that takes one
    away, the mark where a dragged arrow started, their fades and slide,
    and the arrows' materials: the plain "misc_resizearrow" and two clones
    of it, a see-through one and a red one, under names of this manager's
    own (made once, removed from the material manager with the manager, so
    that a new farm or a restart makes its own again).

    States: deactivated (made, or between the tool's activations; nothing
    shown) and active (the arrows stand on the corral nearest the cursor,
    or one is dragged). The plan tool owns it and must deactivate it
    before deleting it. Main thread only. */
class ResizeArrowManager
{
public:
    using CorralPlans = std::list<TileContentPlan*>;

    static const char* const kPlainMaterial;
    /// The pick layer of the arrows.
    static const int kPickLayer = 20;

    ResizeArrowManager();
    ~ResizeArrowManager();
    ResizeArrowManager(const ResizeArrowManager&) = delete;
    ResizeArrowManager& operator=(const ResizeArrowManager&) = delete;

    /// Asserts "pInterface": the arrows become pickable, all hidden, no corral.
    void activate(Interface* pInterface);
    /// Everything hidden and reset, nothing pickable, no drag.
    void deactivate(Interface* pInterface);

    /// The resize arrow of the active arrow, or null; asserts "pActiveEntity".
    ResizeArrow* findArrow(ActiveEntity* pActiveEntity) const;
    /// The drag of the entity's arrow starts; the others fade out.
    void startDrag(ActiveEntity* pActiveEntity);
    /// The drag ends; the others fade in and the corral is forgotten so the next frame places them anew.
    void endDrag(ActiveEntity* pActiveEntity);
    /// One frame; asserts "!mDeactivated".
    void update(float dt, const Ogre::Vector3& cursorPoint, const Ogre::Ray& cursorRay, const CorralPlans& corrals);
    /** Stands the arrows on the corral: each shown when its resize may be
        done, then placed. Asserts "!plan.getTiles().empty()". */
    void placeArrows(const CorralPlans& corrals, TileContentPlan* corral);
    /** Whether the corral may grow or shrink on the side: not while it holds
        animals, only to a shape a corral allows, and growing not into
        another corral's tiles. */
    static bool canResize(const CorralPlans& corrals, TileContentPlan* corral, int side, bool grow);

    float getDragProgress() const;
    ResizeArrow* getDraggedArrow() const { return mpDraggedArrow; }
    TileContentPlan* getCurrentPlan() const { return mpCurrentPlan; }
    void forgetCurrentPlan() { mpCurrentPlan = nullptr; }
    bool isDeactivated() const { return mDeactivated; }
    ResizeArrow* getArrow(int side, bool grow) const { return (grow ? mArrowsOut : mArrowsIn)[side].get(); }
    Arrow& getTargetArrow() const { return *mpTargetArrow; }
    const ArrowAnimations& getAnimations() const { return mAnimations; }
    const Ogre::MaterialPtr& getTranslucentMaterial() const { return mTranslucent; }
    const Ogre::MaterialPtr& getRedMaterial() const { return mRed; }

private:
    template <class Visit>
    void forEachArrow(Visit visit);

    bool mDeactivated = true;
    std::array<std::unique_ptr<ResizeArrow>, 4> mArrowsIn;
    std::array<std::unique_ptr<ResizeArrow>, 4> mArrowsOut;
    TileContentPlan* mpCurrentPlan = nullptr; ///< the corral the arrows stand on, or null
    Ogre::SceneNode* mpTargetNode = nullptr;  ///< owned
    std::unique_ptr<Arrow> mpTargetArrow;     ///< where the dragged arrow started
    ArrowAnimations mAnimations;              ///< "SlowShow", "SlowHide", "Slide"
    ResizeArrow* mpDraggedArrow = nullptr;    ///< one of the eight, or null
    Ogre::MaterialPtr mPlain;
    Ogre::MaterialPtr mTranslucent; ///< this manager's clone
    Ogre::MaterialPtr mRed;         ///< this manager's clone
};

} // namespace Game
