/*
 * Writes scenario and farm script texts to files, loads them through Scenario and checks the
 * values read or the message of the refusal. Most cases start from the two good texts and change
 * one place with edited, so a failure points at one rule. A scenario file names its farm script,
 * which supplies the areas that the scenario then details, so a load can fail in either file and
 * the message has to name the right one. The last tests look things up in a loaded scenario:
 * areas, environment levels and permitted contents.
 */
#include "game/play/Scenario.h"

#include "qor/QorException.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Game;
using PlayTest::edited;
using PlayTest::kFarmScriptText;
using PlayTest::kScenarioText;

namespace
{

class ScenarioTest : public PlayTest::PlayFixture
{
protected:
    /// The message of the exception the load throws, or "" when it loads.
    std::string loadFailure(const std::string& scenario, const std::string& farm = kFarmScriptText)
    {
        // A new object per call, so nothing from an earlier load can hide a fault.
        Scenario definition;
        try
        {
            definition.load("scenario1", writeScenario(scenario, farm));
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            // Cuts off the part that tells where the exception was thrown. If that marker is
            // absent, find gives npos and the whole text is kept.
            return text.substr(0, text.find("\nThrown in "));
        }
        // An empty result cannot begin with the expected prefix, so a broken file that loads after
        // all fails the calling test.
        return "";
    }
};

} // namespace

// One good pair of files is read in full. The second area leaves its optional parts out or empty,
// to show what the defaults are.
TEST_F(ScenarioTest, ReadsEveryPartOfTheFileAndTheFarmScript)
{
    const std::unique_ptr<Scenario> s = loadScenario();
    EXPECT_EQ(s->getName(), "scenario1");
    EXPECT_EQ(s->getFarmScriptName(), "farm1");
    EXPECT_EQ(s->getStartingCash(), 5000);
    EXPECT_EQ(s->getFarmOrigin(), Ogre::Vector2(10.5f, -3.0f));
    EXPECT_EQ(s->getHouseModelName(), "farmhouse");
    EXPECT_EQ(s->getHouseNodeName(), "house");
    EXPECT_EQ(s->getInitialHouseLevel(), 0);
    EXPECT_EQ(s->getCreditLimit(), 2000);
    EXPECT_FLOAT_EQ(s->getInterestRate(), 0.1f);
    EXPECT_EQ(s->getLength(), 3);
    EXPECT_TRUE(s->areBirthsAllowed());
    // The order is sunny, cloudy, rainy, as in the weather element.
    EXPECT_EQ(s->getSummerWeatherCounts(), (std::array<int, 3>{2, 1, 1}));
    EXPECT_TRUE(s->hasTutorialLesson("planning"));
    EXPECT_FALSE(s->hasTutorialLesson("cooking"));

    ASSERT_EQ(s->getInitialCharacters().size(), 2u);
    EXPECT_EQ(s->getInitialCharacters()[1]->getName(), "Bob");

    ASSERT_EQ(s->getLabourerGrades().size(), 1u);
    EXPECT_EQ(s->getLabourClothes(), "work");
    EXPECT_EQ(s->getLabourerGrades()[0]->level, L_NOVICE);
    EXPECT_EQ(s->getLabourerGrades()[0]->count, 2);

    ASSERT_EQ(s->getAreas().size(), 2u);
    const ScenarioArea& first = *s->getArea(1);
    EXPECT_TRUE(first.isUnlockedAtStart());
    EXPECT_EQ(first.getValueForType(TC_FIELD), 4);
    EXPECT_EQ(first.getValueForType(TC_PATCH), 3);
    EXPECT_EQ(first.getValueForType(TC_ORCHARD), 1);
    // The limits element gives no number for coops, and a type without one has the limit 0.
    EXPECT_EQ(first.getValueForType(TC_COOP), 0);
    ASSERT_EQ(first.getContentEntries().size(), 1u);
    EXPECT_EQ(first.getContentEntries()[0]->type, TC_FIELD);
    EXPECT_EQ(first.getContentEntries()[0]->attributes.at("rows"), "horizontal");
    // An attribute without text is kept as an empty value; at() would throw if it had been
    // dropped.
    EXPECT_EQ(first.getContentEntries()[0]->attributes.at("empty"), "");
    ASSERT_TRUE(first.getBushes());
    EXPECT_EQ(first.getBushes()->name, "berries");
    EXPECT_EQ(first.getBushes()->bushes, (std::vector<std::pair<std::string, int>>{{"raspberry", 3}}));
    ASSERT_TRUE(first.getFishpond());
    EXPECT_EQ(first.getFishpond()->first, "carp");
    EXPECT_EQ(first.getFishpond()->second, "pond1");
    EXPECT_TRUE(first.getWildTiles().empty());

    const ScenarioArea& second = *s->getArea(2);
    EXPECT_FALSE(second.isUnlockedAtStart());
    EXPECT_TRUE(second.isExpandable()) << "two attributes keep expandable";
    // The farm script does have bushes and pond elements for this area, but they are empty, which
    // means none.
    EXPECT_FALSE(second.getBushes());
    EXPECT_FALSE(second.getFishpond());
    ASSERT_EQ(second.getWildTiles().size(), 2u);
    // The first tile has no extra attribute and gets -1; the second one names 7.
    EXPECT_EQ(second.getWildTiles()[0]->extra, -1);
    EXPECT_EQ(second.getWildTiles()[1]->kind, 1);
    EXPECT_EQ(second.getWildTiles()[1]->extra, 7);
    // Gives the following area, and null after the last one.
    EXPECT_EQ(s->getAreaAfter(1), &second);
    EXPECT_EQ(s->getAreaAfter(2), nullptr);
}

// Ids count on from 1 through the groups in the order primary, trophy, regular. The group also
// sets the kind, and the life is 2 for regular goals and 0 for the others.
TEST_F(ScenarioTest, GoalsTakeIdsKindsAndLivesByPosition)
{
    // The target becomes "5x" and is still read as 5. Starting cash is stricter: there "5k" is
    // refused.
    const std::unique_ptr<Scenario> s =
        loadScenario(edited(kScenarioText, R"(name="commodity" param="C_EGG" target="5")",
                            R"(name="commodity" param="C_EGG" target="5x")"));
    struct Expected
    {
        int id;
        GoalKind kind;
        const char* name;
        int target;
        int life;
    };
    const Expected expected[] = {
        {1, G_PRIMARY, "valuation", 1, 0},
        {2, G_TROPHY, "house", 1, 0},
        {3, G_REGULAR, "income", 1000, 2},
        {4, G_REGULAR, "commodity", 5, 2}, // a number is read from the start of the text
    };
    ASSERT_EQ(s->getGoalDefinitions().size(), 4u);
    for (const Expected& e : expected)
    {
        const ScenarioGoalDefinition* d = s->findGoalDefinition(e.id);
        ASSERT_TRUE(d) << e.id;
        EXPECT_EQ(d->kind, e.kind) << e.id;
        EXPECT_EQ(d->name, e.name) << e.id;
        EXPECT_EQ(d->target, e.target) << e.id;
        EXPECT_EQ(d->life, e.life) << e.id;
    }
    EXPECT_EQ(s->findGoalDefinition(3)->rankPoints, 10);
    EXPECT_EQ(s->findGoalDefinition(2)->cash, 500);
    // An unknown id gives null and does not throw.
    EXPECT_EQ(s->findGoalDefinition(5), nullptr);
}

// Differences in the file that have to load, each with a check of what they turn into.
TEST_F(ScenarioTest, GoodVariantsOfTheFile)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        std::function<void(const Scenario&)> check;
    };
    // An empty from leaves the text unchanged. In the area case the third attribute decides by its
    // position: it is called "open" here, yet its "no" makes the area not expandable.
    const Case cases[] = {
        {"four prices give level 5 the price 1", "", "",
         [](const Scenario& s) {
             EXPECT_EQ(s.getHouseUpgradePrice(1), 1000);
             EXPECT_EQ(s.getHouseUpgradePrice(4), 4000);
             // With four prices in the file, level 5 falls back to a price of 1.
             EXPECT_EQ(s.getHouseUpgradePrice(5), 1);
         }},
        {"five prices", R"(l4="4000"/>)", R"(l4="4000" l5="7500"/>)",
         [](const Scenario& s) { EXPECT_EQ(s.getHouseUpgradePrice(5), 7500); }},
        {"goals without children", "<goals>", "",
         [](const Scenario& s) {
             EXPECT_FALSE(s.hasGoals());
             EXPECT_TRUE(s.getGoalDefinitions().empty());
         }},
        {"a third area attribute", R"(<area id="2" unlocked="false">)", R"(<area id="2" unlocked="false" open="no">)",
         [](const Scenario& s) { EXPECT_FALSE(s.getArea(2)->isExpandable()); }},
        {"a content on the ends of the fitness scale", R"(<attr name="empty"/>)",
         R"(<attr name="empty"/><attr name="maxfitness">6</attr><attr name="fitness">0</attr>)",
         [](const Scenario& s) {
             // Both ends of the range 0..6 are accepted, and the values stay stored as text.
             const auto& attributes = s.getArea(1)->getContentEntries()[0]->attributes;
             EXPECT_EQ(attributes.at("maxfitness"), "6");
             EXPECT_EQ(attributes.at("fitness"), "0");
         }},
        {"births forbidden", R"(<family births="true">)", R"(<family births="false">)",
         [](const Scenario& s) { EXPECT_FALSE(s.areBirthsAllowed()); }},
        {"no labourers need no clothes", R"(<labourers clothes="work">
    <grade level="L_NOVICE" grade="0" count="2"/>
  </labourers>)",
         "<labourers/>", [](const Scenario& s) { EXPECT_TRUE(s.getLabourerGrades().empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string text = *c.from ? edited(kScenarioText, c.from, c.to) : std::string(kScenarioText);
        // Removing just the opening tag would leave broken XML, so this case drops that edit and
        // takes the text whose goals are gone as a whole.
        if (std::string(c.from) == "<goals>")
            text = PlayTest::withoutGoals(kScenarioText);
        std::unique_ptr<Scenario> s;
        // An ASSERT, because the check below dereferences s, which stays null when the load
        // throws.
        ASSERT_NO_THROW(s = loadScenario(text));
        c.check(*s);
    }
}

// A fault in the scenario file must stop the load with a message that starts with the scenario's
// name and path and then says what is wrong.
TEST_F(ScenarioTest, BrokenFilesAreRefusedNamingTheFile)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* fault; ///< part of the message after the file
    };
    // Some rules show in the numbers: a fitness of "-1x" is read as -1 and then fails the range
    // 0..6, and removing one environment row leaves 2 of the 3 needed. Area 9 fails because the
    // scenario can detail just those areas that the farm script has.
    const Case cases[] = {
        {"not XML", "<areas>", "<areas", "scenario1.xml"},
        {"no weather", R"(<weather sunny="2" cloudy="1" rainy="1"/>)", "", "no weather element"},
        {"no house prices", R"(<prices l1="1000" l2="2000" l3="3000" l4="4000"/>)", "", "no house prices element"},
        {"three house prices", R"( l4="4000")", "", "the house prices need 4 or 5 values, found 3"},
        {"six house prices", R"(l4="4000"/>)", R"(l4="4000" l5="1" l6="2"/>)",
         "the house prices need 4 or 5 values, found 6"},
        {"no credit attributes", R"(<credit limit="2000" interest="0.1"/>)", "<credit/>", "no credit limit"},
        {"cash that is no number", "<cash>5000</cash>", "<cash>5k</cash>",
         "the starting cash \"5k\" is not a whole number"},
        {"an area the farm script lacks", R"(<area id="2" unlocked)", R"(<area id="9" unlocked)",
         "Area not found id: 9"},
        {"an area detailed twice", R"(<area id="2" unlocked="false">)", R"(<area id="1" unlocked="false">)",
         "a second detail of area 1"},
        {"an area without limits", R"(<limits field="2" patch="2" orchard="0"/>
      <contents/>)",
         "", "no limits element"},
        {"an unknown tile-content type", "TC_FIELD", "TC_MEADOW", "Unknown enum name: TC_MEADOW"},
        {"a content's maximum fitness above the scale", R"(<attr name="empty"/>)",
         R"(<attr name="empty"/><attr name="maxfitness">60</attr>)",
         "the maxfitness 60 lies outside 0..6, in element <attr> (line 7)"},
        {"a content's fitness above the scale", R"(<attr name="empty"/>)",
         R"(<attr name="empty"/><attr name="maxfitness">6</attr><attr name="fitness">7</attr>)",
         "the fitness 7 lies outside 0..6"},
        {"a negative fitness", R"(<attr name="empty"/>)", R"(<attr name="empty"/><attr name="fitness">-1x</attr>)",
         "the fitness -1 lies outside 0..6"},
        {"too few environment rows", R"(<level flowers="40" decorations="50"/>)", "",
         "the environment table needs 3 rows, found 2"},
        {"goals without the regular group", R"(<regular>
      <goal name="income" param="" target="1000" points="10" cash="100"/>
      <goal name="commodity" param="C_EGG" target="5" points="10" cash="100"/>
    </regular>)",
         "", "no regular goals element"},
        {"an empty primary group",
         R"(<primary><goal name="valuation" param="50000" target="1" points="100" cash="0"/></primary>)", "<primary/>",
         "no primary goal"},
        {"a goal of four attributes", R"(target="1000" points="10" cash="100"/>)", R"(target="1000" points="10"/>)",
         "no cash reward"},
        {"an unknown goal", R"(name="income")", R"(name="incomes")",
         "Unknown ScenarioGoalEvaluator class name: incomes"},
        {"a negative reward", R"(points="10" cash="100"/>)", R"(points="-10" cash="100"/>)",
         "a goal with a negative target or reward"},
        {"labourers without clothes", R"( clothes="work")", "", "Unset labour clothes!"},
        {"an unknown skill level", "L_NOVICE", "L_EXPERT", "Unknown enum name: L_EXPERT"},
        {"no summer in the cycle", R"(sunny="2" cloudy="1" rainy="1")", R"(sunny="0" cloudy="0" rainy="0")",
         "a weather cycle without a summer"},
        {"a weather cycle too long to hold", R"(sunny="2")", R"(sunny="2000000000")", "lies outside 0..100"},
        {"a length of no year", "<length>3</length>", "<length>0</length>", "the scenario lasts less than a year"},
        {"a person without looks", R"(<looks body="man1" head="mhead1" hair="hair1" hat="hat0" colour="color1"/>)", "",
         "Bad person \"Bob\""},
        {"a farm script name that leaves the folder", R"(farm="farm1")", R"(farm="../farm1")",
         "the farm script name \"../farm1\" is not a plain file name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string message = loadFailure(edited(kScenarioText, c.from, c.to));
        // Searching backwards from position 0 can match at the very start alone, so this tests
        // that the message begins with the text.
        EXPECT_EQ(message.rfind("Failed to load scenario: scenario1 (" + mDir + "/scenario1.xml", 0), 0u) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
}

// Here the scenario file is good and the fault lies in the farm script, so the message starts with
// the script's path and not with the scenario's name.
TEST_F(ScenarioTest, BrokenFarmScriptsAreRefusedNamingTheFarmScript)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
        const char* fault;
    };
    // The camera heights 11.5 and 61 lie just outside 12..60. The pond element is required even
    // for an area without a pond, where it is left empty.
    const Case cases[] = {
        {"not XML", "<farmscript>", "<farmscript", "farm1.xml"},
        {"no origin", R"(<origin x="10.5" y="-3"/>)", "", "no origin element"},
        {"an origin that is no number", R"(x="10.5")", R"(x="ten")", "the origin x \"ten\" is not a number"},
        {"a camera height that is no number", R"(y="-3")", R"(y="-3" height="high")",
         "the camera height \"high\" is not a number"},
        {"a camera under the near end of the zoom", R"(y="-3")", R"(y="-3" height="11.5")",
         "the camera height 11.5 lies outside 12..60"},
        {"a camera in the sky", R"(y="-3")", R"(y="-3" height="61")", "the camera height 61 lies outside 12..60"},
        {"no area list", R"(<areas>
    <area id="1"><bushes name="berries"><bush kind="raspberry" count="3"/></bushes><pond name="pond1"><fish kind="carp"/></pond></area>
    <area id="2"><bushes/><pond/><wildTiles><tile x="1" y="2" kind="0"/><tile x="3" y="4" kind="1" extra="7"/></wildTiles></area>
  </areas>)",
         "", "no areas element"},
        {"an area without a pond element",
         R"(<pond/><wildTiles><tile x="1" y="2" kind="0"/><tile x="3" y="4" kind="1" extra="7"/></wildTiles>)", "",
         "no fishpond element"},
        {"two areas of one id", R"(<area id="2">)", R"(<area id="1">)", "a second area of id 1"},
        {"a wild tile of two values", R"(<tile x="1" y="2" kind="0"/>)", R"(<tile x="1" y="2"/>)", "no wild kind"},
        {"a negative wild tile", R"(x="1" y="2")", R"(x="-1" y="2")", "the tile x -1 lies outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string message = loadFailure(kScenarioText, edited(kFarmScriptText, c.from, c.to));
        EXPECT_EQ(message.rfind("Failed to load farm script: " + mDir + "/farm1.xml (", 0), 0u) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
}

// A load takes effect as a whole or not at all. After a failure the name, cash, areas, people and
// goals are those of the last good load.
TEST_F(ScenarioTest, AFailedLoadLeavesTheScenarioAsItWas)
{
    Scenario s;
    s.load("scenario1", writeScenario(kScenarioText));
    // The broken file gets its own name, so if the failed load had stored anything, getName would
    // show it.
    const std::string folder =
        writeScenario(edited(kScenarioText, "<cash>5000</cash>", "<cash>x</cash>"), kFarmScriptText, "scenario2");
    EXPECT_THROW(s.load("scenario2", folder), QOR::Exception);
    EXPECT_EQ(s.getName(), "scenario1");
    EXPECT_EQ(s.getStartingCash(), 5000);
    EXPECT_EQ(s.getAreas().size(), 2u);
    EXPECT_EQ(s.getInitialCharacters().size(), 2u);
    EXPECT_EQ(s.getGoalDefinitions().size(), 4u);

    // The second area repeats id 1, so the fault comes after a good first area. Keeping what was
    // read up to there would leave one area instead of two.
    EXPECT_THROW(
        s.loadFarmScript(writeFile("broken.xml", edited(kFarmScriptText, R"(<area id="2">)", R"(<area id="1">)"))),
        QOR::Exception);
    EXPECT_EQ(s.getAreas().size(), 2u);
    EXPECT_EQ(s.getFarmOrigin(), Ogre::Vector2(10.5f, -3.0f));
    EXPECT_FLOAT_EQ(s.getCameraHeight(), Scenario::kDefaultCameraHeight) << "a farm that names no camera height";

    // A farm's own farthest camera.
    s.loadFarmScript(writeFile("high.xml", edited(kFarmScriptText, R"(y="-3")", R"(y="-3" height="31.5")")));
    EXPECT_FLOAT_EQ(s.getCameraHeight(), 31.5f);
}

// A missing scenario, a name that leaves the folder and a missing farm script are all reported as
// exceptions.
TEST_F(ScenarioTest, MissingFilesAndUnsafeNamesAreRefused)
{
    Scenario s;
    EXPECT_THROW(s.load("nothing_here", mDir + "/"), QOR::Exception);
    // The name is refused for its form, although the message still shows the path it would have
    // led to. The folder is passed with its closing slash because the file name is put straight
    // behind it.
    EXPECT_QOR_EXCEPTION(s.load("../scenario1", mDir + "/"),
                         "Failed to load scenario: ../scenario1 (" + mDir +
                             "/../scenario1.xml: the name is not a plain file name)");
    // The scenario file itself is fine, so the message has to name the farm script that cannot be
    // found.
    writeFile("scenario3.xml", edited(kScenarioText, R"(farm="farm1")", R"(farm="farm_missing")"));
    const std::string message = OrvalenTest::qorMessage([&] { s.load("scenario3", mDir + "/"); });
    EXPECT_EQ(message.rfind("Failed to load farm script: " + mDir + "/farm_missing.xml", 0), 0u) << message;
}

// The get functions throw on an id or index out of range, while findArea returns null, for callers
// that can do without the area.
TEST_F(ScenarioTest, LookupsOfAreasAndEnvironmentRows)
{
    const std::unique_ptr<Scenario> s = loadScenario();
    EXPECT_QOR_EXCEPTION(s->getArea(7), "Area not found id: 7");
    EXPECT_EQ(s->findArea(7), nullptr);

    // Three rows come from the file; row 0 with level 0 stands in front of them, so valid indexes
    // run from 0 to 3.
    ASSERT_EQ(s->getEnvironmentEntryCount(), 4);
    EXPECT_EQ(s->getEnvironmentEntry(0).level, 0);
    EXPECT_EQ(s->getEnvironmentEntry(3).thresholdB, 50);
    EXPECT_THROW(s->getEnvironmentEntry(4), QOR::Exception);
    EXPECT_THROW(s->getEnvironmentEntry(-1), QOR::Exception);
    // Level 0 is the house at the start and has no upgrade price; prices begin at level 1.
    EXPECT_THROW(s->getHouseUpgradePrice(0), QOR::Exception);
}

TEST_F(ScenarioTest, EnvironmentLevelIsTheLastRowBothValuesReach)
{
    // Rows {1, 10, 0}, {2, 20, 5} and {3, 40, 50}.
    const std::unique_ptr<Scenario> s = loadScenario();
    struct Case
    {
        int a;
        int b;
        int level;
    };
    // Both values must reach a row. With 25 and 4 the row {2, 20, 5} fails on its second value,
    // which leaves level 1, and 5 gives level 2. In the last case 50 would be enough for level 3,
    // but -1 misses even the 0 of the first row.
    const Case cases[] = {{25, 4, 1},  {25, 5, 2},      {5, 0, 0},  {0, 0, 0},  {40, 49, 2},
                          {40, 50, 3}, {1000, 1000, 3}, {-5, 0, 0}, {50, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(s->getEnvironmentLevel(c.a, c.b), c.level) << c.a << ", " << c.b;
}

// Permission is kept per content, and a type that can be built counts as permitted once the
// scenario names a content that lives there.
TEST_F(ScenarioTest, PermittedContentsAndTypes)
{
    auto wheat = std::unique_ptr<ContentTypeInfo>(new ContentTypeInfo);
    wheat->name = "wheat";
    wheat->home = TC_FIELD;
    mData.storeContentType(std::move(wheat));
    // The move gave the content to mData, so it is looked up again to get a pointer for the
    // checks.
    const ContentTypeInfo* info = mData.getContentType("wheat");

    const std::unique_ptr<Scenario> s = loadScenario();
    EXPECT_FALSE(s->isContentPermitted(info));
    EXPECT_FALSE(s->isContentTypePermitted(TC_FIELD));
    EXPECT_TRUE(s->isContentTypePermitted(TC_WILD)) << "a type that cannot be built";
    EXPECT_TRUE(s->isContentTypePermitted(TC_FLOWERBED));

    // Naming wheat with false still refuses the content itself, but its type, the field, now
    // counts as permitted. The two questions therefore have different answers here.
    s->setContentPermitted("wheat", false);
    EXPECT_FALSE(s->isContentPermitted(info));
    EXPECT_TRUE(s->isContentTypePermitted(TC_FIELD));
    s->setContentPermitted("wheat", true);
    EXPECT_TRUE(s->isContentPermitted(info));
    EXPECT_QOR_EXCEPTION(s->setContentPermitted("barley", true), "Can't find content: barley");

    // This scenario is never loaded: the single switch permits all contents and types without any
    // list.
    Scenario custom;
    custom.setAllContentsPermitted(true);
    EXPECT_TRUE(custom.isContentPermitted(info));
    // Walks the types by their enum values, so it relies on them running without a gap from
    // TC_CLEAR to TC_FLOWERBED.
    for (int type = TC_CLEAR; type <= TC_FLOWERBED; ++type)
        EXPECT_TRUE(custom.isContentTypePermitted(static_cast<TileContentType>(type))) << type;
}
