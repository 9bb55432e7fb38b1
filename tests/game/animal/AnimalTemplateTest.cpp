/*
 * Feeds animal templates as XML text through a real file into Game::AnimalTemplate and checks what
 * is read, defaulted or refused. TemplateText holds one good file in sections; a test alters a
 * section, the fixture writes the joined text to a temporary folder, and the constructor either
 * fills the template or throws a QOR::Exception. The required states of the brain classes, the
 * random choice in AnimationSet and the bundled templates are then checked without that text.
 * Random draws come from one shared generator, so tests that depend on them seed it before the
 * first draw.
 */
#include "game/animal/AnimalTemplate.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

// The order is part of the test data: TemplateText gives the first tag 1, the second 2 and so on
// up to 21 for the last. Inserting or moving a tag shifts the values after it, and with them the
// numbers expected in ReadsEveryBlockOfAGoodFile and the literal texts that two of the broken
// cases search for.
const char* const kTemplateSteeringTags[] = {"wanderRad",
                                             "wanderDist",
                                             "wanderJitterPerSec",
                                             "separationWeight",
                                             "alignmentWeight",
                                             "cohesionWeight",
                                             "obstacleAvoidanceWeight",
                                             "wallAvoidanceWeight",
                                             "wanderWeight",
                                             "seekWeight",
                                             "fleeWeight",
                                             "arriveWeight",
                                             "pursuitWeight",
                                             "offsetPursuitWeight",
                                             "hideWeight",
                                             "evadeWeight",
                                             "viewDistance",
                                             "minDetectionBoxLength",
                                             "wallDetectionFeelerLength",
                                             "threatRangeSq",
                                             "pursuitRangeSq"};

/// The sections of a template file, each replaceable by a test.
struct TemplateText
{
    // The class read from this attribute also decides which animation states the file must bind,
    // so a test that changes it must keep the animations in step or leave the list out.
    std::string rootOpen = "<animal class=\"fish\">";
    std::string steering;
    // Each value differs from the default taken when the element is absent (25, 0.7, false and 0),
    // so a value that was skipped can't pass for one that was read.
    std::string misc = "<misc><sampleNumber>12</sampleNumber><slowRotation>0.5</slowRotation>"
                       "<useDummy>true</useDummy><moveDummyAlongDirection>0.25</moveDummyAlongDirection></misc>";
    // The first four elements are required. The last two are optional and again differ from their
    // defaults, 0 for the height offset and 1 for the rotation.
    std::string physics = "<physics><boundingRadius>0.5</boundingRadius><mass>2</mass><maxForce>3</maxForce>"
                          "<maxSpeed>1.5</maxSpeed><heightOffset>-0.2</heightOffset><rotation>2</rotation></physics>";
    // The id "onIdle" comes twice with different files, which shows which entry wins: two sounds
    // are expected from these three elements.
    std::string sounds = "<sounds><sound id=\"onIdle\" file=\"fx_a\"/><sound id=\"onIdle\" file=\"fx_b\"/>"
                         "<sound id=\"onFailedMaintain\" file=\"fx_c\"/></sounds>";
    // Inside a look the order counts: model, second model, scale, then materials. The three scale
    // factors differ so that swapped axes show up. The last look repeats the id "general" with
    // another model, which must neither replace the first nor add a third entry.
    std::string models = "<models><look id=\"general\"><model>animal_fish</model><model2>animal_fish2</model2>"
                         "<scale x=\"2\" y=\"3\" z=\"4\"/><material>m0</material><material>m1</material></look>"
                         "<look id=\"plain\"><model>animal_plain</model></look>"
                         "<look id=\"general\"><model>other</model></look></models>";
    // "flee" lists four entries but three different names, and the second "move" repeats a state
    // already bound. Both repeats are expected to leave the first binding as it is.
    std::string animations = "<animations type=\"blending\">"
                             "<state stateName=\"move\"><anim>swim</anim></state>"
                             "<state stateName=\"flee\"><anim>dash1</anim><anim>dash2</anim><anim>dash3</anim>"
                             "<anim>dash1</anim></state>"
                             "<state stateName=\"move\"><anim>ignored</anim></state></animations>";
    // Placed after the visual section, so anything put here becomes the sixth section of an
    // otherwise complete file.
    std::string extra;
    bool withVisual = true;

    // Builds the steering section from the tag list, since its values follow from the position of
    // each tag.
    TemplateText()
    {
        steering = "<steering>";
        float value = 1.0f;
        for (const char* tag : kTemplateSteeringTags)
        {
            // std::to_string writes a float with six decimals, so the fifteenth tag becomes
            // <hideWeight>15.000000</hideWeight>. The broken cases search for exactly this form.
            steering += "<" + std::string(tag) + ">" + std::to_string(value) + "</" + tag + ">";
            value += 1.0f;
        }
        steering += "</steering>";
    }

    // Joins the sections in the order the good file needs: steering, misc, physics, sounds,
    // visual. Without the visual section its models and animations go too, as they are nested in
    // it.
    std::string text() const
    {
        const std::string visual = withVisual ? "<visual>" + models + animations + "</visual>" : "";
        return rootOpen + steering + misc + physics + sounds + visual + extra + "</animal>";
    }
};

// Gives each test a folder of its own for the template files it writes, because the templates are
// built from a path and not from text.
class AnimalTemplateFile : public ::testing::Test
{
protected:
    void SetUp() override { mDir = OrvalenTest::makeTempDir("animal_template"); }

    // Returns the path to hand to the constructor. Writing the same species again within a test
    // replaces the earlier file, which the loops over cases rely on.
    std::string write(const std::string& species, const std::string& text)
    {
        const std::string path = mDir + "/" + species + ".xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anyone opens the path for reading.
        std::ofstream(path) << text;
        return path;
    }

    std::string mDir;
};

TEST_F(AnimalTemplateFile, ReadsEveryBlockOfAGoodFile)
{
    // Reading a set of three animations draws random use counts, so the seed comes before the
    // template is built.
    QOR::seedRandom(7);
    const Game::AnimalTemplate animal(write("fish", TemplateText().text()));
    EXPECT_EQ(animal.getClass(), "fish");

    const Game::AnimalTemplate::Steering& steering = animal.getSteering();
    EXPECT_FLOAT_EQ(steering.wanderRad, 1.0f);
    EXPECT_FLOAT_EQ(steering.obstacleAvoidanceWeight, 7.0f);
    EXPECT_FLOAT_EQ(steering.viewDistance, 17.0f);
    EXPECT_FLOAT_EQ(steering.pursuitRangeSq, 21.0f);
    // Not an element of the file but derived from one: viewDistance is the seventeenth tag, and 17
    // * 17 = 289.
    EXPECT_FLOAT_EQ(steering.viewDistanceSq, 289.0f);

    EXPECT_EQ(animal.getMisc().sampleNumber, 12);
    EXPECT_FLOAT_EQ(animal.getMisc().slowRotation, 0.5f);
    EXPECT_TRUE(animal.getMisc().useDummy);
    EXPECT_FLOAT_EQ(animal.getMisc().moveDummyAlongDirection, 0.25f);

    const Game::AnimalTemplate::Physics& physics = animal.getPhysics();
    EXPECT_FLOAT_EQ(physics.boundingRadius, 0.5f);
    EXPECT_FLOAT_EQ(physics.mass, 2.0f);
    EXPECT_FLOAT_EQ(physics.maxForce, 3.0f);
    EXPECT_FLOAT_EQ(physics.maxSpeed, 1.5f);
    EXPECT_FLOAT_EQ(physics.heightOffset, -0.2f);
    EXPECT_FLOAT_EQ(physics.rotation, 2.0f);

    // A repeated id keeps its first entry.
    const std::map<std::string, std::string> sounds = {{"onIdle", "fx_a"}, {"onFailedMaintain", "fx_c"}};
    EXPECT_EQ(animal.getSounds(), sounds);

    const Game::ModelDescription general = animal.getModelDescription("general");
    EXPECT_EQ(general.model, "animal_fish");
    EXPECT_EQ(general.model2, "animal_fish2");
    EXPECT_EQ(general.scale, Ogre::Vector3(2, 3, 4));
    EXPECT_EQ(general.materials, (std::vector<std::string>{"m0", "m1"}));
    // A look with its model alone.
    const Game::ModelDescription plain = animal.getModelDescription("plain");
    EXPECT_EQ(plain.model2, "");
    EXPECT_EQ(plain.scale, Ogre::Vector3::UNIT_SCALE);
    EXPECT_TRUE(plain.materials.empty());
    // Three looks were written and two remain, as the second "general" is dropped; the model
    // checked above shows that the first one was kept.
    EXPECT_EQ(animal.getVisual().models.size(), 2u);

    const Game::AnimalVisualBlock& visual = animal.getVisual();
    EXPECT_TRUE(visual.animationsGiven);
    EXPECT_EQ(visual.animationKind, Game::AK_BLENDING);
    // Stops the test here if a state is missing, because at() below would throw for an unbound
    // name.
    ASSERT_EQ(visual.stateToAnimBindings.size(), 2u);
    EXPECT_EQ(visual.stateToAnimBindings.at("move").useCounts.count("swim"), 1u);
    // Three animations (a repeated one counts once), counts drawn after the third.
    const Game::AnimationSet& flee = visual.stateToAnimBindings.at("flee");
    ASSERT_EQ(flee.useCounts.size(), 3u);
    for (const auto& entry : flee.useCounts)
    {
        // The counts are random, so only their range of 0 to 2 is checked, not the values that
        // this seed happens to give.
        EXPECT_GE(entry.second, 0) << entry.first;
        EXPECT_LE(entry.second, 2) << entry.first;
    }
    EXPECT_EQ(flee.lastAnimation, "");
}

// Optional elements are matched in a fixed order against a cursor on the children. A match is read
// and moves the cursor on; a mismatch gives the default and leaves the cursor where it is. An
// element that is unknown or too early therefore hides those behind it, without the file being
// refused.
TEST_F(AnimalTemplateFile, OptionalElementsTakeTheirDefaultsWhereTheCursorDoesNotMatch)
{
    struct Case
    {
        const char* name;
        const char* misc;
        const char* physicsTail; // after the four required elements
        int sampleNumber;
        float slowRotation;
        bool useDummy;
        float moveDummy;
        float heightOffset;
        float rotation;
    };
    // In "out of order" the cursor stands on slowRotation while sampleNumber is wanted, so that
    // becomes 25; slowRotation then matches and gives 0.2, and the 5 behind it is never asked for.
    // In "empty" the physics tail does the same: heightOffset meets rotation and stays 0, rotation
    // reads 2, and the later 0.5 is passed over.
    const Case cases[] = {
        {"only useDummy", "<misc><useDummy>true</useDummy></misc>", "", 25, 0.7f, true, 0.0f, 0.0f, 1.0f},
        {"unknown element first", "<misc><colour>red</colour><sampleNumber>5</sampleNumber></misc>",
         "<rotation>3</rotation>", 25, 0.7f, false, 0.0f, 0.0f, 3.0f},
        {"out of order", "<misc><slowRotation>0.2</slowRotation><sampleNumber>5</sampleNumber></misc>",
         "<heightOffset>0.5</heightOffset>", 25, 0.2f, false, 0.0f, 0.5f, 1.0f},
        {"empty", "<misc/>", "<rotation>2</rotation><heightOffset>0.5</heightOffset>", 25, 0.7f, false, 0.0f, 0.0f,
         2.0f},
    };
    for (const Case& c : cases)
    {
        TemplateText text;
        text.misc = c.misc;
        text.physics = std::string("<physics><boundingRadius>1</boundingRadius><mass>1</mass><maxForce>1</maxForce>"
                                   "<maxSpeed>1</maxSpeed>") +
                       c.physicsTail + "</physics>";
        const Game::AnimalTemplate animal(write("fish", text.text()));
        EXPECT_EQ(animal.getMisc().sampleNumber, c.sampleNumber) << c.name;
        EXPECT_FLOAT_EQ(animal.getMisc().slowRotation, c.slowRotation) << c.name;
        EXPECT_EQ(animal.getMisc().useDummy, c.useDummy) << c.name;
        EXPECT_FLOAT_EQ(animal.getMisc().moveDummyAlongDirection, c.moveDummy) << c.name;
        EXPECT_FLOAT_EQ(animal.getPhysics().heightOffset, c.heightOffset) << c.name;
        EXPECT_FLOAT_EQ(animal.getPhysics().rotation, c.rotation) << c.name;
    }
}

// A cow with an animation list would have to bind states such as "sit" and "milking". With no list
// at all the constructor must accept the file, so the required states are checked only when
// animations are given.
TEST_F(AnimalTemplateFile, WithoutAnAnimationListNoStateIsBoundOrRequired)
{
    TemplateText text;
    text.rootOpen = "<animal class=\"cow\">";
    text.animations = "";
    const Game::AnimalTemplate animal(write("cow", text.text()));
    EXPECT_FALSE(animal.getVisual().animationsGiven);
    EXPECT_TRUE(animal.getVisual().stateToAnimBindings.empty());
}

TEST_F(AnimalTemplateFile, UnknownLooksAndSpeciesAreRefusedWithTheirNames)
{
    const Game::AnimalTemplate animal(write("fish", TemplateText().text()));
    // The whole message is compared, so the missing space before the look's name is part of what
    // is expected.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { animal.getModelDescription("gold"); }), "Can't getgold");

    Game::AnimalTemplateMap templates;
    templates.emplace("fish", animal);
    // Comparing addresses shows that the lookup hands out the template stored in the map and not a
    // copy of it.
    EXPECT_EQ(&Game::getAnimalTemplate(templates, "fish"), &templates.at("fish"));
    EXPECT_EQ(OrvalenTest::qorMessage([&] { Game::getAnimalTemplate(templates, "bear"); }), "Can't get:bear");
}

/// A change to the good file that breaks it, and the start of the refusal's message.
struct BrokenTemplateCase
{
    const char* name;
    // Gets a fresh good text for each case and changes it before the file is written.
    std::function<void(TemplateText&)> breakIt;
    // Only the beginning is compared, because the full message also carries the path of the file.
    const char* message;
};

// Each case makes one change to a good file, so the refusal can come from that change alone. Two
// things are expected of every message: it starts with the stated reason and it contains the path.
TEST_F(AnimalTemplateFile, RefusesBrokenFilesNamingTheFile)
{
    // Changes the first match only. A search text that is not found fails the test at once, as the
    // file would otherwise stay good and the case would test nothing. The assertion leaves just
    // this lambda, so the case still runs on with the unchanged text.
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const std::string::size_type at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    const BrokenTemplateCase cases[] = {
        {"no class", [](TemplateText& t) { t.rootOpen = "<animal>"; }, "Can't get attribute: class"},
        {"no visual section", [](TemplateText& t) { t.withVisual = false; },
         "The animal template has no visual section"},
        {"missing steering element",
         [&](TemplateText& t) { replace(t.steering, "<hideWeight>15.000000</hideWeight>", ""); },
         "Can't get element: hideWeight"},
        {"steering text no number", [&](TemplateText& t) { replace(t.steering, ">3.000000<", ">fast<"); },
         "\"wanderJitterPerSec\" is no number: \"fast\""},
        {"missing required physics", [&](TemplateText& t) { replace(t.physics, "<mass>2</mass>", ""); },
         "Can't get element: mass"},
        {"misnamed physics",
         [&](TemplateText& t) { replace(t.physics, "<maxForce>3</maxForce>", "<maxforce>3</maxforce>"); },
         "Can't get element: maxForce"},
        {"mass zero", [&](TemplateText& t) { replace(t.physics, "<mass>2</mass>", "<mass>0</mass>"); },
         "\"mass\" must be above 0 to 1e+06, is \"0\""},
        {"radius infinite",
         [&](TemplateText& t) { replace(t.physics, "<boundingRadius>0.5<", "<boundingRadius>inf<"); },
         "\"boundingRadius\" is no number: \"inf\""},
        {"bool neither true nor false", [&](TemplateText& t) { replace(t.misc, "<useDummy>true<", "<useDummy>yes<"); },
         "\"useDummy\" must be true or false, is \"yes\""},
        {"sample number not whole",
         [&](TemplateText& t) { replace(t.misc, "<sampleNumber>12<", "<sampleNumber>2.5<"); },
         "\"sampleNumber\" must be a whole number, is \"2.5\""},
        {"sound without file", [&](TemplateText& t) { replace(t.sounds, " file=\"fx_c\"", ""); },
         "Can't get attribute: file"},
        {"look without id", [&](TemplateText& t) { replace(t.models, "<look id=\"plain\">", "<look>"); },
         "Can't get attribute: id"},
        {"look without model", [&](TemplateText& t) { replace(t.models, "<model>animal_plain</model>", ""); },
         "Can't get element: model"},
        {"extra child of a look",
         [&](TemplateText& t) { replace(t.models, "<material>m1</material>", "<material>m1</material><fur/>"); },
         "A model may hold only materials after its model files and scale"},
        {"scale without z", [&](TemplateText& t) { replace(t.models, " z=\"4\"", ""); }, "Can't get attribute: z"},
        {"no model list", [](TemplateText& t) { t.models = "<models/>"; }, "The visual section has no model"},
        {"third visual child", [](TemplateText& t) { t.animations += "<more/>"; },
         "The visual section has more than a model list and an animation list"},
        {"bad animation type", [&](TemplateText& t) { replace(t.animations, "\"blending\"", "\"skinning\""); },
         "Bad animations type."},
        {"list without type", [&](TemplateText& t) { replace(t.animations, " type=\"blending\"", ""); },
         "Can't get attribute: type"},
        {"state without name", [&](TemplateText& t) { replace(t.animations, " stateName=\"flee\"", ""); },
         "Can't get attribute: stateName"},
        {"state without anim",
         [&](TemplateText& t) {
             // The later "move" state, which does have an animation, stays in the text. The empty
             // one must be refused all the same, so a repeat doesn't make up for it.
             replace(t.animations, "<state stateName=\"move\"><anim>swim</anim></state>",
                     "<state stateName=\"move\"/>");
         },
         "Can't get element: anim"},
        {"state child of another name",
         [&](TemplateText& t) { replace(t.animations, "<anim>swim</anim>", "<animation>swim</animation>"); },
         "Can't get element: anim"},
        {"sixth section", [](TemplateText& t) { t.extra = "<more/>"; },
         "The animal template has more than five sections"},
        {"state the brain plays missing",
         [&](TemplateText& t) { replace(t.animations, "<state stateName=\"flee\">", "<state stateName=\"run\">"); },
         "The animal template of \"fish\" binds no animation to the state \"flee\""},
    };
    for (const BrokenTemplateCase& c : cases)
    {
        TemplateText text;
        c.breakIt(text);
        const std::string path = write("fish", text.text());
        bool thrown = false;
        try
        {
            // The constructor does all the reading and checking, so building the object is the
            // whole test. Other exception types are not caught here and fail the test through the
            // framework.
            Game::AnimalTemplate animal(path);
        }
        catch (const QOR::Exception& e)
        {
            thrown = true;
            const std::string message = e.what();
            // compare() over the length of the expected text gives 0 when the message starts with
            // it, whatever follows.
            EXPECT_EQ(message.compare(0, std::string(c.message).size(), c.message), 0) << c.name << ": " << message;
            EXPECT_NE(message.find(path), std::string::npos) << c.name << ": " << message;
        }
        // Catches the case in which the broken file was accepted and no exception came.
        EXPECT_TRUE(thrown) << c.name;
    }
}

TEST_F(AnimalTemplateFile, MissingAndEmptyFilesAreRefusedNamingTheFile)
{
    // Three ways to have no usable XML: no file, a file of zero length, and text without an
    // element. The list is built before the first pass, so both written files exist by then. The
    // wording of the refusal is left open; only the path must be in it.
    for (const std::string& path : {mDir + "/absent.xml", write("empty", ""), write("text", "just text")})
    {
        const std::string message = OrvalenTest::qorMessage([&] { Game::AnimalTemplate animal(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}

// Compares the static list of required states by class name alone, without any file. The lists
// here are samples: "present" names states that must be required and "absent" states that must not
// be, and a state in neither is not checked.
TEST_F(AnimalTemplateFile, EachBrainClassRequiresTheStatesItsGoalsPlay)
{
    struct Case
    {
        const char* className;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // The absent entries mark where related classes differ. A duck goes in and out of the coop
    // like a hen but needs no flying states, a chicken needs no coop states, and a horse needs the
    // three "grooming-" states but not plain "grooming".
    const Case cases[] = {
        {"butterfly", {"move", "flee"}, {"idle", "eat", "sit"}},
        {"hen", {"idle", "eat", "intoCoop", "outCoop", "flyUpRotate", "flyDown", "rotation-left"}, {"sit"}},
        {"duck", {"eat", "intoCoop", "outCoop"}, {"flyUpRotate", "flyDown"}},
        {"chicken", {"eat", "rotation-slow"}, {"intoCoop"}},
        {"cow", {"sit", "sitIdle", "stand", "milking", "milking-yes", "milking-no", "milking-idle"}, {"eat"}},
        {"sheep", {"sit", "cut", "cut-yes", "cut-no", "cut-idle"}, {"milking"}},
        {"horse", {"grooming-yes", "grooming-no", "grooming-idle"}, {"sit", "grooming"}},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> states = Game::AnimalTemplate::requiredStates(c.className);
        // The list holds std::string, so the search compares the characters and not the pointers
        // of the literals.
        const auto has = [&](const char* s) { return std::find(states.begin(), states.end(), s) != states.end(); };
        for (const char* state : c.present)
            EXPECT_TRUE(has(state)) << c.className << " " << state;
        for (const char* state : c.absent)
            EXPECT_FALSE(has(state)) << c.className << " " << state;
    }
}

/// How often each animation is picked from a set that starts each time from the same counts.
std::map<std::string, int> animationPickFrequencies(const std::map<std::string, int>& counts, const std::string& last,
                                                    int runs)
{
    std::map<std::string, int> picked;
    for (int i = 0; i < runs; ++i)
    {
        // A pick changes the use counts and the last choice, so every run needs a new set; with a
        // shared one the chances would shift from draw to draw.
        Game::AnimationSet set;
        set.useCounts = counts;
        set.lastAnimation = last;
        ++picked[set.pickAnimation()];
    }
    return picked;
}

TEST(AnimationSet, AnAnimationNeverChosenIsTakenWhenTheWalkReachesIt)
{
    QOR::seedRandom(11);
    Game::AnimationSet set;
    // "a" has count 0 and comes first in the order of the map, so the walk meets it at once and
    // must take it whatever number was drawn.
    set.useCounts = {{"a", 0}, {"b", 2}, {"c", 5}};
    EXPECT_EQ(set.pickAnimation(), "a");
    EXPECT_EQ(set.useCounts.at("a"), 1);
    EXPECT_EQ(set.lastAnimation, "a");

    // Counts (2, 5, 0): total 7, each share 7/3; the third only for draws 5 and 6.
    const int runs = 7000;
    // The running sums are 7/3, 14/3 and 7. Draws 0 to 2 end at "a", 3 and 4 at "b", 5 and 6 at
    // "c", which gives the fractions 3/7, 2/7 and 2/7 below. "c" has never been played, yet gets
    // no more than the draws that reach it.
    const auto picked = animationPickFrequencies({{"a", 2}, {"b", 5}, {"c", 0}}, "", runs);
    // With 7000 runs the standard deviation of a fraction is about 0.006, so 0.03 leaves room for
    // chance but still tells 3/7 from 2/7.
    EXPECT_NEAR(picked.at("a") / double(runs), 3.0 / 7.0, 0.03);
    EXPECT_NEAR(picked.at("b") / double(runs), 2.0 / 7.0, 0.03);
    EXPECT_NEAR(picked.at("c") / double(runs), 2.0 / 7.0, 0.03);
}

TEST(AnimationSet, TheLastChoiceHasHalfAShare)
{
    QOR::seedRandom(12);
    // Counts (3, 3, 3), last "b": draws 0..8 against sums 3, 4.5, 7.5; draw 8
    // falls through to the first.
    const int runs = 9000;
    // A draw equal to a sum belongs to that sum, so 0 to 3 go to "a", only 4 to "b" and 5 to 7 to
    // "c". Draw 8 lies above the last sum of 7.5 and goes to "a" as well, which makes 5, 1 and 3
    // of the nine draws.
    const auto picked = animationPickFrequencies({{"a", 3}, {"b", 3}, {"c", 3}}, "b", runs);
    EXPECT_NEAR(picked.at("a") / double(runs), 5.0 / 9.0, 0.03);
    EXPECT_NEAR(picked.at("b") / double(runs), 1.0 / 9.0, 0.03);
    EXPECT_NEAR(picked.at("c") / double(runs), 3.0 / 9.0, 0.03);

    // The choice is counted and remembered; the fall-back to the first keeps the last choice.
    Game::AnimationSet set;
    set.useCounts = {{"a", 3}, {"b", 3}, {"c", 3}};
    // One set is kept for all fifty picks here, so the counts grow and the last choice carries
    // over from one pick to the next.
    for (int i = 0; i < 50; ++i)
    {
        // Copied before the pick, which may overwrite it; the check at the end of the loop needs
        // the old value.
        const std::string last = set.lastAnimation;
        int total = 0;
        for (const auto& entry : set.useCounts)
            total += entry.second;
        const std::string chosen = set.pickAnimation();
        int after = 0;
        for (const auto& entry : set.useCounts)
            after += entry.second;
        // The total grows by exactly one with each pick, so the fall-back is counted too even
        // though it is not remembered.
        EXPECT_EQ(after, total + 1);
        // Either the choice was remembered, or it was the fall-back, which can only be "a" as the
        // first key of the map and leaves the earlier last choice in place.
        EXPECT_TRUE(set.lastAnimation == chosen || (chosen == "a" && set.lastAnimation == last));
    }
}

TEST(BundledAnimalTemplates, EverySpeciesLoadsWithItsLooks)
{
    Game::AnimalTemplateMap templates;
    Game::loadAnimalTemplates(OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder, templates);
    // The same number as the species listed below, so a template added to the folder needs its
    // entry there as well.
    ASSERT_EQ(templates.size(), 10u);
    // The looks that the coops and corrals ask for by name.
    const std::map<std::string, std::vector<std::string>> looks = {
        {"cow", {"brown", "spotted", "bull"}},
        {"sheep", {"white", "black", "ram"}},
        {"horse", {"bay", "grey", "stallion"}},
        {"hen", {"white", "brown", "cock", "chicken"}},
        {"duck", {"white", "cock", "chicken"}},
        {"turkey", {"bronze", "cock", "chicken"}},
        {"chicken", {"yellow"}},
        {"fish", {"general"}},
        {"bigFish", {"general"}},
        {"butterfly", {"yellow", "blue", "white"}},
    };
    for (const auto& species : looks)
    {
        const Game::AnimalTemplate& animal = Game::getAnimalTemplate(templates, species.first);
        // Without an animation list the required states would go unchecked, so a bundled file that
        // had lost its list would still load. This line is what notices it.
        EXPECT_TRUE(animal.getVisual().animationsGiven) << species.first;
        for (const std::string& look : species.second)
            EXPECT_FALSE(animal.getModelDescription(look).model.empty()) << species.first << " " << look;
    }
    // Every species a coop or corral keeps has the see-through look of the
    // previews of free places, on its own model and without a second one.
    for (const char* species : {"cow", "sheep", "horse", "hen", "duck", "turkey"})
    {
        // The reference is the first look listed above, for example "brown" for the cow and
        // "bronze" for the turkey.
        const Game::ModelDescription ghost = templates.at(species).getModelDescription("ghost");
        EXPECT_EQ(ghost.model, templates.at(species).getModelDescription(looks.at(species).front()).model) << species;
        // Exactly one material is expected, so an extra one left over from another look would fail
        // as well.
        EXPECT_EQ(ghost.materials, std::vector<std::string>{"animal_ghost"}) << species;
        EXPECT_TRUE(ghost.model2.empty()) << species;
    }
    // Only the shorn sheep has a second model.
    EXPECT_EQ(templates.at("sheep").getModelDescription("white").model2, "animal_sheep_shorn");
    // The default is false, so the sheep's file has to set this itself, in a place where the
    // reading cursor finds it.
    EXPECT_TRUE(templates.at("sheep").getMisc().useDummy);
}

} // namespace
