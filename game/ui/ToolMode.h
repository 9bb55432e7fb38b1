#pragma once

#include "game/ui/ToolHost.h"
#include "gui/Widget.h"

#include <OgreVector.h>

#include <memory>

namespace OIS
{
struct MouseState;
}

namespace Game
{
class ActiveEntity;
class Farm;
class Interface;
class Prop;
class Workplace;

/** What a requester hands to the tool it switches to: one value of its own
    (the flower tool's services and the job log store 2). Owned by the tool
    switch, which deletes it right after the activation that read it. */
class ActivateToolParam
{
public:
    explicit ActivateToolParam(int value = 0) : mValue(value) {}
    virtual ~ActivateToolParam() = default;

    int mValue; ///< the requester's own value
};

/// An activation at a place on the ground: the flower tool opens at the flower bed there.
class ActivateToolPlaceParam : public ActivateToolParam
{
public:
    ActivateToolPlaceParam(int value, const Ogre::Vector2& position) : ActivateToolParam(value), mPosition(position) {}

    Ogre::Vector2 mPosition; ///< ground position (x, z)
};

/// What the leaving tool is told: the type of the tool about to become active.
class DeactivateToolParam
{
public:
    explicit DeactivateToolParam(int nextTool) : mNextTool(nextTool) {}
    virtual ~DeactivateToolParam() = default;

    int mNextTool; ///< a ToolModeType value
};

/// The name of a ToolModeType value as the log writes it; "<UNKNOWN>" for any other value.
const char* getToolModeName(int type);

/** One of the player's tools: a state of the in-game interface that gets the
    world input the GUI did not take (mouse buttons, keys, mouse motion, the
    entity under the cursor), runs once a frame and owns its camera mode and
    its panels while it is active. The interface keeps one object of each
    type for as long as it lives and deletes them; a panel opened with a
    tool as its activity never deletes it.

    States: registered (init has run), active (between activate and
    deactivate). Every deactivation undoes what the activation set up.
    Main thread only. */
class ToolMode : public VelGui::UIActivity
{
public:
    ToolMode() = default;
    ~ToolMode() override = default;
    ToolMode(const ToolMode&) = delete;
    ToolMode& operator=(const ToolMode&) = delete;

    bool isWidgetOwned() const override { return false; }
    /// The tool's ToolModeType value.
    virtual int getType() const = 0;
    /// A mouse button went down over the world: 0 left, 1 right.
    virtual void onMousePressed(int button) { (void)button; }
    virtual void onMouseReleased(int button) { (void)button; }
    /// An input library key code went down; true when the tool used the key.
    virtual bool onKeyPressed(int key)
    {
        (void)key;
        return false;
    }
    virtual void onKeyReleased(int key) { (void)key; }
    /// The cursor began to hover a pickable entity.
    virtual void onEntityEnter(ActiveEntity* entity) { (void)entity; }
    /// The hovered entity was left.
    virtual void onEntityLeave(ActiveEntity* entity) { (void)entity; }
    /// The mouse moved: the input library's state (window size, relative motion and wheel).
    virtual void onMouseMoved(const OIS::MouseState& state) { (void)state; }
    /// Once a frame while the tool is active.
    virtual void update(float dt) { (void)dt; }
    /// One-time set-up right after registration; the interface is set.
    virtual void init() {}
    /// The work manager removed the workplace: a tool that keeps it drops it.
    virtual void onWorkplaceRemoved(Workplace* workplace) { (void)workplace; }
    /// The prop manager is about to delete the prop: a tool that holds it lets go.
    virtual void onPropRemoved(Prop* prop) { (void)prop; }
    /** The interface's farm changed (null: the farm goes, before its
        managers): a tool that keeps what the farm made lets go of it. */
    virtual void onFarmChanged(Farm* farm) { (void)farm; }

    /** Makes the tool the active one: onActivate with `forced` (switch the
        camera at once), the parameter readable meanwhile, deleted after. */
    void activate(int forced, std::unique_ptr<ActivateToolParam> param);
    /// Ends the activation: onDeactivate, the parameter readable meanwhile, deleted after.
    void deactivate(std::unique_ptr<DeactivateToolParam> param);
    /// Whether the interface's active tool is this one.
    bool isActive() const;
    /// Asks the interface for the manager tool (not forced, no parameters).
    void switchToManagerTool();

    /// The interface that keeps the tool, and the same as the tool switch it asks.
    void setInterface(Interface* ui, ToolHost* host)
    {
        mpInterface = ui;
        mpHost = host;
    }
    Interface* getInterface() const { return mpInterface; }

protected:
    virtual void onActivate(int forced) { (void)forced; }
    virtual void onDeactivate() {}
    /// The activation's parameter, or null; only inside onActivate.
    ActivateToolParam* getActivateParam() const { return mpActivateParam; }
    /// The deactivation's parameter, or null; only inside onDeactivate.
    DeactivateToolParam* getDeactivateParam() const { return mpDeactivateParam; }

private:
    Interface* mpInterface = nullptr;                 ///< the owner; null until registered
    ToolHost* mpHost = nullptr;                       ///< the owner as the tool switch; null until registered
    ActivateToolParam* mpActivateParam = nullptr;     ///< during onActivate only
    DeactivateToolParam* mpDeactivateParam = nullptr; ///< during onDeactivate only
};

} // namespace Game
