#pragma once

// The arithmetic of the player hand-off measurement, apart from the timers
// that feed it, so it can be checked on recorded samples: when the moves
// fall due, how long the playhead stood still, how far it drifted from the
// clock, and how the viewer's frames came.

#include <vector>

#include <QString>

namespace qf::scenarios::handoff {

// How many times the later clips are moved during playback, and when.
constexpr int kMoves = 3;
// Whether the next move is due `elapsed` seconds into playback with `moves`
// made so far: after 1.0, 1.8 and 2.6 s.
bool moveDue(int moves, double elapsed);

// The editor's playhead read at a clock time (seconds).
struct Sample {
    double time = 0;
    double playhead = 0;
};

// The longest clock span over which the playhead did not move forward (by
// more than a microsecond) between samples; 0 for fewer than two samples.
double longestStill(const std::vector<Sample>& samples);
// How far the playhead ran ahead of the clock from the first sample to the
// last (negative: it fell behind); 0 for fewer than two samples.
double drift(const std::vector<Sample>& samples);

// Watches the media time of the frame last handed to the viewer: the longest
// clock span between two changes, and how often it went back.
class FrameWatch {
public:
    void see(double now, double shownTime);
    double longestBetween() const { return longest_; }
    int backward() const { return backward_; }

private:
    double lastShown_ = -1;
    double lastChange_ = 0;
    double longest_ = 0;
    int backward_ = 0;
};

struct Report {
    double longestStill = 0;  // seconds
    double drift = 0;         // seconds
    bool playing = false;
    double length = 0;  // seconds, of the media played
    int moves = 0;
    double longestBetweenFrames = 0;  // seconds
    int backward = 0;
};

// The "HANDOFF" line.
QString line(const Report& report);

}  // namespace qf::scenarios::handoff
