/*
 * Builds, as text, mesh plans and painted canvases, what the asset generator writes for the icons
 * over workplaces. The material names tie the parts together: meshes refer to them, the material
 * script defines them, and the job icon's texture files are named after them. The script lists the
 * frame files in index order, and the painters draw the picture for the same index, so a frame
 * number means the same thing throughout. Nothing here writes a file or keeps state, so the
 * functions can be called in any order.
 */
#include "tools/assetgen/WorkIcons.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace AssetGen
{

namespace
{

// The two job icon names are also the stem of their texture files, so renaming one renames its
// frames as well.
const char* const kWorkersMaterial = "misc_jobicon_workers";
const char* const kKindMaterial = "misc_jobicon_kind";
const char* const kEmptyPlanMaterial = "misc_emptyplanicon";
const char* const kEmptyPlanPostMaterial = "misc_emptyplanicon_post";

const int kWorkersWidth = 128;
const int kWorkersHeight = 64;
const int kKindSize = 64;

const Colour kClear = {0, 0, 0, 0};
const Colour kPlate = {250, 244, 226, 255};
const Colour kRim = {90, 70, 50, 255};
const Colour kFigure = {60, 110, 170, 255};
// Indexed by the kind frame, so the order must stay in step with the cases in paintJobIconKind.
const Colour kKindGround[kJobIconKindFrames] = {
    {170, 170, 170, 255}, // no kind
    {235, 150, 50, 255},  // ordinary work
    {70, 100, 170, 255},  // rest
    {235, 130, 160, 255}, // baby care
};
const Colour kMark = {255, 255, 255, 255};

/// A rectangle with round corners of the radius, in a canvas of the aspect (width / height).
Shape roundedRect(double u0, double v0, double u1, double v1, double radius, double aspect)
{
    // Coordinates run from 0 to 1 across the canvas, and the radius is a fraction of its height.
    // Horizontal distances are scaled by the aspect so that corners look round on a canvas that
    // isn't square.
    return [=](double u, double v) {
        if (u < u0 || u >= u1 || v < v0 || v >= v1)
            return false;
        // The nearest point of the rectangle shrunk by the radius; a point further from it than
        // the radius lies in a cut-off corner. For the full plate with radius 0.25 and aspect 2,
        // (0.02, 0.02) clamps to (0.125, 0.25): the offsets -0.21 and -0.23 give 0.097, above
        // 0.0625, so it stays unpainted.
        const double cu = std::min(std::max(u, u0 + radius / aspect), u1 - radius / aspect);
        const double cv = std::min(std::max(v, v0 + radius), v1 - radius);
        const double du = (u - cu) * aspect;
        const double dv = v - cv;
        return du * du + dv * dv <= radius * radius;
    };
}

std::string frameName(const char* base, int frame)
{
    return std::string(base) + "_" + std::to_string(frame) + ".dds";
}

/// A material drawing one frame of the textures at a time, chosen by the game.
void writeFramedMaterial(std::ostringstream& text, const std::string& name, const std::vector<std::string>& frames)
{
    // Blending lets the transparent canvas corners show what is behind, and without depth writes
    // those corners can't hide things drawn later.
    text << "material " << name << "\n{\n    technique\n    {\n        pass icon\n        {\n"
         << "            lighting off\n"
         << "            scene_blend alpha_blend\n"
         << "            depth_write off\n"
         << "            texture_unit\n            {\n                anim_texture";
    for (const std::string& frame : frames)
        text << ' ' << frame;
    // A duration of 0 never moves on by itself.
    text << " 0\n                tex_address_mode clamp\n            }\n        }\n    }\n}\n\n";
}

} // namespace

std::string jobIconWorkersFrame(int frame)
{
    return frameName(kWorkersMaterial, frame);
}

std::string jobIconKindFrame(int frame)
{
    return frameName(kKindMaterial, frame);
}

std::string jobIconModelFile()
{
    // The mesh file names must match the catalogue's keys in main.cpp. Separate nodes hold the
    // kind plate above the workers plate.
    return "<scene formatVersion=\"1.0\">\n"
           "  <nodes>\n"
           "    <node name=\"workers\">\n"
           "      <position x=\"0\" y=\"0.3\" z=\"0\"/>\n"
           "      <entity name=\"jobicon_workers\" meshFile=\"misc_jobicon_workers.mesh\" castShadows=\"false\"/>\n"
           "    </node>\n"
           "    <node name=\"kind\">\n"
           "      <position x=\"0\" y=\"1.0\" z=\"0\"/>\n"
           "      <entity name=\"jobicon_icon\" meshFile=\"misc_jobicon_kind.mesh\" castShadows=\"false\"/>\n"
           "    </node>\n"
           "  </nodes>\n"
           "</scene>\n";
}

MeshPlan jobIconWorkersMesh()
{
    // Twice as wide as high, like the 128 by 64 texture, so the figures aren't stretched.
    return {"", {{kWorkersMaterial, {{Ogre::Vector3::ZERO, Ogre::Vector3(0.5f, 0.25f, 0.02f), ""}}}}};
}

MeshPlan jobIconKindMesh()
{
    return {"", {{kKindMaterial, {{Ogre::Vector3::ZERO, Ogre::Vector3(0.4f, 0.4f, 0.02f), ""}}}}};
}

MeshPlan emptyPlanIconMesh()
{
    return {"",
            {{kEmptyPlanPostMaterial, {{Ogre::Vector3(0, 0.6f, 0), Ogre::Vector3(0.05f, 0.6f, 0.05f), ""}}},
             {kEmptyPlanMaterial, {{Ogre::Vector3(0, 1.3f, 0), Ogre::Vector3(0.45f, 0.3f, 0.04f), ""}}}}};
}

std::string workIconMaterials()
{
    std::ostringstream text;
    std::vector<std::string> workers;
    // A frame's place in this list is the number the game selects it by, so the order must follow
    // the painters' index.
    for (int frame = 0; frame < kJobIconWorkerFrames; ++frame)
        workers.push_back(jobIconWorkersFrame(frame));
    std::vector<std::string> kinds;
    for (int frame = 0; frame < kJobIconKindFrames; ++frame)
        kinds.push_back(jobIconKindFrame(frame));
    writeFramedMaterial(text, kWorkersMaterial, workers);
    writeFramedMaterial(text, kKindMaterial, kinds);
    // The empty plan's signpost has plain colours and no frames, so it goes through the general
    // script writer.
    text << materialScript(
        {{kEmptyPlanMaterial, Colour{240, 210, 60, 255}, ""}, {kEmptyPlanPostMaterial, Colour{120, 85, 50, 255}, ""}});
    return text.str();
}

Canvas paintJobIconWorkers(int frame)
{
    const double aspect = static_cast<double>(kWorkersWidth) / kWorkersHeight;
    Canvas canvas(kWorkersWidth, kWorkersHeight, kClear);
    canvas.fill(roundedRect(0.0, 0.0, 1.0, 1.0, 0.25, aspect), kRim);
    // The inset is 0.03 of 128 across and 0.06 of 64 down, 3.84 pixels each way, which leaves a
    // rim of even width.
    canvas.fill(roundedRect(0.03, 0.06, 0.97, 0.94, 0.2, aspect), kPlate);
    // One little figure per free place, side by side and centred.
    const int figures = frame + 1;
    const double step = 0.2;
    // Centres the row on 0.5: frame 3 has four figures, so the first is at 0.5 - 0.2 * 3 / 2 = 0.2
    // and the last at 0.8.
    const double first = 0.5 - step * (figures - 1) / 2.0;
    for (int i = 0; i < figures; ++i)
    {
        const double centre = first + step * i;
        // The head is 0.1 wide and 0.2 high, which at aspect 2 is square, and its radius is half
        // that height, so it comes out as a circle.
        canvas.fill(roundedRect(centre - 0.05, 0.14, centre + 0.05, 0.34, 0.1, aspect), kFigure);
        canvas.fill(roundedRect(centre - 0.06, 0.4, centre + 0.06, 0.85, 0.1, aspect), kFigure);
    }
    return canvas;
}

Canvas paintJobIconKind(int frame)
{
    Canvas canvas(kKindSize, kKindSize, kClear);
    canvas.fill(circle(0.5, 0.5, 0.5), kRim);
    // The frame must be from 0 to kJobIconKindFrames - 1, as it indexes the colours before the
    // switch picks a mark.
    canvas.fill(circle(0.5, 0.5, 0.45), kKindGround[frame]);
    switch (frame)
    {
    case 1: // ordinary work: a spade
        canvas.fill(rect(0.46, 0.18, 0.54, 0.6), kMark);
        canvas.fill(rect(0.38, 0.16, 0.62, 0.22), kMark);
        canvas.fill(roundedRect(0.36, 0.58, 0.64, 0.84, 0.08, 1.0), kMark);
        break;
    case 2: // rest: a crescent moon
    {
        const Shape outer = circle(0.5, 0.5, 0.3);
        const Shape cut = circle(0.62, 0.42, 0.25);
        // The cutting circle sits up and to the right, so the crescent is thickest at the lower
        // left.
        canvas.fill([outer, cut](double u, double v) { return outer(u, v) && !cut(u, v); }, kMark);
        break;
    }
    case 3: // baby care: a heart
    {
        const Shape left = circle(0.38, 0.42, 0.14);
        const Shape right = circle(0.62, 0.42, 0.14);
        const Shape point = [](double u, double v) {
            // A triangle pointing down: its half width shrinks from 0.25 at v 0.45, close to the
            // lobes' outer edges, to 0 at v 0.8.
            return v >= 0.45 && v < 0.8 && std::fabs(u - 0.5) < 0.25 * (0.8 - v) / 0.35;
        };
        canvas.fill([=](double u, double v) { return left(u, v) || right(u, v) || point(u, v); }, kMark);
        break;
    }
    default: // no kind: a plain dot
        canvas.fill(circle(0.5, 0.5, 0.12), kMark);
        break;
    }
    return canvas;
}

} // namespace AssetGen
