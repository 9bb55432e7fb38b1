/*
 * Orders a worker to a workplace whose job he must refuse, and checks that he gives one reason and
 * keeps the assignment he had. Each case makes a fresh worker and a workplace with its own job,
 * sends the order through the tool and reads the words from the scene's recorded bubbles. The
 * conditions of the cases overlap, so the expected words also fix which reason comes first.
 */
#include "game/tool/ManagerTool.h"

#include "game/tool/View.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Workplace.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// Workers of real figures with talk bubbles that write down what was said, and the manager tool over them.
class ManagerToolOrders : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        ToolTest::useMarkMaterials();
        view.reset(new Game::View(mScene));
        tool.reset(new Game::ManagerTool(view.get(), 100));
    }
    void TearDown() override
    {
        // The tool was built on the view's pointer, so it goes first, and the scene both stand on
        // goes last.
        tool.reset();
        view.reset();
        WorkerScene::TearDown();
    }

    std::unique_ptr<Game::View> view;
    std::unique_ptr<Game::ManagerTool> tool;
};

TEST_F(ManagerToolOrders, ARefusedOrderLeavesTheWorkerAsHeWasAndHeSaysWhyOnce)
{
    // Being fed counts only against a meal: the "tired" worker is fed too, yet is refused
    // ploughing for his fatigue.
    struct Case
    {
        const char* name;
        Game::WorkType workType;
        bool noCash;
        bool fed;
        bool exhausted;
        const char* said;
    };
    // The reasons are tested in this order: the first that holds is said.
    const Case cases[] = {
        {"unpaid", Game::W_PLOUGH_FIELD, true, true, true, "nocash!"},
        {"eaten", Game::W_EAT, false, true, true, "hadfood!"},
        {"tired", Game::W_PLOUGH_FIELD, false, true, true, "exhausted!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::Worker* worker = makeWorker();
        if (c.fed)
            worker->getTraits()->setFed(true);
        // Fatigue is raised step by step until the level reaches the exhausted one. The cap on the
        // steps ends the loop should the level never get there.
        for (int i = 0;
             i < 100000 && c.exhausted && worker->getTraits()->getFatigueLevel() < Game::Worker::kExhaustedFatigueLevel;
             ++i)
            worker->getTraits()->addFatigue(1.0f);
        Game::Workplace workplace(Game::Workplace::WT_TILE_CONTENT, "field", nullptr, nullptr);
        WorkTest::RecordingOwner owner;
        owner.place = &workplace;
        workplace.setListener(&owner);
        workplace.setJobIcon(new Game::JobIcon(mScene->getRootSceneNode()->createChildSceneNode()));
        Game::Job* job = new Game::Job(c.workType);
        job->setNoCash(c.noCash);
        workplace.setJob(job);
        const Game::WorkerAssignment* before = worker->getCurrentAssignment();
        // Drops anything said while the case was prepared, so the comparison below sees the
        // order's words alone.
        bubbles.said.clear();

        EXPECT_FALSE(tool->orderToWorkplace(worker, &workplace));
        // Comparing the whole list makes a second reason, or the same one said twice, fail as
        // well.
        EXPECT_EQ(bubbles.said, std::vector<std::string>{c.said});
        EXPECT_EQ(worker->getCurrentAssignment(), before);
        EXPECT_TRUE(worker->getQueuedAssignments().empty());
        // He goes while his workplace still stands, and the next case starts without him.
        removeWorker(worker);
    }
}

} // namespace
