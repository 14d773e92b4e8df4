// Timeline zoom, scroll and row height: the limits hold after every change.

#include <cmath>

#include "editor/timeline_layout.h"
#include "editor/timeline_view_state.h"
#include "editor_fixture.h"

namespace qf::test {
namespace {

class ViewTest : public EditorFixture {
protected:
    // A 20 s project in a 1500 × 360 view.
    EditorModel& model() {
        auto& m = makeModel();
        m.history().load(projectWithClips(10), std::nullopt, false);
        m.view().setViewWidth(1500);
        m.view().setViewHeight(360);
        // Zoom and scroll limits depend on the view's size and the project's length, so the clamp
        // comes after all three are set.
        m.view().clampView();
        return m;
    }
    // Checks every limit, then clamps once more and expects exactly the same numbers. Call it
    // after any change to the view; the second argument only labels failures.
    static void expectInvariants(EditorModel& m, const char* what) {
        const auto& v = m.view();
        EXPECT_GE(v.rowHeight(), 30) << what;
        EXPECT_LE(v.rowHeight(), 110) << what;
        // For a very short project the smallest zoom can exceed 2400. The ceiling wins then, so
        // the lower bound is the smaller of the two.
        EXPECT_GE(v.pps(), std::min(m.view().minPPS(), 2400.0) - 1e-12) << what;
        EXPECT_LE(v.pps(), 2400) << what;
        EXPECT_GE(v.scrollX(), 0) << what;
        EXPECT_LE(v.scrollX(), m.view().maxScrollX() + 1e-9) << what;
        EXPECT_GE(v.scrollY(), m.view().minScrollY() - 1e-9) << what;
        EXPECT_LE(v.scrollY(), m.view().maxScrollY() + 1e-9) << what;
        EXPECT_GT(m.view().rowWindow(), 0) << what;
        EXPECT_LE(m.view().rowWindow(), 1) << what;
        // The view may show at most 1.3 times the project plus 10 s, and never has to show less
        // than 30 s. For 20 s that is 36 s, so 1500 points need at least 41.67 points per second.
        EXPECT_LE(v.viewWidth() / v.pps(), std::max(m.project().duration() * 1.3 + 10, 30.0) + 1e-9) << what;
        // Compared without tolerance: clamping a clamped view must be a true no-op, or the view
        // would creep with each change.
        const double pps = v.pps(), x = v.scrollX(), y = v.scrollY(), h = v.rowHeight();
        m.view().clampView();
        EXPECT_EQ(v.pps(), pps) << what;
        EXPECT_EQ(v.scrollX(), x) << what;
        EXPECT_EQ(v.scrollY(), y) << what;
        EXPECT_EQ(v.rowHeight(), h) << what;
    }
};

TEST_F(ViewTest, SetViewHoldsEveryValueToItsLimits) {
    auto& m = model();
    m.view().setView(0.0001, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(m.view().pps(), m.view().minPPS());
    expectInvariants(m, "tiny zoom");

    // Zoom and scroll arrive together, and the scroll is limited by the range that belongs to the
    // new zoom, not the old one.
    m.view().setView(1e9, 1e9, std::nullopt, std::nullopt);
    EXPECT_EQ(m.view().pps(), 2400);
    EXPECT_DOUBLE_EQ(m.view().scrollX(), m.view().maxScrollX());
    expectInvariants(m, "huge zoom");

    m.view().setView(std::nullopt, -500.0, -500.0, std::nullopt);
    EXPECT_EQ(m.view().scrollX(), 0);
    EXPECT_DOUBLE_EQ(m.view().scrollY(), m.view().minScrollY());
    expectInvariants(m, "negative scroll");

    m.view().setView(std::nullopt, std::nullopt, 1e9, 9999.0);
    EXPECT_EQ(m.view().rowHeight(), 110);
    EXPECT_DOUBLE_EQ(m.view().scrollY(), m.view().maxScrollY());
    expectInvariants(m, "huge rows");

    m.view().setView(std::nullopt, std::nullopt, std::nullopt, 1.0);
    EXPECT_EQ(m.view().rowHeight(), 30);
    // A row window of 1 leaves no part of the rows to scroll to, so the view rests at the centred
    // position.
    if (m.view().rowWindow() == 1) {
        EXPECT_DOUBLE_EQ(m.view().scrollY(), m.view().centeredScrollY());
    }
    expectInvariants(m, "tiny rows");
}

TEST_F(ViewTest, TheMiddleOfTheScrollRangeCentresTheBoundary) {
    auto& m = model();
    // Both ends of the allowed row heights and a middle value, because the scroll range changes
    // with the height.
    for (double h : {30.0, 62.0, 110.0}) {
        m.view().setView(std::nullopt, std::nullopt, std::nullopt, h);
        EXPECT_NEAR((m.view().minScrollY() + m.view().maxScrollY()) / 2, m.view().centeredScrollY(), 1e-9) << h;
    }
}

TEST_F(ViewTest, ZoomKeepsThePlayheadInPlace) {
    auto& m = model();
    m.transport().seek(2);
    m.view().setView(100.0, 0.0, std::nullopt, std::nullopt);
    for (double factor : {0.5, 3.0, 0.2, 7.0, 0.01, 40.0}) {
        // The playhead's place on screen: its time in points less the scroll. At 100 points per
        // second and no scroll, 2 s lies at 200.
        const double before = m.transport().playhead() * m.view().pps() - m.view().scrollX();
        m.view().zoom(factor);
        const double after = m.transport().playhead() * m.view().pps() - m.view().scrollX();
        // At either end of the scroll range the playhead cannot be held. Halving the zoom from 100
        // would need a scroll of 2 * 50 - 200 = -100, which is clamped to 0, so such steps are not
        // compared.
        const bool held = m.view().scrollX() == 0 || std::abs(m.view().scrollX() - m.view().maxScrollX()) < 1e-9;
        if (!held) {
            EXPECT_NEAR(after, before, 0.5) << factor;
        }
        expectInvariants(m, "zoom");
    }
}

TEST_F(ViewTest, ZoomToTheSameValueChangesNothingButClearsTheFirstFit) {
    auto& m = model();
    m.view().needsInitialFit = true;
    const double x = m.view().scrollX();
    // A difference of 1e-10 counts as the same zoom, so the scroll is not recomputed, yet the call
    // still ends the wait for a first fit.
    m.view().setZoom(m.view().pps() + 1e-10);
    EXPECT_EQ(m.view().scrollX(), x);
    EXPECT_FALSE(m.view().needsInitialFit);
}

TEST_F(ViewTest, ZoomToFitShowsTheWholeProject) {
    auto& m = makeModel();
    m.history().load(projectWithClips(1, 0.5), std::nullopt, false);
    m.view().setViewWidth(1500);
    m.view().zoomToFit();  // shorter than 1 s counts as 1 s
    // The 1500 point view keeps 80 points free, and the remaining 1420 are spread over the 1 s
    // minimum. Using the real 0.5 s would give 2840, above the zoom limit.
    EXPECT_DOUBLE_EQ(m.view().pps(), 1420);
    EXPECT_EQ(m.view().scrollX(), 0);
}

TEST_F(ViewTest, FitRowsChoosesARowHeightForAllTracks) {
    auto& m = makeModel();
    m.view().setViewHeight(300);
    m.view().fitRows();
    // The result is rounded to a whole number, here upwards.
    EXPECT_EQ(m.view().rowHeight(), 55);  // (289 − 61 − 6) / 4 − 1 = 54.5
    // Without tracks there is no row count to divide by, and the height falls back to 62.
    m.mutate([](Project& p) {
        p.videoTracks = std::vector<Track>{};
        p.audioTracks = std::vector<Track>{};
    });
    m.view().fitRows();
    EXPECT_EQ(m.view().rowHeight(), 62);
}

// Splits a position into points that do not grow with the rows and a number of row heights.
// Zooming the rows can then find the same spot again: at height 30 this one would lie at 28 +
// 2.161 * 30, about 92.8.
TEST_F(ViewTest, ARowAnchorCountsFixedPointsAndRows) {
    auto& m = makeModel();
    m.mutate([](Project& p) { p.addTrack(TrackKind::video); });  // three video rows
    m.view().setView(std::nullopt, std::nullopt, std::nullopt, 62.0);
    // Inside the third video row from the top, 10 points down.
    const double y = 26 + 2 * 63 + 10;
    auto [fixed, rows] = m.view().rowAnchor(y);
    // The 26 points above the first row and one point of gap below each of the two rows passed.
    EXPECT_DOUBLE_EQ(fixed, 26 + 2);
    EXPECT_NEAR(rows, 2 + 10.0 / 62, 1e-12);
    EXPECT_NEAR(fixed + rows * 62, y, 1e-9);
}

TEST_F(ViewTest, TheTimelineLayoutMatchesTheRowMeasures) {
    Project p;
    p.videoTracks = std::vector<Track>{Track(TrackKind::video), Track(TrackKind::video)};
    p.audioTracks = std::vector<Track>{Track(TrackKind::audio)};
    TimelineLayout layout(p, 62);
    ASSERT_EQ(layout.rows.size(), 3u);
    // Video rows are listed in reverse, so that later tracks, which cover earlier ones, appear
    // higher up.
    EXPECT_EQ(layout.rows[0].track.id, p.videoTracks[1].id);  // the last video track on top
    // Each row takes its height plus 1 point: 26, 26 + 63 = 89, 89 + 63 = 152. The divider takes 9
    // more before the audio row at 161, and 26 points follow the last row's end at 224.
    EXPECT_EQ(layout.rows[0].y, 26);
    EXPECT_EQ(layout.rows[1].y, 89);
    EXPECT_EQ(layout.dividerY, 152);
    EXPECT_EQ(layout.rows[2].y, 161);
    EXPECT_EQ(layout.audioZoneY, 224);
    EXPECT_EQ(layout.contentHeight, 250);
    EXPECT_EQ(layout.band(TrackToken::newVideo), std::pair(2.0, 22.0));
    EXPECT_EQ(layout.band(TrackToken::newAudio), std::pair(226.0, 22.0));
    // A caption track adds a 31 point row above the video even when it is hidden, moving the first
    // video row from 26 to 57.
    p.captions = CaptionTrack{.hidden = true};
    EXPECT_EQ(TimelineLayout(p, 62).rows[0].y, 57);
}

TEST_F(ViewTest, LoadingAnEmptyProjectShowsEightyPointsPerSecond) {
    auto& m = makeModel();
    // Starts from values that differ from the expected ones, so that the load has something to
    // reset.
    m.view().setView(300.0, 50.0, std::nullopt, std::nullopt);
    m.history().load(Project(), std::nullopt, false);
    EXPECT_EQ(m.view().pps(), 80);
    EXPECT_EQ(m.view().scrollX(), 0);
    EXPECT_FALSE(m.view().needsInitialFit);
}

TEST_F(ViewTest, ATrackThatPlacedClipsBringAlongIsScrolledIntoSightOnce) {
    auto& m = model();
    m.mutate([](Project& p) {
        // The extra rows make the timeline tall enough for a track at one end to be out of sight
        // when the view is at the other.
        for (int i = 0; i < 4; ++i) p.addTrack(TrackKind::audio);
    });
    // True only when the whole band is visible. A band is a top and a height, and 26 points of the
    // view's height do not count as room for rows.
    const auto shown = [&m](const Uuid& track) {
        const auto band = TimelineLayout(m.project(), m.view().rowHeight()).band(track);
        const double top = m.view().scrollY();
        return band && band->first >= top && band->first + band->second <= top + m.view().viewHeight() - 26;
    };
    const auto place = [&m](const Uuid& track, ClipKind kind) {
        // A token as the track asks for a new one. The returned id is the track the clip really
        // landed on.
        m.insert({Clip{.trackID = track, .kind = kind, .start = 30, .duration = 2}});
        return m.project().clips.back().trackID;
    };
    struct Case {
        const char* what;
        double scrollY;  // where the user was
        Uuid token;
        ClipKind kind;
    };
    // The huge scroll values are clamped to the two ends, so each case starts at the end away from
    // where its new track appears.
    for (const Case& c : {Case{"a new audio track below the view", -1e9, TrackToken::newAudio, ClipKind::audio},
                          Case{"a new video track above the view", 1e9, TrackToken::newVideo, ClipKind::video}}) {
        m.view().setView(std::nullopt, std::nullopt, c.scrollY, std::nullopt);
        const Uuid added = place(c.token, c.kind);
        EXPECT_NE(added, c.token) << c.what;
        EXPECT_TRUE(shown(added)) << c.what;
        expectInvariants(m, c.what);
    }
    // Clips on tracks that were there already leave the view where it is.
    m.view().setView(std::nullopt, std::nullopt, -1e9, std::nullopt);
    const double y = m.view().scrollY();
    place(m.project().audioTracks.back().id, ClipKind::audio);
    EXPECT_EQ(m.view().scrollY(), y);
}

}  // namespace
}  // namespace qf::test
