#pragma once

#include "game/core/Animable.h"
#include "game/ui/InfoWindows.h"
#include "gui/Widget.h"

namespace VelGui
{
class TextElement;
}

namespace Game
{
class AnimalInfoActivity;

/** The animal window ("animal_info"): the manager tool's selected animal
    with its name, description, how it fares and its price, followed live
    while open; buttons step to the next or previous animal and hand the
    animal to the mover. Shows an AnimalInfoActivity, which it owns while
    open. Made by the interface builder, owned by the widget manager; on
    the gameplay hub's frame list while open. When the selection goes (the
    animal was sold or moved away) the window closes. Main thread only. */
class AnimalDetailInfoWidget : public VelGui::Widget, public Animable
{
public:
    AnimalDetailInfoWidget() : mFrames(this) {}

    std::string getName() const override { return "animal_info"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void update(float dt) override;

    /// Fills the four texts from the activity.
    void refresh();

private:
    AnimalInfoActivity& activity() const;

    FrameRegistration mFrames;
    VelGui::TextElement* mpName = nullptr;
    VelGui::TextElement* mpInfo = nullptr;
    VelGui::TextElement* mpStatus = nullptr;
    VelGui::TextElement* mpPrice = nullptr;
};

} // namespace Game
