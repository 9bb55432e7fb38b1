#pragma once

#include <string>

namespace Game
{

/** The in-game interface as the scenario state reaches it: the cursor and
    whether a window is up. The play state gives the state the interface it
    builds. Main thread only. */
class Interface
{
public:
    virtual ~Interface() = default;

    virtual void showCursor() = 0;
    /// Whether the window of that name is open and visible.
    virtual bool isWindowVisible(const std::string& name) const = 0;
};

} // namespace Game
