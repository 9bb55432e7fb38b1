#include "platform/SceneXml.h"

#include "qor/QorException.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <tinyxml.h>

#include <cstdlib>
#include <sstream>

namespace SceneFiles
{

void loadXmlDocument(const std::string& fileName, TiXmlDocument& document, const std::string& group)
{
    std::string text;
    try
    {
        Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, group);
        text = stream->getAsString();
    }
    catch (const Ogre::Exception& error)
    {
        QOR_THROW("Can't open the XML file: " + fileName + " (" + error.getDescription() + ")");
    }
    document.Clear();
    document.Parse(text.c_str());
    if (document.Error())
    {
        std::ostringstream message;
        message << "There was an error with the XML file: " << fileName << ": " << document.ErrorDesc()
                << " (row " << document.ErrorRow() << ", column " << document.ErrorCol() << ")";
        QOR_THROW(message.str());
    }
}

float readFloat(const TiXmlElement* element, const char* name, float defaultValue)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? static_cast<float>(std::atof(text)) : defaultValue;
}

bool readBool(const TiXmlElement* element, const char* name, bool defaultValue)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return defaultValue;
    const std::string value = text;
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return defaultValue;
}

std::string readString(const TiXmlElement* element, const char* name, const std::string& defaultValue)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? std::string(text) : defaultValue;
}

Ogre::Vector3 readPoint(const TiXmlElement* element, const Ogre::Vector3& defaultValue)
{
    return Ogre::Vector3(readFloat(element, "x", defaultValue.x), readFloat(element, "y", defaultValue.y),
                         readFloat(element, "z", defaultValue.z));
}

Ogre::Quaternion readRotation(const TiXmlElement* element)
{
    if (element && element->Attribute("angle"))
    {
        const Ogre::Vector3 axis = readPoint(element, Ogre::Vector3::UNIT_Y);
        if (axis.isZeroLength())
            return Ogre::Quaternion::IDENTITY;
        return Ogre::Quaternion(Ogre::Degree(readFloat(element, "angle", 0.0f)), axis.normalisedCopy());
    }
    Ogre::Quaternion rotation(readFloat(element, "qw", 1.0f), readFloat(element, "qx", 0.0f),
                              readFloat(element, "qy", 0.0f), readFloat(element, "qz", 0.0f));
    if (rotation.Norm() == 0.0f)
        return Ogre::Quaternion::IDENTITY;
    rotation.normalise();
    return rotation;
}

Ogre::ColourValue readColour(const TiXmlElement* element, const Ogre::ColourValue& defaultValue)
{
    return Ogre::ColourValue(readFloat(element, "r", defaultValue.r), readFloat(element, "g", defaultValue.g),
                             readFloat(element, "b", defaultValue.b), readFloat(element, "a", defaultValue.a));
}

} // namespace SceneFiles
