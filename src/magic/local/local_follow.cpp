#include "magic/local/local_follow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "magic/local/local_support.h"
#include "magic/local/music_bed.h"

namespace qf {

using local_support::isPicture;
using local_support::snapped;

namespace {

constexpr double kSame = 1e-6;
// The fade out of what now ends with the picture: a song's, and a title's or
// an overlay's, each at most a third of what is left of it.
constexpr double kSongFade = 1.0;
constexpr double kOtherFade = 0.5;
// A shot a song plays over for at least this long, or for half of it, is under the song.
constexpr double kUnderSong = 1.0;
// Words inside what a shot plays for longer than this are heard in it; a sound this low is not.
constexpr double kHeardInside = 0.05;
constexpr double kUnheard = -59.5;
// A song left shorter than this under its shots is left where it was.
constexpr double kShortestLeft = 0.5;

// The shots of the main video track, in time order.
std::vector<Clip> shots(const Project& p, const Uuid& track) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (c.trackID == track && isPicture(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return out;
}

double endOf(const std::vector<Clip>& shots) {
    double end = 0;
    for (const Clip& c : shots) end = std::max(end, c.end());
    return end;
}

bool isSong(const Clip& c) { return c.kind == ClipKind::audio && !c.linkID && c.assetID; }

// One thing that follows: a clip, or the plays of one song on one track
// that follow one another without a gap, in time order.
struct Follower {
    std::vector<Clip> clips;
    bool song = false;
    double start() const { return clips.front().start; }
    double end() const { return clips.back().end(); }
};

std::string nameOf(const Follower& f, const Project& p) {
    const Clip& c = f.clips.front();
    if (c.kind == ClipKind::text)
        return c.text.string.empty() ? std::string("the title") : "the title \u201c" + c.text.string + "\u201d";
    if (const auto a = p.asset(c.assetID)) return a->name;
    return "a clip";
}

std::string fileOf(const Clip& c, const Project& p) {
    if (c.assetID)
        if (const auto a = p.asset(*c.assetID)) return a->name;
    return "a shot";
}

// The names, once each, as "a", "a and b", "a, b and c".
std::string listed(std::vector<std::string> n) {
    std::vector<std::string> once;
    for (std::string& s : n)
        if (std::find(once.begin(), once.end(), s) == once.end()) once.push_back(std::move(s));
    if (once.empty()) return {};
    if (once.size() == 1) return once.front();
    std::vector<std::string> head(once.begin(), once.end() - 1);
    return local_support::joined(head, ", ") + " and " + once.back();
}

// Whether a shot may be heard talking: its own sound is up and words were heard in what it
// plays of its file, or its file's words are not known.
bool talks(const Clip& shot, const Project& p, const LocalFollow::Spoken* spoken) {
    if (shot.kind != ClipKind::video || !shot.assetID || !shot.linkID) return false;
    const bool heard = std::any_of(p.clips.begin(), p.clips.end(), [&](const Clip& c) {
        return c.kind == ClipKind::audio && c.linkID == shot.linkID && c.gainDB > kUnheard;
    });
    if (!heard) return false;
    if (!spoken) return true;
    const auto words = spoken->find(*shot.assetID);
    if (words == spoken->end()) return true;
    const double from = shot.sourceStart, to = shot.sourceStart + shot.duration * std::max(0.01, shot.speed);
    return std::any_of(words->second.begin(), words->second.end(),
                       [&](const auto& w) { return std::min(w.second, to) - std::max(w.first, from) > kHeardInside; });
}

}  // namespace

LocalFollow::Followed LocalFollow::follow(const Project& before, const Project& after, Songs songsDo,
                                          const Spoken* spoken) {
    Followed out;
    std::set<Uuid>& laidSongs = out.songs;
    if (before.videoTracks.empty() || after.videoTracks.empty()) return out;
    const Uuid main = before.videoTracks.front().id;
    if (before.isLocked(main)) return out;
    const std::vector<Clip> was = shots(before, main);
    if (was.empty()) return out;
    // Each shot as it is now: by its id, or, laid again under a new id, the shot of the same
    // file that plays some of what it played.
    std::map<Uuid, Clip> now;
    const std::vector<Clip> is = shots(after, main);
    for (const Clip& c : is) now.emplace(c.id, c);
    std::set<Uuid> taken;
    for (const Clip& s : was)
        if (now.contains(s.id)) taken.insert(s.id);
    for (const Clip& s : was) {
        if (now.contains(s.id) || !s.assetID) continue;
        const double from = s.sourceStart, to = s.sourceStart + s.duration * std::max(0.01, s.speed);
        for (const Clip& c : is) {
            if (taken.contains(c.id) || c.assetID != s.assetID) continue;
            const double cFrom = c.sourceStart, cTo = c.sourceStart + c.duration * std::max(0.01, c.speed);
            if (c.kind != ClipKind::image && (cTo <= from + kSame || cFrom >= to - kSame)) continue;
            now.emplace(s.id, c);
            taken.insert(c.id);
            break;
        }
    }
    const bool moved = std::any_of(was.begin(), was.end(), [&](const Clip& s) {
        const auto it = now.find(s.id);
        return it == now.end() || std::abs(it->second.start - s.start) > kSame ||
               std::abs(it->second.duration - s.duration) > kSame;
    });
    if (!moved || now.empty()) return out;

    const double fps = after.fps > 0 ? after.fps : 30;
    const double half = 0.5 / fps;
    const double endedAt = endOf(was);
    const double endsAt = endOf(is);

    // The sound that goes with a shot moves with it already.
    std::set<Uuid> shotLinks;
    for (const Clip& s : was)
        if (s.linkID) shotLinks.insert(*s.linkID);
    std::map<Uuid, const Clip*> left;
    for (const Clip& c : after.clips) left.emplace(c.id, &c);

    std::vector<Follower> followers;
    std::map<std::pair<Uuid, Uuid>, std::vector<Clip>> songs;
    for (const Clip& c : before.clips) {
        if (c.trackID == main || before.isLocked(c.trackID) || after.isLocked(c.trackID)) continue;
        if (c.linkID && shotLinks.contains(*c.linkID)) continue;
        const auto it = left.find(c.id);
        if (it == left.end() || std::abs(it->second->start - c.start) > kSame ||
            std::abs(it->second->duration - c.duration) > kSame || it->second->trackID != c.trackID)
            continue;
        if (isSong(c)) {
            if (songsDo != Songs::stay) songs[{c.trackID, *c.assetID}].push_back(c);
        } else
            followers.push_back({{c}, false});
    }
    for (auto& [key, plays] : songs) {
        std::stable_sort(plays.begin(), plays.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
        for (const Clip& c : plays) {
            if (!followers.empty() && followers.back().song && followers.back().clips.front().trackID == c.trackID &&
                followers.back().clips.front().assetID == c.assetID && std::abs(c.start - followers.back().end()) < half)
                followers.back().clips.push_back(c);
            else
                followers.push_back({{c}, true});
        }
    }

    // Where a thing that started at `t` starts now.
    const auto startNow = [&](double t) -> std::optional<double> {
        std::size_t at = was.size();
        for (std::size_t i = 0; i < was.size(); ++i)
            if (t >= was[i].start - half && t < was[i].end() - half) {
                at = i;
                break;
            }
        if (at == was.size()) {
            // In a gap or before the first shot: the next shot; past the last: the last.
            for (std::size_t i = 0; i < was.size() && at == was.size(); ++i)
                if (was[i].start >= t - half) at = i;
            if (at == was.size()) {
                const auto last = now.find(was.back().id);
                if (last != now.end()) return t + (last->second.end() - was.back().end());
                return t + (endsAt - endedAt);
            }
        }
        if (const auto it = now.find(was[at].id); it != now.end()) return t + (it->second.start - was[at].start);
        // Its shot was taken out: it starts where that shot was, at the next shot left.
        for (std::size_t i = at + 1; i < was.size(); ++i)
            if (const auto it = now.find(was[i].id); it != now.end())
                return std::max(t + (it->second.start - was[i].start), it->second.start);
        return std::nullopt;
    };

    // The shot of `was` each shot now came from: by its id, or a piece of the same file that
    // plays some of what it played.
    std::map<Uuid, std::size_t> wasAt;
    for (std::size_t i = 0; i < was.size(); ++i) wasAt.emplace(was[i].id, i);
    std::map<Uuid, std::size_t> cameFrom;
    for (const auto& [id, c] : now)
        if (const auto at = wasAt.find(id); at != wasAt.end()) cameFrom.emplace(c.id, at->second);
    std::vector<std::optional<std::size_t>> origin(is.size());
    for (std::size_t j = 0; j < is.size(); ++j) {
        if (const auto it = cameFrom.find(is[j].id); it != cameFrom.end()) {
            origin[j] = it->second;
            continue;
        }
        const Clip& c = is[j];
        const double cFrom = c.sourceStart, cTo = c.sourceStart + c.duration * std::max(0.01, c.speed);
        for (std::size_t i = 0; i < was.size() && !origin[j]; ++i) {
            const Clip& s = was[i];
            if (s.assetID != c.assetID || !s.assetID) continue;
            const double from = s.sourceStart, to = s.sourceStart + s.duration * std::max(0.01, s.speed);
            if (c.kind == ClipKind::image || (cTo > from + kSame && cFrom < to - kSame)) origin[j] = i;
        }
    }

    std::vector<std::string> movedNames, endedNames, songSaid;
    std::vector<Uuid> songSaidOf;
    std::map<Uuid, Clip> changed;
    std::vector<Uuid> dropped;

    // A song under part of the edit laid under the shots it played under, where they are
    // now. False where none of them is left, or nowhere they are is free on its track.
    const auto underItsShots = [&](const Follower& f) -> bool {
        std::vector<bool> under(was.size(), false);
        std::optional<std::size_t> first, last;
        for (std::size_t i = 0; i < was.size(); ++i) {
            const double over = std::min(f.end(), was[i].end()) - std::max(f.start(), was[i].start);
            if (over < std::min(kUnderSong, was[i].duration / 2) - half) continue;
            under[i] = true;
            if (!first) first = i;
            last = i;
        }
        if (!first) return false;
        // The stretches of the picture now where its shots follow one another, a shot with
        // no talking between two of them played over too; the longest is kept.
        struct Stretch {
            std::size_t from, to;
            double own;
        };
        std::vector<Stretch> stretches;
        std::optional<Stretch> open;
        for (std::size_t j = 0; j < is.size(); ++j) {
            if (origin[j] && under[*origin[j]]) {
                if (!open) open = Stretch{j, j, 0};
                open->to = j;
                open->own += is[j].duration;
            } else if (open && talks(is[j], after, spoken)) {
                stretches.push_back(*open);
                open.reset();
            }
        }
        if (open) stretches.push_back(*open);
        if (stretches.empty()) return false;
        // It stays where it plays: the stretch that still lies most under where it was is kept
        // (a shot moved away from it leaves it under the others, a shot moved in between cuts
        // it short where it starts); only where none does, the longest of them.
        const auto stillUnder = [&](const Stretch& s) {
            return std::max(0.0, std::min(f.end(), is[s.to].end()) - std::max(f.start(), is[s.from].start));
        };
        Stretch kept = stretches.front();
        for (const Stretch& s : stretches) {
            const double a = stillUnder(s), b = stillUnder(kept);
            if (a > b + half || (std::abs(a - b) <= half && s.own > kept.own + half)) kept = s;
        }
        const Clip& lead = is[kept.from];
        const Clip& tail = is[kept.to];
        // Where the pieces of one of its shots now lie in the stretch kept (a shot cut in two
        // is still the one shot).
        const auto span = [&](std::size_t i) {
            std::pair<double, double> out{1e18, -1e18};
            for (std::size_t j = kept.from; j <= kept.to; ++j)
                if (origin[j] == i) out = {std::min(out.first, is[j].start), std::max(out.second, is[j].end())};
            return out;
        };

        // It starts as far into its first shot, and ends as far from its last one's end, as
        // it did, where those are still its first and last (in the shot's own time); a lead-in
        // before the first or a tail after the last it keeps whichever they now are. An end
        // inside the last shot where its sound ran out is no end of its own.
        const Clip& play = f.clips.back();
        const auto file = play.assetID ? after.asset(*play.assetID) : std::nullopt;
        const double rate = std::max(0.01, play.speed);
        const bool ranOut = file && file->duration > 0 && play.sourceStart + play.duration * rate >= file->duration - half * rate;
        double into = f.start() - was[*first].start;
        double from = lead.start;
        if (origin[kept.from] == first) {
            const auto [a, b] = span(*first);
            from = a;
            if (into > 0) into *= (b - a) / std::max(kSame, was[*first].duration);
        } else if (into > 0) {
            into = 0;
        }
        double past = f.end() - was[*last].end();
        double to = tail.end();
        if (origin[kept.to] == last) {
            const auto [a, b] = span(*last);
            to = b;
            if (past < 0) past = ranOut ? 0 : past * (b - a) / std::max(kSame, was[*last].duration);
        } else if (past < 0) {
            past = 0;
        }
        double start = snapped(std::max(0.0, from + into), fps);
        double end = to + past;
        // What ended within the picture ends with it still.
        bool withPicture = false;
        if (f.end() <= endedAt + half && end > endsAt + half) {
            end = endsAt;
            withPicture = true;
        }
        // Never over another clip on its track it was not over already.
        std::set<Uuid> own;
        for (const Clip& c : f.clips) own.insert(c.id);
        for (const Clip& c : after.clips) {
            if (c.trackID != play.trackID || own.contains(c.id) || c.end() <= start + half || c.start >= end - half)
                continue;
            if (std::min(c.end(), f.end()) - std::max(c.start, f.start()) > half) continue;
            if (c.start <= start + half) return false;
            end = c.start;
            withPicture = false;
        }
        end = snapped(end, fps);
        const double length = f.end() - f.start();
        // Shots moved never shorten it: it loses no more than its shots lost, taken out, cut
        // shorter or played faster. Where keeping to them would cut it, it plays its whole
        // length from where its shots now start, or, where that runs past the picture or into
        // another clip, stays where it was.
        double lost = 0;
        for (std::size_t i = 0; i < was.size(); ++i) {
            if (!under[i]) continue;
            double left = 0;
            for (std::size_t j = 0; j < is.size(); ++j)
                if (origin[j] == i) left += is[j].duration;
            lost += std::max(0.0, was[i].duration - left);
        }
        bool keptWhole = false;
        if (lost < half && end - start < length - half) {
            const auto free = [&](double s, double e) {
                if (s < -half || e > endsAt + half) return false;
                return std::none_of(after.clips.begin(), after.clips.end(), [&](const Clip& c) {
                    return c.trackID == play.trackID && !own.contains(c.id) && c.end() > s + half && c.start < e - half;
                });
            };
            if (free(start, start + length)) {
                end = start + length;
                keptWhole = true;
            } else if (free(f.start(), f.end())) {
                start = f.start();
                end = f.end();
                keptWhole = true;
            }
        }
        if (end - start < kShortestLeft) return false;
        for (const Clip& c : f.clips) laidSongs.insert(c.id);

        const double shift = start - f.start();
        if (keptWhole) {
            // The note: the shots it now plays under, and those of its own it no longer does.
            std::vector<std::string> nowUnder, gone;
            for (const Clip& c : is) {
                const double over = std::min(end, c.end()) - std::max(start, c.start);
                if (over >= std::min(kUnderSong, c.duration / 2) - half) nowUnder.push_back(fileOf(c, after));
            }
            for (std::size_t j = 0; j < is.size(); ++j) {
                if (!origin[j] || !under[*origin[j]]) continue;
                const std::string name = fileOf(is[j], after);
                if (std::find(nowUnder.begin(), nowUnder.end(), name) == nowUnder.end()) gone.push_back(name);
            }
            const std::string underSaid =
                nowUnder.size() <= 3 ? listed(nowUnder)
                                     : local_support::format("the %zu shots from %s to %s", nowUnder.size(),
                                                             nowUnder.front().c_str(), nowUnder.back().c_str());
            songSaidOf.push_back(*play.assetID);
            songSaid.push_back(local_support::capitalised(nameOf(f, after)) +
                               local_support::format(" keeps its whole %.1fs, %s, from %.1fs to %.1fs, now under ",
                                                     length, std::abs(shift) < half ? "where it was" : "moved",
                                                     start, end) +
                               underSaid + (gone.empty() ? std::string() : ", no longer under " + listed(gone)) + ".");
            if (std::abs(shift) < half) return true;
            for (const Clip& c0 : f.clips) {
                Clip c = c0;
                c.start = snapped(c.start + shift, fps);
                changed[c.id] = c;
            }
            return true;
        }
        if (std::abs(shift) < half && std::abs(end - start - length) < half) return true;
        double ends = end;
        enum class Ending { same, cut, picture, longer, ranShort } ending = Ending::same;
        for (std::size_t i = 0; i < f.clips.size(); ++i) {
            Clip c = f.clips[i];
            c.start = snapped(c.start + shift, fps);
            if (c.start >= end - half) {
                dropped.push_back(c.id);
                continue;
            }
            if (c.end() > end + half) {
                // Its tail cut where its shots now end, with a short fade.
                c.duration = end - c.start;
                const double fade = std::min(kSongFade, c.duration / 3);
                c.fadeOut = std::max(std::min(c.fadeOut, c.duration), fade);
                c.fadeIn = std::min(c.fadeIn, c.duration - c.fadeOut);
                ending = withPicture ? Ending::picture : Ending::cut;
            } else if (i + 1 == f.clips.size() && c.end() < end - half) {
                // Played on under its shots as far as its sound goes.
                double room = end - c.start;
                if (file && file->duration > 0)
                    room = std::min(room, std::floor((file->duration - c.sourceStart) / rate * fps + 1e-6) / fps);
                if (room > c.duration + half) {
                    c.duration = room;
                    c.fadeOut = std::min(c.fadeOut, c.duration);
                    c.fadeIn = std::min(c.fadeIn, c.duration - c.fadeOut);
                }
                ends = c.end();
                ending = ends < end - half ? Ending::ranShort : Ending::longer;
            }
            changed[c.id] = c;
        }

        // The note: where it now plays, and why it ends there.
        std::vector<std::string> keptNames, awayNames;
        std::set<std::size_t> inKept;
        for (std::size_t j = kept.from; j <= kept.to; ++j)
            if (origin[j] && under[*origin[j]]) {
                keptNames.push_back(fileOf(is[j], after));
                inKept.insert(*origin[j]);
            }
        // The shots that may be talking now between it and those of its shots it left.
        std::vector<std::string> talkers;
        for (std::size_t j = 0; j < is.size(); ++j) {
            if (!origin[j] || !under[*origin[j]] || inKept.contains(*origin[j])) continue;
            awayNames.push_back(fileOf(is[j], after));
            const std::size_t from = j < kept.from ? j + 1 : kept.to + 1, to = j < kept.from ? kept.from : j;
            for (std::size_t t = from; t < to; ++t)
                if (!(origin[t] && under[*origin[t]]) && talks(is[t], after, spoken)) {
                    const std::string name = fileOf(is[t], after);
                    if (std::find(talkers.begin(), talkers.end(), name) == talkers.end()) talkers.push_back(name);
                }
        }
        const std::string song = nameOf(f, after), lastName = fileOf(tail, after);
        // Where the end is, said by the last of its shots.
        const auto byLast = [&](double at, const char* verb) {
            if (std::abs(at - tail.end()) < half)
                return local_support::format("where %s %s", lastName.c_str(), verb);
            return local_support::format("%.1fs %s %s %s", std::abs(tail.end() - at), at < tail.end() ? "before" : "after",
                                         lastName.c_str(), verb);
        };
        std::string where;
        switch (ending) {
            case Ending::same:
                where = local_support::format("from %.1fs to %.1fs", start, ends);
                break;
            case Ending::cut:
                where = local_support::format("from %.1fs, ending at %.1fs, %s, with a short fade out", start, ends,
                                              byLast(ends, "ends").c_str());
                break;
            case Ending::picture:
                where = local_support::format("from %.1fs, ending with the picture at %.1fs, fading out", start, ends);
                break;
            case Ending::longer:
                where = local_support::format("from %.1fs, playing on to %.1fs, %s", start, ends,
                                              byLast(ends, "now ends").c_str());
                break;
            case Ending::ranShort:
                where = local_support::format("from %.1fs to %.1fs, where its sound ends, %.1fs before %s does", start,
                                              ends, tail.end() - ends, lastName.c_str());
                break;
        }
        const auto sayOfSong = [&](std::string text) {
            songSaidOf.push_back(*play.assetID);
            songSaid.push_back(std::move(text));
        };
        const std::size_t keptCount = inKept.size();
        const std::string keptSaid =
            keptCount <= 3 ? listed(keptNames)
                           : local_support::format("the %zu shots from %s to %s", keptCount, fileOf(lead, after).c_str(),
                                                   lastName.c_str());
        if (!awayNames.empty())
            sayOfSong(local_support::capitalised(song) + " now plays under " + keptSaid + " only, " + where +
                               ", and no longer under " + listed(awayNames) +
                               (talkers.empty()       ? std::string()
                                : talkers.size() <= 2 ? ", to stay off " + listed(talkers) + ", now between them"
                                                      : std::string(", to stay off the shots now between them")) +
                               ".");
        else if (ending == Ending::same)
            sayOfSong(local_support::capitalised(song) + " moved with the shots it plays under, now " + where +
                               ".");
        else
            sayOfSong(local_support::capitalised(song) + " still plays under " + keptSaid + ", now " + where +
                               ".");
        return true;
    };

    // A song, not a sound effect: its file lasts as long as a song does.
    const auto music = [&](const Follower& f) {
        const auto file = f.clips.front().assetID ? after.asset(*f.clips.front().assetID) : std::nullopt;
        return f.song && file && file->kind == MediaKind::audio && file->duration >= MusicBed::kShortestSong;
    };
    // A title or an overlay over a part of one shot that was played faster or cut shorter stays
    // over that part, within the shot: what ended with it or before its end never runs past it.
    // A title or a still over a shot played slower or made longer stays over that part too, and
    // one over the whole shot covers it whole.
    std::vector<std::string> shotEndedNames;
    const auto withinItsShot = [&](const Follower& f) -> bool {
        if (f.song || f.clips.size() != 1 || f.clips.front().kind == ClipKind::audio) return false;
        std::size_t at = was.size();
        for (std::size_t i = 0; i < was.size() && at == was.size(); ++i)
            if (f.start() >= was[i].start - half && f.start() < was[i].end() - half) at = i;
        if (at == was.size() || f.end() > was[at].end() + half) return false;
        const auto it = now.find(was[at].id);
        if (it == now.end()) return false;
        const Clip& was0 = was[at];
        const Clip& is1 = it->second;
        // Made longer (slowed down or lengthened): what lay over the whole of it covers it
        // whole still, and what lay over a part of it stays over that part.
        // A moving picture laid over it keeps its own length, as its footage has no more.
        const bool longer = is1.duration > was0.duration + half;
        if (!longer && is1.duration > was0.duration - half) return false;
        const ClipKind kind = f.clips.front().kind;
        if (longer && kind != ClipKind::text && kind != ClipKind::image && kind != ClipKind::solid) return false;
        const bool whole = f.start() <= was0.start + half && f.end() >= was0.end() - half;
        double into = f.start() - was0.start, length = f.end() - f.start();
        if (longer && whole) {
            into = 0;
            length = is1.duration;
        } else if (std::abs(is1.speed - was0.speed) > 1e-6 && is1.sourceStart == was0.sourceStart) {
            // Played faster or slower: the same part of it, in its own time.
            const double rate = is1.duration / std::max(kSame, was0.duration);
            into *= rate;
            length *= rate;
        } else {
            // Cut or lengthened at its head: over what it was over, as far as that is left.
            into = std::max(0.0, into - (is1.sourceStart - was0.sourceStart) / std::max(0.01, is1.speed));
        }
        length = std::min(length, is1.duration);
        into = std::min(into, is1.duration - length);
        Clip c = f.clips.front();
        const Clip old = c;
        c.start = snapped(is1.start + into, fps);
        c.duration = std::max(1.0 / fps, snapped(std::min(c.start + length, is1.end()), fps) - c.start);
        if (c.duration < old.duration - half) {
            c.fadeOut = std::min(old.fadeOut, c.duration / 3);
            c.fadeIn = std::min(old.fadeIn, c.duration / 3);
        }
        if (std::abs(c.start - old.start) < half && std::abs(c.duration - old.duration) < half) return true;
        changed[c.id] = c;
        if (std::abs(c.duration - old.duration) >= half)
            shotEndedNames.push_back(nameOf(f, after) + " now ends with " + fileOf(is1, after) +
                                     local_support::format(", at %.1fs", c.end()));
        else
            movedNames.push_back(nameOf(f, after));
        return true;
    };
    for (const Follower& f : followers) {
        if (withinItsShot(f)) continue;
        // A song under the whole edit stays at its start.
        const bool whole = f.song && f.start() <= was.front().start + half && f.end() >= endedAt - half;
        if (music(f) && !whole && underItsShots(f)) continue;
        double shift = 0;
        if (!whole) {
            const auto to = startNow(f.start());
            if (!to) continue;
            shift = snapped(*to, fps) - f.start();
        }
        const double length = f.end() - f.start();
        double start = f.start() + shift;
        // Never left wholly past the end of the picture: it ends with it.
        if (start > endsAt - std::min(length, kSongFade) + half) start = std::max(0.0, snapped(endsAt - length, fps));
        shift = start - f.start();
        // What ended within the picture ends with it still.
        // A song under part of the edit is ended here; one under the whole edit, where the
        // music's own keeping follows, is ended there.
        const bool ends = f.end() <= endedAt + half && start + length > endsAt + half &&
                          (!f.song || !whole || songsDo == Songs::followAndEnd);
        if (f.song && !whole)
            for (const Clip& c : f.clips) laidSongs.insert(c.id);
        if (std::abs(shift) < half && !ends) continue;
        bool any = false;
        for (std::size_t i = 0; i < f.clips.size(); ++i) {
            Clip c = f.clips[i];
            c.start = snapped(c.start + shift, fps);
            if (ends) {
                if (c.start >= endsAt - half) {
                    dropped.push_back(c.id);
                    continue;
                }
                if (c.end() > endsAt + half) {
                    c.duration = snapped(endsAt - c.start, fps);
                    const double fade = std::min(f.song ? kSongFade : kOtherFade, c.duration / 3);
                    c.fadeOut = std::max(std::min(c.fadeOut, c.duration), fade);
                    c.fadeIn = std::min(c.fadeIn, c.duration - c.fadeOut);
                }
            }
            changed[c.id] = c;
            any = true;
        }
        if (!any) continue;
        const std::string name = nameOf(f, after);
        if (ends)
            endedNames.push_back(name);
        else
            movedNames.push_back(name);
    }
    out.said = songSaid;
    for (std::size_t i = 0; i < songSaidOf.size(); ++i) out.songSaid.emplace(i, songSaidOf[i]);
    if (changed.empty() && dropped.empty()) return out;
    const std::optional<Uuid> first = changed.empty() ? std::optional<Uuid>() : std::optional(changed.begin()->first);
    out.edits.push_back(MagicEdit::change(first, "Follow the shots", [changed](Project& p) {
        p.clips.mutateWhere([&](const Clip& c) { return changed.contains(c.id); },
                            [&](Clip& c) {
                                const Clip& to = changed.at(c.id);
                                c.start = to.start;
                                c.duration = to.duration;
                                c.fadeIn = to.fadeIn;
                                c.fadeOut = to.fadeOut;
                            });
    }));
    if (!dropped.empty()) out.edits.push_back(MagicEdit::remove(dropped, false));
    const auto names = [](const std::vector<std::string>& n) {
        if (n.size() == 1) return n.front();
        std::vector<std::string> head(n.begin(), n.end() - 1);
        return local_support::joined(head, ", ") + " and " + n.back();
    };
    if (!movedNames.empty())
        out.said.push_back(local_support::capitalised(names(movedNames)) +
                           (movedNames.size() == 1 ? " moved with the shot it was over or under."
                                                   : " moved with the shots they were over or under."));
    for (const std::string& n : shotEndedNames) out.said.push_back(local_support::capitalised(n) + ", as it was over it.");
    if (!endedNames.empty())
        out.said.push_back(local_support::capitalised(names(endedNames)) + " moved with the shots and now " +
                           (endedNames.size() == 1 ? "ends" : "end") +
                           local_support::format(" with the picture, at %.1fs, fading out.", endsAt));
    return out;
}

}  // namespace qf
