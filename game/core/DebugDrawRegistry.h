#pragma once

#include "qor/QorSingleton.h"

#include <map>
#include <string>

namespace Game
{

/** Named switches for debug drawing ("DrawLabel", "DummyRadius", ...).
    One static instance exists from before the program's entry; it starts
    empty, so every switch is off until a developer build turns it on. */
class DebugDrawRegistry : public QOR::Singleton<DebugDrawRegistry>
{
public:
    /// True only for a switch that is present and on.
    bool isDebugDrawOn(const std::string& name) const;
    void setDebugDrawOn(const std::string& name, bool on);

private:
    std::map<std::string, bool> mSwitches; ///< switch name to on/off
};

} // namespace Game
