#pragma once

// Terrain meshes for the terrain tests and the benchmarks. They need the
// engine running (the tests' headlessOgre, the benchmarks' headlessEngine)
// and nothing else of the test support.

#include <OgreAxisAlignedBox.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvalenTest
{

/// A mesh vertex: position and the path value in the first float of the third texture-coordinate set.
struct MeshVertex
{
    Ogre::Vector3 position;
    float path;
};

/** A terrain-like mesh of one sub-mesh with three two-float texture
    coordinate sets, as the terrain builder reads it. */
inline Ogre::MeshPtr makeMesh(const std::string& name, const std::vector<MeshVertex>& vertices,
                              const std::vector<uint32_t>& indices)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData;
    sub->vertexData->vertexCount = vertices.size();
    Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
    size_t offset = 0;
    offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
    for (unsigned short set = 0; set < 3; ++set)
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, set).getSize();
    std::vector<float> data;
    data.reserve(vertices.size() * 9);
    for (const MeshVertex& v : vertices)
        data.insert(data.end(), {v.position.x, v.position.y, v.position.z, 0.0f, 0.0f, 0.0f, 0.0f, v.path, 0.0f});
    Ogre::HardwareVertexBufferSharedPtr vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, vertices.size(), Ogre::HardwareBuffer::HBU_STATIC);
    vbuf->writeData(0, vbuf->getSizeInBytes(), data.data());
    sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);
    Ogre::HardwareIndexBufferSharedPtr ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC);
    ibuf->writeData(0, ibuf->getSizeInBytes(), indices.data());
    sub->indexData->indexBuffer = ibuf;
    sub->indexData->indexCount = indices.size();
    Ogre::AxisAlignedBox bounds;
    for (const MeshVertex& v : vertices)
        bounds.merge(v.position);
    mesh->_setBounds(bounds);
    mesh->load();
    return mesh;
}

/** A large hilly terrain of side x side vertices one unit apart, from (0, 0)
    to (side - 1, side - 1), with footpaths along every tenth row and column:
    2 (side - 1)^2 faces, and a long, well-linked graph of path nodes. */
inline Ogre::MeshPtr makeHillyTerrain(const std::string& name, int side)
{
    std::vector<MeshVertex> vertices;
    vertices.reserve(size_t(side) * size_t(side));
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            vertices.push_back({Ogre::Vector3(float(x), std::sin(x * 0.1f) * std::cos(z * 0.13f), float(z)),
                                (z % 10 == 0 || x % 10 == 0) ? 1.0f : 0.0f});
    std::vector<uint32_t> indices;
    indices.reserve(size_t(side - 1) * size_t(side - 1) * 6);
    const uint32_t row = uint32_t(side);
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x)
        {
            const uint32_t i = uint32_t(z) * row + uint32_t(x);
            indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    return makeMesh(name, vertices, indices);
}

} // namespace OrvalenTest
