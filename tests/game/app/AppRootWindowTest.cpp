// Starts the built game as a player would, on a display, and checks how it
// starts, runs and ends.

#include "game/app/AppRoot.h"
#include "game/app/Run.h"
#include "game/core/Animable.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/present/Occlusion.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/XDisplayTools.h"

#include <OgreCamera.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using OrvalenTest::contains;
using OrvalenTest::failureText;
using OrvalenTest::GameFolder;
using OrvalenTest::GameProcess;
using OrvalenTest::readFile;

const int kStartSeconds = 90; ///< a sanitised build on a software renderer starts slowly
const int kEndSeconds = 60;
/// The game run's menu and the quick run's farm both end their set-up with it.
const char* const kRunStartedLine = "Entering loop...";

/** The test's own connection to the display: finds the game's window, moves
    and ends it as a window manager or another program would. */
class DisplayClient : public OrvalenTest::PlayDisplay
{
public:
    /// The game's window once it is shown, or 0 when the game ended first
    /// or took too long.
    Window waitForGameWindow(GameProcess& game, const std::string& runLog)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
        while (game.running() && std::chrono::steady_clock::now() < deadline)
        {
            const std::vector<Window> windows = gameWindows();
            if (windows.size() > 1)
                ADD_FAILURE() << "more than one game window on the display";
            if (windows.size() == 1 && contains(readFile(runLog), kRunStartedLine))
                return windows[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    /// The number of values of the window's "_NET_WM_ICON" property: 0 without an icon.
    unsigned long iconValues(Window window)
    {
        const Atom icon = XInternAtom(display(), "_NET_WM_ICON", False);
        Atom type = 0;
        int format = 0;
        unsigned long values = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display(), window, icon, 0, 1 << 16, False, AnyPropertyType, &type, &format, &values,
                               &after, &data) != Success)
            return 0;
        if (data)
            XFree(data);
        return values;
    }

    void size(Window window, int& width, int& height)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display(), window, &attributes);
        width = attributes.width;
        height = attributes.height;
    }

    /// A small window of the test's own, shown at (x, y), with the keyboard focus.
    Window makeFocusedWindow(int x, int y)
    {
        const Window window = OrvalenTest::makePlainWindow(display(), DefaultRootWindow(display()), x, y, 50, 50);
        focus(window);
        return window;
    }
    void focus(Window window)
    {
        XSetInputFocus(display(), window, RevertToPointerRoot, CurrentTime);
        XSync(display(), False);
    }
    void move(Window window, int x, int y)
    {
        XMoveWindow(display(), window, x, y);
        XSync(display(), False);
    }
    void warpPointer(int x, int y) { OrvalenTest::warpPointer(display(), x, y); }
    std::pair<int, int> pointer() { return OrvalenTest::pointerPosition(display()); }
    /// The pointer once it is where the test wants it, or where it is after
    /// the seconds: a loaded machine can keep the game a while from its next frame.
    template <typename Wanted>
    std::pair<int, int> pointerOnce(Wanted wanted, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::pair<int, int> at = pointer();
        while (!wanted(at) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            at = pointer();
        }
        return at;
    }

    /// Ends the connection of the program that made the window, as xkill does.
    void kill(Window window)
    {
        XKillClient(display(), window);
        XSync(display(), False);
    }

    /// Destroys the window as another program could, without asking its owner.
    void destroy(Window window)
    {
        XDestroyWindow(display(), window);
        XSync(display(), False);
    }
};

/// The shared objects an ELF file names as needed, from its dynamic section.
std::vector<std::string> neededLibraries(const std::string& path)
{
    const std::string image = readFile(path);
    std::vector<std::string> needed;
    if (image.size() < sizeof(Elf64_Ehdr) || image.compare(0, SELFMAG, ELFMAG) != 0)
        return needed;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof(header));
    const auto section = [&image, &header](std::size_t index) {
        Elf64_Shdr entry{};
        const std::size_t at = header.e_shoff + index * header.e_shentsize;
        if (index < header.e_shnum && at + sizeof(entry) <= image.size())
            std::memcpy(&entry, image.data() + at, sizeof(entry));
        return entry;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i)
    {
        const Elf64_Shdr dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        const Elf64_Shdr strings = section(dynamic.sh_link);
        for (std::size_t at = dynamic.sh_offset;
             at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size && at + sizeof(Elf64_Dyn) <= image.size();
             at += sizeof(Elf64_Dyn))
        {
            Elf64_Dyn entry;
            std::memcpy(&entry, image.data() + at, sizeof(entry));
            if (entry.d_tag == DT_NEEDED && strings.sh_offset + entry.d_un.d_val < image.size())
                needed.push_back(image.c_str() + strings.sh_offset + entry.d_un.d_val);
        }
    }
    return needed;
}

// Each shared object the loader opens before main delays the window: those
// that only a later request needs are loaded by that request, and the small
// libraries the game alone uses are linked into it.
TEST(GameStart, TheExecutableLoadsFewSharedObjectsBeforeMain)
{
    const std::vector<std::string> needed = neededLibraries(OrvalenTest::binDir() + "/orvalen");
    ASSERT_FALSE(needed.empty()) << "no dynamic section read";
    const auto names = [&needed](const std::string& stem) {
        return std::any_of(needed.begin(), needed.end(),
                           [&stem](const std::string& library) { return library.compare(0, stem.size(), stem) == 0; });
    };
    EXPECT_TRUE(names("libOgreMain.so")) << "the engine is loaded with the program";
    const char* const onDemand[] = {"libopenal.so", "libsndfile.so", "libcurl"};
    for (const char* stem : onDemand)
        EXPECT_FALSE(names(stem)) << stem << " is loaded before main instead of on demand";
    const char* const linkedIn[] = {"libboost_", "libtinyxml.so", "libsqlite3.so", "libOIS"};
    for (const char* stem : linkedIn)
        EXPECT_FALSE(names(stem)) << stem << " is a shared object instead of linked in";
}

// Every start that opens a window is in this one test, one after the other,
// so that the test always knows which window is the game's.
TEST(GameStart, OpensItsWindowAndEndsWhenClosedOrRefused)
{
    DisplayClient display;
    ASSERT_TRUE(display.ok()) << "no display";

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* appConfig; ///< user settings file, or null for none
        int width;
        int height;
        const char* logLine;
    };
    const Case cases[] = {
        {"defaults",
         {},
         nullptr,
         1280,
         720,
         "[report] class Game::SessionMainMenu: Main menu complete. Entering loop..."},
        {"a 4:3 window",
         {"game"},
         "[ogre]\nfullscreen=false\nscreen_width=1024\nscreen_height=768\n",
         1024,
         576,
         "Active language: EN-UK"},
        {"the quick run",
         {"quick"},
         "[user]\nlanguage=DE\n",
         1280,
         720,
         "Quick run on profile database \"profiles.db\""},
        {"a window of no width",
         {},
         "[ogre]\nfullscreen=false\nscreen_width=0\n",
         1280,
         720,
         "[warning] class Game::AppConfig: Screen size too small, using 1280 x 720: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("start");
        if (c.appConfig)
            folder.writeUserFile("appconfig.cfg", c.appConfig);
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, c.args);

        const Window window = display.waitForGameWindow(game, runLog);
        ASSERT_NE(window, 0u) << failureText(game, runLog);
        int width = 0;
        int height = 0;
        display.size(window, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // What only a later request needs is not loaded to start: the HTTP
        // library comes with the first report or post.
        const std::string maps = readFile("/proc/" + std::to_string(game.pid()) + "/maps");
        ASSERT_FALSE(maps.empty());
        for (const char* library : {"libcurl", "libOgreBites", "libSDL2"})
            EXPECT_FALSE(contains(maps, library)) << library;
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a few passes of the loop
        display.close(window);
        EXPECT_EQ(game.waitForExit(kEndSeconds), 0) << failureText(game, runLog);

        const std::string log = readFile(runLog);
        EXPECT_TRUE(std::regex_search(log, std::regex("^\"Orvalen\" build: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} "
                                                      "[0-9]{2}:[0-9]{2}:[0-9]{2} revision: [0-9]+\n")))
            << log;
        EXPECT_TRUE(contains(log, "] [system] Log: User path: ../../user/\n")) << log;
        EXPECT_TRUE(contains(log, c.logLine)) << log;
        EXPECT_TRUE(fs::exists(folder.userFile("Ogre.log")));
        // Nothing is saved on the way out.
        if (c.appConfig)
        {
            EXPECT_EQ(readFile(folder.userFile("appconfig.cfg")), c.appConfig);
        }
        else
        {
            EXPECT_FALSE(fs::exists(folder.userFile("appconfig.cfg")));
        }
    }

    // Starts refused once the window exists end on their own (a command line the game
    // cannot follow ends it before: GameCommandLine).
    struct Refusal
    {
        const char* what;
        std::vector<std::string> args;
        const char* hiddenFile; ///< data file taken away, or null
        const char* message;    ///< told on standard error and in Run.log
    };
    const Refusal refusals[] = {
        {"no user interface file",
         {},
         "scripts/ui/ui.xml",
         "Failed to load user interface!\n../../scripts/ui/ui.xml: "},
    };
    for (const Refusal& c : refusals)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("refused");
        if (c.hiddenFile)
            folder.hideDataFile(c.hiddenFile);
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, c.args);
        EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << failureText(game, runLog);
        EXPECT_TRUE(contains(game.err(), c.message)) << failureText(game, runLog);
        EXPECT_TRUE(contains(readFile(runLog), c.message)) << failureText(game, runLog);
    }
}

TEST(GameStart, WindowDestroyedByAnotherProgramEndsTheGameAsAClose)
{
    DisplayClient display;
    ASSERT_TRUE(display.ok()) << "no display";
    struct Case
    {
        const char* what;
        void (DisplayClient::*end)(Window);
        const char* logLine;
    };
    const Case cases[] = {
        {"the window destroyed", &DisplayClient::destroy, "] [warning] Desktop: X error: Bad"},
        {"the window's connection killed", &DisplayClient::kill,
         "] [system] Desktop: X error: the connection to the display was lost\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("destroyed");
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, {});
        const Window window = display.waitForGameWindow(game, runLog);
        ASSERT_NE(window, 0u) << failureText(game, runLog);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a few passes of the loop

        (display.*c.end)(window);
        EXPECT_EQ(game.waitForExit(kEndSeconds), 0) << failureText(game, runLog);
        const std::string log = readFile(runLog);
        EXPECT_TRUE(contains(log, c.logLine)) << log;
        EXPECT_FALSE(contains(game.err(), "X Error of failed request")) << game.err();
        EXPECT_FALSE(contains(game.err(), "X connection to")) << game.err();
    }
}

TEST(GameStart, CursorIsHeldOnlyWhileTheGameWindowHasTheFocus)
{
    DisplayClient display;
    ASSERT_TRUE(display.ok()) << "no display";
    const Window other = display.makeFocusedWindow(0, 950);
    GameFolder folder("focus");
    folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\n");
    const std::string runLog = folder.userFile("Run.log");
    GameProcess game(folder, {});
    const Window window = display.waitForGameWindow(game, runLog);
    ASSERT_NE(window, 0u) << failureText(game, runLog);
    const auto someFrames = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };

    // The input devices put the pointer into the window as they start; the
    // player then takes it out while another window has the focus. Neither
    // the frames nor moving the game window bring it back.
    someFrames();
    const std::pair<int, int> outside(640, 1000);
    display.warpPointer(outside.first, outside.second);
    someFrames();
    EXPECT_EQ(display.pointer(), outside);
    display.move(window, 0, 100);
    someFrames();
    EXPECT_EQ(display.pointer(), outside);

    // With the focus the game holds the pointer in its window.
    display.focus(window);
    const std::pair<int, int> held = display.pointerOnce(
        [](const std::pair<int, int>& at) { return at.second >= 100 && at.second < 820; }, kEndSeconds);
    EXPECT_GE(held.second, 100);
    EXPECT_LT(held.second, 820);

    display.focus(other);
    display.close(window);
    EXPECT_EQ(game.waitForExit(kEndSeconds), 0) << failureText(game, runLog);
}

TEST(GameStart, BadStartUpEndsWithExitCodeOneAndSaysWhy)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* appConfig;   ///< user settings file, or null for none
        const char* buildConfig; ///< build settings file in place of the bundled one, or null
        const char* hiddenFile;  ///< data file taken away, or null
        std::vector<std::string> env;
        const char* message; ///< told on standard error
        bool logged;         ///< also in Run.log; not when the log could not be made
    };
    const Case cases[] = {
        {"malformed user settings",
         {},
         "[ogre]\nscreen_width=wide\n",
         nullptr,
         nullptr,
         {},
         "../../user/appconfig.cfg: ",
         true},
        {"unknown user setting", {}, "ogre.antialias=2\n", nullptr, nullptr, {}, "../../user/appconfig.cfg: ", true},
        {"unknown build setting", {}, nullptr, "build.colour=red\n", nullptr, {}, "build.cfg: ", true},
        {"no language file",
         {},
         nullptr,
         nullptr,
         "scripts/game/language.tmx",
         {},
         "Failed to load: ../../scripts/game/language.tmx",
         true},
        {"no engine plug-in list",
         {},
         nullptr,
         nullptr,
         "bin/linux/OgrePlugins.cfg",
         {},
         "Unknown render system!\nRender systems loaded from OgrePlugins.cfg: none",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("bad");
        if (c.appConfig)
            folder.writeUserFile("appconfig.cfg", c.appConfig);
        if (c.buildConfig)
        {
            folder.hideDataFile("bin/linux/build.cfg");
            std::ofstream((folder.binDir() + "/build.cfg").c_str()) << c.buildConfig;
        }
        if (c.hiddenFile)
            folder.hideDataFile(c.hiddenFile);
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, c.args, c.env);
        EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << failureText(game, runLog);
        EXPECT_TRUE(contains(game.err(), c.message)) << failureText(game, runLog);
        if (c.logged)
        {
            EXPECT_TRUE(contains(readFile(runLog), c.message)) << failureText(game, runLog);
        }
    }
}

TEST(GameStart, DamagedInstallIsRefusedNamingTheFile)
{
    struct Case
    {
        const char* what;
        const char* file;      ///< file of the game folder replaced, relative to its data folder
        const char* text;      ///< its new text, or null for a folder in its place
        const char* appConfig; ///< user settings file, or null for none
        const char* message;   ///< told on standard error and in Run.log
    };
    const Case cases[] = {
        // The engine's reader never came back from a folder.
        {"plug-in list a folder", "bin/linux/OgrePlugins.cfg", nullptr, nullptr,
         "OgrePlugins.cfg: is a directory, not a file"},
        {"plug-in list naming a missing library", "bin/linux/OgrePlugins.cfg",
         "PluginFolder=/nonexistent\nPlugin=RenderSystem_GL\n", nullptr,
         "OgrePlugins.cfg: Could not load dynamic library /nonexistent/RenderSystem_GL"},
        {"build settings a folder", "bin/linux/build.cfg", nullptr, nullptr, "build.cfg: is a directory, not a file"},
        {"unknown build system", "bin/linux/build.cfg", "build.os=beos\n", nullptr,
         "build.cfg: build.os must be windows, macosx or linux, is \"beos\""},
        {"language file a folder", "scripts/game/language.tmx", nullptr, nullptr,
         "Failed to load: ../../scripts/game/language.tmx (is a directory, not a file)"},
        {"language the file lacks", nullptr, nullptr, "[user]\nlanguage=XX\n",
         "Unknown language code: XX (user.language of ../../user/appconfig.cfg; "
         "../../scripts/game/language.tmx holds: DE EN-UK"},
        {"activities a folder", "scripts/game/activities.xml", nullptr, nullptr,
         "Failed to load activities! (../../scripts/game/activities.xml: is a directory, not a file)"},
        {"activities without records", "scripts/game/activities.xml", "<activities/>", nullptr,
         "Failed to load activities! (../../scripts/game/activities.xml: no activity in the file)"},
        {"rule workbook nested too deep", "scripts/game/rule_tables.xml",
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
         "<a>",
         nullptr,
         "Failed to load rule tables! (../../scripts/game/rule_tables.xml: elements nested deeper than 256 levels"},
        {"empty resource list", "bin/linux/Resources.cfg", "", nullptr,
         "Resources.cfg: no resource location in the sections System, General, Fonts or OneLevelDepth"},
        {"user interface a folder", "scripts/ui/ui.xml", nullptr, nullptr,
         "Failed to load user interface!\n../../scripts/ui/ui.xml: is a directory, not a file"},
        // Material scripts that refer to programs are read after the first
        // frame: a fault in one still ends the game, naming the script.
        {"figure materials the engine can't take", "models/characters/characters.material",
         "$x\nmaterial Broken\n{\n    technique\n    {\n        pass\n        {\n"
         "            vertex_program_ref Figure/MainVP\n            {\n            }\n        }\n    }\n}\n",
         nullptr, "An engine script can't be used: characters.material: a variable at line 1"},
        {"profile database not a database", "user/profiles.db", "Ann's farm, written down by hand\n", nullptr,
         "The profiles in ../../user/profiles.db can't be read: the file is damaged (file is not a database). Move "
         "the file away to start with new profiles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("damaged");
        if (c.file)
        {
            folder.hideDataFile(c.file);
            const std::string path = folder.root() + "/gamedata/" + c.file;
            if (c.text)
                std::ofstream(path.c_str()) << c.text;
            else
                fs::create_directory(path);
        }
        if (c.appConfig)
            folder.writeUserFile("appconfig.cfg", c.appConfig);
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, {});
        EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << failureText(game, runLog);
        EXPECT_TRUE(contains(game.err(), c.message)) << failureText(game, runLog);
        EXPECT_TRUE(contains(readFile(runLog), c.message)) << failureText(game, runLog);
        // A refused file is no crash: the player reads what was refused and why, and that the game stopped.
        EXPECT_FALSE(contains(game.err(), "crash")) << game.err();
        EXPECT_TRUE(contains(game.err(), "The game had to stop.")) << game.err();
    }
}

TEST(GameStart, AUserFolderThatCannotBeMadeEndsWithExitCodeOne)
{
    GameFolder folder("nouser", false);
    // A file where the per-user data folder's parent should be.
    const std::string blocker = folder.root() + "/blocker";
    std::ofstream(blocker.c_str()) << "not a folder\n";
    GameProcess game(folder, {}, {"XDG_DATA_HOME=" + blocker});
    EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << game.err();
    EXPECT_TRUE(contains(game.err(), "Failed to create user directory! " + blocker + " (Not a directory)"))
        << game.err();
}

TEST(GameStart, WithoutALocalUserFolderUsesThePerUserDataFolder)
{
    GameFolder folder("xdg", false);
    const std::string userDir = folder.root() + "/xdg/Orvalen/";
    // Without a display the start ends once the folders and the logs are there.
    GameProcess game(folder, {}, {"DISPLAY="});
    EXPECT_EQ(game.waitForExit(kStartSeconds), 1);

    EXPECT_FALSE(fs::exists(folder.userDir()));
    EXPECT_TRUE(fs::exists(userDir + "Run.log")) << game.err();
    EXPECT_TRUE(fs::exists(userDir + "Ogre.log")) << game.err();
}

TEST(GameStart, AnErrorThatEndsTheGameIsReportedWithTheLogs)
{
    OrvalenTest::LoopbackHttpServer server(
        [](const OrvalenTest::HttpRequest&) { return OrvalenTest::LoopbackHttpServer::reply("ok"); });
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* appConfig;
        const char* logged; ///< in the run log that was sent
        const char* told;   ///< told to the player after the report went out
    };
    const Case cases[] = {
        {"an uncaught error",
         {},
         "[ogre]\nscreen_width=wide\n",
         "../../user/appconfig.cfg: ",
         "The game had to stop. A report with its logs has been sent to the developers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t before = server.requests().size();
        GameFolder folder("report");
        if (c.appConfig)
            folder.writeUserFile("appconfig.cfg", c.appConfig);
        const std::string runLog = folder.userFile("Run.log");
        GameProcess game(folder, c.args, {"ORVALEN_SERVICE_HOST=" + server.url()});
        EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << failureText(game, runLog);

        ASSERT_EQ(server.requests().size(), before + 1) << failureText(game, runLog);
        const OrvalenTest::HttpRequest request = server.requests().back();
        EXPECT_EQ(request.path, "/devel/assertmsg");
        const std::vector<OrvalenTest::FormPart> parts = OrvalenTest::parseMultipartForm(request);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0].name, "revision");
        EXPECT_TRUE(std::regex_match(parts[0].content, std::regex("[0-9]+")));
        EXPECT_EQ(parts[1].name, "runlog");
        EXPECT_TRUE(contains(parts[1].content, c.logged)) << parts[1].content;
        EXPECT_EQ(parts[2].name, "ogrelog");
        // The engine's log as it stood when the report left; its shutdown follows.
        EXPECT_TRUE(contains(parts[2].content, "*-*-* OGRE Initialising")) << parts[2].content;
        EXPECT_EQ(readFile(folder.userFile("Ogre.log")).compare(0, parts[2].content.size(), parts[2].content), 0);
        EXPECT_TRUE(contains(game.err(), c.told)) << game.err();
    }
}

TEST(GameStart, TheQuickRunPlaysAReplayAndEndsWithIt)
{
    struct Case
    {
        const char* what;
        const char* replay; ///< the file "replays/spring", or null for none
        int exitCode;
        const char* logLine;
    };
    const Case cases[] = {
        // Two frames, a key pressed in the first.
        {"a replay", "22 serialization::archive 18 0 0 -1 0 0 3 0 0 0 0 0.03 1 30 0 0.03\n", 0,
         "[report] class Game::SessionPlayState: Replay finished."},
        {"a replay without records", "22 serialization::archive 18 0 0 -1 0 0 0 0\n", 0,
         "[report] class Game::SessionPlayState: Replay finished."},
        {"no replay file", nullptr, 1, "Error occurred while loading replay: ../../user/replays/spring"},
        {"a broken replay file", "22 serialization::archive 18 0 0 -1 0 0 3 0 0 0", 1,
         "Error occurred while loading replay: ../../user/replays/spring"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder("replay");
        fs::create_directory(folder.userFile("replays"));
        if (c.replay)
            folder.writeUserFile("replays/spring", c.replay);
        const std::string runLog = folder.userFile("Run.log");
        const std::string temporary = folder.root() + "/tmp";
        fs::create_directory(temporary);
        // A playback killed before left its database copy.
        const std::string stale =
            temporary + "/orvalen-replay-" + std::to_string(OrvalenTest::endedProcessId()) + "-5eed";
        fs::create_directory(stale);
        std::ofstream((stale + "/farm.db").c_str()) << "a copy";
        GameProcess game(folder, {"quick", "farm.db", "spring"}, {"TMPDIR=" + temporary});
        EXPECT_EQ(game.waitForExit(kStartSeconds), c.exitCode) << failureText(game, runLog);
        EXPECT_TRUE(contains(readFile(runLog), c.logLine)) << failureText(game, runLog);
        // Without a stored database the replay played on a new one of its
        // own, which went with the run, however it ended; the killed one's
        // went at the start.
        EXPECT_FALSE(fs::exists(folder.userFile("replays/spring-farm.db")));
        EXPECT_TRUE(fs::is_empty(temporary));
        EXPECT_TRUE(contains(readFile(runLog), "Removed the database copy of an ended playback: " + stale))
            << failureText(game, runLog);
    }
}

/** A run that notes what each pass of the loop does on the real services
    and ends the game after a few passes. */
class PassCountingRun : public Game::Run, public Game::PreFrameListener, public Game::PostFrameListener
{
public:
    static constexpr std::size_t kPasses = 5;

    PassCountingRun() : Run("counting", ""), mAnimable(*this) {}

    void start() override
    {
        framesBeforeStart = Ogre::Root::getSingleton().getNextFrameNumber();
        viewportAtStart = Game::AppRoot::single().getViewport();
        Game::GameplayHub& hub = Game::AppRoot::single().getGameplayHub();
        hub.addAnimable(&mAnimable);
        hub.addPreFrameListener(this);
        hub.addPostFrameListener(this);
        hub.setTimeScale(3.0f);
    }
    void update(float dt) override
    {
        runDts.push_back(dt);
        journal.push_back("run");
        if (runDts.size() == kPasses)
            Game::AppRoot::single().quit();
    }
    void onPreFrame(float) override { journal.push_back("pre"); }
    void onPostFrame(float) override { journal.push_back("post"); }
    std::vector<std::string> getLayoutsToReadAhead() const override
    {
        return {"ui/interface/gallery", "ui/interface/nowhere"};
    }

    unsigned long framesBeforeStart = 0;       ///< frames the engine drew before the run started
    Ogre::Viewport* viewportAtStart = nullptr; ///< the window's viewport when the run started
    std::vector<float> runDts;
    std::vector<float> animableDts;
    std::vector<std::string> journal;

private:
    struct Probe : Game::Animable
    {
        explicit Probe(PassCountingRun& run) : mRun(run) {}
        void update(float dt) override
        {
            mRun.animableDts.push_back(dt);
            mRun.journal.push_back("animable");
        }
        PassCountingRun& mRun;
    };
    Probe mAnimable;
};

TEST(GameLoop, InitSetsTheFrameLimitAndTheLoopRunsEachPassOnTheRealServices)
{
    // The GL driver stays loaded after the engine goes, so that what it
    // keeps is not taken for leaks of ours.
    ASSERT_NE(dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE), nullptr);
    GameFolder folder("loop");
    folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\n[user]\nfps_limit=20\n");
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.binDir());
    {
        Game::AppRoot root(folder.userDir() + "/", "../../");
        PassCountingRun* run = new PassCountingRun();
        root.getRunManager().addRun(run);
        root.init("counting");
        EXPECT_FLOAT_EQ(root.getRunManager().getMinFrameTime(), 1.0f / 20.0f);
        // The run's layouts were read while the window came up; one that can't be read is left to its build.
        std::map<std::string, VelGui::LayoutDesc> read = root.takeLayoutsReadAhead();
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read.begin()->first, root.getDataPath("ui/interface/gallery.ui"));
        EXPECT_FALSE(read.begin()->second.panes.empty());
        EXPECT_TRUE(root.takeLayoutsReadAhead().empty()) << "handed over once";
        // So were the animations of the same names.
        std::map<std::string, std::unique_ptr<VelGui::LayoutAnimation>> animations = root.takeAnimationsReadAhead();
        ASSERT_EQ(animations.size(), 1u);
        EXPECT_EQ(animations.begin()->first, root.getDataPath("ui/interface/gallery.uia"));
        EXPECT_NE(animations.begin()->second->findType(VelGui::LayoutAnimation::kSrtType), nullptr);
        EXPECT_TRUE(root.takeAnimationsReadAhead().empty()) << "handed over once";
        // No frame is drawn before the run builds on the root's scene (the
        // display painted the window black): the loop draws the run's first frame.
        EXPECT_EQ(run->framesBeforeStart, 0u);
        ASSERT_NE(run->viewportAtStart, nullptr);
        EXPECT_EQ(run->viewportAtStart, root.getViewport());
        EXPECT_EQ(run->viewportAtStart->getCamera()->getSceneManager(), root.getSceneManager());

        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(root.run(), 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        // The first pass follows the long start-up at once; each later one waits out 1/20 s.
        EXPECT_GE(seconds, static_cast<double>(PassCountingRun::kPasses - 1) * 0.05 - 0.002);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < PassCountingRun::kPasses; ++i)
            expected.insert(expected.end(), {"run", "animable", "pre", "post"});
        EXPECT_EQ(run->journal, expected);
        ASSERT_EQ(run->animableDts.size(), run->runDts.size());
        for (std::size_t i = 0; i < run->runDts.size(); ++i)
        {
            EXPECT_GT(run->runDts[i], 0.0f);
            EXPECT_LE(run->runDts[i], 0.1f);
            EXPECT_FLOAT_EQ(run->animableDts[i], run->runDts[i] * 3.0f);
        }
        EXPECT_FLOAT_EQ(run->runDts.back(), root.getRunManager().getFrameTime());
        root.getGameplayHub().clearAll();
    }
    fs::current_path(workingFolder);
}

TEST(GameLoop, TearingTheSceneDownForgetsTheOcclusionCamera)
{
    ASSERT_NE(dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE), nullptr);
    GameFolder folder("scene");
    folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\n");
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.binDir());
    {
        Game::AppRoot root(folder.userDir() + "/", "../../");
        root.getRunManager().addRun(new PassCountingRun());
        root.init("counting");
        Game::OcclusionManager& occlusion = root.getOcclusionManager();
        occlusion.setCamera(root.getViewport()->getCamera());
        root.destroyScene();
        EXPECT_EQ(occlusion.getCamera(), nullptr);
        // Every pass updates the occlusion manager, which must not reach the old camera.
        EXPECT_EQ(root.run(), 0);
        root.getGameplayHub().clearAll();
    }
    fs::current_path(workingFolder);
}

/// A counting run whose first frame is the interface's alone, as the menu's is.
class InterfaceFirstRun : public PassCountingRun
{
public:
    bool isFirstFrameInterfaceOnly() const override { return true; }
};

TEST(GameLoop, AnInterfaceFirstFrameLeavesTheFarmsDesignForLaterButNothingFindsItMissing)
{
    ASSERT_NE(dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE), nullptr);
    // Whether the farm's design is asked for before the first frame (read
    // then at once) or after the loop ran (read on its thread meanwhile).
    for (const bool askedBeforeTheFirstFrame : {true, false})
    {
        SCOPED_TRACE(askedBeforeTheFirstFrame ? "asked before the first frame" : "asked after the loop");
        GameFolder folder("farmdesign");
        folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\n");
        const fs::path workingFolder = fs::current_path();
        fs::current_path(folder.binDir());
        {
            Game::AppRoot root(folder.userDir() + "/", "../../");
            root.getRunManager().addRun(new InterfaceFirstRun());
            root.init("counting");
            const Game::GameDesignData& design = Game::GameDesignData::single();
            // The menu's lists are there for the first frame; what only a farm reads is not.
            EXPECT_FALSE(design.getScenarios().empty());
            EXPECT_FALSE(design.getCountries().empty());
            EXPECT_TRUE(design.getActivityTypes().empty());
            EXPECT_TRUE(design.getParkTemplates().empty());
            if (askedBeforeTheFirstFrame)
                root.awaitFarmDesign();
            EXPECT_EQ(root.run(), 0);
            root.awaitFarmDesign();
            EXPECT_FALSE(design.getActivityTypes().empty());
            EXPECT_FALSE(design.getParkTemplates().empty());
            EXPECT_NO_THROW(Game::GameDesignData::single().getRuleTables().getSkillImpact(1));
            // Read once: asking again changes nothing.
            const std::size_t activities = design.getActivityTypes().size();
            root.awaitFarmDesign();
            EXPECT_EQ(design.getActivityTypes().size(), activities);
            root.getGameplayHub().clearAll();
        }
        fs::current_path(workingFolder);
    }
}

TEST(GameStart, TheMenuWritesThePlayersRowRemovesKilledPlaybacksCopiesAndSetsTheIconOnceItShows)
{
    DisplayClient display;
    ASSERT_TRUE(display.ok()) << "no display";
    GameFolder folder("menurow");
    const std::string db = folder.userFile("profiles.db");
    ProfileTest::runSql(db, readFile(ProfileTest::schemaPath()));
    ProfileTest::runSql(db, "INSERT INTO profiles (name, id_scenario, last_session) VALUES ('Ann', 1, 1);");
    const std::string temporary = folder.root() + "/tmp";
    fs::create_directory(temporary);
    const std::string stale = temporary + "/orvalen-replay-" + std::to_string(OrvalenTest::endedProcessId()) + "-5eed";
    fs::create_directory(stale);
    const std::string runLog = folder.userFile("Run.log");
    GameProcess game(folder, {}, {"TMPDIR=" + temporary});

    const Window window = display.waitForGameWindow(game, runLog);
    ASSERT_NE(window, 0u) << failureText(game, runLog);
    // The icon waits for the first frame too: two sizes of it, each its width, height and pixels.
    // The first frame comes when the machine lets it: the icon is awaited, not timed.
    const unsigned long kIconValues = 2u + 48u * 48u + 2u + 16u * 16u;
    for (int pass = 0; pass < 200 && display.iconValues(window) != kIconValues; ++pass)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(display.iconValues(window), kIconValues);
    display.close(window);
    EXPECT_EQ(game.waitForExit(kEndSeconds), 0) << failureText(game, runLog);
    // Both wait for the menu's first frame, and neither is forgotten.
    EXPECT_EQ(ProfileTest::queryRows(db, "SELECT name, last_session > 1 FROM profiles"),
              std::vector<std::string>({"Ann|1"}));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(contains(readFile(runLog), "Removed the database copy of an ended playback: " + stale))
        << failureText(game, runLog);
}

TEST(GameStart, ASavedFarmThatDoesNotLoadIsDroppedAndTheScenarioStartsAfresh)
{
    DisplayClient display;
    ASSERT_TRUE(display.ok()) << "no display";
    GameFolder folder("badsave");
    const std::string db = folder.userFile("profiles.db");
    ProfileTest::runSql(db, readFile(ProfileTest::schemaPath()));
    ProfileTest::runSql(db, "INSERT INTO profiles (name, id_scenario, last_session) VALUES ('Ann', 1, 1);"
                            "INSERT INTO progress (id_profile, id_scenario, serialized) "
                            "VALUES (1, 1, '22 serialization::archive 18 0 0 7');");
    const std::string runLog = folder.userFile("Run.log");
    GameProcess game(folder, {"quick"});

    const Window window = display.waitForGameWindow(game, runLog);
    ASSERT_NE(window, 0u) << failureText(game, runLog);
    display.close(window);
    EXPECT_EQ(game.waitForExit(kEndSeconds), 0) << failureText(game, runLog);
    const std::string log = readFile(runLog);
    EXPECT_TRUE(contains(log, "[warning] class Game::SessionPlayState: The saved farm of scenario 1 can't be "
                              "loaded; the scenario starts afresh: "))
        << log;
    EXPECT_EQ(ProfileTest::queryRows(db, "SELECT id_scenario, serialized IS NULL FROM progress WHERE id_profile=1"),
              std::vector<std::string>({"1|1"}));
}

} // namespace
