#pragma once

#include "gui/Widget.h"

#include <vector>

namespace VelGui
{
class Element;
class PictureElement;
class TextElement;
}

namespace Game
{
class FarmCommonActivity;

/** The rank window ("rank"): the player's rank points, the points at which
    the next rank begins and up to four contents the next rank unlocks.
    Shows the HUD's FarmCommonActivity, which it does not own. Made by the
    interface builder, owned by the widget manager. Main thread only. */
class RankWidget : public VelGui::Widget
{
public:
    /// How many unlocked contents the window lists.
    static constexpr int kUnlockRows = 4;

    std::string getName() const override { return "rank"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    /// One listed content: its name, its icon and the details the window keeps hidden.
    struct UnlockRow
    {
        VelGui::TextElement* name = nullptr;
        VelGui::PictureElement* icon = nullptr;
        VelGui::Element* details = nullptr;
    };

    VelGui::TextElement* mpPoints = nullptr;
    VelGui::TextElement* mpNextPoints = nullptr;
    VelGui::Element* mpNextCaption = nullptr;
    std::vector<UnlockRow> mUnlocks;
};

} // namespace Game
