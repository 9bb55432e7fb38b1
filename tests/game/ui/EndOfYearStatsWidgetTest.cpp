// The end-of-year statistics window on the layout the game ships, headless:
// what it shows, the grades' order and sounds, and the buttons that wait for
// the year-end save.

#include "game/core/Input.h"
#include "game/play/FiscalYear.h"
#include "game/play/ScenarioState.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "gui/TextUtils.h"
#include "qor/QorFile.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/ui/HudLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::EndOfYearStatsWidget;

// Length of one simulated frame in seconds. Waits are run in whole frames of this size, so a wait
// ends up to a frame later than asked.
const float kFrame = 0.05f;

/// The window on the windows' layout over a scenario state of its own, with the sounds it asks for written down.
class EndOfYearStatsWidgetTest : public PlayTest::PlayFixture
{
protected:
    // Builds from the bottom up: the scene first, then the host and the layer that are given it,
    // and last the widget bound into that layer. TearDown undoes this in reverse.
    void SetUp() override
    {
        PlayFixture::SetUp();
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        // The recording device writes into mPlayed, which is how the tests can count the sounds
        // the window asked for.
        mpHost->getSoundManager().init(
            mConfig, OrvalenTest::dataDir() + "/",
            std::unique_ptr<SoundEngine::Device>(new PlayTest::RecordingSoundDevice(mPlayed)));
        mpLayer.reset(new UiTest::BundledLayer(mScene, &mLanguage, "ui/interface/interface_windows",
                                               {"interface_main.dds", "interface_windows.dds", "interface_portraits"}));
        mpWidget = mpLayer->bind(new EndOfYearStatsWidget(), "yearend");
        // The figures agree with each other: grains are the only revenue, so incomes are 1250, and
        // 1250 - 300 gives the result of 950.
        year.grains = 1250;
        year.incomes = 1250;
        year.outcomes = 300;
        year.result = 950;
        // Three different grades, so a picture on the wrong element is noticed.
        year.growthGrade = 1;
        year.harvestGrade = 4;
        year.happinessGrade = 5;
        // Difference, ratio and whether the ratio counts. Group 0 rises and group 1 falls, which
        // gives the rows one figure of each sign; the ratio 1.25 is shown as 125%.
        comparison.groups[0] = {250, 1.25f, true};
        comparison.groups[1] = {-40, -0.5f, true};
        // Zero, a rise and a fall, so the totals meet each sign. Zero counts as not negative and
        // is written "+0".
        comparison.incomes.difference = 0;
        comparison.outcomes.difference = 5;
        comparison.result.difference = -5;
    }

    // The layer goes before the host and both before the scenes are cleared, because both were
    // built on mScene. The base fixture comes last, as it was set up first.
    void TearDown() override
    {
        mpLayer.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }

    /// A one-year scenario past its first year's end: over and completed when `completed`, else with years to go.
    Game::ScenarioState& stateAfterAYear(bool completed)
    {
        // The scenario text has a length of 3, which is replaced by 1 for the completed case.
        // After one year played, the other case still has two to go.
        const std::string length = completed ? "<length>1</length>" : "<length>3</length>";
        Game::ScenarioState& state =
            makeState(PlayTest::edited(PlayTest::withoutGoals(PlayTest::kScenarioText), "<length>3</length>", length));
        // Set before the session starts, so that the first year closes with 800 as the farm's
        // value.
        mFarm.value = 800;
        state.startSession();
        changeSeason();
        changeSeason();
        // Drops whatever play asked for on the way here, so that the tests see only the window's
        // own exit requests.
        mInterface.exitRequests.clear();
        return state;
    }

    // Opens the window with a new activity each time, so one test can open it repeatedly. The
    // activity gets the addresses of year, comparison and mInput, which therefore have to stay
    // alive in the fixture. The log is emptied first, so the opening sound is counted from here.
    void open(Game::ScenarioState& state)
    {
        mPlayed.clear();
        mpWidget->open(new Game::EndOfYearActivity(&state, &year, &comparison, &mInput), true);
    }

    /// Frames of the window and of its layout's animations.
    void frames(float seconds)
    {
        // Runs at least one frame for any positive time: frames(kFrame) is exactly one, and a
        // second is about twenty.
        for (float t = 0.0f; t < seconds; t += kFrame)
        {
            // Both have to advance by the same step, or the window's waits and the layout's
            // animations would drift apart.
            mpHost->hub().updateAnimables(kFrame);
            mpLayer->frames(1, kFrame);
        }
    }

    // Calls the widget's handler directly instead of sending mouse events. This helper checks
    // neither visibility nor whether the button is enabled, so tests have to check those
    // themselves.
    void click(int tag) { mpWidget->onControlClicked(mpWidget->findControl(tag)); }

    bool shown(const std::string& name) const { return mpLayer->element(name)->isVisible(); }
    std::string text(const std::string& name) const { return VelGui::toTextElement(mpLayer->element(name))->getText(); }
    /// 'N' in the negative colours, 'V' in the other values' colours, '?' in neither.
    char colour(const std::string& name) const
    {
        // Both ends of the gradient must match exactly. The negative colours run from a lighter to
        // a darker red, while the other values have one colour at both ends. A change of the
        // window's colours has to be repeated here.
        const VelGui::OgTextBox* box = VelGui::toTextElement(mpLayer->element(name))->getTextBox();
        if (box->getTopColour() == Ogre::ColourValue(0.88f, 0.2f, 0.08f, 1.0f) &&
            box->getBottomColour() == Ogre::ColourValue(0.7f, 0.15f, 0.05f, 1.0f))
            return 'N';
        if (box->getTopColour() == Ogre::ColourValue(0.23f, 0.25f, 0.03f, 1.0f) &&
            box->getBottomColour() == Ogre::ColourValue(0.23f, 0.25f, 0.03f, 1.0f))
            return 'V';
        return '?';
    }
    // Counts entries equal to the whole string, so the caller has to spell the entry as the device
    // logs it, with a backslash in the path.
    int countPlayed(const std::string& entry) const
    {
        return static_cast<int>(std::count(mPlayed.begin(), mPlayed.end(), entry));
    }

    Game::FiscalYearStats year;
    Game::YearComparison comparison;
    Game::Input mInput;
    Game::AppConfig mConfig;
    std::vector<std::string> mPlayed;
    // Not deleted by the fixture itself; TearDown leaves it to clearScenes once the layer and the
    // host are gone.
    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<UiTest::BundledLayer> mpLayer;
    EndOfYearStatsWidget* mpWidget = nullptr; ///< owned by the widget manager
};

} // namespace

// Follows the numbers set in SetUp to their text elements, then checks the graph and the count of
// years left.
TEST_F(EndOfYearStatsWidgetTest, TheYearsFiguresGoToTheirRowsInTheColoursOfTheirSigns)
{
    open(stateAfterAYear(false));
    // Colours: 'N' the negative ones, 'V' the others, ' ' the text's own.
    struct Case
    {
        const char* element;
        const char* text;
        char colour;
    };
    // Outcomes are stored as a positive 300 but shown as -300 in the negative colours. Group
    // differences carry no plus sign ("250"), while the change of a total does ("+0"). The farm's
    // value has no earlier year to compare with, so its change is the whole 800.
    const Case cases[] = {
        {"yearend_r1_val1", "1250", ' '}, {"yearend_r1_val2", "250", 'V'},  {"yearend_r1_val3", "125%", ' '},
        {"yearend_r2_val2", "-40", 'N'},  {"yearend_t1_val2", "+0", 'V'},   {"yearend_t3_val1", "950", 'V'},
        {"yearend_t3_val2", "-5", 'N'},   {"yearend_t2_val1", "-300", 'N'}, {"yearend_t5_val1", "800", ' '},
        {"yearend_t5_val2", "800", 'V'},  {"yearend_t4_val1", "5000", ' '},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(text(c.element), c.text);
        // A blank means that the case makes no claim about the colour, so it is not compared.
        if (c.colour != ' ')
        {
            EXPECT_EQ(colour(c.element), c.colour);
        }
    }
    // This row has no figure in its second column, so the element has to be hidden.
    EXPECT_FALSE(shown("yearend_t4_val2"));
    EXPECT_EQ(countPlayed("play ui\\yearend.ogg"), 1);

    // One recorded year: the last bar stands at 0.9, the eight before it are flat.
    for (int k = 1; k <= EndOfYearStatsWidget::kGraphYears; ++k)
    {
        SCOPED_TRACE(k);
        // Bars run from the oldest year to the newest, so with one year recorded only the last is
        // filled. The greatest value gets 0.9 of the full height, and here that is the only value.
        const float height = k == EndOfYearStatsWidget::kGraphYears ? 0.9f : 0.0f;
        EXPECT_FLOAT_EQ(mpLayer->element("yearend_gr_bar" + std::to_string(k))->getPane()->getScale().y, height);
        // Each bar carries its year under it and the farm's value on its top; a year not played yet has none.
        const std::string year = k == EndOfYearStatsWidget::kGraphYears ? "Year 1" : "";
        const std::string value = k == EndOfYearStatsWidget::kGraphYears ? "800" : "";
        // The local year hides the fixture's statistics of the same name inside this loop.
        EXPECT_EQ(text("yearend_gr_year" + std::to_string(k)), year);
        EXPECT_EQ(text("yearend_gr_val" + std::to_string(k)), value);
    }
    const VelGui::Element* bar = mpLayer->element("yearend_gr_bar9");
    const VelGui::Element* figure = mpLayer->element("yearend_gr_val9");
    // The figure has to follow the scaled height, not the full one: the bar's own y, plus 0.9 of
    // its size, plus a fixed gap of 14.
    EXPECT_FLOAT_EQ(figure->getPosition().y - bar->getPosition().y, 14.0f + 0.9f * bar->getSize().y)
        << "the value stands on the bar's top";
    EXPECT_TRUE(shown("yearend_yearsleft"));
    // Three years of length less the one played.
    EXPECT_EQ(text("yearend_txt22"), "2");
}

TEST_F(EndOfYearStatsWidgetTest, TheGradesPopUpOneAfterAnotherEachWithItsSound)
{
    // Every grade has its picture on the main atlas and its sound.
    std::string atlas;
    std::string problem;
    // Fatal on failure, because the searches below would otherwise all fail for the same reason.
    ASSERT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/ui/interface/interface_main.txt", atlas, problem));
    // The blank after the name keeps a longer name that begins the same way from counting as a
    // match. Grades 0 to 5 belong to pictures numbered 1 to 6.
    for (int grade = 0; grade <= 5; ++grade)
        EXPECT_NE(atlas.find(Game::EndOfYearActivity::getGradePictureName(grade) + " "), std::string::npos) << grade;
    // The log only shows that a sound was asked for by name, so the files themselves are looked up
    // on disk.
    for (const char* sound : {"ui/grade.ogg", "ui/yearend.ogg"})
        EXPECT_TRUE(std::ifstream(OrvalenTest::dataDir() + "/sounds/" + sound).good()) << sound;

    open(stateAfterAYear(false));
    // The harvest grade is 4, and picture numbers are one higher than grades, hence 5.
    EXPECT_EQ(VelGui::toPictureElement(mpLayer->element("yearend_g2_img"))->getPicture(),
              "interface_yearstats_grade_5");
    std::vector<std::string> seen;
    // 200 frames of 0.05 s are ten seconds, enough for all three grades.
    for (int i = 0; i < 200; ++i)
    {
        // One frame at a time, so that a short animation is not stepped over between two looks.
        frames(kFrame);
        for (int g = 1; g <= 3; ++g)
        {
            const std::string name = "yearend_g" + std::to_string(g) + "_img";
            const std::string step = "g" + std::to_string(g) + " " + mpLayer->playing(name);
            // Notes a step only when it differs from the last one noted. If two grades played at
            // once, their steps would alternate in the list and the comparison below would fail,
            // so this also proves that they do not overlap.
            if (!mpLayer->playing(name).empty() && (seen.empty() || seen.back() != step))
            {
                seen.push_back(step);
                EXPECT_TRUE(shown(name)) << step;
            }
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"g1 a_grade", "g1 a_grade2", "g2 a_grade", "g2 a_grade2", "g3 a_grade",
                                              "g3 a_grade2"}));
    // One sound for each grade, not one for each of its two animations.
    EXPECT_EQ(countPlayed("play ui\\grade.ogg"), 3);
}

TEST_F(EndOfYearStatsWidgetTest, ContinueAndLeavingWaitForTheSaveAndTheIndicatorsLinger)
{
    Game::ScenarioState& state = stateAfterAYear(false);
    // Set before the window opens, so that it finds the save already running.
    mProfile.saving = true;
    open(state);
    click(EndOfYearStatsWidget::T_NEXT_PAGE);
    ASSERT_EQ(mpWidget->getPage(), 1);
    // The two buttons and the words over them, read together because they have to appear and
    // vanish as one.
    const auto leadOn = [this] {
        return std::vector<bool>{shown("btnt_yearend"), shown("btnt_yearexit"), shown("yearend_txt24")};
    };
    const std::vector<bool> none{false, false, false};
    frames(3.0f);
    EXPECT_EQ(leadOn(), none) << "while the save runs";
    EXPECT_TRUE(shown("yearend_au"));

    mProfile.saving = false;
    // The linger time starts when the save ends: the three seconds already spent on this page do
    // not count. This stops 0.2 s short of it.
    frames(EndOfYearStatsWidget::kLingerSeconds - 0.2f);
    EXPECT_EQ(leadOn(), none) << "while the indicator lingers";
    EXPECT_TRUE(shown("yearend_au"));
    // Hidden is not enough; the button must not react either.
    EXPECT_FALSE(mpWidget->findControl(EndOfYearStatsWidget::T_EXIT)->isEnabled());

    // Takes the wait to 0.1 s past the linger time.
    frames(0.3f);
    EXPECT_EQ(leadOn(), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(shown("yearend_au"));
    EXPECT_EQ(text("btnt_yearend_txt"), TextUtils::translate("win/yearend/nextxear"));

    // Continue only closes the window and play goes on, so nothing is asked of the interface.
    click(EndOfYearStatsWidget::T_CONTINUE);
    EXPECT_FALSE(mpWidget->isShown());
    EXPECT_TRUE(mInterface.exitRequests.empty());
}

TEST_F(EndOfYearStatsWidgetTest, TheWordsOverTheButtonsSayWhetherTheYearIsSaved)
{
    Game::ScenarioState& state = stateAfterAYear(false);
    for (const bool switchedOff : {false, true})
    {
        SCOPED_TRACE(switchedOff ? "the year-end save switched off" : "saved");
        // Set before opening, so that the window knows from the start which words to show.
        mExecutor.saveSwitchedOff = switchedOff;
        open(state);
        click(EndOfYearStatsWidget::T_NEXT_PAGE);
        frames(EndOfYearStatsWidget::kLingerSeconds + 0.5f);
        ASSERT_TRUE(shown("yearend_txt24"));
        EXPECT_EQ(text("yearend_txt24"),
                  TextUtils::translate(switchedOff ? "win/yearend/exittext/nosave" : "win/yearend/exittext"));
        click(EndOfYearStatsWidget::T_CONTINUE);
        EXPECT_FALSE(mpWidget->isShown());
    }
    mExecutor.saveSwitchedOff = false;
}

// Runs a failed save twice, once answered with another try and once by leaving. The window must
// not take the failure for an ended save and let the year go unnoticed.
TEST_F(EndOfYearStatsWidgetTest, AFailedSaveKeepsTheYearUntilATryAgainWritesItOrThePlayerLeavesWithoutIt)
{
    Game::ScenarioState& state = stateAfterAYear(false);
    const auto leadOn = [this] {
        return std::vector<bool>{shown("btnt_yearend"), shown("btnt_yearexit"), shown("yearend_txt24")};
    };
    for (const bool leave : {false, true})
    {
        SCOPED_TRACE(leave ? "left without the year" : "saved at the second try");
        // Emptied for each pass, so that the count of retries belongs to this pass alone.
        mExecutor.calls.clear();
        mInterface.exitRequests.clear();
        // The save has not ended when the profile's flag clears: the executor still holds it.
        mExecutor.saveRunning = true;
        open(state);
        click(EndOfYearStatsWidget::T_NEXT_PAGE);
        // Longer than the linger time, so only the running save can be what still holds the
        // buttons back.
        frames(EndOfYearStatsWidget::kLingerSeconds + 0.5f);
        EXPECT_EQ(leadOn(), (std::vector<bool>{false, false, false})) << "until the executor's save has ended";
        mExecutor.saveRunning = false;
        // The save ends and fails between two frames, so the window learns of both at once.
        mExecutor.saveFailed = true;
        frames(EndOfYearStatsWidget::kLingerSeconds + 0.1f);
        EXPECT_TRUE(mpWidget->isSaveFailedShown());
        EXPECT_EQ(leadOn(), (std::vector<bool>{true, true, true}));
        // The same button that continues after a good save now offers another try, and the words
        // above it change too.
        EXPECT_EQ(text("btnt_yearend_txt"), TextUtils::translate("win/yearend/retry"));
        EXPECT_EQ(text("yearend_txt24"), TextUtils::translate("win/yearend/savefailed"));
        if (leave)
        {
            click(EndOfYearStatsWidget::T_EXIT);
            EXPECT_EQ(mInterface.exitRequests, (std::vector<int>{Game::Interface::ER_MAIN_MENU}));
            EXPECT_EQ(mExecutor.count("retryYearEndSave"), 0);
            // The exit is only recorded in this fixture, so the window is closed by hand to end
            // the pass.
            mpWidget->close();
            continue;
        }

        // Continue tries again: the window waits for that save as for the first.
        mExecutor.saveFailed = false;
        // The new save is marked as running before the click, so that the window finds it under
        // way as soon as it has asked for it.
        mExecutor.saveRunning = true;
        click(EndOfYearStatsWidget::T_CONTINUE);
        EXPECT_EQ(mExecutor.count("retryYearEndSave"), 1);
        EXPECT_TRUE(mpWidget->isShown()) << "the year stays";
        EXPECT_TRUE(shown("yearend_au"));
        frames(1.0f);
        EXPECT_EQ(leadOn(), (std::vector<bool>{false, false, false})) << "while the save runs again";
        mExecutor.saveRunning = false;
        frames(EndOfYearStatsWidget::kLingerSeconds + 0.1f);
        // A good second save has to clear the failure, and the button and the words go back to
        // their usual texts.
        EXPECT_FALSE(mpWidget->isSaveFailedShown());
        EXPECT_EQ(leadOn(), (std::vector<bool>{true, true, true}));
        EXPECT_EQ(text("btnt_yearend_txt"), TextUtils::translate("win/yearend/nextxear"));
        EXPECT_EQ(text("yearend_txt24"), TextUtils::translate("win/yearend/exittext"));
        click(EndOfYearStatsWidget::T_CONTINUE);
        EXPECT_FALSE(mpWidget->isShown());
        EXPECT_TRUE(mInterface.exitRequests.empty());
    }
}

TEST_F(EndOfYearStatsWidgetTest, OnceTheSaveHasEndedTheSecondPageLeadsOnAtOnce)
{
    open(stateAfterAYear(false));
    // The linger time passes on the first page as well, so it is over by the time the page is
    // turned.
    frames(EndOfYearStatsWidget::kLingerSeconds + 0.1f);
    EXPECT_FALSE(shown("btnt_yearend")) << "not on the first page";
    click(EndOfYearStatsWidget::T_NEXT_PAGE);
    // No frame runs between the click and this check: turning the page has to show the buttons
    // itself.
    EXPECT_TRUE(shown("btnt_yearend"));
    EXPECT_TRUE(shown("btnt_yearexit"));
    click(EndOfYearStatsWidget::T_EXIT);
    EXPECT_EQ(mInterface.exitRequests, (std::vector<int>{Game::Interface::ER_MAIN_MENU}));
}

TEST_F(EndOfYearStatsWidgetTest, InTheLastYearContinueLeadsToTheScenariosGradesAndOnlyFinishLeaves)
{
    Game::ScenarioState& state = stateAfterAYear(true);
    // The rest of the test makes sense only in a scenario that is over.
    ASSERT_TRUE(state.isScenarioOver());
    open(state);
    EXPECT_FALSE(shown("yearend_yearsleft"));
    click(EndOfYearStatsWidget::T_NEXT_PAGE);
    frames(EndOfYearStatsWidget::kLingerSeconds + 0.1f);
    EXPECT_TRUE(shown("btnt_yearend"));
    // In the last year there is no choice between playing on and leaving, so only one button is
    // offered.
    EXPECT_FALSE(shown("btnt_yearexit"));
    EXPECT_FALSE(shown("yearend_txt24"));
    EXPECT_EQ(text("btnt_yearend_txt"), TextUtils::translate("dialog/continue"));

    // Forgets the sounds of the year's own pages, so that the three counted below come from the
    // scenario's grades.
    mPlayed.clear();
    click(EndOfYearStatsWidget::T_CONTINUE);
    EXPECT_TRUE(mpWidget->isShown());
    // Pages count from 0, so this is the element named yearend_page3.
    EXPECT_EQ(mpWidget->getPage(), 2);
    EXPECT_TRUE(shown("yearend_page3"));
    EXPECT_TRUE(shown("btnt_scenend"));
    // Time enough for the three grades of this page to pop up one after another.
    frames(8.0f);
    EXPECT_TRUE(shown("yearend_g6_img")) << "the scenario's grades popped up";
    EXPECT_EQ(countPlayed("play ui\\grade.ogg"), 3);
    // Neither Continue nor the wait may leave the scenario; the finish button below is the first
    // to ask for it.
    EXPECT_TRUE(mInterface.exitRequests.empty());
    click(EndOfYearStatsWidget::T_END_SCENARIO);
    EXPECT_EQ(mInterface.exitRequests, (std::vector<int>{Game::Interface::ER_MAIN_MENU}));
}
