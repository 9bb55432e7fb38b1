#pragma once

#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The props of meals and of the baby: the plate of food with its four
    portions, the stack of plates on the kitchen table, the eating table,
    and the cradle with the baby and the empty cradle. */
namespace AssetGen
{

/// The plate alone.
MeshPlan foodPlateMesh();
/// One portion: a mound in "BaseWhite", which marks it to the game; the game gives it the meal's material.
MeshPlan foodPlateMealMesh();
/// Four plates piled up.
MeshPlan foodPlateStackMesh();
/** The plate model: the plate, the portions "meal1" to "meal4" on a node
    with a steaming bob ("steam"). */
std::string foodPlateModel();
/// The pile on the kitchen table with the top plate's four portions and its bob.
std::string foodPlateStackModel();
/// The eating table the plate stands on, seats for four around it.
MeshPlan foodPlateTableMesh();
MeshPlan foodPlateTableShadowMesh();

/// The cradle on its rockers.
MeshPlan cradleMesh();
/// The same cradle without the baby, where the player asks for one.
MeshPlan cradleEmptyMesh();
/// The baby in the cradle: a swaddled bundle on two bones, crying ("cry1") or asleep ("idle1").
MeshPlan cradleBabyMesh();
SkeletonPlan cradleBabySkeleton();
/** The cradle model: the rocking node with the node animations
    "cradle_start", "cradle_rock" and "cradle_end", the cradle and the baby
    on it. */
std::string cradleModel();

/// The plate, meal, table and cradle materials ("misc_foodplate_meal1" to "misc_foodplate_meal4" among them).
std::vector<MaterialPlan> mealPropMaterials();

/// The skeleton file the baby mesh names.
extern const char* const kCradleBabySkeleton;

} // namespace AssetGen
