/*
 * Draws instanced batches in a real window and judges them by the share of pixels of a given
 * colour and by the flags and materials reported. The fixture sets up a camera, white ambient
 * light and a red square mesh, from which most tests make models on nodes of their own. A test
 * hands its models to a builder, builds, and detaches the originals so that the batch takes their
 * place. The resource group, red material and mesh outlive a test and are made on first use, while
 * models, host, viewport and scene are set up anew for each one.
 */
#include "game/present/InstanceManagerGeometry.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"

#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <OgreInstanceBatch.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// With 25 columns the 500 copies fill 20 whole rows.
const int kCopies = 500;
const int kColumns = 25;
// Blue without any red, so the sky never counts in redShare.
const Ogre::ColourValue kBatchSky(0.0f, 0.0f, 1.0f);

/** The real renderer with the game's instancing program and material, a
    camera looking down the z axis at the origin, and a red square mesh. */
class GeometryBatchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpWindow = &OrvalenTest::ogreWindow();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // TearDown leaves the group in place, and Ogre refuses to create the same group twice, so
        // later tests skip this block.
        if (!groups.resourceGroupExists(kGroup))
        {
            groups.createResourceGroup(kGroup);
            groups.addResourceLocation(OrvalenTest::dataDir() + "/materials", "FileSystem", kGroup);
            groups.initialiseResourceGroup(kGroup);
        }
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        // White ambient light times the material's red ambient gives full red, so the squares need
        // no light source and their colour does not depend on an angle.
        mpScene->setAmbientLight(Ogre::ColourValue::White);
        Ogre::Camera* camera = mpScene->createCamera("BatchCamera");
        camera->setNearClipDistance(0.1f);
        // An Ogre camera looks down the negative z axis of its node, so from z = 20 it faces the
        // squares at z = 0 without being turned.
        mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 20))->attachObject(camera);
        Ogre::Viewport* viewport = mpWindow->addViewport(camera);
        viewport->setBackgroundColour(kBatchSky);
        // Without the cast the integer division would cut the ratio of an 800 by 600 window to 1.
        camera->setAspectRatio(float(viewport->getActualWidth()) / viewport->getActualHeight());

        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (!materials.resourceExists("BatchWindowRed"))
        {
            Ogre::Pass* pass = materials.create("BatchWindowRed", Ogre::RGN_DEFAULT)->getTechnique(0)->getPass(0);
            pass->setAmbient(1, 0, 0);
            pass->setDiffuse(1, 0, 0, 1);
            // Drawn from both sides, so the winding of the square cannot make it vanish.
            pass->setCullingMode(Ogre::CULL_NONE);
        }
        if (!Ogre::MeshManager::getSingleton().resourceExists("batchwindow_square"))
        {
            Ogre::ManualObject* shape = mpScene->createManualObject();
            shape->begin("BatchWindowRed");
            for (int i = 0; i < 4; ++i)
            {
                // The low bit of i picks x and the next bit y: 0 gives (-0.5, -0.5), 1 gives (0.5,
                // -0.5), 2 gives (-0.5, 0.5) and 3 gives (0.5, 0.5).
                shape->position(float(i & 1) - 0.5f, float(i >> 1) - 0.5f, 0);
                shape->normal(0, 0, 1);
            }
            // Corner 3 comes before corner 2 to walk round the edge; the order 0, 1, 2, 3 would
            // cross over itself.
            shape->quad(0, 1, 3, 2);
            shape->end();
            // The mesh is a resource of its own, so the manual object can go at once and later
            // scenes can still use the mesh by its name.
            shape->convertToMesh("batchwindow_square");
            mpScene->destroyManualObject(shape);
        }
    }

    // Goes from the users to what they use: the models refer to nodes and entities of the scene
    // and the viewport to its camera, so both are dropped before the scenes are cleared.
    void TearDown() override
    {
        mModels.clear();
        mpHost.reset();
        mpWindow->removeAllViewports();
        OrvalenTest::clearScenes();
    }

    /// The share of the picture's pixels that are mostly red, after one frame.
    float redShare()
    {
        // An even blend of square and sky, (0.5, 0, 0.5), fails both comparisons and is not
        // counted.
        return share([](const Ogre::ColourValue& pixel) { return pixel.r > 0.5f && pixel.b < 0.5f; });
    }

    /// The share of the picture's pixels that pass the test, after one frame.
    float share(const std::function<bool(const Ogre::ColourValue&)>& test)
    {
        // Each call renders a new frame, so a change made just before it is already in the picture
        // that is counted.
        const Ogre::Image image = OrvalenTest::renderWindowImage(*mpWindow);
        // Counts the pixels that pass whichever test was given, not just red ones.
        int red = 0;
        for (size_t y = 0; y < image.getHeight(); ++y)
        {
            for (size_t x = 0; x < image.getWidth(); ++x)
            {
                red += test(image.getColourAt(x, y, 0)) ? 1 : 0;
            }
        }
        return float(red) / float(image.getWidth() * image.getHeight());
    }

    static constexpr const char* kGroup = "BatchWindow";
    Ogre::RenderWindow* mpWindow = nullptr;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    // Held through pointers, so the addresses handed to a builder stay good while the vector
    // grows.
    std::vector<std::unique_ptr<Game::Model>> mModels;
};

// Takes the picture of the plain models as the measure and holds the later stages against it:
// built, detached, moved away and back, hidden, and restored.
TEST_F(GeometryBatchWindow, FiveHundredInstancedCopiesAreDrawnAndMoveWithTheirModels)
{
    // A wall of small squares, each a model on its own node.
    Game::InstancedGeometryBuilder builder;
    for (int i = 0; i < kCopies; ++i)
    {
        // Copy 0 stands at (-6, -5), copy 26 at (-5.5, -4.5) and copy 499 at (6, 4.5). At a scale
        // of 0.4 and a spacing of 0.5, a gap of 0.1 stays between neighbours.
        const Ogre::Vector3 place(float(i % kColumns) * 0.5f - 6.0f, float(i / kColumns) * 0.5f - 5.0f, 0);
        Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode(place);
        node->setScale(0.4f, 0.4f, 0.4f);
        Ogre::Entity* entity = mpScene->createEntity("batchwindow_square");
        node->attachObject(entity);
        mModels.emplace_back(new Game::Model(node, entity, false));
        builder.addModel(mModels.back().get());
    }
    const float standing = redShare();
    ASSERT_GT(standing, 0.1f) << "the models themselves are drawn";

    // Passing true keeps the original entities, which restoreModels needs further down.
    ASSERT_TRUE(builder.build(true));
    EXPECT_NEAR(redShare(), standing, 0.01f) << "the built batch stays hidden";
    builder.detachModels();
    for (const std::unique_ptr<Game::Model>& model : mModels)
    {
        ASSERT_FALSE(model->getRootNode()->isInSceneGraph());
        ASSERT_TRUE(model->isInstanced());
    }
    const auto& geometry = static_cast<const Game::InstanceManagerGeometry&>(builder.getGeometry());
    const std::vector<Ogre::InstanceBatch*> batches = geometry.getBatches();
    // Division rounded up, since the last batch may be partly filled: if a batch held 80 copies,
    // 579 / 80 would give 7.
    EXPECT_EQ(batches.size(), (kCopies + Game::InstanceManagerGeometry::kInstancesPerBatch - 1) /
                                  Game::InstanceManagerGeometry::kInstancesPerBatch);
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches[0]->getMaterial()->getName(), "BatchWindowRed/Instanced");
    EXPECT_EQ(batches[0]->getMaterial()->getBestTechnique()->getPass(0)->getVertexProgramName(), "Instancing");
    // The tolerance is a twentieth of the first share: had the models covered 0.4 of the picture,
    // the batch would have to cover between 0.38 and 0.42.
    EXPECT_NEAR(redShare(), standing, standing * 0.05f) << "the batch draws what the models drew";

    // The models move their copies: off to the side, the wall is gone; back, it returns.
    for (const std::unique_ptr<Game::Model>& model : mModels)
        model->setPosition(model->getPosition() + Ogre::Vector3(100, 0, 0));
    // The models' nodes are out of the scene graph by now, so the picture can change only if
    // setPosition reaches the copies.
    EXPECT_LT(redShare(), 0.001f);
    for (const std::unique_ptr<Game::Model>& model : mModels)
        model->setPosition(model->getPosition() - Ogre::Vector3(100, 0, 0));
    EXPECT_NEAR(redShare(), standing, standing * 0.05f);

    // The originals are still detached, so hiding the batch must leave no red at all.
    builder.setVisible(false);
    EXPECT_LT(redShare(), 0.001f);
    // With the batch hidden above, the red that comes back here is that of the models themselves.
    builder.restoreModels();
    EXPECT_NEAR(redShare(), standing, 0.01f) << "the models stand again in their own materials";
    EXPECT_EQ(mModels[0]->getEntities()[0]->getSubEntity(0)->getMaterialName(), "BatchWindowRed");
}

// Having an instanced variant by name is not enough: the builder must leave a model out when that
// variant cannot place copies, and still batch the others.
TEST_F(GeometryBatchWindow, AModelWhoseProgramCannotPlaceCopiesStaysAsItIs)
{
    // An instanced variant of the program without the copies' world matrices.
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    // The second name is the first with "/Instancing" added, the form in which a program's own
    // instanced variant is found.
    for (const char* name : {"BatchUnplaced", "BatchUnplaced/Instancing"})
    {
        if (programs.resourceExists(name))
            continue;
        Ogre::HighLevelGpuProgramPtr program =
            programs.createProgram(name, Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_VERTEX_PROGRAM);
        // ftransform knows only the fixed matrices, so all copies drawn by one call would land in
        // the same place.
        program->setSource("#version 120\nvoid main()\n{\n    gl_Position = ftransform();\n}\n");
        program->load();
    }
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("BatchUnplacedRed", Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setVertexProgram("BatchUnplaced");

    Game::InstancedGeometryBuilder builder;
    std::vector<Game::Model*> models;
    // The red square can be batched and lets the build succeed; the second model shows that a
    // refusal stays with the model concerned.
    for (const char* materialName : {"BatchWindowRed", "BatchUnplacedRed"})
    {
        Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode();
        Ogre::Entity* entity = mpScene->createEntity("batchwindow_square");
        entity->setMaterialName(materialName);
        node->attachObject(entity);
        mModels.emplace_back(new Game::Model(node, entity, false));
        models.push_back(mModels.back().get());
        builder.addModel(models.back());
    }
    ASSERT_TRUE(builder.build(true));
    // Takes out the batched model alone; the refused one must stay in the scene to draw itself.
    builder.detachModels();
    EXPECT_TRUE(models[0]->isInstanced());
    EXPECT_FALSE(models[1]->isInstanced());
    EXPECT_TRUE(models[1]->getRootNode()->isInSceneGraph());
    EXPECT_EQ(models[1]->getEntities()[0]->getSubEntity(0)->getMaterialName(), "BatchUnplacedRed");
    builder.restoreModels();
}

// Building with false releases the entities, so from then on the models can get their animation
// states only from their copies.
TEST_F(GeometryBatchWindow, EachFigureBatchedForGoodKeepsAnimationStatesOfItsOwn)
{
    OrvalenTest::useGeneratedModels();
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
    Game::InstancedGeometryBuilder builder;
    std::vector<Game::Model*> models;
    for (int i = 0; i < 2; ++i)
    {
        Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(float(i), -1, 0));
        Ogre::Entity* entity = mpScene->createEntity("character_man1.mesh");
        node->attachObject(entity);
        mModels.emplace_back(new Game::Model(node, entity, false));
        models.push_back(mModels.back().get());
        builder.addModel(models.back());
    }
    ASSERT_TRUE(builder.build(false));
    for (const Game::Model* model : models)
    {
        EXPECT_TRUE(model->isInstanced());
        EXPECT_TRUE(model->getEntities().empty()) << "its own entity is released";
    }
    Ogre::AnimationState* first = models[0]->getAnimationState("walk");
    Ogre::AnimationState* second = models[1]->getAnimationState("walk");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Changing the first state and finding the second untouched shows that the copies do not share
    // one set, which two different pointers alone would not prove.
    first->setEnabled(true);
    first->setTimePosition(0.5f);
    EXPECT_EQ(second->getTimePosition(), 0.0f);
    EXPECT_FALSE(second->getEnabled());
    models[1]->setPosition(Ogre::Vector3(-2, -1, 0));
    EXPECT_EQ(models[1]->getPosition(), Ogre::Vector3(-2, -1, 0));
    // The sky is (0, 0, 1), and the margins of 0.1 leave room for rounding: a pixel counts once it
    // has lost blue or gained red.
    const auto notSky = [](const Ogre::ColourValue& pixel) { return pixel.b < 0.9f || pixel.r > 0.1f; };
    // The entities are gone and the batch is still hidden, so the whole picture must be sky.
    EXPECT_EQ(share(notSky), 0.0f) << "the built batch waits for the detach";
    builder.detachModels();
    EXPECT_GT(share(notSky), 0.001f) << "the copies are drawn";
}

// Checks the choice of program for both cases: one with an instanced variant of its own, and one
// that falls back to the shared "Instancing".
TEST_F(GeometryBatchWindow, InstancedVariantsDrawWithTheInstancedVariantOfTheirProgram)
{
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    const char* source = "#version 120\nuniform mat4 viewProjMatrix;\nuniform float tint;\n"
                         "void main()\n{\n    gl_FrontColor = vec4(tint);\n"
                         "    gl_Position = viewProjMatrix * gl_Vertex;\n}\n";
    // BatchPlain gets no variant of its own, which is what sends its material to the shared
    // program.
    for (const char* name : {"BatchFoliage", "BatchFoliage/Instancing", "BatchPlain"})
    {
        if (programs.resourceExists(name))
            continue;
        Ogre::HighLevelGpuProgramPtr program =
            programs.createProgram(name, Ogre::RGN_DEFAULT, "glsl", Ogre::GPT_VERTEX_PROGRAM);
        program->setSource(source);
        program->load();
    }
    struct Case
    {
        const char* material;
        const char* program;
        const char* instancedProgram;
    };
    const Case cases[] = {
        {"BatchFoliageLeaf", "BatchFoliage", "BatchFoliage/Instancing"},
        {"BatchPlainLeaf", "BatchPlain", "Instancing"},
    };
    // Must outlive the lookups below, because a builder removes the materials it made when it
    // goes.
    Game::InstancedGeometryBuilder builder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.material);
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(c.material, Ogre::RGN_DEFAULT);
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setVertexProgram(c.program);
        // Set before the variant is made, so that there is a value to carry over.
        pass->getVertexProgramParameters()->setNamedConstant("tint", 0.5f);
        pass->getVertexProgramParameters()->setNamedAutoConstant("viewProjMatrix",
                                                                 Ogre::GpuProgramParameters::ACT_VIEWPROJ_MATRIX);

        ASSERT_EQ(builder.createInstancedMaterial(c.material), std::string(c.material) + "/Instanced");
        Ogre::Pass* instanced = Ogre::MaterialManager::getSingleton()
                                    .getByName(std::string(c.material) + "/Instanced")
                                    ->getBestTechnique()
                                    ->getPass(0);
        EXPECT_EQ(instanced->getVertexProgramName(), c.instancedProgram);
        EXPECT_EQ(pass->getVertexProgramName(), c.program) << "the original keeps its program";
        // The program's own variant is compiled from the same source and so surely declares
        // "tint"; the shared program is not defined here, so nothing is asked of its constants.
        if (std::string(c.instancedProgram) != "Instancing")
        {
            const Ogre::GpuProgramParametersSharedPtr params = instanced->getVertexProgramParameters();
            // The definition gives the constant's place in the float buffer. 0.5 has an exact
            // binary form, so plain equality will do.
            EXPECT_EQ(*params->getFloatPointer(params->getConstantDefinition("tint").physicalIndex), 0.5f)
                << "the pass keeps its parameters";
        }
    }
}

} // namespace
