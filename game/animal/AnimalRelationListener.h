#pragma once

namespace Game
{

/** What an animal's agent tells the animal's brain after each of its
    threat and prey checks: one of the first pair and one of the second pair
    on every check, not only when something changed. */
class AnimalRelationListener
{
public:
    virtual ~AnimalRelationListener() = default;

    /// No animal of the threat groups is within the threat range.
    virtual void onThreatGone() = 0;
    /// An animal of the threat groups is within the threat range (the agent's threat).
    virtual void onThreatNear() = 0;
    /// No animal of the prey groups is within the pursuit range.
    virtual void onPreyGone() = 0;
    /// An animal of the prey groups is within the pursuit range (the agent's prey).
    virtual void onPreyNear() = 0;
};

} // namespace Game
