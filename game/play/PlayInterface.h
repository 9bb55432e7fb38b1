#pragma once

#include "game/work/PickableRegistry.h"

#include <OgrePrerequisites.h>

#include <string>

namespace VelGui
{
class WidgetManager;
}

namespace Game
{
class ActivateToolParam;
class DeactivateToolParam;
class Farm;
class IncomeWidget;
class PlayManagerTool;
class OnlineRequests;
class PortraitManager;
class StatusWidget;
class TalkBubbles;
class TutorialWidgetsManager;
class UIActivityFactory;
class Worker;

/** The in-game interface as the scenario play reaches it: picking (the
    farm's managers register what the mouse can pick), the cursor, whether
    a window is up, the critical notices over the farm, the tutorial's
    widgets, and the farm it serves; the windows, widgets, portraits and
    tools the scenario executor drives, and the request to leave play.
    What the interface has not got (a GUI-less game, a part not made) is
    answered with null, and the executor does without it. The play state builds it and gives it to the farm builder and
    the scenario state. Main thread only. */
class PlayInterface : public PickableRegistry
{
public:
    virtual ~PlayInterface() = default;

    /// The farm the interface serves from now on (its windows' view-models read it); null as the farm goes.
    virtual void setFarm(Farm* farm) = 0;
    virtual void showCursor() = 0;
    /// Whether the window of that name is open and visible.
    virtual bool isWindowVisible(const std::string& name) const = 0;
    /// A critical notice with the picture (and the text, when not empty) over the world position.
    virtual void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture,
                                    const std::string& text) = 0;
    /// The widgets the tutorial shows its lessons with; not owned.
    virtual TutorialWidgetsManager* getTutorialWidgetsManager() = 0;

    // What the scenario executor drives; each may be null.
    /// The GUI's widget manager, whose window events the executor hears.
    virtual VelGui::WidgetManager* getWidgetManager() = 0;
    /// Whether a modal window is up.
    virtual bool isModalWindowOpen() const = 0;
    virtual PortraitManager* getPortraitManager() = 0;
    virtual UIActivityFactory* getUIActivityFactory() = 0;
    /// The registered manager tool.
    virtual PlayManagerTool* getManagerTool() = 0;
    /// The "income" widget.
    virtual IncomeWidget* getIncomeWidget() = 0;
    /// The "status" widget.
    virtual StatusWidget* getStatusWidget() = 0;
    virtual OnlineRequests* getOnlineRequests() = 0;

    // Tools
    /// The type of the active tool (ToolModeType), TM_NULL when none.
    virtual int getActiveToolType() const = 0;
    /** Switches to the tool of the type (ToolModeType) with the argument;
        the parameters (may be null) pass into the tools' keeping. */
    virtual void setToolMode(int type, int argument, ActivateToolParam* activate, DeactivateToolParam* deactivate) = 0;

    // Season clean-up
    /// Lets go of every world-anchored GUI element.
    virtual void clearWorldGuiRegistry() = 0;
    /// Hides every talk bubble at once.
    virtual void hideTalkBubbles() = 0;
    /// The bubbles the workers talk in; null where there are none.
    virtual TalkBubbles* getTalkBubbles() { return nullptr; }
    /// Closes every open info window (characters, animals, goals, finance, jobs, rank, contents, the worker panel).
    virtual void closeInfoWindows() = 0;
    /// Forgets the hovered entity, leaving its highlight and the hints alone.
    virtual void clearHoveredEntity() = 0;
    /// The worker is taken out of the player's hands: no longer hovered nor selected.
    virtual void forgetWorker(Worker* worker) = 0;

    /// Asks the play state to leave: 1 back to the main menu, 2 restart the scenario.
    virtual void requestExit(int request) = 0;
};

} // namespace Game
