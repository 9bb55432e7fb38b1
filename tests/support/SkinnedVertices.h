#pragma once

#include <Ogre.h>

#include <vector>

namespace OrvalenTest
{

/// A vertex of a skinned mesh: where it rests, where its bones move it, and whether any bone holds it.
struct SkinnedVertex
{
    Ogre::Vector3 rest;
    Ogre::Vector3 posed;
    bool bound;
};

/** Every vertex of the mesh, moved by the bone matrices (a skeleton's
    `_getBoneMatrices`) by its bones' weights; a vertex no bone holds stays
    where it rests. */
inline std::vector<SkinnedVertex> skinnedVertices(const Ogre::Mesh& mesh, const std::vector<Ogre::Affine3>& bones)
{
    std::vector<SkinnedVertex> vertices;
    for (unsigned short i = 0; i < mesh.getNumSubMeshes(); ++i)
    {
        const Ogre::SubMesh* sub = mesh.getSubMesh(i);
        const Ogre::VertexData* data = sub->useSharedVertices ? mesh.sharedVertexData : sub->vertexData;
        const Ogre::Mesh::VertexBoneAssignmentList& assignments =
            sub->useSharedVertices ? mesh.getBoneAssignments() : sub->getBoneAssignments();
        const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
        const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
        Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        for (size_t v = 0; v < data->vertexCount; ++v)
        {
            float* p = nullptr;
            position->baseVertexPointerToElement(static_cast<unsigned char*>(lock.pData) + v * buffer->getVertexSize(),
                                                 &p);
            const Ogre::Vector3 rest(p[0], p[1], p[2]);
            Ogre::Vector3 posed = Ogre::Vector3::ZERO;
            const auto bound = assignments.equal_range(v);
            for (auto it = bound.first; it != bound.second; ++it)
                posed += (bones[it->second.boneIndex] * rest) * it->second.weight;
            const bool held = bound.first != bound.second;
            vertices.push_back({rest, held ? posed : rest, held});
        }
    }
    return vertices;
}

} // namespace OrvalenTest
