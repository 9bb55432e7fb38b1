/*
 * Fills the job window from its activity and keeps it current while open. Opening joins the frame
 * list and the job's listeners and writes the texts that stay fixed; each frame then refreshes the
 * worker count and both bars, while the search for an idle worker runs on a slower timer. Closing
 * undoes both registrations, and the job's end or deletion closes the window. The elements found
 * at creation must exist before the first opening.
 */
#include "game/ui/JobInfoWidget.h"

#include "game/design/GameEnums.h"
#include "game/ui/JobInfoActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"

#include <OgreVector.h>

namespace Game
{

namespace
{
enum JobInfoTag
{
    kJobClose = 0,
    kSendWorker = 1,
};
}

JobInfoWidget::~JobInfoWidget()
{
    // A window destroyed while open must leave the job's list, or the job would call a dead
    // listener. After a normal close the pointer is null and nothing is left to remove.
    if (mpListenedJob)
        mpListenedJob->removeListener(this);
}

void JobInfoWidget::onCreate()
{
    showButton(createButton(this, "btn_jobinfcls", kJobClose));
    mpSend = createButton(this, "btn_jobgoto", kSendWorker);
    mpSkillIcon = findWindowPicture(*this, "con_jobinfo_img");
    mpName = findWindowText(*this, "con_jobinfo_txt1");
    mpSkill = findWindowText(*this, "con_jobinfo_txt2");
    mpWorkers = findWindowText(*this, "con_jobinfo_txt4");
    mpFinishedBar = findWindowElement(*this, "con_jobinfo_pro");
    mpDifficulty = findWindowText(*this, "con_jobinfo_txt9");
    mpCritical = findWindowText(*this, "con_jobinfo_tx11");
    mpCriticalCaption = findWindowText(*this, "con_jobinfo_tx12");
    mpCriticalIcon = findWindowElement(*this, "con_jobinfo_img2");
    mpProgressBar = findWindowElement(*this, "con_jobinfo_pro2");
}

JobInfoActivity& JobInfoWidget::activity() const
{
    return *getActivitySecure<JobInfoActivity>();
}

void JobInfoWidget::onOpen()
{
    JobInfoActivity& info = activity();
    mFrames.on();
    mpListenedJob = info.getJob();
    mpListenedJob->addListener(this);
    mpSkillIcon->setPicture(info.getSkillIconName().c_str());
    mpName->setText(info.getJobNameText());
    mpSkill->setText(info.getSkillText());
    mpDifficulty->setText(info.getDifficultyText());
    mpCritical->setText(info.getCriticalText());
    mpCriticalCaption->setText(info.getCriticalCaptionText());
    const bool critical = info.hasCriticalEffect();
    mpCriticalIcon->setVisible(critical);
    mpProgressBar->setVisible(critical);
    refreshProgress();
    // The herd's care is sent from the corral's animals, not from here.
    if (info.getJob()->getWorkType() == W_MAINTAIN_CORRAL)
        hideButton(mpSend);
    else
    {
        // Shown first, because refreshSendButton passes over a hidden button.
        showButton(mpSend);
        refreshSendButton();
    }
    // The button was settled just now, so the next check waits the full interval.
    mSendTimer = kSendCheckSeconds;
}

void JobInfoWidget::onClose()
{
    mFrames.off();
    if (mpListenedJob)
        mpListenedJob->removeListener(this);
    mpListenedJob = nullptr;
}

void JobInfoWidget::onShown()
{
    announceWindowOpened(getName());
}

void JobInfoWidget::refreshProgress()
{
    const JobInfoActivity& info = activity();
    mpWorkers->setText(info.getWorkersText());
    // Only the width follows the share: 3 of 4 finished tasks scale the bar to 0.75 by 1.
    mpFinishedBar->setScale(Ogre::Vector2(info.getFinishedShare(), 1.0f));
    mpProgressBar->setScale(Ogre::Vector2(info.getProgress(), 1.0f));
}

void JobInfoWidget::refreshSendButton()
{
    if (mpSend->getRoot()->isVisible())
        mpSend->setEnabled(activity().hasIdleWorkerNearby());
}

void JobInfoWidget::update(float dt)
{
    // The refreshes below read the activity without checking it, so a frame without one must stop
    // here.
    if (!isShown() || !getActivity())
        return;
    refreshProgress();
    mSendTimer -= dt;
    // With frames of 0.25 seconds the timer runs 0.75, 0.5, 0.25, 0, -0.25, and the fifth frame
    // checks; exactly 0 still waits.
    if (mSendTimer < 0.0f)
    {
        mSendTimer = kSendCheckSeconds;
        refreshSendButton();
    }
}

void JobInfoWidget::onControlClicked(VelGui::Control* control)
{
    switch (control->getTag())
    {
    case kJobClose:
        close();
        break;
    case kSendWorker:
        activity().assignIdleWorkerNearby();
        // The refresh needs the activity, which is there only while the window is open.
        if (isShown())
            refreshSendButton();
        break;
    default:
        break;
    }
}

void JobInfoWidget::onActivityEnded(Activity*)
{
    if (isShown() && getActivity())
        mpFinishedBar->setScale(Ogre::Vector2(activity().getFinishedShare(), 1.0f));
}

void JobInfoWidget::onJobEnded(Job*)
{
    close();
}

void JobInfoWidget::onJobDestroyed(Job* job)
{
    if (job != mpListenedJob)
        return;
    // Closing normally runs onClose, which takes this listener off the job and clears the pointer.
    close();
    // Closed or not, the job is going: never reach it again.
    mpListenedJob = nullptr;
}

} // namespace Game
