#pragma once

#include "game/play/DialogListener.h"
#include "game/ui/MenuWidget.h"
#include "gui/Control.h"

#include <vector>

namespace Game
{
class Button;

/** "profiles": five profile slots. A used slot shows its profile's name
    and rank with select and delete; an empty one offers a new profile,
    whose name is typed into the slot's edit (at most 15 characters) and
    taken by its select button or by Enter. The
    badge "profile" is hidden while the page is open. */
class MenuProfilesWidget : public MenuWidget, public DialogListener, public VelGui::EditListener
{
public:
    std::string getName() const override { return "profiles"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onDialogResult(int result) override;
    void onTextChanged(VelGui::Edit* edit) override;
    void onTextConfirmed(VelGui::Edit* edit) override;

private:
    /// The controls of one slot.
    struct Slot
    {
        Button* select = nullptr;
        Button* remove = nullptr;
        Button* create = nullptr;
        VelGui::Edit* edit = nullptr;
    };

    void drawSlot(int number);
    std::string prefix(int number) const { return "m_conprof_" + std::to_string(number); }

    std::vector<Slot> mSlots; ///< slot n at n - 1
    int mSlotToDelete = 0;    ///< asked about, waiting for the answer; 0 for none
};

} // namespace Game
