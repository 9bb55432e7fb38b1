#pragma once

#include "gui/Element.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <utility>
#include <vector>

namespace Game
{
class Language;
}

namespace VelGui
{

class GuiPlatform;
class Layer;

/// The text box part of a pane description.
struct TextBoxDesc
{
    std::string font;
    int charSpace = 0;
    int lineSpace = 0;
    bool hasText = false; ///< the text child has a first node
    std::string text;
    Ogre::ColourValue topColour = Ogre::ColourValue::White;
    Ogre::ColourValue bottomColour = Ogre::ColourValue::White;
    std::string horizontal;
    std::string vertical;
    bool hasShadow = false;
    Ogre::ColourValue shadow = Ogre::ColourValue::White;
};

/// One pane of a layout file, as read.
struct PaneDesc
{
    std::string kind; ///< "Picture", "TextBox" or "Null"
    std::string name;
    bool pickable = true; ///< visible="false" makes the pane unpickable
    bool hasInfluencedAlpha = false;
    bool influencedAlpha = false;
    bool hasAlpha = false;
    int alpha = 255;
    std::string comment; ///< a text box's translation key, or empty
    std::string anchorH;
    std::string anchorV;
    Ogre::Vector2 position = Ogre::Vector2::ZERO;
    float rotation = 0.0f;
    Ogre::Vector2 scale = Ogre::Vector2::UNIT_SCALE;
    Ogre::Vector2 size = Ogre::Vector2::UNIT_SCALE;
    bool hasKind = false; ///< the kind element is read (the user data did not come first)
    std::string texture;  ///< a picture's texture
    TextBoxDesc textBox;
    std::string atlas; ///< the "atlas" user-data entry, or empty
    std::vector<ElementAnimation> animations;
};

/// A node of the pane hierarchy: the pane it names and its children.
struct TreeDesc
{
    std::string name;
    std::vector<TreeDesc> children;
};

/// What a layout file holds.
struct LayoutDesc
{
    Ogre::Vector2 size = Ogre::Vector2::UNIT_SCALE;
    std::vector<PaneDesc> panes;
    TreeDesc tree; ///< the root stands for the layer's root element
};

/** Reads a layout file's text. Anything the builder could not use throws
    QOR::Exception naming the file and the element: missing parts of the
    fixed structure, an unsupported pane kind, visible="true", a number
    that does not parse or a value out of range, more numbers than a vector
    holds, a picture without its texture, an entry or tree node without its
    name. */
LayoutDesc parseLayout(const std::string& text, const std::string& file);
/** Reads the layout file and parses it ("File not found: " and the file
    when it can't be read); touches no engine state, so it may run on a
    thread of its own. */
LayoutDesc readLayoutFile(const std::string& file);

/// The "a_" entry's three numbers (start, end, speed); anything else gives (0, 0, 0).
ElementAnimation parseElementAnimation(const std::string& name, const std::string& value);

/** Builds a layer from a layout file: one element per pane through the
    platform, the root "RootPane", the tree under it. One per layout read. */
class RlytBuilder
{
public:
    RlytBuilder(GuiPlatform* platform, const Game::Language* language);

    /// The layer the panes go into (buildLayer sets it too).
    void setLayer(Layer* layer) { mpLayer = layer; }

    void buildLayer(Layer* layer, const std::string& file);
    /// As above, from the file's layout already read.
    void buildLayer(Layer* layer, const LayoutDesc& layout, const std::string& file);
    void build(const std::string& file);
    /// Builds from a layout already read; `file` names it in errors.
    void build(const LayoutDesc& layout, const std::string& file);

private:
    /// One batch draws at most RenderableLayer::kMaxQuads pictures: more on one atlas is refused before building.
    void refuseOverfullAtlases(const LayoutDesc& layout, const std::string& file) const;
    Element* buildPane(const PaneDesc& pane, const std::string& file);
    void buildTree(Element* parent, const TreeDesc& node);

    GuiPlatform* mpPlatform;
    const Game::Language* mpLanguage;
    Ogre::Vector2 mLayoutSize = Ogre::Vector2::UNIT_SCALE;
    Layer* mpLayer = nullptr;
    std::map<std::string, Element*> mPanes; ///< by name; a later pane replaces an earlier one
};

} // namespace VelGui
