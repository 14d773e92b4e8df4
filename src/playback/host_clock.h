#pragma once

// The sound output's host clock read as a smooth one, the clock the picture
// plays on. The output counts the frames it has pulled, so its clock moves
// in whole blocks (10 ms on the null output, the device's period
// otherwise); and a pulling thread that a busy machine holds off moves it
// late, then by the whole delay at once. A picture timed by such readings
// stands still and then jumps, and a frame shown for 33 ms may be jumped
// over entirely.
//
// Between readings the clock runs on the steady clock from the latest
// readings that were on time: the highest offset (host − steady) seen
// within the last kWindow seconds. So a pulling thread held up is bridged
// for at least half of kWindow and never by more than kWindow, an output
// that stood still or runs slower than the steady clock is followed within
// kWindow, and the clock never runs backwards: where the output's readings
// fall back, it stands still until they pass it.
//
// Any thread may read it.

#include <mutex>
#include <optional>

namespace qf {

class SmoothHostClock {
public:
    static constexpr double kWindow = 0.3;  // seconds
    // A reading this far below the clock is an output that began counting
    // anew: the clock starts afresh from it.
    static constexpr double kRestart = 1.0;

    // The smooth host time for a reading `host` of the output's clock taken
    // at steady time `steady` (both seconds).
    double read(double steady, double host);

private:
    struct Span {
        double start = 0;  // steady time of its first reading
        double offset = 0;  // the highest offset read in it
    };
    std::mutex lock_;
    std::optional<Span> current_, previous_;
    std::optional<double> last_;
};

}  // namespace qf
