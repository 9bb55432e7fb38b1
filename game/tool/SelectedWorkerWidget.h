#pragma once

#include "game/core/Animable.h"
#include "game/ui/HintProviders.h"
#include "game/ui/InfoWindows.h"
#include "gui/Widget.h"

#include <string>

namespace Game
{
class ManagerTool;

/** The selected worker's panel of the manager tool ("tool_manager_worker"
    on "con_char"): his portrait, name, the labourer's mark, fatigue and
    hunger in three icons each and his morale with its effects in a hint;
    buttons to his window, to drop the selection and to glide the camera to
    him. It reads and commands the manager tool, its activity, and follows
    the worker every frame while it is open. Made by the interface builder,
    owned by the widget manager; owns the morale hint. Main thread only. */
class SelectedWorkerWidget : public VelGui::Widget, public Animable
{
public:
    enum Tag
    {
        T_DETAILS = 0,
        T_CLOSE = 1,
        T_CENTER = 2,
    };

    static const char* const kName; ///< "tool_manager_worker"
    /// The morale pictures run from 0 to this; a morale m shows picture m + 6, kept inside.
    static constexpr int kMoraleSteps = 12;

    /// The morale's picture: "interface_icon_morale_" with m + 6 kept to 0..12.
    static std::string moralePicture(int morale);

    ~SelectedWorkerWidget() override;

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onControlEnter(VelGui::Control* control) override;
    void onControlLeave(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    // Animable
    void update(float dt) override;

private:
    ManagerTool* tool() const;
    VelGui::Element* element(const std::string& name) const;
    /// Everything the panel shows, from the worker as he is now.
    void refresh();
    /// The worker's portrait once it is drawn; the picture stays empty until then.
    void showPortrait(const std::string& key);

    EffectsHint mEffectsHint;        ///< what lifts or lowers his morale
    int mFatigue = -1;               ///< the fatigue shown, 0..6
    int mHunger = -1;                ///< the hunger shown, 0..6
    FrameRegistration mFrames{this}; ///< on the gameplay hub's per-frame list while open
};

} // namespace Game
