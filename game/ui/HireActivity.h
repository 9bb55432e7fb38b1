#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Farm;
class Guest;

/** The hire window's view-model over one labourer standing by the sign:
    what kind of labourer he is, his skills, his wage and whether the farm
    can pay it, how many more of his grade wait, and the hire itself. The
    farm owns the guest; the window is modal, so the guest stays while it
    is open. Owned by its window. Main thread only. */
class HireActivity : public VelGui::UIActivity
{
public:
    HireActivity(Farm& farm, Guest& guest);

    /// The guest becomes a worker of the farm, who pays his wage.
    void hire();
    /// "win/hireworker/type/" and the L_ name of the offered skill level, translated.
    std::string getTypeText() const;
    /// The wage, digits grouped by three.
    std::string getWageText() const;
    /// Whether the spendable cash covers the wage.
    bool canAfford() const;
    /// Why the hire is refused ("win/catalog/buy/disabled/money"), or that meals are not included.
    std::string getWageNoteText() const;
    /// "win/hireworker/count" with "$NUM" the labourers of this grade still to come.
    std::string getCountText() const;
    /// The guest's level of the skill (a SkillType, 0 to 4).
    int getSkillLevel(int skill) const;
    int getWage() const;

private:
    Farm& mFarm;   ///< whose scenario pays and whose guest manager keeps the guest
    Guest& mGuest; ///< the offer
};

} // namespace Game
