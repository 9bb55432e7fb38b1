#pragma once

#include <array>

namespace Game
{

/** The books of one year of a farm: income by product group, spending by
    kind, their totals and the year's result, the farm's value at the year
    end and the three grades it was given. Owned by the scenario state,
    which keeps this year's and last year's. */
struct FiscalYearStats
{
    int grains = 0;
    int vegetables = 0;
    int fruits = 0;
    int animals = 0;     ///< eggs, milk, wool and fish
    int inventory = 0;   ///< wood, livestock, rewards and whatever else is sold
    int incomes = 0;     ///< all income
    int investments = 0; ///< contents, animals, props and house upgrades
    int wages = 0;
    int food = 0;
    float perHead = 0.0f; ///< wages and food per person
    int otherOut = 0;     ///< flower beds
    int outcomes = 0;     ///< all spending
    int result = 0;       ///< incomes - outcomes
    int valuation = 0;    ///< the farm's value at the year end
    // Not saved: -1 until the year is graded.
    int growthGrade = -1;
    int harvestGrade = -1;
    int happinessGrade = -1;
};

/** The change between last year's and this year's books, for the
    end-of-year statistics and the valuation goals. Owned by the scenario
    state and filled at every year end. */
struct YearComparison
{
    /// An income group (or the valuation): the change and, when last year's figure was not 0, its ratio.
    struct GroupEntry
    {
        int difference = 0;
        float ratio = 0.0f;
        bool ratioValid = false;
    };
    /// A total: the change and its ratio, 666 when last year's figure was below 1.
    struct TotalEntry
    {
        int difference = 0;
        float ratio = 0.0f;
    };

    /// The ratio standing for "no last year to compare with".
    static constexpr float kNoBaseRatio = 666.0f;
    /// grains, vegetables, fruits, animals, inventory; the sixth holds inventory too.
    static constexpr int kGroupCount = 6;

    std::array<GroupEntry, kGroupCount> groups;
    TotalEntry incomes;
    TotalEntry outcomes;
    TotalEntry result;
    GroupEntry valuation;

    /// Fills every entry from the two years.
    void compare(const FiscalYearStats& previous, const FiscalYearStats& current);
};

} // namespace Game
