#pragma once

#include "game/core/Animable.h"
#include "game/core/ScenarioListener.h"
#include "game/ui/InfoWindows.h"
#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class Element;
class PictureElement;
}

namespace Game
{
class Button;
class CookIndicatorActivity;

/** The kitchen indicator "tool_ind_cook" of the manager tool: while a meal
    is prepared or cooks it shows the food, what the kitchen does and the
    time left, and its progress bar while the meal cooks by itself; a click
    opens the cooking window. The texts are refreshed once per loop of the
    button's idle animation.

    States: hidden outside the meal's phase (day phase 3); shown with the
    preparation's texts; shown with the cooking layout (brought back by the
    next frame after the texts saw the cooking begin). Made by the interface
    builder, owned by the widget manager; opened by the manager tool with a
    view-model of its own. Main thread only. */
class KitchenIndicatorWidget : public VelGui::Widget, public Animable, public ScenarioListener
{
public:
    /// The day phase in which the meal is prepared and cooked.
    static constexpr int kMealPhase = 3;
    /// The frame of the idle animation, counted from its first, past which a loop counts as begun.
    static constexpr float kIdleLoopFrame = 15.0f;
    static constexpr int kButtonTag = 0;

    KitchenIndicatorWidget() : mFrames(this) {}

    std::string getName() const override { return "tool_ind_cook"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;

    void onDayPhaseChanged(int phase) override;
    void update(float dt) override;

    int getLastPhase() const { return mLastPhase; }

private:
    CookIndicatorActivity* activity() const;
    /// The meal's layout: the root shown anew, the effect and the bar when the meal cooks after its preparation.
    void showMeal();
    void refreshTexts();

    FrameRegistration mFrames;
    Button* mpButton = nullptr;
    VelGui::PictureElement* mpFood = nullptr; ///< "btn_indcook_food"
    VelGui::Element* mpPhaseText = nullptr;   ///< "btn_indcook_txt1"
    VelGui::Element* mpTimeText = nullptr;    ///< "btn_indcook_txt2"
    VelGui::Element* mpEffect = nullptr;      ///< "btn_indcook_eff"
    VelGui::Element* mpProgress = nullptr;    ///< "btn_indcook_pro"
    int mLastPhase = 1;
    bool mCookingShown = false; ///< the texts saw the meal cooking
    bool mIdleFrame = false;    ///< the idle animation passed its middle in this loop
    bool mListening = false;    ///< in the scenario's listeners
};

} // namespace Game
