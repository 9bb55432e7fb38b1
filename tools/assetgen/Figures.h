#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The people of the farm and the tools in their hands, as low-poly boxes in
    flat colours. Names follow what the game asks for: the body model
    "character_" + body + ".model" with its attachment file, the heads
    "character_" + head + ".mesh", the shadow "character_shadow1.mesh" and
    the tools "tool_" + tool + ".mesh". Every adult body shares one skeleton,
    whose animations are the figure's own (idle, walk, pose) and every
    animation that activities.xml names. */
namespace AssetGen
{

extern const char* const kAdultSkeleton; ///< "character_adult.skeleton"
extern const char* const kHeadSkeleton;  ///< "character_head.skeleton"
extern const char* const kChildSkeleton; ///< "character_child.skeleton": the adult one at a child's size

/// The bodies, heads and tools there are assets for.
const std::vector<std::string>& figureBodies();
const std::vector<std::string>& figureHeads();
const std::vector<std::string>& figureTools();

/** Every animation name of the activities file in document order, each
    once: the text of its "inAnim", "outAnim" and progress "anim" elements.
    Throws std::runtime_error when the file can't be read. */
std::vector<std::string> readActivityAnimations(const std::string& activitiesFile);

SkeletonPlan adultSkeleton(const std::vector<std::string>& activityAnimations);
SkeletonPlan childSkeleton(const std::vector<std::string>& activityAnimations);
SkeletonPlan headSkeleton();
bool isChildBody(const std::string& body);

/** The hair meshes: "character_" + head + "_hair" + k for children's heads,
    and "character_" + head + "_hair" + k + "_hat" + n for the others. The
    hair's part carries "BaseWhite", a hat's part "character_m" or
    "character_f" + "hat" + n. */
std::vector<std::string> figureHairMeshes();
MeshPlan hairMesh(const std::string& fileName);

MeshPlan bodyMesh(const std::string& body);
MeshPlan headMesh(const std::string& head);
MeshPlan shadowMesh();
MeshPlan toolMesh(const std::string& tool);
/// The baby a worker dandles: a swaddled bundle, its material set by whoever shows it.
MeshPlan babyMesh();
/** The baby's model file: one node "character_baby1", placed and turned as
    the baby lies in the right hand, with the baby's entity. */
std::string babyModelFile();

/// The model file of a body: one node "body" with the body's entity.
std::string bodyModelFile(const std::string& body);
/** The attachment file of the adult bodies, in the modelling tool's z-up
    frame: "right_hand", "left_hand", their "_baby" forms, "head", "shadow". */
std::string adultAttachmentFile();

/** Materials of the figures ("character_" + body or head, the labourers'
    clothes, hair colours "character_" + m/f + "hair" + k + "_color" + c,
    hats, the shadow) and of the tools. */
std::vector<MaterialPlan> figureMaterials(const std::string& clothTexture);
std::vector<MaterialPlan> toolMaterials();

/// The programs of the figures' "main" pass: the program script and its GLSL sources.
MainPassPrograms figurePrograms();
std::string figureProgramScript();
std::string figureVertexShader();
std::string figureFragmentShader(bool textured);

/// The woven cloth of the clothes: light threads on white, tinted by the material.
Canvas paintCloth();

} // namespace AssetGen
