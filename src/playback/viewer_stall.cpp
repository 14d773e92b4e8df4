#include "playback/viewer_stall.h"

#include <algorithm>
#include <cmath>

namespace qf::playback {

std::optional<double> viewerStall(const ViewerWait& w) {
    double dueFrom = std::max(w.lastTaken, w.askingSince);
    bool off = false;
    if (w.playing) {
        // Frames are due once the scheduled start has begun.
        if (w.startsAt) {
            if (w.now < *w.startsAt) return std::nullopt;
            dueFrom = std::max(dueFrom, *w.startsAt);
        }
        off = std::fabs(w.wanted - w.shown) > kPlayingOff;
    } else {
        // Paused, the picture is due once the latest seek has landed; a seek
        // the watchdog gave up on has not, and an earlier landing is no sign.
        if (w.seekLanded < w.seekStarted || w.lastTaken >= w.seekLanded) return std::nullopt;
        dueFrom = std::max(dueFrom, w.seekLanded);
        off = std::fabs(w.wanted - w.shown) > kPausedOffFrames / std::max(w.fps, 1.0);
    }
    const double waited = w.now - dueFrom;
    if (!off || !(waited > kStallAfter)) return std::nullopt;
    return waited;
}

}  // namespace qf::playback
