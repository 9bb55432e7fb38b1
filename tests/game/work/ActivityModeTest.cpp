#include "game/work/ActivityModes.h"

#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/WorkplaceListener.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Game;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

const float kModeFrame = 0.04f;
/// The fruit look the test orchard gives its picker's basket and fruit.
const char* const kFruitMaterial = "modes_test_fruit";

/** The owner of the test's workplace, standing in for the wild land, the
    patch, the coop and the orchard at once: it binds the modes as those
    contents do (when the activity starts, and the fruit mode when it is
    made), counts the egg activities as a coop does, and writes down what
    the modes ask of it. The things it hands out are entities named after
    what they stand for ("stone_", "vegetable_", "seedling_"). */
class ModeOwner : public WorkplaceListener,
                  public StoneSource,
                  public PlantSlots,
                  public EggActivitySource,
                  public OrchardWork
{
public:
    explicit ModeOwner(Ogre::SceneManager* scene) : mpScene(scene) {}

    void onWorkerArrived(Job*, Worker*) override {}
    Job* onJobFinished(Job*) override { return nullptr; }
    void bindActivityMode(Activity* activity, WorkerStateMode* mode) override
    {
        if (activity->getOwner()->getWorkType() == W_HARVEST_ORCHARD)
            bind(mode);
    }
    void onActivityStarted(Activity* activity, Worker* worker) override
    {
        const std::string& type = activity->getInfo()->name;
        if (type == "coop_eggs_ok" || type == "coop_eggs_end")
            ++eggActivities;
        bind(getCurrentMode(worker));
    }

    void liftStone(int index) override { calls.push_back("lift " + std::to_string(index)); }
    Ogre::Entity* cloneStone(int index, Ogre::Quaternion& orientation) override
    {
        (void)index;
        orientation = Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y);
        return make("stone", "tool_mallet.mesh");
    }
    void showSeed(int slot, int plant) override { note("seed", slot, plant); }
    void preparePick(int slot, int plant) override { note("prepare", slot, plant); }
    Ogre::Entity* cloneVegetable(int slot, int plant, Ogre::Quaternion& orientation) override
    {
        note("clone", slot, plant);
        orientation = Ogre::Quaternion::IDENTITY;
        return make("vegetable", "tool_spoon.mesh");
    }
    void pickVegetable(int slot, int plant) override { note("pick", slot, plant); }
    int getEggActivitiesStarted() const override { return eggActivities; }
    Ogre::Entity* createSeedlingEntity() override { return make("seedling", "tool_seedling.mesh"); }
    void plantOwnSeedling() override { calls.push_back("planted"); }
    std::string getFruitMaterialName() const override { return kFruitMaterial; }

    std::vector<std::string> calls;
    int eggActivities = 0;

private:
    void bind(WorkerStateMode* mode)
    {
        if (auto* rock = dynamic_cast<RockPickingActivityMode*>(mode))
            rock->setWild(this);
        if (auto* patch = dynamic_cast<PatchPlantingActivityMode*>(mode))
            patch->setPatch(this);
        if (auto* eggs = dynamic_cast<EggsActivityMode*>(mode))
            eggs->setCoop(this);
        if (auto* tree = dynamic_cast<TreePlantingActivityMode*>(mode))
            tree->setOrchard(this);
        if (auto* fruit = dynamic_cast<FruitActivityMode*>(mode))
            fruit->setOrchard(this);
    }
    void note(const char* what, int slot, int plant)
    {
        calls.push_back(std::string(what) + " " + std::to_string(slot) + "." + std::to_string(plant));
    }
    Ogre::Entity* make(const std::string& what, const std::string& mesh)
    {
        return mpScene->createEntity(what + "_" + std::to_string(++mMade), mesh);
    }
    Ogre::SceneManager* mpScene;
    int mMade = 0;
};

/// An order that holds the worker while the test plays activities on him.
class HoldStill : public WorkerAssignment
{
public:
    int getKind() const override { return AK_IDLE; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState*) override {}

protected:
    void doStart(WorkerAssignment*) override {}
    void onFinished() override {}
    void onAborted(bool) override {}
};

/// What a hand or the carry point holds: a tool by its name, a handed-out thing by what it is, "-" for nothing.
std::string handLabel(const Ogre::Entity* entity)
{
    if (!entity)
        return "-";
    const std::string& name = entity->getName();
    if (name.compare(0, 8, "ct_tool_") == 0)
    {
        const std::string& mesh = entity->getMesh()->getName();
        return mesh.substr(5, mesh.size() - 5 - 5);
    }
    return name.substr(0, name.find('_'));
}

/// Hears the figure's marks after the worker (and so after the mode) did: what the hands hold then.
class HandWatcher : public Character::AnimationListener
{
public:
    void onAnimationEvent(Character* chr, const std::string& name, const std::string& value) override
    {
        if (name == "work")
            seen.push_back(value + ": " + handLabel(chr->getToolEntity(true)) + " " +
                           handLabel(chr->getToolEntity(false)));
    }
    std::vector<std::string> seen;
};

/** A grown-up labourer on a real figure, held still by an order, who plays
    the bundled activities at his feet one after another in one activity
    state, with the mode the type's name chooses, made and bound as the
    regular work makes and binds it: a new mode for each change of type. */
class ActivityModes : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        static bool sContentFolder = false;
        if (!sContentFolder)
        {
            Ogre::ResourceGroupManager::getSingleton().addResourceLocation(
                OrvalenTest::dataDir() + "/models/tilecontent", "FileSystem", Ogre::RGN_DEFAULT);
            sContentFolder = true;
        }
        if (!Ogre::MaterialManager::getSingleton().resourceExists(kFruitMaterial, Ogre::RGN_DEFAULT))
            Ogre::MaterialManager::getSingleton().create(kFruitMaterial, Ogre::RGN_DEFAULT);
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mpWorker = makeWorker();
        mpChr = mpWorker->getCharacter();
        mpWorker->pushAssignment(new HoldStill);
        WorkerScene::frame(0.0f);
        mpOwner.reset(new ModeOwner(mScene));
        mpChr->addAnimationListener(&mWatcher);
    }
    void TearDown() override
    {
        mpChr->removeAnimationListener(&mWatcher);
        mpWorker->setState(&mBlank);
        mState.reset();
        mpPlace.reset();
        mpOwner.reset();
        WorkerScene::TearDown();
    }

    /// A workplace of the test's owner holding a job of the work type, with one activity per type at the worker's feet.
    std::vector<Activity*> postJob(WorkType work, const std::vector<std::string>& types, int tag = 0)
    {
        mpPlace.reset(new Workplace(Workplace::WT_TILE_CONTENT, "modes_wp", nullptr, nullptr));
        mpPlace->setListener(mpOwner.get());
        JobIcon* icon = new JobIcon(mScene->getRootSceneNode()->createChildSceneNode());
        mpPlace->setJobIcon(icon);
        mpPlace->placeJobIcon(Vector3(4, 0, 7), Ogre::Quaternion::IDENTITY);
        Job* job = new Job(work);
        std::vector<Activity*> activities;
        for (const std::string& type : types)
        {
            Activity* activity = new Activity(mData.getActivityType(type));
            activity->addSpot(new ActivitySpot(mpWorker->getPosition2D(), Vector2::UNIT_Y));
            activity->setTag(tag);
            job->addActivity(activity);
            activities.push_back(activity);
        }
        mpPlace->setJob(job);
        return activities;
    }

    /** Plays the activity to its end in the test's activity state, the mode
        renewed when the type changed; the worker stays in the state. */
    void play(Activity* activity)
    {
        ASSERT_TRUE(activity->tryStart());
        const std::string& type = activity->getInfo()->name;
        if (!mState || type != mModeType)
        {
            if (mState)
                mpWorker->setState(&mBlank);
            mState.reset(new WorkerActivity);
            WorkerStateMode* mode = createActivityMode(type);
            mState->setMode(mode);
            if (mode)
                mpPlace->bindActivityMode(activity, mode);
            mModeType = type;
        }
        mState->setActivity(activity);
        mpWorker->setState(mState.get());
        // The workplace's step tells the state of the activity's end (and deletes a finished job).
        for (float t = 0.0f; t < 120.0f && !mState->isDone(); t += kModeFrame)
        {
            WorkerScene::frame(kModeFrame);
            if (mpWorker->getCurrentState() == mState.get() && activity->isInProgress())
                activity->update(kModeFrame);
            mpPlace->step();
        }
        ASSERT_TRUE(mState->isDone()) << type << " did not end";
    }

    WorkerStateMode* mode() const { return mState ? mState->getMode() : nullptr; }

    Worker* mpWorker = nullptr;
    Character* mpChr = nullptr;
    std::unique_ptr<ModeOwner> mpOwner;
    std::unique_ptr<Workplace> mpPlace;
    std::unique_ptr<WorkerActivity> mState;
    std::string mModeType;
    HandWatcher mWatcher;
    WorkerBlankState mBlank;
};

} // namespace

TEST(ActivityModeChoice, TheStartOfTheTypeNameChoosesTheMode)
{
    struct Case
    {
        const char* type;
        const std::type_info* mode; ///< null: none
    };
    const Case cases[] = {
        {"coop_eggs_start", &typeid(EggsActivityMode)},
        {"coop_eggs_fail", &typeid(EggsActivityMode)},
        {"coop_feed", nullptr},
        {"field_sow", &typeid(WalkActivityMode)},
        {"field_harvest_bad", &typeid(WalkActivityMode)},
        {"rock_pick_big_walk", &typeid(RockPickingActivityMode)},
        {"fishing_wait", &typeid(FishingActivityMode)},
        {"patch_sow", &typeid(PatchPlantingActivityMode)},
        {"patch_pick_small", &typeid(PatchPlantingActivityMode)},
        {"patch_water", nullptr},
        {"orchard_pick", &typeid(FruitActivityMode)},
        {"orchard_build_plant", &typeid(TreePlantingActivityMode)},
        {"orchard_build_finish", nullptr},
        {"berry_picking", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::unique_ptr<WorkerStateMode> mode(createActivityMode(c.type));
        if (!c.mode)
        {
            EXPECT_EQ(mode, nullptr);
            continue;
        }
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(typeid(*mode), *c.mode);
    }
}

// Each family's marks put the right things into the hands and ask the owner
// for the right slot, stone or plant (tags: slot 2 plant 3, stone 4).
TEST_F(ActivityModes, EachModeFillsAndEmptiesTheHandsOnItsMarks)
{
    struct Case
    {
        const char* type;
        WorkType work;
        int tag;
        std::vector<std::string> seen;  ///< the first marks: what the left and right hands hold after each
        std::vector<std::string> calls; ///< what the owner was asked, in order
        const char* leftAtEnd;          ///< what the left hand holds when the activity is over
    };
    const Case cases[] = {
        {"patch_sow", W_PLANT_PATCH, 203, {"seedling: seedling -", "planted: - -"}, {"seed 2.3"}, "-"},
        {"patch_pick_big",
         W_HARVEST_PATCH,
         203,
         {"prepare: - -", "pick: vegetable -"},
         {"prepare 2.3", "clone 2.3", "pick 2.3"},
         "vegetable"},
        // A mark of another work type's argument changes nothing.
        {"patch_sow", W_HARVEST_PATCH, 203, {"seedling: - -", "planted: - -"}, {}, "-"},
        {"rock_pick_big_walk", W_CLEAR_STONES_WILD, 104, {"pick: stone -"}, {"lift 4"}, "stone"},
        {"orchard_pick", W_HARVEST_ORCHARD, 0, {"pick: apple -", "put: - -", "pick: apple -", "put: - -"}, {}, "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " for work type " + std::to_string(c.work));
        mWatcher.seen.clear();
        mpOwner->calls.clear();
        mState.reset();
        Activity* activity = postJob(c.work, {c.type}, c.tag).front();
        if (c.work == W_CLEAR_STONES_WILD)
            activity->setWalkDist(1.0f);
        play(activity);
        ASSERT_GE(mWatcher.seen.size(), c.seen.size());
        for (size_t i = 0; i < c.seen.size(); ++i)
            EXPECT_EQ(mWatcher.seen[i], c.seen[i]) << "mark " << i;
        const size_t asked = std::min(mpOwner->calls.size(), c.calls.size());
        EXPECT_EQ(std::vector<std::string>(mpOwner->calls.begin(), mpOwner->calls.begin() + asked), c.calls);
        EXPECT_EQ(handLabel(mpChr->getToolEntity(true)), c.leftAtEnd);
        mpWorker->setState(&mBlank);
        mpWorker->releaseTools();
    }
}

// The stone is carried out of the activity: the picking clears the state's
// release, so ending the activity (towards its out-animation or not) keeps it.
TEST_F(ActivityModes, APickedStoneStaysInTheHandWhenTheActivityEnds)
{
    Activity* activity = postJob(W_CLEAR_STONES_WILD, {"rock_pick_big_walk"}, 100).front();
    activity->setWalkDist(1.0f);
    play(activity);
    mpWorker->setState(&mBlank);
    EXPECT_EQ(handLabel(mpChr->getToolEntity(true)), "stone");
    // Turned as it lay: the stone's quarter turn seen from the figure's facing.
    const Ogre::Quaternion inHand = mpChr->getToolNode(true)->getOrientation();
    const Ogre::Quaternion lying(Ogre::Degree(90), Vector3::UNIT_Y);
    EXPECT_TRUE(inHand.equals(mpChr->getSceneNode()->getOrientation().Inverse() * lying, Ogre::Degree(1)));
}

// Every walking step moves the figure its whole distance along its facing,
// however the frames fall: what a step leaves is jumped when the next starts
// or the activity ends.
TEST_F(ActivityModes, WalkingStepsMoveTheFigureTheirWholeDistanceAlongItsFacing)
{
    struct Case
    {
        const char* type;
        WorkType work;
        float walkDist;
        float walked; ///< whole walking cycles of the type
    };
    const Case cases[] = {
        {"field_sow", W_SOW_FIELD, 1.6f, 1.6f},
        {"field_sow", W_SOW_FIELD, 1.7f, 2.4f},
        {"rock_pick_big_walk", W_CLEAR_STONES_WILD, 2.5f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " over " + std::to_string(c.walkDist));
        mState.reset();
        mpChr->setPosition(Vector3::ZERO);
        mpChr->setDirection(Vector2(1, 1).normalisedCopy());
        Activity* activity = postJob(c.work, {c.type}, 100).front();
        activity->setWalkDist(c.walkDist);
        play(activity);
        auto* walk = dynamic_cast<WalkActivityMode*>(mode());
        ASSERT_NE(walk, nullptr);
        mpWorker->setState(&mBlank);
        EXPECT_FALSE(walk->isWalking());
        const Vector2 moved = mpWorker->getPosition2D();
        EXPECT_NEAR(moved.length(), c.walked, 0.01f);
        EXPECT_NEAR(moved.normalisedCopy().dotProduct(Vector2(1, 1).normalisedCopy()), 1.0f, 1e-3f);
    }
}

TEST_F(ActivityModes, AWalkCutShortIsFinishedByTheNextStepOrTheEnd)
{
    mpChr->setPosition(Vector3::ZERO);
    mpChr->setDirection(Vector2::UNIT_Y);
    Activity* activity = postJob(W_SOW_FIELD, {"field_sow"}).front();
    ASSERT_TRUE(activity->tryStart());
    mState.reset(new WorkerActivity);
    mState->setActivity(activity);
    mpWorker->setState(mState.get());
    // Bound after the start, so that only the steps below reach it.
    auto* walk = new WalkActivityMode;
    mState->setMode(walk);

    AnimationStep step;
    step.name = "sow_walk";
    step.fitTime = 0.8f;
    step.cycleCount = 2;
    walk->onNotify(step);
    EXPECT_TRUE(walk->isWalking());
    EXPECT_FLOAT_EQ(walk->getDistanceLeft(), 1.6f);
    AnimationStep work;
    work.name = "sow_throw";
    walk->onNotify(work);
    EXPECT_FALSE(walk->isWalking());
    EXPECT_NEAR(mpWorker->getPosition2D().y, 1.6f, 1e-4f);

    walk->onNotify(step);
    mpWorker->setState(&mBlank);
    EXPECT_FALSE(walk->isWalking());
    EXPECT_NEAR(mpWorker->getPosition2D().y, 3.2f, 1e-4f);
}

// start, ok, fail, ok, end: no basket at the start, then the small basket
// until the coop has counted two egg activities (a failed egg counts none),
// the full one from then on; an egg goes from the right hand into the basket.
TEST_F(ActivityModes, TheEggBasketFillsWithTheCoopsCountOfEggActivities)
{
    const std::vector<std::string> types = {"coop_eggs_start", "coop_eggs_ok", "coop_eggs_fail", "coop_eggs_ok",
                                            "coop_eggs_end"};
    const std::vector<std::string> baskets = {"-", "smallbasket", "smallbasket", "smallbasket_eggs",
                                              "smallbasket_eggs"};
    std::vector<Activity*> activities = postJob(W_MAINTAIN_COOP, types);
    for (size_t i = 0; i < activities.size(); ++i)
    {
        SCOPED_TRACE(types[i]);
        mWatcher.seen.clear();
        ASSERT_TRUE(activities[i]->tryStart());
        const std::string& type = activities[i]->getInfo()->name;
        if (!mState || type != mModeType)
        {
            mpWorker->setState(&mBlank);
            mState.reset(new WorkerActivity);
            mState->setMode(createActivityMode(type));
            mModeType = type;
        }
        mState->setActivity(activities[i]);
        mpWorker->setState(mState.get());
        EXPECT_EQ(handLabel(mpChr->getToolEntity(true)), baskets[i]);
        for (float t = 0.0f; t < 60.0f && !mState->isDone(); t += kModeFrame)
        {
            WorkerScene::frame(kModeFrame);
            if (activities[i]->isInProgress())
                activities[i]->update(kModeFrame);
            mpPlace->step();
        }
        if (type == "coop_eggs_ok")
        {
            ASSERT_GE(mWatcher.seen.size(), 2u);
            EXPECT_EQ(mWatcher.seen[0], "pick: " + baskets[i] + " egg");
            EXPECT_EQ(mWatcher.seen[1], "put: smallbasket_eggs -");
        }
        // The basket goes with the activity.
        mpWorker->setState(&mBlank);
        EXPECT_EQ(mpChr->getToolEntity(true), nullptr);
        EXPECT_EQ(mpChr->getToolEntity(false), nullptr);
    }
    EXPECT_EQ(mpOwner->eggActivities, 3);
}

TEST_F(ActivityModes, FeedingCarriesNoBasketAndFishingPutsItsToolsAway)
{
    mState.reset(new WorkerActivity);
    mState->setMode(new EggsActivityMode);
    Activity* feed = postJob(W_MAINTAIN_COOP, {"coop_feed"}).front();
    ASSERT_TRUE(feed->tryStart());
    mState->setActivity(feed);
    mpWorker->setState(mState.get());
    EXPECT_EQ(handLabel(mpChr->getToolEntity(true)), "feedbag");
    mpWorker->setState(&mBlank);
    EXPECT_EQ(mpChr->getToolEntity(true), nullptr) << "the feed bag goes with the activity";

    // A rod the fishing activity holds goes when it ends, even without a walk after it.
    mState.reset(new WorkerActivity);
    mState->setMode(createActivityMode("fishing_wait"));
    Activity* fishing = postJob(W_HARVEST_FISH, {"fishing_wait"}).front();
    ASSERT_TRUE(fishing->tryStart());
    mState->setActivity(fishing);
    mpWorker->setState(mState.get());
    mpChr->attachTool(JobFactory::single().createToolEntity("hoe"), Character::HT_RIGHT, Ogre::Quaternion::IDENTITY,
                      1.0f, Vector3::ZERO);
    mpWorker->setState(&mBlank);
    EXPECT_EQ(mpChr->getToolEntity(false), nullptr);
}

// The picker's basket shows the orchard's fruit on its second part; a basket
// of one part keeps its look (the part is not there to change), and a picker
// without a basket is told of in the log.
TEST_F(ActivityModes, TheFruitBasketShowsTheFruitOnlyWhereItHasAPartForIt)
{
    Activity* activity = postJob(W_HARVEST_ORCHARD, {"orchard_pick"}).front();
    ASSERT_TRUE(activity->tryStart());
    mState.reset(new WorkerActivity);
    mState->setMode(createActivityMode("orchard_pick"));
    mpPlace->bindActivityMode(activity, mState->getMode());
    mState->setActivity(activity);
    mpWorker->setState(mState.get());
    Ogre::Entity* basket = mpChr->getCarriedEntity();
    ASSERT_NE(basket, nullptr);
    ASSERT_EQ(handLabel(basket), "basket");
    ASSERT_EQ(basket->getNumSubEntities(), 2u);
    EXPECT_EQ(basket->getSubEntity(1)->getMaterialName(), kFruitMaterial);
    EXPECT_NE(basket->getSubEntity(0)->getMaterialName(), kFruitMaterial);

    // Two picks in a row: the first fruit goes before the second is taken.
    WorkerStateMode* fruit = mState->getMode();
    fruit->onAnimEvent("work", "pick");
    const std::string first = mpChr->getToolEntity(true)->getName();
    EXPECT_EQ(mpChr->getToolEntity(true)->getSubEntity(0)->getMaterialName(), kFruitMaterial);
    fruit->onAnimEvent("work", "pick");
    EXPECT_FALSE(mScene->hasEntity(first));
    EXPECT_EQ(handLabel(mpChr->getToolEntity(true)), "apple");
    fruit->onAnimEvent("work", "put");
    EXPECT_EQ(mpChr->getToolEntity(true), nullptr);
    EXPECT_EQ(static_cast<FruitActivityMode*>(fruit)->getLastEvent(), "put");
    mpWorker->setState(&mBlank);

    // A one-part static tool in place of the basket.
    mpChr->attachEntityAt(JobFactory::single().createToolEntity("stool"), Vector2::ZERO);
    Ogre::Entity* stool = mpChr->getCarriedEntity();
    ASSERT_EQ(stool->getNumSubEntities(), 1u);
    const std::string look = stool->getSubEntity(0)->getMaterialName();
    FruitActivityMode plain;
    plain.setOrchard(mpOwner.get());
    plain.setState(mState.get());
    plain.onActivate(nullptr);
    EXPECT_EQ(stool->getSubEntity(0)->getMaterialName(), look);

    JobFactory::single().destroyToolEntity(mpChr->detachCarriedEntity());
    plain.onActivate(nullptr);
    EXPECT_TRUE(logContains("[warning] class Game::FruitActivityMode: Character has no static tool."));
}

// The planter holds a seedling of the orchard's kind at a fifth of its size
// until the planting, when the orchard shows its own; a mode kept for a
// second planting lets the first seedling go before it makes the next.
TEST_F(ActivityModes, APlanterHoldsOneSeedlingAtATime)
{
    std::vector<Activity*> plantings = postJob(W_PLANT_ORCHARD, {"orchard_build_plant", "orchard_build_plant"});
    play(plantings[0]);
    auto* planting = dynamic_cast<TreePlantingActivityMode*>(mode());
    ASSERT_NE(planting, nullptr);
    ASSERT_GE(mWatcher.seen.size(), 2u);
    EXPECT_EQ(mWatcher.seen[0], "seedling: seedling -");
    EXPECT_EQ(mWatcher.seen[1], "planted: - -");
    ASSERT_FALSE(mpOwner->calls.empty());
    for (const std::string& call : mpOwner->calls)
        EXPECT_EQ(call, "planted") << "the orchard is asked for nothing else";
    Ogre::Entity* first = planting->getSeedling();
    ASSERT_NE(first, nullptr);
    const std::string firstName = first->getName();

    play(plantings[1]);
    ASSERT_EQ(mode(), planting) << "the same type keeps its mode";
    EXPECT_FALSE(mScene->hasEntity(firstName));
    ASSERT_NE(planting->getSeedling(), nullptr);
    const std::string secondName = planting->getSeedling()->getName();
    EXPECT_NE(secondName, firstName);
    mpWorker->setState(&mBlank);
    mState.reset();
    EXPECT_FALSE(mScene->hasEntity(secondName)) << "the mode's seedling goes with it";
}

// Destroyed with the seedling in the hand, the mode takes it out of the hand
// first; with another tool in the hand, it leaves that tool where it is.
TEST_F(ActivityModes, ThePlantingModeTakesOnlyItsSeedlingOutOfTheHand)
{
    Activity* activity = postJob(W_PLANT_ORCHARD, {"orchard_build_plant"}).front();
    ASSERT_TRUE(activity->tryStart());
    for (bool seedlingInHand : {true, false})
    {
        SCOPED_TRACE(seedlingInHand ? "seedling in the hand" : "a tool in the hand");
        mState.reset(new WorkerActivity);
        auto* planting = new TreePlantingActivityMode;
        mState->setMode(planting);
        mpPlace->bindActivityMode(activity, planting);
        mState->setActivity(activity);
        mpWorker->setState(mState.get());
        ASSERT_EQ(planting->getOrchard(), mpOwner.get());
        const std::string seedling = planting->getSeedling()->getName();
        planting->onAnimEvent("work", "seedling");
        EXPECT_EQ(mpChr->getToolEntity(true), planting->getSeedling());
        EXPECT_FLOAT_EQ(mpChr->getToolNode(true)->getScale().x, TreePlantingActivityMode::kSeedlingScale);
        Ogre::Entity* spade = nullptr;
        if (!seedlingInHand)
        {
            planting->onAnimEvent("work", "planted");
            spade = JobFactory::single().createToolEntity("spade");
            mpChr->attachTool(spade, Character::HT_LEFT, Ogre::Quaternion::IDENTITY, 1.0f, Vector3::ZERO);
        }
        mState->setMode(nullptr);
        EXPECT_FALSE(mScene->hasEntity(seedling));
        EXPECT_EQ(mpChr->getToolEntity(true), spade);
        mpWorker->setState(&mBlank);
        mpWorker->releaseTools();
    }
}

// What the modes put into the hands comes with the game; the fruit basket
// has the part that shows the fruit.
TEST_F(ActivityModes, EveryToolTheModesHandOutComesWithTheGame)
{
    for (const std::string& tool : getActivityModeTools())
    {
        SCOPED_TRACE(tool);
        Ogre::Entity* entity = nullptr;
        EXPECT_NO_THROW(entity = JobFactory::single().createToolEntity(tool));
        JobFactory::single().destroyToolEntity(entity);
    }
    Ogre::Entity* basket = JobFactory::single().createToolEntity(mData.getActivityType("orchard_pick")->staticToolName);
    EXPECT_EQ(basket->getNumSubEntities(), 2u);
    JobFactory::single().destroyToolEntity(basket);
}
