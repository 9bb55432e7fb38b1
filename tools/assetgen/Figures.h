#pragma once

#include "tools/assetgen/MeshKit.h"

#include <cstddef>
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
/// The most bones a skinned figure part may have: the length of its vertex program's matrix array.
extern const size_t kMaxFigureBones;

/// The bodies, heads and tools there are assets for.
const std::vector<std::string>& figureBodies();
const std::vector<std::string>& figureHeads();
const std::vector<std::string>& figureTools();

/** Every animation name of the activities file in document order, each
    once: the text of its "inAnim", "outAnim" and progress "anim" elements.
    Throws std::runtime_error when the file can't be read. */
std::vector<std::string> readActivityAnimations(const std::string& activitiesFile);

/** The skeleton of the grown-ups' bodies. A bone that no animation moves
    and neither the game nor the attachment files name (the neck, the left
    forearm, the calves and the feet) is folded into its parent: the
    figure's boxes bound to it move with that parent, and every pose looks
    the same with fewer bones to pose. */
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

/** Materials of the skinned parts of the figures: "character_" + body or
    head, the labourers' clothes and the eyes. Drawn by the skinned programs. */
std::vector<MaterialPlan> skinnedFigureMaterials(const std::string& clothTexture);
/** Materials of the figures' rigid parts: hair colours "character_" + m/f +
    "hair" + k + "_color" + c, hats, the baby's blankets and the shadow. */
std::vector<MaterialPlan> figureMaterials();
std::vector<MaterialPlan> toolMaterials();

/** The programs of the figures' "main" pass, for rigid meshes and for the
    skinned bodies and heads; the program script and its GLSL sources. The
    skinned vertex program blends nothing: every vertex follows one bone. */
MainPassPrograms figurePrograms();
MainPassPrograms skinnedFigurePrograms();
std::string figureProgramScript();
std::string figureVertexShader();
std::string figureSkinnedVertexShader();
std::string figureFragmentShader(bool textured);
/// Throws std::runtime_error for a skeleton with more bones than the skinned program holds.
void checkSkinnedFigure(const SkeletonPlan& skeleton);

/// The woven cloth of the clothes: light threads on white, tinted by the material.
Canvas paintCloth();

} // namespace AssetGen
