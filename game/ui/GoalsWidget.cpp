/*
 * Binds the window's three goal rows to their layout elements and keeps their texts, icons and
 * fading in step with the scenario's goals. Binding has to come first, since filling a row writes
 * through the element pointers stored then. Opening registers for goal events and fills a row for
 * each listed goal. From then on an event finds its row by the goal pointer and redraws either the
 * whole row or just its progress.
 */
#include "game/ui/GoalsWidget.h"

#include "game/core/GameplayHub.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/ui/GoalsActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

#include <vector>

namespace Game
{

namespace
{
const int kGoalsCloseTag = 1;
/// The progress text of a goal that counts none.
const char* const kNoProgress = "-";
}

void GoalsWidget::onCreate()
{
    createButton(this, "btn_goalcls", kGoalsCloseTag);
    VelGui::Element* root = getRootElement();
    for (int n = 1; n <= kRows; ++n)
    {
        // Rows count from 0 here and from 1 in the layout: mRows[0] takes con_goal1, whose title
        // is con_goal1_txt1.
        Row& row = mRows[n - 1];
        const std::string prefix = "con_goal" + std::to_string(n) + "_";
        row.root = root->findInLayer("con_goal" + std::to_string(n));
        QOR_ASSERT(row.root);
        row.root->setVisible(true);
        row.icon = VelGui::toPictureElement(VelGui::requireElement(root, prefix + "img", false));
        row.title = VelGui::requireElement(root, prefix + "txt1", false);
        row.text = VelGui::requireElement(root, prefix + "txt2", false);
        row.kind = VelGui::requireElement(root, prefix + "txt3", false);
        row.progress = VelGui::requireElement(root, prefix + "txt4", false);
        row.cash = VelGui::requireElement(root, prefix + "txt7", false);
        row.points = VelGui::requireElement(root, prefix + "txt8", false);
        row.mpProgress = root->findInLayer(prefix + "prog");
        QOR_ASSERT(row.mpProgress);
        // The cast gives the braced list a single element type, without which it could not be
        // deduced. The progress text is left out because showProgress decides whether it is seen.
        for (VelGui::Element* shown :
             {static_cast<VelGui::Element*>(row.icon), row.title, row.text, row.kind, row.cash, row.points})
            shown->setVisible(true);
    }
}

void GoalsWidget::onOpen()
{
    GoalsActivity* activity = getActivitySecure<GoalsActivity>();
    activity->addScenarioListener(this);
    // Kept so that onClose unregisters from the same activity that was registered with here.
    mpListening = activity;
    std::vector<ScenarioGoal*> goals;
    activity->listGoals(goals);
    for (ScenarioGoal* goal : goals)
    {
        Row& row = mRows[GoalsActivity::getGoalRow(goal->getDefinition()->kind)];
        row.goal = goal;
        fill(row, goal);
    }
}

void GoalsWidget::onClose()
{
    if (mpListening)
        mpListening->removeScenarioListener(this);
    mpListening = nullptr;
}

void GoalsWidget::onShown()
{
    GameplayHub::single().fireWindowOpened(getName());
}

void GoalsWidget::onControlClicked(VelGui::Control* control)
{
    if (control->getTag() == kGoalsCloseTag)
        close();
}

GoalsWidget::Row* GoalsWidget::rowOf(const ScenarioGoal* goal)
{
    // A row not yet filled holds a null goal, so without the test of goal a null argument would
    // match it.
    for (Row& row : mRows)
        if (goal && row.goal == goal)
            return &row;
    return nullptr;
}

void GoalsWidget::onGoalFinished(ScenarioGoal* goal)
{
    // Finishing changes the fade as well as the progress, so the whole row is redrawn. A goal that
    // no row shows is ignored.
    if (Row* row = rowOf(goal))
        fill(*row, goal);
}

void GoalsWidget::onGoalProgress(ScenarioGoal* goal)
{
    if (Row* row = rowOf(goal))
        showProgress(*row, goal);
}

void GoalsWidget::showProgress(Row& row, const ScenarioGoal* goal)
{
    const std::string progress = getActivitySecure<GoalsActivity>()->getGoalProgressText(goal);
    VelGui::setElementText(row.progress, progress);
    // Set both ways, so a text hidden for one goal comes back for the next that counts progress.
    row.progress->setVisible(progress != kNoProgress);
}

void GoalsWidget::fill(Row& row, const ScenarioGoal* goal)
{
    const GoalsActivity* activity = getActivitySecure<GoalsActivity>();
    const ScenarioGoalDefinition* definition = goal->getDefinition();
    VelGui::setElementText(row.kind, activity->getGoalKindText(goal));
    VelGui::setElementText(row.title, activity->getGoalTitleText(definition));
    showProgress(row, goal);
    row.icon->setPicture(activity->getGoalIconName(goal).c_str());
    VelGui::setElementText(row.text, activity->getGoalText(goal));
    VelGui::setElementText(row.cash, activity->getCashRewardText(definition));
    VelGui::setElementText(row.points, activity->getRankPointRewardText(goal));
    // Full alpha is set explicitly too, as the row may still be faded from a completed goal.
    row.root->setAlpha(goal->isCompleted() ? kCompletedAlpha : 1.0f);
}

} // namespace Game
