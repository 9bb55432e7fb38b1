/*
 * Exercises windows, buttons, tabs, sliders, text edits and hint bubbles against small layouts
 * built from strings, and checks what each reported, showed or animated. The WidgetTest fixture
 * puts two windows of the same make side by side and hands them to the platform's widget manager.
 * Tests then send mouse events to the manager in normalised screen coordinates, or call a control
 * directly. Results are read from the controls' own state and from string logs kept by the windows
 * and one event listener. After showing or hiding something, a test settles the layer before it
 * moves the pointer, so that animations have ended and panes are placed.
 */
#include "game/core/GameplayHub.h"
#include "gui/Control.h"
#include "gui/Hint.h"
#include "gui/OgPane.h"
#include "gui/Widget.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VelGui;
using namespace GuiTest;

namespace
{
// Shared by buttons and tabs; tests tell a control's state by which of these names is playing.
const std::string kButtonAnims = anim("a_idle", "30 40 1") + anim("a_mouseover", "40 45 1") +
                                 anim("a_hover", "45 50 1") + anim("a_mouseout", "50 55 1");

// Both buttons sit at the same place, so tests can see which of two overlapping controls wins and
// swap them by visibility. With the window at x -200 they lie at layer x -250, while the tabs lie
// at -200 and -150, 30 above the centre.
std::string window(const std::string& name, float x)
{
    return pane("Picture", name, 200, 100, x, 0,
                picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
           pane("Picture", name + "_btn_a", 40, 20, -50, 0, picture("button") + userData(kButtonAnims)) +
           pane("Picture", name + "_btn_b", 40, 20, -50, 0, picture("button") + userData(kButtonAnims)) +
           pane("Picture", name + "_btntab_1", 40, 20, 0, 30, picture("tab") + userData(kButtonAnims)) +
           pane("Picture", name + "_btntab_2", 40, 20, 50, 30, picture("tab") + userData(kButtonAnims)) +
           pane("Null", name + "_area", 40, 20, 50, -30) + pane("TextBox", name + "_value", 40, 20, 0, -30);
}

// Repeats the pane names of window() as a tree, the controls being direct children of the window;
// the names in both have to stay in step.
std::string windowTree(const std::string& name)
{
    return node(name, node(name + "_btn_a") + node(name + "_btn_b") + node(name + "_btntab_1") +
                          node(name + "_btntab_2") + node(name + "_area") + node(name + "_value"));
}

/// A screen point of a layer point on the 800 x 600 layouts.
float sx(float x)
{
    // The layer's origin is the screen centre: x -250 gives -0.3125 + 0.5 = 0.1875.
    return x / 800.0f + 0.5f;
}
float sy(float y)
{
    // Layer y grows upwards but screen y grows downwards, hence the subtraction: y 30 gives 0.45
    // and y -250 gives about 0.917.
    return 0.5f - y / 600.0f;
}

/// A window with its controls and a log of what it was told.
class TestWindow : public Widget
{
public:
    explicit TestWindow(const std::string& name) : mName(name) {}

    // The tags are what the click log shows, so "click 2" means the _btn_b button. The control
    // pointers below stay null until this has run.
    void onCreate() override
    {
        a = Game::createButton(this, mName + "_btn_a", 1);
        b = Game::createButton(this, mName + "_btn_b", 2);
        tab1 = Game::createTab(this, mName + "_btntab_1", 3);
        tab2 = Game::createTab(this, mName + "_btntab_2", 4);
        area = Game::createTouchableArea(this, mName + "_area", 5);
    }
    void onControlClicked(Control* control) override { log.push_back("click " + std::to_string(control->getTag())); }
    void onMouseEnter() override { log.push_back("enter"); }
    void onMouseLeave() override { log.push_back("leave"); }
    void onShown() override { log.push_back("shown"); }
    void onHidden() override { log.push_back("hidden"); }
    void onOpen() override { log.push_back("open"); }
    void onClose() override { log.push_back("close"); }

    std::string mName;
    std::vector<std::string> log;
    Game::Button* a = nullptr;
    Game::Button* b = nullptr;
    Game::Tab* tab1 = nullptr;
    Game::Tab* tab2 = nullptr;
    Game::TouchableArea* area = nullptr;
};

// One log serves both windows, so it also records the order of events between them.
struct Events : WidgetEventListener
{
    std::vector<std::string> log;
    void onWidgetOpened(Widget* w) override { log.push_back("opened " + w->getName()); }
    void onWidgetClosed(Widget* w) override { log.push_back("closed " + w->getName()); }
    void onModalBegin() override { log.push_back("modal begin"); }
    void onModalEnd() override { log.push_back("modal end"); }
};

// Stands for an activity whose lifetime belongs to the test: a window may refer to it but must not
// delete it, so it can live on the stack.
struct KeptActivity : UIActivity
{
    bool isWidgetOwned() const override { return false; }
};

class WidgetTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the platform and the layout builder come from it.
        GuiFixture::SetUp();
        // The windows are 400 apart and 200 wide, so no point falls in both.
        layer = build(layout(window("left", -200) + window("right", 200), windowTree("left") + windowTree("right")));
        left = new TestWindow("left");
        right = new TestWindow("right");
        // Deleting the platform deletes the windows added here, so no test deletes them itself.
        manager().addWidget(left);
        manager().addWidget(right);
        left->setRootElement(layer->getRoot()->findChild("left", false, false));
        right->setRootElement(layer->getRoot()->findChild("right", false, false));
        manager().addEventListener(&events);
    }

    WidgetManager& manager() { return mPlatform->getWidgetManager(); }
    /// Lets every running animation end and the layer place its panes.
    void settle()
    {
        // The update comes first because a hide that ends in it makes its window invisible, and
        // the panes are then placed in that final state.
        layer->update(5.0f);
        layer->fillQueue(nullptr);
    }

    OgLayer* layer = nullptr;
    TestWindow* left = nullptr;
    TestWindow* right = nullptr;
    Events events;
};
}

TEST_F(WidgetTest, ModalWindowsNestAndTakeTheInput)
{
    // Two modal shows stack up, left below and right on top. The listener hears of the first show
    // and the last hide, so two shows and two completed hides leave just two entries.
    left->show(true);
    right->show(true);
    EXPECT_EQ(events.log, std::vector<std::string>{"modal begin"}) << "a nested modal show fires nothing";
    EXPECT_EQ(manager().getExclusiveTop(), right);
    settle();

    // The pointer is over the left window's buttons, which are shown but lie beneath the top of
    // the modal stack.
    manager().onMouseMoved(sx(-250), sy(0));
    manager().onMousePressed();
    EXPECT_FALSE(left->a->isHovered()) << "only the top modal window hears the mouse";
    EXPECT_EQ(std::count(left->log.begin(), left->log.end(), "click 1"), 0);

    // Modal windows have to go in the reverse order of their showing. The refused hide leaves left
    // on the stack, which is why it is the top again once right has gone.
    EXPECT_ASSERTION(left->hide(true), "mExclusiveStack.top() == w");
    right->hide(true);
    EXPECT_EQ(manager().getExclusiveTop(), left);
    left->hide(true);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(events.log, (std::vector<std::string>{"modal begin", "modal end"}));
    EXPECT_FALSE(manager().hasExclusive());
}

TEST_F(WidgetTest, WithoutAModalWindowEveryShownWindowHearsTheInput)
{
    left->show(false);
    right->show(false);
    settle();
    // Both buttons share this point; a comes first in the tree and in onCreate, and it alone takes
    // the hover.
    manager().onMouseMoved(sx(-250), sy(0));
    EXPECT_TRUE(left->a->isHovered()) << "the first of two overlapping controls";
    EXPECT_FALSE(left->b->isHovered());
    EXPECT_EQ(left->log.back(), "enter");
    // One press both delivers the click and gives the control the focus.
    manager().onMousePressed();
    EXPECT_EQ(left->log.back(), "click 1");
    EXPECT_TRUE(left->a->isFocused());

    right->hide(true);
    settle();
    manager().onMouseMoved(sx(250), sy(0));
    EXPECT_FALSE(right->a->isHovered()) << "a hidden window hears nothing";
    EXPECT_EQ(left->log.back(), "leave");
}

TEST_F(WidgetTest, APressGoesToTheControlUnderThePointerNowThoughThePointerStoodStill)
{
    // The year's statistics show "next year" where "next" was: the click on it once went to the hidden "next".
    left->show(false);
    right->show(false);
    // With b out of the way the move below can only find a.
    left->b->getRoot()->setVisible(false);
    settle();
    manager().onMouseMoved(sx(-250), sy(0));
    ASSERT_TRUE(left->a->isHovered());
    // The swap happens without a mouse move, so the press has to look up the control under the
    // pointer again and not rely on the hover left by the last move.
    left->a->getRoot()->setVisible(false);
    left->b->getRoot()->setVisible(true);
    settle();
    manager().onMousePressed();
    EXPECT_EQ(left->log.back(), "click 2");
    EXPECT_FALSE(left->a->isHovered());
    EXPECT_TRUE(left->b->isHovered());

    // A window shown under the still pointer takes the press too.
    right->hide(false);
    settle();
    // Layer x 150 is the right window's 200 less the button's 50; the window is still hidden when
    // the pointer arrives there.
    manager().onMouseMoved(sx(150), sy(0));
    right->show(false);
    settle();
    manager().onMousePressed();
    EXPECT_EQ(right->log.back(), "click 1");
}

TEST_F(WidgetTest, DisabledControlsTakeNoClickButTheFocusStillMoves)
{
    left->show(false);
    settle();
    // Gives the press a focus to take away: it lands on a disabled control, so afterwards the
    // window has no focused control at all.
    left->setFocusedControl(left->tab1);
    left->a->setEnabled(false);
    manager().onMouseMoved(sx(-250), sy(0));
    // Taken after the move, because the move itself can log "enter".
    const std::size_t before = left->log.size();
    manager().onMousePressed();
    EXPECT_EQ(left->log.size(), before) << "no click";
    EXPECT_FALSE(left->tab1->isFocused());
    EXPECT_EQ(left->getFocusedControl(), nullptr);
}

TEST_F(WidgetTest, ShowingAgainReplaysTheShowOnlyWhileHiding)
{
    left->show(false);
    settle();
    left->show(false);
    EXPECT_FALSE(left->getRootElement()->getCurrentAnimation()) << "a fully shown window plays nothing";
    // From here the hide is cut short: the show that follows must start a_show while a_hide is
    // still playing. The later hide is left to run out, since the root turns invisible when a_hide
    // ends.
    left->hide(false);
    EXPECT_TRUE(isElementAnimationPlaying(left->getRootElement(), "a_hide"));
    left->show(false);
    EXPECT_TRUE(isElementAnimationPlaying(left->getRootElement(), "a_show"));
    left->hide(true);
    settle();
    EXPECT_FALSE(left->getRootElement()->isVisible()) << "gone when a_hide ended";
}

TEST_F(WidgetTest, OpeningAndClosingHandOverTheActivity)
{
    // A plain UIActivity counts as owned by the window, so it has to come from new. Closing
    // deletes it, and the pointer must not be followed after that.
    UIActivity* owned = new UIActivity();
    left->open(owned, false);
    EXPECT_EQ(left->getActivity(), owned);
    EXPECT_EQ(events.log.back(), "opened left");
    // A window holding an owned activity takes no other one until it is closed. The refused open
    // leaves the window open with the first activity, so the close below still reports.
    KeptActivity refused;
    EXPECT_ASSERTION(left->open(&refused, false), "!mpUIActivity->isWidgetOwned()");
    left->close();
    EXPECT_EQ(events.log.back(), "closed left");
    EXPECT_EQ(left->getActivity(), nullptr) << "an owned activity is deleted";

    KeptActivity kept;
    KeptActivity other;
    // Closing does not drop an activity the window does not own. The next open may therefore find
    // one still held, and replaces it where an owned one would trip the assertion.
    left->open(&kept, true);
    left->close();
    EXPECT_EQ(left->getActivity(), &kept) << "a kept activity stays referenced";
    left->open(&other, false);
    EXPECT_EQ(left->getActivity(), &other);
    // This is how the owner of a kept activity makes the windows forget it, for instance before it
    // is destroyed.
    manager().detachActivity(&other);
    EXPECT_EQ(left->getActivity(), nullptr);
    EXPECT_ASSERTION(left->getActivitySecure<KeptActivity>(), "!\"getActivitySecure\"");
}

TEST_F(WidgetTest, TabsSelectByDisablingThemselves)
{
    left->show(false);
    settle();
    // Disabled by hand so that the tab's click has something to enable again.
    left->a->setEnabled(false);
    left->tab1->onClicked();
    EXPECT_FALSE(left->tab1->isEnabled());
    EXPECT_TRUE(left->a->isEnabled()) << "clicking a tab re-enables every other control";
    EXPECT_TRUE(isElementAnimationPlaying(left->tab1->getRoot(), "a_hover"));
    // An unselected tab would switch to a_mouseover here, as tab2 does below.
    left->tab1->setHovered(true);
    EXPECT_TRUE(isElementAnimationPlaying(left->tab1->getRoot(), "a_hover")) << "a selected tab ignores hover";
    left->tab2->setHovered(true);
    EXPECT_TRUE(isElementAnimationPlaying(left->tab2->getRoot(), "a_mouseover"));
}

TEST_F(WidgetTest, ButtonsCycleTheirAnimations)
{
    left->show(false);
    settle();
    Element* root = left->a->getRoot();
    left->a->setHovered(true);
    EXPECT_TRUE(isElementAnimationPlaying(root, "a_mouseover"));
    // One step ends a_mouseover and starts a_hover within the same update, so there is no frame
    // between them without an animation.
    layer->update(1.0f);
    EXPECT_TRUE(isElementAnimationPlaying(root, "a_hover")) << "mouse-over hands over to hover";
    left->a->setHovered(false);
    EXPECT_TRUE(isElementAnimationPlaying(root, "a_mouseout"));
    layer->update(1.0f);
    EXPECT_TRUE(isElementAnimationPlaying(root, "a_idle"));
    // Disabling stops whatever is playing and shows the state by half opacity instead.
    left->a->setEnabled(false);
    EXPECT_FALSE(root->getCurrentAnimation());
    EXPECT_FLOAT_EQ(root->getPane()->getAlpha(), 0.5f);
    EXPECT_TRUE(Game::isDownButton(left->a));
}

TEST_F(WidgetTest, SlidersDimTheirButtonsAndValue)
{
    // The slider is built on the panes of the fixture's two buttons, yet has button objects of its
    // own: they carry the slider's tag 9, not 1 and 2.
    Game::Slider* slider = Game::createSlider(left, "left_value", "left_btn_a", "left_btn_b", 9);
    // The slider takes no hit even at the screen centre; its two buttons are separate controls.
    EXPECT_FALSE(slider->hitTest(0.5f, 0.5f));
    slider->setEnabled(false);
    EXPECT_FALSE(slider->getFirstButton()->isEnabled());
    EXPECT_FALSE(slider->getSecondButton()->isEnabled());
    EXPECT_EQ(slider->getFirstButton()->getTag(), 9);
    slider->setValueText("7");
    EXPECT_EQ(toTextElement(left->getRootElement()->findChild("left_value", true, false))->getText(), "7");
}

TEST_F(WidgetTest, MissingTabsAndAreasThrow)
{
    // A missing tab or area throws with the name in the message, while a missing button trips an
    // assertion.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { Game::createTab(left, "no_tab", 1); }), "Can't find: no_tab");
    EXPECT_EQ(OrvalenTest::qorMessage([&] { Game::createTouchableArea(left, "left_tab_1_x", 1); }),
              "Can't find: left_tab_1_x");
    EXPECT_ASSERTION(Game::createButton(left, "no_button", 1), "pResult");
}

namespace
{
// The fixture is itself the listener, so an edit given this pointer reports straight into the two
// fields below.
struct EditFixture : WidgetTest, EditListener
{
    void onTextChanged(Edit*) override { ++changes; }
    void onTextConfirmed(Edit* edit) override { confirmed.push_back(edit->getText()); }
    int changes = 0;
    std::vector<std::string> confirmed;
};
}

TEST_F(EditFixture, EditTakesPrintableCharactersOfAnyScriptAndBackspace)
{
    Game::GameplayHub hub;
    Edit* edit = new Edit();
    left->addControl(edit);
    edit->setBackground(left->getRootElement());
    edit->setTextElement(left->getRootElement()->findChild("left_value", true, false));
    edit->setListener(this);
    // The rows build on each other: each starts from the text the row before left, and the change
    // count runs from the start of the test.
    struct Case
    {
        int key;
        // A Unicode code point, not a byte. The control characters 9, 13, 127 and 0x85, the
        // surrogate 0xD800 and 0x110000, one past the last code point, leave text and count alone.
        unsigned int text;
        // The text is kept as UTF-8: 0xE9 adds the two bytes c3 a9, and one backspace takes both
        // away again. A backspace on empty text still counts as a change, which takes the count
        // from 8 to 9.
        const char* after;
        int changes;
    } cases[] = {
        {30, 'a', "a", 1},
        {31, 'Z', "aZ", 2},
        {15, 9, "aZ", 2},
        {0, 13, "aZ", 2},
        {0, 127, "aZ", 2},
        {0, 0x85, "aZ", 2},
        {0, 0xD800, "aZ", 2},
        {0, 0x110000, "aZ", 2},
        // A player's name is not only ASCII.
        {0, 0xE9, "aZ\xc3\xa9", 3},
        {0, 0x416, "aZ\xc3\xa9\xd0\x96", 4},
        {14, 8, "aZ\xc3\xa9", 5},
        {14, 8, "aZ", 6},
        {14, 8, "a", 7},
        {14, 8, "", 8},
        {14, 8, "", 9},
    };
    for (const Case& c : cases)
    {
        KeyEvent event;
        event.key = c.key;
        event.text = c.text;
        edit->onKeyPressed(event);
        EXPECT_EQ(edit->getText(), c.after) << c.key;
        EXPECT_EQ(changes, c.changes) << c.key;
    }
    // Character 13 arrived with key 0, so the character alone does not confirm.
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(EditFixture, EnterOfEitherKeyConfirmsTheTextAsItStands)
{
    Game::GameplayHub hub;
    Edit* edit = new Edit();
    left->addControl(edit);
    edit->setTextElement(left->getRootElement()->findChild("left_value", true, false));
    edit->setListener(this);
    // Pairs of key code and character. Codes 28 and 156 are the two Enter keys; each confirms the
    // whole text so far and leaves it in place for further typing.
    const std::pair<int, unsigned int> keys[] = {{30, 'a'}, {28, 13}, {48, 'b'}, {156, 13}};
    for (const auto& key : keys)
    {
        KeyEvent event;
        event.key = key.first;
        event.text = key.second;
        edit->onKeyPressed(event);
    }
    EXPECT_EQ(edit->getText(), "ab");
    EXPECT_EQ(changes, 2) << "Enter is no change of the text";
    EXPECT_EQ(confirmed, (std::vector<std::string>{"a", "ab"}));
}

TEST_F(EditFixture, CaretBlinksWhileFocusedAndTheHubForgetsADeletedEdit)
{
    // The hub drives the caret, and as a local it outlives the platform deleted below.
    Game::GameplayHub hub;
    Edit* edit = new Edit();
    left->addControl(edit);
    edit->setTextElement(left->getRootElement()->findChild("left_value", true, false));
    TextElement* text = toTextElement(left->getRootElement()->findChild("left_value", true, false));
    edit->setFocused(true);
    EXPECT_TRUE(text->isCaretVisible());
    // Time adds up over the steps to 0.6, 0.8, 1.1 and 1.3: the caret goes out between the first
    // two and comes back between the last two.
    const std::pair<float, bool> steps[] = {{0.6f, true}, {0.2f, false}, {0.3f, false}, {0.2f, true}};
    for (const auto& step : steps)
    {
        hub.updateAnimables(step.first);
        EXPECT_EQ(text->isCaretVisible(), step.second);
    }
    // The window goes while the edit is focused: the hub must not keep it.
    delete mPlatform.release();
    // Would reach the deleted edit if the hub still had it registered.
    hub.updateAnimables(1.0f);
}

TEST_F(WidgetTest, AModalWindowShownAgainLeavesTheStackWhenItGoes)
{
    KeptActivity first;
    KeptActivity second;
    // Each case shows the window twice but hides it once. A second stack entry would leave the
    // manager modal after the hide, with input still held back from the other window.
    const struct
    {
        const char* what;
        std::function<void()> show;
        std::function<void()> hide;
    } cases[] = {
        {"opened again with an activity it does not own",
         [&] {
             left->open(&first, true);
             left->open(&second, true);
         },
         [&] { left->close(); }},
        {"shown modal twice",
         [&] {
             left->show(true);
             left->show(true);
         },
         [&] { left->hide(true); }},
        {"shown modal, then shown plain",
         [&] {
             // A plain show does not take a window off the modal stack; only the hide does.
             left->show(true);
             left->show(false);
         },
         [&] { left->hide(true); }},
    };
    for (const auto& c : cases)
    {
        // Cleared so that the counts below belong to this case alone.
        events.log.clear();
        c.show();
        EXPECT_EQ(manager().getExclusiveTop(), left) << c.what;
        c.hide();
        EXPECT_FALSE(manager().hasExclusive()) << c.what;
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "modal begin"), 1) << c.what;
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "modal end"), 1) << c.what;

        // The window that went takes no input any more: the other one hears the mouse.
        right->show(false);
        settle();
        manager().onMouseMoved(sx(150), sy(0));
        EXPECT_TRUE(right->a->isHovered()) << c.what;
        // Moves the pointer off both windows, so the next case's hover has to come from its own
        // move.
        manager().onMouseMoved(sx(0), sy(290));
        right->hide(true);
        settle();
    }
}

namespace
{
/// An activity that outlives no window call after it was retired, as a tool's that went first.
struct RetiredActivity : UIActivity
{
    // The count shows whether a window still asks an activity about its ownership after its owner
    // is done with it.
    bool isWidgetOwned() const override
    {
        if (retired)
            ++callsAfterRetirement;
        return false;
    }
    bool retired = false;
    // Mutable because the counting happens in a const method.
    mutable int callsAfterRetirement = 0;
};
}

TEST_F(WidgetTest, AWindowNeverCallsAnActivityItDoesNotOwnAfterHandingItBack)
{
    RetiredActivity tool;
    // After these four calls both windows are closed but still hold the tool's activity, which
    // gives two ways to touch it later: replacing it and deleting the window.
    left->open(&tool, false);
    left->close();
    right->open(&tool, false);
    right->close();
    tool.retired = true;

    KeptActivity next;
    // Replacing has to work without asking the old activity whether it was owned.
    left->open(&next, false);
    EXPECT_EQ(left->getActivity(), &next) << "the held kept activity is replaced";
    left->close();
    // Deleting the platform deletes the widgets; the right one still holds the tool's activity.
    delete mPlatform.release();
    EXPECT_EQ(tool.callsAfterRetirement, 0);
}

namespace
{
struct PlainWindow : Widget
{
    void onCreate() override {}
};

struct PlainBubble : HintBubble
{
    void onCreate() override {}
};
}

TEST_F(WidgetTest, WindowAndBubbleRootsWithoutShowAndHideAreRefused)
{
    // The root bare lacks both animations and is reported for a_show; half has a_show, so the
    // check gets as far as a_hide.
    OgLayer* roots = build(
        layout(pane("Null", "bare", 10, 10) + pane("Null", "half", 10, 10, 0, 0, userData(anim("a_show", "0 10 1"))),
               node("bare") + node("half")),
        "roots.ui");
    const std::pair<const char*, const char*> cases[] = {
        {"bare", "Layout roots.ui: the window root bare has no animation \"a_show\""},
        {"half", "Layout roots.ui: the window root half has no animation \"a_hide\""},
    };
    for (const auto& c : cases)
    {
        Element* root = roots->getRoot()->findChild(c.first, false, false);
        PlainWindow window;
        EXPECT_EQ(OrvalenTest::qorMessage([&] { window.setRootElement(root); }), c.second);
        PlainBubble bubble;
        EXPECT_EQ(OrvalenTest::qorMessage([&] { bubble.setRootElement(root); }), c.second);
        // The window and bubble are locals that die with each round, so a listener left on the
        // root would dangle.
        EXPECT_FALSE(root->getAnimListener()) << "nothing was bound";
    }
}

namespace
{
struct WorldThing : HintProvider
{
    // Picks the bubble by the name of its root element.
    std::string getBubbleName() const override { return "hint_text"; }
};
}

TEST_F(WidgetTest, NoHintStaysOnceItsWindowHidesOrAModalWindowComesOverIt)
{
    OgLayer* bubbles = build(
        layout(pane("Null", "hint_text", 200, 60, 0, 0, userData(anim("a_show", "0 5 1") + anim("a_hide", "5 10 1"))),
               node("hint_text")),
        "bubbles.ui");
    HintManager& hints = mPlatform->getHintManager();
    // The map pairs a control's name with its hint text.
    hints.setHintMaps(parseHintMap("left_btn_a hint/close", "map.txt"));
    PlainBubble* bubble = new PlainBubble();
    bubble->setRootElement(bubbles->getRoot()->findChild("hint_text", false, false));
    hints.addBubble(bubble);
    WorldThing thing;
    const struct
    {
        const char* what;
        bool entity; ///< the hint is a world thing's, else the left window's button's
        std::function<void()> then;
        bool atOnce; ///< the bubble goes without fading: it would fade over the modal window
    } cases[] = {
        {"the button's window closes", false, [&] { left->hide(true); }, false},
        // The goals button's hint once stayed over the title of the goals window its click opened.
        {"the button is clicked", false, [&] { manager().onMousePressed(); }, false},
        {"a modal window opens over the button's", false, [&] { right->show(true); }, true},
        {"a modal window opens over the world", true, [&] { right->show(true); }, true},
        {"a modal window opens while the hint fades out", false,
         [&] {
             hints.cancelHint(GUI_HINT_CONTROL);
             right->show(true);
         },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        left->show(false);
        settle();
        manager().onMouseMoved(sx(-250), sy(0));
        ASSERT_TRUE(left->a->isHovered());
        if (c.entity)
        {
            // The pointer is on the button, so its own hint request has to go before the world
            // thing's can be the one tested.
            hints.cancelHint(GUI_HINT_CONTROL);
            hints.requestBubble(&thing, GUI_HINT_ENTITY);
        }
        // Long enough for a requested hint to come up.
        hints.update(1.1f);
        ASSERT_EQ(hints.getActiveBubble(), bubble);
        c.then();
        EXPECT_FALSE(hints.getActiveBubble());
        EXPECT_FALSE(hints.getPendingProvider());
        // A fading bubble stays visible while a_hide plays; one removed at once is invisible and
        // plays nothing.
        EXPECT_EQ(bubble->getRootElement()->isVisible(), !c.atOnce);
        EXPECT_EQ(isElementAnimationPlaying(bubble->getRootElement(), "a_hide"), !c.atOnce);
        // After a click alone the pointer is still on a shown button, so the hover rightly stays.
        if (std::string(c.what) != "the button is clicked")
        {
            EXPECT_FALSE(left->a->isHovered()) << "the button no longer has the mouse";
        }
        // Waits as long as it took the hint to appear, to catch a request made anew by the button.
        hints.update(1.1f);
        EXPECT_FALSE(hints.getActiveBubble()) << "nothing comes back";
        // The right window goes first because it may be the modal top; the checks are there
        // because some cases never show it and one has already hidden left.
        if (right->isShown())
            right->hide(false);
        if (left->isShown())
            left->hide(false);
    }
}

TEST_F(WidgetTest, AChosenTabSaysItsHintAsTheOthersDo)
{
    // The plan tool's field button said nothing while it was the chosen kind: a chosen tab is disabled. A
    // control's hint goes by a name with "btn" in it, as the game's buttons and tabs have.
    OgLayer* bubbles = build(
        layout(pane("Null", "hint_text", 200, 60, 0, 0, userData(anim("a_show", "0 5 1") + anim("a_hide", "5 10 1"))),
               node("hint_text")),
        "bubbles.ui");
    HintManager& hints = mPlatform->getHintManager();
    hints.setHintMaps(parseHintMap("left_btntab_1 hint/chosen left_btntab_2 hint/other", "map.txt"));
    PlainBubble* bubble = new PlainBubble();
    bubble->setRootElement(bubbles->getRoot()->findChild("hint_text", false, false));
    hints.addBubble(bubble);
    left->show(false);
    settle();
    // Clicking selects the tab by disabling it, which must not stop it from being hovered below.
    left->tab1->onClicked();
    ASSERT_FALSE(left->tab1->isEnabled());
    const struct
    {
        float x;
        Game::Tab* tab;
        const char* text;
    } cases[] = {{-200, left->tab1, "hint/chosen"}, {-150, left->tab2, "hint/other"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        manager().onMouseMoved(sx(c.x), sy(30));
        ASSERT_TRUE(c.tab->isHovered());
        hints.update(1.1f);
        EXPECT_EQ(hints.getActiveBubble(), bubble);
        EXPECT_EQ(hints.getTextHint().getText(), c.text);
        // This point is outside both windows, so the tab loses the pointer with no other control
        // taking it.
        manager().onMouseMoved(sx(0), sy(-250));
        EXPECT_FALSE(c.tab->isHovered());
        hints.update(1.1f);
        EXPECT_FALSE(hints.getActiveBubble()) << "the hint goes with the pointer";
    }
    EXPECT_TRUE(isElementAnimationPlaying(left->tab1->getRoot(), "a_hover")) << "the chosen tab keeps its look";
}
