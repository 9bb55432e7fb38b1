/*
 * Checks the occlusion manager without a window: first its geometric rule on bare boxes, then the
 * look it puts on figures in a small Ogre scene. The scene cases register a wall and some
 * occludees, run timed or forced updates, and read back materials, render-queue groups and the
 * journals in which occludee and owner write down the manager's calls. An update changes nothing
 * until a camera is set. The manager is handed plain pointers to objects the cases own, so a case
 * that runs several rows through one manager removes each row's occludee before that goes out of
 * scope.
 */
#include "game/present/Occlusion.h"

#include "tests/game/present/OcclusionFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

using Game::Occludee;
using Game::OcclusionManager;
using OcclusionTest::BoxOccluder;
using OcclusionTest::TestOccludee;
using OcclusionTest::TestOwner;

namespace
{

typedef std::vector<std::string> Journal;

/// The headless engine under the occlusion scene.
class OcclusionManagerTest : public OcclusionTest::OcclusionScene
{
protected:
    void SetUp() override
    {
        // The engine has to be up before setUpScene can create a scene and a camera in it.
        OrvalenTest::headlessOgre();
        setUpScene();
    }

    /// An occludee of one entity with a bark and a shadow sub-entity, standing at the point.
    void standOccludee(TestOccludee& occludee, const std::string& name, const Ogre::Vector3& at)
    {
        // makeMaterial hands back an existing material of the same name, so several figures in one
        // case share one bark. The bark's name carries the case's tag, while the shadow's is
        // fixed, and the checks below expect the part wearing it to stay uncloned.
        makeMaterial(named("Bark"), Ogre::ColourValue(0.5f, 0.3f, 0.1f, 1.0f));
        makeMaterial("SimpleShadow", Ogre::ColourValue::Black);
        occludee.entities.push_back(makeEntity(named(name), {named("Bark"), "SimpleShadow"}, at));
        // The centre is raised by the box's half height, 0.9, so that the box rests on the point:
        // at kBehind, (0, 1, 0), it spans y from 1 to 2.8.
        occludee.standAt(at + Ogre::Vector3(0, 0.9f, 0));
    }
};

TEST(OcclusionRule, AnOccluderHidesWhatStandsBehindItFromTheCamera)
{
    const Ogre::Vector3 camera(0, 10, 30);
    const Ogre::Vector3 view(0, 0, -1);
    struct Case
    {
        const char* what;
        Ogre::Vector3 occluderHalfSizes;
        Ogre::Vector3 occludee;
        bool hidden;
    };
    // The wall's centre plane, z = 10, lies two thirds of the way from the camera to a figure at z
    // = 0. The line to x = 6 is at x = 4 there, outside the half width of 2; those to x = 20 and x
    // = 8 are at about 13.3 and 5.3. The line to z = -100 passes at y of about 8.6, far over the
    // top at 3. The first row's line passes at y = 4, also over the top, yet counts as hidden: the
    // rule is looser than a plain line against the box.
    const Case cases[] = {
        {"behind the wall", Ogre::Vector3(2, 2, 1), Ogre::Vector3(0, 1, 0), true},
        {"beside the wall", Ogre::Vector3(2, 2, 1), Ogre::Vector3(6, 1, 0), false},
        {"in front of the wall", Ogre::Vector3(2, 2, 1), Ogre::Vector3(0, 1, 20), false},
        {"inside the wall, nearer the camera than its plane", Ogre::Vector3(2, 2, 1), Ogre::Vector3(0, 1, 10.5f), true},
        {"far behind, the line passing over the wall", Ogre::Vector3(2, 2, 1), Ogre::Vector3(0, 1, -100), false},
        // The line crosses the plane within the huge wall, but more than 10 from its centre.
        {"crossing far from the centre", Ogre::Vector3(30, 30, 1), Ogre::Vector3(20, 1, 0), false},
        {"crossing near the centre of the huge wall", Ogre::Vector3(30, 30, 1), Ogre::Vector3(8, 1, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OBB wall;
        wall.setCentre(Ogre::Vector3(0, 1, 10));
        wall.setHalfSizes(c.occluderHalfSizes);
        OBB figure;
        figure.setCentre(c.occludee);
        figure.setHalfSizes(Ogre::Vector3(0.3f, 0.9f, 0.35f));
        EXPECT_EQ(OcclusionManager::hides(wall, figure, camera, view), c.hidden);
        // The test works on its own copy of the occludee's box.
        EXPECT_EQ(figure.getCentre(), c.occludee);
        EXPECT_EQ(figure.getHalfSizes(), Ogre::Vector3(0.3f, 0.9f, 0.35f));
    }
}

// One update judges three figures against the same wall, so each has to get its own result rather
// than share the first one found.
TEST_F(OcclusionManagerTest, ThePositionDecidesTheLookThroughTheManager)
{
    struct Case
    {
        const char* what;
        Ogre::Vector3 at;
        bool occluded;
    };
    const Case cases[] = {
        {"behind", kBehind, true},
        {"beside", kBeside, false},
        {"in front", kInFront, false},
    };
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    // Held by pointer so that each occludee stays at the address given to the manager while the
    // vector grows.
    std::vector<std::unique_ptr<TestOccludee>> occludees;
    for (const Case& c : cases)
    {
        occludees.emplace_back(new TestOccludee());
        standOccludee(*occludees.back(), std::string("figure ") + c.what, c.at);
        mpManager->addOccludee(occludees.back().get(), Occludee::OK_TRANSLUCENT, nullptr);
    }
    // No time passes here, so it is the force flag that makes this update run a test.
    mpManager->update(0.0f, true);
    for (size_t i = 0; i < occludees.size(); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(occludees[i]->isOccluded(), cases[i].occluded);
        // Each figure has two sub-entities, but the shadow keeps its own material, so a hidden
        // figure has one clone and not two.
        EXPECT_EQ(occludees[i]->getClonedMaterials().size(), cases[i].occluded ? 1u : 0u);
    }
    // An occluder without a box hides nothing.
    mWall.present = false;
    // The wall stays registered but now returns a null box. The figure has not moved, so losing
    // the look comes from the wall alone.
    mpManager->update(0.0f, true);
    EXPECT_FALSE(occludees[0]->isOccluded());
}

TEST_F(OcclusionManagerTest, TranslucentLookClonesAllButShadowsAndGivesEverythingBack)
{
    TestOccludee occludee;
    TestOwner owner;
    standOccludee(occludee, "worker", kBehind);
    occludee.entities.push_back(makeEntity(named("head"), {named("Bark")}, kBehind));
    // Unlike the body's 50, so that the checks at the end can tell whether each entity got its own
    // former group back.
    occludee.entities[1]->setRenderQueueGroup(60);
    occludee.groups = {81};
    // Uses up the host's serials 0 to 6, so the clones made below end in 7 and 8, in the order of
    // the entities. Drawing another name from the host before the update would shift both.
    for (int i = 0; i < 7; ++i)
        mpHost->getUniqueName();
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, &owner);
    EXPECT_EQ(occludee.getKind(), Occludee::OK_TRANSLUCENT);

    mpManager->update(0.0f, true);
    ASSERT_TRUE(occludee.isOccluded());
    // The braces' commas would split the macro's arguments, hence the parentheses around the list.
    // The order matters too: the occludee prepares before it is told of the change.
    EXPECT_EQ(occludee.journal, (Journal{"prepare", "occluded"}));
    // The highlight goes off before the lock is set, and the missing "forced" shows that the force
    // flag was false.
    EXPECT_EQ(owner.journal, (Journal{"highlight off", "lock"}));
    Ogre::Entity* body = occludee.entities[0];
    Ogre::Entity* head = occludee.entities[1];
    EXPECT_EQ(body->getSubEntity(0)->getMaterialName(), "_OMclone_" + named("Bark") + "7");
    EXPECT_EQ(head->getSubEntity(0)->getMaterialName(), "_OMclone_" + named("Bark") + "8");
    EXPECT_EQ(body->getSubEntity(1)->getMaterialName(), "SimpleShadow");
    // The list's group for the first entity, the default for the one it lacks.
    EXPECT_EQ(body->getRenderQueueGroup(), 81);
    EXPECT_EQ(head->getRenderQueueGroup(), Occludee::kOccludedQueueGroup);
    ASSERT_EQ(occludee.getClonedMaterials().size(), 2u);
    // With the depth check off the figure draws over whatever covers it, while it still writes its
    // own depth. The blend factors mix by alpha: at alpha 0.25, a quarter of the figure's colour
    // and three quarters of what is already there.
    for (const Ogre::MaterialPtr& clone : occludee.getClonedMaterials())
    {
        const Ogre::Pass* pass = clone->getTechnique(0)->getPass(0);
        EXPECT_FALSE(pass->getDepthCheckEnabled());
        EXPECT_TRUE(pass->getDepthWriteEnabled());
        EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
        EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
        EXPECT_EQ(pass->getDiffuse(), Occludee::kOccludedColour);
        EXPECT_EQ(clone->getGroup(), "General");
    }
    // The originals are untouched.
    const Ogre::Pass* own = Ogre::MaterialManager::getSingleton().getByName(named("Bark"))->getTechnique(0)->getPass(0);
    EXPECT_TRUE(own->getDepthCheckEnabled());
    EXPECT_EQ(own->getDiffuse().a, 1.0f);

    // A second test while still hidden changes nothing.
    mpManager->update(0.0f, true);
    EXPECT_EQ(occludee.journal.size(), 2u);
    EXPECT_EQ(owner.journal.size(), 2u);

    // TestOccludee's box is a value of its own, not derived from the nodes. Moving the nodes alone
    // would leave the box behind the wall and the figure occluded.
    for (Ogre::Entity* entity : occludee.entities)
        entity->getParentSceneNode()->setPosition(kBeside);
    occludee.standAt(kBeside);
    mpManager->update(0.0f, true);
    EXPECT_FALSE(occludee.isOccluded());
    // Coming out calls only the change hook; "prepare" belongs to going in.
    EXPECT_EQ(occludee.journal, (Journal{"prepare", "occluded", "normal"}));
    EXPECT_EQ(owner.journal, (Journal{"highlight off", "lock", "unlock"}));
    EXPECT_EQ(body->getSubEntity(0)->getMaterialName(), named("Bark"));
    EXPECT_EQ(body->getSubEntity(1)->getMaterialName(), "SimpleShadow");
    EXPECT_EQ(head->getSubEntity(0)->getMaterialName(), named("Bark"));
    EXPECT_EQ(body->getRenderQueueGroup(), 50);
    EXPECT_EQ(head->getRenderQueueGroup(), 60);
    EXPECT_TRUE(occludee.getClonedMaterials().empty());
    EXPECT_FALSE(materialExists("_OMclone_" + named("Bark") + "7"));
    EXPECT_FALSE(materialExists("_OMclone_" + named("Bark") + "8"));
}

// Reaches an empty list of clones in two ways: with parts that are all shadows, which still counts
// as occluded, and with no entity at all, which does not.
TEST_F(OcclusionManagerTest, AnOccludeeWithoutMaterialsToCloneIsOccludedWithoutAlpha)
{
    makeMaterial("SimpleShadow", Ogre::ColourValue::Black);
    struct Case
    {
        const char* what;
        std::vector<std::string> materials; ///< of its one entity; none for no entity
    };
    const Case cases[] = {
        {"only shadows", {"SimpleShadow", "SimpleShadow"}},
        {"no entity", {}},
    };
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestOccludee occludee;
        occludee.standAt(kBehind);
        if (!c.materials.empty())
            occludee.entities.push_back(makeEntity(named(c.what), c.materials, kBehind));
        mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, nullptr);
        mpManager->update(0.0f, true);
        // Without an entity nothing is visible, so nothing is tested.
        EXPECT_EQ(occludee.isOccluded(), !c.materials.empty());
        EXPECT_TRUE(occludee.getClonedMaterials().empty());
        // Index 1 exists because the shadow row gives its entity two materials; the row without an
        // entity never enters the loop.
        for (Ogre::Entity* entity : occludee.entities)
            EXPECT_EQ(entity->getSubEntity(1)->getMaterialName(), "SimpleShadow");
        mpManager->removeOccludee(&occludee);
    }
    TestOccludee none;
    // The alpha setter demands at least one clone. The shadow row above is occluded with none, so
    // occluding a figure must not depend on this call.
    EXPECT_ASSERTION(none.setOccludedAlpha(), "!mClonedMaterials.empty()");
}

TEST_F(OcclusionManagerTest, HiddenDisabledOrSwitchedOffOccludeesLoseTheLookAtOnce)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture and get all they act
        // on as arguments.
        void (*leave)(TestOccludee& occludee, OcclusionManager& manager);
        bool tested; ///< the look goes with a test, not at once
    };
    const Case cases[] = {
        {"entities hidden", [](TestOccludee& o, OcclusionManager&) { o.entities[0]->setVisible(false); }, true},
        {"occludee disabled", [](TestOccludee& o, OcclusionManager&) { o.setEnabled(false); }, true},
        {"occlusion off", [](TestOccludee&, OcclusionManager& m) { m.setEnabled(false); }, false},
    };
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestOccludee occludee;
        TestOwner owner;
        standOccludee(occludee, c.what, kBehind);
        mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, &owner);
        mpManager->update(0.0f, true);
        ASSERT_TRUE(occludee.isOccluded());

        c.leave(occludee, *mpManager);
        // The flag doubles as the expected state before the next update: hiding the entities or
        // disabling the occludee leaves the look on until a test, while switching off the manager
        // removes it within the call.
        EXPECT_EQ(occludee.isOccluded(), c.tested);
        mpManager->update(0.0f, true);
        EXPECT_FALSE(occludee.isOccluded());
        EXPECT_EQ(occludee.entities[0]->getSubEntity(0)->getMaterialName(), named("Bark"));
        EXPECT_EQ(occludee.entities[0]->getRenderQueueGroup(), 50);
        EXPECT_EQ(owner.journal, (Journal{"highlight off", "lock", "unlock"}));
        EXPECT_TRUE(occludee.getClonedMaterials().empty());
        mpManager->removeOccludee(&occludee);
        // The rows share one manager, so a row that switches it off must not leave it off for one
        // that follows.
        mpManager->setEnabled(true);
    }
}

TEST_F(OcclusionManagerTest, TestsRunEveryPeriodOrWhenForcedAndNeedACamera)
{
    TestOccludee occludee;
    standOccludee(occludee, "figure", kBehind);
    mpManager->addOccluder(&mWall);
    mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, nullptr);

    // Without a camera there is nothing to test against, forced or not.
    mpManager->update(1.0f, true);
    EXPECT_FALSE(occludee.isOccluded());

    mpManager->setCamera(mpCamera);
    // The second passed without a camera earns no credit: 0.15 is still too short. Together with
    // the next 0.1 it makes 0.25, which is enough, so the period lies between these two.
    mpManager->update(0.15f, false);
    EXPECT_FALSE(occludee.isOccluded());
    mpManager->update(0.1f, false);
    EXPECT_TRUE(occludee.isOccluded());

    // A forced test restarts the period.
    mpManager->removeOccluder(&mWall);
    // Removing the wall does not take the look off by itself; the figure keeps it until a test
    // runs.
    mpManager->update(0.15f, false);
    EXPECT_TRUE(occludee.isOccluded());
    mpManager->update(0.0f, true);
    EXPECT_FALSE(occludee.isOccluded());
    mpManager->addOccluder(&mWall);
    // Had the forced test not restarted the period, the 0.15 before it and this 0.15 would make
    // 0.3, more than the 0.25 that sufficed above, and the figure would be occluded already.
    mpManager->update(0.15f, false);
    EXPECT_FALSE(occludee.isOccluded());
    mpManager->update(0.1f, false);
    EXPECT_TRUE(occludee.isOccluded());

    // Switched off, nothing is tested until it is on again.
    mpManager->setEnabled(false);
    EXPECT_FALSE(occludee.isOccluded());
    mpManager->update(1.0f, true);
    EXPECT_FALSE(occludee.isOccluded());
    mpManager->setEnabled(true);
    mpManager->update(0.0f, true);
    EXPECT_TRUE(occludee.isOccluded());
}

TEST_F(OcclusionManagerTest, ClearingForgetsTheSceneAndItsCamera)
{
    TestOccludee occludee;
    standOccludee(occludee, "figure", kBehind);
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    Game::DummyOccluder* dummy = new Game::DummyOccluder();
    // A dummy has no box until setFromNode takes one from a node, here centred on the node's
    // position.
    EXPECT_EQ(dummy->getOcclusionBox(), nullptr);
    Ogre::SceneNode* marker = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-20, 1, 10));
    marker->setScale(Ogre::Vector3(2, 2, 1));
    dummy->setFromNode(marker);
    ASSERT_NE(dummy->getOcclusionBox(), nullptr);
    EXPECT_EQ(dummy->getOcclusionBox()->getCentre(), Ogre::Vector3(-20, 1, 10));
    mpManager->addDummyOccluder(dummy);
    mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, nullptr);

    // Has to come before clearScenes, which destroys the camera the manager was given.
    mpManager->clear();
    EXPECT_EQ(mpManager->getCamera(), nullptr);
    // The scene and its camera are gone; the next scene's occludees wait for its camera.
    OrvalenTest::clearScenes();
    mpScene = OrvalenTest::createTestScene();
    TestOccludee next;
    standOccludee(next, "next", kBehind);
    mpManager->addOccluder(&mWall);
    mpManager->addOccludee(&next, Occludee::OK_TRANSLUCENT, nullptr);
    // The wall, the figure behind it, the elapsed time and the force flag would all lead to a
    // test, so the missing camera alone keeps the look off. mpCamera still points at the destroyed
    // camera and must not be set again here.
    mpManager->update(1.0f, true);
    EXPECT_FALSE(next.isOccluded());
}

TEST_F(OcclusionManagerTest, RemovedOccludeesKeepTheirLookAndTheirClonesGoWithThem)
{
    // Outlives the block below, so that the clone can be looked up by name after its occludee is
    // destroyed.
    std::string cloneName;
    {
        TestOccludee occludee;
        TestOwner owner;
        standOccludee(occludee, "figure", kBehind);
        mpManager->setCamera(mpCamera);
        mpManager->addOccluder(&mWall);
        mpManager->addOccludee(&occludee, Occludee::OK_TRANSLUCENT, &owner);
        mpManager->update(0.0f, true);
        ASSERT_EQ(occludee.getClonedMaterials().size(), 1u);
        cloneName = occludee.getClonedMaterials()[0]->getName();

        mpManager->removeOccludee(&occludee);
        // Removing an occludee that is no longer registered has no effect.
        mpManager->removeOccludee(&occludee);
        mpManager->removeOccluder(&mWall);
        mpManager->update(0.0f, true);
        EXPECT_TRUE(occludee.isOccluded());
        // No "unlock" follows: removal leaves the owner's highlight locked, just as it leaves the
        // look on.
        EXPECT_EQ(owner.journal, (Journal{"highlight off", "lock"}));
        EXPECT_TRUE(materialExists(cloneName));
    }
    EXPECT_FALSE(materialExists(cloneName));
}

} // namespace
