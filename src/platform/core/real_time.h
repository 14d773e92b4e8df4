#pragma once

// Real-time scheduling for the few small threads that must run on time on a
// crowded machine (a player's clock watcher, a sound output's pump): asked
// for, never required. Such a thread must sleep between short wakes, or it
// takes a processor from everything below it.

#include <string>

namespace qf {

// What a thread got when it asked for real-time scheduling.
struct ThreadScheduling {
    bool realTime = false;  // it runs under real-time scheduling
    int priority = 0;       // its real-time priority, when it does
    bool changed = false;   // the ask changed it (it was not real-time already)
    int refusal = 0;        // the errno of the last refusal, when refused
};

// Asks for round-robin real-time scheduling at `priority` (clamped to the
// policy's range) for the calling thread. Where the process may not use that
// priority but its RLIMIT_RTPRIO allows a lower one, the highest allowed is
// taken instead. Threads the thread starts afterwards are scheduled normally,
// as are processes it forks. Refused, the thread keeps its scheduling; one
// already under real-time scheduling keeps it too.
ThreadScheduling askRealTime(int priority);

// Puts the calling thread back under normal scheduling, with the nice value
// it had, after an ask that `changed` it.
void leaveRealTime(const ThreadScheduling& asked);

// One line for the log: what `thread` runs under, and why, when refused.
std::string describe(const ThreadScheduling& scheduling, const std::string& thread);

}  // namespace qf
