/*
 * Translates between enum values and the names the data files use, and sorts kinds of content,
 * work and workplace into groups. init() fills one table per enum, and must run before the
 * functions that use the tables. Parsing looks a name up in its table, while naming walks the
 * table for the value; both throw when nothing matches. Character roles and goal kinds are spelled
 * out in code instead, so they work without init() and treat unknown input in their own ways.
 */
#include "game/design/GameEnums.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

// Stops the build when the last trigger's value moves, as happens when an enumerator is added or
// dropped among implicitly numbered ones before it.
static_assert(Game::TT_BABY_CRYING == 72, "tutorial triggers run from 3 to 72 without gaps");

namespace GameEnums
{

// The tables start empty, so a lookup made before init() throws for every name and value.
NameTable gProductTypes;
NameTable gTileContentTypes;
NameTable gWorkTypes;
NameTable gContentEffectTypes;
NameTable gFoodEffectTypes;
NameTable gTraitTagTypes;
NameTable gAgeTypes;
NameTable gSkillTypes;
NameTable gJobWeightTypes;
NameTable gCharacterAttributeTypes;
NameTable gWeatherTypes;
NameTable gTutorialTriggers;
NameTable gSkillLevelTypes;

// The name written in the files is the enumerator's own spelling.
#define ENUM_NAME(table, value) table[#value] = Game::value

// Assigning through operator[] makes a second call harmless: it rewrites the same entries and adds
// none. A new enumerator needs a line here as well, or its name can be neither parsed nor printed,
// and the compiler does not notice the gap.
void init()
{
    // ProductType
    ENUM_NAME(gProductTypes, C_VOID);
    // Expands to gProductTypes["C_GRAIN"] = Game::C_GRAIN. Renaming an enumerator therefore also
    // changes the name the data files must contain.
    ENUM_NAME(gProductTypes, C_GRAIN);
    ENUM_NAME(gProductTypes, C_EGG);
    ENUM_NAME(gProductTypes, C_VEGETABLE);
    ENUM_NAME(gProductTypes, C_FRUIT);
    ENUM_NAME(gProductTypes, C_MILK);
    ENUM_NAME(gProductTypes, C_WOOL);
    ENUM_NAME(gProductTypes, C_FISH);
    ENUM_NAME(gProductTypes, C_WOOD);
    ENUM_NAME(gProductTypes, C_LIVESTOCK);

    // TileContentType
    ENUM_NAME(gTileContentTypes, TC_CLEAR);
    ENUM_NAME(gTileContentTypes, TC_FIELD);
    ENUM_NAME(gTileContentTypes, TC_CORRAL);
    ENUM_NAME(gTileContentTypes, TC_PATCH);
    ENUM_NAME(gTileContentTypes, TC_ORCHARD);
    ENUM_NAME(gTileContentTypes, TC_COOP);
    ENUM_NAME(gTileContentTypes, TC_WILD);
    ENUM_NAME(gTileContentTypes, TC_PARK);
    ENUM_NAME(gTileContentTypes, TC_FLOWERBED);
    // The kind that GameDesignData gives to the contents it makes from foods.
    ENUM_NAME(gTileContentTypes, TC_RECIPE);

    // WorkType
    ENUM_NAME(gWorkTypes, W_COOK);
    // Work and weather names share the W_ prefix but live in separate tables, so
    // parseWorkType("W_RAINY") throws instead of returning a weather value.
    ENUM_NAME(gWorkTypes, W_BUILD_HOUSE);
    ENUM_NAME(gWorkTypes, W_HARVEST_FISH);
    ENUM_NAME(gWorkTypes, W_HARVEST_BUSH);
    ENUM_NAME(gWorkTypes, W_BUILD_CORRAL);
    ENUM_NAME(gWorkTypes, W_MAINTAIN_CORRAL);
    ENUM_NAME(gWorkTypes, W_BUILD_COOP);
    ENUM_NAME(gWorkTypes, W_MAINTAIN_COOP);
    ENUM_NAME(gWorkTypes, W_BUILD_ORCHARD);
    ENUM_NAME(gWorkTypes, W_PLANT_ORCHARD);
    ENUM_NAME(gWorkTypes, W_MAINTAIN_ORCHARD);
    ENUM_NAME(gWorkTypes, W_HARVEST_ORCHARD);
    ENUM_NAME(gWorkTypes, W_PLANT_PATCH);
    ENUM_NAME(gWorkTypes, W_HARVEST_PATCH);
    ENUM_NAME(gWorkTypes, W_BUILD_PATCH);
    ENUM_NAME(gWorkTypes, W_PLOUGH_PATCH);
    ENUM_NAME(gWorkTypes, W_WEED_PATCH);
    ENUM_NAME(gWorkTypes, W_WATER_PATCH);
    ENUM_NAME(gWorkTypes, W_BUILD_FIELD);
    ENUM_NAME(gWorkTypes, W_SOW_FIELD);
    ENUM_NAME(gWorkTypes, W_SOW_FIELD_EXTRA);
    ENUM_NAME(gWorkTypes, W_PLOUGH_FIELD);
    ENUM_NAME(gWorkTypes, W_HARVEST_FIELD);
    ENUM_NAME(gWorkTypes, W_CLEAR_TREES_WILD);
    ENUM_NAME(gWorkTypes, W_CLEAR_STONES_WILD);
    ENUM_NAME(gWorkTypes, W_CARE_BABY);
    ENUM_NAME(gWorkTypes, W_REST);
    ENUM_NAME(gWorkTypes, W_EAT);

    // ContentEffectType
    ENUM_NAME(gContentEffectTypes, CE_NONE);
    ENUM_NAME(gContentEffectTypes, CE_FITNESS_UP);
    ENUM_NAME(gContentEffectTypes, CE_QUALITY_UP);
    ENUM_NAME(gContentEffectTypes, CE_YIELD_UP);
    ENUM_NAME(gContentEffectTypes, CE_FOOD);

    // FoodEffectType
    ENUM_NAME(gFoodEffectTypes, FE_NONE);
    ENUM_NAME(gFoodEffectTypes, FE_MODIFIER);
    ENUM_NAME(gFoodEffectTypes, FE_FATIGUE_DROP);

    // TraitTagType
    ENUM_NAME(gTraitTagTypes, T_IDLER);
    // Trait tags have no wrapper function below; parseName and toName take this table directly.
    ENUM_NAME(gTraitTagTypes, T_HARDWORKER);
    ENUM_NAME(gTraitTagTypes, T_FISHERMAN);

    // AgeType
    ENUM_NAME(gAgeTypes, A_NEWBORN);
    ENUM_NAME(gAgeTypes, A_BABY);
    ENUM_NAME(gAgeTypes, A_CHILD);
    ENUM_NAME(gAgeTypes, A_YOUTH);
    ENUM_NAME(gAgeTypes, A_ADULT);
    ENUM_NAME(gAgeTypes, A_MATURE);
    ENUM_NAME(gAgeTypes, A_OLD);
    ENUM_NAME(gAgeTypes, A_RETIRED);

    // SkillType
    ENUM_NAME(gSkillTypes, S_TILTH);
    ENUM_NAME(gSkillTypes, S_HARDWORK);
    ENUM_NAME(gSkillTypes, S_PLANTS);
    ENUM_NAME(gSkillTypes, S_ANIMALS);
    ENUM_NAME(gSkillTypes, S_COOKING);
    ENUM_NAME(gSkillTypes, S_NONE);

    // JobWeightType
    ENUM_NAME(gJobWeightTypes, J_LIGHT);
    ENUM_NAME(gJobWeightTypes, J_MEDIUM);
    ENUM_NAME(gJobWeightTypes, J_HARD);
    ENUM_NAME(gJobWeightTypes, J_REST);

    // CharacterAttributeType
    ENUM_NAME(gCharacterAttributeTypes, CA_UNSET);
    // CA_UNSET is registered above along with the real attributes, so characterAttributeTypeName
    // answers for an unset attribute instead of throwing.
    ENUM_NAME(gCharacterAttributeTypes, CA_STRENGTH);
    ENUM_NAME(gCharacterAttributeTypes, CA_DEXTERITY);
    ENUM_NAME(gCharacterAttributeTypes, CA_VITALITY);
    ENUM_NAME(gCharacterAttributeTypes, CA_MORALE);

    // WeatherType
    ENUM_NAME(gWeatherTypes, W_SUNNY);
    ENUM_NAME(gWeatherTypes, W_CLOUDY);
    ENUM_NAME(gWeatherTypes, W_RAINY);
    ENUM_NAME(gWeatherTypes, W_STORM);
    ENUM_NAME(gWeatherTypes, W_DROUGHT);

    // TutorialTrigger
    ENUM_NAME(gTutorialTriggers, TT_NONE);
    // The static_assert at the top guards only the last value. A trigger left out of this list
    // still compiles and fails only when its name is parsed.
    ENUM_NAME(gTutorialTriggers, TT_TUTORIAL_CLOSED);
    ENUM_NAME(gTutorialTriggers, TT_TIMEOUTED);
    ENUM_NAME(gTutorialTriggers, TT_ENVIRONMENT_CHANGED);
    ENUM_NAME(gTutorialTriggers, TT_FLOWER_TOOL_ENTERED);
    ENUM_NAME(gTutorialTriggers, TT_PLAN_TOOL_ENTERED);
    ENUM_NAME(gTutorialTriggers, TT_MANAGER_TOOL_ENTERED);
    ENUM_NAME(gTutorialTriggers, TT_ANIMAL_TOOL_ENTERED);
    ENUM_NAME(gTutorialTriggers, TT_SCENARIO_STARTED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_STARTED);
    ENUM_NAME(gTutorialTriggers, TT_SPRING_STARTED);
    ENUM_NAME(gTutorialTriggers, TT_SUMMER_STARTED);
    // Passed seasons have triggers for 1 to 4 and then for the even numbers up to 14, so
    // "TT_SEASON_5_PASSED" is an unknown name.
    ENUM_NAME(gTutorialTriggers, TT_SEASON_1_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_2_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_3_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_4_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_6_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_8_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_10_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_12_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_14_PASSED);
    ENUM_NAME(gTutorialTriggers, TT_WEATHER_RAINY);
    ENUM_NAME(gTutorialTriggers, TT_SEASON_STARTED_IN_DEBT);
    ENUM_NAME(gTutorialTriggers, TT_IN_DEBT);
    ENUM_NAME(gTutorialTriggers, TT_GOAL_FINISHED);
    ENUM_NAME(gTutorialTriggers, TT_WORKER_SELECTED);
    ENUM_NAME(gTutorialTriggers, TT_WORKER_UNSELECTED);
    ENUM_NAME(gTutorialTriggers, TT_LABOURER_HIRED);
    ENUM_NAME(gTutorialTriggers, TT_WILD_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_WILD_TREES_CLEARED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_BUILT);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_WATERED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_HARVESTED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_PLANTED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_PLOUGHED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_WEEDED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_PROPERTIES_CHANGED);
    ENUM_NAME(gTutorialTriggers, TT_PATCH_PLAN_BUILT);
    ENUM_NAME(gTutorialTriggers, TT_CHARACTER_INFO_OPENED);
    ENUM_NAME(gTutorialTriggers, TT_GOALS_OPENED);
    ENUM_NAME(gTutorialTriggers, TT_COOKING_MENU_OPENED);
    ENUM_NAME(gTutorialTriggers, TT_JOB_INFO_OPENED);
    ENUM_NAME(gTutorialTriggers, TT_FINANCE_INFO_OPENED);
    ENUM_NAME(gTutorialTriggers, TT_COOKING_PREPARED);
    ENUM_NAME(gTutorialTriggers, TT_KITCHEN_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_COOKING_TIME);
    ENUM_NAME(gTutorialTriggers, TT_COOKING_FINISHED);
    ENUM_NAME(gTutorialTriggers, TT_SALVER_PLACED);
    ENUM_NAME(gTutorialTriggers, TT_REST_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_PARK_PLAN_BUILT);
    ENUM_NAME(gTutorialTriggers, TT_BUCKET_PLACED);
    ENUM_NAME(gTutorialTriggers, TT_CORRAL_BUILT);
    ENUM_NAME(gTutorialTriggers, TT_CORRAL_POPULATION_CHANGED);
    ENUM_NAME(gTutorialTriggers, TT_CORRAL_MAINTAINED);
    ENUM_NAME(gTutorialTriggers, TT_ANIMAL_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_COOP_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_COOP_BUILT);
    ENUM_NAME(gTutorialTriggers, TT_COOP_PROPERTIES_CHANGED);
    ENUM_NAME(gTutorialTriggers, TT_ORCHARD_FRUITS_READY);
    ENUM_NAME(gTutorialTriggers, TT_ORCHARD_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_ORCHARD_HARVESTED);
    ENUM_NAME(gTutorialTriggers, TT_FIELD_PROPERTIES_CHANGED);
    ENUM_NAME(gTutorialTriggers, TT_FIELD_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_FIELD_SOWN);
    ENUM_NAME(gTutorialTriggers, TT_FIELD_SOWN_EXTRA);
    ENUM_NAME(gTutorialTriggers, TT_HOUSE_UPGRADE_READY);
    ENUM_NAME(gTutorialTriggers, TT_HOUSE_UPGRADED);
    ENUM_NAME(gTutorialTriggers, TT_HOUSE_WORKER_ASSIGNED);
    ENUM_NAME(gTutorialTriggers, TT_BABY_CREATED);
    ENUM_NAME(gTutorialTriggers, TT_BABY_BORN);
    ENUM_NAME(gTutorialTriggers, TT_BABY_CRYING);

    // SkillLevelType
    ENUM_NAME(gSkillLevelTypes, L_NOVICE);
    ENUM_NAME(gSkillLevelTypes, L_ORDINARY);
    ENUM_NAME(gSkillLevelTypes, L_MASTER);
}

#undef ENUM_NAME

// The match is exact: letter case counts and blanks are not trimmed, so " C_EGG" throws. The
// result is a plain int, and the caller must pair the table with the right enum.
int parseName(const NameTable& table, const std::string& name)
{
    const NameTable::const_iterator it = table.find(name);
    if (it == table.end())
        QOR_THROW("Unknown enum name: " + QOR::clipText(name));
    return it->second;
}

// Tables are keyed by name, so the reverse lookup is a linear walk. If two names ever shared a
// value, the first one met would be returned. The reference points at the key inside the table and
// stays valid as long as that entry does.
const std::string& toName(const NameTable& table, int value)
{
    for (const NameTable::value_type& entry : table)
    {
        if (entry.second == value)
            return entry.first;
    }
    QOR_THROW("Unknown enum id");
}

// The cast is sound because init() puts only ProductType values in this table. The other parse
// functions rest on the same pairing, so a table filled from the wrong enum would yield a wrong
// value without an error.
Game::ProductType parseProductType(const std::string& name)
{
    return static_cast<Game::ProductType>(parseName(gProductTypes, name));
}

Game::TileContentType parseTileContentType(const std::string& name)
{
    return static_cast<Game::TileContentType>(parseName(gTileContentTypes, name));
}

Game::WorkType parseWorkType(const std::string& name)
{
    return static_cast<Game::WorkType>(parseName(gWorkTypes, name));
}

Game::ContentEffectType parseContentEffectType(const std::string& name)
{
    return static_cast<Game::ContentEffectType>(parseName(gContentEffectTypes, name));
}

Game::SkillType parseSkillType(const std::string& name)
{
    return static_cast<Game::SkillType>(parseName(gSkillTypes, name));
}

Game::AgeType parseAgeType(const std::string& name)
{
    return static_cast<Game::AgeType>(parseName(gAgeTypes, name));
}

Game::SkillLevelType parseSkillLevelType(const std::string& name)
{
    return static_cast<Game::SkillLevelType>(parseName(gSkillLevelTypes, name));
}

Game::WeatherType parseWeatherType(const std::string& name)
{
    return static_cast<Game::WeatherType>(parseName(gWeatherTypes, name));
}

Game::TutorialTrigger parseTutorialTrigger(const std::string& name)
{
    return static_cast<Game::TutorialTrigger>(parseName(gTutorialTriggers, name));
}

Game::JobWeightType parseJobWeightType(const std::string& name)
{
    return static_cast<Game::JobWeightType>(parseName(gJobWeightTypes, name));
}

// Takes an int, so a value outside the enum can arrive here; toName throws for it. The name
// functions below that use tables behave alike.
const std::string& tileContentTypeName(int value)
{
    return toName(gTileContentTypes, value);
}

const std::string& workTypeName(int value)
{
    return toName(gWorkTypes, value);
}

const std::string& contentEffectTypeName(int value)
{
    return toName(gContentEffectTypes, value);
}

// Returns a copy, where the other table-based name functions return a reference into their table.
std::string characterAttributeTypeName(int value)
{
    return toName(gCharacterAttributeTypes, value);
}

const std::string& skillTypeName(int value)
{
    return toName(gSkillTypes, value);
}

const std::string& foodEffectTypeName(int value)
{
    return toName(gFoodEffectTypes, value);
}

const std::string& ageTypeName(int value)
{
    return toName(gAgeTypes, value);
}

const std::string& skillLevelTypeName(int value)
{
    return toName(gSkillLevelTypes, value);
}

const std::string& jobWeightTypeName(int value)
{
    return toName(gJobWeightTypes, value);
}

// Never throws for a bad name, unlike the table-based parsers: null, an empty text and an unknown
// name all give CR_UNSET. A caller that must tell a damaged name from an unset role has to check
// the text itself.
int parseCharacterRole(const char* name)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty text
    // first.
    const std::string text = name ? name : "";
    if (text == "CR_FAMILY")
        return Game::CR_FAMILY;
    if (text == "CR_SERVANT")
        return Game::CR_SERVANT;
    if (text == "CR_LABOURER")
        return Game::CR_LABOURER;
    return Game::CR_UNSET;
}

// Reverses parseCharacterRole. "CR_UNSET" makes the round trip too, though only through that
// function's fallback. An unknown role is also written as "CR_UNSET", so its number is lost. The
// texts are literals and need no freeing.
const char* characterRoleName(int role)
{
    switch (role)
    {
    case Game::CR_FAMILY:
        return "CR_FAMILY";
    case Game::CR_SERVANT:
        return "CR_SERVANT";
    case Game::CR_LABOURER:
        return "CR_LABOURER";
    default:
        return "CR_UNSET";
    }
}

const char* goalKindName(int kind)
{
    switch (kind)
    {
    case Game::G_PRIMARY:
        return "G_PRIMARY";
    case Game::G_REGULAR:
        return "G_REGULAR";
    case Game::G_TROPHY:
        return "G_TROPHY";
    default:
        break;
    }
    // Unlike an unknown role, an unknown goal kind counts as a programming error. The empty text
    // serves only if execution continues past the assertion.
    QOR_ASSERT(false);
    return "";
}

// Answers false for everything else, including values outside the enum. Use isCropContentChecked
// where an unexpected kind must not pass unnoticed.
bool isCropContent(int type)
{
    return type == Game::TC_FIELD || type == Game::TC_PATCH || type == Game::TC_ORCHARD;
}

// Agrees with isCropContent on the seven kinds listed, but throws for the rest: TC_CLEAR,
// TC_FLOWERBED and TC_RECIPE among them. A new tile content kind must be added to one of the two
// groups before it may reach this function.
bool isCropContentChecked(int type)
{
    switch (type)
    {
    case Game::TC_FIELD:
    case Game::TC_PATCH:
    case Game::TC_ORCHARD:
        return true;
    case Game::TC_CORRAL:
    case Game::TC_COOP:
    case Game::TC_WILD:
    case Game::TC_PARK:
        return false;
    default:
        // For a number that is no tile content at all, tileContentTypeName throws first, and the
        // message is then "Unknown enum id".
        QOR_THROW("Unserved tile content type: " + tileContentTypeName(type));
    }
}

// Narrower than isCropContent: an orchard is a crop but gives false here.
bool isFieldOrPatch(int type)
{
    return type == Game::TC_FIELD || type == Game::TC_PATCH;
}

// Eating counts as rest, so a test against W_REST alone would miss it.
bool isRestWork(int work)
{
    return work == Game::W_REST || work == Game::W_EAT;
}

bool isBabyCareWork(int work)
{
    return work == Game::W_CARE_BABY;
}

// Kinds 1 and 2 give true and 3 to 7 give false. Anything outside 1 to 7, such as 0 or 8, throws,
// so a new kind must be placed in one of the two ranges.
bool workplaceKindFlag(int kind)
{
    if (kind == 1 || kind == 2)
        return true;
    if (kind >= 3 && kind <= 7)
        return false;
    QOR_THROW("Unserved workplace type!");
}

} // namespace GameEnums
