// A bucket of water on the farm that comes with the game: a real worker
// walks to it and drinks it empty, and the farm is torn down while he is at
// it. Run headless the way the farm runs: the fixed step, then the frame.

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/ScaleFader.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Game::Prop;
using Game::PropBucket;
using Game::Worker;
using Game::Workplace;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

using namespace BundledFarmScene;

/// Writes down the kinds of the workplaces the hub hears workers assigned to.
class AssignedKinds : public Game::GameplayListener
{
public:
    void onWorkerAssigned(int kind, Game::TileContent*, Game::Worker*) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

/** The bundled farm with its routes, the design's activities and props, and
    a farm holding the work manager (which makes workers on real figures),
    a scale fader and the prop manager. A bucket stands on a prop place in
    the farmhouse yard, registered with one entrance toward the paths. */
class PropFarm : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        const std::string dir = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(dir + "activities.xml");
        mData.loadContentDb(dir + "content.db");
        WorkTest::useNullTextures();
        WorkTest::IconScene::readIconMaterials();
        loadBundledFarm();
        mpWorkManager->setCharacterManager(mpManager.get());
        Game::GameplayHub::single().addGameplayListener(&assigned);

        farm.reset(new Game::FarmServices);
        farm->setInterface(&picking);
        farm->setNavGraph(&mpTerrain->getNavGraph());
        farm->setScaleFader(&fader);
        farm->setWorkManager(mpWorkManager.release());
        farm->setPropManager(new Game::PropManager(farm.get()));

        Game::PropManager& props = *farm->getPropManager();
        const Vector3 at(kPlace.x, groundHeight(kPlace), kPlace.y);
        place = props.addPropPlace(Game::PPT_PARK, mScene->getRootSceneNode()->createChildSceneNode(at));
        site =
            props.registerPlace(place, true, mScene->getRootSceneNode()->createChildSceneNode(at + Vector3(0, 2, 0)));
        bucketProp = props.createProp("bucket", nullptr);
        bucketProp->removeFromPlace(); // off the well, full
        bucketProp->place(place);
        bucket = dynamic_cast<PropBucket*>(bucketProp->getController());
    }
    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&assigned);
        farm.reset();
        WorkerScene::TearDown();
    }

    Worker* hire()
    {
        mTraits.push_back(labourer());
        mTraits.back()->setName("Hand" + std::to_string(mTraits.size()));
        mTraits.back()->setRole(Game::CR_LABOURER);
        mTraits.back()->setBaseAttributes(4, 4, 4);
        mTraits.back()->updateAttributes();
        Worker* worker = farm->getWorkManager()->createWorker(mTraits.back().get());
        worker->getCharacter()->setPosition(Vector3(kWestEntrance.x, groundHeight(kWestEntrance), kWestEntrance.y));
        return worker;
    }

    /// One frame as the farm runs it: the fixed step, then the figures, the animables, the workers and the fader.
    void tick()
    {
        farm->getWorkManager()->step();
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        farm->getWorkManager()->update(kFrame);
        fader.update(kFrame);
    }
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    bool bucketGone() const { return farm->getPropManager()->getProps().empty(); }

    // The bucket stands in the farmhouse yard, beside the paths.
    const Vector2 kPlace = kFarmhouse + Vector2(0, 1);

    AssignedKinds assigned;
    WorkTest::PickRecorder picking;
    Game::ScaleFader fader{false};
    std::unique_ptr<Game::FarmServices> farm;
    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits;
    Game::PropPlace* place = nullptr;
    Game::PropPlaceSite* site = nullptr;
    Prop* bucketProp = nullptr;
    PropBucket* bucket = nullptr;
};

TEST_F(PropFarm, AWorkerDrinksTheBucketEmptyAndItGoes)
{
    Workplace* wp = site->getWorkplace();
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(wp->getListener(), bucket);
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getEntries().size(), 1u);
    Worker* worker = hire();
    Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
    ASSERT_NE(assignment, nullptr);
    worker->pushAssignment(assignment);

    std::vector<int> fills{bucket->getFillState()};
    ASSERT_TRUE(tickUntil(
        [&] {
            if (!bucketGone() && bucket->getFillState() != fills.back())
                fills.push_back(bucket->getFillState());
            return bucketGone();
        },
        240.0f))
        << "the bucket still stands, fill " << bucket->getFillState();

    EXPECT_EQ(fills, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(assigned.kinds, std::vector<int>{Workplace::WT_PROP});
    EXPECT_EQ(wp->getListener(), nullptr) << "the place's own workplace has no owner between buckets";
    EXPECT_EQ(wp->getJob(), nullptr);
    EXPECT_EQ(place->getPlacedProp(), nullptr);
    EXPECT_TRUE(tickUntil([&] { return wp->getWorkers().empty() && wp->getNumWorkersOnPlace() == 0; }, 60.0f));
}

TEST_F(PropFarm, TheFarmIsTornDownWhileAWorkerDrinks)
{
    // The props go first and let go of their workplaces; the workers then
    // leave workplaces whose listeners are gone, which tell nobody.
    Workplace* wp = site->getWorkplace();
    Worker* worker = hire();
    worker->pushAssignment(wp->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return bucket->getFillState() < 4; }, 240.0f));
    ASSERT_FALSE(wp->getWorkers().empty());

    farm->teardown();

    EXPECT_EQ(farm->getPropManager(), nullptr);
    EXPECT_EQ(farm->getWorkManager(), nullptr);
    EXPECT_NE(
        std::find(picking.hoverCleared.begin(), picking.hoverCleared.end(), static_cast<Game::ActiveEntity*>(place)),
        picking.hoverCleared.end());
    farm->teardown();
}

} // namespace
