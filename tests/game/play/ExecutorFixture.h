#pragma once

// The scenario executor on the bundled farm: the fade overlay it needs, a
// sound manager on a device that writes down what it plays, and recording
// stand-ins for the windows, portraits, manager tool, HUD widgets and online
// requests that the interface hands it.

#include "game/core/AppConfig.h"
#include "game/entity/PortraitManager.h"
#include "game/play/HudWidgets.h"
#include "game/play/OnlineRequests.h"
#include "game/play/PlayManagerTool.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/ScreenFader.h"
#include "game/present/SoundManager.h"
#include "platform/SoundEngine.h"
#include "tests/game/play/FarmFixture.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace PlayTest
{

/** The overlay and material of the screen fader, made once for a suite on
    the headless engine (with the overlay system when none runs yet). */
class FadeOverlay
{
public:
    void create()
    {
        if (!Ogre::OverlayManager::getSingletonPtr())
            mpOverlays.reset(new Ogre::OverlaySystem());
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (!materials.resourceExists(Game::ScreenFader::kMaterialName, "General"))
            materials.create(Game::ScreenFader::kMaterialName, "General")
                ->getTechnique(0)
                ->getPass(0)
                ->createTextureUnitState();
        if (!Ogre::OverlayManager::getSingleton().getByName(Game::ScreenFader::kOverlayName))
            Ogre::OverlayManager::getSingleton().create(Game::ScreenFader::kOverlayName);
    }
    void destroy()
    {
        Ogre::OverlayManager::getSingleton().destroy(Game::ScreenFader::kOverlayName);
        Ogre::MaterialManager::getSingleton().remove(Game::ScreenFader::kMaterialName, "General");
        mpOverlays.reset();
    }

private:
    std::unique_ptr<Ogre::OverlaySystem> mpOverlays;
};

/// A sound of the recording device: it plays until stopped.
class RecordedSound : public SoundEngine::Sound
{
public:
    void setPaused(bool on) override { paused = on; }
    bool isPaused() const override { return paused; }
    void stop() override { stopped = true; }
    void setVolume(float v) override { volume = v; }
    float getVolume() const override { return volume; }
    bool isFinished() const override { return stopped; }
    long getPlayPosition() const override { return -1; }
    long getPlayLength() const override { return -1; }
    SoundEngine::Vec3 getPosition() const override { return SoundEngine::Vec3(); }
    void setPosition(const SoundEngine::Vec3&) override {}

    bool paused = false;
    bool stopped = false;
    float volume = 1.0f;
};

/** Writes down every sound asked of it by its name below "sounds/"; a
    one-shot sound counts as playing until the test says otherwise. */
class RecordingSoundDevice : public SoundEngine::Device
{
public:
    explicit RecordingSoundDevice(std::vector<std::string>& played) : mPlayed(played) {}

    std::string getDriverName() const override { return "recording"; }
    bool isMultiThreaded() const override { return false; }
    void setRolloffFactor(float) override {}
    void setSoundVolume(float v) override { mVolume = v; }
    float getSoundVolume() const override { return mVolume; }
    SoundEngine::SoundPtr play2D(const std::string& path, bool looped, bool, bool track) override
    {
        const std::string name = soundName(path);
        mPlayed.push_back((track ? (looped ? "loop " : "music ") : "play ") + name);
        if (!track)
            return nullptr;
        return std::make_shared<RecordedSound>();
    }
    SoundEngine::SoundPtr play3D(const std::string&, const SoundEngine::Vec3&, bool, bool, bool) override
    {
        return nullptr;
    }
    void setListenerPosition(const SoundEngine::Vec3&, const SoundEngine::Vec3&, const SoundEngine::Vec3&,
                             const SoundEngine::Vec3&) override
    {
    }
    bool isCurrentlyPlaying(const std::string& path) override
    {
        const std::string name = soundName(path);
        return std::find(mPlayed.begin(), mPlayed.end(), "play " + name) != mPlayed.end();
    }

    /// The name below "sounds/", with "/" as the game writes "\".
    static std::string soundName(const std::string& path)
    {
        const std::string folder = "sounds/";
        const size_t at = path.rfind(folder);
        std::string name = at == std::string::npos ? path : path.substr(at + folder.size());
        std::replace(name.begin(), name.end(), '/', '\\');
        return name;
    }

private:
    std::vector<std::string>& mPlayed;
    float mVolume = 1.0f;
};

/// Portraits as a set of the workers drawn, every call written down.
class RecordingPortraits : public Game::PortraitManager
{
public:
    void requestPortrait(Game::Worker* worker, const std::string& pose) override
    {
        pending.push_back(worker);
        calls.push_back("request " + worker->getTraits()->getName() + (pose.empty() ? "" : " " + pose));
    }
    void refreshPortraits() override
    {
        drawn.insert(pending.begin(), pending.end());
        pending.clear();
        calls.push_back("refresh");
    }
    bool hasPortrait(const Game::Worker* worker) const override { return drawn.count(worker) > 0; }
    void removePortrait(Game::Worker* worker) override
    {
        drawn.erase(worker);
        calls.push_back("remove");
    }
    void clearPortraits() override
    {
        drawn.clear();
        calls.push_back("clear");
    }
    std::string getPortraitKey(const Game::Worker* worker, const std::string& pose) const override
    {
        return worker->getTraits()->getName() + pose;
    }

    std::vector<Game::Worker*> pending;
    std::set<const Game::Worker*> drawn;
    std::vector<std::string> calls;
};

class RecordingWindows : public Game::UIActivityFactory
{
public:
    bool openEndOfYear(const Game::FiscalYearStats&, const Game::YearComparison&) override
    {
        calls.push_back("endOfYear");
        return opens;
    }
    bool openScenarioFailed() override
    {
        calls.push_back("failed");
        return opens;
    }
    bool openScenarioCompleted() override
    {
        calls.push_back("completed");
        return opens;
    }
    void showNewSeason(bool spring) override { calls.push_back(spring ? "newSeason spring" : "newSeason summer"); }
    void openIngameMenu() override { calls.push_back("ingameMenu"); }
    void openDialog(int, const std::string& text, Game::DialogListener* listener) override
    {
        calls.push_back("dialog " + text);
        lastListener = listener;
    }
    void openHire(Game::Guest*) override { calls.push_back("hire"); }
    void openCooking() override { calls.push_back("cooking"); }

    std::vector<std::string> calls;
    Game::DialogListener* lastListener = nullptr; ///< who hears the last dialog's answer
    bool opens = true;                            ///< whether the outcome and year-end windows open
};

class RecordingManagerTool : public Game::PlayManagerTool
{
public:
    Game::Worker* getSelectedWorker() const override { return selected; }
    void selectWorker(Game::Worker* worker) override
    {
        selected = worker;
        calls.push_back("select");
    }
    void deselectWorker() override
    {
        selected = nullptr;
        calls.push_back("deselect");
    }
    void forgetSelectedWorker() override
    {
        selected = nullptr;
        calls.push_back("forget");
    }
    void sendWorkerToPoint(Game::Worker*, const Ogre::Vector3& point) override
    {
        sentTo = point;
        calls.push_back("send");
    }
    void resetCamera() override { calls.push_back("resetCamera"); }

    Game::Worker* selected = nullptr;
    Ogre::Vector3 sentTo = Ogre::Vector3::ZERO;
    std::vector<std::string> calls;
};

class RecordingHud : public Game::IncomeWidget, public Game::StatusWidget, public Game::OnlineRequests
{
public:
    void showMoney(int amount, const Ogre::Vector3&) override { calls.push_back("money " + std::to_string(amount)); }
    void showPoints(int points, const Ogre::Vector3&) override { calls.push_back("points " + std::to_string(points)); }
    void onGoalAdded(Game::ScenarioGoal*) override { calls.push_back("goal"); }
    void sendScoreRequest(const Game::ScenarioState&) override { calls.push_back("score"); }

    std::vector<std::string> calls;
};

/// The game's executor, writing down the calls the scenario state makes of it.
class RecordedExecutor : public Game::ScenarioExecutorImpl
{
public:
    using ScenarioExecutorImpl::ScenarioExecutorImpl;

    void playScenarioEvent(Game::ScenarioEvent* event) override
    {
        calls.push_back("event " + std::to_string(event->type) + (event->sound.empty() ? "" : " " + event->sound));
        ScenarioExecutorImpl::playScenarioEvent(event);
    }
    void showEndOfYear() override
    {
        calls.push_back("showEndOfYear");
        ScenarioExecutorImpl::showEndOfYear();
    }
    void startSeasonFade() override
    {
        calls.push_back("startSeasonFade");
        ScenarioExecutorImpl::startSeasonFade();
    }
    void endSeasonFade() override
    {
        calls.push_back("endSeasonFade");
        ScenarioExecutorImpl::endSeasonFade();
    }
    void spawnGuests() override
    {
        calls.push_back("spawnGuests");
        ScenarioExecutorImpl::spawnGuests();
    }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    std::vector<std::string> calls;
};

/** The bundled farm with the game's executor on it: sound on the recording
    device, the default configuration, and the interface's parts left null
    unless a test hands them in (with hud(), windows and the rest). */
class ExecutorScene : public FarmScene
{
protected:
    static void SetUpTestSuite() { sOverlay.reset(new FadeOverlay); }
    static void TearDownTestSuite() { sOverlay.reset(); }

    void SetUp() override
    {
        FarmScene::SetUp();
        sOverlay->create();
        config.setAutosaveOn(true);
        sounds.init(config, OrvalenTest::dataDir() + "/",
                    std::unique_ptr<SoundEngine::Device>(new RecordingSoundDevice(played)));
    }
    void TearDown() override
    {
        mpExecutor.reset();
        FarmScene::TearDown();
        sOverlay->destroy();
    }

    /// The farm started as the play state starts it, with the executor made before the family is introduced.
    Game::Farm& startFarm(const std::string& scenario = "greenvale_1")
    {
        Game::Farm& farm = build(scenario);
        mpBuilder->startUp();
        farm.getTerrain()->refreshRoads();
        mpExecutor.reset(new RecordedExecutor(farm, config, sounds));
        farm.getState()->introduceCharacters();
        return farm;
    }

    /** Lets the farm, its executor and its scene go, as the play state does
        between plays, for the next case's farm. */
    void dropFarm()
    {
        mpExecutor.reset();
        newPlay();
    }

    /// Hands the recording parts to the interface.
    void attachInterfaceParts()
    {
        ui.portraits = &portraits;
        ui.windows = &windows;
        ui.managerTool = &managerTool;
        ui.income = &hud;
        ui.status = &hud;
        ui.online = &hud;
    }

    /// One frame of the play state at normal speed: fixed steps, the farm, the executor, the sound.
    void frame(Game::Farm& farm, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            farm.step();
        const float dt = static_cast<float>(steps) * Game::Farm::kStepSeconds;
        farm.update(dt);
        mpExecutor->update(dt);
        sounds.update(dt);
    }

    /** Frames of that many steps' time while the season change runs (its
        fades, and at the year end the save on its own thread), until the
        season after the ended one runs; false when it does not within the
        frames. The frames go on while the save runs, however long the
        machine takes to write it: the farm sees the same frames either way. */
    bool finishSeasonChange(Game::Farm& farm, int endedSeason, int stepsPerFrame)
    {
        const int kMostFrames = 500;
        Game::ScenarioState& state = *farm.getState();
        const float dt = static_cast<float>(stepsPerFrame) * Game::Farm::kStepSeconds;
        for (int frame = 0; frame < kMostFrames || mpExecutor->isAutosaveRunning(); ++frame)
        {
            if (state.getSeason() != endedSeason && !state.isTimeFrozen())
                return true;
            farm.update(dt);
            mpExecutor->update(dt);
            sounds.update(dt);
            if (mpExecutor->isAutosaveRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return state.getSeason() != endedSeason && !state.isTimeFrozen();
    }

    /// How often the sound was asked for in that way ("loop ", "music " or "play " and its name).
    int countPlayed(const std::string& entry) const
    {
        return static_cast<int>(std::count(played.begin(), played.end(), entry));
    }

    static inline std::unique_ptr<FadeOverlay> sOverlay;
    Game::AppConfig config;
    std::vector<std::string> played;
    Game::SoundManager sounds;
    RecordingPortraits portraits;
    RecordingWindows windows;
    RecordingManagerTool managerTool;
    RecordingHud hud;
    std::unique_ptr<RecordedExecutor> mpExecutor;
};

} // namespace PlayTest
