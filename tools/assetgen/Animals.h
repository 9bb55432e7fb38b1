#pragma once

#include "tools/assetgen/MeshKit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The farm's animals: a low-poly body per species (four-legged grazers,
    birds, fish and butterflies), its skeleton and the models and materials
    the animal templates name. Every skeleton carries every animation that
    any template binds to a state, so each look of a species can play each
    of its states; the motion of an animation follows its name (walk, run,
    peck, nod, lie down, ...). */
namespace AssetGen
{

/// Every material the bodies and the templates' looks name: "animal_" + species + "_" + look.
std::vector<MaterialPlan> animalMaterials();

/** The animation names bound in the template files, in first-seen order;
    a file that cannot be read throws std::runtime_error. */
std::vector<std::string> readTemplateAnimations(const std::vector<std::string>& templateFiles);

/** Adds every animal asset to the generator's catalogue, each by its file
    name. The skeletons are made from the template files given as inputs. */
void registerAnimalAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets);

} // namespace AssetGen
