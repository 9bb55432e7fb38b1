#pragma once

#include <string>

namespace Game
{
class Farm;
class TutorialWidgetsManager;

/** The farm's tutorial as the farm builder and the play state see it: it
    shows its lessons through the interface's tutorial widgets and, with the
    tutorial on, reads them from the lessons file; once the farm stands, the
    play state connects it to the game's events. One per farm, owned by the
    farm, and made above the play library (the lessons hear the tools and
    the interface). Main thread only. */
class FarmTutorial
{
public:
    virtual ~FarmTutorial() = default;

    /// The widgets the lessons are shown with; not owned.
    virtual void setWidgetsManager(TutorialWidgetsManager* widgets) = 0;
    /// Reads the lessons of the file; a file that cannot be read throws QOR::Exception.
    virtual void loadLessons(const std::string& path) = 0;
    /// Starts hearing the farm's events, its interface's and its tools'; left again when the tutorial goes.
    virtual void connect(Farm& farm) = 0;
};

} // namespace Game
