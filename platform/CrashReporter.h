#pragma once

#include <csignal>
#include <memory>
#include <string>

/** The crash reporter: catches the fatal signals (SIGSEGV, SIGBUS, SIGFPE,
    SIGILL, SIGABRT), writes a dump file named by a fresh GUID with the
    extension ".dmp" into the dump folder, and calls the program's callback
    from a handler thread of its own while the crashed thread waits; then
    the process ends by the signal.

    The dump is text: the signal, the fault address, the crashed thread and
    a raw backtrace. The signal handler itself only makes async-signal-safe
    calls; the callback runs on the handler thread and may do anything (log,
    upload). Installed once by main; stays until the process ends. */
namespace CrashReporter
{

/** Told about a crash on the handler thread: the dump folder (as given to
    install), the dump's id (the file is folder + id + ".dmp") and whether
    the dump was written. The answer is ignored: the process ends either way. */
typedef bool (*DumpCallback)(const std::string& dumpFolder, const std::string& dumpId, bool succeeded);

/** Catches the fatal signals from now on. The folder ends with "/". False
    when already installed or when the handler thread can't start. */
bool install(const std::string& dumpFolder, DumpCallback callback);

/// Gives the signals back to their former handlers and ends the handler thread.
void uninstall();

/// Seconds the crashed thread waits for the callback before the process ends.
const int kCallbackWaitSeconds = 120;

/** An alternate signal stack of the calling thread for as long as the object
    lives, so that the crash handler runs also on a thread whose own stack
    has run out. install gives the main thread one; every other thread the
    game starts makes one first thing in its entry, on its own stack, and it
    must end on the thread that made it. */
class ThreadSignalStack
{
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    std::unique_ptr<char[]> mpStack; ///< null when the stack could not be set
    stack_t mPrevious{};             ///< the thread's stack before, given back at the end
};

} // namespace CrashReporter
