/*
 * Keeps the choice and price of a meal, decides whether it can be ordered, and turns what the
 * kitchen reports into texts for the window and the indicator panel. A recipe goes in through
 * selectRecipe, which prices it and then tells the listeners; a change of portions reprices
 * without telling them, so that caller redraws by itself. cook then hands recipe and portions to
 * the kitchen. The indicator's view-model stores no meal data and asks the kitchen anew on every
 * call. Both kinds of time text start from the same rounded minutes.
 */
#include "game/ui/CookingActivity.h"

#include "game/building/Kitchen.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/PlayInterface.h"
#include "game/play/ScenarioState.h"
#include "game/play/UIActivityFactory.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{

const char* const kFinishInKey = "win/cooking/progress/finishin";
const char* const kCancelQuestionKey = "win/cooking/canceldialog";
const char* const kNotIdleKey = "win/cooking/done";
const char* const kNoRecipeKey = "win/cooking/none";
const char* const kNoMoneyKey = "win/catalog/buy/disabled/money";
const char* const kNoCookTime = "x:xx";
const int kQuestionDialog = 1;
const int kMinutesPerHour = 60;

// Both constructors get their kitchen here, so the later methods use the pointer without testing
// it again.
Kitchen* farmKitchen(Farm* farm)
{
    QOR_ASSERT(farm);
    Kitchen* kitchen = farm->getKitchen();
    QOR_ASSERT(kitchen);
    return kitchen;
}

/// Whole minutes of the hours, rounded to the nearest: 0.05 h is 3 minutes, not 2.
long roundedMinutes(float hours)
{
    // Hours below zero come out as 0 minutes, so no text shows a minus sign. 1.5 h gives 90.
    return std::max(0L, std::lround(static_cast<double>(hours) * kMinutesPerHour));
}

} // namespace

int lastRecipePage(int recipeCount)
{
    // Dividing recipeCount - 1 keeps a full page from being followed by an empty one: 8 recipes
    // end on page 0, 9 on page 1.
    return recipeCount > 0 ? (recipeCount - 1) / CookingActivity::kRecipesPerPage : 0;
}

std::string cookingTimeText(const std::string& prefix, float hours)
{
    // Rounding comes before the split. 1.995 h is 119.7 minutes, rounded to 120, and reads "2h
    // 0m"; splitting first and rounding the rest could give 60 minutes.
    const long minutes = roundedMinutes(hours);
    const long h = minutes / kMinutesPerHour;
    const long m = minutes % kMinutesPerHour;
    if (h == 0)
        return prefix + ": " + std::to_string(m) + "m";
    return prefix + ": " + std::to_string(h) + "h " + std::to_string(m) + "m";
}

std::string cookIndicatorTimeText(bool hasCook, float hours)
{
    if (!hasCook)
        return kNoCookTime;
    const long minutes = roundedMinutes(hours);
    const long m = minutes % kMinutesPerHour;
    // to_string does not pad, so minutes below ten get their zero here: 63 minutes read "1:03".
    return std::to_string(minutes / kMinutesPerHour) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

// ---------------------------------------------------------------- CookingActivity

CookingActivity::CookingActivity(Farm* farm) : mpFarm(farm), mpKitchen(farmKitchen(farm))
{
    // isIdle asks mpKitchen, which the initializer list has already set. The number is taken once;
    // a later change of the diners left moves the limit in canIncreasePortions, not this number.
    mPortions = isIdle() ? mpKitchen->getDinersLeft() : mpKitchen->getPortions();
}

CookingActivity::~CookingActivity()
{
    // Either pointer may be null, and then there is no widget to let go of.
    if (PlayInterface* ui = mpFarm->getInterface())
        if (VelGui::WidgetManager* widgets = ui->getWidgetManager())
            widgets->detachActivity(this);
}

bool CookingActivity::isUnlocked(const FoodTypeInfo* food) const
{
    QOR_ASSERT_MSG(food, "food");
    // An equal rank is enough: a food of rank 3 opens at rank 3.
    return mpFarm->getState()->getRank() >= food->rank;
}

void CookingActivity::listRecipes(std::vector<RecipeEntry>& out) const
{
    out.clear();
    for (const auto& entry : GameDesignData::single().getFoodTypes())
        out.push_back(RecipeEntry{entry.second.get(), isUnlocked(entry.second.get())});
    // Foods of equal rank keep the order of the design data, so repeated calls agree.
    // RecipesManager needs this: it fills a page from one call and finds the clicked food by its
    // position in another.
    std::stable_sort(out.begin(), out.end(),
                     [](const RecipeEntry& a, const RecipeEntry& b) { return a.food->rank < b.food->rank; });
}

void CookingActivity::resetSelection()
{
    mRecipeSelected = false;
    mpRecipe = nullptr;
    // With mpRecipe null this sets the total to 0, before the listeners hear of the change.
    updateTotal();
    notifySelectionChanged();
    // The page goes back without a notification, after the listeners were told of the selection.
    // CookingWidget::onOpen calls notifyPageChanged afterwards to have tabs and arrows redrawn.
    mPage = 0;
    std::vector<RecipeEntry> recipes;
    listRecipes(recipes);
    mLastPage = lastRecipePage(static_cast<int>(recipes.size()));
}

void CookingActivity::selectRecipe(const FoodTypeInfo* food)
{
    QOR_ASSERT_MSG(food, "food");
    mRecipeSelected = true;
    mpRecipe = food;
    // The price must be set first: a listener that asks for the refusal has the cash compared with
    // this total.
    updateTotal();
    notifySelectionChanged();
}

bool CookingActivity::canIncreasePortions() const
{
    // The limit is read from the kitchen at each call. With 12 diners left, 11 portions can still
    // grow and 12 cannot.
    return mPortions < mpKitchen->getDinersLeft();
}

bool CookingActivity::canDecreasePortions() const
{
    return mPortions > 1;
}

void CookingActivity::increasePortions()
{
    if (canIncreasePortions())
        ++mPortions;
    updateTotal();
}

void CookingActivity::decreasePortions()
{
    // A meal of no portions is no meal: the kitchen refuses to order one.
    if (canDecreasePortions())
        --mPortions;
    updateTotal();
}

void CookingActivity::updateTotal()
{
    // Each change of recipe or portions has to come through here, since canAffordRecipe and the
    // sum on display read the stored total. A cost of 5 at 12 portions gives 60.
    mTotalPrice = mpRecipe ? mpRecipe->portionCosts * mPortions : 0;
}

void CookingActivity::setPage(int page)
{
    // mLastPage is counted in resetSelection alone, so before the first reset only page 0 is
    // accepted.
    QOR_ASSERT(page >= 0 && page <= mLastPage);
    mPage = page;
    notifyPageChanged();
}

bool CookingActivity::canAffordRecipe() const
{
    QOR_ASSERT(isRecipeSelected());
    // Spendable cash decides, while getCashText shows the figure of getCash. An amount equal to
    // the total is enough.
    return mpFarm->getState()->getSpendableCash() >= mTotalPrice;
}

CookRefusal CookingActivity::getCookRefusal() const
{
    // The order is more than wording: isUnlocked and canAffordRecipe both assert on a missing
    // recipe, so the test for a choice has to stand before them.
    if (!isIdle())
        return CKR_NOT_IDLE;
    if (!mRecipeSelected)
        return CKR_NO_RECIPE;
    if (!isUnlocked(mpRecipe))
        return CKR_LOCKED;
    if (!canAffordRecipe())
        return CKR_MONEY;
    return CKR_NONE;
}

std::string CookingActivity::getCookRefusalText() const
{
    switch (getCookRefusal())
    {
    case CKR_NOT_IDLE:
        return TextUtils::translate(kNotIdleKey);
    case CKR_NO_RECIPE:
        return TextUtils::translate(kNoRecipeKey);
    case CKR_LOCKED:
        // mpRecipe is set here, because CKR_LOCKED is returned only after the test for a chosen
        // recipe.
        return TextUtils::getRankRequiredText(mpRecipe->rank);
    case CKR_MONEY:
        return TextUtils::translate(kNoMoneyKey);
    default:
        return std::string();
    }
}

void CookingActivity::cook()
{
    QOR_ASSERT(isRecipeSelected());
    mpKitchen->startCooking(mpRecipe, mPortions);
}

void CookingActivity::askCancel(DialogListener* listener)
{
    // The meal goes on while the question stands; the listener has to call stopCooking itself on a
    // yes. Without an interface or a factory no question opens.
    if (PlayInterface* ui = mpFarm->getInterface())
        if (UIActivityFactory* factory = ui->getUIActivityFactory())
            factory->openDialog(kQuestionDialog, TextUtils::translate(kCancelQuestionKey), listener);
}

void CookingActivity::stopCooking()
{
    mpKitchen->stopCooking();
}

const FoodTypeInfo* CookingActivity::getCookingFood() const
{
    return mpKitchen->getFood();
}

std::string CookingActivity::getFoodNameText(const FoodTypeInfo* food) const
{
    QOR_ASSERT_MSG(food, "food");
    return TextUtils::translate("content/" + food->name);
}

std::string CookingActivity::getFoodInfoText(const FoodTypeInfo* food) const
{
    QOR_ASSERT_MSG(food, "food");
    return TextUtils::translate("content/" + food->name + "/info");
}

std::string CookingActivity::getTimeText() const
{
    return cookingTimeText(TextUtils::translate(kFinishInKey), mpKitchen->getCookingTimeLeft());
}

std::string CookingActivity::getCashText() const
{
    return TextUtils::formatThousands(mpFarm->getState()->getCash());
}

bool CookingActivity::hasCook() const
{
    return mpKitchen->hasCook();
}

bool CookingActivity::isIdle() const
{
    return mpKitchen->getState() == Kitchen::KS_READY;
}

bool CookingActivity::isPreparing() const
{
    return mpKitchen->getState() == Kitchen::KS_PREPARING;
}

bool CookingActivity::isCooking() const
{
    return mpKitchen->getState() == Kitchen::KS_COOKING;
}

int CookingActivity::getCookCount() const
{
    return static_cast<int>(mpKitchen->getCooks().size());
}

Worker* CookingActivity::getCook(int index) const
{
    QOR_ASSERT(index >= 0 && index < getCookCount());
    return mpKitchen->getCooks()[static_cast<std::size_t>(index)];
}

int CookingActivity::getCookCapacity() const
{
    return mpKitchen->getCookPlaces();
}

void CookingActivity::notifySelectionChanged()
{
    // The walk is over a copy, so a listener may add or remove listeners while it is being told.
    for (CookingActivityListener* listener : std::vector<CookingActivityListener*>(getListeners()))
        listener->onSelectionChanged();
}

void CookingActivity::notifyPageChanged()
{
    for (CookingActivityListener* listener : std::vector<CookingActivityListener*>(getListeners()))
        listener->onPageChanged();
}

// ---------------------------------------------------------------- CookIndicatorActivity

CookIndicatorActivity::CookIndicatorActivity(Farm* farm) : mpFarm(farm), mpKitchen(nullptr)
{
    QOR_ASSERT_MSG(farm, "mpFarm");
    // Filled in the body so that the farm is checked before it is asked for its kitchen.
    mpKitchen = farmKitchen(farm);
}

void CookIndicatorActivity::addScenarioListener(ScenarioListener* listener)
{
    mpFarm->getState()->addScenarioListener(listener);
}

void CookIndicatorActivity::removeScenarioListener(ScenarioListener* listener)
{
    mpFarm->getState()->removeScenarioListener(listener);
}

bool CookIndicatorActivity::isPreparing() const
{
    return mpKitchen->getState() == Kitchen::KS_PREPARING;
}

bool CookIndicatorActivity::isCooking() const
{
    return mpKitchen->getState() == Kitchen::KS_COOKING;
}

bool CookIndicatorActivity::hasCookingPhase() const
{
    const FoodTypeInfo* food = mpKitchen->getFood();
    // No food under way counts as no cooking phase, the same as a food whose cooking time is 0.
    return food && food->cookingTime > 0;
}

std::string CookIndicatorActivity::getTimeLeftText() const
{
    return cookIndicatorTimeText(mpKitchen->hasCook(), mpKitchen->getCookingTimeLeft());
}

float CookIndicatorActivity::getProgress() const
{
    return mpKitchen->getJobProgress();
}

std::string CookIndicatorActivity::getFoodPictureName() const
{
    const FoodTypeInfo* food = mpKitchen->getFood();
    return food ? food->catalogPicture : std::string();
}

bool CookIndicatorActivity::hasNoCook() const
{
    return mpKitchen->getCooks().empty();
}

int CookIndicatorActivity::getDayPhase() const
{
    return mpFarm->getState()->getDayPhase();
}

void CookIndicatorActivity::openCooking()
{
    if (PlayInterface* ui = mpFarm->getInterface())
        if (UIActivityFactory* factory = ui->getUIActivityFactory())
            factory->openCooking();
}

} // namespace Game
