#include "qor/XmlUtils.h"

#include "qor/QorAssert.h"
#include "qor/QorFile.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <algorithm>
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

namespace
{

/// Moves `pos` past the end mark; to the end of the text when missing.
void skipPast(const std::string& text, std::size_t& pos, const char* endMark)
{
    const std::size_t end = text.find(endMark, pos);
    pos = end == std::string::npos ? text.size() : end + std::strlen(endMark);
}

/// Zero bytes after the text handed to the parser; more than the longest UTF-8 sequence.
const std::size_t kParsePadding = 8;

bool startsAt(const std::string& text, std::size_t pos, const char* mark)
{
    return text.compare(pos, std::strlen(mark), mark) == 0;
}

} // namespace

int findTooDeepLine(const std::string& text)
{
    // Lines are counted only once the limit is passed: the scan runs before
    // every parse of a data file and jumps from mark to mark.
    int depth = 0;
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string::npos)
    {
        if (startsAt(text, pos, "<!--"))
            skipPast(text, pos, "-->");
        else if (startsAt(text, pos, "<![CDATA["))
            skipPast(text, pos, "]]>");
        else if (startsAt(text, pos, "<?"))
            skipPast(text, pos, "?>");
        else if (startsAt(text, pos, "<!"))
            skipPast(text, pos, ">");
        else if (startsAt(text, pos, "</"))
        {
            skipPast(text, pos, ">");
            if (depth > 0)
                --depth;
        }
        else
        {
            // An opening tag: up to its '>' outside quotes; "/>" closes it at once.
            char previous = 0;
            for (++pos; pos < text.size(); ++pos)
            {
                const char t = text[pos];
                if (t == '"' || t == '\'')
                {
                    const std::size_t close = text.find(t, pos + 1);
                    if (close == std::string::npos)
                    {
                        previous = text.back();
                        pos = text.size();
                        break;
                    }
                    pos = close;
                }
                else if (t == '>')
                    break;
                previous = t;
            }
            pos = std::min(pos + 1, text.size());
            if (previous != '/' && ++depth > kMaxElementDepth)
                return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
        }
    }
    return 0;
}

bool checkDepth(const std::string& text, std::string& problem)
{
    const int line = findTooDeepLine(text);
    if (line == 0)
        return true;
    problem = nestingProblem(line);
    return false;
}

std::string nestingProblem(int line)
{
    return "elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels at line " + std::to_string(line);
}

std::string normaliseLineEnds(const std::string& text, std::size_t spare)
{
    std::string normalised;
    normalised.reserve(text.size() + spare);
    std::size_t from = 0;
    for (std::size_t end = text.find('\r'); end != std::string::npos; end = text.find('\r', from))
    {
        normalised.append(text, from, end - from);
        normalised += '\n';
        from = end + 1;
        if (from < text.size() && text[from] == '\n')
            ++from;
    }
    normalised.append(text, from, std::string::npos);
    return normalised;
}

bool parseText(TiXmlDocument& document, const std::string& text, std::string& problem, TiXmlEncoding encoding)
{
    if (!checkDepth(text, problem))
        return false;
    std::string normalised = normaliseLineEnds(text, kParsePadding);
    // The parser steps over a multi-byte character by its lead byte alone,
    // so a text ending inside one is read a few bytes past its end.
    normalised.append(kParsePadding, '\0');
    document.Parse(normalised.c_str(), nullptr, encoding);
    if (!document.Error())
        return true;
    problem = document.ErrorDesc();
    if (document.ErrorRow() > 0)
        problem += " (line " + std::to_string(document.ErrorRow()) + ", column " +
                   std::to_string(document.ErrorCol()) + ")";
    return false;
}

void parseDataText(TiXmlDocument& document, const std::string& text, const std::string& fileName,
                   const std::string& kind, bool emptyIsFine)
{
    if (const int line = findTooDeepLine(text))
        QOR_THROW("The " + kind + " file " + fileName + " nests elements deeper than " +
                  std::to_string(kMaxElementDepth) + " at line " + std::to_string(line));
    std::string problem;
    if (parseText(document, text, problem))
        return;
    if (emptyIsFine && document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
        return;
    QOR_THROW("There was an error with the XML file: " + fileName + ": " + document.ErrorDesc() + " (row " +
              std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ")");
}

bool loadFile(TiXmlDocument& document, const std::string& path, std::string& problem, TiXmlEncoding encoding)
{
    std::string text;
    if (!QOR::readWholeFile(path, text, problem))
        return false;
    return parseText(document, text, problem, encoding);
}

} // namespace XmlUtils
