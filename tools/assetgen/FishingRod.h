#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The fisher's rod: a pole held at its butt (the mesh's origin, the pole
    along +Y and leaning forward) with its line hanging from the tip, bound
    to a skeleton whose animations carry the names of the fisher's own
    ("fishing-start" casts, "fishing-idle" bobs and loops, "fishing-pull"
    lands the fish), so that the rod plays along with the fisher. */
namespace AssetGen
{

extern const char* const kFishingRodSkeleton; ///< "tool_fishingrod.skeleton"

MeshPlan fishingRodMesh();
SkeletonPlan fishingRodSkeleton();

/// Adds the rod's mesh and skeleton to the generator's catalogue, each by its file name.
void registerFishingRodAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
