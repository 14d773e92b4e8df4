// Placing a clip's media on a composition track: the part of the source it
// uses, where it lands and how it is stretched. Pictures and sounds share it,
// so a retimed clip's sound and picture are stretched alike.

#include <algorithm>
#include <cmath>

#include "platform/av/media_file.h"
#include "render/composition/composition_builder.h"

namespace qf::CompositionBuilder {

namespace {

using av::Ticks;
using av::toTicks;

// A freeze frame holds this much source (1/60 s) for its whole length.
constexpr Ticks kFreezeSpan = av::kTimescale / 60;
// Pieces per second of timeline along an eased ramp span, and their bounds.
constexpr double kRampPiecesPerSecond = 30;
constexpr int kMinRampPieces = 4;
constexpr int kMaxRampPieces = 90;

// The span a freeze holds, kept inside the frame shown at F: a span running
// past the frame's end would show the next frame for the rest of the hold.
// For a picture track of a declared rate the span ends by that frame's end,
// and a source of more than 60 frames a second holds one frame's length;
// otherwise the sixtieth of a second from F is held as it is.
av::TickRange heldSpan(Ticks F, const av::MediaFile* source, int sourceTrack, double rangeStart) {
    const av::TrackInfo* info = source ? source->track(sourceTrack) : nullptr;
    if (!info || info->type != av::MediaType::video || !(info->nominalFrameRate > 0)) return {F, kFreezeSpan};
    const double frame = 1 / info->nominalFrameRate;
    const Ticks span = std::clamp<Ticks>(toTicks(frame), 1, kFreezeSpan);
    const double k = std::floor((av::fromTicks(F) - rangeStart) / frame + 1e-6);
    const Ticks frameStart = toTicks(rangeStart + k * frame);
    const Ticks frameEnd = toTicks(rangeStart + (k + 1) * frame);
    if (F + span <= frameEnd) return {F, span};
    return {std::max(frameStart, frameEnd - span), span};
}

}  // namespace

bool insert(const Clip& clip, const std::shared_ptr<const av::MediaFile>& source, int sourceTrack, av::TimeRange range,
            av::CompositionTrack& into, av::Ticks& cursor) {
    const Ticks S = toTicks(clip.start);
    const Ticks E = toTicks(clip.start + clip.duration);
    if (S < cursor || E <= S) return false;
    const Ticks rangeStart = toTicks(range.start);
    const Ticks rangeEnd = toTicks(range.end());

    if (clip.freeze == true) {
        Ticks F = std::max(toTicks(clip.sourceStart), rangeStart);
        if (F + kFreezeSpan > rangeEnd) F = rangeEnd - kFreezeSpan;
        if (F < rangeStart) return false;
        const av::TickRange held = heldSpan(F, source.get(), sourceTrack, range.start);
        if (!into.insertTimeRange(held, source, sourceTrack, S)) return false;
        into.scaleTimeRange({S, held.duration}, E - S);
        cursor = E;
        return true;
    }

    if (clip.ramp && clip.playsSource()) return insertRamped(clip, source, sourceTrack, range, into, cursor);

    const Ticks F = std::max(toTicks(clip.sourceStart), rangeStart);
    Ticks T = E - S;
    const bool unitSpeed = std::fabs(clip.speed - 1) < 1e-9;
    Ticks D = unitSpeed ? T : toTicks(clip.duration * clip.speed);
    const Ticks A = rangeEnd - F;
    if (A <= 0) return false;
    if (D > A) {
        // The source runs out: use what there is, at the clip's pace.
        D = A;
        T = unitSpeed ? A : std::min(T, toTicks(av::fromTicks(A) * (1 / clip.speed)));
    }
    if (D <= 0 || T <= 0) return false;
    if (!into.insertTimeRange({F, D}, source, sourceTrack, S)) return false;
    if (D != T) into.scaleTimeRange({S, D}, T);
    cursor = S + T;
    return true;
}

bool insertRamped(const Clip& clip, const std::shared_ptr<const av::MediaFile>& source, int sourceTrack,
                  av::TimeRange range, av::CompositionTrack& into, av::Ticks& cursor) {
    const Ticks S = toTicks(clip.start);
    if (!clip.ramp || S < cursor || !(clip.duration > 0)) return false;
    const SpeedRamp& ramp = *clip.ramp;
    const double mid = clip.speed;
    const double endSource = clip.playsSource() ? ramp.source(clip.sourceStart, clip.duration, mid)
                                                : clip.sourceStart + clip.duration * clip.speed;
    const double lo = std::max(range.start, clip.sourceStart);
    const double hi = std::min(range.end(), endSource);
    if (!(lo < hi)) return false;

    std::vector<double> points{lo, hi};
    auto sample = [&](double from, double to) {
        if (!(from < to)) return;
        const double length = ramp.span(from, to, mid);
        const int n = std::clamp(static_cast<int>(std::ceil(length * kRampPiecesPerSecond)), kMinRampPieces, kMaxRampPieces);
        for (int j = 0; j <= n; ++j) points.push_back(from + (to - from) * j / n);
    };
    sample(ramp.inFrom, ramp.inTo);
    sample(ramp.outFrom, ramp.outTo);
    std::erase_if(points, [&](double p) { return p < lo || p > hi; });
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    Ticks L = S;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double a = points[i], b = points[i + 1];
        if (b - a <= 1e-6) continue;
        const av::TickRange span = av::TickRange::from(toTicks(a), toTicks(b));
        const Ticks N = toTicks(clip.start + ramp.span(clip.sourceStart, b, mid));
        if (span.duration > 0 && N > L) {
            if (!into.insertTimeRange(span, source, sourceTrack, L)) return false;
            if (span.duration != N - L) into.scaleTimeRange({L, span.duration}, N - L);
            L = N;
        }
    }
    cursor = L;
    return L > S;
}

}  // namespace qf::CompositionBuilder
