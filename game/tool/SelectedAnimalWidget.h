#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Animal;
class ManagerTool;

/** The selected animal's panel of the manager tool ("tool_manager_animal"
    on "con_anim"): its picture, name, grade in three stars and sex;
    buttons to move it with the animal mover, to its window, to sell it and
    to drop the selection. It reads and commands the manager tool, its
    activity. Made by the interface builder, owned by the widget manager.
    Main thread only. */
class SelectedAnimalWidget : public VelGui::Widget
{
public:
    enum Tag
    {
        T_MOVE = 0,
        T_DETAILS = 1,
        T_SELL = 2,
        T_CLOSE = 3,
    };

    static const char* const kName; ///< "tool_manager_animal"

    /** Whether the animal may be sold now: not while a worker is at its
        work (its work in progress) nor while it is held (locked). */
    static bool canSell(const Animal& animal);

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    int getGradeShown() const { return mGrade; }

private:
    ManagerTool* tool() const;
    VelGui::Element* element(const std::string& name) const;
    void sell();

    int mGrade = -1; ///< the grade shown, 0..6
};

} // namespace Game
