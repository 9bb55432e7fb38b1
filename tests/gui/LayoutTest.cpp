/*
 * Feeds layout texts to parseLayout and the resulting LayoutDesc to RlytBuilder, then checks the
 * descriptions, the pane tree and the picture batches that come out. The first tests stop at the
 * parser and run without a fixture; those on LayoutBuild carry on to an OgLayer made by the
 * fixture's platform. Small helpers such as layout, node, pane and picture put the input text
 * together, so a test can spell out just the part it is about. Refused input is checked by the
 * text of the exception, since that is what tells a user which file and which pane to look at.
 */
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/RlytBuilder.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace VelGui;
using namespace GuiTest;

namespace
{
// Reads a whole file from the test data directory. A file that cannot be opened gives an empty
// string and no error here, so a wrong name shows up only in whoever uses the text.
std::string readData(const std::string& name)
{
    std::ifstream in(OrvalenTest::dataDir() + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}

TEST(LayoutFile, ReadsTheGallery)
{
    const LayoutDesc gallery = parseLayout(readData("ui/interface/gallery.ui"), "gallery.ui");
    EXPECT_EQ(gallery.size, Ogre::Vector2(800, 600));
    // Returns a copy of the first pane of that name. The name has to exist in the gallery, because
    // the iterator is dereferenced without comparing it to the end.
    const auto find = [&](const std::string& name) {
        return *std::find_if(gallery.panes.begin(), gallery.panes.end(),
                             [&](const PaneDesc& p) { return p.name == name; });
    };
    EXPECT_TRUE(std::none_of(gallery.panes.begin(), gallery.panes.end(),
                             [](const PaneDesc& p) { return p.kind == "Bounding"; }));
    const PaneDesc window = find("window_main");
    EXPECT_EQ(window.texture, "panel");
    EXPECT_EQ(window.atlas, "gallery.dds");
    // A fatal check, since the next two lines index the second animation.
    ASSERT_EQ(window.animations.size(), 2u);
    EXPECT_EQ(window.animations[1].name, "a_hide");
    EXPECT_EQ(window.animations[1].startFrame, 10);
    const PaneDesc title = find("title");
    EXPECT_EQ(title.textBox.font, "DejaVuSans");
    EXPECT_EQ(title.textBox.text, "Gallery");
    EXPECT_EQ(title.textBox.horizontal, "Center");
    // Text colours are expected as fractions of 255, so 160 becomes about 0.627. The alpha of
    // star_3 further down is compared with a plain 200 instead, so the two are not on one scale.
    EXPECT_FLOAT_EQ(title.textBox.bottomColour.b, 160.0f / 255.0f);
    const PaneDesc star = find("star_3");
    EXPECT_FALSE(star.pickable);
    EXPECT_EQ(star.alpha, 200);
    EXPECT_TRUE(star.influencedAlpha);
    EXPECT_EQ(find("modal_text").comment, "gallery/modal");
    EXPECT_EQ(find("star_2").rotation, 15);
    EXPECT_EQ(gallery.tree.name, "RootPane");
    // Fatal for the same reason as above: the line after it reaches into the first child.
    ASSERT_EQ(gallery.tree.children.size(), 3u);
    EXPECT_EQ(gallery.tree.children[0].children.size(), 12u);
}

TEST(LayoutFile, ElementAnimationEntries)
{
    // An entry is start frame, end frame and speed. Exactly three numbers are needed: with two,
    // with four or with letters the whole entry falls back to zeros, and no number that could be
    // read is kept. Such an entry does not throw.
    const std::pair<const char*, std::array<float, 3>> cases[] = {{"0 10 1", {0, 10, 1}},
                                                                  {"5 20 0.5", {5, 20, 0.5f}},
                                                                  {"0 10", {0, 0, 0}},
                                                                  {"1 2 3 4", {0, 0, 0}},
                                                                  {"a b c", {0, 0, 0}}};
    for (const auto& c : cases)
    {
        const ElementAnimation a = parseElementAnimation("a_show", c.first);
        EXPECT_EQ(a.startFrame, c.second[0]) << c.first;
        EXPECT_EQ(a.endFrame, c.second[1]) << c.first;
        EXPECT_EQ(a.speed, c.second[2]) << c.first;
    }
}

TEST(LayoutFile, ATextEndingInsideACharacterIsNotReadPastItsEnd)
{
    // The text ends inside a three-byte character of a comment; the bytes
    // after it in memory would close the comment before a good document, as
    // the parser steps over a character by its lead byte alone.
    std::string text = "<!--\xec" + std::string("\0\0-->", 5) + readData("ui/interface/gallery.ui");
    // Five bytes are the four that open the comment and the lead byte 0xEC. Shrinking the string
    // leaves the bytes behind it in its buffer: two zeros, which a three-byte step would swallow,
    // and then the end of the comment.
    text.resize(5);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the message begins with this prefix.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { parseLayout(text, "l.ui"); }).rfind("Bad layout file l.ui: ", 0), 0u);
}

TEST(LayoutFile, BadLayoutsAreRefusedNamingFileAndPane)
{
    // A pane the parser accepts, used where the fault lies elsewhere in the text. Some rows damage
    // a valid text by replacing characters: putting x="1x over the four characters x="1 leaves the
    // old 0 standing, so the size reads 1x0. That is why the expected message of that row ends
    // after 1x without a closing quote.
    const std::string good = pane("Null", "p", 10, 10);
    struct Case
    {
        const char* what;
        std::string text;
        // A part of the message, not the whole of it. Rows that give only the file prefix accept
        // whatever reason follows.
        const char* expected;
    } cases[] = {
        {"truncated", layout(good, node("p")).substr(0, 120), "Bad layout file l.ui: "},
        {"no layout element", "<doc><head/></doc>", "missing second child of the document element"},
        {"no screen setting", "<doc><head/><body><layout><panes/><tree><n/></tree></layout></body></doc>",
         "missing screen setting"},
        {"visible true", layout(pane("Null", "p", 10, 10, 0, 0, "", " visible=\"true\""), ""),
         "Bad layout file l.ui, pane p: \"visible\" is true"},
        {"a bad alpha", layout(pane("Null", "p", 10, 10, 0, 0, "", " alpha=\"300\""), ""), "pane p: \"alpha\" is not"},
        {"unsupported kind", layout(pane("Window", "w", 10, 10), ""), "pane w: Unsupported Pane kind: Window"},
        {"a number that is not one",
         layout(good + pane("Null", "q", 10, 10).replace(pane("Null", "q", 10, 10).find("x=\"10"), 4, "x=\"1x"), ""),
         "pane q: size is not a number: '1x"},
        {"too many numbers",
         layout("<pane kind=\"Null\" name=\"r\"><c/><a h=\"Left\" v=\"Top\"/><t x=\"1\" y=\"2\" z=\"3\" "
                "w=\"4\"/></pane>",
                ""),
         "pane r: translate has more than 3 numbers"},
        {"missing size",
         layout("<pane kind=\"Null\" name=\"s\"><c/><a h=\"Left\" v=\"Top\"/><t/><r/><s x=\"1\" y=\"1\"/></pane>", ""),
         "pane s: missing size"},
        {"a picture without texture", layout(pane("Picture", "p", 10, 10, 0, 0, "<picture><material/></picture>"), ""),
         "pane p: a picture without material/texMap"},
        {"an atlas entry without a name",
         layout(pane("Null", "p", 10, 10, 0, 0, "<userData><e key=\"atlas\"/></userData>"), ""),
         "an \"atlas\" entry without a name"},
        {"a tree node without a name", layout(good, "<node/>"), "a tree node without a pane name"},
        {"a zero layout size", layout(good, "").replace(layout(good, "").find("x=\"800\""), 7, "x=\"0\""),
         "the layout size is not positive"},
    };
    for (const Case& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { parseLayout(c.text, "l.ui"); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
}

TEST(LayoutFile, NestingHiddenBehindADeclarationIsRefusedNamingTheFile)
{
    // pugixml ends the declaration at its first "?>", TinyXML at the quote
    // closing its version, which a layout written in single quotes lacks.
    for (const int levels : {300, 50000})
    {
        // Both depths lie above the limit of 256, one slightly and one by far, and must end in the
        // same message.
        std::string tree;
        for (int i = 0; i < levels; ++i)
            tree += "<node name='p'>";
        for (int i = 0; i < levels; ++i)
            tree += "</node>";
        std::string text = layout(pane("Null", "p", 10, 10), tree);
        // This has to happen before the declaration is put in front. Afterwards the quote inside
        // the declaration is the only double quote in the text, so nothing closes it.
        std::replace(text.begin(), text.end(), '"', '\'');
        text = "<?xml version=\"?>\n" + text;
        EXPECT_EQ(OrvalenTest::qorMessage([&] { parseLayout(text, "l.ui"); }),
                  "Bad layout file l.ui: elements nested deeper than 256 levels at line 2")
            << levels;
    }
}

namespace
{
using LayoutBuild = GuiFixture;
}

TEST_F(LayoutBuild, TheTreeDecidesWhatIsAttached)
{
    // The pane list holds a name twice, at x 1 and x 2, a Bounding pane, and two pictures that
    // differ in the order of picture and user data. Being listed does not attach a pane; the tree
    // in the next statement does that.
    const std::string panes =
        pane("Null", "dup", 10, 10, 1, 0) + pane("Null", "dup", 10, 10, 2, 0) + pane("Null", "child", 5, 5) +
        pane("Bounding", "box", 10, 10) + pane("Null", "lost", 5, 5) +
        pane("Picture", "early", 10, 10, 0, 0, userData("") + picture("panel")) +
        pane("Picture", "late", 10, 10, 0, 0, picture("star_full") + userData(anim("a_show", "0 1 1")));
    // The tree asks for more than can be attached: "missing" has no pane, and "child" is named a
    // second time at the top although it already sits under "dup". Neither stops the build.
    OgLayer* layer = build(layout(panes, node("dup", node("child")) + node("box", node("lost")) + node("early") +
                                             node("late") + node("missing") + node("child")));
    Element* root = layer->getRoot();
    EXPECT_EQ(root->getName(), "RootPane");
    Element* dup = root->findChild("dup", false, false);
    // Fatal, because the checks below call through this pointer.
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->getPosition().x, 2) << "the later of two panes of one name";
    EXPECT_TRUE(dup->findChild("child", false, false)) << "a pane named twice stays where it was first put";
    EXPECT_FALSE(root->findChild("lost", true, false)) << "a Bounding pane drops its subtree";
    EXPECT_EQ(toPictureElement(root->findChild("early", false, false))->getPicture(), "")
        << "user data first: the picture is not read";
    // The same parts in the other order: with the picture ahead of the user data it is read.
    EXPECT_EQ(toPictureElement(root->findChild("late", false, false))->getPicture(), "star_full");
    // The three are dup, early and late. The Bounding pane, the missing one and the repeated child
    // add nothing to the root.
    EXPECT_EQ(root->getPane()->getChildren().size(), 3u);
}

TEST_F(LayoutBuild, UnknownPicturesAndAtlasesNameTheFileAndPane)
{
    // The user data comes after the picture on purpose: the other way round the picture would not
    // be read, and the unknown name would go unnoticed.
    EXPECT_EQ(OrvalenTest::qorMessage(
                  [&] { build(layout(pane("Picture", "p", 10, 10, 0, 0, picture("nothing") + userData("")), "")); }),
              "Layout test.ui, pane p: Texture nothing was not found in atlas texture.");
    // Here the picture is known and the atlas is not. The layer's own message is kept and only
    // gets the file and pane put before it.
    EXPECT_EQ(OrvalenTest::qorMessage([&] {
                  build(layout(pane("Picture", "p", 10, 10, 0, 0,
                                    picture("panel") + "<userData><e key=\"atlas\">other.dds</e></userData>"),
                               ""));
              }),
              "Layout test.ui, pane p: OgLayer::getAtlasId texture not found");
}

TEST_F(LayoutBuild, APictureOfAnAtlasDrawnIntoLaterStartsBlankAndTakesItsPictureOnceDrawn)
{
    // The portraits' atlas holds nothing until the game draws into it; a still unknown picture of a
    // filled atlas is refused as before.
    OgLayer* layer = static_cast<OgLayer*>(mPlatform->newLayer());
    // The order of this list gives the index of each batch: the gallery is 0 and the portraits are
    // 1, the number used below to reach the portraits' batch.
    layer->setAtlases({kAtlas, "interface_portraits"});
    VelGui::RlytBuilder builder(mPlatform.get(), nullptr);
    builder.setLayer(layer);
    const std::string text =
        layout(pane("Picture", "face", 10, 10, 0, 0,
                    picture("17") + "<userData><entry key=\"atlas\">interface_portraits</entry></userData>"),
               node("face"));
    // The picture "17" has no rectangle yet, so this is the call that would throw if the atlas
    // were treated like a filled one.
    ASSERT_NO_THROW(builder.build(VelGui::parseLayout(text, "face.ui"), "face.ui"));
    VelGui::PictureElement* face = VelGui::toPictureElement(layer->getRoot()->findChild("face", true, false));
    // Until the atlas knows the name, the element reports an empty picture and not the name from
    // the layout.
    EXPECT_EQ(face->getPicture(), "");
    // Stands in for the game drawing a portrait: it registers the name with a rectangle of the
    // texture. It comes before setPicture so that the name can be found there.
    layer->getRenderableLayer(1)->addAtlasTexture("17", Ogre::FloatRect(0.0f, 0.0f, 0.5f, 0.5f));
    face->setPicture("17");
    EXPECT_EQ(face->getPicture(), "17");
}

TEST_F(LayoutBuild, AtlasesAreFoundByTheirNameInAnyCase)
{
    OgLayer* layer = build(layout("", ""));
    // The stored name is gallery.dds; the lookup takes it with or without the extension.
    EXPECT_EQ(layer->getAtlasId("gallery"), 0);
    EXPECT_EQ(layer->getAtlasId("gallery.dds"), 0);
    // The name asked for is not lowered: capitals throw, even though the same atlas in small
    // letters is found.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { layer->getAtlasId("GALLERY"); }), "OgLayer::getAtlasId texture not found");
    OgLayer* upper = static_cast<OgLayer*>(mPlatform->newLayer());
    // An atlas is checked as soon as it is set. The file looked for is the one with its
    // coordinates, so the message names missing.txt and not the texture.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { upper->setAtlases({"missing.dds"}); }), "Could not find file: missing.txt");
}

TEST_F(LayoutBuild, BatchesGrowAndRefuseTooManyQuads)
{
    // Needs a layer with exactly one atlas, since the last check relies on index 1 being out of
    // range.
    OgLayer* layer = build(layout("", ""));
    RenderableLayer* batch = layer->getRenderableLayer(0);
    const Ogre::ColourValue colours[4];
    for (int i = 0; i < 101; ++i)
        batch->addQuad(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2(4, 4), Ogre::Matrix3::IDENTITY, colours,
                       Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE);
    batch->ensureBuffers();
    // Growing reserves twice what is needed at that moment: 101 quads give room for 202.
    EXPECT_EQ(batch->getCapacity(), 202u);
    // Starts at the present count, so the batch ends up exactly full and not 101 quads over.
    for (std::size_t i = batch->getQuads().size(); i < RenderableLayer::kMaxQuads; ++i)
        batch->addQuad(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2(4, 4), Ogre::Matrix3::IDENTITY, colours,
                       Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE);
    batch->ensureBuffers();
    // Writing a completely full batch has to work, as the limit itself is still allowed.
    batch->writeVertices();
    // Doubling stops at the limit: 16384 quads get a capacity of 16384, not 32768.
    EXPECT_EQ(batch->getCapacity(), RenderableLayer::kMaxQuads);
    // The quad after the last permitted one is refused when it is added, before any buffer is
    // touched.
    const std::string message = OrvalenTest::qorMessage([&] {
        batch->addQuad(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2(4, 4), Ogre::Matrix3::IDENTITY, colours,
                       Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE);
    });
    EXPECT_NE(message.find("more than 16384 pictures on one atlas"), std::string::npos) << message;
    EXPECT_ASSERTION(layer->getRenderableLayer(1), "index >= 0 && index < (int)mRenderableLayer.size()");
}

TEST_F(LayoutBuild, WhollyTransparentPicturesAreNotDrawn)
{
    // The layers blend by alpha: a picture of no alpha at any corner, its
    // own or its parent's, would change no pixel.
    struct Case
    {
        const char* what;
        float alpha;       ///< the picture's own
        float parentAlpha; ///< the parent's, which the picture takes on
        float cornerAlpha; ///< the picture's right-top corner
        bool drawn;
    } cases[] = {
        {"shown", 1.0f, 1.0f, 1.0f, true},
        {"fading in", 0.01f, 1.0f, 1.0f, true},
        {"faded out", 0.0f, 1.0f, 1.0f, false},
        {"under a faded-out parent", 1.0f, 0.0f, 1.0f, false},
        {"one corner of no alpha", 1.0f, 1.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        // "sky" is the picture under test and hangs below the parent. "logo" hangs at the root and
        // is left alone, so it is drawn in each case and shows that the layer was filled at all.
        const std::string panes = pane("Null", "parent", 40, 40) +
                                  pane("Picture", "sky", 20, 20, 0, 0, picture("panel")) +
                                  pane("Picture", "logo", 10, 10, 0, 0, picture("star_full"));
        // A new layer for each case, so no quads or colours are carried over from the case before.
        OgLayer* layer = build(layout(panes, node("parent", node("sky")) + node("logo")));
        Element* parent = layer->getRoot()->findChild("parent", false, false);
        OgPane* sky = layer->getRoot()->findChild("sky", true, false)->getPane();
        // Makes the parent hand its alpha on; the row with the faded-out parent depends on it.
        parent->setInfluencedAlpha(true);
        parent->getPane()->setAlpha(c.parentAlpha);
        sky->setAlpha(c.alpha);
        // Only the alpha of this corner is replaced, its colour is kept. In the row "faded out"
        // the corner is set to 1 while the picture's own alpha is 0, and the picture must still be
        // left out.
        Ogre::ColourValue corner = sky->getCornerColour(OgPane::RIGHT_TOP);
        corner.a = c.cornerAlpha;
        sky->setCornerColour(OgPane::RIGHT_TOP, corner);
        layer->fillQueue(nullptr);
        // Two quads are sky and logo, one is logo alone.
        EXPECT_EQ(layer->getRenderableLayer(0)->getQuads().size(), c.drawn ? 2u : 1u) << c.what;
    }
}

TEST_F(LayoutBuild, ClonedLayersKeepTheirMaterialsApart)
{
    OgLayer* source =
        build(layout(pane("Null", "group", 10, 10) + pane("Null", "inner", 5, 5), node("group", node("inner"))));
    OgLayer* clone = mPlatform->cloneLayer(source, "inner");
    // Source and clone use the same atlas, so equal material names would mean one shared material,
    // and a change made for one layer would show in the other.
    const std::string a = source->getRenderableLayer(0)->getMaterial()->getName();
    const std::string b = clone->getRenderableLayer(0)->getMaterial()->getName();
    EXPECT_NE(a, b);
    // The atlas name stays at the front of the material's name; what sets the two apart comes
    // after it.
    EXPECT_EQ(a.find("gallery.dds_material"), 0u);
}

TEST_F(LayoutBuild, DataTheLayerCouldNotDrawIsRefusedWhenTheLayoutLoads)
{
    // Complete except for its font, so the font is the only reason left to refuse it.
    const std::string textBox =
        "<textBox font=\"NoSuchFont\"><fontSize x=\"24\" y=\"24\"/><text>hello</text>"
        "<topColour/><bottomColour/><alignment horizontal=\"Left\" vertical=\"Top\"/></textBox>";
    EXPECT_EQ(OrvalenTest::qorMessage([&] { build(layout(pane("TextBox", "label", 100, 20, 0, 0, textBox), "")); }),
              "Layout test.ui, pane label: Font NoSuchFont has no entry in the font size file fonts.sizes");

    // One batch draws at most 16,384 pictures, counted per atlas and per pane name.
    const auto pictures = [](std::size_t count, const std::string& last) {
        // Builds the description directly, without going through text. The tree stays empty, so
        // the limit is applied to the listed panes, whether or not they are attached.
        LayoutDesc desc;
        desc.size = Ogre::Vector2(800, 600);
        for (std::size_t i = 0; i < count; ++i)
        {
            PaneDesc pane;
            pane.kind = "Picture";
            // The names run p0, p1 and so on, and only the final pane takes the given name.
            // Passing "p0" therefore repeats the first name.
            pane.name = i + 1 == count ? last : "p" + std::to_string(i);
            desc.panes.push_back(pane);
        }
        return desc;
    };
    const auto buildDesc = [&](const LayoutDesc& desc) {
        // Does the fixture's work by hand because the input is a finished description and not a
        // text. The panes name no atlas, and the message below shows that they count towards
        // gallery.dds.
        OgLayer* layer = static_cast<OgLayer*>(mPlatform->newLayer());
        layer->setAtlases({kAtlas});
        RlytBuilder builder(mPlatform.get(), nullptr);
        builder.setLayer(layer);
        builder.build(desc, "crowded.ui");
        return layer;
    };
    const std::size_t limit = RenderableLayer::kMaxQuads;
    // 16385 different names, one more than a batch can hold.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { buildDesc(pictures(limit + 1, "one more")); }),
              "Layout crowded.ui: more than 16384 pictures on the atlas gallery.dds");
    // A pane named again replaces the first, so this one holds exactly the limit.
    EXPECT_NO_THROW(buildDesc(pictures(limit + 1, "p0")));
}
