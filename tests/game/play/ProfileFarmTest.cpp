// A real farm through the profile: the year-end save goes into the scenario's
// progress row, survives a process killed in the middle of it, and finishing
// scores the farm.

#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "qor/QorLog.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/play/ProfileFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace PlayTest
{
namespace
{

class ProfileFarm : public FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        mDir = OrvalenTest::makeTempDir("profile_farm");
        mDbPath = mDir + "/profiles.db";
        mpManager.reset(new Game::ProfileManager);
        mpManager->connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
        mpProfile = mpManager->createProfile("farmer");
        mpManager->setActiveProfile(mpProfile);
        mpProfile->startScenario(1);
    }
    void TearDown() override
    {
        mpManager.reset();
        FarmScene::TearDown();
    }

    std::string mDir;
    std::string mDbPath;
    std::unique_ptr<Game::ProfileManager> mpManager;
    Game::Profile* mpProfile = nullptr;
};

TEST_F(ProfileFarm, TheSavedFarmGoesIntoItsProgressRow)
{
    Game::Farm& farm = build("greenvale_1");
    std::ostringstream direct;
    farm.save(direct);

    mpProfile->markSaving();
    ASSERT_TRUE(mpProfile->saveFarm(farm));
    EXPECT_FALSE(mpProfile->isSaving());
    EXPECT_TRUE(mpProfile->getRecentProgress()->mHasSave);
    const std::vector<std::string> rows = ProfileTest::queryRows(mDbPath, "SELECT serialized FROM progress");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], direct.str());
}

/// Whether a write transaction stands open on the database: its rollback journal holds something.
bool journalHolds(const std::string& dbPath)
{
    std::ifstream journal(dbPath + "-journal", std::ios::binary | std::ios::ate);
    return journal && journal.tellg() > 0;
}

/** A child process that saves, stopped and looked at while it stands still:
    what the parent sees then is what a kill at that moment leaves. The child
    writes a byte to the pipe after each save it finishes. */
class SavingChild
{
public:
    SavingChild(pid_t pid, int reports) : mPid(pid), mReports(reports) {}
    ~SavingChild()
    {
        if (mPid > 0)
        {
            ::kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        close(mReports);
    }
    /// Stops it where it stands; false when it ended instead.
    bool stop()
    {
        ::kill(mPid, SIGSTOP);
        int status = 0;
        if (waitpid(mPid, &status, WUNTRACED) != mPid || !WIFSTOPPED(status))
        {
            mPid = 0;
            return false;
        }
        char bytes[256];
        ssize_t got = 0;
        while ((got = read(mReports, bytes, sizeof bytes)) > 0)
            mFinished += static_cast<int>(got);
        return true;
    }
    void resume() const { ::kill(mPid, SIGCONT); }
    /// Kills it while it stands stopped; its wait status.
    int kill()
    {
        ::kill(mPid, SIGKILL);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = 0;
        return status;
    }
    /// Saves it had finished when it was last stopped.
    int finished() const { return mFinished; }

private:
    pid_t mPid;
    int mReports; ///< the pipe's end the parent reads, not blocking
    int mFinished = 0;
};

/** Kills a process in the middle of its saves of the bundled scenario's
    farm, again and again: the database must stay whole and hold one
    complete save, which loads into the scenario's farm, with the progress
    row and the profile row of the same save. Each save of a child names its
    generation in the farm's cash and the profile's online key; the next
    child goes on saving the farm just loaded. Where a kill falls is chosen
    by what the child has done, never by the clock: after a few finished
    saves, every other kill while a save's transaction stands open, the
    others between two saves. The parent stops the child, looks, and kills
    it or lets it go on, so a busy machine changes how long the test takes,
    never where its kills fall. */
TEST_F(ProfileFarm, AKilledSaveLeavesTheOldOrTheNewSaveThatLoads)
{
    const int kKills = 16;
    const int kMostSavesBefore = 3;
    // A kill waits that many further saves at the most for its moment; a save spends most of its time inside.
    const int kMostMissedSaves = 500;
    const int kOldCash = 4321;
    const int kFirstGenerationCash = 100000;
    Game::Farm* farm = &build("greenvale_1");
    mpBuilder->startUp();
    farm->getState()->setCash(kOldCash);
    ASSERT_TRUE(mpProfile->saveFarm(*farm));
    mpManager.reset();

    std::mt19937 random(20261215u);
    std::uniform_int_distribution<int> savesBefore(0, kMostSavesBefore);
    std::uniform_int_distribution<int> pauseUs(0, 500);
    int lastGeneration = -1;
    int advanced = 0;
    int interrupted = 0;
    int nextGeneration = 0;
    for (int kill = 0; kill < kKills; ++kill)
    {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const bool insideWanted = kill % 2 == 0;
        const int savesWanted = savesBefore(random);
        const int firstGeneration = nextGeneration;
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        ASSERT_EQ(fcntl(reports[0], F_SETFL, O_NONBLOCK), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(reports[0]);
            try
            {
                Game::ProfileManager manager;
                manager.connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
                Game::Profile* farmer = manager.getProfiles().front().get();
                manager.setActiveProfile(farmer);
                for (int generation = firstGeneration;; ++generation)
                {
                    farmer->setLiveKey("save " + std::to_string(generation));
                    farm->getState()->setCash(kFirstGenerationCash + generation);
                    if (!farmer->saveFarm(*farm))
                        _exit(2);
                    if (write(reports[1], "s", 1) != 1)
                        _exit(4);
                }
            }
            catch (...)
            {
            }
            _exit(3);
        }
        close(reports[1]);
        SavingChild child(pid, reports[0]);
        bool inside = false;
        for (;;)
        {
            ASSERT_TRUE(child.stop()) << "the saving process ended by itself";
            inside = journalHolds(mDbPath);
            if (child.finished() >= savesWanted && inside == insideWanted)
                break;
            ASSERT_LE(child.finished(), savesWanted + kMostMissedSaves)
                << "no stop came " << (insideWanted ? "inside" : "between") << " its saves";
            child.resume();
            // Where in a save the next look falls; how long the pause really takes changes nothing that is checked.
            usleep(static_cast<useconds_t>(pauseUs(random)));
        }
        const int finished = child.finished();
        const int status = child.kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself with " << WEXITSTATUS(status);
        if (inside)
            ++interrupted; // killed inside a transaction
        ASSERT_EQ(journalHolds(mDbPath), inside);

        mpManager.reset(new Game::ProfileManager);
        mpManager->connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
        ASSERT_EQ(ProfileTest::queryRows(mDbPath, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        ASSERT_EQ(mpManager->getProfiles().size(), 1u);
        mpProfile = mpManager->getProfiles().front().get();
        mpManager->setActiveProfile(mpProfile);
        ASSERT_NE(mpProfile->findProgress(1), nullptr);
        EXPECT_TRUE(mpProfile->findProgress(1)->mHasSave);
        const std::vector<std::string> saves = ProfileTest::queryRows(mDbPath, "SELECT serialized FROM progress");
        ASSERT_EQ(saves.size(), 1u);

        farm = &freshFarm("greenvale_1");
        std::istringstream in(saves[0]);
        ASSERT_NO_THROW(farm->load(in)) << "the save is whole";
        const int cash = farm->getState()->getCash();
        int generation = -1;
        if (cash == kOldCash)
            EXPECT_EQ(mpProfile->getLiveKey(), "");
        else
        {
            generation = cash - kFirstGenerationCash;
            ASSERT_GE(generation, 0) << "cash " << cash;
            EXPECT_EQ(mpProfile->getLiveKey(), "save " + std::to_string(generation))
                << "the progress row and the profile row are of one save";
        }
        EXPECT_GE(generation, lastGeneration) << "an older save came back";
        if (finished > 0)
        {
            EXPECT_GE(generation, firstGeneration + finished - 1) << "a finished save was lost";
        }
        // The save under way when it was stopped may have come in: it had committed and not yet said so.
        EXPECT_LE(generation, firstGeneration + finished) << "a save came back that had not begun";
        if (generation > lastGeneration)
            ++advanced;
        lastGeneration = generation;
        nextGeneration = std::max(nextGeneration, generation + 1) + 1000;
        mpManager.reset();
    }
    EXPECT_GT(advanced, 0) << "no save finished before its process was killed";
    EXPECT_EQ(interrupted, kKills / 2) << "every other kill comes inside a save";
}

TEST_F(ProfileFarm, FinishingBeforeAnyYearEndScoresTheFarmNow)
{
    Game::Farm& farm = build("greenvale_1");
    mpBuilder->startUp();
    farm.getState()->setHouseLevel(2);
    ASSERT_TRUE(farm.getState()->getFarmValues().empty());
    const int now = farm.computeFarmValue();
    ASSERT_GT(now, 0);
    mpProfile->finishScenario(&farm, true);
    EXPECT_EQ(mpProfile->getRecentProgress()->mMaxScore, now);
    EXPECT_EQ(mpProfile->getRecentProgress()->mCompleted, farm.getState()->isPrimaryGoalCompleted());
    EXPECT_EQ(mpProfile->getRecentProgress()->mTrophy, farm.getState()->isTrophyGoalCompleted());
    EXPECT_EQ(ProfileTest::queryRows(mDbPath, "SELECT max_score FROM progress"),
              (std::vector<std::string>{std::to_string(now)}));
}

} // namespace
} // namespace PlayTest
