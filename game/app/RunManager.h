#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Game
{

class Run;

/** What the frame timer reads and how it waits. The game uses the system's
    monotonic clock in double-precision seconds and a real one-millisecond
    sleep; tests hand in their own. */
struct FrameClock
{
    std::function<double()> now;      ///< seconds since an arbitrary fixed origin
    std::function<void()> sleepOneMs; ///< gives the processor away for about one millisecond

    static FrameClock system();
};

/** Keeps the game's pace and its runs. Held by value in the application
    root.

    The frame timer waits until the minimum frame time has passed since the
    previous frame, measures the frame (at most 0.1 s) and smooths it as
    0.7 x previous + 0.3 x new. The registry knows the runs by name; exactly
    one of them is chosen as the active run for the whole process, and the
    main loop updates it every pass. The run manager owns its runs. */
class RunManager
{
public:
    RunManager();
    explicit RunManager(const FrameClock& clock);
    ~RunManager();

    RunManager(const RunManager&) = delete;
    RunManager& operator=(const RunManager&) = delete;

    /// The system's high-resolution monotonic clock in seconds.
    static double getTime();

    /// Returns once the minimum frame time has passed since the previous
    /// return: sleeps while more than a millisecond remains, spins after.
    void waitForFrame();

    void setMinFrameTime(float seconds) { mMinFrameTime = seconds; }
    float getMinFrameTime() const { return mMinFrameTime; }
    float getFrameTime() const { return mFrameTime; }      ///< the smoothed frame time
    double getElapsedTime() const { return mElapsedTime; } ///< seconds since construction, at the last frame

    /// Adds a run under its name; a run of the same name is replaced.
    void addRun(Run* run);
    void setDefaultRunName(const std::string& name) { mDefaultRunName = name; }
    const std::string& getDefaultRunName() const { return mDefaultRunName; }
    /// Chooses the active run, once; "_default" names the default run.
    void setActiveRun(const std::string& name);
    Run* getActiveRun() const { return mActiveRun; }

    const std::string& getResourceSection() const;
    void startActiveRun();
    bool isActiveRunHeadless() const;
    void update(float dt);

    /// Destroys every run; the application root does so first when it goes,
    /// while every service a run may still touch exists.
    void destroyRuns();

private:
    FrameClock mClock;

    double mLastTime = 0.0;    ///< clock at the end of the previous wait
    double mStartTime = 0.0;   ///< clock when the run manager was made
    float mFrameTime = 0.0f;   ///< smoothed frame time handed to the loop
    double mElapsedTime = 0.0; ///< last time minus start time

    std::map<std::string, std::unique_ptr<Run>> mRuns; ///< every run by name
    Run* mActiveRun = nullptr;                         ///< chosen once, never changed
    std::string mDefaultRunName;                       ///< what "_default" stands for

    float mMinFrameTime; ///< a frame lasts at least this long (seconds)
};

} // namespace Game
