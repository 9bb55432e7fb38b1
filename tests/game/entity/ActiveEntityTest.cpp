/*
 * Checks when a highlight request takes effect, what it does to the materials of the attached
 * entities, and how a refused request is remembered. The fixture gives its cases a fresh scene, a
 * host on that scene and a log file, while the EntityTest helpers supply the subject and its
 * meshes. Materials sit in Ogre's global manager rather than in the scene, so cases compare their
 * number before and after a switch, and teardown removes the named ones. The ray helpers need
 * neither host nor log and are tested outside the fixture.
 */
#include "game/entity/ActiveEntity.h"

#include "qor/QorLog.h"
#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/game/present/OcclusionFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <memory>

using namespace Game;
using EntityTest::TestEntity;

namespace
{

class ActiveEntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ogre has to be up before a scene can be created, and the host takes that scene in its
        // constructor.
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mLogPath = OrvalenTest::makeTempDir("entity") + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override
    {
        // Releases in the reverse order of SetUp: the host goes before the scene it was built on,
        // and the materials go last, once the scenes that used them are cleared.
        mpLog.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        // Two cases create SimpleShadow, and Ogre throws when a name is created twice, so a
        // leftover would break the next one. The check is needed because a case creates at most
        // one of the two.
        for (const char* name : {"NoMain", "SimpleShadow"})
        {
            if (Ogre::MaterialManager::getSingleton().resourceExists(name))
                Ogre::MaterialManager::getSingleton().remove(name);
        }
    }

    // Counts every material in the global manager, so a clone left behind by a switch shows up as
    // a difference.
    size_t materialCount() const
    {
        size_t count = 0;
        auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
        while (it.hasMoreElements())
        {
            it.getNext();
            ++count;
        }
        return count;
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
};

} // namespace

// Force overrides both reasons for refusal, and only a refused request is kept as a wish. The
// second row is not highlightable and unforced: no highlight, no hook, wanted. The third differs
// only in force: highlighted, one hook, nothing wanted.
TEST_F(ActiveEntityTest, RequestsFollowForceHighlightabilityAndTheLock)
{
    // highlightable, locked, force, on -> highlighted afterwards, hooks, wanted
    struct Case
    {
        bool highlightable;
        bool locked;
        bool force;
        bool highlighted;
        int hooks;
        bool wanted;
    };
    const Case cases[] = {
        {true, false, false, true, 1, false}, {false, false, false, false, 0, true},
        {false, false, true, true, 1, false}, {true, true, false, false, 0, true},
        {true, true, true, true, 1, false},
    };
    for (const Case& c : cases)
    {
        TestEntity entity;
        entity.highlightable = c.highlightable;
        entity.setHighlightLocked(c.locked);
        entity.setHighlighted(true, c.force);
        EXPECT_EQ(entity.isHighlighted(), c.highlighted);
        EXPECT_EQ(entity.hooks, c.hooks);
        EXPECT_EQ(entity.isHighlightWanted(), c.wanted);

        // The same request again changes nothing.
        entity.setHighlighted(true, c.force);
        EXPECT_EQ(entity.hooks, c.hooks);
        entity.setHighlighted(false, true);
        EXPECT_FALSE(entity.isHighlighted());
        // Switching off calls the hook only if the highlight was on: a granted row goes from 1 to
        // 2, a refused one stays at 0.
        EXPECT_EQ(entity.hooks, c.hooks * 2);
        entity.setHighlighted(false, true);
        EXPECT_EQ(entity.hooks, c.hooks * 2);
    }
}

TEST_F(ActiveEntityTest, EmptyEntityHighlightsWithoutPasses)
{
    TestEntity entity;
    entity.setHighlighted(true, false);
    EXPECT_TRUE(entity.isHighlighted());
    EXPECT_TRUE(entity.getHighlightPasses().empty());
    entity.update(0.5f);
    // Half a second passes, yet the pulse time stays at zero while there are no highlight passes
    // to animate.
    EXPECT_EQ(entity.getPulseTime(), 0.0f);
    EXPECT_ASSERTION(entity.addEntity(nullptr), "ent");
}

TEST_F(ActiveEntityTest, ShadowKeepsItsMaterialAndIsNotCloned)
{
    Ogre::MaterialManager::getSingleton().create("SimpleShadow",
                                                 Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "shadow");
    planes->setMaterialName("SimpleShadow");
    // Taken after the shadow material exists, so that only materials added by the switch could
    // change the count.
    const size_t materials = materialCount();

    TestEntity entity;
    entity.addEntity(planes);
    entity.setHighlighted(true, false);
    EXPECT_TRUE(entity.isHighlighted());
    EXPECT_TRUE(entity.getHighlightMaterials().empty());
    EXPECT_EQ(materialCount(), materials);
    for (unsigned int i = 0; i < planes->getNumSubEntities(); ++i)
        EXPECT_EQ(planes->getSubEntity(i)->getMaterialName(), "SimpleShadow");
    entity.setHighlighted(false, false);
    EXPECT_EQ(planes->getSubEntity(0)->getMaterialName(), "SimpleShadow");
}

TEST_F(ActiveEntityTest, OcclusionHoldsTheHighlightBackUntilTheFirstRequestAfterIt)
{
    Ogre::MaterialManager::getSingleton().create("SimpleShadow",
                                                 Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "hidden");
    planes->setMaterialName("SimpleShadow");
    Ogre::Camera* camera = mScene->createCamera("eye");
    Ogre::SceneNode* eye = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 10, 30));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0, 1, 0), Ogre::Node::TS_WORLD);
    // The wall stands at z 10, between the eye at z 30 and the occludee at z 0.
    OcclusionTest::BoxOccluder wall(Ogre::Vector3(0, 1, 10), Ogre::Vector3(2, 3, 1));
    OcclusionTest::TestOccludee occludee;
    occludee.entities.push_back(planes);
    occludee.standAt(Ogre::Vector3(0, 1, 0));
    TestEntity entity;
    entity.addEntity(planes);
    entity.setHighlighted(true, false);
    ASSERT_TRUE(entity.isHighlighted());

    Game::OcclusionManager manager;
    manager.setCamera(camera);
    manager.addOccluder(&wall);
    // Registering the entity along with the occludee lets the manager act on its highlight: the
    // update below both drops and locks it.
    manager.addOccludee(&occludee, Game::Occludee::OK_RIM, &entity);
    manager.update(0.0f, true);
    ASSERT_TRUE(occludee.isOccluded());
    EXPECT_FALSE(entity.isHighlighted());
    EXPECT_TRUE(entity.isHighlightLocked());
    // The pointer comes to rest on the hidden entity: only the wish is kept.
    entity.setHighlighted(true, false);
    EXPECT_FALSE(entity.isHighlighted());
    EXPECT_TRUE(entity.isHighlightWanted());

    manager.removeOccluder(&wall);
    manager.update(0.0f, true);
    EXPECT_FALSE(occludee.isOccluded());
    EXPECT_FALSE(entity.isHighlightLocked());
    // Lifting the lock does not bring the highlight back, although a wish was recorded while
    // hidden; it takes a new request.
    EXPECT_FALSE(entity.isHighlighted());
    entity.setHighlighted(true, false);
    EXPECT_TRUE(entity.isHighlighted());
}

TEST_F(ActiveEntityTest, MaterialWithoutMainPassAbandonsTheSwitchQuietly)
{
    EntityTest::makeMaterial("NoMain", "first", false);
    Ogre::Entity* planes = EntityTest::makePlanes(mScene, "nomain");
    planes->setMaterialName("NoMain");
    // Counted before the switch, so an abandoned attempt that left a clone behind would be
    // noticed.
    const size_t materials = materialCount();

    TestEntity entity;
    entity.addEntity(planes);
    entity.setHighlighted(true, false);
    EXPECT_FALSE(entity.isHighlighted());
    EXPECT_EQ(entity.hooks, 0);
    EXPECT_TRUE(entity.getHighlightMaterials().empty());
    EXPECT_TRUE(entity.getHighlightPasses().empty());
    EXPECT_EQ(materialCount(), materials);
    for (unsigned int i = 0; i < planes->getNumSubEntities(); ++i)
        EXPECT_EQ(planes->getSubEntity(i)->getMaterialName(), "NoMain");
    // The log is still open here, so its lines are flushed before the file is read back.
    mpLog->flush();
    bool warned = false;
    for (const std::string& line : OrvalenTest::readLines(mLogPath))
        warned = warned || line.find("Tried to highlight material without programable pass!") != std::string::npos;
    EXPECT_TRUE(warned);

    // The sub-entities are forgotten: the next switch-on shows an empty highlight.
    entity.setHighlighted(true, false);
    EXPECT_TRUE(entity.isHighlighted());
    // One hook in total: the abandoned attempt added none, and this one succeeds like that of an
    // entity that never had anything attached.
    EXPECT_EQ(entity.hooks, 1);
}

TEST(ActiveEntityRays, BoxAndSphere)
{
    OrvalenTest::headlessOgre();
    const Ogre::Ray down(Ogre::Vector3(0.0f, 10.0f, 0.0f), Ogre::Vector3::NEGATIVE_UNIT_Y);
    // The ray runs down the y axis, so the sphere's sideways offset decides: 0.5 is within the
    // radius of 1, while 2 in the next check is not.
    EXPECT_TRUE(intersectsSphere(Ogre::Sphere(Ogre::Vector3(0.5f, 0.0f, 0.0f), 1.0f), down));
    EXPECT_FALSE(intersectsSphere(Ogre::Sphere(Ogre::Vector3(2.0f, 0.0f, 0.0f), 1.0f), down));
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    Ogre::Entity* planes = EntityTest::makePlanes(scene, "rays");
    planes->getParentSceneNode()->setPosition(0.0f, 0.0f, 0.0f);
    // The plane is built facing z, so the quarter turn lays it flat under the ray. Its box then
    // spans about -1 to 1 in x and is hit; moved to x 5 it spans about 4 to 6 and is missed.
    planes->getParentSceneNode()->pitch(Ogre::Degree(90.0f));
    EXPECT_TRUE(intersectsWorldBoundingBox(planes, down));
    planes->getParentSceneNode()->setPosition(5.0f, 0.0f, 0.0f);
    EXPECT_FALSE(intersectsWorldBoundingBox(planes, down));
    // Without the fixture there is no TearDown, so the case clears its own scene.
    OrvalenTest::clearScenes();
}
