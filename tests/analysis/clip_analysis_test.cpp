/*
 * Checks how single pictures, then whole media files, become a clip analysis: measures of
 * brightness, sharpness, colour and motion, the times at which they are taken, and the cache file
 * that keeps them. The picture tests feed synthetic bitmaps whose measures can be worked out by
 * hand, so the expected numbers are formulas rather than recorded results. The file tests run
 * MediaAnalyzer::clip from end to end and then change the cache on disk to see whether it is read.
 * They compute the cache's path through cacheURL, so the naming test underpins them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "analysis/clip_analysis.h"
#include "analysis_environment.h"
#include "platform/vision/face_detector.h"
#include "source/reverse_audio.h"
#include "support/media_fixtures.h"
#include "support/temp_dir.h"

namespace qf {
namespace {

// The default size equals the grey bitmap's, so a default picture reaches the grey measures
// without scaling.
QImage flat(QColor c, int w = 160, int h = 90) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

TEST(FrameMeasure, ExactMeasuresOfSyntheticBitmaps) {
    // Two colours side by side in a picture whose width the colour bitmap
    // divides exactly, so no pixel is blended.
    QImage split(96, 54, QImage::Format_RGB32);
    split.fill(QColor(255, 0, 255));
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 48; ++x) split.setPixel(x, y, qRgb(0, 255, 0));
    // Alternating black and white columns at the grey bitmap's own size.
    QImage stripes(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));

    // A luma or sharpness of -1 means that the value is not checked. Colour joins the mean and
    // spread of red minus green and of yellow minus blue: plain red gives 255 and 127.5 with no
    // spread, so 0.3 * 285.1 / 110 = 0.78. Green beside magenta has means of 0 but spreads of 255
    // and 127.5, and 285.1 / 110 = 2.59 meets the cap of 1.5. In the stripes a pixel differs from
    // its left and right neighbours by 255 each, so the second differences are +510 and -510, with
    // a variance of 510 squared.
    const struct {
        const char* name;
        QImage image;
        double luma, sharpness, color;
    } cases[] = {
        {"grey", flat(QColor(128, 128, 128)), 128.0 / 255, 0, 0},
        {"black", flat(Qt::black), 0, 0, 0},
        {"red", flat(QColor(255, 0, 0)), -1, 0, 0.3 * std::hypot(255.0, 127.5) / 110},
        {"yellow", flat(QColor(255, 255, 0)), -1, 0, 0.3 * 255 / 110},
        {"green and magenta", split, -1, -1, 1.5},  // capped
        {"stripes", stripes, 127.5 / 255, 510.0 * 510.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new measure for each case, because motion is taken against the picture before; a
        // shared one would break the check for 0 below.
        MediaAnalyzer::FrameMeasure m;
        auto s = m.sample(c.image, 2.5);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->time, 2.5);
        if (c.luma >= 0) {
            // One grey level of slack, as the conversion to grey may round.
            EXPECT_NEAR(s->luma, c.luma, 1.0 / 255);
        }
        if (c.sharpness >= 0) {
            EXPECT_NEAR(s->sharpness, c.sharpness, 1e-6);
        }
        EXPECT_NEAR(s->color, c.color, 1e-9);
        EXPECT_EQ(s->motion, 0);
        EXPECT_EQ(s->faces, 0);
        EXPECT_FALSE(s->aesthetic);
    }
}

// Motion is the mean grey difference from the previous picture on a scale of 0 to 1, so 100 to 150
// gives 50 / 255 and an unchanged picture gives 0.
TEST(FrameMeasure, MotionComparesWithTheFrameBefore) {
    MediaAnalyzer::FrameMeasure m;
    EXPECT_EQ(m.sample(flat(QColor(100, 100, 100)), 0)->motion, 0);
    EXPECT_NEAR(m.sample(flat(QColor(150, 150, 150)), 1)->motion, 50.0 / 255, 1e-12);
    EXPECT_NEAR(m.sample(flat(QColor(150, 150, 150)), 2)->motion, 0, 1e-12);
    // An empty picture is skipped and leaves the last grey picture in place.
    EXPECT_FALSE(m.sample(QImage(), 3));
    // White against the remembered 150 gives 255 - 150 = 105. Had the empty picture cleared the
    // memory, this would be 0.
    EXPECT_NEAR(m.sample(flat(Qt::white), 4)->motion, 105.0 / 255, 1e-12);
}

TEST(FrameMeasure, FacelessPicturesCountNoFaces) {
    vision::FaceDetector detector;
    // Without a loaded model a count of 0 would prove nothing about the picture.
    EXPECT_TRUE(detector.loaded());
    EXPECT_EQ(MediaAnalyzer::faces(detector, flat(QColor(200, 170, 150), 320, 180)), 0);
}

// The times are the middles of equal slots at least 0.25 s long, 60 at most. Ten seconds give 40
// slots of 0.25 s, from 0.125 to 9.875; 600 s give 60 slots of 10 s, from 5 to 595. For 0.3 s one
// slot fits, and its middle is 0.125, not half the duration.
TEST(ClipAnalysisTimes, SampleTimes) {
    const struct {
        double duration;
        std::size_t count;
        double first, last;
    } cases[] = {
        {0.3, 1, 0.125, 0.125}, {10, 40, 0.125, 9.875}, {60, 60, 0.5, 59.5}, {600, 60, 5, 595},
    };
    for (const auto& c : cases) {
        auto t = MediaAnalyzer::sampleTimes(c.duration);
        ASSERT_EQ(t.size(), c.count) << c.duration;
        EXPECT_NEAR(t.front(), c.first, 1e-9);
        EXPECT_NEAR(t.back(), c.last, 1e-9);
    }
    EXPECT_TRUE(MediaAnalyzer::sampleTimes(0).empty());
}

TEST(ClipAnalysisCache, NamesFollowPathSizeAndDate) {
    test::TempDir dir;
    test::writeFile(dir.file("clip.mov"), "0123");
    // Same file name and same bytes in another folder: the path has to tell the two caches apart.
    test::writeFile(dir.file("other/clip.mov"), "0123");
    const QString name = MediaAnalyzer::cacheURL(dir.file("clip.mov"), "clip");
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(MediaAnalyzer::folder()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(MediaAnalyzer::folder()).isDir());

    // The hash covers path, size and date but not the file number.
    QByteArray key = ReverseAudio::cacheKey(dir.file("clip.mov"));
    // Cuts the last field, the file number, so that what is left ends with the date; the next line
    // checks that the cut fell in the right place.
    key.truncate(key.lastIndexOf('|'));
    EXPECT_TRUE(key.endsWith(" +0000")) << key.toStdString();
    const QString expected = "clip-" + ReverseAudio::base36(ReverseAudio::fnv1a64(key)) + "-clip-v2.json";
    EXPECT_EQ(QFileInfo(name).fileName(), expected);
    EXPECT_TRUE(MediaAnalyzer::cacheURL(dir.file("clip.mov"), "beat").endsWith("-beat-v2.json"));
    EXPECT_NE(MediaAnalyzer::cacheURL(dir.file("other/clip.mov"), "clip"), name);
    // The second field between dashes is the hash. It differs from the one in the reversed audio's
    // name, whose key keeps the file number.
    EXPECT_NE(QFileInfo(name).fileName().section('-', 1, 1), ReverseAudio::cacheName(dir.file("clip.mov")).section('-', 1, 1));
    // A missing file still gets a name (size 0, the distant past).
    EXPECT_TRUE(MediaAnalyzer::cacheURL(dir.file("gone.mov"), "clip").contains("/gone-"));

    // One byte more changes the size, so the name changes even if both writes carry the same date.
    test::writeFile(dir.file("clip.mov"), "01234");
    EXPECT_NE(MediaAnalyzer::cacheURL(dir.file("clip.mov"), "clip"), name);
}

TEST(ClipAnalysisCoding, OptionalKeysAndWholeReads) {
    // The last two values of the sample are the optional ones, left empty here so that their keys
    // must be absent from the JSON instead of null.
    ClipAnalysis a{3, json::Date{12.5}, {{0.5, 0.2, 10, 0, 0.1, 1, std::nullopt, std::nullopt}}};
    json::Json j = json::toJson(a);
    EXPECT_FALSE(j["samples"][0].contains("aesthetic"));
    EXPECT_FALSE(j["samples"][0].contains("utility"));
    EXPECT_TRUE(j["samples"][0]["faces"].is_number_integer());
    EXPECT_EQ(j["created"], 12.5);
    EXPECT_EQ(json::fromJson<ClipAnalysis>(j), a);
    // A missing required key has to throw; a half-filled analysis would otherwise pass for a valid
    // cache.
    j.erase("samples");
    EXPECT_THROW(json::fromJson<ClipAnalysis>(j), json::CodingError);
}

TEST(ClipAnalysisFiles, VideoIsMeasuredOnceAndCached) {
    const QString video = test::MediaFixtures::shared().h264();  // 2 s of greys that change every frame
    ASSERT_FALSE(video.isEmpty());
    const QString cache = MediaAnalyzer::cacheURL(video, "clip");
    // A cache left by an earlier run would be read instead of measuring the video.
    QFile::remove(cache);
    auto a = MediaAnalyzer::clip(video, MediaKind::video);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->duration, 2.0, 0.05);
    // Two seconds in slots of 0.25 s make 8 samples.
    ASSERT_EQ(a->samples.size(), 8u);
    EXPECT_NEAR(a->samples[0].time, 0.125, 1e-9);
    EXPECT_EQ(a->samples[0].motion, 0);
    EXPECT_GT(a->samples[1].motion, 0);  // the grey steps up from frame to frame
    EXPECT_LT(a->samples[0].luma, a->samples[7].luma);
    EXPECT_TRUE(a->created);
    ASSERT_TRUE(QFile::exists(cache));

    // The second call reads the cache: prove it by planting a changed value.
    ClipAnalysis planted = *a;
    planted.samples[0].luma = 0.999;
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(json::toJson(planted).dump()));
    f.close();
    // The video itself is untouched, so its cache name still matches and the planted 0.999 can
    // have come only from the file.
    EXPECT_EQ(MediaAnalyzer::clip(video, MediaKind::video), planted);

    // A cache file that no longer reads is measured afresh and replaced.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Valid JSON, but without the samples, so it parses and then fails as a record.
    f.write(R"({"duration":2})");
    f.close();
    EXPECT_EQ(MediaAnalyzer::clip(video, MediaKind::video), a);
}

TEST(ClipAnalysisFiles, StillsSoundsAndFailures) {
    test::TempDir dir;
    QImage picture = flat(QColor(255, 0, 0), 640, 480);
    ASSERT_TRUE(picture.save(dir.file("red.png")));
    auto still = MediaAnalyzer::clip(dir.file("red.png"), MediaKind::image);
    ASSERT_TRUE(still);
    // A still has no duration of its own and is given 5 s, with a single sample at time 0.
    EXPECT_EQ(still->duration, 5.0);
    ASSERT_EQ(still->samples.size(), 1u);
    EXPECT_EQ(still->samples[0].time, 0);
    EXPECT_EQ(still->samples[0].motion, 0);
    EXPECT_NEAR(still->samples[0].color, 0.3 * std::hypot(255.0, 127.5) / 110, 1e-9);

    // A sound file has no frames; garbage is no picture; neither is cached.
    const QString sound = test::MediaFixtures::shared().soundOnly();
    EXPECT_FALSE(MediaAnalyzer::clip(sound, MediaKind::audio));
    // A failure leaves no cache file, so a later call tries again.
    EXPECT_FALSE(QFile::exists(MediaAnalyzer::cacheURL(sound, "clip")));
    test::writeFile(dir.file("bad.jpg"), "not a picture");
    EXPECT_FALSE(MediaAnalyzer::clip(dir.file("bad.jpg"), MediaKind::image));

    // Too short to measure.
    const QString blink = test::MediaFixtures::shared().make(
        "blink.mp4", {"-f", "lavfi", "-i", "color=c=gray:s=64x36:r=30:d=0.2", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    // Six frames at 30 a second last 0.2 s, less than the shortest slot of 0.25 s in the sample
    // times above.
    EXPECT_FALSE(MediaAnalyzer::clip(blink, MediaKind::video));
}

}  // namespace
}  // namespace qf
