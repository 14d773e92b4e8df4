// Animated zoom and pan: the progress of a move, the transform in force at a
// clip-local time, and keeping moves inside a clip as its length changes.

#include <algorithm>
#include <cmath>

#include "model/effect_records.h"
#include "model/motion_records.h"

namespace qf {

namespace {

using Mode = ZoomMove::Mode;

double smoothstep(double u) { return u * u * (3 - 2 * u); }

// 0 → 1 over a → b; a width of 1e-6 or less is a step at a.
double rise(double t, double a, double b, bool smooth) {
    const double w = b - a;
    if (!(w > 1e-6)) return t >= a ? 1 : 0;
    double u = (t - a) / w;
    if (u <= 0) u = 0;
    if (u > 1) u = 1;
    return smooth ? smoothstep(u) : u;
}

double progress(Mode mode, double p1, double p2, double p3, double p4, bool smooth, double t) {
    switch (mode) {
        case Mode::zoomIn:
            return rise(t, p1, p2, smooth);
        case Mode::inOut:
            return t < p3 ? rise(t, p1, p2, smooth) : 1 - rise(t, p3, p4, smooth);
        case Mode::zoomOut:
            return 1 - rise(t, p3, p4, smooth);
    }
    return 0;
}

// Times clamped into 0…length (max with 0 first, then min with length) and
// chained so that none comes before the one before it.
template <class Move>
void fitTimes(Move& m, double length) {
    auto clamp = [length](double v) { return std::min(std::max(v, 0.0), length); };
    m.p1 = clamp(m.p1);
    m.p2 = std::max(m.p1, clamp(m.p2));
    m.p3 = std::max(m.p2, clamp(m.p3));
    m.p4 = std::max(m.p3, clamp(m.p4));
}

template <class Move>
Move scaledTimes(const Move& m, double from, double to) {
    if (!(from > 0) || !(std::abs(from - to) > 1e-9)) return m;
    Move out = m;
    const double factor = to / from;
    out.p1 *= factor;
    out.p2 *= factor;
    out.p3 *= factor;
    out.p4 *= factor;
    fitTimes(out, to);
    return out;
}

// The last moment before a zoom-out starts falling, otherwise the end of the
// rise; always at least 1 ms inside the clip.
double doneTime(Mode mode, double p2, double p3, double length) {
    const double candidate = mode == Mode::zoomOut ? std::max(p3 - 0.001, 0.0) : std::max(p2, 0.0);
    return std::min(candidate, std::max(length - 0.001, 0.0));
}

// At scale s, offsets within ±(s − 1)/2 keep the frame covered; at or below
// 1.001 nothing is clamped.
double covered(double v, double scale) {
    if (!(scale > 1.001)) return v;
    const double r = (scale - 1) / 2;
    return std::min(r, std::max(v, -r));
}

}  // namespace

// ---- ZoomMove ----------------------------------------------------------------------

double ZoomMove::amount(double at) const { return progress(mode, p1, p2, p3, p4, smooth, at); }

ZoomMove ZoomMove::starter(Mode mode, double length) {
    double r = std::clamp(length / 4, 0.5, 2.0);
    r = std::min(r, length / 2);
    ZoomMove m;
    m.mode = mode;
    m.from.reset();
    m.p1 = 0;
    m.p2 = mode == Mode::zoomOut ? 0 : r;
    m.p3 = mode == Mode::zoomIn ? length : length - r;
    m.p4 = length;
    m.smooth = true;
    return m;
}

void ZoomMove::fit(double length) { fitTimes(*this, length); }

ZoomMove ZoomMove::scaled(double from, double to) const { return scaledTimes(*this, from, to); }

double ZoomMove::zoomedTime(double length) const { return doneTime(mode, p2, p3, length); }

// ---- AxisMove ----------------------------------------------------------------------

double AxisMove::amount(double at) const { return progress(mode, p1, p2, p3, p4, smooth, at); }

void AxisMove::fit(double length) { fitTimes(*this, length); }

AxisMove AxisMove::scaled(double from, double to) const { return scaledTimes(*this, from, to); }

double AxisMove::targetTime(double length) const { return doneTime(mode, p2, p3, length); }

// ---- ClipTransform -------------------------------------------------------------------

std::optional<ClipTransform> ClipTransform::at(double t) const {
    const double s = scale;
    if (!zoom && !xMove && !yMove) {
        ClipTransform still = *this;
        still.x = covered(x, s);
        still.y = covered(y, s);
        if (still == ClipTransform{}) return std::nullopt;
        return still;
    }

    double e = s;
    double k = 1;
    if (zoom) {
        const double a = zoom->amount(t);
        const double s0 = zoom->from.value_or(1);
        e = s0 + a * (s - s0);
        // Offsets grow with the zoom itself, so the frame stays covered on the way.
        k = (s > 1.001 && s0 > 1.001) ? (e - 1) / (s - 1) : a;
    }
    const double targetX = covered(x, s);
    const double targetY = covered(y, s);
    const double ox = xMove ? xMove->from + (targetX - xMove->from) * xMove->amount(t) : targetX * k;
    const double oy = yMove ? yMove->from + (targetY - yMove->from) * yMove->amount(t) : targetY * k;

    ClipTransform now;
    now.scale = e;
    now.x = covered(ox, e);
    now.y = covered(oy, e);
    if (now == ClipTransform{}) return std::nullopt;
    return now;
}

void ClipTransform::clampOffsets() {
    x = covered(x, scale);
    y = covered(y, scale);
    if (xMove) xMove->from = covered(xMove->from, scale);
    if (yMove) yMove->from = covered(yMove->from, scale);
}

void ClipTransform::turn(int by) {
    const int current = ((quarterTurns.value_or(0) % 4) + 4) % 4;
    // Reduce `by` first so a huge count cannot overflow.
    const int turns = (current + by % 4 + 4) % 4;
    if (turns == 0)
        quarterTurns.reset();
    else
        quarterTurns = turns;
}

}  // namespace qf
