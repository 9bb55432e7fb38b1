#include "game/core/AppConfig.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace po = boost::program_options;

namespace Game
{

namespace
{
/// The online service and report server that this build talks to; no file
/// changes it, the environment variable below does (for test servers).
const char* const kServiceHost = "http://localhost:8080";
const char* const kServiceHostVariable = "ORVALEN_SERVICE_HOST";
/// The web site sent as the referer of the online requests.
const char* const kReferer = "http://www.orvalen.example/";
/// Where players may write about a failure that was reported.
const char* const kSupportAddress = "support@orvalen.example";
/// The publisher whose logos a build without "build.cfg" shows.
const char* const kDefaultPublisher = "velworks";
/// The platform this build runs on.
const char* const kPlatformOs = "linux";

/// Nearest-mode search: a mode further from the wanted width than this
/// never wins over the first mode of the list.
const int kVideoModeMaxDistance = 666;

const unsigned kOptionsLineLength = 80;

/// The values of build.os.
const char* const kKnownOs[] = {"windows", "macosx", "linux"};

// What the game can use of the user settings; outside, the default applies.
const int kMaxScreenSize = 16384;
const int kMinColourDepth = 16;
const int kMaxColourDepth = 32;
const int kMaxFsaa = 16;
const int kMaxMonitor = 63;
const int kMaxPercent = 100;
const int kMaxMouseStep = 20;
const int kMaxFpsLimit = 1000;

/// The parser's messages fill in names and values for "%...%" marks until none
/// is left, so a value holding such a mark never ends: such a line is refused first.
const char kParserMark = '%';

/// Reads the keys of the description from a configuration file; keys not
/// in the file keep the values of their fields.
void readConfigFile(std::istream& in, const std::string& path, const po::options_description& options)
{
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        QOR_THROW(path + ": the file could not be read");
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        if (line.substr(0, line.find('#')).find(kParserMark) != std::string::npos)
            QOR_THROW(path + ": line " + std::to_string(number) + " holds the character '" + kParserMark +
                      "', which no setting uses: '" + QOR::clipText(line) + "'");
    }
    std::istringstream checked(text);
    po::variables_map values;
    po::store(po::parse_config_file(checked, options), values);
    po::notify(values);
}

/// A whole decimal token above zero, or false.
bool parsePositive(const std::string& token, int& value)
{
    if (token.empty() || token[0] < '0' || token[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(token.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number <= 0 || number > 1000000)
        return false;
    value = static_cast<int>(number);
    return true;
}
}

AppConfig::AppConfig()
    : mSoundOn(true)
    , mEndOfYearWindowOn(true)
    , mFarmBuilderOn(true)
    , mFailureCheckOn(true)
    , mNetworkingOn(true)
    , mAutosaveOn(true)
    , mScenarioLocksOn(true)
    , mServiceHost(kServiceHost)
    , mLiveOn(false)
    , mReferer(kReferer)
    , mSupportAddress(kSupportAddress)
    , mAnimationFilesOn(true)
    , mStatisticsOn(false)
    , mDebugMode(false)
    , mRenderSystem("OpenGL Rendering Subsystem")
    , mScreenWidth(1280)
    , mScreenHeight(720)
    , mColourDepth(32)
    , mFsaa(0)
    , mFullscreen(true)
    , mMonitor(0)
    , mUsePBuffers(true)
    , mFpsLimit(30)
    , mVSync(true)
    , mLanguage("EN-UK")
    , mVolume(100)
    , mScrolling(50)
    , mMouse(4)
    , mTutorial(true)
    , mBuildOs(kPlatformOs)
    , mBuildPublisher(kDefaultPublisher)
{
    if (const char* host = std::getenv(kServiceHostVariable))
        mServiceHost = host;
}

void AppConfig::loadBuildConfig(const std::string& path)
{
    std::ifstream in;
    if (openSettingsFile(path, in) == SF_MISSING)
    {
        QOR::logMessage(QOR::classChannel<AppConfig>(), "Build file not found. Using defaults.", QOR::LL_SYSTEM);
        return;
    }

    po::options_description options("options", kOptionsLineLength);
    options.add_options()("build.publisher",
                          po::value<std::string>(&mBuildPublisher))("build.os", po::value<std::string>(&mBuildOs));
    readConfigFile(in, path, options);
    // Platform details of the start follow it, so a misspelt one must not pass unseen.
    if (std::find(std::begin(kKnownOs), std::end(kKnownOs), mBuildOs) == std::end(kKnownOs))
        QOR_THROW(path + ": build.os must be windows, macosx or linux, is \"" + QOR::clipText(mBuildOs) + "\"");
}

void AppConfig::load(const std::string& path)
{
    mUserConfigPath = path;
    std::ifstream in;
    if (openSettingsFile(path, in) == SF_MISSING)
    {
        QOR::logMessage(QOR::classChannel<AppConfig>(), "App config file not found. Using defaults.", QOR::LL_SYSTEM);
        return;
    }

    po::options_description options("options", kOptionsLineLength);
    options.add_options()("ogre.render_system", po::value<std::string>(&mRenderSystem))(
        "ogre.screen_width", po::value<int>(&mScreenWidth))("ogre.screen_height", po::value<int>(&mScreenHeight))(
        "ogre.colour_depth", po::value<int>(&mColourDepth))("ogre.fullscreen", po::value<bool>(&mFullscreen))(
        "ogre.fsaa", po::value<int>(&mFsaa))("ogre.monitor", po::value<int>(&mMonitor))(
        "ogre.usepbuffers", po::value<bool>(&mUsePBuffers))("ogre.vsync", po::value<bool>(&mVSync))(
        "user.language", po::value<std::string>(&mLanguage))("user.volume", po::value<int>(&mVolume))(
        "user.scrolling", po::value<int>(&mScrolling))("user.mouse", po::value<int>(&mMouse))(
        "user.tutorial", po::value<bool>(&mTutorial))("user.fps_limit", po::value<int>(&mFpsLimit))(
        "dev.autosave", po::value<bool>(&mAutosaveOn))("dev.scenario_locks", po::value<bool>(&mScenarioLocksOn))(
        "dev.live", po::value<bool>(&mLiveOn))("dev.live_url", po::value<std::string>(&mLiveUrl));

    // The player must mend or delete a bad file, so the message names it.
    try
    {
        readConfigFile(in, path, options);
    }
    catch (const po::error& e)
    {
        QOR_THROW(path + ": " + QOR::clipQuoted(e.what()));
    }

    // A value the game can't use falls back to its default: the player can
    // still start and set it again in the options. The frame time is
    // 1 / fps_limit, so 0 would stall the main loop.
    const AppConfig defaults;
    // A window too small to show anything the player could mend it with
    // takes the default mode as a whole.
    if (mScreenWidth < kMinScreenWidth || mScreenHeight < kMinScreenHeight)
    {
        QOR::logMessage(QOR::classChannel<AppConfig>(),
                        "Screen size too small, using " + std::to_string(defaults.mScreenWidth) + " x " +
                            std::to_string(defaults.mScreenHeight) + ": " + path + ": ogre.screen_width x " +
                            "ogre.screen_height is " + std::to_string(mScreenWidth) + " x " +
                            std::to_string(mScreenHeight) + ", below " + std::to_string(kMinScreenWidth) + " x " +
                            std::to_string(kMinScreenHeight),
                        QOR::LL_WARNING);
        mScreenWidth = defaults.mScreenWidth;
        mScreenHeight = defaults.mScreenHeight;
    }
    keepInRange(path, "ogre.screen_width", mScreenWidth, kMinScreenWidth, kMaxScreenSize, defaults.mScreenWidth);
    keepInRange(path, "ogre.screen_height", mScreenHeight, kMinScreenHeight, kMaxScreenSize, defaults.mScreenHeight);
    keepInRange(path, "ogre.colour_depth", mColourDepth, kMinColourDepth, kMaxColourDepth, defaults.mColourDepth);
    keepInRange(path, "ogre.fsaa", mFsaa, 0, kMaxFsaa, defaults.mFsaa);
    keepInRange(path, "ogre.monitor", mMonitor, 0, kMaxMonitor, defaults.mMonitor);
    keepInRange(path, "user.volume", mVolume, 0, kMaxPercent, defaults.mVolume);
    keepInRange(path, "user.scrolling", mScrolling, 0, kMaxPercent, defaults.mScrolling);
    keepInRange(path, "user.mouse", mMouse, 1, kMaxMouseStep, defaults.mMouse);
    keepInRange(path, "user.fps_limit", mFpsLimit, 1, kMaxFpsLimit, defaults.mFpsLimit);
}

AppConfig::SettingsFile AppConfig::openSettingsFile(const std::string& path, std::ifstream& in)
{
    const std::string problem = QOR::findFileProblem(path);
    if (problem == "not found")
        return SF_MISSING;
    // A folder in place of the file opens and reads as empty: refuse it instead.
    if (!problem.empty())
        QOR_THROW(path + ": " + problem);
    in.open(path.c_str());
    if (!in.is_open())
        QOR_THROW(path + ": the file could not be read");
    return SF_OPEN;
}

void AppConfig::keepInRange(const std::string& path, const char* key, int& value, int min, int max, int fallback)
{
    if (value >= min && value <= max)
        return;
    QOR::logMessage(QOR::classChannel<AppConfig>(),
                    path + ": " + key + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                        ", is " + std::to_string(value) + "; using " + std::to_string(fallback),
                    QOR::LL_WARNING);
    value = fallback;
}

void AppConfig::save() const
{
    std::ostringstream out;
    out << std::boolalpha << "[ogre]\n"
        << "render_system=" << mRenderSystem << '\n'
        << "screen_width=" << mScreenWidth << '\n'
        << "screen_height=" << mScreenHeight << '\n'
        << "colour_depth=" << mColourDepth << '\n'
        << "fullscreen=" << mFullscreen << '\n'
        << "fsaa=" << mFsaa << '\n'
        << "monitor=" << mMonitor << '\n'
        << "usepbuffers=" << mUsePBuffers << '\n'
        << "vsync=" << mVSync << '\n'
        << '\n'
        << "[user]\n"
        << "language=" << mLanguage << '\n'
        << "volume=" << mVolume << '\n'
        << "scrolling=" << mScrolling << '\n'
        << "mouse=" << mMouse << '\n'
        << "tutorial=" << mTutorial << '\n'
        << "fps_limit=" << mFpsLimit << '\n';
    // The developers' switches are written only when a file set them, so a player's file stays as it was.
    if (mLiveOn || !mLiveUrl.empty() || !mAutosaveOn || !mScenarioLocksOn)
    {
        out << '\n'
            << "[dev]\n"
            << "autosave=" << mAutosaveOn << '\n'
            << "scenario_locks=" << mScenarioLocksOn << '\n'
            << "live=" << mLiveOn << '\n';
        if (!mLiveUrl.empty())
            out << "live_url=" << mLiveUrl << '\n';
    }
    // Written whole or not at all: a broken file would stop the next start.
    std::string error;
    if (!QOR::writeFileAtomically(mUserConfigPath, out.str(), error))
        QOR::logMessage(QOR::classChannel<AppConfig>(),
                        "Failed to write app config file: " + mUserConfigPath + " (" + error + ")", QOR::LL_WARNING);
}

std::string AppConfig::getVideoModeString() const
{
    std::string mode = std::to_string(mScreenWidth) + " x " + std::to_string(mScreenHeight);
    if (mRenderSystem.find("Direct3D9") != std::string::npos)
        mode += " @ " + std::to_string(mColourDepth) + "-bit colour";
    return mode;
}

bool AppConfig::parseVideoMode(const std::string& value, int& width, int& height)
{
    std::istringstream in(value);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;)
        tokens.push_back(token);

    const bool plain = tokens.size() == 3;
    const bool withDepth = tokens.size() >= 5 && tokens[4] == "32-bit";
    if (!plain && !withDepth)
        return false;
    int w = 0;
    int h = 0;
    if (!parsePositive(tokens[0], w) || !parsePositive(tokens[2], h))
        return false;
    width = w;
    height = h;
    return true;
}

bool AppConfig::findMatchingVideoMode(const std::vector<std::string>& possible, const std::string& wanted,
                                      std::string& match)
{
    int wantedWidth = 0;
    int wantedHeight = 0;
    const bool byNumbers = parseVideoMode(wanted, wantedWidth, wantedHeight);
    for (const std::string& value : possible)
    {
        int width = 0;
        int height = 0;
        const bool same = byNumbers
                              ? parseVideoMode(value, width, height) && width == wantedWidth && height == wantedHeight
                              : value == wanted;
        if (same)
        {
            match = value;
            return true;
        }
    }
    return false;
}

std::pair<int, int> AppConfig::findNearestVideoMode(const VideoModeList& modes, int width)
{
    QOR_ASSERT(!modes.empty());
    size_t best = 0;
    int bestDistance = kVideoModeMaxDistance;
    for (size_t i = 0; i < modes.size(); ++i)
    {
        const int distance = std::abs(modes[i].first - width);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return modes[best];
}

} // namespace Game
