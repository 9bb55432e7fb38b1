#pragma once

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{
class TutorialTask;
class TutorialWidgetsManager;

/** One lesson of the tutorial: the trigger that starts it and its steps in
    order. A running lesson shows its current step and moves to the next
    when the step is done and no acknowledgement is awaited; past its last
    step it is finished. A high-priority lesson may interrupt another.

    States: not started; running (its current step shown); finished (also
    when interrupted by the season's start, or finished in an earlier farm).
    Owned by the tutorial manager. Main thread only. */
class TutorialLesson
{
public:
    TutorialLesson(const std::string& name, int startTrigger, bool highPriority, TutorialWidgetsManager* widgets);
    ~TutorialLesson();
    TutorialLesson(const TutorialLesson&) = delete;
    TutorialLesson& operator=(const TutorialLesson&) = delete;

    /** A lesson element of the lessons file: its "name", "start" (a TT_
        name) and "priority" ("high" or anything else), and one task per
        child with its "caption", "text", "trigger" and "showOk" ("true" or
        anything else). A missing attribute, an unknown trigger name or a
        lesson without tasks throws QOR::Exception naming the file. */
    static std::unique_ptr<TutorialLesson> load(const TiXmlElement& element, const std::string& file,
                                                TutorialWidgetsManager* widgets);
    /** Every lesson of the lessons file, in file order; a file that does not
        parse ("Failed to load tutorials!"), a bad lesson or a second lesson
        of a name throws QOR::Exception naming the file. */
    static std::vector<std::unique_ptr<TutorialLesson>> loadFile(const std::string& path,
                                                                 TutorialWidgetsManager* widgets);

    void addTask(std::unique_ptr<TutorialTask> task);
    /// Shows the current step; a lesson without steps throws QOR::Exception naming it.
    void start();
    /// The current step hears the trigger; done and not awaiting the acknowledgement, the next one shows.
    void handleTrigger(int trigger);
    /// The next start shows the first step again.
    void rewind() { mCurrentTask = 0; }

    const std::string& getName() const { return mName; }
    int getStartTrigger() const { return mStartTrigger; }
    bool isHighPriority() const { return mHighPriority; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isFinished() const { return mFinished; }
    void setFinished(bool finished) { mFinished = finished; }
    const std::vector<std::unique_ptr<TutorialTask>>& getTasks() const { return mTasks; }
    size_t getCurrentTaskIndex() const { return mCurrentTask; }

private:
    /// A lesson without steps is refused: nothing could show it nor finish it.
    void requireTasks() const;

    std::string mName;    ///< unique among the lessons
    int mStartTrigger;    ///< the TutorialTrigger that starts the lesson
    bool mHighPriority;   ///< interrupts a running lesson
    bool mEnabled = true; ///< the scenario lists the lesson
    bool mFinished = false;
    std::vector<std::unique_ptr<TutorialTask>> mTasks; ///< in file order
    size_t mCurrentTask = 0;
    TutorialWidgetsManager* mpWidgets; ///< not owned; may be null where nothing is shown
};

} // namespace Game
