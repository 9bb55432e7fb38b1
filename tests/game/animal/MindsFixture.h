#pragma once

#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalHomeServices.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/content/AnimalHome.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/PickableRegistry.h"
#include "tests/game/animal/BundledAnimals.h"
#include "tests/game/animal/NoPicking.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/game/animal/TemplateMaker.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AnimalTest
{

/** A home that offers what the brains and goals ask: a coop's places,
    ladder and fence, a busy flag and routes over a grid of nodes one unit
    apart (the home's own operations and data), and besides them a dummy for
    each animal that uses one (kept at the animal's position by follow),
    other bodies' dummies, and a maintenance the test starts on one animal. */
class ServicedHome : public Game::AnimalHome, public Game::AnimalHomeServices
{
public:
    bool hasAnimals() const override { return false; }

    Ogre::Quaternion getCoopLadderOrientation() const override { return ladderOrientation; }
    Ogre::Vector2 getCoopLadderPosition() const override { return ladder; }
    Ogre::Quaternion getCoopFenceOrientation() const override { return fenceOrientation; }
    Ogre::Vector2 getCoopFencePosition() const override { return fence; }

    Game::Dummy* getAnimalDummy(const Game::Animal& animal) const override
    {
        const auto it = mDummies.find(&animal);
        return it == mDummies.end() ? nullptr : it->second.get();
    }
    void collectYardDummies(std::vector<Game::Dummy*>& dummies) const override
    {
        for (const auto& entry : mDummies)
            dummies.push_back(entry.second.get());
        for (const auto& other : mOthers)
            dummies.push_back(other.get());
    }
    bool isMaintenanceInProgress(const Game::Animal& animal) const override { return maintained == &animal; }
    Game::Dummy* getMaintainingWorkerDummy(const Game::Animal& animal) const override
    {
        return maintained == &animal ? workerDummy : nullptr;
    }

    /// Nodes at every whole point of the square of the half width, each linked to its eight neighbours.
    void buildGrid(int half)
    {
        std::shared_ptr<Game::NavGraph> graph = std::make_shared<Game::NavGraph>();
        for (int x = -half; x <= half; ++x)
            for (int y = -half; y <= half; ++y)
                graph->addNode(new Game::NavNode(Ogre::Vector2(float(x), float(y)), Game::NNK_PATH));
        for (Game::NavNode* node : graph->getNodes())
            graph->connectNode(node, Game::NNK_PATH, std::sqrt(2.0f) + 0.01f);
        setNavGraph(graph);
    }
    /// The animal's own dummy, at its position.
    Game::Dummy* giveDummy(const Game::Animal& animal)
    {
        std::unique_ptr<Game::Dummy>& dummy = mDummies[&animal];
        dummy.reset(new Game::Dummy(animal.getRadius()));
        dummy->setPosition(animal.getPosition());
        return dummy.get();
    }
    /// Another body's dummy in the yard, standing free or on a route.
    Game::Dummy* addOtherDummy(const Ogre::Vector2& at, float radius, Game::Dummy::RouteState state)
    {
        mOthers.emplace_back(new Game::Dummy(radius));
        mOthers.back()->setPosition(at);
        mOthers.back()->setRouteState(state);
        return mOthers.back().get();
    }
    /// The animal goes: so does its dummy.
    void forget(const Game::Animal& animal) { mDummies.erase(&animal); }
    /// The dummies follow their animals, as an animal's own update does.
    void follow()
    {
        for (auto& entry : mDummies)
            entry.second->setPosition(entry.first->getPosition());
    }

    Ogre::Vector2 ladder = Ogre::Vector2(2.0f, 0.0f);
    Ogre::Quaternion ladderOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector2 fence = Ogre::Vector2(-2.0f, 0.0f);
    Ogre::Quaternion fenceOrientation = Ogre::Quaternion::IDENTITY;
    const Game::Animal* maintained = nullptr; ///< the animal a worker maintains, or null
    Game::Dummy* workerDummy = nullptr;       ///< that worker's dummy

private:
    std::map<const Game::Animal*, std::unique_ptr<Game::Dummy>> mDummies;
    std::vector<std::unique_ptr<Game::Dummy>> mOthers;
};

/** The bundled animals in a yard on a serviced home: animals with the
    brain a test gives them, driven frame by frame. */
class MindsScene : public BundledAnimals
{
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    explicit MindsScene(std::uint32_t seed = 7) : BundledAnimals(seed) {}

    void SetUp() override
    {
        BundledAnimals::SetUp();
        mTerrain.reset(new Game::Terrain);
        mHome.reset(new ServicedHome);
        mHome->setHeight(0.0f);
        mYard.reset(new Game::AnimalYard(mHome.get(), nullptr));
        for (const char* group : {"hen", "turkey", "duck", "chicken", "cow", "horse", "sheep", "fish"})
            mYard->getGroupManager()->addGroup(new Game::AnimalGroup(group));
        square(mHalf);
    }
    void TearDown() override
    {
        mYard.reset();
        mHome.reset();
        mTerrain.reset();
        BundledAnimals::TearDown();
    }

    /// The yard's fence becomes the square of the half width.
    void square(float half)
    {
        mHalf = half;
        mYard->getBoundary()->clear();
        const std::vector<Ogre::Vector2> corners = {Ogre::Vector2(-half, -half), Ogre::Vector2(half, -half),
                                                    Ogre::Vector2(half, half), Ogre::Vector2(-half, half)};
        Game::buildBoundaryAroundPoints(mYard->getBoundary(), corners, Ogre::Quaternion::IDENTITY, 0.0f);
    }

    /// A new animal of the species and look with the brain (may be null), placed in the yard at the point.
    Game::Animal* make(const std::string& species, const std::string& look, Game::Brain* brain,
                       const Ogre::Vector2& at = Ogre::Vector2::ZERO)
    {
        Game::Animal* animal = TemplateMaker(*sTemplates, mScene).makeAnimal(species, look, -1, brain);
        animal->setTraits(new Game::AnimalTraits(species + "_" + look));
        Game::AnimalMoverInterface::placeAnimalInYard(animal, mYard.get(), &mPicks, at);
        if (animal->usesDummy())
            mHome->giveDummy(*animal);
        return animal;
    }

    /// Runs the goal alone for the frames, with the animal's visual and dummy; answers the last status.
    int run(Game::Goal<Game::Animal>& goal, Game::Animal* animal, int frames)
    {
        int status = goal.getStatus();
        for (int frame = 0; frame < frames; ++frame)
        {
            status = goal.process(kFrame);
            animal->getVisual()->update(kFrame);
            mHome->follow();
        }
        return status;
    }
    /// Frames of the goal until it ends (completed or failed) or the limit; answers the seconds it took.
    float runToEnd(Game::Goal<Game::Animal>& goal, Game::Animal* animal, float limitSeconds)
    {
        float time = 0.0f;
        while (time < limitSeconds)
        {
            const int status = goal.process(kFrame);
            time += kFrame;
            if (status == Game::GS_COMPLETED || status == Game::GS_FAILED)
                break;
            animal->getVisual()->update(kFrame);
            mHome->follow();
        }
        return time;
    }
    /// The whole yard for the seconds (brains, steering, visuals), with the dummies following.
    void live(float seconds)
    {
        for (float time = 0.0f; time < seconds; time += kFrame)
        {
            mYard->update(kFrame);
            mHome->follow();
        }
    }

    /// The name of the brain's front goal, or "" without one.
    static std::string frontOf(const Game::Brain& brain)
    {
        const Game::Goal<Game::Animal>* front = brain.getFrontSubgoal();
        return front ? front->getName() : std::string();
    }

    std::unique_ptr<Game::Terrain> mTerrain; ///< empty: flat ground at height 0
    float mHalf = 6.0f;
    NoPicking mPicks;
    std::unique_ptr<ServicedHome> mHome;
    std::unique_ptr<Game::AnimalYard> mYard; ///< after the home: goes first
};

} // namespace AnimalTest
