/*
 * Times a fixed amount of processor work and turns it into a factor that stretches time limits on
 * slower machines. Measuring stores nothing: the caller passes the result to setRunSpeed, and
 * until then scaledLimit works with the reference speed, a factor of 1.
 */
#include "diagnostics/machine_speed.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "diagnostics/result_line.h"
#include "platform/core/stage_threads.h"

namespace qf::diagnostics {

namespace {

constexpr int kPieces = 16;
constexpr int kTurns = 3;
// 16 pieces on 8 idle cores of the machine the limits were written for.
constexpr double kReferenceMs = 22.0;

// One piece: a chain of dependent multiply-adds the compiler cannot shorten.
double piece() {
    // The volatile read hides the start value from the compiler, so the loop cannot be worked out
    // in advance.
    volatile double seed = 1.0;
    double x = seed, y = 0.5;
    for (int i = 0; i < 5'000'000; ++i) {
        x = x * 1.0000001 + 1e-9;
        y = y * 0.9999999 + x * 1e-12;
    }
    return x + y;
}

double oneTurnMs(int threads) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    std::vector<double> sums(static_cast<std::size_t>(threads), 0);
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, threads, &sums] {
            // With 8 threads, thread 0 takes pieces 0 and 8. Each thread adds to its own slot, so
            // no lock is needed.
            for (int p = t; p < kPieces; p += threads) sums[static_cast<std::size_t>(t)] += piece();
        });
    for (auto& w : workers) w.join();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

MachineSpeed& current() {
    static MachineSpeed speed{kReferenceMs, kReferenceMs};
    return speed;
}

}  // namespace

double MachineSpeed::scale() const {
    if (!(measuredMs > 0) || !(referenceMs > 0)) return 1;
    // 33 ms against 22 gives 1.5, while 11 ms gives 1: a fast machine never tightens a limit.
    return std::max(1.0, measuredMs / referenceMs);
}

std::string MachineSpeed::text() const {
    return formatted("work %.1f ms (reference %.1f ms): time limits × %.2f", measuredMs, referenceMs, scale());
}

MachineSpeed measureMachineSpeed() {
    const int threads = std::clamp(allowedCores(), 1, kPieces);
    double best = oneTurnMs(threads);
    // The fastest turn counts, as the one least slowed by other load.
    for (int turn = 1; turn < kTurns; ++turn) best = std::min(best, oneTurnMs(threads));
    return {best, kReferenceMs};
}

const MachineSpeed& runSpeed() { return current(); }
void setRunSpeed(const MachineSpeed& speed) { current() = speed; }

double scaledLimit(double seconds) { return seconds * runSpeed().scale(); }

}  // namespace qf::diagnostics
