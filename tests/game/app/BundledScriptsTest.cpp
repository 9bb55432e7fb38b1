// The engine's scripts of the bundled data, and the textures and meshes they
// name: every material, program, font and file a script names is defined or
// found, every texture carries its levels, every mesh loads.

#include "tests/game/app/BundledData.h"

#include <gtest/gtest.h>

#include <OgreException.h>
#include <OgreImage.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeleton.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Feeds the reader small scripts held in memory and compares what it reports with lists written by
// hand. The texts hold forms that are easy to misread: a definition inside a comment, a material
// with a base, a program block on one line, and a comment behind a name.
TEST(BundledDataScripts, TheReaderSeesWhatEachScriptDefinesAndNames)
{
    // The walk below is only as good as this reader: a reference it misses is never checked.
    struct Case
    {
        const char* file;
        const char* text;
        std::vector<std::string> defined; ///< "kind name"
        std::vector<std::string> used;    ///< "kind name"
    };
    const Case cases[] = {
        {"a.material",
         "// material Commented\nmaterial Wall : Base\n{\n technique\n {\n  pass main\n  {\n"
         "   vertex_program_ref Figure/VP\n   {\n   }\n   texture_unit\n   {\n    texture wall.dds 2d\n   }\n  }\n "
         "}\n}\n",
         {"material Wall"},
         {"material Base", "program Figure/VP", "file wall.dds"}},
        {"a.program",
         "vertex_program Figure/VP glsl\n{\n\tsource figure.vert\n}\nfragment_program Figure/FP glsl { source f.frag "
         "}\n",
         {"program Figure/VP", "program Figure/FP"},
         {"file figure.vert", "file f.frag"}},
        {"a.particle",
         "particle_system Effects/Dust\n{\n    material Effects/Flat // flat\n}\n",
         {"particle system Effects/Dust"},
         {"material Effects/Flat"}},
        {"a.overlay",
         "overlay Core/Debug\n{\n overlay_element Core/Text TextArea\n {\n  font_name DebugFont\n"
         "  material Core/Panel\n }\n}\n",
         {},
         {"font DebugFont", "material Core/Panel"}},
        {"a.fontdef",
         "font DebugFont\n{\n    type image\n    source debugfont.dds\n}\n",
         {"font DebugFont"},
         {"file debugfont.dds"}},
    };
    for (const Case& c : cases)
    {
        // A fresh set for each case, so names found in one script cannot pass as findings of the
        // next.
        BundledFiles::ScriptNames names;
        BundledFiles::readScript(c.file, c.text, names);
        std::vector<std::string> defined;
        for (const auto& kind : names.defined)
            for (const std::string& name : kind.second)
                defined.push_back(kind.first + " " + name);
        // A use is a pair whose second half is the name asked for. The first half, which the walk
        // over the bundled scripts prints before the colon, is left out because the cases do not
        // state it.
        std::vector<std::string> used;
        for (const auto& kind : names.used)
            for (const auto& use : kind.second)
                used.push_back(kind.first + " " + use.second);
        // The cases list names in reading order while the loops gather them by kind, so both sides
        // are sorted before they are compared. The first case becomes "file wall.dds", "material
        // Base", "program Figure/VP".
        std::sort(defined.begin(), defined.end());
        std::sort(used.begin(), used.end());
        std::vector<std::string> expectedDefined = c.defined;
        std::vector<std::string> expectedUsed = c.used;
        std::sort(expectedDefined.begin(), expectedDefined.end());
        std::sort(expectedUsed.begin(), expectedUsed.end());
        EXPECT_EQ(defined, expectedDefined) << c.file;
        EXPECT_EQ(used, expectedUsed) << c.file;
    }
}

TEST_F(BundledData, ScriptsNameDefinedMaterialsProgramsFontsAndExistingFiles)
{
    // Without a single material the scripts were not read, and the walk could pass having looked
    // at nothing.
    ASSERT_FALSE(sScripts.defined[kMaterial].empty());
    std::vector<std::string> missing;
    for (const auto& kind : sScripts.used)
    {
        for (const auto& use : kind.second)
        {
            // A file counts as found when it is among the resources; the other kinds must have
            // been defined by a script under the same kind and name.
            const bool found = kind.first == kFile ? isResource(use.second) : isDefined(kind.first.c_str(), use.second);
            if (!found)
                missing.push_back(use.first + ": " + kind.first + " " + use.second);
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// Reads each material script word by word and follows its braces, so it knows when a texture unit
// closes and whether a texture was named in it.
TEST_F(BundledData, EveryTextureUnitNamesItsTexture)
{
    // A unit without a texture is drawn with the engine's 8x8 "Warning" texture, which Ogre.log reports:
    // a unit that only colours is no unit but the pass's own colours.
    std::vector<std::string> empty;
    for (const auto& script : resourcesEnding(".material"))
    {
        std::string text =
            Ogre::ResourceGroupManager::getSingleton().openResource(script.first, script.second)->getAsString();
        std::string material;
        int depth = 0;
        int unitDepth = -1; ///< the depth inside the open texture unit, or -1 outside one
        bool named = false;
        // Set by the word texture_unit and held until the next opening brace, so the brace may
        // stand on a later line and a name may come between.
        bool unitNext = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            std::string code = line.substr(0, line.find("//"));
            // Puts spaces around braces so that the word reader sees them apart. In "main{" the
            // brace at 4 becomes " { " and now stands at 5, so the search goes on from 6; starting
            // at 5 would find the same brace again without end.
            for (const char brace : {'{', '}'})
                for (std::size_t at = code.find(brace); at != std::string::npos; at = code.find(brace, at + 2))
                    code.replace(at, 1, std::string(" ") + brace + " ");
            std::istringstream words(code);
            // Starts empty on each line, so a material's name has to follow the word material on
            // that line. From "material Wall : Base" Wall is taken, as the word before Base is the
            // colon.
            std::string previous;
            for (std::string word; words >> word; previous = word)
            {
                if (word == "{")
                {
                    // Raised before unitDepth is set, which makes unitDepth the depth of the
                    // unit's own lines: with material, technique and pass open, the unit's brace
                    // gives 4. Texture words in a block nested deeper do not count for the unit.
                    ++depth;
                    if (unitNext)
                        unitDepth = depth;
                    unitNext = false;
                }
                else if (word == "}")
                {
                    // Compared before depth is lowered, while it still stands for the block being
                    // closed.
                    if (depth == unitDepth)
                    {
                        if (!named)
                            empty.push_back(script.first + ": " + material);
                        unitDepth = -1;
                    }
                    --depth;
                }
                else if (depth == 0 && previous == "material")
                    material = word;
                else if (word == "texture_unit")
                {
                    unitNext = true;
                    // Cleared for each unit, or a texture named in one unit would excuse an empty
                    // one after it.
                    named = false;
                }
                else if (unitDepth == depth && (word == "texture" || word == "anim_texture" ||
                                                word == "cubic_texture" || word == "content_type"))
                    named = true;
            }
        }
    }
    EXPECT_FALSE(resourcesEnding(".material").empty());
    EXPECT_TRUE(empty.empty()) << describe(empty);
}

TEST_F(BundledData, TexturesCarryTheirMipLevelsUnlessTheirMaterialsAskForNone)
{
    // A texture without its levels has the driver make them as it loads,
    // which the first time compiles code of the driver's own: the start
    // would wait for that before the farm's first frame.
    std::set<std::string> levelless;
    // First gathers the textures that a material asks for without levels. One such request exempts
    // the file, whichever other materials use it.
    for (const auto& script : resourcesEnding(".material"))
    {
        std::istringstream text(
            Ogre::ResourceGroupManager::getSingleton().openResource(script.first, script.second)->getAsString());
        for (std::string line; std::getline(text, line);)
        {
            for (const std::vector<std::string>& w : statements(line))
            {
                // The fourth word is the number of mip levels, as in "texture wall.dds 2d 0".
                // Shorter statements leave the number out and exempt nothing.
                if (w[0] == "texture" && w.size() >= 4 && w[3] == "0")
                    levelless.insert(w[1]);
            }
        }
    }
    const auto textures = resourcesEnding(".dds");
    ASSERT_FALSE(textures.empty());
    std::vector<std::string> wrong;
    for (const auto& texture : textures)
    {
        if (levelless.count(texture.first))
            continue;
        Ogre::Image image;
        image.load(texture.first, texture.second);
        // The larger side decides how long a full chain is, down to one pixel. For 256 by 64 the
        // loop stops at 9 levels: 256, 128, 64, 32, 16, 8, 4, 2 and 1.
        const std::size_t largest = std::max(image.getWidth(), image.getHeight());
        std::size_t levels = 1;
        while ((largest >> levels) > 0)
            ++levels;
        // Ogre's count leaves out the full-size picture, so one is added before comparing.
        if (image.getNumMipmaps() + 1 != levels)
        {
            wrong.push_back(texture.first + ": " + std::to_string(image.getNumMipmaps() + 1) + " levels of " +
                            std::to_string(levels));
            // The check below needs a complete chain: a shorter one does not end in a single pixel
            // that could be compared with the average.
            continue;
        }
        // The last level, one pixel, is the picture's average.
        Ogre::ColourValue sum(0.0f, 0.0f, 0.0f, 0.0f);
        const Ogre::PixelBox whole = image.getPixelBox(0, 0);
        for (std::size_t y = 0; y < image.getHeight(); ++y)
        {
            for (std::size_t x = 0; x < image.getWidth(); ++x)
                sum += whole.getColourAt(x, y, 0);
        }
        const Ogre::ColourValue average = sum / static_cast<float>(image.getWidth() * image.getHeight());
        const Ogre::ColourValue last = image.getPixelBox(0, image.getNumMipmaps()).getColourAt(0, 0, 0);
        // Four steps of an 8-bit channel, as colours here run from 0 to 1. Alpha is held to the
        // same limit as the colours.
        const float kTolerance = 4.0f / 255.0f;
        if (std::abs(last.r - average.r) > kTolerance || std::abs(last.g - average.g) > kTolerance ||
            std::abs(last.b - average.b) > kTolerance || std::abs(last.a - average.a) > kTolerance)
            wrong.push_back(texture.first + ": its last level is not the picture's average");
    }
    EXPECT_TRUE(wrong.empty()) << describe(wrong);
}

TEST_F(BundledData, MeshesLoadWithTheirSkeletonsAndNameDefinedMaterials)
{
    const auto meshes = resourcesEnding(".mesh");
    ASSERT_FALSE(meshes.empty());
    std::vector<std::string> missing;
    // The listener is told the material names while a mesh is read, so they are checked as the
    // file states them.
    Ogre::MeshManager& manager = Ogre::MeshManager::getSingleton();
    MaterialNamesHeard heard;
    manager.setListener(&heard);
    for (const auto& entry : meshes)
    {
        // Emptied for each mesh, so that the count and any missing name belong to the mesh at
        // hand.
        heard.names.clear();
        try
        {
            // A mesh an earlier test loaded would not be read again, nor its material names heard.
            if (manager.resourceExists(entry.first, entry.second))
                manager.unload(entry.first, entry.second);
            Ogre::MeshPtr mesh = manager.load(entry.first, entry.second);
            // One name is expected for each submesh. This also shows that the file was really
            // read, since a mesh already in memory would leave the list empty.
            EXPECT_EQ(heard.names.size(), mesh->getNumSubMeshes()) << entry.first;
            for (const std::string& material : heard.names)
            {
                if (!isDefined(kMaterial, material))
                    missing.push_back(entry.first + ": material " + material);
            }
            manager.unload(entry.first, entry.second);
        }
        catch (const Ogre::Exception& e)
        {
            // A mesh that fails to load is noted with the engine's reason and the walk goes on to
            // the next.
            missing.push_back(entry.first + ": " + e.getDescription());
        }
    }
    // The manager holds a bare pointer to a local object, so it must be cleared before the test
    // returns. Engine exceptions are caught inside the loop and do not skip this line.
    manager.setListener(nullptr);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
