#pragma once

#include <string>
#include <vector>

namespace Game
{
class Farm;

/** The player's profile as the scenario play uses it: the rank and rank
    points that the farm's work earns, and the progress record of the
    scenario being played. The profile (Profile.h) implements it and the
    profile database keeps it; the scenario state and its goals see only
    this face. Main thread only, except saveFarm and isSaving, which the
    year-end save runs on its own thread while the farm stands still. */
class ProfileServices
{
public:
    virtual ~ProfileServices() = default;

    virtual int getRank() const = 0;
    virtual void setRank(int rank) = 0;
    virtual int getRankPoints() const = 0;
    virtual void setRankPoints(int points) = 0;
    /// Whether a scenario is being played (always so in play).
    virtual bool hasCurrentScenario() const = 0;
    /// The progress record of the current scenario says it was completed.
    virtual bool isCurrentScenarioCompleted() const = 0;
    /// The progress record of the current scenario says its trophy was won.
    virtual bool hasCurrentScenarioTrophy() const = 0;
    /// Records the current scenario as finished; keepSave keeps the saved farm.
    virtual void finishScenario(Farm* farm, bool keepSave) = 0;
    /// Drops the current scenario's saved farm: the next play starts it afresh.
    virtual void dropRecentSave() = 0;
    /// The tutorial lessons the player has finished, on any farm, in the order finished.
    virtual const std::vector<std::string>& getHintTutorials() const = 0;
    /// Records a finished lesson; a lesson recorded already stays listed once.
    virtual void addHintTutorial(const std::string& name) = 0;

    // The year-end save
    /** Raises the saving flag; called on the main thread before the save's
        thread starts, so that nobody sees a save that has not begun as done. */
    virtual void markSaving() = 0;
    /// Whether a farm save is under way.
    virtual bool isSaving() const = 0;
    /** Stores the farm's save as the current scenario's saved farm. Failures
        are logged and answered with false; the saving flag is clear
        afterwards however it ends. */
    virtual bool saveFarm(const Farm& farm) = 0;
};

} // namespace Game
