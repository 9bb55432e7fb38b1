#include "game/play/ScenarioExecutorImpl.h"

#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/present/ScreenFader.h"

namespace Game
{

const float ScenarioExecutorImpl::kSeasonFadeSeconds = 0.5f;
const char* const ScenarioExecutorImpl::kEndOfYearWindowName = "EoY";

ScenarioExecutorImpl::ScenarioExecutorImpl(Farm& farm, const AppConfig& config, SoundManager& sounds)
    : mFarm(farm), mState(*farm.getState()), mConfig(config), mSounds(sounds)
{
}

ScenarioExecutorImpl::~ScenarioExecutorImpl()
{
    waitForAutosave();
}

void ScenarioExecutorImpl::update(float) {}

void ScenarioExecutorImpl::waitForAutosave()
{
    if (mAutosave.joinable())
        mAutosave.join();
}

void ScenarioExecutorImpl::refreshWell() {}
void ScenarioExecutorImpl::addWorkerFor(CharacterTraits*) {}
void ScenarioExecutorImpl::rebuildPortraits() {}
void ScenarioExecutorImpl::refreshPortraits() {}
void ScenarioExecutorImpl::showEndOfYear() {}
void ScenarioExecutorImpl::showScenarioFailed() {}
void ScenarioExecutorImpl::showScenarioCompleted() {}
void ScenarioExecutorImpl::showMoney(int, const Ogre::Vector3&) {}
void ScenarioExecutorImpl::showPoints(int, const Ogre::Vector3&) {}
void ScenarioExecutorImpl::playScenarioEvent(ScenarioEvent*) {}
void ScenarioExecutorImpl::setWellState(int) {}
void ScenarioExecutorImpl::spawnGuests() {}
void ScenarioExecutorImpl::hireGuest(Guest*) {}
void ScenarioExecutorImpl::startSeasonFade() {}
void ScenarioExecutorImpl::endSeasonFade() {}
void ScenarioExecutorImpl::tallySalverFood() {}
void ScenarioExecutorImpl::onSeasonStarted(const SeasonInfo&) {}
void ScenarioExecutorImpl::onSeasonEnded(const SeasonInfo&) {}
void ScenarioExecutorImpl::onHouseUpgraded(int) {}
void ScenarioExecutorImpl::onCashChanged(int) {}
void ScenarioExecutorImpl::onRankPointsChanged(int) {}
void ScenarioExecutorImpl::onRankUp() {}
void ScenarioExecutorImpl::onGoalAdded(ScenarioGoal*) {}
void ScenarioExecutorImpl::onGoalFinished(ScenarioGoal*) {}
void ScenarioExecutorImpl::onEnvironmentChanged(bool) {}
void ScenarioExecutorImpl::onFastForwardChanged(bool) {}
void ScenarioExecutorImpl::onWidgetClosed(VelGui::Widget*) {}

} // namespace Game
