/*
 * Runs the catalog window. onCreate finds the controls, onOpen resets the CatalogState for the
 * activity at hand, and each click changes that state and then calls refresh, which redraws
 * everything from the state and the activity. Buying and clearing go through the two perform
 * methods, either at once or after a dialog's yes; they act through the activity, tell the
 * listeners and close the window. The activity pointer is set only between onOpen and onClose, so
 * refresh and the perform methods must run in between.
 */
#include "game/ui/CatalogWidget.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "game/play/Farm.h"
#include "game/play/PlayInterface.h"
#include "game/play/UIActivityFactory.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogListener.h"
#include "game/ui/TileContentInfoActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <Ogre.h>

#include <algorithm>

namespace Game
{

namespace
{
/// The section tabs in their list's order, with their tags.
const struct
{
    const char* element;
    // Has to lie between CB_SectionFirst and CB_SectionLast and be known to sectionOfTag, or a
    // click on the tab is not taken as a change of section.
    int tag;
} kSectionTabs[] = {
    {"btn2_catcorr", 6}, {"btn2_catfld", 7},   {"btn2_catorch", 8}, {"btn2_catpat", 10}, {"btn2_catcoop", 9},
    {"btn2_capark", 11}, {"btn2_catflow", 12}, {"btn2_caprop", 13}, {"btn2_cafood", 14},
};
// Both tabs stand for the flower-bed section; the state's flowers flag tells which of the two is
// meant.
const int kFlowersTag = 12;
const int kDecorationsTag = 13;

const Ogre::ColourValue kNegativeTop(0.88f, 0.2f, 0.08f, 1.0f);
const Ogre::ColourValue kNegativeBottom(0.7f, 0.15f, 0.05f, 1.0f);
const Ogre::ColourValue kValue(0.23f, 0.25f, 0.03f, 1.0f);

// Slots count from 0 in the code and from 1 in the layout: slot 0 is "cat_slot1". The names of a
// slot's parts are built by adding a suffix such as "_val" or "_lock".
std::string slotName(int slot)
{
    return "cat_slot" + std::to_string(slot + 1);
}

// Without a language the item's internal name is shown in place of a translation.
std::string contentName(const ContentTypeInfo* item)
{
    const Language* language = TextUtils::getLanguage();
    return language ? TileContentCommon::getContentName(*language, item->name) : item->name;
}

std::string contentInfo(const ContentTypeInfo* item)
{
    const Language* language = TextUtils::getLanguage();
    return language ? TileContentCommon::getContentInfo(*language, item->name) : item->name;
}
}

// ---------------------------------------------------------------- CatalogState

int CatalogState::getPackCount() const
{
    return CatalogActivity::getPackCount(quantityButton);
}

// Has a meaning only after selectSection; callers that may come earlier test isSectionSelected
// first, as isFlowerPacks does.
int CatalogState::getSection() const
{
    QOR_ASSERT(isSectionSelected());
    return mSection;
}

void CatalogState::selectSection(int section)
{
    mSection = section;
    mSectionSelected = true;
}

// ---------------------------------------------------------------- CatalogWidget

CatalogWidget::CatalogWidget()
    : mpBuyDialog(std::make_shared<BuyDialogImpl>(this))
    , mpDestroyDialog(std::make_shared<DestroyDialogImpl>(this))
    , mpCatalogState(new CatalogState)
{
}

CatalogWidget::~CatalogWidget() = default;

// Two tags lead to the flower beds, so the section alone does not say which tab was clicked;
// onControlClicked sets the flowers flag from the tag as well. An unknown tag fails the assertion.
int CatalogWidget::sectionOfTag(int tag)
{
    switch (tag)
    {
    case 6:
        return TC_CORRAL;
    case 7:
        return TC_FIELD;
    case 8:
        return TC_ORCHARD;
    case 9:
        return TC_COOP;
    case 10:
        return TC_PATCH;
    case 11:
        return TC_PARK;
    case 12:
    case 13:
        return TC_FLOWERBED;
    case 14:
        return TC_RECIPE;
    default:
        QOR_ASSERT(false);
        return TC_CORRAL;
    }
}

// The way back from a section to its tab. It gives the flowers tab for the flower beds in every
// case, so refreshTabs picks between flowers and decorations itself.
int CatalogWidget::tagOfSection(int section)
{
    switch (section)
    {
    case TC_FIELD:
        return 7;
    case TC_CORRAL:
        return 6;
    case TC_PATCH:
        return 10;
    case TC_ORCHARD:
        return 8;
    case TC_COOP:
        return 9;
    case TC_PARK:
        return 11;
    case TC_FLOWERBED:
        return kFlowersTag;
    case TC_RECIPE:
        return 14;
    default:
        QOR_ASSERT(false);
        return 6;
    }
}

// Negative values get a red gradient from top to bottom, others the same colour at both ends.
void CatalogWidget::setValueColour(VelGui::Element* pTextElement, bool negative)
{
    QOR_ASSERT(pTextElement);
    VelGui::TextElement* text = VelGui::toTextElement(pTextElement);
    text->setTopColour(negative ? kNegativeTop : kValue);
    text->setBottomColour(negative ? kNegativeBottom : kValue);
}

VelGui::Element* CatalogWidget::require(const std::string& name)
{
    return VelGui::requireElement(getRootElement(), name, false);
}

void CatalogWidget::onCreate()
{
    mpBuy = createButton(this, "btnt_catbuy", CB_Buy);
    // The quantity tags double as button numbers: onControlClicked passes the tag straight to
    // selectQuantity, which accepts 1 to 3. CB_Num1 to CB_Num3 therefore have to keep those
    // values.
    for (int i = 0; i < 3; ++i)
        mpQuantity[i] = createTab(this, "btnt_fnum" + std::to_string(i + 1), CB_Num1 + i);
    mpClear = createButton(this, "btnt_catclr", CB_Clear);
    createTab(this, "btn_catcls", CB_Close);
    for (const auto& tab : kSectionTabs)
        mSectionTabs.push_back(createTab(this, tab.element, tab.tag));
    mpPrev = createButton(this, "btn_catprev", CB_PrevPage);
    mpNext = createButton(this, "btn_catnext", CB_NextPage);
    // The four lists filled here run in parallel, one entry per slot, and refreshSlots reads them
    // by the same index. The tag is CB_CatStart plus the slot, which onControlClicked subtracts
    // again to find the item.
    for (int slot = 0; slot < CatalogActivity::kItemsPerPage; ++slot)
    {
        const std::string name = slotName(slot);
        mSlotTabs.push_back(createTab(this, name, CB_CatStart + slot));
        mLocks.push_back(require(name + "_lock"));
        mLocks2.push_back(require(name + "_lock2"));
        mDetails.push_back(require(name + "_det"));
    }

    mpMaxText = require("catalog_max_txt");
    // Keeps the layout's own wording, because refresh appends the number of free places to it.
    // Appending to the text on screen would add another number with each refresh.
    mMaxText = VelGui::toTextElement(mpMaxText)->getText();
    mpName = require("catalog_txt1");
    mpDescription = require("catalog_txt2");
    mpTitle = require("catalog_txt5");
    mpCash = require("catalog_txt6");
    mpBuyReason = require("catalog_bdistxt2");
    mpClearReason = require("catalog_cdistxt2");
    mpFitness = require("catalog_txt7");
    mpWeather = require("catalog_txt8");
    mpWork = require("catalog_txt9");
    mpRange = require("catalog_txt12");
    mpEffect = require("catalog_txt10");
    mpCropLabel = require("catalog_txt11");
    mpCropPicture = require("catalog_img1");
    mpEffectLabel = require("catalog_eff");
    // These stay visible from now on: the name and description are emptied instead of hidden, and
    // the two reasons appear and vanish with their parent panels.
    for (VelGui::Element* always : {mpName, mpDescription, mpTitle, mpCash, mpBuyReason, mpClearReason})
        always->setVisible(true);
}

void CatalogWidget::addCatalogListener(CatalogListener* pCatalogListener)
{
    QOR_ASSERT(pCatalogListener);
    // A listener that registers twice is kept once and so hears each event once.
    if (std::find(mListeners.begin(), mListeners.end(), pCatalogListener) == mListeners.end())
        mListeners.push_back(pCatalogListener);
}

// Removing a listener that is not in the list changes nothing.
void CatalogWidget::removeCatalogListener(CatalogListener* pCatalogListener)
{
    QOR_ASSERT(pCatalogListener);
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), pCatalogListener), mListeners.end());
}

// A listener may leave the list while it hears: each notice walks a copy.
void CatalogWidget::notifyItemBought(const ContentTypeInfo* item, int amount)
{
    // A listener removed by another during the round is still in the copy and is still called, so
    // it must live until the round ends.
    const std::vector<CatalogListener*> listeners = mListeners;
    for (CatalogListener* listener : listeners)
        listener->onCatalogItemBought(item, amount);
}

void CatalogWidget::notifyClosed()
{
    const std::vector<CatalogListener*> listeners = mListeners;
    for (CatalogListener* listener : listeners)
        listener->onCatalogClosed();
}

void CatalogWidget::notifyContentCleared()
{
    const std::vector<CatalogListener*> listeners = mListeners;
    for (CatalogListener* listener : listeners)
        listener->onCatalogContentCleared();
}

void CatalogWidget::notifyOpened()
{
    const std::vector<CatalogListener*> listeners = mListeners;
    for (CatalogListener* listener : listeners)
        listener->onCatalogOpened();
}

// Null for a slot that shows nothing on the current page; refreshSlots rebuilds the map each time.
const ContentTypeInfo* CatalogWidget::getSlotItem(int slot) const
{
    const auto found = mSlotItems.find(slot);
    return found == mSlotItems.end() ? nullptr : found->second;
}

// The state object outlives a single opening, so the choices of the last visit are reset here
// before refresh draws anything.
void CatalogWidget::onOpen()
{
    mpLastClickedSlot = nullptr;
    notifyOpened();
    CatalogActivity* activity = getActivitySecure<CatalogActivity>();
    activity->getFarm()->getInterface()->closeInfoWindows();

    CatalogState& state = *mpCatalogState;
    state.activity = activity;
    state.quantityButton = 1;
    // While browsing, the section stays forgotten and refresh then starts with the corrals on page
    // 1.
    state.forgetSection();
    state.item = nullptr;
    for (Tab* tab : mSectionTabs)
        showTab(tab);
    if (!activity->isBrowsing())
    {
        // A target fixes the section to its own kind. Without one the window was opened for seed
        // packs and goes to the flowers.
        if (TileContent* target = activity->getTarget())
            state.selectSection(target->getType());
        else
        {
            state.selectSection(TC_FLOWERBED);
            state.flowers = true;
        }
        state.page = 1;
    }
    refresh();
}

// The activity is dropped last, so it is still set while the listeners hear that the window
// closed. After that refresh would fail its assertion until the next onOpen.
void CatalogWidget::onClose()
{
    clearDetails();
    notifyClosed();
    mpCatalogState->activity = nullptr;
}

// Used both when no item is chosen and on closing, so that no text of an earlier item remains.
void CatalogWidget::clearDetails()
{
    VelGui::setElementText(mpName, "");
    VelGui::setElementText(mpDescription, "");
    for (VelGui::Element* element :
         {mpCropLabel, mpRange, mpCropPicture, mpWeather, mpWork, mpFitness, mpEffectLabel, mpEffect})
        element->setVisible(false);
}

bool CatalogWidget::isFlowerPacks() const
{
    const CatalogState& state = *mpCatalogState;
    // The order matters: getSection asserts that a section was chosen, so that is tested first.
    return state.isSectionSelected() && state.getSection() == TC_FLOWERBED && state.flowers;
}

// Brings every part of the window up to date, whatever changed. The order of two steps counts:
// refreshBuy may lower the chosen quantity, and refreshSlots, called at the end, multiplies the
// prices by it.
void CatalogWidget::refresh()
{
    CatalogState& state = *mpCatalogState;
    CatalogActivity* activity = state.activity;
    QOR_ASSERT(activity);
    // Comes before everything else because the title, the tabs and the lists all ask for the
    // section.
    if (!state.isSectionSelected())
    {
        state.selectSection(TC_CORRAL);
        state.page = 1;
    }
    VelGui::setElementText(mpTitle, activity->getCategoryTitle(state.getSection(), state.flowers));
    VelGui::setElementText(mpCash, activity->getCashText());
    refreshTabs();

    // Places left in the corral the animals go to.
    int capacity = 0;
    int count = 0;
    const TileContent* target = activity->getTarget();
    // Both numbers are filled in by the calls inside this condition, so the comparison has to
    // stand last. A corral for 10 with 7 animals shows 3 places left; a full one shows no text.
    if (!activity->isBrowsing() && state.getSection() == TC_CORRAL && target && target->getType() == TC_CORRAL &&
        activity->getCorralCapacity(capacity) && activity->getCorralAnimalCount(count) && capacity != count)
    {
        VelGui::setElementText(mpMaxText, mMaxText + " " + std::to_string(capacity - count));
        mpMaxText->setVisible(true);
    }
    else
        mpMaxText->setVisible(false);

    refreshBuy();
    refreshClear();
    refreshDetails();
    std::vector<const ContentTypeInfo*> items;
    // The whole section is listed first because paging needs its full count, while the slots get
    // only the current page.
    activity->listItems(state.getSection(), state.flowers, items);
    refreshPaging(static_cast<int>(items.size()));
    std::vector<const ContentTypeInfo*> pageItems;
    CatalogActivity::listPageItems(items, state.page, pageItems);
    refreshSlots(pageItems);
}

void CatalogWidget::refreshTabs()
{
    const CatalogState& state = *mpCatalogState;
    const bool browsing = state.activity->isBrowsing();
    const int section = state.getSection();
    // Only the flower beds need the flag to name one of their two tabs; each other section has a
    // single tag.
    const int selectedTag =
        section == TC_FLOWERBED ? (state.flowers ? kFlowersTag : kDecorationsTag) : tagOfSection(section);
    for (Tab* tab : mSectionTabs)
    {
        const int tag = tab->getTag();
        // With a flower-bed target both its tabs match, so the player can still switch between
        // flowers and decorations. For other targets a single tab remains, and while browsing all
        // are shown.
        const bool ofSection = sectionOfTag(tag) == section;
        tab->getRoot()->setVisible(browsing || ofSection);
        // The chosen tab is the disabled one, which marks it in the row.
        tab->setEnabled(tag != selectedTag);
    }
}

void CatalogWidget::refreshBuy()
{
    CatalogState& state = *mpCatalogState;
    CatalogActivity* activity = state.activity;
    const ContentTypeInfo* item = state.item;
    VelGui::Element* quantityPanel = mpQuantity[0]->getRoot()->getParent();
    VelGui::Element* reasonPanel = mpBuyReason->getParent();
    // The item is tested first because the checks after it read from it. This has to cover the
    // same conditions as getBuyDisabledReason, so that a missing button comes with an explanation.
    const bool possible = item && !activity->isLockedByRank(item) && !activity->isBrowsing() &&
                          activity->canAfford(item, 1) && activity->canBuyHere(item, 1);
    if (possible)
    {
        showButton(mpBuy);
        // The label is looked up without being required, so a layout without it simply keeps the
        // button's look.
        if (VelGui::Element* label = mpBuy->getRoot()->findChild("btnt_catbuy_txt", true, false))
            VelGui::setElementText(label, activity->getBuyLabel());
        reasonPanel->setVisible(false);
        if (isFlowerPacks())
            showQuantityPanel();
        else
            quantityPanel->setVisible(false);
        return;
    }
    hideButton(mpBuy);
    quantityPanel->setVisible(false);
    std::string reason;
    // False means there is nothing to explain, as while browsing or before an item is chosen; the
    // panel is then hidden.
    if (activity->getBuyDisabledReason(item, reason))
    {
        VelGui::setElementText(mpBuyReason, reason);
        reasonPanel->setVisible(true);
    }
    else
        reasonPanel->setVisible(false);
}

// Runs only when one pack is already known to be affordable, so button 1 needs no check. With cash
// 40 and a pack price of 10, button 2 with 3 packs for 30 is shown and button 3 with 6 packs for
// 60 is hidden.
void CatalogWidget::showQuantityPanel()
{
    CatalogState& state = *mpCatalogState;
    const ContentTypeInfo* pContentTypeInfo = state.item;
    QOR_ASSERT(pContentTypeInfo);
    mpQuantity[0]->getRoot()->getParent()->setVisible(true);
    // Stored back in the state, so that the prices in the slots and the purchase use the lowered
    // quantity too. It must come before the loop below, which marks the chosen button by disabling
    // it.
    state.quantityButton = state.activity->fitQuantityButton(pContentTypeInfo, state.quantityButton);
    mpQuantity[1]->getRoot()->setVisible(state.activity->canAfford(pContentTypeInfo, CatalogActivity::getPackCount(2)));
    mpQuantity[2]->getRoot()->setVisible(state.activity->canAfford(pContentTypeInfo, CatalogActivity::getPackCount(3)));
    for (int i = 0; i < 3; ++i)
        mpQuantity[i]->setEnabled(i + 1 != state.quantityButton);
}

// Works like refreshBuy with either the button or a reason, but the answers come from the
// tile-content activity, which knows the target through the shared record.
void CatalogWidget::refreshClear()
{
    CatalogActivity* activity = mpCatalogState->activity;
    TileContentInfoActivity& target = activity->getTileContentActivity();
    VelGui::Element* reasonPanel = mpClearReason->getParent();
    if (!activity->isBrowsing() && target.canClear())
    {
        showButton(mpClear);
        reasonPanel->setVisible(false);
        return;
    }
    hideButton(mpClear);
    std::string reason;
    if (target.getClearDisabledReason(reason, activity->isBrowsing()))
    {
        // A reason may be due without a text of its own; the general one then keeps the panel from
        // being empty.
        if (reason.empty())
            reason = TextUtils::translate("win/catalog/clear/disabled_reason");
        VelGui::setElementText(mpClearReason, reason);
        reasonPanel->setVisible(true);
    }
    else
        reasonPanel->setVisible(false);
}

void CatalogWidget::refreshDetails()
{
    const CatalogState& state = *mpCatalogState;
    const ContentTypeInfo* item = state.item;
    if (!item)
    {
        clearDetails();
        return;
    }
    VelGui::setElementText(mpName, contentName(item));
    // Stays empty for an item of none of the kinds below and is set even then, which wipes the
    // previous item's description.
    std::string description;
    if (CatalogActivity::isCorralCoopOrRecipe(item))
        description = contentInfo(item);
    else if (CatalogActivity::isParkOrFlowerbed(item))
        description = state.activity->getInfoText(item);
    else if (CatalogActivity::isCrop(item))
        description = CatalogActivity::getSowingText(item);
    VelGui::setElementText(mpDescription, description);

    const bool crop = CatalogActivity::isCrop(item);
    for (VelGui::Element* element : {mpCropLabel, mpCropPicture, mpRange, mpWeather, mpWork, mpFitness})
        element->setVisible(crop);
    // The texts are asked for crops only, because they assert that the item has yield info. For
    // other items the hidden elements keep their old texts.
    if (crop)
    {
        VelGui::setElementText(mpRange, CatalogActivity::getRangeText(item));
        VelGui::setElementText(mpWeather, CatalogActivity::getWeatherText(item));
        VelGui::setElementText(mpWork, CatalogActivity::getWorkText(item));
        VelGui::setElementText(mpFitness, CatalogActivity::getFitnessText(item));
    }
    // Only recipes may be asked for an effect. An empty result, from another item or a food
    // without effect, hides the label together with the text.
    const std::string effect = item->home == TC_RECIPE ? state.activity->getRecipeEffectText(item) : "";
    mpEffectLabel->setVisible(!effect.empty());
    mpEffect->setVisible(!effect.empty());
    if (!effect.empty())
        VelGui::setElementText(mpEffect, effect);
}

// Hides both buttons first and shows those that lead somewhere. With 30 items, so 3 pages, page 1
// has only next, page 2 both and page 3 only previous; an empty section has neither.
// onControlClicked changes the page without a check of its own and depends on this.
void CatalogWidget::refreshPaging(int itemCount)
{
    hideButton(mpPrev);
    hideButton(mpNext);
    const int page = mpCatalogState->page;
    const int pages = CatalogActivity::getPageCount(itemCount);
    if (page > 1)
    {
        showButton(mpPrev);
        mpPrev->getRoot()->playAnimation("a_idle", false);
    }
    if (page < pages)
    {
        showButton(mpNext);
        mpNext->getRoot()->playAnimation("a_idle", false);
    }
}

void CatalogWidget::refreshSlots(const std::vector<const ContentTypeInfo*>& pageItems)
{
    const CatalogState& state = *mpCatalogState;
    CatalogActivity* activity = state.activity;
    const std::string gradeKind = activity->getGradeKind(state.getSection());
    std::vector<std::string> gradeNames;
    // The names run from level 3 down to 1, for example "interface_icon_star_3" first, and are
    // handed to setLevelPictures in that order.
    if (!gradeKind.empty())
        for (int level = 3; level >= 1; --level)
            gradeNames.push_back("interface_icon_" + gradeKind + "_" + std::to_string(level));
    // Emptied before filling, so that a slot left over from a fuller page does not lead to an item
    // that is no longer shown.
    mSlotItems.clear();
    for (int slot = 0; slot < CatalogActivity::kItemsPerPage; ++slot)
    {
        Tab* tab = mSlotTabs[static_cast<size_t>(slot)];
        // Slots past the last item are hidden and get no entry in the map: with 5 items on the
        // page, slots 5 to 11 vanish.
        if (static_cast<size_t>(slot) >= pageItems.size())
        {
            tab->getRoot()->setVisible(false);
            continue;
        }
        const ContentTypeInfo* item = pageItems[static_cast<size_t>(slot)];
        mSlotItems[slot] = item;
        tab->getRoot()->setVisible(true);
        VelGui::Element* root = tab->getRoot();
        const std::string name = slotName(slot);

        // Seed packs show the price of the chosen quantity: at 10 a pack, button 3 makes it 60.
        // All other items show the price of one.
        const int packs = isFlowerPacks() ? state.getPackCount() : 1;
        VelGui::setElementText(root->findChild(name + "_val", true, false), std::to_string(item->price * packs));

        VelGui::Element* sex = mDetails[static_cast<size_t>(slot)];
        // Asked only among the corral animals; elsewhere the picture is hidden without a lookup.
        const std::string sexIcon = state.getSection() == TC_CORRAL ? CatalogActivity::getSexIconName(item) : "";
        if (!sexIcon.empty())
            VelGui::toPictureElement(sex)->setPicture(sexIcon.c_str());
        sex->setVisible(!sexIcon.empty());

        VelGui::toPictureElement(root->findChild(name + "_item", true, false))
            ->setPicture(TileContentCommon::getIconName(item).c_str());

        std::vector<VelGui::PictureElement*> grades;
        for (int k = 1; k <= 3; ++k)
            grades.push_back(VelGui::toPictureElement(root->findChild(name + "_grd" + std::to_string(k), true, false)));
        // Set for all three pictures each time, since the slots are reused by sections with and
        // without grades.
        for (VelGui::PictureElement* grade : grades)
            grade->setVisible(!gradeKind.empty());
        if (!gradeKind.empty())
            VelGui::setLevelPictures(gradeNames, grades, activity->getItemGrade(item));

        mLocks[static_cast<size_t>(slot)]->setVisible(activity->isLockedByRank(item));
        mLocks2[static_cast<size_t>(slot)]->setVisible(false);
    }
}

// Fixed buttons are handled first, then the range of section tags, and whatever is left is taken
// as a slot. Each path that stays in the window ends in a refresh.
void CatalogWidget::onControlClicked(VelGui::Control* control)
{
    CatalogState& state = *mpCatalogState;
    const int tag = control->getTag();
    switch (tag)
    {
    case CB_Buy:
        buy();
        return;
    case CB_Num1:
    case CB_Num2:
    case CB_Num3:
        selectQuantity(tag);
        return;
    case CB_Clear:
        clear();
        return;
    case CB_Close:
        close();
        return;
    case CB_PrevPage:
    case CB_NextPage:
        state.page += tag == CB_PrevPage ? -1 : 1;
        // The chosen item belongs to the page being left, so it is dropped, and the slots are
        // enabled again because none of them is chosen now.
        state.item = nullptr;
        for (Tab* slot : mSlotTabs)
            slot->setEnabled(true);
        refresh();
        return;
    default:
        break;
    }
    if (tag >= CB_SectionFirst && tag <= CB_SectionLast)
    {
        // Other sections leave the flag as it was, since it counts only in the flower beds.
        if (tag == kFlowersTag)
            state.flowers = true;
        else if (tag == kDecorationsTag)
            state.flowers = false;
        state.selectSection(sectionOfTag(tag));
        state.page = 1;
        // Without this the details and the buy button would still refer to an item of the former
        // section.
        state.item = nullptr;
        refresh();
        return;
    }
    QOR_ASSERT(mpCatalogState->isSectionSelected() && tag >= CB_CatStart);
    mpLastClickedSlot = control;
    state.item = getSlotItem(tag - CB_CatStart);
    refresh();
}

void CatalogWidget::selectQuantity(int button)
{
    QOR_ASSERT(button >= 1 && button <= 3);
    mpCatalogState->quantityButton = button;
    // Puts the last clicked slot back into its disabled state, as the other chosen tabs have,
    // after a click on a quantity.
    if (mpLastClickedSlot)
        mpLastClickedSlot->setEnabled(false);
    refresh();
}

void CatalogWidget::buy()
{
    CatalogState& state = *mpCatalogState;
    // A target that already holds a choice is asked about first; the dialog's yes then comes back
    // through perform with a count of 1. Corrals and purchases without a target go on directly.
    if (state.activity->needsChangeConfirmation())
    {
        state.activity->askBuyConfirmation(mpBuyDialog.get(), state.item);
        refresh();
        return;
    }
    // The pack count applies to flowers only. A quantity chosen earlier must not multiply the
    // purchase of another item.
    perform(true, isFlowerPacks() ? state.getPackCount() : 1);
}

void CatalogWidget::clear()
{
    TileContentInfoActivity& target = mpCatalogState->activity->getTileContentActivity();
    // Only existing content is worth a question; otherwise the target is cleared at once.
    if (target.getTarget() && target.hasContent())
    {
        target.askDestroyConfirmation(mpDestroyDialog.get(),
                                      mpCatalogState->activity->getFarm()->getInterface()->getUIActivityFactory());
        refresh();
        return;
    }
    perform();
}

void CatalogWidget::perform(bool closeAfter, int count)
{
    CatalogState& state = *mpCatalogState;
    QOR_ASSERT(state.activity);
    // Held in a local variable so that the purchase and the notice name the same item, even if the
    // state changes in between.
    const ContentTypeInfo* item = state.item;
    state.activity->buy(item, count);
    // Sent before the window closes, so listeners hear of the purchase before onCatalogClosed. For
    // flowers the amount is in seeds: 6 packs are reported as 60.
    notifyItemBought(item, CatalogActivity::getBoughtAmount(item, count));
    if (closeAfter)
        close();
}

// Reached directly from clear or from the dialog's yes. As with a purchase, the listeners are told
// before the window closes.
void CatalogWidget::perform()
{
    CatalogActivity* activity = mpCatalogState->activity;
    QOR_ASSERT(activity);
    activity->getTileContentActivity().destroy(activity->getFarm());
    notifyContentCleared();
    close();
}

} // namespace Game
