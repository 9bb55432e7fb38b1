/*
 * Supplies the goals window with the texts, icons and rows of the scenario's goals. Goals come
 * from the scenario state's goal manager, and the window passes them back in to ask for each
 * detail. The state is asserted at construction and used unchecked afterwards, so it must outlive
 * this object.
 */
#include "game/ui/GoalsActivity.h"

#include "game/design/GameEnums.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

GoalsActivity::GoalsActivity(ScenarioState* state) : mpState(state)
{
    QOR_ASSERT(mpState);
}

void GoalsActivity::addScenarioListener(ScenarioListener* listener)
{
    mpState->addScenarioListener(listener);
}

void GoalsActivity::removeScenarioListener(ScenarioListener* listener)
{
    mpState->removeScenarioListener(listener);
}

void GoalsActivity::listGoals(std::vector<ScenarioGoal*>& goals) const
{
    // The list is replaced, not extended. Its pointers are borrowed from the goal manager, so they
    // must not be deleted or kept after the manager drops a goal.
    goals.clear();
    for (const auto& goal : mpState->getGoalManager().getGoals())
        goals.push_back(goal.get());
}

std::string GoalsActivity::getGoalTitleText(const ScenarioGoalDefinition* definition) const
{
    return TextUtils::translate("goal/" + definition->name);
}

std::string GoalsActivity::getGoalText(const ScenarioGoal* goal) const
{
    return goal->getInfoText();
}

std::string GoalsActivity::getGoalProgressText(const ScenarioGoal* goal) const
{
    return goal->getProgressText();
}

std::string GoalsActivity::getGoalIconName(const ScenarioGoal* goal) const
{
    return goal->isCompleted() ? "interface_context_goalregular_completed" : "interface_context_goalregular";
}

std::string GoalsActivity::getGoalKindText(const ScenarioGoal* goal) const
{
    const std::string key = std::string("win/goals/") + GameEnums::goalKindName(goal->getKind());
    // A regular goal has no deadline to show, so its text is translated without a parameter.
    if (goal->getKind() == G_REGULAR)
        return TextUtils::translate(key);
    // The inner text is built first and then placed into the outer one. An open primary goal with
    // 3 years left uses "yearsleft" with 3, with 1 year left the singular "yearleft", and once
    // completed neither.
    const std::string parameter =
        goal->isCompleted() ? TextUtils::translate("win/goals/completed")
                            : TextUtils::translateWithValues(mpState->getYearsLeft() == 1 ? "win/goals/yearleft"
                                                                                          : "win/goals/yearsleft",
                                                             {{"$NUM", std::to_string(mpState->getYearsLeft())}});
    return TextUtils::translateWithValues(key, {{"$PARAM", parameter}});
}

std::string GoalsActivity::getCashRewardText(const ScenarioGoalDefinition* pGoal) const
{
    QOR_ASSERT(pGoal);
    return std::to_string(pGoal->cash);
}

std::string GoalsActivity::getRankPointRewardText(const ScenarioGoal* pGoal) const
{
    QOR_ASSERT(pGoal);
    // Rank points already earned for this goal are not promised again, whereas the cash reward is
    // shown without this check.
    if (mpState->getGoalManager().isGoalAlreadyAchieved(*pGoal))
        return "0";
    return std::to_string(pGoal->getDefinition()->rankPoints);
}

// Maps each kind explicitly, so the row order does not depend on the enum's numeric values. The
// results stay below kGoalRows.
int GoalsActivity::getGoalRow(int kind)
{
    switch (kind)
    {
    case G_REGULAR:
        return 0;
    case G_PRIMARY:
        return 1;
    case G_TROPHY:
        return 2;
    default:
        QOR_ASSERT(false);
        return -1;
    }
}

} // namespace Game
