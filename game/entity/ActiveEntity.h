#pragma once

#include "game/core/Animable.h"
#include "game/present/OccludeeOwner.h"

#include <OgreMaterial.h>

#include <map>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class MovableObject;
class Pass;
class Ray;
class Sphere;
class SubEntity;
} // namespace Ogre

namespace Game
{

/** The binding ids of the pickable classes: one bit each, and pick masks
    are sums of them. */
enum ActiveBinding
{
    AB_BUILDING = 1,
    AB_KITCHEN = 2,
    AB_JOB_ICON = 3,
    AB_PROP = 4,
    AB_WORKER = 8,
    AB_ANIMAL = 16,
    AB_ARROW = 32,
    AB_PROP_PLACE = 64,
    AB_GUEST = 128,
    AB_FISHPOND = 256,
    AB_BUSHES = 512,
    AB_WILD = 2048,
    AB_EMPTY_CRADLE = 4096,
    AB_SCAFFOLD = 8192,
    AB_GHOST = 16384,
};

/** A scene object the player can point at: it tells the picking whether it
    can be picked now, what it is (its binding id) and whether a ray hits
    it, and it can show a highlight, an extra pass on its materials whose
    transparency pulses while the pointer rests on it or a tool selects it.

    The highlight is off (no extra passes, not in the gameplay hub) or on
    (a "highlight" pass per sub-entity, on private clones of the materials
    unless the class highlights its shared materials, and registered with
    the hub so that the pulse runs). A request that is refused, because the
    entity is not highlightable or the occlusion drawing has locked it, only
    remembers the state wanted.

    The owner registers the engine entities that make up its object with
    addEntity and destroys them itself. Main thread only. */
class ActiveEntity : public Animable, public OccludeeOwner
{
public:
    ActiveEntity() = default;
    ~ActiveEntity() override;

    ActiveEntity(const ActiveEntity&) = delete;
    ActiveEntity& operator=(const ActiveEntity&) = delete;

    /// The pulse of the highlight.
    void update(float dt) override;
    /// Called after the highlight went on or off.
    virtual void onHighlightChanged() {}
    virtual bool intersects(const Ogre::Ray& ray) = 0;
    /** How far along the ray a hit lies, for figures that stand before one
        another; below 0 (the default) when the entity does not tell, and
        its picking layer takes the first hit in registration order. */
    virtual float getPickDepth(const Ogre::Ray& ray) { return (void)ray, -1.0f; }
    virtual bool isHighlightable() = 0;
    virtual bool isPickable() = 0;
    virtual int getBindingId() = 0;
    /// The hint shown while the pointer rests on the entity; null for none.
    virtual const std::string* getTextHint() { return nullptr; }
    /// What the entity stands for; null for nothing.
    virtual void* getOwner() { return nullptr; }
    /// True: the highlight goes onto the entity's own, shared materials.
    virtual bool highlightsSharedMaterials() = 0;

    void addSubEntity(Ogre::SubEntity* subEntity);
    void addEntity(Ogre::Entity* ent);
    /// Switches the highlight off and forgets every sub-entity.
    void clearEntities();
    /// Shows or hides the highlight; unless forced, only when highlightable and not locked.
    void setHighlighted(bool on, bool force) override;

    bool isHighlighted() const { return mHighlighted; }
    bool isHighlightLocked() const { return mHighlightLocked; }
    /// Set by the occlusion drawing while it draws the entity as occluded.
    void setHighlightLocked(bool locked) override { mHighlightLocked = locked; }
    /// The state last asked for while requests were refused.
    bool isHighlightWanted() const override { return mHighlightWanted; }
    float getPulseTime() const { return mPulseTime; }
    const std::vector<Ogre::Pass*>& getHighlightPasses() const { return mHighlightPasses; }
    const std::vector<Ogre::MaterialPtr>& getHighlightMaterials() const { return mHighlightMaterials; }

    static const float kPulseBaseAlpha;  ///< alpha of the highlight at the start of a pulse
    static const float kPulseSwellAlpha; ///< how much the alpha swells in the middle of it

protected:
    void startEffect();
    void stopEffect();

private:
    /// Adds the highlight pass to the material's best technique; false when it has no programmable "main" pass.
    bool addHighlightPass(const Ogre::MaterialPtr& material);

    std::map<Ogre::MaterialPtr, std::vector<Ogre::SubEntity*>> mSubEntities; ///< sub-entities by their own material
    std::vector<Ogre::MaterialPtr> mHighlightMaterials; ///< materials carrying a highlight pass while on
    std::vector<Ogre::Pass*> mHighlightPasses;          ///< the passes of the last switch-on
    bool mHighlighted = false;
    float mPulseTime = 0.0f;       ///< phase of the pulse, 0 to just over 1
    bool mHighlightLocked = false; ///< the occlusion drawing holds the highlight
    bool mHighlightWanted = false; ///< last state asked for while refused
    bool mRegistered = false;      ///< in the gameplay hub's list
};

/// Whether the ray hits the object's world axis-aligned bounding box.
bool intersectsWorldBoundingBox(const Ogre::MovableObject* object, const Ogre::Ray& ray);
/// Whether the ray hits the sphere.
bool intersectsSphere(const Ogre::Sphere& sphere, const Ogre::Ray& ray);

} // namespace Game
