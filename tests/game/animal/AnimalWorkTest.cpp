// The maintenance work of corral animals: the activities a worker's animal
// skill brings, what the animal does as they start, the job's critical
// state, produce and cancellation, the job icon over the animal and the
// work's one registration for the frame.

#include "game/animal/AnimalWork.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/Brain.h"
#include "game/animal/MaintenanceGoals.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Workplace.h"
#include "tests/game/animal/AnimalFactoryScene.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using AnimalTest::PenContent;
using Game::Animal;
using Game::AnimalWork;

/** The worker's side of a maintenance as the animal sees it: an assignment
    that keeps the worker where he is and counts the refusals that ended. */
class TendingAssignment : public Game::WorkerAssignment, public Game::CorralVisitor, public Game::Job::Listener
{
public:
    int getKind() const override { return Game::AK_ANIMAL_WORK; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(Game::WorkerState*) override {}

    void onVisitStarted(Game::AnimalHome*) override {}
    // Tests read this count to see that the animal told its worker a refusal was over. The other
    // visitor calls do nothing or answer with null or zero.
    void onRefusalEnded() override { ++refusalsEnded; }
    Animal* getAnimal() override { return nullptr; }
    Ogre::Vector2 getWorkerPosition() override { return Ogre::Vector2::ZERO; }
    Game::Dummy* getWorkerDummy() override { return nullptr; }

    int refusalsEnded = 0;

protected:
    void doStart(Game::WorkerAssignment*) override {}
    void onFinished() override {}
    void onAborted(bool) override {}
};

// Fixture for driving an animal's work by hand: tests call startMaintain, the onJob and onActivity
// hooks and finishMaintain directly, then read the job, the animal's brain and the recorded
// events. No worker has to walk or play an activity, so results do not depend on elapsed time.
class AnimalWorkTest : public AnimalTest::AnimalFactoryScene
{
protected:
    void SetUp() override
    {
        AnimalFactoryScene::SetUp();
        corral = plan(Game::TC_CORRAL, 8.0f, {"cow", "horse", "sheep"});
    }

    /// A new animal of the content type in the corral, with its work.
    Animal* buy(const std::string& typeName)
    {
        Animal* animal = mpFactory->createAnimalOfSpecies(&mPicks, planOf(corral), typeName);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function. A
        // failed creation is reported here, but the null still goes back to the caller.
        EXPECT_NE(animal, nullptr);
        return animal;
    }
    /// A worker with the animal skill level, his current assignment the tending one.
    Game::Worker* tender(int animalSkill, TendingAssignment** ppAssignment)
    {
        // The skill goes into the traits before the worker is made from them, so he has it by the
        // time startMaintain builds the activities.
        std::unique_ptr<Game::CharacterTraits> traits = labourer();
        traits->setSkillLevel(Game::S_ANIMALS, animalSkill);
        Game::Worker* worker = makeWorker(std::move(traits));
        TendingAssignment* assignment = new TendingAssignment;
        worker->pushAssignment(assignment);
        // A zero-length update makes the pushed assignment the current one without letting time
        // pass. The check after it guards the tests, which hand this same object to the work as
        // the worker's side.
        worker->update(0.0f);
        EXPECT_EQ(worker->getCurrentAssignment(), assignment);
        *ppAssignment = assignment;
        return worker;
    }
    static std::vector<std::string> activityNames(const Game::Job& job)
    {
        // Written as name, '#' and tag in job order, so one vector comparison covers the number,
        // order and tags of the activities. A job with one failure reads as a "_fail#1" entry
        // followed by an "_ok#0" entry.
        std::vector<std::string> names;
        for (const Game::Activity* activity : job.getActivities())
            names.push_back(activity->getInfo()->name + "#" + std::to_string(activity->getTag()));
        return names;
    }
    static std::string frontOf(const Animal* animal)
    {
        const Game::Goal<Animal>* front = animal->getBrain()->getFrontSubgoal();
        // A brain without subgoals gives the empty string, so comparing with "" asks whether the
        // animal has no goal at all.
        return front ? front->getName() : std::string();
    }

    PenContent* corral = nullptr;
};

TEST_F(AnimalWorkTest, TheJobHoldsAFailureForEachPointOfSkillBonusThenTheSuccess)
{
    // Every two skill levels take away one failure: levels 0 and 1 give two, 2 and 3 give one, 4
    // and 5 give none. A change to the skill bonus rule has to be matched here.
    const struct
    {
        int skill;
        int failures;
    } table[] = {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}};
    // The last row uses level 5, so the rule tables must reach that far for the row to mean
    // anything.
    ASSERT_GE(mData.getRuleTables().getMaxSkillLevel(), 5);
    for (const char* species : {"cow_brown", "sheep_white"})
    {
        Animal* animal = buy(species);
        AnimalWork* work = animal->getAnimalWork();
        // One job serves every row of the table. startMaintain sets its activities anew for the
        // worker who comes, and finishMaintain with false leaves the job in place for the next
        // one.
        work->ensureJob();
        ASSERT_TRUE(work->hasJob());
        EXPECT_EQ(work->getJob()->getWorkType(), Game::W_MAINTAIN_CORRAL);
        const std::string prefix = "corral_maintain_" + animal->getTraits()->species;
        for (const auto& row : table)
        {
            SCOPED_TRACE(std::string(species) + " skill " + std::to_string(row.skill));
            TendingAssignment* assignment = nullptr;
            Game::Worker* worker = tender(row.skill, &assignment);
            work->startMaintain(worker, assignment);
            // The count constructor repeats the failure entry. For skill 0 the list becomes fail,
            // fail, ok; for skill 4 it starts empty and holds only the success.
            std::vector<std::string> expected(static_cast<size_t>(row.failures), prefix + "_fail#1");
            expected.push_back(prefix + "_ok#0");
            EXPECT_EQ(activityNames(*work->getJob()), expected);
            EXPECT_EQ(work->getCurrentActivity(), work->getJob()->getActivities().front());
            EXPECT_TRUE(work->isInProgress());
            EXPECT_EQ(work->getWorkerDummy(), worker->getDummy());
            EXPECT_EQ(work->getWorkplace()->getWorkers(), std::vector<Game::Worker*>{worker});
            EXPECT_EQ(work->getJob()->countListeners(), 1u);
            EXPECT_EQ(frontOf(animal), "GoalAcknowledgeMaintain") << "a grazer acknowledges first";

            work->finishMaintain(worker, assignment, false);
            EXPECT_FALSE(work->isInProgress());
            EXPECT_EQ(work->getWorkerDummy(), nullptr);
            EXPECT_EQ(work->getJob()->countListeners(), 0u);
            EXPECT_EQ(frontOf(animal), "") << "the animal chooses afresh";
            // The worker has to go before the next row, whose check expects the workplace to list
            // exactly one worker, the new one.
            removeWorker(worker);
        }
        // One assignment event per row, six for each species. The list is cleared after the check
        // so that the second species counts from zero again.
        ASSERT_EQ(events.assigned.size(), std::size(table));
        for (const auto& assigned : events.assigned)
        {
            EXPECT_EQ(assigned.kind, Game::Workplace::WT_ANIMAL_WORK);
            EXPECT_EQ(assigned.content, nullptr);
        }
        events.assigned.clear();
    }
}

TEST_F(AnimalWorkTest, AStartedFailureMakesTheAnimalRefuseForTheWorkerAndTheSuccessMakesItWait)
{
    // The table stops at skill 3 because a worker of skill 4 gets no failure: the job's front
    // activity would then be the success, and the tag check below would fail.
    const struct
    {
        int skill;
        float escapeSeconds;
    } table[] = {{0, 6.0f}, {1, 4.0f}, {2, 3.0f}, {3, 2.0f}};
    Animal* cow = buy("cow_spotted");
    AnimalWork* work = cow->getAnimalWork();
    work->ensureJob();
    for (const auto& row : table)
    {
        SCOPED_TRACE("skill " + std::to_string(row.skill));
        TendingAssignment* assignment = nullptr;
        Game::Worker* worker = tender(row.skill, &assignment);
        work->startMaintain(worker, assignment);
        Game::Activity* failure = work->getJob()->getActivities().front();
        ASSERT_EQ(failure->getTag(), AnimalWork::kFailureTag);
        work->onActivityStarted(failure, worker);
        const auto* refusal = dynamic_cast<const Game::GoalFailedMaintain*>(cow->getBrain()->getFrontSubgoal());
        ASSERT_NE(refusal, nullptr);
        // The refusal lasts as long as the failed activity is planned to, so animal and worker
        // finish together. The escape time is separate and shrinks with skill, from 6 seconds at
        // level 0 to 2 at level 3.
        EXPECT_FLOAT_EQ(refusal->getRefusalTime(), failure->getTimePlan());
        EXPECT_FLOAT_EQ(refusal->getEscapeTime(), row.escapeSeconds);
        EXPECT_EQ(cow->getBrain()->getSubgoals().back()->getName(), "GoalWaitforMaintain") << "after refusing it waits";

        // Dropped without the maintenance kept: the refusal tells the worker.
        work->finishMaintain(worker, assignment, false);
        // The assignment is new in each row, so exactly one refusal is counted here whatever the
        // earlier rows did.
        EXPECT_EQ(assignment->refusalsEnded, 1);

        work->startMaintain(worker, assignment);
        // startMaintain has already given the cow goals. Clearing them makes sure that the ones
        // checked next come from onActivityStarted; the success is taken from the back, where the
        // job keeps it.
        cow->getBrain()->clearSubgoals("", false);
        work->onActivityStarted(work->getJob()->getActivities().back(), worker);
        EXPECT_EQ(frontOf(cow), "GoalAcknowledgeMaintain") << "a grazer acknowledges, then waits";
        EXPECT_EQ(cow->getBrain()->getSubgoals().back()->getName(), "GoalWaitforMaintain");
        work->finishMaintain(worker, assignment, true);
        removeWorker(worker);
    }
}

TEST_F(AnimalWorkTest, ACriticalJobRaisesTheLevelByOneUpToSixAndKeepsTheAmountBetweenJobs)
{
    Animal* horse = buy("horse_bay");
    Game::AnimalTraits* traits = horse->getTraits();
    AnimalWork* work = horse->getAnimalWork();
    // Set before ensureJob, since the job takes its critical amount from the traits when it is
    // posted.
    traits->fitCp = 7;
    work->ensureJob();
    Game::Job* job = work->getJob();
    EXPECT_EQ(job->getCriticalAmount(), 7) << "the new job starts from the kept amount";

    // With false the amount travels the other way, from the job back to the traits: 11 replaces
    // the 7 kept before, and no critical event is raised.
    job->setCriticalAmount(11);
    work->onJobCritical(job, false);
    EXPECT_EQ(traits->fitCp, 11);
    EXPECT_TRUE(events.critical.empty());

    traits->level = 4;
    // Starting at level 4, three critical calls give 5, 6 and 6 again. The call at the cap still
    // raises its event, hence three events for two level gains, and the first call drops the kept
    // amount from 11 to 0.
    for (int expected : {5, 6, 6})
    {
        work->onJobCritical(job, true);
        EXPECT_EQ(traits->level, expected);
        EXPECT_EQ(traits->fitCp, 0);
    }
    EXPECT_EQ(events.critical, (std::vector<Game::AnimalTraits*>(3, traits)));
}

TEST_F(AnimalWorkTest, AFinishedJobPaysTheRevenueAndShearsTheSheepButPostsNoFollowUp)
{
    for (const char* typeName : {"sheep_black", "cow_brown"})
    {
        SCOPED_TRACE(typeName);
        Animal* animal = buy(typeName);
        // The level is set before the job finishes because the revenue depends on it. The expected
        // sum comes from the same rule function, so the test follows changes in the design data.
        animal->getTraits()->level = 3;
        AnimalWork* work = animal->getAnimalWork();
        work->ensureJob();
        EXPECT_TRUE(animal->isFirstModelActive());
        EXPECT_EQ(work->onJobFinished(work->getJob()), nullptr);
        EXPECT_EQ(animal->isFirstModelActive(), std::string(typeName) != "sheep_black") << "only sheep are shorn";
        const int revenue = GameRules::getCorralRevenue(mData.getContentType(typeName), 3);
        EXPECT_EQ(events.produced, std::vector<std::string>{std::string(typeName) + " " + std::to_string(revenue)});
        EXPECT_TRUE(events.producedAt.positionEquals(animal->getWorldPosition()));
        events.produced.clear();
    }
}

TEST_F(AnimalWorkTest, ACancelledJobStopsTheAnimalOnlyWhileAWorkerIsThere)
{
    Animal* cow = buy("cow_brown");
    AnimalWork* work = cow->getAnimalWork();
    work->ensureJob();
    cow->getBrain()->addSubgoal(new Game::GoalWaitforMaintain(cow));
    // The pointer is kept, not the name, so that a goal replaced by another of the same kind would
    // also be noticed.
    const Game::Goal<Animal>* goal = cow->getBrain()->getFrontSubgoal();
    work->onJobCancelled(work->getJob());
    EXPECT_EQ(cow->getBrain()->getFrontSubgoal(), goal) << "nobody was there: the goals stay";

    TendingAssignment* assignment = nullptr;
    Game::Worker* worker = tender(4, &assignment);
    work->startMaintain(worker, assignment);
    // Makes sure the worker's arrival gave the cow a goal; otherwise the empty brain after the
    // cancellation would prove nothing.
    ASSERT_NE(frontOf(cow), "");
    work->onJobCancelled(work->getJob());
    EXPECT_EQ(frontOf(cow), "");
    work->finishMaintain(worker, assignment, false);
    removeWorker(worker);

    EXPECT_EQ(work->createWorkerAssignment(), nullptr) << "workers come through the corral";
}

/** Updated right after the work it was registered behind: it moves the
    work's icon offset each frame, so a second registration of the work
    further back in the frame would show the moved offset at once. */
class OffsetShifter : public Game::Animable
{
public:
    explicit OffsetShifter(AnimalWork* work) : mpWork(work) {}
    void update(float) override
    {
        ++updates;
        // The first update sets a height of 10, the second 20. The work runs earlier in the frame,
        // so the icon shows the offset written one frame before.
        mpWork->setIconOffset(Ogre::Vector3(0.0f, 10.0f * static_cast<float>(updates), 0.0f));
    }
    int updates = 0;

private:
    AnimalWork* mpWork;
};

TEST_F(AnimalWorkTest, TheWorkFollowsTheFrameOnceHoweverManyJobsItPostsAndItsIconFollowsTheAnimal)
{
    Game::GameplayHub& hub = Game::GameplayHub::single();
    Animal* cow = buy("cow_brown");
    AnimalWork* work = cow->getAnimalWork();
    Game::JobIcon* icon = work->getWorkplace()->getJobIcon();
    const Ogre::Vector3 offset(0.0f, 2.5f, 0.5f);
    work->setIconOffset(offset);
    hub.updateAnimables(0.04f);
    EXPECT_FALSE(work->isAnimated());
    EXPECT_FALSE(icon->getPosition().positionEquals(cow->getWorldPosition() + offset)) << "no frame before a job";

    work->ensureJob();
    EXPECT_TRUE(work->isAnimated());
    OffsetShifter shifter(work);
    // Added after ensureJob has registered the work, which puts the shifter behind it. The order
    // matters: a repeated registration in the loop below would land behind the shifter and place
    // the icon at height 10 already in the first frame.
    hub.addAnimable(&shifter);
    for (int round = 0; round < 3; ++round)
    {
        work->getWorkplace()->removeJob();
        work->ensureJob();
        work->ensureJob();
    }
    work->setIconOffset(offset);
    hub.updateAnimables(0.04f);
    EXPECT_EQ(shifter.updates, 1);
    EXPECT_TRUE(icon->getPosition().positionEquals(cow->getWorldPosition() + offset))
        << "the work ran once, before the shifter: " << icon->getPosition();
    hub.updateAnimables(0.04f);
    EXPECT_TRUE(icon->getPosition().positionEquals(cow->getWorldPosition() + Ogre::Vector3(0.0f, 10.0f, 0.0f)))
        << "the icon follows the offset the work holds";
    // The shifter is a local object that also points at the work, so it must leave the hub before
    // the cow is destroyed and before the test ends; the last frame would otherwise update it with
    // a dangling pointer.
    hub.removeAnimable(&shifter);

    work->setIconShown(false);
    EXPECT_FALSE(icon->isShownAllowed());
    work->setIconShown(true);
    EXPECT_TRUE(icon->isShownAllowed());
    // Being allowed to show is not the same as showing: with the job removed, setIconShown(true)
    // must not bring the icon up.
    work->getWorkplace()->removeJob();
    work->setIconShown(true);
    EXPECT_NE(icon->getDisplay(), Game::JobIcon::DS_SHOWN) << "without a job the icon stays away";

    // The work leaves the frame with its animal: the next frame reaches nothing deleted.
    Game::AnimalMoverInterface::takeAnimal(cow);
    // Destroyed only after it is taken from its mover. The frame that follows would call into
    // freed memory if the work were still registered with the hub.
    Game::destroyAnimal(cow);
    hub.updateAnimables(0.04f);
}

} // namespace
