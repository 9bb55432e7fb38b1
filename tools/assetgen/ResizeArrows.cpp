#include "tools/assetgen/ResizeArrows.h"

#include <sstream>

namespace AssetGen
{

namespace
{
const char* const kArrowMaterial = "misc_resizearrow";
const char* const kTargetMaterial = "misc_resizearrow_target";

/// A flat arrow along +z: a shaft and a head of three narrowing bars, raised by height.
std::vector<Box> flatArrow(float height, float thickness)
{
    return {staticBox(0, height, -0.4f, 0.15f, thickness, 0.6f), staticBox(0, height, 0.3f, 0.6f, thickness, 0.12f),
            staticBox(0, height, 0.5f, 0.4f, thickness, 0.1f), staticBox(0, height, 0.68f, 0.18f, thickness, 0.08f)};
}

void writeMaterial(std::ostringstream& text, const char* name, float r, float g, float b, float a)
{
    text << "material " << name << "\n{\n    technique\n    {\n"
         << "        pass main\n        {\n"
         << "            ambient " << r << ' ' << g << ' ' << b << "\n"
         << "            diffuse " << r << ' ' << g << ' ' << b << ' ' << a << "\n"
         << "            emissive " << r * 0.4f << ' ' << g * 0.4f << ' ' << b * 0.4f << "\n"
         << "            scene_blend alpha_blend\n"
         << "            depth_write off\n"
         << "        }\n    }\n}\n\n";
}
} // namespace

MeshPlan resizeArrowMesh()
{
    return {"", {{kArrowMaterial, flatArrow(0.1f, 0.08f)}}};
}

MeshPlan resizeArrowTargetMesh()
{
    return {"", {{kTargetMaterial, flatArrow(0.02f, 0.01f)}}};
}

std::string resizeArrowMaterials()
{
    std::ostringstream text;
    writeMaterial(text, kArrowMaterial, 1.0f, 1.0f, 1.0f, 0.9f);
    writeMaterial(text, kTargetMaterial, 1.0f, 1.0f, 1.0f, 0.7f);
    return text.str();
}

} // namespace AssetGen
