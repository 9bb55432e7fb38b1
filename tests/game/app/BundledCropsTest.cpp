// The crops of the bundled data, read from the design's rows: every
// vegetable, field crop, fruit tree, berry bush, flower and flower-bed
// decoration has the meshes, models, materials, activities and effects its
// rows ask for.

#include "tests/game/app/BundledData.h"

#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/EffectManager.h"
#include "platform/SceneDescription.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <tinyxml.h>

#include <cctype>
#include <string>
#include <vector>

// Works out the file names from each design row, then looks for every one of them. The second half
// checks that the two layout files name their places in the order in which plants are numbered.
TEST_F(TileContentData, EveryVegetableGrowsFromFilesOfItsName)
{
    // What a patch slot makes for a vegetable: every look in every variant,
    // leaves where it grows them, its shadow and its crop's material.
    std::vector<std::string> missing;
    int vegetables = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        // The kind of the specific info decides what counts as a vegetable, not the item's name or
        // home. The cast gives null for other kinds and for an item without specific info.
        const auto* info = dynamic_cast<const Game::VegetableTypeInfo*>(item.specificInfo.get());
        if (!info)
            continue;
        ++vegetables;
        // Meshes go by the name up to the first underscore, the material below by the whole name.
        // "carrot_orange" and "carrot_red" thus share the meshes of "vegetable_carrot" but need a
        // material each.
        const std::string base = "vegetable_" + item.name.substr(0, item.name.find('_'));
        std::vector<std::string> meshes = {base + "_shadow"};
        // With 0 variations the loop runs once, for variant 0, whose name has no number. With 2 it
        // runs for 1 and 2, and no mesh without a number is asked for.
        for (int variant = info->variations > 0 ? 1 : 0; variant <= info->variations; ++variant)
        {
            const std::string name = base + (variant > 0 ? "_" + std::to_string(variant) : "");
            // Each variant needs a good and a bad look, and leaves triple the count: 2 variations
            // with leaves give 2 * 2 * 3 = 12 meshes, plus the one shadow.
            for (const std::string& look : {name, name + "_bad"})
            {
                meshes.push_back(look);
                if (info->hasLeaves)
                {
                    meshes.push_back(look + "_leaves1");
                    meshes.push_back(look + "_leaves2");
                }
            }
        }
        for (const std::string& mesh : meshes)
        {
            if (!isResource(mesh + ".mesh"))
                missing.push_back(item.name + ": mesh " + mesh + ".mesh");
        }
        if (!isDefined(kMaterial, "vegetable_" + item.name))
            missing.push_back(item.name + ": material vegetable_" + item.name);
    }
    EXPECT_GE(vegetables, 1) << "the design data has no vegetables";

    // The layouts name a place per plant: "slot1", "slot2", ... for big
    // vegetables, "slot" + row + place (three to a row) for small ones.
    for (bool big : {true, false})
    {
        const std::string file = big ? "vegetables_big.model" : "vegetables_small.model";
        if (!sResources.count(file))
        {
            missing.push_back("layout " + file);
            continue;
        }
        TiXmlDocument layout;
        // The text is fetched through the resource group that holds the file, as TiXmlDocument's
        // own LoadFile would need a path on disk. The temporary string lives until Parse returns.
        layout.Parse(
            Ogre::ResourceGroupManager::getSingleton().openResource(file, sResources[file])->getAsString().c_str());
        // A layout that doesn't parse, or lacks "nodes", leaves this null; the loop is then
        // skipped and the file is reported as having no plant places.
        const TiXmlElement* nodes = layout.RootElement() ? layout.RootElement()->FirstChildElement("nodes") : nullptr;
        int plant = 0;
        for (const TiXmlElement* node = nodes ? nodes->FirstChildElement("node") : nullptr; node;
             node = node->NextSiblingElement("node"), ++plant)
        {
            // Big places count from 1, small rows and places from 0: the fifth node, plant 4, must
            // be "slot5" in the big layout and "slot11" in the small one (4 / 3 = 1, 4 % 3 = 1).
            const std::string expected = big ? "slot" + std::to_string(plant + 1)
                                             : "slot" + std::to_string(plant / 3) + std::to_string(plant % 3);
            // Attribute gives null when the node has no name, so that is tested before the
            // comparison.
            const char* name = node->Attribute("name");
            if (!name || expected != name)
                missing.push_back(file + ": place " + std::to_string(plant) + " is not " + expected);
        }
        if (plant == 0)
            missing.push_back(file + ": no plant places");
    }

    if (!isDefined(kMaterial, "tilecontent_patch_watered"))
        missing.push_back("material tilecontent_patch_watered");
    for (const char* effect : {"bigyield_vegetable_big", "bigyield_vegetable_small"})
    {
        if (!sEffects->findTemplate(effect))
            missing.push_back(std::string("effect ") + effect);
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, EveryFieldCropHasTheModelsAndMaterialsItsRowsAskFor)
{
    // The furrows by fitness, the sown ground of either row direction, the field's activities and effect.
    std::vector<std::string> missing;
    // Fitness runs from 0 to 6 inclusive, which asks for seven furrow materials.
    for (int fitness = 0; fitness <= 6; ++fitness)
    {
        if (!isDefined(kMaterial, "tilecontent_field_row_" + std::to_string(fitness)))
            missing.push_back("material tilecontent_field_row_" + std::to_string(fitness));
    }
    for (const char* material : {"tilecontent_field_sown3", "tilecontent_field_sown"})
    {
        if (!isDefined(kMaterial, material))
            missing.push_back(std::string("material ") + material);
    }
    // The sown ground and the crops share these two endings, so both are checked for the same row
    // directions.
    const char* const suffixes[] = {"_horizontal", "_vertical"};
    for (const char* suffix : suffixes)
    {
        if (!isResource(std::string("tilecontent_field_sown") + suffix + ".mesh"))
            missing.push_back(std::string("mesh tilecontent_field_sown") + suffix + ".mesh");
    }
    for (const char* activity :
         {"field_build", "field_plough", "field_sow", "field_sow_extra", "field_harvest", "field_harvest_bad"})
    {
        if (!sDesign->getActivityTypes().count(activity))
            missing.push_back(std::string("activity ") + activity);
    }
    if (!sEffects->findTemplate("bigyield_field"))
        missing.push_back("effect bigyield_field");

    // Each crop of the fields: its material and bad twin, and its models in both directions, the normal
    // one with the harvest's animations.
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    int crops = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        // Both conditions are needed: the item must live in a field and also yield grain. Other
        // field contents are left out of the count.
        if (item.home != Game::TC_FIELD || item.product != Game::C_GRAIN)
            continue;
        ++crops;
        // As with vegetables, the part before the first underscore names the meshes, while the
        // materials use the full item name.
        const std::string crop = item.name.substr(0, item.name.find('_'));
        for (const std::string& material : {"vegetable_" + item.name, "vegetable_" + item.name + "_bad"})
        {
            if (!isDefined(kMaterial, material))
                missing.push_back("material " + material);
        }
        for (const char* suffix : suffixes)
        {
            const std::string base = "vegetable_" + crop + suffix;
            if (!isResource(base + "_bad.mesh"))
                missing.push_back("mesh " + base + "_bad.mesh");
            // A missing mesh is noted and skipped, because creating an entity from it would throw
            // and end the test before the other crops are seen.
            if (!isResource(base + ".mesh"))
            {
                missing.push_back("mesh " + base + ".mesh");
                continue;
            }
            // The animations are asked of an entity rather than of the file, so the mesh and its
            // skeleton are really loaded here.
            Ogre::Entity* model = scene->createEntity(base + ".mesh");
            // Two directions, three parts and two motions make 12 names per mesh, from
            // "dir1-front-shake" to "dir2-back-fall".
            for (const char* direction : {"dir1", "dir2"})
                for (const char* part : {"-front", "-mid", "-back"})
                    for (const char* motion : {"-shake", "-fall"})
                    {
                        const std::string animation = std::string(direction) + part + motion;
                        if (!model->hasAnimationState(animation))
                            missing.push_back("animation " + animation + " of " + base + ".mesh");
                    }
        }
    }
    // The entities made above aren't destroyed one by one; they belong to the scene, which is
    // cleared once the last crop has been checked. Neither the scene nor a model may be used after
    // this.
    OrvalenTest::clearScenes();
    EXPECT_GE(crops, 1) << "the design has no field crop";
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, EveryFruitTreeAndWildLookHasItsFiles)
{
    std::vector<std::string> missing;
    // The lambda appends to the list by reference, so missing must be declared before it and
    // outlive its calls.
    const auto need = [&missing](const std::string& file) {
        if (!isResource(file))
            missing.push_back(file);
    };
    // Every fruit of the design grows a tree of its kind (its name up to the first "_") at stages 1 to 5,
    // with the branches an unpruned tree shows, fruit, blossoms and three looks of fallen piles.
    const int branches[] = {2, 2, 2, 3, 4};
    int fruits = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        if (item.home != Game::TC_ORCHARD || item.product != Game::C_FRUIT)
            continue;
        ++fruits;
        const std::string kind = item.name.substr(0, item.name.find('_'));
        for (int stage = 1; stage <= 5; ++stage)
        {
            // A fruit "apple_red" gives "tree_apple_1" to "tree_apple_5". Each stage needs its
            // mesh, shadow, model and attachments.
            const std::string base = "tree_" + kind + "_" + std::to_string(stage);
            for (const char* ending : {".mesh", "_shadow.mesh", ".model", ".attachments"})
                need(base + ending);
            // Stages count from 1 and the table from 0, hence the minus one. Stage 4 needs
            // branches 1 to 3, stage 5 branches 1 to 4, and a tree of all five stages 13 branch
            // meshes.
            for (int branch = 1; branch <= branches[stage - 1]; ++branch)
                need(base + "_branch" + std::to_string(branch) + ".mesh");
        }
        for (const char* part : {"_fruit.mesh", "_bloom.mesh"})
            need("tree_" + kind + part);
        // The first pile look consists of 2 models, the other two of 4 each, so a kind needs 10.
        // The last one is "_fruits_ground3_4.model".
        const int piles[] = {2, 4, 4};
        for (int variant = 1; variant <= 3; ++variant)
            for (int n = 1; n <= piles[variant - 1]; ++n)
                need("tree_" + kind + "_fruits_ground" + std::to_string(variant) + "_" + std::to_string(n) + ".model");
        // The material takes the full item name, so fruits of one kind can share the tree's files
        // and still differ in material.
        if (!isDefined(kMaterial, "tree_" + item.name))
            missing.push_back("material tree_" + item.name);
    }
    EXPECT_GT(fruits, 0);
    // The wild looks don't depend on a fruit, so they are checked once, outside the loop; each
    // needs a plain and a static model.
    for (int variant = 1; variant <= 3; ++variant)
    {
        need("tilecontent_wild" + std::to_string(variant) + ".model");
        need("tilecontent_wild" + std::to_string(variant) + "_static.model");
    }
    if (!sEffects->findTemplate("bigyield_fruit"))
        missing.push_back("effect bigyield_fruit");
    for (const char* activity : {"orchard_build_dig", "orchard_build_plant", "orchard_build_finish", "orchard_prune",
                                 "orchard_pick", "tree_cut", "rock_pick_big_walk"})
    {
        if (!sDesign->getActivityTypes().count(activity))
            missing.push_back(std::string("activity ") + activity);
    }
    if (!sDesign->findContentType("wood"))
        missing.push_back("content wood");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, EveryBerryClusterLookCarriesBunchesThatHaveTheirBerries)
{
    // A cluster's node whose name ends in a digit d carries the bunch "vegetable_strawbery_fruits" + d;
    // a node that draws the plants must not end in one, or it would grow berries too.
    std::vector<std::string> missing;
    for (int look = 1; look <= 3; ++look)
    {
        const std::string file = "vegetable_strawbery_cluster" + std::to_string(look) + ".model";
        if (!isResource(file))
        {
            missing.push_back(file);
            continue;
        }
        SceneFiles::SceneDescription model;
        // The group is looked up after the check above, since the search throws for a file that no
        // group has.
        model.read(file, Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource(file));
        int bunches = 0;
        for (const SceneFiles::NodeDescription* node : allNodes(model))
        {
            // back() on an empty string is undefined, so a nameless node gets a blank, which is
            // not a digit.
            const char last = node->name.empty() ? ' ' : node->name.back();
            // isdigit is undefined for negative values, which a plain char may hold; hence the
            // cast.
            if (!std::isdigit(static_cast<unsigned char>(last)))
                continue;
            ++bunches;
            if (!node->entities.empty())
                missing.push_back(file + ": node " + node->name + " draws more than its bunch");
            // The last character alone picks the bunch: a node "berries2" needs
            // "vegetable_strawbery_fruits2.mesh", and so would "berries12".
            const std::string bunch = std::string("vegetable_strawbery_fruits") + last + ".mesh";
            if (!isResource(bunch))
                missing.push_back(file + ": " + bunch);
        }
        // A model whose nodes all lack a final digit would pass the loop unchecked, so it is
        // reported here.
        if (bunches == 0)
            missing.push_back(file + ": no bunch of berries");
    }
    for (const char* activity : {"berry_picking_start", "berry_picking", "berry_picking_end"})
    {
        if (!sDesign->getActivityTypes().count(activity))
            missing.push_back(std::string("activity ") + activity);
    }
    if (!sDesign->findContentType("berry"))
        missing.push_back("content berry");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, EveryFlowerAndDecorationOfTheBedsHasItsModelsInItsColour)
{
    // What the flower-bed factory makes for an item: a flower's stem, bloom
    // and shadow, a decoration and its shadow, each drawn in the colour the
    // item's material ends in (the mesh's own material with its last digit
    // swapped for it); and the markers the beds and the flower tool show.
    std::vector<std::string> missing;
    // The result tells needColour whether it can go on to load the mesh; other callers ignore it.
    const auto needMesh = [&missing](const std::string& what, const std::string& mesh) {
        if (!isResource(mesh))
            missing.push_back(what + ": mesh " + mesh);
        return isResource(mesh);
    };
    // Finds out which material the mesh file names, puts the item's colour in it and checks that
    // the outcome is defined. A missing mesh ends the check early, so it is reported once and not
    // loaded.
    const auto needColour = [&missing, &needMesh](const std::string& what, const std::string& mesh, int colour) {
        if (!needMesh(what, mesh))
            return;
        // The material names as the mesh file gives them (the engine here has made no materials).
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        MaterialNamesHeard heard;
        // A mesh that is already loaded would not be read again, and the listener would hear
        // nothing; so it is unloaded first.
        if (meshes.resourceExists(mesh, sResources[mesh]))
            meshes.unload(mesh, sResources[mesh]);
        meshes.setListener(&heard);
        meshes.load(mesh, sResources[mesh]);
        // heard is a local object, so the manager must let go of it before the lambda returns.
        meshes.setListener(nullptr);
        // Leaves the mesh unloaded, so that whoever needs it next has it read afresh, without this
        // listener.
        meshes.unload(mesh, sResources[mesh]);
        std::string material = heard.names.empty() ? "" : heard.names.front();
        // Colour 3 turns "rose_1" into "rose_3". Colour 0, or a name that doesn't end in a digit,
        // keeps the mesh's own material. The colour comes from one character, so one digit
        // replaces one digit.
        if (colour != 0 && !material.empty() && std::isdigit(static_cast<unsigned char>(material.back())))
            material = material.substr(0, material.size() - 1) + std::to_string(colour);
        if (!isDefined(kMaterial, material))
            missing.push_back(what + ": material " + material + " of " + mesh);
    };
    int flowers = 0, decorations = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        // Flowers and decorations share this type of info, and isFlower tells them apart below.
        // Items with other info or none are passed over.
        const auto* info = dynamic_cast<const Game::FlowerbedPropTypeInfo*>(item.specificInfo.get());
        if (!info)
            continue;
        // A material ending in "4" gives '4' - '0' = 4. An empty name gets an 'x', which is no
        // digit, and so colour 0.
        const char last = info->material.empty() ? 'x' : info->material.back();
        const int colour = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
        if (info->isFlower)
        {
            ++flowers;
            needColour(item.name, "flower_" + info->mesh + ".mesh", colour);
            needColour(item.name, "flower_" + info->mesh + "_bloom.mesh", colour);
            // A grow time of zero or less is a fault of the design row, not of a file, but goes
            // into the same list.
            if (info->growTime <= 0)
                missing.push_back(item.name + ": a flower that never grows");
        }
        else
        {
            ++decorations;
            needColour(item.name, "item_" + info->mesh + ".mesh", colour);
            // The shadow isn't recoloured, so it is enough that its mesh exists.
            needMesh(item.name, "item_" + info->mesh + "_shadow.mesh");
        }
    }
    // Flowers and decorations are counted apart, so a design that lost one of the two can't pass
    // on the strength of the other.
    EXPECT_GE(flowers, 1) << "the design data has no flowers";
    EXPECT_GE(decorations, 1) << "the design data has no flower-bed decorations";
    for (const char* mesh : {"flower_shadow.mesh", "misc_emptyflowerbed.mesh", "misc_emptyflowerbed_cloud.mesh"})
        needMesh("flower beds", mesh);
    for (const char* marker : {"empty", "occupied", "placementoccupied", "placementok"})
        needMesh("flower tool", std::string("misc_flowerbedhelper_") + marker + ".mesh");
    // The farm's flower-bed file, where a scenario on the farm finds it.
    if (!Ogre::ResourceGroupManager::getSingleton().resourceExists(Ogre::RGN_DEFAULT, "meadow.flowers"))
        missing.push_back("meadow.flowers in the default group");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
