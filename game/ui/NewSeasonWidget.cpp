/*
 * Shows the season banner and takes it down again. The event for "a_show" starts the season change
 * animation, and the event for that one hides the widget, unless putAway() has ended the run
 * earlier. Both season pictures are made visible at creation, and setSeason() then picks one by
 * alpha alone.
 */
#include "game/ui/NewSeasonWidget.h"

#include "gui/Element.h"

namespace Game
{

const char* const NewSeasonWidget::kSeasonChangeAnimation = "a_seasonchange";

void NewSeasonWidget::onCreate()
{
    VelGui::Element* root = getRootElement();
    mpText = VelGui::requireElement(root, "newseason_txt1", false);
    mpSpring = VelGui::toPictureElement(VelGui::requireElement(root, "newseason_spring", false));
    mpSummer = VelGui::toPictureElement(VelGui::requireElement(root, "newseason_summer", false));
    for (VelGui::Element* element :
         {mpText, static_cast<VelGui::Element*>(mpSpring), static_cast<VelGui::Element*>(mpSummer)})
        element->setVisible(true);
}

void NewSeasonWidget::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    // The hiding branch also tests isShown(), so an event that comes after the banner was hidden
    // does not hide it twice.
    if (name == "a_show")
        element->playAnimation(kSeasonChangeAnimation, false);
    else if (name == kSeasonChangeAnimation && isShown())
        hide(true);
    Widget::onAnimationEvent(element, name);
}

void NewSeasonWidget::setText(const std::string& text)
{
    VelGui::setElementText(mpText, text);
}

void NewSeasonWidget::setSeason(bool spring)
{
    mpSpring->setAlpha(spring ? 1.0f : 0.0f);
    mpSummer->setAlpha(spring ? 0.0f : 1.0f);
}

void NewSeasonWidget::putAway()
{
    if (!isShown())
        return;
    hide(true);
    // Not played out: the banner would fade over the window that takes its place.
    VelGui::Element* root = getRootElement();
    // Done after hide(true), so that a fade begun by hiding is stopped as well.
    root->stopAnimation();
    root->setVisible(false);
}

} // namespace Game
