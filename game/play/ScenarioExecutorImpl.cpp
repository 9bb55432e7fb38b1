/*
 * Carries out the scenario state's decisions and season callbacks as workers, props, sounds,
 * windows and a year-end save. Construction registers the object with the state, the fader and the
 * widget manager; destruction joins the save thread first and then unregisters. A season start
 * renews and lines up the workers and queues timed events, which come back through
 * playScenarioEvent. The night event arms update, which sends the family to bed until the counted
 * sleepers match the state's working characters and the day ends. The save runs on its own thread,
 * and spring ends only after the main thread has taken note that it finished, either when the
 * end-of-year window closes or in a later update.
 */
#include "game/play/ScenarioExecutorImpl.h"

#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/content/Bushes.h"
#include "game/content/TileContentManager.h"
#include "game/core/AppConfig.h"
#include "game/core/ReplayManager.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/Farm.h"
#include "game/play/HudWidgets.h"
#include "game/play/OnlineRequests.h"
#include "game/play/PlayInterface.h"
#include "game/play/PlayManagerTool.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/ScreenFader.h"
#include "game/present/SoundManager.h"
#include "game/terrain/Environment.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "platform/CrashReporter.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "qor/QorThread.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <exception>
#include <list>
#include <system_error>
#include <vector>

namespace Game
{

namespace
{
const char* const kExecutorChannel = "ScenarioExecutorImpl";

/// Fade of the seasons' ambient sounds as timed events start and stop them.
const float kEventFadeSeconds = 5.0f;
/// Fade of the time-speed-up loop.
const float kSpeedUpFadeSeconds = 0.4f;
/// Fade of the rain of a rainy summer.
const float kRainFadeSeconds = 1.0f;
/// Every playback fades out over this at the season's end.
const float kSeasonEndFadeSeconds = 3.0f;
/// A hired hand first walks this far ahead of where he stands.
const float kHireWalkDistance = 1.2f;
/// The line-up starts this far behind the house node, against its x axis.
const float kDoorOffset = 2.0f;
/// Each worker widens the line by this share of the lineup node's depth, up to all of it.
const float kLineShare = 0.125f;

// Event kinds of playScenarioEvent.
const int kEventLoopIn = 1;
const int kEventPlayOnce = 2;
const int kEventFadeOut = 3;
const int kEventGuestsLeave = 4;
const int kEventNight = 5;

// Scenario clock seconds. The first ambient loops from 0, the second from 100 and the third from
// 455; each change starts one fade-out and one fade-in at the same clock, so neighbours overlap
// for kEventFadeSeconds.
const float kAmbientSwitchClock = 100.0f; ///< the first ambient gives way to the second
const float kAmbientLateClock = 455.0f;   ///< the second to the third
const float kEveningThemeClock = 475.0f;

// Each grown-up gets two portraits, one requested under an empty name and one under this name.
const char* const kPortraitCook = "cook";
const char* const kSoundNewStory = "ui\\newstory.ogg";
const char* const kSoundSpring = "ui\\spring.ogg";
const char* const kSoundSummer = "ui\\summer.ogg";
const char* const kSoundEvening = "ui\\theme-evening.ogg";
const char* const kSoundHarvest = "ui\\theme-harvest.ogg";
const char* const kSoundRankPoints = "ui\\rankpoints.ogg";
const char* const kSoundRankUp = "ui\\rankup.ogg";
const char* const kSoundGoal = "ui\\goal.ogg";
const char* const kSoundEnvironment = "ui\\envbonus.ogg";
const char* const kSoundSpeedUp = "ui\\time-speedup.ogg";
const char* const kSoundRain = "ui\\env-rain.ogg";

/// Whether the worker's current or a queued assignment is of the kind.
bool hasAssignment(const Worker* worker, int kind)
{
    const WorkerAssignment* current = worker->getCurrentAssignment();
    if (current && current->getKind() == kind)
        return true;
    // The queue counts too: a sleep assignment is pushed behind the running one, and looking at
    // the current one alone would let sendFamilyToBed send and count the same worker twice.
    for (const auto& queued : worker->getQueuedAssignments())
        if (queued->getKind() == kind)
            return true;
    return false;
}

bool isSentToBed(const Worker* worker)
{
    return hasAssignment(worker, AK_SLEEP);
}

bool isCaringForBaby(const Worker* worker)
{
    return hasAssignment(worker, AK_BABY_CARE);
}

bool isFamily(const Worker* worker)
{
    // A worker without traits is not family. sendFamilyToBed relies on this when it reads the
    // traits unchecked after this test.
    return worker->getTraits() && worker->getTraits()->getRole() == CR_FAMILY;
}

/// The unit vector of the axis on the ground (y dropped); zero when the axis stands upright.
Ogre::Vector3 groundAxis(const Ogre::Vector3& axis)
{
    // An axis (3, 5, 4) becomes (3, 0, 4) and then (0.6, 0, 0.8), so a tilted node still gives
    // full-length steps on the ground.
    Ogre::Vector3 flat(axis.x, 0.0f, axis.z);
    if (flat.squaredLength() > 0.0f)
        flat.normalise();
    return flat;
}

/// The year-end save's body: nothing escapes the thread. Whether the farm was written.
bool runAutosave(ProfileServices& profile, const Farm& farm)
{
    // An exception that leaves a std::thread's function ends the program, so a throw is logged and
    // turned into the same false as a refused save. startAutosave also calls this directly on the
    // main thread when no thread can be made.
    try
    {
        if (profile.saveFarm(farm))
            return true;
        QOR_LOG(kExecutorChannel, "The year-end save failed", QOR::LL_WARNING);
    }
    catch (const std::exception& e)
    {
        QOR_LOG(kExecutorChannel, std::string("The year-end save failed: ") + e.what(), QOR::LL_WARNING);
    }
    catch (...)
    {
        QOR_LOG(kExecutorChannel, "The year-end save failed", QOR::LL_WARNING);
    }
    return false;
}
} // namespace

const float ScenarioExecutorImpl::kSeasonFadeSeconds = 0.5f;
// onWidgetClosed compares the closed widget's name with this one, so the end-of-year window must
// carry it for its closing to move play on.
const char* const ScenarioExecutorImpl::kEndOfYearWindowName = "EoY";

// The farm must already have its state, which is dereferenced here. The interface is optional:
// without it the portrait and widget managers stay unset, which is why their uses test for null.
ScenarioExecutorImpl::ScenarioExecutorImpl(Farm& farm, const AppConfig& config, SoundManager& sounds)
    : mFarm(farm), mState(*farm.getState()), mConfig(config), mSounds(sounds)
{
    if (PlayInterface* ui = farm.getInterface())
    {
        mpPortraitManager = ui->getPortraitManager();
        mpWidgetManager = ui->getWidgetManager();
    }
    mpFader.reset(new ScreenFader(false));
    // The state listens to the fader directly and so hears the end of the fade that endSeasonFade
    // starts.
    mpFader->addListener(&mState);
    mState.addScenarioListener(this);
    mState.setExecutor(this);
    if (mpWidgetManager)
        mpWidgetManager->addEventListener(this);
}

ScenarioExecutorImpl::~ScenarioExecutorImpl()
{
    // Comes first because the save thread writes this object's flags and reads the farm, and
    // because destroying a std::thread that is still joinable ends the program.
    waitForAutosave();
    if (mpWidgetManager)
        mpWidgetManager->removeEventListener(this);
    // Cleared only if this object is still the one set, so that an executor that has since taken
    // its place is not thrown out.
    if (mState.getExecutor() == this)
        mState.setExecutor(nullptr);
    mState.removeScenarioListener(this);
    mpFader->removeListener(&mState);
}

// Asked of the farm on each call and possibly null, so callers test the result before using it.
PlayInterface* ScenarioExecutorImpl::ui() const
{
    return mFarm.getInterface();
}

UIActivityFactory* ScenarioExecutorImpl::windows() const
{
    PlayInterface* face = ui();
    return face ? face->getUIActivityFactory() : nullptr;
}

PlayManagerTool* ScenarioExecutorImpl::activeManagerTool() const
{
    // Null unless the manager tool is the active one. Code that needs the tool whatever is active,
    // such as onSeasonEnded, asks the interface itself.
    PlayInterface* face = ui();
    return face && face->getActiveToolType() == TM_MANAGER ? face->getManagerTool() : nullptr;
}

void ScenarioExecutorImpl::update(float dt)
{
    // The fade and the watch on the save come before the check for frozen time, so both go on
    // while the clock stands still.
    mpFader->update(dt);
    seeAutosave();
    if (mEndOfYearPending && mSaveSeenDone)
        continueAfterEndOfYear();
    if (!mNight || mState.isTimeFrozen())
        return;
    sendFamilyToBed();
}

void ScenarioExecutorImpl::sendFamilyToBed()
{
    // Runs on each frame of the night while time is not frozen, so a kitchen that begins preparing
    // or cooking after nightfall is stopped as well.
    Kitchen* kitchen = mFarm.getKitchen();
    if (kitchen && (kitchen->getState() == Kitchen::KS_PREPARING || kitchen->getState() == Kitchen::KS_COOKING))
        kitchen->stopCooking();

    for (Worker* worker : mFarm.getWorkManager()->getWorkers())
    {
        // The mother caring for the newborn counts as in bed from nightfall.
        if (!isFamily(worker) || isCaringForBaby(worker))
            continue;
        // A child is sent to bed even from the middle of a task, while a grown-up must be free or
        // resting first. All must be visible, so someone hidden is left for a later frame.
        const bool child = worker->getTraits()->getAgeGroup() == A_CHILD;
        if ((worker->isFree() || worker->isResting() || child) && worker->isVisible())
        {
            // Sent once and counted once: a resting worker still rests while his bed waits in the queue.
            if (isSentToBed(worker))
                continue;
            // The bed is queued before the current assignment is cancelled, so it is already
            // waiting when the worker comes free.
            worker->pushAssignment(new GoSleepAssignment(mFarm.getBuilding()));
            worker->cancelAssignment(true);
            // Counts the sending, not the arrival in bed.
            ++mSleepers;
        }
        else if (worker->isWorking(false))
        {
            const WorkerAssignment* current = worker->getCurrentAssignment();
            // Called off now, sent to bed on a later frame; the cook finishes his pot.
            if (current && current->getKind() != AK_COOKING)
                worker->cancelAssignment(true);
        }
    }
    // mSleepers starts at the value of countAlreadyInBed. With five characters to count, a mother
    // at baby care and her newborn give 2 at nightfall, and the day ends once three more are sent.
    // The test is for equality, so counting anyone twice would carry the number past the total and
    // the day would not end.
    if (mSleepers == mState.countWorkingCharacters())
        mState.setDayEnd(true);
}

// Blocks until the save thread has ended. After the join the thread is no longer joinable, so a
// further call returns at once.
void ScenarioExecutorImpl::waitForAutosave()
{
    if (mAutosave.joinable())
        mAutosave.join();
    // Waited for on this thread: play sees it finished from now on, recorded or not.
    mSaveSeenDone = mAutosaveDone;
}

// Two flags keep the threads apart: the save thread raises mAutosaveDone, whereas mSaveSeenDone
// changes only on the main thread, and play decides by the second. The lambda gives the replay
// manager a means to block until the save has ended, needed when a replayed save takes longer than
// the recorded one.
void ScenarioExecutorImpl::seeAutosave()
{
    if (mSaveSeenDone)
        return;
    // Play goes on from the frame the save is seen finished: a recorded run and its replay see it in the same one.
    if (mpReplay)
        mSaveSeenDone = mpReplay->seeBackgroundDone(mAutosaveDone, [this] { waitForAutosave(); });
    else
        mSaveSeenDone = mAutosaveDone;
}

// The year-end save

void ScenarioExecutorImpl::startAutosave()
{
    // The flags first say finished and not failed, so the early returns below, without a profile
    // or with autosave off, leave nothing for the end of the year to wait for.
    mAutosaveDone = true;
    mAutosaveFailed = false;
    mSaveSeenDone = true;
    ProfileServices* profile = mState.getProfile();
    if (!profile)
        return;
    if (!mConfig.isAutosaveOn())
    {
        QOR_LOG(kExecutorChannel, "The year-end save is switched off", QOR::LL_REPORT);
        return;
    }
    // A std::thread that is still joinable must not be assigned to, as that ends the program; the
    // thread of the last save is joined before mAutosave is used again.
    waitForAutosave();
    // Raised before the thread exists, so that nobody sees the save as done before it began.
    profile->markSaving();
    // Lowered before the thread starts. Done afterwards, this could overwrite the mark of a save
    // that had already finished, and play would wait for it without end.
    mAutosaveDone = false;
    mSaveSeenDone = false;
    const Farm& farm = mFarm;
    try
    {
        // The thread uses this object, the profile and the farm through a pointer or reference, so
        // all three must live until it is joined.
        mAutosave = std::thread([this, profile, &farm] {
            const CrashReporter::ThreadSignalStack signalStack;
            // On one core the new thread may run before the main thread gets its core back:
            // it gives way first, so that frames go on while it saves.
            QOR::giveWayToOtherThreads();
            // The outcome is stored before the done flag goes up, so that a save taken as finished
            // does not still show the outcome set at the start.
            mAutosaveFailed = !runAutosave(*profile, farm);
            mAutosaveDone = true;
        });
    }
    catch (const std::system_error& e)
    {
        // std::thread throws std::system_error when the system cannot start one. The save then
        // runs here and holds up the frame, and since it is over when the call returns it counts
        // as seen at once.
        QOR_LOG(kExecutorChannel, std::string("No thread for the year-end save, saving now: ") + e.what(),
                QOR::LL_WARNING);
        mAutosaveFailed = !runAutosave(*profile, farm);
        mAutosaveDone = true;
        mSaveSeenDone = true;
    }
}

void ScenarioExecutorImpl::retryYearEndSave()
{
    // Does nothing while a save is running or after one that succeeded. A retry lowers
    // mSaveSeenDone again, so a window closed meanwhile waits for the new attempt.
    if (!hasYearEndSaveFailed())
        return;
    QOR_LOG(kExecutorChannel, "The year-end save is tried again", QOR::LL_REPORT);
    startAutosave();
}

bool ScenarioExecutorImpl::isYearEndSaveSwitchedOff() const
{
    return !mConfig.isAutosaveOn();
}

void ScenarioExecutorImpl::continueAfterEndOfYear()
{
    waitForAutosave();
    // Cleared before spring is ended, so that one year's end is not continued again by the next
    // update.
    mEndOfYearPending = false;
    mState.endSpring();
}

// ScenarioExecutor

void ScenarioExecutorImpl::refreshWell()
{
    // Any park at all sets the well's state to 1; how many there are makes no difference.
    setWellState(mFarm.getTileContentManager()->hasParks() ? 1 : 0);
}

void ScenarioExecutorImpl::setWellState(int value)
{
    // The farm must have a prop named "well" whose controller is a PropWell; both are asserted,
    // not handled.
    Prop* well = mFarm.getPropManager()->findProp("well");
    QOR_ASSERT(well);
    PropWell* wellCtrl = dynamic_cast<PropWell*>(well->getController());
    QOR_ASSERT(wellCtrl);
    wellCtrl->setState(value != 0);
}

void ScenarioExecutorImpl::addWorkerFor(CharacterTraits* traits)
{
    QOR_ASSERT(traits);
    const AgeType age = traits->getAgeGroup();
    // Babies have no worker until updateWorkers finds them grown into children. A labourer's
    // worker is made in hireGuest around the guest's own character, so one made here would be his
    // second.
    if (traits->getRole() == CR_LABOURER || age == A_NEWBORN || age == A_BABY)
        return;
    Worker* worker = mFarm.getWorkManager()->createWorker(traits);
    // Children get a worker but no portraits. The portraits are only requested here; unlike
    // requestPortraits, this method does not refresh them.
    if (age != A_CHILD && mpPortraitManager)
    {
        mpPortraitManager->requestPortrait(worker, "");
        mpPortraitManager->requestPortrait(worker, kPortraitCook);
    }
}

void ScenarioExecutorImpl::rebuildPortraits()
{
    if (!mpPortraitManager)
        return;
    // Starts from nothing, so the portraits of workers who have left go too. All requests are made
    // first and one refresh follows at the end.
    mpPortraitManager->clearPortraits();
    for (Worker* worker : mFarm.getWorkManager()->getWorkers())
    {
        if (worker->getTraits()->getAgeGroup() == A_CHILD)
            continue;
        mpPortraitManager->requestPortrait(worker, "");
        mpPortraitManager->requestPortrait(worker, kPortraitCook);
    }
    mpPortraitManager->refreshPortraits();
}

void ScenarioExecutorImpl::refreshPortraits()
{
    if (mpPortraitManager)
        mpPortraitManager->refreshPortraits();
}

void ScenarioExecutorImpl::requestPortraits(Worker* worker)
{
    // A worker who already has a portrait is left alone, which also skips the refresh.
    if (!mpPortraitManager || mpPortraitManager->hasPortrait(worker))
        return;
    mpPortraitManager->requestPortrait(worker, "");
    mpPortraitManager->requestPortrait(worker, kPortraitCook);
    mpPortraitManager->refreshPortraits();
}

void ScenarioExecutorImpl::showEndOfYear()
{
    // A scenario that is over is not saved here, and the active tool is then left as it is.
    const bool saving = !mState.isScenarioOver();
    // The manager tool comes back before the farm is saved: leaving another tool puts back what it held.
    if (PlayInterface* face = ui())
        if (saving && face->getActiveToolType() != TM_MANAGER && face->getActiveToolType() != TM_NULL)
            face->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    // Stays null when the settings switch the window off or there is no interface; the year then
    // goes on from update without the player.
    UIActivityFactory* factory = mConfig.isEndOfYearWindowOn() ? windows() : nullptr;
    const bool shown = factory && factory->openEndOfYear(mState.getThisYear(), mState.getYearComparison());
    if (saving)
        startAutosave();
    // Without the window its continue is taken once the save is written.
    if (!shown)
        mEndOfYearPending = true;
}

void ScenarioExecutorImpl::showScenarioFailed()
{
    UIActivityFactory* factory = windows();
    // The window takes over if it opens. Otherwise play is left for the menu, so that a failed
    // scenario does not simply run on.
    if (factory && factory->openScenarioFailed())
        return;
    if (PlayInterface* face = ui())
        face->requestExit(kExitToMenu);
}

void ScenarioExecutorImpl::showScenarioCompleted()
{
    // The score goes out once, when the scenario is over, not when its primary goal is reached in play.
    if (mState.isScenarioOver() && !mScorePosted && mState.getScenario().hasGoals())
    {
        // Marked before sending and even without an interface, so a second call for the same
        // finished scenario sends nothing.
        mScorePosted = true;
        PlayInterface* face = ui();
        if (OnlineRequests* online = face ? face->getOnlineRequests() : nullptr)
            online->sendScoreRequest(mState);
    }
    UIActivityFactory* factory = windows();
    // Once the window is open, recording the result and leaving are not done here; what follows is
    // only for play without it.
    if (factory && factory->openScenarioCompleted())
        return;
    if (PlayInterface* face = ui())
    {
        // The window's default: finished without the save, back to the menu; a goal reached in play lets play go on.
        if (mState.isScenarioOver())
        {
            ProfileServices* profile = mState.getProfile();
            try
            {
                if (profile && profile->hasCurrentScenario())
                    profile->finishScenario(mState.getFarm(), false);
            }
            catch (const QOR::Exception& e)
            {
                // Nobody to ask to try again: the scenario goes on later from its last save.
                QOR_LOG(kExecutorChannel, std::string("The finished scenario is not recorded: ") + e.what(),
                        QOR::LL_WARNING);
            }
            // Reached whether or not the finish could be recorded, so a failed write does not keep
            // the player in a finished scenario.
            face->requestExit(kExitToMenu);
        }
    }
}

void ScenarioExecutorImpl::showMoney(int amount, const Ogre::Vector3& position)
{
    // Debug mode shows no floating amounts, here or in showPoints.
    if (mConfig.isDebugMode())
        return;
    PlayInterface* face = ui();
    if (IncomeWidget* income = face ? face->getIncomeWidget() : nullptr)
        income->showMoney(amount, position);
}

void ScenarioExecutorImpl::showPoints(int points, const Ogre::Vector3& position)
{
    if (mConfig.isDebugMode())
        return;
    PlayInterface* face = ui();
    if (IncomeWidget* income = face ? face->getIncomeWidget() : nullptr)
        income->showPoints(points, position);
}

void ScenarioExecutorImpl::playScenarioEvent(ScenarioEvent* event)
{
    QOR_ASSERT(event);
    switch (event->type)
    {
    // The loop runs until a fade-out event names the same sound or onSeasonEnded stops all
    // playbacks.
    case kEventLoopIn:
        mSounds.startPlayback(event->sound, kEventFadeSeconds, true);
        break;
    case kEventPlayOnce:
        mSounds.startPlayback(event->sound, 0.0f, false);
        break;
    case kEventFadeOut:
        mSounds.stopPlayback(event->sound, kEventFadeSeconds);
        break;
    case kEventGuestsLeave:
        mFarm.getGuestManager()->removeAllGuests();
        break;
    case kEventNight:
    {
        // From here on update calls sendFamilyToBed on each frame, until onSeasonStarted clears
        // the flag.
        mNight = true;
        mSleepers = 0;
        if (PlayManagerTool* manager = activeManagerTool())
            if (manager->getSelectedWorker())
                manager->deselectWorker();
        // Must be set before the first sendFamilyToBed of the night, which adds to it and compares
        // it with the total.
        mSleepers = countAlreadyInBed();
        tallySalverFood();
        break;
    }
    // Other types, such as the 0 of a default ScenarioEvent, do nothing.
    default:
        break;
    }
}

// Counts just those whom sendFamilyToBed passes over, so nobody is counted in both places. A
// mother with her newborn gives 2: one for her assignment and one for the baby, who has no worker.
int ScenarioExecutorImpl::countAlreadyInBed() const
{
    const WorkManager& work = *mFarm.getWorkManager();
    int inBed = 0;
    // A mother caring for the newborn stays with it: she counts as in bed from nightfall.
    if (mState.getMaternityState() == ScenarioState::MS_NEWBORN)
    {
        const std::list<Worker*>& workers = work.getWorkers();
        if (std::any_of(workers.begin(), workers.end(), isCaringForBaby))
            inBed = 1;
    }
    // So do the babies in their cradle: family without a worker, never sent to bed, yet counted in the house.
    for (const auto& traits : mState.getCharacters())
        if (traits->getRole() == CR_FAMILY && !work.findWorkerByTraits(traits.get()))
            ++inBed;
    return inBed;
}

void ScenarioExecutorImpl::spawnGuests()
{
    GuestManager& guests = *mFarm.getGuestManager();
    // The guest manager receives plain pointers; the grades stay owned by the scenario.
    for (const auto& grade : mState.getScenario().getLabourerGrades())
        guests.addGrade(grade.get());
    guests.spawnGuests();
}

void ScenarioExecutorImpl::hireGuest(Guest* guest)
{
    QOR_ASSERT(guest);
    // The hire window is opened from the manager tool only.
    PlayManagerTool* manager = activeManagerTool();
    QOR_ASSERT(manager);

    // Ownership goes from the guest to the state here. From addCharacter on, only the returned
    // pointer may be used, because the local one has been moved from.
    std::unique_ptr<CharacterTraits> traits = guest->takeTraits();
    QOR_ASSERT(traits);
    traits->setEnvironmentMorale(mState.getEnvironmentLevel());
    CharacterTraits* hired = mState.addCharacter(std::move(traits));
    // The worker takes over the guest's character, so the hired hand goes on from where the guest
    // stood.
    Worker* worker = mFarm.getWorkManager()->createWorker(hired, guest->getCharacter());
    mState.spendCash(guest->getWage(), ScenarioState::OK_WAGES);
    // From (10, 5) facing (0, 1) the target is (10, 6.2). The second coordinate is the world's z,
    // and the height is read from the terrain at that point.
    const Ogre::Vector2 at = worker->getPosition2D() + worker->getDirection2D() * kHireWalkDistance;
    manager->sendWorkerToPoint(worker, Ogre::Vector3(at.x, mFarm.getTerrain()->getHeight(at), at.y));
    // The guest's traits, character and wage are all read before this call, and the guest is not
    // touched after it.
    mFarm.getGuestManager()->hireGuest(guest);
    requestPortraits(worker);
    manager->selectWorker(worker);
}

void ScenarioExecutorImpl::startSeasonFade()
{
    // The screen is lifted in any case; only the notice of the new season is dropped while a modal
    // window is open or when there is no interface.
    mpFader->fadeIn(kSeasonFadeSeconds);
    PlayInterface* face = ui();
    if (!face || face->isModalWindowOpen())
        return;
    if (UIActivityFactory* factory = face->getUIActivityFactory())
        factory->showNewSeason(mState.getSeason() == Environment::kSpring);
}

void ScenarioExecutorImpl::endSeasonFade()
{
    mpFader->fadeOut(kSeasonFadeSeconds);
}

void ScenarioExecutorImpl::tallySalverFood()
{
    std::list<Prop*> salvers;
    mFarm.getPropManager()->findPropsOfType("salver", salvers);
    // Portions of all salvers are pooled and handed out one each in the state's character order.
    // With 3 portions and 4 hungry family members the last one listed gets none. Members whose
    // hunger is 0 use up no portion, labourers are passed over, and the salvers themselves are not
    // changed.
    int portions = 0;
    for (const Prop* prop : salvers)
        if (const auto* salver = dynamic_cast<const PropSalver*>(prop->getController()))
            portions += salver->getPortions();
    for (const auto& traits : mState.getCharacters())
    {
        if (portions <= 0)
            break;
        if (traits->getRole() == CR_FAMILY && traits->getHunger() > 0)
        {
            traits->setFed(false);
            --portions;
        }
    }
}

// ScenarioListener

void ScenarioExecutorImpl::onSeasonStarted(const SeasonInfo& season)
{
    // Comes first, because baby care and the line-up work on the worker list and must find the
    // grown children and renewed workers in it.
    updateWorkers();

    switch (mState.getMaternityState())
    {
    case ScenarioState::MS_IDLE:
        if (!mState.isHouseFull())
            placeEmptyCradle();
        break;
    case ScenarioState::MS_NEWBORN:
        // Must run before lineUpWorkers, which leaves out whoever has a baby care assignment;
        // otherwise the mother would be moved to the door with the others.
        startBabyCare();
        break;
    case ScenarioState::MS_INFANT:
        placeCradle();
        break;
    default:
        break;
    }

    lineUpWorkers(mFarm);
    // The fishponds hear the season start from the farm itself.
    mFarm.getBushesManager()->onSeasonStarted(season.season);
    addSeasonEvents(season);

    // The new day starts without the last night's count, and the harvest theme may play again.
    mNight = false;
    mHarvestThemePlayed = false;
    mSleepers = 0;

    if (PlayInterface* face = ui())
    {
        if (face->getActiveToolType() != TM_MANAGER)
            face->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
        if (PlayManagerTool* manager = face->getManagerTool())
            manager->resetCamera();
    }
}

void ScenarioExecutorImpl::updateWorkers()
{
    WorkManager& work = *mFarm.getWorkManager();
    for (const auto& traits : mState.getCharacters())
    {
        // A baby who has become a child has no worker yet and gets one here. The lookup by traits
        // keeps this from making a second worker for children who already have one.
        if (traits->getAgeGroup() == A_CHILD && !work.findWorkerByTraits(traits.get()))
            work.createWorker(traits.get());
    }
    // A copy: renewing replaces workers in the list.
    const std::vector<Worker*> workers(work.getWorkers().begin(), work.getWorkers().end());
    for (Worker* worker : workers)
        if (worker->haveLooksChanged())
            renewWorker(worker);
}

void ScenarioExecutorImpl::renewWorker(Worker* old)
{
    WorkManager& work = *mFarm.getWorkManager();
    CharacterTraits* traits = old->getTraits();
    // The new worker is made from the same traits while the old one still exists. The portrait and
    // the interface must let go of the old one before removeWorker, or they would keep pointing to
    // a worker that is gone.
    Worker* renewed = work.createWorker(traits);
    if (mpPortraitManager)
        mpPortraitManager->removePortrait(old);
    if (PlayInterface* face = ui())
        face->forgetWorker(old);
    work.removeWorker(old, true);
    // Children have no portrait to request, so for them only the removal above has to be shown.
    if (traits->getAgeGroup() != A_CHILD)
        requestPortraits(renewed);
    else if (mpPortraitManager)
        mpPortraitManager->refreshPortraits();
}

void ScenarioExecutorImpl::addSeasonEvents(const SeasonInfo& season)
{
    const bool spring = season.season == Environment::kSpring;
    const std::string ambient = spring ? "ui\\ambient_spring_" : "ui\\ambient_summer_";
    // The events are appended to the state's own list, which owns them and hands each one back
    // when its time has passed.
    std::vector<std::unique_ptr<ScenarioEvent>>& events = mState.getTimedEvents();
    const auto add = [&events](const std::string& sound, float time, int type) {
        events.emplace_back(new ScenarioEvent{sound, time, type, false});
    };
    add(ambient + "1.ogg", 0.0f, kEventLoopIn);
    add(ambient + "1.ogg", kAmbientSwitchClock, kEventFadeOut);
    add(ambient + "2.ogg", kAmbientSwitchClock, kEventLoopIn);
    add(ambient + "2.ogg", kAmbientLateClock, kEventFadeOut);
    // The third ambient has no stop event; onSeasonEnded fades it out with all other playbacks.
    add(ambient + "3.ogg", kAmbientLateClock, kEventLoopIn);
    // The sky itself (clouds, sun, rain effects) follows the season from the scenario state's season start.
    if (spring)
        mSounds.startPlayback(mState.getSeasonsPassed() == 0 ? kSoundNewStory : kSoundSpring, 0.0f, false);
    else
    {
        mSounds.startPlayback(kSoundSummer, 0.0f, false);
        applySummerWeather(season);
    }
    add(kSoundEvening, kEveningThemeClock, kEventPlayOnce);
    add("", ScenarioState::kMealTimeClock, kEventGuestsLeave);
    // The night event is what leads to the end of the day: without it mNight stays false and
    // nobody is sent to bed.
    add("", ScenarioState::kNightClock, kEventNight);
}

void ScenarioExecutorImpl::applySummerWeather(const SeasonInfo& season)
{
    switch (season.weather)
    {
    case W_SUNNY:
    case W_CLOUDY:
        break;
    case W_RAINY:
        // Loops for the whole summer and is stopped only by onSeasonEnded. Sunny and cloudy
        // summers add no sound, and any other value is a fault in the data that the assert
        // catches.
        mSounds.startPlayback(kSoundRain, kRainFadeSeconds, true);
        break;
    default:
        QOR_ASSERT(false);
    }
}

void ScenarioExecutorImpl::lineUpWorkers(Farm& farm)
{
    Building* house = farm.getBuilding();
    Ogre::SceneNode* houseNode = house->getNode();
    Ogre::SceneNode* lineupNode = house->getLineupNode();
    if (!houseNode || !lineupNode)
    {
        QOR_LOG(kExecutorChannel, "No house or lineup node: the workers are not lined up", QOR::LL_WARNING);
        return;
    }
    Terrain& terrain = *farm.getTerrain();

    const Ogre::Vector3 houseAxisX = groundAxis(houseNode->_getDerivedOrientation() * Ogre::Vector3::UNIT_X);
    // The door is reckoned from the house node: with its x axis along (1, 0, 0) and the node at x
    // = 10, the workers start at x = 8.
    const Ogre::Vector3 houseAt = houseNode->_getDerivedPosition() - houseAxisX * kDoorOffset;
    const Ogre::Vector2 door2D(houseAt.x, houseAt.z);
    const Ogre::Vector3 door(houseAt.x, terrain.getHeight(door2D), houseAt.z);

    const Ogre::Quaternion lineupTurn = lineupNode->_getDerivedOrientation();
    const Ogre::Vector3 lineupAt = lineupNode->_getDerivedPosition();
    // Ogre nodes look along their negative z axis, so the line runs in the direction the lineup
    // node faces and side lies across it.
    const Ogre::Vector3 forward = groundAxis(lineupTurn * Ogre::Vector3::NEGATIVE_UNIT_Z);
    const Ogre::Vector3 side = groundAxis(lineupTurn * Ogre::Vector3::UNIT_X);
    const Ogre::Vector3 scale = lineupNode->_getDerivedScale();

    // Highest morale first; the grown-ups then line up from the lowest, the children after them.
    std::vector<Worker*> sorted(farm.getWorkManager()->getWorkers().begin(), farm.getWorkManager()->getWorkers().end());
    // With no workers the step below would be divided by zero.
    if (sorted.empty())
        return;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Worker* a, const Worker* b) {
        return a->getTraits()->getMorale() > b->getTraits()->getMorale();
    });
    // Grown-ups with morale 80, 50 and 20 and children with 60 and 30 sort to 80, 60, 50, 30, 20
    // and line up as 20, 50, 80, 60, 30.
    std::vector<Worker*> line;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if ((*it)->getTraits()->getAgeGroup() > A_CHILD)
            line.push_back(*it);
    for (Worker* worker : sorted)
        if (worker->getTraits()->getAgeGroup() <= A_CHILD)
            line.push_back(worker);

    const float n = static_cast<float>(line.size());
    // With a node depth of 8 and 4 workers the share is 0.5 and the width 4: the line starts 2
    // behind the node's centre and each worker has a stretch of 1. From 8 workers on the width
    // stays at the full depth and the stretches shrink.
    const float width = scale.z * std::min(n * kLineShare, 1.0f);
    const Ogre::Vector3 start = lineupAt - forward * (width / 2.0f);
    const Ogre::Vector3 step = forward * (width / n);
    int placed = 0;
    for (Worker* worker : line)
    {
        // She keeps her place with the baby. She is still counted in n, so the line ends one
        // stretch short, but placed does not advance and the others stand without a gap.
        if (isCaringForBaby(worker))
            continue;
        // The random part stays within the worker's own stretch, so the line looks loose while its
        // order holds. Worker 2 stands between 2 and 3 steps from the start.
        const float along = static_cast<float>(placed) + QOR::randFloat(0.0f, 1.0f);
        const float across = scale.x * QOR::randFloat(-0.5f, 0.5f);
        const Ogre::Vector3 target = start + step * along + side * across;
        // Everyone is put at the door and walks from there to his target, with his number in the
        // line passed to goFromHouse.
        worker->getCharacter()->setPosition(door);
        worker->pushAssignment(worker->goFromHouse(Ogre::Vector2(target.x, target.z), placed, house));
        ++placed;
    }
}

void ScenarioExecutorImpl::startBabyCare()
{
    Worker* pMother = nullptr;
    for (Worker* worker : mFarm.getWorkManager()->getWorkers())
    {
        const CharacterTraits* traits = worker->getTraits();
        // The first woman with a partner in the worker list is taken as the mother.
        if (traits && !traits->isMale() && traits->hasPartner())
        {
            pMother = worker;
            break;
        }
    }
    if (!pMother)
    {
        QOR_LOG(kExecutorChannel, "No mother on the farm to care for the baby: baby care skipped", QOR::LL_WARNING);
        return;
    }
    PropPlace* place = mFarm.getPropManager()->findPropPlace(PPT_BABY);
    if (!place)
    {
        QOR_LOG(kExecutorChannel, "No baby place on the farm: baby care skipped", QOR::LL_WARNING);
        return;
    }

    CharacterTraits* traits = pMother->getTraits();
    // Marks her as caring for the baby: she neither eats at the table nor goes hungry.
    traits->setHungerExempt(true);
    // She cannot be picked while she cares for the baby, so the interface and the picking registry
    // must also drop what they already hold of her.
    traits->setUnpickable(true);
    if (PlayInterface* face = ui())
        face->forgetWorker(pMother);
    if (PickableRegistry* picking = mFarm.getPicking())
        picking->forgetPickable(pMother);
    if (pMother->getCurrentState())
    {
        // The parked state lives on the stack. It stands in for her old state while the
        // assignments are cleared, and forgetState must follow before the block ends, or she would
        // keep a pointer to an object that is gone.
        WorkerBlankState parked;
        pMother->setState(&parked);
        pMother->clearAssignments();
        pMother->forgetState();
    }
    else
        pMother->clearAssignments();
    pMother->pushAssignment(new BabyCareAssignment());

    const Ogre::Vector2 at = place->getPosition2D();
    pMother->getCharacter()->setPosition(Ogre::Vector3(at.x, mFarm.getTerrain()->getHeight(at), at.y));
    // She faces against the place's own z axis: for an unturned place (0, 0, 1) becomes (0, 0,
    // -1), which gives the ground direction (0, -1).
    const Ogre::Quaternion facing =
        place->getOrientation() * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    const Ogre::Vector3 direction = facing * Ogre::Vector3::UNIT_Z;
    pMother->getCharacter()->setDirection(Ogre::Vector2(direction.x, direction.z));
}

void ScenarioExecutorImpl::placeEmptyCradle()
{
    if (!mState.getScenario().areBirthsAllowed())
        return;
    PropPlace* place = mFarm.getPropManager()->findPropPlace(PPT_BABY);
    // A place that already holds a prop is left as it is, so repeated calls, as from a season
    // start and then a house upgrade, do not stack cradles.
    if (!place || place->getPlacedProp())
        return;
    mFarm.getPropManager()->createProp("cradle_empty", nullptr)->place(place);
}

void ScenarioExecutorImpl::placeCradle()
{
    // Unlike placeEmptyCradle this does not ask whether births are allowed, since the child is
    // already there. The empty cradle must be gone by now, or it would block the place.
    PropPlace* place = mFarm.getPropManager()->findPropPlace(PPT_BABY);
    if (!place || place->getPlacedProp())
        return;
    mFarm.getPropManager()->createProp("cradle", nullptr)->place(place);
}

void ScenarioExecutorImpl::onSeasonEnded(const SeasonInfo& /*season*/)
{
    PlayInterface* face = ui();
    if (face)
    {
        // The interface drops its bubbles, info windows and world registry before the workers are
        // reset and the props deleted.
        face->clearWorldGuiRegistry();
        face->hideTalkBubbles();
        face->closeInfoWindows();
    }
    WorkManager& work = *mFarm.getWorkManager();
    work.resetDay();
    if (face)
        face->clearHoveredEntity();

    PropManager& props = *mFarm.getPropManager();
    std::vector<std::string> cleared = {"salver", "food_stack", "cradle"};
    // During a pregnancy the empty cradle goes as well, which frees the baby place for the cradle
    // that placeCradle sets later.
    if (mState.getMaternityState() == ScenarioState::MS_PREGNANT)
        cleared.push_back("cradle_empty");
    for (const std::string& type : cleared)
    {
        // The props are gathered in a list of their own first, so deleting them does not disturb
        // the search.
        std::list<Prop*> found;
        props.findPropsOfType(type, found);
        for (Prop* prop : found)
            props.deleteProp(prop);
    }
    // Only buckets standing in a place are removed; the others stay on the farm.
    std::list<Prop*> buckets;
    props.findPropsOfType("bucket", buckets);
    for (Prop* bucket : buckets)
        if (bucket->getPlace())
            props.deleteProp(bucket);

    // The baby care of a season ends with it.
    for (const auto& traits : mState.getCharacters())
        traits->setHungerExempt(false);

    work.wakeWorkers();
    mFarm.getGuestManager()->removeAllGuests();
    // The size before and after the dismissal tells whether any labourer left; the portraits are
    // rebuilt only then.
    const std::size_t before = work.getWorkers().size();
    if (PlayManagerTool* manager = face ? face->getManagerTool() : nullptr)
    {
        // A labourer about to go must not stay selected.
        Worker* selected = manager->getSelectedWorker();
        if (selected && selected->getTraits()->getRole() == CR_LABOURER)
            manager->forgetSelectedWorker();
    }
    work.dismissLabourers();
    if (work.getWorkers().size() != before)
        rebuildPortraits();
    // Whoever is still selected is let go as well, so the next season starts without a selected
    // worker.
    if (PlayManagerTool* manager = face ? face->getManagerTool() : nullptr)
        manager->forgetSelectedWorker();
    mSounds.stopAllPlaybacks(kSeasonEndFadeSeconds);
}

void ScenarioExecutorImpl::onHouseUpgraded(int /*level*/)
{
    // An upgrade can make room in a house that was full at the season's start, so the empty cradle
    // appears at once and not only next season.
    if (!mState.isHouseFull() && mState.getMaternityState() == ScenarioState::MS_IDLE)
        placeEmptyCradle();
}

void ScenarioExecutorImpl::onCashChanged(int delta)
{
    // Only the first gain of a summer plays the theme; money spent and later gains do not.
    if (mState.getSeason() != Environment::kSummer || delta <= 0 || mHarvestThemePlayed)
        return;
    mHarvestThemePlayed = true;
    mSounds.startPlayback(kSoundHarvest, 0.0f, false);
}

void ScenarioExecutorImpl::onRankPointsChanged(int /*points*/)
{
    mSounds.play2D(kSoundRankPoints);
}

void ScenarioExecutorImpl::onRankUp()
{
    // A goal's reward can raise the rank at the same moment. This check and the one in
    // onGoalFinished let whichever sound started first play alone.
    if (!mSounds.isPlaying(kSoundGoal))
        mSounds.play2D(kSoundRankUp);
}

void ScenarioExecutorImpl::onGoalAdded(ScenarioGoal* goal)
{
    PlayInterface* face = ui();
    if (StatusWidget* status = face ? face->getStatusWidget() : nullptr)
        status->onGoalAdded(goal);
}

void ScenarioExecutorImpl::onGoalFinished(ScenarioGoal* /*goal*/)
{
    if (!mSounds.isPlaying(kSoundRankUp))
        mSounds.play2D(kSoundGoal);
}

void ScenarioExecutorImpl::onEnvironmentChanged(bool increased)
{
    if (increased)
        mSounds.play2D(kSoundEnvironment);
}

void ScenarioExecutorImpl::onFastForwardChanged(bool on)
{
    // Starting and stopping must name the same sound, since the loop runs until it is stopped by
    // name.
    if (on)
        mSounds.startPlayback(kSoundSpeedUp, kSpeedUpFadeSeconds, true);
    else
        mSounds.stopPlayback(kSoundSpeedUp, kSpeedUpFadeSeconds);
}

// VelGui::WidgetEventListener

void ScenarioExecutorImpl::onWidgetClosed(VelGui::Widget* widget)
{
    if (!widget || widget->getName() != kEndOfYearWindowName)
        return;
    // The farm stands still until its save is written.
    if (mSaveSeenDone)
        mState.endSpring();
    else
        mEndOfYearPending = true;
}

} // namespace Game
