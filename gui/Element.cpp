/*
 * Implements the tree of GUI elements, the layers that own them and the platform that owns the
 * layers. An element wraps one pane, which holds the geometry and the parent and child links, so
 * most element calls are passed on to it. Playing an animation enters the element in its layer's
 * list; Layer::update advances the listed elements and tells their listeners about finished
 * animations once the walk over the list is over. The helpers at the end build on this to show and
 * hide elements through their "a_show" and "a_hide" animations and to choose pictures for levels
 * and half steps.
 */
#include "gui/Element.h"

#include "gui/Hint.h"
#include "gui/OgAnimPicture.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <algorithm>

namespace VelGui
{

namespace
{
/// Element animations run at 25 frames a second times their speed.
const float kAnimFramesPerSecond = 25.0f;

/// The shared hide listener, registered for the whole run.
HideAnimListener gHideAnimListener;

// Lists the element itself first and then its descendants, parents before children. A pane without
// an element is skipped together with whatever hangs below it.
void collectSubtree(Element* element, std::vector<Element*>& out)
{
    out.push_back(element);
    for (OgPane* child : element->getPane()->getChildren())
        if (child->getElement())
            collectSubtree(child->getElement(), out);
}
}

// ---------------------------------------------------------------- Element

Element::Element(OgPane* pane) : mpPane(pane)
{
    // The element takes ownership of the pane and deletes it in its destructor; the link back from
    // the pane is what lets tree walks return to elements.
    QOR_ASSERT(pane != 0);
    mpPane->setElement(this);
}

Element::~Element()
{
    delete mpPane;
}

const std::string& Element::getName() const
{
    return mpPane->getName();
}

void Element::setName(const char* name)
{
    mpPane->setName(name);
}

Element* Element::getParent() const
{
    // Null for a root, and also when the parent pane carries no element.
    return mpPane->getParent() ? mpPane->getParent()->getElement() : nullptr;
}

void Element::addChild(Element* child)
{
    QOR_ASSERT(child);
    // Links the panes and nothing else: the child's layer pointer and its owner stay as they were,
    // so callers set those with setLayer and adoptElement.
    mpPane->addChild(child->mpPane);
}

void Element::removeChild(Element* child)
{
    QOR_ASSERT(child);
    mpPane->removeChild(child->mpPane);
}

Element* Element::findChild(const std::string& name, bool recursive, bool prefix) const
{
    OgPane* pane = mpPane->findPane(name, recursive, prefix);
    return pane ? pane->getElement() : nullptr;
}

// Searches from the layer's root and not from this element, so an element anywhere in the layer
// can serve as the starting point.
Element* Element::findInLayer(const std::string& name) const
{
    if (!mpLayer || !mpLayer->getRoot())
        return nullptr;
    return mpLayer->getRoot()->findChild(name, true, false);
}

// Changes just the back pointers. Ownership and the list of animated elements belong to the layers
// and have to be moved separately, as graftSubtree does for ownership.
void Element::setLayer(Layer* layer, bool recursive)
{
    mpLayer = layer;
    if (recursive)
        for (OgPane* child : mpPane->getChildren())
            if (child->getElement())
                child->getElement()->setLayer(layer, true);
}

void Element::setPosition(const Ogre::Vector2& position)
{
    mpPane->setPosition(position);
}
const Ogre::Vector2& Element::getPosition() const
{
    return mpPane->getPosition();
}
void Element::setRotation(float degrees)
{
    mpPane->setRotation(degrees);
}
void Element::setScale(const Ogre::Vector2& scale)
{
    mpPane->setScale(scale);
}
void Element::setSize(const Ogre::Vector2& size)
{
    mpPane->setSize(size);
}
const Ogre::Vector2& Element::getSize() const
{
    return mpPane->getSize();
}
void Element::setAlpha(float alpha)
{
    mpPane->setAlpha(alpha);
}
void Element::setInfluencedAlpha(bool influenced)
{
    mpPane->setInfluencedAlpha(influenced);
}
void Element::setPickable(bool pickable)
{
    mpPane->setPickable(pickable);
}
void Element::setVisible(bool visible)
{
    mpPane->setVisible(visible);
}
bool Element::isVisible() const
{
    return mpPane->isVisible();
}

void Element::setAnchor(const std::string& horizontal, const std::string& vertical)
{
    // Zero stands for the middle, and a word that is not recognised leaves its axis there. "Left"
    // with "Top" gives (-1, 1), as y points up.
    Ogre::Vector2 anchor = Ogre::Vector2::ZERO;
    if (horizontal == "Left")
        anchor.x = -1.0f;
    else if (horizontal == "Right")
        anchor.x = 1.0f;
    if (vertical == "Top")
        anchor.y = 1.0f;
    else if (vertical == "Bottom")
        anchor.y = -1.0f;
    mpPane->setAnchor(anchor);
}

bool Element::containsPoint(float x, float y) const
{
    return mpPane->containsPoint(Ogre::Vector2(x, y));
}
Element* Element::pickAt(float x, float y) const
{
    return mpPane->pick(x, y);
}

void Element::setAtlasRefs(const std::string& key, const std::string& atlas)
{
    mAtlasKey = key;
    mAtlasName = atlas;
    mpPane->resolveAtlas();
}

void Element::addAnimation(const ElementAnimation& animation)
{
    // Every animation gets its own heap object, so pointers handed out by findAnimation and kept
    // in mpCurrentAnim stay valid when the list grows.
    mAnimations.emplace_back(new ElementAnimation(animation));
}

const ElementAnimation* Element::findAnimation(const std::string& name) const
{
    // If two animations share a name, the one added first wins.
    for (const auto& animation : mAnimations)
        if (animation->name == name)
            return animation.get();
    return nullptr;
}

// Replaces an animation that is already running without telling the listener about the interrupted
// one. The element is entered in the layer's list at most once, so restarting is harmless there;
// without a layer it gets its first frame but nothing is scheduled to advance it.
const ElementAnimation* Element::playAnimation(const std::string& name, bool loop)
{
    const ElementAnimation* info = findAnimation(name);
    if (!info)
        QOR::logMessage("Failed to load element animation named: " + name, QOR::LL_WARNING);
    QOR_ASSERT(info);
    mLoop = loop;
    mpCurrentAnim = info;
    if (mpLayer)
        mpLayer->addAnimated(this);
    mpPane->setAnimationFrame(info->startFrame);
    return info;
}

void Element::stopAnimation()
{
    if (!mpCurrentAnim)
        return;
    // The name is copied so that the listener gets a string that does not depend on the animation
    // object.
    const std::string name = mpCurrentAnim->name;
    const ElementAnimation* animation = mpCurrentAnim;
    // The current animation is cleared and the element delisted before the listener is called. A
    // listener that starts a new animation would otherwise have it removed again as soon as it
    // returned. The pane keeps the frame it had reached.
    mpCurrentAnim = nullptr;
    if (mpLayer)
        mpLayer->removeAnimated(this, animation);
    if (mpAnimListener)
        mpAnimListener->onAnimationEvent(this, name);
}

void Element::updateAnimation(float dt)
{
    if (!mpCurrentAnim)
        return;
    // With speed 1 and dt 0.1 the frame advances by 1 * 0.1 * 25 = 2.5. Landing exactly on
    // endFrame still counts as running; the end is noticed when a step goes beyond it.
    const float next = mpPane->getAnimationFrame() + mpCurrentAnim->speed * dt * kAnimFramesPerSecond;
    if (next <= mpCurrentAnim->endFrame)
    {
        mpPane->setAnimationFrame(next);
        return;
    }
    if (mLoop)
    {
        // The part of the step that went past the end is dropped, so each round starts exactly on
        // startFrame.
        mpPane->setAnimationFrame(mpCurrentAnim->startFrame);
        return;
    }
    // Pins the pane to the exact last frame, since the step may have overshot it. The listener is
    // not called from here: Layer::update does that after its walk.
    mpPane->setAnimationFrame(mpCurrentAnim->endFrame);
    const ElementAnimation* finished = mpCurrentAnim;
    mpCurrentAnim = nullptr;
    if (mpLayer)
        mpLayer->removeAnimated(this, finished);
}

// ---------------------------------------------------------------- PictureElement

void PictureElement::setPicture(const char* txtName)
{
    QOR_ASSERT(txtName);
    OgPicture* picture = dynamic_cast<OgPicture*>(mpPane);
    QOR_ASSERT(picture);
    picture->setPicture(txtName);
}

const std::string& PictureElement::getPicture() const
{
    // The function returns a reference, so the empty name for a pane that is no picture needs
    // storage that outlives the call.
    static const std::string kNone;
    const OgPicture* picture = dynamic_cast<const OgPicture*>(mpPane);
    return picture ? picture->getPicture() : kNone;
}

void PictureElement::addState(const std::string& name, const PictureState& state)
{
    if (!mStates)
        createStateTable();
    // A name may be added once; emplace keeps the existing state and reports false for a second
    // one, which trips the assertion.
    const bool added = mStates->emplace(name, state).second;
    QOR_ASSERT(added && "false");
}

OgAnimPicture* PictureElement::getAnimPicture() const
{
    return dynamic_cast<OgAnimPicture*>(mpPane);
}

void PictureElement::playState(const std::string& name, int mode)
{
    const PictureState* state = nullptr;
    if (mStates)
    {
        auto it = mStates->find(name);
        if (it != mStates->end())
            state = &it->second;
    }
    // The name is logged first because the assertion text does not contain it.
    if (!state)
    {
        QOR::logMessage(name, QOR::LL_WARNING);
        QOR_ASSERT(!"Can't find.");
    }
    OgAnimPicture* picture = getAnimPicture();
    QOR_ASSERT(picture);
    picture->setRange(state->firstFrame, state->lastFrame);
    picture->setFrameRate(state->frameRate);
    // Mode 0 forces looping, mode 1 forces a single run, and other values follow the state's own
    // loop flag.
    picture->play(mode == 0 ? true : mode == 1 ? false : state->loop);
}

// ---------------------------------------------------------------- TextElement

OgTextBox* TextElement::getTextBox() const
{
    // The cast is unchecked, so a TextElement must be built on an OgTextBox pane.
    return static_cast<OgTextBox*>(mpPane);
}

void TextElement::setText(const char* text)
{
    QOR_ASSERT(text);
    getTextBox()->setCaption(text);
    mpPane->invalidate();
}

// The cutting of long words is not switched off again, so a later setText on the same element
// keeps it.
void TextElement::setOutsideText(const std::string& text)
{
    // Text from outside may hold a word of any length: it is cut at the box's edge rather than run across the screen.
    getTextBox()->setCutLongWords(true);
    setText(cleanOutsideText(text));
}

std::string TextElement::getText() const
{
    return getTextBox()->getCaption();
}

void TextElement::appendChar(unsigned int code)
{
    getTextBox()->appendChar(code);
    mpPane->invalidate();
}

bool TextElement::canDraw(unsigned int code) const
{
    return getTextBox()->canDraw(code);
}

bool TextElement::removeLastChar()
{
    const bool removed = getTextBox()->removeLastChar();
    mpPane->invalidate();
    return removed;
}

void TextElement::setCaretVisible(bool visible)
{
    getTextBox()->setCaretVisible(visible);
    mpPane->invalidate();
}

bool TextElement::isCaretVisible() const
{
    return getTextBox()->isCaretVisible();
}
void TextElement::setFontName(const std::string& name)
{
    getTextBox()->setFontName(name);
}
void TextElement::setCharSpace(int pixels)
{
    getTextBox()->setCharSpace(pixels);
}
void TextElement::setLineSpace(int pixels)
{
    getTextBox()->setLineSpace(pixels);
}

void TextElement::setTopColour(const Ogre::ColourValue& colour)
{
    getTextBox()->setTopColour(colour);
    mpPane->invalidate();
}

void TextElement::setBottomColour(const Ogre::ColourValue& colour)
{
    getTextBox()->setBottomColour(colour);
    mpPane->invalidate();
}

void TextElement::setShadow(const Ogre::ColourValue& colour)
{
    getTextBox()->setShadowColour(colour);
}
void TextElement::invalidate()
{
    getTextBox()->setWrap(true);
}

void TextElement::setAlignment(const std::string& horizontal, const std::string& vertical)
{
    // Words that match no case fall back to left and top.
    int h = OgTextBox::ALIGN_LEFT;
    if (horizontal == "Right")
        h = OgTextBox::ALIGN_RIGHT;
    else if (horizontal == "Center")
        h = OgTextBox::ALIGN_CENTRE;
    int v = OgTextBox::ALIGN_TOP;
    if (vertical == "Center")
        v = OgTextBox::ALIGN_MIDDLE;
    else if (vertical == "Bottom")
        v = OgTextBox::ALIGN_BOTTOM;
    getTextBox()->setHorizontalAlignment(h);
    getTextBox()->setVerticalAlignment(v);
}

// ---------------------------------------------------------------- Layer

Layer::Layer(GuiPlatform* platform) : mpPlatform(platform) {}

Layer::~Layer()
{
    // The layer owns its elements through this list, whatever their place in the tree, and deletes
    // them in the reverse of the order in which they were adopted.
    for (auto it = mElements.rbegin(); it != mElements.rend(); ++it)
        delete *it;
}

// Converts 0..1 screen coordinates with y down into layer units with the origin in the centre and
// y up. For a layer of 800 by 600, (0.75, 0.25) becomes (200, 150).
void Layer::screenToLayer(float& x, float& y) const
{
    x = (2.0f * x - 1.0f) * mSize.x * 0.5f;
    y = -(2.0f * y - 1.0f) * mSize.y * 0.5f;
}

Element* Layer::pickAtScreenPoint(float x, float y) const
{
    if (!mpRoot)
        return nullptr;
    screenToLayer(x, y);
    return mpRoot->pickAt(x, y);
}

void Layer::adoptElement(Element* element)
{
    QOR_ASSERT(element);
    // A second entry for the same element would make the destructor delete it twice.
    if (!ownsElement(element))
        mElements.push_back(element);
}

// Gives up ownership without deleting, so the caller must delete the element or have another layer
// adopt it. The element's own layer pointer is not changed.
void Layer::releaseElement(Element* element)
{
    mElements.erase(std::remove(mElements.begin(), mElements.end(), element), mElements.end());
    mAnimated.erase(std::remove(mAnimated.begin(), mAnimated.end(), element), mAnimated.end());
}

// Deletes this one element and not its subtree: the children are detached and stay owned by the
// layer, without a parent. Null is ignored.
void Layer::destroyElement(Element* element)
{
    if (!element)
        return;
    QOR_ASSERT(ownsElement(element));
    // An element waiting to be taken off the animated list is still used by update, so it must not
    // be deleted yet.
    QOR_ASSERT(element != mpRemoveElement);
    if (OgPane* parent = element->getPane()->getParent())
        parent->removeChild(element->getPane());
    // The child list is copied because removeChild changes the pane's own list during the loop.
    const std::vector<OgPane*> orphans = element->getPane()->getChildren();
    for (OgPane* child : orphans)
        element->getPane()->removeChild(child);
    if (element == mpRoot)
        mpRoot = nullptr;
    releaseElement(element);
    delete element;
    markForRebuild();
}

bool Layer::ownsElement(const Element* element) const
{
    return std::find(mElements.begin(), mElements.end(), element) != mElements.end();
}

void Layer::addAnimated(Element* element)
{
    if (!isAnimated(element))
        mAnimated.push_back(element);
}

bool Layer::isAnimated(const Element* element) const
{
    return std::find(mAnimated.begin(), mAnimated.end(), element) != mAnimated.end();
}

void Layer::removeAnimated(Element* element, const ElementAnimation* animation)
{
    // Outside update the list can be changed at once. During the walk an erase here would shift
    // the entries under update's index, so the element is only noted and update removes it.
    if (!mWalking)
    {
        mAnimated.erase(std::remove(mAnimated.begin(), mAnimated.end(), element), mAnimated.end());
        return;
    }
    // There is room for one noted removal, which is enough because update clears it after each
    // element.
    QOR_ASSERT(mpRemoveElement == NULL);
    mpRemoveElement = element;
    mpRemoveAnim = animation;
}

void Layer::update(float dt)
{
    mWalking = true;
    mpRemoveElement = nullptr;
    mpRemoveAnim = nullptr;
    std::vector<std::pair<Element*, std::string>> finished;
    for (std::size_t i = 0; i < mAnimated.size();)
    {
        Element* element = mAnimated[i];
        // A hidden element stays in the list but its animation stands still, and it continues from
        // the same frame when shown again.
        if (element->isVisible())
            element->updateAnimation(dt);
        if (mpRemoveElement)
        {
            // Erases by index, which relies on the noted element being the one just updated. The
            // index is not advanced afterwards, since the next element has moved into this slot.
            mAnimated.erase(mAnimated.begin() + static_cast<std::ptrdiff_t>(i));
            finished.emplace_back(mpRemoveElement, mpRemoveAnim ? mpRemoveAnim->name : std::string());
            mpRemoveElement = nullptr;
            mpRemoveAnim = nullptr;
        }
        else
            ++i;
    }
    mWalking = false;
    // Listeners run after the walk has ended, so they may start or stop animations and change the
    // list directly. An animation they start advances from the next update on.
    for (const auto& entry : finished)
        if (AnimListener* listener = entry.first->getAnimListener())
            listener->onAnimationEvent(entry.first, entry.second);
}

// Moves the first element whose name matches the given prefix, with its subtree, from the source
// layer into this one. Its ancestors stay in the source and are copied here, so the subtree hangs
// under the same chain of parents. For root > A > B > found, the copies are made in the order B,
// A, root; found goes under the copy of B, and the copy of root becomes this layer's root.
void Layer::graftSubtree(Layer* source, const std::string& name)
{
    QOR_ASSERT(source);
    Element* found = source->getRoot() ? source->getRoot()->findChild(name, true, true) : nullptr;
    // Thrown before either layer has been changed.
    if (!found)
        QOR_THROW("Can't find: " + name);
    Element* prevElem = found->getParent();
    QOR_ASSERT(prevElem);

    // Copies of the ancestors, from the nearest up to the source's root.
    Element* below = nullptr;
    Element* copyOfParent = nullptr;
    for (Element* ancestor = prevElem; ancestor; ancestor = ancestor->getParent())
    {
        // The copy is a plain Element on a plain OgPane, whatever class the ancestor had.
        Element* copy = new Element(new OgPane(*ancestor->getPane()));
        adoptElement(copy);
        copy->setLayer(this, false);
        if (below)
            copy->addChild(below);
        else
            copyOfParent = copy;
        below = copy;
    }

    std::vector<Element*> moved;
    collectSubtree(found, moved);
    for (Element* element : moved)
    {
        // Released by one layer before the other adopts it, so that an element is not left with
        // two owners that would both delete it.
        source->releaseElement(element);
        adoptElement(element);
    }
    prevElem->removeChild(found);
    copyOfParent->addChild(found);
    found->setLayer(this, true);
    // After the loop, below is the topmost copy. Elements this layer held before remain owned by
    // it, but they are not linked under the new root.
    mpRoot = below;
    source->markForRebuild();
    markForRebuild();
}

// ---------------------------------------------------------------- GuiPlatform

GuiPlatform::GuiPlatform() : mpWidgetManager(new WidgetManager(this)), mpHintManager(new HintManager()) {}

GuiPlatform::~GuiPlatform()
{
    destroyAll();
}

// May be called ahead of the destructor: a second run finds empty manager pointers and no layers,
// and does nothing.
void GuiPlatform::destroyAll()
{
    mpWidgetManager.reset();
    // The bubbles let go of their elements, so they go before the layers.
    mpHintManager.reset();
    for (Layer* layer : mLayers)
        delete layer;
    mLayers.clear();
}

Layer* GuiPlatform::newLayer()
{
    Layer* layer = createLayer();
    // The platform owns the layer from here on, and destroyAll deletes it.
    mLayers.push_back(layer);
    return layer;
}

Layer* GuiPlatform::getFirstLayer() const
{
    QOR_ASSERT(!mLayers.empty());
    return mLayers.front();
}

// ---------------------------------------------------------------- helpers

void HideAnimListener::onAnimationEvent(Element* element, const std::string& name)
{
    // The event arrives both when an animation runs out and when stopAnimation cuts it short, so a
    // stopped "a_hide" hides the element too.
    if (name == "a_hide")
        element->setVisible(false);
}

Element* requireElement(Element* pRoot, const std::string& id, bool attachHideListener)
{
    QOR_ASSERT(pRoot);
    Element* pResult = pRoot->findInLayer(id);
    if (!pResult)
        ::QOR::assertFailed(::QOR::formatAssertionMessage("pResult", __FILE__, __LINE__, id.c_str()));
    // Fetching an element this way also hides it; the caller has to show it when it is wanted.
    prepareElement(pResult, attachHideListener);
    return pResult;
}

void prepareElement(Element* pElement, bool attachHideListener)
{
    QOR_ASSERT(pElement);
    pElement->setVisible(false);
    // The shared listener takes the place of one set earlier. Without the flag the element's
    // listener is left as it is.
    if (attachHideListener)
        pElement->setAnimListener(&HideAnimListener::single());
}

// Reports a missing animation early, with the layout's name. showElement and hideElement
// themselves do without a missing one and just switch the visibility.
void requireShowAndHide(const Element* root)
{
    QOR_ASSERT(root);
    for (const char* name : {"a_show", "a_hide"})
        if (!root->findAnimation(name))
        {
            const Layer* layer = root->getLayer();
            const std::string file = layer && !layer->getFile().empty() ? layer->getFile() : "(no layout)";
            QOR_THROW("Layout " + file + ": the window root " + QOR::clipText(root->getName()) +
                      " has no animation \"" + name + "\"");
        }
}

bool isElementAnimationPlaying(const Element* pElement, const std::string& name)
{
    QOR_ASSERT(pElement);
    return pElement->getCurrentAnimation() && pElement->getCurrentAnimation()->name == name;
}

float getAnimationFrame(const Element* pElement)
{
    QOR_ASSERT(pElement);
    return pElement->getPane()->getAnimationFrame();
}

void showElement(Element* pElement)
{
    QOR_ASSERT(pElement);
    // An element that is still playing "a_hide" counts as visible, so this call leaves it hiding;
    // showElementAgain is meant for that case.
    if (pElement->isVisible())
        return;
    // Must be visible for "a_show" to run, since Layer::update passes over hidden elements.
    pElement->setVisible(true);
    if (pElement->findAnimation("a_show"))
        pElement->playAnimation("a_show", false);
}

void hideElement(Element* pElement)
{
    QOR_ASSERT(pElement);
    // With an "a_hide" animation the element stays visible while it plays. Hiding it at the end is
    // the job of the listener attached by prepareElement.
    if (pElement->findAnimation("a_hide"))
        pElement->playAnimation("a_hide", false);
    else
        pElement->setVisible(false);
}

void showElementAgain(Element* pElement)
{
    QOR_ASSERT(pElement);
    // Hiding it first gets past the early return in showElement. Starting "a_show" then replaces
    // "a_hide", so the end event that would hide the element does not come.
    if (isElementAnimationPlaying(pElement, "a_hide"))
        pElement->setVisible(false);
    showElement(pElement);
}

PictureElement* toPictureElement(Element* pElement)
{
    QOR_ASSERT(pElement);
    PictureElement* pPictureElement = dynamic_cast<PictureElement*>(pElement);
    QOR_ASSERT(pPictureElement);
    return pPictureElement;
}

TextElement* toTextElement(Element* pElement)
{
    QOR_ASSERT(pElement);
    TextElement* pTextElement = dynamic_cast<TextElement*>(pElement);
    QOR_ASSERT(pTextElement);
    return pTextElement;
}

void setElementText(Element* pTextElement, const std::string& text)
{
    QOR_ASSERT(pTextElement);
    toTextElement(pTextElement)->setText(text);
}

void setElementNumber(Element* pTextElement, int value, bool withSign)
{
    QOR_ASSERT(pTextElement);
    std::string text = std::to_string(value);
    // Zero counts as positive here: 5 gives "+5", 0 gives "+0" and -3 stays "-3".
    if (withSign && value >= 0)
        text = "+" + text;
    toTextElement(pTextElement)->setText(text);
}

// Shows a level as a row of pictures that fill from the first element on. Each element takes m
// levels, from names[0] for nothing to names[m] for full. With three names (m = 2), three elements
// and level 3, the pictures are names[2], names[1] and names[0].
void setLevelPictures(const std::vector<std::string>& names, const std::vector<PictureElement*>& elements, int level)
{
    QOR_ASSERT(names.size() >= 2);
    const int m = static_cast<int>(names.size()) - 1;
    // Resetting the whole row first allows the loop below to stop at the first element that is not
    // full. A level of zero or less leaves the row like this, and one beyond the row's capacity
    // fills it.
    for (PictureElement* element : elements)
        element->setPicture(names[0].c_str());
    for (std::size_t j = 0; j < elements.size(); ++j)
    {
        const int remainder = level - m * static_cast<int>(j);
        if (remainder >= m)
        {
            elements[j]->setPicture(names[static_cast<std::size_t>(m)].c_str());
            continue;
        }
        if (remainder >= 1)
            elements[j]->setPicture(names[static_cast<std::size_t>(remainder)].c_str());
        break;
    }
}

const std::string& pictureNameForState(const std::vector<std::string>& names, int state)
{
    // States count from 1, as halfStepState returns them, so state 1 takes names[0].
    QOR_ASSERT(((state) >= (1)) && ((state) <= (6)));
    QOR_ASSERT(names.size() >= static_cast<std::size_t>(state));
    return names[static_cast<std::size_t>(state - 1)];
}

// Tells how two values cover one element of a row in which each element stands for two steps;
// element 1 stands for steps 3 and 4. With first 3 and second 4, element 0 gives state 1, element
// 1 has one step covered by first and both by second and gives 2, and element 2 gives 6.
int halfStepState(int index, int first, int second)
{
    // Keeps second from falling below first, so s is at least c and the cases below cover every
    // combination.
    second = std::max(first, second);
    const int lowStep = 2 * index + 1;
    const int highStep = 2 * index + 2;
    const int c = (lowStep <= first ? 1 : 0) + (highStep <= first ? 1 : 0);
    const int s = (lowStep <= second ? 1 : 0) + (highStep <= second ? 1 : 0);
    if (c == 2)
        return 1;
    if (c == 1)
        return s == 2 ? 2 : 4;
    // Nothing is covered by first here: 3 means that second covers both steps, 5 that it covers
    // one, and 6 that it covers none.
    return s == 2 ? 3 : s == 1 ? 5 : 6;
}

void setHalfStepPictures(const std::vector<std::string>& names, const std::vector<PictureElement*>& elements, int first,
                         int second)
{
    // Three elements of two steps each show values up to 6; larger ones look the same as 6. The
    // names must be in the order of the states 1 to 6.
    QOR_ASSERT(names.size() == 6 && elements.size() == 3);
    for (int i = 0; i < 3; ++i)
        elements[static_cast<std::size_t>(i)]->setPicture(
            pictureNameForState(names, halfStepState(i, first, second)).c_str());
}

} // namespace VelGui
