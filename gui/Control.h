#pragma once

#include "game/core/Animable.h"
#include "gui/Element.h"

#include <string>

namespace VelGui
{

class Widget;
struct KeyEvent;

/** Anything clickable inside a widget: it knows whether a mouse point is
    over it and reacts to hover, click, release, keys, focus and enabling.
    The integer tag tells the widget's click handler which control it was.
    Owned by its widget. */
class Control
{
public:
    virtual ~Control() = default;

    /// Whether the point (normalised screen coordinates) is over the control.
    virtual bool hitTest(float x, float y) = 0;
    virtual void onClicked() {}
    virtual void onReleased() {}
    virtual void onKeyPressed(const KeyEvent&) {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onMouseEnter() {}
    virtual void onMouseLeave() {}
    virtual void onFocus() {}
    virtual void onBlur() {}

    void setEnabled(bool enabled);
    void setFocused(bool focused);
    void setHovered(bool hovered);
    /// An enabled control takes its enabled look again (its window asks when its "a_show" ends).
    void refreshLook();
    bool isEnabled() const { return mEnabled; }
    bool isFocused() const { return mFocused; }
    bool isHovered() const { return mHovered; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    Widget* getOwner() const { return mpOwner; }
    void setOwner(Widget* owner) { mpOwner = owner; }

protected:
    Widget* mpOwner = nullptr;
    bool mHovered = false;
    bool mFocused = false;
    bool mEnabled = true;
    int mTag = 0;
};

class Edit;

/// Hears the text of an edit field change, and Enter pressed in it.
class EditListener
{
public:
    virtual void onTextChanged(Edit* edit) = 0;
    virtual void onTextConfirmed(Edit*) {}

protected:
    ~EditListener() = default;
};

/** The one-line text field: printable characters its font can draw and Backspace;
    Enter (either key) confirms the text to the listener; a blinking caret
    while focused (on the gameplay hub's per-frame list only while focused). */
class Edit : public Control, public Game::Animable
{
public:
    static constexpr int kBackspace = 14;
    static constexpr int kEnter = 28;
    static constexpr int kNumpadEnter = 156;
    static constexpr float kCaretOnSeconds = 0.7f;
    static constexpr float kCaretOffSeconds = 0.4f;

    Edit() = default;
    ~Edit() override;

    void setBackground(Element* bg);
    void setTextElement(Element* text);
    void setText(const std::string& text);
    std::string getText() const;
    bool backspace();
    void setListener(EditListener* listener) { mpListener = listener; }

    bool hitTest(float x, float y) override;
    void onKeyPressed(const KeyEvent& event) override;
    void onFocus() override;
    void onBlur() override;
    void update(float dt) override;

private:
    Element* mpBackground = nullptr;
    TextElement* mpText = nullptr;
    float mCaretTimer = 0.0f;
    EditListener* mpListener = nullptr;
    bool mOnHub = false; ///< registered for per-frame updates
};

} // namespace VelGui

namespace Game
{

/** The game's push button on a layout element: "a_idle", "a_mouseover",
    "a_hover" and "a_mouseout" animations, dimmed while disabled, and the
    hint of its name while hovered. */
class Button : public VelGui::Control, public VelGui::AnimListener
{
public:
    explicit Button(VelGui::Element* root) : mpRoot(root) {}
    ~Button() override;

    bool hitTest(float x, float y) override;
    void onClicked() override;
    void onEnabled() override;
    void onDisabled() override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    VelGui::Element* getRoot() const { return mpRoot; }
    void setVisible(bool visible);

private:
    VelGui::Element* mpRoot;
};

/// A button that stays selected by being disabled; clicking it re-enables the widget's other controls.
class Tab : public VelGui::Control, public VelGui::AnimListener
{
public:
    explicit Tab(VelGui::Element* root) : mpRoot(root) {}
    ~Tab() override;

    bool hitTest(float x, float y) override;
    void onClicked() override;
    void onEnabled() override;
    void onDisabled() override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    VelGui::Element* getRoot() const { return mpRoot; }

private:
    VelGui::Element* mpRoot;
};

/// A bare clickable region.
class TouchableArea : public VelGui::Control
{
public:
    explicit TouchableArea(VelGui::Element* bg) : mpBg(bg) {}
    bool hitTest(float x, float y) override;
    VelGui::Element* getBackground() const { return mpBg; }

private:
    VelGui::Element* mpBg;
};

/// A value text between two buttons; never hovered itself, its buttons are.
class Slider : public VelGui::Control
{
public:
    explicit Slider(VelGui::TextElement* value) : mpValue(value) {}
    bool hitTest(float, float) override { return false; }
    void onEnabled() override;
    void onDisabled() override;
    void setButtons(Button* first, Button* second);
    void setValueText(const std::string& text);
    Button* getFirstButton() const { return mpFirst; }
    Button* getSecondButton() const { return mpSecond; }

private:
    VelGui::TextElement* mpValue; ///< may be null
    Button* mpFirst = nullptr;
    Button* mpSecond = nullptr;
};

Button* createButton(VelGui::Widget* pParent, const std::string& name, int tag);
Tab* createTab(VelGui::Widget* pParent, const std::string& name, int tag);
TouchableArea* createTouchableArea(VelGui::Widget* pParent, const std::string& name, int tag);
Slider* createSlider(VelGui::Widget* pParent, const char* valueName, const std::string& firstButton,
                     const std::string& secondButton, int tag);

void showButton(Button* pButton);
void hideButton(Button* pButton);
void showTab(Tab* pTab);
/// Down buttons are all but those whose element name ends with "u".
bool isDownButton(const Button* btn);

} // namespace Game
