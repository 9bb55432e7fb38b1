/*
 * Supplies the sky as one box mesh and its material script, joined only by the name env_sky, which
 * the script spells out again.
 */
#include "tools/assetgen/Sky.h"

namespace AssetGen
{

namespace
{
const char* const kSkyMaterial = "env_sky";
}

MeshPlan skyMesh()
{
    // Within the camera's far clip from anywhere over the farm.
    return {"", {{kSkyMaterial, {staticBox(0.0f, 100.0f, 0.0f, 300.0f, 150.0f, 300.0f)}}}};
}

std::string skyMaterials()
{
    // Black ambient and diffuse leave the emissive colour alone; culling is off because the box's
    // faces are seen from behind.
    return "material env_sky\n"
           "{\n"
           "    technique\n"
           "    {\n"
           "        pass main\n"
           "        {\n"
           "            ambient 0 0 0\n"
           "            diffuse 0 0 0\n"
           "            specular 0 0 0 0\n"
           "            emissive 0.55 0.75 0.95\n"
           "            cull_hardware none\n"
           "            depth_write off\n"
           "        }\n"
           "    }\n"
           "}\n";
}

} // namespace AssetGen
