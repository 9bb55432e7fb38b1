/*
 * Puts five tabs on the manager tool's bar and turns a click on one into a request to the tool or
 * to the interface's windows. onCreate() finds the elements that the other methods use, onOpen()
 * and onClose() show and hide the plate, and onControlClicked() branches on the tab's tag. Whether
 * there are animals is asked of the tool each time and not stored here.
 */
#include "game/tool/ManagerPanelWidget.h"

#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
// Indexed by Tag, so the names must stay in the order from T_PLAN to T_SYSTEM.
const char* const kToolBarTabs[] = {"btn2_planmod", "btn2_flowmod", "btn2_animod", "btn2_catwind", "btn2_syswind"};
} // namespace

const char* const ManagerPanelWidget::kName = "tool_manager_panel";

ManagerTool* ManagerPanelWidget::tool() const
{
    return getActivitySecure<ManagerTool>();
}

void ManagerPanelWidget::onCreate()
{
    for (int tag = T_PLAN; tag <= T_SYSTEM; ++tag)
        createTab(this, kToolBarTabs[tag], tag);
    mpPanel = VelGui::requireElement(getRootElement(), "panelbottom1", true);
    mpMoverLock = VelGui::requireElement(getRootElement(), "btn2_animod_lock", false);
}

void ManagerPanelWidget::onOpen()
{
    ManagerTool* manager = tool();
    QOR_ASSERT(manager->getInterface());
    manager->getInterface()->closeInfoWindows();
    // Back from another tool at once, the bar may still be running the hide of its last closing.
    VelGui::showElementAgain(mpPanel);
    // The lock is set only at opening and does not disable the tab: a click asks hasAnimals()
    // again and decides by that answer.
    mpMoverLock->setVisible(!manager->hasAnimals());
}

void ManagerPanelWidget::onClose()
{
    VelGui::hideElement(mpPanel);
}

void ManagerPanelWidget::onControlClicked(VelGui::Control* control)
{
    ManagerTool* manager = tool();
    UIActivityFactoryImpl* windows = manager->getInterface()->getWindows();
    switch (control->getTag())
    {
    case T_PLAN:
        manager->switchToTool(TM_PLAN);
        break;
    case T_FLOWER:
        manager->switchToTool(TM_FLOWER);
        break;
    case T_MOVER:
        if (manager->hasAnimals())
            manager->startMovingSelectedAnimal();
        else
            manager->showMoverDisabledDialog();
        break;
    case T_CATALOG:
        if (windows)
            windows->openCatalog();
        break;
    case T_SYSTEM:
        if (windows)
            windows->openIngameMenu();
        break;
    default:
        break;
    }
    resetControls();
}

} // namespace Game
