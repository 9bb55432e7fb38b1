// Makes the game's binary data files at build time:
//   assetgen [--<list>=<item>,...] <output file> ... [-- <input file> ...]
// Each output's file name picks its asset; the lists are the content items
// of the design rows the assets are made for (ContentItems.h); the inputs are
// data files the assets are made from. The build runs it once per family of
// files (see generate.cmake): one process makes a whole folder's worth of
// small files.
//   assetgen --estate <field sets> <folder>
// makes every file of the farm "estate<field sets>" into the folder, when a
// benchmark that keeps many workers busy runs (see AssetGen::estateLayout).

#include "tools/assetgen/Animals.h"
#include "tools/assetgen/Assets.h"
#include "tools/assetgen/BerryBushes.h"
#include "tools/assetgen/Buildings.h"
#include "tools/assetgen/ContentItems.h"
#include "tools/assetgen/Farm.h"
#include "tools/assetgen/Farmhouse.h"
#include "tools/assetgen/Fields.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/FishingRod.h"
#include "tools/assetgen/Flowers.h"
#include "tools/assetgen/MealProps.h"
#include "tools/assetgen/OrchardTrees.h"
#include "tools/assetgen/Patches.h"
#include "tools/assetgen/ProductIcons.h"
#include "tools/assetgen/ResizeArrows.h"
#include "tools/assetgen/SelectionMarkers.h"
#include "tools/assetgen/Sky.h"
#include "tools/assetgen/TileContents.h"
#include "tools/assetgen/WellProps.h"
#include "tools/assetgen/WildLand.h"
#include "tools/assetgen/WorkIcons.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Inputs;
/// Makes the file at the path from the inputs; false on failure.
typedef std::function<bool(const std::string& path, const Inputs& inputs)> Writer;

// The font definition names its texture file, which lies beside it.
const char* const kDebugFontTexture = "debugfont.dds";
// The clothes' texture, beside the figures' material script.
const char* const kClothTexture = "character_cloth.dds";
/// An estate of more field sets is refused before its ground is laid out.
const int kMostEstateFieldSets = 400;

Writer text(std::function<std::string()> make)
{
    return [make](const std::string& path, const Inputs&) { return AssetGen::writeText(make(), path); };
}

Writer mesh(std::function<AssetGen::MeshPlan()> make)
{
    return [make](const std::string& path, const Inputs&) { return AssetGen::writeMesh(make(), nullptr, path); };
}

Writer skinnedMesh(std::function<AssetGen::MeshPlan()> make, std::function<AssetGen::SkeletonPlan()> skeleton)
{
    return [make, skeleton](const std::string& path, const Inputs&) {
        const AssetGen::SkeletonPlan bones = skeleton();
        return AssetGen::writeMesh(make(), &bones, path);
    };
}

/// A figure's body or head, skinned by the figures' vertex program.
Writer skinnedFigure(std::function<AssetGen::MeshPlan()> make, std::function<AssetGen::SkeletonPlan()> skeleton)
{
    return [make, skeleton](const std::string& path, const Inputs&) {
        const AssetGen::SkeletonPlan bones = skeleton();
        AssetGen::checkSkinnedFigure(bones);
        return AssetGen::writeMesh(make(), &bones, path);
    };
}

/// The adult skeleton's bones alone: enough to bind a body mesh.
AssetGen::SkeletonPlan adultBones()
{
    AssetGen::SkeletonPlan skeleton = AssetGen::adultSkeleton({});
    skeleton.animations.clear();
    return skeleton;
}

AssetGen::SkeletonPlan childBones()
{
    AssetGen::SkeletonPlan skeleton = AssetGen::childSkeleton({});
    skeleton.animations.clear();
    return skeleton;
}

/// A body's skeleton with the animations of the figure and of every activity file given.
Writer bodySkeleton(std::function<AssetGen::SkeletonPlan(const std::vector<std::string>&)> make)
{
    return [make](const std::string& path, const Inputs& inputs) {
        std::vector<std::string> names;
        for (const std::string& activities : inputs)
        {
            const std::vector<std::string> more = AssetGen::readActivityAnimations(activities);
            names.insert(names.end(), more.begin(), more.end());
        }
        return AssetGen::writeSkeleton(make(names), path);
    };
}

void addMealPropAssets(std::map<std::string, Writer>& assets)
{
    using namespace AssetGen;
    assets["misc_foodplate_plate.mesh"] = mesh(foodPlateMesh);
    assets["misc_foodplate_meal.mesh"] = mesh(foodPlateMealMesh);
    assets["misc_foodplate_stackplates.mesh"] = mesh(foodPlateStackMesh);
    assets["misc_foodplate.model"] = text(foodPlateModel);
    assets["misc_foodplate_stack.model"] = text(foodPlateStackModel);
    assets["misc_foodplate_table.mesh"] = mesh(foodPlateTableMesh);
    assets["misc_foodplate_table_shadow.mesh"] = mesh(foodPlateTableShadowMesh);
    assets["misc_cradle.mesh"] = mesh(cradleMesh);
    assets["misc_cradle_empty.mesh"] = mesh(cradleEmptyMesh);
    assets["character_cradlebaby.mesh"] = skinnedMesh(cradleBabyMesh, cradleBabySkeleton);
    assets[kCradleBabySkeleton] = [](const std::string& path, const Inputs&) {
        return writeSkeleton(cradleBabySkeleton(), path);
    };
    assets["misc_cradle.model"] = text(cradleModel);
    // Drawn by the figures' programs: the food stack and the cradle light up under the pointer.
    assets["misc_mealprops.material"] = text([] { return materialScript(mealPropMaterials(), figurePrograms()); });
}

/// Every file of a farm but its sign: terrain, scenes, camera limits, materials and the small meshes they place.
void addFarmAssets(std::map<std::string, Writer>& assets, const AssetGen::FarmLayout& farm)
{
    using namespace AssetGen;
    const std::string& name = farmName(farm);
    assets[name + "_terrain.mesh"] = [&farm](const std::string& path, const Inputs&) {
        return writeFarmTerrain(farm, path);
    };
    assets[name + "_skirt.mesh"] = [&farm](const std::string& path, const Inputs&) {
        return writeFarmSkirt(farm, path);
    };
    assets[name + ".scene"] = text([&farm] { return farmScene(farm); });
    // The scenarios played on the farm, each with the places they use.
    for (const std::string& scene : farmScenarioScenes(farm))
        assets[scene + ".scene"] = text([&farm] { return scenarioScene(farm); });
    assets[name + ".cameralimits"] = text([&farm] { return farmCameraLimits(farm); });
    assets[name + ".material"] = text([&farm] { return farmMaterialScript(farm); });
    assets[name + "_roadmarker.mesh"] = mesh([&farm] { return farmRoadMarkerMesh(farm); });
    assets[name + "_fencepost.mesh"] = mesh([&farm] { return farmFencePostMesh(farm); });
    assets[name + "_bush.mesh"] = mesh([&farm] { return farmBushMesh(farm); });
    assets[name + "_pond.mesh"] = mesh([&farm] { return farmPondMesh(farm); });
    assets[name + "_pond1.model"] = text([&farm] { return farmPondModel(farm); });
}

/** Every asset by its file name. A new asset is one line here (or a row in
    the table of its family) and one line in generate.cmake. */
std::map<std::string, Writer> makeCatalogue()
{
    using namespace AssetGen;
    std::map<std::string, Writer> assets;

    assets["orvalen.tga"] = [](const std::string& path, const Inputs&) { return writeTga(paintWindowIcon(), path); };
    assets["debugfont.dds"] = [](const std::string& path, const Inputs&) { return writeDds(paintDebugFont(), path); };
    assets["debug.fontdef"] = text([] { return debugFontDefinition(kDebugFontTexture); });
    assets["gallery.dds"] = [](const std::string& path, const Inputs&) {
        return writeDds(paintGalleryAtlas(), path, DO_RED_FIRST);
    };
    assets["interface_main.dds"] = [](const std::string& path, const Inputs&) {
        return writeDds(paintMainAtlas(), path, DO_RED_FIRST);
    };
    assets["interface_main.txt"] = text(mainAtlasCoords);
    assets["interface_windows.dds"] = [](const std::string& path, const Inputs&) {
        return writeDds(paintWindowsAtlas(), path, DO_RED_FIRST);
    };
    assets["interface_windows.txt"] = text(windowsAtlasCoords);
    assets["interface_menu.dds"] = [](const std::string& path, const Inputs&) {
        return writeDds(paintMenuAtlas(), path, DO_RED_FIRST);
    };
    assets["interface_menu.txt"] = text(menuAtlasCoords);
    for (int frame = 0; frame < 4; ++frame)
        assets["cursor_hand_" + std::to_string(frame) + ".dds"] = [frame](const std::string& path, const Inputs&) {
            return writeDds(paintCursorFrame(frame), path);
        };

    // The people: skeletons, bodies with their model and attachment files,
    // heads, hair and hats, shadow, and the programs their materials draw with.
    assets[kAdultSkeleton] = bodySkeleton(adultSkeleton);
    assets[kChildSkeleton] = bodySkeleton(childSkeleton);
    assets[kHeadSkeleton] = [](const std::string& path, const Inputs&) { return writeSkeleton(headSkeleton(), path); };
    for (const std::string& body : figureBodies())
    {
        assets["character_" + body + ".mesh"] =
            skinnedFigure([body] { return bodyMesh(body); }, isChildBody(body) ? childBones : adultBones);
        assets["character_" + body + ".model"] = text([body] { return bodyModelFile(body); });
        assets["character_" + body + ".attachments"] = text(adultAttachmentFile);
    }
    for (const std::string& head : figureHeads())
        assets["character_" + head + ".mesh"] = skinnedFigure([head] { return headMesh(head); }, headSkeleton);
    for (const std::string& hair : figureHairMeshes())
        assets[hair] = mesh([hair] { return hairMesh(hair); });
    assets["character_shadow1.mesh"] = mesh(shadowMesh);
    assets["characters.material"] = text([] {
        return materialScript(skinnedFigureMaterials(kClothTexture), skinnedFigurePrograms()) +
               materialScript(figureMaterials(), figurePrograms());
    });
    assets["characters.program"] = text(figureProgramScript);
    assets["figure_main.vert"] = text(figureVertexShader);
    assets["figure_skinned.vert"] = text(figureSkinnedVertexShader);
    assets["figure_main.frag"] = text([] { return figureFragmentShader(false); });
    assets["figure_main_textured.frag"] = text([] { return figureFragmentShader(true); });
    assets[kClothTexture] = [](const std::string& path, const Inputs&) { return writeDds(paintCloth(), path); };

    // The tools in the workers' hands.
    for (const std::string& tool : figureTools())
        assets["tool_" + tool + ".mesh"] = mesh([tool] { return toolMesh(tool); });
    assets["tools.material"] = text([] { return materialScript(toolMaterials()); });
    // The fisher's rod, which plays the fisher's own animation names.
    registerFishingRodAssets(assets);
    // The baby a worker dandles.
    assets["character_baby1.mesh"] = mesh(babyMesh);
    assets["character_baby1.model"] = text(babyModelFile);

    // The buildings' parts: the farmhouse door swings on its hinge node.
    assets["farmhouse_door.mesh"] = mesh(farmhouseDoorMesh);
    assets["farmhouse_door.model"] = text(farmhouseDoorModel);
    // Drawn by the figures' programs: the doors belong to the farmhouse, which takes a highlight pass.
    assets["buildings.material"] = text([] { return materialScript(buildingMaterials(), figurePrograms()); });
    // The farmhouse at every level: layout, the states of house and kitchen, the building sites.
    addFarmhouseAssets(assets);

    // The farms that come with the game: terrain, scenes, camera limits and the small meshes they place.
    for (const FarmLayout* layout : farmLayouts())
        addFarmAssets(assets, *layout);
    assets["misc_laborersign.mesh"] = mesh(farmSignMesh);
    // The ground's programs and the cloud shadows that drift over it, one texture per sky.
    assets["terrain.program"] = text(terrainProgramScript);
    assets["terrain.vert"] = text(terrainVertexShader);
    assets["terrain.frag"] = text(terrainFragmentShader);
    const std::pair<const char*, double> skies[] = {{"spring", 0.4}, {"sunny", 0.15}, {"cloudy", 0.7}, {"rainy", 1.0}};
    for (size_t sky = 0; sky < 4; ++sky)
    {
        const int seed = static_cast<int>(sky) + 1;
        const double cover = skies[sky].second;
        assets[std::string("clouds_") + skies[sky].first + ".dds"] =
            [seed, cover](const std::string& path, const Inputs&) { return writeDds(paintClouds(seed, cover), path); };
    }

    // The soft round puff every particle billboard shows in its own colour.
    assets["effects_puff.dds"] = [](const std::string& path, const Inputs&) {
        return writeDds(paintParticlePuff(), path);
    };

    // The icons over workplaces: the job icon with its frames and the query icon.
    assets["misc_jobicon.model"] = text(jobIconModelFile);
    assets["misc_characterselection.model"] = text(selectionRingModelFile);
    assets["misc_characterdestination.model"] = text(destinationModelFile);
    assets["misc_characterselection.mesh"] = mesh(selectionRingMesh);
    assets["misc_characterselection2.mesh"] = mesh(selectionSecondMesh);
    assets["misc_characterdestination.mesh"] = mesh(destinationMesh);
    assets["misc_selection.material"] = text(selectionMarkerMaterials);
    // The plan tool's resize arrows.
    assets["misc_resizearrow.mesh"] = mesh(resizeArrowMesh);
    assets["misc_resizearrow_target.mesh"] = mesh(resizeArrowTargetMesh);
    assets["misc_resizearrow.material"] = text(resizeArrowMaterials);
    // The plan tool's product icons over planned crops and trees.
    for (const std::string& icon : productIconMeshes())
        assets[icon] = mesh([icon] { return productIconMesh(icon); });
    assets["producticons.material"] = text(productIconMaterials);
    assets["env_sky.mesh"] = mesh(skyMesh);
    assets["env_sky.material"] = text(skyMaterials);
    assets["misc_jobicon_workers.mesh"] = mesh(jobIconWorkersMesh);
    assets["misc_jobicon_kind.mesh"] = mesh(jobIconKindMesh);
    assets["misc_emptyplanicon.mesh"] = mesh(emptyPlanIconMesh);
    assets["misc_icons.material"] = text(workIconMaterials);
    for (int frame = 0; frame < kJobIconWorkerFrames; ++frame)
        assets[jobIconWorkersFrame(frame)] = [frame](const std::string& path, const Inputs&) {
            return writeDds(paintJobIconWorkers(frame), path);
        };
    for (int frame = 0; frame < kJobIconKindFrames; ++frame)
        assets[jobIconKindFrame(frame)] = [frame](const std::string& path, const Inputs&) {
            return writeDds(paintJobIconKind(frame), path);
        };

    // The meal and baby props: plates, their stack and table, the cradles.
    addMealPropAssets(assets);
    // The well with its bucket, and the marker of the places props are put on.
    registerWellProps(assets);
    // What the player plans on the tiles: plan icons, markers, the critical
    // bar, the contents' grounds, sticks, building stages, fences and tools.
    registerTileContentAssets(assets);
    // The animals: bodies, skeletons with the animations their templates bind, models and materials.
    registerAnimalAssets(assets);
    // The vegetable patches' plants, their layouts and materials.
    registerPatchAssets(assets);
    // Wild land: its looks, detailed and static, with the trees and stones cleared from it.
    registerWildLandAssets(assets);
    // The orchards' fruit trees by kind and stage, their fruit, blossoms and fallen piles.
    registerOrchardAssets(assets);
    // The fields' rows: sown ground, the crops with their harvest animations.
    registerFieldAssets(assets);
    // The berry bushes the scenarios place: cluster models and their bunches of berries.
    registerBerryBushAssets(assets);
    // The flower beds: flowers with their blooms in every colour, decorations, markers.
    registerFlowerAssets(assets);
    return assets;
}

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Makes one output; false (with the reason on standard error) when it can't.
bool makeAsset(const std::map<std::string, Writer>& assets, const std::string& path, const Inputs& inputs)
{
    const auto asset = assets.find(fileName(path));
    if (asset == assets.end())
    {
        std::fprintf(stderr, "assetgen: no asset is called %s\n", fileName(path).c_str());
        return false;
    }
    try
    {
        if (asset->second(path, inputs))
            return true;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), error.what());
        return false;
    }
    std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    return false;
}

/// The estate of so many field sets, every file of it written into the folder; the exit status.
int makeEstate(const std::string& fieldSetsText, const std::string& folder)
{
    char* end = nullptr;
    const long fieldSets = std::strtol(fieldSetsText.c_str(), &end, 10);
    if (fieldSetsText.empty() || *end != '\0' || fieldSets < 1 || fieldSets > kMostEstateFieldSets)
    {
        std::fprintf(stderr, "assetgen: an estate has 1 to %d field sets, not \"%s\"\n", kMostEstateFieldSets,
                     fieldSetsText.c_str());
        return 2;
    }
    const AssetGen::FarmLayout farm = AssetGen::estateLayout(static_cast<int>(fieldSets));
    if (farm.cells > AssetGen::kMostFarmCells)
    {
        std::fprintf(stderr, "assetgen: an estate of %ld field sets needs a ground of %d cells, more than %d\n",
                     fieldSets, farm.cells, AssetGen::kMostFarmCells);
        return 2;
    }
    std::map<std::string, Writer> assets;
    addFarmAssets(assets, farm);
    const std::string& name = AssetGen::farmName(farm);
    assets["farm_" + name + ".xml"] = text([&farm] { return AssetGen::estateFarmScript(farm); });
    assets[name + ".water"] = text([&farm] { return AssetGen::estateWaterAreas(farm); });
    assets[name + ".flowers"] = text([&farm] { return AssetGen::estateFlowerBeds(farm); });
    bool made = true;
    for (const auto& asset : assets)
        made = makeAsset(assets, folder + "/" + asset.first, {}) && made;
    return made ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--estate")
        return makeEstate(argv[2], argv[3]);
    std::vector<std::string> outputs;
    Inputs inputs;
    AssetGen::ContentItems items;
    bool readingInputs = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        try
        {
            if (!readingInputs && AssetGen::readItemList(argument, items))
                continue;
        }
        catch (const std::exception& error)
        {
            std::fprintf(stderr, "assetgen: %s\n", error.what());
            return 2;
        }
        if (!readingInputs && argument == "--")
            readingInputs = true;
        else
            (readingInputs ? inputs : outputs).push_back(argument);
    }
    if (outputs.empty())
    {
        std::fprintf(stderr, "usage: assetgen [--<list>=<item>,...] <output file> ... [-- <input file> ...]\n");
        return 2;
    }
    AssetGen::setContentItems(items);
    std::map<std::string, Writer> assets;
    try
    {
        assets = makeCatalogue();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "assetgen: %s\n", error.what());
        return 1;
    }
    for (const std::string& path : outputs)
    {
        if (assets.find(fileName(path)) == assets.end())
        {
            std::fprintf(stderr, "assetgen: no asset is called %s\n", fileName(path).c_str());
            return 2;
        }
    }
    // Every output is tried, so that one run reports every file it can't make.
    bool made = true;
    for (const std::string& path : outputs)
        made = makeAsset(assets, path, inputs) && made;
    return made ? 0 : 1;
}
