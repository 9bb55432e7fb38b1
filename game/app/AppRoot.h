#pragma once

#include "game/app/RunManager.h"
#include "game/app/WindowEvents.h"
#include "game/core/AppConfig.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/Language.h"
#include "game/present/PlanColours.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "gui/LayoutAnimation.h"
#include "gui/RlytBuilder.h"
#include "qor/QorSingleton.h"

#include <OgreRenderSystem.h>

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class FrameListener;
class LogManager;
class OverlaySystem;
class Root;
class Viewport;
}

namespace QOR
{
class Log;
}

namespace Game
{

class AlphaFader;
class EffectManager;
class GameDesignData;
class NetManager;
class OcclusionManager;
class ReplayManager;
class ScaleFader;
class ScreenFader;
class ScriptErrorLog;

/** The application root: owns every framework service of the process and
    the engine with its window, scene manager and viewport. Made once by
    main, initialised once, run once; everything else reaches the services
    through AppRoot::single().

    Services that come with later parts of the game slot in where the
    constructor, init and the destructor say so. The log lives longest of
    all, so that every service may still log while it goes; the engine and
    its window outlive the services that work on the window.

    Closing the window asks the main loop to end; the window itself stays
    until the root goes. A window destroyed by another client ends the loop
    the same way. */
class AppRoot : public WindowEventListener,
                public Ogre::RenderSystem::Listener,
                public QOR::Singleton<AppRoot>,
                public PresentationHost
{
public:
    /// Both folders end with "/"; the log goes to userPath + "Run.log".
    AppRoot(const std::string& userPath, const std::string& dataPath);
    ~AppRoot() override;

    // The root is reached as itself, not as the host it also is.
    using QOR::Singleton<AppRoot>::single;
    using QOR::Singleton<AppRoot>::singlePtr;

    AppRoot(const AppRoot&) = delete;
    AppRoot& operator=(const AppRoot&) = delete;

    /** Starts everything up for the command line: chooses the run, reads the
        settings and the language texts, opens the window with its scene and
        draws its first, empty frame, reads the resources, opens the input,
        and starts the run on that scene. */
    void init(const std::string& cmdLine);
    /// The main loop; returns 0 once quitting was asked for.
    int run();
    /// Asks the main loop to end after its current pass.
    void quit() { mQuit = true; }
    /// Whether the main loop ends after its current pass (asked for, or the window closed).
    bool isQuitRequested() const { return mQuit; }

    /// Throws the scene away and sets up a fresh one.
    void destroyScene();
    /// Letterboxes the viewport to 16:9 on a window narrower than that.
    void adjustViewportToWindow();
    /// Every (width, height) the render system offers; never empty.
    VideoModeList getVideoModes() const;

    std::string getUserPath(const std::string& name) const { return mUserPath + name; }
    std::string getDataPath(const std::string& name) const { return mDataPath + name; }
    /// "0", "1", ...: a running number for engine object names.
    std::string getUniqueName() override;

    const std::string& getCmdLineArg(std::size_t index) const { return mCmdLineArgs.at(index); }
    std::size_t getCmdLineArgCount() const { return mCmdLineArgs.size(); }
    const std::vector<std::string>& getCmdLineArgs() const { return mCmdLineArgs; }

    /// The X window id of the render window, or 0 without a window.
    unsigned long getWindowHandle() const;
    bool isInstancingDisabled() const override { return mInstancingDisabled; }
    /// Instanced geometry over the engine's instance managers in the scene.
    InstancedGeometry* createInstancedGeometry(const std::string& name) override;

    RunManager& getRunManager() { return mRunManager; }
    Input& getInput() { return mInput; }
    GameplayHub& getGameplayHub() { return mGameplayHub; }
    SoundManager& getSoundManager() override { return mSoundManager; }
    bool isDebugView() const override { return mConfig.isDebugMode(); }
    void setDebugView(bool on) override { mConfig.setDebugMode(on); }
    AlphaFader& getAlphaFader() override { return *mpAlphaFader; }
    ScaleFader& getScaleFader() { return *mpScaleFader; }
    OcclusionManager& getOcclusionManager() { return *mpOcclusionManager; }
    /// The screen fader; null until the window is open.
    ScreenFader* getScreenFader() const { return mpScreenFader.get(); }
    Language& getLanguage() { return mLanguage; }
    const Language& getLanguage() const { return mLanguage; }
    AppConfig& getConfig() { return mConfig; }
    /// Null until init has made it, and in a headless run.
    ReplayManager* getReplayManager() const { return mpReplayManager.get(); }
    /** The layouts the run named to read ahead, by file, read while the
        window came up; handed over once (empty afterwards). */
    std::map<std::string, VelGui::LayoutDesc> takeLayoutsReadAhead()
    {
        std::map<std::string, VelGui::LayoutDesc> taken;
        taken.swap(mLayoutsReadAhead);
        return taken;
    }
    /// The layout animations of the same names, by file, as takeLayoutsReadAhead.
    std::map<std::string, std::unique_ptr<VelGui::LayoutAnimation>> takeAnimationsReadAhead()
    {
        std::map<std::string, std::unique_ptr<VelGui::LayoutAnimation>> taken;
        taken.swap(mAnimationsReadAhead);
        return taken;
    }
    /** Waits until the design that only a farm reads is there: a run whose
        first frame is the interface's has it read on a thread of its own
        once that frame is out (read here at once before then). An error of
        that reading is thrown here, or from the main loop's pass that
        finds it ended. Main thread only. */
    void awaitFarmDesign();
    /// The plan tool's colours of "scripts/ui/ui.xml", read in init.
    const PlanColours& getPlanColours() const { return mPlanColours; }
    NetManager& getNetManager() { return *mpNetManager; }
    Ogre::Root* getOgreRoot() const { return mpOgreRoot.get(); }
    Ogre::OverlaySystem* getOverlaySystem() const { return mpOverlays.get(); }
    Ogre::RenderWindow* getRenderWindow() const { return mOgreWin; }
    Ogre::SceneManager* getSceneManager() const override { return mOgreSM; }
    Ogre::Viewport* getViewport() const { return mpViewport; }

    // Window and render-system events.
    void windowMoved(Ogre::RenderWindow* rw) override;
    void windowResized(Ogre::RenderWindow* rw) override;
    void windowClosing(Ogre::RenderWindow* rw) override;
    void windowClosed(Ogre::RenderWindow* rw) override;
    void windowFocusChange(Ogre::RenderWindow* rw) override;
    void eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList* parameters) override;

    // The rules of start-up, apart from any window.

    /** The command line's tokens: split at blanks, empty tokens dropped,
        read from the first 199 characters. A line without tokens stands
        for the default run, "_default". */
    static std::vector<std::string> splitCommandLine(const std::string& text);
    /// A fixed seed when the command line has three or more tokens, else the clock's.
    static std::uint32_t chooseRandomSeed(std::size_t tokenCount, std::uint32_t clockSeed);
    /// The window size for the configured one: a window narrower than 16:9 gets a 16:9 height.
    static void getWindowSize(int& width, int& height, bool fullscreen);
    /** The viewport's height relative to the window that letterboxes it to
        16:9; false for a window wider than 16:9, which is left alone. */
    static bool getLetterboxHeight(int width, int height, float& relativeHeight);

private:
    class LoopSteps;

    void initOgre();
    /// A fresh scene manager "sm" with the camera "Camera" and a viewport over the window.
    void setupScene();
    void setRenderOption(const std::string& name, const std::string& value);
    void createRenderWindow();
    void checkCapabilities();
    void loadUserInterface();
    /// Makes the input devices on the window, once, when init left them for the first frame.
    void openInputDevices();
    /// Gives the window its icon, once, after the first frame.
    void setWindowIcon();
    /** Reads the player's language's texts and the game's design, without
        what only a farm reads when it is read later (readFarmDesignLater);
        on a thread of its own while init brings the window up. */
    void loadTextsAndDesign(bool withFarmDesign);
    /// Starts reading the farm's design on a thread of its own, once, when init left it for later.
    void readFarmDesignLater();
    /// Throws the error of the farm's design read on its thread, once that has ended.
    void checkFarmDesign();
    /** Reads the layouts and their animations of the same names ahead (by
        name, as the platform builds them); on the thread of
        loadTextsAndDesign. A file that can't be read is left to its build,
        which tells of it. */
    void readLayoutsAhead(const std::vector<std::string>& names);
    /// Refuses a configured language that the language file lacks, naming the file that holds the code.
    void checkConfiguredLanguage(const std::string& languagePath) const;
    void createDebugStats();
    void releaseWindow();
    /// Quits when the display said that the window is gone.
    void checkWindowLost();

    std::unique_ptr<QOR::Log> mpLog; ///< Run.log; first member, so it is destroyed last
    // The engine outlives the services below: the input devices live on its window.
    std::unique_ptr<Ogre::LogManager> mpOgreLogs;      ///< the engine's log, kept off the console
    std::unique_ptr<Ogre::Root> mpOgreRoot;            ///< the engine
    std::unique_ptr<Ogre::OverlaySystem> mpOverlays;   ///< the engine's overlays, drawn over every scene
    std::unique_ptr<Ogre::FrameListener> mpDebugStats; ///< frame statistics, when switched on
    std::unique_ptr<ScriptErrorLog> mpScriptErrors;    ///< tells Run.log of broken engine scripts

    RunManager mRunManager;                         ///< frame timer and the runs
    Input mInput;                                   ///< keyboard and mouse of the window
    std::unique_ptr<ReplayManager> mpReplayManager; ///< records or plays input; made in init
    GameplayHub mGameplayHub;                       ///< Animables, frame listeners, gameplay events
    SoundManager mSoundManager;                     ///< every sound and the music
    Language mLanguage;                             ///< every player-visible text
    std::unique_ptr<NetManager> mpNetManager;       ///< the online service's transport

    Ogre::Viewport* mpViewport = nullptr;            ///< the window's viewport; engine-owned
    Ogre::RenderWindow* mOgreWin = nullptr;          ///< engine-owned
    Ogre::SceneManager* mOgreSM = nullptr;           ///< engine-owned
    std::unique_ptr<WindowEventPump> mpWindowEvents; ///< the window's events; goes before the window
    std::unique_ptr<GameDesignData> mpDesignData;    ///< the whole design, loaded in init
    bool mFarmDesignPending = false;                 ///< the farm's design is left for after the first frame
    std::future<void> mFarmDesign;                   ///< the farm's design being read; goes before the design
    std::map<std::string, VelGui::LayoutDesc> mLayoutsReadAhead;                          ///< until taken, by file
    std::map<std::string, std::unique_ptr<VelGui::LayoutAnimation>> mAnimationsReadAhead; ///< until taken, by file
    std::unique_ptr<ScreenFader> mpScreenFader;     ///< covers the window between scenes
    std::unique_ptr<EffectManager> mpEffectManager; ///< particle effects with their sounds
    PlanColours mPlanColours;                       ///< the plan tool's colours

    std::string mUserPath;                    ///< profiles, logs and settings; ends with "/"
    std::string mDataPath;                    ///< the data folder; ends with "/"
    std::vector<std::string> mCmdLineArgs;    ///< the command line's tokens
    AppConfig mConfig;                        ///< user and build settings
    int mUniqueNameCounter = 0;               ///< next number of getUniqueName
    std::unique_ptr<AlphaFader> mpAlphaFader; ///< the application's, updated by the main loop
    std::unique_ptr<ScaleFader> mpScaleFader; ///< the application's, updated by the main loop
    std::unique_ptr<OcclusionManager>
        mpOcclusionManager; ///< see-through looks of hidden figures, updated by the main loop

    bool mInstancingDisabled = false;  ///< the render system can't do instanced geometry
    bool mDeviceLost = false;          ///< the render device is lost until restored
    bool mQuit = false;                ///< the main loop ends on its next pass
    bool mClipCursor = true;           ///< clip the cursor to the window on the next pass
    bool mInputDevicesPending = false; ///< the input devices are made after the first frame
    bool mWindowIconPending = false;   ///< and so is the window's icon
};

} // namespace Game
