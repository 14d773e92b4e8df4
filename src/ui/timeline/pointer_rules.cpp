/*
 * Stateless arithmetic: wheel steps, times, gains and playhead positions go in, and the result
 * depends on nothing else.
 */
#include "ui/timeline/pointer_rules.h"

#include <cmath>

namespace qf::timeline {

double wheelZoomFactor(const WheelStep& step) {
    const double k = step.precise ? 1 : 8;
    // The exponential makes equal steps up and down cancel. One mouse line up gives exp(0.096),
    // about 1.10.
    return std::exp(k * step.dy * 0.012);
}

ScrollMove wheelScroll(const WheelStep& step) {
    if (step.rows) {
        // Some systems turn a wheel sideways under Shift: either way it is the rows.
        const double amount = std::abs(step.dy) >= std::abs(step.dx) ? step.dy : step.dx;
        return {0, step.precise ? amount : 12 * amount};
    }
    double h = step.dx;
    double v = step.dy;
    if (!step.precise) {
        if (std::abs(step.dx) < 0.01) {
            h = 12 * step.dy;
            v = 0;
        } else {
            h = 12 * step.dx;
            v = 12 * step.dy;
        }
    }
    // A tie goes to the sideways axis.
    if (std::abs(v) <= std::abs(h)) return {h, 0};
    return {0, v};
}

std::optional<double> bladeCut(double t, double clipStart, double clipDuration, double fps) {
    const double half = 0.5 / fps;
    if (clipStart + half < t && t < clipStart + clipDuration - half) return t;
    return std::nullopt;
}

// The input is not clamped: −30 dB gives 0.3 + 0.31 = 0.61, and +24 dB gives −0.1, above the clip.
double gainNorm(double g) { return g >= 0 ? 0.3 - g / 12 * 0.2 : 0.3 - g / 60 * 0.62; }

std::optional<double> pagedScrollX(double playhead, double pps, double playheadX, double width, bool playing) {
    // A playhead left of the view has a negative playheadX.
    if (!playing || (playheadX >= 0 && playheadX <= width - 28)) return std::nullopt;
    return playhead * pps - 48;
}

}  // namespace qf::timeline
