#pragma once

#include "game/core/ScenarioListener.h"

namespace Game
{

/** The running scenario as the farmhouse and its kitchen see it: its
    clock, the people to feed, the house level, the day phase and the cash.
    The scenario state implements it.
    Main thread only. */
class HouseScenario
{
public:
    virtual ~HouseScenario() = default;

    /// Seconds of scenario time in the running season.
    virtual float getClock() const = 0;
    /// Scenario seconds to the scaled units of the rules.
    static constexpr float kClockScale = 0.02f;
    /// The clock in the scaled units of the rules.
    float getScaledClock() const { return getClock() * kClockScale; }
    /// The people to feed today: grown up and not away.
    virtual int countDiners() const = 0;
    /// Stores the level with its capacity and tells the listeners.
    virtual void setHouseLevel(int level) = 0;
    /// Stores the phase and tells the listeners.
    virtual void setDayPhase(int phase) = 0;
    /// Cash falls by the amount, recorded under the statistics category.
    virtual void spendCash(int amount, int category) = 0;
    virtual void addScenarioListener(ScenarioListener* listener) = 0;
    virtual void removeScenarioListener(ScenarioListener* listener) = 0;
};

} // namespace Game
