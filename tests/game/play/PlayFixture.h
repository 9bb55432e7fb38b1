/*
 * Gives tests a scenario state that runs without the game around it. Scenario and farm script
 * texts are written to a folder, loaded into a scenario and handed to the state, whose executor,
 * profile, farm and interface are fakes with plain public fields. A test puts facts into the
 * fakes, builds the state, moves it on by ticks or whole seasons, and then reads the recorded
 * calls and events. The state is given pointers to the fakes, so a test can change their answers
 * while it runs.
 */
#pragma once

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/FarmFacts.h"
#include "game/play/PlayInterface.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "qor/QorException.h"
#include "tests/game/design/DesignDbFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PlayTest
{

/// A scenario file of two areas, a family of two grown-ups, three goals and a three-year length.
const char* const kScenarioText = R"xml(<?xml version="1.0"?>
<scenario farm="farm1">
  <areas>
    <area id="1" unlocked="true">
      <limits field="4" patch="3" orchard="1"/>
      <contents>
        <content name="wheat" type="TC_FIELD"><attr name="rows">horizontal</attr><attr name="empty"/></content>
      </contents>
    </area>
    <area id="2" unlocked="false">
      <limits field="2" patch="2" orchard="0"/>
      <contents/>
    </area>
  </areas>
  <house model="farmhouse" node="house" level="0">
    <prices l1="1000" l2="2000" l3="3000" l4="4000"/>
  </house>
  <cash>5000</cash>
  <credit limit="2000" interest="0.1"/>
  <family births="true">
    <person><name>Ann</name><role>CR_FAMILY</role><male>false</male><age>A_ADULT</age><partner>true</partner>
      <looks body="woman1" head="fhead1" hair="hair2" hat="hat0" colour="color3"/></person>
    <person><name>Bob</name><role>CR_FAMILY</role><male>true</male><age>A_ADULT</age><partner>true</partner>
      <looks body="man1" head="mhead1" hair="hair1" hat="hat0" colour="color1"/></person>
  </family>
  <environment>
    <level flowers="10" decorations="0"/>
    <level flowers="20" decorations="5"/>
    <level flowers="40" decorations="50"/>
  </environment>
  <goals>
    <primary><goal name="valuation" param="50000" target="1" points="100" cash="0"/></primary>
    <trophy><goal name="house" param="3" target="1" points="50" cash="500"/></trophy>
    <regular>
      <goal name="income" param="" target="1000" points="10" cash="100"/>
      <goal name="commodity" param="C_EGG" target="5" points="10" cash="100"/>
    </regular>
  </goals>
  <labourers clothes="work">
    <grade level="L_NOVICE" grade="0" count="2"/>
  </labourers>
  <length>3</length>
  <lessons><lesson>planning</lesson></lessons>
  <weather sunny="2" cloudy="1" rainy="1"/>
</scenario>
)xml";

// Goes with the scenario text, which names it farm1 and has the same area ids, 1 and 2. The second
// area holds the bare forms: bushes and pond without a name or children, and wild tiles, one of
// them with an additional attribute.
const char* const kFarmScriptText = R"xml(<?xml version="1.0"?>
<farmscript>
  <farm><origin x="10.5" y="-3"/></farm>
  <areas>
    <area id="1"><bushes name="berries"><bush kind="raspberry" count="3"/></bushes><pond name="pond1"><fish kind="carp"/></pond></area>
    <area id="2"><bushes/><pond/><wildTiles><tile x="1" y="2" kind="0"/><tile x="3" y="4" kind="1" extra="7"/></wildTiles></area>
  </areas>
</farmscript>
)xml";

/// The text with the first occurrence of `from` replaced; a test failure when it does not occur.
inline std::string edited(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match changes: replacing A_ADULT in the scenario text alters Ann's age and
    // leaves Bob's.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "not in the text: " << from;
    // EXPECT lets the function go on after a miss, and replace would throw std::out_of_range at
    // npos, so the text then comes back unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

/// The scenario text with a goals element that has no children.
inline std::string withoutGoals(std::string text)
{
    const size_t begin = text.find("<goals>");
    const size_t end = text.find("</goals>");
    // The 8 is the length of the closing tag, which has to go as well: with begin at 100 and end
    // at 400, 308 characters are replaced. A text lacking either tag comes back as it is, with no
    // test failure.
    if (begin != std::string::npos && end != std::string::npos)
        text.replace(begin, end + 8 - begin, "<goals/>");
    return text;
}

/// Writes down every call the scenario state makes of its executor.
class RecordingExecutor : public Game::ScenarioExecutor
{
public:
    void refreshWell() override { calls.push_back("refreshWell"); }
    // The name becomes part of the record, as in "addWorkerFor Ann"; the traits are dereferenced,
    // so they must not be null.
    void addWorkerFor(Game::CharacterTraits* traits) override { calls.push_back("addWorkerFor " + traits->getName()); }
    void rebuildPortraits() override { calls.push_back("rebuildPortraits"); }
    void refreshPortraits() override { calls.push_back("refreshPortraits"); }
    void showEndOfYear() override { calls.push_back("showEndOfYear"); }
    void showScenarioFailed() override { calls.push_back("showScenarioFailed"); }
    void showScenarioCompleted() override { calls.push_back("showScenarioCompleted"); }
    void showMoney(int amount, const Ogre::Vector3&) override
    {
        calls.push_back("showMoney " + std::to_string(amount));
    }
    void showPoints(int points, const Ogre::Vector3&) override
    {
        calls.push_back("showPoints " + std::to_string(points));
    }
    void playScenarioEvent(Game::ScenarioEvent* event) override { calls.push_back("event " + event->sound); }
    void setWellState(int value) override { calls.push_back("setWellState " + std::to_string(value)); }
    void spawnGuests() override { calls.push_back("spawnGuests"); }
    void hireGuest(Game::Guest*) override { calls.push_back("hireGuest"); }
    void startSeasonFade() override { calls.push_back("startSeasonFade"); }
    void endSeasonFade() override { calls.push_back("endSeasonFade"); }
    void tallySalverFood() override { calls.push_back("tallySalverFood"); }
    // The three questions about the save answer from fields and leave no trace in calls, however
    // often they are asked.
    bool isYearEndSaveRunning() const override { return saveRunning; }
    bool hasYearEndSaveFailed() const override { return saveFailed; }
    // Only noted: the save flags stay as they are, so a test that wants the retry to take effect
    // sets them itself.
    void retryYearEndSave() override { calls.push_back("retryYearEndSave"); }
    bool isYearEndSaveSwitchedOff() const override { return saveSwitchedOff; }

    // Compares whole records, arguments included: "showMoney" does not count "showMoney 500".
    int count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;
    bool saveRunning = false; ///< what the year-end save is said to do
    bool saveFailed = false;
    bool saveSwitchedOff = false;
};

// A profile held in memory: rank and points are plain fields, while finishing, dropping and saving
// only count and store nothing. Setting heldBy turns finishing and dropping into failures;
// saveFarm does not look at it and succeeds regardless.
class FakeProfile : public Game::ProfileServices
{
public:
    int getRank() const override { return rank; }
    void setRank(int r) override { rank = r; }
    int getRankPoints() const override { return points; }
    void setRankPoints(int p) override { points = p; }
    bool hasCurrentScenario() const override { return true; }
    bool isCurrentScenarioCompleted() const override { return completed; }
    bool hasCurrentScenarioTrophy() const override { return trophy; }
    void finishScenario(Game::Farm*, bool keepSave) override
    {
        // Throws before anything is counted, so finished holds the successes only, and a retry
        // after heldBy is cleared adds one.
        if (!heldBy.empty())
            QOR_THROW(heldBy);
        ++finished;
        if (keepSave)
            ++kept;
    }
    // Set here and cleared by saveFarm, so isSaving holds between the two.
    void markSaving() override { saving = true; }
    bool isSaving() const override { return saving; }
    void dropRecentSave() override
    {
        if (!heldBy.empty())
            QOR_THROW(heldBy);
        ++dropped;
    }
    const std::vector<std::string>& getHintTutorials() const override { return hintTutorials; }
    void addHintTutorial(const std::string& name) override { hintTutorials.push_back(name); }
    bool saveFarm(const Game::Farm&) override
    {
        // The count goes up before the flag goes down, so a thread that waits for isSaving to turn
        // false already finds the save counted.
        ++saves;
        saving = false;
        return true;
    }

    /// Back to a fresh profile.
    void reset()
    {
        // Set field by field, since the atomics forbid assigning a new FakeProfile over this one;
        // a field added to the class needs its line here, or its old value lives on.
        rank = 0;
        points = 0;
        completed = false;
        trophy = false;
        finished = 0;
        kept = 0;
        dropped = 0;
        saving = false;
        saves = 0;
        hintTutorials.clear();
        heldBy.clear();
    }

    int rank = 0;
    int points = 0;
    bool completed = false;
    bool trophy = false;
    int finished = 0;
    int kept = 0; ///< of the finishes, those that kept the save
    int dropped = 0;
    std::atomic<bool> saving{false};
    std::atomic<int> saves{0};
    std::vector<std::string> hintTutorials; ///< every lesson recorded, repeats too
    std::string heldBy;                     ///< when set, the database's error: the profile's writes throw it
};

// The farm as a set of given facts: a test fills the fields and they are read back with nothing
// derived. Neither the value nor the flower count follows from the contents, so each has to be set
// where it matters.
class FakeFarm : public Game::FarmFacts
{
public:
    int computeFarmValue() const override { return value; }
    // Assigns rather than appends, as do the next two, so what the caller had in the vector is
    // replaced.
    void collectExpandableAreas(std::vector<bool>& unlocked) const override { unlocked = areas; }
    void collectContents(std::vector<Game::FarmContentFact>& out) const override { out = contents; }
    void collectAnimals(std::vector<Game::FarmAnimalFact>& out) const override { out = animals; }
    int getPlantedFlowerCount() const override { return flowers; }

    int value = 0;
    std::vector<bool> areas;
    std::vector<Game::FarmContentFact> contents;
    std::vector<Game::FarmAnimalFact> animals;
    int flowers = 0;
};

/** The game interface as a farm and its scenario state use it: picking
    kept in a list, the cursor and window questions answered from fields,
    notices written down. */
class FakeInterface : public Game::PlayInterface
{
public:
    void addPickable(Game::ActiveEntity* entity, int layer) override { pickables.emplace_back(entity, layer); }
    void removePickable(Game::ActiveEntity* entity) override
    {
        // Removes the entity from every layer. erase invalidates the iterator and answers the next
        // valid one, so the loop must go on from its result and step by one only where nothing was
        // erased.
        for (auto it = pickables.begin(); it != pickables.end();)
            it = it->first == entity ? pickables.erase(it) : it + 1;
    }
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}
    void setFarm(Game::Farm* f) override { farm = f; }
    void showCursor() override { ++cursorShown; }
    // One name is compared, so at most one window counts as visible at a time.
    bool isWindowVisible(const std::string& name) const override { return name == visibleWindow; }
    void showCriticalNotice(const Ogre::Vector3&, const std::string& picture, const std::string&) override
    {
        notices.push_back(picture);
    }
    Game::TutorialWidgetsManager* getTutorialWidgetsManager() override { return tutorialWidgets; }
    VelGui::WidgetManager* getWidgetManager() override { return widgetManager; }
    bool isModalWindowOpen() const override { return modalOpen; }
    Game::PortraitManager* getPortraitManager() override { return portraits; }
    Game::UIActivityFactory* getUIActivityFactory() override { return windows; }
    Game::PlayManagerTool* getManagerTool() override { return managerTool; }
    Game::IncomeWidget* getIncomeWidget() override { return income; }
    Game::StatusWidget* getStatusWidget() override { return status; }
    Game::OnlineRequests* getOnlineRequests() override { return online; }
    int getActiveToolType() const override { return activeTool; }
    void setToolMode(int type, int, Game::ActivateToolParam*, Game::DeactivateToolParam*) override
    {
        // Kept as well as noted, so getActiveToolType answers the tool set last; the mode and the
        // two parameters are dropped.
        activeTool = type;
        calls.push_back("setToolMode " + std::to_string(type));
    }
    void clearWorldGuiRegistry() override { calls.push_back("clearWorldGuiRegistry"); }
    void hideTalkBubbles() override { calls.push_back("hideTalkBubbles"); }
    void closeInfoWindows() override { calls.push_back("closeInfoWindows"); }
    void clearHoveredEntity() override { calls.push_back("clearHoveredEntity"); }
    void forgetWorker(Game::Worker*) override { calls.push_back("forgetWorker"); }
    void requestExit(int request) override { exitRequests.push_back(request); }

    /// Whether the entity is registered for picking, in any layer.
    bool isPickable(const Game::ActiveEntity* entity) const
    {
        for (const auto& entry : pickables)
            if (entry.first == entity)
                return true;
        return false;
    }

    int cursorShown = 0;
    std::string visibleWindow;
    Game::Farm* farm = nullptr;
    Game::TutorialWidgetsManager* tutorialWidgets = nullptr; ///< handed to the tutorial; never used through
    std::vector<std::pair<Game::ActiveEntity*, int>> pickables;
    std::vector<std::string> notices;
    // What the scenario executor drives; null where the test has none.
    VelGui::WidgetManager* widgetManager = nullptr;
    bool modalOpen = false;
    Game::PortraitManager* portraits = nullptr;
    Game::UIActivityFactory* windows = nullptr;
    Game::PlayManagerTool* managerTool = nullptr;
    Game::IncomeWidget* income = nullptr;
    Game::StatusWidget* status = nullptr;
    Game::OnlineRequests* online = nullptr;
    int activeTool = 0;
    std::vector<std::string> calls; ///< the clean-up and tool calls, in order
    std::vector<int> exitRequests;
};

/// Writes down the scenario events, one line each.
class ScenarioLog : public Game::ScenarioListener
{
public:
    void onSeasonStarted(const Game::SeasonInfo& s) override { add("start " + std::to_string(s.season)); }
    void onSeasonEnded(const Game::SeasonInfo& s) override { add("end " + std::to_string(s.season)); }
    void onHouseUpgraded(int level) override { add("house " + std::to_string(level)); }
    void onDayPhaseChanged(int phase) override { add("phase " + std::to_string(phase)); }
    void onCashChanged(int delta) override { add("cash " + std::to_string(delta)); }
    void onRankPointsChanged(int points) override { add("points " + std::to_string(points)); }
    void onRankUp() override { add("rankup"); }
    void onGoalAdded(Game::ScenarioGoal* g) override { add("added " + g->getName()); }
    void onGoalFinished(Game::ScenarioGoal* g) override { add("finished " + g->getName()); }
    void onGoalProgress(Game::ScenarioGoal* g) override
    {
        // Progress is read as the event comes in, so the lines show how it grew even though the
        // goal holds one current value.
        add("progress " + g->getName() + " " + std::to_string(g->getProgress()));
    }
    void onEnvironmentChanged(bool up) override { add(up ? "env up" : "env same"); }
    void onWildCleared() override { add("wild"); }
    void onFastForwardChanged(bool on) override { add(on ? "ff on" : "ff off"); }

    // Matches a full line, so "start" alone finds nothing, while "start 1" does.
    int count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
    void add(const std::string& line) { lines.push_back(line); }

    std::vector<std::string> lines;
};

/** The rule tables, a few ranks and the bundled language texts, with a
    folder for scenario files and a gameplay hub. */
class PlayFixture : public DesignTest::DesignFilesFixture
{
protected:
    /// Points needed for ranks 0 to 4.
    static constexpr int kRankPoints[] = {0, 100, 250, 500, 1000};

    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        GameEnums::init();
        mData.loadRuleTables(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");
        for (int points : kRankPoints)
            mData.getRuleTables().addRankPoints(points);
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        // Hands a pointer to a fixture member to a global setting; TearDown has to take it back
        // before the member is destroyed, or the next user of TextUtils could follow a dead
        // pointer.
        TextUtils::setLanguage(&mLanguage);
    }

    void TearDown() override
    {
        TextUtils::setLanguage(nullptr);
        DesignFilesFixture::TearDown();
    }

    /// Writes the two files into the folder; answers the folder with its trailing '/'.
    std::string writeScenario(const std::string& scenario, const std::string& farm = kFarmScriptText,
                              const std::string& name = "scenario1")
    {
        writeFile(name + ".xml", scenario);
        // The farm script's file name is fixed because the scenario text asks for farm1. Another
        // scenario name leaves it unchanged, so two scenarios written by one test share the farm
        // file last written.
        writeFile("farm1.xml", farm);
        return mDir + "/";
    }

    // Writes the files and loads them from disk, always as scenario1, so a later call in the same
    // test overwrites the files of an earlier one.
    std::unique_ptr<Game::Scenario> loadScenario(const std::string& scenario = kScenarioText,
                                                 const std::string& farm = kFarmScriptText)
    {
        std::unique_ptr<Game::Scenario> loaded(new Game::Scenario);
        loaded->load("scenario1", writeScenario(scenario, farm));
        return loaded;
    }

    /** A state over the scenario text with its neighbours set, started up
        as a new farm; the log hears its events after the start-up. */
    Game::ScenarioState& makeState(const std::string& scenario = kScenarioText)
    {
        // Replaces any state from an earlier call, so references to that one no longer hold. The
        // profile, farm and interface are not reset: a test may fill them before the call, and
        // what it leaves there also meets the next state.
        mpState.reset(new Game::ScenarioState(loadScenario(scenario)));
        mpState->setExecutor(&mExecutor);
        mpState->setProfile(&mProfile);
        mpState->setFarmFacts(&mFarm);
        mpState->setInterface(&mInterface);
        // All neighbours are in place before the start-up, which may already call on them; the
        // listener comes after it, so start-up events stay out of the log.
        mpState->startUp();
        mpState->addScenarioListener(&mLog);
        // The executor was recording throughout the start-up, and both records may still hold
        // lines from an earlier state.
        mExecutor.calls.clear();
        mLog.lines.clear();
        return *mpState;
    }

    /// Steps until the clock passes the time (or the season ends).
    void tickPast(float clock)
    {
        // Strictly past: at exactly the given time one more tick is made. The second condition
        // ends the loop when the time lies beyond the season's end.
        while (mpState->getClock() <= clock && !mpState->isSeasonEnding())
            mpState->tick();
    }

    /// Every character eats, as from a salver.
    void feedFamily()
    {
        for (const auto& traits : mpState->getCharacters())
            mHub.fireFoodEaten(traits.get(), nullptr, 0);
    }

    /** Ends the running season at once, with a fed family, and goes
        through the season change as the executor and the end-of-year
        window would; stops at a failure. */
    void changeSeason()
    {
        feedFamily();
        // Read before the skip, as the state may name another season afterwards, while the
        // year-end step depends on the one that ended.
        const int season = mpState->getSeason();
        mpState->skipSeason();
        continueSeasonChange(season);
    }

    /// The same, with the season played to its end step by step.
    void playSeason()
    {
        feedFamily();
        const int season = mpState->getSeason();
        while (!mpState->isSeasonEnding())
            mpState->tick();
        continueSeasonChange(season);
    }

    // Finishes what changeSeason and playSeason began. A season that ends the scenario in failure
    // stops here; a completed scenario goes on like a running one.
    void continueSeasonChange(int endedSeason)
    {
        if (mpState->isScenarioOver() && mpState->getOutcome() != Game::ScenarioState::SO_COMPLETED)
            return;
        // The end-of-year window belongs to season 1, so endSpring is called for that season
        // alone, before the fade-out is reported; other seasons go straight to the fade.
        if (endedSeason == 1)
            mpState->endSpring(); // the end-of-year window was closed
        mpState->onFadeOutFinished();
    }

    Game::GameDesignData mData;
    Game::Language mLanguage;
    Game::GameplayHub mHub;
    RecordingExecutor mExecutor;
    FakeProfile mProfile;
    FakeFarm mFarm;
    FakeInterface mInterface;
    ScenarioLog mLog;
    // Declared last and so destroyed first, while the fakes it was given pointers to are still
    // alive.
    std::unique_ptr<Game::ScenarioState> mpState;
};

} // namespace PlayTest
