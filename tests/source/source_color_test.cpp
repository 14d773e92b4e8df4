/*
 * Checks how footage is classified and turned into Rec.709 colour, from the track's tags through
 * to finished pixels. A track becomes a SourceColor, which yields either settings for the file
 * reader or a 64-step colour cube. The cube samples the same per-colour conversion that the curve
 * tests call directly, so those tests supply the expected values for the cube and frame tests.
 * Cubes are cached in a RenderContext under their text key, and the tests that count entries start
 * from a fresh context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/av/hdr_to_sdr.h"
#include "source/source_color.h"
#include "support/media_fixtures.h"

using qf::RenderContext;
using qf::SourceColor;
using Log = SourceColor::CameraLog;
namespace av = qf::av;

namespace {

// The expected tables hold four decimals, so a computed entry may differ by half a unit of the
// last one, 0.00005, plus a little for floating-point error. The row sum is taken from the
// computed matrix, because the rounded table can miss 1: the first BT.2020 row adds up to 1.6605 -
// 0.5876 - 0.0728 = 1.0001.
void expectMatrix(const av::Matrix3& m, const double expected[3][3], const char* name) {
    for (int i = 0; i < 3; ++i) {
        double rowSum = 0;
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m[i][j], expected[i][j], 0.00005 + 1e-9) << name << " [" << i << "][" << j << "]";
            rowSum += m[i][j];
        }
        // A row sum of 1 keeps neutrals neutral: equal red, green and blue come out equal. The
        // grey checks further down depend on this.
        EXPECT_NEAR(rowSum, 1.0, 1e-9) << name;
    }
}

av::TrackInfo trackWith(av::TransferFunction transfer, std::map<std::string, std::string> tags = {}) {
    av::TrackInfo t;
    t.type = av::MediaType::video;
    t.color.transfer = transfer;
    t.tags = std::move(tags);
    return t;
}

}  // namespace

TEST(SourceColor, GamutMatricesFromPrimaries) {
    const double bt2020[3][3] = {{1.6605, -0.5876, -0.0728}, {-0.1246, 1.1329, -0.0083}, {-0.0182, -0.1006, 1.1187}};
    const double wide[3][3] = {{1.7073, -0.5190, -0.1883}, {-0.1250, 1.3147, -0.1897}, {-0.0436, -0.1912, 1.2348}};
    const double cinema[3][3] = {{1.9239, -0.7988, -0.1251}, {-0.2043, 1.4959, -0.2916}, {-0.0237, -0.4201, 1.4438}};
    const double sgamut[3][3] = {{1.6269, -0.5401, -0.0868}, {-0.1785, 1.4179, -0.2394}, {-0.0444, -0.1959, 1.2404}};
    const double vgamut[3][3] = {{1.8066, -0.6957, -0.1109}, {-0.1701, 1.3060, -0.1359}, {-0.0252, -0.1545, 1.1797}};
    expectMatrix(SourceColor::rec2020To709(), bt2020, "BT.2020");
    expectMatrix(SourceColor::wideGamutTo709(), wide, "Apple wide gamut");
    const auto& m = SourceColor::cameraMatrices();
    // A fatal check, so a wrong table size ends the test before the lookups with at(), which
    // throws for a missing key.
    ASSERT_EQ(m.size(), 6u);
    expectMatrix(m.at(Log::canonLog3), cinema, "Cinema Gamut");
    expectMatrix(m.at(Log::canonLog2), cinema, "Cinema Gamut");
    expectMatrix(m.at(Log::sonySLog3), sgamut, "S-Gamut3.Cine");
    expectMatrix(m.at(Log::panasonicVLog), vgamut, "V-Gamut");
    expectMatrix(m.at(Log::fujiFLog2), bt2020, "F-Log2");
    expectMatrix(m.at(Log::nikonNLog), bt2020, "N-Log");
}

TEST(SourceColor, ClassifiesTracks) {
    using K = SourceColor::Kind;
    // A recognised log tag wins over the transfer function. Its name and value match in either
    // case, and the name may carry a dotted prefix. An unknown value falls back to the transfer
    // function, so the hlg row stays hlg. A plain "ends with" test on the name would not do:
    // NotLogTransferFunction must not count.
    struct Case {
        av::TransferFunction transfer;
        std::map<std::string, std::string> tags;
        K expected;
    } cases[] = {
        {av::TransferFunction::bt709, {}, K::standard},
        {av::TransferFunction::unspecified, {}, K::standard},
        {av::TransferFunction::hlg, {}, K::hlg},
        {av::TransferFunction::pq, {}, K::pq},
        {av::TransferFunction::bt709, {{"LogTransferFunction", "Apple-Log"}}, K::appleLog},
        {av::TransferFunction::bt709, {{"logtransferfunction", "apple-log2"}}, K::appleLog2},
        {av::TransferFunction::bt709, {{"LogTransferFunction", "apple-log wide-gamut"}}, K::appleLog2},
        {av::TransferFunction::hlg, {{"LogTransferFunction", "some-other-log"}}, K::hlg},
        {av::TransferFunction::bt709, {{"com.apple.quicktime.LogTransferFunction", "apple-log"}}, K::appleLog},
        {av::TransferFunction::bt709, {{"NotLogTransferFunction", "apple-log"}}, K::standard},
    };
    for (const auto& c : cases) {
        av::TrackInfo t = trackWith(c.transfer, c.tags);
        EXPECT_EQ(SourceColor::of(&t).kind(), c.expected);
    }
    EXPECT_EQ(SourceColor::of(nullptr), SourceColor::standard());

    // Real files check that the colour information read by MediaFile leads to the same answer as
    // the hand-built tracks above.
    auto hlg = av::MediaFile::open(qf::test::MediaFixtures::shared().hevcHlg().toStdString());
    ASSERT_TRUE(hlg);
    EXPECT_EQ(SourceColor::of(hlg->firstTrack(av::MediaType::video)), SourceColor::hlg());
    EXPECT_TRUE(SourceColor::hlg().isHDR());
    EXPECT_FALSE(SourceColor::appleLog().isHDR());
    auto sdr = av::MediaFile::open(qf::test::MediaFixtures::shared().h264().toStdString());
    EXPECT_EQ(SourceColor::of(sdr->firstTrack(av::MediaType::video)), SourceColor::standard());
}

TEST(SourceColor, EqualityAndCameraNames) {
    // Both the curve and the exposure take part in equality; changing either one makes a different
    // source colour.
    EXPECT_EQ(SourceColor::camera(Log::sonySLog3, 0.5), SourceColor::camera(Log::sonySLog3, 0.5));
    EXPECT_NE(SourceColor::camera(Log::sonySLog3, 0.5), SourceColor::camera(Log::sonySLog3, 0.6));
    EXPECT_NE(SourceColor::camera(Log::sonySLog3, 0.5), SourceColor::camera(Log::canonLog3, 0.5));
    EXPECT_NE(SourceColor::hlg(), SourceColor::pq());
    for (Log log : SourceColor::allCameraLogs()) EXPECT_EQ(SourceColor::cameraLog(SourceColor::rawValue(log)), log);
    EXPECT_EQ(SourceColor::rawValue(Log::panasonicVLog), "panasonicVLog");
    // Names must match exactly: a different capital, a short form or a trailing space gives no
    // curve instead of a near guess.
    for (const char* bad : {"CanonLog3", "slog3", "", "nikonNLog "}) EXPECT_FALSE(SourceColor::cameraLog(bad)) << bad;
}

// A Log exposure far beyond the row's range, as a project file may hold it,
// still gives colours: bright codes go to white, codes below the curve's black
// to black, never a value that is not a number.
TEST(SourceColor, FarLogExposuresGiveColoursWithinRange) {
    // Exposure is a gain of two to the power of the stops. As a double, 2^2000 overflows to
    // infinity, and infinity times a light of zero is not a number; 2^-2000 underflows to zero.
    // The three exposures and four codes cover these combinations for each curve.
    for (Log log : SourceColor::allCameraLogs())
        for (double stops : {2000.0, 1e300, -2000.0})
            for (double code : {0.0, 0.05, 0.5, 1.0}) {
                const auto out = SourceColor::cameraToRec709(log, {code, code, code}, stops);
                for (double v : out) {
                    ASSERT_FALSE(std::isnan(v)) << SourceColor::rawValue(log) << " " << stops << " " << code;
                    EXPECT_GE(v, 0.0);
                    EXPECT_LE(v, 1.0);
                }
                // A hugely negative exposure blackens even code 1.0. With a hugely positive one,
                // white is expected only where the curve gives real light; codes at or near its
                // black have just the range check above.
                if (stops < 0) {
                    EXPECT_NEAR(out[1], 0.0, 1e-6) << SourceColor::rawValue(log) << " " << code;
                } else if (SourceColor::sceneLight(log, code) > 1e-6) {
                    EXPECT_NEAR(out[1], 1.0, 1e-6) << SourceColor::rawValue(log) << " " << code;
                }
            }
}

TEST(SourceColor, ReadSettings) {
    EXPECT_EQ(SourceColor::standard().readSettings(), av::VideoReadOverrides{});
    EXPECT_EQ(SourceColor::appleLog().readSettings(), av::VideoReadOverrides{});
    // HLG and PQ are brought to Rec.709 by the reader, through these overrides. That is why they
    // have no cube and why toRec709 hands their frames back unchanged.
    av::VideoReadOverrides rec709{av::PixelFormat::bgra8, av::ColorTags::rec709()};
    EXPECT_EQ(SourceColor::hlg().readSettings(), rec709);
    EXPECT_EQ(SourceColor::pq().readSettings(), rec709);
    // A separate request that keeps the HLG signal as it is, in half floats, unlike
    // hlg().readSettings().
    EXPECT_EQ(SourceColor::hlgReadSettings(), (av::VideoReadOverrides{av::PixelFormat::rgba16f, av::ColorTags::hlg2020()}));
}

TEST(SourceColor, CurveExamples) {
    // Apple Log black stays black.
    auto black = SourceColor::appleLog().convert({0, 0, 0});
    for (double v : black) EXPECT_EQ(v, 0.0);
    // A grey whose linear light after the matrix is 1.0 is soft-clipped, not white.
    const double code = 0.5;
    // Exposing by log2(1 / light) stops multiplies the light by exactly 1 / light, so the grey
    // reaches 1.0 whatever the curve gives for this code.
    const double light = SourceColor::sceneLight(Log::canonLog3, code);
    auto grey = SourceColor::cameraToRec709(Log::canonLog3, {code, code, code}, std::log2(1.0 / light));
    // The soft clip bends light above 0.7 into the remaining 0.3: 1.0 becomes 0.7 + 0.3 * 0.632 =
    // 0.8896, which the Rec.709 curve encodes as 0.9437. Without the clip the result would be
    // 1.099 - 0.099 = 1.0.
    const double expected = 1.099 * std::pow(0.7 + 0.3 * (1 - std::exp(-1.0)), 0.45) - 0.099;
    for (double v : grey) EXPECT_NEAR(v, expected, 1e-9);
    EXPECT_NEAR(expected, 0.9437, 0.0001);
    // Each curve at its published reference points.
    struct Case {
        Log log;
        double code, light, tolerance;
    } cases[] = {
        {Log::sonySLog3, (420.0 - 64) / 876, 0.18, 1e-6},      // 18 % grey at code 420
        {Log::sonySLog3, (95.0 - 64) / 876, 0.0, 1e-9},        // black at code 95
        {Log::panasonicVLog, (0.423 * 1023 - 64) / 876, 0.18, 0.002},
        {Log::nikonNLog, (619.0 - 64) / 876, 1.0, 1e-9},        // e^0 at code 619
        {Log::canonLog3, 0.12512219, 0.0, 1e-9},                // the linear segment's zero
        {Log::canonLog2, 0.035388128, -0.0, 1e-9},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SourceColor::sceneLight(c.log, c.code), c.light, c.tolerance) << SourceColor::rawValue(c.log);
    // Apple Log: 18 % grey sits near code 0.4883; its wide-gamut twin too.
    auto mid = SourceColor::appleLog().convert({0.48847, 0.48847, 0.48847});
    // 0.18 lies below the soft clip's 0.7, so only the Rec.709 curve applies, giving about 0.409.
    EXPECT_NEAR(mid[0], 1.099 * std::pow(0.18, 0.45) - 0.099, 0.01);
}

TEST(SourceColor, CubeKeysAndSharing) {
    RenderContext context;
    EXPECT_EQ(SourceColor::appleLog().cubeKey(), "log");
    EXPECT_EQ(SourceColor::appleLog2().cubeKey(), "log2");
    // The key joins the curve's raw name and the stops, written with at least one decimal and no
    // binary rounding tail: 0 gives 0.0 and 0.1 stays 0.1. Different exposures need different
    // keys, or they would share a cube.
    EXPECT_EQ(SourceColor::camera(Log::sonySLog3, 0).cubeKey(), "camera.sonySLog3.0.0");
    EXPECT_EQ(SourceColor::camera(Log::canonLog2, 1.5).cubeKey(), "camera.canonLog2.1.5");
    EXPECT_EQ(SourceColor::camera(Log::fujiFLog2, 0.1).cubeKey(), "camera.fujiFLog2.0.1");
    EXPECT_EQ(SourceColor::camera(Log::fujiFLog2, -0.3).cubeKey(), "camera.fujiFLog2.-0.3");
    EXPECT_EQ(SourceColor::standard().cubeKey(), "");
    EXPECT_EQ(SourceColor::hlg().cube(context), nullptr);

        auto a = SourceColor::camera(Log::sonySLog3, 0.5).cube(context);
    auto b = SourceColor::camera(Log::sonySLog3, 0.5).cube(context);
    // This compares pointers: the second request must return the cached cube itself, not an equal
    // copy.
    EXPECT_EQ(a, b);
    EXPECT_EQ(SourceColor::cachedCubeCount(context), 1u);
    SourceColor::camera(Log::sonySLog3, 0.6).cube(context);
    EXPECT_EQ(SourceColor::cachedCubeCount(context), 2u);

    // Layout: red fastest, then green, then blue; alpha 1.
    ASSERT_EQ(a->size(), 64u * 64 * 64 * 4);
    // Each lattice point takes four floats. Point (63, 10, 20) starts at ((20 * 64 + 10) * 64 +
    // 63) * 4 = 330492. The three indices differ, so swapped axes would read another colour.
    auto at = [&](int r, int g, int bl) { return a->data() + ((bl * 64 + g) * 64 + r) * 4; };
    // Index i stands for code i / 63, so the last of the 64 steps is exactly 1.0.
    auto expected = SourceColor::camera(Log::sonySLog3, 0.5).convert({1.0, 10 / 63.0, 20 / 63.0});
    const float* p = at(63, 10, 20);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(p[c], static_cast<float>(expected[c]));
    EXPECT_EQ(p[3], 1.0f);
}

TEST(SourceColor, FullCacheDropsCameraCubesButKeepsAppleLog) {
    RenderContext context;
        // These two go in first, so a cache that simply dropped its oldest entries would lose them
        // and fail below.
        SourceColor::appleLog().cube(context);
    SourceColor::appleLog2().cube(context);
    // Eleven exposures, 0.0 to 1.0, make eleven keys; with the two log cubes that is 13. The next
    // new cube clears the camera ones and is then stored itself, leaving 2 + 1 = 3.
    for (int i = 0; i < 11; ++i) SourceColor::camera(Log::nikonNLog, i / 10.0).cube(context);
    ASSERT_EQ(SourceColor::cachedCubeCount(context), 13u);
    SourceColor::camera(Log::canonLog3, 2.0).cube(context);
    EXPECT_EQ(SourceColor::cachedCubeCount(context), 3u);
    EXPECT_TRUE(SourceColor::hasCachedCube(context, "log"));
    EXPECT_TRUE(SourceColor::hasCachedCube(context, "log2"));
    EXPECT_TRUE(SourceColor::hasCachedCube(context, "camera.canonLog3.2.0"));
    EXPECT_FALSE(SourceColor::hasCachedCube(context, "camera.nikonNLog.0.0"));
}

TEST(SourceColor, ToRec709) {
    RenderContext context;
    auto frame = av::VideoFrame::allocate(4, 2, av::PixelFormat::rgba16f);
    for (int y = 0; y < 2; ++y) {
        auto* p = reinterpret_cast<std::uint16_t*>(frame->row(y));
        // Red takes lattice steps 12, 21, 30 and 39 along the row, green stays at 32, and blue is
        // 6 or 26 by row. Mixed-up channels, columns or rows would therefore show.
        for (int x = 0; x < 4; ++x) {
            // Lattice values, where the cube is exact.
            p[4 * x + 0] = av::floatToHalf((9.0f * x + 12) / 63);
            p[4 * x + 1] = av::floatToHalf(32.0f / 63);
            p[4 * x + 2] = av::floatToHalf((20.0f * y + 6) / 63);
            p[4 * x + 3] = av::floatToHalf(x == 0 ? 0.5f : 1.0f);
        }
    }
    av::FramePtr image = frame;
    // No cube: the very same picture.
    for (const SourceColor& c : {SourceColor::standard(), SourceColor::hlg(), SourceColor::pq()})
        EXPECT_EQ(c.toRec709(context, image), image);
    SourceColor log = SourceColor::appleLog();
    av::FramePtr out = log.toRec709(context, image);
    // A fatal check that conversion made a new frame. Its colour tags must change along with its
    // pixels, as checked below.
    ASSERT_NE(out, image);
    EXPECT_EQ(out->width(), 4);
    EXPECT_EQ(out->color, av::ColorTags::rec709());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            auto expected = log.convert({(9.0 * x + 12) / 63, 32.0 / 63, (20.0 * y + 6) / 63});
            // Half floats round the inputs slightly off the lattice points, hence the tolerance.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(av::componentAt(*out, x, y, c), expected[c], 0.003);
            EXPECT_FLOAT_EQ(av::componentAt(*out, x, y, 3), x == 0 ? 0.5f : 1.0f);  // alpha kept
        }
    // Values that are not numbers or out of range read as the nearest lattice edge, never outside the cube.
    auto odd = av::VideoFrame::allocate(3, 1, av::PixelFormat::rgba16f);
    auto* q = reinterpret_cast<std::uint16_t*>(odd->row(0));
    // Written as raw half-float bits. A NaN fails every ordered comparison, so a careless clamp
    // can let it through, and converting it to an integer index is undefined behaviour.
    const std::uint16_t nan = 0x7E00, inf = 0x7C00, negInf = 0xFC00;
    const std::uint16_t pixels[3][3] = {{nan, nan, nan}, {negInf, negInf, negInf}, {inf, inf, inf}};
    for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 3; ++c) q[4 * x + c] = pixels[x][c];
        q[4 * x + 3] = av::floatToHalf(1.0f);
    }
    av::FramePtr edges = log.toRec709(context, odd);
    ASSERT_TRUE(edges);
    // NaN and minus infinity land on the black edge, plus infinity on the white one.
    const double expectedEdge[3] = {log.convert({0, 0, 0})[0], log.convert({0, 0, 0})[0], log.convert({1, 1, 1})[0]};
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(av::componentAt(*edges, x, 0, 0), expectedEdge[x], 0.003) << x;
}
