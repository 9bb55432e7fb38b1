/*
 * Checks the rules that make guests and children, feed people, choose their mood and set their
 * work rates. Where a rule draws random numbers, the test runs it from a fixed seed, then seeds
 * again and repeats the expected draws by hand; the next raw output must agree, so a draw added,
 * dropped or moved in the rule has to be followed here. The other rules are checked against tables
 * of cases or single calls, with expected values worked out from the bundled design data. Bad
 * arguments must end in an assertion, an unknown food effect in an exception.
 */
#include "game/entity/CharacterRules.h"

#include "game/core/Language.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterTraits.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace Game;

namespace
{

// The guest and child tests run all their cases from each seed, so that they do not rest on one
// sequence of draws.
const uint32_t kSeeds[] = {1u, 77u, 5489u, 123456u};

/// The generator's next raw output after the draws, from a seed.
uint32_t nextRawAfter(uint32_t seed, const std::function<void()>& draws)
{
    // Seeding first makes each call independent of what was drawn before. Two calls with the same
    // seed give the same result when both sets of draws took equally much from the generator; one
    // draw more or less shifts the output.
    QOR::seedRandom(seed);
    draws();
    return QOR::randRaw();
}

/// Draws as CharacterTraits::randomizeAttributes does, for a replay.
void replayRolledAttributes()
{
    // The results are dropped and only the number of draws matters, which counts on randInt()
    // taking the same amount from the generator whatever its bounds are.
    for (int i = 0; i < 3 + 3 + 4 + 2 * CharacterTraits::kSkillCount; ++i)
        QOR::randInt(0, 1);
}

/// Three men's and three women's names.
class CharacterRulesTest : public EntityTest::TraitsFixture
{
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        // Three names are enough for the families below: with Tom and Will taken a boy can still
        // be Ned, and with Ann and Meg taken a girl can still be Sue. The two counts must match
        // the numbered entries.
        mLanguage.load(writeFile("language.tmx", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header/><body>
  <tu tuid="_language"><tuv xml:lang="EN-UK"><seg>English</seg></tuv></tu>
  <tu tuid="name/male/count"><tuv xml:lang="EN-UK"><seg>3</seg></tuv></tu>
  <tu tuid="name/male/1"><tuv xml:lang="EN-UK"><seg>Tom</seg></tuv></tu>
  <tu tuid="name/male/2"><tuv xml:lang="EN-UK"><seg>Will</seg></tuv></tu>
  <tu tuid="name/male/3"><tuv xml:lang="EN-UK"><seg>Ned</seg></tuv></tu>
  <tu tuid="name/female/count"><tuv xml:lang="EN-UK"><seg>3</seg></tuv></tu>
  <tu tuid="name/female/1"><tuv xml:lang="EN-UK"><seg>Ann</seg></tuv></tu>
  <tu tuid="name/female/2"><tuv xml:lang="EN-UK"><seg>Meg</seg></tuv></tu>
  <tu tuid="name/female/3"><tuv xml:lang="EN-UK"><seg>Sue</seg></tuv></tu>
</body></tmx>
)xml"),
                       "");
        mLanguage.setLanguage("EN-UK");
    }

    Language mLanguage;
};

} // namespace

TEST_F(CharacterRulesTest, GuestsAreYoungLabourersTrainedByGrade)
{
    // grade -> tilth and plants, hard work and animals, body, whether a hat is drawn
    const std::tuple<int, int, int, const char*, bool> cases[] = {
        std::make_tuple(0, 1, 0, "mlaborer1", false),
        std::make_tuple(1, 2, 1, "mlaborer2", false),
        std::make_tuple(2, 3, 2, "mlaborer3", true),
        std::make_tuple(5, -1, -1, "mlaborer0", false),
    };
    for (uint32_t seed : kSeeds)
        for (const auto& c : cases)
        {
            const int grade = std::get<0>(c);
            SCOPED_TRACE("grade " + std::to_string(grade));
            std::unique_ptr<CharacterTraits> guest;
            std::string name;
            std::string head;
            std::string hair;
            std::string colour;
            // Stays as it is for the grades that draw no hat.
            std::string hat = "hat0";
            // The compiler may evaluate the two arguments in either order; that does no harm, as
            // each call seeds the generator itself.
            EXPECT_EQ(nextRawAfter(seed, [&] { guest = GameRules::createGuestTraits(mLanguage, grade, "red"); }),
                      nextRawAfter(seed, [&] {
                          // Rolled for its draws alone. It must come before the name, or the name
                          // and looks below would be taken from other outputs.
                          CharacterTraits rolled;
                          rolled.randomizeAttributes();
                          name = GameRules::randomCharacterName(mLanguage, true);
                          head = "mhead" + std::to_string(QOR::randInt(1, 4));
                          hair = "hair" + std::to_string(QOR::randInt(1, 4));
                          colour = "color" + std::to_string(QOR::randInt(1, 4));
                          // Drawing a hat for the other grades too would leave the generator one
                          // draw ahead of the rule.
                          if (std::get<4>(c))
                              hat = "hat" + std::to_string(QOR::randInt(1, 5));
                      }));
            ASSERT_TRUE(guest);
            EXPECT_TRUE(guest->isMale());
            EXPECT_EQ(guest->getRole(), CR_LABOURER);
            EXPECT_EQ(guest->getAgeGroup(), A_YOUTH);
            EXPECT_EQ(guest->getAge(), tables().getAgeStart(A_YOUTH));
            EXPECT_EQ(guest->getName(), name);
            EXPECT_EQ(guest->getHead(), head);
            EXPECT_EQ(guest->getHair(), hair);
            EXPECT_EQ(guest->getHairColour(), colour);
            EXPECT_EQ(guest->getHat(), hat);
            EXPECT_EQ(guest->getBody(), std::get<3>(c));
            EXPECT_EQ(guest->getClothes(), "red");
            // Tilth and plants stand one level above the grade, hard work and animals at the
            // grade: 3 and 2 for grade 2. Grade 5 is outside this range; its -1 skips the skill
            // checks, and its body is "mlaborer0".
            if (std::get<1>(c) >= 0)
            {
                EXPECT_EQ(guest->getSkillLevel(S_TILTH), std::get<1>(c));
                EXPECT_EQ(guest->getSkillLevel(S_PLANTS), std::get<1>(c));
                EXPECT_EQ(guest->getSkillLevel(S_HARDWORK), std::get<2>(c));
                EXPECT_EQ(guest->getSkillLevel(S_ANIMALS), std::get<2>(c));
            }
        }
}

TEST_F(CharacterRulesTest, ChildrenOfTheFamilyGetAFreeNameAndAChildsLooks)
{
    CharacterTraits father;
    father.setRole(CR_FAMILY);
    father.setName("Tom");
    CharacterTraits mother;
    mother.setRole(CR_FAMILY);
    mother.setMale(false);
    mother.setName("Ann");
    CharacterTraits daughter;
    daughter.setRole(CR_FAMILY);
    daughter.setMale(false);
    daughter.setName("Meg");
    CharacterTraits servant;
    servant.setRole(CR_SERVANT);
    servant.setName("Will");

    // family (by index into the people above) -> boy threshold
    const std::vector<const CharacterTraits*> people = {&father, &mother, &daughter, &servant};
    // The threshold drops to 0.35 where the women of the family outnumber the men. The servant
    // does not count: father, mother and servant stay at 0.5, though two of the three are men.
    const std::pair<std::vector<int>, float> families[] = {
        {{}, 0.5f}, {{0, 1}, 0.5f}, {{0, 1, 2}, 0.35f}, {{0, 1, 3}, 0.5f}, {{1, 2, 3}, 0.35f}};
    for (uint32_t seed : kSeeds)
        for (const auto& family : families)
        {
            std::vector<const CharacterTraits*> members;
            std::vector<std::string> taken;
            for (int index : family.first)
            {
                members.push_back(people[static_cast<size_t>(index)]);
                // The servant's name is taken like the others, although he has no say in the
                // threshold.
                taken.push_back(people[static_cast<size_t>(index)]->getName());
            }
            std::unique_ptr<CharacterTraits> child;
            bool male = false;
            std::string name;
            std::string body;
            std::string head;
            EXPECT_EQ(nextRawAfter(seed, [&] { child = GameRules::createRandomCharacterTraits(mLanguage, members); }),
                      nextRawAfter(seed, [&] {
                          const float first = QOR::rand01();
                          const float second = QOR::rand01();
                          // The mean of two draws gathers around 0.5, so 0.35 makes a boy in about
                          // three cases of four. Draws of 0.2 and 0.6 give 0.4: a girl at 0.5, a
                          // boy at 0.35.
                          male = 0.5f * first + 0.5f * second >= family.second;
                          name = GameRules::randomUnusedName(mLanguage, male, taken);
                          // Here the attributes follow the name, while for a guest they come
                          // before it.
                          replayRolledAttributes();
                          // The values of these two draws are not compared, but they must be made
                          // here, or the body and head numbers would come from the wrong outputs.
                          QOR::randInt(1, 4);
                          QOR::randInt(1, 4);
                          const std::string word = male ? "boy" : "girl";
                          body = word + std::to_string(QOR::randInt(1, 3));
                          head = word + "head" + std::to_string(QOR::randInt(1, 3));
                      }));
            ASSERT_TRUE(child);
            EXPECT_EQ(child->getRole(), CR_FAMILY);
            EXPECT_EQ(child->isMale(), male);
            EXPECT_EQ(child->getName(), name);
            // Checked apart from the replay, which asks the same name function and would repeat
            // its mistake.
            EXPECT_EQ(std::count(taken.begin(), taken.end(), child->getName()), 0);
            EXPECT_EQ(child->getBody(), body);
            EXPECT_EQ(child->getHead(), head);
            EXPECT_EQ(child->getHair().substr(0, 4), "hair");
            EXPECT_EQ(child->getHairColour().substr(0, 5), "color");
        }
}

TEST_F(CharacterRulesTest, FoodEffectsAndMoraleChangeTheEater)
{
    FoodTypeInfo strong;
    strong.effect = FE_MODIFIER;
    strong.traitModifier = CA_STRENGTH;
    strong.effectParam = 2;
    for (int mode : {0, 1, 2})
    {
        CharacterTraits traits;
        traits.setAgeGroup(A_ADULT);
        traits.setBaseAttributes(3, 3, 5);
        traits.updateAgeGroup();
        GameRules::applyFoodEffect(&traits, &strong, mode);
        ASSERT_EQ(traits.getModifiers().size(), 1u);
        // The base strength is 3. Mode 0 adds the effect's 2 and gives 5; modes 1 and 2 both add
        // it twice and give 7.
        EXPECT_EQ(traits.getStrength(), mode >= 1 ? 7 : 5);
        EXPECT_EQ(traits.getModifiers().front()->hint, "");
    }

    FoodTypeInfo restful;
    restful.effect = FE_FATIGUE_DROP;
    for (int mode : {0, 1})
    {
        CharacterTraits traits;
        traits.setAgeGroup(A_ADULT);
        traits.setBaseAttributes(3, 3, 5);
        traits.updateAgeGroup();
        traits.addFatigue(300.0f / tables().getFatigueRate(0));
        // Read before the food is applied, since the expected drop is a share of the fatigue at
        // that moment.
        const float points = traits.getFatiguePoints();
        // Mode 1 recovers half as much as mode 0. The fatigue cannot fall below 0, hence the max()
        // in the check.
        const float recovered =
            (mode == 1 ? points / 2 : points) * traits.getRecoveryRate() * CharacterTraits::kRecoveryScale;
        GameRules::applyFoodEffect(&traits, &restful, mode);
        EXPECT_NEAR(traits.getFatiguePoints(), std::max(0.0f, points - recovered), 0.01f);
        EXPECT_TRUE(traits.getModifiers().empty());
    }

    FoodTypeInfo odd;
    // A number that the rule has no effect for.
    odd.effect = 7;
    CharacterTraits traits;
    EXPECT_QOR_EXCEPTION(GameRules::applyFoodEffect(&traits, &odd, 0), "Unimplemented food effect!");
    EXPECT_ASSERTION(GameRules::applyFoodEffect(nullptr, &odd, 0), "traits != NULL");
    EXPECT_ASSERTION(GameRules::applyFoodEffect(&traits, nullptr, 0), "food != NULL");

    GameRules::applyFoodMorale(&traits, 0, 0);
    // A morale of 0 adds no modifier at all, rather than one with the value 0. It also shows that
    // the refused calls above left the traits untouched.
    EXPECT_TRUE(traits.getModifiers().empty());
    GameRules::applyFoodMorale(&traits, 3, 0);
    ASSERT_EQ(traits.getModifiers().size(), 1u);
    EXPECT_EQ(traits.getModifiers().front()->attribute, CA_MORALE);
    // The hint carries the morale value, 3.
    EXPECT_EQ(traits.getModifiers().front()->hint, "hint/morale/food3");
    EXPECT_EQ(traits.getMorale(), 3);
    EXPECT_ASSERTION(GameRules::applyFoodMorale(&traits, 4, 0), "(morale >= 0) && (morale <= 3)");
}

TEST_F(CharacterRulesTest, MoodKeys)
{
    struct Case
    {
        CharacterRole role;
        bool male;
        bool partner;
        int hunger;
        int starvingSeasons;
        int working;
        bool quiet;
        const char* mood;
    };
    // Hunger and starving show even when quiet is set, while the baby and environment moods then
    // give an empty key. "baby" needs a woman of the family with a partner and 4 working: with 3,
    // or for a man, it is the environment mood. The servant shows neither hunger nor starving,
    // even at hunger 6.
    const Case cases[] = {
        {CR_LABOURER, true, false, 4, 0, 0, false, "hunger2"}, {CR_LABOURER, true, false, 1, 0, 0, false, "env3"},
        {CR_LABOURER, true, false, 0, 2, 0, true, ""},         {CR_FAMILY, true, false, 5, 1, 0, true, "hunger2"},
        {CR_FAMILY, true, false, 0, 3, 0, true, "starving2"},  {CR_FAMILY, false, true, 0, 0, 4, false, "baby"},
        {CR_FAMILY, false, true, 0, 0, 3, false, "env3"},      {CR_FAMILY, false, true, 0, 0, 4, true, ""},
        {CR_FAMILY, true, true, 0, 0, 4, false, "env3"},       {CR_SERVANT, false, true, 6, 2, 4, false, "env3"},
    };
    for (const Case& c : cases)
    {
        CharacterTraits traits;
        traits.setRole(c.role);
        traits.setMale(c.male);
        traits.setAgeGroup(A_ADULT);
        traits.updateAgeGroup();
        // The seasons are built up by ageing the person. Hunger is set after the loop, so that the
        // case's value is the one the mood is read from.
        for (int season = 0; season < c.starvingSeasons; ++season)
            traits.growOlder();
        traits.setPartner(c.partner);
        traits.setHunger(c.hunger);
        traits.setEnvironmentMorale(3);
        EXPECT_EQ(GameRules::getMoodAnimation(&traits, FarmHousing{c.working, 4}, c.quiet), c.mood);
    }
}

TEST_F(CharacterRulesTest, WorkRatesFollowSkillMoraleStrengthAndDexterity)
{
    // The bundled tables: skill level 0 works at 80 % speed and efficiency
    // with 3 fatigue cycles, level 3 at 110 % with 1; morale -3 at 76 % and
    // 83 %, morale 4 at 116 % and 108 %; strength 2 costs 10, 16.5 or 26
    // fatigue points for light, medium or hard work; dexterity 5 learns 40
    // per 50 planned seconds.
    struct Case
    {
        WorkType work;
        int skillLevel; ///< of the work type's skill
        int morale;
        bool fatigueAnim; ///< the activity type has a fatigue animation
        float speed;
        float efficiency;
        int fatigueAnimCount;
        float fatigue;
        float experience; ///< for 10 planned seconds
        bool rollsEffect; ///< draws the effect points from the skill level
        bool refresh;
    };
    // The first two rows differ in the fatigue animation alone. Without it a low skill slows the
    // work: 0.8 * 0.76 = 0.608. With it the speed is the morale's 0.76, and the skill shows as 3
    // fatigue cycles instead. Efficiency is the same in both. Ten planned seconds teach 40 * 10 /
    // 50 = 8 points, and the corral's factor of 1.8 makes that 14.4.
    const Case cases[] = {
        {W_PLOUGH_FIELD, 0, -3, false, 0.8f * 0.76f, 0.8f * 0.83f, 0, 26.0f, 8.0f, true, false},
        {W_PLOUGH_FIELD, 0, -3, true, 0.76f, 0.8f * 0.83f, 3, 26.0f, 8.0f, true, false},
        {W_PLOUGH_FIELD, 3, 4, true, 1.16f, 1.1f * 1.08f, 1, 26.0f, 8.0f, true, false},
        {W_SOW_FIELD, 3, 4, false, 1.1f * 1.16f, 1.1f * 1.08f, 0, 16.5f, 8.0f, false, false},
        {W_MAINTAIN_CORRAL, 3, 0, false, 1.1f, 1.1f, 0, 16.5f, 8.0f * 1.8f, true, false},
        {W_HARVEST_BUSH, 0, 0, false, 0.8f, 0.8f, 0, 10.0f, 8.0f, false, false},
        // Work without a skill: neutral speed, the strength cost only.
        {W_CARE_BABY, 3, -3, true, 1.0f, 1.0f, 0, 10.0f, 0.0f, false, false},
        // Rest work costs nothing; only resting refreshes.
        {W_REST, 3, -3, true, 1.0f, 1.0f, 0, 0.0f, 0.0f, false, true},
        {W_EAT, 3, -3, true, 1.0f, 1.0f, 0, 0.0f, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GameEnums::workTypeName(c.work));
        CharacterTraits traits;
        traits.setAgeGroup(A_ADULT);
        traits.setBaseAttributes(2, 5, 5);
        traits.updateAgeGroup();
        traits.setEnvironmentMorale(c.morale);
        // The expected rates are worked out from the case's morale, so nothing else in these
        // traits may add to it.
        ASSERT_EQ(traits.getMorale(), c.morale);
        const SkillType skill = tables().getJobAttributes(c.work).skill;
        // Work without a skill has no level to set, so the 3 in those rows has no effect.
        if (skill != S_NONE)
            traits.setSkillLevel(skill, c.skillLevel);

        ActivityTypeInfo type;
        // The ordinary animation is there in each case; the fatigue one, where wanted, comes after
        // it.
        type.progressAnims.emplace_back(new ActivityProgressAnim);
        if (c.fatigueAnim)
        {
            type.progressAnims.emplace_back(new ActivityProgressAnim);
            type.progressAnims.back()->type = ActivityProgressAnim::AT_FATIGUE;
        }

        QOR::seedRandom(5489u);
        const WorkRates rates = GameRules::computeWorkRates(&traits, c.work, &type, 10.0f);
        const uint32_t after = QOR::randRaw();
        QOR::seedRandom(5489u);
        // Repeats the roll from the same seed. For work without effect points nothing is drawn, so
        // the next output must be the first one after seeding.
        const int roll = c.rollsEffect ? GameRules::rollD4Sum(c.skillLevel) : 0;
        EXPECT_EQ(after, QOR::randRaw()) << "the draws differ";

        EXPECT_FLOAT_EQ(rates.speed, c.speed);
        EXPECT_FLOAT_EQ(rates.efficiency, c.efficiency);
        EXPECT_EQ(rates.fatigueAnimCount, c.fatigueAnimCount);
        EXPECT_FLOAT_EQ(rates.fatigue, c.fatigue);
        EXPECT_FLOAT_EQ(rates.experience, c.experience);
        EXPECT_EQ(rates.criticalRoll, roll);
        if (c.rollsEffect)
        {
            // The sum is at least one more than the level: 1 at level 0, 4 at level 3.
            EXPECT_GE(rates.criticalRoll, c.skillLevel + 1);
        }
        EXPECT_EQ(rates.refresh, c.refresh);
    }

    ActivityTypeInfo type;
    CharacterTraits traits;
    EXPECT_ASSERTION(GameRules::computeWorkRates(nullptr, W_SOW_FIELD, &type, 1.0f), "traits != NULL");
    EXPECT_ASSERTION(GameRules::computeWorkRates(&traits, W_SOW_FIELD, nullptr, 1.0f), "activityType != NULL");
}
