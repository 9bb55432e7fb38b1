#pragma once

#include "game/core/ListenerManager.h"
#include "gui/Element.h"

#include <stack>
#include <string>
#include <typeinfo>
#include <vector>

namespace VelGui
{

class Control;
class Widget;
class WidgetManager;

/// A key press: the input library's key code (14 is Backspace) and the character.
struct KeyEvent
{
    int key = 0;
    unsigned int text = 0;
};

/** The view-model a window shows while it is open. Window activities
    belong to their widget, which deletes them on close; activities that
    outlive their windows (tools, the farm's common activity) say so. */
class UIActivity
{
public:
    virtual ~UIActivity() = default;
    virtual bool isWidgetOwned() const { return true; }
};

/// Hears a widget being shown or hidden.
class WidgetListener
{
public:
    virtual void onWidgetHidden(Widget*) {}
    virtual void onWidgetShown(Widget*) {}

protected:
    ~WidgetListener() = default;
};

/// Hears windows open and close and modal windows begin and end.
class WidgetEventListener
{
public:
    virtual void onWidgetOpened(Widget*) {}
    virtual void onWidgetClosed(Widget*) {}
    virtual void onModalBegin() {}
    virtual void onModalEnd() {}

protected:
    ~WidgetEventListener() = default;
};

/** One window or panel: a subtree of a loaded layout, the controls bound
    to it (owned), their hover and focus, and the view-model it shows while
    open. States: hidden; shown (modal or not); hiding (not shown, the root
    still visible while "a_hide" runs). Owned by the widget manager. */
class Widget : public AnimListener, public ListenerManager<WidgetListener>
{
public:
    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    void onAnimationEvent(Element* element, const std::string& name) override;
    virtual bool hitTest(float, float) { return true; }
    virtual bool closableByEscape() { return true; }
    virtual std::string getName() const;
    virtual void onCreate() = 0;
    virtual void onControlClicked(Control*) {}
    virtual void onControlReleased(Control*) {}
    virtual void onMouseEnter() {}
    virtual void onControlEnter(Control*) {}
    virtual void onMouseLeave() {}
    virtual void onControlLeave(Control*) {}
    virtual void onShown() {}
    virtual void onHidden() {}
    virtual void onOpen() {}
    virtual void onClose() {}
    virtual void onActivityDetached() {}

    /// Binds the window to its root, which must carry "a_show" and "a_hide" (else QOR::Exception naming the layout).
    void setRootElement(Element* root);
    Element* getRootElement() const { return mpRootElement; }
    void setOwner(WidgetManager* owner) { mpOwner = owner; }
    WidgetManager* getOwner() const { return mpOwner; }

    void addControl(Control* control);
    Control* findControl(int tag) const;
    bool disableControl(int tag);
    const std::vector<Control*>& getControls() const { return mControls; }
    Control* getFocusedControl() const { return mpFocused; }
    Control* getHoveredControl() const { return mpHovered; }
    void setFocusedControl(Control* control);
    void resetControls();
    /// The control under the mouse leaves it (and its hint goes): the widget hides, or a modal window takes the mouse.
    void leaveHoveredControl();

    /// A modal show puts the widget on the modal stack once; it stays modal until its hide.
    void show(bool modal);
    void hide(bool notify);
    void open(UIActivity* activity, bool modal);
    void close();
    void detachActivity();
    bool isShown() const { return mShown; }
    bool isModal() const { return mModal; }
    bool isMouseInside() const { return mMouseInside; }
    UIActivity* getActivity() const { return mpUIActivity; }

    /// The held activity as the wanted class; anything else fails an assertion.
    template <class T>
    T* getActivitySecure() const
    {
        T* activity = dynamic_cast<T*>(mpUIActivity);
        if (!activity)
            failActivityCast(typeid(T));
        return activity;
    }

    void playSound(const std::string& fileName);

    // Input, in normalised screen coordinates.
    void onMouseMoved(float x, float y);
    /// Goes to the controls under the pointer now, whether they came there or it moved (a page turned under it).
    void onMousePressed();
    void onMouseReleased();
    void onKeyPressed(const KeyEvent& event);

private:
    [[noreturn]] void failActivityCast(const std::type_info& wanted) const;

    WidgetManager* mpOwner = nullptr;
    std::vector<Control*> mControls; ///< owned, in the order added
    Control* mpFocused = nullptr;
    Control* mpHovered = nullptr;
    bool mShown = false;
    bool mModal = false;
    bool mMouseInside = false;
    Element* mpRootElement = nullptr;   ///< not owned
    UIActivity* mpUIActivity = nullptr; ///< owned when it said so when it came
    bool mOwnsActivity = false;         ///< what the activity said when it came: it may not outlive us
};

/** Every widget of one GUI platform (owned), the stack of modal widgets and
    the listeners for window events. Routes input to the top modal widget
    alone when one is up, else to every shown widget. */
class WidgetManager
{
public:
    explicit WidgetManager(GuiPlatform* platform) : mpPlatform(platform) {}
    virtual ~WidgetManager();
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    GuiPlatform* getPlatform() const { return mpPlatform; }
    void addWidget(Widget* w);
    Widget* findWidget(const std::string& name) const;
    const std::vector<Widget*>& getWidgets() const { return mWidgets; }
    void addEventListener(WidgetEventListener* listener);
    void removeEventListener(WidgetEventListener* listener);
    const std::vector<WidgetEventListener*>& getEventListeners() const { return mEventListeners; }

    void pushExclusive(Widget* w);
    void popExclusive(Widget* w);
    bool hasExclusive() const { return !mExclusiveStack.empty(); }
    Widget* getExclusiveTop() const { return mExclusiveStack.empty() ? nullptr : mExclusiveStack.top(); }
    void detachActivity(UIActivity* activity);

    void onMouseMoved(float x, float y);
    void onMousePressed();
    void onMouseReleased();
    void onKeyPressed(const KeyEvent& event);

private:
    /// The widgets an input event goes to.
    std::vector<Widget*> receivers() const;

    std::vector<Widget*> mWidgets;                     ///< owned, in registration order
    std::stack<Widget*> mExclusiveStack;               ///< the top one is in charge
    std::vector<WidgetEventListener*> mEventListeners; ///< not owned
    GuiPlatform* mpPlatform;
    bool mHasPointer = false; ///< whether the pointer has moved yet
    float mPointerX = 0.0f;   ///< where it last moved to, in screen units
    float mPointerY = 0.0f;
};

} // namespace VelGui
