#pragma once

#include <vector>

namespace Game
{

class Steerable;
class SteerableGroup;

/** The neighbourhood watch of one animal: finds the nearest animal of the
    groups its own group evades (the threat) and of the groups it pursues
    (the prey), within the species' ranges, and tells the animal's brain on
    every check. Made empty with the animal, which then becomes its owner;
    owned by the animal. Main thread only. */
class Agent
{
public:
    Agent() = default;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    void setOwner(Steerable* owner) { mpOwner = owner; }
    Steerable* getOwner() const { return mpOwner; }

    /** The threat check, then the prey check, for the relations of the
        owner's group; nothing when the group has none. A check over no
        groups keeps what it found last and tells nobody. */
    void update();

    /** The body of the groups nearest to the seeker (squared distance; the
        first found on equal distances), or null when the groups hold no
        body. Asserts the seeker is not among them. */
    static Steerable* findNearest(const Steerable& seeker, const std::vector<const SteerableGroup*>& groups);

    /// The nearest threat within range at the last check, or null.
    Steerable* getThreat() const { return mpThreat; }
    /// The nearest prey within range at the last check, or null.
    Steerable* getPursuitedAnimal() const { return mpPursuitedAnimal; }

private:
    Steerable* mpOwner = nullptr;           ///< the animal; not owned
    Steerable* mpPursuitedAnimal = nullptr; ///< nearest prey in range, or null; not owned
    Steerable* mpThreat = nullptr;          ///< nearest threat in range, or null; not owned
};

} // namespace Game
