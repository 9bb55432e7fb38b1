// The catalog's view-model over the bundled farm: sections, grades, prices,
// why an item cannot be bought, buying, and what clearing a content gives
// back from the catalog and from the tile-content window.

#include "game/content/TileContentCommon.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/FiscalYear.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/DestructionRecord.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::CatalogActivity;
using Game::ContentTypeInfo;
using Game::TileContentInfoActivity;

namespace
{

/// A crop of its own, with a yield record of the fitness class and work weight.
std::unique_ptr<ContentTypeInfo> cropOf(int fitnessClass, float work)
{
    std::unique_ptr<ContentTypeInfo> crop(new ContentTypeInfo);
    // The name and the home are fixed because the tests that use this crop vary its yield record
    // or overwrite the home themselves. No test looks it up in the design data by this name.
    crop->name = "testcrop";
    crop->home = Game::TC_FIELD;
    // The record has to exist before the next two lines write through it. From then on the crop
    // owns it, and the caller owns both through the returned pointer.
    crop->yieldInfo.reset(new Game::YieldInfo);
    crop->yieldInfo->fitnessWeight = fitnessClass;
    crop->yieldInfo->workWeight = work;
    return crop;
}

// Turns a listed section into plain names in the same order, repeats included, so that one
// comparison with a vector of strings checks the contents, the count and the order together. The
// entries must not be null, as each one is dereferenced.
std::vector<std::string> namesOf(const std::vector<const ContentTypeInfo*>& items)
{
    std::vector<std::string> names;
    for (const ContentTypeInfo* item : items)
        names.push_back(item->name);
    return names;
}

class Catalog : public UiTest::CatalogFarm
{
protected:
    // The goal manager is handed a raw pointer to a definition, so the definitions are owned here.
    // A local owner would free them while the test still reads the goals made from them.
    std::vector<std::unique_ptr<Game::ScenarioGoalDefinition>> mGoalDefinitions; ///< of goals a test adds
};

} // namespace

// The expected grade is ceil(6 x (soil / 6) ^ e), where e grows with the crop's fitness class. The
// table fixes both ends of the soil scale, exact shares and shares that have to be rounded.
TEST(CatalogGrades, ACropsGradeIsSixTimesTheSoilsShareRaisedToItsFitnessExponentRoundedUp)
{
    struct Case
    {
        int soil;
        int fitnessClass;
        int grade;
    };
    // Class 2 has the exponent 0.5, so soil 3 gives 6 x 0.707 = 4.24 and rounds up to 5. Class 3
    // leaves the soil's value as it is, which fits an exponent of 1. The rows of class 5 fit an
    // exponent of 2: soil 3 gives 1.5 and so 2, soil 4 gives 2.67 and so 3, soil 1 gives 0.17 and
    // so 1. Soil 0 gives 0 for the classes above 0, while class 0 still gives 6, as anything to
    // the power of 0 is 1.
    const Case cases[] = {
        // The best soil gives the best grade whatever the crop asks.
        {6, 0, 6},
        {6, 1, 6},
        {6, 2, 6},
        {6, 3, 6},
        {6, 4, 6},
        {6, 5, 6},
        // A crop of class 0 does not care for the soil.
        {0, 0, 6},
        {1, 0, 6},
        {3, 0, 6},
        // Half the soil: 6 x 0.5 ^ e.
        {3, 1, 6},
        {3, 2, 5},
        {3, 3, 3},
        {3, 4, 3},
        {3, 5, 2},
        // Whole shares stay on their grade; others round up.
        {4, 3, 4},
        {2, 3, 2},
        {1, 3, 1},
        {4, 5, 3},
        {1, 5, 1},
        {0, 5, 0},
        {0, 1, 0},
    };
    for (const Case& c : cases)
    {
        // The soil and the class go into the failure message, as the compared grades alone would
        // not tell which row of the table failed.
        SCOPED_TRACE("soil " + std::to_string(c.soil) + ", class " + std::to_string(c.fitnessClass));
        EXPECT_EQ(CatalogActivity::cropGrade(c.soil, c.fitnessClass), c.grade);
    }
}

TEST(CatalogPages, TwelveItemsMakeAPageAndTheQuantityButtonsBuyOneThreeOrSixPacks)
{
    // The count rounds up: 12 items still fit on one page and the 13th opens a second. An empty
    // section has no page at all, not one blank page.
    const std::pair<int, int> pages[] = {{0, 0}, {1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}};
    for (const auto& c : pages)
        EXPECT_EQ(CatalogActivity::getPageCount(c.first), c.second) << c.first << " items";
    // The argument is the button's number, not a quantity: button 2 buys 3 packs and button 3 buys
    // 6. Numbers on either side of the three buttons, 0 and 4 here, give 0 packs.
    const std::pair<int, int> packs[] = {{1, 1}, {2, 3}, {3, 6}, {0, 0}, {4, 0}};
    for (const auto& c : packs)
        EXPECT_EQ(CatalogActivity::getPackCount(c.first), c.second) << "button " << c.first;
}

// Covers the static texts built from a crop's yield record. The upper bound of a work step belongs
// to that step, and the revenue range is worded by the crop's home.
TEST_F(Catalog, WorkWeatherFitnessAndRangeTextsOfACrop)
{
    struct Case
    {
        float work;
        const char* key;
    };
    // 0.1 and 0.2 are stored as floats, a hair above their decimals.
    const Case cases[] = {
        {0.0f, ""},
        {0.05f, "win/catalog/crops/work/1"},
        {0.1f, "win/catalog/crops/work/1"},
        {0.15f, "win/catalog/crops/work/2"},
        {0.2f, "win/catalog/crops/work/2"},
        {0.25f, "win/catalog/crops/work/3"},
    };
    // The bounds need care with the types. 0.1f is about 0.1000000015, so comparing it with the
    // double 0.1 would push it into the second text, although the table wants the first. The same
    // holds for 0.2f and the third text.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.work);
        // The fitness class of 3 plays no part in this loop. The rows differ in the work weight,
        // which alone selects the text.
        const std::unique_ptr<ContentTypeInfo> crop = cropOf(3, c.work);
        EXPECT_EQ(CatalogActivity::getWorkText(crop.get()),
                  std::string(c.key).empty() ? "" : TextUtils::translate(c.key));
    }
    const ContentTypeInfo* wheat = item("wheat");
    // The key is built from the weight in the crop's own record, so a rebalanced wheat does not
    // break this check. What is tested is that the text follows the record.
    EXPECT_EQ(
        CatalogActivity::getWeatherText(wheat),
        TextUtils::translate("win/catalog/crops/weather/" + std::to_string(wheat->getYieldInfo()->weatherWeight)));
    EXPECT_EQ(
        CatalogActivity::getFitnessText(wheat),
        TextUtils::translate("win/catalog/crops/fitness/" + std::to_string(wheat->getYieldInfo()->fitnessWeight)));
    // Beside a field's sowing cost of 720 a bare "54 - 126" read as a loss: it is what one row brings.
    const struct
    {
        // The field and the patch give two lines, one row or plant and then the whole content of
        // 24: 54 x 24 = 1 296 and 1 126 x 24 = 27 024. Their figures are grouped in thousands. The
        // orchard has a single line with its figure ungrouped.
        Game::TileContentType home;
        const char* text;
    } ranges[] = {{Game::TC_FIELD, "54 - 1 126 a row\n1 296 - 27 024 a field"},
                  {Game::TC_PATCH, "54 - 1 126 a plant\n1 296 - 27 024 a patch"},
                  {Game::TC_ORCHARD, "54 - 1126"}};
    for (const auto& c : ranges)
    {
        std::unique_ptr<ContentTypeInfo> ranged = cropOf(1, 0.0f);
        // The crop is made for a field, so the home is replaced before the text is asked for. It
        // decides both the wording and whether a second line with the total appears.
        ranged->home = c.home;
        ranged->yieldInfo->discountRevenue = 54;
        ranged->yieldInfo->bonusRevenue = 1126;
        EXPECT_EQ(CatalogActivity::getRangeText(ranged.get()), c.text) << c.home;
    }
}

// Sowing is priced per row or plant, so the cost is the crop's price times a count that depends on
// the crop. Both patch crops in the table share a sentence but not a count.
TEST_F(Catalog, ACropsDetailsSayWhatSowingAFieldOrAPatchCostsEachSpring)
{
    // The slot showed the price alone, and a field paid it for each of its rows.
    struct Case
    {
        const char* item;
        const char* key;
        // Rows of a field or plants of a patch. It is written out here instead of being asked from
        // the code, so that a changed count shows up: a pumpkin patch takes 16 where a carrot
        // patch takes 24.
        int count;
    };
    const Case cases[] = {{"wheat", "win/catalog/sowing/TC_FIELD", 24},
                          {"carrot", "win/catalog/sowing/TC_PATCH", 24},
                          {"pumpkin", "win/catalog/sowing/TC_PATCH", 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        const ContentTypeInfo* crop = item(c.item);
        // With a price of 0 the cost check below would compare 0 with 0 and prove nothing about
        // the multiplication.
        ASSERT_GT(crop->price, 0);
        EXPECT_EQ(Game::TileContentCommon::getSowingCount(crop), c.count);
        EXPECT_EQ(Game::TileContentCommon::getSowingCost(crop), c.count * crop->price);
        EXPECT_EQ(CatalogActivity::getSowingText(crop),
                  TextUtils::translateWithValues(c.key, {{"$PRICE", std::to_string(crop->price)},
                                                         {"$COUNT", std::to_string(c.count)},
                                                         {"$COST", std::to_string(c.count * crop->price)}}));
    }
    // A figure within the sentence has no blank in front, and one of four digits is grouped.
    std::unique_ptr<ContentTypeInfo> dear = cropOf(1, 0.0f);
    // The crop from the helper belongs to a field and so counts 24 rows: 24 x 50 = 1200, the
    // smallest number of digits that needs a group blank.
    dear->price = 50;
    // The searched piece holds the colon, a single blank, the grouped figure and the full stop. A
    // padded figure would put a second blank after the colon and not be found.
    EXPECT_NE(CatalogActivity::getSowingText(dear.get()).find(": 1 200."), std::string::npos)
        << CatalogActivity::getSowingText(dear.get());
    // Trees are planted once, not every spring.
    EXPECT_EQ(CatalogActivity::getSowingText(item("apple_red")), "");
}

// Follows one activity that browses through several sections, then a second one that chooses for a
// place. The two differ in which sections show a grade. The farm's permissions are set before
// either of them lists anything.
TEST_F(Catalog, SectionsListThePermittedItemsInTheirOrderAndGradeThemForTheTarget)
{
    // As the design database permits them to the first scenario: the contents up to rank 3.
    for (const auto& entry : Game::GameDesignData::single().getContentTypes())
        if (Game::TileContent::isPlayerContentType(entry.second->home))
            farm().getScenario().setContentPermitted(entry.first, entry.second->rank <= 3);
    CatalogActivity browsing(&farm(), true);
    // The same vector is passed to each listing below. A call replaces what the previous one left,
    // as the exact comparisons show: no cow turns up among the flowers.
    std::vector<const ContentTypeInfo*> items;
    // No spotted cow, no horse.
    browsing.listItems(Game::TC_CORRAL, false, items);
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"cow_brown", "cow_bull", "sheep_ram", "sheep_white"}));
    // The flag splits the flower bed section in two: true lists the flowers, false the
    // decorations. Both have the same home type, so the type alone does not tell them apart.
    browsing.listItems(Game::TC_FLOWERBED, true, items);
    EXPECT_EQ(namesOf(items),
              (std::vector<std::string>{"daisy_white", "rose_red", "rose_white", "tulip_red", "tulip_yellow"}));
    browsing.listItems(Game::TC_FLOWERBED, false, items);
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"birdbath", "garden_bench", "gnome", "lantern"}));
    // Parks are not a scenario's to permit; recipes come by their rank, the map's order kept among equals.
    browsing.listItems(Game::TC_PARK, false, items);
    EXPECT_EQ(items.size(), 3u);
    browsing.listItems(Game::TC_RECIPE, false, items);
    EXPECT_EQ(namesOf(items), (std::vector<std::string>{"bread", "porridge", "vegetable_soup", "omelette", "herb_tea",
                                                        "fish_stew", "apple_pie", "roast_chicken"}));
    std::vector<const ContentTypeInfo*> page;
    // Pages are counted from 1. Eight recipes all fit on the first page, and asking for a page
    // past the end empties the output vector instead of leaving the last page in it.
    CatalogActivity::listPageItems(items, 1, page);
    EXPECT_EQ(page.size(), 8u);
    CatalogActivity::listPageItems(items, 2, page);
    EXPECT_TRUE(page.empty());
    // Five recipes more make thirteen: a full page, and one on the second, the last by its rank.
    for (int i = 1; i <= 5; ++i)
    {
        // Eight recipes are listed already, so five more make 13, one above the page size of 12.
        // That is the smallest number that gives a second page.
        std::unique_ptr<ContentTypeInfo> recipe(new ContentTypeInfo);
        recipe->name = "zz_recipe" + std::to_string(i);
        recipe->home = Game::TC_RECIPE;
        // The first of the five gets the highest rank, so it has to come last although it is
        // stored first and its name sorts before the other four. The rank of 30 is also above the
        // profile's 20, which shows that the listing does not leave out recipes the player has no
        // rank for yet.
        recipe->rank = i == 1 ? 30 : 1;
        // The design data takes over the record here. The listing below finds it there, and the
        // local pointer is empty afterwards.
        mData.storeContentType(std::move(recipe));
    }
    browsing.listItems(Game::TC_RECIPE, false, items);
    // The page checks that follow mean something for 13 items alone, so a wrong size ends the test
    // here.
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(CatalogActivity::getPageCount(static_cast<int>(items.size())), 2);
    CatalogActivity::listPageItems(items, 1, page);
    EXPECT_EQ(page.size(), 12u);
    CatalogActivity::listPageItems(items, 2, page);
    EXPECT_EQ(namesOf(page), std::vector<std::string>{"zz_recipe1"});

    EXPECT_EQ(browsing.getCategoryTitle(Game::TC_FLOWERBED, true),
              TextUtils::translate("win/catalog/category/TC_FLOWERBED/flowers"));
    // The flowers flag changes the title of the flower bed section and no other tried here: the
    // corral keeps its plain title with the flag set.
    EXPECT_EQ(browsing.getCategoryTitle(Game::TC_CORRAL, true), TextUtils::translate("win/catalog/category/TC_CORRAL"));

    // This activity is made for choosing an item for a place. It has no target yet, and the grade
    // kinds below are already decided by the mode and the section.
    CatalogActivity choosing(&farm(), false);
    struct KindCase
    {
        int section;
        const char* browsing;
        const char* choosing;
    };
    // The mode matters for the three crop sections: soil quality is a property of a place, so it
    // is graded when choosing and not while browsing. Coops and recipes have the same kind of
    // grade in both modes.
    const KindCase kinds[] = {
        {Game::TC_FIELD, "", "fsquality"},
        {Game::TC_PATCH, "", "fsquality"},
        {Game::TC_ORCHARD, "", "fsquality"},
        {Game::TC_COOP, "animalgrade", "animalgrade"},
        {Game::TC_RECIPE, "star", "star"},
        {Game::TC_CORRAL, "", ""},
        {Game::TC_PARK, "", ""},
        {Game::TC_FLOWERBED, "", ""},
    };
    for (const KindCase& c : kinds)
    {
        EXPECT_EQ(browsing.getGradeKind(c.section), c.browsing) << c.section;
        EXPECT_EQ(choosing.getGradeKind(c.section), c.choosing) << c.section;
    }

    // Wheat asks fitness class 2 (exponent 0.5): on soil 3, ceil(6 x 0.707) = 5; an animal shows its level.
    Game::TileContent& field = plan(Game::TC_FIELD, "", true);
    // Sets the soil the crops are graded for. Corn gets 3 on the same soil that gives wheat 5,
    // which matches fitness classes 3 and 4 in the grade table at the top.
    field.initFitness(3);
    choosing.setTarget(&field);
    EXPECT_EQ(choosing.getItemGrade(item("wheat")), 5);
    EXPECT_EQ(choosing.getItemGrade(item("corn")), 3);
    // The target is still the field. An animal's grade comes straight from its record, and the
    // soil does not enter into it.
    EXPECT_EQ(choosing.getItemGrade(item("horse_grey")), item("horse_grey")->catalogRibbons);
}

// Several obstacles can hold at once, and one text is shown. The cases are built to break two
// rules at a time, so that the text tells which rule is looked at first.
TEST_F(Catalog, TheBuyDisabledReasonsComeInTheirOrder)
{
    Game::TileContent& unbuiltField = plan(Game::TC_FIELD, "", false);
    Game::TileContent& full = plan(Game::TC_CORRAL, "", true);
    // A corral on two tiles holds three animals, so these three fill it.
    addAnimals(full, {"cow_brown", "cow_brown", "cow_bull"});
    Game::TileContent& cows = plan(Game::TC_CORRAL, "", true);
    addAnimals(cows, {"cow_brown"});
    Game::TileContent& bull = plan(Game::TC_CORRAL, "", true);
    // Two of the three places are taken. The one left free matters: in a full corral the room rule
    // would answer before the rules on species and males could be reached.
    addAnimals(bull, {"cow_bull", "cow_brown"});

    struct Case
    {
        const char* what;
        bool browsing;
        Game::TileContent* target;
        const char* item;
        int cash;
        int rank;
        // The return value of the call, which does not say whether buying is barred. A bull beside
        // cows returns true just as a lack of cash does, and choosing no item returns false
        // although a text is written.
        bool reason;
        std::string text;
    };
    // The order that comes out is cash, rank, room, species, second male. The grey horse with 100
    // cash at rank 1 fails on both cash and rank and reports the cash. With 10000 cash and a full
    // corral it fails on rank and room and reports rank 9. A ram in the bull's corral is both
    // another species and a second male, and the species wins. A target under construction comes
    // before the question whether an item is chosen.
    const Case cases[] = {
        {"browsing", true, nullptr, "cow_bull", 0, 1, false, ""},
        {"a target under construction, even without an item", false, &unbuiltField, "", 10000, 20, true,
         TextUtils::translate("win/catalog/buy/disabled/now")},
        {"no item", false, nullptr, "", 10000, 20, false, "gotta click"},
        {"the cash before the rank", false, nullptr, "horse_grey", 100, 1, true,
         TextUtils::translate("win/catalog/buy/disabled/money")},
        {"the rank before the room", false, &full, "horse_grey", 10000, 1, true, TextUtils::getRankRequiredText(9)},
        {"the room before the species", false, &full, "sheep_white", 10000, 20, true,
         TextUtils::translate("win/catalog/buy/disabled/space")},
        {"the species before the male", false, &bull, "sheep_ram", 10000, 20, true,
         TextUtils::translate("win/catalog/buy/disabled/other_animal")},
        {"a second male", false, &bull, "cow_bull", 10000, 20, true,
         TextUtils::translate("win/catalog/buy/disabled/one_male")},
        {"a male beside cows", false, &cows, "cow_bull", 10000, 20, true, ""},
        {"seed packs without a target", false, nullptr, "rose_red", 10000, 20, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cash and rank belong to the shared farm and profile and keep their values from one row
        // to the next, so each row sets both.
        state().setCash(c.cash);
        profile.rank = c.rank;
        CatalogActivity catalog(&farm(), c.browsing);
        catalog.setTarget(c.target);
        const ContentTypeInfo* chosen = std::string(c.item).empty() ? nullptr : item(c.item);
        // A marker that no row expects. It shows that the call writes the text in every one of
        // these cases, even when it returns false.
        std::string text = "(as before)";
        EXPECT_EQ(catalog.getBuyDisabledReason(chosen, text), c.reason);
        EXPECT_EQ(text, c.text);
    }

    // Where an item may go, whatever it costs.
    struct HereCase
    {
        const char* what;
        Game::TileContent* target;
        const char* item;
        bool here;
    };
    // This question looks at the place alone and needs no cash or rank in its rows. The bull's
    // corral refuses a second bull but takes a cow into its last free place, while the full corral
    // refuses the same kind of cow.
    const HereCase here[] = {
        {"no target", nullptr, "rose_red", true},
        {"a target under construction", &unbuiltField, "wheat", false},
        {"a full corral", &full, "cow_brown", false},
        {"another species", &cows, "sheep_white", false},
        {"a second male", &bull, "cow_bull", false},
        {"a male beside cows", &cows, "cow_bull", true},
        {"a cow beside a bull", &bull, "cow_brown", true},
    };
    for (const HereCase& c : here)
    {
        CatalogActivity catalog(&farm(), false);
        catalog.setTarget(c.target);
        EXPECT_EQ(catalog.canBuyHere(item(c.item), 1), c.here) << c.what;
    }
}

// Crops for fields and patches may be bought on credit, while trees, flowers and animals must be
// covered by the cash. The limits are inclusive.
TEST_F(Catalog, FieldsAndPatchesCountTheCreditOtherItemsOnlyTheCash)
{
    farm().getScenario().setCreditLimit(1000);
    state().setCash(50);
    CatalogActivity catalog(&farm(), false);
    struct Case
    {
        const char* item;
        int count;
        bool affordable;
    };
    // With the credit there are 50 + 1000 = 1050 to spend. Wheat costs 30, so 35 of it come to
    // exactly 1050 and pass, while 36 come to 1080 and fail. The red rose is measured against the
    // 50 in cash: one is covered and two are not, even though the credit would pay for them.
    const Case cases[] = {
        {"wheat", 1, true},      {"wheat", 35, true},   {"wheat", 36, false},   {"carrot", 100, true},
        {"apple_red", 1, false}, {"rose_red", 1, true}, {"rose_red", 2, false}, {"cow_brown", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalog.canAfford(item(c.item), c.count), c.affordable) << c.item << " x " << c.count;
}

// The button is checked against the cash alone and drops straight to the first one when its packs
// cost too much. It does not try the next smaller quantity in between.
TEST_F(Catalog, AChosenQuantityTheCashDoesNotCoverFallsBackToOnePack)
{
    // A pack of 10: 40 pays for 3 but not for 6; 30 for 3 exactly; 29 for 1 only.
    ContentTypeInfo pack;
    pack.name = "testflower";
    pack.home = Game::TC_FLOWERBED;
    pack.price = 10;
    struct Case
    {
        int cash;
        int button;
        int kept;
    };
    // With 40 cash, button 3 asks for 6 x 10 = 60 and falls back to button 1, although button 2
    // would cost 30 and fit. A sum that is met exactly is kept: 30 for three packs, 60 for six.
    // With no cash at all button 1 still stays chosen, so the result is a valid button and not a
    // promise that it can be paid.
    const Case cases[] = {{40, 1, 1}, {40, 2, 2}, {40, 3, 1}, {30, 2, 2}, {29, 2, 1}, {60, 3, 3}, {0, 1, 1}};
    CatalogActivity catalog(&farm(), false);
    for (const Case& c : cases)
    {
        state().setCash(c.cash);
        EXPECT_EQ(catalog.fitQuantityButton(&pack, c.button), c.kept) << c.cash << " cash, button " << c.button;
    }
    OrvalenTest::installAssertionCapture();
    // A missing item is a caller's error and is asserted, not answered with the one-pack fallback.
    // The second argument is the expression that has to fail.
    EXPECT_ASSERTION(catalog.fitQuantityButton(nullptr, 2), "pContentTypeInfo");
}

// Goes through the four kinds of purchase one after another: packs without a target, a crop for a
// field, an animal for a corral and a flock for a coop. They differ in when the cash is taken and
// where the item ends up.
TEST_F(Catalog, BuyingPaysAsTheKindOfItemSaysAndListenersHearSeedsForFlowerPacks)
{
    // Seed packs are paid though nothing is placed; the listeners hear the seeds.
    CatalogActivity packs(&farm(), false);
    state().setCash(1000);
    // The second argument is the number of packs and not the button's number, so three times the
    // price is paid.
    EXPECT_TRUE(packs.buy(item("rose_red"), 3));
    EXPECT_EQ(state().getCash(), 1000 - 3 * item("rose_red")->price);
    // A flower pack counts as ten seeds, so three packs are reported as 30. A decoration has the
    // same home type but is reported by the piece, as an animal is.
    EXPECT_EQ(CatalogActivity::getBoughtAmount(item("rose_red"), 3), 30);
    EXPECT_EQ(CatalogActivity::getBoughtAmount(item("gnome"), 3), 3);
    EXPECT_EQ(CatalogActivity::getBoughtAmount(item("cow_brown"), 1), 1);

    // A field's crop is paid when it is sown, not here.
    Game::TileContent& field = plan(Game::TC_FIELD, "", true);
    CatalogActivity forField(&farm(), false);
    forField.setTarget(&field);
    EXPECT_EQ(forField.getBuyLabel(), TextUtils::translate("win/catalog/plant"));
    // The question about replacing depends on whether the place already has a choice. The field
    // has none here, and after the purchase below the same activity answers true.
    EXPECT_FALSE(forField.needsChangeConfirmation());
    state().setCash(1000);
    EXPECT_TRUE(forField.buy(item("wheat"), 1));
    // The field was planned without a choice, so its properties come from the purchase. The
    // assertion keeps the next line from reading through null.
    ASSERT_NE(field.getProperties(), nullptr);
    EXPECT_EQ(field.getProperties()->getItem(), item("wheat"));
    EXPECT_EQ(state().getCash(), 1000);
    EXPECT_TRUE(forField.needsChangeConfirmation());

    // An animal stands in its corral and is paid.
    Game::TileContent& corral = plan(Game::TC_CORRAL, "", true);
    CatalogActivity forCorral(&farm(), false);
    forCorral.setTarget(&corral);
    EXPECT_EQ(forCorral.getBuyLabel(), TextUtils::translate("win/catalog/buy"));
    EXPECT_FALSE(forCorral.needsChangeConfirmation());
    EXPECT_TRUE(forCorral.buy(item("cow_brown"), 1));
    EXPECT_EQ(animalsOf(corral).size(), 1u);
    // The starting sum is still the 1000 set for the field, as sowing it later took nothing from
    // the cash here. A crop that was paid at once would upset this check as well.
    EXPECT_EQ(state().getCash(), 1000 - item("cow_brown")->price);
    int count = 0;
    int capacity = 0;
    // Both calls hand their number back through the argument and use the return value to say
    // whether the target is a corral with such a number.
    EXPECT_TRUE(forCorral.getCorralAnimalCount(count));
    EXPECT_TRUE(forCorral.getCorralCapacity(capacity));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(capacity, 3);

    // A coop's flock is its choice, and paid.
    Game::TileContent& coop = plan(Game::TC_COOP, "", true);
    CatalogActivity forCoop(&farm(), false);
    forCoop.setTarget(&coop);
    // The cow has been paid from the same cash, so the sum is set again before the coop's purchase
    // is measured.
    state().setCash(1000);
    EXPECT_TRUE(forCoop.buy(item("hen_white"), 1));
    // Unlike the cow, which was added as an animal, the flock is stored as the coop's choice, in
    // the same place where a field keeps its crop. The birds are there as well, as the check on
    // the animals below shows.
    EXPECT_EQ(coop.getProperties()->getItem(), item("hen_white"));
    EXPECT_EQ(state().getCash(), 1000 - item("hen_white")->price);
    EXPECT_FALSE(animalsOf(coop).empty());

    OrvalenTest::installAssertionCapture();
    EXPECT_ASSERTION(forCoop.buy(nullptr, 1), "pItem");
}

// The sum in the question is what the change costs after the old choice has been credited, and not
// the full price of the new one.
TEST_F(Catalog, ReplacingAChoiceAsksForThePriceLessTheHomeRefund)
{
    Game::TileContent& coop = plan(Game::TC_COOP, "hen_white", true);
    CatalogActivity catalog(&farm(), false);
    catalog.setTarget(&coop);
    EXPECT_TRUE(catalog.needsChangeConfirmation());
    Game::DialogListener listener;
    catalog.askBuyConfirmation(&listener, item("duck_white"));
    // Half of the hens' price comes back, with the half rounded down by the integer division.
    const int credit = item("duck_white")->price - item("hen_white")->price / 2;
    // The window factory records its calls, and comparing the whole list also shows that a single
    // dialog was opened and nothing else.
    EXPECT_EQ(windows.calls,
              std::vector<std::string>{
                  "dialog " + TextUtils::translateWithValues("dialog/buy/change_brox",
                                                             {{"$CASH", TextUtils::formatThousandsInText(credit)}})});
    OrvalenTest::installAssertionCapture();
    EXPECT_ASSERTION(catalog.askBuyConfirmation(nullptr, item("duck_white")), "pDialogListener");
}

// The same corral is cleared through two activities. They agree on the refund for the plan but not
// on the one for the herd, because the herd was bought animal by animal and is not stored as the
// corral's choice.
TEST_F(Catalog, TheCatalogGivesBackHalfACorralsHerdWhereTheTileContentWindowGivesNothing)
{
    Game::TileContent& corral = plan(Game::TC_CORRAL, "", true);
    addAnimals(corral, {"cow_brown", "cow_bull"});
    // Half the price for each tile: a corral of two tiles gives back 2 x price / 2, which is the
    // full price of one tile.
    const int planRefund = 2 * Game::GameDesignData::single().getContentType("TC_CORRAL")->price / 2;
    // The prices are added before the sum is halved. With two odd prices it matters: 5 and 5 give
    // 5 back, while halving each first would give 2 + 2 = 4.
    const int herdRefund = (item("cow_brown")->price + item("cow_bull")->price) / 2;

    struct Case
    {
        const char* what;
        bool catalog;
        int homeRefund;
    };
    const Case cases[] = {{"the catalog", true, herdRefund}, {"the tile-content window", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CatalogActivity catalog(&farm(), false);
        catalog.setTarget(&corral);
        TileContentInfoActivity window(&farm(), &corral);
        // The catalog carries its own clearing activity, which follows the catalog's target, while
        // the window is made directly for the corral. A reference is taken, so the activity under
        // test is the catalog's own object and not a copy.
        TileContentInfoActivity& clearing = c.catalog ? catalog.getTileContentActivity() : window;
        EXPECT_EQ(clearing.getDestructionRecord()->getPlanRefund(), planRefund);
        EXPECT_EQ(clearing.getDestructionRecord()->getHomeRefund(), c.homeRefund);
        // A herd bought into the corral is no choice of the player's, yet clearing it is asked first.
        EXPECT_EQ(corral.getProperties(), nullptr);
        EXPECT_TRUE(clearing.hasContent());
        // The recorder keeps its calls from the previous case, and the comparison below expects
        // exactly one.
        windows.calls.clear();
        Game::DialogListener listener;
        clearing.askDestroyConfirmation(&listener, &windows);
        // The dialog names two sums: the refund for the herd, and that together with the refund
        // for the plan. The window asks the animals question too, with 0 for the herd and the
        // plan's refund as the total.
        EXPECT_EQ(windows.calls,
                  std::vector<std::string>{
                      "dialog " + TextUtils::translateWithValues(
                                      "dialog/destroy/animals_query",
                                      {{"$CASH", TextUtils::formatThousandsInText(c.homeRefund)},
                                       {"$TOTAL", TextUtils::formatThousandsInText(c.homeRefund + planRefund)}})});
    }

    // Clearing from the catalog pays both refunds and removes the corral with its herd.
    CatalogActivity catalog(&farm(), false);
    catalog.setTarget(&corral);
    state().setCash(1000);
    // Read before the clearing, because refunds are added to the year's inventory and the check
    // needs the difference.
    const int inventory = state().getThisYear().inventory;
    ASSERT_TRUE(catalog.getTileContentActivity().canClear());
    catalog.getTileContentActivity().destroy(&farm());
    EXPECT_EQ(state().getCash(), 1000 + planRefund + herdRefund);
    EXPECT_EQ(state().getThisYear().inventory, inventory + planRefund + herdRefund);
    // Clearing also resets the target, both in the clearing activity and in the catalog around it.
    // Neither may keep pointing to a content that has been removed.
    EXPECT_EQ(catalog.getTileContentActivity().getTarget(), nullptr);
    EXPECT_EQ(catalog.getTarget(), nullptr);
    // After the clearing the corral's reference serves for nothing but its address. The content
    // must not be read through it any more.
    for (Game::TileContentPlan* left : farm().getTileContentManager()->getPlans())
        EXPECT_NE(left->getContent(), &corral);
}

// The question depends on what the home gives back. A flock is named with its sum, an empty corral
// names the plan's refund, and a sown field is announced as giving nothing back although its plan
// is refunded.
TEST_F(Catalog, TheClearingQuestionNamesWhatComesBackForEachKind)
{
    Game::TileContent& coop = plan(Game::TC_COOP, "hen_white", true);
    Game::TileContent& emptyCorral = plan(Game::TC_CORRAL, "", true);
    Game::TileContent& field = plan(Game::TC_FIELD, "wheat", true);
    const Game::GameDesignData& design = Game::GameDesignData::single();
    // A coop stands on one tile, so its plan gives back half the price. The corral and the field
    // below take two tiles each, and two halves make the whole price.
    const int coopPlan = design.getContentType("TC_COOP")->price / 2;
    const int flock = item("hen_white")->price / 2;
    const int corralPlan = design.getContentType("TC_CORRAL")->price;
    const int fieldPlan = design.getContentType("TC_FIELD")->price;
    ASSERT_FALSE(animalsOf(coop).empty());

    struct Case
    {
        const char* what;
        Game::TileContent* content;
        int planRefund;
        int homeRefund;
        std::string question;
        bool holdsContent;
    };
    // The expected sums for the coop are the flock's half price and, as the total, that plus the
    // plan's half. The sown field counts as having content, but its crop has no refund, so its
    // home refund is 0.
    const Case cases[] = {
        {"a coop with its flock", &coop, coopPlan, flock,
         TextUtils::translateWithValues("dialog/destroy/animals_query",
                                        {{"$CASH", TextUtils::formatThousandsInText(flock)},
                                         {"$TOTAL", TextUtils::formatThousandsInText(flock + coopPlan)}}),
         true},
        {"an empty corral", &emptyCorral, corralPlan, 0,
         TextUtils::translateWithValues("dialog/destroy/refund_query",
                                        {{"$CASH", TextUtils::formatThousandsInText(corralPlan)}}),
         false},
        {"a field", &field, fieldPlan, 0, TextUtils::translate("dialog/destroy/norefund_query"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Here the catalog and the window must agree in every row. The difference in refunds
        // concerns a herd that was bought into a corral, not a coop's flock, which is the coop's
        // choice.
        for (bool fromCatalog : {true, false})
        {
            CatalogActivity catalog(&farm(), false);
            catalog.setTarget(c.content);
            TileContentInfoActivity window(&farm(), c.content);
            // Both branches are existing objects, so the expression picks one without copying it.
            // The reference to its record stays valid because both activities live until the end
            // of this pass.
            const Game::DestructionRecord& record =
                *(fromCatalog ? catalog.getTileContentActivity() : window).getDestructionRecord();
            EXPECT_EQ(record.getPlanRefund(), c.planRefund);
            EXPECT_EQ(record.getHomeRefund(), c.homeRefund);
            EXPECT_EQ(record.getDestroyQuestion(), c.question);
            EXPECT_EQ(record.hasContent(), c.holdsContent);
        }
    }

    // The field's window clears it for the plan's refund alone.
    TileContentInfoActivity window(&farm(), &field);
    // Starting from 0 makes the cash afterwards equal to the refund itself.
    state().setCash(0);
    window.destroy(&farm());
    EXPECT_EQ(state().getCash(), fieldPlan);
    OrvalenTest::installAssertionCapture();
    // The first call reset the window's target. Clearing a second time is a caller's error and
    // asserts, so the target has to be checked before the call.
    EXPECT_ASSERTION(window.destroy(&farm()), "mpTarget");
    TileContentInfoActivity coopWindow(&farm(), &coop);
    EXPECT_ASSERTION(coopWindow.destroy(nullptr), "pFarm");
}

// A locked animal holds back the clearing of its corral. The reason text has a separate switch for
// browsing, which the permission to clear does not look at.
TEST_F(Catalog, ClearingWaitsWhileAHerdIsTendedAndOnlyTheCatalogsTargetCanBeCleared)
{
    Game::TileContent& corral = plan(Game::TC_CORRAL, "", true);
    addAnimals(corral, {"cow_brown"});
    Game::Animal& cow = *animalsOf(corral).front();
    ASSERT_NE(cow.getAnimalWork(), nullptr) << "a corral animal has its care";
    // One window serves all the cases. The lock is changed after it was made, so its answers have
    // to come from the herd's present state and not from the moment of its making.
    TileContentInfoActivity window(&farm(), &corral);

    struct Case
    {
        const char* what;
        bool workerOnHisWay;
        bool browsing;
        bool clearable;
        bool reason;
        std::string text;
    };
    // When idle, clearing is allowed and the call still returns true, leaving the text untouched.
    // A locked cow bars clearing and writes the reason. While browsing, the cow is locked too, but
    // the call returns false and replaces the text with the row's own.
    const Case cases[] = {
        {"idle", false, false, true, true, "(as before)"},
        {"a worker on his way to the cow", true, false, false, true,
         TextUtils::translate("win/catalog/clear/disabled_reason")},
        {"while browsing", true, true, false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cow.setLocked(c.workerOnHisWay);
        EXPECT_EQ(window.canClear(), c.clearable);
        std::string text = "(as before)";
        EXPECT_EQ(window.getClearDisabledReason(text, c.browsing), c.reason);
        EXPECT_EQ(text, c.text);
    }
    // The last case leaves the cow locked, so the lock is taken off before the test goes on.
    cow.setLocked(false);

    // The catalog without a target has nothing to clear and no reason to give.
    CatalogActivity packs(&farm(), false);
    // Without a target, the question whether something can be cleared is allowed and answered with
    // false. Asking for the content itself asserts, as does making a window directly for a null
    // content.
    EXPECT_FALSE(packs.getTileContentActivity().canClear());
    std::string text = "(as before)";
    EXPECT_FALSE(packs.getTileContentActivity().getClearDisabledReason(text, false));
    EXPECT_EQ(text, "(as before)");
    OrvalenTest::installAssertionCapture();
    EXPECT_ASSERTION(packs.getTileContentActivity().hasContent(), "pTileContent");
    EXPECT_ASSERTION(TileContentInfoActivity(&farm(), nullptr), "pContent");
}

// What bars the clearing is a worker present at a build job. Neither the waiting job alone nor a
// worker at another kind of job does so.
TEST_F(Catalog, ClearingWaitsOnlyWhileAWorkerIsAtTheBuildJob)
{
    // The workers have to be brought into the scenario first, since the cases need one to send to
    // the sites. The next line stops the test if none came.
    state().introduceCharacters();
    ASSERT_FALSE(farm().getWorkManager()->getWorkers().empty());
    Game::Worker* builder = farm().getWorkManager()->getWorkers().front();
    Game::TileContent& planned = plan(Game::TC_FIELD, "", false);
    Game::Workplace* site = planned.getPlan()->getWorkplace();
    ASSERT_NE(site, nullptr);
    ASSERT_NE(site->getJob(), nullptr) << "a plan waits for its builders";
    ASSERT_EQ(site->getJob()->getWorkType(), Game::W_BUILD_FIELD);
    Game::TileContent& sown = plan(Game::TC_FIELD, "wheat", true);
    Game::Workplace* field = sown.getPlan()->getWorkplace();
    ASSERT_NE(field, nullptr);
    // The third case needs a job on the built field that is not a build job. A job that is there
    // already is kept, and a sowing job is set when there is none.
    if (!field->getJob())
        field->setJob(new Game::Job(Game::W_SOW_FIELD));

    struct Case
    {
        const char* what;
        Game::TileContent* content;
        Game::Workplace* place;
        bool workerThere;
        bool clearable;
    };
    const Case cases[] = {
        {"built by nobody yet", &planned, site, false, true},
        {"a builder at it", &planned, site, true, false},
        {"a worker at the field's other work", &sown, field, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.workerThere)
            c.place->addWorker(builder);
        TileContentInfoActivity window(&farm(), c.content);
        EXPECT_EQ(window.canClear(), c.clearable);
        // Runs after the answer was checked and in every case, including the first, where the
        // worker was never added. It frees the same worker for the next place.
        c.place->removeWorker(builder);
    }
}

// A cleared content is booked as up to two incomes, one for the plan and one for the home. The
// year's totals show the sum, and two goals on the commodities show how it was split.
TEST_F(Catalog, AClearedContentsRefundsAreBookedAsTheirOwnCommoditiesInTheYearsInventory)
{
    Game::TileContent& coop = plan(Game::TC_COOP, "hen_white", true);
    Game::TileContent& field = plan(Game::TC_FIELD, "wheat", true);
    const Game::GameDesignData& design = Game::GameDesignData::single();
    const int coopPlan = design.getContentType("TC_COOP")->price / 2;
    const int flock = item("hen_white")->price / 2;
    const int fieldPlan = design.getContentType("TC_FIELD")->price;
    // A goal per commodity counts the incomes booked as it.
    const auto goal = [this](const std::string& commodity, int id) {
        std::unique_ptr<Game::ScenarioGoalDefinition> definition(new Game::ScenarioGoalDefinition);
        // The caller passes a different id for each goal, so that the two do not share one.
        definition->id = id;
        definition->kind = Game::G_REGULAR;
        definition->name = "commodity";
        definition->parameter = commodity;
        // Set far above the one or two incomes expected here, so that neither goal is reached
        // during the test.
        definition->target = 100;
        Game::ScenarioGoal* made = state().getGoalManager().addGoal(definition.get());
        // The owner moves into the fixture after the goal was made from the raw pointer. The
        // definition stays at the same address, so the move does not disturb the goal.
        mGoalDefinitions.push_back(std::move(definition));
        return made;
    };
    Game::ScenarioGoal* planIncomes = goal("C_VOID", 90);
    Game::ScenarioGoal* homeIncomes = goal("C_LIVESTOCK", 91);

    struct Case
    {
        const char* what;
        Game::TileContent* content;
        int refund;
        int planIncomes; ///< incomes booked as the plan's commodity so far
        int homeIncomes;
    };
    // The counts run on from row to row, so the order matters. The field books one plan income and
    // nothing for its home. The coop then brings the plan incomes to 2 and the home incomes to 1.
    // The goals count bookings and not their amounts.
    const Case cases[] = {
        // Nothing comes back for the field's home: no income of that commodity.
        {"the field", &field, fieldPlan, 1, 0},
        {"the coop with its flock", &coop, coopPlan + flock, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy and not a reference, because clearing changes these very figures. The later one
        // can be a reference, as nothing changes after it is taken.
        const Game::FiscalYearStats before = state().getThisYear();
        TileContentInfoActivity window(&farm(), c.content);
        window.destroy(&farm());
        const Game::FiscalYearStats& after = state().getThisYear();
        EXPECT_EQ(after.inventory, before.inventory + c.refund);
        EXPECT_EQ(after.incomes, before.incomes + c.refund);
        // The refunds must not appear among the sales of the four kinds of goods, not even the
        // coop's among the animals.
        EXPECT_EQ(after.grains, before.grains);
        EXPECT_EQ(after.vegetables, before.vegetables);
        EXPECT_EQ(after.fruits, before.fruits);
        EXPECT_EQ(after.animals, before.animals);
        EXPECT_EQ(planIncomes->getProgress(), c.planIncomes);
        EXPECT_EQ(homeIncomes->getProgress(), c.homeIncomes);
    }
}

TEST_F(Catalog, AParkThatFacesNoWayOnASideSaysWhichParkAndSideUnderItsChannelOnce)
{
    // The log writes every line to the standard output as well.
    testing::internal::CaptureStdout();
    // A bench on every free tile: those on the edge of their area (its front corner among them) face nothing on
    // one side, neither a path nor a tile of the area.
    std::vector<std::string> expected;
    int benches = 0;
    // Each pass puts a bench on a free tile and so uses it up, which ends the loop once no field
    // set has a free tile left.
    while (!findFreeTiles(1).empty())
    {
        Game::TileContent& park = plan(Game::TC_PARK, "park_bench", true);
        ++benches;
        // A bench can be entered from two sides, so the number of its entries tells how many sides
        // have no way in.
        const size_t entries = park.getPlan()->getWorkplace()->getEntries().size();
        EXPECT_GE(entries, 1u) << "every bench is reached from one side at least";
        const Game::Tile* tile = park.getPlan()->getTiles().front();
        // The expected line is built up to the opening bracket before the side's position. The
        // park, its tile and its area are compared, while the coordinates of the blocked side are
        // left out.
        const std::string name = "class Game::Park: Park \"bench\" on tile (" + std::to_string(tile->getX()) + ", " +
                                 std::to_string(tile->getY()) + ") of area " + std::to_string(tile->getFieldSetId()) +
                                 ": no way in on its side at (";
        // Adds one expected line for each side without an entry: a bench with two entries adds
        // none, one with a single entry adds one.
        for (size_t side = entries; side < 2; ++side)
            expected.push_back(name);
    }
    // Lines that the log still holds back have to reach the standard output before the capture
    // ends, or they would be missing from the text read next.
    QOR::Log::flushLive();
    std::istringstream written(testing::internal::GetCapturedStdout());
    ASSERT_GT(benches, 0);
    // Without a bench at an edge, two empty lists would compare equal at the end and the test
    // would pass without having seen a message.
    ASSERT_FALSE(expected.empty()) << "no bench stood on the edge of an area";
    std::vector<std::string> said;
    for (std::string line; std::getline(written, line);)
    {
        EXPECT_EQ(line.find("Missing entry"), std::string::npos) << "a bare line without time or channel";
        const size_t at = line.find("class Game::Park: ");
        if (at != std::string::npos)
        {
            EXPECT_NE(line.find("[report]"), std::string::npos) << line;
            EXPECT_NE(line.find(": that side has no entry"), std::string::npos) << line;
            // Cuts the line from the channel name up to and including the bracket after "at",
            // which are 5 characters counted from the blank. This drops the time in front and the
            // coordinates behind, so the rest has the form of the expected lines.
            said.push_back(line.substr(at, line.find(" at (", at) + 5 - at));
        }
    }
    // The lists are compared in order and in length, so a message that is repeated for the same
    // side fails as well as one that is left out.
    EXPECT_EQ(said, expected) << "one line for each side without a way in";
}

// The window's texts fall back to those of the content type when no item is chosen. The growth
// figures are read from the choice's properties each time they are asked for.
TEST_F(Catalog, TheTileContentWindowDescribesTheContentAndHowItsCropComesOn)
{
    Game::TileContent& bare = plan(Game::TC_FIELD, "", true);
    Game::TileContent& wheat = plan(Game::TC_FIELD, "wheat", true);
    Game::TileContent& park = plan(Game::TC_PARK, "park_bench", true);

    TileContentInfoActivity noCrop(&farm(), &bare);
    EXPECT_EQ(noCrop.getTypeText(), TextUtils::translate("plan/TC_FIELD"));
    EXPECT_EQ(noCrop.getNameText(), TextUtils::translate("planmode/tcinfo/TC_FIELD"));
    EXPECT_EQ(noCrop.getInfoText(), TextUtils::translate("planmode/tcinfo/TC_FIELD/info"));
    EXPECT_FALSE(noCrop.hasItem());
    EXPECT_EQ(noCrop.getItemLevel(), 0);
    std::string icon = "(none)";
    // The return value says whether there is an icon, so it has to be checked before the name is
    // used.
    EXPECT_FALSE(noCrop.getIconName(icon));
    EXPECT_FALSE(noCrop.hasFitnessRecord());

    TileContentInfoActivity crop(&farm(), &wheat);
    EXPECT_EQ(crop.getNameText(), TextUtils::translate("content/wheat"));
    EXPECT_EQ(crop.getInfoText(), TextUtils::translate("content/wheat/info"));
    EXPECT_EQ(crop.getItem(), item("wheat"));
    // The level of a chosen crop is compared with the number of its home type, whereas a place
    // without a choice gives 0.
    EXPECT_EQ(crop.getItemLevel(), Game::TC_FIELD);
    EXPECT_TRUE(crop.getIconName(icon));
    EXPECT_EQ(icon, "interface_icon_wheat");
    EXPECT_TRUE(crop.hasFitnessRecord());
    EXPECT_EQ(crop.isFitnessDisplayed(), wheat.getMaxFitness() != 0);
    // The fitness may be asked for only while it is displayed, as the call asserts otherwise.
    // Whether it is displayed depends on a maximum fitness other than 0.
    if (crop.isFitnessDisplayed())
    {
        EXPECT_EQ(crop.getFitnessCapacity(), wheat.getMaxFitness());
        EXPECT_EQ(crop.getFitness(), wheat.getFitness());
    }

    struct Growth
    {
        float factor;
        int percent;
        float fill;
        const char* text;
    };
    // The percentage and its text go above 100, but the bar is full at 1: a factor of 1.3 shows
    // 130% with a fill of 1.0 and not 1.3.
    const Growth growths[] = {
        {1.3f, 130, 1.0f, "130%"}, {1.0f, 100, 1.0f, "100%"}, {0.5f, 50, 0.5f, "50%"}, {0.0f, 0, 0.0f, "0%"}};
    for (const Growth& g : growths)
    {
        // The factor is changed behind a window that is already open, which shows that it keeps no
        // copy of the progress.
        wheat.getProperties()->mYieldFactor = g.factor;
        EXPECT_EQ(crop.getProgressPercent(), g.percent) << g.factor;
        EXPECT_FLOAT_EQ(crop.getProgressBarFill(), g.fill) << g.factor;
        EXPECT_EQ(crop.getProgressText(), g.text) << g.factor;
    }

    TileContentInfoActivity parkInfo(&farm(), &park);
    EXPECT_EQ(parkInfo.getTypeText(), TextUtils::translate("plan/TC_PARK"));
    EXPECT_EQ(parkInfo.getNameText(), TextUtils::translate("content/park_bench"));
    EXPECT_EQ(parkInfo.getInfoText(), TextUtils::translate("win/catalog/info/parks"));

    OrvalenTest::installAssertionCapture();
    // The item may not be asked for when the content has no properties. Callers check hasItem()
    // first, which answers false for this field without asserting.
    EXPECT_ASSERTION(noCrop.getItem(), "mpContent->getProperties()");
    if (!noCrop.isFitnessDisplayed())
        EXPECT_ASSERTION(noCrop.getFitness(), "isFitnessDisplayed()");
}

// Parks, flowers and decorations share one info text per kind instead of one per item. Calls that
// make no sense for the kind of item assert.
TEST_F(Catalog, ItemTextsOfParksFlowerBedsAndRecipes)
{
    CatalogActivity catalog(&farm(), true);
    EXPECT_EQ(catalog.getInfoText(item("park_bench")), TextUtils::translate("win/catalog/info/parks"));
    EXPECT_EQ(catalog.getInfoText(item("rose_red")), TextUtils::translate("win/catalog/info/flowers"));
    EXPECT_EQ(catalog.getInfoText(item("gnome")), TextUtils::translate("win/catalog/info/decos"));
    EXPECT_EQ(catalog.getRecipeEffectText(item("bread")), "");
    EXPECT_EQ(catalog.getRecipeEffectText(item("herb_tea")),
              TextUtils::getFoodEffectText(Game::GameDesignData::single().getFoodType("herb_tea")));
    // The comparison above would also hold if both sides had no text, so the presence of an effect
    // is checked on its own.
    EXPECT_NE(catalog.getRecipeEffectText(item("herb_tea")), "");
    state().setCash(12345);
    EXPECT_EQ(catalog.getCashText(), "12 345");
    EXPECT_TRUE(CatalogActivity::isCorralCoopOrRecipe(item("bread")));
    // The gnome is a decoration, but its home is the flower bed, and that is what this question
    // goes by.
    EXPECT_TRUE(CatalogActivity::isParkOrFlowerbed(item("gnome")));
    EXPECT_TRUE(CatalogActivity::isCrop(item("apple_red")));
    EXPECT_FALSE(CatalogActivity::isCrop(item("cow_brown")));
    EXPECT_FALSE(catalog.isItemDisabled(item("cow_brown")));
    EXPECT_EQ(CatalogActivity::getSexIconName(item("cow_bull")), "interface_catalogue_sex_male");
    EXPECT_EQ(CatalogActivity::getSexIconName(item("sheep_white")), "interface_catalogue_sex_female");
    EXPECT_EQ(CatalogActivity::getSexIconName(item("wheat")), "");
    OrvalenTest::installAssertionCapture();
    // Wheat is neither a park nor a flower bed item, so it runs into the branch that asserts. The
    // same item fails the next check because its home is not the recipes.
    EXPECT_ASSERTION(catalog.getInfoText(item("wheat")), "false");
    EXPECT_ASSERTION(catalog.getRecipeEffectText(item("wheat")), "content->home == TC_RECIPE");
    EXPECT_ASSERTION(catalog.isItemDisabled(nullptr), "pItem");
}

// The value comes from the area the target lies in and from the target's type, and it changes with
// the target of one and the same activity.
TEST_F(Catalog, AnOrchardsOrFieldsPlacesValueIsItsAreasLimit)
{
    Game::TileContent& field = plan(Game::TC_FIELD, "", true);
    Game::TileContent& corral = plan(Game::TC_CORRAL, "", true);
    CatalogActivity catalog(&farm(), false);
    catalog.setTarget(&field);
    EXPECT_EQ(catalog.getPlacesValue(), farm().getAreaValueForType(field.getAreaId(), Game::TC_FIELD));
    // Keeps the comparison above from passing with 0 on both sides.
    EXPECT_GT(catalog.getPlacesValue(), 0);
    catalog.setTarget(&corral);
    // A corral has no such limit, so the value goes back to 0 and does not keep the field's.
    EXPECT_EQ(catalog.getPlacesValue(), 0);
    // Taking the target away is allowed. Both refunds are then 0 and can be asked for without a
    // check, unlike the clearing activity's question about its content.
    catalog.setTarget(nullptr);
    EXPECT_EQ(catalog.getPlanRefund(), 0);
    EXPECT_EQ(catalog.getHomeRefund(), 0);
}
