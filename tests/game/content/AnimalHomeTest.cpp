#include "game/content/AnimalHome.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{

class Home : public Game::AnimalHome
{
public:
    bool hasAnimals() const override { return false; }
};

TEST(AnimalHomeTest, GuidsStayUniqueAcrossAFarmAndAboveEveryRestoredOne)
{
    Game::AnimalHome::resetGuids();
    std::vector<std::unique_ptr<Home>> homes;
    for (int i = 0; i < 5; ++i)
        homes.emplace_back(new Home);
    std::set<uint32_t> guids;
    for (const auto& home : homes)
    {
        EXPECT_NE(home->getGuid(), 0u) << "0 stands for no home in the traits";
        guids.insert(home->getGuid());
    }
    EXPECT_EQ(guids.size(), homes.size());

    // A loaded farm: homes get their saved guids back, in any order and far
    // above the counter; every later home lies above all of them.
    Game::AnimalHome::resetGuids();
    const uint32_t saved[] = {700, 3, 12000, 41};
    std::vector<std::unique_ptr<Home>> loaded;
    for (uint32_t guid : saved)
    {
        loaded.emplace_back(new Home);
        loaded.back()->restoreGuid(guid);
        EXPECT_EQ(loaded.back()->getGuid(), guid);
    }
    EXPECT_GT(Game::AnimalHome::peekNextGuid(), 12000u);
    guids.clear();
    for (const auto& home : loaded)
        guids.insert(home->getGuid());
    for (int i = 0; i < 3; ++i)
    {
        loaded.emplace_back(new Home);
        EXPECT_GT(loaded.back()->getGuid(), 12000u);
        EXPECT_TRUE(guids.insert(loaded.back()->getGuid()).second);
    }
    // A copied home is a new home with a guid of its own.
    const Home copy(*loaded.front());
    EXPECT_TRUE(guids.insert(copy.getGuid()).second);
}

TEST(AnimalHomeTest, TheHeightIsReadOnlyOnceSet)
{
    Home home;
    EXPECT_FALSE(home.isHeightSet());
    EXPECT_ASSERTION(home.getHeight(), "mIsHeightSet");
    home.setHeight(3.5f);
    EXPECT_FLOAT_EQ(home.getHeight(), 3.5f);
}

} // namespace
