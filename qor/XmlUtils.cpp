#include "qor/XmlUtils.h"

#include "qor/QorAssert.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

/// Colour components are kept as 0-255 in the files.
const double kInverse255 = static_cast<double>(1.0f / 255.0f);

double readDouble(const TiXmlAttribute& attribute)
{
    double value = 0.0;
    const int res = attribute.QueryDoubleValue(&value);
    QOR_ASSERT(res == TIXML_SUCCESS);
    return value;
}

float toColourComponent(double value)
{
    return static_cast<float>(static_cast<float>(value) * kInverse255);
}

} // namespace

template <>
bool transform<bool>(const std::string& value, bool)
{
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    QOR_ASSERT(!"bool transform(const std::string& value, bool)");
    return false;
}

template <>
int transform<int>(const std::string& value, int)
{
    // Like atoi, but numbers beyond the range of int stop at its ends.
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

template <>
float transform<float>(const std::string& value, float)
{
    return static_cast<float>(std::atof(value.c_str()));
}

template <>
std::string transform<std::string>(const std::string& value, std::string)
{
    return value;
}

namespace XmlUtils
{

void readColour(const TiXmlElement& element, Ogre::ColourValue& colour)
{
    size_t i = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next(), ++i)
    {
        QOR_ASSERT(i < 4);
        colour[i] = toColourComponent(readDouble(*attribute));
    }
}

void readVector3(const TiXmlElement& element, Ogre::Vector3& vector)
{
    size_t i = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next(), ++i)
    {
        QOR_ASSERT(i < 3);
        vector[i] = static_cast<float>(readDouble(*attribute));
    }
}

void readVector2(const TiXmlElement& element, Ogre::Vector2& vector)
{
    size_t i = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute;
         attribute = attribute->Next(), ++i)
    {
        QOR_ASSERT(i < 2);
        vector[i] = static_cast<float>(readDouble(*attribute));
    }
}

bool isTrue(const char* text)
{
    return text && std::strstr(text, "true");
}

std::string getStringAttribute(const TiXmlElement* pElement, const std::string& name)
{
    std::string value;
    if (!readAttribute(pElement, name, &value))
        QOR_THROW("Can't get attribute: " + name);
    return value;
}

float getFloatAttribute(const TiXmlElement* pElement, const std::string& name)
{
    float value = 0.0f;
    if (!readAttribute(pElement, name, &value))
        QOR_THROW("Can't get attribute: " + name);
    return value;
}

} // namespace XmlUtils
