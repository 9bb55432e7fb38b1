#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The models of what the player plans on the tiles, each in the frame of
    the node the game hangs it on (a tile is 6 units square, y is up, the
    ground at y 0): the plan icon and its colours by content kind, the
    selection marker, the critical progress bar with its backgrounds, the
    construction sticks, grounds and building stages of fields, patches,
    orchards and coops, the corral fence parts, the small tools the contents
    show (egg, seedling, fishing spot) and the shadows under them. */
namespace AssetGen
{

/// The coop is built in this many stages: "tilecontent_coop_build1.mesh" to 7.
const int kCoopStages = 7;
/// Fence planks and orchard dirt piles grow in this many levels, 1 to 5.
const int kBuildLevels = 5;
/// The patch's weeds come in this many looks, "tilecontent_patch_weed_1.mesh" to 6.
const int kPatchWeeds = 6;

/// The bar that fills over the "progress" animation of its skeleton.
MeshPlan criticalProgressMesh();
SkeletonPlan criticalProgressSkeleton();
/// The frame behind the bar, split into as many parts as the job has critical rounds.
MeshPlan criticalProgressBackground(int rounds);

/// The material script of every content model above.
std::string tileContentMaterials();

/** Adds every asset of the tile contents to the generator's catalogue, each
    by its file name. */
void registerTileContentAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
