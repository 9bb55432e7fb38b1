#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class Element;
class GuiPlatformOgre;
class Layer;
class OgLayer;
class Widget;
}

namespace Ogre
{
class SceneManager;
}

namespace Game
{
class Input;
class Interface;
class View;

/** Builds the whole in-game user interface on the play state's GUI
    platform: it loads the two game layouts, clones the layers that draw at
    other depths, makes the interface with the game's view, binds every
    window and panel of its table to its layout element, makes the cursor
    and loads the hint map; once the farm exists, it makes the tools.
    Short-lived, one per set-up; what it builds belongs to the play state.

    The table grows with the game's windows: a row names the window's root
    element, the layer it is bound on and how the window is made. A layer
    clone whose element the layouts do not hold yet is skipped with a debug
    line. Main thread only. */
class InterfaceBuilder
{
public:
    /// Below the data folder.
    static const char* const kCursorFile;
    static const char* const kHintMapFile;
    static const char* const kMainLayout;
    static const char* const kWindowsLayout;

    /// Draw priorities of the layers.
    static const int kMainPriority = 10;
    static const int kGoalsPriority = 15;
    static const int kTalkBubblePriority = 23; ///< the first; each next one 3 above
    static const int kWindowsPriority = 40;
    static const int kTutorialPriority = 50;
    /// The tutorial's while a modal window is up: its texts too draw under the main layer's pictures.
    static const int kTutorialUnderModalPriority = 4;
    static const int kNewLayerPriority = 60;
    static const int kHintPriority = 70;
    /// The cursor draws above everything.
    static const int kCursorPriority = 80;

    /// Where a window of the table is bound.
    enum LayerKind
    {
        LK_MAIN = 0,
        LK_GOALS = 1,
        LK_WINDOWS = 2,
        LK_NEWLAYER = 3,
    };

    /// One row of the table of windows: its root element, its layer and its maker.
    struct WidgetRow
    {
        const char* rootElement;
        LayerKind layer;
        const char* widgetName; ///< what the interface finds it by
        std::function<VelGui::Widget*(Interface&)> make;
    };

    /// The game's windows and panels in registration order; they land here issue by issue.
    static const std::vector<WidgetRow>& widgetRows();

    /// The GUI platform must not be null; the view is made in the scene, the interface listens to the input.
    InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                     int scrollingPercent);

    /** The new interface (the caller owns it) with the game's view, its
        layers, windows and cursor, pointing. A layout, atlas, cursor file
        or hint map that cannot be read throws QOR::Exception naming it; so
        does a missing element of the table ("Element missing: " and the name). */
    std::unique_ptr<Interface> build();
    /// The game's view that build made; the interface owns it.
    View* getView() const { return mpView; }
    /// The interface's tools, registered on the farm it now serves; the manager tool first of all.
    void createTools();

    /// The element of the name anywhere below the layer's root; "Element missing: " and the name when none.
    static VelGui::Element* findElement(VelGui::Layer* layer, const std::string& name);

    VelGui::OgLayer* getMainLayer() const { return mpMainLayer; }
    VelGui::OgLayer* getWindowsLayer() const { return mpWindowsLayer; }

private:
    /// The layout's layer with its animations, priority and batch orders.
    VelGui::OgLayer* loadLayer(const std::string& layout, const std::vector<std::string>& atlases, int priority,
                               const std::vector<int>& batchOrders);
    /// A clone of the layer's element of the name at the priority; null, with a debug line, while the layouts lack it.
    VelGui::OgLayer* cloneLayer(VelGui::OgLayer* source, const std::string& name, int priority,
                                const std::vector<int>& batchOrders);
    /// The table's windows of the main layers, with the main layer's two bubbles at their place, or of the windows' layers.
    void bindWidgets(bool windows);
    /// The main layer's two hint bubbles.
    void bindMainBubbles();
    /// The five talk bubbles, each on a clone of its own, into the interface's pool and the widget manager.
    /// The tutorial's text bubble and acknowledgement on their layer, and the manager the interface takes.
    void bindTutorial(VelGui::OgLayer* layer);
    void bindTalkBubbles();
    /// The five notices without text and the five with, into the interface's notice manager.
    void bindCriticalNotices();

    VelGui::GuiPlatformOgre* mpGui;
    Ogre::SceneManager* mpSceneManager;
    Input* mpInput;
    int mScrollingPercent;
    Interface* mpInterface = nullptr;          ///< what build made; owned by the caller
    View* mpView = nullptr;                    ///< owned by the interface
    VelGui::OgLayer* mpMainLayer = nullptr;    ///< owned by the GUI platform
    VelGui::OgLayer* mpGoalsLayer = nullptr;   ///< or null
    VelGui::OgLayer* mpWindowsLayer = nullptr; ///< owned by the GUI platform
    VelGui::OgLayer* mpNewLayer = nullptr;     ///< or null
};

} // namespace Game
