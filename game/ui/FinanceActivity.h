#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Farm;

/** The finance window's view-model: the cash (never below "0"), the
    credit the scenario allows, its interest rate and the interest the
    debt has run up. Owned by its window. Main thread only. */
class FinanceActivity : public VelGui::UIActivity
{
public:
    explicit FinanceActivity(Farm* farm);

    /// The cash grouped by thousands; "0" for none or a debt.
    std::string getCashText() const;
    /// The yearly rate as whole percent: "12%" for 0.125.
    std::string getInterestRateText() const;
    std::string getCreditText() const;
    /// The interest charged at the next summer start.
    std::string getInterestText() const;

private:
    Farm* mpFarm; ///< not owned
};

} // namespace Game
