#pragma once

#include <OgreColourValue.h>
#include <OgreLight.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <utility>
#include <vector>

namespace SceneFiles
{

/// An entity of a node: its name in the file, its mesh and how it is drawn.
struct EntityDescription
{
    std::string name; ///< empty: the engine names it
    std::string meshFile;
    bool castShadows = true;
    bool visible = true;
    int renderQueue = -1;                                    ///< render queue group, or -1 for the engine's default
    std::vector<std::pair<unsigned, std::string>> materials; ///< sub-entity index and material
};

struct LightDescription
{
    std::string name;
    Ogre::Light::LightTypes type = Ogre::Light::LT_POINT;
    Ogre::ColourValue diffuse = Ogre::ColourValue::White;
    Ogre::ColourValue specular = Ogre::ColourValue::Black;
    Ogre::Vector3 direction = Ogre::Vector3::NEGATIVE_UNIT_Z;
    bool castShadows = false;
    bool visible = true;
};

struct CameraDescription
{
    std::string name;
    float fovDegrees = 45.0f;
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    bool orthographic = false;
};

/// A key of a node animation: the node's offset from where the file places it.
struct NodeKeyFrame
{
    float time = 0.0f;
    Ogre::Vector3 translation = Ogre::Vector3::ZERO;
    Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

/// An animation that moves one node (a cradle that rocks, a door that swings).
struct NodeAnimationDescription
{
    std::string name;
    float length = 0.0f; ///< seconds
    bool loop = true;
    bool enabled = false;
    std::vector<NodeKeyFrame> keyFrames; ///< in time order
};

/// A scene node with what hangs on it and its child nodes, in file order.
struct NodeDescription
{
    NodeDescription() = default;
    NodeDescription(const NodeDescription&) = default;
    NodeDescription& operator=(const NodeDescription&) = default;
    // The engine's quaternion copies without promising not to throw; moving
    // must promise it, or every growing list of nodes copies whole subtrees.
    NodeDescription(NodeDescription&&) noexcept = default;
    NodeDescription& operator=(NodeDescription&&) noexcept = default;

    std::string name; ///< empty: the engine names it
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    bool visible = true;
    std::vector<EntityDescription> entities;
    std::vector<LightDescription> lights;
    std::vector<CameraDescription> cameras;
    std::vector<NodeAnimationDescription> animations;
    std::vector<std::string> modelFiles; ///< model files to place at this node
    std::vector<NodeDescription> children;
};

/** The parsed content of a scene or model file: the top-level nodes. A
    plain value, copied by the model files that keep it. */
struct SceneDescription
{
    std::string fileName; ///< the resource it was read from, for messages
    std::vector<NodeDescription> nodes;

    /** Reads the named file of the group and parses it as parseText does. A
        missing resource throws QOR::Exception "Can't open the XML file: "
        and the name. */
    void read(const std::string& file, const std::string& group);

    /** Parses the text of the named file. Text that is not well-formed
        XML (an attribute given twice included), or nodes nested deeper
        than XmlUtils::kMaxElementDepth levels of elements, throws
        QOR::Exception "There was an error with the XML file: ", the name
        and what is wrong with its line (and column); a root that is not
        "scene", an entity without "meshFile" or a model reference without
        "name" throws QOR::Exception naming the file and the element. */
    void parseText(const std::string& text, const std::string& file);

    /** Loads every mesh the description names from the group, so that a
        missing mesh or a mesh whose skeleton can't be loaded fails here
        with QOR::Exception naming the file, and never later as an entity
        without its skeleton. */
    void loadMeshes(const std::string& group) const;
};

} // namespace SceneFiles
