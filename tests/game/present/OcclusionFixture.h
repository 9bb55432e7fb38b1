#pragma once

#include "game/core/OBB.h"
#include "game/present/OccludeeOwner.h"
#include "game/present/Occlusion.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OcclusionTest
{

/// An occludee over the entities a case gives it, writing down its hooks.
class TestOccludee : public Game::Occludee
{
public:
    const OBB& getOcclusionBox() override { return box; }
    const std::vector<Ogre::Entity*>& getEntities() override { return entities; }
    const std::vector<std::uint8_t>* getOccludedRenderQueueGroups() override
    {
        return groups.empty() ? nullptr : &groups;
    }
    void prepareOccludedLook() override { journal.push_back("prepare"); }
    void onOcclusionChanged(bool occluded) override { journal.push_back(occluded ? "occluded" : "normal"); }

    /// Stands the box of half sizes (0.3, 0.9, 0.35) at the point.
    void standAt(const Ogre::Vector3& centre)
    {
        box.setCentre(centre);
        box.setHalfSizes(Ogre::Vector3(0.3f, 0.9f, 0.35f));
    }

    OBB box;
    std::vector<Ogre::Entity*> entities;
    std::vector<std::uint8_t> groups;
    std::vector<std::string> journal;
};

/// An owner that writes down what the occlusion manager asks of it.
class TestOwner : public Game::OccludeeOwner
{
public:
    void setHighlighted(bool on, bool force) override
    {
        journal.push_back(std::string("highlight ") + (on ? "on" : "off") + (force ? " forced" : ""));
    }
    void setHighlightLocked(bool on) override { journal.push_back(on ? "lock" : "unlock"); }
    bool isHighlightWanted() const override { return wanted; }

    bool wanted = false;
    std::vector<std::string> journal;
};

/// An occluder over a box the case sets, or none.
class BoxOccluder : public Game::Occluder
{
public:
    explicit BoxOccluder(const Ogre::Vector3& centre, const Ogre::Vector3& halfSizes)
    {
        box.setCentre(centre);
        box.setHalfSizes(halfSizes);
    }
    const OBB* getOcclusionBox() override { return present ? &box : nullptr; }

    OBB box;
    bool present = true;
};

/** A scene whose camera stands at (0, 10, 30) looking at (0, 1, 0), with a
    wall of an occluder at z = 10 between, a presentation host and the
    occlusion manager. Materials are named with a serial, so that cases
    don't meet each other's. */
class OcclusionScene : public ::testing::Test
{
protected:
    void setUpScene()
    {
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        mpManager.reset(new Game::OcclusionManager());
        mpCamera = mpScene->createCamera("OcclusionCamera");
        mpCamera->setNearClipDistance(0.1f);
        Ogre::SceneNode* eye = mpScene->getRootSceneNode()->createChildSceneNode(kCameraPosition);
        eye->attachObject(mpCamera);
        eye->lookAt(Ogre::Vector3(0, 1, 0), Ogre::Node::TS_WORLD);
        mTag = std::to_string(sSerial++);
    }
    void TearDown() override
    {
        mpManager.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
    }

    std::string named(const std::string& name) const { return name + mTag; }

    /// A material of one pass with the diffuse colour, in the group "General".
    Ogre::MaterialPtr makeMaterial(const std::string& name, const Ogre::ColourValue& diffuse)
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, "General");
        if (!material)
            material = Ogre::MaterialManager::getSingleton().create(name, "General");
        material->getTechnique(0)->getPass(0)->setDiffuse(diffuse);
        return material;
    }

    /// An entity of one triangle per material, on a node at the point, in render-queue group 50.
    Ogre::Entity* makeEntity(const std::string& name, const std::vector<std::string>& materials,
                             const Ogre::Vector3& at)
    {
        Ogre::ManualObject* shape = mpScene->createManualObject();
        for (size_t i = 0; i < materials.size(); ++i)
        {
            shape->begin(materials[i], Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
            shape->position(-0.5f, 0, float(i) * 0.01f);
            shape->normal(0, 0, 1);
            shape->position(0.5f, 0, float(i) * 0.01f);
            shape->normal(0, 0, 1);
            shape->position(0, 1.5f, float(i) * 0.01f);
            shape->normal(0, 0, 1);
            shape->triangle(0, 1, 2);
            shape->end();
        }
        shape->convertToMesh(name + "Mesh");
        mpScene->destroyManualObject(shape);
        Ogre::Entity* entity = mpScene->createEntity(name, name + "Mesh");
        mpScene->getRootSceneNode()->createChildSceneNode(at)->attachObject(entity);
        entity->setRenderQueueGroup(50);
        return entity;
    }

    static bool materialExists(const std::string& name)
    {
        return Ogre::MaterialManager::getSingleton().resourceExists(name, "General");
    }

    static const Ogre::Vector3 kCameraPosition;
    static const Ogre::Vector3 kBehind;  ///< hidden by the wall
    static const Ogre::Vector3 kBeside;  ///< seen past the wall's end
    static const Ogre::Vector3 kInFront; ///< between the wall and the camera
    static int sSerial;

    Ogre::SceneManager* mpScene = nullptr;
    Ogre::Camera* mpCamera = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<Game::OcclusionManager> mpManager;
    BoxOccluder mWall{Ogre::Vector3(0, 1, 10), Ogre::Vector3(2, 3, 1)};
    std::string mTag;
};

inline const Ogre::Vector3 OcclusionScene::kCameraPosition(0, 10, 30);
inline const Ogre::Vector3 OcclusionScene::kBehind(0, 1, 0);
inline const Ogre::Vector3 OcclusionScene::kBeside(6, 1, 0);
inline const Ogre::Vector3 OcclusionScene::kInFront(0, 1, 20);
inline int OcclusionScene::sSerial = 0;

} // namespace OcclusionTest
