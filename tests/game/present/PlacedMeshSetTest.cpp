// The placed meshes stand in for an entity on a node of its own per place:
// each sub-mesh of each place must reach the engine as that entity's
// sub-entity would, with the same transform, material, vertices and depth,
// below a parent that is moved, turned and scaled.

#include "game/present/PlacedMeshSet.h"

#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Game::PlacedMeshSet;

/// Collects what the set hands the engine to draw.
class PieceCollector : public Ogre::Renderable::Visitor
{
public:
    void visit(Ogre::Renderable* rend, Ogre::ushort, bool, Ogre::Any*) override { pieces.push_back(rend); }

    std::vector<Ogre::Renderable*> pieces;
};

/** A headless scene with a mesh of two sub-meshes in two materials and a
    parent node moved, turned and scaled, as a content's node may be. */
class PlacedMeshSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
        const std::string tag = std::to_string(sSerial++);
        mMesh = "PlacedMeshSetTest" + tag;
        Ogre::ManualObject* shape = mpScene->createManualObject();
        for (int i = 0; i < 2; ++i)
        {
            const std::string material = mMesh + "_" + std::to_string(i);
            Ogre::MaterialManager::getSingleton().create(material, Ogre::RGN_DEFAULT);
            shape->begin(material);
            shape->position(0, 0, 0);
            shape->position(1, 0, float(i));
            shape->position(0, 2, 0);
            shape->triangle(0, 1, 2);
            shape->end();
        }
        shape->convertToMesh(mMesh);
        mpScene->destroyManualObject(shape);
        mpParent = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(13.5f, 0.25f, -7.0f));
        mpParent->yaw(Ogre::Degree(270.0f));
        mpParent->pitch(Ogre::Degree(3.3f));
        mpParent->setScale(1.1f, 0.9f, 1.3f);
    }

    void TearDown() override
    {
        if (mSet.isAttached())
            mSet.detachFromParent();
        OrvalenTest::clearScenes();
    }

    /// An entity of the mesh on a child node of the parent at the place, as a place stood before.
    Ogre::Entity* standAlone(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
    {
        Ogre::SceneNode* node = mpParent->createChildSceneNode();
        node->setPosition(position);
        node->setOrientation(orientation);
        Ogre::Entity* entity = mpScene->createEntity(mMesh);
        node->attachObject(entity);
        return entity;
    }

    std::vector<Ogre::Renderable*> pieces()
    {
        PieceCollector collector;
        mSet.visitRenderables(&collector);
        return collector.pieces;
    }

    static int sSerial;
    Ogre::SceneManager* mpScene = nullptr;
    std::string mMesh;
    Ogre::SceneNode* mpParent = nullptr;
    PlacedMeshSet mSet;
};

int PlacedMeshSetTest::sSerial = 0;

TEST_F(PlacedMeshSetTest, EachPlaceReachesTheEngineAsAnEntityOnANodeOfItsOwnWould)
{
    struct Place
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
    };
    // A turn the engine normalises, a slanted one and none.
    const Place places[] = {
        {Ogre::Vector3(0.3f, 0.0f, 2.7f), Ogre::Quaternion(Ogre::Radian(1.9f), Ogre::Vector3::UNIT_Y) * 1.0001f},
        {Ogre::Vector3(2.9f, 0.1f, 0.4f),
         Ogre::Quaternion(Ogre::Radian(0.7f), Ogre::Vector3(1, 3, 0).normalisedCopy())},
        {Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY},
    };
    mpParent->attachObject(&mSet);
    std::vector<Ogre::Entity*> entities;
    for (const Place& place : places)
    {
        mSet.add(mMesh, place.position, place.orientation);
        entities.push_back(standAlone(place.position, place.orientation));
    }
    Ogre::Camera* camera = mpScene->createCamera("PlacedMeshSetCamera");
    mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(4, 9, 3))->attachObject(camera);
    mpScene->getRootSceneNode()->_update(true, false);

    const std::vector<Ogre::Renderable*> drawn = pieces();
    ASSERT_EQ(mSet.getPlaceCount(), 3u);
    ASSERT_EQ(drawn.size(), 6u) << "a piece per sub-mesh of each place";
    Ogre::AxisAlignedBox standing;
    for (std::size_t p = 0; p < entities.size(); ++p)
    {
        standing.merge(entities[p]->getWorldBoundingBox(true));
        for (unsigned sub = 0; sub < 2; ++sub)
        {
            SCOPED_TRACE("place " + std::to_string(p) + ", sub-mesh " + std::to_string(sub));
            Ogre::SubEntity* alone = entities[p]->getSubEntity(sub);
            Ogre::Renderable* piece = drawn[p * 2 + sub];
            Ogre::Matrix4 expected;
            Ogre::Matrix4 actual;
            alone->getWorldTransforms(&expected);
            piece->getWorldTransforms(&actual);
            EXPECT_EQ(actual, expected);
            EXPECT_EQ(piece->getMaterial(), alone->getMaterial());
            Ogre::RenderOperation expectedOp;
            Ogre::RenderOperation actualOp;
            alone->getRenderOperation(expectedOp);
            piece->getRenderOperation(actualOp);
            EXPECT_EQ(actualOp.vertexData, expectedOp.vertexData);
            EXPECT_EQ(actualOp.indexData, expectedOp.indexData);
            EXPECT_EQ(actualOp.operationType, expectedOp.operationType);
            EXPECT_EQ(piece->getSquaredViewDepth(camera), alone->getSquaredViewDepth(camera));
        }
    }
    EXPECT_EQ(mSet.getWorldBoundingBox(true), standing) << "the set is culled where its places would be";

    mSet.clear();
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(mSet.getBoundingBox().isNull());
    mSet.add(mMesh, places[1].position, places[1].orientation);
    EXPECT_EQ(pieces().size(), 2u) << "a mesh known before is placed again";
}

} // namespace
