#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Game
{

class ContentTypeInfo;
struct FoodTypeInfo;
class Language;

/** What eating does to a person, as the food rules decide it: nothing, one
    trait modifier to add, or fatigue to recover. The rules only decide; the
    caller applies the outcome to the person's traits. */
struct FoodOutcome
{
    enum Kind
    {
        FO_NOTHING = 0,
        FO_MODIFIER = 1,        ///< add a modifier of `attribute`, `value` and `hint`
        FO_RECOVER_FATIGUE = 2, ///< recover fatigue for `fatigueRecovery`
    };

    Kind kind = FO_NOTHING;
    int attribute = 0;            ///< the CharacterAttributeType the modifier changes
    int value = 0;                ///< how much the modifier adds to it
    std::string hint;             ///< language key shown with the modifier; may be empty
    float fatigueRecovery = 0.0f; ///< the amount handed to the traits' fatigue recovery
};

/** The figure parts the body rules choose for a grown-up: model part names
    from the design data's bodies and heads, and the hat ("hat0": none). */
struct BodyChoice
{
    std::string body;
    std::string head;
    std::string hat;
};

/** The ten-second clock of a coop, owned by the coop and advanced once per
    fixed step of the tile contents. It counts whole steps, so ten seconds
    are always exactly 250 steps. */
class CoopTimer
{
public:
    static const float kStepSeconds;  ///< length of one fixed step, 0.04 s
    static const int kStepsPerPeriod; ///< steps in ten seconds

    void step() { ++mSteps; }
    bool isDue() const { return mSteps >= kStepsPerPeriod; }
    void reset() { mSteps = 0; }

    int getSteps() const { return mSteps; }
    /// The time since the last period ended, in seconds.
    float getSeconds() const { return static_cast<float>(mSteps) * kStepSeconds; }

private:
    int mSteps = 0; ///< fixed steps counted since the last period ended
};

} // namespace Game

/** The game's formulas: dice, curves, prices and revenues, yields and their
    quality, food, the coop clock and how new people are named and built.
    Free functions without state of their own; they read the design data
    (GameDesignData must exist for those that use its records or rule
    tables) and draw from the one shared random generator. Each rule makes
    a fixed number of draws in a fixed order, so a replayed game draws the
    same numbers.

    Rules about a person take the plain values they read (a skill level, the
    morale, the dexterity); the forms that take the person's traits read
    those values and apply what these decide. */
namespace GameRules
{

// Dice and curves

/// The sum of n + 1 draws of 1..4; 0 without drawing when n < 0.
int rollD4Sum(int n);
/** Two draws of 1..6; true when their sum lies in 5..9. The flag, the
    caller's season state, does not change the draws or the answer. */
bool rollTwoDice(const int* flag);
/// 2 for animal-skill levels 0 and 1, 1 for 2 and 3, otherwise 0.
int animalSkillBonus(int animalsLevel);
/// 6, 4, 3, 2 for animal-skill levels 0 to 3, otherwise 0.
float animalSkillDivisor(int animalsLevel);
/// A float in [50, 100), one draw.
float randomPercent50To100();
/** n below 10; below 100 to a multiple of 5; from 100 on to a multiple of
    10. Values that would round up past the int range give the largest
    multiple of 10 an int holds. */
int roundNicely(int n);
/// Steps of 25 above 75: 0 up to 100, at most 6 (also for infinity); 0 for NaN.
int bonusSteps(float x);
/// 0 for morale -6 and below, 1 for 6 and above, 0.5 between.
float moraleFactor(int morale);
/// The mean grade of counts of grades 0 to 5, rounded down, at most 5; 5 without counts.
int averageLevel(const std::array<int, 6>& counts);

// Prices, revenues and yields

/// 1, 2 or 3 from the fitness weight of the content's yield record.
int getFitnessTier(const Game::ContentTypeInfo* content);
/// The revenue of one product of a grade: reduced for grade 1, raised for grade 3.
int getProductRevenue(const Game::ContentTypeInfo* productOf, int grade);
/// The price of a content; a corral animal's price follows its age level.
int getContentPrice(const Game::ContentTypeInfo* content, int ageLevel);
/// The revenue of a corral animal of an age level.
int getCorralRevenue(const Game::ContentTypeInfo* content, int ageLevel);
/** How well a crop yields from its fitness (0 to 6), the weather (0 for
    none), the work done (0 to 1) and a bonus kind (1: +0.1, 2: +0.25).
    0 for a content without a yield record; yield weights outside 0..5
    throw QOR::Exception naming the content. */
float computeYieldFactor(const Game::ContentTypeInfo* content, int fitness, int weather, float work, int bonusKind);
/** Splits `count` items of a harvest of the quality value over the quality
    levels 0 to 3 by the rule tables' shares; fills `counts` for all four
    levels, and the counts add up to `count`. */
void distributeQuality(float quality, int count, std::map<int, int>& counts);
/** Whether each of `eggCount` eggs breaks in the hands of a keeper of the
    dexterity level: appends one flag per egg to `brokenEggs`, which must be
    empty, and answers how many broke. Dexterity 3 and above breaks none and
    draws nothing. */
int rollBrokenEggs(int keeperDexterity, int eggCount, std::vector<bool>& brokenEggs);

// Food

/** The effect of a food eaten in an eating mode (0 normal, 1 and above
    doubled) by a person with the fatigue points: a modifier of the food's
    attribute, or a recovery of the person's fatigue (halved in mode 1).
    An effect the game does not know throws QOR::Exception. */
Game::FoodOutcome decideFoodEffect(const Game::FoodTypeInfo* food, int eatingMode, float fatiguePoints);
/// The morale modifier of a meal of the popularity (0 to 3); nothing for 0.
Game::FoodOutcome decideFoodMorale(int morale);

// The coop clock

/** One fixed step of a coop's clock, only while the coop is active: every
    250 steps the coop's ten-second update runs, then, when the second flag
    is set, two numbers 0..3 are drawn, and the clock starts again. The
    flag is read after the update. */
void updateCoopTimer(Game::CoopTimer& timer, bool active, const bool& secondFlag,
                     const std::function<void()>& tenSecondUpdate);

// Names and looks

/** A first name drawn from the language's names for the sex ("name/male/"
    or "name/female/" followed by 1 to the count under "count"). A count
    that is missing, below 1 or beyond the int range throws QOR::Exception
    naming the key. */
std::string randomCharacterName(const Game::Language& language, bool male);
/** As randomCharacterName, drawn again while the name is one of `taken`,
    at most kMaxNameDraws times; after that the last name drawn is kept
    even though it is taken. */
std::string randomUnusedName(const Game::Language& language, bool male, const std::vector<std::string>& taken);
/// Draws a name at most this often before accepting one already taken.
extern const int kMaxNameDraws;

/** A body and then a head of the sex from the design data (in database
    order), and no hat. No body or no head of that sex throws
    QOR::Exception. */
Game::BodyChoice chooseRandomBody(bool male);
/// Replaces a "hat0" with one of five hats for a man, one of four for a woman.
void assignHat(bool male, std::string& hat);

// Hiring

/** The wage a labourer of the skill level (a SkillLevelType) asks once, when
    hired: a novice 200, a skilled hand 350, a master 500. Another level fails
    the assertion "false". */
int labourerWage(int skillLevel);

} // namespace GameRules
