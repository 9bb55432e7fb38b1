// The profile database "profiles.db". An input that starts like an SQLite file
// is the file itself, damaged; any other input is SQL that fills the tables of
// the game's own schema, of which only INSERT, UPDATE, DELETE and REPLACE
// statements run. The manager connects over a small design database, and
// every profile it keeps is activated (its progress rows are read) and its
// archive written and read again.

#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef ORVALEN_PROFILE_SCHEMA
#error "ORVALEN_PROFILE_SCHEMA must name the profile database's schema script"
#endif

namespace ProfileDbFuzz
{

const char kProfileDbHeader[] = "SQLite format 3";
/// Virtual-machine steps one input's SQL may take: recursive queries must end.
const int kMaxProfileSqlSteps = 200000;
const int kProfileProgressInterval = 1000;
/// The design data the profiles join: ranks 0 to 30 and the bundled scenarios' ids.
const char* const kDesignTables =
    "CREATE TABLE ranks (id INTEGER PRIMARY KEY, points INTEGER);"
    "CREATE TABLE scenarios (id INTEGER PRIMARY KEY);"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
    "INSERT INTO ranks SELECT i, i * 100 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
    "INSERT INTO scenarios SELECT i FROM n;";

bool runsRowChanges(const char* sql)
{
    while (std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    for (const char* verb : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (strncasecmp(sql, verb, std::strlen(verb)) == 0)
            return true;
    return false;
}

/// No attaching of other files, no pragmas, no schema changes, whatever the SQL hides.
int allowProfileRowChanges(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action)
    {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_READ:
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

int countProfileSteps(void* steps)
{
    int& count = *static_cast<int*>(steps);
    count += kProfileProgressInterval;
    return count > kMaxProfileSqlSteps ? 1 : 0;
}

/// Runs the SQL text on a new database at the path; false when the database could not be made.
bool runOnNewDatabase(const std::string& path, const std::string& setup, const std::string& rows)
{
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    const bool made = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (made)
    {
        sqlite3_set_authorizer(db, &allowProfileRowChanges, nullptr);
        int steps = 0;
        sqlite3_progress_handler(db, kProfileProgressInterval, &countProfileSteps, &steps);
        const char* next = rows.c_str();
        while (next && *next && steps <= kMaxProfileSqlSteps)
        {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(db, next, -1, &stmt, &tail) != SQLITE_OK || tail == next)
            {
                sqlite3_finalize(stmt);
                break;
            }
            if (stmt && runsRowChanges(sqlite3_sql(stmt)))
                while (sqlite3_step(stmt) == SQLITE_ROW)
                {
                }
            sqlite3_finalize(stmt);
            next = tail;
        }
    }
    sqlite3_close(db);
    return made;
}

std::string profileSchemaText()
{
    std::FILE* file = std::fopen(ORVALEN_PROFILE_SCHEMA, "rb");
    if (!file)
        FuzzSupport::finding("cannot read the profile schema");
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

/// What the manager kept must be what the game can use.
void checkProfile(Game::ProfileManager& manager, Game::Profile& profile)
{
    FuzzSupport::findingIf(profile.getId() <= 0, "a profile without a row id");
    FuzzSupport::findingIf(profile.getRank() < 0 || profile.getRank() > 30, "a rank the design data lacks");
    FuzzSupport::findingIf(profile.getRankPoints() < 0, "negative rank points");
    FuzzSupport::findingIf(profile.getRecentScenarioId() < 0, "a negative recent scenario");
    profile.getCustomParams().getDifficultyName(); // asserts a known difficulty

    Game::Profile copy(manager);
    copy.deserialize(profile.serialize(), "the archive just written");
    FuzzSupport::findingIf(copy.getHintTutorials() != profile.getHintTutorials(), "hint tutorials changed on the way");
    FuzzSupport::findingIf(copy.getCustomParams().mName != profile.getCustomParams().mName ||
                               copy.getCustomParams().mHouseName != profile.getCustomParams().mHouseName ||
                               copy.getCustomParams().mCash != profile.getCustomParams().mCash,
                           "custom choices changed on the way");

    manager.setActiveProfile(&profile);
    for (const auto& progress : profile.getProgress())
        FuzzSupport::findingIf(progress->mScenarioId <= 0, "a progress record without a scenario");
    if (profile.getRecentScenarioId() != 0 && profile.getRecentProgress())
        profile.dropRecentSave();
}

} // namespace ProfileDbFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ProfileDbFuzz;
    FuzzSupport::init();
    static const std::string schema = profileSchemaText();
    const std::string contentPath = FuzzSupport::writeScratchFile("profile-content.db", nullptr, 0);
    if (!runOnNewDatabase(contentPath, kDesignTables, ""))
        FuzzSupport::finding("cannot make the design database");

    std::string path;
    if (size >= sizeof(kProfileDbHeader) && std::memcmp(data, kProfileDbHeader, sizeof(kProfileDbHeader)) == 0)
        path = FuzzSupport::writeScratchFile("profiles.db", data, size);
    else
    {
        path = FuzzSupport::writeScratchFile("profiles.db", nullptr, 0);
        if (!runOnNewDatabase(path, schema, std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
    }
    std::remove((path + "-journal").c_str());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::ProfileManager manager;
        manager.connect(path, contentPath, ORVALEN_PROFILE_SCHEMA);
        for (const auto& profile : manager.getProfiles())
            checkProfile(manager, *profile);
    });
    return 0;
}
