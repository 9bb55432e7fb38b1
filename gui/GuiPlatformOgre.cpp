/*
 * Turns XML layout files into trees of GUI elements on Ogre-backed layers. A file's text goes
 * through LayoutReader into a plain LayoutDesc. RlytBuilder then makes the described panes through
 * the platform's create functions and hangs them under a root according to the layout's tree.
 * GuiPlatformOgre starts this in buildLayout and can use descriptions and animations that were
 * read beforehand, found by their full file path. The scene node and viewport must be set before a
 * layout is built, and a layout's animation comes after its panes because it is attached to the
 * root's pane.
 */
#include "gui/GuiPlatformOgre.h"

#include "game/core/Language.h"
#include "gui/Hint.h"
#include "gui/LayoutAnimation.h"
#include "gui/OgAnimPicture.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "gui/RlytBuilder.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlTree.h"
#include "qor/XmlUtils.h"

#include <OgreException.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace VelGui
{

namespace
{
/** Whether the picture draws from an atlas that is drawn into while the
    game runs (the workers' portraits) and holds no picture yet: such a
    picture starts blank, and its window gives it a picture once one is drawn. */
bool drawnLater(const PictureElement* picture)
{
    // The casts give null for a pane or layer of another implementation, and the answer is then
    // false, so its texture is set at once. buildPane asks this only after it has given the
    // element its atlas, because the answer depends on the pane's atlas index.
    const OgPicture* pane = dynamic_cast<const OgPicture*>(picture->getPane());
    const OgLayer* layer = dynamic_cast<const OgLayer*>(picture->getLayer());
    return pane && layer && layer->getRenderableLayer(pane->getAtlasIndex())->isEmpty();
}

/// The render queue group of every layer.

// ---------------------------------------------------------------- layout reading

/// The tree's root element lies under the document's root, its second child, the layout and the hierarchy.
const int kTreeRootDepth = 5;

/// Reads one layout file; every refusal names the file and the element it stopped at.
class LayoutReader
{
public:
    explicit LayoutReader(const std::string& file) : mFile(file) {}

    LayoutDesc read(const std::string& text);

private:
    // The pane is named only while mPane is filled, from the moment readPane knows the name until
    // read clears it. A refusal about the screen setting or the hierarchy therefore names the file
    // alone. As it does not return, callers such as boolean can end on it without a value.
    [[noreturn]] void refuse(const std::string& what) const
    {
        QOR_THROW("Bad layout file " + mFile + (mPane.empty() ? "" : ", pane " + QOR::clipText(mPane)) + ": " + what);
    }

    pugi::xml_node child(const pugi::xml_node& parent, int position, const char* what) const;
    pugi::xml_node optionalChild(const pugi::xml_node& parent, int position) const;
    float number(const char* text, const std::string& what) const;
    int integer(const char* text, const std::string& what, int lo, int hi) const;
    /// Reads up to `count` numbers from the attributes, in document order, into `out`.
    int numbers(const pugi::xml_node& element, float* out, int count, const std::string& what) const;
    void colour(const pugi::xml_node& element, Ogre::ColourValue& out, const std::string& what) const;
    bool boolean(const char* text, const std::string& what) const;
    void readPane(const pugi::xml_node& element, PaneDesc& pane);
    void readUserData(const pugi::xml_node& element, PaneDesc& pane);
    void readPicture(const pugi::xml_node& element, PaneDesc& pane);
    void readTextBox(const pugi::xml_node& element, PaneDesc& pane);
    void readTree(const pugi::xml_node& element, TreeDesc& node, int depth);

    std::string mFile;
    std::string mPane;                   ///< the pane being read, for messages
    const std::string* mpText = nullptr; ///< the text being read, for the lines of messages
};

// Positions count from 1: position 3 takes the first element and steps on twice. When the elements
// run out the loop stops early and the null node is returned, which callers test for.
pugi::xml_node LayoutReader::optionalChild(const pugi::xml_node& parent, int position) const
{
    pugi::xml_node element = XmlTree::firstElement(parent);
    for (int i = 1; element && i < position; ++i)
        element = XmlTree::nextElement(element);
    return element;
}

// Elements are found by position and their tag names are not checked here, so an element left out
// of a file shifts the ones after it. `what` serves only the message.
pugi::xml_node LayoutReader::child(const pugi::xml_node& parent, int position, const char* what) const
{
    const pugi::xml_node element = optionalChild(parent, position);
    if (!element)
        refuse(std::string("missing ") + what);
    return element;
}

// The whole attribute must be one number: "12px" stops at the p and is refused, and so is an empty
// text, where strtof does not move. The finite check catches "nan", "inf" and values too large for
// a float, such as 1e999.
float LayoutReader::number(const char* text, const std::string& what) const
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value))
        refuse(what + " is not a number: '" + QOR::clipText(text) + "'");
    return value;
}

// "12.5" is refused at the point. On overflow strtol returns the nearest end of long's range,
// which the bounds refuse unless a bound is that very value, and since both bounds are ints the
// cast loses nothing.
int LayoutReader::integer(const char* text, const std::string& what, int lo, int hi) const
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lo || value > hi)
        refuse(what + " is not a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + ": '" +
               QOR::clipText(text) + "'");
    return static_cast<int>(value);
}

// Attribute names are ignored and only their order counts. Fewer than `count` is no error: the
// rest of `out` keeps the caller's defaults, and the returned count lets readPane insist on both
// numbers of a scale or size. `out` must have room for `count` floats.
int LayoutReader::numbers(const pugi::xml_node& element, float* out, int count, const std::string& what) const
{
    int i = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++i)
    {
        if (i >= count)
            refuse(what + " has more than " + std::to_string(count) + " numbers");
        out[i] = number(a.value(), what);
    }
    return i;
}

// Scales 0..255 to 0..1 in the order red, green, blue, alpha, so 51 becomes 0.2. With fewer than
// four attributes the remaining channels keep what `out` already held.
void LayoutReader::colour(const pugi::xml_node& element, Ogre::ColourValue& out, const std::string& what) const
{
    int i = 0;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++i)
    {
        if (i >= 4)
            refuse(what + " has more than four numbers");
        const float value = number(a.value(), what);
        if (value < 0.0f || value > 255.0f)
            refuse(what + " is outside 0..255");
        out[static_cast<std::size_t>(i)] = value / 255.0f;
    }
}

// Only these two lower-case spellings pass; "True" or "1" is refused rather than taken as false.
bool LayoutReader::boolean(const char* text, const std::string& what) const
{
    const std::string value(text);
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    refuse(what + " is neither true nor false: '" + QOR::clipText(value) + "'");
}

// Finds the pane set, hierarchy and screen setting first, so a file lacking one of them is refused
// before any pane is read. The panes come next as a flat list, and the tree that refers to them by
// name comes last.
LayoutDesc LayoutReader::read(const std::string& text)
{
    pugi::xml_document document;
    std::string problem;
    if (!XmlTree::parse(document, text, problem))
        refuse(problem);
    // Borrowed from the caller for the length of this read: readTree needs the text to work out a
    // line number when the nesting is too deep.
    mpText = &text;
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node layout = child(child(root, 2, "second child of the document element"), 1, "layout element");
    const pugi::xml_node paneSet = child(layout, 1, "pane set");
    const pugi::xml_node hierarchy = child(layout, 2, "pane hierarchy");
    const pugi::xml_node screen = child(layout, 4, "screen setting");

    LayoutDesc desc;
    // A number missing from the layout size stays 1; one that is given must be above zero.
    float size[2] = {1.0f, 1.0f};
    numbers(child(screen, 1, "layout size"), size, 2, "layout size");
    if (!(size[0] > 0.0f) || !(size[1] > 0.0f))
        refuse("the layout size is not positive");
    desc.size = Ogre::Vector2(size[0], size[1]);

    // Room for every pane at once: a large layout's descriptions would
    // otherwise be copied to ever larger blocks as they come.
    std::size_t paneCount = 0;
    for (pugi::xml_node element = XmlTree::firstElement(paneSet); element; element = XmlTree::nextElement(element))
        ++paneCount;
    // The count includes the Bounding panes skipped below, so the room may be more than is filled
    // but not less.
    desc.panes.reserve(paneCount);
    for (pugi::xml_node element = XmlTree::firstElement(paneSet); element; element = XmlTree::nextElement(element))
    {
        const pugi::xml_attribute kind = element.first_attribute();
        if (!kind)
            refuse("a pane without a kind");
        // A skipped pane gets no description. If the hierarchy names it and no other pane bears
        // that name, buildTree passes over that node and everything under it.
        if (std::strcmp(kind.value(), "Bounding") == 0)
            continue;
        desc.panes.emplace_back();
        readPane(element, desc.panes.back());
        // From here on a refusal must not blame the pane that was just read without trouble.
        mPane.clear();
    }
    const pugi::xml_node treeRoot = XmlTree::firstElement(hierarchy);
    if (!treeRoot)
        refuse("the pane hierarchy has no tree root");
    // The root's name is optional, unlike those of the nodes below it. buildTree does not look it
    // up: this node's children go straight under the RootPane that the builder makes.
    if (const pugi::xml_attribute name = treeRoot.first_attribute())
        desc.tree.name = name.value();
    readTree(treeRoot, desc.tree, kTreeRootDepth);
    return desc;
}

// Expects a first attribute, which read has checked. The first six child elements are fixed by
// position: comment, anchor, translate, rotate, scale and size. All six must be there, while what
// follows them is optional.
void LayoutReader::readPane(const pugi::xml_node& element, PaneDesc& pane)
{
    const pugi::xml_attribute kind = element.first_attribute();
    const pugi::xml_attribute name = kind.next_attribute();
    if (!name)
        refuse("a pane without a name");
    pane.kind = kind.value();
    pane.name = name.value();
    // Set as soon as the name is known, so that the refusals below can name the pane.
    mPane = pane.name;
    if (pane.kind != "Picture" && pane.kind != "TextBox" && pane.kind != "Null")
        refuse("Unsupported Pane kind: " + QOR::clipText(pane.kind));

    // A "visible" of false does not hide the pane: it only makes it unpickable, which buildPane
    // passes on to the element. Leaving the attribute out is the way to keep a pane pickable.
    if (const pugi::xml_attribute visible = element.attribute("visible"))
    {
        if (boolean(visible.value(), "\"visible\""))
            refuse("\"visible\" is true; only false is allowed");
        pane.pickable = false;
    }
    // The has-flags record that the attribute was given, so buildPane can leave an element's own
    // setting alone when it was not. The alpha stays a whole number here and is divided by 255
    // when the element is built.
    if (const pugi::xml_attribute influenced = element.attribute("influencedAlpha"))
    {
        pane.hasInfluencedAlpha = true;
        pane.influencedAlpha = boolean(influenced.value(), "\"influencedAlpha\"");
    }
    if (const pugi::xml_attribute alpha = element.attribute("alpha"))
    {
        pane.hasAlpha = true;
        pane.alpha = integer(alpha.value(), "\"alpha\"", 0, 255);
    }

    // The element must be present but its text may be empty. For a text box a non-empty comment is
    // the key its text is translated by, and it takes precedence over the text in the file.
    XmlTree::elementText(child(element, 1, "comment"), pane.comment);
    const pugi::xml_node anchor = child(element, 2, "anchor");
    const pugi::xml_attribute horizontal = anchor.first_attribute();
    if (!horizontal || !horizontal.next_attribute())
        refuse("the anchor needs two values");
    pane.anchorH = horizontal.value();
    pane.anchorV = horizontal.next_attribute().value();

    // Layouts are flat: the third number is checked if given, but only x and y are kept.
    float translate[3] = {0.0f, 0.0f, 0.0f};
    numbers(child(element, 3, "translate"), translate, 3, "translate");
    pane.position = Ogre::Vector2(translate[0], translate[1]);
    // Only the turn about the third axis is kept, so the numbers 0, 0, 90 give a rotation of 90.
    // With fewer than three numbers the rotation is 0.
    float rotate[3] = {0.0f, 0.0f, 0.0f};
    numbers(child(element, 4, "rotate"), rotate, 3, "rotate");
    pane.rotation = rotate[2];
    float scale[2] = {1.0f, 1.0f};
    // Unlike translate and rotate, scale and size must have both numbers, so the defaults of 1
    // above do not reach the pane.
    if (numbers(child(element, 5, "scale"), scale, 2, "scale") != 2)
        refuse("scale needs two numbers");
    pane.scale = Ogre::Vector2(scale[0], scale[1]);
    float size[2] = {1.0f, 1.0f};
    if (numbers(child(element, 6, "size"), size, 2, "size") != 2)
        refuse("size needs two numbers");
    pane.size = Ogre::Vector2(size[0], size[1]);

    // The seventh element is either the user data, which ends the pane, or the content of its
    // kind, with user data optionally following. Content is read only when its tag fits the pane's
    // kind. Otherwise hasKind is not set here, and the pane's content is left out of the
    // description.
    const pugi::xml_node seventh = optionalChild(element, 7);
    if (!seventh)
        return;
    if (std::strcmp(seventh.name(), "userData") == 0)
    {
        readUserData(seventh, pane);
        return;
    }
    if (const pugi::xml_node userData = XmlTree::nextElement(seventh))
        readUserData(userData, pane);
    if (std::strcmp(seventh.name(), "picture") == 0 && pane.kind == "Picture")
        readPicture(seventh, pane);
    else if (std::strcmp(seventh.name(), "textBox") == 0 && pane.kind == "TextBox")
        readTextBox(seventh, pane);
}

ElementAnimation parseElementAnimationValue(const std::string& name, const std::string& value)
{
    return parseElementAnimation(name, value);
}

// Keys starting with "a_" become animations in document order, with the prefix kept in their
// names; those without text are skipped. If "atlas" occurs more than once the last one holds.
// Other keys are ignored, so a file may carry user data meant for something else.
void LayoutReader::readUserData(const pugi::xml_node& element, PaneDesc& pane)
{
    for (pugi::xml_node entry = XmlTree::firstElement(element); entry; entry = XmlTree::nextElement(entry))
    {
        const pugi::xml_attribute key = entry.first_attribute();
        if (!key)
            refuse("a user-data entry without a key");
        const char* name = key.value();
        std::string text;
        const bool hasText = XmlTree::elementText(entry, text);
        if (std::strncmp(name, "a_", 2) == 0)
        {
            if (hasText)
                pane.animations.push_back(parseElementAnimationValue(name, text));
        }
        else if (std::strcmp(name, "atlas") == 0)
        {
            if (text.empty())
                refuse("an \"atlas\" entry without a name");
            pane.atlas = text;
        }
    }
}

void LayoutReader::readPicture(const pugi::xml_node& element, PaneDesc& pane)
{
    // pugixml returns null nodes and attributes along a broken chain, so a missing material,
    // texMap or attribute all end in the same refusal. The attribute is taken by position,
    // whatever its name.
    const pugi::xml_attribute texture = element.child("material").child("texMap").first_attribute();
    if (!texture)
        refuse("a picture without material/texMap");
    pane.texture = texture.value();
    pane.hasKind = true;
}

void LayoutReader::readTextBox(const pugi::xml_node& element, PaneDesc& pane)
{
    TextBoxDesc& box = pane.textBox;
    // The font must be the first attribute, while the two spacings are looked up by name and may
    // be left out.
    const pugi::xml_attribute font = element.first_attribute();
    if (!font || !*font.value())
        refuse("a text box without a font");
    box.font = font.value();
    if (const pugi::xml_attribute charSpace = element.attribute("charSpace"))
        box.charSpace = integer(charSpace.value(), "\"charSpace\"", -1000, 1000);
    if (const pugi::xml_attribute lineSpace = element.attribute("lineSpace"))
        box.lineSpace = integer(lineSpace.value(), "\"lineSpace\"", -1000, 1000);

    // The font size element must be present and hold at most two numbers, but the values do not go
    // into the description.
    float fontSize[2] = {0.0f, 0.0f};
    numbers(child(element, 1, "font size"), fontSize, 2, "font size");
    const pugi::xml_node text = child(element, 2, "text");
    // When the first child is an element, its tag name becomes the text: a child element called
    // abc gives "abc". Any other first child gives its condensed text. Without a child hasText is
    // not set, and buildPane then leaves the text alone unless the pane has a comment.
    if (const pugi::xml_node node = text.first_child())
    {
        box.hasText = true;
        box.text = node.type() == pugi::node_element ? std::string(node.name()) : XmlTree::condensedText(node);
    }
    colour(child(element, 3, "top colour"), box.topColour, "top colour");
    colour(child(element, 4, "bottom colour"), box.bottomColour, "bottom colour");
    const pugi::xml_node alignment = child(element, 5, "alignment");
    const pugi::xml_attribute horizontal = alignment.first_attribute();
    if (!horizontal || !horizontal.next_attribute())
        refuse("the alignment needs two values");
    box.horizontal = horizontal.value();
    box.vertical = horizontal.next_attribute().value();
    // A shadow element without a child element counts as no shadow; otherwise the first child
    // holds the colour.
    if (const pugi::xml_node shadow = optionalChild(element, 6))
        if (const pugi::xml_node shadowColour = XmlTree::firstElement(shadow))
        {
            box.hasShadow = true;
            colour(shadowColour, box.shadow, "shadow colour");
        }
    pane.hasKind = true;
}

/// `depth`: how deep the element lies in the document, its root element 1. The parser does not recurse, this does.
void LayoutReader::readTree(const pugi::xml_node& element, TreeDesc& node, int depth)
{
    // Bounds the recursion: the tree root comes in at 5 and each level adds 1, so a file nested
    // too deep is refused before it can exhaust the stack. buildTree recurses over the result with
    // no check of its own and relies on this limit.
    if (depth > XmlUtils::kMaxElementDepth)
        refuse(XmlUtils::nestingProblem(XmlTree::lineOf(*mpText, element)));
    for (pugi::xml_node c = XmlTree::firstElement(element); c; c = XmlTree::nextElement(c))
    {
        const pugi::xml_attribute name = c.first_attribute();
        if (!name)
            refuse("a tree node without a pane name");
        // The child is filled in place. The recursion grows only lists further down, so the
        // reference to this last child stays valid until the next pass of the loop.
        node.children.emplace_back();
        node.children.back().name = name.value();
        readTree(c, node.children.back(), depth + 1);
    }
}

// Lets a layout be named with either slash: "menu\main" becomes "menu/main". Both spellings thus
// lead to the same file path and the same entry among the layouts read beforehand.
std::string toDataPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}
} // namespace

LayoutDesc parseLayout(const std::string& text, const std::string& file)
{
    return LayoutReader(file).read(text);
}

LayoutDesc readLayoutFile(const std::string& file)
{
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(file, text, problem))
        QOR_THROW("File not found: " + file);
    return parseLayout(text, file);
}

// Wants exactly three finite numbers: "0 30 1" runs from frame 0 to 30 at speed 1. With too few, a
// fourth word or something unreadable, it throws nothing and returns the name with the default
// frames and speed. The numbers are gathered first so that a bad value cannot leave the animation
// half set.
ElementAnimation parseElementAnimation(const std::string& name, const std::string& value)
{
    ElementAnimation animation;
    animation.name = name;
    std::istringstream in(value);
    float numbers[3];
    std::string extra;
    if (in >> numbers[0] >> numbers[1] >> numbers[2] && !(in >> extra) && std::isfinite(numbers[0]) &&
        std::isfinite(numbers[1]) && std::isfinite(numbers[2]))
    {
        animation.startFrame = numbers[0];
        animation.endFrame = numbers[1];
        animation.speed = numbers[2];
    }
    return animation;
}

// ---------------------------------------------------------------- RlytBuilder

RlytBuilder::RlytBuilder(GuiPlatform* platform, const Game::Language* language)
    : mpPlatform(platform), mpLanguage(language)
{
    QOR_ASSERT(platform);
}

void RlytBuilder::buildLayer(Layer* layer, const std::string& file)
{
    buildLayer(layer, readLayoutFile(file), file);
}

// Sets mpLayer, which build requires, and calls onHook only once the panes and their tree are in
// place.
void RlytBuilder::buildLayer(Layer* layer, const LayoutDesc& layout, const std::string& file)
{
    QOR_ASSERT(layer);
    mpLayer = layer;
    layer->setName(fileBaseName(file));
    build(layout, file);
    layer->onHook();
}

void RlytBuilder::build(const std::string& file)
{
    build(readLayoutFile(file), file);
}

void RlytBuilder::build(const LayoutDesc& layout, const std::string& file)
{
    QOR_ASSERT(mpLayer);
    mLayoutSize = layout.size;
    mpLayer->setFile(file);
    mpLayer->setSize(layout.size);
    // Comes before the first pane is made, so an overfull layout is refused without creating
    // elements.
    refuseOverfullAtlases(layout, file);
    for (const PaneDesc& pane : layout.panes)
    {
        Element* element = nullptr;
        try
        {
            element = buildPane(pane, file);
        }
        catch (const QOR::Exception& e)
        {
            // Cuts off the place where the inner exception was thrown and keeps its message. When
            // the marker is absent, find returns npos and substr keeps the whole text.
            const std::string text = e.what();
            QOR_THROW("Layout " + file + ", pane " + QOR::clipText(pane.name) + ": " +
                      text.substr(0, text.find("\nThrown in ")));
        }
        catch (const Ogre::Exception& e)
        {
            QOR_THROW("Layout " + file + ", pane " + QOR::clipText(pane.name) + ": " + e.getDescription());
        }
        // A name seen before already has an element in its slot. The newcomer replaces it, and the
        // old one is destroyed so that it does not linger in the layer unreachable by name.
        Element*& slot = mPanes[pane.name];
        if (slot)
            mpLayer->destroyElement(slot);
        slot = element;
    }
    // Kept out of mPanes, so a layout's own pane called "RootPane" can neither replace this root
    // nor be mistaken for it.
    Element* root = mpPlatform->createNull(mpLayer);
    root->setName("RootPane");
    mpLayer->setRoot(root);
    buildTree(root, layout.tree);
}

// Counts the pictures that will remain on each atlas. A picture that names no atlas counts towards
// the first one, index 0, and panes that the tree does not mention are counted as well. Layers of
// another implementation are not limited here.
void RlytBuilder::refuseOverfullAtlases(const LayoutDesc& layout, const std::string& file) const
{
    const OgLayer* layer = dynamic_cast<const OgLayer*>(mpLayer);
    if (!layer)
        return;
    // A later pane of the same name replaces the earlier one: count each name once.
    std::map<std::string, std::string> pictures;
    for (const PaneDesc& pane : layout.panes)
        if (pane.kind == "Picture")
            pictures[pane.name] = pane.atlas;
        else
            pictures.erase(pane.name);
    std::vector<std::size_t> perAtlas(layer->getAtlasNames().size(), 0);
    for (const auto& picture : pictures)
    {
        int index = 0;
        if (!picture.second.empty())
        {
            try
            {
                index = layer->getAtlasId(picture.second);
            }
            catch (const QOR::Exception&)
            {
                continue; // the pane itself reports the unknown atlas, naming itself
            }
        }
        // A layer without atlases has an empty count list, so even index 0 is passed over instead
        // of being written past its end.
        if (static_cast<std::size_t>(index) >= perAtlas.size())
            continue;
        // Exactly kMaxQuads pictures on an atlas are accepted; the next one is refused.
        if (++perAtlas[static_cast<std::size_t>(index)] > RenderableLayer::kMaxQuads)
            QOR_THROW("Layout " + file + ": more than " + std::to_string(RenderableLayer::kMaxQuads) +
                      " pictures on the atlas " + layer->getAtlasNames()[static_cast<std::size_t>(index)]);
    }
}

// Any kind other than Picture and TextBox becomes a null element, which is enough for parsed
// layouts because readPane admits only "Null" besides those two. The element belongs to the layer
// from its creation, and buildTree gives it its place later.
Element* RlytBuilder::buildPane(const PaneDesc& pane, const std::string&)
{
    Element* element = nullptr;
    TextElement* text = nullptr;
    PictureElement* picture = nullptr;
    if (pane.kind == "Picture")
        element = picture = mpPlatform->createPicture(mpLayer);
    else if (pane.kind == "TextBox")
        element = text = mpPlatform->createTextBox(mpLayer);
    else
        element = mpPlatform->createNull(mpLayer);
    element->setName(pane.name);
    if (!pane.pickable)
        element->setPickable(false);
    if (pane.hasInfluencedAlpha)
        element->setInfluencedAlpha(pane.influencedAlpha);
    if (pane.hasAlpha)
        element->setAlpha(static_cast<float>(pane.alpha) / 255.0f);
    if (text)
        text->setTranslationKey(pane.comment);
    element->setAnchor(pane.anchorH, pane.anchorV);
    element->setPosition(pane.position);
    element->setRotation(pane.rotation);
    element->setScale(pane.scale);
    element->setSize(pane.size);

    for (const ElementAnimation& animation : pane.animations)
        element->addAnimation(animation);
    // Must come before the picture is set below, since drawnLater looks at the atlas the pane is
    // on.
    if (!pane.atlas.empty())
        element->setAtlasRefs("atlas", pane.atlas);

    if (picture && pane.hasKind && !drawnLater(picture))
        picture->setPicture(pane.texture.c_str());
    if (text && pane.hasKind)
    {
        const TextBoxDesc& box = pane.textBox;
        text->setFontName(box.font);
        text->setCharSpace(box.charSpace);
        text->setLineSpace(box.lineSpace);
        text->setTopColour(box.topColour);
        text->setBottomColour(box.bottomColour);
        text->setAlignment(box.horizontal, box.vertical);
        if (box.hasShadow)
            text->setShadow(box.shadow);
        // A comment is a translation key and outranks the literal text. With no language the key
        // itself is shown, so a comment "menu_start" appears as "menu_start".
        if (pane.comment.empty())
        {
            if (box.hasText)
                text->setText(box.text);
        }
        else
            text->setText(mpLanguage ? translate(*mpLanguage, pane.comment) : pane.comment);
    }
    return element;
}

// Pairs tree nodes with the built panes by name. A node whose name has no pane, or whose pane is
// already placed, is skipped with its whole subtree. Panes that no reached node names stay in the
// layer without a parent.
void RlytBuilder::buildTree(Element* parent, const TreeDesc& node)
{
    QOR_ASSERT(parent);
    for (const TreeDesc& c : node.children)
    {
        auto it = mPanes.find(c.name);
        if (it == mPanes.end())
            continue;
        Element* element = it->second;
        // A pane named twice in the tree stays where it was first put.
        if (element->getParent() || element == parent)
            continue;
        // Attached before going deeper, so a node further down that names this pane again finds it
        // already placed and cannot close a loop.
        parent->addChild(element);
        buildTree(element, c);
    }
}

// ---------------------------------------------------------------- GuiPlatformOgre

GuiPlatformOgre::GuiPlatformOgre(const std::string& dataPath, Game::Language* language,
                                 Ogre::SceneManager* sceneManager)
    : mDataPath(dataPath)
    , mpLanguage(language)
    , mpSceneManager(sceneManager)
    , mpFontManager(new OgFontManager(language))
{
    // The language may be null. The font manager is registered as a bare pointer, so the
    // destructor has to remove it before freeing it, and the language must outlive this object.
    if (mpLanguage)
        mpLanguage->addListener(mpFontManager.get());
    getHintManager().setLanguage(language);
}

// The order matters. The list of animated pictures holds bare pointers and is emptied before their
// owners go. The layers go while the font manager and layout animations still exist, because text
// boxes and root panes were given pointers to those.
GuiPlatformOgre::~GuiPlatformOgre()
{
    mAnimPictures.clear();
    destroyAll();
    if (mpLanguage)
        mpLanguage->removeListener(mpFontManager.get());
    mpFontManager.reset();
    mLayoutAnimations.clear();
}

std::string GuiPlatformOgre::layoutFile(const std::string& name) const
{
    return layoutFileOf(mDataPath, name, mUseUiFiles);
}

// Joins the parts without adding a separator, so the data path must end in one: "data/" and
// "menu\main" give "data/menu/main.rlyt", or "data/menu/main.ui" with useUiFiles. The result is
// also the key under which buildLayout looks for a layout read beforehand.
std::string GuiPlatformOgre::layoutFileOf(const std::string& dataPath, const std::string& name, bool useUiFiles)
{
    return dataPath + toDataPath(name) + (useUiFiles ? ".ui" : ".rlyt");
}

// The keys must be paths as layoutFile returns them, extension included, or buildLayout will not
// find them and reads the file itself. A layout given again under the same path replaces the one
// still waiting.
void GuiPlatformOgre::adoptReadLayouts(std::map<std::string, LayoutDesc> layouts)
{
    for (auto& layout : layouts)
        mReadLayouts[layout.first] = std::move(layout.second);
}

// Keyed by the paths animationFile returns. Ownership passes to the platform, and a null entry
// makes loadLayerAnimation read the file instead.
void GuiPlatformOgre::adoptReadAnimations(std::map<std::string, std::unique_ptr<LayoutAnimation>> animations)
{
    for (auto& animation : animations)
        mReadAnimations[animation.first] = std::move(animation.second);
}

std::string GuiPlatformOgre::animationFile(const std::string& name) const
{
    return animationFileOf(mDataPath, name, mUseUiFiles);
}

std::string GuiPlatformOgre::animationFileOf(const std::string& dataPath, const std::string& name, bool useUiFiles)
{
    return dataPath + toDataPath(name) + (useUiFiles ? ".uia" : ".rlan");
}

void GuiPlatformOgre::update(float dt)
{
    for (Layer* layer : mLayers)
        layer->update(dt);
    for (OgAnimPicture* picture : mAnimPictures)
        picture->update(dt);
}

// The scene node must be set by now, but a viewport is optional: without one the layer is made
// with no camera.
Layer* GuiPlatformOgre::createLayer()
{
    QOR_ASSERT(mpSceneNode);
    OgLayer* layer = new OgLayer(this, mDataPath);
    if (mpViewport)
        layer->setCamera(mpViewport->getCamera());
    layer->setRenderQueueGroup(kGuiRenderQueue);
    mpSceneNode->attachObject(layer);
    return layer;
}

namespace
{
// Ties a new element to its layer in both directions and returns it under its own type, so the
// create functions need no cast. From then on the element is destroyed through the layer.
template <class E>
E* adopt(Layer* layer, E* element)
{
    element->setLayer(layer, false);
    layer->adoptElement(element);
    return element;
}
}

Element* GuiPlatformOgre::createNull(Layer* layer)
{
    return adopt(layer, new Element(new OgPane()));
}

PictureElement* GuiPlatformOgre::createPicture(Layer* layer)
{
    return adopt(layer, new PictureElement(new OgPicture()));
}

TextElement* GuiPlatformOgre::createTextBox(Layer* layer)
{
    return adopt(layer, new TextElement(new OgTextBox(mpFontManager.get())));
}

// The state table is created before any state is added to it. The pane is also listed in
// mAnimPictures by bare pointer so that update can step it, which is why such an element should go
// through destroyAnimPicture.
PictureElement* GuiPlatformOgre::createAnimPicture(Layer* layer, const std::map<std::string, PictureState>& states)
{
    OgAnimPicture* pane = new OgAnimPicture(mpSceneManager);
    PictureElement* element = adopt(layer, new PictureElement(pane));
    element->createStateTable();
    for (const auto& entry : states)
        element->addState(entry.first, entry.second);
    mAnimPictures.push_back(pane);
    return element;
}

// Takes the pane off the update list before the element is destroyed; afterwards the pane could no
// longer be asked for, and update would step a dead pointer. An element in a layer is destroyed by
// that layer, a loose one is deleted here. Null is ignored.
void GuiPlatformOgre::destroyAnimPicture(PictureElement* element)
{
    if (!element)
        return;
    auto it = std::find(mAnimPictures.begin(), mAnimPictures.end(), element->getAnimPicture());
    if (it != mAnimPictures.end())
        mAnimPictures.erase(it);
    if (Layer* layer = element->getLayer())
        layer->destroyElement(element);
    else
        delete element;
}

OgLayer* GuiPlatformOgre::loadLayer(const std::string& name, const std::string& animationName,
                                    const std::vector<std::string>& atlases)
{
    OgLayer* layer = buildLayout(name, atlases);
    loadLayerAnimation(layer, animationName);
    return layer;
}

OgLayer* GuiPlatformOgre::buildLayout(const std::string& name, const std::vector<std::string>& atlases)
{
    QOR_ASSERT(mpViewport);
    // A builder for each layout, so that pane names from one layout cannot match elements of
    // another.
    RlytBuilder builder(this, mpLanguage);
    OgLayer* layer = static_cast<OgLayer*>(newLayer());
    // The atlases must be known before the build, which looks them up by name and counts the
    // pictures on each.
    layer->setAtlases(atlases);
    const std::string file = layoutFile(name);
    QOR::logMessage(QOR::classChannel(typeid(*this)), "Building layout: " + file, QOR::LL_REPORT);
    auto read = mReadLayouts.find(file);
    if (read == mReadLayouts.end())
        builder.buildLayer(layer, file);
    else
    {
        // Moved out and erased before building, so a layout read beforehand serves one build.
        // Building the same name again reads the file.
        const LayoutDesc layout = std::move(read->second);
        mReadLayouts.erase(read);
        builder.buildLayer(layer, layout, file);
    }
    return layer;
}

// Needs a layer that already has a root, so it runs after buildLayout. mLayoutAnimations owns the
// animation, while the root's pane gets only a pointer that stays valid as the list grows.
void GuiPlatformOgre::loadLayerAnimation(Layer* layer, const std::string& animationName)
{
    QOR_ASSERT(layer);
    const std::string file = animationFile(animationName);
    QOR::logMessage(QOR::classChannel(typeid(*this)), "Building layout: " + file, QOR::LL_REPORT);
    auto read = mReadAnimations.find(file);
    if (read != mReadAnimations.end() && read->second)
    {
        mLayoutAnimations.push_back(std::move(read->second));
        mReadAnimations.erase(read);
    }
    else
    {
        mLayoutAnimations.emplace_back(new LayoutAnimation());
        RlanBuilder().build(file, mLayoutAnimations.back().get());
    }
    LayoutAnimation* animation = mLayoutAnimations.back().get();
    QOR_ASSERT(layer->getRoot());
    layer->getRoot()->getPane()->setLayoutAnimation(animation);
}

// Copies one element's subtree from an existing layer without reading a file. The new layer takes
// over the source's size, file name and atlases before the graft, and no layout animation is
// attached here.
OgLayer* GuiPlatformOgre::cloneLayer(OgLayer* source, const std::string& elementName)
{
    QOR_ASSERT(source);
    OgLayer* layer = static_cast<OgLayer*>(newLayer());
    layer->setSize(source->getSize());
    layer->setFile(source->getFile());
    layer->setAtlases(source->getAtlasNames());
    layer->graftSubtree(source, elementName);
    return layer;
}

void GuiPlatformOgre::loadFonts()
{
    mpFontManager->loadFontData(mDataPath, false);
}

} // namespace VelGui
