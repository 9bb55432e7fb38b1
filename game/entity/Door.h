#pragma once

#include <OgreMath.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

/** Swings one door of a building or a corral open when someone passes and
    closes it again after a time, by turning the door's scene node (its
    hinge) about the vertical axis. The swing is the node's own rotation:
    the door model needs no animation of its own.

    The door is closed (at the world yaw its node had when the door was
    made), opening (a quarter turn away from it, a left door turning
    clockwise seen from above and a right door the other way), open (the
    time it shall stay open counting down; setOpening replaces the time) or
    closing (the time ran out, or setOpening is called again once closing).
    A swing always starts from wherever the node is.

    The owner (the building part or the corral) makes it on the door's node,
    which it keeps, updates it every frame and deletes it. Main thread only. */
class Door
{
public:
    /// Seconds one swing takes, opening or closing.
    static constexpr float kSwingSeconds = 0.5f;

    Door(Ogre::SceneNode* pDoorNode, bool left);

    /** The door shall stay open for the time from now: an open or opening
        door only takes the new time, any other starts to open. With no time
        (0 or less) a closed door stays shut and an open one closes now. */
    void setOpening(float time);
    /// Advances the swing, then the open time; every frame.
    void update(float dt);
    /// The node's world position.
    Ogre::Vector3 getPosition() const;

    bool isSwinging() const { return mSwinging; }
    /// Seconds the door stays open yet; 0 while closed or closing.
    float getOpenTimeLeft() const { return mOpenTime; }

private:
    /// Starts turning from where the node is towards open or closed.
    void startSwing(bool opening);

    Ogre::SceneNode* mpDoorNode;         ///< the door's hinge node; not owned
    bool mLeft;                          ///< a left door
    float mOpenTime;                     ///< seconds left open, 0 when closed or closing
    Ogre::Radian mSwingAngle;            ///< +pi/2 for a left door, -pi/2 for a right one
    Ogre::Radian mStartYaw;              ///< world yaw where the current swing began
    Ogre::Radian mTargetYaw;             ///< world yaw where it ends
    Ogre::Radian mClosedYaw;             ///< world yaw of the closed door
    Ogre::Quaternion mStartOrientation;  ///< node orientation where the swing began, in the parent's frame
    Ogre::Quaternion mTargetOrientation; ///< node orientation where it ends, in the parent's frame
    float mOpenDirection;                ///< -1: the door opens against its swing angle
    bool mSwinging;                      ///< a swing is under way
    float mSwingElapsed;                 ///< seconds into the swing
    float mSwingDuration;                ///< seconds the swing takes
};

} // namespace Game
