/*
 * Checks the order in which the hub updates Animables and tells its listeners, above all when
 * registrations change in the middle of a walk. Probes write what they hear to one shared journal,
 * so a test compares order, time and arguments as a list of strings. A probe can also carry an
 * action that runs after its line is written, and that action is how a test adds, removes, wakes
 * or deletes something while the hub is still walking. Many tests run two frames: the first shows
 * the effect on the running walk, the second what stayed registered.
 */
#include "game/core/Animable.h"
#include "game/core/GameplayHub.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <OgreVector.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::Animable;
using Game::GameplayHub;
using Game::GameplayListener;

namespace
{

using Journal = std::vector<std::string>;

/// An Animable that writes its name and dt to a journal and then runs an optional action.
class Probe : public Animable
{
public:
    Probe(const std::string& name, Journal& journal) : mName(name), mJournal(journal) {}

    void update(float dt) override
    {
        std::ostringstream line;
        // The stream prints floats with six significant digits, so 0.04f scaled by 3 reads "0.12"
        // and 1.0f reads "1". The expected strings depend on this.
        line << mName << ' ' << dt;
        mJournal.push_back(line.str());
        // This has to stay the last step: the action may delete this probe, after which no member
        // may be touched.
        runAction();
    }

    std::function<void()> action; ///< run after each update; may replace itself

private:
    void runAction()
    {
        // A copy is called because the action may set the member to null or delete the probe while
        // it runs. Either would otherwise destroy the callable, and its captures, in mid-call.
        const std::function<void()> run = action;
        if (run)
            run();
    }

    std::string mName;
    // Refers to a journal owned elsewhere, which must outlive the probe.
    Journal& mJournal;
};

// Owns the hub, the journal and the probes. The members are public because the table lambdas below
// reach them through a GameplayHubTest reference, which a derived test class could not do with
// protected ones.
class GameplayHubTest : public ::testing::Test
{
public:
    // Makes a probe the hub does not know yet. The fixture owns it through a unique_ptr, so the
    // returned address stays valid when the vector grows.
    Probe* probe(const std::string& name)
    {
        mProbes.push_back(std::make_unique<Probe>(name, journal));
        return mProbes.back().get();
    }

    /// A probe registered with the hub, behind those registered before it.
    Probe* registered(const std::string& name)
    {
        Probe* made = probe(name);
        hub.addAnimable(made);
        return made;
    }

    /// One frame of dt 1 and what it updated.
    Journal frame()
    {
        // Lines from earlier frames or from setting up are dropped, so the result holds this frame
        // alone.
        journal.clear();
        hub.updateAnimables(1.0f);
        return journal;
    }

    GameplayHub hub;
    Journal journal;
    // Declared after the journal and therefore destroyed before it, since each probe keeps a
    // reference to the journal.
    std::vector<std::unique_ptr<Probe>> mProbes;
};

TEST_F(GameplayHubTest, UpdatesEveryAnimableInRegistrationOrderWithScaledTime)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    hub.addAnimable(a);
    hub.addAnimable(b);
    EXPECT_FLOAT_EQ(hub.getTimeScale(), 1.0f);

    hub.setTimeScale(3.0f);
    // The caller passes unscaled time and the hub multiplies it: 0.04 * 3 = 0.12.
    hub.updateAnimables(0.04f);
    // Stops the test here if lines are missing, as the next two checks index into the journal.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0], "a 0.12");
    EXPECT_EQ(journal[1], "b 0.12");
}

TEST_F(GameplayHubTest, AnimableAddedTwiceIsUpdatedTwiceAndOneRemovalTakesBoth)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    hub.addAnimable(a);
    hub.addAnimable(b);
    // Registration does not filter duplicates: the list is now a, b, a, and each entry gets its
    // own update.
    hub.addAnimable(a);
    EXPECT_EQ(frame(), (Journal{"a 1", "b 1", "a 1"}));

    hub.removeAnimable(a);
    EXPECT_EQ(frame(), (Journal{"b 1"}));
}

TEST_F(GameplayHubTest, ChangesMadeDuringTheWalk)
{
    // Each case starts with a, b and c registered in that order. setUp gives one of them an
    // action, and the two journals are what the next two frames must write.
    struct Case
    {
        const char* what;
        std::function<void(GameplayHubTest&, Probe* a, Probe* b, Probe* c)> setUp;
        Journal firstFrame;
        Journal secondFrame;
    };
    const std::vector<Case> cases = {
        {"an Animable that removes itself is not updated later; the rest of the walk goes on",
         [](GameplayHubTest& t, Probe* a, Probe*, Probe*) { a->action = [&t, a] { t.hub.removeAnimable(a); }; },
         {"a 1", "b 1", "c 1"},
         {"b 1", "c 1"}},
        {"an Animable removed by an earlier one is not updated in the same walk",
         [](GameplayHubTest& t, Probe* a, Probe*, Probe* c) { a->action = [&t, c] { t.hub.removeAnimable(c); }; },
         {"a 1", "b 1"},
         {"a 1", "b 1"}},
        {"an Animable added during the walk is updated in the same walk",
         [](GameplayHubTest& t, Probe* a, Probe*, Probe*) {
             // Made before the frame but not registered, so d can enter the hub only through a's
             // action.
             Probe* d = t.probe("d");
             a->action = [&t, a, d] {
                 t.hub.addAnimable(d);
                 // The action disarms itself; otherwise the second frame would register d again
                 // and update it twice.
                 a->action = nullptr;
             };
         },
         {"a 1", "b 1", "c 1", "d 1"},
         {"a 1", "b 1", "c 1", "d 1"}},
        {"removed and added again during the walk it stays registered, once",
         [](GameplayHubTest& t, Probe* a, Probe* b, Probe*) {
             // The new registration goes to the end instead of reviving the old place. The order
             // a, b, c becomes a, c, b, with a single update for b.
             a->action = [&t, a, b] {
                 t.hub.removeAnimable(b);
                 t.hub.addAnimable(b);
                 a->action = nullptr;
             };
         },
         {"a 1", "c 1", "b 1"},
         {"a 1", "c 1", "b 1"}},
        {"removed during the walk, a doubly registered Animable loses both entries",
         [](GameplayHubTest& t, Probe* a, Probe* b, Probe*) {
             // The list becomes a, b, c, b, and one removal during a's update must take out both
             // later entries.
             t.hub.addAnimable(b);
             // This action stays armed, so in the second frame it removes b once more; removing
             // something unregistered has to do nothing.
             a->action = [&t, b] { t.hub.removeAnimable(b); };
         },
         {"a 1", "c 1"},
         {"a 1", "c 1"}},
        {"clearing the Animables during the walk ends it",
         [](GameplayHubTest& t, Probe*, Probe* b, Probe*) { b->action = [&t] { t.hub.clearAnimables(); }; },
         {"a 1", "b 1"},
         {}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameplayHubTest& t = *this;
        // One fixture serves all the cases, so registrations from the previous case have to go.
        // The old probes stay alive in mProbes until the test ends.
        t.hub.clearAll();
        Probe* a = registered("a");
        Probe* b = registered("b");
        Probe* cc = registered("c");
        c.setUp(t, a, b, cc);
        EXPECT_EQ(frame(), c.firstFrame);
        EXPECT_EQ(frame(), c.secondFrame);
    }
}

TEST_F(GameplayHubTest, SleepingAnimablesKeepTheirPlace)
{
    Probe* a = registered("a");
    Probe* b = registered("b");
    Probe* c = registered("c");
    // Sleeping skips b without unregistering it: its entry remains between a and c, which is what
    // the later frames rely on.
    hub.sleepAnimable(b);
    EXPECT_FALSE(hub.isAnimableAwake(b));
    EXPECT_EQ(frame(), (Journal{"a 1", "c 1"}));

    // Woken by one behind it: updated in this walk, in its place.
    a->action = [this, a, b] {
        // The walk is at a and has not come to b's entry yet, so b still gets its turn in this
        // frame.
        hub.wakeAnimable(b);
        a->action = nullptr;
    };
    EXPECT_EQ(frame(), (Journal{"a 1", "b 1", "c 1"}));

    // Woken by one ahead of it: not in this walk, and in its place in the next.
    hub.sleepAnimable(a);
    // c is last, so the walk has already passed a's entry when a wakes; a has to wait for the next
    // frame.
    c->action = [this, a, c] {
        hub.wakeAnimable(a);
        c->action = nullptr;
    };
    EXPECT_EQ(frame(), (Journal{"b 1", "c 1"}));
    EXPECT_EQ(frame(), (Journal{"a 1", "b 1", "c 1"}));

    // A sleeper that is removed is gone for good; registered again, it is awake at the end.
    hub.sleepAnimable(a);
    hub.removeAnimable(a);
    // Waking something that was removed while asleep must not bring it back into the list.
    hub.wakeAnimable(a);
    EXPECT_EQ(frame(), (Journal{"b 1", "c 1"}));
    hub.addAnimable(a);
    EXPECT_EQ(frame(), (Journal{"b 1", "c 1", "a 1"}));
}

TEST_F(GameplayHubTest, AnimableDeletedByAnotherDuringTheWalkIsNeverReached)
{
    // Owners unregister their Animables before deleting them; under the
    // address sanitiser touching the deleted one would fail the run.
    Probe* a = probe("a");
    // Created with plain new because the action deletes it; a probe owned by the fixture would be
    // deleted a second time.
    auto* doomed = new Probe("doomed", journal);
    hub.addAnimable(a);
    hub.addAnimable(doomed);
    // Captures the pointer variable by reference, so the null set after the deletion is seen when
    // the action runs again in the second frame.
    a->action = [this, &doomed] {
        if (doomed)
        {
            // Must come before the delete, while the hub can still find the entry. The walk has
            // not reached it yet and has to pass it by without using the pointer.
            hub.removeAnimable(doomed);
            delete doomed;
            doomed = nullptr;
        }
    };
    EXPECT_EQ(frame(), (Journal{"a 1"}));
    EXPECT_EQ(frame(), (Journal{"a 1"}));
}

TEST_F(GameplayHubTest, AnimableThatDeletesItselfInItsUpdateIsSafe)
{
    auto* self = new Probe("self", journal);
    Probe* b = probe("b");
    hub.addAnimable(self);
    hub.addAnimable(b);
    // Deleting the probe also destroys its action member, so the running lambda survives only as
    // the local copy in runAction. Once update returns, the hub must not use the pointer again,
    // yet it must still go on to b.
    self->action = [this, self] {
        hub.removeAnimable(self);
        delete self;
    };
    EXPECT_EQ(frame(), (Journal{"self 1", "b 1"}));
    EXPECT_EQ(frame(), (Journal{"b 1"}));
}

TEST_F(GameplayHubTest, WalkThatThrowsLeavesTheHubUsable)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    hub.addAnimable(a);
    hub.addAnimable(b);
    // The removal happens inside the walk and the exception then cuts the walk short. The hub must
    // neither lose the removal nor go on behaving as if a walk were in progress.
    a->action = [this, a] {
        hub.removeAnimable(a);
        throw std::runtime_error("update failed");
    };
    // The exception leaves frame() before it returns, so the line a wrote is never compared, and
    // the next frame clears it.
    EXPECT_THROW(frame(), std::runtime_error);
    // The walk was left: removals are applied and later removals are immediate.
    EXPECT_EQ(frame(), (Journal{"b 1"}));
    // Made outside any walk, so the next frame must already find the hub empty.
    hub.removeAnimable(b);
    EXPECT_EQ(frame(), Journal{});
}

TEST_F(GameplayHubTest, PausedFlagAndTimeScale)
{
    EXPECT_FALSE(hub.isPaused());
    hub.setPaused(true);
    EXPECT_TRUE(hub.isPaused());
    hub.setPaused(false);
    EXPECT_FALSE(hub.isPaused());

    // The paused flag alone does not stop the Animables; those that care read it.
    Probe* a = probe("a");
    hub.addAnimable(a);
    hub.setPaused(true);
    // With the hub paused, a frame of dt 1 still reaches the probe as 1 * 0.5 = 0.5.
    hub.setTimeScale(0.5f);
    EXPECT_EQ(frame(), (Journal{"a 0.5"}));
}

/// A frame listener for both moments writing "<name> pre|post <dt>".
class FrameProbe : public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    FrameProbe(const std::string& name, Journal& journal) : mName(name), mJournal(journal) {}
    void onPreFrame(float dt) override
    {
        note("pre", dt);
        runAction();
    }
    void onPostFrame(float dt) override
    {
        note("post", dt);
        runAction();
    }
    // Runs after either moment, so one action can act during the pre-frame and the post-frame
    // broadcast alike.
    std::function<void()> action;

private:
    void runAction()
    {
        // Copied so that an action replacing the member does not destroy itself while running.
        const std::function<void()> run = action;
        if (run)
            run();
    }
    void note(const char* when, float dt)
    {
        std::ostringstream line;
        line << mName << ' ' << when << ' ' << dt;
        mJournal.push_back(line.str());
    }
    std::string mName;
    Journal& mJournal;
};

TEST_F(GameplayHubTest, FrameListenersHearScaledTimeInOrder)
{
    // a listens only before the frame, c only after it, and b to both, so a mix-up of the two
    // lists would show in the journal.
    FrameProbe a("a", journal), b("b", journal), c("c", journal);
    hub.addPreFrameListener(&a);
    hub.addPreFrameListener(&b);
    hub.addPostFrameListener(&b);
    hub.addPostFrameListener(&c);
    hub.setTimeScale(3.0f);

    hub.firePreFrame(0.04f);
    hub.firePostFrame(0.04f);
    EXPECT_EQ(journal, (Journal{"a pre 0.12", "b pre 0.12", "b post 0.12", "c post 0.12"}));
}

TEST_F(GameplayHubTest, FrameListenerRemovingItselfDoesNotHideTheNextOne)
{
    FrameProbe a("a", journal), b("b", journal), c("c", journal);
    for (FrameProbe* p : {&a, &b, &c})
    {
        hub.addPreFrameListener(p);
        hub.addPostFrameListener(p);
    }
    // a leaves both lists during the first pre-frame broadcast. The post-frame list is not being
    // walked then, so a never writes a post line. In the list being walked, b must still get its
    // turn although the entry in front of it has gone.
    a.action = [this, &a] {
        hub.removePreFrameListener(&a);
        hub.removePostFrameListener(&a);
    };
    hub.firePreFrame(1.0f);
    hub.firePostFrame(1.0f);
    hub.firePreFrame(1.0f);
    EXPECT_EQ(journal, (Journal{"a pre 1", "b pre 1", "c pre 1", "b post 1", "c post 1", "b pre 1", "c pre 1"}));
}

/// Writes every gameplay event it hears as "<name> <event> <arguments>".
class EventProbe : public GameplayListener
{
public:
    EventProbe(const std::string& name, Journal& journal) : mName(name), mJournal(journal) {}

    void onJobFinished(Game::Job* job, int workType, const Ogre::Vector2& p) override
    {
        // Pointers are written as addresses and never followed, which allows the made-up values
        // from fake().
        note() << "onJobFinished " << job << ' ' << workType << ' ' << p.x << ',' << p.y;
        done();
    }
    void onJobPosted(int workType, const std::string& key, const Ogre::Vector2& p) override
    {
        note() << "onJobPosted " << workType << ' ' << key << ' ' << p.x << ',' << p.y;
        done();
    }
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3& p) override
    {
        note() << "onProduced " << product << ' ' << amount << ' ' << p.x << ',' << p.y << ',' << p.z;
        done();
    }
    void onPointsEarned(int points, const Ogre::Vector3& p) override
    {
        note() << "onPointsEarned " << points << ' ' << p.x << ',' << p.y << ',' << p.z;
        done();
    }
    void onCookingFinished(const Game::FoodTypeInfo* food, int portions) override
    {
        note() << "onCookingFinished " << food << ' ' << portions;
        done();
    }
    void onFoodEaten(Game::CharacterTraits* eater, const Game::FoodTypeInfo* food, std::uint8_t amount) override
    {
        // Converted to int because a stream writes an 8-bit integer as a character; the test
        // expects 200 to read "200".
        note() << "onFoodEaten " << eater << ' ' << food << ' ' << int(amount);
        done();
    }
    // The listener gets no job, although fireJobCritical takes one, so the expected line has only
    // the work type and the position.
    void onJobCritical(int workType, const Ogre::Vector2& p) override
    {
        note() << "onJobCritical " << workType << ' ' << p.x << ',' << p.y;
        done();
    }
    void onWorkerAssigned(int kind, Game::TileContent* content, Game::Worker* worker) override
    {
        note() << "onWorkerAssigned " << kind << ' ' << content << ' ' << worker;
        done();
    }
    void onWindowOpened(const std::string& name) override
    {
        note() << "onWindowOpened " << name;
        done();
    }
    void onContentPropertiesChanged(Game::TileContent* content) override
    {
        note() << "onContentPropertiesChanged " << content;
        done();
    }
    void onCorralPopulationChanged(Game::Corral* corral) override
    {
        note() << "onCorralPopulationChanged " << corral;
        done();
    }
    void onAnimalCritical(Game::AnimalTraits* traits) override
    {
        note() << "onAnimalCritical " << traits;
        done();
    }
    void onContentCritical(Game::TileContent* content) override
    {
        note() << "onContentCritical " << content;
        done();
    }
    void onContentStateChanged(Game::TileContent* content) override
    {
        note() << "onContentStateChanged " << content;
        done();
    }
    void onLabourerHired() override
    {
        note() << "onLabourerHired";
        done();
    }

    std::function<void()> action; ///< run after each event; may replace itself

private:
    // Starts a fresh line with the probe's name and returns the stream for the event to append to.
    // done() has to follow, as it moves the text into the journal.
    std::ostringstream& note()
    {
        mLine.str("");
        mLine << mName << ' ';
        return mLine;
    }
    void done()
    {
        // The line is stored before the action runs, because an action that raises another event
        // makes this probe reuse mLine.
        mJournal.push_back(mLine.str());
        const std::function<void()> run = action;
        if (run)
            run();
    }

    std::string mName;
    Journal& mJournal;
    std::ostringstream mLine;
};

/// Pointer values that only serve as recognisable arguments; never dereferenced.
template <class T>
T* fake(std::uintptr_t value)
{
    // The expected strings rely on libstdc++'s way of printing pointers: 0x10 appears as "0x10"
    // and null as plain "0".
    return reinterpret_cast<T*>(value);
}

TEST_F(GameplayHubTest, EveryEventReachesEveryListenerInOrderWithItsArguments)
{
    // Pairs one call on the hub with the text it must produce. The listener's name is left out so
    // that the same text serves both listeners.
    struct Event
    {
        std::function<void(GameplayHub&)> fire;
        std::string heard; ///< what a listener writes, after its name
    };
    const std::vector<Event> events = {
        {[](GameplayHub& h) { h.fireJobFinished(fake<Game::Job>(0x10), 14, Ogre::Vector2(1, 2)); },
         "onJobFinished 0x10 14 1,2"},
        {[](GameplayHub& h) { h.fireJobPosted(20, "job/W_SOW_FIELD", Ogre::Vector2(3, 4)); },
         "onJobPosted 20 job/W_SOW_FIELD 3,4"},
        {[](GameplayHub& h) { h.fireProduced(fake<Game::ContentTypeInfo>(0x20), 35, Ogre::Vector3(1, 2, 3)); },
         "onProduced 0x20 35 1,2,3"},
        {[](GameplayHub& h) { h.firePointsEarned(5, Ogre::Vector3(4, 5, 6)); }, "onPointsEarned 5 4,5,6"},
        {[](GameplayHub& h) { h.fireCookingFinished(fake<Game::FoodTypeInfo>(0x30), 2); }, "onCookingFinished 0x30 2"},
        {[](GameplayHub& h) {
             // 200 does not fit a signed byte, so an amount turned signed on the way would be
             // written as -56.
             h.fireFoodEaten(fake<Game::CharacterTraits>(0x40), fake<Game::FoodTypeInfo>(0x30), 200);
         },
         "onFoodEaten 0x40 0x30 200"},
        {[](GameplayHub& h) { h.fireJobCritical(fake<Game::Job>(0x10), 18, Ogre::Vector2(5, 6)); },
         "onJobCritical 18 5,6"},
        {[](GameplayHub& h) { h.fireWorkerAssigned(7, nullptr, fake<Game::Worker>(0x50)); },
         "onWorkerAssigned 7 0 0x50"},
        {[](GameplayHub& h) { h.fireWindowOpened("goals_window"); }, "onWindowOpened goals_window"},
        {[](GameplayHub& h) { h.fireContentPropertiesChanged(fake<Game::TileContent>(0x60)); },
         "onContentPropertiesChanged 0x60"},
        {[](GameplayHub& h) { h.fireCorralPopulationChanged(fake<Game::Corral>(0x70)); },
         "onCorralPopulationChanged 0x70"},
        {[](GameplayHub& h) { h.fireAnimalCritical(fake<Game::AnimalTraits>(0x80)); }, "onAnimalCritical 0x80"},
        {[](GameplayHub& h) { h.fireContentCritical(fake<Game::TileContent>(0x60)); }, "onContentCritical 0x60"},
        {[](GameplayHub& h) { h.fireContentStateChanged(fake<Game::TileContent>(0x60)); },
         "onContentStateChanged 0x60"},
        {[](GameplayHub& h) { h.fireLabourerHired(); }, "onLabourerHired"},
    };

    // Raised with nobody listening, the events go nowhere.
    for (const Event& e : events)
        e.fire(hub);

    // Two listeners are enough to show both that an event is passed on and that registration order
    // is kept.
    EventProbe first("first", journal), second("second", journal);
    hub.addGameplayListener(&first);
    hub.addGameplayListener(&second);
    for (const Event& e : events)
    {
        SCOPED_TRACE(e.heard);
        journal.clear();
        e.fire(hub);
        EXPECT_EQ(journal, (Journal{"first " + e.heard, "second " + e.heard}));
    }
}

TEST_F(GameplayHubTest, NoPointsAreNoEventAndACriticalJobMustBeGiven)
{
    EventProbe listener("l", journal);
    hub.addGameplayListener(&listener);
    struct Case
    {
        int points;
        Journal heard;
    };
    // Only zero is held back. A negative amount is an event like any other, as the row for -2
    // shows.
    const Case cases[] = {
        {0, {}},
        {1, {"l onPointsEarned 1 1,2,3"}},
        {-2, {"l onPointsEarned -2 1,2,3"}},
    };
    for (const Case& c : cases)
    {
        journal.clear();
        hub.firePointsEarned(c.points, Ogre::Vector3(1, 2, 3));
        EXPECT_EQ(journal, c.heard) << c.points;
    }

    journal.clear();
    EXPECT_ASSERTION(hub.fireJobCritical(nullptr, 18, Ogre::Vector2::ZERO), "job != NULL");
    // An empty journal shows that the missing job is caught before any listener is told.
    EXPECT_EQ(journal, Journal());
}

/// A listener that hears only what it overrides.
class PointsOnly : public GameplayListener
{
public:
    // The other events fall through to the base class, whose versions need no override and leave
    // the total alone.
    void onPointsEarned(int points, const Ogre::Vector3&) override { total += points; }
    int total = 0;
};

TEST_F(GameplayHubTest, ListenerHearsOnlyWhatItOverrides)
{
    PointsOnly points;
    hub.addGameplayListener(&points);
    hub.fireLabourerHired();
    hub.fireWindowOpened("x");
    hub.firePointsEarned(4, Ogre::Vector3::ZERO);
    hub.firePointsEarned(3, Ogre::Vector3::ZERO);
    // The two unrelated events add nothing, and 4 + 3 = 7.
    EXPECT_EQ(points.total, 7);
}

TEST_F(GameplayHubTest, ListenerChangesDuringABroadcast)
{
    // a, b and c are registered when setUp runs, while d is only handed over for a case to add.
    // The same event is raised twice and each journal is compared on its own.
    struct Case
    {
        const char* what;
        std::function<void(GameplayHub&, EventProbe& a, EventProbe& b, EventProbe& c, EventProbe& d)> setUp;
        Journal firstBroadcast;
        Journal secondBroadcast;
    };
    const std::vector<Case> cases = {
        {"a listener removing itself: the others still hear it",
         [](GameplayHub& h, EventProbe& a, EventProbe&, EventProbe&, EventProbe&) {
             a.action = [&h, &a] { h.removeGameplayListener(&a); };
         },
         {"a onLabourerHired", "b onLabourerHired", "c onLabourerHired"},
         {"b onLabourerHired", "c onLabourerHired"}},
        {"a listener removing a later one: that one no longer hears it",
         [](GameplayHub& h, EventProbe& a, EventProbe&, EventProbe& c, EventProbe&) {
             // The action stays armed, so the second broadcast asks to remove c again, which must
             // have no effect.
             a.action = [&h, &c] { h.removeGameplayListener(&c); };
         },
         {"a onLabourerHired", "b onLabourerHired"},
         {"a onLabourerHired", "b onLabourerHired"}},
        {"a listener added during the broadcast hears it too",
         [](GameplayHub& h, EventProbe& a, EventProbe&, EventProbe&, EventProbe& d) {
             // d joins behind c, where the walk has yet to arrive. Clearing the action keeps the
             // second broadcast from adding d twice.
             a.action = [&h, &a, &d] {
                 h.addGameplayListener(&d);
                 a.action = nullptr;
             };
         },
         {"a onLabourerHired", "b onLabourerHired", "c onLabourerHired", "d onLabourerHired"},
         {"a onLabourerHired", "b onLabourerHired", "c onLabourerHired", "d onLabourerHired"}},
        {"a listener raising another event inside its own: nested broadcasts, then the outer goes on",
         [](GameplayHub& h, EventProbe& a, EventProbe& b, EventProbe&, EventProbe&) {
             b.action = [&h, &a, &b] {
                 // Cleared before the nested event is raised, because b hears that event too and
                 // would otherwise run the action again from inside itself.
                 b.action = nullptr;
                 // a has already been told when it is removed, with the outer walk standing at b.
                 // The nested walk then tells b and c, and the outer one must still go on to c,
                 // neither skipping it nor telling b again.
                 h.removeGameplayListener(&a);
                 h.fireWindowOpened("w");
             };
         },
         {"a onLabourerHired", "b onLabourerHired", "b onWindowOpened w", "c onWindowOpened w", "c onLabourerHired"},
         {"b onLabourerHired", "c onLabourerHired"}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hub.clearAll();
        // These probes live for one pass of the loop, so the clearAll at its end has to make the
        // hub forget them before they are destroyed.
        EventProbe a("a", journal), b("b", journal), cc("c", journal), d("d", journal);
        hub.addGameplayListener(&a);
        hub.addGameplayListener(&b);
        hub.addGameplayListener(&cc);
        c.setUp(hub, a, b, cc, d);
        // The text of the journal is shared by all cases and has to be empty before each broadcast
        // that is compared.
        journal.clear();
        hub.fireLabourerHired();
        EXPECT_EQ(journal, c.firstBroadcast);
        journal.clear();
        hub.fireLabourerHired();
        EXPECT_EQ(journal, c.secondBroadcast);
        hub.clearAll();
    }
}

TEST_F(GameplayHubTest, ClearingAnimablesKeepsListenersAndClearingAllForgetsEverything)
{
    Probe* a = probe("a");
    FrameProbe frames("f", journal);
    EventProbe events("e", journal);
    hub.addAnimable(a);
    hub.addPreFrameListener(&frames);
    hub.addPostFrameListener(&frames);
    hub.addGameplayListener(&events);

    // The expected lines below lack a but still hold both frame moments and the gameplay event, so
    // only the Animables were dropped.
    hub.clearAnimables();
    journal.clear();
    hub.updateAnimables(1.0f);
    hub.firePreFrame(1.0f);
    hub.firePostFrame(1.0f);
    hub.fireLabourerHired();
    EXPECT_EQ(journal, (Journal{"f pre 1", "f post 1", "e onLabourerHired"}));

    // Registered again so that clearAll has an Animable to forget besides the listeners.
    hub.addAnimable(a);
    hub.clearAll();
    journal.clear();
    hub.updateAnimables(1.0f);
    hub.firePreFrame(1.0f);
    hub.firePostFrame(1.0f);
    hub.fireLabourerHired();
    // All four calls were made and nothing was written, so neither an Animable nor a listener of
    // any kind is left.
    EXPECT_EQ(journal, Journal{});
}

} // namespace
