#pragma once

#include "game/core/ScenarioListener.h"
#include "gui/Widget.h"

#include <string>

namespace Game
{
class Button;
class GoalsActivity;
class ScenarioGoal;

/** The "tool_manager_goals" window: the scenario's regular goal on top,
    the primary goal below it and the trophy at the bottom, each with its
    kind, title, text, progress, icon and rewards; a completed goal shows
    faded. While open it hears the goals' progress. Made by the interface
    builder, owned by the widget manager. Main thread only. */
class GoalsWidget : public VelGui::Widget, public ScenarioListener
{
public:
    /// Rows of goals, one per kind.
    static const int kRows = 3;
    /// The alpha of a completed goal's row.
    static constexpr float kCompletedAlpha = 0.5f;

    std::string getName() const override { return "tool_manager_goals"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onShown() override;
    void onControlClicked(VelGui::Control* control) override;

    void onGoalFinished(ScenarioGoal* goal) override;
    void onGoalProgress(ScenarioGoal* goal) override;

    /// The goal the row 0..2 shows, or null before one was shown there.
    const ScenarioGoal* getRowGoal(int row) const { return mRows[row].goal; }

private:
    /// One goal's row: "con_goal" + n and its parts.
    struct Row
    {
        VelGui::Element* root = nullptr;
        VelGui::PictureElement* icon = nullptr; ///< "_img"
        VelGui::Element* title = nullptr;       ///< "_txt1"
        VelGui::Element* text = nullptr;        ///< "_txt2"
        VelGui::Element* kind = nullptr;        ///< "_txt3"
        VelGui::Element* progress = nullptr;    ///< "_txt4"
        VelGui::Element* cash = nullptr;        ///< "_txt7"
        VelGui::Element* points = nullptr;      ///< "_txt8"
        VelGui::Element* mpProgress = nullptr;  ///< "_prog", left as the layout has it
        const ScenarioGoal* goal = nullptr;     ///< not owned; the scenario state's
    };

    void fill(Row& row, const ScenarioGoal* goal);
    void showProgress(Row& row, const ScenarioGoal* goal);
    Row* rowOf(const ScenarioGoal* goal);

    Row mRows[kRows];
    GoalsActivity* mpListening = nullptr; ///< the activity we registered through, while open
};

} // namespace Game
