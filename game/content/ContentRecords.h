#pragma once

// The tile contents' share of the saved farm, as plain records: what a plan
// and each kind of content keep of their state, and nothing of their scene.
// Saving copies the live plans into these records and writes them; loading
// reads them, checks every value against the farm and the design data, and
// only then makes the live plans from them, so that a damaged or stale save
// never leaves half a plan in the farm.

#include "game/design/GameEnums.h"

#include <boost/serialization/version.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Game
{
class Workplace;

/** The base of every record the archive may make through a pointer: the
    reading owns each of them, whatever becomes of the read. */
class SavedRecord
{
public:
    virtual ~SavedRecord();
};

/// One tile of a plan: its coordinates in its field set.
struct SavedTile
{
    int x = 0;
    int y = 0;
    int set = 0;
};

/// The player's choice of a content, by the design data's item name.
class SavedProperties : public SavedRecord
{
public:
    std::string item;
};

/// What every content keeps; the kinds add their own.
class SavedContent : public SavedRecord
{
public:
    virtual TileContentType getType() const = 0;

    bool operational = false;
    SavedProperties* properties = nullptr; ///< null while none is chosen
    int fitness = 0;
    int maxFitness = 0;
    int fitnessCarry = 0; ///< an interrupted repair's progress; kept from version 1 on
};

/// The part of coops and corrals that the animals' records name their home by.
struct SavedAnimalHome
{
    unsigned guid = 0;
};

class SavedCoop : public SavedContent, public SavedAnimalHome
{
public:
    TileContentType getType() const override { return TC_COOP; }

    int hunger = 0;
    int stage = 0;
    int eggs = 0;
};

class SavedCorral : public SavedContent, public SavedAnimalHome
{
public:
    TileContentType getType() const override { return TC_CORRAL; }
};

class SavedField;

struct SavedTilthBlock
{
    bool done = false;
};

class SavedTilthRow : public SavedRecord
{
public:
    static const int kBlocks = 8;

    SavedField* owner = nullptr;
    int index = 0;
    SavedTilthBlock blocks[kBlocks];
};

/// Whose flag a block record holds: a crop block's or a sown block's.
enum SavedBlockKind
{
    SBK_CROP = 0,
    SBK_SOWN = 1,
};

/// A crop block's or a sown block's flag; two types, as the archive tells them apart.
template <int Kind>
struct SavedBlockFlag
{
    bool enabled = false;
};
using SavedCropBlock = SavedBlockFlag<SBK_CROP>;
using SavedSownBlock = SavedBlockFlag<SBK_SOWN>;

struct SavedCropRow
{
    SavedField* owner = nullptr;
    int index = 0;
    bool cropGrown = false;
    std::vector<SavedCropBlock> cropBlocks;
    std::vector<SavedSownBlock> sownBlocks;
};

class SavedField : public SavedContent
{
public:
    static const int kRows = 3;

    TileContentType getType() const override { return TC_FIELD; }

    SavedTilthRow* tilth[kRows] = {nullptr, nullptr, nullptr}; ///< null for rows not being turned
    SavedCropRow crops[kRows];
};

struct SavedOverGrowing
{
    float overgrowth = 0.0f;
};

/// Whose growth a phase record holds: the blossoms' or the fruit's.
enum SavedGrowthKind
{
    SGK_BLOSSOMS = 0,
    SGK_FRUIT = 1,
};

/// The blossoms' or the fruit's growth; two types, as the archive tells them apart.
template <int Kind>
struct SavedGrowthPhase
{
    unsigned grown = 0;
    float growth = 0.0f;
};
using SavedBlossomPhase = SavedGrowthPhase<SGK_BLOSSOMS>;
using SavedFruitPhase = SavedGrowthPhase<SGK_FRUIT>;

class SavedDropArea : public SavedRecord
{
public:
    float phase = 0.0f;
    float pickX = 0.0f;
    float pickY = 0.0f;
    float pickZ = 0.0f;
};

struct SavedDroppingPhase
{
    unsigned grownFruits = 0;
    unsigned onTreeFruits = 0;
    float duration = 0.0f;
    float timeout = 0.0f;
    int finished = 0;
    std::vector<SavedDropArea*> dropAreas;
};

class SavedOrchardTree : public SavedRecord
{
public:
    int stage = 1;
    int state = 0;
    SavedOverGrowing overGrowing;
    SavedBlossomPhase blossoms;
    SavedFruitPhase fruit;
    SavedDroppingPhase dropping;
};

class SavedOrchard : public SavedContent
{
public:
    TileContentType getType() const override { return TC_ORCHARD; }

    int grow = 0;
    SavedOrchardTree* tree = nullptr; ///< null before a tree is planted
    bool planted = false;
};

struct SavedPatchSlot
{
    int index = 0;
    float yieldLevel = 0.0f;
    float growth = 0.0f;
    bool vegGrown = false;
    bool vegGrowing = false;
    bool harvested = false;
    bool planting = false;
    bool slotBuilt = false;
};

class SavedPatch : public SavedContent
{
public:
    static const int kSlots = 4;

    TileContentType getType() const override { return TC_PATCH; }

    SavedPatchSlot slots[kSlots];
    bool weedy = false;
};

class SavedPark : public SavedContent
{
public:
    TileContentType getType() const override { return TC_PARK; }

    std::string templateName; ///< empty when the park has none
};

class SavedTree : public SavedRecord
{
public:
    int state = 0;
};

struct SavedStone
{
    int state = 0;
};

class SavedWild : public SavedContent
{
public:
    TileContentType getType() const override { return TC_WILD; }

    unsigned variant = 1;
    std::vector<SavedTree*> trees;
    std::vector<SavedStone> stones;
    bool workStarted = false;
};

/// A plan: its tiles, its type, its content and the workplace its jobs are posted at.
class SavedPlan : public SavedRecord
{
public:
    std::vector<SavedTile> tiles;
    int type = TC_CLEAR;
    SavedContent* content = nullptr;
    Workplace* workplace = nullptr; ///< the work manager's
};

/** Owns every record of one save or one read. Records point at each other
    without owning; the set deletes them all when it goes. */
class SavedRecordSet
{
public:
    SavedRecordSet() = default;
    ~SavedRecordSet();
    SavedRecordSet(const SavedRecordSet&) = delete;
    SavedRecordSet& operator=(const SavedRecordSet&) = delete;

    /// Takes the record over and gives it back.
    template <class T>
    T* adopt(T* record)
    {
        mRecords.insert(record);
        return record;
    }
    template <class T>
    T* make()
    {
        return adopt(new T);
    }
    /// The set made the record (as whatever type).
    bool owns(const SavedRecord* record) const { return mRecords.count(const_cast<SavedRecord*>(record)) != 0; }

private:
    std::set<SavedRecord*> mRecords;
};

} // namespace Game

BOOST_CLASS_VERSION(Game::SavedContent, 1)
