/*
 * Runs the page where the player picks, creates or deletes a profile. A slot's number, counted
 * from 1, links everything: it is part of the element names, it tags the slot's buttons and edit,
 * and less one it indexes both mSlots and the activity's profile slots. drawSlot() puts a slot
 * into its used or empty state, and typing a name moves an empty one from its create button to its
 * select button. Deleting waits for a dialog, whose answer arrives in onDialogResult().
 */
#include "game/ui/MenuProfilesWidget.h"

#include "game/play/Profile.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/MainMenuHost.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

void MenuProfilesWidget::onCreate()
{
    for (int n = 1; n <= MainMenuActivity::kProfileSlots; ++n)
    {
        const std::string p = prefix(n);
        for (const char* part : {"_txt1", "_txt2", "_txt3", "_img1", "_txt4", "_txt5", "_edit"})
            child(p + part, true);
        Slot slot;
        const std::string buttons = "btn_conprof_" + std::to_string(n);
        slot.select = addButton(buttons + "_1", n);
        slot.remove = addButton(buttons + "_2", n);
        slot.create = addButton(buttons + "_3", n);
        slot.edit = new VelGui::Edit();
        slot.edit->setTextElement(textElement(p + "_ed_t"));
        slot.edit->setBackground(element(p + "_ed_i"));
        slot.edit->setTag(n);
        slot.edit->setListener(this);
        addControl(slot.edit);
        // Pushed in number order, which is what puts slot n at index n - 1.
        mSlots.push_back(slot);
    }
}

void MenuProfilesWidget::onOpen()
{
    menu().getHost().hideWidget("profile");
    // Has to come before the drawing, since drawSlot() reads the result through getProfileSlots().
    menu().rebuildProfileSlots();
    for (int n = 1; n <= MainMenuActivity::kProfileSlots; ++n)
        drawSlot(n);
}

void MenuProfilesWidget::drawSlot(int number)
{
    const std::string p = prefix(number);
    Slot& slot = mSlots[static_cast<size_t>(number - 1)];
    const Profile* profile = menu().getProfileSlots()[static_cast<size_t>(number - 1)];
    const bool used = profile != nullptr;
    setVisible(p + "_txt4", !used);
    setVisible(p + "_txt5", !used);
    setButtonShown(slot.create, !used);
    setVisible(p + "_txt1", used);
    setVisible(p + "_txt2", used);
    setVisible(p + "_txt3", used);
    setVisible(p + "_img1", used);
    setButtonShown(slot.select, used);
    setButtonShown(slot.remove, used);
    if (used)
    {
        // The name comes from the profiles' database: any length, cut at the box's edge.
        textElement(p + "_txt2")->setOutsideText(profile->getName());
        setText(p + "_txt3", TextUtils::translateWithValues("menu/profiles/rank",
                                                            {{"$RANK", TextUtils::getRankName(profile->getRank())},
                                                             {"$NUM", std::to_string(profile->getRank())}}));
    }
    // Drawing a slot also ends any typing in it: the edit stays hidden and disabled until create
    // is clicked again.
    setVisible(p + "_edit", false);
    slot.edit->setEnabled(false);
}

void MenuProfilesWidget::onClose()
{
    // The badge hidden in onOpen returns only when a profile is active, as it would otherwise have
    // no name or rank to show.
    if (menu().getProfile())
        menu().getHost().showWidget("profile");
}

void MenuProfilesWidget::onControlClicked(VelGui::Control* control)
{
    const int number = control->getTag();
    // The tag becomes an index into mSlots, so one outside 1 to kProfileSlots is dropped first.
    if (number < 1 || number > MainMenuActivity::kProfileSlots)
        return;
    Slot& slot = mSlots[static_cast<size_t>(number - 1)];
    const std::string p = prefix(number);
    if (control == slot.create)
    {
        setVisible(p + "_edit", true);
        // Clears what an earlier attempt may have left. The create button is not touched here;
        // onTextChanged() swaps it for select once there is text.
        slot.edit->setText("");
        slot.edit->setEnabled(true);
        setFocusedControl(slot.edit);
        setVisible(p + "_txt5", false);
    }
    else if (control == slot.remove)
    {
        // Kept in a member because the dialog's answer brings only a result, not the slot it was
        // about.
        mSlotToDelete = number;
        menu().getHost().openDialog(MainMenuHost::DM_YES_NO, tr("menu/profiles/delete"), this);
    }
    else if (control == slot.select)
        menu().chooseProfile(number, slot.edit->getText());
}

void MenuProfilesWidget::onDialogResult(int result)
{
    // An answer without a question asked before it, when the number is still 0, fails here.
    QOR_ASSERT(mSlotToDelete);
    const int number = mSlotToDelete;
    // Cleared before the answer is looked at, so a refusal leaves no slot pending either.
    mSlotToDelete = 0;
    if (result != DR_YES)
        return;
    menu().deleteProfile(number);
    for (int n = 1; n <= MainMenuActivity::kProfileSlots; ++n)
        drawSlot(n);
}

// Shortens the text first and then chooses the button, so the choice rests on the name as it will
// be used. The loop also ends when backspace() returns false. Deleting the whole name brings the
// create button back.
void MenuProfilesWidget::onTextChanged(VelGui::Edit* edit)
{
    // Names hold at most kMaxProfileNameChars characters, whatever their bytes.
    while (MainMenuActivity::isProfileNameTooLong(edit->getText()) && edit->backspace())
    {
    }
    const int number = edit->getTag();
    Slot& slot = mSlots[static_cast<size_t>(number - 1)];
    const bool empty = edit->getText().empty();
    setButtonShown(slot.create, empty);
    setButtonShown(slot.select, !empty);
}

void MenuProfilesWidget::onTextConfirmed(VelGui::Edit* edit)
{
    // Enter does what the select button beside the typed name does, and only when that button shows.
    const int number = edit->getTag();
    if (number < 1 || number > MainMenuActivity::kProfileSlots)
        return;
    Slot& slot = mSlots[static_cast<size_t>(number - 1)];
    if (edit->isEnabled() && slot.select->isEnabled() && !edit->getText().empty())
        onControlClicked(slot.select);
}

} // namespace Game
