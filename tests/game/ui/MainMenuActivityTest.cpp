/*
 * Checks the main menu's logic through a recording host and a real profile database, with no
 * window needed for most of the work. A fixture test typically builds a small campaign, makes a
 * profile active, drives the menu and then compares the menu's state with the host's call list,
 * the database rows or the log. The menu works on the fixture's own host, manager, design data and
 * configuration, so these have to outlive it. The last fixture adds a side bar with a real layout
 * on a headless scene, so that a click travels from the control through the menu to the host.
 */
#include "game/core/AppConfig.h"
#include "game/core/Language.h"
#include "game/core/NetManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/DialogListener.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/MainMenuHost.h"
#include "game/ui/MenuPageWidgets.h"
#include "gui/Element.h"
#include "qor/QorException.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// Notes what the menu asked of its session state.
class RecordingHost : public Game::MainMenuHost
{
public:
    void showWidget(const std::string& name) override { calls.push_back("show " + name); }
    void hideWidget(const std::string& name) override { calls.push_back("hide " + name); }
    void showLoading() override { calls.push_back("loading"); }
    void exitMenu() override { calls.push_back("exit"); }
    void selectProfile() override { calls.push_back("select profile"); }
    // Only the text is noted. The mode and the listener are dropped, so a test that cares which
    // buttons a dialog has or who gets the answer must extend this first.
    void openDialog(DialogMode, const std::string& text, Game::DialogListener*) override
    {
        calls.push_back("dialog " + text);
    }
    void openDataFile(const std::string& path) override { calls.push_back("open " + path); }
    // Out of order and with 800x600 twice on purpose: the options test expects the menu to sort
    // the list and drop the repeat.
    std::vector<std::pair<int, int>> getVideoModes() const override { return {{1280, 720}, {800, 600}, {800, 600}}; }
    std::vector<int> getAntiAliasingLevels() const override { return {0, 2, 4}; }
    // Kept apart from the call list, so tests can compare the calls as a whole without volume
    // steps turning up among them.
    void setVolume(int percent) override { volumes.push_back(percent); }
    void setMouseFactor(float factor) override { mouseFactor = factor; }

    // Requests in the order they came. Tests clear it just before the action they look at, so that
    // setup steps don't count.
    std::vector<std::string> calls;
    std::vector<int> volumes;
    // Starts at a value the options test does not expect, so finding 1.0 there proves that the
    // menu really passed a factor on.
    float mouseFactor = 0.0f;
};

/** A profile database over the game's design database, and a campaign of
    the fixture's own: country 1 with the scenarios 1 to 4 (ranks 1, 1, 3,
    1; scenario 4 not available), country 2 with 5 and 6, country 3 with 7
    (not available). */
class MainMenuActivityFixture : public ProfileTest::ProfileFixture
{
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        connect();
        // The three arrays run in parallel: index i describes the scenario with id i + 1. For
        // example, index 2 is scenario 3, which has rank 3, is available and belongs to country 1.
        const int ranks[] = {1, 1, 3, 1, 1, 2, 1};
        const bool available[] = {true, true, true, false, true, true, false};
        const int countryOf[] = {1, 1, 1, 1, 2, 2, 3};
        for (int country = 1; country <= 3; ++country)
        {
            std::unique_ptr<Game::CountryInfo> info(new Game::CountryInfo);
            info->id = country;
            mDesign.addCountry(std::move(info));
        }
        for (int i = 0; i < 7; ++i)
        {
            std::unique_ptr<Game::ScenarioInfo> scenario(new Game::ScenarioInfo);
            scenario->id = i + 1;
            scenario->rank = ranks[i];
            scenario->available = available[i];
            scenario->countryId = countryOf[i];
            // The plain pointer has to be taken before the move, which leaves the unique_ptr
            // empty. The design data owns the scenario from then on, and the country's list only
            // refers to it.
            Game::ScenarioInfo* kept = scenario.get();
            mDesign.addScenario(std::move(scenario));
            // Works because the countries were added in id order just before, so country n sits at
            // index n - 1. The order in which scenarios are appended is also the order in which
            // they unlock.
            mDesign.getCountries()[static_cast<size_t>(countryOf[i] - 1)]->scenarios.push_back(kept);
        }
        mConfig.load(mDir + "/appconfig.cfg");
        mLanguage.addLanguage("EN-UK");
        mLanguage.addLanguage("DE");
        // Built last, once the campaign, the configuration and the languages are in place. Tests
        // that need the real texts replace this menu with one of their own.
        mpMenu.reset(new Game::MainMenuActivity(mHost, *mpManager, mDesign, mConfig, mLanguage, mDir + "/"));
    }
    void TearDown() override
    {
        // The menu was built over the manager that the base fixture provides, so it goes first,
        // before the base fixture takes its own things down.
        mpMenu.reset();
        ProfileFixture::TearDown();
    }

    /// A new profile of that rank, active, with these scenarios completed.
    Game::Profile& player(const std::string& name, int rank, const std::vector<int>& completed)
    {
        Game::Profile* profile = mpManager->createProfile(name);
        // Creating a profile through the manager does not go through the menu. Making it active
        // here, and handing it over at the end, is what lets a test play as this profile.
        mpManager->setActiveProfile(profile);
        profile->setRank(rank);
        for (const int id : completed)
        {
            Game::ScenarioProgress progress;
            progress.mScenarioId = id;
            progress.mCompleted = true;
            // Puts the progress straight into the profile, as if it had been loaded, so a scenario
            // counts as completed without being played.
            profile->addLoadedProgress(progress);
        }
        // Comes after the rank and the progress are set, because the menu works out its countries
        // and unlocked scenarios from them.
        mpMenu->takeActiveProfile();
        return *profile;
    }

    // Takes the country's id, counted from 1, and gives the very object the menu holds, so tests
    // can compare by pointer. There is no range check: only 1 to 3 are valid.
    const Game::CountryInfo* country(int number) const
    {
        return mDesign.getCountries()[static_cast<size_t>(number - 1)].get();
    }

    void writeSandboxFile(const std::string& text) const
    {
        const std::string path = mDir + "/" + Game::MainMenuActivity::kSandboxFile;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the menu reads it. The folder has to exist already, which the
        // line above sees to.
        std::ofstream(path) << text;
    }

    RecordingHost mHost;
    Game::GameDesignData mDesign;
    Game::AppConfig mConfig;
    Game::Language mLanguage;
    std::unique_ptr<Game::MainMenuActivity> mpMenu;
};

// Follows the walk through each country's list: completed scenarios count, then the first one
// still open counts if the rank allows it, and there the walk ends. With rank 3 and scenarios 1
// and 2 completed, country 1 gives 1, 2 and 3, so three. Country 2 gives only scenario 5, since 6
// has to wait for it.
TEST_F(MainMenuActivityFixture, CountriesCountTheScenariosTheProfileMayPlay)
{
    const struct
    {
        int rank;
        std::vector<int> completed;
        // One entry for each country, in id order. The number unlocked and the availability are
        // separate facts about a country, so both are checked.
        int unlocked[3];
        bool available[3];
    } cases[] = {
        // A new player may play the first scenario of the first two countries; the third has none available.
        {1, {}, {1, 1, 0}, {true, true, false}},
        // Completed ones count; the walk stops at the first available one not completed, which needs rank 3.
        {1, {1, 2}, {2, 1, 0}, {true, true, false}},
        {3, {1, 2}, {3, 1, 0}, {true, true, false}},
        // Scenario 4 is not available: it is skipped, and the country counts no more.
        {3, {1, 2, 3}, {3, 1, 0}, {true, true, false}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // A fresh profile for each case, under its own name P1 to P4, so nothing completed in one
        // case carries over to the next.
        player("P" + std::to_string(++n), c.rank, c.completed);
        // Stops the test here if the list has another size, because the loop below indexes it
        // without checking.
        ASSERT_EQ(mpMenu->getCountries().size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(mpMenu->getCountries()[i].unlocked, c.unlocked[i]) << "case " << n << " country " << i + 1;
            EXPECT_EQ(mpMenu->getCountries()[i].available, c.available[i]) << "case " << n << " country " << i + 1;
        }
    }
}

// Shows that rank and order are two separate locks. Ann has rank 1, so scenario 3 is locked by its
// rank. Scenario 4 needs no more than rank 1 and is not rank locked, yet it stays closed: it is
// not available, and scenario 3 before it is not completed.
TEST_F(MainMenuActivityFixture, ScenariosUnlockInTurnAndTheListPagesByOne)
{
    player("Ann", 1, {1, 2});
    mpMenu->selectCountry(country(1));
    ASSERT_EQ(mpMenu->getScenarios().size(), 4u);
    const bool rankLocked[] = {false, false, true, false};
    const bool unlocked[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mpMenu->getScenarios()[i].rankLocked, rankLocked[i]) << i;
        EXPECT_EQ(mpMenu->getScenarios()[i].unlocked, unlocked[i]) << i;
    }
    // Four entries: one step down and no further.
    mpMenu->scroll(1);
    // Four entries allow an offset of 1 at most, which is what a page of three would give: 4 - 3 =
    // 1. The second step down must leave the offset there.
    EXPECT_EQ(mpMenu->getScrollOffset(), 1);
    mpMenu->scroll(1);
    EXPECT_EQ(mpMenu->getScrollOffset(), 1);
    mpMenu->scroll(-1);
    mpMenu->scroll(-1);
    // Two steps up from 1 end at 0 and not at -1, so the list holds at its start as it does at its
    // end.
    EXPECT_EQ(mpMenu->getScrollOffset(), 0);
    // Two entries never scroll.
    mpMenu->selectCountry(country(2));
    mpMenu->scroll(1);
    EXPECT_EQ(mpMenu->getScrollOffset(), 0);
}

// Coming back from a completed scenario puts it at the top of the list as far as the list can
// scroll. Scenario 4 has index 3, but the offset is held at 1. Scenario 2 has index 1 and gets
// exactly that. Country 1 has four entries, so both rows end at the same offset for different
// reasons.
TEST_F(MainMenuActivityFixture, ReturningFromPlaySelectsTheScenariosCountryAndScrollsToIt)
{
    player("Ann", 3, {1, 2, 3});
    const struct
    {
        Game::MenuResult result;
        int country; ///< selected afterwards, 0 for none
        int offset;
        const char* logLine;
    } cases[] = {
        {{4, true, false}, 1, 1, nullptr},   // the last of four: as far as the list goes
        {{2, true, false}, 1, 1, nullptr},   // the second: shown at the top
        {{1, false, false}, 1, 0, nullptr},  // not completed: the country only
        {{101, true, false}, 0, 0, nullptr}, // a sandbox farm changes nothing
        // A scenario of no country selects none, where it once failed an assertion.
        {{42, true, false}, 0, 0, "MainMenuActivity: Scenario 42 is in no country"},
    };
    for (const auto& c : cases)
    {
        // A new menu for each row. With a shared one, the country selected by an earlier row could
        // pass for the result of a row that should select nothing.
        Game::MainMenuActivity menu(mHost, *mpManager, mDesign, mConfig, mLanguage, mDir + "/");
        menu.refreshOnEnter(&c.result);
        EXPECT_EQ(menu.getSelectedCountry(), c.country ? country(c.country) : nullptr) << c.result.scenarioId;
        EXPECT_EQ(menu.getScrollOffset(), c.offset) << c.result.scenarioId;
        // The result is kept in every row, even where it selects no country, so a null pointer
        // here would mean that the menu dropped it.
        ASSERT_NE(menu.getLastResult(), nullptr);
        EXPECT_EQ(menu.getLastResult()->scenarioId, c.result.scenarioId);
        if (c.logLine)
        {
            EXPECT_TRUE(logContains(c.logLine));
        }
    }
}

// A greeting request carries the id of the profile it was sent for, and the menu compares it with
// the active profile when the reply comes in. Delivery only fills the request; showGreeting() is
// the step that applies it to the profile, the design data and the hint, or refuses it as a whole.
TEST_F(MainMenuActivityFixture, AGreetingsReplyGoesOnlyToTheProfileItWasSentFor)
{
    Game::Profile& first = player("Ann", 1, {});
    Game::HelloRequest toFirst(first.getId());
    Game::NetManager::deliver("<hello key=\"KEY-ANN\" msg=\"Hello Ann\"><s id=\"2\" median=\"777\"/></hello>",
                              "/live/hello", toFirst);
    Game::Profile& second = player("Bob", 1, {});

    // The first profile's reply arrives after the second was chosen: nothing of it is taken.
    EXPECT_FALSE(mpMenu->showGreeting(toFirst));
    EXPECT_EQ(second.getLiveKey(), "");
    EXPECT_EQ(first.getLiveKey(), "");
    EXPECT_EQ(mpMenu->getHintText(), "");
    // The target scores sit in the design data that all profiles share, so a late reply has to be
    // turned away before this step too, not just before the key is stored.
    EXPECT_FALSE(mDesign.getScenario(2)->targetScore.has_value());

    Game::HelloRequest toSecond(second.getId());
    Game::NetManager::deliver("<hello key=\"KEY-BOB\" msg=\"Hello Bob\"><s id=\"2\" median=\"777\"/>"
                              "<s id=\"99\" median=\"5\"/></hello>",
                              "/live/hello", toSecond);
    // The reply also names scenario 99, which the campaign lacks. It is passed over, and the rest
    // of the reply still takes effect.
    EXPECT_TRUE(mpMenu->showGreeting(toSecond));
    EXPECT_EQ(second.getLiveKey(), "KEY-BOB");
    // Asks the database itself, since the key held in memory would look right even if it had not
    // been written.
    EXPECT_EQ(ProfileTest::queryRows(mDbPath, "SELECT name FROM profiles WHERE live_key='KEY-BOB'"),
              std::vector<std::string>{"Bob"});
    // The score is optional, and an empty optional is not equal to any number, so this also proves
    // that a score was set.
    EXPECT_EQ(mDesign.getScenario(2)->targetScore, 777);
    EXPECT_EQ(mpMenu->getHintTitle(), "Hi!");
    EXPECT_EQ(mpMenu->getHintText(), "Hello Bob");

    // Without a message there is nothing to show.
    Game::HelloRequest quiet(second.getId());
    Game::NetManager::deliver("<hello/>", "/live/hello", quiet);
    EXPECT_FALSE(mpMenu->showGreeting(quiet));
    // A reply that brings no key leaves the stored one alone; it does not clear it.
    EXPECT_EQ(second.getLiveKey(), "KEY-BOB");
}

// Covers a key that arrives while the database is locked. The key is taken into the profile in
// memory, the failed write ends up as a warning in the log, and the row catches up when the
// profile is next saved. The player sees the greeting as usual and gets no dialog.
TEST_F(MainMenuActivityFixture, AGreetingsKeyTheHeldProfilesCannotTakeNowGoesWithTheProfilesNextWrite)
{
    Game::Profile& ann = player("Ann", 1, {});
    Game::HelloRequest reply(ann.getId());
    Game::NetManager::deliver("<hello key=\"KEY-ANN\" msg=\"Hello Ann\"/>", "/live/hello", reply);
    // A query run afresh on each call, so the same check can show the row without the key first
    // and with it later.
    const auto keyed = [this] {
        return ProfileTest::queryRows(mDbPath, "SELECT name FROM profiles WHERE live_key='KEY-ANN'");
    };
    mHost.calls.clear();
    {
        // Holds the database only for the inner block. It is free again before the checks below,
        // which read the same file.
        ProfileTest::HeldDatabase held(mDbPath);
        EXPECT_TRUE(mpMenu->showGreeting(reply)) << "the greeting shows all the same";
    }
    EXPECT_EQ(mpMenu->getHintText(), "Hello Ann");
    EXPECT_TRUE(mHost.calls.empty()) << "nothing the player did: nothing to tell";
    EXPECT_EQ(ann.getLiveKey(), "KEY-ANN");
    // Together with the line above this shows the state in between: the profile has the key, its
    // row does not yet.
    EXPECT_TRUE(keyed().empty());
    EXPECT_TRUE(logContains("[warning] class Game::MainMenuActivity: The online key waits for the profile's next "
                            "write: " +
                            mDbPath + ": database is locked"));

    // The year-end save writes the profile's row, and the key with it.
    ann.startScenario(3);
    ASSERT_TRUE(ann.saveFarm(writing("22 serialization::archive")));
    EXPECT_EQ(keyed(), std::vector<std::string>{"Ann"});
}

// A sandbox file must have its three lists, none of them empty, and entries with usable
// attributes. Anything else throws, and the message names both the file and the problem, so the
// player can tell what to repair.
TEST_F(MainMenuActivityFixture, ASandboxFileIsReadWholeOrRefusedNamingIt)
{
    const std::string good = "<sandbox><scenes><scene name=\"a\" pic=\"1\" rank=\"1\"/></scenes>"
                             "<buildings><building name=\"house\" pic=\"2\" rank=\"3\"/></buildings>"
                             "<cash><amount>2000</amount><amount>5000</amount></cash></sandbox>";
    const Game::SandboxLists lists = Game::SandboxLists::parse(good, "sandbox.xml");
    ASSERT_EQ(lists.scenes.size(), 1u);
    EXPECT_EQ(lists.scenes[0].name, "a");
    EXPECT_EQ(lists.buildings[0].picture, 2);
    EXPECT_EQ(lists.buildings[0].rank, 3);
    EXPECT_EQ(lists.cash, (std::vector<int>{2000, 5000}));

    // Each row breaks one thing in an otherwise sound file. The entries are called s, b and a
    // here, not scene, building and amount as above. The stepping test loads a file with these
    // short names, so it is the lists around them that matter and not the names of the entries.
    const struct
    {
        const char* text;
        const char* problem;
    } bad[] = {
        {"<sandbox><scenes><scene name=\"a\" pic=\"1\" rank=\"1\"/></scenes></sandbox>", "three lists"},
        {"<sandbox><scenes/><buildings><b name=\"h\" pic=\"1\" rank=\"1\"/></buildings><cash><a>1</a></cash>"
         "</sandbox>",
         "is empty"},
        {"<sandbox><scenes><s name=\"a\" pic=\"1\" rank=\"1\"/></scenes><buildings><b name=\"h\" pic=\"1\" "
         "rank=\"1\"/></buildings><cash/></sandbox>",
         "is empty"},
        {"<sandbox><scenes><s name=\"a\" pic=\"x\" rank=\"1\"/></scenes><buildings><b name=\"h\" pic=\"1\" "
         "rank=\"1\"/></buildings><cash><a>1</a></cash></sandbox>",
         "pic"},
        {"<sandbox><scenes><s pic=\"1\" rank=\"1\"/></scenes><buildings><b name=\"h\" pic=\"1\" "
         "rank=\"1\"/></buildings><cash><a>1</a></cash></sandbox>",
         "name"},
        {"<sandbox><scenes><s name=\"a\" pic=\"1\" rank=\"1\"/></scenes><buildings><b name=\"h\" pic=\"1\" "
         "rank=\"1\"/></buildings><cash><a>lots</a></cash></sandbox>",
         "lots"},
        {"<sandbox><scenes>", ""},
        {"", ""},
    };
    for (const auto& c : bad)
    {
        try
        {
            Game::SandboxLists::parse(c.text, "sandbox.xml");
            // Reached only when parse() returned without throwing, which is the failure this table
            // looks for. The text is printed to show which row got through.
            ADD_FAILURE() << "taken: " << c.text;
        }
        catch (const QOR::Exception& error)
        {
            const std::string what = error.what();
            EXPECT_NE(what.find("Failed to load custom scenarios!"), std::string::npos) << what;
            EXPECT_NE(what.find("sandbox.xml"), std::string::npos) << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << what;
        }
    }
}

// Steps each sandbox setting past its ends and expects it to wrap. The rows run on one menu, so
// each begins where the one before left the setting. For cash, one step down from 2000 goes round
// to 10000, and two steps up from there pass 2000 and stop at 5000.
TEST_F(MainMenuActivityFixture, SandboxSettingsStepWithinTheirRanges)
{
    writeSandboxFile("<sandbox><scenes><s name=\"low\" pic=\"1\" rank=\"1\"/><s name=\"high\" pic=\"2\" rank=\"5\"/>"
                     "</scenes><buildings><b name=\"house\" pic=\"1\" rank=\"1\"/></buildings>"
                     "<cash><a>2000</a><a>5000</a><a>10000</a></cash></sandbox>");
    // Rank 2 lies between the two scenes' ranks of 1 and 5, so one scene is open and the other is
    // locked for the same profile.
    player("Ann", 2, {});
    // Reads the sandbox file, which therefore has to be written first. The checks below show that
    // the first entry of each list is selected on opening.
    mpMenu->openSandbox();
    EXPECT_EQ(mpMenu->getCustomParams().sceneName, "low");
    EXPECT_EQ(mpMenu->getCustomParams().houseName, "house");
    EXPECT_EQ(mpMenu->getCustomParams().cash, 2000);
    EXPECT_FALSE(mpMenu->isSceneLocked());

    using Tag = Game::MainMenuActivity;
    const struct
    {
        int tag;
        bool down;
        int times;
        // A pointer to the member a row checks, so one loop can serve settings that live in
        // different fields.
        int Game::CustomScenarioParams::*field;
        int expected;
    } steps[] = {
        {Tag::ST_TIME, false, 10, &Game::CustomScenarioParams::time, 20},
        {Tag::ST_TIME, false, 1, &Game::CustomScenarioParams::time, 5}, // up from 20 wraps to 5
        {Tag::ST_TIME, true, 1, &Game::CustomScenarioParams::time, 5},  // and stays there going down
        {Tag::ST_FAMILY, false, 5, &Game::CustomScenarioParams::family, 7},
        {Tag::ST_FAMILY, false, 1, &Game::CustomScenarioParams::family, 1},
        {Tag::ST_FAMILY, true, 1, &Game::CustomScenarioParams::family, 1},
        {Tag::ST_DIFFICULTY, true, 1, &Game::CustomScenarioParams::diff, 2},
        {Tag::ST_DIFFICULTY, false, 1, &Game::CustomScenarioParams::diff, 0},
        {Tag::ST_CASH, true, 1, &Game::CustomScenarioParams::cash, 10000},
        {Tag::ST_CASH, false, 2, &Game::CustomScenarioParams::cash, 5000},
    };
    for (const auto& s : steps)
    {
        for (int i = 0; i < s.times; ++i)
            mpMenu->stepSandbox(s.tag, s.down);
        EXPECT_EQ(mpMenu->getCustomParams().*s.field, s.expected) << "tag " << s.tag;
    }
    // Labour is a plain switch, so the test compares it with its earlier value and needs no fixed
    // default.
    const bool labour = mpMenu->getCustomParams().labour;
    mpMenu->stepSandbox(Tag::ST_LABOUR, true);
    EXPECT_NE(mpMenu->getCustomParams().labour, labour);

    // A scene above the profile's rank is locked; the list wraps either way.
    mpMenu->stepSandbox(Tag::ST_SCENE, true);
    EXPECT_EQ(mpMenu->getCustomParams().sceneName, "high");
    // A locked scene can still be selected and looked at. Stepping does not skip it, and only this
    // flag tells that the profile may not use it.
    EXPECT_TRUE(mpMenu->isSceneLocked());
    mpMenu->stepSandbox(Tag::ST_SCENE, false);
    EXPECT_EQ(mpMenu->getCustomParams().sceneName, "low");
    mpMenu->stepSandbox(Tag::ST_BUILDING, false);
    // With a single building in the list, a step wraps straight back to the same one.
    EXPECT_EQ(mpMenu->getCustomParams().houseName, "house");
}

// The limit counts characters of UTF-8 text, not bytes. The two long rows repeat one letter of two
// bytes: fifteen of them are 30 bytes and fit, sixteen are 32 bytes and do not. Counting bytes
// would refuse both.
TEST(MainMenuActivity, AProfileNameHoldsFifteenCharactersWhateverTheirBytes)
{
    const struct
    {
        std::string name;
        bool tooLong;
    } cases[] = {
        {"", false},
        {"Fifteen letters", false},
        {"Sixteen letters!", true},
        // Fifteen two-byte letters are thirty bytes: still a name that fits.
        {"\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
         "\xd0\x96\xd0\x96",
         false},
        {"\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96"
         "\xd0\x96\xd0\x96\xd0\x96",
         true},
        {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::MainMenuActivity::isProfileNameTooLong(c.name), c.tooLong) << c.name;
}

// The configured code is used only if it is among the loaded ones; otherwise the manual falls back
// to DE. In these rows DE is also the first language loaded. With nothing loaded there is no path
// at all, even for DE.
TEST(MainMenuActivity, TheManualsLanguageComesFromTheLoadedLanguages)
{
    const std::vector<std::string> loaded = {"DE", "EN-UK"};
    const struct
    {
        std::string configured;
        std::vector<std::string> loaded;
        const char* path;
    } cases[] = {
        {"DE", loaded, "docs/Manual_DE.html"},
        {"EN-UK", loaded, "docs/Manual_EN-UK.html"},
        // A code the game did not load never becomes part of a path.
        {"../../../etc/passwd", loaded, "docs/Manual_DE.html"},
        {"FR", loaded, "docs/Manual_DE.html"},
        {"DE", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::MainMenuActivity::manualPath(c.configured, c.loaded), c.path) << c.configured;
}

// Volume changes are heard while the window is open, but they are kept only if the options were
// accepted before closing. Closing without that hands the stored values back to the host and drops
// the rest.
TEST_F(MainMenuActivityFixture, OptionsAreSavedOnlyWhenAcceptedAndAskForARestartOnlyWhenTheyNeedOne)
{
    player("Ann", 1, {});
    mpMenu->openOptions();
    const Game::MenuOptions& options = mpMenu->getOptions();
    // Sorted, without the duplicate, the configured size added.
    EXPECT_EQ(options.resolutions, (std::vector<std::pair<int, int>>{{800, 600}, {1280, 720}}));
    // An index into the sorted list, so 1 stands for 1280x720. It would point at another size if
    // the list were sorted after the index was chosen.
    EXPECT_EQ(options.resolution, 1u);

    mpMenu->stepOption(Game::MainMenuActivity::OT_VOLUME, true);
    EXPECT_EQ(mHost.volumes, std::vector<int>{95}) << "heard at once";
    EXPECT_FALSE(options.restart);
    mpMenu->setOptionsAccepted(true);
    mpMenu->closeOptions();
    EXPECT_EQ(mConfig.getVolume(), 95);
    // A second configuration loaded from the same file proves that the value reached the disk and
    // not just the object in memory.
    Game::AppConfig saved;
    saved.load(mDir + "/appconfig.cfg");
    EXPECT_EQ(saved.getVolume(), 95);

    // Going back undoes the live change.
    mpMenu->openOptions();
    mpMenu->stepOption(Game::MainMenuActivity::OT_VOLUME, true);
    mpMenu->stepOption(Game::MainMenuActivity::OT_LANGUAGE, false);
    // The language needs a restart, while the volume step alone, checked earlier, did not.
    EXPECT_TRUE(mpMenu->getOptions().restart);
    // Nothing was accepted this time. The acceptance from the first round must not last into this
    // one, or the changes would be saved.
    mpMenu->closeOptions();
    EXPECT_EQ(mHost.volumes.back(), 95);
    EXPECT_EQ(mConfig.getVolume(), 95);
    EXPECT_EQ(mConfig.getLanguage(), "EN-UK");
    EXPECT_FLOAT_EQ(mHost.mouseFactor, 1.0f);
}

// Choosing and deleting take slot numbers from 1, while the list of slots is indexed from 0, so
// slot 2 is checked at index 1. Choosing an empty slot makes a profile there; choosing a taken one
// makes its profile active.
TEST_F(MainMenuActivityFixture, ProfilesAreMadeChosenAndDeletedInTheirSlots)
{
    mpMenu->rebuildProfileSlots();
    mpMenu->chooseProfile(1, "Ann");
    ASSERT_NE(mpMenu->getProfile(), nullptr);
    EXPECT_EQ(mpMenu->getProfile()->getName(), "Ann");
    EXPECT_EQ(mHost.calls, (std::vector<std::string>{"select profile", "show menu"}));
    mpMenu->rebuildProfileSlots();
    EXPECT_EQ(mpMenu->getProfileSlots()[0], mpMenu->getProfile());
    EXPECT_EQ(mpMenu->getProfileSlots()[1], nullptr);

    // Deleting another profile keeps the active one, in the menu and in the manager, which plays on it.
    mpMenu->chooseProfile(2, "Bob");
    // Slot 1 is already taken, so this goes back to Ann. That leaves Bob in slot 2 as a profile
    // that is not the active one.
    mpMenu->chooseProfile(1, "");
    mpMenu->showMenuPage("profiles");
    mHost.calls.clear();
    mpMenu->deleteProfile(2);
    EXPECT_EQ(mpMenu->getProfile()->getName(), "Ann");
    // The manager keeps an active profile of its own, which has to stay in step with the menu's.
    EXPECT_EQ(mpManager->getActiveProfile(), mpMenu->getProfile());
    EXPECT_EQ(mpMenu->getProfileSlots()[1], nullptr);
    EXPECT_EQ(mHost.calls, std::vector<std::string>()) << "the side bar still goes back to the menu";

    // Deleting the active profile leaves the menu without one; the side bar is drawn again (to leave the game).
    mpMenu->deleteProfile(1);
    EXPECT_EQ(mpMenu->getProfile(), nullptr);
    EXPECT_EQ(mpManager->getActiveProfile(), nullptr);
    EXPECT_EQ(mpMenu->getProfileSlots()[0], nullptr);
    EXPECT_TRUE(mpManager->getProfiles().empty());
    EXPECT_EQ(mHost.calls, std::vector<std::string>{"show side_profiles"});
}

// Runs four actions twice, first with the database locked and then with it free. While it is
// locked, each must show one dialog and leave the rows, the slots' profiles and the active profile
// as they were. The second pass proves that the same clicks do work, so the first was stopped by
// the lock alone.
TEST_F(MainMenuActivityFixture, ProfilesAnotherProgramHoldsKeepTheMenuAsItWasAndThePlayerIsTold)
{
    // The real texts are needed because the dialog is compared word for word. This is a local
    // object given to the menu, which is why the menu is dropped on the last line of the test.
    Game::Language texts;
    texts.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    texts.setLanguage("EN-UK");
    mpMenu.reset(new Game::MainMenuActivity(mHost, *mpManager, mDesign, mConfig, texts, mDir + "/"));
    Game::Profile& ann = player("Ann", 1, {});
    ann.startScenario(3);
    ASSERT_TRUE(ann.saveFarm(writing("22 serialization::archive")));
    // Made through the manager and not by choosing, so that Ann stays active. The slots have to be
    // rebuilt afterwards for the menu to find Bob in slot 2.
    mpManager->createProfile("Bob");
    mpMenu->rebuildProfileSlots();
    ASSERT_EQ(mpMenu->getProfileSlots()[1]->getName(), "Bob");
    // Gathers the profile and progress rows into one list, so a single comparison shows a change
    // in either table.
    const auto rows = [this] {
        std::vector<std::string> all = ProfileTest::queryRows(mDbPath, "SELECT id, name, id_scenario FROM profiles");
        for (const std::string& row : ProfileTest::queryRows(mDbPath, "SELECT * FROM progress"))
            all.push_back(row);
        return all;
    };
    const std::vector<std::string> before = rows();
    const std::string told = "dialog Your profiles could not be read or written (" + mDbPath +
                             ": database is locked). Another program may be holding the file. Nothing was changed: "
                             "try again in a moment.";
    const struct
    {
        const char* what;
        std::function<void()> click;
        const char* then; ///< what the menu asks once the database is free
    } cases[] = {
        {"continue", [&] { mpMenu->continueRecent(); }, "loading"},
        {"a scenario started", [&] { mpMenu->startScenario(1); }, "loading"},
        {"a new player", [&] { mpMenu->chooseProfile(3, "Cy"); }, "select profile"},
        {"a player deleted", [&] { mpMenu->deleteProfile(2); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHost.calls.clear();
        {
            ProfileTest::HeldDatabase held(mDbPath);
            c.click();
        }
        EXPECT_EQ(mHost.calls, std::vector<std::string>{told});
        EXPECT_EQ(rows(), before);
        // Compares the address, not the name: the menu must still hold the same object, with the
        // recent scenario and the save checked below.
        EXPECT_EQ(mpMenu->getProfile(), &ann);
        EXPECT_EQ(mpManager->getActiveProfile(), &ann);
        // Ann and Bob. Cy must not stay behind in memory after the write failed, and Bob must not
        // vanish from it.
        EXPECT_EQ(mpManager->getProfiles().size(), 2u);
        EXPECT_EQ(ann.getRecentScenarioId(), 3);
        EXPECT_TRUE(ann.findProgress(3)->mHasSave);
    }
    EXPECT_TRUE(logContains("[warning] class Game::MainMenuActivity: The profiles can't be used: " + mDbPath +
                            ": database is locked"));

    // Let go, each goes through.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHost.calls.clear();
        c.click();
        if (c.then)
        {
            ASSERT_FALSE(mHost.calls.empty());
            // Only the first request is compared, as a click may ask for more after it. Deleting
            // has no expected request, so that row is judged by the counts below.
            EXPECT_EQ(mHost.calls.front(), c.then);
        }
    }
    EXPECT_EQ(mpManager->getProfiles().size(), 2u) << "Cy came and Bob went";
    EXPECT_EQ(mpManager->getActiveProfile()->getName(), "Cy");
    mpMenu.reset();
}

/** The menu over the game's own texts with its profiles side bar on the
    menu's layout, headless. */
class ProfilesSideBar : public MainMenuActivityFixture
{
protected:
    // Replaces the base fixture's menu with one over the real texts, since the tests read a
    // button's label. The headless renderer has to be up before the scene and the layer are made.
    void SetUp() override
    {
        MainMenuActivityFixture::SetUp();
        mTexts.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mTexts.setLanguage("EN-UK");
        mpMenu.reset(new Game::MainMenuActivity(mHost, *mpManager, mDesign, mConfig, mTexts, mDir + "/"));
        OrvalenTest::headlessOgre();
        mLayer.reset(new UiTest::BundledLayer(OrvalenTest::createTestScene(), &mTexts, "ui/interface/interface_menu",
                                              {"interface_menu.dds"}));
        mSide = mLayer->bind(new Game::MenuProfilesSideWidget, "m_itmprof");
    }
    void TearDown() override
    {
        // The layer goes before the scenes it was built on are cleared. The menu goes last, in the
        // base fixture, while the texts it was given are still there.
        mLayer.reset();
        OrvalenTest::clearScenes();
        MainMenuActivityFixture::TearDown();
    }

    std::string label() const { return VelGui::toTextElement(mLayer->element("btn_itmprof_1_t"))->getText(); }

    Game::Language mTexts;
    std::unique_ptr<UiTest::BundledLayer> mLayer;
    Game::MenuProfilesSideWidget* mSide = nullptr; ///< owned by the layer's widget manager
};

// The same button goes back to the menu while a profile is active and leaves the game when there
// is none. The rows run in order: the second deletes the Ann whom the first one still needed.
TEST_F(ProfilesSideBar, AfterTheActiveProfileIsDeletedTheSideBarLeavesTheGame)
{
    struct Case
    {
        const char* what;
        bool deleteFirst;
        const char* label;
        const char* click; ///< what the click asks of the menu last
    };
    const Case cases[] = {
        {"a profile chosen", false, "Back", "show menu"},
        {"the chosen profile deleted", true, "Leave the game", "exit"},
    };
    mpMenu->rebuildProfileSlots();
    mpMenu->chooseProfile(1, "Ann");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.deleteFirst)
            mpMenu->deleteProfile(1);
        mSide->open(mpMenu.get(), false);
        EXPECT_EQ(label(), c.label);
        // Cleared after opening, so only what the click causes is looked at.
        mHost.calls.clear();
        mSide->onControlClicked(mSide->findControl(0));
        ASSERT_FALSE(mHost.calls.empty());
        EXPECT_EQ(mHost.calls.back(), c.click);
        mSide->close();
        // Runs 30 frames of 0.05, 1.5 in all, to let the closing play out before the next row
        // opens the same widget.
        mLayer->frames(30, 0.05f);
    }
}

} // namespace
