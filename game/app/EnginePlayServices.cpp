/*
 * Builds, drives and takes down one play session on the application root. createInterface comes
 * first, since buildFarm hands the interface to the farm's builder; loadFarm and startUpFarm work
 * on what buildFarm made, and startSession ends the set-up by dropping both builders. From then on
 * stepFarm and updateFrame move the farm, the interface and the executor on, until tearDown
 * releases them and asks the root for a fresh scene. Most of these calls use their pointers
 * unchecked, so the order matters.
 */
#include "game/app/EnginePlayServices.h"

#include "game/app/AppRoot.h"
#include "game/app/InterfaceBuilder.h"
#include "game/building/PropControllers.h"
#include "game/core/ReplayManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/FarmTutorial.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/ProfileQueries.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/terrain/Terrain.h"
#include "game/tool/TutorialManager.h"
#include "game/tool/View.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/Interface.h"
#include "game/work/Worker.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/TextUtils.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace Game
{

const char* const EnginePlayServices::kGuiNodeName = "VelGui";
const char* const EnginePlayServices::kReplayFolder = "replays/";

EnginePlayServices::EnginePlayServices(AppRoot& root) : mRoot(root) {}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// declares those types forward.
EnginePlayServices::~EnginePlayServices() = default;

void EnginePlayServices::loadReplay(const std::string& name)
{
    // The root has no replay manager in a headless run; the call then does nothing.
    if (ReplayManager* replay = mRoot.getReplayManager())
        replay->loadReplay(name);
}

void EnginePlayServices::recordReplay(const std::string& name, const std::string& profileDbName, int profileId)
{
    ReplayManager* replay = mRoot.getReplayManager();
    if (!replay)
        return;
    replay->setRecordingName(name);
    replay->setProfileId(profileId);
    // The replay plays back on the profile database as it stands now.
    const std::string source = mRoot.getUserPath(profileDbName);
    // The replay's name leads the copy's: the replay "run1" on "profiles.db" gives
    // replays/run1-profiles.db below the user folder.
    const std::string target = mRoot.getUserPath(kReplayFolder + name + "-" + profileDbName);
    std::error_code error;
    // A folder that is already there is no error. After a real failure the copy is skipped, so
    // that error still holds the first cause when it is thrown below.
    std::filesystem::create_directories(mRoot.getUserPath(kReplayFolder), error);
    if (!error)
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        QOR_THROW("Can't copy the profile database " + source + " to " + target + ": " + error.message());
    // Reached only once the copy is made, so a recording does not start without the database it
    // has to be played back on.
    replay->startRecording();
}

void EnginePlayServices::finishRecording()
{
    ReplayManager* replay = mRoot.getReplayManager();
    // Harmless when nothing is being recorded, so a caller need not ask first.
    if (!replay || !replay->isRecording())
        return;
    const std::string path = replay->finishRecording();
    QOR::logMessage(QOR::classChannel<EnginePlayServices>(), "Replay recorded: " + path, QOR::LL_REPORT);
}

void EnginePlayServices::createInterface()
{
    // The interface and the farm read the activities, the parks and the rule tables.
    mRoot.awaitFarmDesign();
    Ogre::SceneManager* scene = mRoot.getSceneManager();
    Ogre::Viewport* viewport = mRoot.getViewport();
    // The camera is the one already on the root's viewport; the occlusion manager, the GUI's scene
    // and the view below share it or its scene.
    Ogre::Camera* camera = viewport->getCamera();
    mRoot.getOcclusionManager().setCamera(camera);
    // The interface and the farm's texts (guests' names, notices) are read in the player's language.
    TextUtils::setLanguage(&mRoot.getLanguage());
    // The props word their hints in it too (the empty cradle's question, the well's state), and so do
    // the workers (the role under a hovered worker's name).
    PropController::setLanguage(&mRoot.getLanguage());
    Worker::setLanguage(&mRoot.getLanguage());

    mpGui.reset(new VelGui::GuiPlatformOgre(mRoot.getDataPath(""), &mRoot.getLanguage(), scene));
    mpGui->setViewport(viewport);
    mpGui->setSceneNode(
        scene->getRootSceneNode()->createChildSceneNode(kGuiNodeName, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY));
    mpGui->setUseUiFiles(mRoot.getConfig().isAnimationFilesOn());
    mpGui->loadFonts();

    mpInterfaceBuilder.reset(
        new InterfaceBuilder(mpGui.get(), scene, &mRoot.getInput(), mRoot.getConfig().getScrolling()));
    mpInterface = mpInterfaceBuilder->build();
    // Made by the first call and kept by tearDown, so a later session uses the same object, with
    // the live switch and the publisher as they were configured at that first call.
    if (!mpOnline)
        mpOnline.reset(new NetRequests(&mRoot.getNetManager(), mRoot.getConfig().isLiveOn(),
                                       mRoot.getConfig().getBuildPublisher()));
    mpInterface->setOnlineRequests(mpOnline.get());
    mpView = mpInterfaceBuilder->getView();
    View& view = *mpView;
    view.setCamera(camera);
    view.resetCamera();
    mRoot.getSoundManager().setListenerView(&view);
}

void EnginePlayServices::buildFarm(Profile& profile, int scenarioId)
{
    mpProfile = &profile;
    FarmBuildSettings settings;
    settings.sceneManager = mRoot.getSceneManager();
    settings.dataPath = mRoot.getDataPath("");
    settings.userPath = mRoot.getUserPath("");
    settings.language = &mRoot.getLanguage();
    settings.scaleFader = &mRoot.getScaleFader();
    settings.tutorial = mRoot.getConfig().isTutorial();
    settings.scenarioLocks = mRoot.getConfig().isScenarioLocksOn();
    settings.makeTutorial = [](ScenarioState& state) {
        return std::unique_ptr<FarmTutorial>(new TutorialManager(state));
    };
    // The builder is given the interface, so createInterface must have run. It stays until
    // startSession, because startUpFarm still needs it.
    mpFarmBuilder.reset(new FarmBuilder(mpInterface.get(), settings));
    // Ids from kFirstCustomScenarioId up are built from the profile's own parameters. A lower id
    // is looked up in the design and built by its name, so the design must hold a scenario for it.
    if (scenarioId >= ProfileManager::kFirstCustomScenarioId)
        mpFarm = mpFarmBuilder->buildCustom(profile.getCustomParams());
    else
        mpFarm = mpFarmBuilder->build(GameDesignData::single().getScenario(scenarioId)->name);

    ScenarioState& state = *mpFarm->getState();
    state.setProfile(&profile);
    Scenario& scenario = mpFarm->getScenario();
    scenario.setId(scenarioId);
    // The query runs on the database that owns the profile and brings back the names of the
    // contents permitted for this scenario; each is then switched on in the scenario.
    PermittedContentsQuery permitted(scenarioId);
    profile.getOwner().execute(permitted);
    for (const std::string& name : permitted.mNames)
        scenario.setContentPermitted(name, true);
    mpInterfaceBuilder->createTools();
    // The executor keeps to the farm it is given here, so it is made after the farm and goes
    // before it in tearDown.
    mpExecutor.reset(new ScenarioExecutorImpl(*mpFarm, mRoot.getConfig(), mRoot.getSoundManager()));
    mpExecutor->setReplay(mRoot.getReplayManager());
}

void EnginePlayServices::loadFarm(const std::string& savedFarm)
{
    std::istringstream in(savedFarm);
    mpFarm->load(in);
}

void EnginePlayServices::startUpFarm()
{
    mpFarmBuilder->startUp();
}

void EnginePlayServices::startSession(ReplayManager::Listener& replayListener)
{
    Terrain::single().refreshRoads();
    ReplayManager* replay = mRoot.getReplayManager();
    // Playback starts only for a replay that was loaded and isn't running yet. The listener is
    // added in that case alone, so an ordinary or a recorded session does not report to it.
    if (replay && replay->isLoaded() && !replay->isPlaying())
    {
        replay->startReplay();
        replay->addListener(&replayListener);
    }
    // The lessons hear the farm from its first season on.
    if (FarmTutorial* tutorial = mpFarm->getTutorial())
        tutorial->connect(*mpFarm);
    ScenarioState& state = *mpFarm->getState();
    state.introduceCharacters();
    state.startSession();
    mpInterface->setActive(true);
    // The set-up is over: startUpFarm must not be called after this, as it uses the farm's builder
    // unchecked.
    mpFarmBuilder.reset();
    mpInterfaceBuilder.reset();
}

void EnginePlayServices::setIdleWorkDelay(float seconds)
{
    mpFarm->getState()->setIdleWorkDelay(seconds);
}

void EnginePlayServices::showMessage(const std::string& key, const std::map<std::string, std::string>& values)
{
    const std::string text = TextUtils::translateWithValues(key, values);
    QOR::logMessage(QOR::classChannel<EnginePlayServices>(), "Told the player: " + text, QOR::LL_REPORT);
    // Without an interface, or without its window factory, the message goes to the log alone.
    if (UIActivityFactory* windows = mpInterface ? mpInterface->getUIActivityFactory() : nullptr)
        windows->openDialog(DialogActivity::DM_MESSAGE, text, nullptr);
}

bool EnginePlayServices::isFastForward() const
{
    return mpFarm->getState()->isFastForward();
}

void EnginePlayServices::stepFarm()
{
    mpFarm->step();
}

void EnginePlayServices::updateFrame(float dt, float scaledDt)
{
    // The interface and the executor run on the frame's own time; only the farm gets the scaled
    // time.
    mpInterface->update(dt);
    mpFarm->update(scaledDt);
    mpExecutor->update(dt);
}

int EnginePlayServices::takeExitRequest()
{
    // Reading the request also clears it, so one request is handed out once and the next call
    // gives ER_NONE unless a new one was made.
    const int request = mpInterface->getExitRequest();
    mpInterface->setExitRequest(Interface::ER_NONE);
    return request;
}

bool EnginePlayServices::isPrimaryGoalCompleted() const
{
    return mpFarm->getState()->isPrimaryGoalCompleted();
}

bool EnginePlayServices::isTrophyGoalCompleted() const
{
    return mpFarm->getState()->isTrophyGoalCompleted();
}

void EnginePlayServices::exitApplication()
{
    mRoot.quit();
}

void EnginePlayServices::tearDown()
{
    // The effects go first, while the scene and the farm still stand; there may be no effect
    // manager at all.
    if (EffectManager* effects = EffectManager::singlePtr())
        effects->destroyAllEffects();
    // The interface owns the view, so the sound manager lets go of it before the interface is
    // destroyed below.
    mRoot.getSoundManager().setListenerView(nullptr);
    // The executor joins its year-end save before the farm it reads goes, and
    // hears no more of the windows that close below.
    mpExecutor.reset();
    // There is no interface when the set-up ended before createInterface made one; the resets
    // below do nothing on null pointers.
    if (mpInterface)
    {
        mpInterface->releaseFarmActivities();
        // The active tool is left while the farm stands: what it holds goes back into the farm.
        if (mpInterface->getActiveToolType() != TM_NULL)
            mpInterface->setToolMode(TM_NULL, 0, nullptr, nullptr);
        mpInterface->setActive(false);
    }
    mpFarmBuilder.reset();
    mpInterfaceBuilder.reset();
    // The farm goes before the interface it was built with, and the interface before the GUI
    // platform it was built on. mpView only points into the interface, so it is cleared along with
    // it.
    mpFarm.reset();
    mpInterface.reset();
    mpView = nullptr;
    mpGui.reset();
    // Takes back the language pointers that createInterface set for the texts, the props and the
    // workers.
    TextUtils::setLanguage(nullptr);
    PropController::setLanguage(nullptr);
    Worker::setLanguage(nullptr);
    mpProfile = nullptr;
    // The hub is cleared before the fresh scene, which registers the root's own services with it again.
    mRoot.getGameplayHub().clearAll();
    mRoot.destroyScene();
}

} // namespace Game
