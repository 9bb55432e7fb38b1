/*
 * Checks how the game's configuration reads, validates and writes its settings, by putting small
 * files on disk, loading them and comparing the values, the log lines and the error messages. The
 * fixture gives each of its tests a fresh folder, a settings path inside it, a live log and one
 * configuration. Loading a path also fixes where a later save goes, even if no file is there yet,
 * so the tests load before they save. Whole configurations are compared as one flattened string.
 * The tests outside the fixture cover the defaults, the environment variable, the shipped build
 * file and the video mode helpers.
 */
#include "game/core/AppConfig.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

using OrvalenTest::readLines;

namespace
{

// Replaces whatever stood at the path, so each row of a table is read from its own text alone. The
// stream closes when the function returns, which puts the text on disk before the load that
// follows.
void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode hands the bytes through as given, which matters for the tests that write control
    // bytes and broken UTF-8.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Log lines without their time stamp.
std::vector<std::string> logLines(const std::string& path)
{
    std::vector<std::string> lines = readLines(path);
    // Only the first "] " is looked for, so the stamp goes while a later bracket, such as the one
    // closing "[warning]", stays. Each line has to hold that mark.
    for (std::string& line : lines)
        line = line.substr(line.find("] ") + 2);
    return lines;
}

/// A fresh folder with a log on its own Run.log.
class AppConfigFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("appconfig");
        mLogPath = mDir + "/Run.log";
        // Nothing hands this log to the configuration. It is enough that it exists while a test
        // loads or saves, so it has to be made before the test body runs.
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override { mpLog.reset(); }

    /// Reads a user settings file of the given text into mConfig.
    void loadText(const std::string& text)
    {
        writeFile(path(), text);
        mConfig.load(path());
    }
    // The file does not exist until a test writes it, so loading this path straight away plays the
    // case of missing settings.
    std::string path() const { return mDir + "/appconfig.cfg"; }

    std::string mDir;
    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    Game::AppConfig mConfig;
};

/// Every user setting, for comparing two configurations as a whole.
std::string describeUserSettings(const Game::AppConfig& c)
{
    // The stream prints booleans as 1 and 0, so fullscreen on reads "1". The order of the fields
    // is repeated by hand in the expected strings and must change together with them. The [dev]
    // switches, the service host and the build values are left out, so a difference in those does
    // not show here.
    std::ostringstream text;
    text << c.getRenderSystem() << '|' << c.getScreenWidth() << '|' << c.getScreenHeight() << '|' << c.getColourDepth()
         << '|' << c.isFullscreen() << '|' << c.getFsaa() << '|' << c.getMonitor() << '|' << c.isUsePBuffers() << '|'
         << c.isVSync() << '|' << c.getLanguage() << '|' << c.getVolume() << '|' << c.getScrolling() << '|'
         << c.getMouse() << '|' << c.isTutorial() << '|' << c.getFpsLimit();
    return text.str();
}

/// The variable that names another online service and report server.
const char* const kServiceHostVariable = "ORVALEN_SERVICE_HOST";

// In the order of describeUserSettings: after the render system come 1280 by 720 at 32 bits,
// fullscreen on, fsaa 0, monitor 0, pbuffers and vsync on, then language, volume 100, scrolling
// 50, mouse 4, tutorial on and 30 frames. A changed default also has to be changed in the saved
// lines and the partly loaded string further down.
const char* const kDefaultUserSettings = "OpenGL Rendering Subsystem|1280|720|32|1|0|0|1|1|EN-UK|100|50|4|1|30";

} // namespace

TEST(AppConfig, DefaultsOfEveryField)
{
    // The variable is taken away before the configuration is built, so a value set in the shell
    // that runs the tests cannot change the expected host.
    const OrvalenTest::EnvGuard noHost(kServiceHostVariable, nullptr);
    const Game::AppConfig config;
    EXPECT_EQ(describeUserSettings(config), kDefaultUserSettings);

    EXPECT_TRUE(config.isSoundOn());
    EXPECT_TRUE(config.isEndOfYearWindowOn());
    EXPECT_TRUE(config.isFarmBuilderOn());
    EXPECT_TRUE(config.isFailureCheckOn());
    EXPECT_TRUE(config.isNetworkingOn());
    EXPECT_TRUE(config.isAnimationFilesOn());
    EXPECT_FALSE(config.isStatisticsOn());
    EXPECT_FALSE(config.isDebugMode());
    EXPECT_EQ(config.getServiceHost(), "http://localhost:8080");

    EXPECT_EQ(config.getBuildOs(), "linux");
    EXPECT_EQ(config.getBuildPublisher(), "velworks");
    EXPECT_EQ(config.getUserConfigPath(), "");
}

TEST(AppConfig, TheEnvironmentCanNameAnotherServiceHost)
{
    // Starts without the variable; each row then sets or removes it through the same guard.
    const OrvalenTest::EnvGuard variable(kServiceHostVariable, nullptr);
    struct Case
    {
        const char* value; ///< null: not set
        const char* host;
    };
    const Case cases[] = {
        {nullptr, "http://localhost:8080"},
        {"http://127.0.0.1:4711", "http://127.0.0.1:4711"},
        // Set but empty: no host, so that no report or request leaves the machine.
        {"", ""},
    };
    for (const Case& c : cases)
    {
        variable.set(c.value);
        // A new configuration is built after each change of the variable, so each row sees its own
        // value. The message tests for null first because a null text must not be streamed.
        EXPECT_EQ(Game::AppConfig().getServiceHost(), c.host) << (c.value ? c.value : "(not set)");
    }
}

TEST(AppConfig, VideoModeStringFollowsTheRenderSystem)
{
    struct Case
    {
        const char* renderSystem;
        int width;
        int height;
        int depth;
        const char* expected;
    };
    // Only the Direct3D9 rows carry the colour depth. The Direct3D11 row shows that a name
    // beginning with "Direct3D" is not enough to get it.
    const Case cases[] = {
        {"OpenGL Rendering Subsystem", 1280, 720, 32, "1280 x 720"},
        {"Direct3D9 Rendering Subsystem", 1280, 720, 32, "1280 x 720 @ 32-bit colour"},
        {"Direct3D9 Rendering Subsystem", 800, 600, 16, "800 x 600 @ 16-bit colour"},
        {"Direct3D11 Rendering Subsystem", 1920, 1080, 32, "1920 x 1080"},
    };
    for (const Case& c : cases)
    {
        Game::AppConfig config;
        config.setRenderSystem(c.renderSystem);
        config.setScreenWidth(c.width);
        config.setScreenHeight(c.height);
        config.setColourDepth(c.depth);
        EXPECT_EQ(config.getVideoModeString(), c.expected) << c.renderSystem;
    }
}

TEST_F(AppConfigFixture, MissingFilesKeepTheDefaultsAndSaySo)
{
    // The build file is loaded before the user file, and the two log lines are expected in that
    // same order.
    mConfig.loadBuildConfig(mDir + "/build.cfg");
    mConfig.load(path());

    EXPECT_EQ(describeUserSettings(mConfig), kDefaultUserSettings);
    EXPECT_EQ(mConfig.getBuildOs(), "linux");
    EXPECT_EQ(mConfig.getBuildPublisher(), "velworks");
    // The path is remembered although nothing could be read from it, which is what lets a later
    // save create the file.
    EXPECT_EQ(mConfig.getUserConfigPath(), path());
    const std::vector<std::string> expected = {
        "[system] class Game::AppConfig: Build file not found. Using defaults.",
        "[system] class Game::AppConfig: App config file not found. Using defaults.",
    };
    EXPECT_EQ(logLines(mLogPath), expected);
}

TEST_F(AppConfigFixture, SavingTheDefaultsWritesTheEighteenLines)
{
    // Loading the missing file changes no setting but gives save its target. Without this call
    // there would be no file name to write to.
    mConfig.load(path());
    mConfig.save();

    const std::vector<std::string> expected = {
        "[ogre]",
        "render_system=OpenGL Rendering Subsystem",
        "screen_width=1280",
        "screen_height=720",
        "colour_depth=32",
        "fullscreen=true",
        "fsaa=0",
        "monitor=0",
        "usepbuffers=true",
        "vsync=true",
        "",
        "[user]",
        "language=EN-UK",
        "volume=100",
        "scrolling=50",
        "mouse=4",
        "tutorial=true",
        "fps_limit=30",
    };
    EXPECT_EQ(readLines(path()), expected);

    // The list of lines cannot show how the lines end, so the raw bytes are read once more: the
    // file must finish with a newline and hold no carriage return.
    std::ifstream in(path(), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(whole.back(), '\n');
    EXPECT_EQ(whole.find('\r'), std::string::npos);
}

TEST_F(AppConfigFixture, SavedSettingsReadBackUnchanged)
{
    mConfig.load(path());
    // Each of the fifteen values differs from its default. A setting that save left out or load
    // skipped would come back as the default and show in the string.
    mConfig.setRenderSystem("Direct3D9 Rendering Subsystem");
    mConfig.setScreenWidth(1440);
    mConfig.setScreenHeight(900);
    mConfig.setColourDepth(16);
    mConfig.setFullscreen(false);
    mConfig.setFsaa(4);
    mConfig.setMonitor(1);
    mConfig.setUsePBuffers(false);
    mConfig.setVSync(false);
    mConfig.setLanguage("DE");
    mConfig.setVolume(35);
    mConfig.setScrolling(80);
    mConfig.setMouse(7);
    mConfig.setTutorial(false);
    mConfig.setFpsLimit(60);
    mConfig.save();

    Game::AppConfig reread;
    reread.load(path());
    EXPECT_EQ(describeUserSettings(reread), "Direct3D9 Rendering Subsystem|1440|900|16|0|4|1|0|0|DE|35|80|7|0|60");
    EXPECT_EQ(describeUserSettings(reread), describeUserSettings(mConfig));
}

TEST_F(AppConfigFixture, TheOnlineServiceIsOffUntilTheDevelopersSwitchSetsItAndItsAddressSurvivesASave)
{
    mConfig.load(path());
    EXPECT_FALSE(mConfig.isLiveOn());
    EXPECT_EQ(mConfig.getLiveUrl(), mConfig.getServiceHost()) << "no address of its own: the service host";

    loadText("[dev]\nlive=true\nlive_url=http://127.0.0.1:9\n");
    EXPECT_TRUE(mConfig.isLiveOn());
    EXPECT_EQ(mConfig.getLiveUrl(), "http://127.0.0.1:9");
    // The options page saves the settings: the developers' switches stay.
    mConfig.setVolume(40);
    // A save of plain defaults writes no [dev] section, as the eighteen lines above show. Here the
    // loaded switches have to be written back, or changing the volume would silently turn them
    // off.
    mConfig.save();
    Game::AppConfig reread;
    reread.load(path());
    EXPECT_TRUE(reread.isLiveOn());
    EXPECT_EQ(reread.getLiveUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(reread.getVolume(), 40);
}

TEST_F(AppConfigFixture, TheDevelopersSwitchesOfSavingAndTheStoriesLocksAreReadAndSurviveASave)
{
    mConfig.load(path());
    EXPECT_TRUE(mConfig.isAutosaveOn());
    EXPECT_TRUE(mConfig.isScenarioLocksOn());

    // The first two files name one switch each, and the other must stay on, its default. This
    // shows that the two are read independently.
    const struct
    {
        const char* file;
        bool autosave;
        bool locks;
    } cases[] = {
        {"[dev]\nautosave=false\n", false, true},
        {"[dev]\nscenario_locks=off\n", true, false},
        {"[dev]\nautosave=0\nscenario_locks=false\n", false, false},
        {"[dev]\nautosave=true\nscenario_locks=true\n", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        writeFile(path(), c.file);
        Game::AppConfig config;
        config.load(path());
        EXPECT_EQ(config.isAutosaveOn(), c.autosave);
        EXPECT_EQ(config.isScenarioLocksOn(), c.locks);
        // Save overwrites the file that was just loaded, so the second configuration reads what
        // save wrote and not the row's own text.
        config.save();
        Game::AppConfig reread;
        reread.load(path());
        EXPECT_EQ(reread.isAutosaveOn(), c.autosave);
        EXPECT_EQ(reread.isScenarioLocksOn(), c.locks);
    }
}

TEST_F(AppConfigFixture, KeysOutsideTheFileKeepTheirValues)
{
    loadText("[user]\nlanguage=DE\n");
    // Only the language differs from the default string; the other fourteen fields must be
    // untouched.
    EXPECT_EQ(describeUserSettings(mConfig), "OpenGL Rendering Subsystem|1280|720|32|1|0|0|1|1|DE|100|50|4|1|30");
}

TEST_F(AppConfigFixture, FullKeysSectionsAndComments)
{
    // A key written in full stands before the first section header, while a key below a header
    // takes the section as its prefix, so "mouse" under [user] is user.mouse. Spaces around "="
    // and a comment after the value must not become part of it: "768  # trailing comment" reads as
    // 768.
    loadText("# written by hand\n"
             "ogre.screen_width=1024\n"
             "user.volume = 20\n"
             "[ogre]\n"
             "screen_height=768  # trailing comment\n"
             "render_system=Direct3D9 Rendering Subsystem\n"
             "[user]\n"
             "mouse=2\n");
    EXPECT_EQ(mConfig.getScreenWidth(), 1024);
    EXPECT_EQ(mConfig.getScreenHeight(), 768);
    EXPECT_EQ(mConfig.getRenderSystem(), "Direct3D9 Rendering Subsystem");
    EXPECT_EQ(mConfig.getVolume(), 20);
    EXPECT_EQ(mConfig.getMouse(), 2);
    EXPECT_EQ(mConfig.getVideoModeString(), "1024 x 768 @ 32-bit colour");
}

TEST_F(AppConfigFixture, BooleanSpellings)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"true", true},   {"1", true},  {"yes", true}, {"on", true},
        {"false", false}, {"0", false}, {"no", false}, {"off", false},
    };
    for (const Case& c : cases)
    {
        Game::AppConfig config;
        // Start from the opposite, so that a value left unread shows.
        config.setFullscreen(!c.expected);
        writeFile(path(), std::string("[ogre]\nfullscreen=") + c.text + "\n");
        config.load(path());
        EXPECT_EQ(config.isFullscreen(), c.expected) << c.text;
    }
}

TEST_F(AppConfigFixture, BadFilesThrowNamingTheFileAndTheProblem)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    // A key inside a section is reported by its full name, so both spellings of the unknown key
    // must yield "ogre.antialias".
    const Case cases[] = {
        {"ogre.antialias=4\n", "ogre.antialias"},                // unknown key
        {"[ogre]\nantialias=4\n", "ogre.antialias"},             // unknown key inside a section
        {"[ogre]\nscreen_width=wide\n", "screen_width"},         // not a number
        {"[ogre]\nfullscreen=maybe\n", "fullscreen"},            // not a boolean
        {"[dev]\nscenario_locks=sometimes\n", "scenario_locks"}, // not a boolean
        {"[user]\nlanguage\n", "language"},                      // line without a value
        {"[user]\nvolume=10\nvolume=20\n", "volume"},            // the same key twice
        {"[ogre]\nscreen_width=99999999999\n", "screen_width"},  // beyond int
    };
    for (const Case& c : cases)
    {
        writeFile(path(), c.text);
        Game::AppConfig config;
        // Records that the exception came, since a load that returned quietly would skip the
        // checks in the handler and pass unnoticed. An exception of another type is not caught
        // here and fails the test as well.
        bool thrown = false;
        try
        {
            config.load(path());
        }
        catch (const QOR::Exception& e)
        {
            thrown = true;
            const std::string message = e.what();
            // Found at position 0 means that the message begins with the file's path.
            EXPECT_EQ(message.find(path() + ": "), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_TRUE(thrown) << c.text;
    }
}

TEST_F(AppConfigFixture, ScreenTooSmallFallsBackToTheDefaultSizeWithAWarning)
{
    struct Case
    {
        const char* text;
        int width;
        int height;
        const char* sizeSaid;
    };
    // Width and height are judged together, and one bad side resets both: 1024 x 359 becomes 1280
    // x 720, not 1024 x 720. A side missing from the file counts with its default, hence "0 x 720"
    // in the first row. The limits themselves are allowed, so 640 x 360 is kept while 639 x 480 is
    // not.
    const Case cases[] = {
        {"[ogre]\nscreen_width=0\nfullscreen=false\n", 1280, 720, "0 x 720"},
        {"[ogre]\nscreen_height=0\nfullscreen=false\n", 1280, 720, "1280 x 0"},
        {"[ogre]\nscreen_width=-800\nscreen_height=-600\n", 1280, 720, "-800 x -600"},
        {"[ogre]\nscreen_width=639\nscreen_height=480\n", 1280, 720, "639 x 480"},
        {"[ogre]\nscreen_width=1024\nscreen_height=359\n", 1280, 720, "1024 x 359"},
        {"[ogre]\nscreen_width=640\nscreen_height=360\n", 640, 360, nullptr},
        {"[ogre]\nscreen_width=800\nscreen_height=600\n", 800, 600, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // All rows write to the fixture's one log, so the lines are counted before each load. A
        // size that is too small must add exactly one line and a good size none.
        const std::size_t linesBefore = logLines(mLogPath).size();
        Game::AppConfig config;
        writeFile(path(), c.text);
        config.load(path());
        EXPECT_EQ(config.getScreenWidth(), c.width);
        EXPECT_EQ(config.getScreenHeight(), c.height);
        const std::vector<std::string> lines = logLines(mLogPath);
        if (!c.sizeSaid)
        {
            EXPECT_EQ(lines.size(), linesBefore);
            continue;
        }
        ASSERT_EQ(lines.size(), linesBefore + 1);
        EXPECT_EQ(lines.back(), "[warning] class Game::AppConfig: Screen size too small, using 1280 x 720: " + path() +
                                    ": ogre.screen_width x ogre.screen_height is " + c.sizeSaid + ", below 640 x 360");
    }
}

TEST_F(AppConfigFixture, UnreadableFileThrows)
{
    // A folder in place of the file opens but cannot be read.
    ASSERT_EQ(mkdir(path().c_str(), 0700), 0);
    EXPECT_QOR_EXCEPTION(mConfig.load(path()), path() + ": is a directory, not a file");
}

TEST_F(AppConfigFixture, ValuesOutOfRangeFallBackToTheirDefaultsWithAWarning)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* range;
        const char* value;
        // Points to the getter of the row's setting, so that one loop can check different
        // settings. It is called on the row's configuration as (config.*c.get)().
        int (Game::AppConfig::*get)() const;
        int expected;
    };
    // Screen sizes are tried here only above their range, because the ones that are too small get
    // the size warning tested earlier. The mouse value 2147483647 still fits an int, so it is read
    // and then refused by range with a warning, whereas a number beyond int throws.
    const Case cases[] = {
        {"[ogre]\nscreen_width=20000\n", "ogre.screen_width", "640 to 16384", "20000", &Game::AppConfig::getScreenWidth,
         1280},
        {"[ogre]\nscreen_height=16385\n", "ogre.screen_height", "360 to 16384", "16385",
         &Game::AppConfig::getScreenHeight, 720},
        {"[ogre]\ncolour_depth=-32\n", "ogre.colour_depth", "16 to 32", "-32", &Game::AppConfig::getColourDepth, 32},
        {"[ogre]\nfsaa=999\n", "ogre.fsaa", "0 to 16", "999", &Game::AppConfig::getFsaa, 0},
        {"[ogre]\nmonitor=-1\n", "ogre.monitor", "0 to 63", "-1", &Game::AppConfig::getMonitor, 0},
        {"[user]\nvolume=500\n", "user.volume", "0 to 100", "500", &Game::AppConfig::getVolume, 100},
        {"[user]\nscrolling=-5\n", "user.scrolling", "0 to 100", "-5", &Game::AppConfig::getScrolling, 50},
        {"[user]\nmouse=0\n", "user.mouse", "1 to 20", "0", &Game::AppConfig::getMouse, 4},
        {"[user]\nmouse=2147483647\n", "user.mouse", "1 to 20", "2147483647", &Game::AppConfig::getMouse, 4},
        // The frame time is 1 / fps_limit.
        {"[user]\nfps_limit=0\n", "user.fps_limit", "1 to 1000", "0", &Game::AppConfig::getFpsLimit, 30},
        {"[user]\nfps_limit=-30\n", "user.fps_limit", "1 to 1000", "-30", &Game::AppConfig::getFpsLimit, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        writeFile(path(), c.text);
        Game::AppConfig config;
        config.load(path());
        EXPECT_EQ((config.*c.get)(), c.expected);
        // The warning is put together from the row. For volume=500 it ends "user.volume must be
        // from 0 to 100, is 500; using 100".
        EXPECT_EQ(logLines(mLogPath).back(), std::string("[warning] class Game::AppConfig: ") + path() + ": " + c.key +
                                                 " must be from " + c.range + ", is " + c.value + "; using " +
                                                 std::to_string(c.expected));
    }
    // The ends of the ranges are kept.
    writeFile(path(), "[ogre]\nscreen_width=16384\nmonitor=63\n[user]\nvolume=0\nmouse=20\nfps_limit=1\n");
    Game::AppConfig config;
    config.load(path());
    EXPECT_EQ(config.getScreenWidth(), 16384);
    EXPECT_EQ(config.getMonitor(), 63);
    EXPECT_EQ(config.getVolume(), 0);
    EXPECT_EQ(config.getMouse(), 20);
    EXPECT_EQ(config.getFpsLimit(), 1);
}

TEST_F(AppConfigFixture, AValueHoldingTheParsersMarkIsRefusedBeforeItsMessageHangs)
{
    // The parser's message put the value in place of "%value%" again and again.
    for (const char* text : {"[ogre]\nscreen_width=-1280\ncolour_depth=-3argument ('%value%')2\n",
                             "[ogre]\nscreen_width=1\nrender_system=%canonical_option%\n"})
    {
        writeFile(path(), text);
        const std::string message = OrvalenTest::qorMessage([&] { mConfig.load(path()); });
        // A search backwards from position 0 can only match at the very start, so this asks
        // whether the message begins with the text. In both files the first '%' stands in the
        // third line, counting the section header.
        EXPECT_EQ(message.rfind(path() + ": line 3 holds the character '%', which no setting uses: '", 0), 0u)
            << message;
        writeFile(mDir + "/build.cfg", text);
        // The build file goes through the same refusal, so the same text must throw there too.
        EXPECT_THROW(mConfig.loadBuildConfig(mDir + "/build.cfg"), QOR::Exception);
    }
    // The mark is refused only in what is left once comments are cut off: "80 # 80%" is read as
    // 80.
    writeFile(path(), "# volume in %\n[user]\nvolume=80 # 80%\n");
    mConfig.load(path());
    EXPECT_EQ(mConfig.getVolume(), 80);
}

TEST_F(AppConfigFixture, ParserMessagesQuoteAtMostTwoHundredCharactersOfALine)
{
    // The second line has no "=", so it is refused and quoted. It is 5008 characters long, eight
    // of them "language".
    const std::string longLine = "[user]\nlanguage" + std::string(5000, 'x') + "\n";
    writeFile(path(), longLine);
    const std::string message = OrvalenTest::qorMessage([&] { mConfig.load(path()); });
    EXPECT_EQ(message.find(path() + ": "), 0u) << message;
    // The eight letters of "language" and 192 of the x's make the two hundred characters that are
    // quoted; the dots stand for the rest.
    EXPECT_NE(message.find("language" + std::string(192, 'x') + "...'"), std::string::npos) << message;
    EXPECT_LT(message.size(), 400u) << message;
}

TEST_F(AppConfigFixture, MessagesQuoteTheFilesControlBytesEscaped)
{
    // A terminal escape sequence and a bell in a value: the message shows them, it does not send them.
    const std::string build = mDir + "/build.cfg";
    // Some literals are split in two because a hex escape takes in every hex digit that follows
    // it: "\x9b" directly before "31" would be read as one number. The loaders capture by
    // reference and are called only inside this test, while the fixture and the build path are
    // alive.
    const struct
    {
        const char* what;
        std::string file;
        std::string text;
        std::function<void()> load;
        std::string quoted;
    } cases[] = {
        {"a value the parser refuses", path(), "[ogre]\nscreen_width=\x1b[2J\x1b]0;owned\x07\n",
         [&] { mConfig.load(path()); }, "\\x1b[2J\\x1b]0;owned\\x07"},
        {"a line holding the parser's mark", path(), "[user]\nlanguage=%\x1b[31m\n", [&] { mConfig.load(path()); },
         "'language=%\\x1b[31m'"},
        {"an unknown system", build, "build.os=\x1b[5mlinux\x7f\n", [&] { mConfig.loadBuildConfig(build); },
         "\"\\x1b[5mlinux\\x7f\""},
        // A C1 control encoded in UTF-8 (U+009B starts an escape sequence as ESC [ does) and bytes that are no UTF-8.
        {"an unknown key of a C1 control and broken bytes", path(),
         "[user]\n\xc2\x9b"
         "31mx\xff\xc3=1\n",
         [&] { mConfig.load(path()); }, "'user.\\xc2\\x9b31mx\\xff\\xc3'"},
        {"a quote in a value leaves part of it outside the quotes", path(), "[ogre]\nscreen_width='\xc2\x9b'\xff\n",
         [&] { mConfig.load(path()); }, "''\\xc2\\x9b'\\xff'"},
        // The player's own letters read as themselves.
        {"an unknown key in German", path(),
         "[user]\ngr\xc3\xb6\xc3\x9f"
         "e=1\n",
         [&] { mConfig.load(path()); },
         "'user.gr\xc3\xb6\xc3\x9f"
         "e'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(c.file, c.text);
        const std::string message = OrvalenTest::qorMessage(c.load);
        EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
        // Looks for the raw bytes anywhere in the message, not only in the quoted part, so a
        // second unescaped copy would be found too.
        EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char b) {
            return b == '\x1b' || b == '\x07' || b == '\x7f' || b == '\xff';
        })) << message;
        // The C1 control is searched for as its two bytes together, because either byte may also
        // belong to an ordinary letter in UTF-8, and such letters are allowed to pass.
        EXPECT_EQ(message.find("\xc2\x9b"), std::string::npos) << message;
    }
}

TEST_F(AppConfigFixture, FailedSaveIsLoggedAsAWarning)
{
    const std::string unwritable = mDir + "/missing/appconfig.cfg";
    // This load logs that the file was not found. That is the first of the two lines expected
    // below, and the warning of the save is the second.
    mConfig.load(unwritable);
    EXPECT_NO_THROW(mConfig.save());
    const std::vector<std::string> lines = logLines(mLogPath);
    ASSERT_EQ(lines.size(), 2u);
    // The name in the brackets begins with the settings path and a further dot, so it is not the
    // settings file itself. What follows the dot is left open, and only the start of the line is
    // compared.
    EXPECT_EQ(lines[1].find("[warning] class Game::AppConfig: Failed to write app config file: " + unwritable + " (" +
                            unwritable + "."),
              0u)
        << lines[1];
    EXPECT_NE(lines[1].find("No such file or directory)"), std::string::npos) << lines[1];

    // Saving without a loaded path cannot write anywhere either.
    Game::AppConfig fresh;
    // The path is still empty, which leaves two spaces before the bracket in the expected line.
    // The failure is logged and must not throw.
    EXPECT_NO_THROW(fresh.save());
    EXPECT_EQ(logLines(mLogPath).back(),
              "[warning] class Game::AppConfig: Failed to write app config file:  (no file name given)");
}

TEST_F(AppConfigFixture, SaveCutShortLeavesTheOldSettingsReadable)
{
    const std::string oldText = "[user]\nlanguage=DE\n";
    loadText(oldText);
    // The new language makes the text to be saved differ from the old one, so finding the old text
    // afterwards proves that the file was not replaced.
    mConfig.setLanguage("FR");
    {
        // As a full disk would: no file may grow beyond a few bytes, so the
        // write stops part-way through the settings.
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, and save can deal with it.
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // The section header and the render system line alone take 47 characters, so 40 bytes end
        // inside the second line. Only the soft limit is lowered, so it can be raised again
        // without special rights.
        limit.rlim_cur = 40;
        setrlimit(RLIMIT_FSIZE, &limit);
        mConfig.save();
        // The limit holds for every file the process writes, the log included, so it is lifted
        // before anything is checked. It goes before the old signal handling returns, so no write
        // in between can end the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    std::ifstream in(path().c_str());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), oldText);

    Game::AppConfig reread;
    reread.load(path());
    EXPECT_EQ(reread.getLanguage(), "DE");
}

TEST_F(AppConfigFixture, BuildFileReadsItsTwoKeys)
{
    const std::string build = mDir + "/build.cfg";
    // One key is written in full before any section and the other inside [build]; both ways have
    // to work here as in the user's file.
    writeFile(build, "build.publisher=pellucor\n[build]\nos=macosx\n");
    mConfig.loadBuildConfig(build);
    EXPECT_EQ(mConfig.getBuildPublisher(), "pellucor");
    EXPECT_EQ(mConfig.getBuildOs(), "macosx");
    EXPECT_EQ(describeUserSettings(mConfig), kDefaultUserSettings);

    // Its errors are the file reader's own, not ours.
    writeFile(build, "build.region=eu\n");
    // Handlers are tried in order, so the QOR one stands before the general one, which might
    // otherwise take its exceptions. The failure after the call is reached only if the load did
    // not throw.
    try
    {
        mConfig.loadBuildConfig(build);
        ADD_FAILURE() << "an unknown build key was accepted";
    }
    catch (const QOR::Exception&)
    {
        ADD_FAILURE() << "the reader's error was wrapped";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("build.region"), std::string::npos) << e.what();
    }

    // A user settings key has no place in the build file.
    writeFile(build, "user.language=DE\n");
    EXPECT_THROW(mConfig.loadBuildConfig(build), std::exception);
}

TEST_F(AppConfigFixture, BuildFileWithAnUnknownSystemOrAFolderInItsPlaceIsRefused)
{
    const std::string build = mDir + "/build.cfg";
    for (const char* os : {"windows", "macosx", "linux"})
    {
        writeFile(build, std::string("build.os=") + os + "\n");
        mConfig.loadBuildConfig(build);
        EXPECT_EQ(mConfig.getBuildOs(), os);
    }
    // The names are compared exactly: a capital letter is refused, and so is an empty value, which
    // does not fall back to the default.
    for (const char* os : {"solaris", "Linux", ""})
    {
        writeFile(build, std::string("build.os=") + os + "\n");
        EXPECT_QOR_EXCEPTION(mConfig.loadBuildConfig(build),
                             build + ": build.os must be windows, macosx or linux, is \"" + os + "\"");
    }
    // Not read as an empty file that keeps the defaults.
    ::remove(build.c_str());
    // The file was removed first because mkdir fails if the name is already taken.
    ASSERT_EQ(mkdir(build.c_str(), 0700), 0);
    EXPECT_QOR_EXCEPTION(mConfig.loadBuildConfig(build), build + ": is a directory, not a file");
}

TEST(AppConfig, ShippedBuildFileNamesThisPlatform)
{
    // Read through the log: a missing file would leave the same defaults.
    const std::string logPath = OrvalenTest::makeTempDir("buildcfg") + "/Run.log";
    std::unique_ptr<QOR::Log> log(new QOR::Log(logPath.c_str()));
    const std::string build = OrvalenTest::binDir() + "/build.cfg";
    ASSERT_TRUE(std::ifstream(build.c_str()).is_open()) << build << " is missing";
    Game::AppConfig config;
    config.loadBuildConfig(build);
    // The log is closed before it is read, so that whatever was written to it has reached the
    // file.
    log.reset();
    // No line at all is expected, which rules out both the "not found" message and a warning.
    EXPECT_EQ(logLines(logPath), std::vector<std::string>());
    EXPECT_EQ(config.getBuildOs(), "linux");
    EXPECT_EQ(config.getBuildPublisher(), "velworks");
}

TEST(AppConfig, ParseVideoModeValues)
{
    struct Case
    {
        const char* value;
        bool ok;
        int width;
        int height;
    };
    // The depth may be missing or 32-bit, with or without "colour"; another depth or a refresh
    // rate is refused. So are trailing letters, a size of zero or less and a number beyond int.
    const Case cases[] = {
        {"1280 x 720", true, 1280, 720},
        {"1920 x 1080 @ 32-bit colour", true, 1920, 1080},
        {"1920 x 1080 @ 32-bit", true, 1920, 1080},
        {"800 x 600 @ 16-bit colour", false, 0, 0},
        {"800 x 600 @ 60Hz", false, 0, 0},
        {"1280 x", false, 0, 0},
        {"", false, 0, 0},
        {"wide x 720", false, 0, 0},
        {"1280 x 720px", false, 0, 0},
        {"-1280 x 720", false, 0, 0},
        {"0 x 720", false, 0, 0},
        {"99999999999 x 720", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Both start at 0 for each row, and the refused rows expect 0 afterwards. This shows that
        // a half-read text such as "1280 x 720px" leaves no width behind.
        int width = 0;
        int height = 0;
        EXPECT_EQ(Game::AppConfig::parseVideoMode(c.value, width, height), c.ok) << c.value;
        EXPECT_EQ(width, c.width) << c.value;
        EXPECT_EQ(height, c.height) << c.value;
    }
}

TEST(AppConfig, VideoModesMatchByTheirNumbers)
{
    // The names differ in spacing and suffix on purpose. A match is made by width and height but
    // returned in the spelling of this list, so "1280 x 720" yields "1280 x  720" with its two
    // spaces.
    const std::vector<std::string> possible = {"800 x  600", "1280 x  720", "1280 x 1024",
                                               "1920 x 1080 @ 32-bit colour"};
    struct Case
    {
        const char* wanted;
        bool found;
        const char* match;
    };
    const Case cases[] = {
        {"1280 x 720", true, "1280 x  720"},
        {"1280 x  720", true, "1280 x  720"},
        {"1920 x 1080", true, "1920 x 1080 @ 32-bit colour"},
        {"1280 x 1024 @ 32-bit colour", true, "1280 x 1024"},
        {"720 x 1280", false, ""},
        {"1024 x 768", false, ""},
        {"800 x 600 @ 16-bit colour", false, ""}, // not a mode we read: only its own spelling would do
    };
    for (const Case& c : cases)
    {
        std::string match;
        EXPECT_EQ(Game::AppConfig::findMatchingVideoMode(possible, c.wanted, match), c.found) << c.wanted;
        EXPECT_EQ(match, c.match) << c.wanted;
    }

    // A wanted mode that cannot be parsed is still found if the list holds exactly the same text,
    // although the table above refuses it by its numbers.
    std::string match;
    EXPECT_TRUE(
        Game::AppConfig::findMatchingVideoMode({"800 x 600 @ 16-bit colour"}, "800 x 600 @ 16-bit colour", match));
    EXPECT_EQ(match, "800 x 600 @ 16-bit colour");
}

TEST(AppConfig, NearestVideoModeByWidth)
{
    typedef std::pair<int, int> Mode;
    struct Case
    {
        Game::VideoModeList modes;
        int width;
        Mode expected;
    };
    // Only widths are compared, and the earlier mode wins a tie: 1024 and 1536 are both 256 away
    // from 1280. If no mode is near enough, the first one is taken even when a later one is
    // closer, as with 640 before 800 for 2560.
    const Case cases[] = {
        {{{1280, 720}, {1440, 900}}, 1366, {1440, 900}},               // 74 against 86
        {{{1280, 720}, {1280, 1024}, {1440, 900}}, 1280, {1280, 720}}, // first of the equal ones
        {{{1024, 768}, {1536, 864}}, 1280, {1024, 768}},               // equal distances
        {{{640, 480}, {800, 600}}, 2560, {640, 480}},                  // none near: the first
        {{{640, 480}, {1894, 1000}}, 2560, {640, 480}},                // 666 away is not near
        {{{640, 480}, {1895, 1000}}, 2560, {1895, 1000}},              // 665 away is
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::AppConfig::findNearestVideoMode(c.modes, c.width), c.expected) << c.width;

    // An empty list has no first mode to fall back to, so the caller must pass at least one.
    EXPECT_ASSERTION(Game::AppConfig::findNearestVideoMode(Game::VideoModeList(), 1280), "!modes.empty()");
}
