#include "tests/support/OgreTestEnv.h"

#include "tests/support/NullTexture.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace OrvalenTest
{

namespace
{
Ogre::Root* gRoot = nullptr;
Ogre::RenderWindow* gWindow = nullptr;
Ogre::DefaultHardwareBufferManager* gBuffers = nullptr;
Ogre::GpuProgramManager* gPrograms = nullptr;    ///< the headless engine's, kept to the end of the process
Ogre::ControllerManager* gControllers = nullptr; ///< made for the particles, kept to the end of the process

Ogre::Root& makeRoot()
{
    if (!gRoot)
    {
        // A quiet engine log: nothing on the console, no Ogre.log file.
        Ogre::LogManager* logs = new Ogre::LogManager();
        logs->createLog("test.log", true, false, true);
        gRoot = new Ogre::Root("", "", "");
    }
    return *gRoot;
}
}

Ogre::Root& headlessOgre()
{
    Ogre::Root& root = makeRoot();
    if (!gBuffers && !gWindow)
    {
        gBuffers = new Ogre::DefaultHardwareBufferManager();
        Ogre::MaterialManager::getSingleton().initialise();
        // A render system brings the program manager; without one, material
        // scripts that name programs (the farm's ground) still parse, their
        // programs unknown.
        if (!Ogre::GpuProgramManager::getSingletonPtr())
            gPrograms = new Ogre::GpuProgramManager();
    }
    return root;
}

Ogre::RenderWindow& ogreWindow()
{
    if (gWindow)
        return *gWindow;
    if (gBuffers)
        throw std::logic_error("the headless engine and a window cannot share a test process");
    Ogre::Root& root = makeRoot();
    root.loadPlugin(std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
    Ogre::RenderSystem* system = root.getRenderSystemByName("OpenGL Rendering Subsystem");
    if (!system)
        throw std::runtime_error("no OpenGL render system");
    root.setRenderSystem(system);
    root.initialise(false);
    gWindow = root.createRenderWindow("Orvalen test", 320, 240, false);
    return *gWindow;
}

Ogre::Image renderWindowImage(Ogre::RenderWindow& window)
{
    Ogre::Root::getSingleton().renderOneFrame();
    Ogre::Image image(Ogre::PF_BYTE_RGB, window.getWidth(), window.getHeight());
    window.copyContentsToMemory(image.getPixelBox(), image.getPixelBox());
    return image;
}

void useSystemGroup()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceGroupExists("System") && groups.isResourceGroupInitialised("System"))
        return;
    groups.addResourceLocation(dataDir() + "/system", "FileSystem", "System");
    groups.initialiseResourceGroup("System");
}

void releaseSystemGroup()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceGroupExists("System"))
        groups.destroyResourceGroup("System");
}

void findInterfaceAtlases()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string folder = dataDir() + "/ui/interface";
    if (!groups.resourceLocationExists(folder, Ogre::RGN_DEFAULT))
        groups.addResourceLocation(folder, "FileSystem", Ogre::RGN_DEFAULT);
}

Ogre::SceneManager* createTestScene()
{
    return Ogre::Root::getSingleton().createSceneManager();
}

void clearScenes()
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    std::vector<Ogre::SceneManager*> scenes;
    for (const auto& entry : root.getSceneManagers())
        scenes.push_back(entry.second);
    for (Ogre::SceneManager* scene : scenes)
        root.destroySceneManager(scene);
}

std::string dataDir()
{
    return ORVALEN_TEST_DATA_DIR;
}
std::string binDir()
{
    // The optimised twin's tests are given its own folder, beside the game's.
    const char* twin = std::getenv("ORVALEN_TEST_BIN_DIR");
    return twin != nullptr && *twin != '\0' ? twin : ORVALEN_TEST_BIN_DIR;
}
std::string sourceDir()
{
    return ORVALEN_SOURCE_DIR;
}

} // namespace OrvalenTest

// Defined by the sanitizer's run-time library when the program links it.
extern "C" void __asan_init() __attribute__((weak));

namespace OrvalenTest
{

bool underAddressSanitizer()
{
    return &__asan_init != nullptr;
}

namespace
{
/// The folders this test process made; removed when it ends. A child forked
/// from the process inherits the list but leaves the folders to their maker.
struct TempDirs
{
    std::mutex mutex;
    std::vector<std::string> paths;
    pid_t owner = getpid();

    ~TempDirs()
    {
        if (getpid() != owner)
            return;
        for (const std::string& path : paths)
        {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
};

TempDirs& tempDirs()
{
    static TempDirs sDirs;
    return sDirs;
}
} // namespace

std::string makeTempDir(const std::string& tag)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvalen-" + tag + "-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a temporary folder for " + tag);
    TempDirs& dirs = tempDirs();
    std::lock_guard<std::mutex> lock(dirs.mutex);
    dirs.paths.push_back(pattern);
    return pattern;
}

void loadBundledParticles()
{
    static bool sLoaded = false;
    if (sLoaded)
        return;
    Ogre::Root& root = headlessOgre();
    root.loadPlugin(std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
    // The billboard renderer and the frame-time controllers come with an
    // initialised engine, which the headless one is not.
    Ogre::ParticleSystemManager::getSingleton()._initialise();
    if (!Ogre::ControllerManager::getSingletonPtr())
        gControllers = new Ogre::ControllerManager();
    // The particles' material names its puff texture: textures without
    // images let the script read as in the game.
    WorkTest::useNullTextures();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(dataDir() + "/particles", "FileSystem", "Particles");
    groups.initialiseResourceGroup("Particles");
    sLoaded = true;
}

} // namespace OrvalenTest
