// Speed ramps: the mapping between a clip's source time and timeline time when
// its speed eases from a start speed into its own speed and out to an end speed.

#include <algorithm>
#include <array>
#include <cmath>

#include "model/clip.h"
#include "model/motion_records.h"
#include "model/source_clock.h"

namespace qf {

namespace {

double smoothstep(double u) { return u * u * (3 - 2 * u); }

// Speeds ease geometrically, so a ramp from 0.5 to 2 passes 1 half-way.
double blend(double a, double b, double u) {
    const double la = std::log(a);
    return std::exp(la + smoothstep(u) * (std::log(b) - la));
}

// Simpson's rule needs an even count; 24 keeps a full ease within 1e-7 of
// the exact integral while staying cheap enough for every frame.
constexpr int kSimpsonIntervals = 24;

// The speed just inside a piece at each of its ends. They differ from the
// speed at the point itself only where an ease has zero width: there the
// speed jumps, and the far side's speed must not leak into the piece (it
// would throw Simpson's rule off by a sizeable part of the piece).
double speedAfter(const SpeedRamp& ramp, double x, double mid) {
    if (x == ramp.outTo && ramp.outFrom == ramp.outTo) return ramp.speed(std::nextafter(x, HUGE_VAL), mid);
    return ramp.speed(x, mid);
}
double speedBefore(const SpeedRamp& ramp, double e, double mid) {
    if (e == ramp.inFrom && ramp.inFrom == ramp.inTo) return ramp.speed(std::nextafter(e, -HUGE_VAL), mid);
    return ramp.speed(e, mid);
}

// Timeline seconds for one stretch of source with no break point inside it.
double piece(const SpeedRamp& ramp, double x, double e, double mid) {
    const double r = speedAfter(ramp, x, mid);
    const double s = speedBefore(ramp, e, mid);
    const double c = ramp.speed((x + e) * 0.5, mid);
    if (std::abs(r - s) < 1e-12 && std::abs(r - c) < 1e-12) return (e - x) / r;
    const double h = (e - x) / kSimpsonIntervals;
    double sum = 1 / r + 1 / s;
    for (int j = 1; j < kSimpsonIntervals; ++j) sum += (j % 2 == 1 ? 4.0 : 2.0) / ramp.speed(x + h * j, mid);
    return h * sum / 3;
}

}  // namespace

// ---- SpeedRamp -----------------------------------------------------------------

double SpeedRamp::speed(double at, double mid) const {
    if (at < inTo) {
        if (at <= inFrom) return startSpeed;
        return blend(startSpeed, mid, (at - inFrom) / (inTo - inFrom));
    }
    if (!(at > outFrom)) return mid;
    if (at >= outTo) return endSpeed;
    return blend(mid, endSpeed, (at - outFrom) / (outTo - outFrom));
}

double SpeedRamp::span(double from, double to, double mid) const {
    if (from > to) return -span(to, from, mid);
    // Not sorted on purpose: an out-of-order ramp still walks monotonically
    // from `from` to `to`, only the piece boundaries differ.
    const std::array<double, 5> points{inFrom, inTo, outFrom, outTo, to};
    double x = from;
    double total = 0;
    for (double p : points) {
        if (!(x < p)) continue;
        const double e = std::min(to, p);
        if (x < e) total += piece(*this, x, e, mid);
        if (!(e < to)) break;
        x = e;
    }
    return total;
}

double SpeedRamp::source(double from, double after, double mid) const {
    double remaining = std::abs(after);
    if (remaining < 1e-12) return from;
    const bool forward = after > 0;

    std::array<double, 4> points{};
    std::size_t count = 0;
    for (double p : {inFrom, inTo, outFrom, outTo})
        if (forward ? p > from : p < from) points[count++] = p;
    if (forward)
        std::stable_sort(points.begin(), points.begin() + count, [](double a, double b) { return a < b; });
    else
        std::stable_sort(points.begin(), points.begin() + count, [](double a, double b) { return a > b; });

    double x = from;
    for (std::size_t i = 0; i < count; ++i) {
        const double p = points[i];
        const double q = std::abs(span(x, p, mid));
        if (remaining <= q) {
            double lo = 0;
            double hi = 1;
            for (int step = 0; step < 40; ++step) {
                const double f = (lo + hi) / 2;
                if (std::abs(span(x, x + (p - x) * f, mid)) < remaining)
                    lo = f;
                else
                    hi = f;
            }
            return x + ((p - x) * (lo + hi)) * 0.5;
        }
        remaining -= q;
        x = p;
    }
    // Past the last break point the speed is constant.
    if (forward) return x + remaining * speed(x + 1e-9, mid);
    return x - remaining * speed(x - 1e-9, mid);
}

SpeedRamp SpeedRamp::mirrored(double length) const {
    SpeedRamp m;
    m.inFrom = length - outTo;
    m.inTo = length - outFrom;
    m.outFrom = length - inTo;
    m.outTo = length - inFrom;
    m.startSpeed = endSpeed;
    m.endSpeed = startSpeed;
    return m;
}

// ---- Clip ------------------------------------------------------------------------

bool Clip::isRamped() const { return ramp.has_value() && playsSource(); }

double Clip::sourceLength() const {
    if (isRamped()) return sourceTime(start + duration) - sourceStart;
    return duration * speed;
}

double Clip::timelineSpan(double from, double to) const {
    if (isRamped()) return ramp->span(from, to, speed);
    return (to - from) / speed;
}

double Clip::sourceTime(double at) const {
    if (isRamped()) return ramp->source(sourceStart, at - start, speed);
    return sourceStart + (at - start) * speed;
}

double Clip::speedAtSource(double at) const {
    if (isRamped()) return ramp->speed(at, speed);
    return speed;
}

Clip::SpeedRange Clip::speedRange() const {
    if (!isRamped()) return {speed, speed};
    return {std::min({ramp->startSpeed, speed, ramp->endSpeed}), std::max({ramp->startSpeed, speed, ramp->endSpeed})};
}

// ---- SourceClock -------------------------------------------------------------------

SourceClock::SourceClock(const Clip& clip) : start(clip.start), sourceStart(clip.sourceStart) {
    if (clip.freeze == true) {
        speed = 0;
        ramp.reset();
    } else {
        speed = clip.speed;
        ramp = clip.ramp;
    }
}

double SourceClock::sourceTime(double at) const {
    if (ramp) return ramp->source(sourceStart, at - start, speed);
    return sourceStart + (at - start) * speed;
}

}  // namespace qf
