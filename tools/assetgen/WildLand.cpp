/*
 * Builds wild land tiles: ground, trees and stones as box meshes, with the models, skeleton and
 * materials that go with them, entered by file name in the generator's catalogue. One table of
 * positions per look feeds two forms of the same tile: a single merged mesh, and a detailed model
 * that gives each tree and stone a node of its own pointing to a shared model file. Both forms
 * take their boxes from the same helpers, so a changed size or position reaches both. The pieces
 * find each other by name alone: models name meshes, the tree mesh names its skeleton, and meshes
 * name materials, so a renamed asset has to change at its registration and at every mention.
 */
#include "tools/assetgen/WildLand.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Figures.h"

#include <sstream>

namespace AssetGen
{

namespace
{

// Each material name used by a mesh here needs its entry in wildMaterials().
const char* const kWildGround = "tilecontent_wild_ground";
const char* const kWildTrunk = "tilecontent_wild_trunk";
/// The static model's trees are found by their material's "tree" prefix.
const char* const kWildCrown = "tree_wild_crown";
const char* const kWildRock = "tilecontent_wild_rock";
const char* const kWildShadow = "tilecontent_wild_shadow";

// These names serve both as catalogue keys and as the references written into the mesh and the
// models, which keeps the two in step.
const char* const kWildTreeSkeleton = "tilecontent_wild_tree.skeleton";
const char* const kTreeBone = "trunk";
const char* const kTreeModel = "tilecontent_wild_tree.model";
const char* const kRockModel = "tilecontent_wild_rock.model";

// Half sizes, since a box is given by its centre and half extents: the trunk runs from y 0 to 1.8,
// and the crown, 0.8 to either side of 2.4, from 1.6 to 3.2, overlapping the trunk by 0.2 so that
// no gap shows.
const float kTrunkHalfHeight = 0.9f;
const float kCrownHalfSize = 0.85f;
const float kCrownHeight = 2.4f;
const float kRockHalfHeight = 0.3f;

/// Where the trees and stones of one look stand on the tile (x, z).
struct WildLayout
{
    // The y of each Vector2 is the tile's z.
    std::vector<Ogre::Vector2> trees;
    std::vector<Ogre::Vector2> rocks;
};

// The variant counts from 1 to kWildVariants and isn't checked: 0 or a larger number reads outside
// the table. The table is built at the first call and lives on, so callers may keep the reference.
const WildLayout& layout(int variant)
{
    static const WildLayout kLayouts[kWildVariants] = {
        {{{-1.8f, -1.5f}, {1.5f, -1.9f}, {-1.2f, 1.7f}, {1.9f, 1.2f}}, {{0.3f, 0.2f}, {-2.2f, 0.1f}, {1.0f, 2.3f}}},
        {{{-1.6f, -1.9f}, {1.8f, -1.2f}, {0.2f, 1.9f}}, {{-0.4f, -0.2f}, {2.1f, 1.5f}}},
        {{{-2.0f, 0.8f}, {0.4f, -2.0f}, {1.7f, 1.6f}, {-0.6f, 2.2f}, {2.1f, -0.8f}},
         {{-1.8f, -1.9f}, {0.6f, 0.3f}, {-0.7f, -0.6f}}},
    };
    return kLayouts[variant - 1];
}

/// The boxes of one tree standing at (x, z): its trunk and its crown.
std::vector<Box> treeBoxes(float x, float z, const std::string& bone)
{
    // Callers rely on this order, trunk first and crown second, to give each box its own material.
    return {{Ogre::Vector3(x, kTrunkHalfHeight, z), Ogre::Vector3(0.15f, kTrunkHalfHeight, 0.15f), bone},
            {Ogre::Vector3(x, kCrownHeight, z), Ogre::Vector3(kCrownHalfSize, 0.8f, kCrownHalfSize), bone}};
}

Box rockBox(float x, float z)
{
    // Centred at its own half height, the stone stands on y 0 and reaches 0.6.
    return staticBox(x, kRockHalfHeight, z, 0.45f, kRockHalfHeight, 0.35f);
}

MeshPlan wildGroundMesh()
{
    // 5.9 units wide on a tile of 6, which leaves a rim of 0.05 on each side; its top lies at y
    // 0.02.
    return {"", {{kWildGround, {staticBox(0, 0.01f, 0, 2.95f, 0.01f, 2.95f)}}}};
}

/// A tree that moves with its root bone at the foot of the trunk.
MeshPlan treeMesh()
{
    // Built at the origin, where the bone sits too, so a turn of the bone pivots the tree at its
    // foot.
    const std::vector<Box> boxes = treeBoxes(0, 0, kTreeBone);
    return {kWildTreeSkeleton, {{kWildTrunk, {boxes[0]}}, {kWildCrown, {boxes[1]}}}};
}

/** Two chops shake the tree a little, each about its own axis; the fall
    tips it over about x until it lies on the ground. */
SkeletonPlan wildTreeSkeleton()
{
    const Ogre::Vector3 none = Ogre::Vector3::ZERO;
    // Both chops peak at 0.3 seconds and end at angle 0, so the tree stands upright again for
    // whatever plays next.
    const AnimationPlan chop1{"chop1",
                              0.8f,
                              {{kTreeBone,
                                {{0.0f, Ogre::Vector3::UNIT_Z, 0.0f, none},
                                 {0.3f, Ogre::Vector3::UNIT_Z, 4.0f, none},
                                 {0.8f, Ogre::Vector3::UNIT_Z, 0.0f, none}}}}};
    const AnimationPlan chop2{"chop2",
                              0.8f,
                              {{kTreeBone,
                                {{0.0f, Ogre::Vector3::UNIT_X, 0.0f, none},
                                 {0.3f, Ogre::Vector3::UNIT_X, -4.0f, none},
                                 {0.8f, Ogre::Vector3::UNIT_X, 0.0f, none}}}}};
    // The fall ends at 88 and doesn't return. It slows down towards the end: 60 in the first 1.2
    // seconds, then 28 in the last 0.8.
    const AnimationPlan fall{"fall",
                             2.0f,
                             {{kTreeBone,
                               {{0.0f, Ogre::Vector3::UNIT_X, 0.0f, none},
                                {1.2f, Ogre::Vector3::UNIT_X, 60.0f, none},
                                {2.0f, Ogre::Vector3::UNIT_X, 88.0f, none}}}}};
    return {{{kTreeBone, "", Ogre::Vector3::ZERO}}, {chop1, chop2, fall}};
}

MeshPlan flatShadow(float hx, float hz)
{
    // Spans y 0.015 to 0.025, so its top shows just above the ground's at 0.02.
    return {"", {{kWildShadow, {staticBox(0, 0.02f, 0, hx, 0.005f, hz)}}}};
}

MeshPlan rockMesh()
{
    return {"", {{kWildRock, {rockBox(0, 0)}}}};
}

/// Every tree and stone of the look in one mesh, drawn until the first worker comes.
MeshPlan staticMesh(int variant)
{
    SubMeshPlan trunks{kWildTrunk, {}};
    SubMeshPlan crowns{kWildCrown, {}};
    SubMeshPlan rocks{kWildRock, {}};
    for (const Ogre::Vector2& at : layout(variant).trees)
    {
        // No bone here: this mesh has no skeleton, so its trees can't move.
        const std::vector<Box> boxes = treeBoxes(at.x, at.y, "");
        trunks.boxes.push_back(boxes[0]);
        crowns.boxes.push_back(boxes[1]);
    }
    for (const Ogre::Vector2& at : layout(variant).rocks)
        rocks.boxes.push_back(rockBox(at.x, at.y));
    // The ground box repeats the one in wildGroundMesh(); change both together, or the ground
    // jumps when one form replaces the other.
    return {"", {{kWildGround, {staticBox(0, 0.01f, 0, 2.95f, 0.01f, 2.95f)}}, trunks, crowns, rocks}};
}

/// The tree: its animated top and its shadow at the foot, the "box" node sized to the crown it hides behind.
std::string wildTreeModel()
{
    std::ostringstream text;
    // The box node's height and y scale are both 2.4 - 0.8 = 1.6: read as a centre and half
    // extent, that spans y 0 to 3.2, from the foot to the crown's top. The 0.8 is the crown's half
    // height in treeBoxes() and has to follow it.
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"trunk\">\n"
         << "      <entity name=\"tree_top\" meshFile=\"tilecontent_wild_tree.mesh\"/>\n"
         << "      <entity name=\"tree_shadow\" meshFile=\"tilecontent_wild_tree_shadow.mesh\"/>\n"
         << "    </node>\n"
         << "    <node name=\"box\">\n"
         << "      <position x=\"0\" y=\"" << kCrownHeight - 0.8f << "\" z=\"0\"/>\n"
         << "      <scale x=\"" << kCrownHalfSize << "\" y=\"" << kCrownHeight - 0.8f << "\" z=\"" << kCrownHalfSize
         << "\"/>\n"
         << "    </node>\n"
         << "  </nodes>\n</scene>\n";
    return text.str();
}

/// The stone first, its shadow second.
std::string rockModel()
{
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n"
           "    <node name=\"rock\">\n"
           "      <entity name=\"rock\" meshFile=\"tilecontent_wild_rock.mesh\"/>\n"
           "      <entity name=\"rock_shadow\" meshFile=\"tilecontent_wild_rock_shadow.mesh\"/>\n"
           "    </node>\n"
           "  </nodes>\n</scene>\n";
}

/// The ground first, then one node per tree ("tree" + n) and per stone ("env_rock" + n).
std::string detailedModel(int variant)
{
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"ground\">\n"
         << "      <entity name=\"ground\" meshFile=\"tilecontent_wild_ground.mesh\"/>\n"
         << "    </node>\n";
    const WildLayout& look = layout(variant);
    for (std::size_t i = 0; i < look.trees.size(); ++i)
    {
        // Turns each tree about its own upright axis, 0, 37, 74 and so on, so that the copies of
        // one model don't look alike and don't all fall the same way.
        const float turn = 37.0f * static_cast<float>(i);
        text << "    <node name=\"tree" << i + 1 << "\">\n"
             << "      <position x=\"" << look.trees[i].x << "\" y=\"0\" z=\"" << look.trees[i].y << "\"/>\n"
             << "      <rotation angle=\"" << turn << "\" x=\"0\" y=\"1\" z=\"0\"/>\n"
             << "      <modelFile name=\"" << kTreeModel << "\"/>\n"
             << "    </node>\n";
    }
    for (std::size_t i = 0; i < look.rocks.size(); ++i)
    {
        text << "    <node name=\"env_rock" << i + 1 << "\">\n"
             << "      <position x=\"" << look.rocks[i].x << "\" y=\"0\" z=\"" << look.rocks[i].y << "\"/>\n"
             << "      <modelFile name=\"" << kRockModel << "\"/>\n"
             << "    </node>\n";
    }
    text << "  </nodes>\n</scene>\n";
    return text.str();
}

std::string staticModel(int variant)
{
    // For variant 2 this names "tilecontent_wild2_static.mesh", the key under which the mesh is
    // registered.
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n"
           "    <node name=\"static\">\n"
           "      <entity name=\"static_obj\" meshFile=\"tilecontent_wild" +
           std::to_string(variant) +
           "_static.mesh\"/>\n"
           "    </node>\n"
           "  </nodes>\n</scene>\n";
}

std::string wildMaterials()
{
    // The shadow's script is written out here for its blending: black at 0.4 opacity darkens the
    // ground instead of covering it, and without depth writing the flat box doesn't block what is
    // drawn after it.
    std::ostringstream shadow;
    shadow << "material " << kWildShadow << "\n{\n    technique\n    {\n        pass\n        {\n"
           << "            ambient 0 0 0\n            diffuse 0 0 0 0.4\n"
           << "            scene_blend alpha_blend\n            depth_write off\n"
           << "        }\n    }\n}\n\n";
    // Wild land to clear lights its trees and stones under the pointer: the highlight goes beside a main pass that
    // programs draw. The ground is never lit.
    return shadow.str() + materialScript({{kWildGround, {95, 120, 55, 255}, ""}}) +
           materialScript({{kWildTrunk, {105, 75, 45, 255}, ""},
                           {kWildCrown, {45, 105, 40, 255}, ""},
                           {kWildRock, {135, 135, 125, 255}, ""}},
                          figurePrograms());
}

} // namespace

void registerWildLandAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    assets["tilecontent_wild.material"] = textAsset(wildMaterials);
    assets["tilecontent_wild_ground.mesh"] = meshAsset(wildGroundMesh);
    assets["tilecontent_wild_tree.mesh"] = [](const std::string& path, const std::vector<std::string>&) {
        // The tree's boxes name a bone, so the mesh is written together with the skeleton plan;
        // the skeleton file comes from the same function, which keeps their bones the same.
        const SkeletonPlan bones = wildTreeSkeleton();
        return writeMesh(treeMesh(), &bones, path);
    };
    assets[kWildTreeSkeleton] = [](const std::string& path, const std::vector<std::string>&) {
        return writeSkeleton(wildTreeSkeleton(), path);
    };
    assets["tilecontent_wild_tree_shadow.mesh"] = meshAsset([] { return flatShadow(kCrownHalfSize, kCrownHalfSize); });
    assets[kTreeModel] = textAsset(wildTreeModel);
    assets["tilecontent_wild_rock.mesh"] = meshAsset(rockMesh);
    // Half sizes 0.05 larger than the stone's 0.45 and 0.35, so a narrow rim of shadow shows
    // around it.
    assets["tilecontent_wild_rock_shadow.mesh"] = meshAsset([] { return flatShadow(0.5f, 0.4f); });
    assets[kRockModel] = textAsset(rockModel);
    for (int variant = 1; variant <= kWildVariants; ++variant)
    {
        const std::string base = "tilecontent_wild" + std::to_string(variant);
        // The variant is captured by value because the catalogue's functions run after this loop
        // has ended.
        assets[base + ".model"] = textAsset([variant] { return detailedModel(variant); });
        assets[base + "_static.model"] = textAsset([variant] { return staticModel(variant); });
        assets[base + "_static.mesh"] = meshAsset([variant] { return staticMesh(variant); });
    }
}

} // namespace AssetGen
