#include "tools/assetgen/TileContents.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Figures.h"

#include <sstream>

namespace AssetGen
{

namespace
{

/// Half a tile: a tile's models stay within this of its centre.
const float kHalfTile = 3.0f;
/// Two tiles side by side along x, with the gap between them.
const float kHalfFieldLength = 6.75f;

// The plan icon: a flat square on the tile, tinted by two passes the plan
// tool recolours. "darken" dims the ground by its alpha, "main" lays the
// kind's colour over it.
const char* const kConstructionPrefix = "tilecontent_construction_";
const float kConstructionHalfSize = 2.9f;

/// The look of a plan icon for one content kind.
struct PlanLook
{
    const char* kind;  ///< the material's name after the prefix
    Colour colour;     ///< main pass colour; its alpha is the main alpha
    float darkenAlpha; ///< how much the darken pass dims the ground
};

const PlanLook kPlanLooks[] = {
    {"empty", {230, 230, 230, 90}, 0.15f}, {"field", {235, 200, 70, 150}, 0.3f},  {"fence", {170, 120, 70, 150}, 0.3f},
    {"patch", {110, 190, 80, 150}, 0.3f},  {"orchard", {60, 140, 60, 150}, 0.3f}, {"coop", {225, 120, 60, 150}, 0.3f},
    {"park", {120, 200, 210, 150}, 0.3f},
};

// Flat colours of the content models.
const char* const kSelection = "misc_tcselection";
const char* const kBarNormal = "CriticalProgress3";
const char* const kBarCritical = "CriticalProgress2";
const char* const kBarFrame = "misc_criticalprogress_frame";
const char* const kBarBack = "misc_criticalprogress_back";
const char* const kShadow = "tilecontent_shadow";
const char* const kStick = "tilecontent_stick";
const char* const kString = "tilecontent_string";
const char* const kFieldGround = "tilecontent_field_ground";
const char* const kFieldRows = "tilecontent_field_rows";
const char* const kTilth = "tilecontent_field_tilth";
const char* const kDirt = "tilecontent_dirt";
const char* const kPatchGround = "tilecontent_patch_ground";
const char* const kPatchPath = "tilecontent_patch_path";
const char* const kPatchBed = "tilecontent_patch_bed";
const char* const kWeed = "tilecontent_weed";
const char* const kFenceWood = "tilecontent_fence_wood";
const char* const kManger = "tilecontent_fence_hay";
const char* const kCoopGround = "tilecontent_coop_ground";
const char* const kCoopWall = "tilecontent_coop_wall";
const char* const kCoopRoof = "tilecontent_coop_roof";
const char* const kCoopDoor = "tilecontent_coop_door";
const char* const kEgg = "tool_egg";
const char* const kSeedling = "tool_seedling";
const char* const kFishingSpot = "tool_fishingspot";

// The critical progress bar, over the corner tile of its content.
const char* const kBarSkeleton = "misc_criticalprogress.skeleton";
const char* const kBarBone = "fill";
const char* const kBarAnimation = "progress";
const float kBarAnimationSeconds = 1.0f;
const float kBarHalfLength = 1.5f;
const float kBarHeight = 3.2f;
const float kBarHalfThickness = 0.12f;
/// The empty bar: scaled to nothing would leave its end faces without normals.
const float kBarEmptyScale = 0.01f;

/// A flat slab lying on the ground, centred at (x, z).
Box groundSlab(float x, float z, float hx, float hz, float thickness = 0.02f)
{
    return staticBox(x, thickness, z, hx, thickness, hz);
}

/// A thin dark slab just above the ground under a model.
MeshPlan shadowOf(float x, float z, float hx, float hz)
{
    return {"", {{kShadow, {groundSlab(x, z, hx, hz, 0.005f)}}}};
}

/// Four sticks at the corners of a rectangle of half sizes (hx, hz) with a string between them.
MeshPlan stakedOut(float hx, float hz)
{
    const float height = 0.8f;
    const float stringHeight = 0.65f;
    std::vector<Box> sticks;
    for (float x : {-hx, hx})
        for (float z : {-hz, hz})
            sticks.push_back(staticBox(x, height * 0.5f, z, 0.04f, height * 0.5f, 0.04f));
    const std::vector<Box> strings = {
        staticBox(0, stringHeight, -hz, hx, 0.01f, 0.01f), staticBox(0, stringHeight, hz, hx, 0.01f, 0.01f),
        staticBox(-hx, stringHeight, 0, 0.01f, 0.01f, hz), staticBox(hx, stringHeight, 0, 0.01f, 0.01f, hz)};
    return {"", {{kStick, sticks}, {kString, strings}}};
}

// ---------------------------------------------------------------- plan icon and markers

MeshPlan constructionMesh()
{
    // One part only: the plan tool gives it the material of the planned kind.
    return {"",
            {{std::string(kConstructionPrefix) + "empty",
              {groundSlab(0, 0, kConstructionHalfSize, kConstructionHalfSize, 0.03f)}}}};
}

MeshPlan selectionMesh()
{
    // A frame along the edges of the tile.
    const float edge = kHalfTile - 0.1f;
    const float w = 0.08f;
    return {"",
            {{kSelection,
              {staticBox(0, 0.05f, -edge, kHalfTile, 0.03f, w), staticBox(0, 0.05f, edge, kHalfTile, 0.03f, w),
               staticBox(-edge, 0.05f, 0, w, 0.03f, kHalfTile), staticBox(edge, 0.05f, 0, w, 0.03f, kHalfTile)}}}};
}

// ---------------------------------------------------------------- fields

MeshPlan fieldGroundMesh()
{
    return {"", {{kFieldGround, {groundSlab(0, 0, kHalfFieldLength, kHalfTile)}}}};
}

/// The three furrows along the field, where its rows lie.
MeshPlan fieldRowsMesh()
{
    std::vector<Box> rows;
    for (float z : {-1.8f, 0.0f, 1.8f})
        rows.push_back(groundSlab(0, z, 6.3f, 0.55f, 0.05f));
    return {"", {{kFieldRows, rows}}};
}

/// One block of turned earth in a row.
MeshPlan fieldRowMesh()
{
    return {"", {{kTilth, {groundSlab(0, 0, 0.55f, 0.6f, 0.07f)}}}};
}

// ---------------------------------------------------------------- patches

MeshPlan patchSlotsMesh()
{
    // The ground of the patch, crossed by paths between its four quarters.
    return {"",
            {{kPatchGround, {groundSlab(0, 0, 2.9f, 2.9f)}},
             {kPatchPath, {groundSlab(0, 0, 2.9f, 0.2f, 0.03f), groundSlab(0, 0, 0.2f, 2.9f, 0.03f)}}}};
}

/** The bed of one quarter: a raised strip of soil. A slot covers 0 to 3
    along x and z of its node, which is turned by its index times a quarter
    turn about y, so slot 0 (a 0, b 0) lies at +x +z of the patch, slot 1
    (1, 0) at +x -z, slot 2 (1, 1) at -x -z and slot 3 (0, 1) at -x +z. */
MeshPlan patchBedMesh(int a, int b)
{
    const float x = b ? -1.5f : 1.5f;
    const float z = a ? -1.5f : 1.5f;
    return {"", {{kPatchBed, {groundSlab(x, z, 1.2f, 1.2f, 0.08f)}}}};
}

/// A tuft of weed: a few blades, more of them the higher the look.
MeshPlan patchWeedMesh(int look)
{
    std::vector<Box> blades;
    for (int i = 0; i <= look % 3 + 1; ++i)
    {
        const float offset = 0.04f * static_cast<float>(i) - 0.05f;
        const float height = 0.1f + 0.03f * static_cast<float>((i + look) % 4);
        blades.push_back(staticBox(offset, height, offset * (look % 2 ? 1.0f : -1.0f), 0.015f, height, 0.015f));
    }
    return {"", {{kWeed, blades}}};
}

// ---------------------------------------------------------------- orchards

/// The dug pit, shown at a fifth of its size when the dig starts and growing with it.
MeshPlan orchardBuildMesh()
{
    return {"", {{kDirt, {groundSlab(0, 0, 1.2f, 1.2f, 0.03f), groundSlab(0, 0, 0.8f, 0.8f, 0.05f)}}}};
}

/// The heap of dug earth beside the digger: one step higher at each level.
MeshPlan dirtPileMesh(int level)
{
    std::vector<Box> heap;
    for (int step = 0; step < level; ++step)
    {
        const float half = 0.45f - 0.07f * static_cast<float>(step);
        heap.push_back(staticBox(0, 0.06f * static_cast<float>(step) + 0.03f, 0, half, 0.03f, half));
    }
    return {"", {{kDirt, heap}}};
}

// ---------------------------------------------------------------- corral fences

// A fence part hangs on a node at the tile's centre, turned for its side:
// a pole stands at the tile's corner (3, 3) of that frame, a plank runs
// along the side at z 3.
const float kPoleHeight = 1.2f;

MeshPlan fencePoleMesh()
{
    return {"",
            {{kFenceWood, {staticBox(kHalfTile, kPoleHeight * 0.5f, kHalfTile, 0.08f, kPoleHeight * 0.5f, 0.08f)}}}};
}

MeshPlan fencePoleShadowMesh()
{
    return shadowOf(kHalfTile + 0.1f, kHalfTile + 0.1f, 0.15f, 0.15f);
}

/// The planks between two poles; level 5 is the finished side, lower levels show it half nailed.
MeshPlan fenceEdgeMesh(int level)
{
    const float span = (kHalfTile - 0.1f) * static_cast<float>(level) / static_cast<float>(kBuildLevels);
    const float x = -(kHalfTile - 0.1f) + span;
    std::vector<Box> planks = {staticBox(x, 0.45f, kHalfTile, span, 0.06f, 0.03f)};
    if (level >= 3)
        planks.push_back(staticBox(x, 0.9f, kHalfTile, span, 0.06f, 0.03f));
    return {"", {{kFenceWood, planks}}};
}

MeshPlan fenceEdgeShadowMesh()
{
    return shadowOf(0, kHalfTile + 0.15f, kHalfTile, 0.1f);
}

/// A hay trough on its node, along its x axis.
MeshPlan fenceMangerMesh()
{
    return {"",
            {{kFenceWood,
              {staticBox(0, 0.25f, 0, 0.8f, 0.03f, 0.3f), staticBox(0, 0.4f, -0.28f, 0.8f, 0.15f, 0.02f),
               staticBox(0, 0.4f, 0.28f, 0.8f, 0.15f, 0.02f), staticBox(-0.7f, 0.12f, 0, 0.04f, 0.12f, 0.25f),
               staticBox(0.7f, 0.12f, 0, 0.04f, 0.12f, 0.25f)}},
             {kManger, {staticBox(0, 0.4f, 0, 0.75f, 0.1f, 0.24f)}}}};
}

MeshPlan fenceMangerShadowMesh()
{
    return shadowOf(0.1f, 0.1f, 0.9f, 0.4f);
}

/// The gate between two tiles, hanging from its hinge at the node and closing along -x.
MeshPlan fenceDoorsMesh()
{
    const float width = 1.72f;
    return {
        "",
        {{kFenceWood,
          {staticBox(-width * 0.5f, 0.45f, 0, width * 0.5f, 0.06f, 0.03f),
           staticBox(-width * 0.5f, 0.9f, 0, width * 0.5f, 0.06f, 0.03f),
           staticBox(-0.05f, 0.6f, 0, 0.05f, 0.6f, 0.04f), staticBox(-width + 0.05f, 0.6f, 0, 0.05f, 0.6f, 0.04f)}}}};
}

// ---------------------------------------------------------------- coops

// The hen house stands on stilts in the corner toward +x -z, its door
// (hung by the game at (1.66, 1.25, 0.96)) in the wall toward +z.
const float kCoopX = 1.7f;
const float kCoopZ = -0.4f;
const float kCoopHalfX = 0.9f;
const float kCoopHalfZ = 1.25f;
const float kCoopFloor = 0.9f;
const float kCoopWallTop = 2.0f;

MeshPlan coopGroundMesh()
{
    // The yard: trodden straw over the tile, a low fence around it.
    const float edge = kHalfTile - 0.15f;
    return {"",
            {{kCoopGround, {groundSlab(0, 0, 2.9f, 2.9f)}},
             {kFenceWood,
              {staticBox(0, 0.3f, -edge, edge, 0.04f, 0.03f), staticBox(0, 0.3f, edge, edge, 0.04f, 0.03f),
               staticBox(-edge, 0.3f, 0, 0.03f, 0.04f, edge), staticBox(edge, 0.3f, 0, 0.03f, 0.04f, edge)}}}};
}

/** The hen house at a stage of its building: stilts, floor, corner posts,
    the walls in two courses, the roof's rafters and at last the roof. */
MeshPlan coopStageMesh(int stage)
{
    std::vector<Box> wood;
    std::vector<Box> walls;
    std::vector<Box> roof;
    const float hx = kCoopHalfX;
    const float hz = kCoopHalfZ;
    for (float x : {-hx, hx})
        for (float z : {-hz, hz})
            wood.push_back(
                staticBox(kCoopX + x * 0.9f, kCoopFloor * 0.5f, kCoopZ + z * 0.9f, 0.06f, kCoopFloor * 0.5f, 0.06f));
    if (stage >= 2)
        wood.push_back(staticBox(kCoopX, kCoopFloor, kCoopZ, hx, 0.04f, hz));
    if (stage >= 3)
        for (float x : {-hx, hx})
            for (float z : {-hz, hz})
                wood.push_back(staticBox(kCoopX + x, (kCoopFloor + kCoopWallTop) * 0.5f, kCoopZ + z, 0.05f,
                                         (kCoopWallTop - kCoopFloor) * 0.5f, 0.05f));
    if (stage >= 4)
    {
        const float top = stage >= 5 ? kCoopWallTop : (kCoopFloor + kCoopWallTop) * 0.5f;
        const float y = (kCoopFloor + top) * 0.5f;
        const float h = (top - kCoopFloor) * 0.5f;
        walls.push_back(staticBox(kCoopX - hx, y, kCoopZ, 0.03f, h, hz));
        walls.push_back(staticBox(kCoopX + hx, y, kCoopZ, 0.03f, h, hz));
        walls.push_back(staticBox(kCoopX, y, kCoopZ - hz, hx, h, 0.03f));
        walls.push_back(staticBox(kCoopX, y, kCoopZ + hz, hx, h, 0.03f));
    }
    if (stage >= 6)
        for (float z : {-hz, 0.0f, hz})
            wood.push_back(staticBox(kCoopX, kCoopWallTop + 0.2f, kCoopZ + z, hx + 0.1f, 0.04f, 0.04f));
    if (stage >= 7)
    {
        roof.push_back(staticBox(kCoopX, kCoopWallTop + 0.25f, kCoopZ, hx + 0.2f, 0.06f, hz + 0.2f));
        roof.push_back(staticBox(kCoopX, kCoopWallTop + 0.45f, kCoopZ, hx * 0.6f, 0.14f, hz + 0.2f));
    }
    MeshPlan plan{"", {{kFenceWood, wood}}};
    if (!walls.empty())
        plan.subMeshes.push_back({kCoopWall, walls});
    if (!roof.empty())
        plan.subMeshes.push_back({kCoopRoof, roof});
    return plan;
}

MeshPlan coopStageShadowMesh(int stage)
{
    // The house's shadow grows with its walls and roof, within the yard.
    const float grow = 0.03f * static_cast<float>(stage);
    return shadowOf(kCoopX, kCoopZ + 0.2f, kCoopHalfX + grow, kCoopHalfZ + grow);
}

/// The door panel, hanging from its hinge at the node.
MeshPlan coopDoorMesh()
{
    return {"", {{kCoopDoor, {staticBox(0.25f, 0, 0, 0.25f, 0.3f, 0.025f)}}}};
}

// ---------------------------------------------------------------- tools

MeshPlan eggMesh()
{
    return {"",
            {{kEgg, {staticBox(0, 0.05f, 0, 0.035f, 0.05f, 0.035f), staticBox(0, 0.05f, 0, 0.045f, 0.03f, 0.045f)}}}};
}

MeshPlan seedlingMesh()
{
    return {"",
            {{kSeedling,
              {staticBox(0, 0.08f, 0, 0.01f, 0.08f, 0.01f), staticBox(0.04f, 0.15f, 0, 0.04f, 0.01f, 0.02f),
               staticBox(-0.04f, 0.13f, 0, 0.04f, 0.01f, 0.02f)}}}};
}

/// The little landing stage a fisher stands on.
MeshPlan fishingSpotMesh()
{
    return {"",
            {{kFishingSpot,
              {staticBox(0, 0.1f, 0, 0.5f, 0.04f, 0.4f), staticBox(0.45f, 0.05f, 0.35f, 0.04f, 0.1f, 0.04f),
               staticBox(-0.45f, 0.05f, 0.35f, 0.04f, 0.1f, 0.04f)}}}};
}

// ---------------------------------------------------------------- materials

/// A plan icon's material: the darken pass first, then the main pass.
void writePlanMaterial(std::ostringstream& text, const PlanLook& look)
{
    const float r = look.colour.r / 255.0f;
    const float g = look.colour.g / 255.0f;
    const float b = look.colour.b / 255.0f;
    const float a = look.colour.a / 255.0f;
    text << "material " << kConstructionPrefix << look.kind << "\n{\n    technique\n    {\n"
         << "        pass darken\n        {\n"
         << "            ambient 0 0 0\n"
         << "            diffuse " << r << ' ' << g << ' ' << b << ' ' << look.darkenAlpha << "\n"
         << "            scene_blend zero one_minus_src_alpha\n"
         << "            depth_write off\n"
         << "        }\n"
         << "        pass main\n        {\n"
         << "            ambient 0 0 0\n"
         << "            diffuse " << r << ' ' << g << ' ' << b << ' ' << a << "\n"
         << "            scene_blend alpha_blend\n"
         << "            depth_write off\n"
         << "        }\n    }\n}\n\n";
}

/// A material that glows in its colour whatever the light: the bar and the selection stand out.
void writeGlowMaterial(std::ostringstream& text, const char* name, const Colour& colour)
{
    text << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
         << "            ambient 0 0 0\n            diffuse 0 0 0\n"
         << "            emissive " << colour.r / 255.0f << ' ' << colour.g / 255.0f << ' ' << colour.b / 255.0f
         << "\n        }\n    }\n}\n\n";
}

/// A see-through dark material: shadows darken the ground under them instead of covering it.
void writeShadowMaterial(std::ostringstream& text, const char* name, float opacity)
{
    text << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
         << "            ambient 0 0 0\n            diffuse 0 0 0 " << opacity << "\n"
         << "            scene_blend alpha_blend\n            depth_write off\n"
         << "        }\n    }\n}\n\n";
}

} // namespace

MeshPlan criticalProgressMesh()
{
    // The bar's full length, bound to the bone at its left end that the animation stretches.
    return {kBarSkeleton,
            {{kBarNormal,
              {{Ogre::Vector3(0, kBarHeight, 0), Ogre::Vector3(kBarHalfLength, kBarHalfThickness, 0.08f), kBarBone}}}}};
}

SkeletonPlan criticalProgressSkeleton()
{
    const Ogre::Vector3 left(-kBarHalfLength, kBarHeight, 0);
    const Ogre::Vector3 none = Ogre::Vector3::ZERO;
    AnimationPlan fill{kBarAnimation,
                       kBarAnimationSeconds,
                       {{kBarBone,
                         {{0.0f, Ogre::Vector3::UNIT_Y, 0.0f, none, Ogre::Vector3(kBarEmptyScale, 1.0f, 1.0f)},
                          {kBarAnimationSeconds, Ogre::Vector3::UNIT_Y, 0.0f, none, Ogre::Vector3::UNIT_SCALE}}}}};
    return {{{kBarBone, "", left}}, {fill}};
}

MeshPlan criticalProgressBackground(int rounds)
{
    // A thin plate behind the bar (the bar stands out of it on both sides),
    // framed, with a divider between the rounds.
    const float frame = 0.05f;
    const float outer = kBarHalfLength + frame;
    const float top = kBarHalfThickness + frame;
    std::vector<Box> frameBoxes = {
        staticBox(0, kBarHeight + top, 0, outer, frame, 0.1f), staticBox(0, kBarHeight - top, 0, outer, frame, 0.1f),
        staticBox(-outer, kBarHeight, 0, frame, top, 0.1f), staticBox(outer, kBarHeight, 0, frame, top, 0.1f)};
    for (int i = 1; i < rounds; ++i)
    {
        const float x = -kBarHalfLength + 2.0f * kBarHalfLength * static_cast<float>(i) / static_cast<float>(rounds);
        frameBoxes.push_back(staticBox(x, kBarHeight, 0, 0.02f, kBarHalfThickness, 0.1f));
    }
    return {
        "",
        {{kBarFrame, frameBoxes}, {kBarBack, {staticBox(0, kBarHeight, 0, kBarHalfLength, kBarHalfThickness, 0.03f)}}}};
}

std::string tileContentMaterials()
{
    std::ostringstream text;
    for (const PlanLook& look : kPlanLooks)
        writePlanMaterial(text, look);
    writeGlowMaterial(text, kSelection, {250, 230, 90, 255});
    writeGlowMaterial(text, kBarNormal, {120, 210, 70, 255});
    writeGlowMaterial(text, kBarCritical, {230, 60, 40, 255});
    writeGlowMaterial(text, kBarFrame, {40, 35, 30, 255});
    writeGlowMaterial(text, kBarBack, {90, 85, 80, 255});
    writeShadowMaterial(text, kShadow, 0.45f);
    const std::vector<MaterialPlan> flat = {
        {kStick, {150, 110, 60, 255}, ""},       {kString, {240, 240, 230, 255}, ""},
        {kFieldGround, {140, 105, 65, 255}, ""}, {kFieldRows, {110, 80, 50, 255}, ""},
        {kTilth, {95, 65, 40, 255}, ""},         {kDirt, {105, 75, 45, 255}, ""},
        {kPatchGround, {125, 95, 60, 255}, ""},  {kPatchPath, {175, 160, 130, 255}, ""},
        {kPatchBed, {85, 60, 40, 255}, ""},      {kWeed, {80, 150, 50, 255}, ""},
        {kFenceWood, {135, 95, 55, 255}, ""},    {kManger, {215, 195, 100, 255}, ""},
        {kCoopGround, {200, 180, 110, 255}, ""}, {kCoopWall, {190, 80, 55, 255}, ""},
        {kCoopRoof, {90, 70, 60, 255}, ""},      {kCoopDoor, {120, 80, 45, 255}, ""},
        {kEgg, {245, 240, 225, 255}, ""},        {kSeedling, {90, 170, 60, 255}, ""},
    };
    return text.str() + materialScript(flat);
}

void registerTileContentAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    auto mesh = [](std::function<MeshPlan()> make) {
        return [make](const std::string& path, const std::vector<std::string>&) {
            return writeMesh(make(), nullptr, path);
        };
    };
    auto shadow = [&](const std::string& base, std::function<MeshPlan()> make) {
        assets[base + "_shadow.mesh"] = mesh(make);
    };

    assets["tilecontent_construction.mesh"] = mesh(constructionMesh);
    assets["misc_tcselection.mesh"] = mesh(selectionMesh);
    assets["misc_criticalprogress.mesh"] = [](const std::string& path, const std::vector<std::string>&) {
        const SkeletonPlan bones = criticalProgressSkeleton();
        return writeMesh(criticalProgressMesh(), &bones, path);
    };
    assets[kBarSkeleton] = [](const std::string& path, const std::vector<std::string>&) {
        return writeSkeleton(criticalProgressSkeleton(), path);
    };
    for (int rounds : {1, 2})
        assets["misc_criticalprogress_multiple" + std::to_string(rounds) + ".mesh"] =
            mesh([rounds] { return criticalProgressBackground(rounds); });

    assets["tilecontent_field_2tiles.mesh"] = mesh(fieldGroundMesh);
    assets["tilecontent_field_2tiles_rows.mesh"] = mesh(fieldRowsMesh);
    assets["tilecontent_field_2tiles_sticks.mesh"] = mesh([] { return stakedOut(kHalfFieldLength - 0.2f, 2.8f); });
    assets["tilecontent_field_row.mesh"] = mesh(fieldRowMesh);

    assets["tilecontent_patch_sticks.mesh"] = mesh([] { return stakedOut(2.8f, 2.8f); });
    assets["tilecontent_patch_4slots.mesh"] = mesh(patchSlotsMesh);
    for (int a : {0, 1})
        for (int b : {0, 1})
            assets["tilecontent_patch_build" + std::to_string(a) + std::to_string(b) + ".mesh"] =
                mesh([a, b] { return patchBedMesh(a, b); });
    for (int look = 1; look <= kPatchWeeds; ++look)
        assets["tilecontent_patch_weed_" + std::to_string(look) + ".mesh"] =
            mesh([look] { return patchWeedMesh(look); });

    assets["tilecontent_orchard_sticks.mesh"] = mesh([] { return stakedOut(2.8f, 2.8f); });
    assets["tilecontent_orchard_build.mesh"] = mesh(orchardBuildMesh);
    for (int level = 1; level <= kBuildLevels; ++level)
        assets["tilecontent_orchard_dirtpile" + std::to_string(level) + ".mesh"] =
            mesh([level] { return dirtPileMesh(level); });

    assets["tilecontent_fence_pole.mesh"] = mesh(fencePoleMesh);
    shadow("tilecontent_fence_pole", fencePoleShadowMesh);
    for (int level = 1; level <= kBuildLevels; ++level)
        assets["tilecontent_fence_edge" + std::to_string(level) + ".mesh"] =
            mesh([level] { return fenceEdgeMesh(level); });
    shadow("tilecontent_fence_edge", fenceEdgeShadowMesh);
    assets["tilecontent_fence_manger.mesh"] = mesh(fenceMangerMesh);
    shadow("tilecontent_fence_manger", fenceMangerShadowMesh);
    assets["tilecontent_fence_doors.mesh"] = mesh(fenceDoorsMesh);

    assets["tilecontent_coop_ground.mesh"] = mesh(coopGroundMesh);
    for (int stage = 1; stage <= kCoopStages; ++stage)
    {
        const std::string base = "tilecontent_coop_build" + std::to_string(stage);
        assets[base + ".mesh"] = mesh([stage] { return coopStageMesh(stage); });
        shadow(base, [stage] { return coopStageShadowMesh(stage); });
    }
    assets["tilecontent_coop_door.mesh"] = mesh(coopDoorMesh);

    assets["tool_egg.mesh"] = mesh(eggMesh);
    assets["tool_seedling.mesh"] = mesh(seedlingMesh);
    shadow("tool_seedling", [] { return shadowOf(0.02f, 0.02f, 0.08f, 0.05f); });
    assets["tool_fishingspot.mesh"] = mesh(fishingSpotMesh);
    shadow("tool_fishingspot", [] { return shadowOf(0.1f, 0.1f, 0.55f, 0.45f); });

    assets["tilecontent.material"] = [](const std::string& path, const std::vector<std::string>&) {
        return writeText(tileContentMaterials(), path);
    };
    // The fishing spot lights up under the pointer: the highlight goes beside a main pass that programs draw. A
    // script of its own, as programs are read after the plan tool's colours, which the interface reads first.
    assets["tool_fishingspot.material"] = [](const std::string& path, const std::vector<std::string>&) {
        return writeText(materialScript({{kFishingSpot, {160, 120, 75, 255}, ""}}, figurePrograms()), path);
    };
}

} // namespace AssetGen
