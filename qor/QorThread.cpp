#include "qor/QorThread.h"

#include <algorithm>
#include <cerrno>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QOR
{

namespace
{
/// The most a thread can give way.
const int kLowestPriority = 19;

/// The calling thread's id, which Linux takes for a process id where priorities are concerned.
id_t threadId()
{
    return static_cast<id_t>(syscall(SYS_gettid));
}
} // namespace

int getThreadNiceness()
{
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, threadId());
    return errno == 0 ? nice : 0;
}

bool giveWayToOtherThreads()
{
    const int nice = std::min(getThreadNiceness() + kBackgroundNiceness, kLowestPriority);
    if (setpriority(PRIO_PROCESS, threadId(), nice) != 0)
        return false;
    sched_yield();
    return true;
}

} // namespace QOR
