#pragma once

#include "qor/QorAssert.h"

#include <algorithm>
#include <vector>

/** Base of an event source: the listeners in registration order, not owned.
    The source notifies them itself, first to last. Removing a listener while
    the same list is being walked is up to the source to make safe. */
template <class T>
class ListenerManager
{
public:
    /// Appends the listener; false when it is registered already.
    virtual bool addListener(T* pListenerTemplate)
    {
        QOR_ASSERT(pListenerTemplate);
        if (std::find(mListeners.begin(), mListeners.end(), pListenerTemplate) != mListeners.end())
            return false;
        mListeners.push_back(pListenerTemplate);
        return true;
    }

    /// Removes the listener; false when it was not registered.
    virtual bool removeListener(T* pListenerTemplate)
    {
        QOR_ASSERT(pListenerTemplate);
        auto it = std::find(mListeners.begin(), mListeners.end(), pListenerTemplate);
        if (it == mListeners.end())
            return false;
        mListeners.erase(it);
        return true;
    }

    const std::vector<T*>& getListeners() const { return mListeners; }

protected:
    ~ListenerManager() = default;

    std::vector<T*> mListeners; ///< registered listeners, first registered first
};
