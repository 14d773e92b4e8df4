/*
 * Reduces the waveform buckets under a clip to one decibel figure, by mean power or by largest
 * peak. Both measures take their range from covered() and give none when it does, so neither works
 * on an empty range.
 */
#include "export/audio_levels.h"

#include <algorithm>
#include <cmath>

#include "media/media_store.h"
#include "model/clip.h"

namespace qf {

namespace {

// The waveform buckets [lo, hi) the clip covers; none when it covers none.
struct Covered {
    // Borrowed from the media store's waveform, so a Covered must not outlive it.
    const Waveform& waveform;
    std::size_t lo = 0, hi = 0;
};

std::optional<Covered> covered(const Clip& clip, MediaStore& media) {
    const Waveform* w = media.waveform(clip);
    if (!w || w->peaks.empty()) return std::nullopt;
    const double pps = w->peaksPerSecond;
    const double from = std::trunc(pps * clip.sourceStart);
    const double to = std::trunc(pps * (clip.sourceStart + clip.sourceLength()));
    const auto count = static_cast<double>(w->peaks.size());
    const double lo = std::max(0.0, from);
    // Clamped while still double, as a negative value has no valid std::size_t. At 10 peaks a
    // second, a start of 1.25 and a length of 0.5 give [12, 17).
    const double hi = std::min(count, to);
    if (!(lo < hi)) return std::nullopt;
    return Covered{*w, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi)};
}

}  // namespace

std::optional<double> AudioLevels::envelopeDB(const Clip& clip, MediaStore& media) {
    const auto c = covered(clip, media);
    if (!c) return std::nullopt;
    double squares = 0;
    std::size_t n = 0;
    for (std::size_t i = c->lo; i < c->hi; ++i) {
        const float p = c->waveform.peaks[i];
        if (!(p > kSilence)) continue;
        squares += static_cast<double>(p) * p;
        ++n;
    }
    if (n == 0) return std::nullopt;
    // The peaks are already squared, hence 10 and not 20: peaks all at 0.5 give about -6 dB.
    return 10 * std::log10(squares / static_cast<double>(n));
}

std::optional<double> AudioLevels::peakDB(const Clip& clip, MediaStore& media) {
    const auto c = covered(clip, media);
    if (!c) return std::nullopt;
    const float peak = *std::max_element(c->waveform.peaks.begin() + static_cast<std::ptrdiff_t>(c->lo),
                                         c->waveform.peaks.begin() + static_cast<std::ptrdiff_t>(c->hi));
    if (!(peak > 0)) return std::nullopt;
    return 20 * std::log10(static_cast<double>(peak));
}

}  // namespace qf
