#pragma once

#include "gui/Widget.h"

#include <utility>

namespace Game
{
class Building;
class Farm;

/** The house window's view-model: the beds and cook places the house has
    and the next level would bring, the next level's price, whether the
    upgrade may start and the upgrade itself. At the top level the next
    level's figures are the current level's and the price is 0. The
    window is modal and time stands still while it is open, so it checks
    the cash before it offers the upgrade; the upgrade itself only asserts
    that it may start. Owned by its window. Main thread only. */
class HomeActivity : public VelGui::UIActivity
{
public:
    /// Over the farm and its farmhouse; asserts "mpFarm" and "mpBuilding".
    explicit HomeActivity(Farm* farm);

    /// No upgrade is running or waiting for builders and the house is below its top level.
    bool isUpgradeAvailable() const;
    int getNextLevel() const;
    bool isMaxLevel() const;
    bool isUpgrading() const;
    int getBeds() const;
    int getCookCapacity() const;
    /// The family and servants, who need the beds.
    int getResidentCount() const;
    /// The next level's price; 0 at the top level.
    int getUpgradePrice() const;
    /// The cash covers the price (at the top level: the cash is not negative).
    bool canAffordUpgrade() const;
    /// People the next level houses (the current level's at the top).
    int getNextLevelBeds() const;
    /// Cook places of the next level (the current level's at the top).
    int getNextLevelValue() const;
    /// Pays the price as an investment and starts the upgrade; asserts "isUpgradeAvailable()".
    void upgrade();

private:
    /// The house-upgrade row of the next level, or of this one at the top.
    const std::pair<int, int>& nextLevelRow() const;

    Farm* mpFarm;         ///< not owned
    Building* mpBuilding; ///< the farm's farmhouse; not owned
};

} // namespace Game
