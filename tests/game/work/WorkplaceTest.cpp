/*
 * Takes jobs through their life at a workplace: set, staffed, worked activity by activity, then
 * finished, cancelled, carried into a new day or saved, with the owner's event log as the main
 * witness. WorkplaceTest adds nothing to its base scene, so the place, owner, icon and hub events
 * shared by the tests come from there, and a log is cleared mid-test where just the later events
 * matter. EntryTest covers the way in: how an entry hands out waiting spots and how a workplace
 * picks an entry within reach, over a terrain made anew for each test. The last test checks
 * workplace ids without a fixture.
 */
#include "game/core/CheckedTextIArchive.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"

#include <boost/archive/text_oarchive.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using Game::Activity;
using Game::Entry;
using Game::Job;
using Game::JobIcon;
using Game::NavNode;
using Game::Workplace;
using Ogre::Vector2;
using ::testing::ElementsAre;
using WorkTest::StubWorker;

namespace
{

class WorkplaceTest : public WorkTest::WorkplaceScene
{
};

} // namespace

TEST_F(WorkplaceTest, ASecondJobIsRefusedAndTheFirstKept)
{
    Job* first = job(Game::W_BUILD_HOUSE, 2);
    place->setJob(first);
    EXPECT_EQ(first->getWorkplace(), place.get());
    EXPECT_EQ(icon->getWorkType(), Game::W_BUILD_HOUSE);
    EXPECT_EQ(icon->getDisplay(), JobIcon::DS_GROWING);
    EXPECT_THAT(hubEvents.events, ElementsAre("job posted W_BUILD_HOUSE at 4,7"));
    EXPECT_THAT(owner.events, ElementsAre("started W_BUILD_HOUSE held"));

    // A refused job stays with the caller, so the test must free this one itself; the first job
    // was handed over as a raw pointer.
    std::unique_ptr<Job> second(job(Game::W_PLOUGH_FIELD, 1));
    // The message names the job already in place, not the W_PLOUGH_FIELD that is turned away.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { place->setJob(second.get()); }), "Trying to replace job: W_BUILD_HOUSE");
    EXPECT_EQ(place->getJob(), first);
    EXPECT_EQ(second->getWorkplace(), nullptr);
    EXPECT_EQ(hubEvents.events.size(), 1u);
    // A job is still in place here, so the null check has to come before the refusal to replace,
    // or this would throw instead of asserting.
    EXPECT_ASSERTION(place->setJob(nullptr), "job != NULL");
}

TEST_F(WorkplaceTest, IsFullAtOrPastTheJobsMaximum)
{
    EXPECT_TRUE(place->isFull());               // no job
    place->setJob(job(Game::W_BUILD_HOUSE, 6)); // at most 4 workers
    std::vector<StubWorker> workers(5);
    // Entry i is the answer after i + 1 workers: the fourth fills the job, and with a fifth added
    // it must still count as full.
    const bool fullAfter[] = {false, false, false, true, true};
    for (std::size_t i = 0; i < workers.size(); ++i)
    {
        place->addWorker(&workers[i]);
        EXPECT_EQ(place->isFull(), fullAfter[i]) << i + 1 << " workers";
    }
}

TEST_F(WorkplaceTest, AMaximumThatShrinksBelowTheWorkersLetsNobodyElseIn)
{
    Job* j = new Job(Game::W_PLOUGH_FIELD);
    for (int row = 1; row <= 3; ++row)
    {
        Game::ActivityGroup* group = new Game::ActivityGroup;
        Activity* a = activity(row, Vector2(float(row), 0));
        // Each activity goes into the job and also into a group of its own, so that every row
        // offers room for one worker.
        j->addActivity(a);
        group->addActivity(a);
        j->addActivityGroup(group);
    }
    place->setJob(j);
    StubWorker a, b;
    place->addWorker(&a);
    place->addWorker(&b);
    EXPECT_FALSE(place->isFull()); // 2 of 3 open rows
    // Two finished rows bring the maximum from 3 down to 1 while both workers stay on. A test for
    // equality in isFull would then report room, since 2 is not 1.
    finishAndStep(1);
    finishAndStep(2);
    EXPECT_EQ(j->getMaxWorkers(), 1);
    EXPECT_TRUE(place->isFull()); // 2 workers, room for 1
}

TEST_F(WorkplaceTest, TheOwnerAnswersAFinishedJob)
{
    struct Case
    {
        const char* what;
        bool returnsFollowUp;
        bool installsItself;
        // The whole log from the finished activity onwards, in order. A start made through setJob
        // is logged with "held", the start of a follow-up returned by the owner without it.
        std::vector<std::string> heard;
        bool hasJob;
    };
    const Case cases[] = {
        {"a follow-up", true, false, {"activity 1", "finished W_BUILD_FIELD", "started W_PLOUGH_FIELD"}, true},
        {"no follow-up", false, false, {"activity 1", "finished W_BUILD_FIELD"}, false},
        {"a job set by the owner itself",
         false,
         true,
         {"activity 1", "finished W_BUILD_FIELD", "started W_PLOUGH_FIELD held"},
         true},
    };
    for (const Case& c : cases)
    {
        place->setJob(job(Game::W_BUILD_FIELD, 1));
        // Setting the job logged a start of its own, which is not part of the expected list.
        owner.events.clear();
        // The second case sets no follow-up and expects none, so this relies on the owner giving
        // up the job once it has returned it.
        if (c.returnsFollowUp)
            owner.followUp = job(Game::W_PLOUGH_FIELD, 2);
        // The owner calls setJob from inside the finished notice, so the old job must no longer
        // block the place at that moment; otherwise the new one would be refused.
        if (c.installsItself)
            owner.onFinished = [this] { place->setJob(job(Game::W_PLOUGH_FIELD, 2)); };
        finishAndStep(1);
        EXPECT_EQ(owner.events, c.heard) << c.what;
        // Stops the test on a mismatch, because the checks below dereference the job.
        ASSERT_EQ(place->getJob() != nullptr, c.hasJob) << c.what;
        if (c.hasJob)
        {
            EXPECT_EQ(place->getJob()->getWorkType(), Game::W_PLOUGH_FIELD) << c.what;
            EXPECT_EQ(place->getJob()->getWorkplace(), place.get()) << c.what;
            EXPECT_EQ(icon->getWorkType(), Game::W_PLOUGH_FIELD) << c.what;
            // The next round calls setJob again, which throws while a job is in place.
            place->removeJob();
        }
        owner.onFinished = nullptr;
    }
}

TEST_F(WorkplaceTest, WorkersAreReportedToTheOwnerAndCancelledWithTheJob)
{
    StubWorker a, b;
    place->onWorkerArrived(&a);                   // no job
    place->setJob(new Job(Game::W_HARVEST_FISH)); // no activities yet
    place->addWorker(&a);
    place->addWorker(&b);
    // While the job has no activities, an arrival is logged as "arrived" and then "entered"; once
    // it has some, as for the next arrival, just "entered" follows.
    place->onWorkerArrived(&b);
    place->getJob()->addActivity(activity(1, Vector2::ZERO));
    place->onWorkerArrived(&a); // the job holds activities now
    place->onWorkerLeft(&b);
    // Arrivals are counted, not different workers: a came twice and b once, then b left, so 3 - 1
    // = 2. The arrival before there was a job counts too.
    EXPECT_EQ(place->getNumWorkersOnPlace(), 2);
    EXPECT_THAT(owner.events, ElementsAre("entered without job", "started W_HARVEST_FISH held", "added 1", "added 1",
                                          "arrived", "entered", "entered", "left"));

    owner.events.clear();
    place->removeJob();
    EXPECT_THAT(owner.events, ElementsAre("cancelled W_HARVEST_FISH"));
    // Each worker is cancelled exactly once, with false as the argument.
    EXPECT_THAT(a.cancels, ElementsAre(false));
    EXPECT_THAT(b.cancels, ElementsAre(false));
    EXPECT_TRUE(place->getWorkers().empty());
    EXPECT_EQ(place->getJob(), nullptr);
    EXPECT_EQ(icon->getDisplay(), JobIcon::DS_HIDDEN);

    // Removing the job left the count at 2. Two departures bring it to 0 and the third would make
    // it -1, which asserts; that a leaves more often than he came is not noticed.
    place->onWorkerLeft(&a);
    place->onWorkerLeft(&a);
    EXPECT_ASSERTION(place->onWorkerLeft(&a), "mNumWorkersOnPlace >= 0");
}

TEST_F(WorkplaceTest, ANewDayKeepsASavedJobAndRemovesAnyOther)
{
    // Building a field is saved with the farm; ploughing is not.
    Job* build = job(Game::W_BUILD_FIELD, 2);
    place->setJob(build);
    StubWorker a;
    place->addWorker(&a);
    place->onWorkerArrived(&a);
    Activity* worked = build->getActivityByTag(1);
    // Gives the activity some progress, so that being ready again after the reset proves that the
    // reset reached it.
    worked->setTime(5.0f);
    worked->setInProgress();
    place->resetForNewDay();
    EXPECT_EQ(place->getJob(), build);
    EXPECT_TRUE(worked->isReady());
    // The saved job drops its workers without cancelling them, and the count of those on the place
    // goes back to 0 as well, which removeJob alone does not do.
    EXPECT_TRUE(a.cancels.empty());
    EXPECT_TRUE(place->getWorkers().empty());
    EXPECT_EQ(place->getNumWorkersOnPlace(), 0);
    place->removeJob();

    place->setJob(job(Game::W_PLOUGH_FIELD, 2));
    StubWorker b;
    place->addWorker(&b);
    place->resetForNewDay();
    EXPECT_EQ(place->getJob(), nullptr);
    EXPECT_THAT(b.cancels, ElementsAre(false)); // nobody keeps working a deleted job
    EXPECT_TRUE(place->getWorkers().empty());
}

TEST_F(WorkplaceTest, WithoutItsOwnerAWorkplaceGoesOnQuietly)
{
    place->setJob(job(Game::W_PLOUGH_FIELD, 2));
    // The owner object lives on after it is detached, so an empty log at the end shows that none
    // of the calls below still reached it.
    owner.events.clear();
    place->setListener(nullptr); // the prop's use ended
    StubWorker a;
    EXPECT_EQ(place->createWorkerAssignment(), nullptr);
    place->addWorker(&a);
    place->onWorkerArrived(&a);
    Activity* first = place->getJob()->getActivityByTag(1);
    place->bindActivityMode(first, nullptr);
    place->onWorkerAtSpot(first, &a, first->getSpots()[0]);
    place->onActivityStarted(first, &a);
    place->onActivityAnimEvent(first, "work", "chop1");
    place->getJob()->addCriticalAmount(20);
    place->refreshWorkSpots();
    place->resetWorkSpots();
    // The job has two activities, so the second finish ends it, with nobody there to be asked for
    // a follow-up.
    finishAndStep(1);
    finishAndStep(2); // finished: no follow-up job
    EXPECT_EQ(place->getJob(), nullptr);
    // The job is gone by now; leaving and being removed must work without one.
    place->onWorkerLeft(&a);
    place->removeWorker(&a);
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(WorkplaceTest, WithoutItsOwnerAWorkplaceCannotTakeAJob)
{
    place->setListener(nullptr);
    // The assertion fires before the place takes the job over, so the test keeps ownership.
    std::unique_ptr<Job> j(job(Game::W_PLOUGH_FIELD, 1));
    EXPECT_ASSERTION(place->setJob(j.get()), "mpListener != NULL");
}

TEST_F(WorkplaceTest, TheJobIconIsDestroyedOnce)
{
    place->setJob(job(Game::W_BUILD_HOUSE, 1));
    place->destroyJobIcon();
    EXPECT_EQ(place->getJobIcon(), nullptr);
    EXPECT_EQ(place->getNodeName(), "");
    // Compares addresses and nothing more; the icon pointer must not be dereferenced once the icon
    // is destroyed.
    EXPECT_THAT(picking.removed, ElementsAre(static_cast<Game::ActiveEntity*>(icon)));
    place->destroyJobIcon();
    EXPECT_EQ(picking.removed.size(), 1u);
    // The workplace still works its job; the icon is simply gone.
    StubWorker a;
    // Adding a worker and removing a job must both cope with a null icon; with an icon present,
    // removing the job would also hide it.
    place->addWorker(&a);
    place->removeJob();
}

TEST_F(WorkplaceTest, TheJobIconFollowsWorkersAndSpots)
{
    place->setJob(job(Game::W_BUILD_HOUSE, 3));
    // The same point that the hub is given when a job is posted, "at 4,7".
    EXPECT_TRUE(place->getJobIconPosition() == Vector2(4, 7));
    place->refreshWorkSpots();
    EXPECT_TRUE(icon->isSpinning());
    place->resetWorkSpots();
    EXPECT_FALSE(icon->isSpinning());
    // Owned by the test, because the place refuses a second icon while it has one.
    std::unique_ptr<JobIcon> other(new JobIcon(scene->getRootSceneNode()->createChildSceneNode()));
    EXPECT_ASSERTION(place->setJobIcon(other.get()), "mpJobIcon == NULL");
}

TEST_F(WorkplaceTest, OnlyASavedJobWithActivitiesIsSaved)
{
    struct Case
    {
        Game::WorkType workType;
        int activities;
        // True just where both conditions hold: the work type is one that is saved and the job has
        // at least one activity. The other two rows each break one of them.
        bool saved;
    };
    const Case cases[] = {
        {Game::W_BUILD_HOUSE, 2, true},
        {Game::W_BUILD_HOUSE, 0, false},
        {Game::W_PLOUGH_FIELD, 2, false},
    };
    for (const Case& c : cases)
    {
        place->setJob(job(c.workType, c.activities));
        EXPECT_EQ(place->getSavedJob() != nullptr, c.saved) << GameEnums::workTypeName(c.workType);

        std::stringstream text;
        {
            // The inner scope destroys the archive, and so completes its output, before the text
            // is read back.
            boost::archive::text_oarchive out(text);
            // Writing through a pointer makes the load create a new Workplace on the heap, which
            // the test then has to own.
            const Workplace* saved = place.get();
            out << saved;
        }
        Workplace* loaded = nullptr;
        {
            Game::CheckedTextIArchive in(text);
            in >> loaded;
        }
        std::unique_ptr<Workplace> owned(loaded);
        EXPECT_EQ(loaded->getType(), Workplace::WT_TILE_CONTENT);
        EXPECT_EQ(loaded->getNodeName(), "wp_node");
        // The workplace itself is written in every case, with its type and node name; a job that
        // is not saved comes back as none.
        ASSERT_EQ(loaded->getJob() != nullptr, c.saved);
        if (c.saved)
        {
            // The back pointer must lead to the loaded workplace, not to the one that was written.
            EXPECT_EQ(loaded->getJob()->getWorkplace(), loaded);
            EXPECT_EQ(loaded->getJob()->getActivities().size(), 2u);
        }
        place->removeJob();
    }
}

// Entries over a graph of their own: a path node of the terrain's graph per entry.
class EntryTest : public ::testing::Test
{
protected:
    void SetUp() override { terrain.reset(new Game::Terrain); }
    // Runs after the test body has returned, so a test's own workplaces and entries are destroyed
    // while the terrain still exists.
    void TearDown() override { terrain.reset(); }

    /// An entry at the point, linked to a path node of the terrain's graph beside it.
    Entry* linkedEntry(const Vector2& at)
    {
        NavNode* path = new NavNode(at + Vector2(1, 0), Game::NNK_PATH);
        // The entrance node is not added here, yet the graph lists it among its entry nodes once
        // the entry belongs to a workplace.
        terrain->getNavGraph().addNode(path);
        NavNode* node = new NavNode(at, Game::NNK_ENTRANCE);
        // Linked both ways: the entry finds its path node through its links, and removing the
        // entry has to clear the path node's link as well.
        node->addLink(path);
        path->addLink(node);
        return new Entry(node, 1.0f, Vector2::ZERO);
    }

    std::unique_ptr<Game::Terrain> terrain;
};

TEST_F(EntryTest, WaitingSpotsLineUpAcrossTheWayInOnAlternateSides)
{
    // Facing +x: the line runs along z.
    Entry entry(new NavNode(Vector2(10, 10), Game::NNK_ENTRANCE), Ogre::Quaternion::IDENTITY, 1.0f, Vector2(1, 0));
    // Multiples of the 0.85 spacing, the negative side first: spot 0 is at 10 - 0.85 = 9.15, spot
    // 1 at 10.85 and spot 6 at 10 - 3.4 = 6.6. The array needs a value for each of the
    // kWaitingSpots.
    const float expectedZ[] = {-1, 1, -2, 2, -3, 3, -4, 4};
    for (int i = 0; i < Entry::kWaitingSpots; ++i)
    {
        EXPECT_NEAR(entry.getSpotPosition(i).x, 11.0f, 1e-4f) << i;
        EXPECT_NEAR(entry.getSpotPosition(i).y, 10.0f + 0.85f * expectedZ[i], 1e-4f) << i;
    }
    EXPECT_NEAR(entry.getDirection().x, 1.0f, 1e-4f);

    // Made without an orientation, so it has no direction of its own and must be given a worker,
    // whose direction it then returns.
    Entry loose(new NavNode(Vector2(0, 0), Game::NNK_ENTRANCE), 1.0f, Vector2::ZERO);
    EXPECT_ASSERTION(loose.getDirection(), "!mOrientNotSet");
    StubWorker worker(Vector2::ZERO, Vector2(0, -1));
    EXPECT_TRUE(loose.getDirection(&worker) == Vector2(0, -1));
    EXPECT_ASSERTION(Entry(nullptr, 1.0f, Vector2::ZERO), "nn != NULL");
}

TEST_F(EntryTest, WorkersTakeWaitingSpotsAndANinthTakesARandomOne)
{
    Entry entry(new NavNode(Vector2(0, 0), Game::NNK_ENTRANCE), Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO);
    std::vector<StubWorker> workers(9);
    for (int i = 0; i < 8; ++i)
    {
        int index = -1;
        entry.takeWaitingSpot(&workers[i], index);
        EXPECT_EQ(index, i);
    }
    int again = -1;
    entry.takeWaitingSpot(&workers[3], again);
    EXPECT_EQ(again, 3); // a worker keeps his spot

    // The seed makes the run repeatable; the checks below accept whichever of the eight spots
    // comes up.
    QOR::seedRandom(7);
    int ninth = -1;
    entry.takeWaitingSpot(&workers[8], ninth);
    ASSERT_GE(ninth, 0);
    ASSERT_LT(ninth, 8);
    // The newcomer replaces the former occupant, who has no spot any more. The workers picked
    // below are therefore chosen to avoid the ninth's spot: worker 0 or else 1 for the first row,
    // 5 or else 6 for a row behind.
    EXPECT_EQ(entry.getSpotOccupant(ninth), &workers[8]);

    // The first row waits at its spot; the rows behind step half a unit forward.
    EXPECT_TRUE(entry.getWaitOffset(&workers[ninth == 0 ? 1 : 0]) == Vector2::ZERO);
    const int behind = ninth == 5 ? 6 : 5;
    EXPECT_TRUE(entry.getWaitOffset(&workers[behind]) == entry.getDirection() * 0.5f);

    // An offset of 0.4 still counts as being there, and 0.2 more, 0.6 in all, does not, so the
    // tolerance lies between the two.
    workers[behind].position = entry.getWaitPosition(&workers[behind]) + Vector2(0.4f, 0.0f);
    EXPECT_TRUE(entry.isWorkerAtWaitPosition(&workers[behind]));
    workers[behind].position.x += 0.2f;
    EXPECT_FALSE(entry.isWorkerAtWaitPosition(&workers[behind]));

    entry.releaseSpots();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(entry.getSpotOccupant(i), nullptr);
}

TEST_F(EntryTest, AvailableEntriesAreFoundWithinReach)
{
    Workplace place(Workplace::WT_PROP, "prop", nullptr, nullptr);
    Entry* near = linkedEntry(Vector2(10, 0));
    Entry* far = linkedEntry(Vector2(700, 0));
    Entry* twin = linkedEntry(Vector2(-10, 0)); // as near the origin as the first
    for (Entry* e : {near, far, twin})
        place.addEntry(e);
    EXPECT_EQ(terrain->getNavGraph().getEntryNodes().size(), 3u);

    // near and twin are both 10 away from the origin, and the entry added first wins the tie.
    EXPECT_EQ(place.getClosestEntry(Vector2::ZERO), near);
    EXPECT_EQ(place.getClosestAvailableEntry(Vector2::ZERO), near);
    // From x 650, far is 50 away and near 640.
    EXPECT_EQ(place.getNearestAvailableEntry(Vector2(650, 0)), far);
    // far is the closest from here, but at 700 it lies beyond the limit.
    EXPECT_EQ(place.getClosestAvailableEntry(Vector2(1400, 0)), nullptr); // 666 or more away

    // An entry whose linked nodes are all disabled is not available.
    for (Entry* e : {near, twin})
        for (NavNode* n : e->getNavNode()->getLinks())
            n->setEnabled(false);
    EXPECT_FALSE(near->isAvailable());
    EXPECT_EQ(place.getClosestAvailableEntry(Vector2::ZERO), nullptr);
    // getNearestAvailableEntry has no such limit: far is 700 from the origin and is still
    // returned, where getClosestAvailableEntry has just given null.
    EXPECT_EQ(place.getNearestAvailableEntry(Vector2::ZERO), far);

    // Takes the entrance nodes out of the graph. The path nodes stay in it, but must not keep
    // links to the removed ones.
    place.removeEntries();
    EXPECT_TRUE(terrain->getNavGraph().getEntryNodes().empty());
    for (const NavNode* n : terrain->getNavGraph().getNodes())
        EXPECT_EQ(n->numLinks(), 0u);
    EXPECT_EQ(place.getClosestEntry(Vector2::ZERO), nullptr);
    // With no entries at all this one asserts, while getClosestEntry returns null.
    EXPECT_ASSERTION(place.getClosestAvailableEntry(Vector2::ZERO), "mEntries.size() != 0");
}

TEST_F(EntryTest, AnEntryMustBeLinked)
{
    Workplace place(Workplace::WT_PROP, "prop", nullptr, nullptr);
    // addEntry refuses it, so the test remains the owner.
    std::unique_ptr<Entry> lonely(new Entry(new NavNode(Vector2(0, 0), Game::NNK_ENTRANCE), 1.0f, Vector2::ZERO));
    EXPECT_ASSERTION(place.addEntry(lonely.get()), "en->getNavNode()->numLinks() > 0");
    EXPECT_ASSERTION(place.addEntry(nullptr), "en != NULL");
}

TEST(Workplace, IdsAreNeverGivenTwiceNorZero)
{
    // A workplace made where a deleted one was still has an id of its own.
    std::vector<Workplace::Id> ids;
    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<Workplace> wp(new Workplace(Workplace::WT_PROP, "", nullptr, nullptr));
        ids.push_back(wp->getId());
    }
    // The default constructor must draw its id from the same supply as the other one.
    ids.push_back(Workplace().getId());
    // adjacent_find compares neighbours only, so equal ids have to be brought side by side first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_NE(ids.front(), 0u);
}
