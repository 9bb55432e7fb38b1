#include "tools/assetgen/Flowers.h"

#include <sstream>

namespace AssetGen
{

namespace
{

const char* const kFlowerShadowMaterial = "flower_shadow";
const char* const kFlowerLeafMaterial = "flower_leaf";
const char* const kFlowerEmptyBedMaterial = "flower_emptybed";
const char* const kFlowerCloudMaterial = "flower_emptybed_cloud";
/// The soil a farm's bed shows on its ground, so that the bed the pointer finds is seen.
const char* const kFlowerSoilMaterial = "flower_bedsoil";
/// A bloom's half width at full size; the game shows a quarter of it on a sprout.
const float kFlowerBloomHalfWidth = 0.12f;
/// Every spot of a bed is this far from the next at the least: markers fit within.
const float kFlowerMarkerHalfWidth = 0.2f;

/// The stem's material in a colour (1 based): the game swaps the last digit for the flower's colour.
std::string flowerStemMaterial(const FlowerLook& look, int colour)
{
    return std::string("flower_") + look.mesh + std::to_string(colour);
}

std::string flowerBloomMaterial(const FlowerLook& look, int colour)
{
    return std::string("flower_") + look.mesh + "_bloom" + std::to_string(colour);
}

/// A decoration's material, colour 0: the design data names it "deco_" + mesh + "0".
std::string flowerDecorationMaterial(const std::string& mesh)
{
    return "deco_" + mesh + "0";
}

MeshPlan flowerStemMesh(const FlowerLook& look)
{
    const float half = look.height * 0.5f;
    return {"",
            {{flowerStemMaterial(look, 1), {staticBox(0, half, 0, 0.015f, half, 0.015f)}},
             {kFlowerLeafMaterial,
              {staticBox(0.06f, half * 0.6f, 0, 0.06f, 0.01f, 0.025f),
               staticBox(-0.05f, half * 0.9f, 0, 0.05f, 0.01f, 0.02f)}}}};
}

MeshPlan flowerBloomMesh(const FlowerLook& look)
{
    // One part only: the blooms are drawn instanced, one copy of the mesh each.
    return {"",
            {{flowerBloomMaterial(look, 1),
              {staticBox(0, look.height + 0.04f, 0, kFlowerBloomHalfWidth, 0.04f, kFlowerBloomHalfWidth)}}}};
}

MeshPlan flowerShadowMesh()
{
    return {"", {{kFlowerShadowMaterial, {staticBox(0.04f, 0.005f, 0.04f, 0.14f, 0.005f, 0.14f)}}}};
}

/// The decorations stand on one spot or two (benches, bird baths): their shape by name.
MeshPlan flowerDecorationMesh(const std::string& mesh)
{
    const std::string material = flowerDecorationMaterial(mesh);
    if (mesh == "garden_bench")
        return {"",
                {{material,
                  {staticBox(0, 0.4f, 0, 0.55f, 0.04f, 0.2f), staticBox(0, 0.65f, -0.18f, 0.55f, 0.2f, 0.03f),
                   staticBox(-0.5f, 0.2f, 0, 0.04f, 0.2f, 0.18f), staticBox(0.5f, 0.2f, 0, 0.04f, 0.2f, 0.18f)}}}};
    if (mesh == "birdbath")
        return {
            "",
            {{material, {staticBox(0, 0.35f, 0, 0.08f, 0.35f, 0.08f), staticBox(0, 0.75f, 0, 0.35f, 0.05f, 0.35f)}}}};
    if (mesh == "lantern")
        return {"",
                {{material, {staticBox(0, 0.5f, 0, 0.03f, 0.5f, 0.03f), staticBox(0, 1.05f, 0, 0.1f, 0.1f, 0.1f)}}}};
    // A garden gnome: body and hat.
    return {"", {{material, {staticBox(0, 0.15f, 0, 0.1f, 0.15f, 0.1f), staticBox(0, 0.38f, 0, 0.06f, 0.08f, 0.06f)}}}};
}

MeshPlan flowerDecorationShadowMesh(const std::string& mesh)
{
    const float half = mesh == "garden_bench" || mesh == "birdbath" ? 0.55f : 0.15f;
    return {"", {{kFlowerShadowMaterial, {staticBox(0.05f, 0.005f, 0.05f, half, 0.005f, half * 0.6f + 0.05f)}}}};
}

std::string flowerMarkerMaterial(const std::string& marker)
{
    return "flower_marker_" + marker;
}

MeshPlan flowerSpotMarkerMesh(const std::string& marker)
{
    return {"",
            {{flowerMarkerMaterial(marker),
              {staticBox(0, 0.02f, 0, kFlowerMarkerHalfWidth, 0.01f, kFlowerMarkerHalfWidth)}}}};
}

MeshPlan flowerEmptyBedMesh()
{
    return {"", {{kFlowerEmptyBedMaterial, {staticBox(0, 0.02f, 0, 0.5f, 0.02f, 0.5f)}}}};
}

MeshPlan flowerEmptyBedCloudMesh()
{
    return {"",
            {{kFlowerCloudMaterial,
              {staticBox(0, 1.2f, 0, 0.35f, 0.15f, 0.2f), staticBox(0.2f, 1.35f, 0, 0.2f, 0.12f, 0.15f)}}}};
}

/// A material drawn see-through over the ground: shadows and markers.
void writeFlowerSeeThrough(std::ostringstream& text, const std::string& name, const Colour& colour)
{
    text << "material " << name << "\n{\n    technique\n    {\n        pass\n        {\n"
         << "            ambient 0 0 0\n            diffuse " << colour.r / 255.0f << ' ' << colour.g / 255.0f << ' '
         << colour.b / 255.0f << ' ' << colour.a / 255.0f << "\n"
         << "            scene_blend alpha_blend\n            depth_write off\n"
         << "        }\n    }\n}\n\n";
}

std::string flowerMaterials()
{
    std::ostringstream text;
    writeFlowerSeeThrough(text, kFlowerShadowMaterial, {0, 0, 0, 115});
    writeFlowerSeeThrough(text, kFlowerEmptyBedMaterial, {150, 110, 70, 160});
    writeFlowerSeeThrough(text, kFlowerCloudMaterial, {250, 250, 255, 190});
    // The soil hides nothing: the shadows and markers on it and the flowers in it depth-test against the ground.
    text << "material " << kFlowerSoilMaterial << "\n{\n    technique\n    {\n        pass\n        {\n"
         << "            ambient 0.41 0.29 0.2\n            diffuse 0.41 0.29 0.2\n            depth_write off\n"
         << "        }\n    }\n}\n\n";
    const Colour markerColours[] = {{230, 230, 230, 140}, {230, 170, 60, 160}, {220, 60, 50, 170}, {90, 210, 80, 170}};
    for (std::size_t i = 0; i < flowerSpotMarkers().size(); ++i)
        writeFlowerSeeThrough(text, flowerMarkerMaterial(flowerSpotMarkers()[i]), markerColours[i % 4]);
    std::vector<MaterialPlan> flat = {{kFlowerLeafMaterial, {70, 140, 50, 255}, ""}};
    for (const FlowerLook& look : flowerLooks())
    {
        for (std::size_t colour = 1; colour <= look.colours.size(); ++colour)
        {
            flat.push_back({flowerStemMaterial(look, static_cast<int>(colour)), {60, 130, 45, 255}, ""});
            flat.push_back({flowerBloomMaterial(look, static_cast<int>(colour)), look.colours[colour - 1], ""});
        }
    }
    const Colour decorationColours[] = {
        {200, 60, 50, 255}, {140, 100, 60, 255}, {170, 170, 160, 255}, {60, 60, 70, 255}};
    for (std::size_t i = 0; i < flowerBedDecorations().size(); ++i)
        flat.push_back({flowerDecorationMaterial(flowerBedDecorations()[i]), decorationColours[i % 4], ""});
    return text.str() + materialScript(flat);
}

} // namespace

const std::vector<FlowerLook>& flowerLooks()
{
    static const std::vector<FlowerLook> sLooks = {
        {"rose", 0.45f, {{200, 30, 40, 255}, {245, 245, 240, 255}}},
        {"tulip", 0.35f, {{250, 215, 40, 255}, {215, 40, 45, 255}}},
        {"daisy", 0.25f, {{250, 250, 245, 255}}},
    };
    return sLooks;
}

const std::vector<std::string>& flowerBedDecorations()
{
    static const std::vector<std::string> sDecorations = {"gnome", "garden_bench", "birdbath", "lantern"};
    return sDecorations;
}

const std::vector<std::string>& flowerSpotMarkers()
{
    static const std::vector<std::string> sMarkers = {"empty", "occupied", "placementoccupied", "placementok"};
    return sMarkers;
}

void registerFlowerAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    for (const FlowerLook& look : flowerLooks())
    {
        const std::string base = std::string("flower_") + look.mesh;
        assets[base + ".mesh"] = meshAsset([look] { return flowerStemMesh(look); });
        assets[base + "_bloom.mesh"] = meshAsset([look] { return flowerBloomMesh(look); });
    }
    assets["flower_shadow.mesh"] = meshAsset(flowerShadowMesh);
    for (const std::string& mesh : flowerBedDecorations())
    {
        assets["item_" + mesh + ".mesh"] = meshAsset([mesh] { return flowerDecorationMesh(mesh); });
        assets["item_" + mesh + "_shadow.mesh"] = meshAsset([mesh] { return flowerDecorationShadowMesh(mesh); });
    }
    for (const std::string& marker : flowerSpotMarkers())
        assets["misc_flowerbedhelper_" + marker + ".mesh"] =
            meshAsset([marker] { return flowerSpotMarkerMesh(marker); });
    assets["misc_emptyflowerbed.mesh"] = meshAsset(flowerEmptyBedMesh);
    assets["misc_emptyflowerbed_cloud.mesh"] = meshAsset(flowerEmptyBedCloudMesh);
    assets["flowers.material"] = textAsset(flowerMaterials);
}

} // namespace AssetGen
