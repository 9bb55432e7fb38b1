#pragma once

#include "game/ui/ToolMode.h"
#include "gui/Hint.h"

#include <memory>
#include <string>

namespace Game
{
class ActiveEntity;
class IPropStack;
class ManagerViewMode;
class Prop;
class PropManager;
class PropPlace;
class View;

/** The tool that carries one movable prop of the farm (a cradle, a bucket
    from the well, a plate from the kitchen's stack) to a free prop place.
    The manager tool switches to it on a click at a prop that can be picked
    up: the tool lifts the hovered prop at once (a stack gives its top
    prop), shows the free places that accept it and lets it hang under the
    cursor; the next left click puts it on the hovered free place (a stack
    then restocks) or returns it, and goes back to the manager tool. Time
    stands still meanwhile; the strategy camera of its own pans, zooms and
    scrolls as the manager's does.

    States: inactive; active with a prop in hand. However the tool is left
    (a click, Escape, or another tool switched to from outside, as the
    season's start does), a prop still in hand goes back where it came
    from: onto its place, or onto its stack. The prop is never the tool's:
    it stays the prop manager's, which tells the tool when it deletes it.

    Made by the interface builder, owned by the interface; owns its camera
    mode and its place hint. Main thread only. */
class PropTool : public ToolMode
{
public:
    /// What the tool picks: prop places alone (the picker offers only the free, enabled ones).
    static constexpr int kPickMask = 64;
    /// The wheel's zoom: its relative movement divided by this.
    static constexpr float kWheelZoomDivisor = 500.0f;
    /// How far over the ground under the cursor the prop in hand hangs.
    static constexpr float kHangHeight = 0.1f;
    /// The tool's panel.
    static constexpr const char* kPanel = "tool_prop";
    /// The hint over a free place.
    static constexpr const char* kPlaceHintKey = "hint/placeit";

    /** The camera of the view (not owned); the user's scrolling setting
        (100 = normal) for the tool's strategy camera. */
    PropTool(View* view, int scrollingPercent);
    ~PropTool() override;

    /** Whether a click at the entity (of a prop, asserted) would give the
        tool a prop: a pickable entity whose prop's stack is not empty, or
        whose prop is movable. The manager tool asks before it switches. */
    static bool canPickUp(ActiveEntity* ae);

    // ToolMode
    int getType() const override;
    void init() override;
    void onMousePressed(int button) override;
    void onMouseReleased(int button) override;
    /// Escape returns the prop and leaves the tool; no other key is used.
    bool onKeyPressed(int key) override;
    void onEntityEnter(ActiveEntity* entity) override;
    void onEntityLeave(ActiveEntity* entity) override;
    void onMouseMoved(const OIS::MouseState& state) override;
    void update(float dt) override;
    /// The prop manager deletes the prop: the tool lets go of it.
    void onPropRemoved(Prop* prop) override { forgetProp(prop); }

    /** The prop goes away: held, the hand is empty and nothing is returned;
        the prop of the stack it came from, the stack is forgotten. */
    void forgetProp(Prop* prop);
    /// The type name of the prop in hand; false with an empty hand.
    bool getGrabbedPropName(std::string& out) const;

    Prop* getGrabbedProp() const { return mpGrabbedProp; }
    PropPlace* getSourcePlace() const { return mpSourcePlace; }
    IPropStack* getSourceStack() const { return mpSourceStack; }
    ManagerViewMode* getCameraMode() const { return mpCameraMode.get(); }
    const DynamicTextHint& getPlaceHint() const { return mPlaceHint; }

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    /** Takes the prop of the entity in hand: a stack's top prop, or the
        prop itself when it is movable. An empty stack leaves the hand
        empty, with its warnings. */
    void grab(ActiveEntity* ae);
    /// Puts the prop in hand on the free place of the entity; a stack it came from restocks.
    void put(ActiveEntity* entity);
    /** The prop in hand back onto its place or its stack; one that had
        neither stays where it hangs. The hand is empty after. */
    void putBack();
    /// The prop in hand hangs under the cursor.
    void followCursor();
    bool isDragPanning() const;
    void playCursor(const char* state);
    void forgetHand();

    View* mpView; ///< not owned
    int mScrollingPercent;
    Prop* mpGrabbedProp = nullptr;                 ///< the prop in hand, or null; the prop manager's
    PropPlace* mpSourcePlace = nullptr;            ///< where it stood; null for a prop out of a stack
    IPropStack* mpSourceStack = nullptr;           ///< the stack it came out of, or null
    PropManager* mpPropManager = nullptr;          ///< the manager of the prop taken at activation
    std::unique_ptr<ManagerViewMode> mpCameraMode; ///< made by init
    DynamicTextHint mPlaceHint;                    ///< over a free place
};

} // namespace Game
