#pragma once

#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

/** The lines a developer reads over one animal while the debug switch
    "DrawLabel" is on: each line added this frame moves the label's line
    offset on by its line step. The owner resets it at the start of every
    frame. With the switch off adding a line does nothing. Nothing is drawn
    in the scene; the lines are kept for the debug overlay. Owned by its
    animal; the node belongs to the animal's visual. Main thread only. */
class DebugLabel
{
public:
    /// The name of the debug switch that turns the labels on.
    static const char* const kSwitch;

    DebugLabel(Ogre::SceneNode* node, const Ogre::Vector2& lineStep);

    /// The switch is on: lines are kept. Callers skip building costly lines while it is off.
    static bool isSwitchedOn();

    /// Adds the line (only while the switch is on).
    void addLine(const std::string& text);
    /// Back to no line and an offset of (0, 0).
    void reset();

    const Ogre::Vector2& getLineOffset() const { return mLineOffset; }
    const Ogre::Vector2& getLineStep() const { return mLineStep; }
    const std::vector<std::string>& getLines() const { return mLines; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    void setNode(Ogre::SceneNode* node) { mpNode = node; }

private:
    Ogre::SceneNode* mpNode;                         ///< the label stands over it; not owned
    Ogre::Vector2 mLineStep;                         ///< how far each line moves the offset
    Ogre::Vector2 mLineOffset = Ogre::Vector2::ZERO; ///< where the next line goes
    std::vector<std::string> mLines;                 ///< added since the last reset
};

} // namespace Game
