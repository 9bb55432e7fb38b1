// Builds the design database from its SQL text at build time:
//   make_content_db <output.db> <file.sql>...
// The files run in order inside one transaction with foreign keys enforced,
// so a row naming a missing content or rank fails the build. The database is
// written beside the output and moved into place only when complete.

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool execute(sqlite3* db, const std::string& sql, const std::string& origin)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::cerr << origin << ": " << (error ? error : sqlite3_errmsg(db)) << std::endl;
    sqlite3_free(error);
    return false;
}

bool build(const std::string& path, int fileCount, char** files)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    {
        std::cerr << path << ": " << sqlite3_errmsg(db) << std::endl;
        sqlite3_close(db);
        return false;
    }
    bool ok = execute(db, "PRAGMA foreign_keys = ON; BEGIN;", path);
    for (int i = 0; ok && i < fileCount; ++i)
    {
        std::string sql;
        if (!readFile(files[i], sql))
        {
            std::cerr << files[i] << ": cannot read" << std::endl;
            ok = false;
        }
        else
            ok = execute(db, sql, files[i]);
    }
    ok = ok && execute(db, "COMMIT;", path);
    if (sqlite3_close(db) != SQLITE_OK)
        ok = false;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: make_content_db <output.db> <file.sql>..." << std::endl;
        return 2;
    }
    const std::string output = argv[1];
    const std::string partial = output + ".partial";
    std::remove(partial.c_str());
    if (!build(partial, argc - 2, argv + 2))
    {
        std::remove(partial.c_str());
        return 1;
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0)
    {
        std::cerr << output << ": cannot replace" << std::endl;
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
