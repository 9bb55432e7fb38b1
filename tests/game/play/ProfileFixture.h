#pragma once

#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "qor/QorLog.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ProfileTest
{

/// The game's design database and the profile database's schema script, as the build lays them out.
inline std::string contentDbPath()
{
    return OrvalenTest::dataDir() + "/scripts/game/content.db";
}
inline std::string schemaPath()
{
    return OrvalenTest::dataDir() + "/scripts/game/profiles.sql";
}

/// Runs SQL on its own connection to the file; fails the test on an error.
inline void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
}

/// The rows of a query on its own connection, each row's columns joined by '|' (NULL as "NULL").
inline std::vector<std::string> queryRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        ADD_FAILURE() << "can't open " << path;
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(db) << "\n" << sql;
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
    {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
        {
            if (c > 0)
                row += "|";
            const unsigned char* text = sqlite3_column_text(statement, c);
            row += text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

/** Another program holding the database, as a backup tool or a second copy
    of the game would: its own connection in an exclusive transaction, kept
    past the game's busy timeout until release or the end of the scope. */
class HeldDatabase
{
public:
    explicit HeldDatabase(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &mpDb) != SQLITE_OK ||
            sqlite3_exec(mpDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "can't hold " << path << ": " << sqlite3_errmsg(mpDb);
    }
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    void release()
    {
        if (!mpDb)
            return;
        sqlite3_exec(mpDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(mpDb);
        mpDb = nullptr;
    }

private:
    sqlite3* mpDb = nullptr;
};

/** A temporary user folder with its own log, and a profile manager on
    its profiles.db over the game's design database. */
class ProfileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("profiles");
        mDbPath = mDir + "/profiles.db";
        mLogPath = mDir + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override
    {
        mpManager.reset();
        mpLog.reset();
    }

    /// A new manager connected to the folder's profiles.db; sessions are one second apart.
    Game::ProfileManager& connect()
    {
        mpManager.reset(new Game::ProfileManager);
        mpManager->setClock([this] { return ++mClock; });
        mpManager->connect(mDbPath, contentDbPath(), schemaPath());
        return *mpManager;
    }

    /// The names of the manager's profiles in list order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& profile : mpManager->getProfiles())
            out.push_back(profile->getName());
        return out;
    }

    Game::Profile* find(const std::string& name) const
    {
        for (const auto& profile : mpManager->getProfiles())
            if (profile->getName() == name)
                return profile.get();
        return nullptr;
    }

    bool logContains(const std::string& text) const
    {
        QOR::Log::flushLive();
        std::ifstream in(mLogPath.c_str());
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    /// The farm text a stand-in farm writer produces.
    static Game::Profile::FarmWriter writing(const std::string& text)
    {
        return [text](std::ostream& out) { out << text; };
    }

    std::string mDir;
    std::string mDbPath;
    std::string mLogPath;
    int mClock = 1000000; ///< the manager's clock: seconds since 1970
    std::unique_ptr<QOR::Log> mpLog;
    std::unique_ptr<Game::ProfileManager> mpManager;
};

} // namespace ProfileTest
