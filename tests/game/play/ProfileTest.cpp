/*
 * Checks profiles and their manager against a real SQLite file, most of it through a second
 * connection that reads the rows just written. A test usually connects a manager from the fixture,
 * creates and activates profiles, changes them, then connects a new manager to the same file to
 * see what survived. Activation loads a profile's progress, so tests that look at progress records
 * after a reconnect activate the profile first. The plain structs at the top write the same Boost
 * archive layout from library types alone, which gives the profile's own serialization something
 * independent to match. The fixture's clock moves on one second per reading, which makes session
 * times and the order of profiles predictable.
 */
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"

#include "qor/QorException.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/support/AssertCapture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Game;
using ProfileTest::queryRows;
using ProfileTest::runSql;

namespace
{

/** The profile archive as the plain library types write it: the hint
    tutorials as a vector of strings and the custom choices in their
    record. Version 0 has no custom choices. */
struct PlainCustom
{
    // The order of these members matters twice: sampleProfile() fills them by position, and
    // serialize() writes them in the same order.
    std::string name, house;
    int diff = 0, family = 0;
    bool labour = false;
    int cash = 0, time = 0;
    template <class Archive>
    void serialize(Archive& archive, const unsigned)
    {
        // A text archive stores values by position and without names, so this order is the format.
        // The name wrapper on the later members adds nothing to the text, which is why the two
        // strings can go without it.
        archive& name;
        archive& house;
        archive& BOOST_SERIALIZATION_NVP(diff);
        archive& BOOST_SERIALIZATION_NVP(family);
        archive& BOOST_SERIALIZATION_NVP(labour);
        archive& BOOST_SERIALIZATION_NVP(cash);
        archive& BOOST_SERIALIZATION_NVP(time);
    }
};

// The version is a template parameter so that each layout is a type of its own and can be given
// its own class version below.
template <int kVersion>
struct PlainProfile
{
    std::vector<std::string> hintTutorials;
    PlainCustom custom;
    template <class Archive>
    void serialize(Archive& archive, const unsigned)
    {
        archive& BOOST_SERIALIZATION_NVP(hintTutorials);
        // The choice follows kVersion, not the version argument, since these structs are only ever
        // written. Version 0 ends after the hints.
        if (kVersion >= 1)
            archive& BOOST_SERIALIZATION_NVP(custom);
    }
};

} // namespace

// The macro specializes a template in Boost's namespace, so it has to stand at global scope; the
// unnamed namespace is closed for it and opened again. It must also come before plainArchive() is
// instantiated, or the archive would carry the default version 0 for both types.
BOOST_CLASS_VERSION(PlainProfile<0>, 0)
BOOST_CLASS_VERSION(PlainProfile<1>, 1)

namespace
{

// Returns the archive text of a plain profile, for comparing with Profile::serialize() or feeding
// to Profile::deserialize().
template <int kVersion>
std::string plainArchive(const PlainProfile<kVersion>& profile)
{
    std::ostringstream out;
    {
        // The archive has a scope of its own because it may still write to the stream in its
        // destructor. Reading the text before that could lose the end of it.
        boost::archive::text_oarchive archive(out);
        archive << boost::serialization::make_nvp("profile", profile);
    }
    return out.str();
}

// Values picked to show a field that is lost or swapped on the way through the archive and the
// database.
PlainProfile<1> sampleProfile()
{
    PlainProfile<1> plain;
    // A text archive writes a string's length before its characters, so "two words" goes out as 9
    // and then the text, and blanks, line breaks and empty strings come back whole. The quotes try
    // the SQL that stores the archive.
    plain.hintTutorials = {"sowing", "two words", "", "quote ' and \" and \n newline"};
    // Strings, difficulty, family, labour and time all differ from the defaults the first-version
    // test expects (empty, 0, 2, true and 10), so a field that silently kept its default would be
    // noticed.
    plain.custom = {"My 'farm'", "House \"Rose\"", 2, 5, false, 12000, 7};
    return plain;
}

// GoogleTest builds a new fixture object for each test, so the clock starts again at 1000000 every
// time. Within one test it runs on across reconnects.
class ProfileManagerTest : public ProfileTest::ProfileFixture
{
};

// Creation, activation and the order of profiles

TEST_F(ProfileManagerTest, AnEmptyDatabaseIsBuiltFromTheScriptAndATableKeepsIt)
{
    connect();
    EXPECT_TRUE(logContains("Profiles database rebuilt"));
    EXPECT_EQ(queryRows(mDbPath, "SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                                 "('profiles', 'progress') ORDER BY name"),
              (std::vector<std::string>{"profiles", "progress"}));
    mpManager.reset();
    connect();
    EXPECT_TRUE(logContains("Profiles database connected"));
    EXPECT_TRUE(mpManager->getProfiles().empty());
    // With no profile to choose, this reports false and leaves none active; it does not assert.
    EXPECT_FALSE(mpManager->activateRecentProfile());
    EXPECT_EQ(mpManager->getActiveProfile(), nullptr);
}

TEST_F(ProfileManagerTest, ProfilesComeBackMostRecentlyActiveFirst)
{
    ProfileManager& manager = connect();
    Profile* anna = manager.createProfile("Anna");
    Profile* bert = manager.createProfile("Bert");
    Profile* cleo = manager.createProfile("Cleo");
    EXPECT_NE(anna->getId(), 0);
    EXPECT_NE(anna->getId(), bert->getId());
    // While a manager lives, its list stays in order of creation. Sorting by session shows only
    // after the next connect.
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
    EXPECT_EQ(manager.getActiveProfile(), nullptr) << "creating makes no profile active";
    EXPECT_EQ(anna->getRank(), 1);
    EXPECT_EQ(anna->getRankPoints(), 0);

    // The creations took seconds 1000001 to 1000003, so Bert gets 1000004 and Anna 1000005. Cleo
    // stays at 1000003, which puts her last after the reconnect although she was created last.
    manager.setActiveProfile(bert);
    EXPECT_TRUE(bert->isProgressLoaded());
    EXPECT_TRUE(logContains("Active profile: Bert"));
    manager.setActiveProfile(anna);
    (void)cleo;

    // Connecting destroys the previous manager and its profiles, so anna, bert and cleo must not
    // be used from here on. Later steps look profiles up by name.
    connect();
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bert", "Cleo"}));
    ASSERT_TRUE(mpManager->activateRecentProfile());
    EXPECT_EQ(mpManager->getActiveProfile()->getName(), "Anna");
    mpManager->setActiveProfile(find("Cleo"));
    connect();
    EXPECT_EQ(names(), (std::vector<std::string>{"Cleo", "Anna", "Bert"}));
}

TEST_F(ProfileManagerTest, AnActivationLeftForLaterWritesItsRowOnceWhenAskedOrAtTheLatestOnClosing)
{
    // The session time each profile's row holds, most recent first.
    const auto sessions = [this] {
        // The query runs on a connection of its own and so sees only what the manager has
        // committed, not what it holds in memory.
        return queryRows(mDbPath, "SELECT name || '@' || last_session FROM profiles ORDER BY last_session DESC, name");
    };
    ProfileManager& manager = connect();
    Profile* anna = manager.createProfile("Anna"); // session 1000001
    Profile* bert = manager.createProfile("Bert"); // session 1000002
    const std::vector<std::string> created{"Bert@1000002", "Anna@1000001"};

    manager.setActiveProfile(anna, ProfileManager::RW_LATER);
    EXPECT_EQ(manager.getActiveProfile(), anna);
    EXPECT_TRUE(anna->isProgressLoaded());
    EXPECT_EQ(sessions(), created) << "the row waits";
    manager.writeActivatedRow();
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Anna@1000003", "Bert@1000002"}));
    manager.writeActivatedRow();
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Anna@1000003", "Bert@1000002"})) << "written once";

    // Activating another profile writes the row still due first; activating
    // the same one at once writes it only once.
    manager.setActiveProfile(bert, ProfileManager::RW_LATER);
    manager.setActiveProfile(anna, ProfileManager::RW_LATER);
    // Anna's row still has the time of her earlier write: Bert's row was forced out by her
    // activation, and hers is now the one due.
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Bert@1000004", "Anna@1000003"}));
    // The deferred activation of Anna and this immediate one use up one second between them: her
    // row gets 1000005, not 1000006.
    manager.setActiveProfile(anna);
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Anna@1000005", "Bert@1000004"}));
    manager.writeActivatedRow();
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Anna@1000005", "Bert@1000004"}));

    // A row still due is written when the manager closes the database;
    // deleting the active profile drops it.
    mpManager->setActiveProfile(bert, ProfileManager::RW_LATER);
    mpManager.reset();
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Bert@1000006", "Anna@1000005"}));
    connect();
    ASSERT_TRUE(mpManager->activateRecentProfile(ProfileManager::RW_LATER));
    EXPECT_EQ(mpManager->getActiveProfile()->getName(), "Bert");
    // Bert's row is due at this point. If the deletion left it so, the next write or the closing
    // would work on a profile that no longer exists.
    mpManager->deleteProfile(mpManager->getActiveProfile());
    mpManager->writeActivatedRow();
    mpManager.reset();
    EXPECT_EQ(sessions(), (std::vector<std::string>{"Anna@1000005"}));
}

TEST_F(ProfileManagerTest, NamesAndKeysAreStoredAsTheyStand)
{
    // Each name is a trap for SQL built from text or for a lookup: quotes of both kinds, a
    // statement hidden in a name, non-ASCII letters, a backslash, a line break and the empty name.
    const std::vector<std::string> kNames = {
        "O'Brien", "Say \"hi\"", "x'); DROP TABLE profiles; --", "Zoë 農場", "back\\slash", "two\nlines", ""};
    ProfileManager& manager = connect();
    for (const std::string& name : kNames)
    {
        Profile* profile = manager.createProfile(name);
        // The key is set before the activation and no writeProfileRow() follows, so the test
        // relies on the manager to bring it to the database.
        profile->setLiveKey("key '" + name + "'");
        manager.setActiveProfile(profile);
    }
    connect();
    ASSERT_EQ(mpManager->getProfiles().size(), kNames.size());
    for (const std::string& name : kNames)
    {
        const Profile* profile = find(name);
        ASSERT_NE(profile, nullptr) << name;
        EXPECT_EQ(profile->getLiveKey(), "key '" + name + "'");
    }
}

TEST_F(ProfileManagerTest, DeletingAProfileTakesItsRowsAndLeavesNoneActive)
{
    ProfileManager& manager = connect();
    Profile* keep = manager.createProfile("keep");
    Profile* gone = manager.createProfile("gone");
    manager.setActiveProfile(gone);
    // Both profiles start the same scenario, so a deletion that picked progress rows by scenario
    // instead of by profile would take the other one's row too.
    gone->startScenario(2);
    manager.setActiveProfile(keep);
    keep->startScenario(2);
    // The id is read now because the profile object can't be used after deleteProfile().
    const int goneId = gone->getId();

    manager.deleteProfile(gone);
    EXPECT_EQ(manager.getActiveProfile(), nullptr) << "deleting another profile still leaves none active";
    EXPECT_EQ(names(), (std::vector<std::string>{"keep"}));
    EXPECT_TRUE(queryRows(mDbPath, "SELECT * FROM profiles WHERE id=" + std::to_string(goneId)).empty());
    EXPECT_TRUE(queryRows(mDbPath, "SELECT * FROM progress WHERE id_profile=" + std::to_string(goneId)).empty());
    EXPECT_EQ(queryRows(mDbPath, "SELECT id_scenario FROM progress WHERE id_profile=" + std::to_string(keep->getId())),
              (std::vector<std::string>{"2"}));
}

TEST_F(ProfileManagerTest, TheReservedNameGetsTheHighestRankAndEveryScenario)
{
    struct Case
    {
        const char* name;
        bool reserved;
    };
    // Only the exact name counts: another case, a trailing blank or a mere beginning of it gives
    // an ordinary profile at rank 1 with 0 points.
    const Case kCases[] = {{"grovetide", true}, {"Grovetide", false}, {"grovetide ", false}, {"grove", false}};
    ProfileManager& manager = connect();
    // The expected scenarios are read from the design database itself, so the test holds when
    // scenarios are added there. Both queries sort by id, which lets the two lists be compared
    // directly.
    const std::vector<std::string> scenarios =
        queryRows(ProfileTest::contentDbPath(), "SELECT id FROM scenarios ORDER BY id");
    ASSERT_FALSE(scenarios.empty());
    for (const Case& c : kCases)
    {
        Profile* profile = manager.createProfile(c.name);
        const std::string id = std::to_string(profile->getId());
        EXPECT_EQ(profile->getRank(), c.reserved ? 30 : 1) << c.name;
        EXPECT_EQ(profile->getRankPoints(), c.reserved ? 6501 : 0) << c.name;
        EXPECT_EQ(queryRows(mDbPath, "SELECT id_rank, rank_points FROM profiles WHERE id=" + id),
                  (std::vector<std::string>{c.reserved ? "30|6501" : "1|0"}))
            << c.name;
        EXPECT_EQ(queryRows(mDbPath, "SELECT id_scenario FROM progress WHERE is_completed=1 AND id_profile=" + id +
                                         " ORDER BY id_scenario"),
                  c.reserved ? scenarios : std::vector<std::string>())
            << c.name;
        if (!c.reserved)
            continue;
        // Creation wrote the progress rows; activation loads them into records, which must be
        // completed but have neither trophy nor save.
        manager.setActiveProfile(profile);
        ASSERT_EQ(profile->getProgress().size(), scenarios.size());
        for (const auto& progress : profile->getProgress())
            EXPECT_TRUE(progress->mCompleted && !progress->mTrophy && !progress->mHasSave);
    }
}

TEST_F(ProfileManagerTest, TheDesignDatabaseIsAttachedFromAPathWithQuotes)
{
    const std::string folder = mDir + "/it's the \"data\"";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    {
        // The inner scope closes both streams, so the copy is complete on disk before SQLite opens
        // it.
        std::ifstream in(ProfileTest::contentDbPath().c_str(), std::ios::binary);
        std::ofstream out((folder + "/content.db").c_str(), std::ios::binary);
        out << in.rdbuf();
    }
    ProfileManager manager;
    manager.connect(mDbPath, folder + "/content.db", ProfileTest::schemaPath());
    // The reserved name gets a progress row for each scenario in the design database, so finding
    // rows here shows that the copy in the quoted folder was really attached and read.
    Profile* profile = manager.createProfile("grovetide");
    EXPECT_FALSE(
        queryRows(mDbPath, "SELECT * FROM progress WHERE id_profile=" + std::to_string(profile->getId())).empty());
}

TEST_F(ProfileManagerTest, ASaveLeavesTheAttachedDesignDatabaseToOtherPrograms)
{
    // The test locks a copy of its own, so the shared design database is left alone.
    const std::string content = mDir + "/content.db";
    {
        std::ifstream in(ProfileTest::contentDbPath().c_str(), std::ios::binary);
        std::ofstream out(content.c_str(), std::ios::binary);
        out << in.rdbuf();
    }
    ProfileManager manager;
    manager.connect(mDbPath, content, ProfileTest::schemaPath());
    // While a save's transaction runs, another connection may lock the design
    // database for writing, as it could not if the transaction held it.
    int otherLock = SQLITE_ERROR;
    // The lock starts out as SQLITE_ERROR, so the test also fails if the callback never runs.
    // ASSERT_EQ inside the lambda leaves only the lambda, and the final check then catches that
    // case as well.
    manager.inTransaction([&] {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(content.c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE asks for the write lock at once and is refused while another connection
        // holds it. The rollback gives it back without a change.
        otherLock = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    EXPECT_EQ(otherLock, SQLITE_OK);
}

TEST_F(ProfileManagerTest, BrokenInvariantsAreAssertions)
{
    ProfileManager& manager = connect();
    EXPECT_ASSERTION(manager.connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath()),
                     "mpDbProxy == NULL");
    EXPECT_ASSERTION(manager.setActiveProfile(nullptr), "p");
    EXPECT_ASSERTION(manager.deleteProfile(nullptr), "p");
    Profile* profile = manager.createProfile("p");
    // A new profile has no recent scenario, its id being 0, and everything that works on the
    // recent record requires one.
    EXPECT_ASSERTION(profile->getRecentProgress(), "mRecentScenarioId != 0");
    EXPECT_ASSERTION(profile->dropRecentSave(), "mRecentScenarioId != 0");
    EXPECT_ASSERTION(profile->finishScenario(10, true, true, false), "mRecentScenarioId != 0");
    EXPECT_ASSERTION(profile->saveFarm(writing("farm")), "mRecentScenarioId != 0");
    // The refused save must not leave the profile marked as saving.
    EXPECT_FALSE(profile->isSaving());
    // Setting the id alone makes no progress record, so the same calls now pass the check of the
    // id and stop at the one for the missing record.
    profile->setRecentScenarioId(3);
    EXPECT_ASSERTION(profile->dropRecentSave(), "sp");
    EXPECT_ASSERTION(profile->finishScenario(10, true, true, false), "sp");
}

TEST_F(ProfileManagerTest, DesignAndProfileFilesThatDoNotOpenAreErrors)
{
    ProfileManager missingContent;
    EXPECT_QOR_EXCEPTION(missingContent.connect(mDbPath, mDir + "/none.db", ProfileTest::schemaPath()),
                         "Can't open the design database: " + mDir + "/none.db");
    EXPECT_FALSE(missingContent.isConnected());

    ProfileManager notADatabase;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // connect. Opening it also truncates whatever the attempt above left at this path.
    std::ofstream(mDbPath.c_str()) << "this is no database, only text that is long enough to be read as a header";
    // The words in brackets are SQLite's own message for a file that is not a database; the rest
    // is the game's.
    EXPECT_QOR_EXCEPTION(notADatabase.connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath()),
                         "The profiles in " + mDbPath +
                             " can't be read: the file is damaged (file is not a "
                             "database). Move the file away to start with new profiles, and keep it if you want it "
                             "mended.");
    EXPECT_FALSE(notADatabase.isConnected());
    // Using a manager whose connect failed throws an exception, unlike the misuse in the test
    // above, which asserts.
    EXPECT_QOR_EXCEPTION(notADatabase.createProfile("x"), "The profile database is not connected");
}

// Progress in the scenarios

TEST_F(ProfileManagerTest, StartingAScenarioMakesItsRecordAndDropsTheSaveOfTheOneBefore)
{
    ProfileManager& manager = connect();
    Profile* profile = manager.createProfile("p");
    manager.setActiveProfile(profile);
    const std::string id = std::to_string(profile->getId());
    // The serialized column holds the saved farm's text and is NULL when there is no save.
    const std::string rows = "SELECT id_scenario, max_score, is_completed, is_trophy, serialized FROM progress "
                             "WHERE id_profile=" +
                             id + " ORDER BY id_scenario";

    profile->startScenario(1);
    EXPECT_EQ(profile->getRecentScenarioId(), 1);
    EXPECT_EQ(queryRows(mDbPath, rows), (std::vector<std::string>{"1|0|0|0|NULL"}));
    ASSERT_TRUE(profile->saveFarm(writing("farm one")));
    EXPECT_TRUE(profile->getRecentProgress()->mHasSave);
    EXPECT_EQ(queryRows(mDbPath, rows), (std::vector<std::string>{"1|0|0|0|farm one"}));
    EXPECT_EQ(queryRows(mDbPath, "SELECT id_scenario FROM profiles WHERE id=" + id), (std::vector<std::string>{"1"}))
        << "a save writes the profile row";

    // Moving on to scenario 2 clears the save of scenario 1 in the row and in the loaded record,
    // but keeps the row itself with its score and flags.
    profile->startScenario(2);
    EXPECT_EQ(queryRows(mDbPath, rows), (std::vector<std::string>{"1|0|0|0|NULL", "2|0|0|0|NULL"}));
    EXPECT_FALSE(profile->findProgress(1)->mHasSave);
    ASSERT_TRUE(profile->saveFarm(writing("farm two")));

    // Starting the scenario that is already recent drops its save too, and it reuses the record:
    // there are still two, not three.
    profile->startScenario(2); // a restart from the menu
    EXPECT_EQ(queryRows(mDbPath, rows), (std::vector<std::string>{"1|0|0|0|NULL", "2|0|0|0|NULL"}));
    EXPECT_EQ(profile->getProgress().size(), 2u);

    ASSERT_TRUE(profile->saveFarm(writing("farm again")));
    profile->dropRecentSave(); // a restart from the game
    EXPECT_EQ(queryRows(mDbPath, rows), (std::vector<std::string>{"1|0|0|0|NULL", "2|0|0|0|NULL"}));
    EXPECT_FALSE(profile->getRecentProgress()->mHasSave);
}

TEST_F(ProfileManagerTest, FinishingKeepsTheBestOfOldAndNew)
{
    struct Case
    {
        int score;
        bool primary, trophy, keep;
        const char* row; ///< max_score|is_completed|is_trophy|has a save
        int recentAfter;
    };
    // The cases build on one another, so their order matters. The score goes 500, stays 500 after
    // 300, rises to 900 and stays there after 100; completion and trophy, once won, are not lost
    // by a later finish without them. The last case doesn't keep the game going, so the save goes
    // and the recent scenario becomes 0.
    const Case kCases[] = {
        {500, false, false, true, "500|0|0|1", 3},
        {300, true, false, true, "500|1|0|1", 3},
        {900, false, true, true, "900|1|1|1", 3},
        {100, false, false, false, "900|1|1|0", 0},
    };
    ProfileManager& manager = connect();
    Profile* profile = manager.createProfile("p");
    manager.setActiveProfile(profile);
    profile->startScenario(3);
    ASSERT_TRUE(profile->saveFarm(writing("saved")));
    const std::string id = std::to_string(profile->getId());
    for (const Case& c : kCases)
    {
        profile->finishScenario(c.score, c.primary, c.trophy, c.keep);
        EXPECT_EQ(queryRows(mDbPath, "SELECT max_score, is_completed, is_trophy, serialized IS NOT NULL FROM "
                                     "progress WHERE id_profile=" +
                                         id),
                  (std::vector<std::string>{c.row}))
            << c.score;
        EXPECT_EQ(profile->getRecentScenarioId(), c.recentAfter);
    }
    EXPECT_EQ(queryRows(mDbPath, "SELECT id_scenario FROM profiles WHERE id=" + id), (std::vector<std::string>{"0"}));

    // A new manager shows that the best results come from the database and not from the records in
    // memory.
    connect();
    Profile* loaded = find("p");
    mpManager->setActiveProfile(loaded);
    const ScenarioProgress* progress = loaded->findProgress(3);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->mMaxScore, 900);
    EXPECT_TRUE(progress->mCompleted);
    EXPECT_TRUE(progress->mTrophy);
    EXPECT_FALSE(progress->mHasSave);
    // A scenario that was never started has no record, so the result is null and not an empty
    // record.
    EXPECT_EQ(loaded->findProgress(4), nullptr);
}

TEST_F(ProfileManagerTest, TheScenarioPlayReadsTheRecentRecord)
{
    ProfileManager& manager = connect();
    Profile* profile = manager.createProfile("p");
    manager.setActiveProfile(profile);
    ProfileServices& services = *profile;
    // Unlike getRecentProgress(), these questions may be asked with no recent scenario and then
    // answer false.
    EXPECT_FALSE(services.hasCurrentScenario());
    EXPECT_FALSE(services.isCurrentScenarioCompleted());
    profile->startScenario(5);
    EXPECT_TRUE(services.hasCurrentScenario());
    // The last argument keeps the scenario recent. With false its id would fall back to 0, and the
    // questions below would have no record to read.
    profile->finishScenario(10, true, false, true);
    EXPECT_TRUE(services.isCurrentScenarioCompleted());
    EXPECT_FALSE(services.hasCurrentScenarioTrophy());
    profile->finishScenario(10, false, true, true);
    EXPECT_TRUE(services.hasCurrentScenarioTrophy());
    services.setRankPoints(77);
    services.setRank(4);
    profile->setLiveKey("new key");
    // Rank, points and key are written here with the rest of the row, so that the reconnect below
    // can find them.
    profile->writeProfileRow();
    connect();
    EXPECT_EQ(find("p")->getLiveKey(), "new key");
    EXPECT_EQ(find("p")->getRank(), 4);
    EXPECT_EQ(find("p")->getRankPoints(), 77);
    EXPECT_EQ(find("p")->getRecentScenarioId(), 5);
}

// The profile archive

TEST_F(ProfileManagerTest, HintsAndCustomChoicesSurviveTheDatabase)
{
    ProfileManager& manager = connect();
    Profile* profile = manager.createProfile("p");
    // The sample is both the source of the values set here and the expected archive; the numbers
    // below repeat those in sampleProfile() and must change with them.
    const PlainProfile<1> sample = sampleProfile();
    profile->getHintTutorials() = sample.hintTutorials;
    CustomScenarioParams custom;
    custom.sceneName = sample.custom.name;
    custom.houseName = sample.custom.house;
    custom.diff = 2;
    custom.family = 5;
    custom.labour = false;
    custom.cash = 12000;
    custom.time = 7;
    profile->setCustomParams(custom);
    manager.setActiveProfile(profile);

    // The whole text is compared, so a change in the order, type or version of a field fails here
    // even if the profile could still read its own output.
    EXPECT_EQ(profile->serialize(), plainArchive(sample)) << "the library's own vector and record layout";
    connect();
    // No activation is needed: hints and custom choices come with the profile's row on connecting,
    // while progress waits for the activation.
    const Profile* loaded = find("p");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getHintTutorials(), sample.hintTutorials);
    EXPECT_EQ(loaded->getCustomParams().sceneName, custom.sceneName);
    EXPECT_EQ(loaded->getCustomParams().houseName, custom.houseName);
    EXPECT_EQ(loaded->getCustomParams().diff, 2);
    EXPECT_EQ(loaded->getCustomParams().family, 5);
    EXPECT_FALSE(loaded->getCustomParams().labour);
    EXPECT_EQ(loaded->getCustomParams().cash, 12000);
    EXPECT_EQ(loaded->getCustomParams().time, 7);
    EXPECT_STREQ(loaded->getCustomParams().getDifficultyName(), "hard");
}

TEST_F(ProfileManagerTest, AnArchiveOfTheFirstVersionKeepsTheDefaultCustomChoices)
{
    PlainProfile<0> old;
    old.hintTutorials = {"sowing", "harvest"};
    ProfileManager& manager = connect();
    // The profile is built directly on the manager and not through createProfile(), as only its
    // reading of an archive is tested.
    Profile reader(manager);
    CustomScenarioParams changed;
    // The choices are moved off their defaults first. Difficulty 1 and family 9 must turn back
    // into 0 and 2, so reading an old archive has to reset what the archive lacks and not just
    // leave it as it was.
    changed.diff = 1;
    changed.family = 9;
    reader.setCustomParams(changed);
    reader.deserialize(plainArchive(old), "test");
    EXPECT_EQ(reader.getHintTutorials(), old.hintTutorials);
    const CustomScenarioParams& custom = reader.getCustomParams();
    EXPECT_EQ(custom.sceneName, "");
    EXPECT_EQ(custom.houseName, "");
    EXPECT_EQ(custom.diff, 0);
    EXPECT_EQ(custom.family, 2);
    EXPECT_TRUE(custom.labour);
    EXPECT_EQ(custom.time, 10);
}

TEST(CustomScenarioParams, DifficultiesHaveNames)
{
    const char* const kNames[] = {"easy", "medium", "hard"};
    CustomScenarioParams params;
    for (int diff = 0; diff <= 2; ++diff)
    {
        params.diff = diff;
        EXPECT_STREQ(params.getDifficultyName(), kNames[diff]);
    }
    // The values just outside the range on either side; 0 to 2 are the only difficulties with a
    // name.
    for (int diff : {-1, 3})
    {
        params.diff = diff;
        EXPECT_ASSERTION(params.getDifficultyName(), "difficulty >= 0 && difficulty <= 2");
    }
}

} // namespace
