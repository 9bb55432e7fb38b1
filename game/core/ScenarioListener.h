#pragma once

namespace Game
{
class ScenarioGoal;

/// The running season as the scenario state hands it to its listeners.
struct SeasonInfo
{
    /// 0 spring, 1 summer.
    int season = 0;
    /// 0 in spring; in summer 1 sunny, 2 cloudy, 3 rainy.
    int weather = 0;
};

/** Hears what happens to the running scenario, in the order the scenario
    state registered its listeners. Every operation does nothing unless
    overridden. */
class ScenarioListener
{
public:
    virtual ~ScenarioListener() = default;
    virtual void onSeasonStarted(const SeasonInfo& season) { (void)season; }
    /// After the characters aged.
    virtual void onSeasonEnded(const SeasonInfo& season) { (void)season; }
    /// The farmhouse reached the level.
    virtual void onHouseUpgraded(int level) { (void)level; }
    /// The day entered the phase (2 is meal time, 3 cooking).
    virtual void onDayPhaseChanged(int phase) { (void)phase; }
    /// Every change of the cash; negative for spending.
    virtual void onCashChanged(int delta) { (void)delta; }
    virtual void onRankPointsChanged(int points) { (void)points; }
    virtual void onRankUp() {}
    virtual void onGoalAdded(ScenarioGoal* goal) { (void)goal; }
    virtual void onGoalFinished(ScenarioGoal* goal) { (void)goal; }
    virtual void onGoalProgress(ScenarioGoal* goal) { (void)goal; }
    virtual void onEnvironmentChanged(bool increased) { (void)increased; }
    /// A wild tree was removed.
    virtual void onWildCleared() {}
    virtual void onFastForwardChanged(bool on) { (void)on; }
};

} // namespace Game
