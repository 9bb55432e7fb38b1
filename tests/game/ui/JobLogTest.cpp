/*
 * Checks the job log at two levels. The first tests drive the event manager directly, adding
 * events, ageing them by hand and reading back rows and positions. The later ones build the
 * activity on the play fixture and send job events and time through the hub, then look at what a
 * listener was told or which tool switch was requested. Events are kept oldest first while rows
 * are numbered from the newest, so an event's index and its row number usually differ.
 */
#include "game/core/GameplayHub.h"
#include "game/design/GameEnums.h"
#include "game/play/ToolModeType.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/ToolMode.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Game::JobLogEventManager;
using Game::JobLogRow;

/// Keeps every set of rows it is told.
class RowLog : public Game::JobLogNamespace::JobLogListener
{
public:
    // Keeps a copy of each notification, so the size of told counts the calls and back() is the
    // latest state of the log.
    void onJobLogChanged(const std::vector<JobLogRow>& rows) override { told.push_back(rows); }
    std::vector<std::vector<JobLogRow>> told;
};

// Flattens each row to "index text icon", for example "0 e i", so that one comparison covers the
// order, numbering and content of the rows.
std::vector<std::string> texts(const std::vector<JobLogRow>& rows)
{
    std::vector<std::string> out;
    for (const JobLogRow& row : rows)
        out.push_back(std::to_string(row.index) + " " + row.text + " " + row.icon);
    return out;
}

TEST(JobLogEventManager, AnEventStaysUpToTheMaximumAgeAndGoesJustAfterIt)
{
    struct Case
    {
        float age;
        bool kept;
    };
    for (const Case& c : {Case{29.99f, true}, Case{30.0f, true}, Case{30.01f, false}, Case{45.0f, false}})
    {
        // A new manager for each case keeps ages from adding up. Its single event is the newest
        // and ages at the plain rate, so the age passed in is the age reached.
        JobLogEventManager events(30.0f, 4);
        events.add("only", Ogre::Vector2(1, 2), "icon");
        events.age(c.age);
        EXPECT_EQ(events.getEvents().size(), c.kept ? 1u : 0u) << "aged " << c.age;
    }
}

TEST(JobLogEventManager, TheSecondToFourthNewestAgeHalfAgainAsFastAndOnlyFourAreRows)
{
    JobLogEventManager events(30.0f, 4);
    for (const char* text : {"a", "b", "c", "d", "e"})
        events.add(text, Ogre::Vector2::ZERO, "i");
    events.age(2.0f);

    // Oldest first: a is fifth newest, e the newest.
    const float expected[] = {2.0f, 3.0f, 3.0f, 3.0f, 2.0f};
    ASSERT_EQ(events.getEvents().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(events.getEvents()[i].age, expected[i]) << events.getEvents()[i].text;
    // All five events are still held here; the limit of 4 only leaves the oldest, a, out of the
    // rows.
    EXPECT_EQ(texts(events.buildRows(4)), (std::vector<std::string>{"0 e i", "1 d i", "2 c i", "3 b i"}));

    // 20 s more: the fast ones pass 30 s (3 + 30) and go, the newest and the oldest stay (22).
    events.age(20.0f);
    // The oldest keeps its fifth-place rate for the whole step, although the three ahead of it go
    // in the same call. At the faster rate it would reach 2 + 30 = 32 and be dropped too.
    EXPECT_EQ(texts(events.buildRows(4)), (std::vector<std::string>{"0 e i", "1 a i"}));
}

TEST(JobLogEventManager, AnEventPositionIsReadByItsPlaceInTheList)
{
    JobLogEventManager events(30.0f, 4);
    events.add("a", Ogre::Vector2(1, 2), "i");
    events.add("b", Ogre::Vector2(3, 4), "i");
    // The index follows the oldest-first order of getEvents(), so 1 is b, which is row 0 on
    // screen.
    EXPECT_EQ(events.getEventPosition(1), Ogre::Vector2(3, 4));
    // With two events, index 2 is the first one out of range.
    EXPECT_ASSERTION(events.getEventPosition(2), "index < mJobLogEvents.size()");
}

class JobLogActivityTest : public PlayTest::PlayFixture
{
};

/// Keeps the tool switches with their place, and deletes the parameters as the tools would.
class PlaceInterface : public PlayTest::FakeInterface
{
public:
    void setToolMode(int type, int argument, Game::ActivateToolParam* activate,
                     Game::DeactivateToolParam* deactivate) override
    {
        // The cast gives null for a null or different parameter, and the line then holds only the
        // type and argument.
        const auto* place = dynamic_cast<Game::ActivateToolPlaceParam*>(activate);
        std::string line = std::to_string(type) + " " + std::to_string(argument);
        if (place)
            line += " place " + std::to_string(place->mValue) + " " +
                    std::to_string(static_cast<int>(place->mPosition.x)) + "," +
                    std::to_string(static_cast<int>(place->mPosition.y));
        switches.push_back(line);
        // The text is built before this because place points into the same object.
        delete activate;
        delete deactivate;
    }
    std::vector<std::string> switches;
};

TEST_F(JobLogActivityTest, FinishedWorkIsLoggedAgedClearedBySeasonAndLeavesTheHubWithTheActivity)
{
    // Declared outside the inner block so that it outlives the activity and can still be counted
    // afterwards.
    RowLog log;
    {
        Game::JobLogActivity activity(mInterface);
        activity.addJobLogListener(&log);
        mHub.fireJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2(5, 6));
        ASSERT_EQ(log.told.size(), 1u);
        EXPECT_EQ(texts(log.told.back()),
                  (std::vector<std::string>{"0 Finished: " + TextUtils::translate("job/W_HARVEST_BUSH") +
                                            " interface_goalsalert"}));
        // If the key had no translation and came back unchanged, the row check above would pass on
        // the raw key.
        EXPECT_NE(TextUtils::translate("job/W_HARVEST_BUSH"), "job/W_HARVEST_BUSH");

        // The hub's update is what ages the log here; the lone event reaches 31 s and the listener
        // is told of an empty list.
        mHub.updateAnimables(31.0f);
        EXPECT_TRUE(log.told.back().empty());

        mHub.fireJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2(5, 6));
        activity.onSeasonStarted(Game::SeasonInfo());
        EXPECT_TRUE(log.told.back().empty());
        EXPECT_TRUE(activity.getEventManager().getEvents().empty());
    }
    // Gone from the hub: nothing reaches the destroyed activity.
    const std::size_t told = log.told.size();
    mHub.fireJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2::ZERO);
    mHub.updateAnimables(1.0f);
    EXPECT_EQ(log.told.size(), told);
}

TEST_F(JobLogActivityTest, APostedJobSaysItStartedOnlyForTheWorkTypesTheDesignLogs)
{
    RowLog log;
    Game::JobLogActivity activity(mInterface);
    activity.addJobLogListener(&log);
    struct Case
    {
        Game::WorkType workType;
        bool logged;
    };
    // Harvesting bushes and building fields are logged; tending a corral, eating and resting are not.
    for (const Case& c : {Case{Game::W_HARVEST_BUSH, true}, Case{Game::W_BUILD_FIELD, true},
                          Case{Game::W_MAINTAIN_CORRAL, false}, Case{Game::W_EAT, false}, Case{Game::W_REST, false}})
    {
        const std::string name = GameEnums::workTypeName(c.workType);
        // Ties the case table to the loaded design data, so a changed logged flag fails here by
        // name and not in the checks below.
        ASSERT_EQ(mData.getRuleTables().findJobAttributes(c.workType)->logged, c.logged) << name;
        // Events pile up over the loop, so each case compares against the count just before its
        // own post.
        const std::size_t told = log.told.size();
        mHub.fireJobPosted(c.workType, "job/" + name, Ogre::Vector2(7, 8));
        if (!c.logged)
        {
            EXPECT_EQ(log.told.size(), told) << name;
            continue;
        }
        ASSERT_EQ(log.told.size(), told + 1) << name;
        EXPECT_EQ(log.told.back().front().text, "Started: " + TextUtils::translate("job/" + name));
        EXPECT_EQ(log.told.back().front().icon, "interface_familyalert");
        // The newest event is last in the list but first in the rows, hence size() - 1 here beside
        // front() above.
        EXPECT_EQ(activity.getEventPosition(activity.getEventManager().getEvents().size() - 1), Ogre::Vector2(7, 8));
    }
    EXPECT_EQ(activity.getEventManager().getEvents().size(), 2u);

    // A job its owner named apart says its own name: a coop's visit that collects the eggs.
    mHub.fireJobPosted(Game::W_MAINTAIN_COOP, "job/coop_eggs", Ogre::Vector2(1, 2));
    ASSERT_EQ(activity.getEventManager().getEvents().size(), 3u);
    EXPECT_EQ(log.told.back().front().text, "Started: " + TextUtils::translate("job/coop_eggs"));
    // The two texts must differ, or the check above could not tell the posted key from the work
    // type's own name.
    EXPECT_NE(TextUtils::translate("job/coop_eggs"), TextUtils::translate("job/W_MAINTAIN_COOP"));
}

TEST_F(JobLogActivityTest, GoingToAnEventGlidesTheManagersCameraOrActivatesTheManagerTool)
{
    // Stands in for the fixture's interface so that the switches can be read back.
    PlaceInterface ui;
    Game::JobLogActivity activity(ui);
    mHub.fireJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2(1, 2));
    mHub.fireJobFinished(nullptr, Game::W_HARVEST_BUSH, Ogre::Vector2(5, 6));

    // No camera glide is set yet, so the activity falls back to switching tools, with the second
    // event's position as the place.
    activity.goToEvent(1);
    EXPECT_EQ(ui.switches, (std::vector<std::string>{std::to_string(Game::TM_MANAGER) + " 0 place 2 5,6"}));

    std::vector<Ogre::Vector2> glides;
    activity.setCameraGlide([&glides](const Ogre::Vector2& p) { glides.push_back(p); });
    activity.goToEvent(0);
    // Still the one switch from the first call: once a glide is set it replaces the tool switch.
    EXPECT_EQ(ui.switches.size(), 1u);
    EXPECT_EQ(glides, (std::vector<Ogre::Vector2>{Ogre::Vector2(1, 2)}));
}

} // namespace
