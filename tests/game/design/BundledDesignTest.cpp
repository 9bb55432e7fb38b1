#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "qor/QorRandom.h"
#include "tests/game/design/BundledDesignFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace Game;

namespace
{

/// The whole bundled design with the English texts.
class BundledDesign : public OrvalenTest::BundledDesignFixture
{
protected:
    static void SetUpTestSuite()
    {
        BundledDesignFixture::SetUpTestSuite();
        sLanguage->setLanguage("EN-UK");
    }

    static std::vector<const ContentTypeInfo*> contents(bool (*wanted)(const ContentTypeInfo&))
    {
        std::vector<const ContentTypeInfo*> result;
        for (const GameDesignData::ContentTypeMap::value_type& entry : sData->getContentTypes())
        {
            if (wanted(*entry.second))
                result.push_back(entry.second.get());
        }
        return result;
    }

    static std::vector<std::string> languageCodes()
    {
        std::vector<std::string> codes;
        sLanguage->getLanguageCodes(codes);
        return codes;
    }
};

bool isCrop(const ContentTypeInfo& content)
{
    return content.getYieldInfo() != nullptr;
}
bool isCorralAnimal(const ContentTypeInfo& content)
{
    return content.home == TC_CORRAL;
}

} // namespace

TEST_F(BundledDesign, EveryFileContributesAndLaterFilesKeepEarlierData)
{
    EXPECT_FALSE(sData->getActivityTypes().empty());
    EXPECT_FALSE(sData->getContentTypes().empty());
    EXPECT_FALSE(sData->getParkTemplates().empty());
    // The ranks come from the database, the rest of the tables from the
    // spreadsheet read after it.
    RuleTables& rules = sData->getRuleTables();
    EXPECT_GE(rules.getMaxRank(), 30);
    EXPECT_GT(rules.getRankPoints(rules.getMaxRank()), 0);
    EXPECT_GT(rules.getWeatherEffect(W_SUNNY), 0.0f);

    // A park item asks the design data for the template after its first "_".
    for (const GameDesignData::ContentTypeMap::value_type& entry : sData->getContentTypes())
    {
        if (entry.second->home == TC_PARK)
        {
            const ParkTemplate* park = sData->getParkTemplate(entry.first.substr(entry.first.find('_') + 1));
            EXPECT_FALSE(park->modelName.empty()) << entry.first;
        }
    }
}

namespace
{

/// A job as its workplace's owner lays it out: its activities gathered in
/// `groups` groups (0: no groups) and `activities` activities in all.
struct PostedJob
{
    WorkType work;
    int groups;
    int activities;
};

/// Jobs whose work may run on into the next season and that are saved with
/// the farm: building, clearing wild land and planting trees.
bool outlivesTheSeason(WorkType work)
{
    switch (work)
    {
    case W_BUILD_HOUSE:
    case W_BUILD_CORRAL:
    case W_BUILD_COOP:
    case W_BUILD_ORCHARD:
    case W_BUILD_PATCH:
    case W_BUILD_FIELD:
    case W_CLEAR_TREES_WILD:
    case W_CLEAR_STONES_WILD:
    case W_PLANT_ORCHARD:
        return true;
    default:
        return false;
    }
}

} // namespace

TEST_F(BundledDesign, EveryJobOfASeasonCanTakeAWorker)
{
    // What a farm posts in each season of a year, in the smallest layout its
    // owner makes: a field's three rows give two groups each, a patch's four
    // slots a group or an activity each, a pruned tree one group per missing
    // fitness point, a kitchen one group per cook place.
    const std::vector<PostedJob> anySeason = {
        {W_BUILD_HOUSE, 0, 1},
        {W_BUILD_CORRAL, 0, 1},
        {W_BUILD_COOP, 0, 6},
        {W_BUILD_ORCHARD, 0, 1},
        {W_BUILD_PATCH, 0, 4},
        {W_BUILD_FIELD, 6, 48},
        {W_CLEAR_TREES_WILD, 0, 1},
        {W_CLEAR_STONES_WILD, 0, 1},
        {W_MAINTAIN_CORRAL, 0, 1},
        {W_MAINTAIN_COOP, 0, 1},
        {W_HARVEST_FISH, 0, 3},
        {W_COOK, 1, 1},
        {W_CARE_BABY, 0, 1},
        {W_REST, 0, 1},
        {W_EAT, 0, 1},
    };
    std::vector<PostedJob> spring = {
        {W_PLOUGH_FIELD, 6, 48}, {W_SOW_FIELD, 6, 48},    {W_SOW_FIELD_EXTRA, 6, 48},
        {W_PLOUGH_PATCH, 0, 4},  {W_WEED_PATCH, 0, 4},    {W_PLANT_PATCH, 4, 4},
        {W_WATER_PATCH, 0, 4},   {W_PLANT_ORCHARD, 0, 2}, {W_MAINTAIN_ORCHARD, 1, 1},
    };
    std::vector<PostedJob> summer = {
        {W_HARVEST_FIELD, 6, 48},  {W_HARVEST_PATCH, 1, 1}, {W_WATER_PATCH, 0, 4},
        {W_HARVEST_ORCHARD, 1, 1}, {W_HARVEST_BUSH, 0, 1},
    };
    spring.insert(spring.end(), anySeason.begin(), anySeason.end());
    summer.insert(summer.end(), anySeason.begin(), anySeason.end());

    RuleTables& rules = sData->getRuleTables();
    std::set<int> posted;
    for (const std::vector<PostedJob>* season : {&spring, &summer})
    {
        for (const PostedJob& job : *season)
        {
            const std::string name = GameEnums::workTypeName(job.work);
            SCOPED_TRACE(name);
            posted.insert(job.work);
            const JobAttributes& attributes = rules.getJobAttributes(job.work);
            ASSERT_EQ(attributes.workType, job.work) << "no row";
            EXPECT_GT(attributes.jobLimit, 0) << "every work has a maximum a farm would use";

            // Fresh, and with all but the last group or activity done.
            const bool grouped = job.groups > 0;
            EXPECT_GE(attributes.maxWorkersFor(grouped, job.groups, job.activities), 1);
            EXPECT_GE(attributes.maxWorkersFor(grouped, grouped ? 1 : 0, 1), 1);

            // A job cancelled at the season end is not saved, so that its
            // owner hears of the cancel and posts the next season's job.
            EXPECT_EQ(attributes.serializable, outlivesTheSeason(job.work));
        }
    }
    for (const GameEnums::NameTable::value_type& work : GameEnums::gWorkTypes)
        EXPECT_EQ(posted.count(work.second), 1u) << work.first << " is posted in no season";

    // Every cook place of every house level takes a cook.
    for (int level = 0; level < rules.getHouseUpgradeCount(); ++level)
    {
        const int cookPlaces = rules.getHouseUpgrade(level).first;
        EXPECT_EQ(rules.getJobAttributes(W_COOK).maxWorkersFor(true, cookPlaces, cookPlaces), cookPlaces) << level;
    }
}

TEST_F(BundledDesign, CropsYieldAndSellForEveryFitnessWeatherAndGrade)
{
    const std::vector<const ContentTypeInfo*> crops = contents(isCrop);
    ASSERT_FALSE(crops.empty());
    for (const ContentTypeInfo* crop : crops)
    {
        SCOPED_TRACE(crop->name);
        const int tier = GameRules::getFitnessTier(crop);
        EXPECT_GE(tier, 1);
        EXPECT_LE(tier, 3);
        for (int fitness = 0; fitness <= 6; ++fitness)
            for (int weather = 0; weather <= W_DROUGHT; ++weather)
                for (float work : {0.0f, 0.5f, 1.0f})
                    for (int bonus = 0; bonus <= 2; ++bonus)
                    {
                        const float factor = GameRules::computeYieldFactor(crop, fitness, weather, work, bonus);
                        EXPECT_GE(factor, 0.0f) << fitness << " " << weather << " " << work << " " << bonus;
                        EXPECT_LE(factor, 1.25f + 1e-5f) << fitness << " " << weather << " " << work << " " << bonus;
                    }

        // The revenues of the good and bad years agree with those the design data derived.
        EXPECT_EQ(GameRules::getProductRevenue(crop, 1), crop->getYieldInfo()->discountRevenue);
        EXPECT_EQ(GameRules::getProductRevenue(crop, 3), crop->getYieldInfo()->bonusRevenue);
        for (int grade : {0, 2, 4, 5})
            EXPECT_EQ(GameRules::getProductRevenue(crop, grade), crop->revenue) << grade;
    }

    // A harvest of any quality the yield factor can give splits without loss.
    for (float quality = 0.0f; quality <= 1.5f; quality += 0.05f)
        for (int count = 0; count <= 25; ++count)
        {
            std::map<int, int> counts;
            GameRules::distributeQuality(quality, count, counts);
            int sum = 0;
            for (const auto& level : counts)
                sum += level.second;
            EXPECT_EQ(sum, count) << quality;
        }
}

TEST_F(BundledDesign, AnimalsArePricedForEveryAgeLevel)
{
    const std::vector<const ContentTypeInfo*> animals = contents(isCorralAnimal);
    ASSERT_FALSE(animals.empty());
    for (const ContentTypeInfo* animal : animals)
    {
        // The corral's care work earns: every sheep is shorn and every horse
        // groomed, but only cows that are not male are milked.
        const bool isCow = animal->name.compare(0, 4, "cow_") == 0;
        const bool earns = !isCow || !sData->getAnimalInfo(animal->name)->isMale;
        int previousPrice = 0;
        for (int level = 0; level <= 6; ++level)
        {
            const int price = GameRules::getContentPrice(animal, level);
            EXPECT_EQ(GameRules::roundNicely(price), price) << animal->name << " " << level;
            EXPECT_GE(price, previousPrice) << animal->name << " grows dearer with age";
            EXPECT_EQ(GameRules::getCorralRevenue(animal, level) > 0, earns) << animal->name << " " << level;
            previousPrice = price;
        }
    }
    for (const char* priced : {"TC_FIELD", "TC_COOP", "TC_CORRAL"})
        EXPECT_EQ(GameRules::getContentPrice(sData->getContentType(priced), 6), sData->getContentType(priced)->price);
}

TEST_F(BundledDesign, EveryFoodHasAnEffectTheRulesKnow)
{
    for (const GameDesignData::FoodTypeMap::value_type& entry : sData->getFoodTypes())
    {
        const FoodTypeInfo& food = *entry.second;
        SCOPED_TRACE(food.name);
        for (int mode = 0; mode <= 2; ++mode)
        {
            const FoodOutcome outcome = GameRules::decideFoodEffect(&food, mode, 300.0f);
            if (outcome.kind == FoodOutcome::FO_MODIFIER)
            {
                EXPECT_GE(outcome.attribute, CA_STRENGTH);
                EXPECT_LE(outcome.attribute, CA_MORALE);
                EXPECT_GT(outcome.value, 0);
            }
        }
        // The meal's morale hint is shown in every language.
        const FoodOutcome morale = GameRules::decideFoodMorale(food.popularity);
        if (morale.kind == FoodOutcome::FO_MODIFIER)
        {
            for (const std::string& code : languageCodes())
                EXPECT_NE(sLanguage->getTranslation(code, morale.hint), "") << code << " " << morale.hint;
        }
    }
    for (int popularity = 1; popularity <= 3; ++popularity)
    {
        const std::string hint = GameRules::decideFoodMorale(popularity).hint;
        for (const std::string& code : languageCodes())
            EXPECT_NE(sLanguage->getTranslation(code, hint), "") << code << " " << hint;
    }
}

TEST_F(BundledDesign, NamesOfEitherSexInEveryLanguage)
{
    for (const std::string& code : languageCodes())
        for (const char* sex : {"male", "female"})
        {
            SCOPED_TRACE(code + " " + sex);
            const std::string key = std::string("name/") + sex + "/";
            const int count = std::atoi(sLanguage->getTranslation(code, key + "count").c_str());
            // Enough names that a family of six finds a free one.
            EXPECT_GE(count, 8);
            std::set<std::string> names;
            for (int k = 1; k <= count; ++k)
            {
                const std::string name = sLanguage->getTranslation(code, key + std::to_string(k));
                EXPECT_NE(name, "") << k;
                names.insert(name);
            }
            EXPECT_EQ(names.size(), static_cast<size_t>(count)) << "names repeat";

            sLanguage->setLanguage(code);
            const bool male = std::string(sex) == "male";
            std::vector<std::string> family;
            for (uint32_t seed = 1; seed <= 6; ++seed)
            {
                QOR::seedRandom(seed);
                EXPECT_EQ(names.count(GameRules::randomCharacterName(*sLanguage, male)), 1u);
                const std::string child = GameRules::randomUnusedName(*sLanguage, male, family);
                EXPECT_EQ(std::count(family.begin(), family.end(), child), 0) << child;
                family.push_back(child);
            }
        }
    sLanguage->setLanguage("EN-UK");
}

TEST_F(BundledDesign, GrownUpsGetEveryBodyAndHeadOfTheirSex)
{
    for (bool male : {true, false})
    {
        std::set<std::string> bodies;
        std::set<std::string> heads;
        for (const std::unique_ptr<BodyPartInfo>& body : sData->getBodies())
            if (body->isMale == male)
                bodies.insert(body->name);
        for (const std::unique_ptr<BodyPartInfo>& head : sData->getHeads())
            if (head->isMale == male)
                heads.insert(head->name);

        std::set<std::string> chosenBodies;
        std::set<std::string> chosenHeads;
        QOR::seedRandom(male ? 21 : 22);
        for (int i = 0; i < 100; ++i)
        {
            const BodyChoice choice = GameRules::chooseRandomBody(male);
            chosenBodies.insert(choice.body);
            chosenHeads.insert(choice.head);
            EXPECT_EQ(choice.hat, "hat0");
        }
        EXPECT_EQ(chosenBodies, bodies) << male;
        EXPECT_EQ(chosenHeads, heads) << male;
    }
}
