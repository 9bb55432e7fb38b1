#include "qor/SqliteUtils.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace SqliteUtils
{

namespace
{

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
/// A prepared statement, finalized however the runner leaves.
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct SqliteFreer
{
    void operator()(char* text) const { sqlite3_free(text); }
};

[[noreturn]] void throwConnectionError(sqlite3* db)
{
    QOR_THROW(sqlite3_errmsg(db));
}

/// Prepares the first statement of `sql`.
StatementPtr prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        throwConnectionError(db);
    }
    if (!statement) // only blanks or comments
        QOR_THROW("SQL text holds no statement");
    return StatementPtr(statement);
}

/// Skips blanks and SQL comments.
const char* skipBlanks(const char* text)
{
    for (;;)
    {
        while (std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        if (text[0] == '-' && text[1] == '-')
        {
            while (*text && *text != '\n')
                ++text;
        }
        else if (text[0] == '/' && text[1] == '*')
        {
            const char* end = std::strstr(text + 2, "*/");
            if (!end)
                return text + std::strlen(text);
            text = end + 2;
        }
        else
            return text;
    }
}

bool startsWithKeyword(const char* text, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    if (strncasecmp(text, keyword, length) != 0)
        return false;
    const unsigned char next = static_cast<unsigned char>(text[length]);
    return !std::isalnum(next) && next != '_';
}

/** Whether the run that just finished inserted a row. The connection's last
    insert row id outlives the statement that set it, so a non-zero id alone
    says nothing: the statement must be one that writes, it must have
    changed rows, and it must be an insert (by its first keyword, or, for an
    insert behind a WITH clause, by the row id it left). */
bool runInserted(sqlite3* db, sqlite3_stmt* statement, sqlite3_int64 rowIdBefore)
{
    if (sqlite3_stmt_readonly(statement) || sqlite3_changes(db) <= 0)
        return false;
    const char* sql = skipBlanks(sqlite3_sql(statement));
    return startsWithKeyword(sql, "INSERT") || startsWithKeyword(sql, "REPLACE")
        || sqlite3_last_insert_rowid(db) != rowIdBefore;
}

/// Reads the whole file; throws when it cannot be opened or read.
std::string readScript(const std::string& fileName)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        QOR_THROW("Can't open SQL script: " + fileName);
    long length = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        QOR_THROW("Can't read SQL script: " + fileName);
    std::string text(static_cast<size_t>(length), '\0');
    if (length > 0 && std::fread(&text[0], 1, text.size(), file.get()) != text.size())
        QOR_THROW("Can't read SQL script: " + fileName);
    return text;
}

} // namespace

Query::~Query() = default;
void Query::bind(sqlite3_stmt*) {}
void Query::onRow(sqlite3_stmt*) {}
void Query::onInsert(int) {}
bool Query::repeat() { return false; }

void execute(sqlite3* db, Query& query)
{
    const StatementPtr statement = prepare(db, query.getSql());
    sqlite3_stmt* const stmt = statement.get();
    for (;;)
    {
        query.bind(stmt);
        const sqlite3_int64 rowIdBefore = sqlite3_last_insert_rowid(db);
        int stepRes = sqlite3_step(stmt);
        if (stepRes == SQLITE_ROW)
        {
            do
            {
                query.onRow(stmt);
                stepRes = sqlite3_step(stmt);
            } while (stepRes == SQLITE_ROW);
            if (stepRes != SQLITE_DONE)
                throwConnectionError(db);
        }
        else if (stepRes == SQLITE_DONE)
        {
            if (runInserted(db, stmt, rowIdBefore))
            {
                const sqlite3_int64 rowId = sqlite3_last_insert_rowid(db);
                if (rowId != 0)
                    query.onInsert(static_cast<int>(static_cast<uint32_t>(rowId)));
            }
        }
        else
            throwConnectionError(db);

        if (!query.repeat())
            break;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
}

void execute(const DbProxy& proxy, Query& query)
{
    execute(proxy.mpDb, query);
}

int executeUpdate(sqlite3* db, const char* sql)
{
    const StatementPtr statement = prepare(db, sql);
    const int stepRes = sqlite3_step(statement.get());
    QOR_ASSERT(stepRes != SQLITE_ROW);
    if (stepRes != SQLITE_DONE)
        throwConnectionError(db);
    return sqlite3_changes(db);
}

int executeUpdate(const DbProxy& proxy, const char* sql)
{
    return executeUpdate(proxy.mpDb, sql);
}

void executeScript(sqlite3* db, const std::string& fileName)
{
    const std::string script = readScript(fileName);
    char* rawError = nullptr;
    const int res = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &rawError);
    const std::unique_ptr<char, SqliteFreer> error(rawError);
    if (res != SQLITE_OK)
        QOR_THROW(error ? std::string(error.get()) : std::string(sqlite3_errstr(res)));
}

void executeScript(const DbProxy& proxy, const std::string& fileName)
{
    executeScript(proxy.mpDb, fileName);
}

} // namespace SqliteUtils
