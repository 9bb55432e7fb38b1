#include "game/app/AppRoot.h"

#include "game/app/MainLoop.h"
#include "game/app/Run.h"
#include "game/content/TileConstructionIcon.h"
#include "game/core/DebugStats.h"
#include "game/core/NetManager.h"
#include "game/core/ReplayManager.h"
#include "game/core/ResourceBuilder.h"
#include "game/core/ScriptErrorLog.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/present/AlphaFader.h"
#include "game/present/EffectManager.h"
#include "game/present/InstanceManagerGeometry.h"
#include "game/present/Occlusion.h"
#include "game/present/ScaleFader.h"
#include "game/present/ScreenFader.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgTextBox.h"
#include "platform/CrashReporter.h"
#include "platform/Desktop.h"
#include "platform/SharedLibrary.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreCamera.h>
#include <OgreFrameListener.h>
#include <OgreGpuProgramManager.h>
#include <OgreLogManager.h>
#include <OgreRenderSystemCapabilities.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreStringConverter.h>
#include <OgreViewport.h>
#include <Overlay/OgreOverlaySystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace Game
{

namespace
{
const std::size_t kMaxCmdLineChars = 199;
const char* const kDefaultRunArgument = "_default";
const std::uint32_t kFixedSeed = 123456;
const std::size_t kFixedSeedTokenCount = 3;
const float kWideAspect = 16.0f / 9.0f;

const char* const kWindowTitle = "Orvalen";
const char* const kPluginFile = "OgrePlugins.cfg";
const char* const kBuildConfigFile = "build.cfg";
const char* const kUserConfigFile = "appconfig.cfg";
const char* const kOpenGL = "OpenGL Rendering Subsystem";
const char* const kOpenGLES2 = "OpenGL ES 2.x Rendering Subsystem";
const char* const kVideoModeOption = "Video Mode";
const char* const kRenderDeviceFailed =
    "Failed to initialize rendering device! Check if you meet the minimum system requirements.";
const char* const kShaderModelMissing = "Your video card does not support Shader Model 2.0.";

/// The data folder's models and fonts: what draws with programs opens their files first.
const char* const kModelFolder = "models";
const char* const kFontFolder = "ui/fonts";
/// The particles' scripts, which only the farm draws with.
const char* const kParticleFolder = "particles";
/// The design's files: the language texts, the design database and what only a farm reads.
const char* const kDesignFolder = "scripts/game/";

const float kNearClip = 1.0f;
const float kFarClip = 500.0f;

std::string rootChannel()
{
    return QOR::classChannel<AppRoot>();
}

/** Loads the engine's plug-ins of the list before the engine does, for good.
    An engine error thrown inside a plug-in while the engine starts (no
    display) carries code of that plug-in, which the engine unloads as its
    start-up fails: the error then could not even be destroyed. Plug-ins kept
    loaded outlive every error they throw. A plug-in that doesn't load here is
    left to the engine, which reports it. */
void keepEnginePluginsLoaded(const char* listFile)
{
    static std::vector<std::unique_ptr<SharedLibrary>> sKept;
    std::ifstream list(listFile);
    std::string line;
    std::string folder;
    while (std::getline(list, line))
    {
        Ogre::StringUtil::trim(line);
        const std::string::size_type equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        Ogre::StringUtil::trim(key);
        Ogre::StringUtil::trim(value);
        if (key == "PluginFolder")
            folder = value;
        else if (key == "Plugin" && !value.empty())
        {
            std::string path = folder.empty() ? value : folder + "/" + value;
            if (!Ogre::StringUtil::endsWith(path, ".so"))
                path += ".so";
            sKept.emplace_back(new SharedLibrary({path.c_str()}));
        }
    }
}
}

/// The main-loop pass carried out on the root's services.
class AppRoot::LoopSteps : public MainLoopSteps
{
public:
    explicit LoopSteps(AppRoot& root) : mRoot(root) {}

    bool isQuitRequested() const override { return mRoot.mQuit; }
    bool isDeviceLost() const override { return mRoot.mDeviceLost; }
    bool takeClipCursorRequest() override
    {
        const bool requested = mRoot.mClipCursor;
        mRoot.mClipCursor = false;
        return requested;
    }
    bool hasInputFocus() const override { return Desktop::hasInputFocus(mRoot.getWindowHandle()); }
    void clipCursor() override { Desktop::clipCursorToWindow(mRoot.getWindowHandle()); }
    void pumpMessages() override
    {
        if (mRoot.mpWindowEvents)
            mRoot.mpWindowEvents->pump();
        mRoot.checkWindowLost();
    }
    void idle() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    float waitForFrame() override
    {
        mRoot.mRunManager.waitForFrame();
        return mRoot.mRunManager.getFrameTime();
    }
    float filterFrameTime(float dt) override
    {
        return mRoot.mpReplayManager ? mRoot.mpReplayManager->filterFrameTime(dt) : dt;
    }
    void captureInput() override { mRoot.mInput.capture(); }
    void updateRun(float dt) override { mRoot.mRunManager.update(dt); }
    void updateSound(float dt) override { mRoot.mSoundManager.update(dt); }
    void updateFaders(float dt) override
    {
        mRoot.mpAlphaFader->update(dt);
        mRoot.mpScaleFader->update(dt);
    }
    void updateOcclusion(float dt) override { mRoot.mpOcclusionManager->update(dt, false); }
    void updateAnimables(float dt) override { mRoot.mGameplayHub.updateAnimables(dt); }
    void firePreFrame(float dt) override { mRoot.mGameplayHub.firePreFrame(dt); }
    void renderFrame() override
    {
        mRoot.mpOgreRoot->renderOneFrame();
        // The sound libraries, the input devices, the window's icon and the
        // design that only a farm reads come once the window shows the first frame.
        mRoot.mSoundManager.openDevice();
        mRoot.openInputDevices();
        mRoot.setWindowIcon();
        mRoot.readFarmDesignLater();
        mRoot.checkFarmDesign();
    }
    void firePostFrame(float dt) override
    {
        mRoot.mGameplayHub.firePostFrame(dt);
        // The scripts left for later are read once the first frame is shown
        // and its listeners have heard of it, one a frame, so that the
        // menu's next frames come as soon as they would without them (a
        // model's file opened meanwhile reads the rest at once).
        if (mRoot.mpScriptErrors)
            mRoot.mpScriptErrors->parseNextLateScript();
    }

private:
    AppRoot& mRoot;
};

AppRoot::AppRoot(const std::string& userPath, const std::string& dataPath) : mUserPath(userPath), mDataPath(dataPath)
{
    mpLog.reset(new QOR::Log(getUserPath("Run.log").c_str()));
    // Before the engine opens its display connections.
    Desktop::installDisplayErrorHandler();

    // The engine writes its own log to "Ogre.log" only, not to the console.
    mpOgreLogs.reset(new Ogre::LogManager());
    mpOgreLogs->createLog(getUserPath("Ogre.log"), true, false, false);
    // The engine's reader never ends on a folder in place of its file, and
    // its errors about a plug-in don't say which list named it.
    const std::string pluginProblem = QOR::findFileProblem(kPluginFile);
    if (!pluginProblem.empty() && pluginProblem != "not found")
        QOR_THROW(std::string(kPluginFile) + ": " + pluginProblem);
    keepEnginePluginsLoaded(kPluginFile);
    try
    {
        mpOgreRoot.reset(new Ogre::Root(kPluginFile, getUserPath("OgreConfig.cfg"), getUserPath("Ogre.log")));
    }
    catch (const Ogre::Exception& e)
    {
        // Only a plug-in that can't be loaded is the list's fault; a plug-in
        // failing to start (no display) is told as it is.
        if (e.getSource().find("DynLib") == std::string::npos)
            throw;
        QOR_THROW(std::string(kPluginFile) + ": " + e.getDescription());
    }
    // Overlay scripts are read with the resources, so the overlays exist first.
    mpOverlays.reset(new Ogre::OverlaySystem());

    QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING | QOR::LL_REPORT;
    mpAlphaFader.reset(new AlphaFader(false));
    mpScaleFader.reset(new ScaleFader(false));
    mpOcclusionManager.reset(new OcclusionManager());
    mpEffectManager.reset(new EffectManager());
    mpNetManager.reset(new NetManager());
}

AppRoot::~AppRoot()
{
    // The farm's design still being read writes into the design, which goes with the members.
    if (mFarmDesign.valid())
        mFarmDesign.wait();
    // The runs go first, while every service they may touch still exists.
    mRunManager.destroyRuns();
    mpOcclusionManager.reset();
    mpEffectManager.reset();
    mpScreenFader.reset();
    // The faders give back the materials they cloned while the engine is there.
    mpAlphaFader.reset();
    mpScaleFader.reset();

    releaseWindow();
    // A render system that can't instance is left to the process's end, as
    // is a full-screen window on macOS: tearing those down is known to fail.
    const bool keepEngine = mInstancingDisabled || (mConfig.getBuildOs() == "macosx" && mConfig.isFullscreen());
    if (keepEngine)
    {
        mpDebugStats.release();
        mpOverlays.release();
        mpOgreRoot.release();
        mpOgreLogs.release();
    }
    // The replay manager leaves the input wrapper, and the net manager ends
    // a transfer still running. The other services go with the members: the
    // input devices before the engine and its window, and the log last of all.
    mpReplayManager.reset();
    mpNetManager.reset();
}

void AppRoot::releaseWindow()
{
    if (!mOgreWin)
        return;
    Desktop::releaseCursorClip();
    mpWindowEvents.reset();
    if (Ogre::RenderSystem* system = mpOgreRoot->getRenderSystem())
        system->removeListener(this);
    if (mpDebugStats)
        mpOgreRoot->removeFrameListener(mpDebugStats.get());
}

std::vector<std::string> AppRoot::splitCommandLine(const std::string& text)
{
    std::vector<std::string> tokens;
    // Only blanks separate: tabs and line breaks belong to a token.
    std::string current;
    for (char c : text.substr(0, kMaxCmdLineChars))
    {
        if (c == ' ')
        {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty())
        tokens.push_back(current);
    if (tokens.empty())
        tokens.push_back(kDefaultRunArgument);
    return tokens;
}

std::uint32_t AppRoot::chooseRandomSeed(std::size_t tokenCount, std::uint32_t clockSeed)
{
    return tokenCount >= kFixedSeedTokenCount ? kFixedSeed : clockSeed;
}

void AppRoot::getWindowSize(int& width, int& height, bool fullscreen)
{
    if (fullscreen || height <= 0)
        return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect < kWideAspect)
        height = static_cast<int>(std::lround(static_cast<float>(width) / kWideAspect));
}

bool AppRoot::getLetterboxHeight(int width, int height, float& relativeHeight)
{
    if (height <= 0)
        return false;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect > kWideAspect)
        return false;
    relativeHeight = (static_cast<float>(width) / kWideAspect) / static_cast<float>(height);
    return true;
}

void AppRoot::init(const std::string& cmdLine)
{
    mUniqueNameCounter = 0;
    mCmdLineArgs = splitCommandLine(cmdLine);
    mRunManager.setActiveRun(mCmdLineArgs[0]);

    try
    {
        mConfig.loadBuildConfig(kBuildConfigFile);
    }
    catch (const QOR::Exception&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        // The file reader's own text doesn't say which file it read.
        QOR_THROW(std::string(kBuildConfigFile) + ": " + QOR::clipQuoted(e.what()));
    }
    mConfig.load(getUserPath(kUserConfigFile));
    QOR::logMessage("Build publisher: " + mConfig.getBuildPublisher(), QOR::LL_SYSTEM);

    GameEnums::init();
    // The texts and the design are read on a thread of their own while the
    // window comes up and the engine reads its scripts: neither touches the
    // engine, and nothing here asks for them before they are joined. An
    // error of theirs is thrown at the join (or dropped when the window
    // failed first, which the leaving of this function waits for).
    // So are the layouts the run opens first.
    const std::vector<std::string> layouts =
        mRunManager.getActiveRun() ? mRunManager.getActiveRun()->getLayoutsToReadAhead() : std::vector<std::string>();
    // A first frame of the interface only (the menu's) waits for nothing
    // that only a farm reads: the activities, the parks and the rule tables
    // are read once that frame is out.
    const bool interfaceFirst = !mRunManager.isActiveRunHeadless() && mRunManager.getActiveRun() &&
                                mRunManager.getActiveRun()->isFirstFrameInterfaceOnly();
    mFarmDesignPending = interfaceFirst;
    std::future<void> textsAndDesign = std::async(std::launch::async, [this, layouts, interfaceFirst] {
        const CrashReporter::ThreadSignalStack signalStack;
        loadTextsAndDesign(!interfaceFirst);
        readLayoutsAhead(layouts);
        // The pages this thread freed stay with its own heap, unused by the
        // main thread's: they go back to the system, or they would swell
        // the memory the farm's first frame holds.
        malloc_trim(0);
    });
    mpNetManager->init(mConfig);

    if (mRunManager.isActiveRunHeadless())
        textsAndDesign.get();
    else
    {
        // The game's own connection to the display opens while the window comes up.
        Desktop::openDisplayAhead();
        initOgre();
        setupScene();
        // The window shows black at once instead of what lay under it, while
        // the resources are read and the run builds its first scene: painted
        // by the display, as a drawn frame would cost the start its swap.
        Desktop::fillWindowBlack(getWindowHandle());
        ResourceBuilder resources;
        resources.loadResourceLocations(mDataPath, mRunManager.getResourceSection());
        mpScriptErrors.reset(new ScriptErrorLog());
        // The engine compiles a program as soon as a script declares it or a
        // material refers to it, and the first frame draws with none: those
        // scripts are read when the first model file is opened, or else
        // right after that frame; a font's file reads the fonts' own.
        // A first frame of the interface only (the menu's) waits for neither
        // the models' scripts nor the particles': read after it, with the programs.
        std::vector<std::string> lateFolders;
        if (interfaceFirst)
            lateFolders = {getDataPath(kModelFolder), getDataPath(kParticleFolder)};
        mpScriptErrors->readProgramsLater({getDataPath(kModelFolder)}, {getDataPath(kFontFolder)}, lateFolders);
        // The fonts' own scripts are read first: the fonts of the language's
        // texts are painted while the other scripts are read and the run
        // builds its first scene. The language is the one set, as reading
        // the texts refuses any other.
        mpScriptErrors->initialiseResourceGroup(ResourceBuilder::kFontGroup);
        VelGui::OgFontManager::paintAhead(mDataPath, mConfig.getLanguage());
        mpScriptErrors->initialiseAllResourceGroups();
        textsAndDesign.get();
        // The input devices come once the first frame is shown (openInputDevices):
        // nothing can be clicked before it.
        mInputDevicesPending = true;
        mInput.setWindowSize(static_cast<int>(mOgreWin->getWidth()), static_cast<int>(mOgreWin->getHeight()));
        mSoundManager.init(mConfig, mDataPath, SoundManager::O_LATER);
        // The plan colours name the models' materials.
        if (interfaceFirst)
            mpScriptErrors->whenLateScriptsRead([this] { loadUserInterface(); });
        else
            loadUserInterface();
        mpScreenFader.reset(new ScreenFader(true));
        mpEffectManager->loadTemplates(getDataPath("scripts/game/effects.xml"));
        createDebugStats();
        mpReplayManager.reset(new ReplayManager(mInput, getUserPath("replays/")));
    }

    QOR::seedRandom(chooseRandomSeed(mCmdLineArgs.size(), QOR::clockSeed()));
    mRunManager.setMinFrameTime(1.0f / static_cast<float>(mConfig.getFpsLimit()));
    mRunManager.startActiveRun();
}

int AppRoot::run()
{
    LoopSteps steps(*this);
    while (runMainLoopPass(steps))
    {
    }
    return 0;
}

void AppRoot::setWindowIcon()
{
    if (!mWindowIconPending)
        return;
    mWindowIconPending = false;
    Desktop::setWindowIcon(getWindowHandle(), getDataPath(Desktop::kWindowIconFile));
}

void AppRoot::openInputDevices()
{
    if (!mInputDevicesPending)
        return;
    mInputDevicesPending = false;
    mInput.initDevices(getWindowHandle(), mConfig.getMouse());
    mInput.setWindowSize(static_cast<int>(mOgreWin->getWidth()), static_cast<int>(mOgreWin->getHeight()));
}

void AppRoot::loadTextsAndDesign(bool withFarmDesign)
{
    const std::string languagePath = getDataPath("scripts/game/language.tmx");
    mLanguage.load(languagePath, "");
    checkConfiguredLanguage(languagePath);
    mLanguage.setLanguage(mConfig.getLanguage());
    mpDesignData.reset(new GameDesignData());
    if (withFarmDesign)
        mpDesignData->loadDesign(getDataPath(kDesignFolder));
    else
        mpDesignData->loadMenuDesign(getDataPath(kDesignFolder));
}

void AppRoot::readFarmDesignLater()
{
    if (!mFarmDesignPending)
        return;
    mFarmDesignPending = false;
    mFarmDesign = std::async(std::launch::async, [this] {
        const CrashReporter::ThreadSignalStack signalStack;
        mpDesignData->loadFarmDesign(getDataPath(kDesignFolder));
        malloc_trim(0);
    });
}

void AppRoot::checkFarmDesign()
{
    if (mFarmDesign.valid() && mFarmDesign.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        mFarmDesign.get();
}

void AppRoot::awaitFarmDesign()
{
    if (mFarmDesignPending)
    {
        mFarmDesignPending = false;
        mpDesignData->loadFarmDesign(getDataPath(kDesignFolder));
    }
    if (mFarmDesign.valid())
        mFarmDesign.get();
}

void AppRoot::readLayoutsAhead(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        const bool uiFiles = mConfig.isAnimationFilesOn();
        const std::string file = VelGui::GuiPlatformOgre::layoutFileOf(getDataPath(""), name, uiFiles);
        const std::string animationFile = VelGui::GuiPlatformOgre::animationFileOf(getDataPath(""), name, uiFiles);
        // Built on the main thread, a file that throws here throws the same error there.
        try
        {
            mLayoutsReadAhead.emplace(file, VelGui::readLayoutFile(file));
        }
        catch (const QOR::Exception&)
        {
        }
        try
        {
            std::unique_ptr<VelGui::LayoutAnimation> animation(new VelGui::LayoutAnimation());
            VelGui::RlanBuilder().build(animationFile, animation.get());
            mAnimationsReadAhead.emplace(animationFile, std::move(animation));
        }
        catch (const QOR::Exception&)
        {
        }
    }
}

void AppRoot::checkConfiguredLanguage(const std::string& languagePath) const
{
    const std::string& code = mConfig.getLanguage();
    if (mLanguage.isAvailLang(code))
        return;
    std::vector<std::string> codes;
    mLanguage.getLanguageCodes(codes);
    std::string loaded;
    for (const std::string& available : codes)
        loaded += " " + available;
    // A code other than the default came from the player's settings; the
    // default itself missing means the language file lacks it.
    const std::string where =
        code != AppConfig().getLanguage()
            ? "user.language of " + getUserPath(kUserConfigFile) + "; " + languagePath + " holds:" + loaded
            : "the default language is missing from " + languagePath;
    QOR_THROW("Unknown language code: " + QOR::clipText(code) + " (" + where + ")");
}

void AppRoot::setRenderOption(const std::string& name, const std::string& value)
{
    Ogre::RenderSystem* system = mpOgreRoot->getRenderSystem();
    const Ogre::ConfigOptionMap& options = system->getConfigOptions();
    const Ogre::ConfigOptionMap::const_iterator option = options.find(name);
    if (option == options.end())
        return; // this render system has no such option
    const Ogre::StringVector& possible = option->second.possibleValues;
    std::string chosen = value;
    // The engine pads its video modes ("1280 x  720"): those are the same
    // mode when their numbers are.
    const bool allowed =
        possible.empty() ||
        (name == kVideoModeOption ? AppConfig::findMatchingVideoMode(possible, value, chosen)
                                  : std::find(possible.begin(), possible.end(), value) != possible.end());
    if (!allowed)
    {
        QOR::logMessage(rootChannel(),
                        "Render option \"" + name + "\" can't be \"" + value + "\" here; it stays \"" +
                            option->second.currentValue + "\".",
                        QOR::LL_REPORT);
        return;
    }
    system->setConfigOption(name, chosen);
}

void AppRoot::initOgre()
{
    Ogre::RenderSystem* system = mpOgreRoot->getRenderSystemByName(mConfig.getRenderSystem());
    if (!system && mConfig.getRenderSystem() != kOpenGL)
    {
        QOR::logMessage(rootChannel(),
                        "Render system \"" + QOR::clipText(mConfig.getRenderSystem()) + "\" is not available. Trying " +
                            kOpenGL + "...",
                        QOR::LL_WARNING);
        mConfig.setRenderSystem(kOpenGL); // in memory only
        system = mpOgreRoot->getRenderSystemByName(kOpenGL);
    }
    if (!system)
    {
        std::string loaded;
        for (const Ogre::RenderSystem* available : mpOgreRoot->getAvailableRenderers())
            loaded += (loaded.empty() ? "" : ", ") + available->getName();
        QOR_THROW(std::string("Unknown render system!\nRender systems loaded from ") + kPluginFile + ": " +
                  (loaded.empty() ? std::string("none") : loaded));
    }
    mpOgreRoot->setRenderSystem(system);

    const std::string& name = system->getName();
    setRenderOption(kVideoModeOption, mConfig.getVideoModeString());
    setRenderOption("Full Screen", mConfig.isFullscreen() ? "Yes" : "No");
    setRenderOption("FSAA", Ogre::StringConverter::toString(mConfig.getFsaa()));
    if (name == kOpenGL)
        setRenderOption("RTT Preferred Mode", mConfig.isUsePBuffers() ? "PBuffer" : "FBO");
    if (name == kOpenGLES2)
    {
        setRenderOption("Orientation", "Landscape Left");
        setRenderOption("Content Scaling Factor", "1.0");
    }
    else
        setRenderOption("VSync", mConfig.isVSync() ? "Yes" : "No");
    if (mConfig.getBuildOs() == "windows")
    {
        setRenderOption("VSync Interval", "1");
        if (name.find("OpenGL") != std::string::npos)
            setRenderOption("Colour Depth", Ogre::StringConverter::toString(mConfig.getColourDepth()));
        else
            setRenderOption("Allow NVPerfHUD", "false");
    }
    if (mConfig.getBuildOs() == "macosx" && mConfig.isFullscreen())
        setRenderOption("macAPI", "cocoa");

    createRenderWindow();
    checkCapabilities();

    mpWindowEvents.reset(new WindowEventPump(mOgreWin, *this));
    Desktop::watchWindow(getWindowHandle());
    mWindowIconPending = true;
    system->addListener(this);
}

void AppRoot::createRenderWindow()
{
    mpOgreRoot->initialise(false, kWindowTitle);
    const int kAttempts = 2;
    for (int attempt = 1; attempt <= kAttempts; ++attempt)
    {
        int width = mConfig.getScreenWidth();
        int height = mConfig.getScreenHeight();
        getWindowSize(width, height, mConfig.isFullscreen());
        Ogre::NameValuePairList params;
        params["monitorIndex"] = Ogre::StringConverter::toString(mConfig.getMonitor());
        params["border"] = "fixed";
        try
        {
            mOgreWin = mpOgreRoot->createRenderWindow(kWindowTitle, static_cast<unsigned>(std::max(width, 1)),
                                                      static_cast<unsigned>(std::max(height, 1)),
                                                      mConfig.isFullscreen(), &params);
            return;
        }
        catch (const Ogre::RenderingAPIException& e)
        {
            QOR::logMessage(rootChannel(), e.getFullDescription(), QOR::LL_SYSTEM);
            if (attempt == kAttempts)
                break;
            // The configured mode may be one the screen can't show: take the
            // nearest one it offers, remember it, and try again.
            const std::pair<int, int> mode = AppConfig::findNearestVideoMode(getVideoModes(), mConfig.getScreenWidth());
            mConfig.setScreenWidth(mode.first);
            mConfig.setScreenHeight(mode.second);
            mConfig.save();
            setRenderOption(kVideoModeOption, mConfig.getVideoModeString());
        }
        catch (const Ogre::Exception& e)
        {
            QOR::logMessage(rootChannel(), e.getFullDescription(), QOR::LL_SYSTEM);
            break;
        }
    }
    QOR_THROW(kRenderDeviceFailed);
}

void AppRoot::checkCapabilities()
{
    Ogre::RenderSystem* system = mpOgreRoot->getRenderSystem();
    const std::string& name = system->getName();
    const Ogre::RenderSystemCapabilities* caps = system->getCapabilities();
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    if (name == kOpenGL)
    {
        if (!caps->hasCapability(Ogre::RSC_VERTEX_PROGRAM))
        {
            if (!programs.isSyntaxSupported("arbfp1"))
            {
                QOR::logMessage(rootChannel(), kShaderModelMissing, QOR::LL_SYSTEM);
                QOR_THROW(kShaderModelMissing);
            }
            QOR::logMessage(rootChannel(), "OpenGL without Vertex Processing.", QOR::LL_SYSTEM);
            mInstancingDisabled = true;
        }
        else
        {
            if (!programs.isSyntaxSupported("arbvp1") || !programs.isSyntaxSupported("arbfp1"))
            {
                QOR::logMessage(rootChannel(), kShaderModelMissing, QOR::LL_SYSTEM);
                QOR_THROW(kShaderModelMissing);
            }
            QOR::logMessage(rootChannel(), "OpenGL with Vertex Processing.", QOR::LL_SYSTEM);
            if (!programs.isSyntaxSupported("glsl"))
            {
                mInstancingDisabled = true;
                QOR::logMessage(rootChannel(), "...disabling instancing", QOR::LL_SYSTEM);
            }
        }
    }
    else if (name == kOpenGLES2)
        mInstancingDisabled = true;
}

VideoModeList AppRoot::getVideoModes() const
{
    VideoModeList videoModes;
    const Ogre::ConfigOptionMap& options = mpOgreRoot->getRenderSystem()->getConfigOptions();
    const Ogre::ConfigOptionMap::const_iterator option = options.find(kVideoModeOption);
    if (option != options.end())
    {
        for (const std::string& value : option->second.possibleValues)
        {
            int width = 0;
            int height = 0;
            if (AppConfig::parseVideoMode(value, width, height))
                videoModes.push_back(std::make_pair(width, height));
        }
    }
    QOR_ASSERT(!videoModes.empty());
    return videoModes;
}

void AppRoot::loadUserInterface()
{
    mPlanColours.load(getDataPath("scripts/ui/ui.xml"));
    mPlanColours.applyToMaterials();
    TileConstructionIcon::setPlanColours(mPlanColours);
}

void AppRoot::createDebugStats()
{
    if (!mConfig.isStatisticsOn())
        return;
    mpDebugStats.reset(new DebugStats(mOgreWin));
    mpOgreRoot->addFrameListener(mpDebugStats.get());
}

void AppRoot::setupScene()
{
    QOR_ASSERT(mOgreSM == NULL);
    QOR_ASSERT(mOgreWin != NULL);
    mOgreSM = mpOgreRoot->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "sm");
    mOgreSM->addRenderQueueListener(mpOverlays.get());
    Ogre::Camera* camera = mOgreSM->createCamera("Camera");
    camera->setAutoAspectRatio(true);
    camera->setNearClipDistance(kNearClip);
    camera->setFarClipDistance(kFarClip);
    mpViewport = mOgreWin->addViewport(camera, 0);
    mpViewport->setBackgroundColour(Ogre::ColourValue::Black);
    if (mOgreWin->isFullScreen())
        adjustViewportToWindow();
}

void AppRoot::adjustViewportToWindow()
{
    float height = 1.0f;
    if (!getLetterboxHeight(static_cast<int>(mOgreWin->getWidth()), static_cast<int>(mOgreWin->getHeight()), height))
    {
        QOR::logMessage("adjustViewportToWindow", "Aspect ratio is more then 16:9.", QOR::LL_WARNING);
        return;
    }
    mpViewport->setDimensions(0.0f, (1.0f - height) / 2.0f, 1.0f, height);
}

void AppRoot::destroyScene()
{
    // Occluders, occludees and the camera all go with the scene.
    mpOcclusionManager->clear();
    // Effects don't outlive the scene: their nodes go with the scene manager.
    mpEffectManager->destroyAllEffects();
    mGameplayHub.clearAnimables();
    // The root's own registered services live on past the scene.
    mGameplayHub.addAnimable(mpEffectManager.get());
    if (mpScreenFader)
        mGameplayHub.addAnimable(mpScreenFader.get());
    mpAlphaFader->clear();
    mpScaleFader->clear();
    mOgreWin->removeAllViewports();
    mpViewport = nullptr;
    mpOgreRoot->destroySceneManager(mOgreSM);
    mOgreSM = nullptr;
    setupScene();
    mpOgreRoot->getRenderSystem()->_setViewport(mpViewport);
}

std::string AppRoot::getUniqueName()
{
    return std::to_string(mUniqueNameCounter++);
}

InstancedGeometry* AppRoot::createInstancedGeometry(const std::string& name)
{
    return new InstanceManagerGeometry(mOgreSM, name);
}

unsigned long AppRoot::getWindowHandle() const
{
    unsigned long handle = 0;
    if (mOgreWin)
        mOgreWin->getCustomAttribute("WINDOW", &handle);
    return handle;
}

void AppRoot::windowMoved(Ogre::RenderWindow*)
{
    mClipCursor = true;
}

void AppRoot::windowResized(Ogre::RenderWindow*)
{
    // The viewports follow the window by themselves; a full-screen window
    // was letterboxed once, when its scene was set up.
}

void AppRoot::windowClosing(Ogre::RenderWindow*)
{
    // The window stays until the root goes: the input devices on it must be
    // released before it is destroyed.
    mQuit = true;
}

void AppRoot::windowClosed(Ogre::RenderWindow*)
{
    mQuit = true;
}

void AppRoot::checkWindowLost()
{
    // Another client destroyed the window: the game ends as if it had been closed.
    if (mQuit || !Desktop::isWatchedWindowLost())
        return;
    QOR::logMessage(rootChannel(), "The game window was destroyed from outside; quitting.", QOR::LL_WARNING);
    mQuit = true;
}

void AppRoot::windowFocusChange(Ogre::RenderWindow*)
{
    // The cursor is free while another window has the focus, and held again
    // from the next pass once the game has it back.
    if (Desktop::hasInputFocus(getWindowHandle()))
        mClipCursor = true;
    else
        Desktop::releaseCursorClip();
}

void AppRoot::eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList*)
{
    if (eventName == "DeviceLost")
    {
        QOR::logMessage(rootChannel(), "Device Lost", QOR::LL_WARNING);
        mDeviceLost = true;
    }
    else if (eventName == "DeviceRestored")
    {
        QOR::logMessage(rootChannel(), "Device Restored", QOR::LL_WARNING);
        mDeviceLost = false;
    }
}

} // namespace Game

const std::string& translate(const std::string& key)
{
    return translate(Game::AppRoot::single().getLanguage(), key);
}
