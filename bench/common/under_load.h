#pragma once

// Every real-time figure is taken twice in one run: on the machine as it is
// and beside a CPU hog (`stress-ng --cpu 4` pinned to four of the cores),
// with the median and the best of the rounds and what the machine was doing
// meanwhile. The bench itself keeps the affinity it was started with, as a
// program on a user's machine does; the scheduler places it.
//
//   qf::bench::Phases phases;             // reads QF_BENCH_PHASES (quiet,loaded)
//   phases.each([&](const qf::bench::Phase& p) {
//       std::vector<double> dropped;  for (...) dropped.push_back(playOnce());
//       p.figure("playback_1080p_dropped_frames", dropped, "frames", 0);
//   });

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf::bench {

// The 1, 5 and 15 minute load averages as /proc/loadavg gives them.
inline std::string loadAverages() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(file >> one >> five >> fifteen)) return "unknown";
    return one + " " + five + " " + fifteen;
}

inline int processors() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The processors this process may run on, as a list ("0-7", "0,2-3").
inline std::string affinityText(pid_t pid = 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(pid, sizeof set, &set) != 0) return "unknown";
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set)) continue;
        int end = c;
        while (end + 1 < CPU_SETSIZE && CPU_ISSET(end + 1, &set)) ++end;
        if (!out.empty()) out += ",";
        out += end == c ? std::to_string(c) : std::to_string(c) + "-" + std::to_string(end);
        c = end;
    }
    return out;
}

// Busy and total jiffies of all processors, from /proc/stat.
struct CpuTimes {
    unsigned long long busy = 0, total = 0;
};
inline CpuTimes cpuTimes() {
    std::ifstream file("/proc/stat");
    std::string cpu;
    unsigned long long v[8] = {};
    CpuTimes t;
    if (!(file >> cpu) || cpu != "cpu") return t;
    for (auto& x : v) file >> x;
    const unsigned long long idle = v[3] + v[4];
    for (auto x : v) t.total += x;
    t.busy = t.total - idle;
    return t;
}

// How many processors' worth of work the whole machine did between two readings.
inline double busyProcessors(const CpuTimes& from, const CpuTimes& to) {
    const double total = static_cast<double>(to.total - from.total);
    if (total <= 0) return 0;
    return static_cast<double>(to.busy - from.busy) / total * processors();
}

struct Summary {
    double median = 0, best = 0, worst = 0;
    std::size_t rounds = 0;
};

// `lowerIsBetter`: best is the smallest value (times, drops); otherwise the largest.
inline Summary summarize(std::vector<double> values, bool lowerIsBetter = true) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.rounds = n;
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.best = lowerIsBetter ? values.front() : values.back();
    s.worst = lowerIsBetter ? values.back() : values.front();
    return s;
}

// The p-th quantile (0…1) of the values, nearest rank.
inline double quantile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// A CPU hog running beside the bench while it lives: `stress-ng --cpu N`
// with its workers pinned to the last N processors.
//
// Where the hog runs matters on a kernel that groups each session for the
// scheduler (autogroup): in the bench's own session it shares the bench's
// group, and the bench's threads then compete with it one by one; a person
// running stress-ng from another terminal puts it in a session, and a group,
// of its own. QF_BENCH_HOG_SESSION=own starts it in its own session; by
// default it stays in the bench's, as the figures have always been taken.
class Stress {
public:
    static bool ownSession() {
        const char* v = std::getenv("QF_BENCH_HOG_SESSION");
        return v && std::string(v) == "own";
    }

    explicit Stress(int workers) {
        const int cores = processors();
        workers = std::clamp(workers, 1, cores);
        first_ = cores - workers;
        last_ = cores - 1;
        const std::string cpus = first_ == last_ ? std::to_string(first_)
                                                 : std::to_string(first_) + "-" + std::to_string(last_);
        workers_ = workers;
        const pid_t bench = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string n = std::to_string(workers);
            // Its own process group, so that stopping it reaches every worker
            // (a session of its own is a process group of its own too).
            if (ownSession()) setsid();
            else setpgid(0, 0);
            // A bench killed by a signal never reaches the destructor: the
            // hog must not outlive it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != bench) _exit(127);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("stress-ng", "stress-ng", "--cpu", n.c_str(), "--taskset", cpus.c_str(), "--cpu-method", "matrixprod",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0 && !ownSession()) setpgid(pid_, pid_);
        // Give the workers a moment to start and settle on their processors.
        usleep(700 * 1000);
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;  // it could not start
        cpus_ = cpus;
    }
    ~Stress() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20 * 1000);
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    Stress(const Stress&) = delete;
    Stress& operator=(const Stress&) = delete;

    bool running() const { return pid_ > 0; }
    std::string describe() const {
        std::ostringstream out;
        if (!running()) {
            out << "stress-ng could not be started: this figure is not under load";
            return out.str();
        }
        out << "beside stress-ng --cpu " << workers_ << " pinned to processors " << cpus_ << " of " << processors()
            << (ownSession() ? ", in a session of its own" : ", in the bench's session");
        return out.str();
    }

private:
    pid_t pid_ = -1;
    int workers_ = 0;
    int first_ = 0, last_ = 0;
    std::string cpus_;
};

// One of the two conditions a figure is taken under.
class Phase {
public:
    Phase(std::string name, std::string placement) : name_(std::move(name)), placement_(std::move(placement)) {}
    const std::string& name() const { return name_; }
    bool loaded() const { return name_ == "loaded"; }

    // Prints one figure's rounds: its median, best and worst, the goal when
    // it has one (met or not, at the median), and what the machine did.
    void figure(const std::string& key, const std::vector<double>& rounds, const char* unit,
                std::optional<double> goal = std::nullopt, bool lowerIsBetter = true) const {
        const Summary s = summarize(rounds, lowerIsBetter);
        std::printf("BENCH %s [%s] median=%.2f%s best=%.2f%s worst=%.2f%s rounds=%zu", key.c_str(), name_.c_str(),
                    s.median, unit, s.best, unit, s.worst, unit, s.rounds);
        if (goal) {
            const bool met = lowerIsBetter ? s.median <= *goal : s.median >= *goal;
            std::printf(" goal=%s%.2f%s %s", lowerIsBetter ? "<=" : ">=", *goal, unit, met ? "met" : "NOT MET");
        }
        std::printf(" | machine busy %.1f of %d processors, load %s\n", busyNow(), processors(),
                    loadAverages().c_str());
        std::fflush(stdout);
    }

    // The peer's figure beside ours, in the same phase.
    void ratio(const std::string& key, const std::vector<double>& ours, const std::vector<double>& peer,
               const char* unit, std::optional<double> goal = std::nullopt) const {
        const Summary o = summarize(ours), p = summarize(peer);
        const double r = p.median > 0 ? o.median / p.median : 0;
        std::printf("BENCH %s [%s] ours median=%.2f%s best=%.2f%s peer median=%.2f%s best=%.2f%s ratio=%.2f (best %.2f)",
                    key.c_str(), name_.c_str(), o.median, unit, o.best, unit, p.median, unit, p.best, unit, r,
                    p.best > 0 ? o.best / p.best : 0);
        if (goal) std::printf(" goal<=%.2f %s", *goal, r <= *goal ? "met" : "NOT MET");
        std::printf(" | machine busy %.1f of %d processors, load %s\n", busyNow(), processors(),
                    loadAverages().c_str());
        std::fflush(stdout);
    }

    // One round of a figure taken from ours and a peer one after the other:
    // both values, how busy the machine was over the round, the load after
    // it and where the hog ran.
    void round(const std::string& key, int index, double ours, double peer, const char* unit,
               const CpuTimes& roundStart) const {
        std::printf("BENCH %s [%s] round=%d ours=%.2f%s peer=%.2f%s | machine busy %.1f of %d processors, load %s; %s\n",
                    key.c_str(), name_.c_str(), index, ours, unit, peer, unit, busyProcessors(roundStart, cpuTimes()),
                    processors(), loadAverages().c_str(), placement_.c_str());
        std::fflush(stdout);
    }

    // Ours beside the peer's over all rounds, median, best and worst of each,
    // for figures where a ratio says nothing (counts that are often 0).
    void sideBySide(const std::string& key, const std::vector<double>& ours, const std::vector<double>& peer,
                    const char* unit) const {
        const Summary o = summarize(ours), p = summarize(peer);
        std::printf("BENCH %s [%s] ours median=%.2f%s best=%.2f%s worst=%.2f%s peer median=%.2f%s best=%.2f%s "
                    "worst=%.2f%s rounds=%zu | machine busy %.1f of %d processors, load %s; %s\n",
                    key.c_str(), name_.c_str(), o.median, unit, o.best, unit, o.worst, unit, p.median, unit, p.best,
                    unit, p.worst, unit, o.rounds, busyNow(), processors(), loadAverages().c_str(), placement_.c_str());
        std::fflush(stdout);
    }

    void startClock() const { from_ = cpuTimes(); }

private:
    double busyNow() const { return busyProcessors(from_, cpuTimes()); }

    std::string name_;
    std::string placement_;
    mutable CpuTimes from_;
};

// The phases one run takes: "quiet" and "loaded", or those QF_BENCH_PHASES
// lists (comma-separated), so that one can be rerun alone. QF_BENCH_HOG_WORKERS
// sets how many processors the hog takes, in place of the bench's own choice.
class Phases {
public:
    explicit Phases(int stressWorkers = 4) : workers_(stressWorkers) {
        if (const char* w = std::getenv("QF_BENCH_HOG_WORKERS"); w && std::atoi(w) > 0) workers_ = std::atoi(w);
        const char* env = std::getenv("QF_BENCH_PHASES");
        std::string list = env && *env ? env : "quiet,loaded";
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            if (item == "quiet" || item == "loaded") names_.push_back(item);
        if (names_.empty()) names_ = {"quiet", "loaded"};
    }

    template <class F>
    void each(F measure) const {
        for (const std::string& name : names_) {
            std::optional<Stress> stress;
            if (name == "loaded") stress.emplace(workers_);
            const std::string placement = stress ? stress->describe() : "nothing else started by the bench";
            std::printf("BENCH PHASE %s: %s; the bench runs on processors %s (its affinity left as started), "
                        "load %s\n",
                        name.c_str(), placement.c_str(), affinityText().c_str(), loadAverages().c_str());
            std::fflush(stdout);
            Phase phase(name, placement);
            phase.startClock();
            measure(static_cast<const Phase&>(phase));
        }
    }

private:
    int workers_;
    std::vector<std::string> names_;
};

}  // namespace qf::bench
