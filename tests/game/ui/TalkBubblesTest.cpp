// The talk bubbles over the people's heads: which bubble a line takes, what
// is held back, how the bubbles go and in which order they are drawn.

#include "game/ui/TalkBubblePool.h"

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/ui/InterfaceView.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/OgLayer.h"
#include "gui/TextUtils.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

/// User data on the interface's main atlas.
inline std::string talkAtlasData(const std::string& entries)
{
    return "<userData><entry key=\"atlas\">interface_main.dds</entry>" + entries + "</userData>";
}

/// A camera standing at the origin.
class FixedBubbleView : public InterfaceView
{
public:
    explicit FixedBubbleView(Ogre::Camera* camera) : mpCamera(camera) {}
    void update(float) override {}
    Ogre::Camera* getCamera() const override { return mpCamera; }

private:
    Ogre::Camera* mpCamera;
};

/// Bubbles on layers of their own over a headless GUI, a camera at the origin and speakers' nodes.
class TalkBubblesTest : public GuiTest::GuiFixture
{
protected:
    // The time given to the lines in the hold-back test. Twice this, 10 s, is how long the same
    // line is held back near the same place.
    static constexpr float kSeconds = 5.0f;

    /// A layer of the layout on the interface's main atlas.
    VelGui::OgLayer* buildOnMainAtlas(const std::string& text)
    {
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(mPlatform->newLayer());
        layer->setAtlases({"interface_main.dds"});
        VelGui::RlytBuilder builder(mPlatform.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(text, "bubbles.ui"), "bubbles.ui");
        layer->fillQueue(nullptr);
        return layer;
    }

    void SetUp() override
    {
        GuiFixture::SetUp();
        OrvalenTest::findInterfaceAtlases();
        // The hub is a singleton, so one is made only when none exists yet. Otherwise mHub stays
        // empty and the existing hub is used.
        if (!GameplayHub::singlePtr())
            mHub.reset(new GameplayHub());
        mHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        // TextUtils is handed a pointer to this fixture's language, so TearDown() has to set it
        // back to null before the fixture is destroyed.
        TextUtils::setLanguage(&mLanguage);
        Ogre::Camera* camera = mScene->createCamera("BubbleCamera");
        // The node has no offset or turn, so the camera stands at the origin and looks along
        // negative z, as Ogre cameras do by default. The drawing order test places its speakers by
        // this.
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
        mView.reset(new FixedBubbleView(camera));
        // The registry refers to the view and the platform, and the pool refers to the registry,
        // so they are made in this order.
        mRegistry.reset(new WorldGuiRegistry(*mView, *mPlatform));
        mPool.reset(new TalkBubblePool(*mRegistry));
    }
    void TearDown() override
    {
        // The bubbles belong to the platform, which goes first while the registry still stands.
        mPool->hideAll();
        // The host was made on the fixture's scene, so it goes before GuiFixture::TearDown(). The
        // pool and the registry follow after it, since the bubbles destroyed with the platform
        // hold references to both.
        mHost.reset();
        GuiFixture::TearDown();
        mPool.reset();
        mRegistry.reset();
        TextUtils::setLanguage(nullptr);
    }

    /// Bubbles 1 to count, each bound on its own layer at the priority 20 + its index, into the pool.
    void addBubbles(int count)
    {
        using namespace GuiTest;
        for (int i = 1; i <= count; ++i)
        {
            const std::string name = "ind_bbl" + std::to_string(i);
            // Each bubble gets a root with a show animation over frames 0 to 10 and a hide over 10
            // to 20, plus a 200 x 80 picture and a text box. The children's names are the root's
            // name with "_img" and "_txt" added.
            VelGui::OgLayer* layer = buildOnMainAtlas(layout(
                pane("Null", name, 200, 80, 0, 0, talkAtlasData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
                    pane("Picture", name + "_img", 200, 80, 0, 0,
                         picture("interface_bubble_talk") + talkAtlasData("")) +
                    pane("TextBox", name + "_txt", 180, 40),
                node(name, node(name + "_img") + node(name + "_txt"))));
            // Three bubbles start at priorities 21, 22 and 23. Sorting hands these same values
            // round, so the drawing order test can expect exact numbers.
            layer->priority = 20 + i;
            TalkBubbleWidget* bubble = new TalkBubbleWidget(*mRegistry, *mPool, i);
            bubble->setRootElement(layer->getRoot()->findChild(name, true, false));
            // The pool and the widget manager both get the pointer, but the bubble goes with the
            // platform. The pool must therefore not touch its bubbles once the platform is gone.
            mPool->addBubble(bubble);
            mPlatform->getWidgetManager().addWidget(bubble);
        }
    }
    Ogre::SceneNode* speaker(const Ogre::Vector3& at)
    {
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(at);
        return node;
    }
    /// Frames of the game and of the GUI's animations.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
        {
            // The pool counts the bubbles' time down before the platform moves the animations on,
            // and the registry comes last. Calling mPool->update() alone passes time for the pool
            // without playing any GUI animation.
            GameplayHub::single().updateAnimables(dt);
            mPool->update(dt);
            mPlatform->update(dt);
            mRegistry->update(dt);
        }
    }
    int inUse() const
    {
        int count = 0;
        for (const TalkBubbleWidget* bubble : mPool->getBubbles())
            count += bubble->isInUse() ? 1 : 0;
        return count;
    }
    /// How many registry entries follow the node.
    int entriesAt(const Ogre::SceneNode* node) const
    {
        int count = 0;
        for (const auto& entry : mRegistry->getEntries())
            count += entry->node == node ? 1 : 0;
        return count;
    }
    int priorityOf(int index) const
    {
        // The index is the bubble's number, counted from 1 as in addBubbles(), while the pool's
        // list counts from 0. This relies on sorting to change the layers' priorities and leave
        // the list's order as it is.
        return static_cast<VelGui::OgLayer*>(
                   mPool->getBubbles()[static_cast<size_t>(index - 1)]->getRootElement()->getLayer())
            ->priority;
    }

    std::unique_ptr<GameplayHub> mHub;
    std::unique_ptr<OrvalenTest::PresentTestHost> mHost; ///< its overlays switch hides the bubbles
    Language mLanguage;
    std::unique_ptr<FixedBubbleView> mView;
    std::unique_ptr<WorldGuiRegistry> mRegistry;
    std::unique_ptr<TalkBubblePool> mPool;
};

TEST_F(TalkBubblesTest, TheSameLineNearbyIsHeldBackForTwiceItsTimeUnlessForced)
{
    // Only the distance on the ground counts. The offset (4, 7, 4) gives 16 + 16 = 32 with the
    // height of 7 ignored, and the line is held back; (4, 0, sqrt 17) gives 16 + 17 = 33, and it
    // is said.
    const struct
    {
        const char* name;
        const char* key;
        Ogre::Vector3 offset; ///< of the second speaker from the first
        float after;          ///< seconds between the lines
        bool forced;
        int shown; ///< bubbles in use after the second line
    } cases[] = {
        {"the same line, near", "exhausted", Ogre::Vector3(4, 7, 4), 0.0f, false, 1},
        {"the same line at a squared ground distance of 33", "exhausted", Ogre::Vector3(4, 0, Ogre::Math::Sqrt(17)),
         0.0f, false, 2},
        {"another line, in the same place", "nocash", Ogre::Vector3::ZERO, 0.0f, false, 2},
        {"the same line, forced", "exhausted", Ogre::Vector3::ZERO, 0.0f, true, 2},
        {"the same line, just before twice its time", "exhausted", Ogre::Vector3::ZERO, 2 * kSeconds - 0.5f, false, 1},
        {"the same line, after twice its time", "exhausted", Ogre::Vector3::ZERO, 2 * kSeconds + 0.5f, false, 1},
    };
    // Five bubbles are more than the two a case can use, so no line has to take over a bubble and
    // the count shows just what was held back.
    addBubbles(5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mPool->hideAll();
        // 100 s is far beyond the 10 s a line is remembered, so each case starts with no recent
        // lines as well as no bubbles in use.
        mPool->update(100.0f);
        ASSERT_EQ(mPool->getRecentCount(), 0u);
        Ogre::SceneNode* first = speaker(Ogre::Vector3(10, 0, 10));
        mPool->say(first, "exhausted", false, kSeconds);
        mPool->update(c.after);
        // The first line's own bubble has gone by then when it is long past.
        if (c.after > kSeconds)
            mPool->hideAll();
        mPool->say(speaker(Ogre::Vector3(10, 0, 10) + c.offset), c.key, c.forced, kSeconds);
        // Past 5 s the first bubble no longer counts, so the result follows from the time alone:
        // 9.5 s gives 0 bubbles, as the line is held back, and 10.5 s gives 1. Earlier cases use
        // the number in their row.
        const int expected = c.after > kSeconds ? (c.after > 2 * kSeconds ? 1 : 0) : c.shown;
        EXPECT_EQ(inUse(), expected);
    }
    // The last case left "exhausted" remembered at ground position (10, 10). With the flag set,
    // "exh" matches it as a prefix and is held back; without it the whole key has to match, so
    // "exh" is free.
    EXPECT_FALSE(mPool->isFreeToSay(Ogre::Vector2(10, 10), "exh", true)) << "a prefix matches";
    EXPECT_TRUE(mPool->isFreeToSay(Ogre::Vector2(10, 10), "exh", false));
    // A line's key is looked up under "talk/" to get the text shown.
    EXPECT_EQ(mPool->getBubbles()[0]->getTextElement()->getText(), TextUtils::translate("talk/exhausted"));
}

TEST_F(TalkBubblesTest, WithEveryBubbleInUseTheOneWithTheLeastTimeLeftTakesTheLineAndLetsGoOfItsSpeaker)
{
    addBubbles(2);
    Ogre::SceneNode* farmer = speaker(Ogre::Vector3(0, 0, 10));
    Ogre::SceneNode* labourer = speaker(Ogre::Vector3(20, 0, 10));
    Ogre::SceneNode* wife = speaker(Ogre::Vector3(40, 0, 10));
    mPool->say(farmer, "exhausted", true, 5.0f);
    mPool->say(labourer, "nocash", true, 3.0f);
    // After half a second the farmer's bubble has 4.5 s left and the labourer's 2.5 s, so the
    // wife's line takes the labourer's, the second. It then starts on the full 4 s of the new
    // line, not on what remained.
    frames(1, 0.5f);
    mPool->say(wife, "hadfood", true, 4.0f);
    EXPECT_EQ(inUse(), 2);
    EXPECT_TRUE(mPool->getBubbles()[1]->isInUse());
    EXPECT_FLOAT_EQ(mPool->getBubbles()[1]->getTimeLeft(), 4.0f);
    EXPECT_EQ(entriesAt(farmer), 1);
    EXPECT_EQ(entriesAt(wife), 1);
    EXPECT_EQ(entriesAt(labourer), 0) << "no entry keeps the previous speaker's node";
    EXPECT_EQ(mRegistry->getEntries().size(), 2u);

    // A pool without bubbles has none to take over, so saying a line to it must raise the
    // assertion.
    TalkBubblePool empty(*mRegistry);
    EXPECT_ASSERTION(empty.say(farmer, "exhausted", true, 1.0f), "!mTalkBubbles.empty()");
}

TEST_F(TalkBubblesTest, ABubbleGoesAfterItsTimeOrTheFrameAfterItWasClickedAndWhenItsSpeakerGoes)
{
    addBubbles(2);
    Ogre::SceneNode* farmer = speaker(Ogre::Vector3(0, 0, 10));
    mPool->say(farmer, "exhausted", true, 1.0f);
    TalkBubbleWidget& bubble = *mPool->getBubbles()[0];
    EXPECT_TRUE(bubble.getRootElement()->isVisible());
    // 20 frames of 0.04 s make 0.8 s, still inside the line's one second.
    frames(20, 0.04f);
    EXPECT_TRUE(bubble.isInUse()) << "0.8 s of its second";
    // These 10 frames bring the total to 1.2 s, past the line's time, and the 30 after them leave
    // another 1.2 s for the hide animation to finish.
    frames(10, 0.04f);
    frames(30, 0.04f);
    EXPECT_FALSE(bubble.isInUse()) << "its time ran out and its hide played";
    EXPECT_FALSE(bubble.getRootElement()->isVisible());
    EXPECT_EQ(entriesAt(farmer), 0);

    // With 60 s to go, only the click can end this line within the frames that follow.
    mPool->say(farmer, "nocash", true, 60.0f);
    bubble.onControlClicked(bubble.findControl(0));
    // The click does not hide the bubble itself. It cuts the time left to kClickedSeconds, and the
    // next update finds the time used up and starts the hide animation.
    EXPECT_FLOAT_EQ(bubble.getTimeLeft(), TalkBubbleWidget::kClickedSeconds);
    frames(1, 0.04f);
    EXPECT_TRUE(VelGui::isElementAnimationPlaying(bubble.getRootElement(), "a_hide")) << "hiding on the next frame";
    frames(30, 0.04f);
    EXPECT_FALSE(bubble.isInUse());

    Ogre::SceneNode* labourer = speaker(Ogre::Vector3(5, 0, 10));
    mPool->say(labourer, "hadfood", true, 60.0f);
    // The speaker has to be forgotten before its node is destroyed, because registry entries keep
    // a pointer to the node. No frame runs before the checks, so the bubble is freed at once,
    // without waiting for a hide animation.
    mPool->forgetSpeaker(labourer);
    mScene->destroySceneNode(labourer);
    EXPECT_EQ(inUse(), 0);
    EXPECT_TRUE(mRegistry->getEntries().empty());
    frames(2, 0.04f); // the registry projects no anchor of the node gone
}

TEST_F(TalkBubblesTest, NothingIsSaidNorRememberedWhileTheOverlaysAreHidden)
{
    addBubbles(1);
    mHost->setOverlaysHidden(true);
    mPool->say(speaker(Ogre::Vector3::ZERO), "exhausted", true, 5.0f);
    EXPECT_EQ(inUse(), 0);
    EXPECT_EQ(mPool->getRecentCount(), 0u);
    mHost->setOverlaysHidden(false);
    // The line is the same, from the same place and not forced, so it would be held back had the
    // hidden one been remembered.
    mPool->say(speaker(Ogre::Vector3::ZERO), "exhausted", false, 5.0f);
    EXPECT_EQ(inUse(), 1);
}

TEST_F(TalkBubblesTest, TheFartherSpeakersBubbleIsDrawnFirstAndAFrontOneOnTopOfAll)
{
    addBubbles(3);
    mPool->say(speaker(Ogre::Vector3(0, 0, -5)), "exhausted", true, 5.0f);
    mPool->say(speaker(Ogre::Vector3(0, 0, -50)), "nocash", true, 5.0f);
    // Bubble 3 is free: as far as can be, it draws below both.
    EXPECT_EQ(priorityOf(3), 21);
    EXPECT_EQ(priorityOf(2), 22);
    EXPECT_EQ(priorityOf(1), 23);
    // The front flag outranks distance: the speaker 50 away moves from 22 to 23 and the near one
    // drops to 22. The test calls sortLayers() itself, so the new order needs no further line or
    // frame.
    mPool->getBubbles()[1]->setFront(true);
    mPool->sortLayers();
    EXPECT_EQ(priorityOf(2), 23);
    EXPECT_EQ(priorityOf(1), 22);
    mPool->hideAll();
    EXPECT_FALSE(mPool->getBubbles()[1]->isFront()) << "hiding clears the front flag";
}

TEST_F(TalkBubblesTest, ABubbleIsDrawnClearOfTheHudsPanelsAndOverItsSpeakerElsewhere)
{
    addBubbles(1);
    TalkBubbleWidget* bubble = mPool->getBubbles().front();
    // The clock at the top right and the tool bar at the bottom; the bubble's picture is 200 x 80 about its anchor.
    mPool->setKeepClear({{440, 640, 330, 510}, {-350, 350, -510, -370}});
    struct Case
    {
        const char* what;
        Ogre::Vector2 anchor;
        Ogre::Vector2 drawn;
    } cases[] = {
        {"a speaker under the clock: below it", {540, 400}, {540, 290}},
        {"a speaker under the clock's edge: below it all the same", {400, 350}, {400, 290}},
        {"a speaker behind the tool bar: above it", {0, -420}, {0, -330}},
        {"a speaker in the open: over him", {0, 0}, {0, 0}},
        {"a speaker beside the clock: over him", {300, 400}, {300, 400}},
    };
    for (const Case& c : cases)
    {
        // The position is set directly, so no speaker, camera or registry takes part in the
        // result.
        bubble->setScreenPosition(c.anchor);
        EXPECT_EQ(bubble->getRootElement()->getPosition(), c.drawn) << c.what;
    }
}

} // namespace
