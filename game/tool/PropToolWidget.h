#pragma once

#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class Element;
}

namespace Game
{
class PropTool;

/** The prop tool's panel ("tool_prop" on "pnl_propmode2"): a plate at the
    bottom of the screen with the name of the prop in hand and the line that
    says how to put it down. It reads the prop tool, its activity, and keeps
    nothing of its own. Made by the interface builder, owned by the widget
    manager. Main thread only. */
class PropToolWidget : public VelGui::Widget
{
public:
    /// The frame, the plate and the name box, shown while the panel is open.
    static const char* const kPanes[3];

    std::string getName() const override;
    void onCreate() override;
    /// The name of the prop in hand, the info windows closed, the panes shown.
    void onOpen() override;
    void onClose() override;

private:
    PropTool* tool() const;
    VelGui::Element* element(const std::string& name) const;
};

} // namespace Game
