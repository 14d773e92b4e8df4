/*
 * Rounds a time to its nearest frame and signals only when that changes.
 */
#include "editor/timeline_view_state.h"

#include <cmath>

namespace qf {

void Clock::update(double time, double fps) {
    long long f = std::llround(time * fps);
    if (f == frame_) return;
    frame_ = f;
    emit frameChanged(f);
}

}  // namespace qf
