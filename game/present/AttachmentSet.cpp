#include "game/present/AttachmentSet.h"

#include "game/core/OgreUtils.h"
#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreResourceGroupManager.h>
#include <OgreTagPoint.h>
#include <tinyxml.h>

#include <cstdlib>

namespace Game
{

namespace
{

std::string where(const std::string& file, const TiXmlElement* element)
{
    return "the attachment file " + file + ", element <" + element->ValueStr() + "> on line " +
           std::to_string(element->Row());
}

std::string requiredAttribute(const TiXmlElement* element, const char* name, const std::string& file)
{
    const char* value = element->Attribute(name);
    if (!value)
        QOR_THROW(std::string("No \"") + name + "\" attribute in " + where(file, element));
    return value;
}

float childNumber(const TiXmlElement* element, const std::string& child, const std::string& attribute)
{
    return static_cast<float>(std::atof(OgreUtils::getChildAttribute(element, child, attribute).c_str()));
}

Attachment readAttachment(const TiXmlElement* element, const std::string& file)
{
    Attachment attachment;
    attachment.name = requiredAttribute(element, "name", file);
    attachment.bone = requiredAttribute(element, "bone", file);
    try
    {
        attachment.position = OgreUtils::convertZUpVector(Ogre::Vector3(childNumber(element, "position", "x"),
                                                                        childNumber(element, "position", "y"),
                                                                        childNumber(element, "position", "z")));
        const Ogre::Vector3 axis(childNumber(element, "rotation", "x"), childNumber(element, "rotation", "y"),
                                 childNumber(element, "rotation", "z"));
        const Ogre::Degree angle(childNumber(element, "rotation", "angle"));
        // A turn about no axis at all is no turn.
        const Ogre::Quaternion rotation =
            axis.isZeroLength() ? Ogre::Quaternion::IDENTITY : Ogre::Quaternion(angle, axis.normalisedCopy());
        attachment.orientation = OgreUtils::convertZUpRotation(rotation);
    }
    catch (const QOR::Exception& error)
    {
        // The helper names the missing element; the file and the point are ours to add.
        const std::string text = error.what();
        QOR_THROW(text.substr(0, text.find('\n')) + " In " + where(file, element));
    }
    return attachment;
}

} // namespace

AttachmentSet::AttachmentSet(Ogre::Entity* entity)
    : mpEntity(entity)
{
}

void AttachmentSet::load(const std::string& fileName)
{
    TiXmlDocument document;
    SceneFiles::loadXmlDocument(fileName, document, Ogre::RGN_DEFAULT);
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        QOR_THROW("The attachment file " + fileName + " has no root element");
    std::vector<Attachment> read;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
        read.push_back(readAttachment(element, fileName));
    mAttachments.insert(mAttachments.end(), read.begin(), read.end());
}

Ogre::TagPoint* AttachmentSet::attach(const std::string& name, Ogre::MovableObject* object, bool useStoredOrientation,
                                      const Ogre::Quaternion& orientation)
{
    for (const Attachment& attachment : mAttachments)
    {
        if (attachment.name != name)
            continue;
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
