/*
 * Checks the rules that move, cut or drop clips against small hand-built timelines with known
 * times. A test fills a Timeline, calls one rule on its project t.p and reads the result back,
 * partly by clip id and partly by position in the clip list. Insertion order therefore matters:
 * clips[1] holds a right piece because the clip it was cut from was added first. The rules covered
 * are overwriting, the search for free places, trimming to media length and cropping to a range.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "edit_fixtures.h"

namespace qf {
namespace {

using testing::Timeline;

// ---- the overwrite rule ------------------------------------------------------------

TEST(ResolveOverlaps, TrimsSplitsOrDeletesWhatTheKeptClipCovers) {
    // A kept clip at 4…6 on V1 against one other clip C.
    struct Case {
        const char* name;
        double start;
        double end;
        bool otherTrack;
        std::vector<std::pair<double, double>> after;  // C's pieces, in list order
    };
    const Case cases[] = {
        {"inside", 5, 5.5, false, {}},
        {"covered within the tolerance", 4 - 0.5e-6, 6 + 0.5e-6, false, {}},
        {"head covered", 5, 8, false, {{6, 8}}},
        {"tail covered", 2, 5, false, {{2, 4}}},
        {"reaches past both ends", 2, 8, false, {{2, 4}, {6, 8}}},
        {"touches after", 6, 8, false, {{6, 8}}},
        {"crosses by less than the tolerance", 6 - 0.5e-6, 8, false, {{6 - 0.5e-6, 8}}},
        {"touches before", 1, 4, false, {{1, 4}}},
        {"another track", 2, 8, true, {{2, 8}}},
    };
    for (const auto& c : cases) {
        Timeline t;
        // Added before the kept clip, so it sits at index 0 and the id check below shows that the
        // first surviving piece still carries the original id.
        const Uuid other = t.video(c.otherTrack ? t.v2 : t.v1, c.start, c.end - c.start);
        const Uuid kept = t.video(t.v1, 4, 2);
        t.p.resolveOverlaps({kept});
        std::vector<std::pair<double, double>> pieces;
        for (const Clip& clip : t.p.clips)
            if (clip.id != kept) pieces.emplace_back(clip.start, clip.end());
        ASSERT_EQ(pieces.size(), c.after.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].first, c.after[i].first, 1e-12) << c.name;
            EXPECT_NEAR(pieces[i].second, c.after[i].second, 1e-12) << c.name;
        }
        EXPECT_EQ(t.get(kept).start, 4) << c.name;
        if (!c.after.empty()) {
            EXPECT_EQ(t.p.clips[0].id, other) << c.name;
        }
    }
}

// The clip at 0–10 reads its media from 20 and is cut by a clip at 3–5, leaving 0–3 and 5–10.
// Fades stay with the outer edges: the left piece keeps the fade in, the right one the fade out.
TEST(ResolveOverlaps, SplitPiecesAroundAPlacedClip) {
    Timeline t;
    const Uuid longer = t.video(t.v1, 0, 10, 20);
    const Uuid sound = t.audio(t.a1, 0, 10, 20);
    t.link({longer, sound});
    t.mut(longer).fadeIn = 1;
    t.mut(longer).fadeOut = 1;
    // This uninvolved clip moves from index 2 to 3, which shows that the new piece is inserted
    // beside its left half, not appended.
    const Uuid after = t.video(t.v2, 0, 1);
    const Uuid placed = t.video(t.v1, 3, 2);
    t.p.resolveOverlaps({placed});

    ASSERT_EQ(t.p.clips.size(), 5u);
    const Clip left = t.p.clips[0];
    const Clip right = t.p.clips[1];
    EXPECT_EQ(left.id, longer);
    EXPECT_EQ(left.end(), 3);
    EXPECT_EQ(left.fadeIn, 1);
    EXPECT_EQ(left.fadeOut, 0);
    EXPECT_TRUE(left.linkID);
    EXPECT_EQ(right.start, 5);
    EXPECT_EQ(right.end(), 10);
    EXPECT_EQ(right.sourceStart, 25);  // the media continues where the placed clip ends
    EXPECT_EQ(right.fadeIn, 0);
    EXPECT_EQ(right.fadeOut, 1);
    EXPECT_FALSE(right.linkID);  // the sound beneath was not cut
    EXPECT_EQ(t.p.clips[2].id, sound);
    EXPECT_EQ(t.get(sound).duration, 10);
    EXPECT_EQ(t.p.clips[3].id, after);
}

// Linked clips are both cut by the span 3–5. The left pieces keep the old link and the right
// pieces share a fresh one, so the halves form two separate groups.
TEST(ResolveOverlaps, RightPiecesOfOneGroupAreLinkedAgain) {
    Timeline t;
    const Uuid v = t.video(t.v1, 0, 10);
    const Uuid a = t.audio(t.a1, 0, 10);
    t.link({v, a});
    const Uuid oldLink = *t.get(v).linkID;
    const Uuid pv = t.video(t.v1, 3, 2);
    const Uuid pa = t.audio(t.a1, 3, 2);
    t.link({pv, pa});
    t.p.resolveOverlaps({pv, pa});

    ASSERT_EQ(t.p.clips.size(), 6u);
    const Clip rightV = t.p.clips[1];
    const Clip rightA = t.p.clips[3];
    EXPECT_EQ(t.p.clips[2].id, a);
    ASSERT_TRUE(rightV.linkID);
    EXPECT_EQ(rightV.linkID, rightA.linkID);
    EXPECT_NE(*rightV.linkID, oldLink);
    EXPECT_EQ(t.get(v).linkID, oldLink);
    EXPECT_EQ(t.get(a).linkID, oldLink);

    // Pieces cut by different spans stay apart.
    Timeline d;
    const Uuid v2 = d.video(d.v1, 0, 10);
    const Uuid a2 = d.audio(d.a1, 0, 10);
    d.link({v2, a2});
    const Uuid k1 = d.video(d.v1, 3, 2);
    const Uuid k2 = d.audio(d.a1, 3, 2.5);
    d.p.resolveOverlaps({k1, k2});
    EXPECT_FALSE(d.p.clips[1].linkID);
    EXPECT_FALSE(d.p.clips[3].linkID);
}

TEST(ResolveOverlaps, KeptClipsAreNeverChangedAndLocksDoNotProtect) {
    Timeline t;
    // k1 (0–5) and k2 (3–8) overlap each other, but both are kept, so neither is cut.
    const Uuid k1 = t.video(t.v1, 0, 5);
    const Uuid k2 = t.video(t.v1, 3, 5);
    const Uuid under = t.audio(t.a1, 1, 3);
    const Uuid k3 = t.audio(t.a1, 2, 1);
    t.lock(t.a1);
    const Project before = t.p;
    t.p.resolveOverlaps({k1, k2, k3});
    EXPECT_EQ(t.get(k1), *before.clip(k1));
    EXPECT_EQ(t.get(k2), *before.clip(k2));
    EXPECT_EQ(t.get(under).end(), 2);  // split around k3 despite the lock
    EXPECT_EQ(t.p.clips.size(), 5u);
    EXPECT_EQ(t.p.clips[3].start, 3);
}

// Cutting 0–20 at 2–4 leaves a right piece 4–20, which the clip at 10–12 must cut again; working
// from the original clips alone would miss it.
TEST(ResolveOverlaps, ALaterKeptClipCutsAnEarlierRightPiece) {
    Timeline t;
    const Uuid c = t.video(t.v1, 0, 20);
    const Uuid k1 = t.video(t.v1, 2, 2);
    const Uuid k2 = t.video(t.v1, 10, 2);
    t.p.resolveOverlaps({k1, k2});
    std::vector<std::pair<double, double>> pieces;
    for (const Clip& clip : t.p.clips) pieces.emplace_back(clip.start, clip.end());
    // Each right piece follows the piece it was cut from.
    const std::vector<std::pair<double, double>> expected{{0, 2}, {4, 10}, {12, 20}, {2, 4}, {10, 12}};
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(t.p.clips[0].id, c);
}

// ---- free places ---------------------------------------------------------------------

TEST(FreePlaces, FirstFreeVideoSpot) {
    // A spot is asked for by wanted start and length. V1 is taken up to 10 and V2 is empty, so V2
    // wins with the wanted start 2.
    Timeline t;
    t.video(t.v1, 0, 10);
    EXPECT_EQ(t.p.firstFreeVideoSpot(2, 3), (Project::VideoSpot{t.v2, 2}));
    t.video(t.v2, 1, 3);
    // V1 offers 10, V2 offers 4 (the first end after which 3 s are free).
    EXPECT_EQ(t.p.firstFreeVideoSpot(2, 3), (Project::VideoSpot{t.v2, 4}));
    // V2 is now free at 4–6, too short for 3 s, so its next offer is 10, the same as V1's.
    t.video(t.v2, 6, 4);
    EXPECT_EQ(t.p.firstFreeVideoSpot(2, 3), (Project::VideoSpot{t.v1, 10}));  // both offer 10: V1 wins

    Timeline e;
    EXPECT_EQ(e.p.firstFreeVideoSpot(5, 1), (Project::VideoSpot{e.v1, 5}));
    e.lock(e.v1);
    e.lock(e.v2);
    EXPECT_FALSE(e.p.firstFreeVideoSpot(5, 1));
}

// A1 is taken at 0–5, so 2–3 goes to A2. Once A2 is locked the same request finds nothing: unlike
// the overwrite rule, this search heeds locks.
TEST(FreePlaces, FreeTrack) {
    Timeline t;
    t.audio(t.a1, 0, 5);
    EXPECT_EQ(t.p.freeTrack(TrackKind::audio, 2, 1), t.a2);
    EXPECT_EQ(t.p.freeTrack(TrackKind::audio, 5, 1), t.a1);  // touching is free
    EXPECT_EQ(t.p.freeTrack(TrackKind::video, 2, 1), t.v1);
    t.lock(t.a2);
    EXPECT_FALSE(t.p.freeTrack(TrackKind::audio, 2, 1));
}

// ---- fitting clips to media ---------------------------------------------------------

TEST(FitClips, TrimsOrDeletesClipsPastTheirMedia) {
    Timeline t;
    // Begins 0.0005 s before the end of the 10 s media, too little to keep, so it is deleted
    // rather than trimmed.
    const Uuid late = t.video(t.v1, 0, 2, 9.9995);
    const Uuid trimmed = t.video(t.v1, 5, 4, 8, 2);
    const Uuid barely = t.video(t.v2, 0, 2, 8.00005);  // overruns by 5e-5 s
    const Uuid ramped = t.video(t.v2, 5, 8, 0);
    t.mut(ramped).ramp = SpeedRamp{0, 1, 3, 4, 0.5, 2};
    const Uuid image = t.add(t.v1, 20, 30, ClipKind::image);
    const Uuid freeze = t.video(t.v1, 60, 30, 2);
    t.mut(freeze).freeze = true;
    const Uuid media = t.media(10, {late, trimmed, barely, ramped, image, freeze});
    const Uuid missing = t.video(t.a2, 0, 50);
    t.mut(missing).assetID = Uuid::random();
    t.p.fitClips({media, *t.get(missing).assetID});

    EXPECT_FALSE(t.has(late));
    // Source 8 at speed 2 reaches 10 after 1 s.
    EXPECT_NEAR(t.get(trimmed).duration, 1, 1e-9);
    EXPECT_LT(t.get(trimmed).end(), 6);
    EXPECT_EQ(t.get(barely).duration, 2);
    const Clip r = t.get(ramped);
    // A ramped clip has no single speed to divide by, so the ramp itself is asked where the
    // trimmed clip ends in the source.
    EXPECT_NEAR(r.ramp->source(0, r.duration, 1), 10, 1e-6);
    EXPECT_EQ(t.get(image).duration, 30);
    EXPECT_EQ(t.get(freeze).duration, 30);
    EXPECT_EQ(t.get(missing).duration, 50);
    // Media of length 0 leaves its clips alone.
    Timeline z;
    const Uuid c = z.video(z.v1, 0, 5, 3);
    const Uuid still = z.media(0, {c});
    z.p.fitClips({still});
    EXPECT_EQ(z.get(c).duration, 5);
}

// ---- cropping ------------------------------------------------------------------------

TEST(Cropped, KeepsTheRangeFromTimeZero) {
    Timeline t;
    const Uuid c = t.video(t.v1, 0, 10, 1);
    t.video(t.v2, 8, 1);  // after the range
    t.p.markers = CowVector<Marker>{Marker{.time = 1, .name = "out"}, Marker{.time = 2, .name = "a"},
                                    Marker{.time = 5, .name = "b"}};
    t.p.inPoint = 1;
    t.p.outPoint = 9;
    const Project before = t.p;
    // The clip at 0–10 reads from 1, so the range 2–5 leaves 3 s that start at 0 and read from 1 +
    // 2 = 3.
    const Project crop = t.p.cropped({2, 5});
    EXPECT_EQ(t.p, before);
    ASSERT_EQ(crop.clips.size(), 1u);
    const Clip middle = crop.clips[0];
    EXPECT_EQ(middle.start, 0);
    EXPECT_EQ(middle.duration, 3);
    EXPECT_EQ(middle.sourceStart, 3);
    EXPECT_NE(middle.id, c);
    EXPECT_FALSE(crop.inPoint);
    EXPECT_FALSE(crop.outPoint);
    // Markers at 2 and 5 both survive, at 0 and 3, so the range includes both its ends; the one at
    // 1 is dropped.
    ASSERT_EQ(crop.markers->size(), 2u);
    EXPECT_EQ((*crop.markers)[0].time, 0);
    EXPECT_EQ((*crop.markers)[1].time, 3);
    EXPECT_EQ(crop.videoTracks, before.videoTracks);

    Timeline none;
    // An unset marker list stays unset, while a list whose markers lie outside the range becomes
    // an empty list.
    EXPECT_FALSE(none.p.cropped({0, 1}).markers);
    none.p.markers = CowVector<Marker>{Marker{.time = 7, .name = "x"}};
    EXPECT_TRUE(none.p.cropped({0, 1}).markers->empty());
}

}  // namespace
}  // namespace qf
