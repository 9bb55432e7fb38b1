/*
 * Gives the main menu's widgets their shared means of finding layout elements and of making
 * buttons and sliders. Lookups by name go through element() or child(), and a missing element or
 * one of the wrong type ends in refuseLayout(), which throws, so callers use the returned pointer
 * without a null test. Found elements are not cached: setText() and setVisible() search by name at
 * each call.
 */
#include "game/ui/MenuWidget.h"

#include "game/core/Language.h"
#include "game/ui/MainMenuActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

namespace Game
{

const char* const MenuWidget::kLayout = "ui/interface/interface_menu";

namespace
{
// Must not return: after calling it the lookups go on to return their pointer as found.
[[noreturn]] void refuseLayout(const std::string& problem)
{
    QOR_THROW(std::string(MenuWidget::kLayout) + ".ui: " + problem);
}
}

MainMenuActivity& MenuWidget::menu() const
{
    return *getActivitySecure<MainMenuActivity>();
}

VelGui::Element* MenuWidget::element(const std::string& name) const
{
    QOR_ASSERT(getRootElement());
    VelGui::Element* found = getRootElement()->findInLayer(name);
    if (!found)
        refuseLayout("Element missing: " + name);
    return found;
}

VelGui::TextElement* MenuWidget::textElement(const std::string& name) const
{
    // A missing element has already been refused by element(), so null here means an element of
    // another type.
    VelGui::TextElement* text = dynamic_cast<VelGui::TextElement*>(element(name));
    if (!text)
        refuseLayout("not a text box: " + name);
    return text;
}

VelGui::PictureElement* MenuWidget::pictureElement(const std::string& name) const
{
    VelGui::PictureElement* picture = dynamic_cast<VelGui::PictureElement*>(element(name));
    if (!picture)
        refuseLayout("not a picture: " + name);
    return picture;
}

// Starts below the widget's own root, while element() searches its layer. Without recursive only
// direct children count.
VelGui::Element* MenuWidget::child(const std::string& name, bool recursive) const
{
    QOR_ASSERT(getRootElement());
    VelGui::Element* found = getRootElement()->findChild(name, recursive, false);
    if (!found)
        refuseLayout("Element missing under " + getRootElement()->getName() + ": " + name);
    return found;
}

Button* MenuWidget::addButton(const std::string& name, int tag)
{
    // The result is dropped: this refuses a missing element by name before createButton() is given
    // it.
    element(name);
    Button* button = createButton(this, name, tag);
    button->setVisible(true);
    return button;
}

Slider* MenuWidget::addSlider(const std::string& valueName, const std::string& up, const std::string& down, int tag)
{
    if (!valueName.empty())
        textElement(valueName);
    element(up);
    element(down);
    // An empty name is passed on as null, and was not looked up above, so the slider is made
    // without a value text.
    Slider* slider = createSlider(this, valueName.empty() ? nullptr : valueName.c_str(), up, down, tag);
    slider->getFirstButton()->setVisible(true);
    slider->getSecondButton()->setVisible(true);
    return slider;
}

void MenuWidget::setText(const std::string& name, const std::string& text) const
{
    textElement(name)->setText(text);
}

void MenuWidget::setVisible(const std::string& name, bool visible) const
{
    element(name)->setVisible(visible);
}

void MenuWidget::setButtonShown(Button* button, bool shown)
{
    if (shown)
        showButton(button);
    else
        hideButton(button);
}

std::string MenuWidget::tr(const std::string& key) const
{
    return translate(menu().getLanguage(), key);
}

} // namespace Game
