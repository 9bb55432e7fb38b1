// The farm's tutorial: which lesson starts on which trigger, how a lesson
// walks through its tasks with the bubble and the acknowledgement, what the
// profile keeps, what the lessons file may hold, and the lists the tutorial
// joins on a farm and leaves again.

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameEnums.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/PlanTool.h"
#include "game/tool/TutorialManager.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialLesson.h"
#include "game/ui/TutorialOkWidget.h"
#include "game/ui/TutorialTask.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "qor/QorException.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// A lesson element of the lessons file: its tasks are "caption|trigger|showOk" (the text key is the caption's).
std::string lessonXml(const std::string& name, const std::string& start, const std::string& priority,
                      const std::vector<std::string>& tasks)
{
    // The strings go into the XML as they stand, with no escaping, so a name or caption holding a
    // quote or an angle bracket would break the element.
    std::string text = "  <lesson name=\"" + name + "\" start=\"" + start + "\" priority=\"" + priority + "\">\n";
    for (const std::string& task : tasks)
    {
        // Both bars must be present. In "goals|TT_TIMEOUTED|false" bar1 is 5 and bar2 is 18, so
        // the caption is the first 5 characters, the trigger the 12 from index 6, and showOk the
        // rest from 19. With a bar missing, npos + 1 wraps to 0 and the pieces come out wrong
        // without an error.
        const size_t bar1 = task.find('|');
        const size_t bar2 = task.find('|', bar1 + 1);
        const std::string caption = task.substr(0, bar1);
        text += "    <task caption=\"" + caption + "\" text=\"" + caption + "\" trigger=\"" +
                task.substr(bar1 + 1, bar2 - bar1 - 1) + "\" showOk=\"" + task.substr(bar2 + 1) + "\"/>\n";
    }
    return text + "  </lesson>\n";
}

/** A tutorial over the fixture's scenario state, its lessons written and
    read as the farm builder reads them, shown with the real widgets on the
    layout the game ships. It hears the widgets and the scenario state as a
    connected tutorial does. */
class TutorialManagerTest : public PlayTest::PlayFixture
{
protected:
    static constexpr float kFrame = 0.05f;

    // Builds from the bottom up: the scene, the layer on it, the two widgets bound into that
    // layer, then the manager that is given both widgets and the layer's widget manager. No
    // tutorial exists yet; a test gets one from load().
    void SetUp() override
    {
        PlayFixture::SetUp();
        GameEnums::init();
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
        mLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        mText = mLayer->bind(new TutorialHintWidget(1), "tut_lt");
        mOk = mLayer->bind(new TutorialOkWidget(1), "tut_ln");
        mWidgets.reset(new TutorialWidgetsManager(mText, mOk, &mLayer->gui->getWidgetManager()));
    }
    void TearDown() override
    {
        // The tutorial goes first, since dropping it calls into both mWidgets and mpState. The
        // manager then goes before the layer whose widgets it was given, and the scenes are
        // cleared once nothing here uses them.
        dropTutorial();
        mWidgets.reset();
        mLayer.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }

    /// A new state whose scenario lists the names, and a tutorial over it with the lessons of the file.
    TutorialManager& load(const std::string& lessons, const std::vector<std::string>& listed)
    {
        // Has to come before makeState below: dropTutorial leaves the listener list through
        // mpState, which must still be the state the old tutorial joined. This also lets a test
        // call load() several times in a loop.
        dropTutorial();
        // The names {"goals", "debt"} become "<lesson>goals</lesson><lesson>debt</lesson>", which
        // takes the place of the single "planning" entry in the scenario text. An empty list
        // leaves an empty lessons element.
        std::string names;
        for (const std::string& name : listed)
            names += "<lesson>" + name + "</lesson>";
        ScenarioState& state =
            makeState(PlayTest::edited(PlayTest::kScenarioText, "<lessons><lesson>planning</lesson></lessons>",
                                       "<lessons>" + names + "</lessons>"));
        mTutorial.reset(new TutorialManager(state));
        mTutorial->setWidgetsManager(mWidgets.get());
        // The lessons are read before the tutorial joins any list, so no event can reach it half
        // filled.
        mTutorial->loadLessons(writeFile("tutorial.xml", "<tutorial>\n" + lessons + "</tutorial>\n"));
        // These two lists are joined by hand because connect() is not called here, and
        // dropTutorial must leave the same two. The gameplay hub is not among them: a test that
        // needs it adds and removes the tutorial itself.
        mWidgets->addListener(mTutorial.get());
        state.addScenarioListener(mTutorial.get());
        return *mTutorial;
    }
    void dropTutorial()
    {
        // Lets TearDown and the first load() call this when there is no tutorial to drop.
        if (!mTutorial)
            return;
        // The lists hold plain pointers, so the tutorial has to leave them before it is deleted,
        // or the next event would call a dead object.
        mWidgets->removeListener(mTutorial.get());
        mpState->removeScenarioListener(mTutorial.get());
        mTutorial.reset();
    }
    // An empty string stands for no running lesson, so a test can compare one value and needs no
    // null check of its own.
    std::string running() const
    {
        const TutorialLesson* lesson = mTutorial->getRunningLesson();
        return lesson ? lesson->getName() : "";
    }
    // The text comes back translated: the caption key "goals" reads "The goals" and "debt" reads
    // "In debt". "(hidden)" keeps a hidden bubble apart from one whose old text is still set.
    std::string shownCaption() const { return mText->isShown() ? mText->getCaption()->getText() : "(hidden)"; }
    /// Frames of the tutorial's widgets and their layer, for the seconds.
    void play(float seconds)
    {
        // The small margin absorbs the rounding of the summed floats, so play(0.2f) runs 4 frames
        // of 0.05 and not a fifth. Zero seconds run none.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame)
        {
            // Manager and layer advance by the same step in turn, so timers and widget movement
            // stay within one frame of each other.
            mWidgets->update(kFrame);
            mLayer->frames(1, kFrame);
        }
    }
    // Calls the bubble's click handler directly with its own button, so no cursor position or
    // input service is involved.
    void clickBubble() { mText->onControlClicked(mText->getButton()); }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<UiTest::BundledLayer> mLayer;
    // Plain pointers to widgets handed to the layer in SetUp. The fixture never deletes them, and
    // they are of no use once TearDown has reset the layer.
    TutorialHintWidget* mText = nullptr;
    TutorialOkWidget* mOk = nullptr;
    std::unique_ptr<TutorialWidgetsManager> mWidgets;
    // Null until a test calls load(), so running() must not be used before that.
    std::unique_ptr<TutorialManager> mTutorial;
};

TEST_F(TutorialManagerTest, ANormalLessonIsRefusedWhileAnotherRunsAndAHighPriorityOneInterrupts)
{
    // Each lesson has a start trigger of its own, so the order of the triggers sent below decides
    // alone which lesson asks to start and when.
    TutorialManager& tutorial =
        load(lessonXml("goals", "TT_WORKER_SELECTED", "normal", {"goals|TT_WORKER_UNSELECTED|false"}) +
                 lessonXml("finances", "TT_LABOURER_HIRED", "normal", {"finances|TT_TIMEOUTED|false"}) +
                 lessonXml("debt", "TT_IN_DEBT", "high", {"debt|TT_TIMEOUTED|false"}),
             {"goals", "finances", "debt"});
    tutorial.handleTrigger(TT_WORKER_SELECTED);
    EXPECT_EQ(running(), "goals");
    EXPECT_EQ(shownCaption(), "The goals");

    tutorial.handleTrigger(TT_LABOURER_HIRED);
    EXPECT_EQ(running(), "goals");
    EXPECT_EQ(shownCaption(), "The goals");
    // A direct start meets the same refusal as the trigger above: the running lesson and its
    // bubble stay, and the attempt leaves kRefusedStart in the log.
    tutorial.startLesson("finances");
    EXPECT_EQ(running(), "goals");
    EXPECT_TRUE(logContains(TutorialManager::kRefusedStart));

    tutorial.handleTrigger(TT_IN_DEBT);
    EXPECT_EQ(running(), "debt");
    EXPECT_EQ(shownCaption(), "In debt");
    // The interrupted lesson stays unfinished; the interrupting one hears the triggers now.
    EXPECT_FALSE(tutorial.getLesson("goals").isFinished());
    // This trigger would have ended the only task of "goals" while it ran. That "goals" is still
    // unfinished afterwards shows that an interrupted lesson no longer listens.
    tutorial.handleTrigger(TT_WORKER_UNSELECTED);
    EXPECT_FALSE(tutorial.getLesson("goals").isFinished());
    // Nothing is recorded, as "goals" was cut short and "debt" is still running.
    EXPECT_EQ(mProfile.hintTutorials, std::vector<std::string>());
}

TEST_F(TutorialManagerTest, ATimedTaskEndsOnTheTimeoutOrTheCloseAndTheFinishedLessonIsRecordedOnce)
{
    for (const bool byClick : {true, false})
    {
        SCOPED_TRACE(byClick ? "closed by the button" : "timed out");
        // Without this the second round would find "welcome" already recorded by the first, and
        // the profile checks below would pass whatever the timeout did.
        mProfile.reset();
        TutorialManager& tutorial = load(lessonXml("welcome", "TT_WORKER_SELECTED", "normal",
                                                   {"welcome|TT_TIMEOUTED|false", "camera|TT_TIMEOUTED|false"}),
                                         {"welcome"});
        tutorial.handleTrigger(TT_WORKER_SELECTED);
        // The full time is still on the timer, since no frame has been played after the trigger.
        EXPECT_FLOAT_EQ(mText->getTimer(), TutorialWidgetsManager::kTimedTextSeconds);
        if (byClick)
            clickBubble();
        else
            play(25.1f);
        // The next task shows at once, as no acknowledgement is awaited.
        EXPECT_EQ(tutorial.getLesson("welcome").getCurrentTaskIndex(), 1u);
        // The second task's caption key is "camera". The 25.1 seconds must outlast one timeout but
        // not two, or this task would have run out as well.
        EXPECT_EQ(shownCaption(), "Looking around");
        if (byClick)
            clickBubble();
        else
            play(25.1f);
        EXPECT_TRUE(tutorial.getLesson("welcome").isFinished());
        // The lesson is finished at once, but its bubble is looked at only after two more seconds,
        // which give it time to leave the screen.
        play(2.0f);
        EXPECT_FALSE(mText->isShown());
        EXPECT_EQ(mProfile.hintTutorials, std::vector<std::string>{"welcome"});
        // A finished lesson never starts again on this farm.
        tutorial.handleTrigger(TT_WORKER_SELECTED);
        EXPECT_FALSE(mText->isShown());
        EXPECT_EQ(mProfile.hintTutorials, std::vector<std::string>{"welcome"});
    }
}

TEST_F(TutorialManagerTest, ATaskWithTheAcknowledgementShowsTheNextOnlyAfterItsNext)
{
    // The two tasks differ in showOk: the first waits for the acknowledgement once its trigger has
    // come, while the second ends directly on the close of the bubble.
    TutorialManager& tutorial =
        load(lessonXml("workers", "TT_WORKER_SELECTED", "normal",
                       {"workers|TT_FIELD_WORKER_ASSIGNED|true", "goals|TT_TUTORIAL_CLOSED|false"}),
             {"workers"});
    tutorial.handleTrigger(TT_WORKER_SELECTED);
    const TutorialLesson& lesson = tutorial.getLesson("workers");
    // Another trigger, or "next" before the task is done, changes nothing.
    tutorial.handleTrigger(TT_FIELD_SOWN);
    // This is the trigger the acknowledgement sends when it is over. It counts only for a task
    // that is already done and waiting, so here it must not skip the first task.
    tutorial.handleTrigger(TutorialTask::kNextTrigger);
    EXPECT_FALSE(lesson.getTasks()[0]->isDone());

    tutorial.handleTrigger(TT_FIELD_WORKER_ASSIGNED);
    EXPECT_TRUE(lesson.getTasks()[0]->isDone());
    // Done and passed are two separate steps. The task is done as soon as its trigger comes, yet
    // the index stays 0 and the bubble gives way to the acknowledgement until "next" arrives.
    EXPECT_TRUE(lesson.getTasks()[0]->isWaitingForOk());
    EXPECT_EQ(lesson.getCurrentTaskIndex(), 0u);
    EXPECT_TRUE(mOk->isShown());
    EXPECT_EQ(shownCaption(), "(hidden)");
    // The two calls bracket the acknowledgement's time: still on the first task after 1.4 seconds,
    // on the second after 1.6.
    play(1.4f);
    EXPECT_EQ(lesson.getCurrentTaskIndex(), 0u);
    play(0.2f);
    // The acknowledgement ran out: its "next" moved the lesson on.
    EXPECT_FALSE(mOk->isShown());
    EXPECT_EQ(lesson.getCurrentTaskIndex(), 1u);
    EXPECT_EQ(shownCaption(), "The goals");
    // A task ended by the close reads "next" on its button, and the click ends the lesson.
    EXPECT_EQ(VelGui::toPictureElement(mLayer->element("btn_tut_lt_hov"))->getPicture(), "interface_context_next");
    // The click closes the bubble, which gives the task its TT_TUTORIAL_CLOSED. With showOk false
    // no acknowledgement follows, so the lesson is finished in the same call.
    clickBubble();
    EXPECT_TRUE(lesson.isFinished());
    EXPECT_EQ(mProfile.hintTutorials, std::vector<std::string>{"workers"});
}

TEST_F(TutorialManagerTest, LessonsOfTheSameStartBeginByNameAndTheProfilesFinishedOnesStayDone)
{
    // The file lists them out of name order; the scenario leaves one out.
    TutorialManager& tutorial =
        load(lessonXml("c_summer", "TT_SEASON_STARTED", "normal", {"summer|TT_TIMEOUTED|false"}) +
                 lessonXml("b_goals", "TT_SEASON_STARTED", "normal", {"goals|TT_TIMEOUTED|false"}) +
                 lessonXml("a_welcome", "TT_SEASON_STARTED", "normal", {"welcome|TT_TIMEOUTED|false"}) +
                 lessonXml("a_unlisted", "TT_SEASON_STARTED", "normal", {"debt|TT_TIMEOUTED|false"}),
             {"c_summer", "b_goals", "a_welcome"});
    // By name "a_unlisted" sorts before "a_welcome" and "b_goals", so it would be the one to start
    // if the scenario's list did not keep it disabled.
    EXPECT_FALSE(tutorial.getLesson("a_unlisted").isEnabled());
    // Finished on an earlier farm of the profile.
    mProfile.addHintTutorial("a_welcome");
    // The profile got "a_welcome" after the lessons were loaded, so the finished mark has to be
    // taken from the profile later than loadLessons. The season's start then passes over it and
    // begins "b_goals", the next by name.
    mpState->startSession();
    EXPECT_TRUE(tutorial.getLesson("a_welcome").isFinished());
    EXPECT_EQ(running(), "b_goals");
    EXPECT_EQ(shownCaption(), "The goals");

    // The next season's start ends the running lesson unrecorded, and the next of the start begins.
    changeSeason();
    EXPECT_TRUE(tutorial.getLesson("b_goals").isFinished());
    // A lesson finished through the profile is marked as a whole, and its tasks were never played.
    // Finished therefore does not mean that all its tasks are done.
    EXPECT_FALSE(tutorial.getLesson("a_welcome").getTasks()[0]->isDone());
    EXPECT_EQ(running(), "c_summer");
    EXPECT_EQ(mProfile.hintTutorials, std::vector<std::string>{"a_welcome"});
}

TEST_F(TutorialManagerTest, TheGamesEventsStartTheLessonsOfTheirTriggers)
{
    GameplayHub& hub = mHub;
    const struct
    {
        const char* start;
        // Lambdas that use their argument call the tutorial's callback directly. Those that ignore
        // it act on the hub or the scenario state, and so also prove that the tutorial hears them
        // as a listener.
        std::function<void(TutorialManager&)> event;
    } cases[] = {
        {"TT_FIELD_SOWN", [&](TutorialManager& t) { t.onJobFinished(nullptr, W_SOW_FIELD, Ogre::Vector2::ZERO); }},
        {"TT_SALVER_PLACED", [&](TutorialManager& t) { t.onJobPosted(W_EAT, "job/W_EAT", Ogre::Vector2::ZERO); }},
        {"TT_KITCHEN_WORKER_ASSIGNED", [&](TutorialManager& t) { t.onWorkerAssigned(3, nullptr, nullptr); }},
        {"TT_GOALS_OPENED", [&](TutorialManager&) { hub.fireWindowOpened("tool_manager_goals"); }},
        {"TT_PLAN_TOOL_ENTERED", [&](TutorialManager& t) { t.onToolModeActivated(TM_PLAN); }},
        {"TT_BABY_CREATED", [&](TutorialManager& t) { t.onBabyDialogConfirmed(); }},
        {"TT_IN_DEBT", [&](TutorialManager&) { mpState->spendCash(mpState->getCash() + 5, 0); }},
        {"TT_COOKING_TIME", [&](TutorialManager&) { mpState->setDayPhase(2); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        TutorialManager& tutorial =
            load(lessonXml("lesson", c.start, "normal", {"goals|TT_TIMEOUTED|false"}), {"lesson"});
        // load() does not join the hub, so it is joined around the event alone. It must be left
        // again before the next round, whose load() deletes this tutorial while the hub lives on.
        hub.addGameplayListener(&tutorial);
        c.event(tutorial);
        hub.removeGameplayListener(&tutorial);
        EXPECT_EQ(running(), "lesson");
    }
    // Events of other kinds start nothing.
    TutorialManager& tutorial =
        load(lessonXml("lesson", "TT_COOKING_TIME", "normal", {"goals|TT_TIMEOUTED|false"}), {"lesson"});
    tutorial.onJobFinished(nullptr, W_COOK, Ogre::Vector2::ZERO);
    tutorial.onToolModeActivated(TM_DEBUG);
    // The near miss: the lesson waits for TT_COOKING_TIME, which day phase 2 fires in the table
    // above and phase 3 does not.
    mpState->setDayPhase(3);
    EXPECT_EQ(running(), "");
}

TEST_F(TutorialManagerTest, ASeasonsStartFiresItsTriggersInTheirOrder)
{
    struct Start
    {
        const char* what;
        int season;
        int weather;
        // Picks the trigger that tells how far the farm is: 0 goes with TT_SCENARIO_STARTED, 2
        // with TT_SEASON_2_PASSED.
        int seasonsPassed;
        std::vector<const char*> triggers; ///< what the start fires, in order
    };
    // A baby born and debts in both.
    const Start starts[] = {
        {"the first spring",
         0,
         0,
         0,
         {"TT_SEASON_STARTED", "TT_SPRING_STARTED", "TT_SCENARIO_STARTED", "TT_BABY_BORN",
          "TT_SEASON_STARTED_IN_DEBT"}},
        {"a rainy summer",
         1,
         W_RAINY,
         2,
         {"TT_SEASON_STARTED", "TT_SUMMER_STARTED", "TT_WEATHER_RAINY", "TT_SEASON_2_PASSED", "TT_BABY_BORN",
          "TT_SEASON_STARTED_IN_DEBT"}},
    };
    for (const Start& start : starts)
        for (std::size_t i = 0; i + 1 < start.triggers.size(); ++i)
        {
            // Only neighbours are compared, which is enough to fix the whole order. The five
            // triggers of the first spring give 4 pairs and the six of the rainy summer give 5,
            // each with a fresh tutorial.
            const std::string earlier = start.triggers[i];
            const std::string later = start.triggers[i + 1];
            SCOPED_TRACE(std::string(start.what) + ": " + earlier + " before " + later);
            // By name the later trigger's lesson would go first: only the order of the triggers puts it second.
            TutorialManager& tutorial =
                load(lessonXml("a_later", later, "normal", {"goals|TT_TIMEOUTED|false"}) +
                         lessonXml("b_earlier", earlier, "normal", {"goals|TT_TIMEOUTED|false"}),
                     {"a_later", "b_earlier"});
            // Seasons passed, maternity and cash are read from the state and not from the
            // SeasonInfo, so they must be set before the season's start is reported.
            mpState->setSeasonsPassed(start.seasonsPassed);
            mpState->setMaternityState(2);
            mpState->setCash(-1);
            SeasonInfo season;
            season.season = start.season;
            season.weather = start.weather;
            tutorial.onSeasonStarted(season);
            // The earlier trigger starts "b_earlier", and the later one then finds a normal lesson
            // running and is refused. Had the order been the other way round, "a_later" would be
            // running here.
            EXPECT_EQ(running(), "b_earlier");
        }
}

TEST_F(TutorialManagerTest, DebtStartsItsLessonsOnlyBelowZeroCash)
{
    const struct
    {
        const char* trigger;
        // The values sit on both sides of the limit: -1 is debt, while exactly 0 is not.
        int cash;
        bool started;
    } cases[] = {
        {"TT_IN_DEBT", -1, true},
        {"TT_IN_DEBT", 0, false},
        {"TT_SEASON_STARTED_IN_DEBT", -1, true},
        {"TT_SEASON_STARTED_IN_DEBT", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.trigger) + " at " + std::to_string(c.cash));
        TutorialManager& tutorial =
            load(lessonXml("debt", c.trigger, "normal", {"goals|TT_TIMEOUTED|false"}), {"debt"});
        mpState->setCash(c.cash);
        // The trigger is a plain character pointer, so it is wrapped in a string to compare the
        // text and not the address. The name decides which callback has to fire it.
        if (std::string(c.trigger) == "TT_IN_DEBT")
            tutorial.onCashChanged(c.cash);
        else
            tutorial.onSeasonStarted(SeasonInfo());
        EXPECT_EQ(running(), c.started ? "debt" : "");
    }
}

TEST_F(TutorialManagerTest, ARefusedLessonsFileAddsNoLessonAndTheBundledOneHasTheFirstScenariosLessons)
{
    ScenarioState& state = makeState();
    const std::string good = lessonXml("goals", "TT_GOALS_OPENED", "normal", {"goals|TT_TIMEOUTED|false"});
    TutorialManager refused(state);
    // The same lesson twice makes the file invalid. The first copy is good by itself, so the empty
    // list checked next shows that a refused file leaves nothing behind, not even what came before
    // the error.
    EXPECT_THROW(refused.loadLessons(writeFile("tutorial.xml", "<tutorial>" + good + good + "</tutorial>")),
                 QOR::Exception);
    EXPECT_TRUE(refused.getLessons().empty());

    TutorialManager tutorial(state);
    tutorial.loadLessons(OrvalenTest::dataDir() + "/scripts/game/tutorial.xml");
    Scenario first;
    first.load("greenvale_1", OrvalenTest::dataDir() + "/scripts/game/scenarios/");
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(first.getTutorialLessons().empty());
    // Ties two data files together: a lesson named by the scenario but absent from the tutorial
    // file would never be shown, and the name printed tells which one it is.
    for (const std::string& name : first.getTutorialLessons())
        EXPECT_NE(tutorial.findLesson(name), nullptr) << name;
}

TEST_F(TutorialManagerTest, TheLessonThatAsksToSendAWorkerToAFieldSaysWhatAClickOnAFieldDoes)
{
    // With a worker selected, a click on a field with work waiting sends him there, which ends the
    // task; one on a field that has no crop (no job, its question mark up) opens the catalog on it.
    // The task's words say both, in every bundled language.
    ScenarioState& state = makeState();
    TutorialManager tutorial(state);
    tutorial.loadLessons(OrvalenTest::dataDir() + "/scripts/game/tutorial.xml");
    const Game::TutorialLesson* workers = tutorial.findLesson("workers");
    // Stops the test here, as the lines below go through the pointer and take the first task.
    ASSERT_NE(workers, nullptr);
    ASSERT_FALSE(workers->getTasks().empty());
    // A reference into the lesson, good only as long as the tutorial above lives.
    const Game::TutorialTask& send = *workers->getTasks().front();
    EXPECT_EQ(send.getTrigger(), GameEnums::parseTutorialTrigger("TT_FIELD_WORKER_ASSIGNED"));
    Game::Language language;
    language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    const struct
    {
        const char* code;
        const char* catalog;
    } words[] = {{"EN-UK", "catalog"}, {"DE", "Katalog"}};
    for (const auto& word : words)
    {
        SCOPED_TRACE(word.code);
        // The task holds a key, not the words themselves; the language file keeps them under
        // "tutorial/text/" followed by that key.
        const std::string text = language.getTranslation(word.code, "tutorial/text/" + send.getText());
        // The search minds upper and lower case, hence the capital in the German word. A longer
        // word that contains it also matches.
        EXPECT_NE(text.find(word.catalog), std::string::npos) << text;
    }
}

/// The bundled farm under the real interface with its plan and manager tools, as play sets it up.
class TutorialOnAFarm : public UiTest::CatalogFarm
{
protected:
    void SetUp() override
    {
        CatalogFarm::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the rest would run on a farm that may not be there.
        if (HasFatalFailure())
            return;
        ToolTest::useMarkMaterials();
        layer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        text = layer->bind(new TutorialHintWidget(1), "tut_lt");
        ok = layer->bind(new TutorialOkWidget(1), "tut_ln");
        // The interface takes ownership of the view two lines below. This pointer stays for the
        // tools, which are given it too, and is valid only while gameUi lives.
        view = new View(mScene);
        view->setCamera(mScene->createCamera("TutorialCamera"));
        gameUi.reset(new Interface(layer->gui.get(), std::unique_ptr<InterfaceView>(view), nullptr));
        gameUi->setTutorialWidgetsManager(std::unique_ptr<TutorialWidgetsManager>(
            new TutorialWidgetsManager(text, ok, &layer->gui->getWidgetManager())));
        farm().setInterface(gameUi.get());
        gameUi->registerTool(std::unique_ptr<ToolMode>(new PlanTool(view)));
        gameUi->registerTool(std::unique_ptr<ToolMode>(new ManagerTool(view, 100)));
    }
    void TearDown() override
    {
        // The farm goes first because it points at the interface and owns the tutorial, which
        // still has lists of the interface and its tools to leave. The interface then goes before
        // the layer whose GUI and widgets it uses.
        mpFarm.reset();
        gameUi.reset();
        layer.reset();
        CatalogFarm::TearDown();
    }
    // The caller casts the tutorial to the listener type of the list in question, so that the
    // pointer compared is the one that list holds.
    template <class L, class S>
    static bool listed(const S& source, const L* listener)
    {
        const auto& list = source.getListeners();
        return std::find(list.begin(), list.end(), listener) != list.end();
    }

    std::unique_ptr<UiTest::BundledLayer> layer;
    TutorialHintWidget* text = nullptr;
    TutorialOkWidget* ok = nullptr;
    View* view = nullptr;
    std::unique_ptr<Interface> gameUi;
};

TEST_F(TutorialOnAFarm, TheTutorialJoinsTheFarmsListsOnConnectAndLeavesThemWhenItGoes)
{
    PlanTool* plan = dynamic_cast<PlanTool*>(gameUi->getToolMode(TM_PLAN));
    ManagerTool* manager = dynamic_cast<ManagerTool*>(gameUi->getToolMode(TM_MANAGER));
    TutorialWidgetsManager& widgets = *gameUi->getTutorialWidgetsManager();
    std::unique_ptr<TutorialManager> tutorial(new TutorialManager(state()));
    tutorial->setWidgetsManager(&widgets);
    tutorial->loadLessons(OrvalenTest::dataDir() + "/scripts/game/tutorial.xml");
    // Kept because the next line moves the tutorial into the farm and leaves the unique pointer
    // empty.
    TutorialManager* joined = tutorial.get();
    farm().setTutorial(std::move(tutorial));
    joined->connect(farm());
    EXPECT_TRUE(listed(widgets, static_cast<TutorialWidgetsListener*>(joined)));
    EXPECT_TRUE(listed(*gameUi, static_cast<InterfaceListener*>(joined)));
    EXPECT_TRUE(listed(*plan, static_cast<PlanToolListener*>(joined)));
    EXPECT_TRUE(listed(*manager, static_cast<ManagerToolListener*>(joined)));

    // Connected, the farm's first season starts the first scenario's first lesson.
    state().startSession();
    EXPECT_TRUE(text->isShown());
    // The running lesson may be null, and the next line goes through it.
    ASSERT_NE(joined->getRunningLesson(), nullptr);
    const std::string first = joined->getRunningLesson()->getName();
    EXPECT_TRUE(state().getScenario().hasTutorialLesson(first));

    // The farm goes before the interface, as play ends: every event after reaches nobody.
    mpFarm.reset();
    // The widgets manager and both tools belong to the interface and outlive the farm, so their
    // lists can still be read. Theirs must be empty, while the interface's own list is only
    // searched for the tutorial, as others may be on it.
    EXPECT_TRUE(widgets.getListeners().empty());
    EXPECT_FALSE(listed(*gameUi, static_cast<InterfaceListener*>(joined)));
    EXPECT_TRUE(plan->getListeners().empty());
    EXPECT_TRUE(manager->getListeners().empty());
    // No expectation follows these calls. They set off a tool change, a window event and the
    // bubble's show and hide, and a list that still held the deleted tutorial would call into it
    // here.
    gameUi->setToolMode(TM_PLAN, 0, nullptr, nullptr);
    GameplayHub::single().fireWindowOpened("tool_manager_goals");
    text->show(false);
    text->hide(true);
}

} // namespace
