/*
 * Builds the cooking window out of six parts, which share one CookingActivity and otherwise know
 * nothing of each other. The window makes the parts at its first opening, gives them the
 * view-model at every opening and takes it away at closing. A click is offered to the parts in
 * turn until one takes it; that part changes the view-model, whose notifications make the others
 * redraw. refresh draws the state of the kitchen as a whole, while onSelectionChanged and
 * onPageChanged redraw only what depends on the choice or the page. A part may read the view-model
 * only between opening and closing, as activity() asserts that there is one.
 */
#include "game/ui/CookingWidget.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/DialogListener.h"
#include "game/ui/InfoWindows.h"
#include "game/ui/Interface.h"
#include "game/ui/PortraitRenderer.h"
#include "game/work/Worker.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{
const int kPerPage = CookingActivity::kRecipesPerPage;
const char* const kLastClock = "interface_cooking_clock5";
const int kClocks = 6;

/// The clock picture of a preparation or cooking time, 0 to 5.
std::string clockPicture(int index)
{
    // The index becomes part of the picture's name, so a time outside 0 to 5 would ask for a clock
    // outside the set. Index 3 gives "interface_cooking_clock3".
    QOR_ASSERT(((index) >= (0)) && ((index) <= (kClocks - 1)));
    return "interface_cooking_clock" + std::to_string(index);
}

void setPicture(VelGui::PictureElement* picture, const std::string& name)
{
    picture->setPicture(name.c_str());
}

// Takes pictures and plain elements in one list, as both convert to Element*. It sets visibility
// alone; a button also needs its enabled state set, which hideAll does separately.
void setVisible(std::initializer_list<VelGui::Element*> elements, bool visible)
{
    for (VelGui::Element* element : elements)
        element->setVisible(visible);
}

/// The effect line of a food with an effect; empty for one without.
std::string effectText(const FoodTypeInfo& food)
{
    // Only these two effects get a line of text. The mark on a recipe tab follows another test,
    // any effect other than FE_NONE.
    if (food.effect != FE_MODIFIER && food.effect != FE_FATIGUE_DROP)
        return std::string();
    return TextUtils::getFoodEffectText(&food);
}
} // namespace

// ---------------------------------------------------------------- CookingPart

CookingPart::~CookingPart()
{
    // Leaves the listener list, so a view-model that outlives the part holds no pointer to it.
    setActivity(nullptr);
}

// Moves the part from one view-model to another and keeps it registered with exactly the one it
// holds. Null is allowed and only signs off.
void CookingPart::setActivity(CookingActivity* activity)
{
    // Without this early return, setting the same view-model twice would sign the part off and on
    // again and could change its place among the listeners.
    if (mpActivity == activity)
        return;
    // The old view-model must be left before the pointer is overwritten, as nothing else remembers
    // it.
    if (mpActivity)
        mpActivity->removeCookingListener(this);
    mpActivity = activity;
    if (mpActivity)
        mpActivity->addCookingListener(this);
}

// For code that runs only while the window is open. Where the view-model may be gone already, as
// in onDialogResult, getActivity has to be tested first.
CookingActivity& CookingPart::activity() const
{
    QOR_ASSERT(mpActivity);
    return *mpActivity;
}

// ---------------------------------------------------------------- the parts

/** Buying the meal, calling it off and closing the window, and why a meal
    cannot be bought. Asks before a meal is called off. */
class ControlManager : public CookingPart, public DialogListener
{
public:
    ControlManager(CookingWidget& window, int buyTag, int cancelTag, int closeTag) : mWindow(window)
    {
        mpBuy = createButton(&window, "btnt_cokbuy", buyTag);
        mpCancel = createButton(&window, "btnt_cokcan", cancelTag);
        mpClose = createButton(&window, "btn_cokcls", closeTag);
        mpReasonTitle = VelGui::requireElement(window.getRootElement(), "cooking_bdistxt1", false);
        mpReason = VelGui::requireElement(window.getRootElement(), "cooking_bdistxt2", false);
        mpReasonTitle->setVisible(true);
        // onSelectionChanged shows and hides the reason through these parents, not through the two
        // texts, so both must have one.
        QOR_ASSERT(mpReasonTitle->getParent() && mpReason->getParent());
    }

    // Sets the cancel and close buttons only. The buy button and the panel of the reason depend on
    // the choice and are set in onSelectionChanged, which the reset in CookingWidget::onOpen
    // triggers before this runs.
    void refresh() override
    {
        const bool busy = activity().isPreparing() || activity().isCooking();
        if (busy)
            showButton(mpCancel);
        else
            hideButton(mpCancel);
        showButton(mpClose);
        // The click that last closed the window may have left the button marked as hovered.
        mpClose->setHovered(false);
    }

    // Shows either the buy button or the reason against buying, never both. The two tests at the
    // end then take the panel away again where there is nothing to explain, so they must come
    // after the refusal has set it.
    void onSelectionChanged() override
    {
        CookingActivity& cooking = activity();
        VelGui::Element* panel = mpReasonTitle->getParent();
        const CookRefusal refusal = cooking.getCookRefusal();
        if (refusal == CKR_NONE)
        {
            showButton(mpBuy);
            panel->setVisible(false);
        }
        else
        {
            hideButton(mpBuy);
            panel->setVisible(true);
            // The text is made visible along with its panel, since a visible parent alone does not
            // show a child that is hidden itself.
            mpReason->setVisible(true);
            VelGui::setElementText(mpReason, cooking.getCookRefusalText());
        }
        // The reason is for a kitchen that could take an order. During a meal the right side and
        // the status line tell what goes on, so the refusal for a busy kitchen stays off the
        // screen.
        if (!cooking.isIdle())
            panel->setVisible(false);
        // An idle kitchen without a chosen recipe has nothing to explain yet.
        if (!cooking.isPreparing() && !cooking.isCooking() && !cooking.isRecipeSelected())
        {
            panel->setVisible(false);
            // The two texts may stand in different parents, so that of the reason is hidden as
            // well.
            mpReason->getParent()->setVisible(false);
        }
    }

    bool onControlClicked(VelGui::Control* control) override
    {
        if (control == mpClose)
        {
            mWindow.close();
            return true;
        }
        if (control == mpBuy)
        {
            // The order goes first: closing takes the view-model from the parts, and activity()
            // would assert after it.
            activity().cook();
            mWindow.close();
            return true;
        }
        if (control == mpCancel)
        {
            // The window stays open behind the question, and this part waits as the listener for
            // onDialogResult.
            activity().askCancel(this);
            return true;
        }
        return false;
    }

    void onDialogResult(int result) override
    {
        // The window may have been closed from outside while the question stood.
        if (result != DR_YES || !getActivity())
            return;
        // Stop, then close, for the same reason as when buying: after close there is no view-model
        // left to call.
        activity().stopCooking();
        mWindow.close();
    }

private:
    CookingWidget& mWindow;
    Button* mpBuy;
    Button* mpCancel;
    Button* mpClose;
    VelGui::Element* mpReasonTitle; ///< "cooking_bdistxt1", in the panel of the reason
    VelGui::Element* mpReason;      ///< "cooking_bdistxt2"
};

/** The kitchen's four cook places: a cook's portrait and cooking stars, a
    free place, or a place the house does not have yet. */
class CooksManager : public CookingPart
{
public:
    CooksManager(CookingWidget& window, Interface& ui) : mUi(ui)
    {
        // Places count from 1 as in the element names, the array from 0: place 1 is "cook_pers1"
        // in mSlots[0]. Each place gets all its elements now, and refresh only switches between
        // them.
        for (int n = 1; n <= CookingWidget::kCookSlots; ++n)
        {
            Slot& slot = mSlots[n - 1];
            const std::string name = "cook_pers" + std::to_string(n);
            VelGui::Element* root = window.getRootElement();
            slot.face = VelGui::toPictureElement(VelGui::requireElement(root, name + "_face", false));
            slot.empty = VelGui::requireElement(root, name + "_empty", false);
            for (int i = 0; i < 3; ++i)
            {
                slot.stars.push_back(VelGui::toPictureElement(
                    VelGui::requireElement(root, name + "_sk" + std::to_string(i + 1), false)));
                slot.captions[i] = VelGui::requireElement(root, name + "_cap" + std::to_string(i + 1), false);
            }
        }
    }

    // Each place ends in one of three states. With 2 cooks and room for 3, places 1 and 2 show
    // cooks, 3 is free, and 4 is one the house lacks. Each state sets the face, the stars, all
    // captions and the empty picture, so nothing stays from the state before.
    void refresh() override
    {
        CookingActivity& cooking = activity();
        const int cooks = cooking.getCookCount();
        for (int n = 1; n <= CookingWidget::kCookSlots; ++n)
        {
            Slot& slot = mSlots[n - 1];
            if (n <= cooks)
            {
                // getCook counts from 0 and asserts its range, which n <= cooks guarantees here.
                Worker* cook = cooking.getCook(n - 1);
                const CharacterTraits* traits = cook ? cook->getTraits() : nullptr;
                // A cook without traits is drawn at level 0 and still takes up his place.
                VelGui::setLevelPictures({"interface_icon_star_3", "interface_icon_star_2", "interface_icon_star_1"},
                                         slot.stars, traits ? traits->getSkillLevel(S_COOKING) : 0);
                setVisible({slot.stars[0], slot.stars[1], slot.stars[2], slot.captions[0]}, true);
                // A portrait still waiting to be drawn has no picture yet: the place shows without a face.
                slot.face->setVisible(showPortrait(cook, slot.face));
                setVisible({slot.empty, slot.captions[1], slot.captions[2]}, false);
                continue;
            }
            setVisible({slot.face, slot.captions[0], slot.stars[0], slot.stars[1], slot.stars[2]}, false);
            // Tested only for places without a cook, so a cook beyond the capacity would still be
            // shown. At capacity 3 place 3 is within the house and place 4 is not.
            const bool beyondHouse = n > cooking.getCookCapacity();
            slot.empty->setVisible(!beyondHouse);
            slot.captions[1]->setVisible(!beyondHouse);
            slot.captions[2]->setVisible(beyondHouse);
        }
    }

private:
    struct Slot
    {
        VelGui::PictureElement* face = nullptr;
        VelGui::Element* empty = nullptr;
        std::vector<VelGui::PictureElement*> stars;
        VelGui::Element* captions[3] = {nullptr, nullptr, nullptr}; ///< a cook, a free place, no place
    };

    /// The cook's portrait in his cooking pose on the picture; false when none is drawn.
    bool showPortrait(const Worker* cook, VelGui::PictureElement* face) const
    {
        const PortraitRenderer* portraits = mUi.getPortraitRenderer();
        if (!cook || !portraits)
            return false;
        // The pose belongs to the key, so this asks for the cook's portrait in the cooking pose
        // and not for some other one of him.
        const std::string key = portraits->getPortraitKey(cook, PortraitRenderer::kCookPose);
        // The picture is set only when the portrait is among those drawn. refresh hides the face
        // on false, so a picture left from another cook is not shown, and a later refresh tries
        // again.
        if (key.empty() || portraits->getPortraits().count(key) == 0)
            return false;
        setPicture(face, key);
        return true;
    }

    Interface& mUi;
    Slot mSlots[CookingWidget::kCookSlots];
};

/** The recipe tabs, eight to a page: the food's picture, price,
    popularity, effect mark and lock. While a meal is under way the page
    is the one that holds it, with its tab marked, and nothing is chosen. */
class RecipesManager : public CookingPart
{
public:
    RecipesManager(CookingWidget& window, int firstTag) : mWindow(window), mFirstTag(firstTag)
    {
        for (int s = 0; s < kPerPage; ++s)
        {
            Slot& slot = mSlots[s];
            const std::string name = "cook_slot" + std::to_string(s + 1);
            // The tags run on without a gap from firstTag, which lets onControlClicked get the
            // slot back by subtraction.
            slot.tab = createTab(&window, name, firstTag + s);
            VelGui::Element* root = window.getRootElement();
            slot.effect = VelGui::requireElement(root, name + "_eff", false);
            slot.lock = VelGui::requireElement(root, name + "_lock", false);
            for (int i = 0; i < 3; ++i)
                slot.grades.push_back(VelGui::toPictureElement(
                    VelGui::requireElement(root, name + "_grd" + std::to_string(i + 1), false)));
            slot.item = VelGui::toPictureElement(VelGui::requireElement(root, name + "_item", false));
            slot.price = VelGui::requireElement(root, name + "_val", false);
            setVisible({slot.grades[0], slot.grades[1], slot.grades[2], slot.item, slot.price}, true);
        }
    }

    void onPageChanged() override
    {
        // A page change puts other foods in the same eight tabs, so the mark of a tab must not
        // carry over to the food that takes its place.
        enableTabs();
        fillPage();
    }

    // With no meal under way this fills the page the view-model stands on. During a meal it first
    // turns to the meal's page, then fills it and marks the meal's tab.
    void refresh() override
    {
        CookingActivity& cooking = activity();
        enableTabs();
        if (!cooking.isPreparing() && !cooking.isCooking())
        {
            fillPage();
            return;
        }
        const int index = indexOf(cooking.getCookingFood());
        // The meal's own page, however far down the list it stands.
        cooking.setPage(index >= 0 ? index / kPerPage : 0);
        fillPage();
        markMeal();
    }

    bool onControlClicked(VelGui::Control* control) override
    {
        // With a first tag of 10, tag 13 is slot 3. Tags of other controls fall below 0 or at 8
        // and above and are left to the next part.
        const int slot = control->getTag() - mFirstTag;
        if (slot < 0 || slot >= kPerPage)
            return false;
        CookingActivity& cooking = activity();
        // While the kitchen is not idle a click chooses nothing. The tabs are set anew so that the
        // mark stays on the meal, and the click counts as taken.
        if (!cooking.isIdle())
        {
            enableTabs();
            markMeal();
            return true;
        }
        // The position is worked out from the list of this moment, in the order fillPage used:
        // page 2 and slot 3 give 2 * 8 + 3 = 19.
        std::vector<RecipeEntry> recipes;
        cooking.listRecipes(recipes);
        const std::size_t index = static_cast<std::size_t>(cooking.getPage() * kPerPage + slot);
        // A slot past the end of the list has no food. The click is still taken, as the tag
        // belongs to this part.
        if (index >= recipes.size())
            return true;
        mLastClicked = slot;
        mWindow.setFocusedControl(mSlots[slot].tab);
        // A disabled tab is how this part marks the chosen recipe; markMeal does the same for the
        // meal under way.
        mSlots[slot].tab->setEnabled(false);
        // Comes last, because it notifies at once: the buy button, the reason and the right side
        // are redrawn inside this call. A locked recipe can be chosen too, and the refusal then
        // names the rank it needs.
        cooking.selectRecipe(recipes[index].food);
        return true;
    }

private:
    struct Slot
    {
        Tab* tab = nullptr;
        VelGui::Element* effect = nullptr;
        VelGui::Element* lock = nullptr;
        std::vector<VelGui::PictureElement*> grades;
        VelGui::PictureElement* item = nullptr;
        VelGui::Element* price = nullptr;
    };

    void enableTabs()
    {
        for (Slot& slot : mSlots)
            slot.tab->setEnabled(true);
    }

    /// The position of the food in the recipe list, or -1.
    int indexOf(const FoodTypeInfo* food) const
    {
        // Foods are compared by address, which works because the list points at the design data's
        // own records. A null food is simply not found.
        std::vector<RecipeEntry> recipes;
        activity().listRecipes(recipes);
        for (std::size_t i = 0; i < recipes.size(); ++i)
            if (recipes[i].food == food)
                return static_cast<int>(i);
        return -1;
    }

    /// The tab of the meal under way is marked when its page shows.
    void markMeal()
    {
        const int index = indexOf(activity().getCookingFood());
        // Position 19 is marked only on page 2, at slot 19 % 8 = 3. On another page the same slot
        // holds a different food.
        if (index < 0 || index / kPerPage != activity().getPage())
            return;
        mLastClicked = index % kPerPage;
        mSlots[mLastClicked].tab->setEnabled(false);
    }

    // Reads the list anew and sets every slot, used or not, so it may follow any earlier page. It
    // leaves the tabs' enabled state alone; enableTabs and markMeal take care of that.
    void fillPage()
    {
        CookingActivity& cooking = activity();
        std::vector<RecipeEntry> recipes;
        cooking.listRecipes(recipes);
        for (int s = 0; s < kPerPage; ++s)
        {
            Slot& slot = mSlots[s];
            const std::size_t index = static_cast<std::size_t>(cooking.getPage() * kPerPage + s);
            VelGui::Element* tab = slot.tab->getRoot();
            // The last page may be short: with 19 recipes page 2 fills slots 0 to 2 and hides 3 to
            // 7. The index only grows with the slot, so the rest of the page is hidden too.
            if (index >= recipes.size())
            {
                tab->setVisible(false);
                continue;
            }
            const RecipeEntry& recipe = recipes[index];
            tab->setVisible(true);
            VelGui::setLevelPictures(
                {"interface_icon_foodqual_3", "interface_icon_foodqual_2", "interface_icon_foodqual_1"}, slot.grades,
                recipe.food->popularity * 2);
            VelGui::setElementNumber(slot.price, recipe.food->portionCosts, false);
            // The lock is only a picture on the tab and does not keep it from being clicked.
            slot.lock->setVisible(!recipe.unlocked);
            setPicture(slot.item, recipe.food->catalogPicture);
            slot.effect->setVisible(recipe.food->effect != FE_NONE);
        }
    }

    CookingWidget& mWindow;
    // Tag of the first tab; the tabs own the eight tags from here on.
    int mFirstTag;
    Slot mSlots[kPerPage];
    int mLastClicked = -1;
};

/** The chosen recipe's name, facts, portions and price, or the meal under
    way with its progress. */
class RightSideManager : public CookingPart
{
public:
    explicit RightSideManager(CookingWidget& window)
    {
        // The elements form two groups that use the same space: those for choosing and those for
        // the progress of a meal. Only the name and the description serve both. Whatever shows one
        // group has to hide the other.
        VelGui::Element* root = window.getRootElement();
        const auto need = [root](const std::string& name) { return VelGui::requireElement(root, name, false); };
        mpMore = createButton(&window, "btn_portadd", CookingWidget::kMorePortionsTag);
        mpFewer = createButton(&window, "btn_portrem", CookingWidget::kFewerPortionsTag);
        mpName = need("cooking_txt4");
        mpInfo = need("cooking_txt5");
        mpPreparationLabel = need("cooking_txt6");
        mpCookingLabel = need("cooking_txt7");
        mpPreparationClock = VelGui::toPictureElement(need("cooking_img1"));
        mpCookingClock = VelGui::toPictureElement(need("cooking_img2"));
        mpPriceIcon = need("cooking_img4");
        mpPriceLabel = need("cooking_txt10");
        mpPortionsLabel = need("cooking_txt20");
        mpPortions = need("cooking_val2");
        mpPrice = need("cooking_val3");
        mpMealPortionsLabel = need("cooking_txt21");
        mpMealPortions = need("cooking_val5");
        mpProgressPreparationLabel = need("cooking_txt13");
        mpProgressPreparation = need("cooking_txt14");
        mpProgressCookingLabel = need("cooking_txt15");
        mpProgressCooking = need("cooking_txt16");
        mpProgressPreparationClock = VelGui::toPictureElement(need("cooking_img5"));
        mpProgressCookingClock = VelGui::toPictureElement(need("cooking_img6"));
        mpProgressEffect = need("cooking_txt17");
        mpProgressEffectIcon = need("cooking_img7");
        mpEffect = need("cooking_txt19");
        mpEffectIcon = need("cooking_img11");
    }

    bool onControlClicked(VelGui::Control* control) override
    {
        // The view-model holds the limits, so a click at a limit changes nothing. It sends no
        // notification for portions, which is why this part redraws the number and the price
        // itself.
        if (control == mpMore)
            activity().increasePortions();
        else if (control == mpFewer)
            activity().decreasePortions();
        else
            return false;
        showPortions();
        return true;
    }

    // Draws the choosing group. It runs at every opening too, since the reset reports an empty
    // selection, and then hides the whole group.
    void onSelectionChanged() override
    {
        CookingActivity& cooking = activity();
        if (!cooking.isRecipeSelected())
        {
            hideAll();
            return;
        }
        // The reference is valid because selectRecipe asserts its food, so a selected recipe is
        // never null.
        const FoodTypeInfo& food = *cooking.getSelectedRecipe();
        VelGui::setElementText(mpName, cooking.getFoodNameText(&food));
        VelGui::setElementText(mpInfo, cooking.getFoodInfoText(&food));
        setPicture(mpPreparationClock, clockPicture(food.preparationTime));
        setPicture(mpCookingClock, clockPicture(food.cookingTime));
        mpPreparationClock->setAlpha(1.0f);
        mpCookingClock->setAlpha(1.0f);
        // The effect line is shown or hidden each time, or the line of the recipe chosen before
        // would stay on.
        const std::string effect = effectText(food);
        if (effect.empty())
        {
            VelGui::hideElement(mpEffect);
            VelGui::hideElement(mpEffectIcon);
        }
        else
        {
            VelGui::showElement(mpEffect);
            VelGui::showElement(mpEffectIcon);
            VelGui::setElementText(mpEffect, effect);
        }
        setVisible({mpMealPortionsLabel, mpMealPortions}, false);
        setVisible({mpPortionsLabel, mpPortions}, true);
        // Needs a chosen recipe, which the test at the top has settled, and brings back the two
        // portion buttons that hideAll switched off.
        showPortions();
        setVisible({mpPrice, mpPriceIcon, mpPriceLabel, mpPreparationLabel, mpCookingLabel, mpPreparationClock,
                    mpCookingClock, mpName, mpInfo},
                   true);
        showProgressGroup(false);
    }

    void refresh() override
    {
        CookingActivity& cooking = activity();
        if (cooking.isPreparing() || cooking.isCooking())
        {
            showProgress();
            return;
        }
        // No meal is under way, so both groups are cleared and the side stays empty until a recipe
        // is chosen and onSelectionChanged fills it.
        hideAll();
        showProgressGroup(false);
    }

private:
    void showPortions()
    {
        CookingActivity& cooking = activity();
        // The price line reads the cost from the selected recipe, a null pointer without one. The
        // portion buttons are hidden while nothing is chosen, so no click leads here then.
        QOR_ASSERT(cooking.isRecipeSelected());
        if (cooking.canIncreasePortions())
            showButton(mpMore);
        else
            hideButton(mpMore);
        // At 1 portion the button goes away; with as many portions as diners left the other one
        // does.
        if (cooking.canDecreasePortions())
            showButton(mpFewer);
        else
            hideButton(mpFewer);
        VelGui::setElementNumber(mpPortions, cooking.getPortions(), false);
        // Writes the whole sum, such as "12 x 5 = 60". The total is the view-model's stored one,
        // so updateTotal has to run before this; both portion methods do so.
        VelGui::setElementText(mpPrice, std::to_string(cooking.getPortions()) + " x " +
                                            std::to_string(cooking.getSelectedRecipe()->portionCosts) + " = " +
                                            std::to_string(cooking.getTotalPrice()));
    }

    void hideAll()
    {
        setVisible({mpMealPortionsLabel, mpMealPortions, mpPortionsLabel, mpPortions, mpMore->getRoot(),
                    mpFewer->getRoot(), mpPrice, mpName, mpInfo, mpPreparationLabel, mpCookingLabel, mpPreparationClock,
                    mpCookingClock, mpPriceIcon, mpPriceLabel, mpEffect, mpEffectIcon},
                   false);
        // The lists above hide the buttons' roots only, so the buttons are switched off here as
        // well.
        mpMore->setEnabled(false);
        mpFewer->setEnabled(false);
    }

    void showProgressGroup(bool shown)
    {
        setVisible({mpProgressPreparationLabel, mpProgressPreparation, mpProgressCookingLabel, mpProgressCooking,
                    mpProgressPreparationClock, mpProgressCookingClock, mpProgressEffect, mpProgressEffectIcon},
                   shown);
    }

    // Replaces the choosing group by the progress of the meal. It does not touch the effect line
    // of the choice: at opening, hideAll has hidden that already when the selection was reset.
    void showProgress()
    {
        CookingActivity& cooking = activity();
        const bool cookingPhase = cooking.isCooking();
        const bool preparationPhase = cooking.isPreparing();
        QOR_ASSERT(cookingPhase || preparationPhase);
        const FoodTypeInfo* food = cooking.getCookingFood();
        // A kitchen that prepares or cooks is expected to name its food, and everything below
        // reads from it.
        QOR_ASSERT_MSG(food, "food");
        setVisible({mpMealPortionsLabel, mpMealPortions}, true);
        setVisible({mpPortionsLabel, mpPortions, mpMore->getRoot(), mpFewer->getRoot(), mpPrice, mpPriceIcon,
                    mpPriceLabel, mpPreparationLabel, mpCookingLabel, mpPreparationClock, mpCookingClock},
                   false);
        mpMore->setEnabled(false);
        mpFewer->setEnabled(false);
        showProgressGroup(true);
        setVisible({mpName, mpInfo}, true);
        VelGui::setElementText(mpName, cooking.getFoodNameText(food));
        VelGui::setElementText(mpInfo, cooking.getFoodInfoText(food));
        setPicture(mpProgressCookingClock, clockPicture(food->cookingTime));
        // The cooking line starts as not started and is overwritten further down once the cooking
        // phase has a time to show. During preparation it stays so.
        TextUtils::setTranslatedText(mpProgressCooking, "win/cooking/progress/notstarted");
        if (preparationPhase)
        {
            // A time left is shown only with a cook at work; otherwise the preparation line says
            // it has not started.
            if (cooking.hasCook())
                VelGui::setElementText(mpProgressPreparation, cooking.getTimeText());
            else
                TextUtils::setTranslatedText(mpProgressPreparation, "win/cooking/progress/notstarted");
            setPicture(mpProgressPreparationClock, clockPicture(food->preparationTime));
        }
        else
        {
            // Once the meal cooks, its preparation is over: that clock takes the last picture
            // whatever the food's preparation time, and its line reads finished.
            setPicture(mpProgressPreparationClock, kLastClock);
            TextUtils::setTranslatedText(mpProgressPreparation, "win/cooking/progress/finished");
            if (cooking.hasCook())
                VelGui::setElementText(mpProgressCooking, cooking.getTimeText());
        }
        const std::string effect = effectText(*food);
        setVisible({mpProgressEffect, mpProgressEffectIcon}, !effect.empty());
        if (!effect.empty())
            VelGui::setElementText(mpProgressEffect, effect);
        // A view-model made during a meal took its portions from the kitchen, so this is the
        // number ordered and not the diners left.
        VelGui::setElementNumber(mpMealPortions, cooking.getPortions(), false);
    }

    Button* mpMore;
    Button* mpFewer;
    VelGui::Element* mpName;
    VelGui::Element* mpInfo;
    VelGui::Element* mpPreparationLabel;
    VelGui::Element* mpCookingLabel;
    VelGui::PictureElement* mpPreparationClock;
    VelGui::PictureElement* mpCookingClock;
    VelGui::Element* mpPriceIcon;
    VelGui::Element* mpPriceLabel;
    VelGui::Element* mpPortionsLabel;
    VelGui::Element* mpPortions; ///< while choosing
    VelGui::Element* mpPrice;    ///< "portions x cost = total"
    VelGui::Element* mpMealPortionsLabel;
    VelGui::Element* mpMealPortions; ///< of the meal under way
    VelGui::Element* mpProgressPreparationLabel;
    VelGui::Element* mpProgressPreparation;
    VelGui::Element* mpProgressCookingLabel;
    VelGui::Element* mpProgressCooking;
    VelGui::PictureElement* mpProgressPreparationClock;
    VelGui::PictureElement* mpProgressCookingClock;
    VelGui::Element* mpProgressEffect;
    VelGui::Element* mpProgressEffectIcon;
    VelGui::Element* mpEffect;
    VelGui::Element* mpEffectIcon;
};

/// The recipe pages' arrows, while the player may choose.
class ScrollManager : public CookingPart
{
public:
    ScrollManager(CookingWidget& window, int nextTag, int previousTag)
    {
        mpNext = createButton(&window, "btn_coknext", nextTag);
        mpPrevious = createButton(&window, "btn_cokprev", previousTag);
    }

    void refresh() override { showArrows(); }
    // The view-model tells every page change, so the arrows follow even when it was RecipesManager
    // that turned to the meal's page.
    void onPageChanged() override { showArrows(); }

    bool onControlClicked(VelGui::Control* control) override
    {
        CookingActivity& cooking = activity();
        // No range test is needed here, as an arrow is hidden when there is no page on its side;
        // setPage asserts the range. The redraw comes from the notification inside setPage.
        if (control == mpNext)
            cooking.setPage(cooking.getPage() + 1);
        else if (control == mpPrevious)
            cooking.setPage(cooking.getPage() - 1);
        else
            return false;
        return true;
    }

private:
    void showArrows()
    {
        CookingActivity& cooking = activity();
        // During a meal the page stays on the one that holds it, so both arrows go whatever the
        // page.
        if (cooking.isPreparing() || cooking.isCooking())
        {
            hideButton(mpNext);
            hideButton(mpPrevious);
            return;
        }
        // With pages 0 to 2, page 0 shows only the next arrow, page 1 both and page 2 only the
        // previous one. A single page shows neither.
        showArrow(mpNext, cooking.getPage() < cooking.getLastPage());
        showArrow(mpPrevious, cooking.getPage() > 0);
    }

    static void showArrow(Button* arrow, bool shown)
    {
        if (!shown)
        {
            hideButton(arrow);
            return;
        }
        showButton(arrow);
        arrow->getRoot()->playAnimation("a_idle", false);
    }

    Button* mpNext;
    Button* mpPrevious;
};

/// What the kitchen does, a warning, and the farm's cash.
class TopManager : public CookingPart
{
public:
    explicit TopManager(CookingWidget& window)
    {
        VelGui::Element* root = window.getRootElement();
        mpStatus = VelGui::requireElement(root, "cooking_txt1", false);
        mpWarning = VelGui::requireElement(root, "cooking_txt2", false);
        mpCash = VelGui::requireElement(root, "cooking_txt3", false);
        setVisible({mpStatus, mpWarning, mpCash}, true);
    }

    void refresh() override
    {
        CookingActivity& cooking = activity();
        VelGui::setElementText(mpCash, cooking.getCashText());
        // Emptied first, because only a preparation short of cooks sets a warning and the other
        // branches would leave an old one standing.
        VelGui::setElementText(mpWarning, "");
        if (cooking.isCooking())
            TextUtils::setTranslatedText(mpStatus, "win/cooking/progress/cooking");
        else if (cooking.isPreparing())
        {
            // With nobody at the stove the meal waits, and the window says how to send a cook; with fewer
            // cooks than the house has places it only takes longer.
            const int cooks = cooking.getCookCount();
            // With room for 3: no cook gives the status without a cook and the call to send one, 1
            // or 2 give preparing with the warning of missing cooks, and 3 give preparing alone.
            TextUtils::setTranslatedText(mpStatus,
                                         cooks == 0 ? "win/cooking/progress/nocook" : "win/cooking/progress/preparing");
            if (cooks == 0)
                TextUtils::setTranslatedText(mpWarning, "win/cooking/sendcook");
            else if (cooks < cooking.getCookCapacity())
                TextUtils::setTranslatedText(mpWarning, "win/cooking/nocooks");
        }
        else if (cooking.isIdle())
            TextUtils::setTranslatedText(mpStatus, "win/cooking/progress/idle");
        else
            TextUtils::setTranslatedText(mpStatus, "win/cooking/done");
    }

private:
    VelGui::Element* mpStatus;
    VelGui::Element* mpWarning;
    VelGui::Element* mpCash;
};

// ---------------------------------------------------------------- CookingWidget

CookingWidget::~CookingWidget()
{
    // The parts leave a view-model that may still be held.
    mParts.clear();
}

// Runs once, at the first opening; later openings use the same parts again. The order of the list
// is the order in which parts are refreshed and offered a click.
void CookingWidget::createParts()
{
    const int buy = nextTag();
    const int cancel = nextTag();
    const int close = nextTag();
    mParts.push_back(std::make_shared<ControlManager>(*this, buy, cancel, close));
    mParts.push_back(std::make_shared<CooksManager>(*this, mUi));
    // The tabs need eight tags in a row, so the whole block is taken from the counter at once.
    // With mNextTag at 10 they get 10 to 17, and the next button gets a tag after them.
    const int firstRecipe = mNextTag;
    mNextTag += kPerPage;
    mParts.push_back(std::make_shared<RecipesManager>(*this, firstRecipe));
    mParts.push_back(std::make_shared<RightSideManager>(*this));
    const int next = nextTag();
    const int previous = nextTag();
    mParts.push_back(std::make_shared<ScrollManager>(*this, next, previous));
    mParts.push_back(std::make_shared<TopManager>(*this));
    mPartsCreated = true;
}

void CookingWidget::onOpen()
{
    // The order below matters: the parts have to listen before the reset, or they would miss it
    // and the buy button and the right side would keep the state of the last opening.
    CookingActivity* cooking = getActivitySecure<CookingActivity>();
    if (!mPartsCreated)
        createParts();
    for (const auto& part : mParts)
        part->setActivity(cooking);
    cooking->resetSelection();
    mUi.closeInfoWindows();
    // resetSelection sets the page silently, so the page is announced here, after the last page
    // has been counted, for the tabs and the arrows.
    cooking->notifyPageChanged();
    // Comes last, so that during a meal the view of its progress replaces the empty choice the
    // reset has just drawn.
    for (const auto& part : mParts)
        part->refresh();
}

void CookingWidget::onClose()
{
    // In a loop of its own, so that every part can still use the view-model in its onClose before
    // the first one loses it.
    for (const auto& part : mParts)
        part->onClose();
    // The view-model goes with the window: nothing may hear it after.
    for (const auto& part : mParts)
        part->setActivity(nullptr);
}

void CookingWidget::onShown()
{
    announceWindowOpened(getName());
}

void CookingWidget::onControlClicked(VelGui::Control* control)
{
    QOR_ASSERT_MSG(control, "pControl");
    // A part may close the window, and the parts' view-model with it: the walk ends at the taker.
    for (const auto& part : std::vector<std::shared_ptr<CookingPart>>(mParts))
        if (part->getActivity() && part->onControlClicked(control))
            return;
}

// Serves the case that the view-model goes before the window closes. The parts drop their
// pointers, and the tests of getActivity in the click walk and in onDialogResult then hold them
// back.
void CookingWidget::onActivityDetached()
{
    for (const auto& part : mParts)
        part->setActivity(nullptr);
}

} // namespace Game
