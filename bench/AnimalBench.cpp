// How fast the farm's animals live: 500 hens in 20 yards of 25, each a whole
// animal (visual, body, steering, affector processor) in its yard's group,
// flocking inside the yard's fence while a lure comes and goes, stepped at 60
// frames per second for one simulated day (550 seconds) through the yards'
// own update. Reports the ratio of simulated to real time and the time of
// one animal's frame step, and checks that every animal moved and stayed in
// its yard.

#include "bench/BenchEngine.h"
#include "game/animal/Affector.h"
#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{

const int kBenchYards = 20;
const int kHensPerYard = 25;
const float kBenchDaySeconds = 550.0f;
const float kBenchFrameSeconds = 1.0f / 60.0f;

class BenchHome : public Game::AnimalHome
{
public:
    bool hasAnimals() const override { return true; }
};

/// Animals without traits are never registered, so nothing reaches it.
class NoPicking : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity*, int) override {}
    void removePickable(Game::ActiveEntity*) override {}
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}
};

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
    Game::AnimalTemplateMap templates;
    Game::loadAnimalTemplates(std::string(ORVALEN_DATA_DIR) + "/" + Game::kAnimalTemplateFolder, templates);
    const Game::AnimalTemplate& hen = Game::getAnimalTemplate(templates, "hen");

    NoPicking picking;
    std::vector<std::unique_ptr<BenchHome>> homes;
    std::vector<std::unique_ptr<Game::AnimalYard>> yards;
    std::vector<Game::Animal*> animals;
    for (int y = 0; y < kBenchYards; ++y)
    {
        homes.emplace_back(new BenchHome);
        homes.back()->setHeight(0.0f);
        yards.emplace_back(new Game::AnimalYard(homes.back().get(), nullptr));
        Game::AnimalYard& yard = *yards.back();
        const Ogre::Vector2 centre(static_cast<float>(y) * 20.0f, 0.0f);
        Game::buildBoundaryAroundPoints(yard.getBoundary(), {centre - Ogre::Vector2(6, 6), centre + Ogre::Vector2(6, 6)},
                                        Ogre::Quaternion::IDENTITY, 0.0f);
        yard.getGroupManager()->addGroup(new Game::AnimalGroup("hen"));
        for (int i = 0; i < kHensPerYard; ++i)
        {
            const std::string look = i % 2 ? "white" : "brown";
            Game::Animal* animal = new Game::Animal(
                &hen, new Game::Agent,
                new Game::AnimalVisual(scene, hen.getModelDescription(look), hen.getVisual(), -1), nullptr, look);
            Ogre::Vector2 place;
            if (!Game::findRandomFreePosition(*yard.getBoundary(), animal->getRadius(), &place))
                throw std::runtime_error("no room for a hen");
            Game::AnimalMoverInterface::placeAnimalInYard(animal, &yard, &picking, place);
            animal->getSteering().turnOn(Game::SteeringBehavior::SB_WALL_AVOIDANCE |
                                         Game::SteeringBehavior::SB_SEPARATION | Game::SteeringBehavior::SB_ALIGNMENT |
                                         Game::SteeringBehavior::SB_COHESION | Game::SteeringBehavior::SB_WANDER);
            animals.push_back(animal);
        }
    }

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
            for (const std::unique_ptr<Game::AnimalYard>& yard : yards)
            {
                // Every ten seconds a lure lies in the yard for three.
                if (frame % 600 == 0)
                {
                    Game::Affector* lure = new Game::Affector;
                    lure->setPosition(OgreUtils::toVector2XZ(yard->getBoundary()->getBox().getCenter()));
                    lure->setRadius(3.0f);
                    lure->setLifetime(3.0f);
                    Game::AnimalYard::addAffector(yard.get(), lure);
                }
                yard->update(kBenchFrameSeconds);
            }
            animalSteps += static_cast<long long>(animals.size());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The work claimed was done: every hen walked and is still inside its yard.
        for (size_t i = 0; i < animals.size(); ++i)
        {
            const Game::Animal* animal = animals[i];
            if (animal->getPosition() == starts[i])
                throw std::runtime_error("a hen never moved");
            if (!Game::isInsideBoundary(*animal->getYard()->getBoundary(), animal->getPosition(), 0.0f))
                throw std::runtime_error("a hen left its yard");
        }
        benchmark::DoNotOptimize(animals.front()->getPosition());
    }
    state.counters["animals"] = static_cast<double>(animals.size());
    state.counters["realtime_ratio"] = kBenchDaySeconds * static_cast<double>(state.iterations()) / seconds;
    state.counters["us_per_animal_step"] = seconds * 1e6 / static_cast<double>(animalSteps);
    yards.clear();
    homes.clear();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

} // namespace

BENCHMARK(stepFarmAnimalsForADay)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
