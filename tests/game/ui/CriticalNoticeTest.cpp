// The warnings over the contents in trouble: their life, the pool's reuse
// and the overlays switch.

#include "game/ui/CriticalNotice.h"

#include "game/core/GameplayHub.h"
#include "game/ui/InterfaceView.h"
#include "gui/Element.h"
#include "gui/OgLayer.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Game;

namespace
{

/// User data on the interface's main atlas.
inline std::string noticeAtlasData(const std::string& entries)
{
    // The atlas entry and the caller's entries have to share one userData element, so animations
    // are passed in here instead of being added as a second block.
    return "<userData><entry key=\"atlas\">interface_main.dds</entry>" + entries + "</userData>";
}

class NoticeView : public InterfaceView
{
public:
    explicit NoticeView(Ogre::Camera* camera) : mpCamera(camera) {}
    void update(float) override {}
    Ogre::Camera* getCamera() const override { return mpCamera; }

private:
    // Borrowed from the scene manager, which created it; the view does not delete it.
    Ogre::Camera* mpCamera;
};

/// Five notices of each kind on the main layer of a headless GUI, as the interface builder makes them.
class CriticalNotices : public GuiTest::GuiFixture
{
protected:
    /// A layer of the layout on the interface's main atlas.
    VelGui::OgLayer* buildOnMainAtlas(const std::string& text)
    {
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(mPlatform->newLayer());
        // The atlases are set before the build and the queue is filled after it, once the panes
        // exist.
        layer->setAtlases({"interface_main.dds"});
        VelGui::RlytBuilder builder(mPlatform.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(text, "bubbles.ui"), "bubbles.ui");
        layer->fillQueue(nullptr);
        return layer;
    }

    void SetUp() override
    {
        using namespace GuiTest;
        GuiFixture::SetUp();
        OrvalenTest::findInterfaceAtlases();
        // A hub left standing by other tests is used as it is; mHub then stays null and this
        // fixture does not destroy that hub.
        if (!GameplayHub::singlePtr())
            mHub.reset(new GameplayHub());
        mHost.reset(new OrvalenTest::PresentTestHost(mScene));
        Ogre::Camera* camera = mScene->createCamera("NoticeCamera");
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
        mView.reset(new NoticeView(camera));
        // The registry is built on the view and the platform, and the manager on the registry, so
        // this order cannot be changed.
        mRegistry.reset(new WorldGuiRegistry(*mView, *mPlatform));
        mManager.reset(new CriticalNoticeManager(*mRegistry));
        std::string panes;
        std::string tree;
        for (const char* kind : {"ind_bblb", "ind_bbla"})
            for (int i = 1; i <= 5; ++i)
            {
                const std::string name = kind + std::to_string(i);
                panes += pane("Null", name, 64, 64, 0, 0,
                              noticeAtlasData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
                         pane("Picture", name + "_img", 40, 40, 0, 0,
                              picture("interface_bubble_notice") + noticeAtlasData(""));
                std::string children = node(name + "_img");
                // Only the ind_bbla kind gets a caption pane, matching the flag handed to
                // CriticalNotice below.
                if (std::string(kind) == "ind_bbla")
                {
                    panes += pane("TextBox", name + "_txt", 60, 20);
                    children += node(name + "_txt");
                }
                tree += node(name, children);
            }
        VelGui::OgLayer* layer = buildOnMainAtlas(layout(panes, tree));
        // The order of adding fixes the indexes the tests rely on: 0 to 4 are the plain notices, 5
        // to 9 those with a caption.
        for (const char* kind : {"ind_bblb", "ind_bbla"})
            for (int i = 1; i <= 5; ++i)
                mManager->add(new CriticalNotice(layer->getRoot()->findChild(kind + std::to_string(i), true, false),
                                                 std::string(kind) == "ind_bbla"));
    }
    void TearDown() override
    {
        // Taken down in the reverse of the building order, since the manager refers to the
        // registry, and before the base fixture goes. The view remains until the fixture is
        // destroyed, but it only holds a camera pointer and does not use it then.
        mManager.reset();
        mRegistry.reset();
        mHost.reset();
        GuiFixture::TearDown();
    }

    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
        {
            // Goes through single() and not mHub, which is null when the hub already existed.
            GameplayHub::single().updateAnimables(dt);
            mPlatform->update(dt);
        }
    }
    CriticalNotice& notice(size_t index) const { return *mManager->getNotices()[index]; }
    // Counts both kinds together, so a test that shows only one kind can read the sum as its own.
    int showing() const
    {
        int count = 0;
        for (const auto& n : mManager->getNotices())
            count += n->isShowing() ? 1 : 0;
        return count;
    }

    std::unique_ptr<GameplayHub> mHub;
    std::unique_ptr<OrvalenTest::PresentTestHost> mHost; ///< its overlays switch hides the bubbles
    std::unique_ptr<NoticeView> mView;
    std::unique_ptr<WorldGuiRegistry> mRegistry;
    std::unique_ptr<CriticalNoticeManager> mManager;
};

TEST_F(CriticalNotices, ANoticeShowsFiveSecondsThenHidesThroughItsAnimation)
{
    mManager->showNoticeWithText(Ogre::Vector3(1, 0, 2), "interface_icon_animalgrade_1", "10%");
    // Index 5 is the first notice with a caption, the first one free for a text.
    CriticalNotice& shown = notice(5);
    EXPECT_TRUE(shown.isShowing());
    EXPECT_EQ(shown.getCaption()->getText(), "10%");
    EXPECT_EQ(shown.getPicture()->getPicture(), "interface_icon_animalgrade_1");
    ASSERT_EQ(mRegistry->getEntries().size(), 1u);
    EXPECT_EQ(mRegistry->getEntries()[0]->point, Ogre::Vector3(1, 0, 2));
    // 120 frames of 0.04 s make 4.8 s, just short of the five.
    frames(120, 0.04f);
    EXPECT_TRUE(shown.isShowing()) << "4.8 s";
    // Ten more frames reach 5.2 s: the time is up, and the hide animation is caught while it still
    // runs.
    frames(10, 0.04f);
    EXPECT_TRUE(VelGui::isElementAnimationPlaying(shown.getRoot(), "a_hide"));
    // Another 1.2 s lets the animation finish; only then are the pane hidden and the registry
    // entry gone.
    frames(30, 0.04f);
    EXPECT_FALSE(shown.isShowing());
    EXPECT_FALSE(shown.getRoot()->isVisible());
    EXPECT_TRUE(mRegistry->getEntries().empty());
    // Notice 0 is of the plain kind and has no caption, so giving it a text must trip the
    // assertion.
    EXPECT_ASSERTION(notice(0).setText("x"), "mpCaption");
}

TEST_F(CriticalNotices, ASixthNoticeOfAKindTakesTheOldestAtOnce)
{
    for (int i = 0; i < 5; ++i)
    {
        // Each notice gets its own x, so a point found later tells which call placed it.
        mManager->showNotice(Ogre::Vector3(static_cast<float>(i), 0, 0), "interface_icon_fsquality_1");
        // The frame between the calls sets the ages apart: after the loop the first notice has run
        // 0.2 s and the fifth 0.04 s, so there is one clear oldest.
        frames(1, 0.04f);
    }
    EXPECT_EQ(showing(), 5);
    mManager->showNotice(Ogre::Vector3(9, 0, 0), "interface_icon_fsquality_2");
    EXPECT_EQ(showing(), 5);
    // A full time left shows that the notice was started again and did not keep its remaining
    // seconds.
    EXPECT_FLOAT_EQ(notice(0).getTimeLeft(), CriticalNotice::kShowSeconds) << "the first shown is the one taken";
    EXPECT_FALSE(VelGui::isElementAnimationPlaying(notice(0).getRoot(), "a_hide")) << "no hide animation";
    EXPECT_EQ(mRegistry->getEntries().size(), 5u) << "its old point let go of";
    EXPECT_EQ(mRegistry->find(&notice(0))->point, Ogre::Vector3(9, 0, 0));
    // Notice 0 has just been restarted and is now the youngest, so the turn passes to notice 1.
    mManager->showNotice(Ogre::Vector3(8, 0, 0), "interface_icon_fsquality_2");
    EXPECT_FLOAT_EQ(notice(1).getTimeLeft(), CriticalNotice::kShowSeconds) << "then the next oldest";
    EXPECT_EQ(mRegistry->find(&notice(0))->point, Ogre::Vector3(9, 0, 0));
    EXPECT_FALSE(notice(5).isShowing()) << "the other kind is left alone";

    // A manager without notices: acquire() reports this with null, while showNotice() treats it as
    // a programming error and asserts.
    CriticalNoticeManager none(*mRegistry);
    EXPECT_EQ(none.acquire(true), nullptr);
    EXPECT_ASSERTION(none.showNotice(Ogre::Vector3::ZERO, "x"), "cn");
}

TEST_F(CriticalNotices, WhileTheOverlaysAreHiddenNoNoticeShowsAndTheShownOnesGo)
{
    mManager->showNotice(Ogre::Vector3::ZERO, "interface_icon_fsquality_1");
    mManager->showNoticeWithText(Ogre::Vector3::ZERO, "interface_icon_animalgrade_1", "10%");
    mHost->setOverlaysHidden(true);
    // The switch takes effect on the next update. One frame of 0.04 s is enough, so the notices go
    // without waiting out their five seconds.
    frames(1, 0.04f);
    EXPECT_EQ(showing(), 0) << "the shown ones hide with the overlays";
    EXPECT_TRUE(mRegistry->getEntries().empty());
    mManager->showNotice(Ogre::Vector3::ZERO, "interface_icon_fsquality_1");
    EXPECT_EQ(showing(), 0);
    mHost->setOverlaysHidden(false);
    mManager->showNotice(Ogre::Vector3::ZERO, "interface_icon_fsquality_1");
    // Only the new notice counts: those hidden earlier do not come back, and the one asked for
    // meanwhile was dropped, not kept waiting.
    EXPECT_EQ(showing(), 1);
}

} // namespace
