/*
 * Tracks whether one tutorial step is completed: show puts its texts up, and handleTrigger marks
 * it done, then optionally waits for the acknowledgement's end.
 */
#include "game/ui/TutorialTask.h"

#include "game/design/GameEnums.h"
#include "game/ui/TutorialWidgetsManager.h"

namespace Game
{

TutorialTask::TutorialTask(const std::string& caption, const std::string& text, int trigger, bool showOk,
                           TutorialWidgetsManager* widgets)
    : mCaption(caption), mText(text), mTrigger(trigger), mShowOk(showOk), mpWidgets(widgets)
{
}

void TutorialTask::show()
{
    if (mpWidgets)
        mpWidgets->showTask(mCaption, mText, mTrigger == TT_TIMEOUTED, mTrigger == TT_TUTORIAL_CLOSED);
}

void TutorialTask::handleTrigger(int trigger)
{
    // Checked first, so a repeat of the completing trigger can't hide the text or show the
    // acknowledgement a second time.
    if (mDone)
    {
        if (mWaitingForOk && trigger == kNextTrigger)
            mWaitingForOk = false;
        return;
    }
    if (trigger != mTrigger && !(mTrigger == TT_TIMEOUTED && trigger == TT_TUTORIAL_CLOSED))
        return;
    mDone = true;
    // Hidden without a word: the closing would come back as a trigger while this one is handled.
    if (mpWidgets)
        mpWidgets->hideText(false);
    if (mShowOk)
    {
        // Without widgets the wait begins all the same, and kNextTrigger must still come to end
        // it.
        mWaitingForOk = true;
        if (mpWidgets)
            mpWidgets->showOk();
    }
}

} // namespace Game
