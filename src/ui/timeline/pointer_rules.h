#pragma once

// The arithmetic of the canvas's pointer, free of widgets: wheel scrolling
// and zooming, the blade's cut position, the gain line's place at a press,
// and paging of the view during playback.

#include <optional>

namespace qf::timeline {

// A wheel step. Line steps (a mouse wheel) are in lines; precise steps (a
// trackpad) in points.
struct WheelStep {
    double dx = 0;
    double dy = 0;
    bool precise = false;
    bool rows = false;  // Shift held: the wheel scrolls the rows
};

// The factor a zooming wheel step scales points-per-second by.
double wheelZoomFactor(const WheelStep& step);

// The scroll a wheel step asks for, in points to subtract from scrollX and
// scrollY: only the dominant axis moves; a mouse wheel without a sideways
// part scrolls sideways, 12 points per line. With `rows`, the wheel's larger
// part scrolls the rows, as Shift with a wheel does on this desktop.
struct ScrollMove {
    double h = 0;
    double v = 0;
};
ScrollMove wheelScroll(const WheelStep& step);

// Where the blade cuts for a time under the pointer (already snapped or on
// the frame grid): none within half a frame of either end of the clip.
std::optional<double> bladeCut(double t, double clipStart, double clipDuration, double fps);

// The gain line's fraction of a clip's height at a gain: +12 dB at 0.1,
// 0 dB at 0.3, −60 dB at 0.92, linear on each side.
double gainNorm(double gainDB);

// The new scrollX while playing when the playhead at x has left the view
// (or lies within 28 points of its right edge): 48 points from the left.
std::optional<double> pagedScrollX(double playhead, double pps, double playheadX, double width, bool playing);

}  // namespace qf::timeline
