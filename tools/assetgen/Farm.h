#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The farm that comes with the game: a terrain of gentle hills with a road
    from the west to the east entrance, footpaths from the farmhouse yard to
    the north entrance and round the large field set, and two field sets of
    6 m tiles beside the road (3 x 3 north of it, 2 x 2 south of it). */
namespace AssetGen
{

/// The farm's name: its files are "<name>_terrain.mesh", "<name>.scene", ...
extern const char* const kFarmName;

/// Writes the terrain mesh with its path values and the field sets' road sub-meshes.
bool writeFarmTerrain(const std::string& path);
/// The farm scene: terrain, farmhouse, entrances, field sets with tiles, roads, cameras and looks.
std::string farmScene();
/** The scene of the scenarios played on the farm: the farm scene with the
    places the farmhouse, the props, the occlusion and the walkers use. */
std::string scenarioScene();
/// The polygon the camera stays inside.
std::string farmCameraLimits();
std::vector<MaterialPlan> farmMaterials();
/** The farm's material script: the terrain's parts drawn by the terrain
    programs ("Terrain/VP" with its "cloudparams"; the environment gives
    their first pass the texture unit "cloud"), the rest plain. */
std::string farmMaterialScript();
/// The labourers' sign: a board on two posts.
MeshPlan farmSignMesh();
/// A tiling cloud-shadow texture: white sky, grey clouds, more of them with more cover (0 to 1).
Canvas paintClouds(int seed, double cover);
/// The terrain's programs and their GLSL texts.
std::string terrainProgramScript();
std::string terrainVertexShader();
std::string terrainFragmentShader();
/// The small meshes the scene places: road marker, fence post, bush.
MeshPlan farmRoadMarkerMesh();
MeshPlan farmFencePostMesh();
MeshPlan farmBushMesh();
/** The pond of the main area south of the road: its water, a flat plate
    a little above the highest ground under it, and the model that places
    the plate (its top node "water" at the pond's centre on the water's
    surface). The fish's outline in the farm's water file lies inside the
    plate. */
MeshPlan farmPondMesh();
std::string farmPondModel();

} // namespace AssetGen
