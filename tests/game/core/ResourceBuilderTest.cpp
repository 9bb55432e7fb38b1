/*
 * Runs ResourceBuilder on a temporary data folder and a config text written by each test, then
 * reads the outcome back from Ogre's resource group manager as the archive names of each group.
 * That manager is a singleton which outlives a single test, so the fixture takes its locations out
 * again afterwards. The engine has to be up before the extra archive types are registered, and
 * those have to be registered before a config that names them is loaded. Failures are checked by
 * the text of the exception, and the last test loads the real configuration against the real data
 * folder.
 */
#include "game/core/FolderArchive.h"
#include "game/core/ResourceBuilder.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreArchiveManager.h>
#include <OgreConfigFile.h>
#include <OgreFileSystem.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace
{

/// Folder archives registered under another type name, to see how types sort.
class RenamedFolderFactory : public Ogre::FileSystemArchiveFactory
{
public:
    explicit RenamedFolderFactory(const std::string& type) : mType(type) {}
    const Ogre::String& getType() const override { return mType; }

private:
    // Held as a member because getType returns a reference, which must stay valid as long as the
    // factory does.
    Ogre::String mType;
};

// Runs before each test but registers once per process, since the archive manager lives on between
// tests.
void registerRenamedFolderTypes()
{
    // Static storage, because the archive manager keeps the pointers it is given; a local factory
    // would leave it with a dangling one.
    static RenamedFolderFactory sBefore("AFolder"); // sorts before "FileSystem"
    static RenamedFolderFactory sAfter("ZFolder");  // sorts after it
    static bool sDone = false;
    if (sDone)
        return;
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&sBefore);
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&sAfter);
    sDone = true;
}

// Archive names of a group in the order the group holds them, which the ordering test relies on.
// The list is a copy, so a caller may remove locations while walking through it.
std::vector<std::string> locations(const std::string& group)
{
    std::vector<std::string> names;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Ogre throws when asked for the locations of an unknown group. An empty list instead lets
    // tests ask about groups that a load did not create.
    if (!groups.resourceGroupExists(group))
        return names;
    for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group))
        names.push_back(location.archive->getName());
    return names;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

/** A small data folder with a Resources.cfg written per test:
    sys/, general/, fonts/, models/ with the sub-folders farms/ (which holds
    x/), people/ and .svn/, and a file models/readme.txt. */
class ResourceBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        registerRenamedFolderTypes();
        // The trailing slash lets every path be formed as mBase plus a relative name, which is
        // also how the expected archive names are written.
        mBase = OrvalenTest::makeTempDir("resources") + "/";
        // Parents stand before their children, since mkdir makes one level at a time: models, then
        // models/farms, then models/farms/x.
        for (const char* folder : {"sys", "general", "fonts", "quick", "models", "models/farms", "models/farms/x",
                                   "models/people", "models/.svn", "a", "z", "f1", "f2"})
            ::mkdir((mBase + folder).c_str(), 0755);
        std::ofstream(mBase + "models/readme.txt") << "not a folder\n";
    }

    // Locations left behind would show up in the next test, whose exact list comparisons would
    // then fail.
    void TearDown() override
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        for (const char* group : {"System", "General", "Fonts", "OneLevelDepth", "Quick"})
            for (const std::string& name : locations(group))
                groups.removeResourceLocation(name, group);
    }

    // Replaces the config of the test. The temporary stream is closed at the end of its statement,
    // so the whole text is on disk before the path is returned.
    std::string writeConfig(const std::string& text)
    {
        const std::string path = mBase + "Resources.cfg";
        std::ofstream(path) << text;
        return path;
    }

    std::string mBase; ///< the data folder, ending with "/"
};

} // namespace

TEST_F(ResourceBuilderTest, SectionsFillTheirGroupsAndSubfoldersGoToGeneral)
{
    // The entries also cover three separators between type and folder: an equals sign, a tab and a
    // colon with spaces around it.
    const std::string config = writeConfig("[System]\nFileSystem=sys\n"
                                           "[General]\nFileSystem=general\n"
                                           "[Fonts]\nFileSystem\tfonts\n"
                                           "[OneLevelDepth]\nFileSystem : models\n"
                                           "[Other]\nFileSystem=quick\n");

    ResourceBuilder().loadResourceLocations(mBase, "", config);

    EXPECT_EQ(locations("System"), std::vector<std::string>{mBase + "sys"});
    EXPECT_EQ(locations("Fonts"), std::vector<std::string>{mBase + "fonts"});
    EXPECT_EQ(locations("OneLevelDepth"), std::vector<std::string>{mBase + "models"});

    // General gets folders from two sections: its own entry, general, and the direct sub-folders
    // of the OneLevelDepth entry, models/farms and models/people. That makes the three counted
    // below, so an unexpected fourth fails even if no line names it.
    const std::vector<std::string> general = locations("General");
    EXPECT_TRUE(contains(general, mBase + "general"));
    EXPECT_TRUE(contains(general, mBase + "models/farms"));
    EXPECT_TRUE(contains(general, mBase + "models/people"));
    EXPECT_FALSE(contains(general, mBase + "models/farms/x")) << "only one level deep";
    EXPECT_FALSE(contains(general, mBase + "models/.svn"));
    EXPECT_FALSE(contains(general, mBase + "models/readme.txt"));
    EXPECT_EQ(general.size(), 3u);
    EXPECT_FALSE(contains(locations("Other"), mBase + "quick")) << "other sections are not read";
    // The file's folders are read as the game's listed folders.
    for (const char* group : {"System", "Fonts", "OneLevelDepth", "General"})
        for (const auto& location : Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(group))
            EXPECT_EQ(location.archive->getType(), FolderArchive::kType) << location.archive->getName();
}

// The second argument names the section to read in place of OneLevelDepth. Its folder is
// registered under that section's own name, while the sub-folders still go to General. The
// OneLevelDepth entry in the same file is left unread.
TEST_F(ResourceBuilderTest, RunSectionTakesThePlaceOfOneLevelDepth)
{
    const std::string config = writeConfig("[OneLevelDepth]\nFileSystem=general\n"
                                           "[Quick]\nFileSystem=models\n");

    ResourceBuilder().loadResourceLocations(mBase, "Quick", config);

    EXPECT_EQ(locations("Quick"), std::vector<std::string>{mBase + "models"});
    EXPECT_TRUE(locations("OneLevelDepth").empty());
    EXPECT_TRUE(contains(locations("General"), mBase + "models/farms"));
}

TEST_F(ResourceBuilderTest, EntriesFollowTheirTypeNamesThenFileOrder)
{
    // The file order is z, f2, a, f1. Sorting by type puts AFolder first, then FileSystem, then
    // ZFolder, and the two FileSystem entries keep their file order. The result is a, f2, f1, z;
    // having f2 before f1 shows that paths are not sorted.
    const std::string config = writeConfig("[General]\nZFolder=z\nFileSystem=f2\nAFolder=a\nFileSystem=f1\n");

    ResourceBuilder().loadResourceLocations(mBase, "", config);

    const std::vector<std::string> expected = {mBase + "a", mBase + "f2", mBase + "f1", mBase + "z"};
    EXPECT_EQ(locations("General"), expected);
}

TEST_F(ResourceBuilderTest, SubfolderSectionAcceptsFoldersOnly)
{
    // ZFolder opens folders just as FileSystem does, so models itself loads without trouble and
    // the refusal rests on the type name alone.
    const std::string config = writeConfig("[OneLevelDepth]\nZFolder=models\n");

    EXPECT_QOR_EXCEPTION(ResourceBuilder().loadResourceLocations(mBase, "", config),
                         "Resource type (when adding subdirectories) must be FileSystem, is: ZFolder (" + config +
                             ", section OneLevelDepth)");
    EXPECT_EQ(locations("OneLevelDepth"), std::vector<std::string>{mBase + "models"})
        << "the location itself is added before the check";
    // The exception comes before any sub-folder is registered.
    EXPECT_FALSE(contains(locations("General"), mBase + "models/farms"));
}

TEST_F(ResourceBuilderTest, AddSubdirectoriesSkipsFilesAndSvnFolders)
{
    ResourceBuilder builder;
    // Called directly, without a config file, and with a group other than General, to show that
    // the target group is the caller's choice.
    builder.addSubdirectories(mBase + "models", "Fonts");
    std::vector<std::string> added = locations("Fonts");
    // A directory listing has no fixed order, so the names are sorted before they are compared.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::string>{mBase + "models/farms", mBase + "models/people"}));
}

TEST_F(ResourceBuilderTest, MissingOrEmptySectionsAddNothing)
{
    // General is present but empty, while System and OneLevelDepth are absent. The Fonts entry is
    // needed: with no location in any of the sections that are read, the load would throw.
    const std::string config = writeConfig("[General]\n[Unrelated]\nFileSystem=sys\n[Fonts]\nFileSystem=fonts\n");
    ResourceBuilder().loadResourceLocations(mBase, "", config);
    for (const char* group : {"System", "General", "OneLevelDepth"})
        EXPECT_TRUE(locations(group).empty()) << group;
    EXPECT_EQ(locations("Fonts"), std::vector<std::string>{mBase + "fonts"});
}

TEST_F(ResourceBuilderTest, BadFilesAndLocationsStopTheStartNamingTheFile)
{
    const std::string config = mBase + "Resources.cfg";
    struct Case
    {
        const char* what;
        const char* text; ///< the file's text, or null for a folder in its place
        std::string message;
    };
    // Each message is the expected beginning, not always the whole text. The unknown archive type
    // ends at a colon, after which the engine's own explanation follows.
    const Case cases[] = {
        {"a folder in place of the file", nullptr, config + ": is a directory, not a file"},
        {"an empty file", "",
         config + ": no resource location in the sections System, General, Fonts or OneLevelDepth"},
        {"garbage", "\x01\x02 no separator here\n[[[\n\xff\xfe\n",
         config + ": no resource location in the sections System, General, Fonts or OneLevelDepth"},
        {"locations in other sections only", "[Other]\nFileSystem=sys\n",
         config + ": no resource location in the sections System, General, Fonts or OneLevelDepth"},
        {"a missing folder", "[General]\nFileSystem=nowhere\n",
         "Resource location not found: " + mBase + "nowhere (" + config + ", section General)"},
        {"an unknown archive type", "[System]\nNoSuchArchive=sys\n",
         "Can't add resource location " + mBase + "sys of type NoSuchArchive (" + config + ", section System): "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::remove(config.c_str());
        // An empty text and a null one are different cases: the first writes a file of no bytes,
        // the second makes a folder named Resources.cfg.
        if (c.text)
            writeConfig(c.text);
        else
            ASSERT_EQ(::mkdir(config.c_str(), 0755), 0);
        // Each round uses a new builder, so nothing carries over from a load that failed halfway.
        const std::string message =
            OrvalenTest::qorMessage([&] { ResourceBuilder().loadResourceLocations(mBase, "", config); });
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        ::rmdir(config.c_str());
    }
    // Uses a name that no case has created, and compares the message in full because no engine
    // text follows it.
    EXPECT_EQ(
        OrvalenTest::qorMessage([&] { ResourceBuilder().loadResourceLocations(mBase, "", mBase + "missing.cfg"); }),
        mBase + "missing.cfg: not found");
}

TEST_F(ResourceBuilderTest, ShippedFileNamesExistingFolders)
{
    const std::string dataFolder = OrvalenTest::dataDir() + "/";
    // Reads the configuration from the program folder but resolves its entries against the data
    // folder, so an entry naming a folder that doesn't exist throws here.
    ResourceBuilder().loadResourceLocations(dataFolder, "", OrvalenTest::binDir() + "/Resources.cfg");

    for (const char* group : {"System", "General", "Fonts", "OneLevelDepth"})
        EXPECT_FALSE(locations(group).empty()) << group;
    EXPECT_TRUE(contains(locations("OneLevelDepth"), dataFolder + "models"));
    EXPECT_TRUE(contains(locations("General"), dataFolder + "models/farms"));
}
