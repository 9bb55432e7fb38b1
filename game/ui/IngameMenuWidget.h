#pragma once

#include "game/play/DialogListener.h"
#include "gui/Widget.h"

namespace Game
{

/** The "ingame_menu" window that Escape opens: back to play, or leave for
    the main menu once the player confirmed that the year is not saved.
    Owned by the widget manager. Main thread only. */
class IngameMenuWidget : public VelGui::Widget, public DialogListener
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
    /// The answer to "leave without saving?": yes leaves; either way the menu closes.
    void onDialogResult(int result) override;
};

} // namespace Game
