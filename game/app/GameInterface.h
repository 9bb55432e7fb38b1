#pragma once

#include "game/play/Interface.h"

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <vector>

namespace VelGui
{
class Cursor;
class GuiPlatformOgre;
}

namespace Game
{
class ActiveEntity;
class Input;
class ManagerViewMode;
class View;

/** The in-game interface of a running scenario, as far as it is built yet:
    the registry of what the mouse can pick, the cursor, the camera's View
    with the strategy camera (arrow keys and the window edges scroll, the
    wheel zooms, the middle button drags), the farm it serves, the tool mode
    value and the exit request the play state reads after every frame.
    Windows, widgets, portraits, tools and the tutorial's widgets are not
    made: the queries about them answer false or null.

    Made by the interface builder on the play state's GUI platform and
    owned by the play state; owns the View, its strategy camera mode and
    the cursor. While active it listens to the input service's keyboard
    and mouse. Main thread only. */
class GameInterface : public Interface, public OIS::KeyListener, public OIS::MouseListener
{
public:
    /// Exit requests the play state reads.
    enum ExitRequest
    {
        ER_NONE = 0,
        ER_MAIN_MENU = 1,
        ER_RESTART = 2,
    };

    /** The View's nodes are made in the scene manager; the input service
        is listened to while active (it may be null where there is none).
        The user's scrolling setting (100 = normal) sets the camera's speed. */
    GameInterface(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input, int scrollingPercent);
    ~GameInterface() override;
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    /// Takes the cursor; only once.
    void setCursor(std::unique_ptr<VelGui::Cursor> cursor);
    VelGui::Cursor* getCursor() const { return mpCursor.get(); }
    View& getView() const { return *mpView; }
    ManagerViewMode& getStrategyCamera() const { return *mpStrategyCamera; }

    /** On: listens to the keyboard and the mouse and starts the strategy
        camera over the middle of the farm's camera limits (the manager
        tool, still to come, puts it at the scenario's start view); off:
        stops listening. The hover is forgotten either way. */
    void setActive(bool on);
    bool isActive() const { return mActive; }
    /// The camera (scrolling, zoom, glides), then the cursor's ray, then the GUI platform.
    void update(float dt);
    /// Lets go of what the interface's windows keep of the farm; the play state calls it when it leaves.
    void releaseFarmActivities();

    int getExitRequest() const { return mExitRequest; }
    void setExitRequest(int request) { mExitRequest = request; }

    Farm* getFarm() const { return mpFarm; }
    ActiveEntity* getHovered() const { return mpHovered; }
    /// The entities registered for picking in the layer, in registration order.
    const std::vector<ActiveEntity*>& getPickables(int layer) const;

    // Interface
    void setFarm(Farm* farm) override;
    void showCursor() override;
    bool isWindowVisible(const std::string& name) const override;
    void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture,
                            const std::string& text) override;
    TutorialWidgetsManager* getTutorialWidgetsManager() override;
    /// The GUI platform's widget manager.
    VelGui::WidgetManager* getWidgetManager() override;
    bool isModalWindowOpen() const override;
    PortraitManager* getPortraitManager() override;
    UIActivityFactory* getUIActivityFactory() override;
    ManagerTool* getManagerTool() override;
    IncomeWidget* getIncomeWidget() override;
    StatusWidget* getStatusWidget() override;
    OnlineRequests* getOnlineRequests() override;
    int getActiveToolType() const override { return mToolMode; }
    /// Records the type; no tool is made yet, so the parameters must be null.
    void setToolMode(int type, int argument, ActivateToolParam* activate, DeactivateToolParam* deactivate) override;
    void clearWorldGuiRegistry() override;
    void hideTalkBubbles() override;
    void closeInfoWindows() override;
    void clearHoveredEntity() override;
    void forgetWorker(Worker* worker) override;
    void requestExit(int request) override;

    // PickableRegistry
    void addPickable(ActiveEntity* entity, int layer) override;
    void removePickable(ActiveEntity* entity) override;
    void notifyWorkplaceRemoved(Workplace* workplace) override;
    void clearHover(ActiveEntity* entity) override;
    void notifyPropRemoved(Prop* prop) override;
    Worker* getSelectedWorker() const override;
    void deselectWorker() override;

    // Input
    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;

    /// The wheel's zoom per notch (120 units), as a fraction of the zoom path.
    static const float kZoomPerWheelNotch;

private:
    /// Forgets the hovered entity, its highlight switched off.
    void resetHover();
    /// The scroll direction of the arrow keys held down.
    void updateKeyScroll();

    VelGui::GuiPlatformOgre* mpGui;                   ///< not owned
    Input* mpInput;                                   ///< not owned; may be null
    std::unique_ptr<View> mpView;                     ///< the game's camera
    std::unique_ptr<ManagerViewMode> mpStrategyCamera; ///< the View's mode while play runs
    std::unique_ptr<VelGui::Cursor> mpCursor;         ///< or null before setCursor
    Farm* mpFarm = nullptr;                           ///< not owned
    std::map<int, std::vector<ActiveEntity*>> mPickables; ///< by pick layer, each in registration order
    ActiveEntity* mpHovered = nullptr;                ///< the highlighted entity under the mouse, or null
    bool mActive = false;                             ///< listening to the input
    bool mKeyScroll[4] = {false, false, false, false}; ///< left, right, up, down held
    int mExitRequest = ER_NONE;
    int mToolMode = 0;                                ///< the active tool's type
};

/** Builds the in-game interface on the play state's GUI platform: the
    interface with its cursor now, its tools once the farm exists. Short-lived,
    one per set-up. */
class InterfaceBuilder
{
public:
    static const char* const kCursorFile; ///< below the data folder

    /// The GUI platform must not be null; the interface is made for the scene and listens to the input.
    InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                     int scrollingPercent);

    /** The new interface (the caller owns it) with the cursor on a layer of
        its own, pointing. A cursor file that cannot be read throws
        QOR::Exception naming it. */
    std::unique_ptr<GameInterface> build();
    /// The interface's tools, on the farm it now serves; the strategy camera keeps inside the farm's camera limits.
    void createTools();

private:
    VelGui::GuiPlatformOgre* mpGui;
    Ogre::SceneManager* mpSceneManager;
    Input* mpInput;
    int mScrollingPercent;
    GameInterface* mpInterface = nullptr; ///< what build made; owned by the caller
};

} // namespace Game
