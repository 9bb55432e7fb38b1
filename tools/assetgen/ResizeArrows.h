#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>

/** The plan tool's resize arrows on the sides of a corral: the arrow the
    player drags (pointing along its local +z, the way it is pulled) and
    the flat mark left where a dragged arrow started. The arrow's material
    "misc_resizearrow" has one pass, "main", whose diffuse the game clones
    into its red and see-through looks. */
namespace AssetGen
{

MeshPlan resizeArrowMesh();
MeshPlan resizeArrowTargetMesh();
std::string resizeArrowMaterials();

} // namespace AssetGen
