#pragma once

// The arithmetic of the viewer's refresh, apart from the widget: when each
// refresh runs, which moment of the picture's clock it shows, and how the
// refresh keeps its phase against the frame clock.
//
// A refresh shows the frame on screen at its own deadline, never at the
// moment its timer happened to fire: timers run late or early by a
// millisecond or more, and a refresh that lands near a frame change would
// otherwise show one frame twice and skip the next. While the picture plays,
// each deadline is moved into the middle of its slot of the frame clock, so
// the refresh keeps the widest margin from every frame change. A refresh
// that runs more than an interval late stands for the latest deadline it
// passed, and the deadlines it skipped are counted.
//
// The picture's clock is the sound output's host clock, which moves in
// whole blocks (10 ms on the null output, the device's period otherwise);
// `HostClockFollower` reads it as a smooth clock on the steady one.
//
// Times are seconds on the steady clock unless named host times.

#include <cstdint>
#include <optional>

namespace qf::viewer {

// A smooth host clock from readings of a stepped one: the host clock never
// runs ahead of the true time, so the highest offset (host − steady) seen
// lately is the nearest to it. The estimate sinks slowly between readings
// so that a host clock running slower than the steady one is followed; a
// reading far below it (the output restarted its count) starts afresh.
class HostClockFollower {
public:
    static constexpr double kSink = 0.001;   // seconds per second
    static constexpr double kRestart = 0.1;  // seconds below the estimate

    // A reading `host` of the host clock taken at steady time `steady`.
    void sample(double steady, double host);
    bool valid() const { return offset_.has_value(); }
    // The host time at a steady time; the steady time itself before any reading.
    double hostAt(double steady) const;
    void reset() { offset_.reset(); }

private:
    std::optional<double> offset_;
    double at_ = 0;
};

// Where the frame clock stands at a deadline: the picture's position in
// frames (frame n shows from n to n + 1) and its speed in frames per second
// of steady time (negative playing backwards, 0 paused).
struct FrameMotion {
    double position = 0;
    double speed = 0;
};

// The frame on screen at a position (frame times a hair below a whole
// frame count as that frame, as the player's queue does).
long frameAt(double position);

// How many evenly spaced phases of one frame the refreshes fall on when the
// frame period and the refresh interval stand in a small ratio p : q (60 fps
// on 60 Hz: 1; 30 fps: 2; 24 fps: 5; 25 fps: 12); 0 when they do not.
int phaseSlots(double framePeriod, double interval);

// The shift of a deadline that puts it in the middle of its phase slot, with
// the frame clock's motion at that deadline; 0 while the deadline sits near
// enough to the middle, paused, or when the rates share no small ratio. The
// shift never moves a deadline out of the frame it falls in.
double phaseShift(const FrameMotion& motion, double interval);

class RefreshCadence {
public:
    explicit RefreshCadence(double interval = 1.0 / 60) : interval_(interval) {}

    double interval() const { return interval_; }
    void setInterval(double interval) { interval_ = interval; }

    // Starts counting at `now`: the first refresh is due at once.
    void start(double now) {
        deadline_ = now;
        started_ = true;
    }
    bool started() const { return started_; }

    // A refresh runs at `now`: the deadline it stands for. A refresh that
    // fires early stands for its own deadline; one that runs more than an
    // interval late stands for the latest deadline passed, and the deadlines
    // in between count as missed.
    double begin(double now);
    // The deadline of the next refresh, kept a whole interval after the one
    // just run and re-phased by the frame clock's motion at the current
    // deadline (none: not playing).
    double next(const std::optional<FrameMotion>& motionAtDeadline);
    double deadline() const { return deadline_; }

    // Refreshes that never ran because the one before ran too late.
    std::uint64_t missed() const { return missed_; }

private:
    double interval_;
    double deadline_ = 0;
    bool started_ = false;
    std::uint64_t missed_ = 0;
};

}  // namespace qf::viewer
