#pragma once

#include <OgreVector.h>

#include <string>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

/** The talk bubbles of the game interface, over the heads of the people who
    speak. Declared here as far as the workers use them; the interface
    fills it in. Main thread only. */
class TalkBubbles
{
public:
    /** Shows the text of "talk/" + key over the node for that long; unless
        forced, nothing when the same text is near on screen. */
    virtual void say(Ogre::SceneNode* node, const std::string& key, bool forced, float seconds) = 0;
    /// False when the same line was said near the position a short while ago.
    virtual bool isFreeToSay(const std::string& text, const Ogre::Vector3& position) = 0;
    /// The speaker's node goes: a bubble over it hides at once and lets go of it.
    virtual void forgetSpeaker(Ogre::SceneNode* node) = 0;

protected:
    ~TalkBubbles() = default;
};

} // namespace Game
