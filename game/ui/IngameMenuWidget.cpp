/*
 * Offers two buttons, one that closes the menu and one that swaps it for the question about
 * leaving.
 */
#include "game/ui/IngameMenuWidget.h"

#include "game/ui/FlowActivities.h"
#include "gui/Control.h"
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
        // The dialog is found and the question taken from the activity while the menu is still
        // open; only then does the menu close and the dialog open in its place.
        VelGui::Widget* dialog = getOwner()->findWidget("dialog");
        QOR_ASSERT(dialog != NULL);
        DialogActivity* question = getActivitySecure<IngameMenuActivity>()->askToLeave();
        close();
        dialog->open(question, true);
        break;
    }
    case T_RETURN:
        close();
        break;
    default:
        break;
    }
}

} // namespace Game
