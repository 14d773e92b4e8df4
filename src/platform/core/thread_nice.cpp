/*
 * Nice values are read and set through the kernel's thread id, so each call affects one thread and
 * not the process. Lowering priority for good, for a scope or on a separate thread all take their
 * goal from nicerBy, which counts from the main thread. The scoped form changes nothing unless
 * niceCanBeUndone says the way back is open.
 */
#include "platform/core/thread_nice.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace qf {

namespace {
// The scheduler's highest nice value: the lowest priority.
constexpr int kHighestNice = 19;
}  // namespace

int threadNice() {
    // -1 is a valid nice value as well as the error return, so errno, cleared first, tells them
    // apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 ? nice : 0;
}

bool setThreadNice(int nice) {
    // Read back because the system clamps a value out of range and still reports success: asking
    // for 25 sets 19 and gives false.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) == 0 && threadNice() == nice;
}

bool niceCanBeUndone() {
    static std::once_flag once;
    static bool can = false;
    std::call_once(once, [] {
        // The trial raise may prove permanent, so it is made on a thread that ends right after.
        std::thread probe([] {
            const int was = threadNice();
            if (was >= kHighestNice) return;
            can = setThreadNice(was + 1) && setThreadNice(was);
        });
        probe.join();
    });
    return can;
}

int programNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));  // the main thread's
    return errno == 0 ? nice : 0;
}

// With the main thread at 0 and the caller at 5, 3 steps give 5, not 3; 30 steps give 19.
int nicerBy(int steps) { return std::min(std::max(programNice() + std::max(steps, 0), threadNice()), kHighestNice); }

void niceForGood(int steps) {
    const int nicer = nicerBy(steps);
    if (nicer != threadNice()) setThreadNice(nicer);
}

NicerWhile::NicerWhile(int steps) {
    if (steps <= 0) return;
    was_ = threadNice();
    const int nicer = nicerBy(steps);
    if (nicer == was_ || !niceCanBeUndone()) return;
    changed_ = setThreadNice(nicer);
}

NicerWhile::~NicerWhile() {
    if (changed_) setThreadNice(was_);
}

void runNicer(int steps, const std::function<void()>& work) {
    const int nicer = nicerBy(steps);
    std::exception_ptr failed;
    std::thread runner;
    try {
        runner = std::thread([&] {
            if (nicer != threadNice()) setThreadNice(nicer);
            try {
                work();
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is kept
                // and rethrown to the caller after the join.
                failed = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, at the caller's nice.
        work();
        return;
    }
    runner.join();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace qf
