/*
 * Runs the cloud shadows against real ground shaders in an open render window, using the bundled
 * terrain, materials and environment definitions. Naming the clouds makes the shadow object
 * collect the materials and shader parameters of the terrain and of things on its tiles; update
 * then moves an offset and writes it into those parameters while enabled. The tests read the
 * result back from Ogre's passes and constants. A collected set stays as it is until reset, so
 * changing textures takes a reset followed by a new name.
 */
#include "game/terrain/Environment.h"

#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <memory>
#include <set>
#include <string>

namespace
{

/** The window's engine with the bundled ground programs and the bundled
    farm's materials and terrain, in a fresh scene with a camera. */
class CloudsWindow : public ::testing::Test
{
protected:
    // A resource group of its own keeps these materials and meshes apart from what other tests
    // load.
    static constexpr const char* kGroup = "CloudsWindow";

    void SetUp() override
    {
        // Called for its effect: the engine must be running before its resource managers are used,
        // and compiling shaders needs the window's render context.
        OrvalenTest::ogreWindow();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // Resource groups belong to the engine and outlive a single test, so the locations are
        // added and their scripts parsed for the first test only. Parsing them again would define
        // the same materials twice.
        if (!groups.resourceGroupExists(kGroup))
        {
            groups.addResourceLocation(OrvalenTest::dataDir() + "/materials", "FileSystem", kGroup);
            groups.addResourceLocation(OrvalenTest::dataDir() + "/models/farms/meadow", "FileSystem", kGroup);
            groups.initialiseResourceGroup(kGroup);
        }
        mScene = OrvalenTest::createTestScene();
        mHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mTerrain.reset(new Game::Terrain);
        Ogre::Entity* ground = mScene->createEntity("ground", "meadow_terrain.mesh", kGroup);
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(ground);
        // The terrain has to know its ground entity before clouds are named, since the ground
        // materials are collected through the terrain.
        mTerrain->setTerrainEntity(ground);
        mDefinitions.loadDefinitions(OrvalenTest::dataDir() + "/");
    }
    void TearDown() override
    {
        // The terrain refers to the ground entity and field set nodes in the scene, so it goes
        // first and the scenes last.
        mTerrain.reset();
        mHost.reset();
        OrvalenTest::clearScenes();
    }

    /// The four floats of "cloudparams" in the parameters.
    static Ogre::Vector4 cloudParams(const Ogre::GpuProgramParametersSharedPtr& parameters)
    {
        const Ogre::GpuConstantDefinition* constant = parameters->_findNamedConstantDefinition("cloudparams");
        EXPECT_NE(constant, nullptr);
        // The expectation above records the failure but does not leave the function, and a fatal
        // assertion is not possible in a function that returns a value. Returning zeros avoids
        // following a null pointer.
        if (!constant)
            return Ogre::Vector4::ZERO;
        // The physical index is the place of the constant's first float in the parameters' float
        // buffer; the four values follow one another from there.
        const float* values = parameters->getFloatPointer(constant->physicalIndex);
        return Ogre::Vector4(values[0], values[1], values[2], values[3]);
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mHost;
    std::unique_ptr<Game::Terrain> mTerrain;
    Game::EnvironmentDefinitions mDefinitions;
};

TEST_F(CloudsWindow, TheGroundsProgramsCompileAndTakeTheCloudTexture)
{
    Game::ShaderCloudsShadow clouds(&mDefinitions, mTerrain.get());
    clouds.setCloudsName("rainy");
    // Grass, paths and the field sets' wild ground: three materials drawn by the ground's program.
    EXPECT_EQ(clouds.getParameterSets().size(), 3u);
    EXPECT_EQ(clouds.getMaterials().size(), 3u);
    for (const auto& entry : clouds.getMaterials())
    {
        Ogre::Pass* pass = entry.second->getBestTechnique()->getPass(0);
        // Asserted because the next lines use the programs; a pass without one has none to ask for
        // compile errors.
        ASSERT_TRUE(pass->hasVertexProgram()) << entry.first;
        EXPECT_FALSE(pass->getVertexProgram()->hasCompileError()) << entry.first;
        EXPECT_FALSE(pass->getFragmentProgram()->hasCompileError()) << entry.first;
        const Ogre::TextureUnitState* unit = pass->getTextureUnitState("cloud");
        ASSERT_NE(unit, nullptr) << entry.first;
        EXPECT_EQ(unit->getTextureName(), mDefinitions.getCloudsInfo("rainy")->texture) << entry.first;
        // The offset grows as the clouds drift, so the texture must repeat; with clamping, its
        // edge would be smeared over the ground.
        EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_WRAP);
    }

    // Other clouds reach the collected materials only after a reset.
    clouds.setCloudsName("sunny");
    const std::string sunny = mDefinitions.getCloudsInfo("sunny")->texture;
    // A copy of the shared pointer, so the material can still be examined after the reset has
    // emptied the collection.
    const Ogre::MaterialPtr grass = clouds.getMaterials().at("meadow_terrain_grass");
    // The new name changes the settings, while the pass keeps the texture of "rainy". This check
    // relies on the two bundled clouds naming different textures.
    EXPECT_NE(grass->getBestTechnique()->getPass(0)->getTextureUnitState("cloud")->getTextureName(), sunny);
    clouds.reset();
    EXPECT_TRUE(clouds.getParameterSets().empty());
    clouds.setCloudsName("sunny");
    EXPECT_EQ(grass->getBestTechnique()->getPass(0)->getTextureUnitState("cloud")->getTextureName(), sunny);
}

TEST_F(CloudsWindow, CloudsScrollTheShaderConstantWhileEnabled)
{
    Game::ShaderCloudsShadow clouds(&mDefinitions, mTerrain.get());
    clouds.setCloudsName("cloudy");
    ASSERT_FALSE(clouds.getParameterSets().empty());
    const float size = mDefinitions.getCloudsInfo("cloudy")->textureWorldSize;
    // Copied out as a value, so later writes to the constant do not change it.
    const Ogre::Vector4 before = cloudParams(clouds.getParameterSets().front());

    clouds.update(1.0f);
    EXPECT_EQ(cloudParams(clouds.getParameterSets().front()), before) << "disabled clouds write nothing";

    clouds.setEnabled(true);
    // Three frames of 0.5 s add up to 1.5 s. The offset must be the sum of the steps, so its
    // length is 1.5 times the speed, not the 0.5 times of a single frame.
    for (int frame = 0; frame < 3; ++frame)
        clouds.update(0.5f);
    const Ogre::Vector2 offset = clouds.getOffset();
    EXPECT_NEAR(offset.length(), 1.5f * mDefinitions.getCloudsInfo("cloudy")->speed, 1e-4f);
    // Every collected set has to be written, or parts of the ground would show the clouds in
    // different places. The constant holds the offset in x and y, the world size of the texture in
    // z and 0 in w.
    for (const Ogre::GpuProgramParametersSharedPtr& parameters : clouds.getParameterSets())
    {
        const Ogre::Vector4 written = cloudParams(parameters);
        EXPECT_FLOAT_EQ(written.x, offset.x);
        EXPECT_FLOAT_EQ(written.y, offset.y);
        EXPECT_FLOAT_EQ(written.z, size);
        EXPECT_FLOAT_EQ(written.w, 0.0f);
    }

    // Disabled, the clouds stand where they are and the constants keep their last values.
    clouds.setEnabled(false);
    clouds.update(1.0f);
    EXPECT_EQ(clouds.getOffset(), offset);
    EXPECT_FLOAT_EQ(cloudParams(clouds.getParameterSets().front()).x, offset.x);

    // A frame draws the ground with the scrolled clouds.
    Ogre::Camera* camera = mScene->createCamera("clouds");
    camera->setNearClipDistance(0.5f);
    Ogre::SceneNode* eye = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(48.0f, 40.0f, 120.0f));
    eye->attachObject(camera);
    // From 40 above the ground and 72 behind the target, the camera looks down at the terrain.
    // Nothing is compared afterwards: the frame has to be drawn without an exception.
    eye->lookAt(Ogre::Vector3(48.0f, 0.0f, 48.0f), Ogre::Node::TS_WORLD);
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    Ogre::Viewport* viewport = window.addViewport(camera);
    window.update();
    // The window is shared by the tests and outlives this camera, so a viewport left behind would
    // point to a camera that TearDown destroys with the scene.
    window.removeViewport(viewport->getZOrder());
}

TEST_F(CloudsWindow, ThingsStandingOnTheTilesTakeTheCloudsToo)
{
    // A tile with one thing drawn by the ground's program on its own node and one on a child node.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const Ogre::MaterialPtr grass = materials.getByName("meadow_terrain_grass", kGroup);
    ASSERT_TRUE(grass);
    // Each thing gets a clone under its own name, so the keys of the collected map tell which of
    // the two was found.
    grass->clone("clouds_on_tile");
    grass->clone("clouds_below_tile");
    Ogre::SceneNode* setNode = mScene->getRootSceneNode()->createChildSceneNode("fieldset1");
    Ogre::SceneNode* tileNode = setNode->createChildSceneNode("fs1_field00");
    // The field set is handed to the terrain and the tile to the field set; the test deletes
    // neither of them itself.
    Game::FieldSet* fieldSet = new Game::FieldSet(setNode, 1);
    fieldSet->addTile(new Game::Tile(tileNode, 0, 0));
    mTerrain->addFieldSet(fieldSet);
    Ogre::Entity* onTile = mScene->createEntity("onTile", "misc_laborersign.mesh", kGroup);
    onTile->setMaterialName("clouds_on_tile", kGroup);
    tileNode->attachObject(onTile);
    Ogre::Entity* plain = mScene->createEntity("plain", "meadow_bush.mesh", kGroup);
    tileNode->attachObject(plain);
    Ogre::Entity* below = mScene->createEntity("below", "misc_laborersign.mesh", kGroup);
    below->setMaterialName("clouds_below_tile", kGroup);
    // The extra node puts this thing one level below the tile. Collecting looks at objects
    // attached to the tile's node itself and does not go down to its children.
    tileNode->createChildSceneNode()->attachObject(below);

    Game::ShaderCloudsShadow clouds(&mDefinitions, mTerrain.get());
    clouds.setCloudsName("spring");
    const std::map<std::string, Ogre::MaterialPtr>& collected = clouds.getMaterials();
    EXPECT_TRUE(collected.count("clouds_on_tile"));
    EXPECT_FALSE(collected.count("clouds_below_tile"));
    // The terrain's three and the one on the tile; the plain bush has no program to take them.
    EXPECT_EQ(clouds.getParameterSets().size(), 4u);
    // Being in the map is not enough: the clone's own pass must have received the cloud texture as
    // well.
    EXPECT_EQ(materials.getByName("clouds_on_tile")
                  ->getBestTechnique()
                  ->getPass(0)
                  ->getTextureUnitState("cloud")
                  ->getTextureName(),
              mDefinitions.getCloudsInfo("spring")->texture);
}

} // namespace
