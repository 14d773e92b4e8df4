#include "platform/core/real_time.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/resource.h>

namespace qf {

namespace {

// 0, or the errno of the refusal. The reset-on-fork flag keeps the threads
// and processes this thread starts (a pool's worker made on first use, a
// helper program) off real-time scheduling.
int setRoundRobin(int priority) {
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0 ? 0 : errno;
}

}  // namespace

ThreadScheduling askRealTime(int priority) {
    ThreadScheduling out;
    if (const int now = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; now == SCHED_RR || now == SCHED_FIFO) {
        sched_param param{};
        sched_getparam(0, &param);
        out.realTime = true;
        out.priority = param.sched_priority;
        return out;
    }
    const int lowest = sched_get_priority_min(SCHED_RR), highest = sched_get_priority_max(SCHED_RR);
    if (lowest < 0 || highest < lowest) {
        out.refusal = EINVAL;
        return out;
    }
    priority = std::clamp(priority, lowest, highest);
    int refusal = setRoundRobin(priority);
    if (refusal == EPERM) {
        // Without the right to any priority, the soft limit may still allow
        // a lower one than asked.
        rlimit limit{};
        if (getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            limit.rlim_cur >= static_cast<rlim_t>(lowest) && limit.rlim_cur < static_cast<rlim_t>(priority)) {
            const int allowed = static_cast<int>(limit.rlim_cur);
            refusal = setRoundRobin(allowed);
            if (refusal == 0) priority = allowed;
        }
    }
    if (refusal != 0) {
        out.refusal = refusal;
        return out;
    }
    out.realTime = true;
    out.changed = true;
    out.priority = priority;
    return out;
}

void leaveRealTime(const ThreadScheduling& asked) {
    if (!asked.changed) return;
    // The nice value stays what it was; the reset-on-fork flag stays too, as a
    // process without the right to real-time priority may not clear it.
    sched_param param{};
    sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &param);
}

std::string describe(const ThreadScheduling& scheduling, const std::string& thread) {
    if (scheduling.realTime)
        return thread + " runs with real-time priority " + std::to_string(scheduling.priority) +
               (scheduling.changed ? " (round-robin)" : " (as started)");
    std::string why = std::strerror(scheduling.refusal);
    rlimit limit{};
    if (scheduling.refusal == EPERM && getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        why = "not permitted: RLIMIT_RTPRIO is " + std::to_string(limit.rlim_cur) + " and the process lacks CAP_SYS_NICE";
    return thread + " runs with normal scheduling; real-time priority was refused (" + why + ")";
}

}  // namespace qf
