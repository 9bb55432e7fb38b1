/*
 * Builds tutorial lessons from an XML file and walks a running lesson through its tasks. loadFile
 * parses the document and hands each child of the root to load, which reads the attributes and
 * creates the tasks; the first defect throws, so the caller gets the whole list or nothing. At run
 * time start shows the task at mCurrentTask, and handleTrigger feeds triggers to that same task
 * and moves the index on once the task is done and waits for no acknowledgement.
 */
#include "game/ui/TutorialLesson.h"

#include "game/design/GameEnums.h"
#include "game/ui/TutorialTask.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <set>
#include <tinyxml.h>

namespace Game
{

namespace
{
/// The text of the attribute; a missing one throws QOR::Exception naming the file and the element's line.
std::string requireLessonAttribute(const TiXmlElement& element, const char* name, const std::string& file)
{
    const std::string* text = element.Attribute(std::string(name));
    if (!text)
        QOR_THROW("The tutorial file " + file + " has an element \"" + QOR::clipText(element.ValueStr()) +
                  "\" without \"" + name + "\" (line " + std::to_string(element.Row()) + ")");
    return *text;
}

/// The trigger of the name; an unknown name throws QOR::Exception naming the file.
int lessonTrigger(const TiXmlElement& element, const char* attribute, const std::string& file)
{
    // Read outside the try, so that a missing attribute keeps its own message and is not reported
    // as an unknown trigger.
    const std::string name = requireLessonAttribute(element, attribute, file);
    try
    {
        return GameEnums::parseTutorialTrigger(name);
    }
    catch (const QOR::Exception&)
    {
        QOR_THROW("The tutorial file " + file + " names an unknown trigger: " + QOR::clipText(name) + " (line " +
                  std::to_string(element.Row()) + ")");
    }
}
} // namespace

TutorialLesson::TutorialLesson(const std::string& name, int startTrigger, bool highPriority,
                               TutorialWidgetsManager* widgets)
    : mName(name), mStartTrigger(startTrigger), mHighPriority(highPriority), mpWidgets(widgets)
{
}

TutorialLesson::~TutorialLesson() = default;

std::unique_ptr<TutorialLesson> TutorialLesson::load(const TiXmlElement& element, const std::string& file,
                                                     TutorialWidgetsManager* widgets)
{
    const std::string name = requireLessonAttribute(element, "name", file);
    const int start = lessonTrigger(element, "start", file);
    const bool high = requireLessonAttribute(element, "priority", file) == "high";
    std::unique_ptr<TutorialLesson> lesson(new TutorialLesson(name, start, high, widgets));
    // Comments and plain text between the elements are skipped, but the tag name isn't checked:
    // any child element becomes a task.
    for (const TiXmlElement* task = element.FirstChildElement(); task; task = task->NextSiblingElement())
    {
        const std::string caption = requireLessonAttribute(*task, "caption", file);
        const std::string text = requireLessonAttribute(*task, "text", file);
        const int trigger = lessonTrigger(*task, "trigger", file);
        const bool showOk = requireLessonAttribute(*task, "showOk", file) == "true";
        lesson->addTask(std::unique_ptr<TutorialTask>(new TutorialTask(caption, text, trigger, showOk, widgets)));
    }
    if (lesson->mTasks.empty())
        QOR_THROW("The tutorial file " + file + " has a lesson without tasks: " + QOR::clipText(name) + " (line " +
                  std::to_string(element.Row()) + ")");
    return lesson;
}

std::vector<std::unique_ptr<TutorialLesson>> TutorialLesson::loadFile(const std::string& path,
                                                                      TutorialWidgetsManager* widgets)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::loadFile(document, path, problem))
    {
        QOR::logMessage(QOR::classChannel<TutorialLesson>(), problem, QOR::LL_SYSTEM);
        QOR_THROW("Failed to load tutorials! " + path + ": " + problem);
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
        QOR_THROW("Failed to load tutorials! " + path + ": no root element");
    std::vector<std::unique_ptr<TutorialLesson>> lessons;
    std::set<std::string> names;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
    {
        std::unique_ptr<TutorialLesson> lesson = load(*element, path, widgets);
        // insert gives false in second for a name already in the set. The throw then destroys the
        // lessons read so far along with the vector.
        if (!names.insert(lesson->getName()).second)
            QOR_THROW("The tutorial file " + path + " has a second lesson named " + QOR::clipText(lesson->getName()) +
                      " (line " + std::to_string(element->Row()) + ")");
        lessons.push_back(std::move(lesson));
    }
    return lessons;
}

void TutorialLesson::addTask(std::unique_ptr<TutorialTask> task)
{
    mTasks.push_back(std::move(task));
}

void TutorialLesson::requireTasks() const
{
    if (mTasks.empty())
        QOR_THROW("The tutorial lesson " + mName + " has no tasks");
}

// Starts from mCurrentTask as it stands: a lesson stopped at its third task shows the third again
// unless rewind was called first.
void TutorialLesson::start()
{
    requireTasks();
    mTasks[mCurrentTask]->show();
}

// One call moves on by one task at most, and the next task doesn't hear the trigger that completed
// this one. A task with an acknowledgement needs two calls: its own trigger leaves it waiting,
// then kNextTrigger ends the wait and lets the index advance.
void TutorialLesson::handleTrigger(int trigger)
{
    requireTasks();
    TutorialTask& task = *mTasks[mCurrentTask];
    task.handleTrigger(trigger);
    if (!task.isDone() || task.isWaitingForOk())
        return;
    // With two tasks, index 0 gives 1 < 2 and shows the second; index 1 gives 2 < 2, so the lesson
    // finishes and the index stays on the last task, still valid for a later trigger.
    if (mCurrentTask + 1 < mTasks.size())
    {
        ++mCurrentTask;
        mTasks[mCurrentTask]->show();
    }
    else
    {
        mFinished = true;
    }
}

} // namespace Game
