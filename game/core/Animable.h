#pragma once

namespace Game
{

/** Anything that changes every frame through the gameplay hub. The hub
    calls update once a frame with the frame time scaled by the game's time
    scale. Destroying an Animable does not unregister it: every class that
    registers itself removes itself from the hub in its own destructor. */
class Animable
{
public:
    virtual ~Animable() {}

    /// Advances the object by dt seconds of game time.
    virtual void update(float dt) = 0;
};

} // namespace Game
