#pragma once

#include "gui/Widget.h"

#include <string>
#include <vector>

namespace Game
{
class ScenarioGoal;
class ScenarioGoalDefinition;
class ScenarioListener;
class ScenarioState;

/** The goals window's view-model: the scenario's current goals with their
    titles, texts, progress, icons, what kind of goal each is (the primary
    and trophy goals with the years left) and their rewards. The window
    keeps a row per kind: the regular goal on top, then the primary goal,
    then the trophy. Owned by its window. Main thread only. */
class GoalsActivity : public VelGui::UIActivity
{
public:
    /// Rows of the goals window.
    static constexpr int kGoalRows = 3;

    explicit GoalsActivity(ScenarioState* state);

    /// The window hears the goals' progress while it is open.
    void addScenarioListener(ScenarioListener* listener);
    void removeScenarioListener(ScenarioListener* listener);

    /// The goal manager's goals as they stand.
    void listGoals(std::vector<ScenarioGoal*>& goals) const;
    /// "goal/" + the definition's name.
    std::string getGoalTitleText(const ScenarioGoalDefinition* definition) const;
    std::string getGoalText(const ScenarioGoal* goal) const;
    /// "-" when the goal counts no progress.
    std::string getGoalProgressText(const ScenarioGoal* goal) const;
    std::string getGoalIconName(const ScenarioGoal* goal) const;
    /** "win/goals/" + the kind: a regular goal's text as it stands, the
        primary's and the trophy's with "$PARAM" = completed, or the years
        left. */
    std::string getGoalKindText(const ScenarioGoal* goal) const;
    /// Asserts "pGoal".
    std::string getCashRewardText(const ScenarioGoalDefinition* pGoal) const;
    /// "0" when the profile already holds what the goal gives; asserts "pGoal".
    std::string getRankPointRewardText(const ScenarioGoal* pGoal) const;
    /// The window's row of a goal kind: regular 0, primary 1, trophy 2; another kind fails the assertion "false".
    static int getGoalRow(int kind);

private:
    ScenarioState* mpState; ///< not owned
};

} // namespace Game
