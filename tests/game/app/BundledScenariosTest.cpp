// The scenarios of the bundled data: each story scenario and the sandbox's
// choices lead to their scenes, farm scripts, houses, contents and texts.

#include "tests/game/app/BundledData.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "platform/SceneDescription.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Problems are gathered as text in one list per scenario and judged at its end, so a single run
// reports them together. The ASSERT checks are the exception: when one fails it leaves the whole
// test, and the scenarios after it are not looked at.
TEST_F(BundledData, EveryStoryScenarioNamesWhatItsFilesTheSceneTheDesignAndTheTextsHold)
{
    // Every scenario the menu offers: the quick run plays the first.
    std::vector<const Game::ScenarioInfo*> offered;
    // The list keeps bare pointers in the order the design gives them; sDesign goes on owning the
    // records.
    for (const std::unique_ptr<Game::ScenarioInfo>& scenario : sDesign->getScenarios())
        if (scenario->available)
            offered.push_back(scenario.get());
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front()->id, 1);
    for (const Game::ScenarioInfo* info : offered)
    {
        // Failures inside the loop carry the scenario's name, because the checks are the same for
        // each one.
        SCOPED_TRACE(info->name);
        std::vector<std::string> missing;
        const std::string file = "scenarios/" + info->name + ".xml";
        TiXmlDocument scenario(scriptsDir() + file);
        ASSERT_TRUE(scenario.LoadFile()) << file;
        const TiXmlElement* root = scenario.RootElement();
        ASSERT_NE(root, nullptr) << file;

        // Its farm script, and the nodes of its scene.
        const std::string farmScript = "scenarios/" + nthAttribute(root, 1) + ".xml";
        // The document is declared outside the check because the bushes are read from it further
        // down.
        TiXmlDocument farm(scriptsDir() + farmScript);
        if (!farm.LoadFile())
            missing.push_back(file + ": farm script " + farmScript);
        const std::string sceneFile = info->name + ".scene";
        // If the scene is absent this set stays empty, so each node asked for below is reported as
        // well as the scene itself.
        std::set<std::string> nodes;
        if (isResource(sceneFile))
        {
            SceneFiles::SceneDescription scene;
            // The isResource test above guards this at(), which is a lookup that expects the name
            // to be there.
            scene.read(sceneFile, sResources.at(sceneFile));
            for (const SceneFiles::NodeDescription* node : allNodes(scene))
                nodes.insert(node->name);
        }
        else
            missing.push_back(file + ": scene " + sceneFile);
        // The lambda holds references to this iteration's node set, scene name and list, so it
        // must not outlive the loop body.
        const auto needNode = [&](const std::string& node) {
            if (!nodes.count(node))
                missing.push_back(sceneFile + ": node " + node);
        };
        // These node names are fixed here and needed in each scenario's scene; the other names
        // checked with needNode come from the scenario or farm data.
        for (const char* node : {"lineup", "playground", "foodplate_eat", "foodplate_eat_jobicon", "well", "babyspot",
                                 "babyspot_jobicon", "dummyOccluder_01", "nododge_01"})
            needNode(node);

        // The house: its layout and node.
        const TiXmlElement* house = nthChild(root, 2);
        if (!isResource(nthAttribute(house, 1) + ".xml"))
            missing.push_back(file + ": house layout " + nthAttribute(house, 1) + ".xml");
        // The house element gives both names: one attribute is the layout file without its ending,
        // the other is the scene node checked here.
        needNode(nthAttribute(house, 2));

        // The starting contents name design contents; the bushes of the farm script stand on scene nodes.
        for (const TiXmlElement* area = nthChild(nthChild(root, 1), 1); area; area = area->NextSiblingElement())
            for (const TiXmlElement* entry = nthChild(area, 2) ? nthChild(area, 2)->FirstChildElement() : nullptr;
                 entry; entry = entry->NextSiblingElement())
                for (const TiXmlElement* value = entry->FirstChildElement(); value; value = value->NextSiblingElement())
                    if (nthAttribute(value, 1) == "content" && value->GetText())
                    {
                        // GetText() returns null for an element without text, so the condition
                        // above tests it before it is turned into a string for the lookup.
                        const auto& types = sDesign->getContentTypes();
                        if (!types.count(value->GetText()))
                            missing.push_back(file + ": content " + value->GetText());
                    }
        for (const TiXmlElement* area = nthChild(nthChild(farm.RootElement(), 2), 1); area;
             area = area->NextSiblingElement())
        {
            // An area without bushes, or with an empty bushes element, is passed over before its
            // node is asked for, so such an area needs no node in the scene.
            const TiXmlElement* bushes = nthChild(area, 1);
            if (!bushes || !bushes->FirstChildElement())
                continue;
            needNode(nthAttribute(bushes, 1));
            for (const TiXmlElement* cluster = bushes->FirstChildElement(); cluster;
                 cluster = cluster->NextSiblingElement())
            {
                // Each cluster needs two things: a scene node of its own, besides the node of the
                // whole group, and a model chosen by its other attribute. A value of "2" there
                // asks for "vegetable_strawbery_cluster2.model".
                needNode(nthAttribute(cluster, 1));
                const std::string model = "vegetable_strawbery_cluster" + nthAttribute(cluster, 2) + ".model";
                if (!isResource(model))
                    missing.push_back(farmScript + ": bushes model " + model);
            }
        }

        // The family's figures.
        for (const TiXmlElement* person = nthChild(nthChild(root, 5), 1); person; person = person->NextSiblingElement())
        {
            // One element names both parts of a figure. The body must exist as a .model and the
            // head as a bare .mesh, the same file patterns that the design's bodies and heads are
            // held to.
            const TiXmlElement* looks = nthChild(person, 6);
            if (!isResource("character_" + nthAttribute(looks, 1) + ".model"))
                missing.push_back(file + ": body " + nthAttribute(looks, 1));
            if (!isResource("character_" + nthAttribute(looks, 2) + ".mesh"))
                missing.push_back(file + ": head " + nthAttribute(looks, 2));
        }

        // The texts of the scenario and of its goals, in every language.
        std::vector<std::string> keys = {"scenario/" + std::to_string(info->id),
                                         "scenario/" + std::to_string(info->id) + "/story"};
        // For id 1 the list starts with "scenario/1" and "scenario/1/story". The goals only add
        // keys to it; nothing is looked up until the list is complete.
        const TiXmlElement* goals = nthChild(root, 7);
        for (const TiXmlElement* group = nthChild(goals, 1); group; group = group->NextSiblingElement())
            for (const TiXmlElement* goal = group->FirstChildElement(); goal; goal = goal->NextSiblingElement())
            {
                keys.push_back("goal/" + nthAttribute(goal, 1) + "/info");
                // The goals window titles each goal by its name.
                keys.push_back("goal/" + nthAttribute(goal, 1));
                // The goal's parameter is shown by its own text.
                const std::string kind = nthAttribute(goal, 1);
                // A "maxfitness" goal with parameter "x" ends up asking for
                // "goal/maxfitness/info", "goal/maxfitness" and "plan/x". A kind not named below
                // adds no key for its parameter.
                const std::string parameter = nthAttribute(goal, 2);
                if (kind == "contents" || kind == "maxfitness")
                    keys.push_back("plan/" + parameter);
                else if (kind == "commodity")
                    keys.push_back("commodity/" + parameter);
                else if (kind == "champions")
                    keys.push_back("common/animal/" + parameter);
                else if (kind == "grains" || kind == "vegetables")
                {
                    // Here the parameter is a content's name, so it needs a design record as well
                    // as a text. For the kinds above only the text is checked.
                    keys.push_back("content/" + parameter);
                    if (!sDesign->getContentTypes().count(parameter))
                        missing.push_back(file + ": goal " + kind + " of the content \"" + parameter + "\"");
                }
            }
        // The result maps each key to the languages that have it. Two goals of one kind put the
        // same key in the list twice, so a text missing for them is also reported twice.
        const auto texts = languageKeys(scriptsDir() + "language.tmx");
        for (const std::string& key : keys)
            for (const std::string& language : languages())
            {
                // The end test comes first because found->second may be read only for a key that
                // exists. A key that is wholly absent gives one entry per language.
                const auto found = texts.find(key);
                if (found == texts.end() || !found->second.count(language))
                    missing.push_back("language.tmx: " + key + " in " + language);
            }
        // EXPECT rather than ASSERT, so the next scenario is still checked after this one fails.
        EXPECT_TRUE(missing.empty()) << describe(missing);
    }
}

// The order of the parts matters: the scenes are walked first to collect the farm scripts, and the
// difficulties are then compared with those scripts.
TEST_F(BundledData, TheSandboxChoicesLeadToScenesFarmScriptsHousesAndScenarioFiles)
{
    std::vector<std::string> missing;
    const std::string choicesFile = "scenarios/custom_scenarios.xml";
    TiXmlDocument choices(scriptsDir() + choicesFile);
    ASSERT_TRUE(choices.LoadFile()) << choicesFile;

    // Every scene lies on a farm ("<farm>_..."), whose script divides it into areas.
    std::vector<std::string> farmScripts;
    for (const TiXmlElement* scene = nthChild(nthChild(choices.RootElement(), 1), 1); scene;
         scene = scene->NextSiblingElement())
    {
        // The name without an ending serves twice, for the scene file and for finding the farm.
        const std::string name = nthAttribute(scene, 1);
        if (!isResource(name + ".scene"))
            missing.push_back(choicesFile + ": scene " + name + ".scene");
        // "greenvale_1" gives "farm_greenvale". A name without an underscore is taken whole, since
        // find() then returns npos and substr() runs to the end.
        const std::string script = "farm_" + name.substr(0, name.find('_'));
        TiXmlDocument farm(scriptsDir() + "scenarios/" + script + ".xml");
        // Only scripts that load are kept for the area check. Scenes sharing a farm add its script
        // once each, so an area missing there is listed once per scene.
        if (!farm.LoadFile())
            missing.push_back(choicesFile + ": farm script " + script + ".xml of scene " + name);
        else
            farmScripts.push_back(script);
    }
    // With no farm script the area check below would have nothing to compare and would pass
    // without testing anything.
    EXPECT_FALSE(farmScripts.empty()) << "no sandbox scene";
    for (const TiXmlElement* building = nthChild(nthChild(choices.RootElement(), 2), 1); building;
         building = building->NextSiblingElement())
        if (!isResource(nthAttribute(building, 1) + ".xml"))
            missing.push_back(choicesFile + ": house layout " + nthAttribute(building, 1) + ".xml");

    // Each difficulty's scenario: its areas are on every sandbox farm, its contents in the design.
    for (const char* difficulty : {"easy", "medium", "hard"})
    {
        const std::string file = std::string("scenarios/custom_scenario_") + difficulty + ".xml";
        TiXmlDocument scenario(scriptsDir() + file);
        if (!scenario.LoadFile())
        {
            // A difficulty whose file does not load is noted and skipped, and the remaining ones
            // are still checked.
            missing.push_back(file);
            continue;
        }
        for (const TiXmlElement* area = nthChild(nthChild(scenario.RootElement(), 1), 1); area;
             area = area->NextSiblingElement())
        {
            const std::string id = nthAttribute(area, 1);
            for (const std::string& script : farmScripts)
            {
                // The load result needs no check here, because farmScripts holds only scripts that
                // loaded in the first loop.
                TiXmlDocument farm(scriptsDir() + "scenarios/" + script + ".xml");
                farm.LoadFile();
                bool found = false;
                for (const TiXmlElement* entry = nthChild(nthChild(farm.RootElement(), 2), 1); entry;
                     entry = entry->NextSiblingElement())
                    found = found || nthAttribute(entry, 1) == id;
                // An area must be found in each script separately: being on one farm does not make
                // up for its absence from another, as any difficulty can be combined with any of
                // the scenes.
                if (!found)
                    missing.push_back(file + ": area " + id + " is not in " + script + ".xml");
            }
            // The guard covers an area without this child, which would otherwise be a null pointer
            // to call FirstChildElement() on.
            for (const TiXmlElement* entry = nthChild(area, 2) ? nthChild(area, 2)->FirstChildElement() : nullptr;
                 entry; entry = entry->NextSiblingElement())
                for (const TiXmlElement* value = entry->FirstChildElement(); value; value = value->NextSiblingElement())
                    if (nthAttribute(value, 1) == "content" && value->GetText() &&
                        !sDesign->getContentTypes().count(value->GetText()))
                        missing.push_back(file + ": content " + value->GetText());
        }
    }
    // Only the key's presence is asked for here, not a text in each language as for the story
    // scenarios.
    if (!languageKeys(scriptsDir() + "language.tmx").count("scenario/custom"))
        missing.push_back("language.tmx: scenario/custom");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
