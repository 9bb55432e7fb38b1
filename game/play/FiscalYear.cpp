/*
 * Turns two years' books into changes and growth ratios, overwriting the comparison in place.
 * Groups and the valuation flag whether their ratio may be read; totals carry a marker value
 * instead.
 */
#include "game/play/FiscalYear.h"

namespace Game
{

namespace
{

void compareGroup(YearComparison::GroupEntry& entry, int previous, int current)
{
    entry.difference = current - previous;
    // An unchanged figure is invalid too, so check ratioValid before reading ratio: 200 to 250
    // gives 0.25, 200 to 200 keeps the older ratio.
    entry.ratioValid = previous != 0 && current != previous;
    // Without a valid ratio the last one stays, unread.
    if (entry.ratioValid)
        entry.ratio = static_cast<float>(current - previous) / static_cast<float>(previous);
}

void compareTotal(YearComparison::TotalEntry& entry, int previous, int current)
{
    entry.difference = current - previous;
    // Catches losses as well as zero, since a negative base would flip the ratio's sign: a result
    // going from -50 to 100 gives difference 150 and ratio 666.
    if (previous < 1)
        entry.ratio = YearComparison::kNoBaseRatio;
    else if (current == previous)
        entry.ratio = 0.0f;
    else
        entry.ratio = static_cast<float>(current - previous) / static_cast<float>(previous);
}

} // namespace

void YearComparison::compare(const FiscalYearStats& previous, const FiscalYearStats& current)
{
    compareGroup(groups[0], previous.grains, current.grains);
    compareGroup(groups[1], previous.vegetables, current.vegetables);
    compareGroup(groups[2], previous.fruits, current.fruits);
    compareGroup(groups[3], previous.animals, current.animals);
    compareGroup(groups[4], previous.inventory, current.inventory);
    // The statistics read their inventory line from the sixth entry.
    compareGroup(groups[5], previous.inventory, current.inventory);
    compareTotal(incomes, previous.incomes, current.incomes);
    compareTotal(outcomes, previous.outcomes, current.outcomes);
    compareTotal(result, previous.result, current.result);
    compareGroup(valuation, previous.valuation, current.valuation);
}

} // namespace Game
