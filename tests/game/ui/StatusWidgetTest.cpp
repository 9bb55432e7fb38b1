// The HUD's status panel on the layout the game ships, over a farm built
// headless: what it shows, what it marks and the cash sounds.

#include "game/play/Farm.h"
#include "game/play/HudWidgets.h"
#include "game/play/ScenarioState.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/IncomeWidgetImpl.h"
#include "game/ui/Interface.h"
#include "game/ui/StatusWidgetImpl.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Control.h"
#include "gui/TextUtils.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::StatusWidgetImpl;

/// The panel on the main layout over the fixture's farm, with the sounds it asks for written down.
class StatusWidgetTest : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        // The recording device is built on mPlayed, so each sound the manager asks it to play ends
        // up there as text that a test can compare.
        mpHost->getSoundManager().init(
            mConfig, OrvalenTest::dataDir() + "/",
            std::unique_ptr<SoundEngine::Device>(new PlayTest::RecordingSoundDevice(mPlayed)));
    }
    void TearDown() override
    {
        // The panel goes before the fixture's own teardown, because its layer was built on mScene
        // and the farm still points at the interface.
        closePanel();
        FarmScene::TearDown();
    }

    /** The panel bound on the main layout, under an interface that serves the
        farm, opened on the farm's common activity as the interface opens it. */
    void openPanel(Game::Farm& farm)
    {
        // Closing first lets a test open the panel again. While an interface is up this also
        // resets mpFarm, so a farm held there must be built after closePanel(), never while an
        // earlier panel is open, or the reference passed in would dangle.
        closePanel();
        mpLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        // Ogre refuses a second camera of the same name in one scene, and closePanel() leaves the
        // old cameras in place, so the name carries a running number.
        Ogre::Camera* camera = mScene->createCamera("StatusCamera" + std::to_string(++mCameras));
        mpFace.reset(new Game::Interface(mpLayer->gui.get(),
                                         std::unique_ptr<Game::InterfaceView>(new UiTest::StillView(camera)), nullptr));
        farm.setInterface(mpFace.get());
        mpPanel = mpLayer->bind(new StatusWidgetImpl(*mpFace), "ind_status");
        mpPanel->open(mpFace->getWindows()->getFarmCommonActivity(), false);
        // The panel comes in first: its coming in drives every animation under it.
        mpLayer->frames(20, 0.05f);
        // The 20 frames above cover one second of coming in. Clearing here keeps any sound asked
        // for during it out of the test's expectations.
        mPlayed.clear();
    }
    /// The farm lets go of the interface, the interface of the GUI.
    void closePanel()
    {
        // The farm was given a raw pointer to the interface, so it goes first. With no interface
        // up the farm is left alone, which is what lets a test build a farm and then pass it to
        // openPanel().
        if (mpFace)
            mpFarm.reset();
        // The interface was given the layer's GUI as a raw pointer, so it must be gone before the
        // layer is.
        mpFace.reset();
        mpLayer.reset();
        mpPanel = nullptr;
    }
    // Calls the panel's click handler directly with the control of that tag, so no mouse position
    // or hit test is involved.
    void click(int tag) { mpPanel->onControlClicked(mpPanel->findControl(tag)); }

    bool shown(const std::string& name) const { return mpLayer->element(name)->isVisible(); }
    std::string text(const std::string& name) const { return VelGui::toTextElement(mpLayer->element(name))->getText(); }

    Game::AppConfig mConfig;
    std::vector<std::string> mPlayed;
    std::unique_ptr<UiTest::BundledLayer> mpLayer;
    std::unique_ptr<Game::Interface> mpFace;
    StatusWidgetImpl* mpPanel = nullptr; ///< owned by the widget manager
    int mCameras = 0;
};

} // namespace

TEST(StatusWidgetSound, AGainRingsTheCashSoundOfItsSize)
{
    struct Case
    {
        int gain;
        const char* file;
    };
    // The values sit on the edges of the bands: 1 to 14 takes the first sound, 15 to 49 the
    // second, 50 to 99 the third, and 100 goes back to the first.
    const Case cases[] = {{1, "ui/income_1.ogg"},  {14, "ui/income_1.ogg"}, {15, "ui/income_2.ogg"},
                          {49, "ui/income_2.ogg"}, {50, "ui/income_3.ogg"}, {99, "ui/income_3.ogg"},
                          {100, "ui/income_1.ogg"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(Game::incomeSoundFile(c.gain), c.file);
        EXPECT_TRUE(std::ifstream(OrvalenTest::dataDir() + "/sounds/" + c.file).good()) << "generated";
    }
}

TEST_F(StatusWidgetTest, ItShowsTheCashAndRankAndOnlyAScenarioWithGoalsHasTheGoalsButton)
{
    struct Case
    {
        const char* scenario;
        bool goals;
    };
    for (const Case& c : {Case{"greenvale_1", true}, Case{"meadow_sandbox", false}})
    {
        SCOPED_TRACE(c.scenario);
        // The old panel is closed before the next farm is built, since openPanel() would otherwise
        // reset the farm along with the old interface.
        closePanel();
        Game::Farm& farm = freshFarm(c.scenario);
        Game::ScenarioState& state = *farm.getState();
        // The cash is set before the panel opens, so the text checked below has to come from what
        // the panel reads on opening, not from a change it hears.
        state.setCash(1234567);
        openPanel(farm);
        EXPECT_EQ(text("ind_status_val1"), "1 234 567");
        EXPECT_EQ(text("ind_status_val2"), std::to_string(state.getRank()));
        EXPECT_TRUE(shown("btn_indrank"));
        EXPECT_TRUE(shown("btn_indmoney"));
        EXPECT_EQ(shown("btn2_goals"), c.goals);
        EXPECT_EQ(mpLayer->playing("ind_status_mon"), "a_idle");

        // In a scenario without goals the notice must leave the mark hidden, just as the goals
        // button is.
        mpPanel->onGoalAdded(nullptr);
        EXPECT_EQ(shown("ind_status_goala"), c.goals) << "a new goal";
        if (c.goals)
        {
            EXPECT_EQ(mpLayer->playing("ind_status_goala"), "a_alert");
            mpPanel->onGoalFinished(nullptr);
            EXPECT_TRUE(shown("ind_status_goalc"));
            EXPECT_EQ(mpLayer->playing("ind_status_goalc"), "a_actove");
            // 100 frames of 0.05 s make 5 s, enough for the finished mark's animation to run out
            // and take the mark with it.
            mpLayer->frames(100, 0.05f);
            EXPECT_FALSE(shown("ind_status_goalc")) << "the finished mark goes with its animation";
            click(StatusWidgetImpl::T_GOALS);
            EXPECT_FALSE(shown("ind_status_goala")) << "the goals seen";
            EXPECT_EQ(mpLayer->playing("ind_status_goala"), "");
        }
    }
}

TEST_F(StatusWidgetTest, TheCashFollowsTheFarmAndAGainRingsWhileALossOnlyShakesTheIcon)
{
    Game::Farm& farm = build();
    Game::ScenarioState& state = *farm.getState();
    openPanel(farm);
    struct Case
    {
        int delta;
        const char* sound; ///< "" for none
        const char* animation;
    };
    // These are the same bands as incomeSoundFile() gives, now through the panel. The device
    // writes the path with a backslash, so "ui/income_1.ogg" is expected as "ui\income_1.ogg"
    // after "play".
    const Case cases[] = {{14, "play ui\\income_1.ogg", "a_change"},
                          {15, "play ui\\income_2.ogg", "a_change"},
                          {99, "play ui\\income_3.ogg", "a_change"},
                          {100, "play ui\\income_1.ogg", "a_change"},
                          {-20, "", "a_change2"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        mPlayed.clear();
        // A loss goes through spendCash() as a positive amount: -20 becomes a spending of 20.
        if (c.delta > 0)
            state.addIncome(Game::C_GRAIN, c.delta);
        else
            state.spendCash(-c.delta, 0);
        EXPECT_EQ(text("ind_status_val1"), TextUtils::formatThousands(state.getCash()));
        EXPECT_EQ(mpLayer->playing("ind_status_mon"), c.animation);
        // The whole list is compared, so a gain must ring exactly once and a loss must leave the
        // list empty.
        EXPECT_EQ(mPlayed, c.sound[0] ? std::vector<std::string>{c.sound} : std::vector<std::string>{});
    }

    state.addRankPoints(5);
    EXPECT_EQ(mpLayer->playing("ind_status_rpa"), "a_change");

    // Closed, the panel no longer hears the farm.
    const std::string before = text("ind_status_val1");
    // The 500 added after closing would change the text if the panel were still listening, so an
    // unchanged text shows that it has let go of the farm.
    mpPanel->close();
    state.addIncome(Game::C_GRAIN, 500);
    EXPECT_EQ(text("ind_status_val1"), before);
}

TEST_F(StatusWidgetTest, TheScenarioReachesTheHudThroughTheInterfaceAndAGoalAddedWhileClosedWaits)
{
    Game::Farm& farm = build();
    openPanel(farm);
    auto* income = mpLayer->bind(new Game::IncomeWidgetImpl(mpFace->getWorldGuiRegistry()), "ind_income");
    // The calls below go through the PlayInterface base, so they reach the widgets by its getters
    // and not by the pointers the test holds.
    Game::PlayInterface& play = *mpFace;
    EXPECT_EQ(play.getStatusWidget(), static_cast<Game::StatusWidget*>(mpPanel));
    // This is an ASSERT because the next lines call through the pointer.
    ASSERT_EQ(play.getIncomeWidget(), static_cast<Game::IncomeWidget*>(income));
    play.getIncomeWidget()->showMoney(-25, Ogre::Vector3(1, 0, 1));
    play.getIncomeWidget()->showPoints(3, Ogre::Vector3(1, 0, 1));
    EXPECT_EQ(text("ind_status_g1val"), TextUtils::formatThousands(-25));
    EXPECT_EQ(text("ind_status_r1val"), TextUtils::formatThousands(3));
    EXPECT_TRUE(shown("ind_status_g1"));
    // Money and points take rows of their own: the points fill the r1 row and leave the second
    // money row unused.
    EXPECT_FALSE(shown("ind_status_g2"));
    EXPECT_EQ(mpFace->getWorldGuiRegistry().getEntries().size(), 2u);

    mpPanel->close();
    // The notice arrives while the panel is closed. It must be remembered, because opening the
    // panel again is all that happens before the mark is expected with its alert running.
    play.getStatusWidget()->onGoalAdded(nullptr);
    EXPECT_FALSE(shown("ind_status_goala")) << "not while the panel is closed";
    mpPanel->open(mpFace->getWindows()->getFarmCommonActivity(), false);
    EXPECT_TRUE(shown("ind_status_goala"));
    EXPECT_EQ(mpLayer->playing("ind_status_goala"), "a_alert");
}

TEST_F(StatusWidgetTest, TheRankButtonTogglesTheRankWindowOnThePanelsViewModel)
{
    Game::Farm& farm = build();
    openPanel(farm);
    // The test window is registered under the name "rank", which is how the button finds it. The
    // first click opens it on the panel's own activity and the second closes it.
    UiTest::TestWindow* rank = UiTest::addTestWindow(*mpLayer->gui, "rank", true);
    click(StatusWidgetImpl::T_RANK);
    EXPECT_TRUE(rank->isShown());
    EXPECT_EQ(rank->getActivity(), mpPanel->getActivity());
    click(StatusWidgetImpl::T_RANK);
    EXPECT_FALSE(rank->isShown());
    // The goals and finance windows are not made yet: their buttons open nothing.
    click(StatusWidgetImpl::T_FINANCE);
    click(StatusWidgetImpl::T_GOALS);
    EXPECT_TRUE(mpPanel->isShown());
}
