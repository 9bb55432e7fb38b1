// The controllers' factory, the well with its bucket, and the bucket at work
// on a prop place: the lease of the place's workplace, the water running low
// with the work, and the empty bucket going away.

#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/core/Language.h"
#include "game/design/ActivityTypes.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkerAssignment.h"
#include "qor/QorException.h"
#include "tests/game/building/PropFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using Game::Prop;
using Game::PropBucket;
using Game::PropPlace;
using Game::PropWell;
using Game::Workplace;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/// The controllers are made where the game makes them: with the gameplay hub and the scene there.
class PropControllerFactory : public WorkTest::PropScene
{
};

TEST_F(PropControllerFactory, MakesEachOfTheSixClassesByNameAndRefusesOthers)
{
    struct Case
    {
        const char* name;
        // A test per class, because the factory returns the base type and only a cast tells which
        // one was made.
        std::function<bool(Game::PropController*)> isRightClass;
    };
    const Case cases[] = {
        {"PropCradle", [](Game::PropController* c) { return dynamic_cast<Game::PropCradle*>(c) != nullptr; }},
        {"PropCradleEmpty", [](Game::PropController* c) { return dynamic_cast<Game::PropCradleEmpty*>(c) != nullptr; }},
        {"PropSalver", [](Game::PropController* c) { return dynamic_cast<Game::PropSalver*>(c) != nullptr; }},
        {"PropFoodStack", [](Game::PropController* c) { return dynamic_cast<Game::PropFoodStack*>(c) != nullptr; }},
        {"PropWell", [](Game::PropController* c) { return dynamic_cast<PropWell*>(c) != nullptr; }},
        {"PropBucket", [](Game::PropController* c) { return dynamic_cast<PropBucket*>(c) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        // The caller owns the controller; here it is deleted at the end of each round.
        std::unique_ptr<Game::PropController> controller(Game::createPropController(c.name));
        ASSERT_NE(controller, nullptr) << c.name;
        EXPECT_TRUE(c.isRightClass(controller.get())) << c.name;
    }
    std::unique_ptr<Game::PropController> first(Game::createPropController("PropBucket"));
    std::unique_ptr<Game::PropController> second(Game::createPropController("PropBucket"));
    // Every call makes a new object, so two props never share the state of one controller.
    EXPECT_NE(first, second);
    // The whole name has to match, with its case and without extra blanks, and the message repeats
    // the name as it was given.
    for (const char* wrong : {"Bucket", "propbucket", "PropBucket ", ""})
        EXPECT_QOR_EXCEPTION(Game::createPropController(wrong),
                             std::string("Unknown PropController class name: ") + wrong);
}

/// Writes down the workers the hub hears assigned, with the workplace kind.
class AssignmentRecorder : public Game::GameplayListener
{
public:
    void onWorkerAssigned(int kind, Game::TileContent* content, Game::Worker* worker) override
    {
        // The three lists grow together, so the same index in each belongs to one call.
        kinds.push_back(kind);
        contents.push_back(content);
        workers.push_back(worker);
    }
    std::vector<int> kinds;
    std::vector<Game::TileContent*> contents;
    std::vector<Game::Worker*> workers;
};

// Starts every test with a well that is switched off, on a node owned by the test, so that the
// well's deletion can be told from the node's.
class WellTest : public WorkTest::PropScene
{
protected:
    void SetUp() override
    {
        PropScene::SetUp();
        // The well stands on a node of the farm's scene, turned a quarter.
        wellNode = scene->getRootSceneNode()->createChildSceneNode("well", Vector3(10, 0, 20),
                                                                   Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y));
        wellProp = props().createProp("well", wellNode);
        well = controllerOf<PropWell>(wellProp);
        // The tests use the controller unchecked, so a wrong class has to stop the test here.
        ASSERT_NE(well, nullptr);
    }

    // Counts all buckets the manager knows, the one on the rim as well as those already taken
    // away.
    size_t bucketCount() const
    {
        std::list<Prop*> buckets;
        farm->getPropManager()->findPropsOfType("bucket", buckets);
        return buckets.size();
    }

    Ogre::SceneNode* wellNode = nullptr;
    Prop* wellProp = nullptr;
    PropWell* well = nullptr;
};

// The bucket hangs at (0.55, 0, 1.1) of the well's frame: turned a quarter, (1.1, 0, -0.55).
const Vector3 kRim(11.1f, 0.0f, 19.45f);

TEST_F(WellTest, TheWellStaysWhereItIsWithItsShadowAndHint)
{
    EXPECT_FALSE(wellProp->isMovable());
    EXPECT_EQ(wellProp->getNode(), wellNode);
    // Ogre throws when asked for an entity that does not exist, so its presence is tested first.
    ASSERT_TRUE(scene->hasEntity("wellshadow"));
    Ogre::Entity* shadow = scene->getEntity("wellshadow");
    EXPECT_EQ(shadow->getParentSceneNode(), wellNode);
    EXPECT_EQ(shadow->getMesh()->getName(), "misc_well_shadow.mesh");
    EXPECT_EQ(shadow->getRenderQueueGroup(), 40);
    ASSERT_NE(wellProp->getActiveEntity()->getTextHint(), nullptr);
    EXPECT_EQ(*wellProp->getActiveEntity()->getTextHint(), "prop/well/hint/disabled") << "no language: the key";
    // A new well is off and therefore empty; it gets its first bucket when it is switched on.
    EXPECT_FALSE(well->isEnabled());
    EXPECT_TRUE(well->isEmpty());
    EXPECT_EQ(bucketCount(), 0u);
}

TEST_F(WellTest, ItsHintIsWrittenInTheGamesLanguage)
{
    Game::Language language;
    language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    language.setLanguage("DE");
    // Set on the class and so shared by all controllers, which is why it must be taken back below.
    Game::PropController::setLanguage(&language);
    well->setState(true);
    // Copied, because the text changes with the state that is switched next.
    const std::string on = well->getText();
    well->setState(false);
    const std::string off = well->getText();
    // Reset before the local language goes out of scope and before later tests, which expect the
    // bare keys.
    Game::PropController::setLanguage(nullptr);

    EXPECT_EQ(on, language.get("prop/well/hint"));
    EXPECT_EQ(off, language.get("prop/well/hint/disabled"));
    // Written out in full, since the two checks above would also pass if both sides gave back only
    // the key.
    EXPECT_EQ(off, "Der Brunnen ist gerade trocken.");
}

TEST_F(WellTest, SwitchedOnItHoldsOneBucketOnItsRimAndSwitchedOffNone)
{
    well->setState(true);
    // The second call finds the bucket already hanging and must leave it alone.
    well->setState(true);

    EXPECT_EQ(bucketCount(), 1u) << "no second bucket";
    Prop* bucket = well->getStackedBucket();
    ASSERT_NE(bucket, nullptr);
    EXPECT_TRUE(bucket->getNode()->_getDerivedPosition().positionEquals(kRim, 1e-4f))
        << bucket->getNode()->_getDerivedPosition();
    EXPECT_FALSE(well->isEmpty());
    EXPECT_EQ(well->getText(), "prop/well/hint");
    // A hanging bucket has no prop place; the well alone holds it.
    EXPECT_EQ(bucket->getPlace(), nullptr) << "stacked, not placed";

    // Fetched while the bucket lives; after switching off, only its address is looked for.
    Game::ActiveEntity* bucketPicked = bucket->getActiveEntity();
    well->setState(false);

    // Switched off, the well deletes its bucket at once instead of shrinking it.
    EXPECT_EQ(bucketCount(), 0u);
    EXPECT_EQ(well->getStackedBucket(), nullptr);
    EXPECT_TRUE(well->isEmpty());
    EXPECT_EQ(well->getText(), "prop/well/hint/disabled");
    EXPECT_NE(std::find(picking.hoverCleared.begin(), picking.hoverCleared.end(), bucketPicked),
              picking.hoverCleared.end());
}

TEST_F(WellTest, WaterStandsInTheWellOnlyWhileItGivesWater)
{
    // The dry well once showed its shaft full.
    ASSERT_TRUE(scene->hasEntity("wellwater"));
    // One entity for the whole test: the well shows and hides it, so the pointer stays good
    // through the switching.
    Ogre::Entity* water = scene->getEntity("wellwater");
    EXPECT_EQ(water->getParentSceneNode(), wellNode);
    EXPECT_EQ(water->getMesh()->getName(), "misc_well_water.mesh");
    EXPECT_FALSE(water->getVisible()) << "made dry";
    well->setState(true);
    EXPECT_TRUE(water->getVisible());
    well->setState(false);
    EXPECT_FALSE(water->getVisible());
}

TEST_F(WellTest, ThePropToolTakesTheBucketAndTheWellMakesANewOne)
{
    well->setState(true);
    // Taking the bucket leaves the rim free but deletes nothing; the bucket is now in the caller's
    // hands.
    Prop* first = well->pop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(well->pop(), nullptr);
    EXPECT_FALSE(well->isEmpty()) << "switched on, the well always gives water";

    // Cancelled: the bucket goes back.
    well->push(first);
    EXPECT_EQ(well->getStackedBucket(), first);
    // The rim has room for one. Whether a bucket is given back or newly made, the well insists
    // that the last one has been taken.
    EXPECT_ASSERTION(well->push(first), "mpStackedBucket == NULL");
    EXPECT_ASSERTION(well->restock(), "mpStackedBucket == NULL");

    // Put on a place: a new one hangs on the rim.
    first->getNode()->setPosition(Vector3(40, 0, 40));
    EXPECT_EQ(well->pop(), first);
    well->restock();
    Prop* second = well->getStackedBucket();
    ASSERT_NE(second, nullptr);
    // The first bucket still exists, so the new one cannot have been given its address.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->getNode()->_getDerivedPosition().positionEquals(kRim, 1e-4f));
    EXPECT_EQ(bucketCount(), 2u);

    // The well goes; the prop manager deletes the buckets on its own.
    props().deleteProp(wellProp);
    // Still two, the one on the rim included: deleting the well does not delete its bucket.
    EXPECT_EQ(bucketCount(), 2u);
    EXPECT_TRUE(scene->hasSceneNode("well"));
    // The shadow belongs to the well and goes with it, while the node belongs to the test and
    // stays.
    EXPECT_FALSE(scene->hasEntity("wellshadow"));
}

/** A bucket on a prop place whose workplace belongs to a park (another
    listener sits there), as the prop tool puts it. */
class BucketTest : public WorkTest::PropScene
{
protected:
    void SetUp() override
    {
        PropScene::SetUp();
        // The hub keeps a pointer to this member, so TearDown has to take it out again before the
        // fixture goes.
        Game::GameplayHub::single().addGameplayListener(&assignments);
        place = props().addPropPlace(Game::PPT_PARK, nodeAt(Vector3(30, 0, 40)));
        // Of the tile content kind on purpose, so that the kind reported for the bucket can be
        // told from the workplace's own.
        parkWp = work().createWorkplace(Workplace::WT_TILE_CONTENT, nullptr);
        parkWp->setListener(&park);
        park.place = parkWp;
        place->setWorkplace(parkWp);
        // Made but not placed, since some tests need to see the bucket before it holds a
        // workplace.
        bucketProp = props().createProp("bucket", nullptr);
        bucket = controllerOf<PropBucket>(bucketProp);
        ASSERT_NE(bucket, nullptr);
    }
    void TearDown() override
    {
        // Comes before the base class takes the scene down, while the hub is still there.
        Game::GameplayHub::single().removeGameplayListener(&assignments);
        PropScene::TearDown();
    }

    /// The worker has arrived: the bucket lays out its activity; returns it.
    Game::Activity* layOut()
    {
        // The bucket must have been placed before, as the job is used unchecked.
        Game::Job* job = parkWp->getJob();
        // No worker is needed, since the activity depends only on the job, the bucket and its
        // place.
        bucket->onWorkerArrived(job, nullptr);
        return job->getActivities().empty() ? nullptr : job->getActivities().back();
    }

    // Looks for the address only, so a deleted bucket may be asked about.
    bool stillThere(const Prop* prop) const
    {
        const std::list<Prop*>& all = farm->getPropManager()->getProps();
        return std::find(all.begin(), all.end(), prop) != all.end();
    }

    AssignmentRecorder assignments;
    WorkTest::RecordingOwner park;
    PropPlace* place = nullptr;
    Workplace* parkWp = nullptr;
    Prop* bucketProp = nullptr;
    PropBucket* bucket = nullptr;
};

TEST_F(BucketTest, ABucketIsMadeForParkPlacesAndComesOffTheWellFull)
{
    EXPECT_EQ(bucketProp->getPlaceMask(), Game::PPT_PARK);
    EXPECT_FALSE(bucketProp->isMovable());
    EXPECT_EQ(bucket->getFillState(), 0);
    EXPECT_EQ(firstMesh(bucketProp->getNode()), "misc_well_bucket.mesh");

    bucketProp->removeFromPlace(); // popped off the well
    // The bucket is filled when it is taken, not when it is made, and this also works for one that
    // stood on no place.
    EXPECT_EQ(bucket->getFillState(), 4);
    EXPECT_EQ(firstMesh(bucketProp->getNode()), "misc_well_bucket_fill4.mesh");
    EXPECT_EQ(bucketProp->getNode()->numAttachedObjects(), 1u) << "the fill mesh replaces the bucket's";
}

TEST_F(BucketTest, PlacedItTakesTheParksWorkplaceAndPostsARestJob)
{
    // Listens only while the bucket is placed, so the single event counted below comes from that
    // step.
    WorkTest::HubRecorder posted;
    Game::GameplayHub::single().addGameplayListener(&posted);
    bucketProp->place(place);
    Game::GameplayHub::single().removeGameplayListener(&posted);

    // The bucket takes over as listener for the time of its job; the park has to get this role
    // back later.
    EXPECT_EQ(parkWp->getListener(), bucket);
    ASSERT_NE(parkWp->getJob(), nullptr);
    EXPECT_EQ(parkWp->getJob()->getWorkType(), Game::W_REST);
    EXPECT_EQ(posted.events.size(), 1u);
    EXPECT_TRUE(park.events.empty()) << "the park hears nothing of the bucket's job";
    EXPECT_FALSE(place->isPickable());

    // The workplace says tile content here, yet the hub must be told the prop kind.
    bucket->onWorkerAdded(Workplace::WT_TILE_CONTENT, nullptr);
    EXPECT_EQ(assignments.kinds, std::vector<int>{Workplace::WT_PROP}) << "always the prop workplaces' kind";
    EXPECT_EQ(assignments.contents, std::vector<Game::TileContent*>{nullptr});
}

TEST_F(BucketTest, AWorkerRefreshesAtEveryActionPointFacingThePlace)
{
    bucketProp->place(place);
    Game::Activity* activity = layOut();
    ASSERT_NE(activity, nullptr);
    // One activity with two spots, not one activity for each action point.
    EXPECT_EQ(parkWp->getJob()->getActivities().size(), 1u);
    EXPECT_EQ(activity->getInfo()->name, "water_refresh");
    ASSERT_EQ(activity->getSpots().size(), 2u);
    const Vector2 centre(30, 40);
    for (int i = 0; i < 2; ++i)
    {
        const Vector2 point = bucketProp->getActionPoint(i);
        EXPECT_TRUE(activity->getSpots()[i]->getPosition().positionEquals(point, 1e-4f));
        // Workers look at the middle of the place: from (31.2, 40) that is the direction (-1, 0).
        EXPECT_TRUE(activity->getSpots()[i]->getDirection().positionEquals((centre - point).normalisedCopy(), 1e-4f));
    }
    EXPECT_TRUE(activity->getSpots()[0]->getPosition().positionEquals(Vector2(31.2f, 40), 1e-4f));
}

TEST_F(BucketTest, TheWaterRunsLowWithTheWork)
{
    const struct
    {
        float progress;
        int state;
    } cases[] = {{0.0f, 4}, {0.19f, 4}, {0.2f, 3}, {0.49f, 3}, {0.5f, 2}, {0.79f, 2}, {0.8f, 1}, {0.99f, 1}, {1.0f, 0}};
    // A limit belongs to the lower fill: 0.19 still gives 4 and 0.2 gives 3. Only full progress
    // empties the bucket, as 0.99 still leaves 1.
    for (const auto& c : cases)
        EXPECT_EQ(PropBucket::fillStateForProgress(c.progress), c.state) << c.progress;

    // Through the workplace's reports, as a worker's activity advances.
    bucketProp->removeFromPlace();
    bucketProp->place(place);
    Game::Activity* activity = layOut();
    ASSERT_NE(activity, nullptr);
    // With ten seconds of work, the steps bring the progress to 0.1, 0.5, 0.6, 0.95 and 1.0.
    activity->setTime(10.0f);
    activity->setInProgress();
    const struct
    {
        float seconds;
        int state;
    } steps[] = {{1.0f, 4}, {4.0f, 2}, {1.0f, 2}, {3.5f, 1}, {0.5f, 0}};
    for (const auto& step : steps)
    {
        activity->update(step.seconds);
        // Reported by hand after each step. The second step jumps from 4 to 2, so the fill has to
        // be worked out from the progress and not counted down.
        bucket->onActivityProgress(activity);
        EXPECT_EQ(bucket->getFillState(), step.state) << activity->getProgress();
        EXPECT_EQ(firstMesh(bucketProp->getNode()), "misc_well_bucket_fill" + std::to_string(step.state) + ".mesh");
        // Each new fill mesh has to replace the one before, or they would pile up on the node.
        EXPECT_EQ(bucketProp->getNode()->numAttachedObjects(), 1u);
    }
}

TEST_F(BucketTest, TheEmptyBucketGivesTheWorkplaceBackShrinksAndGoes)
{
    bucketProp->place(place);
    Game::Activity* activity = layOut();
    Game::ActiveEntity* picked = bucketProp->getActiveEntity();
    activity->finish();
    // Finishing the activity is not enough: the workplace notices in its step that the job is
    // done, and then tells the bucket.
    parkWp->step();

    // The workplace is given back as soon as the job ends, while the bucket is still shrinking.
    EXPECT_EQ(parkWp->getListener(), &park);
    EXPECT_EQ(parkWp->getJob(), nullptr) << "no follow-up job";
    EXPECT_TRUE(park.events.empty()) << "the park hears nothing of the finished job";
    EXPECT_TRUE(fader->isScaling(bucketProp->getNode()));
    EXPECT_TRUE(stillThere(bucketProp));

    scaleFor(0.6f);
    EXPECT_TRUE(stillThere(bucketProp));
    // Gone after 0.9 seconds in all but not after 0.6, so the deletion waits for the shrinking to
    // end.
    scaleFor(0.3f);
    EXPECT_FALSE(stillThere(bucketProp));
    EXPECT_EQ(place->getPlacedProp(), nullptr);
    EXPECT_NE(std::find(picking.hoverCleared.begin(), picking.hoverCleared.end(), picked), picking.hoverCleared.end());
    // The freed place may be picked only if places are switched on at all.
    EXPECT_TRUE(place->isEnabled() || !place->isPickable());
}

TEST_F(BucketTest, WithoutAScaleFaderTheEmptyBucketGoesAtOnce)
{
    // The old manager goes first and the new one is made once the fader is gone, so nothing in it
    // knows a fader. The place and bucket from SetUp belonged to the old manager, which is why
    // both are made again below.
    farm->setPropManager(nullptr);
    farm->setScaleFader(nullptr);
    farm->setPropManager(new Game::PropManager(farm.get()));
    place = props().addPropPlace(Game::PPT_PARK, nullptr);
    // The workplace does not belong to the prop manager, so it can be used again.
    place->setWorkplace(parkWp);
    bucketProp = props().createProp("bucket", nullptr);
    bucket = controllerOf<PropBucket>(bucketProp);
    bucketProp->place(place);
    layOut()->finish();
    parkWp->step();

    // No frame passes after the step: without a fader the bucket is deleted within it.
    EXPECT_TRUE(props().getProps().empty());
    EXPECT_EQ(parkWp->getListener(), &park);
}

TEST_F(BucketTest, ABucketDeletedAtWorkGivesTheWorkplaceBack)
{
    bucketProp->place(place);
    layOut();
    // The job is laid out but not finished, so the deletion itself has to hand the workplace back
    // to the park.
    props().deleteProp(bucketProp);

    EXPECT_EQ(parkWp->getListener(), &park);
    EXPECT_EQ(place->getPlacedProp(), nullptr);
}

TEST_F(BucketTest, APlaceWhoseWorkplaceIsBusyIsRefusedAndGetsNoSecondJob)
{
    Game::Job* parkJob = new Game::Job(Game::W_WEED_PATCH);
    // The job is set before the places are shown, since that is when the place learns that it is
    // busy.
    parkWp->setJob(parkJob);
    props().showFreePlaces(true, bucketProp->getPlaceMask());
    EXPECT_FALSE(place->isPickable()) << "the prop tool offers no busy place";

    // Put there all the same: nothing is taken and nothing posted.
    bucketProp->place(place);
    EXPECT_EQ(parkWp->getListener(), &park);
    EXPECT_EQ(parkWp->getJob(), parkJob);
    // Everything later depends on this: a bucket that holds no workplace has none to give back.
    EXPECT_FALSE(bucket->getLease().isHeld());
    props().deleteProp(bucketProp);
    // Deleting such a bucket must not touch the park's role as listener.
    EXPECT_EQ(parkWp->getListener(), &park);
}

TEST_F(BucketTest, TheBucketsAssignmentNeedsTheWorkplaceAJobAndRoom)
{
    // Asking before the bucket is placed is a mistake of the caller and asserts; a missing job,
    // further down, is normal and gives null.
    EXPECT_ASSERTION(bucket->createWorkerAssignment(), "wp");
    bucketProp->place(place);
    std::unique_ptr<Game::WorkerAssignment> assignment(bucket->createWorkerAssignment());
    EXPECT_NE(assignment, nullptr);
    // Deleted before the job is taken away, so that no assignment is left over for a job that is
    // gone.
    assignment.reset();

    // The job taken away (a new day): nobody is sent while no job runs.
    parkWp->removeJob();
    // The bucket keeps the workplace although its job is gone; only finishing or deletion gives it
    // back.
    EXPECT_EQ(parkWp->getListener(), bucket);
    EXPECT_EQ(bucket->createWorkerAssignment(), nullptr);
}

TEST_F(BucketTest, TwoBucketsEmptiedTogetherBothGo)
{
    // Shrinking away in the same frame: the first one's deletion must not
    // leave the fader telling a deleted bucket of the second one.
    PropPlace* otherPlace = props().addPropPlace(Game::PPT_PARK, nodeAt(Vector3(60, 0, 40)));
    Workplace* otherWp = work().createWorkplace(Workplace::WT_PROP, nullptr);
    // A second workplace, since each holds one job at a time and both buckets have to be at work
    // together.
    otherPlace->setWorkplace(otherWp);
    Prop* otherProp = props().createProp("bucket", nullptr);
    bucketProp->place(place);
    otherProp->place(otherPlace);
    layOut()->finish();
    // Done by hand, because layOut() serves only the fixture's own bucket and workplace.
    controllerOf<PropBucket>(otherProp)->onWorkerArrived(otherWp->getJob(), nullptr);
    otherWp->getJob()->getActivities().back()->finish();
    // Both workplaces step before any scaling, so the two buckets begin to shrink in the same
    // frame and end in the same one.
    parkWp->step();
    otherWp->step();

    // A full second, longer than the 0.9 after which a single bucket is gone.
    scaleFor(1.0f);

    EXPECT_TRUE(props().getProps().empty());
}

} // namespace
