#include "tools/assetgen/Fields.h"

#include "tools/assetgen/ContentItems.h"
#include "tools/assetgen/MeshKit.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{

// A block of a row is 1.6 long (along x) and lies across its furrow of 1.1.
const float kBlockHalfLength = 0.75f;
const float kBlockHalfWidth = 0.5f;

const char* const kSownFresh = "tilecontent_field_sown3";
const char* const kSownExtra = "tilecontent_field_sown";
const char* const kRowPrefix = "tilecontent_field_row_";

// The crop's three parts stand one behind the other along x and fall one
// after the other as the harvester passes: front, middle, back.
const char* const kRootBone = "root";
const char* const kParts[3] = {"front", "mid", "back"};
const float kPartX[3] = {-0.5f, 0.0f, 0.5f};
const float kShakeSeconds = 1.0f;
const float kFallSeconds = 0.6f;
const float kShakeDegrees = 6.0f;
const float kFallDegrees = 80.0f;

/// How one crop looks: stalk height and thickness, ear size and colours.
struct CropLook
{
    std::string name;
    float height;
    float stalk;
    float ear;
    Colour colour;
    Colour bad;
};

/// The look of every field crop, by the item's name.
const std::vector<CropLook>& lookTable()
{
    static const std::vector<CropLook> sLooks = {
        {"wheat", 0.8f, 0.015f, 0.04f, {220, 185, 80, 255}, {150, 140, 90, 255}},
        {"barley", 0.7f, 0.015f, 0.045f, {205, 190, 120, 255}, {140, 135, 100, 255}},
        {"rye", 0.95f, 0.012f, 0.035f, {180, 160, 95, 255}, {125, 115, 85, 255}},
        {"corn", 1.4f, 0.03f, 0.07f, {120, 160, 60, 255}, {110, 110, 70, 255}},
    };
    return sLooks;
}

/// The field crops of the design rows with their looks, in the rows' order.
std::vector<CropLook> cropLooks()
{
    std::vector<CropLook> looks;
    for (const std::string& crop : contentItems().fieldCrops)
    {
        const auto look = std::find_if(lookTable().begin(), lookTable().end(),
                                       [&crop](const CropLook& candidate) { return candidate.name == crop; });
        if (look == lookTable().end())
            throw std::runtime_error("the field crop " + crop + " has no look in tools/assetgen/Fields.cpp");
        looks.push_back(*look);
    }
    return looks;
}

/// The sown ground of a block: a darker bed with seed furrows along the row or across it.
MeshPlan sownMesh(bool alongRow)
{
    std::vector<Box> boxes = {staticBox(0, 0.03f, 0, kBlockHalfLength, 0.03f, kBlockHalfWidth)};
    for (int i = -1; i <= 1; ++i)
    {
        const float offset = 0.3f * static_cast<float>(i);
        boxes.push_back(alongRow ? staticBox(0, 0.065f, offset, kBlockHalfLength, 0.01f, 0.03f)
                                 : staticBox(offset * 2.0f, 0.065f, 0, 0.03f, 0.01f, kBlockHalfWidth));
    }
    return {"", {{kSownFresh, boxes}}};
}

std::string skeletonName(const CropLook& crop)
{
    return "vegetable_" + crop.name + ".skeleton";
}

/** The crop of a block: three parts of stalks with ears, each part bound to
    its bone. A bad crop is sparse and short and stands still. */
MeshPlan cropMesh(const CropLook& crop, bool alongRow, bool bad)
{
    std::vector<Box> boxes;
    const float height = bad ? crop.height * 0.55f : crop.height;
    const int perRow = bad ? 2 : 3;
    for (int part = 0; part < 3; ++part)
    {
        const std::string bone = bad ? "" : kParts[part];
        for (int i = 0; i < perRow; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const float a = (static_cast<float>(i) - 0.5f * (perRow - 1)) * 0.12f;
                const float b = (static_cast<float>(j) - 1.0f) * 0.3f;
                const float x = kPartX[part] + (alongRow ? a : b * 0.4f);
                const float z = alongRow ? b : a * 3.0f;
                const float h = height * (0.85f + 0.05f * static_cast<float>((i + j + part) % 3));
                boxes.push_back({Ogre::Vector3(x, h * 0.5f, z), Ogre::Vector3(crop.stalk, h * 0.5f, crop.stalk), bone});
                boxes.push_back({Ogre::Vector3(x, h, z), Ogre::Vector3(crop.ear, crop.ear * 2.0f, crop.ear), bone});
            }
    }
    const std::string material = "vegetable_" + crop.name + (bad ? "_bad" : "");
    return {bad ? "" : skeletonName(crop), {{material, boxes}}};
}

/// A part fallen flat toward the walking direction (dir1 toward +x).
BoneKey fallenKey(float time, int direction)
{
    return {time, Ogre::Vector3::UNIT_Z, direction == 1 ? -kFallDegrees : kFallDegrees, Ogre::Vector3::ZERO};
}

BoneKey restKey(float time)
{
    return {time, Ogre::Vector3::UNIT_Z, 0.0f, Ogre::Vector3::ZERO};
}

/** The harvest animations "dir" + 1|2 + "-" + part + "-shake"|"-fall": the
    part shakes or falls while the parts before it lie fallen. */
SkeletonPlan cropSkeleton()
{
    SkeletonPlan skeleton;
    skeleton.bones.push_back({kRootBone, "", Ogre::Vector3::ZERO});
    for (int part = 0; part < 3; ++part)
        skeleton.bones.push_back({kParts[part], kRootBone, Ogre::Vector3(kPartX[part], 0, 0)});
    for (int direction : {1, 2})
        for (int part = 0; part < 3; ++part)
            for (bool fall : {false, true})
            {
                const float length = fall ? kFallSeconds : kShakeSeconds;
                AnimationPlan animation{
                    "dir" + std::to_string(direction) + "-" + kParts[part] + (fall ? "-fall" : "-shake"), length, {}};
                for (int before = 0; before < part; ++before)
                    animation.tracks.push_back(
                        {kParts[before], {fallenKey(0, direction), fallenKey(length, direction)}});
                BoneTrack moving{kParts[part], {}};
                if (fall)
                    moving.keys = {restKey(0), fallenKey(length, direction)};
                else
                    moving.keys = {restKey(0),
                                   {length * 0.25f, Ogre::Vector3::UNIT_Z, kShakeDegrees, Ogre::Vector3::ZERO},
                                   {length * 0.75f, Ogre::Vector3::UNIT_Z, -kShakeDegrees, Ogre::Vector3::ZERO},
                                   restKey(length)};
                animation.tracks.push_back(moving);
                skeleton.animations.push_back(animation);
            }
    return skeleton;
}

/// The furrows' colour by fitness: pale and dry at 0, dark and rich at the top.
Colour rowColour(int fitness)
{
    const float t = static_cast<float>(fitness) / static_cast<float>(kFieldMaxFitness);
    auto mix = [t](int poor, int rich) { return static_cast<uint8_t>(poor + (rich - poor) * t); };
    return {mix(170, 80), mix(145, 55), mix(110, 30), 255};
}

std::string fieldMaterials()
{
    std::vector<MaterialPlan> flat = {{kSownFresh, {90, 70, 45, 255}, ""}, {kSownExtra, {100, 110, 55, 255}, ""}};
    for (int fitness = 0; fitness <= kFieldMaxFitness; ++fitness)
        flat.push_back({kRowPrefix + std::to_string(fitness), rowColour(fitness), ""});
    for (const CropLook& crop : cropLooks())
    {
        flat.push_back({"vegetable_" + crop.name, crop.colour, ""});
        flat.push_back({"vegetable_" + crop.name + "_bad", crop.bad, ""});
    }
    return materialScript(flat);
}

} // namespace

void registerFieldAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    assets["tilecontent_field_sown_horizontal.mesh"] = meshAsset([] { return sownMesh(true); });
    assets["tilecontent_field_sown_vertical.mesh"] = meshAsset([] { return sownMesh(false); });
    for (const CropLook& crop : cropLooks())
    {
        assets[skeletonName(crop)] = [](const std::string& path, const std::vector<std::string>&) {
            return writeSkeleton(cropSkeleton(), path);
        };
        for (const char* suffix : {"_horizontal", "_vertical"})
        {
            const bool alongRow = std::string(suffix) == "_horizontal";
            const std::string base = "vegetable_" + crop.name + suffix;
            assets[base + ".mesh"] = [crop, alongRow](const std::string& path, const std::vector<std::string>&) {
                const SkeletonPlan bones = cropSkeleton();
                return writeMesh(cropMesh(crop, alongRow, false), &bones, path);
            };
            assets[base + "_bad.mesh"] = meshAsset([crop, alongRow] { return cropMesh(crop, alongRow, true); });
        }
    }
    assets["fields.material"] = [](const std::string& path, const std::vector<std::string>&) {
        return writeText(fieldMaterials(), path);
    };
}

} // namespace AssetGen
