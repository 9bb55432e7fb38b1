/*
 * Makes the meshes, skeletons, models and materials of the farm animals from one table of body
 * measures. registerAnimalAssets walks that table and stores makers under their output file names;
 * a mesh, model or skeleton is built only when its maker is called with a path. animalMesh and
 * animalBones derive their positions from the same measures, so their fractions must change
 * together or the boxes turn about the wrong joints. Skeleton makers also read the template files
 * for animation names, and animalAnimation chooses each motion by words found in the name.
 */
#include "tools/assetgen/Animals.h"

#include "tools/assetgen/Figures.h"

#include <tinyxml.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{
using Ogre::Vector3;

// Every animal skeleton has the same bones; a body without legs or wings
// leaves those bones without boxes.
const char* const kAnimalBody = "Body";
const char* const kAnimalHead = "Head";
// One bone carries the left and the right leg, so the pair swings as one. A bird hangs both its
// legs here and leaves the hind bone empty.
const char* const kAnimalFrontLegs = "FrontLegs";
const char* const kAnimalHindLegs = "HindLegs";
const char* const kAnimalTail = "Tail";
// The left side is +x and the right side -x, with the head towards +z.
const char* const kAnimalWingL = "WingL";
const char* const kAnimalWingR = "WingR";

/// The kinds of body the species are built from.
enum AnimalShape
{
    // Trunk in the coat material, with head, legs and tail in the detail material. The wing bones
    // stay without boxes.
    AS_GRAZER,
    // Trunk, head, tail and wings are all coat, so a recoloured bird changes everywhere but on
    // beak and legs.
    AS_BIRD,
    // Height is 0 in the table, which centres the body on its node's origin. Vertical measures
    // come from the width instead.
    AS_FISH,
    // Here the wings are the coat and the trunk is the detail, so recolouring sub-mesh 0 changes
    // the wings.
    AS_BUTTERFLY,
};

/// One body: its shape, its measures and the two materials of its parts.
struct AnimalBody
{
    std::string name;     ///< "animal_<name>" names the mesh, model and skeleton
    std::string skeleton; ///< the skeleton's base name (a shorn sheep shares the sheep's)
    AnimalShape shape;
    float length;       ///< half length of the trunk
    float height;       ///< height of the trunk's middle above the ground
    float width;        ///< half width of the trunk
    std::string coat;   ///< the material of the trunk (sub-mesh 0, which the templates recolour)
    std::string detail; ///< the material of head, legs, beak and fins
};

// Built once on the first call and kept for the life of the program, so the returned reference
// stays valid. The braces follow the field order of AnimalBody.
const std::vector<AnimalBody>& animalBodies()
{
    static const std::vector<AnimalBody> bodies = {
        {"cow", "cow", AS_GRAZER, 0.8f, 1.0f, 0.35f, "animal_cow_brown", "animal_cow_detail"},
        {"horse", "horse", AS_GRAZER, 0.85f, 1.2f, 0.3f, "animal_horse_bay", "animal_horse_detail"},
        {"sheep", "sheep", AS_GRAZER, 0.55f, 0.65f, 0.38f, "animal_sheep_white", "animal_sheep_detail"},
        {"sheep_shorn", "sheep", AS_GRAZER, 0.5f, 0.6f, 0.26f, "animal_sheep_shorn", "animal_sheep_detail"},
        {"hen", "hen", AS_BIRD, 0.2f, 0.3f, 0.15f, "animal_hen_white", "animal_bird_detail"},
        {"duck", "duck", AS_BIRD, 0.24f, 0.25f, 0.16f, "animal_duck_white", "animal_bird_detail"},
        {"turkey", "turkey", AS_BIRD, 0.28f, 0.42f, 0.2f, "animal_turkey_bronze", "animal_bird_detail"},
        {"chick", "chick", AS_BIRD, 0.09f, 0.13f, 0.07f, "animal_chick_yellow", "animal_bird_detail"},
        {"fish", "fish", AS_FISH, 0.25f, 0.0f, 0.06f, "animal_fish_silver", "animal_fish_fin"},
        {"bigfish", "bigfish", AS_FISH, 0.55f, 0.0f, 0.13f, "animal_bigfish_grey", "animal_fish_fin"},
        {"butterfly", "butterfly", AS_BUTTERFLY, 0.06f, 0.0f, 0.015f, "animal_butterfly_yellow",
         "animal_butterfly_body"},
    };
    return bodies;
}

/// The trunk's height, for motions that scale with the body.
float animalSize(const AnimalBody& body)
{
    // Fish and butterflies have height 0, so taking the height alone would shrink their shifts to
    // nothing. The larger measure gives 1.0 for the cow (height 1.0, length 0.8) and 0.25 for the
    // fish.
    return std::max(body.height, body.length);
}

// Gives each shape the same seven bone names, because animalAnimation writes tracks without
// knowing the shape and a track needs its bone. The positions are offsets from the body bone: the
// cow's head joint, at 0.25 above a body bone at 1.0, stands 1.25 above the ground.
SkeletonPlan animalBones(const AnimalBody& body)
{
    const float l = body.length;
    const float h = body.height;
    SkeletonPlan skeleton;
    // The empty parent name makes this the root. The other bones hang from it, so a shift of the
    // body carries the whole animal.
    skeleton.bones.push_back({kAnimalBody, "", Vector3(0, h, 0)});
    switch (body.shape)
    {
    case AS_GRAZER:
        skeleton.bones.push_back({kAnimalHead, kAnimalBody, Vector3(0, h * 0.25f, l)});
        // The joint lies at h - 0.3h = 0.7h, exactly the top of the leg boxes in animalMesh, so
        // the legs swing from their upper ends.
        skeleton.bones.push_back({kAnimalFrontLegs, kAnimalBody, Vector3(0, -h * 0.3f, l * 0.7f)});
        skeleton.bones.push_back({kAnimalHindLegs, kAnimalBody, Vector3(0, -h * 0.3f, -l * 0.7f)});
        skeleton.bones.push_back({kAnimalTail, kAnimalBody, Vector3(0, h * 0.2f, -l)});
        break;
    case AS_BIRD:
        skeleton.bones.push_back({kAnimalHead, kAnimalBody, Vector3(0, h * 0.4f, l * 0.7f)});
        // Again the top of the leg boxes: h - 0.4h = 0.6h, and the boxes reach from 0 to 0.6h.
        skeleton.bones.push_back({kAnimalFrontLegs, kAnimalBody, Vector3(0, -h * 0.4f, 0)});
        skeleton.bones.push_back({kAnimalHindLegs, kAnimalBody, Vector3(0, -h * 0.4f, 0)});
        skeleton.bones.push_back({kAnimalTail, kAnimalBody, Vector3(0, h * 0.2f, -l)});
        break;
    case AS_FISH:
    case AS_BUTTERFLY:
        skeleton.bones.push_back({kAnimalHead, kAnimalBody, Vector3(0, 0, l)});
        // No box of these two shapes uses the leg bones; they exist only to receive the leg
        // tracks.
        skeleton.bones.push_back({kAnimalFrontLegs, kAnimalBody, Vector3::ZERO});
        skeleton.bones.push_back({kAnimalHindLegs, kAnimalBody, Vector3::ZERO});
        skeleton.bones.push_back({kAnimalTail, kAnimalBody, Vector3(0, 0, -l)});
        break;
    }
    // A butterfly's wing boxes start exactly at the trunk's side, so the joint sits there. Other
    // bodies put it slightly inside: for the hen 0.135 against a half width of 0.15.
    const float side = body.shape == AS_BUTTERFLY ? body.width : body.width * 0.9f;
    skeleton.bones.push_back({kAnimalWingL, kAnimalBody, Vector3(side, 0, 0)});
    skeleton.bones.push_back({kAnimalWingR, kAnimalBody, Vector3(-side, 0, 0)});
    return skeleton;
}

// Builds the boxes in the model's own space, unlike the bones, which are relative to the body
// bone. A box is its centre, its half extents and the bone that moves it.
MeshPlan animalMesh(const AnimalBody& body)
{
    const float l = body.length;
    const float h = body.height;
    const float w = body.width;
    MeshPlan mesh;
    // Uses the skeleton name rather than the body name, so the shorn sheep refers to
    // animal_sheep.skeleton.
    mesh.skeleton = "animal_" + body.skeleton + ".skeleton";
    SubMeshPlan coat{body.coat, {}};
    SubMeshPlan detail{body.detail, {}};
    switch (body.shape)
    {
    case AS_GRAZER:
    {
        // Half the leg's length, used both as centre and as half extent so that the feet stand at
        // y 0. For the cow that is 0.35, a leg from 0 to 0.7.
        const float leg = h * 0.35f;
        coat.boxes.push_back({Vector3(0, h, 0), Vector3(w, h * 0.25f, l), kAnimalBody});
        detail.boxes.push_back({Vector3(0, h * 1.3f, l * 1.2f), Vector3(w * 0.5f, h * 0.18f, l * 0.25f), kAnimalHead});
        for (float x : {-w * 0.6f, w * 0.6f})
        {
            detail.boxes.push_back({Vector3(x, leg, l * 0.7f), Vector3(w * 0.2f, leg, w * 0.2f), kAnimalFrontLegs});
            detail.boxes.push_back({Vector3(x, leg, -l * 0.7f), Vector3(w * 0.2f, leg, w * 0.2f), kAnimalHindLegs});
        }
        // The top end is at 0.95h + 0.25h = 1.2h, the height of the tail bone, so the tail hangs
        // from its joint.
        detail.boxes.push_back({Vector3(0, h * 0.95f, -l * 1.05f), Vector3(0.03f, h * 0.25f, 0.03f), kAnimalTail});
        break;
    }
    case AS_BIRD:
        coat.boxes.push_back({Vector3(0, h, 0), Vector3(w, h * 0.45f, l), kAnimalBody});
        // Head and beak share the head bone, so a peck turns both together.
        coat.boxes.push_back({Vector3(0, h * 1.55f, l * 0.75f), Vector3(w * 0.45f, h * 0.3f, w * 0.45f), kAnimalHead});
        coat.boxes.push_back({Vector3(0, h * 1.25f, -l * 1.05f), Vector3(w * 0.35f, h * 0.3f, l * 0.2f), kAnimalTail});
        coat.boxes.push_back({Vector3(w * 1.1f, h * 1.05f, 0), Vector3(w * 0.15f, h * 0.3f, l * 0.7f), kAnimalWingL});
        coat.boxes.push_back({Vector3(-w * 1.1f, h * 1.05f, 0), Vector3(w * 0.15f, h * 0.3f, l * 0.7f), kAnimalWingR});
        // The beak.
        detail.boxes.push_back(
            {Vector3(0, h * 1.5f, l * 1.15f), Vector3(w * 0.15f, h * 0.08f, w * 0.25f), kAnimalHead});
        for (float x : {-w * 0.4f, w * 0.4f})
            detail.boxes.push_back({Vector3(x, h * 0.3f, 0), Vector3(w * 0.1f, h * 0.3f, w * 0.1f), kAnimalFrontLegs});
        break;
    case AS_FISH:
        // The height is taken from the width since h is 0 here: the fish's 0.06 gives a half
        // height of 0.096.
        coat.boxes.push_back({Vector3(0, 0, 0), Vector3(w, w * 1.6f, l), kAnimalBody});
        detail.boxes.push_back({Vector3(0, 0, -l * 1.25f), Vector3(w * 0.3f, w * 1.4f, l * 0.25f), kAnimalTail});
        // The back fin runs from 1.5w to 2.3w and the trunk ends at 1.6w, so the two overlap and
        // leave no gap. It is fixed to the body bone and has no motion of its own.
        detail.boxes.push_back({Vector3(0, w * 1.9f, 0), Vector3(w * 0.2f, w * 0.4f, l * 0.4f), kAnimalBody});
        break;
    case AS_BUTTERFLY:
        // The inner edge is at w, on the wing joint, and the outer one at w + 2.4l. For the
        // table's butterfly that is from 0.015 to 0.159.
        coat.boxes.push_back({Vector3(w + l * 1.2f, 0, 0), Vector3(l * 1.2f, 0.004f, l), kAnimalWingL});
        coat.boxes.push_back({Vector3(-w - l * 1.2f, 0, 0), Vector3(l * 1.2f, 0.004f, l), kAnimalWingR});
        detail.boxes.push_back({Vector3(0, 0, 0), Vector3(w, w, l), kAnimalBody});
        break;
    }
    // The order counts: the coat must stay sub-mesh 0, which is the one the templates recolour.
    mesh.subMeshes.push_back(coat);
    mesh.subMeshes.push_back(detail);
    return mesh;
}

// The pose without turn or shift. With an angle of 0 the axis has no effect, but it still has to
// be a direction of length one.
BoneKey animalRestKey(float time)
{
    return {time, Vector3::UNIT_Y, 0.0f, Vector3::ZERO};
}

/// A track swinging the bone about the axis between -degrees and +degrees over the period.
BoneTrack animalSwing(const std::string& bone, const Vector3& axis, float degrees, float period, float phase = 0.0f)
{
    BoneTrack track{bone, {}};
    const int steps = 4;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = period * static_cast<float>(i) / steps;
        // Gives 0, 1, 0, -1, 0 over the five keys. With 25 degrees and a period of 1 second the
        // bone stands at 0, 25, 0, -25 and 0 degrees at 0, 0.25, 0.5, 0.75 and 1 second, so the
        // last pose equals the first.
        const float wave = static_cast<float>(i % 4 == 1 ? 1 : i % 4 == 3 ? -1 : 0);
        // The phase is only compared with 0: whatever other value is passed mirrors the swing, and
        // its size does not matter.
        track.keys.push_back({t, axis, degrees * (phase == 0.0f ? wave : -wave), Vector3::ZERO});
    }
    return track;
}

/// A track moving the bone from one shift to another, holding the pose the animation ends with.
BoneTrack shiftBetween(const std::string& bone, const Vector3& from, const Vector3& to, float length)
{
    return {bone, {{0.0f, Vector3::UNIT_Y, 0.0f, from}, {length, Vector3::UNIT_Y, 0.0f, to}}};
}

/// A track turning the bone to the angle and back.
BoneTrack turnAndBack(const std::string& bone, const Vector3& axis, float degrees, float length)
{
    // Both end keys have angle 0, so the bone starts and finishes at rest although their axes may
    // differ.
    return {bone,
            {animalRestKey(0.0f), {length * 0.5f, axis, degrees, Vector3::ZERO}, {length, axis, 0.0f, Vector3::ZERO}}};
}

// Finds the word anywhere in the name and minds upper and lower case, so one name can match
// several words. The order of the tests in animalAnimation then decides.
bool nameHas(const std::string& name, const char* word)
{
    return name.find(word) != std::string::npos;
}

/** The animation of the name for a body of the size: locomotion for
    "walk", "run", "swim", "flutter", "dash" and the turns; the head for
    "look", "peck", "yes", "no" and "wait"; the trunk for lying down,
    standing up and hopping or flying in and out of the coop; otherwise
    the body breathes. */
AnimationPlan animalAnimation(const std::string& name, float size)
{
    const bool fast = nameHas(name, "run") || nameHas(name, "dash") || nameHas(name, "flee");
    const bool moving =
        fast || nameHas(name, "walk") || nameHas(name, "swim") || nameHas(name, "flutter") || nameHas(name, "rotate");
    // Three seconds hold for the slow motions that set no length of their own: sitting idle,
    // looking about and breathing.
    AnimationPlan plan{name, 3.0f, {}};
    if (moving)
    {
        plan.length = fast ? 0.5f : 1.0f;
        plan.tracks.push_back(animalSwing(kAnimalFrontLegs, Vector3::UNIT_X, 25.0f, plan.length));
        // The phase sets the hind legs against the front ones: when the front pair is at +25
        // degrees, the hind pair is at -25.
        plan.tracks.push_back(animalSwing(kAnimalHindLegs, Vector3::UNIT_X, 25.0f, plan.length, 1.0f));
        plan.tracks.push_back(animalSwing(kAnimalTail, Vector3::UNIT_Y, 20.0f, plan.length));
        plan.tracks.push_back(animalSwing(kAnimalWingL, Vector3::UNIT_Z, 35.0f, plan.length * 0.5f));
        // Opposite angles about z lift both wings together, because they point to opposite sides.
        plan.tracks.push_back(animalSwing(kAnimalWingR, Vector3::UNIT_Z, 35.0f, plan.length * 0.5f, 1.0f));
        return plan;
    }
    // Shifts of the body bone, scaled by the size: a cow of size 1.0 sinks by 0.35, a hen of size
    // 0.3 flies up by 0.24.
    const Vector3 down(0, -size * 0.35f, 0);
    const Vector3 up(0, size * 0.8f, 0);
    if (nameHas(name, "sit_down") || nameHas(name, "stand_up"))
    {
        plan.length = 1.2f;
        const bool lying = nameHas(name, "sit_down");
        // Lying down ends at the shift that sit_idle starts from and standing up begins there, so
        // the three can follow each other without a jump. Change the value of down for all of them
        // at once.
        plan.tracks.push_back(
            shiftBetween(kAnimalBody, lying ? Vector3::ZERO : down, lying ? down : Vector3::ZERO, plan.length));
        return plan;
    }
    if (nameHas(name, "sit_idle"))
    {
        plan.tracks.push_back({kAnimalBody,
                               {{0.0f, Vector3::UNIT_Y, 0.0f, down},
                                {plan.length * 0.5f, Vector3::UNIT_Y, 0.0f, down + Vector3(0, size * 0.01f, 0)},
                                {plan.length, Vector3::UNIT_Y, 0.0f, down}}});
        return plan;
    }
    if (nameHas(name, "coop_in") || nameHas(name, "fly_up") || nameHas(name, "coop_out") || nameHas(name, "fly_down"))
    {
        plan.length = 1.0f;
        // Going in and flying up share one direction, going out and flying down the other. Each
        // pair starts where its opposite ends.
        const bool rising = nameHas(name, "coop_in") || nameHas(name, "fly_up");
        plan.tracks.push_back(
            shiftBetween(kAnimalBody, rising ? Vector3::ZERO : up, rising ? up : Vector3::ZERO, plan.length));
        plan.tracks.push_back(animalSwing(kAnimalWingL, Vector3::UNIT_Z, 50.0f, plan.length * 0.25f));
        plan.tracks.push_back(animalSwing(kAnimalWingR, Vector3::UNIT_Z, 50.0f, plan.length * 0.25f, 1.0f));
        return plan;
    }
    if (nameHas(name, "look"))
    {
        plan.tracks.push_back(animalSwing(kAnimalHead, Vector3::UNIT_Y, 30.0f, plan.length));
        return plan;
    }
    if (nameHas(name, "peck") || nameHas(name, "wait"))
    {
        plan.length = nameHas(name, "wait") ? 2.0f : 1.0f;
        // A positive angle about x tips the nose downwards, 40 degrees at half time and level
        // again at the end.
        plan.tracks.push_back(turnAndBack(kAnimalHead, Vector3::UNIT_X, 40.0f, plan.length));
        return plan;
    }
    if (nameHas(name, "yes"))
    {
        plan.length = 1.0f;
        plan.tracks.push_back(animalSwing(kAnimalHead, Vector3::UNIT_X, 20.0f, plan.length));
        return plan;
    }
    // Tested last because two letters turn up in many names; placed earlier, it would catch names
    // meant for the other motions.
    if (nameHas(name, "no"))
    {
        plan.length = 1.0f;
        plan.tracks.push_back(animalSwing(kAnimalHead, Vector3::UNIT_Y, 25.0f, plan.length * 0.5f));
        return plan;
    }
    // A name that matches no word still gets an animation: the trunk rises by a fiftieth of the
    // size and settles again.
    plan.tracks.push_back({kAnimalBody,
                           {animalRestKey(0.0f),
                            {plan.length * 0.5f, Vector3::UNIT_Y, 0.0f, Vector3(0, size * 0.02f, 0)},
                            animalRestKey(plan.length)}});
    return plan;
}

// Adds one animation per name whatever the species, so a hen also receives motions bound only in a
// cow's template. Without names the skeleton has bones alone.
SkeletonPlan animalSkeleton(const AnimalBody& body, const std::vector<std::string>& animations)
{
    SkeletonPlan skeleton = animalBones(body);
    for (const std::string& name : animations)
        skeleton.animations.push_back(animalAnimation(name, animalSize(body)));
    return skeleton;
}

// The mesh file name must equal the key that registerAnimalAssets stores the mesh under. The
// skeleton is not named here, as the mesh refers to it.
std::string animalModel(const AnimalBody& body)
{
    std::ostringstream text;
    text << "<scene formatVersion=\"1.0\">\n  <nodes>\n"
         << "    <node name=\"" << body.name << "\">\n"
         << "      <entity name=\"" << body.name << "\" meshFile=\"animal_" << body.name << ".mesh\"/>\n"
         << "    </node>\n  </nodes>\n</scene>\n";
    return text.str();
}

/// The text of the element with its blanks trimmed.
std::string trimmedText(const TiXmlElement& element)
{
    std::string text = element.GetText() ? element.GetText() : "";
    // For a text of blanks alone the search finds nothing and this erases everything. The next
    // line then gets npos + 1, which is 0, and erases from the start of an empty string, which is
    // allowed.
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

} // namespace

std::vector<MaterialPlan> animalMaterials()
{
    // Each coat and detail name in animalBodies needs an entry here. The remaining entries are
    // further looks, such as animal_cow_spotted, that no body uses by itself.
    return {
        {"animal_cow_brown", Colour{130, 80, 45, 255}, ""},
        {"animal_cow_spotted", Colour{235, 230, 220, 255}, ""},
        {"animal_cow_bull", Colour{90, 55, 35, 255}, ""},
        {"animal_cow_detail", Colour{60, 45, 40, 255}, ""},
        {"animal_horse_bay", Colour{140, 75, 35, 255}, ""},
        {"animal_horse_grey", Colour{170, 170, 165, 255}, ""},
        {"animal_horse_stallion", Colour{45, 35, 30, 255}, ""},
        {"animal_horse_detail", Colour{35, 30, 25, 255}, ""},
        {"animal_sheep_white", Colour{240, 236, 220, 255}, ""},
        {"animal_sheep_black", Colour{55, 50, 50, 255}, ""},
        {"animal_sheep_ram", Colour{215, 205, 185, 255}, ""},
        {"animal_sheep_shorn", Colour{225, 200, 180, 255}, ""},
        {"animal_sheep_detail", Colour{50, 45, 45, 255}, ""},
        {"animal_hen_white", Colour{245, 245, 240, 255}, ""},
        {"animal_hen_brown", Colour{160, 95, 50, 255}, ""},
        {"animal_hen_cock", Colour{190, 70, 40, 255}, ""},
        {"animal_duck_white", Colour{250, 250, 250, 255}, ""},
        {"animal_duck_cock", Colour{60, 110, 70, 255}, ""},
        {"animal_turkey_bronze", Colour{110, 80, 55, 255}, ""},
        {"animal_turkey_cock", Colour{80, 55, 45, 255}, ""},
        {"animal_chick_yellow", Colour{250, 220, 80, 255}, ""},
        {"animal_bird_detail", Colour{235, 160, 40, 255}, ""},
        {"animal_fish_silver", Colour{170, 180, 190, 255}, ""},
        {"animal_fish_gold", Colour{230, 150, 40, 255}, ""},
        {"animal_bigfish_grey", Colour{90, 100, 105, 255}, ""},
        {"animal_bigfish_green", Colour{80, 110, 70, 255}, ""},
        {"animal_fish_fin", Colour{120, 130, 140, 255}, ""},
        {"animal_butterfly_yellow", Colour{250, 215, 50, 255}, ""},
        {"animal_butterfly_blue", Colour{80, 130, 230, 255}, ""},
        {"animal_butterfly_white", Colour{245, 245, 235, 255}, ""},
        {"animal_butterfly_body", Colour{40, 35, 30, 255}, ""},
        // The see-through look of the previews of a home's free places.
        {"animal_ghost", Colour{205, 225, 250, 110}, ""},
    };
}

// Finds the animations by the position of elements, not by their names: the fifth child of the
// root, then that element's second child, whose children are the states. Moving a section in the
// templates therefore changes what is read.
std::vector<std::string> readTemplateAnimations(const std::vector<std::string>& templateFiles)
{
    std::vector<std::string> names;
    for (const std::string& file : templateFiles)
    {
        TiXmlDocument document(file);
        if (!document.LoadFile())
            throw std::runtime_error("cannot read " + file + ": " + document.ErrorDesc());
        const TiXmlElement* root = document.RootElement();
        const TiXmlElement* visual = root ? root->FirstChildElement() : nullptr;
        // Four steps lead from the first section to the fifth. A file with fewer sections ends
        // with null here and adds no names, without an error.
        for (int section = 1; visual && section < 5; ++section)
            visual = visual->NextSiblingElement();
        const TiXmlElement* models = visual ? visual->FirstChildElement() : nullptr;
        const TiXmlElement* animations = models ? models->NextSiblingElement() : nullptr;
        for (const TiXmlElement* state = animations ? animations->FirstChildElement() : nullptr; state;
             state = state->NextSiblingElement())
        {
            for (const TiXmlElement* anim = state->FirstChildElement("anim"); anim;
                 anim = anim->NextSiblingElement("anim"))
            {
                const std::string name = trimmedText(*anim);
                if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
    }
    return names;
}

void registerAnimalAssets(
    std::map<std::string, std::function<bool(const std::string&, const std::vector<std::string>&)>>& assets)
{
    for (const AnimalBody& body : animalBodies())
    {
        const std::string base = "animal_" + body.name;
        // The makers hold a copy of the body, so they do not depend on the loop variable when they
        // are called later.
        assets[base + ".mesh"] = [body](const std::string& path, const std::vector<std::string>&) {
            const SkeletonPlan bones = animalBones(body);
            return writeMesh(animalMesh(body), &bones, path);
        };
        assets[base + ".model"] = [body](const std::string& path, const std::vector<std::string>&) {
            return writeText(animalModel(body), path);
        };
        // The shorn sheep fails this test and gets no skeleton file of its own. The body that
        // lends its skeleton must therefore stay in the table with both names equal.
        if (body.skeleton == body.name)
        {
            // The templates are read again for each skeleton, and an unreadable one throws out of
            // this maker instead of making it return false.
            assets[base + ".skeleton"] = [body](const std::string& path, const std::vector<std::string>& inputs) {
                return writeSkeleton(animalSkeleton(body, readTemplateAnimations(inputs)), path);
            };
        }
    }
    // Drawn by the figures' programs, as the people are: a hovered animal takes a highlight pass on its
    // main pass. So does a hovered preview: its program keeps the see-through colour's alpha.
    assets["animals.material"] = [](const std::string& path, const std::vector<std::string>&) {
        return writeText(materialScript(animalMaterials(), figurePrograms()), path);
    };
}

} // namespace AssetGen
