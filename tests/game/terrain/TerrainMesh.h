#pragma once

#include "tests/support/OgreTestEnv.h"

#include <OgreAxisAlignedBox.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include <OgreVector.h>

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
                       const std::vector<uint16_t>& indices)
{
    OrvalenTest::headlessOgre();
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
    for (const MeshVertex& v : vertices)
        data.insert(data.end(), {v.position.x, v.position.y, v.position.z, 0.0f, 0.0f, 0.0f, 0.0f, v.path, 0.0f});
    Ogre::HardwareVertexBufferSharedPtr vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        offset, vertices.size(), Ogre::HardwareBuffer::HBU_STATIC);
    vbuf->writeData(0, vbuf->getSizeInBytes(), data.data());
    sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);
    Ogre::HardwareIndexBufferSharedPtr ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_16BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC);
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

} // namespace OrvalenTest
