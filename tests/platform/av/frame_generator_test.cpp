/*
 * Checks which picture a generator returns for a requested time, at what size and with what pixel
 * values, and how queued requests are answered when cancelled. Fixture movies come from
 * MediaFixtures or are encoded on the spot, are opened as a MediaFile, and are handed to a
 * FrameGenerator with its settings. Timing tests use grey-coded movies, so the returned picture
 * itself tells its frame number. Size tests compare dimensions, and the rounding test compares
 * bytes with a conversion made by ffmpeg.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <vector>

#include <QFile>

#include "platform/av/frame_generator.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {
// Reads channel 1 of the centre pixel, scales it from 0..1 to 0..255 and lets the fixtures turn
// that grey level back into a frame number. This only means something for movies made from the
// grey ramp.
int frameIndex(const VideoFrame& f) {
    return MediaFixtures::frameOfGrey(componentAt(f, f.width() / 2, f.height() / 2, 1) * 255.0);
}
}  // namespace

// One generator serves the whole table, so the later jumps back, such as 1.99 to 0.2, also check
// that earlier requests leave nothing behind that spoils a seek.
TEST(FrameGenerator, GivesTheFrameOnScreenForwardsAndBackwards) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    ASSERT_TRUE(file);
    FrameGenerator gen(file, {});
    struct Case {
        double time;
        // The movie has 60 frames at 30 per second. A time between two starts belongs to the
        // earlier frame: 0.52 × 30 = 15.6 gives 15. Before the start the first frame answers, and
        // at exactly 2.0, the end, the last one does.
        int frame;
    } cases[] = {{0.0, 0}, {0.5, 15}, {0.52, 15}, {1.0, 30}, {1.01, 30}, {1.9, 57}, {1.99, 59},
                 {0.2, 6}, {1.5, 45}, {-1.0, 0}, {2.0, 59}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a time that is never written fails the comparison
        // below, even for frame 0.
        double actual = -1;
        std::string error;
        FramePtr f = gen.generate(c.time, &actual, &error);
        ASSERT_TRUE(f) << c.time << ": " << error;
        EXPECT_EQ(frameIndex(*f), c.frame) << c.time;
        EXPECT_NEAR(actual, c.frame / 30.0, 1e-4) << c.time;
    }
    double actual = 0;
    std::string error;
    // Half a second past the end is no longer given the last frame: the answer is null, with a
    // reason in the error text.
    EXPECT_EQ(gen.generate(2.5, &actual, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Recordings whose container keeps time in whole milliseconds (a screen
// recorder's Matroska, a browser's WebM, an MP4 written with a timescale of
// 1000): asked for at each frame's own start, k / rate, every frame shows
// itself, none its predecessor.
TEST(FrameGenerator, MillisecondClocksGiveEveryFrameAtItsStart) {
    struct Case {
        const char* name;
        // The same rate twice: as text for ffmpeg, which needs the exact fraction, and as a number
        // for working out the frame starts.
        const char* rate;
        double fps;
        QStringList container;
    } cases[] = {
        {"ms-5994.mkv", "60000/1001", 60000.0 / 1001, {}},
        {"ms-60.webm", "60", 60, {"-c:v", "libvpx-vp9", "-lossless", "1", "-deadline", "realtime"}},
        {"ms-30.mkv", "30", 30, {}},
        {"ms-2997.mp4", "30000/1001", 30000.0 / 1001, {"-video_track_timescale", "1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args{"-f", "lavfi", "-i", MediaFixtures::greyRamp("64x36", c.rate, 0.5)};
        // Cases that bring their own codec, here the VP9 one, keep it; the others get lossless
        // H.264. Lossy coding could shift a grey level enough to read as a neighbouring frame.
        if (c.container.isEmpty() || c.container.front() != "-c:v") args += {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"};
        args += c.container;
        const QString path = MediaFixtures::shared().make(c.name, args);
        ASSERT_FALSE(path.isEmpty());
        auto file = MediaFile::open(path.toStdString());
        ASSERT_TRUE(file);
        FrameGenerator::Settings settings;
        settings.toleranceBefore = 0.0;
        settings.toleranceAfter = 0.0;
        FrameGenerator gen(file, settings);
        // Twelve frames fit even the slowest case: half a second at 29.97 per second holds about
        // fifteen.
        for (int k = 0; k < 12; ++k) {
            double actual = -1;
            std::string error;
            // Frame 1 at 59.94 per second starts at 16.68 ms but is stamped 17 ms, so a plain
            // comparison would find the request too early and give frame 0.
            FramePtr f = gen.generate(k / c.fps, &actual, &error);
            ASSERT_TRUE(f) << k << ": " << error;
            EXPECT_EQ(frameIndex(*f), k) << "asked for frame " << k;
        }
    }
}

TEST(FrameGenerator, FitsTheMaximumSizeUpright) {
    auto rotated = MediaFile::open(MediaFixtures::shared().rotated().toStdString());
    ASSERT_TRUE(rotated);
    // The tighter side decides: 18 / 36 = 0.5 against 100 / 64 = 1.56, so the height becomes 64 ×
    // 0.5 = 32.
    FrameGenerator::Settings s;
    s.maximumWidth = 18;
    s.maximumHeight = 100;
    FrameGenerator gen(rotated, s);
    FramePtr f = gen.generate(0.5, nullptr, nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), 18);  // upright 36 × 64 fitted into 18 × 100
    EXPECT_EQ(f->height(), 32);

    auto plain = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    FrameGenerator::Settings big;
    big.maximumWidth = 1000;
    big.maximumHeight = 1000;
    FrameGenerator never(plain, big);
    FramePtr g = never.generate(0, nullptr, nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width(), 64);  // never enlarged
    EXPECT_EQ(g->height(), 36);
}

// Thumbnails and film strips of a picture with non-square pixels keep the
// shape it is shown in (1047 × 576), turned or not, fitted or not.
TEST(FrameGenerator, NonSquarePixelsKeepTheirShownShape) {
    const QString anamorphic = MediaFixtures::shared().anamorphic();
    // The stream is copied, not encoded again, so the coded pixels stay unturned and only the
    // rotation tag differs.
    const QString turned = MediaFixtures::shared().make(
        "anamorphic-turned.mp4", {"-i", anamorphic, "-c", "copy", "-metadata:s:v:0", "rotate=270"});
    // A maximum of 0 sets no limit. Fitted, 240 / 1047 × 576 = 132.03 gives 132; the turned movie
    // swaps the two sides.
    const struct {
        QString path;
        int maximumWidth, maximumHeight, width, height;
    } cases[] = {{anamorphic, 0, 0, 1047, 576}, {anamorphic, 240, 240, 240, 132}, {turned, 240, 240, 132, 240},
                 {turned, 0, 0, 576, 1047}};
    for (const auto& c : cases) {
        auto file = MediaFile::open(c.path.toStdString());
        ASSERT_TRUE(file);
        FrameGenerator::Settings s;
        s.maximumWidth = c.maximumWidth;
        s.maximumHeight = c.maximumHeight;
        FrameGenerator gen(file, s);
        FramePtr f = gen.generate(0.5, nullptr, nullptr);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), c.width) << c.path.toStdString() << " " << c.maximumWidth;
        EXPECT_EQ(f->height(), c.height) << c.path.toStdString() << " " << c.maximumWidth;
    }
}

TEST(FrameGenerator, CancelAnswersWaitingRequestsWithoutAPicture) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    ASSERT_TRUE(file);
    FrameGenerator gen(file, {});
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    // Hold the queue while requests pile up behind a first one.
    std::vector<std::promise<std::pair<bool, double>>> answers(4);
    std::promise<void> running;
    // The callback reports that it has begun, then blocks until the gate opens, which keeps the
    // requests behind it waiting.
    gen.generateAsync(0.1, [opened, &answers, &running](FramePtr f, double t, const std::string&) {
        running.set_value();
        opened.wait();
        answers[0].set_value({f != nullptr, t});
    });
    // Without this wait the cancellation could reach the first request before it had started, and
    // it would come back without a picture.
    running.get_future().wait();
    for (int i = 1; i < 4; ++i)
        gen.generateAsync(0.3 * i, [&answers, i](FramePtr f, double t, const std::string&) { answers[i].set_value({f != nullptr, t}); });
    // Cancelling must come before the gate opens, or some of the waiting requests could be served
    // first.
    gen.cancelAll();
    gate.set_value();
    auto first = answers[0].get_future().get();
    EXPECT_TRUE(first.first);  // already running: delivered
    // Every answer is awaited because the callbacks refer to locals declared after the generator,
    // which are destroyed before it. A cancelled request reports the time it asked for.
    for (int i = 1; i < 4; ++i) {
        auto a = answers[i].get_future().get();
        EXPECT_FALSE(a.first);
        EXPECT_DOUBLE_EQ(a.second, 0.3 * i);
    }
    // A request after the cancellation is served again.
    std::promise<bool> later;
    gen.generateAsync(1.0, [&later](FramePtr f, double, const std::string&) { later.set_value(f != nullptr); });
    EXPECT_TRUE(later.get_future().get());
}

// A measured frame at its natural size has each value rounded to the nearest:
// the six reference bars of the format check, coded losslessly as 8-bit
// 4:2:0, read back as the scaler's accurate conversion gives them (the fast
// converter lands the grey one below, 117 for 118).
TEST(FrameGenerator, ExactRoundingReadsTheBarsAsTheAccurateConversionDoes) {
    const QString bars = MediaFixtures::shared().make(
        "bars_yuv420.mp4",
        {"-f", "lavfi", "-i", "color=c=0x767676:s=32x16", "-f", "lavfi", "-i", "color=c=0xebebeb:s=32x16",
         "-f", "lavfi", "-i", "color=c=0xc82828:s=32x16", "-f", "lavfi", "-i", "color=c=0x28aa3c:s=32x16",
         "-f", "lavfi", "-i", "color=c=0x283cc8:s=32x16", "-f", "lavfi", "-i", "color=c=0xe0ac69:s=32x16",
         "-filter_complex",
         "hstack=inputs=6,scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd+full_chroma_int,format=yuv420p",
         "-t", "0.2", "-r", "10", "-c:v", "libx264", "-qp", "0", "-color_primaries", "bt709", "-color_trc", "bt709",
         "-colorspace", "bt709", "-color_range", "tv"});
    ASSERT_FALSE(bars.isEmpty());
    const QString reference = MediaFixtures::shared().folder() + "/bars_yuv420.rgb";
    ASSERT_TRUE(qf::test::runFfmpeg({"-y", "-i", bars, "-frames:v", "1", "-vf",
                                     "scale=in_color_matrix=bt709:in_range=tv:flags=bilinear+accurate_rnd+full_chroma_int,"
                                     "format=rgb24",
                                     "-f", "rawvideo", reference}));
    QFile rgb(reference);
    ASSERT_TRUE(rgb.open(QIODevice::ReadOnly));
    const QByteArray want = rgb.readAll();
    // Six bars of 32 pixels make a row of 192, at three bytes a pixel; the indexing below relies
    // on this size.
    ASSERT_EQ(want.size(), 192 * 16 * 3);

    auto file = MediaFile::open(bars.toStdString());
    ASSERT_TRUE(file);
    FrameGenerator::Settings settings;
    settings.toleranceBefore = 0.0;
    settings.toleranceAfter = 0.0;
    settings.exactRounding = true;
    FrameGenerator gen(file, settings);
    FramePtr f = gen.generate(0, nullptr, nullptr);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->width(), 192);
    for (int bar = 0; bar < 6; ++bar) {
        // Samples the middle of each bar, 16 pixels from its left edge, where chroma interpolation
        // does not mix in the neighbouring colour.
        const int x = 32 * bar + 16, y = 8;
        for (int c = 0; c < 3; ++c) {
            const int got = static_cast<int>(std::lround(componentAt(*f, x, y, c) * 255.0));
            // The cast matters where char is signed: a byte of 235 would otherwise compare as -21.
            EXPECT_EQ(got, static_cast<unsigned char>(want[(y * 192 + x) * 3 + c])) << "bar " << bar << " channel " << c;
        }
    }
    // An absolute check on 0x76 = 118, since the comparison above would also pass if both
    // conversions were off by the same amount.
    EXPECT_EQ(std::lround(componentAt(*f, 16, 8, 0) * 255.0), 118) << "the grey bar";
}
