#pragma once

#include "game/core/OBB.h"
#include "qor/QorSingleton.h"

#include <OgreColourValue.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Ogre
{
class Camera;
class Entity;
class Ray;
class SceneNode;
class SubEntity;
}

namespace Game
{

class OccludeeOwner;

/** Something that can hide occludees from the camera (trees, wild-land
    statics, the farm's dummy occluders). The occluder registers itself with
    the occlusion manager and leaves it before it goes; the manager never
    deletes it. */
class Occluder
{
public:
    /// The box that hides what stands behind it; null while it hides nothing.
    virtual const OBB* getOcclusionBox() = 0;

protected:
    ~Occluder() = default;
};

/** An occluder that is only a box: a node of the farm scene marks where
    large scenery hides figures. Owned by the occlusion manager. */
class DummyOccluder : public Occluder
{
public:
    DummyOccluder();
    ~DummyOccluder();

    /// The box from the node's world position, orientation and scale.
    void setFromNode(const Ogre::SceneNode* sceneNode);
    const OBB* getOcclusionBox() override { return mpBox.get(); }

private:
    std::unique_ptr<OBB> mpBox; ///< null until set from a node
};

/** Something that must stay visible when an occluder stands between it and
    the camera (workers, job icons, the selection marker). While the
    occlusion manager finds it hidden it wears a see-through look: each of
    its sub-entities gets a private clone of its material, translucent
    (kind 0) or with a coloured rim drawn where other geometry covers it
    (kind 1), and its entities move to the render-queue groups of that look.

    The occludee is normal or occluded; only the manager's test (or
    switching occlusion off) moves it between the two. Its owner adds it to
    the manager when it is built and removes it before destroying it;
    destroying it removes the clones it still wears from the engine. Main
    thread only. */
class Occludee
{
public:
    enum Kind
    {
        OK_TRANSLUCENT = 0,
        OK_RIM = 1,
    };

    Occludee();
    virtual ~Occludee();
    Occludee(const Occludee&) = delete;
    Occludee& operator=(const Occludee&) = delete;

    /// The box tested for occlusion.
    virtual const OBB& getOcclusionBox() = 0;
    /// The entities that wear the see-through look.
    virtual const std::vector<Ogre::Entity*>& getEntities() = 0;
    /// One render-queue group per entity for the see-through look; null for kOccludedQueueGroup each.
    virtual const std::vector<std::uint8_t>* getOccludedRenderQueueGroups() { return nullptr; }
    /// Called before the see-through look is built.
    virtual void prepareOccludedLook() {}
    /// The occluded state changed to the value given.
    virtual void onOcclusionChanged(bool occluded) { (void)occluded; }

    bool isOccluded() const { return mOccluded; }
    /// Whether the occludee takes part in the tests; a disabled one loses its look at the next test.
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    int getKind() const { return mKind; }
    /// On restore, carry the animated texture frames over from the clones.
    void setKeepTextureFrames(bool keep) { mKeepTextureFrames = keep; }

    /// Sets "rimcolor" on the rim pass of every clone.
    void setRimColour(const Ogre::ColourValue& colour);
    /// The diffuse colour of the clones' first passes: kOccludedColour.
    void setOccludedAlpha();

    /// The clones worn while occluded, one per sub-entity that has one.
    const std::vector<Ogre::MaterialPtr>& getClonedMaterials() const { return mClonedMaterials; }

    static const std::uint8_t kOccludedQueueGroup;  ///< 80
    static const Ogre::ColourValue kOccludedColour; ///< (1, 1, 1, 0.7): the translucent look

private:
    friend class OcclusionManager;

    void showOccludedLook();
    void showNormalLook();
    void addRimPass(const Ogre::MaterialPtr& clone);
    /// Copies the texture frames of the sub-entity's clone onto its own material.
    void carryTextureFrames(const Ogre::MaterialPtr& material, const Ogre::MaterialPtr& clone) const;
    void removeClones();

    typedef std::map<Ogre::MaterialPtr, std::vector<Ogre::SubEntity*>> SubEntitiesByMaterial;

    bool mEnabled = true;
    bool mOccluded = false;
    int mKind = OK_TRANSLUCENT;         ///< set when added to the manager
    SubEntitiesByMaterial mMaterialMap; ///< own materials of the sub-entities, while occluded
    std::vector<std::pair<Ogre::Entity*, std::uint8_t>> mSavedGroups; ///< groups to give back
    std::vector<Ogre::MaterialPtr> mClonedMaterials;                  ///< one clone per sub-entity, while occluded
    std::vector<Ogre::GpuProgramParametersSharedPtr> mRimParams;      ///< fragment parameters of the rim passes
    bool mKeepTextureFrames = false;
};

/** Finds the occludees that occluders hide from the camera and switches
    their see-through look on and off: at most every kTestPeriodSeconds,
    each enabled occludee with a visible entity is tested against every
    occluder along the line from its centre towards the camera.

    The occluders and occludees are not owned, except the dummy occluders
    of the farm scene. The application root creates the manager and updates
    it every frame; the session that creates a scene's camera sets it, and
    the root clears everything, the camera too, when it tears its scene
    down. Without a camera nothing is tested. Main thread only. */
class OcclusionManager : public QOR::Singleton<OcclusionManager>
{
public:
    OcclusionManager();
    ~OcclusionManager();
    OcclusionManager(const OcclusionManager&) = delete;
    OcclusionManager& operator=(const OcclusionManager&) = delete;

    void addOccluder(Occluder* occluder);
    /// Removes its first occurrence; nothing when absent.
    void removeOccluder(Occluder* occluder);
    /// Takes the dummy and lists it as an occluder.
    void addDummyOccluder(DummyOccluder* dummy);

    /// Stores the kind in the occludee and lists it; the owner may be null.
    void addOccludee(Occludee* occludee, int kind, OccludeeOwner* owner);
    /// Removes its first entry without restoring its look: the caller is about to destroy it.
    void removeOccludee(Occludee* occludee);

    /// Forgets every occluder and occludee and the camera; deletes the dummy occluders.
    void clear();

    /// Switching off gives every occluded occludee its normal look back at once.
    void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }

    void setCamera(Ogre::Camera* camera) { mpCamera = camera; }
    Ogre::Camera* getCamera() const { return mpCamera; }

    /// Tests when the period has run out, or at once when forced (which restarts the period).
    void update(float dt, bool force);

    /** Whether the occluder box hides the occludee box from a camera at the
        position, the horizontal view direction being normalised. */
    static bool hides(const OBB& occluder, const OBB& occludee, const Ogre::Vector3& cameraPosition,
                      const Ogre::Vector3& horizontalViewDirection);

    static const float kTestPeriodSeconds;     ///< 0.2
    static const float kNearOccluderDistance;  ///< 10: how far from an occluder's centre the line may cross its plane
    static const float kTestBoxGrowth;         ///< 1.5: the occludee box's growth where the line crosses
    static const Ogre::ColourValue kRimColour; ///< (0, 0.5, 1, 1)
    static const Ogre::ColourValue kWantedRimColour; ///< (1, 1, 0, 1): the owner wants its highlight

private:
    struct Entry
    {
        Occludee* mpOccludee;   ///< not owned
        OccludeeOwner* mpOwner; ///< not owned; may be null
    };

    bool isHidden(const OBB& box, const Ogre::Vector3& cameraPosition, const Ogre::Vector3& viewDirection) const;
    /// From the occludee's centre towards the camera.
    static Ogre::Ray lineToCamera(const OBB& occludee, const Ogre::Vector3& cameraPosition);
    static bool hidesAlong(const OBB& occluder, const OBB& occludee, const Ogre::Ray& line,
                           const Ogre::Vector3& horizontalViewDirection);
    void showOccluded(const Entry& entry);
    void showNormal(const Entry& entry);

    std::vector<Occluder*> mOccluders;                    ///< not owned, but for the dummies
    std::vector<Entry> mOccludees;                        ///< in the order added
    std::vector<std::unique_ptr<DummyOccluder>> mDummies; ///< owned; also among mOccluders
    Ogre::Camera* mpCamera = nullptr;                     ///< the scene's; null while there is none
    float mTimer = kTestPeriodSeconds;                    ///< time to the next test
    bool mEnabled = true;
};

} // namespace Game
