/*
 * Owns the building, the work manager and the prop manager, each replaced through its setter, and
 * passes on the work manager's kitchen.
 */
#include "game/work/Farm.h"

#include "game/work/Building.h"
#include "game/work/PropManager.h"
#include "game/work/WorkManager.h"

namespace Game
{

Farm::Farm() = default;

Farm::~Farm()
{
    teardown();
}

void Farm::teardown()
{
    // Props go first, the building last; a repeated call finds nothing left to delete.
    mpPropManager.reset();
    mpWorkManager.reset();
    mpBuilding.reset();
}

void Farm::setBuilding(Building* building)
{
    mpBuilding.reset(building);
}

void Farm::setWorkManager(WorkManager* manager)
{
    mpWorkManager.reset(manager);
}

void Farm::setPropManager(PropManager* manager)
{
    mpPropManager.reset(manager);
}

Kitchen* Farm::getKitchen() const
{
    return mpWorkManager ? mpWorkManager->getKitchen() : nullptr;
}

} // namespace Game
