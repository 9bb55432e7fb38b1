// Fields on the farm that comes with the game: built, sown, grown, harvested
// and ploughed by workers through the job factory, with their tilth and crop
// rows showing the work block by block.

#include "game/content/FieldLayout.h"
#include "game/content/FieldTilthRow.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/design/GameRules.h"
#include "game/present/AlphaFader.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/MaterialClonePool.h"
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "tests/game/content/FieldFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iostream>
#include <map>
#include <vector>

using FieldTest::FieldFarm;
using Game::Activity;
using Game::Field;
using Game::FieldCropRow;
using Game::Job;

namespace
{

/// The opacity the block's strip shows now.
float stripOpacity(const Game::TilthBlock& block)
{
    // The work fades a strip through the diffuse alpha of its material, so the first pass tells
    // the opacity. The block's entity is null until some work has shown, so progress must have
    // been set or the entity checked before this is called.
    return block.getEntity()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a;
}

bool batched(const Game::StaticGeometryBuilder& batch, const Game::Model* model)
{
    // Compares pointers, so it finds this very model and not another one with the same mesh.
    return std::find(batch.getModels().begin(), batch.getModels().end(), model) != batch.getModels().end();
}

/// Every sown block of the field's three rows, in row order.
int countSown(const Field& field)
{
    // A block counts by its enabled flag alone, whether or not its ground has an entity yet.
    int sown = 0;
    for (int row = 0; row < Field::kRows; ++row)
        for (const Game::SownBlock& block : field.getCropRow(row)->getSownBlocks())
            sown += block.enabled ? 1 : 0;
    return sown;
}

} // namespace

TEST_F(FieldFarm, OneFieldGoesThroughItsYearByWorkersSentThroughTheJobFactory)
{
    // The area value of field set 1 becomes the field's fitness. That is why the finished rows
    // wear the material ending in 4 further down.
    scenario.areaValues[{1, Game::TC_FIELD}] = 4;
    Game::TileContentPlan* plan = planField(false);
    Field& field = fieldOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_BUILD_FIELD);
    // One activity for each block: three rows of eight.
    EXPECT_EQ(wp->getJob()->getActivities().size(), 24u);
    EXPECT_EQ(wp->getJob()->getActivityGroups().size(), 6u);
    // Up to three entries at each end of the rows.
    ASSERT_GE(wp->getEntries().size(), 2u);
    EXPECT_LE(wp->getEntries().size(), 6u);
    // While the field is being built the sticks are shown and the ground is attached to no node.
    // Both turn round once the field is operational, which is checked after the building.
    EXPECT_NE(field.getSticksEntity(), nullptr);
    EXPECT_EQ(field.getGroundEntity()->getParentSceneNode(), nullptr);
    for (int i = 0; i < 3; ++i)
        hire();

    // Building: the block being worked shows its strip at 0.8 x the activity's progress.
    int progressShown = 0;
    // Run by workUntil after every tick. The job is fetched anew each time because it becomes null
    // when the building ends, and the early return covers that frame. A failed ASSERT in here
    // leaves only this lambda, not the test.
    auto showsTilthProgress = [&] {
        Job* job = wp->getJob();
        if (!job || (job->getWorkType() != Game::W_BUILD_FIELD && job->getWorkType() != Game::W_PLOUGH_FIELD))
            return;
        for (Activity* activity : job->getActivities())
        {
            // A block has no strip before its work has made progress, so an activity that has just
            // started is passed over.
            if (!activity->isInProgress() || activity->getProgress() <= 0.0f)
                continue;
            // The activity's tag holds both the row and the block, and FieldLayout takes it apart
            // again.
            const int row = Game::FieldLayout::rowOfTag(activity->getTag());
            const Game::TilthBlock& block =
                field.getTilthRow(row)->getBlock(Game::FieldLayout::blockOfTag(activity->getTag()));
            ASSERT_NE(block.getEntity(), nullptr);
            EXPECT_FLOAT_EQ(block.getProgress(), activity->getProgress());
            EXPECT_NEAR(stripOpacity(block), 0.8f * activity->getProgress(), 1e-5f);
            // Counted so that the test can't pass without the checks above having run at least
            // once.
            ++progressShown;
        }
    };
    // The hands are sent again every frame as long as the job has room, so one who becomes free
    // returns to the work. The seconds are only an upper limit; the wait ends as soon as the field
    // is operational.
    ASSERT_TRUE(workUntil(
        wp, [&] { return field.isOperational(); }, 1500.0f, showsTilthProgress));
    EXPECT_GT(progressShown, 0);
    EXPECT_EQ(wp->getJob(), nullptr);
    // The tilth rows exist only while there is tilth work to show. They are gone after the
    // building and, as checked at the end, after the ploughing.
    EXPECT_EQ(field.getTilthRow(0), nullptr);
    EXPECT_EQ(field.getSticksEntity(), nullptr);
    EXPECT_EQ(field.getGroundEntity()->getParentSceneNode(), field.getNode());
    EXPECT_EQ(field.getRowsEntity()->getSubEntity(0)->getMaterialName(), "tilecontent_field_row_4");

    // Spring: the player chooses wheat; the seed of every block is paid as its sowing starts.
    restHands();
    EXPECT_TRUE(field.needsPropertiesChoice());
    // Choosing the crop is what posts the sowing; cropOf() makes a new properties object for the
    // field to take.
    field.setProperties(cropOf(wheat));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_SOW_FIELD);
    // The extra sowing follows the first one at the same workplace, so the wait looks for the
    // change of work type and not for an empty workplace.
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_SOW_FIELD_EXTRA; }, 1500.0f));
    // One payment for each of the 24 blocks, so the list shows both that no block was missed and
    // that none was paid twice.
    EXPECT_EQ(scenario.payments, std::vector<const Game::ContentTypeInfo*>(24, wheat));
    EXPECT_EQ(field.getProperties()->mAmount, 24);
    EXPECT_EQ(countSown(field), 24);
    restHands();
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() == nullptr; }, 1500.0f));
    EXPECT_FLOAT_EQ(field.getProperties()->mWorkFactor, 1.0f);
    EXPECT_EQ(scenario.payments.size(), 24u) << "the extra sowing costs nothing";
    EXPECT_EQ(Game::TileContentCommon::getSowingCount(wheat), 24) << "what the catalog says sowing costs";

    // Summer: one quality class per sown block, in random order; the harvest takes its fitness.
    const int fitnessBefore = field.getFitness();
    changeSeason(1, 1);
    restHands();
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_FIELD);
    ASSERT_TRUE(field.getCropMaterial());
    // Counted while this field wears a clone from the pool. Once the harvest is over the clone
    // must be back, which makes the count one higher.
    const std::size_t spareCropClones = Game::TileContentFactory::single().getCropClones().countSpare();
    // Copied, since the field drops its properties after the harvest while these amounts are still
    // read in the summary at the end.
    const std::map<int, int> amounts = field.getProperties()->mAmountByQuality;
    EXPECT_EQ(field.getFitness(), std::max(fitnessBefore - GameRules::getFitnessTier(wheat), 0));
    EXPECT_EQ(field.getFitnessToRestore(), fitnessBefore - field.getFitness()) << "what the harvest took";
    std::map<int, int> dealt;
    int expectedRevenue = 0;
    std::size_t harvestBlocks = 0;
    for (int row = 0; row < Field::kRows; ++row)
        for (const Game::CropBlock& block : field.getCropRow(row)->getCropBlocks())
        {
            // A failed block gets class 0 and no activity. It is skipped here, so dealt[0] stays 0
            // although amounts.at(0) may be above it.
            if (!block.mpActivity)
                continue;
            ++dealt[block.mClass];
            ++harvestBlocks;
            expectedRevenue += GameRules::getProductRevenue(wheat, block.mClass);
            // Before the first cut every standing crop is drawn by the batch.
            EXPECT_TRUE(batched(field.getStaticGeom().getCropBatch(), block.mpModel));
        }
    for (int quality = 1; quality <= 3; ++quality)
        EXPECT_EQ(dealt[quality], amounts.at(quality)) << "class " << quality;
    EXPECT_EQ(dealt[0], 0);
    EXPECT_EQ(harvestBlocks, wp->getJob()->getActivities().size());

    // Harvesting: a block being cut is out of the batch and falls part by part.
    int maxFall = 0;
    // Looks at the blocks under work in each frame. A cut crop has to move on its own, so it must
    // have left the batch by the time its activity is in progress. The highest stage is kept
    // across frames, because a finished block loses its activity and is no longer seen here.
    auto showsHarvest = [&] {
        Job* job = wp->getJob();
        if (!job || job->getWorkType() != Game::W_HARVEST_FIELD)
            return;
        for (int row = 0; row < Field::kRows; ++row)
            for (const Game::CropBlock& block : field.getCropRow(row)->getCropBlocks())
            {
                if (!block.mpActivity || !block.mpActivity->isInProgress())
                    continue;
                EXPECT_FALSE(batched(field.getStaticGeom().getCropBatch(), block.mpModel));
                maxFall = std::max<int>(maxFall, block.mFallStage);
            }
    };
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_PLOUGH_FIELD; }, 2000.0f,
        showsHarvest));
    // Each harvested block reports its produce once, with its revenue as the amount, so the sum
    // must equal what the classes promised before the harvest.
    ASSERT_EQ(events.produced.size(), harvestBlocks);
    int revenue = 0;
    for (const auto& produce : events.produced)
    {
        EXPECT_EQ(produce.first, wheat);
        revenue += produce.second;
    }
    EXPECT_EQ(revenue, expectedRevenue);
    // A bad crop has no blender and doesn't fall in parts. If chance dealt no block of class 2 or
    // 3, no fall could be seen, so the check is left out then.
    if (dealt[2] + dealt[3] > 0)
    {
        EXPECT_GT(maxFall, 0) << "the harvesters' cuts fell the crop";
    }
    EXPECT_EQ(field.getProperties(), nullptr);
    // The crop's clone waits for the next harvest, of this field or another.
    EXPECT_FALSE(field.getCropMaterial());
    EXPECT_EQ(Game::TileContentFactory::single().getCropClones().countSpare(), spareCropClones + 1);

    // Ploughing gives back, block by block, what the harvest took.
    restHands();
    // The ploughing starts from what the harvest left. The list begins with that value and grows
    // only when the fitness changes, so a fitness going from 2 to 4 gives 2, 3, 4.
    const int lowest = field.getFitness();
    std::vector<int> seen = {lowest};
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() == nullptr; }, 2000.0f,
        [&] {
            // Runs every frame, so two points given back in one frame would leave a gap in the
            // list and fail the comparison with the steps.
            if (field.getFitness() != seen.back())
                seen.push_back(field.getFitness());
        }));
    std::vector<int> steps;
    for (int fitness = lowest; fitness <= field.getMaxFitness(); ++fitness)
        steps.push_back(fitness);
    EXPECT_EQ(seen, steps) << "one point at a time";
    EXPECT_EQ(field.getFitness(), field.getMaxFitness());
    EXPECT_EQ(field.getTilthRow(0), nullptr);
    EXPECT_EQ(events.points_.size(), 3u) << "building, sowing and ploughing earn points";

    std::cout << "[ field year ] " << harvestBlocks << " blocks harvested: " << dealt[1] << " bad, " << dealt[2]
              << " normal, " << dealt[3] << " big yield; " << amounts.at(0) << " failed; revenue " << revenue
              << "; fitness " << fitnessBefore << " -> " << lowest << " -> " << field.getFitness() << std::endl;
}

TEST_F(FieldFarm, ASowingAbortedAndStartedAgainPaysItsSeedOnce)
{
    // An instant plan is built at once, so the crop can be chosen without a building job before
    // it.
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    field.setProperties(cropOf(wheat));
    ASSERT_NE(wp->getJob(), nullptr);
    Game::Worker* worker = hire();

    // The first block's sowing starts (the seed bag opens) and is paid; the worker is called away at once.
    ASSERT_TRUE(workUntil(
        wp, [&] { return !scenario.payments.empty(); }, 600.0f));
    // The seed is paid as a sowing starts, and there is only one worker, so the activity in
    // progress now is the one just paid for.
    Activity* interrupted = nullptr;
    for (Activity* activity : wp->getJob()->getActivities())
        if (activity->isInProgress())
            interrupted = activity;
    ASSERT_NE(interrupted, nullptr);
    worker->cancelAssignment(false);
    EXPECT_TRUE(interrupted->isReady()) << "the aborted sowing goes back to the job";
    // Ticks without workUntil, which would send the worker straight back before he is free.
    ASSERT_TRUE(tickFramesUntil([&] { return worker->isFree(); }, 120.0f, [&] { tick(); }));

    // Sent again, he starts the same block again and sows the whole field: one seed per block.
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_SOW_FIELD_EXTRA; }, 1500.0f));
    // The payment made before the abort is included. Paying again for the restarted block would
    // make it 25.
    EXPECT_EQ(scenario.payments.size(), 24u);
    EXPECT_EQ(field.getProperties()->mAmount, 24);

    // The workplace may report a start twice for one activity; the seed is still paid once.
    Job sowing(Game::W_SOW_FIELD);
    // A job of the test's own, filled with the sowing activities of row 0 only, so that starts can
    // be reported by hand.
    field.getCropRow(0)->prepareSowing(&sowing);
    field.onWorkerArrived(&sowing, worker); // a new sowing: nothing of it paid yet
    // The workers' sowing has already been paid, so only the growth from here counts: one payment
    // for two reported starts.
    const std::size_t before = scenario.payments.size();
    Activity* again = sowing.getActivities().front();
    field.onActivityStarted(again, worker);
    field.onActivityStarted(again, worker);
    EXPECT_EQ(scenario.payments.size(), before + 1);
}

// The sown ground is batched once no block fades in any more: a block done
// while others still fade draws on its own until then, never in the batch
// and on its own at once, and the batch misses no block once the fades end.
TEST_F(FieldFarm, TheSownBatchHoldsEveryShownBlockOnceTheirFadesEnd)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    field.setProperties(cropOf(wheat));
    for (int i = 0; i < 3; ++i)
        hire();

    const Game::StaticGeometryBuilder& batch = field.getStaticGeom().getSownBatch();
    int waitingFrames = 0;
    int completeFrames = 0;
    // Checks in every frame that a shown block is drawn exactly once. In the batch means the batch
    // knows the entity; on its own means the block's node hangs in the scene. Comparing the two
    // flags for inequality rejects both a block drawn twice and one drawn nowhere.
    auto checkBatch = [&] {
        const bool fading = field.getFader().isFadingIn();
        int waiting = 0;
        for (int row = 0; row < Field::kRows; ++row)
            for (const Game::SownBlock& block : field.getCropRow(row)->getSownBlocks())
            {
                // Blocks not yet sown have no entity, and hidden ones draw nothing, so neither
                // belongs to the rule.
                if (!block.mpEntity || !block.mpEntity->getVisible())
                    continue;
                const bool inBatch = batch.findEntityParent(block.mpEntity) != nullptr;
                const bool onItsOwn = block.mpNode->getParent() != nullptr;
                ASSERT_NE(inBatch, onItsOwn) << "a shown block draws once, in the batch or on its own";
                // While some fade still runs a finished block may wait outside the batch. Without
                // a running fade there is no excuse left for it.
                ASSERT_TRUE(inBatch || fading) << "no fade-in runs, yet a shown block is left out of the batch";
                waiting += onItsOwn ? 1 : 0;
            }
        // Counts frames, not blocks: one frame adds 1 however many blocks are waiting. Both
        // counters are checked at the end, so that the run is known to have met both situations.
        waitingFrames += waiting > 0 ? 1 : 0;
        completeFrames += !fading && countSown(field) > 0 ? 1 : 0;
    };
    // The last fade may go on after the last job is done, so the wait needs both an empty
    // workplace and a fader at rest. Only then is the batch due to hold all 24 blocks.
    ASSERT_TRUE(workUntil(
        wp, [&] { return wp->getJob() == nullptr && !field.getFader().isFadingIn(); }, 3000.0f, checkBatch));
    EXPECT_GT(waitingFrames, 0) << "the sowing's fades overlapped, so that done blocks waited for the batch";
    EXPECT_GT(completeFrames, 0);
    EXPECT_EQ(countSown(field), 24);
    EXPECT_EQ(batch.getBuiltCount(), 24u);
}

TEST_F(FieldFarm, EachPloughedBlockGivesBackItsShareOfTheFitnessLost)
{
    scenario.areaValues[{1, Game::TC_FIELD}] = 4;
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    // Leaves 1 of 4 points, so the ploughing has three to give back.
    field.removeFitness(3);
    scenario.season = 1;
    // Nothing was sown, so the summer brings a ploughing instead of a harvest.
    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_PLOUGH_FIELD);
    ASSERT_EQ(field.getFitnessToRestore(), 3);
    field.onWorkerArrived(wp->getJob(), nullptr);
    // A copy of the list, because the job is gone from the workplace after the last block while
    // the loop still walks over the activities.
    const std::vector<Activity*> blocks = wp->getJob()->getActivities();
    ASSERT_EQ(blocks.size(), 24u);
    // Three points over 24 blocks: one more after every eighth block.
    std::vector<int> expected(7, 1);
    expected.insert(expected.end(), 8, 2);
    expected.insert(expected.end(), 8, 3);
    expected.push_back(4);
    std::vector<int> fitness;
    for (Activity* block : blocks)
    {
        // The fitness is read after the workplace has stepped, once for each block, so the entry
        // at index 7 is the fitness after eight finished blocks.
        ASSERT_TRUE(block->tryStart());
        block->finish();
        wp->step();
        fitness.push_back(field.getFitness());
    }
    EXPECT_EQ(fitness, expected);
    EXPECT_EQ(wp->getJob(), nullptr);
}

TEST_F(FieldFarm, ACancelledHarvestCostsAPointOfFitness)
{
    struct Case
    {
        Game::WorkType cancelled;
        int lost;
    };
    // The ploughing is the counter-case: taking that job away costs nothing.
    for (const Case& c : {Case{Game::W_HARVEST_FIELD, 1}, Case{Game::W_PLOUGH_FIELD, 0}})
    {
        SCOPED_TRACE(c.cancelled);
        scenario.areaValues[{1, Game::TC_FIELD}] = 4;
        Game::TileContentPlan* plan = planField(true);
        Field& field = fieldOf(plan);
        // The job is set and removed before any work, so the loss comes from the cancelling alone:
        // 4 becomes 3 for the harvest and stays 4 for the ploughing.
        plan->getWorkplace()->setJob(new Job(c.cancelled));
        plan->getWorkplace()->removeJob();
        EXPECT_EQ(field.getFitness(), 4 - c.lost);
        // Both rounds plan on the same two tiles, so the first field has to go before the second
        // is made.
        manager->removePlan(plan);
    }
}

TEST_F(FieldFarm, AJobThatSurvivedIntoTheSummerIsNotPostedTwice)
{
    // A ploughing left from before: kept, and no second one is posted over it.
    {
        Game::TileContentPlan* plan = planField(true);
        Game::Workplace* wp = plan->getWorkplace();
        wp->setJob(new Job(Game::W_PLOUGH_FIELD));
        Job* survivor = wp->getJob();
        // Remembered after the job was set by hand, so that only postings made by the season start
        // can change it.
        const std::size_t posted = events.posted.size();
        // The scenario's season is set before the manager is told, as the fixture does in
        // changeSeason(), so that both give the same season.
        scenario.season = 1;
        ASSERT_NO_THROW(manager->onSeasonStarted(Game::SeasonInfo{1, 1}));
        EXPECT_EQ(wp->getJob(), survivor);
        EXPECT_EQ(events.posted.size(), posted);
        manager->removePlan(plan);
    }
    // A sowing left from spring gives way to the harvest of what was sown.
    {
        // Back to spring, where choosing a crop posts a sowing.
        scenario.season = 0;
        Game::TileContentPlan* plan = planField(true);
        Field& field = fieldOf(plan);
        Game::Workplace* wp = plan->getWorkplace();
        field.setProperties(cropOf(wheat));
        // No worker sows here, so the result is written by hand: the amount of 24 matches the
        // three rows of eight blocks marked as sown below.
        field.getProperties()->mAmount = 24;
        field.getProperties()->mWorkFactor = 1.0f;
        for (int row = 0; row < Field::kRows; ++row)
            field.getCropRow(row)->restoreSaved(false, std::vector<bool>(8, true), std::vector<bool>(8, false));
        ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_SOW_FIELD);
        scenario.season = 1;
        ASSERT_NO_THROW(manager->onSeasonStarted(Game::SeasonInfo{1, 1}));
        ASSERT_NE(wp->getJob(), nullptr);
        EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_FIELD);
        // The list covers the whole test, including the first field, which had no harvest. One
        // entry therefore means exactly one posting for the second field.
        EXPECT_EQ(std::count(events.posted.begin(), events.posted.end(), Game::W_HARVEST_FIELD), 1);
    }
}

TEST_F(FieldFarm, ABuiltFieldWithoutACropIsPloughedInSummerWithItsIconHiddenAtOnce)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    // Takes some fitness away so that the ploughing has something to restore. No area value is set
    // in this test, so the checks below compare with the field's own maximum.
    field.removeFitness(3);
    scenario.season = 1;
    manager->onSeasonStarted(Game::SeasonInfo{1, 2});
    ASSERT_NE(plan->getWorkplace()->getJob(), nullptr);
    EXPECT_EQ(plan->getWorkplace()->getJob()->getWorkType(), Game::W_PLOUGH_FIELD);
    EXPECT_EQ(field.getFitnessToRestore(), field.getMaxFitness() - field.getFitness());
    EXPECT_FALSE(field.acceptsProperties());
    EXPECT_FALSE(field.needsPropertiesChoice());
    // The rows show the fitness through the number at the end of their material's name, here the
    // lowered one, as nothing has been ploughed yet.
    EXPECT_EQ(field.getRowsEntity()->getSubEntity(0)->getMaterialName(),
              "tilecontent_field_row_" + std::to_string(field.getFitness()));
}

TEST_F(FieldFarm, CropRowsGivenBackByASavedFarmWithoutModelsAreSkipped)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    FieldCropRow& row = *field.getCropRow(1);
    // A saved farm keeps whether the row showed its crop and one flag per block, but no models or blenders.
    row.restoreSaved(true, std::vector<bool>(8, true), std::vector<bool>(8, false));
    EXPECT_TRUE(row.hasCropsToHarvest());
    EXPECT_TRUE(field.hasCropsToHarvest());
    for (const Game::CropBlock& block : row.getCropBlocks())
        EXPECT_EQ(block.mpBlender, nullptr);
    // The row says that its crop is shown, yet its blocks have no blender to advance. The frames
    // must pass over them.
    for (int frame = 0; frame < 5; ++frame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    Job harvest(Game::W_HARVEST_FIELD);
    // Row 1, block 3, so the tag leads to the fourth entry of the row's crop blocks.
    Activity* cut = Game::FieldLayout::makeBlockActivity("field_harvest", field.getNode(), 1, 3);
    harvest.addActivity(cut);
    // Both calls reach a block without a model. They must return without touching it, which the
    // unchanged fall stage shows.
    row.advanceHarvest(cut, "work", "cut");
    row.onBlockHarvested(cut);
    EXPECT_EQ(row.getCropBlocks()[3].mFallStage, 0);
}

TEST_F(FieldFarm, TilthBlocksFadeInWithTheirWorkAndFinishInTheirFullLook)
{
    // Not built at once, because a finished field has no tilth rows left to look at.
    Game::TileContentPlan* plan = planField(false);
    Field& field = fieldOf(plan);
    Game::FieldTilthRow& row = *field.getTilthRow(2);
    // Rows and blocks are numbered from 0, and the node's name ends in the row followed by the
    // block: row 2 and block 6 give "row26".
    const Game::TilthBlock& sixth = row.getBlock(6);
    EXPECT_EQ(sixth.getNode()->getName(), field.getNode()->getName() + "row26");
    EXPECT_TRUE(sixth.getNode()->getPosition().positionEquals(Ogre::Vector3(3.4f, 0, 1.8f)));
    EXPECT_EQ(sixth.getEntity(), nullptr) << "nothing shows before the work";

    // A block finished before any progress was shown gets its strip in the mesh's own look.
    row.finishBlock(6);
    ASSERT_NE(sixth.getEntity(), nullptr);
    EXPECT_TRUE(sixth.isDone());
    EXPECT_TRUE(sixth.getOriginalMaterial());
    // A finished block wears the material of its mesh again and not a faded clone.
    EXPECT_EQ(sixth.getEntity()->getSubEntity(0)->getMaterial(), sixth.getOriginalMaterial());

    // A block in progress shows its strip at 0.8 x its progress; a season start takes it back to nothing.
    row.setBlockProgress(0.5f, 2);
    const Game::TilthBlock& second = row.getBlock(2);
    ASSERT_TRUE(second.getClone());
    EXPECT_NE(second.getClone(), second.getOriginalMaterial());
    EXPECT_EQ(second.getEntity()->getSubEntity(0)->getMaterial(), second.getClone())
        << "the block wears a clone of its own";
    // 0.8 x 0.5 gives 0.4.
    EXPECT_FLOAT_EQ(stripOpacity(second), 0.4f);
    // Unlike block 2, this one has been faded and then finished, so it must have changed from its
    // clone back to the original material, and the season start below must leave it so.
    row.setBlockProgress(0.7f, 3);
    row.finishBlock(3);
    scenario.season = 1;
    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    // The same row object, so the references to the row and its blocks taken above still hold
    // after the season start.
    ASSERT_EQ(field.getTilthRow(2), &row) << "an unbuilt field keeps its tilth rows";
    ASSERT_NE(second.getEntity(), nullptr);
    // The strip itself stays; only its opacity goes back to 0.
    EXPECT_FLOAT_EQ(stripOpacity(second), 0.0f);
    EXPECT_TRUE(row.getBlock(3).isDone());
    EXPECT_EQ(row.getBlock(3).getEntity()->getSubEntity(0)->getMaterial(), row.getBlock(3).getOriginalMaterial());
}

TEST_F(FieldFarm, ATilthStripGivesItsCloneBackForTheNextStripToWearMadeAnew)
{
    Field& field = fieldOf(planField(false));
    Game::MaterialClonePool& clones = Game::TileContentFactory::single().getTilthClones();
    // The pool is reached through the factory's single instance and may hold spare clones already,
    // so the checks count from here.
    const std::size_t spare = clones.countSpare();
    Ogre::MaterialPtr worn;
    {
        // The inner scope ends the block's life, and with it the clone goes back to the pool. The
        // shared pointer outside keeps hold of the material so that it can be recognised later.
        Game::TilthBlock gone;
        gone.setNode(field.getNode()->createChildSceneNode());
        gone.setProgress(1.0f);
        worn = gone.getClone();
        ASSERT_TRUE(worn);
    }
    EXPECT_EQ(clones.countSpare(), spare + 1);

    Game::TilthBlock next;
    next.setNode(field.getNode()->createChildSceneNode());
    next.setProgress(0.25f);
    // The pool hands out the very clone just given back, so the spare count returns to where it
    // began.
    EXPECT_EQ(next.getClone(), worn);
    EXPECT_EQ(clones.countSpare(), spare);
    // 0.8 x 0.25 gives 0.2, and nothing is left of the full progress the last wearer had.
    EXPECT_FLOAT_EQ(stripOpacity(next), 0.2f);
    // The worn clone was made anew for this strip: its every pass follows the work from here on.
    next.setProgress(0.5f);
    // Passes beyond the first are checked as well, since one left at its old alpha would show
    // through the fade. At half progress each must stand at 0.4.
    for (unsigned short t = 0; t < worn->getNumTechniques(); ++t)
        for (unsigned short p = 0; p < worn->getTechnique(t)->getNumPasses(); ++p)
            EXPECT_FLOAT_EQ(worn->getTechnique(t)->getPass(p)->getDiffuse().a, 0.4f) << t << " " << p;
    const Ogre::Pass* pass = worn->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA) << "the strip fades in over the ground";
    // A half-transparent strip must blend by its alpha and leave the depth buffer alone, or it
    // could hide what is drawn after it.
    EXPECT_FALSE(pass->getDepthWriteEnabled());
}

TEST_F(FieldFarm, ARowDealsOutItsClassesWithTheFailuresAtBothEnds)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    field.setProperties(cropOf(wheat));
    FieldCropRow& row = *field.getCropRow(0);
    row.restoreSaved(false, std::vector<bool>(8, true), std::vector<bool>(8, false));
    Job harvest(Game::W_HARVEST_FIELD);
    // Three zeros: one goes to the front of the row, two to its end; the next row takes from where this one stopped.
    std::deque<int> classes = {2, 0, 1, 0, 3, 0, 2, 2, 1};
    // The row takes the first eight classes, 2 0 1 0 3 0 2 2. One of the three zeros goes to the
    // front and two to the end, and the others keep their order, which gives 0 2 1 3 2 2 0 0.
    // Taken classes leave the deque, so the last 1 remains for the next row.
    row.prepareHarvest(&harvest, classes);
    EXPECT_EQ(classes, std::deque<int>{1});
    const int expected[8] = {0, 2, 1, 3, 2, 2, 0, 0};
    // Indexed by class. Classes 2 and 3 share a mesh, and the big yield differs by its effect
    // instead. The empty name for class 0 is never read, as failed blocks skip that check.
    const char* meshes[4] = {"", "vegetable_wheat_vertical_bad.mesh", "vegetable_wheat_vertical.mesh",
                             "vegetable_wheat_vertical.mesh"};
    std::vector<std::string> types;
    for (int i = 0; i < 8; ++i)
    {
        const Game::CropBlock& block = row.getCropBlocks()[i];
        EXPECT_EQ(block.mClass, expected[i]) << "block " << i;
        // A failed block also loses its sown flag, so it no longer counts as sown after the
        // harvest is prepared.
        EXPECT_EQ(row.getSownBlocks()[i].enabled, expected[i] != 0) << "block " << i;
        EXPECT_EQ(block.mpActivity != nullptr, expected[i] != 0) << "block " << i;
        // Only classes 2 and 3 have animations to blend; a bad crop gets its model and activity
        // but no blender.
        EXPECT_EQ(block.mpBlender != nullptr, expected[i] > 1) << "block " << i;
        EXPECT_EQ(block.mpEffect != nullptr, expected[i] == 3) << "block " << i;
        if (expected[i] == 0)
            continue;
        EXPECT_EQ(block.mpEntity->getMesh()->getName(), meshes[expected[i]]);
        EXPECT_EQ(block.mpActivity->getTag(), i);
        types.push_back(block.mpActivity->getInfo()->name);
    }
    // The five blocks that bear a crop, in row order. Only class 1 has an activity of its own; the
    // big yield is cut like a normal crop.
    EXPECT_EQ(types, (std::vector<std::string>{"field_harvest", "field_harvest_bad", "field_harvest", "field_harvest",
                                               "field_harvest"}));
    EXPECT_TRUE(row.isCropGrown());
    EXPECT_EQ(harvest.getActivities().size(), 5u);
    EXPECT_EQ(row.getSownBlocks()[1].mpNode, nullptr) << "the crop stands where the sown ground was";

    // A row with nothing sown makes no harvest and stays without crop.
    FieldCropRow& bare = *field.getCropRow(1);
    // Must leave both the classes and the job as they are, or a row without seed would use up the
    // classes meant for the next one.
    bare.prepareHarvest(&harvest, classes);
    EXPECT_FALSE(bare.isCropGrown());
    EXPECT_EQ(harvest.getActivities().size(), 5u);
    EXPECT_EQ(classes, std::deque<int>{1});
    // The blocks point to activities of the job on this test's stack. The row is cleared while
    // that job still exists, before the fixture takes the field down.
    row.clear();
}

TEST_F(FieldFarm, EachCutFellsTheNextPartOfTheCropOnlyOnceItsShareIsReached)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    // All eight blocks get class 2, so the block chosen here has both an activity and a blender.
    FieldCropRow& row = postGrownHarvest(plan);
    Activity* cut = row.getCropBlocks()[4].mpActivity;
    ASSERT_NE(cut, nullptr);
    // With this direction the block plays the animations whose names begin with "dir2".
    row.setBlockDirection(4, -1);
    ASSERT_TRUE(cut->tryStart());
    // Ten seconds for the whole cut, so a progress of 0.5 is reached after 5 s.
    cut->setTime(10.0f);

    struct Step
    {
        float progress;
        int stage;
        const char* animation;
    };
    // At most one stage per cut: at half way the front falls first, the middle at the next cut.
    const Step steps[] = {{0.1f, 0, "dir2-front-shake"}, {0.5f, 1, "dir2-front-fall"}, {0.5f, 2, "dir2-mid-fall"},
                          {0.6f, 2, "dir2-back-shake"},  {0.9f, 3, "dir2-back-fall"},  {1.0f, 3, "dir2-back-fall"}};
    float worked = 0.0f;
    for (const Step& step : steps)
    {
        const float target = step.progress * 10.0f;
        // Only the missing time is added, so the second step at 0.5 adds none and tests a further
        // cut at the same progress. The step at 1.0 adds none either, because the full time would
        // end the activity. It is one more cut with the crop already at its last stage.
        if (target > worked && step.progress < 1.0f)
            cut->update(target - worked);
        worked = std::max(worked, target);
        // The event goes in through the field, the way a worker's animation reports it, and the
        // field passes it on to the row.
        field.onActivityAnimEvent(cut, "work", "cut");
        const Game::CropBlock& block = row.getCropBlocks()[4];
        // At 0.5 two parts are due, but the first cut takes the stage from 0 to 1 and only the
        // second to 2. The cut at 0.6 shakes the back without felling it, and the one at 0.9 takes
        // it down.
        EXPECT_EQ(block.mFallStage, step.stage) << "at " << step.progress;
        ASSERT_NE(block.mpBlender->getIncomingState() ? block.mpBlender->getIncomingState()
                                                      : block.mpBlender->getCurrentState(),
                  nullptr);
        // During a blend the new animation is the incoming one and becomes the current one only
        // later, so the incoming state is asked first.
        const Ogre::AnimationState* playing = block.mpBlender->getIncomingState() ? block.mpBlender->getIncomingState()
                                                                                  : block.mpBlender->getCurrentState();
        EXPECT_EQ(playing->getAnimationName(), step.animation) << "at " << step.progress;
        EXPECT_TRUE(block.mpBlender->isActive());
    }
    // Cut down, the crop fades out and is gone; the produce is reported.
    cut->update(10.0f);
    plan->getWorkplace()->step();
    EXPECT_EQ(row.getCropBlocks()[4].mpActivity, nullptr);
    EXPECT_FALSE(row.getCropBlocks()[4].mpEntity->getVisible());
    ASSERT_EQ(events.produced.size(), 1u);
    EXPECT_EQ(events.produced.front().second, GameRules::getProductRevenue(wheat, 2));
}

// A grown row is walked by the frame only while a cut crop moves: each cut
// must still play its animation to its end, the next cut again.
TEST_F(FieldFarm, ACutCropPlaysItsAnimationToItsEndCutAfterCut)
{
    Game::TileContentPlan* plan = planField(true);
    Field& field = fieldOf(plan);
    FieldCropRow& row = postGrownHarvest(plan);
    const Game::CropBlock& block = row.getCropBlocks()[2];
    Activity* cut = block.mpActivity;
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->tryStart());
    cut->setTime(10.0f);
    // Frames without a cut must not start the blender.
    for (int frame = 0; frame < 5; ++frame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_FALSE(block.mpBlender->isActive()) << "the grown crop stands still until it is cut";

    for (const float progress : {0.1f, 0.3f})
    {
        // update() adds time, so the time already worked is taken off: 1 s up to 0.1, then 2 s
        // more up to 0.3.
        cut->update(progress * 10.0f - cut->getProgress() * 10.0f);
        field.onActivityAnimEvent(cut, "work", "cut");
        ASSERT_TRUE(block.mpBlender->isActive()) << "at " << progress;
        int frames = 0;
        float played = 0.0f;
        // The limit makes an animation that never ends fail the test instead of hanging it.
        while (block.mpBlender->isActive() && frames < 500)
        {
            Game::GameplayHub::single().updateAnimables(kFrame);
            const Ogre::AnimationState* playing = block.mpBlender->getIncomingState()
                                                      ? block.mpBlender->getIncomingState()
                                                      : block.mpBlender->getCurrentState();
            // Keeps the furthest position reached. Without it, a blender switched off before it
            // had moved anything would also look finished.
            played = std::max(played, playing->getTimePosition());
            ++frames;
        }
        EXPECT_FALSE(block.mpBlender->isActive()) << "the shake ends at " << progress;
        EXPECT_TRUE(block.mpBlender->isComplete()) << "at " << progress;
        EXPECT_GT(played, 0.0f) << "at " << progress;
    }
}

TEST_F(FieldFarm, AnExtraSowingCutShortCountsTheShareDone)
{
    struct Case
    {
        int finished;
        float workFactor;
    };
    // Six of 24 blocks give 0.25, which replaces the 0.6 set before and isn't added to it. With
    // none finished the 0.6 stays.
    for (const Case& c : {Case{6, 0.25f}, Case{0, 0.6f}})
    {
        Game::TileContentPlan* plan = planField(true);
        Field& field = fieldOf(plan);
        field.setProperties(cropOf(wheat));
        // Choosing the crop has posted a sowing, which must go before the extra sowing can take
        // its place.
        plan->getWorkplace()->removeJob();
        field.getProperties()->mWorkFactor = 0.6f;
        plan->getWorkplace()->setJob(new Job(Game::W_SOW_FIELD_EXTRA));
        Job* extra = plan->getWorkplace()->getJob();
        // The job was made empty; the first arrival fills it with an activity for each of the 24
        // blocks.
        field.onWorkerArrived(extra, nullptr);
        ASSERT_EQ(extra->getActivities().size(), 24u);
        for (int i = 0; i < c.finished; ++i)
        {
            ASSERT_TRUE(extra->getActivities()[i]->tryStart());
            extra->getActivities()[i]->finish();
        }
        // The job has to take note of the finished activities before it is removed, because the
        // share is counted from them.
        extra->update();
        plan->getWorkplace()->removeJob();
        EXPECT_FLOAT_EQ(field.getProperties()->mWorkFactor, c.workFactor) << c.finished << " finished";
        EXPECT_EQ(field.getProperties()->mAmount, 0) << "the extra sowing adds no amount";
        manager->removePlan(plan);
    }
}

TEST_F(FieldFarm, AFieldAlongTheTilesYRunsItsRowsAndEntriesTheOtherWay)
{
    struct Case
    {
        bool alongY;
        const char* sownMesh;
    };
    for (const Case& c :
         {Case{false, "tilecontent_field_sown_vertical.mesh"}, Case{true, "tilecontent_field_sown_horizontal.mesh"}})
    {
        Game::TileContentPlan* plan = planField(true, c.alongY);
        Field& field = fieldOf(plan);
        // Two tiles along y turn the field; the checks below follow the same rule for the entries,
        // the facing and the mesh.
        EXPECT_EQ(field.isRotated(), c.alongY);
        // The entries stand beyond the two ends of the rows: along world x for a plain field, along z when turned.
        const Ogre::Vector3 centre = plan->getContentPosition();
        ASSERT_FALSE(plan->getWorkplace()->getEntries().empty());
        for (const Game::Entry* entry : plan->getWorkplace()->getEntries())
        {
            // An entry's position is flat, with world z as its second part. For a turned field
            // offset.y therefore runs along the rows and offset.x across them.
            const Ogre::Vector2 offset = entry->getPosition() - Ogre::Vector2(centre.x, centre.z);
            const float along = c.alongY ? offset.y : offset.x;
            const float across = c.alongY ? offset.x : offset.y;
            // The absolute value covers both ends, as the entries lie about 5.75 before or behind
            // the centre.
            EXPECT_NEAR(std::abs(along), 5.75f, 0.5f) << "entry at " << entry->getPosition();
            EXPECT_LE(std::abs(across), 2.5f) << "entry at " << entry->getPosition();
        }
        // The first block of row 0 is worked from its near end facing along the rows.
        Job sowing(Game::W_SOW_FIELD);
        field.getCropRow(0)->prepareSowing(&sowing);
        const Game::ActivitySpot& first = *sowing.getActivities().front()->getSpots().front();
        // A plain field is worked towards positive x, a turned one towards negative z.
        const Ogre::Vector2 facing = c.alongY ? Ogre::Vector2(0, -1) : Ogre::Vector2(1, 0);
        EXPECT_TRUE(first.getDirection().positionEquals(facing, 1e-4f)) << first.getDirection();
        // The sown ground is made as its block is sown, in the field's direction.
        const Game::SownBlock& ground = field.getCropRow(0)->getSownBlocks()[0];
        EXPECT_EQ(ground.mpEntity, nullptr) << "nothing sown yet";
        field.getCropRow(0)->sowBlock(sowing.getActivities().front(), 0);
        ASSERT_NE(ground.mpEntity, nullptr);
        EXPECT_EQ(ground.mpEntity->getMesh()->getName(), c.sownMesh);
        // Both fields use tile (0, 0), so the plain one must be gone before the turned one is
        // planned.
        manager->removePlan(plan);
    }
}
