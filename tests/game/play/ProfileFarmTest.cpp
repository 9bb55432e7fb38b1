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

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

/** Kills a process in the middle of its saves of the bundled scenario's
    farm, again and again at random moments: the database must stay whole
    and hold one complete save, which loads into the scenario's farm, with
    the progress row and the profile row of the same save. Each save of a
    child names its generation in the farm's cash and the profile's online
    key; the next child goes on saving the farm just loaded. */
TEST_F(ProfileFarm, AKilledSaveLeavesTheOldOrTheNewSaveThatLoads)
{
    const int kKills = 16;
    const int kLongestWaitUs = 250000;
    const int kOldCash = 4321;
    const int kFirstGenerationCash = 100000;
    Game::Farm* farm = &build("greenvale_1");
    mpBuilder->startUp();
    farm->getState()->setCash(kOldCash);
    // The waits reach over a child's connection and a few of its saves, however busy the machine is now.
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ASSERT_TRUE(mpProfile->saveFarm(*farm));
    mpManager.reset(new Game::ProfileManager);
    mpManager->connect(mDbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
    const long long tookUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    mpManager.reset();
    const int longestWaitUs = static_cast<int>(std::max<long long>(kLongestWaitUs, 4 * tookUs));

    std::mt19937 random(20261215u);
    int lastGeneration = -1;
    int advanced = 0;
    int interrupted = 0;
    int nextGeneration = 0;
    for (int kill = 0; kill < kKills; ++kill)
    {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int firstGeneration = nextGeneration;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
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
                }
            }
            catch (...)
            {
            }
            _exit(3);
        }
        std::uniform_int_distribution<int> wait(0, longestWaitUs);
        usleep(static_cast<useconds_t>(wait(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself with " << WEXITSTATUS(status);
        std::ifstream journal(mDbPath + "-journal", std::ios::binary | std::ios::ate);
        if (journal && journal.tellg() > 0)
            ++interrupted; // killed inside a transaction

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
        if (generation > lastGeneration)
            ++advanced;
        lastGeneration = generation;
        nextGeneration = std::max(nextGeneration, generation + 1) + 1000;
        mpManager.reset();
    }
    EXPECT_GT(advanced, 0) << "no save finished before its process was killed: the waits (up to " << longestWaitUs
                           << " us) are too short";
    EXPECT_GT(interrupted, 0) << "no kill came inside a save: the test shows nothing";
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
