#pragma once

#include "qor/QorAssert.h"

#include <cstddef>
#include <cstdint>

namespace QOR
{

/** Base of every process-wide manager: one instance per class, reached
    through single(). The instance registers itself while it is constructed
    and deregisters in its destructor; the owner (usually the application
    root) decides its lifetime. */
template <class T>
class Singleton
{
public:
    static T& single()
    {
        QOR_ASSERT(mSingle != NULL);
        return *mSingle;
    }

    static T* singlePtr() { return mSingle; } ///< null while no instance exists

protected:
    Singleton()
    {
        QOR_ASSERT(mSingle == NULL);
        // The derived object is not built yet, so no cast through it: find its
        // address from where this base lies inside a T.
        const std::uintptr_t fake = 0x10000;
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(
            reinterpret_cast<std::uintptr_t>(static_cast<Singleton<T>*>(reinterpret_cast<T*>(fake))) - fake);
        mSingle = reinterpret_cast<T*>(reinterpret_cast<char*>(this) - offset);
    }
    ~Singleton() { mSingle = NULL; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* mSingle; ///< the one instance, or null
};

template <class T>
T* Singleton<T>::mSingle = NULL;

} // namespace QOR
