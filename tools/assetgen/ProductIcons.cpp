#include "tools/assetgen/ProductIcons.h"

#include <sstream>

namespace AssetGen
{

namespace
{
const char* const kIconCrops[] = {"wheat", "barley", "rye", "corn", "carrot", "potato", "onion", "cabbage", "pumpkin"};
const char* const kIconFruits[] = {"apple", "pear", "plum", "cherry"};
const char* const kIconSuffix = "_icon.mesh";
} // namespace

std::vector<std::string> productIconMeshes()
{
    std::vector<std::string> files;
    for (const char* crop : kIconCrops)
        files.push_back(std::string("vegetable_") + crop + kIconSuffix);
    for (const char* fruit : kIconFruits)
        files.push_back(std::string("tree_") + fruit + kIconSuffix);
    return files;
}

MeshPlan productIconMesh(const std::string& meshFile)
{
    // The model's own material: the item's, named like the mesh without "_icon.mesh" (wheat's keeps "_icon").
    std::string material = meshFile.substr(0, meshFile.size() - std::string(kIconSuffix).size());
    if (material == "vegetable_wheat")
        material += "_icon";
    else if (material.compare(0, 5, "tree_") == 0)
        material += material == "tree_apple" ? "_red" : "";
    // A small bundle standing on a plate: three pieces of the product.
    return {"", {{material,
                  {staticBox(0, 0.05f, 0, 0.5f, 0.05f, 0.5f), staticBox(-0.18f, 0.3f, 0, 0.15f, 0.2f, 0.15f),
                   staticBox(0.18f, 0.3f, 0, 0.15f, 0.2f, 0.15f), staticBox(0, 0.6f, 0, 0.15f, 0.15f, 0.15f)}}}};
}

std::string productIconMaterials()
{
    std::ostringstream text;
    text << "material vegetable_wheat_icon\n{\n    technique\n    {\n        pass main\n        {\n"
         << "            ambient 0.85 0.7 0.3\n            diffuse 0.85 0.7 0.3 1\n        }\n    }\n}\n";
    return text.str();
}

} // namespace AssetGen
