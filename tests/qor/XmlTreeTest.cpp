#include "qor/XmlTree.h"
#include "qor/XmlUtils.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace
{

/// The root element's text as the general helpers' parser reads it; "(none)" without one.
std::string generalText(const std::string& text)
{
    TiXmlDocument document;
    std::string problem;
    // A fatal ASSERT_TRUE returns without a value, so it can't be used in a function that returns
    // a string.
    EXPECT_TRUE(XmlUtils::parseText(document, text, problem, TIXML_ENCODING_UTF8)) << problem;
    const TiXmlElement* root = document.RootElement();
    // GetText looks only at the first child, so <t><e/>after</t> gives null although text follows
    // the element.
    const char* value = root ? root->GetText() : nullptr;
    return value ? value : "(none)";
}

/// The same through the tree parser.
std::string treeText(const std::string& text)
{
    pugi::xml_document document;
    std::string problem;
    EXPECT_TRUE(XmlTree::parse(document, text, problem)) << problem;
    std::string value;
    return XmlTree::elementText(document.document_element(), value) ? value : "(none)";
}

std::string problemOf(const std::string& text)
{
    pugi::xml_document document;
    std::string problem;
    EXPECT_FALSE(XmlTree::parse(document, text, problem)) << text;
    return problem;
}

} // namespace

TEST(XmlTree, TextsReadAsTheGeneralParserReadsThem)
{
    // With TinyXML's default condensing of white space, the third text reads as "a b c d", while a
    // CDATA section keeps its spaces.
    const char* const cases[] = {
        "<t>plain</t>",
        "<t>  leading and trailing  </t>",
        "<t>a\n   b\t\tc\r\nd</t>",
        "<t>a &amp; b &lt;c&gt; &quot;d&quot; &#65;&#x42;</t>",
        "<t><![CDATA[  kept  as   it <stands> ]]></t>",
        "<t>   </t>",
        "<t/>",
        "<t><e/>after</t>",
        "<t>line|break</t>",
        "<t>Gr\xc3\xbc\xc3\x9f"
        "e  aus\n M\xc3\xbcnchen</t>",
    };
    for (const char* text : cases)
        EXPECT_EQ(treeText(text), generalText(text)) << text;
}

TEST(XmlTree, RefusesWhatTheGeneralParserRefusesSayingWhereAndWhat)
{
    struct Case
    {
        std::string text;
        const char* problem;
    } const cases[] = {
        {"<a>\n<b>\n</a>", "Error: "},
        {"<a>\n<b x=\"1\"\n y=\"2\" x=\"3\"/></a>", "Error: an attribute named twice in <b> at line 2"},
        {"", "Error: no root element"},
        {"<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "Error: no root element"},
        {"<a>\n\n<b>unclosed", "at line 3"},
        // The guard's refusals come first, as the general helpers say them.
        {[] {
             // None of the 300 tags is closed either, so getting the depth message shows that the
             // guard ran before the parser.
             std::string nested;
             for (int i = 0; i < 300; ++i)
                 nested += "<b>";
             return nested;
         }(),
         "elements nested deeper than 256 levels at line 1"},
        // This parser starts a name with ':' where TinyXML does not: the guard counts both.
        {[] {
             std::string nested = "<r>";
             for (int i = 0; i < 300; ++i)
                 nested += "<:b>";
             return nested;
         }(),
         "elements nested deeper than 256 levels at line 1"},
        {"<a>\n\xe2<b/></a>", "a broken UTF-8 sequence at line 2"},
    };
    for (const Case& c : cases)
    {
        const std::string problem = problemOf(c.text);
        // Only a part of the message is compared, which leaves the parser's own wording after
        // "Error: " open.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(XmlTree, NodesKnowTheirLineAndSkipTextBetweenElements)
{
    const std::string text = "<a>\n  one<b/>\n  two\n  <c/>\n</a>";
    pugi::xml_document document;
    std::string problem;
    ASSERT_TRUE(XmlTree::parse(document, text, problem)) << problem;
    const pugi::xml_node b = XmlTree::firstElement(document.document_element());
    ASSERT_STREQ(b.name(), "b");
    const pugi::xml_node c = XmlTree::nextElement(b);
    ASSERT_STREQ(c.name(), "c");
    // A missing neighbour comes back as an empty node, which pugixml treats as false; the line
    // break after c doesn't count.
    EXPECT_FALSE(XmlTree::nextElement(c));
    EXPECT_FALSE(XmlTree::firstElement(c));
    // lineOf is given the text the nodes were parsed from. One line break precedes b and three
    // precede c, hence 2 and 4.
    EXPECT_EQ(XmlTree::lineOf(text, b), 2);
    EXPECT_EQ(XmlTree::lineOf(text, c), 4);
}
