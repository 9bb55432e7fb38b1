#include "qor/SqliteUtils.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <memory>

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

/** Watches the connection's last insert row id over one run of a statement.
    The id belongs to the connection and outlives the statement that set it,
    so an id that is there after the run says nothing by itself: an upsert
    that only updated, or a statement that inserted nothing, leaves an older
    insert's id behind, perhaps of another table. The id is cleared for the
    run, so what is there afterwards was set by it; when nothing was, the
    connection gets its earlier id back. */
class InsertWatch
{
public:
    explicit InsertWatch(sqlite3* db) : mpDb(db), mEarlierId(sqlite3_last_insert_rowid(db))
    {
        sqlite3_set_last_insert_rowid(db, 0);
    }
    ~InsertWatch()
    {
        if (sqlite3_last_insert_rowid(mpDb) == 0)
            sqlite3_set_last_insert_rowid(mpDb, mEarlierId);
    }
    InsertWatch(const InsertWatch&) = delete;
    InsertWatch& operator=(const InsertWatch&) = delete;

    /// The id of the row the run inserted, or 0 when it inserted none.
    sqlite3_int64 insertedId() const { return sqlite3_last_insert_rowid(mpDb); }

private:
    sqlite3* mpDb;
    sqlite3_int64 mEarlierId; ///< the connection's id before the run
};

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
bool Query::repeat()
{
    return false;
}

void execute(sqlite3* db, Query& query)
{
    const StatementPtr statement = prepare(db, query.getSql());
    sqlite3_stmt* const stmt = statement.get();
    for (;;)
    {
        query.bind(stmt);
        sqlite3_int64 insertedId = 0;
        int stepRes;
        {
            const InsertWatch watch(db);
            stepRes = sqlite3_step(stmt);
            if (stepRes == SQLITE_ROW)
            {
                do
                {
                    query.onRow(stmt);
                    stepRes = sqlite3_step(stmt);
                } while (stepRes == SQLITE_ROW);
            }
            else
                insertedId = watch.insertedId();
        }
        if (stepRes != SQLITE_DONE)
            throwConnectionError(db);
        if (insertedId != 0)
            query.onInsert(static_cast<int>(static_cast<uint32_t>(insertedId)));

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
