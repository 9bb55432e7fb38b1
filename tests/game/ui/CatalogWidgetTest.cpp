// The catalog, the tile-content, house and goals windows on the layouts the
// game ships, over the bundled farm built headless: what they show, page,
// choose, buy and clear, and what they ask first.

#include "game/content/TileContent.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogListener.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/GoalsWidget.h"
#include "game/ui/HomeActivity.h"
#include "game/ui/HomeWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/ui/TileContentWidget.h"
#include "gui/Control.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Game::CatalogActivity;
using Game::CatalogWidget;

/// What the catalog's listeners heard, in order.
class HeardCatalog : public Game::CatalogListener
{
public:
    // The name and amount are joined into one string, as in "bought daisy_white 30", so a test can
    // compare a whole run of events with one vector. A null item is written as "?" instead of
    // being dereferenced.
    void onCatalogItemBought(const Game::ContentTypeInfo* item, int amount) override
    {
        heard.push_back("bought " + (item ? item->name : std::string("?")) + " " + std::to_string(amount));
    }
    void onCatalogClosed() override { heard.push_back("closed"); }
    void onCatalogContentCleared() override { heard.push_back("cleared"); }
    void onCatalogOpened() override { heard.push_back("opened"); }

    // Grows across openings until a test clears it, so expectations cover everything heard since
    // SetUp or the last clear.
    std::vector<std::string> heard;
};

/** The catalog bound on the windows' layout and the tile-content and house
    windows on their layouts, under an interface whose window factory
    writes down the dialogs it is asked for, over the catalog's farm. */
class CatalogWindows : public UiTest::CatalogFarm
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the farm, scene and language used below come from
        // it.
        CatalogFarm::SetUp();
        // The scenario sells everything, as the design database permits the later scenarios.
        for (const auto& entry : Game::GameDesignData::single().getContentTypes())
            if (Game::TileContent::isPlayerContentType(entry.second->home))
                farm().getScenario().setContentPermitted(entry.first, true);
        mpWindowsLayer.reset(
            new UiTest::BundledLayer(mScene, &mLanguage, "ui/interface/interface_windows",
                                     {"interface_main.dds", "interface_windows.dds", "interface_portraits"}));
        mpMainLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        mpFace.reset(new Game::Interface(
            mpMainLayer->gui.get(),
            std::unique_ptr<Game::InterfaceView>(new UiTest::StillView(mScene->createCamera("CatalogWindowsCamera"))),
            nullptr));
        // The assignment inside the argument keeps a plain pointer to the factory while the
        // interface takes ownership, so the tests can read the recorded calls for as long as
        // mpFace lives.
        mpFace->setUIActivityFactory(
            std::unique_ptr<Game::UIActivityFactory>(mpDialogs = new PlayTest::RecordingWindows));
        // The catalog lives on the windows' layer; the interface finds it by name as the game's does.
        // The game's layout reader gives each text box its translated text; the bare one here gets it by hand.
        VelGui::TextElement* places = VelGui::toTextElement(mpWindowsLayer->element("catalog_max_txt"));
        // The corral test expects the translated words in front of the number of places, so they
        // have to be in the box before the catalog opens.
        places->setText(TextUtils::translate(places->getTranslationKey()));
        catalog = new CatalogWidget;
        // The catalog's elements belong to the windows' layer, while the widget itself is handed
        // to the main layer's manager on the next line. The two layers therefore depend on each
        // other's lifetime, which TearDown respects.
        catalog->setRootElement(mpWindowsLayer->element("catalog"));
        mpMainLayer->gui->getWidgetManager().addWidget(catalog);
        catalog->addCatalogListener(&listener);
        // The tile-content and house windows are constructed on the interface, so mpFace must
        // exist by now.
        tileWindow = mpMainLayer->bind(new Game::TileContentWidget(*mpFace), "con_tcinfo");
        home = new Game::HomeWidget(*mpFace);
        home->setRootElement(mpWindowsLayer->element("houseupg"));
        mpMainLayer->gui->getWidgetManager().addWidget(home);
    }
    void TearDown() override
    {
        // Taken down in reverse of the building: first the interface, which was built on the main
        // layer's gui, then the main layer with its widgets, then the windows' layer that holds
        // the root elements of the catalog and the house window. The farm goes last.
        mpFace.reset();
        mpMainLayer.reset();
        mpWindowsLayer.reset();
        CatalogFarm::TearDown();
    }

    /// Opens the catalog on a new view-model for the target (none: seed packs), or browsing.
    CatalogActivity& open(Game::TileContent* target, bool browsing = false)
    {
        // The target is set before the catalog opens, so the first display already has the section
        // that suits it. The tests use the returned reference only while the catalog is still
        // open.
        CatalogActivity* activity = new CatalogActivity(&farm(), browsing);
        if (target)
            activity->setTarget(target);
        catalog->open(activity, true);
        return *activity;
    }
    // Calls the widget's handler directly, with no mouse position and no check here that the
    // control is visible. A test can therefore press a hidden button and see how the widget itself
    // answers.
    void click(VelGui::Widget* widget, int tag) { widget->onControlClicked(widget->findControl(tag)); }
    void clickTab(int tag) { click(catalog, tag); }
    /// Clicks the slot showing the item of the name; false when no slot shows it.
    bool choose(const std::string& name)
    {
        // Only the page on display is searched, so an item on another page counts as not found.
        // Slots are numbered from 0 here, while their elements are named from cat_slot1.
        for (int slot = 0; slot < CatalogActivity::kItemsPerPage; ++slot)
            if (catalog->getSlotItem(slot) && catalog->getSlotItem(slot)->name == name)
            {
                // The slots' control tags follow one another, so the third slot, index 2, answers
                // to CB_CatStart + 2.
                clickTab(CatalogWidget::CB_CatStart + slot);
                return true;
            }
        return false;
    }
    /// Clicks the first slot whose item passes; its item, or null.
    template <class Test>
    const Game::ContentTypeInfo* chooseFirst(Test test)
    {
        for (int slot = 0; slot < CatalogActivity::kItemsPerPage; ++slot)
            if (catalog->getSlotItem(slot) && test(catalog->getSlotItem(slot)))
            {
                // Read before the click, so the answer does not depend on what the click does to
                // the slots.
                const Game::ContentTypeInfo* item = catalog->getSlotItem(slot);
                clickTab(CatalogWidget::CB_CatStart + slot);
                return item;
            }
        return nullptr;
    }
    // A filter for chooseFirst that accepts whichever item comes first.
    static bool any(const Game::ContentTypeInfo*) { return true; }
    static bool isFemale(const Game::ContentTypeInfo* item)
    {
        // The sex is judged by the icon the catalog picks for the item, so the filter agrees with
        // what the window shows.
        return CatalogActivity::getSexIconName(item) == "interface_catalogue_sex_female";
    }
    /// The element and its parents are visible.
    bool shown(const std::string& name) const
    {
        const VelGui::Element* element = find(name);
        // For an unknown name the loop has nothing to walk and the null check below gives false,
        // so a missing element counts as not shown.
        for (const VelGui::Element* at = element; at; at = at->getParent())
            if (!at->isVisible())
                return false;
        return element != nullptr;
    }
    /// Visible by its own flag, whatever its window.
    bool visible(const std::string& name) const { return find(name) && find(name)->isVisible(); }
    std::string text(const std::string& name) const
    {
        // A missing element and one that is not a text box both end as null here. The marker
        // returned then names the element in the failure message and cannot pass for an empty
        // text.
        const auto* element = dynamic_cast<const VelGui::TextElement*>(find(name));
        return element ? element->getText() : "<no text " + name + ">";
    }
    VelGui::Element* find(const std::string& name) const
    {
        // The windows' layer is asked first, so a name present on both layers means the one there.
        // The main layer serves the tile-content window's elements.
        VelGui::Element* element = mpWindowsLayer->element(name);
        return element ? element : mpMainLayer->element(name);
    }
    int slotsShown() const
    {
        int count = 0;
        // Counts by each slot's own flag, from cat_slot1 up to the page size, so the result does
        // not depend on whether the window around them is visible.
        for (int slot = 1; slot <= CatalogActivity::kItemsPerPage; ++slot)
            count += visible("cat_slot" + std::to_string(slot)) ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order of declaration, so even without TearDown the
    // interface would go before the main layer and the main layer before the windows' layer.
    std::unique_ptr<UiTest::BundledLayer> mpWindowsLayer;
    std::unique_ptr<UiTest::BundledLayer> mpMainLayer;
    std::unique_ptr<Game::Interface> mpFace;
    PlayTest::RecordingWindows* mpDialogs = nullptr; ///< owned by the interface
    CatalogWidget* catalog = nullptr;                ///< owned by the main layer's widget manager
    Game::TileContentWidget* tileWindow = nullptr;
    // Handed to the main layer's widget manager like the catalog, so it must not be used after
    // that layer is reset.
    Game::HomeWidget* home = nullptr;
    HeardCatalog listener;
    std::unique_ptr<Game::ContentTypeInfo> mThirteenth; ///< stored by the test when it is wanted
};

/// The same, with the farmhouse at its top level.
class CatalogWindowsTopHouse : public CatalogWindows
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which builds the farm with the house at the level
        // this flag asks for.
        mStartAtTopLevel = true;
        CatalogWindows::SetUp();
    }
};

// Checks the edge of paging: 8 + 4 = 12 recipes fill one page exactly and must not offer a next
// one, while 13 leave a single recipe on page 2.
TEST_F(CatalogWindows, TwelveItemsMakeOnePageAndAThirteenthASecondWithOnlyTheWayBack)
{
    // The bundled eight recipes and four more fill a page; a fifth more is the thirteenth.
    for (int i = 1; i <= 5; ++i)
    {
        // The recipes are stored straight into the design data, before the catalog opens, so its
        // view-model finds them there.
        std::unique_ptr<Game::ContentTypeInfo> recipe(new Game::ContentTypeInfo);
        recipe->name = "zz_recipe" + std::to_string(i);
        recipe->home = Game::TC_RECIPE;
        recipe->rank = 1;
        recipe->catalogPicture = "interface_icon_bread";
        if (i < 5)
            mData.storeContentType(std::move(recipe));
        else
            mThirteenth = std::move(recipe);
    }
    open(nullptr, true);
    // The counts below hold for the recipes' section only, so its tab is clicked after each
    // opening, browsing having started on the corrals.
    clickTab(14);
    EXPECT_EQ(slotsShown(), 12);
    EXPECT_FALSE(visible("btn_catprev"));
    EXPECT_FALSE(visible("btn_catnext")) << "twelve items are one page";
    catalog->close();

    // Stored between two openings, so that the second one, on a new view-model, has thirteen
    // recipes to lay out.
    mData.storeContentType(std::move(mThirteenth));
    open(nullptr, true);
    clickTab(14);
    EXPECT_EQ(slotsShown(), 12);
    EXPECT_FALSE(visible("btn_catprev"));
    EXPECT_TRUE(visible("btn_catnext"));
    click(catalog, CatalogWidget::CB_NextPage);
    // Pages are counted from 1, so one step forward from the first page gives 2.
    EXPECT_EQ(catalog->getState().page, 2);
    EXPECT_EQ(slotsShown(), 1) << "the thirteenth alone";
    EXPECT_TRUE(visible("btn_catprev"));
    EXPECT_FALSE(visible("btn_catnext"));
}

TEST_F(CatalogWindows, ChoosingASectionOrAPageForgetsTheItemAndBrowsingBuysNothingAndSaysNoReason)
{
    Game::TileContent& field = plan(Game::TC_FIELD, "", true);
    open(&field);
    EXPECT_EQ(catalog->getState().getSection(), Game::TC_FIELD);
    EXPECT_TRUE(visible("btn2_catfld"));
    EXPECT_FALSE(visible("btn2_catcorr")) << "a target shows its own section alone";
    const Game::ContentTypeInfo* crop = chooseFirst(any);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(text("catalog_txt1"), TextUtils::translate("content/" + crop->name));
    EXPECT_TRUE(visible("catalog_txt12")) << "a crop's facts";
    EXPECT_TRUE(shown("btnt_catbuy"));
    EXPECT_EQ(text("btnt_catbuy_txt"), TextUtils::translate("win/catalog/plant"));
    // The item goes, and with it what depended on it: the name, the crop's facts and the buy
    // button.
    clickTab(7);
    EXPECT_EQ(catalog->getState().item, nullptr) << "a section chosen anew forgets the item";
    EXPECT_EQ(text("catalog_txt1"), "");
    EXPECT_FALSE(visible("catalog_txt12"));
    EXPECT_FALSE(visible("btnt_catbuy"));
    catalog->close();

    open(nullptr, true);
    EXPECT_EQ(catalog->getState().getSection(), Game::TC_CORRAL) << "browsing starts on the corrals";
    // With a field as target the corral tab was hidden. Browsing has no target to narrow the
    // choice, so these tabs are expected together.
    for (const char* tab : {"btn2_catcorr", "btn2_catfld", "btn2_catorch", "btn2_catpat", "btn2_catcoop", "btn2_capark",
                            "btn2_catflow", "btn2_caprop", "btn2_cafood"})
        EXPECT_TRUE(visible(tab)) << tab;
    const Game::ContentTypeInfo* animal = chooseFirst(any);
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(text("catalog_txt1"), TextUtils::translate("content/" + animal->name));
    EXPECT_FALSE(visible("btnt_catbuy")) << "browsing buys nothing";
    EXPECT_FALSE(visible("catalog_bdis")) << "and gives no reason";
    EXPECT_FALSE(visible("btnt_catclr"));
    EXPECT_TRUE(visible("cat_slot1_det")) << "a corral animal shows its sex";
}

TEST_F(CatalogWindows, SeedPacksOfferTheQuantitiesTheCashCoversAndListenersHearTheSeeds)
{
    // The cash set below is three and a half packs' worth. At a price of 10 it would be 30 + 5 =
    // 35, which pays for three packs at 30 but not for six at 60.
    const Game::ContentTypeInfo* daisy = item("daisy_white");
    // Three packs are covered, six are not.
    state().setCash(daisy->price * 3 + daisy->price / 2);
    open(nullptr);
    EXPECT_EQ(catalog->getState().getSection(), Game::TC_FLOWERBED);
    EXPECT_TRUE(catalog->getState().flowers) << "without a target the catalog sells seed packs";
    EXPECT_EQ(listener.heard, std::vector<std::string>{"opened"});
    ASSERT_TRUE(choose("daisy_white"));
    EXPECT_TRUE(visible("catalog_qty"));
    EXPECT_TRUE(visible("btnt_fnum2"));
    EXPECT_FALSE(visible("btnt_fnum3"));
    // The button for six packs is hidden, but the click still reaches the handler, so this tests
    // the widget's own fallback and not just the hiding.
    click(catalog, CatalogWidget::CB_Num3);
    EXPECT_EQ(catalog->getState().quantityButton, 1) << "six packs the cash does not cover fall back to one";
    // The quantity buttons 1, 2 and 3 stand for one, three and six packs.
    click(catalog, CatalogWidget::CB_Num2);
    EXPECT_EQ(catalog->getState().quantityButton, 2);
    // The slots price three packs now.
    int slot = 0;
    // The loop has no bound of its own. It ends because the asserted choice above proved that a
    // slot on this page shows the daisy.
    while (catalog->getSlotItem(slot) != daisy)
        ++slot;
    // The slot index starts at 0 and the element names at 1, hence the + 1.
    EXPECT_EQ(text("cat_slot" + std::to_string(slot + 1) + "_val"), std::to_string(daisy->price * 3));
    const int cash = state().getCash();
    click(catalog, CatalogWidget::CB_Buy);
    EXPECT_EQ(state().getCash(), cash - daisy->price * 3);
    EXPECT_FALSE(catalog->isShown());
    // The amount heard is in seeds, not packs: three packs give 30. The purchase is reported
    // before the closing it causes.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"opened", "bought daisy_white 30", "closed"}));
}

TEST_F(CatalogWindows, ACorralShowsItsPlacesLeftUntilFullAndAnAnimalBoughtIsHeardAsOne)
{
    Game::TileContent& corral = plan(Game::TC_CORRAL, "", true, 4);
    // A female the scenario sells.
    open(&corral);
    const Game::ContentTypeInfo* female = chooseFirst(isFemale);
    ASSERT_NE(female, nullptr);
    // The first opening serves only to find a kind on sale. Its name is copied because the later
    // steps choose and add animals by name.
    const std::string kind = female->name;
    catalog->close();
    addAnimals(corral, {kind});
    // Opened again with one animal inside, to ask for the capacity of a corral that already has
    // its kind.
    CatalogActivity& first = open(&corral);
    int capacity = 0;
    ASSERT_TRUE(first.getCorralCapacity(capacity));
    // Keeps capacity - 3 below from going negative, which the cast to size_t would turn into a
    // huge count.
    ASSERT_GE(capacity, 3);
    catalog->close();
    // One animal is already inside, so this makes capacity - 2 and leaves two places. With a
    // capacity of 6, three more make four.
    addAnimals(corral, std::vector<std::string>(static_cast<size_t>(capacity - 3), kind));

    open(&corral);
    EXPECT_TRUE(visible("catalog_max_txt"));
    EXPECT_EQ(text("catalog_max_txt"), TextUtils::translate("win/catalog/max") + " 2");
    ASSERT_TRUE(choose(kind));
    // Drops what the earlier openings and closings left, so only the purchase and its closing are
    // compared.
    listener.heard.clear();
    click(catalog, CatalogWidget::CB_Buy);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"bought " + kind + " 1", "closed"}));
    // The purchase took one of the two places left, so exactly one remains.
    EXPECT_EQ(static_cast<int>(animalsOf(corral).size()), capacity - 1);

    // Fills that last place directly, without the catalog, so the next opening meets a full
    // corral.
    addAnimals(corral, {kind});
    open(&corral);
    EXPECT_FALSE(visible("catalog_max_txt")) << "a full corral has no places left to tell";
    // The item can still be chosen in a full corral. What changes is that the reason, lack of
    // space, stands in place of the buy button.
    ASSERT_TRUE(choose(kind));
    EXPECT_FALSE(visible("btnt_catbuy"));
    EXPECT_EQ(text("catalog_bdistxt2"), TextUtils::translate("win/catalog/buy/disabled/space"));
}

TEST_F(CatalogWindows, ClearingAnEmptyAreaFromItsWindowAsksNothingAndOneWithAChoiceAsksFirst)
{
    Game::TileContent& empty = plan(Game::TC_FIELD, "", true);
    // Kept for its address alone: once the area is cleared the pointer is compared with the
    // remaining plans and not dereferenced.
    Game::TileContentPlan* emptyPlan = empty.getPlan();
    // Worked out before the click, while the area it is computed from still exists.
    const int refund = Game::TileContentInfoActivity::computePlanRefund(empty);
    tileWindow->open(new Game::TileContentInfoActivity(&farm(), &empty), false);
    ASSERT_TRUE(shown("btn_tcclr"));
    const int cash = state().getCash();
    click(tileWindow, Game::TileContentWidget::TB_Clear);
    EXPECT_TRUE(mpDialogs->calls.empty()) << "nothing to lose: no question";
    // Bound as a reference because it is searched again at the end, after the sown field has added
    // its own plan.
    const auto& plans = farm().getTileContentManager()->getPlans();
    EXPECT_EQ(std::find(plans.begin(), plans.end(), emptyPlan), plans.end());
    EXPECT_GT(refund, 0);
    EXPECT_EQ(state().getCash(), cash + refund) << "half the plan's price comes back";
    EXPECT_FALSE(tileWindow->isShown());
    // There is no "opened" in front because the catalog was never opened here. Both events come
    // from clearing through the tile-content window.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"closed", "cleared"})) << "the catalog's listeners hear it";

    Game::TileContent& sown = plan(Game::TC_FIELD, "wheat", true);
    tileWindow->open(new Game::TileContentInfoActivity(&farm(), &sown), false);
    EXPECT_TRUE(visible("con_tcinfo_crops")) << "a crop's facts";
    EXPECT_FALSE(visible("con_tcinfo_txt2"));
    click(tileWindow, Game::TileContentWidget::TB_Clear);
    // The recording factory only writes the question down and nobody answers it, so the sown field
    // must keep its plan, as the next line checks.
    ASSERT_EQ(mpDialogs->calls.size(), 1u) << "a choice made is lost: asked first";
    EXPECT_NE(std::find(plans.begin(), plans.end(), sown.getPlan()), plans.end());
}

TEST_F(CatalogWindows, TheHouseWindowBelowTheTopLevelOffersTheNextLevelOrSaysItLacksTheMoney)
{
    // A second view-model on the same farm, never given to the window, supplies the expected price
    // and level.
    const Game::HomeActivity figures(&farm());
    ASSERT_FALSE(figures.isMaxLevel());
    // One short of the price, the nearest amount that must still be refused. Further down, the
    // exact price must be enough and leaves 0.
    state().setCash(figures.getUpgradePrice() - 1);
    home->open(new Game::HomeActivity(&farm()), true);
    EXPECT_FALSE(visible("btnt_upgbuy"));
    EXPECT_TRUE(visible("houseupg_dis"));
    EXPECT_EQ(text("houseupg_distxt2"), TextUtils::translate("win/houseupg/buy/disabled/money"));
    EXPECT_FALSE(visible("houseupg_txt7"));
    EXPECT_TRUE(visible("houseupg_r2"));
    EXPECT_EQ(text("houseupg_r2_val3"), std::to_string(figures.getUpgradePrice()));
    // Levels are counted from 0 inside and from 1 on screen, so a next level of 1 is shown as 2.
    EXPECT_EQ(text("houseupg_r2_txt"), TextUtils::translateWithValues(
                                           "win/houseupg/next", {{"$X", std::to_string(figures.getNextLevel() + 1)}}));
    click(home, Game::HomeWidget::HB_Close);
    EXPECT_FALSE(home->isShown());

    state().setCash(figures.getUpgradePrice());
    home->open(new Game::HomeActivity(&farm()), true);
    EXPECT_TRUE(visible("btnt_upgbuy"));
    EXPECT_FALSE(visible("houseupg_dis"));
    click(home, Game::HomeWidget::HB_Buy);
    EXPECT_EQ(state().getCash(), 0);
    EXPECT_FALSE(home->isShown());
    // The upgrade under way: a new opening says so.
    state().setCash(figures.getUpgradePrice() * 2);
    // The cash is twice the price by now, so lack of money cannot be the reason given. Only the
    // upgrade under way can hide the button.
    home->open(new Game::HomeActivity(&farm()), true);
    EXPECT_FALSE(visible("btnt_upgbuy"));
    EXPECT_EQ(text("houseupg_distxt2"), TextUtils::translate("win/houseupg/buy/disabled/upgrading"));
}

TEST_F(CatalogWindowsTopHouse, TheHouseWindowAtTheTopLevelHidesTheNextLevelTheButtonAndTheReason)
{
    home->open(new Game::HomeActivity(&farm()), true);
    EXPECT_FALSE(visible("btnt_upgbuy"));
    // The button is disabled as well as hidden, so the test asks the control itself and not only
    // its element.
    EXPECT_FALSE(home->findControl(Game::HomeWidget::HB_Buy)->isEnabled());
    EXPECT_FALSE(visible("houseupg_dis"));
    EXPECT_TRUE(visible("houseupg_txt7"));
    EXPECT_FALSE(visible("houseupg_r2"));
}

} // namespace

namespace
{

/// The goals window on the main layout, over a scenario state with its three goals.
class GoalsWindow : public PlayTest::PlayFixture
{
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // Ogre has to be running before the scene that the layer is built on can be created.
        OrvalenTest::headlessOgre();
        mpLayer = UiTest::BundledLayer::mainInterface(OrvalenTest::createTestScene(), &mLanguage);
        window = mpLayer->bind(new Game::GoalsWidget, "con_goals");
    }
    void TearDown() override
    {
        // The layer is released before the scenes are cleared, since it was built on one of them.
        mpLayer.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }
    Game::ScenarioGoal& goalOfKind(Game::ScenarioState& state, int kind)
    {
        // Gives the first goal of the kind. When there is none it throws, so a test stops with the
        // kind's number in the message and the callers need no null check.
        for (const auto& goal : state.getGoalManager().getGoals())
            if (goal->getKind() == kind)
                return *goal;
        throw std::runtime_error("no goal of kind " + std::to_string(kind));
    }
    std::string text(const std::string& name) const
    {
        // The name must belong to a text element of the layer, since the result of the cast is
        // used unchecked.
        return dynamic_cast<const VelGui::TextElement*>(mpLayer->element(name))->getText();
    }

    std::unique_ptr<UiTest::BundledLayer> mpLayer;
    Game::GoalsWidget* window = nullptr; ///< owned by the layer's widget manager
};

TEST_F(GoalsWindow, EachGoalFillsTheRowOfItsKindFadesWhenReachedAndFollowsItsProgressWhileOpen)
{
    Game::ScenarioState& state = makeState();
    changeSeason(); // the regular goals come with the seasons
    changeSeason();
    Game::ScenarioGoal& regular = goalOfKind(state, Game::G_REGULAR);
    Game::ScenarioGoal& primary = goalOfKind(state, Game::G_PRIMARY);
    Game::ScenarioGoal& trophy = goalOfKind(state, Game::G_TROPHY);
    // The trophy is brought to its target before the window opens, so its row has to be faded from
    // the start, without any event.
    trophy.restoreProgress(trophy.getTarget());
    window->open(new Game::GoalsActivity(&state), false);
    // A separate view-model on the same state supplies the expected texts, so the test compares
    // wording without spelling it out.
    const Game::GoalsActivity texts(&state);
    const struct
    {
        const char* row;
        Game::ScenarioGoal* goal;
        // Full opacity for the two goals still open, half for the trophy already reached.
        float alpha;
    } rows[] = {{"con_goal1", &regular, 1.0f}, {"con_goal2", &primary, 1.0f}, {"con_goal3", &trophy, 0.5f}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(text(std::string(r.row) + "_txt3"), texts.getGoalKindText(r.goal));
        EXPECT_EQ(text(std::string(r.row) + "_txt1"), texts.getGoalTitleText(r.goal->getDefinition()));
        EXPECT_EQ(text(std::string(r.row) + "_txt7"), texts.getCashRewardText(r.goal->getDefinition()));
        EXPECT_FLOAT_EQ(mpLayer->element(r.row)->getPane()->getAlpha(), r.alpha) << "a reached goal is faded";
    }
    // Changes the goal without relying on the scenario to announce it; the window is told by the
    // direct call below. With a target of 10 the progress becomes 5.
    regular.restoreProgress(regular.getTarget() / 2);
    window->onGoalProgress(&regular);
    EXPECT_EQ(text("con_goal1_txt4"), texts.getGoalProgressText(&regular));
    // A progress text of "-" means there is nothing to show, and the element is then expected to
    // be hidden.
    EXPECT_EQ(mpLayer->element("con_goal1_txt4")->isVisible(), texts.getGoalProgressText(&regular) != "-");
    regular.restoreProgress(regular.getTarget());
    // The regular goal's row was opaque at opening, so the fade must come from this event while
    // the window stays open.
    window->onGoalFinished(&regular);
    EXPECT_FLOAT_EQ(mpLayer->element("con_goal1")->getPane()->getAlpha(), 0.5f);

    // Closed, it no longer hears the scenario.
    window->close();
    // The text is noted after closing. The progress then drops to 0 and is announced through the
    // scenario state, so a window still listening would rewrite the row.
    const std::string shown = text("con_goal1_txt4");
    regular.restoreProgress(0);
    state.notifyGoalProgress(&regular);
    EXPECT_EQ(text("con_goal1_txt4"), shown);
}

} // namespace
