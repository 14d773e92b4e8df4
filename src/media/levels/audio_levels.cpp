/*
 * Turns waveform peaks into level figures for one clip and into the timeline spans where a track
 * sounds. For the two dB measures, covered() maps the played part of the source to a range of
 * buckets. activity() instead walks each clip in short timeline windows, so that gain, fades and
 * source time are taken into account, and its sorted, merged spans have the form duckGain() takes.
 * Nothing is kept between calls.
 */
#include "media/levels/audio_levels.h"

#include <algorithm>
#include <cmath>

#include "media/media_store.h"
#include "model/clip.h"
#include "model/project.h"

namespace qf {

namespace {

// The waveform buckets [lo, hi) the clip covers; none when it covers none.
struct Covered {
    // Borrowed from the media reads, so a Covered is for use at once and must not outlive that
    // waveform.
    const Waveform& waveform;
    std::size_t lo = 0, hi = 0;
};

// Cuts the clip's source range to the waveform's length. With 100 peaks per second, a source start
// of 1.5 s and a source length of 2 s, it gives buckets 150 up to but not including 350.
std::optional<Covered> covered(const Clip& clip, MediaReads& media) {
    const Waveform* w = media.waveform(clip);
    if (!w || w->peaks.empty()) return std::nullopt;
    const double pps = w->peaksPerSecond;
    const double from = std::trunc(pps * clip.sourceStart);
    const double to = std::trunc(pps * (clip.sourceStart + clip.sourceLength()));
    const auto count = static_cast<double>(w->peaks.size());
    const double lo = std::max(0.0, from);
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
    // The values are squared, so the factor is 10, not 20. Peaks 0.5, 0.5 and 0.001 leave out the
    // last as silence and give a mean of 0.25, about -6 dB.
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

std::vector<AudioLevels::Span> AudioLevels::activity(const Uuid& track, const Project& project, MediaReads& media) {
    std::vector<Span> spans;
    for (const Clip& clip : project.clips) {
        if (clip.trackID != track || clip.kind != ClipKind::audio) continue;
        const Waveform* w = media.waveform(clip);
        if (!w || w->peaks.empty() || !(clip.duration > 0)) continue;
        // A clip turned down to -59.5 dB or lower counts as muted: its gain is 0 and no window of
        // it can be active.
        const double gain = clip.gainDB <= -59.5 ? 0 : std::pow(10.0, clip.gainDB / 20);
        const double pps = w->peaksPerSecond;
        // The last valid index, used inclusively below, so a window shorter than one bucket still
        // reads the bucket it falls in. A window past the waveform's end reads nothing and counts
        // as quiet.
        const auto last = static_cast<double>(w->peaks.size()) - 1;
        const double end = clip.start + clip.duration;
        bool isOpen = false;
        double openedAt = 0;
        for (double at = clip.start; at < end; at += kWindow) {
            const double lo = std::max(0.0, std::trunc(pps * clip.sourceTime(at)));
            const double hi = std::min(last, std::trunc(pps * clip.sourceTime(at + kWindow)));
            float peak = 0;
            for (double i = lo; i <= hi; ++i) peak = std::max(peak, w->peaks[static_cast<std::size_t>(i)]);
            const bool active = peak * gain * clip.fadeGain(at) > kActiveLevel;
            if (active && !isOpen) {
                isOpen = true;
                openedAt = at;
            }
            if (!active && isOpen) {
                spans.push_back({openedAt, at});
                isOpen = false;
            }
        }
        // Sound that lasts to the clip's end closes there, not at the end of the last window,
        // which may reach beyond the clip.
        if (isOpen) spans.push_back({openedAt, end});
    }
    // Clips come in project order, and the merge below compares a span with the last merged one
    // only, so it needs them by start time.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        // Spans 0–1 and 1.3–2 become 0–2, while 0–1 and 1.4–2 stay apart. The larger end is kept
        // because an overlapping span may finish inside the earlier one.
        if (!merged.empty() && s.start - merged.back().end < kMergeGap)
            merged.back().end = std::max(merged.back().end, s.end);
        else
            merged.push_back(s);
    }
    return merged;
}

double AudioLevels::duckGain(double at, const std::vector<Span>& spans, double low) {
    double gain = 1;
    for (const Span& s : spans) {
        if (at < s.start - kDuckAttack || at > s.end + kDuckRelease) continue;
        // The ramp is 0 inside the span and 1 at the outer edges; the factor 2 is 1 / kDuckRelease
        // and has to change with it. With low 0.2, 0.25 s after a span the ramp is 0.5 and the
        // gain 0.6. Where ramps overlap, the lowest gain wins.
        const double ramp = at < s.start ? (s.start - at) / kDuckAttack : at > s.end ? (at - s.end) * 2 : 0;
        gain = std::min(gain, low + (1 - low) * ramp);
    }
    return gain;
}

}  // namespace qf
