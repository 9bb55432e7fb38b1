// Every name that one file of the bundled data gives to another must lead to
// that file or definition, found the way the game finds it: resources through
// the resource groups that "Resources.cfg" fills at start-up, sounds below the
// data folder's "sounds/". A name without its file would otherwise stop the
// game the first time a worker, an effect or a model asks for it.

#include "game/content/TileContentCommon.h"
#include "game/core/GameplayHub.h"
#include "game/core/ResourceBuilder.h"
#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/ParkTemplates.h"
#include "game/design/RuleTables.h"
#include "game/present/EffectManager.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/TimeWidget.h"
#include "platform/SceneDescription.h"
#include "platform/SceneFile.h"
#include "platform/SceneXml.h"
#include "platform/SoundEngine.h"
#include "qor/QorException.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/SkinnedVertices.h"

#include <gtest/gtest.h>

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreCodec.h>
#include <OgrePlugin.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSkeleton.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// The names an engine script defines and the names it refers to, by kind.
struct ScriptNames
{
    std::map<std::string, std::set<std::string>> defined;             ///< kind -> names
    // A list and not a set, so that a name used by two scripts is reported once for each script
    // that uses it.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> used; ///< kind -> (file, name)
};

/// The kinds of names in the engine's scripts.
const char* const kMaterial = "material";
const char* const kProgram = "program";
// The kinds serve both as keys of the two maps and as words in the failure messages. The reader
// enters particle systems as definitions only, since the references to them come from the effect
// templates.
const char* const kParticles = "particle system";
const char* const kFont = "font";
const char* const kFile = "file";

/// Materials the engine makes itself.
const char* const kBuiltInMaterials[] = {"BaseWhite", "BaseWhiteNoLighting", "DefaultSettings"};

/** The statements of a script line: its words up to the comment, split
    where a brace opens or closes a block. */
std::vector<std::vector<std::string>> statements(const std::string& line)
{
    // Everything from the first "//" on is dropped before the braces are looked at, so a brace in
    // a comment splits nothing. Without a comment find gives npos and the whole line stays.
    std::string text = line.substr(0, line.find("//"));
    for (char& c : text)
    {
        // A line break in place of each brace lets getline below do the splitting.
        // "fragment_program Figure/FP glsl { source f.frag }" becomes three pieces: the program's
        // head, "source f.frag" and a blank rest.
        if (c == '{' || c == '}')
            c = '\n';
    }
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    for (std::string part; std::getline(lines, part);)
    {
        std::istringstream stream(part);
        std::vector<std::string> words;
        // Reading word by word also drops tabs and the carriage return of a file with Windows line
        // ends, so neither sticks to a name.
        for (std::string word; stream >> word;)
            words.push_back(word);
        // Blank pieces are left out. The callers rely on this when they read the first word of a
        // statement unchecked.
        if (!words.empty())
            out.push_back(words);
    }
    return out;
}

/** Reads the definitions and references of one material, program,
    particle, overlay or font script, statement by statement. */
void readScript(const std::string& file, const std::string& text, ScriptNames& names)
{
    // The same word "material" defines in one kind of file and refers in the others, so the file's
    // ending has to be known before the first statement is read.
    const bool materialScript = file.size() > 9 && file.compare(file.size() - 9, 9, ".material") == 0;
    // The script's own name is stored with each reference, so that a failure can say which file
    // asks for the missing thing.
    const auto use = [&](const char* kind, const std::string& name) { names.used[kind].push_back({file, name}); };
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        for (const std::vector<std::string>& w : statements(line))
        {
            const std::string& key = w[0];
            // One-word statements such as "technique" or "texture_unit" name nothing. The check
            // also makes the second word readable in the branches below.
            if (w.size() < 2)
                continue;
            if (key == "material" && materialScript)
            {
                // In a material script it makes one, perhaps from a parent; anywhere else it names one.
                names.defined[kMaterial].insert(w[1]);
                // The parent counts as a reference like any other, so it must be defined in some
                // script. "material Wall : Base" defines Wall and uses Base; without a colon as
                // the third word there is no parent.
                if (w.size() >= 4 && w[2] == ":")
                    use(kMaterial, w[3]);
            }
            else if (key == "material")
                use(kMaterial, w[1]);
            else if ((key == "vertex_program" || key == "fragment_program" || key == "geometry_program") &&
                     w.size() >= 3)
                names.defined[kProgram].insert(w[1]);
            else if (key.size() > 12 && key.compare(key.size() - 12, 12, "_program_ref") == 0)
                use(kProgram, w[1]);
            else if (key == "delegate")
                use(kProgram, w[1]);
            else if (key == "texture" || key == "source") // a texture, a program's text, a font's picture
                use(kFile, w[1]);
            else if (key == "particle_system")
                names.defined[kParticles].insert(w[1]);
            else if (key == "font_name")
                use(kFont, w[1]);
            else if (key == "font")
                names.defined[kFont].insert(w[1]);
        }
    }
}

/** Hears the material names a mesh file gives its parts while the mesh
    loads: the loaded mesh keeps a name only when its material is already
    made, which the engine without a renderer never does. */
class MaterialNamesHeard : public Ogre::MeshSerializerListener
{
public:
    // The name is copied as the loader hands it over, before the mesh is built. One entry arrives
    // for each name read, which lets a test compare their number with the mesh's parts.
    void processMaterialName(Ogre::Mesh*, Ogre::String* name) override { names.push_back(*name); }
    void processSkeletonName(Ogre::Mesh*, Ogre::String*) override {}
    void processMeshCompleted(Ogre::Mesh*) override {}

    std::vector<std::string> names;
};

/// The missing names, one a line, each once.
std::string describe(const std::vector<std::string>& missing)
{
    // Lines are sorted and repeats fall away, so the tests may record one missing thing several
    // times. Each line begins with a line break, which puts the list below the expectation's own
    // text.
    std::string text;
    for (const std::string& line : std::set<std::string>(missing.begin(), missing.end()))
        text += "\n  " + line;
    return text;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    // The size check has to come first: the sizes are unsigned, and a text shorter than the ending
    // would give a huge start position.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/** The extent along x of a skinned mesh in its skeleton's current pose:
    each vertex moved by the bones it is bound to, by their weights. */
float skinnedWidth(const Ogre::Mesh& mesh, Ogre::Skeleton& skeleton)
{
    // The engine writes one matrix per bone into this buffer, so it must have room for all of them
    // before the call.
    std::vector<Ogre::Affine3> bones(skeleton.getNumBones());
    skeleton._getBoneMatrices(bones.data());
    // Both ends start at the wrong extreme, so the first vertex replaces both of them. The result
    // has a meaning only for a mesh that has vertices.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (const OrvalenTest::SkinnedVertex& vertex : OrvalenTest::skinnedVertices(mesh, bones))
    {
        low = std::min(low, vertex.posed.x);
        high = std::max(high, vertex.posed.x);
    }
    return high - low;
}

/// The engine's complaints while it compiles a script: it logs them and goes on.
class ScriptComplaints : public Ogre::LogListener
{
public:
    // From here on the log calls this object, so its scope decides which messages are heard. Put
    // it in a block of its own around the one parse that matters.
    ScriptComplaints() { Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this); }
    ~ScriptComplaints() override { Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this); }
    // A copy would not be known to the log, yet its destructor would still ask the log to remove
    // it.
    ScriptComplaints(const ScriptComplaints&) = delete;
    ScriptComplaints& operator=(const ScriptComplaints&) = delete;

    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                       bool&) override
    {
        // A message counts by its level or by its wording. The search is case-sensitive and finds
        // "error" anywhere in the text, also in messages of a low level.
        if (level >= Ogre::LML_CRITICAL || message.find("error") != std::string::npos)
            lines.push_back(message);
    }

    std::vector<std::string> lines;
};

/** The data folder as the game starts on it: the resource locations of
    "Resources.cfg" in their groups, the design data and the effect
    templates. Made once for the suite. */
class BundledData : public ::testing::Test
{
protected:
    // The test framework runs this before the first test of each suite. Tests written for
    // BundledData and for TileContentData are two suites on the same static members, so the data
    // is loaded once for each and torn down in between.
    static void SetUpTestSuite()
    {
        OrvalenTest::headlessOgre();
        ResourceBuilder resources;
        // This fills the resource groups. Everything below that lists, opens or looks up a
        // resource depends on it.
        resources.loadResourceLocations(OrvalenTest::dataDir() + "/", "", OrvalenTest::binDir() + "/Resources.cfg");

        GameEnums::init();
        sDesign = new Game::GameDesignData;
        sDesign->loadDesign(scriptsDir());
        sHub = new Game::GameplayHub;
        sEffects = new Game::EffectManager;
        sEffects->loadTemplates(scriptsDir() + "effects.xml");

        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const std::string& group : groups.getResourceGroups())
        {
            const Ogre::StringVectorPtr names = groups.listResourceNames(group);
            for (const std::string& name : *names)
            {
                // One group is kept for a name: when two groups hold the same file name, the one
                // listed later wins. Tests that open a file by this map get that group's file.
                sResources[name] = group;
                for (const char* ending : {".material", ".program", ".particle", ".overlay", ".fontdef"})
                {
                    // The scripts are read as plain text and are not compiled, so the engine makes
                    // no materials here. The tests that load meshes count on that when they listen
                    // for material names.
                    if (endsWith(name, ending))
                        readScript(name, groups.openResource(name, group)->getAsString(), sScripts);
                }
            }
        }
    }

    static void TearDownTestSuite()
    {
        // The objects are deleted in the reverse order of their making, and the pointers are set
        // back to null for the next suite's start.
        delete sEffects;
        sEffects = nullptr;
        delete sHub;
        sHub = nullptr;
        delete sDesign;
        sDesign = nullptr;
        // Without clearing, the references collected for one suite would still be there when the
        // next suite reads the scripts, and would be walked twice.
        sResources.clear();
        sScripts = ScriptNames();
    }

    static std::string scriptsDir() { return OrvalenTest::dataDir() + "/scripts/game/"; }

    /// Whether the engine finds the file in one of its resource groups.
    static bool isResource(const std::string& name)
    {
        return Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(name);
    }

    static bool isDefined(const char* kind, const std::string& name)
    {
        // The kind may come from a map's key, so its text is compared and not its address. The
        // built-in names matter for materials alone: no script defines them, yet scripts and
        // meshes may name them.
        if (std::string(kind) == kMaterial)
        {
            for (const char* builtIn : kBuiltInMaterials)
            {
                if (name == builtIn)
                    return true;
            }
        }
        // A find is used rather than the index operator, which would add an empty entry for a kind
        // that no script defines.
        const auto found = sScripts.defined.find(kind);
        return found != sScripts.defined.end() && found->second.count(name) > 0;
    }

    /// The resources whose names end so, with their groups.
    static std::vector<std::pair<std::string, std::string>> resourcesEnding(const std::string& ending)
    {
        // The map is walked in the order of its keys, so the result is sorted by file name. The
        // comparison is case-sensitive: "A.DDS" does not end in ".dds".
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : sResources)
        {
            if (endsWith(entry.first, ending))
                found.push_back(entry);
        }
        return found;
    }

    /// The effect templates' names in file order.
    static std::vector<std::string> effectNames()
    {
        // The file is read again here, apart from the templates the effect manager loaded, so that
        // a test can tell when a name in the file did not become a template.
        TiXmlDocument document(scriptsDir() + "effects.xml");
        EXPECT_TRUE(document.LoadFile());
        std::vector<std::string> names;
        for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            names.push_back(e->FirstAttribute()->ValueStr());
        return names;
    }

    /// The sound files an effect template may play: every voice and variant.
    static std::vector<std::string> soundFiles(const Game::EffectTemplate& effect)
    {
        // The first voice also serves an effect without a gender: the loop then runs once and the
        // voice goes into no name.
        std::vector<std::string> voices = {"man"};
        if (effect.gender)
            voices.push_back("woman");
        std::vector<std::string> files;
        for (const std::string& voice : voices)
        {
            // A count of 0 or 1 still gives one file. With a gender and two variants, "hit_$S_$N"
            // yields fx/hit_man_1, fx/hit_man_2, fx/hit_woman_1 and fx/hit_woman_2.
            for (int n = 1; n <= std::max(1, effect.variants); ++n)
            {
                std::string file = "fx/" + effect.sound;
                const std::string::size_type s = file.find("$S");
                if (effect.gender && s != std::string::npos)
                    file.replace(s, 2, voice);
                // The position is looked up only after the voice is in place, because "woman" is
                // longer than "$S" and moves what follows. With one variant the mark is left in
                // the name as it stands.
                const std::string::size_type v = file.find("$N");
                if (effect.variants > 1 && v != std::string::npos)
                    file.replace(v, 2, std::to_string(n));
                files.push_back(file);
            }
        }
        return files;
    }

    /// Whether the sound manager finds the file below the data folder's "sounds/" and it holds a sound.
    static bool isSound(const std::string& file)
    {
        // One comparison covers two demands: the file must be readable and its length must be
        // above zero.
        return SoundEngine::readFileLength(OrvalenTest::dataDir() + "/sounds/" + file) > 0;
    }

    static inline Game::GameDesignData* sDesign = nullptr;
    static inline Game::GameplayHub* sHub = nullptr;
    static inline Game::EffectManager* sEffects = nullptr;
    static inline std::map<std::string, std::string> sResources; ///< every resource's name -> its group
    static inline ScriptNames sScripts;
};

// A plain test without the fixture: the reader works on text alone, so this needs neither the
// engine nor the data folder.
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
    // The cases cover a definition in a comment, a parent, nested blocks, a block opened and
    // closed on one line, a comment after a reference, and words such as "pass main" or "overlay
    // Core/Debug" that must give nothing.
    const Case cases[] = {
        {"a.material",
         "// material Commented\nmaterial Wall : Base\n{\n technique\n {\n  pass main\n  {\n"
         "   vertex_program_ref Figure/VP\n   {\n   }\n   texture_unit\n   {\n    texture wall.dds 2d\n   }\n  }\n }\n}\n",
         {"material Wall"},
         {"material Base", "program Figure/VP", "file wall.dds"}},
        {"a.program", "vertex_program Figure/VP glsl\n{\n\tsource figure.vert\n}\nfragment_program Figure/FP glsl { source f.frag }\n",
         {"program Figure/VP", "program Figure/FP"},
         {"file figure.vert", "file f.frag"}},
        {"a.particle", "particle_system Effects/Dust\n{\n    material Effects/Flat // flat\n}\n",
         {"particle system Effects/Dust"},
         {"material Effects/Flat"}},
        {"a.overlay", "overlay Core/Debug\n{\n overlay_element Core/Text TextArea\n {\n  font_name DebugFont\n"
                      "  material Core/Panel\n }\n}\n",
         {},
         {"font DebugFont", "material Core/Panel"}},
        {"a.fontdef", "font DebugFont\n{\n    type image\n    source debugfont.dds\n}\n", {"font DebugFont"}, {"file debugfont.dds"}},
    };
    for (const Case& c : cases)
    {
        // A fresh object for each case, since the reader adds to what it is given and names of an
        // earlier case would show up in the next.
        ScriptNames names;
        readScript(c.file, c.text, names);
        std::vector<std::string> defined;
        for (const auto& kind : names.defined)
            for (const std::string& name : kind.second)
                defined.push_back(kind.first + " " + name);
        std::vector<std::string> used;
        for (const auto& kind : names.used)
            for (const auto& use : kind.second)
                used.push_back(kind.first + " " + use.second);
        // The maps order the names by kind, the cases list them in script order. Sorting both
        // sides makes the comparison independent of order, while a name recorded twice still shows
        // as a difference.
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

TEST_F(BundledData, ActivityMarksPlayEffectsThatHaveWhatTheMarkPlays)
{
    // "sfx.play" starts the template's sound, "gfx.play" its particles, "fx.play" both.
    std::vector<std::string> missing;
    // The opening, the closing and the progress animations all carry marks, so they go into one
    // list. An activity may lack the first two; their pointers are then null and skipped below.
    for (const auto& entry : sDesign->getActivityTypes())
    {
        const Game::ActivityTypeInfo& activity = *entry.second;
        std::vector<const Game::ActivityProgressAnim*> anims = {activity.inAnim.get(), activity.outAnim.get()};
        for (const auto& anim : activity.progressAnims)
            anims.push_back(anim.get());
        for (const Game::ActivityProgressAnim* anim : anims)
        {
            if (!anim)
                continue;
            for (const Game::ActivityAnimMark& mark : anim->marks)
            {
                // Marks with other events are passed over, because their argument is not taken for
                // an effect's name here.
                if (mark.event != "sfx.play" && mark.event != "gfx.play" && mark.event != "fx.play")
                    continue;
                const std::string where = activity.name + ": " + mark.event + " " + mark.argument;
                const Game::EffectTemplate* effect = sEffects->findTemplate(mark.argument);
                // The order of the branches matters, as the later ones read the template found.
                // For "fx.play" the existence of the template is enough; the two narrower events
                // also need the part they play.
                if (!effect)
                    missing.push_back(where + ": no such effect");
                else if (mark.event == "sfx.play" && effect->sound.empty())
                    missing.push_back(where + ": the effect has no sound");
                else if (mark.event == "gfx.play" && effect->particleTemplate.empty())
                    missing.push_back(where + ": the effect has no particles");
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, ActivityToolsHaveTheirMeshes)
{
    std::vector<std::string> missing;
    for (const auto& entry : sDesign->getActivityTypes())
    {
        const Game::ActivityTypeInfo& activity = *entry.second;
        // An empty name means that the activity has no tool in that place. A tool "axe" would need
        // the file "tool_axe.mesh".
        for (const std::string& tool : {activity.rightTool, activity.leftTool, activity.staticToolName})
        {
            if (!tool.empty() && !isResource("tool_" + tool + ".mesh"))
                missing.push_back(activity.name + ": tool_" + tool + ".mesh");
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, EffectsNameDefinedParticlesAndExistingSounds)
{
    // The names come from the file itself and not from the effect manager, so a template that the
    // manager did not take over is noticed here.
    const std::vector<std::string> names = effectNames();
    ASSERT_FALSE(names.empty());
    std::vector<std::string> missing;
    for (const std::string& name : names)
    {
        const Game::EffectTemplate* effect = sEffects->findTemplate(name);
        ASSERT_NE(effect, nullptr) << name;
        // An effect may have particles, a sound or both, and an empty name stands for the part it
        // does not have.
        if (!effect->particleTemplate.empty() && !isDefined(kParticles, effect->particleTemplate))
            missing.push_back(name + ": particle system " + effect->particleTemplate);
        if (effect->sound.empty())
            continue;
        // Each combination of voice and variant must exist, because a single missing one would
        // show only when the game happens to choose it.
        for (const std::string& file : soundFiles(*effect))
        {
            if (!isSound(file))
                missing.push_back(name + ": sounds/" + file);
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, ScriptsNameDefinedMaterialsProgramsFontsAndExistingFiles)
{
    // Guards against an empty pass: if no script had been read, there would be no references and
    // the walk below would succeed with nothing checked.
    ASSERT_FALSE(sScripts.defined[kMaterial].empty());
    std::vector<std::string> missing;
    for (const auto& kind : sScripts.used)
    {
        for (const auto& use : kind.second)
        {
            // Files are looked up in the resource groups. Materials, programs and fonts are looked
            // up among the definitions of all scripts, whichever script holds them.
            const bool found = kind.first == kFile ? isResource(use.second) : isDefined(kind.first.c_str(), use.second);
            if (!found)
                missing.push_back(use.first + ": " + kind.first + " " + use.second);
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// A small reader with its own brace count is needed here, because the shared one looks at
// statements without knowing which block they belong to.
TEST_F(BundledData, EveryTextureUnitNamesItsTexture)
{
    // A unit without a texture is drawn with the engine's 8x8 "Warning" texture, which Ogre.log reports:
    // a unit that only colours is no unit but the pass's own colours.
    std::vector<std::string> empty;
    for (const auto& script : resourcesEnding(".material"))
    {
        std::string text = Ogre::ResourceGroupManager::getSingleton()
                               .openResource(script.first, script.second)
                               ->getAsString();
        std::string material;
        // Inside a material the depth is 1, inside its technique 2, inside a pass 3 and inside a
        // texture unit 4. At depth 0 the word "material" opens a new one, whose name is kept for
        // the report.
        int depth = 0;
        int unitDepth = -1; ///< the depth inside the open texture unit, or -1 outside one
        bool named = false;
        bool unitNext = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            std::string code = line.substr(0, line.find("//"));
            // Spaces are put round each brace so that it is read as a word of its own:
            // "texture_unit{" becomes "texture_unit { ". The search goes on two characters
            // further, behind the brace just moved, or it would find the same one for ever.
            for (const char brace : {'{', '}'})
                for (std::size_t at = code.find(brace); at != std::string::npos; at = code.find(brace, at + 2))
                    code.replace(at, 1, std::string(" ") + brace + " ");
            std::istringstream words(code);
            std::string previous;
            // The previous word is remembered within the line only, so a material's name is
            // expected on the same line as its keyword.
            for (std::string word; words >> word; previous = word)
            {
                if (word == "{")
                {
                    // The depth is raised before it is stored, so the unit's depth is that of its
                    // contents. The flag is cleared at any opening brace, which keeps later blocks
                    // from being taken for the unit.
                    ++depth;
                    if (unitNext)
                        unitDepth = depth;
                    unitNext = false;
                }
                else if (word == "}")
                {
                    // The check comes before the depth is lowered, because the closing brace still
                    // belongs to the unit's own depth. Braces of blocks nested in the unit have a
                    // greater depth and do not end it.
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
                    // The flag for a named texture is cleared at the keyword, so a name in one
                    // unit does not count for the next.
                    unitNext = true;
                    named = false;
                }
                else if (unitDepth == depth && (word == "texture" || word == "anim_texture" ||
                                                word == "cubic_texture" || word == "content_type"))
                    named = true;
            }
        }
    }
    // Shows that there were scripts to read; without any, the list of empty units would be empty
    // too.
    EXPECT_FALSE(resourcesEnding(".material").empty());
    EXPECT_TRUE(empty.empty()) << describe(empty);
}

TEST_F(BundledData, TexturesCarryTheirMipLevelsUnlessTheirMaterialsAskForNone)
{
    // A texture without its levels has the driver make them as it loads,
    // which the first time compiles code of the driver's own: the start
    // would wait for that before the farm's first frame.
    std::set<std::string> levelless;
    for (const auto& script : resourcesEnding(".material"))
    {
        std::istringstream text(Ogre::ResourceGroupManager::getSingleton()
                                    .openResource(script.first, script.second)
                                    ->getAsString());
        for (std::string line; std::getline(text, line);)
        {
            for (const std::vector<std::string>& w : statements(line))
            {
                // The fourth word of a texture statement is its number of mip levels. "texture
                // wall.dds 2d 0" asks for none, so wall.dds may come without them; a statement
                // that stops earlier excuses nothing.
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
        // One material that asks for no levels is enough to excuse the texture, even when others
        // use it too.
        if (levelless.count(texture.first))
            continue;
        Ogre::Image image;
        image.load(texture.first, texture.second);
        // The chain ends when the longer side reaches one pixel, so the longer side sets its
        // length. For 256 by 64 the loop counts 256, 128, 64, 32, 16, 8, 4, 2 and 1, which makes
        // nine levels.
        const std::size_t largest = std::max(image.getWidth(), image.getHeight());
        std::size_t levels = 1;
        while ((largest >> levels) > 0)
            ++levels;
        // The image counts the levels below the full picture, hence the added one: a full chain
        // for 256 pixels reports eight.
        if (image.getNumMipmaps() + 1 != levels)
        {
            wrong.push_back(texture.first + ": " + std::to_string(image.getNumMipmaps() + 1) + " levels of " +
                            std::to_string(levels));
            // With a wrong number of levels the last one need not be a single pixel, so its colour
            // is not compared.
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
        // A plain mean over the pixels of the full level, with alpha treated like the other
        // channels and not used as a weight.
        const Ogre::ColourValue average = sum / static_cast<float>(image.getWidth() * image.getHeight());
        const Ogre::ColourValue last = image.getPixelBox(0, image.getNumMipmaps()).getColourAt(0, 0, 0);
        // Room for the rounding that adds up from level to level: with a mean of 100 in a channel
        // of 0 to 255, values from about 96 to 104 pass.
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
    Ogre::MeshManager& manager = Ogre::MeshManager::getSingleton();
    MaterialNamesHeard heard;
    // The manager keeps the listener's address, and the listener is a local object here. It is
    // taken out again after the loop, before the object goes out of scope.
    manager.setListener(&heard);
    for (const auto& entry : meshes)
    {
        // Cleared for each mesh, so that the names heard belong to this file and their number can
        // be compared with its parts.
        heard.names.clear();
        try
        {
            Ogre::MeshPtr mesh = manager.load(entry.first, entry.second);
            // The listener hears something only when the file is really read. A mesh that was
            // already loaded would give no names, and this comparison would show it instead of
            // letting the material check pass on an empty list.
            EXPECT_EQ(heard.names.size(), mesh->getNumSubMeshes()) << entry.first;
            for (const std::string& material : heard.names)
            {
                if (!isDefined(kMaterial, material))
                    missing.push_back(entry.first + ": material " + material);
            }
            // Unloading frees the data and makes the next load read the file again, so later tests
            // with a listener hear its names.
            manager.unload(entry.first, entry.second);
        }
        catch (const Ogre::Exception& e)
        {
            // A mesh that fails to load is reported with the engine's reason and the walk goes on,
            // so one run lists all broken files.
            missing.push_back(entry.first + ": " + e.getDescription());
        }
    }
    manager.setListener(nullptr);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

/// Every node of the scene, the children of each after it.
std::vector<const SceneFiles::NodeDescription*> allNodes(const SceneFiles::SceneDescription& scene)
{
    // The pointers lead into the description passed in, which has to outlive the list. The order
    // is that of a stack: a parent comes before its children, but later siblings come before
    // earlier ones.
    std::vector<const SceneFiles::NodeDescription*> all;
    std::vector<const SceneFiles::NodeDescription*> pending;
    for (const SceneFiles::NodeDescription& node : scene.nodes)
        pending.push_back(&node);
    while (!pending.empty())
    {
        const SceneFiles::NodeDescription* node = pending.back();
        pending.pop_back();
        all.push_back(node);
        for (const SceneFiles::NodeDescription& child : node->children)
            pending.push_back(&child);
    }
    return all;
}

TEST_F(BundledData, ScenesAndModelsNameExistingMeshesModelsAndMaterials)
{
    // Scenes and models share one format and are read by the same reader, so one loop serves for
    // both.
    std::vector<std::pair<std::string, std::string>> files = resourcesEnding(".scene");
    for (const auto& model : resourcesEnding(".model"))
        files.push_back(model);
    ASSERT_FALSE(files.empty());
    std::vector<std::string> missing;
    for (const auto& file : files)
    {
        // The description is declared inside the loop and lives through the checks of this file,
        // as the node pointers taken below lead into it.
        SceneFiles::SceneDescription scene;
        try
        {
            scene.read(file.first, file.second);
        }
        catch (const QOR::Exception& e)
        {
            missing.push_back(file.first + ": " + e.what());
            // A file that cannot be read has no nodes worth checking; its error is already in the
            // list.
            continue;
        }
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
        {
            for (const SceneFiles::EntityDescription& entity : node->entities)
            {
                if (!isResource(entity.meshFile))
                    missing.push_back(file.first + ": mesh " + entity.meshFile);
                // Materials that a scene gives an entity in place of the mesh's own are held in
                // pairs, and the second value of a pair is the material's name.
                for (const auto& material : entity.materials)
                {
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

// Follows the names as they are put together from parts, which no script or scene shows whole. For
// a layout "barn.xml" with a house state "a" the file "barn_a.model" must exist, and for a site
// "b" the file "barn_b_upgrade.model".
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
        // The resources hold XML files of many kinds. The root element's name picks out the
        // layouts, and other files are passed over.
        if (!root || root->ValueStr() != "farmhouse")
            continue;
        ++layouts;
        // The last four characters are ".xml"; the list was chosen by that ending, so the name is
        // long enough.
        const std::string building = file.first.substr(0, file.first.size() - 4);
        const TiXmlElement* upgrades = root->FirstChildElement("upgrades");
        ASSERT_NE(upgrades, nullptr) << file.first;
        for (const TiXmlElement* row = upgrades->FirstChildElement(); row; row = row->NextSiblingElement())
        {
            for (const char* state : {"house", "kitchen"})
            {
                const std::string model = building + "_" + SceneFiles::readString(row, state) + ".model";
                if (!isResource(model))
                    missing.push_back(file.first + ": " + model);
            }
            const std::string site = SceneFiles::readString(row, "upgrademodel");
            // An empty site name means that the row shows no building site, so no model is needed.
            if (!site.empty() && !isResource(building + "_" + site + "_upgrade.model"))
                missing.push_back(file.first + ": " + building + "_" + site + "_upgrade.model");
        }
    }
    // Without this a renamed root element would leave every file skipped and the test would pass
    // unnoticed.
    EXPECT_GT(layouts, 0);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, DesignRowsNameExistingModelsAndFigures)
{
    std::vector<std::string> missing;
    for (const auto& prop : sDesign->getPropTypes())
    {
        if (!isResource(prop.second->model))
            missing.push_back("prop " + prop.first + ": " + prop.second->model);
    }
    for (const auto& park : sDesign->getParkTemplates())
    {
        const std::string& model = park.second->modelName;
        // A park template may go without a model, whereas each prop above must have one.
        if (!model.empty() && !isResource(model))
            missing.push_back("park " + park.first + ": " + model);
    }
    for (const auto& body : sDesign->getBodies())
    {
        // A body needs two files: the model itself and the list of places where things are
        // attached to it. A head is a bare mesh.
        for (const std::string& file : {"character_" + body->name + ".model", "character_" + body->name + ".attachments"})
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

/** What an animal template file names, read the way the template reader
    reads it: the looks (by position, the fifth section's first child) with
    their model files and materials, the animations bound to states (its
    second child) and the effects of its sounds (the fourth section). */
struct AnimalTemplateNames
{
    // An id enters the map with the first part of its look, so a look without parts counts as
    // absent. The parts' texts are kept as written, without ".model".
    std::map<std::string, std::vector<std::string>> looks; ///< look id -> model files and materials
    std::vector<std::string> modelFiles;                   ///< every ".model" file its looks name
    std::set<std::string> materials;
    std::set<std::string> animations;
    std::vector<std::string> effects;
};

AnimalTemplateNames readAnimalTemplate(const std::string& path)
{
    AnimalTemplateNames names;
    TiXmlDocument document(path);
    EXPECT_TRUE(document.LoadFile()) << path;
    const TiXmlElement* root = document.RootElement();
    std::vector<const TiXmlElement*> sections;
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        sections.push_back(e);
    // The sections are told apart by position alone, so any other number than five would make the
    // fourth and fifth something else. The failure is recorded and empty names are returned, which
    // keeps the index access below in range.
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
        // Two element names stand for models and one for a material. The text of any other part is
        // still kept under the look's id, but nothing further is asked of it.
        for (const TiXmlElement* part = look->FirstChildElement(); part; part = part->NextSiblingElement())
        {
            const std::string text = part->GetText() ? part->GetText() : "";
            if (part->ValueStr() == "model" || part->ValueStr() == "model2")
                names.modelFiles.push_back(text + ".model");
            else if (part->ValueStr() == "material")
                names.materials.insert(text);
            names.looks[id].push_back(text);
        }
    }
    // The animations are the element next to the looks. A state may list several, and the set
    // keeps each name once however many states share it.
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
    // The description is gone when the function returns, so the mesh names are copied out rather
    // than the nodes returned.
    SceneFiles::SceneDescription scene;
    scene.read(modelFile, group);
    std::vector<std::string> meshes;
    for (const SceneFiles::NodeDescription* node : allNodes(scene))
        for (const SceneFiles::EntityDescription& entity : node->entities)
            meshes.push_back(entity.meshFile);
    return meshes;
}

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
        // A name "park_big_pond" gives the template "big_pond", since the cut is at the first
        // underscore. A name without an underscore is the template's name as a whole.
        const std::string templateName = cut == std::string::npos ? name : name.substr(cut + 1);
        if (!sDesign->getParkTemplates().count(templateName))
            missing.push_back("park kind " + name + ": no template " + templateName);
    }
    EXPECT_GT(kinds, 0);
    for (const auto& park : sDesign->getParkTemplates())
    {
        // The entry points belong to the template and not to its model, so they are checked before
        // templates without a model are skipped.
        if (park.second->entryPoints.empty())
            missing.push_back("park " + park.first + ": no entry point");
        const std::string& model = park.second->modelName;
        if (model.empty())
            continue;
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
            missing.push_back("park " + park.first + ": " + e.what());
            continue;
        }
        std::set<std::string> nodes;
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
            nodes.insert(node->name);
        // Both nodes are looked up by name anywhere in the model, whatever their depth.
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
    const std::string folder = scriptsDir() + "animals/";
    std::vector<std::string> missing;
    // The templates are read first and kept by species, because the loop over the design's animal
    // types at the end looks into them again.
    std::map<std::string, AnimalTemplateNames> templates;
    for (const char* species : {"bigFish", "butterfly", "cow", "horse", "fish", "hen", "duck", "turkey", "chicken",
                                "sheep"})
        templates[species] = readAnimalTemplate(folder + species + ".xml");

    for (const auto& entry : templates)
    {
        const AnimalTemplateNames& names = entry.second;
        // Also catches a template that could not be read, as the reader returns it without looks.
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
            // The lookup goes before the index operator, which would otherwise add the missing
            // name to the shared map with an empty group.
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
                Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(meshName, sResources[meshName]);
                Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
                // The check is the full product: each mesh of each model against each animation of
                // the template. A mesh without a skeleton is reported once for every animation.
                for (const std::string& animation : names.animations)
                {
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
        // A type "cow_brown" is the look "brown" in the template of "cow". Only the first
        // underscore splits, so the look's own name may contain more.
        const std::string::size_type split = type.find('_');
        const std::string species = type.substr(0, split);
        const auto found = templates.find(species);
        // The order of the conditions matters: the template found is read in the last one, after
        // the first two have made sure that there is a split and a template.
        if (split == std::string::npos || found == templates.end() ||
            !found->second.looks.count(type.substr(split + 1)))
            missing.push_back("animal type " + type + ": no look in " + species + ".xml");
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

/** The models, materials, effects and pictures that the tile contents, their
    plans and their critical notices ask for by fixed names. */
class TileContentData : public BundledData
{
protected:
    /// The names of the interface's main atlas, as its coordinate file lists them.
    static std::set<std::string> mainAtlasPictures()
    {
        // If the file cannot be opened the loop does not run and the set is empty, so each picture
        // asked for is reported as missing.
        std::ifstream file(OrvalenTest::dataDir() + "/ui/interface/interface_main.txt");
        std::set<std::string> names;
        for (std::string line; std::getline(file, line);)
        {
            std::istringstream words(line);
            std::string name;
            // The coordinates behind the name are ignored here; blank lines have no first word and
            // add nothing.
            if (words >> name)
                names.insert(name);
        }
        return names;
    }

    /** How many times a critical job can turn critical: once, and once more
        when its work type raises the limit after the first time. */
    static int maxCriticalRounds(Game::ContentEffectType effect)
    {
        int rounds = 0;
        for (const auto& workType : GameEnums::gWorkTypes)
        {
            // A work type may have no row in the rules, which gives null and is passed over.
            const Game::JobAttributes* row =
                sDesign->getRuleTables().findJobAttributes(static_cast<Game::WorkType>(workType.second));
            // With an amount per activity of 5 and an amount per item of 0 the type counts one
            // round; with both above 0 it counts two. The maximum over the types is returned, and
            // 0 when none fits.
            if (row && row->contentEffect == effect && row->amountPerActivity > 0)
                rounds = std::max(rounds, row->amountPerItem > 0 ? 2 : 1);
        }
        return rounds;
    }
};

// These names stand in the game's code, so no data file leads to them and the walk over scripts
// and scenes cannot find them. A name changed in the code has to be changed here as well.
TEST_F(TileContentData, FixedNamesLeadToTheirFiles)
{
    std::vector<std::string> meshes = {
        "tilecontent_construction", "misc_tcselection", "misc_criticalprogress", "misc_criticalprogress_multiple1",
        "misc_criticalprogress_multiple2", "tilecontent_fence_doors", "tilecontent_coop_ground",
        "tilecontent_coop_door", "tilecontent_field_2tiles_sticks", "tilecontent_field_row",
        "tilecontent_orchard_sticks", "tilecontent_orchard_build", "tilecontent_patch_sticks",
        "tilecontent_patch_4slots", "tool_egg"};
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
    // This has to follow the loops above, which still add names to the list: its entries become
    // two meshes each, the model and its shadow. With the four fixed names and the seven coop
    // stages that makes 22 files.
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
    for (const char* material : {"tilecontent_construction_empty", "tilecontent_construction_field",
                                 "tilecontent_construction_fence", "tilecontent_construction_patch",
                                 "tilecontent_construction_orchard", "tilecontent_construction_coop",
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
    // The atlas texture and its coordinate file are checked apart: a picture can be listed in the
    // text while the texture is absent.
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

// The names are composed in the same way for each item: models by the part of the name before the
// first underscore, the material by the full name. "tomato_red" takes its meshes from
// "vegetable_tomato" and the material "vegetable_tomato_red".
TEST_F(TileContentData, EveryVegetableGrowsFromFilesOfItsName)
{
    // What a patch slot makes for a vegetable: every look in every variant,
    // leaves where it grows them, its shadow and its crop's material.
    std::vector<std::string> missing;
    int vegetables = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        // The kind of the extra data tells a vegetable from other contents; the cast gives null
        // for anything else, and the item is skipped.
        const auto* info = dynamic_cast<const Game::VegetableTypeInfo*>(item.specificInfo.get());
        if (!info)
            continue;
        ++vegetables;
        const std::string base = "vegetable_" + item.name.substr(0, item.name.find('_'));
        std::vector<std::string> meshes = {base + "_shadow"};
        // Without variations the loop runs once, with variant 0 and no number in the name. With
        // two it runs for "_1" and "_2"; each has a good and a bad look, and with leaves each look
        // has three meshes. Together with the shadow that is 1 + 2 x 2 x 3 = 13 files.
        for (int variant = info->variations > 0 ? 1 : 0; variant <= info->variations; ++variant)
        {
            const std::string name = base + (variant > 0 ? "_" + std::to_string(variant) : "");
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
        // The file is parsed as plain XML because the order of the nodes matters here, and the
        // scene walk does not keep it. If the text cannot be parsed there are no nodes, which the
        // count below reports.
        layout.Parse(Ogre::ResourceGroupManager::getSingleton().openResource(file, sResources[file])->getAsString().c_str());
        const TiXmlElement* nodes = layout.RootElement() ? layout.RootElement()->FirstChildElement("nodes") : nullptr;
        int plant = 0;
        for (const TiXmlElement* node = nodes ? nodes->FirstChildElement("node") : nullptr; node;
             node = node->NextSiblingElement("node"), ++plant)
        {
            // Big places count from 1, small ones by row and place from 0. The fifth plant has the
            // index 4: "slot5" in the big layout, and in the small one row 4 / 3 = 1 and place 4 %
            // 3 = 1, thus "slot11".
            const std::string expected =
                big ? "slot" + std::to_string(plant + 1) : "slot" + std::to_string(plant / 3) + std::to_string(plant % 3);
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

TEST_F(TileContentData, EveryFlowerAndDecorationOfTheBedsHasItsModelsInItsColour)
{
    // What the flower-bed factory makes for an item: a flower's stem, bloom
    // and shadow, a decoration and its shadow, each drawn in the colour the
    // item's material ends in (the mesh's own material with its last digit
    // swapped for it); and the markers the beds and the flower tool show.
    std::vector<std::string> missing;
    // Returns whether the mesh exists, so that the colour check below can stop before it tries to
    // load a file that is not there.
    const auto needMesh = [&missing](const std::string& what, const std::string& mesh) {
        if (!isResource(mesh))
            missing.push_back(what + ": mesh " + mesh);
        return isResource(mesh);
    };
    const auto needColour = [&missing, &needMesh](const std::string& what, const std::string& mesh, int colour) {
        if (!needMesh(what, mesh))
            return;
        // The material names as the mesh file gives them (the engine here has made no materials).
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        MaterialNamesHeard heard;
        // A mesh still loaded from an earlier step would not be read again and the listener would
        // hear nothing, so it is unloaded first.
        if (meshes.resourceExists(mesh, sResources[mesh]))
            meshes.unload(mesh, sResources[mesh]);
        meshes.setListener(&heard);
        meshes.load(mesh, sResources[mesh]);
        // The listener is a local object, so the manager must forget it before the function ends.
        meshes.setListener(nullptr);
        meshes.unload(mesh, sResources[mesh]);
        // The first part's material stands for the whole mesh. Without any name the text stays
        // empty, is not found among the definitions and is reported.
        std::string material = heard.names.empty() ? "" : heard.names.front();
        // The colour replaces a last digit only: "petal_1" with colour 3 becomes "petal_3", while
        // "petal" stays as it is. Colour 0 means that the mesh keeps its own material.
        if (colour != 0 && !material.empty() && std::isdigit(static_cast<unsigned char>(material.back())))
            material = material.substr(0, material.size() - 1) + std::to_string(colour);
        if (!isDefined(kMaterial, material))
            missing.push_back(what + ": material " + material + " of " + mesh);
    };
    int flowers = 0, decorations = 0;
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo& item = *entry.second;
        const auto* info = dynamic_cast<const Game::FlowerbedPropTypeInfo*>(item.specificInfo.get());
        if (!info)
            continue;
        // An 'x' takes the place of the last character when the item has no material, so that the
        // digit test below gives colour 0 for it. A material ending in "0" gives 0 as well.
        const char last = info->material.empty() ? 'x' : info->material.back();
        const int colour = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
        if (info->isFlower)
        {
            ++flowers;
            needColour(item.name, "flower_" + info->mesh + ".mesh", colour);
            needColour(item.name, "flower_" + info->mesh + "_bloom.mesh", colour);
            // A growing time of zero or less is reported with the missing files, though it is a
            // value in the design and not a file.
            if (info->growTime <= 0)
                missing.push_back(item.name + ": a flower that never grows");
        }
        else
        {
            ++decorations;
            needColour(item.name, "item_" + info->mesh + ".mesh", colour);
            // The shadow has no colour of its own, so it is enough that its mesh exists.
            needMesh(item.name, "item_" + info->mesh + "_shadow.mesh");
        }
    }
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

TEST_F(TileContentData, EveryFruitTreeAndWildLookHasItsFiles)
{
    std::vector<std::string> missing;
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
        // The orchard must also yield fruit: contents of the same home with another product grow
        // none of these files.
        if (item.home != Game::TC_ORCHARD || item.product != Game::C_FRUIT)
            continue;
        ++fruits;
        // An item "apple_red" shares the files of "tree_apple" with every other apple, and has its
        // own material "tree_apple_red". Items of one kind ask for the same files again, but the
        // report lists each once.
        const std::string kind = item.name.substr(0, item.name.find('_'));
        for (int stage = 1; stage <= 5; ++stage)
        {
            const std::string base = "tree_" + kind + "_" + std::to_string(stage);
            for (const char* ending : {".mesh", "_shadow.mesh", ".model", ".attachments"})
                need(base + ending);
            for (int branch = 1; branch <= branches[stage - 1]; ++branch)
                need(base + "_branch" + std::to_string(branch) + ".mesh");
        }
        for (const char* part : {"_fruit.mesh", "_bloom.mesh"})
            need("tree_" + kind + part);
        // The three looks of piles have two, four and four models, ten in all. With 20 files of
        // the stages, 13 branches, the fruit and the bloom, one kind of tree needs 45 files.
        const int piles[] = {2, 4, 4};
        for (int variant = 1; variant <= 3; ++variant)
            for (int n = 1; n <= piles[variant - 1]; ++n)
                need("tree_" + kind + "_fruits_ground" + std::to_string(variant) + "_" + std::to_string(n) + ".model");
        if (!isDefined(kMaterial, "tree_" + item.name))
            missing.push_back("material tree_" + item.name);
    }
    EXPECT_GT(fruits, 0);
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
    // Wood is looked up as a content of the design, not as a file.
    if (!sDesign->findContentType("wood"))
        missing.push_back("content wood");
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
        // The name is split at the first underscore into the species, which names the template
        // file, and the look inside it. "duck_white" needs the looks "cock" and "white" in
        // "duck.xml".
        const std::string::size_type split = item.name.find('_');
        if (split == std::string::npos)
        {
            missing.push_back("coop content " + item.name + ": no species_look name");
            continue;
        }
        // The file is read anew for each content, also when two share a species. A file that
        // cannot be read fails by itself inside the reader and then lacks both looks here too.
        const AnimalTemplateNames names = readAnimalTemplate(folder + item.name.substr(0, split) + ".xml");
        for (const std::string& look : {std::string("cock"), item.name.substr(split + 1)})
        {
            if (!names.looks.count(look))
                missing.push_back("coop content " + item.name + ": no look " + look);
        }
    }
    EXPECT_GT(flocks, 0);
    // The chicks have a species file of their own, and as any of its looks will do, it is enough
    // that there is one.
    EXPECT_FALSE(readAnimalTemplate(folder + "chicken.xml").looks.empty());
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheCorralFenceIsRaisedByDesignedActivities)
{
    std::vector<std::string> missing;
    // Posts are hit in and planks hammered on, each a timed activity of the build job.
    for (const char* name : {"corral_build_hit", "corral_build_hammer"})
    {
        const auto it = sDesign->getActivityTypes().find(name);
        if (it == sDesign->getActivityTypes().end())
            missing.push_back(std::string("activity ") + name);
        else if (it->second->getTimePlan() <= 0.0f)
            missing.push_back(std::string("time plan of ") + name);
    }
    // Both kinds of corral work need a row of their own in the rule tables.
    for (Game::WorkType type : {Game::W_BUILD_CORRAL, Game::W_MAINTAIN_CORRAL})
        if (!sDesign->getRuleTables().findJobAttributes(type))
            missing.push_back("job attributes of " + GameEnums::workTypeName(type));
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, PlanIconsHaveOnePartAndTheTwoPassesThePlanToolColours)
{
    const std::string iconFile = "tilecontent_construction.mesh";
    // Checked first with an assertion, because the index operator below would add a missing name
    // to the shared map.
    ASSERT_TRUE(sResources.count(iconFile));
    Ogre::MeshPtr icon = Ogre::MeshManager::getSingleton().load(iconFile, sResources[iconFile]);
    EXPECT_EQ(icon->getNumSubMeshes(), 1u);

    // The colours are those of the material script, as the engine reads it.
    const std::string script = "tilecontent.material";
    ASSERT_TRUE(sResources.count(script));
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(script, sResources[script]);
    {
        // The block limits the listening to this one parse: at its end the listener leaves the
        // log, and messages of the steps below are not collected.
        ScriptComplaints complaints;
        Ogre::MaterialManager::getSingleton().parseScript(stream, sResources[script]);
        EXPECT_TRUE(complaints.lines.empty()) << describe(complaints.lines);
    }
    for (const char* kind : {"empty", "field", "fence", "patch", "orchard", "coop", "park"})
    {
        const std::string name = std::string("tilecontent_construction_") + kind;
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, sResources[script]);
        // These have to be assertions, since the lines after them use the material and its first
        // technique.
        ASSERT_TRUE(material) << name;
        ASSERT_GT(material->getNumTechniques(), 0u) << name;
        Ogre::Technique* technique = material->getTechnique(0);
        for (const char* pass : {"main", "darken"})
            EXPECT_NE(technique->getPass(pass), nullptr) << name << ": pass " << pass;
        // A hovered icon adds the pointer's colour to this one: it must leave room.
        if (Ogre::Pass* main = technique->getPass("main"))
        {
            // The alpha must stay strictly below 1, as a full alpha has no room for what hovering
            // adds.
            EXPECT_LT(main->getDiffuse().a, 1.0f) << name;
        }
        // Takes the material out of the manager again, so that it does not stay behind for the
        // tests that follow.
        Ogre::MaterialManager::getSingleton().remove(material);
    }
}

// The names come from the same functions the game uses to form them, so the test follows a change
// of the naming rule by itself.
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

TEST_F(TileContentData, EveryFieldCropHasTheModelsAndMaterialsItsRowsAskFor)
{
    // The furrows by fitness, the sown ground of either row direction, the field's activities and effect.
    std::vector<std::string> missing;
    // Seven materials, from fitness 0 to 6, both ends included.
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
    const char* const suffixes[] = {"_horizontal", "_vertical"};
    for (const char* suffix : suffixes)
    {
        if (!isResource(std::string("tilecontent_field_sown") + suffix + ".mesh"))
            missing.push_back(std::string("mesh tilecontent_field_sown") + suffix + ".mesh");
    }
    for (const char* activity : {"field_build", "field_plough", "field_sow", "field_sow_extra", "field_harvest",
                                 "field_harvest_bad"})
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
        if (item.home != Game::TC_FIELD || item.product != Game::C_GRAIN)
            continue;
        ++crops;
        // Models go by the crop, materials by the full item name: "wheat_gold" has the mesh
        // "vegetable_wheat_horizontal.mesh" and the material "vegetable_wheat_gold", each with a
        // bad twin.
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
            if (!isResource(base + ".mesh"))
            {
                missing.push_back("mesh " + base + ".mesh");
                // Without the file no entity can be made, so its animations are not asked for.
                continue;
            }
            Ogre::Entity* model = scene->createEntity(base + ".mesh");
            // Two directions, three parts and two motions make twelve animations a model, named
            // like "dir1-front-shake". The entity shows them as animation states taken from its
            // mesh's skeleton.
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
    // Frees the scene with its entities. The loop has no assertion that could leave the test
    // before this line.
    OrvalenTest::clearScenes();
    EXPECT_GE(crops, 1) << "the design has no field crop";
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, CriticalBarFillsOverItsProgressAnimation)
{
    const std::string file = "misc_criticalprogress.mesh";
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    Ogre::Entity* bar = scene->createEntity(file);
    // The test stops here when the animation is absent, as asking for the state below would throw.
    ASSERT_TRUE(bar->hasAnimationState("progress"));
    const Ogre::AnimationState* state = bar->getAnimationState("progress");
    ASSERT_GT(state->getLength(), 0.0f);

    // The game sets the time to the length x 0.99 x the shown fraction.
    Ogre::MeshPtr mesh = bar->getMesh();
    Ogre::SkeletonPtr skeleton = mesh->getSkeleton();
    ASSERT_TRUE(skeleton);
    Ogre::Animation* progress = skeleton->getAnimation("progress");
    const auto widthAt = [&](float fraction) {
        // Applying an animation adds to the pose the bones already have. Without the reset each
        // measurement would build on the one before it.
        skeleton->reset(true);
        progress->apply(skeleton.get(), progress->getLength() * 0.99f * fraction);
        return skinnedWidth(*mesh, *skeleton);
    };
    const float empty = widthAt(0.0f);
    const float half = widthAt(0.5f);
    const float full = widthAt(1.0f);
    EXPECT_GT(full, 1.0f) << "a full bar should be seen from the camera";
    // The limits go with the full width: for a full bar of 2.0 the empty one must be narrower than
    // 0.1 and the half one lie between 0.9 and 1.1.
    EXPECT_LT(empty, 0.05f * full);
    EXPECT_NEAR(half, 0.5f * full, 0.05f * full);
    // The skeleton belongs to the mesh and not to this test, so the measured pose is undone before
    // leaving.
    skeleton->reset(true);
    OrvalenTest::clearScenes();
}

} // namespace

TEST_F(TileContentData, EveryBerryClusterLookCarriesBunchesThatHaveTheirBerries)
{
    // A cluster's node whose name ends in a digit d carries the bunch "vegetable_strawbery_fruits" + d;
    // a node that draws the plants must not end in one, or it would grow berries too.
    std::vector<std::string> missing;
    for (int look = 1; look <= 3; ++look)
    {
        const std::string file = "vegetable_strawbery_cluster" + std::to_string(look) + ".model";
        // Reading a file that is not there would fail, so it is reported and the next look is
        // taken.
        if (!isResource(file))
        {
            missing.push_back(file);
            continue;
        }
        SceneFiles::SceneDescription model;
        model.read(file, Ogre::ResourceGroupManager::getSingleton().findGroupContainingResource(file));
        int bunches = 0;
        for (const SceneFiles::NodeDescription* node : allNodes(model))
        {
            // An empty name gets a blank as its last character, which is not a digit, so the node
            // is passed over like other plain nodes.
            const char last = node->name.empty() ? ' ' : node->name.back();
            if (!std::isdigit(static_cast<unsigned char>(last)))
                continue;
            ++bunches;
            // A node with a digit must not have entities of its own, as it only marks the place of
            // a bunch. A node "place2" asks for "vegetable_strawbery_fruits2.mesh".
            if (!node->entities.empty())
                missing.push_back(file + ": node " + node->name + " draws more than its bunch");
            const std::string bunch = std::string("vegetable_strawbery_fruits") + last + ".mesh";
            if (!isResource(bunch))
                missing.push_back(file + ": " + bunch);
        }
        // A cluster whose nodes all lack a digit would pass the loop with nothing checked, so
        // having no bunch is a failure of its own.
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

TEST_F(TileContentData, TheFarmsPondsAndFishpondsHaveWhatTheyAskFor)
{
    std::vector<std::string> missing;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The farm's water file, where a scenario on the farm finds it: each pond's model (its second attribute).
    const std::string waterFile = "meadow.water";
    int ponds = 0;
    // The group is asked before the file is opened. A missing file is then listed with the rest,
    // and the pond count below fails as well.
    if (!groups.resourceExists(Ogre::RGN_DEFAULT, waterFile))
        missing.push_back(waterFile + " in the default group");
    else
    {
        TiXmlDocument document;
        document.Parse(groups.openResource(waterFile, Ogre::RGN_DEFAULT)->getAsString().c_str());
        const TiXmlElement* root = document.RootElement();
        for (const TiXmlElement* pond = root ? root->FirstChildElement() : nullptr; pond;
             pond = pond->NextSiblingElement())
        {
            ++ponds;
            // The model is found by position: the attribute after the first. A pond without
            // attributes or with just one gives null and is reported by its running number.
            const TiXmlAttribute* model = pond->FirstAttribute() ? pond->FirstAttribute()->Next() : nullptr;
            if (!model || !isResource(model->ValueStr() + ".model"))
                missing.push_back(waterFile + ": the model of pond " + std::to_string(ponds));
        }
    }
    EXPECT_GE(ponds, 1) << "the farm has no pond";

    // The farm's fishpond: the node of its job icon and the fisher's spot.
    SceneFiles::SceneDescription scene;
    scene.read("meadow.scene", groups.findGroupContainingResource("meadow.scene"));
    // The scene's node names go into a set, as the fishpond needs two fixed ones and their place
    // in the tree does not matter.
    std::set<std::string> nodes;
    for (const SceneFiles::NodeDescription* node : allNodes(scene))
        nodes.insert(node->name);
    for (const char* node : {"fishpond1", "fishpond1spot"})
        if (!nodes.count(node))
            missing.push_back(std::string("meadow.scene: node ") + node);

    // The rod plays the fisher's animation of every cast, by the same name.
    Ogre::SkeletonPtr rod;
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
    if (!rod)
        missing.push_back("tool_fishingrod.mesh: no skeleton");
    for (const char* activity : {"fishing_start", "fishing_wait", "fishing_end_ok"})
    {
        const auto type = sDesign->getActivityTypes().find(activity);
        // The activity must exist and have a progress animation, since the first one's name is
        // read next.
        if (type == sDesign->getActivityTypes().end() || type->second->progressAnims.empty())
        {
            missing.push_back(std::string("activity ") + activity + " with its animation");
            continue;
        }
        // The name is taken from the design rather than written here, so the rod is compared with
        // the animation the fisher really plays.
        const std::string& anim = type->second->progressAnims.front()->animName;
        if (rod && !rod->hasAnimation(anim))
            missing.push_back("tool_fishingrod.skeleton: animation " + anim);
    }
    if (rod && !rod->hasAnimation("fishing-start"))
        missing.push_back("tool_fishingrod.skeleton: animation fishing-start");
    if (!sDesign->findContentType("fish"))
        missing.push_back("content fish");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

/** The material blocks of a material script's text by name: everything
    from the material's line to the next material's. */
std::map<std::string, std::string> materialBlocks(const std::string& text)
{
    // Lines ahead of the first material belong to none and are dropped. The opening line is part
    // of its block, and two blocks of one name would be joined into one text.
    std::map<std::string, std::string> blocks;
    std::istringstream lines(text);
    std::string current;
    for (std::string line; std::getline(lines, line);)
    {
        const std::vector<std::vector<std::string>> parts = statements(line);
        // The keyword is looked for in the cleaned statement, while the raw line is stored,
        // comment included.
        if (!parts.empty() && parts[0].size() >= 2 && parts[0][0] == "material")
            current = parts[0][1];
        if (!current.empty())
            blocks[current] += line + "\n";
    }
    return blocks;
}

TEST_F(BundledData, TheSkyAndTheLabourersOfEveryFarmHaveWhatTheyAskFor)
{
    std::vector<std::string> missing;

    // The environment file: the suns and clouds the seasons ask for, and the clouds' textures.
    TiXmlDocument environment(scriptsDir() + "scenarios/environment.xml");
    // The file is part of the scripts folder and is opened by its path, not through the resource
    // groups.
    ASSERT_TRUE(environment.LoadFile()) << "scenarios/environment.xml";
    std::set<std::string> suns;
    std::set<std::string> clouds;
    for (const TiXmlElement* e = environment.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        // A sun is named by its first attribute, whatever that is called, and clouds by the
        // attribute "name". Clouds without that attribute are skipped.
        if (e->ValueStr() == "sun" && e->FirstAttribute())
            suns.insert(e->FirstAttribute()->ValueStr());
        if (e->ValueStr() != "clouds" || !e->Attribute("name"))
            continue;
        clouds.insert(e->Attribute("name"));
        // The texture is checked for each set of clouds in the file, also for those no season
        // below asks for.
        const char* texture = e->Attribute("texture");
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
        // The existence of the template is not enough: its particles must be named and defined
        // too, as the rain would otherwise not be seen.
        if (!found || found->particleTemplate.empty() || !isDefined(kParticles, found->particleTemplate))
            missing.push_back(std::string("effect ") + effect + " with its particles");
    }

    // The ground's program with its cloud constant, on every terrain material of every farm.
    if (!isDefined(kProgram, "Terrain/VP"))
        missing.push_back("program Terrain/VP");
    const auto programs = resourcesEnding("terrain.program");
    // Exactly one file may have this ending, because the next statement takes the first entry as
    // the ground's program.
    ASSERT_EQ(programs.size(), 1u);
    const std::string programText =
        Ogre::ResourceGroupManager::getSingleton().openResource(programs[0].first, programs[0].second)->getAsString();
    // A search in the raw text for this exact spelling, so a different spacing in the script
    // counts as missing.
    if (programText.find("param_named cloudparams float4") == std::string::npos)
        missing.push_back("terrain.program: the constant cloudparams");

    const std::vector<std::pair<std::string, std::string>> scenes = resourcesEnding(".scene");
    ASSERT_FALSE(scenes.empty());
    for (const auto& file : scenes)
    {
        // The workers' portrait set is the one scene that is no farm.
        if (file.first == "character_guirender.scene")
            continue;
        // A scene is the farm of its terrain mesh ("<farm>_terrain.mesh"), whatever scenario it serves.
        SceneFiles::SceneDescription scene;
        scene.read(file.first, file.second);
        // The ending "_terrain.mesh" has 13 characters, so "meadow_terrain.mesh" gives the farm
        // "meadow". The other file names of the farm are built from this.
        std::string farm;
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
            for (const SceneFiles::EntityDescription& entity : node->entities)
                if (endsWith(entity.meshFile, "_terrain.mesh"))
                    farm = entity.meshFile.substr(0, entity.meshFile.size() - 13);
        if (farm.empty())
        {
            missing.push_back(file.first + ": no terrain mesh");
            // Without a farm's name none of the following files can be named, so the scene is left
            // after the report.
            continue;
        }
        const std::string script = farm + ".material";
        if (!isResource(script))
        {
            missing.push_back(file.first + ": no " + script);
            continue;
        }
        int terrainMaterials = 0;
        for (const auto& block : materialBlocks(
                 Ogre::ResourceGroupManager::getSingleton().openResource(script, sResources.at(script))->getAsString()))
        {
            // The prefix compared is the farm's name and the nine characters of "_terrain_". The
            // grass overlay shares it but is left out here; it is asked for by its own name
            // further down.
            if (block.first.compare(0, farm.size() + 9, farm + "_terrain_") != 0 ||
                block.first == farm + "_terrain_grass_overlay")
                continue;
            ++terrainMaterials;
            if (block.second.find("vertex_program_ref Terrain/VP") == std::string::npos)
                missing.push_back(script + ": " + block.first + " without Terrain/VP");
        }
        // Shows that at least one material was examined, as a script without terrain materials
        // would pass the loop silently.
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
        // Light and animation are looked for on the node called "light_sun" only. Each flag stays
        // set once a match is found, and a day that loops does not count.
        bool sunLight = false;
        bool sunDay = false;
        for (const SceneFiles::NodeDescription* node : allNodes(scene))
        {
            nodes.insert(node->name);
            if (node->name != "light_sun")
                continue;
            for (const SceneFiles::LightDescription& light : node->lights)
                sunLight = sunLight || light.name == "light_sun";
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

namespace
{
/// The languages each key of the language file has a text in.
std::map<std::string, std::set<std::string>> languageKeys(const std::string& path)
{
    // Collects for each key the languages that have a text for it. Tests compare this set with the
    // languages they expect, so the texts themselves are not kept.
    std::map<std::string, std::set<std::string>> keys;
    TiXmlDocument document(path);
    EXPECT_TRUE(document.LoadFile()) << path;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* body = root ? root->FirstChildElement("body") : nullptr;
    for (const TiXmlElement* unit = body ? body->FirstChildElement("tu") : nullptr; unit;
         unit = unit->NextSiblingElement("tu"))
    {
        const char* key = unit->Attribute("tuid");
        // The loop's condition tests the key first, so a unit without one contributes nothing and
        // the map is never indexed by null.
        for (const TiXmlElement* text = unit->FirstChildElement("tuv"); key && text;
             text = text->NextSiblingElement("tuv"))
            if (const char* lang = text->Attribute("xml:lang"))
                keys[key].insert(lang);
    }
    return keys;
}

/// The n-th attribute (from 1) of the element, or "".
std::string nthAttribute(const TiXmlElement* element, int n)
{
    // Counting starts at 1 and the order is that of the file. A null element or a position past
    // the end gives "", which lets calls be nested freely.
    const TiXmlAttribute* attribute = element ? element->FirstAttribute() : nullptr;
    for (int i = 1; attribute && i < n; ++i)
        attribute = attribute->Next();
    return attribute ? attribute->ValueStr() : std::string();
}

/// The n-th child element (from 1), or null.
const TiXmlElement* nthChild(const TiXmlElement* element, int n)
{
    // Null is passed through, so nthChild(nthChild(root, 1), 1) is null when either step is
    // missing and a loop that starts from it does not run.
    const TiXmlElement* child = element ? element->FirstChildElement() : nullptr;
    for (int i = 1; child && i < n; ++i)
        child = child->NextSiblingElement();
    return child;
}
} // namespace

// The scenario files are read by position, not by element name. Counted from 1, the root's
// children used here are the starting contents (1), the house (2), the family (5) and the goals
// (7); the order in the files is therefore part of what this test relies on.
TEST_F(BundledData, EveryStoryScenarioNamesWhatItsFilesTheSceneTheDesignAndTheTextsHold)
{
    // Every scenario the menu offers: the quick run plays the first.
    std::vector<const Game::ScenarioInfo*> offered;
    for (const std::unique_ptr<Game::ScenarioInfo>& scenario : sDesign->getScenarios())
        if (scenario->available)
            offered.push_back(scenario.get());
    // The first entry is read on the next line, so an empty list has to end the test here.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front()->id, 1);
    for (const Game::ScenarioInfo* info : offered)
    {
        // Adds the scenario's name to the failures in this round. The list of missing things
        // starts anew for each scenario, so its report holds one scenario's things alone.
        SCOPED_TRACE(info->name);
        std::vector<std::string> missing;
        const std::string file = "scenarios/" + info->name + ".xml";
        TiXmlDocument scenario(scriptsDir() + file);
        ASSERT_TRUE(scenario.LoadFile()) << file;
        const TiXmlElement* root = scenario.RootElement();
        ASSERT_NE(root, nullptr) << file;

        // Its farm script, and the nodes of its scene.
        const std::string farmScript = "scenarios/" + nthAttribute(root, 1) + ".xml";
        TiXmlDocument farm(scriptsDir() + farmScript);
        if (!farm.LoadFile())
            missing.push_back(file + ": farm script " + farmScript);
        const std::string sceneFile = info->name + ".scene";
        // Stays empty when the scene is missing, so every node asked for below is reported in
        // addition to the scene itself.
        std::set<std::string> nodes;
        if (isResource(sceneFile))
        {
            SceneFiles::SceneDescription scene;
            scene.read(sceneFile, sResources.at(sceneFile));
            for (const SceneFiles::NodeDescription* node : allNodes(scene))
                nodes.insert(node->name);
        }
        else
            missing.push_back(file + ": scene " + sceneFile);
        const auto needNode = [&](const std::string& node) {
            if (!nodes.count(node))
                missing.push_back(sceneFile + ": node " + node);
        };
        for (const char* node : {"lineup", "playground", "foodplate_eat", "foodplate_eat_jobicon", "well", "babyspot",
                                 "babyspot_jobicon", "dummyOccluder_01", "nododge_01"})
            needNode(node);

        // The house: its layout and node.
        const TiXmlElement* house = nthChild(root, 2);
        if (!isResource(nthAttribute(house, 1) + ".xml"))
            missing.push_back(file + ": house layout " + nthAttribute(house, 1) + ".xml");
        needNode(nthAttribute(house, 2));

        // The starting contents name design contents; the bushes of the farm script stand on scene nodes.
        for (const TiXmlElement* area = nthChild(nthChild(root, 1), 1); area; area = area->NextSiblingElement())
            for (const TiXmlElement* entry = nthChild(area, 2) ? nthChild(area, 2)->FirstChildElement() : nullptr;
                 entry; entry = entry->NextSiblingElement())
                for (const TiXmlElement* value = entry->FirstChildElement(); value; value = value->NextSiblingElement())
                    if (nthAttribute(value, 1) == "content" && value->GetText())
                    {
                        const auto& types = sDesign->getContentTypes();
                        if (!types.count(value->GetText()))
                            missing.push_back(file + ": content " + value->GetText());
                    }
        // In the farm script the areas begin at the first child of the root's second child, and an
        // area's bushes are its first child. An area without clusters asks for no node.
        for (const TiXmlElement* area = nthChild(nthChild(farm.RootElement(), 2), 1); area;
             area = area->NextSiblingElement())
        {
            const TiXmlElement* bushes = nthChild(area, 1);
            if (!bushes || !bushes->FirstChildElement())
                continue;
            needNode(nthAttribute(bushes, 1));
            for (const TiXmlElement* cluster = bushes->FirstChildElement(); cluster;
                 cluster = cluster->NextSiblingElement())
            {
                needNode(nthAttribute(cluster, 1));
                // A cluster's first attribute is its node and the second its look, a number that
                // completes the model's name: "2" leads to "vegetable_strawbery_cluster2.model".
                const std::string model = "vegetable_strawbery_cluster" + nthAttribute(cluster, 2) + ".model";
                if (!isResource(model))
                    missing.push_back(farmScript + ": bushes model " + model);
            }
        }

        // The family's figures.
        for (const TiXmlElement* person = nthChild(nthChild(root, 5), 1); person; person = person->NextSiblingElement())
        {
            // A person's sixth child holds the figure: first the body, which is a model, then the
            // head, which is a mesh.
            const TiXmlElement* looks = nthChild(person, 6);
            if (!isResource("character_" + nthAttribute(looks, 1) + ".model"))
                missing.push_back(file + ": body " + nthAttribute(looks, 1));
            if (!isResource("character_" + nthAttribute(looks, 2) + ".mesh"))
                missing.push_back(file + ": head " + nthAttribute(looks, 2));
        }

        // The texts of the scenario and of its goals, in both languages.
        std::vector<std::string> keys = {"scenario/" + std::to_string(info->id),
                                         "scenario/" + std::to_string(info->id) + "/story"};
        // Goals come in groups, and both levels are walked. The first attribute is the goal's kind
        // and the second its parameter, from which the text keys are built.
        const TiXmlElement* goals = nthChild(root, 7);
        for (const TiXmlElement* group = nthChild(goals, 1); group; group = group->NextSiblingElement())
            for (const TiXmlElement* goal = group->FirstChildElement(); goal; goal = goal->NextSiblingElement())
            {
                keys.push_back("goal/" + nthAttribute(goal, 1) + "/info");
                // The goals window titles each goal by its name.
                keys.push_back("goal/" + nthAttribute(goal, 1));
                // The goal's parameter is shown by its own text.
                const std::string kind = nthAttribute(goal, 1);
                const std::string parameter = nthAttribute(goal, 2);
                // The kind decides which family of texts explains the parameter: "commodity" with
                // "milk" asks for "commodity/milk". A kind named in none of these branches needs
                // no further text.
                if (kind == "contents" || kind == "maxfitness")
                    keys.push_back("plan/" + parameter);
                else if (kind == "commodity")
                    keys.push_back("commodity/" + parameter);
                else if (kind == "champions")
                    keys.push_back("common/animal/" + parameter);
                else if (kind == "grains" || kind == "vegetables")
                {
                    keys.push_back("content/" + parameter);
                    // For grains and vegetables the parameter is also a content of the design, so
                    // it has to exist there as well as have its text.
                    if (!sDesign->getContentTypes().count(parameter))
                        missing.push_back(file + ": goal " + kind + " of the content \"" + parameter + "\"");
                }
            }
        const auto texts = languageKeys(scriptsDir() + "language.tmx");
        for (const std::string& key : keys)
            for (const char* language : {"EN-UK", "DE"})
            {
                // A key that is absent and a key without a text in this language end in the same
                // report, one line per language.
                const auto found = texts.find(key);
                if (found == texts.end() || !found->second.count(language))
                    missing.push_back(std::string("language.tmx: ") + key + " in " + language);
            }
        EXPECT_TRUE(missing.empty()) << describe(missing);
    }
}

namespace
{
/** The scene graph below a node, node by node: where each node stands in
    the world, its objects by kind and name, and the mesh of each entity. */
std::map<std::string, std::string> describeNodes(const Ogre::SceneNode* top)
{
    // The result is a map from node name to one line of text, so two scenes can be compared with
    // plain string equality. Nodes that share a name fall together into one entry.
    std::map<std::string, std::string> nodes;
    std::vector<const Ogre::SceneNode*> pending{top};
    while (!pending.empty())
    {
        const Ogre::SceneNode* node = pending.back();
        pending.pop_back();
        for (const Ogre::Node* child : node->getChildren())
            pending.push_back(static_cast<const Ogre::SceneNode*>(child));
        // The starting node is the scene manager's own root and not part of the file, so it is
        // left out after its children have been queued.
        if (node == top)
            continue;
        std::ostringstream text;
        // Four fixed decimals hide the tiny differences between two ways of calculating the same
        // transform.
        text.precision(4);
        text << std::fixed;
        const Ogre::Vector3& at = node->_getDerivedPosition();
        // World values are taken, so what is compared is where a node ends up and not which parent
        // it hangs on.
        Ogre::Quaternion turn = node->_getDerivedOrientation();
        // q and -q are the same turn.
        if (turn.w < -1e-4f || (std::fabs(turn.w) <= 1e-4f && turn.y < 0.0f))
            turn = -turn;
        const Ogre::Vector3& scale = node->_getDerivedScale();
        text << "at " << at.x << ' ' << at.y << ' ' << at.z << " turn " << turn.w << ' ' << turn.x << ' ' << turn.y
             << ' ' << turn.z << " scale " << scale.x << ' ' << scale.y << ' ' << scale.z;
        for (const Ogre::MovableObject* object : node->getAttachedObjects())
        {
            text << "; " << object->getMovableType() << ' ' << object->getName();
            if (const auto* entity = dynamic_cast<const Ogre::Entity*>(object))
                text << " of " << entity->getMesh()->getName();
        }
        // Near-zero values print as "-0.0000" one way and "0.0000" the other.
        std::string line = text.str();
        // The minus sign alone is erased, which leaves "0.0000". Each pass removes one sign, so
        // the loop ends when no such text is left.
        for (std::size_t minus = line.find("-0.0000"); minus != std::string::npos; minus = line.find("-0.0000"))
            line.erase(minus, 1);
        nodes[node->getName()] = line;
    }
    return nodes;
}
} // namespace

TEST_F(BundledData, EverySceneLoadsWithTheEnginesOwnSceneReaderJustAsWithOurs)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    const std::string pluginFile = std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/Plugin_DotScene";
    // A copy of the list and not a reference, because loading the plug-in changes the engine's
    // own. The new entry is then the one that this copy does not hold.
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
    // Stays null when the lookup throws, so one check after the block covers both a missing reader
    // and an error.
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
        // The plug-in is stopped and unloaded before the test gives up, so the engine is left for
        // later tests as it was found.
        plugin->shutdown();
        root.unloadPlugin(pluginFile);
        FAIL() << "the engine's scene plug-in reads no .scene";
    }

    const std::vector<std::pair<std::string, std::string>> scenes = resourcesEnding(".scene");
    // The names are gathered first to make sure that the story's three scenes are among those
    // compared.
    std::set<std::string> names;
    for (const auto& file : scenes)
        names.insert(file.first);
    for (const char* story : {"greenvale_1.scene", "greenvale_2.scene", "greenvale_3.scene"})
        EXPECT_TRUE(names.count(story)) << story;

    for (const auto& file : scenes)
    {
        SCOPED_TRACE(file.first);
        // Each reader into a bare scene manager of its own.
        Ogre::SceneManager* theirs = root.createSceneManager();
        Ogre::SceneManager* ours = root.createSceneManager();
        try
        {
            Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(file.first, file.second);
            // The reader gets the node it should build under, wrapped in the engine's general
            // value type.
            engineReader->decode(stream, Ogre::Any(theirs->getRootSceneNode()));
        }
        catch (const Ogre::Exception& e)
        {
            ADD_FAILURE() << "the engine's reader: " << e.getDescription();
        }
        try
        {
            // An error on either side is recorded without ending the round: the comparison still
            // runs and shows how far each reader got.
            SceneFiles::loadScene(file.first, ours, nullptr, nullptr, file.second);
        }
        catch (const QOR::Exception& e)
        {
            ADD_FAILURE() << "our reader: " << e.what();
        }
        const std::map<std::string, std::string> engineNodes = describeNodes(theirs->getRootSceneNode());
        const std::map<std::string, std::string> ourNodes = describeNodes(ours->getRootSceneNode());
        // Two empty scenes would be equal, so the engine's side must have nodes.
        EXPECT_FALSE(engineNodes.empty());
        // With equal numbers it is enough to look up the nodes of one side: if each of ours is
        // found among theirs, theirs can hold no further name.
        EXPECT_EQ(engineNodes.size(), ourNodes.size());
        for (const auto& node : ourNodes)
        {
            const auto found = engineNodes.find(node.first);
            if (found == engineNodes.end())
                ADD_FAILURE() << "the engine's reader has no node " << node.first;
            else
                EXPECT_EQ(found->second, node.second) << node.first;
        }
        // Both managers go before the next file is read and before the plug-in is unloaded.
        root.destroySceneManager(ours);
        root.destroySceneManager(theirs);
    }
    plugin->shutdown();
    root.unloadPlugin(pluginFile);
}

TEST_F(BundledData, TheSandboxChoicesLeadToScenesFarmScriptsHousesAndScenarioFiles)
{
    std::vector<std::string> missing;
    const std::string choicesFile = "scenarios/custom_scenarios.xml";
    TiXmlDocument choices(scriptsDir() + choicesFile);
    ASSERT_TRUE(choices.LoadFile()) << choicesFile;

    // Every scene lies on a farm ("<farm>_..."), whose script divides it into areas.
    std::vector<std::string> farmScripts;
    // The choices file is read by position too: the root's first child leads to the scenes and its
    // second to the buildings, each named by its first attribute.
    for (const TiXmlElement* scene = nthChild(nthChild(choices.RootElement(), 1), 1); scene;
         scene = scene->NextSiblingElement())
    {
        const std::string name = nthAttribute(scene, 1);
        if (!isResource(name + ".scene"))
            missing.push_back(choicesFile + ": scene " + name + ".scene");
        // The farm is the part of the scene's name before the first underscore, so "meadow_2" asks
        // for the script "farm_meadow.xml". Scripts that load are kept for the check of the areas
        // below; the same one may be listed more than once.
        const std::string script = "farm_" + name.substr(0, name.find('_'));
        TiXmlDocument farm(scriptsDir() + "scenarios/" + script + ".xml");
        if (!farm.LoadFile())
            missing.push_back(choicesFile + ": farm script " + script + ".xml of scene " + name);
        else
            farmScripts.push_back(script);
    }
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
            missing.push_back(file);
            continue;
        }
        for (const TiXmlElement* area = nthChild(nthChild(scenario.RootElement(), 1), 1); area;
             area = area->NextSiblingElement())
        {
            const std::string id = nthAttribute(area, 1);
            for (const std::string& script : farmScripts)
            {
                TiXmlDocument farm(scriptsDir() + "scenarios/" + script + ".xml");
                // The result is not checked again, because a script enters the list only after it
                // has loaded once above.
                farm.LoadFile();
                bool found = false;
                // The farm's areas are found by the same path as in the story scenarios, and they
                // are compared by their first attribute, the id.
                for (const TiXmlElement* entry = nthChild(nthChild(farm.RootElement(), 2), 1); entry;
                     entry = entry->NextSiblingElement())
                    found = found || nthAttribute(entry, 1) == id;
                // One failing farm is enough for a report, as the player may combine any
                // difficulty with any of these scenes.
                if (!found)
                    missing.push_back(file + ": area " + id + " is not in " + script + ".xml");
            }
            // An area may lack its second child; the loop then starts at null and does not run.
            for (const TiXmlElement* entry = nthChild(area, 2) ? nthChild(area, 2)->FirstChildElement() : nullptr;
                 entry; entry = entry->NextSiblingElement())
                for (const TiXmlElement* value = entry->FirstChildElement(); value; value = value->NextSiblingElement())
                    if (nthAttribute(value, 1) == "content" && value->GetText() &&
                        !sDesign->getContentTypes().count(value->GetText()))
                        missing.push_back(file + ": content " + value->GetText());
        }
    }
    // It is enough here that the key has a text in some language.
    if (!languageKeys(scriptsDir() + "language.tmx").count("scenario/custom"))
        missing.push_back("language.tmx: scenario/custom");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheInfoWindowsFindEveryPictureTheyShowInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    // The names are collected first and compared with the atlas in one pass at the end, so each
    // source of pictures just adds to this list.
    std::vector<std::string> pictures;
    // The rank window lists what the next rank unlocks, at any rank.
    for (const auto& entry : sDesign->getContentTypes())
        if (entry.second->rank >= 1)
            pictures.push_back(Game::TileContentCommon::getIconName(entry.second.get()));
    // The job window's skill, the character window's skills and stars.
    for (int skill = 1; skill <= 6; ++skill)
    {
        pictures.push_back("interface_characterinfo_skill" + std::to_string(skill));
        pictures.push_back("interface_characterinfo_skill" + std::to_string(skill) + "large");
    }
    for (int star = 1; star <= 3; ++star)
        pictures.push_back("interface_icon_star_" + std::to_string(star));
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    // Skills and stars give 6 x 2 + 3 = 15 names, so more than 40 also demands at least 26 icons
    // of ranked contents.
    EXPECT_GT(pictures.size(), 40u);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheCatalogAndTheManagerWindowsFindEveryPictureTheyFormInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> pictures;
    int items = 0;
    // Every item of every section, flowers, decorations and recipes included, shows its icon.
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        // The selection takes a range of the homes and leaves out the wild land within it, so it
        // depends on the order in which the homes are declared. A home added inside that range is
        // included here by itself.
        if (item->home < Game::TC_FIELD || item->home > Game::TC_RECIPE || item->home == Game::TC_WILD)
            continue;
        pictures.push_back(Game::TileContentCommon::getIconName(item));
        ++items;
    }
    // The grades the catalog forms, in half steps over three pictures, and the soil's six.
    for (const char* kind : {"fsquality", "animalgrade", "star"})
        for (int level = 1; level <= 3; ++level)
            pictures.push_back(std::string("interface_icon_") + kind + "_" + std::to_string(level));
    // The first three of these names are already in the list from the grades above; the repetition
    // does no harm, as the report shows a name once.
    for (int level = 1; level <= 6; ++level)
        pictures.push_back("interface_icon_fsquality_" + std::to_string(level));
    for (const char* picture : {"interface_catalogue_sex_male", "interface_catalogue_sex_female",
                                "interface_context_goalregular", "interface_context_goalregular_completed",
                                "interface_context_goalrewardmoney"})
        pictures.push_back(picture);
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    // Counts contents alone, so the fixed names cannot hide a design that failed to load.
    EXPECT_GT(items, 40);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheCookingWindowAndTheIndicatorFindTheirPicturesAndTheirTextsInEveryLanguage)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> pictures = {"interface_cooking_effect", "interface_cooking_indicator",
                                         "interface_icon_star_1", "interface_icon_star_2", "interface_icon_star_3"};
    // Six clock faces, numbered from 0 to 5.
    for (int clock = 0; clock <= 5; ++clock)
        pictures.push_back("interface_cooking_clock" + std::to_string(clock));
    for (int level = 1; level <= 3; ++level)
        pictures.push_back("interface_icon_foodqual_" + std::to_string(level));
    // Each recipe's tab shows its food's own picture.
    for (const auto& entry : sDesign->getFoodTypes())
        pictures.push_back(entry.second->catalogPicture);
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");

    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    // The key "_language" lists the languages there are. The lookup throws if the key is absent,
    // which ends this test with a failure.
    const std::set<std::string> languages = texts.at("_language");
    std::vector<std::string> keys = {"win/cooking/early", "win/cooking/done", "win/cooking/none",
                                     "win/cooking/nocooks", "win/cooking/canceldialog",
                                     "win/cooking/progress/idle", "win/cooking/progress/preparing",
                                     "win/cooking/progress/cooking", "win/cooking/progress/notstarted",
                                     "win/cooking/progress/finished", "win/cooking/progress/finishin",
                                     "win/cooking/progress/nocooks", "win/cooking/progress/preparing/short",
                                     "win/cooking/progress/cooking/short"};
    // Each food is shown with a name and a description, so two keys are needed: for a food "soup"
    // these are "content/soup" and "content/soup/info".
    for (const auto& entry : sDesign->getFoodTypes())
        for (const std::string& key : {"content/" + entry.first, "content/" + entry.first + "/info"})
            keys.push_back(key);
    TiXmlDocument document(OrvalenTest::dataDir() + "/ui/interface/interface_windows.ui");
    ASSERT_TRUE(document.LoadFile());
    const TiXmlElement* panes =
        document.RootElement()->FirstChildElement("body")->FirstChildElement("layout")->FirstChildElement("paneSet");
    int cookingPanes = 0;
    for (const TiXmlElement* pane = panes->FirstChildElement("pane"); pane; pane = pane->NextSiblingElement("pane"))
    {
        const std::string name = pane->Attribute("name");
        // Searching backwards from position 0 finds the text at the very start or not at all, so
        // this is a test for a prefix.
        if (name.rfind("cook", 0) != 0 && name.rfind("btnt_cok", 0) != 0)
            continue;
        ++cookingPanes;
        // A pane carries the key of its text in its comment. Panes without one show no text from
        // the language file and add no key.
        const TiXmlElement* comment = pane->FirstChildElement("comment");
        if (comment && comment->GetText())
            keys.push_back(comment->GetText());
    }
    for (const std::string& key : keys)
    {
        const auto found = texts.find(key);
        // The sets must be equal: a text missing in one of the listed languages fails, and so does
        // one in a language that is not listed.
        if (found == texts.end() || found->second != languages)
            missing.push_back("language.tmx: " + key);
    }
    // Guards the prefix test above: if the panes were renamed, none would be picked and their
    // texts would go unchecked.
    EXPECT_GT(cookingPanes, 100);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheManagerPanelsFindEveryPictureTheyFormInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    // The widget forms the names itself, so the test asks for exactly the pictures the panel will
    // show: two for the seasons and three for the weather.
    std::vector<std::string> pictures = {Game::TimeWidget::seasonPicture(0), Game::TimeWidget::seasonPicture(1)};
    // Summer's three weathers.
    for (int weather = 1; weather <= 3; ++weather)
        pictures.push_back(Game::TimeWidget::weatherPicture(weather));
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, EveryLanguageHasItsManualWithTheSectionsOfTheEnglishOne)
{
    // The main menu opens "docs/Manual_<language>.html" of the configured language.
    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = texts.at("_language");
    // Counts the second-level headings as the measure of a manual's sections. The tag must be
    // written exactly "<h2>"; a heading with attributes is not counted. A file that cannot be read
    // gives 0.
    const auto sections = [](const std::string& path) {
        std::ifstream in(path);
        std::ostringstream read;
        read << in.rdbuf();
        const std::string page = read.str();
        int count = 0;
        for (std::size_t at = page.find("<h2>"); at != std::string::npos; at = page.find("<h2>", at + 1))
            ++count;
        return count;
    };
    const std::string docs = OrvalenTest::dataDir() + "/docs/Manual_";
    // The English manual sets the number. Its own minimum is checked first, since otherwise
    // manuals without any heading would agree with each other.
    const int english = sections(docs + "EN-UK.html");
    EXPECT_GE(english, 8) << "the manual teaches the menu, the controls, orders, planning, animals, cooking, "
                             "hiring, flowers, goals and the year's end";
    for (const std::string& language : languages)
    {
        const std::string path = docs + language + ".html";
        // An assertion, so that a missing manual is named by its path and not shown as a wrong
        // number of sections.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(sections(path), english) << path;
    }
}

TEST_F(BundledData, APaneThatFadesTakesWhatLiesOnItAlong)
{
    // A bubble's plate once faded in and out under texts and icons that stood there whole, and a reached goal's
    // row, its alpha halved, showed no paler: a pane passes its alpha to its children only when it says so.
    std::vector<std::string> wrong;
    for (const char* name : {"interface_main", "interface_windows", "interface_menu"})
    {
        const std::string folder = OrvalenTest::dataDir() + "/ui/interface/";
        std::set<std::string> fading;
        // These rows are faded by the game's code and not by an animation, so the animation file
        // would not reveal them.
        if (std::string(name) == "interface_main")
            fading = {"con_goal1", "con_goal2", "con_goal3"}; // the goals window halves a reached goal's row
        // An interface has two files: the ".uia" file tells which panes an animation fades, the
        // ".ui" file which panes pass their alpha on and how the panes are nested.
        TiXmlDocument animations(folder + name + ".uia");
        ASSERT_TRUE(animations.LoadFile()) << name;
        const TiXmlElement* body = animations.RootElement()->FirstChildElement("body");
        for (const TiXmlElement* kind = body->FirstChildElement("animType"); kind;
             kind = kind->NextSiblingElement("animType"))
            for (const TiXmlElement* pane = kind->FirstChildElement("pane"); pane; pane = pane->NextSiblingElement("pane"))
                for (const TiXmlElement* target = pane->FirstChildElement("target"); target;
                     target = target->NextSiblingElement("target"))
                    if (std::string(target->Attribute("name")) == "PaneAlpha")
                        fading.insert(pane->Attribute("name"));

        TiXmlDocument layout(folder + name + ".ui");
        ASSERT_TRUE(layout.LoadFile()) << name;
        const TiXmlElement* layoutBody = layout.RootElement()->FirstChildElement("body")->FirstChildElement("layout");
        std::set<std::string> passing;
        for (const TiXmlElement* pane = layoutBody->FirstChildElement("paneSet")->FirstChildElement("pane"); pane;
             pane = pane->NextSiblingElement("pane"))
            if (pane->Attribute("influencedAlpha") && std::string(pane->Attribute("influencedAlpha")) == "true")
                passing.insert(pane->Attribute("name"));
        // The nesting stands in a tree of its own that refers to the panes by name, so it is
        // walked separately with a stack instead of recursion.
        std::vector<const TiXmlElement*> nodes = {layoutBody->FirstChildElement("paneHierarchy")};
        ASSERT_NE(nodes.front(), nullptr) << name;
        while (!nodes.empty())
        {
            const TiXmlElement* node = nodes.back();
            nodes.pop_back();
            const TiXmlElement* child = node->FirstChildElement("node");
            const char* pane = node->Attribute("name");
            // The three conditions belong together: the pane has something lying on it, it fades,
            // and it does not pass that on. A fading pane without children is in order.
            if (pane && child && fading.count(pane) && !passing.count(pane))
                wrong.push_back(std::string(name) + ": " + pane);
            for (; child; child = child->NextSiblingElement("node"))
                nodes.push_back(child);
        }
    }
    EXPECT_TRUE(wrong.empty()) << describe(wrong);
}

TEST_F(BundledData, TheCatalogTheManagerWindowsAndTheHintMapHaveTheirTextsInEveryLanguage)
{
    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = texts.at("_language");
    // These keys are chosen by the game's code, so no layout file names them and they are listed
    // by hand.
    std::vector<std::string> keys = {"win/houseupg/buy/disabled/upgrading", "win/houseupg/buy/disabled/money",
                                     "win/catalog/clear/disabled_reason", "win/catalog/plant", "win/catalog/buy"};
    // The texts the windows' layouts name.
    for (const char* layout : {"interface_main.ui", "interface_windows.ui"})
    {
        TiXmlDocument document(OrvalenTest::dataDir() + "/ui/interface/" + layout);
        ASSERT_TRUE(document.LoadFile()) << layout;
        const TiXmlElement* body = document.RootElement()->FirstChildElement("body");
        const TiXmlElement* panes = body->FirstChildElement("layout")->FirstChildElement("paneSet");
        for (const TiXmlElement* pane = panes->FirstChildElement("pane"); pane; pane = pane->NextSiblingElement("pane"))
        {
            const std::string name = pane->Attribute("name");
            const TiXmlElement* comment = pane->FirstChildElement("comment");
            // The two layouts hold many more windows. The prefixes limit the check to the panes of
            // the catalog, the house upgrade, the finances, the goals, the tile information and
            // their buttons.
            const bool ours = name.rfind("catalog", 0) == 0 || name.rfind("houseupg", 0) == 0 ||
                              name.rfind("con_fininfo", 0) == 0 || name.rfind("con_goal", 0) == 0 ||
                              name.rfind("con_tcinfo", 0) == 0 || name.rfind("btn2_ca", 0) == 0 ||
                              name.rfind("btnt_fnum", 0) == 0;
            if (ours && comment && comment->GetText())
                keys.push_back(comment->GetText());
        }
    }
    // And every hint the hint map gives the game's controls and elements (the gallery's are the GUI tests').
    std::ifstream hints(OrvalenTest::dataDir() + "/ui/interface/hintmap.txt");
    for (std::string line; std::getline(hints, line);)
    {
        std::istringstream words(line);
        std::string element;
        std::string key;
        // A line needs two words, the element and its key; blank lines and lines with one word are
        // passed over.
        if (words >> element >> key && key.rfind("hint/gallery/", 0) != 0)
            keys.push_back(key);
    }
    std::vector<std::string> missing;
    for (const std::string& key : keys)
    {
        const auto found = texts.find(key);
        // The comparison is with the full set of languages, so a key translated into just some of
        // them is reported like a key that is missing.
        if (found == texts.end() || found->second != languages)
            missing.push_back("language.tmx: " + key);
    }
    EXPECT_GT(keys.size(), 30u);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheMoverPanelDrawsEveryCorralSpeciesAndTheMoverHasItsTextsAndCursor)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> missing;
    int animals = 0;
    // Every animal a corral keeps can be held: its cell shows its species, or its own icon once picked.
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        // A corral content without an underscore in its name has no species part, so it is not
        // taken for an animal.
        if (item->home != Game::TC_CORRAL || item->name.find('_') == std::string::npos)
            continue;
        ++animals;
        const std::string species = item->name.substr(0, item->name.find('_'));
        // A species the widget does not know comes back as the code of an empty cell. This is
        // tested first, because asking for its picture would then check the wrong cell.
        const int code = Game::MoverToolWidget::speciesCode(species);
        if (code == Game::MoverToolWidget::S_EMPTY)
            missing.push_back("a cell code for the species " + species);
        else if (!atlas.count(Game::MoverToolWidget::speciesPicture(code)))
            missing.push_back("picture " + Game::MoverToolWidget::speciesPicture(code) + " in interface_main.txt");
        // Besides the species' picture the item's own icon is needed: "cow_brown" asks for a
        // picture for "cow" and one for "cow_brown".
        if (!atlas.count(Game::TileContentCommon::getIconNameByItemName(item->name)))
            missing.push_back("picture " + Game::TileContentCommon::getIconNameByItemName(item->name));
    }
    for (const char* picture : {"interface_topicon_ico_close", "interface_topicon_ico_sell"})
        if (!atlas.count(picture))
            missing.push_back(std::string("picture ") + picture + " in interface_main.txt");

    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = texts.at("_language");
    for (const char* key :
         {"hint/animalmove/pick", "hint/animalmove/drop", "hint/animalmove/pickdisabled",
          "hint/animalmove/pickdisabled/palletefull", "hint/animalmove/pickdisabled/working",
          "hint/animalmove/dropdisabled", "hint/animalmove/dropdisabled/full",
          "hint/animalmove/dropdisabled/samekind", "hint/animalmove/dropdisabled/onemale", "dialog/mover/exit"})
    {
        const auto found = texts.find(key);
        if (found == texts.end() || found->second != languages)
            missing.push_back(std::string("language.tmx: ") + key);
    }
    // The tool's cursor over the world.
    TiXmlDocument cursor(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml");
    ASSERT_TRUE(cursor.LoadFile());
    // The flag keeps its value once the state is found, wherever it stands among the others.
    bool picking = false;
    for (const TiXmlElement* state = cursor.RootElement()->FirstChildElement("state"); state;
         state = state->NextSiblingElement("state"))
        picking = picking || std::string(state->Attribute("name")) == "picking";
    if (!picking)
        missing.push_back("cursor_hand.xml: the state \"picking\"");
    EXPECT_GT(animals, 0);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

namespace
{

/** The interface's main atlas as the game draws from it: the full-size
    level of "interface_main.dds" (uncompressed, 32 bits a pixel, red or
    blue first as its masks say) and the cells its coordinate file gives
    the pictures. */
class MainAtlasPixels
{
public:
    // Reads the two files straight from the data folder, without the engine. If something fails
    // the object stays without pixels, which loaded() reports; the constructor itself raises no
    // failure.
    MainAtlasPixels()
    {
        const std::string folder = OrvalenTest::dataDir() + "/ui/interface/";
        std::ifstream texture(folder + "interface_main.dds", std::ios::binary);
        // A DDS file begins with a four-character mark and a header of 124 bytes, 128 in all, and
        // the pixels of the largest level follow directly.
        std::vector<unsigned char> header(128);
        texture.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        if (!texture || std::string(header.begin(), header.begin() + 4) != "DDS ")
            return;
        mHeight = readLong(header, 12);
        mWidth = readLong(header, 16);
        // The mask tells which bits hold red. With the lowest eight bits it is the first byte in
        // the file; otherwise the picture is read as blue first.
        mRedFirst = readLong(header, 92) == 0x000000FF;
        // Room for the full-size level alone; the smaller levels behind it in the file are not
        // read.
        mPixels.resize(static_cast<size_t>(mWidth) * mHeight * 4);
        texture.read(reinterpret_cast<char*>(mPixels.data()), static_cast<std::streamsize>(mPixels.size()));
        // A file that ends too early would leave part of the buffer at zero, so the pixels are
        // thrown away and the atlas counts as not loaded.
        if (!texture)
            mPixels.clear();
        std::ifstream coords(folder + "interface_main.txt");
        for (std::string line; std::getline(coords, line);)
        {
            std::istringstream words(line);
            std::string name;
            Cell cell;
            // Four numbers follow the name: the left and top edge, the width and the height, as
            // shares of the whole atlas. A line with fewer is skipped.
            if (words >> name >> cell.u >> cell.v >> cell.w >> cell.h)
                mCells[name] = cell;
        }
    }

    bool loaded() const { return !mPixels.empty() && !mCells.empty(); }
    bool has(const std::string& name) const { return mCells.count(name) != 0; }

    /// The picture's pixels, row by row, as red, green, blue and alpha.
    std::vector<std::array<int, 4>> picture(const std::string& name, int& side) const
    {
        // The lookup throws for an unknown name, so ask has() first.
        const Cell& cell = mCells.at(name);
        // The shares are rounded to the nearest pixel, since a product such as 255.9999 would
        // otherwise be cut to 255. In an atlas 1024 wide, u = 0.25 and w = 0.0625 give a left edge
        // of 256 and a side of 64.
        const int x0 = static_cast<int>(std::lround(cell.u * mWidth));
        const int y0 = static_cast<int>(std::lround(cell.v * mHeight));
        // The pictures are taken as square: the side comes from the width and is used for the rows
        // as well. It is also handed back, as the list of pixels does not carry it.
        side = static_cast<int>(std::lround(cell.w * mWidth));
        std::vector<std::array<int, 4>> pixels;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
            {
                const unsigned char* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
                // The result is red, green, blue and alpha whichever order the file uses; green
                // and alpha have the same place in both.
                pixels.push_back({mRedFirst ? p[0] : p[2], p[1], mRedFirst ? p[2] : p[0], p[3]});
            }
        return pixels;
    }

private:
    struct Cell
    {
        double u = 0, v = 0, w = 0, h = 0;
    };
    static int readLong(const std::vector<unsigned char>& bytes, size_t at)
    {
        // The lowest byte comes first in the file: the bytes 0, 4, 0, 0 give 4 x 256 = 1024.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    }

    int mWidth = 0;
    int mHeight = 0;
    bool mRedFirst = false; ///< bytes red, green, blue, alpha; else blue first
    std::vector<unsigned char> mPixels;
    std::map<std::string, Cell> mCells;
};

/** What is wrong with the picture as a pictogram, or empty: the stand-in
    every icon used to be (a disc of one colour with a darker rim and a
    mark) fills just the disc and holds two colours. */
std::string pictogramFault(const std::vector<std::array<int, 4>>& pixels, int side)
{
    int outsideDisc = 0;
    std::map<int, int> colours;
    int opaque = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const std::array<int, 4>& p = pixels[static_cast<size_t>(y) * side + x];
            // Pixel centres are measured in shares of the side from the middle of the picture, so
            // the same radius of 0.44 fits every size.
            const double dx = (x + 0.5) / side - 0.5;
            const double dy = (y + 0.5) / side - 0.5;
            const bool inDisc = dx * dx + dy * dy <= 0.44 * 0.44;
            // Counts the pixels where visibility and disc disagree, in both directions: something
            // drawn outside the disc and a gap within it.
            if ((p[3] > 0) != inDisc)
                ++outsideDisc;
            if (p[3] == 0)
                continue;
            ++opaque;
            // Each channel is reduced to eight steps and the three are packed into one number, so
            // that near shades count as one colour. Red 255, green 128 and blue 0 give 7, 4 and 0,
            // thus 448 + 32 + 0 = 480.
            ++colours[(p[0] / 32) << 6 | (p[1] / 32) << 3 | (p[2] / 32)];
        }
    // Fewer than a twentieth of the pixels differing from the disc means that the picture is that
    // disc. At a side of 64 the limit is 4096 / 20 = 204 pixels.
    if (outsideDisc < side * side / 20)
        return "the shape of the stand-in disc";
    int notable = 0;
    // A colour counts when it covers at least a fiftieth of the visible pixels: with 2000 visible
    // ones it needs 40. This keeps the blended shades along edges from passing as colours.
    for (const auto& colour : colours)
        notable += colour.second * 50 >= opaque;
    // A wholly transparent picture ends here too: it disagrees with the disc all over and has no
    // colours.
    if (notable < 3)
        return std::to_string(notable) + " colours";
    return std::string();
}

/// The share of the two pictures' pixels that look plainly different.
double differingShare(const std::vector<std::array<int, 4>>& a, const std::vector<std::array<int, 4>>& b)
{
    // Pictures that cannot be compared count as wholly different. A picture missing from the atlas
    // is entered as an empty list and so resembles no other.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        int distance = std::abs(a[i][3] - b[i][3]);
        // Colours are compared only where both pixels can be seen, because the colour stored under
        // a transparent pixel does not show.
        if (a[i][3] > 0 && b[i][3] > 0)
            distance += std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]);
        // The four differences are added and must exceed 96. A pixel that is opaque in one picture
        // and clear in the other gives 255 and counts; shades that are 40, 30 and 20 apart give 90
        // and do not.
        differing += distance > 96;
    }
    return static_cast<double>(differing) / a.size();
}

/// The picture a pane of the in-game interface's main layout shows.
std::string layoutPicture(const TiXmlElement* parent, const std::string& pane)
{
    // Searches the layout depth first. The picture's name lies three levels below the pane, and a
    // missing step on the way gives "".
    for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "pane" && child->Attribute("name") && pane == child->Attribute("name"))
        {
            const TiXmlElement* map = child->FirstChildElement("picture");
            map = map ? map->FirstChildElement("material") : nullptr;
            map = map ? map->FirstChildElement("texMap") : nullptr;
            return map && map->Attribute("name") ? map->Attribute("name") : "";
        }
        const std::string found = layoutPicture(child, pane);
        // An empty result from below means that nothing was found there, so the search goes on
        // with the next element.
        if (!found.empty())
            return found;
    }
    return std::string();
}

} // namespace

TEST_F(TileContentData, TheToolBarThePlanPanelAndTheCatalogShowPictogramsThatTellTheirThingsApart)
{
    const MainAtlasPixels atlas;
    // Needed before the pictures are read, as the pixel access relies on a loaded atlas.
    ASSERT_TRUE(atlas.loaded()) << "interface_main.dds and interface_main.txt";
    TiXmlDocument layout(OrvalenTest::dataDir() + "/ui/interface/interface_main.ui");
    ASSERT_TRUE(layout.LoadFile()) << layout.ErrorDesc();
    // Each row: the pictures one panel shows side by side, which must not look alike.
    std::map<std::string, std::vector<std::string>> panels;
    // The names come from the layout and not from a list, so the test sees the picture each button
    // really has. A button without one adds an empty name, which the atlas does not know and which
    // is reported below.
    for (const char* button : {"btn2_planmod", "btn2_flowmod", "btn2_animod", "btn2_catwind", "btn2_syswind"})
        panels["the tool bar"].push_back(layoutPicture(layout.RootElement(), button));
    for (const char* type : {"corral", "field", "orchard", "patch", "coop", "park"})
        panels["the plan panel"].push_back(layoutPicture(layout.RootElement(), std::string("btn2_") + type));
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        if (item->home >= Game::TC_FIELD && item->home <= Game::TC_RECIPE && item->home != Game::TC_WILD)
            panels["the catalog"].push_back(Game::TileContentCommon::getIconName(item));
    }
    EXPECT_GT(panels["the catalog"].size(), 40u);
    std::vector<std::string> faults;
    for (const auto& panel : panels)
    {
        std::vector<std::vector<std::array<int, 4>>> shown;
        for (const std::string& name : panel.second)
        {
            if (!atlas.has(name))
            {
                faults.push_back(panel.first + ": no picture \"" + name + "\" in interface_main.txt");
                // An empty entry keeps this list in step with the panel's names, since the
                // comparison below uses one index for both.
                shown.emplace_back();
                continue;
            }
            int side = 0;
            shown.push_back(atlas.picture(name, side));
            const std::string fault = pictogramFault(shown.back(), side);
            if (!fault.empty())
                faults.push_back(panel.first + ": " + name + " has " + fault);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (panel.second[i] != panel.second[j] && differingShare(shown[i], shown[j]) < 0.04)
                    faults.push_back(panel.first + ": " + panel.second[i] + " looks like " + panel.second[j]);
    }
    EXPECT_TRUE(faults.empty()) << describe(faults);
}
