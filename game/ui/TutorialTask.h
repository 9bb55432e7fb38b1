#pragma once

#include <string>

namespace Game
{
class TutorialWidgetsManager;

/** One step of a tutorial lesson: a caption and a text shown in the
    tutorial's bubble until the trigger that completes the step arrives. A
    step with the acknowledgement shows it when done and waits for its
    "next" (trigger 2) before the lesson goes on.

    States: not done; done and waiting for the acknowledgement; done. The
    done flag is never cleared. Owned by its lesson. Main thread only. */
class TutorialTask
{
public:
    /// The tutorial's own "next": the acknowledgement has run out. It has no name in the trigger list.
    static constexpr int kNextTrigger = 2;

    /// The caption and text are language keys below "tutorial/caption/" and "tutorial/text/".
    TutorialTask(const std::string& caption, const std::string& text, int trigger, bool showOk,
                 TutorialWidgetsManager* widgets);

    /// Shows the step in the bubble; a step ended by a timeout is timed, one ended by closing reads "next".
    void show();
    /** Hears a trigger: a done step waiting for the acknowledgement stops
        waiting on "next"; a step not done is done on its trigger (a
        timeout step on the bubble's close too), and then hides the text and
        shows the acknowledgement when it has one. */
    void handleTrigger(int trigger);

    const std::string& getCaption() const { return mCaption; }
    const std::string& getText() const { return mText; }
    int getTrigger() const { return mTrigger; }
    bool hasOk() const { return mShowOk; }
    bool isDone() const { return mDone; }
    bool isWaitingForOk() const { return mWaitingForOk; }

private:
    std::string mCaption; ///< key of the caption text
    std::string mText;    ///< key of the body text
    int mTrigger;         ///< the TutorialTrigger that completes the step
    bool mShowOk;         ///< the acknowledgement shows when done
    bool mDone = false;
    bool mWaitingForOk = false;        ///< done, until the acknowledgement's "next"
    TutorialWidgetsManager* mpWidgets; ///< not owned; may be null where nothing is shown
};

} // namespace Game
