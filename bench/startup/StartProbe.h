#pragma once

// What both start-up programs write for the start-up benchmark that started
// them: the clock's time at main's entry and, at the end of the first frame
// that shows their scene (the game's farm, the bare program's mesh), the
// clock, the processor time the process has used so far (all its threads,
// user and system), its peak resident memory and the number of shared
// objects in it; both also write the same figures for the moment their
// window's drawing context is made. When the benchmark asks for it,
// a program stops itself right after the scene's frame, so that the
// benchmark takes the time and the peak memory from outside. After that,
// each reads back the frame its window shows and writes what it holds, so
// that the benchmark can refuse a start whose frame did not show its scene.

#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>

#include <link.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace StartProbe
{

/// The monotonic clock the benchmark reads before it starts the program.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Seconds of processor time the process has used, all threads, user and system.
inline double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline int sharedObjectCount()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* data) {
            ++*static_cast<int*>(data);
            return 0;
        },
        &count);
    return count;
}

/// The figures taken at the end of one frame.
struct FrameFigures
{
    double time = 0.0;          ///< the clock at the end of the frame
    double processorTime = 0.0; ///< seconds used until then
    long peakKilobytes = 0;
    int sharedObjects = 0;

    void take()
    {
        time = now();
        processorTime = processorSeconds();
        peakKilobytes = peakResidentKilobytes();
        sharedObjects = sharedObjectCount();
    }
};

inline std::ostream& operator<<(std::ostream& out, const FrameFigures& frame)
{
    return out << frame.time << ' ' << frame.processorTime << ' ' << frame.peakKilobytes << ' ' << frame.sharedObjects;
}

inline std::istream& operator>>(std::istream& in, FrameFigures& frame)
{
    return in >> frame.time >> frame.processorTime >> frame.peakKilobytes >> frame.sharedObjects;
}

/** What a frame shows: the share of its pixels that are not the black the
    window is cleared to, and how many colours it holds (at 4 bits a
    channel). The farm fills the window in many colours; the bare
    program's mesh stands on black in a few. */
struct FramePicture
{
    double drawnShare = 0.0;
    int colours = 0;

    /** Reads back the frame the window last drew: its back buffer, which the
        software renderer (and Xvfb's) keeps as it was after the swap. */
    void take(Ogre::RenderTarget& window)
    {
        const Ogre::uint32 width = window.getWidth();
        const Ogre::uint32 height = window.getHeight();
        std::vector<Ogre::uint8> pixels(static_cast<std::size_t>(width) * height * 3);
        const Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGB, pixels.data());
        window.copyContentsToMemory(Ogre::Box(0, 0, width, height), box, Ogre::RenderTarget::FB_BACK);
        std::size_t drawn = 0;
        std::set<int> seen;
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        {
            if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0)
                ++drawn;
            seen.insert((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4);
        }
        drawnShare = pixels.empty() ? 0.0 : static_cast<double>(drawn) / static_cast<double>(pixels.size() / 3);
        colours = static_cast<int>(seen.size());
    }
};

inline std::ostream& operator<<(std::ostream& out, const FramePicture& picture)
{
    return out << picture.drawnShare << ' ' << picture.colours;
}

inline std::istream& operator>>(std::istream& in, FramePicture& picture)
{
    return in >> picture.drawnShare >> picture.colours;
}

/// Set by the benchmark in the programs it starts: stop at the scene's frame.
const char* const kStopVariable = "ORVALEN_START_STOP";

/** Stops the process when the benchmark asked for it, until the benchmark
    has taken its figures from outside and lets it go on. */
inline void stopForBenchmark()
{
    if (std::getenv(kStopVariable))
        raise(SIGSTOP);
}

/** One start's figures. `windowMade` is taken when the window and its
    drawing context are made; `sceneFrame` the first frame that shows the scene;
    `idlePass` is the seconds of one idle loop pass, or 0; `scenePicture`
    what the scene's frame shows. */
struct Figures
{
    double mainEntered = 0.0;
    FrameFigures windowMade;
    FrameFigures sceneFrame;
    double idlePass = 0.0;
    FramePicture scenePicture;
    /// What the farm's first frame showed, for the game; nothing for the bare program.
    FramePicture farmPicture;
    /// Seconds from a scenario's click in the menu to the end of the farm's first frame; 0 where there is none.
    double clickToFarm = 0.0;

    bool write(const std::string& file) const
    {
        std::ofstream out(file.c_str());
        out.precision(17);
        out << mainEntered << ' ' << windowMade << ' ' << sceneFrame << ' ' << idlePass << ' ' << clickToFarm << ' '
            << scenePicture << ' ' << farmPicture << '\n';
        return static_cast<bool>(out);
    }

    bool read(const std::string& file)
    {
        std::ifstream in(file.c_str());
        return static_cast<bool>(in >> mainEntered >> windowMade >> sceneFrame >> idlePass >> clickToFarm >>
                                 scenePicture >> farmPicture);
    }
};

/** Takes the figures of the window's making: the render system tells of its
    capabilities once the drawing context of its first window is made. */
class WindowProbe : public Ogre::RenderSystem::Listener
{
public:
    explicit WindowProbe(FrameFigures& figures) : mFigures(figures) {}

    void eventOccurred(const Ogre::String& name, const Ogre::NameValuePairList*) override
    {
        if (name == "RenderSystemCapabilitiesCreated" && mFigures.time == 0.0)
            mFigures.take();
    }

private:
    FrameFigures& mFigures;
};

} // namespace StartProbe
