#pragma once

namespace Ogre
{
class Camera;
}

namespace Game
{

/** What the in-game interface needs of the game's camera, which lives with
    the tools above it: it runs once a frame, and its camera is what the
    mouse ray is cast from. The interface owns it. Main thread only. */
class InterfaceView
{
public:
    virtual ~InterfaceView() = default;
    virtual void update(float dt) = 0;
    /// The camera; null until the play state hands it over.
    virtual Ogre::Camera* getCamera() const = 0;
};

} // namespace Game
