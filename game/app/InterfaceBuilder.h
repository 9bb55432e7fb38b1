#pragma once

#include <memory>

namespace VelGui
{
class GuiPlatformOgre;
}

namespace Ogre
{
class SceneManager;
}

namespace Game
{
class Input;
class Interface;
class View;

/** Builds the in-game interface on the play state's GUI platform: the
    interface with its view and cursor now, its tools once the farm exists.
    Short-lived, one per set-up; what it builds belongs to the play state. */
class InterfaceBuilder
{
public:
    static const char* const kCursorFile; ///< below the data folder

    /// The GUI platform must not be null; the view is made in the scene, the interface listens to the input.
    InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                     int scrollingPercent);

    /** The new interface (the caller owns it) with the game's view and the
        cursor on a layer of its own, pointing. A cursor file that cannot be
        read throws QOR::Exception naming it. */
    std::unique_ptr<Interface> build();
    /// The game's view that build made; the interface owns it.
    View* getView() const { return mpView; }
    /// The interface's tools, registered on the farm it now serves; the manager tool first of all.
    void createTools();

private:
    VelGui::GuiPlatformOgre* mpGui;
    Ogre::SceneManager* mpSceneManager;
    Input* mpInput;
    int mScrollingPercent;
    Interface* mpInterface = nullptr; ///< what build made; owned by the caller
    View* mpView = nullptr;           ///< owned by the interface
};

} // namespace Game
