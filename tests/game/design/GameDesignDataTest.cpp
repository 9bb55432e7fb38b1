/*
 * Checks how GameDesignData loads design data and hands it out again. The fixture tests write
 * small XML files or a database of loose rows, load them into mData and read the records back
 * through the getters. Only one GameDesignData may live at a time, so a test must not build
 * another beside mData. Besides plain lookups, the tests cover what loading derives: recipes made
 * from foods, revenues worked out from yields, and the scenario lists of the countries. The corral
 * capacity checks call free functions and load nothing.
 */
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "qor/QorException.h"
#include "tests/game/design/DesignDbFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Game;

namespace
{

class GameDesignDataTest : public DesignTest::DesignFilesFixture
{
protected:
    // looseDb answers the path of a database holding the given rows; tests that expect loading to
    // fail call it themselves, because the error text starts with that path.
    void loadRows(const std::string& rows) { mData.loadContentDb(looseDb(rows)); }

    // Answers the text of the QOR exception the call throws, so a test can compare the whole
    // message or only its start.
    static std::string qorMessage(const std::function<void()>& call) { return OrvalenTest::qorMessage(call); }

    // GoogleTest builds a new fixture object for each test, so every test starts with empty data,
    // and the instance is gone before the next one is constructed.
    GameDesignData mData;
};

// The two "baby_care" entries differ only in timePlan, which tells a test which of them was kept.
const char* const kActivities = R"xml(<?xml version="1.0"?>
<activities>
  <activity name="water_refresh" timePlan="4"><offset x="0" y="0" z="0"/><progressAnims/></activity>
  <activity name="baby_care" timePlan="1"><offset x="0" y="0" z="0"/><progressAnims/></activity>
  <activity name="baby_care" timePlan="2"><offset x="0" y="0" z="0"/><progressAnims/></activity>
</activities>
)xml";

const char* const kParks = R"xml(<?xml version="1.0"?>
<parks>
  <park name="park_small"><model name="first.model"/></park>
  <park name="park_small"><model name="second.model"/></park>
</parks>
)xml";

} // namespace

TEST_F(GameDesignDataTest, IsTheOneInstanceWhileItLives)
{
    EXPECT_EQ(&GameDesignData::single(), &mData);
    // The constructor itself asserts that no instance exists. The check after it makes sure the
    // failed attempt did not replace or clear the registered pointer.
    EXPECT_ASSERTION(GameDesignData second, "mSingle == NULL");
    EXPECT_EQ(GameDesignData::singlePtr(), &mData);
}

TEST_F(GameDesignDataTest, LookupsByExactName)
{
    mData.loadActivities(writeFile("activities.xml", kActivities));
    loadRows(R"sql(
        INSERT INTO contents VALUES (1, 'wheat', 1, 1, 30, 90, 1, '', 1, 1);
        INSERT INTO animals VALUES (1, 1, 1, 'cow_bull');
        INSERT INTO foods VALUES ('bread', 4, 1, 2, 0, 0, 0, 0, 1, '');
        INSERT INTO props VALUES ('well', 'misc_well.mesh', 'PropWell', 1, '');
        INSERT INTO scenarios VALUES (3, 1, 1, 1, 'vale_1', 1, 1, 1);
    )sql");
    mData.loadParks(writeFile("parks.xml", kParks));

    EXPECT_EQ(mData.getContentType("wheat")->name, "wheat");
    // Both lookups must answer the same record, not merely equal ones.
    EXPECT_EQ(mData.findContentType("wheat"), mData.getContentType("wheat"));
    EXPECT_EQ(mData.getAnimalInfo("cow_bull")->animalName, "cow_bull");
    EXPECT_EQ(mData.getFoodType("bread")->name, "bread");
    EXPECT_EQ(mData.getPropType("well")->name, "well");
    EXPECT_EQ(mData.getActivityType("water_refresh")->name, "water_refresh");
    EXPECT_EQ(mData.getParkTemplate("park_small")->name, "park_small");

    struct MissCase
    {
        std::function<void()> lookup;
        const char* message;
    };
    // Names must match in full: a capital letter, a trailing space or a mere prefix such as "cow"
    // for "cow_bull" is a miss. The message repeats the name as it was given, except for
    // scenarios, which are looked up by number.
    const MissCase misses[] = {
        {[&] { mData.getContentType("Wheat"); }, "Can't find content: Wheat"},
        {[&] { mData.getContentType("wheat "); }, "Can't find content: wheat "},
        {[&] { mData.getAnimalInfo("cow"); }, "Can't find animal info: cow"},
        {[&] { mData.getFoodType("bred"); }, "Can't find food type: bred"},
        {[&] { mData.getPropType("bucket"); }, "Can't find prop type: bucket"},
        {[&] { mData.getActivityType("food_eat"); }, "Can't find activity type: food_eat"},
        {[&] { mData.getScenario(4); }, "Invalid scenario id"},
        {[&] { mData.editContentType("corn"); }, "Can't find content: corn"},
    };
    for (const MissCase& miss : misses)
        EXPECT_EQ(qorMessage(miss.lookup), miss.message);
    // The find variant answers null on a miss where the get variant throws. Park templates differ
    // from both: a miss there trips an assertion.
    EXPECT_EQ(mData.findContentType("Wheat"), nullptr);
    EXPECT_ASSERTION(mData.getParkTemplate("park_large"), "it != mParkTemplates.end()");
}

TEST_F(GameDesignDataTest, RepeatedActivityAndParkNames)
{
    // A later activity of the same name wins; for parks the first one stays.
    mData.loadActivities(writeFile("activities.xml", kActivities));
    mData.loadParks(writeFile("parks.xml", kParks));
    EXPECT_FLOAT_EQ(mData.getActivityType("baby_care")->getTimePlan(), 2.0f);
    // Three entries are loaded but two names remain, so the repeated one replaced its predecessor
    // instead of standing beside it.
    EXPECT_EQ(mData.getActivityTypes().size(), 2u);
    EXPECT_EQ(mData.getParkTemplate("park_small")->modelName, "first.model");
}

TEST_F(GameDesignDataTest, BrokenDesignFilesStopLoading)
{
    // Neither element is closed, so the text is not well-formed XML and fails for any loader that
    // parses it.
    const std::string broken = writeFile("broken.xml", "<activities><activity name=\"a\">");
    // rfind with start position 0 can match only at the very beginning, so this tests for a prefix
    // and leaves the parser's own details after it open.
    EXPECT_EQ(qorMessage([&] { mData.loadActivities(broken); }).rfind("Failed to load activities!", 0), 0u);
    EXPECT_EQ(qorMessage([&] { mData.loadParks(broken); }).rfind("Failed to load park templates!", 0), 0u);
    EXPECT_EQ(qorMessage([&] { mData.loadRuleTables(mDir + "/missing.xml"); }).rfind("Failed to load rule tables!", 0),
              0u);
}

TEST_F(GameDesignDataTest, EveryFoodBecomesARecipeContent)
{
    // The foods are inserted out of name order, so categories taken from insertion order would
    // show up as wrong. In these rows the second value becomes the price, the ninth the rank, and
    // the ribbons are twice the fifth: "e" has 3 there and gets 6.
    loadRows(R"sql(
        INSERT INTO contents VALUES (1, 'wheat', 1, 1, 30, 90, 1, 'field_wheat', 1, 1);
        INSERT INTO yields VALUES (1, 1.5, 0.5, 1, 1, 0.1);
        INSERT INTO foods VALUES ('e', 9, 0, 0, 3, 0, 0, 0, 6, 'pic_e'), ('b', 2, 0, 0, 1, 0, 0, 0, 2, 'pic_b'),
                                 ('a', 1, 0, 0, 0, 0, 0, 0, 1, 'pic_a'), ('d', 4, 0, 0, 2, 0, 0, 0, 4, 'pic_d'),
                                 ('c', 3, 0, 0, 2, 2, 0, 1, 3, 'pic_c');
    )sql");
    struct RecipeCase
    {
        const char* name;
        int category;
        int ribbons;
        int price;
        int rank;
    };
    // Categories follow the name order, four recipes to a category.
    const RecipeCase cases[] = {
        {"a", 1, 0, 1, 1}, {"b", 1, 2, 2, 2}, {"c", 1, 4, 3, 3}, {"d", 1, 4, 4, 4}, {"e", 2, 6, 9, 6},
    };
    // Sorted by name, "a" to "d" fill category 1 and "e", the fifth, opens category 2. A recipe
    // carries no specific or yield info, although the wheat loaded beside it has a yield row.
    for (const RecipeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ContentTypeInfo* recipe = mData.getContentType(c.name);
        EXPECT_EQ(recipe->name, c.name);
        EXPECT_EQ(recipe->home, TC_RECIPE);
        EXPECT_EQ(recipe->product, C_VOID);
        EXPECT_EQ(recipe->price, c.price);
        EXPECT_EQ(recipe->revenue, 0);
        EXPECT_EQ(recipe->rank, c.rank);
        EXPECT_EQ(recipe->catalogPicture, std::string("pic_") + c.name);
        EXPECT_EQ(recipe->catalogCategory, c.category);
        EXPECT_EQ(recipe->catalogRibbons, c.ribbons);
        EXPECT_EQ(recipe->specificInfo, nullptr);
        EXPECT_EQ(recipe->getYieldInfo(), nullptr);
    }
    // One content row plus five recipes.
    EXPECT_EQ(mData.getContentTypes().size(), 6u);
}

TEST_F(GameDesignDataTest, AFoodNamedLikeAContentIsRefused)
{
    // The recipe would take the content's slot, and the field would be gone.
    const std::string path = looseDb(R"sql(
        INSERT INTO contents VALUES (1, 'c', 1, 1, 30, 90, 1, 'field_c', 1, 1);
        INSERT INTO foods VALUES ('b', 2, 0, 0, 1, 0, 0, 0, 2, 'pic_b'), ('c', 3, 0, 0, 2, 2, 0, 1, 3, 'pic_c');
    )sql");
    // The food "b" ahead of it is acceptable; the message must name the clashing one, "c", and the
    // database it came from.
    EXPECT_EQ(qorMessage([&] { mData.loadContentDb(path); }),
              path + ": food \"c\" has the name of a content; names must be unique across contents and foods");
}

TEST_F(GameDesignDataTest, YieldRevenuesInSinglePrecision)
{
    // In the yields rows the second value is the bonus factor and the third the discount factor.
    // For "seven", 7 * 0.5 = 3.5 is cut to 3 and 7 * 1.5 = 10.5 to 10.
    loadRows(R"sql(
        INSERT INTO contents VALUES (1, 'seven', 1, 1, 0, 7, 0, '', 0, 0), (2, 'ten', 1, 1, 0, 10, 0, '', 0, 0),
                                    (3, 'none', 1, 1, 0, 0, 0, '', 0, 0), (4, 'plain', 1, 1, 0, 50, 0, '', 0, 0);
        INSERT INTO yields VALUES (1, 1.5, 0.5, 0, 0, 0), (2, 1.5, 0.7, 0, 0, 0), (3, 2.0, 0.5, 0, 0, 0);
    )sql");
    struct RevenueCase
    {
        const char* name;
        int discountRevenue;
        int bonusRevenue;
    };
    // 0.7 as a float times 10 rounds to 7 in single precision (6 in double).
    const RevenueCase cases[] = {{"seven", 3, 10}, {"ten", 7, 15}, {"none", 0, 0}};
    for (const RevenueCase& c : cases)
    {
        const YieldInfo* yield = mData.getContentType(c.name)->getYieldInfo();
        // Must stop the test on null, because the next lines dereference the pointer.
        ASSERT_NE(yield, nullptr) << c.name;
        EXPECT_EQ(yield->discountRevenue, c.discountRevenue) << c.name;
        EXPECT_EQ(yield->bonusRevenue, c.bonusRevenue) << c.name;
    }
    // A content without a yields row has no yield info at all, rather than one filled with zeros.
    EXPECT_EQ(mData.getContentType("plain")->getYieldInfo(), nullptr);
}

TEST_F(GameDesignDataTest, CountriesListTheirScenariosBySequence)
{
    // Countries must keep their row order 2, 1, 3, while the scenarios of country 1 arrive as 13,
    // 11, 12 and must come out by their third value, the sequence. Scenario 91 names country 9,
    // which does not exist.
    loadRows(R"sql(
        INSERT INTO countries VALUES (2), (1), (3);
        INSERT INTO scenarios VALUES (13, 1, 3, 1, 'one_c', 1, 0, 1), (11, 1, 1, 1, 'one_a', 1, 0, 1),
                                     (21, 2, 1, 1, 'two_a', 1, 0, 1), (12, 1, 2, 1, 'one_b', 1, 1, 1),
                                     (91, 9, 1, 1, 'nowhere', 1, 1, 1);
    )sql");
    const GameDesignData::CountryList& countries = mData.getCountries();
    ASSERT_EQ(countries.size(), 3u);
    EXPECT_EQ(countries[0]->id, 2);
    EXPECT_EQ(countries[1]->id, 1);
    EXPECT_EQ(countries[2]->id, 3);

    const std::vector<ScenarioInfo*>& one = countries[1]->scenarios;
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0]->name, "one_a");
    EXPECT_EQ(one[1]->name, "one_b");
    EXPECT_EQ(one[2]->name, "one_c");
    EXPECT_EQ(one[1], mData.getScenario(12)); // the list points into the scenarios
    // Scenario 12 alone makes this true; the other two of the country are not available.
    EXPECT_TRUE(countries[1]->hasAvailableScenario());
    EXPECT_EQ(countries[0]->scenarios.size(), 1u);
    EXPECT_FALSE(countries[0]->hasAvailableScenario()); // none of its scenarios is available
    EXPECT_TRUE(countries[2]->scenarios.empty());
    EXPECT_FALSE(countries[2]->hasAvailableScenario());
    // Scenario 91 is still kept among all scenarios, though no country lists it.
    EXPECT_EQ(mData.getScenarios().size(), 5u);

    // The main menu writes a profile's progress into the records.
    mData.getScenario(21)->progress = 5;
    // Written through the scenario lookup and read through the country: both must reach the same
    // object, so the lists may not hold copies.
    EXPECT_EQ(countries[0]->scenarios[0]->progress, 5);
}

TEST(CorralCapacity, BySizeAndSpecies)
{
    struct CapacityCase
    {
        const char* animal;
        int tiles;
        int capacity;
    };
    // Sheep fit in twice the number of cows for the same tiles, and horses match cows.
    const CapacityCase cases[] = {
        {"cow", 2, 3},    {"cow", 4, 7},   {"cow", 6, 10},   {"horse", 2, 3},
        {"horse", 6, 10}, {"sheep", 2, 6}, {"sheep", 4, 14}, {"sheep", 6, 20},
    };
    for (const CapacityCase& c : cases)
        EXPECT_EQ(GetMaxAnimals(c.animal, c.tiles), c.capacity) << c.animal << " " << c.tiles;
    EXPECT_EQ(GetMaxCows(4), 7);

    // Only 2, 4 and 6 tiles are corral sizes; any other number, even one in between, trips the
    // assertion.
    for (int tiles : {0, 1, 3, 5, 8})
        EXPECT_ASSERTION(GetMaxCows(tiles), "false");
    EXPECT_ASSERTION(GetMaxAnimals("cow", 3), "false");
}

TEST_F(GameDesignDataTest, UnknownCorralSpeciesIsLoggedThenFatal)
{
    // The tile count 4 is valid, so only the species can be at fault. "Cow" fails as well because
    // species names are case-sensitive.
    EXPECT_ASSERTION(GetMaxAnimals("hen", 4), "false");
    EXPECT_ASSERTION(GetMaxAnimals("Cow", 4), "false");
    // The log line has to be written before the assertion, since nothing after a failed assertion
    // runs in the function.
    EXPECT_TRUE(logContains("wrong animal name: hen"));
    EXPECT_TRUE(logContains("wrong animal name: Cow"));
}
