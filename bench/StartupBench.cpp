// Start-up and main-loop figures of the game on the current display, side by
// side with a bare engine program that opens the same window:
//  - the time from process start to the end of the first rendered frame,
//    and the part of it before main (loading the shared libraries);
//  - the processor time the process used until then, all threads: less
//    swayed than the clock by other programs loading the machine;
//  - the peak resident memory and the shared objects loaded at that frame;
//  - the same figures at the end of the main loop's first frame, the first
//    that shows the farm the game starts into, held against the bare
//    program's only frame;
//  - the time of one idle main-loop pass on that farm with the frame limit
//    off, and the loop's own bookkeeping without the engine.
// Each figure is the median of several starts, the game's and the bare
// program's taking turns, each a fresh process. All starts share one working
// folder and user folder of their own: an unmeasured start of each program
// first fills the system's file cache and makes the player's profile and the
// terrain cache, so the game's starts are those of a returning player. Run it
// from anywhere with DISPLAY set (Xvfb works); the number of starts may be
// given in ORVALEN_STARTS.

#include "bench/startup/StartProbe.h"
#include "game/app/MainLoop.h"
#include "game/app/RunManager.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const int kDefaultStarts = 9;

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

/// The figures of every start of one program, relative to its launch.
struct Starts
{
    const char* name;
    const char* program;
    std::vector<double> beforeMain;
    FrameSeries firstFrame;
    FrameSeries loopFrame;
    std::vector<double> idlePass;
};

/// Starts the program once in the folder; false when it failed.
bool startOnce(Starts& starts, const std::string& binDir, const std::string& resultFile)
{
    std::remove(resultFile.c_str());
    std::fflush(stdout);
    const double launched = StartProbe::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(binDir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(starts.program, starts.program, resultFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    StartProbe::Figures figures;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !figures.read(resultFile))
    {
        std::printf("%s failed (status %d)\n", starts.name, status);
        return false;
    }
    starts.beforeMain.push_back(figures.mainEntered - launched);
    starts.firstFrame.add(figures.firstFrame, launched);
    starts.loopFrame.add(figures.loopFrame, launched);
    starts.idlePass.push_back(figures.idlePass);
    return true;
}

void printRow(const std::string& what, const char* unit, double scale, const std::vector<double>& game,
              const std::vector<double>& bare)
{
    const double ours = median(game) * scale;
    const double theirs = median(bare) * scale;
    std::printf("%-58s game %8.1f %s   bare %8.1f %s   %.2fx\n", what.c_str(), ours, unit, theirs, unit,
                ours / theirs);
}

/// The rows of one of the game's frames, each against the bare program's only frame.
void printFrameRows(const std::string& frame, const FrameSeries& game, const Starts& bare)
{
    const FrameSeries& theirs = bare.firstFrame;
    printRow("Process start to " + frame, "ms", 1e3, game.time, theirs.time);
    printRow("Processor time until " + frame, "ms", 1e3, game.processorTime, theirs.processorTime);
    printRow("Peak resident memory at " + frame, "MB", 1.0, game.peakMegabytes, theirs.peakMegabytes);
    printRow("Shared objects loaded at " + frame, "  ", 1.0, game.sharedObjects, theirs.sharedObjects);
}

void measureStarts()
{
    const std::string folder = makeGameFolder();
    const std::string binDir = folder + "/gamedata/bin/linux";
    const std::string resultFile = folder + "/result.txt";
    Starts game{"the game's start", ORVALEN_START_GAME, {}, {}, {}, {}};
    Starts bare{"the bare engine program", ORVALEN_START_BARE, {}, {}, {}, {}};
    // One unmeasured start of each fills the system's file cache.
    Starts warmGame = game;
    Starts warmBare = bare;
    bool started = startOnce(warmGame, binDir, resultFile) && startOnce(warmBare, binDir, resultFile);
    const int starts = startCount();
    for (int i = 0; i < starts && started; ++i)
        started = startOnce(game, binDir, resultFile) && startOnce(bare, binDir, resultFile);
    if (!started)
    {
        std::printf("see %s/gamedata/user/Run.log\n", folder.c_str());
        return;
    }
    std::printf("Medians over %d starts each, taking turns; the bare program draws one frame:\n", starts);
    printFrameRows("the first rendered frame", game.firstFrame, bare);
    printRow("  of which before main", "ms", 1e3, game.beforeMain, bare.beforeMain);
    printFrameRows("the loop's first frame, the farm", game.loopFrame, bare);
    std::printf("Idle main-loop pass on the farm, frame limit off, 1280 x 720: median %.3f ms\n",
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
        std::printf("No display: the start-up and the pass on the engine are not measured.\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
