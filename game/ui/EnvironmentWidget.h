#pragma once

#include "game/core/ScenarioListener.h"
#include "gui/Widget.h"

namespace VelGui
{
class Element;
class TextElement;
}

namespace Game
{
class FarmCommonActivity;

/** The environment window ("environment"): the farm's morale bonus from
    its flowers and decorations, and what the next level still needs,
    kept up to date while open. Shows an EnvironmentActivity, which it owns
    while open; a scenario listener while open. Made by the interface
    builder, owned by the widget manager. Main thread only. */
class EnvironmentWidget : public VelGui::Widget, public ScenarioListener
{
public:
    ~EnvironmentWidget() override;

    std::string getName() const override { return "environment"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onEnvironmentChanged(bool increased) override;

    /// Fills the window from the activity.
    void refresh();

private:
    FarmCommonActivity& activity() const;

    FarmCommonActivity* mpListenedTo = nullptr; ///< the activity registered with while open
    VelGui::Element* mpBackground = nullptr;    ///< while the bonus can still grow
    VelGui::Element* mpMaxedBackground = nullptr;
    VelGui::TextElement* mpValue = nullptr;
    VelGui::TextElement* mpStatus = nullptr;
    VelGui::TextElement* mpMoreFlowers = nullptr;
    VelGui::TextElement* mpMoreDecorations = nullptr;
};

} // namespace Game
