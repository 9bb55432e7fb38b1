/*
 * Shows why a scenario failed and turns the player's choice into a call on the
 * ScenarioFailedActivity. Creation finds the two texts and makes the two buttons, opening fills
 * the texts and swaps all running sound for the failure tune, and a click reloads or restarts
 * through the activity. The window closes and the tune fades only once that choice went through.
 */
#include "game/ui/ScenarioFailWidget.h"

#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "game/ui/FlowActivities.h"
#include "gui/Control.h"
#include "gui/Element.h"

namespace Game
{

const char* const ScenarioFailWidget::kFailSound = "ui/fail.ogg";

void ScenarioFailWidget::onCreate()
{
    mpCaption = VelGui::requireElement(getRootElement(), "scenfail_txt1", false);
    mpText = VelGui::requireElement(getRootElement(), "scenfail_txt3", false);
    mpCaption->setVisible(true);
    mpText->setVisible(true);
    createButton(this, "btnt_sfailcls", T_RELOAD)->setVisible(true);
    createButton(this, "btnt_sfailres", T_RESTART)->setVisible(true);
}

void ScenarioFailWidget::onOpen()
{
    const ScenarioFailedActivity* activity = getActivitySecure<ScenarioFailedActivity>();
    VelGui::setElementText(mpCaption, activity->getText(ScenarioFailedActivity::FS_CAPTION));
    VelGui::setElementText(mpText, activity->getText(ScenarioFailedActivity::FS_TEXT));
    if (PresentationHost* host = PresentationHost::singlePtr())
    {
        // Everything playing is cut before the tune starts; in the other order the tune would be
        // silenced too.
        host->getSoundManager().stopAllPlaybacks(0.0f);
        host->getSoundManager().startPlayback(kFailSound, 0.0f, false);
    }
}

void ScenarioFailWidget::onControlClicked(VelGui::Control* control)
{
    ScenarioFailedActivity* activity = getActivitySecure<ScenarioFailedActivity>();
    if (control->getTag() == T_RELOAD)
        activity->reload();
    else if (control->getTag() == T_RESTART)
    {
        // Profiles another program holds keep the save: the window stays for another try.
        if (!activity->restart())
            return;
    }
    else
        return;
    // A refused restart and an unknown tag have returned above, so the tune plays on while the
    // window stays.
    if (PresentationHost* host = PresentationHost::singlePtr())
        host->getSoundManager().stopPlayback(kFailSound, kFailFadeSeconds);
    close();
}

} // namespace Game
