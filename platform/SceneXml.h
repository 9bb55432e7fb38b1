#pragma once

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

class TiXmlDocument;
class TiXmlElement;

/** Reading the XML files that lie among the engine's resources: scene and
    model files, attachment files, layouts. A missing attribute keeps its
    default; a value that is there must be what it claims to be (a finite
    number, "true" or "false"), else the reader throws QOR::Exception
    naming the file, the element and its line. Main thread only. */
namespace SceneFiles
{

/** The text of the resource of the group. A missing resource throws
    QOR::Exception "Can't open the XML file: " and the name. */
std::string readResourceText(const std::string& fileName, const std::string& group);

/** Opens the resource of the group and parses it into the document, which
    then carries the file's name (see describe). A missing resource throws
    QOR::Exception "Can't open the XML file: " and the name; a malformed
    one, or one nested too deeply to parse, "There was an error with the
    XML file: ", the name and the parser's own text with line and column. */
void loadXmlDocument(const std::string& fileName, TiXmlDocument& document, const std::string& group);

/// "<file>, element <tag> on line N", the file being the name of the element's document.
std::string describe(const TiXmlElement* element);

/** An element as the readers below see it, whatever parsed it: the text of
    an attribute and the element's description for messages. */
class XmlAttributes
{
public:
    /// The attribute's text, or null when the element has no such attribute.
    virtual const char* find(const char* name) const = 0;
    /// "<file>, element <tag> on line N".
    virtual std::string describe() const = 0;

protected:
    ~XmlAttributes() = default;
};

// The readers over any parser's element; those over a TinyXML element
// below read the same way (a null element has no attribute).
Ogre::Vector3 readPoint(const XmlAttributes& element, const Ogre::Vector3& defaultValue = Ogre::Vector3::ZERO);
Ogre::Quaternion readRotation(const XmlAttributes& element);
Ogre::ColourValue readColour(const XmlAttributes& element,
                             const Ogre::ColourValue& defaultValue = Ogre::ColourValue::White);
float readFloat(const XmlAttributes& element, const char* name, float defaultValue);
int readInteger(const XmlAttributes& element, const char* name, int defaultValue, int minimum, int maximum);
bool readBool(const XmlAttributes& element, const char* name, bool defaultValue);
std::string readString(const XmlAttributes& element, const char* name, const std::string& defaultValue = "");

/// The attributes "x", "y" and "z" of the element; a missing one keeps the default's value.
Ogre::Vector3 readPoint(const TiXmlElement* element, const Ogre::Vector3& defaultValue = Ogre::Vector3::ZERO);

/** A rotation: the attributes "qw", "qx", "qy" and "qz", or, when the
    element has "angle", that many degrees about the axis ("x", "y", "z").
    Identity where nothing is given, and for a zero quaternion or axis. */
Ogre::Quaternion readRotation(const TiXmlElement* element);

/// The attributes "r", "g", "b" and "a"; missing ones keep the default's.
Ogre::ColourValue readColour(const TiXmlElement* element,
                             const Ogre::ColourValue& defaultValue = Ogre::ColourValue::White);

/// The attribute as a finite number, or the default when it is missing.
float readFloat(const TiXmlElement* element, const char* name, float defaultValue);

/// The attribute as a whole number within [minimum, maximum], or the default when it is missing.
int readInteger(const TiXmlElement* element, const char* name, int defaultValue, int minimum, int maximum);

/// The attribute "true" or "false", or the default when it is missing.
bool readBool(const TiXmlElement* element, const char* name, bool defaultValue);

/// The attribute's text, or the default when it is missing.
std::string readString(const TiXmlElement* element, const char* name, const std::string& defaultValue = "");

} // namespace SceneFiles
