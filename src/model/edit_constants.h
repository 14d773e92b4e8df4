#pragma once

// The measures every edit rule shares: when two clip edges count as one time,
// when two clips touch, and how short a trim may leave a clip. Each rule says
// whether it compares strictly or inclusively; these only name the distances.

#include <algorithm>
#include <cmath>

namespace qf {

// Two edges closer than this are the same time; a clip reaching no more than
// this past a neighbour's edge does not overlap it; a clip no longer than this
// is empty and goes at the next repair.
inline constexpr double kOverlapTolerance = 1e-6;

// Half a frame: two clips touch when one's end and the other's start lie
// within this of each other (inclusive); a cut must lie further inside.
inline double touchingTolerance(double fps) { return 0.5 / fps; }

// One sequence frame; also the shortest in/out range that counts as a range
// and the shortest length retiming leaves.
inline double oneFrame(double fps) { return 1.0 / fps; }

// The shortest length a trim may leave: one frame, never under 1/60 s, so a
// 120 fps sequence still keeps trimmed clips grabbable.
inline constexpr double kShortestClipFloor = 1.0 / 60.0;
inline double shortestClipLength(double fps) {
    double frame = 1.0 / fps;
    if (std::isnan(frame)) return kShortestClipFloor;
    return std::max(frame, kShortestClipFloor);
}

// Times land on the frame grid by rounding the frame count, halves away from
// zero (std::round, never the banker's rounding of nearbyint).
inline double roundToFrame(double seconds, double fps) { return std::round(seconds * fps) / fps; }

}  // namespace qf
