/*
 * Checks the static builder, the instanced builder and the group that spreads models over
 * instanced builders, all without drawing. The fixture's host supplies a recording geometry in
 * place of the engine's, so a test can read back which copies were asked for, where they stand and
 * in which material. The usual path is to add models, build, detach the originals so that the
 * batch shows, then restore or clear; the tests look at the scene graph and the batch between
 * these steps. Tests that hold for both builders run over a table of builder kinds.
 */
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometry.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"

#include "tests/game/present/PresentTestHost.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Game::GeometryBuilder;
using Game::InstancedGeometryBuilder;
using Game::InstancedGeometryGroup;
using Game::Model;
using Game::StaticGeometryBuilder;

/// A copy as the engine would be told to draw it.
class RecordedCopy : public Game::InstancedCopy
{
public:
    // Notes the material's name at once, because the entity has its own material back by the time
    // a test can look. The placement means nothing until the first setTransform.
    explicit RecordedCopy(Ogre::Entity* from) : entity(from), material(from->getSubEntity(0)->getMaterialName()) {}

    void setTransform(const Ogre::Vector3& p, const Ogre::Quaternion& q, const Ogre::Vector3& s) override
    {
        position = p;
        orientation = q;
        scale = s;
    }
    // The boxes have no skeleton, so there is no state to give.
    Ogre::AnimationState* getAnimationState(const std::string&) const override { return nullptr; }

    Ogre::Entity* entity; ///< whose mesh the copy draws
    std::string material; ///< the material it was added with
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    Ogre::Vector3 scale;
};

/// Instanced geometry without a renderer: keeps what it was asked to draw.
class RecordingGeometry : public Game::InstancedGeometry
{
public:
    // The geometry keeps ownership. The returned pointer survives later additions, since the
    // vector moves its smart pointers and not the copies, but it ends with reset.
    Game::InstancedCopy* addEntity(Ogre::Entity* entity) override
    {
        copies.emplace_back(new RecordedCopy(entity));
        return copies.back().get();
    }
    void build() override { built = true; }
    // Leaves visibility and render queue group as they were; only the copies and the built mark
    // go.
    void reset() override
    {
        copies.clear();
        built = false;
    }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    void setRenderQueueGroup(Ogre::uint8 g) override { group = g; }
    Ogre::uint8 getRenderQueueGroup() const override { return group; }

    // Compares addresses and never looks into the entity, so it can still be asked about one that
    // a build has released. Gives null when the entity has no copy.
    const RecordedCopy* copyOf(const Ogre::Entity* entity) const
    {
        for (const std::unique_ptr<RecordedCopy>& copy : copies)
        {
            if (copy->entity == entity)
                return copy.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<RecordedCopy>> copies;
    bool built = false;
    // Starts out shown, so a batch found hidden after a build was hidden by the builder.
    bool visible = true;
    // Starts at a value that no test expects, so a 60 or 70 found here must have come from the
    // builder.
    Ogre::uint8 group = 0;
};

// The cast holds only for builders whose geometry came from the hook that SetUp places in the
// host.
RecordingGeometry& recorded(const InstancedGeometryBuilder& builder)
{
    return static_cast<RecordingGeometry&>(builder.getGeometry());
}

// The tolerance applies to each component by itself, not to the distance between the points.
void expectVectorNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_TRUE(actual.positionEquals(expected, tolerance)) << actual << " instead of " << expected;
}

/** A headless scene with a host whose instanced geometry records, the
    materials "BatchRed" and "BatchBlue" and "Instancing", and a small box
    mesh per material. Models are made here and deleted with the fixture. */
class GeometryBuilderTest : public ::testing::Test
{
protected:
    // The engine must stand before the scene, the scene before the host, and the host's hook must
    // be in place before a test makes its builders.
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        mpHost->makeInstancedGeometry = [](const std::string&) { return new RecordingGeometry(); };
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        for (const char* name : {"BatchRed", "BatchBlue", "Instancing"})
        {
            // Materials outlive a test, so they are usually found here; "Instancing" is made again
            // after the test that removes it.
            if (!materials.resourceExists(name))
                materials.create(name, Ogre::RGN_DEFAULT);
        }
        for (const char* material : {"BatchRed", "BatchBlue"})
        {
            // makeModel builds the same name from its material, so the two must change together.
            const std::string mesh = std::string("batchbox_") + material;
            if (Ogre::MeshManager::getSingleton().resourceExists(mesh))
                continue;
            Ogre::ManualObject* shape = mpScene->createManualObject();
            shape->begin(material);
            // The three bits of i pick x, y and z: corner 5 is binary 101 and lies at (0.5, -0.5,
            // 0.5).
            for (int i = 0; i < 8; ++i)
                shape->position(float(i & 1) - 0.5f, float((i >> 1) & 1) - 0.5f, float(i >> 2) - 0.5f);
            // Two triangles are enough: the first spans x and y at z = -0.5 and the second does so
            // at z = 0.5, so together they reach all six sides and a batch has the bounds of a
            // full box.
            shape->triangle(0, 1, 2);
            shape->triangle(5, 6, 7);
            shape->end();
            shape->convertToMesh(mesh);
            mpScene->destroyManualObject(shape);
        }
    }

    void TearDown() override
    {
        // The models refer to nodes and entities of the scene, so they go while it still exists.
        mModels.clear();
        mpHost.reset();
        OrvalenTest::clearScenes();
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // A variant left behind would be taken as already made in the next test, whose builder
        // would then not count it among its own creations.
        for (const char* name : {"BatchRed/Instanced", "BatchBlue/Instanced"})
        {
            if (materials.resourceExists(name))
                materials.remove(name, Ogre::RGN_DEFAULT);
        }
    }

    /// A model of one box below the parent (the scene's root when null), with its own root node.
    Model* makeModel(const std::string& material = "BatchRed", Ogre::SceneNode* parent = nullptr,
                     const Ogre::Vector3& position = Ogre::Vector3::ZERO)
    {
        // A root node of its own lets each model be taken out and put back without moving its
        // neighbours.
        Ogre::SceneNode* root = (parent ? parent : mpScene->getRootSceneNode())->createChildSceneNode(position);
        Ogre::Entity* entity = mpScene->createEntity("batchbox_" + material);
        // One known group for all boxes; tests that care about the group set others.
        entity->setRenderQueueGroup(50);
        root->attachObject(entity);
        // Owned by the fixture, so the pointer returned stays good until TearDown, beyond the life
        // of a test's builders.
        mModels.emplace_back(new Model(root, entity, false));
        return mModels.back().get();
    }

    // Sets the models side by side at x = 0, 1, 2 and so on. The pointers are borrowed from
    // mModels.
    std::vector<Model*> makeModels(std::size_t count, const std::string& material)
    {
        std::vector<Model*> models;
        for (std::size_t i = 0; i < count; ++i)
            models.push_back(makeModel(material, nullptr, Ogre::Vector3(float(i), 0, 0)));
        return models;
    }

    // Needs a model that still has an entity. After a build that releases them the list is empty,
    // so a test must fetch the entity beforehand.
    static Ogre::Entity* entityOf(const Model* model) { return model->getEntities().front(); }
    // A detached root has no parent. This looks one step up only and does not check that the chain
    // reaches the scene's root.
    static bool inScene(const Model* model) { return model->getRootNode()->getParent() != nullptr; }

    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::vector<std::unique_ptr<Model>> mModels;
};

// ------------------------------------------------------------ both builders

/// Either builder, with a look at whether its batch is shown and in which group.
struct BuilderKind
{
    const char* name;
    // The caller owns the builder returned and wraps it in a smart pointer.
    std::function<GeometryBuilder*()> make;
    // This and batchGroup cast without a check, so they must be given a builder from the same
    // entry.
    std::function<bool(const GeometryBuilder&)> batchShown;
    std::function<Ogre::uint8(const GeometryBuilder&)> batchGroup;
};

// Needs both the geometry's own flag and at least one visible region. A geometry without regions,
// as before a build, therefore counts as not shown.
bool staticShown(const GeometryBuilder& builder)
{
    Ogre::StaticGeometry* geometry = static_cast<const StaticGeometryBuilder&>(builder).getStaticGeometry();
    bool any = false;
    for (const auto& region : geometry->getRegions())
        any = region.second->isVisible() || any;
    return geometry->isVisible() && any;
}

const BuilderKind kBuilderKinds[] = {
    {"static", [] { return new StaticGeometryBuilder(); }, staticShown,
     [](const GeometryBuilder& b) {
         return static_cast<const StaticGeometryBuilder&>(b).getStaticGeometry()->getRenderQueueGroup();
     }},
    {"instanced", [] { return new InstancedGeometryBuilder(); },
     [](const GeometryBuilder& b) { return recorded(static_cast<const InstancedGeometryBuilder&>(b)).visible; },
     [](const GeometryBuilder& b) { return recorded(static_cast<const InstancedGeometryBuilder&>(b)).group; }},
};

// The first entity's 30 is there to catch a builder that takes the wrong one: without a set group
// the last entity's 70 must win, and with one the 60 must hold although entities are added later.
TEST_F(GeometryBuilderTest, TheBatchTakesTheSetGroupOrElseTheLastEntitysGroup)
{
    for (const BuilderKind& kind : kBuilderKinds)
    {
        for (const bool setGroup : {false, true})
        {
            SCOPED_TRACE(std::string(kind.name) + (setGroup ? " with the group set" : " with the entities' group"));
            std::unique_ptr<GeometryBuilder> builder(kind.make());
            Model* first = makeModel();
            Model* last = makeModel();
            entityOf(first)->setRenderQueueGroup(30);
            entityOf(last)->setRenderQueueGroup(70);
            if (setGroup)
                builder->setRenderQueueGroup(60);
            builder->addModel(first);
            builder->addModel(last);
            ASSERT_TRUE(builder->build(true));
            EXPECT_EQ(builder->getRenderQueueGroup(), setGroup ? 60 : 70);
            EXPECT_EQ(kind.batchGroup(*builder), setGroup ? 60 : 70);
        }
    }
}

// The visibility is chosen before the build, so the builder has to remember it through the build,
// which hides the batch in either case, and apply it at the detach.
TEST_F(GeometryBuilderTest, TheBatchShowsAfterDetachingOnlyWhileTheBuilderIsVisible)
{
    for (const BuilderKind& kind : kBuilderKinds)
    {
        for (const bool visible : {true, false})
        {
            SCOPED_TRACE(std::string(kind.name) + (visible ? " visible" : " hidden"));
            std::unique_ptr<GeometryBuilder> builder(kind.make());
            Model* model = makeModel();
            builder->setVisible(visible);
            builder->addModel(model);
            ASSERT_TRUE(builder->build(true));
            EXPECT_FALSE(kind.batchShown(*builder)) << "a built batch waits for the detach";
            EXPECT_TRUE(inScene(model));

            builder->detachModels();
            EXPECT_FALSE(inScene(model));
            EXPECT_EQ(kind.batchShown(*builder), visible);
            // Once the models are detached, showing the builder takes effect at once, with no new
            // build.
            builder->setVisible(true);
            EXPECT_TRUE(kind.batchShown(*builder));
        }
    }
}

// After a build that kept the models, restoring returns the root to its parent, empties the list
// and asks for a new build. After one that did not, it changes nothing: the root stays out, the
// model stays listed and the batch stays shown.
TEST_F(GeometryBuilderTest, RestoringPutsTheModelsBackOnlyAfterABuildThatKeptThem)
{
    for (const BuilderKind& kind : kBuilderKinds)
    {
        for (const bool keep : {true, false})
        {
            SCOPED_TRACE(std::string(kind.name) + (keep ? " kept the originals" : " let them go"));
            if (!keep && std::string(kind.name) == "instanced")
                continue; // the instanced builder releases the models for good
            std::unique_ptr<GeometryBuilder> builder(kind.make());
            // A parent other than the scene's root, so putting the model back at the top of the
            // scene would not pass.
            Ogre::SceneNode* parent = mpScene->getRootSceneNode()->createChildSceneNode();
            Model* model = makeModel("BatchRed", parent);
            builder->addModel(model);
            ASSERT_TRUE(builder->build(keep));
            builder->detachModels();
            builder->restoreModels();
            EXPECT_EQ(model->getRootNode()->getParent(), keep ? parent : nullptr);
            EXPECT_EQ(builder->getModels().size(), keep ? 0u : 1u);
            EXPECT_EQ(builder->needsBuild(), keep);
            EXPECT_EQ(kind.batchShown(*builder), !keep);
        }
    }
}

TEST_F(GeometryBuilderTest, WhileInstancingIsDisabledAddedModelsAreIgnored)
{
    // Both kinds of builder obey this switch, the static one included.
    mpHost->instancingDisabled = true;
    for (const BuilderKind& kind : kBuilderKinds)
    {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<GeometryBuilder> builder(kind.make());
        Model* model = makeModel();
        builder->addModel(model);
        builder->addModel(nullptr);
        // Neither the ignored model nor the null counts, so there is nothing to build, and the
        // detach that follows must leave the model alone.
        EXPECT_FALSE(builder->build(true));
        builder->detachModels();
        EXPECT_TRUE(inScene(model));
        EXPECT_FALSE(model->isInstanced());
    }
    // The switch does not hold back addEntity, but it does hold back addPlacedEntity, whose same
    // kind of call builds in a later test where instancing is on.
    StaticGeometryBuilder entities;
    Model* model = makeModel();
    entities.addEntity(model->getRootNode(), entityOf(model));
    EXPECT_TRUE(entities.build(true)) << "entities are batched as they come";
    StaticGeometryBuilder placed;
    placed.addPlacedEntity(entityOf(model), Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE);
    EXPECT_FALSE(placed.build(false)) << "placed entities have no scene to stand in";
}

// --------------------------------------------------------- static builder

TEST_F(GeometryBuilderTest, StaticBuildersAreNamedInTurn)
{
    // Only the difference between the two numbers is checked, as builders made by other tests may
    // have moved the count on.
    StaticGeometryBuilder first;
    StaticGeometryBuilder second;
    const std::string a = first.getStaticGeometry()->getName();
    const std::string b = second.getStaticGeometry()->getName();
    // The prefix is 21 characters long and the number follows it: after "StaticGeometryBuilder7"
    // must come "StaticGeometryBuilder8".
    ASSERT_EQ(a.compare(0, 21, "StaticGeometryBuilder"), 0) << a;
    EXPECT_EQ(std::stoi(b.substr(21)), std::stoi(a.substr(21)) + 1);
}

// Worked through, the model's (1, 0, 0) is doubled and turned to land at (10, 0, -2), and the
// child's (0, 3, 0) is doubled to lift the entity to (10, 6, -2). The scales 2 and 0.5 cancel out,
// so the batch must be a box of size one around that point.
TEST_F(GeometryBuilderTest, AStaticBatchHoldsEachEntityWhereItStands)
{
    // A model below a moved, turned and scaled parent, its entity on a
    // scaled child node off the model's root.
    Ogre::SceneNode* parent = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    parent->setScale(2, 2, 2);
    parent->yaw(Ogre::Degree(90));
    Model* model = makeModel("BatchRed", parent, Ogre::Vector3(1, 0, 0));
    Ogre::Entity* entity = entityOf(model);
    entity->detachFromParent();
    Ogre::SceneNode* child = model->getRootNode()->createChildSceneNode(Ogre::Vector3(0, 3, 0));
    child->setScale(0.5f, 0.5f, 0.5f);
    child->attachObject(entity);
    // Measured while the entity still stands in the scene; true has the box worked out afresh from
    // the nodes just changed.
    const Ogre::AxisAlignedBox expected = entity->getWorldBoundingBox(true);

    StaticGeometryBuilder builder;
    builder.addModel(model);
    ASSERT_TRUE(builder.build(true));
    Ogre::AxisAlignedBox batched;
    // A batch may be split over several regions, so its bounds are the union of theirs.
    for (const auto& region : builder.getStaticGeometry()->getRegions())
        batched.merge(region.second->getWorldBoundingBox(true));
    // The entity's box carries the engine's small padding; the batch's is tight.
    expectVectorNear(batched.getMinimum(), expected.getMinimum(), 0.02f);
    expectVectorNear(batched.getMaximum(), expected.getMaximum(), 0.02f);
}

// Goes through restore, clear and destruction of the builder in turn; after each of them the
// entity must still be in the scene.
TEST_F(GeometryBuilderTest, EntitiesAddedToTheStaticBuilderStayTheCallers)
{
    Ogre::SceneNode* parent = mpScene->getRootSceneNode()->createChildSceneNode();
    Ogre::SceneNode* node = parent->createChildSceneNode();
    Ogre::Entity* entity = mpScene->createEntity("batchbox_BatchRed");
    node->attachObject(entity);
    // Kept so that the entity can be looked up by name, without touching a pointer that might have
    // gone stale.
    const std::string name = entity->getName();
    {
        StaticGeometryBuilder builder;
        builder.addEntity(node, entity);
        EXPECT_EQ(builder.findEntityParent(entity), nullptr) << "nothing is known before a build";
        ASSERT_TRUE(builder.build(true));
        // The answer is the parent of the node that was added, the place to return it to, and not
        // the node that holds the entity.
        EXPECT_EQ(builder.findEntityParent(entity), parent);
        EXPECT_EQ(builder.findEntityParent(nullptr), nullptr);
        builder.detachModels();
        EXPECT_EQ(node->getParent(), nullptr);
        builder.restoreModels();
        EXPECT_EQ(node->getParent(), parent);
        EXPECT_TRUE(mpScene->hasEntity(name));

        // Restoring has emptied the builder, so the entity is added again for the next round.
        builder.addEntity(node, entity);
        ASSERT_TRUE(builder.build(true));
        // Cleared straight after a build, with no detach between, so the node has never left its
        // parent this time.
        builder.clear();
        EXPECT_TRUE(mpScene->hasEntity(name));
        builder.addEntity(node, entity); // left in the builder as it goes
    }
    EXPECT_TRUE(mpScene->hasEntity(name));
    EXPECT_EQ(entity->getParentSceneNode(), node);
    EXPECT_EQ(node->getParent(), parent);
}

// The entity is never attached to a node: its places come from the calls alone, and the batch must
// hold geometry of its own by the time the entity is destroyed.
TEST_F(GeometryBuilderTest, AStaticBatchKeepsEveryPlaceOfAPlacedEntityAfterTheEntityGoes)
{
    Ogre::Entity* entity = mpScene->createEntity("batchbox_BatchRed");
    entity->setRenderQueueGroup(70);
    const Ogre::AxisAlignedBox box = entity->getMesh()->getBounds();
    const Ogre::Quaternion turn(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 places[] = {Ogre::Vector3(10, 0, 0), Ogre::Vector3(-5, 2, 3)};
    Ogre::AxisAlignedBox expected;
    StaticGeometryBuilder builder;
    for (const Ogre::Vector3& at : places)
    {
        // The same entity is added twice and must give two separate places, not replace the first.
        builder.addPlacedEntity(entity, at, turn, Ogre::Vector3(2, 2, 2));
        Ogre::AxisAlignedBox standing = box;
        // Leaving the padding aside, the doubled box spans 9 to 11 in x at the first place and -6
        // to -4 at the second, so the union runs from (-6, -1, -1) to (11, 3, 4).
        standing.transform(Ogre::Affine3(at, turn, Ogre::Vector3(2, 2, 2)));
        expected.merge(standing);
    }
    ASSERT_TRUE(builder.build(false));
    // Destroyed before the checks, so anything the builder still read from it would show up below.
    mpScene->destroyEntity(entity);
    EXPECT_EQ(builder.getBuiltCount(), 2u);
    EXPECT_EQ(builder.getRenderQueueGroup(), 70) << "the placed entity's group";
    // There are no models to take out here, but the detach is still the step that shows the batch.
    builder.detachModels();
    EXPECT_TRUE(builder.getStaticGeometry()->isVisible());
    Ogre::AxisAlignedBox batched;
    for (const auto& region : builder.getStaticGeometry()->getRegions())
        batched.merge(region.second->getWorldBoundingBox(true));
    // The mesh's box carries the engine's small padding, twice over at twice the size; the batch's is tight.
    expectVectorNear(batched.getMinimum(), expected.getMinimum(), 0.05f);
    expectVectorNear(batched.getMaximum(), expected.getMaximum(), 0.05f);
    // The build took the places: a later build has none left, and an emptied builder counts none.
    EXPECT_FALSE(builder.build(false));
    builder.clear();
    EXPECT_EQ(builder.getBuiltCount(), 0u);
}

// ------------------------------------------------------- instanced builder

TEST_F(GeometryBuilderTest, AnInstancedCopyStandsWhereTheScaledNestedEntityStood)
{
    // The model's root lands at (10, 0, -2) with a total scale of 3. The child's (0, 3, 0) then
    // lifts the entity to (10, 9, -2), and its 0.5 brings the scale to 1.5.
    Ogre::SceneNode* parent = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    parent->setScale(2, 2, 2);
    parent->yaw(Ogre::Degree(90));
    Model* model = makeModel("BatchRed", parent, Ogre::Vector3(1, 0, 0));
    model->getRootNode()->setScale(1.5f, 1.5f, 1.5f);
    Ogre::Entity* entity = entityOf(model);
    entity->detachFromParent();
    Ogre::SceneNode* child = model->getRootNode()->createChildSceneNode(Ogre::Vector3(0, 3, 0));
    child->setScale(0.5f, 0.5f, 0.5f);
    child->pitch(Ogre::Degree(30));
    child->attachObject(entity);

    InstancedGeometryBuilder builder;
    builder.addModel(model);
    ASSERT_TRUE(builder.build(true));
    const RecordedCopy* copy = recorded(builder).copyOf(entity);
    ASSERT_TRUE(copy);
    expectVectorNear(copy->position, child->_getDerivedPosition());
    EXPECT_TRUE(copy->orientation.equals(child->_getDerivedOrientation(), Ogre::Degree(0.01f)));
    expectVectorNear(copy->scale, child->_getDerivedScale());

    // Batched, the model moves its copy, which keeps the entity's place below the root.
    const Ogre::Vector3 offset = child->_getDerivedPosition() - model->getRootNode()->_getDerivedPosition();
    const Ogre::Vector3 rootScale = model->getRootNode()->getScale();
    builder.detachModels();
    model->setPosition(Ogre::Vector3(0, 0, -5));
    expectVectorNear(copy->position, Ogre::Vector3(0, 0, -5) + offset);
    // The copy takes this scale as it is: neither the child's 0.5 nor the parent's 2 is multiplied
    // in.
    model->setScale(Ogre::Vector3(3, 3, 3));
    expectVectorNear(copy->scale, Ogre::Vector3(3, 3, 3));
    EXPECT_EQ(model->getRootNode()->getScale(), rootScale) << "the root waits outside the scene";

    builder.restoreModels();
    EXPECT_EQ(model->getRootNode()->getParent(), parent);
    // The scale set while batched reaches the root only now, in place of its earlier 1.5.
    EXPECT_EQ(model->getRootNode()->getScale(), Ogre::Vector3(3, 3, 3));
    EXPECT_FALSE(model->isInstanced());
}

// The hidden model is added between two visible ones, so model and copy numbers part: the third
// model owns the second copy, and matching them by position in the list would go wrong.
TEST_F(GeometryBuilderTest, HiddenModelsAreLeftOutOfTheInstancedBatch)
{
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE(keep ? "kept" : "released");
        InstancedGeometryBuilder builder;
        Model* front = makeModel("BatchRed", nullptr, Ogre::Vector3(1, 0, 0));
        Model* hidden = makeModel("BatchRed", nullptr, Ogre::Vector3(2, 0, 0));
        Model* back = makeModel("BatchRed", nullptr, Ogre::Vector3(3, 0, 0));
        entityOf(hidden)->setVisible(false);
        // Fetched before the build, since a build that releases the entities leaves the model
        // without one to ask for.
        Ogre::Entity* backEntity = entityOf(back);
        for (Model* model : {front, hidden, back})
            builder.addModel(model);
        ASSERT_TRUE(builder.build(keep));
        builder.detachModels();

        EXPECT_EQ(recorded(builder).copies.size(), 2u);
        EXPECT_FALSE(hidden->hasInstancedObjects());
        EXPECT_FALSE(hidden->isInstanced());
        ASSERT_EQ(hidden->getEntities().size(), 1u) << "the hidden model keeps its entity";
        EXPECT_TRUE(inScene(hidden));
        ASSERT_TRUE(back->isInstanced());
        // The last model moves its own copy, not another model's.
        back->setPosition(Ogre::Vector3(9, 0, 0));
        expectVectorNear(recorded(builder).copyOf(backEntity)->position, Ogre::Vector3(9, 0, 0));
        // The first copy must not have moved along with the last.
        expectVectorNear(recorded(builder).copies.front()->position, Ogre::Vector3(1, 0, 0));
        EXPECT_EQ(back->getEntities().empty(), !keep);
        builder.restoreModels();
        // Only a build that kept the originals can be undone; otherwise the model stays instanced.
        EXPECT_EQ(keep, !back->isInstanced());
        builder.clear();
    }
}

// The copy must be added while the entity wears the instanced variant, and the entity must have
// its own material back when the build returns.
TEST_F(GeometryBuilderTest, InstancedEntitiesGetTheirOwnMaterialsBackWhenKept)
{
    InstancedGeometryBuilder builder;
    Model* model = makeModel();
    builder.addModel(model);
    ASSERT_TRUE(builder.build(true));
    EXPECT_EQ(recorded(builder).copies.at(0)->material, "BatchRed/Instanced");
    EXPECT_EQ(entityOf(model)->getSubEntity(0)->getMaterialName(), "BatchRed");
}

TEST_F(GeometryBuilderTest, InstancedMaterialsAreMadeOnceAndOwnedByTheirMaker)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    {
        InstancedGeometryBuilder maker;
        // Asking again, or asking with a name that is already a variant, gives the same name
        // without a second suffix; an unknown material gets the shared "Instancing" instead. None
        // of these adds to the list of created materials.
        EXPECT_EQ(maker.createInstancedMaterial("BatchBlue"), "BatchBlue/Instanced");
        EXPECT_EQ(maker.createInstancedMaterial("BatchBlue"), "BatchBlue/Instanced");
        EXPECT_EQ(maker.createInstancedMaterial("BatchBlue/Instanced"), "BatchBlue/Instanced");
        EXPECT_EQ(maker.createInstancedMaterial("NoSuchBatchMaterial"), "Instancing");
        ASSERT_EQ(maker.getCreatedMaterials().size(), 1u);
        EXPECT_EQ(maker.getCreatedMaterials()[0]->getName(), "BatchBlue/Instanced");
        {
            // A second builder finds the variant made above and uses it without owning it, so its
            // end must not take the material away.
            InstancedGeometryBuilder user;
            EXPECT_EQ(user.createInstancedMaterial("BatchBlue"), "BatchBlue/Instanced");
            EXPECT_TRUE(user.getCreatedMaterials().empty());
        }
        EXPECT_TRUE(materials.resourceExists("BatchBlue/Instanced")) << "only its maker removes a variant";
    }
    EXPECT_FALSE(materials.resourceExists("BatchBlue/Instanced"));

    // With the shared material gone, an unknown name has nothing to fall back on. SetUp makes the
    // material again for the next test.
    materials.remove("Instancing", Ogre::RGN_DEFAULT);
    InstancedGeometryBuilder builder;
    EXPECT_EQ(OrvalenTest::qorMessage([&] { builder.createInstancedMaterial("NoSuchBatchMaterial"); }),
              "The instancing material is missing: Instancing");
}

TEST_F(GeometryBuilderTest, AnInstancedModelNeedsExactlyOneEntity)
{
    Model* model = makeModel();
    Ogre::Entity* second = mpScene->createEntity("batchbox_BatchBlue");
    model->getRootNode()->attachObject(second);
    // Shares its root and first entity with the model above, so it must give them up before it
    // ends or they would be released twice.
    Model pair(model->getRootNode(), {entityOf(model), second}, true);
    InstancedGeometryBuilder builder;
    builder.addModel(&pair);
    // The text is the asserted expression itself, so rewording the assertion in the builder means
    // changing it here too.
    EXPECT_ASSERTION(builder.build(true), "model->getEntities().size() == 1");
    builder.clear();
    pair.forgetOriginal(); // the entities are the other model's and the scene's

    InstancedGeometryGroup group;
    // The group checks when a model is added, whereas the builder above accepts the pair and
    // objects only at the build.
    EXPECT_ASSERTION(group.addModel(&pair),
                     "model->getEntities().size() == 1 && model->getEntities()[0]->getNumSubEntities() == 1");
}

// ----------------------------------------------------------------- group

TEST_F(GeometryBuilderTest, AGroupGivesEachMaterialBuildersOfAtMostSeventyModels)
{
    // The counts of models per material, and the sizes of the builders expected from them in
    // order.
    struct Case
    {
        std::size_t red;
        std::size_t blue;
        std::vector<std::size_t> builders;
    };
    // 150 red models split into 70, 70 and 10. 30 and 30 stay apart although 60 would fit in one
    // builder, since a builder serves one material. 70 just fits, and 71 starts a second builder
    // with a single model.
    const Case cases[] = {
        {150, 0, {70, 70, 10}},
        {30, 30, {30, 30}},
        {70, 0, {70}},
        {71, 5, {70, 1, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.red) + " red, " + std::to_string(c.blue) + " blue");
        InstancedGeometryGroup group;
        std::vector<Model*> models = makeModels(c.red, "BatchRed");
        const std::vector<Model*> blue = makeModels(c.blue, "BatchBlue");
        // Red goes in before blue, which is why the red builders come first in the expected sizes.
        models.insert(models.end(), blue.begin(), blue.end());
        for (Model* model : models)
            group.addModel(model);

        // A second build batches every model again.
        for (int build = 0; build < 2; ++build)
        {
            // In the second round the models are still detached and instanced from the first, and
            // the group must cope with that and reach the same sizes.
            group.build();
            group.detachModels();
            std::vector<std::size_t> sizes;
            for (const InstancedGeometryBuilder* builder : group.getBuilders())
                sizes.push_back(builder->getModels().size());
            EXPECT_EQ(sizes, c.builders) << "build " << build;
            std::size_t batched = 0;
            // A model counts only if it is both instanced and out of the scene, so one that was
            // skipped or would be drawn twice lowers the sum.
            for (const Model* model : models)
                batched += model->isInstanced() && !inScene(model) ? 1 : 0;
            EXPECT_EQ(batched, models.size()) << "build " << build;
        }
        // Clearing alone must undo the batching; restoring is not called here.
        group.clear();
        for (const Model* model : models)
        {
            EXPECT_TRUE(inScene(model));
            EXPECT_FALSE(model->isInstanced());
        }
    }
}

} // namespace
