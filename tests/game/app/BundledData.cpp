// The data folder as the bundled-data tests see it, and their readers of
// the engine's scripts, scenes and language file (BundledData.h).

#include "tests/game/app/BundledData.h"

#include "game/core/GameplayHub.h"
#include "game/core/ResourceBuilder.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/present/EffectManager.h"
#include "platform/SoundEngine.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
/// Materials the engine makes itself.
const char* const kBuiltInMaterials[] = {"BaseWhite", "BaseWhiteNoLighting", "DefaultSettings"};
} // namespace

// The comment is cut off first, so a brace inside it splits nothing. A line "fragment_program
// Figure/FP glsl { source f.frag }" gives two statements, {fragment_program, Figure/FP, glsl} and
// {source, f.frag}; the blank piece after the closing brace is dropped.
std::vector<std::vector<std::string>> BundledFiles::statements(const std::string& line)
{
    // Without a "//" the find returns npos, and substr then takes the whole line.
    std::string text = line.substr(0, line.find("//"));
    for (char& c : text)
    {
        if (c == '{' || c == '}')
            c = '\n';
    }
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    for (std::string part; std::getline(lines, part);)
    {
        std::istringstream stream(part);
        std::vector<std::string> words;
        for (std::string word; stream >> word;)
            words.push_back(word);
        // Empty statements are left out, so a caller may read the first word of what it gets
        // without a check.
        if (!words.empty())
            out.push_back(words);
    }
    return out;
}

// Each statement is judged by its first word alone, without tracking which block it stands in. One
// call adds to what names already holds, so the names of many scripts gather in one object.
void BundledFiles::readScript(const std::string& file, const std::string& text, ScriptNames& names)
{
    // The ending has nine characters. It decides below whether a "material" statement makes a
    // material or refers to one.
    const bool materialScript = file.size() > 9 && file.compare(file.size() - 9, 9, ".material") == 0;
    const auto use = [&](const char* kind, const std::string& name) { names.used[kind].push_back({file, name}); };
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
    {
        for (const std::vector<std::string>& w : statements(line))
        {
            const std::string& key = w[0];
            if (w.size() < 2)
                continue;
            if (key == "material" && materialScript)
            {
                // In a material script it makes one, perhaps from a parent; anywhere else it names one.
                names.defined[kMaterial].insert(w[1]);
                // A parent is seen when the colon stands as a word of its own: "material Wall :
                // Base" has four words, with ":" third and "Base" fourth.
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

BundledFiles::ScriptComplaints::ScriptComplaints()
{
    // The log keeps the address of this object, so the object has to stay in place while it
    // listens; the class therefore forbids copying.
    Ogre::LogManager::getSingleton().getDefaultLog()->addListener(this);
}

BundledFiles::ScriptComplaints::~ScriptComplaints()
{
    // The log would otherwise go on calling an object that is gone.
    Ogre::LogManager::getSingleton().getDefaultLog()->removeListener(this);
}

void BundledFiles::ScriptComplaints::messageLogged(const Ogre::String& message, Ogre::LogMessageLevel level, bool,
                                                   const Ogre::String&, bool&)
{
    // The search for "error" is case-sensitive and ignores the level, so a message of a lower
    // level that holds the word is kept too.
    if (level >= Ogre::LML_CRITICAL || message.find("error") != std::string::npos)
        lines.push_back(message);
}

std::string BundledFiles::describe(const std::vector<std::string>& missing)
{
    // The set sorts the lines and drops repeats. Each line begins with a line break, so the list
    // starts below the text of the failed expectation, and an empty list gives an empty text.
    std::string text;
    for (const std::string& line : std::set<std::string>(missing.begin(), missing.end()))
        text += "\n  " + line;
    return text;
}

bool BundledFiles::endsWith(const std::string& text, const std::string& ending)
{
    // The length is compared first, since the subtraction of unsigned sizes would wrap round for a
    // text shorter than the ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::vector<const SceneFiles::NodeDescription*> BundledFiles::allNodes(const SceneFiles::SceneDescription& scene)
{
    // The pointers lead into the scene that was passed in, so they hold while it lives unchanged.
    // The pending list is a stack: of two top nodes A and B, B and everything below it come before
    // A.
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

std::map<std::string, std::set<std::string>> BundledFiles::languageKeys(const std::string& path)
{
    std::map<std::string, std::set<std::string>> keys;
    TiXmlDocument document(path);
    // A file that fails to load marks the test as failed but goes on: the root is then null and
    // the map comes back empty.
    EXPECT_TRUE(document.LoadFile()) << path;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* body = root ? root->FirstChildElement("body") : nullptr;
    for (const TiXmlElement* unit = body ? body->FirstChildElement("tu") : nullptr; unit;
         unit = unit->NextSiblingElement("tu"))
    {
        const char* key = unit->Attribute("tuid");
        // A unit without a "tuid" is passed over by the loop's condition. A key enters the map
        // with its first text that has a language, so a key without texts is absent rather than
        // empty.
        for (const TiXmlElement* text = unit->FirstChildElement("tuv"); key && text;
             text = text->NextSiblingElement("tuv"))
            if (const char* lang = text->Attribute("xml:lang"))
                keys[key].insert(lang);
    }
    return keys;
}

std::string BundledFiles::nthAttribute(const TiXmlElement* element, int n)
{
    // A null element and too large an n both end in "". Calls can therefore be chained on elements
    // that may be missing, without checks between them.
    const TiXmlAttribute* attribute = element ? element->FirstAttribute() : nullptr;
    for (int i = 1; attribute && i < n; ++i)
        attribute = attribute->Next();
    return attribute ? attribute->ValueStr() : std::string();
}

const TiXmlElement* BundledFiles::nthChild(const TiXmlElement* element, int n)
{
    // Null goes in and comes out, so nested calls walk down a path of positions and give null when
    // a step is missing.
    const TiXmlElement* child = element ? element->FirstChildElement() : nullptr;
    for (int i = 1; child && i < n; ++i)
        child = child->NextSiblingElement();
    return child;
}
void BundledData::SetUpTestSuite()
{
    // The engine has to exist before the resource locations are loaded, since its resource group
    // manager is used from here on.
    OrvalenTest::headlessOgre();
    ResourceBuilder resources;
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
            // A name that occurs in several groups keeps the group listed last, while a script is
            // read once for every group that lists it.
            sResources[name] = group;
            for (const char* ending : {".material", ".program", ".particle", ".overlay", ".fontdef"})
            {
                if (endsWith(name, ending))
                    readScript(name, groups.openResource(name, group)->getAsString(), sScripts);
            }
        }
    }
}

void BundledData::TearDownTestSuite()
{
    // The objects go in the reverse order of their making. Both fixtures share these static
    // members, so everything is emptied for the next suite to fill again.
    delete sEffects;
    sEffects = nullptr;
    delete sHub;
    sHub = nullptr;
    delete sDesign;
    sDesign = nullptr;
    sResources.clear();
    sScripts = ScriptNames();
}

std::string BundledData::scriptsDir()
{
    return OrvalenTest::dataDir() + "/scripts/game/";
}

bool BundledData::isResource(const std::string& name)
{
    return Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(name);
}

bool BundledData::isDefined(const char* kind, const std::string& name)
{
    // The kind is compared as text, not as a pointer, because callers may pass the characters of a
    // map's key.
    if (std::string(kind) == kMaterial)
    {
        for (const char* builtIn : kBuiltInMaterials)
        {
            if (name == builtIn)
                return true;
        }
    }
    const auto found = sScripts.defined.find(kind);
    return found != sScripts.defined.end() && found->second.count(name) > 0;
}

std::vector<std::pair<std::string, std::string>> BundledData::resourcesEnding(const std::string& ending)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : sResources)
    {
        if (endsWith(entry.first, ending))
            found.push_back(entry);
    }
    return found;
}

std::vector<std::string> BundledData::effectNames()
{
    TiXmlDocument document(scriptsDir() + "effects.xml");
    EXPECT_TRUE(document.LoadFile());
    std::vector<std::string> names;
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->FirstAttribute()->ValueStr());
    return names;
}

std::vector<std::string> BundledData::soundFiles(const Game::EffectTemplate& effect)
{
    // With a gender and two variants, "hit_$S_$N" gives man_1, man_2, woman_1 and woman_2 in the
    // places of the marks. Without a gender the single voice just makes the loop run once and "$S"
    // stays as it is; with at most one variant "$N" stays too.
    std::vector<std::string> voices = {"man"};
    if (effect.gender)
        voices.push_back("woman");
    std::vector<std::string> files;
    for (const std::string& voice : voices)
    {
        for (int n = 1; n <= std::max(1, effect.variants); ++n)
        {
            std::string file = "fx/" + effect.sound;
            const std::string::size_type s = file.find("$S");
            if (effect.gender && s != std::string::npos)
                file.replace(s, 2, voice);
            // The second mark is looked for after the first is replaced, because a voice longer or
            // shorter than "$S" moves it.
            const std::string::size_type v = file.find("$N");
            if (effect.variants > 1 && v != std::string::npos)
                file.replace(v, 2, std::to_string(n));
            files.push_back(file);
        }
    }
    return files;
}

bool BundledData::isSound(const std::string& file)
{
    return SoundEngine::readFileLength(OrvalenTest::dataDir() + "/sounds/" + file) > 0;
}

std::set<std::string> BundledData::languages()
{
    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const auto found = texts.find("_language");
    EXPECT_NE(found, texts.end()) << "language.tmx lists no languages (the key \"_language\")";
    return found == texts.end() ? std::set<std::string>() : found->second;
}

std::set<std::string> TileContentData::mainAtlasPictures()
{
    std::ifstream file(OrvalenTest::dataDir() + "/ui/interface/interface_main.txt");
    std::set<std::string> names;
    // The first word of a line is the picture's name; blank lines add nothing. A file that cannot
    // be opened gives an empty set, so every picture asked of it counts as missing.
    for (std::string line; std::getline(file, line);)
    {
        std::istringstream words(line);
        std::string name;
        if (words >> name)
            names.insert(name);
    }
    return names;
}

int TileContentData::maxCriticalRounds(Game::ContentEffectType effect)
{
    int rounds = 0;
    for (const auto& workType : GameEnums::gWorkTypes)
    {
        const Game::JobAttributes* row =
            sDesign->getRuleTables().findJobAttributes(static_cast<Game::WorkType>(workType.second));
        // A work type with this effect and an amount per activity allows one round, and an amount
        // per item as well makes it two. The highest over all work types counts, and 0 means that
        // none matches.
        if (row && row->contentEffect == effect && row->amountPerActivity > 0)
            rounds = std::max(rounds, row->amountPerItem > 0 ? 2 : 1);
    }
    return rounds;
}
