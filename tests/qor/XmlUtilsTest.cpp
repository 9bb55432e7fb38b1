/*
 * Checks the XML helpers from single values up to whole files. The first tests cover the
 * conversion of text to bool, int, float and string, and the attribute and element readers that
 * deliver such values. The later ones cover the guard that scans raw text for hazards before
 * TinyXML sees it: findHazard gives the line, checkDepth the wording. loadFile and parseDataText
 * are then fed some of the same hazards; the first reports a refusal by returning false with a
 * problem text, the second by throwing.
 */
#include "qor/XmlUtils.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

/// A parsed document that stays alive with its root element.
struct Xml
{
    explicit Xml(const char* text)
    {
        doc.Parse(text);
        EXPECT_FALSE(doc.Error()) << text;
    }
    const TiXmlElement& root() const { return *doc.RootElement(); }
    // The readers take a pointer because null is a valid argument there and stands for a missing
    // element.
    const TiXmlElement* rootPtr() const { return doc.RootElement(); }

    // TinyXML elements belong to their document, so a pointer from rootPtr() is valid only as long
    // as this member lives.
    TiXmlDocument doc;
};

} // namespace

TEST(XmlUtils, IsTrueIsACaseSensitiveSubstringTest)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // The word may stand anywhere, so "untrue" counts as true, while "tru e" is broken by its
    // space. Null is accepted and gives false.
    const Case cases[] = {
        {"true", true},  {"untrue", true}, {"it is true!", true}, {"false", false}, {"", false},
        {"True", false}, {"TRUE", false},  {"tru e", false},      {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlUtils::isTrue(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(XmlUtils, TransformConvertsPerTargetType)
{
    // The second argument selects the target type. Passing the opposite value here shows that it
    // is not used as the result.
    EXPECT_TRUE(transform(std::string("true"), false));
    EXPECT_FALSE(transform(std::string("false"), true));

    struct IntCase
    {
        const char* text;
        int expected;
    };
    // Conversion skips leading spaces and stops at the first character that doesn't fit, so "3.9"
    // gives 3. Text without a number gives 0, and values out of range are held at the ends of int.
    const IntCase ints[] = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-7", -7},
        {"  42", 42},
        {"3.9", 3},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(transform(std::string(c.text), 0), c.expected) << c.text;

    struct FloatCase
    {
        const char* text;
        float expected;
    };
    // All expected values are exact in binary, so plain equality works without a tolerance.
    const FloatCase floats[] = {
        {"2.5", 2.5f}, {"-0.125m", -0.125f}, {"1e3", 1000.0f}, {"abc", 0.0f}, {"", 0.0f},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(transform(std::string(c.text), 0.0f), c.expected) << c.text;

    EXPECT_EQ(transform(std::string(" any text "), std::string()), " any text ");
}

TEST(XmlUtils, BoolTransformAssertsOnAnyOtherText)
{
    // This is stricter than isTrue, which would take " true". The expected condition keeps its
    // quotes and the leading '!' because the assertion reports its source text, a negated string
    // literal.
    for (const char* text : {"1", "yes", "True", "TRUE", "", " true"})
        EXPECT_ASSERTION(transform(std::string(text), true), "!\"bool transform(const std::string& value, bool)\"");
}

TEST(XmlUtils, ReadAttributeConvertsPresentAttributes)
{
    Xml xml("<animal name='cow' speed='1.5' count='3x' tame='true'/>");
    std::string name;
    float speed = 0.0f;
    int count = 0;
    bool tame = false;
    EXPECT_TRUE(XmlUtils::readAttribute(xml.rootPtr(), "name", &name));
    EXPECT_TRUE(XmlUtils::readAttribute(xml.rootPtr(), "speed", &speed));
    EXPECT_TRUE(XmlUtils::readAttribute(xml.rootPtr(), "count", &count));
    EXPECT_TRUE(XmlUtils::readAttribute(xml.rootPtr(), "tame", &tame));
    EXPECT_EQ(name, "cow");
    EXPECT_EQ(speed, 1.5f);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(tame);

    // Missing attribute or element: false, and the result keeps its value.
    int kept = 17;
    EXPECT_FALSE(XmlUtils::readAttribute(xml.rootPtr(), "weight", &kept));
    EXPECT_FALSE(XmlUtils::readAttribute<int>(nullptr, "count", &kept));
    EXPECT_EQ(kept, 17);
}

TEST(XmlUtils, ReadElementConvertsTextOfTheNamedElementOnly)
{
    Xml xml("<speed>2.25</speed>");
    float speed = 0.0f;
    // The name is matched against the element passed in, not against its children. The match is
    // case-sensitive, so "Speed" below finds nothing.
    EXPECT_TRUE(XmlUtils::readElement(xml.rootPtr(), "speed", &speed));
    EXPECT_EQ(speed, 2.25f);

    float kept = 5.0f;
    EXPECT_FALSE(XmlUtils::readElement(xml.rootPtr(), "weight", &kept));
    EXPECT_FALSE(XmlUtils::readElement(xml.rootPtr(), "Speed", &kept));
    EXPECT_FALSE(XmlUtils::readElement<float>(nullptr, "speed", &kept));
    EXPECT_EQ(kept, 5.0f);

    Xml empty("<name/>");
    std::string name = "before";
    // An empty element counts as present: the result is overwritten with "" and the call returns
    // true, unlike a missing one, which leaves the result alone.
    EXPECT_TRUE(XmlUtils::readElement(empty.rootPtr(), "name", &name));
    EXPECT_EQ(name, "");
}

TEST(XmlUtils, ReadTemplatesThrowWithoutResult)
{
    Xml xml("<speed value='1'>2</speed>");
    EXPECT_QOR_EXCEPTION(XmlUtils::readAttribute<int>(xml.rootPtr(), "value", nullptr), "pResult is NULL");
    EXPECT_QOR_EXCEPTION(XmlUtils::readElement<int>(xml.rootPtr(), "speed", nullptr), "pResult is NULL");
    // A null element alone would just return false. With both pointers null the exception still
    // comes, so the result pointer is checked first.
    EXPECT_QOR_EXCEPTION(XmlUtils::readAttribute<int>(nullptr, "value", nullptr), "pResult is NULL");
}

TEST(XmlUtils, AttributeGettersReturnValueOrThrowNamingTheAttribute)
{
    Xml xml("<effect template='smoke' scale='0.75' />");
    EXPECT_EQ(XmlUtils::getStringAttribute(xml.rootPtr(), "template"), "smoke");
    EXPECT_EQ(XmlUtils::getFloatAttribute(xml.rootPtr(), "scale"), 0.75f);
    // Only a missing attribute throws. "smoke" is present but not a number, and reads as 0.
    EXPECT_EQ(XmlUtils::getFloatAttribute(xml.rootPtr(), "template"), 0.0f);

    EXPECT_QOR_EXCEPTION(XmlUtils::getStringAttribute(xml.rootPtr(), "name"), "Can't get attribute: name");
    EXPECT_QOR_EXCEPTION(XmlUtils::getFloatAttribute(xml.rootPtr(), "size"), "Can't get attribute: size");
    EXPECT_QOR_EXCEPTION(XmlUtils::getStringAttribute(nullptr, "template"), "Can't get attribute: template");
    EXPECT_QOR_EXCEPTION(XmlUtils::getFloatAttribute(nullptr, "scale"), "Can't get attribute: scale");
}

TEST(XmlUtils, NestingDeeperThanTheLimitIsFoundBeforeParsing)
{
    // Nothing gets closed here unless the repeated piece does it, so with a start tag the depth
    // equals the count. The guard works on raw text and needs no well-formed document.
    auto nested = [](int levels, const std::string& open) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        return text;
    };
    const int limit = XmlUtils::kMaxElementDepth;
    struct Case
    {
        const char* what;
        std::string text;
        int line; ///< where the limit is passed; 0: not passed
    };
    const Case cases[] = {
        {"at the limit", nested(limit, "<a>"), 0},
        {"one past it", nested(limit + 1, "<a>"), 1},
        {"one past it on the third line", "<?xml version=\"1.0\"?>\n<!-- a\ncomment -->" + nested(limit + 1, "<a>"), 3},
        {"closed elements", nested(limit * 4, "<a></a>"), 0},
        {"empty elements", nested(limit * 4, "<a x='1'/>"), 0},
        {"quoted brackets", nested(limit * 4, "<a x='>'/>"), 0},
        {"comments and sections", nested(limit * 2, "<!-- <a> --><![CDATA[<a>]]><?pi <a>?><!DOCTYPE x>"), 0},
        {"forty thousand levels", nested(40000, "<tu>"), 1},
        // Markup is skipped only as far as the parser skips it.
        {"instruction without its end", "<activities><?<a>" + nested(limit, "<a>"), 1},
        {"'<' before no name", "<r><1 \"" + nested(limit + 1, "<a>"), 1},
        // The parser reads every byte from 127 up as a letter: 127 starts a name.
        {"names starting with byte 127", "<r>" + nested(limit, "<\x7f>"), 1},
        {"names starting with byte 128", "<r>" + nested(limit, "<\x80\x80>"), 1},
        {"names starting with '_'", "<r>" + nested(limit, "<_>"), 1},
        // The tree parser (language, layouts, scenes) also starts a name with ':'.
        {"names starting with ':'", "<r>" + nested(limit, "<:>"), 1},
        {"declaration ends at its first '>'", "<?xml other='>" + nested(limit + 1, "<a>"), 1},
        {"declaration's version quoted to the end", "<?xml version='>" + nested(limit + 1, "<a>"), 0},
        {"declaration hides closing tags", nested(limit, "<a>") + "<?xml version='</a></a>'?><a>", 1},
        // TinyXML and pugixml end some markup in different places: each reading counts.
        {"declaration's quoted value holding '?>'", "<?xml version=\"?>" + nested(limit + 1, "<a x='1'>"), 1},
        {"declaration's quoted value closing what pugixml sees",
         nested(limit, "<a>") + "<?xml version='?></a></a>'?><a>", 1},
        {"instruction with a '>' before its '?>'", "<r><?pi '><b c=\"?>" + nested(limit, "<a>"), 1},
        {"instruction with a '>' inside a name", "<r><?pi <a>?>" + nested(limit - 1, "<a>"), 0},
        {"comment whose start holds an end", "<r><!--><b c='-->" + nested(limit, "<a>"), 1},
        {"document type with an internal subset", "<!DOCTYPE r [<!ENTITY e '>'>]><r/>", 1},
        {"lead byte over a comment", "<r>\xF0<!--" + nested(limit, "<a>"), 1},
        {"lead byte on the second line", "<r>\n\xE2\x82<a/>", 2},
        {"well-formed characters", "<r>\xE2\x82\xAC\xF0\x9F\x90\x84" + nested(limit - 1, "<a>"), 0},
        {"bytes outside ASCII in a declaration", "<?xml \xEF\xBB\xBFversion='>'?><r/>", 1},
        // The line is where the hazard lies, whatever lines the markup before it spans.
        {"a tag passing the limit over three lines", "<r>\n" + nested(limit - 1, "<a>") + "<a\n x='1'\n>", 4},
        {"bytes outside ASCII on a declaration's second line", "<?xml\nversion='1.0' \xEF\xBB\xBF?>\n<r/>", 2},
        {"lead byte after a quoted line break", "<r>\n<a/>\n<b x='\n'/>\n\xE2\x82<a/>", 5},
    };
    // A line of 0 means no hazard of any kind, so the accepted cases also show that well-formed
    // characters and a document type without a subset raise no alarm.
    for (const Case& c : cases)
        EXPECT_EQ(XmlUtils::findHazard(c.text).line, c.line) << c.what;
}

TEST(XmlUtils, TheGuardSaysWhatItFound)
{
    std::string nested;
    // The <= makes 257 tags, the smallest nesting that is refused.
    for (int i = 0; i <= XmlUtils::kMaxElementDepth; ++i)
        nested += "<a>";
    const struct
    {
        std::string text;
        const char* problem; ///< empty: taken
    } cases[] = {
        {"<r><a/></r>", ""},
        {"<r/>\n" + nested, "elements nested deeper than 256 levels at line 2"},
        {"<r>\n\n\xE2\x82<a/></r>", "a broken UTF-8 sequence at line 3"},
        {"<?xml \xEF\xBB\xBFversion='1.0'?><r/>", "a declaration with bytes outside ASCII at line 1"},
        {"<!DOCTYPE r>\n<!DOCTYPE r [<!ENTITY e 'x'>]>\n<r/>", "a document type with an internal subset at line 2"},
    };
    for (const auto& c : cases)
    {
        // Starts empty in each round, so an accepted text must also leave it empty.
        std::string problem;
        // An empty expected problem stands for acceptance, so it is turned into the expected
        // return value of true.
        EXPECT_EQ(XmlUtils::checkDepth(c.text, problem), *c.problem == '\0') << c.text;
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(XmlUtils, LoadFileRefusesWhatTheParserMustNotSee)
{
    const std::string dir = OrvalenTest::makeTempDir("xmlload");
    const std::string good = dir + "/good.xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(good) << "<root><child a='1'/></root>";
    TiXmlDocument document;
    std::string problem;
    ASSERT_TRUE(XmlUtils::loadFile(document, good, problem)) << problem;
    EXPECT_EQ(document.RootElement()->ValueStr(), "root");

    std::string deep;
    // TinyXML descends into nested elements by recursion, so such depth has to be refused before
    // parsing, or the stack could run out.
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    const std::string deepFile = dir + "/deep.xml";
    std::ofstream(deepFile) << deep;
    const std::string broken = dir + "/broken.xml";
    std::ofstream(broken) << "<root>\n<child></root>";
    const std::string crlf = dir + "/crlf.xml";
    std::ofstream(crlf) << "<root>\r\n<child></root>";
    // Ends inside a four-byte character: the parser read past the text.
    const std::string leadBytes = dir + "/leadbytes.xml";
    std::ofstream(leadBytes) << "<root><X" << std::string(100, '\xf4');
    const std::string folder = dir + "/folder.xml";
    // The directory carries an .xml name, so only its file type can give it away.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    struct Case
    {
        std::string path;
        const char* problem;
    };
    // /dev/zero never reaches an end, so it has to be refused by its type and not by reading it.
    const Case cases[] = {
        {folder, "is a directory, not a file"},
        {"/dev/zero", "is not a regular file"},
        {dir + "/missing.xml", "not found"},
        {deepFile, "elements nested deeper than 256 levels at line 1"},
        {broken, "Error reading end tag. (line 2, column 8)"},
        {crlf, "Error reading end tag. (line 2, column 8)"},
        {leadBytes, "Failed to read Element name (line 1, column 8)"},
    };
    for (const Case& c : cases)
    {
        // A fresh document for each case keeps an earlier parse error from showing up in the next
        // one.
        TiXmlDocument refused;
        EXPECT_FALSE(XmlUtils::loadFile(refused, c.path, problem)) << c.path;
        // problem is shared by all cases, so the exact comparison also shows that each refusal
        // replaces the previous text and doesn't add to it.
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

TEST(XmlUtils, DataTextIsParsedOrRefusedNamingTheFile)
{
    std::string nested;
    for (int i = 0; i <= XmlUtils::kMaxElementDepth; ++i)
        nested += "<a>";
    const struct
    {
        const char* what;
        std::string text;
        // Covers more than zero-length text: a lone \xF4 byte, which holds no element, is taken
        // with this set. A mismatched end tag is refused all the same.
        bool emptyIsFine;
        // The guard's refusals name the kind of file passed in, "flower-bed"; the parser's errors
        // use a general sentence with the file name alone.
        const char* refusal; ///< start of the error, or null when the text is taken
    } cases[] = {
        {"a document", "<beds><bed/></beds>", false, nullptr},
        {"empty where that is fine", "", true, nullptr},
        {"empty where it is not", "", false, "There was an error with the XML file: beds.xml: "},
        {"broken", "<beds><bed></beds>", true, "There was an error with the XML file: beds.xml: "},
        {"too deep", nested, true, "The flower-bed file beds.xml nests elements deeper than 256 at line 1"},
        {"a broken character", "<beds>\n\xF0<bed/></beds>", true,
         "The flower-bed file beds.xml holds a broken UTF-8 sequence at line 2"},
        // The parser steps over a character by its lead byte: a text ending
        // inside one must not be read past its end.
        {"ends inside a character", "<beds a=\"\xF0", true, "There was an error with the XML file: beds.xml: "},
        {"lead byte alone, no element", "\xF4", true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TiXmlDocument document;
        if (!c.refusal)
        {
            EXPECT_NO_THROW(XmlUtils::parseDataText(document, c.text, "beds.xml", "flower-bed", c.emptyIsFine));
            continue;
        }
        try
        {
            XmlUtils::parseDataText(document, c.text, "beds.xml", "flower-bed", c.emptyIsFine);
            ADD_FAILURE() << "taken";
        }
        catch (const QOR::Exception& e)
        {
            // what() can carry more than the message, such as the line on where it was thrown, so
            // the text is searched for and not compared whole.
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}
