#pragma once

#include <cstdlib>
#include <string>

namespace OrvalenTest
{

/** Sets (or, for a null value, unsets) an environment variable for the life
    of the guard, and gives it back its old value, or none, at the end. */
class EnvGuard
{
public:
    EnvGuard(const char* name, const char* value) : mName(name)
    {
        const char* old = std::getenv(name);
        mHadValue = old != nullptr;
        if (old)
            mOldValue = old;
        set(value);
    }
    ~EnvGuard() { set(mHadValue ? mOldValue.c_str() : nullptr); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    /// Another value (null: unset) until the guard ends.
    void set(const char* value) const
    {
        if (value)
            ::setenv(mName.c_str(), value, 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOldValue;
    bool mHadValue = false;
};

} // namespace OrvalenTest
