// The edit rules against the rules they replaced: on generated timelines of
// one to three thousand clips (gaps, linked picture and sound, locked tracks,
// transitions, the odd overlap and repeated id a file may hold), every rule
// must leave exactly the project the old rule leaves, up to the random ids it
// gives new pieces and link groups.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/edit_oracle.h"
#include "model/crossfade_index.h"
#include "model/edit_constants.h"
#include "model/project.h"

namespace qf {
namespace {

constexpr int kProjects = 300;
constexpr std::uint64_t kSeed = 47011;
// Far below a frame (and below the overlap tolerance), far above the rounding
// of a sum of a few hundred times.
constexpr double kRoundingSlack = 1e-9;

class Gen {
public:
    explicit Gen(std::uint64_t seed) : rng_(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Sizes spread evenly on a log scale, so small and long timelines both come up.
    int logBetween(int lo, int hi) {
        const double x = std::uniform_real_distribution<double>(std::log(lo), std::log(hi + 1.0))(rng_);
        return std::clamp(static_cast<int>(std::exp(x)), lo, hi);
    }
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

// Pictures on V1 with their sound on A1 (linked, mostly the same span),
// titles and stills on V2, music on A2; clips touch or leave gaps of whole
// frames, some pictures have a transition in, and some tracks are locked.
Project randomTimeline(Gen& g) {
    Project p;
    p.fps = g.pick(std::vector<double>{24, 25, 30, 60});
    const double frame = 1.0 / p.fps;
    MediaAsset media{.path = "/media/long.mov", .name = "long", .kind = MediaKind::video, .duration = 20000};
    p.assets.push_back(media);
    if (g.chance(0.2)) p.addTrack(TrackKind::video);
    if (g.chance(0.2)) p.addTrack(TrackKind::audio);

    const int total = g.logBetween(1, 3000);
    const double gapChance = g.pick(std::vector<double>{0, 0.05, 0.3, 0.8});
    const double linkChance = g.pick(std::vector<double>{0, 0.5, 0.95});
    std::vector<double> at(p.videoTracks.size() + p.audioTracks.size(), 0);
    for (double& t : at) t = g.between(0, 30) * frame;
    auto place = [&](std::size_t track, ClipKind kind, double duration) -> Clip& {
        if (g.chance(gapChance)) at[track] += g.between(1, 90) * frame;
        const bool audio = track >= p.videoTracks.size();
        const Uuid trackID = audio ? p.audioTracks[track - p.videoTracks.size()].id : p.videoTracks[track].id;
        Clip c{.trackID = trackID, .kind = kind, .start = at[track], .duration = duration};
        if (kind != ClipKind::solid && kind != ClipKind::text) c.assetID = media.id;
        c.sourceStart = g.between(0, 300) * frame;
        if (g.chance(0.2)) c.fadeIn = duration / 4;
        if (g.chance(0.2)) c.fadeOut = duration / 4;
        // Now and then a clip reaches back over the one before it, as a hand-made file may.
        if (g.chance(0.01)) c.start = std::max(0.0, c.start - g.between(1, 20) * frame);
        at[track] = c.start + duration;
        p.clips.push_back(c);
        return p.clips.at(p.clips.size() - 1);
    };
    const std::size_t a1 = p.videoTracks.size();
    for (int made = 0; made < total;) {
        const int roll = g.between(0, 9);
        const double duration = g.between(2, 150) * frame;
        if (roll < 6) {
            Clip& v = place(0, ClipKind::video, duration);
            if (g.chance(0.1)) v.speed = g.pick(std::vector<double>{0.5, 2});
            if (g.chance(0.05)) v.ramp = SpeedRamp{v.sourceStart, v.sourceStart + 0.2, v.sourceStart + 0.4,
                                                   v.sourceStart + 0.6, 0.5, 2};
            if (g.chance(0.15) && made > 0)
                v.transitionIn = Transition{g.pick(std::vector<TransitionKind>{TransitionKind::dissolve,
                                                                                 TransitionKind::dipToBlack,
                                                                                 TransitionKind::wipe}),
                                            g.between(2, 30) * frame};
            ++made;
            if (g.chance(linkChance) && made < total) {
                const Clip picture = p.clips[p.clips.size() - 1];
                at[a1] = std::max(at[a1], picture.start);
                if (g.chance(0.9)) at[a1] = picture.start;
                Clip& s = place(a1, ClipKind::audio, picture.duration);
                s.start = picture.start;
                s.sourceStart = picture.sourceStart;
                s.speed = picture.speed;
                s.ramp = picture.ramp;
                at[a1] = s.start + s.duration;
                const Uuid link = Uuid::random();
                s.linkID = link;
                p.clips.at(p.clips.size() - 2).linkID = link;
                ++made;
                // Now and then a title joins the pair, so a link group holds
                // more than two clips and its order by id counts.
                if (g.chance(0.05) && made < total) {
                    Clip& t = place(1, ClipKind::text, picture.duration);
                    t.linkID = link;
                    ++made;
                }
            }
        } else if (roll < 8) {
            const std::size_t track = static_cast<std::size_t>(g.between(1, static_cast<int>(p.videoTracks.size()) - 1));
            place(track, g.pick(std::vector<ClipKind>{ClipKind::text, ClipKind::image, ClipKind::solid}), duration);
            ++made;
        } else {
            const auto track = static_cast<std::size_t>(g.between(static_cast<int>(a1), static_cast<int>(at.size()) - 1));
            place(track, ClipKind::audio, duration);
            ++made;
        }
    }
    // A file may repeat an id; the rules must treat it as they always did.
    if (g.chance(0.05)) {
        Clip twin = p.clips[static_cast<std::size_t>(g.between(0, static_cast<int>(p.clips.size()) - 1))];
        twin.start += g.between(0, 100) * frame;
        p.clips.push_back(twin);
    }
    for (std::size_t i = 0; i < p.videoTracks.size(); ++i) p.videoTracks.at(i).locked = g.chance(0.15);
    for (std::size_t i = 0; i < p.audioTracks.size(); ++i) p.audioTracks.at(i).locked = g.chance(0.15);
    return p;
}

std::set<Uuid> someClips(Gen& g, const Project& p, double share) {
    std::set<Uuid> ids;
    for (const Clip& c : p.clips)
        if (g.chance(share)) ids.insert(c.id);
    return ids;
}

// The ids an editor command acts on: widened by links, narrowed by locks.
std::set<Uuid> editable(const Project& p, const std::set<Uuid>& ids) { return p.unlocked(p.linked(ids)); }

// The clips with ids from before in their order, then the new pieces by
// place: a rule that cuts pieces it has just cut appends them in the order of
// their random ids, so only their places can be compared.
CowVector<Clip> newPiecesByPlace(const CowVector<Clip>& clips, const std::set<Uuid>& oldIds) {
    std::vector<Clip> kept;
    std::vector<Clip> pieces;
    for (const Clip& c : clips) (oldIds.contains(c.id) ? kept : pieces).push_back(c);
    std::stable_sort(pieces.begin(), pieces.end(), [](const Clip& a, const Clip& b) {
        return std::tie(a.trackID, a.start, a.duration) < std::tie(b.trackID, b.start, b.duration);
    });
    kept.insert(kept.end(), pieces.begin(), pieces.end());
    return CowVector<Clip>(std::move(kept));
}

// Equal up to the random ids given to new pieces and new link groups, which
// must still correspond one to one.
::testing::AssertionResult sameUpToNewIds(Project fast, Project old, const Project& before, bool piecesByPlace) {
    if (fast.clips.size() != old.clips.size())
        return ::testing::AssertionFailure() << fast.clips.size() << " clips against " << old.clips.size();
    std::set<Uuid> oldIds;
    for (const Clip& c : before.clips) {
        oldIds.insert(c.id);
        if (c.linkID) oldIds.insert(*c.linkID);
    }
    if (piecesByPlace) {
        fast.clips = newPiecesByPlace(fast.clips, oldIds);
        old.clips = newPiecesByPlace(old.clips, oldIds);
    }
    std::map<Uuid, Uuid> newIds;
    auto same = [&](const std::optional<Uuid>& a, const std::optional<Uuid>& b) {
        if (!a || !b) return !a && !b;
        if (oldIds.contains(*a) || oldIds.contains(*b)) return *a == *b;
        auto [it, made] = newIds.try_emplace(*a, *b);
        return it->second == *b;
    };
    for (std::size_t i = 0; i < fast.clips.size(); ++i) {
        Clip f = fast.clips[i];
        const Clip& o = old.clips[i];
        if (!same(f.id, o.id) || !same(f.linkID, o.linkID))
            return ::testing::AssertionFailure() << "clip " << i << " has other ids";
        f.id = o.id;
        f.linkID = o.linkID;
        // A clip carried by several moves takes their sum at once where the
        // old rule subtracted each in turn: the last bits may differ.
        if (std::abs(f.start - o.start) <= kRoundingSlack) f.start = o.start;
        if (!(f == o))
            return ::testing::AssertionFailure()
                   << "clip " << i << ": start " << f.start << " against " << o.start << ", duration " << f.duration
                   << " against " << o.duration;
    }
    Project rest = fast;
    rest.clips = old.clips;
    if (!(rest == old)) return ::testing::AssertionFailure() << "the project around the clips differs";
    return ::testing::AssertionSuccess();
}

struct Rule {
    std::string name;
    // Applies the rule through the project and through the old rules, with
    // the same arguments drawn from `g`.
    std::function<void(Project&, oracle::Rules&, Gen&)> apply;
    bool piecesByPlace = false;
};

std::vector<Rule> rules() {
    auto frameTime = [](Gen& g, const Project& p) { return g.between(0, 1 + static_cast<int>(p.duration() * p.fps)) / p.fps; };
    return {
        {"split at a time",
         [=](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, g.pick(std::vector<double>{0.01, 0.5, 1})));
             const double at = frameTime(g, p) + (g.chance(0.3) ? 0.4 / p.fps : 0);
             p.split(ids, at);
             o.split(ids, at);
         }},
        {"remove",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, 0.05));
             p.remove(ids, false);
             o.remove(ids, false);
         }},
        {"ripple delete",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, g.pick(std::vector<double>{0.002, 0.05, 0.4})));
             p.remove(ids, true);
             o.remove(ids, true);
         }},
        {"ripple remove a range",
         [=](Project& p, oracle::Rules& o, Gen& g) {
             std::set<Uuid> tracks;
             for (const Uuid& t : allTracks(p))
                 if (g.chance(0.6)) tracks.insert(t);
             const double from = frameTime(g, p);
             const double to = from + g.between(1, 300) / p.fps;
             p.rippleRemove(from, to, tracks);
             o.rippleRemove(from, to, tracks);
         },
         true},
        {"pull left",
         [=](Project& p, oracle::Rules& o, Gen& g) {
             const Uuid track = g.pick(allTracks(p));
             const double from = frameTime(g, p);
             const double by = g.between(1, 200) / p.fps + (g.chance(0.3) ? 0.37 / p.fps : 0);
             EXPECT_EQ(p.pullLeft(track, from, by), o.pullLeft(track, from, by));
         }},
        {"close all gaps",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const Uuid track = g.pick(allTracks(p));
             p.closeAllGaps(track);
             o.closeAllGaps(track);
         }},
        {"place and overwrite",
         [=](Project& p, oracle::Rules& o, Gen& g) {
             std::set<Uuid> placed;
             for (int k = g.between(1, 200); k > 0; --k) {
                 const Uuid on = g.pick(allTracks(p));
                 const bool audio = std::any_of(p.audioTracks.begin(), p.audioTracks.end(),
                                                [&](const Track& t) { return t.id == on; });
                 Clip c{.trackID = on, .kind = audio ? ClipKind::audio : ClipKind::video, .start = frameTime(g, p),
                        .duration = g.between(1, 200) / p.fps};
                 c.assetID = p.assets[0].id;
                 if (g.chance(0.5)) c.linkID = Uuid::random();
                 placed.insert(c.id);
                 p.clips.push_back(c);
                 o.clips.push_back(c);
             }
             p.resolveOverlaps(placed);
             o.resolveOverlaps(placed);
         }},
        {"set speed",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, g.pick(std::vector<double>{0.01, 0.2})));
             const double speed = g.pick(std::vector<double>{0.3, 0.5, 1, 2, 4});
             p.setSpeed(ids, speed, false);
             o.setSpeed(ids, speed, false);
         }},
        {"set speed, sticky",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, g.pick(std::vector<double>{0.01, 0.2})));
             const double speed = g.pick(std::vector<double>{0.3, 0.5, 2, 4});
             p.setSpeed(ids, speed, true);
             o.setSpeed(ids, speed, true);
         }},
        {"set ramp, sticky",
         [](Project& p, oracle::Rules& o, Gen& g) {
             const auto ids = editable(p, someClips(g, p, 0.02));
             const std::array<double, 4> points{0, g.between(0, 50) / 100.0, g.between(50, 100) / 100.0, 1};
             p.setRamp(ids, 1.5, points, 0.5, 3, true);
             o.setRamp(ids, 1.5, points, 0.5, 3, true);
         }},
        {"carried by longer and shorter clips",
         [](Project& p, oracle::Rules& o, Gen& g) {
             std::map<Uuid, Clip> changed;
             for (int k = g.between(1, 20); k > 0; --k) {
                 Clip c = p.clips[static_cast<std::size_t>(g.between(0, static_cast<int>(p.clips.size()) - 1))];
                 c.duration = std::max(c.duration + g.between(-30, 30) / p.fps, 1 / p.fps);
                 changed.insert_or_assign(c.id, c);
             }
             EXPECT_EQ(p.carried(changed), o.carried(changed));
         }},
    };
}

TEST(EditRulesAgainstTheOldRules, SameProjectOnGeneratedTimelines) {
    Gen g(kSeed);
    const auto table = rules();
    for (int n = 0; n < kProjects; ++n) {
        const Project base = randomTimeline(g);
        for (const Rule& rule : table) {
            Project p = base;
            oracle::Rules o(base);
            rule.apply(p, o, g);
            EXPECT_TRUE(sameUpToNewIds(p, o.project(), base, rule.piecesByPlace))
                << rule.name << " on project " << n << " (" << base.clips.size() << " clips)";
        }
        if (::testing::Test::HasFailure()) return;  // one counterexample is enough to read
    }
}

// The crossfade index answers as the project's own scans do, for the sounds
// of the project and for sounds changed since (which it works out afresh).
TEST(CrossfadeIndex, SameCrossfadesAsTheProjectOnGeneratedTimelines) {
    Gen g(kSeed + 1);
    int withCrossfade = 0;
    for (int n = 0; n < kProjects / 3; ++n) {
        const Project p = randomTimeline(g);
        const CrossfadeIndex index(p);
        for (const Clip& c : p.clips) {
            const AudioCrossfade expected = p.audioCrossfade(c);
            ASSERT_EQ(index.of(c), expected) << "project " << n;
            if (!expected.isNone()) ++withCrossfade;
            Clip moved = c;
            moved.start += g.between(-2, 2) / p.fps;
            ASSERT_EQ(index.of(moved), p.audioCrossfade(moved)) << "project " << n;
        }
    }
    EXPECT_GT(withCrossfade, 100);  // the timelines do exercise the rule
}

}  // namespace
}  // namespace qf
