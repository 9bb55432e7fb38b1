// The bar over a crop content whose job is critical, frame by frame.

#include "game/content/CriticalProgressBar.h"
#include "game/core/GameplayHub.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Game::CriticalProgressBar;

namespace
{

/// A bar on its own node in a headless scene, updated through the gameplay hub.
class CriticalBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        ContentTest::makeContentAssets();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        node = scene->getRootSceneNode()->createChildSceneNode("bar");
        Ogre::Entity* fill = scene->createEntity("bar_fill", "misc_criticalprogress.mesh");
        background = scene->createEntity("bar_back", "misc_criticalprogress_multiple1.mesh");
        node->attachObject(fill);
        node->attachObject(background);
        bar.reset(new CriticalProgressBar(node, fill->getAnimationState("progress"), background));
    }
    void TearDown() override
    {
        // The bar was given the node, the animation state and the background entity of this scene,
        // so it goes before clearScenes().
        bar.reset();
        host.reset();
        OrvalenTest::clearScenes();
    }

    /// Frames of 0.04 s for that long.
    void run(float seconds)
    {
        // The small slack keeps rounding in the summed time from adding a frame: run(0.2f) makes
        // five frames, at 0, 0.04, 0.08, 0.12 and 0.16, and stops near 0.2.
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.04f)
            Game::GameplayHub::single().updateAnimables(0.04f);
    }
    bool drawn() const { return background->isVisible(); }
    std::string look() const { return background->getSubEntity(0)->getMaterialName(); }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* background = nullptr;
    std::unique_ptr<CriticalProgressBar> bar;
};

TEST_F(CriticalBar, FillsTowardsItsTargetThenLingersAndHides)
{
    EXPECT_FALSE(drawn());
    EXPECT_EQ(look(), CriticalProgressBar::kNormalMaterial);
    bar->setProgress(0.5f, 0);
    EXPECT_TRUE(drawn());
    run(0.2f);
    const float early = bar->getDisplayedFraction();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
    // Never slower than 0.3 per second, however close to the target.
    run(2.0f);
    // At no less than 0.3 per second the bar needs at most 1.67 s for 0.5, so it has arrived here.
    // It still counts as updating because the linger is running.
    EXPECT_FLOAT_EQ(bar->getDisplayedFraction(), 0.5f);
    EXPECT_TRUE(bar->isUpdating());
    run(CriticalProgressBar::kLingerSeconds);
    EXPECT_FALSE(bar->isUpdating());
    EXPECT_FALSE(drawn());
}

TEST_F(CriticalBar, ALowerTargetDoesNotMoveItBack)
{
    bar->setup(0.6f, 0);
    bar->setProgress(0.3f, 0);
    run(0.5f);
    // setup() put the bar at 0.6 without a frame, and the lower target of 0.3 neither pulls it
    // back nor keeps it from hiding after the linger.
    EXPECT_FLOAT_EQ(bar->getDisplayedFraction(), 0.6f);
    run(CriticalProgressBar::kLingerSeconds);
    EXPECT_FALSE(drawn());
}

TEST_F(CriticalBar, ACriticalStageFillsUpAndRestartsInTheCriticalLook)
{
    bar->setup(0.4f, 3);
    bar->setProgress(0.2f, 1);
    run(0.1f);
    EXPECT_GT(bar->getDisplayedFraction(), 0.4f); // towards 1 first, though the target is lower
    EXPECT_EQ(look(), CriticalProgressBar::kNormalMaterial);
    // The 0.6 left to the full bar takes at most 2 s and a climb from empty to 0.2 at most 0.67 s,
    // so five seconds cover both parts.
    run(5.0f);
    EXPECT_EQ(look(), CriticalProgressBar::kCriticalMaterial);
    EXPECT_FLOAT_EQ(bar->getDisplayedFraction(), 0.2f);
    // reset() takes back look, stage and visibility at once; no frame is run before the checks.
    bar->reset();
    EXPECT_EQ(look(), CriticalProgressBar::kNormalMaterial);
    EXPECT_EQ(bar->getStage(), 0);
    EXPECT_FALSE(drawn());
}

TEST_F(CriticalBar, ShownOnlyWhileAllowedAndNotHiddenWithTheOverlays)
{
    bar->setProgress(0.5f, 0);
    // No frame runs in this test, so each change of visibility has to follow from the call itself.
    bar->setVisible(false);
    EXPECT_FALSE(drawn());
    bar->setVisible(true);
    EXPECT_TRUE(drawn());
    host->setOverlaysHidden(true);
    // New progress normally brings the bar up, as in the first line of the test, but not while the
    // overlays are hidden.
    bar->setProgress(0.6f, 0);
    EXPECT_FALSE(drawn());
    host->setOverlaysHidden(false);
    bar->setVisible(true);
    EXPECT_TRUE(drawn());
}

} // namespace
