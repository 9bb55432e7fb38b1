// How fast the animals' bodies are moved: 500 animals in 20 yards of 25,
// each flocking (wall avoidance, separation, alignment, cohesion, wander)
// inside its yard's fence with a worker's repulsor passing by, stepped at 60
// frames per second for one simulated day (550 seconds). Reports the ratio
// of simulated to real time and the time of one animal's steering step.
// Brains, visuals and sounds are not part of it.

#include "bench/BenchEngine.h"
#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Agent.h"
#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/animal/Steerable.h"
#include "game/animal/SteeringBehavior.h"
#include "game/core/OgreUtils.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace AnimalSteeringBench
{

// A Body lends its own locomotion, steering and agent to the game's steering code, and a Yard
// gives its bodies one boundary, one group and one affector manager. In each simulated frame a
// yard first offers the frame time to its bodies, then moves the walker's repulsor, then settles
// which bodies stand within which affectors. Only updates that really steered are counted, and
// that count divides the measured time. The yards are built before the timed loop and torn down
// after it, so neither enters the figures.
const int kYards = 20;
const int kAnimalsPerYard = 25;
const float kDaySeconds = 550.0f;
const float kFrameSeconds = 1.0f / 60.0f;
/// Steering runs once this much frame time has gathered, as an animal's update does.
const float kSteeringSeconds = 0.02f;

/// An animal's body without brain or visual.
class Body : public Game::Steerable
{
public:
    // The tuning is kept by reference, so it must outlive the body. The body also hands out its
    // own address here, so it has to stay at one place in memory; the yards hold it through a
    // unique_ptr for that.
    Body(Ogre::SceneNode* node, const Game::LocomotionPhysics& physics, const Game::SteeringTuning& tuning)
        : mTuning(tuning), mLocomotion(physics, 25, node), mSteering(this)
    {
        mAgent.setOwner(this);
    }
    Game::Locomotion& getLocomotion() override { return mLocomotion; }
    const Game::Locomotion& getLocomotion() const override { return mLocomotion; }
    Game::SteeringBehavior& getSteering() override { return mSteering; }
    const Game::SteeringBehavior& getSteering() const override { return mSteering; }
    Game::Agent& getAgent() override { return mAgent; }
    const Game::SteeringTuning& getSteeringTuning() const override { return mTuning; }
    // Null here and for the listener below: these bodies have no group relation and nobody to tell
    // of one.
    const Game::GroupRelation* findGroupRelation() const override { return nullptr; }
    Game::AnimalRelationListener* getRelationListener() override { return nullptr; }

    /// The frame's share of an animal's update: a steering step once enough time gathered.
    bool update(float dt, const Game::Boundary& boundary, const Game::SteerableGroup& group)
    {
        // At 60 frames a second the first frame gathers 0.0167 s, which is not enough, and the
        // second 0.0333 s, which is. A body thus steers every other frame, about 30 times a
        // second.
        mSteeringTime += dt;
        if (mSteeringTime <= kSteeringSeconds)
            return false;
        // The whole gathered time is used, not just the threshold, so no simulated time is lost
        // between steps.
        const float step = mSteeringTime;
        mSteeringTime = 0.0f;
        mAgent.update();
        mLocomotion.update(mSteering.getSteeringForce(step, &boundary, &group, mTuning), step, &boundary);
        return true;
    }

    Game::AffectorProcessor processor;

private:
    const Game::SteeringTuning& mTuning;
    Game::Locomotion mLocomotion;
    Game::SteeringBehavior mSteering;
    Game::Agent mAgent;
    float mSteeringTime = 0.0f;
};

// Members are destroyed in reverse order, so the affector manager goes before the boundary whose
// address it was given.
struct Yard
{
    Game::Boundary boundary;
    Game::SteerableList group;
    std::vector<std::unique_ptr<Body>> bodies;
    std::unique_ptr<Game::AffectorManager> affectors;
};

void stepAnimalsForADay(benchmark::State& state)
{
    OrvalenBench::headlessEngine({});
    // Seeding on every call starts each repetition from the same random sequence.
    QOR::seedRandom(5489u);
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();

    Game::LocomotionPhysics physics;
    physics.boundingRadius = 0.3f;
    physics.mass = 1.0f;
    physics.maxForce = 4.0f;
    physics.maxSpeed = 1.5f;
    Game::SteeringTuning tuning;
    tuning.wanderRad = 1.2f;
    tuning.wanderDist = 2.0f;
    tuning.wanderJitterPerSec = 40.0f;
    tuning.separationWeight = 0.5f;
    tuning.alignmentWeight = 1.0f;
    tuning.cohesionWeight = 2.0f;
    tuning.wallAvoidanceWeight = 10.0f;
    tuning.wanderWeight = 0.3f;
    tuning.viewDistance = 3.0f;
    // The square of viewDistance, set by hand: change both together.
    tuning.viewDistanceSq = 9.0f;
    tuning.wallDetectionFeelerLength = 1.5f;

    std::vector<std::unique_ptr<Yard>> yards;
    for (int y = 0; y < kYards; ++y)
    {
        // Each yard has its own heap allocation, so growth of the vector leaves the addresses of
        // its boundary and group alone.
        yards.emplace_back(new Yard);
        Yard& yard = *yards.back();
        // Centres lie 20 apart and yards reach 6 each way, which leaves a gap of 8: the first
        // spans x from -6 to 6, the second from 14 to 26.
        const Ogre::Vector2 centre(static_cast<float>(y) * 20.0f, 0.0f);
        Game::buildBoundaryAroundPoints(&yard.boundary, {centre - Ogre::Vector2(6, 6), centre + Ogre::Vector2(6, 6)},
                                        Ogre::Quaternion::IDENTITY, 0.0f);
        yard.affectors.reset(new Game::AffectorManager(&yard.boundary, nullptr));
        for (int i = 0; i < kAnimalsPerYard; ++i)
        {
            yard.bodies.emplace_back(new Body(scene->getRootSceneNode()->createChildSceneNode(), physics, tuning));
            Body& body = *yard.bodies.back();
            Ogre::Vector2 place;
            Game::findRandomFreePosition(yard.boundary, physics.boundingRadius, &place);
            body.getLocomotion().setPosition2D(place);
            body.getSteering().turnOn(Game::SteeringBehavior::SB_WALL_AVOIDANCE |
                                      Game::SteeringBehavior::SB_SEPARATION | Game::SteeringBehavior::SB_ALIGNMENT |
                                      Game::SteeringBehavior::SB_COHESION | Game::SteeringBehavior::SB_WANDER);
            yard.group.add(&body);
        }
    }

    long long steps = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (float time = 0.0f; time < kDaySeconds; time += kFrameSeconds)
        {
            for (const std::unique_ptr<Yard>& yard : yards)
            {
                for (const std::unique_ptr<Body>& body : yard->bodies)
                    steps += body->update(kFrameSeconds, yard->boundary, yard->group) ? 1 : 0;
                // A worker walks along the yard's middle and back once a minute.
                const float phase = std::fmod(time, 60.0f) / 30.0f;
                const Ogre::Vector2 centre = OgreUtils::toVector2XZ(yard->boundary.getBox().getCenter());
                // The phase runs from 0 to 2 in a minute and is folded back at 1. At 0 s the
                // walker is at -8 from the centre, at 15 s at 0, at 30 s at 8 and at 45 s at 0
                // again, so it passes 2 beyond the fence at both ends.
                const Ogre::Vector2 walker =
                    centre + Ogre::Vector2((phase < 1.0f ? phase : 2.0f - phase) * 16.0f - 8.0f, 0.0f);
                yard->affectors->update(kFrameSeconds);
                yard->affectors->updateRepulsors({{nullptr, walker, true}});
                for (const std::unique_ptr<Game::Affector>& affector : yard->affectors->getAffectors())
                {
                    for (const std::unique_ptr<Body>& body : yard->bodies)
                    {
                        const Ogre::Vector2& at = body->getLocomotion().getPosition();
                        // A dead affector is felt by nobody, so a body still holding it lets go
                        // below. The edge of the radius counts as inside.
                        const bool feel = affector->isAlive() &&
                                          at.squaredDistance(affector->getPosition()) <= affector->getRadiusSquared();
                        // Comparing the held state with the felt one means the processor is called
                        // only when a body enters or leaves, not on every frame.
                        const bool held = body->processor.isInAffector(affector.get());
                        if (held && !feel)
                            body->processor.removeAffector(affector.get(), at, nullptr, 0);
                        else if (!held && feel)
                            body->processor.addAffector(affector.get(), at, nullptr, 0);
                    }
                }
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(yards.front()->bodies.front()->getLocomotion().getPosition());
    }
    state.counters["animals"] = kYards * kAnimalsPerYard;
    // Simulated seconds over measured ones: a day of 550 s stepped in 5.5 s gives 100.
    state.counters["realtime_ratio"] = kDaySeconds * static_cast<double>(state.iterations()) / seconds;
    // The time includes the affector work, while the divisor counts steering steps, about half as
    // many as body updates.
    state.counters["us_per_animal_step"] = seconds * 1e6 / static_cast<double>(steps);
    // The bodies go first, while the scene nodes given to their locomotions still exist;
    // destroying the scene manager frees those nodes.
    yards.clear();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

// One iteration is a whole day, so the spread comes from three repetitions, each building its
// yards anew, and only their aggregates are printed.
BENCHMARK(stepAnimalsForADay)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace AnimalSteeringBench
