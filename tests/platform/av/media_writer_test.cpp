#include <gtest/gtest.h>

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "platform/av/media_writer.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf::av {
namespace {

constexpr int kWidth = 96, kHeight = 64, kFrames = 24;

// A picture that changes every frame: bars that move, and a gradient.
image::Frame pattern(int n) {
    image::Frame f = image::Frame::make(kWidth, kHeight, image::PixelFormat::bgra8);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = f.row(y);
        for (int x = 0; x < kWidth; ++x) {
            const bool bar = ((x + 3 * n) / 12) % 2 == 0;
            row[4 * x + 0] = static_cast<std::uint8_t>(bar ? 200 : 4 * y);
            row[4 * x + 1] = static_cast<std::uint8_t>(bar ? 40 : 2 * x);
            row[4 * x + 2] = static_cast<std::uint8_t>(10 * n);
            row[4 * x + 3] = 255;
        }
    }
    return f;
}

std::unique_ptr<MediaWriter> openWriter(const std::string& path) {
    VideoEncoding video;
    video.width = kWidth;
    video.height = kHeight;
    video.bitRate = 2'000'000;
    std::string error;
    auto writer = MediaWriter::open(path, Container::mp4, video, std::nullopt, false, &error);
    EXPECT_TRUE(writer) << error;
    return writer;
}

QByteArray decodedPictures(const std::string& path) {
    const QString raw = QString::fromStdString(path) + ".yuv";
    EXPECT_TRUE(test::runFfmpeg({"-i", QString::fromStdString(path), "-f", "rawvideo", "-pix_fmt", "yuv420p", raw}));
    QFile file(raw);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Pictures converted on several threads at once, out of order, then
// appended in order, make the same movie as pictures appended one by one.
//
// The encoder reads some of its own memory before writing it, so its output
// follows what fresh memory happens to hold: how many pictures are alive at
// once changes that. Fresh memory is filled with one pattern here, so that
// the two movies differ only if the pictures or their order do.
TEST(MediaWriter, PicturesConvertedOnOtherThreadsEncodeAsAppendedOnes) {
    mallopt(M_PERTURB, 0xa5);
    test::TempDir dir;
    const std::string oneByOne = dir.str("one.mp4"), converted = dir.str("converted.mp4");
    {
        auto writer = openWriter(oneByOne);
        ASSERT_TRUE(writer);
        std::string error;
        for (int n = 0; n < kFrames; ++n) ASSERT_TRUE(writer->appendVideo(pattern(n), &error)) << error;
        ASSERT_TRUE(writer->finish(&error)) << error;
    }
    {
        auto writer = openWriter(converted);
        ASSERT_TRUE(writer);
        std::vector<EncoderPicture> pictures(kFrames);
        std::vector<int> order(kFrames);
        for (int n = 0; n < kFrames; ++n) order[static_cast<std::size_t>(n)] = n;
        std::shuffle(order.begin(), order.end(), std::mt19937(3));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = static_cast<std::size_t>(t); k < order.size(); k += 4) {
                    std::string error;
                    const int n = order[k];
                    pictures[static_cast<std::size_t>(n)] = writer->convert(pattern(n), &error);
                    EXPECT_TRUE(pictures[static_cast<std::size_t>(n)].frame) << error;
                }
            });
        for (auto& t : threads) t.join();
        std::string error;
        for (const EncoderPicture& p : pictures) ASSERT_TRUE(writer->appendConverted(p, &error)) << error;
        ASSERT_TRUE(writer->finish(&error)) << error;
    }
    const QByteArray a = decodedPictures(oneByOne), b = decodedPictures(converted);
    EXPECT_EQ(a.size(), kWidth * kHeight * 3 / 2 * kFrames);
    EXPECT_TRUE(a == b) << "the two movies' pictures differ";
}

// The pictures written, as the export's progress counts them: the H.264
// encoder holds pictures to look ahead and gives them back late, the last
// ones only when finishing, on its own threads or on one; the count never
// runs ahead of the pictures appended and ends at all of them.
TEST(MediaWriter, CountsThePicturesWrittenNotThoseHandedOver) {
    test::TempDir dir;
    for (const int threads : {0, 1}) {
        SCOPED_TRACE(threads);
        VideoEncoding video;
        video.width = kWidth;
        video.height = kHeight;
        video.bitRate = 2'000'000;
        video.threads = threads;
        std::string error;
        auto writer = MediaWriter::open(dir.str(QString("held-%1.mp4").arg(threads)), Container::mp4, video,
                                        std::nullopt, false, &error);
        ASSERT_TRUE(writer) << error;
        for (int n = 0; n < kFrames; ++n) {
            ASSERT_TRUE(writer->appendVideo(pattern(n), &error)) << error;
            EXPECT_LE(writer->encodedPictures(), n + 1);
        }
        EXPECT_LT(writer->encodedPictures(), kFrames) << "nothing held back to look ahead";
        ASSERT_TRUE(writer->finish(&error)) << error;
        EXPECT_EQ(writer->encodedPictures(), kFrames);
    }
}

// A movie of one picture, or of a few, is written and reads back whole in
// every codec: the HEVC encoder gives a picture coded alone a decoding time
// the muxer refuses.
TEST(MediaWriter, AMovieOfOnePictureOrAFewIsWrittenInEveryCodec) {
    test::TempDir dir;
    for (const VideoEncoding::Codec codec : {VideoEncoding::Codec::h264, VideoEncoding::Codec::hevc, VideoEncoding::Codec::proRes})
        for (const int frames : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "codec " << static_cast<int>(codec) << ", " << frames << " pictures");
            VideoEncoding video;
            video.codec = codec;
            video.width = kWidth;
            video.height = kHeight;
            video.bitRate = 2'000'000;
            const bool proRes = codec == VideoEncoding::Codec::proRes;
            const std::string path = dir.str(QString("few-%1-%2.%3").arg(static_cast<int>(codec)).arg(frames).arg(proRes ? "mov" : "mp4"));
            std::string error;
            auto writer = MediaWriter::open(path, proRes ? Container::mov : Container::mp4, video, std::nullopt, false, &error);
            ASSERT_TRUE(writer) << error;
            for (int n = 0; n < frames; ++n) ASSERT_TRUE(writer->appendVideo(pattern(n), &error)) << error;
            ASSERT_TRUE(writer->finish(&error)) << error;
            writer.reset();
            EXPECT_EQ(decodedPictures(path).size(), kWidth * kHeight * 3 / 2 * frames);
        }
}

TEST(MediaWriter, PicturesItCannotTakeAreRefusedWithAReason) {
    test::TempDir dir;
    auto writer = openWriter(dir.str("refused.mp4"));
    ASSERT_TRUE(writer);
    struct Case {
        image::Frame frame;
        const char* reason;
    };
    const Case cases[] = {
        {image::Frame::make(kWidth + 2, kHeight, image::PixelFormat::bgra8), "a frame of the wrong size"},
        {image::Frame::make(kWidth, kHeight, image::PixelFormat::gray8), "a frame of an unknown format"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writer->convert(c.frame, &error).frame);
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(writer->appendVideo(c.frame, &error));
    }
    std::string error;
    EXPECT_FALSE(writer->appendConverted(EncoderPicture{}, &error));
    EXPECT_EQ(error, "no picture");
}

}  // namespace
}  // namespace qf::av
