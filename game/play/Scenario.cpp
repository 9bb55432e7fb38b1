/*
 * Loads a scenario from two XML files, the scenario file and the farm script it names, and answers
 * the play's questions about areas, goals, environment levels, prices and permissions. The readers
 * find elements and attributes mostly by position, and report a bad file by throwing a
 * ScenarioFault, which the loading methods turn into a QOR exception that names the file. The farm
 * script is read first, because the scenario file's area details are filled into the areas the
 * script creates. All of this happens in a second Scenario object, which changes places with the
 * loaded one after both files have been read, so a failed load leaves the old contents as they
 * were.
 */
#include "game/play/Scenario.h"

#include "game/content/TileContent.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/ScenarioGoal.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Game
{

namespace
{

/// Most summers of one kind in a weather cycle; the cycle is held in memory whole.
const int kMaxSummerWeatherCount = 100;
/// Most labourers of one grade offered at once.
const int kMaxLabourerCount = 100;
/// Highest yearly debt interest a file may set.
const float kMaxInterestRate = 10.0f;
/// The heights a farm's farthest camera may look from: above the near end of the zoom path, below the sky.
const float kLowestCameraHeight = 12.0f;
const float kHighestCameraHeight = 60.0f;
/// Labourer makes: 0 to 2.
const int kMaxLabourerGrade = 2;
/// Root children of a scenario file, in their order.
enum ScenarioSection
{
    // Each value is the index of a root child, so the order here is the file format: moving an
    // entry makes the readers take the wrong element.
    SS_AREAS,
    SS_HOUSE,
    SS_CASH,
    SS_CREDIT,
    SS_FAMILY,
    SS_ENVIRONMENT,
    SS_GOALS,
    SS_LABOURERS,
    SS_LENGTH,
    SS_LESSONS,
    SS_WEATHER,
    SS_COUNT,
};
// In the order of ScenarioSection, for the message about an absent child. The root's children are
// not compared with these names.
const char* const kSectionNames[SS_COUNT] = {
    "area details", "house",     "starting cash", "credit",           "family", "environment table",
    "goals",        "labourers", "length",        "tutorial lessons", "weather"};

/// What is wrong with a scenario file or farm script; the reader adds which file.
struct ScenarioFault
{
    std::string text;
};

// Never returns, so the helpers below can use a pointer straight after the check that calls this.
// ScenarioFault is no QOR::Exception; code that calls a reader has to catch it by its own type, as
// load and loadFarmScript do.
[[noreturn]] void scenarioFault(const std::string& text)
{
    throw ScenarioFault{text};
}

/// "element <name> (line N)", to say where in the file a fault lies.
std::string scenarioPlace(const TiXmlElement& element)
{
    return "element <" + element.ValueStr() + "> (line " + std::to_string(element.Row()) + ")";
}

/// The n-th attribute (from 1) in document order, or null.
const TiXmlAttribute* scenarioAttribute(const TiXmlElement& element, int n)
{
    // The count stops early at the end of the list. For n = 3 on an element with two attributes,
    // the first step reaches the second attribute, the next step gives null, and null is the
    // answer.
    const TiXmlAttribute* attribute = element.FirstAttribute();
    for (int i = 1; attribute && i < n; ++i)
        attribute = attribute->Next();
    return attribute;
}

// The answer refers to the string inside the attribute, so it lasts no longer than the document.
// An attribute that is present but empty passes; the caller judges the value.
const std::string& requireScenarioAttribute(const TiXmlElement& element, int n, const char* what)
{
    const TiXmlAttribute* attribute = scenarioAttribute(element, n);
    if (!attribute)
        scenarioFault(std::string("no ") + what + " (attribute " + std::to_string(n) + ") in " +
                      scenarioPlace(element));
    return attribute->ValueStr();
}

// Takes the child as a pointer so that the result of FirstChildElement or NextSiblingElement can
// be handed in unchecked; the parent serves just to tell the place in the message.
const TiXmlElement& requireScenarioChild(const TiXmlElement* child, const TiXmlElement& parent, const char* what)
{
    if (!child)
        scenarioFault(std::string("no ") + what + " in " + scenarioPlace(parent));
    return *child;
}

/// A whole decimal int, blanks around it allowed; anything else is a fault.
int parseScenarioInt(const std::string& text, const char* what, const TiXmlElement& element)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // condemn a good number.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // strtol skips blanks in front, and the loop allows nothing but blanks behind: " 12 " gives
    // 12, while "12a", "1.5" and an empty text are faults.
    bool whole = end != begin;
    for (const char* c = end; whole && *c; ++c)
        whole = std::isspace(static_cast<unsigned char>(*c)) != 0;
    // Where long is as wide as int, an overflow shows up as ERANGE; where it is wider, the
    // comparison with the int limits catches it. Both tests are needed before the cast.
    if (!whole || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        scenarioFault(std::string("the ") + what + " \"" + text + "\" is not a whole number, in " +
                      scenarioPlace(element));
    return static_cast<int>(value);
}

// Both ends belong to the range, so 0 and max themselves pass.
void requireScenarioRange(int value, const char* what, const TiXmlElement& element, int max)
{
    if (value < 0 || value > max)
        scenarioFault(std::string("the ") + what + " " + std::to_string(value) + " lies outside 0.." +
                      std::to_string(max) + ", in " + scenarioPlace(element));
}

// Without a max, the range check turns away negative numbers alone, since parseScenarioInt has
// already held the value to int.
int parseScenarioCount(const std::string& text, const char* what, const TiXmlElement& element, int max = INT_MAX)
{
    const int value = parseScenarioInt(text, what, element);
    requireScenarioRange(value, what, element, max);
    return value;
}

/** The decimal number the text begins with, 0 when it begins with none;
    the goals' numbers are read so. A number beyond the range of int is a
    fault. */
int parseLeadingScenarioInt(const std::string& text, const char* what, const TiXmlElement& element)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // No digits at the start is no fault here: "abc" and an empty text give 0, "12 cows" gives 12.
    // A minus sign is read too, so callers that need a count must check for negative values
    // themselves.
    if (end == begin)
        return 0;
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        scenarioFault(std::string("the ") + what + " \"" + text + "\" is too large, in " + scenarioPlace(element));
    return static_cast<int>(value);
}

// Reads the whole text like parseScenarioInt, but needs no errno: strtod answers an overflow with
// infinity, which isfinite rejects together with the spelled-out "inf" and "nan" that strtod
// accepts.
float parseScenarioFloat(const std::string& text, const char* what, const TiXmlElement& element)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    bool whole = end != begin;
    for (const char* c = end; whole && *c; ++c)
        whole = std::isspace(static_cast<unsigned char>(*c)) != 0;
    if (!whole || !std::isfinite(value) || std::fabs(value) > 1.0e9)
        scenarioFault(std::string("the ") + what + " \"" + text + "\" is not a number, in " + scenarioPlace(element));
    return static_cast<float>(value);
}

// GetText answers null for an element without text, which must not reach the std::string
// constructor. The empty string then fails in the number parsers, while the content values in
// readAreaDetails may stay empty.
std::string scenarioText(const TiXmlElement& element)
{
    const char* text = element.GetText();
    return text ? text : "";
}

/// A name that becomes part of a file path: letters, digits, '_', '-' and '.', not starting with '.'.
bool isScenarioFileName(const std::string& name)
{
    // Slashes and backslashes are not in the set, so a name cannot lead out of the folder it is
    // appended to: "farm_01" passes, "../farm" does not. The cast is needed because isalnum is
    // undefined for negative char values.
    return !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Cuts the place of the throw off the message, so that load can put the text inside its own.
// Without the marker, find gives npos and substr keeps the whole text.
std::string withoutOrigin(const QOR::Exception& exception)
{
    const std::string text = exception.what();
    return text.substr(0, text.find("\nThrown in "));
}

/// Parses the file; on failure logs the parser's text raw and answers it.
bool parseScenarioXml(TiXmlDocument& document, const std::string& path, std::string& problem)
{
    if (XmlUtils::loadFile(document, path, problem))
        return true;
    QOR::Log::printLine(problem);
    return false;
}

} // namespace

// ScenarioArea

ScenarioArea::~ScenarioArea() = default;

// Looks up without inserting, as operator[] would. readAreaDetails enters fields, patches and
// orchards; a type without an entry has the limit 0.
int ScenarioArea::getValueForType(TileContentType type) const
{
    const auto it = mLimits.find(type);
    return it == mLimits.end() ? 0 : it->second;
}

// Scenario

Scenario::Scenario() : mpFarmOrigin(new Ogre::Vector2(Ogre::Vector2::ZERO))
{
    // Row 0 stands before the rows of the file. readEnvironment numbers its rows from 1, so a
    // row's index in the table is also its level.
    mEnvironments.push_back(EnvironmentEntry());
}

// Defined here, where the headers above make the types held by unique_ptr complete, as their
// deletion requires.
Scenario::~Scenario() = default;

// Replaces this scenario with the one in folder/name.xml, or throws and changes nothing. A farm
// script name already held by this object takes precedence over the one in the file. The folder is
// put in front of the names as it is, so it must end with a separator.
void Scenario::load(const std::string& name, const std::string& folder)
{
    const std::string path = folder + name + ".xml";
    if (!isScenarioFileName(name))
        QOR_THROW("Failed to load scenario: " + name + " (" + path + ": the name is not a plain file name)");

    // The readers append to their lists, so they need an object that starts empty; reading into
    // this one would add a second load to the first.
    Scenario parsed;
    parsed.mName = name;
    parsed.mFarmScriptName = mFarmScriptName;

    TiXmlDocument document(path);
    std::string problem;
    if (!parseScenarioXml(document, path, problem))
        QOR_THROW("Failed to load scenario: " + name + " (" + path + ": " + problem + ")");

    const TiXmlElement* root = document.RootElement();
    try
    {
        if (!root)
            scenarioFault("no root element");
        // The root's first attribute is required just when no script name was set beforehand. The
        // check below covers the name from either source, before it becomes part of a path.
        if (parsed.mFarmScriptName.empty())
            parsed.mFarmScriptName = requireScenarioAttribute(*root, 1, "farm script name");
        if (!isScenarioFileName(parsed.mFarmScriptName))
            scenarioFault("the farm script name \"" + parsed.mFarmScriptName + "\" is not a plain file name");
    }
    catch (const ScenarioFault& fault)
    {
        QOR_THROW("Failed to load scenario: " + name + " (" + path + ": " + fault.text + ")");
    }

    // The farm script names its own file in its errors.
    parsed.loadFarmScript(folder + parsed.mFarmScriptName + ".xml");

    try
    {
        // Must come after the farm script: readAreaDetails looks up areas by id and throws for one
        // the script did not create.
        parsed.readScenarioFile(*root);
    }
    catch (const ScenarioFault& fault)
    {
        QOR_THROW("Failed to load scenario: " + name + " (" + path + ": " + fault.text + ")");
    }
    catch (const QOR::Exception& e)
    {
        // Some steps, such as getArea and readLabourers, throw QOR exceptions that do not name the
        // file. They are wrapped here to give the same form of message as a fault.
        QOR_THROW("Failed to load scenario: " + name + " (" + path + ": " + withoutOrigin(e) + ")");
    }
    // The last step, reached when nothing has thrown. The old contents move into parsed and are
    // destroyed with it, so pointers to the old areas or goals are invalid afterwards.
    swap(parsed);
}

void Scenario::readScenarioFile(const TiXmlElement& root)
{
    const TiXmlElement* sections[SS_COUNT] = {};
    const TiXmlElement* child = root.FirstChildElement();
    // Collects all the children before reading any. A root with ten children faults at i = 10 with
    // "no weather element (child 11 of the root)"; children after the eleventh are ignored.
    for (int i = 0; i < SS_COUNT; ++i)
    {
        if (!child)
            scenarioFault(std::string("no ") + kSectionNames[i] + " element (child " + std::to_string(i + 1) +
                          " of the root)");
        sections[i] = child;
        child = child->NextSiblingElement();
    }

    readAreaDetails(*sections[SS_AREAS]);
    readHouse(*sections[SS_HOUSE]);
    // Parsed as an int and not as a count: a scenario may start with negative cash, whereas the
    // credit limit below may not be negative.
    mStartingCash = parseScenarioInt(scenarioText(*sections[SS_CASH]), "starting cash", *sections[SS_CASH]);
    const TiXmlElement& credit = *sections[SS_CREDIT];
    mCreditLimit = parseScenarioCount(requireScenarioAttribute(credit, 1, "credit limit"), "credit limit", credit);
    mInterestRate = parseScenarioFloat(requireScenarioAttribute(credit, 2, "interest rate"), "interest rate", credit);
    // Both ends are allowed, so a rate of 0 gives a debt without interest.
    if (mInterestRate < 0.0f || mInterestRate > kMaxInterestRate)
        scenarioFault("the interest rate lies outside 0.." + std::to_string(static_cast<int>(kMaxInterestRate)) +
                      ", in " + scenarioPlace(credit));
    readFamily(*sections[SS_FAMILY]);
    readEnvironment(*sections[SS_ENVIRONMENT]);
    readGoals(*sections[SS_GOALS]);
    readLabourers(*sections[SS_LABOURERS]);
    mLength = parseScenarioInt(scenarioText(*sections[SS_LENGTH]), "length in years", *sections[SS_LENGTH]);
    // A year is the least a scenario can last; parseScenarioInt lets 0 and negative numbers
    // through, so they are stopped here.
    if (mLength < 1)
        scenarioFault("the scenario lasts less than a year, in " + scenarioPlace(*sections[SS_LENGTH]));
    for (const TiXmlElement* lesson = sections[SS_LESSONS]->FirstChildElement(); lesson;
         lesson = lesson->NextSiblingElement())
    {
        const std::string text = scenarioText(*lesson);
        // An empty name would end up in the list that hasTutorialLesson searches, where no real
        // lesson could match it.
        if (text.empty())
            scenarioFault("a tutorial lesson without a name, in " + scenarioPlace(*lesson));
        mTutorialLessons.push_back(text);
    }
    readWeather(*sections[SS_WEATHER]);
}

void Scenario::readAreaDetails(const TiXmlElement& element)
{
    // The ids seen so far. insert answers false in second for an id already there, so that a
    // repeated detail is a fault and does not overwrite the first or add its contents twice.
    std::set<int> detailed;
    for (const TiXmlElement* detail = element.FirstChildElement(); detail; detail = detail->NextSiblingElement())
    {
        const int id = parseScenarioInt(requireScenarioAttribute(*detail, 1, "area id"), "area id", *detail);
        // Throws for an id the farm script does not have. An area of the script without a detail
        // here is no fault; it keeps the values it was created with.
        ScenarioArea* area = getArea(id);
        if (!detailed.insert(id).second)
            scenarioFault("a second detail of area " + std::to_string(id) + ", in " + scenarioPlace(*detail));
        area->mUnlockedAtStart = XmlUtils::isTrue(requireScenarioAttribute(*detail, 2, "unlocked flag").c_str());
        // Optional: without a third attribute the area keeps its default.
        if (const TiXmlAttribute* expandable = scenarioAttribute(*detail, 3))
            area->mExpandable = XmlUtils::isTrue(expandable->Value());

        const TiXmlElement& limits = requireScenarioChild(detail->FirstChildElement(), *detail, "limits element");
        // The order matches the attributes of the limits element: values of 4, 2 and 1 allow four
        // fields, two patches and one orchard.
        const TileContentType limitTypes[] = {TC_FIELD, TC_PATCH, TC_ORCHARD};
        for (int i = 0; i < 3; ++i)
            area->mLimits[limitTypes[i]] =
                parseScenarioCount(requireScenarioAttribute(limits, i + 1, "limit"), "limit", limits);

        const TiXmlElement& contents = requireScenarioChild(limits.NextSiblingElement(), *detail, "contents element");
        for (const TiXmlElement* entry = contents.FirstChildElement(); entry; entry = entry->NextSiblingElement())
        {
            // Held by a unique_ptr until it joins the area's list, so a fault in one of its values
            // frees the half-read entry.
            std::unique_ptr<ScenarioContentEntry> content(new ScenarioContentEntry);
            content->name = requireScenarioAttribute(*entry, 1, "content name");
            content->type = GameEnums::parseTileContentType(requireScenarioAttribute(*entry, 2, "tile-content type"));
            for (const TiXmlElement* value = entry->FirstChildElement(); value; value = value->NextSiblingElement())
            {
                const std::string& key = requireScenarioAttribute(*value, 1, "attribute name");
                const std::string text = scenarioText(*value);
                // The farm builder reads these by their leading number; a content starts on the fitness scale.
                if (key == "fitness" || key == "maxfitness")
                    requireScenarioRange(parseLeadingScenarioInt(text, key.c_str(), *value), key.c_str(), *value,
                                         TileContent::kMaxFitnessCeiling);
                // Kept as written, even where a number was checked: a fitness of "7 points" is
                // checked as 7 and stored whole. A repeated attribute name keeps its last value.
                content->attributes[key] = text;
            }
            area->mContentEntries.push_back(std::move(content));
        }
    }
}

void Scenario::readHouse(const TiXmlElement& element)
{
    mHouseModelName = requireScenarioAttribute(element, 1, "house model name");
    mHouseNodeName = requireScenarioAttribute(element, 2, "house node name");
    // 0 is a valid start level, although getHouseUpgradePrice has prices from level 1 on.
    mInitialHouseLevel = parseScenarioCount(requireScenarioAttribute(element, 3, "initial house level"),
                                            "initial house level", element, kHouseLevels);

    const TiXmlElement& prices = requireScenarioChild(element.FirstChildElement(), element, "house prices element");
    std::vector<int> values;
    // Takes the attributes in document order whatever their names, so the first is the price of
    // level 1.
    for (const TiXmlAttribute* a = prices.FirstAttribute(); a; a = a->Next())
        values.push_back(parseScenarioCount(a->ValueStr(), "house price", prices));
    // Checked before the copy below, which writes as many prices as were read and would otherwise
    // run past the array.
    if (values.size() != kHouseLevels - 1 && values.size() != kHouseLevels)
        scenarioFault("the house prices need 4 or 5 values, found " + std::to_string(values.size()) + ", in " +
                      scenarioPlace(prices));
    // Four prices: level 5 costs 1.
    mHouseUpgradePrices.fill(1);
    // Overwrites the ones just filled in, from the front. Prices 100, 200, 300 and 400 give 100,
    // 200, 300, 400, 1; a fifth price replaces the last 1.
    std::copy(values.begin(), values.end(), mHouseUpgradePrices.begin());
}

void Scenario::readFamily(const TiXmlElement& element)
{
    // Takes the first attribute whatever its name; an element without one keeps the default.
    if (const TiXmlAttribute* births = element.FirstAttribute())
        mBirthsAllowed = XmlUtils::isTrue(births->Value());
    for (const TiXmlElement* person = element.FirstChildElement(); person; person = person->NextSiblingElement())
    {
        std::unique_ptr<CharacterTraits> traits(new CharacterTraits);
        traits->readFromXml(*person);
        mInitialCharacters.push_back(std::move(traits));
    }
}

void Scenario::readEnvironment(const TiXmlElement& element)
{
    // Starts at 1 because the constructor has already entered row 0.
    int level = 1;
    for (const TiXmlElement* row = element.FirstChildElement(); row; row = row->NextSiblingElement(), ++level)
    {
        EnvironmentEntry entry;
        entry.level = level;
        entry.thresholdA = parseScenarioCount(requireScenarioAttribute(*row, 1, "threshold"), "threshold", *row);
        entry.thresholdB = parseScenarioCount(requireScenarioAttribute(*row, 2, "threshold"), "threshold", *row);
        mEnvironments.push_back(entry);
    }
    // level is one past the last row read: after three rows it is 4, so level - 1 is the number of
    // rows. More rows than the minimum are fine.
    if (level - 1 < kMinEnvironmentEntries)
        scenarioFault("the environment table needs " + std::to_string(kMinEnvironmentEntries) + " rows, found " +
                      std::to_string(level - 1) + ", in " + scenarioPlace(element));
}

// Reads three groups in fixed order: primary, trophy, regular. An element without children means a
// scenario without goals; once there is a first group, the other two and a goal in each are
// required.
void Scenario::readGoals(const TiXmlElement& element)
{
    const TiXmlElement* primaryGroup = element.FirstChildElement();
    if (!primaryGroup)
        return;
    const TiXmlElement* trophyGroup = primaryGroup->NextSiblingElement();
    // If the trophy group is absent, null is passed on and faults here, so trophyGroup can be used
    // without a check further down.
    const TiXmlElement& regularGroup = requireScenarioChild(trophyGroup ? trophyGroup->NextSiblingElement() : nullptr,
                                                            element, "regular goals element");

    // Reads one goal from five attributes by position: name, parameter, target, rank points, cash.
    // The id comes from the caller, since the file holds none, and findGoalDefinition searches by
    // it.
    const auto readGoal = [this](const TiXmlElement& goal, int id, GoalKind kind) {
        std::unique_ptr<ScenarioGoalDefinition> definition(new ScenarioGoalDefinition);
        definition->id = id;
        definition->kind = kind;
        definition->life = kind == G_REGULAR ? ScenarioGoalManager::kRegularGoalLife : 0;
        definition->name = requireScenarioAttribute(goal, 1, "goal name");
        // Checked while loading, so that a misspelt name is reported with its place in the file.
        if (!isScenarioGoalEvaluatorName(definition->name))
            scenarioFault("Unknown ScenarioGoalEvaluator class name: " + definition->name + ", in " +
                          scenarioPlace(goal));
        definition->parameter = requireScenarioAttribute(goal, 2, "goal parameter");
        definition->target =
            parseLeadingScenarioInt(requireScenarioAttribute(goal, 3, "goal target"), "goal target", goal);
        definition->rankPoints =
            parseLeadingScenarioInt(requireScenarioAttribute(goal, 4, "rank-point reward"), "rank-point reward", goal);
        definition->cash =
            parseLeadingScenarioInt(requireScenarioAttribute(goal, 5, "cash reward"), "cash reward", goal);
        // The leading-number parser lets a minus sign through, so the three numbers are checked
        // together here.
        if (definition->target < 0 || definition->rankPoints < 0 || definition->cash < 0)
            scenarioFault("a goal with a negative target or reward, in " + scenarioPlace(goal));
        mGoalDefinitions.push_back(std::move(definition));
    };

    // Just the first child of the primary and trophy groups is read, so each kind has a single
    // goal, with the fixed ids 1 and 2.
    readGoal(requireScenarioChild(primaryGroup->FirstChildElement(), *primaryGroup, "primary goal"), 1, G_PRIMARY);
    readGoal(requireScenarioChild(trophyGroup->FirstChildElement(), *trophyGroup, "trophy goal"), 2, G_TROPHY);
    // Regular goals are numbered from 3 in file order: two of them get 3 and 4 and leave id at 5.
    // An id still at 3 after the loop means there was none.
    int id = 3;
    for (const TiXmlElement* goal = regularGroup.FirstChildElement(); goal; goal = goal->NextSiblingElement())
        readGoal(*goal, id++, G_REGULAR);
    if (id == 3)
        scenarioFault("goals without a regular goal, in " + scenarioPlace(regularGroup));
}

void Scenario::readLabourers(const TiXmlElement& element)
{
    if (const TiXmlAttribute* clothes = element.FirstAttribute())
        mLabourClothes = clothes->ValueStr();
    for (const TiXmlElement* row = element.FirstChildElement(); row; row = row->NextSiblingElement())
    {
        std::unique_ptr<LabourerGrade> grade(new LabourerGrade);
        grade->level = GameEnums::parseSkillLevelType(requireScenarioAttribute(*row, 1, "skill level"));
        grade->grade = parseScenarioCount(requireScenarioAttribute(*row, 2, "labourer grade"), "labourer grade", *row,
                                          kMaxLabourerGrade);
        grade->count = parseScenarioCount(requireScenarioAttribute(*row, 3, "labourer count"), "labourer count", *row,
                                          kMaxLabourerCount);
        mLabourerGrades.push_back(std::move(grade));
    }
    // Clothes are required as soon as a grade is listed; without grades the attribute may be left
    // out. The exception names no file, so load adds it.
    if (!mLabourerGrades.empty() && mLabourClothes.empty())
        QOR_THROW("Unset labour clothes!");
}

void Scenario::readWeather(const TiXmlElement& element)
{
    // Each count is at most kMaxSummerWeatherCount, so the sum of the three stays at or below 300.
    // Single kinds may be 0, but not all three, as the cycle would then be empty.
    int total = 0;
    for (int i = 0; i < 3; ++i)
    {
        mSummerWeatherCounts[i] = parseScenarioCount(requireScenarioAttribute(element, i + 1, "summer count"),
                                                     "summer count", element, kMaxSummerWeatherCount);
        total += mSummerWeatherCounts[i];
    }
    if (total == 0)
        scenarioFault("a weather cycle without a summer, in " + scenarioPlace(element));
}

// Replaces the origin, camera height and areas with those of the script. On failure it throws and
// the earlier farm stays, since readFarmScriptFile assigns the members at its end. The path is
// used as given; load checks the name before building it.
void Scenario::loadFarmScript(const std::string& path)
{
    TiXmlDocument document(path);
    std::string problem;
    if (!parseScenarioXml(document, path, problem))
        QOR_THROW("Failed to load farm script: " + path + " (" + problem + ")");

    try
    {
        readFarmScriptFile(document.RootElement());
    }
    catch (const ScenarioFault& fault)
    {
        QOR_THROW("Failed to load farm script: " + path + " (" + fault.text + ")");
    }
}

// Expects the farm element and then the areas element under the root, with the origin as the
// farm's first child. A null root, from a document without elements, is a fault like the others.
void Scenario::readFarmScriptFile(const TiXmlElement* root)
{
    if (!root)
        scenarioFault("no root element");

    const TiXmlElement& farm = requireScenarioChild(root->FirstChildElement(), *root, "farm element");
    const TiXmlElement& origin = requireScenarioChild(farm.FirstChildElement(), farm, "origin element");
    const Ogre::Vector2 farmOrigin(
        parseScenarioFloat(requireScenarioAttribute(origin, 1, "origin x"), "origin x", origin),
        parseScenarioFloat(requireScenarioAttribute(origin, 2, "origin y"), "origin y", origin));
    // The farthest camera's height, where the farm names one.
    float cameraHeight = kDefaultCameraHeight;
    if (const TiXmlAttribute* height = scenarioAttribute(origin, 3))
    {
        cameraHeight = parseScenarioFloat(height->ValueStr(), "camera height", origin);
        // Both limits are allowed: 12 and 60 pass, 11.5 does not.
        if (cameraHeight < kLowestCameraHeight || cameraHeight > kHighestCameraHeight)
            scenarioFault("the camera height " + height->ValueStr() + " lies outside " +
                          std::to_string(static_cast<int>(kLowestCameraHeight)) + ".." +
                          std::to_string(static_cast<int>(kHighestCameraHeight)) + ", in " + scenarioPlace(origin));
    }
    const TiXmlElement& areaList = requireScenarioChild(farm.NextSiblingElement(), *root, "areas element");

    // Gathered in a local list that replaces mAreas after the last area was read, so a fault
    // halfway through cannot leave a mix of old and new areas.
    std::vector<std::unique_ptr<ScenarioArea>> areas;
    for (const TiXmlElement* element = areaList.FirstChildElement(); element; element = element->NextSiblingElement())
    {
        std::unique_ptr<ScenarioArea> area(new ScenarioArea);
        area->mId = parseScenarioInt(requireScenarioAttribute(*element, 1, "area id"), "area id", *element);
        // Compares with the areas read so far. Ids must be unique because findArea stops at the
        // first match and would never reach a second area of the same id.
        for (const auto& other : areas)
            if (other->mId == area->mId)
                scenarioFault("a second area of id " + std::to_string(area->mId) + ", " + scenarioPlace(*element));

        const TiXmlElement& bushes = requireScenarioChild(element->FirstChildElement(), *element, "bushes element");
        // The bushes element itself is required, but may be empty; mpBushes then stays null and no
        // name is asked for.
        if (bushes.FirstChildElement())
        {
            area->mpBushes.reset(new ScenarioBushes);
            area->mpBushes->name = requireScenarioAttribute(bushes, 1, "bushes name");
            for (const TiXmlElement* bush = bushes.FirstChildElement(); bush; bush = bush->NextSiblingElement())
                area->mpBushes->bushes.emplace_back(
                    requireScenarioAttribute(*bush, 1, "bush name"),
                    parseScenarioInt(requireScenarioAttribute(*bush, 2, "bush value"), "bush value", *bush));
        }

        const TiXmlElement& pond = requireScenarioChild(bushes.NextSiblingElement(), *element, "fishpond element");
        // Like the bushes, an empty fishpond element leaves mpFishpond null. The pair takes its
        // first name from the child and its second from the fishpond element itself.
        if (const TiXmlElement* pondChild = pond.FirstChildElement())
        {
            area->mpFishpond.reset(new ScenarioFishpond);
            area->mpFishpond->first = requireScenarioAttribute(*pondChild, 1, "fishpond name");
            area->mpFishpond->second = requireScenarioAttribute(pond, 1, "fishpond name");
        }

        const TiXmlElement* wild = pond.NextSiblingElement();
        // Unlike the elements before it, this one is optional and recognised by its name; another
        // element in this place is ignored.
        if (wild && wild->ValueStr() == "wildTiles")
            for (const TiXmlElement* tile = wild->FirstChildElement(); tile; tile = tile->NextSiblingElement())
            {
                std::unique_ptr<ScenarioWildTile> wildTile(new ScenarioWildTile);
                wildTile->x = parseScenarioCount(requireScenarioAttribute(*tile, 1, "tile x"), "tile x", *tile);
                wildTile->y = parseScenarioCount(requireScenarioAttribute(*tile, 2, "tile y"), "tile y", *tile);
                wildTile->kind =
                    parseScenarioCount(requireScenarioAttribute(*tile, 3, "wild kind"), "wild kind", *tile);
                // Optional, and unlike the three numbers before it allowed to be negative.
                if (const TiXmlAttribute* extra = scenarioAttribute(*tile, 4))
                    wildTile->extra = parseScenarioInt(extra->ValueStr(), "wild extra", *tile);
                area->mWildTiles.push_back(std::move(wildTile));
            }
        areas.push_back(std::move(area));
    }

    *mpFarmOrigin = farmOrigin;
    mCameraHeight = cameraHeight;
    mAreas = std::move(areas);
}

// Exchanges what load reads. A new member that the readers fill must be added here, or load
// discards its value with the temporary object. The content permissions are not in the list, so
// they stay with their object through a load.
void Scenario::swap(Scenario& other)
{
    std::swap(mFarmScriptName, other.mFarmScriptName);
    std::swap(mName, other.mName);
    std::swap(mStartingCash, other.mStartingCash);
    std::swap(mpFarmOrigin, other.mpFarmOrigin);
    std::swap(mCameraHeight, other.mCameraHeight);
    std::swap(mAreas, other.mAreas);
    std::swap(mHouseModelName, other.mHouseModelName);
    std::swap(mHouseNodeName, other.mHouseNodeName);
    std::swap(mInitialHouseLevel, other.mInitialHouseLevel);
    std::swap(mHouseUpgradePrices, other.mHouseUpgradePrices);
    std::swap(mInitialCharacters, other.mInitialCharacters);
    std::swap(mBirthsAllowed, other.mBirthsAllowed);
    std::swap(mGoalDefinitions, other.mGoalDefinitions);
    std::swap(mLabourerGrades, other.mLabourerGrades);
    std::swap(mLabourClothes, other.mLabourClothes);
    std::swap(mCreditLimit, other.mCreditLimit);
    std::swap(mInterestRate, other.mInterestRate);
    std::swap(mSummerWeatherCounts, other.mSummerWeatherCounts);
    std::swap(mLength, other.mLength);
    std::swap(mEnvironments, other.mEnvironments);
    std::swap(mTutorialLessons, other.mTutorialLessons);
}

// Clears both together, which keeps the rule of readLabourers that grades do not stand without
// clothes.
void Scenario::clearLabourers()
{
    mLabourerGrades.clear();
    mLabourClothes.clear();
}

// For ids that must exist: throws where findArea answers null. The scenario keeps ownership, and
// the pointer is good until the areas are replaced by a load.
ScenarioArea* Scenario::getArea(int id) const
{
    ScenarioArea* area = findArea(id);
    if (!area)
        QOR_THROW("Area not found id: " + std::to_string(id));
    return area;
}

ScenarioArea* Scenario::findArea(int id) const
{
    for (const auto& area : mAreas)
        if (area->getId() == id)
            return area.get();
    return nullptr;
}

// Null for an unknown id. By the numbering in readGoals, 1 is the primary goal, 2 the trophy goal,
// and regular goals follow from 3.
const ScenarioGoalDefinition* Scenario::findGoalDefinition(int id) const
{
    for (const auto& definition : mGoalDefinitions)
        if (definition->id == id)
            return definition.get();
    return nullptr;
}

// Searches from the last row back and answers the first whose two thresholds are both met. With
// row 1 at 10 and 5 and row 2 at 20 and 15, a = 25 and b = 8 fail row 2 on b and give level 1.
int Scenario::getEnvironmentLevel(int a, int b) const
{
    QOR_ASSERT(!mEnvironments.empty());
    for (auto it = mEnvironments.rbegin(); it != mEnvironments.rend(); ++it)
        if (a >= it->thresholdA && b >= it->thresholdB)
            return it->level;
    // Only negative values miss row 0.
    return 0;
}

const EnvironmentEntry& Scenario::getEnvironmentEntry(int i) const
{
    // Index 0 is the constructor's row, so with n rows in the file the valid indexes run from 0 to
    // n. The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (i < 0 || i >= static_cast<int>(mEnvironments.size()))
        QOR_THROW("Environment entry out of range: " + std::to_string(i) + " of " +
                  std::to_string(mEnvironments.size()) + " in scenario " + mName);
    return mEnvironments[static_cast<size_t>(i)];
}

void Scenario::setContentPermitted(const std::string& contentName, bool permitted)
{
    const ContentTypeInfo* content = GameDesignData::single().getContentType(contentName);
    // The key is the address of the design record, not its name, so isContentPermitted has to be
    // asked with the pointer the design data gives out.
    mPermittedContents[content] = permitted;
    // Enters the type as well, so that isContentTypePermitted can answer without going through the
    // contents.
    mPermittedTypes[static_cast<TileContentType>(content->home)] = true;
}

bool Scenario::isContentPermitted(const ContentTypeInfo* content) const
{
    // Outranks the single entries, even one set to false. Without this flag a content that was
    // never entered is not permitted.
    if (mAllContentsPermitted)
        return true;
    const auto it = mPermittedContents.find(content);
    return it != mPermittedContents.end() && it->second;
}

bool Scenario::isContentTypePermitted(TileContentType type) const
{
    if (mAllContentsPermitted)
        return true;
    // An entry decides. Without one, the types from TC_FIELD to TC_COOP are refused and the others
    // allowed; that test is a range over the enum, so it depends on the order of its values.
    const auto it = mPermittedTypes.find(type);
    if (it != mPermittedTypes.end())
        return it->second;
    // A type that cannot be built needs no permission.
    return !(type >= TC_FIELD && type <= TC_COOP);
}

bool Scenario::hasTutorialLesson(const std::string& name) const
{
    return std::find(mTutorialLessons.begin(), mTutorialLessons.end(), name) != mTutorialLessons.end();
}

int Scenario::getHouseUpgradePrice(int level) const
{
    // Levels count from 1 and the array from 0: level 5 reads index 4, which is 1 when the file
    // gave four prices. Level 0 has no price and throws.
    if (level < 1 || level > kHouseLevels)
        QOR_THROW("House level without a price: " + std::to_string(level));
    return mHouseUpgradePrices[static_cast<size_t>(level - 1)];
}

} // namespace Game
