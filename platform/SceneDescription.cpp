#include "platform/SceneDescription.h"

#include "platform/SceneXml.h"
#include "qor/QorException.h"

#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <tinyxml.h>

namespace SceneFiles
{

namespace
{

std::string where(const std::string& file, const TiXmlElement* element)
{
    return file + ", element <" + element->ValueStr() + "> on line " + std::to_string(element->Row());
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
    entity.renderQueue = static_cast<int>(readFloat(element, "renderQueue", -1.0f));
    if (const TiXmlElement* subEntities = element->FirstChildElement("subentities"))
    {
        for (const TiXmlElement* sub = subEntities->FirstChildElement("subentity"); sub;
             sub = sub->NextSiblingElement("subentity"))
        {
            const float index = readFloat(sub, "index", -1.0f);
            const std::string material = readString(sub, "materialName");
            if (index < 0.0f || material.empty())
                QOR_THROW("A subentity needs an index and a materialName in the scene file " + where(file, sub));
            entity.materials.emplace_back(static_cast<unsigned>(index), material);
        }
    }
    return entity;
}

LightDescription parseLight(const TiXmlElement* element)
{
    LightDescription light;
    light.name = readString(element, "name");
    const std::string type = readString(element, "type", "point");
    if (type == "directional")
        light.type = Ogre::Light::LT_DIRECTIONAL;
    else if (type == "spot" || type == "spotLight" || type == "spotlight")
        light.type = Ogre::Light::LT_SPOTLIGHT;
    light.castShadows = readBool(element, "castShadows", false);
    light.visible = readBool(element, "visible", true);
    light.diffuse = readColour(element->FirstChildElement("colourDiffuse"), light.diffuse);
    light.specular = readColour(element->FirstChildElement("colourSpecular"), light.specular);
    if (const TiXmlElement* direction = element->FirstChildElement("direction"))
        light.direction = readPoint(direction, light.direction);
    return light;
}

CameraDescription parseCamera(const TiXmlElement* element)
{
    CameraDescription camera;
    camera.name = readString(element, "name");
    camera.fovDegrees = readFloat(element, "fov", camera.fovDegrees);
    camera.orthographic = readString(element, "projectionType") == "orthographic";
    if (const TiXmlElement* clipping = element->FirstChildElement("clipping"))
    {
        camera.nearClip = readFloat(clipping, "near", camera.nearClip);
        camera.farClip = readFloat(clipping, "far", camera.farClip);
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
    animation.loop = readBool(element, "loop", true);
    animation.enabled = readBool(element, "enable", false);
    for (const TiXmlElement* key = element->FirstChildElement("keyframe"); key; key = key->NextSiblingElement("keyframe"))
    {
        NodeKeyFrame frame;
        frame.time = readFloat(key, "time", 0.0f);
        if (const TiXmlElement* translation = key->FirstChildElement("translation"))
            frame.translation = readPoint(translation);
        if (const TiXmlElement* rotation = key->FirstChildElement("rotation"))
            frame.rotation = readRotation(rotation);
        if (const TiXmlElement* scale = key->FirstChildElement("scale"))
            frame.scale = readPoint(scale, Ogre::Vector3::UNIT_SCALE);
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
            node.position = readPoint(child);
        else if (tag == "rotation")
            node.orientation = readRotation(child);
        else if (tag == "scale")
            node.scale = readPoint(child, Ogre::Vector3::UNIT_SCALE);
        else if (tag == "entity")
            node.entities.push_back(parseEntity(child, file));
        else if (tag == "light")
            node.lights.push_back(parseLight(child));
        else if (tag == "camera")
            node.cameras.push_back(parseCamera(child));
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
