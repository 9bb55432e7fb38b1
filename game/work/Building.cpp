/*
 * Keeps a building's parts by id and each part's upgrade states in a list, and gives the rest of
 * the interface neutral answers. A part's levels follow the order in which its states are added,
 * so they go in lowest first, before a name is asked for by level. Position queries answer the
 * origin and yes-or-no queries false, whatever the building's state.
 */
#include "game/work/Building.h"

#include "game/entity/Door.h"
#include "game/present/Model.h"
#include "qor/QorAssert.h"

namespace Game
{

// Skeleton: filled in by the farmhouse work.

BuildingBell::BuildingBell(Ogre::Entity* bellEntity) : mpBellEntity(bellEntity), mpAnimationState(nullptr) {}
void BuildingBell::ring(float) {}
void BuildingBell::update(float) {}

BuildingPart::BuildingPart(Building* building, int id, const std::string& name, bool hasDoor, bool hasBell)
    : mpBuilding(building), mId(id), mName(name), mHasDoor(hasDoor), mHasBell(hasBell)
{
}
BuildingPart::~BuildingPart() = default;
void BuildingPart::addUpgradeState(const std::string& name, int type) { mUpgradeStates.push_back({name, type}); }
// Levels count from 1: level 1 reads entry 0, level 3 entry 2. Level 0, or a level past the last
// added state, makes at() throw std::out_of_range.
const std::string& BuildingPart::getUpgradeName(int level) const { return mUpgradeStates.at(level - 1).name; }
int BuildingPart::getLevelIndex(const std::string&) const { return 0; }
int BuildingPart::getCurrentLevel() const { return mCurrentLevel; }
// Records the name only; the current level stays as it was.
void BuildingPart::startUpgrade(const std::string& name) { mUpgradeName = name; }
void BuildingPart::upgradeTo(const std::string&, bool) {}
void BuildingPart::setDoorsOpening(float) {}
Ogre::Vector3 BuildingPart::getDoorPosition() const { return Ogre::Vector3::ZERO; }
void BuildingPart::ringBell(float) {}
void BuildingPart::update(float) {}
void BuildingPart::onFadeOutFinished(Ogre::Entity*) {}
void BuildingPart::loadState(const UpgradeState&, bool) {}
void BuildingPart::rebuildModelLists() {}

void Scaffold::forgetEntities() { mPickEntities.clear(); clearEntities(); }
bool Scaffold::intersects(const Ogre::Ray&) { return false; }
bool Scaffold::isPickable() { return false; }

Building::Building() = default;
Building::~Building() = default;
void Building::loadLayout() {}
BuildingPart* Building::getPart(int id) const
{
    const auto it = mpParts.find(id);
    // The id must belong to a part already in the map, as end() has no element to read below.
    QOR_ASSERT(it != mpParts.end());
    // The map's entry keeps ownership: the caller gets a plain pointer and must not delete it.
    return it->second.get();
}
bool Building::isMaxLevel() const { return false; }
bool Building::isUpgrading() const { return false; }
void Building::upgrade(int) {}
void Building::setLevel(int) {}
void Building::resumeUpgrade() {}
void Building::restoreWorkplace(Workplace*) {}
void Building::update(float) {}
Ogre::Vector3 Building::getDoorPosition() const { return Ogre::Vector3::ZERO; }
void Building::setDoorsOpening(float) {}
Ogre::Vector3 Building::getPosition() const { return Ogre::Vector3::ZERO; }
Ogre::Quaternion Building::getOrientation() const { return Ogre::Quaternion::IDENTITY; }
void Building::onHighlightChanged() {}
// The qualified call runs the base version directly; unqualified, it would call this override
// again without end.
void Building::setHighlighted(bool on, bool force) { ActiveEntity::setHighlighted(on, force); }
bool Building::intersects(const Ogre::Ray&) { return false; }
void* Building::getOwner() { return nullptr; }
void Building::onPartUnloading(BuildingPart*) {}
void Building::onPartLoaded(BuildingPart*) {}
void Building::onWorkerArrived(Job*, Worker*) {}
void Building::onActivityFinished(Activity*) {}
Job* Building::onJobFinished(Job*) { return nullptr; }
void Building::onWorkerAdded(int, Worker*) {}
WorkerAssignment* Building::createWorkerAssignment() { return nullptr; }
void Building::addUpgradeEntry() {}
void Building::fillBuildJob(Job*, int) {}
Ogre::SceneNode* Building::getWorkSpot(int) const { return nullptr; }
void Building::createUpgradeModel() {}

} // namespace Game
