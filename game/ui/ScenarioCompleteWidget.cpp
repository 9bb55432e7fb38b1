#include "game/ui/ScenarioCompleteWidget.h"

#include "game/ui/EndOfYearActivity.h"
#include "game/ui/FlowActivities.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
const char* const kTrophyPicture = "interface_end_success_trophy";

/// The element of the name anywhere under the root, shown.
VelGui::Element* findUnder(VelGui::Element* root, const std::string& name)
{
    VelGui::Element* element = root->findChild(name, true, false);
    QOR_ASSERT(element != NULL);
    element->setVisible(true);
    return element;
}
} // namespace

void ScenarioCompleteWidget::onCreate()
{
    VelGui::Element* root = getRootElement();
    mpTrophyText = findUnder(root, "scensucc_txt14");
    mpCash = findUnder(root, "scensucc_txt17");
    mpValuation = findUnder(root, "scensucc_txt18");
    mpSuccess = findUnder(root, "scensucc_txt26");
    const char* const grades[] = {"scensucc_g4_img", "scensucc_g5_img", "scensucc_g6_img"};
    const char* const gradeTexts[] = {"scensucc_g4_tx", "scensucc_g5_tx", "scensucc_g6_tx"};
    for (int i = 0; i < 3; ++i)
    {
        mpGrades[i] = VelGui::toPictureElement(findUnder(root, grades[i]));
        mpGradeTexts[i] = findUnder(root, gradeTexts[i]);
    }
    mpTrophy = VelGui::toPictureElement(findUnder(root, "scensucc_img22"));
    mpUnrecorded = findUnder(root, "scensucc_txt27");
    mpFinishText = findUnder(root, "btnt_scenend3_tx");
    mpContinueText = findUnder(root, "btnt_scenend4_tx");
    mpContinue = createButton(this, "btnt_scenend4", T_CONTINUE);
    createButton(this, "btnt_scenend3", T_FINISH)->setVisible(true);
}

void ScenarioCompleteWidget::onOpen()
{
    const ScenarioCompletedActivity* activity = getActivitySecure<ScenarioCompletedActivity>();
    const bool trophy = activity->isTrophyGoalCompleted();
    const bool story = !activity->isCustomScenario();
    mpTrophyText->setVisible(trophy);
    VelGui::setElementText(mpSuccess, TextUtils::translate(activity->getSuccessText()));
    mpSuccess->setVisible(story);
    mpTrophy->setPicture(trophy ? kTrophyPicture : (std::string(kTrophyPicture) + "2").c_str());
    mpTrophy->setVisible(story);
    const int levels[] = {activity->getGrowthLevel(), activity->getHarvestLevel(), activity->getHappinessLevel()};
    for (int i = 0; i < 3; ++i)
        mpGrades[i]->setPicture(EndOfYearActivity::getGradePictureName(levels[i]).c_str());
    VelGui::setElementText(mpCash, activity->getCashText());
    VelGui::setElementText(mpValuation, activity->getValuationText());
    // Playing on is offered for a goal reached in play and for a scenario whose years are over alike:
    // going on after the last year keeps the farm and saves it at every later year's end.
    mpContinue->setVisible(true);
    showRecord();
}

void ScenarioCompleteWidget::showRecord()
{
    const bool unrecorded = getActivitySecure<ScenarioCompletedActivity>()->isCompletionUnrecorded();
    for (int i = 0; i < 3; ++i)
    {
        mpGrades[i]->setVisible(!unrecorded);
        mpGradeTexts[i]->setVisible(!unrecorded);
    }
    mpUnrecorded->setVisible(unrecorded);
    if (unrecorded)
        VelGui::setElementText(mpUnrecorded, TextUtils::translate("win/scenariocomplete/unrecorded"));
    VelGui::setElementText(mpFinishText,
                           TextUtils::translate(unrecorded ? "win/yearend/exit" : "win/scenariocomplete/finish"));
    VelGui::setElementText(mpContinueText, TextUtils::translate(unrecorded ? "win/yearend/retry" : "dialog/continue"));
}

void ScenarioCompleteWidget::onControlClicked(VelGui::Control* control)
{
    ScenarioCompletedActivity* activity = getActivitySecure<ScenarioCompletedActivity>();
    if (activity->isCompletionUnrecorded())
    {
        // Until the completion is recorded: try again, the window staying either way, or leave without it.
        if (control->getTag() == T_CONTINUE)
        {
            activity->recordCompletion();
            showRecord();
        }
        else if (control->getTag() == T_FINISH)
        {
            activity->leaveUnrecorded();
            close();
        }
        return;
    }
    // Profiles another program holds keep the scenario as it was: the window stays for another try.
    bool done = false;
    if (control->getTag() == T_FINISH)
        done = activity->finish();
    else if (control->getTag() == T_CONTINUE)
        done = activity->continuePlaying();
    if (done)
        close();
}

} // namespace Game
