#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

class View;

/** A way of moving the View's camera: the node camera, the strategy camera
    or the free debug camera. Each tool owns its mode and hands it to the
    View when the tool is activated.

    States: inactive, active, and finished. A mode is active from the View's
    activation until it is asked to end; it is finished once it no longer
    moves the camera, which may be later than the end of its activation
    (the node camera glides back first), and the View waits for that before
    the next mode takes over. Main thread only. */
class ViewMode
{
public:
    explicit ViewMode(View* view);
    virtual ~ViewMode() = default;
    ViewMode(const ViewMode&) = delete;
    ViewMode& operator=(const ViewMode&) = delete;

    /// The mode became active; `previous` was active before it (may be null).
    virtual void onActivate(ViewMode* previous, bool forced) = 0;
    /// The mode is asked to end in favour of `next`; the base finishes at once.
    virtual void onDeactivate(ViewMode* next, bool forced);
    /// Once per frame while the mode is active.
    virtual void update(float dt);

    /** Ends the activation: an active mode leaves it through onDeactivate
        (or finishes at once when `next` is the mode itself); a mode that
        was not active is simply finished. */
    void deactivate(ViewMode* next, bool forced);

    bool isFinished() const { return mFinished; }
    bool isActive() const { return mActive; }
    /// Set by the View as it activates the mode.
    void setActive(bool active) { mActive = active; }
    View* getView() const { return mpView; }

    /// The camera pose this mode prefers, where the node camera glides back to when it hands over.
    const Ogre::Vector3& getPosition() const { return mPosition; }
    const Ogre::Quaternion& getOrientation() const { return mOrientation; }
    void setPosition(const Ogre::Vector3& position) { mPosition = position; }
    void setOrientation(const Ogre::Quaternion& orientation) { mOrientation = orientation; }

protected:
    bool mFinished = false;                                     ///< no camera motion of this mode is left
    bool mActive = false;                                       ///< the View's active mode
    View* mpView;                                               ///< the View that runs the mode; not owned
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO;              ///< preferred camera place
    Ogre::Quaternion mOrientation = Ogre::Quaternion::IDENTITY; ///< preferred camera turn
};

} // namespace Game
