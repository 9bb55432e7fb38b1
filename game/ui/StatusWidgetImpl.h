#pragma once

#include "game/core/ScenarioListener.h"
#include "game/play/HudWidgets.h"
#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class Element;
class TextElement;
}

namespace Game
{
class Button;
class FarmCommonActivity;
class Interface;

/** The "status" panel of the HUD: the cash, the rank with the progress
    bar toward the next one, and the goals button with its marks for a new
    and a finished goal. It shows the farm's common activity, which it does
    not own, and hears the scenario's events while open; its buttons toggle
    the rank, goals and finance windows through the interface's window
    factory. The money icon idles and now and
    then glares; a gain rings the cash sound of its size. Owned by the
    widget manager. Main thread only. */
class StatusWidgetImpl : public VelGui::Widget, public StatusWidget, public ScenarioListener
{
public:
    /// Button tags.
    enum Tag
    {
        T_RANK = 0,
        T_GOALS = 1,
        T_FINANCE = 2,
    };

    /// How often an idle money icon glares instead of idling again.
    static constexpr float kGlareChance = 0.2f;

    /// On the interface, whose window factory opens the windows its buttons toggle.
    explicit StatusWidgetImpl(Interface& ui) : mUi(ui) {}

    std::string getName() const override { return "status"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    // ScenarioListener (and StatusWidget's goal notice)
    void onCashChanged(int delta) override;
    void onRankPointsChanged(int points) override;
    void onRankUp() override;
    void onGoalAdded(ScenarioGoal* goal) override;
    void onGoalFinished(ScenarioGoal* goal) override;

private:
    FarmCommonActivity* activity() const;
    void showCash();
    void showProgress();
    /// The new-goal alert, blinking while a new goal waits to be seen; never in a sandbox.
    void showGoalAlert();

    Interface& mUi;                            ///< owns the window factory
    bool mFirstOpen = true;                    ///< the progress bar is scaled at the first opening only
    bool mAlertPending = false;                ///< a new goal waits for the player to open the goals
    VelGui::TextElement* mpCash = nullptr;     ///< "ind_status_val1"
    VelGui::TextElement* mpRank = nullptr;     ///< "ind_status_val2"
    VelGui::Element* mpMoneyIcon = nullptr;    ///< "ind_status_mon"; we hear its animations
    VelGui::Element* mpPointsIcon = nullptr;   ///< "ind_status_rpa"; we hear its animations
    VelGui::Element* mpRankIcon = nullptr;     ///< "ind_status_rpb"
    VelGui::Element* mpGoalFinished = nullptr; ///< "ind_status_goalc"; we hear its animations
    VelGui::Element* mpGoalAlert = nullptr;    ///< "ind_status_goala"
    VelGui::Element* mpProgress = nullptr;     ///< "ind_status_pro" under the rank button
    Button* mpRankButton = nullptr;            ///< owned by the widget as its control
    Button* mpGoalsButton = nullptr;
    Button* mpFinanceButton = nullptr;
};

/// The cash sound's number for a gain: 1 below 15, 2 up to 49, 3 up to 99, 1 again from 100.
int incomeSoundNumber(int gain);
/// "ui/income_" + the number + ".ogg".
std::string incomeSoundFile(int gain);

} // namespace Game
