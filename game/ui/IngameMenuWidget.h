#pragma once

#include "gui/Widget.h"

namespace Game
{

/** The "ingame_menu" window that Escape opens: back to play, or leave for
    the main menu once the player confirmed that the year is not saved. The
    question takes the menu's place, which closes: its plate, larger than
    the dialog's, would show around the question. Owned by the widget
    manager. Main thread only. */
class IngameMenuWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_EXIT = 0,
        T_RETURN = 1,
    };

    std::string getName() const override { return "ingame_menu"; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
};

} // namespace Game
