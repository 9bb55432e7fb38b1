// The manager tool's orders to tend a corral animal, on a corral of the
// bundled farm: which animals take the order, and a worker already caring
// for the herd who only turns to the animal clicked.

#include "game/animal/Animal.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/SelectedAnimalWidget.h"
#include "game/tool/View.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/animal/CorralFarm.h"
#include "tests/game/tool/MarkMaterials.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Game::Animal;
using Game::GoAnimalWorkAssignment;
using Game::Worker;

/// The care of an animal queued for the worker, or null.
GoAnimalWorkAssignment* queuedCare(const Worker* worker)
{
    for (const auto& queued : worker->getQueuedAssignments())
        if (auto* care = dynamic_cast<GoAnimalWorkAssignment*>(queued.get()))
            return care;
    return nullptr;
}

/** A built corral of four tiles with a cow to milk and a bull (who has no
    job), the manager tool over the farm's scene. */
class ManagerToolAnimalOrders : public AnimalTest::CorralFarm
{
protected:
    void SetUp() override
    {
        CorralFarm::SetUp();
        if (HasFatalFailure())
            return;
        ToolTest::useMarkMaterials();
        view.reset(new Game::View(mScene));
        tool.reset(new Game::ManagerTool(view.get(), 100));
        corral = &plan({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true);
        cow = buy(*corral, "cow_brown");
        bull = buy(*corral, "cow_bull");
        ASSERT_TRUE(cow && bull);
        ASSERT_TRUE(cow->getAnimalWork()->hasJob());
        ASSERT_FALSE(bull->getAnimalWork()->hasJob());
    }
    void TearDown() override
    {
        tool.reset();
        view.reset();
        CorralFarm::TearDown();
    }

    Game::Workplace* corralPlace() const { return corral->getPlan()->getWorkplace(); }

    std::unique_ptr<Game::View> view;
    std::unique_ptr<Game::ManagerTool> tool;
    Game::Corral* corral = nullptr;
    Animal* cow = nullptr;
    Animal* bull = nullptr;
};

TEST_F(ManagerToolAnimalOrders, OnlyAnAnimalWhoseJobNobodyHoldsTakesTheOrder)
{
    struct Case
    {
        const char* name;
        bool bull;   ///< the bull, whose work has no job
        bool locked; ///< held by another worker's care
        bool tended; ///< another worker is at the animal's workplace
        bool ordered;
    };
    // The cow that qualifies goes last: the order holds her.
    const Case cases[] = {
        {"no job", true, false, false, false},
        {"held", false, true, false, false},
        {"tended", false, false, true, false},
        {"free", false, false, false, true},
    };
    const Ogre::Vector3 clicked = corral->getPlan()->getContentPosition() + Ogre::Vector3(0.5f, 0.0f, 0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animal* animal = c.bull ? bull : cow;
        Worker* worker = hire();
        Worker* other = hire();
        animal->setLocked(c.locked);
        if (c.tended)
            animal->getAnimalWork()->getWorkplace()->addWorker(other);
        tool->getDestinationMark().hide();
        const Game::WorkerAssignment* before = worker->getCurrentAssignment();

        EXPECT_EQ(tool->orderToAnimal(worker, animal, clicked), c.ordered);
        GoAnimalWorkAssignment* care = queuedCare(worker);
        EXPECT_EQ(care != nullptr, c.ordered);
        if (care)
        {
            EXPECT_EQ(care->getAnimal(), animal);
            EXPECT_EQ(care->getWorkplace(), corralPlace());
        }
        else
        {
            EXPECT_EQ(worker->getCurrentAssignment(), before);
        }
        EXPECT_EQ(tool->getDestinationMark().isShown(), c.ordered);
        if (c.ordered)
        {
            EXPECT_EQ(tool->getDestinationMark().getNode()->getPosition(), clicked);
        }
        if (c.tended)
            animal->getAnimalWork()->getWorkplace()->removeWorker(other);
        animal->setLocked(false);
    }
}

TEST_F(ManagerToolAnimalOrders, AWorkerCaringForTheHerdOnlyTurnsToTheAnimal)
{
    // On his way to milk another cow of the herd.
    Animal* first = buy(*corral, "cow_brown");
    ASSERT_TRUE(first);
    Worker* worker = hire();
    worker->pushAssignment(new GoAnimalWorkAssignment(corralPlace(), first));
    ASSERT_TRUE(tickUntil(
        [&] {
            return worker->getCurrentAssignment() && worker->getCurrentAssignment()->getKind() == Game::AK_ANIMAL_WORK;
        },
        5.0f));
    auto* care = static_cast<GoAnimalWorkAssignment*>(worker->getCurrentAssignment());
    ASSERT_EQ(care->getAnimal(), first);
    ASSERT_FALSE(care->isAtWorkplace()) << "still walking to the corral";

    EXPECT_TRUE(tool->orderToAnimal(worker, cow, cow->getWorldPosition()));
    EXPECT_EQ(worker->getCurrentAssignment(), care) << "the care goes on";
    EXPECT_EQ(queuedCare(worker), nullptr);
    EXPECT_EQ(care->getAnimal(), cow) << "the animal he comes for now";
    EXPECT_FALSE(first->isLocked()) << "the first one let go";
}

TEST_F(ManagerToolAnimalOrders, TheAnimalPanelSellsNeitherAnAnimalAtWorkNorOneHeld)
{
    struct Case
    {
        const char* name;
        bool locked;
        bool tended;
        bool sold;
    };
    const Case cases[] = {
        {"free", false, false, true},
        {"held", true, false, false},
        {"tended", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Worker* other = hire();
        cow->setLocked(c.locked);
        Game::Workplace* place = cow->getAnimalWork()->getWorkplace();
        if (c.tended)
            place->addWorker(other);
        EXPECT_EQ(Game::SelectedAnimalWidget::canSell(*cow), c.sold);
        if (c.tended)
            place->removeWorker(other);
        cow->setLocked(false);
    }
}

} // namespace

TEST_F(ManagerToolAnimalOrders, AClickOnACowsIconWhereTheCowShowsBehindItIsForTheCow)
{
    // The icon floats before the cow toward the camera, so the two meet under the pointer.
    Game::Workplace* place = cow->getAnimalWork()->getWorkplace();
    const Ogre::Vector3 at = cow->getActiveEntity() ? cow->getWorldPosition() : Ogre::Vector3::ZERO;
    ASSERT_TRUE(cow->getActiveEntity());
    const Ogre::Ray down(at + Ogre::Vector3(0.0f, 20.0f, 0.0f), Ogre::Vector3::NEGATIVE_UNIT_Y);
    const Ogre::Ray beside(at + Ogre::Vector3(30.0f, 20.0f, 30.0f), Ogre::Vector3::NEGATIVE_UNIT_Y);
    EXPECT_EQ(tool->animalBehindIcon(place, down), cow);
    EXPECT_EQ(tool->animalBehindIcon(place, beside), nullptr) << "beside the cow the icon is the icon's";
    EXPECT_EQ(tool->animalBehindIcon(corralPlace(), down), nullptr) << "the corral's own work is no animal's";
    EXPECT_EQ(tool->animalBehindIcon(nullptr, down), nullptr);
}
