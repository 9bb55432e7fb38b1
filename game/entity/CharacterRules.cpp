/*
 * Connects a person's traits to the plain rules and design tables: it reads the values a rule
 * needs, lets the rule decide, and writes the outcome back where there is one. The short forms at
 * the top call overloads of the same name that take numbers instead of traits. Further down, new
 * labourers and children are put together from random draws, a mood is turned into a text key, and
 * the rates of an activity are worked out from skill, morale, strength and dexterity. Nothing is
 * kept between calls, so the results depend on the arguments, the design tables and the random
 * draws.
 */
#include "game/entity/CharacterRules.h"

#include "game/design/ActivityTypes.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <cstdlib>

namespace GameRules
{

namespace
{

/// Above this share of men in the family, a child is a boy or girl alike.
const float kEvenShare = 0.5f;
/// The threshold that makes a boy about three times as likely.
const float kBoyThreshold = 0.35f;
/// Experience per planned second of an activity, before the dexterity's rate.
const float kExperiencePerSecond = 0.02f;
/// Tending a corral teaches more than its time alone would.
const float kCorralExperienceFactor = 1.8f;

std::string numbered(const std::string& prefix, int number)
{
    return prefix + std::to_string(number);
}

} // namespace

int animalSkillBonus(const Game::CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    return animalSkillBonus(traits->getSkillLevel(Game::S_ANIMALS));
}

float animalSkillDivisor(const Game::CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    return animalSkillDivisor(traits->getSkillLevel(Game::S_ANIMALS));
}

float moraleFactor(const Game::CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    return moraleFactor(traits->getMorale());
}

int rollBrokenEggs(const Game::CharacterTraits* traits, int eggCount, std::vector<bool>& brokenEggs)
{
    QOR_ASSERT(traits != NULL);
    return rollBrokenEggs(traits->getDexterity(), eggCount, brokenEggs);
}

void applyFoodEffect(Game::CharacterTraits* traits, const Game::FoodTypeInfo* food, int eatingMode)
{
    QOR_ASSERT(traits != NULL);
    QOR_ASSERT(food != NULL);
    // The rule only decides and the branches below carry it out, so an outcome of neither kind
    // leaves the person unchanged. The fatigue points are read before any recovery is applied.
    const Game::FoodOutcome outcome = decideFoodEffect(food, eatingMode, traits->getFatiguePoints());
    if (outcome.kind == Game::FoodOutcome::FO_MODIFIER)
        traits->addModifier(new Game::TraitModifier(static_cast<Game::CharacterAttributeType>(outcome.attribute),
                                                    outcome.value, outcome.hint));
    else if (outcome.kind == Game::FoodOutcome::FO_RECOVER_FATIGUE)
        traits->recoverFatigue(outcome.fatigueRecovery);
}

void applyFoodMorale(Game::CharacterTraits* traits, int morale, int /*eatingMode*/)
{
    QOR_ASSERT(traits != NULL);
    const Game::FoodOutcome outcome = decideFoodMorale(morale);
    if (outcome.kind == Game::FoodOutcome::FO_MODIFIER)
        traits->addModifier(new Game::TraitModifier(static_cast<Game::CharacterAttributeType>(outcome.attribute),
                                                    outcome.value, outcome.hint));
}

void assignRandomBody(Game::CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    const Game::BodyChoice choice = chooseRandomBody(traits->isMale());
    traits->setBody(choice.body);
    traits->setHead(choice.head);
    traits->setHat(choice.hat);
}

void assignHat(Game::CharacterTraits* traits)
{
    QOR_ASSERT(traits != NULL);
    // The rule edits this local copy in place, so the hat reaches the person only through the
    // setter below.
    std::string hat = traits->getHat();
    assignHat(traits->isMale(), hat);
    traits->setHat(hat);
}

std::unique_ptr<Game::CharacterTraits> createGuestTraits(const Game::Language& language, int grade,
                                                         const std::string& clothes)
{
    using namespace Game;
    std::unique_ptr<CharacterTraits> traits(new CharacterTraits);
    traits->setMale(true);
    traits->randomizeAttributes();
    traits->setAgeGroup(A_YOUTH);
    traits->setName(randomCharacterName(language, true));
    traits->setRole(CR_LABOURER);
    traits->setHead(numbered("mhead", QOR::randInt(1, 4)));
    traits->setHair(numbered("hair", QOR::randInt(1, 4)));
    traits->setHairColour(numbered("color", QOR::randInt(1, 4)));
    traits->setHat("hat0");

    // A grade outside 0 to 2 keeps body number 0, "mlaborer0", and sets no skill levels here.
    // Grade 2 gives "mlaborer3", tilth and plants at 3, hard work and animals at 2, and is the one
    // grade that replaces "hat0" with a drawn hat.
    int bodyGrade = 0;
    if (grade >= 0 && grade <= 2)
    {
        // Grade g trains tilth and plants to g + 1, hard work and animals to g.
        traits->setSkillLevel(S_TILTH, grade + 1);
        traits->setSkillLevel(S_PLANTS, grade + 1);
        traits->setSkillLevel(S_HARDWORK, grade);
        traits->setSkillLevel(S_ANIMALS, grade);
        if (grade == 2)
            traits->setHat(numbered("hat", QOR::randInt(1, 5)));
        bodyGrade = grade + 1;
    }
    traits->setBody(numbered("mlaborer", bodyGrade));
    traits->setClothes(clothes);
    return traits;
}

std::unique_ptr<Game::CharacterTraits> createRandomCharacterTraits(
    const Game::Language& language, const std::vector<const Game::CharacterTraits*>& family)
{
    using namespace Game;
    std::unique_ptr<CharacterTraits> traits(new CharacterTraits);
    traits->setRole(CR_FAMILY);

    int members = 0;
    int men = 0;
    std::vector<std::string> taken;
    for (const CharacterTraits* member : family)
    {
        QOR_ASSERT(member != NULL);
        // Names are gathered before the role test, so a person in the list who is not of the
        // family role still blocks a name without counting towards the share of men.
        taken.push_back(member->getName());
        if (member->getRole() != CR_FAMILY)
            continue;
        ++members;
        if (member->isMale())
            ++men;
    }
    // The test for members avoids a division by zero and leaves an empty family at even odds. One
    // man among three members is a share of 0.33 and lowers the threshold to 0.35; two among four
    // is exactly 0.5 and does not.
    float threshold = kEvenShare;
    if (members > 0 && static_cast<float>(men) / static_cast<float>(members) < kEvenShare)
        threshold = kBoyThreshold;
    const float first = QOR::rand01();
    const float second = QOR::rand01();
    // The mean of two draws gathers around 0.5, so the threshold is not itself the chance of a
    // girl. With even draws from 0 to 1, a mean below 0.35 has the chance 2 * 0.35 * 0.35 = 0.245,
    // which leaves about 0.755 for a boy; at 0.5 both are equally likely.
    const bool male = 0.5f * first + 0.5f * second >= threshold;
    traits->setMale(male);
    traits->setName(randomUnusedName(language, male, taken));

    traits->randomizeAttributes();
    traits->setHair(numbered("hair", QOR::randInt(1, 4)));
    traits->setHairColour(numbered("color", QOR::randInt(1, 4)));
    const std::string word = male ? "boy" : "girl";
    // Body and head are drawn apart, so their numbers may differ, as in "boy1" with "boyhead3".
    traits->setBody(numbered(word, QOR::randInt(1, 3)));
    traits->setHead(numbered(word + "head", QOR::randInt(1, 3)));
    return traits;
}

std::string getMoodAnimation(const Game::CharacterTraits* traits, const Game::FarmHousing& farm, bool quiet)
{
    using namespace Game;
    QOR_ASSERT(traits != NULL);
    // Effects below zero are the ones that show, and the sign is turned for the key: -2 gives
    // "hunger2". A labourer is tested for hunger alone, while a family member who is not hungry is
    // also tested for starving.
    const int hunger = traits->getHungerMoraleEffect();
    if (traits->getRole() == CR_LABOURER && hunger < 0)
        return numbered("hunger", -hunger);
    if (traits->getRole() == CR_FAMILY)
    {
        if (hunger < 0)
            return numbered("hunger", -hunger);
        const int starving = traits->getStarvingMoraleEffect();
        if (starving < 0)
            return numbered("starving", -starving);
        if (!traits->isMale() && traits->hasPartner())
        {
            // Quiet is tested ahead of the full house, so it silences "baby" as well as the
            // environment key. Hunger and starving have already returned by then and are told even
            // when quiet.
            if (quiet)
                return "";
            if (farm.workingCharacters == farm.houseCapacity)
                return "baby";
            return numbered("env", traits->getEnvironmentMorale());
        }
    }
    if (quiet)
        return "";
    return numbered("env", traits->getEnvironmentMorale());
}

Game::WorkRates computeWorkRates(const Game::CharacterTraits* traits, int workType,
                                 const Game::ActivityTypeInfo* activityType, float timePlan)
{
    using namespace Game;
    QOR_ASSERT(traits != NULL);
    QOR_ASSERT(activityType != NULL);
    RuleTables& tables = GameDesignData::single().getRuleTables();
    const JobAttributes& job = tables.getJobAttributes(static_cast<WorkType>(workType));
    // The rates start out neutral, so each early return below sets just the fields that differ for
    // its kind of work.
    WorkRates rates;
    // Resting and eating cost no strength (the strength table has no column
    // for them) and teach nothing; only a rest refreshes.
    if (job.isRest)
    {
        rates.refresh = workType == W_REST;
        return rates;
    }
    const float strengthCost = tables.getStrengthImpact(traits->getStrength(), job.jobWeight);
    if (job.skill == S_NONE)
    {
        // Leaving here keeps S_NONE out of the skill lookup below. Such work still costs strength,
        // but morale does not touch its speed or efficiency.
        rates.fatigue = strengthCost;
        return rates;
    }
    const int skillLevel = traits->getSkillLevel(job.skill);
    const SkillImpactRow& skill = tables.getSkillImpact(skillLevel);
    // The first number of the pair scales the speed, the second the efficiency.
    const std::pair<float, float> morale = tables.getMoraleImpact(traits->getMorale());
    // With fatigue animations a weaker skill shows as pauses, not as slower work.
    float skillSpeed = skill.speedFactor;
    if (activityType->hasFatigueAnim())
    {
        // The skill's speed factor is set aside here so that a weak skill is not charged twice.
        // With a skill factor of 0.8 and a morale factor of 0.5, the speed is 0.5 with fatigue
        // animations and 0.4 without; morale counts either way.
        rates.fatigueAnimCount = skill.fatigueCycles;
        skillSpeed = 1.0f;
    }
    rates.speed = skillSpeed * morale.first;
    if (job.contentEffect != CE_NONE)
        rates.criticalRoll = rollD4Sum(skillLevel);
    rates.efficiency = skill.secondFactor * morale.second;
    rates.fatigue = strengthCost;
    // Experience follows the planned seconds, not the speed reached: 50 seconds give 50 * 0.02 = 1
    // times the dexterity's gain, and 1.8 times that gain when the work is tending a corral.
    rates.experience = tables.getExpGain(traits->getDexterity()) * (timePlan * kExperiencePerSecond);
    if (workType == W_MAINTAIN_CORRAL)
        rates.experience *= kCorralExperienceFactor;
    return rates;
}

} // namespace GameRules
