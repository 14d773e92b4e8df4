/*
 * Applies a gain and an optional peak limiter to interleaved stereo sound arriving in blocks, and
 * hides the limiter's delay. process() drops the silence that comes out first, and tail(), called
 * after the last block, returns the frames the limiter still holds. read_ and emitted_ carry the
 * frame counts from call to call.
 */
#include "export/limited_sound.h"

#include <algorithm>
#include <cmath>

namespace qf {

LimitedSound::LimitedSound(double gainDB, std::optional<double> limitDB)
    : processing_(limitDB.has_value() || gainDB != 0), gain_(static_cast<float>(std::pow(10.0, gainDB / 20))) {
    if (limitDB) {
        limiter_.emplace(*limitDB);
        latency_ = PeakLimiter::kLatency;
    }
}

std::vector<float> LimitedSound::process(const float* samples, int frames) {
    std::vector<float> out(samples, samples + 2 * static_cast<std::size_t>(std::max(frames, 0)));
    if (gain_ != 1)
        for (float& s : out) s *= gain_;
    if (limiter_)
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            const auto [l, r] = limiter_->step(out[i], out[i + 1]);
            out[i] = l;
            out[i + 1] = r;
        }
    // The first `latency` frames out of the limiter are its initial silence.
    const long long discard = static_cast<long long>(latency_) - read_;
    read_ += frames;
    if (discard >= frames) return {};
    if (discard > 0) out.erase(out.begin(), out.begin() + 2 * discard);
    emitted_ += static_cast<long long>(out.size() / 2);
    return out;
}

std::vector<float> LimitedSound::tail() {
    if (!limiter_ || read_ == 0) return {};
    std::vector<float> flushed(2 * static_cast<std::size_t>(latency_));
    for (std::size_t i = 0; i < flushed.size(); i += 2) {
        const auto [l, r] = limiter_->step(0, 0);
        flushed[i] = l;
        flushed[i + 1] = r;
    }
    // In that example 400 were read and 160 returned, so 240 are owed. For sound shorter than the
    // latency, only the last frames of the flush are real.
    const long long owed = std::min<long long>(std::max<long long>(read_ - emitted_, 0), latency_);
    if (owed == 0) return {};
    std::vector<float> out(flushed.end() - 2 * owed, flushed.end());
    emitted_ += owed;
    return out;
}

}  // namespace qf
