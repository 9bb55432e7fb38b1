#include "tools/assetgen/BerryBushes.h"

#include "tools/assetgen/Figures.h"

#include <cmath>
#include <sstream>

namespace AssetGen
{

namespace
{

const char* const kBerryLeaves = "vegetable_strawbery_leaves";
const char* const kBerryFruit = "vegetable_strawbery";
const char* const kBerryShadow = "vegetable_strawbery_shadow";
const char* const kBerryPlantMesh = "vegetable_strawbery_plant.mesh";
const char* const kBerryPlantShadowMesh = "vegetable_strawbery_plant_shadow.mesh";

/// Half the width of a cluster's plants.
const float kBerryClusterRadius = 0.6f;
const float kBerryPlantHeight = 0.35f;

/// The low plants of a cluster: a wide mound of leaves and two smaller ones beside it.
MeshPlan berryPlantMesh()
{
    return {"",
            {{kBerryLeaves,
              {staticBox(0, kBerryPlantHeight * 0.5f, 0, kBerryClusterRadius, kBerryPlantHeight * 0.5f, 0.45f),
               staticBox(0.35f, 0.2f, 0.3f, 0.3f, 0.2f, 0.25f), staticBox(-0.4f, 0.15f, -0.25f, 0.25f, 0.15f, 0.3f)}}}};
}

MeshPlan berryShadowMesh()
{
    return {"", {{kBerryShadow, {staticBox(0, 0.01f, 0, kBerryClusterRadius + 0.1f, 0.005f, 0.55f)}}}};
}

/// A bunch of berries: one more berry for each look, hanging round the bunch's node.
MeshPlan berryBunchMesh(int look)
{
    std::vector<Box> berries;
    for (int i = 0; i <= look; ++i)
    {
        const float angle = 2.1f * static_cast<float>(i);
        berries.push_back(staticBox(0.07f * std::cos(angle), -0.02f * static_cast<float>(i % 2),
                                    0.07f * std::sin(angle), 0.035f, 0.04f, 0.035f));
    }
    return {"", {{kBerryFruit, berries}}};
}

/** The plants with their shadow on a node whose name ends in no digit,
    then the bunches on nodes "bunch" + a letter + the bunch's look. */
std::string berryClusterModel(int look)
{
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"plants\">\n"
         << "      <rotation angle=\"" << 50 * look << "\" x=\"0\" y=\"1\" z=\"0\"/>\n"
         << "      <entity name=\"plants\" meshFile=\"" << kBerryPlantMesh << "\"/>\n"
         << "      <entity name=\"plants_shadow\" meshFile=\"" << kBerryPlantShadowMesh << "\"/>\n"
         << "    </node>\n";
    const int bunches = berryBunchCount(look);
    for (int i = 0; i < bunches; ++i)
    {
        const float angle = 6.2832f * static_cast<float>(i) / static_cast<float>(bunches) + 0.3f * look;
        const float reach = (i % 2 ? 0.45f : 0.3f);
        text << "    <node name=\"bunch" << static_cast<char>('a' + i) << 1 + (i + look) % kBerryBunchLooks << "\">\n"
             << "      <position x=\"" << reach * std::cos(angle) << "\" y=\"" << kBerryPlantHeight - 0.02f << "\" z=\""
             << reach * std::sin(angle) << "\"/>\n"
             << "    </node>\n";
    }
    text << "  </nodes>\n</scene>\n";
    return text.str();
}

std::string berryMaterials()
{
    std::ostringstream shadow;
    shadow << "material " << kBerryShadow << "\n{\n    technique\n    {\n        pass\n        {\n"
           << "            ambient 0 0 0\n            diffuse 0 0 0 0.4\n"
           << "            scene_blend alpha_blend\n            depth_write off\n"
           << "        }\n    }\n}\n\n";
    // Ripe bushes light up under the pointer: the highlight goes beside a main pass that programs draw.
    return shadow.str() +
           materialScript({{kBerryLeaves, {55, 120, 45, 255}, ""}, {kBerryFruit, {210, 30, 40, 255}, ""}},
                          figurePrograms());
}

} // namespace

int berryBunchCount(int look)
{
    return 4 + look;
}

void registerBerryBushAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    assets["vegetable_strawbery.material"] = textAsset(berryMaterials);
    assets[kBerryPlantMesh] = meshAsset(berryPlantMesh);
    assets[kBerryPlantShadowMesh] = meshAsset(berryShadowMesh);
    for (int look = 1; look <= kBerryBunchLooks; ++look)
        assets["vegetable_strawbery_fruits" + std::to_string(look) + ".mesh"] =
            meshAsset([look] { return berryBunchMesh(look); });
    for (int look = 1; look <= kBerryClusterLooks; ++look)
        assets["vegetable_strawbery_cluster" + std::to_string(look) + ".model"] =
            textAsset([look] { return berryClusterModel(look); });
}

} // namespace AssetGen
