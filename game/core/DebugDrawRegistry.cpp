/*
 * Keeps the debug-drawing switches in a map by name; asking for an unknown name answers off and
 * adds no entry.
 */
#include "game/core/DebugDrawRegistry.h"

namespace Game
{

namespace
{
DebugDrawRegistry gDebugDrawRegistry;
}

bool DebugDrawRegistry::isDebugDrawOn(const std::string& name) const
{
    const std::map<std::string, bool>::const_iterator found = mSwitches.find(name);
    return found != mSwitches.end() && found->second;
}

void DebugDrawRegistry::setDebugDrawOn(const std::string& name, bool on)
{
    mSwitches[name] = on;
}

} // namespace Game
