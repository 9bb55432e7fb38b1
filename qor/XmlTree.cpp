/*
 * Parses XML text with pugixml under stricter rules and offers helpers for walking the resulting
 * tree. A text passes a depth check, the parser, a root test and a search for repeated attributes;
 * the first failure ends parse with a message in problem. Line numbers are counted in the source
 * text, so lineOf needs the very text the document was parsed from. The element helpers step over
 * text and comments, and parse's own attribute search walks with them.
 */
#include "qor/XmlTree.h"

#include "qor/XmlUtils.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace XmlTree
{

namespace
{

/** Entities and character references decoded, CDATA kept, line ends made
    "\n"; attribute values keep their blanks as they stand, as the general
    helpers' parser leaves them. */
const unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol;

int lineAtOffset(const std::string& text, std::ptrdiff_t offset)
{
    const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

/// White space as the general helpers' parser counts it in a text.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The first element, in document order, that names an attribute twice; none when no element does.
pugi::xml_node findTwiceNamedAttribute(const pugi::xml_node& root)
{
    // Walked without recursion: the depth is the guard's to bound, not the stack's.
    pugi::xml_node node = root;
    while (node)
    {
        // Compares the names pair by pair, since pugixml itself accepts repeated attributes.
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                if (std::strcmp(a.name(), b.name()) == 0)
                    return node;
        if (pugi::xml_node child = firstElement(node))
        {
            node = child;
            continue;
        }
        // With no child to enter, climbs to the nearest node that has a following element;
        // stopping at root keeps the walk inside its subtree.
        while (node && node != root && !nextElement(node))
            node = node.parent();
        if (!node || node == root)
            break;
        node = nextElement(node);
    }
    return pugi::xml_node();
}

} // namespace

bool parse(pugi::xml_document& document, const std::string& text, std::string& problem, bool keepComments)
{
    if (!XmlUtils::checkDepth(text, problem))
        return false;
    const unsigned options = keepComments ? kParseOptions | pugi::parse_comments : kParseOptions;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    const pugi::xml_node root = document.document_element();
    // Tested before the general failure, so a text without any element gets this message and no
    // line number.
    if (result.status == pugi::status_no_document_element || (result && !root))
    {
        problem = "Error: no root element";
        return false;
    }
    if (!result)
    {
        problem = std::string("Error: ") + result.description() + " at line " +
                  std::to_string(lineAtOffset(text, result.offset));
        return false;
    }
    if (const pugi::xml_node twice = findTwiceNamedAttribute(root))
    {
        problem = std::string("Error: an attribute named twice in <") + twice.name() + "> at line " +
                  std::to_string(lineOf(text, twice));
        return false;
    }
    return true;
}

int lineOf(const std::string& text, const pugi::xml_node& node)
{
    return lineAtOffset(text, node.offset_debug());
}

pugi::xml_node firstElement(const pugi::xml_node& node)
{
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element)
        child = child.next_sibling();
    return child;
}

pugi::xml_node nextElement(const pugi::xml_node& node)
{
    pugi::xml_node sibling = node.next_sibling();
    while (sibling && sibling.type() != pugi::node_element)
        sibling = sibling.next_sibling();
    return sibling;
}

std::string condensedText(const pugi::xml_node& node)
{
    const char* value = node.value();
    if (node.type() == pugi::node_cdata)
        return value;
    std::string text;
    text.reserve(std::strlen(value));
    bool blank = false;
    for (const char* c = value; *c; ++c)
    {
        if (isBlank(*c))
        {
            // A run of blanks is only remembered here and written as one space before the next
            // character, so " a \n b " becomes "a b".
            blank = !text.empty();
            continue;
        }
        if (blank)
            text += ' ';
        blank = false;
        text += *c;
    }
    return text;
}

bool elementText(const pugi::xml_node& element, std::string& text)
{
    // Only the first child counts: "x", a child element, then "y" gives "x". An empty element, or
    // one that opens with a child element or a kept comment, answers false and leaves text
    // unchanged.
    const pugi::xml_node first = element.first_child();
    if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)
        return false;
    text = condensedText(first);
    return true;
}

} // namespace XmlTree
