// The playback measurements' arithmetic on recorded samples: frame gaps and
// wraps as the loop measurement sees them, the lines made of them, the sweep
// and seek positions, the landing summary and the mean colour of a frame.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "diagnostics/scenarios/playback_measures.h"

namespace qf::scenarios {
namespace {

struct Sample {
    double now, shown, playhead;
};

LoopRecorder record(const std::vector<Sample>& samples, double startPlayhead = 0) {
    LoopRecorder r;
    r.begin(samples.empty() ? 0 : samples.front().now - 0.002, startPlayhead);
    for (const Sample& s : samples) r.take(s.now, s.shown, s.playhead);
    return r;
}

TEST(LoopRecorder, CountsGapsBetweenNewFramesAndNotTheFirstFrame) {
    // A frame held over several samples counts once; the first frame only sets the reference.
    const auto r = record({{10.000, 8.0, 8.0},
                           {10.010, 8.0, 8.0},
                           {10.033, 8.033, 8.033},
                           {10.040, 8.033, 8.04},
                           {10.100, 8.1, 8.1}});
    ASSERT_EQ(r.gaps().size(), 2u);
    EXPECT_DOUBLE_EQ(r.gaps()[0].time, 10.033);
    EXPECT_NEAR(r.gaps()[0].gap, 0.033, 1e-12);
    EXPECT_NEAR(r.gaps()[1].gap, 0.067, 1e-12);
    EXPECT_TRUE(r.wraps().empty());
}

TEST(LoopRecorder, AWrapIsAPlayheadFallingMoreThanHalfASecond) {
    LoopRecorder r;
    r.begin(0, 9.0);
    EXPECT_FALSE(r.take(0.1, 9.0, 9.9));
    EXPECT_FALSE(r.take(0.2, 9.9, 9.45));  // back less than half a second: a seek's jitter, not a wrap
    EXPECT_TRUE(r.take(0.3, 9.9, 0.0));
    EXPECT_FALSE(r.take(0.4, 0.1, 0.1));
    EXPECT_TRUE(r.take(0.5, 0.1, -0.5));  // measured from the sample before, not from the highest
    EXPECT_EQ(r.wraps(), (std::vector<double>{0.3, 0.5}));
}

TEST(LoopLines, TypicalFrameIsTheUpperMiddleOfTheSortedGaps) {
    using G = LoopRecorder::Gap;
    EXPECT_EQ(typicalGap({}), std::nullopt);
    EXPECT_DOUBLE_EQ(*typicalGap({G{0, 0.05}}), 0.05);
    // Even count: the upper of the two middle values.
    EXPECT_DOUBLE_EQ(*typicalGap({G{0, 0.04}, G{1, 0.01}, G{2, 0.03}, G{3, 0.02}}), 0.03);
    EXPECT_DOUBLE_EQ(*typicalGap({G{0, 0.1}, G{1, 0.0333}, G{2, 0.0334}}), 0.0334);
    EXPECT_EQ(typicalFrameLine({G{0, 0.0334}, G{1, 0.0333}, G{2, 0.05}}), "LOOP typical frame 33 ms");
    EXPECT_EQ(typicalFrameLine({}), "LOOP typical frame - ms");
}

TEST(LoopLines, EachWrapShowsTheLongestGapWithinHalfASecond) {
    using G = LoopRecorder::Gap;
    const std::vector<G> gaps{{1.0, 0.9}, {1.6, 0.2}, {2.0, 0.033}, {2.2, 0.120}, {2.49, 0.070}, {2.5, 0.5},
                              {5.0, 0.04}};
    // 1.6 is in reach of 2.0; 2.5 is exactly half a second away and is not; 1.0 is too far.
    EXPECT_DOUBLE_EQ(longestGapNear(gaps, 2.0), 0.2);
    EXPECT_DOUBLE_EQ(longestGapNear(gaps, 5.4), 0.04);
    EXPECT_DOUBLE_EQ(longestGapNear(gaps, 8.0), 0);
    EXPECT_EQ(wrapsLine(gaps, {2.0, 5.4, 8.0}), "LOOP wraps=3 longest gap at each: 200 ms, 40 ms, 0 ms");
    EXPECT_EQ(wrapsLine(gaps, {}), "LOOP wraps=0 longest gap at each: ");
}

TEST(LoopRecorder, ARecordedLoopOfTenSecondsWrapsOnceWithItsStall) {
    // 30 fps from 8 s; the playhead jumps back at 10 s and the viewer holds
    // its last frame for three more samples.
    std::vector<Sample> samples;
    double shown = 8.0;
    for (int i = 0; i < 120; ++i) {
        double playhead = 8.0 + i / 30.0;
        if (playhead >= 10) playhead -= 10;
        if (i < 60 || i > 62) shown = playhead;
        samples.push_back({100 + i / 30.0, shown, playhead});
    }
    const auto r = record(samples, 8.0);
    ASSERT_EQ(r.wraps().size(), 1u);
    EXPECT_NEAR(r.wraps()[0] - 100, 2.0, 1e-9);
    EXPECT_EQ(typicalFrameLine(r.gaps()), "LOOP typical frame 33 ms");
    EXPECT_EQ(wrapsLine(r.gaps(), r.wraps()), "LOOP wraps=1 longest gap at each: 133 ms");
}

TEST(SweepAndSeek, PositionsStayInsideTheProject) {
    // A 60 s project: from 12 s forward by up to 5 s and back.
    double lowest = 1e9, highest = -1;
    for (int i = 0; i < 240; ++i) {
        lowest = std::min(lowest, sweepPosition(i, 60));
        highest = std::max(highest, sweepPosition(i, 60));
    }
    EXPECT_DOUBLE_EQ(sweepPosition(0, 60), 12);
    EXPECT_DOUBLE_EQ(lowest, 12);
    EXPECT_LE(highest, 17);
    EXPECT_GT(highest, 16.9);
    // A short project never goes past a tenth of a second before its end.
    for (int i = 0; i < 240; ++i) EXPECT_LE(sweepPosition(i, 1.0), 0.9 + 1e-12);
    EXPECT_DOUBLE_EQ(sweepPosition(0, 0.1), 0.0);

    // 24 distinct points from 10 % in 1/30 steps, starting at 10 %.
    std::vector<double> targets;
    for (int k = 0; k < 24; ++k) targets.push_back(seekTarget(k, 60));
    EXPECT_DOUBLE_EQ(targets[0], 6);
    EXPECT_DOUBLE_EQ(targets[1], 60 * (7 * 0.8 / 24 + 0.1));
    std::sort(targets.begin(), targets.end());
    for (int k = 0; k < 24; ++k) EXPECT_NEAR(targets[k], 60 * (k * 0.8 / 24 + 0.1), 1e-9) << k;
}

TEST(SweepAndSeek, TheMedianOfTwentyFourIsTheThirteenthSmallest) {
    std::vector<double> times;
    for (int k = 24; k >= 1; --k) times.push_back(k * 10.0);  // 240 … 10, unsorted
    const Landings l = summarize(times);
    EXPECT_DOUBLE_EQ(l.median, 130);
    EXPECT_DOUBLE_EQ(l.slowest, 240);
    EXPECT_DOUBLE_EQ(summarize({}).median, 0);
    EXPECT_DOUBLE_EQ(summarize({7}).slowest, 7);
}

TEST(MeanColour, ReadsEveryEighthPixelOfEveryEighthRow) {
    // 17 × 9 bgra8: visited pixels are x 0, 8, 16 on rows 0 and 8.
    auto frame = av::VideoFrame::allocate(17, 9, image::PixelFormat::bgra8);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) {
            std::uint8_t* px = frame->row(y) + 4 * x;
            const bool visited = x % 8 == 0 && y % 8 == 0;
            px[0] = visited ? 30 : 255;                  // blue
            px[1] = visited ? (x == 16 ? 80 : 20) : 255;  // green
            px[2] = visited ? 10 : 255;                  // red
            px[3] = 255;
        }
    const auto mean = meanColour(*frame);
    ASSERT_TRUE(mean);
    EXPECT_DOUBLE_EQ((*mean)[0], 10);
    EXPECT_DOUBLE_EQ((*mean)[1], 40);  // (20 + 20 + 80) × 2 rows ÷ 6
    EXPECT_DOUBLE_EQ((*mean)[2], 30);

    // A half-float frame gives the same scale.
    auto half = av::VideoFrame::allocate(8, 8, image::PixelFormat::rgba16f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            auto* px = reinterpret_cast<std::uint16_t*>(half->row(y)) + 4 * x;
            px[0] = image::floatToHalf(1.0f);
            px[1] = image::floatToHalf(0.5f);
            px[2] = image::floatToHalf(0.0f);
            px[3] = image::floatToHalf(1.0f);
        }
    const auto halfMean = meanColour(*half);
    ASSERT_TRUE(halfMean);
    EXPECT_NEAR((*halfMean)[0], 255, 1e-3);
    EXPECT_NEAR((*halfMean)[1], 127.5, 1e-3);
    EXPECT_NEAR((*halfMean)[2], 0, 1e-3);

    EXPECT_EQ(meanColour(av::VideoFrame{}), std::nullopt);
}

}  // namespace
}  // namespace qf::scenarios
