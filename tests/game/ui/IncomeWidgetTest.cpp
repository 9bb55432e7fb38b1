/*
 * Tests the numbers that rise or fall over a place in the world when money or points change. A
 * small layout offers two elements for money and two for points; showing a number picks one,
 * anchors it in the world GUI registry and lets its life run down until it hides. Several cases
 * depend on which element is picked when none is free, so they set the remaining lives through
 * show() and update() before asking.
 */
#include "game/ui/IncomeWidgetImpl.h"

#include "game/ui/InterfaceView.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Game;

namespace
{

/// A camera on the z axis looking at the origin.
class FixedView : public InterfaceView
{
public:
    explicit FixedView(Ogre::Camera* camera) : mpCamera(camera) {}
    // The camera stays where the fixture put it, so a frame never moves the view.
    void update(float) override {}
    Ogre::Camera* getCamera() const override { return mpCamera; }
    Ogre::Camera* mpCamera;
};

/// The "income" widget over a layout of its four elements, with the world GUI they anchor in.
class IncomeWidgetTest : public ::testing::Test
{
public: // the cases' set-ups play on the fixture
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::findInterfaceAtlases();
        scene = OrvalenTest::createTestScene();
        camera = scene->createCamera("Camera");
        scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 0, 50))->attachObject(camera);
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        gui->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        view.reset(new FixedView(camera));
        registry.reset(new WorldGuiRegistry(*view, *gui));

        using namespace GuiTest;
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
        layer->setAtlases({kAtlas});
        const std::string anims = anim("a_show", "0 2 1") + anim("a_hide", "2 4 1") + anim("a_idle", "4 6 1");
        std::string panes = pane("Picture", "income", 10, 10, 0, 0, picture("panel") + userData(anims));
        std::string tree;
        // The "g" pair serves showMoney() and the "r" pair showPoints(). The panes form a flat
        // list, while the tree hangs each text box under its picture and the four pictures under
        // "income".
        for (const char* name : {"ind_status_g1", "ind_status_g2", "ind_status_r1", "ind_status_r2"})
        {
            panes += pane("Picture", name, 50, 20, 0, 0, picture("panel") + userData(anims)) +
                     pane("TextBox", std::string(name) + "val", 50, 20);
            tree += node(name, node(std::string(name) + "val"));
        }
        VelGui::RlytBuilder builder(gui.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(layout(panes, node("income", tree)), "income.ui"), "income.ui");
        // The root can be looked up only after the layout is built. The widget manager takes
        // ownership, so the fixture keeps a plain pointer that is valid until the platform goes.
        widget = new IncomeWidgetImpl(*registry);
        widget->setRootElement(layer->getRoot()->findChild("income", true, false));
        gui->getWidgetManager().addWidget(widget);
    }

    void TearDown() override
    {
        // The platform goes first because it owns the widget, which was built on the registry. The
        // scenes are cleared last, after the platform whose node hangs in one of them.
        gui.reset();
        registry.reset();
        OrvalenTest::clearScenes();
    }

    /// The widget's element of that layout name.
    IncomeWidgetImpl::Income* income(const std::string& name) const
    {
        for (const auto& i : widget->getIncomes())
            if (i->getRoot()->getName() == name)
                return i.get();
        return nullptr;
    }

    /// Frames of the numbers and of their animations.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
        {
            // The widget counts down the numbers' lives and the platform plays their animations,
            // so a number needs both updates to run out and finish hiding.
            widget->update(dt);
            gui->update(dt);
        }
    }

    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
    std::unique_ptr<InterfaceView> view;
    std::unique_ptr<WorldGuiRegistry> registry;
    IncomeWidgetImpl* widget = nullptr; ///< owned by the widget manager
};

const Ogre::Vector3 kHere(1, 2, 3);

} // namespace

TEST_F(IncomeWidgetTest, ANewNumberTakesAFreeElementThenAHidingOneThenTheOneClosestToItsEnd)
{
    struct Case
    {
        const char* what;
        std::function<void(IncomeWidgetTest&)> before;
        const char* taken;
    };
    // Each set-up leaves the elements in a known state, and the case names the one the next money
    // number should get.
    const Case cases[] = {
        {"the first free one", [](IncomeWidgetTest&) {}, "ind_status_g1"},
        {"the next free one", [](IncomeWidgetTest& t) { t.widget->showMoney(5, kHere); }, "ind_status_g2"},
        {"the first of two hiding, though the other has less life",
         [](IncomeWidgetTest& t) {
             t.widget->showMoney(5, kHere);
             t.widget->showMoney(5, kHere);
             t.widget->update(0.5f);
             // Calling show() on the element itself bypasses the choice and renews its life. The
             // times noted below imply a life of 1.7 s: g1 keeps 1.7 - 1.5 = 0.2 s, while g2,
             // already 0.5 s older, is at -0.3 s.
             t.income("ind_status_g1")->show(5, kHere);
             t.widget->update(1.5f); // g1 at 0.2 s, g2 at -0.3 s
             t.widget->update(0.4f); // g1 at -0.2 s, g2 at -0.7 s: both hiding
             ASSERT_TRUE(t.income("ind_status_g1")->isHiding());
             ASSERT_TRUE(t.income("ind_status_g2")->isHiding());
         },
         "ind_status_g1"},
        {"the least life left",
         [](IncomeWidgetTest& t) {
             // The first number ages 1.0 s in all and the second 0.5 s, leaving g1 about 0.7 s and
             // g2 about 1.2 s, so g1 is nearer its end.
             t.widget->showMoney(5, kHere);
             t.widget->update(0.5f);
             t.widget->showMoney(5, kHere);
             t.widget->update(0.5f);
         },
         "ind_status_g1"},
        {"the least life left, second",
         [](IncomeWidgetTest& t) {
             t.widget->showMoney(5, kHere);
             t.widget->showMoney(5, kHere);
             t.widget->update(0.5f);
             // Without this renewal both would have equal lives. With it g1 ends at about 1.2 s
             // and g2 at 0.7 s, which shows that the life left decides and not the order of the
             // elements.
             t.income("ind_status_g1")->show(7, kHere); // g1 fresh again
             t.widget->update(0.5f);
         },
         "ind_status_g2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case needs untouched elements, so the fixture is rebuilt by hand. The first pass
        // tears down what the framework set up, and the framework tears down what the last pass
        // leaves.
        TearDown();
        SetUp();
        c.before(*this);
        EXPECT_EQ(chooseIncome(widget->getIncomes(), true), income(c.taken));
    }
}

TEST_F(IncomeWidgetTest, MoneyAndPointsUseTheirOwnElementsAndOnlyTheShownOnesAreVisible)
{
    widget->showMoney(5, kHere);
    EXPECT_TRUE(widget->getRootElement()->isVisible());
    EXPECT_TRUE(income("ind_status_g1")->getRoot()->isVisible());
    EXPECT_FALSE(income("ind_status_g2")->getRoot()->isVisible());
    widget->showMoney(5, kHere);
    // Both money elements are in use by now, yet the points start at their own first element.
    widget->showPoints(3, kHere);
    EXPECT_TRUE(income("ind_status_r1")->isActive());
    EXPECT_TRUE(income("ind_status_r1")->getRoot()->isVisible());
    EXPECT_FALSE(income("ind_status_r2")->isActive());
    EXPECT_FALSE(income("ind_status_r2")->getRoot()->isVisible());
}

TEST_F(IncomeWidgetTest, ATakenOverNumberKeepsOneAnchorAndNoneIsLeftOnceItHid)
{
    widget->showMoney(5, kHere);
    widget->showMoney(6, kHere);
    // Both numbers have the same life left, and the tie goes to the first element. Its anchor is
    // replaced and not added to, so the registry still holds two entries.
    widget->showMoney(7, Ogre::Vector3(9, 9, 9)); // takes g1 over while it shows
    ASSERT_EQ(registry->getEntries().size(), 2u);
    EXPECT_EQ(registry->find(income("ind_status_g1"))->point, Ogre::Vector3(9, 9, 9));

    frames(40, 0.1f); // past their life and their "a_hide"
    EXPECT_FALSE(income("ind_status_g1")->isActive());
    EXPECT_FALSE(income("ind_status_g1")->getRoot()->isVisible());
    EXPECT_TRUE(registry->getEntries().empty());
}

TEST_F(IncomeWidgetTest, NumbersRiseForAGainAndFallForALossNoFasterThanATenthOfASecondAFrame)
{
    struct Case
    {
        int amount;
        float dt;
        float rise;
    };
    // The speed is 40 units a second: 0.05 s gives 2, while 0.5 s is cut to 0.1 s and gives 4. An
    // amount of zero falls like a loss.
    const Case cases[] = {{10, 0.05f, 2.0f}, {10, 0.5f, 4.0f}, {-10, 0.5f, -4.0f}, {0, 0.05f, -2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.amount);
        // Only two money elements exist, so the third and fourth cases reuse one that has already
        // moved. Their expected values hold only if show() starts the rise from zero again.
        IncomeWidgetImpl::Income* shown = chooseIncome(widget->getIncomes(), true);
        shown->show(c.amount, kHere);
        shown->update(c.dt);
        EXPECT_FLOAT_EQ(shown->getRise(), c.rise);
        shown->setScreenPosition(Ogre::Vector2(3, 5));
        // The rise is added to the height alone: a gain of 2 puts the number at 7, a fall of 4
        // puts it at 1, and x stays 3.
        EXPECT_EQ(shown->getRoot()->getPosition(), Ogre::Vector2(3, 5 + c.rise));
    }
}
