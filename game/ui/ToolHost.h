#pragma once

namespace Game
{
class ActivateToolParam;
class DeactivateToolParam;
class ToolMode;

/** What a tool asks of the interface that registered it: which tool is the
    active one, and a switch to another. The interface implements it, so that
    the tools' base needs nothing more of it. */
class ToolHost
{
public:
    /// The active tool, or null.
    virtual ToolMode* getActiveTool() const = 0;
    /** Switches to the tool of the type (a ToolModeType value), handing it the
        argument and the records, which are deleted once read. */
    virtual void setToolMode(int type, int argument, ActivateToolParam* activate, DeactivateToolParam* deactivate) = 0;

protected:
    ~ToolHost() = default;
};

} // namespace Game
