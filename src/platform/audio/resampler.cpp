/*
 * Turns a stream of stereo blocks into another rate by placing each output frame between its two
 * input neighbours. The last input frame is kept across calls, so a block that follows on directly
 * can fill the gap between the two; a jump resets the place.
 */
#include "platform/audio/resampler.h"

#include <cmath>

namespace qf::audio {

std::int64_t LinearResampler::push(const float* in, int frames, std::int64_t firstFrame, std::vector<float>& out) {
    if (frames <= 0) return next_;
    if (!primed_ || firstFrame != lastFrame_ + 1) {
        // A fresh start (or a jump): begin at the first output frame at or
        // after this block's first input frame.
        next_ = static_cast<std::int64_t>(
            std::ceil(static_cast<double>(firstFrame) * outRate_ / static_cast<double>(inRate_) - 1e-9));
        primed_ = false;
    }
    const std::int64_t first = next_;
    const std::int64_t lastIn = firstFrame + frames - 1;
    auto sample = [&](std::int64_t i, int c) -> float {
        if (i < firstFrame) return last_[c];
        return in[(i - firstFrame) * 2 + c];
    };
    for (;;) {
        const double x = static_cast<double>(next_) * inRate_ / static_cast<double>(outRate_);
        auto i = static_cast<std::int64_t>(std::floor(x));
        const double f = x - static_cast<double>(i);
        // A frame that lies past the last input waits for the next push. From 24000 to 48000,
        // input 0…3 gives output 0…6; output 7, at 3.5, is later made from last_ and input frame
        // 4.
        if (i > lastIn || (i == lastIn && f > 1e-9)) break;
        if (i < firstFrame && !(primed_ && i == lastFrame_)) {
            ++next_;
            continue;
        }
        for (int c = 0; c < 2; ++c) {
            const float a = sample(i, c);
            const float b = f > 1e-9 ? sample(i + 1, c) : a;
            out.push_back(static_cast<float>(a + (b - a) * f));
        }
        ++next_;
    }
    last_[0] = in[(frames - 1) * 2];
    last_[1] = in[(frames - 1) * 2 + 1];
    lastFrame_ = lastIn;
    primed_ = true;
    return first;
}

}  // namespace qf::audio
