/*
 * Draws many placed meshes as one movable object under a single scene node. Adding a mesh finds or
 * loads its look, records a place and makes one piece per sub-mesh; the render queue receives the
 * pieces, which fetch material, geometry and transform from the set when asked. Pieces refer to
 * places, and places to looks, by index, so places and pieces are cleared together while looks are
 * only ever appended. World transforms are worked out from the parent node on demand, so the set
 * must be attached before its pieces are drawn.
 */
#include "game/present/PlacedMeshSet.h"

#include "qor/QorAssert.h"

#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreNode.h>
#include <OgreRenderQueue.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <limits>

namespace Game
{

const char* const PlacedMeshSet::kMovableType = "PlacedMeshSet";

PlacedMeshSet::PlacedMeshSet() = default;

PlacedMeshSet::~PlacedMeshSet() = default;

// Returns the index of the mesh's look, loading it on first use. The index stays valid for the
// life of the set, since clear keeps the looks; placing the same mesh again then costs only this
// search by name.
std::size_t PlacedMeshSet::findLook(const std::string& mesh)
{
    for (std::size_t look = 0; look < mLooks.size(); ++look)
    {
        if (mLooks[look].mesh->getName() == mesh)
            return look;
    }
    Look look;
    // Loaded as the scene loads an entity's mesh, and drawn with what its entity would wear.
    look.mesh =
        Ogre::MeshManager::getSingleton().load(mesh, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    for (const Ogre::SubMesh* subMesh : look.mesh->getSubMeshes())
    {
        Ogre::MaterialPtr material = subMesh->getMaterial();
        // A sub-mesh without a material still gets an entry, so that one sub-mesh index fits both
        // the materials and the mesh.
        if (!material)
            material = Ogre::MaterialManager::getSingleton().getDefaultMaterial();
        material->load();
        look.materials.push_back(material);
    }
    mLooks.push_back(look);
    return mLooks.size() - 1;
}

void PlacedMeshSet::add(const std::string& mesh, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Place place;
    // Done first: if loading throws, no place or piece has been added yet.
    place.look = findLook(mesh);
    place.position = position;
    place.orientation = orientation;
    // The matrix conversions expect a unit quaternion; another length would distort the mesh.
    place.orientation.normalise();
    mPlaces.push_back(place);
    const Look& look = mLooks[place.look];
    // The new place is the last one, hence the index. Two places of a mesh with three sub-meshes
    // make six pieces.
    for (std::size_t subMesh = 0; subMesh < look.materials.size(); ++subMesh)
        mPieces.emplace_back(this, mPlaces.size() - 1, static_cast<unsigned short>(subMesh));

    const Ogre::AxisAlignedBox& bounds = look.mesh->getBounds();
    if (!bounds.isNull())
    {
        Ogre::AxisAlignedBox placed = bounds;
        // The turned box is enclosed in an upright one again, so it can grow: a square of half
        // size 1 turned by 45 degrees needs about 1.41.
        placed.transform(Ogre::Affine3(place.position, place.orientation));
        mBox.merge(placed);
    }
    // Measured from the node's origin, not from the centre of the places: a mesh of radius 5
    // placed 30 units away needs 35.
    mRadius = std::max(mRadius, place.position.length() + look.mesh->getBoundingSphereRadius());
    // Makes the node work out its bounds again; with the old ones, the new place could be culled
    // while in view.
    if (mParentNode)
        mParentNode->needUpdate();
}

void PlacedMeshSet::clear()
{
    mPlaces.clear();
    mPieces.clear();
    mBox.setNull();
    mRadius = 0.0f;
    if (mParentNode)
        mParentNode->needUpdate();
}

Ogre::Affine3 PlacedMeshSet::worldTransform(const Place& place) const
{
    QOR_ASSERT(mParentNode != NULL);
    // Term by term as a child node works out its derived position, turn and scale.
    const Ogre::Quaternion& parentOrientation = mParentNode->_getDerivedOrientation();
    const Ogre::Vector3& parentScale = mParentNode->_getDerivedScale();
    const Ogre::Quaternion orientation = parentOrientation * place.orientation;
    const Ogre::Vector3 scale = parentScale * Ogre::Vector3::UNIT_SCALE;
    // The place is scaled, turned and then shifted: at (3, 0, 0) under an unturned parent of scale
    // 2 at (10, 0, 0), it ends at (16, 0, 0). The mesh itself is scaled along its own axes, so an
    // uneven parent scale follows the place's turn.
    Ogre::Vector3 position = parentOrientation * (parentScale * place.position);
    position += mParentNode->_getDerivedPosition();
    Ogre::Affine3 transform;
    transform.makeTransform(position, scale, orientation);
    return transform;
}

const Ogre::String& PlacedMeshSet::getMovableType() const
{
    static const Ogre::String type = kMovableType;
    return type;
}

const Ogre::AxisAlignedBox& PlacedMeshSet::getBoundingBox() const
{
    return mBox;
}

Ogre::Real PlacedMeshSet::getBoundingRadius() const
{
    return mRadius;
}

const Ogre::AxisAlignedBox& PlacedMeshSet::getWorldBoundingBox(bool derive) const
{
    // Without derive, or while detached, the caller gets the box from the last derivation.
    if (!derive || !mParentNode)
        return mWorldAABB;
    // Rebuilt place by place instead of turning mBox as a whole, which would enclose the empty
    // corners too. An empty set gives a null box.
    mWorldAABB.setNull();
    for (const Place& place : mPlaces)
    {
        const Ogre::AxisAlignedBox& bounds = mLooks[place.look].mesh->getBounds();
        if (bounds.isNull())
            continue;
        Ogre::AxisAlignedBox placed = bounds;
        placed.transform(worldTransform(place));
        mWorldAABB.merge(placed);
    }
    return mWorldAABB;
}

void PlacedMeshSet::_updateRenderQueue(Ogre::RenderQueue* queue)
{
    // Queued as an entity queues its sub-entities.
    for (Piece& piece : mPieces)
    {
        // The priority is asked for first because Ogre sets the group flag along with it; the
        // other order would lose the priority.
        if (mRenderQueuePrioritySet)
            queue->addRenderable(&piece, mRenderQueueID, mRenderQueuePriority);
        else if (mRenderQueueIDSet)
            queue->addRenderable(&piece, mRenderQueueID);
        else
            queue->addRenderable(&piece);
    }
}

void PlacedMeshSet::visitRenderables(Ogre::Renderable::Visitor* visitor, bool)
{
    // Reports level of detail 0 and no debug renderables, whatever the ignored flag asks for.
    for (Piece& piece : mPieces)
        visitor->visit(&piece, 0, false);
}

// --- Piece ------------------------------------------------------------------

const Ogre::MaterialPtr& PlacedMeshSet::Piece::getMaterial() const
{
    // Places of the same mesh share this material, so changing it changes them together.
    return mpOwner->mLooks[mpOwner->mPlaces[mPlace].look].materials[mSubMesh];
}

void PlacedMeshSet::Piece::getRenderOperation(Ogre::RenderOperation& op)
{
    // No level of detail is passed, so the full-detail geometry is drawn at any distance.
    mpOwner->mLooks[mpOwner->mPlaces[mPlace].look].mesh->getSubMesh(mSubMesh)->_getRenderOperation(op);
}

void PlacedMeshSet::Piece::getWorldTransforms(Ogre::Matrix4* xform) const
{
    *xform = mpOwner->worldTransform(mpOwner->mPlaces[mPlace]);
}

Ogre::Real PlacedMeshSet::Piece::getSquaredViewDepth(const Ogre::Camera* camera) const
{
    const Place& place = mpOwner->mPlaces[mPlace];
    const Ogre::Affine3 transform = mpOwner->worldTransform(place);
    const Ogre::SubMesh* subMesh = mpOwner->mLooks[place.look].mesh->getSubMesh(mSubMesh);
    // Squared distances are enough for sorting and save the root. Points 3 and 5 units from the
    // eye give 9 and 25, and the depth is 9.
    const Ogre::Vector3& eye = camera->getDerivedPosition();
    // The nearest of the sub-mesh's outermost points where it has them, else the place itself.
    if (subMesh->extremityPoints.empty())
        return (transform.getTrans() - eye).squaredLength();
    Ogre::Real nearest = std::numeric_limits<Ogre::Real>::infinity();
    for (const Ogre::Vector3& point : subMesh->extremityPoints)
        nearest = std::min(nearest, (transform * point - eye).squaredLength());
    return nearest;
}

const Ogre::LightList& PlacedMeshSet::Piece::getLights() const
{
    // The lights are chosen for the whole set, by its node and bounding radius, so pieces far
    // apart are lit by the same list.
    return mpOwner->queryLights();
}

} // namespace Game
