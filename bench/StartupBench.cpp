// Start-up and main-loop figures of the game on the current display, side by
// side with a bare engine program that opens the same window:
//  - the time from process start to the end of the first rendered frame,
//    and the part of it before main (loading the shared libraries);
//  - the processor time the process used until then, all threads: less
//    swayed than the clock by other programs loading the machine;
//  - the peak resident memory and the shared objects loaded at that frame;
//  - the time of one idle main-loop pass with the frame limit off, both the
//    whole pass on an empty scene and the loop's own bookkeeping without
//    the engine.
// Each figure is the median of several starts, the game's and the bare
// program's taking turns, each a fresh process with its own working folder
// and user folder. Run it from anywhere with DISPLAY set (Xvfb works).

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

const int kStarts = 9;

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

/// The figures of every start of one program, relative to its launch.
struct Starts
{
    const char* name;
    const char* program;
    std::vector<double> beforeMain;
    std::vector<double> firstFrame;
    std::vector<double> processorTime;
    std::vector<double> peakMegabytes;
    std::vector<double> sharedObjects;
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
    starts.firstFrame.push_back(figures.firstFrame - launched);
    starts.processorTime.push_back(figures.processorTime);
    starts.peakMegabytes.push_back(static_cast<double>(figures.peakKilobytes) / 1024.0);
    starts.sharedObjects.push_back(figures.sharedObjects);
    starts.idlePass.push_back(figures.idlePass);
    return true;
}

void printRow(const char* what, const char* unit, double scale, const Starts& game, const Starts& bare,
              const std::vector<double> Starts::*figure)
{
    const double ours = median(game.*figure) * scale;
    const double theirs = median(bare.*figure) * scale;
    std::printf("%-38s game %8.1f %s   bare %8.1f %s   %.2fx\n", what, ours, unit, theirs, unit, ours / theirs);
}

void measureStarts()
{
    const std::string folder = makeGameFolder();
    const std::string binDir = folder + "/gamedata/bin/linux";
    const std::string resultFile = folder + "/result.txt";
    Starts game{"the game's start", ORVALEN_START_GAME, {}, {}, {}, {}, {}, {}};
    Starts bare{"the bare engine program", ORVALEN_START_BARE, {}, {}, {}, {}, {}, {}};
    // One unmeasured start of each fills the system's file cache.
    Starts warmGame = game;
    Starts warmBare = bare;
    bool started = startOnce(warmGame, binDir, resultFile) && startOnce(warmBare, binDir, resultFile);
    for (int i = 0; i < kStarts && started; ++i)
        started = startOnce(game, binDir, resultFile) && startOnce(bare, binDir, resultFile);
    if (!started)
    {
        std::printf("see %s/gamedata/user/Run.log\n", folder.c_str());
        return;
    }
    std::printf("Medians over %d starts each, taking turns:\n", kStarts);
    printRow("Process start to first rendered frame", "ms", 1e3, game, bare, &Starts::firstFrame);
    printRow("  of which before main", "ms", 1e3, game, bare, &Starts::beforeMain);
    printRow("Processor time until that frame", "ms", 1e3, game, bare, &Starts::processorTime);
    printRow("Peak resident memory at that frame", "MB", 1.0, game, bare, &Starts::peakMegabytes);
    printRow("Shared objects loaded at that frame", "  ", 1.0, game, bare, &Starts::sharedObjects);
    std::printf("Idle main-loop pass, frame limit off, empty 1280 x 720 scene: median %.3f ms\n",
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
