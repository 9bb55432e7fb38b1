// The flower beds' share of the saved farm: the records of flowers,
// decorations, spots and beds, and the manager's save and load, which checks
// every value it reads before a bed takes it.

#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

namespace Game
{

using boost::serialization::make_nvp;

// --- The records -------------------------------------------------------------

namespace
{
/** The record being read, which takes every flower and decoration the
    archive makes once the object is whole; null outside a read. Reading
    runs on the main thread only. */
SavedFlowerBeds* gReadingBeds = nullptr;

[[noreturn]] void refuse(const std::string& what)
{
    QOR_THROW("Bad saved flower beds: " + what);
}

/// A record newer than this game's is refused by name before it is read.
void refuseNewerBedRecord(unsigned int version, const char* record)
{
    refuseNewerRecord(version, 0, std::string("a ") + record + " record", "Bad saved flower beds: ");
}

/** A pointer the archive gave back must be an object it made as that type:
    a damaged archive may point at an object of the other type. Such a
    pointer is dropped before the refusal, so that nothing goes twice. */
template <class T>
void checkMade(T*& pointer, const std::set<T*>& made, const char* what)
{
    if (!pointer || made.count(pointer))
        return;
    pointer = nullptr;
    refuse(std::string("a ") + what + " that is something else");
}
} // namespace

template <class Archive>
void save(Archive& archive, const Flower& flower, unsigned int /*version*/)
{
    const std::string contentName = flower.getContentName();
    const std::string flowerName = flower.getFlowerName();
    const int colour = flower.getColour();
    const float phase = flower.getPhase();
    const float growUp = flower.getGrowUp();
    archive << make_nvp("content", contentName);
    archive << make_nvp("flower", flowerName);
    archive << make_nvp("material", colour);
    archive << make_nvp("phase", phase);
    archive << make_nvp("growUp", growUp);
}

template <class Archive>
void load(Archive& archive, Flower& flower, unsigned int version)
{
    refuseNewerBedRecord(version, "flower");
    std::string contentName, flowerName;
    int colour = 0;
    float phase = 0.0f, growUp = 0.0f;
    archive >> make_nvp("content", contentName);
    archive >> make_nvp("flower", flowerName);
    archive >> make_nvp("material", colour);
    archive >> make_nvp("phase", phase);
    archive >> make_nvp("growUp", growUp);
    flower.setContentName(contentName);
    flower.setFlowerName(flowerName);
    flower.setColour(colour);
    flower.setPhase(phase);
    flower.setGrowUp(growUp);
}

template <class Archive>
void save(Archive& archive, const FlowerBedDecoration& decoration, unsigned int /*version*/)
{
    const std::string name = decoration.getName();
    const std::string contentName = decoration.getContentName();
    const int colour = decoration.getColour();
    const float x = decoration.getPosition().x;
    const float y = decoration.getPosition().y;
    const float angle = decoration.getAngle();
    archive << make_nvp("mesh", name);
    archive << make_nvp("content", contentName);
    archive << make_nvp("material", colour);
    archive << make_nvp("pos.x", x);
    archive << make_nvp("pos.y", y);
    archive << make_nvp("angle", angle);
}

template <class Archive>
void load(Archive& archive, FlowerBedDecoration& decoration, unsigned int version)
{
    refuseNewerBedRecord(version, "decoration");
    std::string name, contentName;
    int colour = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    archive >> make_nvp("mesh", name);
    archive >> make_nvp("content", contentName);
    archive >> make_nvp("material", colour);
    archive >> make_nvp("pos.x", x);
    archive >> make_nvp("pos.y", y);
    archive >> make_nvp("angle", angle);
    decoration.setName(name);
    decoration.setContentName(contentName);
    decoration.setColour(colour);
    // Kept as read; the bed places the model once the record is checked.
    decoration.setPosition(Ogre::Vector3(x, 0.0f, y));
    decoration.setAngle(angle);
}

template <class Archive>
void save(Archive& archive, const FlowerSpot& spot, unsigned int /*version*/)
{
    archive << make_nvp("flower", spot.flower);
    archive << make_nvp("decoration", spot.decoration);
    archive << make_nvp("occupied", spot.occupied);
    archive << make_nvp("column", spot.column);
    archive << make_nvp("row", spot.row);
}

template <class Archive>
void load(Archive& archive, FlowerSpot& spot, unsigned int version)
{
    refuseNewerBedRecord(version, "spot");
    archive >> make_nvp("flower", spot.flower);
    if (gReadingBeds)
        checkMade(spot.flower, gReadingBeds->madeFlowers, "flower");
    archive >> make_nvp("decoration", spot.decoration);
    if (gReadingBeds)
        checkMade(spot.decoration, gReadingBeds->madeDecorations, "decoration");
    archive >> make_nvp("occupied", spot.occupied);
    archive >> make_nvp("column", spot.column);
    archive >> make_nvp("row", spot.row);
}

/* The archive makes a flower or a decoration that a pointer names in memory
   of its own, then reads it; when the reading throws, the archive lets go
   of the object without deleting it. So the record being read takes every
   object as soon as it is made (the loads above change an object only once
   all its fields are read, so a half-read one is still as made). */
template <class Archive>
void load_construct_data(Archive& /*archive*/, Flower* memory, const unsigned int /*version*/)
{
    Flower* flower = ::new (memory) Flower;
    if (gReadingBeds)
        gReadingBeds->madeFlowers.insert(flower);
}

template <class Archive>
void load_construct_data(Archive& /*archive*/, FlowerBedDecoration* memory, const unsigned int /*version*/)
{
    FlowerBedDecoration* decoration = ::new (memory) FlowerBedDecoration;
    if (gReadingBeds)
        gReadingBeds->madeDecorations.insert(decoration);
}

template <class Archive>
void serialize(Archive& archive, Flower& flower, unsigned int version)
{
    boost::serialization::split_free(archive, flower, version);
}

template <class Archive>
void serialize(Archive& archive, FlowerBedDecoration& decoration, unsigned int version)
{
    boost::serialization::split_free(archive, decoration, version);
}

template <class Archive>
void serialize(Archive& archive, FlowerSpot& spot, unsigned int version)
{
    boost::serialization::split_free(archive, spot, version);
}

/** A bed's decorations in the saved farm, written as a vector of pointers
    is ("count", "item_version", the pointers) but read with its count held
    to the bed's spots, since every decoration covers one at least: a
    damaged count must not make room for billions. */
class SavedDecorationList
{
public:
    SavedDecorationList(std::vector<FlowerBedDecoration*>& decorations, std::size_t most)
        : mDecorations(decorations), mMost(most)
    {
    }

    template <class Archive>
    void save(Archive& archive, unsigned int /*version*/) const
    {
        const boost::serialization::collection_size_type count(mDecorations.size());
        const boost::serialization::item_version_type itemVersion(0);
        archive << make_nvp("count", count);
        archive << make_nvp("item_version", itemVersion);
        for (FlowerBedDecoration* const& decoration : mDecorations)
            archive << make_nvp("item", decoration);
    }

    template <class Archive>
    void load(Archive& archive, unsigned int version)
    {
        refuseNewerBedRecord(version, "decoration list");
        boost::serialization::collection_size_type count(0);
        boost::serialization::item_version_type itemVersion(0);
        archive >> make_nvp("count", count);
        archive >> make_nvp("item_version", itemVersion);
        if (static_cast<std::size_t>(count) > mMost)
            refuse(std::to_string(static_cast<std::size_t>(count)) + " decorations on " + std::to_string(mMost) +
                   " spots");
        mDecorations.assign(count, nullptr);
        for (FlowerBedDecoration*& decoration : mDecorations)
        {
            archive >> make_nvp("item", decoration);
            if (gReadingBeds)
                checkMade(decoration, gReadingBeds->madeDecorations, "decoration");
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    std::vector<FlowerBedDecoration*>& mDecorations; ///< the bed's, or the record's being read
    std::size_t mMost;                               ///< the most a record may hold
};

// --- Checks ------------------------------------------------------------------

namespace
{

/// Colour variants are the last digit of a material's name.
const int kMaxSavedColour = 9;
/// Longest growth time a flower may have, in growth-time units.
const float kMaxSavedGrowUp = 1.0e6f;
/// Largest turn a decoration may have, in radians.
const float kMaxSavedAngle = 1000.0f;
/// More seeds or decorations than a pack ever holds.
const unsigned kMaxSavedPackNumber = 100000;

/// The flower-bed data of the item the record names, which must be a flower or a decoration as asked.
const FlowerbedPropTypeInfo& savedItemData(const std::string& itemName, bool flower, const std::string& where)
{
    const ContentTypeInfo* item = GameDesignData::single().findContentType(itemName);
    if (!item)
        refuse(where + ": unknown item " + QOR::clipText(itemName));
    const auto* data = dynamic_cast<const FlowerbedPropTypeInfo*>(item->specificInfo.get());
    if (!data || data->isFlower != flower)
        refuse(where + ": " + QOR::clipText(itemName) + (flower ? " is no flower" : " is no decoration"));
    return *data;
}

void checkFlower(const Flower& flower, const std::string& where)
{
    const FlowerbedPropTypeInfo& data = savedItemData(flower.getContentName(), true, where);
    if (flower.getFlowerName() != data.mesh)
        refuse(where + ": flower " + QOR::clipText(flower.getFlowerName()) + " is not the item's");
    if (flower.getColour() < 0 || flower.getColour() > kMaxSavedColour)
        refuse(where + ": colour " + std::to_string(flower.getColour()));
    if (!(flower.getPhase() >= 0.0f && flower.getPhase() <= 1.0f))
        refuse(where + ": phase out of 0..1");
    if (!(flower.getGrowUp() >= 0.0f && flower.getGrowUp() <= kMaxSavedGrowUp))
        refuse(where + ": growth time out of range");
}

void checkDecoration(const FlowerBedDecoration& decoration, const std::string& where)
{
    const FlowerbedPropTypeInfo& data = savedItemData(decoration.getContentName(), false, where);
    if (decoration.getName() != data.mesh)
        refuse(where + ": model " + QOR::clipText(decoration.getName()) + " is not the item's");
    if (decoration.getColour() < 0 || decoration.getColour() > kMaxSavedColour)
        refuse(where + ": colour " + std::to_string(decoration.getColour()));
    const Ogre::Vector2& at = decoration.getPosition();
    if (!(std::fabs(at.x) <= kMaxFlowerBedCoordinate && std::fabs(at.y) <= kMaxFlowerBedCoordinate))
        refuse(where + ": position out of range");
    if (!(std::fabs(decoration.getAngle()) <= kMaxSavedAngle))
        refuse(where + ": angle out of range");
}

/** The record fits the bed: the same grid, every value in range, each flower
    on one spot, each decoration of the bed's list on the spots it covers. */
void checkSavedBed(const SavedFlowerBed& saved, const FlowerBed& bed, std::size_t index, std::set<const void*>& seen)
{
    const std::string where = "bed " + std::to_string(index);
    std::map<const FlowerBedDecoration*, int> covered;
    for (std::size_t i = 0; i < saved.decorations.size(); ++i)
    {
        const FlowerBedDecoration* decoration = saved.decorations[i];
        const std::string at = where + ", decoration " + std::to_string(i);
        if (!decoration)
            refuse(at + ": missing");
        if (!seen.insert(decoration).second)
            refuse(at + ": listed twice");
        checkDecoration(*decoration, at);
        covered[decoration] = 0;
    }
    const std::vector<FlowerSpot*>& spots = bed.getSpots();
    for (std::size_t i = 0; i < spots.size(); ++i)
    {
        const FlowerSpot& spot = saved.spots[i];
        const std::string at = where + ", spot " + std::to_string(i);
        if (spot.column != spots[i]->column || spot.row != spots[i]->row)
            refuse(at + ": column " + std::to_string(spot.column) + ", row " + std::to_string(spot.row) +
                   " where the bed has " + std::to_string(spots[i]->column) + ", " + std::to_string(spots[i]->row));
        if (spot.flower && spot.decoration)
            refuse(at + ": a flower and a decoration");
        if (spot.occupied != (spot.flower || spot.decoration))
            refuse(at + (spot.occupied ? ": occupied by nothing" : ": not occupied by what stands there"));
        if (spot.flower)
        {
            if (!seen.insert(spot.flower).second)
                refuse(at + ": a flower that stands elsewhere too");
            checkFlower(*spot.flower, at);
        }
        if (spot.decoration)
        {
            const auto it = covered.find(spot.decoration);
            if (it == covered.end())
                refuse(at + ": a decoration the bed does not have");
            ++it->second;
        }
    }
    for (const auto& entry : covered)
    {
        if (entry.second == 0)
            refuse(where + ": a decoration on no spot");
    }
}

} // namespace

// --- The manager ---------------------------------------------------------------

template <class Archive>
void FlowerBedManager::save(Archive& archive, unsigned int /*version*/) const
{
    for (const FlowerBed* bed : getAllBeds())
    {
        std::vector<FlowerBedDecoration*> decorations = bed->getDecorations();
        const SavedDecorationList list(decorations, decorations.size());
        archive << make_nvp("decorations", list);
        for (const FlowerSpot* spot : bed->getSpots())
            archive << make_nvp("spot", *spot);
    }
    archive << make_nvp("flowers", mFlowerCount);
    archive << make_nvp("decorationValue", mDecorationValue);
    for (int pack = 0; pack < FlowerStock::kPacks; ++pack)
    {
        const ContentTypeInfo* item = mpFlowerStock ? mpFlowerStock->getPackItem(pack) : nullptr;
        const std::string name = item ? item->name : std::string();
        const unsigned number = item ? mpFlowerStock->getPackNumber(pack) : 0u;
        archive << make_nvp("item", name);
        archive << make_nvp("number", number);
    }
}

SavedFlowerBeds::SavedFlowerBeds() = default;

SavedFlowerBeds::~SavedFlowerBeds()
{
    clearObjects();
}

SavedFlowerBeds::SavedFlowerBeds(SavedFlowerBeds&& other) noexcept
    : beds(std::move(other.beds))
    , flowers(other.flowers)
    , decorationValue(other.decorationValue)
    , madeFlowers(std::move(other.madeFlowers))
    , madeDecorations(std::move(other.madeDecorations))
{
    std::copy(std::begin(other.packs), std::end(other.packs), std::begin(packs));
    other.beds.clear();
    other.madeFlowers.clear();
    other.madeDecorations.clear();
}

void SavedFlowerBeds::clearObjects()
{
    for (Flower* flower : madeFlowers)
        delete flower;
    for (FlowerBedDecoration* decoration : madeDecorations)
        delete decoration;
    madeFlowers.clear();
    madeDecorations.clear();
    beds.clear();
}

namespace
{
/// Makes the record the one that takes what the archive makes, while it lives.
class ReadingBeds
{
public:
    explicit ReadingBeds(SavedFlowerBeds& saved)
    {
        QOR_ASSERT(!gReadingBeds);
        gReadingBeds = &saved;
    }
    ~ReadingBeds() { gReadingBeds = nullptr; }
    ReadingBeds(const ReadingBeds&) = delete;
    ReadingBeds& operator=(const ReadingBeds&) = delete;
};
} // namespace

template <class Archive>
SavedFlowerBeds FlowerBedManager::readSaved(Archive& archive) const
{
    const std::vector<FlowerBed*> beds = getAllBeds();
    SavedFlowerBeds saved;
    saved.beds.resize(beds.size());
    try
    {
        const ReadingBeds reading(saved);
        for (std::size_t i = 0; i < beds.size(); ++i)
        {
            SavedDecorationList list(saved.beds[i].decorations, beds[i]->getSpots().size());
            archive >> make_nvp("decorations", list);
            saved.beds[i].spots.resize(beds[i]->getSpots().size());
            for (FlowerSpot& spot : saved.beds[i].spots)
                archive >> make_nvp("spot", spot);
        }
        archive >> make_nvp("flowers", saved.flowers);
        archive >> make_nvp("decorationValue", saved.decorationValue);
        for (SavedFlowerPack& pack : saved.packs)
        {
            std::string name;
            archive >> make_nvp("item", name);
            archive >> make_nvp("number", pack.number);
            if (name.empty())
            {
                if (pack.number != 0)
                    refuse(std::to_string(pack.number) + " of nothing in a pack");
                continue;
            }
            if (pack.number > kMaxSavedPackNumber)
                refuse("a pack of " + std::to_string(pack.number));
            // An item the design no longer has for the beds leaves its pack as it is.
            const ContentTypeInfo* item = GameDesignData::single().findContentType(name);
            if (item && dynamic_cast<const FlowerbedPropTypeInfo*>(item->specificInfo.get()))
                pack.item = item;
        }
    }
    catch (const boost::archive::archive_exception& e)
    {
        refuse(e.what());
    }
    catch (const std::length_error&)
    {
        refuse("a text longer than any");
    }
    catch (const std::bad_alloc&)
    {
        refuse("a text longer than memory holds");
    }
    std::set<const void*> seen;
    for (std::size_t i = 0; i < beds.size(); ++i)
        checkSavedBed(saved.beds[i], *beds[i], i, seen);
    if (seen.size() != saved.madeFlowers.size() + saved.madeDecorations.size())
        refuse("flowers or decorations that stand on no bed");
    if (saved.flowers < 0)
        refuse("flower count " + std::to_string(saved.flowers));
    if (saved.decorationValue < 0)
        refuse("decoration value " + std::to_string(saved.decorationValue));
    return saved;
}

void FlowerBedManager::restoreSaved(SavedFlowerBeds& saved)
{
    const std::vector<FlowerBed*> beds = getAllBeds();
    QOR_ASSERT(saved.beds.size() == beds.size());
    // Every object the record made is on a spot or in a list of its bed (checked): the beds take them all.
    saved.madeFlowers.clear();
    saved.madeDecorations.clear();
    for (std::size_t i = 0; i < beds.size(); ++i)
        beds[i]->restoreSaved(saved.beds[i]);
    saved.beds.clear();
    restoreCounters(saved.flowers, saved.decorationValue);
    for (int pack = 0; pack < FlowerStock::kPacks; ++pack)
    {
        if (mpFlowerStock && saved.packs[pack].item)
            mpFlowerStock->setPack(pack, saved.packs[pack].item, saved.packs[pack].number);
    }
}

template <class Archive>
void FlowerBedManager::load(Archive& archive, unsigned int version)
{
    refuseNewerBedRecord(version, "flower beds");
    SavedFlowerBeds saved = readSaved(archive);
    restoreSaved(saved);
}

// The archive the farm is saved in.
template void FlowerBedManager::save(boost::archive::text_oarchive&, unsigned int) const;
template void FlowerBedManager::load(CheckedTextIArchive&, unsigned int);
template SavedFlowerBeds FlowerBedManager::readSaved(CheckedTextIArchive&) const;

} // namespace Game
