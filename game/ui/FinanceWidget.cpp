/*
 * Shows four finance figures as text and closes on its button. The elements are found once at
 * creation, and the texts are set on each opening, so figures that change while the window is open
 * do not show until it is opened again.
 */
#include "game/ui/FinanceWidget.h"

#include "game/core/GameplayHub.h"
#include "game/ui/FinanceActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"

namespace Game
{

namespace
{
const int kFinanceCloseTag = 0;
}

void FinanceWidget::onCreate()
{
    createButton(this, "btn_fininfcls", kFinanceCloseTag);
    for (int i = 0; i < 4; ++i)
    {
        // Element names count from 1 and the array from 0: mpValues[0] is "con_fininfo_val1".
        // onOpen relies on this order.
        mpValues[i] = VelGui::requireElement(getRootElement(), "con_fininfo_val" + std::to_string(i + 1), false);
        mpValues[i]->setVisible(true);
    }
}

void FinanceWidget::onOpen()
{
    const FinanceActivity* activity = getActivitySecure<FinanceActivity>();
    VelGui::setElementText(mpValues[0], activity->getCashText());
    VelGui::setElementText(mpValues[1], activity->getCreditText());
    VelGui::setElementText(mpValues[2], activity->getInterestRateText());
    VelGui::setElementText(mpValues[3], activity->getInterestText());
}

void FinanceWidget::onShown()
{
    GameplayHub::single().fireWindowOpened(getName());
}

void FinanceWidget::onControlClicked(VelGui::Control* control)
{
    if (control->getTag() == kFinanceCloseTag)
        close();
}

} // namespace Game
