#pragma once

#include "game/core/Animable.h"
#include "game/ui/InfoWindows.h"
#include "gui/Widget.h"

#include <string>
#include <vector>

namespace VelGui
{
class PictureElement;
class TextElement;
}

namespace Game
{
class CharacterInfoActivity;

/** The character window ("character_info"): the manager tool's selected
    worker with his name, age, role, skills as stars and progress bars,
    attributes with their bonuses and morale, followed live while open, and buttons to
    step to the next or previous worker. Shows a CharacterInfoActivity,
    which it owns while open. Made by the interface builder, owned by the
    widget manager; on the gameplay hub's frame list while open. When the
    selection goes (the worker left the farm) the window closes. Main
    thread only. */
class CharacterInfoWidget : public VelGui::Widget, public Animable
{
public:
    static constexpr int kSkills = 5;
    static constexpr int kStars = 3;
    static constexpr int kAttributes = 3;

    CharacterInfoWidget() : mFrames(this) {}

    std::string getName() const override { return "character_info"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onShown() override;
    void onControlClicked(VelGui::Control* control) override;
    void update(float dt) override;

    /// Fills every element from the activity.
    void refresh();

private:
    CharacterInfoActivity& activity() const;

    FrameRegistration mFrames;
    VelGui::TextElement* mpName = nullptr;
    VelGui::TextElement* mpAge = nullptr;
    VelGui::TextElement* mpRole = nullptr;
    std::vector<std::vector<VelGui::PictureElement*>> mStars; ///< by skill, three each
    std::vector<VelGui::Element*> mSkillBars;                 ///< by skill
    std::vector<VelGui::TextElement*> mValues;                ///< attributes 1..3, then morale
    std::vector<VelGui::TextElement*> mBonuses;               ///< attributes 1..3
};

} // namespace Game
