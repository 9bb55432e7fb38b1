/*
 * Gives entity tests a subject they can steer and the Ogre resources it highlights. A test sets
 * the answers of TestEntity, hands it an entity built by makePlanes and reads the hook count to
 * see which requests took effect; makeMaterial supplies materials with a chosen pass name. Both
 * builders go through Ogre's singletons, so Ogre must be running before they are called.
 */
#pragma once

#include "game/entity/ActiveEntity.h"
#include "tests/game/present/PresentTestHost.h"

#include <Ogre.h>

#include <string>

namespace EntityTest
{

/// An active entity whose answers a case sets, counting its hook.
class TestEntity : public Game::ActiveEntity
{
public:
    bool intersects(const Ogre::Ray&) override { return false; }
    bool isHighlightable() override { return highlightable; }
    bool isPickable() override { return true; }
    int getBindingId() override { return Game::AB_PROP; }
    bool highlightsSharedMaterials() override { return shared; }
    void onHighlightChanged() override { ++hooks; }

    using ActiveEntity::startEffect;
    using ActiveEntity::stopEffect;

    bool highlightable = true;
    bool shared = false;
    int hooks = 0;
};

/// A material of one technique whose first pass has the name; programmable when asked.
inline Ogre::MaterialPtr makeMaterial(const std::string& name, const std::string& passName, bool programmable)
{
    Ogre::MaterialPtr material =
        Ogre::MaterialManager::getSingleton().create(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setName(passName);
    if (programmable)
    {
        pass->setVertexProgram("Highlight/ExtrudeVP");
        pass->createTextureUnitState("wood.png");
    }
    return material;
}

/// An entity of a plane of two sub-meshes, on its own node.
inline Ogre::Entity* makePlanes(Ogre::SceneManager* scene, const std::string& name)
{
    // Meshes outlive the scene that used them, and createPlane throws on a taken name, so a later
    // call with the same name reuses the mesh.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(name + "_mesh");
    if (!mesh)
    {
        mesh = Ogre::MeshManager::getSingleton().createPlane(name + "_mesh",
                                                             Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME,
                                                             Ogre::Plane(Ogre::Vector3::UNIT_Z, 0.0f), 2.0f, 2.0f);
        Ogre::SubMesh* second = mesh->createSubMesh();
        second->useSharedVertices = true;
        // Each sub-mesh deletes its own index data. The second therefore gets a clone, and the
        // block it was created with is freed first; sharing the pointer would free it twice.
        Ogre::IndexData* indices = mesh->getSubMesh(0)->indexData->clone();
        delete second->indexData;
        second->indexData = indices;
    }
    Ogre::Entity* entity = scene->createEntity(name, mesh);
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
    return entity;
}

} // namespace EntityTest
