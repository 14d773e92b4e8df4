// The apply steps of the pointed-at planner's change edits. Each captures
// plain values when planned and reads the project as the earlier edits of
// the same plan left it.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "magic/local/local_pointed.h"
#include "magic/local/local_support.h"

namespace qf {

using local_support::allClipIDs;
using local_support::kTolerance;

namespace {

// Track ids of the clips that sit on locked tracks.
std::set<Uuid> lockedTracks(const Project& p) {
    // Holds just the tracks that carry a clip, which is enough because callers look up nothing but
    // the track of a clip in it.
    std::set<Uuid> out;
    for (const auto& c : p.clips)
        if (p.isLocked(c.trackID)) out.insert(c.trackID);
    return out;
}

// Changes the look alone and keeps the rest of the clip's grade. A clip without a grade gets a
// default one, even when the look is "none".
void setLook(Clip& clip, const std::string& look) {
    ColorGrade grade = clip.grade.value_or(ColorGrade{});
    if (look == "none")
        grade.look.reset();
    else
        grade.look = look;
    clip.grade = grade;
}

}  // namespace

// A clip has to fit whole: for 2 to 5, a clip at 2–5 counts and one at 1–3 does not. Callers that
// want the parts of longer clips must cut at both edges first.
std::set<Uuid> LocalPointed::Steps::inside(const Project& p, double start, double end) {
    std::set<Uuid> ids;
    for (const auto& c : p.clips)
        if (c.start >= start - kTolerance && c.end() <= end + kTolerance && !p.isLocked(c.trackID)) ids.insert(c.id);
    return ids;
}

void LocalPointed::Steps::keepRange(Project& p, double start, double end) { p = p.cropped({start, end}); }

void LocalPointed::Steps::cutAtRange(Project& p, double start, double end) {
    // The ids are gathered again for the second split because the first one adds pieces. With a
    // clip at 0–10 and a range of 3 to 6, it is the new piece 3–10 that has to be cut at 6.
    p.split(p.unlocked(allClipIDs(p)), start);
    p.split(p.unlocked(allClipIDs(p)), end);
}

void LocalPointed::Steps::removeRange(Project& p, double start, double end) {
    cutAtRange(p, start, end);
    // Collected after the cuts, so that the pieces lying between them are found, and before
    // anything is erased or moved.
    const auto gone = inside(p, start, end);
    p.clips.eraseIf([&](const Clip& c) { return gone.contains(c.id); });
    // What followed the range moves up by its length: with 3 to 6 removed, a piece starting at 6
    // now starts at 3. Clips on locked tracks stay where they are.
    p.clips.mutateWhere([&](const Clip& c) { return c.start >= end - kTolerance && !p.isLocked(c.trackID); },
                        [&](Clip& c) { c.start -= end - start; });
    // The in and out points are cleared because the times they marked now belong to other
    // material.
    p.inPoint.reset();
    p.outPoint.reset();
}

void LocalPointed::Steps::removeClips(Project& p, const std::set<Uuid>& ids) {
    // Starts are noted before the removal, since comparing them afterwards is how the clips that
    // moved are found. Every clip that survives must keep its id, or the lookup below throws.
    std::map<Uuid, double> before;
    for (const Clip& c : p.clips) before.emplace(c.id, c.start);
    p.remove(ids, true);
    std::set<Uuid> moved;
    std::map<Uuid, double> linkMoved;
    for (const Clip& c : p.clips)
        if (const double by = c.start - before.at(c.id); std::abs(by) > 1e-9) {
            moved.insert(c.id);
            // The first moved clip of a link group sets the shift for the whole group, as emplace
            // ignores later ones.
            if (c.linkID) linkMoved.emplace(*c.linkID, by);
        }
    // Linked partners that stayed behind take the same shift. If a shot went from 8 to 5 while its
    // sound stayed at 8, the sound gets -3 and starts at 5 too. Clips that already moved are left
    // out so they don't shift twice.
    p.clips.mutateWhere(
        [&](const Clip& c) {
            return !moved.contains(c.id) && c.linkID && linkMoved.contains(*c.linkID) && !p.isLocked(c.trackID);
        },
        [&](Clip& c) { c.start += linkMoved.at(*c.linkID); });
}

void LocalPointed::Steps::rangeSpeed(Project& p, double start, double end, double speed) {
    // Acts on whole clips inside the range, so a clip crossing an edge keeps its speed unless
    // cutAtRange ran before.
    p.setSpeed(inside(p, start, end), speed, false);
}

void LocalPointed::Steps::rangeLook(Project& p, double start, double end, const std::string& look) {
    const auto ids = inside(p, start, end);
    p.clips.mutateWhere([&](const Clip& c) { return ids.contains(c.id) && local_support::isPicture(c); },
                        [&](Clip& c) { setLook(c, look); });
}

// Splitting first lets a clip under the point keep its head: at 4, a clip at 0–10 leaves 0–4 and
// loses 4–10.
void LocalPointed::Steps::endHere(Project& p, double at) {
    p.split(p.unlocked(allClipIDs(p)), at);
    const auto locked = lockedTracks(p);
    p.clips.eraseIf([&](const Clip& c) { return c.start >= at - kTolerance && !locked.contains(c.trackID); });
}

void LocalPointed::Steps::startHere(Project& p, double at) {
    p.split(p.unlocked(allClipIDs(p)), at);
    const auto locked = lockedTracks(p);
    p.clips.eraseIf([&](const Clip& c) { return c.end() <= at + kTolerance && !locked.contains(c.trackID); });
    // Runs after the erase, so what remains moves back by `at` to begin the edit. The floor at 0
    // catches a clip that starts a hair before the point.
    p.clips.mutateWhere([&](const Clip& c) { return !p.isLocked(c.trackID); },
                        [&](Clip& c) { c.start = std::max(c.start - at, 0.0); });
}

void LocalPointed::Steps::playheadSplit(Project& p, const std::set<Uuid>& clips, double at) { p.split(clips, at); }

void LocalPointed::Steps::selectionSpeed(Project& p, const std::set<Uuid>& ids, double speed) {
    // Sticky edges: the clips after a faster clip close up to it, a slower
    // one pushes them on, so the edit keeps its joins.
    p.setSpeed(ids, speed, true);
}

void LocalPointed::Steps::clipLength(Project& p, const std::map<Uuid, double>& lengths, bool fromStart) {
    // One clip at a time, earliest first, each on the project the one before
    // left: a clip's new end carries the clips after it, which may be the
    // next to change.
    std::vector<std::pair<double, Uuid>> order;
    for (const auto& [id, length] : lengths)
        if (const auto clip = p.clip(id)) order.emplace_back(clip->start, id);
    // Sorted by start, with ties broken by id, so the result doesn't depend on the map's order.
    std::sort(order.begin(), order.end());
    for (const auto& [start, id] : order) {
        // Read afresh, because an earlier round may have moved this clip.
        const auto clip = p.clip(id);
        if (!clip || p.isLocked(clip->trackID)) continue;
        const double length = lengths.at(id);
        // Negative when the clip gets longer.
        const double cut = clip->duration - length;
        std::map<Uuid, Clip> changed;
        for (const Uuid& with : p.linked({id})) {
            auto c = p.clip(with);
            // Linked clips follow only if they are as long as this one; a partner of another
            // length is left as it is.
            if (!c || p.isLocked(c->trackID) || std::abs(c->duration - clip->duration) > 1e-6) continue;
            // Timeline seconds become media seconds through the speed: 10 s cut to 6 s at speed 2
            // skips 4 × 2 = 8 s of media.
            if (fromStart) c->sourceStart += cut * c->speed;
            c->duration = length;
            changed.emplace(with, *c);
        }
        if (changed.empty()) continue;
        std::map<Uuid, Clip> moved = p.carried(changed);
        // insert doesn't replace, so a clip that `carried` already returned keeps that version and
        // its new place.
        moved.insert(changed.begin(), changed.end());
        p.clips.mutateWhere([&](const Clip& c) { return moved.contains(c.id); },
                            [&](Clip& c) {
                                const Clip& to = moved.at(c.id);
                                c.start = to.start;
                                c.duration = to.duration;
                                c.sourceStart = to.sourceStart;
                            });
    }
}

void LocalPointed::Steps::lookRemoval(Project& p, const Uuid& clip) {
    // Stops at the first match; if the clip is gone by the time the edit runs, nothing changes.
    for (std::size_t i = 0; i < p.clips.size(); ++i) {
        if (p.clips[i].id != clip) continue;
        setLook(p.clips.at(i), "none");
        return;
    }
}

}  // namespace qf
