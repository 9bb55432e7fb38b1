// The manager tool played with the mouse and the keys through the input
// service, in this process on a display and on frames of a fixed time: the
// pointer aimed at what the camera shows, workers and animals selected and
// sent, the camera dragged, and what the farm tells the player over the
// world (hints, talk bubbles).

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Corral.h"
#include "game/animal/Ghosts.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/InterfaceBuilder.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/DialogListener.h"
#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/ScreenFader.h"
#include "game/present/SoundManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TilePlanIcon.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/FlowerTool.h"
#include "game/tool/JobLogWidget.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PropTool.h"
#include "game/tool/View.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FinanceActivity.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/HintProviders.h"
#include "game/ui/HireWidget.h"
#include "game/ui/HomeActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/JobInfoWidget.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/ui/WorldGuiRegistry.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/game/app/PlayedFarm.h"
#include "tests/game/app/PlayedGame.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace ManagerToolPlayTests
{

namespace fs = std::filesystem;
using namespace OrvalenTest;

/// A planned content whose workplace has a job the worker may take, or null.
Game::TileContentPlan* fieldWithJob(Game::Farm& farm, Game::Worker* worker)
{
    for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        Game::Workplace* workplace = plan->getWorkplace();
        std::string reason;
        if (workplace && workplace->getJob() && workplace != worker->getCurrentWorkplace() &&
            farm.getWorkManager()->canWorkerDoJob(worker, workplace->getJob(), reason))
            return plan;
    }
    return nullptr;
}

TEST(ManagerToolPlay, TheMouseSelectsAWorkerAndSendsHimToWorkAndTabWalksTheWorkers)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("managertool");
    Ogre::Vector2 startTarget(-1.0f, -1.0f);
    Ogre::Vector2 expectedStart;
    Game::Worker* adult = nullptr;
    Game::Worker* child = nullptr;
    Game::Worker* selected = nullptr;
    Game::Worker* tabbed = nullptr;
    Game::Worker* childSelected = nullptr;
    Game::TileContentPlan* field = nullptr;
    const Game::Workplace* fieldWorkplace = nullptr; ///< compared only: gone with the farm
    const Game::Workplace* sentTo = nullptr;
    bool hovered = false;
    std::string workerHint; ///< the hovered worker's own hint, shown while another is selected
    std::string expectedWorkerHint;
    bool fieldHovered = false;
    bool selectedJobAtIcon = false;
    std::string jobHint;
    std::string expectedJobHint;
    bool ringShown = false;
    bool destinationShown = false;
    double destinationSeconds = -1.0; ///< how long the destination mark stood
    long ordered = 0;                 ///< the frame the order was given in
    bool late = false;
    bool lateHovered = false;
    Game::Worker* lateSelected = nullptr;
    FarmSteps steps;
    steps.add("the start view", [&](FarmTurn& turn) {
        keepStatusPanelAway(turn.ui);
        // The first frame looks from the scenario's start view, as near as the camera's limits let it.
        startTarget = turn.camera().getGroundTarget();
        const Ogre::Vector2 origin = turn.farm->getScenario().getFarmOrigin();
        Ogre::Vector2 low(1e9f, 1e9f);
        Ogre::Vector2 high(-1e9f, -1e9f);
        for (const Ogre::Vector2& corner : turn.farm->getTerrain()->getBoundaryPolygon())
        {
            low.makeFloor(corner);
            high.makeCeil(corner);
        }
        expectedStart =
            Ogre::Vector2(std::min(std::max(origin.x, low.x), high.x), std::min(std::max(origin.y, low.y), high.y));
        turn.camera().setScrollingEnabled(false);
        for (Game::Worker* worker : turn.farm->getWorkManager()->getWorkers())
        {
            if (worker->getTraits()->isChild())
                child = child ? child : worker;
            else
                adult = adult ? adult : worker;
        }
        if (!adult)
        {
            turn.quit();
            return false;
        }
        turn.camera().moveTo(adult->getPosition2D(), true);
        return true;
    });
    steps.wait("the camera there", 1);
    steps.add("point at the worker", [&](FarmTurn& turn) {
        turn.pointer.aim(chestOf(*adult));
        return true;
    });
    steps.add("select him", [&](FarmTurn& turn) {
        hovered = turn.ui.getHoveredEntity() == adult;
        if (const std::string* hint = adult->getTextHint())
            workerHint = *hint;
        expectedWorkerHint =
            adult->getTraits()->getName() + "\n" +
            TextUtils::translateWithValues(
                std::string("character/") + GameEnums::characterRoleName(adult->getTraits()->getRole()), {});
        turn.pointer.click();
        selected = turn.tool->getSelectedWorker();
        ringShown = turn.tool->getSelectionRing().isShown() && turn.tool->getSecondMark().isShown();
        field = fieldWithJob(*turn.farm, adult);
        fieldWorkplace = field ? field->getWorkplace() : nullptr;
        if (!field)
        {
            turn.quit();
            return false;
        }
        turn.camera().moveTo(Ogre::Vector2(field->getContentPosition().x, field->getContentPosition().z), true);
        return true;
    });
    steps.wait("the camera at the field", 1);
    steps.add("point at the field", [&](FarmTurn& turn) {
        turn.pointer.aim(field->getContentPosition());
        return true;
    });
    steps.add("send him there", [&](FarmTurn& turn) {
        fieldHovered = turn.tool->getHoveredWorkplace() == fieldWorkplace;
        // The "selectedjob" node stands at the job icon of the field hovered.
        const Game::JobIcon* icon = fieldWorkplace->getJobIcon();
        selectedJobAtIcon = icon && turn.tool->isSelectedJobShown() &&
                            turn.tool->getSelectedJobNode()->getPosition().distance(icon->getPosition()) < 0.01f;
        // The order's hint over the field: what the worker would do there.
        jobHint = turn.tool->getJobHint().getText();
        expectedJobHint = TextUtils::translateWithValues(
            "hint/cmd/" + GameEnums::workTypeName(fieldWorkplace->getJob()->getWorkType()), {});
        turn.pointer.click();
        destinationShown = turn.tool->getDestinationMark().isShown();
        ordered = turn.index;
        // The order waits in his queue until the farm's next step.
        for (const auto& queued : adult->getQueuedAssignments())
            if (queued->getWorkplace() == fieldWorkplace)
                sentTo = fieldWorkplace;
        return true;
    });
    steps.add("the destination mark goes", [&](FarmTurn& turn) {
        // It goes by itself after its time.
        if (destinationShown && turn.tool->getDestinationMark().isShown())
            return false;
        if (destinationShown)
            destinationSeconds = static_cast<double>(turn.index - ordered) * kFrameSeconds;
        return true;
    });
    steps.add("tab", [&](FarmTurn& turn) {
        turn.pointer.key(OIS::KC_TAB);
        tabbed = turn.tool->getSelectedWorker();
        turn.tool->deselectWorker();
        if (child)
            turn.camera().moveTo(child->getPosition2D(), true);
        return true;
    });
    steps.wait("the camera at the child", 1);
    steps.add("point at the child", [&](FarmTurn& turn) {
        if (child)
            turn.pointer.aim(chestOf(*child));
        return true;
    });
    steps.add("click the child", [&](FarmTurn& turn) {
        if (child)
        {
            turn.pointer.click();
            childSelected = turn.tool->getSelectedWorker();
        }
        return true;
    });
    steps.add("late in the day", [&](FarmTurn& turn) {
        // The clock run on past the evening.
        Game::ScenarioState& clock = *turn.farm->getState();
        for (int i = 0; i < 100000 && !clock.isLateInDay(); ++i)
            clock.tick();
        late = clock.isLateInDay();
        turn.tool->deselectWorker();
        turn.camera().moveTo(adult->getPosition2D(), true);
        return true;
    });
    steps.wait("the camera at the worker", 1);
    steps.add("click him late", kAimFrames, [&](FarmTurn& turn) {
        // He walks to his order: on a slow frame he may have left the
        // pointer behind, which is aimed at him again until it finds him.
        if (turn.tried == 0 || !turn.clickOn(adult, chestOf(*adult)))
        {
            turn.pointer.aim(chestOf(*adult));
            return false;
        }
        lateHovered = true;
        lateSelected = turn.tool->getSelectedWorker();
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    ASSERT_NE(adult, nullptr) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_LT(startTarget.distance(expectedStart), 0.01f) << startTarget << " " << expectedStart;
    EXPECT_TRUE(hovered);
    // The interface shows the worker's own hint while another worker is selected: its role is worded too.
    EXPECT_EQ(workerHint, expectedWorkerHint);
    EXPECT_EQ(selected, adult);
    EXPECT_TRUE(fieldWorkplace) << "a planned content with a job for the worker";
    EXPECT_TRUE(ringShown) << "the marks stand under the selected worker";
    EXPECT_TRUE(fieldHovered);
    EXPECT_TRUE(selectedJobAtIcon);
    EXPECT_FALSE(expectedJobHint.empty());
    EXPECT_EQ(jobHint, expectedJobHint);
    EXPECT_EQ(sentTo, fieldWorkplace);
    EXPECT_TRUE(destinationShown) << "a mark where the order sends him";
    // Its time runs on the frames' steps, the order's frame counted whole.
    EXPECT_NEAR(destinationSeconds, 1.5, kFrameSeconds) << "it stands 1.5 s, to a frame";
    EXPECT_NE(tabbed, nullptr);
    EXPECT_NE(tabbed, adult) << "Tab walks on from the selected worker";
    if (child)
    {
        EXPECT_EQ(childSelected, nullptr) << "a child is not selected";
    }
    EXPECT_TRUE(late);
    EXPECT_TRUE(lateHovered);
    EXPECT_EQ(lateSelected, nullptr) << "nobody is selected late in the day";
}

/// The transcript of the animal play below: what the tool showed and did at each click.
struct AnimalPlay
{
    bool animalHovered = false;
    bool groundBehindOutside = false; ///< the ground the pointer meets behind the animal is not the corral's
    Game::Animal* selectedAnimal = nullptr;
    bool ringUnderAnimal = false;
    bool ghostsExpected = false;
    int ghosts = -1; ///< beside the corral while it was hovered; -1 none listed
    int expectedGhosts = 0;
    Game::Worker* selectedWorker = nullptr;
    Game::Animal* animalAfterWorker = nullptr; ///< a worker's click drops the animal
    std::string jobHint;
    std::string expectedJobHint;
    bool sentToAnimal = false; ///< the worker's queue holds the care of that animal
    bool destinationShown = false;
    Game::Worker* selectedAfterOrder = nullptr;
    bool groundClicked = false;
    bool dustAtWalkEnd = false; ///< "game_nop" where the ground order's walk ends
    bool walking = false;
    bool houseLit = false;         ///< the house and the kitchen, hovered with a worker selected
    bool houseNoWork = false;      ///< the hovered house stood for the kitchen's workplace
    bool houseUpgradeWork = false; ///< and still did once an upgrade waited for builders (its site stands for that)
    bool houseDarkAfter = true;    ///< and once the pointer left them
};

TEST(ManagerToolPlay, AClickSelectsAnAnimalAndSendsTheSelectedWorkerToTendIt)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("manageranimals");
    AnimalPlay seen;
    Game::Worker* adult = nullptr;
    Game::Animal* cow = nullptr;
    Game::Corral* corral = nullptr;
    std::vector<Ogre::Vector3> groundSpots; ///< road nodes near the worker, tried in turn
    FarmSteps steps;
    const auto lookAt = [](FarmTurn& turn, const Ogre::Vector2& at) { turn.camera().moveTo(at, true); };
    steps.add("a cow at the far fence", [&](FarmTurn& turn) {
        turn.camera().setScrollingEnabled(false);
        keepStatusPanelAway(turn.ui);
        adult = firstGrownWorker(*turn.farm);
        corral = standingCorral(*turn.farm);
        cow = adult && corral
                  ? Game::AnimalFactory::single().createAnimalOfSpecies(&turn.ui, corral->getPlan(), "cow_brown")
                  : nullptr;
        if (!cow || !cow->getAnimalWork())
        {
            turn.quit();
            return false;
        }
        // It stands still to be clicked, and wants milking.
        cow->lockMovement();
        cow->getAnimalWork()->ensureJob();
        /* At the fence on the far side as the camera looks: the ground
           seen behind her lies outside the corral, yet she stands for it. */
        const Ogre::Vector3 look = turn.ui.getView().getCamera()->getDerivedDirection();
        const Ogre::Vector2 away = Ogre::Vector2(look.x, look.z).normalisedCopy();
        const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(corral->getPlan()->getTiles());
        const Game::Boundary& fence = *cow->getYard()->getBoundary();
        Ogre::Vector2 at(middle.x, middle.z);
        for (float step = 0.05f;; step += 0.05f)
        {
            const Ogre::Vector2 further = Ogre::Vector2(middle.x, middle.z) + away * step;
            if (!Game::isInsideBoundary(fence, further, cow->getRadius()))
                break;
            at = further;
        }
        cow->set3DPosition(Ogre::Vector3(at.x, cow->getWorldPosition().y, at.y));
        cow->placeDummy();
        seen.ghostsExpected = turn.farm->getState()->getScenario().isContentTypePermitted(Game::TC_CORRAL);
        seen.expectedGhosts =
            std::max(0, Game::GetMaxAnimals("cow", static_cast<int>(corral->getPlan()->getTiles().size())) - 1);
        // She stands above the middle of the window: the pointer's ray through her is flatter than the
        // camera's own, however high the farm's camera looks from, and meets the ground well behind her.
        lookAt(turn, cow->getPosition() - away * 10.0f);
        return true;
    });
    steps.add("select the cow", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.hovers(cow->getActiveEntity(), middleOf(*cow)))
            return false;
        seen.animalHovered = true;
        seen.groundBehindOutside =
            turn.farm->getTileContentManager()->pickPlan(turn.ui.getMouseRay()) != corral->getPlan();
        if (const auto* ghosts = Game::GhostManager::single().findGhosts(corral->getPlan()))
            seen.ghosts = static_cast<int>(ghosts->size());
        turn.pointer.click();
        seen.selectedAnimal = turn.tool->getSelectedAnimal();
        seen.ringUnderAnimal = turn.tool->getSelectionRing().isShown();
        lookAt(turn, adult->getPosition2D());
        return true;
    });
    steps.add("select the worker", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.clickOn(adult, chestOf(*adult)))
            return false;
        seen.selectedWorker = turn.tool->getSelectedWorker();
        seen.animalAfterWorker = turn.tool->getSelectedAnimal();
        lookAt(turn, cow->getPosition());
        return true;
    });
    steps.add("send him to the cow", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.hovers(cow->getActiveEntity(), middleOf(*cow)))
            return false;
        seen.jobHint = turn.tool->getJobHint().getText();
        seen.expectedJobHint = TextUtils::translateWithValues(
            "hint/cmd/" + GameEnums::workTypeName(cow->getAnimalWork()->getJob()->getWorkType()), {});
        turn.pointer.click();
        seen.destinationShown = turn.tool->getDestinationMark().isShown();
        seen.selectedAfterOrder = turn.tool->getSelectedWorker();
        for (const auto& queued : adult->getQueuedAssignments())
            if (auto* care = dynamic_cast<Game::GoAnimalWorkAssignment*>(queued.get()))
                seen.sentToAnimal = seen.sentToAnimal || care->getAnimal() == cow;
        // Then a walk on the ground: the road nodes a few steps from him.
        const Ogre::Vector2 from = adult->getPosition2D();
        for (const Game::NavNode* node : turn.farm->getTerrain()->getNavGraph().getNodes())
        {
            const float distance = node->getPosition().distance(from);
            if (distance > 3.0f && distance < 12.0f)
                groundSpots.push_back(Ogre::Vector3(node->getPosition().x,
                                                    turn.farm->getTerrain()->getHeight(node->getPosition()),
                                                    node->getPosition().y));
        }
        lookAt(turn, from);
        return true;
    });
    steps.add("select him again", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.clickOn(adult, chestOf(*adult)))
            return false;
        if (groundSpots.empty())
            turn.quit();
        return !groundSpots.empty();
    });
    steps.add("send him over bare ground", kAimFrames, [&](FarmTurn& turn) {
        // Over bare ground: no entity, no workplace; else the next spot.
        if (turn.tried == 0 || turn.ui.getHoveredEntity() || turn.tool->getHoveredWorkplace())
        {
            if (turn.tried > 0)
                groundSpots.pop_back();
            if (groundSpots.empty())
                turn.quit();
            else
                turn.pointer.aim(groundSpots.back());
            return false;
        }
        turn.pointer.click();
        seen.groundClicked = true;
        for (const auto& queued : adult->getQueuedAssignments())
            seen.walking = seen.walking || dynamic_cast<const Game::GoIdleAssignment*>(queued.get()) != nullptr;
        // The walk ends at the graph's node nearest the ground under the cursor.
        const Ogre::Vector3 ground = turn.farm->getTerrain()->rayToTerrain(turn.ui.getMouseRay());
        const Game::NavNode* end =
            turn.farm->getTerrain()->getNavGraph().findNearestNode(Ogre::Vector2(ground.x, ground.z), true);
        const Game::Effect* dust = Game::EffectManager::single().findEffect("game_nop", adult);
        seen.dustAtWalkEnd = end && dust && dust->getNode() &&
                             dust->getNode()->getPosition().distance(Ogre::Vector3(
                                 end->getPosition().x, turn.farm->getTerrain()->getHeight(end->getPosition()) + 0.1f,
                                 end->getPosition().y)) < 0.01f;
        return true;
    });
    steps.add("look at him", [&](FarmTurn& turn) {
        lookAt(turn, adult->getPosition2D());
        return true;
    });
    steps.add("select him for the house", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.clickOn(adult, chestOf(*adult)))
            return false;
        const Ogre::Vector3 house = turn.farm->getBuilding()->getPosition();
        lookAt(turn, Ogre::Vector2(house.x, house.z));
        return true;
    });
    steps.add("the house lit", kAimFrames, [&](FarmTurn& turn) {
        Game::Building* house = turn.farm->getBuilding();
        if (!turn.hovers(house, house->getPosition() + Ogre::Vector3(0.0f, 2.0f + 0.1f * turn.tried, 0.0f)))
            return false;
        // Hovered the frame before: the tool lit both in that frame's update.
        seen.houseLit = turn.tool->getSelectedWorker() == adult && turn.tool->isHouseHighlighted() &&
                        house->isHighlighted() && turn.farm->getKitchen() && turn.farm->getKitchen()->isHighlighted();
        seen.houseNoWork = turn.tool->getHoveredWorkplace() == turn.farm->getKitchen()->getWorkplace();
        if (!house->isMaxLevel())
            house->upgrade(house->getLevel() + 1);
        return true;
    });
    steps.add("the house while it waits for builders", [&](FarmTurn& turn) {
        seen.houseUpgradeWork = turn.ui.getHoveredEntity() == turn.farm->getBuilding() &&
                                turn.farm->getBuilding()->getWorkplace() &&
                                turn.tool->getHoveredWorkplace() == turn.farm->getKitchen()->getWorkplace();
        turn.tool->deselectWorker();
        return true;
    });
    steps.add("the house without a selection", [&](FarmTurn& turn) {
        seen.houseDarkAfter =
            !turn.tool->isHouseHighlighted() && turn.farm->getKitchen() && !turn.farm->getKitchen()->isHighlighted();
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    ASSERT_NE(adult, nullptr) << game.runLog();
    ASSERT_NE(corral, nullptr) << "a corral on free tiles";
    ASSERT_NE(cow, nullptr);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.animalHovered);
    EXPECT_TRUE(seen.groundBehindOutside) << "the cow stands at the far fence";
    EXPECT_EQ(seen.selectedAnimal, cow) << "a click selects the animal";
    EXPECT_TRUE(seen.ringUnderAnimal);
    if (seen.ghostsExpected)
    {
        EXPECT_EQ(seen.ghosts, seen.expectedGhosts) << "ghosts for the corral's free places";
    }
    EXPECT_EQ(seen.selectedWorker, adult);
    EXPECT_EQ(seen.animalAfterWorker, nullptr) << "a worker's click drops the animal";
    EXPECT_FALSE(seen.expectedJobHint.empty());
    EXPECT_EQ(seen.jobHint, seen.expectedJobHint) << "the animal's job hinted for the worker";
    EXPECT_TRUE(seen.sentToAnimal) << "sent to tend the animal";
    EXPECT_TRUE(seen.destinationShown);
    EXPECT_EQ(seen.selectedAfterOrder, nullptr) << "an order drops the selection";
    EXPECT_TRUE(seen.groundClicked) << "a spot of bare ground near the worker";
    EXPECT_TRUE(seen.walking);
    EXPECT_TRUE(seen.dustAtWalkEnd) << "the dust rises where the walk ends";
    EXPECT_TRUE(seen.houseLit) << "the house and its kitchen light up for the selected worker";
    EXPECT_TRUE(seen.houseNoWork) << "the house stands for its kitchen";
    EXPECT_TRUE(seen.houseUpgradeWork) << "and so it does while an upgrade waits for builders";
    EXPECT_TRUE(seen.houseDarkAfter) << "the kitchen goes dark with the selection";
}

TEST(ManagerToolPlay, ARightButtonDragHoldsTheSystemPointerWhereTheCursorStands)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("managerdrag");
    bool dragging = false;
    Ogre::Vector2 cursorBefore(-1.0f, -1.0f);
    Ogre::Vector2 cursorAfter(-2.0f, -2.0f);
    std::pair<int, int> held(-1, -1);
    std::pair<int, int> expected(0, 0);
    Ogre::Vector2 targetBefore;
    Ogre::Vector2 targetAfter;
    long stage = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (!frame.farm() || !tool)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        Game::Input& input = frame.root.getInput();
        const Desktop::WindowHandle window = frame.root.getWindowHandle();
        if (stage == 0)
        {
            tool->getStrategyCamera()->setScrollingEnabled(false);
            input.mouseMoved(OIS::MouseEvent(nullptr, pointer.state(Ogre::Vector2(400.0f, 300.0f))));
            input.mousePressed(OIS::MouseEvent(nullptr, pointer.state(Ogre::Vector2(400.0f, 300.0f))), OIS::MB_Right);
            dragging = tool->getStrategyCamera()->isDragPanning();
            cursorBefore = ui.getCursor()->getPosition();
            targetBefore = tool->getStrategyCamera()->getMoveTarget();
            // The player drags: the system pointer goes on, 60 pixels to the right.
            Desktop::setCursorPosInClient(window, 460, 300);
            OIS::MouseState moved = pointer.state(Ogre::Vector2(460.0f, 300.0f));
            moved.X.rel = 60;
            input.mouseMoved(OIS::MouseEvent(nullptr, moved));
            cursorAfter = ui.getCursor()->getPosition();
            targetAfter = tool->getStrategyCamera()->getMoveTarget();
            Desktop::getCursorPosInWindow(window, held.first, held.second);
            expected = std::make_pair(static_cast<int>(std::lround((pointer.width() - 1) * cursorBefore.x)),
                                      static_cast<int>(std::lround((pointer.height() - 1) * cursorBefore.y)));
            input.mouseReleased(OIS::MouseEvent(nullptr, moved), OIS::MB_Right);
            stage = 1;
        }
        else
            frame.root.quit();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dragging);
    EXPECT_EQ(cursorAfter, cursorBefore) << "the game's cursor stands while the camera is dragged";
    EXPECT_NE(targetAfter, targetBefore) << "the drag moved the camera";
    EXPECT_EQ(held, expected) << "the system pointer is held at the game's cursor";
}

// ---------------------------------------------------------------- what the farm tells the player

/// The transcript of the bubbles' play below.
struct BubblePlay
{
    bool fieldHovered = false;
    int hintFrames = -1;  ///< frames from the hover to the "hint_tc" bubble
    std::string hintText; ///< shown in "con_tchint_txt"
    std::string expectedHintText;
    bool qualityShown = false;
    bool qualityExpected = false;
    bool progressShown = false;
    bool progressExpected = false;
    long rebuildsWhileStill = -1; ///< the hint layer's rebuilds over frames without a change
    Game::Worker* selected = nullptr;
    bool talking = false; ///< a bubble over the refused worker
    std::string said;
    bool bubbleUnderPointer = false; ///< nothing of the GUI covers the bubble clicked
    bool hidingNextFrame = false;    ///< clicked, it hides on the next frame
    int entriesOfTheDismissed = -1;  ///< registry entries on the dismissed speaker's node
    int bubblesInUseAfterDismissal = -1;
};

/// The pool's bubble anchored on the node, or null.
Game::TalkBubbleWidget* bubbleOver(Game::Interface& ui, const Ogre::SceneNode* node)
{
    for (Game::TalkBubbleWidget* bubble : ui.getTalkBubblePool().getBubbles())
        if (bubble->isInUse() && bubble->getEntry() && bubble->getEntry()->node == node)
            return bubble;
    return nullptr;
}

TEST(BubblesPlay, AHoveredFieldsHintARefusedOrderSaidInABubbleClickedAwayAndADismissedSpeaker)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("bubbles");
    BubblePlay seen;
    Game::Worker* adult = nullptr;
    Game::TileContentPlan* field = nullptr;
    Game::Job* job = nullptr;
    long hoveredAt = 0;
    unsigned long rebuildsBefore = 0;
    Game::TalkBubbleWidget* talk = nullptr;
    const Ogre::SceneNode* dismissedNode = nullptr;
    FarmSteps steps;
    const auto hints = [](FarmTurn& turn) -> VelGui::HintManager& {
        return turn.frame.services()->getGuiPlatform()->getHintManager();
    };
    const auto fieldTarget = [&] {
        return Ogre::Vector2(field->getContentPosition().x, field->getContentPosition().z);
    };
    steps.add("a field with a job", [&](FarmTurn& turn) {
        turn.camera().setScrollingEnabled(false);
        keepStatusPanelAway(turn.ui);
        adult = firstGrownWorker(*turn.farm);
        field = adult ? fieldWithJob(*turn.farm, adult) : nullptr;
        if (!field)
        {
            turn.quit();
            return false;
        }
        job = field->getWorkplace()->getJob();
        turn.camera().moveTo(fieldTarget(), true);
        return true;
    });
    steps.wait("the camera there", 1);
    steps.add("point at the field", [&](FarmTurn& turn) {
        turn.pointer.aim(field->getContentPosition());
        hoveredAt = turn.index;
        return true;
    });
    steps.add("its hint", 60, [&](FarmTurn& turn) {
        seen.fieldHovered = seen.fieldHovered || turn.tool->getHoveredWorkplace() == field->getWorkplace();
        VelGui::HintBubble* bubble = hints(turn).getActiveBubble();
        if (!bubble || bubble->getName() != "hint_tc")
            return false;
        seen.hintFrames = static_cast<int>(turn.index - hoveredAt);
        const Game::TileContentHint& hint = turn.tool->getTileContentHint();
        VelGui::Element* root = bubble->getRootElement();
        seen.hintText = VelGui::toTextElement(root->findInLayer("con_tchint_txt"))->getText();
        seen.expectedHintText = hint.getText();
        seen.qualityExpected = hint.hasFitness();
        seen.qualityShown = root->findInLayer("con_tchint_top1")->isVisible();
        seen.progressExpected = hint.hasProgress();
        seen.progressShown = root->findInLayer("con_tcinfo_botp1")->isVisible();
        return true;
    });
    steps.add("the hint shown whole", 600, [&](FarmTurn& turn) {
        VelGui::HintBubble* bubble = hints(turn).getActiveBubble();
        // Its show animation plays out first: on fast frames it outlasts the frames waited.
        if (!bubble || VelGui::isElementAnimationPlaying(bubble->getRootElement(), "a_show"))
            return false;
        rebuildsBefore = static_cast<VelGui::OgLayer*>(bubble->getRootElement()->getLayer())->getRebuildCount();
        // The farm stands still meanwhile: a worker at the field, or its crop
        // growing over slow frames, would change what the hint says.
        turn.farm->getState()->setTimeFrozen(true);
        return true;
    });
    steps.wait("still frames", 14);
    steps.add("the hint not built anew", [&](FarmTurn& turn) {
        turn.farm->getState()->setTimeFrozen(false);
        if (VelGui::HintBubble* bubble = hints(turn).getActiveBubble())
            seen.rebuildsWhileStill = static_cast<long>(
                static_cast<VelGui::OgLayer*>(bubble->getRootElement()->getLayer())->getRebuildCount() -
                rebuildsBefore);
        turn.camera().moveTo(adult->getPosition2D(), true);
        return true;
    });
    steps.add("select the worker", 60, [&](FarmTurn& turn) {
        if (!turn.clickOn(adult, chestOf(*adult)))
            return false;
        seen.selected = turn.tool->getSelectedWorker();
        turn.camera().moveTo(fieldTarget(), true);
        return true;
    });
    steps.add("an order the farm cannot pay", 60, [&](FarmTurn& turn) {
        if (turn.tool->getHoveredWorkplace() != field->getWorkplace())
        {
            turn.pointer.aim(field->getContentPosition());
            return false;
        }
        // The farm cannot pay for the job: the order is refused, and he says so.
        job->setNoCash(true);
        turn.pointer.click();
        job->setNoCash(false);
        talk = bubbleOver(turn.ui, adult->speakerNode());
        seen.talking = talk != nullptr;
        if (talk)
            seen.said = talk->getTextElement()->getText();
        turn.camera().moveTo(adult->getPosition2D(), true);
        if (!talk)
            turn.quit();
        return talk != nullptr;
    });
    steps.wait("the camera at him", 2);
    steps.add("click his bubble", [&](FarmTurn& turn) {
        // A click on the bubble, where the interface placed it over him.
        VelGui::Element* picture =
            talk->getRootElement()->findChild(talk->getRootElement()->getName() + "_img", false, false);
        turn.pointer.aim(*picture);
        seen.bubbleUnderPointer = turn.ui.getHoveredElement() == picture;
        turn.pointer.click();
        return true;
    });
    steps.add("the bubble hides", [&](FarmTurn&) {
        seen.hidingNextFrame = VelGui::isElementAnimationPlaying(talk->getRootElement(), "a_hide") || !talk->isInUse();
        return true;
    });
    // That the bubble is free once its hide has played is the pool's own test: here
    // he may speak again at once, and take it back.
    steps.wait("the hide played", 39);
    steps.add("another speaker let go", [&](FarmTurn& turn) {
        // Another worker talks, and is taken off the farm while his bubble shows.
        Game::Worker* other = nullptr;
        for (Game::Worker* worker : turn.farm->getWorkManager()->getWorkers())
            if (worker != adult && worker->getCharacter())
                other = worker;
        if (!other)
            return true;
        other->say("exhausted", true);
        dismissedNode = other->speakerNode();
        if (!bubbleOver(turn.ui, dismissedNode))
            return true;
        turn.ui.forgetWorker(other);
        turn.farm->getWorkManager()->removeWorker(other, true);
        seen.entriesOfTheDismissed = 0;
        for (const auto& entry : turn.ui.getWorldGuiRegistry().getEntries())
            seen.entriesOfTheDismissed += entry->node == dismissedNode ? 1 : 0;
        seen.bubblesInUseAfterDismissal = 0;
        // His bubble went with him; the adult's, should he speak again, stays.
        for (Game::TalkBubbleWidget* bubble : turn.ui.getTalkBubblePool().getBubbles())
            seen.bubblesInUseAfterDismissal +=
                bubble->isInUse() && !(bubble->getEntry() && bubble->getEntry()->node == adult->speakerNode()) ? 1 : 0;
        return true;
    });
    // A few frames project the registry with the node gone.
    steps.wait("frames without him", 4);
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    ASSERT_NE(field, nullptr) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.fieldHovered);
    EXPECT_GE(seen.hintFrames, 1) << "after the hint delay";
    EXPECT_FALSE(seen.expectedHintText.empty());
    EXPECT_EQ(seen.hintText, seen.expectedHintText);
    EXPECT_TRUE(seen.qualityExpected) << "the field's soil has a quality";
    EXPECT_EQ(seen.qualityShown, seen.qualityExpected) << "the soil quality's half steps where it has them";
    EXPECT_EQ(seen.progressShown, seen.progressExpected) << "the crop's progress where it grows";
    EXPECT_EQ(seen.rebuildsWhileStill, 0) << "nothing changed: the hint layer is not built anew";
    EXPECT_EQ(seen.selected, adult);
    EXPECT_TRUE(seen.talking) << "the refused order is said over the worker";
    EXPECT_EQ(seen.said, "We can't pay for that.");
    EXPECT_TRUE(seen.bubbleUnderPointer) << "the pointer is on the bubble, not on another window";
    EXPECT_TRUE(seen.hidingNextFrame) << "clicked away, it hides on the next frame";
    EXPECT_EQ(seen.entriesOfTheDismissed, 0) << "no entry keeps the dismissed speaker's node";
    EXPECT_EQ(seen.bubblesInUseAfterDismissal, 0);
}

TEST(JobLogPlay, EachRowOfTheSeasonsJobsGlidesTheViewToItsWork)
{
    // A click on "Started: Fishing" took the view to bare grass: the pond's icon hangs below the pond's node,
    // and the row took the icon's offset for its point.
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("joblog");
    /// How far the view's centre may stand from the work a row names: a little over two tiles.
    const float kNearWork = 15.0f;
    const Ogre::Vector2 kAway(0.0f, 0.0f);
    struct Glide
    {
        std::string text;
        float distance = -1.0f; ///< from the view's centre to the nearest work the row names; -1 none named
    };
    std::vector<Glide> glides;
    int rows = 0;
    std::string fishingText; ///< as the game's language says it
    Game::JobLogActivity* log = nullptr;
    const auto startText = [](int workType) {
        return TextUtils::translate("common/job/start") + " " +
               TextUtils::translate("job/" + GameEnums::workTypeName(workType));
    };
    FarmSteps steps;
    // The season starts with the patch's weeding; the pond's fishing comes once the first catch is in.
    steps.add("the season's rows up to a fishing", kPlayedFrames / 2, [&](FarmTurn& turn) {
        if (!playing(turn.frame))
            return false;
        keepStatusPanelAway(turn.ui);
        turn.camera().setScrollingEnabled(false);
        if (!turn.farm->getState()->isFastForward())
            turn.farm->getState()->setFastForward(true);
        log = static_cast<Game::UIActivityFactoryImpl*>(turn.ui.getUIActivityFactory())->getJobLogActivity();
        if (!log)
            return false;
        fishingText = startText(Game::W_HARVEST_FISH);
        // A row of it shows: the rows are the newest events.
        const std::vector<Game::JobLogEvent>& events = log->getEventManager().getEvents();
        const std::size_t shown = std::min<std::size_t>(events.size(), Game::JobLogWidget::cBarNum);
        if (std::none_of(events.end() - static_cast<std::ptrdiff_t>(shown), events.end(),
                         [&](const Game::JobLogEvent& event) { return event.text == fishingText; }))
            return false;
        // The farm stands still: no row comes or ages away while the rows are clicked.
        turn.farm->getState()->setFastForward(false);
        turn.farm->getState()->setTimeFrozen(true);
        const std::size_t count = events.size();
        rows = static_cast<int>(std::min<std::size_t>(count, Game::JobLogWidget::cBarNum));
        return true;
    });
    for (int slot = 0; slot < Game::JobLogWidget::cBarNum; ++slot)
    {
        const std::string name = "row " + std::to_string(slot);
        steps.add(name + ": the view away", [&, slot](FarmTurn& turn) {
            if (slot < rows)
                turn.camera().moveTo(kAway, true);
            return true;
        });
        steps.add(name + ": clicked", [&, slot](FarmTurn& turn) {
            if (slot >= rows)
                return true;
            if (!turn.click(Game::JobLogWidget::kName, "btne_ind_work_0" + std::to_string(slot)))
                return false;
            const std::size_t index =
                Game::JobLogWidget::eventIndexOfSlot(slot, rows, log->getEventManager().getEvents().size());
            glides.push_back(Glide{log->getEventManager().getEvents()[index].text});
            return true;
        });
        steps.add(name + ": the glide ended", 600, [&, slot](FarmTurn& turn) {
            if (slot >= rows)
                return true;
            if (turn.camera().isMoving() || turn.tried < 2)
                return false;
            // Where the middle of the window meets the ground the work stands on.
            const Ogre::Camera* camera = turn.frame.root.getViewport()->getCamera();
            const Ogre::Vector3 eye = camera->getDerivedPosition();
            const Ogre::Vector3 ahead = camera->getDerivedDirection();
            Glide& glide = glides.back();
            for (Game::Workplace* workplace : turn.farm->getWorkManager()->getWorkplaces())
            {
                const Game::Job* job = workplace->getJob();
                if (!job || !workplace->getJobIcon() || startText(job->getWorkType()) != glide.text)
                    continue;
                const Ogre::Vector3 icon = workplace->getJobIcon()->getRootNode()->_getDerivedPosition();
                const Ogre::Vector3 centre = eye + ahead * ((eye.y - icon.y) / -ahead.y);
                const float distance = Ogre::Vector2(centre.x - icon.x, centre.z - icon.z).length();
                if (glide.distance < 0.0f || distance < glide.distance)
                    glide.distance = distance;
            }
            return true;
        });
    }
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    ASSERT_GT(rows, 0);
    EXPECT_EQ(static_cast<int>(glides.size()), rows);
    bool fishing = false;
    std::string clicked;
    for (const Glide& glide : glides)
    {
        clicked += "\"" + glide.text + "\" ";
        fishing = fishing || glide.text == fishingText;
        EXPECT_GE(glide.distance, 0.0f) << "\"" << glide.text << "\" names no work posted on the farm";
        EXPECT_LT(glide.distance, kNearWork) << "\"" << glide.text << "\" glided the view away from its work";
    }
    EXPECT_TRUE(fishing) << "a row of the pond's fishing was clicked: " << clicked;
}

} // namespace ManagerToolPlayTests
