// What lies under a point: clips and their zones in priority order (transition
// edges, fade handles, edges, the gain line, the body), markers and the range
// brackets; and the clip label, badge, fade and gain arithmetic of drawing.

#include <gtest/gtest.h>

#include "model/project.h"
#include "ui/timeline/clip_look.h"
#include "ui/timeline/timeline_hits.h"

namespace qf::timeline {
namespace {

// V1 and A1 with no caption track: V1's row at content y 26 (view 52), the
// divider at 89, A1's row at 98 (view 124), the new-audio zone at 161.
struct Scene {
    Project p;
    ViewGeometry view{80, 0, 0};
    Uuid v1, a1;
    Scene() {
        p.videoTracks = std::vector<Track>{Track(TrackKind::video)};
        p.audioTracks = std::vector<Track>{Track(TrackKind::audio)};
        v1 = p.videoTracks[0].id;
        a1 = p.audioTracks[0].id;
    }
    TimelineLayout layout() const { return TimelineLayout(p, 62); }
    std::optional<Hit> at(double x, double y) const { return hitAt(QPointF(x, y), p, layout(), view); }
    Clip& add(Clip c) {
        auto clips = p.clips.toVector();
        clips.push_back(std::move(c));
        p.clips = clips;
        return p.clips.at(p.clips.size() - 1);
    }
};

TEST(TimelineHits, ZonesOfOneClipInPriorityOrder) {
    Scene s;
    // 0…5 s at 80 pps: x 0…400, view y 52…114; fades of 1 s put the handles at x 80 and 320.
    s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 0, .duration = 5, .fadeIn = 1, .fadeOut = 1});
    struct Case {
        double x, y;
        std::optional<Zone> zone;
    };
    const Case cases[] = {
        {200, 20, std::nullopt},   // the ruler
        {85, 60, Zone::fadeIn},    // near the fade-in handle, in the top 17 points
        {315, 60, Zone::fadeOut},
        {85, 75, Zone::body},      // below the handle band
        {3, 90, Zone::left},       // the 7-point edge zones of a wide clip
        {7, 90, Zone::left},
        {7.5, 90, Zone::body},
        {393, 90, Zone::right},
        {200, 90, Zone::body},
        {200, 116, std::nullopt},  // the row's gap, no clip
        {450, 90, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto h = s.at(c.x, c.y);
        ASSERT_EQ(h.has_value(), c.zone.has_value()) << c.x << "," << c.y;
        if (h) {
            EXPECT_EQ(h->zone, *c.zone) << c.x << "," << c.y;
        }
    }
}

TEST(TimelineHits, EdgeZonesFollowTheClipWidth) {
    EXPECT_DOUBLE_EQ(edgeZoneWidth(28), 7);
    EXPECT_DOUBLE_EQ(edgeZoneWidth(200), 7);
    EXPECT_DOUBLE_EQ(edgeZoneWidth(16), 4);
    EXPECT_DOUBLE_EQ(edgeZoneWidth(7.9), 2);
    // On a narrow clip the left edge wins where both zones overlap.
    Scene s;
    s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 1, .duration = 0.04});  // 3.2 points at x 80
    EXPECT_EQ(s.at(81.6, 90)->zone, Zone::left);
}

TEST(TimelineHits, NoFadeHandlesOnNarrowClipsAndTheLongerFadeWinsWhenClose) {
    Scene s;
    // 30 points wide: never a fade handle.
    s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 0, .duration = 0.375, .fadeIn = 0.1});
    EXPECT_NE(s.at(14, 56)->zone, Zone::fadeIn);

    // 48 points wide (x 100…148) with both fades at 0.3 s: handles at 124 and 124.
    Scene e;
    e.add(Clip{.trackID = e.v1, .kind = ClipKind::solid, .start = 1.25, .duration = 0.6, .fadeIn = 0.3, .fadeOut = 0.3});
    EXPECT_EQ(e.at(121, 56)->zone, Zone::fadeIn);   // left of the fade-in handle
    EXPECT_EQ(e.at(126, 56)->zone, Zone::fadeOut);  // at or right of it
    // Unequal fades whose handles are close: the longer fade's handle.
    Scene u;
    u.add(Clip{.trackID = u.v1, .kind = ClipKind::solid, .start = 1.25, .duration = 0.6, .fadeIn = 0.32, .fadeOut = 0.3});
    EXPECT_EQ(u.at(130, 56)->zone, Zone::fadeIn);
}

TEST(TimelineHits, GainLineOfSoundClips) {
    Scene s;
    s.add(Clip{.trackID = s.a1, .kind = ClipKind::audio, .start = 0, .duration = 5});
    // A1's row at view y 124, 62 high: 0 dB lies 18.6 below its top.
    const QRectF row(0, 124, 400, 62);
    EXPECT_NEAR(gainLineY(0, row), 124 + 18.6, 1e-9);
    EXPECT_NEAR(gainLineY(12, row), 124 + 6.2, 1e-9);
    EXPECT_NEAR(gainLineY(-60, row), 124 + 0.92 * 62, 1e-9);
    EXPECT_EQ(s.at(200, 124 + 18.6 + 3.45)->zone, Zone::gain);
    EXPECT_EQ(s.at(200, 124 + 18.6 + 3.6)->zone, Zone::body);
    // Picture clips have no gain line.
    Scene v;
    v.add(Clip{.trackID = v.v1, .kind = ClipKind::solid, .start = 0, .duration = 5});
    EXPECT_EQ(v.at(200, 52 + 18.6)->zone, Zone::body);
}

TEST(TimelineHits, PlaceholderTracksLockedTracksAndStoredOrder) {
    Scene s;
    s.add(Clip{.trackID = TrackToken::newAudio, .kind = ClipKind::audio, .start = 0, .duration = 5});
    // The new-audio band: content 163…185, view 189…211.
    EXPECT_TRUE(s.at(200, 195));
    EXPECT_FALSE(s.at(200, 186));
    // A clip on a locked track is never hit.
    s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 0, .duration = 5});
    EXPECT_TRUE(s.at(200, 90));
    s.p.updateTrack(s.v1, [](Track& t) { t.locked = true; });
    EXPECT_FALSE(s.at(200, 90));
}

TEST(TimelineHits, TransitionEdgesComeFirstUnlessTooNearTheCut) {
    Scene s;
    s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 0, .duration = 4});
    Clip& into = s.add(Clip{.trackID = s.v1, .kind = ClipKind::solid, .start = 4, .duration = 4});
    into.transitionIn = Transition{TransitionKind::dipToBlack, 1};
    const Uuid intoID = into.id;
    // A dip of 1 s centred on the cut at 4 s: x 280…360, inset 3 from the row.
    const auto marks = transitionMarks(s.p, s.layout(), s.view);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].rect, QRectF(280, 55, 80, 56));
    EXPECT_TRUE(marks[0].dip);
    EXPECT_DOUBLE_EQ(marks[0].cut, 4);
    auto h = s.at(283, 90);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->zone, Zone::transitionEdge);
    EXPECT_EQ(h->clip.id, intoID);
    EXPECT_EQ(h->rect, marks[0].rect);
    EXPECT_EQ(s.at(357, 90)->zone, Zone::transitionEdge);
    EXPECT_EQ(s.at(300, 90)->zone, Zone::body);
    // A span wholly on one side of the cut: that side's edge lies on the cut
    // line and cannot be grabbed.
    Scene d;
    d.add(Clip{.trackID = d.v1, .kind = ClipKind::solid, .start = 0, .duration = 4});
    d.add(Clip{.trackID = d.v1, .kind = ClipKind::solid, .start = 4, .duration = 4}).transitionIn =
        Transition{TransitionKind::dissolve, 1};
    const auto dm = transitionMarks(d.p, d.layout(), d.view);
    ASSERT_EQ(dm.size(), 1u);
    const double cutX = 320;
    const double near = std::abs(dm[0].rect.left() - cutX) < 1 ? dm[0].rect.left() : dm[0].rect.right();
    const double far = near == dm[0].rect.left() ? dm[0].rect.right() : dm[0].rect.left();
    EXPECT_NE(d.at(near + 1, 90)->zone, Zone::transitionEdge);
    EXPECT_EQ(d.at(far, 90)->zone, Zone::transitionEdge);
}

// The edge under a point as every mark of the cut gives it: what the hit test
// must still answer when it looks only at the transitions near the point.
std::optional<Hit> edgeAmongAllMarks(const QPointF& point, const Scene& s) {
    for (const TransitionMark& mark : transitionMarks(s.p, s.layout(), s.view)) {
        if (point.y() < mark.rect.top() || point.y() > mark.rect.bottom()) continue;
        const double cutX = s.view.x(mark.cut);
        for (double edge : {mark.rect.left(), mark.rect.right()}) {
            if (std::abs(edge - cutX) <= kTransitionCutClearance) continue;
            if (std::abs(point.x() - edge) <= kTransitionEdgeReach) return Hit{mark.into, Zone::transitionEdge, mark.rect};
        }
    }
    return std::nullopt;
}

TEST(TimelineHits, TransitionEdgesNearThePointMatchEveryMarkOfTheCut) {
    // Linked pictures and sounds cut every second, each cut given a dissolve
    // or a dip of varying length (some longer than the clips allow), with a
    // few sounds left unlinked; pointers swept across both rows at zooms
    // where one mark is wide and where many crowd under a few points.
    Scene s;
    std::vector<Clip> clips;
    for (int i = 0; i < 60; ++i) {
        const Uuid link = Uuid::random();
        Clip v{.trackID = s.v1, .kind = ClipKind::solid, .start = i * 1.0, .duration = 1, .linkID = link};
        if (i > 0 && i % 3 != 2) {
            const double length = 0.1 + 0.37 * (i % 5);
            v.transitionIn = Transition{i % 4 == 0 ? TransitionKind::dipToBlack : TransitionKind::dissolve, length};
        }
        Clip a{.trackID = s.a1, .kind = ClipKind::audio, .start = i * 1.0, .duration = 1,
               .linkID = i % 7 == 3 ? std::nullopt : std::optional<Uuid>(link)};
        clips.push_back(v);
        clips.push_back(a);
    }
    s.p.clips = clips;
    int edges = 0;
    for (const double pps : {240.0, 80.0, 9.0, 1.5}) {
        s.view = ViewGeometry{pps, pps * 3, 0};
        for (double x = 0; x < 1200; x += 0.75)
            for (const double y : {60.0, 130.0}) {
                const QPointF point(x, y);
                const auto want = edgeAmongAllMarks(point, s);
                const auto got = transitionEdgeHit(point, s.p, s.layout(), s.view);
                ASSERT_EQ(got.has_value(), want.has_value()) << pps << " " << x << "," << y;
                if (!want) continue;
                ++edges;
                EXPECT_EQ(got->clip.id, want->clip.id) << pps << " " << x << "," << y;
                EXPECT_EQ(got->rect, want->rect) << pps << " " << x << "," << y;
            }
    }
    EXPECT_GT(edges, 100);  // the sweep met edges on both rows, not only empty space
}

TEST(TimelineHits, MarkersLatestFirstAndRangeEdgesInFirst) {
    Scene s;
    Marker early{.time = 1, .name = "A long marker name"};
    Marker late{.time = 1.5, .name = "B"};
    s.p.markers = std::vector<Marker>{late, early};
    const auto width = [](const std::string& name) { return 6.0 * static_cast<double>(name.size()); };
    // The early marker's label (x 80…200) runs over the later flag at 120.
    EXPECT_EQ(markerHit(QPointF(125, 10), s.p, s.view, width), late.id);
    EXPECT_EQ(markerHit(QPointF(90, 10), s.p, s.view, width), early.id);
    EXPECT_EQ(markerHit(QPointF(76, 10), s.p, s.view, width), early.id);
    EXPECT_FALSE(markerHit(QPointF(75.9, 10), s.p, s.view, width));
    EXPECT_FALSE(markerHit(QPointF(300, 10), s.p, s.view, width));

    s.p.inPoint = 1;
    s.p.outPoint = 1.1;  // 8 points apart
    EXPECT_EQ(rangeEdgeHit(QPointF(84, 10), s.p, s.view), true);
    EXPECT_EQ(rangeEdgeHit(QPointF(88.5, 10), s.p, s.view), false);
    EXPECT_FALSE(rangeEdgeHit(QPointF(93, 10), s.p, s.view));
}

TEST(ClipLook, BodyInsetAndCornerRadius) {
    const QRectF wide = clipBody(QRectF(10, 0, 100, 62));
    EXPECT_EQ(wide, QRectF(10.5, 2, 99, 58));
    EXPECT_DOUBLE_EQ(clipCornerRadius(wide), 7);
    const QRectF thin = clipBody(QRectF(10, 0, 1, 62));
    EXPECT_EQ(thin, QRectF(10.25, 2, 0.5, 58));
    EXPECT_DOUBLE_EQ(clipCornerRadius(thin), 0.25);
}

TEST(ClipLook, LabelsAndTheirNotes) {
    const MediaAsset asset{.name = "Harbour"};
    struct Case {
        Clip clip;
        const MediaAsset* asset;
        bool ghost;
        std::optional<std::string> ghostLabel;
        std::string label;
    };
    Clip text{.kind = ClipKind::text};
    text.text.string = "\n\n";
    Clip empty{.kind = ClipKind::text};
    empty.text.string = "";
    Clip title{.kind = ClipKind::text};
    title.text.string = "Two\nlines";
    Clip frozen{.kind = ClipKind::video, .speed = 2};
    frozen.freeze = true;
    Clip reversed{.kind = ClipKind::video};
    reversed.reversed = true;
    // A megabyte title shows a line's worth, cut before a character, not inside one.
    Clip huge{.kind = ClipKind::text};
    huge.text.string = "a" + std::string(1 << 20, 'w');
    Clip accented{.kind = ClipKind::text};
    for (int i = 0; i < 200; ++i) accented.text.string += "\u00E9";  // two bytes each
    const Case cases[] = {
        {huge, nullptr, false, {}, "a" + std::string(239, 'w') + "\u2026"},
        {accented, nullptr, false, {}, accented.text.string.substr(0, 240) + "\u2026"},
        {Clip{.kind = ClipKind::video, .assetID = asset.id}, &asset, false, {}, "Harbour"},
        {Clip{.kind = ClipKind::video, .assetID = Uuid::random()}, nullptr, false, {}, "Missing"},
        {Clip{.kind = ClipKind::video}, nullptr, true, std::string("clip.mov"), "clip.mov"},
        {Clip{.kind = ClipKind::video}, nullptr, true, std::nullopt, ""},
        {Clip{.kind = ClipKind::solid}, nullptr, false, {}, "Solid"},
        {text, nullptr, false, {}, "  "},
        {empty, nullptr, false, {}, "Text"},
        {title, nullptr, false, {}, "Two lines"},
        {frozen, &asset, false, {}, "Harbour   Freeze"},
        {Clip{.kind = ClipKind::video, .speed = 1.0005}, &asset, false, {}, "Harbour"},
        {Clip{.kind = ClipKind::video, .speed = 0.333}, &asset, false, {}, "Harbour   33%"},
        {Clip{.kind = ClipKind::video, .speed = 2.5}, &asset, false, {}, "Harbour   250%"},
        {reversed, &asset, false, {}, "Harbour   Reversed"},
        {Clip{.kind = ClipKind::audio, .gainDB = 0.04}, &asset, false, {}, "Harbour"},
        {Clip{.kind = ClipKind::audio, .gainDB = -80}, &asset, false, {}, "Harbour   \u2212\u221E dB"},
        {Clip{.kind = ClipKind::audio, .gainDB = 3}, &asset, false, {}, "Harbour   +3.0 dB"},
        {Clip{.kind = ClipKind::video, .gainDB = 3}, &asset, false, {}, "Harbour"},
    };
    for (const Case& c : cases) EXPECT_EQ(clipLabel(c.clip, c.asset, c.ghost, c.ghostLabel), c.label) << c.label;
}

TEST(ClipLook, GradeBadges) {
    Clip plain{.kind = ClipKind::video};
    EXPECT_FALSE(gradeBadge(plain));
    plain.grade = ColorGrade{};
    EXPECT_FALSE(gradeBadge(plain));  // neutral

    Clip levelsOff{.kind = ClipKind::video};
    levelsOff.levels = LevelsAdjust{};
    levelsOff.levels->black = 20;
    levelsOff.levels->on = false;
    const auto dim = gradeBadge(levelsOff);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->text, "Graded");
    EXPECT_TRUE(dim->off);

    Clip lut{.kind = ClipKind::image};
    lut.grade = ColorGrade{};
    lut.grade->look = "/looks/Warm Film.cube";
    EXPECT_EQ(gradeBadge(lut)->text, "Warm Film");
    EXPECT_FALSE(gradeBadge(lut)->off);
    lut.grade->off = true;
    EXPECT_TRUE(gradeBadge(lut)->off);

    Clip sound{.kind = ClipKind::audio};
    sound.grade = lut.grade;
    EXPECT_FALSE(gradeBadge(sound));
}

TEST(ClipLook, FadeCurvesAndTheirPoints) {
    EXPECT_DOUBLE_EQ(fadeCurve(std::nullopt, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(fadeCurve(FadeCurve::easeIn, 0.5), 0.125);
    EXPECT_DOUBLE_EQ(fadeCurve(FadeCurve::easeOut, 0.5), 0.875);
    EXPECT_DOUBLE_EQ(fadeCurve(FadeCurve::smooth, 0.25), 0.15625);
    const QRectF body(100, 10, 200, 50);
    const Clip c{.duration = 5, .fadeIn = 0.5, .fadeOut = 0.005};
    const auto in = fadePoints(c, body, true, 80);
    ASSERT_EQ(in.size(), 25u);
    EXPECT_EQ(in.front(), QPointF(100, 60));  // the bottom corner at the clip's edge
    EXPECT_EQ(in.back(), QPointF(140, 10));   // the top at the fade's end
    EXPECT_TRUE(fadePoints(c, body, false, 80).empty());  // 0.4 points on screen
    const Clip out{.duration = 5, .fadeOut = 1, .fadeOutCurve = FadeCurve::easeIn};
    const auto o = fadePoints(out, body, false, 80);
    EXPECT_EQ(o.front(), QPointF(300, 60));
    EXPECT_EQ(o.back(), QPointF(220, 10));
    EXPECT_DOUBLE_EQ(o[12].y(), 60 - 0.125 * 50);
}

TEST(ClipLook, DrawnGainLineSitsOnPixels) {
    EXPECT_DOUBLE_EQ(drawnGainY(0, QRectF(0, 100, 10, 62)), 119.5);   // 118.6 rounds to 119
    EXPECT_DOUBLE_EQ(drawnGainY(12, QRectF(0, 0, 10, 60)), 6.5);
    EXPECT_DOUBLE_EQ(drawnGainY(-60, QRectF(0, 0, 10, 50)), 46.5);
}

}  // namespace
}  // namespace qf::timeline
