// Workers at work with the effects and sounds that come with the game: the
// marks of the bundled activities play the bundled effect templates, whose
// particles and sound files must be there when a worker reaches them.

#include "game/core/AppConfig.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/present/EffectManager.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "platform/ParticleSystems.h"
#include "platform/SoundEngine.h"
#include "qor/QorRandom.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Game::Worker;
using Ogre::Vector2;

const Vector2 kEffectsEntryAt = BundledFarmScene::kFarmhouse + Vector2(0.0f, 1.0f);
const Vector2 kSpot = kEffectsEntryAt + Vector2(2.0f, 2.0f);
const Vector2 kEffectsWorkerStart = kEffectsEntryAt + Vector2(6.0f, -2.0f);

/** A worker on the bundled farm working one job at a workplace beside the
    farmhouse, with the bundled effect templates, particles and sound files
    on a silent sound device. */
class WorkEffects : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        OrvalenTest::loadBundledParticles();
        WorkTest::useNullTextures();
        WorkTest::IconScene::readIconMaterials();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        Game::AppConfig config;
        mpHost->getSoundManager().init(config, OrvalenTest::dataDir() + "/",
                                       SoundEngine::createSilent([this]() { return mNow; }));
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(OrvalenTest::dataDir() + "/scripts/game/effects.xml");
        loadBundledFarm();

        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(
            Ogre::Vector3(kEffectsEntryAt.x, groundHeight(kEffectsEntryAt), kEffectsEntryAt.y + 2.0f));
        place = mpWorkManager->createWorkplace(Game::Workplace::WT_PROP, node);
        placeId = place->getId();
        place->setListener(&owner);
        owner.place = place;
        Game::NavNode* entryNode = new Game::NavNode(kEffectsEntryAt, Game::NNK_ENTRANCE);
        ASSERT_GT(mpTerrain->getNavGraph().connectNode(entryNode, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
        place->addEntry(new Game::Entry(entryNode, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO));
    }

    void TearDown() override
    {
        if (place && mpWorkManager->hasWorkplace(placeId))
            mpWorkManager->removeWorkplace(place);
        // The effects' nodes and particles go while their scene and hub are there.
        effects.reset();
        WorkerScene::TearDown();
    }

    /// The names of the effects that the activity type's marks of this event play.
    std::set<std::string> marked(const std::string& typeName, const std::string& event) const
    {
        const Game::ActivityTypeInfo* type = mData.getActivityType(typeName);
        std::vector<const Game::ActivityProgressAnim*> anims = {type->inAnim.get(), type->outAnim.get()};
        for (const auto& anim : type->progressAnims)
            anims.push_back(anim.get());
        std::set<std::string> names;
        for (const Game::ActivityProgressAnim* anim : anims)
        {
            if (!anim)
                continue;
            for (const Game::ActivityAnimMark& mark : anim->marks)
            {
                if (mark.event == event)
                    names.insert(mark.argument);
            }
        }
        return names;
    }

    /// One frame of the farm: the figures and workers, then the workplaces' fixed step.
    void farmFrame()
    {
        frame(kFrame);
        mpWorkManager->step();
        Game::GameplayHub::single().updateAnimables(kFrame);
        mNow += kFrame;
    }

    std::unique_ptr<Game::EffectManager> effects;
    Game::Workplace* place = nullptr; ///< the work manager's
    Game::Workplace::Id placeId = 0;  ///< its id, to ask whether it is still there
    WorkTest::RecordingOwner owner;
    double mNow = 0.0; ///< the silent sound device's clock
};

} // namespace

TEST_F(WorkEffects, TheMarksOfBundledActivitiesPlayTheirSoundsAndParticles)
{
    // Each activity type runs once through a worker; every effect its marks
    // name is made for him, with the sound or particles the mark plays.
    const char* const types[] = {"house_build", "water_refresh", "patch_water", "patch_weed", "coop_build"};
    for (const char* typeName : types)
    {
        SCOPED_TRACE(typeName);
        QOR::seedRandom(5);
        const std::set<std::string> sounds = marked(typeName, "sfx.play");
        const std::set<std::string> particles = marked(typeName, "gfx.play");
        ASSERT_FALSE(sounds.empty() && particles.empty());

        Game::Job* job = new Game::Job(Game::W_BUILD_HOUSE);
        Game::Activity* activity = new Game::Activity(mData.getActivityType(typeName));
        activity->setTag(1);
        activity->addSpot(new Game::ActivitySpot(kSpot, Vector2::ZERO));
        job->addActivity(activity);
        place->setJob(job);
        Worker* worker = makeWorker(labourer(), kEffectsWorkerStart);
        worker->pushAssignment(place->createRegularWorkAssignment());
        farmFrame();
        const Game::WorkerAssignment* work = worker->getCurrentAssignment();
        ASSERT_NE(work, nullptr);

        // Work until the job ends; every frame the marks may have made new effects.
        bool done = false;
        for (float t = 0.0f; t < 120.0f && !done; t += kFrame)
        {
            farmFrame();
            done = worker->getCurrentAssignment() != work;
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(place->getJob(), nullptr);

        for (const std::string& name : sounds)
        {
            const Game::Effect* fx = effects->findEffect(name, worker);
            ASSERT_NE(fx, nullptr) << name;
            EXPECT_TRUE(fx->getSound() != nullptr) << name << ": the sound file did not play";
        }
        for (const std::string& name : particles)
        {
            const Game::Effect* fx = effects->findEffect(name, worker);
            ASSERT_NE(fx, nullptr) << name;
            ASSERT_NE(fx->getParticleSystem(), nullptr) << name;
            EXPECT_GT(fx->getParticleSystem()->getOgreSystem()->getNumEmitters(), 0u) << name;
        }
        effects->destroyAllEffects();
        removeWorker(worker);
    }
}
