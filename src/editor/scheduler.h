#pragma once

// Time and timers for the editor model. Everything the model waits for (the
// 30 ms rebuild spacing, the 0.8 s live auto-commit, the autosave tick, the
// 2 s idle rule, the scrub settle) goes through one Scheduler, so the app runs
// on Qt timers while tests and developer runs step a manual clock instead of
// sleeping.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/json_coding.h"

namespace qf {

class Scheduler {
public:
    // A pending timer; destroying the handle cancels it.
    class Timer {
    public:
        virtual ~Timer() = default;
    };
    using TimerHandle = std::unique_ptr<Timer>;

    virtual ~Scheduler() = default;

    // Monotonic seconds, for spacing work (rebuilds, ticks, scrub grains).
    virtual double mediaTime() const = 0;
    // The calendar date, for `lastEdit` and anything compared with it.
    virtual json::Date now() const = 0;

    // Runs `job` once on the main thread after `seconds` (0: the next turn of
    // the main loop).
    virtual TimerHandle after(double seconds, std::function<void()> job) = 0;
    // The same without a handle: the job cannot be cancelled, so it must check
    // that what it works on still exists.
    virtual void post(double seconds, std::function<void()> job) = 0;
    // Runs `job` on the main thread every `seconds` until the handle goes.
    virtual TimerHandle every(double seconds, std::function<void()> job) = 0;

    // The process-wide scheduler on Qt's main loop.
    static Scheduler& main();
};

// A clock that only moves when told to: timers fire, in due order, while
// `advance` passes their time. Both clocks of the Scheduler derive from the
// one value, so "2 s since the last edit" means two advanced seconds.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(double startTime = 1000);

    double mediaTime() const override { return time_; }
    json::Date now() const override { return {dateBase_ + time_}; }
    TimerHandle after(double seconds, std::function<void()> job) override;
    void post(double seconds, std::function<void()> job) override;
    TimerHandle every(double seconds, std::function<void()> job) override;

    // Moves the clock forward, running every timer that falls due on the way
    // at its own time (timers added meanwhile included).
    void advance(double seconds);
    // Runs what is due now (zero-delay work) without moving the clock.
    void runDue() { advance(0); }
    // Timers still waiting.
    std::size_t pending() const;

private:
    struct Entry {
        double due = 0;
        double interval = 0;  // 0: one-shot
        std::function<void()> job;
    };
    class Handle;

    TimerHandle schedule(double seconds, double interval, std::function<void()> job);
    void cancel(std::uint64_t id);

    double time_;
    double dateBase_ = 700000000;  // an arbitrary date, seconds since 2001
    std::uint64_t nextID_ = 1;
    std::map<std::uint64_t, Entry> entries_;
    std::shared_ptr<ManualScheduler*> self_;
};

}  // namespace qf
