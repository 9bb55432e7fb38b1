/*
 * Builds three flat ground marks out of thin boxes, the scene text that places two of them, and
 * one script with a material for each. Meshes and script take their material names from the same
 * constants, so a rename here keeps both sides matched. Nothing is shared between calls except
 * constants, so the functions can be called in any order; each returns a plan or text and writes
 * no file itself.
 */
#include "tools/assetgen/SelectionMarkers.h"

#include <sstream>
#include <vector>

namespace AssetGen
{

namespace
{
const char* const kRingMaterial = "misc_characterselection";
const char* const kSecondMaterial = "misc_characterselection2";
const char* const kDestinationMaterial = "misc_characterdestination";

/// The passes' diffuse alphas, as the game reads them for a technique of five passes.
const float kPassAlphas[] = {1.0f, 1.0f, 0.4f, 0.3f, 0.1f};

/// A square frame of four flat bars around the origin: outer half size, bar width, height.
std::vector<Box> squareFrame(float half, float bar, float height)
{
    // The bars' centre line, set in so that their outer edge falls on half: 0.5 with a bar of 0.08
    // gives 0.46, a bar from 0.42 to 0.5.
    const float middle = half - bar * 0.5f;
    // The bars along x run the full side and the other two stop at half - bar, so the corners meet
    // without overlapping.
    return {staticBox(0, height, middle, half, 0.01f, bar * 0.5f),
            staticBox(0, height, -middle, half, 0.01f, bar * 0.5f),
            staticBox(middle, height, 0, bar * 0.5f, 0.01f, half - bar),
            staticBox(-middle, height, 0, bar * 0.5f, 0.01f, half - bar)};
}

// Both strings go into the XML unescaped, so neither may hold characters that XML reserves.
std::string modelFile(const std::string& entity, const std::string& mesh)
{
    return "<scene formatVersion=\"1.0\">\n"
           "  <nodes>\n"
           "    <node name=\"" +
           entity +
           "\">\n"
           "      <position x=\"0\" y=\"0\" z=\"0\"/>\n"
           "      <entity name=\"" +
           entity + "\" meshFile=\"" + mesh +
           "\" castShadows=\"false\"/>\n"
           "    </node>\n"
           "  </nodes>\n"
           "</scene>\n";
}

/// Five alpha-blended passes, each a little wider in look through its colour, without depth writes.
void writeFadingMaterial(std::ostringstream& text, const std::string& name, float r, float g, float b)
{
    text << "material " << name << "\n{\n    technique\n    {\n";
    // The passes follow the array's order and differ in diffuse alpha alone.
    for (float alpha : kPassAlphas)
        text << "        pass\n        {\n"
             << "            ambient " << r << ' ' << g << ' ' << b << "\n"
             << "            diffuse " << r << ' ' << g << ' ' << b << ' ' << alpha << "\n"
             << "            emissive " << r * 0.5f << ' ' << g * 0.5f << ' ' << b * 0.5f << "\n"
             << "            scene_blend alpha_blend\n"
             << "            depth_write off\n"
             << "        }\n";
    text << "    }\n}\n\n";
}
} // namespace

std::string selectionRingModelFile()
{
    return modelFile("characterselection", "misc_characterselection.mesh");
}

std::string destinationModelFile()
{
    return modelFile("characterdestination", "misc_characterdestination.mesh");
}

MeshPlan selectionRingMesh()
{
    return {"", {{kRingMaterial, squareFrame(0.5f, 0.08f, 0.02f)}}};
}

MeshPlan selectionSecondMesh()
{
    // Lies 0.01 above the ring's bars and inside them: its outer edge at 0.3 clears their inner
    // edge at 0.42.
    return {"", {{kSecondMaterial, squareFrame(0.3f, 0.05f, 0.03f)}}};
}

MeshPlan destinationMesh()
{
    // A cross of two bars inside a small frame.
    std::vector<Box> boxes = squareFrame(0.4f, 0.06f, 0.02f);
    // The arms reach 0.3, short of the frame's inner edge at 0.34.
    boxes.push_back(staticBox(0, 0.02f, 0, 0.3f, 0.01f, 0.04f));
    boxes.push_back(staticBox(0, 0.02f, 0, 0.04f, 0.01f, 0.3f));
    return {"", {{kDestinationMaterial, boxes}}};
}

std::string selectionMarkerMaterials()
{
    std::ostringstream text;
    writeFadingMaterial(text, kRingMaterial, 1.0f, 0.85f, 0.2f);
    writeFadingMaterial(text, kSecondMaterial, 1.0f, 0.95f, 0.6f);
    writeFadingMaterial(text, kDestinationMaterial, 0.3f, 0.9f, 0.3f);
    return text.str();
}

} // namespace AssetGen
