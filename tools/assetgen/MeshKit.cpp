/*
 * Turns plans of boxes, bones and materials into Ogre mesh and skeleton files and material script
 * text. Each file write starts its own headless engine, builds the Ogre objects from the plan,
 * exports them and tears the engine down, so no engine state passes from one file to the next. A
 * mesh is built sub-mesh by sub-mesh, with the bounds growing along the way; its skeleton is built
 * first because the vertices need the bones' handles. Engine exceptions are reported on stderr and
 * become a false result. Material scripts are put together as text and need no engine.
 */
#include "tools/assetgen/MeshKit.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMeshSerializer.h>
#include <OgreSkeletonSerializer.h>

#include <cstdio>
#include <map>
#include <sstream>

namespace AssetGen
{

namespace
{
/// Position, normal and texture coordinates: eight floats per vertex.
const size_t kFloatsPerVertex = 8;
// Six faces with four corners each; corners are not shared between faces because each face has its
// own normal. It must match what appendBox emits, since the bone assignments count vertices by it.
const size_t kVerticesPerBox = 24;
/// A little room around the bounds for the animated limbs.
const float kBoundsPadding = 0.1f;

/** The engine without a window for as long as one file is written: a quiet
    log, the root and software buffers, torn down in the reverse order. */
class HeadlessEngine
{
public:
    // The log manager comes before the root, which would otherwise create one of its own. Ogre's
    // managers are singletons, so only one HeadlessEngine may exist at a time.
    HeadlessEngine() : mLogs(new Ogre::LogManager())
    {
        // The last argument suppresses the log file, so the name given here leaves nothing on
        // disk.
        mLogs->createLog("assetgen.log", true, false, true);
        // Empty names mean no plugin list, no configuration file and no log file.
        mRoot = new Ogre::Root("", "", "");
        mBuffers = new Ogre::DefaultHardwareBufferManager();
        // Normally this happens when the first render window is created. Without a window it must
        // be called here, so that the default material settings exist before fillSubMesh creates
        // materials.
        Ogre::MaterialManager::getSingleton().initialise();
    }
    ~HeadlessEngine()
    {
        delete mRoot; // frees the meshes while their buffers' manager still exists
        delete mBuffers;
        // The log manager goes last because the root still logs while it shuts down.
        delete mLogs;
    }
    // The class owns three raw pointers; a copy would delete them a second time.
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

private:
    Ogre::LogManager* mLogs;
    Ogre::Root* mRoot = nullptr;
    Ogre::DefaultHardwareBufferManager* mBuffers = nullptr;
};

// Needs a living HeadlessEngine, and the returned pointer must be released before that engine
// ends. The callers ensure this by holding it in a scope inside the engine's.
Ogre::SkeletonPtr buildSkeleton(const SkeletonPlan& plan, const std::string& name)
{
    // The last argument marks the skeleton as built by hand, so the engine does not look for a
    // file of that name.
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create(name, Ogre::RGN_DEFAULT, true);
    for (const BonePlan& bonePlan : plan.bones)
    {
        Ogre::Bone* bone = skeleton->createBone(bonePlan.name);
        // The parent must come earlier in the plan. An unknown name makes getBone throw, which the
        // write functions turn into false.
        if (!bonePlan.parent.empty())
            skeleton->getBone(bonePlan.parent)->addChild(bone);
        bone->setPosition(bonePlan.position);
    }
    // Records the positions just set as the rest pose. It must follow the bones' placement,
    // because the key frames below are offsets from this pose.
    skeleton->setBindingPose();
    for (const AnimationPlan& animPlan : plan.animations)
    {
        Ogre::Animation* animation = skeleton->createAnimation(animPlan.name, animPlan.length);
        for (const BoneTrack& trackPlan : animPlan.tracks)
        {
            Ogre::Bone* bone = skeleton->getBone(trackPlan.bone);
            // The track's number is the bone's handle, which is how the exported animation is tied
            // to its bone.
            Ogre::NodeAnimationTrack* track = animation->createNodeTrack(bone->getHandle(), bone);
            for (const BoneKey& key : trackPlan.keys)
            {
                Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(key.time);
                // A rotation from angle and axis needs a unit axis, so plans may give an axis of
                // another length as long as it is not zero.
                frame->setRotation(Ogre::Quaternion(Ogre::Degree(key.degrees), key.axis.normalisedCopy()));
                frame->setTranslate(key.shift);
                frame->setScale(key.scale);
            }
        }
    }
    return skeleton;
}

/// The eight floats of one corner of a box face.
void appendVertex(std::vector<float>& data, const Ogre::Vector3& position, const Ogre::Vector3& normal, float u,
                  float v)
{
    // The order must match the vertex declaration in fillSubMesh: position, normal, texture
    // coordinates.
    const float values[kFloatsPerVertex] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
    data.insert(data.end(), values, values + kFloatsPerVertex);
}

/// Four corners and two triangles per face, wound counter-clockwise seen from outside.
void appendBox(const Box& box, const std::optional<Ogre::Vector2>& uv, std::vector<float>& vertices,
               std::vector<Ogre::uint16>& indices, Ogre::AxisAlignedBox& bounds)
{
    // A fixed texture point replaces the face's own corner coordinates, so all corners of all
    // faces get the same one.
    const auto corner = [&uv](float u, float v) { return uv ? *uv : Ogre::Vector2(u, v); };
    const Ogre::Vector3 axes[3] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Ogre::Vector3 normal = axes[axis] * sign;
            // The sign mirrors u but not v, so that u × v is always the outward normal: for +x it
            // is y × z = x, for -x it is -y × z = -x. Without it, three of the six faces would be
            // wound the wrong way round.
            const Ogre::Vector3 u = axes[(axis + 1) % 3] * sign;
            const Ogre::Vector3 v = axes[(axis + 2) % 3];
            // Vector products here work component by component, so normal * halfSize keeps just
            // the half size along the face's axis.
            const Ogre::Vector3 centre = box.centre + normal * box.halfSize;
            const Ogre::Vector3 du = u * box.halfSize;
            const Ogre::Vector3 dv = v * box.halfSize;
            // The number of vertices already in the sub-mesh, on which this face's indices are
            // based. Indices have 16 bits and so reach 65536 vertices, which limits a sub-mesh to
            // 2730 boxes.
            const Ogre::uint16 first = static_cast<Ogre::uint16>(vertices.size() / kFloatsPerVertex);
            const Ogre::Vector2 uvs[4] = {corner(0.0f, 1.0f), corner(1.0f, 1.0f), corner(1.0f, 0.0f),
                                          corner(0.0f, 0.0f)};
            appendVertex(vertices, centre - du - dv, normal, uvs[0].x, uvs[0].y);
            appendVertex(vertices, centre + du - dv, normal, uvs[1].x, uvs[1].y);
            appendVertex(vertices, centre + du + dv, normal, uvs[2].x, uvs[2].y);
            appendVertex(vertices, centre - du + dv, normal, uvs[3].x, uvs[3].y);
            // Two triangles sharing the diagonal from corner 0 to corner 2. For the second face of
            // the first box, first is 4 and the indices are 4, 5, 6, 4, 6, 7.
            const Ogre::uint16 corners[6] = {0, 1, 2, 0, 2, 3};
            for (Ogre::uint16 corner : corners)
                indices.push_back(static_cast<Ogre::uint16>(first + corner));
        }
    }
    // Two opposite corners are enough to take in the whole box. The bounds are shared by all
    // sub-meshes of the mesh.
    bounds.merge(box.centre - box.halfSize);
    bounds.merge(box.centre + box.halfSize);
}

void fillSubMesh(Ogre::SubMesh* subMesh, const SubMeshPlan& plan, const Ogre::Skeleton* skeleton,
                 Ogre::AxisAlignedBox& bounds)
{
    std::vector<float> vertices;
    std::vector<Ogre::uint16> indices;
    for (const Box& box : plan.boxes)
        appendBox(box, plan.uv, vertices, indices, bounds);
    const size_t vertexCount = vertices.size() / kFloatsPerVertex;

    // Each sub-mesh carries its own vertices, so its indices start at 0 again.
    subMesh->useSharedVertices = false;
    // A sub-mesh keeps its material, not the name: the material must exist for the file to name it.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Several sub-meshes may name the same material, as the eating table and its benches do, and
    // creating a resource under a name already taken throws.
    if (!materials.resourceExists(plan.material, Ogre::RGN_DEFAULT))
        materials.create(plan.material, Ogre::RGN_DEFAULT);
    subMesh->setMaterialName(plan.material);
    subMesh->vertexData = new Ogre::VertexData();
    subMesh->vertexData->vertexCount = vertexCount;
    Ogre::VertexDeclaration* declaration = subMesh->vertexData->vertexDeclaration;
    // Grows by 12, 12 and 8 bytes to 32, which is both the vertex size given to the buffer and the
    // size of kFloatsPerVertex floats.
    size_t offset = 0;
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_NORMAL).getSize();
    offset += declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0).getSize();
    Ogre::HardwareVertexBufferSharedPtr vertexBuffer = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vertexBuffer->writeData(0, vertexBuffer->getSizeInBytes(), vertices.data(), true);
    subMesh->vertexData->vertexBufferBinding->setBinding(0, vertexBuffer);

    // Unlike the vertex data, the index data object already exists; the sub-mesh creates it
    // itself.
    subMesh->indexData->indexCount = indices.size();
    subMesh->indexData->indexBuffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    subMesh->indexData->indexBuffer->writeData(0, subMesh->indexData->indexBuffer->getSizeInBytes(), indices.data(),
                                               true);

    if (!skeleton)
        return;
    // Walks the boxes in the order in which appendBox wrote them, so the running count meets each
    // box's own 24 vertices. Every vertex follows one bone with full weight, so a box moves
    // rigidly and never bends.
    size_t vertex = 0;
    for (const Box& box : plan.boxes)
    {
        const unsigned short handle = skeleton->getBone(box.bone)->getHandle();
        for (size_t i = 0; i < kVerticesPerBox; ++i, ++vertex)
            subMesh->addBoneAssignment(Ogre::VertexBoneAssignment{static_cast<unsigned int>(vertex), handle, 1.0f});
    }
}

// The part after the last '/', or the whole path when there is none: "out/misc_cradle.mesh" gives
// "misc_cradle.mesh".
std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void reportEngineError(const std::string& path, const Ogre::Exception& error)
{
    std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), error.getFullDescription().c_str());
}

} // namespace

bool writeMesh(const MeshPlan& plan, const SkeletonPlan* skeletonPlan, const std::string& path)
{
    // Declared outside the try block so that it outlives the skeleton and mesh pointers inside,
    // also when an exception unwinds them.
    HeadlessEngine engine;
    try
    {
        Ogre::SkeletonPtr skeleton;
        // Built under the name the mesh refers to, so that setSkeletonName below finds it in the
        // engine instead of searching for a file.
        if (!plan.skeleton.empty() && skeletonPlan)
            skeleton = buildSkeleton(*skeletonPlan, plan.skeleton);
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(fileName(path), Ogre::RGN_DEFAULT);
        Ogre::AxisAlignedBox bounds;
        for (const SubMeshPlan& subPlan : plan.subMeshes)
            fillSubMesh(mesh->createSubMesh(), subPlan, skeleton.get(), bounds);
        bounds.setExtents(bounds.getMinimum() - kBoundsPadding, bounds.getMaximum() + kBoundsPadding);
        mesh->_setBounds(bounds);
        // The sphere is centred on the mesh's origin, not on the box, so the centre's distance is
        // added to the half diagonal. Half sizes (1, 2, 2) around the centre (0, 4, 0) give 3 + 4
        // = 7.
        mesh->_setBoundingSphereRadius(bounds.getHalfSize().length() + bounds.getCenter().length());
        if (!plan.skeleton.empty())
            mesh->setSkeletonName(plan.skeleton);
        Ogre::MeshSerializer().exportMesh(mesh.get(), path);
    }
    catch (const Ogre::Exception& error)
    {
        reportEngineError(path, error);
        return false;
    }
    return true;
}

bool writeCustomMesh(const std::function<void(Ogre::Mesh&)>& fill, const std::string& path)
{
    HeadlessEngine engine;
    try
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(fileName(path), Ogre::RGN_DEFAULT);
        // Bounds, sub-meshes and materials are all up to fill; nothing is added to the mesh before
        // the export. An exception that is not an Ogre one passes through to the caller.
        fill(*mesh);
        Ogre::MeshSerializer().exportMesh(mesh.get(), path);
        // A mesh that was never loaded leaves its shared vertices to whoever made them.
        delete mesh->sharedVertexData;
        // Cleared so that the mesh holds no pointer to freed data when it is destroyed with the
        // engine.
        mesh->sharedVertexData = nullptr;
    }
    catch (const Ogre::Exception& error)
    {
        reportEngineError(path, error);
        return false;
    }
    return true;
}

bool writeSkeleton(const SkeletonPlan& plan, const std::string& path)
{
    HeadlessEngine engine;
    try
    {
        // The skeleton is registered under the bare file name, the form in which a mesh plan names
        // it.
        Ogre::SkeletonPtr skeleton = buildSkeleton(plan, fileName(path));
        Ogre::SkeletonSerializer().exportSkeleton(skeleton.get(), path);
    }
    catch (const Ogre::Exception& error)
    {
        reportEngineError(path, error);
        return false;
    }
    return true;
}

namespace
{

/// One technique of a material: its first pass named "main" when it is drawn by programs.
void writeTechnique(std::ostringstream& text, const MaterialPlan& material, const MainPassPrograms* programs,
                    bool namedPass)
{
    // Script colours run from 0 to 1, so 235 becomes about 0.92.
    const float r = material.diffuse.r / 255.0f;
    const float g = material.diffuse.g / 255.0f;
    const float b = material.diffuse.b / 255.0f;
    text << "    technique\n    {\n        pass" << (namedPass ? " main" : "") << "\n        {\n"
         << "            ambient " << r << ' ' << g << ' ' << b << "\n"
         << "            diffuse " << r << ' ' << g << ' ' << b;
    // A see-through colour blends over the scene and leaves the depth alone.
    if (material.diffuse.a < 255)
        text << ' ' << material.diffuse.a / 255.0f << "\n            scene_blend alpha_blend\n"
             << "            depth_write off";
    // Ends the line left open above, which is either the diffuse line or, for a see-through
    // colour, the depth_write line. An alpha of 90 is appended to the diffuse colour as about
    // 0.35.
    text << "\n";
    if (programs)
    {
        // The choice must agree with the texture unit below, which is written under the same
        // condition, with or without programs.
        const std::string& fragment = material.texture.empty() ? programs->fragment : programs->texturedFragment;
        text << "            vertex_program_ref " << programs->vertex << "\n            {\n            }\n"
             << "            fragment_program_ref " << fragment << "\n            {\n            }\n";
    }
    if (!material.texture.empty())
        text << "            texture_unit\n            {\n                texture " << material.texture
             << "\n            }\n";
    text << "        }\n    }\n";
}

// A null programs pointer gives one technique with an unnamed pass; otherwise there are two, both
// with a pass named "main". The one with programs goes first because the engine prefers the
// earlier of the techniques it supports.
std::string writeMaterials(const std::vector<MaterialPlan>& materials, const MainPassPrograms* programs)
{
    std::ostringstream text;
    for (const MaterialPlan& material : materials)
    {
        text << "material " << material.name << "\n{\n";
        writeTechnique(text, material, programs, programs != nullptr);
        // Where the programs can't run, the same colours lit by the fixed
        // pipeline; the engine then skins an animated mesh on the CPU.
        if (programs)
            writeTechnique(text, material, nullptr, true);
        text << "}\n\n";
    }
    return text.str();
}

} // namespace

std::string materialScript(const std::vector<MaterialPlan>& materials)
{
    return writeMaterials(materials, nullptr);
}

std::string materialScript(const std::vector<MaterialPlan>& materials, const MainPassPrograms& programs)
{
    return writeMaterials(materials, &programs);
}

AssetMaker meshAsset(std::function<MeshPlan()> make)
{
    // The maker keeps its own copy of make and calls it on each run. No skeleton plan is passed
    // on, so the boxes' bone names are not used.
    return
        [make](const std::string& path, const std::vector<std::string>&) { return writeMesh(make(), nullptr, path); };
}

AssetMaker textAsset(std::function<std::string()> make)
{
    // Ignores the extra arguments and returns what writeText reports.
    return [make](const std::string& path, const std::vector<std::string>&) { return writeText(make(), path); };
}

} // namespace AssetGen
