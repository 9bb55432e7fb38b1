/*
 * Turns design data and dice into the game's numbers: prices, yields, quality splits, broken eggs,
 * food effects, wages, and names and looks for new characters. The functions keep no state between
 * calls; what varies comes from the arguments, the design data behind GameDesignData::single() and
 * the QOR random generator. Because that generator is shared, the number and order of draws in a
 * function affect the values drawn after it. Bad design data throws, while arguments that break a
 * precondition mostly hit an assertion.
 */
#include "game/design/GameRules.h"

#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>

namespace Game
{

// One period lasts 250 steps of 0.04 seconds, the ten seconds in the name of updateCoopTimer's
// callback.
const float CoopTimer::kStepSeconds = 0.04f;
const int CoopTimer::kStepsPerPeriod = 250;

} // namespace Game

namespace GameRules
{

// Bounds the search in randomUnusedName, which could otherwise run forever once each name is
// taken.
const int kMaxNameDraws = 32;

namespace
{

/// The yield exponent of each weight 0 to 5.
const float kYieldExponents[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f};
// Has to stay the last index of kYieldExponents, since yieldExponent checks against it before
// indexing.
const int kMaxYieldWeight = 5;
/// The highest fitness a content can have.
const float kFullFitness = 6.0f;
// The weather and fitness shares add up to 1, so full weather effect and full fitness give
// conditions of 1 in computeYieldFactor.
const float kWeatherShare = 0.35f;
const float kFitnessShare = 0.65f;

/// Grades whose revenue differs from the base revenue.
const int kDiscountGrade = 1;
const int kBonusGrade = 3;

const int kQualityLevels = 4;
/** Shares come normalised in single precision, so share x count can sit a
    hair above a whole number (1/3 of 3 items is 1.0000001); that must not
    round up to a whole extra item. */
const double kShareTolerance = 1e-4;

/// The dexterity from which a keeper breaks no egg.
const int kSureHands = 3;

/// The morale bounds at which moraleFactor saturates.
const int kMoraleBound = 6;

/// randomPercent50To100 stays below this.
const float kPercentTop = 100.0f;

/// The largest multiple of ten an int holds: where roundNicely stops rounding up.
const int kMaxNiceValue = std::numeric_limits<int>::max() - std::numeric_limits<int>::max() % 10;

/// bonusSteps counts steps of this width above the threshold, up to the most steps.
const float kBonusThreshold = 75.0f;
const float kBonusStepWidth = 25.0f;
const int kMaxBonusSteps = 6;

Game::RuleTables& ruleTables()
{
    return Game::GameDesignData::single().getRuleTables();
}

// A higher weight makes a poor condition hurt more: half fitness counts as 0.5 at weight 3 but as
// 0.25 at weight 5. Weight 0 gives exponent 0, which turns any base into 1 and so switches the
// condition off.
float yieldExponent(int weight, const Game::ContentTypeInfo& content)
{
    if (weight < 0 || weight > kMaxYieldWeight)
        QOR_THROW("Yield weight " + std::to_string(weight) + " out of range in content: " + content.name);
    return kYieldExponents[weight];
}

/** The count of names under a key such as "name/male/"; missing, below 1
    or beyond the int range throws. The text is read wide, so a huge count
    is refused instead of wrapping into a small or negative one. */
int nameCount(const Game::Language& language, const std::string& key)
{
    const std::string countKey = key + "count";
    const std::string& text = translate(language, countKey);
    char* end = nullptr;
    const long long count = std::strtoll(text.c_str(), &end, 10);
    // An unmoved end pointer means the text holds no number at all. Text after the digits is
    // ignored.
    if (end == text.c_str() || count < 1 || count > std::numeric_limits<int>::max())
        QOR_THROW("No names to draw from: " + countKey);
    return static_cast<int>(count);
}

std::string nameKey(bool male)
{
    return male ? "name/male/" : "name/female/";
}

std::string drawName(const Game::Language& language, const std::string& key, int count)
{
    // Names are numbered from 1, not 0: a draw of 7 for a man reads "name/male/7".
    const int k = QOR::randInt(1, count);
    return translate(language, key + std::to_string(k));
}

/// The parts of one sex, in database order; none throws.
std::vector<const Game::BodyPartInfo*> partsOfSex(const Game::GameDesignData::BodyPartList& parts, bool male,
                                                  const char* what)
{
    // The pointers are borrowed; the design data keeps ownership, so they last only as long as its
    // parts do.
    std::vector<const Game::BodyPartInfo*> matching;
    for (const std::unique_ptr<Game::BodyPartInfo>& part : parts)
    {
        if (part->isMale == male)
            matching.push_back(part.get());
    }
    if (matching.empty())
        QOR_THROW(std::string("No ") + (male ? "male" : "female") + " character " + what + " in the design data");
    return matching;
}

// Needs a non-empty list, which partsOfSex guarantees. The reference points into the design data,
// so it outlives the list.
const std::string& drawPartName(const std::vector<const Game::BodyPartInfo*>& parts)
{
    const int index = QOR::randInt(0, static_cast<int>(parts.size()) - 1);
    return parts[static_cast<size_t>(index)]->name;
}

} // namespace

// The loop includes n, so n + 1 dice are thrown: n = 2 gives 3 to 12. A negative n throws none and
// gives 0.
int rollD4Sum(int n)
{
    int sum = 0;
    for (int i = 0; i <= n; ++i)
        sum += QOR::randInt(1, 4);
    return sum;
}

// True for 24 of the 36 equally likely pairs, a chance of two in three.
bool rollTwoDice(const int* flag)
{
    (void)flag;
    const int first = QOR::randInt(1, 6);
    const int second = QOR::randInt(1, 6);
    const int sum = first + second;
    return sum >= 5 && sum <= 9;
}

int animalSkillBonus(int animalsLevel)
{
    if (animalsLevel == 0 || animalsLevel == 1)
        return 2;
    if (animalsLevel == 2 || animalsLevel == 3)
        return 1;
    return 0;
}

// A level outside 0 to 3 gives 0, so a caller has to rule that out before dividing.
float animalSkillDivisor(int animalsLevel)
{
    switch (animalsLevel)
    {
    case 0:
        return 6.0f;
    case 1:
        return 4.0f;
    case 2:
        return 3.0f;
    case 3:
        return 2.0f;
    default:
        return 0.0f;
    }
}

float randomPercent50To100()
{
    // The single-precision sum rounds the top draws up to 2, so 100 itself
    // is held off here.
    const float percent = (QOR::rand01() + 1.0f) * 50.0f;
    // nextafter yields the largest float below 100. Lower values pass unchanged: a draw of 0.5
    // gives 75.
    return std::min(percent, std::nextafter(kPercentTop, 0.0f));
}

// Rounds to a multiple of 5 below 100 and of 10 from there on, with halves going up: 12 becomes
// 10, 13 becomes 15 and 125 becomes 130. Values below 10, negative ones included, are returned as
// they are.
int roundNicely(int n)
{
    if (n < 10)
        return n;
    const int step = n < 100 ? 5 : 10;
    const int remainder = n % step;
    if (remainder == 0)
        return n;
    // Rounding up near the top of the int range would overflow an int, so the sum is made in long
    // long and then capped at kMaxNiceValue.
    const long long down = static_cast<long long>(n) - remainder;
    const long long rounded = remainder * 2 >= step ? down + step : down;
    return static_cast<int>(std::min(rounded, static_cast<long long>(kMaxNiceValue)));
}

// Only whole steps count: 99 gives 0, 100 gives 1, 130 gives 2, and 225 reaches the maximum of 6.
int bonusSteps(float x)
{
    const float above = x - kBonusThreshold;
    // Written so that NaN, which compares false, also lands here.
    if (!(above > 0.0f))
        return 0;
    // Clamped while still a float: a huge or infinite value has no int.
    const float steps = std::floor(above / kBonusStepWidth);
    return steps >= static_cast<float>(kMaxBonusSteps) ? kMaxBonusSteps : static_cast<int>(steps);
}

float moraleFactor(int morale)
{
    const int m = std::max(-kMoraleBound, std::min(morale, kMoraleBound));
    // The division is between ints, so there are just three results: 0 at morale -6 or below, 1 at
    // 6 or above, and 0.5 for everything between.
    return static_cast<float>(m / kMoraleBound + 1) * 0.5f;
}

// The mean grade weighted by count and rounded down: two items of grade 1 and one of grade 3 make
// 5 / 3, which gives 1. With nothing counted the result is 5, the same as for the highest grade.
int averageLevel(const std::array<int, 6>& counts)
{
    int total = 0;
    int sum = 0;
    for (size_t grade = 0; grade < counts.size(); ++grade)
    {
        total += counts[grade] * static_cast<int>(grade);
        sum += counts[grade];
    }
    if (sum < 1)
        return 5;
    return std::min(total / sum, 5);
}

// Pairs up the six fitness weights, two to a tier. Content without yield info fails an assertion
// here, whereas computeYieldFactor accepts it.
int getFitnessTier(const Game::ContentTypeInfo* content)
{
    QOR_ASSERT(content != NULL);
    QOR_ASSERT(content->getYieldInfo() != NULL);
    switch (content->getYieldInfo()->fitnessWeight)
    {
    case 0:
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 4:
    case 5:
        return 3;
    default:
        QOR_ASSERT(false);
        return 0;
    }
}

int getProductRevenue(const Game::ContentTypeInfo* productOf, int grade)
{
    QOR_ASSERT(productOf != NULL);
    QOR_ASSERT(productOf->getYieldInfo() != NULL);
    const Game::YieldInfo& yield = *productOf->getYieldInfo();
    float factor = 1.0f;
    if (grade == kDiscountGrade)
        factor = yield.discountPrice;
    else if (grade == kBonusGrade)
        factor = yield.bonusPrice;
    // Fractions are dropped: a revenue of 15 at a factor of 0.5 gives 7. Grades other than 1 and 3
    // keep factor 1.
    return static_cast<int>(std::floor(static_cast<float>(productOf->revenue) * factor));
}

// Age matters only for corral content; everything else returns its listed price unrounded. A price
// of 150 at a factor of 0.75 is 112.5, floored to 112 and then rounded to 110.
int getContentPrice(const Game::ContentTypeInfo* content, int ageLevel)
{
    QOR_ASSERT(content != NULL);
    if (content->home != Game::TC_CORRAL)
        return content->price;
    const float price = static_cast<float>(content->price) * ruleTables().getLivestockPriceFactor(ageLevel);
    return roundNicely(static_cast<int>(std::floor(price)));
}

int getCorralRevenue(const Game::ContentTypeInfo* content, int ageLevel)
{
    using Game::TC_CORRAL;
    QOR_ASSERT(content != NULL);
    QOR_ASSERT(content->home == TC_CORRAL);
    // Truncated only; unlike the price, the revenue does not go through roundNicely.
    return static_cast<int>(static_cast<float>(content->revenue) * ruleTables().getLivestockRevenueFactor(ageLevel));
}

// Blends conditions with work by workWeight, then adds the bonus. With both weights 3, fitness 3,
// weather effect 1, workWeight 0.5 and work 1, conditions are 0.35 + 0.65 * 0.5 = 0.675 and the
// result is 0.3375 + 0.5 = 0.8375. Bonus kind 2 lifts that to 1.0875, as nothing caps the factor
// at 1. Content without yield info yields 0.
float computeYieldFactor(const Game::ContentTypeInfo* content, int fitness, int weather, float work, int bonusKind)
{
    QOR_ASSERT(content != NULL);
    const Game::YieldInfo* yield = content->getYieldInfo();
    if (!yield)
        return 0.0f;
    const float fitnessExponent = yieldExponent(yield->fitnessWeight, *content);
    const float weatherExponent = yieldExponent(yield->weatherWeight, *content);
    // Weather 0 skips the table and counts as effect 0, which removes the weather part. At weather
    // weight 0 the part stays whole, because pow(0, 0) is 1.
    const float weatherEffect = weather != 0 ? ruleTables().getWeatherEffect(weather) : 0.0f;

    const float conditions = kWeatherShare * std::pow(weatherEffect, weatherExponent) +
                             kFitnessShare * std::pow(static_cast<float>(fitness) / kFullFitness, fitnessExponent);
    float result = conditions * (1.0f - yield->workWeight) + yield->workWeight * work;
    if (bonusKind == 1)
        result += 0.1f;
    else if (bonusKind == 2)
        result += 0.25f;
    return result;
}

// Serves the levels from 0 upwards, rounding each share up, so the last levels absorb the
// shortfall: 10 items at four shares of 0.25 split into 3, 3, 3 and 1. All four levels are
// written, which overwrites old counts in a reused map.
void distributeQuality(float quality, int count, std::map<int, int>& counts)
{
    std::map<int, float> shares;
    ruleTables().getQualityEffect(quality, shares);
    int left = count;
    for (int level = 0; level < kQualityLevels; ++level)
    {
        if (left <= 0)
        {
            counts[level] = 0;
            continue;
        }
        int share = static_cast<int>(std::ceil(static_cast<double>(shares[level]) * count - kShareTolerance));
        const int before = left;
        left -= share;
        // The rounded-up share asks for more than remains, so this level takes the rest and the
        // later ones get 0.
        if (left < 0)
            share = before;
        counts[level] = share;
    }
}

// The chance to break an egg is 1/2 at dexterity 0, 1/4 at 1 and 1/8 at 2; negative dexterity
// counts as 0. The list must come in empty and receives one entry per egg, in order.
int rollBrokenEggs(int keeperDexterity, int eggCount, std::vector<bool>& brokenEggs)
{
    QOR_ASSERT(brokenEggs.empty());
    // A keeper of dexterity d tosses d + 1 coins per egg and drops it when
    // every coin shows 0.
    int broken = 0;
    for (int egg = 0; egg < eggCount; ++egg)
    {
        // Starting at 1 keeps the egg whole for a keeper with sure hands, without using a random
        // draw.
        int roll = 1;
        if (keeperDexterity < kSureHands)
        {
            roll = 0;
            for (int coin = 0; coin <= std::max(keeperDexterity, 0); ++coin)
                roll += QOR::randInt(0, 1);
        }
        const bool isBroken = roll == 0;
        brokenEggs.push_back(isBroken);
        if (isBroken)
            ++broken;
    }
    return broken;
}

// Modifier food doubles its value from eating mode 1 up: a parameter of 3 becomes 6. Fatigue food
// ignores the parameter and recovers half the given points in mode 1, all of them in other modes.
// FE_NONE returns the outcome as constructed.
Game::FoodOutcome decideFoodEffect(const Game::FoodTypeInfo* food, int eatingMode, float fatiguePoints)
{
    QOR_ASSERT(food != NULL);
    Game::FoodOutcome outcome;
    const int value = eatingMode >= 1 ? 2 * food->effectParam : food->effectParam;
    switch (food->effect)
    {
    case Game::FE_NONE:
        break;
    case Game::FE_MODIFIER:
        outcome.kind = Game::FoodOutcome::FO_MODIFIER;
        outcome.attribute = food->traitModifier;
        outcome.value = value;
        break;
    case Game::FE_FATIGUE_DROP:
        outcome.kind = Game::FoodOutcome::FO_RECOVER_FATIGUE;
        outcome.fatigueRecovery = eatingMode == 1 ? fatiguePoints * 0.5f : fatiguePoints;
        break;
    default:
        QOR_THROW("Unimplemented food effect!");
    }
    return outcome;
}

// Morale 0 returns the outcome as constructed, without a hint; 1 to 3 also select the hint key,
// such as "hint/morale/food2".
Game::FoodOutcome decideFoodMorale(int morale)
{
    QOR_ASSERT((morale >= 0) && (morale <= 3));
    Game::FoodOutcome outcome;
    if (morale == 0)
        return outcome;
    outcome.kind = Game::FoodOutcome::FO_MODIFIER;
    outcome.attribute = Game::CA_MORALE;
    outcome.value = morale;
    outcome.hint = "hint/morale/food" + std::to_string(morale);
    return outcome;
}

// An inactive coop's timer stands still and resumes where it stopped.
void updateCoopTimer(Game::CoopTimer& timer, bool active, const bool& secondFlag,
                     const std::function<void()>& tenSecondUpdate)
{
    if (!active)
        return;
    timer.step();
    if (!timer.isDue())
        return;
    tenSecondUpdate();
    // Read through the reference after the callback has run, so a change the callback makes to the
    // caller's flag already counts here.
    if (secondFlag)
    {
        // Kept so that the draws stay in step with recorded games.
        QOR::randInt(0, 3);
        QOR::randInt(0, 3);
    }
    // Reset comes last, so the callback still sees the timer as due, and the next period starts
    // from here.
    timer.reset();
}

std::string randomCharacterName(const Game::Language& language, bool male)
{
    const std::string key = nameKey(male);
    const int count = nameCount(language, key);
    return drawName(language, key, count);
}

// Draws until a name is free, but after kMaxNameDraws tries it returns the last one even if taken.
// Callers can't rely on the name being unique.
std::string randomUnusedName(const Game::Language& language, bool male, const std::vector<std::string>& taken)
{
    const std::string key = nameKey(male);
    const int count = nameCount(language, key);
    std::string name;
    for (int draw = 0; draw < kMaxNameDraws; ++draw)
    {
        name = drawName(language, key, count);
        if (std::find(taken.begin(), taken.end(), name) == taken.end())
            break;
    }
    return name;
}

Game::BodyChoice chooseRandomBody(bool male)
{
    const Game::GameDesignData& data = Game::GameDesignData::single();
    Game::BodyChoice choice;
    // Both lists are built before the first draw, so missing parts throw without using up random
    // numbers.
    const std::vector<const Game::BodyPartInfo*> bodies = partsOfSex(data.getBodies(), male, "bodies");
    const std::vector<const Game::BodyPartInfo*> heads = partsOfSex(data.getHeads(), male, "heads");
    choice.body = drawPartName(bodies);
    choice.head = drawPartName(heads);
    choice.hat = "hat0";
    return choice;
}

// Replaces only the "hat0" that chooseRandomBody sets, so a second call keeps the hat already
// drawn. Men draw from hat1 to hat5, women from hat1 to hat4.
void assignHat(bool male, std::string& hat)
{
    if (hat != "hat0")
        return;
    const int number = QOR::randInt(1, male ? 5 : 4);
    hat = "hat" + std::to_string(number);
}

int labourerWage(int skillLevel)
{
    static const int kWages[] = {200, 350, 500}; // by SkillLevelType
    // Guards the array index; where the assertion lets execution go on, an unknown level costs 0.
    if (skillLevel < Game::L_NOVICE || skillLevel > Game::L_MASTER)
    {
        QOR_ASSERT(false);
        return 0;
    }
    return kWages[skillLevel];
}

} // namespace GameRules
