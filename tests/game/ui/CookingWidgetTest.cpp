// The cooking window and the kitchen indicator on the layouts the game
// ships, over the bundled farm built headless at its cooking time: the
// recipe pages, choosing and buying a meal, the meal under way with its
// own page and its call-off, and the indicator that follows the meal.

#include "game/building/Kitchen.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/DialogListener.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/CookingWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/KitchenIndicatorWidget.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "gui/Control.h"
#include "gui/TextUtils.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Game::CookingActivity;
using Game::CookingWidget;

/** The cooking window bound on the windows' layout under an interface,
    over the catalog's farm with its family in and its kitchen at the
    day's cooking time. */
class CookingWindow : public UiTest::CatalogFarm
{
protected:
    void SetUp() override
    {
        CatalogFarm::SetUp();
        state().introduceCharacters();
        kitchen = farm().getKitchen();
        ASSERT_NE(kitchen, nullptr);
        state().setDayPhase(kCookingTimePhase);
        kitchen->onDayPhaseChanged(kCookingTimePhase);
        ASSERT_EQ(kitchen->getState(), Game::Kitchen::KS_READY);
        ASSERT_GE(kitchen->getDinersLeft(), 2);
        mpLayer.reset(new UiTest::BundledLayer(mScene, &mLanguage, "ui/interface/interface_windows",
                                               {"interface_main.dds", "interface_windows.dds", "interface_portraits"}));
        mpFace.reset(new Game::Interface(
            mpLayer->gui.get(),
            std::unique_ptr<Game::InterfaceView>(new UiTest::StillView(mScene->createCamera("CookingWindowCamera"))),
            nullptr));
        window = mpLayer->bind(new CookingWidget(*mpFace), "cooking");
    }
    void TearDown() override
    {
        mpFace.reset();
        mpLayer.reset();
        CatalogFarm::TearDown();
    }

    CookingActivity& open()
    {
        CookingActivity* activity = new CookingActivity(&farm());
        window->open(activity, true);
        return *activity;
    }
    CookingActivity& activity() const { return *window->getActivitySecure<CookingActivity>(); }
    /// A click as the widget manager hands it on: the control first, then its window.
    void click(int tag)
    {
        VelGui::Control* control = window->findControl(tag);
        ASSERT_NE(control, nullptr) << tag;
        ASSERT_TRUE(control->isEnabled()) << tag;
        control->onClicked();
        window->onControlClicked(control);
    }
    void clickRecipe(int slot) { click(CookingWidget::CT_FirstRecipe + slot); }
    bool tabMarked(int slot) const { return !window->findControl(CookingWidget::CT_FirstRecipe + slot)->isEnabled(); }
    bool visible(const std::string& name) const
    {
        const VelGui::Element* element = mpLayer->element(name);
        EXPECT_NE(element, nullptr) << name;
        return element && element->isVisible();
    }
    std::string text(const std::string& name) const
    {
        const auto* element = dynamic_cast<const VelGui::TextElement*>(mpLayer->element(name));
        return element ? element->getText() : "<no text " + name + ">";
    }
    int tabsShown() const
    {
        int count = 0;
        for (int slot = 1; slot <= CookingActivity::kRecipesPerPage; ++slot)
            count += visible("cook_slot" + std::to_string(slot)) ? 1 : 0;
        return count;
    }
    /// More dishes after the bundled ones, each above the last in rank, as a later design may bring.
    void addDishes(int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            std::unique_ptr<Game::FoodTypeInfo> dish(new Game::FoodTypeInfo);
            dish->name = "zz_dish" + std::to_string(i);
            dish->portionCosts = 2;
            dish->preparationTime = 1;
            dish->cookingTime = 1;
            dish->rank = 10 + i;
            dish->catalogPicture = "interface_icon_bread";
            mData.storeFoodType(std::move(dish));
        }
    }
    static const Game::FoodTypeInfo* food(const std::string& name)
    {
        const Game::FoodTypeInfo* found = Game::GameDesignData::single().getFoodType(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static const int kCookingTimePhase = 2;
    std::unique_ptr<UiTest::BundledLayer> mpLayer;
    std::unique_ptr<Game::Interface> mpFace;
    CookingWidget* window = nullptr; ///< owned by the layer's widget manager
    Game::Kitchen* kitchen = nullptr;
};

} // namespace

TEST_F(CookingWindow, EightRecipesAreOnePageWithoutArrowsAndANinthOpensASecondPage)
{
    ASSERT_EQ(Game::GameDesignData::single().getFoodTypes().size(), 8u) << "the bundled recipes";
    open();
    EXPECT_EQ(tabsShown(), 8);
    EXPECT_FALSE(visible("btn_coknext"));
    EXPECT_FALSE(visible("btn_cokprev"));
    window->close();

    addDishes(1);
    open();
    EXPECT_EQ(tabsShown(), 8);
    EXPECT_TRUE(visible("btn_coknext"));
    EXPECT_FALSE(visible("btn_cokprev"));
    click(CookingWidget::CT_Next);
    EXPECT_EQ(activity().getPage(), 1);
    EXPECT_EQ(tabsShown(), 1) << "the ninth alone";
    EXPECT_FALSE(visible("btn_coknext"));
    EXPECT_TRUE(visible("btn_cokprev"));
    click(CookingWidget::CT_Previous);
    EXPECT_EQ(activity().getPage(), 0);
    EXPECT_EQ(tabsShown(), 8);
}

TEST_F(CookingWindow, ARecipeIsChosenInPortionsPricedAndBoughtOnlyWhenTheRankAndTheCashAllow)
{
    profile.rank = 5;
    open();
    const int diners = kitchen->getDinersLeft();
    EXPECT_EQ(text("cooking_txt1"), TextUtils::translate("win/cooking/progress/idle"));
    EXPECT_EQ(text("cooking_txt3"), TextUtils::formatThousands(state().getCash()));
    // Nothing chosen: no reason to give yet, and nothing to buy or call off.
    EXPECT_FALSE(visible("cooking_bdis"));
    EXPECT_FALSE(visible("btnt_cokbuy"));
    EXPECT_FALSE(visible("btnt_cokcan"));
    EXPECT_FALSE(visible("cooking_txt4"));
    // The house's cook places are free; the places beyond them ask for a bigger house.
    const int places = kitchen->getCookPlaces();
    ASSERT_LT(places, CookingWidget::kCookSlots);
    for (int n = 1; n <= CookingWidget::kCookSlots; ++n)
    {
        SCOPED_TRACE(n);
        const std::string slot = "cook_pers" + std::to_string(n);
        EXPECT_FALSE(visible(slot + "_face"));
        EXPECT_EQ(visible(slot + "_empty"), n <= places);
        EXPECT_EQ(visible(slot + "_cap2"), n <= places);
        EXPECT_EQ(visible(slot + "_cap3"), n > places);
    }

    // The bundled recipes by rank: bread first, the roast chicken (rank 8) last.
    clickRecipe(7);
    EXPECT_TRUE(tabMarked(7));
    EXPECT_EQ(activity().getSelectedRecipe(), food("roast_chicken"));
    EXPECT_TRUE(visible("cook_slot8_lock"));
    EXPECT_TRUE(visible("cooking_bdis"));
    EXPECT_EQ(text("cooking_bdistxt2"), TextUtils::getRankRequiredText(8));
    EXPECT_FALSE(visible("btnt_cokbuy"));

    clickRecipe(0);
    EXPECT_FALSE(tabMarked(7));
    EXPECT_TRUE(tabMarked(0));
    EXPECT_EQ(text("cooking_txt4"), TextUtils::translate("content/bread"));
    EXPECT_EQ(text("cooking_val2"), std::to_string(diners));
    EXPECT_EQ(text("cooking_val3"), std::to_string(diners) + " x 4 = " + std::to_string(diners * 4));
    EXPECT_FALSE(visible("btn_portadd")) << "every diner has his portion";
    EXPECT_TRUE(visible("btnt_cokbuy"));
    while (activity().getPortions() > 1)
        click(CookingWidget::kFewerPortionsTag);
    EXPECT_FALSE(visible("btn_portrem")) << "one portion is the least";
    EXPECT_TRUE(visible("btn_portadd"));
    EXPECT_EQ(text("cooking_val3"), "1 x 4 = 4");
    click(CookingWidget::kMorePortionsTag);
    EXPECT_EQ(text("cooking_val3"), "2 x 4 = 8");
    EXPECT_TRUE(visible("btn_portrem"));

    // One short of the price, the credit used up: the choice again says why.
    state().setCash(0);
    state().setCash(7 - state().getSpendableCash());
    clickRecipe(1);
    clickRecipe(0);
    EXPECT_EQ(activity().getPortions(), 2);
    EXPECT_FALSE(visible("btnt_cokbuy"));
    EXPECT_EQ(text("cooking_bdistxt2"), TextUtils::translate("win/catalog/buy/disabled/money"));

    state().setCash(100);
    clickRecipe(1);
    clickRecipe(0);
    ASSERT_TRUE(visible("btnt_cokbuy"));
    EXPECT_FALSE(visible("cooking_bdis"));
    click(CookingWidget::CT_Buy);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(kitchen->getState(), Game::Kitchen::KS_PREPARING);
    EXPECT_EQ(kitchen->getFood(), food("bread"));
    EXPECT_EQ(kitchen->getPortions(), 2);
    EXPECT_EQ(state().getCash(), 92);
}

TEST_F(CookingWindow, TheMealUnderWayOpensOnItsOwnPageWithItsTabMarkedHoweverFarDownItStands)
{
    // Twenty recipes: three pages.
    addDishes(12);
    struct Case
    {
        const char* dish;
        int page;
        int slot;
    };
    const Case cases[] = {{"bread", 0, 0}, {"zz_dish3", 1, 2}, {"zz_dish12", 2, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dish);
        ASSERT_TRUE(kitchen->startCooking(food(c.dish), 2));
        open();
        EXPECT_EQ(activity().getPage(), c.page);
        for (int slot = 0; slot < CookingActivity::kRecipesPerPage; ++slot)
            EXPECT_EQ(tabMarked(slot), slot == c.slot) << slot;
        EXPECT_EQ(text("cooking_txt1"), TextUtils::translate("win/cooking/progress/nocook")) << "no cook in yet";
        EXPECT_EQ(text("cooking_txt4"), TextUtils::translate("content/" + std::string(c.dish)));
        EXPECT_EQ(text("cooking_val5"), "2");
        EXPECT_EQ(text("cooking_txt14"), TextUtils::translate("win/cooking/progress/notstarted")) << "no cook in yet";
        EXPECT_FALSE(visible("btn_coknext"));
        EXPECT_FALSE(visible("btn_cokprev"));
        EXPECT_FALSE(visible("btnt_cokbuy"));
        EXPECT_FALSE(visible("cooking_val3"));
        EXPECT_TRUE(visible("btnt_cokcan"));

        // A click on another recipe chooses nothing while the meal is under way.
        clickRecipe((c.slot + 1) % CookingActivity::kRecipesPerPage);
        EXPECT_FALSE(activity().isRecipeSelected());
        for (int slot = 0; slot < CookingActivity::kRecipesPerPage; ++slot)
            EXPECT_EQ(tabMarked(slot), slot == c.slot) << slot;
        window->close();
        kitchen->stopCooking();
    }
}

TEST_F(CookingWindow, CallingTheMealOffAsksFirstAndOnlyYesStopsIt)
{
    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    open();
    click(CookingWidget::CT_Cancel);
    ASSERT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(windows.calls.back(), "dialog " + TextUtils::translate("win/cooking/canceldialog"));
    ASSERT_NE(windows.lastListener, nullptr);

    windows.lastListener->onDialogResult(Game::DialogListener::DR_NO);
    EXPECT_TRUE(window->isShown());
    EXPECT_EQ(kitchen->getState(), Game::Kitchen::KS_PREPARING);

    windows.lastListener->onDialogResult(Game::DialogListener::DR_YES);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(kitchen->getFood(), nullptr);
    EXPECT_EQ(kitchen->getState(), Game::Kitchen::KS_READY);
    // A late answer after the window closed reaches no view-model.
    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    windows.lastListener->onDialogResult(Game::DialogListener::DR_YES);
    EXPECT_EQ(kitchen->getState(), Game::Kitchen::KS_PREPARING);
}

TEST_F(CookingWindow, WithNobodyCookingItSaysHowToSendACookAndWarnsOfFreePlacesOnlyAmongThoseTheHouseHas)
{
    // The window once said the cooks prepare the meal with no cook in, and that not every place was taken
    // with the house's one place filled.
    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    const std::vector<Game::Worker*> workers(farm().getWorkManager()->getWorkers().begin(),
                                             farm().getWorkManager()->getWorkers().end());
    ASSERT_GE(workers.size(), 2u);
    open();
    EXPECT_EQ(text("cooking_txt1"), TextUtils::translate("win/cooking/progress/nocook"));
    EXPECT_EQ(text("cooking_txt2"), TextUtils::translate("win/cooking/sendcook"));
    window->close();

    kitchen->onHouseUpgraded(0);
    ASSERT_EQ(kitchen->getCookPlaces(), 1);
    kitchen->onWorkerEntered(kitchen->getWorkplace()->getJob(), workers[0]);
    open();
    EXPECT_EQ(text("cooking_txt1"), TextUtils::translate("win/cooking/progress/preparing"));
    EXPECT_EQ(text("cooking_txt2"), "") << "the house's one place is taken";
    window->close();

    // The house grows to two cook places; the test hands the kitchen the new level as it does the day phase.
    kitchen->onHouseUpgraded(1);
    ASSERT_EQ(kitchen->getCookPlaces(), 2);
    open();
    EXPECT_EQ(text("cooking_txt2"), TextUtils::translate("win/cooking/nocooks"));
    window->close();
    kitchen->onWorkerEntered(kitchen->getWorkplace()->getJob(), workers[1]);
    open();
    EXPECT_EQ(text("cooking_txt2"), "");
    window->close();
}

namespace
{

/** The kitchen indicator bound on the main layout, opened as the manager
    tool opens it, over the same farm at its cooking time. */
class KitchenIndicator : public CookingWindow
{
protected:
    void SetUp() override
    {
        CookingWindow::SetUp();
        mpMain = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        indicator = mpMain->bind(new Game::KitchenIndicatorWidget, "ind_cook");
        indicator->open(new Game::CookIndicatorActivity(&farm()), false);
    }
    void TearDown() override
    {
        indicator->close();
        mpMain.reset();
        CookingWindow::TearDown();
    }

    /// Frames of the layout's animations with the panel's own update after each.
    void play(float seconds)
    {
        const float dt = 0.04f;
        for (float t = 0.0f; t < seconds; t += dt)
        {
            mpMain->frames(1, dt);
            indicator->update(dt);
        }
    }
    bool shown(const std::string& name) const { return mpMain->element(name)->isVisible(); }
    std::string mainText(const std::string& name) const
    {
        const auto* element = dynamic_cast<const VelGui::TextElement*>(mpMain->element(name));
        return element ? element->getText() : "<no text " + name + ">";
    }

    std::unique_ptr<UiTest::BundledLayer> mpMain;
    Game::KitchenIndicatorWidget* indicator = nullptr; ///< owned by the main layer's widget manager
};

} // namespace

TEST_F(KitchenIndicator, ShowsTheMealFromItsOrderWithItsPhaseAndGoesWhenItIsCalledOff)
{
    play(1.0f);
    EXPECT_FALSE(shown("ind_cook")) << "no meal before one is ordered";

    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    EXPECT_EQ(indicator->getLastPhase(), Game::KitchenIndicatorWidget::kMealPhase);
    EXPECT_TRUE(shown("ind_cook"));
    EXPECT_EQ(mpMain->playing("ind_cook"), "a_show");
    EXPECT_EQ(VelGui::toPictureElement(mpMain->element("btn_indcook_food"))->getPicture(), "interface_icon_porridge");
    EXPECT_FALSE(shown("btn_indcook_pro")) << "the bar shows while the meal cooks by itself";
    // The texts follow once per loop of the button's idle animation.
    play(2.0f);
    EXPECT_EQ(mainText("btn_indcook_txt1"), TextUtils::translate("win/cooking/progress/nocooks"));
    EXPECT_EQ(mainText("btn_indcook_txt2"), "?");

    // A click asks the factory for the cooking window.
    VelGui::Control* button = indicator->findControl(Game::KitchenIndicatorWidget::kButtonTag);
    ASSERT_NE(button, nullptr);
    indicator->onControlClicked(button);
    EXPECT_EQ(windows.calls.back(), "cooking");

    kitchen->stopCooking();
    EXPECT_EQ(mpMain->playing("ind_cook"), "a_hide");
    play(1.0f);
    EXPECT_FALSE(shown("ind_cook"));
    EXPECT_FALSE(shown("btn_indcook_pro"));
}

TEST_F(KitchenIndicator, WithACookInTheTimeLeftShowsAndOnceTheMealCooksByItselfTheBarToo)
{
    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    ASSERT_FALSE(farm().getWorkManager()->getWorkers().empty());
    kitchen->onWorkerEntered(kitchen->getWorkplace()->getJob(), farm().getWorkManager()->getWorkers().front());
    ASSERT_TRUE(kitchen->hasCook());
    play(2.0f);
    EXPECT_EQ(mainText("btn_indcook_txt1"), TextUtils::translate("win/cooking/progress/preparing/short"));
    EXPECT_EQ(mainText("btn_indcook_txt2"), Game::cookIndicatorTimeText(true, kitchen->getCookingTimeLeft()));
    EXPECT_FALSE(shown("btn_indcook_pro"));

    for (int step = 0; step < 100000 && kitchen->getState() == Game::Kitchen::KS_PREPARING; ++step)
        kitchen->updateCooking();
    ASSERT_EQ(kitchen->getState(), Game::Kitchen::KS_COOKING);
    // The texts see the cooking begin and take the panel away; the next frames bring it back with the bar.
    play(3.0f);
    EXPECT_TRUE(shown("ind_cook"));
    EXPECT_TRUE(shown("btn_indcook_pro"));
    EXPECT_TRUE(shown("btn_indcook_eff"));
    EXPECT_EQ(mainText("btn_indcook_txt1"), TextUtils::translate("win/cooking/progress/cooking/short"));

    // The cooking window shows the preparation done and the cooking's own time.
    open();
    EXPECT_EQ(text("cooking_txt1"), TextUtils::translate("win/cooking/progress/cooking"));
    EXPECT_EQ(text("cooking_txt14"), TextUtils::translate("win/cooking/progress/finished"));
    EXPECT_EQ(VelGui::toPictureElement(mpLayer->element("cooking_img5"))->getPicture(), "interface_cooking_clock5");
    EXPECT_EQ(text("cooking_txt16"), activity().getTimeText());
    window->close();
}
