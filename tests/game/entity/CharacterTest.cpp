/*
 * Drives figures made by the scene fixture's character manager and checks through their getters
 * what they built, hold and play. The tests cover looks and materials, facing and picking, things
 * held or carried, and the queue of animation blocks. Blocks are pushed, then started, then
 * advanced by calling update with elapsed time, while a journal registered as listener records the
 * step starts and block ends that come out. Meshes and skeletons live in Ogre's shared managers,
 * so the tests that add to one first look whether the addition is there.
 */
#include "game/entity/Character.h"

#include "game/core/OBB.h"
#include "game/entity/CharacterManager.h"
#include "game/present/AnimationBlender.h"
#include "game/present/AnimationWeightFader.h"
#include "game/present/Model.h"
#include "game/present/ScaleFader.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// Writes down what a figure tells its listeners.
class AnimationJournal : public Character::AnimationListener
{
public:
    void onAnimationEvent(Character*, const std::string& name, const std::string& value) override
    {
        events.push_back("event " + name + " " + value);
    }
    void onAnimationStepStarted(Character*, const AnimationStep& step) override
    {
        events.push_back("step " + step.name);
    }
    void onAnimationBlockFinished(Character*) override
    {
        ++finished;
        // An empty std::function throws when called, so a journal without a callback has to skip
        // it. The count goes up first, so a callback already finds this end counted.
        if (onFinished)
            onFinished();
    }

    // Events and step starts share one list in the order they arrive, so a test can compare the
    // whole sequence at once. Block ends are counted apart from it.
    std::vector<std::string> events;
    int finished = 0;
    // Runs inside the notice itself, which lets a test change the queue while the figure is still
    // telling its listeners.
    std::function<void()> onFinished;
};

// Builds a block that plays the named animations in the order given. Everything of a step but its
// name stays at its default.
AnimationBlock blockOf(const std::vector<std::string>& names, bool loop)
{
    AnimationBlock block;
    for (const std::string& name : names)
    {
        AnimationStep step;
        step.name = name;
        block.addStep(step);
    }
    block.setLoop(loop);
    return block;
}

std::string currentAnimation(Character* chr)
{
    // The blender may have no current state; an empty name then fails a comparison readably
    // instead of following a null pointer.
    const Ogre::AnimationState* state = chr->getAnimationBlender()->getCurrent().state;
    return state ? state->getAnimationName() : "";
}

class CharacterTest : public EntityTest::CharacterScene
{
protected:
    // A temporary unique_ptr holds the traits, so they die at the end of this statement. A test
    // that wants to alter them first has to keep the unique_ptr itself.
    Character* createLabourer() { return mpManager->createCharacter(labourer().get()); }

    // Advances the figure in steps of 0.05 s rather than in one jump. Only whole steps are taken
    // and t gathers float rounding, so the time run may exceed seconds by about a step; callers
    // leave a margin round the ends they expect.
    void run(Character* chr, float seconds)
    {
        const float kStep = 0.05f;
        for (float t = 0.0f; t < seconds; t += kStep)
            chr->update(kStep);
    }
};

TEST_F(CharacterTest, AGrownUpIsBuiltFromItsTraits)
{
    Character* chr = createLabourer();

    EXPECT_EQ("character_mhead1.mesh", chr->getHeadEntity()->getMesh()->getName());
    // There is one hair mesh for a combination of head, hair and hat, and its name joins the
    // three: mhead1, hair2 and hat3.
    EXPECT_EQ("character_mhead1_hair2_hat3.mesh", chr->getHairEntity()->getMesh()->getName());
    // A find result of 0 means the name begins with this prefix. What follows the prefix is left
    // open.
    EXPECT_EQ(0u, chr->getHeadEntity()->getName().find("head"));
    EXPECT_EQ(0u, chr->getHairEntity()->getName().find("hair"));
    EXPECT_EQ(0u, chr->getShadowEntity()->getName().find("sha"));
    ASSERT_TRUE(chr->getHairSubEntity());
    EXPECT_EQ("character_mhair2_color3", chr->getHairSubEntity()->getMaterialName());
    ASSERT_TRUE(chr->getHatSubEntity());
    EXPECT_EQ("character_mhat3", chr->getHatSubEntity()->getMaterialName());
    EXPECT_EQ("character_mlaborer1_clothes2", chr->getBodyEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ(40, chr->getShadowEntity()->getRenderQueueGroup());
    EXPECT_EQ("character_shadow1.mesh", chr->getShadowEntity()->getMesh()->getName());

    EXPECT_EQ("Biped Head", chr->getHeadBone()->getName());
    EXPECT_EQ(chr->getModel()->getRootNode(), chr->getSceneNode());
    EXPECT_EQ(chr->getSceneNode(), chr->getBubbleNode()->getParent());
    EXPECT_EQ(Ogre::Vector3(0.0f, 2.0f, 0.0f), chr->getBubbleNode()->getPosition());
    // Twice the half height is the full height of the box, so a node at 2.0 clears it as long as
    // the box is lower than 2.0.
    EXPECT_GT(chr->getBubbleNode()->getPosition().y, 2.0f * Character::kPickBoxHalfSizes.y)
        << "the talk bubbles grow up from over the figure's pick box";
    EXPECT_EQ("idle1", currentAnimation(chr));
    EXPECT_TRUE(chr->getAnimationBlender()->getCurrent().loop);
    EXPECT_EQ(0u, chr->getAnimationBlockCount());
    ASSERT_TRUE(chr->getWeightFader()->getFirstState());
    EXPECT_EQ("happy", chr->getWeightFader()->getFirstState()->getAnimationName());
    EXPECT_EQ("angry", chr->getWeightFader()->getSecondState()->getAnimationName());

    // The head and the hair hang on the head point, the shadow on the root bone.
    EXPECT_EQ("Biped Head", chr->getHeadEntity()->getParentNode()->getParent()->getName());
    EXPECT_EQ(chr->getHairNode(), chr->getHairEntity()->getParentNode());
    // An entity on a bone is attached through a tag point, so its parent node is that point and
    // the bone is one step further up.
    EXPECT_EQ("Biped", chr->getShadowEntity()->getParentNode()->getParent()->getName());

    ASSERT_TRUE(chr->getPoseState());
    EXPECT_TRUE(chr->getPoseState()->getEnabled());
    // At weight 0 the enabled pose changes nothing yet; raising the weight is enough to make it
    // show.
    EXPECT_EQ(0.0f, chr->getPoseState()->getWeight());
    // The head wears its mesh's materials, shared with every head of its look.
    EXPECT_TRUE(chr->getHeadMaterials().empty());
    const Ogre::MeshPtr& headMesh = chr->getHeadEntity()->getMesh();
    // Goes part by part, since a single sub entity with a material of its own would already break
    // the sharing.
    for (unsigned i = 0; i < chr->getHeadEntity()->getNumSubEntities(); ++i)
        EXPECT_EQ(headMesh->getSubMesh(i)->getMaterialName(), chr->getHeadEntity()->getSubEntity(i)->getMaterialName());

    EXPECT_EQ(Character::kPickBoxHalfSizes, chr->getPickBox().getHalfSizes());
    // The test has not called update yet, so the box must have been placed while the figure was
    // made.
    EXPECT_EQ(Ogre::Vector3(0.0f, 0.9f, 0.0f), chr->getPickBox().getCentre());
}

TEST_F(CharacterTest, AFigureGetsItsOwnHeadMaterialOnItsFirstChangeOnly)
{
    Character* chr = createLabourer();
    // A second figure of the same look is the witness: it wears the same shared material, so a
    // change leaking out of the first figure's copy would show on it.
    Character* other = createLabourer();
    Ogre::Entity* head = chr->getHeadEntity();
    ASSERT_EQ(2u, head->getNumSubEntities());
    const Ogre::MaterialPtr shared = head->getSubEntity(0)->getMaterial();
    ASSERT_EQ("character_mhead1", shared->getName());
    ASSERT_EQ(shared, other->getHeadEntity()->getSubEntity(0)->getMaterial());

    const Ogre::MaterialPtr own = chr->ownHeadMaterial(0);
    ASSERT_TRUE(own);
    EXPECT_NE(shared, own);
    // The copy is registered under a name of its own, which begins with the name of the material
    // it was made from.
    EXPECT_EQ(0u, own->getName().find("character_mhead1"));
    EXPECT_EQ(own, head->getSubEntity(0)->getMaterial());
    EXPECT_TRUE(own->isLoaded());
    // The copy looks as the shared material did.
    EXPECT_EQ(shared->getNumTechniques(), own->getNumTechniques());
    EXPECT_EQ(shared->getTechnique(0)->getPass(0)->getDiffuse(), own->getTechnique(0)->getPass(0)->getDiffuse());
    // Made once; the other part, the other figure and the shared material stay as they were.
    EXPECT_EQ(own, chr->ownHeadMaterial(0));
    // The list gets one slot per part of the head at the first request, indexed like the sub
    // entities. Slots of parts still wearing the shared material hold an empty pointer, so readers
    // must test a slot before using it.
    ASSERT_EQ(2u, chr->getHeadMaterials().size());
    EXPECT_EQ(own, chr->getHeadMaterials()[0]);
    EXPECT_FALSE(chr->getHeadMaterials()[1]);
    EXPECT_EQ("character_eyes", head->getSubEntity(1)->getMaterialName());
    // Colouring the copy red would also redden the shared material if the two had a pass in
    // common.
    own->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue::Red);
    EXPECT_EQ(shared, other->getHeadEntity()->getSubEntity(0)->getMaterial());
    EXPECT_NE(Ogre::ColourValue::Red, shared->getTechnique(0)->getPass(0)->getDiffuse());
    EXPECT_TRUE(other->getHeadMaterials().empty());

    // A part the head does not have has no material to own.
    EXPECT_FALSE(chr->ownHeadMaterial(2));
    // With two parts the valid indexes are 0 and 1. Index 2 gives an empty result from both calls
    // instead of an assertion.
    EXPECT_FALSE(chr->getHeadProgramParameters(2));
}

TEST_F(CharacterTest, AChildHasHatlessHairAndNeitherPoseNorFaceClones)
{
    Character* chr = mpManager->createCharacter(girl().get());

    // A child's hair mesh has no hat part in its name, while a bare-headed grown-up's still ends
    // in hat0.
    EXPECT_EQ("character_girlhead1_hair4.mesh", chr->getHairEntity()->getMesh()->getName());
    EXPECT_FALSE(chr->getHatSubEntity());
    ASSERT_TRUE(chr->getHairSubEntity());
    EXPECT_EQ("character_fhair4_color1", chr->getHairSubEntity()->getMaterialName());
    // Code that sets the pose weight has to allow for a null state, as a child has none.
    EXPECT_FALSE(chr->getPoseState());
    EXPECT_TRUE(chr->getHeadMaterials().empty());
    EXPECT_EQ("character_girlhead1", chr->getHeadEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ(Character::kPickBoxHalfSizes, chr->getPickBox().getHalfSizes());
    // No clothes named: the body keeps its own material.
    EXPECT_EQ("character_girl2", chr->getBodyEntity()->getSubEntity(0)->getMaterialName());
}

TEST_F(CharacterTest, HairWithoutAHatHasNoHatPart)
{
    std::unique_ptr<CharacterTraits> traits = labourer();
    // The name hat0 means bare-headed: it still takes part in the mesh name, but the figure then
    // reports no hat part.
    traits->setHat("hat0");
    Character* chr = mpManager->createCharacter(traits.get());
    EXPECT_EQ("character_mhead1_hair2_hat0.mesh", chr->getHairEntity()->getMesh()->getName());
    EXPECT_FALSE(chr->getHatSubEntity());
    EXPECT_TRUE(chr->getHairSubEntity());
}

TEST_F(CharacterTest, HairWithoutItsColourSlotKeepsItsMaterials)
{
    // A bare hat: one part, in the hat's material, and no part for the hair colour.
    const std::string meshName = "character_mhead1_hair2_hat7.mesh";
    // The mesh manager outlives a single test and Ogre refuses a second resource of the same name,
    // so the mesh is made once. Its name must be exactly what the labourer's head and hair give
    // with hat7, or the figure would ask for another mesh.
    if (!Ogre::MeshManager::getSingleton().resourceExists(meshName))
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createPlane(
            meshName, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Z, 0.0f), 0.3f, 0.3f);
        mesh->getSubMesh(0)->setMaterialName("character_mhat3");
    }
    std::unique_ptr<CharacterTraits> traits = labourer();
    traits->setHat("hat7");
    Character* chr = mpManager->createCharacter(traits.get());
    EXPECT_FALSE(chr->getHairSubEntity());
    // The mesh's single part is taken for the hat and not for the hair, and it keeps the material
    // it came with.
    ASSERT_TRUE(chr->getHatSubEntity());
    EXPECT_EQ("character_mhat3", chr->getHatSubEntity()->getMaterialName());
}

TEST_F(CharacterTest, DestroyingAFigureLeavesNoClonesNodesOrEntities)
{
    Character* chr = createLabourer();
    // Names are noted before the figure goes, because its entities cannot be asked afterwards.
    const std::string shared = chr->getHeadEntity()->getSubEntity(0)->getMaterialName();
    chr->ownHeadMaterial(0);
    chr->ownHeadMaterial(1);
    // This copy of the pointers keeps the clones alive past the figure, so their names can still
    // be read below. The check therefore asks the manager by name whether a clone is still
    // registered.
    const std::vector<Ogre::MaterialPtr> clones = chr->getHeadMaterials();
    ASSERT_EQ(2u, clones.size());
    const std::string head = chr->getHeadEntity()->getName();
    Ogre::Entity* tool = mScene->createEntity("tool_hoe.mesh");
    chr->attachTool(tool, Character::HT_RIGHT, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
    Ogre::Entity* load = mScene->createEntity("tool_basket.mesh");
    chr->attachEntityAt(load, Ogre::Vector2(0.3f, 0.2f));
    // Counted with the tool and the load in place. Both hang beneath the figure, so removing it
    // must cost the root exactly one child, the figure's own node.
    const size_t rootChildren = mScene->getRootSceneNode()->numChildren();

    mpManager->destroyCharacter(chr);

    for (const Ogre::MaterialPtr& clone : clones)
        EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(clone->getName())) << clone->getName();
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(shared));
    EXPECT_FALSE(mScene->hasEntity(head));
    EXPECT_EQ(rootChildren - 1, mScene->getRootSceneNode()->numChildren());
    // What was handed over stays its owner's, free of the figure.
    EXPECT_FALSE(tool->isAttached());
    EXPECT_FALSE(load->isAttached());
    EXPECT_EQ(0u, mpManager->getCharacterCount());
}

TEST_F(CharacterTest, DirectionTurnsAboutTheUpAxis)
{
    struct Case
    {
        // The plane direction (x, y) becomes the facing (x, 0, y) at unit length: (0, -2) gives
        // (0, 0, -1), and (-1, 1) has length sqrt(2), so its parts come out as sqrt(0.5).
        Ogre::Vector2 direction;
        Ogre::Vector3 facing;
    };
    const Case cases[] = {
        {{0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}},
        {{-1.0f, 1.0f}, {-std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)}},
    };
    Character* chr = createLabourer();
    // The raised position shows that the box follows the height too: 0.5 plus the centre's 0.9 is
    // the 1.4 expected below.
    chr->setPosition(Ogre::Vector3(4.0f, 0.5f, -2.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        chr->setDirection(c.direction);
        EXPECT_TRUE(chr->getDirection().positionEquals(c.facing, 1e-4f)) << chr->getDirection();
        // Setting the direction leaves the box as it was, so it has to be brought up to date
        // before its axes are checked.
        chr->updatePickBox();
        EXPECT_EQ(Ogre::Vector3(4.0f, 1.4f, -2.0f), chr->getPickBox().getCentre());
        // Axis 2 is the box's own z axis, which points where the figure faces.
        EXPECT_TRUE(chr->getPickBox().getAxis(2).positionEquals(c.facing, 1e-4f));
    }
}

TEST_F(CharacterTest, ThePickBoxStaysWhereTheLastUpdateFoundTheFigure)
{
    Character* chr = createLabourer();
    // Both rays start 5 in front of the figure's line and run along negative z, so x alone decides
    // which position they test.
    const Ogre::Ray fromSouthAt10(Ogre::Vector3(10.0f, 1.0f, 5.0f), Ogre::Vector3::NEGATIVE_UNIT_Z);
    const Ogre::Ray fromSouthAt20(Ogre::Vector3(20.0f, 1.0f, 5.0f), Ogre::Vector3::NEGATIVE_UNIT_Z);
    chr->setPosition(Ogre::Vector3(10.0f, 0.0f, 0.0f));
    // No time passes, so this refreshes the box without moving any animation on.
    chr->update(0.0f);
    EXPECT_EQ(Ogre::Vector3(10.0f, 0.9f, 0.0f), chr->getPickBox().getCentre());
    // Moved and turned since: picks and tests still find the box where the update left it.
    chr->setPosition(Ogre::Vector3(20.0f, 0.0f, 0.0f));
    chr->setDirection(Ogre::Vector2(1.0f, 0.0f));
    EXPECT_TRUE(chr->intersects(fromSouthAt10));
    EXPECT_FALSE(chr->intersects(fromSouthAt20));
    EXPECT_EQ(Ogre::Vector3(10.0f, 0.9f, 0.0f), chr->getPickBox().getCentre());
    // The turn towards x came after the update, so the box still has its first facing along z.
    EXPECT_TRUE(chr->getPickBox().getAxis(2).positionEquals(Ogre::Vector3::UNIT_Z, 1e-6f));
    // Updates nobody asked between: the last one counts.
    chr->update(0.0f);
    chr->setPosition(Ogre::Vector3(30.0f, 0.0f, 0.0f));
    chr->update(0.0f);
    // The last two updates found the figure at 20 and at 30, and this move has had none. The box
    // must stand at 30, now facing x because of the direction set earlier.
    chr->setPosition(Ogre::Vector3(40.0f, 0.0f, 0.0f));
    EXPECT_EQ(Ogre::Vector3(30.0f, 0.9f, 0.0f), chr->getPickBox().getCentre());
    EXPECT_TRUE(chr->getPickBox().getAxis(2).positionEquals(Ogre::Vector3::UNIT_X, 1e-6f));
    EXPECT_FALSE(chr->intersects(fromSouthAt20));
}

TEST_F(CharacterTest, RaysHitThePickBoxOverTheFigure)
{
    Character* chr = createLabourer();
    chr->setPosition(Ogre::Vector3(10.0f, 0.0f, 0.0f));
    chr->update(0.0f);
    // The heights 1.7 and 1.9 bracket the top of the box, so a box grown or shrunk by more than
    // that margin fails here.
    EXPECT_TRUE(chr->intersects(Ogre::Ray(Ogre::Vector3(10.0f, 1.7f, 5.0f), Ogre::Vector3::NEGATIVE_UNIT_Z)));
    EXPECT_FALSE(chr->intersects(Ogre::Ray(Ogre::Vector3(10.0f, 1.9f, 5.0f), Ogre::Vector3::NEGATIVE_UNIT_Z)));
    EXPECT_FALSE(chr->intersects(Ogre::Ray(Ogre::Vector3(0.0f, 1.0f, 5.0f), Ogre::Vector3::NEGATIVE_UNIT_Z)));
    // A direction of any length picks alike.
    EXPECT_TRUE(chr->intersects(Ogre::Ray(Ogre::Vector3(10.0f, 1.7f, 5.0f), Ogre::Vector3(0.0f, 0.0f, -1e-6f))));
    // With a direction 1e-6 long, the distance to the box measured in directions runs into the
    // millions. A test that treats small components as zero would answer wrongly for one of these
    // two rays.
    EXPECT_FALSE(chr->intersects(Ogre::Ray(Ogre::Vector3(10.0f, 1.9f, 5.0f), Ogre::Vector3(0.0f, 0.0f, -1e-6f))));
}

TEST_F(CharacterTest, ToolsHangOnTheHandOfTheirType)
{
    struct Case
    {
        int hand;
        const char* bone;
        // Selects the hand when the tool is asked for or taken off. The types with a baby use the
        // same bones as the plain ones.
        bool left;
    };
    const Case cases[] = {
        {Character::HT_RIGHT, "Biped R Hand", false},
        {Character::HT_LEFT, "Biped L Hand", true},
        {Character::HT_LEFT_WITH_BABY, "Biped L Hand", true},
        {Character::HT_RIGHT_WITH_BABY, "Biped R Hand", false},
    };
    Character* chr = createLabourer();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hand);
        Ogre::Entity* tool = mScene->createEntity("tool_spade.mesh");
        chr->attachTool(tool, c.hand, Ogre::Quaternion::IDENTITY, 0.5f, Ogre::Vector3(0.1f, 0.2f, 0.3f));
        ASSERT_EQ(tool, chr->getToolEntity(c.left));
        EXPECT_EQ(chr->getToolNode(c.left), tool->getParentNode());
        EXPECT_EQ(c.bone, tool->getParentNode()->getParent()->getName());
        EXPECT_EQ(Ogre::Vector3(0.5f), chr->getToolNode(c.left)->getScale());
        EXPECT_EQ(Ogre::Vector3(0.1f, 0.2f, 0.3f), chr->getToolNode(c.left)->getPosition());
        // Detaching gives the entity back to the caller, who has to destroy it; the hand is then
        // free for the next case on the same figure.
        EXPECT_EQ(tool, chr->detachTool(c.left));
        EXPECT_FALSE(tool->isAttached());
        EXPECT_FALSE(chr->getToolEntity(c.left));
        mScene->destroyEntity(tool);
    }
    // The warning appears when a tool is put into a full hand, so its absence shows that each
    // detach above emptied the hand.
    EXPECT_EQ(std::string::npos, logText().find("tool not detached"));
}

TEST_F(CharacterTest, AToolGivenToAFullHandReplacesTheEarlierOne)
{
    Character* chr = createLabourer();
    Ogre::Entity* hoe = mScene->createEntity("tool_hoe.mesh");
    Ogre::Entity* axe = mScene->createEntity("tool_axe.mesh");
    chr->attachTool(hoe, Character::HT_RIGHT, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
    // A different type but the same right hand, so the two tools compete for one place.
    chr->attachTool(axe, Character::HT_RIGHT_WITH_BABY, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);

    EXPECT_NE(std::string::npos, logText().find("tool not detached"));
    // The earlier tool is only taken off, not destroyed, and stays usable by whoever made it.
    EXPECT_FALSE(hoe->isAttached());
    EXPECT_EQ(axe, chr->getToolEntity(false));
    // The left hand asked for empty hands the right one its tool.
    EXPECT_FALSE(chr->detachTool(true));
    EXPECT_EQ(axe, chr->getToolEntity(false));
    EXPECT_TRUE(axe->isAttached());
}

TEST_F(CharacterTest, ToolsScaleInAndOutAndDetachingClearsTheScales)
{
    Character* chr = createLabourer();
    Ogre::Entity* hoe = mScene->createEntity("tool_hoe.mesh");
    Ogre::Entity* pail = mScene->createEntity("tool_milkpail.mesh");
    chr->attachTool(hoe, Character::HT_RIGHT, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
    chr->attachTool(pail, Character::HT_LEFT, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
    Ogre::Node* right = chr->getToolNode(false);
    Ogre::Node* left = chr->getToolNode(true);

    chr->hideTools();
    // Hiding takes 0.3 s, so 0.15 s brings the scale from 1 to 0.5. The next 0.2 s pass the end,
    // where the scale must stop at exactly zero.
    chr->update(0.15f);
    EXPECT_NEAR(0.5f, right->getScale().x, 1e-4f);
    chr->update(0.2f);
    EXPECT_EQ(Ogre::Vector3::ZERO, left->getScale());

    chr->showTools();
    chr->update(0.15f);
    EXPECT_TRUE(chr->getScaleFader().isScaling(right));
    EXPECT_EQ(hoe, chr->detachTool(false));
    // Every scale goes, so none touches a node the tool no longer hangs on.
    EXPECT_FALSE(chr->getScaleFader().isScaling(right));
    EXPECT_FALSE(chr->getScaleFader().isScaling(left));
    // Taken right after the detach. Were the left node still being scaled, the 0.3 s below would
    // change it.
    const Ogre::Vector3 held = left->getScale();
    chr->update(0.3f);
    EXPECT_EQ(held, left->getScale());
}

TEST_F(CharacterTest, CarriesOneEntityAtAnOffset)
{
    Character* chr = createLabourer();
    // Empty hands give a null pointer, not an assertion, so callers can ask without checking
    // first.
    EXPECT_FALSE(chr->detachCarriedEntity());
    Ogre::Entity* basket = mScene->createEntity("tool_basket.mesh");
    chr->attachEntityAt(basket, Ogre::Vector2(0.2f, 0.5f));
    EXPECT_EQ(basket, chr->getCarriedEntity());
    EXPECT_EQ(chr->getSceneNode(), basket->getParentSceneNode()->getParent());
    // The two offsets lie in the ground plane: (0.2, 0.5) becomes x 0.2 and z 0.5, relative to the
    // figure's node.
    EXPECT_EQ(Ogre::Vector3(0.2f, 0.0f, 0.5f), basket->getParentSceneNode()->getPosition());
    EXPECT_EQ(basket, chr->detachCarriedEntity());
    EXPECT_FALSE(basket->isAttached());
    EXPECT_FALSE(chr->getCarriedEntity());
}

TEST_F(CharacterTest, HairCanBeSwappedForAnother)
{
    Character* chr = createLabourer();
    Ogre::Entity* own = chr->getHairEntity();
    chr->detachHair();
    EXPECT_FALSE(own->isAttached());
    Ogre::Entity* bare = mScene->createEntity("character_mhead1_hair2_hat0.mesh");
    chr->attachHair(bare);
    EXPECT_EQ(chr->getHairNode(), bare->getParentNode());
    EXPECT_EQ("Biped Head", bare->getParentNode()->getParent()->getName());
    chr->detachHair(); // the own hair is off already: nothing happens
    EXPECT_TRUE(bare->isAttached());
    // The replacement hair belongs to the test and is destroyed while still attached, since an
    // Ogre object leaves its node as it dies.
    mScene->destroyEntity(bare);
}

TEST_F(CharacterTest, MoveSpeedFitsTheWalkAndSurvivesAnAnimationWithoutLength)
{
    Character* chr = createLabourer();
    // The skeleton is shared through the mesh, so an earlier test may already have added the
    // animation, and creating it twice would throw.
    Ogre::SkeletonPtr skeleton = chr->getBodyEntity()->getMesh()->getSkeleton();
    if (!skeleton->hasAnimation("still"))
        skeleton->createAnimation("still", 0.0f);
    // An entity keeps its own set of animation states and learns of a newly added skeleton
    // animation only through this refresh.
    chr->getBodyEntity()->refreshAvailableAnimationState();

    EXPECT_FLOAT_EQ(1.0f, chr->getAnimationLength("walk"));
    // With a length of 1 s the speed is 2.0 * 1.5 = 3.0. The length is a divisor, so the animation
    // of length 0 below must give speed 0 instead of infinity.
    chr->setMoveSpeedFromAnimation("walk", 2.0f, 1.5f);
    EXPECT_FLOAT_EQ(3.0f, chr->getMoveSpeed());
    chr->setMoveSpeedFromAnimation("still", 2.0f, 1.5f);
    EXPECT_EQ(0.0f, chr->getMoveSpeed());
    EXPECT_ASSERTION(chr->getAnimationLength("no_such_animation"), "as");
}

TEST_F(CharacterTest, QueueOperationsOnAnEmptyQueueAreRefused)
{
    Character* chr = createLabourer();
    EXPECT_ASSERTION(chr->startAnimationBlock(), "!mAnimationBlockQueue.empty()");
    EXPECT_ASSERTION(chr->resumeAnimationBlock(), "!mAnimationBlockQueue.empty()");
    EXPECT_ASSERTION(chr->stopAnimationBlock(false), "!mAnimationBlockQueue.empty()");
    EXPECT_ASSERTION(chr->popAnimationBlock(), "!mAnimationBlockQueue.empty()");
    // Dropping differs from the four calls above: on an empty queue it does nothing and raises no
    // assertion.
    chr->dropQueuedAnimationBlocks();
    EXPECT_EQ(0u, chr->getAnimationBlockCount());
}

TEST_F(CharacterTest, ALoopedBlockRestartsAndIsReportedAtEveryLoop)
{
    Character* chr = createLabourer();
    AnimationJournal journal;
    chr->addAnimationListener(&journal);
    chr->pushAnimationBlock(blockOf({"walk"}, true));
    chr->startAnimationBlock();
    EXPECT_EQ("walk", currentAnimation(chr));

    // Walks start at 0, 1, 2 and 3 s and three of them end within 3.2 s, hence three ends but four
    // step starts in the journal.
    run(chr, 3.2f); // the walk takes 1 s
    EXPECT_EQ(3, journal.finished);
    ASSERT_EQ(1u, chr->getAnimationBlockCount());
    EXPECT_FALSE(chr->getFrontAnimationBlock().isStopped());
    // The mark for a completed loop is already cleared once the end has been reported; left set,
    // it could have one loop counted again.
    EXPECT_FALSE(chr->getFrontAnimationBlock().hasLooped());
    EXPECT_EQ((std::vector<std::string>{"step walk", "step walk", "step walk", "step walk"}), journal.events);

    // Stopped, it ends with its walk and leaves the queue.
    chr->stopAnimationBlock(false);
    // The fourth walk is about 0.2 s in when the stop comes, so 1.2 s take it past its end and
    // give the fourth report.
    run(chr, 1.2f);
    EXPECT_EQ(0u, chr->getAnimationBlockCount());
    EXPECT_EQ(4, journal.finished);
    chr->removeAnimationListener(&journal);
}

TEST_F(CharacterTest, AFinishedBlockGivesWayToTheNextAndTheLastLeavesTheQueueEmpty)
{
    Character* chr = createLabourer();
    AnimationJournal journal;
    chr->addAnimationListener(&journal);
    chr->pushAnimationBlock(blockOf({"pose"}, false));
    chr->pushAnimationBlock(blockOf({"walk", "idle2"}, false));
    EXPECT_EQ("idle1", currentAnimation(chr)); // pushing starts nothing
    chr->startAnimationBlock();

    // Enough to end the pose and no more. The second block starts by itself, without another
    // startAnimationBlock.
    run(chr, 1.1f);
    EXPECT_EQ(1, journal.finished);
    ASSERT_EQ(1u, chr->getAnimationBlockCount());
    EXPECT_EQ("walk", currentAnimation(chr));

    run(chr, 3.1f);
    // Ends are counted per block, not per step: the walk and idle2 belong to one block and add
    // one.
    EXPECT_EQ(2, journal.finished);
    EXPECT_EQ(0u, chr->getAnimationBlockCount());
    EXPECT_EQ((std::vector<std::string>{"step pose", "step walk", "step idle2"}), journal.events);
    // Nothing follows: the figure holds the last frame of its last animation.
    run(chr, 1.0f);
    EXPECT_EQ(2, journal.finished);
    EXPECT_EQ("idle2", currentAnimation(chr));
}

TEST_F(CharacterTest, DroppingQueuedBlocksKeepsTheNewestRegisteredButNotStarted)
{
    Character* chr = createLabourer();
    AnimationJournal journal;
    chr->addAnimationListener(&journal);
    chr->pushAnimationBlock(blockOf({"pose"}, false));
    chr->startAnimationBlock();
    chr->pushAnimationBlock(blockOf({"idle2"}, false));
    chr->pushAnimationBlock(blockOf({"idle1", "walk"}, false));

    chr->dropQueuedAnimationBlocks();
    ASSERT_EQ(1u, chr->getAnimationBlockCount());
    EXPECT_EQ("idle1", chr->getFrontAnimationBlock().getSteps()[0].name);
    // The kept block is now at the front but marked as stopped, since its own first step has not
    // been started.
    EXPECT_TRUE(chr->getFrontAnimationBlock().isStopped());
    // The running animation plays on ...
    EXPECT_EQ("pose", currentAnimation(chr));
    run(chr, 0.5f);
    EXPECT_EQ("pose", currentAnimation(chr));
    // ... and when it ends, the kept block hears it and goes on with its next step.
    run(chr, 0.7f);
    // The kept block takes the end of the pose for the end of its first step, idle1, and moves on
    // to walk. So idle1 is not played and does not appear in the journal.
    EXPECT_EQ("walk", currentAnimation(chr));
    EXPECT_EQ((std::vector<std::string>{"step pose", "step walk"}), journal.events);

    chr->dropQueuedAnimationBlocks(); // one block: nothing to drop
    EXPECT_EQ(1u, chr->getAnimationBlockCount());
}

TEST_F(CharacterTest, AListenerThatEmptiesTheQueueWhileHearingTheEndIsSafe)
{
    Character* chr = createLabourer();
    AnimationJournal journal;
    // Pops the very block whose end is being reported, so after the notice the figure must look at
    // the queue afresh before touching its front.
    journal.onFinished = [chr] {
        while (chr->getAnimationBlockCount() > 0)
            chr->popAnimationBlock();
    };
    chr->addAnimationListener(&journal);
    // A looped block is the hard case, as it would restart right after the notice if it were still
    // there. One report in all shows that it did not.
    chr->pushAnimationBlock(blockOf({"walk"}, true));
    chr->startAnimationBlock();
    run(chr, 1.2f);
    EXPECT_EQ(1, journal.finished);
    EXPECT_EQ(0u, chr->getAnimationBlockCount());
}

} // namespace
