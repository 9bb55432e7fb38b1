#pragma once

#include "game/core/ListenerManager.h"
#include "game/play/PlayInterface.h"
#include "game/ui/ToolHost.h"
#include "game/ui/WindowHost.h"

#include <OgreRay.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>
#include <ois/OISMultiTouch.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class Cursor;
class Element;
class GuiPlatform;
class HintProvider;
class Widget;
}

namespace Game
{
class ActiveEntity;
class ContentTypeInfo;
class CriticalNoticeManager;
class Input;
class InterfaceView;
class InterfaceViewpoint;
class PortraitRenderer;
class ScenarioState;
class TalkBubblePool;
class ToolMode;
class UIActivityFactoryImpl;
class WorldGuiRegistry;

/// Hears every tool switch of the in-game interface: the tutorial does.
class InterfaceListener
{
public:
    /// The tool of the type (a ToolModeType value) is now the active one.
    virtual void onToolModeActivated(int type) = 0;

protected:
    ~InterfaceListener() = default;
};

/** The root of the in-game user interface while a scenario is played. It
    routes every key, mouse and touch event of the input service to the
    GUI's widget manager and to the active tool; keeps the player's tools by
    type (owned) and switches the active one; keeps what the mouse can pick
    by pick layer, and every frame casts the mouse ray, highlights the
    entity under it and asks for its hint; finds windows by name; and
    carries one request of the windows to the play state: back to the main
    menu, or restart.

    Built by the interface builder on the play state's GUI platform and
    owned by the play state; owns the cursor, the camera's view, the tools
    and the window factory. Active (listening to the input service) between
    setActive(true) and setActive(false); a tool must be active first.
    Windows the interface looks up by name that do not exist (yet) are
    skipped with a debug line. Main thread only. */
class Interface : public PlayInterface,
                  public ToolHost,
                  public WindowHost,
                  public OIS::KeyListener,
                  public OIS::MouseListener,
                  public ListenerManager<InterfaceListener>,
                  public OIS::MultiTouchListener
{
public:
    /// Exit requests the play state reads.
    enum ExitRequest
    {
        ER_NONE = 0,
        ER_MAIN_MENU = 1,
        ER_RESTART = 2,
    };

    /// Pick layers: lower layers are tested first.
    static const int kWorkerPickLayer = 0;
    static const int kPropPickLayer = 10;
    static const int kOtherPickLayer = 20;

    /** On the GUI platform (not owned), owning the game's view; the input
        service (may be null where there is none) is listened to while active. */
    Interface(VelGui::GuiPlatform* gui, std::unique_ptr<InterfaceView> view, Input* input);
    ~Interface() override;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Wiring
    /// Takes the cursor and hands it to the hint manager; only once.
    void setCursor(std::unique_ptr<VelGui::Cursor> cursor);
    VelGui::Cursor* getCursor() const { return mpCursor.get(); }
    InterfaceView& getView() const { return *mpView; }
    /** The camera and pointer as the farm reads them: the farm the interface
        serves lets its rain follow them, and idle workers turn to the camera. */
    InterfaceViewpoint& getViewpoint() const { return *mpViewpoint; }
    /// The GUI elements that follow points of the world.
    WorldGuiRegistry& getWorldGuiRegistry() const { return *mpWorldGui; }
    /// The bubbles the people on the farm talk in.
    TalkBubblePool& getTalkBubblePool() const { return *mpTalkBubbles; }
    /// The warnings over the contents in trouble.
    CriticalNoticeManager& getCriticalNotices() const { return *mpCriticalNotices; }
    /// Takes the tutorial's widgets (owned), which then get the frames and, under a modal window, the mouse.
    void setTutorialWidgetsManager(std::unique_ptr<TutorialWidgetsManager> widgets);
    /// The input service listened to, or null where there is none.
    Input* getInput() const override { return mpInput; }
    /** Takes another factory to open the game's windows in place of the one
        made for the farm (whose view-models are released). */
    void setUIActivityFactory(std::unique_ptr<UIActivityFactory> factory);
    /// The window factory made for the farm; null while no farm is played or another factory was set.
    UIActivityFactoryImpl* getWindows() const { return mpWindows; }
    /** Makes the workers' portraits on the scene, which draws with a render
        system, and loads their portrait set; only once. A missing or broken
        portrait set throws QOR::Exception naming it. */
    void createPortraitManager(Ogre::SceneManager* scene);
    /// The portraits, null until made.
    PortraitRenderer* getPortraitRenderer() const { return mpPortraits.get(); }
    /// The running scenario when the interface serves none of a farm's.
    void setScenarioState(ScenarioState* state) { mpScenarioState = state; }
    /// The running scenario: the farm's (made after the farm meets the interface), else the one set.
    ScenarioState* getScenarioState() const;
    Farm* getFarm() const { return mpFarm; }
    /** Files the tool (owned) under its type and calls its init. A tool
        already filed under that type is deleted (deactivated first when it
        is the active one). */
    void registerTool(std::unique_ptr<ToolMode> tool);
    /** Lets go of what the interface's windows keep of the farm: every
        window still open closes, and the view-models it owns go with it.
        The play state calls it when it leaves, and the farm when it goes. */
    void releaseFarmActivities();

    // Activation
    /** On: listens to the keyboard, the mouse and touch, refreshes the
        cursor and its ray and opens "status"; off: stops listening and
        closes "status". The hover is forgotten either way. */
    void setActive(bool on);
    bool isActive() const { return mActive; }

    // Widgets and GUI state
    /// The widget of the name; an unknown name throws QOR::Exception "Unknown widget: " and the name.
    VelGui::Widget* getWidget(const std::string& name) const;
    /// The widget of the name, or null with a debug line when there is none yet.
    VelGui::Widget* findWidget(const std::string& name) const override;
    /// The element of the name anywhere on the first GUI layer, or null.
    VelGui::Element* findGuiElement(const std::string& name) const;
    /// True while a modal widget is up, or while the mouse is over a visible GUI element.
    bool isMouseOverGui() const;
    VelGui::Element* getHoveredElement() const { return mpHoveredElement; }

    // Tools
    /// The registered tool of the type; an unregistered type fails an assertion.
    ToolMode* getToolMode(int type) const;
    /// Whether a tool of the type is registered.
    bool hasToolMode(int type) const;
    ToolMode* getActiveTool() const override { return mpActiveTool; }
    void setPickMask(int mask) { mPickMask = mask; }
    int getPickMask() const { return mPickMask; }

    // Picking and hover
    /** The first pickable entity the ray meets, layers in ascending order,
        each in registration order; of the entities of a layer that tell how
        deep the hit lies (figures), the nearest. */
    ActiveEntity* pickEntity(const Ogre::Ray& ray) const;
    ActiveEntity* getHoveredEntity() const { return mpHovered; }
    /// The highlight of the hovered entity off, the entity forgotten, its hint cancelled; the next frame picks again.
    void resetHover();
    /// The entities registered in the layer, in registration order.
    const std::vector<ActiveEntity*>& getPickables(int layer) const;
    const Ogre::Ray& getMouseRay() const { return mMouseRay; }

    // Hints
    void showHint(VelGui::HintProvider* hint, int type);
    void hideHint(int type);
    void clearHint();

    /** Once a frame: the view, the world-anchored GUI, the tutorial's widgets, the talk bubbles' remembered lines, the
        cursor's ray, the mouse ray, the hover, the GUI platform, the hints, then the active tool. */
    void update(float dt);

    int getExitRequest() const { return mExitRequest; }
    void setExitRequest(int request) { mExitRequest = request; }

    // PlayInterface
    void setFarm(Farm* farm) override;
    void showCursor() override;
    bool isWindowVisible(const std::string& name) const override;
    void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture,
                            const std::string& text) override;
    TutorialWidgetsManager* getTutorialWidgetsManager() override { return mpTutorialWidgets.get(); }
    VelGui::WidgetManager* getWidgetManager() override;
    bool isModalWindowOpen() const override;
    PortraitManager* getPortraitManager() override;
    UIActivityFactory* getUIActivityFactory() override { return mpFactory.get(); }
    PlayManagerTool* getManagerTool() override;
    IncomeWidget* getIncomeWidget() override;
    StatusWidget* getStatusWidget() override;
    OnlineRequests* getOnlineRequests() override { return mpOnlineRequests; }
    /// The online service's requests of play (a completed scenario's score); not owned, may be null.
    void setOnlineRequests(OnlineRequests* requests) { mpOnlineRequests = requests; }
    int getActiveToolType() const override;
    /** Switches tools: nothing when the active tool is of the type (the
        parameters are deleted); else the active tool is deactivated, the
        talk bubbles hidden and the tool of the type activated (none for
        TM_NULL, the pick mask then 0), the switch logged and the listeners told.
        A type without a registered tool changes nothing but a warning line. */
    void setToolMode(int type, int argument, ActivateToolParam* activate, DeactivateToolParam* deactivate) override;
    /// The talk bubbles and the notices hide at once, then every anchor goes.
    void clearWorldGuiRegistry() override;
    void hideTalkBubbles() override;
    TalkBubbles* getTalkBubbles() override;
    void closeInfoWindows() override;
    /// Closes the widget of the name when it is shown.
    void closeWindow(const std::string& name);
    /** Closes the open rank, goals, finance, job and tile-content windows but
        the one of the name; the worker's and the animal's windows and the
        worker panel stay. */
    void closeOtherInfoWindows(const std::string& keep) override;
    /// Closes the shown info windows that Escape closes (not the worker panel); false when none was shown.
    bool closeEscapableWindows();
    PlayInterface& getPlayInterface() override { return *this; }
    void clearHoveredEntity() override { mpHovered = nullptr; }
    void forgetWorker(Worker* worker) override;
    void requestExit(int request) override { mExitRequest = request; }

    // PickableRegistry
    /// Appends the entity to the layer's list unless it is there already.
    void addPickable(ActiveEntity* entity, int layer) override;
    /// Takes the entity out of every layer (a layer left empty goes); a hovered one is forgotten.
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
    bool touchMoved(const OIS::MultiTouchEvent& arg) override;
    bool touchPressed(const OIS::MultiTouchEvent& arg) override;
    bool touchReleased(const OIS::MultiTouchEvent& arg) override;
    bool touchCancelled(const OIS::MultiTouchEvent& arg) override;

private:
    /// Points the farm's rain and the idle workers at this interface's view, and the farm that goes away from it.
    void connectViewpoint(Farm* farm);
    /// The windows over the farm's people and scenario close, and the factory's view-models go.
    void releaseFactoryActivities();
    /// The mouse-moved steps every mouse and touch motion shares.
    void onMouseMoved(const OIS::MouseState& state);
    /// The interface element under the screen point (0..1) found again; a new one shows its hint and takes the
    /// world's, one gone takes its hint along.
    void pickHoveredElement(const Ogre::Vector2& at);
    /// A button went down at the cursor.
    void onMousePressed(int button);
    /// The hover: the entity under the mouse ray picked, highlighted and told to the tool.
    void updateHover();
    /// Switches the listening to the input service on or off.
    void listen(bool on);
    /// Tells the talk bubbles and the hints which of the HUD's panels are shown, for them to keep clear of.
    void keepBubblesClearOfTheHud();

    VelGui::GuiPlatform* mpGui;                               ///< not owned
    Input* mpInput;                                           ///< not owned; may be null
    std::unique_ptr<VelGui::Cursor> mpCursor;                 ///< null until setCursor
    Farm* mpFarm = nullptr;                                   ///< not owned
    ScenarioState* mpScenarioState = nullptr;                 ///< a running scenario without a farm; not owned
    bool mActive = false;                                     ///< listening to the input
    std::unique_ptr<InterfaceView> mpView;                    ///< the game's camera
    std::unique_ptr<InterfaceViewpoint> mpViewpoint;          ///< the camera and pointer the farm reads
    std::unique_ptr<WorldGuiRegistry> mpWorldGui;             ///< on the view; goes before it
    std::unique_ptr<TalkBubblePool> mpTalkBubbles;            ///< on the registry; the bubbles are the widget manager's
    std::unique_ptr<CriticalNoticeManager> mpCriticalNotices; ///< on the registry; owns the notices
    std::unique_ptr<TutorialWidgetsManager> mpTutorialWidgets; ///< null until set; the widgets are the widget manager's
    Ogre::Ray mMouseRay;                                       ///< from the camera through the cursor, once a frame
    std::map<int, std::unique_ptr<ToolMode>> mToolModes;       ///< by type
    ToolMode* mpActiveTool = nullptr;                          ///< one of mToolModes, or null
    std::map<int, std::vector<ActiveEntity*>> mPickables;      ///< by pick layer, each in registration order; not owned
    ActiveEntity* mpHovered = nullptr;                         ///< the highlighted entity under the mouse, or null
    int mPickMask = 0;                                         ///< ActiveEntity kind bits the active tool picks
    const VelGui::Element* mpHudRoot = nullptr;     ///< the layer root the HUD's panels were found on; not owned
    std::vector<const VelGui::Element*> mHudPanels; ///< the HUD's panels bubbles keep clear of; not owned
    VelGui::Element* mpHoveredElement = nullptr;    ///< the GUI element under the cursor, or null
    Ogre::Vector2 mPointer = Ogre::Vector2::ZERO;   ///< where the pointer last moved to, in screen fractions
    bool mPointerKnown = false;                     ///< whether it has moved at all yet
    std::unique_ptr<UIActivityFactory> mpFactory;   ///< opens the game's windows; null until set
    UIActivityFactoryImpl* mpWindows = nullptr;     ///< mpFactory when made for the farm, else null
    std::unique_ptr<PortraitRenderer> mpPortraits;  ///< null until made
    OnlineRequests* mpOnlineRequests = nullptr;     ///< the online service's requests; not owned
    int mExitRequest = ER_NONE;
};

/// Sells the content items through the interface's scenario: the flower tool's services use it.
void interfaceSellContent(Interface* ui, const ContentTypeInfo* item, int count, bool roundNicely);

} // namespace Game
