#pragma once

namespace QOR
{

/// How far the calling thread gives way to the others: its nice value, 0 as started, up to 19.
int getThreadNiceness();

/** Makes the calling thread give way to the game's other threads: from now
    on it runs kBackgroundNiceness steps below them, and it gives up its core
    at once. For work in the background, such as the year-end save, that
    must not hold up the main thread's frames when both share one core.
    Returns false, changing nothing, when the system refuses. */
bool giveWayToOtherThreads();

/// The steps below the other threads that giveWayToOtherThreads puts a thread.
constexpr int kBackgroundNiceness = 10;

} // namespace QOR
