#pragma once

#include <map>
#include <string>

namespace Game
{

/// What a tile content yields.
enum ProductType
{
    C_VOID = 0,
    C_GRAIN = 1,
    C_EGG = 2,
    C_VEGETABLE = 3,
    C_FRUIT = 4,
    C_MILK = 5,
    C_WOOL = 6,
    C_FISH = 7,
    C_WOOD = 8,
    C_LIVESTOCK = 9,
};

/// The kinds of content a tile plan can hold; TC_RECIPE marks the cooking recipes.
enum TileContentType
{
    TC_CLEAR = 0,
    TC_FIELD = 1,
    TC_CORRAL = 2,
    TC_PATCH = 3,
    TC_ORCHARD = 4,
    TC_COOP = 5,
    TC_WILD = 6,
    TC_PARK = 7,
    TC_FLOWERBED = 8,
    TC_RECIPE = 9,
};

/// The work of a job. W_NONE has no name in the name table.
enum WorkType
{
    W_NONE = 0,
    W_COOK = 1,
    W_BUILD_HOUSE = 2,
    W_HARVEST_FISH = 3,
    W_HARVEST_BUSH = 4,
    W_BUILD_CORRAL = 5,
    W_MAINTAIN_CORRAL = 6,
    W_BUILD_COOP = 7,
    W_MAINTAIN_COOP = 8,
    W_BUILD_ORCHARD = 9,
    W_PLANT_ORCHARD = 10,
    W_MAINTAIN_ORCHARD = 11,
    W_HARVEST_ORCHARD = 12,
    W_PLANT_PATCH = 13,
    W_HARVEST_PATCH = 14,
    W_BUILD_PATCH = 15,
    W_PLOUGH_PATCH = 16,
    W_WEED_PATCH = 17,
    W_WATER_PATCH = 18,
    W_BUILD_FIELD = 19,
    W_SOW_FIELD = 20,
    W_SOW_FIELD_EXTRA = 21,
    W_PLOUGH_FIELD = 22,
    W_HARVEST_FIELD = 23,
    W_CLEAR_TREES_WILD = 24,
    W_CLEAR_STONES_WILD = 25,
    W_CARE_BABY = 26,
    W_REST = 27,
    W_EAT = 28,
    W_LAST = W_EAT, ///< the highest work type: a new one moves it
};

enum ContentEffectType
{
    CE_NONE = 0,
    CE_FITNESS_UP = 1,
    CE_QUALITY_UP = 2,
    CE_YIELD_UP = 3,
    CE_FOOD = 4,
};

enum FoodEffectType
{
    FE_NONE = 0,
    FE_MODIFIER = 1,
    FE_FATIGUE_DROP = 2,
};

enum TraitTagType
{
    T_IDLER = 0,
    T_HARDWORKER = 1,
    T_FISHERMAN = 2,
};

enum AgeType
{
    A_NEWBORN = 0,
    A_BABY = 1,
    A_CHILD = 2,
    A_YOUTH = 3,
    A_ADULT = 4,
    A_MATURE = 5,
    A_OLD = 6,
    A_RETIRED = 7,
};

enum SkillType
{
    S_TILTH = 0,
    S_HARDWORK = 1,
    S_PLANTS = 2,
    S_ANIMALS = 3,
    S_COOKING = 4,
    S_NONE = 5,
};

enum JobWeightType
{
    J_LIGHT = 0,
    J_MEDIUM = 1,
    J_HARD = 2,
    J_REST = 3,
};

enum CharacterAttributeType
{
    CA_UNSET = 0,
    CA_STRENGTH = 1,
    CA_DEXTERITY = 2,
    CA_VITALITY = 3,
    CA_MORALE = 4,
};

/// The weather of a summer; 0 stands for no weather (spring) and has no name.
enum WeatherType
{
    W_SUNNY = 1,
    W_CLOUDY = 2,
    W_RAINY = 3,
    W_STORM = 4,
    W_DROUGHT = 5,
};

/// What moves the tutorial on. The value 2 is the tutorial's own "next" button and has no name.
enum TutorialTrigger
{
    TT_NONE = 0,
    TT_TUTORIAL_CLOSED = 1,
    TT_TIMEOUTED = 3,
    TT_ENVIRONMENT_CHANGED,
    TT_FLOWER_TOOL_ENTERED,
    TT_PLAN_TOOL_ENTERED,
    TT_MANAGER_TOOL_ENTERED,
    TT_ANIMAL_TOOL_ENTERED,
    TT_SCENARIO_STARTED,
    TT_SEASON_STARTED,
    TT_SPRING_STARTED,
    TT_SUMMER_STARTED,
    TT_SEASON_1_PASSED,
    TT_SEASON_2_PASSED,
    TT_SEASON_3_PASSED,
    TT_SEASON_4_PASSED,
    TT_SEASON_6_PASSED,
    TT_SEASON_8_PASSED,
    TT_SEASON_10_PASSED,
    TT_SEASON_12_PASSED,
    TT_SEASON_14_PASSED,
    TT_WEATHER_RAINY,
    TT_SEASON_STARTED_IN_DEBT,
    TT_IN_DEBT,
    TT_GOAL_FINISHED,
    TT_WORKER_SELECTED,
    TT_WORKER_UNSELECTED,
    TT_LABOURER_HIRED,
    TT_WILD_WORKER_ASSIGNED,
    TT_WILD_TREES_CLEARED,
    TT_PATCH_BUILT,
    TT_PATCH_WATERED,
    TT_PATCH_HARVESTED,
    TT_PATCH_PLANTED,
    TT_PATCH_PLOUGHED,
    TT_PATCH_WEEDED,
    TT_PATCH_WORKER_ASSIGNED,
    TT_PATCH_PROPERTIES_CHANGED,
    TT_PATCH_PLAN_BUILT,
    TT_CHARACTER_INFO_OPENED,
    TT_GOALS_OPENED,
    TT_COOKING_MENU_OPENED,
    TT_JOB_INFO_OPENED,
    TT_FINANCE_INFO_OPENED,
    TT_COOKING_PREPARED,
    TT_KITCHEN_WORKER_ASSIGNED,
    TT_COOKING_TIME,
    TT_COOKING_FINISHED,
    TT_SALVER_PLACED,
    TT_REST_WORKER_ASSIGNED,
    TT_PARK_PLAN_BUILT,
    TT_BUCKET_PLACED,
    TT_CORRAL_BUILT,
    TT_CORRAL_POPULATION_CHANGED,
    TT_CORRAL_MAINTAINED,
    TT_ANIMAL_WORKER_ASSIGNED,
    TT_COOP_WORKER_ASSIGNED,
    TT_COOP_BUILT,
    TT_COOP_PROPERTIES_CHANGED,
    TT_ORCHARD_FRUITS_READY,
    TT_ORCHARD_WORKER_ASSIGNED,
    TT_ORCHARD_HARVESTED,
    TT_FIELD_PROPERTIES_CHANGED,
    TT_FIELD_WORKER_ASSIGNED,
    TT_FIELD_SOWN,
    TT_FIELD_SOWN_EXTRA,
    TT_HOUSE_UPGRADE_READY,
    TT_HOUSE_UPGRADED,
    TT_HOUSE_WORKER_ASSIGNED,
    TT_BABY_CREATED,
    TT_BABY_BORN,
    TT_BABY_CRYING,
};

enum SkillLevelType
{
    L_NOVICE = 0,
    L_ORDINARY = 1,
    L_MASTER = 2,
};

/// A person's place on the farm; any other value counts as unset.
enum CharacterRole
{
    CR_UNSET = 0,
    CR_FAMILY = 1,
    CR_SERVANT = 2,
    CR_LABOURER = 3,
};

enum GoalKind
{
    G_PRIMARY = 0,
    G_REGULAR = 1,
    G_TROPHY = 2,
};

} // namespace Game

/** The symbolic names of the game's enumerations, as the design files,
    scenario files, rule tables and language keys write them. Each table
    maps name to value; the tables are empty until init() fills them at
    start-up and never change afterwards. */
namespace GameEnums
{

typedef std::map<std::string, int> NameTable;

extern NameTable gProductTypes;            ///< C_
extern NameTable gTileContentTypes;        ///< TC_
extern NameTable gWorkTypes;               ///< W_ work
extern NameTable gContentEffectTypes;      ///< CE_
extern NameTable gFoodEffectTypes;         ///< FE_
extern NameTable gTraitTagTypes;           ///< T_
extern NameTable gAgeTypes;                ///< A_
extern NameTable gSkillTypes;              ///< S_
extern NameTable gJobWeightTypes;          ///< J_
extern NameTable gCharacterAttributeTypes; ///< CA_
extern NameTable gWeatherTypes;            ///< W_ weather
extern NameTable gTutorialTriggers;        ///< TT_
extern NameTable gSkillLevelTypes;         ///< L_

/// Fills the thirteen tables; running it again changes nothing.
void init();

/// The value of a name; throws "Unknown enum name: " and the name.
int parseName(const NameTable& table, const std::string& name);
/// The name of a value; throws "Unknown enum id".
const std::string& toName(const NameTable& table, int value);

Game::ProductType parseProductType(const std::string& name);
Game::TileContentType parseTileContentType(const std::string& name);
Game::WorkType parseWorkType(const std::string& name);
Game::ContentEffectType parseContentEffectType(const std::string& name);
Game::SkillType parseSkillType(const std::string& name);
Game::AgeType parseAgeType(const std::string& name);
Game::SkillLevelType parseSkillLevelType(const std::string& name);
Game::WeatherType parseWeatherType(const std::string& name);
Game::TutorialTrigger parseTutorialTrigger(const std::string& name);
Game::JobWeightType parseJobWeightType(const std::string& name);

const std::string& tileContentTypeName(int value);
const std::string& workTypeName(int value);
const std::string& contentEffectTypeName(int value);
std::string characterAttributeTypeName(int value);
const std::string& skillTypeName(int value);
const std::string& foodEffectTypeName(int value);
const std::string& ageTypeName(int value);
const std::string& skillLevelTypeName(int value);
const std::string& jobWeightTypeName(int value);

/// 1 to 3 for the three role names, 0 for any other text.
int parseCharacterRole(const char* name);
/// "CR_UNSET" for any value but the three roles.
const char* characterRoleName(int role);
/// A value outside the three kinds is a fatal assertion.
const char* goalKindName(int kind);

/// Fields, patches and orchards grow crops.
bool isCropContent(int type);
/// As isCropContent, but only for the kinds that have tiles on the farm;
/// any other kind throws "Unserved tile content type: " and its name.
bool isCropContentChecked(int type);
bool isFieldOrPatch(int type);
bool isRestWork(int work);
bool isBabyCareWork(int work);
/// Whether a saved farm keeps workplaces of this kind (1 to 7);
/// other kinds throw "Unserved workplace type!".
bool workplaceKindFlag(int kind);

} // namespace GameEnums
