// The arithmetic of clip pictures on the timeline: film-strip tiles and their
// thumbnail times, waveform columns, and the ruler's ticks, labels, flags,
// brackets and readouts.

#include <cmath>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/look/theme.h"
#include "model/project.h"
#include "ui/timeline/clip_strips.h"
#include "ui/timeline/ruler_marks.h"

namespace qf::test {
namespace {

using namespace qf::timeline;

// Width and height are the picture's shape before any turn of the clip. The default of 10 s sets
// the end that reversed clips count back from in the tests below.
MediaAsset movie(int width, int height, double duration = 10) {
    return MediaAsset{.name = "Shot", .kind = MediaKind::video, .duration = duration, .width = width, .height = height};
}

// The transform is given a value before its turns are set, because a clip starts without one.
// Turns may be negative or above 1; only whether they are odd matters to the tile's shape.
Clip turnedClip(int turns) {
    Clip c{.kind = ClipKind::video, .duration = 5};
    c.transform = ClipTransform{};
    c.transform->quarterTurns = turns;
    return c;
}

// ---- film strips ---------------------------------------------------------------------------------------------

TEST(FilmStripTiles, TileWidthFollowsThePictureShapeAndTurns) {
    // A tile is as wide as the picture's shape makes it at the height of the body, and an odd
    // number of quarter turns swaps width and height. A 1920 × 1080 picture turned once gives 1080
    // / 1920 × 40 = 22.5 pt, which is held to 24. The turn of −1 is there because the remainder of
    // a negative odd number by 2 is −1 in C++, not 1.
    struct Case {
        const char* name;
        Clip clip;
        MediaAsset asset;
        double body;
        double width;
    } cases[] = {
        {"landscape", Clip{.kind = ClipKind::video}, movie(1920, 1080), 40, 1920.0 / 1080 * 40},
        {"one quarter turn", turnedClip(1), movie(1920, 1080), 40, 24},
        {"three quarter turns", turnedClip(3), movie(1080, 1920), 58, 1920.0 / 1080 * 58},
        {"two turns keep the shape", turnedClip(2), movie(1920, 1080), 40, 1920.0 / 1080 * 40},
        {"negative odd turn", turnedClip(-1), movie(1920, 1080), 40, 24},
        {"portrait is held to 24 pt", Clip{.kind = ClipKind::video}, movie(1080, 1920), 40, 24},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FilmStrip::tileWidth(c.clip, c.asset, c.body), c.width, 1e-9) << c.name;
}

TEST(FilmStripTiles, StepDoublesUntilATileIsWideEnoughAndStopsAt16384Seconds) {
    // The step starts at 0.0625 s and doubles while step / speed × pps is less than the tile's
    // width. Reaching the width exactly is enough, as in the 384 pt/s case. 16384 s is 18
    // doublings from the start, and the doubling ends there even if the tile still doesn't fit.
    struct Case {
        double tile, speed, pps, step;
    } cases[] = {
        {71.1, 1, 80, 1},            // 5, 10, 20, 40 pt fall short, 80 does not
        {24, 1, 80, 0.5},            // 40 pt ≥ 24
        {24, 2, 80, 1},              // twice the speed, twice the source per tile
        {24, 1, 384, 0.0625},        // 24 pt at once
        {24, 1, 0.000001, 16384},    // zoomed far out: stops doubling
        {24, 0.25, 80, 0.125},       // slow motion: 0.125 / 0.25 × 80 = 40
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FilmStrip::step(c.tile, c.speed, c.pps), c.step)
            << c.tile << " pt at speed " << c.speed << " and " << c.pps << " pt/s";
}

TEST(FilmStripTiles, PlainClipTilesSitOnTheSourceGrid) {
    const MediaAsset asset = movie(1920, 1080, 10);
    Clip clip{.kind = ClipKind::video, .start = 0, .duration = 5, .sourceStart = 2.5};
    const QRectF rect(100, 30, 400, 40);
    // The tile is 71.1 pt wide, so the step is 1 s, or 80 pt. The clip shows source 2.5 to 7.5 s,
    // and the plan widens that to whole steps on both sides: the tile for 2 s starts at 60 pt and
    // the one for 8 s at 540 pt, outside the body at 100 to 500.
    const FilmStrip::Plan plan = FilmStrip::plan(clip, asset, rect, rect, 80);
    ASSERT_FALSE(plan.ramped);
    EXPECT_DOUBLE_EQ(plan.step, 1);
    ASSERT_EQ(plan.tiles.size(), 7u) << "source seconds 2 … 8";
    for (std::size_t i = 0; i < plan.tiles.size(); ++i) {
        const double m = 2 + static_cast<double>(i);
        EXPECT_DOUBLE_EQ(plan.tiles[i].time, m);
        EXPECT_DOUBLE_EQ(plan.tiles[i].rect.x(), 100 + (m - 2.5) * 80) << "the first tile starts left of the body";
        EXPECT_DOUBLE_EQ(plan.tiles[i].rect.width(), 79) << "1 pt between tiles";
        EXPECT_DOUBLE_EQ(plan.tiles[i].rect.y(), 30);
        EXPECT_DOUBLE_EQ(plan.tiles[i].rect.height(), 40);
    }

    // Trimming the head by 1 s slides the strip: the same pictures at the same places on screen.
    Clip trimmed = clip;
    // Start and source start move together, so the tile for 3 s stays put: 180 + (3 − 3.5) × 80 =
    // 140, the same as 100 + (3 − 2.5) × 80 before the trim.
    trimmed.start = 1;
    trimmed.sourceStart = 3.5;
    trimmed.duration = 4;
    const QRectF trimmedRect(180, 30, 320, 40);
    const FilmStrip::Plan after = FilmStrip::plan(trimmed, asset, trimmedRect, trimmedRect, 80);
    ASSERT_FALSE(after.tiles.empty());
    EXPECT_DOUBLE_EQ(after.tiles.front().time, 3);
    EXPECT_DOUBLE_EQ(after.tiles.front().rect.x(), 100 + (3 - 2.5) * 80);
}

TEST(FilmStripTiles, OnlyTilesMeetingTheVisiblePartAndAtMost240) {
    const MediaAsset asset = movie(1920, 1080, 4000);
    Clip clip{.kind = ClipKind::video, .duration = 3000};
    // A 10 pt body gives 24 pt tiles: a step of 0.5 s, 40 pt apart.
    const QRectF rect(0, 30, 3000 * 80, 10);
    const FilmStrip::Plan part = FilmStrip::plan(clip, asset, rect, QRectF(4000, 30, 400, 10), 80);
    ASSERT_EQ(part.tiles.size(), 11u) << "tiles 100 … 110 cover 4000 … 4400 pt";
    EXPECT_DOUBLE_EQ(part.tiles.front().rect.x(), 4000);
    EXPECT_DOUBLE_EQ(part.tiles.back().rect.x(), 4400);

    // 20000 pt would take 501 tiles at 40 pt each, so the limit cuts the plan short.
    const FilmStrip::Plan wide = FilmStrip::plan(clip, asset, rect, QRectF(0, 30, 20000, 10), 80);
    EXPECT_EQ(wide.tiles.size(), static_cast<std::size_t>(FilmStrip::kMostTiles));

    EXPECT_TRUE(FilmStrip::plan(clip, movie(1920, 0), rect, rect, 80).tiles.empty()) << "no height, no strip";
    EXPECT_TRUE(FilmStrip::plan(clip, asset, rect, QRectF(10, 30, 0, 10), 80).tiles.empty()) << "nothing visible";
}

TEST(FilmStripTiles, FreezeAndReversedClipsTakeTheirPicturesFromTheRightPlace) {
    const MediaAsset asset = movie(1920, 1080, 10);
    const QRectF rect(0, 0, 800, 40);

    // A frozen clip has the same tile layout as others, but the grid has no say in the times: each
    // tile takes the source start itself, unrounded.
    Clip frozen{.kind = ClipKind::video, .duration = 10, .sourceStart = 4.2};
    frozen.freeze = true;
    for (const auto& tile : FilmStrip::plan(frozen, asset, rect, rect, 80).tiles)
        EXPECT_DOUBLE_EQ(tile.time, 4.2) << "every tile shows the held frame";

    Clip backwards{.kind = ClipKind::video, .duration = 10};
    backwards.reversed = true;
    // The grid runs over the reversed source, and a tile's time is the asset's duration less its
    // grid time: 10 − 1 = 9, 10 − 2 = 8. The first would be 10, the very end, so it is held to
    // 9.95.
    const auto tiles = FilmStrip::plan(backwards, asset, rect, rect, 80).tiles;
    ASSERT_GE(tiles.size(), 3u);
    EXPECT_DOUBLE_EQ(tiles[0].time, 9.95) << "source 0 of a reversed clip is the asset's end, kept 0.05 s before it";
    EXPECT_DOUBLE_EQ(tiles[1].time, 9);
    EXPECT_DOUBLE_EQ(tiles[2].time, 8);
    for (const auto& tile : tiles) {
        EXPECT_GE(tile.time, 0);
        EXPECT_LE(tile.time, 9.95);
    }
}

TEST(FilmStripTiles, RampedClipsLayFixedTilesFromTheStart) {
    const MediaAsset asset = movie(1920, 1080, 60);
    // A ramp that holds twice the speed throughout: source = sourceStart + 2 × elapsed.
    Clip clip{.kind = ClipKind::video, .start = 2, .duration = 10, .sourceStart = 1, .speed = 2};
    clip.ramp = SpeedRamp{.startSpeed = 2, .endSpeed = 2};
    const QRectF rect(160, 0, 800, 40);
    // With a changing speed the source seconds aren't evenly spaced on screen, so ramped tiles
    // keep one width and are counted from the left edge of the clip, not from the source grid.
    const double tw = 1920.0 / 1080 * 40;
    const FilmStrip::Plan plan = FilmStrip::plan(clip, asset, rect, QRectF(300, 0, 200, 40), 80);
    ASSERT_TRUE(plan.ramped);
    EXPECT_DOUBLE_EQ(plan.step, 2) << "average speed 2: 1 s is 40 pt, 2 s 80 pt, wider than a tile";
    // The visible part starts 140 pt into the clip. 140 / 71.1 rounds down to 1, so the first tile
    // is the second of the clip, at about 231.1 pt. Counting from the clip's edge keeps tiles in
    // place while the view scrolls.
    const double first = 160 + tw * std::floor(140 / tw);
    ASSERT_FALSE(plan.tiles.empty());
    EXPECT_DOUBLE_EQ(plan.tiles.front().rect.x(), first);
    EXPECT_DOUBLE_EQ(plan.tiles.front().rect.width(), tw - 1);
    for (const auto& tile : plan.tiles) {
        // A ramped tile shows the source time under its centre. The first has its centre at 266.7
        // pt, 1.333 s into the clip, which is source 1 + 2 × 1.333 = 3.667 s.
        const double centre = tile.rect.x() + tw / 2;
        EXPECT_NEAR(tile.time, 1 + 2 * (centre - 160) / 80, 1e-6);
        EXPECT_LT(tile.rect.x(), 500);
    }
    EXPECT_GE(plan.tiles.back().rect.x() + tw, 500) << "tiles run to the visible end";
}

TEST(FilmStripTiles, RampedPicturesFallBackToNeighboursOneAndTwoStepsAway) {
    // The time is rounded to the nearest step, and the others follow in the order +1, −1, +2, −2
    // steps. Thus 1.03 / 0.25 = 4.12 gives step 4, or 1.0 s. A reversed clip mirrors each result
    // afterwards, 10 − 1.25 = 8.75, so its order runs the other way. Every time is held between 0
    // and 9.95, which can repeat a time in the list.
    struct Case {
        double st, step;
        bool reversed;
        std::array<double, 5> times;
    } cases[] = {
        {1.03, 0.25, false, {1.0, 1.25, 0.75, 1.5, 0.5}},
        {1.03, 0.25, true, {9.0, 8.75, 9.25, 8.5, 9.5}},
        {9.99, 0.25, false, {9.95, 9.95, 9.75, 9.95, 9.5}},
        {0.1, 0.25, false, {0.0, 0.25, 0.0, 0.5, 0.0}},
        {0.125, 0.25, false, {0.25, 0.5, 0.0, 0.75, 0.0}},  // halves round away from zero
    };
    for (const Case& c : cases) {
        const auto times = FilmStrip::rampedTimes(c.st, c.step, c.reversed, 10);
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-12) << c.st << (c.reversed ? " reversed" : "") << " #" << i;
    }
}

TEST(FilmStripTiles, AspectFillCoversTheTileCentred) {
    // The larger of the two scales is used, so one side fits and the other runs over evenly. For
    // 160 × 90 that is 40 / 90, giving 71.1 × 40 pt around the tile's centre at (30, 40). A side
    // of zero or less gives an empty rectangle.
    const QRectF tile(10, 20, 40, 40);
    EXPECT_EQ(aspectFilled(160, 90, tile), QRectF(30 - 160.0 * 40 / 90 / 2, 20, 160.0 * 40 / 90, 40));
    EXPECT_EQ(aspectFilled(90, 160, tile), QRectF(10, 40 - 160.0 * 40 / 90 / 2, 40, 160.0 * 40 / 90));
    EXPECT_TRUE(aspectFilled(0, 90, tile).isEmpty());
    EXPECT_TRUE(aspectFilled(90, -1, tile).isEmpty());
}

// ---- waveforms -----------------------------------------------------------------------------------------------

TEST(WaveformColumns, GainIsSilentFromMinus59Point5Decibels) {
    // Above the limit the gain is 10 to the power of dB / 20, so −59.4 dB still gives about 0.001.
    // At −59.5 dB and below it is exactly 0, which the first two checks compare without tolerance.
    EXPECT_EQ(Waveforms::linearGain(-80), 0);
    EXPECT_EQ(Waveforms::linearGain(-59.5), 0);
    EXPECT_GT(Waveforms::linearGain(-59.4), 0);
    EXPECT_DOUBLE_EQ(Waveforms::linearGain(0), 1);
    EXPECT_NEAR(Waveforms::linearGain(-6.0206), 0.5, 1e-5);
    EXPECT_NEAR(Waveforms::linearGain(12), 3.981, 1e-3);
}

TEST(WaveformColumns, AColumnReadsAtMost64SamplesWhateverItSpans) {
    const std::vector<float> flat(1000, 0.5f);
    // A column covers samples a to b − 1, cut to those that exist. The counts follow a stride of
    // the distance from first to last sample divided by 32, rounded down and at least 1. A
    // distance of 63 still has stride 1 and reads 64; 64 has stride 2 and reads 33; 999 has stride
    // 31 and reads 0, 31 … 992, again 33.
    struct Case {
        long long a, b;
        int read;
        double level;
    } cases[] = {
        {10, 11, 1, 0.5},        // within one sample
        {10, 10, 1, 0.5},        // b − 1 below a: a alone
        {0, 32, 32, 0.5},        // 0 … 31, every sample
        {0, 64, 64, 0.5},        // 0 … 63, still every sample: the most
        {0, 65, 33, 0.5},        // 0 … 64 every second sample
        {0, 100000, 33, 0.5},    // up to the last sample, every 31st
        {-5, 3, 3, 0.5},         // the part before the samples reads nothing
        {-5, 0, 0, 0},           // wholly before
        {1000, 1005, 0, 0},      // wholly after
        {990, 1200, 10, 0.5},    // runs off the end
    };
    for (const Case& c : cases) {
        // Starting at −1 makes a call that never sets the count fail, since 0 is a valid answer.
        int read = -1;
        EXPECT_DOUBLE_EQ(Waveforms::columnLevel(flat, c.a, c.b, &read), c.level) << c.a << "…" << c.b;
        EXPECT_EQ(read, c.read) << c.a << "…" << c.b;
    }
    // The level is the root mean square of what was read.
    EXPECT_NEAR(Waveforms::columnLevel({3.f, 4.f}, 0, 2), std::sqrt(12.5), 1e-6);

    // The spans run past the 1000 samples, so the limit is checked both while the stride grows and
    // after the end has been cut.
    for (long long span = 0; span < 5000; ++span) {
        int read = 0;
        Waveforms::columnLevel(flat, 0, span + 1, &read);
        EXPECT_LE(read, 64) << "a span of " << span;
    }
}

TEST(WaveformColumns, EveryZoomReadsAtMost64SamplesAColumn) {
    Waveform wf;
    wf.peaksPerSecond = 200;
    wf.peaks.assign(200 * 600, 0.4f);
    wf.rms.assign(200 * 600, 0.3f);
    // The zooms go from 4000 samples a point at 0.05 pt/s to one sample over 100 points at 20000
    // pt/s. The visible part is held to 1920 pt, as the clip would be 12 million points wide at
    // the closest zoom.
    for (double pps : {0.05, 0.5, 2.0, 6.25, 80.0, 400.0, 20000.0}) {
        Clip clip{.kind = ClipKind::audio, .duration = 600};
        const QRectF rect(0, 26, 600 * pps, 60);
        const QRectF visible(0, 26, std::min(rect.width(), 1920.0), 60);
        const Waveforms::Shape s = Waveforms::shape(clip, wf, rect, visible, pps);
        ASSERT_GT(s.tops.size(), 1u) << pps;
        EXPECT_LE(s.mostSamplesInColumn, 64) << pps << " pt/s";
        EXPECT_GE(s.mostSamplesInColumn, 1) << pps << " pt/s";
        // The total may exceed the tops by four columns' worth of reads, which leaves room for
        // columns computed outside the drawn ones.
        EXPECT_LE(s.samplesRead, 64 * static_cast<int>(s.tops.size() + 4)) << pps;
    }
}

TEST(WaveformColumns, HeightsFollowLevelGainAndRmsOrPeaks) {
    Waveform wf;
    wf.peaksPerSecond = 200;
    wf.peaks.assign(2000, 0.25f);
    wf.rms.assign(2000, 0.25f);
    const QRectF rect(0, 30, 400, 40);  // 37 pt available between y 32 and the base line at 69
    Clip clip{.kind = ClipKind::audio, .duration = 5};

    const Waveforms::Shape s = Waveforms::shape(clip, wf, rect, rect, 80);
    EXPECT_DOUBLE_EQ(s.baseline, 69);
    ASSERT_EQ(s.tops.size(), 401u) << "one point a canvas point, 0 … 400";
    EXPECT_DOUBLE_EQ(s.tops.front().x(), 0);
    EXPECT_DOUBLE_EQ(s.tops.back().x(), 400);
    // An rms level is doubled before drawing: 0.25 × 2 = 0.5 of the 37 pt, times 0.92, is 17.02
    // pt. Point 200 is far enough from the clip's start for smoothing to meet only equal levels.
    EXPECT_NEAR(69 - s.tops[200].y(), 37 * 0.5 * 0.92, 1e-9);
    EXPECT_LT(69 - s.tops[0].y(), 69 - s.tops[200].y()) << "the start smooths in from silence before the source";

    // Without rms the peaks are used as they are, not doubled, so the same 0.25 draws 8.51 pt.
    Waveform peaksOnly = wf;
    peaksOnly.rms.clear();
    EXPECT_NEAR(69 - Waveforms::shape(clip, peaksOnly, rect, rect, 80).tops[200].y(), 37 * 0.25 * 0.92, 1e-9)
        << "peaks without rms draw at half height";

    Clip quiet = clip;
    // −60 dB is below the limit where gain becomes 0, yet the shape keeps a height of 0.75 pt, so
    // a muted clip still has a line.
    quiet.gainDB = -60;
    for (const QPointF& top : Waveforms::shape(quiet, wf, rect, rect, 80).tops)
        EXPECT_DOUBLE_EQ(69 - top.y(), 0.75) << "a flat band along the bottom";

    Clip loud = clip;
    // 12 dB is a gain of 3.98, and 0.25 × 2 × 3.98 = 1.99 is held to 1 before the factor 0.92 is
    // applied.
    loud.gainDB = 12;
    EXPECT_NEAR(69 - Waveforms::shape(loud, wf, rect, rect, 80).tops[200].y(), 37 * 0.92, 1e-9) << "held to full";

    // The margins take 2 pt above and 1 pt below, so a body of 7 pt leaves exactly 4, and that
    // already counts as too little.
    EXPECT_TRUE(Waveforms::shape(clip, wf, QRectF(0, 30, 400, 7), QRectF(0, 30, 400, 7), 80).tops.empty())
        << "4 pt or less of room draws nothing";
    EXPECT_TRUE(Waveforms::shape(clip, Waveform{}, rect, rect, 80).tops.empty()) << "no peaks";
}

TEST(WaveformColumns, OnlyTheVisiblePartIsComputed) {
    Waveform wf;
    wf.peaksPerSecond = 200;
    wf.rms.assign(20000, 0.2f);
    wf.peaks = wf.rms;
    Clip clip{.kind = ClipKind::audio, .duration = 100};
    const QRectF rect(-3000, 30, 8000, 40);
    // The tops follow the visible part, not the clip's left edge at −3000: whole points from −2 to
    // 802, both ends included, make 805.
    const Waveforms::Shape s = Waveforms::shape(clip, wf, rect, QRectF(-2, 30, 804, 40), 80);
    ASSERT_EQ(s.tops.size(), 805u);
    EXPECT_DOUBLE_EQ(s.tops.front().x(), -2);
    EXPECT_DOUBLE_EQ(s.tops.back().x(), 802);
}

TEST(WaveformColumns, SourceTimeOfACanvasPoint) {
    const QRectF rect(100, 30, 400, 40);
    Clip plain{.kind = ClipKind::audio, .duration = 5, .sourceStart = 3, .speed = 2};
    const Waveforms::SourceMap straight(plain, rect, rect, 80);
    // For a steady speed the origin is where source 0 would lie on the canvas: 3 s of source at
    // double speed is 1.5 s or 120 pt, and 100 − 120 = −20. It may lie outside the clip.
    EXPECT_DOUBLE_EQ(straight.origin(), -20);
    EXPECT_DOUBLE_EQ(straight.at(100), 3);
    EXPECT_DOUBLE_EQ(straight.at(140), 4);

    Clip ramped = plain;
    ramped.ramp = SpeedRamp{.inFrom = 3, .inTo = 5, .outFrom = 9, .outTo = 11, .startSpeed = 1, .endSpeed = 1};
    // A ramped clip has no single source line, so its origin is the clip's left edge and its times
    // come from a table over the visible part. The points checked lie on a 4 pt grid, and 184 and
    // 324 show that the table reaches somewhat beyond the visible 200 to 300.
    const Waveforms::SourceMap curve(ramped, rect, QRectF(200, 30, 100, 40), 80);
    EXPECT_DOUBLE_EQ(curve.origin(), 100);
    for (double x : {184.0, 200.0, 236.0, 300.0, 324.0}) {
        const double exact = ramped.ramp->source(3, (x - 100) / 80, 2);
        EXPECT_NEAR(curve.at(x), exact, 1e-9) << "table points are exact at x " << x;
    }
    // 202 lies halfway between the table points 200 and 204, so it reads their mean and not the
    // ramp's own value.
    const double between = curve.at(202);
    EXPECT_GT(between, curve.at(200));
    EXPECT_LT(between, curve.at(204));
    EXPECT_NEAR(between, (curve.at(200) + curve.at(204)) / 2, 1e-9) << "linear between table points";
}

// ---- the ruler -----------------------------------------------------------------------------------------------

TEST(RulerTicks, SpacingFollowsTheZoom) {
    // The chosen spacing is the smallest whose step is wide enough on screen: 80 pt is too narrow,
    // so the default zoom takes 2 s, while 86 pt will do. When even the largest step is too
    // narrow, as at 0.0001 pt/s, 36000 s is used all the same.
    struct Case {
        const char* name;
        double fps, pps;
        Ruler::Spacing spacing;
    } cases[] = {
        {"default zoom", 25, 80, {2, 4}},
        {"1 s is 86 pt", 25, 86, {1, 4}},
        {"frames", 25, 1600, {2.0 / 25, 2}},
        {"single frames", 25, 2150, {1.0 / 25, 1}},
        {"five frames", 25, 500, {5.0 / 25, 5}},
        {"10/15 s is passed over", 15, 200, {1, 4}},
        {"minutes", 30, 1, {120, 4}},
        {"far out", 25, 0.0001, {36000, 5}},
    };
    for (const Case& c : cases) {
        const Ruler::Spacing s = Ruler::choose(c.fps, c.pps);
        EXPECT_NEAR(s.step, c.spacing.step, 1e-12) << c.name;
        EXPECT_EQ(s.subdivisions, c.spacing.subdivisions) << c.name;
    }
    EXPECT_EQ(Ruler::spacings(25).size(), 20u);
    // At 15 frames a second, ten frames would be 0.667 s. The sweep checks over many zooms that no
    // step from half a second up to a second is chosen, not just at the one zoom in the table.
    for (double pps = 1; pps < 20000; pps *= 1.07) {
        const double step = Ruler::choose(15, pps).step;
        EXPECT_FALSE(step >= 0.5 && step < 1) << pps;
    }
}

TEST(RulerTicks, Labels) {
    // Steps below a second add a last field, frames for timecode and hundredths for the simple
    // style; longer steps leave it out. 1.28 s at 25 frames a second is frame 32, so 1 s and 7
    // frames. 59 / 30 isn't exact in binary, yet it has to come back as frame 59, 1 s and 29
    // frames.
    struct Case {
        double w, step;
        TimeStyle style;
        double fps;
        const char* text;
    } cases[] = {
        {1.28, 0.2, TimeStyle::timecode, 25, "0:01:07"},
        {1.28, 0.2, TimeStyle::simple, 25, "0:01.28"},
        {62, 2, TimeStyle::timecode, 25, "1:02"},
        {62, 2, TimeStyle::simple, 25, "1:02"},
        {3600, 600, TimeStyle::timecode, 25, "1:00:00"},
        {0, 1.0 / 30, TimeStyle::timecode, 30, "0:00:00"},
        {59.0 / 30, 1.0 / 30, TimeStyle::timecode, 30, "0:01:29"},
        {2, 0.4, TimeStyle::timecode, 1, "0:02:00"},  // below two frames a second: one frame a second
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ruler::label(c.w, c.step, c.style, c.fps).toStdString(), c.text) << c.w;
}

TEST(RulerTicks, TicksCoverTheViewAndNoneBeforeZero) {
    // The step is 2 s or 160 pt, split in four, so there is a tick every 40 pt. The last major
    // tick in view brings all its minor ones, which is why they run on to 440, beyond the width of
    // 400.
    auto ticks = Ruler::ticks(25, 80, 0, 400, TimeStyle::timecode);
    std::vector<double> majors, minors;
    std::vector<std::string> labels;
    for (const auto& t : ticks) {
        (t.major ? majors : minors).push_back(t.x);
        if (t.major) labels.push_back(t.label.toStdString());
    }
    EXPECT_EQ(majors, (std::vector<double>{0, 160, 320}));
    EXPECT_EQ(labels, (std::vector<std::string>{"0:00", "0:02", "0:04"}));
    EXPECT_EQ(minors, (std::vector<double>{40, 80, 120, 200, 240, 280, 360, 400, 440}));

    ticks = Ruler::ticks(25, 80, -50, 400, TimeStyle::timecode);
    ASSERT_FALSE(ticks.empty());
    EXPECT_TRUE(ticks.front().major);
    EXPECT_DOUBLE_EQ(ticks.front().x, 50) << "time 0 is the first tick";
    for (const auto& t : ticks) EXPECT_GE(t.time, 0);

    // Scrolled by 100.3 pt, time 0 falls at −100.3 and is rounded to −100. It is kept although it
    // is out of view, since its minor ticks reach into it.
    ticks = Ruler::ticks(25, 80, 100.3, 400, TimeStyle::timecode);
    for (const auto& t : ticks) EXPECT_EQ(t.x, std::round(t.x)) << "ticks sit on whole points";
    EXPECT_DOUBLE_EQ(ticks.front().x, -100) << "the step multiple just left of the view";
}

TEST(RulerMarks, RuleOpacityFlagsBracketsAndReadouts) {
    EXPECT_DOUBLE_EQ(Ruler::ruleOpacity(AppTheme::light), 0.11);
    EXPECT_DOUBLE_EQ(Ruler::ruleOpacity(AppTheme::grey), 0.09);
    EXPECT_DOUBLE_EQ(Ruler::ruleOpacity(AppTheme::amber), 0.09);
    EXPECT_DOUBLE_EQ(Ruler::ruleOpacity(AppTheme::dark), 0.085);

    // 1.2 × 80 − 40.4 = 55.6, rounded to a whole point so that the pole is drawn sharp.
    EXPECT_DOUBLE_EQ(Ruler::flagX(1.2, 80, 40.4), 56);
    EXPECT_TRUE(Ruler::flagShows(-20, 10, 800)) << "the pole is off the left, its name still shows";
    EXPECT_FALSE(Ruler::flagShows(-22, 10, 800));
    EXPECT_TRUE(Ruler::flagShows(800, 10, 800));
    EXPECT_FALSE(Ruler::flagShows(801, 10, 800));
    EXPECT_EQ(Ruler::pennant(10), QPolygonF({QPointF(10, 4), QPointF(18, 4), QPointF(16, 8), QPointF(18, 12), QPointF(10, 12)}));

    // Each bracket is an upright and two arms, 2 pt thick and centred on the point's x. The out
    // bracket is the mirror image about 100: its arms run from 95 to 101, where those of the in
    // bracket run from 99 to 105.
    EXPECT_EQ(Ruler::inBracket(100), (std::vector<QRectF>{{99, 2, 2, 23}, {99, 2, 6, 2}, {99, 23, 6, 2}}));
    EXPECT_EQ(Ruler::outBracket(100), (std::vector<QRectF>{{99, 2, 2, 23}, {95, 2, 6, 2}, {95, 23, 6, 2}}));

    // The box adds 14 pt to the text's width and 6 to its height and is centred on the given
    // point: 200 − 27 = 173, 100 − 10 = 90. It is then held 4 pt from both sides, so 520 − 54 − 4
    // = 462, and no higher than 28.
    EXPECT_EQ(Ruler::bubbleBox({40, 14}, {200, 100}, 800), QRectF(173, 90, 54, 20));
    EXPECT_EQ(Ruler::bubbleBox({40, 14}, {500, 10}, 520), QRectF(462, 28, 54, 20)) << "4 pt off the edge, below the ruler";
    EXPECT_EQ(Ruler::bubbleBox({40, 14}, {5, 300}, 520), QRectF(4, 290, 54, 20));

    // The pill is the text plus 12 by 4 pt and sits 10 pt right of the line. From 724 it ends at
    // 796, the last place allowed in a width of 800. From 725 it would end at 797, so it goes to
    // the left: 725 − 10 − 62 = 653.
    EXPECT_EQ(Ruler::readoutPill({50, 12}, 100, 800), QRectF(110, 4, 62, 16));
    EXPECT_EQ(Ruler::readoutPill({50, 12}, 724, 800), QRectF(734, 4, 62, 16)) << "ends exactly 4 pt before the edge";
    EXPECT_EQ(Ruler::readoutPill({50, 12}, 725, 800), QRectF(653, 4, 62, 16)) << "flips to the left of the line";

    EXPECT_FALSE(Ruler::readoutTime(std::nullopt, false, 3));
    // The fallback of −1 equals none of the expected times, so a missing value fails the check
    // without an empty optional being read.
    EXPECT_EQ(Ruler::readoutTime(2.0, false, 3).value_or(-1), 2.0) << "the scrub position";
    EXPECT_EQ(Ruler::readoutTime(2.0, true, 3).value_or(-1), 2.0) << "the scrub position before the playhead";
    EXPECT_EQ(Ruler::readoutTime(std::nullopt, true, 3).value_or(-1), 3.0) << "the playhead";
    EXPECT_EQ(Ruler::readoutText(61.48, TimeStyle::simple, 25).toStdString(), "1:01.48");
    // The readout's timecode always has the hours and two digits a field here, unlike the shorter
    // ruler labels. 0.48 s at 25 frames a second is 12 frames.
    EXPECT_EQ(Ruler::readoutText(61.48, TimeStyle::timecode, 25).toStdString(), "00:01:01:12");
}

// The range band and brackets as painted: an in point alone runs the band to
// the project's end; no in and no out point draw neither.
TEST(RulerMarks, RangeBandAndBracketsPainted) {
    // The theme is shared by all drawing code, so it has to be set before the panel and ink
    // colours are read below and before the ruler is painted.
    Theme::setCurrent(AppTheme::dark);
    Project project;
    project.fps = 25;
    project.clips.push_back(Clip{.trackID = project.videoTracks[0].id, .kind = ClipKind::solid, .duration = 8});
    // At 80 pt/s without scrolling, a time's x is 80 times its seconds: the in point at 2 s lies
    // at 160, the out point at 5 s at 400 and the project's end at 640.
    const RulerView view{.pps = 80, .scrollX = 0, .width = 800, .height = 26, .style = TimeStyle::timecode};
    auto paint = [&](const Project& p) {
        QImage img(800, 26, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter painter(&img);
        drawRuler(painter, p, view);
        return img;
    };
    const QColor panel = Theme::panel(), ink(Theme::palette().ink);

    const QImage none = paint(project);
    EXPECT_EQ(none.pixelColor(400, 1), panel) << "no range, no band";
    EXPECT_EQ(none.pixelColor(159, 12), panel) << "no bracket";

    Project inOnly = project;
    inOnly.inPoint = 2;
    const QImage band = paint(inOnly);
    // The band is sampled in row 1, above the brackets, which start at row 2. 150 and 650 lie just
    // outside the range on either side.
    EXPECT_NE(band.pixelColor(400, 1), panel) << "the band from the in point";
    EXPECT_NE(band.pixelColor(630, 1), panel) << "… to the project's end at 8 s";
    EXPECT_EQ(band.pixelColor(650, 1), panel);
    EXPECT_EQ(band.pixelColor(150, 1), panel);
    EXPECT_EQ(band.pixelColor(159, 12), ink) << "the in bracket's upright";
    EXPECT_EQ(band.pixelColor(164, 3), ink) << "opening to the right";
    // An out bracket at the project's end would have its upright over x 639. The pixel is compared
    // with the band in the same row, as the band's own colour isn't known here.
    EXPECT_EQ(band.pixelColor(639, 12), band.pixelColor(630, 12)) << "no out bracket";

    Project outOnly = project;
    outOnly.outPoint = 5;
    const QImage toOut = paint(outOnly);
    EXPECT_NE(toOut.pixelColor(100, 1), panel) << "an out point alone: the band from 0";
    EXPECT_EQ(toOut.pixelColor(399, 12), ink);
    // The lower arm of the out bracket covers x 395 to 400 in rows 23 and 24, so this pixel is its
    // leftmost end. An in bracket at 400 would leave it unpainted.
    EXPECT_EQ(toOut.pixelColor(395, 24), ink) << "opening to the left";
}

}  // namespace
}  // namespace qf::test
