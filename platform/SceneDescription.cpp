/*
 * Reads the XML of a scene file into plain description structs and refuses bad input with an error
 * that names the file and mostly the line. read fetches the text for parseText, which normalises
 * line ends, runs pugixml, looks for attributes given twice and then descends through parseNode
 * and the parse functions for what a node holds. loadMeshes is a separate, later step that works
 * on the nodes and fileName left by parsing: it loads the meshes and checks skeletons, subentity
 * indices and materials against the engine. No scene objects are made here.
 */
#include "platform/SceneDescription.h"

#include "platform/SceneXml.h"
#include "qor/QorException.h"
#include "qor/XmlUtils.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRenderQueue.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SceneFiles
{

namespace
{

/// Farthest a position or key may lie from its parent, in metres; beyond, the engine's bounds overflow.
const float kMaxCoordinate = 1.0e5f;
/// Largest scale factor a node or key may have along an axis.
const float kMaxScale = 1.0e3f;
/// Longest node animation, in seconds.
const float kMaxAnimationSeconds = 3600.0f;
/// Widest field of view of a camera, exclusive, in degrees.
const float kMaxFovDegrees = 180.0f;
/// Highest sub-entity index a file may name (a mesh has far fewer).
const int kMaxSubEntityIndex = 0xFFFF;
/** Entities and character references are decoded, CDATA kept; attribute
    values keep their blanks as they stand, and line ends are ours already. */
const unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes;

/// The file being parsed: its name and its text (line ends normalised), for messages.
struct ParsedFile
{
    // Both members are references into parseText's call, so a ParsedFile, and an Element that
    // refers to it, must not be kept beyond that.
    const std::string& name;
    const std::string& text;

    /// The line the element begins on, from 1.
    int lineOf(const pugi::xml_node& element) const
    {
        const std::ptrdiff_t offset = element.offset_debug();
        const std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    }
    /// "<file>, element <tag> on line N".
    std::string describe(const pugi::xml_node& element) const
    {
        return name + ", element <" + element.name() + "> on line " + std::to_string(lineOf(element));
    }
};

/// An element of the file (or none: every attribute missing) as the readers see it.
class Element : public XmlAttributes
{
public:
    // An empty pugixml node is allowed here, since looking up an attribute on it finds nothing.
    // parseLight relies on this when it passes colour elements that may be absent.
    Element(const ParsedFile& file, const pugi::xml_node& element) : mFile(file), mElement(element) {}
    const char* find(const char* name) const override
    {
        // Null stands for a missing attribute only; one given as "" comes back as an empty string,
        // so readers can tell the two apart.
        const pugi::xml_attribute attribute = mElement.attribute(name);
        return attribute ? attribute.value() : nullptr;
    }
    std::string describe() const override { return mFile.describe(mElement); }

private:
    const ParsedFile& mFile;
    pugi::xml_node mElement;
};

/// Finds the first element that names an attribute twice, which well-formed XML never does.
class TwiceNamedAttribute : public pugi::xml_tree_walker
{
public:
    // pugixml keeps both attributes of the same name, and a lookup would return just the first, so
    // the second would be lost without a word. Each pair is compared once. Returning false ends
    // the traversal, which leaves the first hit in element and name.
    bool for_each(pugi::xml_node& node) override
    {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        {
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
            {
                if (std::strcmp(a.name(), b.name()) == 0)
                {
                    element = node;
                    name = a.name();
                    return false;
                }
            }
        }
        return true;
    }

    pugi::xml_node element; ///< empty when none does
    std::string name;
};

/// "(line L, column C)" of the offset into the text.
std::string lineAndColumn(const std::string& text, std::ptrdiff_t offset)
{
    const std::size_t at = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)), text.size());
    const std::size_t lineStart = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    return "(line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ")";
}

bool isTag(const pugi::xml_node& element, const char* tag)
{
    return std::strcmp(element.name(), tag) == 0;
}

// A NaN fails these comparisons, so it counts as out of range, as infinity does.
bool withinRange(const Ogre::Vector3& value, float limit)
{
    return std::fabs(value.x) <= limit && std::fabs(value.y) <= limit && std::fabs(value.z) <= limit;
}

Ogre::Vector3 readPosition(const pugi::xml_node& element, const ParsedFile& file)
{
    const Ogre::Vector3 position = readPoint(Element(file, element));
    if (!withinRange(position, kMaxCoordinate))
        QOR_THROW("A position beyond " + std::to_string(static_cast<int>(kMaxCoordinate)) + " m in the scene file " +
                  file.describe(element));
    return position;
}

Ogre::Vector3 readScale(const pugi::xml_node& element, const ParsedFile& file)
{
    const Ogre::Vector3 scale = readPoint(Element(file, element), Ogre::Vector3::UNIT_SCALE);
    // The limit applies to absolute values, so zero and negative factors pass: -1 mirrors an axis
    // and is accepted.
    if (!withinRange(scale, kMaxScale))
        QOR_THROW("A scale beyond " + std::to_string(static_cast<int>(kMaxScale)) + " in the scene file " +
                  file.describe(element));
    return scale;
}

EntityDescription parseEntity(const pugi::xml_node& element, const ParsedFile& file)
{
    EntityDescription entity;
    entity.name = readString(Element(file, element), "name");
    entity.meshFile = readString(Element(file, element), "meshFile");
    if (entity.meshFile.empty())
        QOR_THROW("An entity names no meshFile in the scene file " + file.describe(element));
    entity.castShadows = readBool(Element(file, element), "castShadows", true);
    entity.visible = readBool(Element(file, element), "visible", true);
    // The fallback -1 lies outside the permitted range, so it can't be confused with a queue the
    // file gives. SceneBuilder leaves the entity's queue alone when it sees a negative value.
    entity.renderQueue = readInteger(Element(file, element), "renderQueue", -1, 0, Ogre::RENDER_QUEUE_MAX);
    if (const pugi::xml_node subEntities = element.child("subentities"))
    {
        for (pugi::xml_node sub = subEntities.child("subentity"); sub; sub = sub.next_sibling("subentity"))
        {
            // A missing index comes back as -1 and is refused by the test below. Whether the mesh
            // has that many parts can't be known before it is loaded, so loadNodeMeshes checks
            // that.
            const int index = readInteger(Element(file, sub), "index", -1, 0, kMaxSubEntityIndex);
            const std::string material = readString(Element(file, sub), "materialName");
            if (index < 0 || material.empty())
                QOR_THROW("A subentity needs an index and a materialName in the scene file " + file.describe(sub));
            entity.materials.emplace_back(static_cast<unsigned>(index), material);
        }
    }
    return entity;
}

LightDescription parseLight(const pugi::xml_node& element, const ParsedFile& file)
{
    LightDescription light;
    light.name = readString(Element(file, element), "name");
    const std::string type = readString(Element(file, element), "type", "point");
    // The comparison is case-sensitive, with three spellings accepted for a spot light. "point"
    // assigns nothing and keeps the type a LightDescription starts with.
    if (type == "directional")
        light.type = Ogre::Light::LT_DIRECTIONAL;
    else if (type == "spot" || type == "spotLight" || type == "spotlight")
        light.type = Ogre::Light::LT_SPOTLIGHT;
    else if (type != "point")
        QOR_THROW("A light of the unknown type \"" + type + "\" in the scene file " + file.describe(element));
    light.castShadows = readBool(Element(file, element), "castShadows", false);
    light.visible = readBool(Element(file, element), "visible", true);
    // The description's own initial colours serve as fallbacks, here and for the specular colour.
    light.diffuse = readColour(Element(file, element.child("colourDiffuse")), light.diffuse);
    light.specular = readColour(Element(file, element.child("colourSpecular")), light.specular);
    if (const pugi::xml_node direction = element.child("direction"))
    {
        light.direction = readPoint(Element(file, direction), light.direction);
        // The builder turns the light's node towards this vector, which a zero vector can't
        // define. isZeroLength has a small tolerance, so a tiny vector is refused as well.
        if (!withinRange(light.direction, kMaxCoordinate) || light.direction.isZeroLength())
            QOR_THROW("A light direction that is zero or too long in the scene file " + file.describe(direction));
    }
    return light;
}

CameraDescription parseCamera(const pugi::xml_node& element, const ParsedFile& file)
{
    CameraDescription camera;
    camera.name = readString(Element(file, element), "name");
    camera.fovDegrees = readFloat(Element(file, element), "fov", camera.fovDegrees);
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(camera.fovDegrees > 0.0f && camera.fovDegrees < kMaxFovDegrees))
        QOR_THROW("A camera's fov must lie between 0 and 180 degrees in the scene file " + file.describe(element));
    const std::string projection = readString(Element(file, element), "projectionType", "perspective");
    if (projection != "perspective" && projection != "orthographic")
        QOR_THROW("A camera of the unknown projectionType \"" + projection + "\" in the scene file " +
                  file.describe(element));
    camera.orthographic = projection == "orthographic";
    if (const pugi::xml_node clipping = element.child("clipping"))
    {
        // Both distances are judged together once the fallbacks are filled in, so a file that
        // gives only near has it compared with the default far.
        camera.nearClip = readFloat(Element(file, clipping), "near", camera.nearClip);
        camera.farClip = readFloat(Element(file, clipping), "far", camera.farClip);
        // A far distance of 0 is the engine's infinite far plane.
        const bool farValid =
            camera.farClip == 0.0f || (camera.farClip > camera.nearClip && camera.farClip <= kMaxCoordinate);
        // Near 0.1 with far 0 passes, while near 10 with far 10 fails because far must be strictly
        // greater.
        if (!(camera.nearClip > 0.0f && camera.nearClip <= kMaxCoordinate) || !farValid)
            QOR_THROW("A camera needs 0 < near < far (or far 0 for none) in the scene file " + file.describe(clipping));
    }
    return camera;
}

NodeAnimationDescription parseAnimation(const pugi::xml_node& element, const ParsedFile& file)
{
    NodeAnimationDescription animation;
    animation.name = readString(Element(file, element), "name");
    if (animation.name.empty())
        QOR_THROW("An animation has no name in the scene file " + file.describe(element));
    // The fallback of 0 is itself refused below, so leaving out the length is an error.
    animation.length = readFloat(Element(file, element), "length", 0.0f);
    // The engine wraps a looping animation's time by its length.
    if (!(animation.length > 0.0f && animation.length <= kMaxAnimationSeconds))
        QOR_THROW("An animation needs a length above 0 and up to an hour in the scene file " + file.describe(element));
    animation.loop = readBool(Element(file, element), "loop", true);
    animation.enabled = readBool(Element(file, element), "enable", false);
    for (pugi::xml_node key = element.child("keyframe"); key; key = key.next_sibling("keyframe"))
    {
        NodeKeyFrame frame;
        frame.time = readFloat(Element(file, key), "time", 0.0f);
        // Times must rise strictly, so the last key stored is the latest. For a length of 2, keys
        // at 0, 1 and 2 pass; 0, 1, 1 fails at the third key, and a key at 2.5 lies past the end.
        // The first key need not be at 0, and an animation without keys is accepted.
        const bool inOrder = animation.keyFrames.empty() || frame.time > animation.keyFrames.back().time;
        if (frame.time < 0.0f || frame.time > animation.length || !inOrder)
            QOR_THROW("Key times must rise within the animation's length in the scene file " + file.describe(key));
        // A part the key leaves out keeps the value a NodeKeyFrame starts with.
        if (const pugi::xml_node translation = key.child("translation"))
            frame.translation = readPosition(translation, file);
        if (const pugi::xml_node rotation = key.child("rotation"))
            frame.rotation = readRotation(Element(file, rotation));
        if (const pugi::xml_node scale = key.child("scale"))
            frame.scale = readScale(scale, file);
        animation.keyFrames.push_back(frame);
    }
    return animation;
}

/// `depth`: how deep the element lies, the root element 1. The parser does not recurse, nodes do.
NodeDescription parseNode(const pugi::xml_node& element, const ParsedFile& file, int depth)
{
    // Checked on entry, before this level can recurse further, so the depth of the call stack is
    // bounded whatever the file holds. loadNodeMeshes and SceneBuilder recurse over the same tree
    // and gain from the same bound.
    if (depth > XmlUtils::kMaxElementDepth)
        QOR_THROW("There was an error with the XML file: " + file.name + ": " +
                  XmlUtils::nestingProblem(file.lineOf(element)));
    NodeDescription node;
    node.name = readString(Element(file, element), "name");
    node.visible = readBool(Element(file, element), "visible", true);
    // Children may come in any order. A repeated position, rotation or scale replaces the one
    // before it, while entities, lights, cameras, model files, animations and nodes add up in file
    // order.
    for (const pugi::xml_node& child : element.children())
    {
        // pugixml lists text and CDATA among the children as well; those have no tag to compare.
        if (child.type() != pugi::node_element)
            continue;
        if (isTag(child, "position"))
            node.position = readPosition(child, file);
        else if (isTag(child, "rotation"))
            node.orientation = readRotation(Element(file, child));
        else if (isTag(child, "scale"))
            node.scale = readScale(child, file);
        else if (isTag(child, "entity"))
            node.entities.push_back(parseEntity(child, file));
        else if (isTag(child, "light"))
            node.lights.push_back(parseLight(child, file));
        else if (isTag(child, "camera"))
            node.cameras.push_back(parseCamera(child, file));
        else if (isTag(child, "modelFile"))
        {
            const std::string name = readString(Element(file, child), "name");
            if (name.empty())
                QOR_THROW("A modelFile names no file in the scene file " + file.describe(child));
            node.modelFiles.push_back(name);
        }
        else if (isTag(child, "node"))
            node.children.push_back(parseNode(child, file, depth + 1));
        else if (isTag(child, "animations"))
        {
            for (pugi::xml_node animation = child.child("animation"); animation;
                 animation = animation.next_sibling("animation"))
                node.animations.push_back(parseAnimation(animation, file));
        }
        // Anything else (user data, notes of the exporter) is not ours to read.
    }
    return node;
}

// Checks the node's own entities, then its children, and throws at the first problem. Meshes
// loaded up to then stay with the mesh manager.
void loadNodeMeshes(const NodeDescription& node, const std::string& file, const std::string& group)
{
    for (const EntityDescription& entity : node.entities)
    {
        Ogre::MeshPtr mesh;
        try
        {
            mesh = Ogre::MeshManager::getSingleton().load(entity.meshFile, group);
        }
        catch (const Ogre::Exception& error)
        {
            QOR_THROW("Can't load the mesh " + entity.meshFile + " of the scene file " + file + " (" +
                      error.getDescription() + ")");
        }
        // The engine logs a skeleton it can't load and carries on with the mesh, which keeps the
        // skeleton's name but has no skeleton. That pair is the only sign of the failure, so it is
        // turned into an error here.
        if (!mesh->getSkeletonName().empty() && !mesh->getSkeleton())
            QOR_THROW("Can't load the skeleton " + mesh->getSkeletonName() + " of the mesh " + entity.meshFile +
                      " in the scene file " + file);
        for (const auto& material : entity.materials)
        {
            // Indices count from 0, so a mesh with two submeshes takes 0 and 1 and refuses 2. The
            // builder would pass over such an index silently.
            if (material.first >= mesh->getNumSubMeshes())
                QOR_THROW("The mesh " + entity.meshFile + " has no subentity " + std::to_string(material.first) +
                          " in the scene file " + file);
            // This only looks the material up by name and loads nothing, so the material must have
            // been defined before loadMeshes runs.
            if (!Ogre::MaterialManager::getSingleton().getByName(material.second, group))
                QOR_THROW("Can't find the material " + material.second + " of the scene file " + file);
        }
    }
    for (const NodeDescription& child : node.children)
        loadNodeMeshes(child, file, group);
}

} // namespace

void SceneDescription::read(const std::string& file, const std::string& group)
{
    parseText(readResourceText(file, group), file);
}

void SceneDescription::parseText(const std::string& text, const std::string& file)
{
    // Set before anything can throw, as loadMeshes uses the name later. The old nodes go at once
    // and new ones are added as they are read, so after an error the description may hold the
    // top-level nodes read up to that point.
    fileName = file;
    nodes.clear();
    // Parser offsets refer to this string, not to the caller's text, so the positions in messages
    // are worked out from it.
    const std::string normalised = XmlUtils::normaliseLineEnds(text);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(normalised.data(), normalised.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        QOR_THROW("There was an error with the XML file: " + file + ": " + parsed.description() + " " +
                  lineAndColumn(normalised, parsed.offset));
    // Run before any attribute is read, and over the whole document, so elements that parseNode
    // would ignore are checked too.
    TwiceNamedAttribute twice;
    document.traverse(twice);
    if (twice.element)
        QOR_THROW("There was an error with the XML file: " + file + ": the attribute \"" + twice.name +
                  "\" is given twice " + lineAndColumn(normalised, twice.element.offset_debug()));
    const pugi::xml_node root = document.document_element();
    if (!root || !isTag(root, "scene"))
        QOR_THROW("The scene file " + file + " has no root element <scene>");
    const ParsedFile parsedFile{file, normalised};
    // The depth starts at 3 because <scene> is 1 and <nodes> is 2. Only the first <nodes> is read;
    // when there is none, the lookups yield empty nodes and the scene ends up without nodes, which
    // is no error.
    for (pugi::xml_node node = root.child("nodes").child("node"); node; node = node.next_sibling("node"))
        nodes.push_back(parseNode(node, parsedFile, 3));
}

// Needs an earlier read or parseText; a description without nodes loads nothing.
void SceneDescription::loadMeshes(const std::string& group) const
{
    for (const NodeDescription& node : nodes)
        loadNodeMeshes(node, fileName, group);
}

} // namespace SceneFiles
