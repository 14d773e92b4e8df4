// Adding a piece of the library item that shows what the request asks for,
// after the last shot or at the playhead, making room where it goes.

#include <algorithm>
#include <cmath>

#include "magic/local/local_pointed.h"
#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

// Returns nothing when the ask names no file, the item is unknown or sound only, or there is
// neither a playhead time nor a shot to follow. `at` decides the mode: none appends after the last
// shot, a time inserts there and pushes later clips along.
std::optional<Outcome> LocalPointed::addShown(const Ask& ask, const Project& project, std::optional<double> at) {
    if (ask.target.files.empty()) return std::nullopt;
    const auto item = project.asset(ask.target.files.front());
    if (!item || item->kind == MediaKind::audio) return std::nullopt;
    const double fps = project.fps;
    auto frame = [fps](double t) { return snapped(t, fps); };

    std::vector<Clip> shots;
    for (const auto& c : project.clips)
        if (isPicture(c) && !project.isLocked(c.trackID)) shots.push_back(c);
    // Only an append turns down an item already in use; at a playhead time it may go in again. The
    // empty check also guarantees that lastEnding finds a shot in the append branch below, where
    // its result is used unchecked.
    if (!at) {
        if (shots.empty()) return std::nullopt;
        if (std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) { return c.assetID == item->id; }))
            return Outcome::saying(item->name + " is already in your edit.");
    }

    // An absolute length is raised to at least half a second. Anything but a still is then held to
    // the item's own duration: ten seconds asked of a 4-second video gives 4.
    double length = ask.amount.kind == AskAmount::Kind::absolute ? std::max(ask.amount.value, 0.5) : 3.0;
    if (item->kind != MediaKind::image) length = std::min(length, item->duration);
    length = frame(length);

    auto lastEnding = [&]() -> const Clip* {
        const Clip* best = nullptr;
        for (const auto& s : shots)
            if (!best || s.end() > best->end()) best = &s;
        return best;
    };
    double position = 0;
    Uuid track{};
    const bool atEnd = !at;
    if (atEnd) {
        const Clip* last = lastEnding();
        position = frame(last->end());
        track = last->trackID;
    } else {
        position = frame(*at);
        // The end is exclusive, so at a cut between two shots the one that starts there is chosen.
        auto covering = std::find_if(shots.begin(), shots.end(),
                                     [&](const Clip& s) { return s.start <= position && position < s.end(); });
        if (covering != shots.end()) {
            track = covering->trackID;
        } else if (!shots.empty()) {
            track = lastEnding()->trackID;
        } else {
            // An empty timeline: the first unlocked video track, else V1; with
            // no video track at all there is nowhere to put the shot.
            if (project.videoTracks.empty())
                return Outcome::saying("There's no video track to add " + item->name + " to.");
            track = project.videoTracks.front().id;
            for (const auto& t : project.videoTracks)
                if (!t.locked) {
                    track = t.id;
                    break;
                }
        }
    }

    const std::vector<double>& moments = ask.times;
    const double centre = moments.empty() ? item->duration / 2 : moments[moments.size() / 2];
    double source = 0;
    // The piece is centred on its moment, then shifted to stay inside the item. From 20 seconds of
    // video and a 3-second length, a moment at 10 starts at 8.5, one at 19 starts at 17 rather
    // than 17.5, and one at 1 starts at 0.
    if (item->kind != MediaKind::image)
        source = frame(std::max(0.0, std::min(item->duration - length, centre - length / 2)));

    Clip picture{.trackID = track, .kind = item->kind == MediaKind::image ? ClipKind::image : ClipKind::video,
                 .assetID = item->id, .start = position, .duration = length, .sourceStart = source};
    std::vector<Clip> made{picture};
    if (item->kind == MediaKind::video && item->hasAudio) {
        // The sound goes where a linked shot on the same track already keeps its sound, else on
        // the first unlocked audio track. With neither, the picture is placed alone and unlinked.
        std::optional<Uuid> soundTrack;
        auto linkedShot = std::find_if(shots.begin(), shots.end(),
                                       [&](const Clip& s) { return s.trackID == track && s.linkID; });
        if (linkedShot != shots.end())
            for (const auto& c : project.clips)
                if (c.kind == ClipKind::audio && c.linkID == linkedShot->linkID) {
                    soundTrack = c.trackID;
                    break;
                }
        if (!soundTrack)
            for (const auto& t : project.audioTracks)
                if (!t.locked) {
                    soundTrack = t.id;
                    break;
                }
        if (soundTrack) {
            const Uuid link = Uuid::random();
            // Set before the copy below, so that both halves carry the link.
            made[0].linkID = link;
            Clip sound = made[0];
            sound.id = Uuid::random();
            sound.trackID = *soundTrack;
            sound.kind = ClipKind::audio;
            made.push_back(sound);
        }
    }

    std::vector<MagicEdit> edits;
    if (!atEnd) {
        std::set<Uuid> tracks;
        for (const auto& c : made) tracks.insert(c.trackID);
        std::set<Uuid> moving;
        for (const auto& c : project.clips) {
            if (!tracks.contains(c.trackID) || project.isLocked(c.trackID) || !(c.end() > position + kTolerance)) continue;
            if (!c.linkID) {
                moving.insert(c.id);
                continue;
            }
            // Partners come along whatever track they lie on, so picture and sound keep in step.
            for (const auto& partner : project.clips)
                if (partner.linkID == c.linkID) moving.insert(partner.id);
        }
        // Clips across the position are cut in two, and those from it onwards move by the new
        // length: with 3 seconds added at 5, a clip from 2 to 8 becomes 2 to 5 and 8 to 11. A
        // partner that ended before the position falls in neither list and stays.
        std::vector<Uuid> split, push;
        std::map<Uuid, Uuid> pieces;
        for (const auto& c : project.clips) {
            if (!moving.contains(c.id)) continue;
            if (c.start < position - kTolerance && c.end() > position + kTolerance) {
                split.push_back(c.id);
                pieces[c.id] = Uuid::random();
            }
            if (c.start >= position - kTolerance) push.push_back(c.id);
        }
        if (!split.empty()) edits.push_back(MagicEdit::blade(split, position, pieces, Uuid::random()));
        // The move names pieces that exist only once the blade has run, so the blade must come
        // first.
        for (const auto& id : split) push.push_back(pieces.at(id));
        if (!push.empty()) edits.push_back(MagicEdit::move(push, position, position + length));
    }
    edits.push_back(MagicEdit::place(made, item->id));

    const std::string subject = ask.value.empty() ? item->name : "the " + ask.value + " from " + item->name;
    const std::string place = atEnd ? " at the end" : project.clips.empty() ? "" : " at the playhead";
    return planned(project, edits,
                   "Added a " + std::to_string(rounded(length)) + "-second clip of " + subject + place + ".");
}

}  // namespace qf
