/*
 * Tests interface elements on a small window: a picture pane with three animations and a hidden
 * group of three stars. Animations start on an element, are advanced by its layer's update, and
 * report their end to the element's listener, which may hide the element or start the next
 * animation. Other tests cover the helpers that choose pictures for a level, picking, the marks
 * that make a layer rebuild its drawing, and moving a subtree into a cloned layer. The fixture
 * builds the layout afresh for each test and records the window's events.
 */
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using namespace VelGui;
using namespace GuiTest;

namespace
{
/// Records the animation events it hears.
struct Recorder : AnimListener
{
    std::vector<std::string> events;
    void onAnimationEvent(Element* element, const std::string& name) override
    {
        // An end is kept as element and animation, for example "window:a_show".
        events.push_back(element->getName() + ":" + name);
    }
};

// The panes form a flat list; their nesting comes from the tree below. The stars are 20 wide with
// centres at -30, 0 and 30, so they cover -40 .. -20, -10 .. 10 and 20 .. 40 without overlapping.
const std::string kWindowPanes =
    pane("Picture", "window", 200, 100, 0, 0,
         picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 2") + anim("a_loop", "0 4 1"))) +
    pane("Picture", "star_1", 20, 20, -30, 0, picture("star_empty") + userData("")) +
    pane("Picture", "star_2", 20, 20, 0, 0, picture("star_empty") + userData("")) +
    pane("Picture", "star_3", 20, 20, 30, 0, picture("star_empty") + userData("")) +
    pane("Null", "group", 100, 50, 0, 0, "", " visible=\"false\"");
const std::string kWindowTree = node("window", node("group", node("star_1") + node("star_2") + node("star_3")));

class ElementTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        layer = build(layout(kWindowPanes, kWindowTree));
        window = layer->getRoot()->findChild("window", false, false);
        // A fatal failure in SetUp keeps the test's body from running with a null window.
        ASSERT_TRUE(window);
        window->setAnimListener(&recorder);
    }

    // Left to right, the order in which levels fill. The stars lie below the group, so the search
    // must go deeper than direct children, which the first flag asks for.
    std::vector<PictureElement*> stars() const
    {
        return {toPictureElement(window->findChild("star_1", true, false)),
                toPictureElement(window->findChild("star_2", true, false)),
                toPictureElement(window->findChild("star_3", true, false))};
    }

    OgLayer* layer = nullptr;
    Element* window = nullptr;
    Recorder recorder;
};
}

TEST_F(ElementTest, AnimationsAdvanceAtTwentyFiveFramesASecond)
{
    window->playAnimation("a_show", false);
    EXPECT_TRUE(layer->isAnimated(window));
    // 0.2 s at 25 frames a second is 5 frames.
    layer->update(0.2f);
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 5);
    layer->update(0.2f);
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 10) << "reaching the end frame exactly is not beyond it";
    EXPECT_TRUE(recorder.events.empty());
    // A quarter of a frame more goes beyond 10: the frame is held at 10, the listener hears of the
    // end and the layer lets the window go.
    layer->update(0.01f);
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 10) << "a finished animation rests on its end frame";
    EXPECT_EQ(recorder.events, std::vector<std::string>{"window:a_show"});
    EXPECT_FALSE(layer->isAnimated(window));
    EXPECT_FALSE(window->getCurrentAnimation());
}

TEST_F(ElementTest, LoopingAnimationsRestartWithoutTellingAnyone)
{
    window->playAnimation("a_loop", true);
    layer->update(0.1f);
    // The first update reaches 2.5 and the second 5, past the end frame 4; the loop goes back to 0
    // and not to 1.
    layer->update(0.1f);
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 0) << "the overshoot is dropped";
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(isElementAnimationPlaying(window, "a_loop"));
}

TEST_F(ElementTest, HiddenElementsKeepTheirFrame)
{
    window->playAnimation("a_show", false);
    window->setVisible(false);
    layer->update(0.2f);
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 0);
    window->setVisible(true);
    layer->update(0.2f);
    // Time spent hidden is not made up later: the frame is 5 and not 10.
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 5);
}

TEST_F(ElementTest, ListenersMayStartAnimationsWhenTheirEndArrives)
{
    struct Chain : AnimListener
    {
        void onAnimationEvent(Element* element, const std::string& name) override
        {
            if (name == "a_show")
                element->playAnimation("a_hide", false);
        }
    } chain;
    window->setAnimListener(&chain);
    window->playAnimation("a_show", false);
    // One second is 25 frames, well past the end frame 10, so the listener is called within this
    // update.
    layer->update(1.0f);
    EXPECT_TRUE(isElementAnimationPlaying(window, "a_hide"));
    // The layer must still hold the window after the callback; if it dropped it as finished,
    // a_hide would count as playing but never advance.
    EXPECT_TRUE(layer->isAnimated(window));
}

TEST_F(ElementTest, StoppingTellsTheListenerAtOnce)
{
    window->playAnimation("a_show", false);
    layer->update(0.1f);
    window->stopAnimation();
    EXPECT_EQ(recorder.events, std::vector<std::string>{"window:a_show"});
    EXPECT_FLOAT_EQ(getAnimationFrame(window), 2.5f) << "the pane keeps its frame";
    // With nothing running, stopping again sends no second event.
    window->stopAnimation();
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(ElementTest, ShowingAndHiding)
{
    window->setVisible(false);
    showElement(window);
    EXPECT_TRUE(isElementAnimationPlaying(window, "a_show"));
    // Lets a_show run out, so that a new animation after the next call could only come from that
    // call.
    layer->update(1.0f);
    showElement(window);
    EXPECT_FALSE(window->getCurrentAnimation()) << "a visible element does not show again";

    hideElement(window);
    EXPECT_TRUE(window->isVisible()) << "visible while a_hide runs";
    // Hiding at the end of a_hide is the listener's work. The recorder would only note the event,
    // so the listener is exchanged before the update that ends the animation.
    window->setAnimListener(&HideAnimListener::single());
    layer->update(1.0f);
    EXPECT_FALSE(window->isVisible());

    Element* group = window->findChild("group", false, false);
    hideElement(group);
    EXPECT_FALSE(group->isVisible()) << "without a_hide the element goes at once";
}

TEST_F(ElementTest, UnknownNamesFailTheirAssertions)
{
    // The second argument is the text of the condition that is expected to fail.
    EXPECT_ASSERTION(window->playAnimation("a_none", false), "info");
    EXPECT_ASSERTION(requireElement(window, "missing", false), "pResult");
    EXPECT_ASSERTION(toTextElement(window), "pTextElement");
    // The first state named "x" is accepted; a second under the same name trips the assertion.
    stars()[0]->addState("x", PictureState());
    EXPECT_ASSERTION(stars()[0]->addState("x", PictureState()), "added && \"false\"");
}

TEST_F(ElementTest, RequiredElementsStartHidden)
{
    // The last argument asks for a hidden start. It also installs the shared listener that hides
    // an element when its a_hide ends.
    Element* star = requireElement(window, "star_2", true);
    EXPECT_EQ(star->getName(), "star_2");
    EXPECT_FALSE(star->isVisible());
    EXPECT_EQ(star->getAnimListener(), &HideAnimListener::single());
}

// A star takes two steps before the next one begins: level 5 gives 2, 2 and 1, so full, full and
// half. Star i shows the name at level - 2 * i, held to 0 .. 2.
TEST_F(ElementTest, LevelPicturesFillFromTheFirst)
{
    const std::vector<std::string> names = {"star_empty", "star_half", "star_full"};
    struct Case
    {
        int level;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"star_empty", "star_empty", "star_empty"}}, {1, {"star_half", "star_empty", "star_empty"}},
        {4, {"star_full", "star_full", "star_empty"}},   {5, {"star_full", "star_full", "star_half"}},
        {6, {"star_full", "star_full", "star_full"}},
    };
    for (const Case& c : cases)
    {
        setLevelPictures(names, stars(), c.level);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(stars()[i]->getPicture(), c.expected[i]) << "level " << c.level << " star " << i;
    }
}

// An icon covers two steps, and its state depends on how many of them each value fills. As (first,
// second): (2, 2) is 1, (1, 2) is 2, (0, 2) is 3, (1, 1) is 4, (0, 1) is 5 and (0, 0) is 6. With 3
// and 6 the icons get (2, 2), (1, 2) and (0, 2), so 1, 2, 3.
TEST(HalfSteps, StatesOfTheThreeIcons)
{
    struct Case
    {
        int first;
        int second;
        int states[3];
    } cases[] = {
        {0, 0, {6, 6, 6}},
        {1, 1, {4, 6, 6}},
        {1, 2, {2, 6, 6}},
        {2, 4, {1, 3, 6}},
        {3, 6, {1, 2, 3}},
        {6, 6, {1, 1, 1}},
        {0, 3, {3, 5, 6}},
        // A second value below the first counts as the first.
        {3, 0, {1, 4, 6}},
        {5, 1, {1, 1, 4}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(halfStepState(i, c.first, c.second), c.states[i])
                << "first " << c.first << " second " << c.second << " icon " << i;
    const std::vector<std::string> names = {"1", "2", "3", "4", "5", "6"};
    // States count from 1, so state 6 takes the last of six names and 7 is out of range.
    EXPECT_EQ(pictureNameForState(names, 6), "6");
    EXPECT_ASSERTION(pictureNameForState(names, 7), "((state) >= (1)) && ((state) <= (6))");
}

TEST_F(ElementTest, PickingFindsTheTopmostPickableElement)
{
    Element* group = window->findChild("group", false, false);
    group->setVisible(true);
    layer->fillQueue(nullptr);
    // Off the screen's centre, where the layer's root (1 x 1) would be picked: star_2 over the window.
    const float x = 0.5f + 3.0f / 800.0f, y = 0.5f - 3.0f / 600.0f;
    // The point lies 3 pixels right of and above the centre, inside both star_2 and the window.
    EXPECT_EQ(layer->pickAtScreenPoint(x, y), window) << "a pickable parent shadows its children";
    // Changes to the flags count at the next pick without filling the queue again.
    window->setPickable(false);
    EXPECT_EQ(layer->pickAtScreenPoint(x, y), window->findChild("star_2", true, false))
        << "the group is not pickable, its children are";
    // 30 pixels left of the centre is the middle of star_1.
    const float left = 0.5f - 30.0f / 800.0f;
    EXPECT_EQ(layer->pickAtScreenPoint(left, y), window->findChild("star_1", true, false));
    group->setVisible(false);
    // The window is still not pickable and the root does not reach this point, so nothing remains.
    EXPECT_EQ(layer->pickAtScreenPoint(x, y), nullptr) << "an invisible pane hides its subtree";
}

TEST_F(ElementTest, ChangesThatAlterTheDrawingMarkTheLayer)
{
    Element* star = window->findChild("star_1", true, false);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"visibility", [&] { star->setVisible(false); }},
        {"picture", [&] { toPictureElement(star)->setPicture("star_full"); }},
        {"alpha", [&] { star->setAlpha(0.3f); }},
        {"position", [&] { star->setPosition(Ogre::Vector2(3, 3)); }},
        {"animation frame", [&] { window->playAnimation("a_show", false); }},
    };
    for (const auto& change : changes)
    {
        // Filling the queue clears the mark, so the next mark can only come from the change under
        // test.
        layer->fillQueue(nullptr);
        EXPECT_FALSE(layer->isMarkedForRebuild());
        change.second();
        EXPECT_TRUE(layer->isMarkedForRebuild()) << change.first;
    }

    // Put back where it stands (a bubble following a still cursor), nothing is to be drawn anew.
    layer->fillQueue(nullptr);
    const unsigned long rebuilds = layer->getRebuildCount();
    star->setPosition(Ogre::Vector2(3, 3));
    EXPECT_FALSE(layer->isMarkedForRebuild());
    layer->fillQueue(nullptr);
    EXPECT_EQ(layer->getRebuildCount(), rebuilds);
    star->setPosition(Ogre::Vector2(4, 3));
    layer->fillQueue(nullptr);
    // The rebuild happens while the queue is filled, and once for the one change.
    EXPECT_EQ(layer->getRebuildCount(), rebuilds + 1);
}

TEST_F(ElementTest, NumbersAndSigns)
{
    // Text boxes need no font to hold their text.
    TextElement* text = mPlatform->createTextBox(layer);
    const std::tuple<int, bool, const char*> cases[] = {
        {0, true, "+0"}, {-3, true, "-3"}, {12, true, "+12"}, {12, false, "12"}};
    for (const auto& c : cases)
    {
        // The flag puts a plus before zero and positive numbers; a negative number keeps its own
        // minus.
        setElementNumber(text, std::get<0>(c), std::get<1>(c));
        EXPECT_EQ(text->getText(), std::get<2>(c));
    }
    EXPECT_ASSERTION(setElementNumber(nullptr, 1, false), "pTextElement");
}

// The group itself moves with its stars, while the window and root above it are copied so that it
// keeps its place. Afterwards a search for it in the source finds nothing.
TEST_F(ElementTest, GraftingMovesTheSubtreeUnderCopiesOfItsAncestors)
{
    OgLayer* clone = mPlatform->cloneLayer(layer, "group");
    Element* group = clone->getRoot()->findChild("group", true, false);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getLayer(), clone);
    // The whole subtree has to name its new layer, not just the element that was asked for.
    EXPECT_EQ(group->findChild("star_3", false, false)->getLayer(), clone);
    EXPECT_EQ(group->getParent()->getName(), "window");
    EXPECT_NE(group->getParent(), window) << "the ancestors are copies";
    EXPECT_EQ(clone->getRoot()->getName(), "RootPane");
    EXPECT_FALSE(window->findChild("group", false, false)) << "the subtree left the source";
    EXPECT_TRUE(clone->ownsElement(group));
    EXPECT_FALSE(layer->ownsElement(group));
    EXPECT_EQ(clone->getAtlasNames(), layer->getAtlasNames());

    EXPECT_EQ(OrvalenTest::qorMessage([&] { mPlatform->cloneLayer(layer, "nothing"); }), "Can't find: nothing");
}

// The name is matched in full and with its capitals: "Window_Modal" begins much like "Window_Main"
// but has to stay in the source.
TEST_F(ElementTest, CloningFindsAWindowNamedWithCapitals)
{
    OgLayer* source = build(layout(pane("Null", "Window_Main", 100, 50) + pane("Null", "Window_Modal", 100, 50) +
                                       pane("Null", "Label", 10, 10),
                                   node("Window_Main", node("Label")) + node("Window_Modal")),
                            "capitals.ui");
    OgLayer* clone = mPlatform->cloneLayer(source, "Window_Main");
    Element* main = clone->getRoot()->findChild("Window_Main", false, false);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->findChild("Label", false, false));
    EXPECT_TRUE(source->getRoot()->findChild("Window_Modal", false, false)) << "only the named window moved";
    EXPECT_EQ(clone->getFile(), "capitals.ui") << "a clone names its source's layout in messages";
}
