/*
 * Lays out the farmhouse as tables of boxes and nodes and gives the catalogue one writer per
 * output file, keyed by file name. Model, layout and material text is composed while
 * addFarmhouseAssets() runs and captured in the writers, as are the plans of the static meshes;
 * the bell's skeleton and mesh are built when their writers are called. The files refer to one
 * another by name: layout rows name states and sites, models name meshes, meshes name materials,
 * so a rename has to be made on both ends.
 */
#include "tools/assetgen/Farmhouse.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/MeshKit.h"

#include <sstream>

namespace AssetGen
{

// Feeds file() and the .xml and .material keys. The door mesh and the bell skeleton spell the
// prefix out, so changing this constant alone would not rename them.
const char* const kFarmhouseName = "farmhouse";

namespace
{

using Ogre::Vector3;

/// A node of a model file: where it stands, its turn about the up axis and what it carries.
struct NodePlan
{
    std::string name;
    Vector3 position;
    float yawDegrees;
    std::string entity; ///< entity name, empty for a bare node
    std::string mesh;
};

std::string modelFile(const std::vector<NodePlan>& nodes)
{
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n";
    for (const NodePlan& node : nodes)
    {
        text << "    <node name=\"" << node.name << "\">\n"
             << "      <position x=\"" << node.position.x << "\" y=\"" << node.position.y << "\" z=\""
             << node.position.z << "\"/>\n";
        // An unturned node gets no rotation element. The exact comparison works because the yaws
        // are literals, not computed.
        if (node.yawDegrees != 0.0f)
            text << "      <rotation angle=\"" << node.yawDegrees << "\" x=\"0\" y=\"1\" z=\"0\"/>\n";
        if (!node.entity.empty())
            text << "      <entity name=\"" << node.entity << "\" meshFile=\"" << node.mesh
                 << "\" castShadows=\"true\"/>\n";
        text << "    </node>\n";
    }
    text << "  </nodes>\n</scene>\n";
    return text.str();
}

// Serves file names and material names alike: file("bell.mesh") gives "farmhouse_bell.mesh" and
// file("wall") gives "farmhouse_wall".
std::string file(const std::string& part)
{
    return std::string(kFarmhouseName) + "_" + part;
}

/// A box of the house standing on the ground: its footprint centre, half sizes and how high it starts.
Box block(float x, float z, const Vector3& half, float bottom = 0.0f)
{
    // Raises the centre by the half height, so bottom is the box's underside: house1's roof, with
    // half height 0.4 and bottom 3.0, is centred at 3.4 and spans 3.0 to 3.8.
    return {Vector3(x, bottom + half.y, z), half, ""};
}

// The house faces -x: its doors and the serving table are on that side;
// the kitchen is built on at +z. Sizes in metres.

/// One state of the house or the kitchen.
struct StatePlan
{
    std::string name;
    MeshPlan mesh;
    std::vector<NodePlan> extraNodes; ///< beside the "pick" node carrying the mesh
};

// front is the x of the wall's outer face, -3.0 for house1, whose wall has half size 3.0. The
// nodes stand 0.05 outside it.
std::vector<NodePlan> doors(float front)
{
    // The leaf reaches along its node's +x: the left one turned to close towards -z, the right one towards +z.
    return {{"door_left", Vector3(front - 0.05f, 0, 1.0f), 90.0f, "door_left", "farmhouse_door.mesh"},
            {"door_right", Vector3(front - 0.05f, 0, -1.0f), -90.0f, "door_right", "farmhouse_door.mesh"}};
}

// chimneyTop has to follow the stone box of the same kitchen: kitchen1's starts at 2.7 with half
// height 0.6, so its top is 3.9.
std::vector<NodePlan> kitchenNodes(int level, const Vector3& chimneyTop, const Vector3& bell, const Vector3& table)
{
    // The bare node named after the level stands 0.8 above the table's foot, which is the top face
    // in tableMesh(): 0.75 + 0.05.
    const std::string tableNode = "table_kitchen" + std::to_string(level);
    return {{"bell", bell, 0.0f, "bell", file("bell.mesh")},
            {"smoke", chimneyTop, 0.0f, "", ""},
            {"table", table, 0.0f, "table", file("table.mesh")},
            {tableNode, table + Vector3(0, 0.8f, 0), 0.0f, "", ""}};
}

// Heights are stacked by hand: a house's lowest roof box starts at twice the wall's half height,
// 3.0 over house1's 1.5 and 4.0 over house2's 2.0. Changing a wall means changing the roof and the
// doors' front with it.
std::vector<StatePlan> housePlans()
{
    std::vector<StatePlan> plans;
    plans.push_back({"house1",
                     {"",
                      {{file("wall"), {block(0, 0, Vector3(3.0f, 1.5f, 4.0f))}},
                       {file("roof"), {block(0, 0, Vector3(3.3f, 0.4f, 4.3f), 3.0f)}}}},
                     doors(-3.0f)});
    plans.push_back(
        {"house2",
         {"",
          {{file("wall"), {block(0, 0, Vector3(3.5f, 2.0f, 4.5f))}},
           {file("roof"), {block(0, 0, Vector3(3.8f, 0.4f, 4.8f), 4.0f), block(0, 0, Vector3(2.5f, 0.4f, 3.5f), 4.8f)}},
           {file("stone"), {block(-3.55f, 0, Vector3(0.05f, 0.3f, 3.0f), 2.6f)}}}},
         doors(-3.5f)});
    // An add-on: the porch before the doors, kept beside the house's main model.
    plans.push_back(
        {"porch",
         {"",
          {{file("wall"),
            {block(-4.6f, 0, Vector3(1.0f, 0.1f, 2.6f)), block(-5.4f, 2.3f, Vector3(0.1f, 1.2f, 0.1f), 0.2f),
             block(-5.4f, -2.3f, Vector3(0.1f, 1.2f, 0.1f), 0.2f)}},
           {file("roof"), {block(-4.6f, 0, Vector3(1.1f, 0.1f, 2.7f), 2.6f)}}}},
         {}});
    return plans;
}

// The kitchens adjoin the house's +z wall: kitchen1 begins at z 6.0 - 2.0 = 4.0, house1's side,
// and kitchen2 at 7.0 - 2.5 = 4.5, house2's side.
std::vector<StatePlan> kitchenPlans()
{
    std::vector<StatePlan> plans;
    plans.push_back({"kitchen1",
                     {"",
                      {{file("wall"), {block(0.5f, 6.0f, Vector3(2.0f, 1.25f, 2.0f))}},
                       {file("roof"), {block(0.5f, 6.0f, Vector3(2.2f, 0.2f, 2.2f), 2.5f)}},
                       {file("stone"), {block(1.5f, 7.0f, Vector3(0.3f, 0.6f, 0.3f), 2.7f)}}}},
                     kitchenNodes(1, Vector3(1.5f, 3.9f, 7.0f), Vector3(-1.6f, 2.2f, 5.0f), Vector3(-3.0f, 0, 6.5f))});
    plans.push_back({"kitchen2",
                     {"",
                      {{file("wall"), {block(0.5f, 7.0f, Vector3(2.5f, 1.5f, 2.5f))}},
                       {file("roof"), {block(0.5f, 7.0f, Vector3(2.7f, 0.25f, 2.7f), 3.0f)}},
                       {file("stone"), {block(2.0f, 8.5f, Vector3(0.35f, 0.7f, 0.35f), 3.2f)}}}},
                     kitchenNodes(2, Vector3(2.0f, 4.6f, 8.5f), Vector3(-2.1f, 2.5f, 5.5f), Vector3(-3.5f, 0, 7.5f))});
    return plans;
}

std::string stateModel(const StatePlan& plan)
{
    // The boxes are already in the house's frame, so their node sits at the origin. The mesh name
    // must equal the key used in addFarmhouseAssets().
    std::vector<NodePlan> nodes = {{"pick", Vector3::ZERO, 0.0f, "body", file(plan.name + ".mesh")}};
    nodes.insert(nodes.end(), plan.extraNodes.begin(), plan.extraNodes.end());
    return modelFile(nodes);
}

/// A building site: where its job icon floats, its work spots (each facing the house) and its scaffolds.
struct SitePlan
{
    std::string name;
    Vector3 jobIcon;
    std::vector<std::pair<Vector3, float>> spots; ///< position, yaw in degrees
    std::vector<Vector3> scaffolds;
};

std::vector<SitePlan> sitePlans()
{
    // A yaw of 90 turns a spot's +z to +x, so spots at negative x use 90 and those at positive x
    // use -90. The level3 spots stand at x -6.5, clear of the porch floor's outer edge at -5.6.
    return {
        {"level1",
         Vector3(-4.0f, 5.5f, -3.0f),
         {{Vector3(-4.5f, 0, -3.0f), 90.0f}, {Vector3(0, 0, -5.5f), 0.0f}, {Vector3(4.5f, 0, 0), -90.0f}},
         {Vector3(-3.8f, 0, -4.5f), Vector3(3.8f, 0, -4.5f)}},
        {"level2",
         Vector3(-3.0f, 5.5f, 7.0f),
         {{Vector3(-4.0f, 0, 8.5f), 90.0f}, {Vector3(3.5f, 0, 8.0f), -90.0f}},
         {Vector3(-2.5f, 0, 10.0f), Vector3(3.5f, 0, 10.0f)}},
        {"level3",
         Vector3(-6.0f, 5.0f, -1.0f),
         {{Vector3(-6.5f, 0, 2.0f), 90.0f}, {Vector3(-6.5f, 0, -2.0f), 90.0f}},
         {Vector3(-5.5f, 0, 3.2f)}},
    };
}

std::string siteModel(const SitePlan& site)
{
    std::vector<NodePlan> nodes = {{"jobicon", site.jobIcon, 0.0f, "", ""}};
    for (std::size_t i = 0; i < site.spots.size(); ++i)
    {
        // The timber waits before the worker, along the spot's +z.
        const std::string number = std::to_string(i + 1);
        nodes.push_back(
            {"workspot" + number, site.spots[i].first, site.spots[i].second, "timber" + number, file("timber.mesh")});
    }
    for (std::size_t i = 0; i < site.scaffolds.size(); ++i)
    {
        const std::string number = std::to_string(i + 1);
        nodes.push_back({"scaffold" + number, site.scaffolds[i], 0.0f, "pick_" + site.name + "_upgrade_" + number,
                         file("scaffold.mesh")});
    }
    return modelFile(nodes);
}

// Followed row by row, level1 leads from house1 to house2, level2 from kitchen1 to kitchen2, and
// level3 to the porch; the last row has no upgrademodel, which ends the chain. The names are
// literals and must be kept equal to those in the plan tables.
std::string layoutFile()
{
    // Positions in the house's own frame; every row names the site that leads on to the next row.
    return "<farmhouse>\n"
           "  <upgradeentry x=\"-5\" y=\"0\" z=\"-3\"/>\n"
           "  <doorentry x=\"-4.5\" y=\"0\" z=\"0\"/>\n"
           "  <kitchenjobicon x=\"-3\" y=\"0\" z=\"3\"/>\n"
           "  <upgrades>\n"
           "    <upgrade house=\"house1\" houseType=\"main\" kitchen=\"kitchen1\" kitchenType=\"main\" "
           "upgrademodel=\"level1\"/>\n"
           "    <upgrade house=\"house2\" houseType=\"main\" kitchen=\"kitchen1\" kitchenType=\"main\" "
           "upgrademodel=\"level2\"/>\n"
           "    <upgrade house=\"house2\" houseType=\"main\" kitchen=\"kitchen2\" kitchenType=\"main\" "
           "upgrademodel=\"level3\"/>\n"
           "    <upgrade house=\"porch\" houseType=\"addon\" kitchen=\"kitchen2\" kitchenType=\"main\"/>\n"
           "  </upgrades>\n"
           "</farmhouse>\n";
}

MeshPlan tableMesh()
{
    std::vector<Box> boxes = {{Vector3(0, 0.75f, 0), Vector3(0.6f, 0.05f, 0.9f), ""}};
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.8f, 0.8f})
            boxes.push_back({Vector3(x, 0.35f, z), Vector3(0.05f, 0.35f, 0.05f), ""});
    return {"", {{file("table"), boxes}}};
}

MeshPlan timberMesh()
{
    // The offset of 0.9 along z is part of the mesh because the node itself marks the work spot;
    // centred on the origin, the timber would lie where the worker stands.
    return {"",
            {{file("timber"),
              {{Vector3(0, 0.15f, 0.9f), Vector3(0.8f, 0.15f, 0.3f), ""},
               {Vector3(0, 0.4f, 0.9f), Vector3(0.7f, 0.1f, 0.25f), ""}}}}};
}

MeshPlan scaffoldMesh()
{
    std::vector<Box> boxes;
    for (float x : {-0.8f, 0.8f})
        boxes.push_back({Vector3(x, 2.5f, 0), Vector3(0.06f, 2.5f, 0.06f), ""});
    for (float y : {1.5f, 3.5f})
        boxes.push_back({Vector3(0, y, 0), Vector3(0.9f, 0.04f, 0.3f), ""});
    return {"", {{file("scaffold"), boxes}}};
}

const char* const kBellSkeleton = "farmhouse_bell.skeleton";

/// The bell hangs from its yoke and swings about the x axis.
SkeletonPlan bellSkeleton()
{
    SkeletonPlan skeleton;
    skeleton.bones = {{"yoke", "", Vector3::ZERO}, {"bell", "yoke", Vector3::ZERO}};
    // The bell swings to 30 degrees at 0.25 s, to -30 at 0.75 s and back to rest at 1 s. Starting
    // and ending on the same pose lets it repeat without a jump.
    skeleton.animations.push_back({"bell",
                                   1.0f,
                                   {{"bell",
                                     {{0.0f, Vector3::UNIT_X, 0.0f, Vector3::ZERO},
                                      {0.25f, Vector3::UNIT_X, 30.0f, Vector3::ZERO},
                                      {0.75f, Vector3::UNIT_X, -30.0f, Vector3::ZERO},
                                      {1.0f, Vector3::UNIT_X, 0.0f, Vector3::ZERO}}}}});
    return skeleton;
}

MeshPlan bellMesh()
{
    // The bell's box spans y -0.4 to 0, so its top is at the pivot and it swings from its upper
    // edge.
    return {kBellSkeleton,
            {{file("bell"),
              {{Vector3(0, 0.05f, 0), Vector3(0.25f, 0.05f, 0.05f), "yoke"},
               {Vector3(0, -0.2f, 0), Vector3(0.15f, 0.2f, 0.15f), "bell"}}}}};
}

std::vector<MaterialPlan> farmhouseMaterials()
{
    return {
        {file("wall"), Colour{205, 185, 150, 255}, ""},   {file("roof"), Colour{150, 60, 45, 255}, ""},
        {file("stone"), Colour{130, 125, 120, 255}, ""},  {file("bell"), Colour{200, 160, 60, 255}, ""},
        {file("table"), Colour{150, 105, 65, 255}, ""},   {file("timber"), Colour{190, 150, 95, 255}, ""},
        {file("scaffold"), Colour{120, 90, 60, 255}, ""},
    };
}

FarmhouseWriter text(const std::string& content)
{
    // The content is captured by value because callers pass temporaries that are gone by the time
    // the writer runs.
    return [content](const std::string& path, const std::vector<std::string>&) { return writeText(content, path); };
}

FarmhouseWriter mesh(const MeshPlan& plan)
{
    return [plan](const std::string& path, const std::vector<std::string>&) { return writeMesh(plan, nullptr, path); };
}

} // namespace

void addFarmhouseAssets(std::map<std::string, FarmhouseWriter>& assets)
{
    assets[std::string(kFarmhouseName) + ".xml"] = text(layoutFile());
    for (const std::vector<StatePlan>& plans : {housePlans(), kitchenPlans()})
    {
        for (const StatePlan& plan : plans)
        {
            assets[file(plan.name + ".model")] = text(stateModel(plan));
            assets[file(plan.name + ".mesh")] = mesh(plan.mesh);
        }
    }
    for (const SitePlan& site : sitePlans())
        assets[file(site.name + "_upgrade.model")] = text(siteModel(site));
    assets[file("table.mesh")] = mesh(tableMesh());
    assets[file("timber.mesh")] = mesh(timberMesh());
    assets[file("scaffold.mesh")] = mesh(scaffoldMesh());
    assets[kBellSkeleton] = [](const std::string& path, const std::vector<std::string>&) {
        return writeSkeleton(bellSkeleton(), path);
    };
    assets[file("bell.mesh")] = [](const std::string& path, const std::vector<std::string>&) {
        // The boxes are bound to bones by name, so the mesh writer gets the same plan that the
        // skeleton file is written from.
        const SkeletonPlan bones = bellSkeleton();
        return writeMesh(bellMesh(), &bones, path);
    };
    // Drawn by the figures' programs, so that the house can take a highlight pass.
    assets[std::string(kFarmhouseName) + ".material"] = text(materialScript(farmhouseMaterials(), figurePrograms()));
}

} // namespace AssetGen
