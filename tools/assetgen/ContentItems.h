#pragma once

#include <string>
#include <vector>

/** The content items of the design rows (tools/contentdb/rows.sql) that
    assets are made for. The build reads them from the rows and hands them
    to the generator on its command line, one list an argument
    ("--field-crops=wheat,barley", see tools/contentdb/ContentItems.cmake),
    so that an item is named in its rows alone; the generator keeps each
    item's look, and refuses an item that has none. */
namespace AssetGen
{

/// A vegetable of the patches as its rows give it.
struct VegetableRow
{
    std::string name; ///< the item's name; meshes are "vegetable_" + name + ...
    int variations;   ///< looks "_1" to "_n"; 0: one look without a suffix
    bool big;         ///< grows on the big layout
    bool leaves;      ///< grows leaves
};

struct ContentItems
{
    std::vector<std::string> fieldCrops;    ///< "--field-crops": the fields' crops
    std::vector<VegetableRow> vegetables;   ///< "--vegetables": name:variations:big:leaves
    std::vector<std::string> fruits;        ///< "--fruits": the orchards' fruit items
    std::vector<std::string> corralSpecies; ///< "--corral-species": the corrals' species
    std::vector<std::string> ranked;        ///< "--ranked": every item and food a rank unlocks
};

/** Takes the argument "--<list>=<entry>,<entry>,..." into the items; false
    when the argument is no list of items. Throws std::runtime_error, naming
    the argument, when the list is unknown or an entry malformed. */
bool readItemList(const std::string& argument, ContentItems& items);

/// The items the generator was given, by main before any asset is made; none by default.
const ContentItems& contentItems();
void setContentItems(const ContentItems& items);

/// The kind of an item: its name up to its first "_" ("apple" of "apple_red").
std::string itemKind(const std::string& item);

} // namespace AssetGen
