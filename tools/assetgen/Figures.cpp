/*
 * Builds characters, hair, hats, hand tools and the baby as boxes from constant tables, and
 * returns them as plans or file text; the one file it reads is the activities' XML. Bodies and
 * skeletons agree because both go through figureRig(), which decides which bones exist and where
 * the others are folded to; children are the same plans scaled down. Activity animation names are
 * read first and then passed to the skeleton functions. Meshes and materials meet by name, as do
 * shader uniforms and the program script, so such strings must be changed on both sides.
 */
#include "tools/assetgen/Figures.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

const char* const kAdultSkeleton = "character_adult.skeleton";
const char* const kHeadSkeleton = "character_head.skeleton";
const char* const kChildSkeleton = "character_child.skeleton";
// Sizes the matrix array in figureSkinnedVertexShader(), three vec4 per bone and so 72 in all;
// checkSkinnedFigure() enforces it. The body's rig keeps 11 of its 17 bones, well within the
// limit.
const size_t kMaxFigureBones = 24;

namespace
{
using Ogre::Vector3;

/// Seconds of every figure animation but the idle ones.
const float kAnimationSeconds = 1.0f;
const float kIdleSeconds = 2.0f;

/** The figure's own animations, beyond those of the activities: idling, the
    walks by mood, resting, the look poses, dandling a baby and the emotions. */
const char* const kFigureAnimations[] = {
    "idle1",          "idle2",          "idle3",      "idle4",       "idle5",        "idle6",
    "idle7",          "walk",           "walk-fresh", "walk-normal", "walk-tired",   "pose",
    "rest-start",     "rest1",          "rest2",      "rest-end",    "lookleftpose", "lookrightpose",
    "toddler-dandle", "toddler-pacify", "emotion1",   "emotion2",    "emotion3"};

struct BodyLook
{
    const char* name;
    Colour clothes;
    bool child;
};

// A name beginning with "mlaborer" also gets the clothes variants in skinnedFigureMaterials(). The
// order is the one figureBodies() returns.
const BodyLook kBodies[] = {
    {"man1", {70, 96, 150, 255}, false},        {"man2", {120, 90, 60, 255}, false},
    {"man3", {80, 120, 70, 255}, false},        {"woman1", {170, 70, 80, 255}, false},
    {"woman2", {200, 160, 70, 255}, false},     {"woman3", {110, 80, 140, 255}, false},
    {"mlaborer0", {140, 130, 110, 255}, false}, {"mlaborer1", {100, 110, 90, 255}, false},
    {"mlaborer2", {90, 100, 130, 255}, false},  {"mlaborer3", {130, 80, 60, 255}, false},
    {"boy1", {60, 130, 170, 255}, true},        {"boy2", {170, 120, 60, 255}, true},
    {"boy3", {90, 150, 90, 255}, true},         {"girl1", {200, 100, 130, 255}, true},
    {"girl2", {220, 190, 90, 255}, true},       {"girl3", {150, 110, 180, 255}, true},
};

/// Children are the grown-ups' shape at this size.
const float kChildScale = 0.65f;

/// The clothes variants of the labourers' bodies: the material "character_" + body + "_" + clothes.
const char* const kLabourerClothes[] = {"clothes1", "clothes2", "clothes3"};
// Matched to kLabourerClothes by index, so both arrays need the same length.
const Colour kLabourerClothesColours[] = {{150, 60, 50, 255}, {60, 90, 60, 255}, {70, 70, 80, 255}};

/// Hair styles and hair colours there are meshes and materials for ("hair1", "color1", ...).
const int kHairStyles = 4;
const Colour kHairColours[] = {{40, 30, 20, 255}, {110, 70, 35, 255}, {210, 180, 110, 255}, {150, 60, 30, 255}};
/// Hats: "hat0" is none, men wear "hat1" to "hat5", women "hat1" to "hat4".
const int kMaleHats = 5;
const int kFemaleHats = 4;
// Indexed by hat number less one and shared by both sexes, so it needs at least as many entries as
// the larger of the two hat counts, now 5.
const Colour kHatColours[] = {
    {150, 120, 70, 255}, {90, 60, 40, 255}, {60, 70, 90, 255}, {200, 190, 150, 255}, {120, 40, 40, 255}};

struct HeadLook
{
    const char* name;
    Colour skin;
};

const HeadLook kHeads[] = {
    {"mhead1", {232, 190, 160, 255}},    {"mhead2", {200, 150, 110, 255}},   {"mhead3", {150, 100, 70, 255}},
    {"mhead4", {240, 205, 180, 255}},    {"fhead1", {236, 196, 168, 255}},   {"fhead2", {205, 155, 115, 255}},
    {"fhead3", {160, 110, 80, 255}},     {"fhead4", {245, 212, 190, 255}},   {"boyhead1", {234, 192, 162, 255}},
    {"boyhead2", {198, 148, 108, 255}},  {"boyhead3", {152, 102, 72, 255}},  {"girlhead1", {238, 198, 170, 255}},
    {"girlhead2", {207, 157, 117, 255}}, {"girlhead3", {162, 112, 82, 255}},
};

bool isChildHead(const std::string& head)
{
    return head.compare(0, 3, "boy") == 0 || head.compare(0, 4, "girl") == 0;
}

/// "m" or "f": whom the head belongs to, as the hair and hat materials are named.
std::string headSex(const std::string& head)
{
    // A boy's name starts with "b" and needs its own test; a girl's falls through to "f", as does
    // a name that matches neither test.
    return (head[0] == 'm' || head.compare(0, 3, "boy") == 0) ? "m" : "f";
}

const BodyLook& findBody(const std::string& body)
{
    const auto look = std::find_if(std::begin(kBodies), std::end(kBodies),
                                   [&body](const BodyLook& candidate) { return body == candidate.name; });
    if (look == std::end(kBodies))
        throw std::runtime_error("no body " + body);
    return *look;
}

/** A tool: the length of its handle and the size and colour of its working
    end; a container may show what it holds as a second part on top (the
    basket's part takes the picked fruit's material in the game). */
struct ToolLook
{
    const char* name;
    float handleLength;
    Vector3 headHalfSize;
    const char* headMaterial;
    const char* contentsMaterial = nullptr;
};

// A handle length of 0 means no handle box, and toolMesh() then stands the working end on the
// origin. The material names must occur in toolMaterials().
const ToolLook kTools[] = {
    {"axe", 0.7f, {0.02f, 0.06f, 0.08f}, "tools_metal"},
    {"apple", 0.0f, {0.04f, 0.04f, 0.04f}, "tools_fruit"},
    {"basket", 0.0f, {0.2f, 0.12f, 0.15f}, "tools_wicker", "tools_fruit"},
    {"brush", 0.15f, {0.05f, 0.03f, 0.1f}, "tools_bristle"},
    {"feedbag", 0.0f, {0.12f, 0.15f, 0.08f}, "tools_sack"},
    {"fertilizerbag", 0.0f, {0.12f, 0.16f, 0.08f}, "tools_sack"},
    {"hammer", 0.3f, {0.02f, 0.03f, 0.06f}, "tools_metal"},
    {"hoe", 1.2f, {0.1f, 0.02f, 0.06f}, "tools_metal"},
    {"mallet", 0.5f, {0.05f, 0.05f, 0.1f}, "tools_wood"},
    {"milkpail", 0.0f, {0.12f, 0.14f, 0.12f}, "tools_metal"},
    {"scythe", 1.3f, {0.3f, 0.01f, 0.04f}, "tools_metal"},
    {"seedbag", 0.0f, {0.1f, 0.12f, 0.07f}, "tools_sack"},
    {"shears", 0.15f, {0.03f, 0.01f, 0.09f}, "tools_metal"},
    {"smallbasket", 0.0f, {0.1f, 0.07f, 0.08f}, "tools_wicker"},
    {"smallbasket_eggs", 0.0f, {0.1f, 0.07f, 0.08f}, "tools_wicker", "tools_eggs"},
    {"spade", 1.0f, {0.09f, 0.12f, 0.01f}, "tools_metal"},
    {"spoon", 0.25f, {0.03f, 0.01f, 0.04f}, "tools_wood"},
    {"stool", 0.0f, {0.15f, 0.2f, 0.15f}, "tools_wood"},
    {"wateringcan", 0.0f, {0.1f, 0.12f, 0.15f}, "tools_green"},
};

const float kToolHandleHalfWidth = 0.015f;

/// 32-bit FNV-1a: the same name always moves the same way.
uint32_t nameHash(const std::string& name)
{
    // Unsigned arithmetic wraps at 32 bits, which the algorithm counts on. The loop reads unsigned
    // char so that bytes above 127 are not sign-extended, which would make the hash differ between
    // platforms.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
    {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

/// A track that turns the bone about the axis and back: rest, the turn at half time, rest.
BoneTrack swing(const std::string& bone, const Vector3& axis, float degrees, float length,
                const Vector3& shift = Vector3::ZERO)
{
    // The outer keys are at rest, so an animation can repeat without a jump. The shift applies at
    // half time only; with 0 degrees the track is a pure movement, as for the pelvis.
    return BoneTrack{bone,
                     {{0.0f, axis, 0.0f, Vector3::ZERO},
                      {length * 0.5f, axis, degrees, shift},
                      {length, axis, 0.0f, Vector3::ZERO}}};
}

AnimationPlan figureAnimation(const std::string& name)
{
    const bool idle = name.compare(0, 4, "idle") == 0;
    const bool walking = name.find("walk") != std::string::npos;
    const float length = idle ? kIdleSeconds : kAnimationSeconds;
    // The amounts are drawn from the hash in different ways, so a movement depends on the name
    // alone and is the same in every run. They come to 15 to 64 degrees for arm, 0 to 24 for bend,
    // 0 to 19 for leg (30 for walks) and 0 to 0.09 for dip.
    const uint32_t hash = nameHash(name);
    const float arm = 15.0f + static_cast<float>(hash % 50u);
    const float bend = static_cast<float>((hash >> 8) % 25u);
    const float leg = walking ? 30.0f : static_cast<float>((hash >> 16) % 20u);
    const float dip = static_cast<float>((hash >> 24) % 10u) / 100.0f;

    // The same seven bones get a track whatever the name, even when an amount comes out as 0.
    // figureRig() relies on this: it looks at one animation to learn which bones move, so a track
    // added for some names only could address a bone the skeleton has dropped.
    AnimationPlan animation{name, length, {}};
    animation.tracks.push_back(swing("Biped R UpperArm", Vector3::UNIT_X, -arm, length));
    // A negative turn about x swings a hanging limb forward, to +z. With arm at 40 the right arm
    // goes to -40; the left goes to +40 in a walk, opposite to it, and to -24 otherwise, so that
    // both reach forward.
    animation.tracks.push_back(swing("Biped L UpperArm", Vector3::UNIT_X, walking ? arm : -arm * 0.6f, length));
    animation.tracks.push_back(swing("Biped R Forearm", Vector3::UNIT_X, -arm * 0.5f, length));
    animation.tracks.push_back(swing("Biped Spine", Vector3::UNIT_X, bend, length));
    animation.tracks.push_back(swing("Biped L Thigh", Vector3::UNIT_X, -leg, length));
    animation.tracks.push_back(swing("Biped R Thigh", Vector3::UNIT_X, leg, length));
    // Lowering the pelvis takes the legs down too, since the thighs hang on it as well as the
    // spine.
    animation.tracks.push_back(swing("Biped Pelvis", Vector3::UNIT_Y, 0.0f, length, Vector3(0.0f, -dip, 0.0f)));
    return animation;
}

const char* const kSides[] = {"L", "R"};

/// The name for one side: "*" in the pattern stands for "L" or "R".
std::string onSide(const std::string& pattern, const char* side)
{
    const size_t star = pattern.find('*');
    // Replaces the first star: "Biped * UpperArm" with "L" becomes "Biped L UpperArm". A pattern
    // without one comes back unchanged, which lets both arms name the single parent "Biped Spine".
    return star == std::string::npos ? pattern : pattern.substr(0, star) + side + pattern.substr(star + 1);
}

/// The left and the right bone of a limb; the right one mirrors the left one's x.
void addSides(std::vector<BonePlan>& bones, const std::string& parentPattern, const std::string& part,
              const Vector3& left)
{
    for (const char* side : kSides)
    {
        const float sign = side[0] == 'L' ? 1.0f : -1.0f;
        bones.push_back(
            {onSide("Biped * " + part, side), onSide(parentPattern, side), Vector3(left.x * sign, left.y, left.z)});
    }
}

/// The left and the right box of a limb, each moving with its side's bone.
void addSideBoxes(std::vector<Box>& boxes, const std::string& part, const Vector3& leftCentre, const Vector3& halfSize)
{
    for (const char* side : kSides)
    {
        const float sign = side[0] == 'L' ? 1.0f : -1.0f;
        boxes.push_back(
            {Vector3(leftCentre.x * sign, leftCentre.y, leftCentre.z), halfSize, onSide("Biped * " + part, side)});
    }
}

/// An engine (y-up) offset written in the modelling tool's z-up frame.
std::string zUpPosition(const Vector3& engine)
{
    std::ostringstream text;
    // A quarter turn about x: engine (0, -0.05, 0.03) is written as x 0, y -0.03, z -0.05.
    // Swapping y and z without the minus would mirror the offsets. An engine z of 0 is printed as
    // "-0", which still reads as zero.
    text << "<position x=\"" << engine.x << "\" y=\"" << -engine.z << "\" z=\"" << engine.y << "\"/>";
    return text.str();
}

/// The bones the game and the attachment files name, kept whether or not an animation moves them.
const char* const kNamedBones[] = {"Biped", "Biped Head", "Biped L Hand", "Biped R Hand"};

/// Every bone of a figure's body at the grown-ups' size, parents before their children.
std::vector<BonePlan> fullFigureBones()
{
    // Positions are relative to the parent, so heights add up along the chain: pelvis 0.95, spine
    // 1.10, neck 1.48, head 1.56. bodyMesh() places its boxes by hand in the body's frame, so a
    // moved joint needs its box moved too.
    std::vector<BonePlan> bones;
    bones.push_back({"Biped", "", Vector3::ZERO});
    bones.push_back({"Biped Pelvis", "Biped", Vector3(0.0f, 0.95f, 0.0f)});
    bones.push_back({"Biped Spine", "Biped Pelvis", Vector3(0.0f, 0.15f, 0.0f)});
    bones.push_back({"Biped Neck", "Biped Spine", Vector3(0.0f, 0.38f, 0.0f)});
    bones.push_back({"Biped Head", "Biped Neck", Vector3(0.0f, 0.08f, 0.0f)});
    addSides(bones, "Biped Spine", "UpperArm", Vector3(0.2f, 0.33f, 0.0f));
    addSides(bones, "Biped * UpperArm", "Forearm", Vector3(0.0f, -0.28f, 0.0f));
    addSides(bones, "Biped * Forearm", "Hand", Vector3(0.0f, -0.26f, 0.0f));
    addSides(bones, "Biped Pelvis", "Thigh", Vector3(0.1f, -0.02f, 0.0f));
    addSides(bones, "Biped * Thigh", "Calf", Vector3(0.0f, -0.45f, 0.0f));
    addSides(bones, "Biped * Calf", "Foot", Vector3(0.0f, -0.42f, 0.0f));
    return bones;
}

/// Where a bone of the full body sits on the skeleton the figures are given.
struct BonePlace
{
    std::string bone; ///< itself when kept, else the nearest kept ancestor
    Vector3 offset;   ///< from that bone, in its frame; zero for a kept bone
};

/** The figures' skeleton: the full body without the bones that no
    animation moves and nobody names. Such a bone only ever follows its
    parent, so what hangs on it or is bound to it goes to the nearest kept
    ancestor at the bone's rest offset, and every pose puts it where it was.
    Each bone the engine poses costs every figure, every frame. Rest poses
    carry no turns, so offsets along a chain simply add up. */
struct FigureRig
{
    std::vector<BonePlan> bones;             ///< the kept bones, parents first
    std::map<std::string, BonePlace> places; ///< by name, for every bone of the full body
};

FigureRig figureRig(float scale)
{
    // Starts with the bones addressed by name from outside the animations. A bone used by a new
    // attachment point belongs in kNamedBones; otherwise it may be folded away and the attachment
    // file would name a bone the skeleton lacks.
    std::set<std::string> kept(std::begin(kNamedBones), std::end(kNamedBones));
    // Every animation of a figure moves the same bones.
    for (const BoneTrack& track : figureAnimation(kFigureAnimations[0]).tracks)
        kept.insert(track.bone);
    FigureRig rig;
    for (const BonePlan& bone : fullFigureBones())
    {
        const Vector3 position = bone.position * scale;
        if (bone.parent.empty())
        {
            rig.bones.push_back({bone.name, "", position});
            rig.places[bone.name] = {bone.name, Vector3::ZERO};
            continue;
        }
        // Found because parents come first in the list; with another order at() would throw.
        const BonePlace parent = rig.places.at(bone.parent);
        if (kept.count(bone.name) > 0)
        {
            // At scale 1 the neck, which nothing animates, is recorded on the spine at y 0.38, so
            // the head hangs on the spine at 0.38 + 0.08 = 0.46. Likewise the left hand hangs on
            // the left upper arm at -0.28 - 0.26 = -0.54, while the right forearm is animated and
            // keeps its hand.
            rig.bones.push_back({bone.name, parent.bone, parent.offset + position});
            rig.places[bone.name] = {bone.name, Vector3::ZERO};
        }
        else
            rig.places[bone.name] = {parent.bone, parent.offset + position};
    }
    return rig;
}

} // namespace

const std::vector<std::string>& figureBodies()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const BodyLook& look : kBodies)
            list.push_back(look.name);
        return list;
    }();
    return names;
}

const std::vector<std::string>& figureHeads()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const HeadLook& look : kHeads)
            list.push_back(look.name);
        return list;
    }();
    return names;
}

const std::vector<std::string>& figureTools()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ToolLook& look : kTools)
            list.push_back(look.name);
        return list;
    }();
    return names;
}

std::vector<std::string> readActivityAnimations(const std::string& activitiesFile)
{
    TiXmlDocument document(activitiesFile);
    // Throws with the parser's message, since an empty result would look like a file that names no
    // animations.
    if (!document.LoadFile())
        throw std::runtime_error("cannot read " + activitiesFile + ": " + document.ErrorDesc());
    std::vector<std::string> names;
    const auto addName = [&names](const TiXmlElement* element) {
        std::string name;
        // A comment inside the element splits its text into several nodes, so the pieces are
        // joined before trimming.
        for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
        {
            if (const TiXmlText* text = child->ToText())
                name += text->ValueStr();
        }
        // For blank text find_first_not_of() returns npos and this erases everything. The next
        // line then finds nothing either, npos + 1 wraps to 0, and erasing from 0 leaves the
        // string empty.
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* activity = root ? root->FirstChildElement() : nullptr; activity;
         activity = activity->NextSiblingElement())
    {
        for (const TiXmlElement* child = activity->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            // The two forms differ in depth: inAnim and outAnim hold a name directly, while
            // progressAnims holds a list of anim elements. Other children are passed over.
            if (child->ValueStr() == "inAnim" || child->ValueStr() == "outAnim")
                addName(child);
            else if (child->ValueStr() == "progressAnims")
            {
                for (const TiXmlElement* anim = child->FirstChildElement("anim"); anim;
                     anim = anim->NextSiblingElement("anim"))
                    addName(anim);
            }
        }
    }
    return names;
}

SkeletonPlan adultSkeleton(const std::vector<std::string>& activityAnimations)
{
    SkeletonPlan skeleton;
    skeleton.bones = figureRig(1.0f).bones;

    // The figure's own animations come first, and an activity that names one of them, such as
    // "pose", adds nothing. The engine rejects two animations of one name in a skeleton, and equal
    // names would give equal movements anyway.
    std::vector<std::string> names(std::begin(kFigureAnimations), std::end(kFigureAnimations));
    for (const std::string& name : activityAnimations)
    {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    for (const std::string& name : names)
        skeleton.animations.push_back(figureAnimation(name));
    return skeleton;
}

SkeletonPlan childSkeleton(const std::vector<std::string>& activityAnimations)
{
    // Starts from the adult plan, so both sizes have the same bones and animations in the same
    // order. Lengths are scaled below, but turns stay as they are because an angle does not depend
    // on size.
    SkeletonPlan skeleton = adultSkeleton(activityAnimations);
    for (BonePlan& bone : skeleton.bones)
        bone.position *= kChildScale;
    for (AnimationPlan& animation : skeleton.animations)
    {
        for (BoneTrack& track : animation.tracks)
        {
            for (BoneKey& key : track.keys)
                key.shift *= kChildScale;
        }
    }
    return skeleton;
}

bool isChildBody(const std::string& body)
{
    return findBody(body).child;
}

SkeletonPlan headSkeleton()
{
    SkeletonPlan skeleton;
    skeleton.bones.push_back({"Head", "", Vector3::ZERO});
    skeleton.bones.push_back({"Brow", "Head", Vector3(0.0f, 0.19f, 0.1f)});
    // Happy raises the brow by 0.02 without a turn; angry lowers it by 0.015 and tilts it by 20
    // degrees. Both peak at half time and are back at rest at the end.
    skeleton.animations.push_back(
        {"happy", kAnimationSeconds, {swing("Brow", Vector3::UNIT_X, 0.0f, kAnimationSeconds, Vector3(0, 0.02f, 0))}});
    skeleton.animations.push_back({"angry",
                                   kAnimationSeconds,
                                   {swing("Brow", Vector3::UNIT_X, 20.0f, kAnimationSeconds, Vector3(0, -0.015f, 0))}});
    return skeleton;
}

MeshPlan bodyMesh(const std::string& body)
{
    SubMeshPlan clothes{"character_" + body, {}};
    std::vector<Box>& boxes = clothes.boxes;
    boxes.push_back({Vector3(0.0f, 0.98f, 0.0f), Vector3(0.16f, 0.1f, 0.1f), "Biped Pelvis"});
    boxes.push_back({Vector3(0.0f, 1.28f, 0.0f), Vector3(0.19f, 0.2f, 0.11f), "Biped Spine"});
    boxes.push_back({Vector3(0.0f, 1.5f, 0.0f), Vector3(0.05f, 0.04f, 0.05f), "Biped Neck"});
    addSideBoxes(boxes, "UpperArm", Vector3(0.22f, 1.29f, 0.0f), Vector3(0.05f, 0.14f, 0.05f));
    addSideBoxes(boxes, "Forearm", Vector3(0.22f, 1.02f, 0.0f), Vector3(0.045f, 0.13f, 0.045f));
    addSideBoxes(boxes, "Hand", Vector3(0.22f, 0.84f, 0.0f), Vector3(0.04f, 0.05f, 0.03f));
    addSideBoxes(boxes, "Thigh", Vector3(0.1f, 0.7f, 0.0f), Vector3(0.07f, 0.22f, 0.07f));
    addSideBoxes(boxes, "Calf", Vector3(0.1f, 0.27f, 0.0f), Vector3(0.06f, 0.21f, 0.06f));
    addSideBoxes(boxes, "Foot", Vector3(0.1f, 0.04f, 0.04f), Vector3(0.05f, 0.04f, 0.1f));
    // The boxes are placed in the rest pose: a box of a folded bone moves with the bone it went to.
    const FigureRig rig = figureRig(1.0f);
    // Without this the boxes of the neck, the left forearm, the calves and the feet would name
    // bones the skeleton does not have. Their centres need no change, as they are given in the
    // body's frame and not relative to a bone.
    for (Box& box : boxes)
        box.bone = rig.places.at(box.bone).bone;
    if (!findBody(body).child)
        return MeshPlan{kAdultSkeleton, {clothes}};
    for (Box& box : boxes)
    {
        // Scaling about the origin keeps the feet on the ground, as the foot box's underside is at
        // 0.04 - 0.04 = 0. The factor must be the one childSkeleton() uses, or boxes and joints
        // would drift apart.
        box.centre *= kChildScale;
        box.halfSize *= kChildScale;
    }
    return MeshPlan{kChildSkeleton, {clothes}};
}

MeshPlan headMesh(const std::string& head)
{
    SubMeshPlan face{"character_" + head, {{Vector3(0.0f, 0.13f, 0.0f), Vector3(0.1f, 0.13f, 0.11f), "Head"}}};
    SubMeshPlan eyes{"character_eyes", {}};
    for (float side : {1.0f, -1.0f})
    {
        eyes.boxes.push_back({Vector3(0.04f * side, 0.15f, 0.11f), Vector3(0.015f, 0.012f, 0.005f), "Head"});
        // Centred close to the "Brow" bone, so a turn tilts the brow about its own middle instead
        // of carrying it away.
        eyes.boxes.push_back({Vector3(0.04f * side, 0.19f, 0.11f), Vector3(0.025f, 0.006f, 0.006f), "Brow"});
    }
    return MeshPlan{kHeadSkeleton, {face, eyes}};
}

std::vector<std::string> figureHairMeshes()
{
    std::vector<std::string> names;
    for (const HeadLook& look : kHeads)
    {
        const std::string head = look.name;
        // Hat numbers run from 0, the bare head, to the sex's limit: a man's head gives 4 * 6 = 24
        // names and a woman's 4 * 5 = 20. A child's head gives 4, with no hat part in the name.
        const int hats = headSex(head) == "m" ? kMaleHats : kFemaleHats;
        for (int hair = 1; hair <= kHairStyles; ++hair)
        {
            const std::string base = "character_" + head + "_hair" + std::to_string(hair);
            if (isChildHead(head))
            {
                names.push_back(base + ".mesh");
                continue;
            }
            for (int hat = 0; hat <= hats; ++hat)
                names.push_back(base + "_hat" + std::to_string(hat) + ".mesh");
        }
    }
    return names;
}

MeshPlan hairMesh(const std::string& fileName)
{
    // "character_<head>_hair<k>[_hat<n>].mesh"
    const size_t headStart = std::string("character_").size();
    // "character_mhead2_hair3_hat1.mesh" yields head "mhead2", style 3 and hat 1. The searches
    // start after the prefix; a name too short for that finds nothing and is rejected below.
    const size_t hairStart = fileName.find("_hair", headStart);
    const size_t hatStart = fileName.find("_hat", headStart);
    const size_t end = fileName.rfind(".mesh");
    if (hairStart == std::string::npos || end == std::string::npos)
        throw std::runtime_error("not a hair mesh: " + fileName);
    const std::string head = fileName.substr(headStart, hairStart - headStart);
    const int style = std::atoi(fileName.c_str() + hairStart + 5);
    // A missing hat part and "_hat0" both mean no hat.
    const int hat = hatStart == std::string::npos ? 0 : std::atoi(fileName.c_str() + hatStart + 4);
    const float scale = isChildHead(head) ? kChildScale / 0.8f : 1.0f;

    // The hair's colour comes from the wearer: its part carries "BaseWhite" until then.
    const float height = 0.03f + 0.015f * static_cast<float>(style);
    // Even styles are long at the back and odd ones short. The value is a half height and the
    // centre drops by half of it: at scale 1 the long one spans y 0.05 to 0.25 and the short one
    // 0.14 to 0.22.
    const float length = style % 2 == 0 ? 0.1f : 0.04f;
    SubMeshPlan hair{"BaseWhite",
                     {{Vector3(0.0f, 0.25f, -0.01f) * scale, Vector3(0.11f, height * 0.5f, 0.12f) * scale, ""},
                      {Vector3(0.0f, 0.2f - length * 0.5f, -0.1f) * scale, Vector3(0.1f, length, 0.02f) * scale, ""}}};
    MeshPlan mesh{"", {hair}};
    if (hat > 0)
    {
        const float brim = 0.13f + 0.01f * static_cast<float>(hat);
        // Comes after the hair, so the hair stays the first part with or without a hat. The
        // material name, for example "character_mhat1", is composed the same way in
        // figureMaterials().
        SubMeshPlan cover{"character_" + headSex(head) + "hat" + std::to_string(hat),
                          {{Vector3(0.0f, 0.28f, 0.0f) * scale, Vector3(brim, 0.01f, brim) * scale, ""},
                           {Vector3(0.0f, 0.32f, 0.0f) * scale, Vector3(0.1f, 0.04f, 0.1f) * scale, ""}}};
        mesh.subMeshes.push_back(cover);
    }
    return mesh;
}

MeshPlan shadowMesh()
{
    // The slab spans y 0.003 to 0.007, just above the ground, so that the two surfaces do not
    // flicker through each other.
    return MeshPlan{"", {{"character_shadow", {{Vector3(0.0f, 0.005f, 0.0f), Vector3(0.3f, 0.002f, 0.3f), ""}}}}};
}

MeshPlan toolMesh(const std::string& tool)
{
    const auto look = std::find_if(std::begin(kTools), std::end(kTools),
                                   [&tool](const ToolLook& candidate) { return tool == candidate.name; });
    if (look == std::end(kTools))
        throw std::runtime_error("no tool " + tool);
    MeshPlan mesh;
    if (look->handleLength > 0.0f)
    {
        // The centre is raised by 0.6 of the half length, so the handle reaches from -0.2 to 0.8
        // of its length and the origin lies on its lower part. For the axe, 0.7 long, that is
        // -0.14 to 0.56.
        const float half = look->handleLength * 0.5f;
        mesh.subMeshes.push_back(
            {"tools_wood",
             {{Vector3(0.0f, half * 0.6f, 0.0f), Vector3(kToolHandleHalfWidth, half, kToolHandleHalfWidth), ""}}});
    }
    // Puts the working end's underside on the handle's upper end: for the axe the centre is 0.56 +
    // 0.06 = 0.62. With no handle the underside is at 0.
    const float top = look->handleLength * 0.8f + look->headHalfSize.y;
    mesh.subMeshes.push_back(
        {look->headMaterial, {{Vector3(0.0f, top, look->headHalfSize.z * 0.5f), look->headHalfSize, ""}}});
    if (look->contentsMaterial)
    {
        // The contents are centred on the container's rim, half sunk into it: the basket's rim is
        // at 0.24 and its fruit spans 0.21 to 0.27.
        const Vector3 half(look->headHalfSize.x * 0.8f, look->headHalfSize.y * 0.25f, look->headHalfSize.z * 0.8f);
        mesh.subMeshes.push_back(
            {look->contentsMaterial,
             {{Vector3(0.0f, top + look->headHalfSize.y, look->headHalfSize.z * 0.5f), half, ""}}});
    }
    return mesh;
}

MeshPlan babyMesh()
{
    MeshPlan mesh;
    mesh.subMeshes.push_back({"character_baby1_body1",
                              {{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.08f, 0.07f, 0.16f), ""},
                               {Vector3(0.0f, 0.03f, 0.17f), Vector3(0.06f, 0.06f, 0.06f), ""}}});
    return mesh;
}

std::string babyModelFile()
{
    // The quarter turn about the up axis lays the baby, which is modelled along z, along the x
    // axis.
    return "<scene formatVersion=\"1.0\">\n"
           "  <nodes>\n"
           "    <node name=\"character_baby1\">\n"
           "      <position x=\"-0.08\" y=\"0.05\" z=\"0.1\"/>\n"
           "      <rotation angle=\"90\" x=\"0\" y=\"1\" z=\"0\"/>\n"
           "      <entity name=\"baby\" meshFile=\"character_baby1.mesh\"/>\n"
           "    </node>\n"
           "  </nodes>\n"
           "</scene>\n";
}

std::string bodyModelFile(const std::string& body)
{
    return "<scene formatVersion=\"1.0\">\n"
           "  <nodes>\n"
           "    <node name=\"body\">\n"
           "      <entity name=\"body\" meshFile=\"character_" +
           body +
           ".mesh\"/>\n"
           "    </node>\n"
           "  </nodes>\n"
           "</scene>\n";
}

std::string adultAttachmentFile()
{
    struct Point
    {
        const char* name;
        const char* bone;
        Vector3 offset;    ///< in the engine's y-up frame
        float turnDegrees; ///< about the vertical axis
    };
    // The bones named here are all in kNamedBones and so survive figureRig(). The two baby points
    // mirror each other in x and in the sign of the turn.
    const Point points[] = {
        {"right_hand", "Biped R Hand", Vector3(0.0f, -0.05f, 0.03f), 0.0f},
        {"left_hand", "Biped L Hand", Vector3(0.0f, -0.05f, 0.03f), 0.0f},
        {"right_hand_baby", "Biped R Hand", Vector3(0.05f, -0.02f, 0.12f), 90.0f},
        {"left_hand_baby", "Biped L Hand", Vector3(-0.05f, -0.02f, 0.12f), -90.0f},
        {"head", "Biped Head", Vector3::ZERO, 0.0f},
        {"shadow", "Biped", Vector3(0.0f, 0.01f, 0.0f), 0.0f},
    };
    std::ostringstream text;
    text << "<attachments>\n";
    for (const Point& point : points)
    {
        // The turn is about z because that is the vertical axis in the file's frame; zUpPosition()
        // brings the offset into the same frame.
        text << "  <attachment name=\"" << point.name << "\" bone=\"" << point.bone << "\">\n"
             << "    " << zUpPosition(point.offset) << "\n"
             << "    <rotation x=\"0\" y=\"0\" z=\"1\" angle=\"" << point.turnDegrees << "\"/>\n"
             << "  </attachment>\n";
    }
    text << "</attachments>\n";
    return text.str();
}

std::vector<MaterialPlan> skinnedFigureMaterials(const std::string& clothTexture)
{
    std::vector<MaterialPlan> materials;
    for (const BodyLook& look : kBodies)
    {
        materials.push_back({std::string("character_") + look.name, look.clothes, clothTexture});
        // The labourers keep their plain material as well, since bodyMesh() names it; variants
        // such as "character_mlaborer0_clothes1" come on top.
        if (std::string(look.name).compare(0, 8, "mlaborer") != 0)
            continue;
        for (size_t i = 0; i < std::size(kLabourerClothes); ++i)
            materials.push_back({std::string("character_") + look.name + "_" + kLabourerClothes[i],
                                 kLabourerClothesColours[i], clothTexture});
    }
    for (const HeadLook& look : kHeads)
        materials.push_back({std::string("character_") + look.name, look.skin, ""});
    materials.push_back({"character_eyes", {40, 30, 25, 255}, ""});
    return materials;
}

std::vector<MaterialPlan> figureMaterials()
{
    std::vector<MaterialPlan> materials;
    // The baby in its two blankets.
    materials.push_back({"character_baby1_body1", Colour{230, 200, 210, 255}, ""});
    materials.push_back({"character_baby1_body2", Colour{190, 210, 235, 255}, ""});
    for (const char* sex : {"m", "f"})
    {
        for (int style = 1; style <= kHairStyles; ++style)
        {
            // There is one material per sex, style and colour, 2 * 4 * 4 = 32 in all, although the
            // colour value depends on the last alone: the name holds all three, as in
            // "character_mhair1_color2".
            for (size_t colour = 0; colour < std::size(kHairColours); ++colour)
                materials.push_back({std::string("character_") + sex + "hair" + std::to_string(style) + "_color" +
                                         std::to_string(colour + 1),
                                     kHairColours[colour], ""});
        }
        const int hats = sex[0] == 'm' ? kMaleHats : kFemaleHats;
        for (int hat = 1; hat <= hats; ++hat)
            materials.push_back(
                {std::string("character_") + sex + "hat" + std::to_string(hat), kHatColours[hat - 1], ""});
    }
    materials.push_back({"character_shadow", {20, 20, 20, 255}, ""});
    return materials;
}

MainPassPrograms figurePrograms()
{
    return {"Figure/MainVP", "Figure/MainFP", "Figure/MainTexturedFP"};
}

MainPassPrograms skinnedFigurePrograms()
{
    return {"Figure/SkinnedVP", "Figure/MainFP", "Figure/MainTexturedFP"};
}

std::string figureProgramScript()
{
    // The parameter names must equal the uniforms in the shader functions below, and the program
    // names those in figurePrograms() and skinnedFigurePrograms(). diffuseMap is set to 0, the
    // first texture unit.
    return "// The figures' main pass: flat colours, textured where the material has a texture.\n"
           "vertex_program Figure/MainVP glsl\n{\n    source figure_main.vert\n    default_params\n    {\n"
           "        param_named_auto worldViewProj worldviewproj_matrix\n    }\n}\n\n"
           "// The same for the bodies and heads, skinned by their bones' matrices.\n"
           "vertex_program Figure/SkinnedVP glsl\n{\n    source figure_skinned.vert\n"
           "    includes_skeletal_animation true\n    default_params\n    {\n"
           "        param_named_auto worldMatrix3x4Array world_matrix_array_3x4\n"
           "        param_named_auto viewProj viewproj_matrix\n    }\n}\n\n"
           "fragment_program Figure/MainFP glsl\n{\n    source figure_main.frag\n    default_params\n    {\n"
           "        param_named_auto colour surface_diffuse_colour\n    }\n}\n\n"
           "fragment_program Figure/MainTexturedFP glsl\n{\n    source figure_main_textured.frag\n"
           "    default_params\n    {\n        param_named_auto colour surface_diffuse_colour\n"
           "        param_named diffuseMap int 0\n    }\n}\n";
}

std::string figureVertexShader()
{
    return "#version 120\n\nuniform mat4 worldViewProj;\n\nvarying vec2 uv;\n\nvoid main()\n{\n"
           "    uv = gl_MultiTexCoord0.xy;\n    gl_Position = worldViewProj * gl_Vertex;\n}\n";
}

std::string figureSkinnedVertexShader()
{
    std::ostringstream text;
    // Bone 5 uses array entries 15, 16 and 17; the last one allowed, 23, ends at entry 71 of the
    // 72. The matrices already lead to world space, so viewProj is applied to the result where the
    // unskinned shader uses the combined matrix. A vertex weighted to several bones would follow
    // just the first.
    text << "#version 120\n\n"
         << "// The world matrices of the bones of the part being drawn, three rows each.\n"
         << "uniform vec4 worldMatrix3x4Array[" << kMaxFigureBones * 3 << "];\n"
         << "uniform mat4 viewProj;\n\n"
         << "attribute vec4 blendIndices;\n\n"
         << "varying vec2 uv;\n\n"
         << "void main()\n{\n"
         << "    // Every vertex of a figure follows one bone, with its full weight.\n"
         << "    int row = int(blendIndices.x) * 3;\n"
         << "    vec4 world = vec4(dot(worldMatrix3x4Array[row], gl_Vertex), dot(worldMatrix3x4Array[row + 1], "
            "gl_Vertex),\n"
         << "                      dot(worldMatrix3x4Array[row + 2], gl_Vertex), 1.0);\n"
         << "    uv = gl_MultiTexCoord0.xy;\n"
         << "    gl_Position = viewProj * world;\n"
         << "}\n";
    return text.str();
}

std::string figureFragmentShader(bool textured)
{
    if (!textured)
        return "#version 120\n\nuniform vec4 colour;\n\nvoid main()\n{\n    gl_FragColor = colour;\n}\n";
    return "#version 120\n\nuniform sampler2D diffuseMap;\nuniform vec4 colour;\n\nvarying vec2 uv;\n\n"
           "void main()\n{\n    gl_FragColor = colour * texture2D(diffuseMap, uv);\n}\n";
}

void checkSkinnedFigure(const SkeletonPlan& skeleton)
{
    // Exactly 24 bones pass. With more, the shader would index past the end of its matrix array,
    // so the mistake is caught here, before any drawing.
    if (skeleton.bones.size() > kMaxFigureBones)
        throw std::runtime_error("a skinned figure has " + std::to_string(skeleton.bones.size()) +
                                 " bones; its vertex program holds " + std::to_string(kMaxFigureBones));
}

std::vector<MaterialPlan> toolMaterials()
{
    return {
        {"tools_wood", {150, 105, 60, 255}, ""},   {"tools_metal", {150, 155, 160, 255}, ""},
        {"tools_wicker", {190, 150, 90, 255}, ""}, {"tools_bristle", {90, 70, 50, 255}, ""},
        {"tools_sack", {205, 190, 150, 255}, ""},  {"tools_green", {70, 130, 80, 255}, ""},
        {"tools_fruit", {200, 60, 50, 255}, ""},   {"tools_eggs", {240, 230, 205, 255}, ""},
    };
}

Canvas paintCloth()
{
    const int kSize = 64;
    const int kThread = 4;
    Canvas canvas(kSize, kSize, Colour{255, 255, 255, 255});
    canvas.paint([](double u, double v) {
        const int x = static_cast<int>(u * kSize) / kThread;
        const int y = static_cast<int>(v * kSize) / kThread;
        // Makes a chequer of 16 by 16 squares, 4 pixels each: u 0.1 gives pixel 6 and square 1.
        // The even number of squares lets the pattern tile without a seam. The darker shade, 225 /
        // 255 = 0.88, dims the clothes' colour just slightly when the fragment shader multiplies
        // the two.
        const uint8_t shade = ((x + y) % 2 == 0) ? 255 : 225;
        return Colour{shade, shade, shade, 255};
    });
    return canvas;
}

} // namespace AssetGen
