/*
 * Reads the game's rule tables from an XML spreadsheet and answers lookups on them. Loading walks
 * the worksheets cell by cell; a block's name picks a feeder from a static list, and the feeder
 * turns each later row of text cells into a record inside the RuleTables it was made for. Many
 * tables are vectors in which a row's position is its key, so the order of rows in the sheet
 * decides what a lookup answers; morale, weather and job rows go into maps instead. Rank points
 * are appended through addRankPoints. Loading must come before the lookups and appends without
 * clearing.
 */
#include "game/design/RuleTables.h"

#include "game/design/DesignXml.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{

/// A cell's number; anything but a whole finite number within the design's range is damage.
double toNumber(const std::string& text)
{
    double value = 0.0;
    // The bound is checked while the value is still a double, because toInt and toFloat narrow it
    // afterwards and a cast to int is undefined for a value an int cannot hold.
    if (!DesignXml::parseNumber(text, value) || std::fabs(value) > DesignXml::kMaxDesignNumber)
        QOR_THROW("Not a number in range: \"" + QOR::clipText(text) + "\"");
    return value;
}
/// Whole-number cells drop a fraction, as the spreadsheet's own integer cells do.
int toInt(const std::string& text)
{
    // The cast truncates toward zero: "2.9" gives 2 and "-2.9" gives -2.
    return static_cast<int>(toNumber(text));
}
float toFloat(const std::string& text)
{
    return static_cast<float>(toNumber(text));
}
/// Cells hold percentages where the game wants fractions.
float percent(float value)
{
    return static_cast<float>(value * 0.01);
}

/// Quality levels a harvest is split into.
const int kQualityLevels = 4;
/// The grade of a value below every row of the grades table.
const int kGradeBelowAll = 5;

// Fetches a row by position and turns a bad index into an exception naming the table: with 4 rows,
// index 4 throws. Negative indexes are tested before the cast to size_t, which would make -1 a
// huge number. The reference points into the vector, so it holds only until a row is added.
template <class T>
const T& rowAt(const std::vector<T>& rows, int index, const char* table)
{
    if (index < 0 || index >= static_cast<int>(rows.size()))
        QOR_THROW(std::string("Rule table index out of range: \"") + table + "\" has no row " + std::to_string(index) +
                  " (rows: " + std::to_string(rows.size()) + ")");
    return rows[static_cast<size_t>(index)];
}

/// Throws the exception again with where in the file it happened.
[[noreturn]] void rethrowWithContext(const QOR::Exception& e, const std::string& context)
{
    // The tail that starts at "Thrown in " is cut, so the message does not carry two of them after
    // the new throw. Without such a tail find answers npos and substr keeps the whole text.
    std::string message = e.what();
    message = message.substr(0, message.find("\nThrown in "));
    QOR_THROW(message + " (" + context + ")");
}

} // namespace

// --- table readers --------------------------------------------------------

RuleTableFeeder::RuleTableFeeder(RuleTables& owner, int rowsToSkip, int minCells)
    : owner(owner), rowsToSkip(rowsToSkip), minCells(minCells)
{
}

// Heading rows are dropped before the count is checked, so they may be shorter than a value row.
// The check is what lets each parseRow index its cells without testing: it may read up to
// c[minCells - 1]. Surplus cells pass and are ignored.
void RuleTableFeeder::feed(const std::vector<std::string>& cells, int rowIndex)
{
    if (rowIndex < rowsToSkip)
        return;
    if (static_cast<int>(cells.size()) < minCells)
        QOR_THROW("Corrupted table row!");
    parseRow(cells, rowIndex);
}

// Keyed by the number in the first cell, so rows may stand in any order and negative morale works;
// a repeated morale replaces the earlier pair.
class MoraleImpactFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mMoraleImpact[toInt(c[0])] = std::make_pair(percent(toFloat(c[1])), percent(toFloat(c[2])));
    }
};

// The first cell is not read: the row's place after the headings is the skill level that
// getSkillImpact looks up, so a missing or swapped row shifts levels without an error.
class SkillImpactFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        SkillImpactRow row;
        row.speedFactor = percent(toFloat(c[1]));
        row.fatigueCycles = toInt(c[2]);
        // The fraction goes before the scaling: a cell of 12.7 is stored as 0.12, whereas the
        // speed factor above keeps its fraction.
        row.secondFactor = percent(static_cast<float>(toInt(c[3])));
        owner.mSkillImpact.push_back(row);
    }
};

// Stores three columns per strength, unscaled; getStrengthImpact uses the job weight as the index
// into them, so their order must match that enum.
class StrengthImpactFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mStrengthImpact.push_back({{toFloat(c[1]), toFloat(c[2]), toFloat(c[3])}});
    }
};

class VitalityImpactFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override { owner.mVitality.push_back(toFloat(c[1])); }
};

class FatigueRateFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        // Cut to a whole percent first, so 7.5 is stored as 0.07.
        owner.mFatigueRate.push_back(percent(static_cast<float>(toInt(c[1]))));
    }
};

class HungerFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override { owner.mHunger.push_back(toInt(c[1])); }
};

class CookingFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override { owner.mCooking.push_back(percent(toFloat(c[1]))); }
};

class SkillLevelsFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override { owner.mSkillLevels.push_back(toFloat(c[1])); }
};

class ExpGainFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mExpGain.push_back(static_cast<float>(toInt(c[1])));
    }
};

// Rows must be listed by rising start age, because getAgingRow searches from the back and takes
// the first start it has reached.
class AgingFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        AgingRow row;
        row.start = toInt(c[0]);
        row.ageType = GameEnums::parseAgeType(c[1]);
        row.vitalityBonus = toInt(c[2]);
        owner.mAging.push_back(row);
    }
};

// Jobs are keyed by work type, so row order is free and a later row for the same type replaces the
// earlier one. The highest cell read is c[9], which is why the table's minimum is ten cells.
class JobAttribsFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        JobAttributes job;
        job.workType = GameEnums::parseWorkType(c[0]);
        job.skill = GameEnums::parseSkillType(c[1]);
        job.jobWeight = GameEnums::parseJobWeightType(c[2]);
        job.contentEffect = GameEnums::parseContentEffectType(c[3]);
        job.amountPerActivity = toInt(c[4]);
        job.amountPerItem = toInt(c[5]);
        job.serializable = XmlUtils::isTrue(c[6].c_str());
        job.logged = XmlUtils::isTrue(c[7].c_str());
        job.rankPoints = toInt(c[8]);
        job.jobLimit = toInt(c[9]);
        // Derived from the weight column; the sheet has no column of its own for it.
        job.isRest = job.jobWeight == J_REST;
        // Critical work changes the content, and a saved job cannot carry
        // that change back.
        if (job.contentEffect != CE_NONE && job.serializable)
            QOR_THROW("Work with a content effect can't be serializable: " + QOR::clipText(c[0]));
        owner.mJobAttributes[job.workType] = job;
    }
};

// Each row adds one entry to both vectors, so the same age level indexes the price and the revenue
// factor.
class LivestockFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mLivestockPriceFactors.push_back(percent(toFloat(c[1])));
        owner.mLivestockRevenueFactors.push_back(percent(toFloat(c[2])));
    }
};

class OrchardLevelsFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mOrchardLevels.push_back(std::make_pair(toInt(c[1]), toInt(c[2])));
    }
};

// The first number is the quality value, the next four are the weights of quality levels 0 to 3.
// Rows must rise by quality value, since getQualityEffect looks for a neighbouring pair that
// encloses the value.
class QualityEffectsFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mQualityEffects.push_back({{toFloat(c[0]), toFloat(c[1]), toFloat(c[2]), toFloat(c[3]), toFloat(c[4])}});
    }
};

class WeatherEffectFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mWeatherEffect[GameEnums::parseWeatherType(c[0])] = toFloat(c[1]);
    }
};

// The row's position is the grade and the first cell is not read. In each column the thresholds
// must fall from row to row, because getGrade stops at the first one the value reaches.
class GradesFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mGrades.push_back({{toFloat(c[1]), toFloat(c[2]), toFloat(c[3])}});
    }
};

class HouseUpgradesFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int rowIndex) override
    {
        // Rows are looked up by their place, so each must stand at its own level.
        const int level = rowIndex - rowsToSkip;
        // With two rows skipped, the row at index 2 must say 0 and the one at index 3 must say 1;
        // a gap or a swap fails here instead of giving a house the wrong level's numbers.
        if (toInt(c[0]) != level)
            QOR_THROW("House upgrade rows must run from level 0 up: \"" + QOR::clipText(c[0]) +
                      "\" stands where level " + std::to_string(level) + " belongs");
        // The kitchen takes its cooks and the house its people by these.
        const int cookPlaces = toInt(c[1]);
        const int capacity = toInt(c[2]);
        if (cookPlaces < 1 || capacity < 1)
            QOR_THROW("A house level needs a cook place and a bed at least: level " + std::to_string(level) + " has " +
                      std::to_string(cookPlaces) + " and " + std::to_string(capacity));
        owner.mHouseUpgrades.push_back(std::make_pair(cookPlaces, capacity));
    }
};

class EnvironmentFeeder : public RuleTableFeeder
{
public:
    using RuleTableFeeder::RuleTableFeeder;
    void parseRow(const std::vector<std::string>& c, int) override
    {
        owner.mEnvironment.push_back({{toInt(c[0]), toInt(c[1]), toInt(c[2])}});
    }
};

namespace
{

// Each instantiation has the same signature whatever the feeder class, so the list below can hold
// plain function pointers.
template <class Feeder>
std::unique_ptr<RuleTableFeeder> makeFeeder(RuleTables& owner, int rowsToSkip, int minCells)
{
    return std::unique_ptr<RuleTableFeeder>(new Feeder(owner, rowsToSkip, minCells));
}

struct TableKind
{
    const char* name;
    std::unique_ptr<RuleTableFeeder> (*make)(RuleTables&, int, int);
    int rowsToSkip; ///< the "table:" row and the headings
    int minCells;
};

// Adding a table takes a feeder class and a line here. Names must match the sheet exactly, case
// included, and the minimum cell count must exceed the highest index the feeder reads: skill
// impact reads c[3], so it asks for 4.
const TableKind kTableKinds[] = {
    {"morale impact", &makeFeeder<MoraleImpactFeeder>, 2, 3},
    {"skill impact", &makeFeeder<SkillImpactFeeder>, 2, 4},
    {"strength impact", &makeFeeder<StrengthImpactFeeder>, 3, 4},
    {"vitality", &makeFeeder<VitalityImpactFeeder>, 2, 2},
    {"fatigue rate", &makeFeeder<FatigueRateFeeder>, 2, 2},
    {"hunger", &makeFeeder<HungerFeeder>, 2, 2},
    {"cooking", &makeFeeder<CookingFeeder>, 2, 2},
    {"skill levels", &makeFeeder<SkillLevelsFeeder>, 2, 2},
    {"exp gain", &makeFeeder<ExpGainFeeder>, 2, 2},
    {"aging", &makeFeeder<AgingFeeder>, 2, 3},
    {"job attributes", &makeFeeder<JobAttribsFeeder>, 2, 10},
    {"livestock", &makeFeeder<LivestockFeeder>, 2, 3},
    {"orchard levels", &makeFeeder<OrchardLevelsFeeder>, 2, 3},
    {"quality effects", &makeFeeder<QualityEffectsFeeder>, 2, 5},
    {"weather effect", &makeFeeder<WeatherEffectFeeder>, 2, 2},
    {"grades", &makeFeeder<GradesFeeder>, 2, 4},
    {"house upgrades", &makeFeeder<HouseUpgradesFeeder>, 2, 3},
    {"environment", &makeFeeder<EnvironmentFeeder>, 2, 3},
};

/** Appends the text inside a node in document order. A spreadsheet program
    writes formatted text as elements within the cell's data (a bold
    heading is <B>Heading</B>, runs may nest), so the plain text is the
    text of every node below the data, joined. */
void appendPlainText(const TiXmlNode& node, std::string& text)
{
    for (const TiXmlNode* child = node.FirstChild(); child; child = child->NextSibling())
    {
        // A cell holding <B>Mor</B>ale gives "Morale". XML comments are neither text nor element
        // and add nothing.
        if (const TiXmlText* run = child->ToText())
            text += run->ValueStr();
        else if (child->ToElement())
            appendPlainText(*child, text);
    }
}

std::string plainText(const TiXmlElement& data)
{
    std::string text;
    appendPlainText(data, text);
    return text;
}

/** Walks one worksheet. The sheet's first child element is its table, the
    table's child elements its rows, a row's its cells and a cell's first
    child element the data; element names below the worksheet are not
    looked at. A block opens with a "table:" cell, names its table in the
    next cell and closes with a "#" cell after its last value. */
int readWorksheet(RuleTables& tables, const TiXmlElement& sheet, const std::string& path)
{
    int tablesRead = 0;
    const TiXmlElement* table = sheet.FirstChildElement();
    if (!table)
        DesignXml::fail("Worksheet without a table", sheet, path);

    // This state outlives a single row because a block spans several. It moves from outside, to
    // opened but unnamed (no feeder yet), to named (feeder set), and back outside at "#". The
    // cells belong to the current row only.
    bool inBlock = false;
    std::unique_ptr<RuleTableFeeder> feeder;
    std::string tableName;
    std::vector<std::string> cells;
    int rowIndex = 0;

    // Feeds the gathered cells and adds table, row and file line to what the parser throws. It
    // captures by reference and so uses the feeder of the moment; both callers make sure there is
    // one first.
    auto feedRow = [&](const TiXmlElement& row) {
        try
        {
            feeder->feed(cells, rowIndex);
        }
        catch (const QOR::Exception& e)
        {
            rethrowWithContext(e, "table \"" + tableName + "\", row " + std::to_string(rowIndex) + ", line " +
                                      std::to_string(row.Row()) + " of " + path);
        }
    };

    for (const TiXmlElement* row = table->FirstChildElement(); row; row = row->NextSiblingElement())
    {
        for (const TiXmlElement* cell = row->FirstChildElement(); cell; cell = cell->NextSiblingElement())
        {
            const TiXmlElement* data = cell->FirstChildElement();
            // A cell without data takes no place in the row: the values after it move one index
            // down, so "a", an empty cell and "b" arrive as c[0] and c[1].
            if (!data)
                continue;
            const std::string text = plainText(*data);
            // Text between blocks is passed over, so a sheet can carry notes there. A new block
            // may even open in the row where the last one closed.
            if (!inBlock)
            {
                if (text == "table:")
                {
                    inBlock = true;
                    // The row holding "table:" counts as row 0, which is why the skipped rows
                    // include it.
                    rowIndex = 0;
                }
                continue;
            }
            if (text.empty())
                DesignXml::fail("Cell without text in table \"" + tableName + "\"", *data, path);
            if (text == "#")
            {
                if (!feeder)
                    DesignXml::fail("Table ends before its name", *row, path);
                // Values left of the "#" are the table's last row and must be fed before the
                // feeder is released. Clearing inBlock then keeps the end of the row from feeding
                // them again. A "#" alone in a row after the headings feeds an empty row, which
                // fails the cell count.
                feedRow(*row);
                ++tablesRead;
                inBlock = false;
                feeder.reset();
                cells.clear();
            }
            else if (feeder)
                cells.push_back(text);
            else
            {
                // The first cell after the opening is the name and is not kept as a value. An
                // unknown name throws in createFeeder, and the line and file are added here.
                tableName = text;
                try
                {
                    feeder = tables.createFeeder(tableName);
                }
                catch (const QOR::Exception& e)
                {
                    rethrowWithContext(e, "line " + std::to_string(data->Row()) + " of " + path);
                }
            }
        }
        // The row ended inside a block. The name must therefore stand in the same row as "table:",
        // and a blank row among the values is fed too and fails the cell count.
        if (inBlock)
        {
            if (!feeder)
                DesignXml::fail("Table row before the table's name", *row, path);
            feedRow(*row);
            ++rowIndex;
            cells.clear();
        }
    }
    // A block still open when the sheet ends is dropped.
    return tablesRead;
}

} // namespace

// --- the tables -------------------------------------------------------------

RuleTables::RuleTables() = default;
RuleTables::~RuleTables() = default;

void RuleTables::load(const std::string& path)
{
    TiXmlDocument document;
    DesignXml::loadDocument(document, path, "Failed to load rule tables!");
    const TiXmlElement* workbook = document.RootElement();
    int tablesRead = 0;
    for (const TiXmlElement* sheet = workbook ? workbook->FirstChildElement() : nullptr; sheet;
         sheet = sheet->NextSiblingElement())
    {
        // TinyXML does not resolve namespaces, so the tag is compared with its prefix as written.
        // Other children of the workbook, such as styles, are passed over.
        if (sheet->ValueStr() == "ss:Worksheet")
            tablesRead += readWorksheet(*this, *sheet, path);
    }
    // A workbook that parses but yields no closed block is refused here, before lookups could run
    // on empty tables.
    if (tablesRead == 0)
        QOR_THROW("Failed to load rule tables! (" + path + ": no table in the workbook)");
}

// The caller owns the feeder, but the feeder writes into this object and must not outlive it.
std::unique_ptr<RuleTableFeeder> RuleTables::createFeeder(const std::string& name)
{
    for (const TableKind& kind : kTableKinds)
        if (name == kind.name)
            return kind.make(*this, kind.rowsToSkip, kind.minCells);
    QOR_THROW("No feeder for table: " + QOR::clipText(name));
}

// The order of calls sets the rank: the first points added belong to rank 0.
void RuleTables::addRankPoints(int points)
{
    mRankPoints.push_back(points);
}

// The lookup with operator[] stores and answers (0, 0) for a morale without a row, which is why
// this method is not const.
std::pair<float, float> RuleTables::getMoraleImpact(int morale)
{
    return mMoraleImpact[morale];
}

const SkillImpactRow& RuleTables::getSkillImpact(int skillLevel) const
{
    return rowAt(mSkillImpact, skillLevel, "skill impact");
}

// Strength picks the row, the job weight the column. The enum value serves directly as the index,
// so J_LIGHT to J_HARD must stay within 0 to 2; other weights throw.
float RuleTables::getStrengthImpact(int strength, int jobWeight) const
{
    const std::array<float, 3>& row = rowAt(mStrengthImpact, strength, "strength impact");
    if (jobWeight < J_LIGHT || jobWeight > J_HARD)
        QOR_THROW("Rule table \"strength impact\" has no column for job weight " + std::to_string(jobWeight));
    return row[static_cast<size_t>(jobWeight)];
}

float RuleTables::getVitality(int vitality) const
{
    return rowAt(mVitality, vitality, "vitality");
}

float RuleTables::getFatigueRate(int fatigueLevel) const
{
    return rowAt(mFatigueRate, fatigueLevel, "fatigue rate");
}

float RuleTables::getExpGain(int dexterity) const
{
    return rowAt(mExpGain, dexterity, "exp gain");
}

// Levels count from 0, so four rows give 3; an empty table gives -1.
int RuleTables::getMaxSkillLevel() const
{
    return static_cast<int>(mSkillLevels.size()) - 1;
}

float RuleTables::getSkillLevelValue(int skillLevel) const
{
    // The assertion covers the upper end; a negative level is caught by rowAt.
    QOR_ASSERT(skillLevel <= getMaxSkillLevel());
    return rowAt(mSkillLevels, skillLevel, "skill levels");
}

// The assertion measures the level against the skill levels table, not the cooking table, so
// cooking needs a row for each of those levels or rowAt throws.
float RuleTables::getCookingFactor(int skillLevel) const
{
    QOR_ASSERT(skillLevel <= getMaxSkillLevel());
    return rowAt(mCooking, skillLevel, "cooking");
}

// Finds the last group already reached. With starts 0, 18 and 60, age 30 passes over 60 and stops
// at 18; age 60 itself belongs to the last group.
const AgingRow& RuleTables::getAgingRow(int age) const
{
    if (mAging.empty())
        QOR_THROW("Rule table \"aging\" has no rows");
    for (auto it = mAging.rbegin(); it != mAging.rend(); ++it)
        if (it->start <= age)
            return *it;
    // Younger than every group: the youngest group.
    return mAging.front();
}

// Answers the first row of that age type, so with rising starts it is the earliest age of the
// group.
int RuleTables::getAgeStart(AgeType ageType) const
{
    for (const AgingRow& row : mAging)
        if (row.ageType == ageType)
            return row.start;
    QOR_THROW("No age match");
}

// A type without a row gets a default record stored in the map, so calling this changes the table.
const JobAttributes& RuleTables::getJobAttributes(WorkType workType)
{
    return mJobAttributes[workType];
}

// Unlike getJobAttributes this never inserts. The pointer leads into the table, which keeps
// ownership.
const JobAttributes* RuleTables::findJobAttributes(WorkType workType) const
{
    const auto it = mJobAttributes.find(workType);
    // An empty record left by getJobAttributes for a missing row is no row.
    if (it == mJobAttributes.end() || it->second.workType != workType)
        return nullptr;
    return &it->second;
}

// A job limit of 0 means unlimited. With five open groups, limit 2 gives 2 and limit 0 gives 5.
// Without groups a set limit is answered as it is, even when fewer activities are unfinished.
int JobAttributes::maxWorkersFor(bool hasGroups, int openGroups, int unfinishedActivities) const
{
    if (hasGroups)
        return jobLimit != 0 ? std::min(jobLimit, openGroups) : openGroups;
    return jobLimit != 0 ? jobLimit : unfinishedActivities;
}

float RuleTables::getLivestockPriceFactor(int ageLevel) const
{
    return rowAt(mLivestockPriceFactors, ageLevel, "livestock");
}

float RuleTables::getLivestockRevenueFactor(int ageLevel) const
{
    return rowAt(mLivestockRevenueFactors, ageLevel, "livestock");
}

const std::pair<int, int>& RuleTables::getOrchardLevel(int stage) const
{
    return rowAt(mOrchardLevels, stage, "orchard levels");
}

// Blends the weights of the two rows around the quality value and scales them to shares that add
// up to 1, apart from rounding. With rows at 1 (4, 0, 0, 0) and 3 (0, 0, 2, 2), quality 2 blends
// to 2, 0, 1, 1 and gives 0.5, 0, 0.25, 0.25. Only keys 0 to 3 of the result are written.
void RuleTables::getQualityEffect(float quality, std::map<int, float>& result) const
{
    if (mQualityEffects.size() < 2)
        QOR_THROW("Quality effect row not found!");
    // Values above the last row are held at it. There is no such hold at the bottom: a value below
    // the first row finds no pair and throws.
    quality = std::min(quality, mQualityEffects.back()[0]);

    // Pairs are named by their upper row, which is at least 1, so 0 can stand for "not found".
    // Both ends count as inside; a value equal to a middle row takes the lower pair with t = 1,
    // which gives that row's own weights.
    size_t upper = 0;
    for (size_t i = 1; i < mQualityEffects.size(); ++i)
    {
        if (quality <= mQualityEffects[i][0] && quality >= mQualityEffects[i - 1][0])
        {
            upper = i;
            break;
        }
    }
    if (upper == 0)
        QOR_THROW("Quality effect row not found!");

    const std::array<float, 5>& low = mQualityEffects[upper - 1];
    const std::array<float, 5>& high = mQualityEffects[upper];
    // Two rows of the same quality value leave nothing to interpolate: the lower row holds.
    const float span = high[0] - low[0];
    const float t = span > 0.0f ? (quality - low[0]) / span : 0.0f;

    float weights[kQualityLevels];
    float sum = 0.0f;
    for (int k = 0; k < kQualityLevels; ++k)
    {
        weights[k] = (1.0f - t) * low[static_cast<size_t>(k + 1)] + t * high[static_cast<size_t>(k + 1)];
        sum += weights[k];
    }
    for (int k = 0; k < kQualityLevels; ++k)
    {
        // Rows without any weight give no preference: equal shares.
        result[k] = sum > 0.0f ? weights[k] / sum : 1.0f / kQualityLevels;
    }
}

// As with morale, a weather without a row is stored and answered as 0.
float RuleTables::getWeatherEffect(int weather)
{
    return mWeatherEffect[weather];
}

int RuleTables::getRankPoints(int rank) const
{
    return rowAt(mRankPoints, rank, "rank points");
}

// Gives -1 until rank points have been added.
int RuleTables::getMaxRank() const
{
    return static_cast<int>(mRankPoints.size()) - 1;
}

// Scans from the best grade down and stops at the first threshold reached, equality included. With
// 80, 60 and 40 in the column, 65 gives grade 1 and 30 gives 5, however many rows the table has.
int RuleTables::getGrade(int column, float value) const
{
    if (column < 0 || column > 2)
        QOR_THROW("Rule table \"grades\" has no column " + std::to_string(column));
    for (size_t i = 0; i < mGrades.size(); ++i)
        if (value >= mGrades[i][static_cast<size_t>(column)])
            return static_cast<int>(i);
    return kGradeBelowAll;
}

// The pair holds the cook places first and the capacity second, both at least 1 as checked on
// loading.
const std::pair<int, int>& RuleTables::getHouseUpgrade(int level) const
{
    return rowAt(mHouseUpgrades, level, "house upgrades");
}

} // namespace Game
