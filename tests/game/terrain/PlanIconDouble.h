#pragma once

// Stand-ins for the tile contents' side of the plan icons, which the terrain
// reaches only through game/terrain/TilePlanIcon.h.

#include "game/terrain/FieldSet.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMeshManager.h>
#include <OgrePlane.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <memory>
#include <string>
#include <vector>

namespace Game
{
/// The tile contents' plan as the terrain sees it: compared by identity, read for its type.
class TileContentPlan
{
public:
    explicit TileContentPlan(TileContentType planType = TC_FIELD) : type(planType) {}
    TileContentType type;
};
} // namespace Game

namespace TerrainTest
{

/** A plan icon that shows its entity on its own child node of the tile's
    node, as if the plan tool were on, and keeps the last mode it was given. */
class RecordingPlanIcon : public Game::TilePlanIcon
{
public:
    explicit RecordingPlanIcon(Game::Tile& tile) : mpNode(tile.getNode()->createChildSceneNode()) {}

    void setIcon(Ogre::Entity* ico, Game::TileContentType kind) override
    {
        QOR_ASSERT(ico != NULL);
        if (mpEntity)
            mpNode->getCreator()->destroyEntity(mpEntity);
        mpEntity = ico;
        mKind = kind;
        mpNode->attachObject(ico);
        mpNode->setVisible(true);
    }
    Game::TileContentType getKind() const override { return mKind; }
    void setMode(int m) override { mode = m; }
    Ogre::SceneNode* getNode() const override { return mpNode; }

    Ogre::Entity* getEntity() const { return mpEntity; }

    int mode = -1; ///< the last mode set, -1 before any

private:
    Ogre::SceneNode* mpNode;                       ///< left to the scene, which the tests clear
    Ogre::Entity* mpEntity = nullptr;              ///< the entity shown
    Game::TileContentType mKind = Game::TC_RECIPE; ///< no kind an icon can show, before setIcon
};

/** Stands in for the tile-content factory: recording icons, and a flat
    entity per construction entity asked for, each kind noted in order. */
class ContentServicesDouble : public Game::TileContentServices
{
public:
    explicit ContentServicesDouble(Ogre::SceneManager* scene) : mpScene(scene)
    {
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        if (!meshes.resourceExists(kMesh, Ogre::RGN_DEFAULT))
            meshes.createPlane(kMesh, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 6, 6, 1, 1, true, 1, 1,
                               1, Ogre::Vector3::UNIT_Z);
    }

    std::unique_ptr<Game::TilePlanIcon> createPlanIcon(Game::Tile& tile, Game::TileContentType kind) override
    {
        iconKinds.push_back(kind);
        return std::make_unique<RecordingPlanIcon>(tile);
    }
    Ogre::Entity* createConstructionEntity(Game::TileContentType kind) override
    {
        entityKinds.push_back(kind);
        return mpScene->createEntity("plan_icon_" + std::to_string(entityKinds.size()), kMesh);
    }
    Game::TileContentType getContentType(const Game::TileContentPlan& plan) const override { return plan.type; }

    static RecordingPlanIcon& iconOf(const Game::Tile& tile)
    {
        return static_cast<RecordingPlanIcon&>(*tile.getPlanIcon());
    }

    std::vector<Game::TileContentType> iconKinds;   ///< kinds the icons were made with
    std::vector<Game::TileContentType> entityKinds; ///< kinds of the entities made

private:
    static constexpr const char* kMesh = "plan_icon_double.mesh";
    Ogre::SceneManager* mpScene;
};

} // namespace TerrainTest
