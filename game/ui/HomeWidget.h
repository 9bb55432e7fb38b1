#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Button;
class Interface;

/** The modal "tool_manager_home" window: the beds and cook places the
    house has and the next level would bring, the next level's price, and
    the upgrade button, or why the upgrade cannot be bought. Time stands
    still while it is open, so the cash it checks holds until the click.
    Made by the interface builder for the interface (outlives us), owned by
    the widget manager. Main thread only. */
class HomeWidget : public VelGui::Widget
{
public:
    enum ControlTag
    {
        HB_Close = 0,
        HB_Buy = 1,
    };

    explicit HomeWidget(Interface& ui) : mUi(ui) {}

    std::string getName() const override { return "tool_manager_home"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    /// Offers the upgrade, or tells why not.
    void showBuy();

    Interface& mUi;
    Button* mpBuy = nullptr;
    VelGui::Element* mpDisabled = nullptr;  ///< "houseupg_dis", the panel of the reason
    VelGui::Element* mpNextRow = nullptr;   ///< "houseupg_r2"
    VelGui::Element* mpBeds = nullptr;      ///< "houseupg_r1_val1"
    VelGui::Element* mpCooks = nullptr;     ///< "houseupg_r1_val2"
    VelGui::Element* mpNextBeds = nullptr;  ///< "houseupg_r2_val1"
    VelGui::Element* mpNextCooks = nullptr; ///< "houseupg_r2_val2"
    VelGui::Element* mpPrice = nullptr;     ///< "houseupg_r2_val3"
    VelGui::Element* mpTitle = nullptr;     ///< "houseupg_txt1"
    VelGui::Element* mpNextTitle = nullptr; ///< "houseupg_r2_txt"
    VelGui::Element* mpResidents = nullptr; ///< "houseupg_txt4"
    VelGui::Element* mpTopLevel = nullptr;  ///< "houseupg_txt7"
    VelGui::Element* mpReason = nullptr;    ///< "houseupg_distxt2"
};

} // namespace Game
