/*
 * Fills the environment window from the shared farm activity and refills it when the scenario
 * reports an environment change. Opening registers the window as a listener and remembers which
 * activity it registered with, and closing or destruction unregisters through that same pointer.
 * The elements looked up at creation are used unchecked by the refresh, so creation has to come
 * first.
 */
#include "game/ui/EnvironmentWidget.h"

#include "game/ui/FarmCommonActivity.h"
#include "game/ui/InfoWindows.h"
#include "gui/Element.h"

namespace Game
{

EnvironmentWidget::~EnvironmentWidget()
{
    // Still set only when the window is destroyed without having been closed; onClose clears it,
    // so the listener is not removed twice.
    if (mpListenedTo)
        mpListenedTo->removeScenarioListener(this);
}

void EnvironmentWidget::onCreate()
{
    mpBackground = findWindowElement(*this, "con_morbon_bg1");
    mpMaxedBackground = findWindowElement(*this, "con_morbon_bg2");
    mpValue = findWindowText(*this, "con_morbon_val");
    mpStatus = findWindowText(*this, "con_morbon_txt1");
    mpMoreFlowers = findWindowText(*this, "con_morbon_txt3");
    mpMoreDecorations = findWindowText(*this, "con_morbon_txt4");
}

FarmCommonActivity& EnvironmentWidget::activity() const
{
    return *getActivitySecure<FarmCommonActivity>();
}

void EnvironmentWidget::refresh()
{
    const FarmCommonActivity& farm = activity();
    const bool maxed = farm.isEnvironmentMaxed();
    mpBackground->setVisible(!maxed);
    mpMaxedBackground->setVisible(maxed);
    mpMoreFlowers->setVisible(!maxed);
    mpMoreDecorations->setVisible(!maxed);
    if (!maxed)
    {
        mpMoreFlowers->setText(farm.getMoreFlowersText());
        mpMoreDecorations->setText(farm.getMoreDecorationsText());
    }
    mpValue->setText(farm.getEnvironmentBonusText());
    mpStatus->setText(farm.getEnvironmentStatusText());
}

void EnvironmentWidget::onOpen()
{
    mpListenedTo = &activity();
    mpListenedTo->addScenarioListener(this);
    refresh();
}

void EnvironmentWidget::onClose()
{
    if (mpListenedTo)
        mpListenedTo->removeScenarioListener(this);
    mpListenedTo = nullptr;
}

void EnvironmentWidget::onEnvironmentChanged(bool)
{
    // A change may be reported while the window is not showing or has no activity to read from.
    if (isShown() && getActivity())
        refresh();
}

} // namespace Game
