// What a frame of the running farm costs, split between the game's own work
// and the engine's drawing. The game's application root opens its OpenGL
// window (on the display in $DISPLAY) and runs the game's quick run on a
// fresh user folder: the play state builds the first scenario's farm and
// plays it, with its interface, camera and scenario executor, exactly as
// the game does. The frames' times come from a replay of fixed frames
// (kFrameSeconds each), so both views simulate the same stretch whatever
// the machine draws.
//
// Every frame is one pass of the game's main loop. The game's part runs from
// the run's update (the play state's fixed steps, the interface, the farm's
// update, the executor) through the loop's sound, fader, occlusion and
// Animable updates; the engine's part is the loop's renderOneFrame, the
// reference the game's part is set against.
//
// Two views: the start view (the camera where the play state puts it) and
// one zoomed out over the whole farm. Reports, for each, the mean
// milliseconds of the game's part and of the engine's, and the game's share
// of the frame (the aim: under a quarter). Refuses a run in which a view
// drew no triangle, the scenario's clock moved other than the frames' time
// asks, or the farm has no worker.

#include "bench/FramedQuickRun.h"
#include "bench/GameWindowBench.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/Terrain.h"
#include "game/tool/View.h"
#include "game/work/WorkManager.h"
#include "qor/QorLog.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace FrameTimeBench
{

/// Game time of one frame: 30 frames a second.
const float kFrameSeconds = 1.0f / 30.0f;
const int kWarmUpFrames = 30;
const int kTimedFrames = 300;
/// The replay's name; with no "replays/frames-profiles.db" stored, every run plays on a new database.
const char* const kReplayName = "frames";

using GameWindowBench::now;

/// The figures of one view.
struct ViewFigures
{
    int frames = 0;
    double gameSeconds = 0.0;   ///< the game's part of the frames
    double renderSeconds = 0.0; ///< the engine's renderOneFrame
    double triangles = 0.0;     ///< drawn in the view's last frame
    double clockSeconds = 0.0;  ///< how far the scenario's clock moved over the timed frames
};

/** The game's quick run, noting when each frame's update begins; the
    frames are timed and the views changed from the loop's frame events. */
class TimedQuickRun : public GameWindowBench::FramedQuickRun
{
public:
    void start() override
    {
        GameWindowBench::FramedQuickRun::start();
        if (Game::Farm* farm = findFarm())
            workers = static_cast<int>(farm->getWorkManager()->getWorkers().size());
    }
    void update(float dt) override
    {
        mFrameStart = now();
        Game::QuickRun::update(dt);
    }

    void onPostFrame(float) override
    {
        const double end = now();
        Game::Farm* farm = findFarm();
        if (!farm)
        {
            failure = "the play state has no farm";
            Game::AppRoot::single().quit();
            return;
        }
        ++mFrame;
        ViewFigures& figures = mPhase == 0 ? startView : farmView;
        if (mFrame == kWarmUpFrames)
            mClockAtStart = farm->getState()->getClock();
        if (mFrame > kWarmUpFrames)
        {
            ++figures.frames;
            figures.gameSeconds += mRenderStart - mFrameStart;
            figures.renderSeconds += end - mRenderStart;
            figures.clockSeconds = farm->getState()->getClock() - mClockAtStart;
        }
        if (mFrame < kWarmUpFrames + kTimedFrames)
            return;
        figures.triangles =
            static_cast<double>(Game::AppRoot::single().getRenderWindow()->getStatistics().triangleCount);
        if (mPhase == 0)
        {
            showWholeFarm(*farm);
            mPhase = 1;
            mFrame = 0;
            return;
        }
        Game::AppRoot::single().quit();
    }

    ViewFigures startView;
    ViewFigures farmView;
    int workers = 0;
    std::string failure;

private:
    Game::Farm* findFarm() const
    {
        Game::EnginePlayServices* services = findServices();
        return services ? services->getFarm() : nullptr;
    }

    /// The camera high over the ground, looking down on all of it.
    void showWholeFarm(Game::Farm& farm)
    {
        Game::View& view = *findServices()->getView();
        const Ogre::AxisAlignedBox ground = farm.getTerrain()->getTerrainEntity()->getWorldBoundingBox(true);
        const Ogre::Vector3 middle = ground.getCenter();
        const float reach = std::max(ground.getSize().x, ground.getSize().z);
        Game::AppRoot::single().getViewport()->getCamera()->setFarClipDistance(reach * 3.0f);
        const float height = reach * 1.3f;
        const float back = reach * 0.75f;
        // The ground's box reaches further north than its grass: the view aims a little south of its middle.
        view.setNodePosition(middle + Ogre::Vector3(0.0f, height, back + reach * 0.2f));
        view.setCameraPosition(Ogre::Vector3::ZERO);
        // Looking at the middle along the farm's z axis, whatever way the node turns.
        const Ogre::Quaternion wanted(Ogre::Radian(-std::atan2(height, back)), Ogre::Vector3::UNIT_X);
        view.setCameraOrientation(view.getCameraNode()->getOrientation().Inverse() * wanted);
    }

    int mFrame = 0;
    int mPhase = 0;
    float mClockAtStart = 0.0f;
    double mFrameStart = 0.0;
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
    if (!GameWindowBench::haveDisplay(state))
        return;
    GameWindowBench::keepGlLoaded();
    namespace fs = std::filesystem;
    // Enough frames for both views; the run ends itself after the second.
    const fs::path user =
        GameWindowBench::makeUserFolder("frame", kReplayName, 3 * (kWarmUpFrames + kTimedFrames), kFrameSeconds);
    const fs::path working = fs::current_path();
    fs::current_path(ORVALEN_BIN_DIR);
    const GameWindowBench::QuietGameLog quiet(QOR::LL_SYSTEM | QOR::LL_WARNING);
    ViewFigures startView;
    ViewFigures farmView;
    int workers = 0;
    std::string failure;
    for (auto _ : state)
    {
        Game::AppRoot root(user.string() + "/", "../../");
        TimedQuickRun* run = new TimedQuickRun(); // the run manager owns it
        root.getRunManager().addRun(run);
        root.init(std::string("quick profiles.db ") + kReplayName);
        root.run();
        startView = run->startView;
        farmView = run->farmView;
        workers = run->workers;
        failure = run->failure;
        state.SetIterationTime(startView.gameSeconds + startView.renderSeconds + farmView.gameSeconds +
                               farmView.renderSeconds);
    }
    fs::current_path(working);
    std::error_code ignored;
    fs::remove_all(user, ignored);

    report(state, "start_view", startView);
    report(state, "whole_farm", farmView);
    state.counters["workers"] = workers;
    const double expectedClock = kTimedFrames * kFrameSeconds;
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    for (const ViewFigures* figures : {&startView, &farmView})
    {
        if (figures->frames != kTimedFrames)
            state.SkipWithError("a view ran fewer frames than asked");
        else if (figures->triangles <= 0.0)
            state.SkipWithError("a view drew nothing");
        else if (std::fabs(figures->clockSeconds - expectedClock) > 0.05)
            state.SkipWithError("the scenario's clock moved other than the frames' time asks");
    }
    if (workers == 0)
        state.SkipWithError("the farm has no worker");
}

BENCHMARK(BM_FrameTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace FrameTimeBench
