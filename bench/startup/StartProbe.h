#pragma once

// What both start-up programs write when their first frame is drawn, for the
// start-up benchmark that started them: the clock's time, the peak resident
// memory and the number of shared objects in the process, all taken at
// main's entry and at the end of the first frame.

#include <link.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

namespace StartProbe
{

/// The monotonic clock the benchmark reads before it starts the program.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

/// One start's figures; `idlePass` is the seconds of one idle loop pass, or 0.
struct Figures
{
    double mainEntered = 0.0;
    double firstFrame = 0.0;
    long peakKilobytes = 0;
    int sharedObjects = 0;
    double idlePass = 0.0;

    void takeFirstFrame()
    {
        firstFrame = now();
        peakKilobytes = peakResidentKilobytes();
        sharedObjects = sharedObjectCount();
    }

    bool write(const std::string& file) const
    {
        std::ofstream out(file.c_str());
        out.precision(17);
        out << mainEntered << ' ' << firstFrame << ' ' << peakKilobytes << ' ' << sharedObjects << ' ' << idlePass
            << '\n';
        return static_cast<bool>(out);
    }

    bool read(const std::string& file)
    {
        std::ifstream in(file.c_str());
        return static_cast<bool>(in >> mainEntered >> firstFrame >> peakKilobytes >> sharedObjects >> idlePass);
    }
};

} // namespace StartProbe
