/*
 * Lays the clips out in time and writes them as the content of the spine. segments() turns the
 * first video track into an unbroken run of clips and gaps starting at zero, then attaches the
 * other clips and the markers to the segment they start in. writeSegment() turns a segment into
 * XML, with its transition ahead of its clip, and spine() joins the results in order. Snapped
 * times are exact fractions, so a segment starts exactly where the one before it ends.
 */
#include <algorithm>
#include <cmath>

#include "export/fcpxml/fcpxml_writer.h"

namespace qf {

using Rational = FCPXMLExporter::Rational;

namespace {

// Starts closer than this count as the same moment when ordering connected clips.
constexpr double kSameStart = 1e-6;

// A stable insertion sort: `before` only needs to say when one item must go
// ahead of another, so a comparison with a tolerance (not a strict weak
// order) still gives a well-defined result.
template <typename T, typename Before>
void stableInsertionSort(std::vector<T>& items, Before before) {
    // Each item moves back past the neighbours it must precede and stops at the first one it need
    // not. It stays at i during the search; only the rotation moves it, shifting the items between
    // by one place.
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::size_t j = i;
        while (j > 0 && before(items[i], items[j - 1])) --j;
        if (j != i) std::rotate(items.begin() + static_cast<std::ptrdiff_t>(j), items.begin() + static_cast<std::ptrdiff_t>(i),
                                items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

}  // namespace

std::vector<FCPXMLWriter::Segment> FCPXMLWriter::segments() const {
    const auto& clips = project_.clips.get();
    const auto& videoTracks = project_.videoTracks.get();
    const std::optional<Uuid> primaryTrack =
        videoTracks.empty() ? std::nullopt : std::optional<Uuid>(videoTracks.front().id);

    // The first video track is the storyline; every other clip hangs off it.
    std::vector<Clip> primary;
    // The number beside each clip is its lane. Video track 1 gives lane 1, while audio tracks 0
    // and 1 give -1 and -2, below the storyline. A clip whose track is unknown goes to the nearest
    // lane, 1 or -1.
    std::vector<std::pair<Clip, int>> connected;
    for (const Clip& c : clips) {
        if (c.kind == ClipKind::audio) {
            if (pairedAudioIDs_.contains(c.id)) continue;  // written inside its picture
            const auto p = audioIndex_.find(c.trackID);
            connected.emplace_back(c, p == audioIndex_.end() ? -1 : -(p->second + 1));
        } else if (primaryTrack && c.trackID == *primaryTrack) {
            primary.push_back(c);
        } else {
            const auto p = videoIndex_.find(c.trackID);
            connected.emplace_back(c, p == videoIndex_.end() ? 1 : std::max(p->second, 1));
        }
    }
    std::stable_sort(primary.begin(), primary.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    stableInsertionSort(connected, [](const std::pair<Clip, int>& a, const std::pair<Clip, int>& b) {
        if (std::fabs(a.first.start - b.first.start) > kSameStart) return a.first.start < b.first.start;
        return a.second < b.second;
    });

    std::vector<Segment> list;
    // The end of what has been laid out so far. It starts at zero, so a first clip that begins
    // later gets a gap before it.
    Rational cursor;
    for (const Clip& c : primary) {
        const Rational s = snap(c.start), e = snap(c.start + c.duration);
        if (cursor < s) {
            list.push_back({cursor, s - cursor, std::nullopt, std::nullopt, {}, {}});
            cursor = s;
        }
        // A clip overlapping the one before starts where that one ends.
        const Rational offset = std::max(cursor, s);
        // The end stays where the clip had it, so an overlap shortens the clip. After a clip
        // ending at 2s, one from 1.5s to 4s is placed at 2s and lasts 2s. One wholly covered by
        // the clip before it still gets a single frame.
        const Rational duration = std::max(e - offset, fd_);
        std::optional<Transition> transition;
        // A transition needs a clip on its other side, so it is left out at the start and after a
        // gap.
        if (!list.empty() && list.back().clip) transition = c.transitionIn;
        list.push_back({offset, duration, c, transition, {}, {}});
        cursor = offset + duration;
    }
    if (cursor < sequenceDuration_) list.push_back({cursor, sequenceDuration_ - cursor, std::nullopt, std::nullopt, {}, {}});
    // The lookup below begins with list.front(), so the list must not be empty.
    if (list.empty()) list.push_back({Rational(), sequenceDuration_, std::nullopt, std::nullopt, {}, {}});

    // The segment under a time: the last one starting at or before it.
    auto under = [&](Rational t) -> Segment& {
        // The first segment starts at zero and snapped times are never negative, so the default is
        // right for the earliest times. Times past the end fall to the last segment.
        Segment* found = &list.front();
        for (Segment& s : list)
            if (s.offset <= t) found = &s;
        return *found;
    };
    for (auto& [clip, lane] : connected) under(snap(clip.start)).children.emplace_back(clip, lane);
    std::vector<Marker> markers = project_.markers ? project_.markers->toVector() : std::vector<Marker>{};
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.time < b.time; });
    for (const Marker& m : markers) under(snap(m.time)).markers.push_back(m);
    return list;
}

std::string FCPXMLWriter::writeSegment(const Segment& segment) const {
    std::string out;
    if (transitionEffect_ && segment.transitionIn) {
        const Rational d = std::max(snap(segment.transitionIn->duration), fd_);
        // The transition is centred on the cut: with a cut at 4s and a duration of 1s, it starts
        // at 7/2s. Near the start of the sequence it is held at zero.
        const Rational half(d.num, 2 * d.den);
        const Rational offset = std::max(segment.offset - half, Rational());
        out += element(24, "transition",
                       {{"name", "Cross Dissolve"}, {"offset", offset.fcpxml()}, {"duration", d.fcpxml()}}, true);
        out += element(28, "filter-video", {{"ref", *transitionEffect_}, {"name", "Cross Dissolve"}});
        out += closing(24, "transition");
    }

    // Times inside a clip are on its media's time line, which starts at its source start.
    const bool onSource = segment.clip && segment.clip->kind == ClipKind::video && !segment.clip->isFreeze();
    // For a clip whose source starts at 10s and which sits at 4s in the sequence, a child at 6s
    // gets the offset 10 + (6 - 4) = 12s. Gaps, stills and freezes count from zero.
    const Rational base = onSource ? snap(forwardSourceStart(*segment.clip)) : Rational();
    std::string nested;
    // Connected clips go in before markers, the order the FCPXML format expects inside a clip or
    // gap.
    for (const auto& [clip, lane] : segment.children) {
        const Rational offset = base + (snap(clip.start) - segment.offset);
        const Rational duration = std::max(snap(clip.duration), fd_);
        nested += emitClip(clip, offset, duration, lane, {}, 28);
    }
    for (const Marker& m : segment.markers) {
        const Rational start = base + (snap(m.time) - segment.offset);
        nested += element(28, "marker",
                          {{"start", start.fcpxml()},
                           {"duration", fd_.fcpxml()},
                           {"value", m.name.empty() ? "Marker" : xmlEscape(m.name)}});
    }

    if (!segment.clip) {
        const Attributes gap{{"name", "Gap"},
                             {"offset", segment.offset.fcpxml()},
                             {"duration", segment.duration.fcpxml()},
                             {"start", "0s"}};
        if (nested.empty()) return out + element(24, "gap", gap);
        return out + element(24, "gap", gap, true) + nested + closing(24, "gap");
    }
    // No lane is passed, since a clip in the spine itself has none.
    return out + emitClip(*segment.clip, segment.offset, segment.duration, std::nullopt, nested, 24);
}

std::string FCPXMLWriter::spine() const {
    std::string out;
    for (const Segment& s : segments()) out += writeSegment(s);
    return out;
}

}  // namespace qf
