/*
 * Runs ProfileManager and Profile against real SQLite files and checks how they meet bad rows,
 * unwritable or locked files, broken table scripts and failing saves. Most tests first write a
 * known state and close its manager, then spoil or lock the file from outside, open it again and
 * compare log, messages and in-memory records with the rows on disk. The shared rule is that a
 * refused write leaves both the rows and the records as they were. Connections, file modes and
 * locks are process-wide state on one path, so the order of closing, locking and reading matters
 * throughout.
 */
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"

#include "qor/QorException.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Game;
using ProfileTest::queryRows;
using ProfileTest::runSql;

namespace
{

/// Tables of the profile database without any constraint, so that a test can store anything in them.
const char* const kLooseProfileTables =
    "CREATE TABLE profiles (id, name, rank_points, id_rank, id_scenario, serialized, live_key, last_session);"
    "CREATE TABLE progress (id_profile, id_scenario, max_score, is_completed, is_trophy, serialized);";

// Gives an empty string for a file that can't be opened as well as for an empty one, so comparing
// two results can't tell a missing file from an empty file.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The text with its first `from` after position `after` replaced.
std::string replaced(std::string text, const std::string& from, const std::string& to, std::size_t after = 0)
{
    // The search starts at `after` itself, so a match beginning exactly there counts.
    const std::size_t at = text.find(from, after);
    // EXPECT records the miss and goes on, which is why the replacement below is guarded; the
    // caller then gets the text unchanged.
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'. The result can
// be joined into a statement as it is.
std::string sqlQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
    {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// Adds a ready-made profile with a save to the shared fixture. The fixture's connect() opens a
// manager that is held in mpManager, so pointers to profiles end with mpManager.reset().
class ProfileDatabaseTest : public ProfileTest::ProfileFixture
{
protected:
    /// A profile "keeper" with scenario 4 started and the save "old farm", written by a manager now closed.
    void makeKeeper()
    {
        ProfileManager& manager = connect();
        Profile* keeper = manager.createProfile("keeper");
        manager.setActiveProfile(keeper);
        keeper->startScenario(4);
        // ASSERT leaves only this helper when it fails, not the calling test, and the manager then
        // stays open.
        ASSERT_TRUE(keeper->saveFarm(writing("old farm")));
        // Closes the connection, so that the tests can change the file's mode, lock it or compare
        // its bytes without this manager in the way.
        mpManager.reset();
    }

    // The inner join gives one row for each progress row, so a profile without progress doesn't
    // show up. Both scenario columns are read: the one the profile points to and the one the
    // progress row belongs to.
    std::vector<std::string> keeperRows() const
    {
        return queryRows(mDbPath, "SELECT p.name, p.id_scenario, g.id_scenario, g.serialized FROM profiles p "
                                  "JOIN progress g ON g.id_profile = p.id ORDER BY p.id");
    }
};

// Rows that do not read

TEST_F(ProfileDatabaseTest, AProfileRowThatDoesNotReadIsLeftOutAndTheOthersLoad)
{
    // A real archive is the raw material: most archive cases change one spot of it, so that each
    // is refused for that spot alone.
    ProfileManager& writer = connect();
    Profile* sample = writer.createProfile("sample");
    // The hint gives the archive a text that is easy to find: it is stored as its length and
    // characters, "3 abc", which the cases for a huge text and a huge list replace.
    sample->getHintTutorials() = {"abc"};
    const std::string good = sample->serialize();
    mpManager.reset();
    const std::size_t body = good.find(" 0 1 "); // after the header: the root's class information
    ASSERT_NE(body, std::string::npos) << good;

    struct Case
    {
        const char* what;
        std::string columns; ///< id, name, rank_points, id_rank, id_scenario, serialized, live_key
        // A part of the logged message, specific enough to tell which check refused the row.
        const char* reason;
    };
    const std::string q = "'";
    // Each case has its own id, since many reasons name the profile by it. The id 4294967297 is
    // 2^32 + 1: cut to 32 bits it would become 1, the id of the good row, so it has to be refused
    // before it is narrowed.
    const Case kCases[] = {
        {"no name", "2, NULL, 0, 1, 0, NULL, ''", "name is no text"},
        {"a number for a name", "3, 42, 0, 1, 0, NULL, ''", "name is no text"},
        {"text for points", "4, 'b', 'lots', 1, 0, NULL, ''", "rank_points is no number"},
        {"negative points", "5, 'b', -5, 1, 0, NULL, ''", "rank_points -5 out of range"},
        {"a rank above the highest", "6, 'b', 0, 31, 0, NULL, ''", "id_rank 31 out of range"},
        {"a rank in a real", "7, 'b', 0, 1.5, 0, NULL, ''", "id_rank is no number"},
        {"a scenario below 0", "8, 'b', 0, 1, -1, NULL, ''", "id_scenario -1 out of range"},
        {"a key in a blob", "9, 'b', 0, 1, 0, NULL, X'00FF'", "live_key is no text"},
        {"an id of text", "'ten', 'b', 0, 1, 0, NULL, ''", "id is no number"},
        {"an id above an int", "4294967297, 'b', 0, 1, 0, NULL, ''", "id 4294967297 out of range"},
        {"an archive of garbage", "12, 'b', 0, 1, 0, 'garbage', ''", "the profile archive has no archive header"},
        {"an archive in a blob", "13, 'b', 0, 1, 0, X'3232', ''", "serialized is no text"},
        {"a cut archive", "14, 'b', 0, 1, 0, " + sqlQuoted(good.substr(0, good.size() - 6)) + ", ''",
         "the profile archive does not read"},
        {"a huge text", "15, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 3 abc", " 99999999999 abc")) + ", ''",
         "a text longer than the archive"},
        {"a huge list", "16, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 1 0 3 abc", " 4000000000 0 3 abc")) + ", ''",
         "profile 16: the profile archive does not read: a list of 4000000000 items, more than any saved list holds"},
        {"a newer version", "17, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 0 1 ", " 0 2 ", body)) + ", ''",
         "profile 17: the profile archive does not read: class version Game::Profile"},
        {"a difficulty of 7", "18, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 0 2 1 0 10", " 7 2 1 0 10")) + ", ''",
         "custom difficulty 7"},
        {"a negative family", "19, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 0 2 1 0 10", " 0 -2 1 0 10")) + ", ''",
         "custom family of -2"},
        {"a family too large to build",
         "21, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 0 2 1 0 10", " 0 31 1 0 10")) + ", ''",
         "custom family of 31"},
        {"a labour flag of 2", "20, 'b', 0, 1, 0, " + sqlQuoted(replaced(good, " 0 2 1 0 10", " 0 2 2 0 10")) + ", ''",
         "the profile archive does not read"},
    };
    // The columns have no declared type, so SQLite stores each value in the type it is written in.
    // In a TEXT column the number 42 would turn into the text '42' and the case for a numeric name
    // would test nothing.
    std::string sql = kLooseProfileTables;
    sql += "INSERT INTO profiles VALUES (1, 'good', 0, 1, 0, " + sqlQuoted(good) + ", '', 5);";
    for (const Case& c : kCases)
        sql += "INSERT INTO profiles VALUES (" + c.columns + ", 1);";
    // The first connect() made this file with the game's tables; it has to go, or CREATE TABLE
    // would fail on the names already there.
    ASSERT_EQ(remove(mDbPath.c_str()), 0);
    runSql(mDbPath, sql);
    const std::string before = fileBytes(mDbPath);

    connect();
    // An assertion, because find("good") is dereferenced next. On failure the id of the last
    // loaded profile tells which bad row slipped in.
    ASSERT_EQ(names(), (std::vector<std::string>{"good"})) << mpManager->getProfiles().back()->getId();
    EXPECT_EQ(find("good")->getHintTutorials(), (std::vector<std::string>{"abc"}));
    for (const Case& c : kCases)
        EXPECT_TRUE(logContains(c.reason)) << c.what << ": " << c.reason;
    EXPECT_TRUE(logContains("Profile left out: " + mDbPath + ": profile 4: rank_points is no number"));
    // The menu tells the player of them once, from this list.
    const std::vector<std::string>& unread = mpManager->getUnreadProfiles();
    // One entry for each bad row: none is dropped and none is told twice.
    EXPECT_EQ(unread.size(), std::size(kCases));
    EXPECT_NE(std::find(unread.begin(), unread.end(), mDbPath + ": profile 4: rank_points is no number"), unread.end());
    // Only what the player can use: where in the program an archive's refusal was thrown stays in the log.
    EXPECT_NE(
        std::find(unread.begin(), unread.end(), mDbPath + ": profile 12: the profile archive has no archive header"),
        unread.end());
    for (const std::string& told : unread)
        EXPECT_EQ(told.find('\n'), std::string::npos) << told;
    EXPECT_TRUE(logContains("Thrown in ")) << "the log keeps where";
    // The manager is closed before the bytes are compared, so that anything written while closing
    // would count too.
    mpManager.reset();
    EXPECT_EQ(fileBytes(mDbPath), before) << "the rows left out stay as they were";
}

// Puts two readable rows, for scenarios 3 and 8, among four that don't read, and expects
// activation to succeed with just those two.
TEST_F(ProfileDatabaseTest, AProgressRowThatDoesNotReadIsLeftOut)
{
    connect(); // the game's own tables
    mpManager.reset();
    // SQLite keeps a text such as 'high' or a fraction such as 0.5 even in an integer column,
    // because neither converts to an integer without loss. That is how these rows get into the
    // game's own tables.
    std::string sql = "INSERT INTO profiles VALUES (1, 'p', 0, 1, 3, NULL, '', 5);"
                      "INSERT INTO progress VALUES (1, 3, 120, 1, 0, 'farm');"
                      "INSERT INTO progress VALUES (1, 'x', 0, 0, 0, NULL);"
                      "INSERT INTO progress VALUES (1, 0, 0, 0, 0, NULL);"
                      "INSERT INTO progress VALUES (1, 6, 'high', 0, 0, NULL);"
                      "INSERT INTO progress VALUES (1, 7, 0, 0.5, 0, NULL);"
                      "INSERT INTO progress VALUES (1, 8, 0, 0, 0, NULL);";
    runSql(mDbPath, sql);
    ProfileManager& manager = connect();
    ASSERT_TRUE(manager.activateRecentProfile());
    Profile* profile = manager.getActiveProfile();
    ASSERT_EQ(profile->getProgress().size(), 2u);
    EXPECT_EQ(profile->findProgress(3)->mMaxScore, 120);
    // Scenario 3 has 'farm' in its serialized column and so counts as having a save.
    EXPECT_TRUE(profile->findProgress(3)->mHasSave);
    EXPECT_NE(profile->findProgress(8), nullptr);
    for (const char* reason :
         {"progress: id_scenario is no number", "progress: id_scenario 0 out of range",
          "progress of scenario 6: max_score is no number", "progress of scenario 7: is_completed is no number"})
        EXPECT_TRUE(logContains(reason)) << reason;

    profile->startScenario(6); // the unreadable row of scenario 6 gives way to a fresh one
    // A single result shows that the fresh row took the place of the old one; a second row beside
    // it would add 'high' or another 0 to the list.
    EXPECT_EQ(queryRows(mDbPath, "SELECT max_score FROM progress WHERE id_scenario=6"),
              (std::vector<std::string>{"0"}));
}

// Files that can't be written

TEST_F(ProfileDatabaseTest, AReadOnlyDatabaseLoadsAndRefusesEveryWrite)
{
    makeKeeper();
    const std::string before = fileBytes(mDbPath);
    // The first way opens a writable file read-only through the URI, the second opens the plain
    // path of a file whose mode forbids writing.
    std::vector<std::string> ways = {"file:" + mDbPath + "?mode=ro"};
    if (geteuid() != 0) // the superuser writes whatever the file's mode says
        ways.push_back(mDbPath);
    for (const std::string& path : ways)
    {
        // The mode changes only when the second way's turn comes, so the first pass shows that
        // mode=ro alone is enough to refuse the writes.
        if (path == mDbPath)
        {
            ASSERT_EQ(chmod(mDbPath.c_str(), 0444), 0);
        }
        ProfileManager manager;
        manager.connect(path, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
        ASSERT_EQ(manager.getProfiles().size(), 1u) << path;
        Profile* keeper = manager.getProfiles().front().get();
        // Activating a profile writes its row, so it already fails here and leaves no profile
        // active.
        EXPECT_QOR_EXCEPTION(manager.setActiveProfile(keeper), "attempt to write a readonly database");
        EXPECT_EQ(manager.getActiveProfile(), nullptr);
        EXPECT_QOR_EXCEPTION(manager.createProfile("new"), "attempt to write a readonly database");
        EXPECT_EQ(manager.getProfiles().size(), 1u) << "a profile whose row was not written is not kept";
        // As activation failed, the recent scenario and its progress record are set by hand;
        // saveFarm then has a scenario to save and gets as far as the refused write.
        keeper->setRecentScenarioId(4);
        keeper->addLoadedProgress(ScenarioProgress{4, 0, false, false, true});
        // A failed save answers false and logs its reason, whereas startScenario below throws. The
        // caller of each has to handle a different kind of failure.
        EXPECT_FALSE(keeper->saveFarm(writing("new farm")));
        EXPECT_FALSE(keeper->isSaving());
        EXPECT_TRUE(keeper->findProgress(4)->mHasSave);
        EXPECT_QOR_EXCEPTION(keeper->startScenario(5), "attempt to write a readonly database");
        EXPECT_EQ(keeper->getRecentScenarioId(), 4) << "the records follow the rows only once they are written";
        EXPECT_EQ(keeper->findProgress(5), nullptr);
    }
    chmod(mDbPath.c_str(), 0644);
    EXPECT_EQ(fileBytes(mDbPath), before);
    EXPECT_TRUE(logContains("Farm save failed: attempt to write a readonly database"));
}

// Splits activation in two: RW_LATER makes the profile active without writing, and
// writeActivatedRow() then meets the unwritable file. The whole message is compared, so any change
// of its wording has to be made here too.
TEST_F(ProfileDatabaseTest, AnActivatedRowThatCannotBeWrittenNamesTheFileItsFolderAndWhatToDo)
{
    makeKeeper();
    const std::string folder = std::filesystem::path(mDbPath).parent_path().string();
    struct Case
    {
        const char* what;
        std::string path; ///< as the manager opens it
        std::string said; ///< the database's words
    };
    std::vector<Case> cases = {
        {"a read-only opening", "file:" + mDbPath + "?mode=ro", "attempt to write a readonly database"},
        {"a database another program holds", mDbPath, "database is locked"},
    };
    if (geteuid() != 0) // the superuser writes whatever the file's mode says
        cases.push_back({"a read-only file", mDbPath, "attempt to write a readonly database"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool locked = c.said == "database is locked";
        // The std::string is needed: comparing two const char pointers would compare addresses,
        // not text.
        const bool readOnlyFile = c.what == std::string("a read-only file");
        if (readOnlyFile)
        {
            ASSERT_EQ(chmod(mDbPath.c_str(), 0444), 0);
        }
        ProfileManager manager;
        manager.connect(c.path, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
        // The start activates without waiting for the disk; the row is written after the first frame.
        ASSERT_TRUE(manager.activateRecentProfile(ProfileManager::RW_LATER));
        sqlite3* other = nullptr;
        if (locked)
        {
            // The lock is taken only after connecting and activating, because a manager can't even
            // read the profiles while another connection holds the file exclusively.
            ASSERT_EQ(sqlite3_open(mDbPath.c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // A path starting with "file:" isn't absolute to std::filesystem, so the working directory
        // is put before it. With /w as the working directory, file:/t/p.db?mode=ro gives the
        // folder /w/file:/t, and the message is expected to show just that.
        const std::string shownFolder =
            c.path == mDbPath ? folder : std::filesystem::absolute(c.path).parent_path().string();
        EXPECT_QOR_EXCEPTION(manager.writeActivatedRow(),
                             "The profiles can't be written to " + c.path + " (" + c.said +
                                 "). Make sure that the file and its folder " + shownFolder +
                                 " can be written by you, that the disk has room and that no other program "
                                 "holds the file, or move the file away to start with new profiles.");
        // The lock is released at the end of its own case, or the next case could not connect.
        if (other)
        {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        if (readOnlyFile)
            chmod(mDbPath.c_str(), 0644);
    }
}

// The start ends on these: the message names the file and says what to do.
TEST_F(ProfileDatabaseTest, ADatabaseThatCannotBeOpenedAtTheStartSaysWhatToDo)
{
    const std::string readOnly = "file:" + mDbPath + "?mode=ro";
    const struct
    {
        const char* what;
        std::string content; ///< the file's bytes; empty for an empty database
        std::string path;    ///< as the manager opens it
        bool held;           ///< another connection holds the file meanwhile
        std::string message;
    } cases[] = {
        {"a damaged file", std::string(4096, 'x'), mDbPath, false,
         "The profiles in " + mDbPath +
             " can't be read: the file is damaged (file is not a database). Move the "
             "file away to start with new profiles, and keep it if you want it mended."},
        {"a file another program holds", "", mDbPath, true,
         "The profiles in " + mDbPath +
             " can't be read (database is locked). Another program may be holding the "
             "file: close it, or wait until it is done, and start the game again."},
        {"an empty file that cannot be built", "", readOnly, false,
         "The profiles in " + readOnly +
             " can't be read or written (attempt to write a readonly database). Make "
             "sure that the file and its folder " +
             std::filesystem::absolute(readOnly).parent_path().string() +
             " can be read and written by you, that the disk has room and that no other program holds the file, or "
             "move the file away to start with new profiles."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts without the file of the one before; std::filesystem::remove doesn't
        // mind if there is none.
        std::filesystem::remove(mDbPath);
        // Running no SQL still leaves an empty database file, which the read-only case needs
        // because mode=ro never creates one. Having no tables, it makes the manager try to build
        // them and meet the refused write. The held case gets a table, so that its file has
        // content.
        if (c.content.empty())
            runSql(mDbPath, c.held ? "CREATE TABLE t (x);" : "");
        else
            std::ofstream(mDbPath, std::ios::binary) << c.content;
        // Read before the lock is taken: on POSIX systems, closing any descriptor of a file drops
        // the locks the process holds on it, so reading the bytes later would free the lock under
        // test.
        const std::string before = fileBytes(mDbPath);
        sqlite3* other = nullptr;
        if (c.held)
        {
            ASSERT_EQ(sqlite3_open(mDbPath.c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ProfileManager manager;
        EXPECT_QOR_EXCEPTION(manager.connect(c.path, ProfileTest::contentDbPath(), ProfileTest::schemaPath()),
                             c.message);
        // A connect() that throws must not leave the manager half connected.
        EXPECT_FALSE(manager.isConnected());
        if (other)
        {
            // The lock ends before the bytes are read again below, for the same reason that they
            // were first read before it.
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        EXPECT_EQ(fileBytes(mDbPath), before) << "the player's file stays as it was";
    }
}

// Starts each time without a database, so connect() makes the file, runs the script and has to
// take the file away again when the script fails. The error names the script and not the database.
TEST_F(ProfileDatabaseTest, ATableScriptThatFailsIsBlamedOnTheScriptAndLeavesNoFile)
{
    const std::string folder = std::filesystem::path(mDbPath).parent_path().string();
    const std::string broken = folder + "/broken.sql";
    // Never written, so opening it fails.
    const std::string missing = folder + "/gone.sql";
    const std::string empty = folder + "/empty.sql";
    const std::string halfway = folder + "/halfway.sql";
    std::ofstream(broken) << "CREATE TABLE profiles (id INTEGER;";
    std::ofstream(empty) << "-- nothing yet\n";
    std::ofstream(halfway) << "CREATE TABLE profiles (id INTEGER PRIMARY KEY);";
    // The two last cases show that a script which runs without error isn't enough: both tables
    // have to exist afterwards. The comment-only script is refused for profiles, the halfway one
    // has that table and is refused for progress.
    const struct
    {
        std::string script;
        std::string message;
    } cases[] = {
        {broken, broken + ": near \";\": syntax error"},
        {missing, missing + ": Can't open SQL script: " + missing},
        {empty, empty + ": the script makes no table named profiles"},
        {halfway, halfway + ": the script makes no table named progress"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        ProfileManager manager;
        EXPECT_QOR_EXCEPTION(manager.connect(mDbPath, ProfileTest::contentDbPath(), c.script), c.message);
        EXPECT_FALSE(manager.isConnected());
        EXPECT_FALSE(std::filesystem::exists(mDbPath)) << "the database this start made is not left behind empty";
    }

    // An empty database the player had stays: only the file the start made goes.
    runSql(mDbPath, "");
    ProfileManager manager;
    EXPECT_QOR_EXCEPTION(manager.connect(mDbPath, ProfileTest::contentDbPath(), empty),
                         empty + ": the script makes no table named profiles");
    EXPECT_TRUE(std::filesystem::exists(mDbPath));
}

// Sets two managers against one lock: one that connected before it and fails when it writes, and
// one that connects under it and fails when it reads. The first has to work again after the
// release without reconnecting.
TEST_F(ProfileDatabaseTest, ALockedDatabaseIsAnErrorAndWorksOnceReleased)
{
    makeKeeper();
    const std::vector<std::string> before = keeperRows();
    ProfileManager& manager = connect();
    Profile* keeper = manager.getProfiles().front().get();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDbPath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    ProfileManager second;
    EXPECT_QOR_EXCEPTION(second.connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath()),
                         "The profiles in " + mDbPath +
                             " can't be read (database is locked). Another program may be "
                             "holding the file: close it, or wait until it is done, and start the game again.");
    EXPECT_QOR_EXCEPTION(manager.setActiveProfile(keeper), "database is locked");
    // Fails only if both hold at once. Progress that was loaded before the write was refused is
    // allowed, as long as the profile didn't become active.
    EXPECT_FALSE(keeper->isProgressLoaded() && manager.getActiveProfile() == keeper);

    // Released before keeperRows(), whose own connection couldn't read under an exclusive lock.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(keeperRows(), before);
    manager.setActiveProfile(keeper);
    EXPECT_TRUE(keeper->findProgress(4)->mHasSave);
    EXPECT_TRUE(keeper->saveFarm(writing("new farm")));
}

// Tries every listed write while the database is held and checks after each that neither the rows
// nor the records moved, so all cases can share one manager and one profile.
TEST_F(ProfileDatabaseTest, WritesToADatabaseAnotherProgramHoldsNameTheFileAndLoseNothing)
{
    makeKeeper();
    ProfileManager& manager = connect();
    Profile* keeper = manager.getProfiles().front().get();
    manager.setActiveProfile(keeper);
    // Joins the rows of both tables into one list, so a single comparison covers a change in
    // either.
    const auto rows = [this] {
        std::vector<std::string> all = queryRows(mDbPath, "SELECT id, name, id_scenario, serialized FROM profiles");
        for (const std::string& row :
             queryRows(mDbPath, "SELECT id_profile, id_scenario, max_score, is_completed, serialized FROM progress"))
            all.push_back(row);
        return all;
    };
    const std::vector<std::string> before = rows();
    const struct
    {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a restart without the save", [&] { keeper->dropRecentSave(); }},
        {"a finish without the save", [&] { keeper->finishScenario(900, true, false, false); }},
        {"a finish that plays on", [&] { keeper->finishScenario(900, true, true, true); }},
        {"a new player", [&] { manager.createProfile("newcomer"); }},
        {"a deleted player", [&] { manager.deleteProfile(keeper); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // Held only within this block: rows() below opens the file itself and needs the lock
            // gone.
            ProfileTest::HeldDatabase held(mDbPath);
            // As the player reads it: the database's file and what it said.
            EXPECT_EQ(manager.nameFile(OrvalenTest::qorMessage(c.write)), mDbPath + ": database is locked");
        }
        EXPECT_EQ(rows(), before);
        // One profile means that the newcomer wasn't kept and the keeper wasn't deleted. It is an
        // assertion because the checks below and the next cases still use the keeper pointer.
        ASSERT_EQ(manager.getProfiles().size(), 1u);
        EXPECT_EQ(manager.getActiveProfile(), keeper);
        EXPECT_EQ(keeper->getRecentScenarioId(), 4);
        const ScenarioProgress* record = keeper->findProgress(4);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->mHasSave);
        EXPECT_FALSE(record->mCompleted);
        // Still 0 although two of the cases tried to finish with 900 points.
        EXPECT_EQ(record->mMaxScore, 0);
    }

    // Once it lets go, the same writes go through.
    std::string savedFarm;
    EXPECT_TRUE(keeper->readRecentSave(savedFarm));
    EXPECT_EQ(savedFarm, "old farm");
    keeper->finishScenario(900, true, false, true);
    EXPECT_TRUE(keeper->findProgress(4)->mCompleted);
    // The finish above left the save in place, so dropping it is a write of its own, after which
    // readRecentSave() answers false.
    keeper->dropRecentSave();
    EXPECT_FALSE(keeper->findProgress(4)->mHasSave);
    EXPECT_FALSE(keeper->readRecentSave(savedFarm));
}

// Saving the farm

TEST_F(ProfileDatabaseTest, AFailedSaveIsLoggedKeepsTheOldSaveAndClearsTheFlag)
{
    struct Case
    {
        const char* what;
        Profile::FarmWriter writer;
        const char* logged;
    };
    // Covers the ways a writer can fail: the game's own exception, a standard one, and a stream
    // that goes bad without any exception, which saveFarm has to notice by the stream's state.
    const Case kCases[] = {
        {"a game error", [](std::ostream&) { QOR_THROW("Farm archive broken"); },
         "Farm save failed: Farm archive broken"},
        {"an archive error", [](std::ostream&) { throw std::runtime_error("stream error"); },
         "Farm save failed: stream error"},
        {"a stream gone bad", [](std::ostream& out) { out.setstate(std::ios::badbit); },
         "Farm save failed: The saved farm could not be written"},
    };
    makeKeeper();
    ProfileManager& manager = connect();
    Profile* keeper = manager.getProfiles().front().get();
    manager.setActiveProfile(keeper);
    const std::vector<std::string> before = keeperRows();
    for (const Case& c : kCases)
    {
        // Raised before each case, so that a flag found down afterwards was lowered by the failed
        // save itself.
        keeper->markSaving();
        EXPECT_TRUE(keeper->isSaving());
        EXPECT_FALSE(keeper->saveFarm(c.writer)) << c.what;
        EXPECT_FALSE(keeper->isSaving()) << c.what;
        EXPECT_TRUE(logContains(c.logged)) << c.what;
        EXPECT_EQ(keeperRows(), before) << c.what;
    }

    // The row went away behind the game's back: nothing of the save is written.
    const std::vector<std::string> profileRow = queryRows(mDbPath, "SELECT * FROM profiles");
    runSql(mDbPath, "DELETE FROM progress");
    // The changed key makes the profile row differ from the stored one. Without it, a profile row
    // written and not rolled back would look the same as before.
    keeper->setLiveKey("changed");
    EXPECT_FALSE(keeper->saveFarm(writing("new farm")));
    EXPECT_TRUE(logContains("Farm save failed: The progress row of scenario 4 is missing"));
    EXPECT_EQ(queryRows(mDbPath, "SELECT * FROM profiles"), profileRow) << "the profile row is rolled back too";
    EXPECT_FALSE(keeper->isSaving());
}

// The writer runs inside saveFarm, so it can look at the flag in the middle of a save.
// markSaving() isn't called here, which shows that saveFarm raises the flag by itself.
TEST_F(ProfileDatabaseTest, TheFlagIsUpWhileTheFarmIsWritten)
{
    makeKeeper();
    ProfileManager& manager = connect();
    Profile* keeper = manager.getProfiles().front().get();
    manager.setActiveProfile(keeper);
    bool savingSeen = false;
    EXPECT_TRUE(keeper->saveFarm([&](std::ostream& out) {
        savingSeen = keeper->isSaving();
        out << "new farm";
    }));
    EXPECT_TRUE(savingSeen);
    EXPECT_FALSE(keeper->isSaving());
    EXPECT_EQ(queryRows(mDbPath, "SELECT serialized FROM progress"), (std::vector<std::string>{"new farm"}));
}

// One thread saves the farm of one profile while the main thread starts and finishes scenarios of
// another. The profiles are separate objects, so what the threads share is the manager and its
// connection.
TEST_F(ProfileDatabaseTest, TwoThreadsShareTheConnection)
{
    const int kRounds = 60;
    ProfileManager& manager = connect();
    Profile* saver = manager.createProfile("saver");
    Profile* player = manager.createProfile("player");
    // Both profiles are activated in turn, though only the saver stays active; the player's writes
    // below have to work all the same.
    manager.setActiveProfile(player);
    manager.setActiveProfile(saver);
    saver->startScenario(1);
    player->startScenario(1);

    // Counted by the saving thread and checked after the join, so the test's verdict is given on
    // the main thread.
    std::atomic<int> failedSaves(0);
    std::thread autosave([&] {
        for (int i = 0; i < kRounds; ++i)
            if (!saver->saveFarm(writing("farm " + std::to_string(i))))
                ++failedSaves;
    });
    // An exception is kept as text instead of leaving the test, because destroying a std::thread
    // that hasn't been joined ends the whole program.
    std::string mainError;
    try
    {
        for (int i = 0; i < kRounds; ++i)
        {
            // Alternates between scenarios 1 and 2, so the player's writes move between two
            // progress rows.
            player->startScenario(1 + i % 2);
            player->finishScenario(i, false, false, true);
        }
    }
    catch (const std::exception& e)
    {
        mainError = e.what();
    }
    autosave.join();
    EXPECT_EQ(failedSaves.load(), 0);
    EXPECT_EQ(mainError, "");
    // Exactly one row, holding the last round's text "farm 59": the saves overwrite the saver's
    // row and none of them lands late or in the player's rows.
    EXPECT_EQ(queryRows(mDbPath, "SELECT serialized FROM progress WHERE id_profile=" + std::to_string(saver->getId())),
              (std::vector<std::string>{"farm " + std::to_string(kRounds - 1)}));
    EXPECT_EQ(queryRows(mDbPath, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

} // namespace
