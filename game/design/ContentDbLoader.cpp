/*
 * Copies the SQLite design database into GameDesignData. ContentDbLoader opens and checks the
 * file, then runs the queries listed by DesignDataQuery::makeAll one after another; for each row
 * runQuery calls onRow, which forwards to the reader bound to that query. A reader fills a new
 * record through the range-checking column helpers and hands it to the design data, or attaches it
 * to a content stored earlier, so the order of the queries matters. A bad value is thrown by
 * failColumn with table, row and column, and runQuery puts the file path in front.
 */
#include "game/design/ContentDbLoader.h"

#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <sqlite3.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Game
{

namespace
{

// Lets a unique_ptr finalize the statement on every way out of a function, including a throw from
// the middle of a result.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
typedef std::unique_ptr<sqlite3_stmt, StatementFinalizer> StatementPtr;

// Never fails: SQL NULL reads as 0 and gives false, any non-zero number gives true. Text is
// converted by SQLite, so the word "true" becomes 0 and reads as false.
bool columnBool(sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_int(stmt, column) != 0;
}

/// A number as a message shows it: "2.5", "1000", "inf".
std::string formatNumber(double value)
{
    // The stream drops trailing zeros, where std::to_string would give "2.500000". It keeps six
    // significant digits, so 1234567 appears as 1.23457e+06.
    std::ostringstream text;
    text << value;
    return text.str();
}

/// Largest price, time, count or id the design uses; beyond it sums and products overflow.
const int kMaxDesignInt = 1000000;
/// Largest factor or weight of the design.
const double kMaxDesignFactor = 1000.0;
/// Weights of fitness and weather in a yield run from 0 to this.
const int kMaxYieldWeight = 5;
/// Preparation and cooking take 0 to this many steps.
const int kMaxFoodSteps = 5;
/// The morale a meal gives, 0 to this.
const int kMaxPopularity = 3;

} // namespace

DbQuery::DbQuery(const std::string& sql) : mSql(sql) {}

DbQuery::~DbQuery() = default;

void DbQuery::checkColumns(sqlite3_stmt*) {}

std::string DbQuery::columnText(sqlite3_stmt* stmt, int column)
{
    // The pointer belongs to SQLite and is good only until the next step or a conversion of the
    // column, so the text is copied into a string at once.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Works on the SQL text alone and needs " FROM " in capitals with a space on both sides. "... FROM
// contents, vegetables WHERE ..." is cut to "contents, vegetables" and then to "vegetables", the
// table that the joined rows are about.
std::string DbQuery::getTableName() const
{
    std::string tables = mSql.substr(mSql.rfind(" FROM ") + 6);
    // find gives npos, the largest value, for a clause that is absent, so min picks the earlier
    // clause, or the whole rest if there is neither.
    tables = tables.substr(0, std::min(tables.find(" WHERE "), tables.find(" ORDER ")));
    const std::size_t comma = tables.rfind(", ");
    return comma == std::string::npos ? tables : tables.substr(comma + 2);
}

void DbQuery::failColumn(sqlite3_stmt* stmt, int column, const std::string& problem) const
{
    std::string row = "row " + std::to_string(mRowNumber);
    // Most queries select a name first, which helps to find the row. Where column 0 is a number,
    // as for animals or ranks, the row number has to do.
    if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
        row += " (\"" + QOR::clipText(columnText(stmt, 0)) + "\")";
    QOR_THROW("table " + getTableName() + ", " + row + ", column " + sqlite3_column_name(stmt, column) + ": " +
              problem);
}

int DbQuery::columnInt(sqlite3_stmt* stmt, int column, int min, int max) const
{
    const std::string range = " (allowed: " + std::to_string(min) + " to " + std::to_string(max) + ")";
    // NULL keeps this 0 but still goes through the range check below, so it would be refused by a
    // range that leaves out 0.
    sqlite3_int64 value = 0;
    switch (sqlite3_column_type(stmt, column))
    {
    case SQLITE_NULL:
        break;
    case SQLITE_INTEGER:
        // Read with 64 bits so that a huge value is refused instead of wrapping: 4294967297 would
        // become 1 as a 32-bit int and pass.
        value = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
    {
        const double number = sqlite3_column_double(stmt, column);
        // A whole number stored as a real passes, so 3.0 gives 3 while 2.5 fails. The bound is
        // tested before the cast, as converting a double that does not fit is undefined; infinity
        // equals its own floor and is stopped by the bound alone. The caller's narrower range is
        // applied after the switch.
        if (!(std::fabs(number) <= static_cast<double>(kMaxDesignInt)) || std::floor(number) != number)
            failColumn(stmt, column, "not a whole number in range: " + formatNumber(number) + range);
        value = static_cast<sqlite3_int64>(number);
        break;
    }
    // Text and blobs end here, even text such as "12"; failColumn does not return, so nothing
    // falls through.
    default:
        failColumn(stmt, column, "not a number: \"" + QOR::clipText(columnText(stmt, column)) + "\"");
    }
    if (value < min || value > max)
        failColumn(stmt, column, std::to_string(value) + " is out of range" + range);
    return static_cast<int>(value);
}

float DbQuery::columnFloat(sqlite3_stmt* stmt, int column, double min, double max) const
{
    // The type is taken before the value is read, because SQLite would turn text into a number
    // without complaint. Integers are welcome, and NULL reads as 0.0 and is then checked like any
    // other value.
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB)
        failColumn(stmt, column, "not a number: \"" + QOR::clipText(columnText(stmt, column)) + "\"");
    const double value = sqlite3_column_double(stmt, column);
    // Written so that NaN fails as well.
    if (!(value >= min && value <= max))
        failColumn(stmt, column,
                   formatNumber(value) + " is out of range (allowed: " + formatNumber(min) + " to " +
                       formatNumber(max) + ")");
    return static_cast<float>(value);
}

DesignDataQuery::DesignDataQuery(GameDesignData& data, const std::string& sql, RowReader reader)
    : DbQuery(sql), mData(data), mReader(reader)
{
}

// The readers fetch columns by index, so a SELECT list and its reader must change together: price
// is the fourth name in the contents query and is read as column 3.
std::vector<std::unique_ptr<DbQuery>> DesignDataQuery::makeAll(GameDesignData& data)
{
    std::vector<std::unique_ptr<DbQuery>> queries;
    // The constructor is protected, which std::make_unique could not reach, so the object is made
    // with new here inside the class.
    const auto add = [&](const std::string& sql, RowReader reader) {
        queries.emplace_back(new DesignDataQuery(data, sql, reader));
    };
    add("SELECT name, id_home, id_product, price, revenue, id_rank, catalog_picture, "
        "catalog_category, catalog_ribbons FROM contents",
        &DesignDataQuery::readContent);
    add("SELECT id, id_contents, is_male, animal_name FROM animals", &DesignDataQuery::readAnimal);
    // The join supplies the content's name as column 0, the key by which the reader finds the
    // record. Rows whose id_contents matches no content drop out of the result without a message.
    add("SELECT name, variations, is_big, has_leaves FROM contents, vegetables "
        "WHERE id_contents = contents.id",
        &DesignDataQuery::readVegetable);
    add("SELECT name, mesh, material, side, is_flower, grow_time FROM contents, "
        "flowerbed_props WHERE id_contents = contents.id",
        &DesignDataQuery::readFlowerbedProp);
    add("SELECT name, bonus_price, discount_price, fitness_weight, weather_weight, "
        "work_weight FROM contents, yields WHERE id_content = contents.id",
        &DesignDataQuery::readYield);
    // A class of its own, for its checkColumns; it still runs at this place in the order.
    queries.emplace_back(new FoodsQuery(data));
    add("SELECT name, model, controller_class, has_active_entity, action_points FROM props",
        &DesignDataQuery::readProp);
    // The reader passes on the points without an id, so the order of the rows is what ties them to
    // a rank.
    add("SELECT points FROM ranks ORDER BY id ASC", &DesignDataQuery::readRank);
    add("SELECT id FROM countries", &DesignDataQuery::readCountry);
    add("SELECT id, id_country, sequence, id_rank, name, difficulty, available, picture "
        "FROM scenarios",
        &DesignDataQuery::readScenario);
    add("SELECT name, is_male FROM character_bodies", &DesignDataQuery::readBody);
    add("SELECT name, is_male FROM character_heads", &DesignDataQuery::readHead);
    return queries;
}

// Calls the member function given to the constructor, so one class serves every table.
void DesignDataQuery::onRow(sqlite3_stmt* stmt)
{
    (this->*mReader)(stmt);
}

void DesignDataQuery::readContent(sqlite3_stmt* stmt)
{
    // The record is stored after its last column has been accepted. If a column throws, the
    // pointer frees it and the design data never sees a half-filled record.
    std::unique_ptr<ContentTypeInfo> content(new ContentTypeInfo);
    content->name = columnText(stmt, 0);
    // The two constants are the lowest and highest value accepted, so a new value beyond TC_RECIPE
    // is refused until this bound is raised. The same holds for the other columns bounded by named
    // constants.
    content->home = columnInt(stmt, 1, TC_CLEAR, TC_RECIPE);
    content->product = columnInt(stmt, 2, C_VOID, C_LIVESTOCK);
    content->price = columnInt(stmt, 3, 0, kMaxDesignInt);
    content->revenue = columnInt(stmt, 4, 0, kMaxDesignInt);
    content->rank = columnInt(stmt, 5, 0, kMaxDesignInt);
    content->catalogPicture = columnText(stmt, 6);
    content->catalogCategory = columnInt(stmt, 7, 0, kMaxDesignInt);
    content->catalogRibbons = columnInt(stmt, 8, 0, kMaxDesignInt);
    mData.storeContentType(std::move(content));
}

void DesignDataQuery::readAnimal(sqlite3_stmt* stmt)
{
    std::unique_ptr<AnimalInfo> animal(new AnimalInfo);
    // Column 0, the animal's own id, is selected but not stored.
    animal->contentId = columnInt(stmt, 1, -kMaxDesignInt, kMaxDesignInt);
    // Only 1 marks a male here, unlike the other flags of the database.
    animal->isMale = sqlite3_column_int(stmt, 2) == 1;
    animal->animalName = columnText(stmt, 3);
    mData.storeAnimalInfo(std::move(animal));
}

void DesignDataQuery::readVegetable(sqlite3_stmt* stmt)
{
    // The lookup goes by name, so contents must have been read before. The reference is to the
    // stored record, so the assignment at the end is all it takes to attach the data.
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<VegetableTypeInfo> vegetable(new VegetableTypeInfo);
    vegetable->variations = columnInt(stmt, 1, 0, kMaxDesignInt);
    vegetable->isBig = columnBool(stmt, 2);
    vegetable->hasLeaves = columnBool(stmt, 3);
    content.specificInfo = std::move(vegetable);
}

void DesignDataQuery::readFlowerbedProp(sqlite3_stmt* stmt)
{
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<FlowerbedPropTypeInfo> prop(new FlowerbedPropTypeInfo);
    prop->mesh = columnText(stmt, 1);
    prop->material = columnText(stmt, 2);
    prop->side = columnInt(stmt, 3, -kMaxDesignInt, kMaxDesignInt);
    prop->isFlower = columnBool(stmt, 4);
    prop->growTime = columnInt(stmt, 5, 0, kMaxDesignInt);
    // Vegetables use the same specificInfo. For a content listed in both tables the flower-bed
    // data wins, because its query runs later.
    content.specificInfo = std::move(prop);
}

void DesignDataQuery::readYield(sqlite3_stmt* stmt)
{
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<YieldInfo> yield(new YieldInfo);
    yield->bonusPrice = columnFloat(stmt, 1, 0.0, kMaxDesignFactor);
    yield->discountPrice = columnFloat(stmt, 2, 0.0, kMaxDesignFactor);
    // The two weights are whole numbers from 0 to 5, so 2.0 is accepted and 2.5 fails, unlike the
    // work weight, which may be a fraction.
    yield->fitnessWeight = columnInt(stmt, 3, 0, kMaxYieldWeight);
    yield->weatherWeight = columnInt(stmt, 4, 0, kMaxYieldWeight);
    yield->workWeight = columnFloat(stmt, 5, 0.0, kMaxDesignFactor);
    // Kept apart from specificInfo, so a vegetable can have yield parameters as well.
    content.yieldInfo = std::move(yield);
}

// Handed over by FoodsQuery, whose checkColumns confirms the layout these indexes depend on.
void DesignDataQuery::readFood(sqlite3_stmt* stmt)
{
    std::unique_ptr<FoodTypeInfo> food(new FoodTypeInfo);
    food->name = columnText(stmt, 0);
    food->portionCosts = columnInt(stmt, 1, 0, kMaxDesignInt);
    food->preparationTime = columnInt(stmt, 2, 0, kMaxFoodSteps);
    food->cookingTime = columnInt(stmt, 3, 0, kMaxFoodSteps);
    food->popularity = columnInt(stmt, 4, 0, kMaxPopularity);
    food->effect = columnInt(stmt, 5, FE_NONE, FE_FATIGUE_DROP);
    food->traitModifier = columnInt(stmt, 6, CA_UNSET, CA_MORALE);
    // May be negative, unlike the costs and the steps.
    food->effectParam = columnInt(stmt, 7, -kMaxDesignInt, kMaxDesignInt);
    food->rank = columnInt(stmt, 8, 0, kMaxDesignInt);
    food->catalogPicture = columnText(stmt, 9);
    mData.storeFoodType(std::move(food));
}

void DesignDataQuery::readProp(sqlite3_stmt* stmt)
{
    std::unique_ptr<PropTypeInfo> prop(new PropTypeInfo);
    prop->name = columnText(stmt, 0);
    prop->model = columnText(stmt, 1);
    prop->controllerClass = columnText(stmt, 2);
    prop->hasActiveEntity = columnBool(stmt, 3);
    // The points arrive as one text column and are parsed straight into the record; NULL is passed
    // on as an empty string.
    OgreUtils::parsePointList(columnText(stmt, 4), prop->actionPoints);
    mData.storePropType(std::move(prop));
}

void DesignDataQuery::readRank(sqlite3_stmt* stmt)
{
    // Adds to the end of a list, so running this query a second time would append the ranks again.
    mData.getRuleTables().addRankPoints(columnInt(stmt, 0, 0, kMaxDesignInt));
}

void DesignDataQuery::readCountry(sqlite3_stmt* stmt)
{
    std::unique_ptr<CountryInfo> country(new CountryInfo);
    country->id = columnInt(stmt, 0, -kMaxDesignInt, kMaxDesignInt);
    mData.addCountry(std::move(country));
}

void DesignDataQuery::readScenario(sqlite3_stmt* stmt)
{
    std::unique_ptr<ScenarioInfo> scenario(new ScenarioInfo);
    scenario->id = columnInt(stmt, 0, -kMaxDesignInt, kMaxDesignInt);
    scenario->countryId = columnInt(stmt, 1, -kMaxDesignInt, kMaxDesignInt);
    scenario->sequence = columnInt(stmt, 2, -kMaxDesignInt, kMaxDesignInt);
    scenario->rank = columnInt(stmt, 3, 0, kMaxDesignInt);
    scenario->name = columnText(stmt, 4);
    scenario->difficulty = columnInt(stmt, 5, 0, kMaxDesignInt);
    scenario->available = columnBool(stmt, 6);
    scenario->picture = columnInt(stmt, 7, 0, kMaxDesignInt);
    mData.addScenario(std::move(scenario));
}

void DesignDataQuery::readBody(sqlite3_stmt* stmt)
{
    readBodyPart(stmt, false);
}

void DesignDataQuery::readHead(sqlite3_stmt* stmt)
{
    readBodyPart(stmt, true);
}

// Bodies and heads have the same columns, so the flag only chooses the list that receives the
// part. Any non-zero is_male counts as male here, whereas readAnimal accepts 1 alone.
void DesignDataQuery::readBodyPart(sqlite3_stmt* stmt, bool head)
{
    std::unique_ptr<BodyPartInfo> part(new BodyPartInfo);
    part->name = columnText(stmt, 0);
    part->isMale = columnBool(stmt, 1);
    if (head)
        mData.addHead(std::move(part));
    else
        mData.addBody(std::move(part));
}

// readFood is protected in the base class, so its address has to be taken through FoodsQuery;
// naming it through DesignDataQuery would not compile here.
FoodsQuery::FoodsQuery(GameDesignData& data)
    : DesignDataQuery(data,
                      "SELECT name, portion_costs, preparation_time, cooking_time, popularity, "
                      "id_food_effect, id_trait_modifier, effect_param, id_rank, catalog_picture FROM foods",
                      &FoodsQuery::readFood)
{
}

// Ten columns match the indexes 0 to 9 of readFood, and index 8 must be the rank. runQuery calls
// this once a first row exists, so an empty table is not checked.
void FoodsQuery::checkColumns(sqlite3_stmt* stmt)
{
    QOR_ASSERT(sqlite3_column_count(stmt) == 10);
    QOR_ASSERT(strcmp(sqlite3_column_name(stmt, 8), "id_rank") == 0);
}

ContentDbLoader::ContentDbLoader(GameDesignData& data) : mData(data) {}

// Covers a load that threw before reaching its own close.
ContentDbLoader::~ContentDbLoader()
{
    close();
}

// Each query is moved into runQuery and deleted there when it is done. If one throws, the records
// of the queries before it remain in the design data.
void ContentDbLoader::load(const std::string& path)
{
    open(path);
    for (std::unique_ptr<DbQuery>& query : DesignDataQuery::makeAll(mData))
        runQuery(std::move(query));
    close();
}

void ContentDbLoader::open(const std::string& path)
{
    // Drops a connection left from an earlier open, whose handle would otherwise be overwritten
    // and lost.
    close();
    // Set before the first step that can fail, because the messages begin with it.
    mPath = path;
    // Read-only, so that a missing file fails here instead of leaving an
    // empty database behind.
    // SQLite names a missing file itself; a folder or device in its place it
    // would take for an empty database.
    const std::string problem = QOR::findFileProblem(path);
    // "not found" is let through on purpose, so that the open call below fails and SQLite's own
    // message is used.
    if (!problem.empty() && problem != "not found")
        QOR_THROW(path + ": " + problem);
    // SQLite normally supplies a handle even when opening fails. The message is read from it, and
    // close releases it later.
    if (sqlite3_open_v2(path.c_str(), &mpDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failWithDbError();
    // Opening does not yet read the content, so a file that is no database is first noticed here.
    checkIntegrity();
    QOR::logMessage(QOR::classChannel<ContentDbLoader>(), "Content database connected", QOR::LL_REPORT);
}

void ContentDbLoader::runQuery(std::unique_ptr<DbQuery> query)
{
    QOR_ASSERT(mpDb != NULL);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mpDb, query->getSql().c_str(), -1, &raw, nullptr) != SQLITE_OK)
        failWithDbError();
    // Takes ownership before the first step, so each throw below finalizes the statement.
    const StatementPtr stmt(raw);

    // The first step stands apart from the loop to tell an empty result, which is merely logged,
    // from one with rows, whose columns are checked once.
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW)
    {
        query->checkColumns(stmt.get());
        int row = 0;
        while (rc == SQLITE_ROW)
        {
            query->setRowNumber(++row);
            try
            {
                query->onRow(stmt.get());
            }
            catch (const QOR::Exception& e)
            {
                std::string message = e.what();
                // Keeps the text before the "Thrown in" part, since the new exception is thrown
                // from here; without that marker find gives npos and the whole message stays. A
                // popularity of 7 for the second food "soup" reads: path: table foods, row 2
                // ("soup"), column popularity: 7 is out of range (allowed: 0 to 3).
                QOR_THROW(mPath + ": " + message.substr(0, message.find("\nThrown in ")));
            }
            rc = sqlite3_step(stmt.get());
        }
    }
    else if (rc == SQLITE_DONE)
    {
        QOR::logMessage(QOR::classChannel<ContentDbLoader>(), "No results for query: " + query->getSql(),
                        QOR::LL_WARNING);
    }
    // A read that breaks off midway must not pass for the end of the table.
    if (rc != SQLITE_DONE)
        failWithDbError();
}

// Examines the whole database, so the time it takes grows with the file.
void ContentDbLoader::checkIntegrity()
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mpDb, "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
        failWithDbError();
    const StatementPtr stmt(raw);
    // One row "ok" for a sound file, else one row per fault found.
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW)
        failWithDbError();
    // Only the first row is fetched, so of several faults the message shows the first.
    const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
    const std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    if (verdict != "ok")
        QOR_THROW(mPath + ": the database is damaged: " + QOR::clipText(verdict));
}

// May be called repeatedly or without an open connection: the handle is reset to null, and SQLite
// ignores a null handle. load, open and the destructor rely on this.
void ContentDbLoader::close()
{
    // The connection goes once the last statement is finalized, even when an
    // exception is still unwinding past one.
    sqlite3_close_v2(mpDb);
    mpDb = nullptr;
}

// SQLite keeps just the message of the latest call on the connection, so this has to come directly
// after the call that failed, before anything else uses the connection.
void ContentDbLoader::failWithDbError()
{
    QOR_THROW(mPath + ": " + sqlite3_errmsg(mpDb));
}

} // namespace Game
