/*
 * Turns the parsed XML of a farmhouse layout into a FarmhouseLayout, throwing at the first thing
 * it refuses, so a caller gets a whole layout or none. One walk over the root's children fills it:
 * positions go through readPosition, and each upgrade row passes the name and type checks before
 * useState adds to the state lists of house and kitchen. Rules that depend on the full set of rows
 * are checked after the walk, so the order of the child elements does not matter. Elements with
 * other names are skipped.
 */
#include "game/building/FarmhouseLayout.h"

#include "qor/QorException.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Game
{

namespace
{

const char* const kMainType = "main";
const char* const kAddOnType = "addon";

/// "file, row N (element E, line L)": where in the file a row is.
std::string rowPlace(const std::string& file, int number, const TiXmlElement* row)
{
    return file + ", row " + std::to_string(number) + " (element " + row->ValueStr() + ", line " +
           std::to_string(row->Row()) + ")";
}

bool isPlainName(const std::string& name)
{
    // Explicit ASCII ranges keep the result independent of the locale; dots, slashes, spaces and
    // accented letters all fail.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string requiredName(const TiXmlElement* row, const char* name, const std::string& file, int number)
{
    const char* text = row->Attribute(name);
    if (!text || !*text)
        QOR_THROW(std::string("Farmhouse upgrade row without \"") + name + "\": " + file + ", element " +
                  row->ValueStr() + " (row " + std::to_string(row->Row()) + ")");
    if (!isPlainName(text))
        QOR_THROW(std::string("Farmhouse upgrade row with a \"") + name +
                  "\" that is not a plain name: " + rowPlace(file, number, row));
    return text;
}

int requiredType(const TiXmlElement* row, const char* name, const std::string& file, int number)
{
    const char* text = row->Attribute(name);
    // A missing attribute becomes an empty string, which matches neither type and so ends in the
    // same exception as a wrong word.
    const std::string type = text ? text : "";
    if (type == kMainType)
        return 0;
    if (type == kAddOnType)
        return 1;
    QOR_THROW(std::string("Farmhouse upgrade row whose \"") + name +
              "\" is neither \"main\" nor \"addon\": " + rowPlace(file, number, row));
}

/// An attribute that is absent counts 0; one that is there must be a number within the limit.
float readCoordinate(const TiXmlElement* element, const char* name, const std::string& file)
{
    const char* text = element->Attribute(name);
    if (!text)
        return 0.0f;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const float value = std::strtof(text, &end);
    // Blanks after the number are tolerated, other trailing text is not: "12.5 " reads as 12.5,
    // while "12.5m" stops at the "m" and is refused.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // strtof also accepts "nan" and "inf". A NaN would slip through the limit comparison, which is
    // false for it, hence the separate finite test. The limit itself is allowed: 10000 passes,
    // 10001 does not.
    if (end == text || !end || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
        std::fabs(value) > FarmhouseLayout::kMaxCoordinate)
        QOR_THROW(std::string("Farmhouse layout with a bad coordinate \"") + name + "\": " + file + ", element " +
                  element->ValueStr() + " (line " + std::to_string(element->Row()) + ")");
    return value;
}

Ogre::Vector3 readPosition(const TiXmlElement* element, bool& seen, const std::string& file)
{
    if (seen)
        QOR_THROW("Farmhouse layout with a second <" + element->ValueStr() + ">: " + file);
    seen = true;
    return Ogre::Vector3(readCoordinate(element, "x", file), readCoordinate(element, "y", file),
                         readCoordinate(element, "z", file));
}

/** The part's state of the row: a new state is appended; one that comes
    back after the part left it would make the part climb backwards. */
void useState(std::vector<BuildingPart::UpgradeState>& states, const std::string& name, int type, const char* part,
              const std::string& file, int number, const TiXmlElement* row)
{
    // Consecutive rows may keep one part's state while the other part changes. Houses a, a, b with
    // kitchens k, m, m give the house states a, b and the kitchen states k, m.
    if (!states.empty() && states.back().name == name)
    {
        if (states.back().type != type)
            QOR_THROW(std::string("Farmhouse upgrade row gives the ") + part + " state \"" + name +
                      "\" another type: " + rowPlace(file, number, row));
        return;
    }
    // The latest state was dealt with above, so a match here is one the part has already left: the
    // sequence a, b, a throws at its third row.
    for (const BuildingPart::UpgradeState& state : states)
    {
        if (state.name == name)
            QOR_THROW(std::string("Farmhouse upgrade row returns to the earlier ") + part + " state \"" + name +
                      "\": " + rowPlace(file, number, row));
    }
    if (states.empty() && type != 0)
        QOR_THROW(std::string("Farmhouse layout whose first ") + part +
                  " state is an add-on: " + rowPlace(file, number, row));
    states.push_back({name, type});
}

} // namespace

FarmhouseLayout FarmhouseLayout::read(const TiXmlElement* root, const std::string& fileName)
{
    if (!root)
        QOR_THROW("Farmhouse layout without a root element: " + fileName);
    FarmhouseLayout layout;
    bool doorEntrySeen = false;
    bool kitchenJobIconSeen = false;
    bool upgradesSeen = false;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
    {
        const std::string& name = element->ValueStr();
        // hasUpgradeEntry doubles as the guard against a second element and as part of the result,
        // which the last check below relies on.
        if (name == "upgradeentry")
            layout.upgradeEntry = readPosition(element, layout.hasUpgradeEntry, fileName);
        else if (name == "doorentry")
            layout.doorEntry = readPosition(element, doorEntrySeen, fileName);
        else if (name == "kitchenjobicon")
            layout.kitchenJobIcon = readPosition(element, kitchenJobIconSeen, fileName);
        else if (name == "upgrades")
        {
            if (upgradesSeen)
                QOR_THROW("Farmhouse layout with a second <upgrades>: " + fileName);
            upgradesSeen = true;
            // The rows' element names are not looked at.
            for (const TiXmlElement* row = element->FirstChildElement(); row; row = row->NextSiblingElement())
            {
                // Rows are counted from 1 in messages. The current row is appended only at the end
                // of the loop body, so the size still counts just the rows before it.
                const int number = static_cast<int>(layout.rows.size()) + 1;
                Building::UpgradeRow upgrade;
                upgrade.house = requiredName(row, "house", fileName, number);
                upgrade.kitchen = requiredName(row, "kitchen", fileName, number);
                const int houseType = requiredType(row, "houseType", fileName, number);
                const int kitchenType = requiredType(row, "kitchenType", fileName, number);
                // The site is optional at this point, because whether another row follows is not
                // yet known; the loop after the walk decides that. An attribute that is present
                // but empty is refused here.
                if (const char* site = row->Attribute("upgrademodel"))
                {
                    upgrade.upgradeModel = site;
                    if (!isPlainName(upgrade.upgradeModel))
                        QOR_THROW("Farmhouse upgrade row with an \"upgrademodel\" that is not a plain name: " +
                                  rowPlace(fileName, number, row));
                }
                // This has to come before useState, which accepts a repeated state silently for
                // each part and would let a fully repeated row through as an extra level.
                if (!layout.rows.empty() && layout.rows.back().house == upgrade.house &&
                    layout.rows.back().kitchen == upgrade.kitchen)
                    QOR_THROW("Farmhouse upgrade row that changes nothing: " + rowPlace(fileName, number, row));
                useState(layout.houseStates, upgrade.house, houseType, "house", fileName, number, row);
                useState(layout.kitchenStates, upgrade.kitchen, kitchenType, "kitchen", fileName, number, row);
                layout.rows.push_back(upgrade);
            }
        }
    }
    // Catches both a missing <upgrades> element and one without children, so the code below can
    // count on at least one row.
    if (layout.rows.empty())
        QOR_THROW("Farmhouse layout without upgrade rows: " + fileName);
    // Every level but the last needs the building site that leads on from it.
    for (std::size_t i = 0; i + 1 < layout.rows.size(); ++i)
    {
        if (layout.rows[i].upgradeModel.empty())
            QOR_THROW("Farmhouse upgrade row without \"upgrademodel\": " + fileName + ", row " + std::to_string(i + 1));
    }
    // A layout with a single level is never built up further, so it may leave the entrance out.
    if (layout.rows.size() > 1 && !layout.hasUpgradeEntry)
        QOR_THROW("Farmhouse layout without <upgradeentry>, where the workers enter the building site: " + fileName);
    return layout;
}

} // namespace Game
