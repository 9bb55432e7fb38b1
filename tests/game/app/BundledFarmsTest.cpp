// What every farm of the bundled data asks for: the sky and its seasons, the
// ground's program, the labourers' sign and spots, and the ponds and fishpond.

#include "tests/game/app/BundledData.h"

#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/EffectManager.h"
#include "platform/SceneDescription.h"

#include <gtest/gtest.h>

#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeleton.h>

#include <tinyxml.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** The material blocks of a material script's text by name: everything
    from the material's line to the next material's. */
std::map<std::string, std::string> materialBlocks(const std::string& text)
{
    std::map<std::string, std::string> blocks;
    std::istringstream lines(text);
    std::string current;
    for (std::string line; std::getline(lines, line);)
    {
        // Only a line's first statement can open a block. Any other line, comments and blank ones
        // included, goes to the block already open.
        const std::vector<std::vector<std::string>> parts = BundledFiles::statements(line);
        if (!parts.empty() && parts[0].size() >= 2 && parts[0][0] == "material")
            current = parts[0][1];
        // Lines ahead of the first material belong to no block and are dropped. A name that comes
        // twice gets both texts in one entry.
        if (!current.empty())
            blocks[current] += line + "\n";
    }
    return blocks;
}

} // namespace

// Checks the shared files once (environment, rain effects, ground program), then each scene with
// the files named after its farm. A miss goes into the list and the test goes on; only a condition
// that later lines depend on ends it early.
TEST_F(BundledData, TheSkyAndTheLabourersOfEveryFarmHaveWhatTheyAskFor)
{
    std::vector<std::string> missing;

    // The environment file: the suns and clouds the seasons ask for, and the clouds' textures.
    TiXmlDocument environment(scriptsDir() + "scenarios/environment.xml");
    ASSERT_TRUE(environment.LoadFile()) << "scenarios/environment.xml";
    std::set<std::string> suns;
    std::set<std::string> clouds;
    for (const TiXmlElement* e = environment.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        // A sun is known by the value of its first attribute, whatever that attribute is called,
        // while clouds are known by "name".
        if (e->ValueStr() == "sun" && e->FirstAttribute())
            suns.insert(e->FirstAttribute()->ValueStr());
        if (e->ValueStr() != "clouds" || !e->Attribute("name"))
            continue;
        clouds.insert(e->Attribute("name"));
        const char* texture = e->Attribute("texture");
        // The texture may be a null pointer, which must not be added to a string, so the message
        // puts "(none)" in its place.
        if (!texture || !isResource(texture))
            missing.push_back(std::string("environment.xml: clouds texture ") + (texture ? texture : "(none)"));
    }
    for (const char* sun : {"spring", "summer_sunny", "summer_cloudy"})
        if (!suns.count(sun))
            missing.push_back(std::string("environment.xml: sun ") + sun);
    for (const char* name : {"spring", "sunny", "cloudy", "rainy"})
        if (!clouds.count(name))
            missing.push_back(std::string("environment.xml: clouds ") + name);

    // The rain and its splashes on the ground.
    for (const char* effect : {"rain", "rain_ground"})
    {
        const Game::EffectTemplate* found = sEffects->findTemplate(effect);
        // The order matters: the template must be there before its particle name is read, and that
        // name must not be empty before it is looked up.
        if (!found || found->particleTemplate.empty() || !isDefined(kParticles, found->particleTemplate))
            missing.push_back(std::string("effect ") + effect + " with its particles");
    }

    // The ground's program with its cloud constant, on every terrain material of every farm.
    if (!isDefined(kProgram, "Terrain/VP"))
        missing.push_back("program Terrain/VP");
    const auto programs = resourcesEnding("terrain.program");
    // Exactly one such file may exist, as the next statement opens the first entry by its name and
    // group.
    ASSERT_EQ(programs.size(), 1u);
    const std::string programText =
        Ogre::ResourceGroupManager::getSingleton().openResource(programs[0].first, programs[0].second)->getAsString();
    // A plain text search: the words must stand in the program file with exactly these single
    // spaces.
    if (programText.find("param_named cloudparams float4") == std::string::npos)
        missing.push_back("terrain.program: the constant cloudparams");

    const std::vector<std::pair<std::string, std::string>> scenes = resourcesEnding(".scene");
    // Without scenes the loop below would check no farm and still pass.
    ASSERT_FALSE(scenes.empty());
    for (const auto& file : scenes)
    {
        // The workers' portrait set is the one scene that is no farm.
        if (file.first == "character_guirender.scene")
            continue;
        // A scene is the farm of its terrain mesh ("<farm>_terrain.mesh"), whatever scenario it serves.
        SceneFiles::SceneDescription scene;
        scene.read(file.first, file.second);
        std::string farm;
        // Looks through every entity of every node; if several terrain meshes are present, the
        // last one names the farm. The 13 is the length of "_terrain.mesh": "meadow_terrain.mesh"
        // has 19 characters, so the first 6, "meadow", remain.
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
            for (const SceneFiles::EntityDescription& entity : node->entities)
                if (endsWith(entity.meshFile, "_terrain.mesh"))
                    farm = entity.meshFile.substr(0, entity.meshFile.size() - 13);
        // The names checked below are built from the farm's, so without it the scene is reported
        // once and left.
        if (farm.empty())
        {
            missing.push_back(file.first + ": no terrain mesh");
            continue;
        }
        const std::string script = farm + ".material";
        // Has to come before the lookup in sResources below, whose at() throws for a name it does
        // not hold.
        if (!isResource(script))
        {
            missing.push_back(file.first + ": no " + script);
            continue;
        }
        int terrainMaterials = 0;
        // The returned map owns its strings, so the loop can use them after the opened stream is
        // gone.
        for (const auto& block : materialBlocks(
                 Ogre::ResourceGroupManager::getSingleton().openResource(script, sResources.at(script))->getAsString()))
        {
            // Keeps the materials whose name starts with "<farm>_terrain_". The 9 is the length of
            // "_terrain_", so for "meadow" the first 15 characters are compared. The grass overlay
            // shares that prefix but need not use the ground's program; it is looked up by its own
            // name further down.
            if (block.first.compare(0, farm.size() + 9, farm + "_terrain_") != 0 ||
                block.first == farm + "_terrain_grass_overlay")
                continue;
            ++terrainMaterials;
            if (block.second.find("vertex_program_ref Terrain/VP") == std::string::npos)
                missing.push_back(script + ": " + block.first + " without Terrain/VP");
        }
        // Without this count, a script whose names all miss the prefix would pass with nothing
        // checked.
        if (terrainMaterials == 0)
            missing.push_back(script + ": no terrain material");
        // The planning tools' overlay, the camera limits and the flower beds of the farm.
        for (const std::string& name : {farm + ".cameralimits", farm + ".flowers"})
            if (!isResource(name))
                missing.push_back(file.first + ": no " + name);
        if (!isDefined(kMaterial, farm + "_terrain_grass_overlay"))
            missing.push_back(file.first + ": no material " + farm + "_terrain_grass_overlay");

        // The sun, its day, the labourers' sign and their three spots.
        std::set<std::string> nodes;
        bool sunLight = false;
        bool sunDay = false;
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
        {
            // Has to stay ahead of the continue: the set needs the names of all nodes for the sign
            // and the spots, not just the sun's.
            nodes.insert(node->name);
            if (node->name != "light_sun")
                continue;
            // The flags only ever turn from false to true, so one fitting light, and one fitting
            // animation below, is enough. They may even sit on different nodes if several are
            // called "light_sun".
            for (const SceneFiles::LightDescription& light : node->lights)
                sunLight = sunLight || light.name == "light_sun";
            // Name and mode must fit together: a looping "light_sunday" does not count.
            for (const SceneFiles::NodeAnimationDescription& day : node->animations)
                sunDay = sunDay || (day.name == "light_sunday" && !day.loop);
        }
        if (!sunLight)
            missing.push_back(file.first + ": the light light_sun on its node");
        if (!sunDay)
            missing.push_back(file.first + ": the animation light_sunday, not looping, on the sun's node");
        for (const char* node : {"guest_sign_misc_laborersign", "guest_1", "guest_2", "guest_3"})
            if (!nodes.count(node))
                missing.push_back(file.first + ": node " + node);
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// Looks at one farm, "meadow", in three steps: its water file and pond models, the fishpond's
// nodes in its scene, and the fishing rod's skeleton against the animations of the fishing
// activities.
TEST_F(TileContentData, TheFarmsPondsAndFishpondsHaveWhatTheyAskFor)
{
    std::vector<std::string> missing;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The farm's water file, where a scenario on the farm finds it: each pond's model (its second attribute).
    const std::string waterFile = "meadow.water";
    int ponds = 0;
    if (!groups.resourceExists(Ogre::RGN_DEFAULT, waterFile))
        missing.push_back(waterFile + " in the default group");
    else
    {
        TiXmlDocument document;
        // Parsed from memory because the text comes out of a resource group and not from a path.
        // If no root element results, the loop does not run and the pond count below fails.
        document.Parse(groups.openResource(waterFile, Ogre::RGN_DEFAULT)->getAsString().c_str());
        const TiXmlElement* root = document.RootElement();
        for (const TiXmlElement* pond = root ? root->FirstChildElement() : nullptr; pond;
             pond = pond->NextSiblingElement())
        {
            ++ponds;
            // The attribute is taken by position and not by name, so the order of a pond's
            // attributes matters. A pond with fewer than two gives null and is reported by its
            // number, counted from 1.
            const TiXmlAttribute* model = pond->FirstAttribute() ? pond->FirstAttribute()->Next() : nullptr;
            if (!model || !isResource(model->ValueStr() + ".model"))
                missing.push_back(waterFile + ": the model of pond " + std::to_string(ponds));
        }
    }
    EXPECT_GE(ponds, 1) << "the farm has no pond";

    // The farm's fishpond: the node of its job icon and the fisher's spot.
    SceneFiles::SceneDescription scene;
    scene.read("meadow.scene", groups.findGroupContainingResource("meadow.scene"));
    std::set<std::string> nodes;
    for (const SceneFiles::NodeDescription* node : allNodes(scene))
        nodes.insert(node->name);
    for (const char* node : {"fishpond1", "fishpond1spot"})
        if (!nodes.count(node))
            missing.push_back(std::string("meadow.scene: node ") + node);

    // The rod plays the fisher's animation of every cast, by the same name.
    Ogre::SkeletonPtr rod;
    // Finding the group and loading the mesh can both throw. Catching that here turns it into an
    // entry of the list, and the checks that need no rod still run.
    try
    {
        const Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(
            "tool_fishingrod.mesh", groups.findGroupContainingResource("tool_fishingrod.mesh"));
        rod = mesh->getSkeleton();
    }
    catch (const Ogre::Exception& e)
    {
        missing.push_back(std::string("tool_fishingrod.mesh: ") + e.getDescription());
    }
    // True for a mesh without a skeleton and also after the exception above, so a failed load
    // leaves two entries.
    if (!rod)
        missing.push_back("tool_fishingrod.mesh: no skeleton");
    for (const char* activity : {"fishing_start", "fishing_wait", "fishing_end_ok"})
    {
        const auto type = sDesign->getActivityTypes().find(activity);
        // An activity must have at least one progress animation, since front() below may not be
        // called on an empty list.
        if (type == sDesign->getActivityTypes().end() || type->second->progressAnims.empty())
        {
            missing.push_back(std::string("activity ") + activity + " with its animation");
            continue;
        }
        const std::string& anim = type->second->progressAnims.front()->animName;
        // Skipped without a rod: its absence is already in the list and need not be repeated for
        // each activity.
        if (rod && !rod->hasAnimation(anim))
            missing.push_back("tool_fishingrod.skeleton: animation " + anim);
    }
    // Asked for by its fixed name, whatever animation names the activities above hold.
    if (rod && !rod->hasAnimation("fishing-start"))
        missing.push_back("tool_fishingrod.skeleton: animation fishing-start");
    if (!sDesign->findContentType("fish"))
        missing.push_back("content fish");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
