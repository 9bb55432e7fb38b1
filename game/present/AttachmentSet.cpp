/*
 * Reads named points on skeleton bones from an XML file and hangs engine objects on an entity's
 * bones at those points. load checks each element with the local helpers, turns its values from
 * the z-up frame into the engine's, and gathers the points in a local list that joins mAttachments
 * once the whole file has passed. attach looks a name up in that list and passes the bone,
 * position and orientation to the entity, so it finds nothing before a load. load copes with a
 * null entity, while attach and detach need a real one.
 */
#include "game/present/AttachmentSet.h"

#include "game/core/OgreUtils.h"
#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeletonInstance.h>
#include <OgreTagPoint.h>
#include <tinyxml.h>

#include <cmath>

namespace Game
{

namespace
{

std::string where(const std::string& file, const TiXmlElement* element)
{
    return "the attachment file " + file + ", element <" + element->ValueStr() + "> on line " +
           std::to_string(element->Row());
}

// Refuses a missing attribute only; one that is present but empty comes back as an empty string.
std::string requiredAttribute(const TiXmlElement* element, const char* name, const std::string& file)
{
    const char* value = element->Attribute(name);
    if (!value)
        QOR_THROW(std::string("No \"") + name + "\" attribute in " + where(file, element));
    return value;
}

/// Farthest a point may lie from its bone, in metres.
const float kMaxAttachmentOffset = 100.0f;

const TiXmlElement* requiredChild(const TiXmlElement* element, const char* name, const std::string& file)
{
    const TiXmlElement* child = element->FirstChildElement(name);
    if (!child)
        QOR_THROW(std::string("No <") + name + "> element in " + where(file, element));
    return child;
}

/// A number that must be there: a missing one is refused, never read as 0.
float requiredNumber(const TiXmlElement* element, const char* name, const std::string& file)
{
    // Called for its throw alone: the 0.0f default below would otherwise stand in for a missing
    // number.
    requiredAttribute(element, name, file);
    return SceneFiles::readFloat(element, name, 0.0f);
}

Attachment readAttachment(const TiXmlElement* element, const std::string& file)
{
    Attachment attachment;
    attachment.name = requiredAttribute(element, "name", file);
    attachment.bone = requiredAttribute(element, "bone", file);
    const TiXmlElement* position = requiredChild(element, "position", file);
    const Ogre::Vector3 offset(requiredNumber(position, "x", file), requiredNumber(position, "y", file),
                               requiredNumber(position, "z", file));
    // The limit holds for each axis by itself, in the file's frame: (100, 0, 0) passes and (100.5,
    // 0, 0) is refused.
    if (std::fabs(offset.x) > kMaxAttachmentOffset || std::fabs(offset.y) > kMaxAttachmentOffset ||
        std::fabs(offset.z) > kMaxAttachmentOffset)
        QOR_THROW("A point farther than 100 m from its bone in " + where(file, position));
    attachment.position = OgreUtils::convertZUpVector(offset);
    const TiXmlElement* rotation = requiredChild(element, "rotation", file);
    for (const char* name : {"x", "y", "z", "angle"})
        requiredNumber(rotation, name, file);
    // An axis and degrees; a turn about no axis at all is no turn.
    attachment.orientation = OgreUtils::convertZUpRotation(SceneFiles::readRotation(rotation));
    return attachment;
}

} // namespace

AttachmentSet::AttachmentSet(Ogre::Entity* entity) : mpEntity(entity) {}

void AttachmentSet::load(const std::string& fileName)
{
    TiXmlDocument document;
    SceneFiles::loadXmlDocument(fileName, document, Ogre::RGN_DEFAULT);
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        QOR_THROW("The attachment file " + fileName + " has no root element");
    // Without an entity or a skeleton there is nothing to check against, and bone names are
    // accepted as they stand.
    const Ogre::SkeletonInstance* skeleton = mpEntity && mpEntity->hasSkeleton() ? mpEntity->getSkeleton() : nullptr;
    std::vector<Attachment> read;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
    {
        read.push_back(readAttachment(element, fileName));
        if (skeleton && !skeleton->hasBone(read.back().bone))
            QOR_THROW("The skeleton has no bone \"" + read.back().bone + "\" named in " + where(fileName, element));
    }
    // Points add to those of earlier loads. When two share a name, attach takes the one loaded
    // first.
    mAttachments.insert(mAttachments.end(), read.begin(), read.end());
}

Ogre::TagPoint* AttachmentSet::attach(const std::string& name, Ogre::MovableObject* object, bool useStoredOrientation,
                                      const Ogre::Quaternion& orientation)
{
    for (const Attachment& attachment : mAttachments)
    {
        if (attachment.name != name)
            continue;
        // An identity argument counts as "none given" and yields to the point's own turn. To hang
        // an object unturned on a point that has a turn, pass useStoredOrientation as false.
        Ogre::Quaternion offset = Ogre::Quaternion::IDENTITY;
        if (useStoredOrientation)
            offset = orientation == Ogre::Quaternion::IDENTITY ? attachment.orientation : orientation;
        return mpEntity->attachObjectToBone(attachment.bone, object, offset, attachment.position);
    }
    return nullptr;
}

void AttachmentSet::detach(Ogre::MovableObject* object)
{
    mpEntity->detachObjectFromBone(object);
}

} // namespace Game
