// Start-up and main-loop figures of the game on the current display, side by
// side with a bare engine program that opens the same window and draws one
// mesh:
//  - the time from launching the process to the end of the first frame the
//    window shows, and the peak resident memory then, both taken from
//    outside: the program stops itself at that frame and the benchmark reads
//    the clock and the process's high-water mark; each against the goal for
//    it. The game's first frame is the intro's first: the menu's layout
//    fading in from black (nearly all of the window black, under the badges,
//    the version and the media notice); the bare program's shows its mesh;
//  - at that frame, the processor time the process used (all threads: less
//    swayed than the clock by other programs loading the machine) and the
//    shared objects loaded, and the part of the time before main (loading
//    the shared libraries);
//  - the same from the game's starts in which a key skips the intro at the
//    end of the first frame, to the first frame that draws the menu's main
//    panel (the page a returning player's menu opens on), against the same
//    starts of the bare program;
//  - what the start costs when the game is not started with the heap on
//    huge pages, as ./play starts it, and starts itself again to have it:
//    the time and processor time to the first frame of such starts against
//    the game's ordinary ones, each paired with the ordinary start just
//    before it: the median of the pairs' differences;
//  - the time to the window's making (its drawing context ready), before
//    anything is read, which shows when the window appears and nothing more;
//  - the time from a scenario's click in the menu to the end of the farm's
//    first frame (its loading animation included);
//  - the time of one idle main-loop pass on that farm with the frame limit
//    off, and the loop's own bookkeeping without the engine.
// Each figure is the median of several starts (15 unless told otherwise),
// the programs taking turns, each a fresh process. Every start is held to
// having shown its scene in the frame it is timed at: once its figures are
// taken, each program reads that frame back, and one that does not show
// what it should (the intro's panels and texts on black, the menu's sky
// and panel over the whole window, the mesh standing on black) fails the
// run, so that no side is timed for less than its work; so does a farm's
// first frame that does not fill the window in many colours. To hold the
// start to one core, run the benchmark under taskset: the programs it
// starts inherit it. All starts share one working folder and user folder
// of their own, and, but for the restarting ones, start with the heap on
// huge pages as ./play starts the game: an unmeasured start of each program
// first fills the system's file cache and makes the player's profile and the
// terrain cache, so the game's starts are those of a returning player. Run it
// from anywhere with DISPLAY set (Xvfb works); the number of starts may be
// given in ORVALEN_STARTS, and ORVALEN_START_SHOTS may name a folder where
// the unmeasured starts leave a picture of the screen at the measured frame
// (game.png, panel.png, bare.png), to see what that frame shows. Every
// line of the report goes to standard error, so that the benchmark
// library's output stays as asked (--benchmark_format=json).

#include "bench/startup/StartProbe.h"
#include "game/app/MainLoop.h"
#include "game/app/RunManager.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "platform/Desktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const int kDefaultStarts = 15;
/** The goals of the game's first frame shown (the intro's) against the
    bare program's: wall time and peak memory. */
const double kTimeGoal = 1.3;
const double kMemoryGoal = 1.2;

int startCount()
{
    const char* text = std::getenv("ORVALEN_STARTS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultStarts;
}

/// A game folder of links to the built one, with its own user folder.
std::string makeGameFolder()
{
    char pattern[] = "/tmp/orvalen-bench-XXXXXX";
    const std::string root = mkdtemp(pattern);
    const std::string data = root + "/gamedata";
    fs::create_directories(data + "/bin/linux");
    fs::create_directory(data + "/user");
    for (const fs::directory_entry& entry : fs::directory_iterator(ORVALEN_DATA_DIR))
    {
        const std::string name = entry.path().filename().string();
        if (name != "bin" && name != "user")
            fs::create_symlink(entry.path(), data + "/" + name);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(ORVALEN_BIN_DIR))
        fs::create_symlink(entry.path(), data + "/bin/linux/" + entry.path().filename().string());
    // A window, no vertical sync: the loop's own pace is measured.
    std::ofstream(data + "/user/appconfig.cfg") << "[ogre]\nfullscreen=false\nvsync=false\n";
    return root;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The differences later[i] - earlier[i] of the starts of one round each.
std::vector<double> pairedDifferences(const std::vector<double>& later, const std::vector<double>& earlier)
{
    std::vector<double> differences;
    for (std::size_t i = 0; i < later.size() && i < earlier.size(); ++i)
        differences.push_back(later[i] - earlier[i]);
    return differences;
}

/// The process's peak resident memory in kilobytes, read from outside; 0 when unknown.
long readPeakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

/// Leaves a picture of the whole screen in the file; the stopped program's window is on it.
void takeScreenShot(const std::string& file)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        execlp("import", "import", "-window", "root", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "No picture %s: ImageMagick's import is needed\n", file.c_str());
}

/// The figures of one frame over every start of one program.
struct FrameSeries
{
    std::vector<double> time; ///< seconds since the launch
    std::vector<double> processorTime;
    std::vector<double> peakMegabytes;
    std::vector<double> sharedObjects;

    void add(const StartProbe::FrameFigures& frame, double launched)
    {
        time.push_back(frame.time - launched);
        processorTime.push_back(frame.processorTime);
        peakMegabytes.push_back(static_cast<double>(frame.peakKilobytes) / 1024.0);
        sharedObjects.push_back(frame.sharedObjects);
    }
};

/** What a scene's frame must show. The farm covers the whole window in many
    colours, the bare program's mesh stands on black in a few: a frame
    drawn before the scene was there, or without its materials, fails. */
struct SceneLook
{
    double minDrawnShare;
    double maxDrawnShare;
    int minColours;
    const char* scene;

    bool isShownBy(const StartProbe::FramePicture& picture) const
    {
        return picture.drawnShare >= minDrawnShare && picture.drawnShare <= maxDrawnShare &&
               picture.colours >= minColours;
    }
};

const SceneLook kFarmLook{0.95, 1.0, 16, "the farm"};
/** The intro's first frame: the sky still black, under the badges, the
    version and the media notice with its text, drawn in their colours and
    the grey edges of the letters. */
const SceneLook kIntroLook{0.01, 0.5, 12, "the intro's panels and texts"};
/** The menu with the intro skipped: its sky over the whole window, the
    main panel on it. */
const SceneLook kPanelLook{0.95, 1.0, 16, "the menu's sky and main panel"};
const SceneLook kMeshLook{0.02, 0.5, 2, "the mesh"};

/// The figures of every start of one program, relative to its launch.
struct Starts
{
    const char* name;
    const char* program;
    const char* timedFrame;    ///< the game's second argument, which frame it times; null for the bare program
    bool hugePages;            ///< started with the heap on huge pages, as ./play starts the game
    SceneLook look;            ///< what the scene's frame, the timed one, must show
    const SceneLook* farmLook; ///< what the farm's first frame must show; null where there is no farm
    std::vector<double> beforeMain;
    FrameSeries windowMade;
    FrameSeries sceneFrame; ///< time and peak memory as taken from outside
    std::vector<double> idlePass;
    std::vector<double> drawnShare; ///< of the scene's frame
    std::vector<double> colours;    ///< of the scene's frame
    std::vector<double> farmDrawnShare;
    std::vector<double> farmColours;
    std::vector<double> clickToFarm;
};

/** Starts the program once in the folder and takes the time and the peak
    memory when it stops at its scene's frame, with a picture of the screen
    when a file is given; false when it failed or its frame did not show
    its scene. */
bool startOnce(Starts& starts, const std::string& binDir, const std::string& resultFile,
               const std::string& screenShot = std::string())
{
    std::remove(resultFile.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    const double launched = StartProbe::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(binDir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
            setenv(StartProbe::kStopVariable, "1", 1) != 0)
            _exit(126);
        // The heap on huge pages, as ./play starts the game; without it the game starts itself again.
        if (starts.hugePages)
            Desktop::askHeapOnHugePages();
        else
            unsetenv("GLIBC_TUNABLES");
        execl(starts.program, starts.program, resultFile.c_str(), starts.timedFrame, static_cast<char*>(nullptr));
        _exit(127);
    }
    double shown = 0.0;
    long peakKilobytes = 0;
    int status = 0;
    while (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status))
    {
        if (shown == 0.0)
        {
            shown = StartProbe::now();
            peakKilobytes = readPeakKilobytes(pid);
            if (!screenShot.empty())
                takeScreenShot(screenShot);
        }
        kill(pid, SIGCONT);
    }
    StartProbe::Figures figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || shown == 0.0 || peakKilobytes == 0 ||
        !figures.read(resultFile))
    {
        std::fprintf(stderr, "%s failed (status %d)\n", starts.name, status);
        return false;
    }
    if (!starts.look.isShownBy(figures.scenePicture))
    {
        std::fprintf(stderr, "%s: its timed frame shows %.1f %% of the window drawn in %d colours, not %s\n",
                     starts.name, figures.scenePicture.drawnShare * 100.0, figures.scenePicture.colours,
                     starts.look.scene);
        return false;
    }
    if (starts.farmLook && !starts.farmLook->isShownBy(figures.farmPicture))
    {
        std::fprintf(stderr, "%s: the farm's first frame shows %.1f %% of the window drawn in %d colours, not %s\n",
                     starts.name, figures.farmPicture.drawnShare * 100.0, figures.farmPicture.colours,
                     starts.farmLook->scene);
        return false;
    }
    starts.drawnShare.push_back(figures.scenePicture.drawnShare);
    starts.colours.push_back(figures.scenePicture.colours);
    starts.farmDrawnShare.push_back(figures.farmPicture.drawnShare);
    starts.farmColours.push_back(figures.farmPicture.colours);
    starts.beforeMain.push_back(figures.mainEntered - launched);
    starts.windowMade.add(figures.windowMade, launched);
    figures.sceneFrame.time = shown;
    figures.sceneFrame.peakKilobytes = peakKilobytes;
    starts.sceneFrame.add(figures.sceneFrame, launched);
    starts.idlePass.push_back(figures.idlePass);
    starts.clickToFarm.push_back(figures.clickToFarm);
    return true;
}

/// Prints one figure of both programs; with a goal, whether the game's ratio meets it.
void printRow(const std::string& what, const char* unit, double scale, const std::vector<double>& game,
              const std::vector<double>& bare, double goal = 0.0)
{
    const double ours = median(game) * scale;
    const double theirs = median(bare) * scale;
    const double ratio = ours / theirs;
    std::fprintf(stderr, "%-56s game %8.1f %s   bare %8.1f %s   %.2fx", what.c_str(), ours, unit, theirs, unit, ratio);
    if (goal > 0.0)
        std::fprintf(stderr, "   goal %.2fx: %s", goal, ratio <= goal ? "met" : "short");
    std::fprintf(stderr, "\n");
}

/// Prints the time, peak memory, processor time and shared objects at the timed frame of both.
void printFrame(const std::string& frame, const Starts& game, const Starts& bare, bool goals)
{
    printRow("Process start to " + frame, "ms", 1e3, game.sceneFrame.time, bare.sceneFrame.time,
             goals ? kTimeGoal : 0.0);
    printRow("  peak resident memory", "MB", 1.0, game.sceneFrame.peakMegabytes, bare.sceneFrame.peakMegabytes,
             goals ? kMemoryGoal : 0.0);
    printRow("  processor time", "ms", 1e3, game.sceneFrame.processorTime, bare.sceneFrame.processorTime);
    printRow("  shared objects loaded", "  ", 1.0, game.sceneFrame.sharedObjects, bare.sceneFrame.sharedObjects);
    printRow("  of the time, before main", "ms", 1e3, game.beforeMain, bare.beforeMain);
}

void measureStarts()
{
    const std::string folder = makeGameFolder();
    const std::string binDir = folder + "/gamedata/bin/linux";
    const std::string resultFile = folder + "/result.txt";
    Starts game{"the game's start",
                ORVALEN_START_GAME,
                "first",
                true,
                kIntroLook,
                &kFarmLook,
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {}};
    Starts panel{"the game's start, the intro skipped",
                 ORVALEN_START_GAME,
                 "panel",
                 true,
                 kPanelLook,
                 nullptr,
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {}};
    Starts restart{"the game's start without the heap setting",
                   ORVALEN_START_GAME,
                   "first-only",
                   false,
                   kIntroLook,
                   nullptr,
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {},
                   {}};
    Starts bare{"the bare engine program",
                ORVALEN_START_BARE,
                nullptr,
                true,
                kMeshLook,
                nullptr,
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {},
                {}};
    // One unmeasured start of each fills the system's file cache; the game's first makes the profile.
    const char* shots = std::getenv("ORVALEN_START_SHOTS");
    const std::string shotFolder = shots ? std::string(shots) + "/" : std::string();
    Starts warmGame = game;
    Starts warmPanel = panel;
    Starts warmRestart = restart;
    Starts warmBare = bare;
    bool started = startOnce(warmGame, binDir, resultFile, shots ? shotFolder + "game.png" : "") &&
                   startOnce(warmPanel, binDir, resultFile, shots ? shotFolder + "panel.png" : "") &&
                   startOnce(warmRestart, binDir, resultFile) &&
                   startOnce(warmBare, binDir, resultFile, shots ? shotFolder + "bare.png" : "");
    const int starts = startCount();
    for (int i = 0; i < starts && started; ++i)
        started = startOnce(game, binDir, resultFile) && startOnce(restart, binDir, resultFile) &&
                  startOnce(bare, binDir, resultFile) && startOnce(panel, binDir, resultFile);
    if (!started)
    {
        std::fprintf(stderr, "see %s/gamedata/user/Run.log\n", folder.c_str());
        return;
    }
    std::fprintf(stderr,
                 "Medians over %d starts each, taking turns, against the bare program's frame that shows one mesh;\n"
                 "time and peak memory taken from outside. The first frame the game shows is the intro's, the\n"
                 "menu's layout fading in from black; the goals hold that frame to the bare program's:\n",
                 starts);
    printFrame("the first frame shown (the intro's)", game, bare, true);
    std::fprintf(stderr, "With a key skipping the intro at the end of its first frame:\n");
    printFrame("the first frame with the menu's main panel", panel, bare, false);
    std::fprintf(stderr,
                 "What the timed frames showed (read back, every start checked): the intro's %.1f %% of the window "
                 "drawn in %.0f colours, the main panel's %.1f %% in %.0f, the mesh's %.1f %% in %.0f; the farm's "
                 "first frame %.1f %% in %.0f\n",
                 median(game.drawnShare) * 100.0, median(game.colours), median(panel.drawnShare) * 100.0,
                 median(panel.colours), median(bare.drawnShare) * 100.0, median(bare.colours),
                 median(game.farmDrawnShare) * 100.0, median(game.farmColours));
    // Each restarting start follows one of the game's ordinary ones at once:
    // the pair meets the same machine, and the median of the pairs'
    // differences is the restart's cost (the difference of the two medians
    // mixed starts of different moments, and once came out below zero).
    const std::vector<double> laterBy = pairedDifferences(restart.sceneFrame.time, game.sceneFrame.time);
    const std::vector<double> moreProcessor =
        pairedDifferences(restart.sceneFrame.processorTime, game.sceneFrame.processorTime);
    const auto later = std::count_if(laterBy.begin(), laterBy.end(), [](double d) { return d > 0.0; });
    std::fprintf(stderr,
                 "Started without the heap on huge pages (it starts itself again for them, as ./play spares it), "
                 "median of %zu pairs of starts: the first frame %.1f ms later (later in %ld of them), %.1f ms more "
                 "processor time (medians %.1f ms against %.1f ms; %.1f ms against %.1f ms)\n",
                 laterBy.size(), median(laterBy) * 1e3, static_cast<long>(later), median(moreProcessor) * 1e3,
                 median(restart.sceneFrame.time) * 1e3, median(game.sceneFrame.time) * 1e3,
                 median(restart.sceneFrame.processorTime) * 1e3, median(game.sceneFrame.processorTime) * 1e3);
    std::fprintf(stderr,
                 "The window made, before anything is read: game %.1f ms, bare %.1f ms after the process start\n",
                 median(game.windowMade.time) * 1e3, median(bare.windowMade.time) * 1e3);
    std::fprintf(stderr,
                 "A scenario's click in the menu to the farm's first frame (the loading animation included): "
                 "%.1f ms\n",
                 median(game.clickToFarm) * 1e3);
    std::fprintf(stderr, "Idle main-loop pass on the farm, frame limit off, 1280 x 720: median %.3f ms\n",
                 median(game.idlePass) * 1e3);
    fs::remove_all(folder);
}

/// The pass with nothing to do but the frame timer: the loop's own cost.
class IdleSteps : public Game::MainLoopSteps
{
public:
    IdleSteps() { mRuns.setMinFrameTime(0.0f); }

    bool isQuitRequested() const override { return false; }
    bool isDeviceLost() const override { return false; }
    bool takeClipCursorRequest() override { return false; }
    bool hasInputFocus() const override { return false; }
    void clipCursor() override {}
    void pumpMessages() override {}
    void idle() override {}
    float waitForFrame() override
    {
        mRuns.waitForFrame();
        return mRuns.getFrameTime();
    }
    float filterFrameTime(float dt) override { return mReplay.filterFrameTime(dt); }
    void captureInput() override {}
    void updateRun(float dt) override { benchmark::DoNotOptimize(dt); }
    void updateSound(float dt) override { benchmark::DoNotOptimize(dt); }
    void updateFaders(float dt) override { benchmark::DoNotOptimize(dt); }
    void updateOcclusion(float dt) override { benchmark::DoNotOptimize(dt); }
    void updateAnimables(float dt) override { mHub.updateAnimables(dt); }
    void firePreFrame(float dt) override { mHub.firePreFrame(dt); }
    void renderFrame() override {}
    void firePostFrame(float dt) override { mHub.firePostFrame(dt); }

private:
    Game::RunManager mRuns;
    Game::GameplayHub mHub;
    Game::Input mInput;
    Game::ReplayManager mReplay{mInput, ""};
};

void BM_MainLoopPassWithoutEngine(benchmark::State& state)
{
    IdleSteps steps;
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::runMainLoopPass(steps));
}
BENCHMARK(BM_MainLoopPassWithoutEngine);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY"))
        measureStarts();
    else
        std::fprintf(stderr, "No display: the start-up and the pass on the engine are not measured.\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
