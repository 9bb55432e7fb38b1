#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class ManagerTool;

/** The manager tool's bar at the bottom of the screen ("tool_manager_panel"
    on "pnl_mainicons"): tabs to the plan, flower and animal mover tools,
    the catalog and the in-game menu; the mover's tab carries a lock while
    the farm has no animals. It reads and commands the manager tool, its
    activity; no tab stays selected after a click. Made by the interface
    builder, owned by the widget manager. Main thread only. */
class ManagerPanelWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_PLAN = 0,
        T_FLOWER = 1,
        T_MOVER = 2,
        T_CATALOG = 3,
        T_SYSTEM = 4,
    };

    static const char* const kName; ///< "tool_manager_panel"

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

private:
    ManagerTool* tool() const;

    VelGui::Element* mpPanel = nullptr;     ///< the bar's plate, "panelbottom1"
    VelGui::Element* mpMoverLock = nullptr; ///< over the mover's tab while there are no animals
};

} // namespace Game
