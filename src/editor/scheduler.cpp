/*
 * Runs delayed and repeating jobs on two kinds of clock: real Qt timers, and a map of entries that
 * fire only while `advance` passes their due times. On both, a handle cancels its job by being
 * destroyed, and `post` hands none back. The manual clock's handles reach it through a weak
 * pointer, so either side may go first.
 */
#include "editor/scheduler.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <limits>

namespace qf {

namespace {

// Rounds to the nearest millisecond, so 0.0016 s gives 2; negative delays become 0.
int milliseconds(double seconds) { return static_cast<int>(std::lround(std::max(seconds, 0.0) * 1000)); }

// A one-shot Qt timer: the handle only marks it cancelled, so a job may drop
// its own handle while it runs.
class QtOneShot final : public Scheduler::Timer {
public:
    QtOneShot(double seconds, std::function<void()> job) : alive_(std::make_shared<bool>(true)) {
        // The Qt timer still fires after the handle is gone; the lambda's own share of the flag
        // keeps it readable then, and false skips the job.
        QTimer::singleShot(milliseconds(seconds), Qt::PreciseTimer, [alive = alive_, job = std::move(job)] {
            if (*alive) job();
        });
    }
    ~QtOneShot() override { *alive_ = false; }

private:
    std::shared_ptr<bool> alive_;
};

// A repeating Qt timer that lives as long as its handle.
class QtRepeating final : public Scheduler::Timer {
public:
    QtRepeating(double seconds, std::function<void()> job) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [job = std::move(job)] { job(); });
        timer_.start(milliseconds(seconds));
    }

private:
    QTimer timer_;
};

class QtScheduler final : public Scheduler {
public:
    QtScheduler() { clock_.start(); }
    double mediaTime() const override { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    json::Date now() const override { return json::Date::now(); }
    TimerHandle after(double seconds, std::function<void()> job) override {
        return std::make_unique<QtOneShot>(seconds, std::move(job));
    }
    void post(double seconds, std::function<void()> job) override {
        QTimer::singleShot(milliseconds(seconds), Qt::PreciseTimer, std::move(job));
    }
    TimerHandle every(double seconds, std::function<void()> job) override {
        return std::make_unique<QtRepeating>(seconds, std::move(job));
    }

private:
    QElapsedTimer clock_;
};

}  // namespace

Scheduler& Scheduler::main() {
    static QtScheduler instance;
    return instance;
}

// ---- ManualScheduler ----------------------------------------------------------

class ManualScheduler::Handle final : public Scheduler::Timer {
public:
    Handle(std::weak_ptr<ManualScheduler*> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
    ~Handle() override {
        // Once the scheduler is destroyed the lock fails and there is nothing left to cancel.
        if (auto owner = owner_.lock()) (*owner)->cancel(id_);
    }

private:
    std::weak_ptr<ManualScheduler*> owner_;
    std::uint64_t id_;
};

ManualScheduler::ManualScheduler(double startTime)
    : time_(startTime), self_(std::make_shared<ManualScheduler*>(this)) {}

Scheduler::TimerHandle ManualScheduler::after(double seconds, std::function<void()> job) {
    return schedule(seconds, 0, std::move(job));
}

void ManualScheduler::post(double seconds, std::function<void()> job) {
    entries_[nextID_++] = Entry{time_ + std::max(seconds, 0.0), 0, std::move(job)};
}

Scheduler::TimerHandle ManualScheduler::every(double seconds, std::function<void()> job) {
    // The floor keeps a zero period from reading as one-shot, which is what interval 0 means. The
    // first run comes after a full period.
    return schedule(seconds, std::max(seconds, 1e-6), std::move(job));
}

Scheduler::TimerHandle ManualScheduler::schedule(double seconds, double interval, std::function<void()> job) {
    std::uint64_t id = nextID_++;
    entries_[id] = Entry{time_ + std::max(seconds, 0.0), interval, std::move(job)};
    return std::make_unique<Handle>(self_, id);
}

void ManualScheduler::cancel(std::uint64_t id) { entries_.erase(id); }

std::size_t ManualScheduler::pending() const { return entries_.size(); }

void ManualScheduler::advance(double seconds) {
    const double target = time_ + std::max(seconds, 0.0);
    for (;;) {
        // The earliest due entry; ties go to the one made first.
        std::uint64_t best = 0;
        double bestDue = std::numeric_limits<double>::infinity();
        for (const auto& [id, e] : entries_) {
            // The map is walked in ascending id, so the strict comparison leaves a tie with the
            // older entry.
            if (e.due < bestDue) {
                bestDue = e.due;
                best = id;
            }
        }
        // Ids start at 1, so 0 means nothing was found. The small tolerance absorbs rounding in
        // summed due times, which near 1000 are spaced about 1e-13 apart.
        if (best == 0 || bestDue > target + 1e-12) break;
        time_ = std::max(time_, bestDue);
        Entry& e = entries_[best];
        std::function<void()> job = e.job;  // the job may cancel its own entry
        if (e.interval > 0) {
            // Counts from the due time, not from the target: with a 0.5 s period set at 1000,
            // advance(1.2) runs the job at 1000.5 and 1001, leaves 1001.5 waiting and ends at
            // 1001.2.
            e.due += e.interval;
        } else {
            entries_.erase(best);
        }
        // Runs last, when the entry is already moved on or erased, so the job can add or cancel
        // timers; `e` must not be used after it.
        job();
    }
    time_ = target;
}

}  // namespace qf
