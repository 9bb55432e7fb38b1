#pragma once

#include "gui/Widget.h"

#include <list>
#include <string>
#include <vector>

namespace Game
{
class Input;
class ScenarioState;
struct FiscalYearStats;
struct YearComparison;

/** The end-of-year window's view-model: the closed year's income and
    spending by group, its totals and their change since last year, the
    grades, the cash and the farm's value over the last years. Reads the
    scenario state's records, which outlive it. Owned by its window. Main
    thread only. */
class EndOfYearActivity : public VelGui::UIActivity
{
public:
    /** The farm's scenario state with the closed year and its comparison
        with the year before, and the input service whose mouse listeners
        are refreshed (may be null). */
    EndOfYearActivity(ScenarioState* state, const FiscalYearStats* thisYear, const YearComparison* yearToYear,
                      Input* input);

    /// 0 grains, 1 vegetables, 2 fruits, 3 animals, 4 inventory; another throws.
    int getRevenueThisYearNumber(int category) const;
    /// 0 investments, 1 wages, 2 food, 4 other; another (3, the cost per head, too) throws.
    int getCostThisYearNumber(int category) const;
    /// 0 incomes, 1 outcomes negated, 2 result; another throws.
    int getTotalThisYearNumber(int row) const;
    /// The change since last year of the incomes (0), outcomes negated (1), the result (2); another throws.
    int getTotalChangeThisYearNumber(int row) const;

    std::string getRevenueText(int category) const;
    /// Category 3 is the cost per head with one decimal.
    std::string getCostText(int category) const;
    std::string getTotalText(int row, bool& negative) const;
    /// With "+" before 0 and above.
    std::string getTotalChangeText(int row, bool& negative) const;
    /** Income group line 0..5 (grains, vegetables, fruits, animals, valuation...
        in the window's order): column 0 the difference, column 1 the ratio
        as a percentage; other columns are empty. A bad line throws. */
    std::string getComparisonText(int line, int column, bool& negative) const;

    int getGrowthGrade() const;
    int getHarvestGrade() const;
    int getHappinessGrade() const;
    int getGrowthLevel() const;
    int getHarvestLevel() const;
    int getHappinessLevel() const;
    /// The picture of a grade 0..5.
    static std::string getGradePictureName(int grade);

    std::string getCashText() const;
    bool isScenarioCompleted() const;
    int getYearsLeft() const;
    /// The farm's value at the last year end; the history must not be empty.
    int getValuation() const;
    /// The change of the farm's value since the year before; the value itself when there is no year before.
    int getValuationChange() const;
    /// The height (0..0.9) of the bar of the year so many back (0..8); false when the history is shorter.
    bool getValuationBar(int yearsBack, float& height) const;
    /** The scenario's year (counted from 1) and the farm's value of the bar so many years back (0..8);
        false when the history is shorter. */
    bool getValuationFigure(int yearsBack, int& year, int& value) const;

    /// The year-end save is still writing the farm (the profile's flag, or the executor's save not yet ended).
    bool isSaving() const;
    /// The year-end save has ended without the farm written: the year is not saved.
    bool hasSaveFailed() const;
    /// The year-end save is switched off in the settings: leaving loses the year.
    bool isSaveSwitchedOff() const;
    /// Starts the year-end save again after it failed.
    void retrySave();
    /// Back to the main menu.
    void requestExit();
    /// The pointer told again, unmoved, to the input service's mouse listeners, so that hover states are worked out anew.
    void refreshMouse();

    static const std::vector<int>& getRevenueCategories();
    static const std::vector<int>& getCostCategories();
    static const std::vector<int>& getTotalRows();

private:
    ScenarioState* mpState;             ///< the farm's
    const FiscalYearStats* mpThisYear;  ///< the scenario state's
    const YearComparison* mpYearToYear; ///< the scenario state's
    Input* mpInput;                     ///< not owned; may be null
};

/** A year-to-year ratio as the window shows it: the percentage, truncated,
    up to 1000%, ">1000%" above it, "---" for an invalid (or not a number)
    ratio. negative is set for a ratio below 0. */
std::string comparisonRatioText(float ratio, bool valid, bool& negative);

/** The bar of the year so many back in the farm's values (oldest first):
    its share of the greatest value, times 0.9, never below 0; 0 for every
    bar when no value is above 0. False, with height untouched, when the
    history does not reach that year. */
bool valuationBarHeight(const std::list<int>& values, int yearsBack, float& height);

} // namespace Game
