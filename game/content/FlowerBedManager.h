#pragma once

#include "game/core/ScenarioListener.h"

#include <boost/serialization/split_member.hpp>

#include <OgreVector.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Game
{
class ContentTypeInfo;
class EnvironmentReceiver;
class Flower;
class FlowerBed;
class FlowerBedDecoration;
struct SavedFlowerBed;

/** The flower tool's stock of seeds and decorations, as the saved farm
    keeps it beside the beds: a fixed row of packs, each holding a number of
    one flower-bed item or nothing. The flower tool provides it and outlives
    the farm's use of it. Main thread only. */
class FlowerStock
{
public:
    /// Packs in the stock.
    static const int kPacks = 5;

    /// The pack's item, or null for an empty pack; pack 0 to kPacks - 1.
    virtual const ContentTypeInfo* getPackItem(int pack) const = 0;
    /// How many of the item the pack holds.
    virtual unsigned getPackNumber(int pack) const = 0;
    /// The pack holds the number of the item (a flower or a decoration).
    virtual void setPack(int pack, const ContentTypeInfo* item, unsigned number) = 0;

protected:
    ~FlowerStock() = default; ///< never deleted through this interface
};

/// One pack of the flower tool's stock as read and checked.
struct SavedFlowerPack
{
    const ContentTypeInfo* item = nullptr; ///< null: the pack stays as it is
    unsigned number = 0;
};

/// The beds' share of a saved farm as read and checked: one record per bed, and the counters.
struct SavedFlowerBeds
{
    SavedFlowerBeds();
    ~SavedFlowerBeds();
    SavedFlowerBeds(SavedFlowerBeds&& other) noexcept;
    SavedFlowerBeds(const SavedFlowerBeds&) = delete;
    SavedFlowerBeds& operator=(const SavedFlowerBeds&) = delete;

    /// Deletes every flower and decoration read that no bed took.
    void clearObjects();

    std::vector<SavedFlowerBed> beds;           ///< in the manager's order of beds
    int flowers = 0;                            ///< flowers planted
    int decorationValue = 0;                    ///< prices of the decorations placed
    SavedFlowerPack packs[FlowerStock::kPacks]; ///< the flower tool's stock
    /** Every flower and decoration the archive made, each under the type it
        was made as (owned until the beds take them): what a bed's record
        points to must be one of these, of the right type. */
    std::set<Flower*> madeFlowers;
    std::set<FlowerBedDecoration*> madeDecorations;
};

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

    /** The flower tool's stock, saved and loaded with the beds (not owned;
        it unsets itself before it goes); null while there is no tool. */
    void setFlowerStock(FlowerStock* stock) { mpFlowerStock = stock; }
    FlowerStock* getFlowerStock() const { return mpFlowerStock; }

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

    /** The saved farm's record of the beds: every bed in the order above
        (its decorations, then each of its spots in grid order, no count),
        then the flower count, the decoration value and every pack of the
        flower tool's stock (item name, empty for none, and number; empty
        packs while there is no tool). The beds themselves
        come from the scenario's flower-bed file and the parks, so only
        what was planted and placed on them is kept. */
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /** Reads the record into the beds the farm already has, in the same
        order. Every bed's record is read and checked before any bed
        changes; each bed then takes its flowers and decorations and makes
        their models, and the counters are restored without telling the
        scenario. A broken archive or a record that does not fit the beds
        (another grid, an unknown or wrong item, a value out of range, a
        flower or decoration on spots it cannot be on, a number in a pack
        of nothing) throws QOR::Exception "Bad saved flower beds: " with what
        was wrong, and leaves the beds and counters as they were. A pack of
        an item the design data no longer has as a flower or a decoration
        stays as it is. */
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()
    /// The first half of load: the record read and checked against the beds, which do not change.
    template <class Archive>
    SavedFlowerBeds readSaved(Archive& archive) const;
    /// The second half: the beds take a checked record (which is left empty) and the counters.
    void restoreSaved(SavedFlowerBeds& saved);

private:
    void notifyEnvironment();

    FlowerBedsMap mFlowerBedsMap;                         ///< beds by field set; owned
    int mFlowerCount = 0;                                 ///< flowers planted and not removed
    int mDecorationValue = 0;                             ///< prices of the placed decorations
    unsigned mNextFilingOrder = 0;                        ///< given to the next bed filed
    EnvironmentReceiver* mpEnvironmentReceiver = nullptr; ///< not owned
    FlowerStock* mpFlowerStock = nullptr;                 ///< the flower tool's; not owned
};

} // namespace Game
