// Workers tending the animals of a corral on the bundled farm: sent to an
// animal or to wait by a gate, they walk in through a gate that swings open
// before them, tend the animal through its refusals to the end of its job,
// wait by the gate again, and leave when they are called away.

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralFence.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/animal/GoToAnimalTask.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/WorkerTask.h"
#include "game/work/Workplace.h"
#include "tests/game/animal/CorralFarm.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::Corral;
using Game::GoAnimalWorkAssignment;
using Game::Worker;
using Game::WorkerTask::GoToAnimalTask;

/// Seconds a worker may take to walk in, tend an animal through its refusals and walk back.
const float kCareSeconds = 400.0f;

/// The worker's assignment when it is the animal work, else null (it finished and went).
GoAnimalWorkAssignment* careOf(const Worker* worker)
{
    Game::WorkerAssignment* current = worker->getCurrentAssignment();
    return current && current->getKind() == Game::AK_ANIMAL_WORK ? static_cast<GoAnimalWorkAssignment*>(current)
                                                                 : nullptr;
}

bool isIdleInCorral(const Worker* worker)
{
    const GoAnimalWorkAssignment* care = careOf(worker);
    return care && care->isAtWorkplace() && care->getWorkPhase() == Game::WorkerTask::TK_IDLE;
}

bool isWorking(const Worker* worker)
{
    return worker->getCurrentState() && worker->getCurrentState()->getType() == Game::WS_ACTIVITY;
}

float squaredGroundDistance(const Game::CorralDoor& door, const Worker* worker)
{
    const Ogre::Vector3 at = door.getPosition();
    return Ogre::Vector2(at.x, at.z).squaredDistance(worker->getPosition2D());
}

/** A built corral of four tiles with a cow to milk and a bull (who is not
    milked), and workers hired at the farm's west entrance. */
class CorralWorkers : public AnimalTest::CorralFarm
{
protected:
    void SetUp() override
    {
        CorralFarm::SetUp();
        if (HasFatalFailure())
            return;
        // The animals refuse, escape and acknowledge their workers through their brains.
        herdsRoam = true;
        corral = &plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
        cow = buy(*corral, "cow_brown");
        bull = buy(*corral, "cow_bull");
        ASSERT_TRUE(cow && bull);
        ASSERT_TRUE(cow->getAnimalWork()->hasJob());
        ASSERT_FALSE(bull->getAnimalWork()->hasJob());
    }

    Game::Workplace* corralPlace() const { return corral->getPlan()->getWorkplace(); }

    /// A labourer of the animal skill level.
    Worker* keeper(int animalsLevel)
    {
        Worker* worker = hire();
        worker->getTraits()->setSkillLevel(Game::S_ANIMALS, animalsLevel);
        return worker;
    }

    /// Sends the worker into the corral, to the animal or (null) to wait there.
    GoAnimalWorkAssignment* send(Worker* worker, Animal* animal)
    {
        GoAnimalWorkAssignment* assignment = new GoAnimalWorkAssignment(corralPlace(), animal);
        worker->pushAssignment(assignment);
        return assignment;
    }

    const Game::ContentTypeInfo* milkOf(const Animal* animal) const
    {
        return Game::GameDesignData::single().getContentType(animal->getTraits()->getTypeName());
    }

    Corral* corral = nullptr;
    Animal* cow = nullptr;
    Animal* bull = nullptr;
};

/// What one worker's care of an animal looked like, frame by frame.
struct CareWatch
{
    int refusals = 0;     ///< the worker began to wait at the animal after a failed try
    int doorOpenings = 0; ///< the gate in use swung open
    float openedAtSquared = -1.0f;
    bool waitingBefore = false;
    bool openedBefore = false;
    bool lockedWhileTended = true;
    int animalWorkers = 0; ///< the most workers the animal's workplace listed at once

    void look(const Worker* worker, const Animal* animal)
    {
        const GoAnimalWorkAssignment* care = careOf(worker);
        if (!care)
            return;
        const auto* task = dynamic_cast<const GoToAnimalTask*>(care->getCurrentTask());
        const bool waiting = task && task->getWaitTask();
        refusals += waiting && !waitingBefore ? 1 : 0;
        waitingBefore = waiting;
        if (task && !animal->isLocked())
            lockedWhileTended = false;
        if (care->isDoorOpened() && !openedBefore)
        {
            ++doorOpenings;
            openedAtSquared = squaredGroundDistance(*care->getDoor(), worker);
        }
        openedBefore = care->isDoorOpened();
        if (animal->getAnimalWork()->getWorkplace())
            animalWorkers =
                std::max(animalWorkers, static_cast<int>(animal->getAnimalWork()->getWorkplace()->getWorkers().size()));
    }
};

} // namespace

// --- Tending an animal ------------------------------------------------------------------------

namespace
{
struct SkillCase
{
    const char* name;
    int animalsLevel;
    int refusals; ///< failed tries before the milking succeeds
};
} // namespace

TEST_F(CorralWorkers, AWorkerSentToACowWalksInMilksItThroughItsRefusalsAndWaitsByTheGate)
{
    const SkillCase cases[] = {
        {"a novice is refused twice", 0, 2},
        {"a middling hand once", 2, 1},
        {"a skilled one never", 4, 0},
    };
    for (const SkillCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!cow->getAnimalWork()->hasJob())
            corral->updateAnimalWork(cow, -1);
        events.produced.clear();
        Worker* worker = keeper(c.animalsLevel);
        send(worker, cow);
        CareWatch watch;
        const auto milkedAndBack = [&] {
            watch.look(worker, cow);
            return !cow->getAnimalWork()->hasJob() && isIdleInCorral(worker);
        };
        ASSERT_TRUE(tickUntil(milkedAndBack, kCareSeconds));

        // Milked once, after the refusals the worker's skill brings; the cow was his alone.
        EXPECT_EQ(watch.refusals, c.refusals);
        ASSERT_EQ(events.produced.size(), 1u);
        EXPECT_EQ(events.produced.front().first, milkOf(cow));
        EXPECT_TRUE(watch.lockedWhileTended);
        EXPECT_EQ(watch.animalWorkers, 1);

        // The gate nearest his way in swung open once, as he came within about 2.8 of it.
        EXPECT_EQ(watch.doorOpenings, 1);
        EXPECT_GT(watch.openedAtSquared, 7.0f);
        EXPECT_LT(watch.openedAtSquared, 8.0f);

        // Back by the gate: idle in the corral, counted on its place and visiting it; the cow is free.
        GoAnimalWorkAssignment* care = careOf(worker);
        ASSERT_NE(care, nullptr);
        EXPECT_EQ(care->getAnimal(), nullptr);
        EXPECT_FALSE(cow->isLocked());
        EXPECT_TRUE(cow->getAnimalWork()->getWorkplace()->getWorkers().empty());
        EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 1);
        EXPECT_EQ(corral->getVisitors(), std::list<Game::CorralVisitor*>{care});

        // Called away, he walks out through the gate nearest him, which opens again.
        worker->cancelAssignment(false);
        ASSERT_TRUE(careOf(worker) && careOf(worker)->isLeaving());
        const Game::CorralDoor* exit = careOf(worker)->getDoor();
        ASSERT_NE(exit, nullptr);
        bool reopened = false;
        ASSERT_TRUE(tickUntil(
            [&] {
                if (GoAnimalWorkAssignment* leaving = careOf(worker))
                    reopened |= leaving->isDoorOpened();
                return careOf(worker) == nullptr;
            },
            60.0f));
        EXPECT_TRUE(reopened);
        EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);
        EXPECT_TRUE(corral->getVisitors().empty());
        EXPECT_TRUE(corralPlace()->getWorkers().empty());
    }
}

TEST_F(CorralWorkers, AWorkerSentToWaitJoinsTheCorralOnceAndIsSentOnToAnAnimal)
{
    Worker* worker = keeper(4);
    GoAnimalWorkAssignment* care = send(worker, nullptr);
    // Without an animal the corral is the workplace's owner.
    EXPECT_EQ(care->getCorral(), corral);
    ASSERT_TRUE(tickUntil([&] { return isIdleInCorral(worker); }, 120.0f));
    EXPECT_EQ(corralPlace()->getWorkers(), std::vector<Worker*>{worker});
    // Waiting by the gate is no arrival to count.
    EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);

    // A job's end heard while he idles is none of his business.
    Game::Job other(Game::W_MAINTAIN_CORRAL);
    care->onJobEnded(&other);
    EXPECT_TRUE(isIdleInCorral(worker));

    // An animal without a job leaves him waiting; the cow takes him.
    care->checkAnimal(bull);
    EXPECT_TRUE(isIdleInCorral(worker));
    EXPECT_FALSE(bull->isLocked());
    care->checkAnimal(cow);
    EXPECT_EQ(care->getAnimal(), cow);
    EXPECT_TRUE(cow->isLocked());
    EXPECT_EQ(care->getWorkPhase(), Game::WorkerTask::TK_GO_TO_ANIMAL);
    ASSERT_TRUE(tickUntil([&] { return !cow->getAnimalWork()->hasJob() && isIdleInCorral(worker); }, kCareSeconds));
    EXPECT_EQ(events.produced.size(), 1u);
    EXPECT_EQ(corralPlace()->getWorkers(), std::vector<Worker*>{worker});

    // Leaving without an arrival counted takes nothing off the place's count.
    worker->cancelAssignment(true);
    ASSERT_TRUE(tickUntil([&] { return careOf(worker) == nullptr; }, 60.0f));
    EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);
    EXPECT_TRUE(corralPlace()->getWorkers().empty());
    EXPECT_TRUE(corral->getVisitors().empty());
}

namespace
{
/// Another worker's side of an animal's job, which hears nothing of interest.
struct OtherCare : Game::Job::Listener
{
};

struct BusyAnimalCase
{
    const char* name;
    bool toTheBull; ///< the bull has no job; else the cow, already tended by another
};
} // namespace

TEST_F(CorralWorkers, AWorkerWhoseAnimalNeedsNobodyWaitsByTheGate)
{
    for (const BusyAnimalCase& c : {BusyAnimalCase{"no job", true}, BusyAnimalCase{"already tended", false}})
    {
        SCOPED_TRACE(c.name);
        Worker* first = nullptr;
        OtherCare otherCare;
        if (!c.toTheBull)
        {
            // Another worker is at the cow before this one comes.
            first = keeper(4);
            cow->getAnimalWork()->startMaintain(first, &otherCare);
        }
        Animal* animal = c.toTheBull ? bull : cow;
        Worker* worker = keeper(4);
        send(worker, animal);
        ASSERT_TRUE(tickUntil([&] { return isIdleInCorral(worker); }, 120.0f));
        EXPECT_EQ(careOf(worker)->getAnimal(), nullptr);
        EXPECT_EQ(careOf(worker)->getWorkPhase(), 1);
        EXPECT_FALSE(animal->isLocked());
        EXPECT_EQ(corralPlace()->getWorkers(), std::vector<Worker*>{worker});
        EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 1);
        if (first)
            cow->getAnimalWork()->finishMaintain(first, &otherCare, true);
        worker->cancelAssignment(true);
        ASSERT_TRUE(tickUntil([&] { return careOf(worker) == nullptr; }, 60.0f));
        EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);
    }
}

// --- Called away --------------------------------------------------------------------------------

TEST_F(CorralWorkers, AWorkerCalledAwayWhileMilkingSaysSoFinishesTheMilkingAndLeaves)
{
    Worker* worker = keeper(4);
    send(worker, cow);
    ASSERT_TRUE(tickUntil([&] { return isWorking(worker); }, kCareSeconds));
    bubbles.said.clear();
    worker->cancelAssignment(false);
    EXPECT_EQ(bubbles.said, std::vector<std::string>{"cancel!"});
    ASSERT_NE(careOf(worker), nullptr);
    EXPECT_TRUE(careOf(worker)->isGivingUp());
    EXPECT_FALSE(careOf(worker)->isLeaving());

    ASSERT_TRUE(tickUntil([&] { return careOf(worker) == nullptr; }, kCareSeconds));
    EXPECT_EQ(events.produced.size(), 1u);
    EXPECT_FALSE(cow->getAnimalWork()->hasJob());
    EXPECT_FALSE(cow->isLocked());
    EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);
    EXPECT_TRUE(corral->getVisitors().empty());
}

TEST_F(CorralWorkers, AWorkerCalledAwayOnHisWayInLetsTheAnimalGoAndStopsAtOnce)
{
    Worker* worker = keeper(4);
    send(worker, cow);
    tick();
    ASSERT_NE(careOf(worker), nullptr);
    ASSERT_FALSE(careOf(worker)->isAtWorkplace());
    EXPECT_TRUE(cow->isLocked());
    worker->cancelAssignment(true);
    EXPECT_FALSE(cow->isLocked());
    tick();
    EXPECT_EQ(careOf(worker), nullptr);
    EXPECT_EQ(corralPlace()->getNumWorkersOnPlace(), 0);
    EXPECT_TRUE(cow->getAnimalWork()->hasJob());
    EXPECT_TRUE(cow->getAnimalWork()->getWorkplace()->getWorkers().empty());
}

// --- The animal or the corral goes ------------------------------------------------------------

TEST_F(CorralWorkers, ACowSoldWhileItIsMilkedLeavesTheWorkerWaitingByTheGate)
{
    Worker* worker = keeper(4);
    send(worker, cow);
    ASSERT_TRUE(tickUntil([&] { return isWorking(worker); }, kCareSeconds));
    // Sold: out of its yard, then gone with its work.
    corral->getAnimalYard()->removeAnimal(cow);
    Game::destroyAnimal(cow);
    cow = nullptr;
    ASSERT_NE(careOf(worker), nullptr);
    EXPECT_EQ(careOf(worker)->getAnimal(), nullptr);
    ASSERT_TRUE(tickUntil([&] { return isIdleInCorral(worker); }, 120.0f));
    EXPECT_TRUE(events.produced.empty());
}

namespace
{
struct RefusingCowGoes
{
    const char* name;
    bool corralRemoved; ///< the corral goes with the cow, else the cow alone is sold
};
} // namespace

TEST_F(CorralWorkers, ACowThatGoesWhileRefusingItsWorkerDoesNotLeaveHimWaitingAtIt)
{
    // The corral stays for the sold cow and goes last, with the other.
    for (const RefusingCowGoes& c : {RefusingCowGoes{"sold", false}, RefusingCowGoes{"corral removed", true}})
    {
        SCOPED_TRACE(c.name);
        Animal* refusing = buy(*corral, "cow_spotted");
        ASSERT_NE(refusing, nullptr);
        ASSERT_TRUE(refusing->getAnimalWork()->hasJob());
        // A novice is refused: he waits at the cow until the refusal is over.
        Worker* worker = keeper(0);
        send(worker, refusing);
        const auto refused = [&] {
            const GoAnimalWorkAssignment* care = careOf(worker);
            const auto* task = care ? dynamic_cast<const GoToAnimalTask*>(care->getCurrentTask()) : nullptr;
            return task && task->getWaitTask();
        };
        ASSERT_TRUE(tickUntil(refused, kCareSeconds));
        if (c.corralRemoved)
        {
            manager->removePlan(corral->getPlan());
            corral = nullptr;
            cow = bull = nullptr;
        }
        else
        {
            corral->getAnimalYard()->removeAnimal(refusing);
            Game::destroyAnimal(refusing);
        }
        // He stops waiting at once: back by the gate, or gone with the corral.
        EXPECT_FALSE(refused());
        if (c.corralRemoved)
            EXPECT_TRUE(tickUntil([&] { return careOf(worker) == nullptr; }, 5.0f));
        else
            EXPECT_TRUE(tickUntil([&] { return isIdleInCorral(worker); }, 120.0f));
    }
}

TEST_F(CorralWorkers, ACorralRemovedUnderItsWorkersEndsTheirWork)
{
    Worker* tending = keeper(4);
    Worker* waiting = keeper(4);
    send(tending, cow);
    send(waiting, nullptr);
    ASSERT_TRUE(tickUntil([&] { return isWorking(tending) && isIdleInCorral(waiting); }, kCareSeconds));
    manager->removePlan(corral->getPlan());
    corral = nullptr;
    cow = bull = nullptr;
    tick();
    EXPECT_EQ(careOf(tending), nullptr);
    EXPECT_EQ(careOf(waiting), nullptr);
    for (int i = 0; i < 10; ++i)
        tick();
}

// --- Made wrongly --------------------------------------------------------------------------------

TEST_F(CorralWorkers, TheCorralComesFromTheAnimalOrFromTheWorkplacesOwner)
{
    GoAnimalWorkAssignment withCow(corralPlace(), cow);
    EXPECT_EQ(withCow.getCorral(), corral);
    EXPECT_EQ(withCow.getAnimal(), cow);
    EXPECT_TRUE(cow->isLocked());
    GoAnimalWorkAssignment waiting(corralPlace(), nullptr);
    EXPECT_EQ(waiting.getCorral(), corral);
    EXPECT_EQ(waiting.getKind(), Game::AK_ANIMAL_WORK);
    EXPECT_EQ(waiting.getWorkPhase(), 0);
    EXPECT_FALSE(waiting.isAtWorkplace());

    EXPECT_ASSERTION(GoAnimalWorkAssignment(nullptr, nullptr), "wp != NULL");
    // The cow's own workplace is no corral's.
    EXPECT_ASSERTION(GoAnimalWorkAssignment(cow->getAnimalWork()->getWorkplace(), nullptr),
                     "dynamic_cast<Corral*>(wp->getListener())");
}

TEST_F(CorralWorkers, TheAssignmentLetsItsAnimalGoWhenItIsDeletedUnstarted)
{
    {
        GoAnimalWorkAssignment unstarted(corralPlace(), cow);
        EXPECT_TRUE(cow->isLocked());
    }
    EXPECT_FALSE(cow->isLocked());
}

// --- The walk to the animal -------------------------------------------------------------------

TEST_F(CorralWorkers, AWorkerAlreadyAtTheAnimalStartsTheWorkAtOnce)
{
    herdsRoam = false;
    Worker* worker = keeper(4);
    OtherCare care;
    cow->getAnimalWork()->startMaintain(worker, &care);

    // Where he stands to milk the cow, and a way there from the gate side.
    Ogre::Vector2 stand;
    Ogre::Vector2 facing;
    std::unique_ptr<Game::Route> route(Game::WorkerTask::findPathToAnimal(cow, worker, &stand, &facing));
    ASSERT_TRUE(route);
    EXPECT_LT(facing.distance((cow->getPosition() - stand).normalisedCopy()), 1e-4f);

    // Standing there, the task has no walk to make: it plays the milking on the spot at once, and
    // is under way (a task that did not start is taken for no way to the animal).
    worker->getCharacter()->setPosition(Ogre::Vector3(stand.x, groundHeight(stand), stand.y));
    Game::WorkerTask::TaskManager tasks;
    GoToAnimalTask task(&tasks, worker, cow);
    EXPECT_EQ(task.getState(), Game::WorkerTask::ACTIVE);
    EXPECT_EQ(task.getGoToTask(), nullptr);
    ASSERT_NE(task.getActivityTask(), nullptr);
    EXPECT_EQ(task.getActivityTask()->getActivity(), cow->getAnimalWork()->getCurrentActivity());
    EXPECT_TRUE(task.getActivityTask()->getActivity()->isInProgress());

    // Asked to stop, the running activity ends now and the task with it.
    task.stopAfterActivity();
    task.onStateDone(worker->getCurrentState());
    EXPECT_EQ(task.getState(), Game::WorkerTask::FINISHED);
    cow->getAnimalWork()->finishMaintain(worker, &care, false);
}
