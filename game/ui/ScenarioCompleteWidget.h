#pragma once

#include "gui/Widget.h"

namespace Game
{
class Button;

/** The "scenario_complete" window: the trophy, the three average grades,
    the cash and the last year's valuation, and the choice to finish or to
    play on. Escape does not close it. Owned by the widget
    manager. Main thread only. */
class ScenarioCompleteWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_FINISH = 0,
        T_CONTINUE = 1,
    };

    std::string getName() const override { return "scenario_complete"; }
    bool closableByEscape() override { return false; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    VelGui::Element* mpTrophyText = nullptr;   ///< "scensucc_txt14"
    VelGui::Element* mpCash = nullptr;         ///< "scensucc_txt17"
    VelGui::Element* mpValuation = nullptr;    ///< "scensucc_txt18"
    VelGui::Element* mpSuccess = nullptr;      ///< "scensucc_txt26"
    VelGui::PictureElement* mpGrades[3] = {};  ///< growth, harvest, happiness
    VelGui::PictureElement* mpTrophy = nullptr; ///< "scensucc_img22"
    Button* mpContinue = nullptr;              ///< "btnt_scenend4"
};

} // namespace Game
