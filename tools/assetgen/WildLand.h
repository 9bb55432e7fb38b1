#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The wild land that covers locked farm areas: per variant a detailed
    model (ground, one child model per tree and per stone, the child nodes
    named "tree..." and "env_rock...") and a cheap static model drawn until
    work starts; the felled tree with its chop and fall animations, its
    shadow and occlusion box, and the stone with its shadow. Models stand in
    the frame of the tile's node: 6 units square, y up, ground at y 0. */
namespace AssetGen
{

/// Wild land comes in this many looks, "tilecontent_wild1.model" to 3.
const int kWildVariants = 3;

/// Adds every wild-land asset to the generator's catalogue, each by its file name.
void registerWildLandAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
