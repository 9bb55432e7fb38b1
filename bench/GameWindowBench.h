#pragma once

// What the benchmarks that run the real game in its window share: the
// display they need, the GL driver kept loaded, and a user folder of their
// own holding the settings and a replay of fixed frames that drives the
// quick run, and the game's log kept off standard output.

#include "qor/QorLog.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace GameWindowBench
{

/// A replay file of fixed frames, as the game reads it.
inline std::string replayOfFrames(int count, float seconds)
{
    std::ostringstream out;
    out.precision(9);
    out << "22 serialization::archive 18 0 0 1 0 0 " << count << " 0";
    if (count > 0)
        out << " 0 0"; // the record class's tracking level and version, before its first record
    for (int i = 0; i < count; ++i)
        out << " 0 " << seconds;
    out << "\n";
    return out.str();
}

/** Whether a display is there; without one the benchmark is skipped with
    the reason (its loop still runs, empty, as the library wants). */
inline bool haveDisplay(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return true;
    state.SkipWithError("no display: start Xvfb and set DISPLAY");
    for (auto _ : state)
    {
    }
    return false;
}

/** The GL library and its software driver stay loaded after the engine
    goes, so that what they keep is not taken for leaks of ours; sound goes
    to OpenAL's null output. */
inline void keepGlLoaded()
{
    dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (gl && dlinfo(gl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
    {
        const std::string driver = std::filesystem::path(map->l_name).parent_path().string() + "/dri/swrast_dri.so";
        if (std::filesystem::exists(driver))
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
}

/** A user folder of the tag's own in the temporary folder: a 1280 x 720
    window without vsync, and the replay of the name with that many frames
    of the given length. The caller removes it. */
inline std::filesystem::path makeUserFolder(const std::string& tag, const std::string& replayName, int frames,
                                            float frameSeconds)
{
    namespace fs = std::filesystem;
    const fs::path user = fs::temp_directory_path() / ("orvalen_" + tag + "_bench_" + std::to_string(getpid()));
    fs::create_directories(user / "replays");
    std::ofstream(user / "appconfig.cfg")
        << "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=1280\nscreen_height=720\n";
    std::ofstream(user / "replays" / replayName) << replayOfFrames(frames, frameSeconds);
    return user;
}

/** While it lives, the game's log keeps only the lines of the levels given
    and writes none to the console (the log file in the user folder keeps
    them): standard output is the benchmark library's report, which a
    line of the game's log would break (--benchmark_format=json). */
class QuietGameLog
{
public:
    explicit QuietGameLog(std::uint32_t levels)
        : mSavedMask(QOR::gLogMask), mpConsole(std::cout.rdbuf(mNowhere.rdbuf()))
    {
        QOR::gLogMask = levels;
    }
    ~QuietGameLog()
    {
        QOR::gLogMask = mSavedMask;
        std::cout.rdbuf(mpConsole);
        std::cout.clear(); // the writes that went nowhere marked the stream bad
    }
    QuietGameLog(const QuietGameLog&) = delete;
    QuietGameLog& operator=(const QuietGameLog&) = delete;

private:
    std::ofstream mNowhere; ///< opened on no file: what it is given goes nowhere
    std::uint32_t mSavedMask;
    std::streambuf* mpConsole;
};

} // namespace GameWindowBench
