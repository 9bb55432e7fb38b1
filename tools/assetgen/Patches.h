#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The vegetable patches' plants, in the frame of the plant place the game
    hangs them on (y up, the ground at y 0): per vegetable of the design
    data its grown look in every variant, the poor look of a bad harvest,
    two stages of leaves for those that grow them, and its shadow; the
    layouts of a slot's plant places; the crops' materials and the watered
    bed's. */
namespace AssetGen
{

/// A vegetable of the design rows, as its meshes are made.
struct VegetableLook
{
    std::string name; ///< the item's name; meshes are "vegetable_" + name + ...
    int variations;   ///< looks "_1" to "_n"; 0: one look without a suffix
    bool big;         ///< grows on the big layout
    bool leaves;      ///< grows leaves
    Colour colour;    ///< the crop's material
    float size;       ///< half width of the grown vegetable
};

/** Every vegetable of the design rows (ContentItems.h) in their order, with
    the colour and size of its look; one without a look is refused. */
std::vector<VegetableLook> vegetableLooks();

/// The mesh of a grown vegetable in a variant (1 based; 0 without variants), poor when bad.
MeshPlan vegetableMesh(const VegetableLook& look, int variant, bool bad);
/// Its leaves: stage 1 standing, stage 2 laid down by the picker.
MeshPlan vegetableLeavesMesh(const VegetableLook& look, int variant, bool bad, int stage);
MeshPlan vegetableShadowMesh(const VegetableLook& look);
/// "vegetables_big.model" or "vegetables_small.model": one node per plant place of a slot.
std::string vegetableLayoutModel(bool big);
/// The crops' materials, their leaves' and the watered bed's.
std::string patchMaterials();

/** Adds every asset of the patches' plants to the generator's catalogue,
    each by its file name. */
void registerPatchAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
