// Transitions: where a stored transition really lies on the timeline, how each
// picture clip takes part in the transitions at its ends, and trimming clips
// so dissolves and wipes get the media they need.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"
#include "model/transition_plan.h"

namespace qf {

std::optional<TransitionSpan> Project::transitionSpan(const Clip& from, const Clip& into) const {
    if (!into.transitionIn || into.kind == ClipKind::audio || from.kind == ClipKind::audio) return std::nullopt;
    const double wanted = into.transitionIn->duration;
    const double cut = into.start;
    const double frame = oneFrame(fps);

    if (into.transitionIn->kind == TransitionKind::dipToBlack) {
        // Centred on the cut; each half at most as long as the clip on its side.
        double length = std::min(2 * from.duration, wanted);
        length = std::min(2 * into.duration, length);
        if (length < frame) return std::nullopt;
        return TransitionSpan{cut - length / 2, cut + length / 2, false};
    }

    double length = std::min(from.duration, wanted);
    length = std::min(into.duration, length);
    const double head = headRoom(into);
    const double tail = tailRoom(from);
    if (length <= head) return TransitionSpan{cut - length, cut, true};
    if (length <= tail) return TransitionSpan{cut, cut + length, false};
    // Neither side has the media for the whole length: use what the richer side has.
    const double shortened = std::max(head, tail);
    if (shortened < frame) return std::nullopt;
    if (head >= tail) return TransitionSpan{cut - shortened, cut, true};
    return TransitionSpan{cut, cut + shortened, false};
}

TransitionPlan Project::transitionPlan(const Clip& clip, const std::optional<Clip>& previous,
                                       const std::optional<Clip>& next) const {
    TransitionPlan plan;
    if (clip.kind == ClipKind::audio) return plan;

    if (previous) {
        if (const auto span = transitionSpan(*previous, clip)) {
            const TransitionKind kind = clip.transitionIn->kind;
            if (kind == TransitionKind::dipToBlack) {
                // The second half of the dip, rising from black.
                plan.reveal = TransitionEdge{clip.start, span->end, kind};
            } else {
                plan.reveal = TransitionEdge{span->start, span->end, kind};
                if (span->fromHead) plan.head = clip.start - span->start;
            }
        }
    }

    if (next) {
        if (const auto span = transitionSpan(clip, *next)) {
            const TransitionKind kind = next->transitionIn->kind;
            if (kind == TransitionKind::dipToBlack) {
                plan.conceal = TransitionEdge{span->start, clip.start + clip.duration, kind};
            } else if (!span->fromHead) {
                // The next clip's reveal draws over this one; it only needs picture past its end.
                plan.tail = span->end - (clip.start + clip.duration);
            }
        }
    }
    return plan;
}

TransitionPlan Project::transitionPlan(const Clip& clip) const {
    if (clip.kind == ClipKind::audio) return {};
    return transitionPlan(clip, previousTouching(clip), nextTouching(clip));
}

void Project::makeRoomForTransitions(const std::set<Uuid>& into) {
    // Latest cut first, so trimming one cut never moves a cut still to come.
    std::vector<std::pair<double, Uuid>> order;
    order.reserve(into.size());
    for (const Uuid& id : into) {
        const auto c = clip(id);
        order.emplace_back(c ? c->start : 0.0, id);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    const double frame = oneFrame(fps);
    const double half = touchingTolerance(fps);
    for (const auto& [ignored, id] : order) {
        const auto found = clip(id);
        if (!found) continue;
        const Clip c = *found;
        if (!c.transitionIn || c.transitionIn->kind == TransitionKind::dipToBlack) continue;
        if (!usesSource(c.kind) || c.freeze == true || c.ramp) continue;
        if (const auto t = track(c.trackID); t && t->locked) continue;

        const Clip* outgoing = nullptr;
        for (const Clip& o : clips) {
            if (o.id != c.id && o.trackID == c.trackID && o.kind != ClipKind::audio &&
                std::abs(o.start + o.duration - c.start) <= half) {
                outgoing = &o;
                break;
            }
        }
        if (!outgoing) continue;

        const double needed = std::min(c.duration - frame, std::min(outgoing->duration, c.transitionIn->duration));
        const double head = headRoom(c);
        const double tail = tailRoom(*outgoing);
        if (needed <= std::max(head, tail) + 1e-6) continue;

        // The head room still missing, in whole frames.
        const double trim = std::round((needed - head) * fps) / fps;
        if (trim <= 1e-9 || c.duration - trim < frame) continue;

        const std::set<Uuid> group = linked({c.id});
        auto trimmed = [&](const Clip& g) {
            return group.contains(g.id) && usesSource(g.kind) && g.freeze != true && !g.ramp;
        };
        clips.mutateWhere(trimmed, [&](Clip& g) {
            g.sourceStart += trim * g.speed;
            g.duration -= trim;
            edit_support::fitFades(g);
        });
        pullLeft(c.trackID, c.start + c.duration, trim);
    }
}

}  // namespace qf
