// Fields on the farm that comes with the game: built, sown, grown, harvested
// and ploughed by workers through the job factory, with their tilth and crop
// rows showing the work block by block.

#include "game/content/FieldLayout.h"
#include "game/design/GameRules.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "tests/game/content/FieldFixture.h"
#include "tests/support/AssertCapture.h"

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
    return block.getEntity()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a;
}

bool batched(const Game::StaticGeometryBuilder& batch, const Game::Model* model)
{
    return std::find(batch.getModels().begin(), batch.getModels().end(), model) != batch.getModels().end();
}

/// Every sown block of the field's three rows, in row order.
int countSown(const Field& field)
{
    int sown = 0;
    for (int row = 0; row < Field::kRows; ++row)
        for (const Game::SownBlock& block : field.getCropRow(row)->getSownBlocks())
            sown += block.enabled ? 1 : 0;
    return sown;
}

} // namespace

TEST_F(FieldFarm, OneFieldGoesThroughItsYearByWorkersSentThroughTheJobFactory)
{
    scenario.areaValues[{1, Game::TC_FIELD}] = 4;
    Game::TileContentPlan* plan = planField(false);
    Field& field = fieldOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_BUILD_FIELD);
    EXPECT_EQ(wp->getJob()->getActivities().size(), 24u);
    EXPECT_EQ(wp->getJob()->getActivityGroups().size(), 6u);
    // Up to three entries at each end of the rows.
    ASSERT_GE(wp->getEntries().size(), 2u);
    EXPECT_LE(wp->getEntries().size(), 6u);
    EXPECT_NE(field.getSticksEntity(), nullptr);
    EXPECT_EQ(field.getGroundEntity()->getParentSceneNode(), nullptr);
    for (int i = 0; i < 3; ++i)
        hire();

    // Building: the block being worked shows its strip at 0.8 x the activity's progress.
    int progressShown = 0;
    auto showsTilthProgress = [&] {
        Job* job = wp->getJob();
        if (!job || (job->getWorkType() != Game::W_BUILD_FIELD && job->getWorkType() != Game::W_PLOUGH_FIELD))
            return;
        for (Activity* activity : job->getActivities())
        {
            if (!activity->isInProgress() || activity->getProgress() <= 0.0f)
                continue;
            const int row = Game::FieldLayout::rowOfTag(activity->getTag());
            const Game::TilthBlock& block = field.getTilthRow(row)->getBlock(Game::FieldLayout::blockOfTag(activity->getTag()));
            ASSERT_NE(block.getEntity(), nullptr);
            EXPECT_FLOAT_EQ(block.getProgress(), activity->getProgress());
            EXPECT_NEAR(stripOpacity(block), 0.8f * activity->getProgress(), 1e-5f);
            ++progressShown;
        }
    };
    ASSERT_TRUE(workUntil(wp, [&] { return field.isOperational(); }, 1500.0f, showsTilthProgress));
    EXPECT_GT(progressShown, 0);
    EXPECT_EQ(wp->getJob(), nullptr);
    EXPECT_EQ(field.getTilthRow(0), nullptr);
    EXPECT_EQ(field.getSticksEntity(), nullptr);
    EXPECT_EQ(field.getGroundEntity()->getParentSceneNode(), field.getNode());
    EXPECT_EQ(field.getRowsEntity()->getSubEntity(0)->getMaterialName(), "tilecontent_field_row_4");

    // Spring: the player chooses wheat; the seed of every block is paid as its sowing starts.
    restHands();
    EXPECT_TRUE(field.needsPropertiesChoice());
    field.setProperties(cropOf(wheat));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_SOW_FIELD);
    ASSERT_TRUE(workUntil(wp, [&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_SOW_FIELD_EXTRA; },
                          1500.0f));
    EXPECT_EQ(scenario.payments, std::vector<const Game::ContentTypeInfo*>(24, wheat));
    EXPECT_EQ(field.getProperties()->mAmount, 24);
    EXPECT_EQ(countSown(field), 24);
    restHands();
    ASSERT_TRUE(workUntil(wp, [&] { return wp->getJob() == nullptr; }, 1500.0f));
    EXPECT_FLOAT_EQ(field.getProperties()->mWorkFactor, 1.0f);
    EXPECT_EQ(scenario.payments.size(), 24u) << "the extra sowing costs nothing";

    // Summer: one quality class per sown block, in random order; the harvest takes its fitness.
    const int fitnessBefore = field.getFitness();
    changeSeason(1, 1);
    restHands();
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_FIELD);
    const std::map<int, int> amounts = field.getProperties()->mAmountByQuality;
    EXPECT_EQ(field.getFitness(), std::max(fitnessBefore - GameRules::getFitnessTier(wheat), 0));
    std::map<int, int> dealt;
    int expectedRevenue = 0;
    std::size_t harvestBlocks = 0;
    for (int row = 0; row < Field::kRows; ++row)
        for (const Game::CropBlock& block : field.getCropRow(row)->getCropBlocks())
        {
            if (!block.mpActivity)
                continue;
            ++dealt[block.mClass];
            ++harvestBlocks;
            expectedRevenue += GameRules::getProductRevenue(wheat, block.mClass);
            EXPECT_TRUE(batched(field.getStaticGeom().getCropBatch(), block.mpModel));
        }
    for (int quality = 1; quality <= 3; ++quality)
        EXPECT_EQ(dealt[quality], amounts.at(quality)) << "class " << quality;
    EXPECT_EQ(dealt[0], 0);
    EXPECT_EQ(harvestBlocks, wp->getJob()->getActivities().size());

    // Harvesting: a block being cut is out of the batch and falls part by part.
    int maxFall = 0;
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
    ASSERT_TRUE(
        workUntil(wp, [&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_PLOUGH_FIELD; }, 2000.0f,
                  showsHarvest));
    ASSERT_EQ(events.produced.size(), harvestBlocks);
    int revenue = 0;
    for (const auto& produce : events.produced)
    {
        EXPECT_EQ(produce.first, wheat);
        revenue += produce.second;
    }
    EXPECT_EQ(revenue, expectedRevenue);
    if (dealt[2] + dealt[3] > 0)
    {
        EXPECT_GT(maxFall, 0) << "the harvesters' cuts fell the crop";
    }
    EXPECT_EQ(field.getProperties(), nullptr);

    // Ploughing gives back, block by block, what the harvest took.
    restHands();
    const int lowest = field.getFitness();
    int highest = lowest;
    ASSERT_TRUE(workUntil(wp, [&] { return wp->getJob() == nullptr; }, 2000.0f,
                          [&] { highest = std::max(highest, field.getFitness()); }));
    EXPECT_EQ(field.getFitness(), field.getMaxFitness());
    EXPECT_EQ(field.getTilthRow(0), nullptr);
    EXPECT_EQ(events.points_.size(), 3u) << "building, sowing and ploughing earn points";

    std::cout << "[ field year ] " << harvestBlocks << " blocks harvested: " << dealt[1] << " bad, " << dealt[2]
              << " normal, " << dealt[3] << " big yield; " << amounts.at(0) << " failed; revenue " << revenue
              << "; fitness " << fitnessBefore << " -> " << lowest << " -> " << field.getFitness() << std::endl;
}
