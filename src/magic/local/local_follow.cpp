#include "magic/local/local_follow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "magic/local/local_support.h"

namespace qf {

using local_support::isPicture;
using local_support::snapped;

namespace {

constexpr double kSame = 1e-6;
// The fade out of what now ends with the picture: a song's, and a title's or
// an overlay's, each at most a third of what is left of it.
constexpr double kSongFade = 1.0;
constexpr double kOtherFade = 0.5;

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

}  // namespace

LocalFollow::Followed LocalFollow::follow(const Project& before, const Project& after, Songs songsDo) {
    Followed out;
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

    std::vector<std::string> movedNames, endedNames;
    std::map<Uuid, Clip> changed;
    std::vector<Uuid> dropped;
    for (const Follower& f : followers) {
        // A song under the whole edit stays at its start.
        const bool whole = f.song && f.start() <= was.front().start + half && f.end() >= endedAt - half;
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
        const bool ends = f.end() <= endedAt + half && start + length > endsAt + half && (!f.song || songsDo == Songs::followAndEnd);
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
    if (!endedNames.empty())
        out.said.push_back(local_support::capitalised(names(endedNames)) + " moved with the shots and now " +
                           (endedNames.size() == 1 ? "ends" : "end") +
                           local_support::format(" with the picture, at %.1fs, fading out.", endsAt));
    return out;
}

}  // namespace qf
