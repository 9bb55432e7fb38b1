#pragma once

#include <OgreNode.h>

namespace Ogre
{
class ManualObject;
class SceneNode;
}

namespace Game
{

/** Coloured axis lines drawn at a scene node, a developer aid: x red,
    y green, z blue, each as long as asked. Owned by whoever made it; it
    listens to its node and, when the node is destroyed first, forgets the
    node and the lines without touching them again. */
class DebugAxes : public Ogre::Node::Listener
{
public:
    /// The axis bits of the constructor.
    enum Axis
    {
        DA_X = 0x1,
        DA_Y = 0x10,
        DA_Z = 0x100,
        DA_ALL = DA_X | DA_Y | DA_Z,
    };

    /// Draws the axes named by the bits on the node and becomes its listener.
    DebugAxes(Ogre::SceneNode* node, int length, unsigned int axes);
    ~DebugAxes() override;

    void nodeDestroyed(const Ogre::Node* node) override;
    void nodeDetached(const Ogre::Node* node) override;

    bool isAttached() const { return mAttached; }

private:
    Ogre::ManualObject* mpLines; ///< the axis lines, owned; null once the node is gone
    Ogre::SceneNode* mpNode;     ///< the node marked, not owned; null once destroyed
    int mLength;                 ///< length of each axis line
    bool mAttached;              ///< the node hangs in the scene graph
    unsigned int mAxes;          ///< which axes are drawn (Axis bits)
};

} // namespace Game
