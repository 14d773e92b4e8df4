#pragma once

// A composition of media: tracks of segments, each segment a stretch of a
// source file's track laid on the timeline, possibly stretched or squeezed.
// Built once by the composition builder, then read (never changed) by the
// compositor, the players and the exporter. Times are ticks of 1/60000 s
// (kTimescale), the quantum every timeline time is rounded to.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/media_file.h"
#include "platform/av/media_time.h"

namespace qf::av {

using Ticks = std::int64_t;

// A span of composition or source time in ticks.
struct TickRange {
    Ticks start = 0;
    Ticks duration = 0;

    static TickRange from(Ticks start, Ticks end) { return {start, end - start}; }
    // Seconds quantised to ticks, halves away from zero.
    static TickRange seconds(double start, double duration) { return {toTicks(start), toTicks(duration)}; }
    Ticks end() const { return start + duration; }
    bool isEmpty() const { return duration <= 0; }
    bool contains(Ticks t) const { return t >= start && t < end(); }
    friend bool operator==(const TickRange&, const TickRange&) = default;
};

// A rational time: `value` units of 1/`timescale` seconds (a frame duration).
struct RationalTime {
    std::int64_t value = 0;
    std::int64_t timescale = 1;
    double seconds() const { return timescale > 0 ? static_cast<double>(value) / static_cast<double>(timescale) : 0; }
    bool isValid() const { return timescale > 0 && value > 0; }
    friend bool operator==(const RationalTime&, const RationalTime&) = default;
};

// Identifies a track of a composition; 0 is no track.
using TrackID = std::int32_t;
inline constexpr TrackID kInvalidTrackID = 0;

// One stretch of a composition track. Without a file the stretch is empty
// (nothing plays there). The source span plays over the target span at a
// constant rate: source seconds per timeline second = source / target.
struct CompositionSegment {
    std::shared_ptr<const MediaFile> file;
    int sourceTrack = -1;  // stream index in `file`
    TickRange source;      // on the source track's own time line
    TickRange target;      // on the composition's time line

    bool isEmpty() const { return !file; }
    double speed() const {
        return target.duration > 0 ? static_cast<double>(source.duration) / static_cast<double>(target.duration) : 0;
    }
    // The source time shown at a composition time inside the target span.
    double sourceSeconds(double at) const;
};

class CompositionTrack {
public:
    CompositionTrack(TrackID id, MediaType type) : trackID_(id), mediaType_(type) {}

    TrackID trackID() const { return trackID_; }
    MediaType mediaType() const { return mediaType_; }
    // In time order, back to back from 0 (gaps are empty segments).
    const std::vector<CompositionSegment>& segments() const { return segments_; }
    // Where the last segment ends.
    Ticks end() const { return segments_.empty() ? 0 : segments_.back().target.end(); }
    // The segment with media at a time, or null.
    const CompositionSegment* segmentAt(Ticks t) const;

    // Inserts `range` of the file's track `sourceTrack` at `at`: media from
    // `at` on moves later by the range's length; a gap before `at` becomes an
    // empty segment. Fails (false, `error` set) for an empty range, a track
    // that is not in the file, or a range that starts past the track's end.
    bool insertTimeRange(TickRange range, const std::shared_ptr<const MediaFile>& file, int sourceTrack, Ticks at,
                         std::string* error = nullptr);
    // Stretches or squeezes the media in `range` to last `duration`; media
    // after the range moves by the difference.
    void scaleTimeRange(TickRange range, Ticks duration);

private:
    // Splits the segment that spans `t` (strictly inside) in two.
    void splitAt(Ticks t);

    TrackID trackID_;
    MediaType mediaType_;
    std::vector<CompositionSegment> segments_;
};

class Composition {
public:
    // A new empty track; ids count up from 1. References to tracks stay
    // valid as tracks are added.
    CompositionTrack& addTrack(MediaType type);
    CompositionTrack* track(TrackID id);
    const CompositionTrack* track(TrackID id) const;
    const std::deque<CompositionTrack>& tracks() const { return tracks_; }
    std::vector<const CompositionTrack*> tracks(MediaType type) const;
    // The end of the longest track.
    Ticks duration() const;

private:
    std::deque<CompositionTrack> tracks_;
};

}  // namespace qf::av
