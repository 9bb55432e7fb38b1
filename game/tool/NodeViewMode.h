#pragma once

#include "game/core/ListenerManager.h"
#include "game/core/WalkList.h"
#include "game/tool/ViewMode.h"

#include <OgreMath.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <vector>

namespace Game
{

class Area;
class AreaManager;
class FieldSet;
class Terrain;

/** Hears the node camera's glides. */
class NodeViewModeListener
{
public:
    /// A new target was chosen and the glide to it begins.
    virtual void onTravelStarted() = 0;
    /// The glide reached its target.
    virtual void onTravelFinished() = 0;
    /// The glide went past kHalfwayProgress for the first time since the target was chosen.
    virtual void onTravelHalfway() = 0;

protected:
    ~NodeViewModeListener() = default;
};

/** The node camera of the plan, flower and animal mover tools: glides the
    camera to the pose of one target node after the other, slowing down on
    the last stretch, and glides back to a pose that suits the next mode
    when it is left for another kind of camera.

    States: gliding to the current target (or back), and arrived (finished).
    A new target (goToFirst, goToNext, goToPrevious) starts a new glide from
    wherever the camera stands. The owning tool fills the target list and
    sets the speed and slow-down distance. Main thread only. */
class NodeViewMode : public ViewMode, public ListenerManager<NodeViewModeListener>
{
public:
    static constexpr float kDefaultSpeed = 20.0f;           ///< units per second
    static constexpr float kDefaultSlowDownDistance = 5.0f; ///< the glide slows down inside it
    static constexpr float kHalfwayProgress = 0.3f;         ///< where onTravelHalfway is told
    /// The least distance from an overhead pose to its centre of view: the strategy camera's farthest view.
    static constexpr float kOverheadMinDistance = 25.0f;
    /// Room kept round the outer tile centres of a land seen from above (about a tile).
    static constexpr float kOverheadMargin = 2.0f;
    /// The vertical field of view assumed without a camera (OGRE's default).
    static constexpr float kDefaultFieldOfViewDegrees = 45.0f;

    explicit NodeViewMode(View* view);

    void onActivate(ViewMode* previous, bool forced) override;
    /** Another node camera takes over at once; any other mode waits until
        the camera has glided back to the pose it prefers (or jumps there
        when forced). */
    void onDeactivate(ViewMode* next, bool forced) override;
    void update(float dt) override;

    bool addListener(NodeViewModeListener* pListenerTemplate) override;
    bool removeListener(NodeViewModeListener* pListenerTemplate) override;

    void clearTargets();
    /// Appends a target node and the ground point the camera looks at from there.
    void addTarget(Ogre::Node* node, const Ogre::Vector3& centreOfView);
    /** Appends a target seen from above: the camera takes the strategy
        camera's turn and stands back from the centre of view far enough to
        see everything within the radius of it. For the field sets, whose
        nodes lie on the ground. */
    void addOverheadTarget(Ogre::Node* node, const Ogre::Vector3& centreOfView, float radius);
    /** Where a camera of the turn and half its narrower field of view stands
        to see everything within the radius of the point, at least
        kOverheadMinDistance away. */
    static Ogre::Vector3 overheadPosition(const Ogre::Vector3& centreOfView, float radius, const Ogre::Quaternion& turn,
                                          const Ogre::Radian& halfFieldOfView);
    int getCurrentIndex() const { return mCurrentIndex; }
    size_t getTargetCount() const { return mTargets.size(); }
    Ogre::Node* getTarget() const { return mpTarget; }

    /// Glides to the first target; the list must not be empty.
    void goToFirst();
    /// Glides to the next target, the first after the last; nothing with a single target.
    void goToNext();
    /// Glides to the previous target, the last before the first; nothing with a single target.
    void goToPrevious();

    /** Every area once, from the area nearest the look point on in the
        order of the scenario's area ids, wrapping round to the main area. */
    static std::vector<Area*> orderAreas(const AreaManager& areas, const Ogre::Vector3& lookPoint);
    /** The plan tool's targets: every area's field set seen from above,
        from the area nearest the look point on in the order of the
        scenario's area ids, wrapping round to the main area. Returns the
        areas in target order. */
    std::vector<Area*> setAreaTargets(AreaManager& areas, const Ogre::Vector3& lookPoint);
    /** The animal mover tool's targets: the terrain's field sets by id seen
        from above, from the one whose node lies nearest the look point on,
        cyclically. */
    void setFieldSetTargets(const Ogre::Vector3& lookPoint);
    /// The terrain whose field sets setFieldSetTargets uses.
    void setTerrain(const Terrain* terrain) { mpTerrain = terrain; }

    void setSpeed(float speed) { mSpeed = speed; }
    void setSlowDownDistance(float distance) { mSlowDownDistance = distance; }
    float getSpeed() const { return mSpeed; }
    float getSlowDownDistance() const { return mSlowDownDistance; }
    float getProgress() const { return mProgress; }
    const Ogre::Vector3& getDestination() const { return mDestination; }
    const Ogre::Quaternion& getDestinationOrientation() const { return mDestOrientation; }

private:
    /// Makes the target at the current index the target and glides there, telling the listeners first.
    void chooseTarget();
    /// A glide from the camera's pose to the destination pose.
    void startTravel();
    /** A target: its node, the ground point seen from it and, for a target
        seen from above, the radius round that point to keep in view. */
    struct Target
    {
        Ogre::Node* node; ///< not owned
        Ogre::Vector3 centreOfView;
        float overheadRadius; ///< < 0: the camera takes the node's own pose
    };

    /// The destination and its orientation: the target node's world pose, or the overhead pose.
    void takeTargetPose();
    /// Half the camera's narrower field of view; the default camera's without a camera.
    Ogre::Radian halfFieldOfView() const;
    /// The field set as a target seen from above.
    void addFieldSetTarget(const FieldSet& fieldSet);

    Ogre::Node* mpTarget = nullptr;                                  ///< where the camera glides to; not owned
    Ogre::Vector3 mStart = Ogre::Vector3::ZERO;                      ///< the camera's place as the glide began
    Ogre::Vector3 mDestination = Ogre::Vector3::ZERO;                ///< where the glide ends
    float mDistance = 0.0f;                                          ///< from start to destination
    Ogre::Quaternion mStartOrientation = Ogre::Quaternion::IDENTITY; ///< the camera's turn as the glide began
    Ogre::Quaternion mDestOrientation = Ogre::Quaternion::IDENTITY;  ///< the camera's turn at the end
    float mProgress = 0.0f;                                          ///< 0 at the start, 1 at the destination
    float mSpeed = kDefaultSpeed;                                    ///< units per second
    float mSlowDownDistance = kDefaultSlowDownDistance;              ///< the glide slows down inside it
    bool mHalfwayReported = false;                                   ///< onTravelHalfway told for this target
    int mCurrentIndex = 0;                                           ///< into mTargets
    std::vector<Target> mTargets;
    const Terrain* mpTerrain = nullptr;   ///< the field sets' terrain; not owned
    WalkList<NodeViewModeListener> mWalk; ///< the listeners, safe to change while told
};

} // namespace Game
