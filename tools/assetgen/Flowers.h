#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The flower beds' models, in the frame of the node the game puts them on
    (y up, the ground at y 0): per flower of the design data its stem with
    leaves and its bloom (which the game scales as the flower grows), in
    every colour the data names; the decorations with their shadows; the
    markers the tools show over spots and empty beds; and their materials. */
namespace AssetGen
{

/// A flower of the design data, as its meshes and materials are made.
struct FlowerLook
{
    const char* mesh;            ///< "flower_" + mesh + ".mesh" and "_bloom.mesh"
    float height;                ///< of the stem, in metres
    std::vector<Colour> colours; ///< colour 1, 2, ... of the bloom
};

/// Every flower of the design data.
const std::vector<FlowerLook>& flowerLooks();
/// The decorations of the design data by mesh name ("item_" + name + ".mesh").
const std::vector<std::string>& flowerBedDecorations();
/// The markers of the flower tool's spots ("misc_flowerbedhelper_" + name + ".mesh").
const std::vector<std::string>& flowerSpotMarkers();

/** Adds every asset of the flower beds to the generator's catalogue, each
    by its file name. */
void registerFlowerAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
