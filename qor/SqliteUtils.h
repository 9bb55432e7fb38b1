#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

/** Runners for the statements of the profile database. A statement is an
    object of a Query subclass; the runners prepare it afresh on every call,
    run it through its callbacks and always finalize it. They keep nothing
    between calls, so each thread may use them on its own connection. */
namespace SqliteUtils
{

/** An open connection, owned by whoever opened it (the profile manager),
    who also closes it and deletes the record. The runners only borrow it. */
struct DbProxy
{
    sqlite3* mpDb = nullptr; ///< the open connection, or null before opening
};

/** One SQL statement with its parameters and the place its results go.
    Subclasses supply the SQL text and override the callbacks they need. */
class Query
{
public:
    virtual ~Query();

    /// Binds the parameters; called before every run of the statement.
    virtual void bind(sqlite3_stmt* statement);
    /// Reads the columns of one result row while the statement stands on it.
    virtual void onRow(sqlite3_stmt* statement);
    /// Hears the row id (low 32 bits) of a row that a run inserted.
    virtual void onInsert(int rowId);
    /// Asked after every run; true resets the statement and runs it again.
    virtual bool repeat();
    /// The SQL text; only its first statement is run.
    virtual const char* getSql() const = 0;
};

/** Runs the query: per run binds, steps through the rows calling onRow,
    or, when the run produced no row but inserted one, calls onInsert with
    the new row id; repeats while the query asks for it. A statement that
    cannot be prepared or whose step fails throws QOR::Exception with
    SQLite's message. */
void execute(sqlite3* db, Query& query);
void execute(const DbProxy& proxy, Query& query);

/** Runs the first statement of `sql`, which must return no rows, and
    answers the number of rows it changed. Errors throw QOR::Exception. */
int executeUpdate(sqlite3* db, const char* sql);
int executeUpdate(const DbProxy& proxy, const char* sql);

/** Runs every statement of the SQL text file, in order. A file that cannot
    be read or a failing statement throws QOR::Exception. */
void executeScript(sqlite3* db, const std::string& fileName);
void executeScript(const DbProxy& proxy, const std::string& fileName);

} // namespace SqliteUtils
