/*
 * Checks how a project's tracks respond to being added, removed, looked up, updated through a
 * callback, or created for clips on placeholder track ids. Each test starts from its own default
 * project, which has two video and two audio tracks, so index 2 is the first track a test adds.
 * Where an edit must change nothing, the whole project is compared with a copy taken just before.
 * Later steps in a test build on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "model/project.h"

namespace qf {
namespace {

Clip clipOn(const Uuid& track, ClipKind kind, double start, std::optional<Uuid> link = std::nullopt) {
    Clip c{.trackID = track, .kind = kind, .start = start, .duration = 1};
    c.linkID = link;
    return c;
}

TEST(TrackOperations, AddAppendsAFreshTrackOfTheKind) {
    Project p;
    const Uuid a = p.addTrack(TrackKind::video);
    const Uuid b = p.addTrack(TrackKind::video);
    const Uuid c = p.addTrack(TrackKind::audio);
    // The counts are the two default tracks of each kind plus the added ones: 2 + 2 video and 2 +
    // 1 audio.
    ASSERT_EQ(p.videoTracks.size(), 4u);
    ASSERT_EQ(p.audioTracks.size(), 3u);
    EXPECT_EQ(p.videoTracks[2].id, a);
    EXPECT_EQ(p.videoTracks[3].id, b);
    EXPECT_EQ(p.audioTracks[2].id, c);
    EXPECT_NE(a, b);
    for (const Track& t : {p.videoTracks[3], p.audioTracks[2]}) {
        EXPECT_FALSE(t.hidden || t.muted || t.solo || t.locked);
        EXPECT_EQ(t.gainDB, 0);
        EXPECT_EQ(t.duckDB, -12);
        EXPECT_FALSE(t.duckUnder);
    }
    EXPECT_EQ(p.videoTracks[3].kind, TrackKind::video);
    EXPECT_EQ(p.audioTracks[2].kind, TrackKind::audio);
}

TEST(TrackOperations, RemoveTakesTheTrackAndItsClipsButNeverTheLastOfAKind) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    const Uuid a1 = p.audioTracks[0].id;
    const Uuid a2 = p.audioTracks[1].id;
    const Uuid link = Uuid::random();
    // Entries 1 and 3 sit on a1 and go with it; entries 0 and 2 survive and close up to indexes 0
    // and 1. Entry 0 is linked to a removed clip, so it shows that a removal does not spread along
    // links.
    p.clips = std::vector<Clip>{clipOn(v1, ClipKind::video, 0, link), clipOn(a1, ClipKind::audio, 0, link),
               clipOn(a2, ClipKind::audio, 3), clipOn(a1, ClipKind::audio, 5)};
    const Clip video = p.clips[0];
    const Clip other = p.clips[2];

    p.removeTrack(a1);
    ASSERT_EQ(p.audioTracks.size(), 1u);
    EXPECT_EQ(p.audioTracks[0].id, a2);
    ASSERT_EQ(p.clips.size(), 2u);
    EXPECT_EQ(p.clips[0], video);  // the linked picture stays, still linked
    EXPECT_EQ(p.clips[1], other);

    // The only audio track left: refused, its clips stay.
    const Project before = p;
    p.removeTrack(a2);
    EXPECT_EQ(p, before);

    // Unknown ids change nothing.
    p.removeTrack(Uuid::random());
    EXPECT_EQ(p, before);

    // Down to one video track, then that one stays too.
    p.removeTrack(p.videoTracks[1].id);
    ASSERT_EQ(p.videoTracks.size(), 1u);
    const Project single = p;
    p.removeTrack(v1);
    EXPECT_EQ(p, single);
}

TEST(TrackOperations, LookupsSearchVideoFirstAndIndexWithinOneKind) {
    Project p;
    const Uuid v2 = p.videoTracks[1].id;
    const Uuid a1 = p.audioTracks[0].id;
    EXPECT_EQ(p.track(v2)->id, v2);
    EXPECT_EQ(p.track(a1)->kind, TrackKind::audio);
    EXPECT_FALSE(p.track(Uuid::random()));
    EXPECT_EQ(p.trackIndex(v2, TrackKind::video), 1);
    EXPECT_EQ(p.trackIndex(a1, TrackKind::audio), 0);
    // An index counts within the requested kind, so a video track asked for as audio has none.
    EXPECT_EQ(p.trackIndex(v2, TrackKind::audio), std::nullopt);
}

TEST(TrackOperations, UpdateChangesTheTrackInPlace) {
    Project p;
    const Uuid a2 = p.audioTracks[1].id;
    p.updateTrack(a2, [](Track& t) {
        t.muted = true;
        t.gainDB = -6;
    });
    EXPECT_TRUE(p.audioTracks[1].muted);
    EXPECT_EQ(p.audioTracks[1].gainDB, -6);
    EXPECT_FALSE(p.audioTracks[0].muted);

    const Project before = p;
    // The callback would lock any track it was given, so equality shows that it reached none.
    p.updateTrack(Uuid::random(), [](Track& t) { t.locked = true; });
    EXPECT_EQ(p, before);
}

TEST(TrackOperations, DuckingUnderItselfOrInACycleIsRefused) {
    Project p;
    const Uuid a1 = p.audioTracks[0].id;
    const Uuid a2 = p.audioTracks[1].id;
    const Uuid a3 = p.addTrack(TrackKind::audio);

    // Under itself: the target is refused, the rest of the change stands.
    p.updateTrack(a1, [&](Track& t) {
        t.duckUnder = a1;
        t.duckDB = -20;
    });
    EXPECT_FALSE(p.audioTracks[0].duckUnder);
    EXPECT_EQ(p.audioTracks[0].duckDB, -20);

    // A chain is fine…
    p.updateTrack(a1, [&](Track& t) { t.duckUnder = a2; });
    p.updateTrack(a2, [&](Track& t) { t.duckUnder = a3; });
    EXPECT_EQ(p.audioTracks[0].duckUnder, a2);
    EXPECT_EQ(p.audioTracks[1].duckUnder, a3);
    // …closing it into a loop is not.
    p.updateTrack(a3, [&](Track& t) { t.duckUnder = a1; });
    // With a1 → a2 → a3 in place, a3 → a1 would lead back to a3. Here a3 had no target before, so
    // it ends with none.
    EXPECT_FALSE(p.audioTracks[2].duckUnder);

    // A track that already ducks keeps its target when an unrelated switch changes.
    p.updateTrack(a1, [](Track& t) { t.solo = true; });
    EXPECT_EQ(p.audioTracks[0].duckUnder, a2);
    EXPECT_TRUE(p.audioTracks[0].solo);

    // Clearing and naming a track that does not exist are both allowed.
    const Uuid missing = Uuid::random();
    p.updateTrack(a3, [&](Track& t) { t.duckUnder = missing; });
    // An id with no track behind it ends the chain, so it cannot close a loop and is stored as
    // given.
    EXPECT_EQ(p.audioTracks[2].duckUnder, missing);
    p.updateTrack(a1, [](Track& t) { t.duckUnder.reset(); });
    EXPECT_FALSE(p.audioTracks[0].duckUnder);
}

TEST(TrackOperations, DuckingChainsReadFromAFileDoNotHangTheCheck) {
    Project p;
    const Uuid a1 = p.audioTracks[0].id;
    const Uuid a2 = p.audioTracks[1].id;
    const Uuid a3 = p.addTrack(TrackKind::audio);
    // As written in a file: a2 and a3 duck under each other.
    p.audioTracks.at(1).duckUnder = a3;
    // Both targets are written straight into the list, because updateTrack would refuse the one
    // that closes the loop.
    p.audioTracks.at(2).duckUnder = a2;
    p.updateTrack(a1, [&](Track& t) { t.duckUnder = a2; });
    // Following the targets from a1 gives a2, a3, a2 and so on, never reaching a1 or an end, so a
    // check that waited for either would not return. a1 is not part of that loop, so its target is
    // kept.
    EXPECT_EQ(p.audioTracks[0].duckUnder, a2);
}

TEST(TrackOperations, MaterializeTokensMakesOneTrackPerPlaceholderKind) {
    Project p;
    const Uuid v1 = p.videoTracks[0].id;
    // Entries 0, 3 and 4 wait for a new video track and entry 2 for an audio one. The three share
    // a single new track although their clip kinds differ, so each track list grows from 2 to 3.
    p.clips = std::vector<Clip>{clipOn(TrackToken::newVideo, ClipKind::video, 0), clipOn(v1, ClipKind::video, 0),
               clipOn(TrackToken::newAudio, ClipKind::audio, 0), clipOn(TrackToken::newVideo, ClipKind::text, 2),
               clipOn(TrackToken::newVideo, ClipKind::image, 4)};
    const Clip untouched = p.clips[1];
    p.materializeTokens();

    ASSERT_EQ(p.videoTracks.size(), 3u);
    ASSERT_EQ(p.audioTracks.size(), 3u);
    const Uuid newVideo = p.videoTracks[2].id;
    const Uuid newAudio = p.audioTracks[2].id;
    EXPECT_EQ(p.clips[0].trackID, newVideo);
    EXPECT_EQ(p.clips[3].trackID, newVideo);
    EXPECT_EQ(p.clips[4].trackID, newVideo);
    EXPECT_EQ(p.clips[2].trackID, newAudio);
    EXPECT_EQ(p.clips[1], untouched);

    // Without placeholders nothing changes, and the clip list stays shared.
    const Project before = p;
    p.materializeTokens();
    EXPECT_EQ(p, before);
    // Equality would also hold for a fresh copy of the list; this check shows that none was made.
    EXPECT_TRUE(p.clips.sharesStorageWith(before.clips));
}

}  // namespace
}  // namespace qf
