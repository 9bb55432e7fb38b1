#pragma once

#include <string>

namespace VelGui
{
class Widget;
}

namespace Game
{
class Input;
class PlayInterface;

/** What the window factory asks of the interface that owns it: the windows
    by name, the input, the info windows closed but one, and the interface
    as play reaches it (the in-game menu and the job log ask it for an exit
    or a tool). The interface implements it, so that the factory needs
    nothing more of it. */
class WindowHost
{
public:
    /// The window of the name, or null when it is not made yet.
    virtual VelGui::Widget* findWidget(const std::string& name) const = 0;
    virtual Input* getInput() const = 0;
    /// Closes every info window but the one of the name.
    virtual void closeOtherInfoWindows(const std::string& keep) = 0;
    virtual PlayInterface& getPlayInterface() = 0;

protected:
    ~WindowHost() = default;
};

} // namespace Game
