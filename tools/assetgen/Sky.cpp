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
    return "material env_sky\n"
           "{\n"
           "    technique\n"
           "    {\n"
           "        pass main\n"
           "        {\n"
           "            lighting off\n"
           "            cull_hardware none\n"
           "            depth_write off\n"
           "            texture_unit\n"
           "            {\n"
           "                colour_op_ex source1 src_manual src_current 0.55 0.75 0.95\n"
           "            }\n"
           "        }\n"
           "    }\n"
           "}\n";
}

} // namespace AssetGen
