#pragma once

// The player's steps in a played test, counted in frames: the game's frames
// have a fixed time, so that a loaded machine changes how long a test takes,
// never what it sees. Named steps run one after another (PlayerSteps); a
// step that waits or aims again stays due until it is done or gives up.

#include <functional>
#include <string>
#include <vector>

namespace OrvalenTest
{

/// Frames between two steps of the player: the windows' animations come in within half a second.
const long kPauseFrames = 15;

/** Steps of a played test, one after another: each runs once the one before
    is its pause behind and its own condition holds (the step answers true
    when done). A step that does not come within its frames gives up, and
    with it the run. FRAME is what the test sees of a frame; it carries the
    frame's number as `index`. */
template <class Frame>
class PlayerSteps
{
public:
    using Step = std::function<bool(Frame&)>; ///< true when done

    /// Each step may try for that many frames, and the next one waits the pause after it.
    explicit PlayerSteps(long mostFrames, long pauseFrames = kPauseFrames)
        : mMostFrames(mostFrames), mPauseFrames(pauseFrames)
    {
    }

    void add(const std::string& name, Step step) { add(name, mMostFrames, std::move(step)); }
    void add(const std::string& name, long mostFrames, Step step)
    {
        mSteps.push_back({name, mostFrames, std::move(step)});
    }
    /// Runs the step due in the frame. False once the run should end: every step done, or one gave up.
    bool run(Frame& frame)
    {
        if (mGaveUp || mNext >= mSteps.size())
            return false;
        if (frame.index < mDue)
            return true;
        Entry& step = mSteps[mNext];
        if (mStarted == 0)
            mStarted = frame.index;
        if (step.step(frame))
        {
            ++mNext;
            mStarted = 0;
            mDue = frame.index + mPauseFrames;
            return mNext < mSteps.size();
        }
        if (frame.index - mStarted > step.mostFrames)
            mGaveUp = true;
        return !mGaveUp;
    }
    /// "all" once every step is done, else the step the run ended before or gave up at.
    std::string reached() const
    {
        return mNext >= mSteps.size() ? "all" : (mGaveUp ? "gave up at " : "ended before ") + mSteps[mNext].name;
    }
    bool allDone() const { return mNext >= mSteps.size(); }
    /// Frames the step due has been tried for before the frame: a step that waits may aim elsewhere as they grow.
    long triedFrames(long frame) const { return mStarted == 0 ? 0 : frame - mStarted; }
    /// A step that is done once that many frames have passed since it was first tried.
    static Step wait(long frames)
    {
        return [frames, from = -1L](Frame& frame) mutable {
            if (from < 0)
                from = frame.index;
            return frame.index - from >= frames;
        };
    }

private:
    struct Entry
    {
        std::string name;
        long mostFrames;
        Step step;
    };
    std::vector<Entry> mSteps;
    long mMostFrames;     ///< a step's frames unless it names its own
    long mPauseFrames;    ///< between a step done and the next one
    size_t mNext = 0;     ///< the step to run
    long mDue = 0;        ///< the frame the next step may run in
    long mStarted = 0;    ///< the frame the current step was first tried in
    bool mGaveUp = false; ///< a step did not come within its frames
};

} // namespace OrvalenTest
