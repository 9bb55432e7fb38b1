/*
 * Turns a fatal signal into a text dump and a callback that runs outside signal context. install
 * prepares everything the handler needs in static storage: the folder text, an open random source,
 * two pipes and a waiting thread. On a crash handleSignal writes the dump itself, sends its id
 * through gWakePipe and polls gDonePipe; handlerThread reads the id, runs the callback and answers
 * with one byte. The signal is then raised again with its default action. uninstall runs the setup
 * backwards, handlers first, so that no new crash reaches pipes that are about to close.
 */
#include "platform/CrashReporter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace CrashReporter
{

namespace
{

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
const std::size_t kMaxPath = 4096;
const std::size_t kIdLength = 36; ///< "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
const int kMaxFrames = 64;
// writeDump alone puts a path buffer of 4096 + 36 + 8 = 4140 bytes and 64 frame pointers on this
// stack, so it must stay well above that.
const std::size_t kAltStackBytes = 64 * 1024;

/// What the signal handler tells the handler thread; small enough to be written at once.
struct CrashMessage
{
    char id[kIdLength + 1];
    int succeeded; ///< 1 written, 0 not, -1: end the handler thread
};

// A plain array, so the signal handler can read the folder without touching a std::string.
char gFolder[kMaxPath];
std::string* gpFolder = nullptr; ///< the folder as handed to the callback
DumpCallback gCallback = nullptr;
int gWakePipe[2] = {-1, -1};
int gDonePipe[2] = {-1, -1};
int gRandomFd = -1;
pthread_t gThread;
bool gInstalled = false;
// Becomes 1 at the first crash and goes back to 0 only in install, so one crash at most is
// reported per installation.
std::atomic<int> gHandling(0);
// Former actions, at the same index as their signal in kSignals.
struct sigaction gOldActions[kSignalCount];
char gAltStack[kAltStackBytes];

// Async-signal-safe text helpers: no allocation, no locale, no stdio.

void writeText(int fd, const char* text, bool& ok)
{
    // write may take only part of the text, so the loop goes on with the rest. `ok` is only ever
    // set to false: one flag passed through many calls tells at the end whether all of them
    // succeeded.
    std::size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Collects the digits lowest first, then copies them reversed: 26 in base 16 gives "a", "1" and
// comes out as "1a". The do loop makes 0 print as "0". A 64-bit value needs at most 20 decimal
// digits, and `out` must have room for them and the terminator.
void formatUnsigned(unsigned long long value, unsigned base, char* out)
{
    char digits[32];
    int count = 0;
    do
    {
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

void writeNumber(int fd, const char* label, unsigned long long value, unsigned base, bool& ok)
{
    // Base 16 writes behind the "0x", base 10 over it: 26 becomes "0x1a" or "26".
    char number[40] = "0x";
    formatUnsigned(value, base, base == 16 ? number + 2 : number);
    writeText(fd, label, ok);
    writeText(fd, number, ok);
    writeText(fd, "\n", ok);
}

/// A version-4 GUID from the system's random source, or from the clock when it fails.
void makeDumpId(char* id)
{
    unsigned char bytes[16];
    ssize_t got = gRandomFd >= 0 ? read(gRandomFd, bytes, sizeof(bytes)) : -1;
    // A short read counts as a failure too, and then all 16 bytes come from the clock and the
    // process id.
    if (got != static_cast<ssize_t>(sizeof(bytes)))
    {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                                  (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                                  static_cast<unsigned long long>(getpid());
        for (unsigned char& byte : bytes)
        {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes
    // 0xBF, so the variant digit is 8, 9, a or b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    std::size_t at = 0;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id[at++] = '-';
        id[at++] = "0123456789abcdef"[bytes[i] >> 4];
        id[at++] = "0123456789abcdef"[bytes[i] & 0x0F];
    }
    id[at] = '\0';
}

/// Writes the dump file; false when it could not be written whole.
bool writeDump(const char* id, int signal, const siginfo_t* info)
{
    char path[kMaxPath + kIdLength + 8];
    const std::size_t folderLength = std::strlen(gFolder);
    std::memcpy(path, gFolder, folderLength);
    std::memcpy(path + folderLength, id, kIdLength);
    // Five bytes, so the terminator is copied along. No separator is put in, hence the folder's
    // closing "/".
    std::memcpy(path + folderLength + kIdLength, ".dmp", 5);
    // O_EXCL refuses an existing file, so an earlier dump is never overwritten.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    writeText(fd, "Orvalen crash dump\n", ok);
    writeNumber(fd, "signal: ", static_cast<unsigned>(signal), 10, ok);
    // A negative code is printed as its unsigned value: -6 becomes 4294967290.
    writeNumber(fd, "code: ", static_cast<unsigned>(info ? info->si_code : 0), 10, ok);
    writeNumber(fd, "address: ", reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16, ok);
    writeNumber(fd, "process: ", static_cast<unsigned long long>(getpid()), 10, ok);
    writeNumber(fd, "thread: ", static_cast<unsigned long long>(syscall(SYS_gettid)), 10, ok);
    writeText(fd, "backtrace:\n", ok);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i)
        writeNumber(fd, "", reinterpret_cast<unsigned long long>(frames[i]), 16, ok);
    return close(fd) == 0 && ok;
}

// Must come before raise, or the signal would lead back into handleSignal.
void restoreDefault(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void handleSignal(int signal, siginfo_t* info, void*)
{
    if (gHandling.exchange(1) != 0)
    {
        // A crash while one is reported (maybe in the callback itself): end now.
        restoreDefault(signal);
        raise(signal);
        return;
    }
    CrashMessage message;
    std::memset(&message, 0, sizeof(message));
    makeDumpId(message.id);
    message.succeeded = writeDump(message.id, signal, info) ? 1 : 0;

    // The message is far below PIPE_BUF, so the pipe takes it whole or not at all. If it can't be
    // sent, nobody would answer, and the wait is skipped.
    if (write(gWakePipe[1], &message, sizeof(message)) == static_cast<ssize_t>(sizeof(message)))
    {
        pollfd done = {gDonePipe[0], POLLIN, 0};
        int waited = 0;
        const int kStepMilliseconds = 100;
        // At most 120 * 1000 / 100 = 1200 polls. An interrupted poll counts as a full step, so
        // repeated signals can't prolong the wait.
        while (waited < kCallbackWaitSeconds * 1000)
        {
            const int ready = poll(&done, 1, kStepMilliseconds);
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR)
                break;
            waited += kStepMilliseconds;
        }
    }
    // The signal is blocked while this handler runs: it ends the process
    // with its default action as soon as the handler returns.
    restoreDefault(signal);
    raise(signal);
}

void* handlerThread(void*)
{
    for (;;)
    {
        CrashMessage message;
        const ssize_t got = read(gWakePipe[0], &message, sizeof(message));
        if (got < 0 && errno == EINTR)
            continue;
        // A closed pipe, a read error or the quit message from uninstall ends the thread.
        if (got != static_cast<ssize_t>(sizeof(message)) || message.succeeded < 0)
            return nullptr;
        message.id[kIdLength] = '\0';
        if (gCallback)
            gCallback(*gpFolder, message.id, message.succeeded == 1);
        // Sent whatever the callback returned, and also when there is none; this byte releases the
        // crashed thread early.
        const char done = 'd';
        if (write(gDonePipe[1], &done, 1) != 1)
            return nullptr;
    }
}

void closePipe(int* fds)
{
    for (int i = 0; i < 2; ++i)
    {
        if (fds[i] >= 0)
            close(fds[i]);
        // -1 marks the end as closed, so a second call does nothing.
        fds[i] = -1;
    }
}

}

bool install(const std::string& dumpFolder, DumpCallback callback)
{
    // The longest folder is 4095 characters, which leaves room for the terminator in gFolder.
    if (gInstalled || dumpFolder.size() >= kMaxPath)
        return false;
    if (pipe2(gWakePipe, O_CLOEXEC) != 0)
        return false;
    if (pipe2(gDonePipe, O_CLOEXEC) != 0)
    {
        closePipe(gWakePipe);
        return false;
    }
    std::memcpy(gFolder, dumpFolder.c_str(), dumpFolder.size() + 1);
    gpFolder = new std::string(dumpFolder);
    gCallback = callback;
    gRandomFd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    // The first backtrace loads the unwinder; done here, not in the handler.
    void* frames[kMaxFrames];
    backtrace(frames, kMaxFrames);

    // Started after the folder and callback are set, since it reads them, and before the handlers
    // go in, since they count on it to answer.
    if (pthread_create(&gThread, nullptr, &handlerThread, nullptr) != 0)
    {
        closePipe(gWakePipe);
        closePipe(gDonePipe);
        delete gpFolder;
        gpFolder = nullptr;
        return false;
    }

    // An alternate stack belongs to the calling thread alone; other threads need a
    // ThreadSignalStack.
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof(gAltStack);
    sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gOldActions[i]);
    gHandling = 0;
    gInstalled = true;
    return true;
}

void uninstall()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gOldActions[i], nullptr);
    CrashMessage quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.succeeded = -1;
    // The join has to come before gpFolder is deleted, as the thread may still be using it.
    // Without a delivered quit message the join could block for good, so the thread is detached
    // instead.
    if (write(gWakePipe[1], &quit, sizeof(quit)) == static_cast<ssize_t>(sizeof(quit)))
        pthread_join(gThread, nullptr);
    else
        pthread_detach(gThread);
    closePipe(gWakePipe);
    closePipe(gDonePipe);
    if (gRandomFd >= 0)
        close(gRandomFd);
    gRandomFd = -1;
    delete gpFolder;
    gpFolder = nullptr;
    gCallback = nullptr;
    gInstalled = false;
}

ThreadSignalStack::ThreadSignalStack() : mpStack(new char[kAltStackBytes])
{
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = mpStack.get();
    stack.ss_size = kAltStackBytes;
    // A null mpStack tells the destructor that there is nothing to put back.
    if (sigaltstack(&stack, &mPrevious) != 0)
        mpStack.reset();
}

// The kernel has to let go of the buffer before mpStack frees it, which happens after this body
// has run.
ThreadSignalStack::~ThreadSignalStack()
{
    if (!mpStack)
        return;
    // A stack that was none before is switched off; either way this one is let go of.
    if (mPrevious.ss_flags & SS_DISABLE)
    {
        stack_t off;
        std::memset(&off, 0, sizeof(off));
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    else
    {
        stack_t previous = mPrevious;
        // Only the address and size of the former stack are handed back; the flags reported with
        // it described its state at the time.
        previous.ss_flags = 0;
        sigaltstack(&previous, nullptr);
    }
}

} // namespace CrashReporter
