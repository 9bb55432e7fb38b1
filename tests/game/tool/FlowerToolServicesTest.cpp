// The flower tool's palette and hand without a window: buying into a pack
// and planting it empty, where a lifted flower goes when a pack button is
// clicked, choosing and deselecting packs, and selling a pack's seeds.

#include "game/content/FlowerBed.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/ScenarioState.h"
#include "game/tool/FlowerToolServices.h"
#include "tests/game/tool/ToolFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Game::ContentTypeInfo;
using Game::FlowerSpot;
using Game::FlowerToolServicesImpl;
using Game::SeedPack;

namespace
{

/// Hears the hand and takes back what is put back on the bed.
class HandLog : public Game::PickedItemListener, public Game::PlaceContentTypeInfoService
{
public:
    void onItemDropped() override { lines.push_back("dropped"); }
    // Notes whether the item was lifted off the bed or taken out of a pack, so the two kinds of
    // picking read differently in the log.
    void onItemPicked(const ContentTypeInfo* item, bool fromGround) override
    {
        lines.push_back(std::string(fromGround ? "ground " : "pack ") + item->name);
    }
    void onItemUsed() override { lines.push_back("used"); }
    void place(const ContentTypeInfo* item, const std::vector<FlowerSpot*>& spots) override
    {
        lines.push_back("placed " + item->name + " on " + std::to_string(spots.size()));
    }

    // One list takes the calls of both interfaces, so a test can check their order against each
    // other, such as placing before dropping. Tests clear it just before the step they judge.
    std::vector<std::string> lines;
};

// Builds the services over a store of two flowers and a bench for each test. The packs and the
// hand are both reached through the services, so what a test does to one shows in the other.
class FlowerToolServicesTest : public ToolTest::ToolInterfaceTest
{
protected:
    void SetUp() override
    {
        ToolInterfaceTest::SetUp();
        rose = storeFlower("rose", 25, true);
        tulip = storeFlower("tulip", 30, true);
        bench = storeFlower("bench", 60, false);
        services.reset(new FlowerToolServicesImpl(ui.get(), &log));
        services->addPickedItemListener(&log);
    }

    void TearDown() override
    {
        // The services were built with ui, so they go before the base takes its own things down.
        services.reset();
        ToolInterfaceTest::TearDown();
    }

    // Ownership passes to the store, so the pointer handed back is looked up again by name, and
    // each item needs a name of its own. With flower false, as for the bench, the item has the
    // same flowerbed properties but is not marked as a flower.
    const ContentTypeInfo* storeFlower(const std::string& name, int price, bool flower)
    {
        std::unique_ptr<ContentTypeInfo> item(new ContentTypeInfo);
        item->name = name;
        item->price = price;
        item->home = Game::TC_FLOWERBED;
        std::unique_ptr<Game::FlowerbedPropTypeInfo> prop(new Game::FlowerbedPropTypeInfo);
        prop->isFlower = flower;
        prop->side = 1;
        item->specificInfo = std::move(prop);
        mData.storeContentType(std::move(item));
        return mData.getContentType(name);
    }

    // Gives the live pack, not a copy, so filling or clearing it changes what the services see.
    // The index has to be a real one, as the result is dereferenced unchecked.
    SeedPack& pack(int index) { return *services->getState().getCache(index); }
    Game::PickedItemManipulator& hand() { return *services->getPickedItemManipulator(); }
    // Folds the yes-or-no answer and the out parameter into one number: -1 whenever no pack is
    // active, whatever was written to index.
    int activeIndex()
    {
        int index = -1;
        return services->getActiveCacheIndex(index) ? index : -1;
    }
    /// A flower of the item lifted from a spot into the hand.
    void lift(const ContentTypeInfo* item) { hand().pickFromGround(item, {&spot}); }

    HandLog log;
    FlowerSpot spot;
    std::unique_ptr<FlowerToolServicesImpl> services;
    const ContentTypeInfo* rose = nullptr;
    const ContentTypeInfo* tulip = nullptr;
    const ContentTypeInfo* bench = nullptr;
};

TEST_F(FlowerToolServicesTest, ThreePacksBoughtGiveThirtySeedsThatPlantingEmptiesAndTheHandDropsAfterTheLast)
{
    services->selectCache(2, &log); // an empty pack: the catalog would open
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_FALSE(hand().isPickedItem());
    // Filling the active pack also puts its seeds in the hand, with no second click on the pack.
    services->fillActiveCache(rose, 3 * Game::cSeedsInPack);
    EXPECT_EQ(pack(2).getNumber(), 30);
    ASSERT_TRUE(hand().isPickedItem());
    EXPECT_TRUE(hand().isFromCache());
    for (int planted = 1; planted <= 30; ++planted)
    {
        log.lines.clear();
        hand().useItem();
        EXPECT_EQ(pack(2).getNumber(), 30 - planted);
        // True through the 29th seed and false at the 30th, when the pack reaches 0 and the hand
        // lets go.
        EXPECT_EQ(hand().isPickedItem(), planted < 30) << planted;
    }
    // The last seed drops the hand before the use is told.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"dropped", "used"}));
    EXPECT_EQ(pack(2).get(), rose) << "the emptied pack still shows its flower";
    EXPECT_TRUE(services->isActiveCacheEmpty());
}

TEST_F(FlowerToolServicesTest, OnlyACompatiblePackHoldingOneToNineSeedsTakesALiftedFlower)
{
    struct Case
    {
        const char* what;
        // The place in the list is the pack's index, and a null item leaves that pack cleared.
        std::vector<std::pair<const ContentTypeInfo*, int>> packs;
        int found; ///< -1: none
    };
    const Case cases[] = {
        {"all empty", {}, -1},
        {"a full pack of roses", {{rose, 10}}, -1},
        {"a pack of tulips", {{tulip, 5}}, -1},
        {"tulips, then roses", {{tulip, 5}, {rose, 9}}, 1},
        {"an emptied pack of tulips, then roses", {{tulip, 0}, {rose, 1}}, 1},
        {"more than ten roses, then a few", {{rose, 14}, {nullptr, 0}, {rose, 2}}, 2},
    };
    for (const Case& c : cases)
    {
        // The cases share one set of packs, so roses from the case before could otherwise be
        // found.
        for (int i = 0; i < Game::FlowerStock::kPacks; ++i)
            pack(i).clear();
        for (size_t i = 0; i < c.packs.size(); ++i)
            if (c.packs[i].first)
                pack(static_cast<int>(i)).fill(c.packs[i].first, c.packs[i].second);
        // In the last case pack 0 has 14 roses, past the limit, and pack 1 is empty, so the search
        // goes on to pack 2 with its 2 roses.
        const SeedPack* found = services->getState().findCacheFor(rose);
        EXPECT_EQ(found ? found->getIndex() : -1, c.found) << c.what;
    }
    EXPECT_ASSERTION(services->getState().findCacheFor(nullptr), "pContentTypeInfo");
}

TEST_F(FlowerToolServicesTest, ALiftedFlowerClickedOntoAPackGoesWhereItFits)
{
    struct Case
    {
        const char* what;
        const ContentTypeInfo* clickedHolds; ///< 3 seeds of it in pack 3, or none
        int fittingPack;                     ///< pack 1 holds 4 roses, or -1
        int landsIn;                         ///< -1: back on its spot
    };
    // The click is on pack 3 each time. A pack that already has roses and room for more wins over
    // it, then the clicked pack if it is empty; with neither, the flower goes back to the bed.
    const Case cases[] = {
        {"an empty pack", nullptr, -1, 3},
        {"a pack of roses elsewhere", nullptr, 1, 1},
        {"a pack of roses elsewhere beats the clicked one of tulips", tulip, 1, 1},
        {"only the clicked pack, of tulips", tulip, -1, -1},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < Game::FlowerStock::kPacks; ++i)
            pack(i).clear();
        if (c.clickedHolds)
            pack(3).fill(c.clickedHolds, 3);
        if (c.fittingPack >= 0)
            pack(c.fittingPack).fill(rose, 4);
        lift(rose);
        log.lines.clear();
        services->selectCache(3, &log);
        EXPECT_FALSE(hand().isPickedItem()) << c.what;
        EXPECT_EQ(activeIndex(), -1) << c.what;
        if (c.landsIn < 0)
            EXPECT_EQ(log.lines, (std::vector<std::string>{"placed rose on 1", "dropped"})) << c.what;
        else
        {
            EXPECT_EQ(log.lines, (std::vector<std::string>{"dropped"})) << c.what;
            EXPECT_EQ(pack(c.landsIn).get(), rose) << c.what;
            // The lifted rose adds one seed: 4 become 5 in the fitting pack, or an empty pack
            // starts at 1.
            EXPECT_EQ(pack(c.landsIn).getNumber(), c.fittingPack >= 0 ? 5 : 1) << c.what;
        }
    }
}

TEST_F(FlowerToolServicesTest, ClickingTheActivePackDeselectsItAndAnotherSwitchesTheSeedsInHand)
{
    pack(0).fill(rose, 5);
    pack(1).fill(tulip, 6);
    services->selectCache(0, &log);
    EXPECT_EQ(activeIndex(), 0);
    ASSERT_TRUE(hand().isPickedItem());
    EXPECT_EQ(hand().getItem(), rose);

    services->selectCache(1, &log);
    EXPECT_EQ(activeIndex(), 1);
    ASSERT_TRUE(hand().isPickedItem());
    EXPECT_EQ(hand().getItem(), tulip);

    services->selectCache(1, &log);
    EXPECT_EQ(activeIndex(), -1);
    EXPECT_FALSE(hand().isPickedItem());
    EXPECT_EQ(pack(0).getNumber(), 5) << "seeds in the hand never left their pack";
    EXPECT_EQ(pack(1).getNumber(), 6);
    EXPECT_ASSERTION(services->selectCache(5, &log), "((number) >= (0)) && ((number) <= (4))");
}

TEST_F(FlowerToolServicesTest, PreviewingAnEmptyPackReservesItForALiftedItemOnly)
{
    lift(bench);
    services->previewCache(4);
    EXPECT_TRUE(pack(4).isReserved());
    // While reserved, the pack answers with the item in the hand as if it were its own.
    EXPECT_EQ(pack(4).get(), bench);
    services->unpreviewCache(4);
    EXPECT_FALSE(pack(4).isReserved());

    pack(0).fill(rose, 2);
    services->selectCache(0, &log);
    services->previewCache(3);
    EXPECT_FALSE(pack(3).isReserved()) << "seeds from a pack preview nothing";
}

TEST_F(FlowerToolServicesTest, SellingTwelveSeedsOfAPackPricedTwentyFiveGivesTenAndClearsThePack)
{
    Game::ScenarioState& state = *ui->getScenarioState();
    pack(1).fill(rose, 9);
    // Nine and three make the twelve seeds, more than the ten of one bought pack.
    for (int i = 0; i < 3; ++i)
        pack(1).add(rose);
    services->selectCache(1, &log);
    ASSERT_TRUE(services->canSellActiveCache());
    const int before = state.getCash();
    services->sellActiveCache();
    EXPECT_EQ(state.getCash() - before, 10); // 12 x 2.5 x 0.5 = 12, rounded nicely
    EXPECT_TRUE(pack(1).isEmpty());
    // Selling forgets the item as well, whereas a pack planted empty keeps it.
    EXPECT_EQ(pack(1).get(), nullptr);
    EXPECT_FALSE(hand().isPickedItem());
    EXPECT_EQ(activeIndex(), -1);
}

TEST_F(FlowerToolServicesTest, SellingWithNothingToSellChangesNothing)
{
    Game::ScenarioState& state = *ui->getScenarioState();
    const int before = state.getCash();

    // No pack is active.
    EXPECT_FALSE(services->canSellActiveCache());
    // The sale is asked for despite the answer above, and must leave the cash alone by itself.
    services->sellActiveCache();
    EXPECT_EQ(state.getCash(), before);

    // The active pack was planted empty, and a flower lifted from the bed is in the hand.
    pack(0).fill(rose, 1);
    services->selectCache(0, &log);
    // The single seed is planted, so pack 0 stays active with nothing in it; the lift then fills
    // the hand from the bed.
    hand().useItem();
    lift(tulip);
    log.lines.clear();
    EXPECT_FALSE(services->canSellActiveCache());
    services->sellActiveCache();
    EXPECT_EQ(state.getCash(), before);
    // An empty log means the tulip was neither placed nor dropped: a sale that does not happen
    // leaves the hand alone.
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE(hand().isPickedItem());
    EXPECT_EQ(hand().getItem(), tulip);
    EXPECT_EQ(activeIndex(), 0);
}

TEST_F(FlowerToolServicesTest, ALiftedFlowerInTheHandGoesBackToItsSpotWhenThePackIsSold)
{
    pack(2).fill(rose, 4);
    services->selectCache(2, &log);
    // The tulip takes the place of the rose seeds in the hand while pack 2 stays active, so the
    // sale finds a flower there that is not the pack's.
    lift(tulip);
    log.lines.clear();
    services->sellActiveCache();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"placed tulip on 1", "dropped"}));
    EXPECT_TRUE(pack(2).isEmpty());
}

// The answer acts on the active pack, so one is filled and selected before any answer is given.
TEST_F(FlowerToolServicesTest, TheSellAnswerSellsOnYesAndTellsItsListeners)
{
    struct Sold : Game::CacheSoldListener
    {
        void onCacheSold() override { ++count; }
        int count = 0;
    } sold;
    Game::FlowerSellCache cache(services.get());
    cache.addListener(&sold);
    pack(0).fill(rose, 8);
    services->selectCache(0, &log);
    cache.onDialogResult(Game::DialogListener::DR_NO);
    EXPECT_EQ(pack(0).getNumber(), 8);
    EXPECT_EQ(sold.count, 0);
    cache.onDialogResult(Game::DialogListener::DR_YES);
    EXPECT_TRUE(pack(0).isEmpty());
    EXPECT_EQ(sold.count, 1);
}

TEST_F(FlowerToolServicesTest, ThePacksAreTheFarmsFlowerStock)
{
    // A reference to the stock itself: writes through setPack and through pack() reach the same
    // packs.
    Game::FlowerStock& stock = services->getState();
    stock.setPack(3, bench, 7);
    EXPECT_EQ(stock.getPackItem(3), bench);
    EXPECT_EQ(stock.getPackNumber(3), 7u);
    pack(4).fill(rose, 1);
    pack(4).takeOne();
    EXPECT_EQ(stock.getPackItem(4), nullptr) << "an emptied pack saves as empty";
}

} // namespace
