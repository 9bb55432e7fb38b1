#pragma once

// The engine for the benchmarks, made once per process: without a window,
// or with one when a benchmark draws; and the presentation host over a scene.

#include "game/present/AlphaFader.h"
#include "game/present/InstanceManagerGeometry.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace OrvalenBench
{

/// CPU seconds of the calling thread: a loaded machine stretches the wall time, not these.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Reads a material script of the default group's folders into the material manager.
inline void parseMaterialScript(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(path, (void*)text.data(), text.size()));
    Ogre::MaterialManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
}

/// Starts the headless engine on the first call and adds the given folders of
/// the data folder ("/models/characters", ...) to the default resource group.
inline void headlessEngine(std::initializer_list<const char*> folders)
{
    static bool sMade = false;
    if (sMade)
        return;
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog("bench.log", true, false, true);
    new Ogre::Root("", "", "");
    new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
    // A render system brings the program manager; without one, material
    // scripts that name programs (the farm's ground) still parse, their
    // programs unknown.
    if (!Ogre::GpuProgramManager::getSingletonPtr())
        new Ogre::GpuProgramManager();
    for (const char* folder : folders)
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(ORVALEN_DATA_DIR) + folder,
                                                                       "FileSystem", Ogre::RGN_DEFAULT);
    sMade = true;
}

/** Starts the engine with an OpenGL window of the given size on the first
    call and adds the given folders of the data folder to the default
    resource group, which it then initialises. Null, and nothing started,
    when there is no display to open the window on. */
inline Ogre::RenderWindow* windowEngine(unsigned width, unsigned height, std::initializer_list<const char*> folders)
{
    static Ogre::RenderWindow* sWindow = nullptr;
    if (sWindow || !std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        return sWindow;
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog("bench.log", true, false, true);
    Ogre::Root* root = new Ogre::Root("", "", "");
    root->loadPlugin(std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
    root->setRenderSystem(root->getRenderSystemByName("OpenGL Rendering Subsystem"));
    root->initialise(false);
    Ogre::NameValuePairList options;
    options["vsync"] = "false";
    sWindow = root->createRenderWindow("Orvalen bench", width, height, false, &options);
    for (const char* folder : folders)
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(ORVALEN_DATA_DIR) + folder,
                                                                       "FileSystem", Ogre::RGN_DEFAULT);
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
    return sWindow;
}

/** Counts the frames a window drew while watched: a frame the engine did
    not draw into it (a window covered or not shown is not updated) or that
    drew no triangle is not counted, so that a benchmark can refuse timed
    frames that were not drawn. */
class DrawnFrames : public Ogre::RenderTargetListener
{
public:
    DrawnFrames() = default;
    DrawnFrames(const DrawnFrames&) = delete;
    DrawnFrames& operator=(const DrawnFrames&) = delete;

    /// Counts the window's frames from now on, from 0.
    void watch(Ogre::RenderTarget* window)
    {
        stop();
        count = 0;
        mpWindow = window;
        mpWindow->addListener(this);
    }
    /// Stops counting; called before the window goes.
    void stop()
    {
        if (mpWindow)
            mpWindow->removeListener(this);
        mpWindow = nullptr;
    }
    void postRenderTargetUpdate(const Ogre::RenderTargetEvent& event) override
    {
        if (event.source->getStatistics().triangleCount > 0)
            ++count;
    }

    long count = 0;

private:
    Ogre::RenderTarget* mpWindow = nullptr;
};

/** Times the window's frames, one an iteration of the benchmark, after a
    first frame that compiles programs and fills buffers; refuses the run
    when the window did not draw every timed frame (a covered window, or a
    scene the camera does not see, costs next to nothing). */
inline void timeDrawnFrames(benchmark::State& state, Ogre::RenderWindow* window)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    root.renderOneFrame();
    DrawnFrames drawn;
    drawn.watch(window);
    for (auto _ : state)
        root.renderOneFrame();
    drawn.stop();
    state.counters["drawn_frames"] = static_cast<double>(drawn.count);
    if (drawn.count != static_cast<long>(state.iterations()))
        state.SkipWithError(("the window drew " + std::to_string(drawn.count) + " of the " +
                             std::to_string(state.iterations()) + " timed frames: covered, or nothing in view?")
                                .c_str());
}

/// The presentation services' host over a scene, its sound off.
class BenchHost : public Game::PresentationHost
{
public:
    explicit BenchHost(Ogre::SceneManager* scene) : mpScene(scene) {}
    Ogre::SceneManager* getSceneManager() const override { return mpScene; }
    std::string getUniqueName() override { return std::to_string(mCounter++); }
    Game::SoundManager& getSoundManager() override { return mSound; }
    bool isDebugView() const override { return mDebugView; }
    void setDebugView(bool on) override { mDebugView = on; }
    bool isInstancingDisabled() const override { return instancingDisabled; }
    Game::InstancedGeometry* createInstancedGeometry(const std::string& name) override
    {
        return new Game::InstanceManagerGeometry(mpScene, name);
    }
    Game::AlphaFader& getAlphaFader() override { return mFader; }

    /// On, the geometry builders leave every model as it is, as on a render system without instancing.
    bool instancingDisabled = false;

private:
    Ogre::SceneManager* mpScene;
    int mCounter = 0;
    bool mDebugView = false;
    Game::SoundManager mSound;
    Game::AlphaFader mFader{false}; ///< the application's; nothing fades in the benches
};

/** The game's effects without particles or sound (the headless engine draws
    none), written to the folder; their names are the bundled file's. */
inline std::string quietFarmEffects(const std::string& folder)
{
    std::ifstream bundled(std::string(ORVALEN_DATA_DIR) + "/scripts/game/effects.xml");
    const std::string text((std::istreambuf_iterator<char>(bundled)), std::istreambuf_iterator<char>());
    const std::string path = folder + "/effects.xml";
    std::ofstream out(path);
    out << "<effects>";
    const std::string key = "<effect name=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    {
        const std::size_t start = at + key.size();
        out << "<e name='" << text.substr(start, text.find('"', start) - start)
            << "'><p/><s/><o x='0' y='0' z='0'/></e>";
    }
    out << "</effects>";
    return path;
}

} // namespace OrvalenBench
