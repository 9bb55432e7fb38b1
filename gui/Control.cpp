/*
 * Turns state changes of interface controls into hooks, and gives the edit field, button, tab,
 * touchable area and slider their reactions to them. The setters of Control store the new state
 * and call the matching hook once per change; the hooks then play animations on the control's
 * element, dim it, or show and cancel its hint. Animation events come back to the button or tab,
 * which picks the next animation from its current state. The create functions find the element,
 * build the control, tag it and add it to its widget, which owns it from then on.
 */
#include "gui/Control.h"

#include "game/core/GameplayHub.h"
#include "gui/Hint.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

namespace VelGui
{

namespace
{
// Follows the chain from control to widget to the widget's owner to its platform. A missing link
// gives null, so a control not yet in a widget simply shows no hint.
HintManager* hintManagerOf(const Control* control)
{
    const Widget* widget = control->getOwner();
    if (!widget || !widget->getOwner() || !widget->getOwner()->getPlatform())
        return nullptr;
    return &widget->getOwner()->getPlatform()->getHintManager();
}

/// Whether the point (normalised screen coordinates) lies on the visible element.
bool elementHit(const Element* element, float x, float y)
{
    if (!element->isVisible() || !element->getLayer())
        return false;
    // Rewrites x and y from screen to layer coordinates before the test; they are this function's
    // own copies, so the caller's point stays as it was.
    element->getLayer()->screenToLayer(x, y);
    return element->containsPoint(x, y);
}
}

void Control::setEnabled(bool enabled)
{
    // An unchanged state runs no hook. As controls start enabled, setEnabled(true) on a new one
    // does nothing.
    if (enabled == mEnabled)
        return;
    // Stored before the hook runs, so that the hook and whatever it calls see the new state.
    mEnabled = enabled;
    if (enabled)
        onEnabled();
    else
        onDisabled();
}

void Control::setFocused(bool focused)
{
    if (focused == mFocused)
        return;
    mFocused = focused;
    if (focused)
        onFocus();
    else
        onBlur();
}

void Control::setHovered(bool hovered)
{
    if (hovered == mHovered)
        return;
    mHovered = hovered;
    if (hovered)
        onMouseEnter();
    else
        onMouseLeave();
}

void Control::refreshLook()
{
    // Calls the hook directly, because setEnabled(true) returns early on a control that is enabled
    // already.
    if (mEnabled)
        onEnabled();
}

// ---------------------------------------------------------------- Edit

namespace
{
/// A character a name may hold: no control character (C0, DEL, C1), no surrogate, within Unicode.
bool isPrintable(unsigned int code)
{
    // Also turns away code 0, a key without text. Of the upper range 159 is refused and 160
    // accepted.
    if (code < 32 || (code >= 127 && code < 160))
        return false;
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return code <= 0x10FFFF;
}
}

// The hub was given a bare pointer to this edit in onFocus, so an edit destroyed while focused has
// to take itself off. The hub may be gone already, hence the null check.
Edit::~Edit()
{
    // Never left behind on the hub's list, focused or not.
    if (mOnHub && Game::GameplayHub::singlePtr())
        Game::GameplayHub::single().removeAnimable(this);
}

void Edit::setBackground(Element* bg)
{
    QOR_ASSERT(bg != NULL);
    mpBackground = bg;
}

void Edit::setTextElement(Element* text)
{
    QOR_ASSERT(text != NULL);
    mpText = toTextElement(text);
}

void Edit::setText(const std::string& text)
{
    QOR_ASSERT(mpText);
    mpText->setText(text);
}

std::string Edit::getText() const
{
    QOR_ASSERT(mpText);
    return mpText->getText();
}

bool Edit::backspace()
{
    QOR_ASSERT(mpText);
    return mpText->removeLastChar();
}

bool Edit::hitTest(float x, float y)
{
    if (!mpText || !mpText->getLayer())
        return false;
    mpText->getLayer()->screenToLayer(x, y);
    return mpText->pickAt(x, y) != nullptr;
}

void Edit::onKeyPressed(const KeyEvent& event)
{
    if (event.key == kEnter || event.key == kNumpadEnter)
    {
        // Enter leaves the text alone, so only onTextConfirmed is called, never onTextChanged.
        if (mpListener)
            mpListener->onTextConfirmed(this);
        return;
    }
    if (event.key == kBackspace)
        backspace();
    else if (isPrintable(event.text))
    {
        QOR_ASSERT(mpText);
        // A character the font can't draw is dropped before it reaches the text, and the listener
        // hears nothing.
        if (!mpText->canDraw(event.text))
            return;
        mpText->appendChar(event.text);
    }
    else
        return;
    if (mpListener)
        mpListener->onTextChanged(this);
}

void Edit::onFocus()
{
    // The flag prevents a second registration. Without a hub the caret still shows but doesn't
    // blink.
    if (!mOnHub && Game::GameplayHub::singlePtr())
    {
        Game::GameplayHub::single().addAnimable(this);
        mOnHub = true;
    }
    if (mpText)
        mpText->setCaretVisible(true);
    mCaretTimer = kCaretOnSeconds;
}

void Edit::onBlur()
{
    if (mOnHub && Game::GameplayHub::singlePtr())
        Game::GameplayHub::single().removeAnimable(this);
    mOnHub = false;
    if (mpText)
        mpText->setCaretVisible(false);
}

// Counts the current phase down and flips the caret when it runs out: shown for 0.7 s, hidden for
// 0.4 s, and so on. The timer is set afresh without carrying the overshoot, so a frame of 2 s
// flips the caret just once.
void Edit::update(float dt)
{
    if (!mpText)
        return;
    mCaretTimer -= dt;
    if (mCaretTimer > 0.0f)
        return;
    const bool visible = !mpText->isCaretVisible();
    mpText->setCaretVisible(visible);
    mCaretTimer = visible ? kCaretOnSeconds : kCaretOffSeconds;
}

} // namespace VelGui

namespace Game
{

using namespace VelGui;

namespace
{
const float kDimmedAlpha = 0.5f;
}

// ---------------------------------------------------------------- Button

Button::~Button()
{
    // Detaches only if the element still reports to this button, so a listener set later is kept.
    // The element must still exist at this point.
    if (mpRoot && mpRoot->getAnimListener() == this)
        mpRoot->setAnimListener(nullptr);
}

bool Button::hitTest(float x, float y)
{
    QOR_ASSERT(mpRoot != NULL);
    return elementHit(mpRoot, x, y);
}

void Button::onClicked()
{
    QOR_ASSERT(mpRoot);
}

void Button::onEnabled()
{
    QOR_ASSERT(mpRoot);
    mpRoot->setAlpha(1.0f);
    mpRoot->playAnimation("a_idle", false);
}

void Button::onDisabled()
{
    QOR_ASSERT(mpRoot);
    mpRoot->setAlpha(kDimmedAlpha);
    mpRoot->stopAnimation();
}

void Button::onMouseEnter()
{
    QOR_ASSERT(mpRoot);
    mpRoot->playAnimation("a_mouseover", false);
    if (HintManager* hints = hintManagerOf(this))
        hints->showHint(mpRoot, GUI_HINT_CONTROL);
}

void Button::onMouseLeave()
{
    QOR_ASSERT(mpRoot);
    mpRoot->playAnimation("a_mouseout", false);
    if (HintManager* hints = hintManagerOf(this))
        hints->cancelHint(GUI_HINT_CONTROL);
}

// The event's arguments are ignored; what follows depends on the state now. If the pointer left
// meanwhile, an enabled button goes to "a_idle", while a disabled one starts nothing.
void Button::onAnimationEvent(Element*, const std::string&)
{
    if (mHovered)
        mpRoot->playAnimation("a_hover", true);
    else if (mEnabled)
        mpRoot->playAnimation("a_idle", false);
}

// Leaves the enabled state alone, unlike showButton and hideButton.
void Button::setVisible(bool visible)
{
    QOR_ASSERT(mpRoot);
    mpRoot->setVisible(visible);
}

// ---------------------------------------------------------------- Tab

Tab::~Tab()
{
    if (mpRoot && mpRoot->getAnimListener() == this)
        mpRoot->setAnimListener(nullptr);
}

bool Tab::hitTest(float x, float y)
{
    QOR_ASSERT(mpRoot != NULL);
    return elementHit(mpRoot, x, y);
}

void Tab::onClicked()
{
    QOR_ASSERT(mpRoot);
    // The reset must come before the disabling, so that this tab ends up as the one disabled,
    // which marks it as chosen.
    if (mpOwner)
        mpOwner->resetControls();
    setEnabled(false);
}

void Tab::onEnabled()
{
    mpRoot->playAnimation("a_idle", false);
}
// Disabled means chosen here, so the tab takes its highlighted look and isn't dimmed as a button
// is.
void Tab::onDisabled()
{
    mpRoot->playAnimation("a_hover", false);
}

// The chosen tab keeps its look under the pointer, yet says what it is as the others do.
void Tab::onMouseEnter()
{
    if (mEnabled)
        mpRoot->playAnimation("a_mouseover", false);
    if (HintManager* hints = hintManagerOf(this))
        hints->showHint(mpRoot, GUI_HINT_CONTROL);
}

void Tab::onMouseLeave()
{
    if (mEnabled)
        mpRoot->playAnimation("a_mouseout", false);
    if (HintManager* hints = hintManagerOf(this))
        hints->cancelHint(GUI_HINT_CONTROL);
}

void Tab::onAnimationEvent(Element*, const std::string&)
{
    // A chosen tab stays on "a_hover" even after the pointer has left.
    if (!mEnabled || mHovered)
        mpRoot->playAnimation("a_hover", false);
    else
        mpRoot->playAnimation("a_idle", false);
}

// ---------------------------------------------------------------- TouchableArea and Slider

bool TouchableArea::hitTest(float x, float y)
{
    QOR_ASSERT(mpBg != NULL);
    return elementHit(mpBg, x, y);
}

void Slider::setButtons(Button* first, Button* second)
{
    mpFirst = first;
    mpSecond = second;
}

// Passes the state on to both buttons, overriding one that was switched separately.
void Slider::onEnabled()
{
    if (mpFirst)
        mpFirst->setEnabled(true);
    if (mpSecond)
        mpSecond->setEnabled(true);
    if (mpValue)
        mpValue->setAlpha(1.0f);
}

void Slider::onDisabled()
{
    if (mpFirst)
        mpFirst->setEnabled(false);
    if (mpSecond)
        mpSecond->setEnabled(false);
    if (mpValue)
        mpValue->setAlpha(kDimmedAlpha);
}

void Slider::setValueText(const std::string& text)
{
    // Needs a value text, whereas enabling and disabling also work without one.
    QOR_ASSERT(mpValue);
    mpValue->setText(text);
}

// ---------------------------------------------------------------- factories and helpers

Button* createButton(Widget* pParent, const std::string& name, int tag)
{
    QOR_ASSERT(pParent);
    Element* element = requireElement(pParent->getRootElement(), name, true);
    Button* button = new Button(element);
    // Lets the button hear its element's animation events; its destructor undoes this.
    element->setAnimListener(button);
    button->setTag(tag);
    pParent->addControl(button);
    return button;
}

Tab* createTab(Widget* pParent, const std::string& name, int tag)
{
    QOR_ASSERT(pParent);
    QOR_ASSERT(pParent->getRootElement());
    Element* element = pParent->getRootElement()->findInLayer(name);
    // Thrown before the tab is allocated, so a wrong name leaves the widget unchanged.
    if (!element)
        QOR_THROW("Can't find: " + name);
    Tab* tab = new Tab(element);
    element->setAnimListener(tab);
    tab->setTag(tag);
    pParent->addControl(tab);
    return tab;
}

TouchableArea* createTouchableArea(Widget* pParent, const std::string& name, int tag)
{
    QOR_ASSERT(pParent);
    QOR_ASSERT(pParent->getRootElement());
    Element* element = pParent->getRootElement()->findChild(name, false, false);
    if (!element)
        QOR_THROW("Can't find: " + name);
    TouchableArea* area = new TouchableArea(element);
    area->setTag(tag);
    pParent->addControl(area);
    return area;
}

Slider* createSlider(Widget* pParent, const char* valueName, const std::string& firstButton,
                     const std::string& secondButton, int tag)
{
    QOR_ASSERT(pParent);
    QOR_ASSERT(pParent->getRootElement());
    TextElement* value = nullptr;
    // A null name makes a slider without a value text.
    if (valueName)
        value = toTextElement(pParent->getRootElement()->findChild(valueName, true, false));
    Slider* slider = new Slider(value);
    slider->setTag(tag);
    pParent->addControl(slider);
    // Both buttons carry the slider's own tag, so a click handler can't tell them apart by tag;
    // isDownButton or the slider's getters can.
    Button* first = createButton(pParent, firstButton, tag);
    Button* second = createButton(pParent, secondButton, tag);
    slider->setButtons(first, second);
    return slider;
}

void showButton(Button* pButton)
{
    QOR_ASSERT(pButton);
    QOR_ASSERT(pButton->getRoot());
    pButton->getRoot()->setVisible(true);
    pButton->setEnabled(true);
}

void hideButton(Button* pButton)
{
    QOR_ASSERT(pButton);
    QOR_ASSERT(pButton->getRoot());
    pButton->getRoot()->setVisible(false);
    // Disabled as well as hidden, so showButton's setEnabled(true) counts as a change and brings
    // the idle look back.
    pButton->setEnabled(false);
}

void showTab(Tab* pTab)
{
    QOR_ASSERT(pTab);
    QOR_ASSERT(pTab->getRoot());
    // The enabled state is left alone because it tells whether the tab is the chosen one.
    pTab->getRoot()->setVisible(true);
}

bool isDownButton(const Button* btn)
{
    QOR_ASSERT(btn);
    QOR_ASSERT(btn->getRoot());
    const std::string& name = btn->getRoot()->getName();
    // "volume_u" gives false and "volume_d" true. The empty name is tested first, since back()
    // needs at least one character, and counts as down.
    return name.empty() || name.back() != 'u';
}

} // namespace Game
