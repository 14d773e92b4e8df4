#include "ui/timeline/trim_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace qf::timeline {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNoMove = 1e-9;  // seconds; far below any frame

// Where the drag wants the edge: snapped, else on the frame grid.
struct Aim {
    std::set<Uuid> ids;
    double want = 0;
    std::optional<Snap> snap;
};

Aim aim(const Project& project, const TrimRequest& r, const Snapper& snap) {
    Aim a;
    for (const Clip& c : r.originals) a.ids.insert(c.id);
    const double edge = r.left ? r.grabbed.start : r.grabbed.start + r.grabbed.duration;
    const double d = r.pointerTime - r.startTime;
    std::vector<double> targets = project.snapTargets(a.ids);
    targets.push_back(r.playhead);
    if (snap) a.snap = snap({edge + d}, targets);
    a.want = a.snap ? d + a.snap->delta : std::round((edge + d) * project.fps) / project.fps - edge;
    // An edge brought back onto the frame it started on has not moved: what
    // is left is only the rounding of seconds, which must not make an edit.
    if (std::abs(a.want) < kNoMove) a.want = 0;
    return a;
}

// The lower limit wins when the limits cross. A limit met where the edge
// already is (a clip at its shortest, its media's first frame) holds it
// exactly, not by the rounding of seconds.
double held(double want, double lo, double hi) {
    const double amount = std::min(std::max(lo, want), std::max(lo, hi));
    return std::abs(amount) < kNoMove ? 0 : amount;
}

// Whether a limit stopped the edge short of where the drag wanted it. An edge
// snapped onto the very edge that holds it (the next clip's start, the
// media's end) is where the snap put it; the seconds of the two ways there
// may differ in their last bits.
bool limited(double amount, double want) { return std::abs(amount - want) > kNoMove; }

TrimOutcome ordinaryTrim(const Project& project, const TrimRequest& r, const Snapper& snap) {
    const Aim a = aim(project, r, snap);
    // Every clip is trimmed at the same edge, so the other edges of the
    // clips trimmed with it stay where they are and hold it like any
    // neighbour: two selected clips that touch never run into each other.
    double lo = -kInfinity, hi = kInfinity;
    for (const Clip& o : r.originals) {
        const auto limits = project.trimLimits(o, r.left, {});
        lo = std::max(lo, limits.lower);
        hi = std::min(hi, limits.upper);
    }
    const double amount = held(a.want, lo, hi);
    TrimOutcome out;
    // A trim stopped by a limit shows no snap line, even near a target.
    if (!limited(amount, a.want) && a.snap) out.snapLine = a.snap->target;
    for (const Clip& c : r.originals) out.changes[c.id] = trimmedEdge(c, r.left, amount);
    return out;
}

std::map<Uuid, Clip> stickyResult(const Project& project, const TrimRequest& r, double amount) {
    std::map<Uuid, Clip> changed;
    for (const Clip& c : r.originals) changed[c.id] = rippleTrimmedEdge(c, r.left, amount);
    std::map<Uuid, Clip> merged = project.carried(changed);
    // A clip both trimmed and carried keeps its trimmed version.
    for (auto& [id, clip] : changed) merged[id] = clip;
    return merged;
}

// Clips a result would move on locked tracks: the carried link partners of
// followers. A locked track is never edited, so such a result does not fit.
std::vector<Uuid> lockedMoves(const Project& project, const std::map<Uuid, Clip>& changes) {
    std::vector<Uuid> moved;
    for (const auto& [id, c] : changes) {
        if (!project.isLocked(c.trackID)) continue;
        const auto now = project.clip(id);
        if (!now || !(*now == c)) moved.push_back(id);
    }
    return moved;
}

bool stickyFits(const Project& project, const std::map<Uuid, Clip>& changes) {
    return lockedMoves(project, changes).empty() && project.fits(changes);
}

// The edges in the way: those colliding, and the start of each clip that a
// locked track holds in place.
std::map<Uuid, bool> blockersOf(const Project& project, const std::map<Uuid, Clip>& changes) {
    std::map<Uuid, bool> out;
    for (const auto& b : project.trimBlockers(changes)) out[b.clipID] = b.isRightEdge;
    for (const Uuid& id : lockedMoves(project, changes)) out[id] = false;
    return out;
}

TrimOutcome stickyTrim(const Project& project, const TrimRequest& r, const Snapper& snap) {
    const Aim a = aim(project, r, snap);
    const double fps = project.fps;
    const double minLength = std::max(1 / fps, 1.0 / 60);
    double lo = -kInfinity, hi = kInfinity;
    for (const Clip& q : r.originals) {
        const bool media = usesSource(q.kind) && !q.isFreeze();
        if (!r.left) {
            lo = std::max(lo, minLength - q.duration);
            if (media) {
                if (auto asset = project.asset(q.assetID)) {
                    const double available = q.ramp ? q.ramp->span(q.sourceStart, asset->duration, q.speed)
                                                    : (asset->duration - q.sourceStart) / q.speed;
                    hi = std::min(hi, available - q.duration);
                }
            }
        } else {
            if (media) {
                const double head = q.ramp ? q.ramp->span(0, q.sourceStart, q.speed) : q.sourceStart / q.speed;
                lo = std::max(lo, -head);
            }
            hi = std::min(hi, q.duration - minLength);
        }
    }
    const double amount = held(a.want, lo, hi);

    TrimOutcome out;
    out.sticky = true;
    if (!limited(amount, a.want) && a.snap) out.snapLine = a.snap->target;
    std::map<Uuid, Clip> changes = stickyResult(project, r, amount);
    if (stickyFits(project, changes)) {
        out.changes = std::move(changes);
        return out;
    }

    // The full trim collides: stop at the largest amount that fits and name
    // the edges in the way.
    out.snapLine.reset();
    double good = 0, bad = amount;
    for (int i = 0; i < kStickyHalvings; ++i) {
        const double mid = (good + bad) / 2;
        if (stickyFits(project, stickyResult(project, r, mid)))
            good = mid;
        else
            bad = mid;
    }
    // The halvings end a hair short of the edge in the way; the dragged
    // edge goes onto the frame grid when that still fits, as every other
    // trim does, so no sliver of a frame is left behind for later edits.
    const double edge = r.left ? r.grabbed.start : r.grabbed.start + r.grabbed.duration;
    const double at = (edge + good) * fps;
    for (double frame : {std::round(at) / fps, (amount < 0 ? std::ceil(at) : std::floor(at)) / fps}) {
        const double onGrid = std::abs(frame - edge) < kNoMove ? 0 : frame - edge;
        const bool between = amount < 0 ? (onGrid <= 0 && onGrid >= amount) : (onGrid >= 0 && onGrid <= amount);
        if (between && stickyFits(project, stickyResult(project, r, onGrid))) {
            good = onGrid;
            break;
        }
    }
    const double step = std::min(std::abs(amount - good), fps > 1 ? 1 / fps : 1.0);
    const std::map<Uuid, Clip> probe = stickyResult(project, r, good + (amount < good ? -step : step));
    out.blockers = blockersOf(project, probe);
    if (out.blockers.empty()) out.blockers = blockersOf(project, changes);
    out.changes = stickyResult(project, r, good);
    return out;
}

}  // namespace

bool attachedOnLeft(const std::vector<Clip>& clips, const Project& project) {
    const double h = 0.5 / project.fps;
    std::set<Uuid> ids;
    for (const Clip& c : clips) ids.insert(c.id);
    for (const Clip& c : clips) {
        if (c.start <= h) return true;
        for (const Clip& o : project.clips)
            if (!ids.contains(o.id) && o.trackID == c.trackID && std::abs(o.start + o.duration - c.start) <= h)
                return true;
    }
    return false;
}

Clip trimmedEdge(const Clip& clip, bool left, double amount) {
    if (amount == 0) return clip;  // the sum of start and length would round its seconds
    Clip c = clip;
    if (left)
        c.trimHead(c.start + amount);
    else
        c.trimTail(c.start + c.duration + amount);
    return c;
}

Clip rippleTrimmedEdge(const Clip& clip, bool left, double amount) {
    Clip c = trimmedEdge(clip, left, amount);
    if (left) c.start = clip.start;
    return c;
}

TrimOutcome trimUpdate(const Project& project, const TrimRequest& request, const Snapper& snap) {
    // A left edge with nothing on its left is trimmed the ordinary way even
    // with sticky edges on.
    if (request.sticky && (!request.left || attachedOnLeft(request.originals, project)))
        return stickyTrim(project, request, snap);
    return ordinaryTrim(project, request, snap);
}

std::optional<TrimFrame> trimFrame(const Project& project, const std::map<Uuid, Clip>& overrides, const Clip& grabbed,
                                   bool left) {
    std::optional<Clip> shown;
    if (auto it = overrides.find(grabbed.id); it != overrides.end() && it->second.kind == ClipKind::video) {
        shown = it->second;
    } else if (grabbed.linkID) {
        // Of several linked pictures, the one with the smallest id: stable
        // from one update to the next.
        for (const auto& [id, c] : overrides)
            if (c.kind == ClipKind::video && c.linkID == grabbed.linkID) {
                shown = c;
                break;
            }
    }
    if (!shown || !shown->assetID) return std::nullopt;
    const auto asset = project.asset(shown->assetID);
    if (!asset || asset->kind != MediaKind::video || !(asset->duration > 0)) return std::nullopt;

    const Clip& c = *shown;
    const double fps = project.fps;
    const double edgeTime = left ? c.start : std::max(c.start, c.start + c.duration - 1 / std::max(fps, 1.0));
    const double local = edgeTime - c.start;
    double src;
    if (c.isFreeze())
        src = c.sourceStart;
    else if (c.ramp && c.playsSource())
        src = c.ramp->source(c.sourceStart, local, c.speed);
    else
        src = c.sourceStart + local * c.speed;
    if (c.playsBackwards()) src = asset->duration - src;
    const double t = std::min(std::max(asset->duration - 0.02, 0.0), std::max(0.0, src));
    return TrimFrame{*c.assetID, t, left ? "In" : "Out", c};
}

}  // namespace qf::timeline
