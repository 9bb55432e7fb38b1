/*
 * Checks the figures and texts behind the cooking window and the kitchen indicator without drawing
 * either. Two plain tests feed numbers to the free functions for times and page counts. The rest
 * run on a farm whose fixture first brings the kitchen to its ready state, and each test then
 * builds its own activity over it. Activities and tests share one kitchen, scenario state and
 * profile, so a change made directly there must show in the activity's next answer.
 */
#include "game/ui/CookingActivity.h"

#include "game/building/Kitchen.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/FarmFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Game;

TEST(CookingTexts, TheTimeLeftIsToldInWholeMinutesRoundedToTheNearest)
{
    struct Case
    {
        float hours;
        const char* window;
        const char* indicator;
    };
    // The window's text drops the hour part below one hour, while the indicator keeps it and pads
    // the minutes to two digits. The 59.6 minute case guards the carry: rounding gives 60 minutes,
    // which must become 1h 0m and not 0h 60m.
    const Case cases[] = {
        {1.5f, "Ready in: 1h 30m", "1:30"},  {0.05f, "Ready in: 3m", "0:03"},
        {0.0f, "Ready in: 0m", "0:00"},      {1.0f / 60.0f * 59.6f, "Ready in: 1h 0m", "1:00"},
        {2.25f, "Ready in: 2h 15m", "2:15"}, {12.0f + 7.0f / 60.0f, "Ready in: 12h 7m", "12:07"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hours);
        EXPECT_EQ(cookingTimeText("Ready in", c.hours), c.window);
        EXPECT_EQ(cookIndicatorTimeText(true, c.hours), c.indicator);
    }
    // The flag outranks the time: when it is false the placeholder appears although 1.5 hours are
    // given.
    EXPECT_EQ(cookIndicatorTimeText(false, 1.5f), "x:xx");
}

TEST(CookingTexts, EightRecipesMakeOnePageAndTheNinthOpensASecond)
{
    // Each pair is a recipe count and the zero-based index of the last page. Sixteen recipes still
    // end on page 1 and 17 reach page 2; an empty list must give 0, not -1.
    const int counts[][2] = {{0, 0}, {1, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}};
    for (const auto& c : counts)
        EXPECT_EQ(lastRecipePage(c[0]), c[1]) << c[0] << " recipes";
}

namespace
{

/** The first story scenario's farm with its kitchen ready for the day's
    meal, the farm's windows written down. */
class CookingFarm : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        ui.windows = &windows;
        Farm& farm = build();
        mpFarm = &farm;
        kitchen = farm.getKitchen();
        ASSERT_NE(kitchen, nullptr);
        mpBuilder->startUp();
        farm.getState()->introduceCharacters();
        // The phase goes straight to the kitchen; the scenario state's own day phase is not set
        // here.
        kitchen->onDayPhaseChanged(kCookingTimePhase);
        ASSERT_EQ(kitchen->getState(), Kitchen::KS_READY);
        // The portions test steps from one up to two, and a single diner would leave no room for
        // that.
        ASSERT_GE(kitchen->getDinersLeft(), 2);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the pointer to it is cleared while the
        // recorder still exists.
        ui.windows = nullptr;
        FarmScene::TearDown();
    }

    const FoodTypeInfo* food(const std::string& name) const
    {
        // An unknown name is recorded as a failure but does not stop the test; the caller then
        // gets null.
        const FoodTypeInfo* found = GameDesignData::single().getFoodType(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static const int kCookingTimePhase = 2;
    PlayTest::RecordingWindows windows;
    Farm* mpFarm = nullptr;
    Kitchen* kitchen = nullptr;
};

/// Counts what the window's parts hear.
class HeardChanges : public CookingActivityListener
{
public:
    void onPageChanged() override { ++pages; }
    void onSelectionChanged() override { ++selections; }
    int pages = 0;
    int selections = 0;
};

} // namespace

TEST_F(CookingFarm, PortionsRunFromOneToWhatTheDayStillWants)
{
    CookingActivity cooking(mpFarm);
    const int diners = kitchen->getDinersLeft();
    // A new activity starts at the upper limit, one portion for each diner left.
    EXPECT_EQ(cooking.getPortions(), diners);
    EXPECT_FALSE(cooking.canIncreasePortions());
    cooking.increasePortions();
    EXPECT_EQ(cooking.getPortions(), diners);

    cooking.selectRecipe(food("bread"));
    EXPECT_EQ(cooking.getTotalPrice(), diners * 4);
    for (int i = 0; i < diners + 3; ++i)
        cooking.decreasePortions();
    // No meal of no portions: the kitchen would refuse to order it.
    EXPECT_EQ(cooking.getPortions(), 1);
    EXPECT_FALSE(cooking.canDecreasePortions());
    EXPECT_EQ(cooking.getTotalPrice(), 4);
    EXPECT_TRUE(cooking.canIncreasePortions());
    cooking.increasePortions();
    EXPECT_EQ(cooking.getPortions(), 2);
    EXPECT_TRUE(cooking.canDecreasePortions());
    EXPECT_EQ(cooking.getTotalPrice(), 8);
}

TEST_F(CookingFarm, AMealIsRefusedForTheFirstReasonThatHolds)
{
    ScenarioState& state = *mpFarm->getState();
    profile.rank = 0;
    // Nothing to spend, the credit the scenario grants used up too.
    state.setCash(0);
    // With cash at 0 the spendable sum is the credit alone: a credit of 500, say, puts the cash at
    // -500 and leaves nothing to spend.
    state.setCash(-state.getSpendableCash());
    CookingActivity cooking(mpFarm);
    cooking.resetSelection();

    struct Step
    {
        const char* what;
        std::function<void()> change;
        CookRefusal refusal;
        const char* text;
    };
    // The steps build on each other, so their order matters. At the second one the money is
    // missing too, which shows that the rank is checked before the price.
    const Step steps[] = {
        {"nothing chosen", [] {}, CKR_NO_RECIPE, "Choose a recipe."},
        {"a recipe above the rank", [&] { cooking.selectRecipe(food("bread")); }, CKR_LOCKED, "Needs rank 1"},
        {"reached, not paid for", [&] { profile.rank = 1; }, CKR_MONEY, "Not enough money."},
        {"paid for", [&] { state.setCash(1000); }, CKR_NONE, ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Rank and cash change behind the activity's back, so the refusal has to be worked out
        // afresh at each call.
        step.change();
        EXPECT_EQ(cooking.getCookRefusal(), step.refusal);
        EXPECT_EQ(cooking.getCookRefusalText(), step.text);
    }

    cooking.cook();
    EXPECT_TRUE(cooking.isPreparing());
    EXPECT_EQ(cooking.getCookingFood(), food("bread"));
    EXPECT_EQ(state.getCash(), 1000 - 4 * cooking.getPortions());
    // Busy comes before everything else, even before no recipe.
    cooking.resetSelection();
    EXPECT_EQ(cooking.getCookRefusal(), CKR_NOT_IDLE);
    EXPECT_EQ(cooking.getCookRefusalText(), "The kitchen is busy or the day's meal is done.");

    // This only puts the question; the meal goes on until stopCooking() is called below.
    cooking.askCancel(nullptr);
    ASSERT_EQ(windows.calls.size(), 1u);
    // The dialog shows its text as it is given: the question comes translated.
    EXPECT_EQ(windows.calls.back(), "dialog " + TextUtils::translate("win/cooking/canceldialog"));
    cooking.stopCooking();
    EXPECT_EQ(cooking.getCookingFood(), nullptr);
}

TEST_F(CookingFarm, RecipesAreListedByTheirRankWithWhatTheFarmsRankReaches)
{
    profile.rank = 3;
    CookingActivity cooking(mpFarm);
    HeardChanges heard;
    cooking.addCookingListener(&heard);
    cooking.selectRecipe(food("omelette"));
    cooking.resetSelection();
    EXPECT_FALSE(cooking.isRecipeSelected());
    EXPECT_EQ(cooking.getTotalPrice(), 0);
    // Clearing the choice is announced just as making it is: one call for each.
    EXPECT_EQ(heard.selections, 2);
    EXPECT_EQ(cooking.getPage(), 0);

    std::vector<RecipeEntry> recipes;
    cooking.listRecipes(recipes);
    // Recipes above the farm's rank stay in the list, merely marked as locked.
    ASSERT_EQ(recipes.size(), GameDesignData::single().getFoodTypes().size());
    EXPECT_EQ(cooking.getLastPage(), lastRecipePage(static_cast<int>(recipes.size())));
    for (std::size_t i = 0; i < recipes.size(); ++i)
    {
        SCOPED_TRACE(recipes[i].food->name);
        if (i > 0)
        {
            EXPECT_LE(recipes[i - 1].food->rank, recipes[i].food->rank);
        }
        EXPECT_EQ(recipes[i].unlocked, recipes[i].food->rank <= 3);
    }
    EXPECT_EQ(cooking.getFoodNameText(food("bread")), TextUtils::translate("content/bread"));
    // The listener is declared after the activity and so is destroyed first; without this call the
    // activity would be left holding a dead pointer.
    cooking.removeCookingListener(&heard);
}

TEST_F(CookingFarm, TheIndicatorFollowsTheMealAndSaysWhenNoCookIsIn)
{
    // Built before any meal exists, so the answers after the order prove that it reads the kitchen
    // anew.
    CookIndicatorActivity indicator(mpFarm);
    EXPECT_FALSE(indicator.isPreparing());
    EXPECT_EQ(indicator.getFoodPictureName(), "");
    EXPECT_FALSE(indicator.hasCookingPhase());

    ASSERT_TRUE(kitchen->startCooking(food("porridge"), 2));
    EXPECT_TRUE(indicator.isPreparing());
    EXPECT_FALSE(indicator.isCooking());
    EXPECT_TRUE(indicator.hasCookingPhase());
    EXPECT_TRUE(indicator.hasNoCook());
    EXPECT_EQ(indicator.getTimeLeftText(), "x:xx");
    EXPECT_EQ(indicator.getFoodPictureName(), "interface_icon_porridge");
    EXPECT_EQ(indicator.getDayPhase(), mpFarm->getState()->getDayPhase());
    EXPECT_FLOAT_EQ(indicator.getProgress(), kitchen->getJobProgress());
}
