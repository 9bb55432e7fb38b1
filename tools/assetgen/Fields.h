#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The models of the fields' rows, in the frame of the node the game hangs
    each on (y up, the ground at y 0): the sown ground of a block in both
    row directions, the crop of each field crop in its normal and bad looks
    with the skeleton whose animations shake and fell its three parts, and
    the materials of the furrows by fitness, of the sown ground and of the
    crops. */
namespace AssetGen
{

/// The furrows' materials run from "tilecontent_field_row_0" to this fitness.
const int kFieldMaxFitness = 6;

/// Adds every field asset to the generator's catalogue, each by its file name.
void registerFieldAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
