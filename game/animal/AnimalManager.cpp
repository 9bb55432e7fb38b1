/*
 * Keeps the farm's animals as a whole, stepping their yards, listing their traits and moving those
 * traits to and from archives. Loading only fills a list of owned records; restoreAnimals later
 * turns each record into a living animal through the factory and places it in its yard, so the
 * factory and the yard manager must be set before that. The trait list holds borrowed pointers and
 * is rebuilt from the yards when needed, except while the restoring flag is set.
 */
#include "game/animal/AnimalManager.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/building/FarmServices.h"
#include "game/content/AnimalHome.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <cstdint>
#include <set>
#include <string>

namespace Game
{

namespace
{
/// More animals than any farm keeps: a saved list longer than this is broken.
const std::uint32_t kMaxSavedAnimals = 100000;
} // namespace

AnimalManager::AnimalManager(FarmServices* pFarm) : mpFarm(pFarm)
{
    QOR_ASSERT_MSG(mpFarm, "mpFarm");
}

AnimalManager::~AnimalManager()
{
    // The order matters: the borrowed pointers go first, then the yards with their animals, and
    // the factory last. Left to the implicit destruction, members would go in reverse order of
    // declaration, which puts the factory before the yard manager.
    mTraits.clear();
    mpAnimalYardManager.reset();
    mpAnimalFactory.reset();
}

void AnimalManager::setFactory(AnimalFactory* pAnimalFactory)
{
    QOR_ASSERT_MSG(pAnimalFactory, "pAnimalFactory");
    // A factory set earlier is deleted here, so pointers obtained from getFactory before this call
    // must not be kept.
    mpAnimalFactory.reset(pAnimalFactory);
}

void AnimalManager::setYardManager(AnimalYardManager* pAnimalYardManager)
{
    QOR_ASSERT_MSG(pAnimalYardManager, "pAnimalYardManager");
    mpAnimalYardManager.reset(pAnimalYardManager);
}

void AnimalManager::update(float dt)
{
    QOR_ASSERT_MSG(mpAnimalYardManager, "mpAnimalYardManager");
    mpAnimalYardManager->update(dt);
}

void AnimalManager::collectTraits(bool storePose)
{
    // While the flag is set the list stays untouched, because the yards hold only part of the
    // animals until the restoring has finished.
    if (mRestoring)
        return;
    mTraits.clear();
    if (!mpAnimalYardManager)
        return;
    std::vector<Animal*> animals;
    for (const std::unique_ptr<AnimalYard>& yard : mpAnimalYardManager->getYards())
        yard->collectAnimals(animals, true);
    for (Animal* animal : animals)
    {
        AnimalTraits* traits = animal->getTraits();
        // The pose is written into the animal's own traits, not into a copy, so collecting with
        // storePose changes the living records.
        if (storePose)
            traits->setPose(animal->getPosition(), animal->getNode()->getOrientation());
        mTraits.push_back(traits);
    }
}

// Shared by the next and previous lookups, with a step of 1 or -1. It collects afresh first, so
// the neighbours follow the present order of yards, groups and animals.
AnimalTraits* AnimalManager::stepTraits(const Animal* pAnimal, int step)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    collectTraits(false);
    const std::vector<AnimalTraits*>& animals = mTraits;
    // With a single entry the result is the animal's own traits, without testing that the entry
    // belongs to it. An empty list goes on to the search and fails the assertion there.
    if (animals.size() == 1)
        return pAnimal->getTraits();
    const auto it = std::find(animals.begin(), animals.end(), pAnimal->getTraits());
    QOR_ASSERT_MSG(it != animals.end(), "it != animals.end()");
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(animals.size());
    // Adding the count before the remainder keeps a step back from going negative. With three
    // animals, the first one and step -1 give (0 - 1 + 3) % 3 = 2, the last; the last one and step
    // 1 give (2 + 1 + 3) % 3 = 0, the first.
    const std::ptrdiff_t index = ((it - animals.begin()) + step + count) % count;
    return animals[static_cast<size_t>(index)];
}

AnimalTraits* AnimalManager::getNextAnimalTraits(const Animal* pAnimal)
{
    return stepTraits(pAnimal, 1);
}

AnimalTraits* AnimalManager::getPreviousAnimalTraits(const Animal* pAnimal)
{
    return stepTraits(pAnimal, -1);
}

bool AnimalManager::hasAnimals()
{
    collectTraits(false);
    return !mTraits.empty();
}

void AnimalManager::setLoadedTraits(std::vector<std::unique_ptr<AnimalTraits>> traits)
{
    mLoadedTraits = std::move(traits);
}

void AnimalManager::restoreAnimals(bool restoring)
{
    QOR_ASSERT_MSG(mpFarm, "mpFarm");
    QOR_ASSERT_MSG(mpAnimalFactory && mpAnimalYardManager, "mpAnimalFactory && mpAnimalYardManager");
    mRestoring = restoring;
    // Clears the flag on every way out, including the exceptions thrown in the loop; otherwise
    // collectTraits would stay disabled after a refused farm.
    struct RestoringReset
    {
        bool& flag;
        ~RestoringReset() { flag = false; }
    } reset{mRestoring};

    // Records leave the loaded list one by one as their animals take them
    // over, so a refused record leaves no animal half made and no traits
    // owned twice.
    while (!mLoadedTraits.empty())
    {
        AnimalTraits& traits = *mLoadedTraits.front();
        // The yard is looked up while the record is still in the list, so an unknown guid leaves
        // this record and those after it for clear to free.
        AnimalYard* pAnimalYard = mpAnimalYardManager->findYardByGuid(static_cast<uint32_t>(traits.home));
        if (!pAnimalYard)
            QOR_THROW("Animal yard not found!");
        // The home, position and orientation are copied now because the record passes to the
        // factory below, after which the reference must not be used.
        const int home = traits.home;
        const Ogre::Vector2 position = traits.position;
        const Ogre::Quaternion orientation = traits.orientation;
        // Out of the list before the factory takes it: a factory that throws
        // has freed the record and leaves no empty entry behind.
        std::unique_ptr<AnimalTraits> record = std::move(mLoadedTraits.front());
        mLoadedTraits.erase(mLoadedTraits.begin());
        Animal* pAnimal = mpAnimalFactory->createAnimalWithTraits(record.release());
        QOR_ASSERT_MSG(pAnimal, "pAnimal");
        // A yard keeps groups of its own kinds of animal only: another kind has no place in it.
        if (!pAnimalYard->getGroupManager()->findGroup(pAnimal->getClassName()))
        {
            // The class name is copied before the animal is destroyed, since the message still
            // needs it afterwards.
            const std::string kind = pAnimal->getClassName();
            destroyAnimal(pAnimal);
            QOR_THROW("Bad saved farm: an animal of the kind " + kind + " lives in yard " + std::to_string(home) +
                      ", which keeps no group of that kind");
        }
        AnimalMoverInterface::placeAnimal(pAnimal, pAnimalYard->getHome(), mpFarm->getInterface(), position, false);
        // Placing takes only a position, so the saved orientation is applied separately once the
        // animal stands in its yard.
        pAnimal->getNode()->setOrientation(orientation);
    }
    mTraits.clear();
    // The flag has to drop before the collection on the next line, which would otherwise return at
    // once and leave the list empty.
    mRestoring = false;
    collectTraits(false);
}

void AnimalManager::clear()
{
    mTraits.clear();
    mLoadedTraits.clear();
}

std::vector<std::unique_ptr<AnimalTraits>> AnimalManager::snapshotTraits() const
{
    std::vector<std::unique_ptr<AnimalTraits>> snapshot;
    // While restoring, the list stands as loaded; the animals are not all there yet.
    if (mRestoring)
    {
        for (const AnimalTraits* traits : mTraits)
            snapshot.emplace_back(new AnimalTraits(*traits));
        return snapshot;
    }
    if (!mpAnimalYardManager)
        return snapshot;
    std::vector<Animal*> animals;
    for (const std::unique_ptr<AnimalYard>& yard : mpAnimalYardManager->getYards())
        yard->collectAnimals(animals, true);
    for (const Animal* animal : animals)
    {
        const AnimalTraits* traits = animal->getTraits();
        if (!traits)
            continue;
        snapshot.emplace_back(new AnimalTraits(*traits));
        // The copy is detached from the living animal, so the snapshot carries no pointer back to
        // it.
        snapshot.back()->owner = nullptr;
        snapshot.back()->setPose(animal->getPosition(), animal->getNode()->getOrientation());
    }
    return snapshot;
}

template <class Archive>
void AnimalManager::save(Archive& archive, unsigned int /*version*/) const
{
    // Copies with the poses of this moment: the living animals and the list stay as they are.
    const std::vector<std::unique_ptr<AnimalTraits>> snapshot = snapshotTraits();
    // The archive is given plain pointers, while the snapshot keeps ownership; it must outlive the
    // write below.
    std::vector<AnimalTraits*> traits;
    for (const std::unique_ptr<AnimalTraits>& record : snapshot)
        traits.push_back(record.get());
    const SavedCollection<std::vector<AnimalTraits*>> saved(traits);
    archive << boost::serialization::make_nvp("traits", saved);
}

template <class Archive>
void AnimalManager::load(Archive& archive, unsigned int version)
{
    refuseNewerRecord(version, 0, "the animals");
    // A load replaces what an earlier one left; nothing of a refused list is kept.
    mLoadedTraits.clear();
    mTraits.clear();
    // The list is read as a whole; a refusal frees every record read that nothing holds.
    SavedClaims& claims = SavedClaims::of(archive);
    // These pointers own nothing yet. Until a record is claimed, each path that fails must ask the
    // claims to free it.
    std::vector<AnimalTraits*> read;
    try
    {
        SavedCollection<std::vector<AnimalTraits*>> saved(read, kMaxSavedAnimals);
        archive >> boost::serialization::make_nvp("traits", saved);
    }
    catch (const boost::archive::archive_exception& e)
    {
        // Archive errors are freed and reworded as the game's exception; the handler below frees
        // as well but passes other exceptions on unchanged.
        claims.freeUnclaimed();
        QOR_THROW(std::string("Bad saved animals: ") + e.what());
    }
    catch (...)
    {
        claims.freeUnclaimed();
        throw;
    }
    std::vector<std::unique_ptr<AnimalTraits>> loaded;
    for (AnimalTraits* traits : read)
    {
        // Claiming comes before the owning pointer is made, so one record never gets two owners.
        // For a list A, B, A the third claim is refused: the local list frees A and B as the
        // exception leaves, and the claims free what remains.
        if (!claims.claim(traits))
        {
            claims.freeUnclaimed();
            QOR_THROW("Bad saved animals: a record is missing or named twice");
        }
        loaded.emplace_back(traits);
    }
    // Handed over only after every record was claimed, so a refused list leaves the loaded traits
    // empty.
    mLoadedTraits = std::move(loaded);
}

// The archives the farm is saved in.
template void AnimalManager::save(boost::archive::text_oarchive&, unsigned int) const;
// The templates are defined in this source file, so an archive type used elsewhere needs its
// instantiation here to link. Text is written with the library's archive but read through the
// checked one.
template void AnimalManager::load(CheckedTextIArchive&, unsigned int);
template void AnimalManager::save(boost::archive::binary_oarchive&, unsigned int) const;
template void AnimalManager::load(boost::archive::binary_iarchive&, unsigned int);
template void AnimalManager::save(boost::archive::xml_oarchive&, unsigned int) const;
template void AnimalManager::load(boost::archive::xml_iarchive&, unsigned int);

} // namespace Game
