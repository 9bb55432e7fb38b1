#pragma once

#include <OgreVector.h>

#include <memory>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace VelGui
{
class GuiPlatform;
}

namespace Game
{
class InterfaceView;

/** A GUI element that follows a point of the world on the screen: a talk
    bubble, a floating income number, a critical notice. */
class WorldGuiElement
{
public:
    /// Where the anchor lies on the GUI, in layer coordinates; told even when it is behind the camera.
    virtual void setScreenPosition(const Ogre::Vector2& position) = 0;

protected:
    ~WorldGuiElement() = default;
};

/** The GUI elements anchored in the world, each at a fixed point or on a
    scene node it follows; once a frame every anchor is projected through
    the camera onto the GUI's first layer and its element told where it
    is now. Owns its entries, not their elements, which must leave before
    they go. Owned by the interface. Main thread only. */
class WorldGuiRegistry
{
public:
    struct Entry
    {
        Ogre::SceneNode* node;    ///< followed when not null; not owned
        Ogre::Vector3 point;      ///< the anchor when there is no node
        WorldGuiElement* element; ///< not owned
    };

    /// Over the camera's view and the GUI platform, neither owned.
    WorldGuiRegistry(const InterfaceView& view, VelGui::GuiPlatform& gui) : mView(view), mGui(gui) {}
    WorldGuiRegistry(const WorldGuiRegistry&) = delete;
    WorldGuiRegistry& operator=(const WorldGuiRegistry&) = delete;

    Entry* addAtPoint(WorldGuiElement* element, const Ogre::Vector3& point);
    Entry* addAtNode(WorldGuiElement* element, Ogre::SceneNode* node);
    /// Deletes the element's first entry; the others keep their order. An element not registered changes nothing.
    void remove(WorldGuiElement* element);
    void clear();
    /// The first entry of the element, or null.
    Entry* find(const WorldGuiElement* element) const;
    const std::vector<std::unique_ptr<Entry>>& getEntries() const { return mEntries; }

    /// From the entry's anchor to the camera, squared.
    float squaredDistanceToCamera(const Entry& entry) const;
    /// Every element told where its anchor lies on the GUI, in registration order.
    void update(float dt);

private:
    static Ogre::Vector3 anchorOf(const Entry& entry);

    const InterfaceView& mView;                   ///< the camera's
    VelGui::GuiPlatform& mGui;                    ///< its first layer projects
    std::vector<std::unique_ptr<Entry>> mEntries; ///< in registration order
};

} // namespace Game
