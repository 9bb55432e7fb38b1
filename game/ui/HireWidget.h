#pragma once

#include "gui/Widget.h"

#include <vector>

namespace Game
{
class Button;

/** The "hire" window over a labourer standing by the sign: his kind, how
    many more of his grade wait, his wage with the reason when the farm
    cannot pay it, his five skills in stars, and hire or not. Shows its
    `HireActivity`; modal. Owned by the widget manager. Main thread only. */
class HireWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_CANCEL = 0,
        T_HIRE = 1,
    };

    /// Skills shown, three stars each.
    static const int kSkills = 5;
    static const int kStars = 3;

    std::string getName() const override { return "hire"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    VelGui::Element* mpType = nullptr;                    ///< "hirework_txt7"
    VelGui::Element* mpCount = nullptr;                   ///< "hirework_txt8"
    VelGui::Element* mpWage = nullptr;                    ///< "hirework_txt4"
    VelGui::Element* mpWageNote = nullptr;                ///< "hirework_txt5"
    std::vector<VelGui::PictureElement*> mStars[kSkills]; ///< "hirework_s<k>img<i>"
    Button* mpHire = nullptr;
};

} // namespace Game
