#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The fruit trees of the orchards, one kind per fruit of the design data
    (the item's name up to its first "_"): per stage 1 to 5 the tree with
    its skeleton ("trunk" and "crown", a "wind" sway), its shadow, its model
    (whose "box" node is the crown) and its attachment file of fruit tag
    points on the crown, and the branches an unpruned tree grows; the fruit
    and blossom hung on the tag points; and the piles of fallen fruit in
    three model variants; and the GLSL programs through whose "blend"
    constant blossoms and fruit grow (fragment, a float4) and crowns overgrow
    (vertex, a float). Models stand in the frame of the orchard's node: y up,
    the ground at y 0. */
namespace AssetGen
{

/// The tree kinds of the orchards.
std::vector<std::string> orchardTreeKinds();
/// Branches an unpruned tree grows, by stage 1 to 5.
int orchardBranchCount(int stage);

/// Adds every orchard asset to the generator's catalogue, each by its file name.
void registerOrchardAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
