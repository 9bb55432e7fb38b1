/*
 * Shows hint bubbles at the cursor after a delay, one active at a time, and keeps them inside the
 * layer and off given panels. A request stores a provider and starts a countdown; `update` runs it
 * down, picks the bubble whose name the provider gives, then refreshes and places it each frame.
 * Bubbles and manager share the root element's animations: a fade-out ends in an event that makes
 * the root invisible. A bubble therefore needs its root set before it is looked up or shown, and
 * that root must outlive it.
 */
#include "gui/Hint.h"

#include "game/core/Language.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

#include <sstream>

namespace VelGui
{

namespace
{
/// How many times a bubble moved off one panel may move again off the one it landed on.
const int kClearingPasses = 4;

/// The pane and everything in it let the pointer through.
void letPointerThrough(OgPane& pane)
{
    // Reaches only the panes present at the time of the call; one added later keeps its own
    // setting.
    pane.setPickable(false);
    for (OgPane* child : pane.getChildren())
        letPointerThrough(*child);
}
}

Ogre::Vector2 moveClearOf(const LayerRect& box, const std::vector<LayerRect>& panels)
{
    Ogre::Vector2 offset = Ogre::Vector2::ZERO;
    for (int pass = 0; pass < kClearingPasses; ++pass)
    {
        bool moved = false;
        // The offset grows within a pass, so each panel is tested against the box where earlier
        // panels left it.
        for (const LayerRect& panel : panels)
        {
            const LayerRect at = box.movedBy(offset);
            if (!at.overlaps(panel))
                continue;
            // Moves the box just far enough that the edges touch, which does not count as overlap.
            // A box from 80 to 120 on a panel from 100 to 140 moves by 100 - 120 = -20, to 60 to
            // 100. A panel centred on zero sends it up.
            offset.y += panel.bottom + panel.top > 0.0f ? panel.bottom - at.top : panel.top - at.bottom;
            moved = true;
        }
        if (!moved)
            break;
    }
    return offset;
}

// ---------------------------------------------------------------- HintBubble

HintBubble::~HintBubble()
{
    // Another listener may have taken over the root since; that one is left in place.
    if (mpRootElement && mpRootElement->getAnimListener() == this)
        mpRootElement->setAnimListener(nullptr);
}

void HintBubble::onAnimationEvent(Element* element, const std::string& name)
{
    if (element == mpRootElement && name == "a_hide")
        mpRootElement->setVisible(false);
}

std::string HintBubble::getName() const
{
    QOR_ASSERT(mpRootElement != NULL);
    return mpRootElement->getName();
}

void HintBubble::setRootElement(Element* root)
{
    QOR_ASSERT(root != NULL);
    requireShowAndHide(root);
    mpRootElement = root;
    // A hint is read, never clicked: it hangs at the pointer, and a click
    // there is meant for what the hint tells about.
    letPointerThrough(*root->getPane());
    root->setAnimListener(this);
    // Runs while the root is already set but not yet hidden; the size is taken afterwards, so what
    // `onCreate` does to it counts as the layout size.
    onCreate();
    root->setVisible(false);
    mLayoutSize = root->getSize();
}

void HintBubble::show(HintProvider* hp)
{
    QOR_ASSERT(hp != NULL);
    QOR_ASSERT(mpRootElement != NULL);
    mpProvider = hp;
    mShown = true;
    // Must come before the root is made visible: stopping a running "a_hide" ends it, and that end
    // hides the root.
    mpRootElement->stopAnimation();
    mpRootElement->setVisible(true);
    mpRootElement->playAnimation("a_show", false);
    fill();
}

void HintBubble::hide(bool fade)
{
    QOR_ASSERT(mpRootElement != NULL);
    mpRootElement->stopAnimation();
    // Undoes any resizing for the last provider, so the next one starts from the layout's size.
    mpRootElement->setSize(mLayoutSize);
    if (fade)
        mpRootElement->playAnimation("a_hide", false);
    else
        mpRootElement->setVisible(false);
    // The bubble counts as not shown from here on, even while "a_hide" still plays. `onHook` then
    // runs with no provider set.
    mShown = false;
    mpProvider = nullptr;
    onHook();
}

void HintBubble::setPosition(float x, float y)
{
    QOR_ASSERT(mpRootElement != NULL);
    mpRootElement->setPosition(Ogre::Vector2(x, y));
}

// ---------------------------------------------------------------- hint map

HintMaps parseHintMap(const std::string& text, const std::string& file)
{
    HintMaps maps;
    std::istringstream words(text);
    std::string name;
    while (words >> name)
    {
        std::string key;
        if (!(words >> key))
            QOR_THROW("Bad hint map " + file + ": element " + QOR::clipText(name) + " has no text key");
        // The match may be anywhere in the name and heeds case: "close_btn" goes to the controls,
        // "Btn_close" to the elements.
        if (name.find("btn") != std::string::npos)
            maps.controls[name] = key;
        else
            maps.elements[name] = key;
    }
    return maps;
}

// ---------------------------------------------------------------- HintManager

HintManager::HintManager() : mpTextHint(new Game::DynamicTextHint()) {}

HintManager::~HintManager()
{
    // Each bubble detaches itself from its root here, so the layers holding the roots must still
    // exist.
    for (HintBubble* bubble : mBubbles)
        delete bubble;
}

void HintManager::addBubble(HintBubble* hb)
{
    QOR_ASSERT(hb != NULL);
    // Takes ownership, so a bubble may be added only once. Of two with the same name, the first
    // added is the one shown.
    mBubbles.push_back(hb);
}

bool HintManager::hasBubble(const std::string& name) const
{
    for (const HintBubble* bubble : mBubbles)
        if (bubble->getName() == name)
            return true;
    return false;
}

void HintManager::loadHintMap(const std::string& path)
{
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(path, text, problem))
        QOR_THROW("Hint map " + path + ": " + problem);
    // Assigned only once the whole text has parsed; after a throw the former maps stay in use.
    mMaps = parseHintMap(text, path);
}

void HintManager::requestBubble(HintProvider* provider, int type)
{
    float delay = kEntityDelaySeconds;
    if (type == GUI_HINT_ENTITY)
    {
        // Tests the type last shown, which `requestBubble` leaves standing while a new request
        // waits, so an entity can't cut in between two element hints.
        if (mShownType == GUI_HINT_ELEMENT || mShownType == GUI_HINT_CONTROL)
            return;
    }
    else if (type == GUI_HINT_ELEMENT || type == GUI_HINT_CONTROL)
    {
        if (mpCursor)
            mpCursor->setState("hint");
        delay = kElementDelaySeconds;
    }
    mDelay = delay;
    if (mpActiveHintBubble)
    {
        mpActiveHintBubble->hide();
        mpActiveHintBubble = nullptr;
    }
    // The provider is not owned and must be non-null and stay alive until the hint is cancelled,
    // hidden or replaced.
    mpHintToShow = provider;
    mRequestedType = type;
}

void HintManager::showHint(Element* element, int hintType)
{
    QOR_ASSERT(hintType == VelGui::GUI_HINT_ELEMENT || hintType == VelGui::GUI_HINT_CONTROL);
    QOR_ASSERT(element);
    const std::map<std::string, std::string>& map = hintType == GUI_HINT_ELEMENT ? mMaps.elements : mMaps.controls;
    auto it = map.find(element->getName());
    // An element without an entry leaves the current hint and countdown untouched.
    if (it == map.end())
        return;
    mpTextHint->setText(mpLanguage ? translate(*mpLanguage, it->second) : it->second);
    requestBubble(mpTextHint.get(), hintType);
}

void HintManager::clearAll()
{
    if (mpActiveHintBubble)
        mpActiveHintBubble->hide();
    mpActiveHintBubble = nullptr;
    mpHintToShow = nullptr;
    mDelay = 0.0f;
    mShownType = GUI_HINT_NONE;
}

void HintManager::cancelHint(int type)
{
    // Compares with the last request accepted, so a pointer leaving an entity does not take down
    // an element's hint.
    if (type != mRequestedType)
        return;
    clearAll();
}

void HintManager::cancelHintUnlessEffects(int type)
{
    // With no active bubble nothing happens, so a request still waiting goes on counting down.
    if (mpActiveHintBubble && mpActiveHintBubble->getName() != "hint_effects" && type == mRequestedType)
        clearAll();
}

void HintManager::hideBubble(bool fade)
{
    // Going at once, the bubbles that still fade out from before go at once too.
    if (!fade)
        for (HintBubble* bubble : mBubbles)
            if (bubble != mpActiveHintBubble && isElementAnimationPlaying(bubble->getRootElement(), "a_hide"))
                bubble->getRootElement()->stopAnimation(); // its end hides it
    if (mpActiveHintBubble)
    {
        mpActiveHintBubble->hide(fade);
        if (mpCursor)
            mpCursor->setState("idle");
    }
    mpActiveHintBubble = nullptr;
    mpHintToShow = nullptr;
    mDelay = 0.0f;
    mShownType = GUI_HINT_NONE;
}

void HintManager::showPending()
{
    QOR_ASSERT(mpHintToShow != NULL);
    // Also covers the same bubble being shown again: its fade-out starts here and `show` stops it.
    if (mpActiveHintBubble)
        mpActiveHintBubble->hide();
    mpActiveHintBubble = nullptr;
    const std::string name = mpHintToShow->getBubbleName();
    for (HintBubble* bubble : mBubbles)
        if (bubble->getName() == name)
        {
            mpActiveHintBubble = bubble;
            break;
        }
    QOR_ASSERT(mpActiveHintBubble != NULL);
    mpActiveHintBubble->show(mpHintToShow);
    // A first position only; `update` goes on in the same call to fit the bubble to the edges and
    // panels.
    if (mpCursor)
        mpActiveHintBubble->setPosition(mpCursor->getLayerPosition().x, mpCursor->getLayerPosition().y);
    mShownType = mRequestedType;
}

Ogre::Vector2 HintManager::placeBubble(const Ogre::Vector2& cursor, const Ogre::Vector2& layer,
                                       const Ogre::Vector2& bubble, const Ogre::Vector2& origin)
{
    Ogre::Vector2 p = cursor;
    // The layer is centred on zero, and the result is relative to `origin`. With a layer 800 wide,
    // a bubble 200 wide and origin 0, a cursor at x 300 would reach 500, past 400, so x becomes
    // 400 - 200 = 200.
    if (origin.x + cursor.x + bubble.x > layer.x / 2)
        p.x = layer.x / 2 - bubble.x - origin.x;
    if (origin.y + cursor.y - bubble.y < -layer.y / 2)
        p.y = bubble.y - layer.y / 2 - origin.y;
    return p;
}

Ogre::Vector2 HintManager::placeBubbleClear(const Ogre::Vector2& cursor, const Ogre::Vector2& layer,
                                            const Ogre::Vector2& bubble, const Ogre::Vector2& origin,
                                            const std::vector<LayerRect>& panels)
{
    Ogre::Vector2 p = placeBubble(cursor, layer, bubble, origin);
    // The bubble hangs from its top left corner.
    const auto boxAt = [&origin, &bubble](const Ogre::Vector2& at) {
        return LayerRect{origin.x + at.x, origin.x + at.x + bubble.x, origin.y + at.y - bubble.y, origin.y + at.y};
    };
    for (const LayerRect& panel : panels)
        if (panel.bottom + panel.top < 0.0f && boxAt(p).overlaps(panel))
        {
            // Over the tool bar: the bubble stands on the cursor, not under it.
            p.y = cursor.y + bubble.y;
            break;
        }
    return p + moveClearOf(boxAt(p), panels);
}

void HintManager::update(float dt)
{
    if (mDelay > 0.0f)
    {
        // A delay above zero means a request is waiting, so this fires once: 0.1 with steps of
        // 0.04 gives 0.06, 0.02, -0.02 and shows on the third.
        mDelay -= dt;
        if (mDelay <= 0.0f)
            showPending();
    }
    if (!mpActiveHintBubble)
        return;
    if (HintProvider* provider = mpActiveHintBubble->getProvider())
    {
        // Updating first lets a change show in the same frame. The flag is cleared after the
        // refresh, and the size is read below only then, since a refresh may alter it.
        provider->update();
        if (provider->isChanged())
        {
            mpActiveHintBubble->refresh();
            provider->setChanged(false);
        }
    }
    if (!mpCursor)
        return;
    Element* root = mpActiveHintBubble->getRootElement();
    // A bubble straight under the layer's root follows from the layer's origin.
    Ogre::Vector2 origin = Ogre::Vector2::ZERO;
    if (Element* parent = root->getParent())
        if (Element* grandparent = parent->getParent())
            origin = grandparent->getPosition();
    const Ogre::Vector2 p =
        placeBubbleClear(mpCursor->getLayerPosition(), mpCursor->getScreenSize(), root->getSize(), origin, mKeepClear);
    mpActiveHintBubble->setPosition(p.x, p.y);
}

} // namespace VelGui
