/*
 * Tests the manager's panels at two levels: the rules for angles, pictures, row numbers and counts
 * are called directly without a scene, while the clock and the job list run on the bundled layout
 * over a built farm. For the second kind, openPanels must come first in the test. Seasons, day
 * phases and jobs are then fed in, and the result is read back from the layout's elements. Clicks
 * go the other way, from a panel's control into the farm's state or a camera glide.
 */
#include "game/design/GameEnums.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/tool/IdlingWidget.h"
#include "game/tool/JobLogWidget.h"
#include "game/tool/SelectedWorkerWidget.h"
#include "game/tool/TimeWidget.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Each case fits 120 - 30 x hours: 2.5 h gives 120 - 75 = 45, and 10 h gives 120 - 300 = -180. The
// angle is not wrapped into 0 to 360, so it is negative after 4 h.
TEST(TimeWidget, TheHandStandsAt120DegreesAtMidnightAndTurns30DegreesBackEachHour)
{
    struct Case
    {
        float hours;
        float degrees;
    };
    for (const Case& c : {Case{0.0f, 120.0f}, Case{4.0f, 0.0f}, Case{10.0f, -180.0f}, Case{2.5f, 45.0f}})
        EXPECT_FLOAT_EQ(Game::TimeWidget::handAngle(c.hours), c.degrees) << c.hours << " h";
}

TEST(TimeWidget, SpringHasAFaceOfItsOwnAndTheWeatherItsNumbersPicture)
{
    EXPECT_EQ(Game::TimeWidget::seasonPicture(0), "interface_time_bg2");
    EXPECT_EQ(Game::TimeWidget::seasonPicture(1), "interface_time_bg1");
    EXPECT_EQ(Game::TimeWidget::weatherPicture(3), "interface_time_weather3");
}

TEST(TimeWidget, TheSkipQuestionSkipsOnYesAloneAndTheRefusalDoesNothing)
{
    struct Skips : Game::SkipSeasonInterface
    {
        void skipSeason() override { ++count; }
        int count = 0;
    } skips;
    Game::CanSkipDialog question(&skips);
    question.onDialogResult(Game::DialogListener::DR_NO);
    question.onDialogResult(Game::DialogListener::DR_OK);
    EXPECT_EQ(skips.count, 0);
    question.onDialogResult(Game::DialogListener::DR_YES);
    EXPECT_EQ(skips.count, 1);
}

// The cases fit events - rows + slot, as the rows show the newest events. With 9 events over 4
// rows, slot 1 gives 9 - 4 + 1 = 6; with 3 events over 3 rows the slot is the index.
TEST(JobLogWidget, ASlotsEventCountsFromTheOldestEventShown)
{
    struct Case
    {
        int slot;
        int rows;
        std::size_t events;
        std::size_t index;
    };
    // Five live events and four rows: slot 0 holds the second oldest, slot 3 the newest.
    const Case cases[] = {{0, 4, 5, 1}, {3, 4, 5, 4}, {0, 3, 3, 0}, {2, 3, 3, 2}, {1, 4, 9, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(Game::JobLogWidget::eventIndexOfSlot(c.slot, c.rows, c.events), c.index)
            << "slot " << c.slot << " of " << c.rows << " rows over " << c.events << " events";
}

// The morale is held to -6 to 6 and then raised by 6, giving pictures 0 to 12. So -8 and -6 both
// give picture 0, and 9 gives 12 just as 6 does.
TEST(SelectedWorkerWidget, TheMoralePictureStandsSixAboveTheMoraleKeptInsideItsThirteenPictures)
{
    struct Case
    {
        int morale;
        const char* picture;
    };
    for (const Case& c :
         {Case{-8, "interface_icon_morale_0"}, Case{-6, "interface_icon_morale_0"}, Case{0, "interface_icon_morale_6"},
          Case{6, "interface_icon_morale_12"}, Case{9, "interface_icon_morale_12"}})
        EXPECT_EQ(Game::SelectedWorkerWidget::moralePicture(c.morale), c.picture) << c.morale;
}

// Going up from 0 counts as showing, not as a rise, and kNotShown is kept apart from 0 so that a
// first count of 3 is a plain number. When the count falls to 0, shownNumber still gives 1, the
// figure left on the panel as it goes.
TEST(IdlingWidget, OnlyARiseRingsTheFirstCountIsOnlyWrittenAndTheLastGoesShowingOne)
{
    using Game::IdlingWidget;
    struct Case
    {
        int last;
        int now;
        IdlingWidget::CountChange change;
        int shown;
    };
    const Case cases[] = {
        {IdlingWidget::kNotShown, 3, IdlingWidget::CC_NUMBER, 3}, // the first count after opening
        {2, 3, IdlingWidget::CC_RISE, 3},
        {3, 2, IdlingWidget::CC_NUMBER, 2},
        {1, 0, IdlingWidget::CC_HIDE, 1},
        {0, 2, IdlingWidget::CC_SHOW, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.last) + " to " + std::to_string(c.now));
        EXPECT_EQ(IdlingWidget::countChange(c.last, c.now), c.change);
        EXPECT_EQ(IdlingWidget::shownNumber(c.now), c.shown);
    }
}

/// The clock and the jobs on the main layout, under an interface that serves the farm.
class ManagerPanels : public PlayTest::FarmScene
{
protected:
    void TearDown() override
    {
        // The farm was given the interface by openPanels, so it goes first, while the interface is
        // still there. If the panels were never opened, the farm is left to the base.
        if (mpFace)
            mpFarm.reset();
        // The interface was built on the layer's gui, so the layer goes after it. The pointers
        // mpTime and mpJobs must not be used from here on.
        mpFace.reset();
        mpLayer.reset();
        FarmScene::TearDown();
    }

    // Works from the layout up: the interface needs the layer's gui, the farm is given the
    // interface, and the panels open on activities from the interface's windows. Call it once per
    // test, as Ogre refuses a second camera of the same name in a scene.
    void openPanels(Game::Farm& farm)
    {
        mpLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        Ogre::Camera* camera = mScene->createCamera("PanelsCamera");
        mpFace.reset(new Game::Interface(mpLayer->gui.get(),
                                         std::unique_ptr<Game::InterfaceView>(new UiTest::StillView(camera)), nullptr));
        farm.setInterface(mpFace.get());
        mpTime = mpLayer->bind(new Game::TimeWidget, "pnl_time");
        mpJobs = mpLayer->bind(new Game::JobLogWidget, "ind_work");
        mpTime->open(mpFace->getWindows()->getFarmCommonActivity(), false);
        mpJobs->open(jobLog(), false);
    }
    Game::JobLogActivity* jobLog() const { return mpFace->getWindows()->getJobLogActivity(); }

    bool shown(const std::string& name) const { return mpLayer->element(name)->isVisible(); }
    std::string picture(const std::string& name) const
    {
        return VelGui::toPictureElement(mpLayer->element(name))->getPicture();
    }
    std::string text(const std::string& name) const { return VelGui::toTextElement(mpLayer->element(name))->getText(); }
    /// Which slots show their row, as "0101" from slot 0.
    std::string slotsShown() const
    {
        std::string slots;
        for (int slot = 0; slot < Game::JobLogWidget::cBarNum; ++slot)
        {
            const VelGui::Element* row = mpLayer->element("ind_work_0" + std::to_string(slot));
            // A row on its way out can still be visible while a_hide plays. It is counted as gone
            // at once, so the tests need not wait for the animation.
            const bool hiding = VelGui::isElementAnimationPlaying(row, "a_hide");
            slots += row->isVisible() && !hiding ? "1" : "0";
        }
        return slots;
    }
    static std::vector<Game::JobLogRow> rows(int count)
    {
        std::vector<Game::JobLogRow> made;
        for (int i = 0; i < count; ++i)
            made.push_back(Game::JobLogRow{i, "event " + std::to_string(i), "interface_goalsalert"});
        return made;
    }

    std::unique_ptr<UiTest::BundledLayer> mpLayer;
    std::unique_ptr<Game::Interface> mpFace;
    Game::TimeWidget* mpTime = nullptr;   ///< owned by the widget manager
    Game::JobLogWidget* mpJobs = nullptr; ///< owned by the widget manager
};

TEST_F(ManagerPanels, TheClockShowsTheSeasonsFaceAndTheWeatherOnlyInSummer)
{
    openPanels(build());
    EXPECT_EQ(picture("ind_time"), "interface_time_bg2") << "the farm starts in spring";
    EXPECT_FALSE(shown("ind_time_weather"));
    EXPECT_FALSE(shown("btn_kitalert")) << "no meal alert before meal time";
    EXPECT_TRUE(shown("btn_ffwd_img"));
    EXPECT_FALSE(shown("btn_ffwd_img2"));

    mpTime->onSeasonStarted(Game::SeasonInfo{1, 3});
    EXPECT_EQ(picture("ind_time"), "interface_time_bg1");
    EXPECT_TRUE(shown("ind_time_weather"));
    EXPECT_EQ(picture("ind_time_weather"), "interface_time_weather3");
    mpTime->onSeasonStarted(Game::SeasonInfo{0, 0});
    EXPECT_EQ(picture("ind_time"), "interface_time_bg2");
    EXPECT_FALSE(shown("ind_time_weather"));

    mpTime->onDayPhaseChanged(Game::TimeWidget::kMealTimePhase);
    EXPECT_TRUE(shown("btn_kitalert"));
    mpTime->onDayPhaseChanged(Game::TimeWidget::kCookingPhase);
    EXPECT_FALSE(shown("btn_kitalert"));

    // The click travels through the farm's state and back: the state turns fast, and the panel
    // then swaps its two button pictures.
    mpTime->onControlClicked(mpTime->findControl(Game::TimeWidget::T_FAST_FORWARD));
    EXPECT_TRUE(mpFarm->getState()->isFastForward());
    EXPECT_TRUE(shown("btn_ffwd_img2")) << "the panel hears the change it asked for";
    EXPECT_FALSE(shown("btn_ffwd_img"));
    mpTime->onControlClicked(mpTime->findControl(Game::TimeWidget::T_PLAY));
    EXPECT_FALSE(mpFarm->getState()->isFastForward());
}

TEST_F(ManagerPanels, JobRowsFillFromTheTopSlotUsedDownAndAnEmptyLogHidesThemAll)
{
    openPanels(build());
    EXPECT_EQ(slotsShown(), "0000");
    mpJobs->onJobLogChanged(rows(4));
    EXPECT_EQ(slotsShown(), "1111");
    // Rows come newest first but slots run oldest first, so row i of 3 goes to slot 2 - i: row 0
    // to slot 2, row 2 to slot 0.
    mpJobs->onJobLogChanged(rows(3));
    EXPECT_EQ(slotsShown(), "1110") << "slot 3 was in use and goes";
    EXPECT_EQ(text("ind_work_val_02"), "event 0") << "the newest in the highest slot used";
    EXPECT_EQ(text("ind_work_val_00"), "event 2") << "the oldest in slot 0";
    // A row out of use must stop taking clicks as well as disappear, so the control is checked
    // apart from the picture.
    EXPECT_FALSE(mpJobs->findControl(3)->isEnabled());
    EXPECT_TRUE(mpJobs->findControl(2)->isEnabled());
    mpJobs->onJobLogChanged(rows(0));
    EXPECT_EQ(slotsShown(), "0000");
    for (int slot = 0; slot < Game::JobLogWidget::cBarNum; ++slot)
        EXPECT_FALSE(mpJobs->findControl(slot)->isEnabled()) << slot;
}

TEST_F(ManagerPanels, WithFiveLiveEventsEachRowGoesToItsOwnEvent)
{
    openPanels(build());
    std::vector<Ogre::Vector2> glides;
    jobLog()->setCameraGlide([&glides](const Ogre::Vector2& at) { glides.push_back(at); });
    // The x coordinate carries the event's number, so a glide to (1, 0) means event 1.
    for (int event = 0; event < 5; ++event)
        jobLog()->onJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2(static_cast<float>(event), 0.0f));
    // Without all four rows the clicks below would prove nothing. Slot 0 should reach event 5 - 4
    // + 0 = 1 and slot 3 event 4, which leaves event 0 without a row.
    ASSERT_EQ(mpJobs->getRowsShown(), Game::JobLogWidget::cBarNum);
    for (int slot = 0; slot < Game::JobLogWidget::cBarNum; ++slot)
        mpJobs->onControlClicked(mpJobs->findControl(slot));
    // The oldest of the five is not shown: slot 0 is the second oldest, slot 3 the newest.
    EXPECT_EQ(glides, (std::vector<Ogre::Vector2>{Ogre::Vector2(1, 0), Ogre::Vector2(2, 0), Ogre::Vector2(3, 0),
                                                  Ogre::Vector2(4, 0)}));
}

} // namespace
