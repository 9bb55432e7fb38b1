#pragma once

// What the tests of the bundled data share (Bundled*Test.cpp, one file a
// family of data): the data folder as the game starts on it, and readers of
// the engine's scripts, scenes and language file.
//
// Every name that one file of the bundled data gives to another must lead to
// that file or definition, found the way the game finds it: resources through
// the resource groups that "Resources.cfg" fills at start-up, sounds below the
// data folder's "sounds/". A name without its file would otherwise stop the
// game the first time a worker, an effect or a model asks for it.

#include "game/design/GameEnums.h"
#include "platform/SceneDescription.h"

#include <gtest/gtest.h>

#include <OgreLog.h>
#include <OgreMeshSerializer.h>

#include <tinyxml.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
class EffectManager;
class GameDesignData;
class GameplayHub;
struct EffectTemplate;
} // namespace Game

/// Readers of the bundled files, for the fixtures below and the helpers of each test file.
struct BundledFiles
{
    /// The names an engine script defines and the names it refers to, by kind.
    struct ScriptNames
    {
        std::map<std::string, std::set<std::string>> defined;                         ///< kind -> names
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> used; ///< kind -> (file, name)
    };

    /// The kinds of names in the engine's scripts.
    static constexpr const char* kMaterial = "material";
    static constexpr const char* kProgram = "program";
    static constexpr const char* kParticles = "particle system";
    static constexpr const char* kFont = "font";
    static constexpr const char* kFile = "file";

    /** The statements of a script line: its words up to the comment, split
        where a brace opens or closes a block. */
    static std::vector<std::vector<std::string>> statements(const std::string& line);

    /** Reads the definitions and references of one material, program,
        particle, overlay or font script, statement by statement. */
    static void readScript(const std::string& file, const std::string& text, ScriptNames& names);

    /** Hears the material names a mesh file gives its parts while the mesh
        loads: the loaded mesh keeps a name only when its material is already
        made, which the engine without a renderer never does. */
    class MaterialNamesHeard : public Ogre::MeshSerializerListener
    {
    public:
        void processMaterialName(Ogre::Mesh*, Ogre::String* name) override { names.push_back(*name); }
        void processSkeletonName(Ogre::Mesh*, Ogre::String*) override {}
        void processMeshCompleted(Ogre::Mesh*) override {}

        std::vector<std::string> names;
    };

    /// The engine's complaints while it compiles a script: it logs them and goes on.
    class ScriptComplaints : public Ogre::LogListener
    {
    public:
        ScriptComplaints();
        ~ScriptComplaints() override;
        ScriptComplaints(const ScriptComplaints&) = delete;
        ScriptComplaints& operator=(const ScriptComplaints&) = delete;

        void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool, const Ogre::String&,
                           bool&) override;

        std::vector<std::string> lines;
    };

    /// The missing names, one a line, each once.
    static std::string describe(const std::vector<std::string>& missing);

    static bool endsWith(const std::string& text, const std::string& ending);

    /// Every node of the scene, the children of each after it.
    static std::vector<const SceneFiles::NodeDescription*> allNodes(const SceneFiles::SceneDescription& scene);

    /// The languages each key of the language file has a text in.
    static std::map<std::string, std::set<std::string>> languageKeys(const std::string& path);

    /// The n-th attribute (from 1) of the element, or "".
    static std::string nthAttribute(const TiXmlElement* element, int n);

    /// The n-th child element (from 1), or null.
    static const TiXmlElement* nthChild(const TiXmlElement* element, int n);
};

/** The data folder as the game starts on it: the resource locations of
    "Resources.cfg" in their groups, the design data and the effect
    templates. Made once for the suite. */
class BundledData : public ::testing::Test, protected BundledFiles
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static std::string scriptsDir();

    /// Whether the engine finds the file in one of its resource groups.
    static bool isResource(const std::string& name);

    static bool isDefined(const char* kind, const std::string& name);

    /// The resources whose names end so, with their groups.
    static std::vector<std::pair<std::string, std::string>> resourcesEnding(const std::string& ending);

    /// The effect templates' names in file order.
    static std::vector<std::string> effectNames();

    /// The sound files an effect template may play: every voice and variant.
    static std::vector<std::string> soundFiles(const Game::EffectTemplate& effect);

    /// Whether the sound manager finds the file below the data folder's "sounds/" and it holds a sound.
    static bool isSound(const std::string& file);

    /// The languages of the language file ("EN-UK", "DE", ...), as its key "_language" lists them.
    static std::set<std::string> languages();

    static inline Game::GameDesignData* sDesign = nullptr;
    static inline Game::GameplayHub* sHub = nullptr;
    static inline Game::EffectManager* sEffects = nullptr;
    static inline std::map<std::string, std::string> sResources; ///< every resource's name -> its group
    static inline ScriptNames sScripts;
};

/** The models, materials, effects and pictures that the tile contents, their
    plans and their critical notices ask for by fixed names. */
class TileContentData : public BundledData
{
protected:
    /// The names of the interface's main atlas, as its coordinate file lists them.
    static std::set<std::string> mainAtlasPictures();

    /** How many times a critical job can turn critical: once, and once more
        when its work type raises the limit after the first time. */
    static int maxCriticalRounds(Game::ContentEffectType effect);
};
