/*
 * Turns a closed year's figures into the numbers, texts and bar heights that the year-end window
 * shows. The year's statistics and the comparison with the year before come in as pointers that
 * are kept, not copied, so both must outlive this object. Grades over the years, farm values, cash
 * and save progress are read from the scenario state at each call. Rows and categories are plain
 * indexes, and an index without a number of its own throws.
 */
#include "game/ui/EndOfYearActivity.h"

#include "game/core/Input.h"
#include "game/design/GameRules.h"
#include "game/play/FiscalYear.h"
#include "game/play/PlayInterface.h"
#include "game/play/ProfileServices.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioState.h"
#include "game/ui/Interface.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace Game
{

namespace
{
/// The share of the greatest farm value the tallest bar reaches.
const float kBarScale = 0.9f;
/// The greatest ratio shown as a number; above it the window shows ">1000%".
const float kMaxShownRatio = 10.0f;
/// The lowest ratio turned into an int percentage; lower ones are shown as it.
const float kMinShownRatio = -1.0e6f;

// Being noreturn, it lets the switches below end in their default case without returning a value.
[[noreturn]] void refuse(const char* operation)
{
    throw QOR::Exception(operation, __FILE__, __LINE__);
}

// Zero counts as not negative. The minus sign is already in the text, so the flag is extra
// information for the caller.
std::string signedText(int value, bool& negative)
{
    negative = value < 0;
    return std::to_string(value);
}
} // namespace

// The input may be null, unlike the other three; refreshMouse() checks for it.
EndOfYearActivity::EndOfYearActivity(ScenarioState* state, const FiscalYearStats* thisYear,
                                     const YearComparison* yearToYear, Input* input)
    : mpState(state), mpThisYear(thisYear), mpYearToYear(yearToYear), mpInput(input)
{
    QOR_ASSERT(mpState);
    QOR_ASSERT(thisYear);
    QOR_ASSERT(yearToYear);
}

int EndOfYearActivity::getRevenueThisYearNumber(int category) const
{
    switch (category)
    {
    case 0:
        return mpThisYear->grains;
    case 1:
        return mpThisYear->vegetables;
    case 2:
        return mpThisYear->fruits;
    case 3:
        return mpThisYear->animals;
    case 4:
        return mpThisYear->inventory;
    default:
        refuse("getRevenueThisYearNumber");
    }
}

// Category 3 has no int value and throws here, although getCostCategories() lists it. Code that
// walks those categories has to go through getCostText(), which handles 3 itself.
int EndOfYearActivity::getCostThisYearNumber(int category) const
{
    switch (category)
    {
    case 0:
        return mpThisYear->investments;
    case 1:
        return mpThisYear->wages;
    case 2:
        return mpThisYear->food;
    case 4:
        return mpThisYear->otherOut;
    default:
        refuse("getCostThisYearNumber");
    }
}

int EndOfYearActivity::getTotalThisYearNumber(int row) const
{
    switch (row)
    {
    case 0:
        return mpThisYear->incomes;
    case 1:
        // Outcomes change sign so that spending reads as a loss: outcomes of 300 give -300.
        return -mpThisYear->outcomes;
    case 2:
        return mpThisYear->result;
    default:
        refuse("getTotalThisYearNumber");
    }
}

int EndOfYearActivity::getTotalChangeThisYearNumber(int row) const
{
    switch (row)
    {
    case 0:
        return mpYearToYear->incomes.difference;
    case 1:
        // The sign is turned as in the totals: a difference of 200 in the outcomes gives -200, so
        // higher spending shows as a change for the worse.
        return -mpYearToYear->outcomes.difference;
    case 2:
        return mpYearToYear->result.difference;
    default:
        refuse("getTotalChangeThisYearNumber");
    }
}

std::string EndOfYearActivity::getRevenueText(int category) const
{
    return std::to_string(getRevenueThisYearNumber(category));
}

std::string EndOfYearActivity::getCostText(int category) const
{
    if (category != 3)
        return std::to_string(getCostThisYearNumber(category));
    // Category 3 is the per-head figure, a fraction shown with one decimal, so 2.25 is not cut
    // down to 2.
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(mpThisYear->perHead));
    return text;
}

std::string EndOfYearActivity::getTotalText(int row, bool& negative) const
{
    return signedText(getTotalThisYearNumber(row), negative);
}

std::string EndOfYearActivity::getTotalChangeText(int row, bool& negative) const
{
    const std::string text = signedText(getTotalChangeThisYearNumber(row), negative);
    // Only the plus has to be added: 150 gives "+150", 0 gives "+0" and -40 stays "-40".
    return negative ? text : "+" + text;
}

std::string EndOfYearActivity::getComparisonText(int line, int column, bool& negative) const
{
    static const int kEntries[] = {0, 1, 2, 3, 5, 4};
    if (line < 0 || line >= static_cast<int>(std::size(kEntries)))
        refuse("getComparisonText");
    const YearComparison::GroupEntry& entry = mpYearToYear->groups[kEntries[line]];
    switch (column)
    {
    case 0:
        return signedText(entry.difference, negative);
    case 1:
        return comparisonRatioText(entry.ratio, entry.ratioValid, negative);
    // Unlike a bad line, an unknown column does not throw, and it leaves the negative flag as the
    // caller had it.
    default:
        return "";
    }
}

int EndOfYearActivity::getGrowthGrade() const
{
    return mpThisYear->growthGrade;
}
int EndOfYearActivity::getHarvestGrade() const
{
    return mpThisYear->harvestGrade;
}
int EndOfYearActivity::getHappinessGrade() const
{
    return mpThisYear->happinessGrade;
}
// The level averages the grades the state has gathered, while the grade above is this year's
// alone. The same holds for harvest and happiness.
int EndOfYearActivity::getGrowthLevel() const
{
    return GameRules::averageLevel(mpState->getGrowthGrades());
}
int EndOfYearActivity::getHarvestLevel() const
{
    return GameRules::averageLevel(mpState->getHarvestGrades());
}
int EndOfYearActivity::getHappinessLevel() const
{
    return GameRules::averageLevel(mpState->getHappinessGrades());
}

std::string EndOfYearActivity::getGradePictureName(int grade)
{
    QOR_ASSERT(((grade) >= (0)) && ((grade) <= (5)));
    // Grades count from 0 but the pictures from 1, so grade 0 takes picture 1 and grade 5 picture
    // 6.
    return "interface_yearstats_grade_" + std::to_string(grade + 1);
}

std::string EndOfYearActivity::getCashText() const
{
    return std::to_string(mpState->getCash());
}

bool EndOfYearActivity::isScenarioCompleted() const
{
    // The outcome counts only once the scenario is over.
    return mpState->isScenarioOver() && mpState->getOutcome() == ScenarioState::SO_COMPLETED;
}

int EndOfYearActivity::getYearsLeft() const
{
    return mpState->getYearsLeft();
}

int EndOfYearActivity::getValuation() const
{
    const std::list<int>& values = mpState->getFarmValues();
    const std::size_t size = values.size();
    QOR_ASSERT(size > 0);
    // Values are kept oldest first, so the last one is the newest.
    return values.back();
}

int EndOfYearActivity::getValuationChange() const
{
    const std::list<int>& values = mpState->getFarmValues();
    const std::size_t size = values.size();
    QOR_ASSERT(size > 0);
    // With a single value there is nothing to compare with, and the whole value counts as the
    // change. With 100 then 150, the result is 50.
    if (size == 1)
        return values.back();
    return values.back() - *std::next(values.rbegin());
}

bool EndOfYearActivity::getValuationBar(int yearsBack, float& height) const
{
    return valuationBarHeight(mpState->getFarmValues(), yearsBack, height);
}

bool EndOfYearActivity::getValuationFigure(int yearsBack, int& year, int& value) const
{
    QOR_ASSERT(((yearsBack) >= (0)) && ((yearsBack) <= (8)));
    const std::list<int>& values = mpState->getFarmValues();
    // Counts back from the newest value. With three values, yearsBack 0 gives index 2 and
    // yearsBack 2 gives index 0; yearsBack 3 gives -1, so the call returns false and leaves year
    // and value untouched.
    const int index = static_cast<int>(values.size()) - yearsBack - 1;
    if (index < 0)
        return false;
    // The window opens once the year is closed: both its seasons have passed.
    year = mpState->getSeasonsPassed() / 2 - yearsBack;
    // With six seasons passed, yearsBack 1 is year 6 / 2 - 1 = 2.
    value = *std::next(values.begin(), index);
    return true;
}

bool EndOfYearActivity::isSaving() const
{
    // The executor's save ends only once it knows how it went: the window never reads an outcome not yet known.
    const ProfileServices* profile = mpState->getProfile();
    const ScenarioExecutor* executor = mpState->getExecutor();
    // Either save keeps the window waiting. The profile and the executor may each be null, which
    // counts as not saving.
    return (profile != nullptr && profile->isSaving()) || (executor != nullptr && executor->isYearEndSaveRunning());
}

bool EndOfYearActivity::hasSaveFailed() const
{
    const ScenarioExecutor* executor = mpState->getExecutor();
    return executor != nullptr && executor->hasYearEndSaveFailed();
}

bool EndOfYearActivity::isSaveSwitchedOff() const
{
    const ScenarioExecutor* executor = mpState->getExecutor();
    return executor != nullptr && executor->isYearEndSaveSwitchedOff();
}

void EndOfYearActivity::retrySave()
{
    // Without an executor there is no year-end save to repeat, and the call does nothing.
    if (ScenarioExecutor* executor = mpState->getExecutor())
        executor->retryYearEndSave();
}

void EndOfYearActivity::requestExit()
{
    PlayInterface* ui = mpState->getInterface();
    QOR_ASSERT(ui != NULL);
    ui->requestExit(Interface::ER_MAIN_MENU);
}

void EndOfYearActivity::refreshMouse()
{
    if (mpInput)
        mpInput->repeatPointer();
}

const std::vector<int>& EndOfYearActivity::getRevenueCategories()
{
    static const std::vector<int> kCategories = {0, 1, 2, 3, 4};
    return kCategories;
}

const std::vector<int>& EndOfYearActivity::getCostCategories()
{
    static const std::vector<int> kCategories = {0, 1, 2, 3, 4};
    return kCategories;
}

const std::vector<int>& EndOfYearActivity::getTotalRows()
{
    static const std::vector<int> kRows = {0, 1, 2};
    return kRows;
}

// The ratio is a fraction, cut toward zero to whole percent: 0.256 gives "25%" and exactly 10
// still gives "1000%". An invalid or NaN ratio gives dashes and is never negative.
std::string comparisonRatioText(float ratio, bool valid, bool& negative)
{
    negative = false;
    if (!valid || std::isnan(ratio))
        return "---";
    negative = ratio < 0.0f;
    // Compared as a float first: a large ratio would overflow the int percentage.
    if (ratio > kMaxShownRatio)
        return ">1000%";
    // The lower limit keeps the product at -100000000 or above, which fits an int.
    const int percent = static_cast<int>(std::max(ratio, kMinShownRatio) * 100.0f);
    return std::to_string(percent) + "%";
}

bool valuationBarHeight(const std::list<int>& values, int yearsBack, float& height)
{
    QOR_ASSERT(((yearsBack) >= (0)) && ((yearsBack) <= (8)));
    const int index = static_cast<int>(values.size()) - yearsBack - 1;
    // Also catches an empty list, whose index is at most -1, before the greatest value is looked
    // up.
    if (index < 0)
        return false;
    // The scale comes from the whole list, including years too far back to be asked for. With 200,
    // 400 and 300, the newest bar is 300 / 400 * 0.9 = 0.675 and the one before it 0.9.
    const int greatest = *std::max_element(values.begin(), values.end());
    const int value = *std::next(values.begin(), index);
    // Avoids dividing by zero and gives a worthless farm a flat bar. The call still returns true,
    // because the year exists.
    if (greatest <= 0 || value <= 0)
        height = 0.0f;
    else
        height = static_cast<float>(value) / static_cast<float>(greatest) * kBarScale;
    return true;
}

} // namespace Game
