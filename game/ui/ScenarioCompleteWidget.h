#pragma once

#include "gui/Widget.h"

namespace Game
{
class Button;

/** The "scenario_complete" window: the trophy, the three average grades,
    the cash and the last year's valuation, and the choice to finish or to
    play on. A completion the profiles could not record (another program
    holds them, the disk is full) is said in the grades' place, and the
    buttons become "try again" and "leave" until it is recorded. Escape
    does not close it. Owned by the widget manager. Main thread only. */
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
    /// The grades and the finish and continue buttons, or, while the completion is unrecorded, why and what to do.
    void showRecord();

    VelGui::Element* mpTrophyText = nullptr;    ///< "scensucc_txt14"
    VelGui::Element* mpCash = nullptr;          ///< "scensucc_txt17"
    VelGui::Element* mpValuation = nullptr;     ///< "scensucc_txt18"
    VelGui::Element* mpSuccess = nullptr;       ///< "scensucc_txt26"
    VelGui::PictureElement* mpGrades[3] = {};   ///< growth, harvest, happiness
    VelGui::PictureElement* mpTrophy = nullptr; ///< "scensucc_img22"
    VelGui::Element* mpGradeTexts[3] = {};      ///< the grades' names
    VelGui::Element* mpUnrecorded = nullptr;    ///< "scensucc_txt27", why the completion is not recorded
    VelGui::Element* mpFinishText = nullptr;    ///< "btnt_scenend3_tx"
    VelGui::Element* mpContinueText = nullptr;  ///< "btnt_scenend4_tx"
    Button* mpContinue = nullptr;               ///< "btnt_scenend4"
};

} // namespace Game
