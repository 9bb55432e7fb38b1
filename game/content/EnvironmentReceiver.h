#pragma once

namespace Game
{

/** What the farm's flower beds tell the running scenario: how many flowers
    are planted and what the placed decorations are worth, from which it
    works out its environment level. The scenario state implements it; the
    flower-bed manager calls it after every change of either number. Main
    thread only. */
class EnvironmentReceiver
{
public:
    virtual void updateEnvironment(int flowers, int decorations) = 0;

protected:
    ~EnvironmentReceiver() = default; ///< never deleted through this interface
};

} // namespace Game
