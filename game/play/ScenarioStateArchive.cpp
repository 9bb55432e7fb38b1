// The scenario state's part of the saved farm: the state, its goals and the
// books of its years, in their fixed field order.

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/FiscalYear.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "qor/QorException.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace boost
{
namespace serialization
{
// The same function writes and reads a year, with Archive::is_loading telling the two apart. A
// text archive stores the values by position and not by name, so the order of this chain is the
// format: moving, adding or dropping a field would make existing saves read into the wrong ones.
template <class Archive>
void serialize(Archive& archive, Game::FiscalYearStats& year, unsigned int version)
{
    if (Archive::is_loading::value)
        Game::refuseNewerRecord(version, 0, "a year");
    archive& make_nvp("grains", year.grains) & make_nvp("vegetables", year.vegetables) &
        make_nvp("fruits", year.fruits) & make_nvp("animals", year.animals) & make_nvp("inventory", year.inventory) &
        make_nvp("incomes", year.incomes) & make_nvp("investments", year.investments) & make_nvp("wages", year.wages) &
        make_nvp("food", year.food) & make_nvp("perHead", year.perHead) & make_nvp("otherOut", year.otherOut) &
        make_nvp("outcomes", year.outcomes) & make_nvp("result", year.result) & make_nvp("valuation", year.valuation);
    // NaN and both infinities are refused, on loading only; saving writes the value as it stands.
    if (Archive::is_loading::value && !std::isfinite(year.perHead))
        QOR_THROW("Bad saved year: the spending per head is no number");
}
} // namespace serialization
} // namespace boost

namespace Game
{

namespace
{
/// Most people a saved farm may hold.
const std::size_t kMaxSavedCharacters = 1000;

/// Grades of the years are kept per grade; a saved list longer than the grades is refused.
template <class Archive, std::size_t N>
void serializeGrades(Archive& archive, const char* name, std::array<int, N>& grades)
{
    // The array goes through a vector, filled from the grades on saving and left empty on loading
    // for the archive to fill.
    std::vector<int> saved;
    if (!Archive::is_loading::value)
        saved.assign(grades.begin(), grades.end());
    SavedCollection<std::vector<int>> list(saved, N);
    archive& boost::serialization::make_nvp(name, list);
    if (!Archive::is_loading::value)
        return;
    // A shorter list is accepted and the remaining grades become 0: with N at 4, a saved list of
    // 3, 1 gives 3, 1, 0, 0. The index below needs no check of its own because the list was
    // limited to N.
    grades.fill(0);
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        if (saved[i] < 0)
            QOR_THROW(std::string("Bad saved ") + name + ": " + std::to_string(saved[i]));
        grades[i] = saved[i];
    }
}
} // namespace

template <class Archive>
void ScenarioGoal::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    if (Archive::is_loading::value)
    {
        // The goal makes itself known to the claims before its version or fields can fail, so that
        // ScenarioGoalManager::serialize, using the claims of the same archive, can settle who
        // owns it.
        SavedClaims::of(archive).note(this);
        refuseNewerRecord(version, 0, "a goal");
    }
    archive& make_nvp("id", mId) & make_nvp("prgrs", mProgress) & make_nvp("life", mLife);
    // Zero is accepted for both values; only negative ones are refused.
    if (Archive::is_loading::value && (mProgress < 0 || mLife < 0))
        QOR_THROW("Bad saved goal " + std::to_string(mId) + ": progress " + std::to_string(mProgress) + ", life " +
                  std::to_string(mLife));
}

// Saving writes straight from the members and returns early. Loading collects everything in locals
// and replaces the members only after both the goals and the queue were read, so a failed read
// leaves the manager's own goals and queue as they were.
template <class Archive>
void ScenarioGoalManager::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the goals");
    using boost::serialization::make_nvp;
    std::list<ScenarioGoal*> goals;
    SavedCollection<std::list<ScenarioGoal*>> savedGoals(goals);
    if (Archive::is_saving::value)
    {
        // These pointers are only borrowed for writing; mGoals keeps the ownership.
        for (const std::unique_ptr<ScenarioGoal>& goal : mGoals)
            goals.push_back(goal.get());
        SavedCollection<std::vector<int>> queue(mQueue);
        archive& make_nvp("goals", savedGoals) & make_nvp("queue", queue);
        return;
    }
    SavedClaims& claims = SavedClaims::of(archive);
    std::vector<std::unique_ptr<ScenarioGoal>> loaded;
    std::vector<int> queue;
    try
    {
        archive& make_nvp("goals", savedGoals);
        for (ScenarioGoal* goal : goals)
        {
            // Ownership is taken only after a successful claim. In a list A, B, A the third claim
            // fails; without it two unique_ptrs would delete the same goal.
            if (!claims.claim(goal))
                QOR_THROW("Bad saved goals: a goal is missing or named twice");
            loaded.emplace_back(goal);
        }
        SavedCollection<std::vector<int>> savedQueue(queue);
        archive& make_nvp("queue", savedQueue);
    }
    catch (...)
    {
        // Goals the archive created before the failure may still be plain pointers without an
        // owner. Claiming them here moves them into the local list, which deletes them as the
        // exception leaves. Those already in it fail a second claim and so are not owned twice.
        for (ScenarioGoal* goal : goals)
        {
            if (claims.claim(goal))
                loaded.emplace_back(goal);
        }
        throw;
    }
    // From here the load has succeeded; the move destroys the goals held before.
    mGoals = std::move(loaded);
    mQueue = std::move(queue);
    // Called last, because only now are both the loaded goals and their queue in place.
    rebindAfterLoad();
}

template <class Archive>
void ScenarioState::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the scenario state");
    using boost::serialization::make_nvp;
    // The goal manager is read in place rather than created, so it must exist before loading; the
    // same holds for the two years further down.
    archive& make_nvp("goalsMngr", *mpGoalManager) & make_nvp("cash", mCash);

    std::list<CharacterTraits*> characters;
    SavedCollection<std::list<CharacterTraits*>> savedCharacters(characters, kMaxSavedCharacters);
    if (Archive::is_saving::value)
    {
        for (const std::unique_ptr<CharacterTraits>& traits : mCharacters)
            characters.push_back(traits.get());
        archive& make_nvp("characters", savedCharacters);
    }
    else
    {
        SavedClaims& claims = SavedClaims::of(archive);
        std::vector<std::unique_ptr<CharacterTraits>> loaded;
        try
        {
            archive& make_nvp("characters", savedCharacters);
            for (CharacterTraits* traits : characters)
            {
                // The same rule as for goals: one successful claim for each person, then
                // ownership.
                if (!claims.claim(traits))
                    QOR_THROW("Bad saved people: a person is missing or named twice");
                loaded.emplace_back(traits);
            }
        }
        catch (...)
        {
            // People not yet claimed when the read failed are taken over here, to be deleted with
            // the local list.
            for (CharacterTraits* traits : characters)
            {
                if (claims.claim(traits))
                    loaded.emplace_back(traits);
            }
            throw;
        }
        // The farm's previous people are destroyed only once the whole new list is owned.
        mCharacters = std::move(loaded);
    }

    archive& make_nvp("building", mHouseLevel) & make_nvp("beds", mBeds) & make_nvp("seasonsPassed", mSeasonsPassed);
    // Both ends of the house level's range are allowed, from 0 up to and including kHouseLevels.
    if (Archive::is_loading::value &&
        (mHouseLevel < 0 || mHouseLevel > Scenario::kHouseLevels || mBeds < 0 || mSeasonsPassed < 0))
        QOR_THROW("Bad saved scenario state: house level " + std::to_string(mHouseLevel) + ", " +
                  std::to_string(mBeds) + " beds, " + std::to_string(mSeasonsPassed) + " seasons passed");
    serializeGrades(archive, "growthGrades", mGrowthGrades);
    serializeGrades(archive, "harvestGrades", mHarvestGrades);
    serializeGrades(archive, "happinessGrades", mHappinessGrades);
    archive& make_nvp("thisYear", *mpThisYear) & make_nvp("prevYear", *mpPrevYear);

    // The weather is saved as the enumeration it is, with its class information.
    std::vector<int> weather;
    if (!Archive::is_loading::value)
        weather = mWeather;
    SavedCollection<std::vector<int>, true, WeatherType> savedWeather(weather);
    archive& make_nvp("weather", savedWeather);
    if (Archive::is_loading::value)
    {
        // The kinds pass through a list of plain numbers, and each is checked against the first
        // and last enumerator before it joins mWeather.
        mWeather.clear();
        for (const int kind : weather)
        {
            if (kind < W_SUNNY || kind > W_DROUGHT)
                QOR_THROW("Bad saved scenario state: weather " + std::to_string(kind));
            mWeather.push_back(kind);
        }
    }

    SavedCollection<std::list<int>> farmValues(mFarmValues);
    // This collection works on the member itself, so old values are dropped before the read.
    if (Archive::is_loading::value)
        mFarmValues.clear();
    archive& make_nvp("env", mEnvironmentLevel) & make_nvp("farmVals", farmValues) & make_nvp("lastBirth", mLastBirth);
    // A local number carries the state in both directions; on loading the member changes only
    // after the range check.
    int maternity = mMaternityState;
    archive& make_nvp("maternity", maternity);
    if (Archive::is_loading::value)
    {
        if (maternity < MS_IDLE || maternity > MS_INFANT)
            QOR_THROW("Bad saved scenario state: maternity " + std::to_string(maternity));
        mMaternityState = maternity;
    }
}

// The archive the farm is saved in.
template void ScenarioGoal::serialize(boost::archive::text_oarchive&, unsigned int);
// The templates are defined in this source file, so other sources can link only against the
// archive types named here. A further archive type needs its own line for each of the three
// classes.
template void ScenarioGoal::serialize(CheckedTextIArchive&, unsigned int);
template void ScenarioGoalManager::serialize(boost::archive::text_oarchive&, unsigned int);
template void ScenarioGoalManager::serialize(CheckedTextIArchive&, unsigned int);
template void ScenarioState::serialize(boost::archive::text_oarchive&, unsigned int);
template void ScenarioState::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
