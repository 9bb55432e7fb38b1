#include "game/work/JobFactory.h"

#include "game/work/Job.h"
#include "game/work/TileContentPlan.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

namespace Game
{

JobFactory::JobFactory() = default;

JobFactory::~JobFactory() = default;

Job* JobFactory::createBuildJob(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    QOR_THROW("Not a buildable tile content!");
}

Job* JobFactory::createMaintainJob(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    QOR_THROW("Not a maintainable tile content!");
}

Job* JobFactory::createPlantJob(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    QOR_THROW("Not a plantable tile content!");
}

Job* JobFactory::createHarvestJob(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    QOR_THROW("Not a harvestable tile content!");
}

void JobFactory::prepareJob(Job* job, TileContentPlan* tcplan)
{
    QOR_ASSERT(job != NULL);
    QOR_ASSERT(tcplan != NULL);
    QOR_ASSERT(!job->hasActivities());
}

Ogre::Entity* JobFactory::createToolEntity(const std::string& toolName)
{
    (void)toolName;
    ++mToolCounter;
    return nullptr;
}

void JobFactory::destroyToolEntity(Ogre::Entity* entity)
{
    (void)entity;
}

} // namespace Game
