#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{

/** The "tool_manager_finance" window: the cash, the credit the scenario
    allows, its interest rate and the interest run up so far. Made by the
    interface builder, owned by the widget manager. Main thread only. */
class FinanceWidget : public VelGui::Widget
{
public:
    std::string getName() const override { return "tool_manager_finance"; }
    void onCreate() override;
    void onOpen() override;
    void onShown() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    VelGui::Element* mpValues[4] = {nullptr, nullptr, nullptr, nullptr}; ///< cash, credit, rate, interest
};

} // namespace Game
