/*
 * Checks a person's traits without any figure or scene, from the rules for morale, hunger,
 * fatigue, attributes, skills and ageing to reading a scenario file and saving. The expected
 * numbers come largely from the fixture's rule tables, so many tests follow the tables rather than
 * fixed values. A season ends with growOlder, which ages the person, settles hunger and drops
 * modifiers, and a recording listener shows which changes are announced. The later tests send
 * traits through text and XML archives and alter an early text archive to see what loading
 * refuses.
 */
#include "game/entity/CharacterTraits.h"

#include "game/core/CheckedTextIArchive.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/AssertCapture.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sstream>
#include <tuple>
#include <vector>

using namespace Game;

namespace
{

/// Records what the traits tell their listener, one line per notice.
class RecordingListener : public CharacterTraitsListener
{
public:
    void onSkillLevelUp(SkillType skill, int newLevel) override
    {
        // The skill appears as its number, so "level 2 3" reads as skill 2 having reached level 3.
        heard.push_back("level " + std::to_string(skill) + " " + std::to_string(newLevel));
    }
    void onFatigueLevelChanged(bool rose) override { heard.push_back(rose ? "tired" : "rested"); }
    void onFed(int moraleBonus) override { heard.push_back("fed " + std::to_string(moraleBonus)); }
    void onAgeGroupChanged(AgeType group, bool looksChanged) override
    {
        // The suffix is there only when the looks changed too, so one string comparison checks
        // both arguments.
        heard.push_back("group " + std::to_string(group) + (looksChanged ? " looks" : ""));
    }

    std::vector<std::string> heard;
};

// Adds helpers that bring a person into a known state or write a person file, on top of the rule
// tables and files of the base fixture.
class CharacterTraitsTest : public EntityTest::TraitsFixture
{
protected:
    /// A grown man of known attributes and no skills.
    void makeAdult(CharacterTraits& traits, int strength = 4, int dexterity = 4, int vitality = 5)
    {
        // Choosing the group also sets the age to the first of that group, from which
        // updateAgeGroup below works.
        traits.setAgeGroup(A_ADULT);
        traits.setBaseAttributes(strength, dexterity, vitality);
        // Comes after the age and the base attributes, because the effective vitality is the base
        // plus the bonus of the ageing table for that age.
        traits.updateAgeGroup();
    }

    /// Fatigue points added in one call from rested.
    void addFatiguePoints(CharacterTraits& traits, float points)
    {
        // addFatigue multiplies its amount by a rate, so dividing by that rate first lets the
        // caller ask in points. This is right only while the rate of index 0 applies.
        traits.addFatigue(points / tables().getFatigueRate(0));
    }

    // Uses the same file name at each call, so the messages of the malformed cases can all be
    // matched against one path.
    std::string personFile(const std::string& body)
    {
        return writeFile("person.xml", "<?xml version=\"1.0\"?>\n<person>" + body + "</person>\n");
    }

    /// Reads the person of a file written from the body of its element.
    void readPerson(CharacterTraits& traits, const std::string& body)
    {
        TiXmlDocument document;
        // A fatal assertion leaves only the function it stands in, and that function must return
        // void. So the person is filled in through the reference and the calling test goes on
        // after a failed load.
        ASSERT_TRUE(document.LoadFile(personFile(body)));
        traits.readFromXml(*document.RootElement());
    }
};

// Holds the elements up to the partner flag, complete and without looks, so a test can append the
// section it wants to examine.
const char* const kPersonHead = "<name>Ann</name><role>CR_FAMILY</role><male>false</male>"
                                "<age>A_ADULT</age><partner>true</partner>";
// Five attributes leave the clothes unnamed. They are taken by their place, not by their name, as
// the persons written with a, b, c show.
const char* const kLooks = "<looks body=\"woman1\" head=\"fhead1\" hair=\"hair2\" hat=\"hat0\" colour=\"color3\"/>";

} // namespace

TEST_F(CharacterTraitsTest, NewPersonHasFiveUntrainedSkills)
{
    CharacterTraits traits;
    // Relies on the skill types being consecutive numbers from S_TILTH to S_COOKING.
    for (int type = S_TILTH; type <= S_COOKING; ++type)
    {
        const CharacterSkill& skill = traits.getSkill(static_cast<SkillType>(type));
        EXPECT_EQ(skill.getType(), type);
        EXPECT_EQ(skill.getLevel(), 0);
        EXPECT_EQ(skill.getExperience(), 0.0f);
    }
    // S_NONE can be asked for a level or a progress and gives 0, but getSkill has no skill object
    // to refer to and asserts.
    EXPECT_EQ(traits.getSkillLevel(S_NONE), 0);
    EXPECT_EQ(traits.getSkillProgress(S_NONE), 0.0f);
    EXPECT_ASSERTION(traits.getSkill(S_NONE), "false");
    EXPECT_ASSERTION(traits.addModifier(nullptr), "mod");
}

TEST_F(CharacterTraitsTest, MoraleSumsItsPartsWithinItsBounds)
{
    // environment, hunger, meal morale -> morale
    const std::tuple<int, int, int, int> cases[] = {
        std::make_tuple(0, 0, 0, 0), std::make_tuple(9, 0, 0, 6),  std::make_tuple(-11, 0, 0, -8),
        std::make_tuple(3, 5, 2, 3), std::make_tuple(0, 3, 0, -1), std::make_tuple(-6, 7, 0, -8),
        std::make_tuple(4, 0, 3, 6), std::make_tuple(-1, 1, 1, 0),
    };
    // The bounds are -8 and 6. In between the parts add up: environment 3, meal 2 and hunger 5,
    // which costs 2, give 3. Hunger 1 costs nothing, so -1 and a meal of 1 give 0. For 4 and 3 the
    // sum of 7 is cut to 6.
    for (const auto& c : cases)
    {
        CharacterTraits traits;
        makeAdult(traits);
        traits.setEnvironmentMorale(std::get<0>(c));
        traits.setHunger(std::get<1>(c));
        if (std::get<2>(c) != 0)
            traits.addModifier(new TraitModifier(CA_MORALE, std::get<2>(c), ""));
        EXPECT_EQ(traits.getMorale(), std::get<3>(c))
            << "env " << std::get<0>(c) << " hunger " << std::get<1>(c) << " meal " << std::get<2>(c);
    }
}

TEST_F(CharacterTraitsTest, StarvingCountsUnfedSeasonsOfGrownUpsButCostsAtMostTwo)
{
    CharacterTraits adult;
    makeAdult(adult);
    CharacterTraits child;
    child.setAgeGroup(A_CHILD);
    child.updateAgeGroup();
    CharacterTraits exempt;
    makeAdult(exempt);
    exempt.setHungerExempt(true);

    // Two unfed seasons already reach the floor of -2; the count itself goes on to 3.
    const int expectedEffect[] = {-1, -2, -2};
    for (int season = 0; season < 3; ++season)
    {
        // Nobody is fed in this loop, so each season end is an unfed one. The child and the exempt
        // adult must come out with a count of 0 all the same.
        adult.growOlder();
        child.growOlder();
        exempt.growOlder();
        EXPECT_EQ(adult.getHungrySeasons(), season + 1);
        EXPECT_EQ(adult.getStarvingMoraleEffect(), expectedEffect[season]);
        EXPECT_EQ(adult.getMorale(), expectedEffect[season]);
    }
    EXPECT_EQ(child.getHungrySeasons(), 0);
    EXPECT_EQ(exempt.getHungrySeasons(), 0);

    // A quiet meal ends the starving without a word to the listener.
    RecordingListener listener;
    // Attached only now, so the list holds nothing from the season ends above.
    adult.setListener(&listener);
    adult.setHunger(4);
    // The argument true asks for silence: hunger and hungry seasons are cleared as by a normal
    // meal, but the listener is not told.
    adult.setFed(true);
    EXPECT_EQ(adult.getHungrySeasons(), 0);
    EXPECT_EQ(adult.getHunger(), 0);
    EXPECT_EQ(adult.getMorale(), 0);
    EXPECT_TRUE(listener.heard.empty());

    // A meal heard tells the morale bonus of this season's meals, at most 3.
    adult.addModifier(new TraitModifier(CA_MORALE, 2, "hint/morale/food2"));
    adult.addModifier(new TraitModifier(CA_MORALE, 3, "hint/morale/food3"));
    // The two food modifiers add up to 5, and the notice carries the capped 3.
    adult.setFed(false);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"fed 3"});
    // Fed this season: the next season end counts no hungry season.
    adult.growOlder();
    EXPECT_EQ(adult.getHungrySeasons(), 0);
    // The season end has also removed both food modifiers, so their morale does not last into the
    // next season.
    EXPECT_TRUE(adult.getModifiers().empty());
}

TEST_F(CharacterTraitsTest, FatigueLevelsFollowThePoints)
{
    // A level takes 100 points and level 6 is the highest: 99 stays at 0, 250 gives 2, and 5000
    // still gives 6.
    const std::pair<float, int> cases[] = {{0.0f, 0},   {99.0f, 0},  {100.0f, 1}, {250.0f, 2},
                                           {650.0f, 6}, {700.0f, 6}, {5000.0f, 6}};
    for (const auto& c : cases)
    {
        CharacterTraits traits;
        makeAdult(traits);
        RecordingListener listener;
        traits.setListener(&listener);
        addFatiguePoints(traits, c.first);
        EXPECT_EQ(traits.getFatigueLevel(), c.second) << c.first << " points";
        // Integer division: level 1 costs no morale, levels 2 and 3 cost one, and level 6 costs
        // three.
        EXPECT_EQ(traits.getFatigueMoraleEffect(), -(c.second / 2));
        EXPECT_EQ(traits.getMorale(), -(c.second / 2));
        // One call gives at most one notice however many levels it crosses; 250 points go from
        // level 0 to 2 with a single "tired".
        EXPECT_EQ(listener.heard, c.second > 0 ? std::vector<std::string>{"tired"} : std::vector<std::string>{});
    }
}

TEST_F(CharacterTraitsTest, RecoveryLowersFatigueAtTheVitalitysRateButNotBelowZero)
{
    CharacterTraits traits;
    makeAdult(traits, 4, 4, 5);
    // A grown man has no age bonus here, so his base vitality of 5 is also the table row for his
    // recovery.
    const float rate = tables().getVitality(5);
    ASSERT_EQ(traits.getRecoveryRate(), rate);
    RecordingListener listener;
    traits.setListener(&listener);
    addFatiguePoints(traits, 250.0f);

    // 60 points of recovery: back to level 1.
    traits.recoverFatigue(60.0f / (rate * CharacterTraits::kRecoveryScale));
    EXPECT_NEAR(traits.getFatiguePoints(), 190.0f, 0.01f);
    EXPECT_EQ(traits.getFatigueLevel(), 1);
    // Refreshing recovers as much as recoverFatigue would for an amount of 2, which is what the
    // expected value subtracts.
    traits.refresh();
    EXPECT_NEAR(traits.getFatiguePoints(), 190.0f - rate * CharacterTraits::kRecoveryScale * 2.0f, 0.01f);
    traits.recoverFatigue(1.0e6f);
    EXPECT_EQ(traits.getFatiguePoints(), 0.0f);
    // The first "rested" is the fall from level 2 to 1. The second is the fall to 0, and it comes
    // once whether the refresh or the last recovery crosses the border.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"tired", "rested", "rested"}));
}

TEST_F(CharacterTraitsTest, AttributesAreClampedOnlyWhenModified)
{
    CharacterTraits traits;
    makeAdult(traits, 10, 9, 9);
    EXPECT_EQ(traits.getStrength(), 10);
    EXPECT_EQ(traits.getDexterity(), 9);
    EXPECT_EQ(traits.getVitality(), 9);

    // A modifier of morale alone is enough to bring the limit into force for the attributes, so
    // 10, 9 and 9 all become 8.
    traits.addModifier(new TraitModifier(CA_MORALE, 2, ""));
    EXPECT_EQ(traits.getStrength(), 8);
    EXPECT_EQ(traits.getDexterity(), 8);
    EXPECT_EQ(traits.getVitality(), 8);
    EXPECT_EQ(traits.getMorale(), 2);

    traits.addModifier(new TraitModifier(CA_STRENGTH, -12, ""));
    // The modifier is applied before the limit: 9 - 1 = 8. Limiting first would give 8 - 1 = 7. In
    // the same way strength goes 10 - 12 = -2 and ends at 0.
    traits.addModifier(new TraitModifier(CA_VITALITY, -1, ""));
    EXPECT_EQ(traits.getStrength(), 0);
    EXPECT_EQ(traits.getVitality(), 8);
    // The sums themselves are not limited, only the attributes worked out from them.
    EXPECT_EQ(traits.getModifierSum(CA_STRENGTH), -12);
    EXPECT_EQ(traits.sumModifiers(CA_VITALITY), -1);
}

TEST_F(CharacterTraitsTest, VitalityOutsideTheTableRecoversAtTheTablesEdge)
{
    const int rows = tables().getVitalityRowCount();
    CharacterTraits strong;
    makeAdult(strong, 4, 4, rows + 3);
    EXPECT_EQ(strong.getVitality(), rows + 3);
    // The vitality stays above the table and only the lookup is brought back to the last row.
    EXPECT_EQ(strong.getRecoveryRate(), tables().getVitality(rows - 1));

    // A newborn's age bonus takes a vitality of 0 below the table.
    CharacterTraits weak;
    weak.setBaseAttributes(4, 4, 0);
    weak.updateAgeGroup();
    // No modifier has been added, so nothing lifts the value back to 0 and the lookup has to cope
    // with a negative row.
    EXPECT_LT(weak.getVitality(), 0);
    EXPECT_EQ(weak.getRecoveryRate(), tables().getVitality(0));
    // The age bonus counts towards this sum although the list of modifiers is empty.
    EXPECT_EQ(weak.getModifierSum(CA_VITALITY), tables().getAgingRow(0).vitalityBonus);
}

TEST_F(CharacterTraitsTest, SkillsRiseAtMostOneLevelPerCall)
{
    const int maxLevel = tables().getMaxSkillLevel();
    ASSERT_GE(maxLevel, 2);
    CharacterTraits traits;
    // The role matters: a labourer gains no experience, as the end of this test shows.
    traits.setRole(CR_FAMILY);
    RecordingListener listener;
    traits.setListener(&listener);

    traits.setSkillLevel(S_PLANTS, 1);
    // Setting a level puts the experience one point above that level's threshold, so the two agree
    // and the next check does not lower it.
    EXPECT_EQ(traits.getSkill(S_PLANTS).getExperience(), tables().getSkillLevelValue(1) + 1.0f);
    EXPECT_EQ(traits.getSkillLevel(S_PLANTS), 1);

    // Enough experience for every level still raises one level per call.
    traits.addSkillExperience(S_PLANTS, tables().getSkillLevelValue(maxLevel) * 2.0f);
    EXPECT_EQ(traits.getSkillLevel(S_PLANTS), 2);
    // Adding nothing still runs the level check, so experience left over from the call before
    // raises the next level.
    traits.addSkillExperience(S_PLANTS, 0.0f);
    EXPECT_EQ(traits.getSkillLevel(S_PLANTS), 3);
    // More calls than there are levels, to show that the climb stops at the highest one. Progress
    // is 0 there, as no next threshold exists.
    for (int call = 0; call < maxLevel + 2; ++call)
        traits.addSkillExperience(S_PLANTS, 0.0f);
    EXPECT_EQ(traits.getSkillLevel(S_PLANTS), maxLevel);
    EXPECT_EQ(traits.getSkillProgress(S_PLANTS), 0.0f);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.front(), "level 2 2");
    EXPECT_EQ(listener.heard.back(), "level 2 " + std::to_string(maxLevel));
    // Setting level 1 directly was not announced. The notices cover the rises from 2 up to the
    // maximum, which makes maxLevel - 1.
    EXPECT_EQ(listener.heard.size(), static_cast<size_t>(maxLevel - 1));

    // Halfway between levels 0 and 1.
    const float step = tables().getSkillLevelValue(1) - tables().getSkillLevelValue(0);
    traits.addSkillExperience(S_COOKING, step / 2.0f);
    EXPECT_FLOAT_EQ(traits.getSkillProgress(S_COOKING), 0.5f);
    // Experience for S_NONE is ignored without an assertion.
    traits.addSkillExperience(S_NONE, 1000.0f);

    CharacterTraits labourer;
    labourer.setRole(CR_LABOURER);
    labourer.addSkillExperience(S_TILTH, 1.0e6f);
    EXPECT_EQ(labourer.getSkill(S_TILTH).getExperience(), 0.0f);
    EXPECT_EQ(labourer.getSkillLevel(S_TILTH), 0);
    EXPECT_EQ(labourer.getSkillProgress(S_TILTH), 0.0f);
}

TEST_F(CharacterTraitsTest, RollingDrawsAttributesThenSkillsInOrder)
{
    // Each seed is played twice: once through randomizeAttributes, and once by drawing the same
    // numbers by hand in the expected order. A changed order or an extra draw would alter the
    // people that a given seed produces.
    for (uint32_t seed : {1u, 42u, 5489u, 900001u})
        for (bool male : {true, false})
        {
            CharacterTraits traits;
            traits.setMale(male);
            QOR::seedRandom(seed);
            traits.randomizeAttributes();
            // One further raw draw serves as a marker. It matches the one taken below only if both
            // ways used up the same amount of randomness.
            const uint32_t after = QOR::randRaw();

            QOR::seedRandom(seed);
            const auto three = [] { return QOR::randInt(0, 2) + QOR::randInt(0, 2) + QOR::randInt(0, 2); };
            // Three draws of 0 to 2 give 0 to 6. A man adds 2 to strength, a woman adds 2 to
            // dexterity.
            const int strength = three() + (male ? 2 : 0);
            const int dexterity = three() + (male ? 0 : 2);
            // Starts at 4 and adds four draws of 0 or 1, so the base lies between 4 and 8.
            int vitality = 4;
            for (int i = 0; i < 4; ++i)
                vitality += QOR::randInt(0, 1);
            int levels[CharacterTraits::kSkillCount];
            // The skills are drawn last, in the order of their types, with two draws of 0 or 1
            // giving level 0 to 2.
            for (int& level : levels)
                level = QOR::randInt(0, 1) + QOR::randInt(0, 1);
            EXPECT_EQ(QOR::randRaw(), after);

            EXPECT_EQ(traits.getBaseStrength(), strength);
            EXPECT_EQ(traits.getBaseDexterity(), dexterity);
            EXPECT_EQ(traits.getBaseVitality(), vitality);
            for (int type = 0; type < CharacterTraits::kSkillCount; ++type)
            {
                EXPECT_EQ(traits.getSkillLevel(static_cast<SkillType>(type)), levels[type]);
                EXPECT_EQ(traits.getSkill(static_cast<SkillType>(type)).getExperience(),
                          tables().getSkillLevelValue(levels[type]) + 1.0f);
            }
            // The rolled person still has the starting age, whose bonus may pull the vitality
            // below 0; row 0 of the table then applies.
            EXPECT_EQ(traits.getRecoveryRate(), tables().getVitality(std::max(0, traits.getVitality())));
        }
}

TEST_F(CharacterTraitsTest, SeasonEndAgesThroughEveryGroup)
{
    const AgeType groups[] = {A_BABY, A_CHILD, A_YOUTH, A_ADULT, A_MATURE, A_OLD, A_RETIRED};
    for (AgeType group : groups)
    {
        CharacterTraits traits;
        // Looks change on reaching A_YOUTH, and on reaching A_MATURE for the woman used here, so
        // that one case gets a woman and the others a man.
        traits.setMale(group != A_MATURE);
        traits.setHat("hat0");
        traits.setBody("boy1");
        // One year short of the group, so the season end below is the step that crosses into it.
        traits.setAge(tables().getAgeStart(group) - 1);
        traits.setBaseAttributes(4, 4, 6);
        traits.updateAgeGroup();
        const AgeType before = traits.getAgeGroup();
        ASSERT_NE(before, group);
        // Fatigue of level 3 and a vitality modifier are set up so that the season end has
        // something to clear.
        addFatiguePoints(traits, 320.0f);
        traits.addModifier(new TraitModifier(CA_VITALITY, 1, ""));
        RecordingListener listener;
        traits.setListener(&listener);

        traits.growOlder();
        const bool looksChanged = group == A_YOUTH || group == A_MATURE;
        EXPECT_EQ(traits.getAgeGroup(), group);
        EXPECT_EQ(traits.getAge(), tables().getAgeStart(group));
        // The group change is the single notice, so the fatigue is wiped without a "rested".
        EXPECT_EQ(listener.heard,
                  std::vector<std::string>{"group " + std::to_string(group) + (looksChanged ? " looks" : "")});
        EXPECT_EQ(traits.getFatigueLevel(), 0);
        EXPECT_EQ(traits.getFatiguePoints(), 0.0f);
        EXPECT_TRUE(traits.getModifiers().empty());
        // The modifier of 1 is gone and the bonus now comes from the new age's row.
        EXPECT_EQ(traits.getVitality(), 6 + tables().getAgingRow(traits.getAge()).vitalityBonus);
        // Compares two truth values: the child's body must be replaced exactly when the group is
        // A_YOUTH and be kept in the other cases.
        EXPECT_EQ(traits.getBody() == "boy1", group != A_YOUTH) << group;
        EXPECT_EQ(traits.getHat() == "hat0", group != A_MATURE) << group;
        if (group == A_YOUTH)
        {
            EXPECT_TRUE(traits.getBody() == "man1" || traits.getBody() == "man2");
            EXPECT_EQ(traits.getHead(), "mhead1");
        }
        if (group == A_MATURE)
        {
            // Comparing the strings works as a range check because the names have the same length
            // and differ in one digit.
            EXPECT_TRUE(traits.getHat() >= "hat1" && traits.getHat() <= "hat4") << traits.getHat();
        }

        // A year inside the group tells nothing.
        listener.heard.clear();
        traits.growOlder();
        EXPECT_TRUE(listener.heard.empty());
    }
}

TEST_F(CharacterTraitsTest, SetAgeGroupTakesTheGroupsFirstAge)
{
    // The group and isChild are right straight after the setter, without a call to updateAgeGroup.
    CharacterTraits traits;
    traits.setAgeGroup(A_OLD);
    EXPECT_EQ(traits.getAge(), tables().getAgeStart(A_OLD));
    EXPECT_FALSE(traits.isChild());
    traits.setAgeGroup(A_CHILD);
    EXPECT_TRUE(traits.isChild());
}

TEST_F(CharacterTraitsTest, ScenarioPersonWithEverything)
{
    CharacterTraits traits;
    // The sixth looks attribute, f, gives the clothes. The letters used as names carry no meaning;
    // the place decides.
    readPerson(traits,
               std::string(kPersonHead) +
                   "<looks a=\"woman1\" b=\"fhead1\" c=\"hair2\" d=\"hat3\" e=\"color3\" f=\"blue\"/>"
                   "<attribs s=\"3\" d=\"5\" v=\"7\"/>"
                   "<skills><skill type=\"S_COOKING\" level=\"2\"/><skill type=\"S_PLANTS\" level=\"1\"/></skills>"
                   "<starving>3</starving>");
    EXPECT_EQ(traits.getName(), "Ann");
    EXPECT_EQ(traits.getRole(), CR_FAMILY);
    EXPECT_FALSE(traits.isMale());
    EXPECT_TRUE(traits.hasPartner());
    EXPECT_EQ(traits.getAgeGroup(), A_ADULT);
    EXPECT_EQ(traits.getAge(), tables().getAgeStart(A_ADULT));
    EXPECT_EQ(traits.getBody(), "woman1");
    EXPECT_EQ(traits.getHead(), "fhead1");
    EXPECT_EQ(traits.getHair(), "hair2");
    EXPECT_EQ(traits.getHat(), "hat3");
    EXPECT_EQ(traits.getHairColour(), "color3");
    EXPECT_EQ(traits.getClothes(), "blue");
    EXPECT_EQ(traits.getBaseStrength(), 3);
    EXPECT_EQ(traits.getBaseDexterity(), 5);
    EXPECT_EQ(traits.getBaseVitality(), 7);
    EXPECT_EQ(traits.getSkillLevel(S_COOKING), 2);
    EXPECT_EQ(traits.getSkillLevel(S_PLANTS), 1);
    // With the attributes given nothing is rolled, so a skill that is not listed stays at 0.
    EXPECT_EQ(traits.getSkillLevel(S_TILTH), 0);
    EXPECT_EQ(traits.getHungrySeasons(), 3);
    // Three hungry seasons are kept as read, but their cost to morale stops at 2.
    EXPECT_EQ(traits.getMorale(), -2);
}

TEST_F(CharacterTraitsTest, ScenarioPersonWithoutAttribsIsRolledAndItsSkillsOverride)
{
    const uint32_t seed = 77u;
    QOR::seedRandom(seed);
    CharacterTraits rolled;
    // Sex is set before the roll because it decides where the bonus of 2 goes, and it must match
    // the false in the person's head.
    rolled.setMale(false);
    rolled.randomizeAttributes();

    QOR::seedRandom(seed);
    CharacterTraits traits;
    // Reading starts from the same seed, so equal attributes show both that the person is rolled
    // and that reading draws no random number beforehand.
    readPerson(traits, std::string(kPersonHead) + kLooks + "<skills><skill type=\"S_ANIMALS\" level=\"3\"/></skills>");
    EXPECT_EQ(traits.getBaseStrength(), rolled.getBaseStrength());
    EXPECT_EQ(traits.getBaseDexterity(), rolled.getBaseDexterity());
    EXPECT_EQ(traits.getBaseVitality(), rolled.getBaseVitality());
    EXPECT_EQ(traits.getSkillLevel(S_TILTH), rolled.getSkillLevel(S_TILTH));
    // The listed level replaces the rolled one, while S_TILTH above keeps what the roll gave.
    EXPECT_EQ(traits.getSkillLevel(S_ANIMALS), 3);
    EXPECT_EQ(traits.getClothes(), "");
    EXPECT_EQ(traits.getHungrySeasons(), 0);
}

TEST_F(CharacterTraitsTest, MalformedScenarioPersonNamesThePersonAndTheFile)
{
    const std::string file = mDir + "/person.xml";
    // A body paired with the whole expected message. The bodies grow from case to case, so a fault
    // is met after the sections before it have been read. The name is in the message once it is
    // known, and the file is in it even when it is not.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Bad person \"(unnamed)\" in " + file + ": no element for the name"},
        {"<name>Bob</name><role>CR_FAMILY</role><male>true</male>",
         "Bad person \"Bob\" in " + file + ": no element for the age group"},
        {std::string(kPersonHead), "Bad person \"Ann\" in " + file + ": no element for the looks"},
        {std::string(kPersonHead) + "<looks a=\"woman1\" b=\"fhead1\" c=\"hair2\" d=\"hat0\"/>",
         "Bad person \"Ann\" in " + file + ": the looks need 5 attributes, found 4"},
        {std::string(kPersonHead) + kLooks + "<attribs s=\"3\" d=\"5\"/>",
         "Bad person \"Ann\" in " + file + ": \"attribs\" needs 3 attributes, found 2"},
        {std::string(kPersonHead) + kLooks +
             "<attribs s=\"3\" d=\"5\" v=\"4\"/><skills><skill type=\"S_TILTH\"/></skills>",
         "Bad person \"Ann\" in " + file + ": a skill of \"skills\" needs a type and a level"},
        {std::string(kPersonHead) + kLooks + "<skills><skill type=\"S_TILTH\" level=\"6\"/></skills>",
         "Bad person \"Ann\" in " + file + ": skill level 6 is not within 0 to 5"},
        {std::string(kPersonHead) + kLooks + "<skills><skill type=\"S_TILTH\" level=\"-1\"/></skills>",
         "Bad person \"Ann\" in " + file + ": skill level -1 is not within 0 to 5"},
        {"<name>Cy</name><role>CR_FAMILY</role><male>true</male><age>A_TEEN</age>",
         "Bad person \"Cy\" in " + file + ": Unknown enum name: A_TEEN"},
    };
    for (const auto& c : cases)
    {
        CharacterTraits traits;
        // The full text is compared, so rewording a message in the reader has to be followed here.
        EXPECT_QOR_EXCEPTION(readPerson(traits, c.first), c.second);
    }
}

namespace
{

template <class OArchive>
std::string saveTraits(const CharacterTraits& traits)
{
    std::ostringstream out;
    {
        // The archive lives in a scope of its own because an XML archive writes its closing tags
        // when it is destroyed; reading the stream earlier would give an incomplete document.
        OArchive archive(out);
        archive << boost::serialization::make_nvp("traits", traits);
    }
    return out.str();
}

template <class IArchive>
void loadTraits(const std::string& text, CharacterTraits& traits)
{
    std::istringstream in(text);
    IArchive archive(in);
    archive >> boost::serialization::make_nvp("traits", traits);
}

} // namespace

TEST_F(CharacterTraitsTest, SavedTraitsLoadTheSame)
{
    CharacterTraits saved;
    saved.setName("Tom");
    saved.setRole(CR_SERVANT);
    saved.setMale(true);
    saved.setBody("man2");
    saved.setHead("mhead1");
    saved.setHair("hair3");
    saved.setHat("hat2");
    saved.setHairColour("color1");
    saved.setClothes("green");
    saved.setAgeGroup(A_MATURE);
    // Two years on from the group's first age, so a loader that restored the group alone would
    // come back with the wrong age.
    saved.setAge(saved.getAge() + 2);
    saved.setBaseAttributes(6, 3, 7);
    saved.setEnvironmentMorale(2);
    // Done before the modifier is added, since a season end would remove it. It also adds a year,
    // which is why the age is compared with saved.getAge() below.
    saved.growOlder(); // one hungry season
    saved.setSkillLevel(S_ANIMALS, 2);
    saved.setRole(CR_SERVANT);
    saved.addSkillExperience(S_ANIMALS, 17.5f);
    saved.getTags() = {T_HARDWORKER, T_FISHERMAN};
    // Hunger and the modifier are set so that the check can see they are absent after loading.
    saved.setHunger(4);
    saved.addModifier(new TraitModifier(CA_MORALE, 2, ""));

    // Shared by both archive kinds so that they are held to the same result.
    const auto check = [this, &saved](const CharacterTraits& loaded) {
        EXPECT_EQ(loaded.getName(), "Tom");
        EXPECT_EQ(loaded.getRole(), CR_SERVANT);
        EXPECT_TRUE(loaded.isMale());
        EXPECT_EQ(loaded.getBody(), "man2");
        EXPECT_EQ(loaded.getHead(), "mhead1");
        EXPECT_EQ(loaded.getHair(), "hair3");
        EXPECT_EQ(loaded.getHat(), "hat2");
        EXPECT_EQ(loaded.getHairColour(), "color1");
        EXPECT_EQ(loaded.getAge(), saved.getAge());
        EXPECT_EQ(loaded.getAgeGroup(), A_MATURE);
        EXPECT_EQ(loaded.getBaseStrength(), 6);
        EXPECT_EQ(loaded.getBaseDexterity(), 3);
        EXPECT_EQ(loaded.getBaseVitality(), 7);
        EXPECT_EQ(loaded.getHungrySeasons(), 1);
        EXPECT_EQ(loaded.getEnvironmentMorale(), 2);
        for (int type = 0; type < CharacterTraits::kSkillCount; ++type)
        {
            const SkillType skill = static_cast<SkillType>(type);
            EXPECT_EQ(loaded.getSkill(skill).getType(), skill);
            EXPECT_EQ(loaded.getSkill(skill).getLevel(), saved.getSkill(skill).getLevel());
            EXPECT_EQ(loaded.getSkill(skill).getExperience(), saved.getSkill(skill).getExperience());
        }
        EXPECT_EQ(loaded.getTags(), (std::vector<int>{T_HARDWORKER, T_FISHERMAN}));
        // Neither the season's state nor the modifiers are kept.
        EXPECT_EQ(loaded.getHunger(), 0);
        EXPECT_TRUE(loaded.getModifiers().empty());
        // Environment 2 less one for the hungry season. The hunger of 4 and the modifier of 2
        // would show here if they had been saved.
        EXPECT_EQ(loaded.getMorale(), 2 - 1);
        // Effective vitality is worked out again on loading, from the saved base and age.
        EXPECT_EQ(loaded.getVitality(), 7 + tables().getAgingRow(saved.getAge()).vitalityBonus);
    };

    CharacterTraits fromText;
    // Written by the plain Boost archive and read by the checked one, so both have to agree on the
    // text format.
    loadTraits<Game::CheckedTextIArchive>(saveTraits<boost::archive::text_oarchive>(saved), fromText);
    check(fromText);
    EXPECT_EQ(fromText.getClothes(), "green");

    CharacterTraits fromXml;
    const std::string xml = saveTraits<boost::archive::xml_oarchive>(saved);
    // The element names are part of the saved format, so renaming one fails here. Two are searched
    // without their closing bracket because attributes may follow the name.
    for (const char* field :
         {"<sex>", "<lived>", "<str>", "<dex>", "<vit>", "<starving>", "<env>", "<skill ", "<exp>", "<lvl>", "<tags"})
        EXPECT_NE(xml.find(field), std::string::npos) << field;
    loadTraits<boost::archive::xml_iarchive>(xml, fromXml);
    check(fromXml);
    EXPECT_EQ(fromXml.getClothes(), "green");
}

namespace
{
// A text archive written before the clothes were saved: class version 0,
// and the partner flag follows the hair colour at once. The tags are a
// list of an enumeration: its class information (no tracking, version 0)
// comes before its count.
const std::string kFirstVersionArchive = "22 serialization::archive 18 0 0 3 Tom 2 1 4 man2 6 mhead1 5 hair3 4 hat2 "
                                         "6 color1 1 33 6 3 7 1 2 "
                                         "0 0 0 1.010000000e+02 1 1 0.000000000e+00 0 2 0.000000000e+00 0 "
                                         "3 3.185000000e+02 2 4 0.000000000e+00 0 "
                                         "0 0 2 0 1 2";
} // namespace

TEST_F(CharacterTraitsTest, ArchiveOfTheFirstVersionLoadsWithoutClothes)
{
    const std::string& archive = kFirstVersionArchive;
    CharacterTraits traits;
    // Version 0 has no field for the clothes, so loading must clear this value itself instead of
    // leaving it as it was.
    traits.setClothes("left over");
    loadTraits<Game::CheckedTextIArchive>(archive, traits);
    EXPECT_EQ(traits.getName(), "Tom");
    EXPECT_EQ(traits.getRole(), CR_SERVANT);
    EXPECT_EQ(traits.getHairColour(), "color1");
    EXPECT_EQ(traits.getClothes(), "");
    EXPECT_TRUE(traits.hasPartner());
    EXPECT_EQ(traits.getAge(), 33);
    // The archive holds the age of 33 but no group, which has to be looked up in the ageing table.
    EXPECT_EQ(traits.getAgeGroup(), tables().getAgingRow(33).ageType);
    EXPECT_EQ(traits.getBaseStrength(), 6);
    EXPECT_EQ(traits.getBaseDexterity(), 3);
    EXPECT_EQ(traits.getBaseVitality(), 7);
    EXPECT_EQ(traits.getHungrySeasons(), 1);
    EXPECT_EQ(traits.getEnvironmentMorale(), 2);
    EXPECT_EQ(traits.getSkillLevel(S_TILTH), 1);
    EXPECT_EQ(traits.getSkill(S_TILTH).getExperience(), 101.0f);
    EXPECT_EQ(traits.getSkillLevel(S_ANIMALS), 2);
    EXPECT_EQ(traits.getSkill(S_ANIMALS).getExperience(), 318.5f);
    EXPECT_EQ(traits.getTags(), (std::vector<int>{T_HARDWORKER, T_FISHERMAN}));
}

TEST_F(CharacterTraitsTest, EverySkillLevelTheRuleTablesHaveIsSavedAndReadBack)
{
    const int maxLevel = tables().getMaxSkillLevel();
    // The tables must go beyond L_MASTER, or the loop would not reach the higher levels this test
    // is meant to cover.
    ASSERT_GT(maxLevel, L_MASTER);
    for (int level = 0; level <= maxLevel; ++level)
    {
        SCOPED_TRACE(level);
        CharacterTraits traits;
        traits.setName("Tom");
        traits.setRole(CR_FAMILY);
        traits.setSkillLevel(S_ANIMALS, level);
        // Moves the experience off the value setSkillLevel gives, so a loader that derived it from
        // the level instead of reading it would be caught.
        traits.getSkill(S_ANIMALS).setExperience(traits.getSkill(S_ANIMALS).getExperience() + 5.5f);
        CharacterTraits back;
        ASSERT_NO_THROW(loadTraits<Game::CheckedTextIArchive>(saveTraits<boost::archive::text_oarchive>(traits), back));
        EXPECT_EQ(back.getSkillLevel(S_ANIMALS), level);
        EXPECT_EQ(back.getSkill(S_ANIMALS).getExperience(), traits.getSkill(S_ANIMALS).getExperience());
    }
}

TEST_F(CharacterTraitsTest, ASavedPersonNoneCouldBeIsRefusedAndAnUnknownRoleIsUnset)
{
    // Returns a copy of the early archive with the first match of a piece replaced. A piece that
    // is not found fails the test and gives the text back unaltered.
    const auto altered = [](const std::string& from, const std::string& to) {
        std::string text = kFirstVersionArchive;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Pairs an archive altered in one place with the exact refusal. In a skill the type is
    // followed by the experience and then the level, so "3.185000000e+02 2" with its 2 changed to
    // 6 alters the level alone.
    struct Case
    {
        const char* what;
        std::string archive;
        const char* refusal;
    };
    const Case cases[] = {
        {"a skill level above the rule tables'", altered("3.185000000e+02 2", "3.185000000e+02 6"),
         "Bad saved skill: level 6"},
        {"a negative skill level", altered("3.185000000e+02 2", "3.185000000e+02 -1"), "Bad saved skill: level -1"},
        {"a skill in another's slot", altered("3 3.185000000e+02", "2 3.185000000e+02"),
         "Bad saved skill: type 2 in the slot of 3"},
        {"negative experience", altered("1.010000000e+02", "-1.0e+00"), "Bad saved skill: experience -1.000000"},
        {"an unknown tag", altered("0 0 2 0 1 2", "0 0 2 0 1 9"), "Bad saved person \"Tom\": tag 9"},
        {"a negative age", altered("1 33 6", "1 -4 6"), "Bad saved person \"Tom\": age -4, hungry seasons 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CharacterTraits traits;
        // The message is compared as a whole, so a case that is refused for a different reason
        // than the intended one fails too.
        EXPECT_EQ(OrvalenTest::qorMessage([&] { loadTraits<Game::CheckedTextIArchive>(c.archive, traits); }),
                  c.refusal);
    }

    CharacterTraits traits;
    // In "3 Tom 2 1" the 2 is the role. The unknown role 9 is replaced by CR_UNSET and the person
    // still loads, unlike the cases above, which are refused.
    loadTraits<Game::CheckedTextIArchive>(altered("3 Tom 2 1", "3 Tom 9 1"), traits);
    EXPECT_EQ(traits.getRole(), CR_UNSET);
}
