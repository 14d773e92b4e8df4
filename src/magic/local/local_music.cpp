#include "magic/local/local_music.h"

#include <algorithm>
#include <cmath>

#include "magic/local/local_support.h"

namespace qf {

using namespace local_support;
using Outcome = LocalPointed::Outcome;

namespace {

// The shortest sound file that is a song rather than a sound effect.
constexpr double kShortestSong = 8;

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

struct Span {
    double first = 0, last = 0;
    bool any = false;
};

Span pictureSpan(const Project& p) {
    Span s;
    for (const Clip& c : p.clips)
        if (isPicture(c)) {
            s.first = s.any ? std::min(s.first, c.start) : c.start;
            s.last = std::max(s.last, c.end());
            s.any = true;
        }
    return s;
}

// The song to lay: the one asked for, else the longest song of the library
// other than those in `not`.
std::optional<MediaAsset> songFor(const Ask& ask, const Project& p, const std::vector<Uuid>& notThese) {
    if (ask.music && ask.music->song)
        if (const auto a = p.asset(*ask.music->song); a && a->kind == MediaKind::audio) return *a;
    std::optional<MediaAsset> song;
    for (const MediaAsset& a : p.assets)
        if (a.kind == MediaKind::audio && a.duration >= kShortestSong &&
            std::find(notThese.begin(), notThese.end(), a.id) == notThese.end() &&
            (!song || a.duration > song->duration))
            song = a;
    return song;
}

// The edits that lay the song under the whole picture of `work`, again from
// its start while it is shorter, with the picture's own sound brought down
// under it; the sentence says what was laid.
std::string laySong(Project& work, const MediaAsset& song, bool quiet, std::vector<MagicEdit>& edits) {
    const auto add = [&](MagicEdit edit) {
        edit.apply(work, 1);
        edits.push_back(std::move(edit));
    };
    const Span span = pictureSpan(work);
    const double fps = work.fps > 0 ? work.fps : 30;
    const auto grid = [fps](double t) { return std::round(t * fps) / fps; };
    std::optional<Uuid> track;
    for (const Track& t : work.audioTracks)
        if (!t.locked && std::none_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                return c.trackID == t.id && c.start < span.last && c.end() > span.first;
            })) {
            track = t.id;
            break;
        }
    if (!track) {
        track = Uuid::random();
        add(addTrackEdit(TrackKind::audio, *track, "Add audio track"));
    }
    std::vector<Uuid> pieces;
    for (double at = span.first; at < span.last - 0.5 / fps;) {
        Clip piece{.trackID = *track, .kind = ClipKind::audio, .assetID = song.id, .start = grid(at),
                   .duration = std::min(grid(song.duration), grid(span.last - at))};
        if (piece.duration <= 0) break;
        if (quiet) piece.gainDB = -12;
        pieces.push_back(piece.id);
        add(MagicEdit::place({piece}, song.id));
        at = grid(at + piece.duration);
    }
    if (!pieces.empty()) add(MagicEdit::fadeOut(pieces.back(), 1.5));
    for (const Clip& c : std::vector<Clip>(work.clips.begin(), work.clips.end()))
        if (c.kind == ClipKind::audio && c.linkID && !work.isLocked(c.trackID) && c.gainDB > -10)
            add(MagicEdit::gain(c.id, c.gainDB, -16));
    return song.name + (quiet ? " quietly" : "") + " under the picture" +
           (pieces.size() > 1 ? ", played " + std::to_string(pieces.size()) + " times because it is shorter than the edit"
                              : std::string());
}

}  // namespace

std::vector<Clip> LocalMusic::songClips(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips) {
        if (c.kind != ClipKind::audio || c.linkID) continue;
        const auto a = p.asset(c.assetID);
        if (a && a->kind == MediaKind::audio) out.push_back(c);
    }
    return out;
}

Outcome LocalMusic::plan(const Ask& ask, const Project& project) {
    if (!ask.music) return Outcome::saying("");
    const MusicAsk& m = *ask.music;
    std::vector<Clip> songs;
    for (const Clip& c : songClips(project))
        if (!project.isLocked(c.trackID) && (m.op != MusicAsk::Op::level || !m.song || c.assetID == m.song))
            songs.push_back(c);
    std::vector<std::string> names;
    std::vector<Uuid> under;
    for (const Clip& c : songs)
        if (const auto a = project.asset(c.assetID); a && std::find(names.begin(), names.end(), a->name) == names.end()) {
            names.push_back(a->name);
            under.push_back(a->id);
        }

    switch (m.op) {
        case MusicAsk::Op::level: {
            const bool down = ask.amount.kind == AskAmount::Kind::relative ? ask.amount.value < 0 : true;
            const char* way = down ? "down" : "up";
            if (songs.empty())
                return Outcome::saying(std::string("There's no music on the timeline to turn ") + way +
                                       ", so the music was left as it was.");
            std::vector<MagicEdit> edits;
            for (const Clip& c : songs) {
                const double to = ask.amount.kind == AskAmount::Kind::absolute ? ask.amount.value
                                                                               : c.gainDB + ask.amount.value;
                if (std::abs(to - c.gainDB) > 0.05) edits.push_back(MagicEdit::gain(c.id, c.gainDB, std::clamp(to, -60.0, 24.0)));
            }
            if (edits.empty()) return Outcome::saying("The music is already at that level.");
            if (ask.amount.kind == AskAmount::Kind::absolute)
                return planned(project, edits, format("Set the music (%s) to %g dB.", joined(names).c_str(), ask.amount.value));
            return planned(project, edits,
                           format("Turned the music %s %g dB (%s).", way, std::abs(ask.amount.value), joined(names).c_str()));
        }
        case MusicAsk::Op::remove: {
            if (songs.empty()) return Outcome::saying("There's no music on the timeline to take out.");
            std::vector<Uuid> ids;
            for (const Clip& c : songs) ids.push_back(c.id);
            return planned(project, {MagicEdit::remove(ids, false)}, "Took the music out (" + joined(names) + ").");
        }
        case MusicAsk::Op::add:
        case MusicAsk::Op::swap: {
            if (!pictureSpan(project).any) return Outcome::saying("There's no edit on the timeline to put music under.");
            const bool swap = m.op == MusicAsk::Op::swap || (m.song && !songs.empty() &&
                                                             std::find(under.begin(), under.end(), *m.song) == under.end());
            if (!swap && !songs.empty()) {
                if (m.song && std::find(under.begin(), under.end(), *m.song) != under.end())
                    return Outcome::saying(names.front() + " is already under the edit.");
                return Outcome::saying("The edit already has music (" + joined(names) + ").");
            }
            std::vector<Uuid> avoid = under;
            if (m.song && std::find(under.begin(), under.end(), *m.song) != under.end())
                return Outcome::saying(project.asset(*m.song)->name + " is already under the edit.");
            const auto song = songFor(ask, project, avoid);
            if (!song)
                return Outcome::saying(songs.empty() ? "There's no music in your Media to add."
                                                     : "There's no other song in your Media to swap to.");
            Project work = project;
            std::vector<MagicEdit> edits;
            if (!songs.empty()) {
                std::vector<Uuid> ids;
                for (const Clip& c : songs) ids.push_back(c.id);
                MagicEdit out = MagicEdit::remove(ids, false);
                out.apply(work, 1);
                edits.push_back(std::move(out));
            }
            const std::string laid = laySong(work, *song, m.quiet, edits);
            return planned(project, edits,
                           songs.empty() ? "Added " + laid + "." : "Swapped " + joined(names) + " for " + laid + ".");
        }
    }
    return Outcome::saying("");
}

}  // namespace qf
