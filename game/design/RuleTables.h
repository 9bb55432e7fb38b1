#pragma once

#include "game/design/GameEnums.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Game
{

class RuleTables;

/// How a skill level changes work: one row of "skill impact".
struct SkillImpactRow
{
    float speedFactor = 0.0f;  ///< speed of the work animations
    int fatigueCycles = 0;     ///< fatigue animations slipped in when the activity has them
    float secondFactor = 0.0f; ///< efficiency of the work
};

/// One age group: one row of "aging".
struct AgingRow
{
    int start = 0; ///< first age of the group, in years
    AgeType ageType = A_NEWBORN;
    int vitalityBonus = 0; ///< added to the vitality of people of that age
};

/// What one work type is: one row of "job attributes". A work type
/// without a row reads as all zeros.
struct JobAttributes
{
    /** Most workers a job of this type takes at once. A job whose activities
        are gathered in groups gives every worker a group of his own, so it
        never takes more workers than it has open groups; `jobLimit` caps
        that further when it is set, and a limit of 0 leaves the open groups
        as the only cap (taking the smaller of 0 and the open groups would
        leave such a job full before anyone came). A job without groups
        takes `jobLimit` workers, or one per unfinished activity when the
        limit is 0. The job asks this with its own counts. */
    int maxWorkersFor(bool hasGroups, int openGroups, int unfinishedActivities) const;

    WorkType workType = W_NONE;
    SkillType skill = S_TILTH; ///< the skill the work trains and depends on
    JobWeightType jobWeight = J_LIGHT;
    ContentEffectType contentEffect = CE_NONE; ///< what critical work does to the content
    int amountPerActivity = 0;                 ///< critical amount added per activity of a job
    int amountPerItem = 0;     ///< follow-up critical amount per activity once the first limit is reached
    bool serializable = false; ///< jobs of this type are saved with the farm and outlive the season end
    bool logged = false;       ///< jobs of this type appear in the job log
    int rankPoints = 0;        ///< points a finished job gives
    int jobLimit = 0;          ///< most workers at a job of this type; 0: no fixed limit (see maxWorkersFor)
    bool isRest = false;       ///< the job weight is J_REST
};

/** Reads one table block of the rule spreadsheet: rows of cell texts
    arrive one by one, the first `rowsToSkip` are headings, and every other
    row must have `minCells` cells. One subclass per table kind. */
class RuleTableFeeder
{
public:
    RuleTableFeeder(RuleTables& owner, int rowsToSkip, int minCells);
    virtual ~RuleTableFeeder() = default;

    /// Skips heading rows, checks the cell count and converts the rest;
    /// too few cells throw QOR::Exception "Corrupted table row!".
    void feed(const std::vector<std::string>& cells, int rowIndex);

protected:
    virtual void parseRow(const std::vector<std::string>& cells, int rowIndex) = 0;

    RuleTables& owner; ///< the tables this reader fills
    int rowsToSkip;    ///< heading rows of the block, the "table:" row included
    int minCells;      ///< cells a data row needs
};

/** The game's numeric balancing: how morale, skills and strength change
    work, how people tire and age, what animals cost and earn, how quality
    spreads, the grades of a year and what each house level holds. Read once
    from the rule spreadsheet (the rank points from the design database),
    owned by the design data and read-only afterwards, except that the keyed
    lookups add an empty entry for a key they do not hold.

    Indexed lookups check their index: one outside the table throws
    QOR::Exception naming the table. */
class RuleTables
{
public:
    RuleTables();
    ~RuleTables();

    RuleTables(const RuleTables&) = delete;
    RuleTables& operator=(const RuleTables&) = delete;

    /** Reads the spreadsheet file: every table block of every worksheet.
        Broken files throw QOR::Exception naming the file, the table and the
        row where the fault lies. */
    void load(const std::string& path);

    /// Appends the points of the next rank (the database reader, in rank order).
    void addRankPoints(int points);

    /// Speed and efficiency factors of a morale value; (0, 0) for a value without a row.
    std::pair<float, float> getMoraleImpact(int morale);
    const SkillImpactRow& getSkillImpact(int skillLevel) const;
    /// The value for a strength and a job weight; J_REST has no column.
    float getStrengthImpact(int strength, int jobWeight) const;
    float getVitality(int vitality) const;
    /// Rows of the vitality table: vitalities 0 to the count - 1.
    int getVitalityRowCount() const { return static_cast<int>(mVitality.size()); }
    float getFatigueRate(int fatigueLevel) const;
    float getExpGain(int dexterity) const;
    int getExpGainRowCount() const { return static_cast<int>(mExpGain.size()); }
    int getMaxSkillLevel() const;
    /// Experience at which a skill level begins.
    float getSkillLevelValue(int skillLevel) const;
    float getCookingFactor(int skillLevel) const;
    /// The age group an age falls in: the last row starting at or below it,
    /// the first row for an age below every start.
    const AgingRow& getAgingRow(int age) const;
    /// First age of an age group; a group without a row throws "No age match".
    int getAgeStart(AgeType ageType) const;
    /// The attributes of a work type; an all-zero record for one without a row.
    const JobAttributes& getJobAttributes(WorkType workType);
    /// The row of a work type, or null when the table has none; adds nothing.
    const JobAttributes* findJobAttributes(WorkType workType) const;
    float getLivestockPriceFactor(int ageLevel) const;
    float getLivestockRevenueFactor(int ageLevel) const;
    /// Good seasons needed to reach an orchard stage, and the fruit of a tree at it.
    const std::pair<int, int>& getOrchardLevel(int stage) const;
    /** Shares of the quality levels 0 to 3 for a quality value, adding up
        to 1, interpolated between the two rows around the value. A value
        below the first row throws "Quality effect row not found!". */
    void getQualityEffect(float quality, std::map<int, float>& result) const;
    /// Yield factor of a weather; 0 for a weather without a row.
    float getWeatherEffect(int weather);
    /// Points needed for a rank.
    int getRankPoints(int rank) const;
    int getMaxRank() const;
    /// Index of the first grades row whose threshold in the column is not
    /// above the value; 5 below every row.
    int getGrade(int column, float value) const;
    int getGrowthGrade(float value) const { return getGrade(0, value); }
    int getHarvestGrade(float value) const { return getGrade(1, value); }
    int getHappinessGrade(float value) const { return getGrade(2, value); }
    /// Cook places and house capacity at a house level.
    const std::pair<int, int>& getHouseUpgrade(int level) const;
    /// The rows of the house upgrades, one per house level from 0.
    int getHouseUpgradeCount() const { return static_cast<int>(mHouseUpgrades.size()); }

    /// The reader of a table name; an unknown name throws "No feeder for table: " and the name.
    std::unique_ptr<RuleTableFeeder> createFeeder(const std::string& name);

private:
    friend class MoraleImpactFeeder;
    friend class SkillImpactFeeder;
    friend class StrengthImpactFeeder;
    friend class VitalityImpactFeeder;
    friend class FatigueRateFeeder;
    friend class HungerFeeder;
    friend class CookingFeeder;
    friend class SkillLevelsFeeder;
    friend class ExpGainFeeder;
    friend class AgingFeeder;
    friend class JobAttribsFeeder;
    friend class LivestockFeeder;
    friend class OrchardLevelsFeeder;
    friend class QualityEffectsFeeder;
    friend class WeatherEffectFeeder;
    friend class GradesFeeder;
    friend class HouseUpgradesFeeder;
    friend class EnvironmentFeeder;

    std::map<int, std::pair<float, float>> mMoraleImpact; ///< morale -> (speed, efficiency)
    std::vector<SkillImpactRow> mSkillImpact;             ///< by skill level
    std::vector<std::array<float, 3>> mStrengthImpact;    ///< by strength: light, medium, hard
    std::vector<float> mVitality;                         ///< recovery rate by vitality
    std::vector<int> mHunger;
    std::vector<float> mCooking;     ///< cooking speed by skill level
    std::vector<float> mSkillLevels; ///< experience where each level begins
    std::vector<float> mExpGain;     ///< experience rate by dexterity
    std::vector<float> mFatigueRate; ///< fatigue rate by fatigue level
    std::vector<AgingRow> mAging;    ///< by ascending start age
    std::map<WorkType, JobAttributes> mJobAttributes;
    std::vector<float> mLivestockPriceFactors;         ///< by animal age level
    std::vector<float> mLivestockRevenueFactors;       ///< by animal age level
    std::vector<std::pair<int, int>> mOrchardLevels;   ///< by tree stage
    std::vector<std::array<float, 5>> mQualityEffects; ///< quality value, then four weights
    std::map<int, float> mWeatherEffect;               ///< weather -> yield factor
    std::vector<int> mRankPoints;                      ///< by rank
    std::vector<std::array<float, 3>> mGrades;         ///< three thresholds per grade, highest first
    std::vector<std::pair<int, int>> mHouseUpgrades;   ///< by house level: cook places, capacity
    std::vector<std::array<int, 3>> mEnvironment;
};

} // namespace Game
