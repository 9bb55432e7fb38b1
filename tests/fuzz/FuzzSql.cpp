/*
 * Builds a new database in two phases on one connection. The setup SQL runs first, unrestricted;
 * then an authorizer and a step counter are installed, and the rows SQL is prepared and stepped
 * one statement at a time. To run, a statement must pass the authorizer while it is prepared and
 * then a check of its leading verb.
 */
#include "tests/fuzz/FuzzSql.h"

#include <sqlite3.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace FuzzSql
{

namespace
{
// The closing NUL counts: sizeof gives 16, the length of SQLite's header string, which ends in a
// zero byte too.
const char kDatabaseHeader[] = "SQLite format 3";
/// Virtual-machine steps one input's SQL may take: recursive queries must end.
const int kMaxSqlSteps = 200000;
const int kProgressInterval = 1000;

bool changesRowsOnly(const char* sql)
{
    while (std::isspace(static_cast<unsigned char>(*sql)))
        ++sql;
    for (const char* verb : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (strncasecmp(sql, verb, std::strlen(verb)) == 0)
            return true;
    return false;
}

/// No attaching of other files, no pragmas, no schema changes, whatever the SQL hides.
int allowRowChanges(void*, int action, const char*, const char*, const char*, const char*)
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

int countSteps(void* steps)
{
    int& count = *static_cast<int*>(steps);
    count += kProgressInterval;
    // At 1000 steps a call, the 200th call reaches 200000 and still returns 0; the 201st returns
    // 1, which makes SQLite interrupt the statement.
    return count > kMaxSqlSteps ? 1 : 0;
}
} // namespace

bool isDatabaseFile(const std::uint8_t* data, std::size_t size)
{
    return size >= sizeof(kDatabaseHeader) && std::memcmp(data, kDatabaseHeader, sizeof(kDatabaseHeader)) == 0;
}

bool buildDatabase(const std::string& path, const std::string& setup, const std::string& rows)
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
        // Installed only after the setup, whose CREATE statements it would deny.
        sqlite3_set_authorizer(db, &allowRowChanges, nullptr);
        int steps = 0;
        sqlite3_progress_handler(db, kProgressInterval, &countSteps, &steps);
        const char* next = rows.c_str();
        while (next && *next && steps <= kMaxSqlSteps)
        {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            // A denied or malformed statement ends the loop, but rows already written stay and the
            // result is still true.
            if (sqlite3_prepare_v2(db, next, -1, &stmt, &tail) != SQLITE_OK || tail == next)
            {
                sqlite3_finalize(stmt);
                break;
            }
            // Blank or comment-only text prepares to a null statement.
            if (stmt && changesRowsOnly(sqlite3_sql(stmt)))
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

} // namespace FuzzSql
