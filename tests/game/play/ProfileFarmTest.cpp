// A real farm through the profile: the year-end save goes into the scenario's
// progress row, and finishing scores the farm.

#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "qor/QorLog.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/play/ProfileFixture.h"

#include <gtest/gtest.h>

#include <memory>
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
