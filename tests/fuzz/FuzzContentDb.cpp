// The design database "content.db". An input that starts like an SQLite file
// is the file itself, damaged; any other input is SQL that changes the rows
// of the bundled schema, of which only INSERT, UPDATE, DELETE and REPLACE
// statements run.

#include "game/design/GameDesignData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#ifndef ORVALEN_CONTENT_SCHEMA
#error "ORVALEN_CONTENT_SCHEMA must name the design database's schema file"
#endif

namespace
{

const char kDatabaseHeader[] = "SQLite format 3";
/// Virtual-machine steps one input's SQL may take: recursive queries must end.
const int kMaxSqlSteps = 200000;
const int kProgressInterval = 1000;

const std::string& schema()
{
    static const std::string text = [] {
        std::ifstream in(ORVALEN_CONTENT_SCHEMA);
        if (!in)
        {
            std::fprintf(stderr, "cannot read %s\n", ORVALEN_CONTENT_SCHEMA);
            std::abort();
        }
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return text;
}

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
    return count > kMaxSqlSteps ? 1 : 0;
}

/// The schema with the rows the SQL makes, written to the path; false when nothing usable came of it.
bool buildDatabase(const std::string& path, const std::string& sql)
{
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    const bool made = sqlite3_exec(db, schema().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (made)
    {
        sqlite3_set_authorizer(db, &allowRowChanges, nullptr);
        int steps = 0;
        sqlite3_progress_handler(db, kProgressInterval, &countSteps, &steps);
        const char* next = sql.c_str();
        while (next && *next && steps <= kMaxSqlSteps)
        {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(db, next, -1, &stmt, &tail) != SQLITE_OK || tail == next)
            {
                sqlite3_finalize(stmt);
                break;
            }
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    std::string path;
    if (size >= sizeof(kDatabaseHeader) && std::memcmp(data, kDatabaseHeader, sizeof(kDatabaseHeader)) == 0)
        path = FuzzSupport::writeScratchFile("content.db", data, size);
    else
    {
        path = FuzzSupport::writeScratchFile("content.db", nullptr, 0);
        if (!buildDatabase(path, std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
    }
    FuzzSupport::expectUsedOrRefused([&] {
        Game::GameDesignData design;
        design.loadContentDb(path);
    });
    return 0;
}
