// Every scenario that comes with the game, story and sandbox, built into a
// farm the way the play state builds it; the sandbox's choices, its family
// and house, its tutorial, and sandbox files and choices that cannot make a
// farm.

#include "game/building/Building.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/CustomScenarioParams.h"
#include "game/play/FarmTutorial.h"
#include "game/play/Scenario.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/game/play/FarmFixture.h"

#include <OgreSceneManager.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Game::CustomScenarioParams;
using Game::Farm;
using Game::FarmBuilder;

namespace
{

// Reads the whole file through its stream buffer. A path that cannot be opened gives an empty
// string, not an error.
std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The tutorial as the builder drives it: what it was given and read, and when it went.
class RecordingTutorial : public Game::FarmTutorial
{
public:
    // The flag belongs to the test and is written by the destructor, so it has to outlive whoever
    // owns the tutorial.
    explicit RecordingTutorial(bool* gone) : mpGone(gone) {}
    ~RecordingTutorial() override { *mpGone = true; }
    void setWidgetsManager(Game::TutorialWidgetsManager* w) override
    {
        widgets = w;
        ++widgetCalls;
    }
    void loadLessons(const std::string& path) override { lessons.push_back(path); }
    void connect(Game::Farm&) override {}

    Game::TutorialWidgetsManager* widgets = nullptr;
    int widgetCalls = 0;
    std::vector<std::string> lessons;

private:
    bool* mpGone;
};

/// Sandbox choices on a scene.
CustomScenarioParams sandbox(const std::string& scene, int difficulty, int family, bool labour = true)
{
    // Cash and time are fixed, recognisable values: the test that builds every sandbox expects the
    // same 4321 back as starting cash and the same 7 as the scenario's length.
    CustomScenarioParams params;
    params.sceneName = scene;
    params.houseName = "farmhouse";
    params.diff = difficulty;
    params.family = family;
    params.labour = labour;
    params.cash = 4321;
    params.time = 7;
    return params;
}

} // namespace

namespace PlayTest
{

// A test that builds several farms in turn calls freshScene() for each one, builds into mpFarm,
// and drops the farm before the next round. checkFarm() does that dropping itself as its last
// step, so nothing taken from the farm may be used after it returns.
class BundledScenarios : public FarmScene
{
protected:
    /// A clean scene and a new builder, as the play state has between plays.
    void freshScene(const Game::FarmBuildSettings& s)
    {
        // The builder and the host were made for the old scene, so they go before the scenes are
        // cleared. mpFarm is not touched here: letting an earlier farm go is up to the caller.
        mpBuilder.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        // Callers pass settings() as the argument, which is evaluated before this body runs and so
        // cannot know the scene made above. The copy is pointed at the new scene before the
        // builder sees it.
        Game::FarmBuildSettings again = s;
        again.sceneManager = mScene;
        mpBuilder.reset(new FarmBuilder(&ui, again));
    }

    /** The farm just built stands on its farm's ground with a field set for
        every area of its scenario; it starts up, runs a little and goes
        without leaving anything behind. */
    void checkFarm(const std::string& farmName, std::size_t areas)
    {
        // The executor and the profile are handed to the state here, ahead of startUp() and the
        // steps further down.
        Farm& farm = *mpFarm;
        executor.farm = &farm;
        farm.getState()->setExecutor(&executor);
        farm.getState()->setProfile(&profile);
        ASSERT_NE(farm.getTerrain(), nullptr);
        EXPECT_EQ(farm.getTerrain()->getName(), farmName);
        EXPECT_EQ(farm.getScenario().getAreas().size(), areas);
        EXPECT_EQ(farm.getTerrain()->getFieldSets().size(), areas);
        for (const std::unique_ptr<Game::ScenarioArea>& area : farm.getScenario().getAreas())
        {
            // Equal counts do not prove that the ids agree, so each area is looked up by its id
            // among the ground's field sets.
            bool found = false;
            for (const Game::FieldSet* set : farm.getTerrain()->getFieldSets())
                found = found || set->getId() == area->getId();
            EXPECT_TRUE(found) << "no field set for area " << area->getId();
        }
        EXPECT_EQ(farm.getTerrain()->getCircleAreas().size(), 2u);
        EXPECT_FALSE(farm.getFlowerBedManager()->getAllBeds().empty());

        // Whoever walks reaches every path, road and workplace entrance of the farm from any other:
        // the ground's graph is one network over them.
        const Game::NavGraph& graph = farm.getTerrain()->getNavGraph();
        // Node kinds are bit flags. This mask joins the three that must be connected, and a node
        // counts when its kind shares a bit with it; nodes of other kinds may lie apart without
        // failing the check.
        const int walkable = Game::NNK_PATH | Game::NNK_ROAD | Game::NNK_ENTRANCE;
        std::vector<const Game::NavNode*> pending;
        for (const Game::NavNode* node : graph.getNodes())
            if (node->getKind() == Game::NNK_PATH)
            {
                pending.push_back(node);
                break;
            }
        ASSERT_FALSE(pending.empty()) << "the ground has no path";
        // The start node is put in the set at once, so a link that leads back to it does not queue
        // it again.
        std::set<const Game::NavNode*> reached(pending.begin(), pending.end());
        while (!pending.empty())
        {
            const Game::NavNode* node = pending.back();
            pending.pop_back();
            // insert() reports true only the first time a node is seen. Each node is therefore
            // queued at most once, and the walk ends even though the links form loops.
            for (const Game::NavNode* next : node->viewLinks())
                if (reached.insert(next).second)
                    pending.push_back(next);
        }
        // The graph keeps its entry nodes in a list of their own, so both lists are joined;
        // looking through getNodes() alone could miss entrances.
        std::vector<const Game::NavNode*> places(graph.getNodes().begin(), graph.getNodes().end());
        places.insert(places.end(), graph.getEntryNodes().begin(), graph.getEntryNodes().end());
        int cutOff = 0;
        for (const Game::NavNode* node : places)
            if ((node->getKind() & walkable) != 0 && !reached.count(node))
            {
                // Only the first five cut-off nodes are described, to keep the output readable,
                // but counting goes on. With eight of them there are five descriptions, and the
                // expectation below then reports 8.
                if (++cutOff <= 5)
                    ADD_FAILURE() << "cut off: a node of kind " << node->getKind() << " at " << node->getPosition().x
                                  << " " << node->getPosition().y;
            }
        EXPECT_EQ(cutOff, 0);

        mpBuilder->startUp();
        EXPECT_EQ(farm.getBuilding()->getLevel(), farm.getState()->getHouseLevel());
        // Every content the story starts with can be worked: from the line-up by the house, where the
        // family sets off, a route reaches an entrance of its workplace over the roads as play opens them.
        farm.getTerrain()->refreshRoads();
        // The derived position is the node's place in the world, whatever its parents are. Routes
        // are searched on the flat ground, so x and z are passed on and the height is dropped.
        const Ogre::Vector3 lineup = farm.getBuilding()->getLineupNode()->_getDerivedPosition();
        for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            const Game::Workplace* workplace = plan->getWorkplace();
            // Wild tiles and contents without a workplace are left out, as there is no entrance
            // that a route would have to reach.
            if (!workplace || plan->getType() == Game::TC_WILD)
                continue;
            // One entrance that can be reached is enough. A workplace with no entrances at all
            // leaves this false and fails.
            bool reachable = false;
            for (const Game::Entry* entry : workplace->getEntries())
            {
                // The pointer takes over the route found for this entrance and frees it at the end
                // of the round; a null result means that no way was found.
                std::unique_ptr<Game::Route> route(
                    farm.getRouteManager()->findRoute(Ogre::Vector2(lineup.x, lineup.z), entry->getPosition(), false));
                reachable = reachable || route != nullptr;
            }
            const Ogre::Vector3 at = plan->getContentPosition();
            EXPECT_TRUE(reachable) << "no way to the " << GameEnums::tileContentTypeName(plan->getType()) << " at "
                                   << at.x << " " << at.z;
        }
        EXPECT_FALSE(farm.getState()->getCharacters().empty());
        farm.getState()->introduceCharacters();
        // Each round makes one fixed step and then updates by exactly that step's time, so the two
        // clocks stay together for all 25 rounds.
        for (int i = 0; i < 25; ++i)
        {
            farm.step();
            farm.update(Farm::kStepSeconds);
        }
        // The farm goes first, while the executor still points at it; the pointer is then cleared
        // because the executor is the fixture's and lives on. Only after that can the checks tell
        // whether the farm took its singletons and its entry in the interface with it.
        mpFarm.reset();
        executor.farm = nullptr;
        EXPECT_TRUE(noFarmSingletons());
        EXPECT_EQ(ui.farm, nullptr);
    }

    /// A data folder of the test's own with the bundled environment, animals and farm scripts.
    std::string copyOfData()
    {
        // Tests overwrite the scenario file in this copy, so the bundled one stays as it is. Only
        // the easy scenario and the meadow farm are copied, which limits its users to
        // sandbox("meadow_sandbox", 0, ...).
        const std::string dir = OrvalenTest::makeTempDir("custom_data");
        const std::string scenarios = "/scripts/game/scenarios/";
        std::filesystem::create_directories(dir + scenarios);
        for (const char* file : {"environment.xml", "farm_meadow.xml", "custom_scenario_easy.xml"})
            std::filesystem::copy_file(OrvalenTest::dataDir() + scenarios + file, dir + scenarios + file);
        std::filesystem::copy(OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder,
                              dir + "/" + Game::kAnimalTemplateFolder, std::filesystem::copy_options::recursive);
        return dir;
    }
};

TEST_F(BundledScenarios, EveryStoryScenarioBuildsStartsAndTearsDownClean)
{
    // The farm name, the number of areas and the size of the family are expected values written
    // out by hand, so a change to a bundled story has to be made here as well.
    const struct
    {
        const char* scenario;
        const char* farm;
        std::size_t areas;
        std::size_t family;
    } stories[] = {
        {"greenvale_1", "meadow", 2, 2},
        {"greenvale_2", "hollow", 3, 4},
        {"greenvale_3", "ridge", 4, 2},
    };
    for (const auto& story : stories)
    {
        SCOPED_TRACE(story.scenario);
        freshScene(settings());
        mpFarm = mpBuilder->build(story.scenario);
        EXPECT_EQ(mpFarm->getScenario().getName(), story.scenario);
        EXPECT_EQ(mpFarm->getScenario().getInitialCharacters().size(), story.family);
        checkFarm(story.farm, story.areas);
    }
}

TEST_F(BundledScenarios, EveryScenarioTheMenuOffersComesWithTheGameAndBuilds)
{
    // The menu lets the player start every scenario the design marks available.
    std::vector<std::string> offered;
    for (const std::unique_ptr<Game::ScenarioInfo>& info : mData.getScenarios())
        if (info->available)
            offered.push_back(info->name);
    // Without this, a design that marks nothing available would pass the test with an empty loop.
    ASSERT_FALSE(offered.empty());
    for (const std::string& name : offered)
    {
        SCOPED_TRACE(name);
        freshScene(settings());
        // A scenario that fails to build is recorded and the loop goes on, so one broken scenario
        // does not hide the others. mpFarm is still empty in that case, because the assignment was
        // never reached.
        try
        {
            mpFarm = mpBuilder->build(name);
        }
        catch (const QOR::Exception& e)
        {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(mpFarm->getScenario().getName(), name);
        mpFarm.reset();
    }
}

TEST_F(BundledScenarios, TheFirstStorysOrchardGrowsWhileNobodyPrunesIt)
{
    freshScene(settings());
    mpFarm = mpBuilder->build("greenvale_1");
    executor.farm = mpFarm.get();
    mpFarm->getState()->setExecutor(&executor);
    mpFarm->getState()->setProfile(&profile);
    mpBuilder->startUp();
    Game::Orchard* orchard = nullptr;
    // The loop does not stop at the first match: with several orchards, the last one in the plans
    // is the one tested.
    for (Game::TileContentPlan* plan : mpFarm->getTileContentManager()->getPlans())
        if (plan->getType() == Game::TC_ORCHARD)
            orchard = dynamic_cast<Game::Orchard*>(plan->getContent());
    ASSERT_TRUE(orchard && orchard->getTree());
    const int planted = orchard->getTreeStage();

    // Each summer's end costs the unpruned tree a point; a spring that finds
    // it at half its maximum or more still counts as a good season.
    Game::SeasonInfo spring;
    Game::SeasonInfo summer;
    summer.season = 1;
    // A round ends the summer first and then starts the spring, so the point is lost before the
    // spring judges the tree. The tree goes through this twice, and its stage must then be above
    // the one it was planted at.
    for (int year = 0; year < 2; ++year)
    {
        orchard->onSeasonEnded(summer);
        orchard->onSeasonStarted(spring);
    }
    EXPECT_GT(orchard->getTreeStage(), planted)
        << "fitness " << orchard->getFitness() << " of " << orchard->getMaxFitness();
    mpFarm.reset();
    executor.farm = nullptr;
}

TEST_F(BundledScenarios, EverySandboxBuildsOnEveryFarmWithThePlayersChoices)
{
    const struct
    {
        const char* scene;
        const char* farm;
        std::size_t areas;
    } scenes[] = {
        {"meadow_sandbox", "meadow", 2},
        {"hollow_sandbox", "hollow", 3},
        {"ridge_sandbox", "ridge", 4},
    };
    // Three scenes at three difficulties make nine farms, each in a scene of its own.
    for (const auto& scene : scenes)
    {
        for (int difficulty = 0; difficulty <= 2; ++difficulty)
        {
            SCOPED_TRACE(std::string(scene.scene) + " at difficulty " + std::to_string(difficulty));
            freshScene(settings());
            // Without labourers on the hard farms.
            mpFarm = mpBuilder->buildCustom(sandbox(scene.scene, difficulty, 3, difficulty < 2));
            // This refers into the farm, which checkFarm() destroys, so everything about the
            // scenario is checked before that call.
            Game::Scenario& scenario = mpFarm->getScenario();
            EXPECT_EQ(scenario.getName(), scene.scene);
            EXPECT_EQ(scenario.getFarmScriptName(), std::string("farm_") + scene.farm);
            EXPECT_EQ(scenario.getHouseModelName(), "farmhouse");
            EXPECT_EQ(scenario.getLength(), 7);
            EXPECT_EQ(scenario.getStartingCash(), 4321);
            EXPECT_TRUE(scenario.areAllContentsPermitted());
            EXPECT_FALSE(scenario.hasGoals());
            // Comparing with the difficulty tests both directions: at 2, built without labour,
            // grades and clothes must be missing, and at 0 and 1 they must be there.
            EXPECT_EQ(scenario.getLabourerGrades().empty(), difficulty == 2);
            EXPECT_EQ(scenario.getLabourClothes().empty(), difficulty == 2);
            EXPECT_EQ(scenario.getInitialCharacters().size(), 3u);
            EXPECT_TRUE(scenario.areBirthsAllowed());
            // Capacity 3 is the first house.
            EXPECT_EQ(scenario.getInitialHouseLevel(), 0);

            // The limits depend on the difficulty alone, and both ends of the range are allowed
            // values for each of the three content types in every area.
            const std::pair<int, int> range = FarmBuilder::customLimitRange(difficulty);
            for (const std::unique_ptr<Game::ScenarioArea>& area : scenario.getAreas())
            {
                SCOPED_TRACE("area " + std::to_string(area->getId()));
                for (const Game::TileContentType type : {Game::TC_PATCH, Game::TC_FIELD, Game::TC_ORCHARD})
                {
                    EXPECT_GE(area->getValueForType(type), range.first);
                    EXPECT_LE(area->getValueForType(type), range.second);
                }
                // The easy farm keeps the file's flags (the second area closed, the others open by default);
                // the harder ones open exactly the areas without wild land.
                if (difficulty == 0)
                    EXPECT_EQ(area->isUnlockedAtStart(), area->getId() != 2);
                else
                    EXPECT_EQ(area->isUnlockedAtStart(), area->getWildTiles().empty());
            }
            checkFarm(scene.farm, scene.areas);
        }
    }
}

TEST_F(BundledScenarios, TheSandboxFamilyHasTwoParentsThenChildrenAndTheSmallestHouseItFits)
{
    // The house level is the index of the first capacity that holds the family. For five people, 3
    // and 4 are too small and 6 fits, which is level 2. Eleven fit nowhere, so they get the last
    // level, 4, and a log entry. The two largest cases list no ages, so their members' ages are
    // not compared.
    const struct
    {
        int size;
        std::vector<Game::AgeType> ages;
        int houseLevel; ///< capacities 3, 4, 6, 8, 10
        bool tooLarge;  ///< larger than every house: logged
    } cases[] = {
        {1, {Game::A_ADULT}, 0, false},
        {2, {Game::A_ADULT, Game::A_ADULT}, 0, false},
        {4, {Game::A_ADULT, Game::A_ADULT, Game::A_YOUTH, Game::A_YOUTH}, 1, false},
        {5, {Game::A_ADULT, Game::A_ADULT, Game::A_YOUTH, Game::A_YOUTH, Game::A_YOUTH}, 2, false},
        {6, {Game::A_ADULT, Game::A_ADULT, Game::A_YOUTH, Game::A_YOUTH, Game::A_YOUTH, Game::A_CHILD}, 2, false},
        {10, {}, 4, false},
        {11, {}, 4, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("a family of " + std::to_string(c.size));
        // No farm is built here: the family is made straight into an empty scenario.
        Game::Scenario scenario;
        mpBuilder->makeCustomFamily(scenario, c.size);
        const std::vector<std::unique_ptr<Game::CharacterTraits>>& family = scenario.getInitialCharacters();
        ASSERT_EQ(family.size(), static_cast<std::size_t>(c.size));
        EXPECT_EQ(scenario.areBirthsAllowed(), c.size > 1);
        for (std::size_t i = 0; i < c.ages.size(); ++i)
            EXPECT_EQ(family[i]->getAgeGroup(), c.ages[i]) << "member " << i;
        for (std::size_t i = 0; i < family.size(); ++i)
        {
            EXPECT_EQ(family[i]->getRole(), Game::CR_FAMILY);
            EXPECT_FALSE(family[i]->getName().empty());
            EXPECT_FALSE(family[i]->getBody().empty());
            EXPECT_EQ(family[i]->hasPartner(), i < 2);
        }
        // A man and a woman head the family, each with a hat.
        EXPECT_TRUE(family[0]->isMale());
        EXPECT_NE(family[0]->getHat(), "hat0");
        if (c.size >= 2)
        {
            EXPECT_FALSE(family[1]->isMale());
            EXPECT_NE(family[1]->getHat(), "hat0");
        }
        EXPECT_EQ(FarmBuilder::houseLevelForFamily(c.size), c.houseLevel);
        // The flush brings out entries still held back before the log is searched. The number in
        // the searched text is followed by " is", so an entry about 11 people cannot pass for one
        // about 1.
        QOR::Log::single().flush();
        EXPECT_EQ(logContains("A family of " + std::to_string(c.size) + " is larger than every house"), c.tooLarge);
    }
}

TEST_F(BundledScenarios, SandboxChoicesThatCannotMakeAFarmAreRefusedBeforeAnythingIsBuilt)
{
    // Most cases spoil a single choice. The difficulties lie one step outside 0 to 2, and
    // "_sandbox" leaves nothing in front of the suffix to name a farm. "moon_sandbox" is well
    // formed, so it fails later, when its farm script is loaded, and with a different message.
    const struct
    {
        const char* name;
        CustomScenarioParams params;
        const char* fault; ///< the message begins so
    } cases[] = {
        {"difficulty above", sandbox("meadow_sandbox", 3, 2), "Bad sandbox choices: the difficulty 3"},
        {"difficulty below", sandbox("meadow_sandbox", -1, 2), "Bad sandbox choices: the difficulty -1"},
        {"no family", sandbox("meadow_sandbox", 0, 0), "Bad sandbox choices: a family of 0"},
        {"a family beyond reason", sandbox("meadow_sandbox", 0, 100000), "Bad sandbox choices: a family of 100000"},
        {"scene leaving the folder", sandbox("../meadow_sandbox", 0, 2), "Bad sandbox choices: the scene"},
        {"scene without a farm", sandbox("_sandbox", 0, 2), "Bad sandbox choices: the scene"},
        {"no scene", sandbox("", 0, 2), "Bad sandbox choices: the scene"},
        {"a farm that is not there", sandbox("moon_sandbox", 0, 2), "Failed to load farm script: "},
    };
    // All cases share one builder and one scene, without freshScene() in between, so a refusal
    // must also leave the builder fit for the next attempt.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            mpFarm = mpBuilder->buildCustom(c.params);
            ADD_FAILURE() << "built";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the message begins with the fault.
            EXPECT_EQ(text.rfind(c.fault, 0), 0u) << text;
        }
        EXPECT_TRUE(noFarmSingletons());
        EXPECT_FALSE(mScene->hasSceneNode(FarmBuilder::kSceneNodeName));
    }
    // For the house name and the time only the exception itself is required; its message is left
    // open.
    CustomScenarioParams noHouse = sandbox("meadow_sandbox", 0, 2);
    noHouse.houseName = "../farmhouse";
    EXPECT_THROW(mpBuilder->buildCustom(noHouse), QOR::Exception);
    CustomScenarioParams noTime = sandbox("meadow_sandbox", 0, 2);
    noTime.time = 0;
    EXPECT_THROW(mpBuilder->buildCustom(noTime), QOR::Exception);
}

TEST_F(BundledScenarios, BrokenSandboxFilesAreRefusedNamingTheFileAndLeaveNothingBuilt)
{
    const std::string dir = copyOfData();
    const std::string file = dir + "/scripts/game/scenarios/custom_scenario_easy.xml";
    // The intact text is read before the loop overwrites the file, so every case starts from the
    // good version and not from the one spoiled before it.
    const std::string good = fileText(file);
    const struct
    {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"not xml", "<scenario><areas>", "Failed to load scenario: custom_scenario_easy"},
        {"an area the farm lacks", edited(good, "<area id=\"2\"", "<area id=\"7\""), "Area not found id: 7"},
        {"no house", edited(good, "<house model=\"farmhouse\" node=\"farmhouse\" level=\"0\">", "<house>"),
         "Failed to load scenario: custom_scenario_easy"},
        {"labourers without clothes", edited(good, "<labourers clothes=\"clothes2\">", "<labourers clothes=\"\">"),
         "Unset labour clothes!"},
        {"an unknown starting crop", edited(good, ">wheat<", ">moonbeans<"), "Can't find content: moonbeans"},
    };
    Game::FarmBuildSettings s = settings();
    // The path needs its closing slash because file names are appended to it directly.
    s.dataPath = dir + "/";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the builder reads it.
        std::ofstream(file, std::ios::trunc) << c.text;
        freshScene(s);
        try
        {
            mpFarm = mpBuilder->buildCustom(sandbox("meadow_sandbox", 0, 2));
            // Starting up belongs to the attempt: a fault may show while building or only here,
            // and either counts as a refusal.
            mpBuilder->startUp();
            ADD_FAILURE() << "built";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.fault), std::string::npos) << text;
            // Whatever the fault is, the message must also name the scenario, so that the file to
            // mend can be found.
            EXPECT_NE(text.find("custom_scenario_easy"), std::string::npos) << text;
        }
        // If startUp() was what threw, the finished farm is still held here and has to go before
        // the singletons are checked.
        mpFarm.reset();
        EXPECT_TRUE(noFarmSingletons());
    }
}

TEST_F(BundledScenarios, TheTutorialGetsTheWidgetsAndReadsItsLessonsOnlyWhenTheTutorialIsOn)
{
    // The widgets are only handed on; any address stands for them.
    int widgetsStandIn = 0;
    ui.tutorialWidgets = reinterpret_cast<Game::TutorialWidgetsManager*>(&widgetsStandIn);
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "tutorial on" : "tutorial off");
        bool gone = false;
        RecordingTutorial* made = nullptr;
        Game::ScenarioState* madeFor = nullptr;
        Game::FarmBuildSettings s = settings();
        s.tutorial = on;
        // The farm receives the ownership, while the test keeps a plain pointer to look at what
        // was recorded. That pointer is good only until the farm is dropped.
        s.makeTutorial = [&](Game::ScenarioState& state) {
            madeFor = &state;
            made = new RecordingTutorial(&gone);
            return std::unique_ptr<Game::FarmTutorial>(made);
        };
        freshScene(s);
        mpFarm = mpBuilder->build("greenvale_1");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(mpFarm->getTutorial(), made);
        EXPECT_EQ(madeFor, mpFarm->getState());
        EXPECT_EQ(made->widgets, ui.tutorialWidgets);
        // The widgets are handed over exactly once whether the tutorial is on or off; only the
        // reading of lessons depends on the setting.
        EXPECT_EQ(made->widgetCalls, 1);
        if (on)
            EXPECT_EQ(made->lessons, std::vector<std::string>{s.dataPath + "scripts/game/tutorial.xml"});
        else
            EXPECT_TRUE(made->lessons.empty());
        // The farm has to go inside the round, while the flag that the tutorial's destructor
        // writes to still exists.
        mpFarm.reset();
        EXPECT_TRUE(gone);
    }
    // Without a maker the farm has no tutorial.
    freshScene(settings());
    mpFarm = mpBuilder->build("greenvale_1");
    EXPECT_EQ(mpFarm->getTutorial(), nullptr);
}

} // namespace PlayTest
