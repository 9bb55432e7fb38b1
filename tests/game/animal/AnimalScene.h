#pragma once

#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/content/AnimalHome.h"
#include "game/work/PickableRegistry.h"
#include "tests/game/animal/BundledAnimals.h"
#include "tests/game/animal/TemplateMaker.h"

#include <OgreRay.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimalTest
{

/// A home that only gives its yard a guid and a height.
class PlainHome : public Game::AnimalHome
{
public:
    using Game::AnimalHome::setNavGraph;
    bool hasAnimals() const override { return false; }
};

/// Writes down what goes into and out of picking.
class PickLog : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity* entity, int layer) override { added.emplace_back(entity, layer); }
    void removePickable(Game::ActiveEntity* entity) override { removed.push_back(entity); }
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}

    std::vector<std::pair<Game::ActiveEntity*, int>> added;
    std::vector<Game::ActiveEntity*> removed;
};

/// The four corners of the square from (-half, -half) to (half, half).
inline std::vector<Ogre::Vector2> squareOf(float half)
{
    return {Ogre::Vector2(-half, -half), Ogre::Vector2(half, -half), Ogre::Vector2(half, half),
            Ogre::Vector2(-half, half)};
}

/** The headless engine with the generated animal models and the bundled
    templates, and yards on homes of their own. */
class AnimalScene : public BundledAnimals
{
protected:
    explicit AnimalScene(std::uint32_t seed = 11) : BundledAnimals(seed) {}
    void TearDown() override
    {
        mYards.clear();
        mLoose.clear();
        mHomes.clear();
        BundledAnimals::TearDown();
    }

    /// A new animal of the species and look, without brain; with traits unless told otherwise; not in a yard.
    Game::Animal* make(const std::string& species, const std::string& look, bool withTraits = true)
    {
        mLoose.emplace_back(build(species, look, withTraits ? new Game::AnimalTraits(species + "_" + look) : nullptr));
        return mLoose.back().get();
    }
    /// A new animal that owns the traits (when given); the caller owns it.
    Game::Animal* build(const std::string& species, const std::string& look, Game::AnimalTraits* traits)
    {
        Game::Animal* animal =
            TemplateMaker(*sTemplates, mScene).makeAnimal(species, look, traits ? traits->materialIndex : -1);
        if (traits)
            animal->setTraits(traits);
        return animal;
    }
    /// The animal now belongs to a yard.
    void adopt(Game::Animal* animal)
    {
        for (auto& loose : mLoose)
            if (loose.get() == animal)
                loose.release();
    }
    /// A new home at the height, kept by the fixture.
    PlainHome* makeHome(float height = 0.0f)
    {
        mHomes.emplace_back(new PlainHome);
        mHomes.back()->setHeight(height);
        return mHomes.back().get();
    }
    /// Walls along the square of the half width and a group for each class.
    static void fence(Game::AnimalYard* yard, float half, const std::vector<std::string>& groups)
    {
        Game::buildBoundaryAroundPoints(yard->getBoundary(), squareOf(half), Ogre::Quaternion::IDENTITY, 0.0f);
        for (const std::string& name : groups)
            yard->getGroupManager()->addGroup(new Game::AnimalGroup(name));
    }
    /// A square yard of the half width on a new home at the height, with a group for each class.
    Game::AnimalYard* makeYard(float half, const std::vector<std::string>& groups, float height = 0.0f)
    {
        mYards.emplace_back(new Game::AnimalYard(makeHome(height), nullptr));
        Game::AnimalYard* yard = mYards.back().get();
        fence(yard, half, groups);
        return yard;
    }
    void place(Game::Animal* animal, Game::AnimalYard* yard, const Ogre::Vector2& at, bool withEffect = false)
    {
        adopt(animal);
        Game::AnimalMoverInterface::placeAnimalInYard(animal, yard, &mPicks, at, withEffect);
    }
    /// A ray straight down onto the ground point.
    static Ogre::Ray downOnto(const Ogre::Vector2& point)
    {
        return Ogre::Ray(Ogre::Vector3(point.x, 50.0f, point.y), Ogre::Vector3::NEGATIVE_UNIT_Y);
    }

    PickLog mPicks;
    // Yards after homes: destroyed first.
    std::vector<std::unique_ptr<PlainHome>> mHomes;
    std::vector<std::unique_ptr<Game::AnimalYard>> mYards;
    std::vector<std::unique_ptr<Game::Animal>> mLoose;
};

} // namespace AnimalTest
