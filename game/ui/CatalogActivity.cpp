/*
 * Answers the catalog window's questions about items and carries out its purchases. setTarget
 * works out the refunds for a content and stores them in the destruction record, and the grades,
 * checks and texts read the target back from there. The tile-content activity holds the same
 * record, so the clear button sees what setTarget wrote. Items are plain pointers into the design
 * data, which listItems filters and listPageItems cuts into pages. The buying rules are small
 * checks that canBuyHere and getBuyDisabledReason combine; buy repeats none of them, so the caller
 * has to ask first.
 */
#include "game/ui/CatalogActivity.h"

#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/play/Farm.h"
#include "game/play/PlayInterface.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/UIActivityFactory.h"
#include "game/ui/DestructionRecord.h"
#include "game/ui/TileContentInfoActivity.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Game
{

namespace
{

/// The highest soil quality and the highest grade.
const double kMaxGrade = 6.0;
/// The exponent of the soil's share for each fitness class 0..5.
const std::array<double, 6> kFitnessExponents = {0.0, 0.25, 0.5, 1.0, 1.5, 2.0};
/// Keeps a share that lands on a whole grade from rounding up past it.
const double kGradeTolerance = 1e-9;
/// A crop's work weight up to which it asks little work, and some.
const float kLittleWork = 0.1f;
const float kSomeWork = 0.2f;
/// Seed packs for the quantity buttons 1, 2 and 3.
const std::array<int, 3> kPackCounts = {1, 3, 6};
/// The dialog mode of a yes/no question.
const int kBuyQuestionDialog = 1;

// Looks the item up by name among the animal records. Null means the item has no such record,
// which isMaleRuleMet and getSexIconName take as a normal case. The pointer stays owned by the
// design data.
const AnimalInfo* findAnimalInfo(const std::string& name)
{
    const GameDesignData::AnimalInfoMap& animals = GameDesignData::single().getAnimalInfos();
    const auto it = animals.find(name);
    return it == animals.end() ? nullptr : it->second.get();
}

// For callers that deal with crops only. An item without yield info fails the assertion, so check
// isCrop before asking for a weather, fitness, work or range text.
const YieldInfo& yieldOf(const ContentTypeInfo* item)
{
    QOR_ASSERT(item && item->getYieldInfo());
    return *item->getYieldInfo();
}

} // namespace

CatalogActivity::CatalogActivity(Farm* farm, bool browsing)
    : mpFarm(farm), mBrowsing(browsing), mpRecord(std::make_shared<DestructionRecord>())
{
    QOR_ASSERT(mpFarm);
    // The record has to exist before this line, which is why the initializer list makes it. Both
    // activities then hold the same object.
    mpTileContentActivity.reset(new TileContentInfoActivity(mpFarm, mpRecord));
}

// Defaulted here and not in the header, where TileContentInfoActivity is only declared: the
// unique_ptr needs the complete type to delete it.
CatalogActivity::~CatalogActivity() = default;

// Works out everything that depends on the content once, so later changes to the content do not
// show in the refunds until this is called again. Null resets refunds and places value to 0. The
// record is assigned in place, not replaced by a new one, because the tile-content activity shares
// it.
void CatalogActivity::setTarget(TileContent* content)
{
    int planRefund = 0;
    int homeRefund = 0;
    mPlacesValue = 0;
    if (content)
    {
        planRefund = TileContentInfoActivity::computePlanRefund(*content);
        const TileContentType type = content->getType();
        if (type == TC_CORRAL)
        {
            const AnimalHome* home = dynamic_cast<const AnimalHome*>(content);
            // Integer division drops the odd unit: a herd worth 301 refunds 150. A corral content
            // that is not an AnimalHome refunds nothing here.
            homeRefund = home ? home->getAnimalsValue() / 2 : 0;
        }
        else
        {
            homeRefund = TileContentInfoActivity::computeCoopRefund(*content);
        }
        // A negative area id means there is no area to ask for a limit, so the places value keeps
        // the 0 set above.
        const int area = content->getAreaId();
        if (type != TC_CORRAL && type != TC_COOP && area >= 0)
            mPlacesValue = mpFarm->getAreaValueForType(area, type);
    }
    *mpRecord = DestructionRecord(content, planRefund, homeRefund);
}

TileContent* CatalogActivity::getTarget() const
{
    return mpRecord->getTarget();
}

int CatalogActivity::getPlanRefund() const
{
    return mpRecord->getPlanRefund();
}

int CatalogActivity::getHomeRefund() const
{
    return mpRecord->getHomeRefund();
}

// Also tells that there is a target at all: once this is true, getTarget() is not null, and the
// corral rules below rely on that.
bool CatalogActivity::isCorralTarget() const
{
    const TileContent* target = getTarget();
    return target && target->getType() == TC_CORRAL;
}

int CatalogActivity::getCash() const
{
    return mpFarm->getState()->getCash();
}

std::string CatalogActivity::getCategoryTitle(int section, bool flowers) const
{
    std::string key = "win/catalog/category/" + GameEnums::tileContentTypeName(section);
    if (section == TC_FLOWERBED)
        key += flowers ? "/flowers" : "/items";
    return TextUtils::translate(key);
}

// Replaces whatever items held. The pointers stay owned by the design data, so the list is cheap
// to build anew on each refresh.
void CatalogActivity::listItems(int section, bool flowers, std::vector<const ContentTypeInfo*>& items) const
{
    items.clear();
    for (const auto& entry : GameDesignData::single().getContentTypes())
    {
        const ContentTypeInfo* item = entry.second.get();
        if (item->home != section)
            continue;
        // The flower-bed kind is shown as two lists, and the flag sends each item to exactly one
        // of them. Other sections ignore the flowers argument.
        if (section == TC_FLOWERBED && TileContentCommon::getFlowerbedPropFlag(item) != flowers)
            continue;
        // The scenario is asked only about player content kinds; items of the remaining sections,
        // such as those that are not placed on tiles, pass without a check.
        if (TileContent::isPlayerContentType(section) && !mpFarm->getScenario().isContentPermitted(item))
            continue;
        items.push_back(item);
    }
    // The sort is stable so that recipes of equal rank keep the design data's order: ranks 3, 1, 3
    // become 1, 3, 3 with the two threes in their former order.
    if (section == TC_RECIPE)
        std::stable_sort(items.begin(), items.end(),
                         [](const ContentTypeInfo* a, const ContentTypeInfo* b) { return a->rank < b->rank; });
}

// Cuts by index: with 30 items and 12 a page, page 2 takes indexes 12 to 23 and page 3 takes 24 to
// 29. A page below 1 or past the end gives an empty list, since the start is held at 0 and the
// loop stops at both limits.
void CatalogActivity::listPageItems(const std::vector<const ContentTypeInfo*>& items, int page,
                                    std::vector<const ContentTypeInfo*>& pageItems)
{
    pageItems.clear();
    const int first = (page - 1) * kItemsPerPage;
    for (int i = std::max(first, 0); i < first + kItemsPerPage && i < static_cast<int>(items.size()); ++i)
        pageItems.push_back(items[static_cast<size_t>(i)]);
}

// Rounds up without floating point: 24 items give 35 / 12 = 2 pages, 25 give 36 / 12 = 3, and 0
// give 11 / 12 = 0.
int CatalogActivity::getPageCount(int itemCount)
{
    return (itemCount + kItemsPerPage - 1) / kItemsPerPage;
}

// The kind becomes part of the grade pictures' names, and an empty one makes the window hide the
// grades. Crops have none while browsing because their grade depends on a target's soil.
std::string CatalogActivity::getGradeKind(int section) const
{
    switch (section)
    {
    case TC_FIELD:
    case TC_PATCH:
    case TC_ORCHARD:
        return mBrowsing ? "" : "fsquality";
    case TC_COOP:
        return "animalgrade";
    case TC_RECIPE:
        return "star";
    default:
        return "";
    }
}

// Raises the soil's share of 6 to the power of the class, so a higher class suffers more from poor
// soil. On soil 3 the share is 0.5: class 1 gives 5.05, rounded up to 6, class 3 gives 3, and
// class 5 gives 1.5, rounded up to 2. Class 0 gives 6 on any soil, even 0, because pow(0, 0) is 1;
// the other classes give 0 there.
int CatalogActivity::cropGrade(int soilQuality, int fitnessClass)
{
    QOR_ASSERT(fitnessClass >= 0 && fitnessClass < static_cast<int>(kFitnessExponents.size()));
    const double share =
        std::pow(static_cast<double>(soilQuality) / kMaxGrade, kFitnessExponents[static_cast<size_t>(fitnessClass)]);
    return static_cast<int>(std::ceil(kMaxGrade * share - kGradeTolerance));
}

// Yield info decides which grade applies: without it the item's own ribbons are returned and the
// target plays no part. A crop without a target is graded as on soil 0.
int CatalogActivity::getItemGrade(const ContentTypeInfo* item) const
{
    QOR_ASSERT(item);
    const YieldInfo* yield = item->getYieldInfo();
    if (!yield)
        return item->catalogRibbons;
    const TileContent* target = getTarget();
    return cropGrade(target ? target->getFitness() : 0, yield->fitnessWeight);
}

bool CatalogActivity::getCorralAnimalCount(int& count) const
{
    return AnimalHome::getCorralAnimalCount(getTarget(), count);
}

bool CatalogActivity::getCorralCapacity(int& capacity) const
{
    return AnimalHome::getCorralCapacity(getTarget(), capacity);
}

std::string CatalogActivity::getBuyLabel() const
{
    const TileContent* target = getTarget();
    const bool sown = target && GameEnums::isFieldOrPatch(target->getType());
    return TextUtils::translate(sown ? "win/catalog/plant" : "win/catalog/buy");
}

// A corral is left out because buying adds animals to its herd and replaces nothing.
bool CatalogActivity::needsChangeConfirmation() const
{
    const TileContent* target = getTarget();
    return target && !isCorralTarget() && target->getProperties() != nullptr;
}

bool CatalogActivity::isCorralCoopOrRecipe(const ContentTypeInfo* item)
{
    return item->home == TC_CORRAL || item->home == TC_COOP || item->home == TC_RECIPE;
}

bool CatalogActivity::isParkOrFlowerbed(const ContentTypeInfo* item)
{
    return item->home == TC_FLOWERBED || item->home == TC_PARK;
}

bool CatalogActivity::isCrop(const ContentTypeInfo* item)
{
    return GameEnums::isCropContent(item->home);
}

bool CatalogActivity::isItemDisabled(const ContentTypeInfo* pItem) const
{
    QOR_ASSERT(pItem);
    return false;
}

bool CatalogActivity::isLockedByRank(const ContentTypeInfo* item) const
{
    return TileContentCommon::isLockedByRank(item, mpFarm);
}

bool CatalogActivity::canAfford(const ContentTypeInfo* item, int count) const
{
    const int money = GameEnums::isFieldOrPatch(item->home) ? mpFarm->getState()->getSpendableCash() : getCash();
    // The count is widened before the multiplication, so a large price times the count cannot
    // overflow an int. A price of 25 and a count of 6 need 150, and having exactly 150 is enough.
    return static_cast<long long>(money) >= static_cast<long long>(count) * item->price;
}

// The item is unnamed because room is counted in animals, whatever their species. Without a target
// corral there is no limit to check.
bool CatalogActivity::canPlaceInCorral(const ContentTypeInfo*, int count) const
{
    return !isCorralTarget() || AnimalHome::corralHasRoom(getTarget(), count);
}

bool CatalogActivity::corralAcceptsSpecies(const ContentTypeInfo* item) const
{
    std::string species;
    // An item without a base name has no species to compare and is accepted.
    if (!isCorralTarget() || !TileContentCommon::getItemBaseName(item, species))
        return true;
    return AnimalHome::corralAcceptsSpecies(getTarget(), species);
}

// Females and items without an animal record pass in any corral; only a male needs a look at the
// herd.
bool CatalogActivity::isMaleRuleMet(const ContentTypeInfo* item) const
{
    if (!isCorralTarget())
        return true;
    const AnimalInfo* animal = findAnimalInfo(item->name);
    return !(animal && animal->isMale) || AnimalHome::corralHasNoMale(getTarget());
}

// Cash and rank are not part of this answer, so refreshBuy tests them beside it.
bool CatalogActivity::canBuyHere(const ContentTypeInfo* item, int count) const
{
    if (!canPlaceInCorral(item, count) || !corralAcceptsSpecies(item) || !isMaleRuleMet(item))
        return false;
    const TileContent* target = getTarget();
    return !target || isCorralTarget() || target->canChangeProperties();
}

// The first rule that fails gives the text, so an item that is both too dear and locked names the
// money. The window asks after finding the purchase impossible; for an item, one of the cases
// below then applies, because they cover the same checks. With none failing the text is emptied
// and the result is still true.
bool CatalogActivity::getBuyDisabledReason(const ContentTypeInfo* item, std::string& text) const
{
    if (mBrowsing)
    {
        text.clear();
        return false;
    }
    // Tested before the item, so a busy target is explained even when nothing is chosen yet.
    const TileContent* target = getTarget();
    if (target && !isCorralTarget() && !target->canChangeProperties())
    {
        text = TextUtils::translate("win/catalog/buy/disabled/now");
        return true;
    }
    if (!item)
    {
        text = "gotta click";
        return false;
    }
    if (!canAfford(item, 1))
        text = TextUtils::translate("win/catalog/buy/disabled/money");
    else if (isLockedByRank(item))
        text = TextUtils::getRankRequiredText(item->rank);
    else if (!canPlaceInCorral(item, 1))
        text = TextUtils::translate("win/catalog/buy/disabled/space");
    else if (!corralAcceptsSpecies(item))
        text = TextUtils::translate("win/catalog/buy/disabled/other_animal");
    else if (!isMaleRuleMet(item))
        text = TextUtils::translate("win/catalog/buy/disabled/one_male");
    else
        text.clear();
    return true;
}

int CatalogActivity::getPackCount(int quantityButton)
{
    if (quantityButton < 1 || quantityButton > static_cast<int>(kPackCounts.size()))
        return 0;
    // Buttons count from 1 and the table from 0: button 3 reads index 2, which is 6 packs.
    return kPackCounts[static_cast<size_t>(quantityButton - 1)];
}

// Falls straight back to button 1, not to the next smaller one: with cash 40 and a pack price of
// 10, button 3 needs 60 and becomes 1, although the 3 packs of button 2 would cost 30. Button 1
// itself is not checked; refreshBuy has already found one pack affordable.
int CatalogActivity::fitQuantityButton(const ContentTypeInfo* pContentTypeInfo, int quantityButton) const
{
    QOR_ASSERT(pContentTypeInfo);
    if (quantityButton > 1 && !canAfford(pContentTypeInfo, getPackCount(quantityButton)))
        return 1;
    return quantityButton;
}

// Packs become seeds only for flowers: 3 packs are reported as 30, while a decoration bought once
// stays 1.
int CatalogActivity::getBoughtAmount(const ContentTypeInfo* item, int count)
{
    return TileContentCommon::getFlowerbedPropFlag(item) ? count * kSeedsPerPack : count;
}

std::string CatalogActivity::getSexIconName(const ContentTypeInfo* item)
{
    const AnimalInfo* animal = findAnimalInfo(item->name);
    if (!animal)
        return "";
    return animal->isMale ? "interface_catalogue_sex_male" : "interface_catalogue_sex_female";
}

std::string CatalogActivity::getInfoText(const ContentTypeInfo* item) const
{
    if (item->home == TC_PARK)
        return TextUtils::translate("win/catalog/info/parks");
    if (item->home == TC_FLOWERBED)
        return TextUtils::translate(TileContentCommon::getFlowerbedPropFlag(item) ? "win/catalog/info/flowers"
                                                                                  : "win/catalog/info/decos");
    QOR_ASSERT(false);
    return "";
}

std::string CatalogActivity::getRecipeEffectText(const ContentTypeInfo* content) const
{
    QOR_ASSERT(content->home == TC_RECIPE);
    const FoodTypeInfo* food = GameDesignData::single().getFoodType(content->name);
    return food->effect == FE_NONE ? "" : TextUtils::getFoodEffectText(food);
}

// The weight itself ends the translation key, so a new value in the design data needs a text of
// its own.
std::string CatalogActivity::getWeatherText(const ContentTypeInfo* item)
{
    return TextUtils::translate("win/catalog/crops/weather/" + std::to_string(yieldOf(item).weatherWeight));
}

std::string CatalogActivity::getFitnessText(const ContentTypeInfo* item)
{
    return TextUtils::translate("win/catalog/crops/fitness/" + std::to_string(yieldOf(item).fitnessWeight));
}

std::string CatalogActivity::getWorkText(const ContentTypeInfo* item)
{
    const float work = yieldOf(item).workWeight;
    if (work == 0.0f)
        return "";
    if (work <= kLittleWork)
        return TextUtils::translate("win/catalog/crops/work/1");
    if (work <= kSomeWork)
        return TextUtils::translate("win/catalog/crops/work/2");
    return TextUtils::translate("win/catalog/crops/work/3");
}

std::string CatalogActivity::getRangeText(const ContentTypeInfo* item)
{
    const YieldInfo& yield = yieldOf(item);
    // A count of 0 marks a crop with no rows or plants to multiply by, so the two figures stand
    // alone without a translated sentence.
    const int count = TileContentCommon::getSowingCount(item);
    if (count == 0)
        return std::to_string(yield.discountRevenue) + " - " + std::to_string(yield.bonusRevenue);
    // What one row or plant brings, and on a line of its own what the whole field or patch does: beside the
    // sowing cost of the whole, the row's figures alone read as a loss.
    const std::string key = "win/catalog/crops/range/" + GameEnums::tileContentTypeName(item->home);
    // Fills both lines the same way; only the key and the figures differ. With a count of 8 and a
    // revenue of 100 to 150, the first line says 100 to 150 and the second, under the "/all" key,
    // 800 to 1200.
    const auto range = [](const std::string& rangeKey, int low, int high) {
        return TextUtils::translateWithValues(rangeKey, {{"$LOW", TextUtils::formatThousandsInText(low)},
                                                         {"$HIGH", TextUtils::formatThousandsInText(high)}});
    };
    return range(key, yield.discountRevenue, yield.bonusRevenue) + "\n" +
           range(key + "/all", count * yield.discountRevenue, count * yield.bonusRevenue);
}

std::string CatalogActivity::getSowingText(const ContentTypeInfo* item)
{
    QOR_ASSERT(item);
    const int count = TileContentCommon::getSowingCount(item);
    if (count == 0)
        return "";
    return TextUtils::translateWithValues(
        "win/catalog/sowing/" + GameEnums::tileContentTypeName(item->home),
        {{"$PRICE", TextUtils::formatThousandsInText(item->price)},
         {"$COUNT", std::to_string(count)},
         {"$COST", TextUtils::formatThousandsInText(TileContentCommon::getSowingCost(item))}});
}

std::string CatalogActivity::getCashText() const
{
    return TextUtils::formatThousands(getCash());
}

// Here paid is the number of items to charge for, not a sum. It starts at count, which is also
// what seed packs without a target pay, since they skip both branches. A corral counts again from
// 0: of 3 animals with 2 placed, 2 are charged and the result is false.
bool CatalogActivity::buy(const ContentTypeInfo* pItem, int count)
{
    QOR_ASSERT(pItem);
    TileContent* target = getTarget();
    int paid = count;
    if (isCorralTarget())
    {
        AnimalFactory& factory = *mpFarm->getAnimalManager()->getFactory();
        paid = 0;
        // A failed placement does not end the loop; the remaining animals are still tried.
        for (int i = 0; i < count; ++i)
        {
            if (factory.createAnimalOfSpecies(mpFarm->getPicking(), target->getPlan(), pItem->name))
                ++paid;
        }
    }
    else if (target)
    {
        // The new choice is handed to the target, and this method keeps no pointer to it.
        TileContentProperties* choice = new TileContentProperties;
        choice->setItem(pItem);
        // A content takes a new choice only in place of none.
        target->setProperties(nullptr);
        target->setProperties(choice);
    }
    // Nothing is charged when no animal found a place. Fields and patches are left out here
    // because their cost falls due with sowing; charging now would take it twice.
    if (paid > 0 && !GameEnums::isFieldOrPatch(pItem->home))
        mpFarm->getState()->payForContent(pItem, paid);
    return paid == count;
}

// Only asks; the answer arrives at the listener's onDialogResult. The home refund is the one
// setTarget stored: a price of 500 with a refund of 120 shows 380.
void CatalogActivity::askBuyConfirmation(DialogListener* pDialogListener, const ContentTypeInfo* item) const
{
    QOR_ASSERT(pDialogListener);
    const std::string text = TextUtils::translateWithValues(
        "dialog/buy/change_brox", {{"$CASH", TextUtils::formatThousandsInText(item->price - getHomeRefund())}});
    mpFarm->getInterface()->getUIActivityFactory()->openDialog(kBuyQuestionDialog, text, pDialogListener);
}

} // namespace Game
