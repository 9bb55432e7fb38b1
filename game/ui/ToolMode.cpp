/*
 * Wraps a tool's activation hooks and passes tool switches to its host; setInterface() must come
 * before activate() and switchToManagerTool().
 */
#include "game/ui/ToolMode.h"

#include "game/play/ToolModeType.h"
#include "qor/QorAssert.h"

namespace Game
{

const char* getToolModeName(int type)
{
    switch (type)
    {
    case TM_NULL:
        return "TM_NULL";
    case TM_ANIMAL_MOVER:
        return "TM_ANIMAL_MOVER";
    case TM_FLOWER:
        return "TM_FLOWER";
    case TM_PLAN:
        return "TM_PLAN";
    case TM_MANAGER:
        return "TM_MANAGER";
    case TM_PROP:
        return "TM_PROP";
    case TM_DEBUG:
        return "TM_DEBUG";
    default:
        return "<UNKNOWN>";
    }
}

void ToolMode::activate(int forced, std::unique_ptr<ActivateToolParam> param)
{
    QOR_ASSERT(mpInterface);
    // The argument owns the parameter until this method returns; the hook borrows it through the
    // member, which is reset so that it never dangles.
    mpActivateParam = param.get();
    onActivate(forced);
    mpActivateParam = nullptr;
}

void ToolMode::deactivate(std::unique_ptr<DeactivateToolParam> param)
{
    mpDeactivateParam = param.get();
    onDeactivate();
    mpDeactivateParam = nullptr;
}

bool ToolMode::isActive() const
{
    // A tool without a host is simply inactive, so this may be asked before registration.
    return mpHost && mpHost->getActiveTool() == this;
}

void ToolMode::switchToManagerTool()
{
    QOR_ASSERT(mpInterface);
    mpHost->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
}

} // namespace Game
