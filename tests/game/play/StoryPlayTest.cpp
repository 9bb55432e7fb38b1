// Every bundled story played to its primary goal by a stand-in player on the
// headless engine: the farm built from its bundled files and run by the
// game's scenario executor, season after season, as FarmYear runs one year.
//
// The stand-in does what the story teaches and only what a player does
// through the interface: at the start of a season it raises the house, plans
// the story's fields, patches and coops on free tiles of the open areas where
// the plan tool would let it, and buys the coops their flocks; the fields and
// patches get the story's crops when they wait for one; at meal time it
// orders a meal and carries the plates out. It sends nobody anywhere: the
// family and the hired hands take up the posted work by themselves once they
// have idled the story's idle-work delay, as they do in the game. It keeps a
// reserve of cash for seeds and meals.
//
// A story whose primary goal the stand-in does not reach within the story's
// years fails; a reached one prints its margin, the seasons left over and,
// for a valuation, the value above the goal.

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/content/Area.h"
#include "game/content/PlanTileSet.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/ScenarioGoal.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/support/FarmHands.h"

#include <algorithm>
#include <iostream>
#include <list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace PlayTest
{

namespace StandIn
{

/// Fixed steps of one frame: the play state at fast-forward speed.
const int kStepsPerFrame = 3;
/// The crops and flocks are looked at this often, in frames.
const int kChooseEveryFrames = 8;
/// Cash the stand-in keeps back from its plans for seeds and meals.
const int kCashReserve = 500;

/// What the stand-in does on a story's farm.
struct Story
{
    const char* scenario;
    const char* fieldCrop; ///< sown on every field that waits for a crop, or null
    const char* patchCrop; ///< sown on every patch that waits for a crop, or null
    const char* flock;     ///< bought for every coop, or null
    int houseLevel;        ///< the house is raised up to this level
    int fields;            ///< two-tile fields planned besides the story's own
    int patches;           ///< one-tile patches planned besides the story's own
    int coops;             ///< coops planned
    float idleWorkDelay;   ///< seconds a worker idles before he takes up work, as the play state sets it
};

const Story kStories[] = {
    // The first story teaches planning and the house: the house raised once and two more wheat fields.
    {"greenvale_1", "wheat", "carrot", nullptr, 1, 2, 0, 0, 60.0f},
    // The vegetable garden: potatoes on the open area's free tiles.
    {"greenvale_2", "barley", "potato", nullptr, 0, 0, 4, 0, 3.0f},
    // Eggs for the market: coops of white hens from the first spring on, and no crops to keep the hands from them.
    {"greenvale_3", nullptr, nullptr, "hen_white", 0, 0, 0, 3, 3.0f},
};

/// The story's name in the test's output.
void PrintTo(const Story& story, std::ostream* out)
{
    *out << story.scenario;
}

/// The eggs the coops gave: one produce event of the flock's item an egg.
class EggCount : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int, const Ogre::Vector3&) override
    {
        eggs += product && flock && product->name == flock ? 1 : 0;
    }
    void onJobFinished(Game::Job*, int workType, const Ogre::Vector2&) override
    {
        visits += workType == Game::W_MAINTAIN_COOP ? 1 : 0;
    }
    int visits = 0; ///< the coops' visits finished
    const char* flock = nullptr;
    int eggs = 0;
};

} // namespace StandIn

using StandIn::Story;

class StoryPlay : public ExecutorScene, public ::testing::WithParamInterface<Story>
{
protected:
    void SetUp() override
    {
        ExecutorScene::SetUp();
        Game::GameplayHub::single().addGameplayListener(&mEggs);
    }
    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&mEggs);
        ExecutorScene::TearDown();
    }

    /// The field blocks sown (three rows of eight a field) and the vegetables planted on the farm this spring.
    static void countSown(const Game::Farm& farm, int& fieldBlocks, int& fieldBlocksPlanned, int& plants)
    {
        fieldBlocks = fieldBlocksPlanned = plants = 0;
        for (const Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            const Game::TileContent* content = plan->getContent();
            if (!content || !content->isOperational())
                continue;
            const Game::TileContentProperties* crop = content->getProperties();
            if (plan->getType() == Game::TC_FIELD)
            {
                fieldBlocksPlanned += 24;
                fieldBlocks += crop ? crop->mAmount : 0;
            }
            else if (plan->getType() == Game::TC_PATCH)
            {
                plants += crop ? crop->mAmount : 0;
            }
        }
    }

    Game::Farm& startStory(const Story& story)
    {
        QOR::seedRandom(35);
        Game::Farm& farm = startFarm(story.scenario);
        const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            worker->getCharacter()->setPosition(door);
        mMeals.setMeal(Game::GameDesignData::single().getFoodType("porridge"));
        mEggs.flock = story.flock;
        farm.getState()->setIdleWorkDelay(story.idleWorkDelay);
        farm.getState()->startSession();
        return farm;
    }

    /// What the plan tool asks of a plan: free tiles of a valid shape, cash, and no plan cut off from the house.
    bool tryPlan(Game::Farm& farm, const std::vector<Game::Tile*>& tiles, Game::TileContentType type)
    {
        Game::ScenarioState& state = *farm.getState();
        const int price = static_cast<int>(tiles.size()) * Game::PlanTileSet::getTilePrice(type);
        if (!Game::TileContentPlan::areTilesFree(tiles) || state.getCash() - price < StandIn::kCashReserve)
            return false;
        if (!Game::TileContentPlan::isPerTileType(type) && !Game::TileContentPlan::isValidShape(tiles, type))
            return false;
        std::vector<Game::TilePlanChange> changes;
        int number = 1;
        for (Game::Tile* tile : tiles)
            changes.push_back(Game::TilePlanChange{
                tile, Game::RoadPlan{nullptr, Game::TileContentPlan::isPerTileType(type) ? number++ : 1}});
        const Ogre::Vector3 from = farm.getBuilding()->getLineupNode()->_getDerivedPosition();
        if (!tiles.front()
                 ->getFieldSet()
                 ->findCutOffTiles(changes, farm.getTerrain()->getNavGraph(), Ogre::Vector2(from.x, from.z))
                 .empty())
            return false;
        state.spendCash(price, Game::ScenarioState::OK_INVESTMENT);
        farm.getTileContentManager()->createPlans(tiles, type, nullptr, false);
        // Leaving the plan tool opens the roads of the new plans.
        farm.getTerrain()->refreshRoads();
        return true;
    }

    /// Plans up to that many contents of the type on free tiles of the open areas; how many it planned.
    int planContents(Game::Farm& farm, Game::TileContentType type, int wanted, int tilesEach)
    {
        int planned = 0;
        for (const std::unique_ptr<Game::Area>& area : farm.getAreaManager()->getAreas())
        {
            const Game::FieldSet* set = area->getFieldSet();
            if (!area->isUnlocked() || !set || !set->isClean())
                continue;
            for (Game::Tile* tile : set->getTiles())
            {
                if (planned == wanted)
                    return planned;
                std::vector<std::vector<Game::Tile*>> shapes;
                if (tilesEach == 1)
                    shapes.push_back({tile});
                else
                    for (Game::Tile* next : set->getTiles())
                        if ((next->getX() == tile->getX() && next->getY() == tile->getY() + 1) ||
                            (next->getX() == tile->getX() + 1 && next->getY() == tile->getY()))
                            shapes.push_back({tile, next});
                for (const std::vector<Game::Tile*>& shape : shapes)
                    if (tryPlan(farm, shape, type))
                    {
                        ++planned;
                        break;
                    }
            }
        }
        return planned;
    }

    int countPlans(const Game::Farm& farm, Game::TileContentType type) const
    {
        int count = 0;
        for (const Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
            count += plan->getType() == type ? 1 : 0;
        return count;
    }

    /// The season's investments: the house, then the story's contents while the cash lasts.
    void invest(Game::Farm& farm, const Story& story)
    {
        Game::ScenarioState& state = *farm.getState();
        Game::Building& house = *farm.getBuilding();
        const int nextLevel = state.getHouseLevel() + 1;
        if (nextLevel <= story.houseLevel && !house.isUpgrading() &&
            !(house.getWorkplace() && house.getWorkplace()->getJob()))
        {
            const int price = farm.getScenario().getHouseUpgradePrice(nextLevel);
            if (state.getCash() - price >= StandIn::kCashReserve)
            {
                state.spendCash(price, Game::ScenarioState::OK_INVESTMENT);
                house.upgrade(nextLevel);
            }
        }
        mFields += planContents(farm, Game::TC_FIELD, story.fields - mFields, 2);
        mPatches += planContents(farm, Game::TC_PATCH, story.patches - mPatches, 1);
        planContents(farm, Game::TC_COOP, story.coops - countPlans(farm, Game::TC_COOP), 1);
    }

    /// Crops for the fields and patches that wait for one, flocks for the coops; the flocks are paid for.
    void chooseProperties(Game::Farm& farm, const Story& story)
    {
        for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            Game::TileContent* content = plan->getContent();
            if (!content || !content->needsPropertiesChoice())
                continue;
            const char* item = plan->getType() == Game::TC_FIELD   ? story.fieldCrop
                               : plan->getType() == Game::TC_PATCH ? story.patchCrop
                               : plan->getType() == Game::TC_COOP  ? story.flock
                                                                   : nullptr;
            if (!item)
                continue;
            const Game::ContentTypeInfo* info = Game::GameDesignData::single().getContentType(item);
            if (plan->getType() == Game::TC_COOP && farm.getState()->getCash() < info->price)
                continue;
            Game::TileContentProperties* choice = new Game::TileContentProperties;
            choice->setItem(info);
            content->setProperties(choice);
            if (plan->getType() == Game::TC_COOP)
                farm.getState()->payForContent(info, 1);
        }
    }

    /** Plays the running season to its end, frame by frame; false when it
        did not end within the limit. */
    bool playSeason(Game::Farm& farm, const Story& story)
    {
        Game::ScenarioState& state = *farm.getState();
        mMeals.newSeason();
        const int season = state.getSeasonsPassed();
        const auto ended = [&] { return state.getSeasonsPassed() != season || state.isSeasonEnding(); };
        const int maxFrames = static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) /
                                  StandIn::kStepsPerFrame +
                              100;
        for (int frame = 0; frame < maxFrames && !ended(); ++frame)
        {
            if (!mpExecutor->isNight() && !state.isTimeFrozen())
            {
                if (frame == 0)
                    invest(farm, story);
                mMeals.serve(farm);
                if (frame % StandIn::kChooseEveryFrames == 0)
                    chooseProperties(farm, story);
            }
            for (int i = 0; i < StandIn::kStepsPerFrame && !ended(); ++i)
                farm.step();
            const float dt = StandIn::kStepsPerFrame * Game::Farm::kStepSeconds;
            farm.update(dt);
            Game::GameplayHub::single().updateAnimables(dt);
            mpEffects->update(dt);
            mpExecutor->update(dt);
            sounds.update(dt);
        }
        return ended();
    }

    OrvalenTest::MealServer mMeals{nullptr, OrvalenTest::MealServer::kOrderAndCarry};
    StandIn::EggCount mEggs;
    int mFields = 0;  ///< fields the stand-in planned
    int mPatches = 0; ///< patches the stand-in planned
};

TEST_P(StoryPlay, TheStandInReachesThePrimaryGoalWithinTheStorysYears)
{
    const Story& story = GetParam();
    Game::Farm& farm = startStory(story);
    Game::ScenarioState& state = *farm.getState();
    const Game::ScenarioGoal* primary = state.getGoalManager().getPrimaryGoal();
    ASSERT_NE(primary, nullptr);
    const int seasons = 2 * farm.getScenario().getLength();

    int played = 0;
    int eggsBefore = 0;
    int visitsBefore = 0;
    std::ostringstream years;
    while (played < seasons && !primary->isCompleted() && !state.isScenarioOver())
    {
        const int season = state.getSeason();
        ASSERT_TRUE(playSeason(farm, story)) << "season " << played << " ends";
        ++played;
        // Each year's work as the closing note gives it: the blocks sown in spring, the vegetables planted, the eggs.
        if (season == 0)
        {
            int blocks = 0;
            int planned = 0;
            int plants = 0;
            countSown(farm, blocks, planned, plants);
            years << " year " << (played + 1) / 2 << ": " << blocks << " of " << planned << " field blocks sown, "
                  << plants << " vegetables planted;";
        }
        else
        {
            years << " " << mEggs.eggs - eggsBefore << " eggs in " << mEggs.visits - visitsBefore << " visits, "
                  << countPlans(farm, Game::TC_COOP) << " coops.";
            eggsBefore = mEggs.eggs;
            visitsBefore = mEggs.visits;
        }
        if (primary->isCompleted() || state.isScenarioOver())
            break;
        ASSERT_TRUE(finishSeasonChange(farm, season, StandIn::kStepsPerFrame)) << "season " << played << " starts";
    }

    std::ostringstream margin;
    margin << story.scenario << ": " << primary->getName() << " " << primary->getDefinition()->parameter << " "
           << primary->getProgressText() << " after " << played << " of " << seasons << " seasons";
    if (primary->getName() == "valuation" && !state.getFarmValues().empty())
        margin << ", value " << state.getFarmValues().back() << " for "
               << std::stoi(primary->getDefinition()->parameter) << " ("
               << state.getFarmValues().back() - std::stoi(primary->getDefinition()->parameter) << " over)";
    margin << ", " << (seasons - played) << " seasons to spare; cash " << state.getCash();
    std::cout << "[ margin   ] " << margin.str() << std::endl;
    std::cout << "[ years    ]" << years.str() << std::endl;
    RecordProperty("margin", margin.str());
    EXPECT_TRUE(primary->isCompleted()) << margin.str();
}

INSTANTIATE_TEST_SUITE_P(Bundled, StoryPlay, ::testing::ValuesIn(StandIn::kStories),
                         [](const ::testing::TestParamInfo<Story>& info) { return std::string(info.param.scenario); });

} // namespace PlayTest
