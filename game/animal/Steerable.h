#pragma once

#include <cstddef>
#include <vector>

namespace Game
{

class Agent;
class AnimalRelationListener;
class Locomotion;
class SteeringBehavior;
class SteerableGroup;
struct SteeringTuning;

/** The groups whose bodies a group pursues and evades. The group manager
    of a yard keeps one record per group that has relations; the groups are
    not owned. */
struct GroupRelation
{
    std::vector<const SteerableGroup*> preyGroups;   ///< bodies the group's members pursue
    std::vector<const SteerableGroup*> threatGroups; ///< bodies the group's members evade
};

/** A body that steers on the ground: the face of an animal that the
    locomotion, the agent and the steering behaviours work on. The derived
    class (the animal) owns its locomotion, steering behaviour and agent and
    knows its group, its yard's group relations, its species' steering
    values and its brain; the base keeps only the tagged flag that another
    body's neighbour tagging writes. Main thread only. */
class Steerable
{
public:
    virtual ~Steerable() = default;

    virtual Locomotion& getLocomotion() = 0;
    virtual const Locomotion& getLocomotion() const = 0;
    virtual SteeringBehavior& getSteering() = 0;
    virtual const SteeringBehavior& getSteering() const = 0;
    virtual Agent& getAgent() = 0;
    /// The weights and ranges of the body's species.
    virtual const SteeringTuning& getSteeringTuning() const = 0;
    /** The relations of the body's group in its yard, or null when the group
        has none. The body must be in a group. */
    virtual const GroupRelation* findGroupRelation() const = 0;
    /// Who hears the agent's threat and prey checks (the brain), or null.
    virtual AnimalRelationListener* getRelationListener() = 0;

    bool isTagged() const { return mTagged; }
    void setTagged(bool tagged) { mTagged = tagged; }

protected:
    Steerable() = default;
    Steerable(const Steerable&) = default;
    Steerable& operator=(const Steerable&) = default;

private:
    bool mTagged = false; ///< within the neighbourhood of the body of its group that steered last
};

/** Bodies that steer together (an animal group): the neighbours of each
    other's group behaviours, and the threats or prey of other groups. */
class SteerableGroup
{
public:
    virtual ~SteerableGroup() = default;
    virtual size_t getBodyCount() const = 0;
    virtual Steerable* getBody(size_t index) const = 0;
};

/// A group over a plain list of bodies (not owned).
class SteerableList : public SteerableGroup
{
public:
    size_t getBodyCount() const override { return mBodies.size(); }
    Steerable* getBody(size_t index) const override { return mBodies[index]; }
    void add(Steerable* body) { mBodies.push_back(body); }
    void clear() { mBodies.clear(); }

private:
    std::vector<Steerable*> mBodies; ///< in insertion order
};

} // namespace Game
