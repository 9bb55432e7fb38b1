/*
 * Loads the XML design files and turns attribute texts into checked numbers, ending in an
 * exception that names the element and file when data is broken. requireFloat and requireInt share
 * one checker, which parses the text and then tests wholeness and range; a breach goes through
 * fail(), which never returns. No state is kept between calls.
 */
#include "game/design/DesignXml.h"

#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Game
{
namespace DesignXml
{

void loadDocument(TiXmlDocument& document, const std::string& path, const std::string& failureText)
{
    std::string problem;
    if (XmlUtils::loadFile(document, path, problem))
        return;
    // The parser's text goes to the log unadorned, as it reads best there.
    QOR::Log::printLine(problem);
    QOR_THROW(failureText + " (" + path + ": " + problem + ")");
}

std::string describeElement(const TiXmlElement& element)
{
    std::string text = "<" + QOR::clipText(element.ValueStr());
    // The std::string argument picks TinyXML's overload that returns a string pointer; a bare
    // literal would pick the one returning const char*.
    if (const std::string* name = element.Attribute(std::string("name")))
        text += " name=\"" + QOR::clipText(*name) + "\"";
    return text + "> at line " + std::to_string(element.Row());
}

void fail(const std::string& problem, const TiXmlElement& element, const std::string& path)
{
    QOR_THROW(problem + " (" + describeElement(element) + " of " + path + ")");
}

// The reference points into the element's own attribute, so it must not outlive the document.
const std::string& requireAttribute(const TiXmlElement& element, const std::string& name, const std::string& path)
{
    const std::string* value = element.Attribute(name);
    if (!value)
        fail("Missing attribute \"" + name + "\"", element, path);
    return *value;
}

bool parseNumber(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // A text holding a zero byte ends early here; the rest is damage too.
    if (*end != '\0' || static_cast<std::size_t>(end - begin) != text.size() || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

namespace
{

double requireNumber(const TiXmlElement& element, const std::string& name, const std::string& text,
                     const std::string& path, double min, double max, bool whole)
{
    double value = 0.0;
    // Wholeness is judged by value, not spelling: "3.0" passes as 3, while "3.5" fails.
    const bool number = parseNumber(text, value) && (!whole || std::floor(value) == value);
    if (!number || value < min || value > max)
    {
        std::ostringstream range;
        range << (whole ? "a whole number " : "") << "from " << min << " to " << max;
        fail("Attribute \"" + name + "\" must be " + range.str() + ", is \"" + QOR::clipText(text) + "\"", element,
             path);
    }
    return value;
}

} // namespace

float requireFloat(const TiXmlElement& element, const std::string& name, const std::string& text,
                   const std::string& path, double min, double max)
{
    return static_cast<float>(requireNumber(element, name, text, path, min, max, false));
}

int requireInt(const TiXmlElement& element, const std::string& name, const std::string& text, const std::string& path,
               int min, int max)
{
    // The cast is exact: the value is whole and lies between two int bounds.
    return static_cast<int>(requireNumber(element, name, text, path, min, max, true));
}

} // namespace DesignXml
} // namespace Game
