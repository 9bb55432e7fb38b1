#pragma once

namespace Game
{

/** The work of one main-loop pass, step by step. The application root
    carries it out on the real services; keeping the pass apart from them
    lets its order be checked without a window. */
class MainLoopSteps
{
public:
    virtual bool isQuitRequested() const = 0;
    virtual bool isDeviceLost() const = 0;
    /// Whether the cursor should be clipped to the window; clears the request.
    virtual bool takeClipCursorRequest() = 0;
    /// Whether the game window has the keyboard focus now.
    virtual bool hasInputFocus() const = 0;
    virtual void clipCursor() = 0;
    /// Delivers the window system's messages to the window listeners.
    virtual void pumpMessages() = 0;
    /// Gives the processor away for about a millisecond.
    virtual void idle() = 0;
    /// Waits for the minimum frame time; returns the frame time of the pass.
    virtual float waitForFrame() = 0;
    /// The frame time the pass runs on: the replay's while one plays, else
    /// the measured one cut to whole steps of 1e-8 s (and recorded).
    virtual float filterFrameTime(float dt) = 0;
    virtual void captureInput() = 0;
    virtual void updateRun(float dt) = 0;
    virtual void updateSound(float dt) = 0;
    /// The application's own alpha and scale faders, in that order.
    virtual void updateFaders(float dt) = 0;
    virtual void updateOcclusion(float dt) = 0;
    virtual void updateAnimables(float dt) = 0;
    virtual void firePreFrame(float dt) = 0;
    virtual void renderFrame() = 0;
    virtual void firePostFrame(float dt) = 0;

protected:
    ~MainLoopSteps() = default;
};

/** One pass of the main loop; false once quitting was requested, and then
    nothing else is done. While the render device is lost the pass only
    keeps the window's messages flowing and idles. A clip request is served
    only while the game window has the focus: the cursor belongs to the
    window the player works in, and regaining the focus asks again. */
bool runMainLoopPass(MainLoopSteps& steps);

} // namespace Game
