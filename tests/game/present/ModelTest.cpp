/*
 * Loads small model files, some written by the tests themselves, into a real scene and checks the
 * nodes, entities and animations that come out, and that they are gone once the model is deleted.
 * Much rests on names: the model's or instance's name is put before the names from the file, and
 * lookups take the short name. Other tests swap a model's own nodes for instanced objects, hang a
 * model on a bone, or delete it while a blender and a listener still know it. Leftovers are found
 * by counting the scene's entities and the root node's children.
 */
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "tests/game/present/PresentFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreTagPoint.h>

namespace
{
using Game::Model;
using Ogre::Vector3;

// Slack for positions that went through rotations and scales in float arithmetic.
const float kModelTolerance = 1e-4f;

/// Counts the model's notices; may remove itself when told of a change.
class CountingListener : public Game::ModelListener
{
public:
    int changes = 0;
    int destroyed = 0;
    Model* removeFrom = nullptr;

    void onModelChanged() override
    {
        // Counting comes before leaving, so the notice in which the listener leaves still shows in
        // the count.
        ++changes;
        if (removeFrom)
            removeFrom->removeListener(this);
    }
    void onModelDestroyed(Model*) override { ++destroyed; }
};

/// Stands for an object of a batch of instanced geometry.
class FakeInstancedObject : public Game::InstancedModelObject
{
public:
    // Open to the tests, so one can move an object without the model's setters and see whether the
    // model reads its position from here.
    Vector3 position = Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Vector3 scale = Vector3::UNIT_SCALE;

    Vector3 getPosition() const override { return position; }
    Ogre::Quaternion getOrientation() const override { return orientation; }
    Vector3 getScale() const override { return scale; }
    void setPosition(const Vector3& p) override { position = p; }
    void setOrientation(const Ogre::Quaternion& q) override { orientation = q; }
    void setScale(const Vector3& s) override { scale = s; }
    Ogre::AnimationState* getAnimationState(const std::string&) const override { return nullptr; }
};

// Reads the number behind the prefix, so "Model_12" with "Model_" gives 12. A wrong prefix only
// records a failure and the parsing goes on; std::stoi then throws if no number stands there.
int numberAfter(const std::string& name, const std::string& prefix)
{
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    return std::stoi(name.substr(prefix.size()));
}

class ModelTest : public PresentScene
{
protected:
    // Zero after a model is deleted, or after a load has failed, means that no entity stayed
    // behind in the scene.
    size_t entityCount() const
    {
        size_t count = 0;
        for (const auto& entry : mScene->getMovableObjects("Entity"))
            count += entry.second ? 1 : 0;
        return count;
    }
};

TEST_F(ModelTest, AGeneratedBodyLoadsWithItsNodeEntityAndAnimations)
{
    std::unique_ptr<Model> model(Game::createModelFromFile(mScene, "character_man1.model"));
    const std::string& name = model->getName();
    ASSERT_TRUE(model->getRootNode());
    EXPECT_EQ(model->getRootNode()->getName(), name);
    EXPECT_EQ(model->getRootNode()->getParentSceneNode(), mScene->getRootSceneNode());

    // The short name from the file is enough here, though the node's full name starts with the
    // model's name.
    Ogre::SceneNode* bodyNode = model->getNode("body", false, Model::NM_EXACT);
    ASSERT_TRUE(bodyNode);
    EXPECT_EQ(bodyNode->getName(), name + "body");
    ASSERT_EQ(model->getEntities().size(), 1u);
    Ogre::Entity* body = model->getEntities()[0];
    EXPECT_EQ(body->getName(), name + "body");
    EXPECT_EQ(body->getParentSceneNode(), bodyNode);

    // By suffix the entity's tail is compared in lower case with the text as given.
    EXPECT_EQ(model->findEntity("body", true), body);
    EXPECT_EQ(model->findEntity("BODY", true), nullptr);
    body->getParentSceneNode()->detachObject(body);
    // The tail "TINGbody" is lowered to "tingbody" before the comparison. The text asked for is
    // not, so only the lower-case form finds this entity.
    Ogre::Entity* shouting = mScene->createEntity(name + "SHOUTINGbody", "tool_hoe.mesh");
    Model wrapped(mScene->getRootSceneNode()->createChildSceneNode(), shouting, false);
    EXPECT_EQ(wrapped.findEntity("tingbody", true), shouting);
    EXPECT_EQ(wrapped.findEntity("TINGbody", true), nullptr);
    bodyNode->attachObject(body);
    // Without the suffix flag the whole name must match, model name included. An empty text finds
    // nothing, although any name ends in it.
    EXPECT_EQ(model->findEntity("body", false), nullptr);
    EXPECT_EQ(model->findEntity(name + "body", false), body);
    EXPECT_EQ(model->findEntity("", true), nullptr);

    // Choosing the entity must come first, because getAnimationState reads from the chosen one and
    // asserts when there is none.
    EXPECT_EQ(model->setAnimatedEntity("body", true), body);
    EXPECT_EQ(model->getAnimationState("hoe_dig"), body->getAnimationState("hoe_dig"));
    EXPECT_TRUE(body->getSkeleton()->hasBone("Biped Head"));
}

TEST_F(ModelTest, NamesCountOnePerKind)
{
    Model first;
    Model second;
    // Only the step between two made in a row is compared, so the test holds whatever number the
    // count has reached before.
    EXPECT_EQ(numberAfter(second.getName(), "Model_"), numberAfter(first.getName(), "Model_") + 1);
    Model named("Barn");
    EXPECT_EQ(named.getName(), "Barn");

    Game::ModelPrototype protoA(mScene, "character_man1.model");
    Game::ModelPrototype protoB(mScene, "character_man1.model");
    EXPECT_EQ(numberAfter(protoB.getName(), "MF_"), numberAfter(protoA.getName(), "MF_") + 1);

    Game::MovableModel movableA;
    Game::MovableModel movableB;
    EXPECT_EQ(numberAfter(movableB.getName(), "MovableModel"), numberAfter(movableA.getName(), "MovableModel") + 1);
    EXPECT_EQ(movableA.getMovableType(), "MovableModel");
}

TEST_F(ModelTest, APrototypeStampsNumberedInstances)
{
    Game::ModelPrototype prototype(mScene, "character_man1.model", "Worker");
    std::unique_ptr<Model> first(prototype.createModel());
    std::unique_ptr<Model> second(prototype.createModel());

    // Instances are numbered from 0 behind the prototype's name, and that name leads their
    // entities' names too. Ogre wants entity names unique in a scene, so two instances of one file
    // could not both have a plain "body".
    EXPECT_EQ(first->getRootNode()->getName(), "Worker_0");
    EXPECT_EQ(second->getRootNode()->getName(), "Worker_1");
    EXPECT_EQ(second->getEntities().at(0)->getName(), "Worker_1body");
    // The models keep names of their own.
    EXPECT_EQ(numberAfter(second->getName(), "Model_"), numberAfter(first->getName(), "Model_") + 1);
    // Stamped models never made an instance of their own.
    EXPECT_ASSERTION(second->createInstance(mScene), "mLoaded");
}

TEST_F(ModelTest, NodesAreFoundInTheOrderTheyWereAdded)
{
    // "armrest" comes first in the file although "arm" sorts before it.
    mFolder->write("chair.model", "<scene><nodes>"
                                  "<node name=\"armrest\"/>"
                                  "<node name=\"arm\"><node name=\"hand\"><node name=\"finger\"/></node></node>"
                                  "<node name=\"leg\"><node name=\"handle\"/></node>"
                                  "</nodes></scene>");
    // Building takes two steps: load reads the file, and createInstance then makes the nodes in
    // the scene, with "Chair" before their names.
    Model model("Chair");
    model.load("chair.model");
    model.createInstance(mScene);

    struct Case
    {
        // Asked for as written in the file, while the expected name is the full one in the scene.
        const char* name;
        bool recursive;
        Model::NodeMatch match;
        const char* found; ///< null for none
    };
    // The direct children are armrest, arm and leg, in this order. "handle" fits none of them, so
    // the recursive search goes deeper and finds it under leg by its exact name. "han" finds
    // nothing, although hand and handle both start with it, since both lie below the first level.
    const Case cases[] = {
        {"arm", false, Model::NM_PREFIX, "Chairarmrest"}, // the first added child that starts so
        {"arm", false, Model::NM_EXACT, "Chairarm"},       {"rest", false, Model::NM_SUFFIX, "Chairarmrest"},
        {"hand", false, Model::NM_EXACT, nullptr}, // not a direct child
        {"hand", true, Model::NM_EXACT, "Chairhand"},      {"finger", true, Model::NM_EXACT, "Chairfinger"},
        {"han", true, Model::NM_PREFIX, nullptr}, // below the first level only exact names
        {"handle", true, Model::NM_PREFIX, "Chairhandle"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ogre::SceneNode* node = model.getNode(c.name, c.recursive, c.match);
        // A missing node becomes "none" on both sides, so no null pointer is turned into a string.
        EXPECT_EQ(node ? node->getName() : std::string("none"), c.found ? std::string(c.found) : std::string("none"));
    }
    // An empty name breaks a precondition here, while findEntity answers it with null.
    EXPECT_ASSERTION(model.getNode("", true, Model::NM_EXACT), "!name.empty()");
}

TEST_F(ModelTest, ANestedModelFileBecomesAChildModelOnItsNode)
{
    mFolder->write(
        "cushion.model",
        "<scene><nodes><node name=\"pad\"><entity name=\"pad\" meshFile=\"tool_basket.mesh\"/></node></nodes></scene>");
    mFolder->write("bench.model",
                   "<scene><nodes><node name=\"seat\"><entity name=\"seat\" meshFile=\"tool_mallet.mesh\"/>"
                   "<modelFile name=\"cushion.model\"/></node></nodes></scene>");
    std::unique_ptr<Model> bench(Game::createModelFromFile(mScene, "bench.model"));

    ASSERT_EQ(bench->getChildModels().size(), 1u);
    const Model* cushion = bench->getChildModels()[0];
    EXPECT_EQ(cushion->getRootNode()->getParentSceneNode(), bench->getNode("seat", false, Model::NM_EXACT));
    // The bench lists only its own seat; the cushion's pad belongs to the child model, whose own
    // name leads the pad's name.
    EXPECT_EQ(bench->getEntities().size(), 1u);
    ASSERT_EQ(cushion->getEntities().size(), 1u);
    EXPECT_EQ(cushion->getEntities()[0]->getName(), cushion->getName() + "pad");
    // The child's root hangs below the seat, yet a recursive search through the bench doesn't find
    // it by the child's name.
    EXPECT_TRUE(bench->getNode(cushion->getName(), true, Model::NM_EXACT) == nullptr);

    // Deleting the outer model must take the child model along, or its pad and nodes would show in
    // these counts.
    bench.reset();
    EXPECT_EQ(entityCount(), 0u);
    EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), 0u);
}

TEST_F(ModelTest, NodeAnimationsMoveTheirNodeAndGoWithTheModel)
{
    mFolder->write("cradle.model", "<scene><nodes><node name=\"basket\"><position x=\"0\" y=\"1\" z=\"0\"/>"
                                   "<entity name=\"basket\" meshFile=\"tool_basket.mesh\"/>"
                                   "<animations><animation name=\"rock\" length=\"2\" loop=\"true\">"
                                   "<keyframe time=\"0\"><translation x=\"0\" y=\"0\" z=\"0\"/></keyframe>"
                                   "<keyframe time=\"2\"><translation x=\"4\" y=\"0\" z=\"0\"/></keyframe>"
                                   "</animation></animations></node></nodes></scene>");
    std::unique_ptr<Model> cradle(Game::createModelFromFile(mScene, "cradle.model"));
    ASSERT_EQ(cradle->getNodeAnimationStates().size(), 1u);
    Ogre::AnimationState* rock = cradle->getNodeAnimationStates()[0];
    EXPECT_EQ(rock->getAnimationName(), cradle->getName() + "rock");
    EXPECT_FALSE(rock->getEnabled());

    // The state starts disabled, and Ogre applies only enabled states, so without this the basket
    // would stay where it is.
    rock->setEnabled(true);
    rock->addTime(1.0f);
    // No frame is rendered, so the animations are applied by hand. One second is half of the
    // two-second track from x 0 to x 4, which gives an offset of (2, 0, 0); added to the node's
    // own (0, 1, 0) it makes (2, 1, 0).
    mScene->_applySceneAnimations();
    EXPECT_TRUE(cradle->getNode("basket", false, Model::NM_EXACT)->getPosition().positionEquals(Vector3(2, 1, 0)));

    // Copied now, because the animation state goes with the model and can't be asked for its name
    // afterwards.
    const std::string name = rock->getAnimationName();
    cradle.reset();
    EXPECT_FALSE(mScene->hasAnimation(name));
    EXPECT_FALSE(mScene->hasAnimationState(name));
    mScene->_applySceneAnimations(); // nothing left that moves a gone node
}

TEST_F(ModelTest, BrokenNestedFilesFailCleanly)
{
    // Both files put an entity beside the nested model, so a failure in the nested part comes with
    // something of the outer model to clear away.
    mFolder->write("loop.model", "<scene><nodes><node name=\"n\"><entity meshFile=\"tool_hoe.mesh\"/>"
                                 "<modelFile name=\"loop.model\"/></node></nodes></scene>");
    mFolder->write("lost.model", "<scene><nodes><node name=\"n\"><entity meshFile=\"tool_hoe.mesh\"/>"
                                 "<modelFile name=\"nowhere.model\"/></node></nodes></scene>");
    struct Case
    {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"loop.model", "Model files nest too deeply (does loop.model refer to itself?)"},
        {"lost.model", "Can't open the XML file: nowhere.model"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Should the creation succeed against expectation, the delete keeps the model from staying
        // behind.
        const std::string message = OrvalenTest::qorMessage([&] { delete Game::createModelFromFile(mScene, c.file); });
        // Only the start is compared, as the message may go on after it.
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
        EXPECT_EQ(entityCount(), 0u);
        EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), 0u);

        // Making the prototype stands outside the capture and so must not throw; the failure is
        // expected from createModel.
        Game::ModelPrototype prototype(mScene, c.file, "P");
        EXPECT_FALSE(OrvalenTest::qorMessage([&] { delete prototype.createModel(); }).empty());
        EXPECT_EQ(entityCount(), 0u);
        EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), 0u);
    }
    const std::string missing = OrvalenTest::qorMessage([&] { Model().load("absent.model"); });
    // 37 is the length of the expected text.
    EXPECT_EQ(missing.substr(0, 37), "Can't open the XML file: absent.model");
}

TEST_F(ModelTest, AWrappedRootStaysWhenBorrowed)
{
    for (bool borrowed : {true, false})
    {
        SCOPED_TRACE(borrowed);
        Ogre::SceneNode* root = mScene->getRootSceneNode()->createChildSceneNode();
        Ogre::SceneNode* child = root->createChildSceneNode("child");
        Ogre::Entity* entity = mScene->createEntity("wrapped", "tool_hoe.mesh");
        child->attachObject(entity);
        // The entity goes in both rounds. Borrowing decides only about the nodes: a borrowed root
        // stays with its child, otherwise both are destroyed.
        delete new Model(root, entity, borrowed);

        EXPECT_FALSE(mScene->hasEntity("wrapped"));
        EXPECT_EQ(mScene->hasSceneNode("child"), borrowed);
        EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), borrowed ? 1u : 0u);
        // Both rounds use the names "child" and "wrapped", so the nodes left by the borrowed round
        // must go before the next one creates them again.
        mScene->getRootSceneNode()->removeAndDestroyAllChildren();
    }
}

TEST_F(ModelTest, GettersGiveWorldPositionAndOrientationButLocalScale)
{
    std::unique_ptr<Model> model(Game::createModelFromFile(mScene, "character_man1.model"));
    Ogre::SceneNode* parent = mScene->getRootSceneNode()->createChildSceneNode(Vector3(10, 0, 0));
    parent->yaw(Ogre::Degree(90));
    parent->setScale(3, 3, 3);
    // An Ogre node has one parent at a time, so the model must leave the scene root before the new
    // parent takes it.
    model->detach();
    parent->addChild(model->getRootNode());

    model->setPosition(Vector3(1, 0, 0));
    model->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y));
    model->setScale(Vector3(2, 2, 2));

    // The setters work in the parent's space and this getter in the world's. The local (1, 0, 0)
    // is scaled by 3 to (3, 0, 0), turned by 90 degrees about Y to (0, 0, -3), and moved by the
    // parent to (10, 0, -3). The two turns of 90 degrees add up to 180.
    EXPECT_TRUE(model->getPosition().positionEquals(Vector3(10, 0, -3), kModelTolerance)) << model->getPosition();
    EXPECT_TRUE(
        model->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(180), Vector3::UNIT_Y), Ogre::Degree(0.1f)));
    // A world scale would be 6 here, the parent's 3 times the model's 2.
    EXPECT_EQ(model->getScale(), Vector3(2, 2, 2));

    model->detach();
    // The root has no parent any more, and detaching needs one.
    EXPECT_ASSERTION(model->detach(), "mpRootNode->getParent()");
    model->attachToSceneRoot();
    EXPECT_EQ(model->getRootNode()->getParentSceneNode(), mScene->getRootSceneNode());
}

TEST_F(ModelTest, BatchedModelsMoveTheirInstancedObjectsAndTellTheirListeners)
{
    std::unique_ptr<Model> model(Game::createModelFromFile(mScene, "character_man1.model"));
    FakeInstancedObject first;
    FakeInstancedObject second;
    model->addInstancedObject(&first);
    model->addInstancedObject(&second);
    CountingListener quitter;
    CountingListener stayer;
    // The first listener leaves in the middle of the notices; the one added after it must still
    // get its own.
    quitter.removeFrom = model.get();
    model->addListener(&quitter);
    model->addListener(&stayer);
    CountingListener stranger;
    model->removeListener(&stranger); // never added: nothing happens

    // With false the model keeps its own nodes and entities, so it can be restored later. With
    // true, further down, it gives them up and the root node becomes null.
    model->setInstanced(false);
    EXPECT_EQ(quitter.changes, 1);
    EXPECT_EQ(stayer.changes, 1);
    // From here on the setters move the instanced objects, both of them, and leave the root node
    // where it was.
    model->setPosition(Vector3(4, 5, 6));
    model->setScale(Vector3(2, 2, 2));
    EXPECT_EQ(first.position, Vector3(4, 5, 6));
    EXPECT_EQ(second.position, Vector3(4, 5, 6));
    EXPECT_EQ(model->getRootNode()->getPosition(), Vector3::ZERO);
    // Only the first object is moved, and the model reports its place: the position is read from
    // the first object, not from the root or the second one.
    first.position = Vector3(7, 7, 7);
    EXPECT_EQ(model->getPosition(), Vector3(7, 7, 7));

    model->restoreFromInstanced();
    EXPECT_EQ(quitter.changes, 1); // it left during the first notice
    EXPECT_EQ(stayer.changes, 2);
    // Restoring carries the scale over to the root node but not the position, which stays at zero
    // though the first object stands at (7, 7, 7).
    EXPECT_EQ(model->getRootNode()->getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(model->getRootNode()->getPosition(), Vector3::ZERO);

    model->setInstanced(true);
    EXPECT_EQ(model->getRootNode(), nullptr);
    EXPECT_EQ(entityCount(), 0u);
    try
    {
        model->restoreFromInstanced();
        ADD_FAILURE() << "no assertion";
    }
    catch (const OrvalenTest::AssertionFailure& failure)
    {
        EXPECT_NE(std::string(failure.what()).find("geometry instanced model released resources of original model"),
                  std::string::npos);
    }
    // The listener is declared after the model and so is destroyed before it. Left in the list, it
    // would be told of the model's end when it no longer exists.
    model->removeListener(&stayer);
}

TEST_F(ModelTest, UsesWithoutAnEntityFailWithAnAssertionThatSaysSo)
{
    std::unique_ptr<Model> model(Game::createModelFromFile(mScene, "character_man1.model"));
    // Gives an empty string when the call raises no assertion, so the search for the expected
    // words fails and the test with it.
    const auto assertionText = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const OrvalenTest::AssertionFailure& failure)
        {
            return std::string(failure.what());
        }
        return std::string();
    };
    EXPECT_NE(assertionText([&] { model->getAnimationState("idle1"); }).find("no animated entity chosen"),
              std::string::npos);
    // Choosing an entity that no name matches is an assertion, where findEntity would only return
    // null.
    EXPECT_ASSERTION(model->setAnimatedEntity("nothing", true), "mpAnimatedEntity");

    Game::MovableModel empty;
    EXPECT_NE(
        assertionText([&] { empty.getBoundingBox(); }).find("a movable model's bounds need a model with an entity"),
        std::string::npos);
    EXPECT_ASSERTION(Game::createModelFromFile(nullptr, "character_man1.model"), "pSceneMngr");
}

TEST_F(ModelTest, AModelTellsItsBlenderBeforeItGoes)
{
    // Held by a plain pointer, because the model has to go in the middle of the test, while the
    // blender and the listener are still there.
    Model* model = Game::createModelFromFile(mScene, "character_man1.model");
    model->setAnimatedEntity("body", true);
    Game::SimpleAnimBlender blender(model);
    blender.setAnimation("idle1", true);
    CountingListener listener;
    model->addListener(&listener);

    // Both the listener and the blender hear of the end during this delete. The blender turns
    // inactive, which is why the update below is allowed.
    delete model;
    EXPECT_EQ(listener.destroyed, 1);
    EXPECT_FALSE(blender.isActive());
    blender.update(0.1f); // touches nothing of the gone model; neither does its destructor
}

TEST_F(ModelTest, AMovableModelFollowsTheBoneItHangsOn)
{
    Ogre::Entity* body = createBody("Carrier");
    Ogre::SceneNode* carrier = body->getParentSceneNode();
    carrier->setPosition(5, 0, 0);

    Ogre::SceneNode* toolNode = mScene->getRootSceneNode()->createChildSceneNode();
    Ogre::Entity* tool = mScene->createEntity("CarriedHoe", "tool_hoe.mesh");
    toolNode->attachObject(tool);
    Game::MovableModel* movable = new Game::MovableModel();
    // The wrapped node is not borrowed, so the tool and its node go with the model.
    movable->setModel(new Model(toolNode, tool, false));

    // Attaching alone already moves the carried model: it is expected at the hand before anything
    // else is updated.
    Ogre::TagPoint* tag = body->attachObjectToBone("Biped R Hand", movable);
    const Vector3 hand(-0.2f, 0.89f, 0.0f); // the right hand's rest position in the body
    EXPECT_TRUE(movable->getModel()->getPosition().positionEquals(Vector3(5, 0, 0) + hand, kModelTolerance))
        << movable->getModel()->getPosition();

    carrier->setPosition(0, 0, 8);
    carrier->setScale(2, 2, 2);
    // Moving the carrier doesn't reach the tag point until the next update, and no frame is
    // rendered here to bring one.
    tag->_update(true, true);
    // The carrier's scale doubles the hand's offset as well: (0, 0, 8) plus twice (-0.2, 0.89, 0)
    // is (-0.4, 1.78, 8).
    EXPECT_TRUE(movable->getModel()->getPosition().positionEquals(Vector3(0, 0, 8) + hand * 2, kModelTolerance))
        << movable->getModel()->getPosition();
    EXPECT_EQ(movable->getModel()->getScale(), Vector3(2, 2, 2));
    // The bounds are the tool's own local box, without the carrier's scale of 2.
    EXPECT_EQ(movable->getBoundingBox(), tool->getBoundingBox());

    // Must come before the delete, or the body would go on holding a pointer to a destroyed
    // object.
    body->detachObjectFromBone(movable);
    delete movable; // deletes the carried model and its tool
    EXPECT_FALSE(mScene->hasEntity("CarriedHoe"));
}

} // namespace
