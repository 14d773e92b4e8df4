#include "ui/viewer/refresh_cadence.h"

#include <algorithm>
#include <cmath>

namespace qf::viewer {

namespace {

// How far from a whole ratio the rates may stand and still share phases:
// enough for 59.94 Hz against 60 fps or 23.976 fps against 24 fps.
constexpr double kRatioTolerance = 0.02;
constexpr int kLargestDenominator = 6;
// A deadline this near the middle of its slot (in slots) is left where it is,
// so the timer is not nudged on every refresh.
constexpr double kCentred = 0.125;

double fraction(double x) { return x - std::floor(x); }

}  // namespace

void HostClockFollower::sample(double steady, double host) {
    if (!std::isfinite(steady) || !std::isfinite(host)) return;
    const double offset = host - steady;
    if (!offset_) {
        offset_ = offset;
        at_ = steady;
        return;
    }
    const double sunk = *offset_ - kSink * std::max(0.0, steady - at_);
    offset_ = offset > sunk || offset < sunk - kRestart ? offset : sunk;
    at_ = steady;
}

double HostClockFollower::hostAt(double steady) const { return offset_ ? steady + *offset_ : steady; }

long frameAt(double position) { return static_cast<long>(std::floor(position + 1e-4)); }

int phaseSlots(double framePeriod, double interval) {
    if (!(framePeriod > 0) || !(interval > 0) || !std::isfinite(framePeriod) || !std::isfinite(interval)) return 0;
    const double ratio = framePeriod / interval;
    for (int q = 1; q <= kLargestDenominator; ++q) {
        const double pq = ratio * q;
        const double p = std::round(pq);
        if (p >= 1 && std::fabs(pq - p) <= kRatioTolerance) return static_cast<int>(p);
    }
    return 0;
}

double phaseShift(const FrameMotion& motion, double interval) {
    if (!std::isfinite(motion.position) || !std::isfinite(motion.speed) || motion.speed == 0) return 0;
    const double period = 1 / std::fabs(motion.speed);
    const int phases = phaseSlots(period, interval);
    if (phases == 0) return 0;
    // How far through its frame the deadline falls, in the direction the picture moves.
    const double through = fraction(motion.speed > 0 ? motion.position : -motion.position);
    const double off = fraction(through * phases) - 0.5;
    if (std::fabs(off) <= kCentred) return 0;
    return -off * period / phases;
}

double RefreshCadence::begin(double now) {
    if (!started_) start(now);
    const double late = now - deadline_;
    if (late >= interval_ && interval_ > 0) {
        const double passed = std::floor(late / interval_);
        deadline_ += passed * interval_;
        missed_ += static_cast<std::uint64_t>(passed);
    }
    return deadline_;
}

double RefreshCadence::next(const std::optional<FrameMotion>& motionAtDeadline) {
    double due = deadline_ + interval_;
    if (motionAtDeadline) {
        const FrameMotion atNext{motionAtDeadline->position + motionAtDeadline->speed * interval_, motionAtDeadline->speed};
        due += phaseShift(atNext, interval_);
    }
    deadline_ = due;
    return due;
}

}  // namespace qf::viewer
