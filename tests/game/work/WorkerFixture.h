#pragma once

#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/HouseDoors.h"
#include "game/work/TalkBubbles.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"
#include "tests/support/TestMaterials.h"

#include <OgreMaterialManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WorkTest
{

/// Talk bubbles that write down what was said: "key" or "key!" when forced.
class RecordingBubbles : public Game::TalkBubbles
{
public:
    void say(Ogre::SceneNode* node, const std::string& key, bool forced, float seconds) override
    {
        (void)node;
        said.push_back(key + (forced ? "!" : ""));
        lastSeconds = seconds;
    }
    bool isFreeToSay(const std::string& text, const Ogre::Vector3& position) override
    {
        (void)text, (void)position;
        return true;
    }
    void forgetSpeaker(Ogre::SceneNode* node) override { forgotten.push_back(node); }

    std::vector<std::string> said;
    std::vector<Ogre::SceneNode*> forgotten;
    float lastSeconds = 0.0f;
};

/// A farmhouse standing somewhere, turned about the up axis, counting how often its doors open.
class StubHouse : public Game::HouseDoors
{
public:
    explicit StubHouse(const Ogre::Vector3& position = Ogre::Vector3::ZERO,
                       const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY)
        : position(position), orientation(orientation)
    {
    }
    Ogre::Vector3 getDoorPosition() const override { return position; }
    void setDoorsOpening(float seconds) override { doorOpenings.push_back(seconds); }
    Ogre::Vector3 getPosition() const override { return position; }
    Ogre::Quaternion getOrientation() const override { return orientation; }

    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    std::vector<float> doorOpenings; ///< the seconds of every opening, in order
};

/** The headless engine with the generated figures, the character manager and
    real traits, and workers on real figures made from them; a work manager
    (without farm) that the workers know, with its route manager (over a
    graph of one closed node: no walk finds a way) and talk bubbles that write
    down what was said. `loadBundledFarm` adds the farm
    that comes with the game, its terrain and navigation graph searched by
    the route manager. `run` steps the figures and the workers at a fixed
    frame time. */
class WorkerScene : public EntityTest::CharacterScene
{
protected:
    void SetUp() override
    {
        CharacterScene::SetUp();
        mpRoutes.reset(new Game::RouteManager);
        Game::NavNode* closed = new Game::NavNode(Ogre::Vector2(-1000.0f, -1000.0f), Game::NNK_PATH);
        closed->setEnabled(false);
        mClosedGraph.addNode(closed);
        mpRoutes->setNavGraph(&mClosedGraph);
        mpWorkManager.reset(new Game::WorkManager(nullptr, mpRoutes.get(), nullptr, &bubbles));
    }

    void TearDown() override
    {
        // The workers go before their figures; the figures before the scene.
        for (auto& made : mWorkers)
        {
            Game::Character* chr = made.worker->getCharacter();
            made.worker.reset();
            mpManager->destroyCharacter(chr);
        }
        mWorkers.clear();
        mpWorkManager.reset();
        mpRoutes.reset();
        mpTerrain.reset();
        CharacterScene::TearDown();
    }

    /** A worker on a new figure for the traits (kept by the fixture),
        standing at the ground point and facing +Z; it knows the fixture's
        work manager but is not in its list. */
    Game::Worker* makeWorker(std::unique_ptr<Game::CharacterTraits> traits = labourer(),
                             const Ogre::Vector2& at = Ogre::Vector2::ZERO)
    {
        if (traits->getName().empty())
            traits->setName("Worker" + std::to_string(mWorkers.size() + 1));
        Game::Character* chr = mpManager->createCharacter(traits.get());
        chr->setPosition(Ogre::Vector3(at.x, groundHeight(at), at.y));
        chr->setDirection(Ogre::Vector2::UNIT_Y);
        MadeWorker made;
        made.traits = std::move(traits);
        made.worker.reset(new Game::Worker(chr, made.traits.get(), &bubbles));
        made.worker->setManager(mpWorkManager.get());
        mWorkers.push_back(std::move(made));
        return mWorkers.back().worker.get();
    }

    /// Takes a worker away before the end of the test, its figure with it.
    void removeWorker(Game::Worker* worker)
    {
        for (auto it = mWorkers.begin(); it != mWorkers.end(); ++it)
        {
            if (it->worker.get() != worker)
                continue;
            Game::Character* chr = worker->getCharacter();
            it->worker.reset();
            mpManager->destroyCharacter(chr);
            mWorkers.erase(it);
            return;
        }
        FAIL() << "not a worker of the fixture";
    }

    /** The farm that comes with the game: its terrain, and its navigation
        graph in the route manager. */
    void loadBundledFarm()
    {
        BundledFarmScene::readFarmMaterials();
        mpTerrain.reset(new Game::Terrain);
        ASSERT_TRUE(BundledFarmScene::loadFarm(mpTerrain.get(), mScene, OrvalenTest::dataDir() + "/",
                                               BundledFarmScene::sharedUserPath()));
        mpRoutes->setNavGraph(&mpTerrain->getNavGraph());
    }

    /** The bundled farm (loadBundledFarm) ready for the game's work: its
        activities read, and the job icons' materials with empty textures. */
    void loadBundledFarmForWork()
    {
        useNullTextures();
        IconScene::readIconMaterials();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        loadBundledFarm();
    }

    /** The generated farmhouse's materials, made by name (the headless
        engine reads no material scripts), each pass named "main". */
    static void createFarmhouseMaterials()
    {
        for (const char* script : {"farmhouse.material", "buildings.material"})
            OrvalenTest::makeMaterialsOf(std::string("models/buildings/") + script, "main");
    }

    /** Lets the work manager make job icons: the icons' material script
        read and empty textures, as in the icon tests. */
    static void enableJobIcons()
    {
        useNullTextures();
        if (Ogre::MaterialManager::getSingleton().resourceExists("misc_jobicon_kind", Ogre::RGN_DEFAULT))
            return;
        std::ifstream file(OrvalenTest::dataDir() + "/models/misc/misc_icons.material", std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("misc_icons.material", (void*)text.data(), text.size()));
        Ogre::MaterialManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    }

    /// The ground height at the point: the terrain's when a farm is loaded, else 0.
    float groundHeight(const Ogre::Vector2& at) const { return mpTerrain ? mpTerrain->getHeight(at) : 0.0f; }

    /** Steps the figures and then every worker, frame by frame, for that
        long; `eachFrame` (when given) runs after every frame and stops the
        run early by returning true. Returns the seconds run. */
    float run(float seconds, float dt = kFrame, const std::function<bool()>& eachFrame = nullptr)
    {
        float done = 0.0f;
        while (done < seconds - 1e-4f)
        {
            frame(dt);
            done += dt;
            if (eachFrame && eachFrame())
                break;
        }
        return done;
    }

    /// Runs until the condition holds, at most for the seconds given; true when it came to hold.
    bool runUntil(const std::function<bool()>& condition, float seconds, float dt = kFrame)
    {
        bool held = condition();
        if (!held)
            run(seconds, dt, [&] { return held = condition(); });
        return held;
    }

    /** Runs the scene's own frame (a farm's tick) until the condition holds,
        for at most that long; true when it came to hold. */
    static bool tickFramesUntil(const std::function<bool()>& condition, float seconds,
                                const std::function<void()>& tick)
    {
        for (float done = 0.0f; done < seconds; done += kFrame)
        {
            if (condition())
                return true;
            tick();
        }
        return condition();
    }

    /// One frame: the figures, then the workers in creation order.
    void frame(float dt)
    {
        mpManager->update(dt);
        for (auto& made : mWorkers)
            if (made.worker)
                made.worker->update(dt);
    }

    static constexpr float kFrame = 0.04f;

    RecordingBubbles bubbles;
    std::unique_ptr<Game::RouteManager> mpRoutes;
    std::unique_ptr<Game::WorkManager> mpWorkManager;
    std::unique_ptr<Game::Terrain> mpTerrain;

private:
    Game::NavGraph mClosedGraph; ///< searched until a farm is loaded
    struct MadeWorker
    {
        std::unique_ptr<Game::CharacterTraits> traits;
        std::unique_ptr<Game::Worker> worker;
    };
    std::vector<MadeWorker> mWorkers; ///< creation order
};

} // namespace WorkTest
