/*
 * Keeps GUI elements placed over points of the world. The add methods store an entry holding a
 * node or a fixed point, and update projects each anchor through the view's camera and passes the
 * result to the element. Entries point to elements they don't own, so an element must be removed
 * before it is destroyed.
 */
#include "game/ui/WorldGuiRegistry.h"

#include "game/ui/InterfaceView.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

#include <OgreCamera.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

// The pointer returned stays good while other entries come and go, since the vector holds pointers
// to entries; it ends with remove or clear.
WorldGuiRegistry::Entry* WorldGuiRegistry::addAtPoint(WorldGuiElement* element, const Ogre::Vector3& point)
{
    mEntries.emplace_back(new Entry{nullptr, point, element});
    return mEntries.back().get();
}

WorldGuiRegistry::Entry* WorldGuiRegistry::addAtNode(WorldGuiElement* element, Ogre::SceneNode* node)
{
    mEntries.emplace_back(new Entry{node, Ogre::Vector3::ZERO, element});
    return mEntries.back().get();
}

void WorldGuiRegistry::remove(WorldGuiElement* element)
{
    auto it = std::find_if(mEntries.begin(), mEntries.end(),
                           [element](const std::unique_ptr<Entry>& e) { return e->element == element; });
    if (it != mEntries.end())
        mEntries.erase(it);
}

void WorldGuiRegistry::clear()
{
    mEntries.clear();
}

WorldGuiRegistry::Entry* WorldGuiRegistry::find(const WorldGuiElement* element) const
{
    for (const std::unique_ptr<Entry>& e : mEntries)
        if (e->element == element)
            return e.get();
    return nullptr;
}

// A node wins over the point, which is left at zero for node entries.
Ogre::Vector3 WorldGuiRegistry::anchorOf(const Entry& entry)
{
    return entry.node ? entry.node->_getDerivedPosition() : entry.point;
}

// Needs a camera, unlike update, which skips the frame without one. Compare the result with
// squared limits: 5 units away gives 25.
float WorldGuiRegistry::squaredDistanceToCamera(const Entry& entry) const
{
    const Ogre::Camera* camera = mView.getCamera();
    QOR_ASSERT(camera != NULL);
    return anchorOf(entry).squaredDistance(camera->getDerivedPosition());
}

void WorldGuiRegistry::update(float)
{
    if (mEntries.empty())
        return;
    const VelGui::Layer* layer = mGui.getFirstLayer();
    const Ogre::Camera* camera = mView.getCamera();
    if (!camera)
        return;
    // By index: an element may let go of its entry when told where it is.
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
        const Entry& entry = *mEntries[i];
        Ogre::Vector2 position;
        layer->worldToLayer(position, anchorOf(entry), camera);
        entry.element->setScreenPosition(position);
    }
}

} // namespace Game
