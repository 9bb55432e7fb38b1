/*
 * Checks how RuleTables reads its tables from spreadsheet XML and how its lookups answer. Rows of
 * cell texts pass through sheetXml and workbookFile into a file in a shared temporary directory,
 * which load() then reads. In a sheet, a "table:" cell followed by a name opens a block, heading
 * rows are skipped, and "#" closes it. The tests compare looked-up values, or the message that
 * qorMessage captures from a failure. The layout of the written file fixes the line numbers
 * expected in messages, so the helpers and those numbers must change together.
 */
#include "game/design/RuleTables.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using Game::RuleTables;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using OrvalenTest::qorMessage;

namespace
{

/// A row of cell texts; nullptr is a cell without data, "" data without text.
using SheetRow = std::vector<const char*>;

// The text goes in unescaped, so a caller can pass markup: "<B></B>" becomes an element inside the
// data, which makes a cell with an empty formatted run. A plain "<" or "&" in a cell text would
// break the XML.
std::string cellXml(const char* text)
{
    // The index names a far column, yet the tests expect it to have no effect: values are counted
    // by the cells that hold data.
    if (!text)
        return "<ss:Cell ss:Index=\"9\"/>";
    return std::string("<ss:Cell><ss:Data ss:Type=\"String\">") + text + "</ss:Data></ss:Cell>";
}

/// One worksheet of the rows; `element` is the sheet's element name.
std::string sheetXml(const std::vector<SheetRow>& rows, const std::string& element = "ss:Worksheet")
{
    std::string xml = "<" + element + " ss:Name=\"s\"><ss:Table><ss:Column ss:Width=\"60\"/>\n";
    for (const SheetRow& row : rows)
    {
        xml += "<ss:Row>";
        for (const char* text : row)
            xml += cellXml(text);
        xml += "</ss:Row>\n";
    }
    return xml + "</ss:Table><x:WorksheetOptions/></" + element + ">\n";
}

const std::string& ruleTempDir()
{
    static const std::string dir = OrvalenTest::makeTempDir("ruletables");
    return dir;
}

std::string writeRuleFile(const std::string& name, const std::string& text)
{
    const std::string path = ruleTempDir() + "/" + name;
    // Opening for output empties an existing file, so a name such as "cells.xml" can be reused.
    // The temporary stream closes at the end of the statement, before a loader sees the path.
    std::ofstream(path) << text;
    return path;
}

std::string workbookFile(const std::string& name, const std::vector<std::string>& sheets)
{
    // Three lines stand before the first sheet: declaration, workbook and styles. Adding or
    // removing one shifts the line numbers that the tests expect in messages.
    std::string xml =
        "<?xml version=\"1.0\"?>\n<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<ss:Styles><ss:Style ss:ID=\"Default\"/></ss:Styles>\n";
    for (const std::string& sheet : sheets)
        xml += sheet;
    return writeRuleFile(name, xml + "</ss:Workbook>\n");
}

// GoogleTest builds a new fixture for each test, so no rows carry over from one test to another.
// Tests that go through a list of workbooks make a RuleTables of their own for each, so that rows
// from one case can't affect the next.
class RuleTablesTest : public ::testing::Test
{
protected:
    // Runs ahead of each test body, and so before the loads whose cells hold enum names such as
    // "W_RAINY".
    void SetUp() override { GameEnums::init(); }

    /// Loads a workbook of one sheet with the rows.
    void load(const std::string& name, const std::vector<SheetRow>& rows)
    {
        tables.load(workbookFile(name, {sheetXml(rows)}));
    }

    RuleTables tables;
};

} // namespace

// Takes the reader past text outside a block, through two blocks in one sheet, over sheets it must
// skip and into a block that is never closed. That open "fatigue rate" block is accepted here,
// next to closed ones, while a workbook whose sole block is open is refused in
// AWorkbookWithoutTablesIsRefused.
TEST_F(RuleTablesTest, BlocksAreFoundAndEndedByTheirMarks)
{
    tables.load(workbookFile("walk.xml",
                             {
                                 sheetXml({
                                     {"notes outside any block", "5"},
                                     {"table:", "vitality"},
                                     {"vitality", "rate"},
                                     {"a", "1"},
                                     {"b", "2", nullptr, "ignored"},
                                     // "#" after the last value feeds that row; later cells are outside the block.
                                     {"c", "5", "#", "7"},
                                     {"after", "the block"},
                                     {"table:", "exp gain"},
                                     {"dexterity", "rate"},
                                     {"d", "12.7"},
                                     {"e", "30", "#"},
                                 }),
                                 // A sheet without "table:" and a child that is no worksheet are not read.
                                 sheetXml({{"vitality", "99"}, {"#"}}),
                                 sheetXml({{"table:", "vitality"}, {"h"}, {"x", "99", "#"}}, "Worksheet"),
                                 // A block still open at the sheet's end keeps the rows fed so far.
                                 sheetXml({{"table:", "fatigue rate"}, {"level", "rate"}, {"0", "150"}, {"1", "180"}}),
                             }));

    // Rows are numbered from 0 after the heading, and the first cell is just a label: "a" is row 0
    // and "c" is row 2. That there is no row 3 shows that neither the "after" row nor a "99" from
    // the other sheets was fed.
    EXPECT_FLOAT_EQ(tables.getVitality(0), 1.0f);
    EXPECT_FLOAT_EQ(tables.getVitality(1), 2.0f);
    EXPECT_FLOAT_EQ(tables.getVitality(2), 5.0f);
    EXPECT_THAT(qorMessage([&] { tables.getVitality(3); }), HasSubstr("\"vitality\" has no row 3"));
    // Experience rates are whole numbers.
    EXPECT_FLOAT_EQ(tables.getExpGain(0), 12.0f);
    EXPECT_FLOAT_EQ(tables.getExpGain(1), 30.0f);
    // The cell holds a percentage: 180 is returned as 1.8.
    EXPECT_FLOAT_EQ(tables.getFatigueRate(1), 1.8f);
}

// Puts many kinds of block into one sheet, so each "#" must end its block properly for the next
// "table:" to be found. The hunger and environment blocks only have to load, as no lookup below
// reads them.
TEST_F(RuleTablesTest, EveryTableKindReadsItsCells)
{
    // One heading row follows the name in these blocks, but "strength impact" has two. A job row
    // gives, in order, the work type, skill, job weight, content effect, amount per activity,
    // amount per item, the serializable and logged flags, the rank points and the job limit.
    const std::vector<SheetRow> rows = {
        {"table:", "morale impact"},
        {"h"},
        {"-2", "80", "90"},
        {"-2", "70", "85"},
        {"3", "110", "105", "#"},
        {"table:", "skill impact"},
        {"h"},
        {"novice", "95.5", "2", "87.9", "#"},
        {"table:", "strength impact"},
        {"h"},
        {"h"},
        {"0", "10", "20.5", "30", "#"},
        {"table:", "cooking"},
        {"h"},
        {"0", "60"},
        {"1", "85", "#"},
        {"table:", "skill levels"},
        {"h"},
        {"0", "0"},
        {"1", "100", "#"},
        {"table:", "aging"},
        {"h"},
        {"0", "A_NEWBORN", "-2"},
        {"14", "A_ADULT", "1", "#"},
        {"table:", "job attributes"},
        {"h"},
        {"W_PLOUGH_FIELD", "S_TILTH", "J_HARD", "CE_FITNESS_UP", "6", "4", "no", "yes:true", "7", "2"},
        {"W_EAT", "S_NONE", "J_REST", "CE_NONE", "0", "0", "true", "false", "0", "0", "#"},
        // An empty cell shifts the later values to the left.
        {"table:", "livestock"},
        {"h"},
        {"young", nullptr, "80", "70", "#"},
        {"table:", "orchard levels"},
        {"h"},
        {"bare", "0", "0"},
        {"young", "2", "5", "#"},
        {"table:", "weather effect"},
        {"h"},
        {"W_RAINY", "0.8"},
        {"W_STORM", "0.4", "#"},
        {"table:", "house upgrades"},
        {"h"},
        {"0", "1", "3"},
        {"1", "2", "5", "#"},
        {"table:", "hunger"},
        {"h"},
        {"0", "0", "#"},
        {"table:", "environment"},
        {"h"},
        {"0", "0", "0", "#"},
    };
    load("kinds.xml", rows);

    // A repeated morale replaces the earlier pair; percentages become fractions.
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(-2).first, 0.7f);
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(-2).second, 0.85f);
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(3).first, 1.1f);
    // The two factors of one row are read differently: "95.5" keeps its fraction and becomes
    // 0.955, while "87.9" is cut to 87 and becomes 0.87.
    const Game::SkillImpactRow& skill = tables.getSkillImpact(0);
    EXPECT_FLOAT_EQ(skill.speedFactor, 0.955f);
    EXPECT_EQ(skill.fatigueCycles, 2);
    EXPECT_FLOAT_EQ(skill.secondFactor, 0.87f) << "the last factor is a whole percentage";
    // The job weight picks the column, and the values aren't percentages: "20.5" stays 20.5.
    EXPECT_FLOAT_EQ(tables.getStrengthImpact(0, Game::J_LIGHT), 10.0f);
    EXPECT_FLOAT_EQ(tables.getStrengthImpact(0, Game::J_MEDIUM), 20.5f);
    EXPECT_FLOAT_EQ(tables.getStrengthImpact(0, Game::J_HARD), 30.0f);
    EXPECT_FLOAT_EQ(tables.getCookingFactor(1), 0.85f);
    // The highest level is the index of the last "skill levels" row, so two rows give 1.
    EXPECT_EQ(tables.getMaxSkillLevel(), 1);
    EXPECT_FLOAT_EQ(tables.getSkillLevelValue(1), 100.0f);
    // An age needs no row of its own: 20 falls to the row that starts at 14.
    EXPECT_EQ(tables.getAgingRow(20).ageType, Game::A_ADULT);
    EXPECT_EQ(tables.getAgingRow(20).vitalityBonus, 1);
    EXPECT_EQ(tables.getAgeStart(Game::A_ADULT), 14);

    const Game::JobAttributes& plough = tables.getJobAttributes(Game::W_PLOUGH_FIELD);
    EXPECT_EQ(plough.workType, Game::W_PLOUGH_FIELD);
    // Compares addresses: both lookups must lead to the same stored record, not to equal copies.
    EXPECT_EQ(tables.findJobAttributes(Game::W_PLOUGH_FIELD), &plough);
    EXPECT_EQ(plough.skill, Game::S_TILTH);
    EXPECT_EQ(plough.jobWeight, Game::J_HARD);
    EXPECT_EQ(plough.contentEffect, Game::CE_FITNESS_UP);
    EXPECT_EQ(plough.amountPerActivity, 6);
    EXPECT_EQ(plough.amountPerItem, 4);
    // The cell says "no", which doesn't contain "true". The row also needs a false flag here,
    // because work with a content effect is refused when it is serializable.
    EXPECT_FALSE(plough.serializable);
    EXPECT_TRUE(plough.logged) << "a flag is true when \"true\" stands anywhere in the cell";
    EXPECT_EQ(plough.rankPoints, 7);
    EXPECT_EQ(plough.jobLimit, 2);
    EXPECT_FALSE(plough.isRest);
    EXPECT_TRUE(tables.getJobAttributes(Game::W_EAT).isRest);
    EXPECT_TRUE(tables.getJobAttributes(Game::W_EAT).serializable);

    // The cell without data is passed over, so "80" and "70" are the first two values after the
    // label and become 0.8 and 0.7.
    EXPECT_FLOAT_EQ(tables.getLivestockPriceFactor(0), 0.8f);
    EXPECT_FLOAT_EQ(tables.getLivestockRevenueFactor(0), 0.7f);
    // The first cell is a label and the pair comes from the two after it, so "young", "2", "5"
    // gives 2 and 5.
    EXPECT_EQ(tables.getOrchardLevel(1), std::make_pair(2, 5));
    EXPECT_FLOAT_EQ(tables.getWeatherEffect(Game::W_RAINY), 0.8f);
    EXPECT_FLOAT_EQ(tables.getWeatherEffect(Game::W_STORM), 0.4f);
    EXPECT_EQ(tables.getHouseUpgrade(1), std::make_pair(2, 5));
}

// Nothing is loaded here. Lookups by key answer with zeros or an empty record where lookups by row
// index throw, so a zero can mean that the row doesn't exist. The checks on the bundled tables at
// the end build on this.
TEST_F(RuleTablesTest, KeyedLookupsAnswerZeroForAMissingKey)
{
    EXPECT_EQ(tables.getMoraleImpact(4), std::make_pair(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(tables.getWeatherEffect(Game::W_DROUGHT), 0.0f);
    EXPECT_EQ(tables.findJobAttributes(Game::W_COOK), nullptr);
    // This call has to stand between the two finds: the first shows that there is no record yet,
    // the second that asking by key didn't turn the work type into a known one.
    const Game::JobAttributes& none = tables.getJobAttributes(Game::W_COOK);
    // The empty record the keyed lookup leaves behind is still no row.
    EXPECT_EQ(tables.findJobAttributes(Game::W_COOK), nullptr);
    EXPECT_EQ(none.workType, Game::W_NONE);
    EXPECT_EQ(none.skill, 0);
    EXPECT_EQ(none.amountPerActivity, 0);
    EXPECT_FALSE(none.serializable);
    EXPECT_FALSE(none.isRest);
}

// With groups, the answer is the smaller of the open groups and a limit above zero: limit 2 with 3
// open groups gives 2, and limit 6 gives 3. Unfinished activities don't count then, so 12 of them
// still give 3. Without groups, a limit above zero is the answer as it stands, and a limit of 0
// falls back to the number of unfinished activities.
TEST(JobAttributes, MaxWorkersComeFromTheLimitTheOpenGroupsOrTheOpenActivities)
{
    struct Case
    {
        int limit;
        bool hasGroups;
        int openGroups;
        int unfinished;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {0, true, 3, 12, 3, "no fixed limit: one worker per open group"},
        {2, true, 3, 12, 2, "the limit caps the open groups"},
        {6, true, 3, 12, 3, "never more workers than open groups"},
        {4, true, 0, 5, 0, "every group done: nobody more"},
        {0, true, 0, 5, 0, "every group done, no fixed limit"},
        {0, false, 0, 5, 5, "no groups, no fixed limit: one per unfinished activity"},
        {2, false, 0, 5, 2, "no groups: the limit"},
        {1, false, 0, 0, 1, "no groups: the limit, even before the activities are made"},
    };
    for (const Case& c : cases)
    {
        Game::JobAttributes job;
        job.jobLimit = c.limit;
        EXPECT_EQ(job.maxWorkersFor(c.hasGroups, c.openGroups, c.unfinished), c.expected) << c.why;
    }
}

// Each message must open with what went wrong and then lead to the place in the workbook, so that
// someone editing the tables can find the cell.
TEST_F(RuleTablesTest, BrokenBlocksNameTheFileTheTableAndTheRow)
{
    struct Case
    {
        const char* file;
        std::vector<SheetRow> rows;
        const char* message;
        const char* where;
    };
    const Case cases[] = {
        // "#" alone at the start of a row feeds an empty row.
        {"hash.xml",
         {{"table:", "grades"}, {"h"}, {"A", "1", "1", "1"}, {"#"}},
         "Corrupted table row!",
         "table \"grades\", row 3, line 8 of "},
        {"short.xml",
         {{"table:", "job attributes"}, {"h"}, {"W_COOK", "S_COOKING", "J_LIGHT", "#"}},
         "Corrupted table row!",
         "table \"job attributes\", row 2, line 7 of "},
        {"unknown.xml", {{"table:", "tractors"}, {"h"}}, "No feeder for table: tractors", "line 5 of "},
        {"enum.xml",
         {{"table:", "weather effect"}, {"h"}, {"W_FOG", "1", "#"}},
         "Unknown enum name: W_FOG",
         "table \"weather effect\", row 2, line 7 of "},
        {"notext.xml",
         {{"table:", "vitality"}, {"h"}, {"a", "", "#"}},
         "Cell without text in table \"vitality\"",
         "<ss:Data> at line 7 of "},
        {"emptyrun.xml",
         {{"table:", "vitality"}, {"h"}, {"a", "<B></B>", "#"}},
         "Cell without text in table \"vitality\"",
         "<ss:Data> at line 7 of "},
    };
    for (const Case& c : cases)
    {
        const std::string path = workbookFile(c.file, {sheetXml(c.rows)});
        RuleTables fresh;
        const std::string message = qorMessage([&] { fresh.load(path); });
        EXPECT_THAT(message, StartsWith(c.message)) << c.file;
        EXPECT_THAT(message, HasSubstr(std::string(c.where) + path)) << c.file;
    }

    // A worksheet that has no ss:Table element is an error, whereas one whose table merely holds
    // no "table:" mark is skipped.
    const std::string noTable = workbookFile("notable.xml", {"<ss:Worksheet ss:Name=\"empty\"/>\n"});
    EXPECT_THAT(qorMessage([&] { tables.load(noTable); }), HasSubstr("Worksheet without a table"));
}

// Pins the least number of cells for each kind from both sides: a row with exactly those cells
// loads, and the same row with one cell fewer throws.
TEST_F(RuleTablesTest, EveryTableKindRefusesARowShortOfItsCells)
{
    struct Case
    {
        const char* table;
        // Counts the rows ahead of the data row, the "table:" row included, so it is also the row
        // number expected in the message. "strength impact" has 3: the name, two headings, then
        // the data as row 3.
        int rowsToSkip;
        SheetRow fullRow; ///< exactly the cells the table needs
    };
    const Case cases[] = {
        {"morale impact", 2, {"0", "100", "100"}},
        {"skill impact", 2, {"novice", "100", "0", "100"}},
        {"strength impact", 3, {"0", "1", "1", "1"}},
        {"vitality", 2, {"0", "1"}},
        {"fatigue rate", 2, {"0", "100"}},
        {"hunger", 2, {"0", "1"}},
        {"cooking", 2, {"0", "50"}},
        {"skill levels", 2, {"0", "0"}},
        {"exp gain", 2, {"0", "10"}},
        {"aging", 2, {"0", "A_NEWBORN", "0"}},
        {"job attributes", 2, {"W_COOK", "S_COOKING", "J_LIGHT", "CE_NONE", "1", "1", "false", "true", "1", "0"}},
        {"livestock", 2, {"0", "100", "100"}},
        {"orchard levels", 2, {"bare", "0", "0"}},
        {"quality effects", 2, {"0", "1", "1", "1", "1"}},
        {"weather effect", 2, {"W_SUNNY", "1"}},
        {"grades", 2, {"A", "0.9", "0.8", "0.7"}},
        {"house upgrades", 2, {"0", "1", "3"}},
        {"environment", 2, {"0", "0", "0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.table);
        // The "table:" row, the headings, then the data row closed by "#".
        const auto block = [&](size_t cells) {
            std::vector<SheetRow> rows = {{"table:", c.table}};
            // Counting starts at 1 because the "table:" row is already in place: 2 adds one
            // heading and 3 adds two.
            for (int heading = 1; heading < c.rowsToSkip; ++heading)
                rows.push_back({"h"});
            // Takes cells from the front, so one fewer drops the last value and "#" closes the row
            // too early. For "vitality" the short row is "0", "#".
            SheetRow data(c.fullRow.begin(), c.fullRow.begin() + static_cast<std::ptrdiff_t>(cells));
            data.push_back("#");
            rows.push_back(data);
            return workbookFile("cells.xml", {sheetXml(rows)});
        };

        RuleTables full;
        EXPECT_NO_THROW(full.load(block(c.fullRow.size())));

        RuleTables shortRow;
        // Writes over the same cells.xml, so this call must stay after the load of the full row;
        // made earlier, both loads would read the same text.
        const std::string path = block(c.fullRow.size() - 1);
        const std::string message = qorMessage([&] { shortRow.load(path); });
        EXPECT_THAT(message, StartsWith("Corrupted table row!"));
        EXPECT_THAT(message, HasSubstr("table \"" + std::string(c.table) + "\", row " + std::to_string(c.rowsToSkip)));
    }
    // A new table kind needs a case above as well as a higher count here.
    EXPECT_EQ(std::size(cases), 18u) << "one case per table kind";
}

// As a spreadsheet program saves it: namespaces, document properties,
// styles, column and cell attributes, worksheet options, comments and
// formatted text, whose runs are elements inside the cell's data.
TEST_F(RuleTablesTest, FormattedCellsReadAsTheirPlainText)
{
    // The block marks are themselves formatted: "table:" and "#" sit inside <B>, and the name
    // "vitality" is split into two runs. The heading row also has a cell comment with a data
    // element of its own, which must not be taken for a further cell. The cells differ in their
    // ss:Type, and a number stored as a String must still be read as a number.
    const std::string path = writeRuleFile("saved.xml", R"xml(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<ss:Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <o:DocumentProperties xmlns="urn:schemas-microsoft-com:office:office">
  <o:Author>Balancing</o:Author>
  <o:LastSaved>2026-11-02T09:14:55Z</o:LastSaved>
  <o:Version>11.9999</o:Version>
 </o:DocumentProperties>
 <x:ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <x:WindowHeight>12585</x:WindowHeight>
  <x:ProtectStructure>False</x:ProtectStructure>
 </x:ExcelWorkbook>
 <ss:Styles>
  <ss:Style ss:ID="Default" ss:Name="Normal">
   <ss:Alignment ss:Vertical="Bottom"/>
   <ss:Font ss:FontName="Arial"/>
  </ss:Style>
  <ss:Style ss:ID="s21"><ss:Font ss:Bold="1"/></ss:Style>
 </ss:Styles>
 <ss:Worksheet ss:Name="People">
  <ss:Table ss:ExpandedColumnCount="4" ss:ExpandedRowCount="6" x:FullColumns="1" x:FullRows="1">
   <ss:Column ss:Width="90"/>
   <ss:Column ss:Width="64" ss:Span="2"/>
   <ss:Row ss:StyleID="s21">
    <ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>table:</B></ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="String">morale impact</ss:Data><ss:NamedCell ss:Name="Print_Titles"/></ss:Cell>
   </ss:Row>
   <ss:Row>
    <ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>Morale</B></ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B><Font html:Color="#FF0000">Speed</Font></B><I>%</I></ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40">Efficiency <U>in</U><Sup>%</Sup></ss:Data><ss:Comment ss:Author="Balancing"><ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>Balancing:</B><Font html:Size="8">&#10;of the base rate</Font></ss:Data></ss:Comment></ss:Cell>
   </ss:Row>
   <ss:Row>
    <ss:Cell><ss:Data ss:Type="Number">-1</ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="Number">90</ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="Number">94</ss:Data></ss:Cell>
   </ss:Row>
   <ss:Row>
    <ss:Cell ss:StyleID="s21"><ss:Data ss:Type="Number">0</ss:Data></ss:Cell>
    <ss:Cell ss:Index="2"><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><I>1</I><B>05</B></ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="Number">110</ss:Data></ss:Cell>
    <ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>#</B></ss:Data></ss:Cell>
   </ss:Row>
  </ss:Table>
  <x:WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <x:Selected/>
   <x:Panes><x:Pane><x:Number>3</x:Number><x:ActiveRow>4</x:ActiveRow></x:Pane></x:Panes>
  </x:WorksheetOptions>
 </ss:Worksheet>
 <ss:Worksheet ss:Name="Health">
  <ss:Table>
   <ss:Row><ss:Cell><ss:Data ss:Type="String">table:</ss:Data></ss:Cell><ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>vita</B><I>lity</I></ss:Data></ss:Cell></ss:Row>
   <ss:Row><ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>Vitality</B></ss:Data></ss:Cell><ss:Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>Rate</B></ss:Data></ss:Cell></ss:Row>
   <ss:Row><ss:Cell><ss:Data ss:Type="Number">0</ss:Data></ss:Cell><ss:Cell><ss:Data ss:Type="Number">1.5</ss:Data></ss:Cell><ss:Cell><ss:Data ss:Type="String">#</ss:Data></ss:Cell></ss:Row>
  </ss:Table>
 </ss:Worksheet>
</ss:Workbook>
)xml");
    tables.load(path);

    EXPECT_FLOAT_EQ(tables.getMoraleImpact(-1).first, 0.9f);
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(-1).second, 0.94f);
    // The runs "1" and "05" join to "105" before the conversion, which gives 1.05. Reading just
    // the first run would give 0.01.
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(0).first, 1.05f) << "the runs of one cell join into one number";
    EXPECT_FLOAT_EQ(tables.getMoraleImpact(0).second, 1.1f);
    EXPECT_FLOAT_EQ(tables.getVitality(0), 1.5f);
    EXPECT_THAT(qorMessage([&] { tables.getVitality(1); }), HasSubstr("\"vitality\" has no row 1"));
}

// Covers blocks whose cells can all be read but whose content breaks a rule, along with blocks
// that never get their name.
TEST_F(RuleTablesTest, ABlockWithoutItsNameOrAForbiddenRowIsRefusedNamingTheFile)
{
    struct Case
    {
        const char* what;
        std::vector<SheetRow> rows;
        const char* message; ///< what the message says before the line and file
    };
    // The name must come before the row with "table:" ends. House levels must equal their position
    // in the table, so 2 straight after 0 is refused, and both counts must be at least 1, which
    // rules out 0 as well as -4. The work row fails through the combination of its content effect
    // with "true" in the serializable column, although each cell is valid alone.
    const Case cases[] = {
        {"a row before the name", {{"table:"}, {"vitality"}}, "Table row before the table's name (<ss:Row> at line "},
        {"the end before the name", {{"table:", "#"}}, "Table ends before its name (<ss:Row> at line "},
        {"critical work saved with a job",
         {{"table:", "job attributes"},
          {"h"},
          {"W_WEED_PATCH", "S_TILTH", "J_LIGHT", "CE_QUALITY_UP", "5", "3", "true", "true", "2", "0", "#"}},
         "Work with a content effect can't be serializable: W_WEED_PATCH (table \"job attributes\", row 2, line "},
        {"a house level out of its place",
         {{"table:", "house upgrades"}, {"h"}, {"0", "1", "3"}, {"2", "2", "5", "#"}},
         "House upgrade rows must run from level 0 up: \"2\" stands where level 1 belongs (table \"house upgrades\", "
         "row 3, line "},
        {"a house level without a cook place",
         {{"table:", "house upgrades"}, {"h"}, {"0", "0", "3", "#"}},
         "A house level needs a cook place and a bed at least: level 0 has 0 and 3 (table \"house upgrades\", row 2, "
         "line "},
        {"a house level without beds",
         {{"table:", "house upgrades"}, {"h"}, {"0", "1", "-4", "#"}},
         "A house level needs a cook place and a bed at least: level 0 has 1 and -4 (table \"house upgrades\", row 2, "
         "line "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RuleTables fresh;
        const std::string path = workbookFile("refused.xml", {sheetXml(c.rows)});
        const std::string message = qorMessage([&] { fresh.load(path); });
        // The expected text stops just before the line number and the next check takes up after
        // it, so these cases don't depend on the line layout of the file.
        EXPECT_THAT(message, StartsWith(c.message));
        EXPECT_THAT(message, EndsWith(" of " + path + ")"));
    }
}

// Each bad text must be quoted in the message together with its table and row, in tables of
// fractions as well as tables of whole numbers.
TEST_F(RuleTablesTest, NumbersThatAreNoneOrOutOfRangeAreRefused)
{
    struct Case
    {
        const char* table;
        std::vector<std::string> row; ///< the one data row, ended with "#"
        std::string message;
    };
    // Three hundred digits exceed the 200 characters that a message quotes, so the expected text
    // is the first 200 followed by "...".
    const std::string longText(300, '7');
    // Standard C number parsing accepts "nan" and "inf" and turns "1e999" into infinity, so a
    // successful conversion alone doesn't make a cell valid. "12x" begins with a number but has
    // text left over, and 99999999999 doesn't fit a 32-bit int.
    const Case cases[] = {
        {"vitality", {"a", "nan", "#"}, "Not a number in range: \"nan\""},
        {"vitality", {"a", "inf", "#"}, "Not a number in range: \"inf\""},
        {"vitality", {"a", "1e999", "#"}, "Not a number in range: \"1e999\""},
        {"vitality", {"a", "-2e6", "#"}, "Not a number in range: \"-2e6\""},
        {"hunger", {"a", "fast", "#"}, "Not a number in range: \"fast\""},
        {"hunger", {"a", "12x", "#"}, "Not a number in range: \"12x\""},
        {"aging", {"99999999999", "A_ADULT", "1", "#"}, "Not a number in range: \"99999999999\""},
        // An offending text is quoted up to 200 characters.
        {"hunger", {"a", longText, "#"}, "Not a number in range: \"" + longText.substr(0, 200) + "...\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row[1]);
        // SheetRow holds bare pointers, here into the strings of the case. Those live as long as
        // the array of cases, so the row stays valid while the workbook is written.
        SheetRow row;
        for (const std::string& cell : c.row)
            row.push_back(cell.c_str());
        RuleTables fresh;
        const std::string path = workbookFile("numbers.xml", {sheetXml({{"table:", c.table}, {"heading"}, row})});
        EXPECT_THAT(qorMessage([&] { fresh.load(path); }),
                    StartsWith(c.message + " (table \"" + c.table + "\", row 2, line "));
    }
    // Blanks around a number and a fraction in a whole-number cell are fine.
    load("fine.xml", {{"table:", "hunger"}, {"h"}, {"a", " 12 "}, {"b", "3.7", "#"}});
}

// Without one finished block, a load must fail rather than leave the tables silently empty. That
// covers a workbook with no sheet, one with no "table:" mark and one whose only block lacks its
// "#", and all three share one exact message.
TEST_F(RuleTablesTest, AWorkbookWithoutTablesIsRefused)
{
    const std::string empty = writeRuleFile("empty.xml", "<?xml version=\"1.0\"?>\n");
    const std::string noSheet = writeRuleFile("nosheet.xml", "<ss:Workbook><ss:Styles/></ss:Workbook>");
    const std::string noTable = workbookFile("notable.xml", {sheetXml({{"just", "text"}})});
    const std::string unended = workbookFile("unended.xml", {sheetXml({{"table:", "hunger"}, {"h"}, {"a", "1"}})});
    for (const std::string& path : {noSheet, noTable, unended})
    {
        RuleTables fresh;
        EXPECT_EQ(qorMessage([&] { fresh.load(path); }),
                  "Failed to load rule tables! (" + path + ": no table in the workbook)");
    }
    RuleTables fresh;
    // This file holds nothing but an XML declaration. Only the start of the message is fixed, as
    // the reason after the path differs from the one above.
    EXPECT_THAT(qorMessage([&] { fresh.load(empty); }), StartsWith("Failed to load rule tables! (" + empty + ": "));
}

TEST_F(RuleTablesTest, AFileThatDoesNotLoadFailsWithItsPath)
{
    std::ifstream bundled(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");
    std::stringstream whole;
    whole << bundled.rdbuf();
    const std::string text = whole.str();
    // If the bundled file couldn't be opened, the text would be empty. This stops the test there,
    // because half of nothing would not be a truncated workbook.
    ASSERT_GT(text.size(), 1000u);
    // Half the text leaves the workbook element without its end tag, so the XML itself is broken.
    const std::string truncated = writeRuleFile("truncated.xml", text.substr(0, text.size() / 2));
    const std::string missing = ruleTempDir() + "/missing.xml";
    for (const std::string& path : {truncated, missing})
    {
        RuleTables fresh;
        EXPECT_THAT(qorMessage([&] { fresh.load(path); }), StartsWith("Failed to load rule tables! (" + path));
    }
}

// A grade is the index of the first row whose threshold in the given column the value reaches,
// looking from the top row down. A value below all rows gets 5, even though just two rows are
// loaded here.
TEST_F(RuleTablesTest, GradesCountFromTheHighestThresholdsDown)
{
    load("grades.xml", {{"table:", "grades"}, {"h"}, {"A", "0.9", "0.8", "0.7"}, {"B", "0.6", "0.5", "0.4", "#"}});
    struct Case
    {
        int column;
        float value;
        int grade;
    };
    // Reaching a threshold exactly is enough. In column 0, 0.65 misses 0.9 but reaches 0.6, which
    // gives grade 1, and 0.1 misses both, which gives 5. In column 1, 0.8 still earns grade 0, but
    // 0.79 drops to 1.
    const Case cases[] = {
        {0, 0.95f, 0}, {0, 0.9f, 0},  {0, 0.65f, 1}, {0, 0.6f, 1},  {0, 0.1f, 5},  {1, 0.8f, 0},
        {1, 0.79f, 1}, {1, -3.0f, 5}, {2, 0.7f, 0},  {2, 0.45f, 1}, {2, 0.39f, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tables.getGrade(c.column, c.value), c.grade) << c.column << " " << c.value;
    EXPECT_EQ(tables.getGrowthGrade(0.65f), 1);
    // The named lookups use different columns. For 0.55 the first column would give 5, as its
    // lowest threshold is 0.6; for 0.75 below, only the third column, with 0.7, gives 0.
    EXPECT_EQ(tables.getHarvestGrade(0.55f), 1);
    EXPECT_EQ(tables.getHappinessGrade(0.75f), 0);
    EXPECT_THAT(qorMessage([&] { tables.getGrade(3, 1.0f); }), HasSubstr("\"grades\" has no column 3"));
}

// The four weights are first interpolated between the neighbouring rows and then divided by their
// sum, so that the shares add up to 1.
TEST_F(RuleTablesTest, QualitySharesInterpolateBetweenTheRowsAroundTheValue)
{
    load("quality.xml",
         {{"table:", "quality effects"}, {"h"}, {"0", "1", "0", "0", "0"}, {"10", "0", "0", "1", "1", "#"}});
    struct Case
    {
        float quality;
        float shares[4];
    };
    // Quality 5 is halfway between the rows, which gives the weights 0.5, 0, 0.5, 0.5. Their sum
    // is 1.5, hence the thirds. Scaling the rows before interpolating would give 0.5, 0, 0.25,
    // 0.25 instead.
    const Case cases[] = {
        {5.0f, {1.0f / 3, 0.0f, 1.0f / 3, 1.0f / 3}},
        {20.0f, {0.0f, 0.0f, 0.5f, 0.5f}}, // clamped to the last row
        {0.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
        {10.0f, {0.0f, 0.0f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        std::map<int, float> shares;
        tables.getQualityEffect(c.quality, shares);
        // Checked first because operator[] below would insert a level that isn't there with the
        // value 0, and hide its absence.
        ASSERT_EQ(shares.size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(shares[k], c.shares[k], 1e-6f) << c.quality << " level " << k;
    }
    // Only the upper end is clamped. A quality below the first row is an error, and so is NaN, for
    // which every ordered comparison is false.
    std::map<int, float> shares;
    EXPECT_THAT(qorMessage([&] { tables.getQualityEffect(-1.0f, shares); }),
                StartsWith("Quality effect row not found!"));
    EXPECT_THAT(qorMessage([&] { tables.getQualityEffect(std::nanf(""), shares); }),
                StartsWith("Quality effect row not found!"));
}

// Both kinds of degenerate data could lead to a division by zero: two rows with the same quality
// have no distance between them, and rows without weight have a sum of 0.
TEST_F(RuleTablesTest, QualitySharesStayDefinedForDegenerateRows)
{
    // Two rows of one quality value, then rows without any weight.
    load("degenerate.xml", {{"table:", "quality effects"},
                            {"h"},
                            {"0", "1", "1", "0", "0"},
                            {"0", "0", "0", "1", "1"},
                            {"1", "0", "0", "0", "0"},
                            {"2", "0", "0", "0", "0", "#"}});
    struct Case
    {
        float quality;
        float shares[4];
    };
    // At quality 0 the first of the two equal rows decides, so its weights 1, 1, 0, 0 become two
    // halves. At 1.5 both neighbours are all zeros, and the shares are split evenly.
    const Case cases[] = {
        {0.0f, {0.5f, 0.5f, 0.0f, 0.0f}},
        {1.5f, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        std::map<int, float> shares;
        tables.getQualityEffect(c.quality, shares);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(shares[k], c.shares[k]) << c.quality << " level " << k;
    }

    // Interpolation needs two rows. With a single one the lookup fails even for the exact quality
    // of that row.
    RuleTables oneRow;
    oneRow.load(
        workbookFile("onerow.xml", {sheetXml({{"table:", "quality effects"}, {"h"}, {"0", "1", "1", "1", "1", "#"}})}));
    std::map<int, float> shares;
    EXPECT_THAT(qorMessage([&] { oneRow.getQualityEffect(0.0f, shares); }),
                StartsWith("Quality effect row not found!"));
}

// The rows are start ages, and an age belongs to the last row that starts at or before it.
TEST_F(RuleTablesTest, AgingRowsAreFoundFromTheOldestDown)
{
    load("aging.xml",
         {{"table:", "aging"}, {"h"}, {"0", "A_NEWBORN", "-2"}, {"2", "A_CHILD", "-1"}, {"6", "A_ADULT", "0", "#"}});
    struct Case
    {
        int age;
        Game::AgeType group;
    };
    // Age 4 is under 6 but past 2, so it is a child, and age 2 itself already counts. An age
    // before the first row, such as -5, gets the first row instead of an error.
    const Case cases[] = {
        {4, Game::A_CHILD}, {2, Game::A_CHILD}, {0, Game::A_NEWBORN}, {99, Game::A_ADULT}, {-5, Game::A_NEWBORN}};
    for (const Case& c : cases)
        EXPECT_EQ(tables.getAgingRow(c.age).ageType, c.group) << c.age;
    EXPECT_EQ(tables.getAgeStart(Game::A_CHILD), 2);
    // Asking for the start of an age group is stricter than asking for an age: a group without a
    // row throws and no neighbour takes its place.
    EXPECT_THAT(qorMessage([&] { tables.getAgeStart(Game::A_OLD); }), StartsWith("No age match"));

    // The fallback to the first row needs a row to fall back to, so an empty table is an error
    // that names the table.
    RuleTables empty;
    EXPECT_THAT(qorMessage([&] { empty.getAgingRow(3); }), HasSubstr("\"aging\""));
}

// The number of "skill levels" rows also limits the levels that the cooking lookup accepts,
// although that table has rows of its own.
TEST_F(RuleTablesTest, SkillLevelsBoundTheLevelsAskedFor)
{
    load("skills.xml", {{"table:", "skill levels"},
                        {"h"},
                        {"0", "0"},
                        {"1", "100"},
                        {"2", "300", "#"},
                        {"table:", "cooking"},
                        {"h"},
                        {"0", "50"},
                        {"1", "75", "#"}});
    EXPECT_EQ(tables.getMaxSkillLevel(), 2);
    EXPECT_FLOAT_EQ(tables.getSkillLevelValue(2), 300.0f);
    // Three rows make 2 the highest level, so asking for 3 trips the assertion in both lookups
    // before a row is looked for.
    EXPECT_ASSERTION(tables.getSkillLevelValue(3), "skillLevel <= getMaxSkillLevel()");
    EXPECT_ASSERTION(tables.getCookingFactor(3), "skillLevel <= getMaxSkillLevel()");
    // The cooking table is shorter than the skill levels: checked by its own size.
    EXPECT_THAT(qorMessage([&] { tables.getCookingFactor(2); }), HasSubstr("\"cooking\" has no row 2"));
    // A negative level satisfies the upper bound in the assertion, so it is the row check that
    // must catch it.
    EXPECT_THAT(qorMessage([&] { tables.getSkillLevelValue(-1); }), HasSubstr("\"skill levels\" has no row -1"));
}

// An index outside a table must throw and name both the table and the row, so that the message
// tells which table is too short.
TEST_F(RuleTablesTest, IndexesOutsideATableNameTheTable)
{
    // Rank points are added by call here, not read from a workbook. Two entries make 1 the highest
    // rank, which is why rank 2 is refused in the cases below.
    tables.addRankPoints(0);
    tables.addRankPoints(150);
    EXPECT_EQ(tables.getMaxRank(), 1);
    EXPECT_EQ(tables.getRankPoints(1), 150);

    struct Case
    {
        const char* table;
        std::function<void()> call;
    };
    // Nothing has been loaded yet, so apart from the rank points these tables are empty. The
    // indexes differ to show that each message repeats the one asked for.
    const Case cases[] = {
        {"\"skill impact\" has no row 0", [&] { tables.getSkillImpact(0); }},
        {"\"strength impact\" has no row 9", [&] { tables.getStrengthImpact(9, Game::J_LIGHT); }},
        {"\"vitality\" has no row -1", [&] { tables.getVitality(-1); }},
        {"\"fatigue rate\" has no row 7", [&] { tables.getFatigueRate(7); }},
        {"\"exp gain\" has no row 8", [&] { tables.getExpGain(8); }},
        {"\"livestock\" has no row 6", [&] { tables.getLivestockPriceFactor(6); }},
        {"\"livestock\" has no row 7", [&] { tables.getLivestockRevenueFactor(7); }},
        {"\"orchard levels\" has no row 5", [&] { tables.getOrchardLevel(5); }},
        {"\"rank points\" has no row 2", [&] { tables.getRankPoints(2); }},
        {"\"house upgrades\" has no row 3", [&] { tables.getHouseUpgrade(3); }},
    };
    for (const Case& c : cases)
        EXPECT_THAT(qorMessage(c.call), HasSubstr(c.table));

    // Row 0 has to exist here, so that the job weight is the only thing that can fail. The table
    // has columns for light, medium and hard work but none for J_REST, whose value is 3.
    load("strength.xml", {{"table:", "strength impact"}, {"h"}, {"h"}, {"0", "1", "2", "3", "#"}});
    EXPECT_THAT(qorMessage([&] { tables.getStrengthImpact(0, Game::J_REST); }),
                HasSubstr("\"strength impact\" has no column for job weight 3"));
}

// Every value the game can hold must find its row in the bundled tables.
TEST_F(RuleTablesTest, BundledTablesCoverEveryIndexTheGameAsksFor)
{
    // A morale or weather key without a row answers 0, while a row index outside its table throws
    // and so ends the test as failed. Checking for more than zero therefore finds gaps in both
    // kinds of table.
    tables.load(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");

    // People: morale -8..6, strength and dexterity 0..8, fatigue 0..6.
    for (int morale = -8; morale <= 6; ++morale)
        EXPECT_GT(tables.getMoraleImpact(morale).first, 0.0f) << "morale " << morale;
    for (int strength = 0; strength <= 8; ++strength)
        for (int weight = Game::J_LIGHT; weight <= Game::J_HARD; ++weight)
            EXPECT_GT(tables.getStrengthImpact(strength, weight), 0.0f) << strength << " " << weight;
    for (int dexterity = 0; dexterity <= 8; ++dexterity)
        EXPECT_GT(tables.getExpGain(dexterity), 0.0f) << "dexterity " << dexterity;
    for (int fatigue = 0; fatigue <= 6; ++fatigue)
        EXPECT_GT(tables.getFatigueRate(fatigue), 0.0f) << "fatigue " << fatigue;

    // Skills: labourers are hired with level 3, and every level has its rows.
    EXPECT_GE(tables.getMaxSkillLevel(), 3);
    for (int level = 0; level <= tables.getMaxSkillLevel(); ++level)
    {
        EXPECT_GT(tables.getSkillImpact(level).speedFactor, 0.0f) << level;
        EXPECT_GT(tables.getCookingFactor(level), 0.0f) << level;
        if (level > 0)
        {
            // Each level must need more than the one before. Level 0 has no predecessor, and
            // asking for level -1 would throw.
            EXPECT_GT(tables.getSkillLevelValue(level), tables.getSkillLevelValue(level - 1)) << level;
        }
    }

    // Ages: every group has a row, the first at age 0, in rising order, and
    // every vitality the aging bonus can give (base 4..8) has a recovery rate.
    EXPECT_EQ(tables.getAgingRow(0).start, 0);
    // Starts below zero so that the first group, which begins at age 0, passes the check for a
    // rising start.
    int previousStart = -1;
    for (int group = Game::A_NEWBORN; group <= Game::A_RETIRED; ++group)
    {
        const int start = tables.getAgeStart(static_cast<Game::AgeType>(group));
        EXPECT_GT(start, previousStart) << group;
        previousStart = start;
        const int bonus = tables.getAgingRow(start).vitalityBonus;
        // The sum of base and bonus is kept within 0 to 8 before the lookup: with a bonus of -2,
        // base 4 asks for row 2.
        for (int base = 4; base <= 8; ++base)
            EXPECT_GT(tables.getVitality(std::max(0, std::min(8, base + bonus))), 0.0f);
        // Even the lowest base must not fall below 0 through the bonus. The lookup above can't
        // show this, because it clamps the value first.
        EXPECT_GE(4 + bonus, 0) << group;
    }
    for (int vitality = 0; vitality <= 8; ++vitality)
        EXPECT_GT(tables.getVitality(vitality), 0.0f) << vitality;

    // Work: all 28 work types, with the rest flag on the rest kinds.
    for (int work = Game::W_COOK; work <= Game::W_EAT; ++work)
    {
        const Game::JobAttributes& job = tables.getJobAttributes(static_cast<Game::WorkType>(work));
        // A work type without a row yields an empty record of type W_NONE instead of an error, so
        // comparing the type is what reveals the gap.
        EXPECT_EQ(job.workType, work) << "no row for " << GameEnums::workTypeName(work);
        EXPECT_EQ(job.isRest, GameEnums::isRestWork(work)) << GameEnums::workTypeName(work);
    }
    EXPECT_FALSE(tables.getJobAttributes(Game::W_MAINTAIN_COOP).serializable);

    // Farm: animal levels 0..6, tree stages 0..5, every weather, house levels
    // with rising capacity, and quality shares over the whole yield range.
    for (int level = 0; level <= 6; ++level)
    {
        EXPECT_GT(tables.getLivestockPriceFactor(level), 0.0f) << level;
        EXPECT_GT(tables.getLivestockRevenueFactor(level), 0.0f) << level;
    }
    // No value is compared because a stage may well hold zeros; a stage without a row throws, and
    // that fails the test.
    for (int stage = 0; stage <= 5; ++stage)
        tables.getOrchardLevel(stage);
    for (int weather = Game::W_SUNNY; weather <= Game::W_DROUGHT; ++weather)
        EXPECT_GT(tables.getWeatherEffect(weather), 0.0f) << weather;
    // Starting from 0 makes the first level need at least one bed, and each later level must then
    // offer more than the one before.
    int previousCapacity = 0;
    // A row for each level the farmhouse's upgrades reach; the cooking window has four slots.
    EXPECT_GE(tables.getHouseUpgradeCount(), 4);
    for (int level = 0; level < tables.getHouseUpgradeCount(); ++level)
    {
        const std::pair<int, int>& house = tables.getHouseUpgrade(level);
        EXPECT_LE(house.first, 4) << level;
        EXPECT_GE(house.first, 1) << level;
        EXPECT_GT(house.second, previousCapacity) << level;
        previousCapacity = house.second;
    }
    // The step is added up in floating point, so the values are close to multiples of 0.05 rather
    // than exact, and most of them fall between rows if the table is coarser.
    for (float quality = 0.0f; quality <= 1.5f; quality += 0.05f)
    {
        std::map<int, float> shares;
        tables.getQualityEffect(quality, shares);
        // The sum must be 1 at each step, whether the value meets a row, lies between two or is
        // clamped to the last. A level left out of the map would count as 0 here and show up as
        // too small a sum.
        EXPECT_NEAR(shares[0] + shares[1] + shares[2] + shares[3], 1.0f, 1e-5f) << quality;
    }
    // Grades: the best grade for the best values, the worst below every row.
    for (int column = 0; column < 3; ++column)
    {
        // The value 100 must reach the top row in each column, and -1 must stay below the lowest
        // threshold, which gives 5.
        EXPECT_EQ(tables.getGrade(column, 100.0f), 0) << column;
        EXPECT_EQ(tables.getGrade(column, -1.0f), 5) << column;
    }
    EXPECT_EQ(tables.getGrade(2, 1.0f), 0) << "a fully happy farm";
}
