// Orders and clicks on the farm's workers, played with the mouse and the
// keys through the input service as a new player plays them (PlayedGame.h):
// a worker sent from his work to other work, a click on a worker whose hints
// have come up, and figures standing one behind another.

#include "game/building/GuestManager.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/ui/Interface.h"
#include "game/ui/TalkBubblePool.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "gui/TextUtils.h"
#include "tests/game/app/PlayedFarm.h"
#include "tests/game/app/PlayedGame.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <ois/OISKeyboard.h>

#include <string>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace OrdersPlay
{

using namespace OrvalenTest;

/// The camera glides no more: it looks at the point at once.
void lookAt(PlayFrame& frame, const Ogre::Vector3& at)
{
    if (Game::ManagerTool* tool = frame.managerTool())
        tool->getStrategyCamera()->moveTo(Ogre::Vector2(at.x, at.z), true);
}

/** Play under way with the status panel out of the pointer's way and the camera kept from scrolling when
    the pointer nears the window's edge: where each play below starts. */
bool playingStill(PlayFrame& frame)
{
    if (!playing(frame))
        return false;
    keepStatusPanelAway(*frame.ui());
    frame.managerTool()->getStrategyCamera()->setScrollingEnabled(false);
    return true;
}

/// The first grown worker of the farm out of doors, or null.
Game::Worker* firstAdult(Game::Farm& farm)
{
    for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
        if (worker->getTraits() && !worker->getTraits()->isChild() && worker->isVisible())
            return worker;
    return nullptr;
}

/// A planned content other than `besides` whose workplace has a job the worker may take, or null.
Game::TileContentPlan* otherFieldWithJob(Game::Farm& farm, Game::Worker* worker, const Game::Workplace* besides)
{
    for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        Game::Workplace* workplace = plan->getWorkplace();
        std::string reason;
        if (workplace && workplace != besides && workplace->getJob() &&
            farm.getWorkManager()->canWorkerDoJob(worker, workplace->getJob(), reason))
            return plan;
    }
    return nullptr;
}

/// What the talk bubble over the worker says, or "" while none shows.
std::string saying(Game::Interface& ui, const Game::Worker& worker)
{
    const Ogre::SceneNode* node = worker.speakerNode();
    for (Game::TalkBubbleWidget* bubble : ui.getTalkBubblePool().getBubbles())
        if (bubble->isInUse() && bubble->getEntry() && bubble->getEntry()->node == node)
            return bubble->getTextElement()->getText();
    return "";
}

/** The pointer over the content until the manager tool has its workplace
    under it, then a click. True once clicked. */
bool clickWorkplace(PlayFrame& frame, const Game::TileContentPlan& plan)
{
    const Pointer pointer(frame.root);
    if (frame.managerTool()->getHoveredWorkplace() != plan.getWorkplace())
    {
        lookAt(frame, plan.getContentPosition());
        pointer.aim(plan.getContentPosition());
        return false;
    }
    pointer.click();
    return true;
}

/// Whether the worker works an activity of his job right now (not walking to or from it).
bool atWorkOn(const Game::Worker& worker, const Game::Workplace* workplace)
{
    const Game::WorkerAssignment* current = worker.getCurrentAssignment();
    return current && current->getKind() == Game::AK_REGULAR_WORK && current->getWorkplace() == workplace &&
           dynamic_cast<const Game::WorkerActivity*>(worker.getCurrentState()) != nullptr;
}

/// The transcript of the order play below.
struct OrderPlay
{
    const Game::Workplace* first = nullptr;  ///< compared only
    const Game::Workplace* second = nullptr; ///< compared only
    bool workedFirst = false;                ///< he worked an activity there when the second order came
    std::vector<std::string> said;           ///< every line he said after the second order
    std::vector<std::string> refusals;       ///< the refusal lines, in the game's language
    bool wentToSecond = false;
};

TEST(OrdersPlay, AWorkerSentFromHisWorkToOtherWorkGoesWithoutARefusal)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("orders");
    OrderPlay seen;
    Game::Worker* worker = nullptr;
    Game::TileContentPlan* first = nullptr;
    Game::TileContentPlan* second = nullptr;
    long orderedAt = 0;
    PlaySteps steps{kStepFrames};

    steps.add("the farm in play", [&](PlayFrame& frame) {
        if (!playingStill(frame))
            return false;
        worker = firstAdult(*frame.farm());
        first = worker ? otherFieldWithJob(*frame.farm(), worker, worker->getCurrentWorkplace()) : nullptr;
        seen.first = first ? first->getWorkplace() : nullptr;
        return first != nullptr;
    });
    steps.add("select the worker", [&](PlayFrame& frame) {
        lookAt(frame, chestOf(*worker));
        return clickEntity(frame, worker, chestOf(*worker)) && frame.managerTool()->getSelectedWorker() == worker;
    });
    steps.add("send him to the first field", [&](PlayFrame& frame) { return clickWorkplace(frame, *first); });
    steps.add("he works there", 2 * kStepFrames, [&](PlayFrame& frame) {
        lookAt(frame, chestOf(*worker));
        return atWorkOn(*worker, seen.first);
    });
    steps.add("another field wants work", [&](PlayFrame& frame) {
        second = otherFieldWithJob(*frame.farm(), worker, seen.first);
        seen.second = second ? second->getWorkplace() : nullptr;
        return second != nullptr;
    });
    steps.add("select him at his work", [&](PlayFrame& frame) {
        // He works in the field: the pointer finds him there, and the farm stands still meanwhile.
        frame.state()->setTimeFrozen(true);
        lookAt(frame, chestOf(*worker));
        return clickEntity(frame, worker, chestOf(*worker)) && frame.managerTool()->getSelectedWorker() == worker;
    });
    steps.add("send him to the second field", [&](PlayFrame& frame) {
        if (!clickWorkplace(frame, *second))
            return false;
        seen.workedFirst = atWorkOn(*worker, seen.first);
        seen.refusals = {TextUtils::translate("talk/cancel"), TextUtils::translate("talk/break")};
        frame.state()->setTimeFrozen(false);
        orderedAt = frame.index;
        return true;
    });
    steps.add("he goes", [&](PlayFrame& frame) {
        const std::string line = saying(*frame.ui(), *worker);
        if (!line.empty() && (seen.said.empty() || seen.said.back() != line))
            seen.said.push_back(line);
        const Game::WorkerAssignment* current = worker->getCurrentAssignment();
        seen.wentToSecond = seen.wentToSecond || (current && current->getWorkplace() == seen.second);
        // His bubble would come up within the first frames; a second's more play shows it stays away.
        return seen.wentToSecond && frame.index > orderedAt + 50;
    });
    steps.add("leave", [](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.workedFirst) << "the second order came while he worked the first field";
    EXPECT_TRUE(seen.wentToSecond);
    ASSERT_EQ(seen.refusals.size(), 2u);
    for (const std::string& refusal : seen.refusals)
    {
        EXPECT_FALSE(refusal.empty());
        for (const std::string& line : seen.said)
            EXPECT_NE(line, refusal) << "an order obeyed is no refusal";
    }
}

/// The transcript of the play of a click on a worker the pointer rested on till he said a line.
struct HoverPlay
{
    bool hovered = false;                   ///< the pointer rested on him
    std::string said;                       ///< the line over him when the player clicked
    const Game::Worker* selected = nullptr; ///< by the click
};

TEST(OrdersPlay, AWorkerPointedAtTillALineOfHisShowsIsSelectedByTheClick)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("hoverclick");
    HoverPlay seen;
    Game::Worker* worker = nullptr;
    Ogre::Vector3 head;
    PlaySteps steps{kStepFrames};

    steps.add("the farm in play", [&](PlayFrame& frame) {
        if (!playingStill(frame))
            return false;
        worker = firstAdult(*frame.farm());
        if (!worker)
            return false;
        // He stands still where the pointer rests on him.
        frame.state()->setTimeFrozen(true);
        head = worker->getCharacter()->getSceneNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 1.6f, 0.0f);
        lookAt(frame, head);
        return true;
    });
    steps.add("point at his head", [&](PlayFrame& frame) {
        Pointer(frame.root).aim(head);
        return frame.ui()->getHoveredEntity() == worker;
    });
    long restFrom = 0;
    steps.add("the pointer rests on him", [&](PlayFrame& frame) {
        // Two seconds, as a player waits for what the game says of him.
        if (restFrom == 0)
            restFrom = frame.index;
        seen.hovered = frame.ui()->getHoveredEntity() == worker;
        return seen.hovered && frame.index - restFrom >= 50;
    });
    steps.add("he says a line", [&](PlayFrame& frame) {
        // What a resting worker says of his mood while the pointer rests on him.
        if (saying(*frame.ui(), *worker).empty())
            worker->say("hadfood", true);
        return true;
    });
    steps.add("click him", [&](PlayFrame& frame) {
        seen.said = saying(*frame.ui(), *worker);
        Pointer(frame.root).click();
        seen.selected = frame.managerTool()->getSelectedWorker();
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.hovered);
    EXPECT_FALSE(seen.said.empty()) << "his line shows over him when the player clicks";
    EXPECT_EQ(seen.selected, worker) << "neither the hint nor his line takes the click meant for him";
}

/// The transcript of the play of two figures, one behind the other.
struct StandingPlay
{
    const Game::Worker* hovered = nullptr;  ///< with the pointer on the front one's chest
    const Game::Worker* selected = nullptr; ///< by the click there
};

TEST(OrdersPlay, OfTwoWorkersStandingOneBehindTheOtherTheClickPicksTheFrontOne)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("lineup");
    StandingPlay seen;
    Game::Worker* back = nullptr;  ///< the farm's first worker on show: the picking met him first
    Game::Worker* front = nullptr; ///< another grown worker, set between him and the camera
    PlaySteps steps{kStepFrames};

    steps.add("two workers in line", [&](PlayFrame& frame) {
        if (!playingStill(frame))
            return false;
        back = front = nullptr;
        for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
        {
            if (!worker->isVisible())
                continue;
            if (!back)
                back = worker;
            else if (!front && worker->getTraits() && !worker->getTraits()->isChild())
                front = worker;
        }
        if (!back || !front)
            return false;
        // The farm stands still, the two where the test puts them: the front one half a pace nearer the camera.
        frame.state()->setTimeFrozen(true);
        lookAt(frame, chestOf(*back));
        return true;
    });
    steps.add("the front one before the other", [&](PlayFrame& frame) {
        const Ogre::Camera* camera = frame.root.getViewport()->getCamera();
        Ogre::Vector3 towardsCamera = -camera->getDerivedDirection();
        towardsCamera.y = 0.0f;
        towardsCamera.normalise();
        const Ogre::Vector3 at = back->getCharacter()->getSceneNode()->getPosition();
        front->getCharacter()->setPosition(at + towardsCamera * 0.6f);
        front->getCharacter()->updatePickBox();
        back->getCharacter()->updatePickBox();
        return true;
    });
    steps.add("click the front one", [&](PlayFrame& frame) {
        const Pointer pointer(frame.root);
        pointer.aim(chestOf(*front));
        Game::ActiveEntity* hovered = frame.ui()->getHoveredEntity();
        if (hovered != front && hovered != back)
            return false;
        seen.hovered = dynamic_cast<Game::Worker*>(hovered);
        pointer.click();
        seen.selected = frame.managerTool()->getSelectedWorker();
        return true;
    });
    steps.add("leave", [](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_EQ(seen.hovered, front) << "the figure under the pointer is the nearest one";
    EXPECT_EQ(seen.selected, front);
}

} // namespace OrdersPlay
