#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>

/** The manager tool's marks on the ground: the ring under the selected
    character with a second small mark beside it, and the mark where an
    order sends a worker. Each material draws in five passes (a core, a
    rim and three fainter halos) whose diffuse alphas the game fades. */
namespace AssetGen
{

std::string selectionRingModelFile();
std::string destinationModelFile();
MeshPlan selectionRingMesh();
MeshPlan selectionSecondMesh();
MeshPlan destinationMesh();
std::string selectionMarkerMaterials();

} // namespace AssetGen
