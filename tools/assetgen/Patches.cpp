#include "tools/assetgen/Patches.h"

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/ContentItems.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{

const char* const kLeaves = "vegetable_leaves";
const Colour kLeafGreen = {70, 150, 50, 255};
/** A crop's material is a texture of two colours, the crop's on the left and
    the leaves' green on the right: the game puts the crop's material on a
    plant's leaves too, and the leaves show the green half. */
const Ogre::Vector2 kCropTexel(0.25f, 0.5f);
const Ogre::Vector2 kLeafTexel(0.75f, 0.5f);
const char* const kWatered = "tilecontent_patch_watered";
const char* const kPlantShadow = "tilecontent_shadow";

/// A slot covers a quarter of the tile: 0 to 3 along x and z of its node.
/// Big vegetables stand two by two, small ones in two rows of three.
const float kBigPlaces[] = {0.8f, 2.2f};
const float kSmallColumns[] = {0.6f, 1.5f, 2.4f};
const float kSmallRows[] = {1.0f, 2.0f};

/// The variants differ a little in size, so that a row does not look stamped.
float variantScale(int variant)
{
    return 1.0f + 0.08f * static_cast<float>((variant + 2) % 3 - 1);
}

std::string variantSuffix(int variant)
{
    return variant > 0 ? "_" + std::to_string(variant) : std::string();
}

std::string cropMaterial(const VegetableLook& look)
{
    return std::string("vegetable_") + look.name;
}

std::string cropTexture(const VegetableLook& look)
{
    return cropMaterial(look) + ".dds";
}

Canvas cropColours(const VegetableLook& look)
{
    Canvas canvas(2, 2, look.colour);
    for (int y = 0; y < canvas.height(); ++y)
        canvas.set(1, y, kLeafGreen);
    return canvas;
}

} // namespace

std::vector<VegetableLook> vegetableLooks()
{
    // Each vegetable's colour and size, by the item's name; the rest comes from its rows.
    struct Look
    {
        const char* name;
        Colour colour;
        float size;
    };
    static const Look kLooks[] = {
        {"carrot", {235, 130, 40, 255}, 0.06f},  {"potato", {190, 150, 90, 255}, 0.09f},
        {"onion", {225, 200, 150, 255}, 0.08f},  {"cabbage", {120, 185, 80, 255}, 0.3f},
        {"pumpkin", {235, 140, 30, 255}, 0.35f},
    };
    std::vector<VegetableLook> looks;
    for (const VegetableRow& row : contentItems().vegetables)
    {
        const Look* look = nullptr;
        for (const Look& candidate : kLooks)
        {
            if (row.name == candidate.name)
                look = &candidate;
        }
        if (!look)
            throw std::runtime_error("the vegetable " + row.name + " has no look in tools/assetgen/Patches.cpp");
        looks.push_back({row.name, row.variations, row.big, row.leaves, look->colour, look->size});
    }
    return looks;
}

MeshPlan vegetableMesh(const VegetableLook& look, int variant, bool bad)
{
    // Small vegetables show their top above the ground; big ones sit on it.
    const float s = look.size * variantScale(variant) * (bad ? 0.6f : 1.0f);
    std::vector<Box> body;
    if (look.big)
    {
        body.push_back(staticBox(0, s * 0.8f, 0, s, s * 0.8f, s));
        body.push_back(staticBox(0, s * 0.8f, 0, s * 0.7f, s * 0.9f, s * 1.15f));
    }
    else
    {
        body.push_back(staticBox(0, s * 0.5f, 0, s, s * 0.5f, s));
        body.push_back(staticBox(0, s * 1.1f, 0, s * 0.5f, s * 0.2f, s * 0.5f));
    }
    return {"", {{cropMaterial(look), body, kCropTexel}}};
}

MeshPlan vegetableLeavesMesh(const VegetableLook& look, int variant, bool bad, int stage)
{
    // Standing leaves fan out from the plant; laid down they lie flat around it.
    const float length = (look.big ? 0.45f : 0.18f) * variantScale(variant) * (bad ? 0.7f : 1.0f);
    const float base = look.big ? look.size * 1.4f : look.size * 1.2f;
    std::vector<Box> leaves;
    const float sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& side : sides)
    {
        if (stage == 1)
            leaves.push_back(staticBox(side[0] * length * 0.3f, base + length * 0.5f, side[1] * length * 0.3f,
                                       0.02f + std::abs(side[0]) * length * 0.15f, length * 0.5f,
                                       0.02f + std::abs(side[1]) * length * 0.15f));
        else
            leaves.push_back(staticBox(side[0] * (look.size + length * 0.5f), 0.03f,
                                       side[1] * (look.size + length * 0.5f),
                                       std::abs(side[0]) * length * 0.5f + length * 0.15f, 0.015f,
                                       std::abs(side[1]) * length * 0.5f + length * 0.15f));
    }
    return {"", {{kLeaves, leaves, kLeafTexel}}};
}

MeshPlan vegetableShadowMesh(const VegetableLook& look)
{
    const float half = look.size * 1.3f;
    return {"", {{kPlantShadow, {staticBox(0.05f, 0.005f, 0.05f, half, 0.005f, half)}}}};
}

std::string vegetableLayoutModel(bool big)
{
    std::ostringstream nodes;
    const auto place = [&nodes](const std::string& name, float x, float z) {
        nodes << "    <node name=\"" << name << "\">\n      <position x=\"" << x << "\" y=\"0\" z=\"" << z
              << "\"/>\n    </node>\n";
    };
    int plant = 0;
    if (big)
    {
        for (float z : kBigPlaces)
            for (float x : kBigPlaces)
                place("slot" + std::to_string(++plant), x, z);
    }
    else
    {
        int row = 0;
        for (float z : kSmallRows)
        {
            int column = 0;
            for (float x : kSmallColumns)
                place("slot" + std::to_string(row) + std::to_string(column++), x, z);
            ++row;
        }
    }
    return "<scene formatVersion=\"1.0\">\n  <nodes>\n" + nodes.str() + "  </nodes>\n</scene>\n";
}

std::string patchMaterials()
{
    std::vector<MaterialPlan> flat = {{kLeaves, kLeafGreen, ""}};
    for (const VegetableLook& look : vegetableLooks())
        flat.push_back({cropMaterial(look), {255, 255, 255, 255}, cropTexture(look)});
    // The watered bed darkens the soil under it, more as the watering goes on.
    std::ostringstream watered;
    watered << "material " << kWatered << "\n{\n    technique\n    {\n        pass\n        {\n"
            << "            ambient 0.2 0.15 0.1\n            diffuse 0.2 0.15 0.1 0.55\n"
            << "            scene_blend alpha_blend\n            depth_write off\n"
            << "        }\n    }\n}\n\n";
    return watered.str() + materialScript(flat);
}

void registerPatchAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{

    for (const VegetableLook& look : vegetableLooks())
    {
        const std::string base = std::string("vegetable_") + look.name;
        assets[base + "_shadow.mesh"] = meshAsset([look] { return vegetableShadowMesh(look); });
        assets[cropTexture(look)] = [look](const std::string& path, const std::vector<std::string>&) {
            return writeDds(cropColours(look), path);
        };
        for (int variant = look.variations > 0 ? 1 : 0; variant <= look.variations; ++variant)
        {
            const std::string name = base + variantSuffix(variant);
            for (bool bad : {false, true})
            {
                const std::string grade = bad ? "_bad" : "";
                assets[name + grade + ".mesh"] =
                    meshAsset([look, variant, bad] { return vegetableMesh(look, variant, bad); });
                if (!look.leaves)
                    continue;
                for (int stage : {1, 2})
                    assets[name + grade + "_leaves" + std::to_string(stage) + ".mesh"] = meshAsset(
                        [look, variant, bad, stage] { return vegetableLeavesMesh(look, variant, bad, stage); });
            }
        }
    }
    assets["vegetables_big.model"] = textAsset([] { return vegetableLayoutModel(true); });
    assets["vegetables_small.model"] = textAsset([] { return vegetableLayoutModel(false); });
    assets["patches.material"] = textAsset(patchMaterials);
}

} // namespace AssetGen
