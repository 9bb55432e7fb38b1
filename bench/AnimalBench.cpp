// How fast the farm's animals live: 500 animals in 20 yards of 25, each a
// whole animal (visual, body, steering, affector processor, traits; cows
// with their collision dummies) in its yard's group, flocking inside the
// yard's fence while a lure comes and goes, stepped at 60 frames per second
// for one simulated day (550 seconds) through the animal manager's update,
// as the farm steps them. Fifteen coops hold hens, five corrals cows.
// Reports the ratio of simulated to real time and the time of one animal's
// frame step, and checks that every animal moved and stayed in its yard and
// that every cow's dummy kept ahead of it and in its yard's list.

#include "bench/BenchEngine.h"
#include "game/animal/Affector.h"
#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/building/FarmServices.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "game/terrain/Dummy.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace AnimalBench
{

const int kBenchYards = 20;
const int kBenchCorrals = 5; ///< the last yards hold cows
const int kAnimalsPerYard = 25;
const float kBenchDaySeconds = 550.0f;
const float kBenchFrameSeconds = 1.0f / 60.0f;
const float kCoopHalfSize = 6.0f;
const float kCorralHalfSize = 12.0f;
const float kYardSpacing = 30.0f;

class BenchHome : public Game::AnimalHome
{
public:
    bool hasAnimals() const override { return true; }
};

/// Counts what goes into picking.
class CountedPicking : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity*, int) override { ++registered; }
    void removePickable(Game::ActiveEntity*) override { --registered; }
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}

    int registered = 0;
};

/// Builds the animals as the farm's factory does (visual, agent, traits), without brains or work.
class BenchFactory : public Game::AnimalFactory
{
public:
    BenchFactory(Ogre::SceneManager* scene, const std::string& templateFolder)
        : Game::AnimalFactory(scene, templateFolder)
    {
    }
    Game::Animal* createAnimalWithTraits(Game::AnimalTraits* traits) override
    {
        const Game::AnimalTemplate& species = getTemplate(traits->species);
        Game::Animal* animal = new Game::Animal(&species, new Game::Agent, createVisual(species, traits->variant, -1),
                                                nullptr, traits->variant);
        animal->setTraits(traits);
        return animal;
    }
};

void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

void stepFarmAnimalsForADay(benchmark::State& state)
{
    OrvalenBench::headlessEngine({"/models/animals"});
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (!materials.resourceExists("animal_hen_white", Ogre::RGN_DEFAULT))
    {
        Ogre::DataStreamPtr script = Ogre::ResourceGroupManager::getSingleton().openResource("animals.material");
        materials.parseScript(script, Ogre::RGN_DEFAULT);
    }
    QOR::seedRandom(5489u);
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();

    CountedPicking picking;
    Game::FarmServices farm;
    farm.setInterface(&picking);
    std::vector<std::unique_ptr<BenchHome>> homes;
    std::unique_ptr<Game::AnimalManager> manager(new Game::AnimalManager(&farm));
    BenchFactory* factory = new BenchFactory(scene, std::string(ORVALEN_DATA_DIR) + "/" + Game::kAnimalTemplateFolder);
    manager->setFactory(factory);
    manager->setYardManager(new Game::AnimalYardManager);
    std::vector<Game::Animal*> animals;
    std::vector<Game::AnimalYard*> yards;
    int cows = 0;
    for (int y = 0; y < kBenchYards; ++y)
    {
        const bool corral = y >= kBenchYards - kBenchCorrals;
        homes.emplace_back(new BenchHome);
        homes.back()->setHeight(0.0f);
        Game::AnimalYard* yard = manager->getYardManager()->getOrCreateYard(homes.back().get());
        yards.push_back(yard);
        const Ogre::Vector2 centre(static_cast<float>(y) * kYardSpacing, 0.0f);
        const float half = corral ? kCorralHalfSize : kCoopHalfSize;
        Game::buildBoundaryAroundPoints(yard->getBoundary(),
                                        {centre - Ogre::Vector2(half, half), centre + Ogre::Vector2(half, half)},
                                        Ogre::Quaternion::IDENTITY, 0.0f);
        yard->getGroupManager()->addGroup(new Game::AnimalGroup(corral ? "cow" : "hen"));
        for (int i = 0; i < kAnimalsPerYard; ++i)
        {
            const std::string type =
                corral ? (i % 2 ? "cow_brown" : "cow_spotted") : (i % 2 ? "hen_white" : "hen_brown");
            Game::Animal* animal = factory->createAnimalWithTraits(new Game::AnimalTraits(type));
            Ogre::Vector2 place;
            if (!animal->findFreePosition(&place, yard, false))
                fail("no room for a " + type);
            Game::AnimalMoverInterface::placeAnimalInYard(animal, yard, &picking, place);
            animal->getSteering().turnOn(Game::SteeringBehavior::SB_WALL_AVOIDANCE |
                                         Game::SteeringBehavior::SB_SEPARATION | Game::SteeringBehavior::SB_ALIGNMENT |
                                         Game::SteeringBehavior::SB_COHESION | Game::SteeringBehavior::SB_WANDER);
            animals.push_back(animal);
            cows += corral ? 1 : 0;
        }
    }
    if (picking.registered != static_cast<int>(animals.size()))
        fail("an animal with traits is not pickable");

    long long animalSteps = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        std::vector<Ogre::Vector2> starts;
        for (const Game::Animal* animal : animals)
            starts.push_back(animal->getPosition());
        const auto start = std::chrono::steady_clock::now();
        int frame = 0;
        for (float time = 0.0f; time < kBenchDaySeconds; time += kBenchFrameSeconds, ++frame)
        {
            // Every ten seconds a lure lies in each yard for three.
            if (frame % 600 == 0)
            {
                for (Game::AnimalYard* yard : yards)
                {
                    Game::Affector* lure = new Game::Affector;
                    lure->setPosition(OgreUtils::toVector2XZ(yard->getBoundary()->getBox().getCenter()));
                    lure->setRadius(3.0f);
                    lure->setLifetime(3.0f);
                    Game::AnimalYard::addAffector(yard, lure);
                }
            }
            manager->update(kBenchFrameSeconds);
            animalSteps += static_cast<long long>(animals.size());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The work claimed was done: every animal walked and is still inside
        // its yard, and every cow's dummy is ahead of it and listed.
        for (size_t i = 0; i < animals.size(); ++i)
        {
            const Game::Animal* animal = animals[i];
            if (animal->getPosition() == starts[i])
                fail("an animal never moved");
            if (!Game::isInsideBoundary(*animal->getYard()->getBoundary(), animal->getPosition(), 0.0f))
                fail("an animal left its yard");
            if (!animal->usesDummy())
                continue;
            const Game::Dummy* dummy = animal->getDummy();
            const Ogre::Vector2 ahead =
                animal->getPosition() + animal->getHeading() * animal->getTemplate().getMisc().moveDummyAlongDirection;
            if (dummy->getPosition().distance(ahead) > 1e-3f)
                fail("a cow's dummy fell behind");
            const std::vector<Game::Dummy*>& listed = animal->getYard()->getDummies();
            if (std::find(listed.begin(), listed.end(), dummy) == listed.end())
                fail("a cow's dummy is not in its yard's list");
        }
        manager->collectTraits(true);
        if (manager->getTraits().size() != animals.size() || cows != kBenchCorrals * kAnimalsPerYard)
            fail("the animal manager does not list every animal");
        benchmark::DoNotOptimize(animals.front()->getPosition());
    }
    state.counters["animals"] = static_cast<double>(animals.size());
    state.counters["realtime_ratio"] = kBenchDaySeconds * static_cast<double>(state.iterations()) / seconds;
    state.counters["us_per_animal_step"] = seconds * 1e6 / static_cast<double>(animalSteps);
    manager.reset();
    homes.clear();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

BENCHMARK(stepFarmAnimalsForADay)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace AnimalBench
