#pragma once

#include "game/play/DialogListener.h"
#include "game/ui/MenuWidget.h"

namespace Game
{
class Button;
class Slider;

/** "sandbox": the choices of a custom farm: scene and house pictures with
    their rank locks, cash, length, family, labourers and difficulty. */
class MenuSandboxWidget : public MenuWidget
{
public:
    std::string getName() const override { return "sandbox"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

    /// Draws the choices and enables the side bar's start while nothing is locked.
    void refresh();

private:
    Slider* mpCash = nullptr;
    Slider* mpTime = nullptr;
    Slider* mpFamily = nullptr;
    Slider* mpLabour = nullptr;
    Slider* mpDifficulty = nullptr;
};

/** "side_sandbox": starts the custom farm (after a question when another
    scenario is under way) or goes back. */
class MenuSandboxSideWidget : public MenuWidget, public DialogListener
{
public:
    std::string getName() const override { return "side_sandbox"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;
    void onDialogResult(int result) override;

    void setStartEnabled(bool enabled);

private:
    Button* mpStart = nullptr;
};

/** "options": the settings the player may change, written only when
    accepted. */
class MenuOptionsWidget : public MenuWidget
{
public:
    std::string getName() const override { return "options"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;

    void refresh();

private:
    Slider* mpSliders[8] = {}; ///< by tag
};

/** "side_options": accept or back; an accepted change that needs a new
    start says so first. */
class MenuOptionsSideWidget : public MenuWidget, public DialogListener
{
public:
    std::string getName() const override { return "side_options"; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onDialogResult(int result) override;
};

} // namespace Game
