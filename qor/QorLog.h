#pragma once

#include "qor/QorSingleton.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>

namespace QOR
{

class Exception;

/// Log levels; each is one bit of the level mask.
enum LogLevel : uint32_t
{
    LL_SYSTEM = 1,
    LL_WARNING = 2,
    LL_REPORT = 4,
    LL_TEST = 8,
    LL_DEBUG = 16,
};

/// Levels written; 255 until the application root sets 7.
extern uint32_t gLogMask;
/// Whether lines start with the time of day; always on.
extern bool gLogTimeStamps;

/// A time of day, as stamped on log lines.
struct TimeOfDay
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};
TimeOfDay currentUtcTimeOfDay();

/// The name printed for a level; "<UNKNOWN>" for anything but a single known bit.
const char* logLevelName(uint32_t level);

/// One log line without its line break.
std::string formatLogLine(const std::string& channel, const std::string& message, uint32_t level);
std::string formatLogLine(const std::string& channel, const std::string& message, uint32_t level,
                          const TimeOfDay& time);

/// An object's address as the log writes it, to tell objects apart in trace lines.
std::string addressText(const void* object);

/// The channel a class logs under: "class " and its qualified name.
std::string classChannel(const std::type_info& type);
template <class T>
std::string classChannel()
{
    return classChannel(typeid(T));
}

/** The program's one log: every line goes to standard output and, when a
    file was given, to that file, flushed line by line. Created by the
    application root on the user folder's Run.log. Lines from other threads
    are written whole, one at a time; while the log is being built or
    destroyed they go where they go without a log (standard error). */
class Log : public Singleton<Log>
{
public:
    explicit Log(const char* path);
    ~Log();

    /// Raw writes: no prefix, no mask.
    void print(const char* line);
    void print(const std::string& line) { print(line.c_str()); }
    void print(float value);
    void print(int value);

    void flush();

    /// Writes the three banner lines of a new exception; to standard error
    /// when no log exists.
    static void printExceptionBanner(const Exception& exception);
    /// A raw line to the live log, from any thread; to standard error when no log exists.
    static void printLine(const std::string& line);
    /// Flushes the live log, when there is one; safe from any thread.
    static void flushLive();

private:
    std::unique_ptr<std::ofstream> mpFile; ///< Run.log, or null when writing to standard output only
};

/// Whether a line at the level would be written: the level shares a bit with the mask.
inline bool isLogged(uint32_t level)
{
    return (level & gLogMask) != 0;
}

/** The one way to log a line: written when the level shares a bit with the
    mask. Without a log the line goes to standard error. A message that
    takes building goes through QOR_LOG, which builds nothing for a level
    the mask leaves out. */
void logMessage(const std::string& channel, const std::string& message, uint32_t level);
void logMessage(const std::string& channel, const char* message, uint32_t level);
void logMessage(const std::string& message, uint32_t level); ///< channel "Log"
void logMessage(const char* message, uint32_t level);        ///< channel "Log"

} // namespace QOR

/** Logs a line as QOR::logMessage does, but evaluates the channel and the
    message only when the level is written, so that a line below the mask
    costs one test: QOR_LOG(channel, "finished " + name, QOR::LL_REPORT). */
#define QOR_LOG(channel, message, level)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        const uint32_t qorLogLevel_ = (level);                                                                         \
        if (::QOR::isLogged(qorLogLevel_))                                                                             \
            ::QOR::logMessage((channel), (message), qorLogLevel_);                                                     \
    } while (false)
