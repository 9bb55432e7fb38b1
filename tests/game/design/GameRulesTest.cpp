/*
 * Tests the numeric and random rules of the game: prices, yields, quality shares, food effects,
 * dice, the coop timer, and the choice of names and looks. For a random rule, a test seeds the
 * generator, runs the rule, then seeds it again and replays by hand the draws the rule should
 * make; both the answer and the generator's next output must agree. A draw added, dropped or moved
 * in a rule therefore fails here even if its results still look plausible. Rules that need design
 * data read it from the fixture's GameDesignData, which must be loaded before they are called.
 */
#include "game/design/GameRules.h"

#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/design/DesignDbFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <tuple>

using namespace Game;

namespace
{

// Fixed seeds keep the tests repeatable; several are used so that a wrong replay does not pass by
// a lucky draw.
const uint32_t kSeeds[] = {1u, 77u, 5489u, 123456u, 900001u};

/** Seeds the generator, runs the draws and answers the generator's next raw
    output. A rule and a hand-written replay of the draws it should make
    leave the same next output only when they drew equally often. */
uint32_t nextRawAfter(uint32_t seed, const std::function<void()>& draws)
{
    // Seeding on every call makes calls independent of each other, so two of them can stand in one
    // EXPECT_EQ, whose arguments may be evaluated in either order.
    QOR::seedRandom(seed);
    draws();
    // This is itself a draw, so code that needs a known generator state afterwards has to seed
    // again.
    return QOR::randRaw();
}

/// A spreadsheet row; the "#" cell ends a table block.
using Row = std::vector<std::string>;

// Wraps the rows in one worksheet of a spreadsheet XML document. Cell text goes in unescaped, so
// it must not contain "<" or "&". Numbers are written as String cells too.
std::string workbookXml(const std::vector<Row>& rows)
{
    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<ss:Worksheet ss:Name=\"rules\"><ss:Table>\n";
    for (const Row& row : rows)
    {
        xml += "<ss:Row>";
        for (const std::string& cell : row)
            xml += "<ss:Cell><ss:Data ss:Type=\"String\">" + cell + "</ss:Data></ss:Cell>";
        xml += "</ss:Row>\n";
    }
    return xml + "</ss:Table></ss:Worksheet>\n</ss:Workbook>\n";
}

/// The rule tables the prices, yields and quality shares are read from.
const std::vector<Row> kRuleRows = {
    {"table:", "livestock"},
    {"level", "price %", "revenue %"},
    {"0", "100", "50"},
    {"1", "150", "125"},
    {"2", "75", "110", "#"},
    {"table:", "weather effect"},
    {"weather", "factor"},
    {"W_SUNNY", "0.81"},
    {"W_RAINY", "0.25", "#"},
    // Quarters up to 1, thirds of the first three levels from 2 to 3, then
    // everything in the best level at 4.
    {"table:", "quality effects"},
    {"quality", "q0", "q1", "q2", "q3"},
    {"0", "1", "1", "1", "1"},
    {"1", "1", "1", "1", "1"},
    {"2", "1", "1", "1", "0"},
    {"3", "1", "1", "1", "0"},
    {"4", "0", "0", "0", "1", "#"},
};

// Leaves the yield info unset, so the result also serves as the content without a yield in the
// tests of that case.
std::unique_ptr<ContentTypeInfo> makeContent(const std::string& name, int home, int price, int revenue)
{
    std::unique_ptr<ContentTypeInfo> content(new ContentTypeInfo);
    content->name = name;
    content->home = home;
    content->price = price;
    content->revenue = revenue;
    return content;
}

// The prices are factors on the revenue of 10: discounted it gives 7.5 before cutting, with the
// bonus 15. The three weights are what the yield and fitness tests vary.
std::unique_ptr<ContentTypeInfo> makeCrop(int fitnessWeight, int weatherWeight, float workWeight)
{
    std::unique_ptr<ContentTypeInfo> crop = makeContent("wheat", TC_FIELD, 30, 10);
    crop->yieldInfo.reset(new YieldInfo);
    crop->yieldInfo->fitnessWeight = fitnessWeight;
    crop->yieldInfo->weatherWeight = weatherWeight;
    crop->yieldInfo->workWeight = workWeight;
    crop->yieldInfo->discountPrice = 0.75f;
    crop->yieldInfo->bonusPrice = 1.5f;
    return crop;
}

/// Design data holding only the test's rule tables.
class GameRulesTest : public DesignTest::DesignFilesFixture
{
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called explicitly, and before
        // writeFile, which belongs to that fixture.
        DesignFilesFixture::SetUp();
        GameEnums::init();
        mData.loadRuleTables(writeFile("rules.xml", workbookXml(kRuleRows)));
    }

    // Starts from an empty map on every call, so counts of an earlier distribution cannot add up
    // with the new ones.
    std::map<int, int> distribute(float quality, int count)
    {
        std::map<int, int> counts;
        GameRules::distributeQuality(quality, count, counts);
        return counts;
    }

    // The rules take no design data as an argument. They find this object because constructing it
    // makes it the single instance.
    GameDesignData mData;
};

/// Language texts with names: three men's names in English, two in German,
/// and women's name counts that cannot be drawn from.
class GameRulesNames : public DesignTest::DesignFilesFixture
{
protected:
    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        mLanguage.load(writeFile("language.tmx", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header/><body>
  <tu tuid="_language"><tuv xml:lang="EN-UK"><seg>English</seg></tuv><tuv xml:lang="DE"><seg>Deutsch</seg></tuv>
    <tuv xml:lang="FR"><seg>Francais</seg></tuv><tuv xml:lang="IT"><seg>Italiano</seg></tuv>
    <tuv xml:lang="ES"><seg>Espanol</seg></tuv><tuv xml:lang="NL"><seg>Nederlands</seg></tuv></tu>
  <tu tuid="name/male/count"><tuv xml:lang="EN-UK"><seg>3</seg></tuv><tuv xml:lang="DE"><seg>2</seg></tuv></tu>
  <tu tuid="name/male/1"><tuv xml:lang="EN-UK"><seg>Tom</seg></tuv><tuv xml:lang="DE"><seg>Hans</seg></tuv></tu>
  <tu tuid="name/male/2"><tuv xml:lang="EN-UK"><seg>Will</seg></tuv><tuv xml:lang="DE"><seg>Karl</seg></tuv></tu>
  <tu tuid="name/male/3"><tuv xml:lang="EN-UK"><seg>Ned</seg></tuv></tu>
  <tu tuid="name/female/count"><tuv xml:lang="DE"><seg>0</seg></tuv><tuv xml:lang="FR"><seg>none</seg></tuv>
    <tuv xml:lang="IT"><seg>3000000000</seg></tuv><tuv xml:lang="ES"><seg>4294967297</seg></tuv>
    <tuv xml:lang="NL"><seg>99999999999999999999</seg></tuv></tu>
</body></tmx>
)xml"),
                       "");
        // The tests that switch languages call this again; the others rely on English with its
        // three names.
        mLanguage.setLanguage("EN-UK");
    }

    /// The name the rule should give for a draw of 1..count.
    std::string replayName(int count)
    {
        // Makes exactly one draw and reads the name in the language currently set, so the count
        // passed in has to fit that language.
        return translate(mLanguage, "name/male/" + std::to_string(QOR::randInt(1, count)));
    }

    Language mLanguage;
};

} // namespace

TEST(GameRulesCurves, RoundNicely)
{
    // Below 10 a number stays as it is, negative ones included. From 10 to 99 it goes to the
    // nearest multiple of five (12 to 10, 13 to 15), and from 100 on to the nearest ten with
    // halves going up (1235 to 1240). 2147483645 would round to 2147483650, which an int cannot
    // hold.
    const std::pair<int, int> cases[] = {
        {9, 9},
        {-7, -7},
        {10, 10},
        {12, 10},
        {13, 15},
        {15, 15},
        {97, 95},
        {98, 100},
        {99, 100},
        {100, 100},
        {104, 100},
        {105, 110},
        {1234, 1230},
        {1235, 1240},
        // At the top of the int range rounding up stops at the last multiple of ten.
        {2147483634, 2147483630},
        {2147483635, 2147483640},
        {2147483644, 2147483640},
        {2147483645, 2147483640},
        {std::numeric_limits<int>::max(), 2147483640},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::roundNicely(c.first), c.second) << c.first;
}

TEST(GameRulesCurves, BonusStepsAndMoraleFactor)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The first step comes at 100 and the second at 125; counting on by 25, 225 gives (225 - 100)
    // / 25 + 1 = 6, the cap. The huge, infinite and NaN inputs matter because converting a float
    // to an int it does not fit in is undefined, so limits must apply before any conversion.
    const std::pair<float, int>
        steps
            [] =
                {
                    {0.0f, 0},      {75.0f, 0},  {99.9f, 0},         {100.0f, 1}, {124.9f, 1},
                    {125.0f, 2},    {225.0f, 6}, {500.0f, 6},        {1e12f, 6},  {infinity, 6},
                    {-infinity, 0}, {-1e12f, 0}, {std::nanf(""), 0}, // NaN is not above the threshold
                };
    for (const auto& c : steps)
        EXPECT_EQ(GameRules::bonusSteps(c.first), c.second) << c.first;

    // Not a ramp: only the two extremes leave the middle.
    const std::pair<int, float> morale[] = {{-8, 0.0f}, {-6, 0.0f}, {-5, 0.5f}, {0, 0.5f},
                                            {5, 0.5f},  {6, 1.0f},  {9, 1.0f}};
    // The factor is 0 up to -6, 0.5 from -5 to 5 and 1 from 6 on.
    for (const auto& c : morale)
        EXPECT_EQ(GameRules::moraleFactor(c.first), c.second) << c.first;
}

TEST(GameRulesCurves, AverageLevelOfGradeCounts)
{
    // Element i counts the items of grade i, and the average is cut to a whole grade: one item
    // each of grades 0 and 5 gives 5 / 2 = 2, and two of grade 1 with one of grade 2 give 4 / 3 =
    // 1. All zeros would divide by zero, hence the fixed answer.
    const std::pair<std::array<int, 6>, int> cases[] = {
        {{{0, 0, 0, 0, 0, 0}}, 5}, // nothing graded counts as the worst grade
        {{{1, 0, 0, 0, 0, 1}}, 2}, {{{0, 2, 1, 0, 0, 0}}, 1}, {{{4, 0, 0, 0, 0, 0}}, 0}, {{{0, 0, 0, 0, 0, 3}}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::averageLevel(c.first), c.second);
}

TEST(GameRulesCurves, AnimalSkill)
{
    // level: bonus, divisor
    const std::tuple<int, int, float> cases[] = {
        {-1, 0, 0.0f}, {0, 2, 6.0f}, {1, 2, 4.0f}, {2, 1, 3.0f}, {3, 1, 2.0f}, {4, 0, 0.0f},
    };
    // Levels run from 0 to 3. Outside them both values are 0, so a caller must know its level is
    // in range before dividing by the divisor.
    for (const auto& c : cases)
    {
        EXPECT_EQ(GameRules::animalSkillBonus(std::get<0>(c)), std::get<1>(c)) << std::get<0>(c);
        EXPECT_EQ(GameRules::animalSkillDivisor(std::get<0>(c)), std::get<2>(c)) << std::get<0>(c);
    }
}

TEST(GameRulesDraws, DiceDrawInAFixedNumberAndOrder)
{
    for (uint32_t seed : kSeeds)
    {
        // rollD4Sum(n) draws n + 1 times; below 0 it draws nothing.
        for (int n : {-3, -1, 0, 1, 4})
        {
            int rolled = 0;
            int expected = 0;
            const uint32_t afterRule = nextRawAfter(seed, [&] { rolled = GameRules::rollD4Sum(n); });
            const uint32_t afterReplay = nextRawAfter(seed, [&] {
                // The bound is inclusive: n = 0 rolls one die and n = 4 rolls five, while for -1
                // the loop does not run and the sum stays 0.
                for (int i = 0; i <= n; ++i)
                    expected += QOR::randInt(1, 4);
            });
            EXPECT_EQ(rolled, expected) << n;
            EXPECT_EQ(afterRule, afterReplay) << "draws of rollD4Sum(" << n << ")";
        }

        // Two dice, whatever the flag says.
        const int set = 1;
        const int clear = 0;
        // The null pointer is included because the rule must not depend on the flag, not even by
        // reading it.
        for (const int* flag : {&set, &clear, static_cast<const int*>(nullptr)})
        {
            bool answer = false;
            bool expected = false;
            const uint32_t afterRule = nextRawAfter(seed, [&] { answer = GameRules::rollTwoDice(flag); });
            const uint32_t afterReplay = nextRawAfter(seed, [&] {
                const int first = QOR::randInt(1, 6);
                const int sum = first + QOR::randInt(1, 6);
                // Sums from 5 to 9 succeed, which are 24 of the 36 combinations, or two in three.
                expected = sum >= 5 && sum <= 9;
            });
            EXPECT_EQ(answer, expected);
            EXPECT_EQ(afterRule, afterReplay);
        }

        float percent = 0.0f;
        float expectedPercent = 0.0f;
        // The draw r lies in 0 to 1, so (r + 1) * 50 spans 50 to 100. The upper end must stay
        // excluded.
        EXPECT_EQ(nextRawAfter(seed, [&] { percent = GameRules::randomPercent50To100(); }),
                  nextRawAfter(seed, [&] { expectedPercent = (QOR::rand01() + 1.0f) * 50.0f; }));
        EXPECT_EQ(percent, expectedPercent);
        EXPECT_GE(percent, 50.0f);
        EXPECT_LT(percent, 100.0f);
    }

    // Both answers of the dice occur.
    std::set<bool> answers;
    // The replay above would also pass if every seed happened to give the same answer; fifty rolls
    // in a row must show both.
    QOR::seedRandom(3);
    for (int i = 0; i < 50; ++i)
        answers.insert(GameRules::rollTwoDice(nullptr));
    EXPECT_EQ(answers.size(), 2u);
}

TEST(GameRulesDraws, PercentStaysBelowAHundredForTheTopDraw)
{
    // The first output after this seed lies 17 below 2^32, the top of the generator's range.
    const uint32_t topSeed = 14784396u;
    // With r this close to 1, r + 1 rounds to 2 in single precision and the product would be
    // exactly 100. The rule has to answer the largest float below 100 instead, which nextafter
    // supplies.
    float percent = 0.0f;
    EXPECT_EQ(nextRawAfter(topSeed, [&] { percent = GameRules::randomPercent50To100(); }),
              nextRawAfter(topSeed, [] { EXPECT_GT(QOR::rand01(), 0.9999999f); }));
    EXPECT_LT(percent, 100.0f);
    EXPECT_EQ(percent, std::nextafter(100.0f, 0.0f));
}

TEST(GameRulesDraws, BrokenEggsTossOneCoinMoreThanTheKeepersDexterity)
{
    // dexterity, coins per egg (0: no draw, no egg breaks)
    const std::pair<int, int> keepers[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {7, 0}};
    const int eggs = 6;
    for (uint32_t seed : kSeeds)
        for (const auto& keeper : keepers)
        {
            std::vector<bool> broken;
            // No real count is negative, so a rule that never sets the result cannot match by
            // accident.
            int brokenCount = -1;
            std::vector<bool> expected;
            int expectedCount = 0;
            const uint32_t afterRule =
                nextRawAfter(seed, [&] { brokenCount = GameRules::rollBrokenEggs(keeper.first, eggs, broken); });
            const uint32_t afterReplay = nextRawAfter(seed, [&] {
                for (int egg = 0; egg < eggs; ++egg)
                {
                    // An egg breaks when none of its coins shows a 1: a chance of 1/2 at dexterity
                    // 0, 1/4 at 1 and 1/8 at 2. Starting at 1 when no coin is tossed keeps the egg
                    // whole without a draw.
                    int heads = keeper.second == 0 ? 1 : 0;
                    for (int coin = 0; coin < keeper.second; ++coin)
                        heads += QOR::randInt(0, 1);
                    expected.push_back(heads == 0);
                    expectedCount += heads == 0 ? 1 : 0;
                }
            });
            EXPECT_EQ(broken, expected) << "dexterity " << keeper.first;
            EXPECT_EQ(brokenCount, expectedCount) << "dexterity " << keeper.first;
            EXPECT_EQ(afterRule, afterReplay) << "dexterity " << keeper.first;
        }

    // A clumsy keeper breaks about half the eggs.
    QOR::seedRandom(11);
    std::vector<bool> many;
    // About 1000 broken eggs are expected, with a standard deviation near 22, so the bounds of 900
    // and 1100 leave more than four deviations on either side.
    const int brokenOfMany = GameRules::rollBrokenEggs(0, 2000, many);
    EXPECT_EQ(many.size(), 2000u);
    EXPECT_GT(brokenOfMany, 900);
    EXPECT_LT(brokenOfMany, 1100);

    // The rule fills the vector itself and insists that it comes in empty; leftovers would shift
    // which egg an entry stands for.
    std::vector<bool> used(1, false);
    EXPECT_ASSERTION(GameRules::rollBrokenEggs(0, 1, used), "brokenEggs.empty()");
}

TEST(GameRulesCoopTimer, FiresEveryTwoHundredFiftyActiveSteps)
{
    CoopTimer timer;
    bool secondFlag = false;
    int updates = 0;
    std::vector<int> firedAt;
    const std::function<void()> update = [&] {
        ++updates;
        // Notes the step count as seen from inside the update. It must still be the full period
        // there, which shows that the timer is reset only after the callback.
        firedAt.push_back(timer.getSteps());
    };

    // An inactive coop's clock stands still and draws nothing.
    const uint32_t fresh = nextRawAfter(5, [] {});
    QOR::seedRandom(5);
    for (int i = 0; i < 1000; ++i)
        GameRules::updateCoopTimer(timer, false, secondFlag, update);
    EXPECT_EQ(timer.getSteps(), 0);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(QOR::randRaw(), fresh);

    // 2500 steps of 0.04 s are 100 s: exactly ten updates, each on the 250th step.
    for (int i = 0; i < 2500; ++i)
    {
        GameRules::updateCoopTimer(timer, true, secondFlag, update);
        // Index 124 is the 125th step, half a period: 125 * 0.04 s = 5 s.
        if (i == 124)
        {
            EXPECT_FLOAT_EQ(timer.getSeconds(), 5.0f);
        }
    }
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(firedAt, std::vector<int>(10, CoopTimer::kStepsPerPeriod));
    // The 2500th step completes the tenth period, so the timer ends at zero with nothing carried
    // over.
    EXPECT_EQ(timer.getSteps(), 0);
}

TEST(GameRulesCoopTimer, SecondFlagDrawsTwiceAfterTheUpdate)
{
    for (uint32_t seed : kSeeds)
    {
        CoopTimer timer;
        bool secondFlag = false;
        int updateDraw = -1;
        // The update raises the flag; the draws follow in the same step.
        const std::function<void()> update = [&] {
            // Drawing inside the callback makes the order visible: if the rule drew for the second
            // flag before the update, this number would come from a later output.
            updateDraw = QOR::randInt(0, 100);
            secondFlag = true;
        };
        const uint32_t afterRule = nextRawAfter(seed, [&] {
            // Exactly one period, so the update runs once, on the last step.
            for (int i = 0; i < CoopTimer::kStepsPerPeriod; ++i)
                GameRules::updateCoopTimer(timer, true, secondFlag, update);
        });
        int expectedDraw = -1;
        // The results of the two extra draws are thrown away, since only the generator's position
        // after them is compared. Without them the rule would be seen to read the flag before the
        // update raised it.
        const uint32_t afterReplay = nextRawAfter(seed, [&] {
            expectedDraw = QOR::randInt(0, 100);
            QOR::randInt(0, 3);
            QOR::randInt(0, 3);
        });
        EXPECT_EQ(updateDraw, expectedDraw) << "the update draws first";
        EXPECT_EQ(afterRule, afterReplay);
    }
}

TEST_F(GameRulesTest, ProductRevenueByGrade)
{
    const std::unique_ptr<ContentTypeInfo> crop = makeCrop(0, 0, 0.0f);
    // Only grades 1 and 3 change the revenue of 10: grade 1 takes the discount factor, 10 * 0.75 =
    // 7.5 cut to 7, and grade 3 the bonus factor, 10 * 1.5 = 15.
    const std::pair<int, int> grades[] = {{0, 10}, {1, 7}, {2, 10}, {3, 15}, {4, 10}};
    for (const auto& grade : grades)
        EXPECT_EQ(GameRules::getProductRevenue(crop.get(), grade.first), grade.second) << grade.first;

    // Livestock built without yield info has no factors to apply, so the rule asserts instead of
    // answering the plain revenue.
    const std::unique_ptr<ContentTypeInfo> cow = makeContent("cow_bull", TC_CORRAL, 37, 10);
    EXPECT_ASSERTION(GameRules::getProductRevenue(cow.get(), 2), "productOf->getYieldInfo() != NULL");
}

TEST_F(GameRulesTest, CorralAnimalsArePricedAndEarnByAgeLevel)
{
    // livestock: level 0 at 100 % price and 50 % revenue, 1 at 150/125, 2 at 75/110
    const std::unique_ptr<ContentTypeInfo> cow = makeContent("cow_bull", TC_CORRAL, 37, 30);
    const std::tuple<int, int, int> levels[] = {
        {0, 35, 15}, // 37 rounds nicely to 35
        {1, 55, 37}, // 55.5 and 37.5 are cut, not rounded
        {2, 25, 33}, // 27.75 is cut to 27 before it is rounded nicely
    };
    // The order of cutting and rounding matters for the price: at level 2, 27.75 rounded up to 28
    // would end at 30 instead of 25. The revenue is cut but never rounded nicely, so 30 * 110 %
    // stays 33.
    for (const auto& level : levels)
    {
        EXPECT_EQ(GameRules::getContentPrice(cow.get(), std::get<0>(level)), std::get<1>(level));
        EXPECT_EQ(GameRules::getCorralRevenue(cow.get(), std::get<0>(level)), std::get<2>(level));
    }

    // Anything else costs its price, whatever the age level.
    const std::unique_ptr<ContentTypeInfo> field = makeContent("TC_FIELD", TC_CLEAR, 37, 30);
    // The price outside a corral is not rounded either, and level 40, which has no row, does no
    // harm because the table is not consulted.
    EXPECT_EQ(GameRules::getContentPrice(field.get(), 2), 37);
    EXPECT_EQ(GameRules::getContentPrice(field.get(), 40), 37);
    EXPECT_ASSERTION(GameRules::getCorralRevenue(field.get(), 0), "content->home == TC_CORRAL");
    // For an animal the level is looked up, and the livestock table ends at level 2.
    EXPECT_THROW(GameRules::getContentPrice(cow.get(), 3), QOR::Exception);
}

TEST_F(GameRulesTest, FitnessTierOfTheYieldWeight)
{
    // Two weights share a tier, as weight / 2 + 1 in whole numbers: 3 gives 2 and 4 gives 3.
    // Weight 6 is past the last tier and asserts.
    const int tiers[] = {1, 1, 2, 2, 3, 3};
    for (int weight = 0; weight <= 5; ++weight)
        EXPECT_EQ(GameRules::getFitnessTier(makeCrop(weight, 0, 0.0f).get()), tiers[weight]) << weight;
    EXPECT_ASSERTION(GameRules::getFitnessTier(makeCrop(6, 0, 0.0f).get()), "false");
    const std::unique_ptr<ContentTypeInfo> cow = makeContent("cow_bull", TC_CORRAL, 37, 10);
    EXPECT_ASSERTION(GameRules::getFitnessTier(cow.get()), "content->getYieldInfo() != NULL");
}

TEST_F(GameRulesTest, YieldFactor)
{
    // Without weights every crop yields fully, plus its bonus.
    const std::unique_ptr<ContentTypeInfo> plain = makeCrop(0, 0, 0.0f);
    // Indexed by the last argument of the rule: kind 1 adds a tenth, kind 2 a quarter, kinds 0 and
    // 3 nothing. With weights of 0, even fitness 0 or no weather costs nothing.
    const float bonus[] = {0.0f, 0.1f, 0.25f, 0.0f};
    for (int fitness = 0; fitness <= 6; ++fitness)
        for (int weather : {0, int(W_SUNNY), int(W_RAINY)})
            for (int kind = 0; kind < 4; ++kind)
                EXPECT_FLOAT_EQ(GameRules::computeYieldFactor(plain.get(), fitness, weather, 0.7f, kind),
                                1.0f + bonus[kind]);

    // weather 0.81 ^ 0.5, fitness (3 / 6) ^ 1, a fifth from the work
    struct Case
    {
        int fitnessWeight, weatherWeight;
        float workWeight;
        int fitness, weather;
        float work, expected;
    };
    // A weight selects the power its factor is raised to: 1 the fourth root, 2 the square root, 3
    // the plain value, 5 the square. Weather counts 0.35 and fitness 0.65 of the natural part, and
    // the work weight blends that with the work. First case: (0.35 * 0.9 + 0.65 * 0.5) * 0.8 + 0.2
    // * 0.5 = 0.612.
    const Case cases[] = {
        {3, 2, 0.2f, 3, W_SUNNY, 0.5f, (0.35f * 0.9f + 0.65f * 0.5f) * 0.8f + 0.1f},
        {3, 2, 0.2f, 3, 0, 0.5f, (0.65f * 0.5f) * 0.8f + 0.1f},        // no weather yields nothing of it
        {5, 3, 0.0f, 3, W_RAINY, 0.0f, 0.35f * 0.25f + 0.65f * 0.25f}, // squares and straight factors
        {1, 4, 1.0f, 0, W_RAINY, 0.4f, 0.4f},                          // only the work counts
        {1, 1, 0.0f, 6, W_SUNNY, 0.0f, 0.35f * 0.9486833f + 0.65f},    // fourth roots
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<ContentTypeInfo> crop = makeCrop(c.fitnessWeight, c.weatherWeight, c.workWeight);
        // Compared with a tolerance, because the powers are computed in floating point and do not
        // hit the written decimals exactly.
        EXPECT_NEAR(GameRules::computeYieldFactor(crop.get(), c.fitness, c.weather, c.work, 0), c.expected, 1e-5f)
            << c.fitnessWeight << " " << c.weatherWeight << " " << c.workWeight;
    }

    const std::unique_ptr<ContentTypeInfo> cow = makeContent("cow_bull", TC_CORRAL, 37, 10);
    // Here a missing yield is not an error: the factor is simply 0, and the bonus of kind 2 is not
    // added either.
    EXPECT_EQ(GameRules::computeYieldFactor(cow.get(), 6, W_SUNNY, 1.0f, 2), 0.0f);
    // A weight beyond the known powers is reported together with the name of the content, so the
    // faulty record can be found.
    EXPECT_QOR_EXCEPTION(GameRules::computeYieldFactor(makeCrop(0, 6, 0.0f).get(), 3, W_SUNNY, 0.0f, 0),
                         "Yield weight 6 out of range in content: wheat");
}

TEST_F(GameRulesTest, QualityDistribution)
{
    struct Case
    {
        float quality;
        int count;
        std::map<int, int> expected;
    };
    // Each level but the last gets its share rounded up, limited by what is left. Ten items at
    // quality 1 have shares of 2.5 each, giving 3, 3, 3 and a remainder of 1. Seven in thirds are
    // 2.33 each, giving 3, 3 and then only 1. Levels that get nothing still have an entry of 0.
    const Case cases[] = {
        {1.0f, 10, {{0, 3}, {1, 3}, {2, 3}, {3, 1}}}, // the last level gets what is left
        {1.0f, 1, {{0, 1}, {1, 0}, {2, 0}, {3, 0}}},     {1.0f, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3.0f, 3, {{0, 1}, {1, 1}, {2, 1}, {3, 0}}}, // a third of three is one item, not two
        {2.5f, 30, {{0, 10}, {1, 10}, {2, 10}, {3, 0}}}, {3.0f, 7, {{0, 3}, {1, 3}, {2, 1}, {3, 0}}},
        {4.0f, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distribute(c.quality, c.count), c.expected) << c.quality << " x " << c.count;

    // Whatever the shares, every item lands in exactly one level.
    for (float quality = 0.0f; quality <= 4.0f; quality += 0.1f)
        for (int count = 0; count <= 40; ++count)
        {
            const std::map<int, int> counts = distribute(quality, count);
            // Without all four levels the sum below could be right for the wrong reason, so the
            // test stops here.
            ASSERT_EQ(counts.size(), 4u);
            int sum = 0;
            for (const auto& level : counts)
            {
                EXPECT_GE(level.second, 0);
                sum += level.second;
            }
            EXPECT_EQ(sum, count) << quality << " x " << count;
        }
}

TEST(GameRulesFood, EffectOfAFood)
{
    FoodTypeInfo food;
    // A modifier has this value in eating mode 0 and twice it in modes 1 and 2. Fatigue behaves
    // differently: mode 1 recovers half of the 250 points, modes 0 and 2 all of them.
    food.effectParam = 2;
    food.traitModifier = CA_STRENGTH;

    // effect, eating mode: outcome kind, modifier value, fatigue recovered of 250 points
    const std::tuple<int, int, FoodOutcome::Kind, int, float> cases[] = {
        {FE_NONE, 0, FoodOutcome::FO_NOTHING, 0, 0.0f},
        {FE_NONE, 1, FoodOutcome::FO_NOTHING, 0, 0.0f},
        {FE_MODIFIER, 0, FoodOutcome::FO_MODIFIER, 2, 0.0f},
        {FE_MODIFIER, 1, FoodOutcome::FO_MODIFIER, 4, 0.0f},
        {FE_MODIFIER, 2, FoodOutcome::FO_MODIFIER, 4, 0.0f},
        {FE_FATIGUE_DROP, 0, FoodOutcome::FO_RECOVER_FATIGUE, 0, 250.0f},
        {FE_FATIGUE_DROP, 1, FoodOutcome::FO_RECOVER_FATIGUE, 0, 125.0f},
        {FE_FATIGUE_DROP, 2, FoodOutcome::FO_RECOVER_FATIGUE, 0, 250.0f},
    };
    for (const auto& c : cases)
    {
        food.effect = std::get<0>(c);
        const FoodOutcome outcome = GameRules::decideFoodEffect(&food, std::get<1>(c), 250.0f);
        SCOPED_TRACE(testing::Message() << "effect " << food.effect << " mode " << std::get<1>(c));
        EXPECT_EQ(outcome.kind, std::get<2>(c));
        EXPECT_EQ(outcome.value, std::get<3>(c));
        EXPECT_EQ(outcome.fatigueRecovery, std::get<4>(c));
        // The attribute is copied from the food only for a modifier outcome; with the other kinds
        // it stays 0, even though this food has one set.
        EXPECT_EQ(outcome.attribute, outcome.kind == FoodOutcome::FO_MODIFIER ? int(CA_STRENGTH) : 0);
        EXPECT_EQ(outcome.hint, "");
    }

    // The value after the effects in use throws rather than passing as a food that does nothing.
    food.effect = 3;
    EXPECT_QOR_EXCEPTION(GameRules::decideFoodEffect(&food, 0, 0.0f), "Unimplemented food effect!");
    EXPECT_ASSERTION(GameRules::decideFoodEffect(nullptr, 0, 0.0f), "food != NULL");
}

TEST(GameRulesFood, MoraleOfAMeal)
{
    EXPECT_EQ(GameRules::decideFoodMorale(0).kind, FoodOutcome::FO_NOTHING);
    // The morale serves both as the modifier value and as the end of the hint key, so morale 2
    // gives the key "hint/morale/food2".
    for (int morale = 1; morale <= 3; ++morale)
    {
        const FoodOutcome outcome = GameRules::decideFoodMorale(morale);
        EXPECT_EQ(outcome.kind, FoodOutcome::FO_MODIFIER);
        EXPECT_EQ(outcome.attribute, CA_MORALE);
        EXPECT_EQ(outcome.value, morale);
        EXPECT_EQ(outcome.hint, "hint/morale/food" + std::to_string(morale));
    }
    for (int wrong : {-1, 4})
        EXPECT_ASSERTION(GameRules::decideFoodMorale(wrong), "(morale >= 0) && (morale <= 3)");
}

TEST_F(GameRulesNames, NameIsOneDrawFromTheLanguagesCount)
{
    for (const char* code : {"EN-UK", "DE"})
    {
        mLanguage.setLanguage(code);
        // The same rule must draw from 1 to 2 in German and 1 to 3 in English; a count kept from
        // the previous language would ask for a German name that does not exist.
        const int count = std::string(code) == "DE" ? 2 : 3;
        std::set<std::string> seen;
        for (uint32_t seed : kSeeds)
        {
            std::string name;
            std::string expected;
            EXPECT_EQ(nextRawAfter(seed, [&] { name = GameRules::randomCharacterName(mLanguage, true); }),
                      nextRawAfter(seed, [&] { expected = replayName(count); }));
            EXPECT_EQ(name, expected);
            EXPECT_FALSE(name.empty());
        }
        for (uint32_t seed = 0; seed < 40; ++seed)
        {
            QOR::seedRandom(seed);
            seen.insert(GameRules::randomCharacterName(mLanguage, true));
        }
        // Forty seeds have to bring up every name, which shows that both the first and the last
        // can be drawn.
        EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << code;
    }
}

TEST_F(GameRulesNames, UnusedNameDrawsAgainButGivesUpAtTheBound)
{
    for (uint32_t seed : kSeeds)
    {
        // Drawn until the name is free.
        const std::vector<std::string> family = {"Tom", "Ned"};
        std::string name;
        std::string expected;
        EXPECT_EQ(nextRawAfter(seed, [&] { name = GameRules::randomUnusedName(mLanguage, true, family); }),
                  nextRawAfter(seed, [&] {
                      do
                          expected = replayName(3);
                      while (expected != "Will");
                  }));
        EXPECT_EQ(name, "Will");
        EXPECT_EQ(name, expected);

        // Every name taken: a fixed number of draws, then the last one is kept.
        const std::vector<std::string> everyone = {"Tom", "Will", "Ned"};
        // Without a bound this call would never return. A taken name is accepted in the end, so
        // callers cannot count on the result being unique.
        EXPECT_EQ(nextRawAfter(seed, [&] { name = GameRules::randomUnusedName(mLanguage, true, everyone); }),
                  nextRawAfter(seed, [&] {
                      for (int draw = 0; draw < GameRules::kMaxNameDraws; ++draw)
                          expected = replayName(3);
                  }));
        EXPECT_EQ(name, expected);
    }
}

TEST_F(GameRulesNames, CountThatCannotBeDrawnFromThrows)
{
    // English lacks the count, German says 0, French says "none"; the
    // others say more than an int holds (Spanish 2^32 + 1, which an int
    // would take for 1).
    for (const char* code : {"EN-UK", "DE", "FR", "IT", "ES", "NL"})
    {
        // Each language brings another bad count. The Dutch one does not even fit in 64 bits, so
        // parsing has to notice overflow and not only compare the result with the int range.
        mLanguage.setLanguage(code);
        SCOPED_TRACE(code);
        const char* const message = "No names to draw from: name/female/count";
        EXPECT_QOR_EXCEPTION(GameRules::randomCharacterName(mLanguage, false), message);
        // The count is checked even when no names are taken, and both functions report it with the
        // same message.
        EXPECT_QOR_EXCEPTION(GameRules::randomUnusedName(mLanguage, false, {}), message);
    }
}

TEST_F(GameRulesTest, BodyAndHeadOfTheSexInDatabaseOrder)
{
    // The woman stands between the two men, so an index into the whole list instead of the men's
    // own would pick her for the second man. Ownership of each record passes to mData.
    for (const auto& part :
         {std::make_pair("man1", true), std::make_pair("woman1", false), std::make_pair("man2", true)})
        mData.addBody(std::unique_ptr<BodyPartInfo>(new BodyPartInfo{part.first, part.second}));
    for (const auto& part : {std::make_pair("fhead1", false), std::make_pair("mhead1", true),
                             std::make_pair("mhead2", true), std::make_pair("mhead3", true)})
        mData.addHead(std::unique_ptr<BodyPartInfo>(new BodyPartInfo{part.first, part.second}));

    const std::vector<std::string> menBodies = {"man1", "man2"};
    const std::vector<std::string> menHeads = {"mhead1", "mhead2", "mhead3"};
    for (uint32_t seed : kSeeds)
    {
        BodyChoice man;
        BodyChoice expected;
        // The body is drawn before the head. With ranges of two and three, swapping the draws
        // would change what a seed produces.
        EXPECT_EQ(nextRawAfter(seed, [&] { man = GameRules::chooseRandomBody(true); }), nextRawAfter(seed, [&] {
                      expected.body = menBodies[static_cast<size_t>(QOR::randInt(0, 1))];
                      expected.head = menHeads[static_cast<size_t>(QOR::randInt(0, 2))];
                  }));
        EXPECT_EQ(man.body, expected.body);
        EXPECT_EQ(man.head, expected.head);
        EXPECT_EQ(man.hat, "hat0");

        QOR::seedRandom(seed);
        const BodyChoice woman = GameRules::chooseRandomBody(false);
        // There is one woman's body and one head, so the answer is known for any seed.
        EXPECT_EQ(woman.body, "woman1");
        EXPECT_EQ(woman.head, "fhead1");
        EXPECT_EQ(woman.hat, "hat0");
    }
}

TEST_F(GameRulesTest, NoBodyOrHeadOfTheSexThrows)
{
    mData.addBody(std::unique_ptr<BodyPartInfo>(new BodyPartInfo{"man1", true}));
    mData.addHead(std::unique_ptr<BodyPartInfo>(new BodyPartInfo{"mhead1", true}));
    // Bodies are looked at before heads, so with both missing the error names the bodies; once a
    // body is added, the heads are reported.
    EXPECT_QOR_EXCEPTION(GameRules::chooseRandomBody(false), "No female character bodies in the design data");
    mData.addBody(std::unique_ptr<BodyPartInfo>(new BodyPartInfo{"woman1", false}));
    EXPECT_QOR_EXCEPTION(GameRules::chooseRandomBody(false), "No female character heads in the design data");
    // The gap on the women's side must not stop a man from being chosen.
    EXPECT_NO_THROW(GameRules::chooseRandomBody(true));
}

TEST(GameRulesLooks, HatOnlyReplacesNoHat)
{
    for (uint32_t seed : kSeeds)
        for (bool male : {true, false})
        {
            std::string hat = "hat0";
            std::string expected;
            EXPECT_EQ(nextRawAfter(seed, [&] { GameRules::assignHat(male, hat); }),
                      nextRawAfter(seed, [&] { expected = "hat" + std::to_string(QOR::randInt(1, male ? 5 : 4)); }));
            EXPECT_EQ(hat, expected);
        }

    // Men wear five hats, women four.
    for (bool male : {true, false})
    {
        std::set<std::string> hats;
        QOR::seedRandom(8);
        // Two hundred draws are plenty to see each hat at least once, so the set size shows the
        // exact range, and "hat5" must turn up for men only.
        for (int i = 0; i < 200; ++i)
        {
            std::string hat = "hat0";
            GameRules::assignHat(male, hat);
            hats.insert(hat);
        }
        EXPECT_EQ(hats.size(), male ? 5u : 4u);
        EXPECT_EQ(hats.count("hat5"), male ? 1u : 0u);
    }

    // A hat already worn stays, and nothing is drawn.
    for (const char* worn : {"hat3", ""})
    {
        std::string hat = worn;
        // Compared with seeding alone: for a worn hat the rule has to return before it touches the
        // generator, or every later random result would shift.
        EXPECT_EQ(nextRawAfter(9, [&] { GameRules::assignHat(true, hat); }), nextRawAfter(9, [] {}));
        EXPECT_EQ(hat, worn);
    }
}
