#include "platform/ModelFile.h"
#include "platform/SceneFile.h"
#include "platform/SceneXml.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace
{

/// Everything a callback hears, one line per call, in order.
class Recorder : public SceneFiles::ModelInstanceCallback, public SceneFiles::SceneCallback
{
public:
    std::vector<std::string> calls;
    std::string refuse;          ///< model file the scene callback declines
    int throwOnEntity = -1;      ///< throw when this many entities were heard
    bool throwOnModel = false;   ///< throw when a model file is named

    void onSceneNodeCreated(Ogre::SceneNode* node) override { calls.push_back("node " + node->getName()); }
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override
    {
        calls.push_back("entity " + entity->getName() + " on " + node->getName());
        countEntity();
    }
    void onAnimationStateCreated(Ogre::Entity*, Ogre::AnimationState*) override { ++states; }
    void onLightCreated(Ogre::SceneNode*, Ogre::Light* light) override { calls.push_back("light " + light->getName()); }
    void onCameraCreated(Ogre::SceneNode*, Ogre::Camera* camera) override { calls.push_back("camera " + camera->getName()); }
    void onModelFileReferenced(Ogre::SceneNode* node, const std::string& file) override
    {
        calls.push_back("model " + file + " at " + node->getName());
        if (throwOnModel)
            throw std::runtime_error("callback failed");
    }
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override
    {
        calls.push_back("animation " + state->getAnimationName() + " of " + node->getName());
    }

    void onEntityCreated(Ogre::Entity* entity) override
    {
        calls.push_back("entity " + entity->getName());
        countEntity();
    }
    void onLightCreated(Ogre::Light* light) override { calls.push_back("light " + light->getName()); }
    void onCameraCreated(Ogre::Camera* camera) override { calls.push_back("camera " + camera->getName()); }
    bool shouldLoadModelFile(const std::string& file) override { return file != refuse; }

    int states = 0;

private:
    void countEntity()
    {
        if (++entities == throwOnEntity)
            throw std::runtime_error("callback failed");
    }
    int entities = 0;
};

class SceneFiles_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        mFolder.reset(new OrvalenTest::ResourceFolder("scenefiles"));
        mScene = OrvalenTest::createTestScene();
    }
    void TearDown() override
    {
        OrvalenTest::clearScenes();
        mFolder.reset();
    }

    size_t nodeCount() const { return mScene->getRootSceneNode()->numChildren(); }

    /// Writes a copy of a generated body mesh whose skeleton link names a file no folder holds.
    void writeMeshWithoutSkeleton(const std::string& file)
    {
        std::ifstream source(OrvalenTest::dataDir() + "/models/characters/character_man1.mesh", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        const std::string link = "character_adult.skeleton";
        const size_t at = bytes.find(link);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, link.size(), "character_ghost.skeleton"); // same length: the chunk stays valid
        mFolder->write(file, bytes);
    }

    std::unique_ptr<OrvalenTest::ResourceFolder> mFolder;
    Ogre::SceneManager* mScene = nullptr;
};

const char* const kToolRack =
    "<scene formatVersion=\"1.0\"><nodes>"
    "  <node name=\"rack\"><position x=\"1\" y=\"2\" z=\"3\"/><scale x=\"2\" y=\"2\" z=\"2\"/>"
    "    <entity name=\"hoe\" meshFile=\"tool_hoe.mesh\" renderQueue=\"60\"/>"
    "    <node name=\"hook\"><rotation angle=\"90\" x=\"0\" y=\"1\" z=\"0\"/>"
    "      <entity name=\"spade\" meshFile=\"tool_spade.mesh\"/>"
    "      <animations><animation name=\"swing\" length=\"1\"><keyframe time=\"0\"/></animation></animations>"
    "      <modelFile name=\"tool_more.model\"/>"
    "    </node>"
    "  </node>"
    "</nodes></scene>";

TEST_F(SceneFiles_, AnInstanceNamesEverythingAfterItselfAndTellsTheCallbackInOrder)
{
    mFolder->write("rack.model", kToolRack);
    SceneFiles::ModelFile file;
    file.load("rack.model");
    Recorder recorder;
    Ogre::SceneNode* root = file.createInstance(mScene, "Shed1_", &recorder);

    EXPECT_EQ(root->getName(), "Shed1_");
    EXPECT_EQ(root->getParentSceneNode(), mScene->getRootSceneNode());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "node Shed1_rack",
                                  "entity Shed1_hoe on Shed1_rack",
                                  "node Shed1_hook",
                                  "entity Shed1_spade on Shed1_hook",
                                  "animation Shed1_swing of Shed1_hook",
                                  "model tool_more.model at Shed1_hook",
                              }));
    Ogre::SceneNode* rack = mScene->getSceneNode("Shed1_rack");
    EXPECT_EQ(rack->getParentSceneNode(), root);
    EXPECT_EQ(rack->getPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(rack->getScale(), Ogre::Vector3(2, 2, 2));
    EXPECT_TRUE(mScene->getSceneNode("Shed1_hook")->getOrientation().equals(
        Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.01f)));
    EXPECT_EQ(mScene->getEntity("Shed1_hoe")->getRenderQueueGroup(), 60);

    // A second instance of the same file lives beside the first.
    Recorder second;
    file.createInstance(mScene, "Shed2_", &second, rack);
    EXPECT_EQ(mScene->getSceneNode("Shed2_")->getParentSceneNode(), rack);
    EXPECT_TRUE(mScene->hasEntity("Shed2_spade"));
}

TEST_F(SceneFiles_, AnInstanceWhoseNamesAreTakenCreatesNothing)
{
    mFolder->write("rack.model", kToolRack);
    SceneFiles::ModelFile file;
    file.load("rack.model");
    file.createInstance(mScene, "A", nullptr);
    const size_t nodes = nodeCount();

    EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "A", nullptr); }),
              "The scene file rack.model would make a second scene node A");
    mScene->createEntity("Bhoe", "tool_hoe.mesh");
    EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "B", nullptr); }),
              "The scene file rack.model would make a second entity Bhoe");
    EXPECT_EQ(nodeCount(), nodes);
    EXPECT_FALSE(mScene->hasSceneNode("B"));
    EXPECT_FALSE(mScene->hasSceneNode("Brack"));
}

TEST_F(SceneFiles_, AFailingCallbackLeavesNothingOfTheInstance)
{
    mFolder->write("rack.model", kToolRack);
    SceneFiles::ModelFile file;
    file.load("rack.model");
    Recorder recorder;
    recorder.throwOnEntity = 2;

    EXPECT_THROW(file.createInstance(mScene, "C", &recorder), std::runtime_error);
    EXPECT_FALSE(mScene->hasSceneNode("C"));
    EXPECT_FALSE(mScene->hasSceneNode("Crack"));
    EXPECT_FALSE(mScene->hasEntity("Choe"));
    EXPECT_FALSE(mScene->hasEntity("Cspade"));
    recorder.throwOnEntity = -1;
    recorder.throwOnModel = true;
    EXPECT_THROW(file.createInstance(mScene, "C", &recorder), std::runtime_error);
    EXPECT_FALSE(mScene->hasAnimation("Cswing"));
    EXPECT_FALSE(mScene->hasAnimationState("Cswing"));
    EXPECT_FALSE(mScene->hasEntity("Choe"));
    // The names are free again.
    EXPECT_NO_THROW(file.createInstance(mScene, "C", nullptr));
}

TEST_F(SceneFiles_, AnAnimatedEntityReportsEachOfItsStates)
{
    SceneFiles::ModelFile file;
    file.load("character_man1.model");
    Recorder recorder;
    file.createInstance(mScene, "Worker", &recorder);
    Ogre::Entity* body = mScene->getEntity("Workerbody");
    ASSERT_TRUE(body->hasSkeleton());
    EXPECT_EQ(recorder.states, static_cast<int>(body->getAllAnimationStates()->getAnimationStates().size()));
    EXPECT_GT(recorder.states, 60);
}

TEST_F(SceneFiles_, BadFilesFailWithTheirName)
{
    mFolder->write("broken.model", "<scene><nodes><node name=\"a\"></nodes></scene>");
    mFolder->write("notascene.model", "<model><nodes/></model>");
    mFolder->write("nomesh.model", "<scene><nodes><node name=\"a\"><entity name=\"e\"/></node></nodes></scene>");
    mFolder->write("missingmesh.model",
                   "<scene><nodes><node><entity meshFile=\"nothing_here.mesh\"/></node></nodes></scene>");
    mFolder->write("noname.model", "<scene><nodes><node><modelFile/></node></nodes></scene>");
    writeMeshWithoutSkeleton("orphan.mesh");
    mFolder->write("orphan.model", "<scene><nodes><node><entity meshFile=\"orphan.mesh\"/></node></nodes></scene>");

    struct Case
    {
        const char* file;
        const char* start; ///< the beginning of the message
    };
    const Case cases[] = {
        {"absent.model", "Can't open the XML file: absent.model"},
        {"broken.model", "There was an error with the XML file: broken.model: "},
        {"notascene.model", "The scene file notascene.model has no root element <scene>"},
        {"nomesh.model", "An entity names no meshFile in the scene file nomesh.model, element <entity> on line 1"},
        {"missingmesh.model", "Can't load the mesh nothing_here.mesh of the scene file missingmesh.model"},
        {"noname.model", "A modelFile names no file in the scene file noname.model"},
        {"orphan.model", "Can't load the skeleton character_ghost.skeleton of the mesh orphan.mesh in the scene file orphan.model"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        SceneFiles::ModelFile file;
        const std::string message = OrvalenTest::qorMessage([&] { file.load(c.file); });
        EXPECT_EQ(message.substr(0, std::string(c.start).size()), c.start) << message;
        EXPECT_FALSE(file.isLoaded());
        EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "X", nullptr); }),
                  "An instance of a model file that is not loaded: X");
    }
}

TEST_F(SceneFiles_, AMalformedFileNamesRowAndColumn)
{
    mFolder->write("broken.xml", "<a>\n  <b></a>");
    TiXmlDocument document;
    const std::string message =
        OrvalenTest::qorMessage([&] { SceneFiles::loadXmlDocument("broken.xml", document, Ogre::RGN_DEFAULT); });
    EXPECT_NE(message.find("There was an error with the XML file: broken.xml: "), std::string::npos) << message;
    EXPECT_NE(message.find("(row 2, column"), std::string::npos) << message;
}

TEST_F(SceneFiles_, ASceneLoadsWithItsOwnNamesAndPlacesModelFiles)
{
    mFolder->write("tool_more.model",
                   "<scene><nodes><node name=\"_axe\"><entity name=\"_axe\" meshFile=\"tool_axe.mesh\"/>"
                   "</node></nodes></scene>");
    mFolder->write("skipped.model", "<scene><nodes><node name=\"never\"/></nodes></scene>");
    mFolder->write("farm.scene",
                   "<scene><nodes>"
                   "<node name=\"well\"><entity name=\"well\" meshFile=\"tool_milkpail.mesh\"/>"
                   "  <light name=\"lamp\" type=\"directional\"><direction x=\"0\" y=\"-1\" z=\"0\"/></light></node>"
                   "<node name=\"shed\"><modelFile name=\"tool_more.model\"/><modelFile name=\"skipped.model\"/></node>"
                   "<node name=\"camera_main\"><camera name=\"main\" fov=\"60\"><clipping near=\"0.5\" far=\"300\"/></camera></node>"
                   "</nodes><userData>ignored</userData></scene>");
    Ogre::SceneNode* parent = mScene->getRootSceneNode()->createChildSceneNode("scene");
    Recorder recorder;
    recorder.refuse = "skipped.model";

    SceneFiles::loadScene("farm.scene", mScene, parent, &recorder);

    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "node well",
                                  "entity well",
                                  "light lamp",
                                  "node shed",
                                  "node shed_axe",
                                  "entity shed_axe",
                                  "node camera_main",
                                  "camera main",
                              }));
    EXPECT_EQ(mScene->getSceneNode("well")->getParentSceneNode(), parent);
    EXPECT_EQ(mScene->getSceneNode("shed_axe")->getParentSceneNode(), mScene->getSceneNode("shed"));
    EXPECT_EQ(mScene->getLight("lamp")->getType(), Ogre::Light::LT_DIRECTIONAL);
    EXPECT_TRUE(mScene->getLight("lamp")->getDerivedDirection().positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Y));
    EXPECT_FLOAT_EQ(mScene->getCamera("main")->getFOVy().valueDegrees(), 60.0f);
    EXPECT_FLOAT_EQ(mScene->getCamera("main")->getFarClipDistance(), 300.0f);
    EXPECT_FALSE(mScene->hasSceneNode("shednever"));
}

TEST(SceneXml, PointsAndRotationsKeepTheirDefaults)
{
    TiXmlDocument document;
    document.Parse("<r><p x=\"1.5\" z=\"junk\"/><q angle=\"90\" x=\"0\" y=\"0\" z=\"2\"/><w qw=\"0\" qx=\"0\" qy=\"2\" qz=\"0\"/>"
                   "<none/><c r=\"0.5\"/></r>");
    const TiXmlElement* root = document.RootElement();
    EXPECT_EQ(SceneFiles::readPoint(root->FirstChildElement("p"), Ogre::Vector3(7, 8, 9)), Ogre::Vector3(1.5f, 8, 0));
    EXPECT_EQ(SceneFiles::readRotation(root->FirstChildElement("q")), Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z));
    // Quaternions are normalised; none at all is the identity.
    EXPECT_TRUE(SceneFiles::readRotation(root->FirstChildElement("w"))
                    .equals(Ogre::Quaternion(0, 0, 1, 0), Ogre::Degree(0.01f)));
    EXPECT_EQ(SceneFiles::readRotation(root->FirstChildElement("none")), Ogre::Quaternion::IDENTITY);
    EXPECT_EQ(SceneFiles::readColour(root->FirstChildElement("c")), Ogre::ColourValue(0.5f, 1, 1, 1));
    EXPECT_EQ(SceneFiles::readPoint(nullptr, Ogre::Vector3(1, 2, 3)), Ogre::Vector3(1, 2, 3));
}

} // namespace
