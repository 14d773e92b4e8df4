/*
 * Reduces recorded playhead samples and shown viewer frames to the few figures of the handoff
 * report. Times are held in seconds and become milliseconds only when the line is written.
 */
#include "diagnostics/scenarios/handoff_measures.h"

namespace qf::scenarios::handoff {

namespace {

// A playhead that moved less than this counts as standing still.
constexpr double kMoved = 0.000001;

}  // namespace

bool moveDue(int moves, double elapsed) {
    // The first move is due after 1 second, the second after 1.8, the third after 2.6, until
    // kMoves have been made.
    return moves < kMoves && elapsed > 1 + 0.8 * moves;
}

double longestStill(const std::vector<Sample>& samples) {
    if (samples.size() < 2) return 0;
    double anchor = samples.front().time;
    double longest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Samples at 0.0, 0.1, 0.2 and 0.3 s with playheads 0, 0.1, 0.1 and 0.1 give 0.2: the
        // anchor stays at the last advance.
        if (samples[i].playhead > samples[i - 1].playhead + kMoved) {
            anchor = samples[i].time;
        } else if (samples[i].time - anchor > longest) {
            longest = samples[i].time - anchor;
        }
    }
    return longest;
}

double drift(const std::vector<Sample>& samples) {
    if (samples.size() < 2) return 0;
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    // Negative when the playhead fell behind: 9.9 s of progress in 10 s gives -0.1.
    return (last.playhead - first.playhead) - (last.time - first.time);
}

void FrameWatch::see(double now, double shownTime) {
    if (shownTime == lastShown_) return;
    // A negative lastShown_ means there is no earlier frame to compare with.
    if (lastShown_ >= 0) {
        if (now - lastChange_ > longest_) longest_ = now - lastChange_;
        if (shownTime < lastShown_) ++backward_;
    }
    lastChange_ = now;
    lastShown_ = shownTime;
}

QString line(const Report& r) {
    return QString::asprintf(
        "HANDOFF longest still %.0f ms, drift %.0f ms, playing=%s len=%.1f, moves %d, longest between viewer frames "
        "%.0f ms, backward %d",
        r.longestStill * 1000, r.drift * 1000, r.playing ? "yes" : "no", r.length, r.moves,
        r.longestBetweenFrames * 1000, r.backward);
}

}  // namespace qf::scenarios::handoff
