#pragma once

#include "qor/QorException.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/mpl/int.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/level.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/tracking.hpp>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Game
{

/** A record stored by a newer game than this one: its stored class
    version is above the class's own. The archive reads such a record as if
    it were current, so every record refuses it itself: throws
    QOR::Exception naming the record after the refusal's own words. */
inline void refuseNewerRecord(unsigned int stored, unsigned int current, const std::string& record,
                              const char* refusal = "Bad saved farm: ")
{
    if (stored > current)
        QOR_THROW(refusal + record + " of version " + std::to_string(stored) + ", newer than this game's " +
                  std::to_string(current));
}

/** What the records read from one archive are and what they have taken
    over. The archive resolves a reference to a record already read by its
    number alone, so a damaged or forged number can name a record of
    another kind: every record that can be referred to notes itself here as
    it is read (note), and every reference read is checked against the
    notes (expect). A record taken over is claimed, so that an object the
    archive names twice is owned by one record only and freed once. Kept by
    the archive as its helper. */
class SavedClaims
{
public:
    SavedClaims() = default;
    SavedClaims(const SavedClaims&) = delete;
    SavedClaims& operator=(const SavedClaims&) = delete;

    /** True the first time the object is claimed: its claimer owns it from
        then on; null is never claimed. */
    bool claim(const void* object) { return object && mClaimed.insert(object).second; }

    /** The record of kind T at this address is being read. Until a record
        that owns it claims it, the record is the archive's: freeUnclaimed
        deletes it. */
    template <class T>
    void note(const T* record)
    {
        if (mKinds.insert_or_assign(record, std::type_index(typeid(T))).second)
            mNoted.emplace_back(record, [](const void* object) { delete static_cast<const T*>(object); });
    }
    /// Some record read is owned by none.
    bool hasUnclaimed() const
    {
        for (const auto& noted : mNoted)
        {
            if (!mClaimed.count(noted.first))
                return true;
        }
        return false;
    }
    /** After a refused read: deletes every record read that no record
        claimed, the last read first (a record's own parts are claimed by it
        and go with it). */
    void freeUnclaimed()
    {
        for (auto it = mNoted.rbegin(); it != mNoted.rend(); ++it)
        {
            if (mClaimed.insert(it->first).second)
                it->second(it->first);
        }
    }
    /** A reference read: null, or a record of kind T read from this
        archive; else throws QOR::Exception naming what held it. */
    template <class T>
    void expect(const T* record, const char* holder) const
    {
        if (!record)
            return;
        const auto it = mKinds.find(record);
        if (it == mKinds.end() || it->second != std::type_index(typeid(T)))
            QOR_THROW(std::string("Bad saved farm: ") + holder + " refers to a record of another kind");
    }

    /// The claims of the archive being read.
    template <class Archive>
    static SavedClaims& of(Archive& archive)
    {
        return archive.template get_helper<SavedClaims>(&sHelperKey);
    }

private:
    static inline char sHelperKey = 0; ///< its address tells the archive's helpers apart
    std::set<const void*> mClaimed;
    std::map<const void*, std::type_index> mKinds;                     ///< every record read that can be referred to
    std::vector<std::pair<const void*, void (*)(const void*)>> mNoted; ///< in reading order, with their deleters
};

/** A vector or list of the saved farm, of pointers to records or of plain
    values (numbers and enumerations), in the archive's own collection
    format: "count", "item_version", then the items in order. It writes
    exactly what the archive writes for the container itself, including the
    class information a collection of records or enumerations carries the
    first time, so one of these must stand for every collection of its
    container type in an archive.

    Reading differs from the archive's own: the items are appended one at a
    time as they are read, never reserved by the stored count, so a damaged
    count ends at the end of the text instead of in one huge allocation;
    a count above kMaxItems is refused at once. Items read before a failure
    stay in the container for its owner to release. The wrapper holds a
    reference to the container and lives for one field. A list of an
    enumeration is kept as plain numbers with kClassInfo set and the
    enumeration as Kind (each enumeration its own class in the archive), so
    that a damaged value is checked as a number before it becomes an
    enumerator. */
template <class Container, bool kClassInfo = !std::is_arithmetic<typename Container::value_type>::value,
          class Kind = void>
class SavedCollection
{
public:
    using Item = typename Container::value_type;
    static_assert(std::is_pointer<Item>::value || std::is_arithmetic<Item>::value || std::is_enum<Item>::value,
                  "a saved collection holds pointers to records or plain values");

    /// Most items a saved collection may hold.
    static constexpr std::size_t kMaxItems = 1u << 20;

    /// Reading refuses a count above maxItems.
    explicit SavedCollection(Container& items, std::size_t maxItems = kMaxItems) : mItems(items), mMaxItems(maxItems) {}

    template <class Archive>
    void save(Archive& archive, unsigned int /*version*/) const
    {
        const boost::serialization::collection_size_type count(mItems.size());
        archive << boost::serialization::make_nvp("count", count);
        const boost::serialization::item_version_type itemVersion(0);
        archive << boost::serialization::make_nvp("item_version", itemVersion);
        for (const Item& item : mItems)
            archive << boost::serialization::make_nvp("item", item);
    }

    template <class Archive>
    void load(Archive& archive, unsigned int version)
    {
        refuseNewerRecord(version, 0, "a list");
        boost::serialization::collection_size_type count(0);
        archive >> boost::serialization::make_nvp("count", count);
        if (static_cast<std::size_t>(count) > mMaxItems)
            QOR_THROW("Saved list too long: " + std::to_string(static_cast<std::size_t>(count)) + " items");
        boost::serialization::item_version_type itemVersion(0);
        if (boost::archive::library_version_type(3) < archive.get_library_version())
            archive >> boost::serialization::make_nvp("item_version", itemVersion);
        for (std::size_t i = 0; i < count; ++i)
        {
            Item item{};
            archive >> boost::serialization::make_nvp("item", item);
            expectRecord(archive, item);
            mItems.push_back(item);
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    template <class Archive, class T>
    static void expectRecord(Archive& archive, T* item)
    {
        SavedClaims::of(archive).expect(item, "a list");
    }
    template <class Archive, class T>
    static void expectRecord(Archive&, const T&)
    {
    }

    Container& mItems;
    std::size_t mMaxItems; ///< most items a read accepts
};

} // namespace Game

namespace boost
{
namespace serialization
{
/// Plain numbers go without class information, like the archive's own vectors of them; enumerations with it.
template <class Container, bool kClassInfo, class Kind>
struct implementation_level_impl<const Game::SavedCollection<Container, kClassInfo, Kind>>
{
    using tag = mpl::integral_c_tag;
    using type = mpl::int_<kClassInfo ? object_class_info : object_serializable>;
    BOOST_STATIC_CONSTANT(int, value = type::value);
};

/// Never written through a pointer: no object tracking.
template <class Container, bool kClassInfo, class Kind>
struct tracking_level_impl<const Game::SavedCollection<Container, kClassInfo, Kind>>
{
    using tag = mpl::integral_c_tag;
    using type = mpl::int_<track_never>;
    BOOST_STATIC_CONSTANT(int, value = type::value);
};
} // namespace serialization
} // namespace boost
