/*
 * Runs the tutorial's acknowledgement mark: onCreate hides the layout's root and finds the marker
 * by side, and update lets a shared timer function hide the widget when its time is up.
 */
#include "game/ui/TutorialOkWidget.h"

#include "gui/Element.h"
#include "qor/QorException.h"

namespace Game
{

const char* tutorialSide(int side)
{
    return side != 0 ? "l" : "r";
}

VelGui::Element* requireTutorialElement(const VelGui::Element* root, const std::string& name)
{
    VelGui::Element* element = root->findInLayer(name);
    if (!element)
        QOR_THROW("Element missing: " + name);
    return element;
}

void runTutorialTimer(VelGui::Widget& widget, VelGui::Element* drawn, float& timer, float dt)
{
    // The layout's animation moves what is shown: its layer is drawn anew every frame.
    if (drawn->isVisible() && drawn->getLayer())
        drawn->getLayer()->markForRebuild();
    // Must come before the subtraction, or an untimed widget would hide on its first frame.
    if (timer <= 0.0f)
        return;
    timer -= dt;
    if (timer <= 0.0f)
    {
        // Cleared before the hide, so a timer that a listener sets during the call survives.
        timer = 0.0f;
        widget.hide(true);
    }
}

void TutorialOkWidget::onCreate()
{
    getRootElement()->setVisible(false);
    mpMarker = requireTutorialElement(getRootElement(), std::string("tut_") + tutorialSide(mSide) + "n");
}

void TutorialOkWidget::update(float dt)
{
    runTutorialTimer(*this, mpMarker, mTimer, dt);
}

} // namespace Game
