/*
 * Runs one scenario of the active profile as a session state. Entering sets up a replay if one is
 * named, then builds the farm and either loads its save or starts it up. Each frame turns elapsed
 * time into fixed farm steps and then acts on an exit request, which leads to the menu or a
 * rebuilt farm. mFarmUp records that there is something to tear down, and every path that takes
 * the farm away goes through tearDown. Failures during setup end in the menu or, for a damaged
 * save, on a fresh farm.
 */
#include "game/app/SessionPlayState.h"

#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace Game
{

// 0.04 seconds a step makes 25 farm steps per second at normal speed.
const float StepAccumulator::kStepSeconds = 0.04f;
const float StepAccumulator::kFastForwardSpeed = 3.0f;

// Returns the whole steps due and keeps the remainder for the next call: from empty, 0.1 seconds
// gives 2 steps and leaves about 0.02. The count has no upper limit, so a long frame yields many
// steps at once.
int StepAccumulator::advance(float scaledSeconds)
{
    mSeconds += scaledSeconds;
    int steps = 0;
    while (mSeconds - kStepSeconds >= 0.0f)
    {
        mSeconds -= kStepSeconds;
        ++steps;
    }
    return steps;
}

const char* const SessionPlayState::kName = "play";
const float SessionPlayState::kFirstScenarioIdleWorkDelay = 60.0f;
const int SessionPlayState::kSaveWaitMilliseconds = 10;
// The result of keepBrokenSave chooses between these two messages; only this one is given a $FILE
// value.
const char* const SessionPlayState::kDamagedSaveKeptKey = "dialog/damagedsave/kept";
const char* const SessionPlayState::kDamagedSaveNotKeptKey = "dialog/damagedsave/notkept";

SessionPlayState::SessionPlayState(std::unique_ptr<PlayServices> services)
    : SessionState(kName), mpServices(std::move(services))
{
    QOR_ASSERT(mpServices);
}

SessionPlayState::~SessionPlayState()
{
    // The session manager destroys its states without leaving them, so a farm may still be up
    // here.
    if (mFarmUp)
        tearDown();
}

float SessionPlayState::idleWorkDelayFor(int scenarioId)
{
    return scenarioId == 1 ? kFirstScenarioIdleWorkDelay : ScenarioState::kIdleWorkDelay;
}

ScenarioProgress& SessionPlayState::requireRecentProgress(Profile& profile)
{
    const int scenarioId = profile.getRecentScenarioId();
    QOR_ASSERT(scenarioId != 0);
    ScenarioProgress* progress = profile.findProgress(scenarioId);
    if (!progress)
    {
        // A scenario without a progress record is started first and then looked up again, so the
        // caller gets a record either way.
        profile.startScenario(scenarioId);
        progress = profile.findProgress(scenarioId);
    }
    QOR_ASSERT(progress);
    return *progress;
}

void SessionPlayState::enter()
{
    setUpReplay();
    ProfileManager* profiles = getOwner() ? getOwner()->getProfileManager() : nullptr;
    mpProfile = profiles ? profiles->getActiveProfile() : nullptr;
    QOR_ASSERT(mpProfile);
    // Stays last: on failure setUpFarm may already have changed to the menu, and this state is
    // then no longer current.
    setUpFarm();
}

void SessionPlayState::setUpReplay()
{
    // The cast gives null for missing parameters as well as for those of another state, so the
    // assert covers both.
    const SessionPlayStateParams* pParams = dynamic_cast<const SessionPlayStateParams*>(getParams());
    QOR_ASSERT(pParams);
    if (pParams->mReplayName.empty())
        return;
    // The names come from the command line and end up in paths below the user folder.
    requirePlainFileName(pParams->mReplayName, "replay name");
    // A replay name without the record flag means playback; nothing is left to finish on leave
    // then.
    if (!pParams->mRecord)
    {
        mpServices->loadReplay(pParams->mReplayName);
        return;
    }
    requirePlainFileName(pParams->mProfileDbName, "profile database name");
    ProfileManager* profiles = getOwner() ? getOwner()->getProfileManager() : nullptr;
    const Profile* profile = profiles ? profiles->getActiveProfile() : nullptr;
    mpServices->recordReplay(pParams->mReplayName, pParams->mProfileDbName, profile ? profile->getId() : 0);
    // Set only once recordReplay has returned, so leave doesn't try to finish a recording that
    // failed to start.
    mRecording = true;
}

// Used on enter, on a restart and again after a damaged save, each time with no farm up. The
// recent scenario is read from the profile anew on each call.
void SessionPlayState::setUpFarm()
{
    const SessionPlayStateParams* params = dynamic_cast<const SessionPlayStateParams*>(getParams());
    QOR_ASSERT(params);
    QOR_ASSERT(mpProfile);
    mScenarioId = mpProfile->getRecentScenarioId();
    // The database is read before anything is built: profiles another program holds are not a damaged save.
    std::string savedFarm;
    bool saveFound = false;
    ScenarioProgress* record = nullptr;
    try
    {
        record = &requireRecentProgress(*mpProfile);
        if (record->mHasSave)
            saveFound = mpProfile->readRecentSave(savedFarm);
    }
    catch (const QOR::Exception& e)
    {
        leaveForProfilesInUse(e);
        return;
    }
    ScenarioProgress& progress = *record;
    const int scenarioId = progress.mScenarioId;
    // Set before the first build call, so that a setup failing halfway is still torn down.
    mFarmUp = true;
    mpServices->createInterface();
    try
    {
        mpServices->buildFarm(*mpProfile, scenarioId);
    }
    catch (const QOR::Exception& e)
    {
        giveUpScenario(e);
        return;
    }
    if (progress.mHasSave)
    {
        try
        {
            // A record that claims a save which isn't found is treated just like one that can't be
            // loaded.
            if (!saveFound)
                QOR_THROW(mpProfile->getOwner().getPath() + ": scenario " + std::to_string(scenarioId) +
                          " of profile " + std::to_string(mpProfile->getId()) + " has no saved farm");
            mpServices->loadFarm(savedFarm);
        }
        catch (const QOR::Exception& e)
        {
            // The half-read farm is only fit to be deleted: the scenario starts afresh on a new one.
            QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                            "The saved farm of scenario " + std::to_string(scenarioId) +
                                " can't be loaded; the scenario starts afresh: " + e.what(),
                            QOR::LL_WARNING);
            const std::string keptAs = keepBrokenSave(progress);
            // The second setUpFarm needs mHasSave to be false by now: it then takes the
            // startUpFarm branch instead of reading the same save again.
            tearDown();
            setUpFarm();
            // The player hears why the farm is a fresh one, and where the old one went.
            if (keptAs.empty())
                mpServices->showMessage(kDamagedSaveNotKeptKey, {});
            else
                mpServices->showMessage(kDamagedSaveKeptKey,
                                        {{"$FILE", std::filesystem::path(keptAs).filename().string()}});
            return;
        }
    }
    else
    {
        mpServices->startUpFarm();
    }
    mpServices->startSession(*this);
    mpServices->setIdleWorkDelay(idleWorkDelayFor(scenarioId));
    // Time left over from an earlier farm must not count towards steps of this one.
    mAccumulator.clear();
    QOR::logMessage(QOR::classChannel<SessionPlayState>(), "Building complete. Entering loop...", QOR::LL_REPORT);
}

// Without a menu to go to, the error is passed on to the caller and the farm stays up for leave or
// the destructor to remove.
void SessionPlayState::giveUpScenario(const QOR::Exception& fault)
{
    QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                    "Scenario " + std::to_string(mScenarioId) + " can't be set up: " + fault.what(), QOR::LL_WARNING);
    SessionManager* owner = getOwner();
    if (!owner || !owner->hasState("menu"))
        throw fault;
    // Done before the change, so the leave it triggers finds mFarmUp false and doesn't tear down
    // twice.
    tearDown();
    std::unique_ptr<SessionMainMenuParams> params(new SessionMainMenuParams);
    params->mScenarioId = mScenarioId;
    params->mFailedToStart = true;
    // This state is left here: nothing of it may be touched after the change.
    owner->changeState("menu", std::move(params));
}

// Unlike a damaged save, nothing is set aside or dropped here, since the stored data may be sound.
// The error text travels to the menu in its parameters.
void SessionPlayState::leaveForProfilesInUse(const QOR::Exception& fault)
{
    const std::string error = mpProfile->getOwner().nameFile(fault.what());
    QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                    "The profiles can't be read; scenario " + std::to_string(mScenarioId) +
                        " is left as it is stored: " + error,
                    QOR::LL_WARNING);
    SessionManager* owner = getOwner();
    if (!owner || !owner->hasState("menu"))
        throw fault;
    if (mFarmUp)
        tearDown();
    std::unique_ptr<SessionMainMenuParams> params(new SessionMainMenuParams);
    params->mScenarioId = mScenarioId;
    params->mProfilesInUse = error;
    // This state is left here: nothing of it may be touched after the change.
    owner->changeState("menu", std::move(params));
}

// Returns where the save was kept, or an empty string if it couldn't be. The save is dropped from
// the database only after the copy succeeded.
std::string SessionPlayState::keepBrokenSave(ScenarioProgress& progress)
{
    std::string keptAs;
    try
    {
        keptAs = mpProfile->keepRecentSave();
    }
    catch (const QOR::Exception& e)
    {
        // Not erased unless it is kept: a later year-end save replaces it.
        QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                        "The saved farm of scenario " + std::to_string(progress.mScenarioId) + " stays in " +
                            mpProfile->getOwner().getPath() + ": " + e.what(),
                        QOR::LL_WARNING);
        // Clearing the flag in the record is enough to make the next setUpFarm start afresh.
        progress.mHasSave = false;
        return std::string();
    }
    QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                    "The saved farm of scenario " + std::to_string(progress.mScenarioId) + " is kept in " + keptAs,
                    QOR::LL_WARNING);
    dropBrokenSave(progress);
    return keptAs;
}

// A failure is logged and not passed on, so keepBrokenSave still returns the name of the kept
// copy.
void SessionPlayState::dropBrokenSave(ScenarioProgress& progress)
{
    try
    {
        mpProfile->dropRecentSave();
    }
    catch (const QOR::Exception& e)
    {
        // The database keeps the broken save until a later save replaces it or a later start drops it;
        // this session plays on a fresh farm all the same.
        QOR::logMessage(QOR::classChannel<SessionPlayState>(),
                        "The saved farm of scenario " + std::to_string(progress.mScenarioId) +
                            " can't be dropped from " + mpProfile->getOwner().nameFile(e.what()),
                        QOR::LL_WARNING);
        progress.mHasSave = false;
    }
}

void SessionPlayState::update(float dt)
{
    // Fast forward runs more steps, not longer ones: a frame of 0.05 seconds counts as 0.15, which
    // from empty is 3 steps with about 0.03 left over.
    const float speed = mpServices->isFastForward() ? StepAccumulator::kFastForwardSpeed : 1.0f;
    const float scaled = speed * dt;
    for (int steps = mAccumulator.advance(scaled); steps > 0; --steps)
        mpServices->stepFarm();
    mpServices->updateFrame(dt, scaled);
    // Handled at the end of the frame, because it may tear down the farm or leave this state.
    handleExitRequest(mpServices->takeExitRequest());
}

// Request 1 returns to the menu, or ends the program if there is none; 2 rebuilds the farm in
// place; other values do nothing.
void SessionPlayState::handleExitRequest(int request)
{
    if (request == 1)
    {
        std::unique_ptr<SessionMainMenuParams> params(new SessionMainMenuParams);
        params->mScenarioId = mScenarioId;
        // The goals are read before the change, as leaving tears down the farm.
        params->mPrimaryCompleted = mpServices->isPrimaryGoalCompleted();
        params->mTrophyCompleted = mpServices->isTrophyGoalCompleted();
        SessionManager* owner = getOwner();
        if (owner && owner->hasState("menu"))
            owner->changeState("menu", std::move(params));
        else
            mpServices->exitApplication();
    }
    else if (request == 2)
    {
        // A restart stays within this state: setUpReplay isn't run again and a running recording
        // goes on.
        tearDown();
        setUpFarm();
    }
}

void SessionPlayState::leave()
{
    if (mRecording)
    {
        // Cleared before the attempt, so a recording that fails to finish isn't tried again.
        mRecording = false;
        try
        {
            mpServices->finishRecording();
        }
        catch (const QOR::Exception& e)
        {
            // Leaving goes on: the game ends or goes on without the replay.
            QOR::logMessage(QOR::classChannel<SessionPlayState>(), std::string("The replay is lost: ") + e.what(),
                            QOR::LL_WARNING);
        }
    }
    if (mFarmUp)
        tearDown();
}

// Blocks the calling thread while a save runs, checking every 10 milliseconds.
void SessionPlayState::tearDown()
{
    // The year-end save reads the farm on its own thread: the farm stays until it has ended.
    while (mpProfile && mpProfile->isSaving())
        std::this_thread::sleep_for(std::chrono::milliseconds(kSaveWaitMilliseconds));
    mpServices->tearDown();
    // Tells leave and the destructor that nothing is left to remove.
    mFarmUp = false;
}

void SessionPlayState::onReplayFinished()
{
    QOR::logMessage(QOR::classChannel<SessionPlayState>(), "Replay finished.", QOR::LL_REPORT);
    // The end of a replay closes the program rather than returning to the menu.
    mpServices->exitApplication();
}

} // namespace Game
