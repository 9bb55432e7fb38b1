/*
 * Gives a planned content a floating model and keeps these models by plan. A ProductIcon creates
 * its node and entity in the Ogre scene, stands them over the plan's tiles and destroys both with
 * itself. A ProductIconSet owns the icons and passes one shared visibility on to them.
 */
#include "game/tool/ProductIcon.h"

#include "game/content/Field.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

ProductIcon::ProductIcon(TileContentPlan* plan, const char* pModelName, const std::string& materialName)
    : mpTileContentPlan(plan)
{
    QOR_ASSERT(mpTileContentPlan);
    QOR_ASSERT(pModelName);
    mpNode = sceneOf(nullptr)->getRootSceneNode()->createChildSceneNode(uniqueEngineName("producticon"));
    setModel(pModelName);
    if (!materialName.empty())
        mpEntity->setMaterialName(materialName);
    mpNode->setVisible(true);
    place(plan);
}

ProductIcon::~ProductIcon()
{
    Ogre::SceneManager* scene = mpNode->getCreator();
    if (mpEntity)
        scene->destroyEntity(mpEntity);
    scene->destroySceneNode(mpNode);
}

void ProductIcon::setModel(const std::string& modelName)
{
    Ogre::SceneManager* scene = mpNode->getCreator();
    if (mpEntity)
    {
        mpNode->detachObject(mpEntity);
        // The old entity has to go first: the new one takes the same name, the node's, and Ogre
        // refuses a second entity of one name in a scene manager.
        scene->destroyEntity(mpEntity);
    }
    mpEntity = scene->createEntity(mpNode->getName(), modelName);
    // Without query flags the entity matches no scene query's mask, so picking passes it by.
    mpEntity->setQueryFlags(0);
    mpNode->attachObject(mpEntity);
}

void ProductIcon::place(TileContentPlan* plan)
{
    mpNode->setPosition(TileContentPlan::getTilesCenter(plan->getTiles()) + Ogre::Vector3(0.0f, kRaise, 0.0f));
    Ogre::Quaternion orientation = plan->getContentOrientation();
    const Field* field = dynamic_cast<const Field*>(plan->getContent());
    if (plan->getType() == TC_CORRAL || plan->getTiles().size() == 1 || (field && field->isRotated()))
        orientation = orientation * Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    // The turns share the Y axis and add up: a corral ends 270 degrees from the plan's
    // orientation, a two-tile field that isn't rotated 180.
    orientation = orientation * Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
    mpNode->setOrientation(orientation);
}

void ProductIcon::setVisible(bool on)
{
    mVisible = on;
    mpNode->setVisible(on);
}

void ProductIconSet::add(TileContentPlan* pPlan, ProductIcon* pIcon)
{
    QOR_ASSERT(pPlan && pIcon);
    // An icon added while the set is hidden starts hidden too.
    pIcon->setVisible(mVisible);
    // An icon already kept for this plan is deleted here, so a pointer from an earlier find is no
    // longer valid.
    mIcons[pPlan].reset(pIcon);
}

bool ProductIconSet::remove(TileContentPlan* pPlan)
{
    QOR_ASSERT(pPlan);
    return mIcons.erase(pPlan) > 0;
}

void ProductIconSet::clear()
{
    mIcons.clear();
}

void ProductIconSet::setVisible(bool on)
{
    mVisible = on;
    for (auto& icon : mIcons)
        icon.second->setVisible(on);
}

ProductIcon* ProductIconSet::find(TileContentPlan* pPlan) const
{
    const auto it = mIcons.find(pPlan);
    return it == mIcons.end() ? nullptr : it->second.get();
}

} // namespace Game
