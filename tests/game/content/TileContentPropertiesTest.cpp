// The player's choice of a content and the name rules that tie a design
// item to its icons, meshes and materials.

#include "game/content/ContentScenario.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/design/DesignDbFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Game::ContentTypeInfo;
using Game::TileContentProperties;
namespace Common = Game::TileContentCommon;

namespace
{

// Builds a design item by hand, owned by the caller. The picture is set to the name, so a test
// that needs the two to differ must change it afterwards.
std::unique_ptr<ContentTypeInfo> item(const std::string& name, int product, int home = Game::TC_PATCH)
{
    std::unique_ptr<ContentTypeInfo> info(new ContentTypeInfo);
    info->name = name;
    info->product = product;
    info->home = home;
    info->catalogPicture = name;
    return info;
}

// Names are built as prefix, underscore and item name, where the product picks the prefix.
TEST(TileContentCommon, MeshAndMaterialNamesFollowTheProduct)
{
    struct Case
    {
        const char* name;
        int product;
        const char* mesh;
        const char* material;
        const char* iconMesh;
        const char* iconMaterial;
    };
    // The mesh name stops at the item name's first underscore while the material keeps the rest,
    // so colour variants share one mesh: "apple_red" gives the mesh "tree_apple" but the material
    // "tree_apple_red".
    const Case cases[] = {
        {"carrot", Game::C_VEGETABLE, "vegetable_carrot", "vegetable_carrot", "vegetable_carrot_icon.mesh",
         "vegetable_carrot"},
        // Grain is drawn as a vegetable, and wheat has its own icon material.
        {"wheat", Game::C_GRAIN, "vegetable_wheat", "vegetable_wheat", "vegetable_wheat_icon.mesh",
         "vegetable_wheat_icon"},
        {"apple_red", Game::C_FRUIT, "tree_apple", "tree_apple_red", "tree_apple_icon.mesh", "tree_apple_red"},
        // Anything else has no prefix: the name is built without it.
        {"cow_brown", Game::C_LIVESTOCK, "_cow", "_cow_brown", "_cow_icon.mesh", "_cow_brown"},
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<ContentTypeInfo> info = item(c.name, c.product);
        EXPECT_EQ(Common::GetMeshName(info.get()), c.mesh);
        EXPECT_EQ(Common::GetMaterialName(info.get()), c.material);
        EXPECT_EQ(Common::getIconMeshName(info.get()), c.iconMesh);
        EXPECT_EQ(Common::getIconMaterialName(info.get()), c.iconMaterial);
    }
    // Without a prefix the function answers false and leaves the output string as it was. The
    // temporary item lives until the end of the full expression, so the raw pointer is valid
    // during the call.
    std::string prefix = "kept";
    EXPECT_FALSE(Common::GetPrefix(item("cow", Game::C_LIVESTOCK).get(), prefix));
    EXPECT_EQ(prefix, "kept");
}

TEST(TileContentCommon, IconNamesAndTextSplitting)
{
    EXPECT_EQ(Common::getIconName(item("carrot", Game::C_VEGETABLE).get()), "interface_icon_carrot");
    // A recipe's picture already carries the icon prefix, and the result must not have it twice.
    std::unique_ptr<ContentTypeInfo> recipe = item("soup", 0, Game::TC_RECIPE);
    recipe->catalogPicture = "interface_icon_soup";
    EXPECT_EQ(Common::getIconName(recipe.get()), "interface_icon_soup");

    struct Case
    {
        const char* text;
        bool found;
        const char* before;
    };
    // The split is at the first separator, so "a_b_c" gives "a". Without a separator the answer is
    // false, yet the output still receives the whole text.
    const Case cases[] = {{"apple_red", true, "apple"},
                          {"apple", false, "apple"},
                          {"_x", true, ""},
                          {"", false, ""},
                          {"a_b_c", true, "a"}};
    for (const Case& c : cases)
    {
        // A leftover value, to show that the output is overwritten even when nothing is found.
        std::string out = "old";
        EXPECT_EQ(Common::splitAtChar(c.text, '_', out), c.found) << c.text;
        EXPECT_EQ(out, c.before) << c.text;
    }
}

TEST(TileContentCommon, FlowerFlagAndRankLock)
{
    std::unique_ptr<ContentTypeInfo> rose = item("rose", 0, Game::TC_FLOWERBED);
    Game::FlowerbedPropTypeInfo* flower = new Game::FlowerbedPropTypeInfo;
    flower->isFlower = true;
    // The item takes ownership here; the raw pointer was needed only to set the flag.
    rose->specificInfo.reset(flower);
    std::unique_ptr<ContentTypeInfo> bench = item("bench", 0, Game::TC_FLOWERBED);
    bench->specificInfo.reset(new Game::FlowerbedPropTypeInfo);
    EXPECT_TRUE(Common::getFlowerbedPropFlag(rose.get()));
    EXPECT_FALSE(Common::getFlowerbedPropFlag(bench.get()));
    // An item without flowerbed details answers false rather than failing.
    EXPECT_FALSE(Common::getFlowerbedPropFlag(item("carrot", Game::C_VEGETABLE).get()));

    ContentTest::RecordingScenario scenario;
    scenario.rank = 3;
    // Ranks below, at and above the player's 3: the lock begins only above it, so an item of rank
    // 3 is already open.
    for (int rank : {2, 3, 4})
    {
        rose->rank = rank;
        EXPECT_EQ(Common::isLockedByRank(rose.get(), &scenario), rank > 3) << rank;
    }
}

/// The bundled rule tables, for the quality shares.
class QualitySplit : public DesignTest::DesignFilesFixture
{
protected:
    // The rule tables are loaded last, after the files fixture and the enums are set up.
    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        GameEnums::init();
        mData.loadRuleTables(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");
    }
    // Held by the fixture so that the loaded tables last through the test body, although no test
    // names it.
    Game::GameDesignData mData;
};

// Amounts such as 1 or 17 don't divide evenly into shares, so rounding could lose or add a unit or
// push a class below zero. The sum must match exactly for every pairing of factor and amount.
TEST_F(QualitySplit, TheClassesAddUpToTheAmount)
{
    for (float factor : {0.0f, 0.3f, 0.5f, 0.77f, 1.0f, 1.3f, 2.0f})
        for (int amount : {0, 1, 3, 10, 17, 1000})
        {
            // Made anew for each pairing, so no earlier split can carry over.
            TileContentProperties props;
            props.mYieldFactor = factor;
            props.mAmount = amount;
            props.splitAmountByQuality();
            ASSERT_EQ(props.mAmountByQuality.size(), 4u);
            int sum = 0;
            for (const auto& entry : props.mAmountByQuality)
            {
                EXPECT_GE(entry.second, 0) << factor << " " << amount;
                sum += entry.second;
            }
            EXPECT_EQ(sum, amount) << "yield factor " << factor;
        }
}

TEST_F(QualitySplit, NewPropertiesHaveFourEmptyClassesAndAnUnknownItemIsRefused)
{
    TileContentProperties props;
    EXPECT_EQ(props.mAmountByQuality, (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    // With no item set the answer is plainly false.
    EXPECT_FALSE(props.hasYieldInfo());
    try
    {
        props.setItemByName("no_such_crop");
        // Unlike ADD_FAILURE(), FAIL() returns from the test, so the checks below would be
        // skipped.
        FAIL() << "an unknown item was taken";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Can't find content: no_such_crop"), std::string::npos) << e.what();
    }
    std::unique_ptr<ContentTypeInfo> carrot = item("carrot", Game::C_VEGETABLE);
    props.setItem(carrot.get());
    EXPECT_FALSE(props.hasYieldInfo());
    // Added after setItem(), yet seen by the next call: the properties refer to the item instead
    // of copying it, so the item must outlive their use of it.
    carrot->yieldInfo.reset(new Game::YieldInfo);
    EXPECT_TRUE(props.hasYieldInfo());
}

} // namespace
