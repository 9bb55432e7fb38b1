#pragma once

#include "game/core/GameplayHub.h"
#include "qor/QorSingleton.h"

#include <string>

namespace Game
{

/** A line of debug text on screen for developer builds: the text set
    during a frame is written into the overlay element "MyDebugText" before
    the next frame is rendered. While it exists it shows the overlay
    "Core/DebugText" and listens to the gameplay hub's frames. The
    application has a place for one but makes none in a shipped build. */
class DebugOverlay : public QOR::Singleton<DebugOverlay>, public PreFrameListener, public PostFrameListener
{
public:
    DebugOverlay();
    ~DebugOverlay();

    /// The text to show from the next frame on; an empty text changes nothing.
    void setDebugText(const std::string& text) { mPendingText = text; }

    void onPreFrame(float dt) override;
    void onPostFrame(float dt) override;

private:
    std::string mPendingText; ///< waiting for the next frame, or empty
};

} // namespace Game
