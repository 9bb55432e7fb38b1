#pragma once

#include <OgreVector.h>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

/** A point that draws animals near it (an attractor) or drives them away
    (a repulsor) within a radius, for a lifetime. Made by whoever puts it
    out (a coop's feeder, the yard's worker repulsors) and owned by the
    yard's affector manager from then on, which deletes it once it died.
    Main thread only. */
class Affector
{
public:
    enum Kind
    {
        AK_ATTRACTOR = 0,
        AK_REPULSOR = 1
    };
    /// The owner key of an affector that belongs to no animal: no animal id equals it.
    static constexpr int kNoOwner = -1;

    /// An attractor of radius 0 at (0, 0) without owner, alive for ever; takes the next id of the process.
    Affector();
    /// Destroys the marker node, when it has one.
    ~Affector();

    Affector(const Affector&) = delete;
    Affector& operator=(const Affector&) = delete;

    int getId() const { return mId; }
    /// The animal (by id) that ignores this affector when it looks for its closest ones.
    int getOwnerKey() const { return mOwnerKey; }
    void setOwnerKey(int key) { mOwnerKey = key; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    /// Stores the point; the marker node follows it.
    void setPosition(const Ogre::Vector2& point);
    float getRadius() const { return mRadius; }
    float getRadiusSquared() const { return mRadiusSquared; }
    void setRadius(float radius);
    Kind getKind() const { return mKind; }
    void setKind(Kind kind) { mKind = kind; }

    /// Seconds left; infinite until set.
    float getLifetime() const { return mLifetime; }
    void setLifetime(float seconds) { mLifetime = seconds; }
    /// Counts the lifetime down by the frame time.
    void tick(float dt) { mLifetime -= dt; }
    /// Lifetime above 0, or infinite.
    bool isAlive() const;

    /// The node that follows the affector (taken over), or null.
    void setMarkerNode(Ogre::SceneNode* node);
    Ogre::SceneNode* getMarkerNode() const { return mpMarkerNode; }

private:
    int mOwnerKey;                 ///< id of the animal that ignores it, or kNoOwner
    Ogre::Vector2 mPosition;       ///< on the ground
    float mRadius;                 ///< reach
    float mRadiusSquared;          ///< mRadius squared
    Kind mKind;                    ///< attracts or repels
    float mLifetime;               ///< seconds left, or infinity
    int mId;                       ///< unique in the process, from 0 up
    Ogre::SceneNode* mpMarkerNode; ///< follows the affector; owned, or null
};

} // namespace Game
