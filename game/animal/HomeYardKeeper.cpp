/*
 * Answers the homes' requests about their yards while keeping no yard data of its own: yards come
 * from the yard manager, and work on groups, boundaries and animals is passed to the yard's own
 * parts. A yard has to be obtained first, since the other yard calls take it by reference. The ids
 * given out for new groups are what later links hunters with prey. New animals are made before a
 * place is sought, so a failed search has to undo the making.
 */
#include "game/animal/HomeYardKeeper.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/content/AnimalHome.h"
#include "qor/QorAssert.h"

#include <memory>

namespace Game
{

namespace
{
/// The yard's group of the id, or null.
AnimalGroup* findGroupById(const AnimalYard& yard, int id)
{
    // The manager's list owns the groups, so the pointer returned here is borrowed and must not
    // outlive its group.
    for (const std::unique_ptr<AnimalGroup>& group : yard.getGroupManager()->getGroups())
        if (group->getId() == id)
            return group.get();
    return nullptr;
}
} // namespace

HomeYardKeeper::HomeYardKeeper(AnimalYardManager& yardManager, YardAnimalMaker& maker, PickableRegistry& picking)
    : mYardManager(yardManager), mMaker(maker), mPicking(picking)
{
    QOR_ASSERT_MSG(!AnimalHome::getYards(), "one keeper of the homes' yards");
    AnimalHome::setYards(this);
}

HomeYardKeeper::~HomeYardKeeper()
{
    // Clears the registration only while it is still this keeper's, so another one's would stay in
    // place.
    if (AnimalHome::getYards() == this)
        AnimalHome::setYards(nullptr);
}

AnimalYard* HomeYardKeeper::findYard(const AnimalHome& home) const
{
    // The home's address is the key, here as in creation and removal, so a yard is found only
    // through the same home object.
    return mYardManager.findYard(&home);
}

AnimalYard* HomeYardKeeper::getOrCreateYard(AnimalHome& home)
{
    return mYardManager.getOrCreateYard(&home);
}

void HomeYardKeeper::removeYard(AnimalHome& home)
{
    mYardManager.removeYard(&home);
}

void HomeYardKeeper::collectAnimals(const AnimalYard& yard, std::vector<Animal*>& animals, bool withTraitsOnly) const
{
    yard.collectAnimals(animals, withTraitsOnly);
}

const std::vector<Animal*>* HomeYardKeeper::findGroupAnimals(const AnimalYard& yard, const std::string& group) const
{
    // Null means there is no such group; a group without animals gives an empty list instead.
    const AnimalGroup* pAnimalGroup = yard.getGroupManager()->findGroup(group);
    return pAnimalGroup ? &pAnimalGroup->getAnimals() : nullptr;
}

bool HomeYardKeeper::readTraits(const Animal& animal, HomeAnimalTraits& traits) const
{
    const AnimalTraits* pTraits = animal.getTraits();
    // Without traits the caller's struct is left untouched, so its contents count only after true.
    if (!pTraits)
        return false;
    traits.species = pTraits->species;
    traits.typeName = pTraits->getTypeName();
    traits.male = pTraits->sex;
    return true;
}

void HomeYardKeeper::setAnimalsVisible(AnimalYard& yard, bool visible)
{
    AnimalYard::setAnimalsVisible(&yard, visible);
}

void HomeYardKeeper::clearYard(AnimalYard& yard)
{
    yard.deleteAllAnimals();
    yard.clearGroups();
    yard.getBoundary()->clear();
}

int HomeYardKeeper::addGroup(AnimalYard& yard, const std::string& name)
{
    // The group list holds unique_ptrs, so the manager takes the new group over and nothing is
    // deleted here.
    AnimalGroup* pAnimalGroup = new AnimalGroup(name);
    yard.getGroupManager()->addGroup(pAnimalGroup);
    return pAnimalGroup->getId();
}

void HomeYardKeeper::addHunting(AnimalYard& yard, int hunterGroup, int preyGroup)
{
    const AnimalGroup* hunters = findGroupById(yard, hunterGroup);
    const AnimalGroup* prey = findGroupById(yard, preyGroup);
    QOR_ASSERT_MSG(hunters && prey, "pAnimalGroup");
    // One hunt needs two relations, one for each side. With hunters 3 and prey 5, group 3 gets 5
    // as prey and group 5 gets 3 as threat.
    GroupRelation hunting;
    hunting.preyGroups.push_back(prey);
    yard.getGroupManager()->addRelation(hunterGroup, hunting);
    GroupRelation fleeing;
    fleeing.threatGroups.push_back(hunters);
    yard.getGroupManager()->addRelation(preyGroup, fleeing);
}

void HomeYardKeeper::buildPolygonBoundary(AnimalYard& yard, const std::vector<Ogre::Vector2>& points)
{
    buildBoundaryFromPolygon(yard.getBoundary(), points);
}

void HomeYardKeeper::buildBoundaryAroundPoints(AnimalYard& yard, const std::vector<Ogre::Vector2>& points,
                                               const Ogre::Quaternion& orientation, float margin)
{
    // The Game:: is needed: the bare name would find this method and hide the free function.
    Game::buildBoundaryAroundPoints(yard.getBoundary(), points, orientation, margin);
}

void HomeYardKeeper::buildCoopBoundary(AnimalYard& yard, const Ogre::Vector2& centre,
                                       const Ogre::Quaternion& orientation, float side)
{
    Game::buildCoopBoundary(yard.getBoundary(), centre, orientation, side);
}

bool HomeYardKeeper::addNewAnimal(AnimalYard& yard, const std::string& species, const std::string& variant)
{
    Animal* pAnimal = mMaker.createAnimal(species, variant);
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    // Clear of the bodies already standing in the yard, as every other new animal is placed.
    Ogre::Vector2 position;
    if (!pAnimal->findFreePosition(&position, &yard, false))
    {
        // The animal is in no yard yet, so nothing else would destroy it.
        destroyAnimal(pAnimal);
        return false;
    }
    AnimalMoverInterface::placeAnimalInYard(pAnimal, &yard, &mPicking, position);
    return true;
}

} // namespace Game
