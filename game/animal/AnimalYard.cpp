/*
 * Keeps the animals of one yard in groups and lets affectors act on them. addAnimal puts an animal
 * into the group named after its class, which must have been added before; the animal count and
 * the dummy list mirror the groups and have to change along with them. An update moves the animals
 * first, then the affectors and worker repulsors, and finally compares positions to tell the
 * animals what they have entered or left. Groups own their animals, but removeAnimal hands one
 * back alive.
 */
#include "game/animal/AnimalYard.h"

#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Animal.h"
#include "game/animal/Boundary.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{
int gNextGroupId = 0; ///< never reset: group ids stay unique for the whole process
}

AnimalGroup::AnimalGroup(const std::string& name) : mId(gNextGroupId++), mName(name) {}

AnimalGroup::~AnimalGroup()
{
    // The animals are deleted directly and not through destroyAnimal, so a workplace still held is
    // not given back; the work's destructor merely takes itself off as listener.
    for (Animal* animal : mAnimals)
        delete animal;
}

void AnimalGroup::addAnimal(Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    mAnimals.push_back(pAnimal);
    pAnimal->setGroup(this);
}

bool AnimalGroup::removeAnimal(Animal* pAnimal)
{
    const auto it = std::find(mAnimals.begin(), mAnimals.end(), pAnimal);
    if (it == mAnimals.end())
        return false;
    // The animal is taken out but not deleted: from here on the caller has to look after it. An
    // animal that is not in this group is left untouched.
    mAnimals.erase(it);
    pAnimal->setGroup(nullptr);
    return true;
}

void AnimalGroup::deleteAllAnimals()
{
    std::vector<Animal*> animals;
    // The list is emptied before the first animal goes. If destroyAnimal leads back to
    // removeAnimal, the animal is no longer found there, and the loop over the local copy is not
    // disturbed.
    animals.swap(mAnimals);
    for (Animal* animal : animals)
        destroyAnimal(animal);
}

Ogre::Vector2 AnimalGroup::getCentre() const
{
    const size_t size = mAnimals.size();
    // An empty group has no centre, and the sum would be divided by zero. Animals at (0, 0) and
    // (4, 2) give (2, 1).
    QOR_ASSERT_MSG(size != 0, "size != 0");
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    for (const Animal* animal : mAnimals)
        sum += animal->getPosition();
    return sum / static_cast<float>(size);
}

void AnimalGroup::update(float dt)
{
    // The list itself is walked, so an animal's update must not add animals to this group or
    // remove them from it.
    for (Animal* animal : mAnimals)
        animal->update(dt);
}

Steerable* AnimalGroup::getBody(size_t index) const
{
    // The index must be below the number of animals; it is not checked.
    return mAnimals[index];
}

void AnimalGroup::processAffectors(AnimalGroup* pAnimalGroup, AffectorManager* pAffectors)
{
    QOR_ASSERT_MSG(pAnimalGroup && pAffectors, "pAnimalGroup && pAffectors");
    for (const std::unique_ptr<Affector>& owned : pAffectors->getAffectors())
    {
        Affector* affector = owned.get();
        // Dead affectors still in the list are walked too, so that animals holding them let go of
        // them.
        const bool alive = affector->isAlive();
        for (Animal* animal : pAnimalGroup->mAnimals)
        {
            const Ogre::Vector2& position = animal->getPosition();
            // Squared values are compared, which saves the root, and the edge counts as inside: at
            // a radius of 5, an animal 3 and 4 units away gives 25 <= 25.
            const bool inside = position.squaredDistance(affector->getPosition()) <= affector->getRadiusSquared();
            AffectorProcessor& processor = animal->getAffectorProcessor();
            AffectorReceiverListener* listener = animal->getAffectorListener();
            // An animal with a brain must have a listener; without a brain a null listener is
            // accepted and passed on.
            QOR_ASSERT_MSG(listener || !animal->getBrain(), "pListener");
            // The processor remembers what the animal is in, so it is called on a change alone:
            // leaving or the affector's death removes, entering a live one adds, and an animal
            // that stays in or out causes no call.
            if (processor.isInAffector(affector))
            {
                if (!(alive && inside))
                    processor.removeAffector(affector, position, listener, animal->getId());
            }
            else if (alive && inside)
            {
                processor.addAffector(affector, position, listener, animal->getId());
            }
        }
    }
}

void AnimalGroupManager::addGroup(AnimalGroup* pAnimalGroup)
{
    QOR_ASSERT_MSG(pAnimalGroup, "pAnimalGroup");
    // The manager owns the group from here on and deletes it in clear or with itself.
    mGroups.emplace_back(pAnimalGroup);
}

AnimalGroup* AnimalGroupManager::findGroup(const std::string& name) const
{
    // Names are not checked for duplicates when groups are added; of two equal ones the first
    // added is found.
    for (const std::unique_ptr<AnimalGroup>& group : mGroups)
        if (group->getName() == name)
            return group.get();
    return nullptr;
}

void AnimalGroupManager::addRelation(int id, const GroupRelation& relation)
{
    // A relation can be set once per id; a second one fails the assertion instead of replacing the
    // first.
    QOR_ASSERT_MSG(mGroupRelationMap.find(id) == mGroupRelationMap.end(),
                   "mGroupRelationMap.find(id) == mGroupRelationMap.end()");
    mGroupRelationMap[id] = relation;
}

const GroupRelation* AnimalGroupManager::findRelation(int id) const
{
    if (mGroupRelationMap.empty())
        return nullptr;
    const auto it = mGroupRelationMap.find(id);
    // The pointer leads into the map, so it must not be kept beyond clear.
    return it == mGroupRelationMap.end() ? nullptr : &it->second;
}

void AnimalGroupManager::clear()
{
    mGroupRelationMap.clear();
    mGroups.clear();
}

// The affector manager is given the boundary, so mpBoundary must be declared before it in the
// class: members are built in the order of declaration, not of this list. A null work manager
// makes a yard that ignores workers.
AnimalYard::AnimalYard(AnimalHome* pAnimalHome, const WorkManager* pWorkManager)
    : mpBoundary(new Boundary)
    , mpAffectorManager(new AffectorManager(mpBoundary.get(), pWorkManager))
    , mpAnimalGroupManager(new AnimalGroupManager)
    , mpAnimalHome(pAnimalHome)
    , mFollowsWorkers(pWorkManager != nullptr)
{
}

AnimalYard::~AnimalYard()
{
    // The animals go before the affectors they may still hold.
    mpAnimalGroupManager.reset();
    // Reset here so that it goes before the boundary it was given.
    mpAffectorManager.reset();
}

void AnimalYard::addAnimal(Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    AnimalGroup* pAnimalGroup = mpAnimalGroupManager->findGroup(pAnimal->getClassName());
    QOR_ASSERT_MSG(pAnimalGroup, "pAnimalGroup");
    pAnimalGroup->addAnimal(pAnimal);
    ++mAnimalCount;
    pAnimal->setYard(this);
    if (pAnimal->usesDummy())
    {
        Dummy* pDummy = pAnimal->getDummy();
        QOR_ASSERT_MSG(pDummy, "pDummy");
        mDummies.push_back(pDummy);
    }
    refreshHomeQueryIcon();
}

void AnimalYard::removeAnimal(Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    AnimalGroup* pAnimalGroup = mpAnimalGroupManager->findGroup(pAnimal->getClassName());
    QOR_ASSERT_MSG(pAnimalGroup, "pAnimalGroup");
    // The count drops only if the group really held the animal. During deleteAllAnimals the groups
    // are already emptied and the count is 0, so a removal coming back here cannot take it below
    // zero.
    if (pAnimalGroup->removeAnimal(pAnimal))
        --mAnimalCount;
    pAnimal->setYard(nullptr);
    // The yard's affectors may die while the animal is elsewhere: it must not
    // keep pointers to them.
    pAnimal->getAffectorProcessor().clear();
    if (pAnimal->usesDummy())
    {
        Dummy* pDummy = pAnimal->getDummy();
        QOR_ASSERT_MSG(pDummy, "pDummy");
        const auto it = std::find(mDummies.begin(), mDummies.end(), pDummy);
        // The dummy may already be gone from the list, since deleteAllAnimals clears it before the
        // animals go.
        if (it != mDummies.end())
            mDummies.erase(it);
    }
    refreshHomeQueryIcon();
}

void AnimalYard::refreshHomeQueryIcon()
{
    // A home that is null or no TileContent has no icon to refresh and is passed over.
    if (TileContent* content = dynamic_cast<TileContent*>(mpAnimalHome))
        content->refreshQueryIcon();
}

void AnimalYard::update(float dt, const WorkerSightings* workers)
{
    // The assertion's text is fixed as it stands.
    // clang-format off
    QOR_ASSERT(mpAffectorManager&&mpAnimalGroupManager&&mpAnimalHome&&mpBoundary);
    // clang-format on
    // Most yards of a large farm stand empty: nothing in them moves, so their
    // groups are not walked every frame.
    if (mAnimalCount == 0 && mpAffectorManager->getAffectors().empty())
        return;
    bool holdsAnimals = false;
    for (const std::unique_ptr<AnimalGroup>& group : mpAnimalGroupManager->getGroups())
    {
        group->update(dt);
        holdsAnimals = holdsAnimals || !group->getAnimals().empty();
    }
    // A yard without animals still gets here while it has affectors, so these go on being updated.
    mpAffectorManager->update(dt);
    // The repulsors only move animals: an empty yard of a large farm leaves
    // them where they were, and the first pass after an animal comes in
    // brings them up to date before it reaches the animal.
    if (!holdsAnimals)
        return;
    // A yard made without a work manager takes neither branch, even when sightings are given.
    if (mFollowsWorkers && workers)
        mpAffectorManager->updateWorkerRepulsors(*workers);
    else if (mFollowsWorkers)
        mpAffectorManager->updateWorkerRepulsors();
    // This pass comes last so that it sees this frame's positions of both the animals and the
    // affectors.
    for (const std::unique_ptr<AnimalGroup>& group : mpAnimalGroupManager->getGroups())
        AnimalGroup::processAffectors(group.get(), mpAffectorManager.get());
}

void AnimalYard::addAffector(AnimalYard* pAnimalYard, Affector* pAffector)
{
    QOR_ASSERT_MSG(pAnimalYard && pAffector, "pAnimalYard && pAffector");
    pAnimalYard->mpAffectorManager->addAffector(pAffector);
}

void AnimalYard::setAnimalsVisible(AnimalYard* pAnimalYard, bool visible)
{
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    std::vector<Animal*> animals;
    // With false the list also takes in animals without traits, so none stays behind in the old
    // visibility.
    pAnimalYard->collectAnimals(animals, false);
    for (Animal* animal : animals)
        animal->setVisible(visible);
}

void AnimalYard::deleteAllAnimals()
{
    // The dummies go with their animals.
    mDummies.clear();
    // Set to zero before the groups delete their animals; removals coming back to this yard then
    // find nothing to subtract. The groups themselves stay and can be filled again.
    mAnimalCount = 0;
    for (const std::unique_ptr<AnimalGroup>& group : mpAnimalGroupManager->getGroups())
        group->deleteAllAnimals();
}

void AnimalYard::clearGroups()
{
    mDummies.clear();
    mAnimalCount = 0;
    // The groups go as well, and their destructors delete the animals directly. New groups must be
    // added before addAnimal can be used again.
    mpAnimalGroupManager->clear();
}

// The animals are appended and the vector is not cleared, so one list can gather several yards.
// The pointers stay owned by the groups.
void AnimalYard::collectAnimals(std::vector<Animal*>& animals, bool withTraitsOnly) const
{
    for (const std::unique_ptr<AnimalGroup>& group : mpAnimalGroupManager->getGroups())
        for (Animal* animal : group->getAnimals())
            if (!withTraitsOnly || animal->getTraits())
                animals.push_back(animal);
}

} // namespace Game
