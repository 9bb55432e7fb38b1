#pragma once

#include "game/core/ScenarioListener.h"

#include <OgreVector.h>

#include <map>
#include <string>
#include <vector>

namespace Game
{
class EnvironmentReceiver;
class FlowerBed;

/** Owns the farm's flower beds, filed by the field set they lie in. It
    reads the scenario's flower-bed file when the farm is built, enables a
    field set's beds when its area is unlocked, steps the growth of the
    enabled beds' flowers every simulation step and restarts it each spring,
    finds the bed under a point for the tools, and counts the planted
    flowers and the placed decorations' value for the environment.

    Within a field set the beds are kept by id, and beds of one id in the
    order they were filed: each bed's key is unique, so the order is the
    same whenever the same beds are filed in the same order (a saved farm's
    beds go back where they were). Park beds are the parks'; the manager
    lets go of them when asked and deletes the beds it still holds when it
    goes. Main thread only. */
class FlowerBedManager : public ScenarioListener
{
public:
    typedef std::map<int, std::vector<FlowerBed*>> FlowerBedsMap;

    FlowerBedManager();
    ~FlowerBedManager() override;
    FlowerBedManager(const FlowerBedManager&) = delete;
    FlowerBedManager& operator=(const FlowerBedManager&) = delete;

    /// The scenario state, told of every change of the counters; may be null.
    void setEnvironmentReceiver(EnvironmentReceiver* receiver) { mpEnvironmentReceiver = receiver; }

    /** Reads the scenario's flower-bed file (its name + ".flowers", in the
        default resource group) and files every bed of it, disabled. A
        missing or bad file throws QOR::Exception naming it; then no bed of
        the file is kept. */
    void loadFlowerBeds(const std::string& scenarioName);
    /// The same for a flower-bed file's text, named in errors by fileName.
    void loadFlowerBedsFromText(const std::string& text, const std::string& fileName);

    /// Files the bed under its field set (the manager takes it over) without sorting.
    void insertBed(FlowerBed* bed);
    /// Files the bed and sorts (a park's bed).
    void addBed(FlowerBed* bed);
    /// Orders every field set's beds by their keys.
    void sortBeds();
    /** Lets go of the bed (not deleting it): its flowers and decorations
        stop counting. Its field set must be filed
        ("mapIt != mFlowerBedsMap.end()"); an emptied field set goes. */
    void removeBed(FlowerBed* bed);

    /// The beds of a filed field set ("it != mFlowerBedsMap.end()").
    const std::vector<FlowerBed*>& getFlowerBed(int fieldSet) const;
    bool hasFieldSet(int fieldSet) const;
    /// Enables the beds of the field set; nothing for a field set without beds.
    void enableFieldSet(int fieldSet);
    /// One simulation step of every enabled bed's flowers.
    void step();
    /// Spring restarts the flowers of every enabled bed.
    void onSeasonStarted(const SeasonInfo& season) override;
    /// Shows or hides the empty-bed markers of every enabled bed.
    void setBedHelpersVisible(bool visible);
    /// The first enabled bed that contains the point, or null.
    FlowerBed* findFlowerBedAt(const Ogre::Vector2& point) const;

    void onFlowerPlanted();
    void onFlowerRemoved();
    void onDecorationAdded(int price);
    void onDecorationRemoved(int price);
    int getFlowerCount() const { return mFlowerCount; }
    int getDecorationValue() const { return mDecorationValue; }
    /// Sets both counters (a loaded farm) without telling the scenario.
    void restoreCounters(int flowers, int decorations);

    /// Every bed, field sets in order, each field set's beds in order.
    std::vector<FlowerBed*> getAllBeds() const;
    const FlowerBedsMap& getFlowerBedsMap() const { return mFlowerBedsMap; }

private:
    void notifyEnvironment();

    FlowerBedsMap mFlowerBedsMap;                          ///< beds by field set; owned
    int mFlowerCount = 0;                                  ///< flowers planted and not removed
    int mDecorationValue = 0;                              ///< prices of the placed decorations
    unsigned mNextFilingOrder = 0;                         ///< given to the next bed filed
    EnvironmentReceiver* mpEnvironmentReceiver = nullptr;  ///< not owned
};

} // namespace Game
