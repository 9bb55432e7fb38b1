/*
 * Drives the dialog, in-game menu, failure, completion and season banner windows by opening them,
 * clicking their controls and reading back what their elements show. Most windows are built in
 * memory by addWindow, so the element names a test passes must be the ones its widget and its own
 * checks look up. What a click causes is read from records shared across the fixture: the exit
 * requests of mInterface and the counters of mProfile. Playing a scenario to its end can touch
 * these records too, so the tests reset them between playing and clicking. The platform depends on
 * the scene, which therefore comes up before it and goes down after it.
 */
#include "game/design/GameRules.h"
#include "game/play/DialogListener.h"
#include "game/play/ScenarioState.h"
#include "game/ui/DialogWidget.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/IngameMenuWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/NewSeasonWidget.h"
#include "game/ui/ScenarioCompleteWidget.h"
#include "game/ui/ScenarioFailWidget.h"
#include "gui/Control.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/RlytBuilder.h"
#include "gui/TextUtils.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// The game's own atlas, which holds the pictures the windows set.
const char* const kGameAtlas = "interface_main.dds";

// The four ranges follow one another from 30 to 55 and stay clear of 0 to 20, which addWindow
// gives to the root's a_show and a_hide. Every button that addWindow builds carries the same set.
const std::string kButtonAnims = GuiTest::anim("a_idle", "30 40 1") + GuiTest::anim("a_mouseover", "40 45 1") +
                                 GuiTest::anim("a_hover", "45 50 1") + GuiTest::anim("a_mouseout", "50 55 1");

/// Hears dialog answers, and may act on one as a window would.
class AnswerLog : public DialogListener
{
public:
    // The answer is recorded before the callback runs, so a callback that opens another dialog or
    // looks at the results finds its own answer already there.
    void onDialogResult(int result) override
    {
        results.push_back(result);
        if (then)
            then(result);
    }
    std::vector<int> results;
    // Optional: calling an empty std::function would throw, hence the test before the call. Left
    // empty, the log just records.
    std::function<void(int)> then;
};

/// The flow windows on a GUI platform of their own, over a scenario whose interface records the exit requests.
class FlowWindowsTest : public PlayTest::PlayFixture
{
protected:
    // The order matters: the platform's constructor takes the scene, and the platform's node hangs
    // below that scene's root, so both Ogre and the scene must exist first.
    void SetUp() override
    {
        PlayFixture::SetUp();
        OrvalenTest::headlessOgre();
        OrvalenTest::findInterfaceAtlases();
        scene = OrvalenTest::createTestScene();
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        gui->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        makeState();
    }

    // Runs SetUp backwards. The platform still refers to the scene and to a node in it, so it has
    // to be gone before the scenes are cleared.
    void TearDown() override
    {
        gui.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }

    /** A window root of the name with its buttons, texts and pictures under
        it, on a layer of its own, then the widget bound to it. */
    template <class W>
    W* addWindow(const std::string& name, const std::vector<std::string>& buttons,
                 const std::vector<std::string>& texts, const std::vector<std::string>& pictures = {})
    {
        using namespace GuiTest;
        // Each window gets a fresh layer, so the search for its root by name further down starts
        // from a tree that holds this window alone.
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
        // Two atlases are needed: the plates and buttons use pictures of the test atlas, while the
        // pictures passed by name take theirs from the game's own.
        layer->setAtlases({kAtlas, kGameAtlas});
        std::string panes = pane("Picture", name, 200, 100, 0, 0,
                                 picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1")));
        // Children are collected as one flat list under the root. A button's label, such as
        // btnt_scenend4_tx, is thus a sibling of its button here and is found by name, not through
        // the button.
        std::string children;
        for (const std::string& b : buttons)
        {
            panes += pane("Picture", b, 40, 20, 0, 0, picture("button") + userData(kButtonAnims));
            children += node(b);
        }
        for (const std::string& t : texts)
        {
            panes += pane("TextBox", t, 100, 20);
            children += node(t);
        }
        for (const std::string& p : pictures)
        {
            // The pane names its atlas in its user data, so the pictures a widget later sets on it
            // are looked for in the game's atlas.
            panes += pane("Picture", p, 20, 20, 0, 0,
                          picture("interface_button") + "<userData><entry key=\"atlas\">" + kGameAtlas +
                              "</entry></userData>");
            children += node(p);
        }
        // The builder must know its layer before it builds, since the elements are created there
        // and the root is then searched in that layer.
        VelGui::RlytBuilder builder(gui.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(layout(panes, node(name, children)), name + ".ui"), name + ".ui");
        // The widget is bound to its root before the manager gets it. Callers receive a plain
        // pointer to use during the test and do not delete it.
        W* widget = new W;
        widget->setRootElement(layer->getRoot()->findChild(name, true, false));
        gui->getWidgetManager().addWidget(widget);
        return widget;
    }

    /// The completion window with every element it sets.
    ScenarioCompleteWidget* addCompletionWindow()
    {
        // Names missing from these lists would make the tests' lookups return null, and their
        // casts and calls go ahead without checking. An element that a test reads has to be added
        // here first.
        return addWindow<ScenarioCompleteWidget>(
            "scensucc", {"btnt_scenend4", "btnt_scenend3"},
            {"scensucc_txt14", "scensucc_txt17", "scensucc_txt18", "scensucc_txt26", "scensucc_txt27", "scensucc_g4_tx",
             "scensucc_g5_tx", "scensucc_g6_tx", "btnt_scenend3_tx", "btnt_scenend4_tx"},
            {"scensucc_g4_img", "scensucc_g5_img", "scensucc_g6_img", "scensucc_img22"});
    }

    /// A sandbox of one year played to its end: over, completed by time.
    ScenarioState& completedByTime()
    {
        // Cutting the length from 3 to 1 makes the scenario end after one year, which is two
        // seasons: the loop skips season 0, then season 1. With the goals taken out, time is what
        // completes it.
        ScenarioState& state = makeState(PlayTest::edited(PlayTest::withoutGoals(PlayTest::kScenarioText),
                                                          "<length>3</length>", "<length>1</length>"));
        state.startSession();
        for (int season = 0; season < 2; ++season)
        {
            state.skipSeason();
            continueSeasonChange(season);
        }
        // These are EXPECT checks because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a reference.
        EXPECT_TRUE(state.isScenarioOver());
        EXPECT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);
        return state;
    }

    // All three buttons are in the layout whatever the mode. Which of them can be used is decided
    // when an activity is opened, and that is what the tests look at.
    DialogWidget* addDialog()
    {
        return addWindow<DialogWidget>("dlg_simple", {"btnt_dlgyes", "btnt_dlgno", "btnt_dlgok"}, {"dlg_simple_txt"});
    }

    // Calls the widget's handler directly, without a mouse position or hit test, so it checks for
    // itself that the control exists and is enabled. A failed ASSERT leaves this helper but not
    // the calling test, which runs on with the failure noted.
    static void click(VelGui::Widget* widget, int tag)
    {
        VelGui::Control* control = widget->findControl(tag);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        widget->onControlClicked(control);
    }

    /// Whether the button's element shows and the button takes clicks.
    static bool usable(VelGui::Widget* widget, int tag)
    {
        // A missing control and a control that is not a Button both end as null in the cast, and
        // so count as not usable instead of crashing the test.
        const auto* button = dynamic_cast<Button*>(widget->findControl(tag));
        return button && button->getRoot()->isVisible() && button->isEnabled();
    }

    // Made by the test environment and released by clearScenes in TearDown; the fixture does not
    // delete it.
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
};

} // namespace

TEST_F(FlowWindowsTest, AMessageThenAQuestionEachShowTheirButtonsAndAnswer)
{
    DialogWidget* dialog = addDialog();
    AnswerLog answers;
    struct Case
    {
        int mode;
        // Serves twice: as the tag of the button to click and as the result the listener must
        // hear, because the dialog's buttons are tagged with the DR_ values.
        int clicked;
        bool yesNo;
        bool ok;
    };
    // Messages and questions alternate on one widget, so each opening has to undo the buttons of
    // the one before. The third row, a message after a question, would fail if yes and no were
    // left showing.
    const Case cases[] = {
        {DialogActivity::DM_MESSAGE, DialogListener::DR_OK, false, true},
        {DialogActivity::DM_QUESTION, DialogListener::DR_YES, true, false},
        {DialogActivity::DM_MESSAGE, DialogListener::DR_OK, false, true},
        {DialogActivity::DM_QUESTION, DialogListener::DR_NO, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicked);
        answers.results.clear();
        dialog->open(new DialogActivity(c.mode, "Sure?", &answers), true);
        EXPECT_EQ(static_cast<VelGui::TextElement*>(dialog->getRootElement()->findChild("dlg_simple_txt", true, false))
                      ->getText(),
                  "Sure?");
        EXPECT_EQ(usable(dialog, DialogListener::DR_YES), c.yesNo);
        EXPECT_EQ(usable(dialog, DialogListener::DR_NO), c.yesNo);
        EXPECT_EQ(usable(dialog, DialogListener::DR_OK), c.ok);
        click(dialog, c.clicked);
        EXPECT_FALSE(dialog->isShown());
        // Comparing the whole vector also catches an answer told twice, which a check of the last
        // entry would miss.
        EXPECT_EQ(answers.results, std::vector<int>{c.clicked});
    }
}

TEST_F(FlowWindowsTest, AMessageQuotingAFaultShowsItsBytesAsText)
{
    // What a fault says comes from outside: a file's name may hold terminal escapes or broken bytes.
    DialogWidget* dialog = addDialog();
    // The escape byte 0x1b and the broken byte 0xff are dropped, while the printable "[2J" after
    // the escape and the line break stay. In the literal, each hex escape is followed by a
    // character that is no hex digit, so it ends where it should.
    dialog->open(
        new DialogActivity(DialogActivity::DM_MESSAGE, "Not read (/tmp/\x1b[2Jx\xff.db).\nTry again.", nullptr), true);
    EXPECT_EQ(static_cast<VelGui::TextElement*>(dialog->getRootElement()->findChild("dlg_simple_txt", true, false))
                  ->getText(),
              "Not read (/tmp/[2Jx.db).\nTry again.");
}

// Tests reentrancy: the first listener opens a second dialog on the same widget while the click on
// the first is still being handled.
TEST_F(FlowWindowsTest, ADialogClosesBeforeItsListenerHearsSoTheListenerMayAskAgain)
{
    DialogWidget* dialog = addDialog();
    // Declared before the log whose callback refers to it, so it is destroyed after that log.
    AnswerLog second;
    AnswerLog first;
    first.then = [&](int) {
        EXPECT_FALSE(dialog->isShown()) << "closed before the answer is told";
        dialog->open(new DialogActivity(DialogActivity::DM_MESSAGE, "Next", &second), true);
    };
    dialog->open(new DialogActivity(DialogActivity::DM_QUESTION, "First?", &first), true);
    click(dialog, DialogListener::DR_YES);
    EXPECT_EQ(first.results, std::vector<int>{DialogListener::DR_YES});
    // Were the widget to close itself after telling the listener, it would close the message just
    // opened from inside the callback, and this check would fail.
    ASSERT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->getActivitySecure<DialogActivity>()->getText(), "Next");
    click(dialog, DialogListener::DR_OK);
    EXPECT_EQ(second.results, std::vector<int>{DialogListener::DR_OK});

    // A question nobody hears only closes.
    dialog->open(new DialogActivity(DialogActivity::DM_QUESTION, "Alone?", nullptr), true);
    click(dialog, DialogListener::DR_NO);
    EXPECT_FALSE(dialog->isShown());
}

TEST_F(FlowWindowsTest, TheInGameMenuLeavesOnlyAfterTheUnsavedQuestionIsAnsweredYes)
{
    struct Case
    {
        const char* what;
        // A negative value means that no button is clicked: the dialog is closed from outside
        // instead.
        int answer;
        std::vector<int> exits;
    };
    const Case cases[] = {
        {"yes leaves for the main menu", DialogListener::DR_YES, {1}},
        {"no stays", DialogListener::DR_NO, {}},
        {"the question put away stays", -1, {}},
    };
    // Nothing in the test links the two windows. The menu's exit click brings up the dialog
    // registered with the same platform, so the dialog must be added even though the menu is what
    // is tested.
    DialogWidget* dialog = addDialog();
    auto* menu = addWindow<IngameMenuWidget>("igmenu", {"btnt_igmexit", "btnt_igmret"}, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recorder is shared by all rounds; without clearing it, the exit request of the "yes"
        // round would show up in the "no" round.
        mInterface.exitRequests.clear();
        menu->open(new IngameMenuActivity(mInterface), true);
        EXPECT_TRUE(usable(menu, IngameMenuWidget::T_EXIT));
        EXPECT_TRUE(usable(menu, IngameMenuWidget::T_RETURN));
        click(menu, IngameMenuWidget::T_EXIT);
        ASSERT_TRUE(dialog->isShown());
        EXPECT_EQ(dialog->getActivitySecure<DialogActivity>()->getText(), translate(mLanguage, "dialog/unsaved"));
        // The question takes the menu's place: the menu's larger plate would show above and below it.
        EXPECT_FALSE(menu->isShown());
        EXPECT_FALSE(menu->isModal());
        // Modality passes from the menu to the question. If neither were modal here, play
        // underneath could take input before the answer.
        EXPECT_TRUE(dialog->isModal());
        EXPECT_TRUE(mInterface.exitRequests.empty()) << "nothing before the answer";
        if (c.answer < 0)
            dialog->close(); // put away by Escape
        else
            click(dialog, c.answer);
        // Closing without an answer must count as "no": for the last case the list stays empty
        // although the question was shown.
        EXPECT_EQ(mInterface.exitRequests, c.exits);
        EXPECT_FALSE(menu->isShown());
        EXPECT_FALSE(dialog->isShown());
        EXPECT_FALSE(gui->getWidgetManager().hasExclusive()) << "back to play";
    }
    // Returning asks nothing, so the dialog must stay hidden. The menu is the one already used in
    // the three rounds above, which shows that it can be opened again.
    menu->open(new IngameMenuActivity(mInterface), true);
    click(menu, IngameMenuWidget::T_RETURN);
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(dialog->isShown());
}

TEST_F(FlowWindowsTest, AFailedScenarioTellsWhyAndReloadsOrRestartsIt)
{
    auto* window = addWindow<ScenarioFailWidget>("scenfail", {"btnt_sfailcls", "btnt_sfailres"},
                                                 {"scenfail_txt1", "scenfail_txt3"});
    struct Case
    {
        const char* what;
        int clicked;
        // How often the save must have been dropped after the click. It is the one recorded effect
        // that differs between the two buttons, as both send the same exit request.
        int dropped;
    };
    const Case cases[] = {
        {"reload keeps the save", ScenarioFailWidget::T_RELOAD, 0},
        {"restart drops it first", ScenarioFailWidget::T_RESTART, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The length stays at 3 years, which is six seasons, while the loop skips three at most.
        // The scenario can therefore not run out of time first, and hunger is what ends it.
        ScenarioState& state = makeState(PlayTest::edited(PlayTest::withoutGoals(PlayTest::kScenarioText),
                                                          "<length>3</length>", "<length>3</length>"));
        state.startSession();
        for (int season = 0; season < 3 && !state.isScenarioOver(); ++season)
        {
            state.skipSeason(); // nobody is fed
            // The season index alternates, 0, 1, 0, as the seasons of a year do. The loop stops as
            // soon as the scenario is over, so no season is skipped beyond its end.
            continueSeasonChange(season % 2);
        }
        // The texts checked below belong to this outcome, so a round that failed for another
        // reason, or not at all, stops here.
        ASSERT_EQ(state.getOutcome(), ScenarioState::SO_HUNGER);
        mProfile.reset();
        mInterface.exitRequests.clear();

        window->open(new ScenarioFailedActivity(state), true);
        EXPECT_FALSE(window->closableByEscape());
        EXPECT_TRUE(usable(window, ScenarioFailWidget::T_RELOAD));
        EXPECT_TRUE(usable(window, ScenarioFailWidget::T_RESTART));
        // The result of the search is cast without a null check; the names used must be among
        // those given to addWindow.
        const auto text = [&](const char* name) {
            return static_cast<VelGui::TextElement*>(window->getRootElement()->findChild(name, true, false))->getText();
        };
        EXPECT_EQ(text("scenfail_txt1"), "The family went hungry");
        EXPECT_EQ(text("scenfail_txt3"), "Someone on the farm went hungry too long.");
        click(window, c.clicked);
        EXPECT_EQ(mProfile.dropped, c.dropped);
        EXPECT_EQ(mInterface.exitRequests, std::vector<int>{2});
        EXPECT_FALSE(window->isShown());
    }
}

TEST_F(FlowWindowsTest, ACompletedScenarioShowsItsTrophyUnlessCustomAndPlaysOnFromTheWindow)
{
    auto* window = addCompletionWindow();
    const auto element = [&](const char* name) { return window->getRootElement()->findChild(name, true, false); };

    // A sandbox played to the end of its one year: over, completed by time.
    ScenarioState& state = completedByTime();
    // Reaching the end of the year can itself record the completion, so the counters start anew
    // here and what follows counts the click alone.
    mProfile.reset();
    mInterface.exitRequests.clear();

    window->open(new ScenarioCompletedActivity(state), true);
    EXPECT_FALSE(window->closableByEscape());
    EXPECT_FALSE(element("scensucc_img22")->isVisible()) << "a custom scenario shows no trophy";
    EXPECT_FALSE(element("scensucc_txt26")->isVisible());
    EXPECT_FALSE(element("scensucc_txt14")->isVisible()) << "no trophy goal was reached";
    EXPECT_EQ(static_cast<VelGui::TextElement*>(element("btnt_scenend4_tx"))->getText(),
              translate(mLanguage, "dialog/continue"));
    EXPECT_EQ(static_cast<VelGui::TextElement*>(element("scensucc_txt17"))->getText(),
              TextUtils::formatThousands(state.getCash()));
    // The grade picture is expected from the average of the growth grades, worked out with the
    // same rules the game uses, so a change to those rules does not break this test.
    EXPECT_EQ(VelGui::toPictureElement(element("scensucc_g4_img"))->getPicture(),
              EndOfYearActivity::getGradePictureName(GameRules::averageLevel(state.getGrowthGrades())));
    ASSERT_TRUE(usable(window, ScenarioCompleteWidget::T_CONTINUE)) << "the farm may be played on after its years";

    click(window, ScenarioCompleteWidget::T_CONTINUE);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(mProfile.finished, 1);
    EXPECT_EQ(mProfile.kept, 1) << "the save stays with the finished scenario";
    EXPECT_TRUE(mInterface.exitRequests.empty()) << "play goes on";
    EXPECT_FALSE(state.isScenarioOver()) << "so that every later year's end saves again";
    // Playing on lifts "over" but not the outcome: the two are separate, and the scenario remains
    // completed.
    EXPECT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);

    // Finishing instead leaves the save behind and goes back to the menu.
    ScenarioState& again = completedByTime();
    mProfile.reset();
    // The same window is opened on a second finished scenario, so nothing of the earlier choice to
    // play on may linger in it.
    window->open(new ScenarioCompletedActivity(again), true);
    click(window, ScenarioCompleteWidget::T_FINISH);
    EXPECT_EQ(mProfile.finished, 1);
    EXPECT_EQ(mProfile.kept, 0);
    EXPECT_EQ(mInterface.exitRequests, std::vector<int>{1});
    EXPECT_FALSE(window->isShown());
}

TEST_F(FlowWindowsTest, ACompletionTheProfilesCouldNotRecordIsSaidAndTriedAgainUntilRecordedOrLeftWithout)
{
    auto* window = addCompletionWindow();
    const auto element = [&](const char* name) { return window->getRootElement()->findChild(name, true, false); };
    const auto text = [&](const char* name) { return static_cast<VelGui::TextElement*>(element(name))->getText(); };
    // What the window shows of the record: why it is missing, the grades, and its two buttons' words.
    const auto record = [&] {
        // A hidden element yields an empty string, so one comparison of the vector covers both
        // what is visible and what it says. The order is reason, grades, names, then the labels of
        // btnt_scenend3 and btnt_scenend4.
        return std::vector<std::string>{element("scensucc_txt27")->isVisible() ? text("scensucc_txt27") : "",
                                        element("scensucc_g4_img")->isVisible() ? "grades" : "",
                                        element("scensucc_g5_tx")->isVisible() ? "names" : "", text("btnt_scenend3_tx"),
                                        text("btnt_scenend4_tx")};
    };
    const std::vector<std::string> unrecorded = {translate(mLanguage, "win/scenariocomplete/unrecorded"), "", "",
                                                 translate(mLanguage, "win/yearend/exit"),
                                                 translate(mLanguage, "win/yearend/retry")};
    const std::vector<std::string> recorded = {"", "grades", "names",
                                               translate(mLanguage, "win/scenariocomplete/finish"),
                                               translate(mLanguage, "dialog/continue")};
    for (const bool leave : {false, true})
    {
        SCOPED_TRACE(leave ? "left without it" : "recorded at the third try");
        // Another program holds the profiles as the last year ends.
        mProfile.reset();
        // Set before the scenario is played, because the first attempt to record happens as its
        // last year ends. Each round sets it again, since the first round clears it.
        mProfile.heldBy = "/home/u/profiles.db: database is locked";
        ScenarioState& state = completedByTime();
        ASSERT_TRUE(state.isCompletionUnrecorded());
        mInterface.exitRequests.clear();
        window->open(new ScenarioCompletedActivity(state), true);
        EXPECT_EQ(record(), unrecorded);
        if (leave)
        {
            // Leaving is possible while the profiles are still held: the exit is requested, and no
            // completion is counted.
            click(window, ScenarioCompleteWidget::T_FINISH);
            EXPECT_FALSE(window->isShown());
            EXPECT_EQ(mInterface.exitRequests, std::vector<int>{Interface::ER_MAIN_MENU});
            EXPECT_EQ(mProfile.finished, 0);
            continue;
        }
        // The button keeps its tag while its label changes: unrecorded, T_CONTINUE means trying
        // again. This is the second try, after the one at the year's end.
        click(window, ScenarioCompleteWidget::T_CONTINUE);
        EXPECT_TRUE(window->isShown()) << "still held: the window stays as it was";
        EXPECT_EQ(record(), unrecorded);
        EXPECT_EQ(mProfile.finished, 0);

        // Let go, the completion is recorded with its save, and the window offers its own choice.
        mProfile.heldBy.clear();
        // The third try succeeds but must not close the window, as the player has not yet chosen
        // between playing on and finishing.
        click(window, ScenarioCompleteWidget::T_CONTINUE);
        EXPECT_TRUE(window->isShown());
        EXPECT_EQ(record(), recorded);
        EXPECT_EQ(mProfile.finished, 1);
        EXPECT_EQ(mProfile.kept, 1);
        EXPECT_TRUE(mInterface.exitRequests.empty());
        click(window, ScenarioCompleteWidget::T_FINISH);
        // Finishing tells the profile a second time, so finished goes from 1 to 2, while kept
        // stays at 1 because this time the save is not kept.
        EXPECT_EQ(mProfile.finished, 2);
        EXPECT_EQ(mProfile.kept, 1);
        EXPECT_EQ(mInterface.exitRequests, std::vector<int>{Interface::ER_MAIN_MENU});
        EXPECT_FALSE(window->isShown());
    }
}

TEST_F(FlowWindowsTest, TheSeasonBannerShowsItsSeasonThenGoesByItselfAfterItsChange)
{
    NewSeasonWidget* banner = UiTest::addSeasonBanner(*gui);
    VelGui::Element* root = banner->getRootElement();
    // Both season pictures stay in the layout and are told apart by their pane's alpha, so
    // visibility flags would not show which season is up.
    const auto alpha = [&](const char* name) { return root->findChild(name, true, false)->getPane()->getAlpha(); };

    // One banner runs through both seasons, so the second round also checks that spring's picture
    // fades out again and that a banner gone once can be shown anew.
    for (bool spring : {true, false})
    {
        SCOPED_TRACE(spring ? "spring" : "summer");
        banner->setSeason(spring);
        banner->setText(spring ? "Spring" : "Summer");
        banner->show(false);
        EXPECT_FALSE(banner->isModal());
        EXPECT_EQ(static_cast<VelGui::TextElement*>(root->findChild("newseason_txt1", true, false))->getText(),
                  spring ? "Spring" : "Summer");
        EXPECT_FLOAT_EQ(alpha("newseason_spring"), spring ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(alpha("newseason_summer"), spring ? 0.0f : 1.0f);

        // Animation events are sent by hand instead of letting time pass. The end of a_show starts
        // the season change, the end of the change hides the banner, and the end of a_hide makes
        // its root invisible.
        banner->onAnimationEvent(root, "a_show");
        EXPECT_TRUE(VelGui::isElementAnimationPlaying(root, NewSeasonWidget::kSeasonChangeAnimation));
        EXPECT_TRUE(banner->isShown()) << "it stays while the change plays";
        banner->onAnimationEvent(root, NewSeasonWidget::kSeasonChangeAnimation);
        EXPECT_FALSE(banner->isShown());
        banner->onAnimationEvent(root, "a_hide");
        EXPECT_FALSE(root->isVisible());
    }
}

TEST_F(FlowWindowsTest, AGoalReachedInPlayShowsTheCompletionAndPlayingOnKeepsTheYearRunning)
{
    auto* window = addCompletionWindow();
    // The window comes up in the middle of the year, the scenario not over: its outcome is still open.
    ScenarioState& state = makeState();
    state.startSession();
    ASSERT_FALSE(state.isScenarioOver());
    mProfile.reset();
    mInterface.exitRequests.clear();

    window->open(new ScenarioCompletedActivity(state), true);
    EXPECT_TRUE(window->getRootElement()->findChild("scensucc_img22", true, false)->isVisible())
        << "a story scenario shows its trophy";
    ASSERT_TRUE(usable(window, ScenarioCompleteWidget::T_CONTINUE));
    click(window, ScenarioCompleteWidget::T_CONTINUE);
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(mProfile.finished, 1);
    EXPECT_EQ(mProfile.kept, 1);
    EXPECT_TRUE(mInterface.exitRequests.empty());
    // Compare the sandbox above, which stays SO_COMPLETED after playing on. Here the completion is
    // recorded in the profile, yet the running state keeps its open outcome.
    EXPECT_FALSE(state.isScenarioOver());
    EXPECT_EQ(state.getOutcome(), ScenarioState::SO_NONE) << "the year's end decides the outcome";
}
