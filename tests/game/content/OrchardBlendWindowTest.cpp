// The orchard's generated programs on the real renderer: the "blend" that
// the growth of blossoms and fruit drives reaches the colour drawn, whether
// the fruit stands alone or is drawn by its instanced batch, and the crown's
// program takes the overgrowth.

#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

const char* const kBlendGroup = "OrchardBlend";
const Ogre::ColourValue kBlendSky(0.0f, 0.0f, 1.0f);

/// The pass the growth drives: the best technique's first.
Ogre::Pass* growthPass(const Ogre::MaterialPtr& material)
{
    material->load();
    Ogre::Technique* technique = material->getBestTechnique();
    return technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
}

/** The real renderer with the orchard's and the instancing's generated
    programs and materials, white ambient light and no other, a camera
    looking down the z axis at a square that fills the picture. */
class OrchardBlendWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpWindow = &OrvalenTest::ogreWindow();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists(kBlendGroup))
        {
            groups.createResourceGroup(kBlendGroup);
            groups.addResourceLocation(OrvalenTest::dataDir() + "/materials", "FileSystem", kBlendGroup);
            groups.addResourceLocation(OrvalenTest::dataDir() + "/models/orchard", "FileSystem", kBlendGroup);
            groups.initialiseResourceGroup(kBlendGroup);
        }
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        mpScene->setAmbientLight(Ogre::ColourValue::White);
        Ogre::Camera* camera = mpScene->createCamera("BlendCamera");
        camera->setNearClipDistance(0.1f);
        mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 20))->attachObject(camera);
        Ogre::Viewport* viewport = mpWindow->addViewport(camera);
        viewport->setBackgroundColour(kBlendSky);
        camera->setAspectRatio(float(viewport->getActualWidth()) / viewport->getActualHeight());
        if (!Ogre::MeshManager::getSingleton().resourceExists("orchardblend_square", kBlendGroup))
        {
            Ogre::ManualObject* shape = mpScene->createManualObject();
            shape->begin("BaseWhite");
            for (int i = 0; i < 4; ++i)
            {
                shape->position(60.0f * (float(i & 1) - 0.5f), 60.0f * (float(i >> 1) - 0.5f), 0);
                shape->normal(0, 0, 1);
            }
            shape->quad(0, 1, 3, 2);
            shape->end();
            // In the materials' group: the engine's instancing finds a material in its mesh's group only.
            shape->convertToMesh("orchardblend_square", kBlendGroup);
            mpScene->destroyManualObject(shape);
        }
    }

    void TearDown() override
    {
        mpHost.reset();
        mpWindow->removeAllViewports();
        OrvalenTest::clearScenes();
    }

    /// The colour drawn in the middle of the picture.
    Ogre::ColourValue drawnColour()
    {
        const Ogre::Image image = OrvalenTest::renderWindowImage(*mpWindow);
        return image.getColourAt(mpWindow->getWidth() / 2, mpWindow->getHeight() / 2, 0);
    }

    /// Sets the growth the way the tree does and draws.
    Ogre::ColourValue drawnAtGrowth(const Ogre::MaterialPtr& material, float growth)
    {
        Ogre::Pass* pass = growthPass(material);
        EXPECT_TRUE(pass && pass->hasFragmentProgram()) << material->getName();
        if (!pass || !pass->hasFragmentProgram())
            return Ogre::ColourValue::Black;
        pass->getFragmentProgramParameters()->setNamedConstant("blend", Ogre::Vector4(growth, 0, 0, 0));
        return drawnColour();
    }

    Ogre::RenderWindow* mpWindow = nullptr;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
};

TEST_F(OrchardBlendWindow, TheGeneratedProgramsCompileAndDeclareTheBlendTheTreeSets)
{
    struct Case
    {
        const char* material;
        bool fragment;
        Ogre::GpuConstantType type;
    };
    const Case cases[] = {
        {"tree_apple_red", true, Ogre::GCT_FLOAT4},     {"tree_plum", true, Ogre::GCT_FLOAT4},
        {"tree_bloom", true, Ogre::GCT_FLOAT4},         {"tree_apple_crown", false, Ogre::GCT_FLOAT1},
        {"tree_cherry_crown", false, Ogre::GCT_FLOAT1},
    };
    for (const Case& c : cases)
    {
        const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(c.material, kBlendGroup);
        ASSERT_TRUE(material) << c.material;
        Ogre::Pass* pass = growthPass(material);
        ASSERT_NE(pass, nullptr) << c.material;
        EXPECT_EQ(pass->getParent(), material->getTechnique(0)) << c.material << ": drawn by its programs";
        const bool has = c.fragment ? pass->hasFragmentProgram() : pass->hasVertexProgram();
        ASSERT_TRUE(has) << c.material;
        const Ogre::GpuProgramPtr& program = c.fragment ? pass->getFragmentProgram() : pass->getVertexProgram();
        EXPECT_FALSE(program->hasCompileError()) << c.material;
        const Ogre::GpuProgramParametersSharedPtr params =
            c.fragment ? pass->getFragmentProgramParameters() : pass->getVertexProgramParameters();
        const Ogre::GpuConstantDefinition* blend = params->_findNamedConstantDefinition("blend", false);
        ASSERT_NE(blend, nullptr) << c.material;
        EXPECT_EQ(blend->constType, c.type) << c.material;
    }
}

TEST_F(OrchardBlendWindow, TheFruitsBlendShadesItFromUnripeToRipeAloneAndInItsBatch)
{
    // Each tree wears its own copy of the fruit's material, as the tree makes it.
    const Ogre::MaterialPtr fruit =
        Ogre::MaterialManager::getSingleton().getByName("tree_apple_red", kBlendGroup)->clone("BlendTreeFruit");
    Ogre::Entity* entity = mpScene->createEntity("BlendFruit", "orchardblend_square");
    entity->setMaterial(fruit);
    Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(entity);

    const Ogre::ColourValue unripe = drawnAtGrowth(fruit, 0.0f);
    EXPECT_GT(unripe.g, unripe.r + 0.1f) << unripe;
    const Ogre::ColourValue ripe = drawnAtGrowth(fruit, 1.0f);
    EXPECT_GT(ripe.r, ripe.g + 0.4f) << ripe;
    const Ogre::ColourValue half = drawnAtGrowth(fruit, 0.5f);
    EXPECT_GT(half.r, unripe.r) << half;
    EXPECT_LT(half.r, ripe.r) << half;

    // Batched, the fruit is drawn with the batch's copy of the material: the blend goes there.
    {
        Game::Model model(node, entity, true);
        Game::InstancedGeometryBuilder batch;
        batch.addModel(&model);
        ASSERT_TRUE(batch.build(true));
        batch.detachModels();
        ASSERT_EQ(batch.getCreatedMaterials().size(), 1u);
        const Ogre::MaterialPtr batched = batch.getCreatedMaterials().front();
        EXPECT_EQ(batched->getName(), "BlendTreeFruit/Instanced");
        EXPECT_EQ(node->getParent(), nullptr) << "the batch draws the fruit";
        const Ogre::ColourValue batchedUnripe = drawnAtGrowth(batched, 0.0f);
        EXPECT_GT(batchedUnripe.g, batchedUnripe.r + 0.1f) << batchedUnripe;
        const Ogre::ColourValue batchedRipe = drawnAtGrowth(batched, 1.0f);
        EXPECT_GT(batchedRipe.r, batchedRipe.g + 0.4f) << batchedRipe;
        batch.restoreModels();
        batch.destroyInstancedMaterials();
        model.forgetOriginal();
    }
    mpScene->destroyEntity(entity);
    Ogre::MaterialManager::getSingleton().remove(fruit);
}

} // namespace
