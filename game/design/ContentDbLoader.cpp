#include "game/design/ContentDbLoader.h"

#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <sqlite3.h>
#include <string.h>

namespace Game
{

namespace
{

struct StatementFinalizer
{
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
typedef std::unique_ptr<sqlite3_stmt, StatementFinalizer> StatementPtr;

bool columnBool(sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_int(stmt, column) != 0;
}

float columnFloat(sqlite3_stmt* stmt, int column)
{
    return static_cast<float>(sqlite3_column_double(stmt, column));
}

} // namespace

DbQuery::DbQuery(const std::string& sql)
    : mSql(sql)
{
}

DbQuery::~DbQuery() = default;

void DbQuery::checkColumns(sqlite3_stmt*)
{
}

std::string DbQuery::columnText(sqlite3_stmt* stmt, int column)
{
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

DesignDataQuery::DesignDataQuery(GameDesignData& data, const std::string& sql)
    : DbQuery(sql)
    , mData(data)
{
}

ContentsQuery::ContentsQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, id_home, id_product, price, revenue, id_rank, catalog_picture, "
                            "catalog_category, catalog_ribbons FROM contents")
{
}

void ContentsQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<ContentTypeInfo> content(new ContentTypeInfo);
    content->name = columnText(stmt, 0);
    content->home = sqlite3_column_int(stmt, 1);
    content->product = sqlite3_column_int(stmt, 2);
    content->price = sqlite3_column_int(stmt, 3);
    content->revenue = sqlite3_column_int(stmt, 4);
    content->rank = sqlite3_column_int(stmt, 5);
    content->catalogPicture = columnText(stmt, 6);
    content->catalogCategory = sqlite3_column_int(stmt, 7);
    content->catalogRibbons = sqlite3_column_int(stmt, 8);
    mData.storeContentType(std::move(content));
}

AnimalsQuery::AnimalsQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT id, id_contents, is_male, animal_name FROM animals")
{
}

void AnimalsQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<AnimalInfo> animal(new AnimalInfo);
    animal->contentId = sqlite3_column_int(stmt, 1);
    // Only 1 marks a male here, unlike the other flags of the database.
    animal->isMale = sqlite3_column_int(stmt, 2) == 1;
    animal->animalName = columnText(stmt, 3);
    mData.storeAnimalInfo(std::move(animal));
}

VegetablesQuery::VegetablesQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, variations, is_big, has_leaves FROM contents, vegetables "
                            "WHERE id_contents = contents.id")
{
}

void VegetablesQuery::onRow(sqlite3_stmt* stmt)
{
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<VegetableTypeInfo> vegetable(new VegetableTypeInfo);
    vegetable->variations = sqlite3_column_int(stmt, 1);
    vegetable->isBig = columnBool(stmt, 2);
    vegetable->hasLeaves = columnBool(stmt, 3);
    content.specificInfo = std::move(vegetable);
}

FlowerbedPropsQuery::FlowerbedPropsQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, mesh, material, side, is_flower, grow_time FROM contents, "
                            "flowerbed_props WHERE id_contents = contents.id")
{
}

void FlowerbedPropsQuery::onRow(sqlite3_stmt* stmt)
{
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<FlowerbedPropTypeInfo> prop(new FlowerbedPropTypeInfo);
    prop->mesh = columnText(stmt, 1);
    prop->material = columnText(stmt, 2);
    prop->side = sqlite3_column_int(stmt, 3);
    prop->isFlower = columnBool(stmt, 4);
    prop->growTime = sqlite3_column_int(stmt, 5);
    content.specificInfo = std::move(prop);
}

YieldQuery::YieldQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, bonus_price, discount_price, fitness_weight, weather_weight, "
                            "work_weight FROM contents, yields WHERE id_content = contents.id")
{
}

void YieldQuery::onRow(sqlite3_stmt* stmt)
{
    ContentTypeInfo& content = mData.editContentType(columnText(stmt, 0));
    std::unique_ptr<YieldInfo> yield(new YieldInfo);
    yield->bonusPrice = columnFloat(stmt, 1);
    yield->discountPrice = columnFloat(stmt, 2);
    yield->fitnessWeight = sqlite3_column_int(stmt, 3);
    yield->weatherWeight = sqlite3_column_int(stmt, 4);
    yield->workWeight = columnFloat(stmt, 5);
    content.yieldInfo = std::move(yield);
}

FoodsQuery::FoodsQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, portion_costs, preparation_time, cooking_time, popularity, "
                            "id_food_effect, id_trait_modifier, effect_param, id_rank, catalog_picture "
                            "FROM foods")
{
}

void FoodsQuery::checkColumns(sqlite3_stmt* stmt)
{
    QOR_ASSERT(sqlite3_column_count(stmt) == 10);
    QOR_ASSERT(strcmp(sqlite3_column_name(stmt, 8), "id_rank") == 0);
}

void FoodsQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<FoodTypeInfo> food(new FoodTypeInfo);
    food->name = columnText(stmt, 0);
    food->portionCosts = sqlite3_column_int(stmt, 1);
    food->preparationTime = sqlite3_column_int(stmt, 2);
    food->cookingTime = sqlite3_column_int(stmt, 3);
    food->popularity = sqlite3_column_int(stmt, 4);
    food->effect = sqlite3_column_int(stmt, 5);
    food->traitModifier = sqlite3_column_int(stmt, 6);
    food->effectParam = sqlite3_column_int(stmt, 7);
    food->rank = sqlite3_column_int(stmt, 8);
    food->catalogPicture = columnText(stmt, 9);
    mData.storeFoodType(std::move(food));
}

PropsQuery::PropsQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT name, model, controller_class, has_active_entity, action_points FROM props")
{
}

void PropsQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<PropTypeInfo> prop(new PropTypeInfo);
    prop->name = columnText(stmt, 0);
    prop->model = columnText(stmt, 1);
    prop->controllerClass = columnText(stmt, 2);
    prop->hasActiveEntity = columnBool(stmt, 3);
    OgreUtils::parsePointList(columnText(stmt, 4), prop->actionPoints);
    mData.storePropType(std::move(prop));
}

RanksQuery::RanksQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT points FROM ranks ORDER BY id ASC")
{
}

void RanksQuery::onRow(sqlite3_stmt* stmt)
{
    mData.getRuleTables().addRankPoints(sqlite3_column_int(stmt, 0));
}

CountriesQuery::CountriesQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT id FROM countries")
{
}

void CountriesQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<CountryInfo> country(new CountryInfo);
    country->id = sqlite3_column_int(stmt, 0);
    mData.addCountry(std::move(country));
}

ScenariosQuery::ScenariosQuery(GameDesignData& data)
    : DesignDataQuery(data, "SELECT id, id_country, sequence, id_rank, name, difficulty, available, picture "
                            "FROM scenarios")
{
}

void ScenariosQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<ScenarioInfo> scenario(new ScenarioInfo);
    scenario->id = sqlite3_column_int(stmt, 0);
    scenario->countryId = sqlite3_column_int(stmt, 1);
    scenario->sequence = sqlite3_column_int(stmt, 2);
    scenario->rank = sqlite3_column_int(stmt, 3);
    scenario->name = columnText(stmt, 4);
    scenario->difficulty = sqlite3_column_int(stmt, 5);
    scenario->available = columnBool(stmt, 6);
    scenario->picture = sqlite3_column_int(stmt, 7);
    mData.addScenario(std::move(scenario));
}

BodyPartsQuery::BodyPartsQuery(GameDesignData& data, bool heads)
    : DesignDataQuery(data, heads ? "SELECT name, is_male FROM character_heads"
                                  : "SELECT name, is_male FROM character_bodies")
    , mHeads(heads)
{
}

void BodyPartsQuery::onRow(sqlite3_stmt* stmt)
{
    std::unique_ptr<BodyPartInfo> part(new BodyPartInfo);
    part->name = columnText(stmt, 0);
    part->isMale = columnBool(stmt, 1);
    if (mHeads)
        mData.addHead(std::move(part));
    else
        mData.addBody(std::move(part));
}

ContentDbLoader::ContentDbLoader(GameDesignData& data)
    : mData(data)
{
}

ContentDbLoader::~ContentDbLoader()
{
    close();
}

void ContentDbLoader::load(const std::string& path)
{
    open(path);
    // Vegetables, flower-bed items and yields attach to the contents read first.
    runQuery(std::unique_ptr<DbQuery>(new ContentsQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new AnimalsQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new VegetablesQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new FlowerbedPropsQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new YieldQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new FoodsQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new PropsQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new RanksQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new CountriesQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new ScenariosQuery(mData)));
    runQuery(std::unique_ptr<DbQuery>(new BodyPartsQuery(mData, false)));
    runQuery(std::unique_ptr<DbQuery>(new BodyPartsQuery(mData, true)));

    close();
}

void ContentDbLoader::open(const std::string& path)
{
    close();
    mPath = path;
    // Read-only, so that a missing file fails here instead of leaving an
    // empty database behind.
    if (sqlite3_open_v2(path.c_str(), &mpDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        failWithDbError();
    QOR::logMessage(QOR::classChannel<ContentDbLoader>(), "Content database connected", QOR::LL_REPORT);
}

void ContentDbLoader::runQuery(std::unique_ptr<DbQuery> query)
{
    QOR_ASSERT(mpDb != NULL);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(mpDb, query->getSql().c_str(), -1, &raw, nullptr) != SQLITE_OK)
        failWithDbError();
    const StatementPtr stmt(raw);

    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW)
    {
        query->checkColumns(stmt.get());
        while (rc == SQLITE_ROW)
        {
            query->onRow(stmt.get());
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

void ContentDbLoader::close()
{
    // The connection goes once the last statement is finalized, even when an
    // exception is still unwinding past one.
    sqlite3_close_v2(mpDb);
    mpDb = nullptr;
}

void ContentDbLoader::failWithDbError()
{
    QOR_THROW(mPath + ": " + sqlite3_errmsg(mpDb));
}

} // namespace Game
