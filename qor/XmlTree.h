#pragma once

#include <cstddef>
#include <string>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

/** The reading of the large data files the menu's first frame waits for
    (the language's texts, the layouts and their animations): one tree
    parser that builds its tree in a few large blocks and needs no
    recursion, where the general XML helpers' parser takes several small
    blocks for every element and attribute. It refuses what they refuse:
    the same guard looks at the text first, an attribute named twice fails
    as a parse error, and a text node reads as theirs (condensedText). */
namespace XmlTree
{

/** Parses the text into the document, which keeps a copy of it. False,
    with `problem` saying what and where ("Error: ... at line N"), when the
    guard refuses the text (XmlUtils::checkDepth), the parser fails, or an
    element names an attribute twice. Entities and character references
    are decoded and CDATA kept; attribute values keep their blanks; with
    `keepComments` the comments stay in the tree as nodes, as the general
    helpers' parser keeps them. */
bool parse(pugi::xml_document& document, const std::string& text, std::string& problem, bool keepComments = false);

/// The line, from 1, of a node of a document parsed from the text.
int lineOf(const std::string& text, const pugi::xml_node& node);

/// The first child of the node that is an element, or none.
pugi::xml_node firstElement(const pugi::xml_node& node);
/// The next sibling of the node that is an element, or none.
pugi::xml_node nextElement(const pugi::xml_node& node);

/** The text of a text node as the general helpers' parser leaves it: white
    space trimmed at both ends and every run of it inside one space; a CDATA
    section as it stands. */
std::string condensedText(const pugi::xml_node& node);

/** Gives the element's text, its first child's when that is text or
    CDATA (condensed); false, leaving `text` alone, when it has none. */
bool elementText(const pugi::xml_node& element, std::string& text);

} // namespace XmlTree
