#pragma once

#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace Game
{

/** Shared pieces of the design-file readers: loading a document and
    reporting broken data with the file and the element it was found in. */
namespace DesignXml
{

/** Loads the XML file into the document. When it does not parse, the
    parser's own description goes raw to the log and a QOR::Exception with
    `failureText`, the path and the parser's position is thrown. */
void loadDocument(TiXmlDocument& document, const std::string& path, const std::string& failureText);

/// "<name name="x"> at line 12", for messages about one element.
std::string describeElement(const TiXmlElement& element);

/// Throws a QOR::Exception: the problem, then the element and the file it stands in.
[[noreturn]] void fail(const std::string& problem, const TiXmlElement& element, const std::string& path);

/// The attribute's text; a missing attribute fails naming the element and the file.
const std::string& requireAttribute(const TiXmlElement& element, const std::string& name, const std::string& path);

/// Magnitude no number of the design files reaches; beyond it a value is damage.
const double kMaxDesignNumber = 1.0e6;

/** Reads a whole decimal number, blanks around it allowed: false for an
    empty text, trailing characters, NaN or infinity. */
bool parseNumber(const std::string& text, double& value);

/** The number of the attribute `name`, which must lie in [min, max];
    anything else fails naming the attribute, its text (clipped), the
    element and the file. */
float requireFloat(const TiXmlElement& element, const std::string& name, const std::string& text,
                   const std::string& path, double min = -kMaxDesignNumber, double max = kMaxDesignNumber);
/// As requireFloat, for a whole number.
int requireInt(const TiXmlElement& element, const std::string& name, const std::string& text, const std::string& path,
               int min, int max);

} // namespace DesignXml
} // namespace Game
