// Properties of the edit rules on a few hundred generated timelines (fixed
// seed): the rules that must not leave overlaps don't, the rules that respect
// track locks never change a locked track, and the repair after any edit
// leaves a project that needs no further repair.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "model/edit_constants.h"
#include "model/edit_types.h"
#include "model/project.h"

namespace qf {
namespace {

constexpr int kProjects = 300;
// The tests seed their generators with this value plus a different offset, so a draw added to one
// test leaves the timelines of the others alone. Within a test, an added draw changes everything
// generated after it.
constexpr std::uint64_t kSeed = 20240611;
// fits() lets a moved clip reach up to the overlap tolerance into its
// neighbour; the sum of two rounded times may add a little more.
constexpr double kAllowedOverlap = kOverlapTolerance + 1e-9;

// A single random stream behind all choices of a test. The engine's output is fixed by the C++
// standard but that of the distributions is not, so another standard library may produce other
// timelines from the same seed.
class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The list must not be empty, since between(0, -1) is not a valid range. The result refers
    // into the list, so a value picked from a temporary has to be copied or used within the same
    // statement.
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
    }

private:
    std::mt19937_64 rng_;
};

std::vector<Uuid> allTracks(const Project& p) {
    std::vector<Uuid> ids;
    for (const Track& t : p.videoTracks) ids.push_back(t.id);
    for (const Track& t : p.audioTracks) ids.push_back(t.id);
    return ids;
}

// Clips laid one after another on each track, on the frame grid, touching or
// with gaps; some linked, some ramped, some frozen; some tracks locked.
Project randomTimeline(Gen& g) {
    Project p;
    p.fps = g.pick(std::vector<double>{24, 25, 30, 60});
    const double frame = 1.0 / p.fps;
    MediaAsset media{.path = "/media/long.mov", .name = "long", .kind = MediaKind::video, .duration = 600};
    p.assets.push_back(media);

    std::vector<std::size_t> pictures;
    std::vector<std::size_t> sounds;
    // Tracks 0 and 1 are video, 2 and 3 are audio; the indexing relies on a new Project having at
    // least two of both.
    for (int track = 0; track < 4; ++track) {
        const bool audio = track >= 2;
        const Uuid trackID = audio ? p.audioTracks[track - 2].id : p.videoTracks[track].id;
        double at = g.between(0, 30) * frame;
        const int count = g.between(0, 8);
        for (int k = 0; k < count; ++k) {
            // In four cases out of ten no gap is added, so the clip starts exactly where the one
            // before it ended. Touching clips are where tolerance mistakes would show.
            if (!g.chance(0.4)) at += g.between(1, 60) * frame;
            Clip c{.trackID = trackID, .kind = audio ? ClipKind::audio : ClipKind::video, .start = at,
                   .duration = g.between(1, 150) * frame};
            if (!audio && g.chance(0.3)) c.kind = g.pick(std::vector<ClipKind>{ClipKind::image, ClipKind::solid, ClipKind::text});
            if (c.kind != ClipKind::solid && c.kind != ClipKind::text) c.assetID = media.id;
            c.sourceStart = g.between(0, 300) * frame;
            if (c.kind == ClipKind::video && g.chance(0.1)) c.freeze = true;
            if (usesSource(c.kind) && g.chance(0.15))
                c.ramp = SpeedRamp{c.sourceStart, c.sourceStart + 0.5, c.sourceStart + 1, c.sourceStart + 1.5, 0.5, 2};
            // A third of the length at most for either fade, so together they take up no more than
            // two thirds and the timeline starts out within the fade limit checked after the
            // repair.
            c.fadeIn = g.chance(0.3) ? c.duration / 3 : 0;
            c.fadeOut = g.chance(0.3) ? c.duration / 3 : 0;
            at += c.duration;
            (audio ? sounds : pictures).push_back(p.clips.size());
            p.clips.push_back(c);
        }
    }
    // Links join a picture to a sound. The same sound may be picked twice; the later link then
    // replaces the earlier one and leaves the first picture in a group of its own, a case the
    // edits must cope with too.
    for (std::size_t i : pictures) {
        if (sounds.empty() || !g.chance(0.4)) continue;
        const Uuid link = Uuid::random();
        p.clips.at(i).linkID = link;
        p.clips.at(g.pick(sounds)).linkID = link;
    }
    for (std::size_t i = 0; i < p.videoTracks.size(); ++i) p.videoTracks.at(i).locked = g.chance(0.25);
    for (std::size_t i = 0; i < p.audioTracks.size(); ++i) p.audioTracks.at(i).locked = g.chance(0.25);
    return p;
}

// The worst overlap between two clips of one track, leaving out pairs that
// are both in `exempt`.
double worstOverlap(const Project& p, const std::set<Uuid>& exempt = {}) {
    // Two clips overlap by the smaller end minus the larger start: 0–4 and 3–6 give 4 - 3 = 1,
    // while 0–2 and 3–4 give -1, a gap. Starting from 0 makes gaps count as no overlap. A pair
    // with just one exempt clip is still measured, so a placed clip lying on an old one is caught.
    double worst = 0;
    const auto& clips = p.clips.get();
    for (std::size_t i = 0; i < clips.size(); ++i) {
        for (std::size_t j = i + 1; j < clips.size(); ++j) {
            const Clip& a = clips[i];
            const Clip& b = clips[j];
            if (a.trackID != b.trackID) continue;
            if (exempt.contains(a.id) && exempt.contains(b.id)) continue;
            worst = std::max(worst, std::min(a.end(), b.end()) - std::max(a.start, b.start));
        }
    }
    return worst;
}

// Returns whole clips in list order, so comparing two results also reveals a changed fade or link,
// an added clip or a different order, not just a moved one.
std::vector<Clip> clipsOnLockedTracks(const Project& p) {
    std::vector<Clip> out;
    for (const Clip& c : p.clips)
        if (p.isLocked(c.trackID)) out.push_back(c);
    return out;
}

std::set<Uuid> someClips(Gen& g, const Project& p) {
    std::set<Uuid> ids;
    for (const Clip& c : p.clips)
        if (g.chance(0.3)) ids.insert(c.id);
    return ids;
}

// The ids an editor command would act on: widened by links, narrowed by locks.
std::set<Uuid> editable(const Project& p, const std::set<Uuid>& ids) { return p.unlocked(p.linked(ids)); }

// One row of the edit table. apply changes the project in place and draws its own parameters;
// respectsLocks decides whether the locked tracks are compared with their state before the edit.
struct Edit {
    std::string name;
    bool respectsLocks;
    std::function<std::set<Uuid>(Project&, Gen&)> apply;  // returns ids exempt from the overlap check
};

std::vector<Edit> edits() {
    // Up to 600 frames on the frame grid, which may fall before, inside, between or after the
    // clips. The edits capture this helper by value because they outlive the function.
    auto frameTime = [](Gen& g, const Project& p) { return g.between(0, 600) / p.fps; };
    return {
        {"split", true,
         [=](Project& p, Gen& g) {
             p.split(editable(p, someClips(g, p)), frameTime(g, p));
             return std::set<Uuid>{};
         }},
        {"remove", true,
         [](Project& p, Gen& g) {
             p.remove(editable(p, someClips(g, p)), false);
             return std::set<Uuid>{};
         }},
        {"ripple delete", true,
         [](Project& p, Gen& g) {
             p.remove(editable(p, someClips(g, p)), true);
             return std::set<Uuid>{};
         }},
        {"ripple remove", true,
         [=](Project& p, Gen& g) {
             // Locked tracks are passed in as well, unlike the edits that filter their clips
             // through editable(), so here the rule itself has to leave them alone.
             std::set<Uuid> tracks;
             for (const Uuid& t : allTracks(p))
                 if (g.chance(0.6)) tracks.insert(t);
             const double from = frameTime(g, p);
             p.rippleRemove(from, from + g.between(1, 120) / p.fps, tracks);
             return std::set<Uuid>{};
         }},
        {"pull left", true,
         [=](Project& p, Gen& g) {
             p.pullLeft(g.pick(allTracks(p)), frameTime(g, p), g.between(1, 200) / p.fps);
             return std::set<Uuid>{};
         }},
        {"close all gaps", true,
         [](Project& p, Gen& g) {
             p.closeAllGaps(g.pick(allTracks(p)));
             return std::set<Uuid>{};
         }},
        {"set speed", true,
         [](Project& p, Gen& g) {
             p.setSpeed(editable(p, someClips(g, p)), g.pick(std::vector<double>{0.3, 0.5, 0.7, 1, 1.5, 2, 4}), false);
             return std::set<Uuid>{};
         }},
        {"set ramp", true,
         [](Project& p, Gen& g) {
             // The inner points lie in 0–0.5 and 0.5–1, so the four are in order but may coincide,
             // which gives ramps with sections of zero length.
             const std::array<double, 4> points{0, g.between(0, 50) / 100.0, g.between(50, 100) / 100.0, 1};
             p.setRamp(editable(p, someClips(g, p)), g.pick(std::vector<double>{0.5, 1, 2}), points, 0.5, 3, false);
             return std::set<Uuid>{};
         }},
        {"place and resolve", false,
         [=](Project& p, Gen& g) {
             // Placed clips may land on each other, and resolving leaves kept clips uncut. Their
             // ids are returned so that overlaps among them are not counted as failures.
             std::set<Uuid> placed;
             const int count = g.between(1, 3);
             for (int k = 0; k < count; ++k) {
                 const Uuid track = g.pick(allTracks(p));
                 const bool audio = std::any_of(p.audioTracks.begin(), p.audioTracks.end(),
                                                [&](const Track& t) { return t.id == track; });
                 Clip c{.trackID = track, .kind = audio ? ClipKind::audio : ClipKind::video,
                        .start = frameTime(g, p), .duration = g.between(1, 200) / p.fps};
                 if (!p.assets.empty()) c.assetID = p.assets[0].id;
                 placed.insert(c.id);
                 p.clips.push_back(c);
             }
             p.resolveOverlaps(placed);
             return placed;
         }},
    };
}

std::string describe(const Project& p) {
    std::ostringstream out;
    out << "fps " << p.fps << ":";
    for (const Clip& c : p.clips)
        out << " [" << c.trackID.toString().substr(0, 4) << " " << c.start << "+" << c.duration << "]";
    return out.str();
}

TEST(EditProperties, OverlapsLocksAndRepairOnGeneratedTimelines) {
    Gen g(kSeed);
    const auto table = edits();
    int checked = 0;
    for (int n = 0; n < kProjects; ++n) {
        const Project base = randomTimeline(g);
        ASSERT_LE(worstOverlap(base), kAllowedOverlap) << describe(base);
        for (const Edit& edit : table) {
            // Edits are not chained: they all start from the same base. Overlaps and locks are
            // checked before the repair, which could otherwise hide what the edit left behind.
            Project p = base;
            const std::set<Uuid> exempt = edit.apply(p, g);
            ++checked;
            EXPECT_LE(worstOverlap(p, exempt), kAllowedOverlap)
                << edit.name << " on project " << n << "\nbefore: " << describe(base) << "\nafter:  " << describe(p);
            if (edit.respectsLocks) {
                EXPECT_EQ(clipsOnLockedTracks(p), clipsOnLockedTracks(base)) << edit.name << " on project " << n;
            }

            // The repair leaves nothing to repair, and holds its invariants.
            p.sanitize();
            // A second repair must change nothing. The comparison covers whole projects, so a
            // repair that kept giving out new ids would fail here as well.
            Project again = p;
            again.sanitize();
            EXPECT_EQ(again, p) << edit.name << " on project " << n;
            for (const Clip& c : p.clips) {
                EXPECT_GT(c.duration, kOverlapTolerance);
                EXPECT_GE(c.start, 0);
                EXPECT_GE(c.fadeIn, 0);
                EXPECT_GE(c.fadeOut, 0);
                EXPECT_LE(c.fadeIn + c.fadeOut, c.duration + 1e-12);
            }
            if (::testing::Test::HasFailure()) return;  // one counterexample is enough to read
        }
    }
    // With nine edits and 300 projects this expects 2700 runs, so a loop that skipped work could
    // not pass unnoticed.
    EXPECT_EQ(checked, kProjects * static_cast<int>(table.size()));
}

TEST(EditProperties, SplitPiecesMeetAndKeepTheLength) {
    Gen g(kSeed + 1);
    for (int n = 0; n < kProjects; ++n) {
        Project p = randomTimeline(g);
        const Project before = p;
        const double at = g.between(0, 600) / p.fps;
        std::set<Uuid> all;
        for (const Clip& c : p.clips) all.insert(c.id);
        const auto pieces = p.split(all, at);
        // split() reports the new right pieces, and the list grows by exactly that many. Left
        // pieces keep their index and id, and new pieces go to the end, unlike in resolveOverlaps,
        // where they follow their left half.
        ASSERT_EQ(p.clips.size(), before.clips.size() + pieces.size());
        for (std::size_t i = 0; i < before.clips.size(); ++i) {
            const Clip& old = before.clips[i];
            const Clip& left = p.clips[i];
            ASSERT_EQ(left.id, old.id);
            if (left.duration == old.duration) continue;  // not cut
            // The search covers the appended clips. Clips of one track do not overlap here, so at
            // most one of them spans the cut, and track, start and old end are enough to find its
            // right piece. The start is compared exactly because the cut time is expected to be
            // stored unchanged.
            auto right = std::find_if(p.clips.begin() + static_cast<std::ptrdiff_t>(before.clips.size()), p.clips.end(),
                                      [&](const Clip& c) { return c.start == at && c.trackID == old.trackID && !all.contains(c.id) && std::abs(c.end() - old.end()) < 1e-9; });
            ASSERT_NE(right, p.clips.end()) << "project " << n;
            EXPECT_NEAR(left.end(), right->start, 1e-12);
            EXPECT_NEAR(left.duration + right->duration, old.duration, 1e-9);
            EXPECT_GT(left.duration, touchingTolerance(p.fps));
            EXPECT_GT(right->duration, touchingTolerance(p.fps));
        }
    }
}

// ---- the fast paths against a literal reading of the rules -------------------------

// pullLeft as the rule reads: the pulled clips are copied for every trial
// distance and handed to fits().
double literalPullLeft(Project& p, const Uuid& on, double from, double by) {
    if (p.isLocked(on)) return 0;
    // Written as a negated comparison so that a distance that is not a number is refused together
    // with zero and negative ones.
    if (!(by > 1e-9)) return 0;
    std::set<Uuid> followers;
    for (const Clip& c : p.clips)
        if (c.trackID == on && c.start >= from - 1e-6) followers.insert(c.id);
    // Links are followed first and locks applied afterwards, so a linked clip on a locked track
    // stays behind while its partners are pulled.
    const std::set<Uuid> pulled = p.unlocked(p.linked(followers));
    if (pulled.empty()) return 0;
    // Builds a trial from the clips as they stand in p, which is not written until the distance is
    // settled. Trials are thus measured from the original starts and do not add up.
    auto moved = [&](double x) {
        std::map<Uuid, Clip> versions;
        for (const Uuid& id : pulled) {
            Clip c = *p.clip(id);
            c.start -= x;
            versions.emplace(id, c);
        }
        return versions;
    };
    double distance = by;
    if (!p.fits(moved(by))) {
        // Bisects for the longest pull that fits: lo is zero or has been found to fit, hi has been
        // found not to. Thirty halvings narrow 200 frames at 24 fps (8.33 s) to about 8e-9 s. The
        // result is compared bit for bit with pullLeft, so the step count and arithmetic have to
        // match it.
        double lo = 0;
        double hi = by;
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) * 0.5;
            (p.fits(moved(mid)) ? lo : hi) = mid;
        }
        // Snaps to the nearest frame, but not beyond what fits. At 25 fps, 1.01 s is 25.25 frames
        // and becomes 1 s; 0.99 s is 24.75 frames and would also become 1 s, which is too far, so
        // 0.99 stays. The snapped value is then tried once more, as the search never tested it.
        double c = std::round(lo * p.fps) / p.fps;
        if (c > lo + 1e-9) c = lo;
        distance = p.fits(moved(c)) ? c : lo;
    }
    if (!(distance > 1e-9)) return 0;
    // moved() runs once, before the first write, so the new versions all come from the old starts.
    // If an id is repeated, just the first clip with it is replaced.
    for (const auto& [id, v] : moved(distance))
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (p.clips[i].id == id) {
                p.clips.at(i) = v;
                break;
            }
    return distance;
}

// resolveOverlaps as the rule reads: one rebuild of the whole list per kept clip.
void literalResolve(Project& p, const std::set<Uuid>& keeping) {
    // Copies, because the list is replaced on every pass, and in list order, because a later kept
    // clip cuts the pieces an earlier one left.
    std::vector<Clip> kept;
    for (const Clip& c : p.clips)
        if (keeping.contains(c.id)) kept.push_back(c);
    struct Record {
        Uuid piece;
        Uuid link;
        double from;
        double to;
    };
    std::vector<Record> records;
    const double tol = 1e-6;
    for (const Clip& k : kept) {
        std::vector<Clip> out;
        for (const Clip& c : p.clips) {
            // The tests run from no contact to full split, and their order matters because later
            // branches rely on earlier ones having failed. Against a kept clip at 10–12, a clip at
            // 11–15 becomes 12–15, one at 8–11 becomes 8–10, and one at 8–15 becomes 8–10 and
            // 12–15. A clip covered within the tolerance matches the empty branch and is dropped.
            if (keeping.contains(c.id) || c.trackID != k.trackID || c.end() <= k.start + tol ||
                c.start >= k.end() - tol) {
                out.push_back(c);
            } else if (c.start >= k.start - tol && c.end() <= k.end() + tol) {
            } else if (c.start >= k.start - tol) {
                Clip t = c;
                t.trimHead(k.end());
                out.push_back(t);
            } else if (c.end() <= k.end() + tol) {
                Clip t = c;
                t.trimTail(k.start);
                out.push_back(t);
            } else {
                Clip right = c;
                right.id = Uuid::random();
                // The right piece leaves the old group at once; the record remembers where it came
                // from so that it can be linked again at the end. If a later kept clip cuts this
                // piece again, it has no link by then and no second record is made.
                right.linkID.reset();
                right.fadeIn = 0;
                right.trimHead(k.end());
                if (c.linkID) records.push_back({right.id, *c.linkID, k.start, k.end()});
                Clip left = c;
                left.fadeOut = 0;
                left.trimTail(k.start);
                out.push_back(left);
                out.push_back(right);
            }
        }
        p.clips = out;
    }
    // Pieces belong together if they shared a link and were cut by the same span to the
    // millisecond: cuts at 3.0002 and 3.0004 both give 3000, while ends at 5 and 5.5 keep two
    // pieces apart.
    std::map<std::tuple<Uuid, double, double>, std::vector<Uuid>> groups;
    for (const Record& r : records)
        groups[{r.link, std::round(r.from * 1000), std::round(r.to * 1000)}].push_back(r.piece);
    for (const auto& [key, pieces] : groups) {
        if (pieces.size() < 2) continue;
        bool video = false, audio = false;
        // A recorded piece may have been removed by a later kept clip, so the lookup can come back
        // empty. A new link needs both sound and picture among the pieces that remain; two
        // pictures alone stay unlinked.
        for (const Uuid& id : pieces)
            if (auto c = p.clip(id)) (c->kind == ClipKind::audio ? audio : video) = true;
        if (!(video && audio)) continue;
        const Uuid link = Uuid::random();
        for (std::size_t i = 0; i < p.clips.size(); ++i)
            if (std::find(pieces.begin(), pieces.end(), p.clips[i].id) != pieces.end()) p.clips.at(i).linkID = link;
    }
}

// carried(by:) as the rule reads: every step scans the clip list, with the
// same bound on the number of end changes.
std::map<Uuid, Clip> literalCarried(const Project& p, const std::map<Uuid, Clip>& by) {
    std::map<Uuid, Clip> result;
    // Half a frame, the distance within which a clip counts as touching the end before it: 0.02 s
    // at 25 fps.
    const double h = 0.5 / p.fps;
    struct Change {
        Uuid track;
        double oldEnd, newEnd;
    };
    std::deque<Change> queue;
    for (const auto& [id, v] : by)
        if (auto c = p.clip(id)) queue.push_back({c->trackID, c->end(), v.end()});
    // Links can lead from track to track and back again, so the number of steps is capped. The cap
    // is part of the compared behaviour, since it can decide the result.
    std::size_t budget = 4 * p.clips.size();
    while (!queue.empty() && budget-- > 0) {
        const Change ch = queue.front();
        queue.pop_front();
        const double delta = ch.newEnd - ch.oldEnd;
        if (std::abs(delta) <= 1e-9 || p.isLocked(ch.track)) continue;
        std::vector<Clip> followers;
        for (const Clip& c : p.clips)
            if (c.trackID == ch.track && c.start >= ch.oldEnd - h) followers.push_back(c);
        if (followers.empty()) continue;
        double first = followers[0].start;
        for (const Clip& f : followers) first = std::min(first, f.start);
        // If the next clip in line is itself among the changed ones, its place is already given by
        // the caller, and nothing behind it is moved on account of this end.
        if (std::any_of(followers.begin(), followers.end(),
                        [&](const Clip& f) { return by.contains(f.id) && f.start <= first + 1e-9; }))
            continue;
        for (const Clip& f : followers) {
            if (by.contains(f.id) || f.start > first + 1e-9) continue;
            const bool touching = std::abs(f.start - ch.oldEnd) <= h;
            // A growing clip pushes what it touches or would run into; a shrinking one draws along
            // just what touched it. If an end moves from 4 to 5, a clip at 4.5 goes to 5. If it
            // moves from 4 to 3, a clip at 4 follows to 3 and one at 4.5 stays. Clips further back
            // are reached through the queue, when the moved clip's own end changes.
            if (!(delta > 0 ? (touching || f.start < ch.newEnd - 1e-9) : touching)) continue;
            const double shift = ch.newEnd - f.start;
            for (const Uuid& id : p.linked({f.id})) {
                if (by.contains(id)) continue;
                auto c = p.clip(id);
                if (!c) continue;
                auto existing = result.find(id);
                // When two changes reach the same clip, the later start wins, so a push is not
                // undone by a smaller one. Shifts are taken from the original start and do not add
                // up; a move that gains nothing is not queued again.
                if (existing != result.end() && existing->second.start >= c->start + shift - 1e-9) continue;
                Clip moved = *c;
                moved.start = c->start + shift;
                result.insert_or_assign(id, moved);
                queue.push_back({c->trackID, c->end(), c->end() + shift});
            }
        }
    }
    return result;
}

TEST(EditProperties, CarriedMatchesALiteralReading) {
    Gen g(kSeed + 3);
    for (int n = 0; n < kProjects; ++n) {
        Project base = randomTimeline(g);
        if (base.clips.empty()) continue;
        if (g.chance(0.25)) {
            Clip twin = base.clips[static_cast<std::size_t>(g.between(0, static_cast<int>(base.clips.size()) - 1))];
            twin.start += g.between(0, 100) / base.fps;
            twin.linkID = g.chance(0.5) ? std::optional<Uuid>(Uuid::random()) : std::nullopt;
            base.clips.push_back(twin);
        }
        std::map<Uuid, Clip> changed;
        for (int k = g.between(1, 3); k > 0; --k) {
            Clip c = base.clips[static_cast<std::size_t>(g.between(0, static_cast<int>(base.clips.size()) - 1))];
            // Taken from the base again on a repeated draw, so changes to one clip do not add up.
            // At least one frame is left even when 30 frames are taken off a short clip.
            c.duration = std::max(c.duration + g.between(-30, 30) / base.fps, 1 / base.fps);
            changed.insert_or_assign(c.id, c);
        }
        EXPECT_EQ(base.carried(changed), literalCarried(base, changed)) << "project " << n;
    }
}

// Equal up to the random ids given to new pieces and new link groups.
void expectSameUpToNewIds(const Project& fast, const Project& literal, const Project& before, const std::string& what) {
    ASSERT_EQ(fast.clips.size(), literal.clips.size()) << what;
    std::set<Uuid> oldIds;
    for (const Clip& c : before.clips) {
        oldIds.insert(c.id);
        if (c.linkID) oldIds.insert(*c.linkID);
    }
    std::map<Uuid, Uuid> newIds;  // fast → literal
    auto same = [&](const std::optional<Uuid>& a, const std::optional<Uuid>& b) {
        if (!a || !b) return !a && !b;
        // Ids and links known before the edit must match exactly. A new id is paired with its
        // counterpart on first sight and must meet the same one from then on, so two pieces
        // sharing a new link in the fast result must share one in the literal result too.
        if (oldIds.contains(*a) || oldIds.contains(*b)) return *a == *b;
        auto [it, made] = newIds.try_emplace(*a, *b);
        return it->second == *b;
    };
    for (std::size_t i = 0; i < fast.clips.size(); ++i) {
        Clip f = fast.clips[i];
        const Clip& l = literal.clips[i];
        EXPECT_TRUE(same(f.id, l.id)) << what << " clip " << i;
        EXPECT_TRUE(same(f.linkID, l.linkID)) << what << " clip " << i;
        f.id = l.id;
        f.linkID = l.linkID;
        EXPECT_EQ(f, l) << what << " clip " << i;
    }
}

// Close-all-gaps moves each clip once by the sum of its pulls, where the
// literal reading subtracts each pull in turn: starts may differ in their last bits.
::testing::AssertionResult sameUpToRounding(const CowVector<Clip>& a, const CowVector<Clip>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " clips against " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        Clip c = a[i];
        // Removes just the permitted rounding in the start; the comparison that follows is exact
        // for everything else.
        if (std::abs(c.start - b[i].start) <= 1e-9) c.start = b[i].start;
        if (!(c == b[i]))
            return ::testing::AssertionFailure() << "clip " << i << " starts at " << a[i].start << " against " << b[i].start;
    }
    return ::testing::AssertionSuccess();
}

TEST(EditProperties, FastPathsMatchALiteralReading) {
    Gen g(kSeed + 2);
    for (int n = 0; n < kProjects; ++n) {
        Project base = randomTimeline(g);
        // Some projects repeat a clip id (a file may hold anything), which
        // takes the rules off their fast paths.
        if (!base.clips.empty() && g.chance(0.25)) {
            Clip twin = base.clips[static_cast<std::size_t>(g.between(0, static_cast<int>(base.clips.size()) - 1))];
            twin.start += g.between(0, 100) / base.fps;
            base.clips.push_back(twin);
        }

        Project fast = base;
        Project literal = base;
        const Uuid track = g.pick(allTracks(base));
        const double from = g.between(0, 600) / base.fps;
        // In some runs 0.37 of a frame is added, so the pull is off the frame grid and the
        // snapping has something to do.
        const double by = g.between(1, 200) / base.fps + (g.chance(0.3) ? 0.37 / base.fps : 0);
        EXPECT_EQ(fast.pullLeft(track, from, by), literalPullLeft(literal, track, from, by)) << "project " << n;
        EXPECT_EQ(fast.clips, literal.clips) << "pull left on project " << n;

        // Close all gaps: pull the first gap in start order until none is left.
        fast = base;
        literal = base;
        fast.closeAllGaps(track);
        // Positions are read afresh after each pull, because linked clips on the same track may
        // have moved as well. The cap of 500 merely keeps a failure from looping forever.
        for (int pull = 0; pull < 500; ++pull) {
            std::vector<std::pair<double, double>> edges;
            for (const Clip& c : literal.clips)
                if (c.trackID == track) edges.emplace_back(c.start, c.end());
            std::stable_sort(edges.begin(), edges.end(), [](auto& a, auto& b) { return a.first < b.first; });
            std::optional<std::pair<double, double>> gapPull;
            // Clips at 0–2 and 3–5 give a pull of 1 s from 3. Empty time before the first clip is
            // not a gap here. If the first gap cannot be closed, the loop ends and later gaps stay
            // open.
            for (std::size_t k = 0; k + 1 < edges.size() && !gapPull; ++k)
                if (edges[k + 1].first - edges[k].second > 1e-6)
                    gapPull = std::pair{edges[k + 1].first, edges[k + 1].first - edges[k].second};
            if (!gapPull || literalPullLeft(literal, track, gapPull->first, gapPull->second) < 1e-9) break;
        }
        EXPECT_TRUE(sameUpToRounding(fast.clips, literal.clips)) << "close all gaps on project " << n;

        fast = base;
        std::set<Uuid> placed;
        for (int k = g.between(1, 4); k > 0; --k) {
            const Uuid on = g.pick(allTracks(base));
            const bool audio = base.audioTracks[0].id == on || base.audioTracks[1].id == on;
            Clip c{.trackID = on, .kind = audio ? ClipKind::audio : ClipKind::video,
                   .start = g.between(0, 600) / base.fps, .duration = g.between(1, 200) / base.fps};
            if (g.chance(0.5)) c.linkID = Uuid::random();
            placed.insert(c.id);
            fast.clips.push_back(c);
        }
        // Copied after the new clips are in, so both versions start with the same ids. placedBase
        // records that state, which tells old ids from the ones created while resolving.
        literal = fast;
        const Project placedBase = fast;
        fast.resolveOverlaps(placed);
        literalResolve(literal, placed);
        expectSameUpToNewIds(fast, literal, placedBase, "resolve on project " + std::to_string(n));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace qf
