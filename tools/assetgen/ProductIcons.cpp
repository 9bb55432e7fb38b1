#include "tools/assetgen/ProductIcons.h"

#include "tools/assetgen/Animals.h"
#include "tools/assetgen/ContentItems.h"

#include <set>
#include <sstream>

namespace AssetGen
{

namespace
{
const char* const kIconSuffix = "_icon.mesh";

/// The crops of the design rows: the fields' and the patches'.
std::vector<std::string> iconCrops()
{
    std::vector<std::string> crops = contentItems().fieldCrops;
    for (const VegetableRow& vegetable : contentItems().vegetables)
        crops.push_back(vegetable.name);
    return crops;
}

/// The kinds of fruit tree, each after the first fruit of its kind.
std::vector<std::string> iconFruitItems()
{
    std::vector<std::string> items;
    std::set<std::string> kinds;
    for (const std::string& fruit : contentItems().fruits)
    {
        if (kinds.insert(itemKind(fruit)).second)
            items.push_back(fruit);
    }
    return items;
}
const char* const kAnimalMaterialPrefix = "animal_";

bool isCorralIcon(const std::string& meshFile)
{
    return !meshFile.empty() && meshFile[0] == '_';
}

/// An animal's look that is no item of its own: a body's details, a shorn sheep.
bool isItemLook(const std::string& look)
{
    return look != "detail" && look != "shorn";
}

/** The corral animals' icon materials, one per animal item ("_cow_brown"),
    in the colour of the animal's own body. */
std::vector<MaterialPlan> corralIconMaterials()
{
    std::vector<MaterialPlan> materials;
    for (const MaterialPlan& body : animalMaterials())
        for (const std::string& animal : contentItems().corralSpecies)
        {
            const std::string species = kAnimalMaterialPrefix + animal + "_";
            if (body.name.compare(0, species.size(), species) == 0 && isItemLook(body.name.substr(species.size())))
                materials.push_back(
                    {body.name.substr(std::string(kAnimalMaterialPrefix).size() - 1), body.diffuse, ""});
        }
    return materials;
}
} // namespace

std::vector<std::string> productIconMeshes()
{
    std::vector<std::string> files;
    for (const std::string& crop : iconCrops())
        files.push_back("vegetable_" + crop + kIconSuffix);
    for (const std::string& fruit : iconFruitItems())
        files.push_back("tree_" + itemKind(fruit) + kIconSuffix);
    // The corrals' species: their products have no model prefix, so the game asks for "_<species>_icon.mesh".
    for (const std::string& animal : contentItems().corralSpecies)
        files.push_back("_" + animal + kIconSuffix);
    return files;
}

MeshPlan productIconMesh(const std::string& meshFile)
{
    // The model's own material: the item's, named like the mesh without "_icon.mesh" (wheat's keeps "_icon").
    std::string material = meshFile.substr(0, meshFile.size() - std::string(kIconSuffix).size());
    if (isCorralIcon(meshFile))
    {
        // A small beast: body, head and four legs, in the first look's colour (the game sets the item's).
        std::string look;
        for (const MaterialPlan& item : corralIconMaterials())
            if (look.empty() && item.name.compare(0, material.size() + 1, material + "_") == 0)
                look = item.name;
        return {"",
                {{look,
                  {staticBox(0, 0.05f, 0, 0.5f, 0.05f, 0.5f), staticBox(0, 0.45f, 0, 0.3f, 0.15f, 0.15f),
                   staticBox(0.35f, 0.6f, 0, 0.1f, 0.1f, 0.08f), staticBox(-0.2f, 0.2f, -0.1f, 0.04f, 0.12f, 0.04f),
                   staticBox(-0.2f, 0.2f, 0.1f, 0.04f, 0.12f, 0.04f), staticBox(0.2f, 0.2f, -0.1f, 0.04f, 0.12f, 0.04f),
                   staticBox(0.2f, 0.2f, 0.1f, 0.04f, 0.12f, 0.04f)}}}};
    }
    if (material == "vegetable_wheat")
        material += "_icon";
    // A tree's in the colour of the first fruit of its kind ("tree_apple_red").
    for (const std::string& fruit : iconFruitItems())
    {
        if (material == "tree_" + itemKind(fruit))
            material = "tree_" + fruit;
    }
    // A small bundle standing on a plate: three pieces of the product.
    return {"",
            {{material,
              {staticBox(0, 0.05f, 0, 0.5f, 0.05f, 0.5f), staticBox(-0.18f, 0.3f, 0, 0.15f, 0.2f, 0.15f),
               staticBox(0.18f, 0.3f, 0, 0.15f, 0.2f, 0.15f), staticBox(0, 0.6f, 0, 0.15f, 0.15f, 0.15f)}}}};
}

std::string productIconMaterials()
{
    std::ostringstream text;
    text << "material vegetable_wheat_icon\n{\n    technique\n    {\n        pass main\n        {\n"
         << "            ambient 0.85 0.7 0.3\n            diffuse 0.85 0.7 0.3 1\n        }\n    }\n}\n";
    text << materialScript(corralIconMaterials());
    return text.str();
}

} // namespace AssetGen
