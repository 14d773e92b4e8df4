// The picture family's pieces: the ".cube" texts it feeds the reader, the
// upscaler's comparison and line, the inset readings' verdict, the frame
// shape figures, the pixel reads of placed pictures, and the inset check's
// SKIP and FAIL lines when its fixture is missing or gives no media.

#include <cmath>

#include <QFile>
#include <gtest/gtest.h>

#include "diagnostics/log.h"
#include "diagnostics/measures.h"
#include "diagnostics/picture_checks.h"
#include "diagnostics/self_test.h"
#include "diagnostics/waits.h"
#include "platform/image/operations.h"
#include "render/lut_file.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::diagnostics {
namespace {

TEST(PictureChecks, CubeTextsCarryTheVariantsTheyStandFor) {
    // A fixture that lost its tab, comment, CRLF or Latin-1 byte would let a
    // reader that cannot handle them pass the check.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> holds;
    } cases[] = {
        {"camera maker", cameraMakerCube(), {"# Created by DJI\n", "LUT_3D_SIZE\t2\n"}},
        {"tabs", tabbedCube(), {"TITLE \"Tabs\"\n", "0.0\t0.0\t0.0 # row\r\n", "1.0\t1.0\t1.0 # row\r\n"}},
        {"latin-1", latin1Cube(), {"# \xA9 2019\n", "LUT_3D_SIZE 2\n"}},
    };
    for (const auto& c : cases) {
        for (const std::string& part : c.holds) EXPECT_NE(c.text.find(part), std::string::npos) << c.what << ": " << part;
        const auto table = CubeLUT::fromBytes(c.text);
        ASSERT_TRUE(table) << c.what;
        EXPECT_EQ(table->size(), 2) << c.what;
        const auto mid = table->sample({0.25, 0.5, 0.75});
        EXPECT_NEAR(mid[0] + mid[1] + mid[2], 1.5, 1e-9) << c.what << ": not the identity";
    }
    EXPECT_EQ(latin1Cube().find("\xC2\xA9"), std::string::npos) << "the © must be one Latin-1 byte, not UTF-8";
    EXPECT_EQ(identityCubeBody(), "0.0 0.0 0.0\n1.0 0.0 0.0\n0.0 1.0 0.0\n1.0 1.0 0.0\n"
                                  "0.0 0.0 1.0\n1.0 0.0 1.0\n0.0 1.0 1.0\n1.0 1.0 1.0\n");
}

// A 1280 × 720 RGBA bitmap: red band on top, blue at the bottom, dark left, light right.
std::vector<std::uint8_t> bands() {
    std::vector<std::uint8_t> b(1280 * 720 * 4);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            std::uint8_t* p = &b[(static_cast<std::size_t>(y) * 1280 + x) * 4];
            const std::array<std::uint8_t, 3> c = y < 120   ? std::array<std::uint8_t, 3>{230, 26, 26}
                                                   : y >= 600 ? std::array<std::uint8_t, 3>{26, 26, 230}
                                                   : x < 640  ? std::array<std::uint8_t, 3>{51, 51, 51}
                                                              : std::array<std::uint8_t, 3>{204, 204, 204};
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    return b;
}

TEST(PictureChecks, TheEnlargementMustAgreeAtEverySamplePointWithin13) {
    const auto plain = bands();
    std::vector<std::uint8_t> mirrored(plain.size());
    for (int y = 0; y < 720; ++y)
        std::copy_n(&plain[static_cast<std::size_t>(719 - y) * 1280 * 4], 1280 * 4,
                    &mirrored[static_cast<std::size_t>(y) * 1280 * 4]);
    const auto shifted = [&](int by, int channel) {
        auto b = plain;
        const auto [x, y] = kUpscaleSamples[3];
        b[(static_cast<std::size_t>(y) * 1280 + x) * 4 + channel] -= static_cast<std::uint8_t>(by);
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> upscaled;
        bool same;
    } cases[] = {
        {"equal", plain, true},
        {"upside down", mirrored, false},
        {"13 off in blue", shifted(13, 2), true},
        {"14 off in green", shifted(14, 1), false},
        {"no bitmap", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(sameWayUpAndColours(c.upscaled, plain), c.same) << c.what;
}

TEST(PictureChecks, AnUpscaleLineFailsOnAWiderEdgeOrWrongColoursOrAnEdgeNoSharperThanBilinear) {
    EXPECT_EQ(upscaleLine(true, {2, 2.92}, {2, 3.4}, 57.46),
              "UPSCALE OK sameWayUpAndColours=true edge=2 px (plain 2) rise=2.92 px (plain 3.40) 1080p→4K=57.5 ms a frame");
    EXPECT_EQ(upscaleLine(true, {4, 2.9}, {3, 3.4}, 1),
              "UPSCALE FAIL sameWayUpAndColours=true edge=4 px (plain 3) rise=2.90 px (plain 3.40) 1080p→4K=1.0 ms a frame");
    EXPECT_EQ(upscaleLine(false, {1, 2.9}, {3, 3.4}, 1).rfind("UPSCALE FAIL sameWayUpAndColours=false", 0), 0u);
    const struct {
        const char* what;
        EdgeWidth edge;
        bool ok;
    } cases[] = {
        {"as sharp as bilinear: the same pixel count and the same rise", {2, 3.4}, false},
        {"sharper by less than a tenth of a pixel", {2, 3.35}, false},
        {"sharper by a tenth", {2, 3.3}, true},
        {"no edge found", {2, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(upscalePasses(true, c.edge, {2, 3.4}), c.ok) << c.what;
}

TEST(PictureChecks, TheRiseTellsLanczosFromBilinearWhereTheMidLevelCountCannot) {
    // Row 360 around an edge between 51 and 204 at x 639.5, sampled as a 4×
    // enlargement of a hard edge would be: bilinear ramps over four pixels,
    // Lanczos (three lobes) rises sooner and rings a little on either side.
    const auto row = [](std::vector<double> across) {
        std::vector<std::uint8_t> frame(std::size_t(1280) * 720 * 4, 0);
        for (int x = 560; x < 720; ++x) {
            const int i = x - 636;
            const double v = i < 0 ? across.front() : i >= int(across.size()) ? across.back() : across[std::size_t(i)];
            frame[(std::size_t(360) * 1280 + x) * 4] = static_cast<std::uint8_t>(std::lround(51 + 153 * v));
        }
        return frame;
    };
    const auto bilinear = row({0, 0, 0.125, 0.375, 0.625, 0.875, 1});
    const auto lanczos = row({0, -0.065, 0.092, 0.35, 0.65, 0.908, 1.065, 1});
    EXPECT_EQ(soft(bilinear), 2);
    EXPECT_EQ(soft(lanczos), 2);
    EXPECT_NEAR(rise(bilinear), 3.39, 0.02);
    EXPECT_NEAR(rise(lanczos), 2.94, 0.03);
    EXPECT_EQ(rise(std::vector<std::uint8_t>(std::size_t(1280) * 720 * 4, 90)), 0) << "no edge";
}

TEST(PictureChecks, TheInsetReadingsNeedTheBackgroundAroundAndTheShadowBelow) {
    const struct {
        int corner, under, far;
        bool ok;
    } cases[] = {
        {255, 163, 255, true},  {216, 189, 294, true},   // both bounds of 39 inclusive
        {215, 163, 255, false}, {255, 163, 295, false},  // one past them
        {255, 190, 255, false},                          // no shadow under the picture
    };
    for (const auto& c : cases)
        EXPECT_EQ(pipPasses(c.corner, c.under, c.far), c.ok) << c.corner << " " << c.under << " " << c.far;
}

TEST(PictureChecks, FrameShapeFigures) {
    EXPECT_EQ(sizeText(1080, 1920), "(1080.0, 1920.0)");
    EXPECT_EQ(sizeText(0, 0), "(0.0, 0.0)");
    EXPECT_EQ(leftVsRight({}, {}), 0);
    EXPECT_EQ(leftVsRight({1, 2}, {1}), 0);
    EXPECT_DOUBLE_EQ(leftVsRight({10, 20, 30, 40}, {20, 0, 30, 45}), (10 + 20 + 0 + 5) / 4.0);
    EXPECT_LT(filmPrintWorst(), 0.002);
}

TEST(PictureChecks, PixelsOfAPlacedPictureAreReadFromTheBottomLeft) {
    // 4 × 2 at (10, 20): its lower row red, its upper row green (canvas y up).
    image::Picture p = image::solid({10, 20, 4, 1}, {1, 0, 0, 1}, image::PixelFormat::bgra8);
    p = image::over(image::solid({10, 21, 4, 1}, {0, 1, 0, 1}, image::PixelFormat::bgra8), p);
    const struct {
        int x, y;
        std::array<double, 4> rgba;
    } cases[] = {
        {10, 20, {1, 0, 0, 1}}, {13, 21, {0, 1, 0, 1}}, {9, 20, {0, 0, 0, 0}}, {10, 22, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel(p, c.x, c.y), c.rgba) << c.x << ", " << c.y;

    // A bitmap of the canvas area runs from its top row: green first.
    const auto bitmap = rgbaBitmap(p, {10, 20, 4, 2});
    ASSERT_EQ(bitmap.size(), 4u * 2 * 4);
    EXPECT_EQ(bitmap[1], 255);          // row 0, green
    EXPECT_EQ(bitmap[4 * 4 + 0], 255);  // row 1, red
    // A float picture reads the same.
    EXPECT_EQ(pixel(image::converted(p, image::PixelFormat::rgbaF32), 13, 21), (std::array<double, 4>{0, 1, 0, 1}));
}

class PipCheckTest : public ::testing::Test {
protected:
    PipCheckTest() {
        setLogSinkForTesting([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~PipCheckTest() override { setLogSinkForTesting({}); }

    // Runs the inset check alone over a media folder; its status.
    int runPip(std::shared_ptr<SelfTestRun> run) {
        CheckTable all, table;
        addPictureChecks(all);
        for (const CheckEntry& e : all.entries())
            if (e.name == "EFFECTS PIP") table.add(e);
        auto status = std::make_shared<int>(-1);
        SelfTest::runChecks(run, table, [status](int s) { *status = s; });
        waitUntil([&] { return *status != -1; }, 300000);
        return *status;
    }
    std::shared_ptr<SelfTestRun> runIn(const QString& folder) {
        auto run = std::make_shared<SelfTestRun>();
        run->mediaDir = folder;
        run->outDir = folder;
        return run;
    }

    std::vector<std::string> lines;
    test::TempDir dir;
};

TEST_F(PipCheckTest, AMissingFixtureSkipsAndOneWithoutMediaFails) {
    EXPECT_EQ(runPip(runIn(dir.path())), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"EFFECTS PIP SKIP needs a_clip.mp4", "SELFTEST OK"}));

    lines.clear();
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().garbage(), dir.file("a_clip.mp4")));
    EXPECT_EQ(runPip(runIn(dir.path())), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"EFFECTS PIP FAIL a_clip.mp4 gave no media", "SELFTEST FAIL"}));
}

TEST_F(PipCheckTest, AFixtureHandedOverIsTakenInsteadOfImportingAgain) {
    // The folder holds a real movie, but the handed fixture says its import gave nothing.
    ASSERT_TRUE(QFile::copy(test::MediaFixtures::shared().h264(), dir.file("a_clip.mp4")));
    auto run = runIn(dir.path());
    PipFixture handed;
    handed.present = true;
    handOverPipFixture(*run, std::move(handed));
    EXPECT_EQ(runPip(run), 1);
    EXPECT_EQ(lines.front(), "EFFECTS PIP FAIL a_clip.mp4 gave no media");
    EXPECT_FALSE(takePipFixture(*run)) << "taken once";

    // Without a handed fixture the check imports the movie itself and draws the inset.
    lines.clear();
    EXPECT_EQ(runPip(runIn(dir.path())), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("EFFECTS PIP OK corner ", 0), 0u) << lines.front();
}

}  // namespace
}  // namespace qf::diagnostics
