// Cutting commands and the target rules every clip command shares: splitting,
// deleting and rippling, ripple trims, gaps, detaching sound and tracks.

#include <algorithm>

#include "editor/command_services.h"
#include "editor/commands_internal.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/transport.h"

namespace qf {

using namespace commands;

// ---- target rules -----------------------------------------------------------------

std::set<Uuid> EditorModel::playheadTargets() const {
    // Only clips strictly around the playhead qualify, so with clips at 0–5 and 5–9 and the
    // playhead at 5 nothing is collected.
    std::vector<Uuid> under;
    for (const Clip& c : project().clips)
        if (strictlyUnder(c, transport_->playhead())) under.push_back(c.id);
    // A selection elsewhere on the timeline does not count.
    const std::set<Uuid>& selected = state().selection();
    // The selection narrows the result only when it includes a clip under the playhead. With three
    // clips stacked there and one of them selected, only that one is kept; with none of the three
    // selected, all three are.
    const bool anySelected =
        std::any_of(under.begin(), under.end(), [&selected](const Uuid& id) { return selected.contains(id); });
    std::set<Uuid> kept;
    for (const Uuid& id : under)
        if (!anySelected || selected.contains(id)) kept.insert(id);
    if (kept.empty()) return {};
    // Partners are added before the lock filter runs, so a partner on a locked track drops out
    // while the rest of its group stays a target.
    return project().unlocked(project().linked(kept));
}

std::set<Uuid> EditorModel::selectionTargets() const {
    // The result can still be empty for a filled selection, when every clip in it lies on a locked
    // track, so callers have to test the result and not just the selection.
    if (state().selection().empty()) return {};
    return project().unlocked(project().linked(state().selection()));
}

// ---- splitting ------------------------------------------------------------------------

void EditorModel::splitAtPlayhead() {
    if (state().page() == EditorPage::exportPage) return;
    const std::set<Uuid> targets = playheadTargets();
    // Leaving before mutate keeps a cut with nothing to split from becoming an edit.
    if (targets.empty()) return;
    const double at = transport_->playhead();
    mutate([&](Project& p) { p.split(targets, at); });
}

void EditorModel::split(const Uuid& clip, double at) {
    // The partners are cut at the same time as the clip, so both halves of a linked group have
    // their counterparts.
    const std::set<Uuid> ids = project().linked({clip});
    mutate([&](Project& p) { p.split(ids, at); });
}

// ---- deleting -----------------------------------------------------------------------------

void EditorModel::deleteSelected(bool ripple) {
    if (state().page() == EditorPage::exportPage) return;
    const bool hadIncoming = !library_->incomingSelection().empty();
    // Cancelling incoming items comes first and does not end the command: selected media and
    // folders are still removed afterwards.
    if (hadIncoming) library_->cancelIncoming(library_->incomingSelection());
    if (!state().mediaSelection().empty() || !state().folderSelection().empty()) {
        removeAssets(state().mediaSelection(), state().folderSelection());
        return;
    }
    // Once incoming items were cancelled the timeline selection is left alone, so a single delete
    // does not hit both the library and the timeline.
    if (!hadIncoming) deleteSelection(ripple);
}

void EditorModel::deleteSelection(bool ripple) {
    // Captions are reached only when no clip is selected. If clips are selected but all are
    // locked, the function returns further down and the captions stay.
    if (state().selection().empty()) {
        if (!state().captionSelection().empty()) deleteSelectedCaptions();
        return;
    }
    const std::set<Uuid> targets = selectionTargets();
    if (targets.empty()) return;
    mutate([&](Project& p) { p.remove(targets, ripple); });
}

bool EditorModel::canDeleteSelected() const {
    return !state().selection().empty() || !state().mediaSelection().empty() || !state().folderSelection().empty() ||
           !library_->incomingSelection().empty() || !state().captionSelection().empty();
}

// ---- ripple trims -----------------------------------------------------------------------

std::optional<EditorModel::RippleTrimRange> EditorModel::rippleTrimRange(bool head) const {
    // Works out what a trim at the playhead takes away: from the nearest clip start up to the
    // playhead for the head, from the playhead to the nearest clip end for the tail.
    const Project& p = project();
    const double t = transport_->playhead();
    std::vector<Clip> candidates;
    for (const Clip& c : p.clips)
        if (strictlyUnder(c, t) && !onLockedTrack(p, c)) candidates.push_back(c);

    std::set<Uuid> selected;
    for (const Clip& c : candidates)
        if (state().selection().contains(c.id)) selected.insert(c.id);
    std::set<Uuid> tracks;
    // A selected clip under the playhead limits the trim to the tracks of its linked group;
    // otherwise every track takes part.
    if (!selected.empty()) {
        // Link partners may lie on tracks with nothing under the playhead.
        for (const Clip& c : clipsIn(p, p.linked(selected))) tracks.insert(c.trackID);
    } else {
        for (const Uuid& id : allTrackIds(p)) tracks.insert(id);
    }

    std::optional<double> latestStart;
    std::optional<double> earliestEnd;
    // The closest edge on either side wins. For clips at 2–10 and 4–8 with the playhead at 6, the
    // head range is 4–6 and the tail range 6–8, so no clip under the playhead is cut beyond its
    // own edge.
    for (const Clip& c : candidates) {
        if (!tracks.contains(c.trackID)) continue;
        latestStart = std::max(latestStart.value_or(c.start), c.start);
        earliestEnd = std::min(earliestEnd.value_or(c.start + c.duration), c.start + c.duration);
    }
    // Reached with no value when no unlocked clip on the chosen tracks lies under the playhead.
    if (!latestStart) return std::nullopt;
    const double from = head ? *latestStart : t;
    const double to = head ? t : *earliestEnd;
    // Less than half a frame counts as nothing to trim; at 25 frames per second that is 0.02
    // seconds.
    if (to - from < 0.5 / p.fps) return std::nullopt;

    RippleTrimRange range{from, to, {}};
    // Partner tracks and the full track list can include locked ones, which must not be rippled.
    for (const Uuid& id : tracks)
        if (!p.isLocked(id)) range.tracks.insert(id);
    return range;
}

void EditorModel::rippleTrim(bool head) {
    if (state().page() == EditorPage::exportPage) return;
    const bool wasPlaying = transport_->isPlaying();
    // Pausing first keeps the playhead still while the range is measured, removed and sought to.
    transport_->pause();
    if (auto range = rippleTrimRange(head)) {
        mutate([&](Project& p) { p.rippleRemove(range->from, range->to, range->tracks); });
        // The frame that was under the playhead now lies at the range's start.
        if (head) transport_->seek(range->from);
    }
    // This stands outside the branch so that playback resumes even when there was nothing to trim.
    if (wasPlaying) transport_->play();
}

// ---- gaps --------------------------------------------------------------------------------

void EditorModel::deleteGap(const Uuid& on, double at) {
    const auto gap = project().gap(on, at);
    if (!gap) return;
    // Everything from the gap's end moves left by the gap's length: for a gap from 5 to 8, the
    // call pulls from 8 by 3.
    mutate([&](Project& p) { p.pullLeft(on, gap->end, gap->end - gap->start); });
}

void EditorModel::closeAllGaps(const std::optional<std::vector<Uuid>>& on) {
    std::vector<Uuid> tracks;
    // A given list wins over the selection, even an empty one, which then closes nothing.
    if (on) {
        tracks = *on;
    } else if (!state().selection().empty()) {
        // The tracks of the selected clips, each once, in the tracks' own order
        // (video first), so the result does not depend on how ids sort.
        std::set<Uuid> used;
        for (const Clip& c : project().clips)
            if (state().selection().contains(c.id)) used.insert(c.trackID);
        // Erasing returns 1 only for a used track, and it also shrinks the set to the ids that
        // match no existing track.
        for (const Uuid& id : allTrackIds(project()))
            if (used.erase(id)) tracks.push_back(id);
        for (const Uuid& id : used) tracks.push_back(id);  // clips whose track is gone
    } else {
        tracks = allTrackIds(project());
    }
    if (tracks.empty()) return;
    // All tracks are closed inside one mutate call, so they form a single edit.
    mutate([&](Project& p) {
        for (const Uuid& id : tracks) p.closeAllGaps(id);
    });
}

// ---- links and tracks --------------------------------------------------------------------

void EditorModel::detachAudio() {
    if (state().page() == EditorPage::exportPage) return;
    if (state().selection().empty()) return;
    const std::set<Uuid> ids = state().selection();
    mutate([&](Project& p) { p.unlink(ids); });
}

bool EditorModel::selectionIsLinked() const {
    // One linked clip in the selection is enough.
    return std::any_of(project().clips.begin(), project().clips.end(),
                       [this](const Clip& c) { return state().selection().contains(c.id) && c.linkID.has_value(); });
}

void EditorModel::addTrack(TrackKind kind) {
    mutate([kind](Project& p) { p.addTrack(kind); });
}

void EditorModel::removeTrack(const Uuid& id) {
    mutate([&id](Project& p) { p.removeTrack(id); });
}

}  // namespace qf
