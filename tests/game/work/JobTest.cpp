/*
 * Drives jobs through their life at a workplace and compares the events they cause, in order, with
 * the expected ones. Finishing an activity merely marks it; the job's next update, run directly or
 * by a step of the workplace, tells the listeners, closes groups, frees waiting activities and
 * moves the progress. The fixture's owner and hub recorders collect those events as text, so a
 * test clears the owner's list when it wants to leave out the start of the job. The save tests
 * write Boost text archives and read them back through the checked archive, where claims settle
 * which objects the reader may free after a refusal.
 */
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/design/GameDesignData.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"

#include <boost/archive/text_oarchive.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using Game::Activity;
using Game::ActivityGroup;
using Game::Job;
using Ogre::Vector2;
using ::testing::ElementsAre;
using WorkTest::RecordingJobListener;
using WorkTest::StubWorker;

namespace
{

class JobTest : public WorkTest::WorkplaceScene
{
protected:
    /// A field job of three rows, each a group of two blocks tagged row x 100 + block, entered at either end.
    static Job* rows()
    {
        // The job is returned without an owner; the tests that call this hand it to the workplace.
        Job* j = new Job(Game::W_PLOUGH_FIELD);
        for (int row = 1; row <= 3; ++row)
        {
            ActivityGroup* group = new ActivityGroup;
            group->setTag(row);
            for (int block = 1; block <= 2; ++block)
            {
                // Block 2 of row 3 gets tag 302 and lies at (2, 3); the distances in the
                // reservation test build on this layout.
                Activity* a = activity(row * 100 + block, Vector2(float(block), float(row)));
                // Each activity is listed twice, in the job and in its group. The job's order is
                // 101, 102, 201 and so on, so activity i belongs to group i / 2, which the save
                // test uses.
                j->addActivity(a);
                group->addActivity(a);
                group->addEntryActivity(a);
            }
            j->addActivityGroup(group);
        }
        return j;
    }

    /// A fishing job of one activity at the test's workplace, in the text a save writes of it.
    std::string savedFishingJob()
    {
        Job* j = job(Game::W_HARVEST_FISH, 1);
        place->setJob(j);
        std::stringstream text;
        {
            // The archive is closed at the end of this block, before the text is taken from the
            // stream.
            boost::archive::text_oarchive out(text);
            const Job& saved = *j;
            // The job is written as an object and not through a pointer, so the tests read it back
            // into a Job they have already made.
            out << saved;
        }
        return text.str();
    }
};

} // namespace

TEST_F(JobTest, GroupsCloseInOrderAndBoundTheWorkers)
{
    Job* j = rows();
    place->setJob(j);
    EXPECT_EQ(j->getMaxWorkers(), 3); // three open rows, below the limit of 6
    owner.events.clear();

    // Row 1 stays open while 102 is unfinished, so the count is still 3 here and drops to 2 after
    // the next step.
    finishAndStep(101);
    EXPECT_EQ(j->countOpenGroups(), 3);
    finishAndStep(102);
    EXPECT_EQ(j->countOpenGroups(), 2);
    EXPECT_EQ(j->getMaxWorkers(), 2);
    EXPECT_THAT(owner.events, ElementsAre("activity 101", "activity 102", "group 1"));
    EXPECT_FLOAT_EQ(j->getProgress(), 2.0f / 6.0f);

    // Four activities finish before a single update, yet their ends are told in the job's order,
    // with each group's end right after its last activity.
    for (int tag : {201, 202, 301, 302})
        j->getActivityByTag(tag)->finish();
    // The job is updated directly, without a step of the workplace. The hub has then heard that
    // the job finished, while the owner's list still ends with "group 3".
    j->update();
    EXPECT_EQ(j->getMaxWorkers(), 0);
    EXPECT_TRUE(j->isFinished());
    EXPECT_THAT(owner.events, ElementsAre("activity 101", "activity 102", "group 1", "activity 201", "activity 202",
                                          "group 2", "activity 301", "activity 302", "group 3"));
    EXPECT_THAT(hubEvents.events,
                ElementsAre("job posted W_PLOUGH_FIELD at 4,7", "job finished W_PLOUGH_FIELD at 4,7"));
}

TEST_F(JobTest, ListenersHearEachEventOnceInOrderEvenWhenRemovedOnTheWay)
{
    struct Case
    {
        const char* what;
        bool firstLeavesOnActivity; ///< the first listener removes itself when an activity ends
        bool firstRemovesSecond;    ///< ... or removes the second one, not yet called
        bool secondLeavesOnJob;     ///< the second removes itself when the job ends
        std::vector<std::string> heard;
        std::size_t left; ///< listeners still registered at the end
    };
    const Case cases[] = {
        {"nobody leaves", false, false, false, {"a activity 1", "b activity 1", "a job", "b job"}, 2},
        {"the first leaves while an activity ends", true, false, false, {"a activity 1", "b activity 1", "b job"}, 1},
        {"the first drops the second before its turn", true, true, false, {"a activity 1", "a job"}, 1},
        {"the second leaves while the job ends",
         false,
         false,
         true,
         {"a activity 1", "b activity 1", "a job", "b job"},
         1},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        // Both listeners write to one log, so it shows the order between them as well as what each
        // one heard.
        RecordingJobListener a("a", log), b("b", log);
        Job* j = job(Game::W_HARVEST_FISH, 1);
        place->setJob(j);
        j->addListener(&a);
        j->addListener(&b);
        // The second flag counts only together with the first, which is why the third case sets
        // both. Without a target the listener removes itself; with one it removes the second
        // listener, whose turn has not come yet.
        if (c.firstLeavesOnActivity)
        {
            a.removeOnActivity = j;
            a.removeTarget = c.firstRemovesSecond ? static_cast<Job::Listener*>(&b) : nullptr;
        }
        b.removeOnJob = c.secondLeavesOnJob;
        // The job has a single activity, so one update tells both the activity's end and the job's
        // end. A removal during the first must neither skip a listener nor call a removed one
        // during the second.
        j->getActivityByTag(1)->finish();
        j->update();
        EXPECT_EQ(log, c.heard) << c.what;
        EXPECT_EQ(j->countListeners(), c.left) << c.what;
        // The workplace gives the job up while both listeners still exist, and is empty for the
        // next case.
        place->removeJob();
    }
}

TEST_F(JobTest, WaitingActivitiesBecomeReadyWhenTheirPrerequisitesAreHandled)
{
    Job* j = job(Game::W_BUILD_HOUSE, 2);
    Activity* first = j->getActivityByTag(1);
    Activity* second = j->getActivityByTag(2);
    second->addPrerequisite(first);
    place->setJob(j);
    StubWorker worker(Vector2(2, 0));
    EXPECT_EQ(j->findNextActivity(&worker), first); // the nearer one still waits

    // Finishing alone does not free the second activity: it waits until the update has handled the
    // first one's end.
    first->finish();
    EXPECT_TRUE(second->isWaiting());
    j->update();
    EXPECT_TRUE(second->isReady());
    EXPECT_FALSE(j->isFinished());
    EXPECT_FLOAT_EQ(j->getProgress(), 0.5f);
}

TEST_F(JobTest, AnActivityFinishedAfterQuietStepsOrWhileAnotherIsHandledIsHandledAtTheNextStep)
{
    /// Finishes another activity of the job while the first one's end is heard.
    struct FinishOnEnd : Job::Listener
    {
        void onActivityEnded(Activity*) override
        {
            // The listener also hears the end of the activity it finished itself; this check keeps
            // it from finishing that one again.
            if (next && !next->isFinished())
                next->finish();
        }
        Activity* next = nullptr;
    };
    Job* j = job(Game::W_BUILD_HOUSE, 3);
    place->setJob(j);
    FinishOnEnd finisher;
    j->addListener(&finisher);
    owner.events.clear();
    for (int i = 0; i < 3; ++i)
        place->step();
    EXPECT_TRUE(owner.events.empty()) << "nothing finished, nothing heard";

    // The last activity's end finishes the first, which lies before it in the job.
    finisher.next = j->getActivityByTag(1);
    finishAndStep(3);
    EXPECT_THAT(owner.events, ElementsAre("activity 3"));
    // Two activities are finished by now, but progress counts handled ends: one of three here, two
    // of three after the next step.
    EXPECT_FLOAT_EQ(j->getProgress(), 1.0f / 3.0f);
    place->step();
    EXPECT_THAT(owner.events, ElementsAre("activity 3", "activity 1"));
    EXPECT_FLOAT_EQ(j->getProgress(), 2.0f / 3.0f);

    // More steps with nothing new must not tell the two handled ends a second time.
    for (int i = 0; i < 3; ++i)
        place->step();
    EXPECT_EQ(owner.events.size(), 2u);
    finisher.next = nullptr;
    finishAndStep(2);
    EXPECT_THAT(owner.events, ElementsAre("activity 3", "activity 1", "activity 2", "finished W_BUILD_HOUSE"));
}

TEST_F(JobTest, ProgressIsToldToTheOwnerOfTheWorkplaceTheJobIsAtNow)
{
    Job* j = job(Game::W_BUILD_HOUSE, 1);
    Activity* a = j->getActivityByTag(1);
    place->setJob(j);
    WorkTest::RecordingOwner other;
    Game::Workplace elsewhere(Game::Workplace::WT_TILE_CONTENT, "other_node", nullptr, nullptr);
    elsewhere.setListener(&other);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        size_t ownerHears; ///< of the one progress told after the change
        size_t otherHears;
    };
    // The cases build on each other and must run in this order: each change starts from the
    // listener and the workplace that the case before it left.
    const Case cases[] = {
        {"its owner", [] {}, 1, 0},
        {"the workplace's new owner", [&] { place->setListener(&other); }, 0, 1},
        {"no owner", [&] { place->setListener(nullptr); }, 0, 0},
        {"its owner again", [&] { place->setListener(&owner); }, 1, 0},
        {"the owner of the workplace it moved to", [&] { elsewhere.assignJob(j); }, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        // Cleared after the change, so that events caused by the change itself are not counted
        // with the one progress.
        owner.events.clear();
        other.events.clear();
        j->onActivityProgress(a);
        EXPECT_EQ(owner.events.size(), c.ownerHears);
        EXPECT_EQ(other.events.size(), c.otherHears);
    }
    // Takes the job off the local workplace before that workplace goes out of scope.
    elsewhere.assignJob(nullptr);
}

TEST_F(JobTest, AJobWithoutActivitiesNeverFinishesByItself)
{
    Job* j = new Job(Game::W_BUILD_HOUSE);
    place->setJob(j);
    // With no activities, the number finished equals the number present, zero each. That must not
    // count as done, so the workplace still holds the job after several steps.
    for (int i = 0; i < 3; ++i)
        place->step();
    EXPECT_FALSE(j->isFinished());
    EXPECT_EQ(place->getJob(), j);
}

TEST_F(JobTest, ProgressWithoutCountedTasksStaysDefined)
{
    Job* j = new Job(Game::W_HARVEST_FISH);
    j->setTaskCount(0);
    j->addActivity(activity(1, Vector2::ZERO));
    place->setJob(j);
    // One finished task over a count of zero would divide to infinity; the job has to report 0
    // instead.
    finishAndStep(1);
    EXPECT_TRUE(std::isfinite(j->getProgress()));
    EXPECT_FLOAT_EQ(j->getProgress(), 0.0f);
    EXPECT_FALSE(j->isFinished()); // one task finished, none counted
}

TEST_F(JobTest, TheNearestSpotWinsAndTheFirstOfEquallyNearOnes)
{
    Job* j = new Job(Game::W_BUILD_HOUSE);
    j->addActivity(activity(1, Vector2(0, 3)));
    j->addActivity(activity(2, Vector2(3, 0))); // as near as the first
    j->addActivity(activity(3, Vector2(-5, 0)));
    place->setJob(j);
    // From the origin the spots lie 3, 3 and 5 away. The tie goes to activity 1, which was added
    // first; once it is in progress, activity 2 wins with 3 against 5.
    StubWorker worker(Vector2::ZERO);
    EXPECT_EQ(j->findNextActivity(&worker)->getTag(), 1);
    j->getActivityByTag(1)->setInProgress();
    EXPECT_EQ(j->findNextActivity(&worker)->getTag(), 2);

    Activity* spotless = new Activity(type("field_plough"));
    j->addActivity(spotless);
    // With the other three in progress, the activity without spots is the last one left, so the
    // null result can be put down to its missing spots.
    j->getActivityByTag(2)->setInProgress();
    j->getActivityByTag(3)->setInProgress();
    EXPECT_EQ(j->findNextActivity(&worker), nullptr); // an activity without spots is never chosen

    j->getActivityByTag(3)->abort();
    j->setNoCash(true);
    EXPECT_EQ(j->findNextActivity(&worker), nullptr);
    // Naming a null group explicitly gives the same answer as leaving the group out.
    EXPECT_EQ(j->findNextActivity(&worker, nullptr), nullptr);
}

TEST_F(JobTest, ReservedGroupsBelongToTheirWorker)
{
    Job* j = rows();
    place->setJob(j);
    // The near worker stands exactly on the spot of activity 101, so nothing but the reservation
    // can send him elsewhere.
    StubWorker near(Vector2(1, 1)), far(Vector2(9, 9));
    ActivityGroup* row1 = j->getActivityGroups()[0];
    ActivityGroup* row3 = j->getActivityGroups()[2];

    j->reserveGroup(row1, &far);
    EXPECT_ASSERTION(j->reserveGroup(row1, &near), "!actGroup->isReserved()");
    // The far worker keeps to his row; the near one is sent past it.
    EXPECT_EQ(j->findNextActivity(&far)->getGroup(), row1);
    // Of the unreserved blocks, 201 at (1, 2) is one unit from him, nearer than 202 at (2, 2).
    EXPECT_EQ(j->findNextActivity(&near)->getTag(), 201);

    // An untouched row offers its entry activities only.
    Activity* end = j->getActivityByTag(302);
    // The squared distances are 49 + 36 = 85 for block 302 and 64 + 36 = 100 for block 301. Naming
    // a group makes the search use that row although the worker holds another one.
    EXPECT_EQ(j->findNextActivity(&far, row3), end); // (2, 3) is nearer (9, 9) than (1, 3)

    // A reserved row without a ready activity leaves the worker the rest of the job.
    for (Activity* a : row1->getActivities())
        a->setInProgress();
    EXPECT_EQ(j->findNextActivity(&far), end);

    // The reservation is found by its worker, and both sides are cleared: the group is no longer
    // reserved and the worker no longer has a group.
    j->releaseGroup(&far);
    EXPECT_FALSE(row1->isReserved());
    EXPECT_EQ(j->getReservedGroup(&far), nullptr);
    j->releaseGroup(&far); // nothing held: nothing happens
}

TEST_F(JobTest, CriticalAmountsReachTheirLimitOnce)
{
    // Ploughing: 6 per activity, then a follow-up limit of 4 per activity.
    Job* plough = job(Game::W_PLOUGH_FIELD, 2);
    place->setJob(plough);
    // Two activities give a first limit of 2 x 6 = 12 and later a follow-up limit of 2 x 4 = 8.
    EXPECT_EQ(plough->getCriticalLimit(), 12);
    EXPECT_FLOAT_EQ(plough->getCriticalProgress(), 0.0f);
    plough->addCriticalAmount(0);
    plough->addCriticalAmount(5);
    EXPECT_FLOAT_EQ(plough->getCriticalProgress(), 5.0f / 12.0f);
    // 5 + 7 reaches 12 exactly. The amount is not set back, so it already lies above the new limit
    // of 8, but the end is not reached until the next addition.
    plough->addCriticalAmount(7); // the first limit only warns and sets the follow-up limit
    EXPECT_EQ(plough->getCriticalLimit(), 8);
    EXPECT_EQ(plough->getCriticalAmount(), 12);
    EXPECT_FALSE(plough->isCriticalReached());
    plough->addCriticalAmount(1); // past the follow-up limit: for good
    EXPECT_TRUE(plough->isCriticalReached());
    // The amount is held at the limit: 12 + 1 ends as 8, not 13, which makes the critical progress
    // exactly 1.
    EXPECT_EQ(plough->getCriticalAmount(), 8);
    EXPECT_EQ(plough->getCriticalRounds(), 2);
    EXPECT_FLOAT_EQ(plough->getCriticalProgress(), 1.0f);
    plough->addCriticalAmount(5); // nothing changes any more
    EXPECT_EQ(plough->getCriticalAmount(), 8);
    EXPECT_EQ(plough->getCriticalRounds(), 2);
    // The owner's list was not cleared in this test, so it begins with the start of the job.
    EXPECT_THAT(owner.events,
                ElementsAre("started W_PLOUGH_FIELD held", "critical", "critical reached", "critical reached"));
    EXPECT_THAT(hubEvents.events, ElementsAre("job posted W_PLOUGH_FIELD at 4,7", "job critical W_PLOUGH_FIELD at 4,7",
                                              "job critical W_PLOUGH_FIELD at 4,7"));
    place->removeJob();

    // Corral care has no follow-up limit: the first limit holds for good.
    Job* care = job(Game::W_MAINTAIN_CORRAL, 1);
    place->setJob(care);
    care->addCriticalAmount(8);
    EXPECT_TRUE(care->isCriticalReached());
    EXPECT_EQ(care->getCriticalRounds(), 1);
}

TEST_F(JobTest, CriticalProgressWithoutALimitIsNothing)
{
    Job* fishing = job(Game::W_HARVEST_FISH, 2); // no critical work
    place->setJob(fishing);
    EXPECT_EQ(fishing->getCriticalLimit(), 0);
    // Zero over a zero limit would not be a number, and this comparison would fail on it.
    EXPECT_FLOAT_EQ(fishing->getCriticalProgress(), 0.0f);
}

TEST_F(JobTest, ANewDayDropsListenersAndReservationsAndReopensWork)
{
    Job* j = rows();
    place->setJob(j);
    std::vector<std::string> log;
    RecordingJobListener listener("l", log);
    j->addListener(&listener);
    StubWorker worker;
    j->reserveGroup(j->getActivityGroups()[0], &worker);
    Activity* worked = j->getActivityByTag(101);
    // The activity gets a time and is partly worked, so the reset has both a state and a time to
    // undo.
    worked->setTime(10.0f);
    worked->setInProgress();
    worked->update(4.0f);

    // Afterwards the job keeps neither the listener nor the worker, both of which are locals of
    // this test.
    j->reset();
    EXPECT_EQ(j->countListeners(), 0u);
    EXPECT_FALSE(j->getActivityGroups()[0]->isReserved());
    EXPECT_EQ(j->getReservedGroup(&worker), nullptr);
    EXPECT_TRUE(worked->isReady());
    EXPECT_FLOAT_EQ(worked->getTime(), 0.0f);
}

TEST_F(JobTest, DeletingActivitiesLeavesNoGroupPointingAtThem)
{
    Job* j = rows();
    place->setJob(j);
    // The activities go but the three group objects stay, so each group has to drop its own list
    // as well.
    j->clearActivities();
    EXPECT_FALSE(j->hasActivities());
    ASSERT_EQ(j->getActivityGroups().size(), 3u);
    for (const ActivityGroup* group : j->getActivityGroups())
    {
        EXPECT_TRUE(group->isEmpty());
        // An untouched group offers its entry activities. An empty one must not count as
        // untouched, or the search below would look for activities that no longer exist.
        EXPECT_FALSE(group->isUntouched());
    }
    EXPECT_EQ(j->getTaskCount(), 0);
    StubWorker worker;
    EXPECT_EQ(j->findNextActivity(&worker, j->getActivityGroups()[0]), nullptr);
}

TEST_F(JobTest, SavedJobsComeBackWithTheirActivitiesAndGroups)
{
    Job* j = rows();
    // The lines up to the step give single activities something different to save: a prerequisite
    // in another row, a time, a finished state, a cleared task flag and a direction.
    Activity* worked = j->getActivityByTag(102);
    j->getActivityByTag(201)->addPrerequisite(worked);
    worked->setTime(6.0f);
    worked->setInProgress();
    j->getActivityByTag(101)->finish();
    j->getActivityByTag(301)->setTask(false);
    j->getActivityByTag(302)->getSpots()[0]->setDirection(Vector2(0.5f, -1.0f));
    place->setJob(j);
    // The step handles the end of 101 before the save, which is where the one finished task and
    // the progress of 1/6 come from.
    place->step();

    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        const Job* saved = j;
        // Written through a pointer, so that reading creates a new job instead of filling an
        // existing one.
        out << saved;
    }
    // Saving wrote a snapshot: the activity is still being worked, its time unchanged.
    EXPECT_TRUE(worked->isInProgress());
    EXPECT_FLOAT_EQ(worked->getTime(), 6.0f);
    EXPECT_FLOAT_EQ(worked->getUnfinishedTime(), 6.0f);
    Job* loaded = nullptr;
    {
        Game::CheckedTextIArchive in(text);
        in >> loaded;
    }
    // No workplace holds the loaded job, so the test frees it.
    std::unique_ptr<Job> owned(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getWorkType(), Game::W_PLOUGH_FIELD);
    EXPECT_FLOAT_EQ(loaded->getProgress(), 1.0f / 6.0f);
    EXPECT_FALSE(loaded->isFinished());
    EXPECT_EQ(loaded->getTaskCount(), 6);
    EXPECT_EQ(loaded->getFinishedTaskCount(), 1);
    ASSERT_EQ(loaded->getActivities().size(), 6u);
    ASSERT_EQ(loaded->getActivityGroups().size(), 3u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        const Activity* a = loaded->getActivities()[i];
        const Activity* b = j->getActivities()[i];
        EXPECT_EQ(a->getInfo(), b->getInfo());
        EXPECT_EQ(a->getTag(), b->getTag());
        EXPECT_EQ(a->getState(), b->isInProgress() ? Game::AS_READY : b->getState()) << a->getTag();
        EXPECT_EQ(a->isTask(), b->isTask());
        EXPECT_EQ(a->getOwner(), loaded);
        EXPECT_EQ(a->getGroup(), loaded->getActivityGroups()[i / 2]);
        ASSERT_EQ(a->getSpots().size(), 1u);
        EXPECT_EQ(a->getSpots()[0]->getPosition(), b->getSpots()[0]->getPosition());
        EXPECT_EQ(a->getSpots()[0]->getDirection(), b->getSpots()[0]->getDirection());
    }
    // The activity in progress was saved as ready, without its times.
    EXPECT_TRUE(loaded->getActivityByTag(102)->isReady());
    EXPECT_FLOAT_EQ(loaded->getActivityByTag(102)->getTime(), 0.0f);
    ASSERT_EQ(loaded->getActivityByTag(201)->getPrerequisites().size(), 1u);
    // The prerequisite must point to the loaded job's own activity 102, not to an equal copy or to
    // the one that was saved.
    EXPECT_EQ(loaded->getActivityByTag(201)->getPrerequisites()[0], loaded->getActivityByTag(102));
    EXPECT_EQ(loaded->getActivityGroups()[2]->getTag(), 3);
    // The handled mark is saved too; without it the loaded job would tell and count the end of 101
    // again.
    EXPECT_TRUE(loaded->getActivityByTag(101)->isFinishHandled());
}

TEST_F(JobTest, ASavedJobNamingAnotherJobsActivityIsRefusedAndEachActivityIsFreedOnce)
{
    // A damaged save in which the second job lists the first job's activity as well.
    std::unique_ptr<Job> first(job(Game::W_BUILD_HOUSE, 2));
    std::unique_ptr<Job> second(job(Game::W_BUILD_HOUSE, 1));
    Activity* shared = first->getActivities()[0];
    // Added last, so the pop_back() below takes exactly this activity off the list again.
    second->addActivity(shared);
    // The owner is set back to the first job, so the second one lists an activity that is not its
    // own.
    shared->setOwner(first.get());
    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        const Job* a = first.get();
        const Job* b = second.get();
        // Both jobs go into one archive. Boost tracks objects saved through pointers, so the
        // shared activity is written once and the second job refers back to it.
        out << a << b;
    }
    // The live second job must not free the first one's activity either.
    const_cast<std::vector<Activity*>&>(second->getActivities()).pop_back();

    Game::CheckedTextIArchive in(text);
    Job* loaded = nullptr;
    in >> loaded;
    std::unique_ptr<Job> owned(loaded);
    ASSERT_EQ(loaded->getActivities().size(), 2u);
    Game::SavedClaims& claims = Game::SavedClaims::of(in);
    // Without this claim, freeUnclaimed() would free the job that the unique_ptr also frees.
    claims.claim(loaded); // held here, as a workplace holds its job
    Job* refused = nullptr;
    EXPECT_EQ(OrvalenTest::qorMessage([&] { in >> refused; }), "Bad saved job of work type " +
                                                                   std::to_string(Game::W_BUILD_HOUSE) +
                                                                   ": an activity or group is missing or not its own");
    // The reader frees what the refused text made; the first job keeps what it read.
    claims.freeUnclaimed();
    // The owner is read through the activity itself, which therefore has to have survived the
    // refusal of the second job.
    EXPECT_EQ(loaded->getActivities()[0]->getOwner(), loaded);
}

TEST_F(JobTest, ASavedActivityOfAnUnknownTypeIsRefusedByName)
{
    std::string archive = savedFishingJob();
    const std::size_t at = archive.find("field_plough");
    ASSERT_NE(at, std::string::npos);
    // Boost writes a text's length in front of it. The replacement has the same 12 letters, so the
    // rest of the archive still reads correctly and only the name is wrong.
    archive.replace(at, 12, "field_ploxxx");
    std::istringstream damaged(archive);
    Game::CheckedTextIArchive in(damaged);
    Job loaded; // on the stack, so that what was read before the refusal goes with it
    Game::SavedClaims& claims = Game::SavedClaims::of(in);
    // The job lives on the stack; claiming it keeps freeUnclaimed() from deleting it.
    claims.claim(&loaded);
    EXPECT_EQ(OrvalenTest::qorMessage([&] { in >> loaded; }), "Can't find activity type: field_ploxxx");
    // The activity being read when the refusal came is the reader's to free.
    claims.freeUnclaimed();
}

TEST_F(JobTest, ASavedNumberThatIsNoWorkTypeIsRefusedBeforeItIsTakenForOne)
{
    const std::string saved = savedFishingJob();
    // The job's record: its object number, then the work type.
    const std::string workType = "\n0 " + std::to_string(Game::W_HARVEST_FISH) + " ";
    const std::size_t at = saved.find(workType);
    ASSERT_NE(at, std::string::npos) << saved;
    // The numbers lie just below the valid range, just past its last value and far outside it.
    for (const long number : {-1L, static_cast<long>(Game::W_LAST) + 1, 1000000L})
    {
        SCOPED_TRACE(number);
        // Every round damages a fresh copy, so the position found in the undamaged text stays
        // right.
        std::string archive = saved;
        // The searched text ends with the number and a space, so size() - 2 is the number's last
        // digit. One character is replaced, which holds as long as W_HARVEST_FISH has a single
        // digit.
        archive.replace(at + workType.size() - 2, 1, std::to_string(number));
        std::istringstream damaged(archive);
        Game::CheckedTextIArchive in(damaged);
        Job loaded;
        Game::SavedClaims::of(in).claim(&loaded);
        EXPECT_EQ(OrvalenTest::qorMessage([&] { in >> loaded; }),
                  "Bad saved job of work type " + std::to_string(number) + ": not a work type of the game");
    }
}

TEST(JobBadData, AWorkTypeWithoutJobAttributesIsRefusedByName)
{
    GameEnums::init();
    Game::GameDesignData data; // no rule tables loaded: no work type has a row
    EXPECT_EQ(OrvalenTest::qorMessage([] { Job job(Game::W_COOK); }), "No job attributes for work type: W_COOK");
    // W_NONE appears in the message as its number, while W_COOK above appears by name.
    EXPECT_EQ(OrvalenTest::qorMessage([] { Job job(Game::W_NONE); }), "No job attributes for work type: 0");
}
