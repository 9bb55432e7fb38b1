#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ActivityTypeInfo;
class CharacterTraits;
struct FoodTypeInfo;
class Language;

/** How a person works one activity of a work type, as the work rules
    decide it when the activity starts. The worker's activity state plays
    the activity at `speed` and `efficiency`, slips in `fatigueAnimCount`
    fatigue animations, and once the activity is far enough along adds
    `fatigue`, `experience` and the `criticalRoll` to the job; a rest that
    `refresh`es ends with the person refreshed. */
struct WorkRates
{
    float speed = 1.0f;       ///< speed factor of the work animations
    float efficiency = 1.0f;  ///< the second factor: how much the work achieves per cycle
    int fatigueAnimCount = 0; ///< fatigue animations slipped into the activity
    float fatigue = 0.0f;     ///< fatigue points the activity costs
    float experience = 0.0f;  ///< experience of the work type's skill it gives
    int criticalRoll = 0;     ///< effect points added to the job's critical amount
    bool refresh = false;     ///< a rest: the person is refreshed at its end
};

/** What the mood rule needs to know of the farm: how many people work on it
    and how many the house holds at its current level. */
struct FarmHousing
{
    int workingCharacters = 0; ///< the scenario state's count of working characters
    int houseCapacity = 0;     ///< the house capacity of the current house level
};
} // namespace Game

/** The game rules that read and change a person's traits: thin forms over
    the plain rules of the design data. Those that take traits assert them
    ("traits != NULL"). */
namespace GameRules
{

/// The bonus of the person's animal skill.
int animalSkillBonus(const Game::CharacterTraits* traits);
/// The divisor of the person's animal skill.
float animalSkillDivisor(const Game::CharacterTraits* traits);
/// 0, 0.5 or 1 from the person's morale.
float moraleFactor(const Game::CharacterTraits* traits);
/// The eggs that break in the keeper's hands, by the keeper's dexterity.
int rollBrokenEggs(const Game::CharacterTraits* traits, int eggCount, std::vector<bool>& brokenEggs);

/// Applies a food's effect to the person who ate it.
void applyFoodEffect(Game::CharacterTraits* traits, const Game::FoodTypeInfo* food, int eatingMode);
/// Adds the morale of a meal of the popularity (0 to 3).
void applyFoodMorale(Game::CharacterTraits* traits, int morale, int eatingMode);

/// A grown-up body and head of the person's sex from the design data, and no hat.
void assignRandomBody(Game::CharacterTraits* traits);
/// A hat in place of none.
void assignHat(Game::CharacterTraits* traits);
/** A labourer for hire of a grade (0 to 2; others have no skills) wearing
    the clothes. */
std::unique_ptr<Game::CharacterTraits> createGuestTraits(const Game::Language& language, int grade,
                                                         const std::string& clothes);
/** A child born into the family: a boy is likelier when the family has
    fewer men than women, and the name is one the family does not use. */
std::unique_ptr<Game::CharacterTraits> createRandomCharacterTraits(
    const Game::Language& language, const std::vector<const Game::CharacterTraits*>& family);

/** The key of a person's mood: hunger or starving first, then for a wife
    "baby" when the house is full, else the environment level. Quiet gives
    the empty text where only the environment would be told. */
std::string getMoodAnimation(const Game::CharacterTraits* traits, const Game::FarmHousing& farm, bool quiet);

/** The rates of the person working an activity of the type with its
    planned seconds for a job of the work type, from the skill the work
    type trains, the person's morale, strength and dexterity. Work without
    a skill works at neutral speed and gives no experience; rest work (the
    J_REST weight, which has no strength cost) is neutral throughout, and
    W_REST refreshes. Draws only for work with a content effect (the effect
    points). Asserts the traits and the type. */
Game::WorkRates computeWorkRates(const Game::CharacterTraits* traits, int workType,
                                 const Game::ActivityTypeInfo* activityType, float timePlan);

} // namespace GameRules
