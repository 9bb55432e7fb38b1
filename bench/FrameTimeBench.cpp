// What a frame of the running farm costs, split between the game's own work
// and the engine's drawing: the game's application root opens its OpenGL
// window (on the display in $DISPLAY), and a run of the benchmark's own
// builds the first scenario's farm on the root's scene as the play state
// does (the farm builder, the start-up placement, the family, the season's
// start) and shows it through the game's View and the manager's camera.
//
// Every frame is one pass of the game's main loop. The game's part runs from
// the run's update (the farm's fixed steps for the frame, the farm's update,
// the camera's update) through the loop's sound, fader, occlusion and
// Animable updates; the engine's part is the loop's renderOneFrame, the
// reference the game's part is set against. Frames have a fixed game time
// (kFrameSeconds), so both views simulate the same stretch whatever the
// machine draws.
//
// Two views: the start view (the manager's camera over the farmhouse, as the
// season starts it) and one zoomed out over the whole farm. Reports, for
// each, the mean milliseconds of the game's part and of the engine's, and
// the game's share of the frame (the aim: under a quarter). Refuses a run in
// which a view drew no triangle, the farm stepped other than the frames'
// time asks, or the farm has no worker.

#include "bench/FarmBenchEngine.h"
#include "game/app/AppRoot.h"
#include "game/app/Run.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/Interface.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "game/work/WorkManager.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

const int kFirstScenario = 1;
/// Game time of one frame: 30 frames a second.
const float kFrameSeconds = 1.0f / 30.0f;
const int kWarmUpFrames = 30;
const int kTimedFrames = 300;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** The executor's part that the frames show: a worker for every character
    and the fades ended at once. */
class FrameExecutor : public Game::ScenarioExecutor
{
public:
    explicit FrameExecutor(Game::Farm& farm) : mFarm(farm) { mFarm.getState()->setExecutor(this); }
    ~FrameExecutor() override { mFarm.getState()->setExecutor(nullptr); }

    void refreshWell() override {}
    void addWorkerFor(Game::CharacterTraits* traits) override { mFarm.getWorkManager()->createWorker(traits); }
    void rebuildPortraits() override {}
    void refreshPortraits() override {}
    void showEndOfYear() override {}
    void showScenarioFailed() override {}
    void showScenarioCompleted() override {}
    void showMoney(int, const Ogre::Vector3&) override {}
    void showPoints(int, const Ogre::Vector3&) override {}
    void playScenarioEvent(Game::ScenarioEvent*) override {}
    void setWellState(int) override {}
    void spawnGuests() override {}
    void hireGuest(Game::Guest*) override {}
    void startSeasonFade() override {}
    void endSeasonFade() override { mFarm.getState()->onFadeOutFinished(); }
    void tallySalverFood() override {}

private:
    Game::Farm& mFarm;
};

/// The figures of one view.
struct ViewFigures
{
    int frames = 0;
    double gameSeconds = 0.0;   ///< the game's part of the frames
    double renderSeconds = 0.0; ///< the engine's renderOneFrame
    double triangles = 0.0;     ///< drawn in the view's last frame
    long steps = 0;
};

/** Builds the farm at its start and times the frames: warm-up and timed
    frames at the start view, then the same at the whole-farm view. */
class FrameRun : public Game::Run, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    FrameRun() : Run("frames", "") {}

    void start() override
    {
        Game::AppRoot& root = Game::AppRoot::single();
        root.setupScene();
        root.getRunManager().setMinFrameTime(0.0f);
        // The farm's names and notices are read in the player's language, as the game's interface sets it.
        TextUtils::setLanguage(&root.getLanguage());
        Game::FarmBuildSettings settings;
        settings.sceneManager = root.getSceneManager();
        settings.dataPath = root.getDataPath("");
        settings.userPath = root.getUserPath("");
        settings.language = &root.getLanguage();
        settings.scaleFader = &root.getScaleFader();
        mBuilder.reset(new Game::FarmBuilder(&mInterface, settings));
        mFarm = mBuilder->build(Game::GameDesignData::single().getScenario(kFirstScenario)->name);
        mExecutor.reset(new FrameExecutor(*mFarm));
        mBuilder->startUp();
        mFarm->getTerrain()->refreshRoads();
        Game::ScenarioState& state = *mFarm->getState();
        state.introduceCharacters();
        state.startSession();

        mView.reset(new Game::View(root.getSceneManager()));
        mView->setCamera(root.getViewport()->getCamera());
        mView->resetCamera();
        mMode.reset(new Game::ManagerViewMode(mView.get(), 100));
        mMode->setTerrain(mFarm->getTerrain());
        mView->setViewMode(mMode.get(), true);
        const Ogre::Vector3 house =
            root.getSceneManager()->getSceneNode(mFarm->getScenario().getHouseNodeName())->_getDerivedPosition();
        mMode->moveTo(Ogre::Vector2(house.x, house.z), true);
        mMode->resetView();

        root.getGameplayHub().addPreFrameListener(this);
        root.getGameplayHub().addPostFrameListener(this);
        workers = static_cast<int>(mFarm->getWorkManager()->getWorkers().size());
    }

    void update(float) override
    {
        mFrameStart = now();
        mAccumulator += kFrameSeconds;
        while (mAccumulator - Game::Farm::kStepSeconds >= 0.0f)
        {
            mAccumulator -= Game::Farm::kStepSeconds;
            mFarm->step();
            ++mSteps;
        }
        mFarm->update(kFrameSeconds);
        mView->update(kFrameSeconds);
    }

    void onPreFrame(float) override { mRenderStart = now(); }

    void onPostFrame(float) override
    {
        const double end = now();
        ++mFrame;
        ViewFigures& figures = mPhase == 0 ? startView : farmView;
        if (mFrame > kWarmUpFrames)
        {
            ++figures.frames;
            figures.gameSeconds += mRenderStart - mFrameStart;
            figures.renderSeconds += end - mRenderStart;
            figures.steps = mSteps - mPhaseSteps;
        }
        else
        {
            mPhaseSteps = mSteps;
        }
        if (mFrame < kWarmUpFrames + kTimedFrames)
            return;
        figures.triangles = static_cast<double>(Game::AppRoot::single().getRenderWindow()->getStatistics().triangleCount);
        if (mPhase == 0)
        {
            showWholeFarm();
            mPhase = 1;
            mFrame = 0;
            return;
        }
        Game::AppRoot::single().quit();
    }

    void stop() override
    {
        Game::AppRoot& root = Game::AppRoot::single();
        root.getGameplayHub().removePreFrameListener(this);
        root.getGameplayHub().removePostFrameListener(this);
        mView.reset();
        mMode.reset();
        mExecutor.reset();
        mFarm.reset();
        mBuilder.reset();
        root.destroyScene();
        root.getGameplayHub().clearAll();
        TextUtils::setLanguage(nullptr);
    }

    ViewFigures startView;
    ViewFigures farmView;
    int workers = 0;

private:
    /// The camera high over the ground's middle, looking down on all of it.
    void showWholeFarm()
    {
        // The manager's camera stands idle: it leaves the node and the camera where they are put.
        const Ogre::AxisAlignedBox ground = mFarm->getTerrain()->getTerrainEntity()->getWorldBoundingBox(true);
        const Ogre::Vector3 middle = ground.getCenter();
        const float reach = std::max(ground.getSize().x, ground.getSize().z);
        Ogre::Camera* camera = Game::AppRoot::single().getViewport()->getCamera();
        camera->setFarClipDistance(reach * 3.0f);
        const float height = reach * 1.3f;
        const float back = reach * 0.75f;
        // The ground's box reaches further north than its grass: the view aims a little south of its middle.
        mView->setNodePosition(middle + Ogre::Vector3(0.0f, height, back + reach * 0.2f));
        mView->setCameraPosition(Ogre::Vector3::ZERO);
        // Looking at the middle along the farm's z axis, whatever way the node turns.
        const Ogre::Quaternion wanted(Ogre::Radian(-std::atan2(height, back)), Ogre::Vector3::UNIT_X);
        mView->setCameraOrientation(mView->getCameraNode()->getOrientation().Inverse() * wanted);
    }

    OrvalenBench::QuietInterface mInterface;
    std::unique_ptr<Game::FarmBuilder> mBuilder;
    std::unique_ptr<Game::Farm> mFarm;
    std::unique_ptr<FrameExecutor> mExecutor;
    std::unique_ptr<Game::View> mView;
    std::unique_ptr<Game::ManagerViewMode> mMode;
    float mAccumulator = 0.0f;
    long mSteps = 0;
    long mPhaseSteps = 0;
    int mFrame = 0;
    int mPhase = 0;
    double mFrameStart = 0.0;
    double mRenderStart = 0.0;
};

void report(benchmark::State& state, const char* prefix, const ViewFigures& figures)
{
    const double frames = figures.frames > 0 ? figures.frames : 1;
    const double game = figures.gameSeconds * 1000.0 / frames;
    const double render = figures.renderSeconds * 1000.0 / frames;
    state.counters[std::string(prefix) + "_game_ms"] = game;
    state.counters[std::string(prefix) + "_ogre_render_ms"] = render;
    state.counters[std::string(prefix) + "_game_share"] = game / (game + render);
    state.counters[std::string(prefix) + "_triangles"] = figures.triangles;
}

void BM_FrameTime(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        state.SkipWithError("no display: start Xvfb and set DISPLAY");
        for (auto _ : state)
        {
        }
        return;
    }
    // The GL driver stays loaded after the engine goes, so that what it
    // keeps is not taken for leaks of ours; sound goes to OpenAL's null output.
    dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
    setenv("ALSOFT_DRIVERS", "null", 1);
    namespace fs = std::filesystem;
    const fs::path user = fs::temp_directory_path() / ("orvalen_frame_bench_" + std::to_string(getpid()));
    fs::create_directories(user);
    std::ofstream(user / "appconfig.cfg") << "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=1280\nscreen_height=720\n";
    const fs::path working = fs::current_path();
    fs::current_path(ORVALEN_BIN_DIR);
    const std::uint32_t savedMask = QOR::gLogMask;
    QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING;
    ViewFigures startView;
    ViewFigures farmView;
    int workers = 0;
    for (auto _ : state)
    {
        Game::AppRoot root(user.string() + "/", "../../");
        FrameRun* run = new FrameRun(); // the run manager owns it
        root.getRunManager().addRun(run);
        root.init("frames");
        root.run();
        startView = run->startView;
        farmView = run->farmView;
        workers = run->workers;
        state.SetIterationTime(startView.gameSeconds + startView.renderSeconds + farmView.gameSeconds +
                               farmView.renderSeconds);
    }
    QOR::gLogMask = savedMask;
    fs::current_path(working);
    std::error_code ignored;
    fs::remove_all(user, ignored);

    report(state, "start_view", startView);
    report(state, "whole_farm", farmView);
    state.counters["workers"] = workers;
    const long expectedSteps = static_cast<long>(kTimedFrames * kFrameSeconds / 0.04f);
    for (const ViewFigures* figures : {&startView, &farmView})
    {
        if (figures->frames != kTimedFrames)
            state.SkipWithError("a view ran fewer frames than asked");
        else if (figures->triangles <= 0.0)
            state.SkipWithError("a view drew nothing");
        else if (std::labs(figures->steps - expectedSteps) > 1)
            state.SkipWithError("the farm stepped other than the frames' time asks");
    }
    if (workers == 0)
        state.SkipWithError("the farm has no worker");
}

} // namespace

BENCHMARK(BM_FrameTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
