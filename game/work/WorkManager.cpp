#include "game/work/WorkManager.h"

#include "game/work/Kitchen.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>

namespace Game
{

WorkManager::WorkManager(Farm* farm, RouteManager* routes, PickableRegistry* picking, TalkBubbles* bubbles)
    : mpFarm(farm), mpRoutes(routes), mpPicking(picking), mpBubbles(bubbles)
{
}

WorkManager::~WorkManager()
{
    for (Worker* worker : mWorkers)
        delete worker;
    for (Workplace* workplace : mWorkplaces)
        delete workplace;
}

Workplace* WorkManager::createWorkplace(int /*type*/, Ogre::SceneNode* /*node*/)
{
    return nullptr;
}

JobIcon* WorkManager::createJobIcon(Workplace* /*workplace*/, Ogre::SceneNode* /*node*/)
{
    return nullptr;
}

void WorkManager::createQueryIcon(Workplace* /*workplace*/) {}

void WorkManager::removeWorkplace(Workplace* /*wp*/) {}

bool WorkManager::hasWorkplace(const Workplace* /*workplace*/) const
{
    return false;
}

void WorkManager::keepSavedWorkplaces(std::list<Workplace*>& /*workplaces*/) {}

void WorkManager::restoreWorkplaces() {}

Workplace* WorkManager::findWorkplaceNear(const Ogre::Vector2& /*position*/, float /*distance*/,
                                          int /*workType*/) const
{
    return nullptr;
}

void WorkManager::setJobIconsVisible(bool shown)
{
    mJobIconsShown = shown;
}

Worker* WorkManager::createWorker(CharacterTraits* /*traits*/, Character* /*character*/)
{
    return nullptr;
}

void WorkManager::removeWorker(Worker* /*worker*/, bool /*keepTraits*/) {}

void WorkManager::dismissLabourers() {}

Worker* WorkManager::findWorkerByTraits(const CharacterTraits* /*traits*/) const
{
    return nullptr;
}

Worker* WorkManager::getNextWorker(Worker* /*worker*/) const
{
    return nullptr;
}

Worker* WorkManager::getPreviousWorker(Worker* /*pWorker*/) const
{
    return nullptr;
}

Worker* WorkManager::getNextSelectableWorker(Worker* /*worker*/) const
{
    return nullptr;
}

int WorkManager::countGrownWorkers() const
{
    return 0;
}

Worker* WorkManager::findClosestWorker(const Worker* /*worker*/, float* /*pClosestDist*/, int /*stateKind*/) const
{
    return nullptr;
}

Worker* WorkManager::findClosestWalkingWorker(const Worker* /*worker*/, float* /*pClosestDist*/) const
{
    return nullptr;
}

bool WorkManager::hasWorkingWorker() const
{
    return false;
}

bool WorkManager::canWorkerDoJob(Worker* /*worker*/, Job* /*job*/, std::string& /*reason*/) const
{
    return false;
}

void WorkManager::resetDay() {}

void WorkManager::wakeWorkers() {}

void WorkManager::step() {}

void WorkManager::update(float /*dt*/) {}

void WorkManager::setKitchen(Kitchen* kitchen)
{
    mpKitchen.reset(kitchen);
}

template <class Archive>
void WorkManager::serialize(Archive& archive, unsigned int /*version*/)
{
    archive& boost::serialization::make_nvp("workplaces", mWorkplaces);
}

template void WorkManager::serialize(boost::archive::text_oarchive&, unsigned int);
template void WorkManager::serialize(boost::archive::text_iarchive&, unsigned int);
template void WorkManager::serialize(boost::archive::binary_oarchive&, unsigned int);
template void WorkManager::serialize(boost::archive::binary_iarchive&, unsigned int);
template void WorkManager::serialize(boost::archive::xml_oarchive&, unsigned int);
template void WorkManager::serialize(boost::archive::xml_iarchive&, unsigned int);

} // namespace Game
