// The shared measures' worked examples and sentinels.

#include <cmath>

#include <gtest/gtest.h>

#include "diagnostics/format_check.h"
#include "diagnostics/hdr_clips.h"
#include "diagnostics/machine_speed.h"
#include "diagnostics/measures.h"
#include "platform/image/operations.h"
#include "render/render_layer.h"
#include "source/render_context.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

// A window is measured only when samples remain after it: 100 samples hold ten windows of 10 but
// give 9 levels, and the 101st sample brings the tenth. One window's worth of samples alone
// therefore gives no level at all.
TEST(MeasuresTest, WindowsLeaveOutTheLastFullWindowAndReadSilenceAsMinus180) {
    const double rate = 1000;
    const int w = 10;  // 0.01 s
    std::vector<float> samples(10 * w, 0.5f);
    std::fill(samples.begin(), samples.begin() + w, 0.0f);
    const auto levels = windowLevels(samples, rate, 0.01);
    ASSERT_EQ(levels.size(), 9u);
    // The silent window reads as a finite -180, where a plain logarithm of zero would give minus
    // infinity and spoil later sums and comparisons.
    EXPECT_NEAR(levels[0], -180, 1e-9);
    EXPECT_NEAR(levels[1], 20 * std::log10(0.5), 1e-6);
    samples.push_back(0.5f);
    EXPECT_EQ(windowLevels(samples, rate, 0.01).size(), 10u);
    EXPECT_TRUE(windowLevels(std::vector<float>(w, 1.0f), rate, 0.01).empty());
    EXPECT_TRUE(windowLevels(samples, rate, 0.0001).empty());  // shorter than a sample
}

TEST(MeasuresTest, WindowsOfAFileReadItsFirstChannel) {
    // Left ffmpeg's sine (amplitude 1/8), right silent: the left's RMS, not silence.
    const auto levels = windows(test::MediaFixtures::shared().soundOnly(), 0.05);
    // Stops the test before levels[5] is read if the file gave too few windows.
    ASSERT_GE(levels.size(), 15u);
    // A sine's RMS is its amplitude over √2, so 0.125 gives about -21.07 dB. Averaging in the
    // silent right channel would land some 6 dB lower, far outside the 0.1 tolerance.
    EXPECT_NEAR(levels[5], 20 * std::log10(0.125 / std::sqrt(2.0)), 0.1);
    EXPECT_TRUE(windows("/nonexistent.wav", 0.01).empty());
    EXPECT_FALSE(soundDuration("/nonexistent.wav"));
}

// The rank is the fraction times (count - 1), cut to a whole index into the sorted values. For
// five values, 0.9 × 4 = 3.6 gives index 3, the value 4, and 0.1 × 4 = 0.4 gives index 0, the
// value 1. An empty list gives 0 instead of an index out of range.
TEST(MeasuresTest, QuantileTakesTheTruncatedRank) {
    EXPECT_EQ(quantile({5, 1, 4, 2, 3}, 0.9), 4);
    EXPECT_EQ(quantile({5, 1, 4, 2, 3}, 0.1), 1);
    EXPECT_EQ(quantile({5, 1, 4, 2, 3}, 1), 5);
    EXPECT_EQ(quantile({7}, 0.5), 7);
    EXPECT_EQ(quantile({}, 0.9), 0);
}

// The sign tells which list is late: the peak at 10 in the first and at 13 in the second give +3,
// and swapping the lists gives -3. Two flat lists tie at every shift, so -20, where the search
// starts, can also mean that no pattern was found.
TEST(MeasuresTest, LagFindsTheShiftOfTheLouderPattern) {
    std::vector<double> a(30, -60), b(30, -60);
    a[10] = 0;
    b[13] = 0;
    EXPECT_EQ(lag(a, b), 3);
    EXPECT_EQ(lag(b, a), -3);
    EXPECT_EQ(lag(a, a), 0);
    EXPECT_EQ(lag(std::vector<double>(30, -80), std::vector<double>(30, -60)), -20);  // nothing to line up: the first shift
}

// The changed bytes stand 7 apart. The sampled mean is the full 10, undiluted by the equal bytes
// between them, while the full mean spreads the same 20 over all 14 bytes, about 1.43. Two bytes
// differ by at most 255, so 999 cannot be mistaken for a measured value. It marks empty lists,
// unequal lengths and lists too short to sample, such as 6 bytes.
TEST(MeasuresTest, DiffsGiveTheirSentinelsInsteadOfDividingByZero) {
    std::vector<std::uint8_t> a(14, 100), b(14, 100);
    b[0] = 110;
    b[7] = 90;
    EXPECT_DOUBLE_EQ(sampledDiff(a, b), 10);
    EXPECT_DOUBLE_EQ(fullDiff(a, b), 20.0 / 14);
    EXPECT_EQ(sampledDiff(a, a), 0);
    EXPECT_EQ(sampledDiff({}, {}), 999);
    EXPECT_EQ(fullDiff({}, {}), 999);
    EXPECT_EQ(sampledDiff(a, std::vector<std::uint8_t>(13, 100)), 999);
    EXPECT_EQ(sampledDiff(std::vector<std::uint8_t>(6, 1), std::vector<std::uint8_t>(6, 2)), 999);
}

TEST(MeasuresTest, BytesAndPixels) {
    // Four bytes make one float, and a remainder is dropped: 10 bytes give 2 floats, 3 bytes give
    // none.
    EXPECT_EQ(floats(std::vector<std::uint8_t>(10)).size(), 2u);
    EXPECT_TRUE(floats(std::vector<std::uint8_t>(3)).empty());
    std::vector<std::uint8_t> a(1280 * 2 * 4, 100), b = a;
    const std::size_t at = (1280 + 5) * 4;  // (5, 1)
    // A difference of 13 in one channel still matches; the further difference of 14 in another
    // channel below does not.
    b[at] = 113;
    EXPECT_TRUE(pixelsMatch(a, b, 5, 1));
    b[at + 2] = 86;
    EXPECT_FALSE(pixelsMatch(a, b, 5, 1));
    b[at + 2] = 100;
    b[at + 3] = 0;  // alpha is not compared
    EXPECT_TRUE(pixelsMatch(a, b, 5, 1));
    std::vector<std::uint8_t> frame(1280 * 720 * 4, 0);
    for (int x = 640; x < 1280; ++x) frame[(360 * 1280 + x) * 4] = 255;
    // A hard step from 0 to 255 has no in-between values, so it counts as no softness.
    EXPECT_EQ(soft(frame), 0);
    // Replaces the step with a 160-pixel ramp, 0 at column 560 and 255 at column 719. Steps 45 to
    // 115 hold the values 72 to 184, which makes the 71 columns counted below. Steps 44 (70) and
    // 116 (186) fall outside.
    for (int x = 560; x < 720; ++x) frame[(360 * 1280 + x) * 4] = static_cast<std::uint8_t>((x - 560) * 255 / 159);
    EXPECT_EQ(soft(frame), 71);  // the ramp's values 71…184
    const std::uint8_t clear[16] = {};
    // Fully transparent black pixels do not count as dark, and a missing picture gives -1 so that
    // it differs from a picture with nothing dark in it.
    EXPECT_EQ(dark(clear, 2, 2, 8), 0);
    EXPECT_EQ(dark(nullptr, 2, 2, 8), -1);
}

TEST(MeasuresTest, FramesAreReadAtTheirExactTimeAndPixelsFromTheBottom) {
    // Frame n of the fixture is a flat grey whose luma tells n.
    const QString movie = test::MediaFixtures::shared().h264();
    // Reads one byte from the middle of the picture, which is enough because the grey is flat and
    // its colour channels agree. A frame that could not be read becomes -1, which is no frame
    // number.
    const auto at = [&](double t) {
        const auto bytes = frameBytes(movie, t);
        return bytes.empty() ? -1 : test::MediaFixtures::frameOfGrey(bytes[bytes.size() / 2]);
    };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(1.0), 30);  // not the key frame at 0.5 s before it
    EXPECT_EQ(frameBytes(movie, 0).size(), std::size_t(64) * 36 * 4);
    EXPECT_TRUE(frameBytes(test::MediaFixtures::shared().soundOnly(), 0).empty());
    const Probe rotated = probe(test::MediaFixtures::shared().rotated());
    EXPECT_EQ(rotated.width, 64);  // natural size: the turn is not applied
    EXPECT_EQ(rotated.height, 36);
    const Probe sound = probe(test::MediaFixtures::shared().soundOnly());
    EXPECT_EQ(sound.width, 0);
    EXPECT_TRUE(sound.bytes.empty());

    image::Frame picture = image::Frame::zeros(4, 2, image::PixelFormat::bgra8);
    picture.row(1)[2] = 255;  // red of (0, 1) from the top: (0, 0) from the bottom
    picture.row(1)[3] = 255;
    // The channels come back in red, green, blue, alpha order on a scale of 0 to 1, although the
    // picture stores blue first. Column 4 of a picture 4 wide is already outside and gives no
    // value.
    EXPECT_EQ(pixelFromBottom(picture, 0, 0), (std::array<double, 4>{1, 0, 0, 1}));
    EXPECT_FALSE(pixelFromBottom(picture, 4, 0));
}

TEST(MeasuresTest, AComposedPixelIsReadFromTheCompositorsPictureAsBytes) {
    Clip still;
    still.kind = ClipKind::image;
    still.duration = 2;
    Clip movie = still;
    movie.kind = ClipKind::video;
    const auto layer = [](const Clip& c, RenderLayer::Source source) {
        return RenderLayer(c, std::move(source), std::nullopt, SourceColor::standard(), TransitionPlan{}, std::nullopt,
                           false);
    };
    // Red over the left half, blue over the right half of a 64 × 36 canvas.
    const auto half = [](float r, float b, int x) {
        // Both halves are full-height 32-pixel strips, so they meet at x = 32 without overlapping
        // and the order in which they are laid over each other does not matter.
        return image::solid({x, 0, 32, 36}, {r, 0, b, 1}, image::PixelFormat::bgra8);
    };
    const auto instruction = [](std::vector<RenderLayer> layers) {
        return TimelineInstruction(av::TickRange::seconds(0, 2), std::move(layers), {}, QSizeF(64, 36), QPointF(0, 0),
                                   {}, false, false);
    };
    RenderContext context;
    const auto halves = instruction({layer(still, RenderLayer::ImageSource{image::over(half(0, 1, 32), half(1, 0, 0))})});
    // Without coordinates the pixel read lies in the left half, while (40, 18) below lies in the
    // right one. The time 1 falls inside the instruction's range of 0 to 2 seconds.
    EXPECT_EQ(composedPixel(halves, 1, QSize(64, 36), context), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(composedPixel(halves, 1, QSize(64, 36), context, 40, 18), (std::array<int, 4>{0, 0, 255, 255}));
    // A layer fed by a composition track gets no frame here and draws
    // nothing: the black under every picture shows.
    const auto track = instruction({layer(movie, RenderLayer::TrackSource{})});
    EXPECT_EQ(composedPixel(track, 1, QSize(64, 36), context), (std::array<int, 4>{0, 0, 0, 255}));
}

// The scale is measured over reference with a floor of 1: 66 / 22 = 3, while 11 / 22 = 0.5 is
// raised to 1. The text prints the scale after that floor.
TEST(MachineSpeedTest, LimitsStretchByHowMuchLongerTheWorkTookAndNeverShrink) {
    const struct {
        double measured, reference, scale;
        const char* text;
    } cases[] = {
        {66, 22, 3, "work 66.0 ms (reference 22.0 ms): time limits × 3.00"},
        {11, 22, 1, "work 11.0 ms (reference 22.0 ms): time limits × 1.00"},  // a faster machine keeps the limits
        {0, 22, 1, "work 0.0 ms (reference 22.0 ms): time limits × 1.00"},    // nothing measured
    };
    for (const auto& c : cases) {
        const MachineSpeed speed{c.measured, c.reference};
        EXPECT_DOUBLE_EQ(speed.scale(), c.scale) << c.text;
        EXPECT_EQ(speed.text(), c.text);
    }
    // The run speed is shared by everything that calls scaledLimit, so it is kept here and put
    // back after the example, where 165 × 3 = 495. Otherwise later tests would run with tripled
    // limits.
    const MachineSpeed before = runSpeed();
    setRunSpeed({66, 22});
    EXPECT_DOUBLE_EQ(scaledLimit(165), 495);
    setRunSpeed(before);
    const MachineSpeed now = measureMachineSpeed();
    // The measured time varies by machine, so it is checked just for being positive; the reference
    // is fixed.
    EXPECT_GT(now.measuredMs, 0);
    EXPECT_EQ(now.referenceMs, 22);
}

TEST(MeasuresTest, FixturesAndSpans) {
    const MediaAsset asset = fixtureAsset("A");
    EXPECT_EQ(asset.name, "A.mov");
    EXPECT_EQ(asset.path, "/tmp/A.mov");
    EXPECT_TRUE(asset.hasAudio);
    const Uuid v = Uuid::random(), s = Uuid::random();
    const auto pair = linkedPair(v, s, 3);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].linkID, pair[1].linkID);
    EXPECT_NE(pair[0].id, pair[1].id);
    EXPECT_EQ(pair[1].start, 3);
    std::vector<Clip> clips{Clip{.start = 2, .duration = 1}, Clip{.start = 10, .duration = 2}};
    // Each span is written as start to start plus duration, and the texts are then sorted: "1"
    // comes before "2", which puts 10.0 ahead of 2.0.
    EXPECT_EQ(spans(clips), "10.0-12.0 2.0-3.0");  // as texts, not as times
    EXPECT_FALSE(qShapeOK(clips));
}

TEST(FormatCheckTest, RatesSnapToTheNearestSequenceRate) {
    // 27 is 2 away from 25 and 2.97 from 29.97, so it becomes 25. 24.5 is equally far from 24 and
    // 25 and takes the lower. Rates of 1 and below are not snapped to the nearest but replaced by
    // 30.
    const std::pair<double, double> cases[] = {{29.98, 29.97}, {27, 25}, {24.5, 24}, {0.5, 30}, {1, 30}, {60, 60}};
    for (const auto& [fps, expected] : cases) EXPECT_DOUBLE_EQ(FormatCheck::snappedRate(fps), expected) << fps;
}

TEST(FormatCheckTest, SamplesComeFromSixColumnsAtThreeTenthsDown) {
    // The columns are the centres of six equal parts, cut to whole pixels: for width 5 the fourth
    // is 5 × 7 / 12 = 2.9, so column 2 appears twice. For the 12-wide picture below, the first
    // column is 1 and the row is 3.
    EXPECT_EQ(FormatCheck::sampleColumns(5), (std::array<int, 6>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(FormatCheck::sampleRow(1080), 324);
    image::Frame picture = image::Frame::zeros(12, 10, image::PixelFormat::bgra8);
    std::uint8_t* row = picture.row(3);
    row[1 * 4 + 2] = 118;  // red of column 1
    const auto samples = FormatCheck::sample(picture);
    ASSERT_TRUE(samples);
    EXPECT_EQ((*samples)[0], (FormatCheck::Sample{118, 0, 0}));
    EXPECT_EQ(FormatCheck::worstDeviation(*samples), 235);
    // No samples give 0, the same as a perfect match, so this number does not tell whether
    // anything was read.
    EXPECT_EQ(FormatCheck::worstDeviation({}), 0);
    EXPECT_EQ(FormatCheck::sampleText({{1, 2, 3}, {4, 5, 6}}), "1,2,3  4,5,6");
    EXPECT_TRUE(FormatCheck::hasPatternPrefix("sdr_bars.mov"));
    EXPECT_FALSE(FormatCheck::hasPatternPrefix("SDR_bars.mov"));
    EXPECT_EQ(FormatCheck::soundCode("pcm_s16le"), "lpcm");
    // Sound codes are four characters long, so "aac" is padded with a space.
    EXPECT_EQ(FormatCheck::soundCode("aac"), "aac ");
}

TEST(HdrClipsTest, PatchesReadBackAsTheirLumaAndTags) {
    test::TempDir temp;
    const QString patches = temp.file("hdr_patches.mov"), white = temp.file("sdr_white.mov");
    // The luma function gets the column, so the clip has two flat patches that meet at x = 320.
    // The samples at 160 and 480 lie well inside them, away from the edge.
    ASSERT_TRUE(SelfTest::makeTestClip(patches, true, [](int x) { return x < 320 ? 0.75 : 0.95; }));
    ASSERT_TRUE(SelfTest::makeTestClip(white, false, [](int) { return 1.0; }));
    const auto luma = SelfTest::lumaSamples(patches, 0.5, {{160, 90}, {480, 90}});
    ASSERT_TRUE(luma[0] && luma[1]);
    EXPECT_NEAR(*luma[0], 0.75, 0.01);
    EXPECT_NEAR(*luma[1], 0.95, 0.01);
    EXPECT_EQ(SelfTest::transferFunction(patches), "ITU_R_2100_HLG");
    EXPECT_EQ(SelfTest::transferFunction(white), "ITU_R_709_2");
    EXPECT_TRUE(SelfTest::lumaSamples(patches, 0.5, {}).empty());
    // A file without a picture still gives one empty entry per requested point, so results can be
    // matched to points by index.
    const auto none = SelfTest::lumaSamples(test::MediaFixtures::shared().soundOnly(), 0.5, {{0, 0}, {1, 1}});
    EXPECT_EQ(none, (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(SelfTest::makeTestClip(temp.file("no/such/folder/x.mov"), true, [](int) { return 0.5; }));
}

}  // namespace
}  // namespace qf::diagnostics
