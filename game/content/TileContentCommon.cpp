/*
 * Turns a design-data content item into the strings and numbers that other code works with:
 * translated texts, icon, mesh and material names, the rank lock and the sowing cost. Mesh and
 * material names start with the word GetPrefix picks from the product. The mesh name then takes
 * the item name as cut by splitAtChar, the material name takes it whole, and the icon variants
 * append to those results. The functions keep no state between calls, so their order is free.
 */
#include "game/content/TileContentCommon.h"

#include "game/content/ContentScenario.h"
#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
#include "game/content/Patch.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

namespace Game
{
namespace TileContentCommon
{

namespace
{
const char* const kIconPrefix = "interface_icon_";

/// The prefix of the item, or empty after a warning on the channel.
std::string prefixOrEmpty(const ContentTypeInfo* pItem, const char* channel)
{
    std::string prefix;
    // GetPrefix has already logged on its own channel, so an unknown product leaves two warnings,
    // the second naming the caller. An item "tulip" then ends up as "_tulip", with the underscore
    // still in front.
    if (!GetPrefix(pItem, prefix))
    {
        QOR::logMessage(channel, "Can't find prefix for: " + pItem->name, QOR::LL_WARNING);
        prefix.clear();
    }
    return prefix;
}
} // namespace

std::string getContentName(const Language& language, const std::string& itemName)
{
    return translate(language, "content/" + itemName);
}

std::string getContentInfo(const Language& language, const std::string& itemName)
{
    return translate(language, "content/" + itemName + "/info");
}

std::string getIconName(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    if (pItem->home == TC_RECIPE)
        return pItem->catalogPicture;
    return kIconPrefix + pItem->catalogPicture;
}

std::string getIconNameByItemName(const std::string& name)
{
    return kIconPrefix + GameDesignData::single().getContentType(name)->catalogPicture;
}

bool getFlowerbedPropFlag(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    // The cast gives NULL both for an item without specific data and for data of another type, so
    // both answer false.
    const FlowerbedPropTypeInfo* prop = dynamic_cast<const FlowerbedPropTypeInfo*>(pItem->specificInfo.get());
    return prop && prop->isFlower;
}

bool isLockedByRank(const ContentTypeInfo* pItem, const ContentScenario* pScenarioState)
{
    QOR_ASSERT(pItem && pScenarioState);
    // The comparison is strict: an item of rank 3 is locked at rank 2 and open from rank 3 on.
    return pScenarioState->getRank() < pItem->rank;
}

bool getItemBaseName(const ContentTypeInfo* pItem, std::string& out)
{
    QOR_ASSERT(pItem);
    return splitAtChar(pItem->name, '_', out);
}

bool splitAtChar(const std::string& text, char character, std::string& out)
{
    const std::string::size_type at = text.find(character);
    if (at == std::string::npos)
    {
        out = text;
        return false;
    }
    out = text.substr(0, at);
    return true;
}

bool GetPrefix(const ContentTypeInfo* pItem, std::string& out)
{
    QOR_ASSERT(pItem);
    switch (pItem->product)
    {
    case C_GRAIN:
    case C_VEGETABLE:
        out = "vegetable";
        return true;
    case C_FRUIT:
        out = "tree";
        return true;
    default:
        QOR::logMessage("GetPrefix", "Unknown CommodityType: " + pItem->name, QOR::LL_WARNING);
        return false;
    }
}

std::string GetMaterialName(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    return prefixOrEmpty(pItem, "GetMaterialName") + "_" + pItem->name;
}

std::string GetMeshName(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    std::string base;
    // The result can be ignored because base is filled either way: "wheat_winter" gives "wheat",
    // and "carrot" stays whole.
    splitAtChar(pItem->name, '_', base);
    return prefixOrEmpty(pItem, "GetMeshName") + "_" + base;
}

std::string getIconMeshName(const ContentTypeInfo* pItem)
{
    return GetMeshName(pItem) + "_icon.mesh";
}

std::string getIconMaterialName(const ContentTypeInfo* pItem)
{
    std::string name = GetMaterialName(pItem);
    // Only the first five characters count, so "wheat_winter" matches too. A shorter name just
    // compares as different.
    if (pItem->name.compare(0, 5, "wheat") == 0)
        name += "_icon";
    return name;
}

int getSowingCount(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    switch (pItem->home)
    {
    case TC_FIELD:
        // Every block of every row is sown, and each one pays its seed.
        return Field::kRows * FieldCropRow::kBlocks;
    case TC_PATCH:
    {
        const auto* vegetable = dynamic_cast<const VegetableTypeInfo*>(pItem->specificInfo.get());
        // An item without vegetable data counts as small.
        const int perSlot = vegetable && vegetable->isBig ? Patch::kBigPlantsPerSlot : Patch::kSmallPlantsPerSlot;
        return Patch::kSlotCount * perSlot;
    }
    default:
        return 0;
    }
}

int getSowingCost(const ContentTypeInfo* pItem)
{
    return getSowingCount(pItem) * pItem->price;
}

} // namespace TileContentCommon
} // namespace Game
