#pragma once

// The quick run of the benchmarks that time frames of the real game: frames
// as fast as they go, a hook before and after each drawn frame, and a count
// of the frames the window really drew.

#include "bench/BenchEngine.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/RunManager.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"

#include <chrono>

namespace GameWindowBench
{

/// Seconds on the steady clock.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The frames the game's window drew while watched (the engine's counter over the game's window).
using OrvalenBench::DrawnFrames;

/** A quick run without a frame-time floor that hears every frame: the time
    its drawing started is kept for `onPostFrame`. */
class FramedQuickRun : public Game::QuickRun, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    void start() override
    {
        Game::QuickRun::start();
        Game::AppRoot& root = Game::AppRoot::single();
        root.getRunManager().setMinFrameTime(0.0f);
        root.getGameplayHub().addPreFrameListener(this);
        root.getGameplayHub().addPostFrameListener(this);
    }
    void stop() override
    {
        drawnFrames.stop();
        Game::AppRoot& root = Game::AppRoot::single();
        root.getGameplayHub().removePreFrameListener(this);
        root.getGameplayHub().removePostFrameListener(this);
        Game::QuickRun::stop();
    }
    void onPreFrame(float) override { mRenderStart = now(); }

    /// The frames the window drew while the benchmark watched them.
    DrawnFrames drawnFrames;

protected:
    /// The play state's services, or null outside play.
    Game::EnginePlayServices* findServices() const
    {
        Game::SessionManager* session = getSessionManager();
        Game::SessionPlayState* play =
            session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
        return play ? dynamic_cast<Game::EnginePlayServices*>(&play->getServices()) : nullptr;
    }

    double mRenderStart = 0.0; ///< when the last frame's drawing started
};

} // namespace GameWindowBench
