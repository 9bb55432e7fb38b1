#pragma once

#include "game/ui/ToolMode.h"

#include <OgreMath.h>

#include <memory>
#include <utility>
#include <vector>

namespace VelGui
{
class OgPane;
}

namespace Game
{
class DebugViewMode;
class View;

/** The free camera for looking at the farm without the game's interface:
    while active it hides the status panel, the top panel, the cursor, the
    job icons, the progress bars, the talk bubbles and notices, stops
    particle effects from starting, switches the debug view on (sales and
    rank points raise no floating figure), switches occlusion off, brings the
    near clip in and shows a sky box (made once); leaving gives everything
    back, the camera's near clip and field of view included. The keys steer
    its `DebugViewMode` (with the left Control key the turns, without it the
    moves and the field of view); Escape returns to the manager tool. The
    keys W, A, S, D, the mouse buttons and motion are gathered from the
    input service's events for the view mode's free flight, so a replay
    flies the same. Main thread only. */
class DebugTool : public ToolMode
{
public:
    static const char* const kSkyName;
    static const char* const kSkyMesh;
    static const int kSkyRenderQueue = 49;
    static constexpr float kNearClip = 0.25f;
    static constexpr float kMoveSpeedStep = 0.1f;
    static constexpr float kTurnSpeedStep = 0.025f;
    static constexpr float kFieldOfViewStep = 0.05f;

    /// Over the game's view (not owned).
    explicit DebugTool(View* view);
    ~DebugTool() override;

    int getType() const override;
    void init() override;
    bool onKeyPressed(int key) override;
    void onKeyReleased(int key) override;
    void onMousePressed(int button) override;
    void onMouseReleased(int button) override;
    void onMouseMoved(const OIS::MouseState& state) override;

    /** Shows or hides what the game draws over the world: the progress bars,
        the job icons, the top panel and the cursor. */
    void setWorldGuiVisible(bool visible);
    DebugViewMode* getViewMode() const { return mpViewMode.get(); }

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    /// Whether a key held for the free flight, or Control, changed.
    bool trackHeldKey(int key, bool down);
    /// Hides the status panel, or gives each of its panes back the visibility it had.
    void setStatusVisible(bool visible);
    void addSkyBox();

    View* mpView;                              ///< not owned
    std::unique_ptr<DebugViewMode> mpViewMode; ///< made by init
    float mSavedNearClip = 0.0f;
    Ogre::Radian mSavedFieldOfView;
    bool mSkyBoxCreated = false;
    bool mControlHeld = false;
    /// The status panel's panes with their own visibility while the tool hides the panel.
    std::vector<std::pair<VelGui::OgPane*, bool>> mStatusPanes;
};

} // namespace Game
