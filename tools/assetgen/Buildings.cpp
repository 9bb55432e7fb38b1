/*
 * Describes the farmhouse door as boxes, a scene text and two plain colours, all without writing
 * files. The mesh has its origin at the hinge and the model moves that hinge to the doorway's
 * edge, so both depend on the same door width.
 */
#include "tools/assetgen/Buildings.h"

#include <sstream>

namespace AssetGen
{

namespace
{
const float kDoorWidth = 1.0f;
const float kDoorHeight = 2.0f;
const float kLeafThickness = 0.05f;
} // namespace

MeshPlan farmhouseDoorMesh()
{
    // Boxes take a centre and half extents, so a centre at half the width spans x from 0 to 1.0
    // and keeps the hinge edge on the turning axis.
    const float halfWidth = kDoorWidth * 0.5f;
    const float halfHeight = kDoorHeight * 0.5f;
    return {
        "",
        {{"farmhouse_door",
          {// the leaf of planks
           {Ogre::Vector3(halfWidth, halfHeight, 0), Ogre::Vector3(halfWidth, halfHeight, kLeafThickness * 0.5f), ""},
           // two braces across it
           {Ogre::Vector3(halfWidth, 0.4f, 0.04f), Ogre::Vector3(halfWidth - 0.05f, 0.06f, 0.015f), ""},
           {Ogre::Vector3(halfWidth, 1.6f, 0.04f), Ogre::Vector3(halfWidth - 0.05f, 0.06f, 0.015f), ""}}},
         {"farmhouse_door_handle",
          {{Ogre::Vector3(kDoorWidth - 0.12f, 1.0f, 0.07f), Ogre::Vector3(0.03f, 0.08f, 0.02f), ""}}}}};
}

std::string farmhouseDoorModel()
{
    // The model's origin is the middle of the doorway; the hinge is at its left edge.
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n"
         << "  <nodes>\n"
         << "    <node name=\"door\">\n"
         << "      <position x=\"" << -kDoorWidth * 0.5f << "\" y=\"0\" z=\"0\"/>\n"
         << "      <entity name=\"leaf\" meshFile=\"farmhouse_door.mesh\" castShadows=\"true\"/>\n"
         << "    </node>\n"
         << "  </nodes>\n"
         << "</scene>\n";
    return text.str();
}

// The names must match the two sub-meshes of farmhouseDoorMesh.
std::vector<MaterialPlan> buildingMaterials()
{
    return {
        {"farmhouse_door", Colour{140, 90, 50, 255}, ""},
        {"farmhouse_door_handle", Colour{60, 60, 65, 255}, ""},
    };
}

} // namespace AssetGen
