#pragma once

#include <string>

namespace Game
{
class TutorialWidgetsManager;

/** The farm's tutorial as the farm builder sets it up: it shows its lessons
    through the interface's tutorial widgets and, with the tutorial on,
    reads them from the lessons file. One per farm, owned by the farm. The
    lessons themselves, and what starts them, live in the implementation.
    Main thread only. */
class TutorialManager
{
public:
    virtual ~TutorialManager() = default;

    /// The widgets the lessons are shown with; not owned.
    virtual void setWidgetsManager(TutorialWidgetsManager* widgets) = 0;
    /// Reads the lessons of the file; a file that cannot be read throws QOR::Exception.
    virtual void loadLessons(const std::string& path) = 0;
};

} // namespace Game
