/*
 * Checks how scene and model files are read and turned into Ogre nodes, entities, lights, cameras
 * and animations. The tests write small XML files into a temporary resource folder, load them,
 * build them into a scene and compare the scene and the callback's calls with what the file says.
 * A model file can be built many times, with the instance's name put before the names in it, while
 * a scene keeps its own names. Much of the rest is about failure: a bad file has to be refused
 * with a message that names it and, where known, the line, and the scene must be left as it was.
 * The last tests go below that and use the description parser and the XML value readers directly,
 * without a scene.
 */
#include "platform/ModelFile.h"
#include "platform/SceneDescription.h"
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
    std::string refuse;        ///< model file the scene callback declines
    int throwOnEntity = -1;    ///< throw when this many entities were heard
    bool throwOnModel = false; ///< throw when a model file is named

    // Serves both interfaces at once: instances and scenes report their nodes through this one
    // function.
    void onSceneNodeCreated(Ogre::SceneNode* node) override { calls.push_back("node " + node->getName()); }
    // The form used for instances, which also passes the node; scenes report through the shorter
    // form further down. The two write different lines, so a test can tell which interface was
    // called.
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override
    {
        calls.push_back("entity " + entity->getName() + " on " + node->getName());
        // Counted after the call is recorded, so the entity that triggers the exception is still
        // in the list.
        countEntity();
    }
    // Only counted, as one animated body reports more than sixty of them.
    void onAnimationStateCreated(Ogre::Entity*, Ogre::AnimationState*) override { ++states; }
    void onLightCreated(Ogre::SceneNode*, Ogre::Light* light) override { calls.push_back("light " + light->getName()); }
    void onCameraCreated(Ogre::SceneNode*, Ogre::Camera* camera) override
    {
        calls.push_back("camera " + camera->getName());
    }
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
    // The scene loader asks this before it places a model file; false leaves the file out without
    // an error.
    bool shouldLoadModelFile(const std::string& file) override { return file != refuse; }

    int states = 0;

private:
    // Throws at exactly the chosen entity and not at later ones. The count starts at 1, so the
    // default of -1 never matches, and it runs on when the same recorder is used for another
    // instance.
    void countEntity()
    {
        if (++entities == throwOnEntity)
            throw std::runtime_error("callback failed");
    }
    int entities = 0;
};

// The trailing underscore keeps the fixture from hiding the namespace SceneFiles, which the tests
// below name throughout.
class SceneFiles_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine has to be running before models are made available and a scene is created.
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        mFolder.reset(new OrvalenTest::ResourceFolder("scenefiles"));
        mScene = OrvalenTest::createTestScene();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scenes go first, then the folder their files came from.
        OrvalenTest::clearScenes();
        mFolder.reset();
    }

    // Counts the direct children of the root only; nodes further down have to be looked up by
    // name.
    size_t nodeCount() const { return mScene->getRootSceneNode()->numChildren(); }

    /// Writes a copy of a generated body mesh whose skeleton link names a file no folder holds.
    void writeMeshWithoutSkeleton(const std::string& file)
    {
        std::ifstream source(OrvalenTest::dataDir() + "/models/characters/character_man1.mesh", std::ios::binary);
        // The extra parentheses keep this from being read as the declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        const std::string link = "character_adult.skeleton";
        const size_t at = bytes.find(link);
        // A fatal assertion leaves this helper only, not the test that called it; the mesh file is
        // then not written.
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, link.size(), "character_ghost.skeleton"); // same length: the chunk stays valid
        mFolder->write(file, bytes);
    }

    // Holds the files a test writes; each test gets a new folder, so names such as rack.model can
    // be used again.
    std::unique_ptr<OrvalenTest::ResourceFolder> mFolder;
    Ogre::SceneManager* mScene = nullptr;
};

// A rack with a hook below it: two nested nodes, an entity on each, and an animation and a
// reference to a further model file on the hook. It is small enough to list the whole order of
// callbacks, yet has something of each kind that must be undone after a failure.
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
    // The instance's name becomes the name of its root node and is put before each name in the
    // file as it stands, with no separator added: "Shed1_" and "rack" give "Shed1_rack".
    Ogre::SceneNode* root = file.createInstance(mScene, "Shed1_", &recorder);

    EXPECT_EQ(root->getName(), "Shed1_");
    EXPECT_EQ(root->getParentSceneNode(), mScene->getRootSceneNode());
    // The order is depth first: a node is announced before what hangs on it, and the rack's entity
    // before the hook. The model file is only reported; an instance does not load it, and the
    // callback decides what to do. The root node is not announced.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "node Shed1_rack",
                                  "entity Shed1_hoe on Shed1_rack",
                                  "node Shed1_hook",
                                  "entity Shed1_spade on Shed1_hook",
                                  "animation Shed1_swing of Shed1_hook",
                                  "model tool_more.model at Shed1_hook",
                              }));
    Ogre::SceneNode* rack = mScene->getSceneNode("Shed1_rack");
    // The file's top-level nodes hang below the instance's root, so moving that one node moves the
    // whole rack.
    EXPECT_EQ(rack->getParentSceneNode(), root);
    EXPECT_EQ(rack->getPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(rack->getScale(), Ogre::Vector3(2, 2, 2));
    // Compared with a small tolerance, as turning an angle and axis into a quaternion rounds.
    EXPECT_TRUE(mScene->getSceneNode("Shed1_hook")
                    ->getOrientation()
                    .equals(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.01f)));
    EXPECT_EQ(mScene->getEntity("Shed1_hoe")->getRenderQueueGroup(), 60);

    // A second instance of the same file lives beside the first.
    Recorder second;
    // The fourth argument is the parent; without it the instance hangs on the scene's root, as the
    // first one does.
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
    // Taken after the first instance, so the refused ones below are measured against a scene that
    // already holds something.
    const size_t nodes = nodeCount();

    // The root node's own name is the first one taken, so the message names A and not Arack.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "A", nullptr); }),
              "The scene file rack.model would make a second scene node A");
    // A clash deeper in the file: the nodes B and Brack are still free, but the entity Bhoe
    // exists.
    mScene->createEntity("Bhoe", "tool_hoe.mesh");
    EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "B", nullptr); }),
              "The scene file rack.model would make a second entity Bhoe");
    EXPECT_EQ(nodeCount(), nodes);
    // Neither node was made although their names were free, so the names of the whole file are
    // checked before anything is created.
    EXPECT_FALSE(mScene->hasSceneNode("B"));
    EXPECT_FALSE(mScene->hasSceneNode("Brack"));
}

TEST_F(SceneFiles_, AFailingCallbackLeavesNothingOfTheInstance)
{
    mFolder->write("rack.model", kToolRack);
    SceneFiles::ModelFile file;
    file.load("rack.model");
    Recorder recorder;
    // The second entity is the spade, so the failure comes when both nodes and the hoe already
    // exist and have to be removed again.
    recorder.throwOnEntity = 2;

    // The callback's own exception type arrives unchanged; it is not turned into a scene file
    // message.
    EXPECT_THROW(file.createInstance(mScene, "C", &recorder), std::runtime_error);
    EXPECT_FALSE(mScene->hasSceneNode("C"));
    EXPECT_FALSE(mScene->hasSceneNode("Crack"));
    EXPECT_FALSE(mScene->hasEntity("Choe"));
    EXPECT_FALSE(mScene->hasEntity("Cspade"));
    recorder.throwOnEntity = -1;
    // The model file is the last thing reported, after the animation, so this failure also tests
    // the removal of the animation and its state.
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
    // One call for each animation state the entity has, no more and no fewer.
    EXPECT_EQ(recorder.states, static_cast<int>(body->getAllAnimationStates()->getAnimationStates().size()));
    // Without a lower bound a body with no animations would pass too, with 0 equal to 0.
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
    // The mesh itself loads, but the skeleton it names does not exist, so the message has to name
    // skeleton, mesh and scene file.
    writeMeshWithoutSkeleton("orphan.mesh");
    mFolder->write("orphan.model", "<scene><nodes><node><entity meshFile=\"orphan.mesh\"/></node></nodes></scene>");

    struct Case
    {
        const char* file;
        const char* start; ///< the beginning of the message
    };
    // The faults go from the outside in: no file, broken XML, a wrong root element, a missing
    // name, then a mesh, a file name or a skeleton that can't be had. All of them must be found
    // while loading, before any instance is asked for.
    const Case cases[] = {
        {"absent.model", "Can't open the XML file: absent.model"},
        {"broken.model", "There was an error with the XML file: broken.model: "},
        {"notascene.model", "The scene file notascene.model has no root element <scene>"},
        {"nomesh.model", "An entity names no meshFile in the scene file nomesh.model, element <entity> on line 1"},
        {"missingmesh.model", "Can't load the mesh nothing_here.mesh of the scene file missingmesh.model"},
        {"noname.model", "A modelFile names no file in the scene file noname.model"},
        {"orphan.model",
         "Can't load the skeleton character_ghost.skeleton of the mesh orphan.mesh in the scene file orphan.model"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        SceneFiles::ModelFile file;
        const std::string message = OrvalenTest::qorMessage([&] { file.load(c.file); });
        // Only the beginning is compared, since some messages go on with details such as the
        // parser's own text.
        EXPECT_EQ(message.substr(0, std::string(c.start).size()), c.start) << message;
        EXPECT_FALSE(file.isLoaded());
        // A file that failed to load must refuse to build, and the message gives the instance's
        // name as there is no loaded file to name.
        EXPECT_EQ(OrvalenTest::qorMessage([&] { file.createInstance(mScene, "X", nullptr); }),
                  "An instance of a model file that is not loaded: X");
    }
}

TEST_F(SceneFiles_, ValuesTheEngineCannotTakeAreRefusedWithTheFileNamed)
{
    // 20000 nodes inside one another, far beyond the 256 levels allowed; the text has to be
    // refused by its depth before a recursive walk could use up the stack.
    const std::string deep = "<scene><nodes>" + [] {
        std::string nodes;
        for (int i = 0; i < 20000; ++i)
            nodes += "<node>";
        for (int i = 0; i < 20000; ++i)
            nodes += "</node>";
        return nodes;
    }() + "</nodes></scene>";
    // Each scale of 100 is within the limit of 1000 for a single node, but three nested ones
    // multiply to 1000000. This can be seen only by following the nodes down from the root.
    const std::string stretched = "<scene><nodes>" + [] {
        std::string nodes;
        for (int i = 0; i < 3; ++i)
            nodes += "<node><scale x=\"100\" y=\"100\" z=\"100\"/>";
        return nodes + "</node></node></node>";
    }() + "</nodes></scene>";
    struct Case
    {
        std::string nodes; ///< inside <nodes>, or a whole file when it starts with "<scene>"
        const char* message;
    };
    // Rows lie just or far outside one range each. A render queue of 300 is there beside 200
    // because cut to a byte it would become 44, a valid group. In the last two rows a key time of
    // 1 given twice does not rise, and 3 lies beyond the length of 2.
    const Case cases[] = {
        {"<node><position x=\"nan\" y=\"0\" z=\"0\"/></node>",
         "The attribute \"x\" = \"nan\" is not a finite number in bad.model, element <position> on line 1"},
        {"<node><position x=\"1e6\" y=\"0\" z=\"0\"/></node>",
         "A position beyond 100000 m in the scene file bad.model, element <position> on line 1"},
        {"<node><scale x=\"1e4\" y=\"1\" z=\"1\"/></node>",
         "A scale beyond 1000 in the scene file bad.model, element <scale> on line 1"},
        {stretched,
         "The node without a name of the scene file bad.model would lie too far out or be stretched too much"},
        {deep, "There was an error with the XML file: bad.model: elements nested deeper than 256 levels at line 1"},
        {"<node><entity meshFile=\"tool_hoe.mesh\" renderQueue=\"200\"/></node>",
         "The attribute \"renderQueue\" = \"200\" is not a whole number from 0 to 105 in bad.model"},
        {"<node><entity meshFile=\"tool_hoe.mesh\" renderQueue=\"300\"/></node>",
         "The attribute \"renderQueue\" = \"300\" is not a whole number from 0 to 105 in bad.model"},
        {"<node><entity meshFile=\"tool_hoe.mesh\"><subentities><subentity index=\"7\" materialName=\"BaseWhite\"/>"
         "</subentities></entity></node>",
         "The mesh tool_hoe.mesh has no subentity 7 in the scene file bad.model"},
        {"<node><entity meshFile=\"tool_hoe.mesh\"><subentities><subentity index=\"0\" materialName=\"No/Such\"/>"
         "</subentities></entity></node>",
         "Can't find the material No/Such of the scene file bad.model"},
        {"<node><camera name=\"c\"><clipping near=\"0\" far=\"10\"/></camera></node>",
         "A camera needs 0 < near < far (or far 0 for none) in the scene file bad.model, element <clipping> on line 1"},
        {"<node><camera name=\"c\"><clipping near=\"5\" far=\"1\"/></camera></node>",
         "A camera needs 0 < near < far (or far 0 for none) in the scene file bad.model, element <clipping> on line 1"},
        {"<node><camera name=\"c\" fov=\"180\"/></node>",
         "A camera's fov must lie between 0 and 180 degrees in the scene file bad.model, element <camera> on line 1"},
        {"<node><camera name=\"c\" projectionType=\"fisheye\"/></node>",
         "A camera of the unknown projectionType \"fisheye\" in the scene file bad.model, element <camera> on line 1"},
        // The builder names a camera without a name itself; a named one may not take that name.
        {"<node><camera/><camera name=\"Camera0\"/></node>",
         "The scene file bad.model would make a second light or camera XCamera0"},
        {"<node><light type=\"laser\"/></node>",
         "A light of the unknown type \"laser\" in the scene file bad.model, element <light> on line 1"},
        {"<node><light type=\"spot\"><direction x=\"0\" y=\"0\" z=\"0\"/></light></node>",
         "A light direction that is zero or too long in the scene file bad.model, element <direction> on line 1"},
        {"<node><animations><animation name=\"a\"><keyframe time=\"0\"/></animation></animations></node>",
         "An animation needs a length above 0 and up to an hour in the scene file bad.model, element <animation> on "
         "line 1"},
        {"<node><animations><animation name=\"a\" length=\"2\"><keyframe time=\"1\"/><keyframe time=\"1\"/>"
         "</animation></animations></node>",
         "Key times must rise within the animation's length in the scene file bad.model, element <keyframe> on line 1"},
        {"<node><animations><animation name=\"a\" length=\"2\"><keyframe time=\"3\"/></animation></animations></node>",
         "Key times must rise within the animation's length in the scene file bad.model, element <keyframe> on line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Text that brings its own root element is written as it is; a fragment is wrapped first.
        // The 7 is the length of "<scene>".
        const bool whole = c.nodes.compare(0, 7, "<scene>") == 0;
        mFolder->write("bad.model", whole ? c.nodes : "<scene><nodes>" + c.nodes + "</nodes></scene>");
        // Loading and building are tried together, since not each fault can be found at the same
        // point: the clash over XCamera0 depends on the instance's name, which is known only when
        // it is built.
        const std::string message = OrvalenTest::qorMessage([&] {
            SceneFiles::ModelFile file;
            file.load("bad.model");
            file.createInstance(mScene, "X", nullptr);
        });
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
        // Holds after each row, so no refused file may leave nodes for the next one to meet.
        EXPECT_EQ(nodeCount(), 0u);
        // Cameras are kept by the scene and not among the nodes, so a left-over one would not show
        // in the node count.
        EXPECT_FALSE(mScene->hasCamera("XCamera0"));
    }
}

TEST_F(SceneFiles_, TheEdgesOfTheRangesAreKept)
{
    // The values at the very end of what is allowed: the highest render queue, a far distance of 0
    // for no limit, and keys at time 0 and exactly at the length of 2. A check written with the
    // wrong comparison would refuse one of them.
    mFolder->write("edge.model",
                   "<scene><nodes><node name=\"n\"><entity name=\"e\" meshFile=\"tool_hoe.mesh\" renderQueue=\"105\"/>"
                   "<camera name=\"c\"><clipping near=\"0.01\" far=\"0\"/></camera>"
                   "<animations><animation name=\"a\" length=\"2\"><keyframe time=\"0\"/><keyframe time=\"2\"/>"
                   "</animation></animations></node></nodes></scene>");
    SceneFiles::ModelFile file;
    file.load("edge.model");
    file.createInstance(mScene, "E", nullptr);
    EXPECT_EQ(mScene->getEntity("Ee")->getRenderQueueGroup(), 105);
    EXPECT_EQ(mScene->getCamera("Ec")->getFarClipDistance(), 0.0f);
}

TEST_F(SceneFiles_, AnEngineErrorWhileBuildingNamesTheFileAndLeavesNothing)
{
    // A name the check can't foresee: an entity already made under the instance's name.
    mScene->createEntity("Ylate", "tool_hoe.mesh");
    mFolder->write("late.model", "<scene><nodes><node name=\"n\"/></nodes></scene>");
    SceneFiles::ModelFile file;
    file.load("late.model");
    // Makes an entity under a name that is taken, from inside the callback. The check of the
    // file's names can't see this coming, so Ogre throws while the instance is half built.
    struct Late : public SceneFiles::ModelInstanceCallback
    {
        Ogre::SceneManager* scene;
        void onSceneNodeCreated(Ogre::SceneNode*) override { scene->createEntity("Ylate", "tool_hoe.mesh"); }
    } late;
    // Must be set before the instance is built, as the callback uses the scene with the first
    // node.
    late.scene = mScene;
    // An Ogre exception is turned into a message that names the file, unlike the plain exception
    // of the failing callback test, which is passed on as it is.
    const std::string message = OrvalenTest::qorMessage([&] { file.createInstance(mScene, "Y", &late); });
    const std::string start = "Can't build the scene file late.model: ";
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
    // The node existed when its callback failed, so its absence shows that it was taken away
    // again.
    EXPECT_FALSE(mScene->hasSceneNode("Yn"));
}

TEST_F(SceneFiles_, AMalformedFileNamesRowAndColumn)
{
    // The tag b is opened on the second line and never closed.
    mFolder->write("broken.xml", "<a>\n  <b></a>");
    TiXmlDocument document;
    const std::string message =
        OrvalenTest::qorMessage([&] { SceneFiles::loadXmlDocument("broken.xml", document, Ogre::RGN_DEFAULT); });
    EXPECT_NE(message.find("There was an error with the XML file: broken.xml: "), std::string::npos) << message;
    // The column number is left open, as it depends on where the parser notices the mistake.
    EXPECT_NE(message.find("(line 2, column"), std::string::npos) << message;
}

TEST_F(SceneFiles_, ASceneLoadsWithItsOwnNamesAndPlacesModelFiles)
{
    // The names in this file start with an underscore because the placing node's name is put
    // before them: "shed" and "_axe" give "shed_axe".
    mFolder->write("tool_more.model",
                   "<scene><nodes><node name=\"_axe\"><entity name=\"_axe\" meshFile=\"tool_axe.mesh\"/>"
                   "</node></nodes></scene>");
    mFolder->write("skipped.model", "<scene><nodes><node name=\"never\"/></nodes></scene>");
    // Covers entity, light, model files and camera in one scene. The userData element is no part
    // of the nodes and has to be passed over.
    mFolder->write("farm.scene",
                   "<scene><nodes>"
                   "<node name=\"well\"><entity name=\"well\" meshFile=\"tool_milkpail.mesh\"/>"
                   "  <light name=\"lamp\" type=\"directional\"><direction x=\"0\" y=\"-1\" z=\"0\"/></light></node>"
                   "<node name=\"shed\"><modelFile name=\"tool_more.model\"/><modelFile name=\"skipped.model\"/></node>"
                   "<node name=\"camera_main\"><camera name=\"main\" fov=\"60\"><clipping near=\"0.5\" "
                   "far=\"300\"/></camera></node>"
                   "</nodes><userData>ignored</userData></scene>");
    // The scene is loaded below a node of its own, not the root, so that the parent argument is
    // seen to be used.
    Ogre::SceneNode* parent = mScene->getRootSceneNode()->createChildSceneNode("scene");
    Recorder recorder;
    recorder.refuse = "skipped.model";

    SceneFiles::loadScene("farm.scene", mScene, parent, &recorder);

    // Placed model files are not announced as such; what they contain appears in the list like the
    // scene's own parts. The declined file leaves no trace.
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
    // The placing node itself acts as the root of the model, so no extra node stands between shed
    // and shed_axe.
    EXPECT_EQ(mScene->getSceneNode("shed_axe")->getParentSceneNode(), mScene->getSceneNode("shed"));
    EXPECT_EQ(mScene->getLight("lamp")->getType(), Ogre::Light::LT_DIRECTIONAL);
    // Uses the derived direction, which includes the turn of the node the light hangs on; the node
    // has none, so it equals the direction in the file.
    EXPECT_TRUE(mScene->getLight("lamp")->getDerivedDirection().positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Y));
    EXPECT_FLOAT_EQ(mScene->getCamera("main")->getFOVy().valueDegrees(), 60.0f);
    EXPECT_FLOAT_EQ(mScene->getCamera("main")->getFarClipDistance(), 300.0f);
    // The name the declined file's node would have had.
    EXPECT_FALSE(mScene->hasSceneNode("shednever"));
}

TEST(SceneDescription, MessagesNameTheLineWhateverTheLineEnds)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string message; ///< the whole message, or its beginning when it ends with "column "
    };
    // A bad value used as a probe: its error carries the line, so the rows can check the count by
    // where they put it.
    const std::string nan = "<position x=\"nan\"/>";
    const Case cases[] = {
        {"line feeds", "<scene>\n<nodes>\n<node>\n" + nan + "</node></nodes></scene>",
         "The attribute \"x\" = \"nan\" is not a finite number in f.scene, element <position> on line 4"},
        {"carriage returns and line feeds", "<scene>\r\n<nodes>\r\n<node>\r\n" + nan + "</node></nodes></scene>",
         "The attribute \"x\" = \"nan\" is not a finite number in f.scene, element <position> on line 4"},
        {"carriage returns alone", "<scene>\r<nodes>\r<node>" + nan + "</node></nodes></scene>",
         "The attribute \"x\" = \"nan\" is not a finite number in f.scene, element <position> on line 3"},
        {"a line in a comment", "<scene><!-- a\nnote --><nodes><node>\n<entity name=\"e\"/></node></nodes></scene>",
         "An entity names no meshFile in the scene file f.scene, element <entity> on line 3"},
        {"a tag left open", "<scene>\n<nodes>\n  <node></nodes></scene>",
         "There was an error with the XML file: f.scene: Start-end tags mismatch (line 3, column "},
        {"an attribute named twice", "<scene><nodes>\n<node><position x=\"1\" y=\"2\" x=\"3\"/></node></nodes></scene>",
         "There was an error with the XML file: f.scene: the attribute \"x\" is given twice (line 2, column "},
        {"no root element", "",
         "There was an error with the XML file: f.scene: No document element found (line 1, column "},
        {"another root", "<model/>", "The scene file f.scene has no root element <scene>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneFiles::SceneDescription description;
        const std::string message = OrvalenTest::qorMessage([&] { description.parseText(c.text, "f.scene"); });
        // Seven is the length of "column ". A row that ends with it leaves the number after it
        // open; for the others the whole message must agree, so extra text at the end is an error.
        const bool prefix = c.message.size() > 7 && c.message.compare(c.message.size() - 7, 7, "column ") == 0;
        EXPECT_EQ(prefix ? message.substr(0, c.message.size()) : message, c.message);
    }
}

TEST(SceneDescription, EscapesAreReadAndWhatIsNotAnElementIsSkipped)
{
    SceneFiles::SceneDescription description;
    // Has a named and a numeric escape in one name, and a position and a scale that are not
    // elements because they stand in a comment and in a CDATA section.
    description.parseText("<?xml version=\"1.0\"?>\n<scene><nodes>"
                          "<node name=\"a&amp;b&#65;\">some text<!-- <position x=\"9\"/> -->"
                          "<position x=\" 1.5 \"/><![CDATA[<scale x=\"9\"/>]]>"
                          "<node name=\"c\"/></node><other/><node name=\"d\"/></nodes></scene>",
                          "f.scene");
    // The unknown element between the nodes is left out and does not stop the reading of the node
    // after it.
    ASSERT_EQ(description.nodes.size(), 2u);
    const SceneFiles::NodeDescription& node = description.nodes[0];
    // Elements the reader skips may nest as deep as they like; nodes may not (see the bad values).
    std::string deep;
    // 40000 levels would be refused among the nodes, where 256 is the limit; inside userData they
    // have to be read past without failing.
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    for (int i = 0; i < 40000; ++i)
        deep += "</a>";
    SceneFiles::SceneDescription skipped;
    skipped.parseText("<scene><nodes><node name=\"n\"/></nodes><userData>" + deep + "</userData></scene>", "f.scene");
    EXPECT_EQ(skipped.nodes.size(), 1u);
    EXPECT_EQ(node.name, "a&bA");
    // The blanks around 1.5 are ignored, and the y and z that were not given are 0. The 9 in the
    // comment is not taken.
    EXPECT_EQ(node.position, Ogre::Vector3(1.5f, 0, 0));
    // The scale in the CDATA section is text, so the node keeps the default of 1 on each axis.
    EXPECT_EQ(node.scale, Ogre::Vector3::UNIT_SCALE);
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0].name, "c");
    EXPECT_EQ(description.nodes[1].name, "d");
}

TEST(SceneXml, PointsAndRotationsKeepTheirDefaults)
{
    TiXmlDocument document;
    document.Parse(
        "<r><p x=\"1.5\" z=\" -2 \"/><q angle=\"90\" x=\"0\" y=\"0\" z=\"2\"/><w qw=\"0\" qx=\"0\" qy=\"2\" qz=\"0\"/>"
        "<none/><c r=\"0.5\"/></r>");
    const TiXmlElement* root = document.RootElement();
    // y is not given and keeps the 8 of the default, while x and z come from the file.
    EXPECT_EQ(SceneFiles::readPoint(root->FirstChildElement("p"), Ogre::Vector3(7, 8, 9)), Ogre::Vector3(1.5f, 8, -2));
    // The axis is given with length 2 and must be brought to length 1 first, or the quaternion
    // would not be a pure turn.
    EXPECT_EQ(SceneFiles::readRotation(root->FirstChildElement("q")),
              Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z));
    // Quaternions are normalised; none at all is the identity.
    EXPECT_TRUE(SceneFiles::readRotation(root->FirstChildElement("w"))
                    .equals(Ogre::Quaternion(0, 0, 1, 0), Ogre::Degree(0.01f)));
    EXPECT_EQ(SceneFiles::readRotation(root->FirstChildElement("none")), Ogre::Quaternion::IDENTITY);
    // Parts of a colour that are not given count as 1, alpha included.
    EXPECT_EQ(SceneFiles::readColour(root->FirstChildElement("c")), Ogre::ColourValue(0.5f, 1, 1, 1));
    // An element that isn't there at all gives the whole default, so callers need not check for
    // null first.
    EXPECT_EQ(SceneFiles::readPoint(nullptr, Ogre::Vector3(1, 2, 3)), Ogre::Vector3(1, 2, 3));
}

TEST(SceneXml, AValueThatIsThereMustBeWhatItClaims)
{
    TiXmlDocument document;
    document.Parse("<r>\n<p x=\"junk\"/><p x=\"1.5m\"/><p x=\"nan\"/><p x=\"inf\"/><p x=\"1e39\"/>"
                   "<b on=\"yes\"/><i n=\"2.5\"/><i n=\"106\"/><q qw=\"1e20\" qx=\"1e20\"/></r>");
    // The readers get no file name; they take the one in their messages from the document's value,
    // which the XML library fills in itself only when it loads a file.
    document.SetValue("farm.scene");
    std::vector<std::string> messages;
    // The messages are gathered in the order p, b, i, q, and the expected list below follows the
    // same order. A value that was wrongly accepted therefore shows at its own place.
    for (const TiXmlElement* p = document.RootElement()->FirstChildElement("p"); p; p = p->NextSiblingElement("p"))
        messages.push_back(OrvalenTest::qorMessage([&] { SceneFiles::readPoint(p); }));
    const TiXmlElement* root = document.RootElement();
    messages.push_back(
        OrvalenTest::qorMessage([&] { SceneFiles::readBool(root->FirstChildElement("b"), "on", true); }));
    // 2.5 is within the range but not whole; 106 is whole but one past the end.
    for (const TiXmlElement* i = root->FirstChildElement("i"); i; i = i->NextSiblingElement("i"))
        messages.push_back(OrvalenTest::qorMessage([&] { SceneFiles::readInteger(i, "n", -1, 0, 105); }));
    messages.push_back(OrvalenTest::qorMessage([&] { SceneFiles::readRotation(root->FirstChildElement("q")); }));
    EXPECT_EQ(
        messages,
        (std::vector<std::string>{
            "The attribute \"x\" = \"junk\" is not a finite number in farm.scene, element <p> on line 2",
            "The attribute \"x\" = \"1.5m\" is not a finite number in farm.scene, element <p> on line 2",
            "The attribute \"x\" = \"nan\" is not a finite number in farm.scene, element <p> on line 2",
            "The attribute \"x\" = \"inf\" is not a finite number in farm.scene, element <p> on line 2",
            "The attribute \"x\" = \"1e39\" is not a finite number in farm.scene, element <p> on line 2",
            "The attribute \"on\" = \"yes\" is not \"true\" or \"false\" in farm.scene, element <b> on line 2",
            "The attribute \"n\" = \"2.5\" is not a whole number from 0 to 105 in farm.scene, element <i> on line 2",
            "The attribute \"n\" = \"106\" is not a whole number from 0 to 105 in farm.scene, element <i> on line 2",
            "A quaternion too long to normalise in farm.scene, element <q> on line 2",
        }));
}

} // namespace
