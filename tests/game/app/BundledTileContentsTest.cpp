// What every tile content asks for by fixed names: its building and plan
// meshes, the plan icons and their colours, the product icon each planned
// item shows, and the critical notice's bar.

#include "tests/game/app/BundledData.h"

#include "game/content/TileContentCommon.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/EffectManager.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/SkinnedVertices.h"

#include <gtest/gtest.h>

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSkeleton.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

/** The extent along x of a skinned mesh in its skeleton's current pose:
    each vertex moved by the bones it is bound to, by their weights. */
float skinnedWidth(const Ogre::Mesh& mesh, Ogre::Skeleton& skeleton)
{
    std::vector<Ogre::Affine3> bones(skeleton.getNumBones());
    skeleton._getBoneMatrices(bones.data());
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (const OrvalenTest::SkinnedVertex& vertex : OrvalenTest::skinnedVertices(mesh, bones))
    {
        low = std::min(low, vertex.posed.x);
        high = std::max(high, vertex.posed.x);
    }
    return high - low;
}

} // namespace

TEST_F(TileContentData, FixedNamesLeadToTheirFiles)
{
    std::vector<std::string> meshes = {"tilecontent_construction",
                                       "misc_tcselection",
                                       "misc_criticalprogress",
                                       "misc_criticalprogress_multiple1",
                                       "misc_criticalprogress_multiple2",
                                       "tilecontent_fence_doors",
                                       "tilecontent_coop_ground",
                                       "tilecontent_coop_door",
                                       "tilecontent_field_2tiles_sticks",
                                       "tilecontent_field_row",
                                       "tilecontent_orchard_sticks",
                                       "tilecontent_orchard_build",
                                       "tilecontent_patch_sticks",
                                       "tilecontent_patch_4slots",
                                       "tool_egg"};
    // Each builder that makes a model with its shadow.
    std::vector<std::string> withShadows = {"tilecontent_fence_pole", "tilecontent_fence_manger", "tool_fishingspot",
                                            "tool_seedling"};
    // Fence planks share one shadow over their five levels; dirt piles grow in five.
    meshes.push_back("tilecontent_fence_edge_shadow");
    for (int level = 1; level <= 5; ++level)
    {
        meshes.push_back("tilecontent_fence_edge" + std::to_string(level));
        meshes.push_back("tilecontent_orchard_dirtpile" + std::to_string(level));
    }
    // The coop shows stage 1 when planned; its build job raises it to 7.
    for (int stage = 1; stage <= 7; ++stage)
        withShadows.push_back("tilecontent_coop_build" + std::to_string(stage));
    // Fields take two tiles.
    for (const char* part : {"", "_rows"})
        meshes.push_back(std::string("tilecontent_field_2tiles") + part);
    // The beds of the patch's four slots.
    for (const char* slot : {"00", "10", "11", "01"})
        meshes.push_back(std::string("tilecontent_patch_build") + slot);
    for (int look = 1; look <= 6; ++look)
        meshes.push_back("tilecontent_patch_weed_" + std::to_string(look));
    for (const std::string& base : withShadows)
    {
        meshes.push_back(base);
        meshes.push_back(base + "_shadow");
    }

    std::vector<std::string> missing;
    for (const std::string& mesh : meshes)
    {
        if (!isResource(mesh + ".mesh"))
            missing.push_back("mesh " + mesh + ".mesh");
    }
    for (const char* material :
         {"tilecontent_construction_empty", "tilecontent_construction_field", "tilecontent_construction_fence",
          "tilecontent_construction_patch", "tilecontent_construction_orchard", "tilecontent_construction_coop",
          "tilecontent_construction_park", "CriticalProgress3", "CriticalProgress2"})
    {
        if (!isDefined(kMaterial, material))
            missing.push_back(std::string("material ") + material);
    }
    for (const char* effect : {"game_critical_tile1", "game_critical_tile2"})
    {
        if (!sEffects->findTemplate(effect))
            missing.push_back(std::string("effect ") + effect);
    }

    // The notice of a critical job shows the round it reached.
    const int rounds = maxCriticalRounds(Game::CE_FITNESS_UP);
    EXPECT_GE(rounds, 1) << "no work type turns critical to raise the fitness";
    std::vector<std::string> pictures = {"interface_icon_animalgrade_1", "interface_context_goalrewardmoney"};
    for (int round = 1; round <= rounds; ++round)
        pictures.push_back("interface_icon_fsquality_" + std::to_string(round));
    if (!isResource("interface_main.dds"))
        missing.push_back("atlas interface_main.dds");
    const std::set<std::string> atlas = mainAtlasPictures();
    for (const std::string& picture : pictures)
    {
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, PlanIconsHaveOnePartAndTheTwoPassesThePlanToolColours)
{
    const std::string iconFile = "tilecontent_construction.mesh";
    ASSERT_TRUE(sResources.count(iconFile));
    Ogre::MeshPtr icon = Ogre::MeshManager::getSingleton().load(iconFile, sResources[iconFile]);
    EXPECT_EQ(icon->getNumSubMeshes(), 1u);

    // The colours are those of the material script, as the engine reads it.
    const std::string script = "tilecontent.material";
    ASSERT_TRUE(sResources.count(script));
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(script, sResources[script]);
    {
        ScriptComplaints complaints;
        Ogre::MaterialManager::getSingleton().parseScript(stream, sResources[script]);
        EXPECT_TRUE(complaints.lines.empty()) << describe(complaints.lines);
    }
    for (const char* kind : {"empty", "field", "fence", "patch", "orchard", "coop", "park"})
    {
        const std::string name = std::string("tilecontent_construction_") + kind;
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, sResources[script]);
        ASSERT_TRUE(material) << name;
        ASSERT_GT(material->getNumTechniques(), 0u) << name;
        Ogre::Technique* technique = material->getTechnique(0);
        for (const char* pass : {"main", "darken"})
            EXPECT_NE(technique->getPass(pass), nullptr) << name << ": pass " << pass;
        // A hovered icon adds the pointer's colour to this one: it must leave room.
        if (Ogre::Pass* main = technique->getPass("main"))
        {
            EXPECT_LT(main->getDiffuse().a, 1.0f) << name;
        }
        Ogre::MaterialManager::getSingleton().remove(material);
    }
}

TEST_F(TileContentData, WhatThePointerLightsUpHasAMainPassThatProgramsDraw)
{
    // The highlight goes beside a "main" pass drawn by programs; without one a hover gave up with "Tried to highlight
    // material without programable pass!". Each pickable kind that lights up: the meshes it lights (every part but
    // a shadow) and the materials the game gives its parts by name.
    struct Lit
    {
        const char* what;
        std::vector<std::string> meshes;
        std::vector<std::string> materials;
    };
    const std::vector<Lit> kinds = {
        {"fishing spot", {"tool_fishingspot.mesh"}, {}},
        {"berry bushes", {"vegetable_strawbery_plant.mesh"}, {}},
        {"wild land to clear", {"tilecontent_wild_tree.mesh", "tilecontent_wild_rock.mesh"}, {"tree_wild_crown"}},
        {"animal preview", {}, {"animal_ghost"}},
        {"drop spot of a prop", {"misc_dropspot.mesh"}, {}},
    };
    std::map<std::string, std::string> scripts; // material -> the text of its block
    for (const auto& script : resourcesEnding(".material"))
    {
        const std::string text =
            Ogre::ResourceGroupManager::getSingleton().openResource(script.first, script.second)->getAsString();
        for (std::string::size_type begin = text.find("material "); begin != std::string::npos;)
        {
            const std::string::size_type nameEnd = text.find('\n', begin);
            const std::string::size_type end = text.find("\nmaterial ", begin);
            scripts[text.substr(begin + 9, nameEnd - begin - 9)] =
                text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            begin = end == std::string::npos ? end : end + 1;
        }
    }
    std::vector<std::string> faults;
    int checked = 0;
    for (const Lit& kind : kinds)
    {
        std::vector<std::string> materials = kind.materials;
        for (const std::string& mesh : kind.meshes)
        {
            ASSERT_TRUE(sResources.count(mesh)) << kind.what << ": " << mesh;
            Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
            MaterialNamesHeard heard;
            if (meshes.resourceExists(mesh, sResources[mesh]))
                meshes.unload(mesh, sResources[mesh]);
            meshes.setListener(&heard);
            meshes.load(mesh, sResources[mesh]);
            meshes.setListener(nullptr);
            meshes.unload(mesh, sResources[mesh]);
            EXPECT_FALSE(heard.names.empty()) << kind.what << ": " << mesh;
            for (const std::string& name : heard.names)
            {
                if (!endsWith(name, "shadow") && name != "SimpleShadow")
                    materials.push_back(name);
            }
        }
        for (const std::string& material : materials)
        {
            ++checked;
            const auto block = scripts.find(material);
            if (block == scripts.end())
            {
                faults.push_back(std::string(kind.what) + ": no material " + material);
                continue;
            }
            const std::string::size_type main = block->second.find("pass main");
            if (main == std::string::npos || block->second.find("vertex_program_ref", main) == std::string::npos ||
                block->second.find("fragment_program_ref", main) == std::string::npos)
                faults.push_back(std::string(kind.what) + ": " + material + " has no main pass drawn by programs");
        }
    }
    EXPECT_GE(checked, static_cast<int>(kinds.size()));
    EXPECT_TRUE(faults.empty()) << describe(faults);
}

TEST_F(TileContentData, EveryItemOfAPlannedContentHasTheProductIconItsPlanShows)
{
    // The plan tool floats the item's product over fields, patches, orchards and corrals; coops,
    // wild land and parks with an item show none.
    std::vector<std::string> missing;
    int items = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        if (item.home != Game::TC_FIELD && item.home != Game::TC_PATCH && item.home != Game::TC_ORCHARD &&
            item.home != Game::TC_CORRAL)
            continue;
        ++items;
        const std::string mesh = Game::TileContentCommon::getIconMeshName(&item);
        const std::string material = Game::TileContentCommon::getIconMaterialName(&item);
        if (!isResource(mesh))
            missing.push_back(item.name + ": mesh " + mesh);
        if (!isDefined(kMaterial, material))
            missing.push_back(item.name + ": material " + material);
    }
    EXPECT_GT(items, 0);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, CriticalBarFillsOverItsProgressAnimation)
{
    const std::string file = "misc_criticalprogress.mesh";
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    Ogre::Entity* bar = scene->createEntity(file);
    ASSERT_TRUE(bar->hasAnimationState("progress"));
    const Ogre::AnimationState* state = bar->getAnimationState("progress");
    ASSERT_GT(state->getLength(), 0.0f);

    // The game sets the time to the length x 0.99 x the shown fraction.
    Ogre::MeshPtr mesh = bar->getMesh();
    Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
    ASSERT_TRUE(skeleton);
    Ogre::Animation* progress = skeleton->getAnimation("progress");
    const auto widthAt = [&](float fraction) {
        skeleton->reset(true);
        progress->apply(skeleton.get(), progress->getLength() * 0.99f * fraction);
        return skinnedWidth(*mesh, *skeleton);
    };
    const float empty = widthAt(0.0f);
    const float half = widthAt(0.5f);
    const float full = widthAt(1.0f);
    EXPECT_GT(full, 1.0f) << "a full bar should be seen from the camera";
    EXPECT_LT(empty, 0.05f * full);
    EXPECT_NEAR(half, 0.5f * full, 0.05f * full);
    skeleton->reset(true);
    OrvalenTest::clearScenes();
}
