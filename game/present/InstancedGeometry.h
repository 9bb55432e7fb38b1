#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{

/** One copy of an entity's mesh in an instanced geometry, drawn at a world
    transform of its own. Owned by its geometry and gone with its reset. */
class InstancedCopy
{
public:
    virtual void setTransform(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                              const Ogre::Vector3& scale) = 0;
    /** The copy's own state of the named skeletal animation; the engine's
        exception when the mesh has no animation of that name. */
    virtual Ogre::AnimationState* getAnimationState(const std::string& name) const = 0;

protected:
    ~InstancedCopy() = default;
};

/** The engine side of an instanced geometry builder: copies of entities'
    meshes drawn in few batches by a vertex program that places each copy.
    Copies are added (at the origin until placed), the geometry is built,
    shown or hidden, and reset, which destroys every copy. The application
    makes it for the technique its render system supports
    (PresentationHost::createInstancedGeometry). Main thread only. */
class InstancedGeometry
{
public:
    virtual ~InstancedGeometry() = default;

    /** A copy of the entity's mesh with the entity's current materials; null
        when the engine cannot draw that mesh instanced. */
    virtual InstancedCopy* addEntity(Ogre::Entity* entity) = 0;
    /// Readies what was added for drawing, with the current visibility and group.
    virtual void build() = 0;
    /// Destroys every copy and batch.
    virtual void reset() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setRenderQueueGroup(Ogre::uint8 group) = 0;
    virtual Ogre::uint8 getRenderQueueGroup() const = 0;
};

} // namespace Game
