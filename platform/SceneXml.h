#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

class TiXmlDocument;
class TiXmlElement;

/** Reading the XML files that lie among the engine's resources: scene and
    model files, attachment files, layouts. The readers of values are
    lenient as the modelling tools' exporters expect: a missing attribute
    keeps its default and a number is read as atof reads it. Main thread only. */
namespace SceneFiles
{

/** Opens the resource of the group and parses it into the document. A
    missing resource throws QOR::Exception "Can't open the XML file: " and
    the name; a malformed one "There was an error with the XML file: ",
    the name and the parser's own text with row and column. */
void loadXmlDocument(const std::string& fileName, TiXmlDocument& document, const std::string& group);

/// The attributes "x", "y" and "z" of the element; a missing one keeps the default's value.
Ogre::Vector3 readPoint(const TiXmlElement* element, const Ogre::Vector3& defaultValue = Ogre::Vector3::ZERO);

/** A rotation: the attributes "qw", "qx", "qy" and "qz", or, when the
    element has "angle", that many degrees about the axis ("x", "y", "z").
    Identity where nothing is given. */
Ogre::Quaternion readRotation(const TiXmlElement* element);

/// The attributes "r", "g", "b" and "a" (0 to 1); missing ones keep the default's.
Ogre::ColourValue readColour(const TiXmlElement* element, const Ogre::ColourValue& defaultValue = Ogre::ColourValue::White);

/// The attribute as atof reads it, or the default when it is missing.
float readFloat(const TiXmlElement* element, const char* name, float defaultValue);

/// The attribute "true" or "false"; anything else (or nothing) is the default.
bool readBool(const TiXmlElement* element, const char* name, bool defaultValue);

/// The attribute's text, or the default when it is missing.
std::string readString(const TiXmlElement* element, const char* name, const std::string& defaultValue = "");

} // namespace SceneFiles
