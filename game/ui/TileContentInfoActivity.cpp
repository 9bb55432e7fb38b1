/*
 * Answers what the tile-content window and the catalog ask about one target. Apart from the farm
 * pointer it keeps just the destruction record, and reads the kind, item, fitness and growth anew
 * from the target on each call. Those queries go through content(), which asserts a target;
 * canClear() and getClearDisabledReason() read the pointer themselves and accept null. The refunds
 * are the exception: they are worked out when the record is built, and destroy() goes through that
 * same record.
 */
#include "game/ui/TileContentInfoActivity.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalWork.h"
#include "game/content/AnimalHome.h"
#include "game/content/PlanTileSet.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "game/ui/DestructionRecord.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Game
{

namespace
{

const float kPercent = 100.0f;

/// The work that builds a content or clears wild land: while it runs the plan stays.
bool isBuildOrClearWork(int workType)
{
    // Other work falls to the default, W_MAINTAIN_COOP included, so a keeper at a coop does not by
    // himself block clearing.
    switch (workType)
    {
    case W_BUILD_CORRAL:
    case W_BUILD_COOP:
    case W_BUILD_ORCHARD:
    case W_BUILD_PATCH:
    case W_BUILD_FIELD:
    case W_CLEAR_TREES_WILD:
    case W_CLEAR_STONES_WILD:
        return true;
    default:
        return false;
    }
}

/// A worker is at the corral's animals, or on his way to one of them.
bool isHerdTended(const TileContent& corral)
{
    // The cast doubles as the kind check: a content that is no AnimalHome has no herd and counts
    // as untended.
    const AnimalHome* home = dynamic_cast<const AnimalHome*>(&corral);
    if (!home)
        return false;
    std::vector<Animal*> herd;
    home->collectAnimals(herd, false);
    // The lock counts even before the work is in progress, which covers a worker still walking. An
    // animal without a work object is passed over, locked or not, and an empty herd gives false.
    return std::any_of(herd.begin(), herd.end(), [](const Animal* animal) {
        const AnimalWork* work = animal->getAnimalWork();
        return work && (work->isInProgress() || animal->isLocked());
    });
}

/// The plan's construction or clearing has a worker at it.
bool isBuildOrClearRunning(const TileContent& content)
{
    // Plan, workplace and job may each be absent, and a null is carried down the chain. A job
    // therefore implies a workplace, which makes the dereference in the return valid. A posted job
    // without workers does not count, so it leaves the content clearable.
    const TileContentPlan* plan = content.getPlan();
    const Workplace* workplace = plan ? plan->getWorkplace() : nullptr;
    const Job* job = workplace ? workplace->getJob() : nullptr;
    return job && isBuildOrClearWork(job->getWorkType()) && !workplace->getWorkers().empty();
}

} // namespace

TileContentInfoActivity::TileContentInfoActivity(Farm* farm, TileContent* pContent) : mpFarm(farm)
{
    QOR_ASSERT(pContent);
    QOR_ASSERT(mpFarm);
    // The target is dereferenced for both refunds, so its assert has to come first. The record
    // receives plain amounts as they stand at this moment.
    mpRecord =
        std::make_shared<DestructionRecord>(pContent, computePlanRefund(*pContent), computeCoopRefund(*pContent));
}

void TileContentInfoActivity::setContent(TileContent* pContent)
{
    QOR_ASSERT(pContent);
    // A new record replaces the old one instead of being written into it: a dialog still sharing
    // the old record keeps the target and refunds it was asked about.
    mpRecord =
        std::make_shared<DestructionRecord>(pContent, computePlanRefund(*pContent), computeCoopRefund(*pContent));
}

TileContentInfoActivity::TileContentInfoActivity(Farm* farm, std::shared_ptr<DestructionRecord> record)
    : mpFarm(farm), mpRecord(std::move(record))
{
    QOR_ASSERT(mpFarm);
    // Checks the member, because the parameter is empty once it has been moved from.
    QOR_ASSERT(mpRecord);
}

TileContentInfoActivity::~TileContentInfoActivity() = default;

int TileContentInfoActivity::computePlanRefund(const TileContent& content)
{
    const TileContentPlan* plan = content.getPlan();
    if (!plan)
        return 0;
    // The price comes from a tile set rebuilt from the plan's kind and its current tiles, so it
    // follows the plan's present extent. A price of 25 refunds 12.
    return PlanTileSet(plan->getType(), plan->getTiles()).getPrice() / 2;
}

int TileContentInfoActivity::computeCoopRefund(const TileContent& content)
{
    if (!TileContent::isCoop(&content))
        return 0;
    // A coop may lack properties, or have them without a flock; both give 0. A flock priced 75
    // refunds 37.
    const TileContentProperties* properties = content.getProperties();
    const ContentTypeInfo* flock = properties ? properties->getItem() : nullptr;
    return flock ? flock->price / 2 : 0;
}

TileContent* TileContentInfoActivity::getTarget() const
{
    return mpRecord->getTarget();
}

const TileContent& TileContentInfoActivity::content() const
{
    const TileContent* mpContent = getTarget();
    QOR_ASSERT(mpContent);
    return *mpContent;
}

std::string TileContentInfoActivity::getTypeText() const
{
    return TextUtils::translate("plan/" + GameEnums::tileContentTypeName(content().getType()));
}

std::string TileContentInfoActivity::getNameText() const
{
    // hasItem() must be asked before getItem(), which asserts that the content has properties.
    if (hasItem())
        return TextUtils::translate("content/" + getItem()->name);
    return TextUtils::translate("planmode/tcinfo/" + GameEnums::tileContentTypeName(content().getType()));
}

std::string TileContentInfoActivity::getInfoText() const
{
    const TileContentType type = content().getType();
    // The missing item is handled first, so a park without one gets its kind's text; once it has
    // an item, it shows the common parks' text whichever item that is.
    if (!hasItem())
        return TextUtils::translate("planmode/tcinfo/" + GameEnums::tileContentTypeName(type) + "/info");
    if (type == TC_PARK)
        return TextUtils::translate("win/catalog/info/parks");
    return TextUtils::translate("content/" + getItem()->name + "/info");
}

bool TileContentInfoActivity::hasItem() const
{
    const TileContentProperties* properties = content().getProperties();
    // Properties can exist without an item, so both are tested; either one missing means nothing
    // was chosen.
    return properties && properties->getItem();
}

std::string TileContentInfoActivity::getKeeperWaitKey() const
{
    const TileContentPlan* plan = content().getPlan();
    const Workplace* place = plan ? plan->getWorkplace() : nullptr;
    const Job* job = place ? place->getJob() : nullptr;
    // A worker assigned to the visit ends the wait, even if he has not arrived. A maintenance job
    // under any name key other than the egg visit's is taken for feeding.
    if (!job || job->getWorkType() != W_MAINTAIN_COOP || !place->getWorkers().empty())
        return "";
    return job->getNameKey() == JobFactory::kEggVisitNameKey ? "hint/coop/waiteggs" : "hint/coop/waitfeed";
}

bool TileContentInfoActivity::isWithoutCrop() const
{
    const TileContentType type = content().getType();
    return (type == TC_FIELD || type == TC_PATCH) && !hasItem();
}

bool TileContentInfoActivity::isWaitingForWeeding() const
{
    const TileContent& patch = content();
    // Stricter than isWithoutCrop(): the patch must have no properties at all, not merely no item.
    return patch.getType() == TC_PATCH && patch.isOperational() && !patch.getProperties() &&
           patch.acceptsProperties() && patch.isWeedy();
}

std::string TileContentInfoActivity::getSowingText() const
{
    const TileContentType type = content().getType();
    if ((type != TC_FIELD && type != TC_PATCH) || !hasItem())
        return "";
    const int whole = TileContentCommon::getSowingCount(getItem());
    // hasItem() above guarantees the properties. With 7 sown of 24 the text is given "7" and "24";
    // at 24 or more it stays empty.
    const int sown = content().getProperties()->mAmount;
    if (sown >= whole)
        return "";
    return TextUtils::translateWithValues("hint/sown/" + GameEnums::tileContentTypeName(type),
                                          {{"$SOWN", std::to_string(sown)}, {"$COUNT", std::to_string(whole)}});
}

const ContentTypeInfo* TileContentInfoActivity::getItem() const
{
    const TileContent* mpContent = &content();
    // Properties alone do not promise an item: the result is still null when they hold none, so
    // callers test hasItem() first.
    QOR_ASSERT(mpContent->getProperties());
    return mpContent->getProperties()->getItem();
}

int TileContentInfoActivity::getItemLevel() const
{
    return hasItem() ? getItem()->home : 0;
}

bool TileContentInfoActivity::getIconName(std::string& name) const
{
    if (!hasItem())
        return false;
    // The name is written just on success; without an item the caller's string keeps its old
    // value.
    name = TileContentCommon::getIconName(getItem());
    return true;
}

bool TileContentInfoActivity::isFitnessDisplayed() const
{
    // A maximum of 0 marks a content that keeps no fitness; getFitness() must not be called for
    // it.
    return content().getMaxFitness() != 0;
}

int TileContentInfoActivity::getFitnessCapacity() const
{
    return content().getMaxFitness();
}

int TileContentInfoActivity::getFitness() const
{
    QOR_ASSERT(isFitnessDisplayed());
    return content().getFitness();
}

bool TileContentInfoActivity::hasFitnessRecord() const
{
    return hasItem() && getItem()->getYieldInfo() != nullptr;
}

int TileContentInfoActivity::getProgressPercent() const
{
    const TileContentProperties* properties = content().getProperties();
    if (!properties)
        return 0;
    // A yield factor of 1.305 gives 130. There is no cap here, since the text shows values above
    // 100; the bar caps its own share.
    return static_cast<int>(std::floor(properties->mYieldFactor * kPercent));
}

float TileContentInfoActivity::getProgressBarFill() const
{
    // 130 percent is cut to 100 and fills 1.0; 45 percent fills 0.45.
    return static_cast<float>(std::min(getProgressPercent(), static_cast<int>(kPercent))) / kPercent;
}

std::string TileContentInfoActivity::getProgressText() const
{
    return std::to_string(getProgressPercent()) + "%";
}

bool TileContentInfoActivity::canClear() const
{
    // Taken from getTarget() and not content(), because a null target is a valid state here and
    // must not assert.
    const TileContent* target = getTarget();
    if (!target)
        return false;
    // The herd check is for corrals alone; the job check below applies to every kind, so a corral
    // has to pass both.
    if (target->getType() == TC_CORRAL && isHerdTended(*target))
        return false;
    return !isBuildOrClearRunning(*target);
}

bool TileContentInfoActivity::getClearDisabledReason(std::string& text, bool browsing) const
{
    if (!getTarget())
        return false;
    if (browsing)
    {
        text.clear();
        return false;
    }
    if (!canClear())
        text = TextUtils::translate("win/catalog/clear/disabled_reason");
    // True does not mean that the text was filled: for a clearable target it is left as it came.
    // Ask canClear() first, or pass in an empty string.
    return true;
}

bool TileContentInfoActivity::hasContent() const
{
    return mpRecord->hasContent();
}

void TileContentInfoActivity::askDestroyConfirmation(DialogListener* listener, UIActivityFactory* factory) const
{
    mpRecord->askDestroyConfirmation(listener, factory);
}

void TileContentInfoActivity::destroy(Farm* pFarm)
{
    // The farm used is the argument, not mpFarm; the window passes getFarm(). Afterwards the
    // target may be null, so queries that go through content() must not follow.
    mpRecord->destroy(pFarm);
}

} // namespace Game
