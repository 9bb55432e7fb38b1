#include "tools/assetgen/WellProps.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Figures.h"

namespace AssetGen
{

namespace
{

const char* const kStone = "misc_well_stone";
const char* const kWood = "misc_well_wood";
const char* const kRoof = "misc_well_roof";
const char* const kWellShadow = "misc_well_shadow";
const char* const kBucket = "misc_well_bucket";
const char* const kWater = "misc_well_water";
const char* const kDropSpot = "misc_dropspot";

const float kWellRadius = 0.8f;
const float kRingHeight = 0.8f;
const float kWallThickness = 0.15f;
const float kBucketHalfWidth = 0.18f;
const float kBucketHeight = 0.36f;

/// The bucket's staves and handle, standing on the origin.
std::vector<Box> bucketBoxes()
{
    const float h = kBucketHeight * 0.5f;
    const float w = kBucketHalfWidth;
    const float t = 0.02f;
    return {staticBox(0, 0.01f, 0, w, 0.01f, w), // bottom
            staticBox(w - t, h, 0, t, h, w),     // four sides
            staticBox(-w + t, h, 0, t, h, w),    staticBox(0, h, w - t, w, h, t),
            staticBox(0, h, -w + t, w, h, t),    staticBox(0, kBucketHeight + 0.12f, 0, w, 0.015f, 0.015f)}; // handle
}

} // namespace

MeshPlan wellMesh()
{
    const float r = kWellRadius;
    const float y = kRingHeight * 0.5f;
    const float t = kWallThickness * 0.5f;
    return {"",
            {{kStone,
              {staticBox(r - t, y, 0, t, y, r), staticBox(-r + t, y, 0, t, y, r), staticBox(0, y, r - t, r, y, t),
               staticBox(0, y, -r + t, r, y, t)}},
             {kWood,
              {staticBox(r - t, 1.3f, 0, 0.06f, 1.3f, 0.06f), staticBox(-r + t, 1.3f, 0, 0.06f, 1.3f, 0.06f),
               staticBox(0, 1.6f, 0, r, 0.05f, 0.05f)}}, // the winch between the posts
             {kRoof, {staticBox(0, 2.65f, 0, r + 0.25f, 0.08f, 0.7f)}}}};
}

MeshPlan wellWaterMesh()
{
    // The water standing in the shaft, a mesh of its own: the well shows it only while it gives water.
    const float inner = kWellRadius - kWallThickness;
    return {"", {{kWater, {staticBox(0, 0.5f, 0, inner, 0.01f, inner)}}}};
}

MeshPlan wellShadowMesh()
{
    return {"", {{kWellShadow, {staticBox(0.1f, 0.01f, 0.1f, kWellRadius + 0.4f, 0.005f, kWellRadius + 0.4f)}}}};
}

MeshPlan bucketMesh()
{
    return {"", {{kBucket, bucketBoxes()}}};
}

MeshPlan bucketFillMesh(int level)
{
    MeshPlan plan = bucketMesh();
    if (level <= 0)
        return plan;
    const float top = kBucketHeight * 0.2f * static_cast<float>(level);
    const float w = kBucketHalfWidth - 0.03f;
    plan.subMeshes.push_back({kWater, {staticBox(0, top * 0.5f + 0.01f, 0, w, top * 0.5f, w)}});
    return plan;
}

MeshPlan dropSpotMesh()
{
    // Where a prop can be put: a cross of two boards on the ground, and a
    // post with a board on top that stands out of grass, flowers and the
    // slope of the ground, seen from the farthest camera too.
    return {"",
            {{kDropSpot,
              {staticBox(0, 0.03f, 0, 0.6f, 0.03f, 0.15f), staticBox(0, 0.03f, 0, 0.15f, 0.03f, 0.6f),
               staticBox(0, 0.45f, 0, 0.04f, 0.45f, 0.04f), staticBox(0, 0.95f, 0, 0.22f, 0.06f, 0.22f)}}}};
}

MeshPlan parkBenchMesh()
{
    return {"",
            {{kWood,
              {staticBox(0, 0.45f, 0, 0.9f, 0.03f, 0.22f),    // seat
               staticBox(0, 0.8f, -0.2f, 0.9f, 0.15f, 0.02f), // back
               staticBox(0.8f, 0.22f, 0, 0.04f, 0.22f, 0.2f), // legs
               staticBox(-0.8f, 0.22f, 0, 0.04f, 0.22f, 0.2f)}}}};
}

MeshPlan fountainMesh()
{
    // A square stone basin with a pillar in its middle, water standing in it.
    const float r = 1.0f;
    const float y = 0.25f;
    const float t = 0.1f;
    return {"",
            {{kStone,
              {staticBox(r - t, y, 0, t, y, r), staticBox(-r + t, y, 0, t, y, r), staticBox(0, y, r - t, r, y, t),
               staticBox(0, y, -r + t, r, y, t), staticBox(0, 0.6f, 0, 0.12f, 0.6f, 0.12f),
               staticBox(0, 1.25f, 0, 0.3f, 0.05f, 0.3f)}},
             {kWater, {staticBox(0, 0.4f, 0, r - 2 * t, 0.01f, r - 2 * t)}}}};
}

MeshPlan gazeboMesh()
{
    // Four posts on a wooden floor under a roof.
    std::vector<Box> posts;
    for (float x : {-1.4f, 1.4f})
        for (float z : {-1.4f, 1.4f})
            posts.push_back(staticBox(x, 1.2f, z, 0.08f, 1.1f, 0.08f));
    posts.push_back(staticBox(0, 0.05f, 0, 1.6f, 0.05f, 1.6f));
    return {
        "",
        {{kWood, posts}, {kRoof, {staticBox(0, 2.4f, 0, 1.8f, 0.1f, 1.8f), staticBox(0, 2.7f, 0, 1.0f, 0.2f, 1.0f)}}}};
}

/** A park's model file: one node at the park's origin showing the mesh,
    with the place where a prop may stand ("propplace": on the camera's
    side of the park, where the parks' flower beds, basin and floor leave
    room, and well inside the tile, so that neither the park's own build
    nor a neighbour's fence hides it) and where its job icon floats
    ("icon", above the roofs). */
std::string parkModel(const std::string& mesh)
{
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n    <node name=\"park\">\n      <entity name=\"park\" "
           "meshFile=\"" +
           mesh +
           "\"/>\n"
           "      <node name=\"propplace\">\n        <position x=\"0.6\" y=\"0\" z=\"1.9\"/>\n      </node>\n"
           "      <node name=\"icon\">\n        <position x=\"0\" y=\"3.5\" z=\"0\"/>\n      </node>\n"
           "    </node>\n  </nodes>\n</scene>\n";
}

std::string wellPropMaterials()
{
    const std::vector<MaterialPlan> materials = {
        {kStone, Colour{140, 135, 125, 255}, ""},   {kWood, Colour{120, 85, 50, 255}, ""},
        {kRoof, Colour{150, 60, 40, 255}, ""},      {kWellShadow, Colour{40, 40, 40, 255}, ""},
        {kBucket, Colour{160, 115, 65, 255}, ""},   {kWater, Colour{60, 110, 190, 255}, ""},
        {kDropSpot, Colour{250, 220, 60, 255}, ""},
    };
    return materialScript(materials, figurePrograms());
}

void registerWellProps(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    auto mesh = [](std::function<MeshPlan()> make) {
        return [make](const std::string& path, const std::vector<std::string>&) {
            return writeMesh(make(), nullptr, path);
        };
    };
    assets["misc_well.mesh"] = mesh(wellMesh);
    assets["misc_well_shadow.mesh"] = mesh(wellShadowMesh);
    assets["misc_well_water.mesh"] = mesh(wellWaterMesh);
    assets["misc_well_bucket.mesh"] = mesh(bucketMesh);
    for (int level = 0; level < kBucketFillStates; ++level)
        assets["misc_well_bucket_fill" + std::to_string(level) + ".mesh"] =
            mesh([level] { return bucketFillMesh(level); });
    assets["misc_dropspot.mesh"] = mesh(dropSpotMesh);
    assets["misc_park_bench.mesh"] = mesh(parkBenchMesh);
    assets["misc_park_fountain.mesh"] = mesh(fountainMesh);
    assets["misc_park_gazebo.mesh"] = mesh(gazeboMesh);
    // The parks' models, named by the park templates of the design.
    for (const char* park : {"bench", "fountain", "gazebo"})
    {
        const std::string meshName = std::string("misc_park_") + park + ".mesh";
        assets[std::string("park_") + park + ".model"] = [meshName](const std::string& path,
                                                                    const std::vector<std::string>&) {
            return writeText(parkModel(meshName), path);
        };
    }
    assets["misc_well.material"] = [](const std::string& path, const std::vector<std::string>&) {
        return writeText(wellPropMaterials(), path);
    };
}

} // namespace AssetGen
