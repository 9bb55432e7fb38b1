/*
 * Writes small SQLite files from SQL text, loads them through GameDesignData::loadContentDb, and
 * compares the resulting records, log lines and error messages with what the rows imply. Rows
 * travel from looseDb into a file under mDir, from there into mData, and are read back through its
 * getters. Because the schema has no constraints, a case can hold NULLs, repeated names, odd flags
 * or damaged numbers. Two tests go below loadContentDb: one drives ContentDbLoader with a query
 * that records its calls, in the order open, runQuery, close; the other hands prepared statements
 * straight to FoodsQuery::checkColumns.
 */
#include "game/design/ContentDbLoader.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "qor/QorException.h"
#include "tests/game/design/DesignDbFixture.h"
#include "tests/support/AssertCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sys/stat.h>

using namespace Game;

namespace
{

// GoogleTest builds a new fixture object for each test, so mData starts fresh every time. Inside
// one test, repeated loads go into the same mData, also after a load that threw.
class ContentDbLoaderTest : public DesignTest::DesignFilesFixture
{
protected:
    /// Loads a database of the loose schema and the rows into mData.
    void loadRows(const std::string& rows) { mData.loadContentDb(looseDb(rows)); }

    // Constructed before SetUp opens the log and destroyed after TearDown has closed it, so the
    // constructor and destructor run without this fixture's log.
    GameDesignData mData;
};

/// One row of each table, every column filled with a value of its own.
const char* const kOneOfEach = R"sql(
INSERT INTO contents VALUES (1, 'carrot', 3, 3, 10, 35, 1, 'pic_carrot', 2, 3);
INSERT INTO contents VALUES (2, 'rose_red', 8, 0, 8, 0, 2, NULL, 1, 1);
INSERT INTO contents VALUES (3, 'cow_brown', 2, 5, 300, 40, 2, 'pic_cow', 1, 2);
INSERT INTO vegetables VALUES (1, 3, 0, 1);
INSERT INTO flowerbed_props VALUES (2, 'rose', 'flower_rose1', 1, 1, 40);
INSERT INTO yields VALUES (1, 1.25, 0.5, 3, 2, 0.2);
INSERT INTO animals VALUES (7, 3, 1, 'cow_bull');
INSERT INTO foods VALUES ('omelette', 7, 1, 2, 2, 1, 1, 3, 4, 'recipe_omelette');
INSERT INTO props VALUES ('bucket', 'misc_bucket.mesh', 'PropBucket', 1, '1 2;;3 4;');
INSERT INTO props VALUES ('bench', 'misc_bench.mesh', '', 0, NULL);
INSERT INTO ranks VALUES (2, 300), (0, 0), (1, 100);
INSERT INTO countries VALUES (5), (6);
INSERT INTO scenarios VALUES (11, 5, 2, 3, 'vale_2', 2, 1, 7), (10, 5, 1, 1, 'vale_1', 1, 0, 6);
INSERT INTO character_bodies VALUES ('man1', 1), ('woman1', 0);
INSERT INTO character_heads VALUES ('fhead1', 0);
)sql";

} // namespace

// The detail tables join contents by id: content 1 gets a vegetables and a yields row, content 2 a
// flowerbed_props row, and content 3 is named by the id_contents of the animal.
TEST_F(ContentDbLoaderTest, ReadsEveryTableIntoItsRecords)
{
    loadRows(kOneOfEach);
    // logContains reads the file while mpLog is still open, so this passes only if the line has
    // already reached the disk file and is not waiting in a buffer.
    EXPECT_TRUE(logContains("class Game::ContentDbLoader: Content database connected"));

    const ContentTypeInfo* carrot = mData.getContentType("carrot");
    EXPECT_EQ(carrot->name, "carrot");
    // The table stores plain numbers that must match the enumerations: the carrot's id_home 3 has
    // to come out as TC_PATCH and its id_product 3 as C_VEGETABLE. Renumbering either enumeration
    // breaks existing databases.
    EXPECT_EQ(carrot->home, TC_PATCH);
    EXPECT_EQ(carrot->product, C_VEGETABLE);
    EXPECT_EQ(carrot->price, 10);
    EXPECT_EQ(carrot->revenue, 35);
    EXPECT_EQ(carrot->rank, 1);
    EXPECT_EQ(carrot->catalogPicture, "pic_carrot");
    EXPECT_EQ(carrot->catalogCategory, 2);
    EXPECT_EQ(carrot->catalogRibbons, 3);
    // The cast gives null both when no detail record was attached and when one of another type
    // was, so the assertion below covers both and guards the member reads after it.
    const VegetableTypeInfo* vegetable = dynamic_cast<const VegetableTypeInfo*>(carrot->specificInfo.get());
    ASSERT_NE(vegetable, nullptr);
    EXPECT_EQ(vegetable->variations, 3);
    EXPECT_FALSE(vegetable->isBig);
    EXPECT_TRUE(vegetable->hasLeaves);
    const YieldInfo* yield = carrot->getYieldInfo();
    ASSERT_NE(yield, nullptr);
    EXPECT_FLOAT_EQ(yield->bonusPrice, 1.25f);
    EXPECT_FLOAT_EQ(yield->discountPrice, 0.5f);
    EXPECT_EQ(yield->fitnessWeight, 3);
    EXPECT_EQ(yield->weatherWeight, 2);
    EXPECT_FLOAT_EQ(yield->workWeight, 0.2f);
    // No column holds the two revenues; they come from the yields factors and the revenue in
    // contents. Here 0.5 x 35 is 17.5 and 1.25 x 35 is 43.75, so rounding to nearest would give 18
    // and 44 and fail.
    EXPECT_EQ(yield->discountRevenue, 17); // floor(0.5 x 35)
    EXPECT_EQ(yield->bonusRevenue, 43);    // floor(1.25 x 35)

    const ContentTypeInfo* rose = mData.getContentType("rose_red");
    EXPECT_EQ(rose->catalogPicture, ""); // NULL text reads as empty
    // Only content 1 has a yields row, and a content without one answers with null, which callers
    // have to check for.
    EXPECT_EQ(rose->getYieldInfo(), nullptr);
    const FlowerbedPropTypeInfo* flower = dynamic_cast<const FlowerbedPropTypeInfo*>(rose->specificInfo.get());
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->mesh, "rose");
    EXPECT_EQ(flower->material, "flower_rose1");
    EXPECT_EQ(flower->side, 1);
    EXPECT_TRUE(flower->isFlower);
    EXPECT_EQ(flower->growTime, 40);
    // The cow has an animals row, but that does not count as specific info: only its missing
    // vegetables or flowerbed_props row could have filled this pointer.
    EXPECT_EQ(mData.getContentType("cow_brown")->specificInfo, nullptr);

    // Animals are looked up by animal_name. The row's own id is 7 and its id_contents is 3, so the
    // check on contentId below would catch a mix-up of the two columns.
    const AnimalInfo* bull = mData.getAnimalInfo("cow_bull");
    EXPECT_EQ(bull->animalName, "cow_bull");
    EXPECT_EQ(bull->contentId, 3);
    EXPECT_TRUE(bull->isMale);

    const FoodTypeInfo* food = mData.getFoodType("omelette");
    EXPECT_EQ(food->name, "omelette");
    EXPECT_EQ(food->portionCosts, 7);
    EXPECT_EQ(food->preparationTime, 1);
    EXPECT_EQ(food->cookingTime, 2);
    EXPECT_EQ(food->popularity, 2);
    EXPECT_EQ(food->effect, FE_MODIFIER);
    EXPECT_EQ(food->traitModifier, CA_STRENGTH);
    EXPECT_EQ(food->effectParam, 3);
    EXPECT_EQ(food->rank, 4);
    EXPECT_EQ(food->catalogPicture, "recipe_omelette");

    const PropTypeInfo* bucket = mData.getPropType("bucket");
    EXPECT_EQ(bucket->name, "bucket");
    EXPECT_EQ(bucket->model, "misc_bucket.mesh");
    EXPECT_EQ(bucket->controllerClass, "PropBucket");
    EXPECT_TRUE(bucket->hasController());
    EXPECT_TRUE(bucket->hasActiveEntity);
    // Splitting '1 2;;3 4;' at each semicolon gives "1 2", an empty piece, "3 4" and an empty end.
    // The size is asserted because the next lines index the list.
    ASSERT_EQ(bucket->actionPoints.size(), 2u); // the empty piece and the closing ";" add nothing
    EXPECT_EQ(bucket->actionPoints[0], Ogre::Vector2(1, 2));
    EXPECT_EQ(bucket->actionPoints[1], Ogre::Vector2(3, 4));
    const PropTypeInfo* bench = mData.getPropType("bench");
    // The bench has an empty controller_class and NULL action points, so it shows that neither of
    // them produces a controller or a stray point at the origin.
    EXPECT_FALSE(bench->hasController());
    EXPECT_FALSE(bench->hasActiveEntity);
    EXPECT_TRUE(bench->actionPoints.empty());

    // Rank points come in id order whatever order the rows are stored in.
    EXPECT_EQ(mData.getRuleTables().getMaxRank(), 2);
    // The rows are stored as 2, 0, 1. Taking them in stored order would give rank 0 the 300 points
    // of rank 2.
    EXPECT_EQ(mData.getRuleTables().getRankPoints(0), 0);
    EXPECT_EQ(mData.getRuleTables().getRankPoints(1), 100);
    EXPECT_EQ(mData.getRuleTables().getRankPoints(2), 300);

    // The overall list keeps the stored order, so scenario 11 comes first although scenario 10 has
    // the lower id and sequence.
    ASSERT_EQ(mData.getScenarios().size(), 2u);
    const ScenarioInfo& vale2 = *mData.getScenarios()[0];
    EXPECT_EQ(vale2.id, 11);
    EXPECT_EQ(vale2.countryId, 5);
    EXPECT_EQ(vale2.sequence, 2);
    EXPECT_EQ(vale2.rank, 3);
    EXPECT_EQ(vale2.name, "vale_2");
    EXPECT_EQ(vale2.difficulty, 2);
    EXPECT_TRUE(vale2.available);
    EXPECT_EQ(vale2.picture, 7);
    // The scenarios table has no progress column, so a freshly loaded record must start at 0.
    EXPECT_EQ(vale2.progress, 0);
    EXPECT_EQ(mData.getScenario(10)->name, "vale_1");
    EXPECT_FALSE(mData.getScenario(10)->available);

    ASSERT_EQ(mData.getCountries().size(), 2u);
    const CountryInfo& vale = *mData.getCountries()[0];
    EXPECT_EQ(vale.id, 5);
    ASSERT_EQ(vale.scenarios.size(), 2u);
    // Inside its country the order differs from the overall list: vale_1, with sequence 1, comes
    // before vale_2, with sequence 2, although it was stored second.
    EXPECT_EQ(vale.scenarios[0]->name, "vale_1");
    EXPECT_EQ(vale.scenarios[1]->name, "vale_2");
    // One available scenario is enough: vale_2 is available while vale_1 is not.
    EXPECT_TRUE(vale.hasAvailableScenario());
    // No scenario refers to country 6, yet it stays in the list with no scenarios of its own.
    EXPECT_EQ(mData.getCountries()[1]->id, 6);
    EXPECT_TRUE(mData.getCountries()[1]->scenarios.empty());

    ASSERT_EQ(mData.getBodies().size(), 2u);
    EXPECT_EQ(mData.getBodies()[0]->name, "man1");
    EXPECT_TRUE(mData.getBodies()[0]->isMale);
    EXPECT_EQ(mData.getBodies()[1]->name, "woman1");
    EXPECT_FALSE(mData.getBodies()[1]->isMale);
    ASSERT_EQ(mData.getHeads().size(), 1u);
    EXPECT_EQ(mData.getHeads()[0]->name, "fhead1");
    EXPECT_FALSE(mData.getHeads()[0]->isMale);
}

TEST_F(ContentDbLoaderTest, FlagColumns)
{
    // Every flag is "not 0", except an animal's sex: only 1 is male.
    loadRows(R"sql(
        INSERT INTO contents VALUES (1, 'a', 3, 3, 0, 0, 0, '', 0, 0), (2, 'b', 3, 3, 0, 0, 0, '', 0, 0),
                                    (3, 'c', 8, 0, 0, 0, 0, '', 0, 0);
        INSERT INTO vegetables VALUES (1, 0, 2, -1), (2, 0, 0, 0);
        INSERT INTO flowerbed_props VALUES (3, 'm', 'mat', 0, 2, 0);
        INSERT INTO animals VALUES (1, 1, 0, 'sex0'), (2, 1, 1, 'sex1'), (3, 1, 2, 'sex2'), (4, 1, -1, 'sexm1');
        INSERT INTO props VALUES ('p', 'm.mesh', '', 2, '');
        INSERT INTO scenarios VALUES (1, 1, 1, 1, 's', 1, 2, 1);
        INSERT INTO character_bodies VALUES ('b2', 2), ('b0', 0);
    )sql");
    struct AnimalCase
    {
        // Points at string literals, so the cases need no storage of their own.
        const char* name;
        bool male;
    };
    // The is_male values are 0, 1, 2 and -1 in this order. A plain "not 0" test would also make
    // sex2 and sexm1 male.
    for (const AnimalCase& c :
         {AnimalCase{"sex0", false}, AnimalCase{"sex1", true}, AnimalCase{"sex2", false}, AnimalCase{"sexm1", false}})
        EXPECT_EQ(mData.getAnimalInfo(c.name)->isMale, c.male) << c.name;

    const VegetableTypeInfo* a = dynamic_cast<const VegetableTypeInfo*>(mData.getContentType("a")->specificInfo.get());
    const VegetableTypeInfo* b = dynamic_cast<const VegetableTypeInfo*>(mData.getContentType("b")->specificInfo.get());
    // Guards the reads below. Row a carries 2 and -1 in its two flags, row b carries 0 in both, so
    // a comparison with 1 would fail on a.
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isBig);
    EXPECT_TRUE(a->hasLeaves);
    EXPECT_FALSE(b->isBig);
    EXPECT_FALSE(b->hasLeaves);
    // A cast to a reference throws std::bad_cast on a wrong type, which fails the test, so no null
    // check is needed here.
    EXPECT_TRUE(dynamic_cast<const FlowerbedPropTypeInfo&>(*mData.getContentType("c")->specificInfo).isFlower);
    EXPECT_TRUE(mData.getPropType("p")->hasActiveEntity);
    EXPECT_TRUE(mData.getScenario(1)->available);
    // Body b2 has is_male 2 and counts as male, unlike the animal with the same value: the two
    // is_male columns follow different rules.
    EXPECT_TRUE(mData.getBodies()[0]->isMale);
    EXPECT_FALSE(mData.getBodies()[1]->isMale);
}

// Records are kept by name, so of two rows with one name the later replaces the earlier. This is
// checked for contents, vegetables, animals, foods and props.
TEST_F(ContentDbLoaderTest, LaterRowsOfTheSameNameTakeTheSlot)
{
    // The two dup rows differ in id as well as in values, so ids 1 and 2 both have to lead to the
    // same name when the vegetables rows are joined.
    loadRows(R"sql(
        INSERT INTO contents VALUES (1, 'dup', 1, 1, 10, 0, 0, 'first', 0, 0), (2, 'dup', 3, 3, 20, 0, 0, 'second', 0, 0);
        INSERT INTO vegetables VALUES (1, 1, 0, 0), (2, 2, 0, 0);
        INSERT INTO animals VALUES (1, 1, 1, 'cow_x'), (2, 2, 0, 'cow_x');
        INSERT INTO foods VALUES ('soup', 1, 0, 0, 0, 0, 0, 0, 0, ''), ('soup', 2, 0, 0, 0, 0, 0, 0, 0, '');
        INSERT INTO props VALUES ('p', 'first.mesh', '', 0, ''), ('p', 'second.mesh', '', 0, '');
    )sql");
    const ContentTypeInfo* dup = mData.getContentType("dup");
    EXPECT_EQ(dup->catalogPicture, "second");
    EXPECT_EQ(dup->price, 20);
    // Both vegetable rows join the one name; the second replaces the first.
    EXPECT_EQ(dynamic_cast<const VegetableTypeInfo&>(*dup->specificInfo).variations, 2);
    EXPECT_EQ(mData.getAnimalInfo("cow_x")->contentId, 2);
    EXPECT_EQ(mData.getFoodType("soup")->portionCosts, 2);
    EXPECT_EQ(mData.getPropType("p")->model, "second.mesh");
}

// An empty table is only worth a log line, not an exception, and the tables read after it must
// still arrive.
TEST_F(ContentDbLoaderTest, EmptyTableWarnsAndLoadingGoesOn)
{
    // The scenario refers to country 1, which does not exist because countries is empty. The
    // scenario must still be stored, only without a country to hang under.
    loadRows("INSERT INTO scenarios VALUES (1, 1, 1, 1, 'lonely', 1, 1, 1);"
             "INSERT INTO character_heads VALUES ('h', 1);");
    EXPECT_TRUE(logContains("class Game::ContentDbLoader: No results for query: SELECT id FROM countries"));
    EXPECT_TRUE(logContains("No results for query: SELECT name, is_male FROM character_bodies"));
    EXPECT_TRUE(mData.getCountries().empty());
    EXPECT_EQ(mData.getScenarios().size(), 1u);
    EXPECT_EQ(mData.getHeads().size(), 1u);
}

// Each message starts with the path of the database, so a user with several files can tell which
// one failed. The SQLite text follows after a colon.
TEST_F(ContentDbLoaderTest, BadDatabasesThrowNamingTheFile)
{
    struct BadCase
    {
        const char* what;
        std::string sql; // run after the loose schema; empty: write no database at all
        std::string error;
    };
    const BadCase cases[] = {
        {"a missing file", "", "unable to open database file"},
        {"a table missing a column",
         "DROP TABLE props; CREATE TABLE props (name TEXT, model TEXT, "
         "controller_class TEXT, has_active_entity INTEGER);",
         "no such column: action_points"},
        {"a foods table of nine columns",
         "DROP TABLE foods; CREATE TABLE foods (name TEXT, portion_costs INTEGER, preparation_time INTEGER, "
         "cooking_time INTEGER, popularity INTEGER, id_food_effect INTEGER, id_trait_modifier INTEGER, "
         "effect_param INTEGER, id_rank INTEGER);",
         "no such column: catalog_picture"},
        {"a missing table", "DROP TABLE character_heads;", "no such table: character_heads"},
    };
    // Numbers the files, so that each case gets a new one. The missing file must stay the first
    // case, since the check after the loop looks for bad0.db.
    int n = 0;
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "bad" + std::to_string(n++) + ".db";
        // For the missing file only the path is put together and nothing is written. The other
        // cases run their DROP and CREATE after the loose schema, which has already made the
        // tables.
        const std::string path = c.sql.empty() ? mDir + "/" + name : looseDb(c.sql, name);
        EXPECT_QOR_EXCEPTION(mData.loadContentDb(path), path + ": " + c.error);
    }
    // Opening read-only leaves no empty database behind for the missing file.
    EXPECT_FALSE(std::ifstream((mDir + "/bad0.db").c_str()).good());

    // SQLite opens a file lazily: opening text succeeds and the complaint comes with the first
    // statement that reads it, so this error takes another way than the missing file.
    const std::string text = writeFile("text.db", "this is not a database, not even close to one\n");
    EXPECT_QOR_EXCEPTION(mData.loadContentDb(text), text + ": file is not a database");
}

TEST_F(ContentDbLoaderTest, NumbersOutsideTheDesignAreRefusedNamingTableRowAndColumn)
{
    // One sound row per table that the cases below damage.
    const std::string sound = R"sql(
        INSERT INTO contents VALUES (1, 'wheat', 1, 1, 30, 90, 1, '', 1, 1);
        INSERT INTO yields VALUES (1, 1.5, 0.5, 1, 1, 0.1);
        INSERT INTO foods VALUES ('bread', 4, 1, 2, 0, 0, 0, 0, 1, ''), ('stew', 4, 1, 2, 3, 1, 4, -2, 1, '');
        INSERT INTO ranks VALUES (1, 0), (2, 25);
        INSERT INTO scenarios VALUES (3, 1, 1, 1, 'vale_1', 1, 1, 1);
    )sql";
    // Proves that the undamaged rows load. Without it a case below could fail for a reason other
    // than its one UPDATE.
    ASSERT_NO_THROW(mData.loadContentDb(looseDb(sound, "sound.db")));
    struct Case
    {
        // One UPDATE without its closing semicolon, which the loop adds.
        const char* change;
        // Part of the message. Cases that leave out the table and row rely on the StartsWith check
        // for the beginning.
        const char* error;
    };
    // 4294967396 is 2^32 + 100, so reading it as 32 bits would give an acceptable 100. SQLite
    // columns keep 2.5 and 'slow' as they are even when declared INTEGER, so the type of each
    // value has to be checked too, and 9e999 becomes infinity. Rows are counted by position, not
    // by id: scenario 3 is reported as row 1. The yields table has no name column, so "wheat" must
    // come from the joined content.
    const Case cases[] = {
        // 2 * popularity made the catalog ribbons overflow.
        {"UPDATE foods SET popularity = 1073741824 WHERE name = 'stew'",
         "table foods, row 2 (\"stew\"), column popularity: 1073741824 is out of range (allowed: 0 to 3)"},
        {"UPDATE foods SET popularity = 4 WHERE name = 'bread'",
         "table foods, row 1 (\"bread\"), column popularity: 4 is out of range (allowed: 0 to 3)"},
        {"UPDATE contents SET price = -30", "table contents, row 1 (\"wheat\"), column price: -30 is out of range"},
        {"UPDATE contents SET id_rank = -1", "table contents, row 1 (\"wheat\"), column id_rank: -1 is out of range"},
        {"UPDATE contents SET id_home = 10", "column id_home: 10 is out of range (allowed: 0 to 9)"},
        {"UPDATE contents SET revenue = 4294967396", "column revenue: 4294967396 is out of range"},
        {"UPDATE contents SET revenue = 2.5",
         "column revenue: not a whole number in range: 2.5 (allowed: 0 to 1000000)"},
        {"UPDATE foods SET cooking_time = 'slow'",
         "table foods, row 1 (\"bread\"), column cooking_time: not a number: \"slow\""},
        {"UPDATE foods SET id_food_effect = 3", "column id_food_effect: 3 is out of range (allowed: 0 to 2)"},
        {"UPDATE yields SET bonus_price = 9e999",
         "table yields, row 1 (\"wheat\"), column bonus_price: inf is out of range"},
        {"UPDATE yields SET discount_price = -0.5", "column discount_price: -0.5 is out of range (allowed: 0 to 1000)"},
        {"UPDATE yields SET weather_weight = 6", "column weather_weight: 6 is out of range (allowed: 0 to 5)"},
        {"UPDATE ranks SET points = -25 WHERE id = 2", "table ranks, row 2, column points: -25 is out of range"},
        {"UPDATE scenarios SET difficulty = -1", "table scenarios, row 1, column difficulty: -1 is out of range"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Each case needs a file name of its own, because looseDb opens an existing file as it is
        // and its CREATE TABLE statements would then fail on the tables already there.
        const std::string path = looseDb(sound + c.change + ";", "range" + std::to_string(n++) + ".db");
        const std::string message = OrvalenTest::qorMessage([&] { mData.loadContentDb(path); });
        EXPECT_THAT(message, ::testing::StartsWith(path + ": table "));
        EXPECT_THAT(message, ::testing::HasSubstr(c.error));
    }
    // A long name is quoted up to 200 characters.
    const std::string longName(300, 'n');
    // The WHERE clause sees the values from before the update, so it still finds 'bread' although
    // the same statement renames the row. Popularity 9 lies outside 0 to 3 and triggers the
    // message.
    const std::string path = looseDb(
        sound + "UPDATE foods SET popularity = 9, name = '" + longName + "' WHERE name = 'bread';", "longname.db");
    // Of the 300 characters 200 remain, followed by three dots inside the quotes.
    EXPECT_THAT(OrvalenTest::qorMessage([&] { mData.loadContentDb(path); }),
                ::testing::HasSubstr("row 1 (\"" + longName.substr(0, 200) + "...\"), column popularity"));
}

TEST_F(ContentDbLoaderTest, DamagedFileOrAFolderInItsPlaceIsRefused)
{
    // The contents table's own page gets a cell count far beyond its size;
    // the file's header and schema stay readable.
    const std::string path =
        looseDb("INSERT INTO contents VALUES (1, 'wheat', 1, 1, 30, 90, 1, '', 1, 1);", "damaged.db");
    // Both are read from the file itself, since the page a table lands on and the page size depend
    // on the schema and on the SQLite build.
    int rootPage = 0;
    int pageSize = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE name = 'contents'",
                           -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        rootPage = sqlite3_column_int(stmt, 0);
        pageSize = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
        // Closed before the bytes are changed, so no open connection holds the file or an older
        // copy of the page.
        sqlite3_close(db);
    }
    // Page 1 holds the file header and sqlite_master itself. Damage there would give another error
    // than the one wanted.
    ASSERT_GT(rootPage, 1);
    {
        // Opening for both reading and writing keeps the content, whereas out alone would empty
        // the file. The block ends before the load so that the stream has written its bytes.
        std::fstream file(path.c_str(), std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, and the cell count is the two bytes at offset 3 of a table page.
        // With pages of 4096 bytes and root page 2 this is offset 4099. Two bytes of 0xff make the
        // count 65535.
        file.seekp(static_cast<std::streamoff>(rootPage - 1) * pageSize + 3);
        file.write("\xff\xff", 2);
    }
    const std::string message = OrvalenTest::qorMessage([&] { mData.loadContentDb(path); });
    // Only the beginning is fixed, because the rest describes the damage in detail. The whole
    // message is printed if the check fails.
    EXPECT_THAT(message, ::testing::StartsWith(path + ": the database is damaged: ")) << message;

    // A folder exists but cannot be read as a database, and the expected text tells it apart from
    // the missing file.
    const std::string folder = mDir + "/folder.db";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_QOR_EXCEPTION(mData.loadContentDb(folder), folder + ": is a directory, not a file");
}

TEST_F(ContentDbLoaderTest, ErrorInTheMiddleOfATableIsNotItsEnd)
{
    // The second row of this view fails while it is read.
    const std::string path = looseDb(R"sql(
        DROP TABLE contents;
        CREATE TABLE content_rows (id INTEGER, name TEXT);
        INSERT INTO content_rows VALUES (1, 'first'), (2, 'second'), (3, 'third');
        CREATE VIEW contents AS SELECT id, name, 0 AS id_home, 0 AS id_product, 0 AS price, 0 AS revenue,
            0 AS id_rank, '' AS catalog_picture, 0 AS catalog_category,
            CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) ELSE 0 END AS catalog_ribbons
            FROM content_rows;
    )sql");
    // The abs call gets the smallest 64-bit integer, which has no positive counterpart, so SQLite
    // reports an overflow on row 2. A loop that stops at anything other than a row would take this
    // for the end of the table and load one content without a word.
    EXPECT_QOR_EXCEPTION(mData.loadContentDb(path), path + ": integer overflow");
    // Rows read before the error stay in mData: a failed load is not rolled back.
    EXPECT_NE(mData.findContentType("first"), nullptr);
    EXPECT_EQ(mData.findContentType("third"), nullptr);
}

namespace
{

/// Records how the runner drives a query.
class RecordingQuery : public DbQuery
{
public:
    // Keeps a reference to the list, which must outlive the query.
    RecordingQuery(const std::string& sql, std::vector<std::string>& events) : DbQuery(sql), mEvents(events) {}
    // Writes to the list of the test, since the query is already gone when the events are
    // compared.
    ~RecordingQuery() override { mEvents.push_back("deleted"); }

    void checkColumns(sqlite3_stmt*) override { mEvents.push_back("check"); }
    // Reads through columnText, so a NULL name shows up as "row " with nothing behind it.
    void onRow(sqlite3_stmt* stmt) override { mEvents.push_back("row " + columnText(stmt, 0)); }

private:
    std::vector<std::string>& mEvents;
};

} // namespace

// Drives the loader directly to pin the contract of a query: columns checked once before the first
// row, then one call per row, then deletion, whatever the outcome.
TEST_F(ContentDbLoaderTest, RunnerChecksColumnsOnceAndDeletesEveryQuery)
{
    const std::string path = looseDb("INSERT INTO props (name) VALUES ('a'), (NULL), ('c');");
    std::vector<std::string> events;
    ContentDbLoader loader(mData);
    // Must come before runQuery, which works on the database opened here. The matching close is at
    // the end of the test.
    loader.open(path);

    loader.runQuery(std::unique_ptr<DbQuery>(new RecordingQuery("SELECT name FROM props", events)));
    // The NULL row is passed on like the others and is not skipped. Three rows cause only one
    // column check.
    EXPECT_EQ(events, (std::vector<std::string>{"check", "row a", "row ", "row c", "deleted"}));

    events.clear();
    loader.runQuery(std::unique_ptr<DbQuery>(new RecordingQuery("SELECT name FROM foods", events)));
    // With no rows the column check is not reached, so a wrong shape goes unnoticed until the
    // table has a row.
    EXPECT_EQ(events, (std::vector<std::string>{"deleted"}));
    EXPECT_TRUE(logContains("No results for query: SELECT name FROM foods"));

    events.clear();
    EXPECT_QOR_EXCEPTION(
        loader.runQuery(std::unique_ptr<DbQuery>(new RecordingQuery("SELECT missing_column FROM props", events))),
        path + ": no such column: missing_column");
    // The statement cannot be prepared, so neither the check nor a row is seen, but the query must
    // be deleted although runQuery throws.
    EXPECT_EQ(events, (std::vector<std::string>{"deleted"}));
    loader.close();
}

// Uses a database in memory and no fixture, because only the shape of the statement matters and no
// row is stored in the design data.
TEST(FoodsQuery, ChecksTheShapeOfItsResult)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    GameDesignData data;
    FoodsQuery query(data);
    struct ShapeCase
    {
        const char* sql;
        // The source text of the failing assertion, so rewording that check in FoodsQuery means
        // changing it here as well.
        const char* condition; // empty: accepted
    };
    // The first case has nine columns, one too few. The second has ten, but the ninth, index 8, is
    // named rank. The third has the right count and name, and the values play no part.
    const ShapeCase cases[] = {
        {"SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9", "sqlite3_column_count(stmt) == 10"},
        {"SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9 AS rank, 10", "strcmp(sqlite3_column_name(stmt, 8), \"id_rank\") == 0"},
        {"SELECT 1, 2, 3, 4, 5, 6, 7, 8, 9 AS id_rank, 10", ""},
    };
    for (const ShapeCase& c : cases)
    {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        if (*c.condition)
            EXPECT_ASSERTION(query.checkColumns(stmt), c.condition);
        else
            query.checkColumns(stmt);
        // Each statement is finalized before the connection closes, because sqlite3_close refuses
        // while one is still open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}
