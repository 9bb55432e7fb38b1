#include "game/animal/AnimalManager.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/building/Farm.h"
#include "game/content/AnimalHome.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreSceneNode.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <algorithm>
#include <cstdint>
#include <string>

namespace Game
{

namespace
{
/// More animals than any farm keeps: a saved list longer than this is broken.
const std::uint32_t kMaxSavedAnimals = 100000;
} // namespace

AnimalManager::AnimalManager(Farm* pFarm) : mpFarm(pFarm)
{
    QOR_ASSERT_MSG(mpFarm, "mpFarm");
}

AnimalManager::~AnimalManager()
{
    mTraits.clear();
    mpAnimalYardManager.reset();
    mpAnimalFactory.reset();
}

void AnimalManager::setFactory(AnimalFactory* pAnimalFactory)
{
    QOR_ASSERT_MSG(pAnimalFactory, "pAnimalFactory");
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
        if (storePose)
            traits->setPose(animal->getPosition(), animal->getNode()->getOrientation());
        mTraits.push_back(traits);
    }
}

AnimalTraits* AnimalManager::stepTraits(const Animal* pAnimal, int step)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    collectTraits(false);
    const std::vector<AnimalTraits*>& animals = mTraits;
    if (animals.size() == 1)
        return pAnimal->getTraits();
    const auto it = std::find(animals.begin(), animals.end(), pAnimal->getTraits());
    QOR_ASSERT_MSG(it != animals.end(), "it != animals.end()");
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(animals.size());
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
        AnimalYard* pAnimalYard = mpAnimalYardManager->findYardByGuid(static_cast<uint32_t>(traits.home));
        if (!pAnimalYard)
            QOR_THROW("Animal yard not found!");
        const Ogre::Vector2 position = traits.position;
        const Ogre::Quaternion orientation = traits.orientation;
        // Out of the list before the factory takes it: a factory that throws
        // has freed the record and leaves no empty entry behind.
        std::unique_ptr<AnimalTraits> record = std::move(mLoadedTraits.front());
        mLoadedTraits.erase(mLoadedTraits.begin());
        Animal* pAnimal = mpAnimalFactory->createAnimalWithTraits(record.release());
        QOR_ASSERT_MSG(pAnimal, "pAnimal");
        AnimalMoverInterface::placeAnimal(pAnimal, pAnimalYard->getHome(), mpFarm->getInterface(), position, false);
        pAnimal->getNode()->setOrientation(orientation);
    }
    mTraits.clear();
    mRestoring = false;
    collectTraits(false);
}

void AnimalManager::clear()
{
    mTraits.clear();
    mLoadedTraits.clear();
}

template <class Archive>
void AnimalManager::save(Archive& archive, unsigned int /*version*/) const
{
    // Saving writes the animals' poses into their traits and rebuilds the
    // list, which is a cache of the living animals, not saved state.
    const_cast<AnimalManager*>(this)->collectTraits(true);
    const std::uint32_t count = static_cast<std::uint32_t>(mTraits.size());
    archive << boost::serialization::make_nvp("count", count);
    for (const AnimalTraits* traits : mTraits)
        archive << boost::serialization::make_nvp("traits", *traits);
}

template <class Archive>
void AnimalManager::load(Archive& archive, unsigned int /*version*/)
{
    // A load replaces what an earlier one left. Records are read by value
    // into traits owned here, so that a refusal part way frees them all.
    mLoadedTraits.clear();
    mTraits.clear();
    std::vector<std::unique_ptr<AnimalTraits>> loaded;
    try
    {
        std::uint32_t count = 0;
        archive >> boost::serialization::make_nvp("count", count);
        if (count > kMaxSavedAnimals)
            QOR_THROW("Bad saved animals: " + std::to_string(count) + " animals");
        for (std::uint32_t i = 0; i < count; ++i)
        {
            loaded.emplace_back(new AnimalTraits);
            archive >> boost::serialization::make_nvp("traits", *loaded.back());
        }
    }
    catch (const boost::archive::archive_exception& e)
    {
        QOR_THROW(std::string("Bad saved animals: ") + e.what());
    }
    mLoadedTraits = std::move(loaded);
}

// The archives the farm is saved in.
template void AnimalManager::save(boost::archive::text_oarchive&, unsigned int) const;
template void AnimalManager::load(boost::archive::text_iarchive&, unsigned int);
template void AnimalManager::save(boost::archive::binary_oarchive&, unsigned int) const;
template void AnimalManager::load(boost::archive::binary_iarchive&, unsigned int);
template void AnimalManager::save(boost::archive::xml_oarchive&, unsigned int) const;
template void AnimalManager::load(boost::archive::xml_iarchive&, unsigned int);

} // namespace Game
