#include "tools/assetgen/Farm.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace AssetGen
{

namespace
{
const float kTile = kFarmTile;
const float kStep = kFarmGridStep;
const float kRoadValue = 0.8f; ///< path values in the third texture-coordinate set
const float kPathValue = 1.0f;
const float kFlatMargin = 2.0f; ///< the ground stays on the base slope this close to a field set
const float kHillFade = 10.0f;  ///< ... and reaches full hills this much farther
const int kGuestSpots = 3;
/// The water stands this far over the highest ground under it.
const float kPondAboveGround = 0.05f;
const float kSunDayLength = 24.0f;      ///< the day animation runs through the hours of a day
const float kSunHorizonDegrees = 80.0f; ///< how far from straight above the sun rises and sets

/** The terrain's parts that drift under the cloud shadows. Their "cloud"
    texture unit is made with its texture by the environment at every
    season start (an engine without a renderer can read the script). */
const char* const kCloudedParts[] = {"terrain_grass", "terrain_path", "terrain_roads", "terrain_grass_wild"};

/// A place of a scenario's scene beside the farmhouse: its offset from the house and its size.
struct PlaceOffset
{
    const char* name;
    Ogre::Vector2 offset;
    Ogre::Vector3 size; ///< half sizes for the boxes, the radius as x for the circles
};
} // namespace

const char* const kFarmName = "meadow";

namespace
{
/// The places round the farmhouse; the same on every farm.
const Ogre::Vector2 kLineup(6.0f, -4.0f);
const Ogre::Vector2 kPlayground(-8.0f, -6.0f);
const Ogre::Vector2 kEatingPlace(6.0f, 4.0f);
const Ogre::Vector2 kWell(13.0f, 4.0f);
const Ogre::Vector2 kBabySpot(-6.0f, 4.0f);
const PlaceOffset kSceneAreas[] = {
    {"dummyOccluder_01", {0.0f, 2.0f}, {5.0f, 4.0f, 3.0f}},
    {"dummyOccluder_02", {0.0f, -2.0f}, {5.0f, 4.0f, 2.0f}},
    {"nododge_01", {0.0f, 0.0f}, {3.0f, 1.0f, 3.0f}},
    {"nododge_02", {13.0f, 4.0f}, {1.5f, 1.0f, 1.5f}},
};

FarmLayout meadowLayout()
{
    FarmLayout farm;
    farm.name = kFarmName;
    farm.scenarioScenes = {"greenvale_1", "meadow_sandbox"};
    farm.slopeX = 0.03f;
    farm.slopeZ = 0.015f;
    farm.hillHeight = 1.0f;
    farm.hillPhase = 0.0f;
    farm.roadZ = 50.0f;
    farm.house = Ogre::Vector2(20.0f, 72.0f);
    // From the yard along the large field set and back down to the road.
    farm.paths = {{20.0f, 72.0f, 60.0f, 72.0f}, {60.0f, 50.0f, 60.0f, 72.0f}};
    farm.fieldSets = {{1, 40.0f, 50.0f, 3, 3, true}, {2, 64.0f, 50.0f - 2 * kTile, 2, 2, false}};
    farm.pondX0 = 42.0f;
    farm.pondX1 = 54.0f;
    farm.pondZ0 = 41.0f;
    farm.pondZ1 = 48.0f;
    farm.fishingSpot = Ogre::Vector2(48.0f, 49.3f);
    farm.fishingYaw = 180.0f;
    farm.bushClusters = {{25.5f, 47.0f}, {28.5f, 46.0f}, {31.5f, 47.2f}};
    farm.sign = Ogre::Vector2(28.0f, 54.0f);
    return farm;
}

/** The hollow: a valley farm with the road low in the south, three field
    sets along it and the pond west of the small one. */
FarmLayout hollowLayout()
{
    FarmLayout farm;
    farm.name = "hollow";
    farm.scenarioScenes = {"greenvale_2", "hollow_sandbox"};
    farm.slopeX = -0.01f;
    farm.slopeZ = 0.04f;
    farm.hillHeight = 1.4f;
    farm.hillPhase = 1.3f;
    farm.roadZ = 40.0f;
    farm.house = Ogre::Vector2(16.0f, 70.0f);
    // Along the north of the first field set, then down to the road between the first and the third.
    farm.paths = {{16.0f, 66.0f, 64.0f, 66.0f}, {64.0f, 40.0f, 64.0f, 66.0f}};
    farm.fieldSets = {
        {1, 32.0f, 40.0f, 4, 2, true}, {2, 40.0f, 40.0f - 2 * kTile, 3, 2, false}, {3, 68.0f, 40.0f, 3, 3, true}};
    farm.pondX0 = 20.0f;
    farm.pondX1 = 32.0f;
    farm.pondZ0 = 30.0f;
    farm.pondZ1 = 38.0f;
    farm.fishingSpot = Ogre::Vector2(26.0f, 39.3f);
    farm.fishingYaw = 180.0f;
    farm.bushClusters = {{8.0f, 37.0f}, {11.0f, 36.5f}, {14.0f, 37.2f}};
    farm.sign = Ogre::Vector2(24.0f, 44.0f);
    return farm;
}

/** The ridge: an upland farm with the road high in the north, four field
    sets on both sides of it and the pond north of the road in the east. */
FarmLayout ridgeLayout()
{
    FarmLayout farm;
    farm.name = "ridge";
    farm.scenarioScenes = {"greenvale_3", "ridge_sandbox"};
    farm.slopeX = 0.02f;
    farm.slopeZ = -0.02f;
    farm.hillHeight = 2.0f;
    farm.hillPhase = 2.6f;
    farm.roadZ = 56.0f;
    farm.house = Ogre::Vector2(24.0f, 80.0f);
    // From the yard east along the first field set and down to the road.
    farm.paths = {{24.0f, 80.0f, 54.0f, 80.0f}, {54.0f, 56.0f, 54.0f, 80.0f}};
    farm.fieldSets = {{1, 34.0f, 56.0f, 3, 3, true},
                      {2, 56.0f, 56.0f - 3 * kTile, 3, 3, false},
                      {3, 8.0f, 56.0f - 2 * kTile, 2, 2, false},
                      {4, 28.0f, 56.0f - 3 * kTile, 2, 3, false}};
    farm.pondX0 = 70.0f;
    farm.pondX1 = 84.0f;
    farm.pondZ0 = 58.0f;
    farm.pondZ1 = 66.0f;
    farm.fishingSpot = Ogre::Vector2(78.0f, 56.7f);
    farm.fishingYaw = 0.0f;
    farm.bushClusters = {{58.0f, 59.0f}, {61.0f, 59.5f}, {64.0f, 59.2f}};
    farm.sign = Ogre::Vector2(14.0f, 60.0f);
    return farm;
}

/// An estate's field sets: their tiles, and the roads between them.
const int kEstateColumns = 4;
const int kEstateRows = 3;
const float kEstateGap = 4.0f;    ///< between field sets, a road down its middle where columns meet
const float kEstateMargin = 8.0f; ///< grass round the field sets and the farmhouse's places
/// Lanes lie this far apart: a field set either side of each, and the gap between.
const float kEstateLanePitch = 2 * kEstateRows * kTile + kEstateGap;
const float kEstateColumnPitch = kEstateColumns * kTile + kEstateGap;
/// The farmhouse stands this far north of the road, its places round it, the north entrance beyond.
const float kEstateHouseFromRoad = 24.0f;
const float kEstateNorth = 40.0f;

float baseSlope(const FarmLayout& farm, float x, float z)
{
    return farm.slopeX * x + farm.slopeZ * z;
}

float distanceToFieldSets(const FarmLayout& farm, float x, float z)
{
    float nearest = 1e9f;
    for (const FieldSetPlan& set : farm.fieldSets)
    {
        const float dx = std::max({set.x0 - x, 0.0f, x - set.x1()});
        const float dz = std::max({set.z0 - z, 0.0f, z - set.z1()});
        nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    return nearest;
}

/** Ground height: a slope, with hills that fade out near the field sets, so
    that the field sets lie on the plane slope (their tiles are flat there). */
float groundHeight(const FarmLayout& farm, float x, float z)
{
    const float hills = 1.5f * std::sin(x / 13.0f + farm.hillPhase) * std::sin(z / 17.0f) +
                        0.6f * std::sin(x / 5.0f + z / 7.0f + farm.hillPhase);
    const float fade = std::min(1.0f, std::max(0.0f, (distanceToFieldSets(farm, x, z) - kFlatMargin) / kHillFade));
    return baseSlope(farm, x, z) + farm.hillHeight * hills * fade;
}

bool on(float value, float line)
{
    return std::fabs(value - line) < 0.01f;
}

bool within(float value, float from, float to)
{
    return value > from - 0.01f && value < to + 0.01f;
}

/// Path value of a grid point: the road, the footpaths and the farmhouse yard.
float pathValue(const FarmLayout& farm, float x, float z)
{
    if (on(z, farm.roadZ))
        return kRoadValue;
    for (const PathStrip& road : farm.roads)
    {
        if (within(x, road.x0, road.x1) && within(z, road.z0, road.z1))
            return kRoadValue;
    }
    const float hx = farm.house.x, hz = farm.house.y;
    const bool yard = within(x, hx - 2.0f, hx + 2.0f) && within(z, hz - 2.0f, hz + 2.0f);
    const bool toRoad = on(x, hx) && z > farm.roadZ; // yard to road and on to the north entrance
    bool path = yard || toRoad;
    for (const PathStrip& strip : farm.paths)
        path = path || (within(x, strip.x0, strip.x1) && within(z, strip.z0, strip.z1));
    return path ? kPathValue : 0.0f;
}

const FieldSetPlan* fieldSetOf(const FarmLayout& farm, float x, float z)
{
    for (const FieldSetPlan& set : farm.fieldSets)
    {
        if (x > set.x0 && x < set.x1() && z > set.z0 && z < set.z1())
            return &set;
    }
    return nullptr;
}

std::string materialName(const FarmLayout& farm, const std::string& part)
{
    return farm.name + "_" + part;
}

/// Floats per vertex of the ground: position, normal and three pairs of texture coordinates.
const size_t kGroundVertexFloats = 12;

/** The ground's vertex at (x, z) on the farm's hills: its normal from the
    slope there, the grass texture's coordinates, the farm's relative place
    and the path value (the shader's path blend). */
void addGroundVertex(const FarmLayout& farm, float x, float z, float path, std::vector<float>& data)
{
    const float y = groundHeight(farm, x, z);
    Ogre::Vector3 normal(groundHeight(farm, x - 0.5f, z) - groundHeight(farm, x + 0.5f, z), 1.0f,
                         groundHeight(farm, x, z - 0.5f) - groundHeight(farm, x, z + 0.5f));
    normal.normalise();
    const float values[] = {x,
                            y,
                            z,
                            normal.x,
                            normal.y,
                            normal.z,
                            x / 4.0f,
                            z / 4.0f,
                            x / (farm.cells * kStep),
                            z / (farm.cells * kStep),
                            path,
                            0.0f};
    data.insert(data.end(), std::begin(values), std::end(values));
}

/** The mesh's shared vertices from the ground vertices, and its bounds: the
    square from (from, from) to (to, to) between their lowest and highest
    point. */
void setGroundVertices(Ogre::Mesh& mesh, const std::vector<float>& data, float from, float to)
{
    mesh.sharedVertexData = new Ogre::VertexData();
    mesh.sharedVertexData->vertexCount = data.size() / kGroundVertexFloats;
    Ogre::VertexDeclaration* declaration = mesh.sharedVertexData->vertexDeclaration;
    size_t offset = 0;
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
    for (unsigned short set = 0; set < 3; ++set)
        offset += declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, set).getSize();
    Ogre::HardwareVertexBufferSharedPtr vertexBuffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, mesh.sharedVertexData->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vertexBuffer->writeData(0, vertexBuffer->getSizeInBytes(), data.data(), true);
    mesh.sharedVertexData->vertexBufferBinding->setBinding(0, vertexBuffer);

    float low = 1e9f, high = -1e9f;
    for (size_t v = 0; v < data.size(); v += kGroundVertexFloats)
    {
        low = std::min(low, data[v + 1]);
        high = std::max(high, data[v + 1]);
    }
    const Ogre::AxisAlignedBox bounds(from, low, from, to, high, to);
    mesh._setBounds(bounds);
    mesh._setBoundingSphereRadius(bounds.getHalfSize().length());
}

/// A part of the ground over the shared vertices: the triangles of the indices in the material (made when missing).
void addGroundPart(Ogre::Mesh& mesh, const std::string& name, const std::string& material,
                   const std::vector<Ogre::uint16>& indices)
{
    Ogre::MaterialManager& materialManager = Ogre::MaterialManager::getSingleton();
    if (!materialManager.resourceExists(material, Ogre::RGN_DEFAULT))
        materialManager.create(material, Ogre::RGN_DEFAULT);
    Ogre::SubMesh* subMesh = mesh.createSubMesh(name);
    subMesh->useSharedVertices = true;
    subMesh->setMaterialName(material);
    subMesh->indexData->indexCount = indices.size();
    subMesh->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    subMesh->indexData->indexBuffer->writeData(0, subMesh->indexData->indexBuffer->getSizeInBytes(), indices.data(),
                                               true);
}

void fillTerrain(const FarmLayout& farm, Ogre::Mesh& mesh)
{
    std::vector<float> data;
    const int vertices = farm.cells + 1;
    for (int j = 0; j < vertices; ++j)
    {
        for (int i = 0; i < vertices; ++i)
        {
            const float x = i * kStep, z = j * kStep;
            addGroundVertex(farm, x, z, pathValue(farm, x, z), data);
        }
    }
    setGroundVertices(mesh, data, 0.0f, farm.cells * kStep);

    // Triangles sorted into sub-meshes: grass, paths, and the ground of each field set.
    std::vector<std::string> names = {"terrain", "paths"};
    std::vector<std::string> materials = {materialName(farm, "terrain_grass"), materialName(farm, "terrain_path")};
    for (const FieldSetPlan& set : farm.fieldSets)
    {
        names.push_back("roads_fieldset" + std::to_string(set.number));
        materials.push_back(materialName(farm, "terrain_grass_wild"));
    }
    std::vector<std::vector<Ogre::uint16>> indices(names.size());
    auto sort = [&](Ogre::uint16 a, Ogre::uint16 b, Ogre::uint16 c) {
        const float cx = (data[a * 12] + data[b * 12] + data[c * 12]) / 3.0f;
        const float cz = (data[a * 12 + 2] + data[b * 12 + 2] + data[c * 12 + 2]) / 3.0f;
        size_t part = 0;
        if (const FieldSetPlan* set = fieldSetOf(farm, cx, cz))
            part = 2 + static_cast<size_t>(set - farm.fieldSets.data());
        else if ((data[a * 12 + 10] > 0.5f) + (data[b * 12 + 10] > 0.5f) + (data[c * 12 + 10] > 0.5f) >= 2)
            part = 1;
        indices[part].insert(indices[part].end(), {a, b, c});
    };
    for (int j = 0; j < farm.cells; ++j)
    {
        for (int i = 0; i < farm.cells; ++i)
        {
            const auto a = static_cast<Ogre::uint16>(j * vertices + i);
            const auto b = static_cast<Ogre::uint16>(a + 1);
            const auto c = static_cast<Ogre::uint16>(a + vertices);
            const auto d = static_cast<Ogre::uint16>(c + 1);
            sort(a, c, b);
            sort(b, c, d);
        }
    }
    for (size_t part = 0; part < names.size(); ++part)
        addGroundPart(mesh, names[part], materials[part], indices[part]);
}

/** The ground round the farm, so that the picture never shows the void past
    the terrain's edge: a ring of grass as wide as the farm's skirt, on the
    same hills and slope, meeting the terrain's edge vertex for vertex. It is
    drawn only: the farm's own ground stays the terrain's. */
void fillSkirt(const FarmLayout& farm, Ogre::Mesh& mesh)
{
    const int skirt = farm.skirtCells;
    const int side = farm.cells + 2 * skirt + 1;
    const float start = -skirt * kStep;
    std::vector<float> data;
    for (int j = 0; j < side; ++j)
    {
        for (int i = 0; i < side; ++i)
        {
            addGroundVertex(farm, start + i * kStep, start + j * kStep, 0.0f, data);
        }
    }
    const float end = start + (side - 1) * kStep;
    setGroundVertices(mesh, data, start, end);

    std::vector<Ogre::uint16> indices;
    for (int j = 0; j + 1 < side; ++j)
    {
        for (int i = 0; i + 1 < side; ++i)
        {
            const bool underFarm = i >= skirt && i < skirt + farm.cells && j >= skirt && j < skirt + farm.cells;
            if (underFarm)
                continue;
            const auto a = static_cast<Ogre::uint16>(j * side + i);
            const auto b = static_cast<Ogre::uint16>(a + 1);
            const auto c = static_cast<Ogre::uint16>(a + side);
            const auto d = static_cast<Ogre::uint16>(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    addGroundPart(mesh, "skirt", materialName(farm, "terrain_grass"), indices);
}

/// The height of the pond's water: over the highest ground under its plate.
float pondSurface(const FarmLayout& farm)
{
    float highest = -1e9f;
    for (float x = farm.pondX0; x <= farm.pondX1 + 0.01f; x += 0.5f)
        for (float z = farm.pondZ0; z <= farm.pondZ1 + 0.01f; z += 0.5f)
            highest = std::max(highest, groundHeight(farm, x, z));
    return highest + kPondAboveGround;
}

/// Writes the XML of scene nodes.
class SceneText
{
public:
    void open(const std::string& name, const Ogre::Vector3& position, float yawDegrees = 0.0f)
    {
        open(name, position,
             yawDegrees != 0.0f ? Ogre::Quaternion(Ogre::Degree(yawDegrees), Ogre::Vector3::UNIT_Y)
                                : Ogre::Quaternion::IDENTITY);
    }
    void open(const std::string& name, const Ogre::Vector3& position, const Ogre::Quaternion& turn)
    {
        indent();
        mText << "<node name=\"" << name << "\">\n";
        ++mDepth;
        indent();
        mText << "<position x=\"" << position.x << "\" y=\"" << position.y << "\" z=\"" << position.z << "\"/>\n";
        if (turn != Ogre::Quaternion::IDENTITY)
        {
            // As a quaternion, the form every reader of scene files takes alike.
            indent();
            mText << "<rotation qw=\"" << turn.w << "\" qx=\"" << turn.x << "\" qy=\"" << turn.y << "\" qz=\"" << turn.z
                  << "\"/>\n";
        }
    }
    void entity(const std::string& name, const std::string& meshFile)
    {
        indent();
        mText << "<entity name=\"" << name << "\" meshFile=\"" << meshFile << "\" castShadows=\"false\"/>\n";
    }
    /// A line of the scene file as it stands, inside the open node.
    void raw(const std::string& line)
    {
        indent();
        mText << line << "\n";
    }
    void close()
    {
        --mDepth;
        indent();
        mText << "</node>\n";
    }
    void scale(const Ogre::Vector3& factors)
    {
        indent();
        mText << "<scale x=\"" << factors.x << "\" y=\"" << factors.y << "\" z=\"" << factors.z << "\"/>\n";
    }
    void leaf(const std::string& name, const Ogre::Vector3& position, const std::string& meshFile = "",
              float yawDegrees = 0.0f)
    {
        open(name, position, yawDegrees);
        if (!meshFile.empty())
            entity(name + "mesh", meshFile);
        close();
    }
    std::string text() const { return mText.str(); }

private:
    void indent()
    {
        for (int i = 0; i < mDepth; ++i)
            mText << "  ";
    }
    std::ostringstream mText;
    int mDepth = 2;
};

void writeFieldSet(SceneText& scene, const FarmLayout& layout, const FieldSetPlan& set)
{
    const std::string& farm = layout.name;
    const std::string setName = "fieldset" + std::to_string(set.number);
    const std::string prefix = "fs" + std::to_string(set.number) + "_";
    const float cx = (set.x0 + set.x1()) * 0.5f, cz = (set.z0 + set.z1()) * 0.5f;
    const float cy = groundHeight(layout, cx, cz);
    // Children are placed relative to the field set's node, on the ground's slope.
    auto local = [&](float x, float z, float above) {
        return Ogre::Vector3(x - cx, groundHeight(layout, x, z) - cy + above, z - cz);
    };
    scene.open(setName, Ogre::Vector3(cx, cy, cz));
    for (int y = 0; y < set.rows; ++y)
        for (int x = 0; x < set.columns; ++x)
            scene.leaf(prefix + "field" + std::to_string(x) + std::to_string(y),
                       local(set.x0 + (x + 0.5f) * kTile, set.z0 + (y + 0.5f) * kTile, 0.0f));

    // Road markers between neighbouring tiles (facing +x or +z) and on the side along the road.
    int road = 0;
    const std::string marker = farm + "_roadmarker.mesh";
    for (int y = 0; y < set.rows; ++y)
        for (int x = 0; x + 1 < set.columns; ++x)
            scene.leaf(prefix + "road" + std::to_string(road++),
                       local(set.x0 + (x + 1) * kTile, set.z0 + (y + 0.5f) * kTile, 0.0f), marker, 90.0f);
    for (int y = 0; y + 1 < set.rows; ++y)
        for (int x = 0; x < set.columns; ++x)
            scene.leaf(prefix + "road" + std::to_string(road++),
                       local(set.x0 + (x + 0.5f) * kTile, set.z0 + (y + 1) * kTile, 0.0f), marker);
    const float roadSide = set.roadBelow ? set.z0 : set.z1();
    for (int x = 0; x < set.columns; ++x)
        scene.leaf(prefix + "road" + std::to_string(road++), local(set.x0 + (x + 0.5f) * kTile, roadSide, 0.0f),
                   marker);

    scene.leaf(prefix + "flowercamera0", local(cx, set.z0 - 1.0f, 4.0f));
    scene.leaf(prefix + "flowercamera1", local(set.x0 + kTile * 0.5f, set.z0 + kTile * 0.5f, 4.0f));
    scene.leaf(prefix + "plancamera", local(cx, cz, 30.0f));

    // The tended look: fence posts round the field set; the wild look: bushes.
    scene.open(setName + "_sceneclean", Ogre::Vector3::ZERO);
    int post = 0;
    for (float x = set.x0; x <= set.x1() + 0.01f; x += kTile)
        for (float z : {set.z0 - 0.5f, set.z1() + 0.5f})
            scene.leaf(setName + "_post" + std::to_string(post++), local(x, z, 0.0f), farm + "_fencepost.mesh");
    scene.close();
    scene.open(setName + "_scenewild", Ogre::Vector3::ZERO);
    int bush = 0;
    for (int y = 0; y < set.rows; ++y)
        for (int x = 0; x < set.columns; ++x)
            scene.leaf(setName + "_bush" + std::to_string(bush++),
                       local(set.x0 + (x + 0.3f + 0.4f * ((x + y) % 2)) * kTile, set.z0 + (y + 0.4f) * kTile, 0.0f),
                       farm + "_bush.mesh", 37.0f * (x + 3 * y));
    scene.close();
    scene.close();
}
/** The sun: a directional light on a node that the day animation turns
    from the eastern to the western sky, in the hours of one day. */
void writeSun(SceneText& scene, const FarmLayout& farm)
{
    const float middle = farm.cells * kStep * 0.5f;
    // The node turns the light, which shines along the node's -z, straight down; readers
    // of scene files do not agree on a light's own direction, so the file gives none.
    scene.open("light_sun", Ogre::Vector3(middle, 60.0f, middle),
               Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_X));
    scene.raw("<light name=\"light_sun\" type=\"directional\" castShadows=\"false\">");
    scene.raw("  <colourDiffuse r=\"1\" g=\"0.96\" b=\"0.88\"/>");
    scene.raw("</light>");
    scene.raw("<animations>");
    std::ostringstream animation;
    animation << "  <animation name=\"light_sunday\" length=\"" << kSunDayLength << "\" loop=\"false\">";
    scene.raw(animation.str());
    const int keys = 5;
    for (int k = 0; k < keys; ++k)
    {
        const float time = kSunDayLength * k / (keys - 1);
        const float angle = -kSunHorizonDegrees + 2.0f * kSunHorizonDegrees * k / (keys - 1);
        std::ostringstream key;
        key << "    <keyframe time=\"" << time << "\"><rotation angle=\"" << angle
            << "\" x=\"0\" y=\"0\" z=\"1\"/></keyframe>";
        scene.raw(key.str());
    }
    scene.raw("  </animation>");
    scene.raw("</animations>");
    scene.close();
}
} // namespace

const std::vector<const FarmLayout*>& farmLayouts()
{
    static const FarmLayout layouts[] = {meadowLayout(), hollowLayout(), ridgeLayout()};
    static const std::vector<const FarmLayout*> all = {&layouts[0], &layouts[1], &layouts[2]};
    return all;
}

FarmLayout estateLayout(int fieldSets)
{
    // As many lanes as make the farm about as deep as it is wide: the row
    // along the road, then a row either side of each lane.
    int lanes = 0;
    int columns = fieldSets;
    for (;; ++lanes)
    {
        columns = (fieldSets + 2 * lanes) / (2 * lanes + 1);
        const float width = 2 * kEstateMargin + kEstateGap * 0.5f + columns * kEstateColumnPitch;
        const float depth = kEstateMargin + kEstateRows * kTile + lanes * kEstateLanePitch + kEstateNorth;
        if (depth >= width || columns <= 1)
            break;
    }
    FarmLayout farm;
    farm.name = "estate" + std::to_string(fieldSets);
    farm.scenarioScenes = {farm.name + "_year"};
    farm.slopeX = 0.01f;
    farm.slopeZ = 0.01f;
    farm.hillHeight = 1.0f;
    farm.hillPhase = 0.7f;
    farm.roadZ = kEstateMargin + kEstateRows * kTile + lanes * kEstateLanePitch;
    const float west = kEstateMargin + kEstateGap * 0.5f; // the road before the first column
    const float east = west + columns * kEstateColumnPitch;
    const float width = east + kEstateMargin;
    const float depth = farm.roadZ + kEstateNorth;
    farm.cells = static_cast<int>(std::ceil(std::max(width, depth) / (2 * kStep))) * 2;
    farm.skirtCells = std::max(0, std::min(32, (kMostFarmCells - farm.cells) / 2));
    // The farmhouse in the middle, on an even point of the grid.
    farm.house = Ogre::Vector2(2 * kStep * std::round((west + east) / (4 * kStep)), farm.roadZ + kEstateHouseFromRoad);

    for (int lane = 1; lane <= lanes; ++lane)
    {
        const float z = farm.roadZ - lane * kEstateLanePitch;
        farm.roads.push_back({west, z, east, z});
    }
    for (int column = 0; column <= columns; ++column)
    {
        const float x = west + column * kEstateColumnPitch;
        farm.roads.push_back({x, farm.roadZ - lanes * kEstateLanePitch, x, farm.roadZ});
    }
    // Row by row from the road, each field set's road side on the road or a lane.
    for (int number = 1; number <= fieldSets; ++number)
    {
        const int row = (number - 1) / columns;
        const int column = (number - 1) % columns;
        const int lane = (row + 1) / 2;
        const bool roadBelow = row % 2 == 1; // north of its lane
        const float road = farm.roadZ - lane * kEstateLanePitch;
        const float z0 = roadBelow ? road : road - kEstateRows * kTile;
        farm.fieldSets.push_back({number, west + kEstateGap * 0.5f + column * kEstateColumnPitch, z0, kEstateColumns,
                                  kEstateRows, roadBelow});
    }
    const float hx = farm.house.x;
    const float road = farm.roadZ;
    farm.pondX0 = hx + 24.0f;
    farm.pondX1 = hx + 36.0f;
    farm.pondZ0 = road + 4.0f;
    farm.pondZ1 = road + 12.0f;
    farm.fishingSpot = Ogre::Vector2(hx + 30.0f, road + 0.7f);
    farm.fishingYaw = 0.0f;
    farm.bushClusters = {{hx - 30.0f, road + 3.0f}, {hx - 27.0f, road + 3.5f}, {hx - 24.0f, road + 3.2f}};
    farm.sign = Ogre::Vector2(hx - 14.0f, road + 4.0f);
    return farm;
}

std::string estateFarmScript(const FarmLayout& farm)
{
    std::ostringstream text;
    // The camera looks at the ground between the farmhouse and the line-up as every season starts.
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<farmscript>\n  <farm><origin x=\"" << farm.house.x + 1.0f
         << "\" y=\"" << farm.house.y + 2.5f << "\"/></farm>\n  <areas>\n";
    for (const FieldSetPlan& set : farm.fieldSets)
    {
        text << "    <area id=\"" << set.number << "\">\n";
        if (set.number == 1)
        {
            // The main area has the berry bushes and the pond by the road.
            text << "      <bushes node=\"bushes1\">\n";
            for (std::size_t i = 0; i < farm.bushClusters.size(); ++i)
                text << "        <cluster node=\"bushes1cluster" << i + 1 << "\" look=\"" << i % 3 + 1 << "\"/>\n";
            text << "      </bushes>\n      <pond node=\"fishpond1\"><spot node=\"fishpond1spot\"/></pond>\n";
        }
        else
        {
            text << "      <bushes/>\n      <pond/>\n";
        }
        text << "    </area>\n";
    }
    text << "  </areas>\n</farmscript>\n";
    return text.str();
}

std::string estateWaterAreas(const FarmLayout& farm)
{
    // The fish keep inside the plate, clear of its edges.
    const float x0 = farm.pondX0 + 1.0f, x1 = farm.pondX1 - 1.0f;
    const float z0 = farm.pondZ0 + 0.5f, z1 = farm.pondZ1 - 0.5f;
    const float zm = (farm.pondZ0 + farm.pondZ1) * 0.5f;
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<waterAreas>\n  <water fieldSet=\"fieldset1\" model=\""
         << farm.name << "_pond1\">\n";
    for (const Ogre::Vector2& point : {Ogre::Vector2(x0, z0), Ogre::Vector2(x1, z0), Ogre::Vector2(x1 + 0.5f, zm),
                                       Ogre::Vector2(x1, z1), Ogre::Vector2(x0, z1), Ogre::Vector2(x0 - 0.5f, zm)})
        text << "    <point x=\"" << point.x << "\" y=\"" << point.y << "\"/>\n";
    text << "  </water>\n</waterAreas>\n";
    return text.str();
}

std::string estateFlowerBeds(const FarmLayout&)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<flowerBeds/>\n";
}

const std::string& farmName(const FarmLayout& farm)
{
    return farm.name;
}

const std::vector<std::string>& farmScenarioScenes(const FarmLayout& farm)
{
    return farm.scenarioScenes;
}

bool writeFarmTerrain(const FarmLayout& farm, const std::string& path)
{
    return writeCustomMesh([&farm](Ogre::Mesh& mesh) { fillTerrain(farm, mesh); }, path);
}

bool writeFarmSkirt(const FarmLayout& farm, const std::string& path)
{
    return writeCustomMesh([&farm](Ogre::Mesh& mesh) { fillSkirt(farm, mesh); }, path);
}

namespace
{
/** The places a scenario on the farm uses round the farmhouse yard: where
    the family lines up and the children play, the eating place and the
    baby spot with their job icons above them, the well, the boxes that
    hide walkers behind the farmhouse, and the circles where walkers pass
    through each other instead of dodging (the yard and the well). */
void writeScenarioPlaces(SceneText& scene, const FarmLayout& farm)
{
    auto ground = [&farm](const Ogre::Vector2& offset) {
        const float x = farm.house.x + offset.x, z = farm.house.y + offset.y;
        return Ogre::Vector3(x, groundHeight(farm, x, z), z);
    };
    const Ogre::Vector3 iconLift(0.0f, 2.5f, 0.0f);
    scene.leaf("lineup", ground(kLineup), "", 180.0f);
    scene.leaf("playground", ground(kPlayground));
    scene.leaf("foodplate_eat", ground(kEatingPlace));
    scene.leaf("foodplate_eat_jobicon", ground(kEatingPlace) + iconLift);
    scene.leaf("well", ground(kWell));
    scene.leaf("babyspot", ground(kBabySpot));
    scene.leaf("babyspot_jobicon", ground(kBabySpot) + iconLift);
    for (const PlaceOffset& place : kSceneAreas)
    {
        scene.open(place.name, ground(place.offset));
        scene.scale(place.size);
        scene.close();
    }
}
} // namespace

std::string scenarioScene(const FarmLayout& farm)
{
    const std::string text = farmScene(farm);
    SceneText places;
    writeScenarioPlaces(places, farm);
    const std::string end = "  </nodes>\n</scene>\n";
    return text.substr(0, text.size() - end.size()) + places.text() + end;
}

std::string farmScene(const FarmLayout& layout)
{
    SceneText scene;
    const std::string& farm = layout.name;
    auto ground = [&layout](float x, float z) { return Ogre::Vector3(x, groundHeight(layout, x, z), z); };
    scene.open(farm + "_terrain", Ogre::Vector3::ZERO);
    scene.entity(farm + "_terrain", farm + "_terrain.mesh");
    scene.close();
    scene.leaf(farm + "_skirt", Ogre::Vector3::ZERO, farm + "_skirt.mesh");
    scene.leaf("farmhouse", ground(layout.house.x, layout.house.y));
    scene.leaf("entrancewest", ground(0.0f, layout.roadZ));
    scene.leaf("entranceeast", ground(layout.cells * kStep, layout.roadZ));
    scene.leaf("entrancenorth", ground(layout.house.x, layout.cells * kStep));
    for (const FieldSetPlan& set : layout.fieldSets)
        writeFieldSet(scene, layout, set);
    // The main area's berry bushes: the node of their job icon and the clusters.
    scene.leaf("bushes1", ground(layout.bushClusters[1].x, layout.bushClusters[1].y));
    for (std::size_t i = 0; i < layout.bushClusters.size(); ++i)
        scene.leaf("bushes1cluster" + std::to_string(i + 1),
                   ground(layout.bushClusters[i].x, layout.bushClusters[i].y));
    // The main area's fishpond: the node of its job icon over the water and the fisher's spot by the road.
    scene.leaf("fishpond1", Ogre::Vector3((layout.pondX0 + layout.pondX1) * 0.5f, pondSurface(layout),
                                          (layout.pondZ0 + layout.pondZ1) * 0.5f));
    scene.leaf("fishpond1spot", ground(layout.fishingSpot.x, layout.fishingSpot.y), "", layout.fishingYaw);
    writeSun(scene, layout);
    // The labourers for hire wait in a row in front of their sign, facing the road.
    const float towardsRoad = layout.sign.y > layout.roadZ ? -1.5f : 1.5f;
    scene.leaf("guest_sign_misc_laborersign", ground(layout.sign.x, layout.sign.y), "misc_laborersign.mesh",
               towardsRoad < 0.0f ? 180.0f : 0.0f);
    for (int spot = 1; spot <= kGuestSpots; ++spot)
        scene.leaf("guest_" + std::to_string(spot),
                   ground(layout.sign.x + 2.5f * (spot - 2), layout.sign.y + towardsRoad), "",
                   towardsRoad < 0.0f ? 180.0f : 0.0f);
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n" + scene.text() + "  </nodes>\n</scene>\n";
}

namespace
{
/** How far past the farm's parts the strategy camera may look: the house's
    size, and the height of the ground, over which a point shows farther
    off than the ground point under the middle of the picture. */
const float kCameraMargin = 8.0f;

/// Grows the box to hold the point.
void include(Ogre::Vector2& least, Ogre::Vector2& most, const Ogre::Vector2& point)
{
    least.makeFloor(point);
    most.makeCeil(point);
}
}

std::string farmCameraLimits(const FarmLayout& farm)
{
    // The camera may look at every part of the farm the player looks
    // after, so that each can be brought to the middle of the window, clear
    // of the HUD's panels round its edges; the ground reaching beyond the
    // farm fills the picture at its edges.
    Ogre::Vector2 least = farm.house;
    Ogre::Vector2 most = farm.house;
    for (const Ogre::Vector2& place : {kLineup, kPlayground, kEatingPlace, kWell, kBabySpot})
        include(least, most, farm.house + place);
    for (const FieldSetPlan& set : farm.fieldSets)
    {
        include(least, most, Ogre::Vector2(set.x0, set.z0));
        include(least, most, Ogre::Vector2(set.x1(), set.z1()));
    }
    include(least, most, Ogre::Vector2(farm.pondX0, farm.pondZ0));
    include(least, most, Ogre::Vector2(farm.pondX1, farm.pondZ1));
    for (const Ogre::Vector2& bush : farm.bushClusters)
        include(least, most, bush);
    include(least, most, farm.sign);
    const float size = farm.cells * kStep;
    const Ogre::Vector2 low(std::max(0.0f, least.x - kCameraMargin), std::max(0.0f, least.y - kCameraMargin));
    const Ogre::Vector2 high(std::min(size, most.x + kCameraMargin), std::min(size, most.y + kCameraMargin));
    std::ostringstream text;
    text << "<cameralimits>\n  <polygon>\n";
    for (const Ogre::Vector2& corner : {Ogre::Vector2(low.x, low.y), Ogre::Vector2(high.x, low.y),
                                        Ogre::Vector2(high.x, high.y), Ogre::Vector2(low.x, high.y)})
        text << "    <point x=\"" << corner.x << "\" y=\"" << corner.y << "\"/>\n";
    text << "  </polygon>\n</cameralimits>\n";
    return text.str();
}

std::vector<MaterialPlan> farmMaterials(const FarmLayout& farm)
{
    return {
        {materialName(farm, "terrain_grass"), Colour{96, 150, 64, 255}, ""},
        {materialName(farm, "terrain_path"), Colour{150, 120, 80, 255}, ""},
        {materialName(farm, "terrain_roads"), Colour{170, 140, 95, 255}, ""},
        {materialName(farm, "terrain_grass_wild"), Colour{80, 120, 50, 255}, ""},
        // The planning tools' overlay over the whole ground; the terrain builder tints it.
        {materialName(farm, "terrain_grass_overlay"), Colour{255, 255, 255, 255}, ""},
        {materialName(farm, "roadmarker"), Colour{230, 200, 40, 255}, ""},
        {materialName(farm, "fence"), Colour{120, 85, 50, 255}, ""},
        {materialName(farm, "bush"), Colour{50, 95, 40, 255}, ""},
        {materialName(farm, "signpost"), Colour{110, 80, 50, 255}, ""},
        {materialName(farm, "signboard"), Colour{225, 210, 170, 255}, ""},
        {materialName(farm, "water"), Colour{60, 110, 160, 255}, ""},
    };
}

std::string farmMaterialScript(const FarmLayout& farm)
{
    std::vector<MaterialPlan> plain;
    std::ostringstream text;
    for (const MaterialPlan& material : farmMaterials(farm))
    {
        bool clouded = false;
        for (const char* part : kCloudedParts)
            clouded = clouded || material.name == materialName(farm, part);
        if (!clouded)
        {
            plain.push_back(material);
            continue;
        }
        std::ostringstream colour;
        colour << material.diffuse.r / 255.0f << ' ' << material.diffuse.g / 255.0f << ' '
               << material.diffuse.b / 255.0f;
        // Drawn by the terrain's programs under the scrolling cloud texture; the
        // second technique, without programs, draws the ground without clouds.
        text << "material " << material.name << "\n{\n"
             << "    technique\n    {\n        pass\n        {\n"
             << "            ambient " << colour.str() << "\n            diffuse " << colour.str() << "\n"
             << "            vertex_program_ref Terrain/VP\n            {\n            }\n"
             << "            fragment_program_ref Terrain/FP\n            {\n            }\n"
             << "        }\n    }\n"
             << "    technique\n    {\n        pass\n        {\n"
             << "            ambient " << colour.str() << "\n            diffuse " << colour.str() << "\n"
             << "        }\n    }\n}\n\n";
    }
    return text.str() + materialScript(plain);
}

MeshPlan farmSignMesh()
{
    const FarmLayout& farm = *farmLayouts().front();
    return {"",
            {{materialName(farm, "signpost"),
              {{Ogre::Vector3(-0.6f, 0.7f, 0), Ogre::Vector3(0.05f, 0.7f, 0.05f), ""},
               {Ogre::Vector3(0.6f, 0.7f, 0), Ogre::Vector3(0.05f, 0.7f, 0.05f), ""}}},
             {materialName(farm, "signboard"), {{Ogre::Vector3(0, 1.2f, 0), Ogre::Vector3(0.75f, 0.3f, 0.03f), ""}}}}};
}

Canvas paintClouds(int seed, double cover)
{
    // Soft blobs of cloud on a clear sky, wrapping at the edges so that the texture tiles.
    const int size = 128;
    std::vector<double> shade(static_cast<size_t>(size * size), 0.0);
    unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    const int blobs = 10 + static_cast<int>(cover * 40.0);
    for (int b = 0; b < blobs; ++b)
    {
        const double cx = next() * size, cy = next() * size, radius = 8.0 + next() * 24.0;
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
                dx = std::min(dx, size - dx);
                dy = std::min(dy, size - dy);
                const double d = std::sqrt(dx * dx + dy * dy) / radius;
                if (d < 1.0)
                    shade[static_cast<size_t>(y * size + x)] += (1.0 - d * d) * 0.6;
            }
        }
    }
    Canvas canvas(size, size, Colour{255, 255, 255, 255});
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // White is open sky; the shadow darkens the ground at most to 55 %.
            const double dark = std::min(shade[static_cast<size_t>(y * size + x)], 1.0) * 0.45;
            const auto level = static_cast<unsigned char>(255.0 * (1.0 - dark));
            canvas.set(x, y, Colour{level, level, level, 255});
        }
    }
    return canvas;
}

Canvas paintParticlePuff()
{
    const int size = 64;
    Canvas canvas(size, size, Colour{255, 255, 255, 0});
    canvas.paint([](double u, double v) {
        const double du = (u - 0.5) * 2.0, dv = (v - 0.5) * 2.0;
        const double d2 = du * du + dv * dv;
        const double fade = d2 < 1.0 ? (1.0 - d2) * (1.0 - d2) : 0.0;
        return Colour{255, 255, 255, static_cast<uint8_t>(std::lround(255.0 * fade))};
    });
    return canvas;
}

std::string terrainProgramScript()
{
    return "// The farm's ground: lit by the sun, under the shadows of drifting clouds.\n"
           "vertex_program Terrain/VP glsl\n{\n    source terrain.vert\n    default_params\n    {\n"
           "        param_named_auto worldViewProj worldviewproj_matrix\n"
           "        param_named_auto world world_matrix\n"
           "        param_named_auto lightPosition light_position_object_space 0\n"
           "        param_named_auto lightColour light_diffuse_colour 0\n"
           "        param_named_auto ambient ambient_light_colour\n"
           "        param_named_auto surfaceColour surface_diffuse_colour\n"
           "        // Cloud offset x and y, the world size of the cloud texture, unused.\n"
           "        param_named cloudparams float4 0 0 50 0\n    }\n}\n\n"
           "fragment_program Terrain/FP glsl\n{\n    source terrain.frag\n    default_params\n    {\n"
           "        param_named cloudMap int 0\n    }\n}\n";
}

std::string terrainVertexShader()
{
    return "#version 120\n\n"
           "uniform mat4 worldViewProj;\nuniform mat4 world;\nuniform vec4 lightPosition;\n"
           "uniform vec4 lightColour;\nuniform vec4 ambient;\nuniform vec4 surfaceColour;\n"
           "uniform vec4 cloudparams;\n\nvarying vec2 cloudUv;\nvarying vec4 lit;\n\n"
           "void main()\n{\n"
           "    vec4 worldPosition = world * gl_Vertex;\n"
           "    cloudUv = (worldPosition.xz + cloudparams.xy) / max(cloudparams.z, 0.001);\n"
           "    vec3 toLight = normalize(lightPosition.xyz - gl_Vertex.xyz * lightPosition.w);\n"
           "    float facing = max(dot(normalize(gl_Normal), toLight), 0.0);\n"
           "    lit = vec4(surfaceColour.rgb * (ambient.rgb + lightColour.rgb * facing), surfaceColour.a);\n"
           "    gl_Position = worldViewProj * gl_Vertex;\n}\n";
}

std::string terrainFragmentShader()
{
    return "#version 120\n\nuniform sampler2D cloudMap;\n\nvarying vec2 cloudUv;\nvarying vec4 lit;\n\n"
           "void main()\n{\n    gl_FragColor = vec4(lit.rgb * texture2D(cloudMap, cloudUv).r, lit.a);\n}\n";
}

MeshPlan farmRoadMarkerMesh(const FarmLayout& farm)
{
    return {"",
            {{materialName(farm, "roadmarker"),
              {{Ogre::Vector3(0, 0.4f, 0), Ogre::Vector3(0.05f, 0.4f, 0.05f), ""},
               {Ogre::Vector3(0, 0.7f, 0.15f), Ogre::Vector3(0.02f, 0.1f, 0.15f), ""}}}}};
}

MeshPlan farmFencePostMesh(const FarmLayout& farm)
{
    return {"", {{materialName(farm, "fence"), {{Ogre::Vector3(0, 0.5f, 0), Ogre::Vector3(0.06f, 0.5f, 0.06f), ""}}}}};
}

MeshPlan farmBushMesh(const FarmLayout& farm)
{
    return {"",
            {{materialName(farm, "bush"),
              {{Ogre::Vector3(0, 0.35f, 0), Ogre::Vector3(0.5f, 0.35f, 0.4f), ""},
               {Ogre::Vector3(0.2f, 0.7f, 0.1f), Ogre::Vector3(0.3f, 0.2f, 0.3f), ""}}}}};
}

MeshPlan farmPondMesh(const FarmLayout& farm)
{
    const float halfX = (farm.pondX1 - farm.pondX0) * 0.5f, halfZ = (farm.pondZ1 - farm.pondZ0) * 0.5f;
    return {"", {{materialName(farm, "water"), {staticBox(0, -0.02f, 0, halfX, 0.02f, halfZ)}}}};
}

std::string farmPondModel(const FarmLayout& farm)
{
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"water\">\n"
         << "      <position x=\"" << (farm.pondX0 + farm.pondX1) * 0.5f << "\" y=\"" << pondSurface(farm) << "\" z=\""
         << (farm.pondZ0 + farm.pondZ1) * 0.5f << "\"/>\n"
         << "      <entity name=\"water\" meshFile=\"" << farm.name << "_pond.mesh\" castShadows=\"false\"/>\n"
         << "    </node>\n  </nodes>\n</scene>\n";
    return text.str();
}

} // namespace AssetGen
