/*
 * Switches an entity's highlight on and off in a real render window and checks the materials,
 * passes and names the engine then holds. Each test puts two-part planes into a fresh scene, hands
 * them to a TestEntity and calls setHighlighted(); the host's hub is stepped by hand with
 * updateAnimables() to drive the pulse. Materials and textures belong to the engine's global
 * managers, not to the scene, so one test can find what another left. The entity is a local of the
 * test and is gone before TearDown() clears the scene.
 */
#include "game/entity/ActiveEntity.h"

#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <cmath>
#include <memory>

using namespace Game;
using EntityTest::TestEntity;

namespace
{

/// The window's engine with the bundled highlight programs and a fresh scene.
class ActiveEntityWindow : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { OrvalenTest::releaseSystemGroup(); }
    void SetUp() override
    {
        OrvalenTest::ogreWindow();
        OrvalenTest::useSystemGroup();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        // The wood the materials name, made here: a texture that cannot load is drawn with the engine's "Warning".
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        // The texture may still be there from an earlier test, and making a second one of the same
        // name in the group would be an error.
        if (!textures.resourceExists("wood.png"))
            textures.createManual("wood.png", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                                  Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    }
    void TearDown() override
    {
        // The host was built on mScene, so it goes before the scene does.
        mpHost.reset();
        OrvalenTest::clearScenes();
    }

    /// Draws the scene once through a camera before the planes.
    void renderOnce()
    {
        // The check is that a frame can be drawn without an exception; no pixels are read back.
        // Call this once per test: camera names are unique within a scene, so a second "camera"
        // would throw.
        Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
        Ogre::Camera* camera = mScene->createCamera("camera");
        mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 5))->attachObject(camera);
        // The engine's default near distance is 100, which would cut away what stands near the
        // origin, five units from the camera.
        camera->setNearClipDistance(0.1f);
        window.addViewport(camera);
        EXPECT_NO_THROW(Ogre::Root::getSingleton().renderOneFrame());
        // The viewport refers to a camera of this test's scene, and the window outlives that
        // scene.
        window.removeAllViewports();
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
};

bool materialExists(const std::string& name)
{
    return Ogre::MaterialManager::getSingleton().resourceExists(name);
}

} // namespace

TEST_F(ActiveEntityWindow, HighlightClonesPulsesAndLeavesNothingBehind)
{
    if (!materialExists("Wood"))
        EntityTest::makeMaterial("Wood", "main", true);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "wood");
    planes->setMaterialName("Wood");
    // Uses up the numbers 0 to 16, so that the two clones made below end in 17 and 18.
    for (int i = 0; i < 17; ++i)
        mpHost->getUniqueName();

    TestEntity entity;
    entity.addEntity(planes);
    entity.setHighlighted(true, false);
    ASSERT_TRUE(entity.isHighlighted());
    EXPECT_EQ(entity.hooks, 1);
    ASSERT_EQ(entity.getHighlightMaterials().size(), 2u);
    EXPECT_EQ(entity.getHighlightMaterials()[0]->getName(), "_clone_Wood17");
    EXPECT_EQ(entity.getHighlightMaterials()[1]->getName(), "_clone_Wood18");
    EXPECT_EQ(planes->getSubEntity(0)->getMaterialName(), "_clone_Wood17");
    EXPECT_EQ(planes->getSubEntity(1)->getMaterialName(), "_clone_Wood18");
    ASSERT_EQ(entity.getHighlightPasses().size(), 2u);
    // Points into the first clone, so it may be read only until the highlight is switched off
    // below.
    const Ogre::Pass* pass = entity.getHighlightPasses()[0];
    EXPECT_EQ(pass->getName(), "highlight");
    EXPECT_EQ(pass->getParent()->getParent()->getName(), "_clone_Wood17");
    EXPECT_EQ(pass->getVertexProgramName(), "Highlight/ExtrudeVP");
    EXPECT_EQ(pass->getFragmentProgramName(), "Highlight/ExtrudeFP");
    // Source alpha and one add the pass to what is already drawn, weighted by its alpha. At alpha
    // 0, where the pulse starts, it adds nothing.
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE);
    EXPECT_EQ(pass->getAlphaRejectFunction(), Ogre::CMPF_GREATER);
    EXPECT_EQ(pass->getAlphaRejectValue(), 50);
    ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "wood.png");
    EXPECT_EQ(pass->getDiffuse().a, 0.0f);
    // The original keeps only its own pass.
    EXPECT_EQ(Ogre::MaterialManager::getSingleton().getByName("Wood")->getTechnique(0)->getNumPasses(), 1u);

    // The hub drives the pulse: 0.21 + 0.15 sin(pi t), back to 0 after passing 1.
    mpHost->hub().updateAnimables(0.25f);
    EXPECT_NEAR(pass->getDiffuse().a, 0.21f + 0.15f * std::sin(Ogre::Math::PI * 0.25f), 1e-5f);
    for (int i = 0; i < 4; ++i)
        mpHost->hub().updateAnimables(0.25f);
    // Five steps of 0.25 give 1.25: the time is exactly 1 after the fourth, which does not yet
    // count as past 1. The sixth step finds 1.25 and sets the time to 0 instead of adding to it,
    // so the alpha is 0.21 + 0.15 sin(0) = 0.21.
    EXPECT_NEAR(entity.getPulseTime(), 1.25f, 1e-5f);
    mpHost->hub().updateAnimables(0.25f);
    EXPECT_EQ(entity.getPulseTime(), 0.0f);
    EXPECT_NEAR(pass->getDiffuse().a, 0.21f, 1e-5f);

    // The scene renders with the highlight on.
    renderOnce();

    entity.setHighlighted(false, false);
    EXPECT_FALSE(entity.isHighlighted());
    EXPECT_EQ(entity.hooks, 2);
    EXPECT_FALSE(materialExists("_clone_Wood17"));
    EXPECT_FALSE(materialExists("_clone_Wood18"));
    EXPECT_EQ(planes->getSubEntity(0)->getMaterialName(), "Wood");
    EXPECT_EQ(planes->getSubEntity(1)->getMaterialName(), "Wood");
    EXPECT_TRUE(entity.getHighlightPasses().empty());
    const float before = entity.getPulseTime();
    // With the highlight off, the hub's step must leave the pulse time where it stood.
    mpHost->hub().updateAnimables(0.25f);
    EXPECT_EQ(entity.getPulseTime(), before);
}

TEST_F(ActiveEntityWindow, AMeshWithoutATextureIsHighlightedWithoutOne)
{
    // Its highlight once took a texture unit with no texture, which the engine drew with its "Warning" stand-in.
    Ogre::MaterialPtr plain = EntityTest::makeMaterial("Plaster", "main", true);
    plain->getTechnique(0)->getPass(0)->removeAllTextureUnitStates();
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "plaster");
    planes->setMaterialName("Plaster");
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    ASSERT_FALSE(textures.resourceExists("Warning"));

    TestEntity entity;
    entity.addEntity(planes);
    entity.setHighlighted(true, false);
    ASSERT_EQ(entity.getHighlightPasses().size(), 2u);
    for (const Ogre::Pass* pass : entity.getHighlightPasses())
    {
        EXPECT_EQ(pass->getFragmentProgramName(), "Highlight/ExtrudePlainFP");
        EXPECT_EQ(pass->getNumTextureUnitStates(), 0u);
    }
    renderOnce();
    EXPECT_FALSE(textures.resourceExists("Warning"));
    entity.setHighlighted(false, false);
    Ogre::MaterialManager::getSingleton().remove(plain);
}

TEST_F(ActiveEntityWindow, DestroyedWhileOnRemovesItsClones)
{
    if (!materialExists("Wood"))
        EntityTest::makeMaterial("Wood", "main", true);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "wood2");
    planes->setMaterialName("Wood");
    // A copy of the name, since both the entity and the clone are gone when it is looked up again.
    std::string cloneName;
    {
        TestEntity entity;
        entity.addEntity(planes);
        entity.setHighlighted(true, true);
        ASSERT_FALSE(entity.getHighlightMaterials().empty());
        cloneName = entity.getHighlightMaterials()[0]->getName();
        EXPECT_TRUE(materialExists(cloneName));
    }
    EXPECT_FALSE(materialExists(cloneName));
    // The hub no longer reaches the destroyed entity.
    mpHost->hub().updateAnimables(0.1f);
}

TEST_F(ActiveEntityWindow, SharedMaterialsGetAndLoseTheirHighlightPass)
{
    if (!materialExists("Wood"))
        EntityTest::makeMaterial("Wood", "main", true);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "wood3");
    planes->setMaterialName("Wood");
    Ogre::Technique* technique = Ogre::MaterialManager::getSingleton().getByName("Wood")->getTechnique(0);

    TestEntity entity;
    entity.shared = true;
    entity.addEntity(planes);
    entity.setHighlighted(true, true);
    EXPECT_EQ(entity.getHighlightMaterials().size(), 2u);
    // Both halves name the same "Wood", and each adds a pass of its own to it: 1 + 2 = 3.
    // Switching off must take away both, or a pass would stay on a material that other entities
    // use.
    EXPECT_EQ(technique->getNumPasses(), 3u);
    EXPECT_EQ(planes->getSubEntity(0)->getMaterialName(), "Wood");
    entity.setHighlighted(false, true);
    EXPECT_EQ(technique->getNumPasses(), 1u);
    EXPECT_EQ(technique->getPass(0)->getName(), "main");
}
