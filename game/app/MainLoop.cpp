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
    if (steps.takeClipCursorRequest() && steps.hasInputFocus())
        steps.clipCursor();
    steps.pumpMessages();
    const float dt = steps.filterFrameTime(steps.waitForFrame());
    steps.captureInput();
    steps.updateRun(dt);
    steps.updateSound(dt);
    steps.updateFaders(dt);
    steps.updateOcclusion(dt);
    steps.updateAnimables(dt);
    steps.firePreFrame(dt);
    steps.renderFrame();
    steps.firePostFrame(dt);
    return true;
}

} // namespace Game
