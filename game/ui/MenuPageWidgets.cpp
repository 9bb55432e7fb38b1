/*
 * Fills the main menu's smaller pages and side bars: the main bar, the profile badge, the hint,
 * the credits and the bars that lead back. In onCreate a widget looks up its elements and makes
 * its buttons; onOpen then fills them from the profile, configuration and texts held by the
 * activity behind menu(). A click arrives as a control, and what follows is mostly a change of
 * page through showMenuPage(). Little is kept in the widgets themselves, so the activity is asked
 * again at each opening or click.
 */
#include "game/ui/MenuPageWidgets.h"

#include "game/core/AppConfig.h"
#include "game/core/Language.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/MainMenuHost.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"

#include <vector>

namespace Game
{

namespace
{
// A tag ties a button made in onCreate to its case in onControlClicked. The values do not follow
// the numbers in the element names: btn_itmmain_4 carries MT_CREDITS (4) and btn_itmmain_5 carries
// MT_OPTIONS (3).
enum MainTag
{
    MT_CONTINUE = 0,
    MT_PLAY = 1,
    MT_MANUAL = 2,
    MT_OPTIONS = 3,
    MT_CREDITS = 4,
    MT_EXIT = 5,
    MT_SANDBOX = 6,
};

/// The rank line of a profile: its rank's name and number.
std::string rankText(const Profile& profile)
{
    return TextUtils::translateWithValues("menu/profiles/rank", {{"$RANK", TextUtils::getRankName(profile.getRank())},
                                                                 {"$NUM", std::to_string(profile.getRank())}});
}
}

void MenuMainSideWidget::onCreate()
{
    mpContinue = addButton("btn_itmmain_1", MT_CONTINUE);
    addButton("btn_itmmain_2", MT_PLAY);
    addButton("btn_itmmain_3", MT_MANUAL);
    addButton("btn_itmmain_4", MT_CREDITS);
    addButton("btn_itmmain_5", MT_OPTIONS);
    addButton("btn_itmmain_6", MT_EXIT);
    mpSandbox = addButton("btn_itmmain_7", MT_SANDBOX);
    // The result is dropped: the call is there to refuse a layout without this text at creation,
    // before onOpen writes to it.
    child("m_itmmain_1_txt2", true);
}

void MenuMainSideWidget::onOpen()
{
    const Profile* profile = menu().getProfile();
    // 0 stands for no recent scenario and a missing profile counts the same, so in both cases
    // Continue is disabled and its text left empty.
    const int recent = profile ? profile->getRecentScenarioId() : 0;
    mpContinue->setEnabled(recent != 0);
    std::string name;
    // Ids from this bound up share one name. Below it the id is part of the key, so 3 would give
    // "scenario/3".
    if (recent >= ProfileManager::kFirstCustomScenarioId)
        name = tr("scenario/custom");
    else if (recent != 0)
        name = tr("scenario/" + std::to_string(recent));
    setText("m_itmmain_1_txt2", name);
    mpSandbox->setEnabled(true);
}

void MenuMainSideWidget::onControlClicked(VelGui::Control* control)
{
    MainMenuActivity& m = menu();
    switch (control->getTag())
    {
    case MT_CONTINUE:
        m.continueRecent();
        break;
    case MT_PLAY:
        m.showMenuPage("countries");
        break;
    case MT_MANUAL:
    {
        std::vector<std::string> loaded;
        m.getLanguage().getLanguageCodes(loaded);
        // Chosen from the configured language and the codes of the loaded ones. When the path
        // comes back empty, the click does nothing.
        const std::string path = MainMenuActivity::manualPath(m.getConfig().getLanguage(), loaded);
        if (!path.empty())
            m.getHost().openDataFile(path);
        break;
    }
    case MT_OPTIONS:
        m.showMenuPage("options");
        break;
    case MT_CREDITS:
        m.showMenuPage("credits");
        break;
    case MT_EXIT:
        m.getHost().exitMenu();
        break;
    case MT_SANDBOX:
        m.showMenuPage("sandbox");
        break;
    default:
        break;
    }
}

void MenuProfileWidget::onCreate()
{
    child("m_profile_txt1", false);
    child("m_profile_txt2", false);
    child("m_profile_img1", false);
    addButton("btn_profile_1", 1);
}

void MenuProfileWidget::onOpen()
{
    const Profile* profile = menu().getProfile();
    textElement("m_profile_txt1")->setOutsideText(profile ? profile->getName() : std::string());
    setText("m_profile_txt2", profile ? rankText(*profile) : std::string());
    setVisible("m_profile_img1", false);
}

void MenuProfileWidget::onControlClicked(VelGui::Control*)
{
    menu().showMenuPage("profiles");
}

void MenuHintWidget::onCreate()
{
    textElement("m_hint_txt1");
    textElement("m_hint_txt2");
}

void MenuHintWidget::onOpen()
{
    setText("m_hint_txt1", menu().getHintTitle());
    // The message came from outside: shown as safe text.
    textElement("m_hint_txt2")->setOutsideText(menu().getHintText());
}

void MenuCreditsWidget::onCreate()
{
    element("m_concred_pel");
    element("m_concred_mar");
    element("m_concred_vw");
}

void MenuCreditsWidget::onOpen()
{
    // The match is on the exact string, so at most one logo shows and an unlisted publisher leaves
    // all three hidden.
    const std::string& publisher = menu().getConfig().getBuildPublisher();
    setVisible("m_concred_pel", publisher == "pellucor");
    setVisible("m_concred_mar", publisher == "marbeck");
    setVisible("m_concred_vw", publisher == "velworks");
}

// A subclass only supplies strings: "side_scenarios", "btn_itmfarm_1" and "countries" make a bar
// whose button opens the countries page. They are copied into the members, so temporaries may be
// passed.
MenuBackSideWidget::MenuBackSideWidget(const std::string& name, const std::string& button, const std::string& target)
    : mName(name), mButton(button), mTarget(target)
{
}

void MenuBackSideWidget::onCreate()
{
    addButton(mButton, 0);
}

void MenuBackSideWidget::onControlClicked(VelGui::Control*)
{
    menu().showMenuPage(mTarget);
}

void MenuProfilesSideWidget::onCreate()
{
    addButton("btn_itmprof_1", 0);
    textElement("btn_itmprof_1_t");
}

void MenuProfilesSideWidget::onOpen()
{
    // This condition must stay the same as the one in onControlClicked, or the button would offer
    // the way back and leave the game instead.
    setText("btn_itmprof_1_t", tr(menu().getProfile() ? "menu/back" : "menu/exit"));
}

void MenuProfilesSideWidget::onControlClicked(VelGui::Control*)
{
    if (menu().getProfile())
        menu().showMenuPage("menu");
    else
        menu().getHost().exitMenu();
}

} // namespace Game
