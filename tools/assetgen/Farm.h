#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The farms that come with the game, each a 96 m square terrain with a
    road from the west to the east entrance, a farmhouse with its yard and
    footpaths, field sets of 6 m tiles beside the road, a pond and berry
    bushes. The first is "meadow": gentle hills, the road at z 50 and two
    field sets (3 x 3 north of it, 2 x 2 south of it). The layouts differ in
    their ground, their field sets and where road, house and pond lie; the
    code that makes the files is the same for all. */
namespace AssetGen
{

/// One farm's layout; the generator's own.
struct FarmLayout;

/// The first farm's name: its files are "<name>_terrain.mesh", "<name>.scene", ...
extern const char* const kFarmName;

/// Every farm, the first one first.
const std::vector<const FarmLayout*>& farmLayouts();
const std::string& farmName(const FarmLayout& farm);
/// The scenes of the scenarios played on the farm (without ".scene"), each a scenario scene of the farm.
const std::vector<std::string>& farmScenarioScenes(const FarmLayout& farm);

/// Writes the terrain mesh with its path values and the field sets' road sub-meshes.
bool writeFarmTerrain(const FarmLayout& farm, const std::string& path);
/** The ground round the terrain, on the same hills, drawn with its grass so
    that the camera never looks past the farm into the void. */
bool writeFarmSkirt(const FarmLayout& farm, const std::string& path);
/// The farm scene: terrain, farmhouse, entrances, field sets with tiles, roads, cameras and looks.
std::string farmScene(const FarmLayout& farm);
/** The scene of the scenarios played on the farm: the farm scene with the
    places the farmhouse, the props, the occlusion and the walkers use. */
std::string scenarioScene(const FarmLayout& farm);
/// The polygon the camera stays inside.
std::string farmCameraLimits(const FarmLayout& farm);
std::vector<MaterialPlan> farmMaterials(const FarmLayout& farm);
/** The farm's material script: the terrain's parts drawn by the terrain
    programs ("Terrain/VP" with its "cloudparams"; the environment gives
    their first pass the texture unit "cloud"), the rest plain. */
std::string farmMaterialScript(const FarmLayout& farm);
/// The labourers' sign: a board on two posts (one for every farm, drawn with the first farm's materials).
MeshPlan farmSignMesh();
/// A tiling cloud-shadow texture: white sky, grey clouds, more of them with more cover (0 to 1).
Canvas paintClouds(int seed, double cover);
/// The terrain's programs and their GLSL texts.
std::string terrainProgramScript();
std::string terrainVertexShader();
std::string terrainFragmentShader();
/// The small meshes the scene places: road marker, fence post, bush.
MeshPlan farmRoadMarkerMesh(const FarmLayout& farm);
MeshPlan farmFencePostMesh(const FarmLayout& farm);
MeshPlan farmBushMesh(const FarmLayout& farm);
/** The pond of the main area by the road: its water, a flat plate a little
    above the highest ground under it, and the model that places the plate
    (its top node "water" at the pond's centre on the water's surface). The
    fish's outline in the farm's water file lies inside the plate. */
MeshPlan farmPondMesh(const FarmLayout& farm);
std::string farmPondModel(const FarmLayout& farm);

} // namespace AssetGen
