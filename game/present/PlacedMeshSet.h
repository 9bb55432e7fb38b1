#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgreMovableObject.h>
#include <OgreQuaternion.h>
#include <OgreRenderable.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Game
{

/** Many small meshes placed below one node, each drawn as an entity of its
    own on a child node at its place would draw it, without an entity or a
    node each: a place keeps its mesh, position and turn, and draws each
    sub-mesh with the sub-mesh's material and the transform such a child
    node would have. For the many small things of a content that stand
    still and never animate (a patch's weeds where nothing batches them),
    whose entities and nodes would cost far more than their places.

    The caller creates and owns it, attaches it to the node its places are
    given in and detaches it before deleting it; the engine never destroys
    it. Places change between frames only. Main thread only. */
class PlacedMeshSet : public Ogre::MovableObject
{
public:
    static const char* const kMovableType; ///< "PlacedMeshSet"

    PlacedMeshSet();
    ~PlacedMeshSet() override;
    PlacedMeshSet(const PlacedMeshSet&) = delete;
    PlacedMeshSet& operator=(const PlacedMeshSet&) = delete;

    /** Places the mesh, loaded from its file when not yet, at the position
        and turn in the node's space; the turn is normalised as a node's is. */
    void add(const std::string& mesh, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    /// Takes every place away; the meshes stay known for the next places.
    void clear();
    std::size_t getPlaceCount() const { return mPlaces.size(); }

    const Ogre::String& getMovableType() const override;
    /// Around every place as placed without the node's scale, which the engine applies in each child's own turn.
    const Ogre::AxisAlignedBox& getBoundingBox() const override;
    Ogre::Real getBoundingRadius() const override;
    /// Derived, the union of the boxes that entities at the places would have in the world.
    const Ogre::AxisAlignedBox& getWorldBoundingBox(bool derive = false) const override;
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool debugRenderables = false) override;

private:
    /// One sub-mesh of one place, as the engine draws it.
    class Piece : public Ogre::Renderable
    {
    public:
        Piece(const PlacedMeshSet* owner, std::size_t place, unsigned short subMesh)
            : mpOwner(owner), mPlace(place), mSubMesh(subMesh)
        {
        }

        const Ogre::MaterialPtr& getMaterial() const override;
        void getRenderOperation(Ogre::RenderOperation& op) override;
        void getWorldTransforms(Ogre::Matrix4* xform) const override;
        Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override;
        const Ogre::LightList& getLights() const override;

    private:
        const PlacedMeshSet* mpOwner; ///< holds the place
        std::size_t mPlace;           ///< index of the place
        unsigned short mSubMesh;      ///< index of the sub-mesh of the place's mesh
    };

    /// A mesh the set draws, with the materials its sub-meshes draw with.
    struct Look
    {
        Ogre::MeshPtr mesh;
        std::vector<Ogre::MaterialPtr> materials; ///< per sub-mesh; the engine's default where it names none
    };

    /// Where one mesh stands.
    struct Place
    {
        std::size_t look = 0;         ///< index of the mesh in the looks
        Ogre::Vector3 position;       ///< in the node's space
        Ogre::Quaternion orientation; ///< in the node's space, normalised
    };

    /// The index of the mesh's look, added when new.
    std::size_t findLook(const std::string& mesh);
    /// The place's transform in the world, as the engine makes it for a child node of the parent.
    Ogre::Affine3 worldTransform(const Place& place) const;

    std::vector<Look> mLooks;   ///< the meshes placed so far
    std::vector<Place> mPlaces; ///< in the order added
    std::vector<Piece> mPieces; ///< every sub-mesh of every place
    Ogre::AxisAlignedBox mBox;  ///< of every place, in the node's space but for its scale
    Ogre::Real mRadius = 0.0f;  ///< from the node's origin, around every place
};

} // namespace Game
