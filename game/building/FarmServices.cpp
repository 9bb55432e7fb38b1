/*
 * Replaces and deletes the three objects the farm owns, and finds the kitchen afresh on each call
 * through the work manager.
 */
#include "game/building/FarmServices.h"

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/PropManager.h"
#include "game/work/WorkManager.h"

namespace Game
{

FarmServices::FarmServices() = default;

FarmServices::~FarmServices()
{
    // Left to themselves the members would go in reverse order of declaration, building first and
    // props last, so the teardown is explicit.
    teardown();
}

void FarmServices::teardown()
{
    mpPropManager.reset();
    mpWorkManager.reset();
    mpBuilding.reset();
}

void FarmServices::setBuilding(Building* building)
{
    mpBuilding.reset(building);
}

void FarmServices::setWorkManager(WorkManager* manager)
{
    mpWorkManager.reset(manager);
}

void FarmServices::setPropManager(PropManager* manager)
{
    mpPropManager.reset(manager);
}

Kitchen* FarmServices::getKitchen() const
{
    return mpWorkManager ? dynamic_cast<Kitchen*>(mpWorkManager->getListener()) : nullptr;
}

} // namespace Game
