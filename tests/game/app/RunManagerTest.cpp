#include "game/app/Run.h"
#include "game/app/RunManager.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// A clock that moves only when the test moves it, when it is slept on
/// (one millisecond per sleep), and by a small step per reading, as a
/// spinning wait would see it.
struct FakeClock
{
    double time = 0.0;
    double stepPerRead = 0.0;
    int sleeps = 0;

    Game::FrameClock clock()
    {
        Game::FrameClock clock;
        clock.now = [this] {
            const double now = time;
            time += stepPerRead;
            return now;
        };
        clock.sleepOneMs = [this] {
            ++sleeps;
            time += 0.001;
        };
        return clock;
    }
};

/// Ten days after the clock's origin: a single-precision clock could no
/// longer tell frames apart here.
const double kLongUptime = 10 * 24 * 3600.0;

TEST(RunManagerTimer, SmoothsSteadyFramesFromZeroTowardTheirLength)
{
    FakeClock fake;
    fake.time = kLongUptime;
    Game::RunManager runs(fake.clock());
    EXPECT_FLOAT_EQ(runs.getMinFrameTime(), 1.0f / 31.0f);
    EXPECT_EQ(runs.getFrameTime(), 0.0f);
    runs.setMinFrameTime(0.0f);

    const double frame = 1.0 / 30.0;
    const double expected[] = {0.01, 0.017, 0.0219, 0.02533, 0.027731};
    for (double value : expected)
    {
        fake.time += frame;
        runs.waitForFrame();
        EXPECT_NEAR(runs.getFrameTime(), value, 1e-6);
    }
    for (int i = 0; i < 100; ++i)
    {
        fake.time += frame;
        runs.waitForFrame();
    }
    EXPECT_NEAR(runs.getFrameTime(), frame, 1e-6);
    EXPECT_NEAR(runs.getElapsedTime(), 105 * frame, 1e-6);
    EXPECT_EQ(fake.sleeps, 0);
}

TEST(RunManagerTimer, CountsALongStallAsATenthOfASecond)
{
    FakeClock fake;
    fake.time = kLongUptime;
    Game::RunManager runs(fake.clock());
    runs.setMinFrameTime(0.0f);
    for (int i = 0; i < 3; ++i)
    {
        fake.time += 0.02;
        runs.waitForFrame();
    }
    const float before = runs.getFrameTime();

    fake.time += 0.25;
    runs.waitForFrame();
    EXPECT_NEAR(runs.getFrameTime(), before * 0.7 + 0.03, 1e-6);
    // The stall still counts in full on the application clock.
    EXPECT_NEAR(runs.getElapsedTime(), 0.31, 1e-6);
}

TEST(RunManagerTimer, WaitsOutTheFrameLimitBySleepingThenSpinning)
{
    FakeClock fake;
    fake.time = kLongUptime;
    fake.stepPerRead = 0.00001;
    Game::RunManager runs(fake.clock());
    runs.setMinFrameTime(1.0f / 30.0f);
    runs.waitForFrame();
    const double previous = fake.time;
    const float frameBefore = runs.getFrameTime();
    fake.sleeps = 0;

    fake.time += 0.005; // the frame's own work
    runs.waitForFrame();
    const double waited = fake.time - previous;
    EXPECT_GE(waited, 1.0 / 30.0);
    EXPECT_LT(waited, 1.0 / 30.0 + 0.0002);
    // 28.3 ms were left: slept while more than a millisecond remained.
    EXPECT_GE(fake.sleeps, 27);
    EXPECT_LE(fake.sleeps, 28);
    // The frame counts from the last frame to the end of the wait, sleeps included.
    EXPECT_NEAR(runs.getFrameTime(), frameBefore * 0.7 + waited * 0.3, 1e-6);

    // A frame slower than the limit is not held back at all.
    fake.sleeps = 0;
    fake.time += 0.05;
    runs.waitForFrame();
    EXPECT_EQ(fake.sleeps, 0);
}

TEST(RunManagerTimer, SystemClockIsMonotonicSeconds)
{
    const double first = Game::RunManager::getTime();
    Game::FrameClock::system().sleepOneMs();
    const double second = Game::RunManager::getTime();
    EXPECT_GT(second - first, 0.0009);
    EXPECT_LT(second - first, 1.0);
}

/// A run that writes what happens to it into a shared journal.
class JournalRun : public Game::Run
{
public:
    JournalRun(const std::string& name, std::vector<std::string>& journal, const std::string& tag = "")
        : Run(name, "Section" + name), mJournal(journal), mTag(tag.empty() ? name : tag)
    {
    }
    ~JournalRun() override { mJournal.push_back("destroyed " + mTag); }

    void start() override { mJournal.push_back("start " + mTag); }
    void update(float dt) override { mJournal.push_back("update " + mTag + " " + std::to_string(dt)); }

private:
    std::vector<std::string>& mJournal;
    std::string mTag;
};

TEST(RunRegistry, DefaultTokenChoosesTheDefaultRun)
{
    std::vector<std::string> journal;
    Game::RunManager runs;
    runs.addRun(new JournalRun("game", journal));
    runs.addRun(new JournalRun("quick", journal));
    runs.setDefaultRunName("game");

    runs.setActiveRun("_default");
    ASSERT_NE(runs.getActiveRun(), nullptr);
    EXPECT_EQ(runs.getActiveRun()->getName(), "game");
    EXPECT_EQ(runs.getResourceSection(), "Sectiongame");
    EXPECT_FALSE(runs.isActiveRunHeadless());
    runs.startActiveRun();
    runs.update(0.5f);
    EXPECT_EQ(journal, (std::vector<std::string>{"start game", "update game " + std::to_string(0.5f)}));
}

TEST(RunRegistry, TheGameRunsAreChosenByTheirNames)
{
    const char* const names[] = {"game", "quick"};
    for (const char* name : names)
    {
        Game::RunManager runs;
        runs.addRun(new Game::GameRun());
        runs.addRun(new Game::QuickRun());
        runs.setActiveRun(name);
        ASSERT_NE(runs.getActiveRun(), nullptr) << name;
        EXPECT_EQ(runs.getActiveRun()->getName(), name);
        EXPECT_EQ(runs.getResourceSection(), "") << name;
        EXPECT_FALSE(runs.isActiveRunHeadless()) << name;
    }
}

TEST(RunRegistry, ARunOfTheSameNameReplacesTheEarlierOne)
{
    std::vector<std::string> journal;
    {
        Game::RunManager runs;
        runs.addRun(new JournalRun("game", journal, "first"));
        runs.addRun(new JournalRun("game", journal, "second"));
        EXPECT_EQ(journal, std::vector<std::string>{"destroyed first"});
        runs.setActiveRun("game");
        runs.startActiveRun();
        EXPECT_EQ(journal.back(), "start second");
        journal.clear();
        runs.destroyRuns();
        EXPECT_EQ(journal, std::vector<std::string>{"destroyed second"});
        EXPECT_EQ(runs.getActiveRun(), nullptr);
    }
    EXPECT_EQ(journal.size(), 1u);
}

TEST(RunRegistry, RefusesMisuse)
{
    std::vector<std::string> journal;
    Game::RunManager runs;
    EXPECT_ASSERTION(runs.addRun(nullptr), "run != NULL");
    EXPECT_ASSERTION(runs.update(0.1f), "mActiveRun != NULL");
    EXPECT_ASSERTION(runs.getResourceSection(), "mActiveRun");

    runs.addRun(new JournalRun("game", journal));
    EXPECT_ASSERTION(runs.setActiveRun("nosuchrun"), "false");
    // No default run name has been set yet.
    EXPECT_ASSERTION(runs.setActiveRun("_default"), "false");

    runs.setActiveRun("game");
    EXPECT_ASSERTION(runs.setActiveRun("game"), "mActiveRun == NULL");
}

} // namespace
