// The luma scope: levels, tints and shares measured from frames made here
// (white, black, thresholds, half-float highlights, NaN samples, cropped and
// padded rows), the sampling of large frames, the badge numbers, the poller
// (one measurement per distinct frame, unsupported frames kept out), the
// panel's folding, and screenshots of both variants.

#include <cmath>
#include <cstring>
#include <memory>

#include <QTest>

#include "platform/av/video_frame.h"
#include "ui/viewer/luma_scope.h"
#include "viewer_widgets_fixture.h"

namespace qf::test {
namespace {

using viewer::LumaMeasure;
using viewer::LumaScope;
using viewer::LumaScopeView;
using image::Frame;
using image::PixelFormat;

Frame bgraFrame(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Frame f = Frame::make(w, h, PixelFormat::bgra8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = f.row(y) + x * 4;
            px[0] = b;
            px[1] = g;
            px[2] = r;
            px[3] = 255;
        }
    return f;
}

Frame halfFrame(int w, int h, float v) {
    Frame f = Frame::make(w, h, PixelFormat::rgba16f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* px = f.rowAs<std::uint16_t>(y) + x * 4;
            px[0] = px[1] = px[2] = image::floatToHalf(v);
            px[3] = image::floatToHalf(1);
        }
    return f;
}

void setHalf(Frame& f, int x, int y, std::uint16_t bits) {
    auto* px = f.rowAs<std::uint16_t>(y) + x * 4;
    px[0] = px[1] = px[2] = bits;
}

// The picture rows (levels) holding any drawn cell, level 159 first.
std::vector<int> drawnLevels(const QImage& picture) {
    std::vector<int> levels;
    for (int row = 0; row < picture.height(); ++row)
        for (int c = 0; c < picture.width(); ++c)
            if (picture.pixelColor(c, row).alpha() > 0) {
                levels.push_back(LumaMeasure::kLevels - 1 - row);
                break;
            }
    return levels;
}

int drawnColumns(const QImage& picture) {
    int n = 0;
    for (int c = 0; c < picture.width(); ++c)
        for (int row = 0; row < picture.height(); ++row)
            if (picture.pixelColor(c, row).alpha() > 0) {
                ++n;
                break;
            }
    return n;
}

// The raw bytes (R, G, B, A) of one picture cell.
std::array<int, 4> cell(const QImage& picture, int column, int level) {
    const std::uint8_t* px = picture.constScanLine(LumaMeasure::kLevels - 1 - level) + column * 4;
    return {px[0], px[1], px[2], px[3]};
}

TEST(LumaMeasure, WhiteIsAllClippedOnTheTopRowInRed) {
    auto m = viewer::measureLuma(bgraFrame(64, 48, 255, 255, 255));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->image.size(), QSize(360, 160));
    EXPECT_EQ(m->image.bytesPerLine(), 1440);
    EXPECT_DOUBLE_EQ(m->clipped, 1.0);
    EXPECT_DOUBLE_EQ(m->crushed, 0.0);
    EXPECT_EQ(m->samples, 64 * 48);
    EXPECT_EQ(drawnLevels(m->image), std::vector<int>{159});
    // Every cell holds far more than the normaliser: full intensity, red tint,
    // bytes truncated (0.33 × 255 = 84.15, 0.36 × 255 = 91.8).
    EXPECT_EQ(cell(m->image, 0, 159), (std::array<int, 4>{255, 84, 91, 255}));
    EXPECT_EQ(viewer::lumaPercent(m->clipped), "100%");
}

TEST(LumaMeasure, BlackIsAllCrushedOnTheBottomRowInBlue) {
    auto m = viewer::measureLuma(bgraFrame(64, 48, 0, 0, 0));
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->crushed, 1.0);
    EXPECT_DOUBLE_EQ(m->clipped, 0.0);
    EXPECT_EQ(drawnLevels(m->image), std::vector<int>{0});
    EXPECT_EQ(cell(m->image, 0, 0), (std::array<int, 4>{79, 140, 244, 255}));
}

TEST(LumaMeasure, SharesFollowTheLumaNotTheLevel) {
    struct Case {
        float value;  // R = G = B, as a half float
        int level;
        bool clipped;
        bool crushed;
    } cases[] = {
        {0.0049f, 1, false, true},   // level 1 (0.78 rounds up) but still crushed
        {0.004f, 1, false, true},
        {0.0031f, 0, false, true},
        {0.006f, 1, false, false},
        {0.25f, 40, false, false},   // 39.75 rounds up
        {0.994f, 158, false, false},
        {0.996f, 158, true, false},  // clipped below the top level
        {1.0f, 159, true, false},
        {4.0f, 159, true, false},    // highlights above 1 on the top level
        {-0.5f, 0, false, true},     // negatives on the bottom level
        {60000.0f, 159, true, false},
    };
    for (const auto& c : cases) {
        auto m = viewer::measureLuma(halfFrame(8, 4, c.value));
        ASSERT_TRUE(m) << c.value;
        EXPECT_EQ(drawnLevels(m->image), std::vector<int>{c.level}) << c.value;
        EXPECT_DOUBLE_EQ(m->clipped, c.clipped ? 1.0 : 0.0) << c.value;
        EXPECT_DOUBLE_EQ(m->crushed, c.crushed ? 1.0 : 0.0) << c.value;
    }
}

TEST(LumaMeasure, NonFiniteSamplesAreLeftOut) {
    Frame f = halfFrame(4, 1, 0.25f);
    setHalf(f, 0, 0, 0x7E00);  // NaN
    setHalf(f, 1, 0, 0x7C00);  // +infinity
    setHalf(f, 2, 0, 0xFC00);  // −infinity
    auto m = viewer::measureLuma(f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->samples, 1);
    EXPECT_DOUBLE_EQ(m->clipped, 0);
    EXPECT_DOUBLE_EQ(m->crushed, 0);
    EXPECT_EQ(drawnLevels(m->image), std::vector<int>{40});

    // A frame of nothing but NaN: measured, empty, no shares.
    Frame nan = halfFrame(3, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) setHalf(nan, x, y, 0x7E00);
    m = viewer::measureLuma(nan);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->samples, 0);
    EXPECT_TRUE(drawnLevels(m->image).empty());
    EXPECT_DOUBLE_EQ(m->clipped, 0);
}

TEST(LumaMeasure, RowsAreReadWithTheFramesOwnStride) {
    // The right half of a frame whose left half is white: a view whose rows
    // lie 400 bytes apart, though each is only 200 bytes of pixels.
    Frame whole = bgraFrame(100, 50, 255, 255, 255);
    for (int y = 0; y < 50; ++y) std::memset(whole.row(y) + 200, 0, 200);
    Frame right = whole.view(50, 0, 50, 50);
    ASSERT_EQ(right.stride(), whole.stride());
    auto m = viewer::measureLuma(right);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->crushed, 1.0);
    EXPECT_DOUBLE_EQ(m->clipped, 0.0);

    // A buffer with padding after each row, the padding bright.
    const int w = 10, h = 6;
    const std::size_t stride = w * 4 + 64;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(stride * h, 255);
    for (int y = 0; y < h; ++y) std::memset(bytes->data() + y * stride, 0, w * 4);
    Frame padded = Frame::wrap(bytes->data(), w, h, stride, PixelFormat::bgra8, bytes);
    m = viewer::measureLuma(padded);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->samples, w * h);
    EXPECT_DOUBLE_EQ(m->crushed, 1.0);
}

TEST(LumaMeasure, LargeFramesAreSampledSmallOnesInFull) {
    EXPECT_EQ(viewer::lumaColumnStep(1920), 5);
    EXPECT_EQ(viewer::lumaRowStep(1080), 4);
    EXPECT_EQ(viewer::lumaColumnStep(359), 1);
    EXPECT_EQ(viewer::lumaColumnStep(360), 1);
    EXPECT_EQ(viewer::lumaColumnStep(719), 1);
    EXPECT_EQ(viewer::lumaColumnStep(720), 2);
    EXPECT_EQ(viewer::lumaRowStep(249), 1);
    EXPECT_EQ(viewer::lumaRowStep(500), 2);

    auto hd = viewer::measureLuma(bgraFrame(1920, 1080, 128, 128, 128));
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->samples, 384 * 270);  // 103,680
    EXPECT_EQ(drawnColumns(hd->image), 360);

    // 300 columns spread over 360: each frame column lands on its own
    // picture column, so 60 stay empty.
    auto narrow = viewer::measureLuma(bgraFrame(300, 10, 128, 128, 128));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(drawnColumns(narrow->image), 300);

    // One pixel: one sample, drawn at full intensity.
    auto one = viewer::measureLuma(bgraFrame(1, 1, 128, 128, 128));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->samples, 1);
    EXPECT_EQ(drawnColumns(one->image), 1);
    const int level = drawnLevels(one->image).at(0);
    EXPECT_EQ(cell(one->image, 0, level)[3], 255);
}

TEST(LumaMeasure, FewSamplesAreFaintButVisible) {
    // Two columns: one sample at mid grey over 1,000 white ones spread out.
    Frame f = bgraFrame(2, 720, 255, 255, 255);
    std::uint8_t* px = f.row(0);
    px[0] = px[1] = px[2] = 128;
    auto m = viewer::measureLuma(f);
    ASSERT_TRUE(m);
    const int level = static_cast<int>(std::lround(128 / 255.0f * 159));
    const auto faint = cell(m->image, 0, level);
    // g = max(samples ÷ 360 ÷ 20, 1) = 1 here, so one sample is √1 × 0.88 + 0.12 = 1.
    EXPECT_EQ(faint[3], 255);
    // With many samples per column a single one drops toward 12 %.
    Frame big = bgraFrame(360, 1000, 255, 255, 255);
    std::uint8_t* p = big.row(0);
    p[0] = p[1] = p[2] = 128;
    m = viewer::measureLuma(big);
    ASSERT_TRUE(m);
    const float g = std::max(static_cast<float>(m->samples) / 360 / 20, 1.0f);
    const float u = std::min(std::sqrt(1 / g) * 0.88f + 0.12f, 1.0f);
    EXPECT_EQ(cell(m->image, 0, level)[3], static_cast<int>(u * 255));
    EXPECT_LT(cell(m->image, 0, level)[3], 255);
}

TEST(LumaMeasure, OtherFormatsGiveNothing) {
    EXPECT_FALSE(viewer::measureLuma(Frame::zeros(8, 8, PixelFormat::gray8)));
    EXPECT_FALSE(viewer::measureLuma(Frame::zeros(8, 8, PixelFormat::rgbaF32)));
    EXPECT_FALSE(viewer::measureLuma(Frame()));
}

TEST(LumaPercent, WholeFromTenPercent) {
    struct Case {
        double fraction;
        const char* text;
    } cases[] = {
        {0.0123, "1.2%"}, {0.1, "10%"},    {0.256, "26%"},  {0.001, "0.1%"},
        {0.0999, "10.0%"}, {1.0, "100%"},  {0.0, "0.0%"},
    };
    for (const auto& c : cases) EXPECT_EQ(viewer::lumaPercent(c.fraction).toStdString(), c.text) << c.fraction;
}

av::FramePtr frameOf(Frame f) { return std::make_shared<av::VideoFrame>(std::move(f)); }

class LumaScopeTest : public ViewerWidgetsTest {};

TEST_F(LumaScopeTest, MeasuresEachDistinctFrameOnce) {
    LumaScope scope;
    av::FramePtr current = frameOf(bgraFrame(64, 36, 255, 255, 255));
    int asked = 0;
    scope.start([&] {
        ++asked;
        return current;
    });
    ASSERT_TRUE(scope.running());
    ASSERT_TRUE(waitFor([&] { return scope.measuredCount() >= 1 && !scope.busy(); }));
    EXPECT_DOUBLE_EQ(scope.clipped(), 1.0);
    EXPECT_FALSE(scope.image().isNull());
    // The same buffer on later ticks is not measured again.
    const int askedBefore = asked;
    ASSERT_TRUE(waitFor([&] { return asked >= askedBefore + 5; }));
    EXPECT_EQ(scope.measuredCount(), 1);

    // A new buffer (even of the same content) is.
    current = frameOf(bgraFrame(64, 36, 0, 0, 0));
    ASSERT_TRUE(waitFor([&] { return scope.measuredCount() >= 2 && !scope.busy(); }));
    EXPECT_DOUBLE_EQ(scope.crushed(), 1.0);
    EXPECT_DOUBLE_EQ(scope.clipped(), 0.0);

    // An unsupported frame publishes nothing and is not tried again.
    int published = 0;
    QObject::connect(&scope, &LumaScope::changed, [&] { ++published; });
    current = frameOf(Frame::zeros(8, 8, PixelFormat::gray8));
    ASSERT_TRUE(waitFor([&] { return scope.measuredCount() >= 3 && !scope.busy(); }));
    const int askedAfter = asked;
    ASSERT_TRUE(waitFor([&] { return asked >= askedAfter + 5; }));
    EXPECT_EQ(scope.measuredCount(), 3);
    EXPECT_EQ(published, 0);
    EXPECT_DOUBLE_EQ(scope.crushed(), 1.0);

    // Stopping keeps the picture and shares.
    scope.stop();
    EXPECT_FALSE(scope.running());
    EXPECT_FALSE(scope.image().isNull());
    EXPECT_DOUBLE_EQ(scope.crushed(), 1.0);
}

TEST_F(LumaScopeTest, ClearsWhenThePictureItMeasuredIsGone) {
    LumaScope scope;
    av::FramePtr current = frameOf(bgraFrame(64, 36, 255, 255, 255));
    scope.start([&] { return current; });
    ASSERT_TRUE(waitFor([&] { return scope.measuredCount() >= 1 && !scope.busy(); }));
    ASSERT_FALSE(scope.image().isNull());
    // The engine of a closed or emptied tab has no frame.
    int published = 0;
    QObject::connect(&scope, &LumaScope::changed, [&] { ++published; });
    current = nullptr;
    ASSERT_TRUE(waitFor([&] { return scope.image().isNull(); }));
    EXPECT_DOUBLE_EQ(scope.clipped(), 0.0);
    EXPECT_EQ(published, 1);
    // A new picture is measured afresh.
    current = frameOf(bgraFrame(64, 36, 0, 0, 0));
    ASSERT_TRUE(waitFor([&] { return !scope.image().isNull() && !scope.busy(); }));
    EXPECT_DOUBLE_EQ(scope.crushed(), 1.0);

}

TEST_F(LumaScopeTest, PollsTheModelsEngine) {
    LumaScope scope;
    scope.start(*model);
    EXPECT_TRUE(scope.running());
    // No frame from the engine yet: ticks pass without work.
    scope.update();
    EXPECT_FALSE(scope.busy());
    EXPECT_EQ(scope.measuredCount(), 0);
    scope.start(*model);  // already running: only the model is replaced
    EXPECT_TRUE(scope.running());
}

TEST_F(LumaScopeTest, ASmallPanelFoldsAndRemembers) {
    LumaScopeView view(*model, false);
    view.resize(260, 178);
    view.show();
    settle();
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(view.height(), 178);
    EXPECT_TRUE(view.scope().running());
    EXPECT_EQ(view.scopeRect(), QRectF(10, 26, 240, 142));

    QTest::mouseClick(&view, Qt::LeftButton, {}, view.foldRect().center().toPoint());
    settle();
    EXPECT_FALSE(view.isOpen());
    EXPECT_EQ(view.height(), 26);
    EXPECT_FALSE(view.scope().running());
    EXPECT_FALSE(defaults->boolValue(LumaScopeView::kShownKey, true));

    view.toggle();
    EXPECT_TRUE(view.isOpen());
    EXPECT_EQ(view.height(), 178);
    EXPECT_TRUE(view.scope().running());
    EXPECT_TRUE(defaults->boolValue(LumaScopeView::kShownKey, false));

    // A new panel reads the stored choice.
    view.toggle();
    LumaScopeView again(*model, false);
    EXPECT_FALSE(again.isOpen());
}

TEST_F(LumaScopeTest, TheLargePanelStaysOpen) {
    defaults->set(LumaScopeView::kShownKey, false);
    LumaScopeView view(*model, true);
    view.resize(300, 500);
    view.show();
    settle();
    EXPECT_TRUE(view.isOpen());
    view.toggle();
    EXPECT_TRUE(view.isOpen());
    EXPECT_FALSE(view.shown());
    // The scope area is at most 300 points high under a 44-point header.
    EXPECT_EQ(view.scopeRect().top(), 44);
    EXPECT_LE(view.scopeRect().height(), 300);
}

TEST_F(LumaScopeTest, BadgesShowFromOneTenthOfAPercent) {
    LumaScopeView view(*model, false);
    view.resize(260, 178);
    EXPECT_FALSE(view.clippedBadge());
    EXPECT_FALSE(view.crushedBadge());
    // 1 pixel in 1,000 white: clipped 0.1 %; the rest mid grey.
    Frame f = bgraFrame(100, 10, 128, 128, 128);
    std::memset(f.row(0), 255, 4);
    av::FramePtr frame = frameOf(f);
    view.scope().start([&] { return frame; });
    ASSERT_TRUE(waitFor([&] { return view.scope().measuredCount() >= 1 && !view.scope().busy(); }));
    ASSERT_TRUE(view.clippedBadge());
    EXPECT_EQ(*view.clippedBadge(), "Clipped 0.1%");
    EXPECT_FALSE(view.crushedBadge());
    // Folded, the badges go.
    view.toggle();
    EXPECT_FALSE(view.clippedBadge());
    view.toggle();
}

// A picture with a ramp from black to white, a clipped sky and crushed shadows.
Frame testPicture() {
    const int w = 640, h = 360;
    Frame f = Frame::make(w, h, PixelFormat::bgra8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t v;
            if (y < h / 5) {
                v = 255;  // sky
            } else if (y > h * 4 / 5) {
                v = x < w / 3 ? 0 : static_cast<std::uint8_t>(20 + 40 * x / w);
            } else {
                v = static_cast<std::uint8_t>(255 * x / (w - 1) * (0.4 + 0.6 * (y - h / 5) / (h * 3 / 5.0)));
            }
            std::uint8_t* px = f.row(y) + x * 4;
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    return f;
}

TEST(LumaBadges, PlacedFromTheRightAndNeverOverTheFoldButton) {
    struct Case {
        std::vector<double> widths;
        double left, right;
        std::vector<std::optional<double>> lefts;  // each badge's left edge, none when left out
    };
    const std::vector<Case> cases{
        {{80, 90}, 70, 300, {124, 210}},
        {{80, 90}, 70, 244, {std::nullopt, 154}},   // the first does not fit: only the last
        {{80, 90}, 70, 150, {std::nullopt, std::nullopt}},
        {{80, 90}, 70, 246, {70, 156}},             // exactly to the edge
        {{40}, 70, 110, {70}},
        {{}, 70, 300, {}},
    };
    for (const Case& c : cases) {
        const auto placed = viewer::placeLumaBadges(c.widths, c.left, c.right, 5, 16);
        ASSERT_EQ(placed.size(), c.lefts.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            ASSERT_EQ(placed[i].has_value(), c.lefts[i].has_value()) << c.right << " #" << i;
            if (placed[i]) {
                EXPECT_DOUBLE_EQ(placed[i]->left(), *c.lefts[i]) << c.right << " #" << i;
            }
        }
    }
}

TEST_F(LumaScopeTest, BadgesNeverOverlapTheHeadersWord) {
    av::FramePtr frame = frameOf(testPicture());
    for (bool large : {false, true}) {
        LumaScopeView view(*model, large);
        view.resize(420, large ? 354 : 178);
        view.show();
        view.scope().start([&] { return frame; });
        ASSERT_TRUE(waitFor([&] { return view.scope().measuredCount() >= 1 && !view.scope().busy(); }));
        for (int width : {420, 300, 240, 200, 160, 120}) {
            SCOPED_TRACE(width);
            view.resize(width, view.height());
            const auto badges = view.placedBadges();
            const double clear = view.foldRect().right();
            for (std::size_t i = 0; i < badges.size(); ++i) {
                EXPECT_GT(badges[i].rect.left(), clear);
                EXPECT_LE(badges[i].rect.right(), width);
                if (i > 0) {
                    EXPECT_GT(badges[i].rect.left(), badges[i - 1].rect.right());
                }
            }
            // Wide, both with their words; in the library column's width at least the numbers.
            if (width >= 420) {
                ASSERT_EQ(badges.size(), 2u);
                EXPECT_TRUE(badges[0].text.startsWith("Clipped "));
            }
            if (width >= 200) {
                EXPECT_EQ(badges.size(), 2u);
            }
        }
        view.resize(200, view.height());
        settle();
        shoot(view, large ? "luma_scope_large_narrow.png" : "luma_scope_small_narrow.png", Theme::panel());
    }
}

TEST_F(LumaScopeTest, Screenshots) {
    av::FramePtr frame = frameOf(testPicture());
    for (bool large : {false, true}) {
        LumaScopeView view(*model, large);
        view.resize(large ? 420 : 260, large ? 354 : 178);
        view.show();
        view.scope().start([&] { return frame; });
        ASSERT_TRUE(waitFor([&] { return view.scope().measuredCount() >= 1 && !view.scope().busy(); }));
        settle();
        ASSERT_TRUE(view.clippedBadge());
        ASSERT_TRUE(view.crushedBadge());
        const QImage shot = shoot(view, large ? "luma_scope_large.png" : "luma_scope_small.png", Theme::panel());
        // Clipped highlights along the top of the scope area are red.
        const QRectF area = view.scopeRect();
        const QColor top = shot.pixelColor(static_cast<int>(area.center().x() * 2), static_cast<int>(area.top() * 2) + 1);
        EXPECT_GT(top.red(), top.blue() + 40);
    }
    LumaScopeView folded(*model, false);
    folded.toggle();
    folded.resize(260, 26);
    shoot(folded, "luma_scope_folded.png", Theme::panel());
    folded.toggle();
}

}  // namespace
}  // namespace qf::test
