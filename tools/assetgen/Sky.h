#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>

/** The debug camera's sky: one great box around the farm, seen from
    inside, in an unlit sky blue that writes no depth: drawn before the farm,
    it shows only where nothing nearer was drawn. */
namespace AssetGen
{

MeshPlan skyMesh();
std::string skyMaterials();

} // namespace AssetGen
