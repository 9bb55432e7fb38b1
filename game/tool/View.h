#pragma once

#include "game/present/SoundManager.h"
#include "game/ui/InterfaceView.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Ogre
{
class Camera;
class SceneManager;
class SceneNode;
}

namespace Game
{

class ViewMode;

/** The game's one camera and the camera mode that moves it.

    The camera hangs on a scene node of the View's own (the camera node, a
    child of the scene root); its place and turn relative to that node are
    kept on a second node between the two, so the camera's world pose is the
    node's pose combined with the camera's relative one. Every camera mode
    starts with the camera baked into the node, so that a mode moves the
    node to pan and offsets the camera from it to zoom.

    Exactly one mode is active. A switch waits while the leaving mode still
    moves the camera (the node camera gliding back), unless it is forced:
    the waiting mode is then kept as pending and takes over on the first
    update after the leaving mode has finished.

    The interface owns the View and updates it every frame; the play state
    hands it the camera once. The View destroys its nodes through the scene
    manager but deletes neither the camera nor the modes: each tool deletes
    its own. Main thread only. */
class View : public SoundListenerView, public InterfaceView
{
public:
    /// Where resetCamera puts the camera node.
    static const Ogre::Vector3 kStartPosition;
    static constexpr float kStartYawDegrees = 30.0f;
    static constexpr float kStartPitchDegrees = -45.0f;
    /// The camera's turn after resetCamera: the yaw, then the pitch. The strategy camera looks this way too.
    static Ogre::Quaternion startOrientation();

    /// Creates the camera node at the origin below the scene root of the manager.
    explicit View(Ogre::SceneManager* sceneManager);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    /// Hangs the camera on the camera node; only once.
    void setCamera(Ogre::Camera* camera);
    Ogre::Camera* getCamera() const override { return mpCamera; }
    /// The node at the start position (at the start height), the camera on it in the start orientation.
    void resetCamera();
    /** The height the strategy camera looks from at its farthest, the top
        of its zoom path: each farm's own, so that from there the player sees
        the farmhouse and the first area's contents at once. */
    void setStartHeight(float height) { mStartHeight = height; }
    float getStartHeight() const { return mStartHeight; }

    /** Makes the mode the active one, or the pending one while the active
        mode still has to finish its own motion. A forced switch requires
        the active mode to finish at once. */
    void setViewMode(ViewMode* viewMode, bool forced);
    ViewMode* getActiveMode() const { return mpActiveMode; }
    ViewMode* getPendingMode() const { return mpPendingMode; }

    /// Runs the active mode, then hands over to the pending one once the active mode has finished.
    void update(float dt) override;

    /// Where the camera's view ray meets the plane y = height (the camera's place at that height when it does not).
    Ogre::Vector3 getGroundPointAtHeight(float height) const;
    /** The point the sound listener stands on: on the ray through the
        viewport's centre, short of the ground plane by a distance that
        grows with the strategy camera's zoom level. */
    Ogre::Vector3 getLookAtPoint() const override;
    /// The camera's backward direction on the ground plane, normalised.
    Ogre::Vector3 getFlatBackDirection() const;
    /// The camera's looking direction on the ground plane, normalised: the sound listener faces it.
    Ogre::Vector3 getHorizontalDirection() const override;
    /// The camera's looking direction in the world.
    Ogre::Vector3 getViewDirection() const;

    // What the camera modes move.
    void setNodePosition(const Ogre::Vector3& position);
    /// Moves the camera node in its parent's space.
    void translateNode(const Ogre::Vector3& delta);
    const Ogre::Vector3& getNodePosition() const;
    /// The camera's place relative to the camera node.
    void setCameraPosition(const Ogre::Vector3& position);
    const Ogre::Vector3& getCameraRelativePosition() const;
    /// The camera's place in the world.
    Ogre::Vector3 getCameraPosition() const;
    /// The camera's turn in the world.
    Ogre::Quaternion getCameraOrientation() const;
    /// The camera's turn relative to the camera node.
    void setCameraOrientation(const Ogre::Quaternion& orientation);
    /// Turns the camera about its own x axis.
    void pitchCamera(float radians);
    /// Turns the camera about the world's up axis.
    void yawCamera(float radians);
    /// Moves the camera along its own axes (x right, y up, z back).
    void moveCameraRelative(const Ogre::Vector3& delta);
    /// Moves the node onto the camera: the camera's relative place becomes zero, its world place stays.
    void bakeCameraIntoNode();

    Ogre::SceneNode* getCameraNode() const { return mpCameraNode; }

private:
    /// Makes the mode the active one (the pending one is dropped).
    void activate(ViewMode* viewMode, bool forced);

    Ogre::SceneManager* mpSceneManager;    ///< owns the nodes; not owned
    Ogre::Camera* mpCamera = nullptr;      ///< the game's camera; not owned, null until setCamera
    Ogre::SceneNode* mpCameraNode;         ///< the node the modes move; destroyed with the View
    Ogre::SceneNode* mpCameraMount;        ///< child of the camera node carrying the camera's relative pose
    Ogre::Quaternion mStartOrientation;    ///< the camera's turn after resetCamera
    float mStartHeight = kStartPosition.y; ///< the farthest camera's height
    ViewMode* mpActiveMode = nullptr;      ///< moves the camera; not owned
    ViewMode* mpPendingMode = nullptr;     ///< waits for the active mode to finish; not owned
};

} // namespace Game
