/*
 * Checks the SQL runners against real SQLite databases: which callbacks a query gets, which row
 * ids count as its inserts, and how failures come out as exceptions. A recording query notes what
 * the runner passes to it, and the tables are read back with a plain sqlite3 loop. For one query
 * the runner binds, steps through the statement, then asks whether to run again, so the counts of
 * binds and finished runs show where it stopped.
 */
#include "qor/QorException.h"
#include "qor/SqliteUtils.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

/** A statement that records every callback: how often it was bound, the
    first column of each row (or "NULL") and every inserted row id. It asks
    for `runs` runs in all. */
class RecordingQuery : public SqliteUtils::Query
{
public:
    explicit RecordingQuery(std::string sql, int runs = 1) : mSql(std::move(sql)), mRuns(runs) {}

    void bind(sqlite3_stmt* statement) override
    {
        // Counted before the binder is called, so the binder sees 1 on the first run.
        ++mBinds;
        if (mBinder)
            mBinder(statement, mBinds);
    }
    void onRow(sqlite3_stmt* statement) override
    {
        // SQLite returns a null pointer for an SQL NULL, and a std::string must not be built from
        // that. The pointer is good only until the next step, so the text is copied.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        mRows.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    void onInsert(int rowId) override { mInserts.push_back(rowId); }
    // The count goes up before the comparison: with mRuns at 3 the answers are true, true, false.
    bool repeat() override { return ++mRunsDone < mRuns; }
    const char* getSql() const override { return mSql.c_str(); }

    std::string mSql;
    int mRuns;
    int mRunsDone = 0;
    int mBinds = 0;
    std::function<void(sqlite3_stmt*, int run)> mBinder; ///< called with the 1-based run
    std::vector<std::string> mRows;
    std::vector<int> mInserts;
};

/// First column of every row, read without the helpers under test.
std::vector<std::string> selectColumn(sqlite3* db, const char* sql)
{
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
    // If preparing failed, the statement is null; stepping it gives an error code instead of a row
    // and finalizing it does nothing, so the caller gets an empty list beside the recorded
    // failure.
    while (sqlite3_step(statement) == SQLITE_ROW)
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        values.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
}

void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

using Names = std::vector<std::string>;

/** A database file in a fresh folder with a table `items` (id, unique
    name). Closing it at the end fails while any statement is left
    unfinalized, so every test also checks that the runners finalize. */
class SqliteUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("sqlite");
        ASSERT_EQ(sqlite3_open((mDir + "/profiles.db").c_str(), &mProxy.mpDb), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(mProxy.mpDb, "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override
    {
        // Asked before closing, since sqlite3_close refuses with SQLITE_BUSY while a statement is
        // open; this check names the cause.
        EXPECT_EQ(sqlite3_next_stmt(mProxy.mpDb, nullptr), nullptr) << "a statement was left open";
        EXPECT_EQ(sqlite3_close(mProxy.mpDb), SQLITE_OK);
        std::filesystem::remove_all(mDir);
    }

    void insertNames(const Names& names)
    {
        for (const std::string& name : names)
        {
            // The name goes into the SQL as it is, so it must hold no single quote. In the empty
            // table the ids count up from 1 in the order of the list.
            const std::string sql = "INSERT INTO items (name) VALUES ('" + name + "')";
            ASSERT_EQ(sqlite3_exec(mProxy.mpDb, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }
    Names names() { return selectColumn(mProxy.mpDb, "SELECT name FROM items ORDER BY id"); }

    std::string mDir;
    SqliteUtils::DbProxy mProxy;
};

TEST_F(SqliteUtilsTest, SelectReadsEveryRowInOrderAndReportsNoInsert)
{
    insertNames({"ann", "bob", "cid"});
    RecordingQuery query("SELECT name FROM items ORDER BY id DESC");
    SqliteUtils::execute(mProxy, query);
    EXPECT_EQ(query.mRows, (Names{"cid", "bob", "ann"}));
    EXPECT_TRUE(query.mInserts.empty());
    EXPECT_EQ(query.mBinds, 1);
}

TEST_F(SqliteUtilsTest, InsertReportsEachNewRowIdAndNoRow)
{
    RecordingQuery first("INSERT INTO items (name) VALUES ('ann')");
    RecordingQuery second("INSERT INTO items (name) VALUES ('bob')");
    SqliteUtils::execute(mProxy, first);
    SqliteUtils::execute(mProxy.mpDb, second);
    EXPECT_EQ(first.mInserts, std::vector<int>{1});
    EXPECT_EQ(second.mInserts, std::vector<int>{2});
    EXPECT_TRUE(first.mRows.empty());
    EXPECT_EQ(names(), (Names{"ann", "bob"}));
}

// The connection keeps the id of its last insert; statements after it that
// insert nothing must not report that old id as theirs.
TEST_F(SqliteUtilsTest, StatementsThatInsertNothingNeverReportAnInsert)
{
    // The three names inserted first leave 3 as the connection's last id, which none of these
    // statements may report. The order matters: 'cid' must still be there for the ignored insert
    // to clash.
    const char* statements[] = {
        "SELECT name FROM items WHERE name = 'nobody'",
        "UPDATE items SET name = 'zed' WHERE name = 'ann'",
        "UPDATE items SET name = 'nobody' WHERE 0",
        "DELETE FROM items WHERE name = 'bob'",
        "INSERT OR IGNORE INTO items (name) VALUES ('cid')",
        "INSERT INTO items (name) SELECT name FROM items WHERE 0",
        "CREATE TABLE other (x)",
    };
    insertNames({"ann", "bob", "cid"});
    for (const char* sql : statements)
    {
        RecordingQuery query(sql);
        SqliteUtils::execute(mProxy, query);
        EXPECT_TRUE(query.mInserts.empty()) << sql;
        EXPECT_TRUE(query.mRows.empty()) << sql;
    }
    EXPECT_EQ(names(), (Names{"zed", "cid"}));
}

TEST_F(SqliteUtilsTest, SelectOnFreshConnectionReportsNothing)
{
    RecordingQuery query("SELECT name FROM items");
    SqliteUtils::execute(mProxy, query);
    EXPECT_TRUE(query.mRows.empty());
    EXPECT_TRUE(query.mInserts.empty());
}

TEST_F(SqliteUtilsTest, InsertReportsItsIdEvenWhenEqualToThePreviousOne)
{
    // Without AUTOINCREMENT a deleted last row's id is handed out again.
    insertNames({"ann"});
    // Emptying the table makes 1 the next id again, equal to the id the connection still holds, so
    // a runner that merely compared the id before and after would miss the next insert.
    ASSERT_EQ(SqliteUtils::executeUpdate(mProxy, "DELETE FROM items"), 1);
    RecordingQuery insert("INSERT INTO items (name) VALUES ('bob')");
    SqliteUtils::execute(mProxy, insert);
    EXPECT_EQ(insert.mInserts, std::vector<int>{1});
    // REPLACE deletes row 1 and inserts a new one under the same id, which counts as an insert.
    RecordingQuery replace("REPLACE INTO items (id, name) VALUES (1, 'cid')");
    SqliteUtils::execute(mProxy, replace);
    EXPECT_EQ(replace.mInserts, std::vector<int>{1});
}

// An upsert that finds its row updates it and inserts nothing; the id the
// connection kept from an insert into another table is not its own, and
// stays the connection's.
TEST_F(SqliteUtilsTest, UpsertReportsOnlyTheRowsItInserts)
{
    ASSERT_EQ(SqliteUtils::executeUpdate(mProxy, "CREATE TABLE other (id INTEGER PRIMARY KEY)"), 0);
    // Row 41 is there for the failing insert at the end to clash with.
    ASSERT_EQ(SqliteUtils::executeUpdate(mProxy, "INSERT INTO other (id) VALUES (41)"), 1);
    insertNames({"ann"});
    // The connection's last id is now 42, which no row of items has, so a stale id would be
    // recognisable.
    ASSERT_EQ(SqliteUtils::executeUpdate(mProxy, "INSERT INTO other (id) VALUES (42)"), 1);

    const char* upsert = "INSERT INTO items (name) VALUES (?) ON CONFLICT (name) DO UPDATE SET name = name || '+'";
    RecordingQuery updates(upsert);
    updates.mBinder = [](sqlite3_stmt* statement, int) { sqlite3_bind_text(statement, 1, "ann", -1, SQLITE_STATIC); };
    SqliteUtils::execute(mProxy, updates);
    EXPECT_TRUE(updates.mInserts.empty());
    EXPECT_EQ(sqlite3_last_insert_rowid(mProxy.mpDb), 42);

    // Runs that insert, update what the run before inserted, and insert again.
    RecordingQuery mixed(upsert, 3);
    // Run 1 inserts 'bob' as row 2, run 2 finds it and turns it into 'bob+', run 3 inserts 'cid'
    // as row 3; so the reported ids are 2 and 3.
    mixed.mBinder = [](sqlite3_stmt* statement, int run) {
        sqlite3_bind_text(statement, 1, run < 3 ? "bob" : "cid", -1, SQLITE_STATIC);
    };
    SqliteUtils::execute(mProxy, mixed);
    EXPECT_EQ(mixed.mInserts, (std::vector<int>{2, 3}));
    EXPECT_EQ(names(), (Names{"ann+", "bob+", "cid"}));

    // A run that fails leaves the connection's id as it was.
    RecordingQuery failing("INSERT INTO other (id) VALUES (41)");
    EXPECT_THROW(SqliteUtils::execute(mProxy, failing), QOR::Exception);
    EXPECT_TRUE(failing.mInserts.empty());
    // The 3 comes from 'cid', the last insert that succeeded.
    EXPECT_EQ(sqlite3_last_insert_rowid(mProxy.mpDb), 3);
}

TEST_F(SqliteUtilsTest, InsertedIdIsTheLowHalfAndZeroIsNotReported)
{
    struct Case
    {
        const char* sql;
        std::vector<int> reported;
    };
    // 4294967301 is 2^32 + 5, so its low 32 bits are 5. Row 0 is inserted without a report, so a
    // query cannot learn of it through onInsert.
    const Case cases[] = {
        {"INSERT INTO items (id, name) VALUES (4294967301, 'big')", {5}},
        {"INSERT INTO items (id, name) VALUES (-3, 'negative')", {-3}},
        {"INSERT INTO items (id, name) VALUES (0, 'zero')", {}},
    };
    for (const Case& c : cases)
    {
        RecordingQuery query(c.sql);
        SqliteUtils::execute(mProxy, query);
        EXPECT_EQ(query.mInserts, c.reported) << c.sql;
    }
}

TEST_F(SqliteUtilsTest, RepeatRunsAgainWithResetAndClearedBindings)
{
    RecordingQuery query("INSERT INTO items (name) VALUES (?)", 4);
    // Runs 1 and 3 bind a name; runs 2 and 4 bind nothing and so must
    // insert NULL, not the previous run's value.
    query.mBinder = [](sqlite3_stmt* statement, int run) {
        // The NULLs of the even runs do not clash although the column is unique, as SQLite treats
        // NULLs as distinct there.
        if (run % 2 == 1)
            sqlite3_bind_text(statement, 1, run == 1 ? "ann" : "cid", -1, SQLITE_TRANSIENT);
    };
    SqliteUtils::execute(mProxy, query);
    EXPECT_EQ(query.mBinds, 4);
    EXPECT_EQ(query.mRunsDone, 4);
    EXPECT_EQ(query.mInserts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(names(), (Names{"ann", "NULL", "cid", "NULL"}));
}

TEST_F(SqliteUtilsTest, RepeatedSelectDeliversTheRowsOfEveryRun)
{
    insertNames({"ann", "bob", "cid"});
    RecordingQuery query("SELECT name FROM items WHERE id = ?", 3);
    // Runs 1, 2 and 3 bind the ids 3, 2 and 1, so the rows arrive in reverse.
    query.mBinder = [](sqlite3_stmt* statement, int run) { sqlite3_bind_int(statement, 1, 4 - run); };
    SqliteUtils::execute(mProxy, query);
    EXPECT_EQ(query.mRows, (Names{"cid", "bob", "ann"}));
    EXPECT_TRUE(query.mInserts.empty());
}

TEST_F(SqliteUtilsTest, ExecuteUpdateAnswersChangedRows)
{
    insertNames({"ann", "bob", "cid"});
    EXPECT_EQ(SqliteUtils::executeUpdate(mProxy, "DELETE FROM items WHERE name IN ('ann', 'cid')"), 2);
    // 'ann' is gone by now, so the answer must be 0 and not the 2 left from the delete.
    EXPECT_EQ(SqliteUtils::executeUpdate(mProxy, "UPDATE items SET name = 'x' WHERE name = 'ann'"), 0);
    EXPECT_EQ(SqliteUtils::executeUpdate(mProxy.mpDb, "INSERT INTO items (name) VALUES ('dan')"), 1);
    EXPECT_EQ(names(), (Names{"bob", "dan"}));
}

TEST_F(SqliteUtilsTest, ExecuteUpdateOnAStatementWithRowsIsAnAssertion)
{
    insertNames({"ann"});
    EXPECT_ASSERTION(SqliteUtils::executeUpdate(mProxy, "SELECT name FROM items"), "stepRes != SQLITE_ROW");
}

TEST_F(SqliteUtilsTest, OnlyTheScriptRunnerRunsMoreThanTheFirstStatement)
{
    const char* twoStatements = "INSERT INTO items (name) VALUES ('ann'); "
                                "INSERT INTO items (name) VALUES ('bob');";
    RecordingQuery query(twoStatements);
    SqliteUtils::execute(mProxy, query);
    EXPECT_EQ(names(), (Names{"ann"}));

    // The table named nothing does not exist, so compiling the second statement would fail; the 1
    // is the row deleted by the first.
    ASSERT_EQ(SqliteUtils::executeUpdate(mProxy, "DELETE FROM items; DELETE FROM nothing;"), 1);
    EXPECT_TRUE(names().empty());

    const std::string script = mDir + "/two.sql";
    writeTextFile(script, twoStatements);
    SqliteUtils::executeScript(mProxy, script);
    EXPECT_EQ(names(), (Names{"ann", "bob"}));
}

TEST_F(SqliteUtilsTest, ScriptCreatesTablesOnAFreshDatabase)
{
    const std::string script = mDir + "/profiles.sql";
    writeTextFile(script, "-- profiles\nCREATE TABLE profiles (id INTEGER PRIMARY KEY, name TEXT);\n"
                          "CREATE TABLE farms (profile INTEGER, cash INTEGER);\n"
                          "INSERT INTO profiles (name) VALUES ('first');\n");
    SqliteUtils::executeScript(mProxy.mpDb, script);
    EXPECT_EQ(selectColumn(mProxy.mpDb, "SELECT name FROM profiles"), Names{"first"});
    // The prepare check in selectColumn fails if the table is missing, so an empty list without a
    // failure means that the table exists and has no rows.
    EXPECT_TRUE(selectColumn(mProxy.mpDb, "SELECT * FROM farms").empty());
}

TEST_F(SqliteUtilsTest, FailingStatementsThrowSqliteMessage)
{
    insertNames({"ann", "bob", "cid"});
    struct Case
    {
        const char* sql;
        const char* message;
    };
    // The first two fail while being compiled and the third when it is run. For empty text SQLite
    // reports success but gives no statement, so that refusal has a message of its own.
    const Case cases[] = {
        {"SELEC name FROM items", "near \"SELEC\": syntax error"},
        {"SELECT name FROM nowhere", "no such table: nowhere"},
        {"INSERT INTO items (name) VALUES ('ann')", "UNIQUE constraint failed: items.name"},
        {"", "SQL text holds no statement"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        RecordingQuery query(c.sql);
        EXPECT_QOR_EXCEPTION(SqliteUtils::execute(mProxy, query), c.message);
        // The connection still holds id 3 from the names inserted above, which a failed statement
        // must not report.
        EXPECT_TRUE(query.mInserts.empty());
        EXPECT_QOR_EXCEPTION(SqliteUtils::executeUpdate(mProxy, c.sql), c.message);
    }
    EXPECT_EQ(names(), (Names{"ann", "bob", "cid"}));
}

TEST_F(SqliteUtilsTest, FailureAfterRowsEndsTheRunWithAnException)
{
    insertNames({"ann", "bob", "cid"});
    // abs() of the smallest integer fails while the second row is computed.
    RecordingQuery query("SELECT CASE WHEN id = 2 THEN abs(-9223372036854775808) ELSE name END "
                         "FROM items ORDER BY id",
                         2);
    EXPECT_QOR_EXCEPTION(SqliteUtils::execute(mProxy, query), "integer overflow");
    // The row before the failure was already delivered; the second run that was asked for does not
    // start.
    EXPECT_EQ(query.mRows, Names{"ann"});
    EXPECT_EQ(query.mBinds, 1);
}

TEST_F(SqliteUtilsTest, FailedRepeatStopsAtTheFailingRun)
{
    RecordingQuery query("INSERT INTO items (name) VALUES (?)", 3);
    query.mBinder = [](sqlite3_stmt* statement, int) { sqlite3_bind_text(statement, 1, "same", -1, SQLITE_STATIC); };
    EXPECT_QOR_EXCEPTION(SqliteUtils::execute(mProxy, query), "UNIQUE constraint failed: items.name");
    // The second run clashes with the name from the first, so the third is not started. No
    // transaction spans the runs: the first row stays.
    EXPECT_EQ(query.mBinds, 2);
    EXPECT_EQ(query.mInserts, std::vector<int>{1});
    EXPECT_EQ(names(), Names{"same"});
}

TEST_F(SqliteUtilsTest, ScriptErrorsThrow)
{
    const std::string bad = mDir + "/bad.sql";
    writeTextFile(bad, "INSERT INTO items (name) VALUES ('ann');\nBOGUS STATEMENT;\n"
                       "INSERT INTO items (name) VALUES ('bob');\n");
    EXPECT_QOR_EXCEPTION(SqliteUtils::executeScript(mProxy, bad), "near \"BOGUS\": syntax error");
    // Statements before the faulty one stay in effect and those after it are not run; the script
    // is not rolled back as a whole.
    EXPECT_EQ(names(), Names{"ann"});

    const std::string missing = mDir + "/missing.sql";
    EXPECT_QOR_EXCEPTION(SqliteUtils::executeScript(mProxy, missing), "Can't open SQL script: " + missing);
}

// Last insert ids belong to a connection, so two threads inserting at once must each see their own
// unbroken series from 1 to 200. The fixture is not used because each thread opens and closes its
// own database.
TEST(SqliteUtilsThreads, EachThreadRunsOnItsOwnConnection)
{
    const std::string dir = OrvalenTest::makeTempDir("sqlite-threads");
    const int kRuns = 200;
    auto work = [&](const std::string& file, std::vector<int>* inserts, int* rows) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        SqliteUtils::executeUpdate(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)");
        RecordingQuery insert("INSERT INTO t (v) VALUES (?)", kRuns);
        insert.mBinder = [](sqlite3_stmt* statement, int run) { sqlite3_bind_int(statement, 1, run); };
        SqliteUtils::execute(db, insert);
        *inserts = insert.mInserts;
        // The run number is bound as v and a fresh table numbers its rows from 1, so id = v holds
        // for the 200 rows.
        RecordingQuery count("SELECT count(*) FROM t WHERE id = v");
        SqliteUtils::execute(db, count);
        *rows = count.mRows.empty() ? -1 : std::stoi(count.mRows[0]);
        sqlite3_close(db);
    };
    std::vector<int> insertsA, insertsB;
    int rowsA = 0, rowsB = 0;
    // Each thread writes through pointers to its own results, which are read after the joins, so
    // no lock is needed.
    std::thread a(work, dir + "/a.db", &insertsA, &rowsA);
    std::thread b(work, dir + "/b.db", &insertsB, &rowsB);
    a.join();
    b.join();

    std::vector<int> expected(kRuns);
    for (int i = 0; i < kRuns; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(insertsA, expected);
    EXPECT_EQ(insertsB, expected);
    EXPECT_EQ(rowsA, kRuns);
    EXPECT_EQ(rowsB, kRuns);
    std::filesystem::remove_all(dir);
}

} // namespace
