/*
 * Checks the marks the manager tool lays on the ground: how long they live, how they drop in and
 * how they fade. The life and the drop's curve are tested alone as plain arithmetic, then together
 * in whole marks on a headless scene. A mark is shown at a place and advanced by updates, which
 * move its model down, raise its alpha and ask its life whether it is over. Showing it again
 * restarts both the drop and the life.
 */
#include "game/tool/ManagerToolUtility.h"

#include "game/present/Model.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game::ManagerToolUtility;

namespace
{

TEST(TTLlife, LivesItsTimeAndFadesOutOverTheLastPart)
{
    struct Step
    {
        float dt;
        bool dead;
        bool fading;
        float alpha;
    };
    // 1.5 s with a fade of 0.5 s, as the destination marker lives.
    const Step steps[] = {
        {0.5f, false, false, 1.0f},   {0.5f, false, false, 1.0f},  // 0.5 s left: not below the fade time yet
        {0.25f, false, true, 1.0f},                                // the fade starts; this frame stays whole
        {0.125f, false, true, 0.25f}, {0.125f, true, true, 0.25f}, // 1.5 s: gone
    };
    TTLlife life(1.5f, 0.5f);
    life.restart();
    float time = 0.0f;
    for (const Step& s : steps)
    {
        life.update(s.dt);
        time += s.dt;
        EXPECT_EQ(life.isDead(), s.dead) << time;
        EXPECT_EQ(life.isFading(), s.fading) << time;
        EXPECT_NEAR(life.getAlpha(), s.alpha, 1e-4f) << time;
    }
    // A restart after death clears the fade as well as the time, so the same life can serve again.
    life.restart();
    EXPECT_FALSE(life.isDead());
    EXPECT_FALSE(life.isFading());
    EXPECT_NEAR(life.getRemaining(), 1.5f, 1e-6f);
}

TEST(Selection, TheDropReachesTheGroundAtFourFifthsOfItsTime)
{
    struct Case
    {
        float t;
        float k;
    };
    // The progress is ln(t + 0.2) + 1 held between 0 and 1. At 0.5 that is about 0.64, at 0.8 the
    // logarithm is 0 and the progress 1, and at 1.0 the raw 1.18 is cut back to 1.
    const Case cases[] = {
        {0.0f, 0.0f},  // ln(0.2) + 1 is below 0: still at the start
        {0.16f, 0.0f}, // positive only from t = 1/e - 0.2
        {0.5f, std::log(0.7f) + 1.0f},
        {0.8f, 1.0f},
        {1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Selection::dropProgress(c.t), c.k, 1e-5f) << c.t;
}

/// The generated marks with their material script read, on a headless scene.
class SelectionScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        // The materials are made ready before a test builds its marks, whose passes the alpha
        // checks read.
        ToolTest::useMarkMaterials();
        scene = OrvalenTest::createTestScene();
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    /// The diffuse alphas of the mark's passes.
    static std::vector<float> alphas(const Selection& mark)
    {
        std::vector<float> out;
        Ogre::Technique* technique = mark.getAlphaHolder().getTechnique();
        for (unsigned short i = 0; i < technique->getNumPasses(); ++i)
            out.push_back(technique->getPass(i)->getDiffuse().a);
        return out;
    }
    static void expectAlphas(const Selection& mark, float x)
    {
        // The passes' own alphas at full strength. A mark's alpha scales each of them, so at 0.5
        // the third pass stands at 0.2.
        const std::vector<float> base = {1.0f, 1.0f, 0.4f, 0.3f, 0.1f};
        const std::vector<float> now = alphas(mark);
        // Ends this helper before the loop could index past a shorter list. The calling test goes
        // on.
        ASSERT_EQ(now.size(), base.size());
        for (size_t i = 0; i < base.size(); ++i)
            EXPECT_NEAR(now[i], base[i] * x, 1e-4f) << i;
    }

    Ogre::SceneManager* scene = nullptr;
};

TEST_F(SelectionScene, TheDestinationMarkDropsInFadesInAndGoesAfterItsTime)
{
    DropIn drop;
    drop.from = Ogre::Vector3(0, 2, 0);
    drop.duration = 0.2f;
    Selection mark(scene, "misc_characterdestination.model", drop, std::unique_ptr<Life>(new TTLlife(1.5f, 0.5f)));
    EXPECT_FALSE(mark.isShown());
    EXPECT_FALSE(mark.getModel().getEntities().front()->getVisible()) << "hidden until shown";
    mark.show(Ogre::Vector3(3, 0.5f, 4));
    EXPECT_TRUE(mark.isShown());
    EXPECT_TRUE(mark.getModel().getEntities().front()->getVisible());
    EXPECT_EQ(mark.getNode()->getPosition(), Ogre::Vector3(3, 0.5f, 4));
    // Two nodes share the work: the mark's own node stands at the place shown, and the model's
    // root node below it carries the drop's offset, which shrinks to zero.
    EXPECT_EQ(mark.getModel().getRootNode()->getPosition(), Ogre::Vector3(0, 2, 0));

    mark.update(0.1f);
    // Half of the 0.2 s drop has passed, so the alpha is 0.5: it rises evenly with time, unlike
    // the height, which follows the logarithm.
    expectAlphas(mark, 0.5f);
    mark.update(0.1f);
    expectAlphas(mark, 1.0f);
    EXPECT_EQ(mark.getModel().getRootNode()->getPosition(), Ogre::Vector3::ZERO);
    EXPECT_FALSE(mark.getDropIn().running);

    float time = 0.2f;
    // The tolerance keeps the rounding of the summed tenths from adding an eleventh step, which
    // would spoil the times checked below.
    while (time < 1.2f - 1e-4f)
    {
        mark.update(0.1f);
        time += 0.1f;
    }
    EXPECT_TRUE(mark.isShown());
    mark.update(0.1f); // 1.3 s: 0.2 s left, fading
    // 0.2 s left of the 0.5 s fade gives 0.4.
    expectAlphas(mark, 0.4f);
    mark.update(0.1f);
    mark.update(0.1f);
    EXPECT_FALSE(mark.isShown()) << "gone after 1.5 s";
    EXPECT_FALSE(mark.getModel().getEntities().front()->getVisible());

    // Shown again, both the drop and the life start over.
    mark.show(Ogre::Vector3::ZERO);
    EXPECT_TRUE(mark.getDropIn().running);
    EXPECT_EQ(mark.getModel().getRootNode()->getPosition(), Ogre::Vector3(0, 2, 0));
    // One second is within the new life of 1.5 s, but would be past its end had the old one gone
    // on.
    mark.update(1.0f);
    EXPECT_TRUE(mark.isShown());
}

TEST_F(SelectionScene, TheRingTurnsAndAMarkWithoutADropNeverFadesIn)
{
    DropIn drop;
    drop.from = Ogre::Vector3(0, 2, 0);
    drop.duration = 0.5f;
    Selection ring(scene, "misc_characterselection.model", drop, std::unique_ptr<Life>(new SimpleLife));
    ring.setScale(Ogre::Vector3(1.3f, 1.3f, 1.3f));
    ring.show(Ogre::Vector3::ZERO);
    // 0.4 s of 0.5 s is 0.8 of the drop, where the progress is already 1, so the ring lies on the
    // ground before its drop time is over.
    ring.update(0.4f);
    EXPECT_EQ(ring.getModel().getRootNode()->getPosition(), Ogre::Vector3::ZERO) << "on the ground at 0.8 of 0.5 s";
    EXPECT_NEAR(ring.getNode()->getOrientation().getYaw().valueRadians(), 0.4f * Selection::kTurnSpeed, 1e-4f);
    ring.update(100.0f);
    EXPECT_TRUE(ring.isShown()) << "a simple life lasts until hidden";
    ring.hide();
    EXPECT_FALSE(ring.isShown());
    EXPECT_FALSE(ring.getModel().getEntities().front()->getVisible());

    // With no duration set, the drop never runs, and `from` becomes a lasting offset: the model
    // stays 0.5 above the mark's node.
    DropIn none;
    none.from = Ogre::Vector3(0, 0.5f, 0);
    Selection second(scene, "misc_characterselection2.mesh", none, std::unique_ptr<Life>(new SimpleLife));
    second.getAlphaHolder().setAlpha(0.25f);
    second.show(Ogre::Vector3::ZERO);
    second.update(1.0f);
    EXPECT_FALSE(second.getDropIn().running);
    EXPECT_EQ(second.getModel().getRootNode()->getPosition(), Ogre::Vector3(0, 0.5f, 0));
    // The alpha set before the mark was shown is still there, since without a drop there is no
    // fade-in to overwrite it.
    expectAlphas(second, 0.25f);
    second.getAlphaHolder().restore();
}

} // namespace
