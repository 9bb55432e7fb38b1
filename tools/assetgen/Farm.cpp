#include "tools/assetgen/Farm.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace AssetGen
{

const char* const kFarmName = "meadow";

namespace
{
const int kCells = 48;           ///< grid cells per side
const float kStep = 2.0f;        ///< metres per cell: the farm is 96 m square
const int kVertices = kCells + 1;
const float kTile = 6.0f;        ///< a tile's side
const float kRoadZ = 50.0f;      ///< the road from the west to the east entrance
const float kRoadValue = 0.8f;   ///< path values in the third texture-coordinate set
const float kPathValue = 1.0f;
const float kFlatMargin = 2.0f;  ///< the ground stays on the base slope this close to a field set
const float kHillFade = 10.0f;   ///< ... and reaches full hills this much farther

struct FieldSetPlan
{
    int number;
    float x0, z0; ///< corner with the smallest coordinates
    int columns, rows;
    bool roadBelow; ///< the road runs along the side at z0 (else along the far side)
    float x1() const { return x0 + columns * kTile; }
    float z1() const { return z0 + rows * kTile; }
};

const FieldSetPlan kFieldSets[] = {
    {1, 40.0f, kRoadZ, 3, 3, true},
    {2, 64.0f, kRoadZ - 2 * kTile, 2, 2, false},
};

float baseSlope(float x, float z)
{
    return 0.03f * x + 0.015f * z;
}

float distanceToFieldSets(float x, float z)
{
    float nearest = 1e9f;
    for (const FieldSetPlan& set : kFieldSets)
    {
        const float dx = std::max({set.x0 - x, 0.0f, x - set.x1()});
        const float dz = std::max({set.z0 - z, 0.0f, z - set.z1()});
        nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
    }
    return nearest;
}

/** Ground height: a slope, with hills that fade out near the field sets, so
    that the field sets lie on the plane slope (their tiles are flat there). */
float groundHeight(float x, float z)
{
    const float hills = 1.5f * std::sin(x / 13.0f) * std::sin(z / 17.0f) + 0.6f * std::sin(x / 5.0f + z / 7.0f);
    const float fade = std::min(1.0f, std::max(0.0f, (distanceToFieldSets(x, z) - kFlatMargin) / kHillFade));
    return baseSlope(x, z) + hills * fade;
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
float pathValue(float x, float z)
{
    if (on(z, kRoadZ))
        return kRoadValue;
    const bool yard = within(x, 18.0f, 22.0f) && within(z, 70.0f, 74.0f);
    const bool toRoad = on(x, 20.0f) && z > kRoadZ;                 // yard to road and on to the north entrance
    const bool northSide = on(z, 72.0f) && within(x, 20.0f, 60.0f);  // yard along the large field set
    const bool eastSide = on(x, 60.0f) && within(z, kRoadZ, 72.0f);  // back down to the road
    return (yard || toRoad || northSide || eastSide) ? kPathValue : 0.0f;
}

const FieldSetPlan* fieldSetOf(float x, float z)
{
    for (const FieldSetPlan& set : kFieldSets)
    {
        if (x > set.x0 && x < set.x1() && z > set.z0 && z < set.z1())
            return &set;
    }
    return nullptr;
}

std::string materialName(const std::string& part)
{
    return std::string(kFarmName) + "_" + part;
}

void fillTerrain(Ogre::Mesh& mesh)
{
    std::vector<float> data;
    for (int j = 0; j < kVertices; ++j)
    {
        for (int i = 0; i < kVertices; ++i)
        {
            const float x = i * kStep, z = j * kStep;
            const float y = groundHeight(x, z);
            Ogre::Vector3 normal(groundHeight(x - 0.5f, z) - groundHeight(x + 0.5f, z), 1.0f,
                                 groundHeight(x, z - 0.5f) - groundHeight(x, z + 0.5f));
            normal.normalise();
            const float values[] = {x, y, z, normal.x, normal.y, normal.z, x / 4.0f, z / 4.0f,
                                    x / (kCells * kStep), z / (kCells * kStep), pathValue(x, z), 0.0f};
            data.insert(data.end(), std::begin(values), std::end(values));
        }
    }
    mesh.sharedVertexData = new Ogre::VertexData();
    mesh.sharedVertexData->vertexCount = kVertices * kVertices;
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

    // Triangles sorted into sub-meshes: grass, paths, and the ground of each field set.
    std::vector<std::string> names = {"terrain", "paths"};
    std::vector<std::string> materials = {materialName("terrain_grass"), materialName("terrain_path")};
    for (const FieldSetPlan& set : kFieldSets)
    {
        names.push_back("roads_fieldset" + std::to_string(set.number));
        materials.push_back(materialName("terrain_grass_wild"));
    }
    std::vector<std::vector<Ogre::uint16>> indices(names.size());
    auto sort = [&](Ogre::uint16 a, Ogre::uint16 b, Ogre::uint16 c) {
        const float cx = (data[a * 12] + data[b * 12] + data[c * 12]) / 3.0f;
        const float cz = (data[a * 12 + 2] + data[b * 12 + 2] + data[c * 12 + 2]) / 3.0f;
        size_t part = 0;
        if (const FieldSetPlan* set = fieldSetOf(cx, cz))
            part = 2 + static_cast<size_t>(set - kFieldSets);
        else if ((data[a * 12 + 10] > 0.5f) + (data[b * 12 + 10] > 0.5f) + (data[c * 12 + 10] > 0.5f) >= 2)
            part = 1;
        indices[part].insert(indices[part].end(), {a, b, c});
    };
    for (int j = 0; j < kCells; ++j)
    {
        for (int i = 0; i < kCells; ++i)
        {
            const auto a = static_cast<Ogre::uint16>(j * kVertices + i);
            const auto b = static_cast<Ogre::uint16>(a + 1);
            const auto c = static_cast<Ogre::uint16>(a + kVertices);
            const auto d = static_cast<Ogre::uint16>(c + 1);
            sort(a, c, b);
            sort(b, c, d);
        }
    }
    Ogre::MaterialManager& materialManager = Ogre::MaterialManager::getSingleton();
    for (size_t part = 0; part < names.size(); ++part)
    {
        Ogre::SubMesh* subMesh = mesh.createSubMesh(names[part]);
        subMesh->useSharedVertices = true;
        if (!materialManager.resourceExists(materials[part], Ogre::RGN_DEFAULT))
            materialManager.create(materials[part], Ogre::RGN_DEFAULT);
        subMesh->setMaterialName(materials[part]);
        subMesh->indexData->indexCount = indices[part].size();
        subMesh->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_16BIT, indices[part].size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        subMesh->indexData->indexBuffer->writeData(0, subMesh->indexData->indexBuffer->getSizeInBytes(),
                                                   indices[part].data(), true);
    }
    float low = 1e9f, high = -1e9f;
    for (size_t v = 0; v < data.size(); v += 12)
    {
        low = std::min(low, data[v + 1]);
        high = std::max(high, data[v + 1]);
    }
    const Ogre::AxisAlignedBox bounds(0.0f, low, 0.0f, kCells * kStep, high, kCells * kStep);
    mesh._setBounds(bounds);
    mesh._setBoundingSphereRadius(bounds.getHalfSize().length());
}

/// Writes the XML of scene nodes.
class SceneText
{
public:
    void open(const std::string& name, const Ogre::Vector3& position, float yawDegrees = 0.0f)
    {
        indent();
        mText << "<node name=\"" << name << "\">\n";
        ++mDepth;
        indent();
        mText << "<position x=\"" << position.x << "\" y=\"" << position.y << "\" z=\"" << position.z << "\"/>\n";
        if (yawDegrees != 0.0f)
        {
            indent();
            mText << "<rotation angle=\"" << yawDegrees << "\" x=\"0\" y=\"1\" z=\"0\"/>\n";
        }
    }
    void entity(const std::string& name, const std::string& meshFile)
    {
        indent();
        mText << "<entity name=\"" << name << "\" meshFile=\"" << meshFile << "\" castShadows=\"false\"/>\n";
    }
    void close()
    {
        --mDepth;
        indent();
        mText << "</node>\n";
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

void writeFieldSet(SceneText& scene, const FieldSetPlan& set)
{
    const std::string farm = kFarmName;
    const std::string setName = "fieldset" + std::to_string(set.number);
    const std::string prefix = "fs" + std::to_string(set.number) + "_";
    const float cx = (set.x0 + set.x1()) * 0.5f, cz = (set.z0 + set.z1()) * 0.5f;
    const float cy = groundHeight(cx, cz);
    // Children are placed relative to the field set's node, on the ground's slope.
    auto local = [&](float x, float z, float above) {
        return Ogre::Vector3(x - cx, groundHeight(x, z) - cy + above, z - cz);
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
} // namespace

bool writeFarmTerrain(const std::string& path)
{
    return writeCustomMesh(fillTerrain, path);
}

std::string farmScene()
{
    SceneText scene;
    const std::string farm = kFarmName;
    auto ground = [](float x, float z) { return Ogre::Vector3(x, groundHeight(x, z), z); };
    scene.open(farm + "_terrain", Ogre::Vector3::ZERO);
    scene.entity(farm + "_terrain", farm + "_terrain.mesh");
    scene.close();
    scene.leaf("farmhouse", ground(20.0f, 72.0f));
    scene.leaf("entrancewest", ground(0.0f, kRoadZ));
    scene.leaf("entranceeast", ground(kCells * kStep, kRoadZ));
    scene.leaf("entrancenorth", ground(20.0f, kCells * kStep));
    for (const FieldSetPlan& set : kFieldSets)
        writeFieldSet(scene, set);
    // The main area's berry bushes south of the road: the node of their job icon and three clusters.
    scene.leaf("bushes1", ground(28.5f, 46.0f));
    const Ogre::Vector2 clusters[] = {{25.5f, 47.0f}, {28.5f, 46.0f}, {31.5f, 47.2f}};
    for (std::size_t i = 0; i < sizeof(clusters) / sizeof(clusters[0]); ++i)
        scene.leaf("bushes1cluster" + std::to_string(i + 1), ground(clusters[i].x, clusters[i].y));
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n" + scene.text() + "  </nodes>\n</scene>\n";
}

std::string farmCameraLimits()
{
    const float low = 4.0f, high = kCells * kStep - 4.0f;
    std::ostringstream text;
    text << "<cameralimits>\n  <polygon>\n";
    for (const Ogre::Vector2& corner : {Ogre::Vector2(low, low), Ogre::Vector2(high, low), Ogre::Vector2(high, high),
                                        Ogre::Vector2(low, high)})
        text << "    <point x=\"" << corner.x << "\" y=\"" << corner.y << "\"/>\n";
    text << "  </polygon>\n</cameralimits>\n";
    return text.str();
}

std::vector<MaterialPlan> farmMaterials()
{
    return {
        {materialName("terrain_grass"), Colour{96, 150, 64, 255}, ""},
        {materialName("terrain_path"), Colour{150, 120, 80, 255}, ""},
        {materialName("terrain_roads"), Colour{170, 140, 95, 255}, ""},
        {materialName("terrain_grass_wild"), Colour{80, 120, 50, 255}, ""},
        {materialName("roadmarker"), Colour{230, 200, 40, 255}, ""},
        {materialName("fence"), Colour{120, 85, 50, 255}, ""},
        {materialName("bush"), Colour{50, 95, 40, 255}, ""},
    };
}

MeshPlan farmRoadMarkerMesh()
{
    return {"", {{materialName("roadmarker"),
                  {{Ogre::Vector3(0, 0.4f, 0), Ogre::Vector3(0.05f, 0.4f, 0.05f), ""},
                   {Ogre::Vector3(0, 0.7f, 0.15f), Ogre::Vector3(0.02f, 0.1f, 0.15f), ""}}}}};
}

MeshPlan farmFencePostMesh()
{
    return {"", {{materialName("fence"), {{Ogre::Vector3(0, 0.5f, 0), Ogre::Vector3(0.06f, 0.5f, 0.06f), ""}}}}};
}

MeshPlan farmBushMesh()
{
    return {"", {{materialName("bush"),
                  {{Ogre::Vector3(0, 0.35f, 0), Ogre::Vector3(0.5f, 0.35f, 0.4f), ""},
                   {Ogre::Vector3(0.2f, 0.7f, 0.1f), Ogre::Vector3(0.3f, 0.2f, 0.3f), ""}}}}};
}

} // namespace AssetGen
