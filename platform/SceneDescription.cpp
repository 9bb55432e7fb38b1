#include "platform/SceneDescription.h"

#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreRenderQueue.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <tinyxml.h>

#include <cmath>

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

std::string where(const std::string& file, const TiXmlElement* element)
{
    return file + ", element <" + element->ValueStr() + "> on line " + std::to_string(element->Row());
}

bool withinRange(const Ogre::Vector3& value, float limit)
{
    return std::fabs(value.x) <= limit && std::fabs(value.y) <= limit && std::fabs(value.z) <= limit;
}

Ogre::Vector3 readPosition(const TiXmlElement* element, const std::string& file)
{
    const Ogre::Vector3 position = readPoint(element);
    if (!withinRange(position, kMaxCoordinate))
        QOR_THROW("A position beyond " + std::to_string(static_cast<int>(kMaxCoordinate)) +
                  " m in the scene file " + where(file, element));
    return position;
}

Ogre::Vector3 readScale(const TiXmlElement* element, const std::string& file)
{
    const Ogre::Vector3 scale = readPoint(element, Ogre::Vector3::UNIT_SCALE);
    if (!withinRange(scale, kMaxScale))
        QOR_THROW("A scale beyond " + std::to_string(static_cast<int>(kMaxScale)) + " in the scene file " +
                  where(file, element));
    return scale;
}

EntityDescription parseEntity(const TiXmlElement* element, const std::string& file)
{
    EntityDescription entity;
    entity.name = readString(element, "name");
    entity.meshFile = readString(element, "meshFile");
    if (entity.meshFile.empty())
        QOR_THROW("An entity names no meshFile in the scene file " + where(file, element));
    entity.castShadows = readBool(element, "castShadows", true);
    entity.visible = readBool(element, "visible", true);
    entity.renderQueue = readInteger(element, "renderQueue", -1, 0, Ogre::RENDER_QUEUE_MAX);
    if (const TiXmlElement* subEntities = element->FirstChildElement("subentities"))
    {
        for (const TiXmlElement* sub = subEntities->FirstChildElement("subentity"); sub;
             sub = sub->NextSiblingElement("subentity"))
        {
            const int index = readInteger(sub, "index", -1, 0, kMaxSubEntityIndex);
            const std::string material = readString(sub, "materialName");
            if (index < 0 || material.empty())
                QOR_THROW("A subentity needs an index and a materialName in the scene file " + where(file, sub));
            entity.materials.emplace_back(static_cast<unsigned>(index), material);
        }
    }
    return entity;
}

LightDescription parseLight(const TiXmlElement* element, const std::string& file)
{
    LightDescription light;
    light.name = readString(element, "name");
    const std::string type = readString(element, "type", "point");
    if (type == "directional")
        light.type = Ogre::Light::LT_DIRECTIONAL;
    else if (type == "spot" || type == "spotLight" || type == "spotlight")
        light.type = Ogre::Light::LT_SPOTLIGHT;
    else if (type != "point")
        QOR_THROW("A light of the unknown type \"" + type + "\" in the scene file " + where(file, element));
    light.castShadows = readBool(element, "castShadows", false);
    light.visible = readBool(element, "visible", true);
    light.diffuse = readColour(element->FirstChildElement("colourDiffuse"), light.diffuse);
    light.specular = readColour(element->FirstChildElement("colourSpecular"), light.specular);
    if (const TiXmlElement* direction = element->FirstChildElement("direction"))
    {
        light.direction = readPoint(direction, light.direction);
        if (!withinRange(light.direction, kMaxCoordinate) || light.direction.isZeroLength())
            QOR_THROW("A light direction that is zero or too long in the scene file " + where(file, direction));
    }
    return light;
}

CameraDescription parseCamera(const TiXmlElement* element, const std::string& file)
{
    CameraDescription camera;
    camera.name = readString(element, "name");
    camera.fovDegrees = readFloat(element, "fov", camera.fovDegrees);
    if (!(camera.fovDegrees > 0.0f && camera.fovDegrees < kMaxFovDegrees))
        QOR_THROW("A camera's fov must lie between 0 and 180 degrees in the scene file " + where(file, element));
    const std::string projection = readString(element, "projectionType", "perspective");
    if (projection != "perspective" && projection != "orthographic")
        QOR_THROW("A camera of the unknown projectionType \"" + projection + "\" in the scene file " +
                  where(file, element));
    camera.orthographic = projection == "orthographic";
    if (const TiXmlElement* clipping = element->FirstChildElement("clipping"))
    {
        camera.nearClip = readFloat(clipping, "near", camera.nearClip);
        camera.farClip = readFloat(clipping, "far", camera.farClip);
        // A far distance of 0 is the engine's infinite far plane.
        const bool farValid = camera.farClip == 0.0f || (camera.farClip > camera.nearClip && camera.farClip <= kMaxCoordinate);
        if (!(camera.nearClip > 0.0f && camera.nearClip <= kMaxCoordinate) || !farValid)
            QOR_THROW("A camera needs 0 < near < far (or far 0 for none) in the scene file " + where(file, clipping));
    }
    return camera;
}

NodeAnimationDescription parseAnimation(const TiXmlElement* element, const std::string& file)
{
    NodeAnimationDescription animation;
    animation.name = readString(element, "name");
    if (animation.name.empty())
        QOR_THROW("An animation has no name in the scene file " + where(file, element));
    animation.length = readFloat(element, "length", 0.0f);
    // The engine wraps a looping animation's time by its length.
    if (!(animation.length > 0.0f && animation.length <= kMaxAnimationSeconds))
        QOR_THROW("An animation needs a length above 0 and up to an hour in the scene file " + where(file, element));
    animation.loop = readBool(element, "loop", true);
    animation.enabled = readBool(element, "enable", false);
    for (const TiXmlElement* key = element->FirstChildElement("keyframe"); key; key = key->NextSiblingElement("keyframe"))
    {
        NodeKeyFrame frame;
        frame.time = readFloat(key, "time", 0.0f);
        const bool inOrder = animation.keyFrames.empty() || frame.time > animation.keyFrames.back().time;
        if (frame.time < 0.0f || frame.time > animation.length || !inOrder)
            QOR_THROW("Key times must rise within the animation's length in the scene file " + where(file, key));
        if (const TiXmlElement* translation = key->FirstChildElement("translation"))
            frame.translation = readPosition(translation, file);
        if (const TiXmlElement* rotation = key->FirstChildElement("rotation"))
            frame.rotation = readRotation(rotation);
        if (const TiXmlElement* scale = key->FirstChildElement("scale"))
            frame.scale = readScale(scale, file);
        animation.keyFrames.push_back(frame);
    }
    return animation;
}

NodeDescription parseNode(const TiXmlElement* element, const std::string& file)
{
    NodeDescription node;
    node.name = readString(element, "name");
    node.visible = readBool(element, "visible", true);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string& tag = child->ValueStr();
        if (tag == "position")
            node.position = readPosition(child, file);
        else if (tag == "rotation")
            node.orientation = readRotation(child);
        else if (tag == "scale")
            node.scale = readScale(child, file);
        else if (tag == "entity")
            node.entities.push_back(parseEntity(child, file));
        else if (tag == "light")
            node.lights.push_back(parseLight(child, file));
        else if (tag == "camera")
            node.cameras.push_back(parseCamera(child, file));
        else if (tag == "modelFile")
        {
            const std::string name = readString(child, "name");
            if (name.empty())
                QOR_THROW("A modelFile names no file in the scene file " + where(file, child));
            node.modelFiles.push_back(name);
        }
        else if (tag == "node")
            node.children.push_back(parseNode(child, file));
        else if (tag == "animations")
        {
            for (const TiXmlElement* animation = child->FirstChildElement("animation"); animation;
                 animation = animation->NextSiblingElement("animation"))
                node.animations.push_back(parseAnimation(animation, file));
        }
        // Anything else (user data, notes of the exporter) is not ours to read.
    }
    return node;
}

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
        if (!mesh->getSkeletonName().empty() && !mesh->getSkeleton())
            QOR_THROW("Can't load the skeleton " + mesh->getSkeletonName() + " of the mesh " + entity.meshFile +
                      " in the scene file " + file);
        for (const auto& material : entity.materials)
        {
            if (material.first >= mesh->getNumSubMeshes())
                QOR_THROW("The mesh " + entity.meshFile + " has no subentity " + std::to_string(material.first) +
                          " in the scene file " + file);
            if (!Ogre::MaterialManager::getSingleton().getByName(material.second, group))
                QOR_THROW("Can't find the material " + material.second + " of the scene file " + file);
        }
    }
    for (const NodeDescription& child : node.children)
        loadNodeMeshes(child, file, group);
}

} // namespace

void SceneDescription::parse(const TiXmlElement* root, const std::string& file)
{
    fileName = file;
    nodes.clear();
    if (!root || root->ValueStr() != "scene")
        QOR_THROW("The scene file " + file + " has no root element <scene>");
    if (const TiXmlElement* list = root->FirstChildElement("nodes"))
    {
        for (const TiXmlElement* node = list->FirstChildElement("node"); node; node = node->NextSiblingElement("node"))
            nodes.push_back(parseNode(node, file));
    }
}

void SceneDescription::loadMeshes(const std::string& group) const
{
    for (const NodeDescription& node : nodes)
        loadNodeMeshes(node, fileName, group);
}

} // namespace SceneFiles
