#include "game/present/ScreenFader.h"

#include "game/core/GameplayHub.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

namespace
{

using Game::ScreenFader;

class FadeJournal : public Game::ScreenFaderListener
{
public:
    std::vector<std::string> events;
    void onFadeInFinished() override { events.push_back("in"); }
    void onFadeOutFinished() override { events.push_back("out"); }
};

/// The headless engine with a fade overlay and material made in the test.
class ScreenFaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        OrvalenTest::headlessOgre();
        sOverlays = new Ogre::OverlaySystem();
    }
    static void TearDownTestSuite()
    {
        delete sOverlays;
        sOverlays = nullptr;
    }

    void makeMaterial()
    {
        Ogre::MaterialPtr material =
            Ogre::MaterialManager::getSingleton().create(ScreenFader::kMaterialName, "General");
        material->getTechnique(0)->getPass(0)->createTextureUnitState();
    }
    void makeOverlay() { Ogre::OverlayManager::getSingleton().create(ScreenFader::kOverlayName); }

    void TearDown() override
    {
        Ogre::MaterialManager::getSingleton().remove(ScreenFader::kMaterialName, "General");
        Ogre::OverlayManager::getSingleton().destroyAll();
    }

    float textureAlpha() const
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(ScreenFader::kMaterialName);
        return material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode().alphaArg1;
    }
    bool overlayShown() const
    {
        return Ogre::OverlayManager::getSingleton().getByName(ScreenFader::kOverlayName)->isVisible();
    }

    static Ogre::OverlaySystem* sOverlays;
    Game::GameplayHub mHub;
};

Ogre::OverlaySystem* ScreenFaderTest::sOverlays = nullptr;

TEST_F(ScreenFaderTest, FadeOutCoversTheScreenFullyAndFadeInLiftsAndHidesTheCover)
{
    makeMaterial();
    makeOverlay();
    ScreenFader fader(false);
    FadeJournal journal;
    fader.addListener(&journal);
    EXPECT_FALSE(fader.addListener(&journal));
    EXPECT_FALSE(overlayShown());

    fader.fadeOut(0.5f);
    EXPECT_TRUE(overlayShown());
    const float covering[] = {0.25f, 0.5f, 0.75f};
    for (float alpha : covering)
    {
        fader.update(0.125f);
        EXPECT_FLOAT_EQ(textureAlpha(), alpha);
    }
    EXPECT_TRUE(journal.events.empty());
    fader.update(0.125f);
    EXPECT_FLOAT_EQ(textureAlpha(), 1.0f) << "the end of a fade-out covers the screen fully";
    EXPECT_EQ(fader.getMode(), ScreenFader::FM_IDLE);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(journal.events, std::vector<std::string>{"out"});

    fader.update(1.0f);
    EXPECT_EQ(journal.events.size(), 1u) << "idle updates tell nobody";

    fader.fadeIn(0.5f);
    const float lifting[] = {0.75f, 0.5f, 0.25f};
    for (float alpha : lifting)
    {
        fader.update(0.125f);
        EXPECT_FLOAT_EQ(textureAlpha(), alpha);
    }
    fader.update(0.125f);
    EXPECT_FLOAT_EQ(textureAlpha(), 0.0f);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"out", "in"}));
}

TEST_F(ScreenFaderTest, ANewFadeReplacesTheRunningOneAndOnlyItsEndIsTold)
{
    makeMaterial();
    makeOverlay();
    ScreenFader fader(true);
    FadeJournal journal;
    fader.addListener(&journal);
    fader.fadeOut(1.0f);
    mHub.updateAnimables(0.5f);
    fader.fadeIn(0.2f);
    mHub.updateAnimables(0.1f);
    EXPECT_FLOAT_EQ(textureAlpha(), 0.5f);
    mHub.updateAnimables(0.1f);
    EXPECT_EQ(journal.events, std::vector<std::string>{"in"});
    EXPECT_ASSERTION(fader.fadeOut(0.0f), "duration > 0");
}

TEST_F(ScreenFaderTest, AMissingOverlayOrMaterialIsRefusedAtOnce)
{
    EXPECT_QOR_EXCEPTION(ScreenFader fader(false),
                         "Failed to create the screen fader: the material \"OverlayFadeMaterial\" is missing or "
                         "has no texture unit in its first pass");
    makeMaterial();
    EXPECT_QOR_EXCEPTION(ScreenFader fader(false),
                         "Failed to create the screen fader: the overlay \"Overlays/Fade\" is missing");
}

} // namespace
