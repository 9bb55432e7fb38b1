/*
 * Creates, restores, steps and removes the plans that occupy tiles, and passes season and cash
 * changes on to their contents. createPlans splits a request into single plans, and createPlan
 * ties tiles, content, workplace and build job together before the plan enters mPlans, the list
 * that owns it. Two further lists, mStepped and mPendingRemovals, borrow pointers from mPlans, so
 * a plan has to leave all three before it is deleted. Removal during play is deferred:
 * queueRemoval only notes the plan, and a later step hands it to removePlan once nobody works
 * there. The scenario supplies rank, cash, season and weather, and hears in return about parks,
 * unlocked areas and harvest quality.
 */
#include "game/content/TileContentManager.h"

#include "game/content/ContentScenario.h"
#include "game/content/CriticalProgressBar.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

namespace
{
const char* const kChannel = "class Game::TileContentManager";
/// Length of the corral animals' icon offset.
const float kIconOffset = 1.3f;

/// Refuses tiles that cannot take a new plan of the type, before anything is made.
void checkPlanTiles(const std::vector<Tile*>& tiles, TileContentType type)
{
    for (const Tile* tile : tiles)
    {
        if (!tile || !tile->getFieldSet())
            QOR_THROW("Tile content plan off the tile grid");
        if (tile->getPlan())
            QOR_THROW("Tile content plan over a planned tile: " + std::to_string(tile->getKey().fieldSetId) + " " +
                      std::to_string(tile->getX()) + " " + std::to_string(tile->getY()));
    }
    // The loop above has ruled out null tiles by now, so the shape test gets real tiles.
    if (!TileContentPlan::isValidShape(tiles, type))
        QOR_THROW("Tile content plan of a shape its type does not allow: " + std::to_string(type) + " over " +
                  std::to_string(tiles.size()) + " tiles");
    // The factory's create throws for such a type too, but by then a workplace would exist and
    // need undoing.
    if (!TileContentFactory::isConstructable(type))
        QOR_THROW("Unconstructable tile content type");
}
} // namespace

TileContentManager::TileContentManager(WorkManager& workManager, ContentScenario& scenario,
                                       Ogre::SceneManager* sceneManager)
    : mWorkManager(workManager), mScenario(scenario), mpFactory(new TileContentFactory(sceneManager))
{
    TileContentPlan::initShapeTemplates();
    // The pitch applies first, then the turn about Y, so -Z becomes a view direction slanting
    // down. Flattened, reversed and normalised it is about (0.5, 0, 0.866), which points back
    // towards the viewer; times 1.3 the offset is about (0.65, 0, 1.126). The height must go
    // before normalising, or the horizontal length would fall short of kIconOffset.
    const Ogre::Quaternion q = Ogre::Quaternion(Ogre::Degree(30), Ogre::Vector3::UNIT_Y) *
                               Ogre::Quaternion(Ogre::Degree(-45), Ogre::Vector3::UNIT_X);
    Ogre::Vector3 direction = q * Ogre::Vector3(0, 0, -1);
    direction.y = 0;
    direction = -direction;
    direction.normalise();
    mIconDirection = direction * kIconOffset;
}

TileContentManager::~TileContentManager()
{
    mPendingRemovals.clear();
    for (TileContentPlan* plan : mPlans)
    {
        // The work manager may outlive the plans: their workplaces forget the contents that go now.
        if (plan->getWorkplace())
            plan->getWorkplace()->setListener(nullptr);
        delete plan;
    }
    mPlans.clear();
    mStepped.clear();
    // Goes after the plans, so that the factory still exists while their destructors run.
    mpFactory.reset();
}

// Takes over the properties record. A per-tile type over five tiles gives five plans of one tile
// each; any other type, or a single tile, gives one plan over all the tiles.
std::vector<TileContentPlan*> TileContentManager::createPlans(const std::vector<Tile*>& tiles, TileContentType type,
                                                              TileContentProperties* properties, bool instant)
{
    QOR_ASSERT(!tiles.empty());
    std::unique_ptr<TileContentProperties> given(properties);
    std::vector<TileContentPlan*> plans;
    if (!TileContentPlan::isPerTileType(type) || tiles.size() < 2)
    {
        plans.push_back(createPlan(tiles, type, given.release(), instant));
        return plans;
    }
    // Every content owns its choice: the first takes the caller's record, the others copies made before any
    // content could change it.
    std::vector<std::unique_ptr<TileContentProperties>> owned;
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        // With a record and three tiles the list becomes null, copy, copy. The empty first slot is
        // filled after the loop, because the copies need the record to stay in place until then.
        if (!given)
            owned.emplace_back();
        else if (i == 0)
            owned.emplace_back(nullptr);
        else
            owned.emplace_back(new TileContentProperties(*given));
    }
    if (given)
        owned.front() = std::move(given);
    // Each record is released only for its own call, so if a call throws, the records not yet
    // handed out are still freed by the list.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        plans.push_back(createPlan({tiles[i]}, type, owned[i].release(), instant));
    return plans;
}

// Either returns a finished plan that mPlans owns, or throws with the plan and its workplace
// undone. The properties record is taken over in both cases.
TileContentPlan* TileContentManager::createPlan(const std::vector<Tile*>& tiles, TileContentType type,
                                                TileContentProperties* properties, bool instant)
{
    // Held from the start so that a refusal by checkPlanTiles frees the record.
    std::unique_ptr<TileContentProperties> props(properties);
    QOR_ASSERT(!tiles.empty());
    checkPlanTiles(tiles, type);

    std::unique_ptr<TileContentPlan> plan(new TileContentPlan);
    plan->setType(type);
    plan->setWorkplace(mWorkManager.createWorkplace(Workplace::WT_TILE_CONTENT, nullptr));
    bool built = false;
    try
    {
        plan->setTiles(tiles, type);
        TileContent* content = mpFactory->create(plan.get());
        content->setManager(this);
        if (instant)
            content->setState(true, false);
        content->initFitness(mScenario.getAreaValueForType(tiles.front()->getFieldSetId(), type));
        if (props)
            content->adoptProperties(props.release());
        // State, fitness and properties are set before this call, so the content is built with
        // them in place. False marks a new build; restorePlans passes true.
        plan->buildContent(false);
        built = true;
        // Instant contents, wild land and parks get no build job.
        if (!instant && type != TC_WILD && type != TC_PARK)
            mWorkManager.getJobFactory().createBuildJob(plan.get());
    }
    catch (...)
    {
        // The workplace goes with its entries, the plan with its content and tiles.
        if (built)
            plan->getContent()->destroy();
        mWorkManager.removeWorkplace(plan->getWorkplace());
        plan->setWorkplace(nullptr);
        plan.reset();
        throw;
    }
    // Listed only after the steps above succeeded, so no loop over mPlans meets a half-built plan.
    mPlans.push_back(plan.get());
    if (type == TC_COOP || type == TC_WILD)
        mStepped.push_back(plan.get());
    return plan.release();
}

// Removes at once, even with workers on the place; queueRemoval is the way to wait for them. The
// pointer is dead afterwards.
void TileContentManager::removePlan(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    tcplan->getContent()->destroy();
    mWorkManager.removeWorkplace(tcplan->getWorkplace());
    tcplan->setWorkplace(nullptr);
    mPlans.remove(tcplan);
    mStepped.erase(std::remove(mStepped.begin(), mStepped.end(), tcplan), mStepped.end());
    // A direct call may hit a plan that is also queued, and step would then use a deleted pointer.
    mPendingRemovals.erase(std::remove(mPendingRemovals.begin(), mPendingRemovals.end(), tcplan),
                           mPendingRemovals.end());
    // Runs after the plan has left mPlans but before the delete, since the tile is still read from
    // the plan.
    if (tcplan->getType() == TC_WILD && !tcplan->getTiles().empty())
    {
        Tile* first = tcplan->getTiles().front();
        mScenario.unlockAreaIfRequirementsMet(first->getFieldSetId(), first);
    }
    updateParkPresence(nullptr);
    delete tcplan;
}

// The plan stays in mPlans and keeps working until step removes it. Queuing it twice has no
// further effect, and a queued park stops counting as present right away.
void TileContentManager::queueRemoval(TileContentPlan* plan)
{
    QOR_ASSERT(plan);
    if (std::find(mPendingRemovals.begin(), mPendingRemovals.end(), plan) != mPendingRemovals.end())
        return;
    mPendingRemovals.push_back(plan);
    updateParkPresence(plan);
}

void TileContentManager::restorePlans()
{
    for (TileContentPlan* plan : mPlans)
    {
        // A loaded plan's content has its node already: its record needed it.
        if (!plan->getContent()->getNode())
            mpFactory->createContentNode(plan);
        plan->getContent()->setManager(this);
        plan->buildContent(true);
        plan->restoreIcons();
    }
}

// Returns the first hit in list order without comparing distances, or null when the ray meets no
// plan.
TileContentPlan* TileContentManager::pickPlan(const Ogre::Ray& ray) const
{
    for (TileContentPlan* plan : mPlans)
    {
        if (plan->intersects(ray))
            return plan;
    }
    return nullptr;
}

void TileContentManager::setContentsVisible(bool visible)
{
    for (TileContentPlan* plan : mPlans)
        plan->getContent()->setVisible(visible);
}

// One entry of the type within the farm's rank is enough, and an entry of rank equal to the farm's
// counts. Player content types need that entry to be permitted as well.
bool TileContentManager::isTypeAvailable(int type) const
{
    for (const auto& entry : GameDesignData::single().getContentTypes())
    {
        const ContentTypeInfo* item = entry.second.get();
        if (item->home != type || item->rank > mScenario.getRank())
            continue;
        if (!TileContent::isPlayerContentType(type) || mScenario.isContentPermitted(item))
            return true;
    }
    return false;
}

bool TileContentManager::isSpring() const
{
    return mScenario.getSeasonIndex() == 0;
}

int TileContentManager::getWeather() const
{
    return mScenario.getWeather();
}

void TileContentManager::payForSeed(const ContentTypeInfo* seedOf, const Ogre::Vector3& position)
{
    QOR_ASSERT(seedOf);
    mScenario.payForContentAt(seedOf, position);
}

void TileContentManager::showCriticalNotice(const Ogre::Vector3& position, const std::string& picture)
{
    mScenario.showCriticalNotice(position, picture);
}

void TileContentManager::showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture,
                                                    const std::string& text)
{
    mScenario.showCriticalNoticeWithText(position, picture, text);
}

void TileContentManager::markParkPresent()
{
    if (mHasParks)
        return;
    mScenario.setWellState(true);
    mHasParks = true;
}

// Tells the scenario only when the answer changes; mHasParks remembers what it was last told. The
// excluded plan is treated as gone though it is still listed; null excludes none.
void TileContentManager::updateParkPresence(const TileContentPlan* excluded)
{
    const bool has = std::any_of(mPlans.begin(), mPlans.end(), [excluded](const TileContentPlan* plan) {
        return plan != excluded && plan->getType() == TC_PARK;
    });
    if (has != mHasParks)
        mScenario.setWellState(has);
    mHasParks = has;
}

void TileContentManager::onSeasonStarted(const SeasonInfo& season)
{
    float sum = 0.0f;
    int count = 0;
    for (TileContentPlan* plan : mPlans)
    {
        TileContent* content = plan->getContent();
        TileContentProperties* props = content->getProperties();
        if (season.season == 1 && props)
        {
            content->recomputeYield();
            props->splitAmountByQuality();
            // Only what was sown or planted this year is a crop: a chosen but bare field keeps its item and a
            // yield factor from its fitness and the weather, and would grade a harvest it does not have.
            if (props->mAmount > 0)
            {
                // Plans weigh the same whatever their amount: factors 0.8 and 0.6 grade the
                // harvest 0.7.
                sum += props->mYieldFactor;
                ++count;
            }
        }
        content->startSeason(season);
    }
    // No crop counted (outside the summer start, or a year nothing was sown): the harvest grades lowest.
    mScenario.setHarvestQuality(count > 0 ? sum / static_cast<float>(count) : 0.0f);
}

void TileContentManager::onSeasonEnded(const SeasonInfo& season)
{
    for (TileContentPlan* plan : mPlans)
        plan->getContent()->onSeasonEnded(season);
}

void TileContentManager::onCashChanged(int delta)
{
    (void)delta;
    refreshPlantingCost();
}

void TileContentManager::refreshPlantingCost()
{
    const int cash = mScenario.getSpendableCash();
    // A farm that could pay for the dearest item at the last refresh and
    // still can has no job to flag: those posted since came unflagged. The
    // cash changes with every sale, and a large farm has many plans.
    int dearest = 0;
    for (const auto& entry : GameDesignData::single().getContentTypes())
        dearest = std::max(dearest, entry.second->price);
    // Suppose the dearest item costs 500. Going from 800 to 600 cash skips the plans; 400 walks
    // them and may set flags; a return to 700 walks them once more to clear the flags, and later
    // refreshes skip again while cash stays at 500 or above.
    const bool paysAll = cash >= dearest;
    if (paysAll && mPaidAllAtRefresh)
        return;
    mPaidAllAtRefresh = paysAll;
    for (TileContentPlan* plan : mPlans)
    {
        Workplace* workplace = plan->getWorkplace();
        Job* job = workplace ? workplace->getJob() : nullptr;
        if (!job || (job->getWorkType() != W_PLANT_PATCH && job->getWorkType() != W_SOW_FIELD))
            continue;
        const TileContentProperties* props = plan->getContent()->getProperties();
        QOR_ASSERT(props);
        // Cash equal to the price is enough, so an item of 120 is not flagged at 120 cash.
        job->setNoCash(cash < props->getItem()->price);
    }
}

void TileContentManager::step()
{
    for (auto it = mPendingRemovals.begin(); it != mPendingRemovals.end();)
    {
        TileContentPlan* plan = *it;
        if (plan->getWorkplace() && plan->getWorkplace()->getNumWorkersOnPlace() != 0)
        {
            ++it;
            continue;
        }
        // Taken out before the call because removePlan also erases the plan from this vector,
        // which would invalidate the iterator if the plan were still in it.
        it = mPendingRemovals.erase(it);
        removePlan(plan);
    }
    // Only a coop or wild land has anything to do at a step: a large farm's
    // other plans are not looked at.
    for (TileContentPlan* plan : mStepped)
    {
        TileContent* content = plan->getContent();
        if (content->getType() == TC_COOP)
            content->stepCoopClock();
        Workplace* workplace = plan->getWorkplace();
        // The empty-queue test lets at most one wild plan be queued per step: after the first, the
        // others fail it. Three idle wild plans therefore go over successive steps. Queuing leaves
        // mStepped unchanged, so this loop may go on.
        if (mPendingRemovals.empty() && content->getType() == TC_WILD && workplace && !workplace->getJob() &&
            !plan->getTiles().empty() && mScenario.isAreaExpandable(plan->getTiles().front()->getFieldSetId()))
        {
            QOR::logMessage(kChannel, "Deleting empty Wild tile.", QOR::LL_WARNING);
            queueRemoval(plan);
        }
    }
}

void TileContentManager::setProgressBarsVisible(bool shown)
{
    for (TileContentPlan* plan : mPlans)
    {
        CriticalProgressBar* bar = plan->getContent() ? plan->getContent()->getCriticalBar() : nullptr;
        if (!bar)
            continue;
        // Showing is not the mirror of hiding: it leaves the outcome to the bar's
        // refreshVisibility, while hiding switches off the node and, through the cascade flag, its
        // child nodes.
        if (shown)
            bar->refreshVisibility();
        else
            bar->getNode()->setVisible(false, true);
    }
}

} // namespace Game
