#include "game/app/MainLoop.h"

namespace Game
{

bool runMainLoopPass(MainLoopSteps& steps)
{
    if (steps.isQuitRequested())
        return false;
    if (steps.isDeviceLost())
    {
        // The window must stay responsive (and closable) until the render
        // system restores the device, without burning a processor.
        steps.pumpMessages();
        steps.idle();
        return true;
    }
    if (steps.takeClipCursorRequest())
        steps.clipCursor();
    steps.pumpMessages();
    const float dt = steps.waitForFrame();
    // The replay manager takes the frame time here: cut to whole steps of
    // 10^-8 s while recording, the recorded one while a replay plays.
    steps.captureInput();
    steps.updateRun(dt);
    steps.updateSound(dt);
    steps.updateFaders(dt);
    // The occlusion manager is updated here with dt.
    steps.updateAnimables(dt);
    steps.firePreFrame(dt);
    steps.renderFrame();
    steps.firePostFrame(dt);
    return true;
}

} // namespace Game
