// Dragging a clip edge, without a widget: where the edge lands (frame grid,
// snapping, the neighbours and the media), the sticky trim that carries the
// clips after the edge and stops at the largest amount that fits, and which
// source frame the viewer shows at the edge.

#include <gtest/gtest.h>

#include "model/project.h"
#include "ui/timeline/trim_rules.h"

namespace qf::timeline {
namespace {

constexpr double kPPS = 80;  // 8 points are 0.1 s

Snapper snapping() {
    return [](const std::vector<double>& edges, const std::vector<double>& targets) {
        return snap(edges, targets, kTrimSnapPixels, kPPS);
    };
}

// V1, V2, A1, A2 at 30 fps, with a 10-second movie in the library.
struct Cut {
    Project p;
    MediaAsset movie{.name = "Movie", .kind = MediaKind::video, .duration = 10, .width = 320, .height = 180, .fps = 30};
    Uuid v1, v2, a1, a2;
    Cut() {
        p.assets = std::vector<MediaAsset>{movie};
        v1 = p.videoTracks[0].id;
        v2 = p.videoTracks[1].id;
        a1 = p.audioTracks[0].id;
        a2 = p.audioTracks[1].id;
    }
    Clip add(Clip c) {
        auto clips = p.clips.toVector();
        clips.push_back(c);
        p.clips = clips;
        return c;
    }
    Clip movieClip(const Uuid& track, double start, double duration, double sourceStart) {
        return add(Clip{.trackID = track, .kind = ClipKind::video, .assetID = movie.id, .start = start,
                        .duration = duration, .sourceStart = sourceStart});
    }
    Clip solid(const Uuid& track, double start, double duration) {
        return add(Clip{.trackID = track, .kind = ClipKind::solid, .start = start, .duration = duration});
    }
    // An edge of `grabbed` dragged by `by` seconds from a press at its edge.
    TrimOutcome drag(const Clip& grabbed, bool left, double by, std::vector<Clip> originals = {}, bool sticky = false,
                     const Snapper& snap = nullptr, double playhead = 0) const {
        if (originals.empty()) originals = {grabbed};
        const double edge = left ? grabbed.start : grabbed.start + grabbed.duration;
        return trimUpdate(p, TrimRequest{grabbed, left, edge, originals, edge + by, playhead, sticky}, snap);
    }
};

TEST(TrimRules, OrdinaryTrimLandsOnTheFrameGridOrSnapsUnlessLimited) {
    Cut c;
    const Clip a = c.movieClip(c.v1, 1, 3, 2);
    c.solid(c.v1, 6, 2);

    // Unsnapped: the edge at 4.513 s lands on the frame at 4.5 s.
    auto r = c.drag(a, false, 0.513);
    EXPECT_NEAR(r.changes.at(a.id).duration, 3.5, 1e-9);
    EXPECT_FALSE(r.snapLine);
    EXPECT_FALSE(r.sticky);

    // Near the playhead at 4.97 + 0.03: snapped exactly, with the snap line.
    r = c.drag(a, false, 0.95, {}, false, snapping(), 5.0);
    EXPECT_NEAR(r.changes.at(a.id).start + r.changes.at(a.id).duration, 5.0, 1e-9);
    ASSERT_TRUE(r.snapLine);
    EXPECT_DOUBLE_EQ(*r.snapLine, 5.0);

    // Snapping to a playhead past the next clip's start: stopped at the
    // neighbour, and a limited trim shows no snap line.
    r = c.drag(a, false, 2.08, {}, false, snapping(), 6.1);
    EXPECT_NEAR(r.changes.at(a.id).duration, 5, 1e-9);
    EXPECT_FALSE(r.snapLine);
}

TEST(TrimRules, OrdinaryTrimIsHeldByNeighboursMediaAndMinimumLength) {
    Cut c;
    c.solid(c.v1, 0, 0.5);
    const Clip a = c.movieClip(c.v1, 1, 3, 2);  // 2 s of head, 5 s of tail
    c.solid(c.v1, 6, 2);
    const Clip lone = c.movieClip(c.v2, 1, 3, 2);

    struct Case {
        const char* what;
        Clip clip;
        bool left;
        double by;
        double start, duration, sourceStart;
    } cases[] = {
        {"right edge stops at the next clip", a, false, 5, 1, 5, 2},
        {"right edge stops at the media's end", lone, false, 9, 1, 8, 2},
        {"left edge stops at the previous clip's end", a, true, -3, 0.5, 3.5, 1.5},
        {"left edge stops at the media's head", lone, true, -3, 0, 4, 1},
        {"right edge keeps one frame", a, false, -5, 1, 1.0 / 30, 2},
        {"left edge keeps one frame", lone, true, 5, 4 - 1.0 / 30, 1.0 / 30, 5 - 1.0 / 30},
    };
    for (const Case& k : cases) {
        const Clip got = c.drag(k.clip, k.left, k.by).changes.at(k.clip.id);
        EXPECT_NEAR(got.start, k.start, 1e-9) << k.what;
        EXPECT_NEAR(got.duration, k.duration, 1e-9) << k.what;
        EXPECT_NEAR(got.sourceStart, k.sourceStart, 1e-9) << k.what;
    }
}

TEST(TrimRules, ClipsTrimmedTogetherHoldEachOther) {
    // Selected clips are trimmed at the same edge by the same amount; the
    // edges that stay put hold the ones that move, as any neighbour does.
    Cut c;
    const Clip a = c.solid(c.v1, 1, 2);               // 1…3
    const Clip b = c.solid(c.v1, 3, 2);               // 3…5, touching a
    const Clip d = c.solid(c.v1, 6, 2);               // 6…8, 1 s after b
    const Clip m = c.movieClip(c.v2, 0, 3, 2);        // a picture and its sound:
    const Clip s = c.add(Clip{.trackID = c.a1, .kind = ClipKind::audio, .assetID = c.movie.id, .start = 0,
                              .duration = 3, .sourceStart = 2});  // other tracks, no neighbours
    struct Case {
        const char* what;
        Clip grabbed;
        std::vector<Clip> together;
        bool left;
        double by;
        double amount;  // what every clip's edge moved by
    } cases[] = {
        {"a's end is held by b's start", a, {a, b}, false, 1, 0},
        {"b's end, grabbed, waits for a", b, {a, b}, false, 1, 0},
        {"b's end is held by the gap to d", b, {b, d}, false, 2, 1},
        {"both shorten freely", a, {a, b}, false, -0.5, -0.5},
        {"b's start is held by a's end", b, {a, b}, true, -1, 0},
        {"d's start is held by b's end, a's by time 0", d, {a, d}, true, -3, -1},
        {"a picture and its sound lengthen together", m, {m, s}, false, 1, 1},
    };
    for (const Case& k : cases) {
        const TrimOutcome out = c.drag(k.grabbed, k.left, k.by, k.together);
        for (const Clip& o : k.together) {
            const Clip& got = out.changes.at(o.id);
            if (k.left) {
                EXPECT_NEAR(got.start, o.start + k.amount, 1e-9) << k.what;
                EXPECT_NEAR(got.start + got.duration, o.start + o.duration, 1e-9) << k.what;
            } else {
                EXPECT_NEAR(got.start, o.start, 1e-9) << k.what;
                EXPECT_NEAR(got.duration, o.duration + k.amount, 1e-9) << k.what;
            }
        }
        // No two trimmed clips of one track overlap.
        EXPECT_TRUE(c.p.fits(out.changes)) << k.what;
    }
}

TEST(TrimRules, ShorteningCutsFadesAndPullsMovesInside) {
    Cut c;
    Clip s{.trackID = c.v1, .kind = ClipKind::solid, .start = 0, .duration = 4, .fadeIn = 1, .fadeOut = 2.5};
    s.transform = ClipTransform{};
    s.transform->zoom = ZoomMove{.p1 = 0.5, .p2 = 1, .p3 = 3, .p4 = 3.8};
    s = c.add(s);
    const Clip got = c.drag(s, false, -2).changes.at(s.id);
    EXPECT_NEAR(got.duration, 2, 1e-9);
    EXPECT_NEAR(got.fadeIn, 1, 1e-9);
    EXPECT_NEAR(got.fadeOut, 1, 1e-9);  // what the fade-in leaves
    ASSERT_TRUE(got.transform && got.transform->zoom);
    EXPECT_NEAR(got.transform->zoom->p3, 2, 1e-9);
    EXPECT_NEAR(got.transform->zoom->p4, 2, 1e-9);
}

TEST(TrimRules, AttachedOnLeft) {
    Cut c;
    const Clip atZero = c.solid(c.v1, 0, 1);
    const Clip left = c.solid(c.v2, 1, 1);
    const Clip right = c.solid(c.v2, 2, 1);
    const Clip nearly = c.solid(c.v2, 3 + 0.4 / 30, 1);  // within half a frame of `right`
    const Clip apart = c.solid(c.v1, 5, 1);
    const Clip otherTrack = c.solid(c.a1, 2, 1);  // touches nothing on its own track

    EXPECT_FALSE(attachedOnLeft({}, c.p));
    EXPECT_TRUE(attachedOnLeft({atZero}, c.p));
    EXPECT_TRUE(attachedOnLeft({right}, c.p));
    EXPECT_FALSE(attachedOnLeft({left, right}, c.p)) << "a clip of the list is no neighbour";
    EXPECT_TRUE(attachedOnLeft({nearly}, c.p));
    EXPECT_FALSE(attachedOnLeft({apart}, c.p));
    EXPECT_FALSE(attachedOnLeft({otherTrack}, c.p));
    EXPECT_TRUE(attachedOnLeft({apart, right}, c.p));
}

TEST(TrimRules, StickyRightTrimCarriesTheFollowingClips) {
    Cut c;
    const Clip a = c.movieClip(c.v1, 1, 3, 2);
    const Clip b = c.solid(c.v1, 4, 2);
    const Clip d = c.solid(c.v1, 6, 1);
    const Clip gapped = c.solid(c.v1, 9, 1);

    auto grow = c.drag(a, false, 1, {}, true);
    EXPECT_TRUE(grow.sticky);
    EXPECT_NEAR(grow.changes.at(a.id).duration, 4, 1e-9);
    EXPECT_NEAR(grow.changes.at(b.id).start, 5, 1e-9);
    EXPECT_NEAR(grow.changes.at(d.id).start, 7, 1e-9);
    EXPECT_FALSE(grow.changes.contains(gapped.id));  // 9 is not reached by 7…8
    EXPECT_TRUE(grow.blockers.empty());

    auto shrink = c.drag(a, false, -1, {}, true);
    EXPECT_NEAR(shrink.changes.at(a.id).duration, 2, 1e-9);
    EXPECT_NEAR(shrink.changes.at(b.id).start, 3, 1e-9);
    EXPECT_NEAR(shrink.changes.at(d.id).start, 5, 1e-9);
    EXPECT_FALSE(shrink.changes.contains(gapped.id));

    // Not shorter than a frame, not longer than the media (2 + 8 = 10 s).
    EXPECT_NEAR(c.drag(a, false, -5, {}, true).changes.at(a.id).duration, 1.0 / 30, 1e-9);
    EXPECT_NEAR(c.drag(a, false, 9, {}, true).changes.at(a.id).duration, 8, 1e-9);
}

TEST(TrimRules, StickyLeftTrimKeepsTheStartWhenAttachedElseIsOrdinary) {
    Cut c;
    c.solid(c.v1, 0, 1);
    const Clip a = c.movieClip(c.v1, 1, 3, 2);  // touches the solid on its left
    const Clip b = c.solid(c.v1, 4, 2);
    const Clip lone = c.movieClip(c.v2, 1, 3, 2);  // a gap on its left
    const Clip first = c.solid(c.v2, 0, 0.5);  // at time 0: attached

    auto cut = c.drag(a, true, 0.5, {}, true);
    EXPECT_TRUE(cut.sticky);
    EXPECT_NEAR(cut.changes.at(a.id).start, 1, 1e-9);
    EXPECT_NEAR(cut.changes.at(a.id).duration, 2.5, 1e-9);
    EXPECT_NEAR(cut.changes.at(a.id).sourceStart, 2.5, 1e-9);
    EXPECT_NEAR(cut.changes.at(b.id).start, 3.5, 1e-9);

    // Restoring head material is held by the 2 s of media before the clip.
    auto restore = c.drag(a, true, -3, {}, true);
    EXPECT_NEAR(restore.changes.at(a.id).start, 1, 1e-9);
    EXPECT_NEAR(restore.changes.at(a.id).sourceStart, 0, 1e-9);
    EXPECT_NEAR(restore.changes.at(b.id).start, 6, 1e-9);

    auto ordinary = c.drag(lone, true, 0.5, {}, true);
    EXPECT_FALSE(ordinary.sticky);
    EXPECT_NEAR(ordinary.changes.at(lone.id).start, 1.5, 1e-9);

    EXPECT_TRUE(c.drag(first, true, 0.2, {}, true).sticky);
}

TEST(TrimRules, BlockedStickyTrimStopsAtTheLargestFitAndNamesTheEdges) {
    Cut c;
    // a and b trimmed together at their right edges, a second apart: a can
    // grow only until it meets b, which the trim does not carry.
    const Clip a = c.solid(c.v1, 0, 2);
    const Clip b = c.solid(c.v1, 3, 2);
    auto r = c.drag(a, false, 2, {a, b}, true);
    EXPECT_NEAR(r.changes.at(a.id).duration, 3, 1e-6);
    EXPECT_NEAR(r.changes.at(b.id).duration, 3, 1e-6);
    EXPECT_FALSE(r.snapLine);
    EXPECT_EQ(r.blockers, (std::map<Uuid, bool>{{a.id, true}, {b.id, false}}));
    EXPECT_TRUE(c.p.fits(r.changes));
}

TEST(TrimRules, StickyTrimNeverMovesClipsOnLockedTracks) {
    Cut c;
    // b follows a; its sound partner sits on a locked track, so b cannot
    // follow and a cannot grow.
    const Uuid link = Uuid::random();
    const Clip a = c.solid(c.v1, 0, 2);
    const Clip b = c.add(Clip{.trackID = c.v1, .kind = ClipKind::solid, .start = 2, .duration = 2, .linkID = link});
    const Clip bSound = c.add(Clip{.trackID = c.a1, .kind = ClipKind::audio, .start = 2, .duration = 2, .linkID = link});
    c.p.audioTracks.at(0).locked = true;

    auto r = c.drag(a, false, 1, {}, true);
    EXPECT_NEAR(r.changes.at(a.id).duration, 2, 1e-6);
    EXPECT_FALSE(r.changes.contains(b.id) && r.changes.at(b.id).start != 2);
    EXPECT_EQ(r.blockers, (std::map<Uuid, bool>{{bSound.id, false}}));
    // With the track unlocked the pair follows.
    c.p.audioTracks.at(0).locked = false;
    r = c.drag(a, false, 1, {}, true);
    EXPECT_NEAR(r.changes.at(bSound.id).start, 3, 1e-9);
    EXPECT_TRUE(r.blockers.empty());
}

TEST(TrimRules, StickyTrimOfWhichNothingFitsLeavesTheClips) {
    Cut c;
    // Both touching clips trimmed together at their right edges: the first
    // grows into the second, which the trim moves by no means.
    const Clip a = c.solid(c.v1, 0, 2);
    const Clip b = c.solid(c.v1, 2, 2);
    auto r = c.drag(a, false, 1, {a, b}, true);
    EXPECT_NEAR(r.changes.at(a.id).duration, 2, 1e-6);
    EXPECT_NEAR(r.changes.at(b.id).duration, 2, 1e-6);
    EXPECT_EQ(r.blockers, (std::map<Uuid, bool>{{a.id, true}, {b.id, false}}));
}

TEST(TrimRules, TrimFrameAtTheEdge) {
    Cut c;
    const Uuid link = Uuid::random();
    Clip picture = c.add(Clip{.trackID = c.v1, .kind = ClipKind::video, .assetID = c.movie.id, .start = 1,
                              .duration = 3, .sourceStart = 2, .speed = 2, .linkID = link});
    Clip sound = c.add(Clip{.trackID = c.a1, .kind = ClipKind::audio, .assetID = c.movie.id, .start = 1,
                            .duration = 3, .sourceStart = 2, .speed = 2, .linkID = link});
    const Clip title = c.add(Clip{.trackID = c.v2, .kind = ClipKind::text, .start = 0, .duration = 2});
    const std::map<Uuid, Clip> both{{picture.id, picture}, {sound.id, sound}};

    auto in = trimFrame(c.p, both, picture, true);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->note, "In");
    EXPECT_NEAR(in->time, 2, 1e-9);
    // The last frame: 3 s − 1/30 at double speed after 2 s of source.
    auto out = trimFrame(c.p, both, picture, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->note, "Out");
    EXPECT_NEAR(out->time, 2 + (3 - 1.0 / 30) * 2, 1e-9);

    // The sound shows its picture's frame; alone it shows nothing.
    auto viaLink = trimFrame(c.p, both, sound, true);
    ASSERT_TRUE(viaLink);
    EXPECT_EQ(viaLink->clip.id, picture.id);
    EXPECT_FALSE(trimFrame(c.p, {{sound.id, sound}}, sound, true));
    EXPECT_FALSE(trimFrame(c.p, {{title.id, title}}, title, true));

    // Reversed: counted from the media's end; held 0.02 s inside it.
    picture.reversed = true;
    auto reversed = trimFrame(c.p, {{picture.id, picture}}, picture, true);
    ASSERT_TRUE(reversed);
    EXPECT_NEAR(reversed->time, 8, 1e-9);
    picture.reversed.reset();
    picture.sourceStart = 12;
    EXPECT_NEAR(trimFrame(c.p, {{picture.id, picture}}, picture, true)->time, 9.98, 1e-9);

    // A freeze frame shows its source start wherever the edge is.
    picture.sourceStart = 4;
    picture.freeze = true;
    EXPECT_NEAR(trimFrame(c.p, {{picture.id, picture}}, picture, false)->time, 4, 1e-9);

    // Missing media shows nothing.
    picture.freeze.reset();
    picture.assetID = Uuid::random();
    EXPECT_FALSE(trimFrame(c.p, {{picture.id, picture}}, picture, true));
}

}  // namespace
}  // namespace qf::timeline
