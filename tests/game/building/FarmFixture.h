#pragma once

#include "game/building/HouseScenario.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace WorkTest
{

/** A scenario state that keeps what it is told: a clock the test sets, the
    diners to feed, and every house level, day phase and spending, each
    passed on to the listeners as the real one does. */
class RecordingHouseScenario : public Game::HouseScenario
{
public:
    float getClock() const override { return clock; }
    int countDiners() const override { return diners; }
    void setHouseLevel(int level) override
    {
        houseLevels.push_back(level);
        for (Game::ScenarioListener* listener : copyListeners())
            listener->onHouseUpgraded(level);
    }
    void setDayPhase(int phase) override
    {
        dayPhases.push_back(phase);
        for (Game::ScenarioListener* listener : copyListeners())
            listener->onDayPhaseChanged(phase);
    }
    void spendCash(int amount, int category) override
    {
        cash -= amount;
        spendings.emplace_back(amount, category);
    }
    void addScenarioListener(Game::ScenarioListener* listener) override { listeners.push_back(listener); }
    void removeScenarioListener(Game::ScenarioListener* listener) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

    float clock = 0.0f;
    int diners = 0;
    int cash = 10000;
    std::vector<int> houseLevels;
    std::vector<int> dayPhases;
    std::vector<std::pair<int, int>> spendings; ///< amount, category
    std::vector<Game::ScenarioListener*> listeners;

private:
    std::vector<Game::ScenarioListener*> copyListeners() const { return listeners; }
};

} // namespace WorkTest
