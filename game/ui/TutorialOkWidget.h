#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{

/// "l" for a non-zero side (the left-side elements), "r" for zero.
const char* tutorialSide(int side);
/// The element of the name in the root's layer; a layout without it throws QOR::Exception "Element missing: <name>".
VelGui::Element* requireTutorialElement(const VelGui::Element* root, const std::string& name);
/** One frame of a tutorial widget: while the element is visible its layer is
    drawn anew; a running timer counts down by dt and, run out, hides the
    widget with notification. */
void runTutorialTimer(VelGui::Widget& widget, VelGui::Element* drawn, float& timer, float dt);

/** The tutorial's short acknowledgement of a task done: a mark that shows
    for a moment and hides by itself, which moves the lesson on. States:
    hidden; shown (counting down). Bound by the interface builder to
    "tut_ln" (the left side) or "tut_rn"; owned by the widget manager. Main
    thread only. */
class TutorialOkWidget : public VelGui::Widget
{
public:
    /// Non-zero side: the left-side elements ("l"), zero: the right-side ones ("r").
    explicit TutorialOkWidget(int side) : mSide(side) {}

    std::string getName() const override { return "tutorial_ok"; }
    void onCreate() override;

    /// Seconds until the mark hides by itself; 0 never.
    void setTimer(float seconds) { mTimer = seconds; }
    float getTimer() const { return mTimer; }
    /// Keeps the mark drawn and counts the timer down.
    void update(float dt);

    VelGui::Element* getMarker() const { return mpMarker; }

private:
    int mSide;
    VelGui::Element* mpMarker = nullptr; ///< "tut_<s>n", not owned
    float mTimer = 0.0f;                 ///< seconds left; 0 when untimed
};

} // namespace Game
