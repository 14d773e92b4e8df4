#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QFile>

#include "platform/av/hdr_to_sdr.h"
#include "platform/av/video_reader.h"
#include "platform/image/operations.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {

std::shared_ptr<const MediaFile> open(const QString& path) {
    auto f = MediaFile::open(path.toStdString());
    EXPECT_TRUE(f) << path.toStdString();
    return f;
}

int frameIndex(const VideoFrame& f) {
    return MediaFixtures::frameOfGrey(componentAt(f, f.width() / 2, f.height() / 2, 1) * 255.0);
}

std::vector<FramePtr> readAll(const std::shared_ptr<VideoReader>& r) {
    std::vector<FramePtr> out;
    while (FramePtr f = r->next()) out.push_back(f);
    return out;
}

}  // namespace

TEST(VideoReader, DeliversTheRangeFromTheFrameOnScreenAtItsStart) {
    auto file = open(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    const int track = file->firstTrack(MediaType::video)->index;
    struct Case {
        double start, end;
        int first, count;
    } cases[] = {
        {0.0, 2.0, 0, 60},       // everything
        {0.5, 1.0, 15, 15},      // a key frame start, end exclusive
        {0.51, 1.0, 15, 15},     // between frames: the one on screen comes first
        {1.3, 1.4, 39, 3},       // inside a group of pictures (decoded from its key frame)
        {1.99, 3.0, 59, 1},      // the last frame
        {0.0, 1.0 / 30, 0, 1},   // exactly one frame
    };
    // On FFmpeg's own count of decoder threads, and on the few an export asks for.
    for (const int threads : {0, 1, 2}) {
        VideoOutputSettings settings;
        settings.decoderThreads = threads;
        for (const auto& c : cases) {
            auto reader = VideoReader::open(file, track, TimeRange::from(c.start, c.end), settings);
            ASSERT_TRUE(reader);
            if (threads > 0) {
                EXPECT_EQ(reader->decoderThreads(), threads);
            }
            auto frames = readAll(reader);
            EXPECT_EQ(reader->status(), ReaderStatus::completed);
            ASSERT_EQ(static_cast<int>(frames.size()), c.count) << c.start << " on " << threads << " threads";
            for (int i = 0; i < c.count; ++i) {
                EXPECT_EQ(frameIndex(*frames[i]), c.first + i) << c.start << " on " << threads << " threads";
                EXPECT_NEAR(frames[i]->pts, (c.first + i) / 30.0, 1e-4);
                EXPECT_EQ(frames[i]->format(), PixelFormat::bgra8);
                EXPECT_EQ(frames[i]->width(), 64);
            }
        }
    }
}

TEST(VideoReader, PassesOverFramesReplacedByTheTimeAskedFor) {
    auto file = open(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    auto reader = VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::toEnd(0), {});
    ASSERT_TRUE(reader);
    // (time passed to next, frame delivered): a jump delivers the frame on
    // screen at the time; a time before the next frame passes nothing; the
    // last frame is delivered even when the time lies past the end.
    const struct {
        double passUntil;
        int frame;
    } steps[] = {{0.0, 0}, {0.51, 15}, {0.0, 16}, {1.0, 30}, {1.0, 31}, {1.3, 39}, {5.0, 59}};
    for (const auto& step : steps) {
        FramePtr f = reader->next(step.passUntil);
        ASSERT_TRUE(f) << step.passUntil;
        EXPECT_EQ(frameIndex(*f), step.frame) << step.passUntil;
        EXPECT_NEAR(f->pts, step.frame / 30.0, 1e-4);
    }
    EXPECT_EQ(reader->next(5.0), nullptr);
    EXPECT_EQ(reader->status(), ReaderStatus::completed);
}

TEST(DecodeLowering, ReducesOnlyWhatTheOutputSizeHides) {
    const struct {
        int codedW, codedH, outW, outH, maxLowres;
        DecodeLowering expected;
    } cases[] = {
        {3840, 2160, 1920, 1080, 0, {0, true, true}},   // H.264: no reduced decode, the loop filter goes
        {3840, 2160, 1920, 1080, 3, {1, true, true}},   // half the size still covers the output
        {3840, 2160, 960, 540, 3, {2, true, true}},
        {3840, 2160, 960, 540, 1, {1, true, true}},     // no further than the decoder goes
        {3840, 2160, 1921, 1080, 3, {0, false}},  // a half would be too narrow
        {1921, 1081, 961, 541, 3, {1, false}},    // reduced sizes round up
        {1920, 1080, 1280, 720, 3, {0, false}},
        {1920, 1080, 1920, 1080, 3, {0, false}},  // the coded size
        {1920, 1080, 3840, 2160, 3, {0, false}},  // larger
        {1920, 1080, 0, 0, 3, {0, false}},        // none given
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeLowering(c.codedW, c.codedH, c.outW, c.outH, c.maxLowres), c.expected)
            << c.codedW << "x" << c.codedH << " to " << c.outW << "x" << c.outH << " lowres " << c.maxLowres;
}

TEST(VideoReader, PreviewReadsDecodeWithLessWorkAtTheSizeAskedFor) {
    const QString mjpeg = MediaFixtures::shared().make(
        "grey.avi", {"-f", "lavfi", "-i", "color=c=0x808080:size=64x36:rate=30:duration=1", "-c:v", "mjpeg", "-q:v", "2"});
    // (file, preview, expected lowering): H.264 leaves out its loop filter
    // and scales fast; MJPEG decodes at half size as well; a read that is no preview
    // lowers nothing.
    const struct {
        QString path;
        bool preview;
        DecodeLowering lowering;
    } cases[] = {
        {MediaFixtures::shared().h264(), true, {0, true, true}},
        {mjpeg, true, {1, true, true}},
        {mjpeg, false, {0, false}},
    };
    for (const auto& c : cases) {
        auto file = open(c.path);
        ASSERT_TRUE(file);
        VideoOutputSettings s;
        s.width = 32;
        s.height = 18;
        s.preview = c.preview;
        auto reader = VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::from(0.5, 0.6), s);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->lowering(), c.lowering) << c.path.toStdString();
        FramePtr f = reader->next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), 32);
        EXPECT_EQ(f->height(), 18);
        EXPECT_NEAR(f->pts, 0.5, 1e-4);
        // The fast scaler may land a grey a code or two off, no further.
        if (c.path == mjpeg) {
            EXPECT_NEAR(componentAt(*f, 16, 9, 1), 128 / 255.0, 4 / 255.0);
        } else {
            EXPECT_NEAR(componentAt(*f, 16, 9, 1) * 255.0, (MediaFixtures::lumaOfFrame(15) - 16) * 255.0 / 219.0, 3);
        }
    }
}

// A large picture read out much smaller than it is (a picture-in-picture, a
// thumbnail, a squeezed or odd size) looks as the full picture averaged down
// to that size does: every band of rows in place, no colour cast, no
// stripes. Compared as the eye sees them, the finest detail blurred away in
// both.
TEST(VideoReader, LargePicturesReadSmallLookAsTheFullPictureAveragedDown) {
    const QString path = MediaFixtures::shared().make(
        "pattern-2560x1440.mp4", {"-f", "lavfi", "-i", "testsrc2=size=2560x1440:rate=30:duration=0.2", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-crf", "16", "-pix_fmt", "yuv420p"});
    auto file = open(path);
    ASSERT_TRUE(file);
    const int track = file->firstTrack(MediaType::video)->index;
    auto fullReader = VideoReader::open(file, track, TimeRange::toEnd(0), {});
    ASSERT_TRUE(fullReader);
    const FramePtr full = fullReader->next();
    ASSERT_TRUE(full);
    ASSERT_EQ(full->width(), 2560);
    const auto seen = [](const qf::image::Frame& f) {
        return qf::image::gaussianBlur(qf::image::Picture{f, 0, 0}, 1.0, qf::image::Edge::clamp).frame;
    };
    const struct {
        int width, height;
    } sizes[] = {{1280, 720}, {640, 360}, {1152, 648}, {512, 288}, {80, 45}, {1001, 563}, {1200, 300}, {700, 700}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        VideoOutputSettings s;
        s.width = size.width;
        s.height = size.height;
        auto reader = VideoReader::open(file, track, TimeRange::toEnd(0), s);
        ASSERT_TRUE(reader);
        const FramePtr small = reader->next();
        ASSERT_TRUE(small);
        ASSERT_EQ(small->width(), size.width);
        ASSERT_EQ(small->height(), size.height);
        const qf::image::Frame expected =
            seen(qf::image::resizedTo({full->picture(), 0, 0}, {0, 0, size.width, size.height}).frame);
        const qf::image::Frame drawn = seen(small->picture());
        double sum = 0, worstRow = 0;
        for (int y = 0; y < size.height; ++y) {
            double row = 0;
            for (int x = 0; x < size.width; ++x)
                for (int c = 0; c < 3; ++c) row += std::abs(int(drawn.row(y)[4 * x + c]) - int(expected.row(y)[4 * x + c]));
            sum += row;
            worstRow = std::max(worstRow, row / (3.0 * size.width));
        }
        EXPECT_LT(sum / (3.0 * size.width * size.height), 2.0);
        EXPECT_LT(worstRow, 4.0);
        EXPECT_EQ(small->row(0)[3], 255);
    }
}

TEST(VideoReader, ScalesAndDeliversHalfFloats) {
    auto file = open(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    VideoOutputSettings s;
    s.pixelFormat = PixelFormat::rgba16f;
    s.width = 32;
    s.height = 18;
    auto reader = VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::from(1.0, 1.1), s);
    ASSERT_TRUE(reader);
    FramePtr f = reader->next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), 32);
    EXPECT_EQ(f->height(), 18);
    EXPECT_EQ(f->format(), PixelFormat::rgba16f);
    EXPECT_EQ(frameIndex(*f), 30);
    EXPECT_NEAR(componentAt(*f, 3, 3, 3), 1.0f, 1e-3);
}

TEST(VideoReader, ReadsTenBitHlgAsIsOrConvertedToRec709) {
    auto file = open(MediaFixtures::shared().hevcHlg());
    ASSERT_TRUE(file);
    const int track = file->firstTrack(MediaType::video)->index;
    const int n = 20;  // frame 20: 8-bit luma 76, 10-bit 304
    const double encoded = (4.0 * MediaFixtures::lumaOfFrame(n) - 64.0) / 876.0;

    VideoOutputSettings asIs;
    asIs.pixelFormat = PixelFormat::rgba16f;
    asIs.colorProperties = ColorTags::hlg2020();
    auto raw = VideoReader::open(file, track, TimeRange::from(n / 30.0, (n + 1) / 30.0), asIs);
    ASSERT_TRUE(raw);
    FramePtr f = raw->next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->color, ColorTags::hlg2020());
    EXPECT_NEAR(componentAt(*f, 10, 10, 0), encoded, 0.004);

    VideoOutputSettings sdr;
    sdr.pixelFormat = PixelFormat::bgra8;
    sdr.colorProperties = ColorTags::rec709();
    auto converted = VideoReader::open(file, track, TimeRange::from(n / 30.0, (n + 1) / 30.0), sdr);
    ASSERT_TRUE(converted);
    FramePtr g = converted->next();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->color, ColorTags::rec709());
    double in[3] = {encoded, encoded, encoded}, out[3];
    hdrToRec709(in, TransferFunction::hlg, out);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(componentAt(*g, 10, 10, c), out[c], 2.5 / 255.0);
}

TEST(VideoReader, ReadsTenBitPqAsRec709OrReEncodedAsHlg) {
    auto file = open(MediaFixtures::shared().hevcPq());
    ASSERT_TRUE(file);
    const int track = file->firstTrack(MediaType::video)->index;
    const int n = 12;  // frame 12: 8-bit luma 52, 10-bit 208, about 1.3 cd/m²
    const double encoded = (4.0 * MediaFixtures::lumaOfFrame(n) - 64.0) / 876.0;
    const double in[3] = {encoded, encoded, encoded};
    double sdr[3], hlg[3];
    hdrToRec709(in, TransferFunction::pq, sdr);
    pqToHlg(in, hlg);
    struct Case {
        PixelFormat format;
        ColorTags asked;
        const double* expected;
        double tolerance;
    } cases[] = {{PixelFormat::bgra8, ColorTags::rec709(), sdr, 2.5 / 255.0},
                 {PixelFormat::rgba16f, ColorTags::hlg2020(), hlg, 0.006}};
    for (const auto& c : cases) {
        VideoOutputSettings settings;
        settings.pixelFormat = c.format;
        settings.colorProperties = c.asked;
        auto reader = VideoReader::open(file, track, TimeRange::from(n / 30.0, (n + 1) / 30.0), settings);
        ASSERT_TRUE(reader);
        FramePtr f = reader->next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->color, c.asked);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(componentAt(*f, 10, 10, k), c.expected[k], c.tolerance) << k;
    }
    // The PQ code itself would be far from its HLG equivalent.
    EXPECT_GT(std::abs(hlg[1] - encoded), 0.05);
}

TEST(HdrToRec709, PqToHlgKeepsReferenceWhiteAndPeak) {
    // PQ 58 % is 203 cd/m², HLG 75 %; PQ 75.2 % is 1000 cd/m², the HLG peak;
    // brighter PQ clips there.
    struct Case {
        double pq, hlg, tolerance;
    } cases[] = {{0.0, 0.0, 1e-9}, {0.5807, 0.75, 0.003}, {0.7518, 1.0, 0.002}, {1.0, 1.0, 1e-6}};
    for (const auto& c : cases) {
        double in[3] = {c.pq, c.pq, c.pq}, out[3];
        pqToHlg(in, out);
        for (double v : out) EXPECT_NEAR(v, c.hlg, c.tolerance) << c.pq;
    }
}

TEST(HdrToRec709, ReferenceWhiteAndBlackLandWhereExpected) {
    // HLG 75 % and PQ 58 % are both the 203 cd/m² reference white: they come
    // out a little under full white after the highlight roll-off.
    const double rolled = 1.099 * std::pow(0.9 + 0.1 * (1 - std::exp(-(1.0 - 0.9) / 0.1)), 0.45) - 0.099;
    struct Case {
        TransferFunction t;
        double code, expected, tolerance;
    } cases[] = {{TransferFunction::hlg, 0.75, rolled, 0.005},
                 {TransferFunction::pq, 0.5807, rolled, 0.005},
                 {TransferFunction::hlg, 0.0, 0.0, 1e-9},
                 {TransferFunction::pq, 0.0, 0.0, 1e-6},
                 {TransferFunction::pq, 1.0, 1.0, 0.02}};
    for (const auto& c : cases) {
        double in[3] = {c.code, c.code, c.code}, out[3];
        hdrToRec709(in, c.t, out);
        for (double v : out) EXPECT_NEAR(v, c.expected, c.tolerance) << c.code;
    }
    // Saturated BT.2020 green leaves the Rec. 709 gamut: red and blue clip to 0.
    double green[3] = {0, 0.75, 0}, out[3];
    hdrToRec709(green, TransferFunction::hlg, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_GT(out[1], 0.5);
}

TEST(VideoReader, CancelEndsReading) {
    auto file = open(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    auto reader = VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::toEnd(0), {});
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->next());
    reader->cancel();
    EXPECT_EQ(reader->next(), nullptr);
    EXPECT_EQ(reader->status(), ReaderStatus::cancelled);
}

TEST(VideoReader, TruncatedFileEndsEarlyWithoutCrashing) {
    auto file = MediaFile::open(MediaFixtures::shared().truncated().toStdString());
    if (!file) GTEST_SKIP() << "the cut file did not open at all, which is also fine";
    const TrackInfo* v = file->firstTrack(MediaType::video);
    ASSERT_TRUE(v);
    auto reader = VideoReader::open(file, v->index, TimeRange::toEnd(0), {});
    ASSERT_TRUE(reader);
    auto frames = readAll(reader);
    EXPECT_LT(frames.size(), 60u);
    EXPECT_NE(reader->status(), ReaderStatus::reading);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i]->pts, frames[i - 1]->pts);
}

TEST(VideoReader, RefusesSoundTracks) {
    auto file = open(MediaFixtures::shared().soundOnly());
    ASSERT_TRUE(file);
    EXPECT_EQ(VideoReader::open(file, 0, TimeRange::toEnd(0), {}), nullptr);
}

// A picture whose file does not say which Y'CbCr matrix it was made with is
// taken as Rec. 709 from HD up and as BT.601 below, by the size of the
// picture in the file: also when a preview decodes it at a fraction of that
// size, so a small viewer shows it in the same colours as a full-size read
// and as ffmpeg shows it, never with the green or pink cast of the other
// matrix.
TEST(VideoReader, UntaggedPicturesKeepTheirMatrixWhenDecodedSmaller) {
    const struct {
        const char* codec;
        const char* size;
        const char* matrix;
    } cases[] = {
        {"mpeg2video", "1280x720", "bt709"}, {"mpeg4", "1280x720", "bt709"}, {"mpeg2video", "1920x1080", "bt709"},
        {"mpeg2video", "720x576", "bt601"},  {"mpeg4", "640x480", "bt601"},
    };
    for (const auto& c : cases) {
        const QString name = QString("untagged-%1-%2.mkv").arg(c.codec, c.size);
        const QString path = MediaFixtures::shared().make(
            name, {"-f", "lavfi", "-i", QString("color=c=0x20A040:s=%1:r=25:d=0.4").arg(c.size), "-vf",
                   QString("scale=out_color_matrix=%1:out_range=tv,format=yuv420p").arg(c.matrix), "-c:v", c.codec,
                   "-q:v", "2"});
        // ffmpeg's own reading of the file with the matrix it was made with.
        const QString raw = MediaFixtures::shared().folder() + "/" + name + ".rgb";
        ASSERT_TRUE(qf::test::runFfmpeg({"-i", path, "-frames:v", "1", "-vf",
                                         QString("scale=in_color_matrix=%1:in_range=tv").arg(c.matrix), "-f", "rawvideo",
                                         "-pix_fmt", "rgb24", raw}));
        QFile rawFile(raw);
        ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
        const QByteArray rgb = rawFile.read(3);
        ASSERT_EQ(rgb.size(), 3);
        auto file = open(path);
        ASSERT_TRUE(file);
        const TrackInfo* track = file->firstTrack(MediaType::video);
        ASSERT_TRUE(track);
        for (const bool preview : {false, true}) {
            VideoOutputSettings s;
            s.width = track->width / 4;
            s.height = track->height / 4;
            s.preview = preview;
            auto reader = VideoReader::open(file, track->index, TimeRange::from(0, 0.2), s);
            ASSERT_TRUE(reader);
            FramePtr f = reader->next();
            ASSERT_TRUE(f);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(componentAt(*f, s.width / 2, s.height / 2, i) * 255.0, static_cast<unsigned char>(rgb[i]), 3)
                    << c.codec << " " << c.size << (preview ? " preview" : " full") << " lowres "
                    << reader->lowering().lowres << " channel " << i;
        }
    }
}

// A picture with non-square pixels read at no given size comes at the width
// it is shown at, as ffmpeg's own widening (scale=iw*sar:ih) draws it; a size
// asked for is still the size delivered.
TEST(VideoReader, NonSquarePixelsAreReadWidenedToTheirShownSize) {
    const QString path = MediaFixtures::shared().anamorphic();
    const QString raw = MediaFixtures::shared().folder() + "/anamorphic-widened.gray";
    ASSERT_TRUE(qf::test::runFfmpeg(
        {"-i", path, "-frames:v", "1", "-vf", "scale=iw*sar:ih", "-f", "rawvideo", "-pix_fmt", "gray", raw}));
    QFile rawFile(raw);
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    const QByteArray widened = rawFile.readAll();
    ASSERT_EQ(widened.size(), 1047 * 576);
    auto file = open(path);
    ASSERT_TRUE(file);
    const TrackInfo* track = file->firstTrack(MediaType::video);
    ASSERT_TRUE(track);
    const struct {
        int width, height, outW, outH;
    } cases[] = {{0, 0, 1047, 576}, {524, 288, 524, 288}, {720, 576, 720, 576}};
    for (const auto& c : cases) {
        VideoOutputSettings s;
        s.width = c.width;
        s.height = c.height;
        auto reader = VideoReader::open(file, track->index, TimeRange::from(0, 0.2), s);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->outputWidth(), c.outW);
        EXPECT_EQ(reader->outputHeight(), c.outH);
        FramePtr f = reader->next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), c.outW) << c.width;
        EXPECT_EQ(f->height(), c.outH) << c.width;
        if (c.width != 0) continue;
        // The bars' edges where ffmpeg puts them, across the middle row.
        double difference = 0;
        for (int x = 0; x < f->width(); ++x)
            difference += std::abs(componentAt(*f, x, 288, 1) * 255.0 - static_cast<unsigned char>(widened[288 * 1047 + x]));
        EXPECT_LT(difference / f->width(), 3.0);
    }
}
