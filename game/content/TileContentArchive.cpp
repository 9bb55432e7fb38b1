// The tile contents' share of the saved farm: the records of plans and
// contents as the archive holds them, the copy of the live plans into them,
// the checks a read record passes before anything is made from it, and the
// live plans made again from checked records.

#include "game/content/ContentRecords.h"
#include "game/content/DroppingPhase.h"
#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
#include "game/content/FieldTilthRow.h"
#include "game/content/Orchard.h"
#include "game/content/OrchardTree.h"
#include "game/content/Park.h"
#include "game/content/Patch.h"
#include "game/content/PatchSlot.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/Wild.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/ParkTemplates.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

namespace Game
{

using boost::serialization::make_nvp;

SavedRecord::~SavedRecord() = default;

// The set is the sole owner of its records. The raw pointers inside records (a plan's content, a
// tilth row's owner) are plain links, so records that point at each other, such as a field and its
// tilth rows, are still deleted once each.
SavedRecordSet::~SavedRecordSet()
{
    for (SavedRecord* record : mRecords)
        delete record;
}

namespace
{
/** The set that takes every record the archive makes while the tile
    contents are read; null outside a read. Reading runs on the main thread. */
SavedRecordSet* gContentReading = nullptr;

// The refusals made here share one prefix and end in an exception, so callers can use the refused
// value on the following lines as if the check had passed.
[[noreturn]] void refuseContents(const std::string& what)
{
    QOR_THROW("Bad saved tile contents: " + what);
}

/// A record newer than this game's is refused by name before it is read.
void refuseNewer(unsigned int version, unsigned int current, const char* record)
{
    // The shared helper builds the text from the record's name and the prefix. Callers pass the
    // highest version this code can read, so an equal or lower version goes through.
    refuseNewerRecord(version, current, std::string("a ") + record + " record", "Bad saved tile contents: ");
}

/// Most tiles a plan covers (a corral of two by three).
const std::size_t kMaxSavedPlanTiles = 6;
/// Most plans a farm may hold: more than its tiles.
const std::size_t kMaxSavedPlans = 4096;
/// Most piles of fruit, trees and stones a content may hold.
const std::size_t kMaxSavedPieces = 256;

/** A vector as the archive holds one ("count", "item_version", the items),
    read with its count held to the most the record may have: a damaged count
    must not make room for billions. */
template <class T>
class BoundedVector
{
public:
    // Keeps a reference to the record's vector and the bare text pointer, so the wrapper must not
    // outlive either. Callers make it as a local just before the archive call and pass string
    // literals.
    BoundedVector(std::vector<T>& items, std::size_t most, const char* what) : mItems(items), mMost(most), mWhat(what)
    {
    }

    // Writes the same three parts that load reads, in the same order. The limit is not looked at
    // here: it matters to reading alone.
    template <class Archive>
    void save(Archive& archive, unsigned int /*version*/) const
    {
        const boost::serialization::collection_size_type count(mItems.size());
        const boost::serialization::item_version_type itemVersion(0);
        archive << make_nvp("count", count);
        archive << make_nvp("item_version", itemVersion);
        for (const T& item : mItems)
            archive << make_nvp("item", item);
    }

    // Reads the count, refuses it if it is over the limit, and makes room for the items only after
    // that.
    template <class Archive>
    void load(Archive& archive, unsigned int version)
    {
        refuseNewer(version, 0, "list");
        boost::serialization::collection_size_type count(0);
        boost::serialization::item_version_type itemVersion(0);
        archive >> make_nvp("count", count);
        // Archives of library version 3 or lower carry no item version. Skipping this test would
        // take the first item's data for it. The value is read just to move past it.
        if (boost::archive::library_version_type(3) < archive.get_library_version())
            archive >> make_nvp("item_version", itemVersion);
        // Must come before the assign below, which allocates for the whole count. With a limit of
        // 6, a count of 7 is refused as "7 tiles of a plan, more than 6".
        if (static_cast<std::size_t>(count) > mMost)
            refuseContents(std::to_string(static_cast<std::size_t>(count)) + " " + mWhat + ", more than " +
                           std::to_string(mMost));
        // All items are made up front and then read in place, so none moves while the archive is
        // reading and tracking addresses. Pointer items start as null.
        mItems.assign(count, T());
        for (T& item : mItems)
            archive >> make_nvp("item", item);
    }
    // Supplies the serialize member that the archive calls and passes on to save or load according
    // to its direction.
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    std::vector<T>& mItems; ///< the record's
    std::size_t mMost;      ///< the most a record may hold
    const char* mWhat;      ///< what the items are, for the refusal
};
} // namespace

// --- The records -------------------------------------------------------------

template <class Archive>
void serialize(Archive& archive, SavedTile& tile, unsigned int version)
{
    // The one function both writes and reads. While writing, the version is the class's own; while
    // reading, it is the one stored in the archive.
    refuseNewer(version, 0, "tile");
    // A text archive stores the values without their names, so the order of the fields is the
    // format. Reordering them breaks saved farms without any error about names.
    archive& make_nvp("x", tile.x) & make_nvp("y", tile.y) & make_nvp("set", tile.set);
}

template <class Archive>
void serialize(Archive& archive, SavedProperties& properties, unsigned int version)
{
    refuseNewer(version, 0, "properties");
    archive& make_nvp("item", properties.item);
}

template <class Archive>
void serialize(Archive& archive, SavedContent& content, unsigned int version)
{
    // This base record is at version 1, unlike the other records here, which accept version 0
    // alone.
    refuseNewer(version, 1, "content");
    archive& make_nvp("op", content.operational) & make_nvp("props", content.properties) &
        make_nvp("fit", content.fitness) & make_nvp("maxfit", content.maxFitness);
    // Version 0 has no repair progress, so it is set to 0 rather than read; reading it anyway
    // would swallow the next field and shift all that follow. Writing uses the current version and
    // so takes the first branch.
    if (version >= 1)
        archive& make_nvp("fitCp", content.fitnessCarry);
    else
        content.fitnessCarry = 0;
}

template <class Archive>
void serialize(Archive& archive, SavedAnimalHome& home, unsigned int version)
{
    refuseNewer(version, 0, "animal home");
    archive& make_nvp("guid", home.guid);
}

template <class Archive>
void serialize(Archive& archive, SavedCoop& coop, unsigned int version)
{
    refuseNewer(version, 0, "coop");
    // Going through base_object, rather than a plain cast, also tells the archive how the two
    // classes are related. It needs that to write and read a coop through the plan's pointer to
    // SavedContent.
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(coop)) &
        make_nvp("AnimalHome", boost::serialization::base_object<SavedAnimalHome>(coop)) &
        make_nvp("hunger", coop.hunger) & make_nvp("stage", coop.stage) & make_nvp("eggs", coop.eggs);
}

template <class Archive>
void serialize(Archive& archive, SavedCorral& corral, unsigned int version)
{
    refuseNewer(version, 0, "corral");
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(corral)) &
        make_nvp("AnimalHome", boost::serialization::base_object<SavedAnimalHome>(corral));
}

template <class Archive>
void serialize(Archive& archive, SavedTilthBlock& block, unsigned int version)
{
    refuseNewer(version, 0, "tilth block");
    archive& make_nvp("done", block.done);
}

template <class Archive>
void serialize(Archive& archive, SavedTilthRow& row, unsigned int version)
{
    refuseNewer(version, 0, "tilth row");
    // The owner is a pointer back to the field that holds the row. The archive tracks objects, so
    // it writes a reference to the field instead of a second copy, and checkField later compares
    // the address.
    archive& make_nvp("owner", row.owner) & make_nvp("idx", row.index);
    // Always eight blocks, without a count.
    for (SavedTilthBlock& block : row.blocks)
        archive& make_nvp("block", block);
}

// Crop and sown blocks have the same layout but are separate types. The kind changes nothing in
// the data, only the name given in a refusal.
template <class Archive, int Kind>
void serialize(Archive& archive, SavedBlockFlag<Kind>& block, unsigned int version)
{
    refuseNewer(version, 0, Kind == SBK_CROP ? "crop block" : "sown block");
    archive& make_nvp("enabled", block.enabled);
}

template <class Archive>
void serialize(Archive& archive, SavedCropRow& row, unsigned int version)
{
    refuseNewer(version, 0, "crop row");
    // The bound stops too many blocks here. Too few still pass this point and are refused by
    // checkField, which asks for the exact number.
    BoundedVector<SavedCropBlock> crops(row.cropBlocks, FieldCropRow::kBlocks, "crop blocks");
    BoundedVector<SavedSownBlock> sown(row.sownBlocks, FieldCropRow::kBlocks, "sown blocks");
    archive& make_nvp("owner", row.owner) & make_nvp("idx", row.index) & make_nvp("cropGrown", row.cropGrown) &
        make_nvp("cropBlocks", crops) & make_nvp("sownBlocks", sown);
}

template <class Archive>
void serialize(Archive& archive, SavedField& field, unsigned int version)
{
    refuseNewer(version, 0, "field");
    // The tilth rows are pointers and may be null, while the three crop rows are held by value and
    // are present in each field record.
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(field)) &
        make_nvp("tilth", field.tilth) & make_nvp("crops_1", field.crops[0]) & make_nvp("crops_2", field.crops[1]) &
        make_nvp("crops_3", field.crops[2]);
}

template <class Archive>
void serialize(Archive& archive, SavedOverGrowing& overGrowing, unsigned int version)
{
    refuseNewer(version, 0, "over growing");
    archive& make_nvp("overgrowth", overGrowing.overgrowth);
}

// One layout serves blossoms and fruit. The kind chooses the field names and the name in the
// refusal; the count comes before the growth in both.
template <class Archive, int Kind>
void serialize(Archive& archive, SavedGrowthPhase<Kind>& phase, unsigned int version)
{
    const bool blossoms = Kind == SGK_BLOSSOMS;
    refuseNewer(version, 0, blossoms ? "blossom phase" : "fruit phase");
    archive& make_nvp(blossoms ? "grownBlossoms" : "grownFruits", phase.grown) &
        make_nvp(blossoms ? "blossomGrowth" : "fruitGrowth", phase.growth);
}

template <class Archive>
void serialize(Archive& archive, SavedDropArea& area, unsigned int version)
{
    refuseNewer(version, 0, "drop area");
    archive& make_nvp("phase", area.phase) & make_nvp("pick.x", area.pickX) & make_nvp("pick.y", area.pickY) &
        make_nvp("pick.z", area.pickZ);
}

template <class Archive>
void serialize(Archive& archive, SavedDroppingPhase& phase, unsigned int version)
{
    refuseNewer(version, 0, "dropping phase");
    // The piles are held by pointer, so reading makes each one as a record of its own, and an item
    // may also come back null. checkOrchard looks at both cases.
    BoundedVector<SavedDropArea*> areas(phase.dropAreas, kMaxSavedPieces, "piles of fruit");
    // The name "state" stands for the finished flag, which is kept as a whole number and held to 0
    // or 1 by checkOrchard.
    archive& make_nvp("grownFruits", phase.grownFruits) & make_nvp("onTreeFruits", phase.onTreeFruits) &
        make_nvp("droppingDuration", phase.duration) & make_nvp("droppingTimeout", phase.timeout) &
        make_nvp("state", phase.finished) & make_nvp("dropAreas", areas);
}

template <class Archive>
void serialize(Archive& archive, SavedOrchardTree& tree, unsigned int version)
{
    refuseNewer(version, 0, "orchard tree");
    archive& make_nvp("treeStage", tree.stage) & make_nvp("state", tree.state) &
        make_nvp("overGrowing", tree.overGrowing) & make_nvp("growthPhase", tree.blossoms) &
        make_nvp("fruitGrowthPhase", tree.fruit) & make_nvp("droppingPhase", tree.dropping);
}

template <class Archive>
void serialize(Archive& archive, SavedOrchard& orchard, unsigned int version)
{
    refuseNewer(version, 0, "orchard");
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(orchard)) &
        make_nvp("grow", orchard.grow) & make_nvp("tree", orchard.tree) & make_nvp("planted", orchard.planted);
}

template <class Archive>
void serialize(Archive& archive, SavedPatchSlot& slot, unsigned int version)
{
    refuseNewer(version, 0, "patch slot");
    archive& make_nvp("index", slot.index) & make_nvp("yieldLevel", slot.yieldLevel) & make_nvp("growth", slot.growth) &
        make_nvp("vegGrown", slot.vegGrown) & make_nvp("vegGrowing", slot.vegGrowing) &
        make_nvp("harvested", slot.harvested) & make_nvp("planting", slot.planting) &
        make_nvp("slotBuilt", slot.slotBuilt);
}

template <class Archive>
void serialize(Archive& archive, SavedPatch& patch, unsigned int version)
{
    refuseNewer(version, 0, "patch");
    // The four slots are held by value and written in order, without a count. Each also carries
    // its own index, which checkPatch compares with its place here.
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(patch)) &
        make_nvp("slots1", patch.slots[0]) & make_nvp("slots2", patch.slots[1]) & make_nvp("slots3", patch.slots[2]) &
        make_nvp("slots4", patch.slots[3]) & make_nvp("weedy", patch.weedy);
}

template <class Archive>
void serialize(Archive& archive, SavedPark& park, unsigned int version)
{
    refuseNewer(version, 0, "park");
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(park)) &
        make_nvp("template", park.templateName);
}

template <class Archive>
void serialize(Archive& archive, SavedTree& tree, unsigned int version)
{
    refuseNewer(version, 0, "tree");
    archive& make_nvp("state", tree.state);
}

template <class Archive>
void serialize(Archive& archive, SavedStone& stone, unsigned int version)
{
    refuseNewer(version, 0, "stone");
    archive& make_nvp("state", stone.state);
}

template <class Archive>
void serialize(Archive& archive, SavedWild& wild, unsigned int version)
{
    refuseNewer(version, 0, "wild");
    // Trees are held by pointer and stones by value, so a tree item can be null or shared and has
    // to be claimed in checkWild, while a stone needs just its state checked.
    BoundedVector<SavedTree*> trees(wild.trees, kMaxSavedPieces, "trees");
    BoundedVector<SavedStone> stones(wild.stones, kMaxSavedPieces, "stones");
    archive& make_nvp("TileContent", boost::serialization::base_object<SavedContent>(wild)) &
        make_nvp("variant", wild.variant) & make_nvp("trees", trees) & make_nvp("stones", stones) &
        make_nvp("workStarted", wild.workStarted);
}

template <class Archive>
void serialize(Archive& archive, SavedPlan& plan, unsigned int version)
{
    refuseNewer(version, 0, "plan");
    // A content is written as its own kind; both sides register the kinds in
    // this order, and only the first registration in an archive counts.
    archive.template register_type<SavedCoop>();
    // Types get their archive numbers in the order they are registered, and pointers are stored
    // with these numbers. Changing this list therefore shifts the numbers that saved farms already
    // hold.
    archive.template register_type<SavedCorral>();
    archive.template register_type<SavedField>();
    archive.template register_type<SavedOrchard>();
    archive.template register_type<SavedPatch>();
    archive.template register_type<SavedPark>();
    archive.template register_type<SavedWild>();
    BoundedVector<SavedTile> tiles(plan.tiles, kMaxSavedPlanTiles, "tiles of a plan");
    // The content goes through a pointer to its base, which is why the kinds are registered above.
    // The workplace is no record but the live object, so reading must lead to the very one the
    // work manager holds.
    archive& make_nvp("tiles", tiles) & make_nvp("type", plan.type) & make_nvp("content", plan.content) &
        make_nvp("workplace", plan.workplace);
}

/* The archive makes a record that a pointer names in memory of its own, then
   reads it; when the reading throws, the archive lets go of the record
   without deleting it. So the set being read into takes every record as
   soon as it is made. */
#define ORVALEN_SAVED_RECORD_MADE_BY_READ(Type)                                                                        \
    template <class Archive>                                                                                           \
    void load_construct_data(Archive& /*archive*/, Type* memory, const unsigned int /*version*/)                       \
    {                                                                                                                  \
        Type* record = ::new (memory) Type;                                                                            \
        QOR_ASSERT(gContentReading);                                                                                   \
        gContentReading->adopt(record);                                                                                \
    }
// Each record type that a pointer can name needs its line here. Without one the archive would
// construct the record itself, the set would not hold it, and claim would refuse it. Records held
// by value, such as tiles, stones and crop rows, need none.
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedPlan)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedProperties)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedCoop)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedCorral)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedField)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedTilthRow)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedOrchard)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedOrchardTree)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedDropArea)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedPatch)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedPark)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedWild)
ORVALEN_SAVED_RECORD_MADE_BY_READ(SavedTree)
#undef ORVALEN_SAVED_RECORD_MADE_BY_READ

// --- Live contents into records ----------------------------------------------

SavedContent* TileContent::makeSavedRecord(SavedRecordSet& records) const
{
    // The kind makes the record, since only it knows the type and its own fields; the base then
    // fills in the shared ones. takeSavedRecord works the other way round, base fields first.
    SavedContent* saved = makeSavedKind(records);
    // The record's type is what reading uses to pick the checks and the casts, so a kind that
    // returns another kind's record is caught while saving.
    QOR_ASSERT(saved && saved->getType() == getType());
    saved->operational = mOperational;
    if (mpProperties)
    {
        // A content without a choice keeps a null pointer in its record, which is different from
        // having properties without an item.
        saved->properties = records.make<SavedProperties>();
        if (const ContentTypeInfo* item = mpProperties->getItem())
            saved->properties->item = item->name;
    }
    saved->fitness = mFitness;
    saved->maxFitness = mMaxFitness;
    saved->fitnessCarry = mFitnessCarry;
    return saved;
}

// Reached only for a kind that does not override it. It throws instead of returning, so saving
// stops rather than leaving a plan without its content.
SavedContent* TileContent::makeSavedKind(SavedRecordSet& /*records*/) const
{
    notProvided("makeSavedKind");
}

void TileContent::takeSavedKind(const SavedContent& /*saved*/)
{
    notProvided("takeSavedKind");
}

// Copies three rows of tilth and crops. A tilth row may be absent and then stays null in the
// record, while the crop rows are used without a test because a field has all three.
SavedContent* Field::makeSavedKind(SavedRecordSet& records) const
{
    SavedField* saved = records.make<SavedField>();
    for (int row = 0; row < kRows; ++row)
    {
        if (const FieldTilthRow* tilth = mpTilthRows[row])
        {
            SavedTilthRow* savedRow = records.make<SavedTilthRow>();
            // Owner and index let the reader confirm that the row came back to the field and the
            // place it was saved from.
            savedRow->owner = saved;
            savedRow->index = tilth->getRowIndex();
            for (int block = 0; block < SavedTilthRow::kBlocks; ++block)
                savedRow->blocks[block].done = tilth->getBlock(block).isDone();
            saved->tilth[row] = savedRow;
        }
        const FieldCropRow& crops = *mpCropRows[row];
        SavedCropRow& savedCrops = saved->crops[row];
        savedCrops.owner = saved;
        savedCrops.index = crops.getRowIndex();
        savedCrops.cropGrown = crops.isCropGrown();
        // The flags are appended in block order, so the position in the list is the block's
        // number. Reading relies on that and on one entry for each block.
        for (const CropBlock& block : crops.getCropBlocks())
            savedCrops.cropBlocks.push_back(SavedCropBlock{block.enabled});
        for (const SownBlock& block : crops.getSownBlocks())
            savedCrops.sownBlocks.push_back(SavedSownBlock{block.enabled});
    }
    return saved;
}

SavedContent* Orchard::makeSavedKind(SavedRecordSet& records) const
{
    SavedOrchard* saved = records.make<SavedOrchard>();
    saved->grow = mGrow;
    saved->planted = mPlanted;
    if (mpTree)
    {
        // The tree gets a record of its own from the same set, so it lives as long as the
        // orchard's record. Without a tree the pointer stays null, and reading then makes none.
        saved->tree = records.make<SavedOrchardTree>();
        mpTree->saveTo(*saved->tree, records);
    }
    return saved;
}

void OrchardTree::saveTo(SavedOrchardTree& saved, SavedRecordSet& records) const
{
    saved.stage = mStage;
    saved.state = mState;
    saved.overGrowing.overgrowth = mOverGrowing.getOvergrowth();
    // The record's count is unsigned. Without the clamp a count of -1 would be written as
    // 4294967295, which checkOrchard refuses as more than 256, so the farm could not be read
    // again.
    saved.blossoms.grown = static_cast<unsigned>(std::max(mGrowthPhase.getGrown(), 0));
    saved.blossoms.growth = mGrowthPhase.getGrowth();
    saved.fruit.grown = static_cast<unsigned>(std::max(mFruitGrowthPhase.getGrown(), 0));
    saved.fruit.growth = mFruitGrowthPhase.getGrowth();
    mDropping.saveTo(saved.dropping, records);
}

void DroppingPhase::saveTo(SavedDroppingPhase& saved, SavedRecordSet& records) const
{
    // Clamped for the same reason as the tree's counts: a negative number would wrap to a huge
    // unsigned one.
    saved.grownFruits = static_cast<unsigned>(std::max(mGrownFruits, 0));
    saved.onTreeFruits = static_cast<unsigned>(std::max(mOnTreeFruits, 0));
    saved.duration = mDroppingDuration;
    saved.timeout = mDroppingTimeout;
    saved.finished = mFinished;
    for (const std::unique_ptr<DropArea>& area : mDropAreas)
    {
        // Each pile becomes a separate record in the set, because the phase's record lists its
        // piles by pointer. The pick point is split into three plain numbers, so the archive needs
        // to know nothing of the vector type.
        SavedDropArea* savedArea = records.make<SavedDropArea>();
        savedArea->phase = area->phase;
        savedArea->pickX = area->pick.x;
        savedArea->pickY = area->pick.y;
        savedArea->pickZ = area->pick.z;
        saved.dropAreas.push_back(savedArea);
    }
}

SavedContent* Patch::makeSavedKind(SavedRecordSet& records) const
{
    SavedPatch* saved = records.make<SavedPatch>();
    // Slots are saved by position, and each one writes its own index as well. The two must agree,
    // or checkPatch refuses the patch on reading.
    for (int i = 0; i < kSlotCount; ++i)
        mpSlots[i]->saveTo(saved->slots[i]);
    saved->weedy = mWeedy;
    return saved;
}

void PatchSlot::saveTo(SavedPatchSlot& saved) const
{
    saved.index = mIndex;
    saved.yieldLevel = mYieldLevel;
    saved.growth = mGrowth;
    saved.vegGrown = mVegGrown;
    saved.vegGrowing = mVegGrowing;
    saved.harvested = mHarvested;
    saved.planting = mPlanting;
    saved.slotBuilt = mSlotBuilt;
}

SavedContent* Park::makeSavedKind(SavedRecordSet& records) const
{
    SavedPark* saved = records.make<SavedPark>();
    saved->templateName = mTemplateName;
    return saved;
}

SavedContent* Wild::makeSavedKind(SavedRecordSet& records) const
{
    SavedWild* saved = records.make<SavedWild>();
    // The look is unsigned in the record, so a negative one is written as 0 instead of wrapping to
    // a huge number.
    saved->variant = static_cast<unsigned>(std::max(mVariant, 0));
    for (const std::unique_ptr<Tree>& tree : mpTrees->list)
    {
        // A tree's record holds its state alone. Its place in the list tells which tree it is, so
        // the order of the live list must be kept.
        SavedTree* savedTree = records.make<SavedTree>();
        savedTree->state = tree->state;
        saved->trees.push_back(savedTree);
    }
    for (const Stone& stone : mStones)
        saved->stones.push_back(SavedStone{stone.state});
    saved->workStarted = mWorkStarted;
    return saved;
}

// --- Checks ------------------------------------------------------------------

namespace
{

/// Progress of a repair beyond any a job reaches.
const int kMaxSavedCarry = 1000000;
/// Seasons, times and counts beyond any a content reaches.
const int kMaxSavedCount = 1000000;
const float kMaxSavedSeconds = 1.0e7f;
/// Farthest a pile of fruit lies from its tree.
const float kMaxSavedPileDistance = 100.0f;
/// A coop's construction stages; the last is the built coop.
const int kFirstCoopStage = 1;
const int kLastCoopStage = 7;
/// Looks of wild land.
const unsigned kMaxWildVariant = 99;

// Both ends count as inside. The test must stay in this positive form: written as "not below and
// not above", it would let NaN through. Infinities fail against finite limits.
bool inRange(float value, float low, float high)
{
    return value >= low && value <= high; // false for NaN
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

/** Checks the records read against the farm and the design data, and finds
    every plan's tiles. Nothing changes while it runs. */
class SavedPlanCheck
{
public:
    // Keeps references only, so the records, work manager and live plans must outlast it. One
    // object has to check all plans of a read, because the sets of claimed records, tiles,
    // workplaces and home ids build up from plan to plan.
    SavedPlanCheck(const SavedRecordSet& records, const WorkManager& work, const TileContentManager::PlanList& live)
        : mRecords(records), mWork(work), mLive(live)
    {
    }

    // Checks one plan from the outside in and returns its tiles in saved order, so that restoring
    // needs no second lookup. The first failed check throws and ends the whole read.
    std::vector<Tile*> checkPlan(const SavedPlan* plan, std::size_t index)
    {
        // Plans are counted from zero, so a refusal of the first one in the file begins with "plan
        // 0".
        mWhere = "plan " + std::to_string(index);
        // Comes before the plan's fields are read: a pointer that is not a record of this set must
        // be refused before anything is read through it.
        claim(plan, "plan");
        // The number is tested while it is still a plain int, and cast to the enum only once it is
        // known to lie in the enum's range.
        if (!inRange(plan->type, TC_FIELD, TC_PARK))
            refuse("content type " + std::to_string(plan->type));
        const TileContentType type = static_cast<TileContentType>(plan->type);
        if (!TileContentFactory::isConstructable(type))
            refuse("content type " + std::to_string(plan->type) + " that this game does not build");
        const std::vector<Tile*> tiles = checkTiles(*plan, type);
        checkWorkplace(plan->workplace);
        if (!plan->content)
            refuse("no content");
        claim(plan->content, "content");
        // The casts in checkContent, and later those in takeSavedKind, rest on this comparison. A
        // plan of type field that holds an orchard's record stops here.
        if (plan->content->getType() != type)
            refuse("a content of type " + std::to_string(plan->content->getType()));
        checkContent(*plan->content, type);
        return tiles;
    }

private:
    [[noreturn]] void refuse(const std::string& what) const { refuseContents(mWhere + ": " + what); }

    /// The record was made by this read (as its type) and belongs to one owner only.
    template <class T>
    void claim(const T* record, const char* what)
    {
        // Ownership is looked up by address first. The dynamic cast reads the object, so it may
        // run only on memory the set is known to hold.
        const SavedRecord* base = record;
        if (!mRecords.owns(base) || dynamic_cast<const T*>(base) != record)
            refuse(std::string("a ") + what + " that is something else");
        // The archive can give several pointers the same record. The first claim enters it, and a
        // second one, say from another plan naming the same content, finds it taken and is
        // refused.
        if (!mClaimed.insert(base).second)
            refuse(std::string("a ") + what + " that belongs elsewhere too");
    }

    std::vector<Tile*> checkTiles(const SavedPlan& plan, TileContentType type)
    {
        Terrain* terrain = Terrain::singlePtr();
        if (!terrain)
            refuse("tiles without a ground");
        if (plan.tiles.empty())
            refuse("no tiles");
        std::vector<Tile*> tiles;
        for (const SavedTile& saved : plan.tiles)
        {
            Tile* tile = terrain->getTile(saved.set, saved.x, saved.y);
            const std::string at =
                std::to_string(saved.set) + " " + std::to_string(saved.x) + " " + std::to_string(saved.y);
            if (!tile)
                refuse("tile " + at + " that the ground does not have");
            // The first test finds tiles of plans already live. The second finds tiles named
            // earlier in this read, by another plan or twice by the same one, since an insert that
            // adds nothing means the tile was there.
            if (tile->getPlan() || !mTaken.insert(tile).second)
                refuse("tile " + at + " that another plan has");
            tiles.push_back(tile);
        }
        // The shape depends on the tiles as a group, so it is judged after each of them was found
        // and is known to be free.
        if (!TileContentPlan::isValidShape(tiles, type))
            refuse("tiles of a shape its type does not allow");
        return tiles;
    }

    void checkWorkplace(const Workplace* workplace)
    {
        if (!workplace)
            refuse("no workplace");
        const std::list<Workplace*>& kept = mWork.getWorkplaces();
        // Compares addresses before anything is read from the workplace. The work manager must
        // have its workplaces back before the tile contents are read, or each plan would be
        // refused here.
        if (std::find(kept.begin(), kept.end(), workplace) == kept.end())
            refuse("a workplace that the work manager does not have");
        if (workplace->getType() != Workplace::WT_TILE_CONTENT)
            refuse("a workplace of type " + std::to_string(workplace->getType()));
        const bool live = std::any_of(mLive.begin(), mLive.end(), [workplace](const TileContentPlan* other) {
            return other->getWorkplace() == workplace;
        });
        // A workplace serves one plan, because it reports to a single content as its listener.
        // Both the plans already live and those checked earlier in this read count.
        if (live || !mWorkplaces.insert(workplace).second)
            refuse("a workplace that another plan has");
    }

    void checkContent(const SavedContent& content, TileContentType type)
    {
        if (content.properties)
        {
            claim(content.properties, "choice");
            // The choice is stored by name and must exist in the design data. The next test also
            // asks that the item belongs to this type of content, so a crop of the field cannot
            // turn up in an orchard.
            const std::string& name = content.properties->item;
            const ContentTypeInfo* item = GameDesignData::single().findContentType(name);
            if (!item)
                QOR_THROW("Can't find content: " + QOR::clipText(name));
            if (item->home != type)
                refuse("a choice of " + QOR::clipText(name) + " that does not grow there");
        }
        // The ceiling is checked first, as it is the upper end for the fitness itself. Fitness 5
        // of 6 passes, 4 of 3 is refused because it is above its own ceiling, and 5 of 7 because
        // the ceiling may be 6 at most.
        if (!inRange(content.maxFitness, 0, TileContent::kMaxFitnessCeiling) ||
            !inRange(content.fitness, 0, content.maxFitness))
            refuse("fitness " + std::to_string(content.fitness) + " of " + std::to_string(content.maxFitness));
        if (!inRange(content.fitnessCarry, 0, kMaxSavedCarry))
            refuse("repair progress " + std::to_string(content.fitnessCarry));
        // The static casts do no check of their own; checkPlan has already matched the record's
        // type to this one.
        switch (type)
        {
        case TC_FIELD:
            checkField(static_cast<const SavedField&>(content));
            break;
        case TC_ORCHARD:
            checkOrchard(static_cast<const SavedOrchard&>(content));
            break;
        case TC_PATCH:
            checkPatch(static_cast<const SavedPatch&>(content));
            break;
        case TC_PARK:
            checkPark(static_cast<const SavedPark&>(content));
            break;
        case TC_WILD:
            checkWild(static_cast<const SavedWild&>(content));
            break;
        case TC_COOP:
        {
            // A coop's record is both a content and an animal home, so its home id goes through
            // the check it shares with corrals.
            const SavedCoop& coop = static_cast<const SavedCoop&>(content);
            checkHome(coop);
            if (!inRange(coop.stage, kFirstCoopStage, kLastCoopStage))
                refuse("coop stage " + std::to_string(coop.stage));
            if (!inRange(coop.hunger, 0, kMaxSavedCount) || !inRange(coop.eggs, 0, kMaxSavedCount))
                refuse("coop hunger or eggs out of range");
            break;
        }
        case TC_CORRAL:
            checkHome(static_cast<const SavedCorral&>(content));
            break;
        default:
            refuse("content type " + std::to_string(type));
        }
    }

    void checkHome(const SavedAnimalHome& home)
    {
        if (home.guid == 0 || home.guid == 0xffffffffu)
            refuse("home id " + std::to_string(home.guid));
        // Coops and corrals share one set of ids, so a coop and a corral with the same id are
        // refused as well as two coops.
        if (!mGuids.insert(home.guid).second)
            refuse("home id " + std::to_string(home.guid) + " of another home too");
    }

    void checkField(const SavedField& field)
    {
        for (int row = 0; row < SavedField::kRows; ++row)
        {
            // A missing tilth row is allowed and is restored as missing. One that is there must
            // name this field and this row.
            if (const SavedTilthRow* tilth = field.tilth[row])
            {
                claim(tilth, "tilth row");
                if (tilth->owner != &field || tilth->index != row)
                    refuse("tilth row " + std::to_string(row) + " of another field or row");
            }
            const SavedCropRow& crops = field.crops[row];
            if (crops.owner != &field || crops.index != row)
                refuse("crop row " + std::to_string(row) + " of another field or row");
            // Asks for exactly the full number of blocks. The list's bound has already stopped
            // longer ones, so this catches the short ones before their flags go to a live row.
            if (crops.cropBlocks.size() != static_cast<std::size_t>(FieldCropRow::kBlocks) ||
                crops.sownBlocks.size() != static_cast<std::size_t>(FieldCropRow::kBlocks))
                refuse("crop row " + std::to_string(row) + " without its eight blocks");
        }
    }

    void checkOrchard(const SavedOrchard& orchard)
    {
        if (!inRange(orchard.grow, 0, kMaxSavedCount))
            refuse("orchard growth " + std::to_string(orchard.grow));
        // The properties tell what kind of tree it is, so an orchard with a tree, or marked as
        // planted, cannot do without them.
        if ((orchard.tree || orchard.planted) && !orchard.properties)
            refuse("a tree of no kind");
        const SavedOrchardTree* tree = orchard.tree;
        // An orchard without a tree has nothing more to check; the fields below all belong to the
        // tree.
        if (!tree)
            return;
        claim(tree, "tree");
        if (!inRange(tree->stage, 1, OrchardTree::kMaxStage))
            refuse("tree stage " + std::to_string(tree->stage));
        if (!inRange(tree->state, OrchardTree::TS_BLOSSOMING, OrchardTree::TS_HARVEST))
            refuse("tree state " + std::to_string(tree->state));
        if (!inRange(tree->overGrowing.overgrowth, 0.0f, 1.0f) || !inRange(tree->blossoms.growth, 0.0f, 1.0f) ||
            !inRange(tree->fruit.growth, 0.0f, 1.0f))
            refuse("tree growth out of 0..1");
        const SavedDroppingPhase& dropping = tree->dropping;
        // Holding the counts to 256 also keeps the later conversions to int in range. The fruit on
        // the tree needs no limit of its own: with 12 grown, 12 on the tree passes and 13 is
        // refused.
        if (tree->blossoms.grown > kMaxSavedPieces || tree->fruit.grown > kMaxSavedPieces ||
            dropping.grownFruits > kMaxSavedPieces || dropping.onTreeFruits > dropping.grownFruits)
            refuse("fruit counts out of range");
        if (!inRange(dropping.duration, 0.0f, kMaxSavedSeconds) || !inRange(dropping.timeout, 0.0f, kMaxSavedSeconds))
            refuse("dropping time out of range");
        // The time left counts down from the dropping time: more left than the whole is no phase the game makes.
        if (dropping.timeout > dropping.duration)
            refuse("more dropping time left than the dropping takes");
        if (!inRange(dropping.finished, 0, 1))
            refuse("dropping state " + std::to_string(dropping.finished));
        for (const SavedDropArea* area : dropping.dropAreas)
        {
            if (!area)
                refuse("a missing pile of fruit");
            // Claiming each pile keeps one record from being listed twice, in the same tree or in
            // two.
            claim(area, "pile of fruit");
            if (!inRange(area->phase, 0.0f, 1.0f) ||
                !inRange(area->pickX, -kMaxSavedPileDistance, kMaxSavedPileDistance) ||
                !inRange(area->pickY, -kMaxSavedPileDistance, kMaxSavedPileDistance) ||
                !inRange(area->pickZ, -kMaxSavedPileDistance, kMaxSavedPileDistance))
                refuse("a pile of fruit out of range");
        }
    }

    void checkPatch(const SavedPatch& patch)
    {
        for (int i = 0; i < SavedPatch::kSlots; ++i)
        {
            const SavedPatchSlot& slot = patch.slots[i];
            // PatchSlot::restoreFrom takes its index from the record, so a slot saved under
            // another number would pass itself off as its neighbour.
            if (slot.index != i)
                refuse("slot " + std::to_string(i) + " saved as " + std::to_string(slot.index));
            // A harvested patch lets go of its vegetable and keeps its slots' flags till spring.
            if (!inRange(slot.growth, 0.0f, 1.0f) || !std::isfinite(slot.yieldLevel))
                refuse("slot " + std::to_string(i) + " growth out of range");
        }
    }

    void checkPark(const SavedPark& park)
    {
        // A park may be saved without a template, and then there is nothing to look up.
        if (park.templateName.empty())
            return;
        const ParkTemplateMap& parks = GameDesignData::single().getParkTemplates();
        if (parks.find(park.templateName) == parks.end())
            QOR_THROW("Can't find park template: " + QOR::clipText(park.templateName));
    }

    void checkWild(const SavedWild& wild)
    {
        // The look runs from 1 to 99. The upper limit also keeps the conversion to int in
        // Wild::takeSavedKind in range.
        if (wild.variant < 1 || wild.variant > kMaxWildVariant)
            refuse("wild land look " + std::to_string(wild.variant));
        for (const SavedTree* tree : wild.trees)
        {
            if (!tree)
                refuse("a missing tree");
            claim(tree, "tree");
            if (!inRange(tree->state, Tree::TS_STANDING, Tree::TS_FALLEN))
                refuse("tree state " + std::to_string(tree->state));
        }
        for (const SavedStone& stone : wild.stones)
        {
            if (!inRange(stone.state, Stone::SS_LYING, Stone::SS_GONE))
                refuse("stone state " + std::to_string(stone.state));
        }
    }

    const SavedRecordSet& mRecords;
    const WorkManager& mWork;
    const TileContentManager::PlanList& mLive;
    std::string mWhere;                     ///< the plan being checked
    std::set<const SavedRecord*> mClaimed;  ///< records that have their owner
    std::set<const Tile*> mTaken;           ///< tiles of the plans checked
    std::set<const Workplace*> mWorkplaces; ///< workplaces of the plans checked
    std::set<unsigned> mGuids;              ///< ids of the homes checked
};

/// Makes the set the one that takes what the archive makes, while it lives.
class ReadingContents
{
public:
    // Reads do not nest: a second one begun inside the first would take over its records, hence
    // the assert.
    explicit ReadingContents(SavedRecordSet& records)
    {
        QOR_ASSERT(!gContentReading);
        gContentReading = &records;
    }
    // Runs also when the archive throws, so the global pointer is not left naming a set that is
    // about to be destroyed.
    ~ReadingContents() { gContentReading = nullptr; }
    // A copy's destructor would clear the pointer while the read is still going on.
    ReadingContents(const ReadingContents&) = delete;
    ReadingContents& operator=(const ReadingContents&) = delete;
};

} // namespace

// --- Records into live contents ------------------------------------------------

void TileContent::takeSavedRecord(const SavedContent& saved)
{
    // Takes the record as already checked and verifies nothing but its type. The fields are set
    // directly, not through setState or setFitness, because the content is not built yet.
    QOR_ASSERT(saved.getType() == getType());
    mOperational = saved.operational;
    if (saved.properties)
    {
        // Held by the smart pointer until the item is found, so a throw from the lookup does not
        // lose the object; after that the content takes it over.
        std::unique_ptr<TileContentProperties> properties(new TileContentProperties);
        properties->setItemByName(saved.properties->item);
        // Uses adoptProperties and not setProperties, which would announce a change to a content
        // that has not been built.
        adoptProperties(properties.release());
    }
    mFitness = saved.fitness;
    mMaxFitness = saved.maxFitness;
    mFitnessCarry = saved.fitnessCarry;
    // Comes last, so the kind finds the properties and the fitness in place when it takes its own
    // fields.
    takeSavedKind(saved);
}

void Field::takeSavedKind(const SavedContent& saved)
{
    const SavedField& field = static_cast<const SavedField&>(saved);
    // Entries stay null where the record has no tilth row, and restoreTilthRows is given all three
    // places either way.
    FieldTilthRow* rows[kRows] = {nullptr, nullptr, nullptr};
    for (int row = 0; row < kRows; ++row)
    {
        if (const SavedTilthRow* tilth = field.tilth[row])
        {
            rows[row] = new FieldTilthRow;
            rows[row]->setField(this);
            // The loop's own number is used; checkField has already made sure that the saved index
            // is the same.
            rows[row]->setRowIndex(row);
            for (int block = 0; block < SavedTilthRow::kBlocks; ++block)
                rows[row]->getBlock(block).setDone(tilth->blocks[block].done);
        }
        const SavedCropRow& crops = field.crops[row];
        std::vector<bool> sown;
        std::vector<bool> cropFlags;
        for (const SavedSownBlock& block : crops.sownBlocks)
            sown.push_back(block.enabled);
        for (const SavedCropBlock& block : crops.cropBlocks)
            cropFlags.push_back(block.enabled);
        // The sown flags go before the crop flags, the reverse of their order in the record. Both
        // are lists of bool, so swapping them would compile and mix up the two without a word.
        mpCropRows[row]->restoreSaved(crops.cropGrown, sown, cropFlags);
    }
    restoreTilthRows(rows);
}

void Orchard::takeSavedKind(const SavedContent& saved)
{
    const SavedOrchard& orchard = static_cast<const SavedOrchard&>(saved);
    mGrow = orchard.grow;
    mPlanted = orchard.planted;
    if (orchard.tree)
    {
        // The tree is made on the content's node, so the node must be set before the record is
        // taken. In restoreSavedPlans the factory's create call comes first for that.
        QOR_ASSERT(getNode());
        mpTree.reset(new OrchardTree(*this, getNode()));
        mpTree->restoreFrom(*orchard.tree);
    }
}

void OrchardTree::restoreFrom(const SavedOrchardTree& saved)
{
    mStage = saved.stage;
    mState = saved.state;
    mOverGrowing.setOvergrowth(saved.overGrowing.overgrowth);
    // The argument order is growth, then count, while the record lists the count first.
    // checkOrchard has held the count to 256, so the conversion to int keeps its value.
    mGrowthPhase.restore(saved.blossoms.growth, static_cast<int>(saved.blossoms.grown));
    mFruitGrowthPhase.restore(saved.fruit.growth, static_cast<int>(saved.fruit.grown));
    mDropping.restoreFrom(saved.dropping);
}

void DroppingPhase::restoreFrom(const SavedDroppingPhase& saved)
{
    mGrownFruits = static_cast<int>(saved.grownFruits);
    mOnTreeFruits = static_cast<int>(saved.onTreeFruits);
    mDroppingDuration = saved.duration;
    mDroppingTimeout = saved.timeout;
    mFinished = saved.finished;
    // The saved piles replace whatever list is there instead of adding to it.
    mDropAreas.clear();
    for (const SavedDropArea* savedArea : saved.dropAreas)
    {
        // A pile gets back its phase and its pick point; its other members, if it has more, stay
        // as the constructor left them.
        mDropAreas.emplace_back(new DropArea);
        mDropAreas.back()->phase = savedArea->phase;
        mDropAreas.back()->pick = Ogre::Vector3(savedArea->pickX, savedArea->pickY, savedArea->pickZ);
    }
}

void Patch::takeSavedKind(const SavedContent& saved)
{
    const SavedPatch& patch = static_cast<const SavedPatch&>(saved);
    for (int i = 0; i < kSlotCount; ++i)
        mpSlots[i]->restoreFrom(patch.slots[i]);
    mWeedy = patch.weedy;
}

void PatchSlot::restoreFrom(const SavedPatchSlot& saved)
{
    // The index comes from the record and not from the caller, which is sound only because
    // checkPatch compared it with the slot's position.
    mIndex = saved.index;
    mYieldLevel = saved.yieldLevel;
    mGrowth = saved.growth;
    mVegGrown = saved.vegGrown;
    mVegGrowing = saved.vegGrowing;
    mHarvested = saved.harvested;
    mPlanting = saved.planting;
    mSlotBuilt = saved.slotBuilt;
}

void Park::takeSavedKind(const SavedContent& saved)
{
    setTemplateName(static_cast<const SavedPark&>(saved).templateName);
}

// Reduces the records to lists of states and hands everything over in one call, so restoreState
// sees the look, the work flag, the trees and the stones together.
void Wild::takeSavedKind(const SavedContent& saved)
{
    const SavedWild& wild = static_cast<const SavedWild&>(saved);
    std::vector<int> trees;
    std::vector<int> stones;
    for (const SavedTree* tree : wild.trees)
        trees.push_back(tree->state);
    for (const SavedStone& stone : wild.stones)
        stones.push_back(stone.state);
    restoreState(static_cast<int>(wild.variant), wild.workStarted, trees, stones);
}

// --- The manager ---------------------------------------------------------------

template <class Archive>
void TileContentManager::save(Archive& archive, unsigned int /*version*/) const
{
    // Must live until the archive has written the plans. The archive tells objects apart by
    // address, so a record freed early could give its address to the next one, which would then be
    // written as a repeat of the first.
    SavedRecordSet records;
    std::vector<SavedPlan*> plans;
    for (const TileContentPlan* plan : mPlans)
    {
        SavedPlan* saved = records.make<SavedPlan>();
        // A tile is saved as its place, made of x, y and field set, and not by pointer. Reading
        // finds it again through the terrain.
        for (const Tile* tile : plan->getTiles())
            saved->tiles.push_back(SavedTile{tile->getX(), tile->getY(), tile->getFieldSetId()});
        saved->type = plan->getType();
        if (const TileContent* content = plan->getContent())
            saved->content = content->makeSavedRecord(records);
        // The live workplace itself is named here. It is not copied into a record, as it belongs
        // to the work manager.
        saved->workplace = plan->getWorkplace();
        plans.push_back(saved);
    }
    // The limit given is just the list's own size, because writing does not test it; load sets the
    // real one.
    const BoundedVector<SavedPlan*> list(plans, plans.size(), "plans");
    archive << make_nvp("plans", list);
    archive << make_nvp("parks", mHasParks);
}

// Works in three steps: read all records, check all of them, then make the live plans. Nothing in
// the farm changes until the last check has passed.
template <class Archive>
void TileContentManager::load(Archive& archive, unsigned int version)
{
    refuseNewer(version, 0, "tile contents");
    // Declared outside the try block, since the checks and the restoring still read the records
    // after the archive is done. Leaving the function, normally or by a throw, frees them all.
    SavedRecordSet records;
    std::vector<SavedPlan*> plans;
    bool parks = false;
    try
    {
        // Limited to this block: after it, records are no longer taken in, and the handlers below
        // run with the pointer already cleared.
        const ReadingContents reading(records);
        BoundedVector<SavedPlan*> list(plans, kMaxSavedPlans, "plans");
        archive >> make_nvp("plans", list);
        archive >> make_nvp("parks", parks);
    }
    catch (const boost::archive::archive_exception& e)
    {
        // Turns the archive's own errors into the same kind of refusal as the checks give, so
        // callers see one sort of failure for bad contents.
        refuseContents(e.what());
    }
    catch (const std::length_error&)
    {
        refuseContents("a text longer than any");
    }
    catch (const std::bad_alloc&)
    {
        refuseContents("a text longer than memory holds");
    }

    // Made after the reading and used for all plans, so a tile or workplace shared between the
    // first and the last plan is still noticed.
    SavedPlanCheck check(records, mWorkManager, mPlans);
    std::vector<std::vector<Tile*>> tiles;
    // Runs to the end before any plan is made. If the tenth of ten plans is refused, the nine
    // before it have left no trace in the farm. The tiles are collected in the order of the plans,
    // which restoreSavedPlans depends on.
    for (std::size_t i = 0; i < plans.size(); ++i)
        tiles.push_back(check.checkPlan(plans[i], i));

    restoreSavedPlans(plans, tiles);
    // The mark is only ever added here: a saved farm without parks leaves the manager's present
    // mark as it is.
    if (parks)
        markParkPresent();
}

// Makes all plans or none. They are gathered in a local list and join the manager's lists once the
// last one is complete.
void TileContentManager::restoreSavedPlans(const std::vector<SavedPlan*>& saved,
                                           const std::vector<std::vector<Tile*>>& tiles)
{
    QOR_ASSERT(saved.size() == tiles.size());
    std::vector<TileContentPlan*> made;
    try
    {
        for (std::size_t i = 0; i < saved.size(); ++i)
        {
            const TileContentType type = static_cast<TileContentType>(saved[i]->type);
            std::unique_ptr<TileContentPlan> plan(new TileContentPlan);
            plan->setType(type);
            plan->setTiles(tiles[i], type);
            // The order matters from here on: the factory makes the content on a plan that has its
            // type and tiles, then come the manager and the workplace, and only then the saved
            // state, which for an orchard needs the content's node.
            TileContent* content = mpFactory->create(plan.get());
            content->setManager(this);
            plan->setWorkplace(saved[i]->workplace);
            content->takeSavedRecord(*saved[i]->content);
            // Moved to the list before buildFromTemplate runs, so that a throw from there is
            // undone by the handler below together with the earlier plans.
            made.push_back(plan.release());
            content->buildFromTemplate();
        }
    }
    catch (...)
    {
        // The plans made so far go; their workplaces stay with the work manager.
        for (TileContentPlan* plan : made)
        {
            // The workplace outlives the plan and would otherwise go on reporting to a deleted
            // content. Both links are cut before the plan is deleted, the plan's own so that it no
            // longer refers to the workplace as it goes.
            plan->getWorkplace()->setListener(nullptr);
            plan->setWorkplace(nullptr);
            delete plan;
        }
        // Passes the first error on unchanged, so the caller learns why the restoring failed.
        throw;
    }
    // Reached only when each plan was made. The restored plans go behind those already there, and
    // of them only coops and wild land also enter the list of stepped plans.
    mPlans.insert(mPlans.end(), made.begin(), made.end());
    for (TileContentPlan* plan : made)
        if (plan->getType() == TC_COOP || plan->getType() == TC_WILD)
            mStepped.push_back(plan);
}

// The archive the farm is saved in.
template void TileContentManager::save(boost::archive::text_oarchive&, unsigned int) const;
// The template bodies are in a source file, so they exist just for the archive types named here.
// Saving or reading with another archive type needs its own line, or it will not link.
template void TileContentManager::load(CheckedTextIArchive&, unsigned int);

} // namespace Game
