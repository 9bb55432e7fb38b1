/*
 * Binds the layout's elements at creation and refills them from the HomeActivity at each opening.
 * onOpen() writes the figures and picks between the next-level row and the top-level text, then
 * showBuy() decides between the buy button and the panel with the reason. A click on buy runs the
 * upgrade, which asserts that it may start, so the button must be offered only when showBuy() has
 * found it available.
 */
#include "game/ui/HomeWidget.h"

#include "game/ui/HomeActivity.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"

namespace Game
{

namespace
{
/// The element's text from its own layout key with "$X" filled.
void setTextWithX(VelGui::Element* element, int x)
{
    // The phrase comes from the element's own key in the layout, so one helper serves titles and
    // resident count alike.
    const std::string& key = VelGui::toTextElement(element)->getTranslationKey();
    VelGui::setElementText(element, TextUtils::translateWithValues(key, {{"$X", std::to_string(x)}}));
}
}

void HomeWidget::onCreate()
{
    createButton(this, "btnt_upgcls", HB_Close);
    mpBuy = createButton(this, "btnt_upgbuy", HB_Buy);
    VelGui::Element* root = getRootElement();
    mpDisabled = VelGui::requireElement(root, "houseupg_dis", false);
    mpNextRow = VelGui::requireElement(root, "houseupg_r2", false);
    mpBeds = VelGui::requireElement(root, "houseupg_r1_val1", false);
    mpCooks = VelGui::requireElement(root, "houseupg_r1_val2", false);
    mpNextBeds = VelGui::requireElement(root, "houseupg_r2_val1", false);
    mpNextCooks = VelGui::requireElement(root, "houseupg_r2_val2", false);
    mpPrice = VelGui::requireElement(root, "houseupg_r2_val3", false);
    mpTitle = VelGui::requireElement(root, "houseupg_txt1", false);
    mpNextTitle = VelGui::requireElement(root, "houseupg_r2_txt", false);
    mpResidents = VelGui::requireElement(root, "houseupg_txt4", false);
    mpTopLevel = VelGui::requireElement(root, "houseupg_txt7", false);
    mpReason = VelGui::requireElement(root, "houseupg_distxt2", false);
    // These stay visible from here on; the row, the top-level text, the panel and the reason are
    // switched at each opening.
    for (VelGui::Element* shown :
         {mpBeds, mpCooks, mpNextBeds, mpNextCooks, mpPrice, mpTitle, mpNextTitle, mpResidents})
        shown->setVisible(true);
}

void HomeWidget::onOpen()
{
    mUi.closeInfoWindows();
    const HomeActivity* activity = getActivitySecure<HomeActivity>();
    // For a building at level 0 the title gets 1 and the next row's title, set below, gets 2.
    setTextWithX(mpTitle, activity->getNextLevel());
    VelGui::setElementNumber(mpBeds, activity->getBeds(), false);
    VelGui::setElementNumber(mpCooks, activity->getCookCapacity(), false);
    VelGui::setElementNumber(mpNextBeds, activity->getNextLevelBeds(), false);
    VelGui::setElementNumber(mpNextCooks, activity->getNextLevelValue(), false);
    // showBuy() shows the reason but does not hide it, so one left from an earlier opening has to
    // go first.
    mpReason->setVisible(false);
    if (activity->isMaxLevel())
    {
        VelGui::showElement(mpTopLevel);
        VelGui::hideElement(mpNextRow);
    }
    else
    {
        mpTopLevel->setVisible(false);
        mpNextRow->setVisible(true);
        VelGui::setElementNumber(mpPrice, activity->getUpgradePrice(), false);
        setTextWithX(mpNextTitle, activity->getNextLevel() + 1);
    }
    showBuy();
    setTextWithX(mpResidents, activity->getResidentCount());
}

void HomeWidget::showBuy()
{
    const HomeActivity* activity = getActivitySecure<HomeActivity>();
    const bool belowTop = !activity->isMaxLevel();
    std::string reason;
    // The order decides which reason wins: a running upgrade is named even when the cash is short.
    // Further down, enough cash with no upgrade available means a job already waits at the
    // building site, which gets the same "upgrading" text. Only then is money the reason.
    if (belowTop && activity->isUpgrading())
        reason = "win/houseupg/buy/disabled/upgrading";
    else if (belowTop && activity->canAffordUpgrade() && activity->isUpgradeAvailable())
    {
        mpBuy->setEnabled(true);
        mpBuy->getRoot()->setVisible(true);
        mpDisabled->setVisible(false);
        return;
    }
    else if (belowTop && activity->canAffordUpgrade())
        reason = "win/houseupg/buy/disabled/upgrading";
    else if (belowTop)
        reason = "win/houseupg/buy/disabled/money";
    // Reached whenever the upgrade is not offered. At the top level the button and the panel are
    // both hidden and the reason stays empty.
    mpBuy->setEnabled(false);
    mpBuy->getRoot()->setVisible(false);
    mpDisabled->setVisible(belowTop);
    if (!reason.empty())
    {
        TextUtils::setTranslatedText(mpReason, reason);
        mpReason->setVisible(true);
    }
}

void HomeWidget::onControlClicked(VelGui::Control* control)
{
    // Any control closes the window; only the buy button upgrades first.
    if (control->getTag() == HB_Buy)
        getActivitySecure<HomeActivity>()->upgrade();
    close();
}

} // namespace Game
