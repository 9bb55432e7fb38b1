#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/MeshKit.h"

#include <OgreVector.h>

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

/// A farm's tiles are this many metres square.
const float kFarmTile = 6.0f;
/// The grid of a farm's ground has this many metres between its points.
const float kFarmGridStep = 2.0f;
/// The most grid cells a side of a farm's ground, skirt included, may have: its points are counted in 16 bits.
const int kMostFarmCells = 254;

/// A field set of a farm: its corner, its tiles and the side its road runs along.
struct FieldSetPlan
{
    int number;
    float x0, z0; ///< corner with the smallest coordinates
    int columns, rows;
    bool roadBelow; ///< the road runs along the side at z0 (else along the far side)
    float x1() const { return x0 + columns * kFarmTile; }
    float z1() const { return z0 + rows * kFarmTile; }
};

/// A strip of ground, corner to corner; a line when two coordinates agree.
struct PathStrip
{
    float x0, z0, x1, z1;
};

/** Everything that tells one farm from another: its ground, the road from
    the west to the east entrance, the farmhouse with its yard and the
    footpath from the yard to the road and on to the north entrance, more
    footpaths and roads, the field sets, the pond with the fisher's spot by
    the road, the berry bushes and the labourers' sign. The places a
    scenario uses (line-up, playground, eating place, well, baby spot,
    occluders, circles without dodging) keep their places round the
    farmhouse on every farm. */
struct FarmLayout
{
    std::string name;
    std::vector<std::string> scenarioScenes; ///< scenes of the scenarios played on the farm
    int cells = 48;                          ///< grid cells per side of the square terrain
    int skirtCells = 32;                     ///< grid cells of the ground drawn round the terrain
    float slopeX, slopeZ;                    ///< the ground's plane slope
    float hillHeight;                        ///< the hills' amplitude, 1 for the first farm
    float hillPhase;                         ///< shifts the hills, radians
    float roadZ;
    Ogre::Vector2 house;
    std::vector<PathStrip> paths; ///< beyond the yard and its footpath to the north
    std::vector<PathStrip> roads; ///< beyond the road from the west to the east entrance
    std::vector<FieldSetPlan> fieldSets;
    float pondX0, pondX1, pondZ0, pondZ1; ///< the pond's water plate, corner to corner
    /// The fisher's spot by the road, facing the water; the road's nodes lie within 1 unit.
    Ogre::Vector2 fishingSpot;
    float fishingYaw;
    std::vector<Ogre::Vector2> bushClusters; ///< the main area's berry bushes; the job icon over the second
    Ogre::Vector2 sign;                      ///< the labourers' sign, its spots in a row before it towards the road
};

/// The first farm's name: its files are "<name>_terrain.mesh", "<name>.scene", ...
extern const char* const kFarmName;

/// Every farm, the first one first.
const std::vector<const FarmLayout*>& farmLayouts();
/** A farm made to keep many hands at work, for the benchmarks rather than
    for play, named "estate<field sets>": the farmhouse north of the road
    from the west to the east entrance, and the field sets of 4 x 3 tiles in
    rows south of it, along that road and along lanes of road parallel to it,
    which roads between the columns join. The terrain grows with the field
    sets, as square as the rows allow. */
FarmLayout estateLayout(int fieldSets);
/** An estate's own data files, which the bundled farms keep in the data
    folder: the farm script (an area per field set, the first with the
    berry bushes and the pond), the ponds' water and the flower beds (none). */
std::string estateFarmScript(const FarmLayout& farm);
std::string estateWaterAreas(const FarmLayout& farm);
std::string estateFlowerBeds(const FarmLayout& farm);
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
/** The particles' puff: white, opaque in the middle and fading to nothing
    at the rim, so that a billboard of smoke or dust shows as a soft round
    cloud of its own colour rather than a square. */
Canvas paintParticlePuff();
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
