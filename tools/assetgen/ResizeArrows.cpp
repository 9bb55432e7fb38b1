#include "tools/assetgen/ResizeArrows.h"

#include <sstream>

namespace AssetGen
{

namespace
{
const char* const kArrowMaterial = "misc_resizearrow";
const char* const kTargetMaterial = "misc_resizearrow_target";

/** The arrows float this high over their node, above the corral fence's
    posts (1.2 m), so that the fence never hides them. */
const float kArrowHeight = 1.5f;
/// The arrow's size against the flat mark's first drawing: twice as long and wide, to be seen over a 6 m tile.
const float kArrowScale = 2.0f;

/// A flat arrow along +z: a shaft and a head of three narrowing bars, raised by height.
std::vector<Box> flatArrow(float height, float thickness)
{
    const float k = kArrowScale;
    return {staticBox(0, height, -0.4f * k, 0.15f * k, thickness, 0.6f * k),
            staticBox(0, height, 0.3f * k, 0.6f * k, thickness, 0.12f * k),
            staticBox(0, height, 0.5f * k, 0.4f * k, thickness, 0.1f * k),
            staticBox(0, height, 0.68f * k, 0.18f * k, thickness, 0.08f * k)};
}

/** Ambient and emissive light take the diffuse colour's hue, so that the
    game's red clone of the arrow, which sets the diffuse alone, stays
    plainly red instead of washing out to pink. */
void writeMaterial(std::ostringstream& text, const char* name, float r, float g, float b, float a)
{
    text << "material " << name << "\n{\n    technique\n    {\n"
         << "        pass main\n        {\n"
         << "            ambient " << r << ' ' << g << ' ' << b << "\n"
         << "            diffuse " << r << ' ' << g << ' ' << b << ' ' << a << "\n"
         << "            emissive " << r * 0.5f << ' ' << g * 0.5f << ' ' << b * 0.5f << "\n"
         << "            scene_blend alpha_blend\n"
         << "            depth_write off\n"
         << "        }\n    }\n}\n\n";
}
} // namespace

MeshPlan resizeArrowMesh()
{
    return {"", {{kArrowMaterial, flatArrow(kArrowHeight, 0.08f)}}};
}

MeshPlan resizeArrowTargetMesh()
{
    // At the arrow's own height, so that the mark lies where the dragged arrow stood.
    return {"", {{kTargetMaterial, flatArrow(kArrowHeight - 0.05f, 0.01f)}}};
}

std::string resizeArrowMaterials()
{
    std::ostringstream text;
    writeMaterial(text, kArrowMaterial, 0.95f, 0.05f, 0.03f, 0.9f);
    writeMaterial(text, kTargetMaterial, 0.95f, 0.35f, 0.3f, 0.7f);
    return text.str();
}

} // namespace AssetGen
