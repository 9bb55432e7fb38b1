// What the workers' portraits cost on the running farm, against drawing one
// frame of it. The game's application root opens its OpenGL window (on the
// display in $DISPLAY) and runs the quick run on a fresh user folder, as the
// frame-time benchmark does; the interface draws the family's portraits as
// they arrive. After the warm-up frames, each timed frame lets one worker
// arrive again as the scenario executor does (his portraits forgotten, the
// plain and the cooking pose asked for, and drawn), and measures the game's
// drawing of the frame beside it. The aim: the arrival costs less than the
// frame. Then the farm is filled with servants up to the year benchmark's
// workers and every portrait is drawn again, as after a restored device.
// Refuses a run without a display, without the farm's portraits, or in
// which the window did not draw every timed frame (a covered window is not
// drawn, and its frames would cost next to nothing).

#include "bench/FramedQuickRun.h"
#include "bench/FullFarm.h"
#include "bench/GameWindowBench.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioState.h"
#include "game/ui/Interface.h"
#include "game/ui/PortraitRenderer.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "qor/QorLog.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace PortraitBench
{

const float kFrameSeconds = 1.0f / 30.0f;
const int kWarmUpFrames = 30;
const int kTimedFrames = 60;
const int kRestoreRounds = 5;
const char* const kReplayName = "portraits";

using GameWindowBench::now;

/// The figures the run gathers.
struct PortraitFigures
{
    int frames = 0;
    long drawnFrames = 0;        ///< of the timed frames, those the window drew
    double renderSeconds = 0.0;  ///< the engine's renderOneFrame over the timed frames
    double arrivalSeconds = 0.0; ///< one worker's two portraits, over the timed frames
    int restoreWorkers = 0;
    int restorePortraits = 0;
    int textureSize = 0;
    double restoreSeconds = 0.0; ///< one full redraw, the mean of the rounds
};

/** The game's quick run; after each timed frame one worker arrives again,
    and at the end the full farm's portraits are drawn anew. */
class PortraitRun : public GameWindowBench::FramedQuickRun
{
public:
    void onPostFrame(float) override
    {
        const double rendered = now() - mRenderStart;
        Game::EnginePlayServices* services = findServices();
        Game::Farm* farm = services ? services->getFarm() : nullptr;
        Game::Interface* ui = services ? services->getInterface() : nullptr;
        Game::PortraitRenderer* portraits = ui ? ui->getPortraitRenderer() : nullptr;
        if (!farm || !portraits || farm->getWorkManager()->getWorkers().empty())
        {
            failure = "the play state has no farm, no portraits or no worker";
            Game::AppRoot::single().quit();
            return;
        }
        ++mFrame;
        if (mFrame == kWarmUpFrames)
            drawnFrames.watch(Game::AppRoot::single().getRenderWindow());
        if (mFrame <= kWarmUpFrames)
            return;
        if (mFrame <= kWarmUpFrames + kTimedFrames)
        {
            figures.renderSeconds += rendered;
            Game::Worker* worker = farm->getWorkManager()->getWorkers().front();
            const double start = now();
            portraits->removePortrait(worker);
            portraits->requestPortrait(worker, "");
            portraits->requestPortrait(worker, "cook");
            portraits->refreshPortraits();
            figures.arrivalSeconds += now() - start;
            ++figures.frames;
            if (mFrame == kWarmUpFrames + kTimedFrames)
            {
                figures.drawnFrames = drawnFrames.count;
                drawnFrames.stop();
            }
            return;
        }
        // The year benchmark's farm of workers, each drawn; then the redraws of a restored device.
        OrvalenBench::hireServants(*farm->getState(), OrvalenBench::kFullFarmWorkers);
        farm->getState()->getExecutor()->rebuildPortraits();
        figures.restoreWorkers = static_cast<int>(farm->getWorkManager()->getWorkers().size());
        for (int i = 0; i < kRestoreRounds; ++i)
        {
            const double start = now();
            portraits->eventOccurred("DeviceRestored", nullptr);
            figures.restoreSeconds += (now() - start) / kRestoreRounds;
        }
        figures.restorePortraits = static_cast<int>(portraits->getPortraits().size());
        figures.textureSize = portraits->getTextureSize();
        Game::AppRoot::single().quit();
    }

    PortraitFigures figures;
    std::string failure;

private:
    int mFrame = 0;
};

void BM_Portraits(benchmark::State& state)
{
    if (!GameWindowBench::haveDisplay(state))
        return;
    GameWindowBench::keepGlLoaded();
    namespace fs = std::filesystem;
    const fs::path user =
        GameWindowBench::makeUserFolder("portrait", kReplayName, 2 * (kWarmUpFrames + kTimedFrames), kFrameSeconds);
    const fs::path working = fs::current_path();
    fs::current_path(ORVALEN_BIN_DIR);
    const GameWindowBench::QuietGameLog quiet(QOR::LL_SYSTEM);
    PortraitFigures figures;
    std::string failure;
    for (auto _ : state)
    {
        Game::AppRoot root(user.string() + "/", "../../");
        PortraitRun* run = new PortraitRun(); // the run manager owns it
        root.getRunManager().addRun(run);
        root.init(std::string("quick profiles.db ") + kReplayName);
        root.run();
        figures = run->figures;
        failure = run->failure;
        state.SetIterationTime(figures.renderSeconds + figures.arrivalSeconds);
    }
    fs::current_path(working);
    std::error_code ignored;
    fs::remove_all(user, ignored);

    const double frames = figures.frames > 0 ? figures.frames : 1;
    state.counters["frame_render_ms"] = figures.renderSeconds * 1000.0 / frames;
    state.counters["arrival_two_portraits_ms"] = figures.arrivalSeconds * 1000.0 / frames;
    state.counters["arrival_per_frame"] =
        figures.arrivalSeconds / (figures.renderSeconds > 0 ? figures.renderSeconds : 1);
    state.counters["restore_workers"] = figures.restoreWorkers;
    state.counters["restore_portraits"] = figures.restorePortraits;
    state.counters["restore_texture_px"] = figures.textureSize;
    state.counters["restore_redraw_ms"] = figures.restoreSeconds * 1000.0;
    state.counters["drawn_frames"] = figures.drawnFrames;
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    else if (figures.frames != kTimedFrames)
        state.SkipWithError("fewer timed frames than asked");
    else if (figures.drawnFrames != kTimedFrames)
        state.SkipWithError(("the window drew " + std::to_string(figures.drawnFrames) + " of the " +
                             std::to_string(kTimedFrames) + " timed frames: is it covered?")
                                .c_str());
}

BENCHMARK(BM_Portraits)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace PortraitBench
