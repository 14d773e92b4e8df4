#pragma once

// The arithmetic of the playback measurements, apart from the clocks and the
// engine they sample, so it can be checked on recorded samples: frame gaps and
// loop wraps, the scrub sweep and seek positions, the landing-time summary and
// the mean colour of a shown frame.

#include <array>
#include <optional>
#include <vector>

#include <QString>

#include "platform/av/video_frame.h"

namespace qf::scenarios {

// What the loop measurement sees of the viewer: the gaps between new frames
// and the moments the playhead jumped back.
class LoopRecorder {
public:
    // A new frame seen at `time`, `gap` seconds after the one before it.
    struct Gap {
        double time = 0;
        double gap = 0;
        friend bool operator==(const Gap&, const Gap&) = default;
    };

    // Playback starts now, with the playhead at `playhead`.
    void begin(double now, double playhead);
    // One sample: the host clock, the engine's shown time and the playhead.
    // True when the playhead fell more than half a second back (a wrap),
    // which is recorded at `now`.
    bool take(double now, double shown, double playhead);

    const std::vector<Gap>& gaps() const { return gaps_; }
    const std::vector<double>& wraps() const { return wraps_; }

private:
    std::vector<Gap> gaps_;
    std::vector<double> wraps_;
    double lastShown_ = -1;
    double lastNewFrame_ = 0;
    double previousPlayhead_ = 0;
};

// The gap at index count ÷ 2 of the sorted gaps (the upper middle for an even
// count); none without gaps.
std::optional<double> typicalGap(const std::vector<LoopRecorder::Gap>& gaps);
// The largest gap among the samples strictly less than half a second from
// `wrap`, either side; 0 when none is that close.
double longestGapNear(const std::vector<LoopRecorder::Gap>& gaps, double wrap);
// "LOOP typical frame N ms" ("-" in place of N when no two frames were seen).
QString typicalFrameLine(const std::vector<LoopRecorder::Gap>& gaps);
// "LOOP wraps=N longest gap at each: " and each wrap's longest gap, joined by ", ".
QString wrapsLine(const std::vector<LoopRecorder::Gap>& gaps, const std::vector<double>& wraps);

// Where the scrub sweep puts the playhead at step i (0…239) of a project of
// `duration` seconds: forward from a fifth of it and back, never within the
// last tenth of a second.
double sweepPosition(int step, double duration);
// The k-th (0…23) of the seek series' scattered targets, 10 % to about 87 %.
double seekTarget(int k, double duration);

// The sorted landing times' element at count ÷ 2, and the slowest; zeros when empty.
struct Landings {
    double median = 0;
    double slowest = 0;
};
Landings summarize(std::vector<double> milliseconds);

// The mean red, green and blue (0…255) of every 8th pixel of every 8th row;
// none for a frame without pixels.
std::optional<std::array<double, 3>> meanColour(const av::VideoFrame& frame);

}  // namespace qf::scenarios
