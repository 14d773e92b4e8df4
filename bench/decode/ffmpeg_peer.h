#pragma once

// What the benchmarks share: a clock, the best of several rounds, page
// faults, the ffmpeg program as the peer, and the BENCH line.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/resource.h>

#include <QProcess>
#include <QStringList>

namespace qf::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
inline double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// First touches of memory so far by the process (RUSAGE_SELF) or the
// calling thread (RUSAGE_THREAD).
inline long pageFaults(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The smallest of `rounds` results of `run`.
template <class F>
double best(int rounds, F run) {
    double b = 1e300;
    for (int i = 0; i < rounds; ++i) b = std::min(b, run());
    return b;
}

// Runs ffmpeg quietly with these arguments; true when it succeeds.
inline bool runFfmpeg(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(1200000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline void report(const char* name, double ours, double peer) {
    std::printf("BENCH %s ours=%.1fms peer=%.1fms ratio=%.2f\n", name, ours, peer, ours / peer);
    std::fflush(stdout);
}

}  // namespace qf::bench
