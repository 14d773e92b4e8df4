#pragma once

// Holds the calling thread to the first CPU it may run on, as `taskset -c`
// holds a process, and gives the old mask back afterwards: for tests of what
// is sized from the CPUs a thread may run on (FFmpeg's scalers count the mask
// of the thread that makes them).

#include <sched.h>

namespace qf::test {

class OneCpu {
public:
    OneCpu() {
        CPU_ZERO(&old_);
        if (sched_getaffinity(0, sizeof old_, &old_) != 0) return;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &old_)) ++cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        held_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (held_) sched_setaffinity(0, sizeof old_, &old_);
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;
    bool held() const { return held_; }

private:
    cpu_set_t old_;
    bool held_ = false;
};

}  // namespace qf::test
