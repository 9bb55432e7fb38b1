#pragma once

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{
class CharacterTraits;
class Guest;

/** A timed event of the running season: a sound to start, play or stop,
    the guests leaving or the night falling. Owned by the scenario state,
    which hands it to the executor at the first step past its time. */
struct ScenarioEvent
{
    std::string sound; ///< the sound's name, empty for events without one
    float time = 0.0f; ///< scenario clock seconds
    int type = 0;      ///< 1 loop in, 2 play once, 3 fade out, 4 guests leave, 5 night
    bool fired = false;
};

/** Carries out what the scenario state decides: workers, portraits and the
    well, the end-of-year, failure and completion windows, floating money,
    scenario events, guests for hire and the season fades. The state knows
    it only through this interface; the executor of a running play sets
    itself on the state and clears itself again when it goes away.
    Main thread only. */
class ScenarioExecutor
{
public:
    virtual ~ScenarioExecutor() = default;
    virtual void refreshWell() = 0;
    virtual void addWorkerFor(CharacterTraits* traits) = 0;
    virtual void rebuildPortraits() = 0;
    virtual void refreshPortraits() = 0;
    virtual void showEndOfYear() = 0;
    virtual void showScenarioFailed() = 0;
    virtual void showScenarioCompleted() = 0;
    virtual void showMoney(int amount, const Ogre::Vector3& position) = 0;
    virtual void showPoints(int points, const Ogre::Vector3& position) = 0;
    virtual void playScenarioEvent(ScenarioEvent* event) = 0;
    virtual void setWellState(int value) = 0;
    virtual void spawnGuests() = 0;
    virtual void hireGuest(Guest* guest) = 0;
    /// Lifts the black screen of a season change.
    virtual void startSeasonFade() = 0;
    /// Darkens the screen; the scenario state hears the end of the fade.
    virtual void endSeasonFade() = 0;
    /// Feeds the family from what is left on the salvers.
    virtual void tallySalverFood() = 0;

    // The year-end save, as the end-of-year window follows it
    /// Whether this year's save has been started and has not ended yet.
    virtual bool isYearEndSaveRunning() const = 0;
    /// Whether this year's save ended without the farm written.
    virtual bool hasYearEndSaveFailed() const = 0;
    /// Starts this year's save again after it failed; nothing otherwise.
    virtual void retryYearEndSave() = 0;
    /// Whether the year-end save is switched off (the settings' autosave): no year is ever written.
    virtual bool isYearEndSaveSwitchedOff() const = 0;
};

} // namespace Game
