#include "magic/local/music_bed.h"
#include "magic/local/local_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "analysis/music_analysis.h"
#include "media/loudness/loudness_meter.h"
#include "model/edit_constants.h"
#include "platform/av/audio_mix_reader.h"

namespace qf {

namespace {

constexpr double kFadeShare = 0.15;
constexpr double kLongestFade = 2;
constexpr double kLowest = -60, kLoudest = 12;
// A clip this close to −16 dB was lowered under a song.
constexpr double kBedLevel = MusicBed::kBesideDuck;
constexpr double kSameLevel = 0.05;
// Words must reach this far into what a shot plays for the shot to talk.
constexpr double kHeardInside = 0.02;
// A clip turned down this far is not heard: it neither talks nor goes down.
constexpr double kUnheard = -59.5;

double fpsOf(const Project& p) { return p.fps > 0 ? p.fps : 30; }

bool overlaps(const Clip& c, double start, double end) { return c.start < end - 1e-6 && start < c.end() - 1e-6; }

const Track* audioTrack(const Project& p, const Uuid& id) {
    for (const Track& t : p.audioTracks)
        if (t.id == id) return &t;
    return nullptr;
}

bool isSong(const Project& p, const Clip& c) {
    if (c.kind != ClipKind::audio || c.linkID) return false;
    const auto a = p.asset(c.assetID);
    return a && a->kind == MediaKind::audio && a->duration >= MusicBed::kShortestSong;
}

// A shot's own sound: an audio clip linked to a picture.
bool isShotSound(const Project& p, const Clip& c) {
    if (c.kind != ClipKind::audio || !c.linkID) return false;
    return std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& o) {
        return o.linkID == c.linkID && (o.kind == ClipKind::video || o.kind == ClipKind::image);
    });
}

bool talks(const Clip& c, const MusicBed::Ask& ask) {
    if (c.gainDB <= kUnheard) return false;
    if (ask.talking.contains(c.id)) return true;
    if (!c.assetID) return false;
    const auto words = ask.spoken.find(*c.assetID);
    if (words == ask.spoken.end()) return false;
    const double from = c.sourceStart, to = c.sourceStart + c.sourceLength();
    return std::any_of(words->second.begin(), words->second.end(), [&](const auto& w) {
        return std::min(w.second, to) - std::max(w.first, from) > kHeardInside;
    });
}

// Whether following the ducking from `from` comes back to it.
bool ducksInACircle(const Project& p, const Uuid& from) {
    std::set<Uuid> seen{from};
    std::optional<Uuid> next = audioTrack(p, from) ? audioTrack(p, from)->duckUnder : std::nullopt;
    while (next) {
        if (!seen.insert(*next).second) return true;
        const Track* t = audioTrack(p, *next);
        next = t ? t->duckUnder : std::nullopt;
    }
    return false;
}

struct Duck {
    std::optional<Uuid> under;
    double db = -12;
};

// One change setting tracks' ducking; none when nothing differs.
std::optional<MagicEdit> duckEdit(const Project& p, const std::map<Uuid, Duck>& ducks, std::string label) {
    std::map<Uuid, Duck> changed;
    for (const auto& [id, d] : ducks)
        if (const Track* t = audioTrack(p, id);
            t && (t->duckUnder != d.under || (d.under && std::abs(t->duckDB - d.db) > 1e-9)))
            changed.emplace(id, d);
    if (changed.empty()) return std::nullopt;
    return MagicEdit::change(std::nullopt, std::move(label), [changed](Project& project) {
        project.audioTracks.mutateWhere([&](const Track& t) { return changed.contains(t.id); },
                                        [&](Track& t) {
                                            const Duck& d = changed.at(t.id);
                                            t.duckUnder = d.under;
                                            if (d.under) t.duckDB = d.db;
                                        });
    });
}

MagicEdit newAudioTrack(const Uuid& id) {
    return MagicEdit::change(std::nullopt, "Add audio track", [id](Project& p) {
        if (audioTrack(p, id)) return;
        Track t(TrackKind::audio);
        t.id = id;
        p.audioTracks.push_back(t);
    });
}

}  // namespace

std::vector<MagicEdit> MusicBed::Laid::edits() const {
    std::vector<MagicEdit> all = song;
    all.insert(all.end(), sound.begin(), sound.end());
    return all;
}

MusicBed::Song MusicBed::from(const MediaAsset& asset, const MusicAnalysis* beats) {
    Song song{asset, 0, std::nullopt};
    if (!beats || beats->beats.empty()) return song;
    const auto& b = beats->beats;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < b.size() && !first; ++i)
        if ((((long(i) - beats->barPhase) % 4) + 4) % 4 == 0) first = i;
    if (!first) return song;
    song.source = b[*first];
    const std::size_t lastBar = *first + ((b.size() - 1 - *first) / 4) * 4;
    if (lastBar >= *first + 4 && b[lastBar] > song.source) song.loop = b[lastBar] - song.source;
    return song;
}

std::optional<MediaAsset> MusicBed::pick(const Project& project, const std::optional<Uuid>& wanted) {
    if (wanted)
        if (const auto a = project.asset(*wanted); a && a->kind == MediaKind::audio) return a;
    std::optional<MediaAsset> best;
    for (const MediaAsset& a : project.assets)
        if (a.kind == MediaKind::audio && a.duration >= kShortestSong && (!best || a.duration > best->duration))
            best = a;
    return best;
}

std::vector<Clip> MusicBed::songs(const Project& project) {
    std::vector<Clip> out;
    for (const Clip& c : project.clips)
        if (isSong(project, c)) out.push_back(c);
    return out;
}

MusicBed::Laid MusicBed::lay(const Project& project, const Ask& ask) {
    Laid out;
    Project work = project;
    const auto add = [&](std::vector<MagicEdit>& into, MagicEdit edit) {
        edit.apply(work, 1);
        into.push_back(std::move(edit));
    };
    const double fps = fpsOf(project);
    const double half = 0.5 / fps;
    const double start = roundToFrame(std::max(0.0, ask.start), fps), end = roundToFrame(ask.end, fps);
    if (end - start < 1 / fps - 1e-9) return out;

    if (ask.track && audioTrack(work, *ask.track)) {
        out.track = *ask.track;
    } else {
        // Never the track of the shots' own sound, even where a shot without sound leaves it
        // free: the song ducks under that track, and a shot moved or lengthened later would
        // run into the song. Nor the track of another song, which would take the ducking
        // this one sets, and with it under voices it never played under.
        const Track* free = nullptr;
        for (const Track& t : work.audioTracks) {
            if (t.locked) continue;
            const bool busy = std::any_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                return c.trackID == t.id && (overlaps(c, start, end) || isShotSound(work, c) ||
                                             (isSong(work, c) && c.assetID != ask.song.asset.id));
            });
            if (!busy) {
                free = &t;
                break;
            }
        }
        out.track = free ? free->id : ask.track.value_or(Uuid::random());
        if (!free) add(out.song, newAudioTrack(out.track));
    }

    const Song& song = ask.song;
    const double untilEnd = std::max(0.0, song.asset.duration - song.source);
    const double once = std::max(1 / fps, roundToFrame(std::min(song.loop.value_or(untilEnd), untilEnd), fps));
    // The whole song, to its own end (past its last whole bar).
    const double whole = std::max(once, std::floor(untilEnd * fps + 1e-6) / fps);
    for (double at = start; at < end - half;) {
        const double left = roundToFrame(end - at, fps);
        double length = std::min(once, left);
        // A play that would leave less than a play's worth after it is not followed by a
        // scrap of the song's opening: it runs on to the song's own end, and the song ends
        // there, a little before the span does. So does a song only a little shorter than
        // the span.
        const bool first = out.pieces.empty();
        const bool last = ask.endsAtItsEnd && left > once + 1e-6 &&
                          (left - once < kShortestPlay - 1e-6 || (first && left - whole < kNotLoopedFor - 1e-6));
        if (last) length = std::min(whole, left);
        Clip piece{.trackID = out.track, .kind = ClipKind::audio, .assetID = song.asset.id,
                   .start = at, .duration = length, .sourceStart = song.source};
        if (piece.duration < 1 / fps - 1e-9) break;
        out.pieces.push_back(piece);
        at = roundToFrame(at + piece.duration, fps);
        if (last) break;
    }
    if (out.pieces.empty()) return out;
    const double early = end - out.pieces.back().end();
    for (const Clip& piece : out.pieces) add(out.song, MagicEdit::place({piece}, song.asset.id));
    if (ask.fadeIn > 0) add(out.song, MagicEdit::fadeIn(out.pieces.front().id, ask.fadeIn));
    const Clip& last = out.pieces.back();
    const double fade = ask.fadeOut ? std::min(*ask.fadeOut, last.duration / 3)
                                    : std::min(kLongestFade, last.duration * kFadeShare);
    if (fade > 0) add(out.song, MagicEdit::fadeOut(last.id, fade));
    out.gainDB = ask.gainDB ? std::clamp(*ask.gainDB, kLowest, kLoudest) : ask.level == Level::quiet ? kQuietGain : kNormalGain;
    for (const Clip& piece : out.pieces) add(out.song, MagicEdit::gain(piece.id, 0, out.gainDB));

    // Only where it is laid now: the same song playing elsewhere in the edit (laid there before,
    // over shots at the levels the user keeps) lowers nothing more.
    Stretches laidNow;
    for (const Clip& piece : out.pieces) laidNow.emplace_back(piece.start, piece.end());
    out.sound = settle(work, out.track, ask, &out, &laidNow);
    out.part = "music added";
    if (out.pieces.size() > 1)
        out.part += " (the song is shorter than the edit, so it plays " + std::to_string(out.pieces.size()) + " times)";
    if (early > half) out.endsEarly = early;
    if (early > half) {
        char said[96];
        std::snprintf(said, sizeof said, " (it ends with the song's own ending, %.1f s before the end)", early);
        out.part += said;
    }
    if (out.talking > 0) out.part += ", the voices kept above it";
    return out;
}

std::vector<MagicEdit> MusicBed::settle(const Project& project, const Uuid& songTrack, const Ask& ask, Laid* laid,
                                        const Stretches* playsAt) {
    std::vector<MagicEdit> edits;
    Project work = project;
    const auto add = [&](MagicEdit edit) {
        edit.apply(work, 1);
        edits.push_back(std::move(edit));
    };
    const Track* bed = audioTrack(project, songTrack);
    if (!bed) return edits;

    // Where the song plays: its clips on its track (it may end before the span asked for),
    // else the span. Another song's clips there are not where this one plays.
    const bool itsOwn = std::any_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
        return c.trackID == songTrack && c.kind == ClipKind::audio && c.assetID == ask.song.asset.id;
    });
    MusicBed::Stretches plays;
    if (playsAt && !playsAt->empty())
        plays = *playsAt;
    else
        for (const Clip& c : project.clips)
            if (c.trackID == songTrack && c.kind == ClipKind::audio && (!itsOwn || c.assetID == ask.song.asset.id))
                plays.emplace_back(c.start, c.end());
    plays = joined(plays);
    if (plays.empty()) plays = {{ask.start, ask.end}};
    const auto under = [&](const Clip& c) {
        double covered = 0;
        for (const auto& [from, to] : plays) covered += std::max(0.0, std::min(to, c.end()) - std::max(from, c.start));
        return covered;
    };

    std::vector<Clip> talking, beside;
    for (const Clip& c : project.clips) {
        if (c.trackID == songTrack || !(under(c) > 1e-6) || !isShotSound(project, c)) continue;
        // A shot nobody hears (turned down to silence, or on a muted track) neither talks nor goes down.
        const Track* t = audioTrack(project, c.trackID);
        if (c.gainDB <= kUnheard || (t && t->muted)) continue;
        (talks(c, ask) ? talking : beside).push_back(c);
    }
    if (laid) {
        laid->talking = long(talking.size());
        laid->beside = long(beside.size());
    }

    std::map<Uuid, Duck> ducks;
    std::optional<Uuid> voices;
    if (!talking.empty()) {
        // The voices' track: the one holding the most talking shots.
        std::map<Uuid, long> count;
        for (const Clip& c : talking) ++count[c.trackID];
        for (const Track& t : project.audioTracks)
            if (count.contains(t.id) && (!voices || count[t.id] > count[*voices])) voices = t.id;

        // How far the song ducks: enough for the quietest voice to stay the
        // margin above it, when both were measured.
        double duck = kUnmeasuredDuck;
        const auto songLoudness = ask.loudness.find(ask.song.asset.id);
        std::optional<double> quietest;
        bool measured = songLoudness != ask.loudness.end();
        for (const Clip& c : talking) {
            const auto heard = c.assetID ? ask.loudness.find(*c.assetID) : ask.loudness.end();
            if (heard == ask.loudness.end()) {
                measured = false;
                break;
            }
            const Track* t = audioTrack(work, c.trackID);
            const double level = heard->second + c.gainDB + (t ? t->gainDB : 0);
            quietest = quietest ? std::min(*quietest, level) : level;
        }
        if (measured && quietest) {
            double songGain = -std::numeric_limits<double>::infinity();
            for (const Clip& c : work.clips)
                if (c.trackID == songTrack && c.kind == ClipKind::audio) songGain = std::max(songGain, c.gainDB);
            if (!std::isfinite(songGain)) songGain = 0;
            const double song = songLoudness->second + songGain + bed->gainDB;
            duck = std::clamp(*quietest - kSpeechMargin - song, kDeepestDuck, kShallowestDuck);
        }
        ducks[songTrack] = Duck{*voices, duck};
        if (laid) laid->duckDB = duck;
        // The voices never duck under the song.
        if (const Track* v = audioTrack(work, *voices); v && !v->locked && v->duckUnder == songTrack)
            ducks[*voices] = Duck{std::nullopt, v->duckDB};
    } else if (bed->duckUnder) {
        // Nobody talks: the song plays at its own level throughout.
        const Track* under = audioTrack(work, *bed->duckUnder);
        if (!under || std::none_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                return c.trackID == under->id && isShotSound(work, c) && talks(c, ask);
            }))
            ducks[songTrack] = Duck{std::nullopt, bed->duckDB};
    }

    // The shots without speech go down under the song, each by its own level, and no clip
    // moves to another track for it. No track is set to duck under the song: a track's
    // ducking would hold for every clip later put on it and every song later laid on the
    // song's track, so the change stays on the clips this song plays under. A level the
    // user set stays as it is, so taking the song out brings back exactly what was there.
    std::stable_sort(beside.begin(), beside.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    std::set<Uuid> songTracks{songTrack};
    for (const Clip& c : songs(work)) songTracks.insert(c.trackID);
    for (const Clip& c : beside) {
        if (!ask.lowerBeside) break;
        const std::optional<Clip> now = work.clip(c.id);
        if (!now || work.isLocked(now->trackID)) continue;
        // A track the user (or an older edit) set to duck under the music goes down already.
        if (const Track* t = audioTrack(work, now->trackID); t && t->duckUnder && songTracks.contains(*t->duckUnder))
            continue;
        // Its own level holds all along the shot, so a shot the song leaves for more than a
        // breath keeps its level: lowered, it would be quiet where no music plays.
        if (std::abs(now->gainDB) >= kSameLevel || now->duration - under(*now) > kBesideSlack) continue;
        add(MagicEdit::gain(now->id, now->gainDB, kBesideDuck));
        if (laid && now->assetID && std::find(laid->lowered.begin(), laid->lowered.end(), *now->assetID) == laid->lowered.end())
            laid->lowered.push_back(*now->assetID);
    }

    if (auto edit = duckEdit(work, ducks, "Duck the music")) {
        Project tried = work;
        edit->apply(tried, 1);
        const bool circle = std::any_of(tried.audioTracks.begin(), tried.audioTracks.end(),
                                        [&](const Track& t) { return ducksInACircle(tried, t.id); });
        if (circle) {
            // Never a ring of tracks ducking under one another: only the song
            // ducks under the voices then.
            std::map<Uuid, Duck> songOnly;
            if (ducks.contains(songTrack)) songOnly[songTrack] = ducks[songTrack];
            edit = duckEdit(work, songOnly, "Duck the music");
        }
        if (edit) add(*edit);
    }
    return edits;
}

MusicBed::Lifted MusicBed::lift(const Project& project, const std::optional<Uuid>& asset, bool bringBack) {
    Lifted out;
    Project work = project;
    std::vector<Uuid> ids;
    std::set<Uuid> tracks;
    for (const Clip& c : songs(project))
        if ((!asset || c.assetID == asset) && !project.isLocked(c.trackID)) {
            ids.push_back(c.id);
            tracks.insert(c.trackID);
        }
    if (ids.empty()) return out;
    out.removed = long(ids.size());
    MagicEdit removal = MagicEdit::remove(ids, false);
    removal.apply(work, 1);
    out.edits.push_back(removal);

    // Tracks left without a song stop ducking under it, and it under anything.
    std::set<Uuid> emptied;
    for (const Uuid& t : tracks)
        if (std::none_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) { return c.trackID == t && isSong(work, c); }))
            emptied.insert(t);
    std::map<Uuid, Duck> ducks;
    for (const Track& t : work.audioTracks) {
        if (t.locked) continue;
        if ((t.duckUnder && emptied.contains(*t.duckUnder)) || (emptied.contains(t.id) && t.duckUnder))
            ducks[t.id] = Duck{std::nullopt, t.duckDB};
    }
    if (auto edit = duckEdit(work, ducks, "Music out")) {
        edit->apply(work, 1);
        out.edits.push_back(*edit);
    }

    // Sound a bed lowered to −16 dB comes back up, but where a song left in place still plays.
    if (!bringBack) return out;
    Stretches still;
    for (const Clip& c : songs(work)) still.emplace_back(c.start, c.end());
    still = joined(still);
    for (const Clip& c : work.clips) {
        if (!isShotSound(work, c) || work.isLocked(c.trackID) || std::abs(c.gainDB - kBedLevel) >= kSameLevel) continue;
        const Track* t = audioTrack(work, c.trackID);
        if (t && t->duckUnder) continue;
        if (std::any_of(still.begin(), still.end(), [&](const auto& s) { return overlaps(c, s.first, s.second); })) continue;
        out.edits.push_back(MagicEdit::gain(c.id, c.gainDB, 0));
        ++out.restored;
    }
    return out;
}

MusicBed::Raised MusicBed::bringBack(const Project& before, const Project& after) {
    Raised out;
    const auto covered = [](const Clip& c, const Project& p) {
        Stretches under;
        for (const Clip& k : songs(p))
            if (k.trackID != c.trackID) under.emplace_back(std::max(c.start, k.start), std::min(c.end(), k.end()));
        double sum = 0;
        for (const auto& [from, to] : joined(under)) sum += to - from;
        return sum;
    };
    std::vector<Clip> clips(after.clips.begin(), after.clips.end());
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    for (const Clip& c : clips) {
        if (!isShotSound(after, c) || after.isLocked(c.trackID) || std::abs(c.gainDB - kBedLevel) >= kSameLevel) continue;
        // A track set to duck under the music is the user's way of lowering it: not this.
        if (const Track* t = audioTrack(after, c.trackID); t && t->duckUnder) continue;
        const auto was = before.clip(c.id);
        if (!was || std::abs(was->gainDB - kBedLevel) >= kSameLevel || !(covered(*was, before) > 1e-6)) continue;
        if (c.duration - covered(c, after) <= kBesideSlack) continue;
        out.edits.push_back(MagicEdit::gain(c.id, c.gainDB, 0));
        if (c.assetID && std::find(out.items.begin(), out.items.end(), *c.assetID) == out.items.end())
            out.items.push_back(*c.assetID);
    }
    return out;
}

std::vector<MagicEdit> MusicBed::level(const Project& project, double dB) {
    std::vector<MagicEdit> edits;
    std::set<Uuid> tracks;
    for (const Clip& c : songs(project)) {
        if (project.isLocked(c.trackID)) continue;
        const double to = std::clamp(c.gainDB + dB, kLowest, kLoudest);
        if (std::abs(to - c.gainDB) > 1e-9) edits.push_back(MagicEdit::gain(c.id, c.gainDB, to));
        tracks.insert(c.trackID);
    }
    if (dB > 0) {
        std::map<Uuid, Duck> ducks;
        for (const Uuid& id : tracks)
            if (const Track* t = audioTrack(project, id); t && t->duckUnder)
                ducks[id] = Duck{t->duckUnder, std::clamp(t->duckDB - dB, kDeepestDuck, kShallowestDuck)};
        if (auto edit = duckEdit(project, ducks, "Duck the music")) edits.push_back(*edit);
    }
    return edits;
}

namespace {

// The songs a span of the edit (held to its frames) touches, on tracks that are not locked.
struct SongsOver {
    std::set<Uuid> ids;
    std::optional<Uuid> first;
    double from = 0, to = 0;
};

SongsOver songsOver(const Project& project, double from, double to) {
    const double fps = fpsOf(project);
    SongsOver out;
    out.from = roundToFrame(from, fps);
    out.to = roundToFrame(to, fps);
    if (!(out.to > out.from)) return out;
    for (const Clip& c : MusicBed::songs(project))
        if (!project.isLocked(c.trackID) && overlaps(c, out.from, out.to)) {
            out.ids.insert(c.id);
            if (!out.first) out.first = c.id;
        }
    return out;
}

// The songs cut at both ends of the span: every piece they now are.
std::set<Uuid> splitAround(Project& p, const std::set<Uuid>& ids, double from, double to) {
    std::set<Uuid> pieces = p.split(ids, from);
    pieces.insert(ids.begin(), ids.end());
    const std::set<Uuid> more = p.split(pieces, to);
    pieces.insert(more.begin(), more.end());
    return pieces;
}

}  // namespace

std::vector<MagicEdit> MusicBed::levelOver(const Project& project, double dB, double from, double to) {
    return levelOverEach(project, dB, {{from, to}});
}

std::vector<MagicEdit> MusicBed::levelOverEach(const Project& project, double dB,
                                               const std::vector<std::pair<double, double>>& stretches) {
    // Each stretch is read against the songs of the moment it is laid, since splitting one
    // makes new pieces the next is laid on.
    std::optional<Uuid> first;
    for (const auto& [from, to] : stretches)
        if (const SongsOver over = songsOver(project, from, to); over.first) {
            first = over.first;
            break;
        }
    if (!first) return {};
    std::vector<MagicEdit> edits;
    edits.push_back(MagicEdit::change(first, dB < 0 ? "Music down" : "Music up", [stretches, dB](Project& p) {
        for (const auto& [start, end] : stretches) {
            const SongsOver over = songsOver(p, start, end);
            if (over.ids.empty()) continue;
            const double from = over.from, to = over.to;
            const std::set<Uuid> pieces = splitAround(p, over.ids, from, to);
            p.clips.mutateWhere(
                [&](const Clip& c) { return pieces.contains(c.id) && c.start >= from - 1e-6 && c.end() <= to + 1e-6; },
                [&](Clip& c) { c.gainDB = std::clamp(c.gainDB + dB, kLowest, kLoudest); });
        }
    }));
    if (dB > 0) {
        const auto deeper = duckBy(project, -dB);
        edits.insert(edits.end(), deeper.begin(), deeper.end());
    }
    return edits;
}

std::vector<MagicEdit> MusicBed::clearOver(const Project& project, double from, double to) {
    const SongsOver over = songsOver(project, from, to);
    if (over.ids.empty()) return {};
    const std::set<Uuid>& ids = over.ids;
    const std::optional<Uuid>& first = over.first;
    from = over.from;
    to = over.to;
    return {MagicEdit::change(first, "Music out there", [ids, from, to](Project& p) {
        const std::set<Uuid> pieces = splitAround(p, ids, from, to);
        const double h = 1e-6;
        p.clips.eraseIf([&](const Clip& c) { return pieces.contains(c.id) && c.start >= from - h && c.end() <= to + h; });
        p.clips.mutateWhere([&](const Clip& c) { return pieces.contains(c.id); },
                            [&](Clip& c) {
                                const double most = c.duration / 3;
                                if (std::abs(c.end() - from) < 1e-3)
                                    c.fadeOut = std::max(std::min(c.fadeOut, most), std::min(kCutFade, most));
                                if (std::abs(c.start - to) < 1e-3)
                                    c.fadeIn = std::max(std::min(c.fadeIn, most), std::min(kCutFade, most));
                            });
    })};
}

std::vector<MagicEdit> MusicBed::duckBy(const Project& project, double dB) {
    std::map<Uuid, Duck> ducks;
    for (const Clip& c : songs(project))
        if (const Track* t = audioTrack(project, c.trackID); t && !t->locked && t->duckUnder)
            ducks[t->id] = Duck{t->duckUnder, std::clamp(t->duckDB + dB, kDeepestDuck, kShallowestDuck)};
    if (auto edit = duckEdit(project, ducks, "Duck the music")) return {*edit};
    return {};
}

std::vector<MagicEdit> MusicBed::fadeOutEnd(const Project& project, double seconds, const std::optional<Uuid>& song) {
    std::map<Uuid, Clip> last;  // the last play on each track
    for (const Clip& c : songs(project))
        if (!project.isLocked(c.trackID) && (!song || c.assetID == song))
            if (const auto it = last.find(c.trackID); it == last.end() || c.start > it->second.start) last[c.trackID] = c;
    std::vector<MagicEdit> edits;
    for (const auto& [track, c] : last) {
        const double fade = std::min(seconds, c.duration - c.fadeIn);
        if (fade > c.fadeOut + 1e-6) edits.push_back(MagicEdit::fadeOut(c.id, fade));
    }
    return edits;
}

std::vector<MagicEdit> MusicBed::fadeInStart(const Project& project, double seconds, const std::optional<Uuid>& song) {
    std::map<Uuid, Clip> first;  // the first play on each track
    for (const Clip& c : songs(project))
        if (!project.isLocked(c.trackID) && (!song || c.assetID == song))
            if (const auto it = first.find(c.trackID); it == first.end() || c.start < it->second.start) first[c.trackID] = c;
    std::vector<MagicEdit> edits;
    for (const auto& [track, c] : first) {
        const double fade = std::min(seconds, c.duration - c.fadeOut);
        if (fade > c.fadeIn + 1e-6) edits.push_back(MagicEdit::fadeIn(c.id, fade));
    }
    return edits;
}

MusicBed::Laid MusicBed::swap(const Project& project, Ask ask) {
    std::vector<Clip> before;
    for (const Clip& c : songs(project))
        if (!project.isLocked(c.trackID)) before.push_back(c);
    std::stable_sort(before.begin(), before.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    const Lifted lifted = lift(project, std::nullopt, false);
    Project work = project;
    for (const MagicEdit& e : lifted.edits) e.apply(work, 1);
    if (lifted.removed > 0) {
        double from = std::numeric_limits<double>::infinity(), to = 0;
        for (const Clip& c : before) {
            from = std::min(from, c.start);
            to = std::max(to, c.end());
        }
        ask.start = from;
        ask.end = ask.onTo ? std::max(to, *ask.onTo) : to;
        // In the old song's place: on its track, at its level, with its fades where it had them.
        const Clip& first = before.front();
        const Clip& last = *std::max_element(before.begin(), before.end(),
                                             [](const Clip& a, const Clip& b) { return a.end() < b.end(); });
        if (!ask.track) ask.track = first.trackID;
        if (!ask.gainDB && ask.level != Level::quiet) ask.gainDB = first.gainDB;
        if (first.fadeIn > 0) ask.fadeIn = first.fadeIn;
        if (last.fadeOut > 0 && !ask.fadeOut) ask.fadeOut = last.fadeOut;
        ask.lowerBeside = false;
    }
    if (ask.once) ask.end = std::min(ask.end, ask.start + std::max(0.0, ask.song.asset.duration - ask.song.source));
    Laid laid = lay(work, ask);
    laid.song.insert(laid.song.begin(), lifted.edits.begin(), lifted.edits.end());
    return laid;
}

std::vector<Clip> MusicBed::replayed(const Project& project, const std::vector<Clip>& old, double from, double length) {
    std::vector<Clip> plays;
    if (old.empty()) return plays;
    const double fps = fpsOf(project);
    const double half = 0.5 / fps;
    for (const Clip& o : old) {
        Clip c = o;
        c.id = Uuid::random();
        c.start = roundToFrame(from + (o.start - old.front().start), fps);
        if (c.start >= from + length - half) break;
        c.duration = roundToFrame(std::min(o.duration, from + length - c.start), fps);
        if (c.duration < 1 / fps - 1e-9) break;
        plays.push_back(c);
    }
    if (plays.empty()) return plays;
    // No scrap of the song's opening at its end: the play before runs on instead, as far
    // as the song goes, and the song ends there.
    if (plays.size() > 1 && plays.back().duration < kShortestPlay - 1e-6) {
        plays.pop_back();
        Clip& before = plays.back();
        const auto item = project.asset(before.assetID);
        const double rest = item ? (item->duration - before.sourceStart) / std::max(1e-6, before.speed) : before.duration;
        before.duration = std::max(before.duration, std::floor(std::min(rest, from + length - before.start) * fps + 1e-6) / fps);
    }
    // Cut short, it fades out where it now ends: with the fade it had, or a short one.
    Clip& last = plays.back();
    if (std::abs(last.duration - old.back().duration) > 1e-6 || plays.size() != old.size())
        last.fadeOut = std::max(std::min(last.fadeOut, last.duration),
                                std::min(std::max(old.back().fadeOut, kCutFade), last.duration / 3));
    for (Clip& c : plays) {
        c.fadeIn = std::clamp(c.fadeIn, 0.0, c.duration);
        c.fadeOut = std::clamp(c.fadeOut, 0.0, c.duration - c.fadeIn);
    }
    return plays;
}

MusicBed::Kept MusicBed::keepWhole(const Project& before, const Project& after, const std::set<Uuid>& leave) {
    Kept out;
    const double fps = fpsOf(after);
    const double half = 0.5 / fps;
    // Each song is its plays on one track, of one item, in time order.
    using Key = std::pair<Uuid, Uuid>;
    const auto grouped = [](const Project& p) {
        std::map<Key, std::vector<Clip>> g;
        for (const Clip& c : songs(p))
            if (c.assetID && !p.isLocked(c.trackID)) g[{c.trackID, *c.assetID}].push_back(c);
        for (auto& [key, plays] : g)
            std::stable_sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        return g;
    };
    const auto was = grouped(before), now = grouped(after);
    const auto pictureEnd = [](const Project& p) {
        double end = 0;
        for (const Clip& c : p.clips)
            if (c.kind == ClipKind::video || c.kind == ClipKind::image) end = std::max(end, c.end());
        return end;
    };
    const double endedAt = pictureEnd(before), endsAt = pictureEnd(after);
    // Song by song in the order they start.
    std::vector<std::pair<double, Key>> order;
    for (const auto& [key, plays] : was) order.emplace_back(plays.front().start, key);
    std::sort(order.begin(), order.end());
    Project work = after;
    for (const auto& [first, key] : order) {
        const std::vector<Clip>& old = was.at(key);
        const auto left = now.find(key);
        if (left == now.end()) continue;
        if (std::any_of(old.begin(), old.end(), [&](const Clip& c) { return leave.contains(c.id); })) continue;
        const std::vector<Clip>& cut = left->second;
        // Moved whole, or not at all, or only split where it plays on: as it played.
        const auto runs = [](const std::vector<Clip>& plays) {
            struct Run {
                double start, end, source;
            };
            std::vector<Run> out;
            for (const Clip& c : plays) {
                if (!out.empty() && std::abs(c.start - out.back().end) < 1e-6 &&
                    std::abs(c.sourceStart - (out.back().source + (out.back().end - out.back().start) * c.speed)) < 1e-6) {
                    out.back().end = c.end();
                    continue;
                }
                out.push_back({c.start, c.end(), c.sourceStart});
            }
            return out;
        };
        const auto a = runs(old), b = runs(cut);
        bool same = a.size() == b.size();
        for (std::size_t i = 0; same && i < a.size(); ++i)
            same = std::abs((b[i].start - b[0].start) - (a[i].start - a[0].start)) < 1e-6 &&
                   std::abs((b[i].end - b[i].start) - (a[i].end - a[i].start)) < 1e-6 && std::abs(b[i].source - a[i].source) < 1e-6;
        const double from = cut.front().start;
        double to = from;
        for (const Clip& c : cut) to = std::max(to, c.end());
        // A song that ended with the picture, or before it, ends with it still: a shot taken
        // out leaves no music playing on over black.
        const bool withPicture = old.back().end() <= endedAt + half && to > endsAt + half && endsAt > from;
        // A song that ended with the picture plays on with it where the picture now ends later,
        // as far as its sound goes; what it can't reach is said.
        if (same && std::abs(old.back().end() - endedAt) <= half && endsAt > endedAt + half &&
            std::abs(to - old.back().end()) <= half) {
            const Clip& last = cut.back();
            const auto item = work.asset(last.assetID);
            const double speed = std::max(0.01, last.speed);
            const double room = item && item->duration > 0 ? (item->duration - last.sourceStart) / speed : last.duration;
            double length = local_support::snapped(std::min(endsAt - last.start, room), fps);
            if (length > room) length = std::floor(room * fps) / fps;
            const bool blocked = std::any_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
                return c.trackID == key.first && c.id != last.id && overlaps(c, last.end(), last.start + length);
            });
            if (blocked || length <= last.duration + half) length = last.duration;
            if (length > last.duration + half) {
                const Uuid id = last.id;
                MagicEdit edit = MagicEdit::change(id, "Music plays on", [id, length](Project& p) {
                    p.clips.mutateWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) { c.duration = length; });
                });
                edit.apply(work, 1);
                out.edits.push_back(std::move(edit));
            }
            out.playedOn.push_back({key.second, last.start + length, endsAt});
            continue;
        }
        if (same && !withPicture) continue;
        if (withPicture) to = std::min(to, endsAt);
        const double length = std::min(to - from, old.back().end() - old.front().start);
        const std::vector<Clip> plays = replayed(work, old, from, length);
        if (plays.empty()) continue;
        // Never over another clip the cut moved onto the song's track.
        const double end = plays.back().end();
        const bool blocked = std::any_of(work.clips.begin(), work.clips.end(), [&](const Clip& c) {
            return c.trackID == key.first &&
                   std::none_of(cut.begin(), cut.end(), [&](const Clip& k) { return k.id == c.id; }) &&
                   overlaps(c, from, end);
        });
        if (blocked) continue;
        std::vector<Uuid> ids;
        for (const Clip& c : cut) ids.push_back(c.id);
        for (MagicEdit edit : {MagicEdit::remove(ids, false), MagicEdit::place(plays, key.second)}) {
            edit.apply(work, 1);
            out.edits.push_back(std::move(edit));
        }
        out.songs.push_back(key.second);
        out.ends.push_back(end);
    }
    return out;
}

MusicBed::Stretches MusicBed::joined(Stretches stretches) {
    std::erase_if(stretches, [](const auto& s) { return !(s.second > s.first); });
    std::sort(stretches.begin(), stretches.end());
    Stretches out;
    for (const auto& s : stretches) {
        if (!out.empty() && s.first <= out.back().second) out.back().second = std::max(out.back().second, s.second);
        else out.push_back(s);
    }
    return out;
}

MusicBed::Stretches MusicBed::breaks(const Project& project) {
    Stretches plays;
    for (const Clip& c : songs(project))
        if (!project.isLocked(c.trackID)) plays.emplace_back(c.start, c.end());
    plays = joined(plays);
    const double frame = 1.0 / fpsOf(project);
    Stretches out;
    for (std::size_t i = 1; i < plays.size(); ++i)
        if (plays[i].first - plays[i - 1].second > frame + 1e-6) out.emplace_back(plays[i - 1].second, plays[i].first);
    return out;
}

std::optional<double> MusicBed::loudness(const std::string& path, const Stretches& stretches) {
    auto composition = LoudnessMeter::soundOf(path);
    if (!composition) return std::nullopt;
    if (stretches.empty()) {
        const auto whole = LoudnessMeter::measure(composition, nullptr);
        return whole ? std::optional<double>(whole->lufs) : std::nullopt;
    }
    const Stretches merged = joined(stretches);
    std::size_t next = 0;
    std::shared_ptr<av::AudioMixReader> reader;
    bool failed = false;
    av::AudioBuffer buffer;
    auto source = [&](std::vector<float>& block) {
        while (true) {
            if (!reader) {
                if (next >= merged.size()) return false;
                const auto& [a, b] = merged[next++];
                reader = av::AudioMixReader::open(composition, nullptr, av::TimeRange::from(a, b));
                if (!reader) continue;
            }
            if (reader->next(buffer)) {
                const float* f = buffer.floats();
                block.assign(f, f + static_cast<std::ptrdiff_t>(buffer.frames) * buffer.channels);
                return true;
            }
            if (reader->status() == av::ReaderStatus::failed) failed = true;
            reader.reset();
        }
    };
    const auto result = LoudnessMeter::measureSamples(source);
    if (failed || !result) return std::nullopt;
    return result->lufs;
}

}  // namespace qf
