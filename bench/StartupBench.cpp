// Start-up and main-loop figures of the game on the current display:
//  - the time from process start to the end of the first rendered frame
//    (the median of several starts, each a fresh process started as the
//    game is, with its own working folder and user folder);
//  - the time of one idle main-loop pass with the frame limit off, both the
//    whole pass on an empty scene and the loop's own bookkeeping without
//    the engine.
// Run it from anywhere with DISPLAY set (Xvfb works).

#include "game/app/AppRoot.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "game/app/MainLoop.h"
#include "game/app/Run.h"
#include "game/app/RunManager.h"
#include "platform/Desktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const int kStarts = 7;
const int kIdlePasses = 600;

/// Ends the game's run after its first frame and a stretch of idle passes.
class FrameProbe : public Game::PostFrameListener
{
public:
    double firstFrame = 0.0;
    double idleStart = 0.0;
    double idleEnd = 0.0;

    void onPostFrame(float) override
    {
        ++mPasses;
        if (mPasses == 1)
        {
            firstFrame = Desktop::getPerformanceSeconds();
            Game::AppRoot::single().getRunManager().setMinFrameTime(0.0f);
            idleStart = Desktop::getPerformanceSeconds();
        }
        else if (mPasses == 1 + kIdlePasses)
        {
            idleEnd = Desktop::getPerformanceSeconds();
            Game::AppRoot::single().quit();
        }
    }

private:
    int mPasses = 0;
};

/// One start of the game, as main makes it, in the working folder.
int runChild(const std::string& resultFile)
{
    FrameProbe probe;
    {
        Game::AppRoot root("../../user/", "../../");
        Game::RunManager& runs = root.getRunManager();
        runs.addRun(new Game::GameRun());
        runs.addRun(new Game::QuickRun());
        runs.setDefaultRunName("game");
        root.init("game");
        root.getGameplayHub().addPostFrameListener(&probe);
        root.run();
        root.getGameplayHub().removePostFrameListener(&probe);
    }
    std::ofstream out(resultFile.c_str());
    out.precision(17);
    out << probe.firstFrame << ' ' << (probe.idleEnd - probe.idleStart) / kIdlePasses << '\n';
    return out ? 0 : 1;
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

void measureStarts(const char* self)
{
    const std::string folder = makeGameFolder();
    const std::string binDir = folder + "/gamedata/bin/linux";
    const std::string resultFile = folder + "/result.txt";
    const std::string selfPath = fs::canonical(self).string();
    std::vector<double> starts;
    std::vector<double> passes;
    for (int i = 0; i < kStarts; ++i)
    {
        std::fflush(stdout);
        const double launched = Desktop::getPerformanceSeconds();
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(binDir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout))
                _exit(126);
            execl(selfPath.c_str(), selfPath.c_str(), "--child", resultFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        double firstFrame = 0.0;
        double pass = 0.0;
        std::ifstream in(resultFile.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> firstFrame >> pass))
        {
            std::printf("start %d failed (status %d); see %s/gamedata/user/Run.log\n", i + 1, status, folder.c_str());
            return;
        }
        starts.push_back(firstFrame - launched);
        passes.push_back(pass);
    }
    std::printf("Process start to first rendered frame: median %.1f ms over %d starts (min %.1f, max %.1f)\n",
                median(starts) * 1e3, kStarts, *std::min_element(starts.begin(), starts.end()) * 1e3,
                *std::max_element(starts.begin(), starts.end()) * 1e3);
    std::printf("Idle main-loop pass, frame limit off, empty 1280 x 720 scene: median %.3f ms\n",
                median(passes) * 1e3);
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
    if (argc == 3 && std::string(argv[1]) == "--child")
        return runChild(argv[2]);

    if (std::getenv("DISPLAY"))
        measureStarts(argv[0]);
    else
        std::printf("No display: the start-up and the pass on the engine are not measured.\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
