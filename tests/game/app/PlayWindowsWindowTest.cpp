// Play's windows clicked through the input service as a player would, in
// this process on a display and on frames of a fixed time: the worker's,
// the animal's and the job's windows, the in-game menu, the dialogs, the
// failed scenario, hiring, the cradle, the catalog, the house, the status
// panel's goals and finances, and the kitchen's cooking window.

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
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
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
namespace PlayWindowsTests
{

namespace fs = std::filesystem;
using namespace OrvalenTest;

// ---------------------------------------------------------------- The info windows, by input

std::string infoText(Game::Interface& ui, const std::string& window, const std::string& name)
{
    // getWidget is followed without a null test, so the window's name must be a real one. The
    // element may be missing: dynamic_cast turns a null pointer or an element of another type into
    // null, and the marker text returned then fails any comparison and prints the name that was
    // looked for.
    const VelGui::Element* element = ui.getWidget(window)->getRootElement()->findChild(name, true, false);
    const auto* text = dynamic_cast<const VelGui::TextElement*>(element);
    return text ? text->getText() : "<no text " + name + ">";
}

// Gives -1 for an element that is not there, so a comparison with full strength, 1.0, fails with a
// readable number instead of the test stopping on a null pointer.
float infoAlpha(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const VelGui::Element* element = ui.getWidget(window)->getRootElement()->findChild(name, true, false);
    return element ? element->getPane()->getAlpha() : -1.0f;
}

/// The worker idles where he is put, as an idle worker the player could send.
void idleWorkerAt(Game::Worker& worker, const Ogre::Vector2& at)
{
    // The queue is emptied before the idle assignment goes in, so nothing the worker was sent to
    // do stays ahead of it. The update of zero seconds lets him take in the new queue without time
    // passing. He is moved last, so whatever that update does to his place is overridden.
    worker.clearAssignments();
    worker.pushAssignment(new Game::IdleAssignment());
    worker.update(0.0f);
    // Only x and z are replaced. The height is read after the update and kept, so he stays at his
    // own level. The y of the two-dimensional point is the world's z.
    const Ogre::Vector3 now = worker.getCharacter()->getSceneNode()->getPosition();
    worker.getCharacter()->getSceneNode()->setPosition(at.x, now.y, at.y);
}

// The steps run inside the game's frames and write what they find into the locals above them,
// which they hold by reference. The checks follow once the run has ended, so names and texts are
// copied as strings during the run, and the worker pointers are then only compared, not followed.
TEST(InfoWindowsPlay, TheSelectedWorkerClickedAgainOpensHisWindowWhoseButtonsWalkTheWorkers)
{
    // Declared before the game, so it is destroyed after it and the connection spans the whole
    // run. The assertion ends the test at once where no display can be opened.
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("characterinfo");
    Game::Worker* adult = nullptr;
    Game::Worker* next = nullptr;
    // Starts as true because the check wants false: a run that ends before the first click then
    // fails here too. The flags that must become true start as false for the same reason.
    bool openAfterFirstClick = true;
    bool openAfterSecondClick = false;
    std::string strengthBonus, dexterityBonus;
    std::string nameShown, expectedName;
    float strengthAlpha = -1.0f;
    float dexterityAlpha = -1.0f;
    std::string expectedAge;
    Game::Worker* afterNext = nullptr;
    Game::Worker* afterPrevious = nullptr;
    std::string ageAfterNext, expectedAgeAfterNext;
    bool jobClosedByOthers = false;
    bool characterSpared = false;
    bool closedByThirdClick = false;
    bool reopened = false;
    bool closedWhenForgotten = false;
    bool panelClosedWhenForgotten = false;
    FarmSteps steps;
    // A step that returns false does not count as done. The ways out below ask the game to quit
    // and still return false, so allDone() stays false and the report names the step that was
    // reached.
    steps.add("find two workers", [&](FarmTurn& turn) {
        Game::WorkManager& work = *turn.farm->getWorkManager();
        // With scrolling off, the camera stays where moveTo puts it while the pointer travels to
        // the window's buttons, so a worker aimed at keeps his place in the picture.
        turn.camera().setScrollingEnabled(false);
        adult = firstGrownWorker(*turn.farm);
        // Two workers are the least that will do: with one alone the next worker would be himself,
        // and the check that the next button leaves him could not hold. With exactly two, next and
        // previous both lead to the other one and back.
        if (!adult || work.getWorkers().size() < 2)
        {
            turn.quit();
            return false;
        }
        next = work.getNextWorker(adult);
        // No bonus to strength, two to dexterity.
        adult->getTraits()->clearModifiers();
        // After the clearing this is the one modifier he has, so the window must read +0 for
        // strength and +2 for dexterity. The attributes are worked out again right after it,
        // before the window is opened.
        adult->getTraits()->addModifier(new Game::TraitModifier(Game::CA_DEXTERITY, 2, "meal"));
        adult->getTraits()->updateAttributes();
        turn.camera().moveTo(adult->getPosition2D(), true);
        return true;
    });
    // Builds a step out of a click on the worker and an action to follow it. The action is
    // captured by value because the argument is a temporary that is gone when the step runs,
    // frames later. The worker is captured by reference, since he is not found yet when the steps
    // are added.
    const auto clickHim = [&](const std::function<void(FarmTurn&)>& then) {
        return [&, then](FarmTurn& turn) {
            if (!turn.clickOn(adult, chestOf(*adult)))
                return false;
            // Runs in the same frame as the click that landed, so the action sees the window as
            // the click left it. As long as clickOn reports no click, the action is not run and
            // nothing is recorded.
            then(turn);
            return true;
        };
    };
    // The clicks on him are counted over the whole test: the first selects, the second opens his
    // window, the third closes it and the fourth opens it again. A click added between them shifts
    // the meaning of the ones that follow.
    steps.add("select him", kAimFrames,
              clickHim([&](FarmTurn& turn) { openAfterFirstClick = turn.ui.isWindowVisible("character_info"); }));
    steps.add("open his window", kAimFrames,
              clickHim([&](FarmTurn& turn) { openAfterSecondClick = turn.ui.isWindowVisible("character_info"); }));
    steps.add("read his window", 200, [&](FarmTurn& turn) {
        // The buttons are aimed at once the window stands at its full size.
        if (!turn.settled("character_info"))
            return false;
        // All values are read in one frame, after the window has settled, and before the pointer
        // goes to the next button. The texts ending in a1bon and a2bon are the bonuses of strength
        // and dexterity, the attributes prepared in the first step.
        nameShown = infoText(turn.ui, "character_info", "charinfo_name");
        expectedName = adult->getTraits()->getName();
        strengthBonus = infoText(turn.ui, "character_info", "charinfo_a1bon");
        strengthAlpha = infoAlpha(turn.ui, "character_info", "charinfo_a1bon");
        dexterityBonus = infoText(turn.ui, "character_info", "charinfo_a2bon");
        dexterityAlpha = infoAlpha(turn.ui, "character_info", "charinfo_a2bon");
        expectedAge = TextUtils::translate("character/age") + ": " +
                      TextUtils::translate("age/" + GameEnums::ageTypeName(adult->getTraits()->getAgeGroup()));
        // The pointer is only put over the button here and pressed in the step after. That leaves
        // the interface frames in which to find the button under the pointer before the click
        // comes.
        return turn.aimAt("character_info", "btnt_charnxt");
    });
    steps.add("next", [&](FarmTurn& turn) {
        turn.pointer.click();
        // Asks the tool and not the window: the button has to change the selection itself, which
        // the window then follows. The next step reads the window to see that it did.
        afterNext = turn.tool->getSelectedWorker();
        return true;
    });
    steps.add("read the next one's window", [&](FarmTurn& turn) {
        ageAfterNext = infoText(turn.ui, "character_info", "con_charnfo_txt1");
        // Worked out from the worker the tool has selected by now, so the expectation holds
        // whichever age group he belongs to. The pointer is followed here and is therefore needed
        // non-null from the step before.
        expectedAgeAfterNext =
            TextUtils::translate("character/age") + ": " +
            TextUtils::translate("age/" + GameEnums::ageTypeName(afterNext->getTraits()->getAgeGroup()));
        return turn.aimAt("character_info", "btnt_charprv");
    });
    steps.add("previous", [&](FarmTurn& turn) {
        turn.pointer.click();
        afterPrevious = turn.tool->getSelectedWorker();
        return true;
    });
    steps.add("open a job's window", [&](FarmTurn& turn) {
        // Another info window opening closes the job window, never the worker's.
        Game::Workplace* place = nullptr;
        // The loop runs to its end, but the test for a null place lets only the first match in.
        // Both the job and its icon are asked for, so a workplace with work that has no icon yet
        // is passed over.
        for (Game::Workplace* candidate : turn.farm->getWorkManager()->getWorkplaces())
            if (!place && candidate->getJob() && candidate->getJobIcon())
                place = candidate;
        if (!place)
        {
            turn.quit();
            return false;
        }
        turn.ui.getWindows()->openJobInfo(turn.tool, place->getJob());
        const bool jobOpen = turn.ui.isWindowVisible("job_info");
        // Stands in for the rank window being opened, without opening it. The job's window must go
        // and the worker's must stay.
        turn.ui.closeOtherInfoWindows("rank");
        // Needs the window to have been open before, so a job window that never came up is not
        // counted as one that was closed.
        jobClosedByOthers = jobOpen && !turn.ui.isWindowVisible("job_info");
        characterSpared = turn.ui.isWindowVisible("character_info");
        return true;
    });
    // The previous button has brought the selection back to him, so this click falls on the
    // selected worker and closes his window. On anyone else's selection it would only select him.
    steps.add("close his window", kAimFrames,
              clickHim([&](FarmTurn& turn) { closedByThirdClick = !turn.ui.isWindowVisible("character_info"); }));
    steps.add("open it again and let him go", kAimFrames, clickHim([&](FarmTurn& turn) {
                  // He leaves the farm while his window is up: it closes rather than show nobody.
                  reopened = turn.ui.isWindowVisible("character_info");
                  // Only the interface is told to forget him; the farm keeps him, and the frame
                  // callback goes on holding him idle. The windows are looked at after a further
                  // frame, which gives them time to notice.
                  turn.ui.forgetWorker(adult);
              }));
    steps.wait("a frame without him", 1);
    steps.add("his window gone", [&](FarmTurn& turn) {
        closedWhenForgotten = !turn.ui.isWindowVisible("character_info");
        // The panel is a widget apart from the window, so it is looked at separately: a window
        // that closed while the panel still showed the worker would go unnoticed otherwise.
        panelClosedWhenForgotten = !turn.ui.findWidget("tool_manager_worker")->isShown();
        return true;
    });
    steps.leave();
    // Runs before the steps in each frame. He is set idle at the place he already has, so he does
    // not walk off between the aiming and the click. Before the first step has found him, and in
    // frames without a farm, nothing is touched.
    const int result = game.run([&](PlayFrame& frame) {
        // He stands still to be clicked: idle where he is.
        if (adult && frame.farm())
            idleWorkerAt(*adult, adult->getPosition2D());
        steps.play(frame);
    });
    EXPECT_EQ(result, 0);
    // Comes before the other checks because without a worker every recorded value is still its
    // starting one, and the game's log says more than a row of failures would.
    ASSERT_NE(adult, nullptr) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_FALSE(openAfterFirstClick) << "the first click selects him";
    EXPECT_TRUE(openAfterSecondClick) << "the second opens his window";
    EXPECT_EQ(nameShown, expectedName) << "the window names its worker";
    // Two empty texts would pass the comparison above, so the name is also required to hold
    // something.
    EXPECT_FALSE(nameShown.empty());
    // No bonus once showed at a fifth of its strength, hardly to be read.
    EXPECT_EQ(strengthBonus, "+0");
    EXPECT_FLOAT_EQ(strengthAlpha, 1.0f);
    EXPECT_EQ(dexterityBonus, "+2");
    EXPECT_FLOAT_EQ(dexterityAlpha, 1.0f);
    EXPECT_EQ(afterNext, next);
    // Tells the button apart from one that does nothing, in case the expected next worker were the
    // same man.
    EXPECT_NE(afterNext, adult);
    EXPECT_EQ(ageAfterNext, expectedAgeAfterNext) << "the window follows the selection";
    EXPECT_EQ(afterPrevious, adult);
    EXPECT_TRUE(jobClosedByOthers);
    EXPECT_TRUE(characterSpared);
    EXPECT_TRUE(closedByThirdClick) << "a third click closes it again";
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(closedWhenForgotten);
    EXPECT_TRUE(panelClosedWhenForgotten) << "his panel shows nobody either";
}

// One workplace's job is followed from its icon through the send button to its end. A second job
// is then taken off its workplace, and the rank window is opened and closed. The worker meant to
// be sent is held idle by the frame callback until the flag for sending is set, which the steps
// and the callback share.
TEST(InfoWindowsPlay, AJobIconOpensItsWindowThatSendsAnIdleWorkerAndClosesWhenTheJobEndsAndTheStatusPanelOpensTheRank)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("jobinfo");
    Game::Workplace* place = nullptr;
    Game::Job* job = nullptr;
    Game::Worker* idle = nullptr;
    bool opened = false;
    bool showsTheJob = false;
    bool sendEnabled = false;
    bool sent = false;
    bool openBeforeTheEnd = false;
    bool closedByTheEnd = false;
    bool removedOpen = false;
    bool closedByTheRemoval = false;
    bool rankOpened = false;
    bool rankClosed = false;
    bool criticalShownRight = false;
    FarmSteps steps;
    steps.add("find a job and an idle worker", [&](FarmTurn& turn) {
        Game::WorkManager& work = *turn.farm->getWorkManager();
        turn.camera().setScrollingEnabled(false);
        turn.tool->deselectWorker();
        // The place must still have room, or nobody could be sent to it. Meals and the upkeep of a
        // corral are passed over. The first match is kept although the loop goes on.
        for (Game::Workplace* candidate : work.getWorkplaces())
            if (!place && candidate->getJob() && candidate->getJobIcon() && !candidate->isFull() &&
                candidate->getJob()->getWorkType() != Game::W_MAINTAIN_CORRAL &&
                candidate->getJob()->getWorkType() != Game::W_EAT)
                place = candidate;
        // Any grown worker will do, whatever he is busy with now: the frame callback clears his
        // assignments and makes him idle from the next frame on.
        for (Game::Worker* worker : work.getWorkers())
            if (!idle && !worker->getTraits()->isChild())
                idle = worker;
        if (!place || !idle)
        {
            turn.quit();
            return false;
        }
        // Kept beside the workplace, so that the later step can tell whether the workplace still
        // holds this very job before it ends it.
        job = place->getJob();
        // Where the icon is drawn: the workplace's ground position of it is not always that place.
        const Ogre::Vector3 icon = place->getJobIcon()->getRootNode()->_getDerivedPosition();
        // The ground's two coordinates are the world's x and z, so the icon's height is left out.
        turn.camera().moveTo(Ogre::Vector2(icon.x, icon.z), true);
        return true;
    });
    steps.add("click its icon", 200, [&](FarmTurn& turn) {
        // The icon, pointed at until the interface has it under the cursor.
        if (!turn.clickOn(place->getJobIcon(), place->getJobIcon()->getRootNode()->_getWorldAABB().getCenter()))
            return false;
        // Read right after the click has landed. The window's activity is asked for its job only
        // when the window is open, which keeps a failed opening from being followed into an
        // activity that is not set.
        opened = turn.ui.isWindowVisible("job_info");
        showsTheJob =
            opened && turn.ui.getWidget("job_info")->getActivitySecure<Game::JobInfoActivity>()->getJob() == job;
        return true;
    });
    steps.add("the send button", 200, [&](FarmTurn& turn) {
        // The send button asks once a second whether a worker may be sent.
        const auto* window = dynamic_cast<Game::JobInfoWidget*>(turn.ui.getWidget("job_info"));
        // The step is tried again in later frames until the button is enabled. The flag is
        // therefore only set once that has been seen, and a button that stays disabled leaves the
        // step undone.
        if (!window || !window->getSendButton()->isEnabled())
            return false;
        sendEnabled = true;
        // The critical work's picture and bar show only for a job whose work type has a content effect.
        const VelGui::Element* root = turn.ui.getWidget("job_info")->getRootElement();
        // The test does not rely on which job was found. The picture and the bar must both be
        // shown for a job with a critical effect and both be hidden for one without, so equality
        // is compared and not mere visibility.
        const bool critical =
            turn.ui.getWidget("job_info")->getActivitySecure<Game::JobInfoActivity>()->hasCriticalEffect();
        criticalShownRight = root->findChild("con_jobinfo_img2", true, false)->isVisible() == critical &&
                             root->findChild("con_jobinfo_pro2", true, false)->isVisible() == critical;
        return turn.aimAt("job_info", "btn_jobgoto");
    });
    steps.add("send", [&](FarmTurn& turn) {
        turn.pointer.click();
        // Any assignment in his queue that leads to the workplace counts, not only the first,
        // since the idle one may still stand ahead of it. Setting the flag also stops the frame
        // callback: otherwise it would clear his queue in the next frame and the new assignment
        // with it.
        for (const auto& queued : idle->getQueuedAssignments())
            if (queued->getWorkplace() == place)
                sent = true;
        return true;
    });
    steps.add("the job ends", [&](FarmTurn& turn) {
        // The job ends as its last activity's end ends it: the window closes within the job's walk.
        openBeforeTheEnd = turn.ui.isWindowVisible("job_info");
        // The job is followed only while its workplace still holds it. If the sent worker's walk
        // or anything else has replaced it by now, the old pointer is left alone.
        if (place->getJob() == job)
            job->finish();
        closedByTheEnd = !turn.ui.isWindowVisible("job_info");
        return true;
    });
    steps.wait("after the end", 2);
    steps.add("another job taken off", [&](FarmTurn& turn) {
        // A job taken off its workplace unfinished (its content changed its mind) closes its window too.
        Game::Workplace* other = nullptr;
        // Searched afresh, since the first workplace has lost its job. Nobody is sent this time,
        // so full workplaces and corrals may be taken too; only meals stay out.
        for (Game::Workplace* candidate : turn.farm->getWorkManager()->getWorkplaces())
            if (!other && candidate->getJob() && candidate->getJobIcon() &&
                candidate->getJob()->getWorkType() != Game::W_EAT)
                other = candidate;
        if (!other)
        {
            turn.quit();
            return false;
        }
        turn.ui.getWindows()->openJobInfo(turn.tool, other->getJob());
        // Looked at between the opening and the removal, for the same reason as before the job's
        // end: a window that had not opened must not pass as closed.
        removedOpen = turn.ui.isWindowVisible("job_info");
        other->removeJob();
        closedByTheRemoval = !turn.ui.isWindowVisible("job_info");
        return true;
    });
    // The frames after it run over a window that let go of the job.
    steps.wait("after the removal", 2);
    // The status panel's rank button opens the rank window; its own close button closes it.
    steps.add("aim at the rank button", [&](FarmTurn& turn) { return turn.aimAt("status", "btn_indrank"); });
    steps.add("open the rank", [&](FarmTurn& turn) {
        turn.pointer.click();
        rankOpened = turn.ui.isWindowVisible("rank");
        return true;
    });
    // Its close button is aimed at once the window stands at its full size.
    steps.add("aim at its close button", 200,
              [&](FarmTurn& turn) { return turn.settled("rank") && turn.aimAt("rank", "btn_rankcls"); });
    steps.add("close the rank", [&](FarmTurn& turn) {
        turn.pointer.click();
        rankClosed = !turn.ui.isWindowVisible("rank");
        return true;
    });
    steps.leave();
    // The callback prepares the workers first and plays the steps after, so a step sees this
    // frame's positions and assignments.
    const int result = game.run([&](PlayFrame& frame) {
        // Until it is sent, one grown worker idles a few steps from the icon; nobody else idles.
        if (idle && !sent && frame.farm())
        {
            // Any other worker found idle has his idling cancelled, which leaves the chosen man as
            // the one the send button can pick. The step for sending looks only in his queue, so
            // another worker being sent would read as nobody sent.
            for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
                if (worker != idle && worker->getCurrentAssignment() &&
                    worker->getCurrentAssignment()->getKind() == Game::AK_IDLE)
                    worker->cancelAssignment(true);
            // The shift of 4 and 3 puts him 5 units from the icon, the length of (4, 3). That is
            // near enough to be offered for the job and far enough not to stand in front of the
            // icon.
            idleWorkerAt(*idle, place->getJobIconPosition() + Ogre::Vector2(4.0f, 3.0f));
        }
        steps.play(frame);
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(place, nullptr) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(opened) << "a click on the job's icon opens its window";
    EXPECT_TRUE(showsTheJob);
    EXPECT_TRUE(sendEnabled) << "a worker idles near the icon";
    EXPECT_TRUE(sent) << "the button sends him";
    EXPECT_TRUE(openBeforeTheEnd);
    EXPECT_TRUE(closedByTheEnd);
    EXPECT_TRUE(removedOpen);
    EXPECT_TRUE(closedByTheRemoval);
    EXPECT_TRUE(criticalShownRight);
    EXPECT_TRUE(rankOpened) << "the status panel's rank button";
    EXPECT_TRUE(rankClosed);
}

// The animals are made by the test, so the farm needs no herd of its own, only a corral. The
// expected neighbours are asked from the animal manager, the buttons are clicked, and the
// selection is compared with them.
TEST(InfoWindowsPlay, TheSelectedAnimalClickedAgainOpensItsWindowWhoseNextButtonStepsToTheNextAnimal)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("animalinfo");
    std::vector<Game::Animal*> cows;
    Game::Animal* expectedNext = nullptr;
    Game::Animal* expectedPrevious = nullptr;
    bool openAfterSecondClick = false;
    std::string name, expectedName;
    Game::Animal* afterNext = nullptr;
    Game::Animal* afterPrevious = nullptr;
    bool spared = false;
    bool closedWhenDropped = false;
    FarmSteps steps;
    steps.add("three cows in a corral", [&](FarmTurn& turn) {
        turn.camera().setScrollingEnabled(false);
        turn.tool->deselectWorker();
        // Null when the farm offers no corral to put them in; the game is then ended and the check
        // of the number of cows after the run reports it.
        Game::Corral* corral = standingCorral(*turn.farm);
        if (!corral)
        {
            turn.quit();
            return false;
        }
        // Three, so that the next one and the one before differ.
        for (int i = 0; i < 3; ++i)
            if (Game::Animal* cow =
                    Game::AnimalFactory::single().createAnimalOfSpecies(&turn.ui, corral->getPlan(), "cow_brown"))
            {
                // A locked animal keeps its place, so the point aimed at stays on it over the
                // frames between the aiming and the click. This is why the test needs no frame
                // callback of its own, as the tests with workers do.
                cow->lockMovement();
                cows.push_back(cow);
            }
        // An animal that could not be made is skipped above, so the count is what shows that all
        // three are there.
        if (cows.size() != 3)
        {
            turn.quit();
            return false;
        }
        Game::AnimalManager& animals = *turn.farm->getAnimalManager();
        // Asked from the manager after all three are made, in the manager's own order. The
        // neighbour need not be the second cow of the list, as the manager may hold other animals
        // or keep them in another order.
        expectedNext = animals.getNextAnimalTraits(cows[0])->owner;
        expectedPrevious = animals.getPreviousAnimalTraits(cows[0])->owner;
        turn.camera().moveTo(cows[0]->getPosition(), true);
        return true;
    });
    // The first click only selects; the window is not looked at until the second. The pointer's
    // target is the animal's active entity, while the point aimed at comes from the animal itself.
    steps.add("select the first", kAimFrames,
              [&](FarmTurn& turn) { return turn.clickOn(cows[0]->getActiveEntity(), middleOf(*cows[0])); });
    steps.add("open its window", kAimFrames, [&](FarmTurn& turn) {
        if (!turn.clickOn(cows[0]->getActiveEntity(), middleOf(*cows[0])))
            return false;
        openAfterSecondClick = turn.ui.isWindowVisible("animal_info");
        return true;
    });
    steps.add("read its window", 200, [&](FarmTurn& turn) {
        if (!turn.settled("animal_info"))
            return false;
        // The window names the animal by its kind, so the expected name is the translation of the
        // kind it was made from and not a name of its own.
        name = infoText(turn.ui, "animal_info", "con_aniinfo_txt1");
        expectedName = TextUtils::translate("content/cow_brown");
        return turn.aimAt("animal_info", "btn_animnxt");
    });
    steps.add("next", [&](FarmTurn& turn) {
        turn.pointer.click();
        afterNext = turn.tool->getSelectedAnimal();
        return true;
    });
    steps.add("aim at previous", [&](FarmTurn& turn) { return turn.aimAt("animal_info", "btn_animprv"); });
    steps.add("previous", [&](FarmTurn& turn) {
        turn.pointer.click();
        // Starting from the neighbour, the previous button must lead back to the first cow. That
        // holds only if both buttons walk the same order in opposite directions.
        afterPrevious = turn.tool->getSelectedAnimal();
        // Another info window opening leaves the animal's window alone.
        turn.ui.closeOtherInfoWindows("job_info");
        spared = turn.ui.isWindowVisible("animal_info");
        return true;
    });
    steps.add("drop the selection", [&](FarmTurn& turn) {
        // The selection dropped (the animal sold or gone) while its window is up: it closes.
        turn.tool->deselectAnimal();
        return true;
    });
    steps.wait("a frame without it", 1);
    steps.add("its window gone", [&](FarmTurn& turn) {
        closedWhenDropped = !turn.ui.isWindowVisible("animal_info");
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(cows.size(), 3u) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(openAfterSecondClick);
    EXPECT_EQ(name, expectedName);
    // If both neighbours were the same animal, a next button that stepped backwards would pass.
    // The check keeps the one after it meaningful.
    EXPECT_NE(expectedNext, expectedPrevious);
    EXPECT_EQ(afterNext, expectedNext) << "the next button steps to the next animal";
    EXPECT_EQ(afterPrevious, cows[0]) << "and the previous one back";
    EXPECT_TRUE(spared);
    EXPECT_TRUE(closedWhenDropped);
}

// What is seen goes into one list of texts in the order it happens, and the whole list is compared
// at the end. A failure thus shows the entire course of the play. The menu is gone through twice:
// answered with no, play must go on; answered with yes, it must end.
TEST(FlowWindowsPlay, EscapeOpensTheMenuWhoseLeaveAsksFirstAndYesEndsPlay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("ingamemenu");
    PlaySteps steps{kStepFrames};
    std::vector<std::string> seen;
    std::string unsaved; ///< the question, as the game words it
    // The interface is fetched from the frame each time and not kept, so no step holds on to one
    // that has been replaced.
    const auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto escape = [&](PlayFrame& frame) {
        // Until play is running the step reports itself undone and records nothing, so the list
        // holds no entries from the loading.
        if (!playing(frame))
            return false;
        unsaved = TextUtils::translate("dialog/unsaved");
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        seen.push_back(std::string("menu ") + (ui(frame).isWindowVisible("ingame_menu") ? "up" : "missing") +
                       (ui(frame).isModalWindowOpen() ? ", modal" : ""));
        return true;
    };
    const auto leave = [&](PlayFrame& frame) {
        // The click takes effect at once: the dialog is looked for in the same frame. Its question
        // is compared as well, so a dialog about something else is not accepted.
        clickGui(frame, "btnt_igmexit");
        seen.push_back(std::string("dialog ") + (ui(frame).isWindowVisible("dialog") ? "up: " : "missing: ") +
                       guiText(ui(frame), "dlg_simple_txt"));
        // The dialog's buttons are told apart by their tags, 0 for yes and 1 for no. Both must be
        // usable, as a question that can only be answered one way would not be one.
        seen.push_back(std::string("yes ") + (buttonUsable(ui(frame), "dialog", 0) ? "usable" : "not usable") +
                       ", no " + (buttonUsable(ui(frame), "dialog", 1) ? "usable" : "not usable"));
        return true;
    };
    steps.add("escape", escape);
    steps.add("leave", leave);
    steps.add("no", [&](PlayFrame& frame) {
        // No window may be modal any more, so the menu has to go together with the dialog. The
        // exit request must still be 0, or the game would leave play in spite of the answer.
        clickGui(frame, "btnt_dlgno");
        seen.push_back(std::string("after no: ") + (ui(frame).isModalWindowOpen() ? "a window is up" : "playing") +
                       ", exit request " + std::to_string(ui(frame).getExitRequest()));
        return true;
    });
    steps.add("escape again", escape);
    steps.add("leave again", leave);
    // Nothing here asks the program to quit, unlike the last steps of the tests below. The answer
    // itself has to end the run, and the result of 0 is checked after it.
    steps.add("yes", [&](PlayFrame& frame) {
        clickGui(frame, "btnt_dlgyes");
        seen.push_back("yes clicked");
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{"menu up, modal", "dialog up: " + unsaved, "yes usable, no usable",
                                              "after no: playing, exit request 0", "menu up, modal",
                                              "dialog up: " + unsaved, "yes usable, no usable", "yes clicked"}));
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(game.playedDatabase()));
}

/// Hears the answers of the dialogs a test opens.
class AnswerLog : public Game::DialogListener
{
public:
    // Answers are appended in the order they come, so one listener can serve several dialogs and a
    // doubled answer shows as an extra entry.
    void onDialogResult(int result) override { answers.push_back(result); }
    std::vector<int> answers;
};

TEST(FlowWindowsPlay, AnOkMessageThenAYesNoQuestionBothAnswerTheirClicks)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("dialogs");
    PlaySteps steps{kStepFrames};
    // The dialogs get only a pointer to it and answer in a later step than the one that opens
    // them, so it has to live until the run has returned.
    AnswerLog log;
    std::vector<std::string> seen;
    const auto buttons = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        // Tags 0, 1 and 2 are yes, no and ok. An ok message must have only the last usable and a
        // question only the first two, so all three are recorded each time.
        const auto state = [&](int tag) { return buttonUsable(ui, "dialog", tag) ? "on" : "off"; };
        return std::string("yes ") + state(0) + ", no " + state(1) + ", ok " + state(2);
    };
    steps.add("message", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        // The dialog and the hire window draw above every other window.
        Game::Interface& ui = *frame.services()->getInterface();
        // The priorities are read before a dialog is open. The static_cast takes it for granted
        // that these windows are drawn on layers of the Ogre kind; a window on another kind of
        // layer must not be added to this list.
        for (const char* name : {"dialog", "hire", "ingame_menu", "scenario_fail", "scenario_complete", "newseason"})
        {
            const auto* layer = static_cast<VelGui::OgLayer*>(ui.getWidget(name)->getRootElement()->getLayer());
            seen.push_back(std::string(name) + " " + std::to_string(layer->priority));
        }
        // The kind 0 is a message with ok alone, and the kind 1 used further down a question with
        // yes and no. The step returns straight after opening, and the dialog is examined in the
        // next one.
        frame.services()->getInterface()->getUIActivityFactory()->openDialog(0, "Noted?", &log);
        return true;
    });
    // Called once before the click on ok and once after it. The first reading has to give the
    // priority under modal windows and the second the tutorial's own, which shows that the bubble
    // is both lowered and put back.
    const auto tutorialPriority = [](PlayFrame& frame) {
        const Game::TutorialWidgetsManager* tutorial = frame.services()->getInterface()->getTutorialWidgetsManager();
        return "tutorial " +
               std::to_string(
                   static_cast<VelGui::OgLayer*>(tutorial->getTextWidget()->getRootElement()->getLayer())->priority);
    };
    steps.add("ok", [&](PlayFrame& frame) {
        // While the message waits, the tutorial's bubble lies under every window.
        seen.push_back(tutorialPriority(frame));
        seen.push_back(buttons(frame));
        clickGui(frame, "btnt_dlgok");
        seen.push_back(tutorialPriority(frame));
        seen.push_back(frame.services()->getInterface()->isWindowVisible("dialog") ? "still up" : "closed");
        return true;
    });
    steps.add("question", [&](PlayFrame& frame) {
        frame.services()->getInterface()->getUIActivityFactory()->openDialog(1, "Sure?", &log);
        return true;
    });
    steps.add("yes", [&](PlayFrame& frame) {
        seen.push_back(buttons(frame));
        clickGui(frame, "btnt_dlgyes");
        seen.push_back(frame.services()->getInterface()->isWindowVisible("dialog") ? "still up" : "closed");
        // With both dialogs answered nothing in the play ends it, so the test ends the program
        // itself.
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    const std::string above = std::to_string(Game::InterfaceBuilder::kNewLayerPriority);
    const std::string windows = std::to_string(Game::InterfaceBuilder::kWindowsPriority);
    const std::string own = std::to_string(Game::InterfaceBuilder::kTutorialPriority);
    const std::string under = std::to_string(Game::InterfaceBuilder::kTutorialUnderModalPriority);
    EXPECT_EQ(seen, (std::vector<std::string>{"dialog " + above, "hire " + above, "ingame_menu " + windows,
                                              "scenario_fail " + windows, "scenario_complete " + windows,
                                              "newseason " + windows, "tutorial " + under, "yes off, no off, ok on",
                                              "tutorial " + own, "closed", "yes on, no on, ok off", "closed"}));
    // Texts are drawn at their layer's priority plus an offset, so comparing the layers alone is
    // not enough. Even the tutorial's texts, the higher sum, must stay below the main layer's
    // batches, the lower one. A change to any of these four constants has to keep this order.
    EXPECT_LT(Game::InterfaceBuilder::kTutorialUnderModalPriority + VelGui::kTextPriority,
              Game::InterfaceBuilder::kMainPriority + VelGui::kBatchPriority)
        << "under a modal window the tutorial's texts too draw under every window";
    // Exactly two answers in this order: a dialog that answered twice, or one whose answer was
    // lost, changes the list.
    EXPECT_EQ(log.answers, (std::vector<int>{Game::DialogListener::DR_OK, Game::DialogListener::DR_YES}));
}

// The farm fails twice. The first time its window reloads the farm saved at the beginning, the
// second time it starts the scenario afresh. The cash tells the two apart: the saved farm has an
// amount that the test put there, the fresh one the amount seen before the test touched it.
TEST(FlowWindowsPlay, AFailedScenarioReloadsFromItsSaveOrRestartsAfreshWithoutIt)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("failure");
    PlaySteps steps{2 * kStepFrames};
    const int kSavedCash = 1234;
    const int kDebt = -1000000;
    int startCash = 0;
    std::vector<std::string> seen;
    const Game::Farm* failedFarm = nullptr; ///< compared only
    const auto state = [](PlayFrame& frame) { return frame.state(); };
    // In debt at the end of summer: spring is skipped, then summer, whose end finds the debt.
    const auto skipSpring = [&](PlayFrame& frame) {
        // Waits for spring, so that used a second time, after the reload, it does not skip a
        // season of any other farm state.
        if (!playing(frame) || state(frame)->getSeason() != kSpring)
            return false;
        state(frame)->skipSeason();
        return true;
    };
    const auto failInSummer = [&](PlayFrame& frame) {
        // Summer alone is not enough: the step also waits until time is no longer frozen, and only
        // then skips on to the season's end.
        if (!playing(frame) || state(frame)->getSeason() != kSummer || state(frame)->isTimeFrozen())
            return false;
        // The debt has to be there before the season is skipped, because it is the season's end
        // that looks for it. The farm is noted in the same frame, so the later step can recognise
        // the one that takes its place.
        state(frame)->setCash(kDebt);
        state(frame)->skipSeason();
        failedFarm = frame.farm();
        return true;
    };
    const auto failureShown = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        // The window comes some frames after the season was skipped, so the step waits for it.
        // Both its caption and its text are recorded, as the scenario could fail for another
        // reason than debt.
        if (!ui.isWindowVisible("scenario_fail"))
            return false;
        seen.push_back("failed: " + guiText(ui, "scenfail_txt1") + " / " + guiText(ui, "scenfail_txt3"));
        return true;
    };
    const auto farmAgain = [&](PlayFrame& frame) {
        // Accepts only a farm other than the failed one and without its debt, so the failed farm
        // is not recorded as the new one while the change is still going on.
        if (!playing(frame) || frame.farm() == failedFarm || state(frame)->getCash() == kDebt)
            return false;
        // Both farms must be back in season 0 with no seasons passed: the save was made in the
        // first spring, and a restart begins there too.
        seen.push_back("cash " + std::to_string(state(frame)->getCash()) + ", season " +
                       std::to_string(state(frame)->getSeason()) + ", seasons passed " +
                       std::to_string(state(frame)->getSeasonsPassed()));
        return true;
    };
    std::string failed; ///< what the window says of a farm in debt
    std::string summer; ///< what the season's banner shows as summer begins
    steps.add("save", [&](PlayFrame& frame) {
        // The profile is needed for saving, so the step waits for it as well as for play itself.
        if (!playing(frame) || !frame.profile())
            return false;
        failed = "failed: " + TextUtils::translate("win/scenariofail/caption/debt") + " / " +
                 TextUtils::translate("win/scenariofail/text/debt");
        summer = "banner " + TextUtils::translate("win/newseason/summer") + ", summer 1, spring 0";
        // Read before the cash is changed in the next line. It is the amount that a restarted
        // scenario has to begin with, so the test does not depend on the scenario's design data.
        startCash = state(frame)->getCash();
        state(frame)->setCash(kSavedCash);
        // The save is made after the cash is set to 1234, which is how the reloaded farm is
        // recognised: the list must say so after the reload and give the starting cash after the
        // restart.
        seen.push_back(frame.profile()->saveFarm(*frame.farm()) ? "saved" : "not saved");
        return true;
    });
    steps.add("skip spring", skipSpring);
    steps.add("summer's banner", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        // Waits for the banner of summer and not merely for a banner, since one may also be up for
        // the spring just skipped.
        if (state(frame)->getSeason() != kSummer || !ui.isWindowVisible("newseason"))
            return false;
        const auto alpha = [&](const char* name) { return findGuiElement(ui, name)->getPane()->getAlpha(); };
        // The cast cuts the fraction off, so only a fully shown picture gives 1: a strength of 0.9
        // gives 0 and fails. The word modal is added when a modal window is open, and the expected
        // text is without it, so the banner must not block the play.
        seen.push_back("banner " + guiText(ui, "newseason_txt1") + ", summer " +
                       std::to_string(static_cast<int>(alpha("newseason_summer"))) + ", spring " +
                       std::to_string(static_cast<int>(alpha("newseason_spring"))) +
                       (ui.isModalWindowOpen() ? ", modal" : ""));
        return true;
    });
    steps.add("fail", failInSummer);
    steps.add("failure shown", failureShown);
    steps.add("reload", [&](PlayFrame& frame) { return clickGui(frame, "btnt_sfailcls"); });
    steps.add("reloaded", farmAgain);
    // The same two actions serve the second round. The noted farm is replaced by the reloaded one
    // when it fails, so the wait for the restarted farm compares with the right one.
    steps.add("skip spring again", skipSpring);
    steps.add("fail again", failInSummer);
    steps.add("failure shown again", failureShown);
    steps.add("restart", [&](PlayFrame& frame) { return clickGui(frame, "btnt_sfailres"); });
    steps.add("restarted", [&](PlayFrame& frame) {
        // Records the farm just as after the reload, and ends the program only once that has been
        // done.
        if (!farmAgain(frame))
            return false;
        frame.root.quit();
        return true;
    });
    // The steps are played from the callback given here, not straight from the run's own callback
    // as in the other tests. The run's callback only hooks these frames on. The object is a local
    // and so outlives the run.
    EngineFrames frames([&](PlayFrame& frame) { steps.play(frame); });
    const int result = game.run([&](PlayFrame& frame) { frames.hookOnto(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{"saved", summer, failed, "cash 1234, season 0, seasons passed 0", failed,
                                              "cash " + std::to_string(startCash) + ", season 0, seasons passed 0"}));
    // The restart dropped the save: entering the scenario again starts it afresh.
    EXPECT_EQ(OrvalenTest::databaseRows(game.playedDatabase(), "SELECT id_scenario, serialized IS NULL FROM progress"),
              std::vector<std::string>{"1|1"});
}

// The labourer is clicked twice, once with the farm one short of his wage and once with cash to
// spare. The first round must leave the hire button off and the number of workers unchanged, the
// second must add one worker and take exactly the wage.
TEST(FlowWindowsPlay, AClickedLabourerIsHiredForHisWageWhichTheFarmMustHave)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("hire");
    PlaySteps steps{kStepFrames};
    Game::Guest* guest = nullptr;
    int wage = 0;
    int credit = 0;
    int cashBefore = 0;
    size_t workersBefore = 0;
    std::vector<std::string> seen;
    std::string wageText; ///< the texts as the game words them
    std::string money;
    std::string meals;
    const auto guestsChest = [&] {
        // A point 0.9 above his node, which is on his body and not at his feet. It is worked out
        // anew for each use, so it follows him if he has moved since.
        return guest->getCharacter()->getSceneNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.9f, 0.0f);
    };
    const auto pointAtGuest = [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(guestsChest());
        return true;
    };
    const auto clickGuest = [&](PlayFrame& frame) { return clickEntity(frame, guest, guestsChest()); };
    const auto window = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        // Puts the window's state into one text: whether it is up, whether hiring is enabled, the
        // wage, and the line below it. That line gives the reason while the money is short and the
        // remark on meals once it is not.
        return std::string(ui.isWindowVisible("hire") ? "up" : "closed") + ", hire " +
               (buttonUsable(ui, "hire", Game::HireWidget::T_HIRE) ? "on" : "off") + ", " +
               guiText(ui, "hirework_txt4") + ", " + guiText(ui, "hirework_txt5");
    };
    steps.add("find a labourer", [&](PlayFrame& frame) {
        // Labourers need not be there when play begins, so the step waits until there is at least
        // one.
        if (!playing(frame) || frame.farm()->getGuestManager()->getGuests().empty())
            return false;
        guest = frame.farm()->getGuestManager()->getGuests().front().get();
        wage = guest->getWage();
        // What the farm may spend is its cash plus this limit. The cash set below is the wage less
        // 1 less the limit, so the sum is the wage less 1: with a wage of 50 and a limit of 200
        // the cash is -151, and 49 can be spent.
        credit = frame.farm()->getScenario().getCreditLimit();
        Game::ManagerViewMode& camera = *frame.managerTool()->getStrategyCamera();
        camera.setScrollingEnabled(false);
        camera.moveTo(Ogre::Vector2(guest->getCharacter()->getSceneNode()->_getDerivedPosition().x,
                                    guest->getCharacter()->getSceneNode()->_getDerivedPosition().z),
                      true);
        wageText = TextUtils::formatThousands(wage);
        money = TextUtils::translate("win/catalog/buy/disabled/money");
        meals = TextUtils::translate("win/hireworker/wage/mealnotincluded");
        // One short of the wage.
        frame.state()->setCash(wage - 1 - credit);
        return true;
    });
    steps.add("point", pointAtGuest);
    steps.add("click while short", clickGuest);
    steps.add("hire while short", [&](PlayFrame& frame) {
        // Taken before the first attempt and used for both, so the second difference counts
        // everyone hired since the beginning.
        workersBefore = frame.farm()->getWorkManager()->getWorkers().size();
        seen.push_back(window(frame));
        // The button is off at this point and is clicked all the same. The click must do nothing:
        // the window's text stays as it was and the difference in workers is 0.
        clickGui(frame, "btnt_hireyes");
        seen.push_back(window(frame) + ", " +
                       std::to_string(frame.farm()->getWorkManager()->getWorkers().size() - workersBefore) + " hired");
        return true;
    });
    steps.add("not now", [&](PlayFrame& frame) {
        clickGui(frame, "btnt_hireno");
        seen.push_back(frame.services()->getInterface()->isWindowVisible("hire") ? "still up" : "closed");
        // Noted as well as set, because the sum paid is worked out from it after the hiring.
        cashBefore = wage + 1000;
        frame.state()->setCash(cashBefore);
        return true;
    });
    steps.add("point again", pointAtGuest);
    steps.add("click", clickGuest);
    steps.add("hire", [&](PlayFrame& frame) {
        seen.push_back(window(frame));
        clickGui(frame, "btnt_hireyes");
        seen.push_back(std::string(frame.services()->getInterface()->isWindowVisible("hire") ? "up" : "closed") + ", " +
                       std::to_string(frame.farm()->getWorkManager()->getWorkers().size() - workersBefore) +
                       " hired, paid " + std::to_string(cashBefore - frame.state()->getCash()));
        // Ends the program straight after the cash has been read, so later costs of the farm
        // cannot mix into the sum paid.
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{"up, hire off, " + wageText + ", " + money,
                                              "up, hire off, " + wageText + ", " + money + ", 0 hired", "closed",
                                              "up, hire on, " + wageText + ", " + meals,
                                              "closed, 1 hired, paid " + std::to_string(wage)}));
}

// The cradle's hint is read before and after the answer, so the test shows both that the question
// was asked and that the cradle knows of the answer. The expected texts are collected during the
// run, in the language the game is using.
TEST(FlowWindowsPlay, TheEmptyCradleAsksForABabyAndYesPutsOneOnItsWay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("baby");
    PlaySteps steps{kStepFrames};
    Game::Prop* cradle = nullptr;
    std::vector<std::string> seen;
    std::vector<std::string> expected; ///< the texts as the game words them
    const auto cradleHint = [&] {
        // The controller is looked up at each call. The cast gives null once the cradle's
        // controller is of another kind, and the marker text then shows this in the list. After
        // the answer it must still be the empty one, with another text.
        auto* empty = dynamic_cast<Game::PropCradleEmpty*>(cradle->getController());
        return empty ? empty->getText() : std::string("(no empty cradle)");
    };
    const auto overTheCradle = [&] {
        return cradle->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f);
    };
    const auto point = [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(overTheCradle());
        return true;
    };
    steps.add("find the cradle", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        // Without a cradle the program is ended and the pointer stays null, which the assertion
        // after the run reports before anything else.
        cradle = frame.farm()->getPropManager()->findProp("cradle_empty");
        if (!cradle)
        {
            frame.root.quit();
            return false;
        }
        // Four entries: the hint that invites, the question, the state of the maternity as a
        // number, and the hint after the answer. The steps record them in this order.
        expected = {TextUtils::translate("hint/cradle/query"), "asked: " + TextUtils::translate("dialog/baby"),
                    "maternity " + std::to_string(Game::ScenarioState::MS_PREGNANT),
                    TextUtils::translate("hint/cradle/onway")};
        Game::ManagerViewMode& camera = *frame.managerTool()->getStrategyCamera();
        camera.setScrollingEnabled(false);
        const Ogre::Vector3 at = cradle->getNode()->_getDerivedPosition();
        camera.moveTo(Ogre::Vector2(at.x, at.z), true);
        seen.push_back(cradleHint());
        return true;
    });
    steps.add("point", point);
    steps.add("click",
              [&](PlayFrame& frame) { return clickEntity(frame, cradle->getActiveEntity(), overTheCradle()); });
    steps.add("yes", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        seen.push_back(std::string(ui.isWindowVisible("dialog") ? "asked: " : "not asked: ") +
                       guiText(ui, "dlg_simple_txt"));
        clickGui(frame, "btnt_dlgyes");
        // The state and the hint are read in the same frame as the click, so the answer has to
        // take effect at once and not only with the farm's next step.
        seen.push_back(std::string("maternity ") + std::to_string(frame.state()->getMaternityState()));
        seen.push_back(cradleHint());
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(cradle) << "the first story's farm has an empty cradle to ask at\n" << game.runLog();
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, expected);
}

// The derived position is the one in the world, with the parents of the node counted in, so it can
// be handed to the pointer and the camera as it is.
Ogre::Vector3 tileMiddle(const Game::Tile& tile)
{
    return tile.getNode()->_getDerivedPosition();
}

/// What the catalog showed and did for a field planned in the test.
struct FieldCatalogPlay
{
    bool opened = false;                           ///< by the click on the field
    bool onTheField = false;                       ///< the catalog's target is the field
    bool fieldTabOnly = false;                     ///< the field's section tab shows, the corrals' does not
    const Game::ContentTypeInfo* chosen = nullptr; ///< compared only: gone with the farm
    // Copied during the run, since the crop's record itself may not be followed afterwards.
    int chosenHome = -1;
    std::string chosenName; ///< translated
    bool buyShown = false;
    std::string buyLabel;
    std::string plantLabel; ///< "win/catalog/plant" in the game's language
    std::string detailsName;
    int cashBefore = 0;
    // Starts at -1 against 0 for the cash before, so the check that planting costs nothing cannot
    // pass by the starting values alone.
    int cashAfter = -1;
    const Game::ContentTypeInfo* crop = nullptr; ///< the field's after the click on "plant"
    bool closed = false;
};

TEST(CatalogPlay, AClickOnAFieldOpensTheCatalogOnItsCropsAndPlantingOneGivesTheFieldItsCropUnpaid)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("catalogfield");
    FieldCatalogPlay seen;
    Game::TileContent* field = nullptr;
    FarmSteps steps;
    Game::CatalogWidget* catalog = nullptr;
    // A tile of the field in turn: a worker may stand in front of one.
    const auto fieldTile = [&](const FarmTurn& turn) {
        // The number of tries runs on and the remainder picks the tile: with two tiles the tries
        // 0, 1 and 2 aim at the first, the second and the first again. The list must not be empty,
        // as the remainder of a division by zero is undefined.
        const std::vector<Game::Tile*>& tiles = field->getPlan()->getTiles();
        return tileMiddle(*tiles[static_cast<size_t>(turn.tried) % tiles.size()]);
    };
    steps.add("a field", [&](FarmTurn& turn) {
        catalog = dynamic_cast<Game::CatalogWidget*>(turn.ui.findWidget("catalog"));
        turn.camera().setScrollingEnabled(false);
        keepStatusPanelAway(turn.ui);
        // A high rank leaves fewer crops locked by it, so the search for one that can be planted
        // has something to find.
        turn.frame.profile()->setRank(10);
        field = standingContent(*turn.farm, Game::TC_FIELD, {{2, 1}, {1, 2}});
        if (!field || !catalog)
        {
            turn.quit();
            return false;
        }
        const Ogre::Vector3 middle = tileMiddle(*field->getPlan()->getTiles().front());
        turn.camera().moveTo(Ogre::Vector2(middle.x, middle.z), true);
        return true;
    });
    steps.add("click it", 40, [&](FarmTurn& turn) {
        // The click is made only while the tool has the field under the pointer and no entity is
        // hovered, since an entity in front would take the click. Until then the aim goes on to
        // the next tile.
        return turn.clickWhen(turn.tool->getHoveredWorkplace() == field->getPlan()->getWorkplace() &&
                                  !turn.ui.getHoveredEntity(),
                              [&] { return fieldTile(turn); });
    });
    steps.add("choose a crop", [&](FarmTurn& turn) {
        if (!turn.settled("catalog"))
            return false;
        seen.opened = true;
        const Game::CatalogActivity* activity = catalog->getState().activity;
        // The activity may be null, and every use of it in this step allows for that. No slot is
        // chosen then and the game is ended.
        seen.onTheField = activity && activity->getTarget() == field;
        seen.fieldTabOnly = turn.shown("catalog", "btn2_catfld") && !turn.shown("catalog", "btn2_catcorr");
        // The first crop the farm may buy.
        int slot = -1;
        // Stops at the first slot that fits. An empty slot gives null and is skipped; a crop must
        // be unlocked, affordable and allowed on this field, or the plant button would not be
        // offered.
        for (int i = 0; i < Game::CatalogActivity::kItemsPerPage && slot < 0 && activity; ++i)
        {
            const Game::ContentTypeInfo* item = catalog->getSlotItem(i);
            if (item && !activity->isLockedByRank(item) && activity->canAfford(item, 1) &&
                activity->canBuyHere(item, 1))
                slot = i;
        }
        // The slots are counted from 0 here and from 1 in the names of their elements, so slot 0
        // is clicked as cat_slot1.
        if (slot < 0 || !turn.click("catalog", "cat_slot" + std::to_string(slot + 1)))
        {
            turn.quit();
            return false;
        }
        return true;
    });
    steps.add("plant it", [&](FarmTurn& turn) {
        // Taken before the click on the button, because planting closes the catalog and its state
        // need not keep the item after that.
        seen.chosen = catalog->getState().item;
        if (seen.chosen)
        {
            seen.chosenHome = seen.chosen->home;
            seen.chosenName = TextUtils::translate("content/" + seen.chosen->name);
        }
        seen.buyShown = turn.shown("catalog", "btnt_catbuy");
        seen.buyLabel = turn.text("catalog", "btnt_catbuy_txt");
        seen.plantLabel = TextUtils::translate("win/catalog/plant");
        seen.detailsName = turn.text("catalog", "catalog_txt1");
        seen.cashBefore = turn.farm->getState()->getCash();
        if (!turn.clickOrEnd("catalog", "btnt_catbuy"))
            return false;
        seen.cashAfter = turn.farm->getState()->getCash();
        // A field without properties has no crop, so null is recorded and the comparison with the
        // chosen crop fails.
        seen.crop = field->getProperties() ? field->getProperties()->getItem() : nullptr;
        return true;
    });
    steps.add("the catalog closed", [&](FarmTurn&) {
        seen.closed = !catalog->isShown();
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.opened) << "a click on the field opens the catalog";
    EXPECT_TRUE(seen.onTheField) << "on the field";
    EXPECT_TRUE(seen.fieldTabOnly) << "with the fields' section alone";
    // Both pointers being null would satisfy the later comparison of the crop with the choice, so
    // the choice is required first.
    ASSERT_NE(seen.chosen, nullptr) << "a click on a slot chooses its crop";
    EXPECT_EQ(seen.chosenHome, Game::TC_FIELD);
    EXPECT_EQ(seen.detailsName, seen.chosenName) << "the details name the crop";
    EXPECT_TRUE(seen.buyShown);
    EXPECT_EQ(seen.buyLabel, seen.plantLabel);
    EXPECT_EQ(seen.crop, seen.chosen) << "planting gives the field its crop";
    EXPECT_EQ(seen.cashAfter, seen.cashBefore) << "a field's crop is paid when it is sown, not in the catalog";
    EXPECT_TRUE(seen.closed) << "planting closes the catalog";
}

bool hasPlan(const Game::Farm& farm, const Game::TileContentPlan* plan)
{
    // Only the addresses are compared and the plan is not followed, so the question may also be
    // asked of a plan that has been removed, as the test of the corral does.
    const auto& plans = farm.getTileContentManager()->getPlans();
    return std::find(plans.begin(), plans.end(), plan) != plans.end();
}

/// What the catalog showed and did for a corral: a cow, a bull, a second bull, then clearing it.
struct CorralCatalogPlay
{
    int openings = 0;                 ///< by clicks on the corral
    std::vector<int> animalsAfterBuy; ///< the corral's animals after each purchase
    std::vector<int> paid;            ///< the cash each purchase took
    std::vector<int> prices;
    bool cowInTheCorral = false; ///< the bought cow's home is the corral
    bool secondBullBuyShown = true;
    bool secondBullReasonShown = false;
    std::string secondBullReason;
    std::string oneMaleReason;      ///< in the game's language
    bool keptUntilAnswered = false; ///< "clear" asked first: the corral stood until the answer
    bool asked = false;             ///< the question showed in the dialog window
    std::string question;
    bool removed = false;
    int refund = -1; ///< what the answer paid back
    int expectedRefund = 0;
};

// The corral is clicked three times: a cow is bought, then a bull, and a second bull is only
// chosen and found refused. The catalog stays open on that choice, and the clearing starts from
// there. The counter of rounds is shared by the aiming and the steps and rises with each purchase.
TEST(CatalogPlay, ACowBoughtIntoACorralStandsInItASecondBullIsRefusedAndClearingAsksThenRefunds)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("catalogcorral");
    CorralCatalogPlay seen;
    Game::Corral* corral = nullptr;
    Game::TileContentPlan* plan = nullptr;
    const char* const wanted[] = {"cow_brown", "cow_bull", "cow_bull"};
    // The number of purchases made so far, and so the index of the animal wanted now. The steps
    // read it when they run; it is raised as the last thing in a purchase.
    int round = 0;
    int cash = 0;
    FarmSteps steps;
    Game::CatalogWidget* catalog = nullptr;
    /* A ghost beside the herd once there is one (a click on the corral's
       ground then opens nothing: its herd's care keeps its choice), at a
       point of it in turn: an animal of the herd may stand in front of
       part of it. Else a tile of the corral in turn: the fence may stand
       in the way of one. */
    const auto aim = [&](const FarmTurn& turn) {
        // May be null, and the list may be empty. The aim then falls back on the corral's tiles,
        // even in the later rounds.
        const auto* ghosts = Game::GhostManager::single().findGhosts(plan);
        const size_t tried = static_cast<size_t>(turn.tried);
        if (round > 0 && ghosts && !ghosts->empty())
        {
            // Across the ghost's body, in its radius.
            static const float kPoints[][3] = {
                {0.0f, 0.3f, 0.0f}, {0.5f, 0.3f, 0.0f}, {-0.5f, 0.3f, 0.0f},  {0.0f, 0.3f, 0.5f},  {0.0f, 0.3f, -0.5f},
                {0.0f, 1.0f, 0.0f}, {0.6f, 1.0f, 0.6f}, {-0.6f, 1.0f, -0.6f}, {0.6f, 1.0f, -0.6f}, {-0.6f, 1.0f, 0.6f}};
            // The ghosts change fastest and the points after them. With two ghosts the tries 0 and
            // 1 take the first point of each, the tries 2 and 3 the second point, and after 20
            // tries each of the ten points has been tried on both.
            const size_t count = ghosts->size();
            const Game::Ghost& ghost = *(*ghosts)[tried % count];
            const float* point = kPoints[(tried / count) % std::size(kPoints)];
            const float radius = ghost.getRadius();
            // The points are shares of the ghost's radius, so the same table serves animals of any
            // size.
            return ghost.getPosition() + Ogre::Vector3(point[0], point[1], point[2]) * radius;
        }
        const std::vector<Game::Tile*>& tiles = plan->getTiles();
        // Each tile gets three tries, along its diagonal: at -0.6, at the middle and at +0.6. Try
        // 4 gives tile 1, since 4 / 3 is 1, and no shift, since 4 % 3 is 1. The remainder is made
        // an int before 1 is taken off, as an unsigned 0 would wrap around.
        const Ogre::Vector3 middle = tileMiddle(*tiles[(tried / 3) % tiles.size()]);
        const float shift = 0.6f * static_cast<float>(static_cast<int>(tried % 3) - 1);
        return middle + Ogre::Vector3(shift, 0.0f, -shift);
    };
    steps.add("a corral and the cash", [&](FarmTurn& turn) {
        catalog = dynamic_cast<Game::CatalogWidget*>(turn.ui.findWidget("catalog"));
        turn.camera().setScrollingEnabled(false);
        keepStatusPanelAway(turn.ui);
        turn.frame.profile()->setRank(10);
        // Far more than the purchases should need, so a refused one is not down to the cash.
        turn.farm->getState()->setCash(100000);
        corral = standingCorral(*turn.farm);
        if (!corral || !catalog)
        {
            turn.quit();
            return false;
        }
        // Kept apart from the corral, because after the clearing its address is still looked for
        // in the farm's list of plans.
        plan = corral->getPlan();
        const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(plan->getTiles());
        turn.camera().moveTo(Ogre::Vector2(middle.x, middle.z), true);
        return true;
    });
    // The steps are only added here and run after the loop is over. Their functions capture by
    // reference, so they must not use the index or the name, which are gone by then; the counter
    // of rounds takes their place.
    for (size_t i = 0; i < std::size(wanted); ++i)
    {
        const std::string name(wanted[i]);
        steps.add("click the corral for a " + name, 60, [&](FarmTurn& turn) {
            Game::ActiveEntity* entity = turn.ui.getHoveredEntity();
            const bool onGhost = entity && entity->getBindingId() == Game::AB_GHOST;
            // In the first round the corral's ground will do, with nothing or a ghost under the
            // pointer. Later only a ghost will, since the ground opens nothing once there is a
            // herd. An animal or a worker in front never counts.
            return turn.clickWhen(turn.tool->getHoveredWorkplace() == plan->getWorkplace() && (!entity || onGhost) &&
                                      (round == 0 || onGhost),
                                  [&] { return aim(turn); });
        });
        steps.add("choose a " + name, [&](FarmTurn& turn) {
            if (!turn.settled("catalog"))
                return false;
            const Game::CatalogActivity* activity = catalog->getState().activity;
            // A catalog opened on something else would sell the animal to the wrong place, so the
            // test ends there. The opening is counted only after this.
            if (!activity || activity->getTarget() != corral)
            {
                turn.quit();
                return false;
            }
            ++seen.openings;
            // A negative slot means that the animal is not on offer, and the game is then ended
            // like after a failed click.
            const int slot = catalogSlotOf(*catalog, wanted[round]);
            if (slot >= 0 && turn.click("catalog", "cat_slot" + std::to_string(slot + 1)))
                return true;
            turn.quit();
            return false;
        });
        // Leaves the loop after the third choice, so the catalog stays open on the second bull for
        // the step that clears the corral.
        if (i + 1 == std::size(wanted))
            break; // the second bull is refused
        steps.add("buy a " + name, [&](FarmTurn& turn) {
            cash = turn.farm->getState()->getCash();
            if (!turn.clickOrEnd("catalog", "btnt_catbuy"))
                return false;
            seen.paid.push_back(cash - turn.farm->getState()->getCash());
            // Gives -1 when no item is chosen, which cannot match the sum paid. The prices and
            // sums are compared as whole lists, so each purchase has to match its own price.
            seen.prices.push_back(catalog->getState().item ? catalog->getState().item->price : -1);
            seen.animalsAfterBuy.push_back(corral->getAnimalCount());
            if (round == 0)
            {
                // It stands on the corral's tiles.
                std::vector<Game::Animal*> herd;
                corral->collectAnimals(herd, false);
                std::string species;
                const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(plan->getTiles());
                float reach = 0.0f;
                // A circle around the corral's middle that covers all its tiles: a tile 2 away
                // from the middle asks for 2 * 1.5 + 1.5 = 4.5, and the largest such value is
                // used. It is generous, so a cow near the fence still counts as inside.
                for (const Game::Tile* tile : plan->getTiles())
                    reach = std::max(reach, tileMiddle(*tile).distance(middle) * 1.5f + 1.5f);
                // The corral must hold exactly one animal, have taken on the species cow and have
                // the animal within that circle, measured on the ground only. The calls are
                // chained, so the animal is followed only after the herd is known not to be empty.
                seen.cowInTheCorral =
                    herd.size() == 1 && corral->getSpeciesName(species) && species == "cow" &&
                    Ogre::Vector2(herd[0]->getWorldPosition().x - middle.x, herd[0]->getWorldPosition().z - middle.z)
                            .length() < reach;
            }
            // The herd stands still, so that the ghosts beside it stay where the pointer aims.
            std::vector<Game::Animal*> standing;
            corral->collectAnimals(standing, false);
            for (Game::Animal* standingAnimal : standing)
                standingAnimal->lockMovement();
            // Comes after the check that is meant for the first round only; raised earlier, that
            // check would be skipped.
            ++round;
            return true;
        });
        steps.wait("the ghosts beside the herd", 1);
    }
    steps.add("clear the corral", [&](FarmTurn& turn) {
        // The second bull.
        seen.secondBullBuyShown = turn.shown("catalog", "btnt_catbuy");
        seen.secondBullReasonShown = turn.shown("catalog", "catalog_bdistxt2");
        seen.secondBullReason = turn.text("catalog", "catalog_bdistxt2");
        seen.oneMaleReason = TextUtils::translate("win/catalog/buy/disabled/one_male");
        // Asked before the clearing, while the plan and the herd still exist to be valued. Both
        // parts are paid back together and so are added up.
        seen.expectedRefund =
            catalog->getState().activity->getPlanRefund() + catalog->getState().activity->getHomeRefund();
        cash = turn.farm->getState()->getCash();
        if (!turn.clickOrEnd("catalog", "btnt_catclr"))
            return false;
        // The click may only have asked. The plan is looked for right after it and again after the
        // answer, so a clearing that did not wait is told apart.
        seen.keptUntilAnswered = hasPlan(*turn.farm, plan);
        return true;
    });
    steps.add("yes", [&](FarmTurn& turn) {
        if (!turn.settled("dialog"))
            return false;
        seen.asked = true;
        seen.question = turn.text("dialog", "dlg_simple_txt");
        turn.click("dialog", "btnt_dlgyes");
        // Looks only for the address in the farm's list. The corral and its plan must not be
        // followed from here on.
        seen.removed = !hasPlan(*turn.farm, plan);
        seen.refund = turn.farm->getState()->getCash() - cash;
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_EQ(seen.openings, 3) << "each click on the corral opens the catalog on it";
    ASSERT_EQ(seen.animalsAfterBuy.size(), 2u);
    EXPECT_EQ(seen.animalsAfterBuy[0], 1) << "the cow stands in the corral";
    EXPECT_TRUE(seen.cowInTheCorral);
    EXPECT_EQ(seen.animalsAfterBuy[1], 2) << "so does the first bull";
    EXPECT_EQ(seen.paid, seen.prices) << "each animal is paid at its price";
    EXPECT_FALSE(seen.secondBullBuyShown) << "a second bull cannot be bought";
    EXPECT_TRUE(seen.secondBullReasonShown);
    EXPECT_FALSE(seen.oneMaleReason.empty());
    EXPECT_EQ(seen.secondBullReason, seen.oneMaleReason);
    EXPECT_TRUE(seen.keptUntilAnswered) << "a corral with animals is cleared only once the player says yes";
    EXPECT_TRUE(seen.asked) << "the dialog asks";
    EXPECT_FALSE(seen.question.empty());
    EXPECT_TRUE(seen.removed);
    // A refund of nothing would match an expected refund of nothing, so the expected one must be
    // above 0.
    EXPECT_GT(seen.expectedRefund, 0);
    EXPECT_EQ(seen.refund, seen.expectedRefund) << "half the plan's price and half the herd's value come back";
}

/// What the house window showed and did, without the cash and with it.
struct HouseWindowPlay
{
    bool openedPoor = false;
    // Starts as true, the value the check refuses, so a window that was never read does not pass
    // as one without the button.
    bool buyShownPoor = true;
    bool reasonShownPoor = false;
    std::string reasonPoor;
    std::string moneyReason; ///< in the game's language
    bool closedByItsButton = false;
    bool openedRich = false;
    bool buyShownRich = false;
    int price = 0;
    int paid = -1;
    bool upgrading = false;
    bool closedAfterBuying = false;
};

// The house is clicked twice around a change of the cash: one short of the price, where the window
// must give the reason instead of the button, and 1000 above it, where the upgrade must be bought
// and begin.
TEST(HouseWindowPlay, AClickOnTheHouseShowsWhyItCannotGrowWithoutTheCashAndUpgradesItWithTheCash)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("housewindow");
    HouseWindowPlay seen;
    FarmSteps steps;
    Game::Building* house = nullptr;
    VelGui::Widget* window = nullptr;
    // A little higher each frame tried: a worker may stand in front of the house.
    const auto clickHouse = [&](FarmTurn& turn) {
        return turn.clickWhen(turn.ui.getHoveredEntity() == house, [&] {
            // Starts 2.0 above the house's position and climbs by 0.1 with each try, so try 5 aims
            // at 2.5. The click follows only when the house itself is under the pointer.
            return house->getPosition() + Ogre::Vector3(0.0f, 2.0f + 0.1f * static_cast<float>(turn.tried), 0.0f);
        });
    };
    steps.add("the house, short of its price", [&](FarmTurn& turn) {
        house = turn.farm->getBuilding();
        window = turn.ui.findWidget("tool_manager_home");
        // A house at its highest level has no upgrade to offer, so the test ends there just as
        // without a house or its window.
        if (!house || !window || house->isMaxLevel())
        {
            turn.quit();
            return false;
        }
        turn.camera().setScrollingEnabled(false);
        // A view-model made for this one question gives the price the window will use, so the test
        // holds no price of its own.
        seen.price = Game::HomeActivity(turn.farm).getUpgradePrice();
        // The nearest amount that must be refused. It is the cash alone that falls short; the
        // credit limit is not taken off, as it is for the labourer's wage.
        turn.farm->getState()->setCash(seen.price - 1);
        turn.camera().moveTo(Ogre::Vector2(house->getPosition().x, house->getPosition().z), true);
        return true;
    });
    steps.add("click the house", 40, clickHouse);
    steps.add("why not, then close", [&](FarmTurn& turn) {
        if (!turn.settled("tool_manager_home"))
            return false;
        seen.openedPoor = true;
        seen.buyShownPoor = turn.shown("tool_manager_home", "btnt_upgbuy");
        seen.reasonShownPoor = turn.shown("tool_manager_home", "houseupg_distxt2");
        seen.reasonPoor = turn.text("tool_manager_home", "houseupg_distxt2");
        seen.moneyReason = TextUtils::translate("win/houseupg/buy/disabled/money");
        turn.click("tool_manager_home", "btnt_upgcls");
        return true;
    });
    steps.add("closed, and the cash", [&](FarmTurn& turn) {
        seen.closedByItsButton = !window->isShown();
        // Changed while the window is closed, so the second opening has to look at the cash anew.
        turn.farm->getState()->setCash(seen.price + 1000);
        return true;
    });
    steps.add("click the house again", 40, clickHouse);
    steps.add("buy", [&](FarmTurn& turn) {
        if (!turn.settled("tool_manager_home"))
            return false;
        seen.openedRich = true;
        seen.buyShownRich = turn.shown("tool_manager_home", "btnt_upgbuy");
        const int cash = turn.farm->getState()->getCash();
        turn.click("tool_manager_home", "btnt_upgbuy");
        seen.paid = cash - turn.farm->getState()->getCash();
        const Game::Workplace* site = house->getWorkplace();
        // Either the house says that it is being upgraded, or its workplace has got a job. A
        // purchase that leads to building work first is accepted as well as one that shows on the
        // house at once.
        seen.upgrading = house->isUpgrading() || (site && site->getJob());
        return true;
    });
    steps.add("closed after buying", [&](FarmTurn&) {
        seen.closedAfterBuying = !window->isShown();
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.openedPoor) << "a click on the house opens its window";
    EXPECT_FALSE(seen.buyShownPoor) << "without the cash the house cannot be bought up";
    EXPECT_TRUE(seen.reasonShownPoor);
    EXPECT_FALSE(seen.moneyReason.empty());
    EXPECT_EQ(seen.reasonPoor, seen.moneyReason);
    EXPECT_TRUE(seen.closedByItsButton);
    EXPECT_TRUE(seen.openedRich);
    EXPECT_TRUE(seen.buyShownRich);
    // Keeps the comparison of the sum paid from passing with a price of nothing.
    EXPECT_GT(seen.price, 0);
    EXPECT_EQ(seen.paid, seen.price) << "the upgrade is paid at its price";
    EXPECT_TRUE(seen.upgrading) << "and the house starts to grow";
    EXPECT_TRUE(seen.closedAfterBuying);
}

/// What the status panel's goals and finance buttons opened.
struct ManagerInfoPlay
{
    bool goalsOpened = false;
    int goals = 0;     ///< the scenario's goals as the window lists them
    int rowsRight = 0; ///< each in the row of its kind, with its title and kind
    bool financeOpened = false;
    bool goalsClosedByFinance = false; ///< one info window at a time
    std::string cashShown;
    std::string cashExpected;
    bool financeClosedAgain = false;
};

// The windows are opened by the status panel's buttons, and their texts are compared with
// view-models that the test makes over the same farm. The money button is used twice, as it both
// opens and closes its window.
TEST(ManagerInfoPlay, TheStatusPanelsButtonsOpenTheGoalsInTheirRowsAndTheFinancesOneWindowAtATime)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("managerinfo");
    ManagerInfoPlay seen;
    FarmSteps steps;
    steps.add("the goals button",
              [&](FarmTurn& turn) { return turn.settled("status") && turn.clickOrEnd("status", "btn2_goals"); });
    steps.add("the goals, then the money button", [&](FarmTurn& turn) {
        if (!turn.settled("tool_manager_goals"))
            return false;
        seen.goalsOpened = true;
        Game::GoalsActivity goals(turn.farm->getState());
        std::vector<Game::ScenarioGoal*> listed;
        goals.listGoals(listed);
        seen.goals = static_cast<int>(listed.size());
        for (const Game::ScenarioGoal* goal : listed)
        {
            // The kind of a goal decides its row. Rows are counted from 0 by the activity and from
            // 1 in the names, so row 0 is looked for as con_goal1. The first text of the row is
            // the title and the third the kind.
            const std::string row =
                "con_goal" + std::to_string(Game::GoalsActivity::getGoalRow(goal->getDefinition()->kind) + 1);
            if (turn.text("tool_manager_goals", row + "_txt1") == goals.getGoalTitleText(goal->getDefinition()) &&
                turn.text("tool_manager_goals", row + "_txt3") == goals.getGoalKindText(goal))
                ++seen.rowsRight;
        }
        // The goals are still open when this is clicked; the next step looks whether they went as
        // the finances came.
        turn.click("status", "btn_indmoney");
        return true;
    });
    steps.add("the finances, then the money button again", [&](FarmTurn& turn) {
        if (!turn.settled("tool_manager_finance"))
            return false;
        seen.financeOpened = true;
        seen.goalsClosedByFinance = !turn.ui.findWidget("tool_manager_goals")->isShown();
        seen.cashShown = turn.text("tool_manager_finance", "con_fininfo_val1");
        // Worked out in the same frame in which the window's text is read, so the cash has no time
        // to change in between.
        seen.cashExpected = Game::FinanceActivity(turn.farm).getCashText();
        turn.click("status", "btn_indmoney");
        return true;
    });
    steps.add("the finances closed", [&](FarmTurn& turn) {
        seen.financeClosedAgain = !turn.ui.findWidget("tool_manager_finance")->isShown();
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_TRUE(seen.goalsOpened) << "the status panel's goals button opens the goals";
    // With no goals listed the count of right rows would match at 0, so at least one is required.
    EXPECT_GT(seen.goals, 0);
    EXPECT_EQ(seen.rowsRight, seen.goals) << "each goal stands in the row of its kind";
    EXPECT_TRUE(seen.financeOpened) << "its money button opens the finances";
    EXPECT_TRUE(seen.goalsClosedByFinance);
    EXPECT_FALSE(seen.cashExpected.empty());
    EXPECT_EQ(seen.cashShown, seen.cashExpected);
    EXPECT_TRUE(seen.financeClosedAgain) << "a second click closes the finances";
}

// The kitchen and its cooking window, played through the input service.

TEST(CookingPlay, TheKitchenOpensTheWindowWhereTwoPortionsAreBoughtAndAStopAskedForStopsTheMeal)
{
    // A meal is ordered, shown by the indicator and stopped again, with each stage put into one
    // list of texts. The window's state is read even when it is closed, so the entries also show
    // which phase it last displayed.
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("cooking");
    PlaySteps steps{kStepFrames};
    Game::Kitchen* kitchen = nullptr;
    int cashBefore = 0;
    int probe = 0; ///< the next point tried over the house for the kitchen
    std::vector<std::string> seen;
    std::vector<std::string> expected; ///< the texts as the game words them
    const auto cookingWindow = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        return std::string(ui.isWindowVisible("cooking") ? "up: " : "closed: ") + guiText(ui, "cooking_txt1");
    };
    // Points over the kitchen's part of the house are tried until the pointer finds the kitchen, not the house.
    const auto pointAtKitchen = [&](PlayFrame& frame) {
        // Asked first, so a pointer that already rests on the kitchen is not moved. The steps that
        // click call this again: if the kitchen has been lost in the meantime, the search goes on
        // instead of a click landing elsewhere.
        if (frame.services()->getInterface()->getHoveredEntity() == kitchen)
            return true;
        const std::vector<Ogre::SceneNode*>& nodes = frame.farm()->getBuilding()->getPart(1)->getPickNodes();
        if (nodes.empty())
            return false;
        const int side = 5;
        // Each box is cut into 5 * 5 * 5 = 125 cells, and the next box follows after them. Point
        // 131 is in box 1, cell 6: across 6 % 5 = 1, up 6 / 5 % 5 = 1, deep 6 / 25 = 0. The shares
        // are 0.3, 0.3 and 0.1, the middles of the cells, so no point lies on the box's surface.
        const int at = probe++;
        const Ogre::AxisAlignedBox& box =
            nodes[static_cast<size_t>(at / (side * side * side)) % nodes.size()]->_getWorldAABB();
        const int cell = at % (side * side * side);
        const Ogre::Vector3 share((0.5f + static_cast<float>(cell % side)) / side,
                                  (0.5f + static_cast<float>(cell / side % side)) / side,
                                  (0.5f + static_cast<float>(cell / (side * side))) / side);
        Pointer{frame.root}.aim(box.getMinimum() + share * box.getSize());
        // The hovered entity is known only after the pointer has been moved, so a new point is
        // judged at the next try and not here.
        return false;
    };
    steps.add("cooking time", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        kitchen = frame.farm()->getKitchen();
        if (!kitchen)
        {
            frame.root.quit();
            return false;
        }
        Game::Interface& ui = *frame.services()->getInterface();
        keepStatusPanelAway(ui);
        Game::ManagerViewMode& camera = *frame.managerTool()->getStrategyCamera();
        camera.setScrollingEnabled(false);
        const Ogre::Vector3 house = frame.farm()->getBuilding()->getPosition();
        camera.moveTo(Ogre::Vector2(house.x, house.z), true);
        // Set again at every try until the last line of the step holds, so the farm does not leave
        // this phase of the day while the test waits for the kitchen.
        frame.state()->setDayPhase(2);
        frame.state()->setCash(1000);
        const std::string idle = TextUtils::translate("win/cooking/progress/idle");
        // Ordered with nobody in the kitchen, the meal waits for a cook, and the window says so.
        const std::string preparing = TextUtils::translate("win/cooking/progress/nocook");
        expected = {"up: " + idle,
                    "chose bread, 2 portions, 2 x 4 = 8",
                    "closed: " + idle + ", preparing bread for 2, paid 8",
                    "indicator preparing interface_icon_bread",
                    "up: " + preparing,
                    "asked: " + TextUtils::translate("win/cooking/canceldialog"),
                    "closed: " + preparing + ", kitchen ready, no meal",
                    "indicator gone"};
        // Two diners at least are needed for the two portions chosen later, and the kitchen must
        // be ready to take an order.
        return kitchen->getState() == Game::Kitchen::KS_READY && kitchen->getDinersLeft() >= 2;
    });
    steps.add("point at the kitchen", pointAtKitchen);
    steps.add("click the kitchen", [&](PlayFrame& frame) {
        if (!pointAtKitchen(frame))
            return false;
        Pointer{frame.root}.click();
        return true;
    });
    steps.add("choose bread", [&](PlayFrame& frame) {
        seen.push_back(cookingWindow(frame));
        return clickGui(frame, "cook_slot1");
    });
    steps.add("two portions", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        auto* activity = ui.getWidget("cooking")->getActivitySecure<Game::CookingActivity>();
        // One portion is taken off at each try until two are left, so the test does not depend on
        // how many the window proposes at first.
        if (activity->getPortions() > 2)
        {
            clickGui(frame, "btn_portrem");
            return false;
        }
        seen.push_back("chose " + (activity->isRecipeSelected() ? activity->getSelectedRecipe()->name : "nothing") +
                       ", " + guiText(ui, "cooking_val2") + " portions, " + guiText(ui, "cooking_val3"));
        return true;
    });
    steps.add("cook", [&](PlayFrame& frame) {
        // Two portions at 4 each cost 8, so of the 1000 set before, 992 must be left. The
        // difference is worked out right after the click, in the entry below.
        cashBefore = frame.state()->getCash();
        clickGui(frame, "btnt_cokbuy");
        seen.push_back(cookingWindow(frame) + ", " +
                       (kitchen->getState() == Game::Kitchen::KS_PREPARING ? "preparing " : "not preparing ") +
                       (kitchen->getFood() ? kitchen->getFood()->name : "nothing") + " for " +
                       std::to_string(kitchen->getPortions()) + ", paid " +
                       std::to_string(cashBefore - frame.state()->getCash()));
        return true;
    });
    steps.add("the indicator", [&](PlayFrame& frame) {
        // The manager tool's kitchen indicator shows the meal and, after a loop of its button, what the kitchen does.
        Game::Interface& ui = *frame.services()->getInterface();
        const VelGui::Element* indicator = findGuiElement(ui, "ind_cook");
        const std::string phase = guiText(ui, "btn_indcook_txt1");
        // The picture and the text need not appear together, so the step waits until both are
        // there before it records anything.
        if (!indicator || !indicator->isVisible() || phase.empty())
            return false;
        // A cook may have come by now or not, so both phases are taken as preparing. Any other
        // text is written out in full, which makes the failure tell what the indicator said.
        const bool preparing = phase == TextUtils::translate("win/cooking/progress/nocooks") ||
                               phase == TextUtils::translate("win/cooking/progress/preparing/short");
        seen.push_back(std::string("indicator ") + (preparing ? "preparing " : "says " + phase + " ") +
                       dynamic_cast<VelGui::PictureElement*>(findGuiElement(ui, "btn_indcook_food"))->getPicture());
        return true;
    });
    steps.add("point at the kitchen again", pointAtKitchen);
    steps.add("click the kitchen again", [&](PlayFrame& frame) {
        if (!pointAtKitchen(frame))
            return false;
        Pointer{frame.root}.click();
        return true;
    });
    steps.add("stop", [&](PlayFrame& frame) {
        // Recorded before the stop button is clicked, so it shows the window opened on a meal
        // already ordered, with the phase that waits for a cook.
        seen.push_back(cookingWindow(frame));
        return clickGui(frame, "btnt_cokcan");
    });
    steps.add("yes", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        seen.push_back(std::string(ui.isWindowVisible("dialog") ? "asked: " : "not asked: ") +
                       guiText(ui, "dlg_simple_txt"));
        clickGui(frame, "btnt_dlgyes");
        // The text is still the phase from before the answer: the window closes without showing
        // another. The kitchen must be ready and hold no meal within the same frame.
        seen.push_back(cookingWindow(frame) + ", kitchen " +
                       (kitchen->getState() == Game::Kitchen::KS_READY ? "ready" : "not ready") + ", " +
                       (kitchen->getFood() ? "a meal" : "no meal"));
        return true;
    });
    steps.add("the indicator goes", [&](PlayFrame& frame) {
        const VelGui::Element* indicator = findGuiElement(*frame.services()->getInterface(), "ind_cook");
        // An indicator that is missing and one that is hidden both count as gone; the step waits
        // while it is still shown.
        if (indicator && indicator->isVisible())
            return false;
        seen.push_back("indicator gone");
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    // Checked before the steps, so a farm without a kitchen is named as the reason rather than a
    // step that was not reached.
    ASSERT_TRUE(kitchen) << "the first story's farm has a kitchen\n" << game.runLog();
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, expected);
}

// The callback goes through three stages, held by the two flags: it opens the cooking window, sees
// it open in a later frame, and then asks the display to close the game. The end of the program
// has to come from that request.
TEST(CookingPlay, TheGameClosedWhileTheCookingWindowIsOpenEndsCleanly)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("cookingclose");
    bool asked = false;
    bool closed = false;
    const int result = game.run([&](PlayFrame& frame) {
        // Once the request is sent the callback touches nothing more, since the farm and the
        // interface may be on their way out. Before the window is asked for, it waits for play to
        // run.
        if (closed || (!asked && !playing(frame)))
            return;
        Game::Interface& ui = *frame.services()->getInterface();
        if (!asked)
        {
            frame.state()->setDayPhase(2);
            ui.getUIActivityFactory()->openCooking();
            asked = true;
            return;
        }
        // The window must be up by the frame after it was asked for. If it is not, the program is
        // ended without the flag for closing, and the check after the run reports it.
        if (!ui.isWindowVisible("cooking"))
        {
            frame.root.quit();
            return;
        }
        // The window's view-model reads the farm until it goes: the farm must outlast it.
        display.close(static_cast<Window>(frame.root.getWindowHandle()));
        // Set only after the request has gone out, so the flag also proves that the cooking window
        // was open when the game was told to close.
        closed = true;
    });
    EXPECT_TRUE(closed) << "the cooking window never opened\n" << game.runLog();
    // The result is the point of the test: a close request with the window open must end the run
    // as orderly as any other way out.
    EXPECT_EQ(result, 0);
}

} // namespace PlayWindowsTests
