/*
 * Lets the player set up a sandbox game and change the options, each on a page of sliders with a
 * side bar beside it. The pages keep no values of their own: a click hands the slider's tag and
 * direction to the activity, which holds the choice, and refresh() then reads everything back and
 * redraws. The side bars start, accept or go back, and where a question or notice is needed they
 * open a dialog and carry on in onDialogResult(). The sandbox page also reaches its side bar
 * directly, to disable start while a choice is locked.
 */
#include "game/ui/MenuSettingsWidgets.h"

#include "game/core/Language.h"
#include "game/play/Profile.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/MainMenuHost.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"

#include <cstdio>

namespace Game
{

namespace
{
enum SandboxSideTag
{
    SST_START = 1,
    SST_BACK = 2,
};
enum OptionsSideTag
{
    OST_BACK = 0,
    OST_ACCEPT = 1,
};

/// The sandbox's difficulty (0 easy, 1 medium, 2 hard) among the campaign's five names.
const int kSandboxDifficultyKeyOffset = 2;

// Takes one or two numbers: a pattern with a single %d ignores b, which is then 0. Patterns may
// use only int placeholders, and a result longer than 63 characters is cut to fit the buffer.
std::string format(const char* pattern, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, a, b);
    return text;
}
}

// ---------------------------------------------------------------- sandbox

void MenuSandboxWidget::onCreate()
{
    pictureElement("m_consand_1_val");
    pictureElement("m_consand_2_val");
    // Scene and building have no value text, hence the empty name, and their sliders are not
    // stored: refresh() shows these two choices as pictures.
    addSlider("", "btn_consand_1u", "btn_consand_1d", MainMenuActivity::ST_SCENE);
    addSlider("", "btn_consand_2u", "btn_consand_2d", MainMenuActivity::ST_BUILDING);
    mpCash = addSlider("m_consand_5_val", "btn_consand_5u", "btn_consand_5d", MainMenuActivity::ST_CASH);
    mpTime = addSlider("m_consand_6_val", "btn_consand_6u", "btn_consand_6d", MainMenuActivity::ST_TIME);
    mpFamily = addSlider("m_consand_7_val", "btn_consand_7u", "btn_consand_7d", MainMenuActivity::ST_FAMILY);
    mpLabour = addSlider("m_consand_8_val", "btn_consand_8u", "btn_consand_8d", MainMenuActivity::ST_LABOUR);
    mpDifficulty = addSlider("m_consand_9_val", "btn_consand_9u", "btn_consand_9d", MainMenuActivity::ST_DIFFICULTY);
    // Looked up only so that a layout without the lock elements is refused at creation, not later
    // in refresh().
    for (const char* name : {"m_consand_1_lck", "m_consand_2_lck"})
        element(name);
    textElement("m_consand_1_txt2");
    textElement("m_consand_2_txt2");
}

void MenuSandboxWidget::onOpen()
{
    // The activity prepares the choices first, because refresh() reads them at once.
    menu().openSandbox();
    refresh();
}

void MenuSandboxWidget::refresh()
{
    const MainMenuActivity& m = menu();
    const CustomScenarioParams& params = m.getCustomParams();
    pictureElement("m_consand_1_val")
        ->setPicture(("interface_menu_scene_" + std::to_string(m.getScene().picture)).c_str());
    pictureElement("m_consand_2_val")
        ->setPicture(("interface_menu_building_" + std::to_string(m.getBuilding().picture)).c_str());
    mpCash->setValueText(TextUtils::formatThousands(params.cash));
    mpTime->setValueText(std::to_string(params.time));
    mpFamily->setValueText(std::to_string(params.family));
    mpLabour->setValueText(tr(params.labour ? "dialog/yes" : "dialog/no"));
    // The offset moves the sandbox's 0 to 2 onto the later campaign names: medium, 1, gives the
    // key "menu/difficulty/3".
    mpDifficulty->setValueText(tr("menu/difficulty/" + std::to_string(params.diff + kSandboxDifficultyKeyOffset)));

    const bool sceneLocked = m.isSceneLocked();
    const bool buildingLocked = m.isBuildingLocked();
    setVisible("m_consand_1_lck", sceneLocked);
    setVisible("m_consand_1_txt2", sceneLocked);
    setVisible("m_consand_2_lck", buildingLocked);
    setVisible("m_consand_2_txt2", buildingLocked);
    // The rank text is written only while locked. Otherwise the element has just been hidden, so
    // an older text left in it is not seen.
    if (sceneLocked)
        setText("m_consand_1_txt2", TextUtils::getRankRequiredText(m.getScene().rank));
    if (buildingLocked)
        setText("m_consand_2_txt2", TextUtils::getRankRequiredText(m.getBuilding().rank));
    // The cast gives null both when no such widget is found and when it has another type, and the
    // side bar is then left alone. Either lock is enough to disable start.
    if (MenuSandboxSideWidget* side = dynamic_cast<MenuSandboxSideWidget*>(getOwner()->findWidget("side_sandbox")))
        side->setStartEnabled(!sceneLocked && !buildingLocked);
}

void MenuSandboxWidget::onControlClicked(VelGui::Control* control)
{
    // The cast gives null for a control that is not a Button, and the step then counts as not
    // down.
    const Button* button = dynamic_cast<const Button*>(control);
    menu().stepSandbox(control->getTag(), button && isDownButton(button));
    refresh();
}

void MenuSandboxSideWidget::onCreate()
{
    mpStart = addButton("btn_itmsand_1", SST_START);
    addButton("btn_itmsand_2", SST_BACK);
}

void MenuSandboxSideWidget::onOpen()
{
    // Opened after the page, which has read the choices: opening enabled every control.
    setStartEnabled(!menu().isSceneLocked() && !menu().isBuildingLocked());
}

void MenuSandboxSideWidget::setStartEnabled(bool enabled)
{
    mpStart->setEnabled(enabled);
}

void MenuSandboxSideWidget::onControlClicked(VelGui::Control* control)
{
    MainMenuActivity& m = menu();
    if (control->getTag() == SST_BACK)
    {
        m.showMenuPage("menu");
        return;
    }
    // Only a profile with no scenario under way starts at once. With one under way, or with no
    // profile at all, the question comes first and onDialogResult() starts the sandbox on a yes.
    const Profile* profile = m.getProfile();
    if (profile && !profile->hasCurrentScenario())
        m.startSandbox();
    else
        m.getHost().openDialog(MainMenuHost::DM_YES_NO, tr("menu/startwarning"), this);
}

void MenuSandboxSideWidget::onDialogResult(int result)
{
    if (result == DR_YES)
        menu().startSandbox();
}

// ---------------------------------------------------------------- options

void MenuOptionsWidget::onCreate()
{
    // Pairs the row number in the element names with the option's tag. The tag is also the index
    // into mpSliders, which has 8 entries, so the tag of an added option must stay below 8.
    const struct
    {
        int row;
        int tag;
    } rows[] = {
        {1, MainMenuActivity::OT_RESOLUTION},    {2, MainMenuActivity::OT_FULLSCREEN},
        {3, MainMenuActivity::OT_VOLUME},        {4, MainMenuActivity::OT_LANGUAGE},
        {5, MainMenuActivity::OT_ANTI_ALIASING}, {6, MainMenuActivity::OT_SCROLLING},
    };
    for (const auto& row : rows)
    {
        const std::string n = std::to_string(row.row);
        mpSliders[row.tag] =
            addSlider("m_conopti_" + n + "_val", "btn_conopti_" + n + "u", "btn_conopti_" + n + "d", row.tag);
    }
    // Set apart from the loop because this row's buttons are named "m_conopti_7u" and
    // "m_conopti_7d", without the "btn_" start that the loop builds.
    mpSliders[MainMenuActivity::OT_TUTORIAL] =
        addSlider("m_conopti_7_val", "m_conopti_7u", "m_conopti_7d", MainMenuActivity::OT_TUTORIAL);
}

void MenuOptionsWidget::onOpen()
{
    menu().openOptions();
    refresh();
}

void MenuOptionsWidget::refresh()
{
    const MenuOptions& o = menu().getOptions();
    // An index past the end, which includes an empty list, leaves the slider's text as it was. A
    // pair of 1280 and 720 reads "1280 x 720".
    if (o.resolution < o.resolutions.size())
        mpSliders[MainMenuActivity::OT_RESOLUTION]->setValueText(
            format("%d x %d", o.resolutions[o.resolution].first, o.resolutions[o.resolution].second));
    if (o.antiAliasingIndex < o.antiAliasing.size())
        mpSliders[MainMenuActivity::OT_ANTI_ALIASING]->setValueText(
            format("%d x", o.antiAliasing[o.antiAliasingIndex]));
    // The doubled sign prints one percent sign, so a volume of 80 reads "80 %".
    mpSliders[MainMenuActivity::OT_VOLUME]->setValueText(format("%d %%", o.volume));
    mpSliders[MainMenuActivity::OT_SCROLLING]->setValueText(format("%d %%", o.scrolling));
    mpSliders[MainMenuActivity::OT_FULLSCREEN]->setValueText(tr(o.fullscreen ? "dialog/yes" : "dialog/no"));
    mpSliders[MainMenuActivity::OT_TUTORIAL]->setValueText(tr(o.tutorial ? "dialog/yes" : "dialog/no"));
    // The key is looked up in the language on offer, not in the current one, so the text shown is
    // that language's own entry.
    if (o.language < o.languages.size())
        mpSliders[MainMenuActivity::OT_LANGUAGE]->setValueText(
            menu().getLanguage().getTranslation(o.languages[o.language], "_language"));
}

void MenuOptionsWidget::onClose()
{
    menu().closeOptions();
}

void MenuOptionsWidget::onControlClicked(VelGui::Control* control)
{
    const Button* button = dynamic_cast<const Button*>(control);
    menu().stepOption(control->getTag(), button && isDownButton(button));
    refresh();
}

void MenuOptionsSideWidget::onCreate()
{
    addButton("btn_itmopti_1", OST_ACCEPT);
    addButton("btn_itmopti_2", OST_BACK);
}

void MenuOptionsSideWidget::onControlClicked(VelGui::Control* control)
{
    MainMenuActivity& m = menu();
    const bool accepted = control->getTag() == OST_ACCEPT;
    // Recorded before the page changes, because the options page calls closeOptions() when it
    // closes and the choice must be known by then.
    m.setOptionsAccepted(accepted);
    // A needed restart is announced only when the changes are accepted. The page change then waits
    // for onDialogResult(), which goes to the main bar whatever the result.
    if (accepted && m.getOptions().restart)
        m.getHost().openDialog(MainMenuHost::DM_OK, tr("menu/options/restart"), this);
    else
        m.showMenuPage("menu");
}

void MenuOptionsSideWidget::onDialogResult(int)
{
    menu().showMenuPage("menu");
}

} // namespace Game
