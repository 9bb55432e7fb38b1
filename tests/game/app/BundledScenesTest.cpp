// The scenes and models of the bundled data: the meshes, models and materials
// they name, the buildings' states, the design rows' models and figures, and
// the engine's own scene reader reading every scene as ours does.

#include "tests/game/app/BundledData.h"

#include "game/design/GameDesignData.h"
#include "game/design/ParkTemplates.h"
#include "platform/SceneDescription.h"
#include "platform/SceneFile.h"
#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <gtest/gtest.h>

#include <OgreCodec.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMesh.h>
#include <OgrePlugin.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** The scene graph below a node, node by node: where each node stands in
    the world, its objects by kind and name, and the mesh of each entity. */
std::map<std::string, std::string> describeNodes(const Ogre::SceneNode* top)
{
    // The result is keyed by node name and so sorted by it, which makes the two readers' scenes
    // comparable whatever order they created the nodes in.
    std::map<std::string, std::string> nodes;
    std::vector<const Ogre::SceneNode*> pending{top};
    while (!pending.empty())
    {
        const Ogre::SceneNode* node = pending.back();
        pending.pop_back();
        // Children are queued before the top node is skipped; with the skip first, the walk would
        // end at once with an empty result. The cast holds because the children of a scene node
        // are scene nodes themselves.
        for (const Ogre::Node* child : node->getChildren())
            pending.push_back(static_cast<const Ogre::SceneNode*>(child));
        if (node == top)
            continue;
        std::ostringstream text;
        // Four fixed decimals let tiny float differences between the readers drop out of the text
        // that is compared.
        text.precision(4);
        text << std::fixed;
        // The derived values are relative to the world and include all parents. The engine brings
        // them up to date when asked, so no frame has to be rendered first.
        const Ogre::Vector3& at = node->_getDerivedPosition();
        Ogre::Quaternion turn = node->_getDerivedOrientation();
        // q and -q are the same turn.
        if (turn.w < -1e-4f || (std::fabs(turn.w) <= 1e-4f && turn.y < 0.0f))
            turn = -turn;
        const Ogre::Vector3& scale = node->_getDerivedScale();
        text << "at " << at.x << ' ' << at.y << ' ' << at.z << " turn " << turn.w << ' ' << turn.x << ' ' << turn.y
             << ' ' << turn.z << " scale " << scale.x << ' ' << scale.y << ' ' << scale.z;
        // Objects are written in the order the node gives them, so that order is part of the
        // comparison.
        for (const Ogre::MovableObject* object : node->getAttachedObjects())
        {
            text << "; " << object->getMovableType() << ' ' << object->getName();
            // The cast gives null for objects that are not entities, such as lights, and these are
            // described by kind and name alone.
            if (const auto* entity = dynamic_cast<const Ogre::Entity*>(object))
                text << " of " << entity->getMesh()->getName();
        }
        // Near-zero values print as "-0.0000" one way and "0.0000" the other.
        std::string line = text.str();
        // Only the minus is erased: -0.00003 prints as "-0.0000" and becomes "0.0000". Each pass
        // removes one match, so the search can restart from the beginning and still ends.
        for (std::size_t minus = line.find("-0.0000"); minus != std::string::npos; minus = line.find("-0.0000"))
            line.erase(minus, 1);
        nodes[node->getName()] = line;
    }
    return nodes;
}

} // namespace

// Only names are checked here: the files are read into descriptions, and no scene is built from
// them.
TEST_F(BundledData, ScenesAndModelsNameExistingMeshesModelsAndMaterials)
{
    std::vector<std::pair<std::string, std::string>> files = resourcesEnding(".scene");
    // Models are read by the same reader as scenes, so both kinds go through one loop. Each pair
    // holds a file's name and its resource group.
    for (const auto& model : resourcesEnding(".model"))
        files.push_back(model);
    // Without files the loop would find nothing missing and the test would pass emptily.
    ASSERT_FALSE(files.empty());
    std::vector<std::string> missing;
    for (const auto& file : files)
    {
        SceneFiles::SceneDescription scene;
        try
        {
            scene.read(file.first, file.second);
        }
        catch (const QOR::Exception& e)
        {
            // A file that cannot be read becomes an entry in the list like any missing name, and
            // the other files are still checked.
            missing.push_back(file.first + ": " + e.what());
            continue;
        }
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
        {
            for (const SceneFiles::EntityDescription& entity : node->entities)
            {
                if (!isResource(entity.meshFile))
                    missing.push_back(file.first + ": mesh " + entity.meshFile);
                for (const auto& material : entity.materials)
                {
                    // Meshes and models are files, but a material is known by the name it is
                    // defined under, hence isDefined here instead of isResource.
                    if (!isDefined(kMaterial, material.second))
                        missing.push_back(file.first + ": material " + material.second);
                }
            }
            for (const std::string& model : node->modelFiles)
            {
                if (!isResource(model))
                    missing.push_back(file.first + ": model " + model);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, BuildingLayoutsNameTheModelsOfTheirStatesAndSites)
{
    // A layout "<building>.xml" names states shown as "<building>_<state>.model"
    // and building sites shown as "<building>_<site>_upgrade.model".
    int layouts = 0;
    std::vector<std::string> missing;
    for (const auto& file : resourcesEnding(".xml"))
    {
        TiXmlDocument document;
        SceneFiles::loadXmlDocument(file.first, document, file.second);
        const TiXmlElement* root = document.RootElement();
        // Other kinds of .xml are among the resources too; the root element tells a building
        // layout from them.
        if (!root || root->ValueStr() != "farmhouse")
            continue;
        ++layouts;
        // The four characters cut off are ".xml", so "barn.xml" leaves "barn" as the start of its
        // model names.
        const std::string building = file.first.substr(0, file.first.size() - 4);
        const TiXmlElement* upgrades = root->FirstChildElement("upgrades");
        ASSERT_NE(upgrades, nullptr) << file.first;
        for (const TiXmlElement* row = upgrades->FirstChildElement(); row; row = row->NextSiblingElement())
        {
            // Both states are required in each row. In "barn.xml", a row with house="old" needs
            // "barn_old.model"; an empty value is not excused and would ask for "barn_.model".
            for (const char* state : {"house", "kitchen"})
            {
                const std::string model = building + "_" + SceneFiles::readString(row, state) + ".model";
                if (!isResource(model))
                    missing.push_back(file.first + ": " + model);
            }
            // Unlike the states, the site may be empty, and then no model is asked for. A site
            // "west" of "barn.xml" needs "barn_west_upgrade.model".
            const std::string site = SceneFiles::readString(row, "upgrademodel");
            if (!site.empty() && !isResource(building + "_" + site + "_upgrade.model"))
                missing.push_back(file.first + ": " + building + "_" + site + "_upgrade.model");
        }
    }
    // This catches the case where no layout was recognised, in which the list of missing models
    // would be empty as well.
    EXPECT_GT(layouts, 0);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, DesignRowsNameExistingModelsAndFigures)
{
    std::vector<std::string> missing;
    for (const auto& prop : sDesign->getPropTypes())
    {
        // A prop must have a model: an empty name is looked up like any other.
        if (!isResource(prop.second->model))
            missing.push_back("prop " + prop.first + ": " + prop.second->model);
    }
    for (const auto& park : sDesign->getParkTemplates())
    {
        const std::string& model = park.second->modelName;
        // A park may do without a model, so an empty name is accepted here.
        if (!model.empty() && !isResource(model))
            missing.push_back("park " + park.first + ": " + model);
    }
    for (const auto& body : sDesign->getBodies())
    {
        // A body needs two files of the same stem: the model and its attachments.
        for (const std::string& file :
             {"character_" + body->name + ".model", "character_" + body->name + ".attachments"})
        {
            if (!isResource(file))
                missing.push_back("body " + body->name + ": " + file);
        }
    }
    for (const auto& head : sDesign->getHeads())
    {
        if (!isResource("character_" + head->name + ".mesh"))
            missing.push_back("head " + head->name + ": character_" + head->name + ".mesh");
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// The plug-in has to be loaded, started, used, shut down and unloaded in that order. While it is
// running, failures are only recorded, so that the test reaches the shutdown at the end; the one
// early exit does its own cleanup.
TEST_F(BundledData, EverySceneLoadsWithTheEnginesOwnSceneReaderJustAsWithOurs)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    const std::string pluginFile = std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/Plugin_DotScene";
    // This must be a copy. A reference to the live list would already contain the new plug-in
    // after loading, and the search below would find no difference.
    const Ogre::Root::PluginInstanceList before = root.getInstalledPlugins();
    root.loadPlugin(pluginFile);
    Ogre::Plugin* plugin = nullptr;
    for (Ogre::Plugin* installed : root.getInstalledPlugins())
        if (std::find(before.begin(), before.end(), installed) == before.end())
            plugin = installed;
    ASSERT_NE(plugin, nullptr) << "the engine's scene plug-in did not install";
    // An engine without a renderer is never initialised, so the plug-in's reader is started by hand
    // (and stopped by hand: unloading stops only what the engine started).
    plugin->initialise();
    // Null marks "no reader" for both ways the lookup can fail, by an exception or by returning
    // nothing.
    Ogre::Codec* engineReader = nullptr;
    try
    {
        engineReader = Ogre::Codec::getCodec("scene");
    }
    catch (const Ogre::Exception& e)
    {
        ADD_FAILURE() << e.getDescription();
    }
    if (!engineReader)
    {
        // FAIL() returns from the test at once, so the plug-in is stopped and unloaded before it.
        plugin->shutdown();
        root.unloadPlugin(pluginFile);
        FAIL() << "the engine's scene plug-in reads no .scene";
    }

    const std::vector<std::pair<std::string, std::string>> scenes = resourcesEnding(".scene");
    std::set<std::string> names;
    for (const auto& file : scenes)
        names.insert(file.first);
    // The comparison below covers whatever scenes are found, so the story scenes are named here to
    // make sure that they are among them.
    for (const char* story : {"greenvale_1.scene", "greenvale_2.scene", "greenvale_3.scene"})
        EXPECT_TRUE(names.count(story)) << story;

    for (const auto& file : scenes)
    {
        SCOPED_TRACE(file.first);
        // Each reader into a bare scene manager of its own.
        Ogre::SceneManager* theirs = root.createSceneManager();
        // Node names must be unique within a scene manager, so two readings of one scene could not
        // share one.
        Ogre::SceneManager* ours = root.createSceneManager();
        try
        {
            Ogre::DataStreamPtr stream =
                Ogre::ResourceGroupManager::getSingleton().openResource(file.first, file.second);
            // The codec builds the scene straight into the graph, below the node handed over in
            // the Any.
            engineReader->decode(stream, Ogre::Any(theirs->getRootSceneNode()));
        }
        catch (const Ogre::Exception& e)
        {
            // The failure is recorded without leaving the test, so both managers are still
            // destroyed below.
            ADD_FAILURE() << "the engine's reader: " << e.getDescription();
        }
        try
        {
            SceneFiles::loadScene(file.first, ours, nullptr, nullptr, file.second);
        }
        catch (const QOR::Exception& e)
        {
            ADD_FAILURE() << "our reader: " << e.what();
        }
        const std::map<std::string, std::string> engineNodes = describeNodes(theirs->getRootSceneNode());
        const std::map<std::string, std::string> ourNodes = describeNodes(ours->getRootSceneNode());
        // If both readers produced nothing, the two maps would be equal and the comparison would
        // pass.
        EXPECT_FALSE(engineNodes.empty());
        // The loop below goes through our nodes only; the equal sizes are what reveals a node that
        // the engine's reader alone has created.
        EXPECT_EQ(engineNodes.size(), ourNodes.size());
        for (const auto& node : ourNodes)
        {
            const auto found = engineNodes.find(node.first);
            if (found == engineNodes.end())
                ADD_FAILURE() << "the engine's reader has no node " << node.first;
            else
                EXPECT_EQ(found->second, node.second) << node.first;
        }
        // Both managers go before the next scene, so they do not pile up, and before the plug-in
        // that filled one of them is unloaded.
        root.destroySceneManager(ours);
        root.destroySceneManager(theirs);
    }
    // This mirrors the start: shut down by hand first, then unload by the same file name it was
    // loaded with.
    plugin->shutdown();
    root.unloadPlugin(pluginFile);
}
