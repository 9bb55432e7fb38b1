/*
 * Fills the menu's country and scenario pages from the entries held by MainMenuActivity and turns
 * clicks into a country choice or the start of a scenario. Each page builds three item widgets,
 * passes them to its owner once it is registered, and from then on reaches them through plain
 * pointers. The items keep no copy of what they show: they look up their entry by number whenever
 * they draw, animate or are clicked. Scenario items add the activity's scroll offset to that
 * number, so paging only moves the offset and draws the same items again.
 */
#include "game/ui/MenuCampaignWidgets.h"

#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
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
// Paging below counts with MainMenuActivity::kVisibleScenarios, which is also 3. The two must
// agree, or the last entries could not be reached or items would stay empty at the end of the
// list.
const int kItems = 3;
const float kCountryPlateAlpha = 0.8f;
const float kUnavailablePictureAlpha = 0.3f;
const char* const kUnknown = "?";
}

// ---------------------------------------------------------------- countries

void MenuCountryItemWidget::onCreate()
{
    const std::string p = prefix();
    for (const char* part : {"_txt1", "_txt2", "_txt5", "_txt6", "_img2", "_img3"})
        child(p + part, false);
    mpButton = addButton("btn_conland_" + std::to_string(mNumber), 0);
    child("bdis_conland_" + std::to_string(mNumber) + "_1", true);
    child("bdis_conland_" + std::to_string(mNumber) + "_2", true);
    child(p + "_img1", true);
    child(p + "_txt7", true);
}

void MenuCountryItemWidget::onOpen()
{
    const std::string p = prefix();
    const std::string n = std::to_string(mNumber);
    const std::vector<MenuCountryEntry>& countries = menu().getCountries();
    // Items count from 1 and entries from 0, so with two countries item 3 has no entry and hides
    // itself.
    if (mNumber > static_cast<int>(countries.size()))
    {
        getRootElement()->setVisible(false);
        return;
    }
    const MenuCountryEntry& entry = countries[static_cast<size_t>(mNumber - 1)];
    const CountryInfo& country = *entry.country;
    const std::string id = std::to_string(country.id);
    setText(p + "_txt1", tr("country/" + id));
    setText(p + "_txt2", tr("country/" + id + "/info"));
    // The two marks are independent: one tells that the country has no available scenario, the
    // other that the profile has unlocked none, and both can show at once.
    setVisible(p + "_img2", !country.hasAvailableScenario());
    setVisible(p + "_img3", entry.unlocked == 0);
    setButtonShown(mpButton, entry.available);
    setVisible("bdis_conland_" + n + "_1", !entry.available);
    setVisible("bdis_conland_" + n + "_2", !entry.available);
    if (entry.available)
    {
        setText(p + "_txt5", std::to_string(country.scenarios.size()));
        setText(p + "_txt6", std::to_string(entry.unlocked));
    }
    else
    {
        setText(p + "_txt5", kUnknown);
        setText(p + "_txt6", kUnknown);
        std::string reason = tr("menu/notavailable");
        // The rank is named only when rank can be the obstacle: something is available but nothing
        // is unlocked. The first scenario's rank stands for the country, and the empty check
        // guards front().
        if (country.hasAvailableScenario() && entry.unlocked == 0 && !country.scenarios.empty())
            reason = TextUtils::getRankRequiredText(country.scenarios.front()->rank);
        setText("bdis_conland_" + n + "_2", reason);
    }
    element(p + "_img1")->setAlpha(kCountryPlateAlpha);
    setVisible(p + "_txt7", false);
}

void MenuCountryItemWidget::onControlClicked(VelGui::Control*)
{
    MainMenuActivity& m = menu();
    const std::vector<MenuCountryEntry>& countries = m.getCountries();
    if (mNumber > static_cast<int>(countries.size()))
        return;
    // The country is selected first because this rebuilds the scenario entries and resets the
    // scroll, which the scenarios page reads when it opens.
    m.selectCountry(countries[static_cast<size_t>(mNumber - 1)].country);
    m.showMenuPage("scenarios");
}

void MenuCountriesWidget::onCreate()
{
    for (int n = 1; n <= kItems; ++n)
    {
        std::unique_ptr<MenuCountryItemWidget> item(new MenuCountryItemWidget(n));
        item->setRootElement(child("m_conland_" + std::to_string(n), false));
        mpItemsToRegister.push_back(std::move(item));
    }
    mpPrevious = addButton("btn_conland_p", -1);
    mpNext = addButton("btn_conland_n", 1);
}

void MenuCountriesWidget::onRegistered()
{
    for (std::unique_ptr<MenuCountryItemWidget>& item : mpItemsToRegister)
    {
        // The plain pointer must be taken before release(), after which the unique_ptr holds null.
        mItems.push_back(item.get());
        getOwner()->addWidget(item.release());
    }
    // Only emptied pointers are left here; dropping them keeps a repeated call from adding null
    // widgets.
    mpItemsToRegister.clear();
}

void MenuCountriesWidget::onOpen()
{
    hideButton(mpPrevious);
    hideButton(mpNext);
    for (MenuCountryItemWidget* item : mItems)
        item->open(&menu(), false);
}

void MenuCountriesWidget::onClose()
{
    for (MenuCountryItemWidget* item : mItems)
        item->close();
}

// ---------------------------------------------------------------- scenarios

MenuScenarioItemWidget::MenuScenarioItemWidget(int number) : mNumber(number)
{
    GameplayHub::single().addAnimable(this);
}

MenuScenarioItemWidget::~MenuScenarioItemWidget()
{
    // The hub may already be gone when the widget is destroyed, so it is asked for by pointer
    // here, while the constructor needs it to exist.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void MenuScenarioItemWidget::onCreate()
{
    const std::string p = prefix();
    for (const char* part :
         {"_txt1", "_txt2", "_txt5", "_txt6", "_txt7", "_txt8", "_img2", "_img3", "_img4", "_tr", "_co"})
        child(p + part, false);
    child(p + "_trc", true);
    child(p + "_coc", true);
    mpButton = addButton("btn_confarm_" + std::to_string(mNumber), 0);
    child("bdis_confarm_" + std::to_string(mNumber) + "_1", true);
    child("bdis_confarm_" + std::to_string(mNumber) + "_2", true);
}

// With offset 2, item 3 shows index 4, the last of five entries. Only the upper bound is checked,
// relying on an offset that is never negative. The pointer leads into the activity's vector, so it
// must not be kept across a rebuild.
const MenuScenarioEntry* MenuScenarioItemWidget::entry() const
{
    const std::vector<MenuScenarioEntry>& entries = menu().getScenarios();
    const int index = menu().getScrollOffset() + mNumber - 1;
    return index < static_cast<int>(entries.size()) ? &entries[static_cast<size_t>(index)] : nullptr;
}

void MenuScenarioItemWidget::onOpen()
{
    draw();
}

void MenuScenarioItemWidget::draw()
{
    const MenuScenarioEntry* e = entry();
    getRootElement()->setVisible(e != nullptr);
    if (!e)
        return;
    const std::string p = prefix();
    const std::string n = std::to_string(mNumber);
    const ScenarioInfo& s = *e->scenario;
    const std::string id = std::to_string(s.id);
    setText(p + "_txt1", tr("scenario/" + id));
    setText(p + "_txt2", tr("scenario/" + id + "/story"));
    setVisible(p + "_txt2", s.available);
    char picture[40];
    // Picture 7 gives "interface_menu_farm_07". The prefix has 20 characters and an int at most
    // 11, so the name always fits the buffer.
    std::snprintf(picture, sizeof(picture), "interface_menu_farm_%02d", s.picture);
    pictureElement(p + "_img2")->setPicture(picture);
    setText(p + "_txt5", tr("menu/difficulty/" + std::to_string(s.difficulty)));
    // Replaces the difficulty just written, so this must come after it.
    if (!s.available)
        setText(p + "_txt5", kUnknown);
    element(p + "_img2")->setAlpha(s.available ? 1.0f : kUnavailablePictureAlpha);
    setVisible(p + "_img4", !s.available);
    setVisible(p + "_img3", !e->unlocked);
    setVisible(p + "_co", e->unlocked);
    setVisible(p + "_tr", e->unlocked);

    VelGui::Element* trophy = element(p + "_tr");
    if (e->progress)
    {
        setText(p + "_txt6", TextUtils::formatThousands(e->progress->mMaxScore));
        const bool target = s.targetScore.has_value();
        setVisible(p + "_txt7", target);
        setVisible(p + "_txt8", target);
        if (target)
            setText(p + "_txt8", TextUtils::formatThousands(*s.targetScore));
        setVisible(p + "_coc", e->progress->mCompleted);
        if (e->progress->mTrophy)
        {
            trophy->playAnimation("a_glare", true);
            setVisible(p + "_trc", true);
        }
        else
        {
            trophy->stopAnimation();
            setVisible(p + "_trc", false);
        }
    }
    else
    {
        setVisible(p + "_coc", false);
        setVisible(p + "_trc", false);
        setText(p + "_txt6", kUnknown);
        setText(p + "_txt8", kUnknown);
    }

    setButtonShown(mpButton, e->unlocked);
    setVisible("bdis_confarm_" + n + "_1", !e->unlocked);
    setVisible("bdis_confarm_" + n + "_2", !e->unlocked);
    // Runs after the progress part on purpose: a locked scenario shows the unknown mark even when
    // the profile has a score for it. An available scenario that is not rank-locked can only be
    // waiting for the one before it, hence the plain locked text.
    if (!e->unlocked)
    {
        setText(p + "_txt6", kUnknown);
        std::string reason = tr("menu/notavailable");
        if (s.available)
            reason = e->rankLocked ? TextUtils::getRankRequiredText(s.rank) : tr("menu/locked");
        setText("bdis_confarm_" + n + "_2", reason);
    }
}

void MenuScenarioItemWidget::onClose()
{
    // The next opening has to wait for the page to appear again; mPlayed stays set, so marks
    // already played are not repeated.
    mReady = false;
}

void MenuScenarioItemWidget::update(float)
{
    if (!isShown() || !mReady || mPlayed)
        return;
    const MenuScenarioEntry* e = entry();
    const MenuResult* result = menu().getLastResult();
    // The flag below is set only after a match, so an item that currently shows another scenario
    // keeps checking and can still play once the list is scrolled to the completed one.
    if (!e || !result || result->scenarioId != e->scenario->id || !result->primaryCompleted)
        return;
    element(prefix() + "_co")->playAnimation("a_completed", false);
    if (result->trophyCompleted)
        element(prefix() + "_tr")->playAnimation("a_completed", false);
    mPlayed = true;
}

void MenuScenarioItemWidget::onControlClicked(VelGui::Control*)
{
    const MenuScenarioEntry* e = entry();
    if (!e)
        return;
    MainMenuActivity& m = menu();
    const Profile* profile = m.getProfile();
    if (profile && !profile->hasCurrentScenario())
    {
        m.startScenario(e->scenario->id);
        return;
    }
    // The id is kept rather than the entry, since the list may be scrolled or rebuilt before the
    // answer comes. It is stored before the dialog opens so that the answer finds it.
    mPendingScenario = e->scenario->id;
    m.getHost().openDialog(MainMenuHost::DM_YES_NO, tr("menu/startwarning"), this);
}

void MenuScenarioItemWidget::onDialogResult(int result)
{
    const int scenario = mPendingScenario;
    // Cleared whatever the answer, so a second answer cannot start the scenario again; 0 means
    // that nothing was asked.
    mPendingScenario = 0;
    if (result == DR_YES && scenario != 0)
        menu().startScenario(scenario);
}

void MenuScenariosWidget::onCreate()
{
    for (int n = 1; n <= kItems; ++n)
    {
        std::unique_ptr<MenuScenarioItemWidget> item(new MenuScenarioItemWidget(n));
        item->setRootElement(child("m_confarm_" + std::to_string(n), false));
        mpItemsToRegister.push_back(std::move(item));
    }
    // The tags give the direction of paging and are read back in onControlClicked.
    mpPrevious = addButton("btn_confarm_p", -1);
    mpNext = addButton("btn_confarm_n", 1);
}

void MenuScenariosWidget::onRegistered()
{
    for (std::unique_ptr<MenuScenarioItemWidget>& item : mpItemsToRegister)
    {
        mItems.push_back(item.get());
        getOwner()->addWidget(item.release());
    }
    mpItemsToRegister.clear();
}

void MenuScenariosWidget::onOpen()
{
    for (MenuScenarioItemWidget* item : mItems)
        item->open(&menu(), false);
    // Three entries fit without paging, a fourth brings the buttons. They must be shown or hidden
    // before refresh(), which enables only visible ones.
    const bool paging = menu().getScenarios().size() > static_cast<size_t>(MainMenuActivity::kVisibleScenarios);
    setButtonShown(mpPrevious, paging);
    setButtonShown(mpNext, paging);
    refresh();
}

void MenuScenariosWidget::onClose()
{
    for (MenuScenarioItemWidget* item : mItems)
        item->close();
}

void MenuScenariosWidget::refresh()
{
    const MainMenuActivity& m = menu();
    // The largest useful offset: five entries give 2, so "next" works at 0 and 1 and "previous" at
    // 1 and 2. The size is cast before subtracting, so a list of two gives -1 instead of wrapping
    // to a huge number.
    const int last = static_cast<int>(m.getScenarios().size()) - MainMenuActivity::kVisibleScenarios;
    mpPrevious->setEnabled(mpPrevious->getRoot()->isVisible() && m.getScrollOffset() > 0);
    mpNext->setEnabled(mpNext->getRoot()->isVisible() && m.getScrollOffset() < last);
    for (MenuScenarioItemWidget* item : mItems)
        item->draw();
}

void MenuScenariosWidget::onControlClicked(VelGui::Control* control)
{
    menu().scroll(control->getTag() < 0 ? -1 : 1);
    refresh();
}

void MenuScenariosWidget::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    MenuWidget::onAnimationEvent(element, name);
    // Only the page's own root counts, as other elements may report animations here too. Until
    // then the items hold back their completion marks, which would otherwise play while the page
    // is still appearing.
    if (element == getRootElement() && name == "a_show")
        for (MenuScenarioItemWidget* item : mItems)
            item->setReady();
}

} // namespace Game
