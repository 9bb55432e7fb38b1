// Props, the places they stand on and what the player picks of them.

#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/core/OBB.h"
#include "game/design/DesignRecords.h"
#include "game/entity/HoverText.h"
#include "game/work/Job.h"
#include "qor/QorException.h"
#include "tests/game/building/PropFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreRay.h>

#include <memory>

#include <gtest/gtest.h>

#include <string>

using Game::Prop;
using Game::PropPlace;
using Ogre::Quaternion;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

// These tests check the rules between props, the places they stand on and the entities the player
// picks. The fixture's scene supplies a prop manager, which makes props on a given node or on one
// of their own. Placing links prop and place in both directions and moves the prop into the
// place's world frame; the link has to be undone before the prop can go elsewhere. A place can be
// picked only while it is switched on, free and without a running job, and its marker shows just
// that.
class PropTest : public WorkTest::PropScene
{
protected:
    /// A plain decoration: a mesh, a pickable entity, no controller.
    Prop* bench(Ogre::SceneNode* node = nullptr) { return props().createProp("park_bench", node); }

    // Follows the marker unchecked, so it also relies on a place made without a node having one.
    static bool markerShown(const PropPlace* place) { return place->getMarker()->getVisible(); }
};

/// A hint that says a fixed text.
struct FixedHint : Game::HoverText
{
    // Returns a reference to the member, so a hint has to outlive whoever reads its text.
    const std::string& getText() const override { return text; }
    std::string text = "a bench";
};

TEST_F(PropTest, PlacingCopiesThePlacesWorldPositionAndOrientationOntoTheProp)
{
    // The place hangs below a moved and turned parent, so its world frame is not its local one.
    Ogre::SceneNode* parent = nodeAt(Vector3(10, 1, -4), 90.0f);
    // Turned by 90 degrees about y, the offset (2, 0, 0) becomes (0, 0, -2), so the place is at
    // (10, 1, -6) in the world. The two turns add up to 120 degrees.
    Ogre::SceneNode* placeNode =
        parent->createChildSceneNode(Vector3(2, 0, 0), Quaternion(Ogre::Degree(30), Vector3::UNIT_Y));
    PropPlace* place = props().addPropPlace(Game::PPT_PARK, placeNode);
    Prop* prop = bench();

    prop->place(place);

    // Both ends of the link are checked, here and after the removal, since either could be left
    // behind alone.
    EXPECT_EQ(place->getPlacedProp(), prop);
    EXPECT_EQ(prop->getPlace(), place);
    EXPECT_TRUE(prop->getNode()->_getDerivedPosition().positionEquals(Vector3(10, 1, -6), 1e-4f))
        << prop->getNode()->_getDerivedPosition();
    EXPECT_TRUE(prop->getNode()->_getDerivedOrientation().equals(Quaternion(Ogre::Degree(120), Vector3::UNIT_Y),
                                                                 Ogre::Degree(0.01f)));
    // The flat position is x and z of the world; the height of 1 is dropped.
    EXPECT_TRUE(place->getPosition2D().positionEquals(Vector2(10, -6), 1e-4f));

    prop->removeFromPlace();
    EXPECT_EQ(place->getPlacedProp(), nullptr);
    EXPECT_EQ(prop->getPlace(), nullptr);
}

TEST_F(PropTest, APlaceTakesAPropOnlyWhenEnabledFreeAndNotBusyAndShowsItsMarkerExactlyThen)
{
    struct Case
    {
        const char* what;
        bool shown;
        bool placed;
        bool busy; ///< its workplace runs a job
        bool pickable;
    };
    // Each row but the second breaks exactly one of the three conditions, so a condition that is
    // ignored shows up in its own row.
    const Case cases[] = {
        {"markers off", false, false, false, false},
        {"free and shown", true, false, false, true},
        {"a prop on it", true, true, false, false},
        {"its workplace has a job", true, false, true, false},
    };
    for (const Case& c : cases)
    {
        PropPlace* place = props().addPropPlace(Game::PPT_PARK, nullptr);
        EXPECT_FALSE(place->isPickable()) << "a new place waits hidden";
        EXPECT_FALSE(markerShown(place));
        Game::Workplace* wp = work().createWorkplace(Game::Workplace::WT_PROP, nullptr);
        WorkTest::RecordingOwner park;
        // Set before the workplace is given to the place, so it has an owner from the start, as in
        // a park.
        wp->setListener(&park);
        place->setWorkplace(wp);
        if (c.busy)
            wp->setJob(new Game::Job(Game::W_WEED_PATCH));
        if (c.placed)
            bench()->place(place);

        // Comes after the job and the prop, because switching the places on has to take both into
        // account.
        props().showAllPlaces(c.shown);

        EXPECT_EQ(place->isPickable(), c.pickable) << c.what;
        EXPECT_EQ(markerShown(place), c.pickable) << c.what;
        // Enabled follows the switch alone: it stays true under a prop or a running job, when the
        // place cannot be picked.
        EXPECT_EQ(place->isEnabled(), c.shown) << c.what;
        // Place and workplace go before the loop's park leaves scope, so neither keeps a pointer
        // to it.
        props().deletePropPlace(place);
        work().removeWorkplace(wp);
    }
}

TEST_F(PropTest, APropOnAGivenNodeLeavesTheNodeToItsOwnerAndOnItsOwnNodeTakesItAlong)
{
    Ogre::SceneNode* given = scene->getRootSceneNode()->createChildSceneNode("given");
    Ogre::SceneNode* below = given->createChildSceneNode("below_given");
    below->attachObject(scene->createEntity("misc_dropspot.mesh"));
    Prop* onGiven = bench(given);
    // Counted once the given node is there, so the one extra child can only be the second bench's
    // own node.
    const size_t nodesBefore = scene->getRootSceneNode()->numChildren();
    Prop* onOwn = bench();
    ASSERT_EQ(scene->getRootSceneNode()->numChildren(), nodesBefore + 1);
    // Makes sure the mesh was attached at all, otherwise finding none after the deletion would
    // prove nothing.
    ASSERT_EQ(given->numAttachedObjects(), 1u);

    props().deleteProp(onGiven);
    props().deleteProp(onOwn);

    // The caller's nodes stay, and only what was attached to them goes.
    ASSERT_TRUE(scene->hasSceneNode("given"));
    EXPECT_EQ(given->numAttachedObjects(), 0u) << "the prop's mesh went";
    EXPECT_TRUE(scene->hasSceneNode("below_given"));
    EXPECT_EQ(below->numAttachedObjects(), 0u) << "what hung below went too";
    EXPECT_EQ(scene->getRootSceneNode()->numChildren(), nodesBefore) << "the own node went";
}

TEST_F(PropTest, AModelPropsAnimationsGoWithIt)
{
    // A model with a swinging node, as the cradle and the plates have.
    OrvalenTest::ResourceFolder folder("prop_animated_model");
    folder.write("test_swinging.model",
                 "<scene formatVersion=\"1.0\"><nodes><node name=\"arm\">"
                 "<entity name=\"seat\" meshFile=\"misc_park_bench.mesh\"/>"
                 "<animations><animation name=\"swing\" length=\"2\" loop=\"true\" enable=\"true\">"
                 "<keyframe time=\"0\"><translation x=\"0\" y=\"0\" z=\"0\"/></keyframe>"
                 "<keyframe time=\"2\"><translation x=\"0\" y=\"1\" z=\"0\"/></keyframe>"
                 "</animation></animations></node></nodes></scene>");
    std::unique_ptr<Game::PropTypeInfo> info(new Game::PropTypeInfo);
    // The name under which createProp finds the type.
    info->name = "test_swinging";
    info->model = "test_swinging.model";
    info->controllerClass = "PropBucket";
    sData->storePropType(std::move(info));
    // The scene may hold animations already, so the test counts the difference.
    const size_t animationsBefore = scene->getAnimations().size();
    Ogre::SceneNode* given = scene->getRootSceneNode()->createChildSceneNode("swing_given");

    // Two props of one model, one on its own node and one on a given node, as the two are cleaned
    // up differently. Both need an animation of their own, hence two more.
    Prop* own = props().createProp("test_swinging", nullptr);
    Prop* onGiven = props().createProp("test_swinging", given);
    ASSERT_EQ(scene->getAnimations().size(), animationsBefore + 2);
    ASSERT_EQ(own->getActiveEntity(), nullptr) << "this type has nothing to pick";

    props().deleteProp(own);
    props().deleteProp(onGiven);

    EXPECT_EQ(scene->getAnimations().size(), animationsBefore);
    // Animation and state are separate in Ogre, and a state left behind would be looked up by name
    // in the next call and fail.
    EXPECT_TRUE(scene->getAnimationStates().empty());
    scene->_applySceneAnimations(); // nothing left that moves a destroyed node
    EXPECT_TRUE(scene->hasSceneNode("swing_given"));
}

TEST_F(PropTest, ActionPointsFollowThePropsNode)
{
    // The bucket's points lie at (1.2, 0) and (-1.2, 0) of its own frame.
    Prop* bucket = props().createProp("bucket", nodeAt(Vector3(10, 2, 5), 90.0f));
    ASSERT_EQ(bucket->getActionPointCount(), 2);
    // The quarter turn takes (1.2, 0) to (0, -1.2) in x and z, and 5 - 1.2 = 3.8.
    EXPECT_TRUE(bucket->getActionPoint(0).positionEquals(Vector2(10, 3.8f), 1e-4f)) << bucket->getActionPoint(0);
    EXPECT_TRUE(bucket->getActionPoint(1).positionEquals(Vector2(10, 6.2f), 1e-4f)) << bucket->getActionPoint(1);
    EXPECT_EQ(props().createProp("well", nodeAt(Vector3::ZERO))->getActionPointCount(), 0);
}

TEST_F(PropTest, PickingUsesTheNodesBoxesUntilAPickBoxIsMade)
{
    Prop* prop = bench(nodeAt(Vector3(20, 0, 20)));
    Game::PropActiveEntity* picked = prop->getActiveEntity();
    ASSERT_NE(picked, nullptr);
    // No frame is rendered here, so the bounds that picking reads have to be brought up to date by
    // hand.
    scene->getRootSceneNode()->_update(true, false);
    const Ogre::Ray down(Vector3(20, 10, 20), Vector3::NEGATIVE_UNIT_Y);
    // 1.5 to the side: past the bench, but inside the box with half size 2 made further down.
    const Ogre::Ray beside(Vector3(21.5f, 10, 20), Vector3::NEGATIVE_UNIT_Y);
    EXPECT_TRUE(picked->intersects(down));
    EXPECT_FALSE(picked->intersects(beside)) << "the bench is 0.9 long each way";

    picked->createPickBox(2.0f);
    // The second call must change nothing: a half size of 0.1 would also lose the ray 1.5 to the
    // side.
    picked->createPickBox(0.1f);
    ASSERT_NE(picked->getPickBox(), nullptr);
    EXPECT_EQ(picked->getPickBox()->getHalfSizes(), Vector3(2.0f)) << "made once only";
    EXPECT_TRUE(picked->intersects(beside));
    EXPECT_FALSE(picked->intersects(Ogre::Ray(Vector3(23, 10, 20), Vector3::NEGATIVE_UNIT_Y)));

    // Moved after its box was made (as the kitchen puts a new food stack on its table), the box goes along.
    prop->getNode()->setPosition(Vector3(40, 0, 20));
    // No update of the scene in between, so the pick box has to take the node's current position
    // by itself.
    EXPECT_TRUE(picked->intersects(Ogre::Ray(Vector3(40, 10, 20), Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_FALSE(picked->intersects(down)) << "nothing stays where the prop stood";
}

TEST_F(PropTest, ThePickableEntityAnswersForTheProp)
{
    Prop* prop = bench();
    Game::PropActiveEntity* picked = prop->getActiveEntity();
    EXPECT_EQ(picked->getBindingId(), Game::AB_PROP);
    EXPECT_TRUE(picked->isPickable());
    EXPECT_TRUE(picked->isHighlightable());
    EXPECT_FALSE(picked->highlightsSharedMaterials());
    EXPECT_EQ(picked->getTextHint(), nullptr);
    // The entity is handed only a pointer to the hint, which therefore lives until the end of the
    // test.
    FixedHint hint;
    picked->setTextHint(&hint);
    ASSERT_NE(picked->getTextHint(), nullptr);
    EXPECT_EQ(*picked->getTextHint(), "a bench");

    PropPlace* place = props().addPropPlace(Game::PPT_EATING, nullptr);
    EXPECT_EQ(place->getBindingId(), Game::AB_PROP_PLACE);
    EXPECT_EQ(place->getTextHint(), nullptr);
    EXPECT_TRUE(place->isHighlightable());
}

TEST_F(PropTest, BrokenUseIsAnAssertion)
{
    const Game::PropTypeInfo* benchType = sData->getPropType("park_bench");
    EXPECT_ASSERTION(Prop(nullptr, nodeAt(Vector3::ZERO), false), "info");
    EXPECT_ASSERTION(Game::PropActiveEntity(nullptr), "prop");

    PropPlace* first = props().addPropPlace(Game::PPT_PARK, nullptr);
    PropPlace* second = props().addPropPlace(Game::PPT_PARK, nullptr);
    Prop* prop = bench();
    prop->place(first);
    // A prop does not move from place to place by itself; removeFromPlace has to come first.
    EXPECT_ASSERTION(prop->place(second), "mpPlace == NULL");
    // Made outside the manager, because only the place's own check is wanted here.
    Prop other(benchType, nodeAt(Vector3::ZERO), false);
    EXPECT_ASSERTION(first->setPlacedProp(&other), "mpPlacedProp == NULL");
    // The refused call must leave the first prop where it was.
    EXPECT_EQ(first->getPlacedProp(), prop);
}

} // namespace
