#include "qor/XmlUtils.h"

#include "qor/QorAssert.h"
#include "qor/QorFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

/** The line of a place in the text, from 1. The guard below counts lines
    only once it found what it looks for: most texts have nothing to find,
    and counting every line break as it went cost more than the walk itself. */
int lineAt(const std::string& text, std::size_t pos)
{
    const std::size_t end = std::min(pos, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

/// Zero bytes after the text handed to the parser; more than the longest UTF-8 sequence.
const std::size_t kParsePadding = 8;

bool startsAt(const std::string& text, std::size_t pos, const char* mark)
{
    return text.compare(pos, std::strlen(mark), mark) == 0;
}

bool startsAtIgnoringCase(const std::string& text, std::size_t pos, const char* mark)
{
    for (; *mark; ++mark, ++pos)
        if (pos >= text.size() || std::tolower(static_cast<unsigned char>(text[pos])) != *mark)
            return false;
    return true;
}

/// White space as the parser counts it.
bool isXmlSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

/** The parser's own tests of a name's bytes, so that the guard reads a name
    exactly as the parser does: every byte from 127 up counts as a letter. */
struct ParserNames : public TiXmlBase
{
    static bool isLetter(char c) { return IsAlpha(static_cast<unsigned char>(c), TIXML_ENCODING_UNKNOWN) != 0; }
    static bool isLetterOrDigit(char c)
    {
        return IsAlphaNum(static_cast<unsigned char>(c), TIXML_ENCODING_UNKNOWN) != 0;
    }
};

/** Whether a '<' before the byte opens an element for either parser that
    reads our data: TinyXML takes a letter (every byte from 127 up) or '_',
    the tree parser of the language, the layouts and the scenes also ':'.
    Counting what either opens keeps the depth bound for both. */
bool startsElementName(char c)
{
    return ParserNames::isLetter(c) || c == '_' || c == ':';
}

bool isNameCharacter(char c)
{
    return ParserNames::isLetterOrDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

/** Bytes the parser takes as one character when it meets `c` as a lead
    byte in a text, comment, section or quoted value: it skips them
    whatever they are. */
std::size_t leadLength(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 1;
}

/** The place of the first lead byte followed by a byte of ASCII within its
    length, else npos: the parser would step over that byte, which may be a
    '<', a quote or the end of a comment, while the count reads it. Well-formed
    UTF-8 has none. Past the end of the text the parser meets zeros only. */
std::size_t findHiddenAscii(const std::string& text)
{
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size)
    {
        // Eight bytes of ASCII at once: most of a text is.
        if (pos + sizeof(std::uint64_t) <= size)
        {
            std::uint64_t word = 0;
            std::memcpy(&word, begin + pos, sizeof(word));
            if ((word & 0x8080808080808080ULL) == 0)
            {
                pos += sizeof(word);
                continue;
            }
        }
        const std::size_t length = leadLength(begin[pos]);
        for (std::size_t next = pos + 1; next < pos + length && next < size; ++next)
            if (isAscii(begin[next]))
                return pos;
        ++pos;
    }
    return std::string::npos;
}

/** Moves `pos` past the declaration that starts there ("<?xml", in any
    case) as the parser reads it: up to the first '>' outside the quoted
    value of a version, encoding or standalone attribute; any other word is
    read over up to white space or '>', quotes and all. Answers false where
    the declaration holds a byte outside ASCII: the parser reads such a one
    either way, depending on the encoding; `outside` is then its place. */
bool skipDeclaration(const std::string& text, std::size_t& pos, std::size_t& outside)
{
    const std::size_t start = pos;
    auto skipSpace = [&]() {
        while (pos < text.size() && isXmlSpace(text[pos]))
            ++pos;
    };
    pos += std::strlen("<?xml");
    while (pos < text.size() && text[pos] != '>')
    {
        skipSpace();
        if (startsAtIgnoringCase(text, pos, "version") || startsAtIgnoringCase(text, pos, "encoding") ||
            startsAtIgnoringCase(text, pos, "standalone"))
        {
            while (pos < text.size() && isNameCharacter(text[pos]))
                ++pos;
            skipSpace();
            if (pos >= text.size() || text[pos] != '=')
                continue; // the parser stops here; read on as over any other word
            ++pos;
            skipSpace();
            if (pos < text.size() && (text[pos] == '"' || text[pos] == '\''))
            {
                const std::size_t end = text.find(text[pos], pos + 1);
                pos = end == std::string::npos ? text.size() : end + 1;
            }
            else
                while (pos < text.size() && !isXmlSpace(text[pos]) && text[pos] != '/' && text[pos] != '>')
                    ++pos;
        }
        else
            while (pos < text.size() && text[pos] != '>' && !isXmlSpace(text[pos]))
                ++pos;
    }
    pos = std::min(pos + 1, text.size());
    for (std::size_t i = start; i < pos; ++i)
    {
        if (!isAscii(text[i]))
        {
            outside = i;
            return false;
        }
    }
    return true;
}

} // namespace

namespace
{

/** The two parsers that read our data end some markup in different places:
    TinyXML a declaration by its own rule and any other instruction or
    unknown markup at the first '>'; pugixml every instruction at the first
    "?>" and a document type after its internal subset. Elsewhere they read
    alike. */
enum class Reading
{
    R_TINYXML,
    R_PUGIXML,
};

/// Where a "<?" instruction starting at `pos` ends as pugixml reads it.
std::size_t pugixmlInstructionEnd(const std::string& text, std::size_t pos)
{
    std::size_t end = pos + 2;
    skipPast(text, end, "?>");
    return end;
}

/** Whether a "<!DOCTYPE" starting at `pos` may end past its first '>' for
    pugixml: it reads over quoted strings, instructions, comments and
    nested declarations inside it. Without any of them it ends there as
    TinyXML ends it. */
bool documentTypeReadsOn(const std::string& text, std::size_t pos)
{
    const std::size_t firstEnd = std::min(text.find('>', pos), text.size());
    return text.find_first_of("<\"'", pos + 2) < firstEnd;
}

/** The element nesting of the text as one parser reads it (see findHazard).
    `differs`, when given, is set where that reading met markup the other
    parser ends elsewhere. */
TextHazard scanNesting(const std::string& text, Reading reading, bool* differs)
{
    TextHazard hazard;
    const char* const begin = text.data();
    const std::size_t size = text.size();
    int depth = 0;
    std::size_t pos = 0;
    while (pos < size)
    {
        const void* open = std::memchr(begin + pos, '<', size - pos);
        if (!open)
            break;
        pos = static_cast<std::size_t>(static_cast<const char*>(open) - begin);
        // Each kind of markup is skipped as far as the parser skips it; both
        // look for the end of a comment or a section after its start.
        const char next = pos + 1 < size ? text[pos + 1] : '\0';
        if (next == '!' && startsAt(text, pos, "<!--"))
        {
            pos += std::strlen("<!--");
            skipPast(text, pos, "-->");
        }
        else if (next == '!' && startsAt(text, pos, "<![CDATA["))
        {
            pos += std::strlen("<![CDATA[");
            skipPast(text, pos, "]]>");
        }
        else if (next == '?' && reading == Reading::R_PUGIXML)
            pos = pugixmlInstructionEnd(text, pos);
        else if (next == '?' && startsAtIgnoringCase(text, pos, "<?xml"))
        {
            const std::size_t start = pos;
            std::size_t outside = 0;
            if (!skipDeclaration(text, pos, outside))
            {
                hazard.kind = TextHazard::TH_DECLARATION_OUTSIDE_ASCII;
                hazard.line = lineAt(text, outside);
                return hazard;
            }
            if (differs && pos != pugixmlInstructionEnd(text, start))
                *differs = true;
        }
        else if (next == '!' && reading == Reading::R_PUGIXML && startsAt(text, pos, "<!DOCTYPE") &&
                 documentTypeReadsOn(text, pos))
        {
            // Not in our data; where the two ends differ, neither reading is sure.
            hazard.kind = TextHazard::TH_DOCUMENT_TYPE;
            hazard.line = lineAt(text, pos);
            return hazard;
        }
        else if (next == '/')
        {
            skipPast(text, pos, ">");
            if (depth > 0)
                --depth;
        }
        else if (pos + 1 >= size || !startsElementName(next))
        {
            // "<!DOCTYPE", "<?pi": up to the first '>'
            if (differs && ((next == '?' && text.find('>', pos) != pugixmlInstructionEnd(text, pos) - 1) ||
                            (startsAt(text, pos, "<!DOCTYPE") && documentTypeReadsOn(text, pos))))
                *differs = true;
            skipPast(text, pos, ">");
        }
        else
        {
            // An opening tag: up to its '>' outside quotes; "/>" closes it at
            // once. Its name's first byte is no '>', so the tag ends after it.
            for (++pos; pos < size && begin[pos] != '>';)
            {
                const char t = begin[pos];
                if (t == '"' || t == '\'')
                {
                    const void* close = std::memchr(begin + pos + 1, t, size - pos - 1);
                    pos = close ? static_cast<std::size_t>(static_cast<const char*>(close) - begin) + 1 : size;
                }
                else
                    ++pos;
            }
            const std::size_t tagEnd = pos;
            const bool closedAtOnce = begin[tagEnd - 1] == '/';
            ++pos;
            if (!closedAtOnce && ++depth > kMaxElementDepth)
            {
                hazard.kind = TextHazard::TH_TOO_DEEP;
                hazard.line = lineAt(text, tagEnd);
                return hazard;
            }
        }
    }
    return hazard;
}

} // namespace

TextHazard findHazard(const std::string& text)
{
    const std::size_t hidden = findHiddenAscii(text);
    if (hidden != std::string::npos)
    {
        TextHazard hazard;
        hazard.kind = TextHazard::TH_BROKEN_CHARACTER;
        hazard.line = lineAt(text, hidden);
        return hazard;
    }
    // Read as TinyXML reads it; where pugixml ends some markup elsewhere,
    // what it skips or finds after it differs, so the text is read its way too.
    bool differs = false;
    const TextHazard hazard = scanNesting(text, Reading::R_TINYXML, &differs);
    if (hazard.kind != TextHazard::TH_NONE || !differs)
        return hazard;
    return scanNesting(text, Reading::R_PUGIXML, nullptr);
}

std::string describeHazard(const TextHazard& hazard)
{
    const std::string where = " at line " + std::to_string(hazard.line);
    switch (hazard.kind)
    {
    case TextHazard::TH_TOO_DEEP:
        return nestingProblem(hazard.line);
    case TextHazard::TH_BROKEN_CHARACTER:
        return "a broken UTF-8 sequence" + where;
    case TextHazard::TH_DECLARATION_OUTSIDE_ASCII:
        return "a declaration with bytes outside ASCII" + where;
    case TextHazard::TH_DOCUMENT_TYPE:
        return "a document type with an internal subset" + where;
    case TextHazard::TH_NONE:
        break;
    }
    return "";
}

bool checkDepth(const std::string& text, std::string& problem)
{
    const TextHazard hazard = findHazard(text);
    if (hazard.kind == TextHazard::TH_NONE)
        return true;
    problem = describeHazard(hazard);
    return false;
}

std::string nestingProblem(int line)
{
    return "elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels at line " +
           std::to_string(line);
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

namespace
{

/// parseText on a text the guard has taken.
bool parseGuardedText(TiXmlDocument& document, const std::string& text, std::string& problem, TiXmlEncoding encoding)
{
    std::string normalised = normaliseLineEnds(text, kParsePadding);
    // The parser steps over a multi-byte character by its lead byte alone,
    // so a text ending inside one is read a few bytes past its end.
    normalised.append(kParsePadding, '\0');
    document.Parse(normalised.c_str(), nullptr, encoding);
    if (!document.Error())
        return true;
    problem = document.ErrorDesc();
    if (document.ErrorRow() > 0)
        problem +=
            " (line " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) + ")";
    return false;
}

} // namespace

bool parseText(TiXmlDocument& document, const std::string& text, std::string& problem, TiXmlEncoding encoding)
{
    return checkDepth(text, problem) && parseGuardedText(document, text, problem, encoding);
}

void parseDataText(TiXmlDocument& document, const std::string& text, const std::string& fileName,
                   const std::string& kind, bool emptyIsFine)
{
    const TextHazard hazard = findHazard(text);
    if (hazard.kind == TextHazard::TH_TOO_DEEP)
        QOR_THROW("The " + kind + " file " + fileName + " nests elements deeper than " +
                  std::to_string(kMaxElementDepth) + " at line " + std::to_string(hazard.line));
    if (hazard.kind != TextHazard::TH_NONE)
        QOR_THROW("The " + kind + " file " + fileName + " holds " + describeHazard(hazard));
    std::string problem;
    if (parseGuardedText(document, text, problem, TIXML_DEFAULT_ENCODING))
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
