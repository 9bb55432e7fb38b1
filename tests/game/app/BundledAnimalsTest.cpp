// The animals of the bundled data: the parks' templates and models, the
// animal templates with their models, materials, effects and animations, the
// coops' flocks and the corral's fence.

#include "tests/game/app/BundledData.h"

#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/ParkTemplates.h"
#include "game/design/RuleTables.h"
#include "game/present/EffectManager.h"
#include "platform/SceneDescription.h"
#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <gtest/gtest.h>

#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSkeleton.h>

#include <tinyxml.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

/** What an animal template file names, read the way the template reader
    reads it: the looks (by position, the fifth section's first child) with
    their model files and materials, the animations bound to states (its
    second child) and the effects of its sounds (the fourth section). */
struct AnimalTemplateNames
{
    // A look enters this map with its first child element, so a look without children counts as
    // absent. The list holds the text of every child in file order, model names still without
    // ".model".
    std::map<std::string, std::vector<std::string>> looks; ///< look id -> model files and materials
    // The suffix is already added, so an entry can be looked up in sResources as it stands. Looks
    // that share a model repeat it here.
    std::vector<std::string> modelFiles;                   ///< every ".model" file its looks name
    // As a set, a material or animation that several looks or states share is checked, and
    // reported, once.
    std::set<std::string> materials;
    std::set<std::string> animations;
    std::vector<std::string> effects;
};

// The function returns a value, so it can't use the ASSERT macros, which need a void function. A
// file that fails to load or has the wrong shape is recorded as a test failure and comes back with
// empty lists, and the caller carries on.
AnimalTemplateNames readAnimalTemplate(const std::string& path)
{
    AnimalTemplateNames names;
    TiXmlDocument document(path);
    EXPECT_TRUE(document.LoadFile()) << path;
    const TiXmlElement* root = document.RootElement();
    std::vector<const TiXmlElement*> sections;
    // A document without a root leaves the list empty, which the count below then reports as 0
    // sections.
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        sections.push_back(e);
    // The reader goes by position, not by tag name, so indexes 3 and 4 are valid and meaningful
    // with exactly five sections.
    if (sections.size() != 5)
    {
        ADD_FAILURE() << path << ": " << sections.size() << " sections";
        return names;
    }
    for (const TiXmlElement* sound = sections[3]->FirstChildElement(); sound; sound = sound->NextSiblingElement())
        names.effects.push_back(SceneFiles::readString(sound, "file"));
    const TiXmlElement* models = sections[4]->FirstChildElement();
    for (const TiXmlElement* look = models ? models->FirstChildElement() : nullptr; look;
         look = look->NextSiblingElement())
    {
        const std::string id = SceneFiles::readString(look, "id");
        for (const TiXmlElement* part = look->FirstChildElement(); part; part = part->NextSiblingElement())
        {
            // GetText gives null for an element without text, and a std::string must not be built
            // from null.
            const std::string text = part->GetText() ? part->GetText() : "";
            // A "model" or "model2" element with the text "cow_a" adds "cow_a.model"; a "material"
            // element adds its text unchanged. Other tags are kept just in the look's own list.
            if (part->ValueStr() == "model" || part->ValueStr() == "model2")
                names.modelFiles.push_back(text + ".model");
            else if (part->ValueStr() == "material")
                names.materials.insert(text);
            names.looks[id].push_back(text);
        }
    }
    // The animations are the sibling right after the looks, so a change in the order of these two
    // children would swap their meaning.
    const TiXmlElement* animations = models ? models->NextSiblingElement() : nullptr;
    for (const TiXmlElement* state = animations ? animations->FirstChildElement() : nullptr; state;
         state = state->NextSiblingElement())
    {
        for (const TiXmlElement* anim = state->FirstChildElement(); anim; anim = anim->NextSiblingElement())
            names.animations.insert(anim->GetText() ? anim->GetText() : "");
    }
    return names;
}

/// The meshes that a model file's entities draw.
std::vector<std::string> modelMeshes(const std::string& modelFile, const std::string& group)
{
    // Reads the description without building a scene. A mesh drawn by several entities is listed
    // once for each of them.
    SceneFiles::SceneDescription scene;
    scene.read(modelFile, group);
    std::vector<std::string> meshes;
    for (const SceneFiles::NodeDescription* node : BundledFiles::allNodes(scene))
        for (const SceneFiles::EntityDescription& entity : node->entities)
            meshes.push_back(entity.meshFile);
    return meshes;
}

} // namespace

// Checks both directions: from each park kind to a template of its name, then from each template
// to the nodes of its model. Problems are gathered in one list and reported together at the end,
// so a single run shows them all.
TEST_F(BundledData, EveryParkKindBuildsFromATemplateWhoseModelHasThePlacesAParkUses)
{
    std::vector<std::string> missing;
    int kinds = 0;
    for (const auto& item : sDesign->getContentTypes())
    {
        if (item.second->home != Game::TC_PARK)
            continue;
        ++kinds;
        // A kind names its template after the first "_" of its item name.
        const std::string& name = item.second->name;
        const std::string::size_type cut = name.find('_');
        // The cut is at the first underscore: "park_small_pond" gives "small_pond". A name without
        // an underscore is used whole.
        const std::string templateName = cut == std::string::npos ? name : name.substr(cut + 1);
        if (!sDesign->getParkTemplates().count(templateName))
            missing.push_back("park kind " + name + ": no template " + templateName);
    }
    // Without this, design data with no park kind would pass, as the loop above would have nothing
    // to check.
    EXPECT_GT(kinds, 0);
    for (const auto& park : sDesign->getParkTemplates())
    {
        if (park.second->entryPoints.empty())
            missing.push_back("park " + park.first + ": no entry point");
        const std::string& model = park.second->modelName;
        // A template may go without a model; it is then excused from the node checks but still
        // needs an entry point.
        if (model.empty())
            continue;
        // The map leads from a file name to its resource group. Using find keeps a missing name
        // from being inserted, which operator[] would do.
        const auto resource = sResources.find(model);
        if (resource == sResources.end())
        {
            missing.push_back("park " + park.first + ": no model " + model);
            continue;
        }
        SceneFiles::SceneDescription scene;
        try
        {
            scene.read(model, resource->second);
        }
        catch (const QOR::Exception& e)
        {
            // A model that can't be read becomes one entry in the list, and the remaining parks
            // are still checked.
            missing.push_back("park " + park.first + ": " + e.what());
            continue;
        }
        std::set<std::string> nodes;
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
            nodes.insert(node->name);
        for (const char* needed : {"propplace", "icon"})
        {
            if (!nodes.count(needed))
                missing.push_back("park " + park.first + ": " + model + " has no node " + needed);
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, AnimalTemplatesNameExistingModelsMaterialsEffectsAndAnimations)
{
    // All templates are read before any check, because the last loop looks up the species of each
    // animal type among them. A type whose species isn't in the list below is reported as having
    // no look.
    const std::string folder = scriptsDir() + "animals/";
    std::vector<std::string> missing;
    std::map<std::string, AnimalTemplateNames> templates;
    for (const char* species :
         {"bigFish", "butterfly", "cow", "horse", "fish", "hen", "duck", "turkey", "chicken", "sheep"})
        templates[species] = readAnimalTemplate(folder + species + ".xml");

    for (const auto& entry : templates)
    {
        const AnimalTemplateNames& names = entry.second;
        // An empty map means the file couldn't be read or has no looks. The loops over its names
        // would then find little or nothing to complain about.
        EXPECT_FALSE(names.looks.empty()) << entry.first;
        for (const std::string& material : names.materials)
        {
            if (!isDefined(kMaterial, material))
                missing.push_back(entry.first + ": material " + material);
        }
        for (const std::string& effect : names.effects)
        {
            if (!sEffects->findTemplate(effect))
                missing.push_back(entry.first + ": effect " + effect);
        }
        // Every model a look shows can play every animation the template binds.
        for (const std::string& model : names.modelFiles)
        {
            if (!sResources.count(model))
            {
                missing.push_back(entry.first + ": model " + model);
                continue;
            }
            for (const std::string& meshName : modelMeshes(model, sResources[model]))
            {
                if (!sResources.count(meshName))
                {
                    missing.push_back(entry.first + ": mesh " + meshName);
                    continue;
                }
                // The mesh has to be loaded for real, since the animations belong to the skeleton
                // it links to.
                Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(meshName, sResources[meshName]);
                Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
                for (const std::string& animation : names.animations)
                {
                    // A mesh without a skeleton gives a null pointer, which is tested first; such
                    // a mesh is reported once per bound animation.
                    if (!skeleton || !skeleton->hasAnimation(animation))
                        missing.push_back(entry.first + ": " + meshName + " has no animation " + animation);
                }
            }
        }
    }

    // Every animal type of the design data is a look of its species' template.
    for (const auto& info : sDesign->getAnimalInfos())
    {
        const std::string& type = info.first;
        const std::string::size_type split = type.find('_');
        const std::string species = type.substr(0, split);
        const auto found = templates.find(species);
        // "cow_brown" splits at 3 into species "cow" and look "brown". The order of the conditions
        // matters: the end iterator is ruled out before found is dereferenced.
        if (split == std::string::npos || found == templates.end() ||
            !found->second.looks.count(type.substr(split + 1)))
            missing.push_back("animal type " + type + ": no look in " + species + ".xml");
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, CoopsHaveTheirActivitiesAndEveryFlockItsCockHensAndChicks)
{
    std::vector<std::string> missing;
    for (const char* activity : {"coop_build", "coop_feed", "coop_noeggs", "coop_eggs_start", "coop_eggs_ok",
                                 "coop_eggs_fail", "coop_eggs_end"})
    {
        if (!sDesign->getActivityTypes().count(activity))
            missing.push_back(std::string("activity ") + activity);
    }
    // A flock is a cock of the chosen species, hens of the chosen look and, in spring, chicks of any look.
    const std::string folder = scriptsDir() + "animals/";
    int flocks = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        if (item.home != Game::TC_COOP)
            continue;
        ++flocks;
        // Coop content named "hen_white" is read from "hen.xml", which must have the looks "cock"
        // and "white".
        const std::string::size_type split = item.name.find('_');
        if (split == std::string::npos)
        {
            missing.push_back("coop content " + item.name + ": no species_look name");
            continue;
        }
        const AnimalTemplateNames names = readAnimalTemplate(folder + item.name.substr(0, split) + ".xml");
        // Both elements must be std::string, or the type of the braced list can't be deduced.
        for (const std::string& look : {std::string("cock"), item.name.substr(split + 1)})
        {
            if (!names.looks.count(look))
                missing.push_back("coop content " + item.name + ": no look " + look);
        }
    }
    EXPECT_GT(flocks, 0);
    // Chicks may have any look, so it is enough that their template has one.
    EXPECT_FALSE(readAnimalTemplate(folder + "chicken.xml").looks.empty());
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheCorralFenceIsRaisedByDesignedActivities)
{
    std::vector<std::string> missing;
    // Posts are hit in and planks hammered on, each a timed activity of the build job.
    for (const char* name : {"corral_build_hit", "corral_build_hammer"})
    {
        // The iterator is kept so that the time plan is read just for an activity that was found.
        // A plan of zero or less is reported, because the step would take no time.
        const auto it = sDesign->getActivityTypes().find(name);
        if (it == sDesign->getActivityTypes().end())
            missing.push_back(std::string("activity ") + name);
        else if (it->second->getTimePlan() <= 0.0f)
            missing.push_back(std::string("time plan of ") + name);
    }
    for (Game::WorkType type : {Game::W_BUILD_CORRAL, Game::W_MAINTAIN_CORRAL})
        if (!sDesign->getRuleTables().findJobAttributes(type))
            missing.push_back("job attributes of " + GameEnums::workTypeName(type));
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
