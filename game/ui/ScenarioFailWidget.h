#pragma once

#include "gui/Widget.h"

namespace Game
{

/** The "scenario_fail" window: why the scenario failed, with the failure
    tune, and the two ways back in: from the season's save, or afresh.
    Escape does not close it. Owned by the widget manager. Main thread only. */
class ScenarioFailWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_RELOAD = 0,
        T_RESTART = 1,
    };

    /// The tune of a failure, and how long it takes to fade once the player chose.
    static const char* const kFailSound;
    static constexpr float kFailFadeSeconds = 0.5f;

    std::string getName() const override { return "scenario_fail"; }
    bool closableByEscape() override { return false; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    VelGui::Element* mpCaption = nullptr; ///< "scenfail_txt1"
    VelGui::Element* mpText = nullptr;    ///< "scenfail_txt3"
};

} // namespace Game
