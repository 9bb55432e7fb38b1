#pragma once

#include "tools/assetgen/Canvas.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Ogre
{
class Mesh;
}

/** Low-poly meshes, skeletons and materials described as plain values and
    written through the engine's own serializers. A generator fills a
    description and hands it to one write function; the engine runs headless
    (software buffers, no render system) only while a file is written. */
namespace AssetGen
{

/// A box of a mesh: centre and half sizes in the mesh's frame, the bone it moves with.
struct Box
{
    Ogre::Vector3 centre;
    Ogre::Vector3 halfSize;
    std::string bone; ///< empty for a mesh without skeleton
};

/// A box that moves with no bone, centred at (x, y, z) with half sizes (hx, hy, hz).
inline Box staticBox(float x, float y, float z, float hx, float hy, float hz)
{
    return {Ogre::Vector3(x, y, z), Ogre::Vector3(hx, hy, hz), ""};
}

/// One sub-mesh: its material and its boxes. The engine keeps sub-meshes in this order.
struct SubMeshPlan
{
    SubMeshPlan() = default;
    SubMeshPlan(std::string material, std::vector<Box> boxes, std::optional<Ogre::Vector2> uv = std::nullopt)
        : material(std::move(material)), boxes(std::move(boxes)), uv(uv)
    {
    }

    std::string material;
    std::vector<Box> boxes;
    /** Where set, every corner takes this texture point, so that the sub-mesh
        shows one colour of a material's texture of colours; else each face
        spans the texture. */
    std::optional<Ogre::Vector2> uv;
};

/// A mesh: sub-meshes and, for an animated one, the skeleton file it names.
struct MeshPlan
{
    std::string skeleton; ///< skeleton file name, empty for none
    std::vector<SubMeshPlan> subMeshes;
};

/// A bone at its rest position, relative to its parent (the first bone is the root).
struct BonePlan
{
    std::string name;
    std::string parent; ///< empty for the root
    Ogre::Vector3 position;
};

/// A key of a bone track: a turn about an axis, a shift and a scale, all from the rest pose.
struct BoneKey
{
    float time;
    Ogre::Vector3 axis;
    float degrees;
    Ogre::Vector3 shift;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

/// The keys of one bone in one animation, in time order.
struct BoneTrack
{
    std::string bone;
    std::vector<BoneKey> keys;
};

struct AnimationPlan
{
    std::string name;
    float length; ///< seconds
    std::vector<BoneTrack> tracks;
};

struct SkeletonPlan
{
    std::vector<BonePlan> bones;
    std::vector<AnimationPlan> animations;
};

/// A flat-coloured material, optionally drawing a texture file.
struct MaterialPlan
{
    std::string name;
    Colour diffuse;
    std::string texture; ///< texture file name, empty for none
};

/** Writes the mesh; its skeleton, when named, must be described by
    `skeleton` so that bone names resolve to the handles the file stores.
    False when the file can't be written. */
bool writeMesh(const MeshPlan& mesh, const SkeletonPlan* skeleton, const std::string& path);

/** Writes a mesh that `fill` builds by hand in a headless engine (for
    layouts the box plans cannot describe); false when it can't be written. */
bool writeCustomMesh(const std::function<void(Ogre::Mesh&)>& fill, const std::string& path);

/// Writes the skeleton with its animations; false when the file can't be written.
bool writeSkeleton(const SkeletonPlan& skeleton, const std::string& path);

/// How one generated file is made: written to the path, given the tool's extra arguments; false on failure.
using AssetMaker = std::function<bool(const std::string&, const std::vector<std::string>&)>;
/// The asset written from the mesh `make` plans (without a skeleton), planned when the file is made.
AssetMaker meshAsset(std::function<MeshPlan()> make);
/// The asset holding the text `make` returns, made when the file is made.
AssetMaker textAsset(std::function<std::string()> make);

/** The programs a material's pass named "main" draws with: the vertex
    program and the fragment programs for plain and textured materials. */
struct MainPassPrograms
{
    std::string vertex;
    std::string fragment;
    std::string texturedFragment;
};

/// The text of a material script holding every material of the list.
std::string materialScript(const std::vector<MaterialPlan>& materials);
/** The same with each material's first pass named "main" and drawn by the
    programs, so that pickable figures can take a highlight pass; a second
    technique draws the material without programs where they can't run. */
std::string materialScript(const std::vector<MaterialPlan>& materials, const MainPassPrograms& programs);

} // namespace AssetGen
