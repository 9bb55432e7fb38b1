/*
 * Replaces and releases the farm's building, work manager and prop manager, and looks the kitchen
 * up through the work manager's listener, so no separate kitchen pointer has to be kept in step.
 * The destructor runs the same teardown that can be called earlier.
 */
#include "game/building/Farm.h"

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/PropManager.h"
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
    return mpWorkManager ? dynamic_cast<Kitchen*>(mpWorkManager->getListener()) : nullptr;
}

} // namespace Game
