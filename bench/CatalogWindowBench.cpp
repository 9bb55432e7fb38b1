// Opening the catalog window in the running game against drawing one frame
// of the farm. The game's application root opens its OpenGL window (on the
// display in $DISPLAY) and plays the first scenario's farm in its quick run,
// with its interface and windows, as the game does; a replay of fixed
// frames gives the frames their times.
//
// The reference is one whole frame of the farm: one pass of the main loop,
// the farm's steps and update, the interface, the Animables and the
// engine's drawing, measured from the end of a frame to the end of the
// next. An opening is what the player's click asks of the window: the
// window factory makes the catalog's view-model for the target (its refunds
// worked out) and opens the modal window, which lists its section with the
// slots' prices, grades, locks, sex and item pictures and the reasons; then
// every section tab the window shows is chosen in turn (all nine while
// browsing), each refreshing the window the same way, and the window closes.
// The openings go round the farm's planned contents that have a section
// (fields, corrals, patches, orchards, coops and parks), the seed packs
// without a target, and browsing.
// The catalog's view-model alone is measured headless by CatalogBench.
//
// Reports microseconds per opening and per frame and their ratio (goal:
// below 1); refuses a run without a display, without the catalog window, in
// which the window did not draw every timed frame (a covered window is not
// drawn, and its frames would cost next to nothing), or whose openings
// listed nothing.

#include "bench/FramedQuickRun.h"
#include "bench/GameWindowBench.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/GameplayHub.h"
#include "game/play/Farm.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Control.h"
#include "qor/QorLog.h"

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
#include <vector>

namespace CatalogWindowBench
{

const float kFrameSeconds = 1.0f / 30.0f;
const int kWarmUpFrames = 30;
const int kTimedFrames = 120;
/// Openings timed, going round the targets.
const int kOpenings = 60;
const char* const kReplayName = "catalog";

using GameWindowBench::now;

/** The game's quick run: times the frames from the loop's frame events,
    then opens the catalog over and over within one frame. */
class CatalogQuickRun : public GameWindowBench::FramedQuickRun
{
public:
    void onPostFrame(float) override
    {
        const double end = now();
        ++mFrame;
        if (mFrame == kWarmUpFrames)
        {
            mFramesStart = end;
            drawnFrames.watch(Game::AppRoot::single().getRenderWindow());
        }
        if (mFrame < kWarmUpFrames + kTimedFrames)
            return;
        frameSeconds = (end - mFramesStart) / kTimedFrames;
        framesDrawn = drawnFrames.count;
        drawnFrames.stop();
        openAll();
        Game::AppRoot::single().quit();
    }

    double frameSeconds = 0.0;
    long framesDrawn = 0; ///< of the timed frames, those the window drew
    double openingSeconds = 0.0;
    long long slotsFilled = 0;
    int sections = 0; ///< chosen over all the openings
    std::string failure;

private:
    Game::Interface* findInterface() const
    {
        Game::SessionManager* session = getSessionManager();
        Game::SessionPlayState* play =
            session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
        Game::EnginePlayServices* services =
            play ? dynamic_cast<Game::EnginePlayServices*>(&play->getServices()) : nullptr;
        return services ? services->getInterface() : nullptr;
    }

    void openAll()
    {
        Game::Interface* ui = findInterface();
        Game::Farm* farm = ui ? ui->getFarm() : nullptr;
        auto* catalog = ui ? dynamic_cast<Game::CatalogWidget*>(ui->findWidget("catalog")) : nullptr;
        Game::UIActivityFactoryImpl* windows = ui ? ui->getWindows() : nullptr;
        if (!farm || !catalog || !windows)
        {
            failure = "no farm or no catalog window";
            return;
        }
        std::vector<Game::TileContent*> targets;
        for (Game::TileContentPlan* plan : farm->getTileContentManager()->getPlans())
            if (Game::TileContent* content = plan->getContent())
                if (Game::TileContent::isPlayerContentType(content->getType()) || content->getType() == Game::TC_PARK)
                    targets.push_back(content);
        const int count = static_cast<int>(targets.size()) + 2;
        const double begin = now();
        for (int opening = 0; opening < kOpenings; ++opening)
        {
            const int at = opening % count;
            if (at < count - 1)
                windows->openCatalogWithItem(at < count - 2 ? targets[static_cast<size_t>(at)] : nullptr);
            else
                windows->openCatalog();
            if (!catalog->isShown())
            {
                failure = "the catalog did not open";
                return;
            }
            // The tabs the player may click: every one while browsing, the target's own section's else.
            for (int tag = Game::CatalogWidget::CB_SectionFirst; tag <= Game::CatalogWidget::CB_SectionLast; ++tag)
            {
                auto* tab = dynamic_cast<Game::Tab*>(catalog->findControl(tag));
                if (!tab || !tab->getRoot()->isVisible())
                    continue;
                catalog->onControlClicked(tab);
                ++sections;
                for (int slot = 0; slot < Game::CatalogActivity::kItemsPerPage; ++slot)
                    slotsFilled += catalog->getSlotItem(slot) ? 1 : 0;
            }
            catalog->close();
        }
        openingSeconds = (now() - begin) / kOpenings;
    }

    int mFrame = 0;
    double mFramesStart = 0.0;
};

void BM_CatalogWindowOpening(benchmark::State& state)
{
    if (!GameWindowBench::haveDisplay(state))
        return;
    GameWindowBench::keepGlLoaded();
    namespace fs = std::filesystem;
    const fs::path user =
        GameWindowBench::makeUserFolder("catalog", kReplayName, 2 * (kWarmUpFrames + kTimedFrames), kFrameSeconds);
    const fs::path working = fs::current_path();
    fs::current_path(ORVALEN_BIN_DIR);
    const GameWindowBench::QuietGameLog quiet(QOR::LL_SYSTEM | QOR::LL_WARNING);
    double frameSeconds = 0.0;
    double openingSeconds = 0.0;
    long long filled = 0;
    int sections = 0;
    long framesDrawn = 0;
    std::string failure;
    for (auto _ : state)
    {
        Game::AppRoot root(user.string() + "/", "../../");
        CatalogQuickRun* run = new CatalogQuickRun(); // the run manager owns it
        root.getRunManager().addRun(run);
        root.init(std::string("quick profiles.db ") + kReplayName);
        root.run();
        frameSeconds = run->frameSeconds;
        openingSeconds = run->openingSeconds;
        filled = run->slotsFilled;
        sections = run->sections;
        framesDrawn = run->framesDrawn;
        failure = run->failure;
        state.SetIterationTime(openingSeconds);
    }
    fs::current_path(working);
    std::error_code ignored;
    fs::remove_all(user, ignored);

    state.counters["opening_us"] = openingSeconds * 1e6;
    state.counters["farm_frame_us"] = frameSeconds * 1e6;
    state.counters["sections_per_opening"] = sections / static_cast<double>(kOpenings);
    state.counters["opening_per_frame"] = frameSeconds > 0.0 ? openingSeconds / frameSeconds : 0.0;
    state.counters["drawn_frames"] = framesDrawn;
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    else if (frameSeconds <= 0.0)
        state.SkipWithError("no frame was timed");
    else if (framesDrawn != kTimedFrames)
        state.SkipWithError(("the window drew " + std::to_string(framesDrawn) + " of the " +
                             std::to_string(kTimedFrames) + " timed frames: is it covered?")
                                .c_str());
    else if (filled <= 0)
        state.SkipWithError("the openings listed nothing");
}

BENCHMARK(BM_CatalogWindowOpening)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace CatalogWindowBench
