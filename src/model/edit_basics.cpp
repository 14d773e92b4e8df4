// The shared ground of every edit rule: a clip's derived values, the lookups by
// id, link groups and track locks, touching neighbours, and the repair that
// runs on the project after each edit step.

#include <algorithm>
#include <cmath>

#include "model/edit_constants.h"
#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

using edit_support::endOf;

// ---- shared helpers ------------------------------------------------------------

namespace edit_support {

// For passes that look up many ids; firstIndexOf serves a single one. The places hold only until
// clips are added, removed or reordered.
IdMap<std::size_t> firstIndexById(const CowVector<Clip>& clips) {
    IdMap<std::size_t> index;
    index.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) index.emplace(clips[i].id, i);  // keeps the first
    return index;
}

std::optional<std::size_t> firstIndexOf(const CowVector<Clip>& clips, const Uuid& id) {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].id == id) return i;
    return std::nullopt;
}

// The pointer leads into the project's own track list, so it must not be kept across a change to
// that list.
const Track* findTrack(const Project& project, const Uuid& id) {
    for (const Track& t : project.videoTracks)
        if (t.id == id) return &t;
    for (const Track& t : project.audioTracks)
        if (t.id == id) return &t;
    return nullptr;
}

bool trackExists(const Project& project, const Uuid& id) { return findTrack(project, id) != nullptr; }

// Takes an optional so that a clip's assetID can be passed as it is; no id and an unknown id both
// give null.
const MediaAsset* findAsset(const Project& project, const std::optional<Uuid>& id) {
    if (!id) return nullptr;
    for (const MediaAsset& a : project.assets)
        if (a.id == *id) return &a;
    return nullptr;
}

IdSet lockedTrackIds(const Project& project) {
    IdSet locked;
    for (const Track& t : project.videoTracks)
        if (t.locked) locked.insert(t.id);
    for (const Track& t : project.audioTracks)
        if (t.locked) locked.insert(t.id);
    return locked;
}

// The fade in is settled first and the fade out gets what is left: in a clip of 4 seconds, fades
// of 3 and 2 become 3 and 1. A negative fade, or one that is not a number, becomes 0.
void fitFades(Clip& clip) {
    clip.fadeIn = std::min(clip.fadeIn >= 0 ? clip.fadeIn : 0.0, clip.duration);
    clip.fadeOut = std::min(clip.fadeOut >= 0 ? clip.fadeOut : 0.0, clip.duration - clip.fadeIn);
}

}  // namespace edit_support

namespace {

// The move times the repair leaves: each clamped into the clip and no earlier
// than the one before it. A time that is not a number is left as it is.
template <class Move>
Move orderedInside(Move m, double length) {
    // Each time is held back by the one already settled before it, so the order of these lines
    // matters. In a length of 5, the times 1, 4, 3, 9 become 1, 4, 4, 5.
    auto clamp = [length](double v) { return v <= 0 ? 0.0 : (v > length ? length : v); };
    m.p1 = clamp(m.p1);
    m.p2 = std::max(m.p1, clamp(m.p2));
    m.p3 = std::max(m.p2, clamp(m.p3));
    m.p4 = std::max(m.p3, clamp(m.p4));
    return m;
}

template <class Move>
bool isOrderedInside(const std::optional<Move>& m, double length) {
    // Runs the repair itself and compares, so the test can't drift away from what the repair does.
    // No move needs no repair.
    if (!m) return true;
    return orderedInside(*m, length) == *m;
}

// True when the per-clip repair would leave the clip exactly as it is, so a
// project that needs no repair keeps sharing its clip list with undo snapshots.
bool clipIsSound(const Clip& c) {
    // These tests mirror repairClip and must change along with it: a rule found only there
    // wouldn't run on a clip that passes here. The negated form also catches a start that is not a
    // number.
    if (!(c.start >= 0)) return false;
    if (!(c.fadeIn >= 0 && c.fadeIn <= c.duration)) return false;
    // Uses the same subtraction as fitFades, so a fade out it has just shortened passes exactly.
    if (!(c.fadeOut >= 0 && c.fadeOut <= c.duration - c.fadeIn)) return false;
    if (c.transform) {
        if (!isOrderedInside(c.transform->zoom, c.duration)) return false;
        if (!isOrderedInside(c.transform->xMove, c.duration)) return false;
        if (!isOrderedInside(c.transform->yMove, c.duration)) return false;
    }
    return true;
}

// Leaves the duration alone and fits everything else to it.
void repairClip(Clip& c) {
    if (!(c.start >= 0)) c.start = 0;
    edit_support::fitFades(c);
    if (c.transform) {
        auto& t = *c.transform;
        if (t.zoom) t.zoom = orderedInside(*t.zoom, c.duration);
        if (t.xMove) t.xMove = orderedInside(*t.xMove, c.duration);
        if (t.yMove) t.yMove = orderedInside(*t.yMove, c.duration);
    }
}

}  // namespace

// ---- Clip --------------------------------------------------------------------

double Clip::end() const { return start + duration; }
bool Clip::isFreeze() const { return freeze.value_or(false); }
bool Clip::playsBackwards() const { return reversed.value_or(false); }
// Also true for a clip with reversedFrom set, which playsBackwards doesn't report.
bool Clip::isReversed() const { return playsBackwards() || reversedFrom.has_value(); }
bool Clip::isTransformable() const {
    return kind == ClipKind::video || kind == ClipKind::image || kind == ClipKind::solid;
}
bool Clip::playsSource() const { return usesSource(kind) && !isFreeze(); }

// ---- derived values of a project ---------------------------------------------

double Project::duration() const {
    // The latest end on any track, so gaps count; 0 without clips.
    double longest = 0;
    for (const Clip& c : clips) longest = std::max(longest, endOf(c));
    return longest;
}

Project::FrameSize Project::size() const { return {static_cast<double>(width), static_cast<double>(height)}; }

bool Project::isHDR() const { return hdr.value_or(false); }

// ---- repair ------------------------------------------------------------------

void Project::sanitize() {
    edit_support::IdSet trackIds;
    for (const Track& t : videoTracks) trackIds.insert(t.id);
    for (const Track& t : audioTracks) trackIds.insert(t.id);

    // A clip goes when its track no longer exists or it is too short to keep. The negated
    // comparison also drops a duration that is not a number.
    auto dropped = [&](const Clip& c) { return !trackIds.contains(c.trackID) || !(c.duration > kOverlapTolerance); };
    bool needsRepair = false;
    for (const Clip& c : clips) {
        if (dropped(c) || !clipIsSound(c)) {
            needsRepair = true;
            break;
        }
    }
    if (needsRepair) {
        // Only the clips that change are copied; the rest stay shared with the undo history.
        clips.eraseIf(dropped);
        // Runs after the dropping, so repairClip fits fades and moves only to durations above
        // kOverlapTolerance.
        clips.mutateWhere([](const Clip& c) { return !clipIsSound(c); }, repairClip);
    }

    // Comes after the clips are dropped, because that may have removed the last captioned one. The
    // fixes go together with the captions.
    if (captions) {
        bool anyCaptioned = std::any_of(clips.begin(), clips.end(), [](const Clip& c) { return c.captioned.value_or(false); });
        if (!anyCaptioned) {
            captions.reset();
            captionFixes.reset();
        }
    }
}

// ---- lookups -----------------------------------------------------------------

std::optional<Clip> Project::clip(const Uuid& id) const {
    // Hands out a copy: changing it doesn't change the project.
    if (auto i = edit_support::firstIndexOf(clips, id)) return clips[*i];
    return std::nullopt;
}

std::optional<MediaAsset> Project::asset(const std::optional<Uuid>& id) const {
    if (const MediaAsset* a = edit_support::findAsset(*this, id)) return *a;
    return std::nullopt;
}

std::string Project::name(const Clip& of) const {
    switch (of.kind) {
        case ClipKind::solid:
            return "Solid";
        case ClipKind::text: {
            std::string text = of.text.string;
            std::replace(text.begin(), text.end(), '\n', ' ');
            return text.empty() ? "Text" : text;
        }
        default:
            // A clip without an asset id and one whose asset is gone from the library both end up
            // as "Missing".
            if (const MediaAsset* a = edit_support::findAsset(*this, of.assetID)) return a->name;
            return "Missing";
    }
}

// An unknown track counts as unlocked.
bool Project::isLocked(const Uuid& trackID) const {
    const Track* t = edit_support::findTrack(*this, trackID);
    return t && t->locked;
}

// Mute beats solo. While any audio track has solo set, even a muted one, the tracks without solo
// are silent.
bool Project::isAudible(const Track& track) const {
    if (track.muted) return false;
    bool anySolo = std::any_of(audioTracks.begin(), audioTracks.end(), [](const Track& t) { return t.solo; });
    return anySolo ? track.solo : true;
}

// ---- link groups and locks -----------------------------------------------------

std::set<Uuid> Project::unlocked(const std::set<Uuid>& ids) const {
    const auto locked = edit_support::lockedTrackIds(*this);
    // With nothing locked the ids come back as given, including those that match no clip;
    // otherwise only ids of clips in the project are kept.
    if (locked.empty()) return ids;
    std::set<Uuid> result;
    for (const Clip& c : clips)
        if (ids.contains(c.id) && !locked.contains(c.trackID)) result.insert(c.id);
    return result;
}

// Gathers the links of the given clips, then adds each clip that carries one of them: if A and B
// share a link, {A} becomes {A, B}. One round is enough, as a clip has at most one link. Ids
// without a link stay in the result.
std::set<Uuid> Project::linked(const std::set<Uuid>& ids) const {
    edit_support::IdSet links;
    for (const Clip& c : clips)
        if (c.linkID && ids.contains(c.id)) links.insert(*c.linkID);
    if (links.empty()) return ids;
    std::set<Uuid> result = ids;
    for (const Clip& c : clips)
        if (c.linkID && links.contains(*c.linkID)) result.insert(c.id);
    return result;
}

void Project::unlink(const std::set<Uuid>& ids) {
    // Worked out before any link is cleared, since linked() reads the links. Partners that weren't
    // in `ids` lose theirs as well, so no half of a group stays behind.
    const std::set<Uuid> group = linked(ids);
    const auto& list = clips.get();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].linkID && group.contains(list[i].id)) clips.at(i).linkID.reset();
}

// ---- touching neighbours -------------------------------------------------------

std::optional<Clip> Project::previousTouching(const Clip& clip) const {
    // Reads only the track, id and start of `clip`, so it also works for a changed copy that isn't
    // in the project. Text and other clips that aren't audio count as neighbours, and the first in
    // list order wins.
    const double h = touchingTolerance(fps);
    for (const Clip& c : clips)
        if (c.trackID == clip.trackID && c.id != clip.id && c.kind != ClipKind::audio &&
            std::abs(endOf(c) - clip.start) <= h)
            return c;
    return std::nullopt;
}

// The mirror of previousTouching, measured from the end of `clip`, so its duration matters here
// too.
std::optional<Clip> Project::nextTouching(const Clip& clip) const {
    const double h = touchingTolerance(fps);
    for (const Clip& c : clips)
        if (c.trackID == clip.trackID && c.id != clip.id && c.kind != ClipKind::audio &&
            std::abs(endOf(clip) - c.start) <= h)
            return c;
    return std::nullopt;
}

}  // namespace qf
