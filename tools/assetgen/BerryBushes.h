#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The berry bushes the scenarios place in farm areas: per cluster look a
    model of low strawberry plants with their shadow and a node per bunch of
    berries, named with a trailing digit that picks the bunch's fruit mesh;
    the fruit meshes themselves. Models stand in the frame of the cluster's
    node: y up, the ground at y 0. */
namespace AssetGen
{

/// Cluster looks, "vegetable_strawbery_cluster1.model" onwards.
const int kBerryClusterLooks = 3;
/// Bunches of berries, "vegetable_strawbery_fruits1.mesh" onwards.
const int kBerryBunchLooks = 3;
/// How many bunches of berries the cluster look carries.
int berryBunchCount(int look);

/// Adds every berry-bush asset to the generator's catalogue, each by its file name.
void registerBerryBushAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
