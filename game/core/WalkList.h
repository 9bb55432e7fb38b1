#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Game
{

/** An ordered list of objects that are told something every frame or on
    every event (Animables, listeners), not owned, which may change while it
    is being walked.

    An object added during a walk is reached by the same walk. An object
    removed during a walk is not reached by it any more: its slots are
    emptied at once and closed up when the outermost walk ends, so an object
    that removes itself and is deleted in its own call is never touched
    again, and a later add of the same object counts as a fresh entry.
    Duplicates are kept; removal takes every occurrence. */
template <class T>
class WalkList
{
public:
    void add(T* item) { mItems.push_back(item); }

    void remove(T* item)
    {
        if (mWalkDepth > 0)
        {
            std::replace(mItems.begin(), mItems.end(), item, static_cast<T*>(nullptr));
            return;
        }
        mItems.erase(std::remove(mItems.begin(), mItems.end(), item), mItems.end());
    }

    void clear()
    {
        if (mWalkDepth > 0)
            std::fill(mItems.begin(), mItems.end(), static_cast<T*>(nullptr));
        else
            mItems.clear();
    }

    /// Live entries: those not removed during a walk still in progress.
    std::size_t size() const
    {
        return static_cast<std::size_t>(std::count_if(mItems.begin(), mItems.end(), [](T* item) { return item != nullptr; }));
    }

    /// How often the item is listed (removed entries are not).
    std::size_t count(const T* item) const
    {
        return item ? static_cast<std::size_t>(std::count(mItems.begin(), mItems.end(), item)) : 0u;
    }

    /// Calls fn(item) for every live entry, first to last; walks may nest.
    template <class Fn>
    void forEach(Fn fn)
    {
        WalkGuard guard(*this);
        // The size is read again on each step so that entries appended by
        // the call are reached too.
        for (std::size_t i = 0; i < mItems.size(); ++i)
        {
            if (T* item = mItems[i])
                fn(item);
        }
    }

private:
    /// Counts the walk in and out, also when a call throws.
    class WalkGuard
    {
    public:
        explicit WalkGuard(WalkList& list) : mList(list) { ++mList.mWalkDepth; }
        ~WalkGuard()
        {
            if (--mList.mWalkDepth == 0)
                mList.compact();
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        WalkList& mList;
    };

    void compact()
    {
        mItems.erase(std::remove(mItems.begin(), mItems.end(), static_cast<T*>(nullptr)), mItems.end());
    }

    std::vector<T*> mItems; ///< entries in registration order; null marks one removed mid-walk
    int mWalkDepth = 0;     ///< number of walks in progress over this list
};

} // namespace Game
