#pragma once

#include "game/work/PickableRegistry.h"

#include <OgrePrerequisites.h>

#include <string>

namespace Game
{
class Farm;
class TutorialWidgetsManager;

/** The in-game interface as the scenario play reaches it: picking (the
    farm's managers register what the mouse can pick), the cursor, whether
    a window is up, the critical notices over the farm, the tutorial's
    widgets, and the farm it serves. The play state builds it and gives it to the farm builder and
    the scenario state. Main thread only. */
class Interface : public PickableRegistry
{
public:
    virtual ~Interface() = default;

    /// The farm the interface serves from now on (its windows' view-models read it); null as the farm goes.
    virtual void setFarm(Farm* farm) = 0;
    virtual void showCursor() = 0;
    /// Whether the window of that name is open and visible.
    virtual bool isWindowVisible(const std::string& name) const = 0;
    /// A critical notice with the picture (and the text, when not empty) over the world position.
    virtual void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture,
                                    const std::string& text) = 0;
    /// The widgets the tutorial shows its lessons with; not owned.
    virtual TutorialWidgetsManager* getTutorialWidgetsManager() = 0;
};

} // namespace Game
