/*
 * Checks how activity descriptions are read from XML, from small files written to a temporary
 * directory up to the activities file the game ships with. The first tests load valid text and
 * look at the resulting fields, defaults and the order in which elements and attributes take
 * effect. The next ones feed in broken data and compare the error message, which has to name the
 * file and, for bad content, the element and line. The last test holds the shipped data to what
 * the game and its animation planner need.
 */
#include "game/design/ActivityTypes.h"
#include "qor/QorException.h"
#include "tests/support/OgreTestEnv.h"

#include "tests/support/AssertCapture.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

using Game::ActivityProgressAnim;
using Game::ActivityTypeInfo;
using ::testing::HasSubstr;

using OrvalenTest::qorMessage;

namespace
{

// The directory is made on the first call and then shared by the tests of this process, so each
// test uses file names of its own to keep from overwriting another's.
const std::string& activityTempDir()
{
    static const std::string dir = OrvalenTest::makeTempDir("activities");
    return dir;
}

std::string writeFile(const std::string& name, const std::string& text)
{
    const std::string path = activityTempDir() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed to a loader.
    std::ofstream(path) << text;
    return path;
}

/// An activities file holding the given activity elements.
std::string activitiesFile(const std::string& name, const std::string& activities)
{
    return writeFile(name, "<?xml version=\"1.0\"?>\n<activities>\n" + activities + "</activities>\n");
}

// Gives back a fresh map on each call, so nothing loaded by one test reaches another.
Game::ActivityTypeMap loadActivities(const std::string& name, const std::string& activities)
{
    Game::ActivityTypeMap types;
    Game::loadActivityTypes(activitiesFile(name, activities), types);
    return types;
}

// The children stand in the order the reader expects: offset, tools, static tool, in-animation,
// out-animation, progress. The "extra" attribute and the trailing "ignored" element have no field
// and must not disturb the rest.
const char* const kFullActivity = "<activity name=\"patch_pick_big\" walkDist=\"1.5\" timePlan=\"12\" extra=\"x\">\n"
                                  "  <offset x=\"1\" y=\"2\" z=\"3\"/>\n"
                                  "  <tool hand=\"left\">basket</tool>\n"
                                  "  <tool>hoe</tool>\n"
                                  "  <tool hand=\"right\">rake</tool>\n"
                                  "  <tool hand=\"left\"></tool>\n"
                                  "  <staticTool name=\"crate\" posX=\"0.5\" posY=\"-1.25\"/>\n"
                                  "  <inAnim inTransitionTime=\"0.2\">\n"
                                  "    <mark event=\"show_tool\" arg=\"\" time=\"0.4\"/>\n"
                                  "    pick_start\n"
                                  "  </inAnim>\n"
                                  "  <outAnim outTransitionTime=\"0.3\">pick_end</outAnim>\n"
                                  "  <progressAnims info=\"walking_dependent\">\n"
                                  "    <anim walkDistPerCycle=\"0.75\">walk_carry</anim>\n"
                                  "    <anim type=\"work\" cycles=\"3\" inFirstCycleOnly=\"true\">\n"
                                  "      <mark event=\"work\" arg=\"prepare\" time=\"0.1\"/>\n"
                                  "      <mark a=\"work\" b=\"pick\" c=\"0.9\"/>\n"
                                  "      pick\n"
                                  "    </anim>\n"
                                  "    <anim type=\"fatigue\" inFirstCycleOnly=\"True\">wipe_brow</anim>\n"
                                  "  </progressAnims>\n"
                                  "  <ignored/>\n"
                                  "</activity>\n";

} // namespace

TEST(ActivityTypeInfo, ReadsEveryPartOfAnActivity)
{
    Game::ActivityTypeMap types = loadActivities("full.xml", kFullActivity);
    ASSERT_EQ(types.size(), 1u);
    // The map holds pointers to the activities, keyed by the name attribute.
    const ActivityTypeInfo& info = *types.at("patch_pick_big");

    EXPECT_EQ(info.name, "patch_pick_big");
    EXPECT_FLOAT_EQ(info.walkDist, 1.5f);
    EXPECT_FLOAT_EQ(info.getTimePlan(), 12.0f);
    EXPECT_EQ(info.offset, Ogre::Vector3(1, 2, 3));
    // A "left" first attribute fills the left hand, any other the right; a
    // later tool replaces an earlier one and a tool without text changes nothing.
    EXPECT_EQ(info.leftTool, "basket");
    // "hoe" has no hand attribute and goes to the right, where "rake" then replaces it. The last,
    // empty left tool leaves "basket" in place.
    EXPECT_EQ(info.rightTool, "rake");
    EXPECT_EQ(info.staticToolName, "crate");
    EXPECT_EQ(info.staticToolPos, Ogre::Vector2(0.5f, -1.25f));

    // The in- and out-animations are empty pointers when their elements are absent, so each is
    // asserted before it is read.
    ASSERT_TRUE(info.inAnim);
    // The name is the element's text, found after the mark and without the line breaks and spaces
    // around it.
    EXPECT_EQ(info.inAnim->animName, "pick_start");
    EXPECT_FLOAT_EQ(info.inAnim->inTransitionTime, 0.2f);
    ASSERT_EQ(info.inAnim->marks.size(), 1u);
    EXPECT_EQ(info.inAnim->marks[0].event, "show_tool");
    // An empty argument is valid; only a mark with too few attributes is refused.
    EXPECT_EQ(info.inAnim->marks[0].argument, "");
    EXPECT_FLOAT_EQ(info.inAnim->marks[0].time, 0.4f);
    ASSERT_TRUE(info.outAnim);
    EXPECT_EQ(info.outAnim->animName, "pick_end");
    EXPECT_FLOAT_EQ(info.outAnim->outTransitionTime, 0.3f);

    EXPECT_EQ(info.progressInfo, "walking_dependent");
    ASSERT_EQ(info.progressAnims.size(), 3u);
    const ActivityProgressAnim& walk = *info.progressAnims[0];
    EXPECT_EQ(walk.animName, "walk_carry");
    // This animation gives no type; its walking distance per cycle alone makes it a walking one.
    EXPECT_EQ(walk.type, ActivityProgressAnim::AT_WALKING);
    EXPECT_FLOAT_EQ(walk.walkDistPerCycle, 0.75f);
    // One cycle is the default when the attribute is left out.
    EXPECT_EQ(walk.cycles, 1);
    const ActivityProgressAnim& pick = *info.progressAnims[1];
    EXPECT_EQ(pick.animName, "pick");
    EXPECT_EQ(pick.type, ActivityProgressAnim::AT_WORK);
    EXPECT_EQ(pick.cycles, 3);
    EXPECT_TRUE(pick.inFirstCycleOnly);
    // The second mark names its attributes a, b and c and must still be read as event, argument
    // and time.
    ASSERT_EQ(pick.marks.size(), 2u);
    // Mark attributes count by position, whatever their names.
    EXPECT_EQ(pick.marks[1].event, "work");
    EXPECT_EQ(pick.marks[1].argument, "pick");
    EXPECT_FLOAT_EQ(pick.marks[1].time, 0.9f);
    const ActivityProgressAnim& fatigue = *info.progressAnims[2];
    EXPECT_EQ(fatigue.type, ActivityProgressAnim::AT_FATIGUE);
    EXPECT_FALSE(fatigue.inFirstCycleOnly) << "only the exact text \"true\" counts";
    // Answered by the third progress animation, the one of type "fatigue".
    EXPECT_TRUE(info.hasFatigueAnim());
}

TEST(ActivityTypeInfo, OptionalPartsKeepTheirDefaults)
{
    // The activity elements are called "a" and "b" and the offset "o", and all load: the reader
    // goes by position rather than by these names. Even an offset without attributes is enough to
    // make an activity valid.
    Game::ActivityTypeMap types = loadActivities(
        "plain.xml", "<a name=\"bare\"><offset/></a>\n"
                     "<a name=\"emptyProgress\"><offset x=\"4\"/><progressAnims info=\"content_dependent\"/></a>\n"
                     "<b name=\"fatigueOnlyAround\"><o/>"
                     "  <inAnim type=\"fatigue\">in</inAnim><outAnim type=\"fatigue\">out</outAnim>"
                     "  <p info=\"x\"><anim>work</anim></p></b>\n");
    ASSERT_EQ(types.size(), 3u);

    const ActivityTypeInfo& bare = *types.at("bare");
    EXPECT_EQ(bare.staticToolName, "");
    EXPECT_EQ(bare.staticToolPos, Ogre::Vector2::ZERO);
    EXPECT_EQ(bare.leftTool, "");
    EXPECT_EQ(bare.rightTool, "");
    EXPECT_FALSE(bare.inAnim);
    EXPECT_FALSE(bare.outAnim);
    EXPECT_TRUE(bare.progressAnims.empty());
    EXPECT_FLOAT_EQ(bare.walkDist, 0.0f);
    EXPECT_FLOAT_EQ(bare.getTimePlan(), 0.0f);

    // A progress element without animations reads nothing, not even its info.
    const ActivityTypeInfo& emptyProgress = *types.at("emptyProgress");
    // An offset with a single attribute leaves the other two components at zero.
    EXPECT_EQ(emptyProgress.offset, Ogre::Vector3(4, 0, 0));
    EXPECT_EQ(emptyProgress.progressInfo, "");
    EXPECT_TRUE(emptyProgress.progressAnims.empty());

    // Only the progress list is searched for fatigue animations.
    EXPECT_FALSE(types.at("fatigueOnlyAround")->hasFatigueAnim());
}

TEST(ActivityTypeInfo, AnElementOutOfPlaceIsTheProgressElement)
{
    // The reader takes the optional elements in a fixed order, and the first one that does not fit
    // becomes the progress element, whatever its name. Reading stops there, so the real
    // progressAnims element of "toolLate" is never looked at.
    Game::ActivityTypeMap types =
        loadActivities("order.xml", "<a name=\"toolLate\"><o/><staticTool name=\"s\" posX=\"1\" posY=\"2\"/>"
                                    "  <tool info=\"late\"><anim>fromTool</anim></tool>"
                                    "  <progressAnims info=\"never\"><anim>never</anim></progressAnims></a>\n"
                                    "<a name=\"inAfterOut\"><o/><outAnim>out</outAnim>"
                                    "  <inAnim info=\"asProgress\"><anim>fromIn</anim></inAnim></a>\n");

    const ActivityTypeInfo& toolLate = *types.at("toolLate");
    // The late tool is not also read as a tool, so the right hand stays empty.
    EXPECT_EQ(toolLate.rightTool, "");
    EXPECT_EQ(toolLate.progressInfo, "late");
    ASSERT_EQ(toolLate.progressAnims.size(), 1u);
    EXPECT_EQ(toolLate.progressAnims[0]->animName, "fromTool");

    const ActivityTypeInfo& inAfterOut = *types.at("inAfterOut");
    // Once the out-animation has been read, an inAnim element comes too late to fill this pointer.
    EXPECT_FALSE(inAfterOut.inAnim);
    ASSERT_TRUE(inAfterOut.outAnim);
    EXPECT_EQ(inAfterOut.progressInfo, "asProgress");
    ASSERT_EQ(inAfterOut.progressAnims.size(), 1u);
    EXPECT_EQ(inAfterOut.progressAnims[0]->animName, "fromIn");
}

TEST(ActivityProgressAnim, AttributesApplyInDocumentOrder)
{
    struct Case
    {
        // Placed in the start tag of a lone anim element, so the text order here is the order in
        // which the attributes apply.
        const char* attributes;
        int type;
        int cycles;
        bool firstCycleOnly;
    };
    // The later of two attributes that set the type wins: a walking distance followed by type
    // "work" gives work, while type "other" followed by a distance gives walking. An unknown type
    // such as "sleepy" changes nothing and leaves walking in place. With neither attribute the
    // type stays work, as the two "cycles" rows show.
    const Case cases[] = {
        {"walkDistPerCycle=\"2\"", ActivityProgressAnim::AT_WALKING, 1, false},
        {"walkDistPerCycle=\"2\" type=\"work\"", ActivityProgressAnim::AT_WORK, 1, false},
        {"type=\"other\" walkDistPerCycle=\"2\"", ActivityProgressAnim::AT_WALKING, 1, false},
        {"type=\"other\"", ActivityProgressAnim::AT_OTHER, 1, false},
        {"type=\"fatigue\" type2=\"x\"", ActivityProgressAnim::AT_FATIGUE, 1, false},
        {"walkDistPerCycle=\"2\" type=\"sleepy\"", ActivityProgressAnim::AT_WALKING, 1, false},
        {"cycles=\"4\" inFirstCycleOnly=\"true\"", ActivityProgressAnim::AT_WORK, 4, true},
        {"cycles=\"2\" inFirstCycleOnly=\"TRUE\"", ActivityProgressAnim::AT_WORK, 2, false},
    };
    for (const Case& c : cases)
    {
        TiXmlDocument document;
        // Parsed straight from memory, since a single animation needs no activity or file around
        // it.
        document.Parse((std::string("<anim ") + c.attributes + ">name</anim>").c_str());
        // Without a root element the load below would dereference a null pointer, so this stops
        // the test first.
        ASSERT_TRUE(document.RootElement()) << c.attributes;
        ActivityProgressAnim anim;
        anim.load(*document.RootElement(), "inline");
        EXPECT_EQ(anim.type, c.type) << c.attributes;
        EXPECT_EQ(anim.cycles, c.cycles) << c.attributes;
        EXPECT_EQ(anim.inFirstCycleOnly, c.firstCycleOnly) << c.attributes;
        EXPECT_EQ(anim.animName, "name") << c.attributes;
    }
}

TEST(ActivityTypeInfo, ALaterActivityOfTheSameNameReplacesTheEarlier)
{
    Game::ActivityTypeMap types = loadActivities("twice.xml", "<a name=\"dig\" timePlan=\"1\"><o/></a>\n"
                                                              "<a name=\"dig\" timePlan=\"2\"><o/></a>\n");
    // The name is the key, so the two records end as one entry, and the time plan of 2 shows that
    // the later one won.
    ASSERT_EQ(types.size(), 1u);
    EXPECT_FLOAT_EQ(types.at("dig")->getTimePlan(), 2.0f);
}

TEST(ActivityTypeInfo, BrokenDataNamesTheFileAndTheElement)
{
    struct Case
    {
        const char* file;
        const char* activities;
        // A part of the expected message. Some rows give only the end, such as the quoted value,
        // where an earlier row already covers the wording of the range.
        const char* problem;
        // The start tag as the message shows it, with the name attribute if the element has one,
        // and its line.
        const char* element;
    };
    // Each row breaks one rule in an otherwise valid activity. A comment inside an anim is not
    // text, so it does not count as a name. Zero is a valid time plan but not a valid cycle count
    // or walking distance per cycle. "2x" is refused although it starts with a number, and the
    // mark's time is reported as "t", the name it has in the file, because marks are read by
    // position.
    const Case cases[] = {
        {"nochildren.xml", "<activity name=\"hollow\"/>\n", "Activity without its offset element",
         "<activity name=\"hollow\"> at line 3"},
        {"noname.xml", "<activity timePlan=\"2\"><o/></activity>\n", "Activity without a name", "<activity> at line 3"},
        {"statictool.xml", "<a name=\"s\"><o/><staticTool name=\"crate\" posX=\"1\"/></a>\n",
         "Missing attribute \"posY\"", "<staticTool name=\"crate\"> at line 3"},
        {"mark.xml", "<a name=\"m\"><o/><p i=\"x\"><anim><mark event=\"work\" arg=\"pick\"/>pick</anim></p></a>\n",
         "Animation mark needs event, argument and time", "<mark> at line 3"},
        {"animname.xml", "<a name=\"n\"><o/><inAnim><mark e=\"a\" b=\"c\" t=\"1\"/></inAnim></a>\n",
         "No animName in progress animation", "<inAnim> at line 3"},
        {"comment.xml", "<a name=\"c\"><o/><p i=\"x\"><anim><!-- none --></anim></p></a>\n",
         "No animName in progress animation", "<anim> at line 3"},
        // Numbers that are none, or that no activity can have.
        {"nanplan.xml", "<a name=\"t\" timePlan=\"nan\"><o/></a>\n",
         "Attribute \"timePlan\" must be from 0 to 1e+06, is \"nan\"", "<a name=\"t\"> at line 3"},
        {"infwalk.xml", "<a name=\"w\" walkDist=\"inf\"><o/></a>\n", "Attribute \"walkDist\" must be from 0 to 1e+06",
         "<a name=\"w\"> at line 3"},
        {"negative.xml", "<a name=\"n\" timePlan=\"-4\"><o/></a>\n", "is \"-4\"", "<a name=\"n\"> at line 3"},
        {"huge.xml", "<a name=\"h\" timePlan=\"1e30\"><o/></a>\n", "is \"1e30\"", "<a name=\"h\"> at line 3"},
        {"text.xml", "<a name=\"p\"><o/><staticTool name=\"crate\" posX=\"left\" posY=\"1\"/></a>\n",
         "Attribute \"posX\" must be from -1e+06 to 1e+06, is \"left\"", "<staticTool name=\"crate\"> at line 3"},
        {"offsettext.xml", "<a name=\"o\"><o x=\"1\" y=\"abc\"/></a>\n", "Attribute \"y\" must be", "<o> at line 3"},
        {"offsetfour.xml", "<a name=\"o\"><o x=\"1\" y=\"2\" z=\"3\" w=\"4\"/></a>\n",
         "An offset has at most three components", "<o> at line 3"},
        {"cycles.xml", "<a name=\"c\"><o/><p i=\"x\"><anim cycles=\"2x\">go</anim></p></a>\n",
         "Attribute \"cycles\" must be a whole number from 1 to 1000, is \"2x\"", "<anim> at line 3"},
        {"nocycles.xml", "<a name=\"c\"><o/><p i=\"x\"><anim cycles=\"0\">go</anim></p></a>\n", "is \"0\"",
         "<anim> at line 3"},
        {"marktime.xml", "<a name=\"m\"><o/><p i=\"x\"><anim><mark e=\"a\" b=\"c\" t=\"-1\"/>go</anim></p></a>\n",
         "Attribute \"t\" must be from 0", "<mark> at line 3"},
        {"perCycle.xml", "<a name=\"w\"><o/><p i=\"x\"><anim walkDistPerCycle=\"0\">go</anim></p></a>\n",
         "Attribute \"walkDistPerCycle\" must be above 0", "<anim> at line 3"},
    };
    for (const Case& c : cases)
    {
        const std::string path = activitiesFile(c.file, c.activities);
        // A new map for each row, so a failed load cannot affect the next.
        Game::ActivityTypeMap types;
        const std::string message = qorMessage([&] { Game::loadActivityTypes(path, types); });
        EXPECT_THAT(message, HasSubstr(c.problem)) << c.file;
        EXPECT_THAT(message, HasSubstr(c.element)) << c.file;
        // The path must appear next to the problem and the element, because the element and line
        // alone do not say which file to open.
        EXPECT_THAT(message, HasSubstr(path)) << c.file;
    }
}

TEST(ActivityTypeInfo, AFileThatDoesNotParseFailsWithItsPath)
{
    // The activity is still open when the root's end tag comes, so the text is not well-formed
    // XML. The second path is never written.
    const std::string broken = writeFile("broken.xml", "<activities><a name=\"x\"><o/></activities>");
    const std::string missing = activityTempDir() + "/no_such_activities.xml";
    for (const std::string& path : {broken, missing})
    {
        Game::ActivityTypeMap types;
        const std::string message = qorMessage([&] { Game::loadActivityTypes(path, types); });
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the text.
        EXPECT_EQ(message.rfind("Failed to load activities! (" + path, 0), 0u) << message;
    }
}

TEST(ActivityTypeInfo, AFileWithoutActivitiesOrThatMustNotBeParsedIsRefused)
{
    // 40000 start tags with no end tags, all on one line. A parser that calls itself for each
    // level could run out of stack on this, so the depth has to be refused before such parsing
    // begins.
    std::string nested;
    for (int i = 0; i < 40000; ++i)
        nested += "<p>";
    const std::string deep = writeFile("deep.xml", "<activities><a name=\"x\"><o/>" + nested);
    // A directory with a file's name: it exists and can be opened on some platforms, so it needs
    // an answer of its own rather than a parse error.
    const std::string folder = activityTempDir() + "/folder.xml";
    ::mkdir(folder.c_str(), 0755);
    struct Case
    {
        std::string path;
        const char* problem;
    };
    const Case cases[] = {
        {writeFile("noroot.xml", "<?xml version=\"1.0\"?>\n<!-- nothing here -->\n"), ": "},
        {writeFile("norecords.xml", "<activities>\n</activities>\n"), ": no activity in the file)"},
        {folder, ": is a directory, not a file)"},
        {deep, ": elements nested deeper than 256 levels at line 1)"},
    };
    for (const Case& c : cases)
    {
        Game::ActivityTypeMap types;
        const std::string message = qorMessage([&] { Game::loadActivityTypes(c.path, types); });
        EXPECT_EQ(message.rfind("Failed to load activities! (" + c.path + c.problem, 0), 0u) << message;
        // Compared as strings, because comparing the two pointers would not compare the text.
        if (std::string(c.problem) != ": ")
        {
            // The check above accepts extra text after the reason; this one makes the reason the
            // end of the message.
            EXPECT_EQ(message.substr(message.size() - std::strlen(c.problem)), c.problem);
        }
    }
}

// The activities the game's jobs, workplaces and props ask for by name.
TEST(BundledActivities, EveryActivityTheGameAsksForIsThereAndCanBePlanned)
{
    // A name added to the game's code has to be added here as well, since the list is kept by hand
    // and not gathered from the callers.
    std::set<std::string> wanted = {"baby_care",
                                    "berry_picking_start",
                                    "berry_picking",
                                    "berry_picking_end",
                                    "coop_build",
                                    "coop_feed",
                                    "coop_noeggs",
                                    "coop_eggs_start",
                                    "coop_eggs_ok",
                                    "coop_eggs_fail",
                                    "coop_eggs_end",
                                    "corral_build_hit",
                                    "corral_build_hammer",
                                    "field_build",
                                    "field_plough",
                                    "field_sow",
                                    "field_sow_extra",
                                    "field_harvest",
                                    "field_harvest_bad",
                                    "fishing_start",
                                    "fishing_wait",
                                    "fishing_end_ok",
                                    "food_eat",
                                    "house_build",
                                    "orchard_build_dig",
                                    "orchard_build_plant",
                                    "orchard_build_finish",
                                    "orchard_prune",
                                    "orchard_pick",
                                    "patch_build",
                                    "patch_water",
                                    "patch_plough",
                                    "patch_weed",
                                    "patch_sow",
                                    "patch_pick_big",
                                    "patch_pick_small",
                                    "rock_pick_big_walk",
                                    "tree_cut",
                                    "water_refresh"};
    // Three species with two outcomes each add six names, from "corral_maintain_cow_fail" to
    // "corral_maintain_sheep_ok".
    for (const char* species : {"cow", "horse", "sheep"})
        for (const char* outcome : {"_fail", "_ok"})
            wanted.insert(std::string("corral_maintain_") + species + outcome);

    Game::ActivityTypeMap types;
    Game::loadActivityTypes(OrvalenTest::dataDir() + "/scripts/game/activities.xml", types);
    // Expectations rather than assertions, so one run reports every missing name.
    for (const std::string& name : wanted)
        EXPECT_TRUE(types.count(name)) << "missing activity " << name;

    // Goes through everything in the file, including activities that are not in the wanted list.
    for (const auto& entry : types)
    {
        const ActivityTypeInfo& info = *entry.second;
        const std::string& name = entry.first;
        // The animation planner needs a cycle to repeat and a time to fill.
        bool hasWork = false;
        bool hasCycle = false;
        bool hasWalking = false;
        for (const auto& anim : info.progressAnims)
        {
            EXPECT_FALSE(anim->animName.empty()) << name;
            EXPECT_GE(anim->cycles, 1) << name;
            // Work, walking and other animations can all be repeated to fill the time; fatigue
            // alone cannot.
            hasCycle = hasCycle || anim->type != ActivityProgressAnim::AT_FATIGUE;
            hasWork = hasWork || anim->type == ActivityProgressAnim::AT_WORK;
            // A walking animation counts only with a distance per cycle above zero, since a
            // distance cannot be divided into cycles of no length.
            hasWalking = hasWalking || (anim->type == ActivityProgressAnim::AT_WALKING && anim->walkDistPerCycle > 0);
        }
        EXPECT_TRUE(hasCycle) << name << " has nothing but fatigue to play";
        // Only "content_dependent" activities may go without a planned time. Any other info, the
        // empty one included, needs more than the default of 0.
        if (info.progressInfo != "content_dependent")
        {
            EXPECT_GT(info.getTimePlan(), 0.0f) << name << " needs a planned time";
        }
        // Such an activity needs both kinds, so a walking animation without work fails just as
        // work without walking does.
        if (info.progressInfo == "walking_dependent")
        {
            EXPECT_TRUE(hasWalking && hasWork) << name << " walks without walking and work animations";
        }
    }

    // Activity modes bind their owner only through the state that starts
    // the activity, so these families start without an in-animation.
    for (const auto& entry : types)
        for (const char* prefix : {"coop_eggs", "coop_feed", "patch_pick", "patch_sow", "orchard_build_plant"})
            if (entry.first.rfind(prefix, 0) == 0)
            {
                // The prefixes match whole families: "patch_pick" covers both "patch_pick_big" and
                // "patch_pick_small". Giving one of them an in-animation in the data fails here.
                EXPECT_FALSE(entry.second->inAnim) << entry.first;
            }
    // Stones are measured in walking cycles; fruit goes into a carried basket.
    EXPECT_EQ(types.at("rock_pick_big_walk")->progressInfo, "walking_dependent");
    // The lookup throws if the activity is missing, which fails the test as well.
    EXPECT_FALSE(types.at("orchard_pick")->staticToolName.empty());
}
