#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The parts of the farm's buildings: for now the farmhouse door, a plank
    leaf hung on a hinge node that the game turns to swing it. */
namespace AssetGen
{

/// The door leaf: 1 m wide, 2 m high, reaching along +x from its hinge at the origin.
MeshPlan farmhouseDoorMesh();
/// The door model: the hinge node "door" at the doorway's left edge, holding the leaf.
std::string farmhouseDoorModel();
std::vector<MaterialPlan> buildingMaterials();

} // namespace AssetGen
