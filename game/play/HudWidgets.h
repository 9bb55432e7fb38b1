#pragma once

#include <OgrePrerequisites.h>

namespace Game
{
class ScenarioGoal;

/** The "income" widget: short-lived numbers rising at a world position
    when money comes or goes and when rank points are earned. Owned by the
    widget manager; the scenario executor feeds it. Main thread only. */
class IncomeWidget
{
public:
    virtual ~IncomeWidget() = default;

    /// A signed amount of money, negative for a price paid.
    virtual void showMoney(int amount, const Ogre::Vector3& position) = 0;
    /// Rank points earned.
    virtual void showPoints(int points, const Ogre::Vector3& position) = 0;
};

/** The "status" widget: cash, rank and the goals button, which marks a
    new goal. Owned by the widget manager; the scenario executor passes the
    new goals on. Main thread only. */
class StatusWidget
{
public:
    virtual ~StatusWidget() = default;

    virtual void onGoalAdded(ScenarioGoal* goal) = 0;
};

} // namespace Game
