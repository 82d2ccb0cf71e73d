#pragma once
// The one way this program waits. Only the command line waits (for a table another program is
// writing, for a state file caught mid-write): it has no event loop to come back from. A thread
// that runs an event loop (the windows, skorna-web) says so when it starts; a wait made on it
// anyway is counted, so that a test finds a wait that slipped into a path the windows take.

#include <chrono>

namespace platform {

/// Waits `duration` on the calling thread.
void pause(std::chrono::milliseconds duration);

/// The calling thread runs an event loop and must never wait.
void markEventLoopThread();

/// How many waits were made on the thread marked by markEventLoopThread, since the start.
int eventLoopPauses();

}  // namespace platform
