/*
 * Finds what lies under the pointer: transition edges, clip zones, markers and the in and out
 * brackets. Transition marks are worked out once from the project and layout, then serve both as a
 * full list and for edge hits, through either an index or plain scans. The clip search asks for a
 * transition edge first and falls back to the clip's own zones. Clips on locked tracks are passed
 * over throughout, and nothing is stored between calls.
 */
#include "ui/timeline/timeline_hits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/audio_crossfade.h"
#include "model/crossfade_index.h"
#include "model/project.h"
#include "model/transition_plan.h"

namespace qf::timeline {

namespace {

std::set<Uuid> lockedTrackIDs(const Project& project) {
    std::set<Uuid> locked;
    for (const Track& t : project.videoTracks)
        if (t.locked) locked.insert(t.id);
    for (const Track& t : project.audioTracks)
        if (t.locked) locked.insert(t.id);
    return locked;
}

}  // namespace

double gainLineY(double gainDB, const QRectF& rect) {
    // Unity gain sits 30% down the clip, with a separate slope on each side: in a 100-point clip,
    // +12 dB is at 10, 0 dB at 30 and -60 dB at 92. Gains beyond those are not held back here.
    const double fraction = gainDB >= 0 ? 0.3 - gainDB / 12 * 0.2 : 0.3 - gainDB / 60 * 0.62;
    return rect.top() + fraction * rect.height();
}

double edgeZoneWidth(double rectWidth) {
    // A quarter of the width, held between 2 and 7 points: a 20-point clip gets 5, anything under
    // 8 gets 2.
    const double w = rectWidth * 0.25;
    return w >= 2 ? std::min(w, 7.0) : 2;
}

namespace {

// The marks of the transitions into `candidates` (places in the clip list, in
// list order), with the touching neighbour, the linked sounds and their
// crossfades found through `find`.
template <class Find>
std::vector<TransitionMark> marksOf(const Project& project, const std::vector<std::size_t>& candidates,
                                    const TimelineLayout& layout, const ViewGeometry& view, const Find& find) {
    std::vector<TransitionMark> marks;
    const std::set<Uuid> locked = lockedTrackIDs(project);
    for (const std::size_t i : candidates) {
        const Clip& q = project.clips[i];
        if (!q.transitionIn || q.kind == ClipKind::audio || locked.contains(q.trackID)) continue;
        // Without a touching neighbour there is no cut to blend across, so the transition gets no
        // mark.
        const auto r = find.previous(q);  // a pointer or an optional clip
        if (!r) continue;
        const auto span = project.transitionSpan(*r, q);
        if (!span) continue;
        std::vector<QRectF> rows;
        if (auto own = clipRect(q, layout, view)) rows.push_back(*own);
        if (q.linkID) {
            for (const Clip* sound : find.sounds(*q.linkID)) {
                const Clip& s = *sound;
                // A linked sound gets a mark only when it ramps in through a crossfade; one that
                // cuts straight has nothing to show.
                if (!find.crossfade(s).rampIn) continue;
                const auto band = layout.band(s.trackID);
                if (!band) continue;
                // Only the top and height of a row are read below; the horizontal extent comes
                // from the transition's span.
                rows.emplace_back(0, view.viewY(band->first), 0, band->second);
            }
        }
        const double x0 = view.x(span->start);
        const double width = std::max(view.x(span->end) - x0, 4.0);
        // Each row yields its own mark, but all of them carry the picture clip, so an edge caught
        // on a linked sound's row still resizes the picture's transition.
        const bool dip = q.transitionIn->kind == TransitionKind::dipToBlack;
        for (const QRectF& row : rows)
            marks.push_back(TransitionMark{q, QRectF(x0, row.top() + 3, width, row.height() - 6), q.start, dip});
    }
    return marks;
}

// Lookups through one index of the whole cut: for many marks.
struct IndexedFind {
    const CrossfadeIndex& index;
    const Clip* previous(const Clip& q) const { return index.touchingPicture(q, true); }
    std::vector<const Clip*> sounds(const Uuid& link) const { return index.soundsLinkedTo(link); }
    AudioCrossfade crossfade(const Clip& sound) const { return index.of(sound); }
};

// The project's own scans: for a few marks, cheaper than indexing the cut.
struct ScanningFind {
    const Project& project;
    std::optional<Clip> previous(const Clip& q) const { return project.previousTouching(q); }
    std::vector<const Clip*> sounds(const Uuid& link) const {
        std::vector<const Clip*> out;
        // The pointers lead into the project's clip list and hold only while that list is
        // unchanged.
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::audio && c.linkID == link) out.push_back(&c);
        return out;
    }
    AudioCrossfade crossfade(const Clip& sound) const { return project.audioCrossfade(sound); }
};

}  // namespace

std::vector<TransitionMark> transitionMarks(const Project& project, const TimelineLayout& layout,
                                            const ViewGeometry& view) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
        if (project.clips[i].transitionIn) all.push_back(i);
    if (all.empty()) return {};
    // The touching neighbours and the crossfades through one index, not a
    // scan of the clips for each transition and each of its sounds.
    const CrossfadeIndex index(project);
    return marksOf(project, all, layout, view, IndexedFind{index});
}

std::optional<Hit> transitionEdgeHit(const QPointF& point, const Project& project, const TimelineLayout& layout,
                                     const ViewGeometry& view) {
    // Only a transition whose cut lies within its own length (and the mark's
    // least width and reach) of the point can have an edge there. The pointer
    // is over a few at most, so the project's own scans answer for them
    // without indexing a long cut on every move.
    const double at = view.time(point.x());
    // The slack is in seconds, so it widens as the view zooms out and the fixed point sizes cover
    // more time.
    const double slack = 4 * (4.0 + kTransitionEdgeReach) / view.pps;
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& q = project.clips[i];
        if (q.transitionIn && std::abs(q.start - at) <= q.transitionIn->duration + slack) near.push_back(i);
    }
    if (near.empty()) return std::nullopt;
    std::vector<TransitionMark> marks;
    // Each scan walks the clip list, so beyond eight candidates building one index is preferred.
    if (near.size() <= 8) {
        marks = marksOf(project, near, layout, view, ScanningFind{project});
    } else {
        const CrossfadeIndex index(project);
        marks = marksOf(project, near, layout, view, IndexedFind{index});
    }
    for (const TransitionMark& mark : marks) {
        if (point.y() < mark.rect.top() || point.y() > mark.rect.bottom()) continue;
        const double cutX = view.x(mark.cut);
        for (double edge : {mark.rect.left(), mark.rect.right()}) {
            // An edge this close to the cut is passed over, which leaves the spot to the clips'
            // own edge zones in hitAt. A mark that starts on its cut therefore offers only its
            // right edge.
            if (std::abs(edge - cutX) <= kTransitionCutClearance) continue;
            if (std::abs(point.x() - edge) <= kTransitionEdgeReach) return Hit{mark.into, Zone::transitionEdge, mark.rect};
        }
    }
    return std::nullopt;
}

std::optional<Hit> hitAt(const QPointF& point, const Project& project, const TimelineLayout& layout,
                         const ViewGeometry& view) {
    // Rows scrolled up beneath the ruler must not answer through it.
    if (point.y() < kRulerHeight) return std::nullopt;
    // Transition edges lie over clip bodies, so they have to be asked first or the clip below
    // would always win.
    if (auto edge = transitionEdgeHit(point, project, layout, view)) return edge;
    const std::set<Uuid> locked = lockedTrackIDs(project);
    for (const Clip& clip : project.clips) {
        if (locked.contains(clip.trackID)) continue;
        const auto found = clipRect(clip, layout, view);
        // QRectF counts its border as inside, so where two clips touch, the earlier one in the
        // list takes the shared point.
        if (!found || !found->contains(point)) continue;
        const QRectF rect = *found;
        // Fade handles, along the top of a clip wide enough to show them.
        if (rect.width() > 36 && (clip.fadeIn > 0 || clip.fadeOut > 0) && point.y() < rect.top() + kFadeHandleBand) {
            const double inX = fadeHandleX(clip, rect, true, view.pps);
            const double outX = fadeHandleX(clip, rect, false, view.pps);
            // An infinite distance keeps a fade of zero length from being picked, even when its
            // handle position is under the pointer.
            const double inf = std::numeric_limits<double>::infinity();
            const double dIn = clip.fadeIn > 0 ? std::abs(point.x() - inX) : inf;
            const double dOut = clip.fadeOut > 0 ? std::abs(point.x() - outX) : inf;
            if (std::min(dIn, dOut) <= kFadeHandleReach) {
                bool fadeIn = dIn <= dOut;
                // Handles nearly on top of each other can't be told apart by distance, so the
                // longer fade wins. In a 3 s clip at 80 points per second, fades of 2 s in and 1 s
                // out both sit at 160, and the fade in is taken. Equal fades are split by the
                // pointer's side.
                if (clip.fadeIn > 0 && clip.fadeOut > 0 && std::abs(outX - inX) < 8) {
                    if (clip.fadeIn != clip.fadeOut) fadeIn = clip.fadeIn > clip.fadeOut;
                    else fadeIn = point.x() < inX;
                }
                return Hit{clip, fadeIn ? Zone::fadeIn : Zone::fadeOut, rect};
            }
        }
        const double w = edgeZoneWidth(rect.width());
        // The left edge is tested first, so it wins where the zones overlap: on a 3-point clip
        // each zone is 2 wide and the middle goes left.
        if (point.x() - rect.left() <= w) return Hit{clip, Zone::left, rect};
        if (rect.right() - point.x() <= w) return Hit{clip, Zone::right, rect};
        // Tested after the edges, so trimming stays possible where the gain line meets a clip's
        // end.
        if (clip.kind == ClipKind::audio && std::abs(point.y() - gainLineY(clip.gainDB, rect)) <= kGainReach)
            return Hit{clip, Zone::gain, rect};
        return Hit{clip, Zone::body, rect};
    }
    return std::nullopt;
}

std::optional<Uuid> markerHit(const QPointF& point, const Project& project, const ViewGeometry& view,
                              const std::function<double(const std::string&)>& nameWidth) {
    const std::vector<Marker> markers = project.markerList();
    // Walks backwards so that the later of two overlapping markers in the list wins. Only x is
    // compared, so the caller decides at which heights markers count.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const double mx = view.x(it->time);
        // The name is measured only once the point is right of the marker's left limit, and its
        // width must be in view points.
        if (point.x() >= mx - 4 && point.x() <= mx + 12 + nameWidth(it->name)) return it->id;
    }
    return std::nullopt;
}

std::optional<bool> rangeEdgeHit(const QPointF& point, const Project& project, const ViewGeometry& view) {
    // True stands for the in point and false for the out point, so callers must test for a value
    // before reading it. The in point wins when both are within reach, and height is not checked.
    if (project.inPoint && std::abs(point.x() - view.x(*project.inPoint)) < kRangeEdgeReach) return true;
    if (project.outPoint && std::abs(point.x() - view.x(*project.outPoint)) < kRangeEdgeReach) return false;
    return std::nullopt;
}

}  // namespace qf::timeline
