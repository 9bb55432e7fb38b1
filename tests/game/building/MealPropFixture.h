#pragma once

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/core/AppConfig.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/present/EffectManager.h"
#include "game/present/ScaleFader.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TestMaterials.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace WorkTest
{

/// Writes down the meal and care events of the gameplay hub.
class MealEvents : public Game::GameplayListener
{
public:
    struct Eaten
    {
        Game::CharacterTraits* eater;
        const Game::FoodTypeInfo* food;
        int amount;
    };
    void onFoodEaten(Game::CharacterTraits* eater, const Game::FoodTypeInfo* food, std::uint8_t amount) override
    {
        eaten.push_back({eater, food, amount});
    }
    void onPointsEarned(int value, const Ogre::Vector3&) override { points.push_back(value); }
    void onWorkerAssigned(int kind, Game::TileContent*, Game::Worker*) override { assigned.push_back(kind); }
    void onJobPosted(int workType, const std::string&, const Ogre::Vector2&) override { posted.push_back(workType); }

    std::vector<Eaten> eaten;
    std::vector<int> points;
    std::vector<int> assigned;
    std::vector<int> posted;
};

/** The worker scene with the whole design (activities and database), a farm
    holding the work manager of the scene and a prop manager, the farm's
    scale fader and picking recorder, and an effect manager whose
    "food_platesmoke" and "baby_cry" play silent sounds. `tick` runs one
    frame as the farm does: the fixed step, the figures, the hub's
    Animables, the fader and the workers. */
class MealPropScene : public WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        const std::string scripts = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(scripts + "activities.xml");
        mData.loadContentDb(scripts + "content.db");
        enableJobIcons();
        createMealMaterials();
        startEffects();
        mpWorkManager->setCharacterManager(mpManager.get());
        mpWork = mpWorkManager.get();
        mFarm.setWorkManager(mpWorkManager.release());
        mFarm.setInterface(&picks);
        mFarm.setScaleFader(&fader);
        mFarm.setPropManager(new Game::PropManager(&mFarm));
        Game::GameplayHub::single().addGameplayListener(&events);
    }

    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&events);
        Game::GameplayHub::single().setPaused(false);
        mFarm.teardown();
        mpEffects.reset();
        WorkerScene::TearDown();
    }

    /// The engine without a renderer reads no scripts: the props' materials are made by name.
    static void createMealMaterials() { OrvalenTest::makeMaterialsOf("models/misc/misc_mealprops.material"); }

    void startEffects()
    {
        const std::string folder = OrvalenTest::makeTempDir("meal_props") + "/";
        mkdir((folder + "sounds").c_str(), 0755);
        mkdir((folder + "sounds/fx").c_str(), 0755);
        OrvalenTest::writeSilentWav(folder + "sounds/fx/cry.wav", 3000);
        OrvalenTest::writeSilentWav(folder + "sounds/fx/sizzle.wav", 3000);
        Game::AppConfig config;
        mpHost->getSoundManager().init(config, folder, SoundEngine::createSilent([this]() { return mNow; }));
        mpEffects.reset(new Game::EffectManager());
        std::ofstream(folder + "effects.xml")
            << "<effects>"
               "<e name='food_platesmoke'><p/><s loop='true'>sizzle.wav</s><o x='0' y='0' z='0'/></e>"
               "<e name='baby_cry'><p/><s loop='true'>cry.wav</s><o x='0' y='0.5' z='0'/></e>"
               "</effects>";
        mpEffects->loadTemplates(folder + "effects.xml");
    }

    Game::PropManager& props() { return *mFarm.getPropManager(); }

    /** A prop type like the bundled one of that name with its own action
        points, stored in the design data under the new name. */
    void storePropTypeLike(const std::string& name, const std::string& like, const std::vector<Ogre::Vector2>& points)
    {
        std::unique_ptr<Game::PropTypeInfo> info(new Game::PropTypeInfo(*mData.getPropType(like)));
        info->name = name;
        info->actionPoints = points;
        mData.storePropType(std::move(info));
    }

    /// A place of the type on a node of its own at the ground point, with a workplace of its own.
    Game::PropPlace* placeWithWorkplace(int type, const Ogre::Vector2& at = Ogre::Vector2::ZERO)
    {
        Ogre::SceneNode* node =
            mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(at.x, groundHeight(at), at.y));
        mPlaceNodes.push_back(node);
        Game::PropPlace* place = props().addPropPlace(type, node);
        Game::Workplace* wp = mpWork->createWorkplace(Game::Workplace::WT_PROP, nullptr);
        wp->placeJobIcon(node->getPosition() + Ogre::Vector3(0, 2, 0), Ogre::Quaternion::IDENTITY);
        place->setWorkplace(wp);
        return place;
    }

    /// One frame as the farm runs it.
    void tick(float dt = kFrame)
    {
        mpWork->step();
        mpManager->update(dt);
        Game::GameplayHub::single().updateAnimables(dt);
        fader.update(dt);
        mpWork->update(dt);
        mNow += dt;
    }

    /// Ticks for that long, or until the condition holds; true when it came to hold.
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    Game::FarmServices mFarm;
    Game::WorkManager* mpWork = nullptr; ///< the scene's, owned by the farm
    Game::ScaleFader fader{false};
    PickRecorder picks;
    MealEvents events;
    std::unique_ptr<Game::EffectManager> mpEffects;
    std::vector<Ogre::SceneNode*> mPlaceNodes;
    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits; ///< of the workers the farm's work manager made
    double mNow = 0.0;                                           ///< the silent sound device's clock
};

} // namespace WorkTest
