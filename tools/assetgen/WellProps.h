#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The well and its bucket, the drop-spot marker of prop places and the
    park bench of the catalog: the well's stone ring with its roof and
    winch, its flat shadow, the empty bucket and the bucket at each of its
    five water levels. */
namespace AssetGen
{

/// The bucket's water levels: "misc_well_bucket_fill0.mesh" (empty) to fill4 (full).
const int kBucketFillStates = 5;

MeshPlan wellMesh();
MeshPlan wellShadowMesh();
MeshPlan wellWaterMesh();
MeshPlan bucketMesh();
/// The bucket with water up to the level (0 none, 4 near the rim).
MeshPlan bucketFillMesh(int level);
MeshPlan dropSpotMesh();
/// A plain decoration without behaviour.
MeshPlan parkBenchMesh();
/// The materials of all of them, with a "main" pass the highlight can add to.
std::string wellPropMaterials();

/** Adds every asset of the well props to the generator's catalogue, each
    by its file name. */
void registerWellProps(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
