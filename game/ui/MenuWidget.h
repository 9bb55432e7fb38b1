#pragma once

#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class PictureElement;
class TextElement;
}

namespace Game
{
class Button;
class MainMenuActivity;
class Slider;

/** Base of the main menu's widgets: every one shows the menu's shared
    view-model and finds its elements by the names of the menu's layout.
    A missing element refuses the layout naming it. Owned by the menu's
    widget manager. */
class MenuWidget : public VelGui::Widget
{
public:
    /// The layout every menu widget is built on, for messages.
    static const char* const kLayout;

    /** The widget has joined its manager (after onCreate): widgets of its
        own, such as a list's items, join it now. */
    virtual void onRegistered() {}

protected:
    /// The menu's view-model; another activity fails Widget::getActivitySecure.
    MainMenuActivity& menu() const;

    /// The element of the name in the widget's layer (QOR::Exception naming the layout when missing).
    VelGui::Element* element(const std::string& name) const;
    VelGui::TextElement* textElement(const std::string& name) const;
    VelGui::PictureElement* pictureElement(const std::string& name) const;
    /// The element below the widget's root (directly, or anywhere when recursive); refused like element().
    VelGui::Element* child(const std::string& name, bool recursive) const;

    /// A button on the element, shown.
    Button* addButton(const std::string& name, int tag);
    /// A value between two buttons (no value element when valueName is empty), shown.
    Slider* addSlider(const std::string& valueName, const std::string& up, const std::string& down, int tag);

    void setText(const std::string& name, const std::string& text) const;
    void setVisible(const std::string& name, bool visible) const;
    /// The button shown and enabled, or hidden and disabled.
    static void setButtonShown(Button* button, bool shown);
    /// The text of the key in the menu's language.
    std::string tr(const std::string& key) const;
};

} // namespace Game
