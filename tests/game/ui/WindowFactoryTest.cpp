#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/ui/CharacterInfoActivity.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/HireActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/NewSeasonWidget.h"
#include "game/ui/SelectionTool.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/ui/ToolMode.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/TextUtils.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreCamera.h>
#include <OgreSceneManager.h>

#include <functional>
#include <memory>
#include <string>

using namespace Game;

namespace
{

/// A tool that does nothing: the interface is active only over one.
class IdleTool : public ToolMode
{
public:
    // Must be the type that the status panel test passes to setToolMode(), since that is how the
    // registered tool is picked.
    int getType() const override { return TM_PLAN; }
};

/// The farm of the first story with the in-game interface over a real GUI platform and test windows.
class WindowFactoryTest : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        // Runs first because the camera and the platform below are both built on mScene, which the
        // base fixture provides.
        FarmScene::SetUp();
        OrvalenTest::findInterfaceAtlases();
        camera = mScene->createCamera("WindowFactoryCamera");
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, mScene));
        gui->setSceneNode(mScene->getRootSceneNode()->createChildSceneNode());
        face.reset(new Interface(gui.get(), std::unique_ptr<InterfaceView>(new UiTest::StillView(camera)), nullptr));
    }
    void TearDown() override
    {
        // The farm lets go of the interface before either goes.
        mpFarm.reset();
        // The interface was built on a raw pointer to the platform, so it goes before gui, and
        // both go before the base fixture takes down the scene they were made in.
        face.reset();
        gui.reset();
        FarmScene::TearDown();
    }

    /// Builds the farm and gives it the interface, which makes the factory for it.
    UIActivityFactoryImpl& farmWindows()
    {
        // The returned reference is good only as long as the farm: resetting mpFarm destroys the
        // factory, and getWindows() is null from then on.
        build().setInterface(face.get());
        UIActivityFactoryImpl* windows = face->getWindows();
        EXPECT_TRUE(windows != nullptr);
        EXPECT_EQ(face->getUIActivityFactory(), windows);
        return *windows;
    }

    // The name is what the factory finds the window by, so it has to match exactly. A window that
    // a test leaves out is one the factory cannot open.
    UiTest::TestWindow* addWindow(const std::string& name) { return UiTest::addTestWindow(*gui, name, true); }

    // Created by the scene manager, which owns it, so TearDown() does not delete it.
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
    std::unique_ptr<Interface> face;
};

TEST_F(WindowFactoryTest, AWindowThatIsUpKeepsWhatItShowsAndAWindowNotMadeOpensNothing)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* dialog = addWindow("dialog");

    windows.openDialog(0, "first", nullptr);
    ASSERT_TRUE(dialog->isShown());
    // The second view-model is dropped (the sanitizer build sees it freed), never handed to the window.
    windows.openDialog(1, "second", nullptr);
    const DialogActivity* shown = dialog->getActivitySecure<DialogActivity>();
    EXPECT_EQ(shown->getText(), "first");
    EXPECT_EQ(shown->getMode(), 0);
    // A single "open" shows that the second call was refused outright; closing and reopening with
    // the old text would have logged more.
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"open"}));

    // The outcome windows tell the executor whether they opened, so it can take their default.
    EXPECT_FALSE(windows.openScenarioCompleted());
    // Neither outcome window has been added yet, so false here means there is no window to open.
    // Below, the second openScenarioFailed() returns false for the other reason: its window exists
    // but is already up.
    EXPECT_FALSE(windows.openEndOfYear(mpFarm->getState()->getThisYear(), mpFarm->getState()->getYearComparison()));
    addWindow("scenario_fail");
    EXPECT_TRUE(windows.openScenarioFailed());
    EXPECT_FALSE(windows.openScenarioFailed());
}

TEST_F(WindowFactoryTest, TheRankToggleClosesTheOtherInfoWindowsAndShowsTheHudsViewModel)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* rank = addWindow("rank");
    UiTest::TestWindow* jobInfo = addWindow("job_info");
    UiTest::TestWindow* dialog = addWindow("dialog");
    FarmCommonActivity* common = windows.getFarmCommonActivity();
    ASSERT_TRUE(common != nullptr);
    // Both windows are opened directly, not through the factory, so that toggleRank() meets one
    // window it should close and one it should leave alone.
    jobInfo->open(common, false);
    dialog->open(new DialogActivity(0, "stays", nullptr), true);

    windows.toggleRank(common);
    EXPECT_TRUE(rank->isShown());
    // The same object, not an equal one: the rank window borrows the factory's shared view-model
    // instead of getting its own.
    EXPECT_EQ(rank->getActivity(), common);
    EXPECT_FALSE(jobInfo->isShown());
    EXPECT_TRUE(dialog->isShown()) << "only info windows are closed";

    windows.toggleRank(common);
    EXPECT_FALSE(rank->isShown());
}

TEST_F(WindowFactoryTest, TheStatusPanelShowsTheFarmWhileActiveAndLetsGoOfItWhenTheFarmGoes)
{
    UiTest::TestWindow* status = addWindow("status");
    UIActivityFactoryImpl& windows = farmWindows();
    ASSERT_TRUE(windows.getJobLogActivity() != nullptr);
    // The order matters: the tool is registered, then chosen, and only then can setActive(true)
    // below take effect.
    face->registerTool(std::unique_ptr<ToolMode>(new IdleTool));
    face->setToolMode(TM_PLAN, 0, nullptr, nullptr);

    face->setActive(true);
    EXPECT_TRUE(status->isShown());
    EXPECT_EQ(status->getActivity(), windows.getFarmCommonActivity());
    face->setActive(false);
    EXPECT_FALSE(status->isShown());

    // The farm going takes the factory and its view-models with it; the panel shown on them closes first.
    face->setActive(true);
    ASSERT_TRUE(status->isShown());
    // The windows reference dangles after this line, so the remaining checks go through face and
    // the status window, which both outlive the farm.
    mpFarm.reset();
    EXPECT_FALSE(status->isShown());
    EXPECT_EQ(status->getActivity(), nullptr);
    EXPECT_EQ(face->getWindows(), nullptr);
    EXPECT_EQ(face->getUIActivityFactory(), nullptr);
}

/// The manager tool's selection as the info windows' view-models read it: a worker, or nobody.
class FixedSelection : public SelectionTool
{
public:
    // Returns whatever the test last put in worker; null stands for nobody selected, and the
    // traits below follow it.
    Worker* getSelectedWorker() const override { return worker; }
    CharacterTraits* getSelectedWorkerTraits() const override { return worker ? worker->getTraits() : nullptr; }
    // Ignores both flags and reports success for a null worker too, which amounts to clearing the
    // selection.
    bool selectWorker(Worker* w, bool, bool) override
    {
        worker = w;
        return true;
    }
    void focusSelectedWorker() override {}
    Animal* getSelectedAnimal() const override { return nullptr; }
    void selectAnimal(Animal*) override {}
    void focusSelectedAnimal() override {}
    void startMovingSelectedAnimal() override {}
    bool orderToWorkplace(Worker*, Workplace*) override { return false; }

    Worker* worker = nullptr;
};

TEST_F(WindowFactoryTest, TheJobWindowTogglesForItsJobReopensForAnotherAndSparesTheSelectionsWindows)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* jobInfo = addWindow("job_info");
    UiTest::TestWindow* rank = addWindow("rank");
    UiTest::TestWindow* character = addWindow("character_info");
    UiTest::TestWindow* animal = addWindow("animal_info");
    FixedSelection tool;
    Job sowing(W_SOW_FIELD);
    Job harvest(W_HARVEST_ORCHARD);
    FarmCommonActivity* common = windows.getFarmCommonActivity();
    // Three windows are up before the job window opens, but only rank belongs to the group that
    // gives way to it.
    rank->open(common, false);
    character->open(common, false);
    animal->open(common, false);

    windows.openJobInfo(&tool, &sowing);
    ASSERT_TRUE(jobInfo->isShown());
    EXPECT_EQ(jobInfo->getActivitySecure<JobInfoActivity>()->getJob(), &sowing);
    EXPECT_FALSE(rank->isShown()) << "one of the rank, goals, finance, job and tile-content windows at a time";
    EXPECT_TRUE(character->isShown()) << "the selection's windows stay";
    EXPECT_TRUE(animal->isShown());

    windows.openJobInfo(&tool, &harvest);
    ASSERT_TRUE(jobInfo->isShown());
    EXPECT_EQ(jobInfo->getActivitySecure<JobInfoActivity>()->getJob(), &harvest);
    // The middle "close" shows that a different job is not swapped into the open window: the
    // window closes and opens again on a new view-model.
    EXPECT_EQ(jobInfo->log, (std::vector<std::string>{"open", "close", "open"}));

    windows.openJobInfo(&tool, &harvest);
    EXPECT_FALSE(jobInfo->isShown()) << "the same job again closes it";
    // A null job is a caller's error and has to trip the assertion on pJob; it is not treated as a
    // request to close the window.
    EXPECT_ASSERTION(windows.openJobInfo(&tool, nullptr), "pJob");
}

TEST_F(WindowFactoryTest, TheTileContentWindowTogglesForItsContentAndReopensForAnother)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* tileWindow = addWindow("tile_content");
    UiTest::TestWindow* rank = addWindow("rank");
    // A new farm's wild land gives the contents to click.
    mpBuilder->startUp();
    const TileContentManager::PlanList& plans = mpFarm->getTileContentManager()->getPlans();
    // With two plans or more, front() and back() are different entries, which the reopening steps
    // below depend on.
    ASSERT_GE(plans.size(), 2u);
    TileContent* first = plans.front()->getContent();
    TileContent* second = plans.back()->getContent();
    rank->open(windows.getFarmCommonActivity(), false);
    // Folds two facts into one pointer: null means the window is closed, anything else is the
    // content it shows. The view-model is read only while the window is up.
    const auto shownContent = [&] {
        return tileWindow->isShown() ? tileWindow->getActivitySecure<TileContentInfoActivity>()->getTarget() : nullptr;
    };

    // Each click in turn, and what the window shows after it.
    const struct
    {
        TileContent* clicked;
        TileContent* shown;
    } clicks[] = {{first, first}, {first, nullptr}, {first, first}, {second, second}, {second, nullptr}};
    // Iterates by reference because the message works out the click's number from the element's
    // address in the array; a copy would give a meaningless number.
    for (const auto& click : clicks)
    {
        windows.toggleTileContentInfo(click.clicked);
        EXPECT_EQ(shownContent(), click.shown) << "after " << (&click - clicks + 1) << " clicks";
    }
    // Five clicks log six entries, because the fourth lands on another content while the window is
    // up: it closes on the first and opens on the second.
    EXPECT_EQ(tileWindow->log, (std::vector<std::string>{"open", "close", "open", "close", "open", "close"}));
    EXPECT_FALSE(rank->isShown()) << "one of the info windows at a time";
}

TEST_F(WindowFactoryTest, TheCharacterWindowTogglesOverTheSelectedWorkerAndNeverOpensOnNobody)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* character = addWindow("character_info");
    FixedSelection tool;

    // The tool's worker is still null here, so the toggle must do nothing even though the window
    // exists.
    windows.toggleCharacterInfo(&tool);
    EXPECT_FALSE(character->isShown()) << "nobody selected";

    mpBuilder->startUp();
    mpFarm->getState()->introduceCharacters();
    ASSERT_FALSE(mpFarm->getWorkManager()->getWorkers().empty());
    // The assertion above keeps front() off an empty list; the farm has to be started and its
    // characters introduced before there is a worker to select.
    tool.worker = mpFarm->getWorkManager()->getWorkers().front();
    windows.toggleCharacterInfo(&tool);
    ASSERT_TRUE(character->isShown());
    // The view-model is tied to the selection tool itself, so the check compares the tool's
    // address and not the worker.
    EXPECT_EQ(character->getActivitySecure<CharacterInfoActivity>()->getTool(), &tool);
    windows.toggleCharacterInfo(&tool);
    EXPECT_FALSE(character->isShown());
}

TEST_F(WindowFactoryTest, TheYearEndOpensTheStatisticsWindowModalOnTheYearsBooks)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* statistics = addWindow("EoY");
    const ScenarioState& state = *mpFarm->getState();
    EXPECT_TRUE(windows.openEndOfYear(state.getThisYear(), state.getYearComparison()));
    EXPECT_TRUE(statistics->isShown());
    EXPECT_TRUE(statistics->isModal());
    EXPECT_TRUE(statistics->getActivitySecure<EndOfYearActivity>() != nullptr);
    EXPECT_FALSE(windows.openEndOfYear(state.getThisYear(), state.getYearComparison())) << "it is up already";
}

TEST_F(WindowFactoryTest, TheSeasonBannerGoesAtOnceWhenAnOutcomeWindowOpens)
{
    UIActivityFactoryImpl& windows = farmWindows();
    NewSeasonWidget* banner = UiTest::addSeasonBanner(*gui);
    const ScenarioState& state = *mpFarm->getState();
    struct Case
    {
        const char* window;
        // Kept as a callable so that the opening happens inside the loop, after that case's window
        // has been added and the banner shown.
        std::function<bool()> open;
    };
    // A goal reached in the first seconds of spring opens its window while the banner still shows.
    const Case cases[] = {
        {"scenario_complete", [&] { return windows.openScenarioCompleted(); }},
        {"scenario_fail", [&] { return windows.openScenarioFailed(); }},
        {"EoY", [&] { return windows.openEndOfYear(state.getThisYear(), state.getYearComparison()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        UiTest::TestWindow* outcome = addWindow(c.window);
        windows.showNewSeason(true);
        // Without this check a banner that never appeared would pass the tests for its
        // disappearance below.
        ASSERT_TRUE(banner->isShown());
        ASSERT_TRUE(c.open());
        EXPECT_TRUE(outcome->isModal());
        EXPECT_FALSE(banner->isShown());
        EXPECT_FALSE(banner->getRootElement()->isVisible()) << "not even fading out over the window";
        // Closed so that the next case starts with no outcome window up and the banner can show
        // again.
        outcome->close();
    }

    // A window that is not modal (an info window) leaves the banner be.
    addWindow("tool_manager_goals");
    windows.showNewSeason(false);
    windows.toggleGoals();
    EXPECT_TRUE(banner->isShown());
}

} // namespace

TEST_F(WindowFactoryTest, AClickedLabourerOpensTheHireWindowOnHisOffer)
{
    UIActivityFactoryImpl& windows = farmWindows();
    UiTest::TestWindow* hire = addWindow("hire");
    GuestManager& guests = *mpFarm->getGuestManager();
    // Guests may already be there after the build. If not, the scenario's labourer grades are
    // registered first, as spawnGuests() needs grades to draw from; the scenario keeps ownership
    // and only raw pointers are passed.
    if (guests.getGuests().empty())
    {
        for (const auto& grade : mpFarm->getScenario().getLabourerGrades())
            guests.addGrade(grade.get());
        guests.spawnGuests();
    }
    ASSERT_FALSE(guests.getGuests().empty());
    Guest* guest = guests.getGuests().front().get();

    windows.openHire(guest);
    ASSERT_TRUE(hire->isShown());
    EXPECT_TRUE(hire->isModal());
    EXPECT_EQ(hire->getActivitySecure<HireActivity>()->getWage(), guest->getWage());
    // Unlike the info windows, this one does not toggle: a second call for the same guest neither
    // closes it nor reopens it, so the log stays at one "open".
    windows.openHire(guest);
    EXPECT_EQ(hire->log, (std::vector<std::string>{"open"})) << "the window up keeps its offer";
}

TEST_F(WindowFactoryTest, TheKitchenOpensTheCookingWindowOnlyFromCookingTimeWhileAMealIsStillWanted)
{
    UIActivityFactoryImpl& windows = farmWindows();
    mpBuilder->startUp();
    mpFarm->getState()->introduceCharacters();
    UiTest::TestWindow* dialog = addWindow("dialog");
    UiTest::TestWindow* cooking = addWindow("cooking");
    const Kitchen& kitchen = *mpFarm->getKitchen();
    // The starting point for the table below: with no diners counted, phase 1 must answer that
    // cooking is done.
    ASSERT_EQ(kitchen.getDinersLeft(), 0) << "nobody has been counted before the day's cooking time";

    struct Case
    {
        int phase;
        const char* opens; ///< "cooking", or the message's key
    };
    // The cooking time counts the diners; calling the meal off goes back to phase 1 with them still waiting.
    const Case cases[] = {{0, "win/cooking/early"}, {1, "win/cooking/done"}, {2, "cooking"},
                          {3, "cooking"},           {1, "cooking"},          {0, "win/cooking/early"}};
    // The rows build on one another and cannot be reordered. Phase 1 comes twice: in the second
    // row no diners are counted, so the message opens; in the fifth, phase 2 has counted them and
    // the cooking window opens. The last row shows that phase 0 refuses even with diners still
    // waiting.
    for (const Case& c : cases)
    {
        SCOPED_TRACE("phase " + std::to_string(c.phase));
        mpFarm->getState()->setDayPhase(c.phase);
        windows.openCooking();
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(c.opens) == "cooking")
        {
            EXPECT_FALSE(dialog->isShown());
            ASSERT_TRUE(cooking->isShown());
            EXPECT_TRUE(cooking->isModal());
            // The window starts from the number still to be fed, read from the kitchen after the
            // phase change.
            EXPECT_EQ(cooking->getActivitySecure<CookingActivity>()->getPortions(), kitchen.getDinersLeft());
            cooking->close();
            continue;
        }
        EXPECT_FALSE(cooking->isShown());
        ASSERT_TRUE(dialog->isShown());
        const DialogActivity* message = dialog->getActivitySecure<DialogActivity>();
        EXPECT_EQ(message->getMode(), DialogActivity::DM_MESSAGE);
        // The table holds the translation key, while the dialog carries the text already
        // translated.
        EXPECT_EQ(message->getText(), TextUtils::translate(c.opens));
        EXPECT_EQ(message->getListener(), nullptr);
        // Has to close before the next row: a dialog left up keeps its first text, and the next
        // row's checks would read the old message.
        dialog->close();
    }
}
