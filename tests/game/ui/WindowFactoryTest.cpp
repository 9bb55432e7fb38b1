#include "game/play/Farm.h"
#include "game/play/ToolModeType.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/Interface.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/ToolMode.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/ui/TestWindows.h"

#include <gtest/gtest.h>

#include <OgreCamera.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <memory>
#include <string>

using namespace Game;

namespace
{

/// A tool that does nothing: the interface is active only over one.
class IdleTool : public ToolMode
{
public:
    int getType() const override { return TM_PLAN; }
};

/// The farm of the first story with the in-game interface over a real GUI platform and test windows.
class WindowFactoryTest : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        // The test windows draw with the gallery's atlas.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceExistsInAnyGroup(GuiTest::kAtlas))
            groups.addResourceLocation(kGuiFolder, "FileSystem", Ogre::RGN_DEFAULT);
        camera = mScene->createCamera("WindowFactoryCamera");
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, mScene));
        gui->setSceneNode(mScene->getRootSceneNode()->createChildSceneNode());
        face.reset(new Interface(gui.get(), std::unique_ptr<InterfaceView>(new UiTest::StillView(camera)), nullptr));
    }
    void TearDown() override
    {
        // The farm lets go of the interface before either goes.
        mpFarm.reset();
        face.reset();
        gui.reset();
        FarmScene::TearDown();
    }

    /// Builds the farm and gives it the interface, which makes the factory for it.
    UIActivityFactoryImpl& farmWindows()
    {
        build().setInterface(face.get());
        UIActivityFactoryImpl* windows = face->getWindows();
        EXPECT_TRUE(windows != nullptr);
        EXPECT_EQ(face->getUIActivityFactory(), windows);
        return *windows;
    }

    UiTest::TestWindow* addWindow(const std::string& name) { return UiTest::addTestWindow(*gui, name, true); }

    const std::string kGuiFolder = OrvalenTest::dataDir() + "/ui/interface";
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
    EXPECT_EQ(dialog->log, (std::vector<std::string>{"open"}));

    // The outcome windows tell the executor whether they opened, so it can take their default.
    EXPECT_FALSE(windows.openScenarioCompleted());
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
    jobInfo->open(common, false);
    dialog->open(new DialogActivity(0, "stays", nullptr), true);

    windows.toggleRank(common);
    EXPECT_TRUE(rank->isShown());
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
    mpFarm.reset();
    EXPECT_FALSE(status->isShown());
    EXPECT_EQ(status->getActivity(), nullptr);
    EXPECT_EQ(face->getWindows(), nullptr);
    EXPECT_EQ(face->getUIActivityFactory(), nullptr);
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

} // namespace
