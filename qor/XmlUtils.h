#pragma once

#include "qor/QorException.h"

#include <tinyxml.h>

#include <string>

/** Converts the text of an attribute or element to a value of type T; the
    second argument only picks the form. Forms exist for bool (exactly
    "true" or "false", anything else is an assertion), int and float (the
    leading number, 0 when there is none) and std::string (a copy). */
template <class T>
T transform(const std::string& value, T);

template <>
bool transform<bool>(const std::string& value, bool);
template <>
int transform<int>(const std::string& value, int);
template <>
float transform<float>(const std::string& value, float);
template <>
std::string transform<std::string>(const std::string& value, std::string);

/** Helpers that every reader of the game's XML files shares. They keep no
    state; broken data is an assertion unless said otherwise. */
namespace XmlUtils
{

/// Whether "true" stands anywhere in the text (case-sensitive); false for null.
bool isTrue(const char* text);

/** Reads the attribute `name` of the element into *pResult, converted with
    transform. Answers false, leaving *pResult alone, when there is no
    element or no such attribute; a null pResult throws QOR::Exception. */
template <class T>
bool readAttribute(const TiXmlElement* pElement, const std::string& name, T* pResult)
{
    if (!pResult)
        QOR_THROW("pResult is NULL");
    if (!pElement)
        return false;
    const std::string* text = pElement->Attribute(name);
    if (!text)
        return false;
    *pResult = transform(*text, T());
    return true;
}

/** Reads the element's text into *pResult when the element itself is named
    `name`; answers false otherwise, also for no element. A null pResult
    throws QOR::Exception. */
template <class T>
bool readElement(const TiXmlElement* pElement, const std::string& name, T* pResult)
{
    if (!pResult)
        QOR_THROW("pResult is NULL");
    if (!pElement || pElement->ValueStr() != name)
        return false;
    const char* text = pElement->GetText();
    *pResult = transform(std::string(text ? text : ""), T());
    return true;
}

/// The attribute's text; no element or no such attribute throws QOR::Exception.
std::string getStringAttribute(const TiXmlElement* pElement, const std::string& name);
/// The attribute converted to float; no element or attribute throws QOR::Exception.
float getFloatAttribute(const TiXmlElement* pElement, const std::string& name);

/// Deepest element nesting a data file may have; the parser recurses per level.
const int kMaxElementDepth = 256;

/// What the depth guard finds in a text the parser must not see, and the line where.
struct TextHazard
{
    enum Kind
    {
        TH_NONE,                      ///< the parser may read the text
        TH_TOO_DEEP,                  ///< elements nest deeper than kMaxElementDepth
        TH_BROKEN_CHARACTER,          ///< a lead byte of UTF-8 followed by ASCII within its length
        TH_DECLARATION_OUTSIDE_ASCII, ///< a declaration with a byte outside ASCII
        TH_DOCUMENT_TYPE,             ///< a document type the two parsers end in different places
    };
    Kind kind = TH_NONE;
    int line = 0; ///< from 1; 0 with TH_NONE
};

/** The element nesting of the text is counted as the parser will nest it:
    the first place where it goes deeper than kMaxElementDepth is a hazard.
    Comments, CDATA sections, declarations, instructions and quoted attribute
    values do not count, each skipped as far as the parser skips it, and a
    '<' opens an element only before what the parser takes for the first
    byte of a name. Both parsers that read our data (TinyXML, and pugixml
    for XmlTree) are held to it: where they end a declaration or an
    instruction in different places (a quoted value holding "?>", a '>'
    before the "?>"), the text is counted as each of them reads it. Where
    the parser could skip more than this count can tell, the text is a
    hazard too: a broken UTF-8 sequence (the parser steps over the bytes the
    lead byte promises), a declaration with bytes outside ASCII, a document
    type whose internal subset one parser reads over and the other not. */
TextHazard findHazard(const std::string& text);
/** "elements nested deeper than ... levels at line N", "a broken UTF-8
    sequence at line N", "a declaration with bytes outside ASCII at line N"
    or "a document type with an internal subset at line N"; empty for no
    hazard. */
std::string describeHazard(const TextHazard& hazard);

/** False, with `problem` saying what and where (describeHazard), when the
    text holds a hazard. */
bool checkDepth(const std::string& text, std::string& problem);
/// "elements nested deeper than ... levels at line N".
std::string nestingProblem(int line);

/** The text with its line ends as a parser's own file reader leaves them:
    "\r\n" and a lone "\r" become "\n". Room for `spare` more bytes is
    reserved. */
std::string normaliseLineEnds(const std::string& text, std::size_t spare = 0);

/** Loads a data file into the document, refusing first what the parser
    must not see: a path that is not a readable regular file, and nesting
    deeper than kMaxElementDepth. Answers false with `problem` saying what
    is wrong (the parser's text with its line and column when it fails). */
bool loadFile(TiXmlDocument& document, const std::string& path, std::string& problem,
              TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

/** Parses a text as loadFile parses a file's content (a text that is not
    a file: a reply, a resource read through the engine). Answers false
    with `problem` saying what is wrong. */
bool parseText(TiXmlDocument& document, const std::string& text, std::string& problem,
               TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

/** Parses the text of a game data file as parseText does, refusing with
    QOR::Exception naming the file: nesting deeper than kMaxElementDepth
    ("The <kind> file <name> nests elements deeper than ..."), another hazard
    ("The <kind> file <name> holds a broken UTF-8 sequence at line N"), and any parser
    error ("There was an error with the XML file: <name>: ..." with its row
    and column), an empty document too unless `emptyIsFine`. */
void parseDataText(TiXmlDocument& document, const std::string& text, const std::string& fileName,
                   const std::string& kind, bool emptyIsFine);

} // namespace XmlUtils
