/*
 * Checks that a plain atlas file becomes an engine texture which stays unloaded until it is used
 * and then holds the file's own pixels. The fixture opens a resource group over the interface's
 * atlases and drops it after each test. One test follows an atlas from adoption through loading to
 * a byte comparison; the other looks up a plain and a compressed copy through FolderArchive.
 * Ogre's managers are shared by the whole process, so the tests remove their textures by hand.
 */
#include "game/core/FolderArchive.h"
#include "gui/AtlasTexture.h"
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreHardwarePixelBuffer.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const char* const kAtlasGroup = "AtlasTextureTest";
const char* const kAtlasFile = "gallery.dds";

class AtlasTextureWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helper runs first so that the engine singletons asked for next exist.
        OrvalenTest::ogreWindow();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup(kAtlasGroup);
        groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/interface", "FileSystem", kAtlasGroup);
    }

    void TearDown() override { Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(kAtlasGroup); }
};

} // namespace

TEST_F(AtlasTextureWindowTest, AnAdoptedAtlasHoldsTheFilesTopLevelOnceDrawn)
{
    ASSERT_TRUE(VelGui::adoptAtlasTexture(kAtlasFile));
    // Made once: the second layer of the same atlas finds it there.
    EXPECT_FALSE(VelGui::adoptAtlasTexture(kAtlasFile));
    // False stands both for a texture that is already there and for a file that is not found.
    EXPECT_FALSE(VelGui::adoptAtlasTexture("no_such_atlas.dds"));

    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(kAtlasFile, kAtlasGroup);
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->isLoaded());
    texture->load();
    ASSERT_EQ(texture->getWidth(), 256u);
    ASSERT_EQ(texture->getHeight(), 256u);
    // Ogre counts the levels below the top one, so 0 means the top level alone.
    EXPECT_EQ(texture->getNumMipmaps(), 0u);

    std::string file;
    std::string problem;
    ASSERT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/ui/interface/" + kAtlasFile, file, problem)) << problem;
    std::vector<unsigned char> pixels(256 * 256 * 4);
    // The generator writes the atlases red first, as the texture keeps them.
    const Ogre::PixelBox box(256, 256, 1, Ogre::PF_A8B8G8R8, pixels.data());
    texture->getBuffer()->blitToMemory(box);
    // A DDS file opens with a 4-byte magic and a 124-byte header, so the pixels start at 128; the
    // file must hold at least 128 + 262144 bytes here.
    EXPECT_EQ(std::memcmp(pixels.data(), file.data() + 128, pixels.size()), 0);
    Ogre::TextureManager::getSingleton().remove(kAtlasFile, kAtlasGroup);
}

TEST_F(AtlasTextureWindowTest, OnlyAPlainFileInAFolderIsAdoptedAndFoundThere)
{
    FolderArchive::registerFactory();
    const std::string folder = OrvalenTest::makeTempDir("atlastexture");
    std::string file;
    std::string problem;
    ASSERT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/ui/interface/" + kAtlasFile, file, problem)) << problem;
    std::ofstream(folder + "/listed.dds", std::ios::binary) << file;
    // Compressed, as far as its header says: the engine's to read.
    file[80] = 0x04;
    // Only the low byte of the header's pixel format flags changes, to the FourCC flag; the pixels
    // stay as they were.
    std::ofstream(folder + "/compressed.dds", std::ios::binary) << file;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const char* const group = "AtlasTextureListed";
    groups.createResourceGroup(group);
    groups.addResourceLocation(folder, FolderArchive::kType, group);

    EXPECT_EQ(FolderArchive::findFileOnDisk(group, "listed.dds"), folder + "/listed.dds");
    EXPECT_EQ(FolderArchive::findFileOnDisk(group, "missing.dds"), "");
    EXPECT_EQ(FolderArchive::findFileOnDisk("NoSuchGroup", "listed.dds"), "");
    EXPECT_TRUE(VelGui::adoptAtlasTexture("listed.dds"));
    EXPECT_FALSE(VelGui::adoptAtlasTexture("compressed.dds"));
    // A refusal must leave no texture under that name, or the engine's own loading would find it
    // taken.
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("compressed.dds", group));

    Ogre::TextureManager::getSingleton().remove("listed.dds", group);
    groups.destroyResourceGroup(group);
    std::filesystem::remove_all(folder);
}
