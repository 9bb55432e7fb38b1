#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class CharacterTraits;
struct FoodTypeInfo;
class Language;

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

} // namespace GameRules
