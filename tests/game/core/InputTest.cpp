/*
 * Tests a wrapper that receives OIS keyboard, mouse and touch events, turns pointer data into
 * fractions of the screen area and passes the events on to registered listeners. Recorders act as
 * those listeners and write what they hear into one shared journal, so its lines show the order
 * across listeners as well as the content. Helpers send a fixed series of events and build the
 * journal expected from it; the two must list the same events in the same order. Recorders can
 * also run an action in the middle of an event, which is how changes to the listener lists during
 * forwarding are tested.
 */
#include "game/core/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Game::Input;

namespace
{

using Journal = std::vector<std::string>;

/// Hears every device event and writes "<name> <event> <what it got>"; then runs an optional action.
class Recorder : public OIS::KeyListener, public OIS::MouseListener, public OIS::MultiTouchListener
{
public:
    // The journal is held by reference, so it must outlive the recorder; the tests declare it
    // first.
    Recorder(const std::string& name, Journal& journal) : mName(name), mJournal(journal) {}

    bool keyPressed(const OIS::KeyEvent& e) override { return note("keyPressed", &e, e.key); }
    bool keyReleased(const OIS::KeyEvent& e) override { return note("keyReleased", &e, e.key); }
    bool mouseMoved(const OIS::MouseEvent& e) override { return note("mouseMoved", &e, -1); }
    bool mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID id) override { return note("mousePressed", &e, id); }
    bool mouseReleased(const OIS::MouseEvent& e, OIS::MouseButtonID id) override
    {
        return note("mouseReleased", &e, id);
    }
    bool touchMoved(const OIS::MultiTouchEvent& e) override { return note("touchMoved", &e, -1); }
    bool touchPressed(const OIS::MultiTouchEvent& e) override { return note("touchPressed", &e, -1); }
    bool touchReleased(const OIS::MultiTouchEvent& e) override { return note("touchReleased", &e, -1); }
    bool touchCancelled(const OIS::MultiTouchEvent& e) override { return note("touchCancelled", &e, -1); }

    std::function<void()> action;             ///< run after each event
    // Addresses only, for checking identity. An event may be gone by the time a test looks, so
    // they must not be dereferenced.
    std::vector<const OIS::EventArg*> events; ///< the event objects received

private:
    // A negative code means the event has no key or button to report. Button 0 is a real value,
    // the left one, so zero could not serve as the mark.
    bool note(const char* what, const OIS::EventArg* event, int code)
    {
        std::ostringstream line;
        line << mName << ' ' << what;
        if (code >= 0)
            line << ' ' << code;
        // Written before the action runs, so that lines from events injected by the action come
        // after the line of the event that caused them.
        mJournal.push_back(line.str());
        events.push_back(event);
        // Runs a copy, because some actions set this member to nullptr while they run. That would
        // destroy the function being executed along with its captures.
        const std::function<void()> run = action;
        if (run)
            run();
        return false; // the wrapper's answer does not depend on ours
    }

    std::string mName;
    Journal& mJournal;
};

/// A mouse event over a window of the given size.
struct MouseFixture
{
    MouseFixture(int width, int height, int absX, int absY, int relX, int relY)
    {
        state.width = width;
        state.height = height;
        state.X.abs = absX;
        state.Y.abs = absY;
        state.X.rel = relX;
        state.Y.rel = relY;
    }
    // Declared before the event, which is built from it. The event already exists when the
    // constructor body fills in the state, and the tests rely on it showing these later values.
    OIS::MouseState state;
    OIS::MouseEvent event{nullptr, state};
};

/// A touch at a window position.
struct TouchFixture
{
    TouchFixture(int x, int y)
    {
        state.X.abs = x;
        state.Y.abs = y;
    }
    // As with the mouse, the state must come before the event that is built from it.
    OIS::MultiTouchState state;
    OIS::MultiTouchEvent event{nullptr, state};
};

TEST(Input, MouseMotionAndPositionAreFractionsOfTheMouseArea)
{
    struct Case
    {
        const char* what;
        float speed;
        int width, height, absX, absY, relX, relY;
        float relativeX, relativeY, absoluteX, absoluteY;
    };
    // Motion is pixels times speed divided by the size: 64 / 1280 = 0.05. Position is divided by
    // the size less one, so the last pixel gives exactly 1: 1279 / 1279. In a one-pixel area that
    // divisor would be zero, and the expected position is 0.
    const Case cases[] = {
        {"64 pixels right at the right edge", 1.0f, 1280, 720, 1279, 0, 64, 0, 0.05f, 0.0f, 1.0f, 0.0f},
        {"up and left at the bottom edge", 1.0f, 1280, 720, 0, 719, -128, -36, -0.1f, -0.05f, 0.0f, 1.0f},
        {"the speed factor scales the motion only", 0.5f, 1280, 720, 640, 360, 64, 72, 0.025f, 0.05f, 640.0f / 1279.0f,
         360.0f / 719.0f},
        {"the fastest setting", 2.5f, 800, 600, 799, 599, 8, 6, 0.025f, 0.025f, 1.0f, 1.0f},
        {"a one-pixel area stays finite", 1.0f, 1, 1, 0, 0, 1, 1, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Input input;
        input.setMouseSpeed(c.speed);
        MouseFixture mouse(c.width, c.height, c.absX, c.absY, c.relX, c.relY);
        EXPECT_TRUE(input.mouseMoved(mouse.event));
        EXPECT_FLOAT_EQ(input.getRelativeMotion().x, c.relativeX);
        EXPECT_FLOAT_EQ(input.getRelativeMotion().y, c.relativeY);
        EXPECT_FLOAT_EQ(input.getAbsolutePosition().x, c.absoluteX);
        EXPECT_FLOAT_EQ(input.getAbsolutePosition().y, c.absoluteY);
    }
}

TEST(Input, StartsAtFullSpeedWithoutDevices)
{
    Input input;
    EXPECT_FLOAT_EQ(input.getMouseSpeed(), 1.0f);
    EXPECT_EQ(input.getKeyboard(), nullptr);
    EXPECT_EQ(input.getRelativeMotion(), Ogre::Vector2::ZERO);
    EXPECT_EQ(input.getAbsolutePosition(), Ogre::Vector2::ZERO);
    // Must do nothing rather than fail, as must the two switches below.
    input.capture(); // nothing to capture yet
    input.setEnabled(false);
    input.setEnabled(true);
}

TEST(Input, MouseButtonsAndPressesDoNotMoveThePointer)
{
    Input input;
    // Puts the pointer in the far corner first, so that a click event carrying position 0, 0 would
    // show if it were taken over.
    MouseFixture move(1280, 720, 1279, 719, 10, 10);
    input.mouseMoved(move.event);
    MouseFixture click(1280, 720, 0, 0, 0, 0);
    input.mousePressed(click.event, OIS::MB_Left);
    input.mouseReleased(click.event, OIS::MB_Right);
    EXPECT_EQ(input.getAbsolutePosition(), Ogre::Vector2(1.0f, 1.0f));
}

TEST(Input, TouchPositionsAreFractionsOfTheWindow)
{
    Input input;
    input.setMouseSpeed(2.0f); // no effect on touches
    // Touch positions are scaled by this size, while mouse events bring their own width and
    // height.
    input.setWindowSize(1280, 720);

    TouchFixture press(1279, 719);
    EXPECT_TRUE(input.touchPressed(press.event));
    EXPECT_EQ(input.getAbsolutePosition(), Ogre::Vector2(1.0f, 1.0f));
    EXPECT_EQ(input.getRelativeMotion(), Ogre::Vector2::ZERO); // a press leaves the motion alone

    TouchFixture move(0, 0);
    EXPECT_TRUE(input.touchMoved(move.event));
    // Touch motion is the change from the last position, from (1, 1) to (0, 0), not the event's
    // own relative values, which the fixture leaves unset.
    EXPECT_EQ(input.getRelativeMotion(), Ogre::Vector2(-1.0f, -1.0f));
    EXPECT_EQ(input.getAbsolutePosition(), Ogre::Vector2::ZERO);

    TouchFixture moveAgain(1279, 0);
    input.touchMoved(moveAgain.event);
    EXPECT_EQ(input.getRelativeMotion(), Ogre::Vector2(1.0f, 0.0f));

    // Near the middle of the window, so position and motion would both change if a release or a
    // cancel were taken as a move.
    TouchFixture elsewhere(640, 360);
    EXPECT_TRUE(input.touchReleased(elsewhere.event));
    EXPECT_TRUE(input.touchCancelled(elsewhere.event));
    EXPECT_EQ(input.getAbsolutePosition(), Ogre::Vector2(1.0f, 0.0f));
    EXPECT_EQ(input.getRelativeMotion(), Ogre::Vector2(1.0f, 0.0f));
}

/// Sends one event of every kind through the wrapper; every handler must answer true.
void sendEveryEvent(Input& input)
{
    // The order and the codes here must match everyEvent, which spells out the expected lines. The
    // recorders answer false, so a true result shows that the wrapper does not pass on their
    // answer.
    OIS::KeyEvent key(nullptr, OIS::KC_A, 'a');
    MouseFixture mouse(1280, 720, 10, 10, 1, 1);
    TouchFixture touch(5, 5);
    EXPECT_TRUE(input.keyPressed(key));
    EXPECT_TRUE(input.keyReleased(key));
    EXPECT_TRUE(input.mouseMoved(mouse.event));
    EXPECT_TRUE(input.mousePressed(mouse.event, OIS::MB_Left));
    EXPECT_TRUE(input.mouseReleased(mouse.event, OIS::MB_Middle));
    EXPECT_TRUE(input.touchMoved(touch.event));
    EXPECT_TRUE(input.touchPressed(touch.event));
    EXPECT_TRUE(input.touchReleased(touch.event));
    EXPECT_TRUE(input.touchCancelled(touch.event));
}

void addEverywhere(Input& input, Recorder& r)
{
    // The wrapper keeps three separate lists. One recorder can join them all because it implements
    // the three listener interfaces.
    input.addKeyListener(&r);
    input.addMouseListener(&r);
    input.addMultiTouchListener(&r);
}

void removeEverywhere(Input& input, Recorder& r)
{
    input.removeKeyListener(&r);
    input.removeMouseListener(&r);
    input.removeMultiTouchListener(&r);
}

/// What one listener writes for sendEveryEvent.
Journal everyEvent(const std::string& name)
{
    Journal j;
    // The numbers are OIS codes: 30 for the A key, 0 for the left and 2 for the middle mouse
    // button.
    for (const char* line : {"keyPressed 30", "keyReleased 30", "mouseMoved", "mousePressed 0", "mouseReleased 2",
                             "touchMoved", "touchPressed", "touchReleased", "touchCancelled"})
        j.push_back(name + ' ' + line);
    return j;
}

/// Interleaves the journals of listeners that each hear every event in turn.
Journal inTurn(const std::vector<std::string>& names)
{
    std::vector<Journal> each;
    for (const std::string& n : names)
        each.push_back(everyEvent(n));
    const std::size_t events = each.empty() ? 0 : each[0].size();
    Journal j;
    // The outer loop runs over events, since an event goes to all listeners before the next one
    // starts. For a and b this gives a's key press, b's key press, then a's key release. A name
    // given twice appears twice per event.
    for (std::size_t i = 0; i < events; ++i)
        for (const Journal& one : each)
            j.push_back(one[i]);
    return j;
}

TEST(Input, ForwardsEveryEventUnchangedToEveryListenerInOrder)
{
    Journal journal;
    Input input;
    Recorder a("a", journal), b("b", journal);
    addEverywhere(input, a);
    addEverywhere(input, b);

    OIS::KeyEvent key(nullptr, OIS::KC_ESCAPE, 27);
    input.keyPressed(key);
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0], &key); // the same event object, not a copy
    EXPECT_EQ(b.events[0], &key);

    journal.clear();
    sendEveryEvent(input);
    EXPECT_EQ(journal, inTurn({"a", "b"}));
}

TEST(Input, ListenerListsKeepDuplicatesAndRemoveEveryOccurrence)
{
    Journal journal;
    Input input;
    Recorder a("a", journal), b("b", journal);
    addEverywhere(input, a);
    addEverywhere(input, b);
    // Adding a listener again is not ignored: it is called twice per event, in the places where it
    // was added.
    addEverywhere(input, a);
    sendEveryEvent(input);
    EXPECT_EQ(journal, inTurn({"a", "b", "a"}));

    journal.clear();
    // One call per list is enough to drop both entries of a.
    removeEverywhere(input, a);
    sendEveryEvent(input);
    EXPECT_EQ(journal, inTurn({"b"}));

    // Each list is separate: a key listener only is no mouse listener.
    journal.clear();
    removeEverywhere(input, b);
    input.addKeyListener(&a);
    sendEveryEvent(input);
    EXPECT_EQ(journal, (Journal{"a keyPressed 30", "a keyReleased 30"}));
}

TEST(Input, ListenerChangesWhileAnEventIsForwarded)
{
    struct Case
    {
        const char* what;
        // Installs the actions once a, b and c are registered; d is not registered unless an
        // action adds it.
        std::function<void(Input&, Recorder& a, Recorder& b, Recorder& c, Recorder& d)> setUp;
        Journal first;  ///< heard of the first key press
        Journal second; ///< heard of the next one
    };
    const std::vector<Case> cases = {
        {"a listener removing itself: the next one still hears the event",
         [](Input& in, Recorder& a, Recorder&, Recorder&, Recorder&) {
             // Taking out the first entry moves b into its place. A loop that simply stepped to
             // the next position would then skip b.
             a.action = [&in, &a] { in.removeKeyListener(&a); };
         },
         {"a keyPressed 30", "b keyPressed 30", "c keyPressed 30"},
         {"b keyPressed 30", "c keyPressed 30"}},
        {"a listener removing a later one: that one does not hear it",
         [](Input& in, Recorder& a, Recorder&, Recorder& c, Recorder&) {
             // The action runs again on the second press, so removing a listener that is no longer
             // in the list must be harmless.
             a.action = [&in, &c] { in.removeKeyListener(&c); };
         },
         {"a keyPressed 30", "b keyPressed 30"},
         {"a keyPressed 30", "b keyPressed 30"}},
        {"the last listener removing itself",
         [](Input& in, Recorder&, Recorder&, Recorder& c, Recorder&) {
             // The list shrinks while its last entry is being called, so the loop must notice the
             // new end.
             c.action = [&in, &c] { in.removeKeyListener(&c); };
         },
         {"a keyPressed 30", "b keyPressed 30", "c keyPressed 30"},
         {"a keyPressed 30", "b keyPressed 30"}},
        {"a listener added during the event hears it too",
         [](Input& in, Recorder& a, Recorder&, Recorder&, Recorder& d) {
             a.action = [&in, &a, &d] {
                 // Cleared so that the second press does not add d again, which would make d hear
                 // it twice.
                 a.action = nullptr;
                 in.addKeyListener(&d);
             };
         },
         {"a keyPressed 30", "b keyPressed 30", "c keyPressed 30", "d keyPressed 30"},
         {"a keyPressed 30", "b keyPressed 30", "c keyPressed 30", "d keyPressed 30"}},
        {"an event injected from inside a listener is forwarded whole, then the first one goes on",
         [](Input& in, Recorder& a, Recorder& b, Recorder&, Recorder&) {
             b.action = [&in, &a, &b] {
                 // Cleared before the injection; otherwise the injected event would run this
                 // action again, without end.
                 b.action = nullptr;
                 // Shifts b and c forward while b is being called. The injected release must then
                 // reach b and c, and the interrupted press must still go on to c exactly once,
                 // although two loops have run over the changed list.
                 in.removeKeyListener(&a);
                 OIS::KeyEvent injected(nullptr, OIS::KC_B, 'b');
                 in.keyReleased(injected);
             };
         },
         {"a keyPressed 30", "b keyPressed 30", "b keyReleased 48", "c keyReleased 48", "c keyPressed 30"},
         {"b keyPressed 30", "c keyPressed 30"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Journal journal;
        Input input;
        Recorder a("a", journal), b("b", journal), cc("c", journal), d("d", journal);
        input.addKeyListener(&a);
        input.addKeyListener(&b);
        input.addKeyListener(&cc);
        c.setUp(input, a, b, cc, d);
        OIS::KeyEvent key(nullptr, OIS::KC_A, 'a');
        input.keyPressed(key);
        EXPECT_EQ(journal, c.first);
        journal.clear();
        // The second press shows the list as the first one left it.
        input.keyPressed(key);
        EXPECT_EQ(journal, c.second);
    }
}

TEST(Input, MouseAndTouchListenersMayRemoveThemselvesToo)
{
    Journal journal;
    Input input;
    Recorder a("a", journal), b("b", journal);
    addEverywhere(input, a);
    addEverywhere(input, b);
    // Runs on a's first event, a mouse move, and takes a out of all three lists at once. So a
    // hears that one move and no touch, while b still hears all four events.
    a.action = [&input, &a] { removeEverywhere(input, a); };

    MouseFixture mouse(1280, 720, 0, 0, 0, 0);
    TouchFixture touch(0, 0);
    input.mouseMoved(mouse.event);
    input.touchPressed(touch.event);
    input.mouseMoved(mouse.event);
    input.touchPressed(touch.event);
    EXPECT_EQ(journal, (Journal{"a mouseMoved", "b mouseMoved", "b touchPressed", "b mouseMoved", "b touchPressed"}));
}

} // namespace
