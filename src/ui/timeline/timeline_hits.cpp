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
    const double fraction = gainDB >= 0 ? 0.3 - gainDB / 12 * 0.2 : 0.3 - gainDB / 60 * 0.62;
    return rect.top() + fraction * rect.height();
}

double edgeZoneWidth(double rectWidth) {
    const double w = rectWidth * 0.25;
    return w >= 2 ? std::min(w, 7.0) : 2;
}

std::vector<TransitionMark> transitionMarks(const Project& project, const TimelineLayout& layout,
                                            const ViewGeometry& view) {
    std::vector<TransitionMark> marks;
    const auto& clips = project.clips.get();
    if (std::none_of(clips.begin(), clips.end(), [](const Clip& c) { return c.transitionIn.has_value(); })) return marks;
    const std::set<Uuid> locked = lockedTrackIDs(project);
    // The touching neighbours and the crossfades through one index, not a
    // scan of the clips for each transition and each of its sounds.
    const CrossfadeIndex index(project);
    for (const Clip& q : clips) {
        if (!q.transitionIn || q.kind == ClipKind::audio || locked.contains(q.trackID)) continue;
        const Clip* r = index.touchingPicture(q, true);
        if (!r) continue;
        const auto span = project.transitionSpan(*r, q);
        if (!span) continue;
        std::vector<QRectF> rows;
        if (auto own = clipRect(q, layout, view)) rows.push_back(*own);
        if (q.linkID) {
            for (const Clip* sound : index.soundsLinkedTo(*q.linkID)) {
                const Clip& s = *sound;
                if (!index.of(s).rampIn) continue;
                const auto band = layout.band(s.trackID);
                if (!band) continue;
                rows.emplace_back(0, view.viewY(band->first), 0, band->second);
            }
        }
        const double x0 = view.x(span->start);
        const double width = std::max(view.x(span->end) - x0, 4.0);
        const bool dip = q.transitionIn->kind == TransitionKind::dipToBlack;
        for (const QRectF& row : rows)
            marks.push_back(TransitionMark{q, QRectF(x0, row.top() + 3, width, row.height() - 6), q.start, dip});
    }
    return marks;
}

std::optional<Hit> transitionEdgeHit(const QPointF& point, const Project& project, const TimelineLayout& layout,
                                     const ViewGeometry& view) {
    for (const TransitionMark& mark : transitionMarks(project, layout, view)) {
        if (point.y() < mark.rect.top() || point.y() > mark.rect.bottom()) continue;
        const double cutX = view.x(mark.cut);
        for (double edge : {mark.rect.left(), mark.rect.right()}) {
            if (std::abs(edge - cutX) <= kTransitionCutClearance) continue;
            if (std::abs(point.x() - edge) <= kTransitionEdgeReach) return Hit{mark.into, Zone::transitionEdge, mark.rect};
        }
    }
    return std::nullopt;
}

std::optional<Hit> hitAt(const QPointF& point, const Project& project, const TimelineLayout& layout,
                         const ViewGeometry& view) {
    if (point.y() < kRulerHeight) return std::nullopt;
    if (auto edge = transitionEdgeHit(point, project, layout, view)) return edge;
    const std::set<Uuid> locked = lockedTrackIDs(project);
    for (const Clip& clip : project.clips) {
        if (locked.contains(clip.trackID)) continue;
        const auto found = clipRect(clip, layout, view);
        if (!found || !found->contains(point)) continue;
        const QRectF rect = *found;
        // Fade handles, along the top of a clip wide enough to show them.
        if (rect.width() > 36 && (clip.fadeIn > 0 || clip.fadeOut > 0) && point.y() < rect.top() + kFadeHandleBand) {
            const double inX = fadeHandleX(clip, rect, true, view.pps);
            const double outX = fadeHandleX(clip, rect, false, view.pps);
            const double inf = std::numeric_limits<double>::infinity();
            const double dIn = clip.fadeIn > 0 ? std::abs(point.x() - inX) : inf;
            const double dOut = clip.fadeOut > 0 ? std::abs(point.x() - outX) : inf;
            if (std::min(dIn, dOut) <= kFadeHandleReach) {
                bool fadeIn = dIn <= dOut;
                if (clip.fadeIn > 0 && clip.fadeOut > 0 && std::abs(outX - inX) < 8) {
                    if (clip.fadeIn != clip.fadeOut) fadeIn = clip.fadeIn > clip.fadeOut;
                    else fadeIn = point.x() < inX;
                }
                return Hit{clip, fadeIn ? Zone::fadeIn : Zone::fadeOut, rect};
            }
        }
        const double w = edgeZoneWidth(rect.width());
        if (point.x() - rect.left() <= w) return Hit{clip, Zone::left, rect};
        if (rect.right() - point.x() <= w) return Hit{clip, Zone::right, rect};
        if (clip.kind == ClipKind::audio && std::abs(point.y() - gainLineY(clip.gainDB, rect)) <= kGainReach)
            return Hit{clip, Zone::gain, rect};
        return Hit{clip, Zone::body, rect};
    }
    return std::nullopt;
}

std::optional<Uuid> markerHit(const QPointF& point, const Project& project, const ViewGeometry& view,
                              const std::function<double(const std::string&)>& nameWidth) {
    const std::vector<Marker> markers = project.markerList();
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const double mx = view.x(it->time);
        if (point.x() >= mx - 4 && point.x() <= mx + 12 + nameWidth(it->name)) return it->id;
    }
    return std::nullopt;
}

std::optional<bool> rangeEdgeHit(const QPointF& point, const Project& project, const ViewGeometry& view) {
    if (project.inPoint && std::abs(point.x() - view.x(*project.inPoint)) < kRangeEdgeReach) return true;
    if (project.outPoint && std::abs(point.x() - view.x(*project.outPoint)) < kRangeEdgeReach) return false;
    return std::nullopt;
}

}  // namespace qf::timeline
