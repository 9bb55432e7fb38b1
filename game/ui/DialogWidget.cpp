#include "game/ui/DialogWidget.h"

#include "game/play/DialogListener.h"
#include "game/ui/FlowActivities.h"
#include "gui/Control.h"
#include "gui/Element.h"

#include <memory>

namespace Game
{

void DialogWidget::onCreate()
{
    mpYes = createButton(this, "btnt_dlgyes", DialogListener::DR_YES);
    mpNo = createButton(this, "btnt_dlgno", DialogListener::DR_NO);
    mpOk = createButton(this, "btnt_dlgok", DialogListener::DR_OK);
    mpText = VelGui::requireElement(getRootElement(), "dlg_simple_txt", false);
    mpText->setVisible(true);
}

void DialogWidget::onOpen()
{
    const DialogActivity* activity = getActivitySecure<DialogActivity>();
    // A message may quote what the game was told of a fault (a file's path, the database's words): shown as
    // text from outside, its long words cut at the box.
    VelGui::toTextElement(mpText)->setOutsideText(activity->getText());
    for (Button* button : {mpYes, mpNo, mpOk})
        button->getRoot()->setVisible(false);
    switch (activity->getMode())
    {
    case DialogActivity::DM_MESSAGE:
        mpYes->setEnabled(false);
        mpNo->setEnabled(false);
        mpOk->getRoot()->setVisible(true);
        break;
    case DialogActivity::DM_QUESTION:
        mpOk->setEnabled(false);
        mpNo->getRoot()->setVisible(true);
        mpYes->getRoot()->setVisible(true);
        break;
    default:
        break;
    }
}

void DialogWidget::onControlClicked(VelGui::Control* control)
{
    // Closing deletes the activity: what the listener needs is taken first, and a listener the question owns.
    DialogActivity* activity = getActivitySecure<DialogActivity>();
    DialogListener* listener = activity->getListener();
    const std::unique_ptr<DialogListener> owned = activity->takeOwnedListener();
    const int result = control->getTag();
    close();
    if (listener)
        listener->onDialogResult(result);
}

} // namespace Game
