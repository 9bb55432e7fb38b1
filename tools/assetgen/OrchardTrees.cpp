/*
 * Builds the fruit trees' meshes, skeleton, models, tag points, materials and shaders, and enters
 * a writer for each in the catalogue under its file name. Registration takes the tree kinds from
 * the design rows and loops over stages, branches and ground variants, so those rows must be
 * available when it runs. Mesh, shadow, branches, "box" node and tag points take their sizes from
 * the same few functions of the stage, which keeps the parts of a tree fitted together. Meshes,
 * models, materials and programs find one another by name, so a changed name must change on both
 * sides.
 */
#include "tools/assetgen/OrchardTrees.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/ContentItems.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{

// Used twice: as the skeleton named in each tree mesh and as the file name the skeleton is
// registered under, so the two can't drift apart.
const char* const kTreeSkeleton = "tree_orchard.skeleton";
const char* const kTrunkBone = "trunk";
const char* const kCrownBone = "crown";
// The meshes name these materials and orchardMaterials defines them.
const char* const kTrunkMaterial = "tree_trunk";
const char* const kBloomMaterial = "tree_bloom";
const char* const kShadowMaterial = "tree_shadow";
/// Blossoms and fruit: lit per vertex, shaded from their young colour to their own by "blend".
const char* const kGrowthVertexProgram = "Orchard/GrowthVP";
const char* const kGrowthFragmentProgram = "Orchard/GrowthFP";
/// The crown: swells and darkens with the overgrowth in "blend".
const char* const kCrownVertexProgram = "Orchard/CrownVP";
/// The colours blossoms and fruit start from: deep pink buds, green fruit.
const Colour kBloomYoung = {200, 90, 130, 255};
// Also the default youngColour in the program script; the blossoms' material sets its own over it.
const Colour kFruitYoung = {115, 160, 55, 255};
/// The crown bone's height; the crowns of every stage are bound to it.
const float kCrownBoneHeight = 1.5f;
// Stages run from 1 to 5. Raising this needs a further entry in kBranches too, since an entry left
// out there would read as 0 branches.
const int kStages = 5;
/// Ground fruit: models per variant (small, big, medium).
const int kGroundVariants = 3;
// Indexed by variant - 1; together 10 models of fallen fruit per kind.
const int kGroundModels[kGroundVariants] = {2, 4, 4};

/// A fruit of the design rows: its name and colour.
struct FruitLook
{
    // Points to a string literal, which lives as long as the program, so a look can be copied and
    // returned by value.
    const char* item;
    Colour colour;
};

/// Each fruit's look, by the item's name.
const FruitLook kFruitLooks[] = {
    {"apple_red", {200, 40, 35, 255}}, {"apple_green", {140, 200, 60, 255}}, {"pear", {210, 200, 80, 255}},
    {"plum", {100, 50, 120, 255}},     {"cherry", {170, 20, 40, 255}},
};

/// The fruits of the design rows (ContentItems.h) with their looks, in the rows' order.
std::vector<FruitLook> fruitLooks()
{
    std::vector<FruitLook> looks;
    for (const std::string& fruit : contentItems().fruits)
    {
        const FruitLook* look = nullptr;
        for (const FruitLook& candidate : kFruitLooks)
        {
            if (fruit == candidate.item)
                look = &candidate;
        }
        // Every fruit row needs an entry in kFruitLooks. registerOrchardAssets reaches this
        // through orchardTreeKinds, so a missing look throws there, before the assets of any tree
        // kind are entered.
        if (!look)
            throw std::runtime_error("the fruit " + fruit + " has no look in tools/assetgen/OrchardTrees.cpp");
        // Keeps the rows' order, on which firstItemOf and the grouping in orchardTreeKinds depend.
        looks.push_back(*look);
    }
    return looks;
}

std::string kindOf(const std::string& item)
{
    return itemKind(item);
}

/// The first fruit of the kind: its material colours the kind's meshes until the game gives them the item's.
std::string firstItemOf(const std::string& kind)
{
    for (const FruitLook& fruit : fruitLooks())
    {
        if (kindOf(fruit.item) == kind)
            return fruit.item;
    }
    // Only reached for a kind that no row has; the kinds from orchardTreeKinds come from the same
    // rows and so find their item above.
    return kind;
}

float trunkHalfHeight(int stage)
{
    return 0.3f + 0.15f * static_cast<float>(stage);
}

// Half the crown's width: 0.55 at stage 1, 1.55 at stage 5. Its half height is 0.6 of this
// wherever the crown is built or measured.
float crownHalfSize(int stage)
{
    return 0.3f + 0.25f * static_cast<float>(stage);
}

// The height of the crown's centre: the trunk's top plus the crown's half height, so the crown
// rests exactly on the trunk. Stage 1 gives 0.9 + 0.33 = 1.23, stage 5 gives 2.1 + 0.93 = 3.03.
float crownHeight(int stage)
{
    return 2.0f * trunkHalfHeight(stage) + crownHalfSize(stage) * 0.6f;
}

/// Fruit tag points of a stage: enough for the most fruit the stage bears.
int tagPointCount(int stage)
{
    // Gives 4, 4, 8, 12 and 16 points for stages 1 to 5.
    return stage <= 2 ? 4 : 4 * (stage - 1);
}

/// A trunk on the root bone and a crown on the crown bone; the crown is the second part.
MeshPlan treeMesh(const std::string& kind, int stage)
{
    const float trunk = trunkHalfHeight(stage);
    const float crown = crownHalfSize(stage);
    // The trunk's centre lies at its own half height, which puts its foot on the ground at y 0.
    // Both boxes are placed in the tree's frame, not relative to their bones, so crownHeight is
    // used here without taking off the crown bone's height.
    return {kTreeSkeleton,
            {{kTrunkMaterial,
              {{Ogre::Vector3(0, trunk, 0), Ogre::Vector3(0.08f + 0.03f * stage, trunk, 0.08f + 0.03f * stage),
                kTrunkBone}}},
             {"tree_" + kind + "_crown",
              {{Ogre::Vector3(0, crownHeight(stage), 0), Ogre::Vector3(crown, crown * 0.6f, crown), kCrownBone}}}}};
}

/// The crown sways in the wind.
SkeletonPlan treeSkeleton()
{
    const Ogre::Vector3 none = Ogre::Vector3::ZERO;
    // The last key falls at the animation's full length and repeats the pose of the first, so the
    // sway loops without a jump. The crown leans 2.5 to one side at 1.0 and as far to the other at
    // 3.0.
    const AnimationPlan wind{"wind",
                             4.0f,
                             {{kCrownBone,
                               {{0.0f, Ogre::Vector3::UNIT_Z, 0.0f, none},
                                {1.0f, Ogre::Vector3::UNIT_Z, 2.5f, none},
                                {3.0f, Ogre::Vector3::UNIT_Z, -2.5f, none},
                                {4.0f, Ogre::Vector3::UNIT_Z, 0.0f, none}}}}};
    // One skeleton serves all kinds and stages, so the crown bone stays at 1.5 even where the
    // crown's centre lies lower, as at stage 1, or higher. treeAttachments makes up for the
    // difference.
    return {{{kTrunkBone, "", Ogre::Vector3::ZERO}, {kCrownBone, kTrunkBone, Ogre::Vector3(0, kCrownBoneHeight, 0)}},
            {wind}};
}

MeshPlan treeShadowMesh(int stage)
{
    // A thin slab as wide as the crown, from y 0.015 to 0.025: just clear of the ground, so that
    // the two surfaces don't flicker through each other.
    const float crown = crownHalfSize(stage);
    return {"", {{kShadowMaterial, {staticBox(0, 0.02f, 0, crown, 0.005f, crown)}}}};
}

/// A branch sticking out of the crown on its own side.
MeshPlan branchMesh(const std::string& kind, int stage, int branch)
{
    // Branches count from 1 and stand 1.3 radians apart. The fourth, the most a stage has, ends at
    // 5.2, short of the full turn of 6.28, so no two share a direction.
    const float angle = 1.3f * static_cast<float>(branch);
    const float reach = crownHalfSize(stage) + 0.15f;
    return {"",
            {{"tree_" + kind + "_crown",
              {staticBox(reach * std::cos(angle), crownHeight(stage) + 0.1f * static_cast<float>(branch % 2),
                         reach * std::sin(angle), 0.2f, 0.05f, 0.2f)}}}};
}

MeshPlan fruitMesh(const std::string& kind)
{
    // The box's centre is its own half height below the origin, so its top touches the origin and
    // the fruit hangs down from its tag point.
    return {"", {{"tree_" + firstItemOf(kind), {staticBox(0, -0.06f, 0, 0.06f, 0.06f, 0.06f)}}}};
}

MeshPlan bloomMesh()
{
    return {"", {{kBloomMaterial, {staticBox(0, 0.0f, 0, 0.07f, 0.02f, 0.07f)}}}};
}

/// A pile of fallen fruit: a few boxes heaped, more in the big variant.
MeshPlan groundMesh(const std::string& kind, int variant)
{
    std::vector<Box> fruit;
    // Variant 1 is a single box, variant 2 has five and variant 3 has three.
    const int count = variant == 2 ? 5 : variant;
    for (int i = 0; i < count; ++i)
    {
        // The boxes wind outwards in a spiral: each turns 2.1 radians further, about a third of a
        // circle, and lies 0.08 further out. The first is at the centre, the fifth at 0.32.
        const float angle = 2.1f * static_cast<float>(i);
        const float r = 0.08f * static_cast<float>(i);
        // Even boxes rest on the ground; odd ones are raised by 0.04 so that the pile looks
        // heaped.
        fruit.push_back(staticBox(r * std::cos(angle), 0.05f + 0.04f * static_cast<float>(i % 2), r * std::sin(angle),
                                  0.05f, 0.05f, 0.05f));
    }
    return {"", {{"tree_" + firstItemOf(kind), fruit}}};
}

/// The tree and the node "box" that stands for its crown.
std::string treeModel(const std::string& kind, int stage)
{
    // The "box" node must match the crown box in treeMesh: its position is the crown's centre and
    // its scale holds half sizes. At stage 1 that is y 1.23 and a scale of 0.55, 0.33, 0.55.
    const float crown = crownHalfSize(stage);
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"tree\">\n"
         << "      <entity name=\"tree\" meshFile=\"tree_" << kind << "_" << stage << ".mesh\"/>\n"
         << "    </node>\n"
         << "    <node name=\"box\">\n"
         << "      <position x=\"0\" y=\"" << crownHeight(stage) << "\" z=\"0\"/>\n"
         << "      <scale x=\"" << crown << "\" y=\"" << crown * 0.6f << "\" z=\"" << crown << "\"/>\n"
         << "    </node>\n"
         << "  </nodes>\n</scene>\n";
    return text.str();
}

/// Fruit tag points around the crown's surface, in the crown bone's frame written z-up.
std::string treeAttachments(int stage)
{
    const int count = tagPointCount(stage);
    const float crown = crownHalfSize(stage);
    // The crown centre's height measured from the crown bone, since the tag points hang on that
    // bone: -0.27 at stage 1, 1.53 at stage 5.
    const float centre = crownHeight(stage) - kCrownBoneHeight;
    std::ostringstream text;
    text << "<attachments>\n";
    for (int i = 0; i < count; ++i)
    {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(count);
        // y up in the game: (x, y, z); the file's frame is z up: (x, -z, y).
        const float x = 0.95f * crown * std::cos(angle);
        // Successive points cycle through three heights, 0.5 and 0.2 of the crown's half size
        // below its centre and 0.1 above, all within the crown's half height of 0.6. At stage 1
        // these are -0.545, -0.38 and -0.215.
        const float y = centre - crown * 0.5f + 0.3f * crown * static_cast<float>(i % 3);
        const float z = 0.95f * crown * std::sin(angle);
        // Tag names count from 1, "fruit1" onwards. The rotation's angle is written in degrees,
        // while the position above was worked out in radians.
        text << "  <attachment name=\"fruit" << i + 1 << "\" bone=\"" << kCrownBone << "\">\n"
             << "    <position x=\"" << x << "\" y=\"" << -z << "\" z=\"" << y << "\"/>\n"
             << "    <rotation x=\"0\" y=\"0\" z=\"1\" angle=\"" << 360.0f * static_cast<float>(i) / count << "\"/>\n"
             << "  </attachment>\n";
    }
    text << "</attachments>\n";
    return text.str();
}

std::string groundModel(const std::string& kind, int variant)
{
    // The numbered models of a variant all get this same text and share the variant's one mesh.
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n"
           "    <node name=\"pile\">\n"
           "      <entity name=\"pile\" meshFile=\"tree_" +
           kind + "_fruits_ground" + std::to_string(variant) +
           ".mesh\"/>\n"
           "    </node>\n"
           "  </nodes>\n</scene>\n";
}

std::string colourText(const Colour& colour)
{
    std::ostringstream text;
    // Scales 0 to 255 down to 0 to 1 and leaves out alpha; a caller that fills a float4 adds the
    // fourth value itself.
    text << colour.r / 255.0f << ' ' << colour.g / 255.0f << ' ' << colour.b / 255.0f;
    return text.str();
}

/** A material drawn by the programs: the vertex program alone, or with the
    fragment program and the young colour it starts from; a second
    technique draws the colour without programs where they can't run. */
std::string programmedMaterial(const std::string& name, const Colour& colour, const std::string& vertex,
                               const std::string& fragment, const Colour* young)
{
    // Ambient and diffuse must stay the same colour. The growth fragment shader divides the lit
    // colour by the diffuse one to recover the light, which only works when both terms carry the
    // same factor. Both techniques share this text, so the fallback has the same colours.
    const std::string lit =
        "            ambient " + colourText(colour) + "\n            diffuse " + colourText(colour) + "\n";
    std::ostringstream text;
    text << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
         << lit << "            vertex_program_ref " << vertex << "\n            {\n            }\n";
    if (!fragment.empty())
    {
        text << "            fragment_program_ref " << fragment << "\n            {\n";
        if (young)
            text << "                param_named youngColour float4 " << colourText(*young) << " 1\n";
        text << "            }\n";
    }
    // Ogre takes the first technique the hardware supports, so the one without programs has to
    // come second.
    text << "        }\n    }\n    technique\n    {\n        pass\n        {\n" << lit << "        }\n    }\n}\n\n";
    return text.str();
}

std::string orchardMaterials()
{
    std::ostringstream text;
    // Black at alpha 0.4 leaves 60 percent of the ground's brightness. Depth writing is off so
    // that the see-through slab doesn't hide what is drawn after it.
    text << "material " << kShadowMaterial << "\n{\n    technique\n    {\n        pass\n        {\n"
         << "            ambient 0 0 0\n            diffuse 0 0 0 0.4\n"
         << "            scene_blend alpha_blend\n            depth_write off\n"
         << "        }\n    }\n}\n\n";
    text << materialScript({{kTrunkMaterial, {110, 80, 50, 255}, ""}});
    text << programmedMaterial(kBloomMaterial, {250, 225, 235, 255}, kGrowthVertexProgram, kGrowthFragmentProgram,
                               &kBloomYoung);
    // The crowns all have the same green, but each kind gets its own material, because treeMesh
    // and branchMesh put the kind in the material's name.
    for (const std::string& kind : orchardTreeKinds())
        text << programmedMaterial("tree_" + kind + "_crown", {60, 130, 50, 255}, kCrownVertexProgram, "", nullptr);
    // One material per item, not per kind: the meshes are made with the first item's, and the
    // others are there to be swapped in.
    for (const FruitLook& fruit : fruitLooks())
        text << programmedMaterial(std::string("tree_") + fruit.item, fruit.colour, kGrowthVertexProgram,
                                   kGrowthFragmentProgram, &kFruitYoung);
    return text.str();
}

/// The light every orchard program takes, by its automatic parameters.
const char* const kOrchardLightParams = "        param_named_auto worldViewProj worldviewproj_matrix\n"
                                        "        param_named_auto ambient ambient_light_colour\n"
                                        "        param_named_auto lightDiffuse light_diffuse_colour 0\n"
                                        "        param_named_auto lightPosition light_position_object_space 0\n"
                                        "        param_named_auto surfaceDiffuse surface_diffuse_colour\n"
                                        "        param_named_auto surfaceAmbient surface_ambient_colour\n";

std::string orchardProgramScript()
{
    std::ostringstream text;
    // The defaults show a finished state where nothing sets "blend": 1 draws blossoms and fruit in
    // their full colour, 0 leaves the crown as pruned. Each declared type must match its uniform
    // in the shader, a vec4 in the growth fragment program and a float in the crown's vertex
    // program.
    text << "// Blossoms and fruit, lit per vertex; the fragment program shades them from their\n"
         << "// young colour to their own as they grow (\"blend\" x, 0 to 1), batched or not.\n"
         << "vertex_program " << kGrowthVertexProgram << " glsl\n{\n    source orchard_growth.vert\n"
         << "    default_params\n    {\n"
         << kOrchardLightParams << "    }\n}\n\n"
         << "fragment_program " << kGrowthFragmentProgram << " glsl\n{\n    source orchard_growth.frag\n"
         << "    default_params\n    {\n"
         << "        param_named blend float4 1 0 0 0\n"
         << "        param_named youngColour float4 " << colourText(kFruitYoung) << " 1\n"
         << "        param_named_auto surfaceDiffuse surface_diffuse_colour\n    }\n}\n\n"
         << "// An unpruned tree's crown swells and darkens with its overgrowth (\"blend\", 0 to 1).\n"
         << "vertex_program " << kCrownVertexProgram << " glsl\n{\n    source orchard_crown.vert\n"
         << "    default_params\n    {\n"
         << kOrchardLightParams << "        param_named blend float 0\n"
         << "    }\n}\n";
    return text.str();
}

/// The lit colour of a vertex at the point with the normal, as the instancing program lights it.
const char* const kOrchardLighting = "uniform mat4 worldViewProj;\n"
                                     "uniform vec4 ambient;\n"
                                     "uniform vec4 lightDiffuse;\n"
                                     "uniform vec4 lightPosition;\n"
                                     "uniform vec4 surfaceDiffuse;\n"
                                     "uniform vec4 surfaceAmbient;\n\n"
                                     "vec4 litColour(vec3 position, vec3 normal)\n{\n"
                                     "    vec3 toLight = normalize(lightPosition.xyz - position * lightPosition.w);\n"
                                     "    float lambert = max(dot(normal, toLight), 0.0);\n"
                                     "    return vec4(surfaceAmbient.rgb * ambient.rgb + surfaceDiffuse.rgb * "
                                     "lightDiffuse.rgb * lambert,\n"
                                     "                surfaceDiffuse.a);\n}\n\n";

std::string orchardGrowthVertexShader()
{
    // The version line has to come before any other code in a GLSL source, so it goes ahead of the
    // shared lighting. That lighting works in object space, with the light's position brought
    // there by an automatic parameter, so vertex and normal need no transform first. Multiplying
    // by the light's w lets one formula serve a directional light (w 0) and a point light (w 1).
    return std::string("#version 120\n\n") + kOrchardLighting +
           "void main()\n{\n"
           "    gl_FrontColor = litColour(gl_Vertex.xyz, normalize(gl_Normal));\n"
           "    gl_Position = worldViewProj * gl_Vertex;\n}\n";
}

std::string orchardGrowthFragmentShader()
{
    // Dividing by the surface colour leaves the light alone, which then falls on the young colour.
    // The floor of 0.05 keeps a channel near zero from blowing up the quotient; the darkest in
    // use, the cherry's green at 20 / 255 = 0.078, stays above it. A blend of 0 gives the young
    // colour, 1 the item's own.
    return "#version 120\n\n"
           "// x: how far the blossom or fruit has grown, 0 to 1.\n"
           "uniform vec4 blend;\n"
           "uniform vec4 youngColour;\n"
           "uniform vec4 surfaceDiffuse;\n\n"
           "void main()\n{\n"
           "    // The light the vertex found on the surface colour falls on the young colour alike.\n"
           "    vec3 light = gl_Color.rgb / max(surfaceDiffuse.rgb, vec3(0.05));\n"
           "    vec3 young = youngColour.rgb * light;\n"
           "    gl_FragColor = vec4(mix(young, gl_Color.rgb, clamp(blend.x, 0.0, 1.0)), gl_Color.a);\n}\n";
}

std::string orchardCrownVertexShader()
{
    // Pushes each vertex out along its normal before lighting it, then darkens the result: a blend
    // of 0.5 moves it by 0.06 and keeps 85 percent of the light. There is no fragment program, so
    // the fixed pipeline draws the colour. The script declares no skeletal animation for this
    // program, so Ogre applies the wind's bones before the vertices arrive here.
    return std::string("#version 120\n\n") + kOrchardLighting +
           "// How far the crown overgrew, 0 to 1.\n"
           "uniform float blend;\n\n"
           "void main()\n{\n"
           "    vec3 normal = normalize(gl_Normal);\n"
           "    vec3 position = gl_Vertex.xyz + normal * (0.12 * blend);\n"
           "    vec4 lit = litColour(position, normal);\n"
           "    gl_FrontColor = vec4(lit.rgb * (1.0 - 0.3 * blend), lit.a);\n"
           "    gl_Position = worldViewProj * vec4(position, 1.0);\n}\n";
}

} // namespace

std::vector<std::string> orchardTreeKinds()
{
    std::vector<std::string> kinds;
    for (const FruitLook& fruit : fruitLooks())
    {
        const std::string kind = kindOf(fruit.item);
        // Compares with the last kind only, so the rows of one kind must stand together:
        // apple_red, apple_green, pear gives apple, pear.
        if (kinds.empty() || kinds.back() != kind)
            kinds.push_back(kind);
    }
    return kinds;
}

int orchardBranchCount(int stage)
{
    // Holds one entry per stage, and the stage must be 1 to 5: stage 4 reads index 3 and gets 3
    // branches. Registration uses the same count, so each branch counted here has its mesh.
    static const int kBranches[kStages] = {2, 2, 2, 3, 4};
    return kBranches[stage - 1];
}

// Enters six shared files and then 48 for each kind: 20 for the stages, 13 branches, the fruit,
// the blossom, and 3 meshes and 10 models of fallen fruit. An entry already under the same name is
// replaced.
void registerOrchardAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{

    assets["orchard.material"] = textAsset(orchardMaterials);
    assets["orchard.program"] = textAsset(orchardProgramScript);
    // These shader names must match the "source" lines in orchardProgramScript.
    assets["orchard_growth.vert"] = textAsset(orchardGrowthVertexShader);
    assets["orchard_growth.frag"] = textAsset(orchardGrowthFragmentShader);
    assets["orchard_crown.vert"] = textAsset(orchardCrownVertexShader);
    assets[kTreeSkeleton] = [](const std::string& path, const std::vector<std::string>&) {
        return writeSkeleton(treeSkeleton(), path);
    };
    for (const std::string& kind : orchardTreeKinds())
    {
        for (int stage = 1; stage <= kStages; ++stage)
        {
            const std::string base = "tree_" + kind + "_" + std::to_string(stage);
            // The writers outlive this loop, so they capture kind and stage by value. The mesh is
            // written together with the plan of its skeleton, the same one that goes into the
            // skeleton file, so the bones its boxes name are found there.
            assets[base + ".mesh"] = [kind, stage](const std::string& path, const std::vector<std::string>&) {
                const SkeletonPlan bones = treeSkeleton();
                return writeMesh(treeMesh(kind, stage), &bones, path);
            };
            assets[base + "_shadow.mesh"] = meshAsset([stage] { return treeShadowMesh(stage); });
            assets[base + ".model"] = textAsset([kind, stage] { return treeModel(kind, stage); });
            assets[base + ".attachments"] = textAsset([stage] { return treeAttachments(stage); });
            for (int branch = 1; branch <= orchardBranchCount(stage); ++branch)
                assets[base + "_branch" + std::to_string(branch) + ".mesh"] =
                    meshAsset([kind, stage, branch] { return branchMesh(kind, stage, branch); });
        }
        assets["tree_" + kind + "_fruit.mesh"] = meshAsset([kind] { return fruitMesh(kind); });
        // The blossom is the same for every kind, yet each gets a file under its own name.
        assets["tree_" + kind + "_bloom.mesh"] = meshAsset(bloomMesh);
        for (int variant = 1; variant <= kGroundVariants; ++variant)
        {
            // The mesh name must match the one groundModel writes, such as
            // "tree_apple_fruits_ground2.mesh"; its models add a number, "_1" to "_4".
            const std::string ground = "tree_" + kind + "_fruits_ground" + std::to_string(variant);
            assets[ground + ".mesh"] = meshAsset([kind, variant] { return groundMesh(kind, variant); });
            for (int n = 1; n <= kGroundModels[variant - 1]; ++n)
                assets[ground + "_" + std::to_string(n) + ".model"] =
                    textAsset([kind, variant] { return groundModel(kind, variant); });
        }
    }
}

} // namespace AssetGen
