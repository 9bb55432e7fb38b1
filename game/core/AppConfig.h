#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Game
{

/// Screen sizes as (width, height) in pixels, in the engine's order.
typedef std::vector<std::pair<int, int>> VideoModeList;

/** The program's settings: the user's choices, read from and written back
    to the user folder's "appconfig.cfg"; the build settings of "build.cfg"
    in the working folder; and a few fixed switches that no file sets.
    The application root holds one by value and reads both files once at
    start-up; everything else reads the values from there. */
class AppConfig
{
public:
    /// The smallest screen size the game's windows fit on.
    static constexpr int kMinScreenWidth = 640;
    static constexpr int kMinScreenHeight = 360;

    AppConfig();

    /// Reads "build.cfg"; a missing file keeps the defaults. Errors of the
    /// file reader (an unknown key, a bad line) propagate unchanged; a
    /// folder in place of the file and an unknown build.os throw QOR::Exception.
    void loadBuildConfig(const std::string& path);

    /// Remembers the path for save() and reads the user settings from it;
    /// a missing file keeps the defaults, a bad one throws QOR::Exception.
    /// A number the game can't use takes its default, with a warning that
    /// names the key; a screen size below kMinScreenWidth x kMinScreenHeight
    /// takes the default size (in memory only).
    void load(const std::string& path);

    /// Replaces the file at the remembered path with the user settings, all
    /// or nothing (QOR::writeFileAtomically); a failed write leaves the old
    /// file as it was, is logged as a warning and is otherwise ignored.
    void save() const;

    /// The engine's spelling of the configured video mode: "1280 x 720", and
    /// " @ 32-bit colour" after it for the Direct3D 9 render system.
    std::string getVideoModeString() const;

    /// Reads one value of the engine's "Video Mode" option: "W x H" or
    /// "W x H @ 32-bit colour". False for any other form.
    static bool parseVideoMode(const std::string& value, int& width, int& height);

    /** The engine's own spelling of a video mode among its possible values:
        the value whose width and height are those of the wanted one, however
        it is spaced ("1280 x  720" for "1280 x 720"). A wanted value that is
        not a video mode must be spelt alike. False when none matches. */
    static bool findMatchingVideoMode(const std::vector<std::string>& possible, const std::string& wanted,
                                      std::string& match);

    /// The mode whose width is nearest the given one: the first of equal
    /// distances, and the first mode when none is nearer than 666 pixels.
    /// The list must not be empty.
    static std::pair<int, int> findNearestVideoMode(const VideoModeList& modes, int width);

    const std::string& getUserConfigPath() const { return mUserConfigPath; }

    bool isSoundOn() const { return mSoundOn; }
    bool isEndOfYearWindowOn() const { return mEndOfYearWindowOn; }
    bool isFarmBuilderOn() const { return mFarmBuilderOn; }
    bool isFailureCheckOn() const { return mFailureCheckOn; }
    bool isNetworkingOn() const { return mNetworkingOn; }
    /// dev.autosave: the farm is saved at every year end.
    bool isAutosaveOn() const { return mAutosaveOn; }
    void setAutosaveOn(bool on) { mAutosaveOn = on; }
    /// dev.scenario_locks: a story offers only the contents it permits; off, every content.
    bool isScenarioLocksOn() const { return mScenarioLocksOn; }
    /// The online service and report server, such as "http://host:port";
    /// empty for none. $ORVALEN_SERVICE_HOST replaces the built-in one.
    const std::string& getServiceHost() const { return mServiceHost; }
    void setServiceHost(const std::string& host) { mServiceHost = host; }
    /// dev.live: the online requests are sent (off unless the user settings switch it on).
    bool isLiveOn() const { return mLiveOn; }
    /// dev.live_url: the online service's address; the service host when the settings name none.
    const std::string& getLiveUrl() const { return mLiveUrl.empty() ? mServiceHost : mLiveUrl; }
    void setLiveUrl(const std::string& url) { mLiveUrl = url; }
    const std::string& getReferer() const { return mReferer; }
    const std::string& getSupportAddress() const { return mSupportAddress; }
    bool isAnimationFilesOn() const { return mAnimationFilesOn; }
    bool isStatisticsOn() const { return mStatisticsOn; }
    bool isDebugMode() const { return mDebugMode; }
    void setDebugMode(bool on) { mDebugMode = on; }

    const std::string& getRenderSystem() const { return mRenderSystem; }
    void setRenderSystem(const std::string& name) { mRenderSystem = name; }
    int getScreenWidth() const { return mScreenWidth; }
    void setScreenWidth(int width) { mScreenWidth = width; }
    int getScreenHeight() const { return mScreenHeight; }
    void setScreenHeight(int height) { mScreenHeight = height; }
    int getColourDepth() const { return mColourDepth; }
    void setColourDepth(int bits) { mColourDepth = bits; }
    int getFsaa() const { return mFsaa; }
    void setFsaa(int level) { mFsaa = level; }
    bool isFullscreen() const { return mFullscreen; }
    void setFullscreen(bool on) { mFullscreen = on; }
    int getMonitor() const { return mMonitor; }
    void setMonitor(int index) { mMonitor = index; }
    bool isUsePBuffers() const { return mUsePBuffers; }
    void setUsePBuffers(bool on) { mUsePBuffers = on; }
    int getFpsLimit() const { return mFpsLimit; }
    void setFpsLimit(int fps) { mFpsLimit = fps; }
    bool isVSync() const { return mVSync; }
    void setVSync(bool on) { mVSync = on; }
    const std::string& getLanguage() const { return mLanguage; }
    void setLanguage(const std::string& code) { mLanguage = code; }
    int getVolume() const { return mVolume; }
    void setVolume(int percent) { mVolume = percent; }
    int getScrolling() const { return mScrolling; }
    void setScrolling(int speed) { mScrolling = speed; }
    int getMouse() const { return mMouse; }
    void setMouse(int step) { mMouse = step; }
    bool isTutorial() const { return mTutorial; }
    void setTutorial(bool on) { mTutorial = on; }

    const std::string& getBuildOs() const { return mBuildOs; }
    const std::string& getBuildPublisher() const { return mBuildPublisher; }

private:
    enum SettingsFile
    {
        SF_MISSING, ///< no file: the defaults stay
        SF_OPEN,    ///< opened for reading
    };
    /// Opens a settings file; anything in its place but a readable file throws QOR::Exception.
    static SettingsFile openSettingsFile(const std::string& path, std::ifstream& in);
    /// Puts the default back, with a warning, when the value lies outside [min, max].
    static void keepInRange(const std::string& path, const char* key, int& value, int min, int max, int fallback);

    std::string mUserConfigPath; ///< file of the user settings, remembered by load() for save()

    bool mSoundOn;           ///< off: no sound engine is created
    bool mEndOfYearWindowOn; ///< off: the scenario skips its end-of-year window
    bool mFarmBuilderOn;     ///< read by the farm builder
    bool mFailureCheckOn;    ///< off: the scenario never tests the hunger failure
    bool mNetworkingOn;      ///< off: the net manager opens no connection
    bool mAutosaveOn;        ///< dev.autosave; off: the year end saves nothing
    bool mScenarioLocksOn;   ///< dev.scenario_locks; off: every story permits every content

    std::string mServiceHost;    ///< address of the online service and the report server
    bool mLiveOn;                ///< dev.live: the online requests are sent
    std::string mLiveUrl;        ///< dev.live_url; empty for the service host
    std::string mReferer;        ///< the game's web site, sent with every online request
    std::string mSupportAddress; ///< e-mail address shown after a reported failure

    bool mAnimationFilesOn; ///< GUI animations from ".uia" files when on, ".rlan" when off
    bool mStatisticsOn;     ///< frame-statistics overlay
    bool mDebugMode;        ///< switched by the debug tool

    std::string mRenderSystem; ///< ogre.render_system: engine render system by name
    int mScreenWidth;          ///< ogre.screen_width
    int mScreenHeight;         ///< ogre.screen_height
    int mColourDepth;          ///< ogre.colour_depth, in bits
    int mFsaa;                 ///< ogre.fsaa: anti-aliasing level
    bool mFullscreen;          ///< ogre.fullscreen
    int mMonitor;              ///< ogre.monitor: monitor index
    bool mUsePBuffers;         ///< ogre.usepbuffers: render to texture with PBuffers, else FBOs
    int mFpsLimit;             ///< user.fps_limit: frames per second at most
    bool mVSync;               ///< ogre.vsync
    std::string mLanguage;     ///< user.language: active language code
    int mVolume;               ///< user.volume: master volume in percent
    int mScrolling;            ///< user.scrolling: camera scrolling speed
    int mMouse;                ///< user.mouse: mouse speed step, a quarter of the factor
    bool mTutorial;            ///< user.tutorial: the tutorial runs

    std::string mBuildOs;        ///< build.os: the platform the build is for
    std::string mBuildPublisher; ///< build.publisher: publisher key
};

} // namespace Game
