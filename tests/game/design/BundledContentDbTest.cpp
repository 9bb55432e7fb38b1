/*
 * Checks the game's content database by loading it through GameDesignData and looking at the
 * records that come out. The fixture reads the database anew for each test, and the tests then
 * walk the loaded maps for a rule the game relies on: names that must exist, links between
 * records, value ranges and sets that must be complete. Parks are the exception, as their
 * templates come from an XML file that one test loads on top. Another test queries the database
 * directly, because a name clash can no longer be seen once the records are loaded.
 */
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <map>
#include <set>

using namespace Game;

namespace
{

std::string bundledDbPath()
{
    return OrvalenTest::dataDir() + "/scripts/game/content.db";
}

/// The game's design database as the build generates it.
class BundledContentDb : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so what one test adds to mData, such
    // as the park templates, never reaches another.
    void SetUp() override
    {
        GameEnums::init();
        mData.loadContentDb(bundledDbPath());
    }

    // The pointers belong to mData's content map, so use them only while that map keeps its
    // entries. A kind without contents gives an empty vector, and a loop over it checks nothing;
    // callers therefore also test a size or a set.
    std::vector<const ContentTypeInfo*> contentsOf(int home) const
    {
        std::vector<const ContentTypeInfo*> result;
        for (const GameDesignData::ContentTypeMap::value_type& entry : mData.getContentTypes())
        {
            if (entry.second->home == home)
                result.push_back(entry.second.get());
        }
        return result;
    }

    // "cow_x" gives "cow". Without an underscore, find returns npos and the whole name comes back.
    static std::string species(const std::string& typeName) { return typeName.substr(0, typeName.find('_')); }

    GameDesignData mData;
};

} // namespace

TEST_F(BundledContentDb, HoldsEveryNameTheGameLooksUp)
{
    // Produce of wild land, bushes and fishponds, and the prices of the plannable kinds.
    for (const char* name : {"wood", "berry", "fish"})
        EXPECT_NO_THROW(mData.getContentType(name)) << name;
    for (int kind : {TC_FIELD, TC_PATCH, TC_ORCHARD, TC_CORRAL, TC_COOP, TC_PARK})
    {
        // Each plannable kind has a content record named after the enum value, which holds its
        // price. The lookup gives null for an unknown name, so the assertion must come before the
        // price is read.
        const ContentTypeInfo* price = mData.findContentType(GameEnums::tileContentTypeName(kind));
        ASSERT_NE(price, nullptr) << GameEnums::tileContentTypeName(kind);
        EXPECT_GT(price->price, 0);
        // With home TC_FIELD, for example, the record would come back from contentsOf(TC_FIELD)
        // and be checked as a crop without yield data.
        EXPECT_EQ(price->home, TC_CLEAR) << "a price record must stay out of the catalog sections";
    }

    // Props by name, with the controller each must have.
    const std::map<std::string, std::string> props = {
        {"well", "PropWell"},     {"bucket", "PropBucket"}, {"food_stack", "PropFoodStack"},
        {"salver", "PropSalver"}, {"cradle", "PropCradle"}, {"cradle_empty", "PropCradleEmpty"},
    };
    for (const auto& prop : props)
        EXPECT_EQ(mData.getPropType(prop.first)->controllerClass, prop.second);
    for (const char* worked : {"bucket", "cradle", "salver"})
        EXPECT_FALSE(mData.getPropType(worked)->actionPoints.empty()) << worked;
    EXPECT_LE(mData.getPropType("salver")->actionPoints.size(), 4u); // one seat per meal on a plate
    // The opposite direction of the map above: there six props must have their controller, here
    // whatever prop names a controller must use one of these six classes. A new controller class
    // has to be added here too.
    const std::set<std::string> controllers = {"PropCradle",    "PropCradleEmpty", "PropSalver",
                                               "PropFoodStack", "PropWell",        "PropBucket"};
    for (const GameDesignData::PropTypeMap::value_type& entry : mData.getPropTypes())
    {
        const PropTypeInfo& prop = *entry.second;
        if (prop.hasController())
        {
            EXPECT_EQ(controllers.count(prop.controllerClass), 1u) << prop.name;
        }
        EXPECT_TRUE(prop.model.size() > 5) << prop.name;
    }
}

TEST_F(BundledContentDb, CropsCanBeGrownAndPriced)
{
    const std::map<int, int> productOfHome = {{TC_FIELD, C_GRAIN}, {TC_PATCH, C_VEGETABLE}, {TC_ORCHARD, C_FRUIT}};
    for (const auto& kind : productOfHome)
    {
        const std::vector<const ContentTypeInfo*> crops = contentsOf(kind.first);
        EXPECT_GE(crops.size(), 3u) << GameEnums::tileContentTypeName(kind.first);
        for (const ContentTypeInfo* crop : crops)
        {
            SCOPED_TRACE(crop->name);
            EXPECT_EQ(crop->product, kind.second);
            const YieldInfo* yield = crop->getYieldInfo();
            ASSERT_NE(yield, nullptr);
            EXPECT_GE(yield->fitnessWeight, 0);
            EXPECT_LE(yield->fitnessWeight, 5);
            EXPECT_GE(yield->weatherWeight, 0);
            EXPECT_LE(yield->weatherWeight, 5);
            // The two prices are factors around 1, and the revenues below must keep the same
            // order: discount, normal, bonus. Equality is allowed, so a crop may go without a
            // discount or a bonus.
            EXPECT_LE(yield->discountPrice, 1.0f);
            EXPECT_GE(yield->bonusPrice, 1.0f);
            EXPECT_GT(crop->revenue, 0);
            EXPECT_LE(yield->discountRevenue, crop->revenue);
            EXPECT_GE(yield->bonusRevenue, crop->revenue);
            // The cast gives null for another type and also for an empty specificInfo. The
            // comparison thus works both ways: patch crops must carry vegetable data, field and
            // orchard crops must not.
            const bool isVegetable = dynamic_cast<const VegetableTypeInfo*>(crop->specificInfo.get()) != nullptr;
            EXPECT_EQ(isVegetable, kind.first == TC_PATCH);
        }
    }
}

TEST_F(BundledContentDb, AnimalsOfCorralsAndCoops)
{
    // Corral animals are bought, born and sold by their type name, and
    // every herd can breed: a male and a female of each species.
    std::map<std::string, std::set<bool>> sexes;
    for (const ContentTypeInfo* animal : contentsOf(TC_CORRAL))
    {
        SCOPED_TRACE(animal->name);
        const std::string kind = species(animal->name);
        EXPECT_TRUE(kind == "cow" || kind == "horse" || kind == "sheep");
        // A bare "cow" would pass the species check above, so the underscore is tested separately.
        EXPECT_NE(animal->name.find('_'), std::string::npos);
        EXPECT_GT(animal->price, 0);
        // A set of bool holds at most two values, so size 2 below means both sexes occur, however
        // many animals share one.
        sexes[kind].insert(mData.getAnimalInfo(animal->name)->isMale);
    }
    // Together with the species check in the loop, this means cow, horse and sheep are all
    // present.
    EXPECT_EQ(sexes.size(), 3u);
    for (const auto& herd : sexes)
        EXPECT_EQ(herd.second.size(), 2u) << herd.first;

    // A coop flock is a cock, hens of the item's variant and chicks.
    std::set<std::string> flocks;
    for (const ContentTypeInfo* flock : contentsOf(TC_COOP))
    {
        SCOPED_TRACE(flock->name);
        const std::string kind = species(flock->name);
        flocks.insert(kind);
        EXPECT_EQ(flock->product, C_EGG);
        EXPECT_GT(flock->revenue, 0);
        // The flock's own name is also the animal name of its hens; cock and chicks are found
        // through the species, as in "duck_cock" and "duck_chicken".
        EXPECT_FALSE(mData.getAnimalInfo(flock->name)->isMale);
        EXPECT_TRUE(mData.getAnimalInfo(kind + "_cock")->isMale);
        EXPECT_FALSE(mData.getAnimalInfo(kind + "_chicken")->isMale);
    }
    EXPECT_EQ(flocks, (std::set<std::string>{"duck", "hen", "turkey"}));
    // This name does not follow the species pattern, so the loop above cannot cover it.
    EXPECT_NO_THROW(mData.getAnimalInfo("chicken_yellow"));
}

TEST_F(BundledContentDb, FlowerBedsParksAndRecipes)
{
    std::set<bool> kinds;
    for (const ContentTypeInfo* item : contentsOf(TC_FLOWERBED))
    {
        SCOPED_TRACE(item->name);
        const FlowerbedPropTypeInfo* bed = dynamic_cast<const FlowerbedPropTypeInfo*>(item->specificInfo.get());
        ASSERT_NE(bed, nullptr);
        EXPECT_GT(bed->mesh.size(), 2u);
        ASSERT_FALSE(bed->material.empty());
        // back() needs a non-empty string, hence the assertion before it. The cast keeps a
        // negative char out of isdigit, where it would be undefined behaviour.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(bed->material.back())));
        EXPECT_EQ(bed->isFlower, bed->growTime > 0);
        kinds.insert(bed->isFlower);
        // A flower's price is that of a pack of ten seeds; one seed sells
        // back for half a tenth of it, rounded down, and must earn something.
        if (bed->isFlower)
        {
            // The lowest price that passes is 20: 20 / 10 * 0.5 is 1, while 19 ends up as 0.
            EXPECT_GE(static_cast<int>((item->price / 10) * 0.5), 1);
        }
    }
    EXPECT_EQ(kinds.size(), 2u) << "flowers and decorations";

    // A park item builds the template named after its first "_".
    mData.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
    const std::vector<const ContentTypeInfo*> parks = contentsOf(TC_PARK);
    EXPECT_GE(parks.size(), 1u);
    for (const ContentTypeInfo* park : parks)
    {
        // Only the first underscore cuts, so "a_b_c" asks for template "b_c". Without the
        // assertion, npos + 1 would wrap to 0 and look up the whole name.
        const std::string::size_type cut = park->name.find('_');
        ASSERT_NE(cut, std::string::npos) << park->name;
        EXPECT_EQ(mData.getParkTemplates().count(park->name.substr(cut + 1)), 1u) << park->name;
    }

    // Every food effect is on the menu, and every recipe shows its clocks.
    std::set<int> effects;
    for (const GameDesignData::FoodTypeMap::value_type& entry : mData.getFoodTypes())
    {
        const FoodTypeInfo& food = *entry.second;
        SCOPED_TRACE(food.name);
        effects.insert(food.effect);
        EXPECT_EQ(mData.getContentType(food.name)->home, TC_RECIPE);
        EXPECT_GE(food.preparationTime, 0);
        EXPECT_LE(food.preparationTime, 5);
        EXPECT_GE(food.cookingTime, 0);
        EXPECT_LE(food.cookingTime, 5);
        EXPECT_GE(food.popularity, 0);
        EXPECT_LE(food.popularity, 3);
        EXPECT_GT(food.portionCosts, 0);
        // A modifier is described by the attribute it changes, other foods by their effect, so
        // only the matching name has to exist.
        if (food.effect == FE_MODIFIER)
            EXPECT_NO_THROW(GameEnums::characterAttributeTypeName(food.traitModifier));
        else
            EXPECT_NO_THROW(GameEnums::foodEffectTypeName(food.effect));
    }
    // The comparison is exact: a food with a further effect fails here until the set is extended.
    EXPECT_EQ(effects, (std::set<int>{FE_NONE, FE_MODIFIER, FE_FATIGUE_DROP}));
    // Each food was found among the recipes above; equal counts then leave no recipe without a
    // food.
    EXPECT_EQ(contentsOf(TC_RECIPE).size(), mData.getFoodTypes().size());
}

TEST_F(BundledContentDb, EveryItemsIconIsNamedAfterTheItem)
{
    // The catalog finds an item's icon from its catalog picture, the info
    // windows and the mover panel from its name; both must give the same
    // picture.
    for (const GameDesignData::ContentTypeMap::value_type& entry : mData.getContentTypes())
    {
        const ContentTypeInfo& item = *entry.second;
        SCOPED_TRACE(item.name);
        const std::string byName = "interface_icon_" + item.name;
        if (item.home == TC_RECIPE)
        {
            // A recipe's picture is its icon as it stands.
            EXPECT_EQ(item.catalogPicture, byName);
        }
        else
        {
            // Outside the recipes the picture is stored without the prefix, so it must equal the
            // item's name: "x" for item "x", where a recipe "x" stores "interface_icon_x".
            EXPECT_EQ("interface_icon_" + item.catalogPicture, byName);
        }
    }
}

TEST_F(BundledContentDb, NoFoodHidesAContent)
{
    sqlite3* db = nullptr;
    // Read-only mode also makes a missing file an error instead of creating an empty database.
    ASSERT_EQ(sqlite3_open_v2(bundledDbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT contents.name FROM contents, foods WHERE contents.name = foods.name", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    // The join gives one row per shared name, so being done at the first step means there is none.
    // On a clash, column 0 holds the name for the message, which is built only on failure.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << "a recipe would replace " << sqlite3_column_text(stmt, 0);
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(BundledContentDb, RanksCountriesScenariosAndFigures)
{
    RuleTables& rules = mData.getRuleTables();
    EXPECT_GE(rules.getMaxRank(), 30);
    // Starts at 1 because each rank is compared with the one below, down to rank 0. Equal points
    // are accepted, falling ones are not.
    for (int rank = 1; rank <= rules.getMaxRank(); ++rank)
        EXPECT_LE(rules.getRankPoints(rank - 1), rules.getRankPoints(rank)) << rank;
    for (const GameDesignData::ContentTypeMap::value_type& entry : mData.getContentTypes())
        EXPECT_LE(entry.second->rank, rules.getMaxRank()) << entry.first;

    // The main menu shows three countries; only the first has farms that come with the game.
    ASSERT_EQ(mData.getCountries().size(), 3u);
    for (const std::unique_ptr<CountryInfo>& country : mData.getCountries())
    {
        EXPECT_GE(country->scenarios.size(), 2u) << country->id;
        // Works both ways and depends on the order of the list: the first country must have an
        // available scenario, the others must have none.
        EXPECT_EQ(country->hasAvailableScenario(), country == mData.getCountries().front()) << country->id;
    }
    std::set<std::string> names;
    for (const std::unique_ptr<ScenarioInfo>& scenario : mData.getScenarios())
    {
        EXPECT_LT(scenario->id, 100) << "ids from 100 on are custom scenarios";
        // If two scenarios shared an id, the lookup could return only one of them, and the
        // comparison would fail for the other.
        EXPECT_EQ(mData.getScenario(scenario->id), scenario.get()) << "ids are unique";
        EXPECT_TRUE(names.insert(scenario->name).second) << scenario->name;
        EXPECT_LE(scenario->rank, rules.getMaxRank());
        EXPECT_FALSE(scenario->targetScore.has_value()) << "only the online greeting brings a target score";
    }

    // Grown-ups of either sex get a body and a head from these lists.
    for (const GameDesignData::BodyPartList* parts : {&mData.getBodies(), &mData.getHeads()})
    {
        // Starts empty for each list, so bodies and heads must each cover both sexes on their own.
        std::set<bool> sexes;
        for (const std::unique_ptr<BodyPartInfo>& part : *parts)
            sexes.insert(part->isMale);
        EXPECT_EQ(sexes.size(), 2u);
    }
}
