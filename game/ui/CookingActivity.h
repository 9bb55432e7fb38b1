#pragma once

#include "game/core/ListenerManager.h"
#include "gui/Widget.h"

#include <string>
#include <vector>

namespace Game
{
class DialogListener;
class Farm;
class Kitchen;
class ScenarioListener;
class Worker;
struct FoodTypeInfo;

/// Hears the cooking window's view-model: the parts of the window redraw on each.
class CookingActivityListener
{
public:
    virtual void onPageChanged() = 0;
    virtual void onSelectionChanged() = 0;

protected:
    ~CookingActivityListener() = default;
};

/// A food of the recipe list and whether the scenario's rank reaches it.
struct RecipeEntry
{
    const FoodTypeInfo* food = nullptr;
    bool unlocked = false;
};

/// Why a meal cannot be ordered, in the order the window asks.
enum CookRefusal
{
    CKR_NONE = 0,
    CKR_NOT_IDLE = 1,
    CKR_NO_RECIPE = 2,
    CKR_LOCKED = 3,
    CKR_MONEY = 4,
};

/** The cooking window's view-model: the recipes by page, the chosen recipe
    and number of portions with their price, ordering the meal and calling
    it off, and the texts of the meal under way. Reads and orders through
    the farm's kitchen. Owned by the window that shows it; it lets go of any
    widget that still holds it when it goes. Main thread only.

    The kitchen as read here: idle (a meal can be chosen), preparing (the
    cooks work on the meal) or cooking (the meal cooks by itself after the
    preparation). */
class CookingActivity : public VelGui::UIActivity, public ListenerManager<CookingActivityListener>
{
public:
    /// Recipes on one page of the window.
    static constexpr int kRecipesPerPage = 8;

    /// The farm and its kitchen must exist; the portions start at what the day still wants, or the meal's.
    explicit CookingActivity(Farm* farm);
    ~CookingActivity() override;
    CookingActivity(const CookingActivity&) = delete;
    CookingActivity& operator=(const CookingActivity&) = delete;

    /// Every food of the design data with whether it is unlocked, by required rank (stable).
    void listRecipes(std::vector<RecipeEntry>& out) const;
    /// No recipe chosen (the listeners hear it), page 0, the last page counted anew.
    void resetSelection();
    /// Chooses the recipe and prices it; the listeners hear it.
    void selectRecipe(const FoodTypeInfo* food);
    bool isRecipeSelected() const { return mRecipeSelected; }
    const FoodTypeInfo* getSelectedRecipe() const { return mpRecipe; }
    /// Whether the scenario's rank reaches the food's.
    bool isUnlocked(const FoodTypeInfo* food) const;

    int getPortions() const { return mPortions; }
    bool canIncreasePortions() const;
    bool canDecreasePortions() const;
    void increasePortions();
    void decreasePortions();
    /// The total: the chosen recipe's portion cost times the portions (0 without a recipe).
    void updateTotal();
    int getTotalPrice() const { return mTotalPrice; }

    int getPage() const { return mPage; }
    void setPage(int page);
    int getLastPage() const { return mLastPage; }

    /// Whether the farm can spend the total; a recipe must be chosen.
    bool canAffordRecipe() const;
    /** Why the chosen meal cannot be ordered, the first that holds: the
        kitchen is not idle, no recipe is chosen, the recipe is locked, the
        farm cannot pay; none when it can. */
    CookRefusal getCookRefusal() const;
    /// The text of the refusal; empty when the meal can be ordered.
    std::string getCookRefusalText() const;
    /// Orders the chosen recipe in the portions; a recipe must be chosen.
    void cook();
    /// Asks whether to call the meal off; the listener hears the answer.
    void askCancel(DialogListener* listener);
    void stopCooking();

    /// The food the kitchen works on, or null.
    const FoodTypeInfo* getCookingFood() const;
    std::string getFoodNameText(const FoodTypeInfo* food) const;
    std::string getFoodInfoText(const FoodTypeInfo* food) const;
    /// How long the meal still takes, "Ready in: 1h 30m".
    std::string getTimeText() const;
    std::string getCashText() const;

    bool hasCook() const;
    bool isIdle() const;
    bool isPreparing() const;
    bool isCooking() const;
    int getCookCount() const;
    Worker* getCook(int index) const;
    int getCookCapacity() const;

    void notifySelectionChanged();
    void notifyPageChanged();
    void addCookingListener(CookingActivityListener* listener) { addListener(listener); }
    void removeCookingListener(CookingActivityListener* listener) { removeListener(listener); }

private:
    bool mRecipeSelected = false;
    const FoodTypeInfo* mpRecipe = nullptr; ///< the chosen recipe; design data
    int mPortions = 0;
    int mTotalPrice = 0;
    int mPage = 0; ///< from 0
    int mLastPage = 0;
    Farm* mpFarm;       ///< not owned
    Kitchen* mpKitchen; ///< the farm's
};

/** The kitchen indicator panel's view-model: the phase of the meal, its
    time left and progress, the food's picture, and the way to the cooking
    window. Owned by the panel. Main thread only. */
class CookIndicatorActivity : public VelGui::UIActivity
{
public:
    /// The farm and its kitchen must exist.
    explicit CookIndicatorActivity(Farm* farm);

    void addScenarioListener(ScenarioListener* listener);
    void removeScenarioListener(ScenarioListener* listener);

    bool isPreparing() const;
    bool isCooking() const;
    /// The meal under way cooks by itself after its preparation.
    bool hasCookingPhase() const;
    /// "1:30"; "x:xx" while no cook works on the meal.
    std::string getTimeLeftText() const;
    /// The cooking job's progress, 0..1.
    float getProgress() const;
    /// The picture of the food under way; empty without one.
    std::string getFoodPictureName() const;
    bool hasNoCook() const;
    int getDayPhase() const;
    /// The cooking window, or the message why it cannot open yet.
    void openCooking();

private:
    Farm* mpFarm;       ///< not owned
    Kitchen* mpKitchen; ///< the farm's
};

/// The last page of that many recipes, from 0 (0 for none).
int lastRecipePage(int recipeCount);
/** Hours left as whole hours and minutes, from the minutes rounded to the
    nearest: "<prefix>: 3m" under an hour, "<prefix>: 1h 30m" from one on. */
std::string cookingTimeText(const std::string& prefix, float hours);
/// Hours left as "h:mm" from the rounded minutes ("0:03", "1:30"); "x:xx" without a cook at work.
std::string cookIndicatorTimeText(bool hasCook, float hours);

} // namespace Game
