/*
 * Keeps the HUD's status panel in step with the farm. Opening reads the current values from the
 * common activity and subscribes to the scenario's events; closing unsubscribes. In between, the
 * event handlers re-read the activity, refresh the text or bar concerned and start an icon
 * animation, whose own events lead it back to idling. Button clicks go to the interface's window
 * factory. The new-goal alert hangs on a pending flag that outlives closing and is cleared by a
 * click on the goals button.
 */
#include "game/ui/StatusWidgetImpl.h"

#include "game/play/PlayInterface.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

namespace Game
{

namespace
{
/// Gains below these sizes ring the first and the second cash sound; up to 99 the third.
const int kMiddleGain = 15;
const int kLargeGain = 50;
/// From this gain on the first sound rings again.
const int kGainRingsAgain = 100;
}

int incomeSoundNumber(int gain)
{
    // Both ends of the range share the first sound, so the line below only sees 15 to 99: 14 gives
    // 1, 15 and 49 give 2, 50 and 99 give 3, 100 gives 1.
    if (gain < kMiddleGain || gain >= kGainRingsAgain)
        return 1;
    return gain < kLargeGain ? 2 : 3;
}

std::string incomeSoundFile(int gain)
{
    return "ui/income_" + std::to_string(incomeSoundNumber(gain)) + ".ogg";
}

void StatusWidgetImpl::onCreate()
{
    VelGui::Element* root = getRootElement();
    const auto child = [root](const char* name) {
        VelGui::Element* element = root->findChild(name, true, false);
        QOR_ASSERT(element);
        return element;
    };
    // The lookups assert, so a missing element shows up here at creation and the handlers use
    // these pointers unchecked.
    mpCash = VelGui::toTextElement(child("ind_status_val1"));
    mpRank = VelGui::toTextElement(child("ind_status_val2"));
    mpMoneyIcon = child("ind_status_mon");
    mpPointsIcon = child("ind_status_rpa");
    mpRankIcon = child("ind_status_rpb");
    mpGoalFinished = child("ind_status_goalc");
    mpGoalAlert = child("ind_status_goala");
    mpMoneyIcon->setAnimListener(this);
    mpPointsIcon->setAnimListener(this);
    mpGoalFinished->setAnimListener(this);
    mpGoalFinished->setVisible(false);
    mpGoalAlert->setVisible(false);
    mpRankButton = createButton(this, "btn_indrank", T_RANK);
    mpGoalsButton = createButton(this, "btn2_goals", T_GOALS);
    mpFinanceButton = createButton(this, "btn_indmoney", T_FINANCE);
    // The bar is searched for under the rank button's own root, so that button must have been
    // created first.
    mpProgress = mpRankButton->getRoot()->findChild("ind_status_pro", true, false);
    QOR_ASSERT(mpProgress);
}

FarmCommonActivity* StatusWidgetImpl::activity() const
{
    return getActivitySecure<FarmCommonActivity>();
}

void StatusWidgetImpl::showCash()
{
    mpCash->setText(TextUtils::formatThousands(activity()->getCash()));
}

void StatusWidgetImpl::showProgress()
{
    // Only the width is scaled: a progress of 0.25 leaves a quarter of the bar's full width at
    // unchanged height.
    mpProgress->setScale(Ogre::Vector2(activity()->getRankProgress(), 1.0f));
}

void StatusWidgetImpl::onOpen()
{
    FarmCommonActivity* farm = activity();
    // Paired with the removal in onClose; values that changed while the panel was closed are
    // caught up by the reads that follow.
    farm->addScenarioListener(this);
    showCash();
    mpRank->setText(std::to_string(farm->getRank()));
    mpMoneyIcon->playAnimation("a_idle", false);
    mpPointsIcon->playAnimation("a_idle", false);
    if (mFirstOpen)
        showProgress();
    mFirstOpen = false;
    showButton(mpRankButton);
    showButton(mpFinanceButton);
    const bool goals = !farm->isCustomScenario();
    mpGoalsButton->setVisible(goals);
    mpGoalsButton->setEnabled(goals);
    // Showing the panel showed every mark under it: the finished mark waits for a goal, the alert for a new one.
    mpGoalFinished->setVisible(false);
    showGoalAlert();
}

void StatusWidgetImpl::onClose()
{
    activity()->removeScenarioListener(this);
}

void StatusWidgetImpl::onControlClicked(VelGui::Control* control)
{
    // Without a window factory a click does nothing, and a pending goal alert stays pending.
    UIActivityFactoryImpl* windows = mUi.getWindows();
    if (!windows)
        return;
    switch (control->getTag())
    {
    case T_RANK:
        windows->toggleRank(activity());
        break;
    case T_GOALS:
        windows->toggleGoals();
        // The player has seen the goals: the new goal's alert goes.
        mAlertPending = false;
        mpGoalAlert->stopAnimation();
        mpGoalAlert->setVisible(false);
        break;
    case T_FINANCE:
        windows->toggleFinance();
        break;
    default:
        break;
    }
}

void StatusWidgetImpl::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    if (element == mpMoneyIcon)
    {
        // Only the end of an idle run may lead to a glare, so a glare or a cash change is followed
        // by at least one idle run. While the owner has something exclusive, or there is no owner,
        // the icon just idles.
        const bool glare =
            name == "a_idle" && QOR::rand01() < kGlareChance && getOwner() && !getOwner()->hasExclusive();
        mpMoneyIcon->playAnimation(glare ? "a_glare" : "a_idle", false);
    }
    else if (element == mpPointsIcon)
        mpPointsIcon->playAnimation("a_idle", false);
    else if (element == mpGoalFinished && name == "a_actove")
        mpGoalFinished->setVisible(false);
    VelGui::Widget::onAnimationEvent(element, name);
}

void StatusWidgetImpl::onCashChanged(int delta)
{
    showCash();
    if (delta <= 0)
    {
        // A change of zero is treated like a loss: the second animation and no sound.
        mpMoneyIcon->playAnimation("a_change2", false);
        return;
    }
    mpMoneyIcon->playAnimation("a_change", false);
    playSound(incomeSoundFile(delta));
}

void StatusWidgetImpl::onRankPointsChanged(int)
{
    mpPointsIcon->playAnimation("a_change", false);
    showProgress();
}

void StatusWidgetImpl::onRankUp()
{
    // The number and the bar are refreshed together, since the bar now measures the way to the
    // rank after this one.
    mpRank->setText(std::to_string(activity()->getRank()));
    showProgress();
    mpRankIcon->playAnimation("a_change", false);
}

void StatusWidgetImpl::onGoalAdded(ScenarioGoal*)
{
    // The executor passes new goals on while the panel is closed too: the alert then waits for the opening.
    mAlertPending = true;
    if (isShown())
        showGoalAlert();
}

void StatusWidgetImpl::showGoalAlert()
{
    // In a custom scenario the alert stays hidden even with the flag set.
    if (!mAlertPending || activity()->isCustomScenario())
    {
        mpGoalAlert->setVisible(false);
        return;
    }
    mpGoalAlert->setVisible(true);
    mpGoalAlert->playAnimation("a_alert", true);
}

void StatusWidgetImpl::onGoalFinished(ScenarioGoal*)
{
    // Unlike a new goal, a finished one is not remembered: with the panel closed its mark is
    // dropped, and onOpen hides the mark anyway.
    if (!isShown())
        return;
    mpGoalFinished->setVisible(true);
    mpGoalFinished->playAnimation("a_actove", false);
}

} // namespace Game
