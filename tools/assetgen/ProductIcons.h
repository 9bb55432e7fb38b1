#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The product icons the plan tool floats over planned crops and trees: one
    small model per crop or fruit ("vegetable_<crop>_icon.mesh",
    "tree_<fruit>_icon.mesh"), drawn with the crop's or fruit's own material
    (the game sets it per item); the wheat icon has a material of its own,
    "vegetable_wheat_icon". A corral shows a small beast of its species
    ("_<species>_icon.mesh": the animals' products have no model prefix),
    with a material per animal item ("_cow_brown") in the animal's colour. */
namespace AssetGen
{

/// The mesh file names, one per crop, fruit and corral species.
std::vector<std::string> productIconMeshes();
MeshPlan productIconMesh(const std::string& meshFile);
std::string productIconMaterials();

} // namespace AssetGen
