#include "tools/assetgen/FishingRod.h"

namespace AssetGen
{

const char* const kFishingRodSkeleton = "tool_fishingrod.skeleton";

namespace
{
const char* const kRodBone = "rod";
const char* const kLineBone = "line";
const float kRodLength = 1.8f;
const float kLineLength = 1.2f;
const float kRodHalfWidth = 0.015f;
const float kLineHalfWidth = 0.004f;
/// The rod leans this far forward from upright at rest.
const float kRestLeanDegrees = 35.0f;

BoneKey rodKey(float time, float degrees)
{
    return {time, Ogre::Vector3::UNIT_X, degrees, Ogre::Vector3::ZERO};
}

BoneKey lineKey(float time, float length)
{
    return {time, Ogre::Vector3::UNIT_X, 0.0f, Ogre::Vector3::ZERO, Ogre::Vector3(1.0f, length, 1.0f)};
}
} // namespace

MeshPlan fishingRodMesh()
{
    // The pole up from the grip, the line down from the tip; the rod bone leans both forward.
    return {kFishingRodSkeleton,
            {{"tools_wood",
              {{Ogre::Vector3(0, kRodLength * 0.5f, 0), Ogre::Vector3(kRodHalfWidth, kRodLength * 0.5f, kRodHalfWidth),
                kRodBone}}},
             {"tools_metal",
              {{Ogre::Vector3(0, kRodLength - kLineLength * 0.5f, 0),
                Ogre::Vector3(kLineHalfWidth, kLineLength * 0.5f, kLineHalfWidth), kLineBone}}}}};
}

SkeletonPlan fishingRodSkeleton()
{
    SkeletonPlan skeleton;
    skeleton.bones = {{kRodBone, "", Ogre::Vector3::ZERO}, {kLineBone, kRodBone, Ogre::Vector3(0, kRodLength, 0)}};
    // Cast: back over the shoulder, then forward past the rest, the line paying out.
    skeleton.animations.push_back({"fishing-start",
                                   1.2f,
                                   {{kRodBone,
                                     {rodKey(0.0f, kRestLeanDegrees), rodKey(0.5f, -30.0f),
                                      rodKey(0.8f, kRestLeanDegrees + 20.0f), rodKey(1.2f, kRestLeanDegrees)}},
                                    {kLineBone, {lineKey(0.0f, 0.2f), lineKey(0.8f, 0.4f), lineKey(1.2f, 1.0f)}}}});
    // Wait: the tip bobs a little.
    skeleton.animations.push_back(
        {"fishing-idle",
         2.0f,
         {{kRodBone,
           {rodKey(0.0f, kRestLeanDegrees), rodKey(1.0f, kRestLeanDegrees + 4.0f), rodKey(2.0f, kRestLeanDegrees)}}}});
    // Catch: the rod snaps up and the line comes in.
    skeleton.animations.push_back(
        {"fishing-pull",
         1.5f,
         {{kRodBone, {rodKey(0.0f, kRestLeanDegrees), rodKey(0.6f, -10.0f), rodKey(1.5f, kRestLeanDegrees)}},
          {kLineBone, {lineKey(0.0f, 1.0f), lineKey(0.6f, 0.3f), lineKey(1.5f, 0.2f)}}}});
    return skeleton;
}

void registerFishingRodAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    assets["tool_fishingrod.mesh"] = [](const std::string& path, const std::vector<std::string>&) {
        const SkeletonPlan bones = fishingRodSkeleton();
        return writeMesh(fishingRodMesh(), &bones, path);
    };
    assets[kFishingRodSkeleton] = [](const std::string& path, const std::vector<std::string>&) {
        return writeSkeleton(fishingRodSkeleton(), path);
    };
}

} // namespace AssetGen
