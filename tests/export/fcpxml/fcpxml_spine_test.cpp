/*
 * Checks what the exporter writes inside the spine: clips and gaps of the first video track end to
 * end, with transitions between them and other tracks' clips and markers nested inside. Tests add
 * clips in seconds and compare the result with times written as reduced fractions on the frame
 * grid. A nested item's time is counted in its parent's own source time, so the parent's start
 * matters as much as its offset.
 */
#include <gtest/gtest.h>

#include "fcpxml_fixture.h"

namespace qf {
namespace {

using test::FcpxmlProject;
using test::joined;
using test::spineLines;

// Assets without sound, so clips are plain asset-clip lines.
struct FcpxmlSpine : ::testing::Test {
    // Must stay the first member: cam and snd are built by calling fx.addAsset, and members are
    // initialised in the order they are declared.
    FcpxmlProject fx{30};
    MediaAsset cam = fx.addAsset("cam.mov", MediaKind::video, false);
    MediaAsset snd = fx.addAsset("snd.wav", MediaKind::audio);
    // Writes the project afresh on each call, so clips added after a call appear only in the next
    // one.
    std::string spine() const { return joined(spineLines(fx.xml())); }
};

TEST_F(FcpxmlSpine, GapsFillTheStorylineAndOverlapsStartWhereThePreviousEnds) {
    fx.video(cam, 1, 2, 3, 1).transitionIn = Transition{.duration = 1};  // after a gap: no transition
    // Starts at frame 140 and ends at frame 230, but the clip before it ends at frame 150. It is
    // written from 5 s with the remaining 80 frames, 8/3s.
    fx.video(cam, 1, 5 - 10.0 / 30, 3, 20);                              // overlaps by 10 frames
    // 0.01 s is 0.3 of a frame and would round to nothing, so the clip is given one frame, number
    // 300.
    fx.video(cam, 1, 10, 0.01);                                          // shorter than half a frame
    // 10.01 s also rounds to frame 300, which is taken. The clip moves to frame 301 but still ends
    // at frame 330, which leaves 29 frames.
    fx.video(cam, 1, 10.01, 1);                                          // right after it: one frame shorter
    fx.add(Clip{.trackID = fx.v(1), .kind = ClipKind::solid, .start = 12, .duration = 1, .color = RGBA{1, 0, 0, 1}}).transitionIn =
        Transition{.duration = 0};
    EXPECT_EQ(spine(),
              "                        <gap name=\"Gap\" offset=\"0s\" duration=\"2s\" start=\"0s\"/>\n"
              "                        <asset-clip ref=\"r2\" offset=\"2s\" name=\"cam.mov\" duration=\"3s\" start=\"1s\" format=\"r1\"/>\n"
              "                        <asset-clip ref=\"r2\" offset=\"5s\" name=\"cam.mov\" duration=\"8/3s\" start=\"20s\" format=\"r1\"/>\n"
              "                        <gap name=\"Gap\" offset=\"23/3s\" duration=\"7/3s\" start=\"0s\"/>\n"
              "                        <asset-clip ref=\"r2\" offset=\"10s\" name=\"cam.mov\" duration=\"1/30s\" start=\"0s\" format=\"r1\"/>\n"
              "                        <asset-clip ref=\"r2\" offset=\"301/30s\" name=\"cam.mov\" duration=\"29/30s\" start=\"0s\" format=\"r1\"/>\n"
              "                        <gap name=\"Gap\" offset=\"11s\" duration=\"1s\" start=\"0s\"/>\n"
              "                        <video ref=\"r4\" offset=\"12s\" name=\"Solid\" duration=\"1s\" start=\"0s\">\n"
              "                            <param name=\"Color\" key=\"9999/999166631/999166633/5/999166635\" value=\"1 0 0 1\"/>\n"
              "                        </video>\n");
}

TEST_F(FcpxmlSpine, TransitionsAreCenteredOnTheCutAndNeverBeforeZero) {
    fx.video(cam, 1, 0, 5);
    fx.video(cam, 1, 5, 2).transitionIn = Transition{.duration = 1};
    // The length of 0 is raised to one frame. Half of it before the cut gives 7 - 1/60 = 419/60 s,
    // so a transition's offset may fall between two frames, unlike a clip's.
    fx.video(cam, 1, 7, 1).transitionIn = Transition{.duration = 0};  // one frame, half a frame before the cut
    const std::string s = spine();
    // The transition stands just before the clip it leads into and takes no room in the storyline:
    // the next clip still starts at the cut, 5 s.
    EXPECT_NE(s.find("                        <transition name=\"Cross Dissolve\" offset=\"9/2s\" duration=\"1s\">\n"
                     "                            <filter-video ref=\"r3\" name=\"Cross Dissolve\"/>\n"
                     "                        </transition>\n"
                     "                        <asset-clip ref=\"r2\" offset=\"5s\""),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("<transition name=\"Cross Dissolve\" offset=\"419/60s\" duration=\"1/30s\">"), std::string::npos) << s;

    FcpxmlProject early(30);
    const auto a = early.addAsset("a.mov", MediaKind::video, false);
    early.video(a, 1, 0, 10.0 / 30);
    // The cut is at 1/3 s, so a centred transition would start at -1/6 s. The offset is held at 0
    // and the length stays 1 s.
    early.video(a, 1, 10.0 / 30, 2).transitionIn = Transition{.duration = 1};
    EXPECT_NE(early.xml().find("<transition name=\"Cross Dissolve\" offset=\"0s\" duration=\"1s\">"), std::string::npos);
}

TEST_F(FcpxmlSpine, ConnectedClipsHangOffTheSegmentUnderThemOnLanes) {
    fx.video(cam, 1, 1, 5, 10);        // primary from 1 s to 6 s, source from 10 s
    fx.video(cam, 2, 3, 2);            // V2 from 3 s: inside it at 10 + 2 = 12 s
    // The clip on A2 gets lane -2 and the one on A1 lane -1. Clips that start on the same frame
    // are written in rising lane order, so sound comes before pictures.
    fx.sound(snd, 2, 3, 1);            // A2 at the same frame: written first
    fx.sound(snd, 1, 3, 1);            // A1 after A2
    fx.video(cam, 2, 6, 1);            // exactly at the end: the next segment (a gap)
    fx.p.videoTracks.push_back(Track(TrackKind::video));
    // V1 is the storyline, so V3 gets lane 2. The clip hangs off the gap it starts in, although it
    // runs half a second past that gap's end.
    fx.add(Clip{.trackID = fx.p.videoTracks.back().id, .kind = ClipKind::video, .assetID = cam.id, .start = 0.5, .duration = 1});
    // The track id matches no track in the project. The clip is still written, on lane -1, and its
    // end at 8 s sets the length of the last gap.
    fx.add(Clip{.trackID = Uuid::random(), .kind = ClipKind::audio, .assetID = snd.id, .start = 7, .duration = 1});
    // The marker at -1 s moves to 0. The one at 99 s goes on the last segment, which starts at 6
    // s, and is written at 93 s without making the gap longer. The one at 2 s lands in the clip's
    // source time, 10 + 1 = 11 s.
    fx.p.markers = CowVector<Marker>{Marker{.time = 7, .name = "Rock & Roll"}, Marker{.time = 2}, Marker{.time = -1},
                                     Marker{.time = 99}};
    EXPECT_EQ(spine(),
              "                        <gap name=\"Gap\" offset=\"0s\" duration=\"1s\" start=\"0s\">\n"
              "                            <asset-clip ref=\"r2\" lane=\"2\" offset=\"1/2s\" name=\"cam.mov\" duration=\"1s\" start=\"0s\" format=\"r1\"/>\n"
              "                            <marker start=\"0s\" duration=\"1/30s\" value=\"Marker\"/>\n"
              "                        </gap>\n"
              "                        <asset-clip ref=\"r2\" offset=\"1s\" name=\"cam.mov\" duration=\"5s\" start=\"10s\" format=\"r1\">\n"
              "                            <asset-clip ref=\"r3\" lane=\"-2\" offset=\"12s\" name=\"snd.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\"/>\n"
              "                            <asset-clip ref=\"r3\" lane=\"-1\" offset=\"12s\" name=\"snd.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\"/>\n"
              "                            <asset-clip ref=\"r2\" lane=\"1\" offset=\"12s\" name=\"cam.mov\" duration=\"2s\" start=\"0s\" format=\"r1\"/>\n"
              "                            <marker start=\"11s\" duration=\"1/30s\" value=\"Marker\"/>\n"
              "                        </asset-clip>\n"
              "                        <gap name=\"Gap\" offset=\"6s\" duration=\"2s\" start=\"0s\">\n"
              "                            <asset-clip ref=\"r2\" lane=\"1\" offset=\"0s\" name=\"cam.mov\" duration=\"1s\" start=\"0s\" format=\"r1\"/>\n"
              "                            <asset-clip ref=\"r3\" lane=\"-1\" offset=\"1s\" name=\"snd.wav\" duration=\"1s\" start=\"0s\" role=\"dialogue\"/>\n"
              "                            <marker start=\"1s\" duration=\"1/30s\" value=\"Rock &amp; Roll\"/>\n"
              "                            <marker start=\"93s\" duration=\"1/30s\" value=\"Marker\"/>\n"
              "                        </gap>\n");
}

TEST_F(FcpxmlSpine, WithoutAPrimaryStorylineEverythingHangsOffOneGap) {
    FcpxmlProject none(30);
    none.p.videoTracks = CowVector<Track>{};
    const auto a = none.addAsset("a.mov", MediaKind::video, false);
    // With no video tracks at all, a picture clip on an unknown track gets lane 1. The gap runs
    // from 0 to the clip's end at 3 s, so offsets inside it equal timeline times.
    none.add(Clip{.trackID = Uuid::random(), .kind = ClipKind::video, .assetID = a.id, .start = 1, .duration = 2});
    none.p.markers = CowVector<Marker>{Marker{.time = 2.5, .name = "m"}};
    EXPECT_EQ(joined(spineLines(none.xml())),
              "                        <gap name=\"Gap\" offset=\"0s\" duration=\"3s\" start=\"0s\">\n"
              "                            <asset-clip ref=\"r2\" lane=\"1\" offset=\"1s\" name=\"a.mov\" duration=\"2s\" start=\"0s\" format=\"r1\"/>\n"
              "                            <marker start=\"5/2s\" duration=\"1/30s\" value=\"m\"/>\n"
              "                        </gap>\n");

    // An empty first video track behaves the same; V2 gives lane 1.
    fx.video(cam, 2, 0, 2);
    EXPECT_EQ(spine(),
              "                        <gap name=\"Gap\" offset=\"0s\" duration=\"2s\" start=\"0s\">\n"
              "                            <asset-clip ref=\"r2\" lane=\"1\" offset=\"0s\" name=\"cam.mov\" duration=\"2s\" start=\"0s\" format=\"r1\"/>\n"
              "                        </gap>\n");
}

TEST_F(FcpxmlSpine, WholeRatesKeepWholeFrameTimes) {
    // 24 fps: 1 s is 24 frames of 1/24 s, written as whole seconds.
    FcpxmlProject at24(24);
    const auto a = at24.addAsset("a.mov", MediaKind::video, false, 1920, 1080, 24);
    at24.video(a, 1, 0, 2);
    at24.video(a, 1, 2, 1).transitionIn = Transition{.duration = 1};
    const std::string doc = at24.xml();
    EXPECT_NE(doc.find("frameDuration=\"1/24s\""), std::string::npos);
    // The cut is at 2 s and half of the one-second transition lies before it, which gives 3/2s.
    EXPECT_NE(doc.find("<transition name=\"Cross Dissolve\" offset=\"3/2s\" duration=\"1s\">"), std::string::npos) << doc;
    EXPECT_NE(doc.find("<asset-clip ref=\"r2\" offset=\"2s\" name=\"a.mov\" duration=\"1s\""), std::string::npos) << doc;

    // 23.976: frames of 1001/24000 s.
    FcpxmlProject film(23.976);
    const auto b = film.addAsset("b.mov", MediaKind::video, false, 1920, 1080, 23.976);
    film.video(b, 1, 0, 1);
    const std::string filmDoc = film.xml();
    EXPECT_NE(filmDoc.find("frameDuration=\"1001/24000s\""), std::string::npos) << filmDoc;
    // One second at 23.976 fps rounds to 24 frames, and 24 × 1001/24000 s is 1001/1000 s, so the
    // written clip is slightly longer than the second asked for.
    EXPECT_NE(filmDoc.find("<asset-clip ref=\"r2\" offset=\"0s\" name=\"b.mov\" duration=\"1001/1000s\""), std::string::npos)
        << filmDoc;
}

}  // namespace
}  // namespace qf
