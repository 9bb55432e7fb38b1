/*
 * Holds the game's folder archive against Ogre's own file system archive by asking both the same
 * questions about one temporary folder tree. SetUp writes the tree completely before either
 * archive is loaded, and TearDown closes both before deleting it. The first test compares
 * listings, searches and file details for a table of queries, then checks a few names outright.
 * The second changes the folder after loading, to show which answers come from names remembered at
 * the first look and which come from the disk.
 */
#include "game/core/FolderArchive.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreDataStream.h>
#include <OgreFileSystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

/** A folder of scripts, models, hidden names, a folder whose name looks
    like a script's, sub-folders and links, read by the game's archive and
    by the engine's own. */
class FolderArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = OrvalenTest::makeTempDir("folderarchive");
        // create_directories makes missing parents too, so "/sub/deeper" also gives "/sub". The
        // folder "mats.material" matches a script pattern but belongs only in folder results.
        for (const char* folder : {"/sub/deeper", "/mats.material", "/.svn", "/elsewhere"})
            fs::create_directories(mRoot + folder);
        // Each file holds its own path, so sizes vary with the name: "/a.material" gives 12 + 11 =
        // 23 bytes, "/farmhouse.mesh" 12 + 15 = 27. Each temporary stream closes at the end of its
        // statement, so the bytes are on disk before the archives load.
        for (const char* file :
             {"/a.material", "/b.program", "/.hidden.material", "/farmhouse.mesh", "/sub/c.material",
              "/sub/.x.material", "/sub/deeper/d.material", "/.svn/e.material", "/elsewhere/linked.material"})
            std::ofstream(mRoot + file) << "contents of " << file;
        // Both links point inside the tree, so the same file can be reached as "link.material",
        // "elsewhere/linked.material" and "linkedfolder/linked.material".
        fs::create_symlink(mRoot + "/elsewhere/linked.material", mRoot + "/link.material");
        fs::create_symlink(mRoot + "/elsewhere", mRoot + "/linkedfolder");
        mpOurs.reset(new FolderArchive(mRoot, true));
        mpEngines = mEngineFactory.createInstance(mRoot, true);
        mpOurs->load();
        mpEngines->load();
    }

    void TearDown() override
    {
        // The factory made this archive and has to destroy it; the game's archive belongs to the
        // unique_ptr.
        mEngineFactory.destroyInstance(mpEngines);
        mpOurs.reset();
        fs::remove_all(mRoot);
    }

    static std::vector<std::string> sorted(const Ogre::StringVectorPtr& names)
    {
        // Folder order is unspecified, so both sides are sorted before comparing. Duplicates are
        // kept, so a name returned twice by one archive still shows up as a difference.
        std::vector<std::string> copy(names->begin(), names->end());
        std::sort(copy.begin(), copy.end());
        return copy;
    }

    /// Each file's name, folder part, base name and size, sorted.
    static std::vector<std::string> described(const Ogre::FileInfoListPtr& infos)
    {
        std::vector<std::string> lines;
        // Joining the fields into one string lets a single comparison catch a difference in any of
        // them.
        for (const Ogre::FileInfo& info : *infos)
            lines.push_back(info.filename + "|" + info.path + "|" + info.basename + "|" +
                            std::to_string(info.compressedSize) + "|" + std::to_string(info.uncompressedSize));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::string mRoot;
    Ogre::FileSystemArchiveFactory mEngineFactory;
    std::unique_ptr<FolderArchive> mpOurs;
    Ogre::Archive* mpEngines = nullptr;
};

} // namespace

TEST_F(FolderArchiveTest, ListsAndFindsWhatTheEnginesFolderArchiveDoes)
{
    struct Query
    {
        const char* pattern; ///< null: a listing
        bool recursive;
        bool dirs;
    };
    const Query queries[] = {
        {nullptr, false, false},
        {nullptr, true, false},
        {nullptr, false, true},
        {nullptr, true, true},
        {"*.material", false, false},
        {"*.material", true, false},
        {"*.material", false, true},
        {"sub/*.material", false, false},
        {"sub/*.material", true, false},
        {"?.program", true, false},
        {"a.material", false, false},
        {"nothing.*", true, false},
        {"missing/*", true, false},
        // A plain name and "*" before a plain ending are matched without fnmatch.
        {"farmhouse.mesh", true, false},
        {"d.material", true, false},
        {"mats.material", false, true},
        {"*", false, false},
        {"*.mesh", true, false},
        {"*h.material", true, false},
        {"*.material*", true, false},
        {"[ab].*", false, false},
        {"?.*", false, false},
    };
    for (const Query& q : queries)
    {
        // Names the query in a failure message, for example "*.material recursive".
        SCOPED_TRACE(std::string(q.pattern ? q.pattern : "(list)") + (q.recursive ? " recursive" : "") +
                     (q.dirs ? " folders" : ""));
        if (q.pattern)
        {
            EXPECT_EQ(sorted(mpOurs->find(q.pattern, q.recursive, q.dirs)),
                      sorted(mpEngines->find(q.pattern, q.recursive, q.dirs)));
            if (!q.dirs)
            {
                EXPECT_EQ(described(mpOurs->findFileInfo(q.pattern, q.recursive, q.dirs)),
                          described(mpEngines->findFileInfo(q.pattern, q.recursive, q.dirs)));
            }
        }
        else
        {
            EXPECT_EQ(sorted(mpOurs->list(q.recursive, q.dirs)), sorted(mpEngines->list(q.recursive, q.dirs)));
            if (!q.dirs)
            {
                EXPECT_EQ(described(mpOurs->listFileInfo(q.recursive, q.dirs)),
                          described(mpEngines->listFileInfo(q.recursive, q.dirs)));
            }
        }
    }
    // The listings hold what they should: no hidden name, links followed.
    const std::vector<std::string> files = sorted(mpOurs->list(true, false));
    // Comparing the archives with each other would not notice a mistake both make, so these names
    // are checked directly. A count of zero converts to false.
    EXPECT_TRUE(std::count(files.begin(), files.end(), "link.material"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "linkedfolder/linked.material"));
    EXPECT_TRUE(std::count(files.begin(), files.end(), "sub/deeper/d.material"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), ".hidden.material"));
    EXPECT_FALSE(std::count(files.begin(), files.end(), ".svn/e.material"));
}

TEST_F(FolderArchiveTest, AFileAddedAfterTheListingOpensButIsNotListed)
{
    // This search has to come before the file is written: it makes the archive look into the top
    // folder and remember its names.
    ASSERT_EQ(sorted(mpOurs->find("new.*", false, false)), std::vector<std::string>{});
    std::ofstream(mRoot + "/new.material") << "late";

    // exists and open find the new file on disk, while find below still answers from the
    // remembered names.
    EXPECT_TRUE(mpOurs->exists("new.material"));
    EXPECT_EQ(mpOurs->open("new.material")->getAsString(), "late");
    EXPECT_TRUE(mpOurs->find("new.*", false, false)->empty()) << "the folder was listed before";
    // A folder not looked into yet is listed as it is when first asked for.
    std::ofstream(mRoot + "/sub/deeper/late.material") << "late";
    // The earlier search was not recursive and stayed in the top folder, so "sub/deeper" is first
    // read here, with the late file already in it.
    EXPECT_EQ(sorted(mpOurs->find("sub/deeper/*.material", false, false)),
              (std::vector<std::string>{"sub/deeper/d.material", "sub/deeper/late.material"}));
    // A name that is not on the disk is still refused, so exists does not simply accept whatever
    // is missing from the listing.
    EXPECT_FALSE(mpOurs->exists("nowhere.material"));
}
