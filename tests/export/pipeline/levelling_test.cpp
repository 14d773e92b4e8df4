#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "export/exporter.h"
#include "export/limited_sound.h"

namespace qf {
namespace {

using Result = LoudnessMeter::Result;

// A mix measuring `lufs` with a true peak of `truePeak` unprocessed. With a
// limiter the loudness comes out `squeeze` LU lower than the gain alone gives.
struct FakeMix {
    double lufs, truePeak, squeeze = 0;
    std::vector<std::pair<double, std::optional<double>>> calls = {};
    std::optional<Result> operator()(double gain, std::optional<double> limit) {
        calls.emplace_back(gain, limit);
        const double level = lufs + gain - (limit ? squeeze : 0);
        const double peak = limit ? std::min(truePeak + gain, *limit) : truePeak + gain;
        return Result{level, peak, peak};
    }
};

Exporter::Levelling level(double target, double ceiling, FakeMix& mix) {
    return Exporter::level(target, ceiling, [&mix](double g, std::optional<double> l) { return mix(g, l); });
}

TEST(Levelling, RaisesTheGainAndLimitsAPeakAboveTheCeiling) {
    FakeMix mix{-20, -3, 0.5};
    const auto out = level(-14, -1.5, mix);
    // +6 dB would put the peak at +3 dBTP, over −1.5: limited, and each round
    // gives back what the limiter took, until within 0.1 LU.
    ASSERT_GE(mix.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(mix.calls[0].first, 0);
    EXPECT_FALSE(mix.calls[0].second);
    EXPECT_DOUBLE_EQ(mix.calls[1].first, 6);
    EXPECT_EQ(mix.calls[1].second, -1.5);
    EXPECT_EQ(out.limit, -1.5);
    EXPECT_NEAR(out.gain, 6.5, 1e-9);
    EXPECT_EQ(mix.calls.size(), 3u) << "the second limited round lands within 0.1 LU and stops";
}

TEST(Levelling, AtMostFourLimitedRounds) {
    // A limiter that takes away more the harder it is pushed never settles.
    struct Greedy {
        int calls = 0;
        std::optional<Result> operator()(double gain, std::optional<double> limit) {
            ++calls;
            if (!limit) return Result{-20, -3, -3};
            return Result{-20 + gain - 0.5 * gain, -1.5, -1.5};
        }
    } greedy;
    const auto out = Exporter::level(-14, -1.5, [&](double g, std::optional<double> l) { return greedy(g, l); });
    EXPECT_EQ(greedy.calls, 5) << "one plain measurement and four limited ones";
    EXPECT_EQ(out.measurements, 5);
    EXPECT_EQ(out.limit, -1.5);
}

TEST(Levelling, GainAloneWhenThePeakStaysUnderTheCeiling) {
    FakeMix mix{-20, -10, 0};
    const auto out = level(-14, -1.5, mix);
    EXPECT_DOUBLE_EQ(out.gain, 6);
    EXPECT_FALSE(out.limit);
    EXPECT_EQ(mix.calls.size(), 1u);
    // Exactly at the ceiling is still under it.
    FakeMix edge{-20, -7.5, 0};
    EXPECT_FALSE(level(-14, -1.5, edge).limit);
}

TEST(Levelling, CappedAtFortyDecibelsUpAndUnlimitedDown) {
    FakeMix quiet{-70, -60, 0};
    EXPECT_DOUBLE_EQ(level(-14, -1.5, quiet).gain, 40);
    FakeMix loud{-2, -12, 0};
    const auto down = level(-14, -1.5, loud);
    EXPECT_DOUBLE_EQ(down.gain, -12);
    EXPECT_FALSE(down.limit);
}

TEST(Levelling, NoMeasurementLeavesTheSoundAsMixed) {
    const auto out = Exporter::level(-14, -1.5, [](double, std::optional<double>) { return std::optional<Result>(); });
    EXPECT_DOUBLE_EQ(out.gain, 0);
    EXPECT_FALSE(out.limit);
}

// A lossy encoder after the limiter lifts the peaks by `lift` dB: the
// levelling lowers the limiter's ceiling until the encoded sound is under the
// file's ceiling, and keeps the loudness on target.
TEST(Levelling, ALossyFileIsLevelledUnderItsCeilingAsEncoded) {
    struct Case {
        const char* what;
        FakeMix mix;
        double lift;
        int encodes;
        std::optional<double> limit;
    } cases[] = {
        {"the encoder keeps the peaks", {-20, -3, 0.5}, 0, 1, -1.5},
        {"limited, then lifted 0.3 dB", {-20, -3, 0.5}, 0.3, 2, -1.5 - 0.3 - Exporter::kEncodedMargin},
        // −1.6 dBTP by gain alone, −1.2 encoded: limited at −1.85, which the
        // encoder lifts to −1.45, so once more at −1.95.
        {"gain alone, lifted over the ceiling", {-20, -7.6, 0}, 0.4, 3, -1.95},
        {"gain alone, lifted but still under", {-20, -9, 0}, 0.4, 1, std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::optional<double>> encodedLimits;
        auto encoded = [&](double gain, std::optional<double> limit) -> std::optional<double> {
            encodedLimits.push_back(limit);
            const double peak = limit ? std::min(c.mix.truePeak + gain, *limit) : c.mix.truePeak + gain;
            return peak + c.lift;
        };
        const auto out = Exporter::levelEncoded(
            -14, -1.5, [&](double g, std::optional<double> l) { return c.mix(g, l); }, encoded);
        EXPECT_EQ(out.encodes, c.encodes);
        EXPECT_EQ(static_cast<int>(encodedLimits.size()), c.encodes);
        ASSERT_EQ(out.limit.has_value(), c.limit.has_value());
        if (c.limit) {
            EXPECT_NEAR(*out.limit, *c.limit, 1e-9);
        }
        EXPECT_EQ(out.measurements, static_cast<int>(c.mix.calls.size()));
        // What the file will hold: under the ceiling, at the target.
        EXPECT_LE(*encoded(out.gain, out.limit), -1.5 + 1e-9);
        const auto reached = c.mix(out.gain, out.limit);
        EXPECT_NEAR(reached->lufs, -14, 0.1);
    }
    // A lift that comes and goes, never under the ceiling: after four checks
    // the levelling that came out lowest, not the last unchecked one.
    {
        FakeMix mix{-20, -3, 0.5};
        const double peaks[] = {-1.2, -0.6, -1.4, -1.0};
        std::vector<std::optional<double>> limits;
        auto encoded = [&](double, std::optional<double> limit) -> std::optional<double> {
            limits.push_back(limit);
            return peaks[std::min<std::size_t>(limits.size() - 1, 3)];
        };
        const auto out = Exporter::levelEncoded(
            -14, -1.5, [&](double g, std::optional<double> l) { return mix(g, l); }, encoded);
        ASSERT_EQ(limits.size(), 4u);
        EXPECT_EQ(out.encodes, 4);
        EXPECT_EQ(out.limit, limits[2]) << "the third check came out lowest";
    }
    // An encode that cannot be measured leaves the levelling as it was.
    FakeMix mix{-20, -3, 0.5};
    const auto out = Exporter::levelEncoded(
        -14, -1.5, [&](double g, std::optional<double> l) { return mix(g, l); },
        [](double, std::optional<double>) { return std::optional<double>(); });
    EXPECT_EQ(out.limit, -1.5);
    EXPECT_NEAR(out.gain, 6.5, 1e-9);
}

TEST(Levelling, CeilingsByFormat) {
    ExportSettings s;
    EXPECT_DOUBLE_EQ(Exporter::ceiling(s), -1.5);
    s.codec = ExportSettings::Codec::hevc;
    EXPECT_DOUBLE_EQ(Exporter::ceiling(s), -1.5);
    s.codec = ExportSettings::Codec::proRes;
    EXPECT_DOUBLE_EQ(Exporter::ceiling(s), -1.1);
    s.codec = ExportSettings::Codec::h264;
    s.format = ExportSettings::Format::wav;
    EXPECT_DOUBLE_EQ(Exporter::ceiling(s), -1.1);
}

TEST(Reframing, OnlyWhenTheOutputChangesShape) {
    Project fourThree;
    fourThree.width = 1440;
    fourThree.height = 1080;
    ExportSettings s;
    s.reframe = QPointF(0.3, 0.6);
    EXPECT_FALSE(Exporter::reframePoint(s, fourThree));
    s.height = 720;
    EXPECT_FALSE(Exporter::reframePoint(s, fourThree)) << "smaller, same shape";
    s.shape = ExportSettings::Shape::vertical;
    EXPECT_EQ(Exporter::reframePoint(s, fourThree), QPointF(0.3, 0.6));
    s.shape = ExportSettings::Shape::square;
    EXPECT_EQ(Exporter::reframePoint(s, fourThree), QPointF(0.3, 0.6));
}

// ---- the job's gain and limiter path ------------------------------------------------------

std::vector<float> ramp(int frames, float scale = 0.001f) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = scale * static_cast<float>(i % 100);
    return out;
}

TEST(LimitedSound, PlainSoundIsNotProcessed) {
    LimitedSound plain(0, std::nullopt);
    EXPECT_FALSE(plain.processing());
    EXPECT_EQ(plain.latency(), 0);
    LimitedSound gained(6, std::nullopt);
    EXPECT_TRUE(gained.processing());
    const auto in = ramp(10);
    const auto out = gained.process(in.data(), 10);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_NEAR(out[2 * 7], in[2 * 7] * std::pow(10.0, 6.0 / 20), 1e-6);
    EXPECT_TRUE(gained.tail().empty());
}

TEST(LimitedSound, TheLimitersDelayIsTakenOutOnceAndTheLengthKept) {
    LimitedSound sound(0, -1.5);
    ASSERT_EQ(sound.latency(), 248);
    const auto in = ramp(1000);
    std::vector<float> written;
    // A first buffer shorter than the delay gives nothing.
    auto first = sound.process(in.data(), 100);
    EXPECT_TRUE(first.empty());
    auto second = sound.process(in.data() + 200, 900);
    written.insert(written.end(), second.begin(), second.end());
    EXPECT_EQ(second.size() / 2, 1000u - 248u);
    auto tail = sound.tail();
    EXPECT_EQ(tail.size() / 2, 248u);
    written.insert(written.end(), tail.begin(), tail.end());
    ASSERT_EQ(written.size(), in.size()) << "exactly as many frames as were read";
    // Quiet sound passes unchanged: the first written frame is the first read.
    for (std::size_t i = 0; i < in.size(); i += 97) EXPECT_NEAR(written[i], in[i], 1e-6) << i;
}

TEST(LimitedSound, ASoundShorterThanTheDelayComesFromTheTail) {
    LimitedSound sound(0, -1.5);
    const auto in = ramp(100);
    EXPECT_TRUE(sound.process(in.data(), 100).empty());
    const auto tail = sound.tail();
    ASSERT_EQ(tail.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(tail[i], in[i], 1e-6);
    LimitedSound nothing(0, -1.5);
    EXPECT_TRUE(nothing.tail().empty()) << "before any buffer there is no tail";
}

TEST(LimitedSound, LoudSoundStaysUnderTheCeiling) {
    LimitedSound sound(12, -1.5);
    std::vector<float> in(2 * 48000);
    for (std::size_t i = 0; i < in.size(); i += 2)
        in[i] = in[i + 1] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 997 * static_cast<double>(i / 2) / 48000));
    auto out = sound.process(in.data(), 48000);
    const auto tail = sound.tail();
    out.insert(out.end(), tail.begin(), tail.end());
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, static_cast<float>(std::pow(10.0, -1.5 / 20)) + 1e-6f);
    EXPECT_GT(peak, 0.7f);
}

}  // namespace
}  // namespace qf
