#pragma once

#include "game/core/Animable.h"

#include <OgrePrerequisites.h>

namespace Game
{

/** The 3D bar over a crop content whose job is critical: its fill follows
    the job's critical progress, and when the content's stage drops below 2
    it fills up once more and starts again in the critical look.

    Idle (hidden, not updated) until a progress arrives; then it updates
    every frame through the gameplay hub, filling towards its target; once
    there it lingers 1.5 s and goes idle again. It is shown only while
    updating, allowed by its content and not hidden by the overlays switch.
    Made by the tile-content factory and owned by its content; the node and
    entities stay the content's. Main thread only. */
class CriticalProgressBar : public Animable
{
public:
    static const char* const kNormalMaterial;   ///< "CriticalProgress3"
    static const char* const kCriticalMaterial; ///< "CriticalProgress2"
    /// Seconds the bar stays at its target before it hides.
    static const float kLingerSeconds;

    CriticalProgressBar(Ogre::SceneNode* node, Ogre::AnimationState* state, Ogre::Entity* entity);
    ~CriticalProgressBar() override;
    CriticalProgressBar(const CriticalProgressBar&) = delete;
    CriticalProgressBar& operator=(const CriticalProgressBar&) = delete;

    /// Empty, idle, in the normal look.
    void reset();
    /// Shows the fraction at once, at the stage.
    void setup(float fraction, int stage);
    /// Fills towards the fraction; a new stage below 2 first fills up and restarts in the critical look.
    void setProgress(float fraction, int stage);
    /// Whether the content lets the bar show.
    void setVisible(bool allowed);
    void update(float dt) override;

    /// Shows the bar as its state allows, hidden while the host hides the overlays.
    void refreshVisibility();
    Ogre::SceneNode* getNode() const { return mpNode; }
    float getDisplayedFraction() const { return mDisplayed; }
    float getTargetFraction() const { return mTarget; }
    int getStage() const { return mStage; }
    bool isUpdating() const { return mUpdating; }
    bool isShown() const;

private:
    void startUpdating();
    void stopUpdating();

    Ogre::SceneNode* mpNode;       ///< the bar's node (not owned)
    Ogre::AnimationState* mpState; ///< the fill animation
    Ogre::Entity* mpEntity;        ///< the bar (not owned)
    bool mAllowed = true;          ///< the content lets it show
    float mDisplayed = 0.0f;       ///< fraction shown, 0 to 1
    float mTarget = 0.0f;          ///< fraction to reach, 0 to 1
    int mStage = 0;
    bool mRestartPending = false; ///< fill to 1, then start again from 0 in the critical look
    bool mUpdating = false;       ///< registered with the gameplay hub
    float mLinger = 0.0f;         ///< seconds left at the target
};

} // namespace Game
