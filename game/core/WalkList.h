#pragma once

#include "qor/QorAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Game
{

/** An ordered list of objects that are told something every frame or on
    every event (Animables, listeners), not owned, which may change while it
    is being walked.

    An object added during a walk is reached by the same walk. An object
    removed during a walk is not reached by it any more: its slots are
    emptied at once and closed up later, never during a walk, so an object
    that removes itself and is deleted in its own call is never touched
    again, and a later add of the same object counts as a fresh entry.
    Duplicates are kept; removal takes every occurrence.

    An entry may sleep: it keeps its place in the order but walks pass it
    over without touching it, until it is woken. Waking puts it back in its
    place, so a walk under way reaches an entry woken behind the one being
    told, and not one woken in front of it; no walk reaches an entry twice.
    A large list of mostly idle objects is walked at the cost of its awake
    ones and of one bit per sleeper. Sleep and wake apply to every
    occurrence of the object; a new entry is awake. */
template <class T>
class WalkList
{
public:
    void add(T* item)
    {
        const std::size_t index = mItems.size();
        mItems.push_back(item);
        if (index % kWordBits == 0)
            mAwake.push_back(0);
        setAwakeAt(index, true);
        ++mLive;
        if (mpIndex)
        {
            const std::uint64_t ticket = mpIndex->nextTicket++;
            mpIndex->tickets.push_back(ticket);
            mpIndex->slots.emplace(item, ticket);
        }
        else if (mItems.size() >= kIndexedFrom)
            buildIndex();
    }

    void remove(T* item)
    {
        bool removed = false;
        forEachEntryOf(item, [this, &removed](std::size_t index) {
            mItems[index] = nullptr;
            setAwakeAt(index, false);
            --mLive;
            removed = true;
        });
        if (!removed)
            return;
        if (mpIndex)
            mpIndex->slots.erase(item);
        compactIfSparse();
    }

    void clear()
    {
        mpIndex.reset();
        mLive = 0;
        if (mWalkDepth > 0)
        {
            std::fill(mItems.begin(), mItems.end(), static_cast<T*>(nullptr));
            std::fill(mAwake.begin(), mAwake.end(), 0);
            return;
        }
        mItems.clear();
        mAwake.clear();
    }

    /// Walks pass the object over until it is woken; nothing when it is not listed.
    void sleep(T* item) { setAwake(item, false); }
    /// The object is walked again in its place; nothing when it is not listed.
    void wake(T* item) { setAwake(item, true); }
    /// Every entry is walked again.
    void wakeAll()
    {
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (mItems[i])
                setAwakeAt(i, true);
    }
    /// Whether the object is listed and not asleep.
    bool isAwake(T* item) const
    {
        bool awake = false;
        forEachEntryOf(item, [this, &awake](std::size_t index) { awake = isAwakeAt(index); });
        return awake;
    }

    /// Live entries, asleep or awake: those not removed.
    std::size_t size() const { return mLive; }

    /// Calls fn(item) for every awake entry, first to last; walks may nest.
    template <class Fn>
    void forEach(Fn fn)
    {
        WalkGuard guard(*this);
        // The next awake entry is looked up after each call so that entries
        // appended or woken by the call are reached when they lie ahead.
        for (std::size_t i = nextAwake(0); i < mItems.size(); i = nextAwake(i + 1))
            fn(mItems[i]);
    }

private:
    /// Counts the walk in and out, also when a call throws.
    class WalkGuard
    {
    public:
        explicit WalkGuard(WalkList& list) : mList(list) { ++mList.mWalkDepth; }
        ~WalkGuard()
        {
            --mList.mWalkDepth;
            mList.compactIfSparse();
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        WalkList& mList;
    };

    static const std::size_t kWordBits = 64;
    /** Entries from which on an object's entries are found through the
        index; a shorter list (most listener lists) is scanned instead and
        spares the index's allocations. */
    static const std::size_t kIndexedFrom = 32;

    std::size_t indexOf(std::uint64_t ticket) const
    {
        const std::vector<std::uint64_t>& tickets = mpIndex->tickets;
        const auto it = std::lower_bound(tickets.begin(), tickets.end(), ticket);
        QOR_ASSERT(it != tickets.end() && *it == ticket);
        return static_cast<std::size_t>(it - tickets.begin());
    }

    bool isAwakeAt(std::size_t index) const { return (mAwake[index / kWordBits] >> (index % kWordBits)) & 1u; }

    void setAwakeAt(std::size_t index, bool awake)
    {
        const std::uint64_t bit = std::uint64_t(1) << (index % kWordBits);
        if (awake)
            mAwake[index / kWordBits] |= bit;
        else
            mAwake[index / kWordBits] &= ~bit;
    }

    void setAwake(T* item, bool awake)
    {
        forEachEntryOf(item, [this, awake](std::size_t index) { setAwakeAt(index, awake); });
    }

    /// Calls fn(index) for every live entry of the object.
    template <class Fn>
    void forEachEntryOf(T* item, Fn fn) const
    {
        if (!mpIndex)
        {
            for (std::size_t i = 0; i < mItems.size(); ++i)
                if (mItems[i] == item)
                    fn(i);
            return;
        }
        const auto range = mpIndex->slots.equal_range(item);
        for (auto it = range.first; it != range.second; ++it)
            fn(indexOf(it->second));
    }

    void buildIndex()
    {
        mpIndex.reset(new Index);
        for (T* item : mItems)
        {
            const std::uint64_t ticket = mpIndex->nextTicket++;
            mpIndex->tickets.push_back(ticket);
            if (item)
                mpIndex->slots.emplace(item, ticket);
        }
    }

    /// The first awake entry at or after from, or the entry count.
    std::size_t nextAwake(std::size_t from) const
    {
        std::size_t word = from / kWordBits;
        if (word >= mAwake.size())
            return mItems.size();
        std::uint64_t bits = mAwake[word] & (~std::uint64_t(0) << (from % kWordBits));
        while (bits == 0)
        {
            if (++word == mAwake.size())
                return mItems.size();
            bits = mAwake[word];
        }
        return word * kWordBits + static_cast<std::size_t>(__builtin_ctzll(bits));
    }

    /// Closes up the removed entries once they outnumber the live ones, never during a walk.
    void compactIfSparse()
    {
        if (mWalkDepth > 0 || mItems.size() - mLive <= mLive)
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < mItems.size(); ++i)
        {
            if (!mItems[i])
                continue;
            const bool awake = isAwakeAt(i);
            mItems[kept] = mItems[i];
            if (mpIndex)
                mpIndex->tickets[kept] = mpIndex->tickets[i];
            // Kept never passes i, so the bit is read before it can be overwritten.
            setAwakeAt(kept, awake);
            ++kept;
        }
        mItems.resize(kept);
        if (mpIndex)
            mpIndex->tickets.resize(kept);
        mAwake.resize((kept + kWordBits - 1) / kWordBits);
        if (kept % kWordBits != 0)
            mAwake.back() &= (std::uint64_t(1) << (kept % kWordBits)) - 1;
    }

    /// Finds an object's entries in a long list without a scan.
    struct Index
    {
        std::vector<std::uint64_t> tickets;               ///< per entry, rising: its place after a close-up
        std::unordered_multimap<T*, std::uint64_t> slots; ///< each live entry's ticket, by object
        std::uint64_t nextTicket = 0;                     ///< ticket of the next entry
    };

    std::vector<T*> mItems;            ///< entries in registration order; null marks one removed
    std::vector<std::uint64_t> mAwake; ///< one bit per entry, set while it is walked; clear for removed ones
    std::unique_ptr<Index> mpIndex;    ///< made once the list grows long: a short one stays small
    std::size_t mLive = 0;             ///< entries not removed
    int mWalkDepth = 0;                ///< number of walks in progress over this list
};

} // namespace Game
