// The clip clipboard shared by every tab, duplicate, and inserting library
// items, solids and texts.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <QPointer>

#include "editor/commands_internal.h"
#include "editor/document_history.h"
#include "editor/editor_model.h"
#include "editor/editor_state.h"
#include "editor/library_upkeep.h"
#include "editor/timeline_view_state.h"
#include "editor/transport.h"
#include "media/media_store.h"

namespace qf {

using namespace commands;

namespace {

constexpr double kStillLength = 5;  // solids, texts and photos

// Placeholder ids stand for a track that does not exist yet. They may only sit on clips until
// materializeTokens runs within the same edit.
bool isPlaceholder(const Uuid& id) { return id == TrackToken::newVideo || id == TrackToken::newAudio; }

// The first unlocked track of the clip's kind, or the placeholder of a new one.
Uuid firstUnlockedTrack(const Project& p, ClipKind kind) {
    const TrackKind family = trackKind(kind);
    for (const Track& t : family == TrackKind::audio ? p.audioTracks : p.videoTracks)
        if (!t.locked) return t.id;
    return family == TrackKind::audio ? TrackToken::newAudio : TrackToken::newVideo;
}

// Taken before an edit, so that showNewTracks can tell afterwards which tracks the edit created.
std::set<Uuid> trackIDsOf(const Project& p) {
    std::set<Uuid> ids;
    for (const Track& t : p.videoTracks) ids.insert(t.id);
    for (const Track& t : p.audioTracks) ids.insert(t.id);
    return ids;
}

double latestEnd(const std::vector<Clip>& clips) {
    double end = 0;
    for (const Clip& c : clips) end = std::max(end, c.start + c.duration);
    return end;
}

}  // namespace

// Built on first use and then kept until the process ends, which is why a copy outlives the tab it
// was made in.
EditorModel::Clipboard& EditorModel::clipboard() {
    static Clipboard board;
    return board;
}

bool EditorModel::canDuplicate() const { return !selectedForCopy().empty(); }

// Linked partners join first and locked clips drop out after, so a partner on a locked track is
// left behind while the unlocked half is still copied.
std::vector<Clip> EditorModel::selectedForCopy() const {
    return clipsIn(project(), project().unlocked(project().linked(state().selection())));
}

void EditorModel::copySelection() {
    std::vector<Clip> clips = selectedForCopy();
    // Nothing to copy leaves the previous clipboard contents in place.
    if (clips.empty()) return;
    // The clips need not be in time order, so the earliest start is searched for. Starts of 12 and
    // 10 give 10, and the clips are stored at 2 and 0.
    double t0 = clips.front().start;
    for (const Clip& c : clips) t0 = std::min(t0, c.start);

    std::set<Uuid> used;
    for (const Clip& c : clips) {
        if (c.assetID) used.insert(*c.assetID);
        // A reversed clip also refers to the media it was reversed from, which must travel along
        // or that reference would point at nothing after pasting elsewhere.
        if (c.reversedFrom) used.insert(c.reversedFrom->assetID);
    }
    Clipboard board;
    for (const MediaAsset& a : project().assets)
        if (used.contains(a.id)) board.assets.push_back(a);
    for (Clip& c : clips) {
        const auto& tracks =
            (trackKind(c.kind) == TrackKind::audio ? project().audioTracks : project().videoTracks).get();
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].id != c.trackID) continue;
            // Keyed by the clip's present id, which the clipboard keeps. The position counts
            // locked tracks too, so it matches the full list that paste indexes.
            board.trackIndex[c.id] = static_cast<int>(i);
            break;
        }
        c.start -= t0;
    }
    board.clips = std::move(clips);
    // The pointer alone is not enough: once this model is gone, a new one could be created at the
    // same address. The expired weak pointer tells them apart.
    board.sourceAlive = alive_;
    board.source = this;
    clipboard() = std::move(board);
}

// Turns clips with relative starts into new ones at the given time: new ids, new links and a
// usable track each. It changes no project; the caller inserts the result.
std::vector<Clip> EditorModel::placed(std::vector<Clip> clips, double at) const {
    std::map<Uuid, Uuid> links;
    for (Clip& c : clips) {
        c.id = Uuid::random();
        if (c.linkID) {
            // Each old link maps to one new link, so a copied video and its sound stay linked to
            // each other but not to the originals.
            auto it = links.find(*c.linkID);
            if (it == links.end()) it = links.emplace(*c.linkID, Uuid::random()).first;
            c.linkID = it->second;
        }
        c.start += at;
        // Placeholders must be passed over here. The project has no track with such an id, so the
        // check below would move the clip onto an existing track.
        if (isPlaceholder(c.trackID)) continue;
        const auto track = project().track(c.trackID);
        if (track && !track->locked) continue;
        // Reached when the clip's track has been deleted or locked since the copy.
        c.trackID = firstUnlockedTrack(project(), c.kind);
    }
    return clips;
}

void EditorModel::paste() {
    const Clipboard board = clipboard();
    if (board.clips.empty()) return;

    if (board.isFrom(*this)) {
        // Same tab: the clips keep their media and tracks. Media removed from
        // the library since the copy comes back with them, as it does when
        // pasting into another tab, so no clip points at nothing.
        std::set<Uuid> needed;
        for (const Clip& c : board.clips) {
            if (c.assetID) needed.insert(*c.assetID);
            if (c.reversedFrom) needed.insert(c.reversedFrom->assetID);
        }
        std::vector<MediaAsset> missing;
        for (const MediaAsset& a : board.assets)
            if (needed.contains(a.id) && !project().asset(a.id)) missing.push_back(a);
        // Placing reads the project's current tracks and locks, so it comes before the edit. The
        // same clips later give the end to seek to.
        const std::vector<Clip> clips = placed(board.clips, transport_->playhead());
        if (missing.empty()) {
            insert(clips);
        } else {
            std::set<Uuid> ids;
            for (const Clip& c : clips) ids.insert(c.id);
            const std::set<Uuid> tracksBefore = trackIDsOf(project());
            // Media and clips go in as one edit, so undoing it takes both out. Placeholders become
            // real tracks before overlaps are resolved, because overlaps are a matter of clips
            // sharing a track.
            mutate([&](Project& p) {
                for (const MediaAsset& a : missing) p.assets.push_back(a);
                for (const Clip& c : clips) p.clips.push_back(c);
                p.materializeTokens();
                p.resolveOverlaps(ids);
            });
            // Must come before the next line, which moves the ids away.
            showNewTracks(tracksBefore, ids);
            state().setSelection(std::move(ids));
            restoreAssets(missing);
        }
        // The playhead goes to the end of what was pasted, so pasting again continues from there.
        // Clips at 0 to 2 and 3 to 5 pasted at 10 leave it at 15.
        transport_->seek(latestEnd(clips));
        return;
    }

    // From another tab or window, or from one that has closed.
    history().commitLive();
    // Maps media ids on the clipboard to ids in this project. Media already here under another id
    // but with the same path is reused, so the library gets no second entry; the rest is added
    // under its own id.
    std::map<Uuid, Uuid> assetMap;
    std::vector<MediaAsset> added;
    for (const MediaAsset& a : board.assets) {
        const auto match = std::find_if(project().assets.begin(), project().assets.end(), [&a](const MediaAsset& b) {
            return b.id == a.id || b.path == a.path;
        });
        if (match != project().assets.end()) {
            assetMap[a.id] = match->id;
        } else {
            added.push_back(a);
            assetMap[a.id] = a.id;
        }
    }
    std::vector<Clip> prepared = board.clips;
    for (Clip& c : prepared) {
        if (c.assetID) {
            if (auto it = assetMap.find(*c.assetID); it != assetMap.end()) c.assetID = it->second;
        }
        if (c.reversedFrom) {
            if (auto it = assetMap.find(c.reversedFrom->assetID); it != assetMap.end())
                c.reversedFrom->assetID = it->second;
        }
        const bool audio = trackKind(c.kind) == TrackKind::audio;
        const auto& tracks = (audio ? project().audioTracks : project().videoTracks).get();
        // A new track is the default. A clip from the second video track goes to this project's
        // second video track if that exists and is unlocked; with just one video track here it
        // keeps the placeholder.
        c.trackID = audio ? TrackToken::newAudio : TrackToken::newVideo;
        if (auto index = board.trackIndex.find(c.id); index != board.trackIndex.end()) {
            const int i = index->second;
            if (i >= 0 && static_cast<std::size_t>(i) < tracks.size() && !tracks[static_cast<std::size_t>(i)].locked)
                c.trackID = tracks[static_cast<std::size_t>(i)].id;
        }
    }
    // Has to follow the loop above, since it replaces the clip ids by which the track positions
    // are looked up.
    const std::vector<Clip> clips = placed(std::move(prepared), transport_->playhead());
    std::set<Uuid> ids;
    for (const Clip& c : clips) ids.insert(c.id);
    const std::set<Uuid> tracksBefore = trackIDsOf(project());
    mutate([&](Project& p) {
        for (const MediaAsset& a : added) p.assets.push_back(a);
        for (const Clip& c : clips) p.clips.push_back(c);
        p.materializeTokens();
        p.resolveOverlaps(ids);
    });
    showNewTracks(tracksBefore, ids);
    state().setSelection(std::move(ids));
    transport_->seek(latestEnd(clips));
    if (!added.empty()) restoreAssets(added);
}

// Called once the assets are in the project. The callback holds a guarded pointer because the tab
// may close before the restore finishes; if it is still open, the transport is marked for a
// rebuild to take in the restored media.
void EditorModel::restoreAssets(const std::vector<MediaAsset>& assets) {
    library_->media().expect(assets);
    QPointer<EditorModel> weak(this);
    library_->media().restore(assets, [weak](std::map<Uuid, std::string>) {
        if (!weak) return;
        emit weak->aboutToChange();
        weak->transport().setNeedsRebuild();
    });
}

// Leaves the clipboard and the playhead alone. The copies start where the last selected clip ends:
// clips at 2 to 4 and 5 to 7 are repeated at 7 to 9 and 10 to 12, gap included.
void EditorModel::duplicateSelection() {
    if (state().page() == EditorPage::exportPage) return;
    std::vector<Clip> clips = selectedForCopy();
    if (clips.empty()) return;
    double t0 = clips.front().start;
    for (const Clip& c : clips) t0 = std::min(t0, c.start);
    const double t1 = latestEnd(clips);
    for (Clip& c : clips) c.start -= t0;
    insert(placed(std::move(clips), t1));
}

// Expects clips that have already been placed, with absolute starts and their final ids, as those
// ids become the selection.
void EditorModel::insert(std::vector<Clip> clips) {
    if (clips.empty()) return;
    std::set<Uuid> ids;
    for (const Clip& c : clips) ids.insert(c.id);
    const std::set<Uuid> tracksBefore = trackIDsOf(project());
    mutate([&](Project& p) {
        for (const Clip& c : clips) p.clips.push_back(c);
        p.materializeTokens();
        p.resolveOverlaps(ids);
    });
    showNewTracks(tracksBefore, ids);
    state().setSelection(std::move(ids));
}

// Call it after the edit, when placeholders have turned into real track ids. Tracks are gathered
// through the placed clips, each listed once and in clip order.
void EditorModel::showNewTracks(const std::set<Uuid>& tracksBefore, const std::set<Uuid>& placed) {
    std::vector<Uuid> fresh;
    for (const Clip& c : project().clips) {
        if (!placed.contains(c.id) || tracksBefore.contains(c.trackID)) continue;
        if (std::find(fresh.begin(), fresh.end(), c.trackID) == fresh.end()) fresh.push_back(c.trackID);
    }
    if (!fresh.empty()) view().showTracks(fresh);
}

double EditorModel::payloadDuration(const DragPayload& payload) const {
    if (payload.kind != DragPayload::Kind::asset) return kStillLength;
    const auto asset = project().asset(payload.assetID);
    if (!asset || asset->kind == MediaKind::image) return kStillLength;
    const double fps = project().fps;
    // Media length is cut to whole frames so a clip never runs past its source: 1.99 seconds at 30
    // fps is 59.7 frames, giving 59. The small addition keeps a product that falls just under a
    // whole number from losing a frame.
    const double frames = std::floor(asset->duration * fps + 1e-6);
    // Media shorter than one frame still gets a clip one frame long.
    return std::max(frames / fps, 1 / fps);
}

// Builds the clips without touching the project. The tracks may be placeholders, and media no
// longer in the library yields an empty list, which insert ignores.
std::vector<Clip> EditorModel::makeClips(const DragPayload& payload, double at, const Uuid& videoTrack,
                                         const Uuid& audioTrack) const {
    const double d = payloadDuration(payload);
    auto make = [&](ClipKind kind, const Uuid& track) {
        Clip c;  // a new id, default colour and text style, no effects
        c.trackID = track;
        c.kind = kind;
        c.start = at;
        c.duration = d;
        return c;
    };
    switch (payload.kind) {
        case DragPayload::Kind::solid: return {make(ClipKind::solid, videoTrack)};
        case DragPayload::Kind::text: return {make(ClipKind::text, videoTrack)};
        case DragPayload::Kind::asset: break;
    }
    const auto asset = project().asset(payload.assetID);
    if (!asset) return {};
    std::vector<Clip> out;
    switch (asset->kind) {
        case MediaKind::video: {
            out.push_back(make(ClipKind::video, videoTrack));
            if (asset->hasAudio) {
                out.push_back(make(ClipKind::audio, audioTrack));
                // Only a video with sound becomes two clips. They share start, length and one new
                // link; a single clip stays unlinked.
                const Uuid link = Uuid::random();
                for (Clip& c : out) c.linkID = link;
            }
            break;
        }
        case MediaKind::audio: out.push_back(make(ClipKind::audio, audioTrack)); break;
        case MediaKind::image: out.push_back(make(ClipKind::image, videoTrack)); break;
    }
    for (Clip& c : out) c.assetID = asset->id;
    return out;
}

void EditorModel::addAtPlayhead(const DragPayload& payload) {
    if (state().page() == EditorPage::exportPage) return;
    const double d = payloadDuration(payload);
    const double t = transport_->playhead();
    if (payload.kind == DragPayload::Kind::asset) {
        // Picks the first unlocked track that is free for the whole length, else a new one, so
        // existing clips are not overlapped. Video and sound search separately and may land at
        // different positions in their lists.
        auto freeOn = [&](const CowVector<Track>& tracks, const Uuid& fallback) {
            for (const Track& track : tracks) {
                if (track.locked) continue;
                const bool taken = std::any_of(project().clips.begin(), project().clips.end(), [&](const Clip& c) {
                    // Touching is not overlapping. For 5 seconds at 10, clips at 5 to 10 and 15 to
                    // 20 leave the track free, while one at 14 to 16 takes it. The tolerance
                    // absorbs rounding at the edges.
                    return c.trackID == track.id && c.start < t + d - 1e-6 && c.start + c.duration > t + 1e-6;
                });
                if (!taken) return track.id;
            }
            return fallback;
        };
        insert(makeClips(payload, t, freeOn(project().videoTracks, TrackToken::newVideo),
                         freeOn(project().audioTracks, TrackToken::newAudio)));
        return;
    }
    const Uuid audio = project().audioTracks.empty() ? TrackToken::newAudio : project().audioTracks.front().id;
    if (auto spot = project().firstFreeVideoSpot(t, d)) {
        // The spot brings its own start, which is used in place of the playhead. Only when no spot
        // is found does the clip go to a new track at the playhead.
        insert(makeClips(payload, spot->start, spot->track, audio));
    } else {
        insert(makeClips(payload, t, TrackToken::newVideo, audio));
    }
}

}  // namespace qf
