#pragma once

#include <OgreVector.h>

#include <deque>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

class Boundary;

/// The body values of a species that the locomotion moves by (copied from the species' template).
struct LocomotionPhysics
{
    float boundingRadius = 0.0f; ///< radius of the body on the ground
    float mass = 1.0f;           ///< acceleration = steering force / mass
    float maxForce = 0.0f;       ///< budget of the prioritised steering sum
    float maxSpeed = 0.0f;       ///< speed limit of the velocity
    float heightOffset = 0.0f;   ///< added to the ground height of the position
    float rotation = 1.0f;       ///< radians per second a route walk may turn the node
};

/** A place on the ground that is unset until first placed; every read
    before that is a broken invariant. */
class Position
{
public:
    /// The point below which a step is too short to take (squared length).
    static constexpr float kMinStepSquared = 0.00001f;

    bool wasSet() const { return mWasSet; }
    /// The place; asserts it was set.
    const Ogre::Vector2& getPosition() const;
    /// (x, height, y) of the place; asserts it was set.
    Ogre::Vector3 getWorldPosition(float height) const;
    void setPlace(const Ogre::Vector2& place);
    /** Moves the place by the step unless the step would bring a circle of
        the radius through a wall of the boundary (null: no walls), out of
        its polygon, or nearer a wall than the radius while heading towards
        it; such a step is dropped whole, with no sliding along the wall. A
        body within a wall's margin may still step along or away from it. A
        step shorter than kMinStepSquared allows is dropped too. */
    void move(float radius, const Ogre::Vector2& step, const Boundary* boundary);

private:
    bool mWasSet = false;                       ///< placed at least once
    Ogre::Vector2 mPlace = Ogre::Vector2::ZERO; ///< world x, world z
};

/// A velocity on the ground that never exceeds the physics' maximum speed.
class Velocity
{
public:
    explicit Velocity(const LocomotionPhysics& physics) : mPhysics(physics) {}

    const Ogre::Vector2& get() const { return mVelocity; }
    /// Stores the velocity shortened to the maximum speed; asserts it is a number.
    void set(const Ogre::Vector2& velocity);
    void add(const Ogre::Vector2& change) { set(mVelocity + change); }

private:
    const LocomotionPhysics& mPhysics;             ///< the owner's physics, for the maximum speed
    Ogre::Vector2 mVelocity = Ogre::Vector2::ZERO; ///< world units per second
};

/** An animal's body on the ground: integrates the steering force into its
    velocity, position and smoothed heading, keeps it inside its yard's
    walls and keeps the scene node that shows it in step. Owned by its
    animal; the node belongs to the animal's visual. Main thread only.

    There is no friction: without a force the velocity stays as it is. */
class Locomotion
{
public:
    /** A locomotion for the physics (copied) that averages the last
        sampleNumber headings into the node's orientation; asserts the node. */
    Locomotion(const LocomotionPhysics& physics, int sampleNumber, Ogre::SceneNode* node);

    Locomotion(const Locomotion&) = delete;
    Locomotion& operator=(const Locomotion&) = delete;

    /// Moves by the force over the time step, within the boundary (null: no walls).
    void update(const Ogre::Vector2& force, float dt, const Boundary* boundary);

    /// The ground position; asserts it was set.
    const Ogre::Vector2& getPosition() const { return mPosition.getPosition(); }
    bool isPositionSet() const { return mPosition.wasSet(); }
    /// Puts the body at the ground point; the node keeps the current height.
    void setPosition2D(const Ogre::Vector2& point);
    /** Puts the body at the point; its height becomes the point's height plus
        the height offset, which the node takes at the next update. */
    void set3DPosition(const Ogre::Vector3& point);
    /// (x, height, y) of the position; asserts it was set.
    Ogre::Vector3 getWorldPosition() const;
    float getHeight() const { return mHeight; }
    /// The unit ground direction the node faces.
    Ogre::Vector2 getHeading() const;

    Velocity& getVelocity() { return mVelocity; }
    const Ogre::Vector2& getVelocityVector() const { return mVelocity.get(); }
    const LocomotionPhysics& getPhysics() const { return mPhysics; }
    float getBoundingRadius() const { return mPhysics.boundingRadius; }
    float getMaxForce() const { return mPhysics.maxForce; }
    float getMaxSpeed() const { return mPhysics.maxSpeed; }

    void lockMovement() { mMovementLocked = true; }
    void unlockMovement() { mMovementLocked = false; }
    bool isMovementLocked() const { return mMovementLocked; }

    Ogre::SceneNode* getNode() const { return mpNode; }
    /// Follows another node from now on (the animal switched its model); asserts it.
    void setNode(Ogre::SceneNode* node);

private:
    /// The average of the heading samples, (1, 0) when there is none or they cancel out.
    Ogre::Vector2 smoothedHeading() const;

    float mHeight;                             ///< world height of the node: ground + height offset
    LocomotionPhysics mPhysics;                ///< copy of the species' values
    Position mPosition;                        ///< where the body stands
    Velocity mVelocity;                        ///< limited by mPhysics.maxSpeed
    std::deque<Ogre::Vector2> mHeadingSamples; ///< last unit velocity directions, oldest first
    size_t mSampleNumber;                      ///< most samples kept
    bool mMovementLocked;                      ///< while set, update moves nothing
    Ogre::SceneNode* mpNode;                   ///< shows the body; not owned
    /** The node's orientation that mHeading was worked out from: the
        steering asks for the heading several times a step, and anyone may
        turn the node in between. */
    mutable Ogre::Quaternion mHeadingOrientation;
    mutable Ogre::Vector2 mHeading;     ///< getHeading of mHeadingOrientation
    mutable bool mHeadingKnown = false; ///< mHeading was worked out once
    /** The smoothed heading that mTurn faces: a body standing or walking
        straight smooths to the same heading step after step. */
    Ogre::Vector2 mTurnHeading;
    Ogre::Quaternion mTurn;  ///< the node's orientation for mTurnHeading
    bool mTurnKnown = false; ///< mTurn was worked out once
};

} // namespace Game
