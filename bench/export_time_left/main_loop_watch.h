#pragma once

// A watchdog beside the main loop, to tell what holds it. The main thread
// beats on every turn of a short timer; a thread of its own looks often,
// and once a beat is overdue it asks the main thread (by a signal) for its
// stack, and notes the thread's state and what the kernel says it waits in.
// When the beat comes back after a long hold, the hold is recorded with the
// processor time the main thread had over it and its time waiting for a
// processor (from the kernel's scheduler statistics): a thread held by its
// own work is on the processor, one held by a crowded machine waits for
// one, one held by a lock or the disk does neither.

#include <execinfo.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QString>

namespace qf::bench {

class MainLoopWatch {
public:
    // A hold this long is recorded.
    static constexpr double kHeld = 0.15;
    // When an overdue beat has the main thread's state looked at.
    static constexpr double kLook = 0.02;
    // When an overdue beat has the main thread's stack taken.
    static constexpr double kAskStack = 0.1;

    struct Hold {
        double at = 0;          // seconds after start() when it began
        double length = 0;      // seconds
        double onProcessor = 0; // of it, seconds the main thread ran
        double waitingForOne = 0;  // seconds it was ready but waited for a processor
        char state = '?';       // the thread's state when the stack was taken (R, S, D)
        std::map<char, int> states;  // the thread's state at each look during the hold
        std::string waitsIn;    // the kernel's wait channel then
        std::vector<void*> frames;  // the stack, innermost first
    };

    MainLoopWatch() {
        self() = this;
        mainThread_ = pthread_self();
        mainTid_ = static_cast<int>(syscall(SYS_gettid));
        // backtrace() loads its unwinder on first use: not inside a signal handler.
        void* warm[4];
        backtrace(warm, 4);
        struct sigaction action {};
        action.sa_handler = &MainLoopWatch::onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, nullptr);
    }
    ~MainLoopWatch() { stop(); }

    void start() {
        stop();
        holds_.clear();
        began_ = now();
        beat();
        running_ = true;
        watcher_ = std::thread([this] { watch(); });
    }
    // On the main thread, on every turn of the loop's timer.
    void beat() { beat_.store(now()); }
    void stop() {
        running_ = false;
        if (watcher_.joinable()) watcher_.join();
    }
    const std::vector<Hold>& holds() const { return holds_; }

    // Each hold as lines for the bench's notes, its frames named.
    std::vector<std::string> describe() const {
        // Named after the export, not while it runs.
        std::vector<std::string> out;
        for (const Hold& h : holds_) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "main loop held %.0f ms at %.1f s: on the processor %.0f ms, waiting for one %.0f ms, "
                          "state %c in %s; states seen",
                          h.length * 1000, h.at, h.onProcessor * 1000, h.waitingForOne * 1000, h.state,
                          h.waitsIn.empty() ? "-" : h.waitsIn.c_str());
            std::string line = text;
            for (const auto& [state, looks] : h.states) line += " " + std::string(1, state) + "×" + std::to_string(looks);
            line += "; stack:";
            const std::vector<std::string> stack = named(h.frames);
            for (std::size_t i = 0; i < stack.size() && i < 18; ++i) line += " | " + stack[i];
            out.push_back(line);
        }
        return out;
    }

private:
    static MainLoopWatch*& self() {
        static MainLoopWatch* watch = nullptr;
        return watch;
    }
    static double now() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    static void onSignal(int) {
        MainLoopWatch* w = self();
        if (!w) return;
        w->depth_.store(backtrace(w->frames_, kFrames));
    }

    struct Sched {
        double onProcessor = 0, waiting = 0;
    };
    Sched sched() const {
        QFile f(QString("/proc/self/task/%1/schedstat").arg(mainTid_));
        Sched s;
        if (!f.open(QIODevice::ReadOnly)) return s;
        const QList<QByteArray> fields = f.readAll().trimmed().split(' ');
        if (fields.size() >= 2) s = {fields[0].toDouble() / 1e9, fields[1].toDouble() / 1e9};
        return s;
    }
    char state() const {
        QFile f(QString("/proc/self/task/%1/stat").arg(mainTid_));
        if (!f.open(QIODevice::ReadOnly)) return '?';
        const QByteArray line = f.readAll();
        const int close = line.lastIndexOf(')');
        return close >= 0 && close + 2 < line.size() ? line[close + 2] : '?';
    }
    std::string waitsIn() const {
        QFile f(QString("/proc/self/task/%1/wchan").arg(mainTid_));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().trimmed().toStdString();
    }

    void watch() {
        // Ahead of every other thread, where the system allows it: a watch
        // starved of the processor along with the main thread sees nothing.
        sched_param realTime{};
        realTime.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime);
        double lastBeat = beat_.load();
        Sched atBeat = sched();
        bool asked = false;
        Hold pending;
        while (running_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const double b = beat_.load();
            const double t = now();
            if (b != lastBeat) {
                const Sched s = sched();
                if (b - lastBeat >= kHeld) {
                    pending.at = lastBeat - began_;
                    pending.length = b - lastBeat;
                    pending.onProcessor = s.onProcessor - atBeat.onProcessor;
                    pending.waitingForOne = s.waiting - atBeat.waiting;
                    if (asked) pending.frames = taken();
                    holds_.push_back(pending);
                }
                pending = Hold{};
                lastBeat = b;
                atBeat = s;
                asked = false;
                continue;
            }
            if (t - lastBeat >= kLook) ++pending.states[state()];
            if (!asked && t - lastBeat >= kAskStack) {
                asked = true;
                pending.state = state();
                pending.waitsIn = waitsIn();
                depth_.store(-1);
                pthread_kill(mainThread_, SIGUSR2);
            }
        }
    }

    // The frames the signal took, past the handler and the signal's trampoline.
    std::vector<void*> taken() {
        for (int i = 0; i < 200 && depth_.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int depth = depth_.load();
        std::vector<void*> out;
        for (int i = 2; i < depth; ++i) out.push_back(frames_[i]);
        return out;
    }

    // Frames as "object(function)"; frames of the program itself are named
    // by addr2line from its symbol table.
    static std::vector<std::string> named(const std::vector<void*>& frames) {
        std::vector<std::string> out;
        std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> byObject;  // to ask addr2line
        for (void* frame : frames) {
            Dl_info info{};
            char text[512];
            if (dladdr(frame, &info) && info.dli_fname) {
                const auto offset = reinterpret_cast<std::uintptr_t>(frame) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
                const std::string object = info.dli_fname;
                const std::string base = object.substr(object.rfind('/') + 1);
                if (info.dli_sname) {
                    std::snprintf(text, sizeof text, "%s(%s)", base.c_str(), info.dli_sname);
                    out.emplace_back(text);
                } else {
                    std::snprintf(text, sizeof text, "0x%zx", static_cast<std::size_t>(offset - 1));
                    byObject[object].emplace_back(out.size(), text);
                    out.push_back(base + "+" + text);
                }
            } else {
                std::snprintf(text, sizeof text, "%p", frame);
                out.emplace_back(text);
            }
        }
        for (const auto& [object, asked] : byObject) {
            QStringList args{"-f", "-C", "-s", "-e", QString::fromStdString(object)};
            for (const auto& f : asked) args << QString::fromStdString(f.second);
            QProcess p;
            p.start("addr2line", args);
            if (!p.waitForFinished(10000)) continue;
            const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
            for (std::size_t k = 0; k < asked.size() && 2 * k < static_cast<std::size_t>(lines.size()); ++k) {
                QString function = QString::fromUtf8(lines[static_cast<int>(2 * k)]);
                if (function.size() > 120) function = function.left(120) + "…";
                out[asked[k].first] = function.toStdString();
            }
        }
        return out;
    }

    static constexpr int kFrames = 48;
    void* frames_[kFrames] = {};
    std::atomic<int> depth_{-1};
    pthread_t mainThread_{};
    int mainTid_ = 0;
    std::atomic<double> beat_{0};
    std::atomic<bool> running_{false};
    double began_ = 0;
    std::thread watcher_;
    std::vector<Hold> holds_;
};

}  // namespace qf::bench
