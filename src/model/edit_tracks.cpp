// Track operations: adding, removing, changing and finding tracks, and turning
// the placeholder track ids into real tracks.

#include <unordered_set>

#include "model/edit_support.h"
#include "model/project.h"

namespace qf {

namespace {

// True when following duckUnder from `target` leads back to `self`. A chain
// that loops elsewhere (as a file may hold) or ends is no cycle through self.
bool leadsBackTo(const Project& project, const Uuid& self, const Uuid& target) {
    std::unordered_set<Uuid> seen;
    Uuid current = target;
    while (true) {
        if (current == self) return true;
        if (!seen.insert(current).second) return false;
        const auto next = project.track(current);
        if (!next || !next->duckUnder) return false;
        current = *next->duckUnder;
    }
}

// Applies `change` to the first track of `list` with the id. A track may not
// duck under itself nor close a ducking cycle: such a new target is refused
// and the track keeps its old one, while the rest of the change stands.
void changeFirst(Project& project, CowVector<Track> Project::*list, const Uuid& id,
                 const std::function<void(Track&)>& change) {
    const auto& tracks = (project.*list).get();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].id != id) continue;
        const std::optional<Uuid> before = tracks[i].duckUnder;
        change((project.*list).at(i));
        const std::optional<Uuid> after = (project.*list)[i].duckUnder;
        if (after && after != before && leadsBackTo(project, (project.*list)[i].id, *after))
            (project.*list).at(i).duckUnder = before;
        return;
    }
}

bool removeFrom(Project& project, CowVector<Track> Project::*list, const Uuid& id) {
    const auto& tracks = (project.*list).get();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].id != id) continue;
        // A project keeps at least one track of each kind.
        if (tracks.size() < 2) return true;
        (project.*list).erase(i);
        project.clips.eraseIf([&](const Clip& c) { return c.trackID == id; });
        return true;
    }
    return false;
}

}  // namespace

Uuid Project::addTrack(TrackKind kind) {
    Track track(kind);
    const Uuid id = track.id;
    if (kind == TrackKind::audio)
        audioTracks.push_back(std::move(track));
    else
        videoTracks.push_back(std::move(track));
    return id;
}

void Project::removeTrack(const Uuid& id) {
    if (removeFrom(*this, &Project::videoTracks, id)) return;
    removeFrom(*this, &Project::audioTracks, id);
}

void Project::updateTrack(const Uuid& id, const std::function<void(Track&)>& change) {
    changeFirst(*this, &Project::videoTracks, id, change);
    changeFirst(*this, &Project::audioTracks, id, change);
}

std::optional<Track> Project::track(const Uuid& id) const {
    if (const Track* t = edit_support::findTrack(*this, id)) return *t;
    return std::nullopt;
}

std::optional<int> Project::trackIndex(const Uuid& id, TrackKind kind) const {
    const auto& tracks = (kind == TrackKind::audio ? audioTracks : videoTracks).get();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == id) return static_cast<int>(i);
    return std::nullopt;
}

void Project::materializeTokens() {
    bool any = false;
    for (const Clip& c : clips)
        if (c.trackID == TrackToken::newVideo || c.trackID == TrackToken::newAudio) any = true;
    if (!any) return;

    std::optional<Uuid> newVideo;
    std::optional<Uuid> newAudio;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Uuid track = clips[i].trackID;
        if (track != TrackToken::newVideo && track != TrackToken::newAudio) continue;
        Clip& c = clips.at(i);
        if (c.trackID == TrackToken::newVideo) {
            if (!newVideo) newVideo = addTrack(TrackKind::video);
            c.trackID = *newVideo;
        } else if (c.trackID == TrackToken::newAudio) {
            if (!newAudio) newAudio = addTrack(TrackKind::audio);
            c.trackID = *newAudio;
        }
    }
}

}  // namespace qf
