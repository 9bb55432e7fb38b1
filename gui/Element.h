#pragma once

#include "qor/QorSingleton.h"

#include <OgreColourValue.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelGui
{

class Element;
class GuiPlatform;
class HintManager;
class Layer;
class OgAnimPicture;
class OgPane;
class OgTextBox;
class WidgetManager;

/// Hears when an element animation ends or is stopped.
class AnimListener
{
public:
    virtual ~AnimListener() = default;
    virtual void onAnimationEvent(Element* element, const std::string& name) = 0;
};

/** A named frame range of the layer's key-frame animation with its speed
    (a multiplier of 25 frames a second), read from a pane's "a_" entries. */
struct ElementAnimation
{
    std::string name;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    float speed = 0.0f;
};

/** The logic-side node of a layer: what windows, controls and widgets talk
    to. It never draws: it forwards to its pane (which it owns), finds other
    elements by name and plays element animations over the layer's
    key-frame animation. Owned by its layer. States: idle (no current
    animation) or running (a current animation, in the layer's animated
    list) until the end frame, a stop, or another animation. */
class Element
{
public:
    explicit Element(OgPane* pane);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    virtual void onHook(void*) {}
    /// "E" plain, "P" picture, "T" text.
    virtual const char* getTypeCode() const { return "E"; }

    OgPane* getPane() const { return mpPane; }

    // Tree and names.
    const std::string& getName() const;
    void setName(const char* name);
    void setName(const std::string& name) { setName(name.c_str()); }
    Element* getParent() const;
    void addChild(Element* child);
    void removeChild(Element* child);
    /// Direct children first, then (recursive) each child's subtree; see OgPane::findPane.
    Element* findChild(const std::string& name, bool recursive, bool prefix) const;
    /// Exact recursive search from the root of the element's layer.
    Element* findInLayer(const std::string& name) const;
    void setLayer(Layer* layer, bool recursive);
    Layer* getLayer() const { return mpLayer; }

    // Geometry and look.
    void setPosition(const Ogre::Vector2& position);
    const Ogre::Vector2& getPosition() const;
    void setRotation(float degrees);
    void setScale(const Ogre::Vector2& scale);
    void setSize(const Ogre::Vector2& size);
    const Ogre::Vector2& getSize() const;
    void setAlpha(float alpha);
    void setInfluencedAlpha(bool influenced);
    void setPickable(bool pickable);
    void setVisible(bool visible);
    bool isVisible() const;
    /// "Left", "Center", "Right" and "Top", "Center", "Bottom".
    void setAnchor(const std::string& horizontal, const std::string& vertical);
    bool containsPoint(float x, float y) const;
    Element* pickAt(float x, float y) const;

    void setAtlasRefs(const std::string& key, const std::string& atlas);
    const std::string& getAtlasKey() const { return mAtlasKey; }
    const std::string& getAtlasName() const { return mAtlasName; }

    // Animations.
    void addAnimation(const ElementAnimation& animation);
    const ElementAnimation* findAnimation(const std::string& name) const;
    const ElementAnimation* playAnimation(const std::string& name, bool loop);
    void stopAnimation();
    const ElementAnimation* getCurrentAnimation() const { return mpCurrentAnim; }
    void setAnimListener(AnimListener* listener) { mpAnimListener = listener; }
    AnimListener* getAnimListener() const { return mpAnimListener; }
    /// Advances the running animation by dt seconds; called by the layer's walk only.
    void updateAnimation(float dt);

protected:
    OgPane* mpPane;                                             ///< owned
    std::vector<std::unique_ptr<ElementAnimation>> mAnimations; ///< in the order added
    AnimListener* mpAnimListener = nullptr;                     ///< not owned
    const ElementAnimation* mpCurrentAnim = nullptr;
    bool mLoop = false;
    Layer* mpLayer = nullptr;
    std::string mAtlasKey;  ///< the user-data key, while the layout is read
    std::string mAtlasName; ///< the atlas texture name, while the layout is read
};

/// A frame range of an animated picture.
struct PictureState
{
    int firstFrame = 0;
    int lastFrame = 0;
    bool loop = false;
    float frameRate = 0.0f;
};

/// An element on a picture pane, still or animated.
class PictureElement : public Element
{
public:
    explicit PictureElement(OgPane* pane) : Element(pane) {}
    const char* getTypeCode() const override { return "P"; }

    void setPicture(const char* txtName);
    const std::string& getPicture() const;

    /// Creates the (empty) state table of an animated picture.
    void createStateTable() { mStates.reset(new std::map<std::string, PictureState>()); }
    bool hasStateTable() const { return mStates != nullptr; }
    void addState(const std::string& name, const PictureState& state);
    /// Mode 0 loops, 1 plays once, 2 uses the state's own flag.
    void playState(const std::string& name, int mode);
    OgAnimPicture* getAnimPicture() const;

private:
    std::unique_ptr<std::map<std::string, PictureState>> mStates; ///< animated pictures only
};

/// An element on a text box.
class TextElement : public Element
{
public:
    explicit TextElement(OgPane* pane) : Element(pane) {}
    const char* getTypeCode() const override { return "T"; }

    OgTextBox* getTextBox() const;

    /// Throws QOR::Exception when the text is not valid UTF-8; the old text stays.
    void setText(const char* text);
    void setText(const std::string& text) { setText(text.c_str()); }
    /// Text from outside the game (a server's reply): cleaned of invalid bytes and control characters first.
    void setOutsideText(const std::string& text);
    std::string getText() const;
    void appendChar(unsigned int code);
    bool canDraw(unsigned int code) const;
    bool removeLastChar();
    void setCaretVisible(bool visible);
    bool isCaretVisible() const;

    void setFontName(const std::string& name);
    void setCharSpace(int pixels);
    void setLineSpace(int pixels);
    void setTopColour(const Ogre::ColourValue& colour);
    void setBottomColour(const Ogre::ColourValue& colour);
    void setShadow(const Ogre::ColourValue& colour);
    void invalidate();
    /// "Left" 0, "Right" 1, "Center" 2; "Center" 2, "Top" 3, "Bottom" 4.
    void setAlignment(const std::string& horizontal, const std::string& vertical);

    void setTranslationKey(const std::string& key) { mKey = key; }
    const std::string& getTranslationKey() const { return mKey; }

private:
    std::string mKey; ///< the translation key the layout gives
};

/** The logic-side root of one loaded layout: its elements (owned), its
    size, and the elements whose animation runs, advanced once a frame.
    Created by its platform, which owns it. */
class Layer
{
public:
    explicit Layer(GuiPlatform* platform);
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    /// Projects a world point into layer coordinates.
    virtual void worldToLayer(Ogre::Vector2& out, const Ogre::Vector3& point, const Ogre::Camera* camera) const = 0;
    virtual void onHook() {}

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    /// The layout file the layer was built from (a clone keeps its source's), for messages.
    const std::string& getFile() const { return mFile; }
    void setFile(const std::string& file) { mFile = file; }
    GuiPlatform* getPlatform() const { return mpPlatform; }
    Element* getRoot() const { return mpRoot; }
    void setRoot(Element* root)
    {
        mpRoot = root;
        markForRebuild();
    }
    const Ogre::Vector2& getSize() const { return mSize; }
    void setSize(const Ogre::Vector2& size)
    {
        mSize = size;
        markForRebuild();
    }

    /// Normalised screen coordinates (0..1, y down) to layer coordinates, in place.
    void screenToLayer(float& x, float& y) const;
    Element* pickAtScreenPoint(float x, float y) const;

    // Ownership of the layer's elements.
    void adoptElement(Element* element);
    /// Hands the element to the caller: the layer forgets it.
    void releaseElement(Element* element);
    /// Takes the element out of its tree and its animation and deletes it.
    void destroyElement(Element* element);
    bool ownsElement(const Element* element) const;

    // Element animations.
    void addAnimated(Element* element);
    void removeAnimated(Element* element, const ElementAnimation* animation);
    bool isAnimated(const Element* element) const;
    void update(float dt);

    /// Moves the named element (prefix search from the source's root) with its subtree here, under copies of its ancestors.
    void graftSubtree(Layer* source, const std::string& name);

    // The rebuild mark: set by every change that alters the drawing.
    void markForRebuild() { mRebuild = true; }
    bool isMarkedForRebuild() const { return mRebuild; }
    void clearRebuildMark() { mRebuild = false; }

protected:
    std::string mName;
    std::string mFile; ///< the layout file it was built from
    GuiPlatform* mpPlatform;
    Element* mpRoot = nullptr;
    Ogre::Vector2 mSize = Ogre::Vector2::UNIT_SCALE;
    std::vector<Element*> mAnimated;    ///< elements whose animation runs, in the order started
    bool mWalking = false;              ///< the per-frame walk runs
    Element* mpRemoveElement = nullptr; ///< a removal asked for during the walk
    const ElementAnimation* mpRemoveAnim = nullptr;
    std::vector<Element*> mElements; ///< every element of the layer, owned
    bool mRebuild = true;
};

/** The platform-independent part of the GUI platform: its layers (owned),
    its widget manager and its hint manager. The engine side is
    GuiPlatformOgre. */
class GuiPlatform
{
public:
    GuiPlatform();
    virtual ~GuiPlatform();
    GuiPlatform(const GuiPlatform&) = delete;
    GuiPlatform& operator=(const GuiPlatform&) = delete;

    virtual void update(float) {}
    virtual Layer* createLayer() = 0;
    virtual Element* createNull(Layer* layer) = 0;
    virtual PictureElement* createAnimPicture(Layer* layer, const std::map<std::string, PictureState>& states) = 0;
    virtual PictureElement* createPicture(Layer* layer) = 0;
    virtual TextElement* createTextBox(Layer* layer) = 0;
    virtual void destroyAnimPicture(PictureElement* element) = 0;

    Layer* newLayer();
    const std::vector<Layer*>& getLayers() const { return mLayers; }
    /// The first layer made; a platform without layers fails an assertion.
    Layer* getFirstLayer() const;
    WidgetManager& getWidgetManager() { return *mpWidgetManager; }
    HintManager& getHintManager() { return *mpHintManager; }

protected:
    /// Deletes the widgets, the hint bubbles and the layers, in that order.
    void destroyAll();

    std::vector<Layer*> mLayers; ///< owned, in creation order
    std::unique_ptr<WidgetManager> mpWidgetManager;
    std::unique_ptr<HintManager> mpHintManager;
};

/// Makes an element invisible when its "a_hide" ends. One shared instance.
class HideAnimListener : public AnimListener, public QOR::Singleton<HideAnimListener>
{
public:
    void onAnimationEvent(Element* element, const std::string& name) override;
};

// Helpers over elements.
Element* requireElement(Element* pRoot, const std::string& id, bool attachHideListener);
void prepareElement(Element* pElement, bool attachHideListener);
/** A window's or bubble's root must carry "a_show" and "a_hide", which showing and hiding
    play; one without them throws QOR::Exception naming the layout and the element. */
void requireShowAndHide(const Element* root);
bool isElementAnimationPlaying(const Element* pElement, const std::string& name);
float getAnimationFrame(const Element* pElement);
void showElement(Element* pElement);
void hideElement(Element* pElement);
/// Shows the element as showElement does, also while it still runs its "a_hide" (which would end hidden).
void showElementAgain(Element* pElement);
PictureElement* toPictureElement(Element* pElement);
TextElement* toTextElement(Element* pElement);
void setElementText(Element* pTextElement, const std::string& text);
void setElementNumber(Element* pTextElement, int value, bool withSign);
void setLevelPictures(const std::vector<std::string>& names, const std::vector<PictureElement*>& elements, int level);
/// Names[state - 1] for states 1..6.
const std::string& pictureNameForState(const std::vector<std::string>& names, int state);
/// The state (1..6) of icon `index` of a half-step row; a second value below the first counts as the first.
int halfStepState(int index, int first, int second);
void setHalfStepPictures(const std::vector<std::string>& names, const std::vector<PictureElement*>& elements, int first,
                         int second);

} // namespace VelGui
