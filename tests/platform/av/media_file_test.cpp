#include <gtest/gtest.h>

#include <QFile>

#include "platform/av/media_file.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {

std::shared_ptr<const MediaFile> openFixture(const QString& path) {
    EXPECT_FALSE(path.isEmpty());
    std::string error;
    auto file = MediaFile::open(path.toStdString(), &error);
    EXPECT_TRUE(file) << path.toStdString() << ": " << error;
    return file;
}

}  // namespace

TEST(MediaFile, ProbesH264WithSound) {
    auto file = openFixture(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    const TrackInfo* v = file->firstTrack(MediaType::video);
    const TrackInfo* a = file->firstTrack(MediaType::audio);
    ASSERT_TRUE(v && a);
    EXPECT_TRUE(v->decodable);
    EXPECT_EQ(v->codec, "h264");
    EXPECT_EQ(v->width, 64);
    EXPECT_EQ(v->height, 36);
    EXPECT_EQ(v->displayWidth, 64);
    EXPECT_EQ(v->orientation, 1);
    EXPECT_EQ(v->transform, Transform{});
    EXPECT_DOUBLE_EQ(v->nominalFrameRate, 30.0);
    EXPECT_EQ(v->bitDepth, 8);
    EXPECT_NEAR(v->timeRange.start, 0.0, 1e-9);
    EXPECT_NEAR(v->timeRange.duration, 2.0, 1e-6);
    EXPECT_TRUE(a->decodable);
    EXPECT_EQ(a->sampleRate, 48000);
    EXPECT_EQ(a->channels, 2);
    EXPECT_NEAR(a->timeRange.end(), 2.0, 0.05);
    EXPECT_TRUE(file->isPlayable());
}

TEST(MediaFile, ProbesColourTagsOfHdrSources) {
    struct Case {
        QString path;
        TransferFunction transfer;
    } cases[] = {{MediaFixtures::shared().hevcHlg(), TransferFunction::hlg},
                 {MediaFixtures::shared().hevcPq(), TransferFunction::pq}};
    for (const auto& c : cases) {
        auto file = openFixture(c.path);
        ASSERT_TRUE(file);
        const TrackInfo* v = file->firstTrack(MediaType::video);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->codec, "hevc");
        EXPECT_EQ(v->bitDepth, 10);
        EXPECT_EQ(v->color.transfer, c.transfer);
        EXPECT_EQ(v->color.primaries, ColorPrimaries::bt2020);
        EXPECT_EQ(v->color.matrix, YCbCrMatrix::bt2020);
        EXPECT_EQ(file->firstTrack(MediaType::audio), nullptr);
    }
}

TEST(MediaFile, ColourCodesOutsideTheKnownOnesReadAsOther) {
    // A Matroska file whose colour element says matrix 97 and transfer 103:
    // codes no enumeration names. (FFV1 carries no colour of its own, so the
    // container's tags are what the probe sees.)
    const QString tagged = MediaFixtures::shared().make(
        "tagged.mkv", {"-f", "lavfi", "-i", "testsrc=s=64x36:r=30:d=0.2", "-c:v", "ffv1", "-color_primaries", "bt709",
                       "-color_trc", "bt709", "-colorspace", "bt709"});
    QFile in(tagged);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const QByteArray matrix("\x55\xb1\x81\x01", 4), transfer("\x55\xba\x81\x01", 4);
    ASSERT_EQ(bytes.count(matrix), 1);
    ASSERT_EQ(bytes.count(transfer), 1);
    bytes.replace(matrix, QByteArray("\x55\xb1\x81\x61", 4)).replace(transfer, QByteArray("\x55\xba\x81\x67", 4));
    const QString odd = MediaFixtures::shared().folder() + "/odd-colour.mkv";
    QFile out(odd);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    auto file = openFixture(odd);
    ASSERT_TRUE(file);
    const TrackInfo* v = file->firstTrack(MediaType::video);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->color.matrix, YCbCrMatrix::other);
    EXPECT_EQ(v->color.transfer, TransferFunction::other);
    EXPECT_EQ(v->color.primaries, ColorPrimaries::bt709);
}

TEST(MediaFile, ProbesProResAndPcm) {
    auto file = openFixture(MediaFixtures::shared().prores());
    ASSERT_TRUE(file);
    const TrackInfo* v = file->firstTrack(MediaType::video);
    const TrackInfo* a = file->firstTrack(MediaType::audio);
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->codec, "prores");
    EXPECT_TRUE(v->decodable);
    EXPECT_EQ(v->bitDepth, 10);
    EXPECT_EQ(a->codec, "pcm_s16le");
    EXPECT_NEAR(v->timeRange.duration, 1.0, 1e-6);
}

TEST(MediaFile, DisplayMatrixGivesOrientationAndUprightSize) {
    auto file = openFixture(MediaFixtures::shared().rotated());
    ASSERT_TRUE(file);
    const TrackInfo* v = file->firstTrack(MediaType::video);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->width, 64);
    EXPECT_EQ(v->height, 36);
    EXPECT_EQ(v->transform, (Transform{0, 1, -1, 0}));
    EXPECT_EQ(v->orientation, 6);
    EXPECT_EQ(v->displayWidth, 36);
    EXPECT_EQ(v->displayHeight, 64);
}

// A picture with non-square pixels (DV, HDV, anamorphic widescreen) is as
// wide as it is shown: its coded width times its pixel aspect, halves rounded
// away from zero, as ffprobe's display aspect gives it; its height and coded
// width stay as the file holds them, and a turn is applied after.
TEST(MediaFile, NaturalSizeIsTheShownSizeOfNonSquarePixels) {
    const QString bars = "nullsrc=s=%1:r=25:d=0.2,format=yuv420p";
    const struct Case {
        const char* name;
        QStringList arguments;
        int codedWidth, width, height, displayWidth, displayHeight;
    } cases[] = {
        {"square.mp4", {"-f", "lavfi", "-i", bars.arg("720x576"), "-c:v", "libx264", "-pix_fmt", "yuv420p"},
         720, 720, 576, 720, 576},
        {"pal-16-11.mp4", {"-f", "lavfi", "-i", bars.arg("720x576"), "-vf", "setsar=16/11", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
         720, 1047, 576, 1047, 576},
        {"hdv.mp4", {"-f", "lavfi", "-i", bars.arg("1440x1080"), "-vf", "setsar=4/3", "-c:v", "libx264", "-preset", "ultrafast",
                     "-pix_fmt", "yuv420p"},
         1440, 1920, 1080, 1920, 1080},
        {"wide.ts", {"-f", "lavfi", "-i", bars.arg("720x576"), "-aspect", "16:9", "-c:v", "mpeg2video"}, 720, 1024, 576, 1024, 576},
        {"ntsc-dv.avi", {"-f", "lavfi", "-i", "nullsrc=s=720x480:r=30000/1001:d=0.2", "-target", "ntsc-dv"}, 720, 640, 480, 640, 480},
        // 66 × 3/4 = 49.5.
        {"half.mp4", {"-f", "lavfi", "-i", bars.arg("66x36"), "-vf", "setsar=3/4", "-c:v", "libx264", "-pix_fmt", "yuv420p"},
         66, 50, 36, 50, 36},
        {"turned.mp4", {"-i", MediaFixtures::shared().anamorphic(), "-c", "copy", "-metadata:s:v:0", "rotate=270"},
         720, 1047, 576, 576, 1047},
    };
    for (const Case& c : cases) {
        auto file = openFixture(MediaFixtures::shared().make(c.name, c.arguments));
        ASSERT_TRUE(file) << c.name;
        const TrackInfo* v = file->firstTrack(MediaType::video);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->codedWidth, c.codedWidth) << c.name;
        EXPECT_EQ(v->width, c.width) << c.name;
        EXPECT_EQ(v->height, c.height) << c.name;
        EXPECT_EQ(v->displayWidth, c.displayWidth) << c.name;
        EXPECT_EQ(v->displayHeight, c.displayHeight) << c.name;
    }
}

TEST(MediaFile, OrientationFromTransformFirstRow) {
    struct Case {
        Transform t;
        int orientation;
    } cases[] = {{{1, 0, 0, 1}, 1}, {{0, 1, -1, 0}, 6}, {{0, -1, 1, 0}, 8}, {{-1, 0, 0, -1}, 3}, {{0.4, 0.9, 0, 0}, 6}};
    for (const auto& c : cases) EXPECT_EQ(orientationOf(c.t), c.orientation);
}

TEST(MediaFile, SoundOnlyAndSilentFiles) {
    auto sound = openFixture(MediaFixtures::shared().soundOnly());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->firstTrack(MediaType::video), nullptr);
    const TrackInfo* a = sound->firstTrack(MediaType::audio);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sampleRate, 44100);
    EXPECT_EQ(a->channels, 2);
    EXPECT_NEAR(a->timeRange.duration, 1.0, 1e-3);

    auto silent = openFixture(MediaFixtures::shared().silentMovie());
    ASSERT_TRUE(silent);
    EXPECT_NE(silent->firstTrack(MediaType::video), nullptr);
    EXPECT_EQ(silent->firstTrack(MediaType::audio), nullptr);
}

TEST(MediaFile, NominalFrameRateIsNotRounded) {
    auto file = openFixture(MediaFixtures::shared().ntsc());
    ASSERT_TRUE(file);
    const TrackInfo* v = file->firstTrack(MediaType::video);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->nominalFrameRate, static_cast<double>(static_cast<float>(30000.0 / 1001.0)));
    EXPECT_EQ(v->width, 160);
}

TEST(MediaFile, BrokenFilesDoNotOpenOrOpenShort) {
    std::string error;
    EXPECT_EQ(MediaFile::open(MediaFixtures::shared().garbage().toStdString(), &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(MediaFile::open("/nonexistent/clip.mov", &error), nullptr);
    // A cut-off movie whose index survived still opens; reading it ends early
    // (see the reader tests).
    auto cut = MediaFile::open(MediaFixtures::shared().truncated().toStdString(), &error);
    if (cut) {
        EXPECT_NE(cut->firstTrack(MediaType::video), nullptr);
    }
}

TEST(MediaFile, RefusesFormatsThatReadOtherFiles) {
    qf::test::TempDir dir;
    QString movie = MediaFixtures::shared().h264();
    ASSERT_FALSE(movie.isEmpty());
    // A concat script naming a real movie beside it.
    qf::test::writeFile(dir.file("list.ffconcat"), ("ffconcat version 1.0\nfile '" + movie + "'\n").toUtf8());
    // A playlist naming a segment file and an address.
    QString segment = dir.file("seg.ts");
    ASSERT_TRUE(qf::test::runFfmpeg({"-i", movie, "-c", "copy", "-f", "mpegts", segment}));
    qf::test::writeFile(dir.file("list.m3u8"),
                        QString("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg.ts\n#EXTINF:2.0,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n").toUtf8());
    // A subtitle index whose demuxer opens the ".sub" file of the same name
    // beside it.
    qf::test::writeFile(dir.file("subs.idx"),
                        QByteArray("# VobSub index file, v7 (do not modify this line!)\nsize: 720x480\nid: en, index: 0\n"
                                   "timestamp: 00:00:01:000, filepos: 000000000\n"));
    QFile::copy(segment, dir.file("subs.sub"));
    for (const char* name : {"list.ffconcat", "list.m3u8", "subs.idx"}) {
        std::string error;
        EXPECT_EQ(MediaFile::open(dir.str(name), &error), nullptr) << name;
        EXPECT_NE(error.find("refused"), std::string::npos) << name << ": " << error;
    }
    // The segment itself is an ordinary file and opens.
    EXPECT_NE(MediaFile::open(segment.toStdString()), nullptr);
}

TEST(MediaFile, NamesThatLookLikeAddressesAreFiles) {
    qf::test::TempDir dir;
    QString odd = dir.file("http:clip.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::shared().h264(), odd));
    auto file = MediaFile::open(odd.toStdString());
    ASSERT_TRUE(file);
    EXPECT_NE(file->firstTrack(MediaType::video), nullptr);
}

TEST(MediaTime, QuantisesToTimescaleHalvesAwayFromZero) {
    EXPECT_EQ(toTicks(1.0 / 3.0), 20000);
    EXPECT_EQ(toTicks(0.5 / 60000.0), 1);
    EXPECT_EQ(toTicks(-0.5 / 60000.0), -1);
    EXPECT_EQ(toTicks(2.5, 1), 3);
    EXPECT_EQ(toTicks(-2.5, 1), -3);
    EXPECT_EQ(toTicks(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(quantized(0.1234567), 7407.0 / 60000.0);
}

TEST(MediaTime, AFrameStartHalfATickLongNeverQuantisesBeforeItself) {
    // A 23.976 fps frame is 2502.5 ticks, a 119.88 fps one 500.5: every odd
    // frame starts on a half tick, which the product in binary often misses
    // by a hair. It rounds away from zero all the same, whether the start is
    // counted from the frame duration or from the frame rate.
    struct Rate {
        std::int64_t timescale;     // the frame duration is 1001 / timescale
        std::int64_t doubleTicks;   // twice the ticks of one frame
    };
    for (const Rate r : {Rate{24000, 5005}, Rate{120000, 1001}}) {
        const double fps = static_cast<double>(r.timescale) / 1001;
        for (std::int64_t k = -5000; k <= 5000; ++k) {
            const std::int64_t twice = k * r.doubleTicks;
            const std::int64_t away = twice % 2 == 0 ? twice / 2 : (twice + (k > 0 ? 1 : -1)) / 2;
            const double start = static_cast<double>(k) * 1001 / static_cast<double>(r.timescale);
            ASSERT_EQ(toTicks(start), away) << "frame " << k << " of 1001/" << r.timescale;
            ASSERT_EQ(toTicks(static_cast<double>(k) / fps), away) << "frame " << k << " from the rate";
        }
    }
    // Just off a half, the nearest tick still wins.
    EXPECT_EQ(toTicks(7507.49 / 60000), 7507);
    EXPECT_EQ(toTicks(7507.51 / 60000), 7508);
}

TEST(MediaTime, ComparesFrameTimesExactlyInStreamUnits) {
    const StreamTime ntscFrame{1, 1001, 24000};  // frame 1 of a 23.976 fps AVI: 0.0417083… s
    const StreamTime tsFrame{133200, 1, 90000};  // 1.48 s in a transport stream
    struct Case {
        StreamTime at;
        double seconds;
        int expected;
    } cases[] = {
        {ntscFrame, 1001.0 / 24000, 0},       // the caller's double of the start is the start
        {ntscFrame, 1001.0 / 24000 + 1e-12, 0},
        {ntscFrame, 0.0417, 1},               // before it (60000ths would round this onto it)
        {ntscFrame, 0.04171, -1},
        {tsFrame, 1.48, 0},
        {tsFrame, 1.48 - 1.0 / 180000, 1},    // half a unit earlier is earlier
        {tsFrame, 1.48 + 1.0 / 180000, -1},
        {{40, 1, 1000}, 0.04, 0},
        // A millisecond clock rounds a frame's true start to the nearest:
        // frame 1 of 59.94 fps is stamped 17 ms, frame 2 of 30 fps 67 ms.
        {{17, 1, 1000}, 1001.0 / 60000, 0},
        {{67, 1, 1000}, 2.0 / 30, 0},
        {{17, 1, 1000}, 0.0164, 1},            // more than half a millisecond before is before
        {{17, 1, 1000}, 0.0171, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareTime(c.at, 0, c.seconds), c.expected) << c.at.ticks << "/" << c.at.den << " vs " << c.seconds;
    // A frame with no exact time compares its seconds as they are.
    EXPECT_EQ(compareTime({}, 0.5, 0.5), 0);
    EXPECT_EQ(compareTime({}, 0.5, 0.49), 1);
}
