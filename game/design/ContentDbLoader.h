#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Game
{

class GameDesignData;

/** One query of the design database: its SQL text and what each result
    row becomes. ContentDbLoader::runQuery runs it and deletes it. */
class DbQuery
{
public:
    explicit DbQuery(const std::string& sql);
    virtual ~DbQuery();

    /// Called once, on the first result row, before that row is converted.
    virtual void checkColumns(sqlite3_stmt* stmt);
    /// Converts the current row into design data.
    virtual void onRow(sqlite3_stmt* stmt) = 0;

    const std::string& getSql() const { return mSql; }
    /// The table the rows come from: the last one the statement names.
    std::string getTableName() const;
    /// Set by the runner before each onRow: the row's position in the result, from 1.
    void setRowNumber(int row) { mRowNumber = row; }

protected:
    /// The column's text; "" for SQL NULL.
    static std::string columnText(sqlite3_stmt* stmt, int column);

    /** The column as a whole number in [min, max]; SQL NULL reads as 0.
        Text, a fraction or a value out of range throws QOR::Exception
        naming the table, the row and the column. */
    int columnInt(sqlite3_stmt* stmt, int column, int min, int max) const;
    /// The column as a finite number in [min, max]; otherwise as columnInt.
    float columnFloat(sqlite3_stmt* stmt, int column, double min, double max) const;

private:
    [[noreturn]] void failColumn(sqlite3_stmt* stmt, int column, const std::string& problem) const;

    std::string mSql;   ///< the statement as sent to the database
    int mRowNumber = 0; ///< the row being converted, for messages
};

/** A query whose rows go into the design data: one table of the design
    database, each row converted by the table's reader. */
class DesignDataQuery : public DbQuery
{
public:
    /// Converts the current row into the design data.
    using RowReader = void (DesignDataQuery::*)(sqlite3_stmt* stmt);

    /** Every query of the design data, in the order they run: vegetables,
        flower-bed items and yields attach to the contents read first. */
    static std::vector<std::unique_ptr<DbQuery>> makeAll(GameDesignData& data);

    void onRow(sqlite3_stmt* stmt) override;

protected:
    DesignDataQuery(GameDesignData& data, const std::string& sql, RowReader reader);

    /// Contents, stored by name (a later row of the same name wins).
    void readContent(sqlite3_stmt* stmt);
    /// Animal sexes, stored by animal name.
    void readAnimal(sqlite3_stmt* stmt);
    /// Vegetable data, attached to contents that must already exist.
    void readVegetable(sqlite3_stmt* stmt);
    /// Flower-bed data, attached to contents that must already exist.
    void readFlowerbedProp(sqlite3_stmt* stmt);
    /// Yield parameters, attached to contents that must already exist.
    void readYield(sqlite3_stmt* stmt);
    /// Foods, stored by name.
    void readFood(sqlite3_stmt* stmt);
    /// Props, stored by name, with their action points.
    void readProp(sqlite3_stmt* stmt);
    /// The points of each rank, in rank order, into the rule tables.
    void readRank(sqlite3_stmt* stmt);
    /// Countries, in database order.
    void readCountry(sqlite3_stmt* stmt);
    /// Scenarios, in database order.
    void readScenario(sqlite3_stmt* stmt);
    /// Bodies, resp. heads, of grown-up characters, in database order.
    void readBody(sqlite3_stmt* stmt);
    void readHead(sqlite3_stmt* stmt);

    GameDesignData& mData; ///< receives the records

private:
    void readBodyPart(sqlite3_stmt* stmt, bool head);

    RowReader mReader; ///< the table's
};

/// Foods, stored by name; checks the shape of its result first.
class FoodsQuery : public DesignDataQuery
{
public:
    explicit FoodsQuery(GameDesignData& data);
    void checkColumns(sqlite3_stmt* stmt) override;
};

/** Reads the design database into the design data at start-up: opens the
    file read-only, runs the queries in a fixed order and closes it again.
    Lives only while GameDesignData::loadContentDb runs. Every failure
    throws QOR::Exception naming the file and giving SQLite's message. */
class ContentDbLoader
{
public:
    explicit ContentDbLoader(GameDesignData& data);
    ~ContentDbLoader();

    ContentDbLoader(const ContentDbLoader&) = delete;
    ContentDbLoader& operator=(const ContentDbLoader&) = delete;

    /// Opens the file, runs every query of the design data in order, closes it.
    void load(const std::string& path);

    /// Opens the file read-only; a missing file fails instead of being created.
    void open(const std::string& path);
    /// Runs one query on the open database; the query is deleted afterwards.
    void runQuery(std::unique_ptr<DbQuery> query);
    void close();

private:
    [[noreturn]] void failWithDbError();
    /// Refuses a damaged file before any of it is read.
    void checkIntegrity();

    GameDesignData& mData;
    sqlite3* mpDb = nullptr; ///< the connection while loading
    std::string mPath;       ///< the file being read, for messages
};

} // namespace Game
