/*
 * Builds the food plate, the eating table and the cradle as plain values: lists of boxes, a
 * two-bone skeleton, scene text and flat colours. Nothing is written to disk here; the plans have
 * the types that MeshKit's write functions take. The parts meet through names and heights: the
 * scene text refers to mesh files, the baby's boxes name bones of its skeleton, and boxes name
 * materials from the list at the end. Each function builds its result afresh from the constants,
 * so the order of calls does not matter.
 */
#include "tools/assetgen/MealProps.h"

#include <OgreMath.h>

#include <sstream>

namespace AssetGen
{

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source.
const char* const kCradleBabySkeleton = "character_cradlebaby.skeleton";

namespace
{
using Ogre::Vector3;

const float kTableTop = 0.75f; ///< the plate stands on the table's top, which is the model's origin height
// Half the side of a square, since the plate is a box: 0.16 gives a plate 0.32 wide.
const float kPlateRadius = 0.16f;
// With portions of half width 0.05, each covers 0.02 to 0.12 from the middle, so neighbours stay
// 0.04 apart and all four stay inside the plate's 0.16.
const float kMealOffset = 0.07f; ///< each portion's distance from the plate's middle, along both axes
const float kSteamSeconds = 2.0f;
const float kRockDegrees = 12.0f;
// One full swing to both sides and back. The start takes a quarter of it (0.4 s) and the end half
// of it (0.8 s).
const float kRockSeconds = 1.6f;
// The middle of the basket's floor board, which is 0.04 thick, so things lying in the basket start
// at 0.47.
const float kCradleHeight = 0.45f;

/// The four portions on their slot nodes, below a node that bobs while the meal steams.
std::string mealNodes(float plateTop)
{
    // plateTop is measured from the parent node, not from the ground. The first and last keys are
    // equal, so the looping bob has no jump where it wraps; the middle key lifts all four portions
    // by 0.01 together, as they are children of this node.
    std::ostringstream text;
    text << "      <node name=\"meals\">\n"
         << "        <position x=\"0\" y=\"" << plateTop << "\" z=\"0\"/>\n"
         << "        <animations>\n"
         << "          <animation name=\"steam\" length=\"" << kSteamSeconds << "\" loop=\"true\" enable=\"false\">\n"
         << "            <keyframe time=\"0\"><translation x=\"0\" y=\"0\" z=\"0\"/></keyframe>\n"
         << "            <keyframe time=\"" << kSteamSeconds * 0.5f
         << "\"><translation x=\"0\" y=\"0.01\" z=\"0\"/></keyframe>\n"
         << "            <keyframe time=\"" << kSteamSeconds << "\"><translation x=\"0\" y=\"0\" z=\"0\"/></keyframe>\n"
         << "          </animation>\n"
         << "        </animations>\n";
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}; // seats 0 to 3 of the table
    // Slots are numbered from 1 in the node and entity names but from 0 in the corner table: slot
    // 1 takes corner {-1, 1} and lands at x -0.07, z 0.07.
    for (int slot = 1; slot <= 4; ++slot)
    {
        text << "        <node name=\"slot" << slot << "\">\n"
             << "          <position x=\"" << corners[slot - 1][0] * kMealOffset << "\" y=\"0\" z=\""
             << corners[slot - 1][1] * kMealOffset << "\"/>\n"
             << "          <entity name=\"meal" << slot << "\" meshFile=\"misc_foodplate_meal.mesh\"/>\n"
             << "        </node>\n";
    }
    text << "      </node>\n";
    return text.str();
}

// Expects complete node elements, each ending in a line break, and adds only the enclosing scene
// and nodes elements.
std::string modelText(const std::string& nodes)
{
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n" + nodes + "  </nodes>\n</scene>\n";
}

/// A key frame turning the node about its length (z) by the degrees.
std::string rockKey(float time, float degrees)
{
    // The quaternion holds half the angle: 12 degrees about z gives qw = cos 6° ≈ 0.9945 and qz =
    // sin 6° ≈ 0.1045, with qx and qy at 0.
    const Ogre::Quaternion turn(Ogre::Degree(degrees), Vector3::UNIT_Z);
    std::ostringstream text;
    text << "          <keyframe time=\"" << time << "\"><rotation qw=\"" << turn.w << "\" qx=\"" << turn.x
         << "\" qy=\"" << turn.y << "\" qz=\"" << turn.z << "\"/></keyframe>\n";
    return text.str();
}

// The animation's length is the time of the last key, so the keys must be in time order and the
// list must not be empty.
std::string rockAnimation(const std::string& name, bool loop, const std::vector<std::pair<float, float>>& keys)
{
    std::ostringstream text;
    text << "        <animation name=\"" << name << "\" length=\"" << keys.back().first << "\" loop=\""
         << (loop ? "true" : "false") << "\" enable=\"false\">\n";
    for (const auto& key : keys)
        text << rockKey(key.first, key.second);
    text << "        </animation>\n";
    return text.str();
}

/// The cradle's basket on two rockers; the baby lies in it.
std::vector<Box> cradleBoxes()
{
    // In order: the floor, the two sides, the two ends, four legs and two rockers. The legs reach
    // from 0 to 0.45, up to the middle of the floor board. The bone names stay empty because the
    // cradle swings as a whole through its scene node, not through a skeleton.
    return {{Vector3(0, kCradleHeight, 0), Vector3(0.3f, 0.02f, 0.5f), ""},
            {Vector3(-0.3f, kCradleHeight + 0.12f, 0), Vector3(0.02f, 0.12f, 0.5f), ""},
            {Vector3(0.3f, kCradleHeight + 0.12f, 0), Vector3(0.02f, 0.12f, 0.5f), ""},
            {Vector3(0, kCradleHeight + 0.15f, -0.5f), Vector3(0.3f, 0.15f, 0.02f), ""},
            {Vector3(0, kCradleHeight + 0.15f, 0.5f), Vector3(0.3f, 0.15f, 0.02f), ""},
            {Vector3(-0.22f, kCradleHeight * 0.5f, -0.4f), Vector3(0.03f, kCradleHeight * 0.5f, 0.03f), ""},
            {Vector3(0.22f, kCradleHeight * 0.5f, -0.4f), Vector3(0.03f, kCradleHeight * 0.5f, 0.03f), ""},
            {Vector3(-0.22f, kCradleHeight * 0.5f, 0.4f), Vector3(0.03f, kCradleHeight * 0.5f, 0.03f), ""},
            {Vector3(0.22f, kCradleHeight * 0.5f, 0.4f), Vector3(0.03f, kCradleHeight * 0.5f, 0.03f), ""},
            {Vector3(0, 0.03f, -0.4f), Vector3(0.35f, 0.03f, 0.04f), ""},
            {Vector3(0, 0.03f, 0.4f), Vector3(0.35f, 0.03f, 0.04f), ""}};
}
} // namespace

MeshPlan foodPlateMesh()
{
    // The box reaches from 0 to 0.02; foodPlateModel passes that top to mealNodes, so both must
    // change together.
    return {"", {{"misc_foodplate_plate", {{Vector3(0, 0.01f, 0), Vector3(kPlateRadius, 0.01f, kPlateRadius), ""}}}}};
}

MeshPlan foodPlateMealMesh()
{
    // Centre and half height are both 0.025, so the portion's base is at 0 and it stands on its
    // slot node.
    return {"", {{"BaseWhite", {{Vector3(0, 0.025f, 0), Vector3(0.05f, 0.025f, 0.05f), ""}}}}};
}

MeshPlan foodPlateStackMesh()
{
    SubMeshPlan plates{"misc_foodplate_plate", {}};
    // Plates are 0.02 thick and 0.025 apart, which leaves gaps of 0.005. The top plate's centre is
    // at 0.085 and its upper face at 0.095, just under the 0.1 that foodPlateStackModel gives its
    // portions.
    for (int i = 0; i < 4; ++i)
        plates.boxes.push_back({Vector3(0, 0.01f + 0.025f * i, 0), Vector3(kPlateRadius, 0.01f, kPlateRadius), ""});
    return {"", {plates}};
}

std::string foodPlateModel()
{
    std::ostringstream nodes;
    // The portions are nested in the plate's node, so heights add up: 0.75 for the plate plus 0.02
    // puts them at 0.77.
    nodes << "    <node name=\"plate\">\n"
          << "      <position x=\"0\" y=\"" << kTableTop << "\" z=\"0\"/>\n"
          << "      <entity name=\"plate\" meshFile=\"misc_foodplate_plate.mesh\" castShadows=\"false\"/>\n"
          << mealNodes(0.02f) << "    </node>\n";
    return modelText(nodes.str());
}

std::string foodPlateStackModel()
{
    std::ostringstream nodes;
    // The node has no position of its own, so the model's origin is the underside of the lowest
    // plate.
    nodes << "    <node name=\"stack\">\n"
          << "      <entity name=\"stack\" meshFile=\"misc_foodplate_stackplates.mesh\" castShadows=\"false\"/>\n"
          << mealNodes(0.1f) << "    </node>\n";
    return modelText(nodes.str());
}

MeshPlan foodPlateTableMesh()
{
    // The slab spans 0.69 to 0.75, so its upper face is exactly kTableTop. The legs below are 0.69
    // high and end at its underside.
    SubMeshPlan table{"misc_foodplate_table", {{Vector3(0, kTableTop - 0.03f, 0), Vector3(0.8f, 0.03f, 0.5f), ""}}};
    for (float x : {-0.7f, 0.7f})
        for (float z : {-0.4f, 0.4f})
            table.boxes.push_back(
                {Vector3(x, (kTableTop - 0.06f) * 0.5f, z), Vector3(0.04f, (kTableTop - 0.06f) * 0.5f, 0.04f), ""});
    // The benches along both long sides, where the four seats are.
    SubMeshPlan benches{"misc_foodplate_table", {}};
    // Each bench covers 0.65 to 0.95 from the middle, clear of the table's edge at 0.5, with its
    // seat at 0.45.
    for (float z : {-0.8f, 0.8f})
        benches.boxes.push_back({Vector3(0, 0.42f, z), Vector3(0.9f, 0.03f, 0.15f), ""});
    return {"", {table, benches}};
}

MeshPlan foodPlateTableShadowMesh()
{
    // A thin slab from 0.008 to 0.012, raised a little so that it does not coincide with ground at
    // height 0. Its material has alpha 90, so it is blended.
    return {"", {{"misc_foodplate_shadow", {{Vector3(0, 0.01f, 0), Vector3(1.0f, 0.002f, 1.0f), ""}}}}};
}

MeshPlan cradleMesh()
{
    return {"", {{"misc_cradle_wood", cradleBoxes()}}};
}

MeshPlan cradleEmptyMesh()
{
    // The cloth spans 0.47 to 0.51, resting on the floor board, and is 0.01 narrower than the
    // basket's inside on every side.
    return {"",
            {{"misc_cradle_wood", cradleBoxes()},
             {"misc_cradle_cloth", {{Vector3(0, kCradleHeight + 0.04f, 0), Vector3(0.27f, 0.02f, 0.47f), ""}}}}};
}

MeshPlan cradleBabyMesh()
{
    MeshPlan mesh;
    mesh.skeleton = kCradleBabySkeleton;
    // The bone names must match those in cradleBabySkeleton letter for letter, as the handles are
    // looked up by name when the mesh is written.
    mesh.subMeshes.push_back({"character_baby1_body1",
                              {{Vector3(0, 0.07f, 0), Vector3(0.1f, 0.07f, 0.2f), "Baby Body"},
                               {Vector3(0, 0.09f, 0.25f), Vector3(0.07f, 0.07f, 0.07f), "Baby Head"}}});
    mesh.subMeshes.push_back(
        {"character_baby1_body2", {{Vector3(0, 0.04f, -0.05f), Vector3(0.12f, 0.05f, 0.18f), "Baby Body"}}});
    return mesh;
}

SkeletonPlan cradleBabySkeleton()
{
    SkeletonPlan skeleton;
    // The body comes first because buildSkeleton looks up a parent among the bones already made.
    // The body sits at zero, so the head's offset is also its place in the model: a pivot at z
    // 0.2, near the inner end of the head box (0.18 to 0.32).
    skeleton.bones.push_back({"Baby Body", "", Vector3::ZERO});
    skeleton.bones.push_back({"Baby Head", "Baby Body", Vector3(0, 0.09f, 0.2f)});
    // Crying tosses the head; asleep, the bundle breathes.
    skeleton.animations.push_back({"cry1",
                                   0.6f,
                                   {{"Baby Head",
                                     {{0.0f, Vector3::UNIT_Y, -15.0f, Vector3::ZERO},
                                      {0.3f, Vector3::UNIT_Y, 15.0f, Vector3(0, 0.01f, 0)},
                                      {0.6f, Vector3::UNIT_Y, -15.0f, Vector3::ZERO}}}}});
    // The turn stays at zero and only the shift of 0.008 moves; the head rises too, as a child of
    // the body. Equal first and last keys let the animation repeat without a jump.
    skeleton.animations.push_back({"idle1",
                                   3.0f,
                                   {{"Baby Body",
                                     {{0.0f, Vector3::UNIT_X, 0.0f, Vector3::ZERO},
                                      {1.5f, Vector3::UNIT_X, 0.0f, Vector3(0, 0.008f, 0)},
                                      {3.0f, Vector3::UNIT_X, 0.0f, Vector3::ZERO}}}}});
    return skeleton;
}

std::string cradleModel()
{
    std::ostringstream nodes;
    // The three animations join at +12 degrees: the start ends there, the rocking begins and ends
    // there, and the end sets out from there, swinging over to -6 before it rests at 0. The change
    // to the end is smooth only when the rocking has completed a cycle, at multiples of 1.6 s. The
    // baby's node is a child of the cradle's, so it swings along.
    nodes << "    <node name=\"cradle\">\n"
          << "      <animations>\n"
          << rockAnimation("cradle_start", false, {{0.0f, 0.0f}, {kRockSeconds * 0.25f, kRockDegrees}})
          << rockAnimation("cradle_rock", true,
                           {{0.0f, kRockDegrees}, {kRockSeconds * 0.5f, -kRockDegrees}, {kRockSeconds, kRockDegrees}})
          << rockAnimation(
                 "cradle_end", false,
                 {{0.0f, kRockDegrees}, {kRockSeconds * 0.25f, -kRockDegrees * 0.5f}, {kRockSeconds * 0.5f, 0.0f}})
          << "      </animations>\n"
          << "      <entity name=\"cradle\" meshFile=\"misc_cradle.mesh\"/>\n"
          << "      <node name=\"baby\">\n"
          << "        <position x=\"0\" y=\"" << kCradleHeight + 0.02f << "\" z=\"-0.05\"/>\n"
          << "        <entity name=\"baby\" meshFile=\"character_cradlebaby.mesh\"/>\n"
          << "      </node>\n"
          << "    </node>\n";
    return modelText(nodes.str());
}

std::vector<MaterialPlan> mealPropMaterials()
{
    // The names must equal those in the mesh plans above. "BaseWhite" is not listed because the
    // engine's material manager creates it itself.
    return {
        {"misc_foodplate_plate", Colour{235, 235, 225, 255}, ""},
        // The meals by their popularity: plain to festive.
        {"misc_foodplate_meal1", Colour{200, 170, 110, 255}, ""},
        {"misc_foodplate_meal2", Colour{190, 120, 60, 255}, ""},
        {"misc_foodplate_meal3", Colour{170, 80, 50, 255}, ""},
        {"misc_foodplate_meal4", Colour{150, 50, 60, 255}, ""},
        {"misc_foodplate_table", Colour{150, 105, 60, 255}, ""},
        {"misc_foodplate_shadow", Colour{0, 0, 0, 90}, ""},
        {"misc_cradle_wood", Colour{170, 120, 70, 255}, ""},
        {"misc_cradle_cloth", Colour{190, 210, 235, 255}, ""},
    };
}

} // namespace AssetGen
