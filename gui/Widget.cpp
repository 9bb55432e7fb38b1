/*
 * Runs windows made of controls under an animated root element and routes mouse and key input to
 * them. The manager owns the widgets and keeps a stack of modal ones: while it is not empty only
 * its top gets input, otherwise the shown widgets do. A widget turns pointer moves into one
 * hovered control; a press acts on that control and gives it the focus that key events follow.
 * Opening ties an activity to the widget and shows it, closing hides it and deletes an owned
 * activity. A root element and an owner must be set before showing.
 */
#include "gui/Widget.h"

#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <algorithm>

namespace VelGui
{

namespace
{
const char* const kShowSound = "ui/show.ogg";
const char* const kHideSound = "ui/hide.ogg";
const char* const kClickSound = "ui/click.ogg";
}

Widget::Widget() = default;

// The root element is left alive, so it must not keep a pointer to this widget; a listener that
// has since taken this one's place stays registered.
Widget::~Widget()
{
    if (mpRootElement && mpRootElement->getAnimListener() == this)
        mpRootElement->setAnimListener(nullptr);
    for (Control* control : mControls)
        delete control;
    // An activity the widget does not own may be gone already: never call into it here.
    if (mOwnsActivity)
        delete mpUIActivity;
}

std::string Widget::getName() const
{
    QOR_ASSERT(mpRootElement != NULL);
    return mpRootElement->getName();
}

// Finishes what show and hide begin: hide only starts "a_hide", and the root turns invisible when
// the event for that animation arrives here.
void Widget::onAnimationEvent(Element* element, const std::string& name)
{
    if (element != mpRootElement)
        return;
    if (name == "a_show")
    {
        for (Control* control : mControls)
            control->refreshLook();
    }
    else if (name == "a_hide")
        mpRootElement->setVisible(false);
}

// onCreate runs once the root and its listener are in place, so it can use both. The widget starts
// out invisible until show is called.
void Widget::setRootElement(Element* root)
{
    QOR_ASSERT(root != NULL);
    requireShowAndHide(root);
    mpRootElement = root;
    root->setAnimListener(this);
    onCreate();
    root->setVisible(false);
}

// Takes ownership: the destructor deletes the control. The order of adding matters, since hit
// tests and tag searches take the first match.
void Widget::addControl(Control* control)
{
    QOR_ASSERT(control != NULL);
    control->setOwner(this);
    mControls.push_back(control);
}

Control* Widget::findControl(int tag) const
{
    for (Control* control : mControls)
        if (control->getTag() == tag)
            return control;
    return nullptr;
}

bool Widget::disableControl(int tag)
{
    Control* control = findControl(tag);
    if (control)
        control->setEnabled(false);
    return control != nullptr;
}

// Null just clears the focus. The old control is told first, so two controls are not focused at
// once.
void Widget::setFocusedControl(Control* control)
{
    if (mpFocused)
        mpFocused->setFocused(false);
    mpFocused = control;
    if (control)
        control->setFocused(true);
}

void Widget::resetControls()
{
    for (Control* control : mControls)
    {
        control->setEnabled(true);
        control->setHovered(false);
    }
}

// The pointer is cleared before the callbacks, so a call that comes back here from onControlLeave
// finds nothing hovered and the control is left only once.
void Widget::leaveHoveredControl()
{
    if (!mpHovered)
        return;
    Control* left = mpHovered;
    mpHovered = nullptr;
    left->setHovered(false);
    onControlLeave(left);
}

// May be called on a widget already shown: the animation does not restart, but listeners and
// onShown are called again. A modal widget shown again with modal false stays modal until it is
// hidden.
void Widget::show(bool modal)
{
    QOR_ASSERT(mpRootElement != NULL);
    QOR_ASSERT(mpOwner != NULL);
    // A widget shown again while modal is on the stack already: pushing it twice would leave
    // it there after its hide, taking every input from then on.
    const bool onStack = mModal;
    mModal = mModal || modal;
    mShown = true;
    // During "a_hide" the root is still visible, so visibility alone would miss a widget that is
    // on its way out and let it vanish.
    if (!mpRootElement->isVisible() || isElementAnimationPlaying(mpRootElement, "a_hide"))
    {
        mpRootElement->setVisible(true);
        mpRootElement->playAnimation("a_show", false);
    }
    if (modal && !onStack)
    {
        mpOwner->pushExclusive(this);
        playSound(kShowSound);
    }
    // A copy is walked, so a listener may add or remove listeners from its callback without
    // breaking the loop.
    const std::vector<WidgetListener*> listeners = mListeners;
    for (WidgetListener* listener : listeners)
        listener->onWidgetShown(this);
    onShown();
}

// A modal widget must be on top of the exclusive stack here, as popExclusive asserts, so nested
// modal windows are hidden in the reverse order of showing. With notify false neither the
// listeners nor onHidden hear of it.
void Widget::hide(bool notify)
{
    QOR_ASSERT(mpRootElement != NULL);
    QOR_ASSERT(mpOwner != NULL);
    mpRootElement->playAnimation("a_hide", false);
    leaveHoveredControl();
    mShown = false;
    mMouseInside = false;
    for (Control* control : mControls)
        control->setFocused(false);
    mpFocused = nullptr;
    if (mModal)
    {
        mpOwner->popExclusive(this);
        playSound(kHideSound);
    }
    mModal = false;
    if (notify)
    {
        const std::vector<WidgetListener*> listeners = mListeners;
        for (WidgetListener* listener : listeners)
            listener->onWidgetHidden(this);
        onHidden();
    }
}

// The controls are reset before onOpen, so what onOpen disables stays disabled.
void Widget::open(UIActivity* activity, bool modal)
{
    QOR_ASSERT(activity != NULL);
    // Only a held activity the widget owns is sure to be alive; a kept one is simply replaced.
    if (mpUIActivity && mOwnsActivity)
    {
        QOR::logMessage(QOR::classChannel(typeid(*this)), getName(), QOR::LL_WARNING);
        QOR_ASSERT(!mpUIActivity->isWidgetOwned());
    }
    mpUIActivity = activity;
    // Ownership is noted now, while the activity is known to be alive; later code can then decide
    // about deleting it without calling into it.
    mOwnsActivity = activity->isWidgetOwned();
    show(modal);
    resetControls();
    onOpen();
    const std::vector<WidgetEventListener*> listeners = mpOwner->getEventListeners();
    for (WidgetEventListener* listener : listeners)
        listener->onWidgetOpened(this);
}

// Does nothing without an activity. onClose, the hide callbacks and the event listeners run before
// an owned activity is deleted, so they can still use it. An activity the widget does not own
// stays set.
void Widget::close()
{
    if (!mpUIActivity)
        return;
    onClose();
    hide(true);
    mpHovered = nullptr;
    const std::vector<WidgetEventListener*> listeners = mpOwner->getEventListeners();
    for (WidgetEventListener* listener : listeners)
        listener->onWidgetClosed(this);
    // The pointer is tested again because a callback above may have detached the activity.
    if (mpUIActivity && mOwnsActivity)
    {
        delete mpUIActivity;
        mpUIActivity = nullptr;
        mOwnsActivity = false;
    }
}

// Forgets the activity without deleting it, even an owned one: from here on its lifetime is the
// caller's business.
void Widget::detachActivity()
{
    mpUIActivity = nullptr;
    mOwnsActivity = false;
    onActivityDetached();
}

void Widget::playSound(const std::string& fileName)
{
    if (Game::PresentationHost* host = Game::PresentationHost::singlePtr())
        host->getSoundManager().play2D(fileName);
}

void Widget::failActivityCast(const std::type_info& wanted) const
{
    QOR::logMessage("ASSERT!",
                    std::string("getActivitySecure() try to dynamic_cast class ") + typeid(mpUIActivity).name() +
                        " to " + wanted.name(),
                    QOR::LL_WARNING);
    QOR_ASSERT(!"getActivitySecure");
    // Ends the program even where the assertion lets execution go on, so the caller never
    // continues with a failed cast.
    std::abort();
}

// The first control hit, in the order of adding, becomes the hovered one. The old control is left
// before the new one is entered, and mpHovered changes only after both callbacks. Moving within
// one control calls neither.
void Widget::onMouseMoved(float x, float y)
{
    if (!mShown)
        return;
    Control* candidate = nullptr;
    for (Control* control : mControls)
        if (control->hitTest(x, y))
        {
            candidate = control;
            break;
        }
    if (mpHovered && mpHovered != candidate)
    {
        Control* left = mpHovered;
        left->setHovered(false);
        onControlLeave(left);
    }
    if (candidate && candidate != mpHovered)
    {
        candidate->setHovered(true);
        onControlEnter(candidate);
    }
    mpHovered = candidate;

    Layer* layer = mpRootElement->getLayer();
    if (!layer)
        return;
    layer->screenToLayer(x, y);
    // The pointer counts as inside only if it is over a pickable part of the root and hitTest
    // agrees. mMouseInside remembers the last answer, so enter and leave are called on a change
    // only.
    const bool over = mpRootElement->pickAt(x, y) != nullptr;
    if (!mMouseInside)
    {
        if (over && hitTest(x, y))
        {
            onMouseEnter();
            mMouseInside = true;
        }
    }
    else if (!(hitTest(x, y) && over))
    {
        onMouseLeave();
        mMouseInside = false;
    }
}

// A press away from the focused control takes its focus, even when it lands on nothing or on a
// disabled control.
void Widget::onMousePressed()
{
    if (mpFocused && mpFocused != mpHovered)
    {
        mpFocused->setFocused(false);
        mpFocused = nullptr;
    }
    if (!mpHovered || !mpHovered->isEnabled())
        return;
    // Kept in a local because onClicked may change mpHovered: opening a modal window from it makes
    // this widget leave its hovered control, yet onControlClicked still needs the one that was
    // clicked.
    Control* control = mpHovered;
    mpFocused = control;
    control->setFocused(true);
    // The clicked control's hint has said its word: it goes before it would lie over the window the click
    // opens.
    if (getOwner() && getOwner()->getPlatform())
        getOwner()->getPlatform()->getHintManager().cancelHint(GUI_HINT_CONTROL);
    control->onClicked();
    onControlClicked(control);
    playSound(kClickSound);
}

// The release goes to the control under the pointer now, which need not be the one that was
// pressed.
void Widget::onMouseReleased()
{
    if (!mpHovered)
        return;
    Control* control = mpHovered;
    control->onReleased();
    onControlReleased(control);
}

void Widget::onKeyPressed(const KeyEvent& event)
{
    if (mpFocused)
        mpFocused->onKeyPressed(event);
}

// ---------------------------------------------------------------- WidgetManager

WidgetManager::~WidgetManager()
{
    for (Widget* widget : mWidgets)
        delete widget;
}

void WidgetManager::addWidget(Widget* w)
{
    QOR_ASSERT(w != NULL);
    mWidgets.push_back(w);
    w->setOwner(this);
}

// Asks the widgets for their names in turn, and getName asserts a root element, so roots have to
// be set before a search.
Widget* WidgetManager::findWidget(const std::string& name) const
{
    for (Widget* widget : mWidgets)
        if (widget->getName() == name)
            return widget;
    return nullptr;
}

void WidgetManager::addEventListener(WidgetEventListener* listener)
{
    QOR_ASSERT(listener);
    mEventListeners.push_back(listener);
}

void WidgetManager::removeEventListener(WidgetEventListener* listener)
{
    mEventListeners.erase(std::remove(mEventListeners.begin(), mEventListeners.end(), listener), mEventListeners.end());
}

void WidgetManager::pushExclusive(Widget* w)
{
    QOR_ASSERT(w != NULL);
    // From now on only the modal window hears the mouse: what the others had under it is left, and no hint
    // of the windows or the world below stays over the modal one, not even while it would fade: the hints
    // lie on a layer above the windows'.
    if (mpPlatform)
        mpPlatform->getHintManager().hideBubble(false);
    for (Widget* other : mWidgets)
        if (other != w)
            other->leaveHoveredControl();
    // Only the first modal window announces the start. With A and then B pushed, onModalBegin
    // comes once, for A; popping B is silent and popping A brings onModalEnd.
    if (mExclusiveStack.empty())
    {
        const std::vector<WidgetEventListener*> listeners = mEventListeners;
        for (WidgetEventListener* listener : listeners)
            listener->onModalBegin();
    }
    mExclusiveStack.push(w);
}

void WidgetManager::popExclusive(Widget* w)
{
    QOR_ASSERT(w != NULL);
    QOR_ASSERT(!mExclusiveStack.empty());
    // Popping out of order would take input from another window and leave this one on the stack.
    QOR_ASSERT(mExclusiveStack.top() == w);
    mExclusiveStack.pop();
    if (mExclusiveStack.empty())
    {
        const std::vector<WidgetEventListener*> listeners = mEventListeners;
        for (WidgetEventListener* listener : listeners)
            listener->onModalEnd();
    }
}

// Clears the activity from the widgets that hold it, so that they keep no pointer to one about to
// go.
void WidgetManager::detachActivity(UIActivity* activity)
{
    for (Widget* widget : mWidgets)
        if (widget->getActivity() == activity)
            widget->detachActivity();
}

// Returns a list of its own, so a handler may open or close widgets while an event is being passed
// round. A widget hidden by an earlier handler still gets that event.
std::vector<Widget*> WidgetManager::receivers() const
{
    if (!mExclusiveStack.empty())
        return {mExclusiveStack.top()};
    std::vector<Widget*> shown;
    for (Widget* widget : mWidgets)
        if (widget->isShown())
            shown.push_back(widget);
    return shown;
}

void WidgetManager::onMouseMoved(float x, float y)
{
    mHasPointer = true;
    mPointerX = x;
    mPointerY = y;
    for (Widget* widget : receivers())
        widget->onMouseMoved(x, y);
}

void WidgetManager::onMousePressed()
{
    // A button shown under a pointer that stands still (the next page's in place of the last one's) is hovered
    // only once the pointer moves: without a fresh look the press would go to the hidden one.
    if (mHasPointer)
        onMouseMoved(mPointerX, mPointerY);
    // The receivers are worked out afresh, since the move above may have shown or hidden widgets.
    for (Widget* widget : receivers())
        widget->onMousePressed();
}

void WidgetManager::onMouseReleased()
{
    for (Widget* widget : receivers())
        widget->onMouseReleased();
}

void WidgetManager::onKeyPressed(const KeyEvent& event)
{
    for (Widget* widget : receivers())
        widget->onKeyPressed(event);
}

} // namespace VelGui
