#pragma once

#include "gui/Widget.h"

namespace Game
{
class Button;

/** The "dialog" window: a message with OK, or a question with yes and no,
    whose answer goes to the listener of its `DialogActivity`. A click
    closes the window first and only then tells the listener, who may open
    the next dialog at once. Owned by the widget manager. Main thread only. */
class DialogWidget : public VelGui::Widget
{
public:
    std::string getName() const override { return "dialog"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    Button* mpYes = nullptr;           ///< tag 0
    Button* mpNo = nullptr;            ///< tag 1
    Button* mpOk = nullptr;            ///< tag 2
    VelGui::Element* mpText = nullptr; ///< the message or question
};

} // namespace Game
