#pragma once

#include "game/core/Animable.h"
#include "game/core/ScenarioListener.h"
#include "game/play/DialogListener.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

namespace Game
{
class Button;
class FarmCommonActivity;

/// Ends the running season at once: what the season skip's question does on yes.
class SkipSeasonInterface
{
public:
    virtual void skipSeason() = 0;

protected:
    ~SkipSeasonInterface() = default;
};

/// Hears the answer to "skip the season?": yes skips it, anything else nothing.
class CanSkipDialog : public DialogListener
{
public:
    /// The skip must be given (assertion "mpSkipSeasonInterface"); not owned.
    explicit CanSkipDialog(SkipSeasonInterface* skip);
    void onDialogResult(int result) override;

private:
    SkipSeasonInterface* mpSkipSeasonInterface;
};

/// Hears the OK of the message that the season cannot be skipped while someone works.
class CannotSkipDialog : public DialogListener
{
public:
    void onDialogResult(int) override {}
};

/** The clock panel of the manager tool ("tool_manager_time" on "pnl_time"):
    the season's picture with its weather in summer, the hand of the day's
    time, the meal alert with its hunger warning at meal time, play and
    fast-forward, and the season skip (a question, or a message while
    someone is at work). It reads and commands the HUD's farm common
    activity, which it does not own; its hand turns every frame from its
    creation to its destruction, but only while it is open. In the
    scenario's listeners from open to close. Made by the interface builder,
    owned by the widget manager; owns its two dialog listeners. Main thread
    only. */
class TimeWidget : public VelGui::Widget, public Animable, public SkipSeasonInterface, public ScenarioListener
{
public:
    enum Tag
    {
        T_SEASON = 0,
        T_MEAL_ALERT = 1,
        T_PLAY = 2,
        T_FAST_FORWARD = 3,
    };

    static const char* const kName; ///< "tool_manager_time"
    /// The day phase of meal time, and the one of cooking that ends the alert.
    static constexpr int kMealTimePhase = 2;
    static constexpr int kCookingPhase = 3;

    /// The hand's angle in degrees at the time of day in hours: 120 at midnight, 30 less each hour.
    static float handAngle(float hours);
    /// The clock's picture of the season: spring has its own, every other season the summer's.
    static std::string seasonPicture(int season);
    /// The picture of the summer weather's number.
    static std::string weatherPicture(int weather);

    TimeWidget();
    ~TimeWidget() override;

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    // Animable: the hand, while open.
    void update(float dt) override;
    // SkipSeasonInterface
    void skipSeason() override;
    // ScenarioListener
    void onSeasonStarted(const SeasonInfo& season) override;
    void onDayPhaseChanged(int phase) override;
    void onFastForwardChanged(bool on) override;

private:
    FarmCommonActivity* activity() const;
    VelGui::Element* element(const std::string& name) const;
    /// The season's picture, and the weather's in summer.
    void showSeason(const SeasonInfo& season);
    /// The meal alert's button and the hunger warning go at once.
    void clearMealAlert();
    void showMealAlert();

    std::shared_ptr<CanSkipDialog> mpCanSkip;       ///< the skip question's listener
    std::shared_ptr<CannotSkipDialog> mpCannotSkip; ///< the refusal's listener
    Button* mpMealAlert = nullptr;                  ///< "btn_kitalert", owned by the widget
    bool mOnHub = false;                            ///< in the gameplay hub's per-frame list
};

} // namespace Game
