/*
 * Paces the main loop and drives the one run picked for the process. Runs are registered first,
 * then one is chosen by name, and the calls that start, update or query it go through that
 * pointer, so they assert that the choice was made. Frame timing does not depend on the runs: each
 * wait leaves a smoothed frame time and an elapsed time behind for the getters.
 */
#include "game/app/RunManager.h"

#include "game/app/Run.h"
#include "platform/Desktop.h"
#include "qor/QorAssert.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace Game
{

namespace
{
const float kInitialMinFrameTime = 1.0f / 31.0f;
const double kMaxFrameSeconds = 0.1;
const double kSpinSeconds = 0.001; ///< the last stretch of a wait is spun, not slept
const double kSmoothKeep = 0.7;    ///< weight of the previous smoothed frame time
const double kSmoothTake = 0.3;    ///< weight of the new frame
const char* const kDefaultRunToken = "_default";
}

FrameClock FrameClock::system()
{
    FrameClock clock;
    clock.now = &RunManager::getTime;
    clock.sleepOneMs = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    return clock;
}

double RunManager::getTime()
{
    return Desktop::getPerformanceSeconds();
}

RunManager::RunManager() : RunManager(FrameClock::system()) {}

// The first wait is measured from construction, as no frame has ended yet.
RunManager::RunManager(const FrameClock& clock) : mClock(clock), mMinFrameTime(kInitialMinFrameTime)
{
    mLastTime = mClock.now();
    mStartTime = mLastTime;
}

RunManager::~RunManager() = default;

void RunManager::waitForFrame()
{
    double now = mClock.now();
    while (mMinFrameTime > now - mLastTime)
    {
        if (std::fabs(now - mLastTime - mMinFrameTime) > kSpinSeconds)
            mClock.sleepOneMs();
        now = mClock.now();
    }
    const double raw = now - mLastTime;
    const double dt = raw > kMaxFrameSeconds ? kMaxFrameSeconds : raw;
    mLastTime = now;
    // The average starts at 0, so steady frames of 0.04 s give 0.012, then 0.0204, and creep up to
    // 0.04.
    mFrameTime = static_cast<float>(mFrameTime * kSmoothKeep + dt * kSmoothTake);
    // Elapsed time uses the clock itself, so a stall of 2 s counts in full here although the
    // average took it as 0.1 s.
    mElapsedTime = now - mStartTime;
}

void RunManager::addRun(Run* run)
{
    QOR_ASSERT(run != NULL);
    std::unique_ptr<Run>& slot = mRuns[run->getName()];
    // Replacing the active run would delete it and leave mActiveRun dangling.
    QOR_ASSERT(mActiveRun == NULL || slot.get() != mActiveRun);
    slot.reset(run);
}

void RunManager::setActiveRun(const std::string& name)
{
    QOR_ASSERT(mActiveRun == NULL);
    const std::string& wanted = name == kDefaultRunToken ? mDefaultRunName : name;
    auto found = mRuns.find(wanted);
    if (found == mRuns.end())
        QOR_ASSERT_MSG(false, "Run name not found");
    mActiveRun = found->second.get();
}

const std::string& RunManager::getResourceSection() const
{
    QOR_ASSERT(mActiveRun);
    return mActiveRun->getResourceSection();
}

void RunManager::startActiveRun()
{
    QOR_ASSERT(mActiveRun != NULL);
    mActiveRun->start();
}

bool RunManager::isActiveRunHeadless() const
{
    QOR_ASSERT(mActiveRun != NULL);
    return mActiveRun->isHeadless();
}

void RunManager::update(float dt)
{
    QOR_ASSERT(mActiveRun != NULL);
    mActiveRun->update(dt);
}

void RunManager::destroyRuns()
{
    // mActiveRun does not own its run, so it is cleared before the map deletes what it points to.
    mActiveRun = nullptr;
    mRuns.clear();
}

} // namespace Game
