/*
 * Keeps farm areas open or locked and passes that state on to their roads, bushes, fishpond and
 * flower beds. A new farm gets its areas from createAreas; a loaded one reads them with serialize
 * or restoreArea and then needs initAreas, because an area has no manager or field set until
 * linkArea has run. The flag takes effect through Area::setUnlocked, which calls back into the
 * manager for the flower beds and the scenario's event. Clearing wild land can lead there too,
 * once the area finds that the tile held its last wild plan.
 */
#include "game/content/Area.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/work/JobFactory.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace Game
{

namespace
{
/// The area every farm starts with.
const int kFarmMainAreaId = 1;

/// The plan on the tile when it is wild land, else null.
const TileContentPlan* wildPlanOn(const Tile* tile)
{
    const TileContentPlan* plan = tile ? tile->getPlan() : nullptr;
    return plan && plan->getType() == TC_WILD ? plan : nullptr;
}
} // namespace

// --- Area -------------------------------------------------------------------

void Area::init(const AreaDefinition& definition)
{
    mId = definition.id;
    mDefinition = definition;
}

void Area::restoreState(bool unlocked, bool clearing)
{
    mUnlocked = unlocked;
    mClearing = clearing;
}

int Area::getTileContentLimit(int type) const
{
    QOR_ASSERT(mpManager != NULL);
    return mpManager->getScenario().getAreaValueForType(mId, type);
}

// The transition is worked out before the flag is overwritten: locked to open gives opened = true,
// and a second call with true gives false. The flag is stored before the manager is called, since
// onAreaUnlockChanged reads it from the area.
void Area::setUnlocked(bool unlocked)
{
    const bool opened = unlocked && !mUnlocked;
    mUnlocked = unlocked;
    QOR_ASSERT(mpManager != NULL);
    mpManager->onAreaUnlockChanged(*this, opened);
    if (mpFieldSet)
        mpManager->getTerrain().setRoadsLook(mpFieldSet, unlocked);
    if (mpBushes)
        mpBushes->setUnlocked(unlocked);
    if (mpFishpond)
        mpFishpond->setUnlocked(unlocked);
}

void Area::applyState()
{
    setUnlocked(mUnlocked);
}

void Area::unlockIfRequirementsMet(const Tile* tile)
{
    if (isLastWildTile(tile))
        setUnlocked(true);
}

// The start state is written to the flag first, so setUnlocked sees no transition. The area must
// be linked by now.
void Area::resetToStart()
{
    mUnlocked = mDefinition.unlockedAtStart;
    setUnlocked(mUnlocked);
    postClearingJobs();
}

// The wild land must already stand on the tiles: a listed tile without a wild plan is skipped,
// whereas a position for which the field set has no tile throws.
void Area::postClearingJobs()
{
    if (!isExpandable())
        return;
    QOR_ASSERT(mpFieldSet != NULL);
    for (const std::pair<int, int>& at : mDefinition.wildTiles)
    {
        Tile* tile = mpFieldSet->getTile(at.first, at.second);
        if (!tile)
            QOR_THROW("Wild tile of area " + std::to_string(mId) + " off its field set: " + std::to_string(at.first) +
                      " " + std::to_string(at.second));
        TileContentPlan* plan = const_cast<TileContentPlan*>(wildPlanOn(tile));
        if (!plan || !plan->getContent()->hasUncutTrees())
            continue;
        // Wild land keeps one job at a time: a tile already being cleared keeps its job.
        if (plan->getWorkplace()->getJob())
            continue;
        JobFactory::single().createMaintainJob(plan);
    }
}

// A plan is identified by its first tile. If the last wild plan covers tiles A and B in that
// order, A gives true and B gives false, so callers must pass the first tile. The plan may still
// be in place when this is asked.
bool Area::isLastWildTile(const Tile* tile) const
{
    if (!mpFieldSet)
        return true;
    for (const Tile* other : mpFieldSet->getTiles())
    {
        const TileContentPlan* plan = wildPlanOn(other);
        if (plan && (plan->getTiles().empty() || plan->getTiles().front() != tile))
            return false;
    }
    return true;
}

// --- AreaManager --------------------------------------------------------------

AreaManager::AreaManager(AreaScenario& scenario, Terrain& terrain, TileContentManager& contents, AreaSites* sites)
    : mScenario(scenario), mTerrain(terrain), mContents(contents), mpSites(sites)
{
}

AreaManager::~AreaManager()
{
    clear();
}

// init must come first, as linkArea looks everything up by the id, and resetToStart needs the
// links. Areas are appended, so existing ones must be cleared before a second call.
void AreaManager::createAreas()
{
    for (int id : mScenario.getAreaIds())
    {
        mAreas.emplace_back(new Area);
        Area* area = mAreas.back().get();
        area->init(mScenario.getAreaDefinition(id));
        linkArea(area);
        area->resetToStart();
    }
}

void AreaManager::initAreas()
{
    for (const std::unique_ptr<Area>& area : mAreas)
        linkArea(area.get());
}

void AreaManager::linkArea(Area* area)
{
    QOR_ASSERT(area != NULL);
    area->mpManager = this;
    area->mDefinition = mScenario.getAreaDefinition(area->mId);
    area->mpFieldSet = mTerrain.getFieldSet(area->mId);
    if (!area->mpFieldSet)
        QOR_THROW("Area without a field set: " + std::to_string(area->mId));
    // Both links are emptied first, so linking again cannot keep a site from an earlier run.
    area->mpFishpond = nullptr;
    area->mpBushes = nullptr;
    if (mpSites && area->mDefinition.hasFishpond)
        area->mpFishpond = mpSites->getFishpondOfArea(area->mId);
    if (mpSites && area->mDefinition.hasBushes)
        area->mpBushes = mpSites->getBushesOfArea(area->mId);
    area->applyState();
}

Area* AreaManager::restoreArea(int id, bool unlocked, bool clearing)
{
    mAreas.emplace_back(new Area);
    Area* area = mAreas.back().get();
    area->mId = id;
    area->restoreState(unlocked, clearing);
    return area;
}

Area* AreaManager::getArea(int id) const
{
    for (const std::unique_ptr<Area>& area : mAreas)
    {
        if (area->getId() == id)
            return area.get();
    }
    QOR_THROW("Area not found id: " + std::to_string(id));
}

Area* AreaManager::getMainArea() const
{
    return getArea(kFarmMainAreaId);
}

// Goes by id, not by position in the list: with ids 1, 2 and 3, area 2 leads to 3 and area 3 to
// null. The scenario is asked first because getArea throws for a missing id.
Area* AreaManager::getNextArea(const Area* ar) const
{
    QOR_ASSERT(ar);
    const std::vector<int> ids = mScenario.getAreaIds();
    const int next = ar->getId() + 1;
    if (std::find(ids.begin(), ids.end(), next) == ids.end())
        return nullptr;
    return getArea(next);
}

Area* AreaManager::getNextLockedArea() const
{
    for (const std::unique_ptr<Area>& area : mAreas)
    {
        if (area->isExpandable() && !area->isUnlocked())
            return area.get();
    }
    return nullptr;
}

void AreaManager::unlockIfRequirementsMet(int areaId, const Tile* tile)
{
    getArea(areaId)->unlockIfRequirementsMet(tile);
}

void AreaManager::clear()
{
    mAreas.clear();
}

// While the area is open its flower beds are unlocked on each call, including the one after
// loading; the event needs a real transition of an area that began locked.
void AreaManager::onAreaUnlockChanged(Area& area, bool opened)
{
    if (!area.isUnlocked())
        return;
    if (mpSites)
        mpSites->unlockFlowerBeds(area.getId());
    if (opened && !area.getDefinition().unlockedAtStart)
        mScenario.notifyWildCleared();
}

template <class Archive>
void Area::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    if (Archive::is_loading::value)
    {
        SavedClaims::of(archive).note(this);
        refuseNewerRecord(version, 0, "an area");
    }
    // A Boost text archive stores values by position and drops the names, so changing this order
    // would misread existing saves.
    archive& make_nvp("id", mId) & make_nvp("unlocked", mUnlocked) & make_nvp("clearing", mClearing);
}

template <class Archive>
void AreaManager::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the areas");
    using boost::serialization::make_nvp;
    std::vector<Area*> areas;
    SavedCollection<std::vector<Area*>> saved(areas);
    if (Archive::is_saving::value)
    {
        for (const std::unique_ptr<Area>& area : mAreas)
            areas.push_back(area.get());
        archive& make_nvp("areas", saved);
        return;
    }
    // The areas read are this record's, each once; a refused list frees them.
    SavedClaims& claims = SavedClaims::of(archive);
    std::vector<std::unique_ptr<Area>> loaded;
    try
    {
        archive& make_nvp("areas", saved);
        for (Area* area : areas)
        {
            if (!claims.claim(area))
                QOR_THROW("Bad saved areas: an area is missing or named twice");
            loaded.emplace_back(area);
        }
    }
    catch (...)
    {
        // Areas claimed before the failure are already in loaded and fail a second claim, so this
        // picks up just the rest; loaded then frees them as the exception leaves.
        for (Area* area : areas)
        {
            if (claims.claim(area))
                loaded.emplace_back(area);
        }
        throw;
    }
    // With scenario ids 1, 2 and 3, a list of 1, 2, 2 fails at the second 2. mAreas is still
    // untouched here, so a refused record leaves the manager as it was.
    const std::vector<int> ids = mScenario.getAreaIds();
    std::set<int> seen;
    for (const std::unique_ptr<Area>& area : loaded)
    {
        if (std::find(ids.begin(), ids.end(), area->mId) == ids.end() || !seen.insert(area->mId).second)
            QOR_THROW("Bad saved areas: area " + std::to_string(area->mId) +
                      " is not one of the scenario's or comes twice");
    }
    // Pointers to the former areas die here. The new ones have no manager yet, so initAreas must
    // run before their flags are set.
    mAreas = std::move(loaded);
}

// The archive the farm is saved in.
template void Area::serialize(boost::archive::text_oarchive&, unsigned int);
template void Area::serialize(CheckedTextIArchive&, unsigned int);
template void AreaManager::serialize(boost::archive::text_oarchive&, unsigned int);
template void AreaManager::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
