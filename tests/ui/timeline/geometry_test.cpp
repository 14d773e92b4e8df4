// The timeline's arithmetic on plain numbers: time ↔ x at several zooms,
// clip rectangles, row layout, lanes, fade handles and snapping.

#include <gtest/gtest.h>

#include "model/project.h"
#include "ui/timeline/timeline_geometry.h"

namespace qf::timeline {
namespace {

// A project with the given numbers of video and audio tracks and no clips.
Project tracks(int video, int audio, bool captions = false) {
    Project p;
    std::vector<Track> v, a;
    for (int i = 0; i < video; ++i) v.push_back(Track(TrackKind::video));
    for (int i = 0; i < audio; ++i) a.push_back(Track(TrackKind::audio));
    p.videoTracks = v;
    p.audioTracks = a;
    if (captions) p.captions = CaptionTrack{};
    return p;
}

TEST(TimelineGeometry, TimeAndXAreInversesAtEveryZoom) {
    struct Case {
        double pps, scrollX, t, x;
    };
    // The default zoom, the lowest and highest zooms, and a view scrolled past the start.
    const Case cases[] = {{80, 40, 2.0, 120}, {80, 0, 0, 0},        {0.05, 0, 100, 5},
                          {2400, 1200, 1, 1200}, {10, 30, 1, -20}, {333.3, 12.5, 7.25, 7.25 * 333.3 - 12.5}};
    for (const Case& c : cases) {
        const ViewGeometry v{c.pps, c.scrollX, 0};
        EXPECT_DOUBLE_EQ(v.x(c.t), c.x) << c.pps;
        EXPECT_NEAR(v.time(c.x), c.t, 1e-12) << c.pps;
    }
}

TEST(TimelineRowLayout, RowsDividerAndZonesFollowTheWorkedExample) {
    Project p = tracks(2, 1);  // V0 (index 0), V1, A0
    const TimelineLayout l(p, 62);
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[0].track.id, p.videoTracks[1].id);
    EXPECT_DOUBLE_EQ(l.rows[0].y, 26);
    EXPECT_EQ(l.rows[1].track.id, p.videoTracks[0].id);
    EXPECT_EQ(l.rows[1].index, 0);
    EXPECT_DOUBLE_EQ(l.rows[1].y, 89);
    EXPECT_DOUBLE_EQ(l.dividerY, 152);
    EXPECT_DOUBLE_EQ(l.rows[2].y, 161);
    EXPECT_DOUBLE_EQ(l.audioZoneY, 224);
    EXPECT_DOUBLE_EQ(l.contentHeight, 250);
    EXPECT_FALSE(l.captionY);
    EXPECT_EQ(l.band(TrackToken::newVideo), (std::pair{2.0, 22.0}));
    EXPECT_EQ(l.band(TrackToken::newAudio), (std::pair{226.0, 22.0}));
    EXPECT_FALSE(l.band(Uuid::random()));

    // A caption track, hidden or not, moves everything down by 31.
    p.captions = CaptionTrack{};
    p.captions->hidden = true;
    const TimelineLayout c(p, 62);
    EXPECT_EQ(c.captionY, 0.0);
    EXPECT_DOUBLE_EQ(c.rows[0].y, 57);
    EXPECT_DOUBLE_EQ(c.contentHeight, 281);
}

TEST(TimelineRowLayout, HeightsHoldTheInvariantForAnyTrackCount) {
    struct Case {
        int video, audio;
        bool captions;
        double rowHeight;
    };
    const Case cases[] = {{0, 0, false, 62}, {0, 0, true, 62}, {1, 1, false, 30}, {4, 3, true, 110}, {2, 0, false, 45}};
    for (const Case& k : cases) {
        const TimelineLayout l(tracks(k.video, k.audio, k.captions), k.rowHeight);
        const double c = k.captions ? 31 : 0;
        EXPECT_DOUBLE_EQ(l.contentHeight, c + 61 + (k.rowHeight + 1) * (k.video + k.audio));
        EXPECT_DOUBLE_EQ(l.dividerY + 4.5, c + 26 + (k.rowHeight + 1) * k.video + 4.5);
        EXPECT_DOUBLE_EQ(l.videoZoneY, c);
        // The drop bands sit 2 points inside their zones.
        EXPECT_DOUBLE_EQ(l.band(TrackToken::newAudio)->first, l.audioZoneY + 2);
    }
}

TEST(TimelineGeometry, ClipRectanglesUseTheTrackBand) {
    Project p = tracks(1, 1);
    const TimelineLayout l(p, 62);
    const ViewGeometry v{80, 40, 10};
    const Clip c{.trackID = p.videoTracks[0].id, .start = 1, .duration = 2};
    EXPECT_EQ(clipRect(c, l, v), QRectF(40, 26 + 26 - 10, 160, 62));
    // A very short clip is still a point wide.
    const Clip tiny{.trackID = p.videoTracks[0].id, .start = 0, .duration = 0.001};
    EXPECT_DOUBLE_EQ(clipRect(tiny, l, v)->width(), 1);
    // A placeholder track draws in its drop band; an unknown track nowhere.
    const Clip ghost{.trackID = TrackToken::newAudio, .kind = ClipKind::audio, .start = 0, .duration = 1};
    EXPECT_EQ(clipRect(ghost, l, v)->top(), l.audioZoneY + 2 + 26 - 10);
    EXPECT_DOUBLE_EQ(clipRect(ghost, l, v)->height(), 22);
    const Clip lost{.trackID = Uuid::random(), .start = 0, .duration = 1};
    EXPECT_FALSE(clipRect(lost, l, v));
}

TEST(TimelineGeometry, LanesAtEveryHeight) {
    Project p = tracks(2, 1, true);  // rows at 57 and 120, divider 183…192, audio 192, zone 255
    const TimelineLayout l(p, 62);
    const ViewGeometry v{80, 0, 0};
    const auto kind = [&](double y) { return laneAt(y, l, v).kind; };
    EXPECT_EQ(kind(5), Lane::Kind::newVideo);         // the ruler
    EXPECT_EQ(kind(26 + 10), Lane::Kind::newVideo);   // the caption lane
    EXPECT_EQ(kind(26 + 56.9), Lane::Kind::newVideo); // just above the top row
    const Lane top = laneAt(26 + 57, l, v);
    EXPECT_EQ(top.kind, Lane::Kind::track);
    EXPECT_EQ(top.track->id, p.videoTracks[1].id);
    EXPECT_EQ(top.index, 1);
    // The last point of a row's 1-point gap is still that row.
    EXPECT_EQ(laneAt(26 + 57 + 62.9, l, v).track->id, p.videoTracks[1].id);
    EXPECT_EQ(laneAt(26 + 120, l, v).track->id, p.videoTracks[0].id);
    EXPECT_EQ(kind(26 + 185), Lane::Kind::none);      // the divider
    EXPECT_EQ(laneAt(26 + 192, l, v).track->id, p.audioTracks[0].id);
    EXPECT_EQ(kind(26 + 255), Lane::Kind::newAudio);
    // Scrolling moves the content under a fixed height.
    EXPECT_EQ(laneAt(26 + 57, l, ViewGeometry{80, 0, 63}).track->id, p.videoTracks[0].id);
}

TEST(TimelineGeometry, FadeHandlesStaySixPointsInside) {
    const QRectF r(100, 0, 200, 60);
    struct Case {
        double fadeIn, fadeOut, pps;
        double inX, outX;
    };
    const Case cases[] = {{1, 0.5, 80, 180, 260}, {0, 0, 80, 106, 294}, {10, 10, 80, 294, 106}, {0.01, 0.01, 80, 106, 294}};
    for (const Case& c : cases) {
        const Clip clip{.start = 0, .duration = 5, .fadeIn = c.fadeIn, .fadeOut = c.fadeOut};
        EXPECT_DOUBLE_EQ(fadeHandleX(clip, r, true, c.pps), c.inX);
        EXPECT_DOUBLE_EQ(fadeHandleX(clip, r, false, c.pps), c.outX);
    }
    // On a rectangle narrower than 12 the upper bound wins.
    const Clip clip{.start = 0, .duration = 5, .fadeIn = 1};
    EXPECT_DOUBLE_EQ(fadeHandleX(clip, QRectF(0, 0, 8, 10), true, 80), 2);
}

TEST(TimelineSnapping, NearestPairWithinTheThreshold) {
    // 6 points at 80 pps is 0.075 s.
    EXPECT_FALSE(snap({1.0}, {1.1}, 6, 80));
    auto s = snap({1.0}, {1.07}, 6, 80);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->delta, 0.07, 1e-12);
    EXPECT_DOUBLE_EQ(s->target, 1.07);
    // Two targets equally far: the first met wins.
    s = snap({1.0}, {1.05, 0.95}, 6, 80);
    EXPECT_DOUBLE_EQ(s->target, 1.05);
    // Two edges equally far from targets: the earlier edge wins.
    s = snap({1.0, 3.0}, {3.05, 0.95}, 6, 80);
    EXPECT_DOUBLE_EQ(s->target, 3.05);
    EXPECT_NEAR(s->delta, 0.05, 1e-12);
    // A strictly nearer later pair replaces the first.
    s = snap({1.0, 3.0}, {1.06, 3.01}, 6, 80);
    EXPECT_DOUBLE_EQ(s->target, 3.01);
    // The threshold follows the zoom: 8 points at 2400 pps.
    EXPECT_FALSE(snap({1.0}, {1.004}, 8, 2400));
    EXPECT_TRUE(snap({1.0}, {1.003}, 8, 2400));
    EXPECT_FALSE(snap({}, {1.0}, 8, 80));
}

TEST(TimelineSnapping, CommandInvertsTheSetting) {
    EXPECT_TRUE(snapActive(true, false));
    EXPECT_FALSE(snapActive(true, true));
    EXPECT_TRUE(snapActive(false, true));
    EXPECT_FALSE(snapActive(false, false));
}

}  // namespace
}  // namespace qf::timeline
