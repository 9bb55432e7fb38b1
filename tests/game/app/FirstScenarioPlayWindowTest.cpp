// The first story scenario played with the mouse through the input service,
// as a new player plays it (PlayedGame.h): the game's quick run in this
// process on a display, its frames of a fixed time given by a replay, the
// pointer aimed at what the camera shows and the buttons pressed and let go:
// a meal ordered at the kitchen, a worker sent there to cook it, and its
// plate carried from the kitchen table to the eating place.

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropTool.h"
#include "game/ui/Interface.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/game/app/PlayedGame.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace FirstScenarioPlay
{

using namespace OrvalenTest;

/** Aims at points over the box, one after another, until the entity is
    hovered: a house's parts stand in each other's way. */
class BoxProbe
{
public:
    bool aim(PlayFrame& frame, const Ogre::AxisAlignedBox& box, const Game::ActiveEntity* wanted)
    {
        if (frame.ui()->getHoveredEntity() == wanted)
            return true;
        const int side = 5;
        const int cell = mNext++ % (side * side * side);
        const Ogre::Vector3 share((0.5f + static_cast<float>(cell % side)) / side,
                                  (0.5f + static_cast<float>(cell / side % side)) / side,
                                  (0.5f + static_cast<float>(cell / (side * side))) / side);
        Pointer{frame.root}.aim(box.getMinimum() + share * box.getSize());
        return false;
    }
    void reset() { mNext = 0; }

private:
    int mNext = 0;
};

/// The box of the kitchen's part of the house, where the pointer finds the kitchen.
Ogre::AxisAlignedBox kitchenBox(Game::Farm& farm)
{
    Ogre::AxisAlignedBox box;
    for (const Ogre::SceneNode* node : farm.getBuilding()->getPart(1)->getPickNodes())
        box.merge(node->_getWorldAABB());
    return box;
}

void lookAt(PlayFrame& frame, const Ogre::Vector3& at)
{
    if (Game::ManagerTool* tool = frame.managerTool())
        tool->getStrategyCamera()->moveTo(Ogre::Vector2(at.x, at.z), true);
}

/// What the played meal showed, step by step.
struct MealPlay
{
    std::string indicatorBeforeCook; ///< the kitchen indicator once the meal was ordered
    std::string noCookText;          ///< what it says while nobody cooks, in the game's language
    int paid = 0;                    ///< what the order cost
    Game::Worker* cook = nullptr;    ///< the worker the player selected
    bool kitchenHovered = false;     ///< with him selected, the kitchen was the order's target
    int assignmentKind = -1;         ///< of the order he took
    bool cooked = false;             ///< the kitchen finished the meal
    int kitchenState = -1;           ///< the kitchen's, when the meal was looked for
    size_t stacks = 0;               ///< the food stacks then
    bool stackHovered = false;       ///< the pointer found the plates on the kitchen table
    bool plateInHand = false;        ///< a click there gave the player a plate
    bool served = false;             ///< the plate stands on the eating place
    int portionsServed = -1;         ///< on the plate when it was put on the eating place
    int portionsLeft = -1;           ///< on it when last looked at
};

TEST(FirstScenarioPlay, AMealOrderedAndAWorkerSentToTheKitchenWithTheMouseIsCookedServedAndEatenFrom)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("firstmeal");
    MealPlay seen;
    PlaySteps steps{kStepFrames};
    BoxProbe probe;
    Game::Kitchen* kitchen = nullptr;
    int cashBefore = 0;

    steps.add("meal time at the house", 2000, [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::Farm& farm = *frame.farm();
        kitchen = farm.getKitchen();
        if (!kitchen)
            return false;
        if (VelGui::Widget* status = frame.ui()->findWidget("status"))
            status->close();
        frame.managerTool()->getStrategyCamera()->setScrollingEnabled(false);
        lookAt(frame, farm.getBuilding()->getPosition());
        farm.getState()->setDayPhase(2);
        return kitchen->getState() == Game::Kitchen::KS_READY;
    });
    steps.add("click the kitchen", 400, [&](PlayFrame& frame) {
        if (!probe.aim(frame, kitchenBox(*frame.farm()), kitchen))
            return false;
        Pointer{frame.root}.click();
        return frame.ui()->isWindowVisible("cooking");
    });
    steps.add("choose the first meal", 50, [&](PlayFrame& frame) { return clickGui(frame, "cook_slot1"); });
    steps.add("order it", 50, [&](PlayFrame& frame) {
        cashBefore = frame.farm()->getState()->getCash();
        clickGui(frame, "btnt_cokbuy");
        seen.paid = cashBefore - frame.farm()->getState()->getCash();
        return kitchen->getState() == Game::Kitchen::KS_PREPARING;
    });
    steps.add("the indicator asks for a cook", 200, [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        seen.indicatorBeforeCook = guiText(*frame.ui(), "btn_indcook_txt1");
        seen.noCookText = TextUtils::translate("win/cooking/progress/nocooks");
        if (seen.indicatorBeforeCook != seen.noCookText)
            return false;
        for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
            if (!seen.cook && worker->getTraits() && !worker->getTraits()->isChild() && worker->isVisible())
                seen.cook = worker;
        if (seen.cook)
            lookAt(frame, seen.cook->getCharacter()->getSceneNode()->_getDerivedPosition());
        return seen.cook != nullptr;
    });
    steps.add("select the worker", 400, [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (frame.ui()->getHoveredEntity() != seen.cook)
        {
            lookAt(frame, seen.cook->getCharacter()->getSceneNode()->_getDerivedPosition());
            Pointer{frame.root}.aim(chestOf(*seen.cook));
            return false;
        }
        Pointer{frame.root}.click();
        if (tool->getSelectedWorker() != seen.cook)
            return false;
        lookAt(frame, frame.farm()->getBuilding()->getPosition());
        probe.reset();
        return true;
    });
    steps.add("send him to the kitchen", 400, [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (!probe.aim(frame, kitchenBox(*frame.farm()), kitchen) ||
            tool->getHoveredWorkplace() != kitchen->getWorkplace())
            return false;
        seen.kitchenHovered = tool->getSelectedWorker() == seen.cook;
        Pointer{frame.root}.click();
        for (const auto& queued : seen.cook->getQueuedAssignments())
            seen.assignmentKind = queued->getKind();
        if (seen.assignmentKind < 0 && seen.cook->getCurrentAssignment())
            seen.assignmentKind = seen.cook->getCurrentAssignment()->getKind();
        // The cooking takes its time: fast-forward, as a player waits for it.
        Pointer{frame.root}.key(OIS::KC_T);
        return true;
    });
    steps.add("the meal is cooked", 2500, [&](PlayFrame& frame) {
        seen.kitchenState = kitchen->getState();
        std::list<Game::Prop*> made;
        frame.farm()->getPropManager()->findPropsOfType("food_stack", made);
        seen.stacks = made.size();
        seen.cooked = seen.cooked || kitchen->getState() == Game::Kitchen::KS_FINISHED || seen.stacks > 0;
        return seen.cooked;
    });
    steps.add("take a plate off the stack", 400, [&](PlayFrame& frame) {
        std::list<Game::Prop*> stacks;
        frame.farm()->getPropManager()->findPropsOfType("food_stack", stacks);
        if (stacks.empty() || !playing(frame))
            return false;
        const Ogre::Vector3 at = stacks.front()->getNode()->_getDerivedPosition();
        if (!probe.aim(frame, Ogre::AxisAlignedBox(at - Ogre::Vector3(0.3f, 0.0f, 0.3f), at + Ogre::Vector3(0.3f)),
                       stacks.front()->getActiveEntity()))
            return false;
        seen.stackHovered = true;
        Pointer{frame.root}.click();
        auto* props = dynamic_cast<Game::PropTool*>(frame.ui()->getToolMode(frame.ui()->getActiveToolType()));
        std::string held;
        seen.plateInHand = props && props->getGrabbedPropName(held) && held == "salver";
        probe.reset();
        return seen.plateInHand;
    });
    steps.add("put it on the eating place", 400, [&](PlayFrame& frame) {
        Game::PropPlace* place = frame.farm()->getPropManager()->findPropPlace(Game::PPT_EATING);
        if (!place)
            return false;
        const Ogre::Vector3 at = place->getNode()->_getDerivedPosition();
        if (!probe.aim(frame, Ogre::AxisAlignedBox(at - Ogre::Vector3(0.3f, 0.0f, 0.3f), at + Ogre::Vector3(0.3f)),
                       place))
            return false;
        Pointer{frame.root}.click();
        seen.served = place->getPlacedProp() != nullptr;
        return seen.served;
    });
    steps.add("the family eats from it", 3000, [&](PlayFrame& frame) {
        Game::PropPlace* place = frame.farm()->getPropManager()->findPropPlace(Game::PPT_EATING);
        Game::Prop* plate = place ? place->getPlacedProp() : nullptr;
        auto* salver = plate ? dynamic_cast<Game::PropSalver*>(plate->getController()) : nullptr;
        if (salver && seen.portionsServed < 0)
            seen.portionsServed = salver->getPortions();
        // Eaten up, the plate goes; else a portion less will do.
        seen.portionsLeft = salver ? salver->getPortions() : 0;
        return seen.portionsLeft < seen.portionsServed;
    });
    steps.add("leave", [](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached() << "; kitchen state " << seen.kitchenState << ", food stacks "
                                 << seen.stacks;
    EXPECT_GT(seen.paid, 0) << "the meal is paid when it is ordered";
    EXPECT_FALSE(seen.noCookText.empty());
    EXPECT_EQ(seen.indicatorBeforeCook, seen.noCookText) << "the kitchen indicator asks for a cook";
    EXPECT_TRUE(seen.kitchenHovered) << "with the worker selected, the kitchen is the order's target";
    EXPECT_EQ(seen.assignmentKind, Game::AK_COOKING) << "the click sends him to cook";
    EXPECT_TRUE(seen.cooked);
    EXPECT_TRUE(seen.stackHovered) << "the plates on the kitchen table are found by the pointer";
    EXPECT_TRUE(seen.plateInHand);
    EXPECT_TRUE(seen.served);
    EXPECT_GT(seen.portionsServed, 0);
    EXPECT_LT(seen.portionsLeft, seen.portionsServed) << "somebody eats from the plate";
    EXPECT_EQ(game.runLog().find("can't find route"), std::string::npos) << game.runLog();
    EXPECT_EQ(game.runLog().find("without programable pass"), std::string::npos) << "the plates light up when hovered";
}

} // namespace FirstScenarioPlay
