#include "game/ui/IngameMenuWidget.h"

#include "game/ui/FlowActivities.h"
#include "gui/Control.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

void IngameMenuWidget::onCreate()
{
    createButton(this, "btnt_igmexit", T_EXIT)->setVisible(true);
    createButton(this, "btnt_igmret", T_RETURN)->setVisible(true);
}

void IngameMenuWidget::onControlClicked(VelGui::Control* control)
{
    switch (control->getTag())
    {
    case T_EXIT:
    {
        VelGui::Widget* dialog = getOwner()->findWidget("dialog");
        QOR_ASSERT(dialog != NULL);
        dialog->open(new DialogActivity(DialogActivity::DM_QUESTION, TextUtils::translate("dialog/unsaved"), this),
                     true);
        break;
    }
    case T_RETURN:
        close();
        break;
    default:
        break;
    }
}

void IngameMenuWidget::onDialogResult(int result)
{
    if (result == DR_YES)
        getActivitySecure<IngameMenuActivity>()->quit();
    close();
}

} // namespace Game
