/*
 * Exercises VideoFrameSampler against generated clips: how requested times are cleaned and grouped
 * into runs, which frame answers a time, and at what size and colour it arrives. A frame is
 * recognised by its grey, which the fixtures map back to a frame number, so the tests need no
 * stored pictures. The blocking read() is covered with both thread settings, and its pixels are
 * compared with those of a plain VideoReader. The callback form, frames(), is covered last and
 * needs a running event loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gate_test_app.h"
#include "platform/av/media_file.h"
#include "platform/av/media_time.h"
#include "platform/av/video_reader.h"
#include "source/gate/video_frame_sampler.h"
#include "support/media_fixtures.h"

using qf::VideoFrameSampler;
using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {
// Takes one component of the centre pixel, scales it from 0–1 to 0–255 and lets the fixtures turn
// that grey into a frame number. It dereferences the frame unchecked, so callers assert the image
// first.
int indexOf(const av::FramePtr& f) {
    return MediaFixtures::frameOfGrey(av::componentAt(*f, f->width() / 2, f->height() / 2, 1) * 255.0);
}
}  // namespace

TEST(VideoFrameSampler, SplitsTimesIntoRuns) {
    using Runs = std::vector<std::vector<double>>;
    // The step of 2.5 s from 2.0 to 4.5 stays within one run, while the 3.5 s between 1.0 and 4.5
    // in the next check splits. The input there is also out of order and comes back sorted.
    EXPECT_EQ(VideoFrameSampler::runs({1.0, 2.0, 4.5}), (Runs{{1.0, 2.0, 4.5}}));
    EXPECT_EQ(VideoFrameSampler::runs({4.5, 1.0}), (Runs{{1.0}, {4.5}}));
    // Negative, NaN and infinite times are dropped, −0.0 counts as 0, and a repeated time is kept
    // twice, so a caller gets one sample per valid request.
    EXPECT_EQ(VideoFrameSampler::runs({2.0, -1.0, NAN, INFINITY, -0.0, 2.0}), (Runs{{0.0, 2.0, 2.0}}));
    EXPECT_TRUE(VideoFrameSampler::runs({-3.0, NAN}).empty());
}

// On every core or on one decoder thread (a caller reading several files at
// a time), the same frames.
TEST(VideoFrameSampler, ServesEachTimeWithTheFrameAtIt) {
    for (const int threads : {0, 1}) {
        // Eight requests, of which −1.0 and NaN are dropped, leave six samples in ascending order
        // whatever order they were asked in.
        auto samples = VideoFrameSampler::read(MediaFixtures::shared().h264(), {1.01, 0.5, 1.0, 9.0, -1.0, NAN, 1.5, 0.99},
                                               32, 32, 10, threads);
        ASSERT_EQ(samples.size(), 6u) << threads;
        const double times[] = {0.5, 0.99, 1.0, 1.01, 1.5, 9.0};
        // The frame on screen: 0.99 is still frame 29 (frame 30 starts at 1.0);
        // past the end, the last frame.
        const int frames[] = {15, 29, 30, 30, 45, 59};
        for (int i = 0; i < 6; ++i) {
            // A sample carries the time asked for, not the start of its frame: 0.99 stays 0.99
            // although frame 29 starts at 29/30.
            EXPECT_DOUBLE_EQ(samples[i].time, times[i]) << threads;
            ASSERT_TRUE(samples[i].image) << threads;
            EXPECT_EQ(indexOf(samples[i].image), frames[i]) << times[i] << " threads " << threads;
            // The 64×36 source is fitted into the 32×32 box with its proportions kept: halved, it
            // gives 32×18.
            EXPECT_EQ(samples[i].image->width(), 32);
            EXPECT_EQ(samples[i].image->height(), 18);
            EXPECT_EQ(samples[i].image->format(), av::PixelFormat::bgra8);
            EXPECT_EQ(samples[i].image->color, av::ColorTags::rec709());
        }
        // Compares pointers, not pixels: 1.0 and 1.01 both fall in frame 30, so they must share a
        // single image.
        EXPECT_EQ(samples[2].image, samples[3].image) << threads;  // one frame serves both
    }
}

// The sampler converts only the frames it keeps; what it keeps is, value for
// value, the frame a reader converting every frame has on screen at each
// time, on every core or on one decoder and scaler thread.
TEST(VideoFrameSampler, KeptFramesEqualThoseOfAReaderConvertingEveryFrame) {
    const QString path = MediaFixtures::shared().h264();
    auto file = av::MediaFile::open(path.toStdString());
    ASSERT_TRUE(file);
    const av::TrackInfo* track = file->firstTrack(av::MediaType::video);
    ASSERT_TRUE(track);
    // The reference reader scales straight to the size the sampler picks for a 32×32 box, so the
    // bytes can be compared directly.
    av::VideoOutputSettings settings;
    settings.width = 32;
    settings.height = 18;
    auto reader = av::VideoReader::open(file, track->index, track->timeRange, settings);
    ASSERT_TRUE(reader);
    std::vector<av::FramePtr> every;
    while (av::FramePtr f = reader->next()) every.push_back(f);
    ASSERT_GE(every.size(), 50u);

    // At 30 fps 0.2 and 0.21 share frame 6 and 0.5 and 0.51 share frame 15; 5.0 lies past the end
    // and must give the last frame.
    const std::vector<double> times = {0.0, 0.02, 0.2, 0.21, 0.5, 0.51, 1.2, 1.9, 5.0};
    for (const int threads : {0, 1}) {
        auto samples = VideoFrameSampler::read(path, times, 32, 32, 10, threads);
        ASSERT_EQ(samples.size(), times.size()) << threads;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // The last frame starting at or before the time wins, which relies on the reader
            // delivering frames in display order. For 0.51 the search ends on frame 15.
            av::FramePtr expected = every.front();
            for (const auto& f : every)
                if (av::startsAtOrBefore(*f, times[i])) expected = f;
            const av::FramePtr& got = samples[i].image;
            ASSERT_TRUE(got);
            ASSERT_EQ(got->width(), expected->width());
            ASSERT_EQ(got->height(), expected->height());
            ASSERT_EQ(got->format(), expected->format());
            // Compared row by row over the visible bytes only, 32 × 4 = 128 here, because rows may
            // be padded.
            for (int y = 0; y < got->height(); ++y)
                ASSERT_EQ(std::memcmp(got->row(y), expected->row(y), static_cast<std::size_t>(got->width()) * 4), 0)
                    << "time " << times[i] << " row " << y << " threads " << threads;
        }
    }
}

// The picture comes out taller than wide, and stays 36×64 although the 640×640 box has room for
// ten times that.
TEST(VideoFrameSampler, UprightAndNeverEnlarged) {
    auto samples = VideoFrameSampler::read(MediaFixtures::shared().rotated(), {0.5}, 640, 640, 10);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].image->width(), 36);
    EXPECT_EQ(samples[0].image->height(), 64);
}

// No times, no file and no picture track end alike, in an empty result rather than an exception.
TEST(VideoFrameSampler, NothingForEmptyRequestsOrUnreadableFiles) {
    EXPECT_TRUE(VideoFrameSampler::read(MediaFixtures::shared().h264(), {}, 64, 64, 10).empty());
    EXPECT_TRUE(VideoFrameSampler::read("/nonexistent.mov", {1.0}, 64, 64, 10).empty());
    EXPECT_TRUE(VideoFrameSampler::read(MediaFixtures::shared().soundOnly(), {0.5}, 64, 64, 10).empty());
}

TEST(VideoFrameSampler, HdrFramesArriveAsRec709OnTheContextsThread) {
    // The application object must exist before events can be processed below.
    qf::test::testApp();
    QObject context;
    std::vector<VideoFrameSampler::Sample> result;
    bool done = false;
    VideoFrameSampler::frames(MediaFixtures::shared().hevcHlg(), {0.2, 0.8}, 640, 640, 10, &context,
                              [&](std::vector<VideoFrameSampler::Sample> s) {
                                  // Written without a lock, which relies on the callback being run
                                  // by this thread's event loop while the test waits below.
                                  result = std::move(s);
                                  done = true;
                              });
    ASSERT_TRUE(qf::test::processEventsUntil([&] { return done; }));
    ASSERT_EQ(result.size(), 2u);
    for (const auto& s : result) {
        EXPECT_EQ(s.image->color, av::ColorTags::rec709());
        EXPECT_EQ(s.image->width(), 64);
    }
}
