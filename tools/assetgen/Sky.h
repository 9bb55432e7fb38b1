#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>

/** The debug camera's sky: one great box around the farm, seen from
    inside, in an unlit sky blue that neither writes nor tests depth. */
namespace AssetGen
{

MeshPlan skyMesh();
std::string skyMaterials();

} // namespace AssetGen
