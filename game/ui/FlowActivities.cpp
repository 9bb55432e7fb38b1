/*
 * Carries out the player's choices in the menu, failure, completion and dialog windows. Leaving
 * and restarting end as an exit request to the play interface, while playing on sends none. Where
 * a choice changes the profile, that write comes first, and a failed write stops the choice: the
 * player gets a message and the method returns false, so the caller can keep its window open for
 * another try.
 */
#include "game/ui/FlowActivities.h"

#include "game/design/GameRules.h"
#include "game/play/PlayInterface.h"
#include "game/play/ProfileManager.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/UIActivityFactory.h"
#include "game/ui/Interface.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
/// Hands the exit request to the scenario's interface.
void requestExit(const ScenarioState& state, int request)
{
    PlayInterface* ui = state.getInterface();
    QOR_ASSERT(ui != NULL);
    ui->requestExit(request);
}

/** Profiles that could not be written: the player reads why, with the file's
    name, over the window that stays open for another try. */
void tellProfilesInUse(const ScenarioState& state, const QOR::Exception& error)
{
    const std::string said = error.what();
    // Only the first line of the error is shown. Without a line break find returns npos, and
    // substr then takes the whole text.
    const std::string text =
        TextUtils::translateWithValues(ProfileManager::kInUseKey, {{"$ERROR", said.substr(0, said.find('\n'))}});
    QOR::logMessage(QOR::classChannel<ScenarioState>(), "Told the player: " + text, QOR::LL_WARNING);
    PlayInterface* ui = state.getInterface();
    // Without an interface or a window factory the message reaches only the log.
    if (UIActivityFactory* windows = ui ? ui->getUIActivityFactory() : nullptr)
        windows->openDialog(DialogActivity::DM_MESSAGE, text, nullptr);
}
} // namespace

void IngameMenuActivity::quit()
{
    mUi.requestExit(Interface::ER_MAIN_MENU);
}

namespace
{
/// Leaves for the main menu on a yes.
class LeaveAnswer : public DialogListener
{
public:
    // Keeps a reference to the interface, which therefore has to outlive the question.
    explicit LeaveAnswer(PlayInterface& ui) : mUi(ui) {}
    void onDialogResult(int result) override
    {
        // Any other result does nothing, so play simply goes on.
        if (result == DR_YES)
            mUi.requestExit(Interface::ER_MAIN_MENU);
    }

private:
    PlayInterface& mUi;
};
} // namespace

DialogActivity* IngameMenuActivity::askToLeave() const
{
    // The listener is handed over with the question and so lives as long as it does, unless
    // takeOwnedListener moves it out. The caller receives a raw pointer and has to pass it on to
    // an owner.
    return new DialogActivity(DialogActivity::DM_QUESTION, TextUtils::translate("dialog/unsaved"),
                              std::unique_ptr<DialogListener>(new LeaveAnswer(mUi)));
}

// Section "text" with the hunger outcome gives "win/scenariofail/text/hunger". Only the three
// failure outcomes have a word.
std::string scenarioFailedTextKey(const std::string& section, int reason)
{
    QOR_ASSERT(section != "");
    const char* word = nullptr;
    switch (reason)
    {
    case ScenarioState::SO_OUT_OF_TIME:
        word = "time";
        break;
    case ScenarioState::SO_HUNGER:
        word = "hunger";
        break;
    case ScenarioState::SO_DEBT:
        word = "debt";
        break;
    default:
        QOR_ASSERT(false);
    }
    return "win/scenariofail/" + section + "/" + word;
}

std::string ScenarioFailedActivity::getText(int section) const
{
    return TextUtils::translate(scenarioFailedTextKey(section == FS_CAPTION ? "caption" : "text", mState.getOutcome()));
}

void ScenarioFailedActivity::reload()
{
    // Sends the same request as restart; the difference is that the recent save is left in place
    // here.
    requestExit(mState, Interface::ER_RESTART);
}

bool ScenarioFailedActivity::restart()
{
    ProfileServices* profile = mState.getProfile();
    try
    {
        // The save must go before the exit is requested, or the restart could pick it up again.
        // With no profile or no current scenario there is nothing to drop, and the restart goes
        // ahead.
        if (profile && profile->hasCurrentScenario())
            profile->dropRecentSave();
    }
    catch (const QOR::Exception& e)
    {
        tellProfilesInUse(mState, e);
        return false;
    }
    requestExit(mState, Interface::ER_RESTART);
    return true;
}

bool ScenarioCompletedActivity::isTrophyGoalCompleted() const
{
    return mState.isTrophyGoalCompleted();
}

bool ScenarioCompletedActivity::isScenarioOver() const
{
    return mState.isScenarioOver();
}

bool ScenarioCompletedActivity::isCustomScenario() const
{
    return !mState.getScenario().hasGoals();
}

int ScenarioCompletedActivity::getGrowthLevel() const
{
    return GameRules::averageLevel(mState.getGrowthGrades());
}

int ScenarioCompletedActivity::getHarvestLevel() const
{
    return GameRules::averageLevel(mState.getHarvestGrades());
}

int ScenarioCompletedActivity::getHappinessLevel() const
{
    return GameRules::averageLevel(mState.getHappinessGrades());
}

std::string ScenarioCompletedActivity::getValuationText() const
{
    // The valuation comes from the previous year's record, whereas the cash below is the present
    // amount.
    return TextUtils::formatThousands(mState.getPrevYear().valuation);
}

std::string ScenarioCompletedActivity::getCashText() const
{
    return TextUtils::formatThousands(mState.getCash());
}

std::string ScenarioCompletedActivity::getSuccessText() const
{
    // Gives a translation key, not translated text, unlike the valuation and cash texts.
    return isTrophyGoalCompleted() ? "win/yearend/success/trophy" : "win/yearend/success/primary";
}

bool ScenarioCompletedActivity::finish()
{
    // Leaving only after the record is written keeps the completion from being lost when the
    // profile can't be saved.
    if (!recordFinish(false))
        return false;
    requestExit(mState, Interface::ER_MAIN_MENU);
    return true;
}

bool ScenarioCompletedActivity::continuePlaying()
{
    if (!recordFinish(true))
        return false;
    // A goal reached in play leaves the year running: only a scenario whose years are over is let go on.
    if (mState.isScenarioOver())
        mState.playOn();
    return true;
}

bool ScenarioCompletedActivity::isCompletionUnrecorded() const
{
    return mState.isCompletionUnrecorded();
}

bool ScenarioCompletedActivity::recordCompletion()
{
    return mState.recordCompletion();
}

void ScenarioCompletedActivity::leaveUnrecorded()
{
    QOR::logMessage(QOR::classChannel<ScenarioState>(), "Left without the completion recorded", QOR::LL_WARNING);
    // Skips recordFinish on purpose: nothing is written to the profile, so a failing write can't
    // hold the player here.
    requestExit(mState, Interface::ER_MAIN_MENU);
}

bool ScenarioCompletedActivity::recordFinish(bool keepSave)
{
    ProfileServices* profile = mState.getProfile();
    try
    {
        // Play without a profile or current scenario has nothing to record and counts as success,
        // so finish and continuePlaying still go ahead.
        if (profile && profile->hasCurrentScenario())
            profile->finishScenario(mState.getFarm(), keepSave);
    }
    catch (const QOR::Exception& e)
    {
        tellProfilesInUse(mState, e);
        return false;
    }
    return true;
}

} // namespace Game
