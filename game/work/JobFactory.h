#pragma once

#include "qor/QorSingleton.h"

#include <string>

namespace Ogre
{
class Entity;
}

namespace Game
{
class Job;
class JobSite;

/** Makes the standard jobs of planned tile contents (construction,
    maintenance, planting, harvest) and installs them on the plan's
    workplace; lays out the activities of the work types whose layout does
    not depend on the content's own state; makes and destroys the tools the
    workers carry. One per process, held by the work manager. */
class JobFactory : public QOR::Singleton<JobFactory>
{
public:
    /// The name of a coop's visit that collects the eggs besides feeding the flock.
    static const char* const kEggVisitNameKey;

    JobFactory();
    ~JobFactory();
    JobFactory(const JobFactory&) = delete;
    JobFactory& operator=(const JobFactory&) = delete;

    Job* createBuildJob(JobSite* tcplan);
    Job* createMaintainJob(JobSite* tcplan);
    Job* createPlantJob(JobSite* tcplan);
    Job* createHarvestJob(JobSite* tcplan);
    /// Adds the activities of the job's work type; asserts the job has none yet.
    void prepareJob(Job* job, JobSite* tcplan);

    /// A new entity of the tool's mesh "tool_" + name + ".mesh".
    Ogre::Entity* createToolEntity(const std::string& toolName);
    /// Destroys the tool entity; null is ignored.
    void destroyToolEntity(Ogre::Entity* entity);

private:
    int mToolCounter = 0;
};

} // namespace Game
