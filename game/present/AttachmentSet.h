#pragma once

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Game
{

/// A named place on a skeleton bone where another object hangs, in the bone's frame.
struct Attachment
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    std::string bone;
    std::string name;
};

/** The attachment points of one animated entity, read from the model's
    attachment file, and the objects hung on them through the engine's bone
    tag points. The owner (a character, a tree) builds the file name; the
    entity is not owned. Main thread only.

    The file's root element holds one element per point, whatever its tag,
    with the attributes "name" and "bone" and the children "position" (x, y,
    z) and "rotation" (an axis x, y, z and "angle" in degrees), both in the
    modelling tool's z-up frame. */
class AttachmentSet
{
public:
    explicit AttachmentSet(Ogre::Entity* entity);

    /** Appends the file's points, read from the default resource group. A
        file that can't be read or parsed, has no root element, an element
        without "name", "bone", "position" (x, y, z) or "rotation" (x, y,
        z, angle), a value that is no finite number, a point farther than
        100 m from its bone, or a bone the entity's skeleton lacks, throws
        QOR::Exception naming the file; nothing of it is appended then. */
    void load(const std::string& fileName);

    /** Hangs the object on the first point of that name and returns the
        engine's tag point, or null when there is no such point. With
        useStoredOrientation, the object turns by the given orientation, or
        by the point's own when the given one is the identity; without, it
        keeps the bone's orientation. */
    Ogre::TagPoint* attach(const std::string& name, Ogre::MovableObject* object, bool useStoredOrientation,
                           const Ogre::Quaternion& orientation);
    void detach(Ogre::MovableObject* object);

    const std::vector<Attachment>& getAttachments() const { return mAttachments; }

private:
    std::vector<Attachment> mAttachments; ///< in file order
    Ogre::Entity* mpEntity;               ///< the entity whose bones carry the points
};

} // namespace Game
