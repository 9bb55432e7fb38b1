/*
 * Checks that the icon resources load and have the structure the icons rely on. The IconScene
 * fixture supplies the loaded model and makeIcon(); the tests then look at the node layout, the
 * picture frames of the two job icon materials, and the materials named by the query icon mesh.
 */
#include "game/work/JobIcon.h"
#include "tests/game/work/WorkFixture.h"

#include <OgreMeshManager.h>

namespace
{

// Adds nothing to IconScene; it only gives these tests a suite name of their own.
class BundledIcons : public WorkTest::IconScene
{
};

TEST_F(BundledIcons, TheJobIconModelHasAWorkersMarkAndAKindPictureOnItsOwnNode)
{
    ASSERT_TRUE(mModel.isLoaded());
    Game::JobIcon& icon = makeIcon("JobIcon_1");
    ASSERT_NE(nullptr, icon.getWorkersEntity());
    ASSERT_NE(nullptr, icon.getIconNode());
    // The kind picture's node hangs directly below the root, and the workers' mark must sit on a
    // different node.
    EXPECT_EQ(icon.getRootNode(), icon.getIconNode()->getParentSceneNode());
    EXPECT_NE(icon.getIconNode(), icon.getWorkersEntity()->getParentSceneNode());
}

TEST_F(BundledIcons, TheJobIconMaterialsDrawTheirFramesInTheIconPass)
{
    // Free places one to four; no kind, work, rest and baby care.
    const struct
    {
        const char* material;
        const char* frameStem;
    } cases[] = {
        {"misc_jobicon_workers", "misc_jobicon_workers_"},
        {"misc_jobicon_kind", "misc_jobicon_kind_"},
    };
    for (const auto& c : cases)
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(c.material, Ogre::RGN_DEFAULT);
        ASSERT_TRUE(material) << c.material;
        Ogre::Pass* pass = material->getTechnique(0)->getPass(Game::JobIcon::kPicturePass);
        ASSERT_NE(nullptr, pass) << c.material;
        ASSERT_GE(pass->getNumTextureUnitStates(), 1u) << c.material;
        const Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
        ASSERT_EQ(4u, unit->getNumFrames()) << c.material;
        for (unsigned frame = 0; frame < 4; ++frame)
        {
            const std::string file = std::string(c.frameStem) + std::to_string(frame) + ".dds";
            // Frame order counts, because a frame is picked by number: frame 2 of the kind
            // material must be misc_jobicon_kind_2.dds. The file is looked up as well, since a
            // material can name a texture that does not exist.
            EXPECT_EQ(file, unit->getFrameTextureName(frame));
            EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceExists(Ogre::RGN_DEFAULT, file)) << file;
        }
    }
}

TEST_F(BundledIcons, TheQueryIconMeshLoadsWithItsMaterials)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(Game::QueryIcon::kMeshFile, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(mesh);
    ASSERT_GE(mesh->getNumSubMeshes(), 1u);
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i)
    {
        // A submesh stores just the name of its material, so a mesh that loads does not prove the
        // material is there.
        const std::string& name = mesh->getSubMesh(i)->getMaterialName();
        EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT)) << name;
    }
}

} // namespace
