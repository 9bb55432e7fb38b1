#include "qor/QorLog.h"

#include "qor/QorException.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <iostream>
#include <mutex>
#include <sstream>
#include <typeindex>
#include <unordered_map>

namespace QOR
{

uint32_t gLogMask = 255;
bool gLogTimeStamps = true;

namespace
{
const char* const kBannerTop = "---------------------------------  Exception!  ---------------------------------";
const std::string kBannerBottom(80, '-');

/** Serialises whole lines from all threads, to the log and to the fallback.
    It also guards the log's coming and going: a line is written under it
    from looking the log up to the end, so a log being built or destroyed is
    never written to. Recursive, since the lookup holds it across Log::print. */
std::recursive_mutex& writeMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

using WriteLock = std::lock_guard<std::recursive_mutex>;

/** The log that lines go to, under writeMutex(). The singleton pointer is
    not enough for that: the singleton base registers the log before the log
    itself is built, and clears it without the lock. This one is set only
    once the log is whole and cleared first thing when it goes away. */
Log* gpLiveLog = nullptr;

/// Set while this thread is inside the logger, so a failure there cannot recurse.
thread_local bool tInsideLog = false;

void writeFallback(const std::string& line)
{
    WriteLock lock(writeMutex());
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
}

TimeOfDay currentUtcTimeOfDay()
{
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const long long ms = duration_cast<milliseconds>(sinceEpoch).count() % (24LL * 3600 * 1000);
    TimeOfDay time;
    time.hours = static_cast<int>(ms / 3600000);
    time.minutes = static_cast<int>(ms / 60000 % 60);
    time.seconds = static_cast<int>(ms / 1000 % 60);
    time.milliseconds = static_cast<int>(ms % 1000);
    return time;
}

const char* logLevelName(uint32_t level)
{
    switch (level)
    {
    case LL_SYSTEM:
        return "system";
    case LL_WARNING:
        return "warning";
    case LL_REPORT:
        return "report";
    case LL_TEST:
        return "test";
    case LL_DEBUG:
        return "debug";
    default:
        return "<UNKNOWN>";
    }
}

std::string formatLogLine(const std::string& channel, const std::string& message, uint32_t level)
{
    return formatLogLine(channel, message, level, currentUtcTimeOfDay());
}

std::string formatLogLine(const std::string& channel, const std::string& message, uint32_t level, const TimeOfDay& time)
{
    std::string line;
    line.reserve(channel.size() + message.size() + 32);
    if (gLogTimeStamps)
    {
        line += '[';
        line += std::to_string(time.hours) + ':' + std::to_string(time.minutes) + ':' + std::to_string(time.seconds);
        if (level == LL_DEBUG)
            line += ':' + std::to_string(time.milliseconds);
        line += "] ";
    }
    line += '[';
    line += logLevelName(level);
    line += "] ";
    line += channel;
    line += ": ";
    line += message;
    return line;
}

std::string addressText(const void* object)
{
    // As a stream writes a pointer: "0x" and lower-case hex digits, a null one "0".
    if (!object)
        return "0";
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof(text), "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(object));
    return text;
}

std::string classChannel(const std::type_info& type)
{
    // The same few classes log again and again; demangling each time would
    // cost more than the rest of the line.
    thread_local std::unordered_map<std::type_index, std::string> tChannels;
    const auto known = tChannels.find(std::type_index(type));
    if (known != tChannels.end())
        return known->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return tChannels.emplace(std::type_index(type), "class " + name).first->second;
}

Log::Log(const char* path)
{
    // Opened without the lock, since opening may take its time and lines
    // from other threads go to the fallback meanwhile.
    std::unique_ptr<std::ofstream> file;
    if (path)
    {
        file.reset(new std::ofstream(path, std::ios::out | std::ios::trunc));
        if (!file->is_open())
            file.reset();
    }
    WriteLock lock(writeMutex());
    mpFile = std::move(file);
    gpLiveLog = this;
}

Log::~Log()
{
    WriteLock lock(writeMutex());
    // Other threads look the log up under the same lock: from here on they
    // find none.
    gpLiveLog = nullptr;
    mSingle = NULL;
    if (mpFile)
        mpFile->close();
    mpFile.reset();
}

void Log::print(const char* line)
{
    WriteLock lock(writeMutex());
    std::cout << line << '\n';
    std::cout.flush();
    if (mpFile)
    {
        *mpFile << line << '\n';
        mpFile->flush();
    }
}

void Log::print(float value)
{
    std::ostringstream text;
    text << value;
    print(text.str().c_str());
}

void Log::print(int value)
{
    print(std::to_string(value).c_str());
}

void Log::flush()
{
    WriteLock lock(writeMutex());
    std::cout.flush();
    if (mpFile)
        mpFile->flush();
}

void Log::printLine(const std::string& line)
{
    WriteLock lock(writeMutex());
    if (gpLiveLog && !tInsideLog)
        gpLiveLog->print(line);
    else
        writeFallback(line);
}

void Log::flushLive()
{
    WriteLock lock(writeMutex());
    if (gpLiveLog)
        gpLiveLog->flush();
}

void Log::printExceptionBanner(const Exception& exception)
{
    WriteLock lock(writeMutex());
    Log* log = gpLiveLog;
    if (!log || tInsideLog)
    {
        writeFallback(kBannerTop);
        writeFallback(exception.what());
        writeFallback(kBannerBottom);
        return;
    }
    tInsideLog = true;
    log->print(kBannerTop);
    log->print(exception.what());
    log->print(kBannerBottom);
    tInsideLog = false;
}

void logMessage(const std::string& channel, const std::string& message, uint32_t level)
{
    if (!isLogged(level))
        return;
    const std::string line = formatLogLine(channel, message, level);
    WriteLock lock(writeMutex());
    Log* log = gpLiveLog;
    if (!log || tInsideLog)
    {
        writeFallback(line);
        return;
    }
    tInsideLog = true;
    log->print(line);
    tInsideLog = false;
}

void logMessage(const std::string& channel, const char* message, uint32_t level)
{
    logMessage(channel, std::string(message ? message : ""), level);
}

void logMessage(const std::string& message, uint32_t level)
{
    logMessage(std::string("Log"), message, level);
}

void logMessage(const char* message, uint32_t level)
{
    logMessage(std::string("Log"), std::string(message ? message : ""), level);
}

} // namespace QOR
