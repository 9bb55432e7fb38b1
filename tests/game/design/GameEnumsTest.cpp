/*
 * Pins down the mapping between design enum names and their integer values, and the predicates
 * that sort those values into groups. GameEnums::init fills global name tables; parse functions go
 * from name to value through them and name functions go back, both throwing on anything unknown.
 * The tests that need the tables use the fixture, which runs init first. Character roles, goal
 * kinds, work predicates and the workplace flag are tested without it. The numbers are written out
 * literally, so inserting or reordering an enum value makes these tests fail.
 */
#include "game/design/GameEnums.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{

class GameEnumsTest : public ::testing::Test
{
protected:
    // Runs before each test although the tables are global; that works because a repeated init
    // adds and changes nothing.
    void SetUp() override { GameEnums::init(); }
};

struct ParseCase
{
    // Only labels a failure. It tells the two W_ tables apart, which the name alone does not.
    const char* table;
    std::function<int(const std::string&)> parse;
    const char* name;
    int value;
};

} // namespace

TEST_F(GameEnumsTest, ParseFunctionsAnswerTheTableValues)
{
    using namespace GameEnums;
    // Samples from the tables, mainly at their ends and around gaps. "None" is not always zero:
    // TT_NONE is 0 but S_NONE is 5. The triggers go from 1 to 3 because no name has the value 2.
    const ParseCase cases[] = {
        {"C_", parseProductType, "C_VOID", 0},
        {"C_", parseProductType, "C_LIVESTOCK", 9},
        {"TC_", parseTileContentType, "TC_FIELD", 1},
        {"TC_", parseTileContentType, "TC_RECIPE", 9},
        {"W_ work", parseWorkType, "W_COOK", 1},
        {"W_ work", parseWorkType, "W_SOW_FIELD_EXTRA", 21},
        {"W_ work", parseWorkType, "W_EAT", 28},
        {"CE_", parseContentEffectType, "CE_FOOD", 4},
        {"S_", parseSkillType, "S_NONE", 5},
        {"A_", parseAgeType, "A_ADULT", 4},
        {"A_", parseAgeType, "A_RETIRED", 7},
        {"L_", parseSkillLevelType, "L_MASTER", 2},
        {"W_ weather", parseWeatherType, "W_RAINY", 3},
        {"W_ weather", parseWeatherType, "W_DROUGHT", 5},
        {"TT_", parseTutorialTrigger, "TT_NONE", 0},
        {"TT_", parseTutorialTrigger, "TT_TUTORIAL_CLOSED", 1},
        {"TT_", parseTutorialTrigger, "TT_TIMEOUTED", 3},
        {"TT_", parseTutorialTrigger, "TT_SEASON_14_PASSED", 21},
        {"TT_", parseTutorialTrigger, "TT_BUCKET_PLACED", 52},
        {"TT_", parseTutorialTrigger, "TT_BABY_CRYING", 72},
        {"J_", parseJobWeightType, "J_REST", 3},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(c.parse(c.name), c.value) << c.table << " " << c.name;
}

TEST_F(GameEnumsTest, UnknownNamesThrow)
{
    // The work and weather tables share their prefix but not their names;
    // names are exact and case-sensitive; W_NONE is used but has no name.
    EXPECT_QOR_EXCEPTION(GameEnums::parseWorkType("W_RAINY"), "Unknown enum name: W_RAINY");
    EXPECT_QOR_EXCEPTION(GameEnums::parseWeatherType("W_COOK"), "Unknown enum name: W_COOK");
    EXPECT_QOR_EXCEPTION(GameEnums::parseTileContentType("tc_field"), "Unknown enum name: tc_field");
    EXPECT_QOR_EXCEPTION(GameEnums::parseWorkType("W_NONE"), "Unknown enum name: W_NONE");
    // The name goes into the message unchanged, so the leading space shows up as a second space
    // after the colon. Nothing is trimmed before the lookup.
    EXPECT_QOR_EXCEPTION(GameEnums::parseAgeType(" A_ADULT"), "Unknown enum name:  A_ADULT");
    EXPECT_QOR_EXCEPTION(GameEnums::parseSkillType(""), "Unknown enum name: ");
}

TEST_F(GameEnumsTest, TablesHoldEveryNameOnceWithDistinctValues)
{
    using namespace GameEnums;
    struct TableCase
    {
        const char* prefix;
        const NameTable* table;
        size_t size;
    };
    // The sizes catch an entry that was dropped or added, which the checks on single entries would
    // miss. W_NONE is not counted in the 28 work types, as it has no name.
    const TableCase tables[] = {
        {"C_", &gProductTypes, 10},    {"TC_", &gTileContentTypes, 10},
        {"W_", &gWorkTypes, 28},       {"CE_", &gContentEffectTypes, 5},
        {"FE_", &gFoodEffectTypes, 3}, {"T_", &gTraitTagTypes, 3},
        {"A_", &gAgeTypes, 8},         {"S_", &gSkillTypes, 6},
        {"J_", &gJobWeightTypes, 4},   {"CA_", &gCharacterAttributeTypes, 5},
        {"W_", &gWeatherTypes, 5},     {"TT_", &gTutorialTriggers, 72},
        {"L_", &gSkillLevelTypes, 3},
    };
    GameEnums::init(); // a second run changes nothing
    for (const TableCase& t : tables)
    {
        EXPECT_EQ(t.table->size(), t.size) << t.prefix;
        std::set<int> values;
        for (const NameTable::value_type& entry : *t.table)
        {
            // Tests that the name starts with the prefix of its table, which catches an entry
            // filed in the wrong one, apart from a mix-up of the two W_ tables.
            EXPECT_EQ(entry.first.compare(0, std::string(t.prefix).size(), t.prefix), 0) << entry.first;
            // insert reports false when the value is already in the set. Values must be distinct,
            // because toName searches by value and could otherwise answer a different name than
            // the one parsed.
            EXPECT_TRUE(values.insert(entry.second).second) << "value used twice: " << entry.first;
            EXPECT_EQ(toName(*t.table, entry.second), entry.first);
            EXPECT_EQ(parseName(*t.table, entry.first), entry.second);
        }
    }
    EXPECT_EQ(gTutorialTriggers.count("TT_NONE"), 1u);
    // Value 2 is left free on purpose of the check: 0 to 72 are 73 values, and without 2 they make
    // the 72 entries counted above.
    for (const NameTable::value_type& entry : gTutorialTriggers)
        EXPECT_NE(entry.second, 2) << entry.first;
    EXPECT_EQ(gWeatherTypes.count("W_SUNNY"), 1u);
    // The weather values start above 0, so 0 has no name and must throw rather than give some
    // default text.
    EXPECT_QOR_EXCEPTION(toName(gWeatherTypes, 0), "Unknown enum id");
}

TEST_F(GameEnumsTest, NameFunctions)
{
    using namespace GameEnums;
    // One sample for each wrapper shows that it reads its own table; work and weather would be
    // easy to confuse, as their values overlap.
    EXPECT_EQ(tileContentTypeName(Game::TC_FLOWERBED), "TC_FLOWERBED");
    EXPECT_EQ(workTypeName(Game::W_CARE_BABY), "W_CARE_BABY");
    EXPECT_EQ(contentEffectTypeName(Game::CE_YIELD_UP), "CE_YIELD_UP");
    EXPECT_EQ(characterAttributeTypeName(Game::CA_MORALE), "CA_MORALE");
    EXPECT_EQ(skillTypeName(Game::S_COOKING), "S_COOKING");
    EXPECT_EQ(foodEffectTypeName(Game::FE_FATIGUE_DROP), "FE_FATIGUE_DROP");
    EXPECT_EQ(ageTypeName(Game::A_NEWBORN), "A_NEWBORN");
    EXPECT_EQ(skillLevelTypeName(Game::L_ORDINARY), "L_ORDINARY");
    EXPECT_EQ(jobWeightTypeName(Game::J_HARD), "J_HARD");

    // The ids tried are an unnamed 0, the first value past TC_RECIPE (9) and a negative one.
    EXPECT_QOR_EXCEPTION(workTypeName(0), "Unknown enum id");
    EXPECT_QOR_EXCEPTION(tileContentTypeName(10), "Unknown enum id");
    EXPECT_QOR_EXCEPTION(skillTypeName(-1), "Unknown enum id");
}

// Roles are lenient where the tables are strict: unknown text parses to 0 and an unknown number is
// named "CR_UNSET", with no exception either way. The comparison takes the whole text, so
// "CR_LABOURERS" is not accepted for its beginning.
TEST(GameEnums, CharacterRolesWithoutTable)
{
    struct RoleCase
    {
        const char* text;
        int role;
    };
    const RoleCase cases[] = {
        {"CR_FAMILY", 1}, {"CR_SERVANT", 2}, {"CR_LABOURER", 3}, {"CR_LABOURERS", 0}, {"cr_family", 0},
        {"CR_UNSET", 0},  {"", 0},
    };
    for (const RoleCase& c : cases)
        EXPECT_EQ(GameEnums::parseCharacterRole(c.text), c.role) << c.text;

    EXPECT_STREQ(GameEnums::characterRoleName(1), "CR_FAMILY");
    EXPECT_STREQ(GameEnums::characterRoleName(2), "CR_SERVANT");
    EXPECT_STREQ(GameEnums::characterRoleName(3), "CR_LABOURER");
    EXPECT_STREQ(GameEnums::characterRoleName(0), "CR_UNSET");
    EXPECT_STREQ(GameEnums::characterRoleName(4), "CR_UNSET");
    EXPECT_STREQ(GameEnums::characterRoleName(-1), "CR_UNSET");
}

TEST(GameEnums, GoalKindNames)
{
    EXPECT_STREQ(GameEnums::goalKindName(Game::G_PRIMARY), "G_PRIMARY");
    EXPECT_STREQ(GameEnums::goalKindName(Game::G_REGULAR), "G_REGULAR");
    EXPECT_STREQ(GameEnums::goalKindName(Game::G_TROPHY), "G_TROPHY");
    // A goal kind outside the three trips an assertion, unlike a role, which falls back, and
    // unlike a table lookup, which throws.
    EXPECT_ASSERTION(GameEnums::goalKindName(3), "false");
    EXPECT_ASSERTION(GameEnums::goalKindName(-1), "false");
}

TEST_F(GameEnumsTest, TileContentPredicates)
{
    struct KindCase
    {
        int kind;
        bool crop;
        bool fieldOrPatch;
    };
    // The two predicates differ only for orchards, which bear a crop but are neither field nor
    // patch. The value 12 is no tile content at all, and both answer false for it instead of
    // throwing.
    const KindCase cases[] = {
        {Game::TC_CLEAR, false, false},
        {Game::TC_FIELD, true, true},
        {Game::TC_CORRAL, false, false},
        {Game::TC_PATCH, true, true},
        {Game::TC_ORCHARD, true, false},
        {Game::TC_COOP, false, false},
        {Game::TC_WILD, false, false},
        {Game::TC_PARK, false, false},
        {Game::TC_FLOWERBED, false, false},
        {Game::TC_RECIPE, false, false},
        {12, false, false},
    };
    for (const KindCase& c : cases)
    {
        EXPECT_EQ(GameEnums::isCropContent(c.kind), c.crop) << c.kind;
        EXPECT_EQ(GameEnums::isFieldOrPatch(c.kind), c.fieldOrPatch) << c.kind;
    }

    // The checked variant accepts seven kinds and agrees with the plain predicate on them. For the
    // others it throws, where the plain one would quietly say false.
    for (int kind : {Game::TC_FIELD, Game::TC_PATCH, Game::TC_ORCHARD})
        EXPECT_TRUE(GameEnums::isCropContentChecked(kind)) << kind;
    for (int kind : {Game::TC_CORRAL, Game::TC_COOP, Game::TC_WILD, Game::TC_PARK})
        EXPECT_FALSE(GameEnums::isCropContentChecked(kind)) << kind;
    EXPECT_QOR_EXCEPTION(GameEnums::isCropContentChecked(Game::TC_RECIPE), "Unserved tile content type: TC_RECIPE");
    EXPECT_QOR_EXCEPTION(GameEnums::isCropContentChecked(Game::TC_CLEAR), "Unserved tile content type: TC_CLEAR");
    EXPECT_QOR_EXCEPTION(GameEnums::isCropContentChecked(Game::TC_FLOWERBED),
                         "Unserved tile content type: TC_FLOWERBED");
    // A kind without a name cannot be put into the "Unserved" message, so the error here is the
    // one of the failed name lookup.
    EXPECT_QOR_EXCEPTION(GameEnums::isCropContentChecked(12), "Unknown enum id");
}

TEST(GameEnums, WorkPredicates)
{
    // Walks the whole range by number, so a work type that wrongly counts as rest or baby care is
    // found wherever it lies.
    for (int work = Game::W_NONE; work <= Game::W_EAT; ++work)
    {
        EXPECT_EQ(GameEnums::isRestWork(work), work == Game::W_REST || work == Game::W_EAT) << work;
        EXPECT_EQ(GameEnums::isBabyCareWork(work), work == Game::W_CARE_BABY) << work;
    }
}

TEST(GameEnums, WorkplaceKindFlag)
{
    // Kinds 1 and 2 carry the flag, 3 to 7 do not, and the values just outside that range, 0 and
    // 8, throw.
    EXPECT_TRUE(GameEnums::workplaceKindFlag(1));
    EXPECT_TRUE(GameEnums::workplaceKindFlag(2));
    for (int kind = 3; kind <= 7; ++kind)
        EXPECT_FALSE(GameEnums::workplaceKindFlag(kind)) << kind;
    EXPECT_QOR_EXCEPTION(GameEnums::workplaceKindFlag(0), "Unserved workplace type!");
    EXPECT_QOR_EXCEPTION(GameEnums::workplaceKindFlag(8), "Unserved workplace type!");
}
