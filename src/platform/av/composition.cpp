/*
 * Edits and queries a timeline whose segments stay sorted and back to back from tick 0, with gaps
 * held as segments without a file. Edits inside the timeline first cut segments at the borders
 * with splitAt, so that whole segments can then be moved or rescaled. Lookup by time depends on
 * that order.
 */
#include "platform/av/composition.h"

#include <algorithm>
#include <cmath>

namespace qf::av {

namespace {

// a × b / c rounded to the nearest, halves away from zero, without overflow
// for the spans a timeline has.
Ticks mulDiv(Ticks a, Ticks b, Ticks c) {
    // A zero divisor gives 0. Otherwise 5 × 3 / 2 = 7.5 gives 8.
    if (c == 0) return 0;
    const long double v = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
    return static_cast<Ticks>(std::llround(static_cast<double>(v)));
}

}  // namespace

// `at` is in seconds and isn't clamped to the target. With 2 s of source from 10 s laid over 4 s,
// a time 1 s into the target gives 10.5.
double CompositionSegment::sourceSeconds(double at) const {
    const double into = at - fromTicks(target.start);
    return fromTicks(source.start) + into * speed();
}

const CompositionSegment* CompositionTrack::segmentAt(Ticks t) const {
    // Finds the first segment starting after `t`; only the one before it can hold `t`. A time on a
    // shared border therefore belongs to the later segment.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
                               [](Ticks v, const CompositionSegment& s) { return v < s.target.start; });
    if (it == segments_.begin()) return nullptr;
    --it;
    if (!it->target.contains(t) || it->isEmpty()) return nullptr;
    return &*it;
}

// Does nothing when `t` is already a border or lies outside the segments, so callers may cut
// without checking.
void CompositionTrack::splitAt(Ticks t) {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        CompositionSegment& s = segments_[i];
        if (!(t > s.target.start && t < s.target.end())) continue;
        CompositionSegment tail = s;
        const Ticks into = t - s.target.start;
        // Source is divided in proportion: 100 source ticks over 300 target ticks, cut 100 in,
        // give 33 and 67. The tail takes the remainder, so rounding loses no source.
        const Ticks sourceInto = s.isEmpty() ? into : mulDiv(into, s.source.duration, s.target.duration);
        tail.target = TickRange::from(t, s.target.end());
        tail.source = TickRange::from(s.source.start + sourceInto, s.source.end());
        // Shortened only after the tail is built, since the tail's ranges are read from the old
        // ends.
        s.target.duration = into;
        s.source.duration = sourceInto;
        // Inserting can move the vector's storage and leave `s` dangling, so nothing touches it
        // afterwards.
        segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        return;
    }
}

bool CompositionTrack::insertTimeRange(TickRange range, const std::shared_ptr<const MediaFile>& file, int sourceTrack,
                                       Ticks at, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!file) return fail("No media file to insert from.");
    if (range.isEmpty() || at < 0) return fail("The time range to insert is empty.");
    const TrackInfo* info = file->track(sourceTrack);
    if (!info) return fail("The media file has no such track.");
    // A track without a finite end skips this check. Only the start is tested, so the range may
    // run beyond the track's end.
    if (std::isfinite(info->timeRange.end()) && range.start >= toTicks(info->timeRange.end()))
        return fail("The time range lies past the end of the track.");

    CompositionSegment added{file, sourceTrack, range, {at, range.duration}};
    const Ticks end = this->end();
    if (at >= end) {
        if (at > end) segments_.push_back({nullptr, -1, {0, at - end}, TickRange::from(end, at)});
        segments_.push_back(added);
        return true;
    }
    // As `at` lies before the end, a segment starts exactly there after the cut. Later segments
    // shift before the insertion, which would invalidate `pos`.
    splitAt(at);
    auto pos = std::find_if(segments_.begin(), segments_.end(), [&](const CompositionSegment& s) { return s.target.start >= at; });
    for (auto it = pos; it != segments_.end(); ++it) it->target.start += range.duration;
    segments_.insert(pos, added);
    return true;
}

void CompositionTrack::scaleTimeRange(TickRange range, Ticks duration) {
    if (range.isEmpty() || duration <= 0 || range.duration == duration) return;
    splitAt(range.start);
    splitAt(range.end());
    const Ticks shift = duration - range.duration;
    for (CompositionSegment& s : segments_) {
        if (s.target.start >= range.end()) {
            s.target.start += shift;
        } else if (s.target.start >= range.start) {
            // Both edges go through the same rounding, so neighbours still meet. Three one-tick
            // segments scaled from 3 ticks to 5 get edges 0, 2, 3, 5. The source span of media
            // stays as it was, which is what changes its speed.
            const Ticks newStart = range.start + mulDiv(s.target.start - range.start, duration, range.duration);
            const Ticks newEnd = range.start + mulDiv(s.target.end() - range.start, duration, range.duration);
            s.target = TickRange::from(newStart, newEnd);
            if (s.isEmpty()) s.source.duration = s.target.duration;
        }
    }
    // A segment squeezed to nothing plays nothing.
    std::erase_if(segments_, [](const CompositionSegment& s) { return s.target.duration <= 0; });
}

CompositionTrack& Composition::addTrack(MediaType type) {
    // Ids are the position plus one, which lets track() index directly; 0 stays free for no track.
    const TrackID id = static_cast<TrackID>(tracks_.size() + 1);
    return tracks_.emplace_back(id, type);
}

CompositionTrack* Composition::track(TrackID id) {
    if (id < 1 || static_cast<std::size_t>(id) > tracks_.size()) return nullptr;
    return &tracks_[static_cast<std::size_t>(id) - 1];
}

const CompositionTrack* Composition::track(TrackID id) const {
    if (id < 1 || static_cast<std::size_t>(id) > tracks_.size()) return nullptr;
    return &tracks_[static_cast<std::size_t>(id) - 1];
}

std::vector<const CompositionTrack*> Composition::tracks(MediaType type) const {
    std::vector<const CompositionTrack*> out;
    for (const auto& t : tracks_)
        if (t.mediaType() == type) out.push_back(&t);
    return out;
}

Ticks Composition::duration() const {
    Ticks d = 0;
    for (const auto& t : tracks_) d = std::max(d, t.end());
    return d;
}

}  // namespace qf::av
