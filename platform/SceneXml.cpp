/*
 * Turns attributes of XML elements into checked numbers, flags, vectors, rotations and colours,
 * and opens the resources they come from. The real readers work on the XmlAttributes interface;
 * the overloads for TinyXML elements wrap the pointer in a short-lived adapter and call them, so
 * both parse and refuse alike. The compound readers are built on readFloat, which gets its number
 * from parseNumber. A value that fails a check ends in an exception whose text comes from
 * describe, and that relies on loadXmlDocument having stored the file name in the document.
 */
#include "platform/SceneXml.h"

#include "qor/QorException.h"
#include "qor/XmlUtils.h"

#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>
#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace SceneFiles
{

namespace
{

/// Largest sum of squares of a quaternion or axis read, so that normalising stays finite.
const double kMaxSquaredLength = 1e30;

// Declared as never returning, so a reader may end in this call without a return value after it.
[[noreturn]] void refuse(const XmlAttributes& element, const char* name, const char* what, const char* text)
{
    QOR_THROW(std::string("The attribute \"") + name + "\" = \"" + text + "\" is not " + what + " in " +
              element.describe());
}

/// A TinyXML element (or none) as the readers see it.
class TinyAttributes : public XmlAttributes
{
public:
    // The element may be null: find then answers null, the readers return their defaults, and
    // describe, which needs a real element, is not reached.
    explicit TinyAttributes(const TiXmlElement* element) : mpElement(element) {}
    const char* find(const char* name) const override { return mpElement ? mpElement->Attribute(name) : nullptr; }
    std::string describe() const override { return SceneFiles::describe(mpElement); }

private:
    const TiXmlElement* mpElement;
};

/// The whole text as a number, blanks around it allowed; false for anything else.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    // strtod sets errno on failure but doesn't clear it on success, so an old ERANGE would make a
    // good number look bad.
    errno = 0;
    value = std::strtod(text, &end);
    // An unmoved end pointer means that no number was found, as in an empty text. ERANGE catches a
    // value such as "1e999".
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // Anything left over refuses the text, so "1.5m" fails at the "m". strtod also accepts "inf"
    // and "nan", which the finite test turns away.
    return *end == '\0' && std::isfinite(value);
}

} // namespace

std::string readResourceText(const std::string& fileName, const std::string& group)
{
    // Reading the stream is inside the try as well, so that an engine error while reading is
    // reported like one while opening.
    try
    {
        Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, group);
        return stream->getAsString();
    }
    catch (const Ogre::Exception& error)
    {
        QOR_THROW("Can't open the XML file: " + fileName + " (" + error.getDescription() + ")");
    }
}

void loadXmlDocument(const std::string& fileName, TiXmlDocument& document, const std::string& group)
{
    const std::string text = readResourceText(fileName, group);
    // Drops what an earlier load left, so that a document can be used again.
    document.Clear();
    std::string problem;
    if (!XmlUtils::parseText(document, text, problem))
        QOR_THROW("There was an error with the XML file: " + fileName + ": " + problem);
    // describe takes the file name from the document's value; without this line, messages about
    // its elements couldn't name the file.
    document.SetValue(fileName);
}

std::string describe(const TiXmlElement* element)
{
    // The element must not be null, but it may belong to no document; the file is then shown as
    // "?".
    const TiXmlDocument* document = element->GetDocument();
    return (document ? document->ValueStr() : std::string("?")) + ", element <" + element->ValueStr() + "> on line " +
           std::to_string(element->Row());
}

float readFloat(const XmlAttributes& element, const char* name, float defaultValue)
{
    const char* text = element.find(name);
    if (!text)
        return defaultValue;
    double value = 0.0;
    // The range is tested while the value is still a double: "1e39" is finite there but doesn't
    // fit a float, and converting it would be undefined.
    if (!parseNumber(text, value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        refuse(element, name, "a finite number", text);
    return static_cast<float>(value);
}

int readInteger(const XmlAttributes& element, const char* name, int defaultValue, int minimum, int maximum)
{
    const char* text = element.find(name);
    if (!text)
        return defaultValue;
    double value = 0.0;
    // The text is read as a double, so "2.0" and "1e2" count as the whole numbers 2 and 100, while
    // "2.5" is refused. Testing the limits before the cast keeps the conversion to int within
    // range.
    if (!parseNumber(text, value) || value != std::floor(value) || value < minimum || value > maximum)
    {
        const std::string what = "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
        refuse(element, name, what.c_str(), text);
    }
    return static_cast<int>(value);
}

bool readBool(const XmlAttributes& element, const char* name, bool defaultValue)
{
    const char* text = element.find(name);
    if (!text)
        return defaultValue;
    if (std::strcmp(text, "true") == 0)
        return true;
    if (std::strcmp(text, "false") == 0)
        return false;
    refuse(element, name, "\"true\" or \"false\"", text);
}

std::string readString(const XmlAttributes& element, const char* name, const std::string& defaultValue)
{
    const char* text = element.find(name);
    return text ? std::string(text) : defaultValue;
}

Ogre::Vector3 readPoint(const XmlAttributes& element, const Ogre::Vector3& defaultValue)
{
    // Each coordinate falls back by itself: with only "y" given, x and z come from the default.
    return Ogre::Vector3(readFloat(element, "x", defaultValue.x), readFloat(element, "y", defaultValue.y),
                         readFloat(element, "z", defaultValue.z));
}

Ogre::Quaternion readRotation(const XmlAttributes& element)
{
    // The presence of "angle" alone picks this form, and any "qw" to "qz" on the same element are
    // then ignored.
    if (element.find("angle"))
    {
        // The axis defaults to Y coordinate by coordinate, so an element with just x="1" turns
        // about (1, 1, 0), not about X; for X it must also say y="0".
        const Ogre::Vector3 axis = readPoint(element, Ogre::Vector3::UNIT_Y);
        const float angle = readFloat(element, "angle", 0.0f);
        // Summed as doubles because the square of a large float can overflow a float.
        const double squared = static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                               static_cast<double>(axis.z) * axis.z;
        if (squared > kMaxSquaredLength)
            QOR_THROW("A rotation axis too long to turn about in " + element.describe());
        // Must come before the division by the length below.
        if (squared == 0.0)
            return Ogre::Quaternion::IDENTITY;
        // An axis (0, 3, 4) has the squared length 25 and becomes (0, 0.6, 0.8). An angle of 725
        // degrees is reduced to 5, and -725 to -5, as fmod keeps the sign.
        const double length = std::sqrt(squared);
        const Ogre::Vector3 unit(static_cast<float>(axis.x / length), static_cast<float>(axis.y / length),
                                 static_cast<float>(axis.z / length));
        // Whole turns away first, so that a huge angle keeps its precision where it can.
        return Ogre::Quaternion(Ogre::Degree(std::fmod(angle, 360.0f)), unit);
    }
    // The defaults make up the identity, and a single given part is combined with them: qy="1"
    // alone gives (1, 0, 1, 0), which normalises to about (0.707, 0, 0.707, 0), a quarter turn
    // about Y.
    const double w = readFloat(element, "qw", 1.0f);
    const double x = readFloat(element, "qx", 0.0f);
    const double y = readFloat(element, "qy", 0.0f);
    const double z = readFloat(element, "qz", 0.0f);
    const double squared = w * w + x * x + y * y + z * z;
    if (squared > kMaxSquaredLength)
        QOR_THROW("A quaternion too long to normalise in " + element.describe());
    if (squared == 0.0)
        return Ogre::Quaternion::IDENTITY;
    const double length = std::sqrt(squared);
    return Ogre::Quaternion(static_cast<float>(w / length), static_cast<float>(x / length),
                            static_cast<float>(y / length), static_cast<float>(z / length));
}

Ogre::ColourValue readColour(const XmlAttributes& element, const Ogre::ColourValue& defaultValue)
{
    return Ogre::ColourValue(readFloat(element, "r", defaultValue.r), readFloat(element, "g", defaultValue.g),
                             readFloat(element, "b", defaultValue.b), readFloat(element, "a", defaultValue.a));
}

// The adapter is a temporary that lives until the call returns, which is long enough because the
// readers keep no reference to it. The overloads below work the same way.
float readFloat(const TiXmlElement* element, const char* name, float defaultValue)
{
    return readFloat(TinyAttributes(element), name, defaultValue);
}

int readInteger(const TiXmlElement* element, const char* name, int defaultValue, int minimum, int maximum)
{
    return readInteger(TinyAttributes(element), name, defaultValue, minimum, maximum);
}

bool readBool(const TiXmlElement* element, const char* name, bool defaultValue)
{
    return readBool(TinyAttributes(element), name, defaultValue);
}

std::string readString(const TiXmlElement* element, const char* name, const std::string& defaultValue)
{
    return readString(TinyAttributes(element), name, defaultValue);
}

Ogre::Vector3 readPoint(const TiXmlElement* element, const Ogre::Vector3& defaultValue)
{
    return readPoint(TinyAttributes(element), defaultValue);
}

Ogre::Quaternion readRotation(const TiXmlElement* element)
{
    return readRotation(TinyAttributes(element));
}

Ogre::ColourValue readColour(const TiXmlElement* element, const Ogre::ColourValue& defaultValue)
{
    return readColour(TinyAttributes(element), defaultValue);
}

} // namespace SceneFiles
