/*
 * Turns command-line arguments into lists of design items and holds the set that the generators
 * look up. readItemList splits an argument at its commas, checks each entry and appends it to the
 * caller's ContentItems. That object reaches contentItems only once setContentItems has copied it
 * into the one shared instance, so the copy must come before the first lookup.
 */
#include "tools/assetgen/ContentItems.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{

ContentItems& items()
{
    static ContentItems sItems;
    return sItems;
}

// An empty text gives no parts, and a separator at the very end adds none: "a,,b" gives "a", ""
// and "b", but "a," gives just "a".
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

bool isName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

/// A flag of the rows: 0 or 1.
bool flag(const std::string& text, const std::string& argument)
{
    if (text != "0" && text != "1")
        throw std::runtime_error(argument + ": \"" + text + "\" is neither 0 nor 1");
    return text == "1";
}

VegetableRow vegetable(const std::string& entry, const std::string& argument)
{
    const std::vector<std::string> fields = split(entry, ':');
    if (fields.size() != 4 || !isName(fields[0]))
        throw std::runtime_error(argument + ": \"" + entry + "\" is no name:variations:big:leaves");
    char* end = nullptr;
    const long variations = std::strtol(fields[1].c_str(), &end, 10);
    // strtol stops at once on an empty field, where *end is already '\0', so without the empty()
    // test "carrot::1:0" would pass as 0 variations.
    if (fields[1].empty() || *end != '\0' || variations < 0 || variations > 9)
        throw std::runtime_error(argument + ": \"" + fields[1] + "\" variations, not 0 to 9");
    return {fields[0], static_cast<int>(variations), flag(fields[2], argument), flag(fields[3], argument)};
}

} // namespace

bool readItemList(const std::string& argument, ContentItems& into)
{
    const std::string::size_type equals = argument.find('=');
    // Returning false leaves an argument such as "--verbose" to the caller, while any "--name="
    // form counts as a list and throws if its name is unknown.
    if (argument.compare(0, 2, "--") != 0 || equals == std::string::npos)
        return false;
    const std::string list = argument.substr(2, equals - 2);
    const std::vector<std::string> entries = split(argument.substr(equals + 1), ',');
    if (entries.empty())
        throw std::runtime_error(argument + ": no items");
    if (list == "vegetables")
    {
        for (const std::string& entry : entries)
            into.vegetables.push_back(vegetable(entry, argument));
        return true;
    }
    std::vector<std::string>* names = list == "field-crops"      ? &into.fieldCrops
                                      : list == "fruits"         ? &into.fruits
                                      : list == "corral-species" ? &into.corralSpecies
                                      : list == "ranked"         ? &into.ranked
                                                                 : nullptr;
    if (!names)
        throw std::runtime_error(argument + ": no list of items is called " + list);
    for (const std::string& entry : entries)
    {
        if (!isName(entry))
            throw std::runtime_error(argument + ": \"" + entry + "\" is no item name");
        // Names are appended, so a repeated argument extends its list, duplicates stay, and
        // entries read before a malformed one remain in it.
        names->push_back(entry);
    }
    return true;
}

const ContentItems& contentItems()
{
    return items();
}

void setContentItems(const ContentItems& given)
{
    items() = given;
}

std::string itemKind(const std::string& item)
{
    // Without a "_", find gives npos and substr returns the whole name.
    return item.substr(0, item.find('_'));
}

} // namespace AssetGen
