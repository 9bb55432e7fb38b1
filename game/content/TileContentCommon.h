#pragma once

#include <string>

namespace Game
{
class ContentScenario;
class ContentTypeInfo;
class Language;

/** The name rules that tie a design-data content item to its texts,
    icons, meshes and materials. */
namespace TileContentCommon
{
/// The item's name in the language: "content/" + name.
std::string getContentName(const Language& language, const std::string& itemName);
/// The item's description: "content/" + name + "/info".
std::string getContentInfo(const Language& language, const std::string& itemName);
/** The item's catalog picture, prefixed with "interface_icon_" unless the
    item is a recipe (whose picture is a full icon name); asserts "pItem". */
std::string getIconName(const ContentTypeInfo* pItem);
/// "interface_icon_" + the catalog picture of the design data's item of that name.
std::string getIconNameByItemName(const std::string& name);
/// The item's flower-bed prop is a flower; false without such data. Asserts "pItem".
bool getFlowerbedPropFlag(const ContentTypeInfo* pItem);
/// The profile's rank is below the item's; asserts "pItem && pScenarioState".
bool isLockedByRank(const ContentTypeInfo* pItem, const ContentScenario* pScenarioState);
/// The item's name up to its first '_'; true when there was one. Asserts "pItem".
bool getItemBaseName(const ContentTypeInfo* pItem, std::string& out);
/** out = the text before the first occurrence of the character and true;
    without one, out = the whole text and false. */
bool splitAtChar(const std::string& text, char character, std::string& out);

/** The mesh prefix of the item's product: "vegetable" for grain and
    vegetables, "tree" for fruit. Any other product logs a warning on
    "GetPrefix" and answers false, leaving out as it was. */
bool GetPrefix(const ContentTypeInfo* pItem, std::string& out);
/// prefix + "_" + item name (the prefix empty, with a warning, when there is none).
std::string GetMaterialName(const ContentTypeInfo* pItem);
/// prefix + "_" + the item name up to its first '_' (the prefix as above).
std::string GetMeshName(const ContentTypeInfo* pItem);
/// The mesh of the item's product icon: GetMeshName + "_icon.mesh".
std::string getIconMeshName(const ContentTypeInfo* pItem);
/// The material of the item's product icon: GetMaterialName, + "_icon" for the wheat items.
std::string getIconMaterialName(const ContentTypeInfo* pItem);

/** How many times sowing a content of the item's kind pays the item's price, each spring: once for each
    of a field's rows, once for each of a patch's plants; 0 for an item that is not sown. Asserts "pItem". */
int getSowingCount(const ContentTypeInfo* pItem);
/// What sowing one content with the item costs: its price times getSowingCount.
int getSowingCost(const ContentTypeInfo* pItem);
} // namespace TileContentCommon

} // namespace Game
