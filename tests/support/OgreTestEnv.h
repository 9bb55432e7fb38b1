#pragma once

#include <OgreImage.h>

#include <string>

namespace Ogre
{
class Root;
class RenderWindow;
class SceneManager;
}

namespace OrvalenTest
{

/** The engine without a window: a root with software hardware buffers and
    an initialised material manager, made once per test process. */
Ogre::Root& headlessOgre();

/** The engine with a real OpenGL window (needs a display; under Xvfb in
    the test command). Made once per test process. */
Ogre::RenderWindow& ogreWindow();

/// Draws one frame and gives what the window shows then (RGB, rows from the top).
Ogre::Image renderWindowImage(Ogre::RenderWindow& window);

/** The particle plug-in and the bundled particle scripts (group
    "Particles") on the headless engine, with the frame-time controllers a
    headless engine lacks. Once per test process; later calls do nothing. */
void loadBundledParticles();

/** The bundled system programs and materials (group "System") on the
    window's engine, read when they are not read yet. A fixture that asks
    for them lets them go with releaseSystemGroup() when its suite or case
    ends: the group's overlay scripts are read only by an overlay system
    that runs when the group is read, so a later suite with an overlay
    system of its own needs the group read afresh. */
void useSystemGroup();
void releaseSystemGroup();

/** The build's interface folder ("ui/interface", which holds the game's
    atlases and the tests' gallery atlas) among the default group's
    locations. A layer looks for its atlases once the process has a texture
    manager, which any suite that ran before may have made: a fixture whose
    layers name atlases calls this, whatever ran before it. Later calls do
    nothing. */
void findInterfaceAtlases();

/// A scene manager for a test; destroyed with clearScenes().
Ogre::SceneManager* createTestScene();
void clearScenes();

/// Folders of the build's data folder and of the executable's folder (the optimised
/// twin's, when ORVALEN_TEST_BIN_DIR names it).
std::string dataDir();
std::string binDir();
std::string sourceDir();

/** Whether this test program runs under AddressSanitizer: the sanitizers'
    kind of the tests does, the optimised twin's does not. The test code
    itself is built without the sanitizers in both, so it asks at run time. */
bool underAddressSanitizer();

/// A fresh empty folder below the system's temporary folder, removed with
/// everything in it when the test process ends.
std::string makeTempDir(const std::string& tag);

} // namespace OrvalenTest
