#pragma once

#include "game/core/ListenerManager.h"
#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class OgLayer;
}

namespace Game
{
class TutorialHintWidget;
class TutorialOkWidget;

/// Hears the tutorial's widgets: the text was closed, the acknowledgement has run out.
class TutorialWidgetsListener
{
public:
    virtual void onTutorialClosed() = 0;
    virtual void onTutorialNext() = 0;

protected:
    ~TutorialWidgetsListener() = default;
};

/** What the tutorial shows, and what it hears back: shows a task's texts in
    the text bubble, shows the acknowledgement when a task is done, and
    tells its listeners (the farm's tutorial) when the text was closed,
    collapsed or timed out, and when the acknowledgement has run out. A
    modal window collapses the open bubble; a task that comes while one is
    up shows collapsed and opens when the last modal window goes. While a
    modal window is up, the widgets' layer may draw under the windows.

    Made by the interface builder over the two widgets, which the widget
    manager owns; owned by the interface, which forwards it the frames and,
    while a modal window is up, the mouse. Main thread only. */
class TutorialWidgetsManager : public ListenerManager<TutorialWidgetsListener>,
                               public VelGui::WidgetListener,
                               public VelGui::WidgetEventListener
{
public:
    /// How long a timed task's text stays before it closes by itself.
    static constexpr float kTimedTextSeconds = 25.0f;
    /// How long the acknowledgement shows before the lesson moves on.
    static constexpr float kOkSeconds = 1.5f;

    /// Over both widgets (asserted) and the manager that owns them; hears both and the manager's windows.
    TutorialWidgetsManager(TutorialHintWidget* text, TutorialOkWidget* ok, VelGui::WidgetManager* widgets);
    ~TutorialWidgetsManager();
    TutorialWidgetsManager(const TutorialWidgetsManager&) = delete;
    TutorialWidgetsManager& operator=(const TutorialWidgetsManager&) = delete;

    /** Shows a task: the caption and text keys below "tutorial/caption/" and
        "tutorial/text/" (an empty key shows nothing), a timed task closes
        itself after a while, and the button reads "next" or "close". Whatever
        was shown goes first without a word to the listeners. */
    void showTask(const std::string& captionKey, const std::string& textKey, bool timed, bool next);
    /// Shows the acknowledgement; what was shown goes first, told to the listeners.
    void showOk();
    /// Hides the text, when shown, telling the listeners when notify is set.
    void hideText(bool notify);
    /// Hides the text and the acknowledgement, when shown, without a word to the listeners: the season ends.
    void hideAll();
    void update(float dt);
    /// The mouse's position, for the text bubble while it is shown.
    void onMouseMoved(float x, float y);

    /** While a modal window is up the widgets' layer draws at this priority, under every window (its texts
        included), and back at its own once the last modal window goes: the collapsed bubble stays clear of
        the window that waits for the player. Called while no modal window is up; without a call the layer
        keeps its priority. */
    void drawUnderModalWindows(int priority);

    void onWidgetHidden(VelGui::Widget* widget) override;
    void onModalBegin() override;
    void onModalEnd() override;

    TutorialHintWidget* getTextWidget() const { return mpTutorialWidgetLeft; }
    TutorialOkWidget* getOkWidget() const { return mpTutorialOkWidgetLeft; }

private:
    /// The layer both widgets lie on.
    VelGui::OgLayer* layer() const;

    TutorialHintWidget* mpTutorialWidgetLeft; ///< not owned
    TutorialOkWidget* mpTutorialOkWidgetLeft; ///< not owned
    VelGui::WidgetManager* mpWidgets;         ///< not owned; may be null
    int mOwnPriority = 0;                     ///< the layer's priority while no modal window is up
    int mUnderModalPriority = 0;              ///< the layer's priority while one is
    bool mDrawsUnderModal = false;            ///< whether the layer changes priority at all
};

} // namespace Game
