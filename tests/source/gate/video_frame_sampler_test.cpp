#include <gtest/gtest.h>

#include <cmath>

#include "gate_test_app.h"
#include "source/gate/video_frame_sampler.h"
#include "support/media_fixtures.h"

using qf::VideoFrameSampler;
using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {
int indexOf(const av::FramePtr& f) {
    return MediaFixtures::frameOfGrey(av::componentAt(*f, f->width() / 2, f->height() / 2, 1) * 255.0);
}
}  // namespace

TEST(VideoFrameSampler, SplitsTimesIntoRuns) {
    using Runs = std::vector<std::vector<double>>;
    EXPECT_EQ(VideoFrameSampler::runs({1.0, 2.0, 4.5}), (Runs{{1.0, 2.0, 4.5}}));
    EXPECT_EQ(VideoFrameSampler::runs({4.5, 1.0}), (Runs{{1.0}, {4.5}}));
    EXPECT_EQ(VideoFrameSampler::runs({2.0, -1.0, NAN, INFINITY, -0.0, 2.0}), (Runs{{0.0, 2.0, 2.0}}));
    EXPECT_TRUE(VideoFrameSampler::runs({-3.0, NAN}).empty());
}

// On every core or on one decoder thread (a caller reading several files at
// a time), the same frames.
TEST(VideoFrameSampler, ServesEachTimeWithTheFrameAtIt) {
    for (const int threads : {0, 1}) {
        auto samples = VideoFrameSampler::read(MediaFixtures::shared().h264(), {1.01, 0.5, 1.0, 9.0, -1.0, NAN, 1.5, 0.99},
                                               32, 32, 10, threads);
        ASSERT_EQ(samples.size(), 6u) << threads;
        const double times[] = {0.5, 0.99, 1.0, 1.01, 1.5, 9.0};
        // The frame on screen: 0.99 is still frame 29 (frame 30 starts at 1.0);
        // past the end, the last frame.
        const int frames[] = {15, 29, 30, 30, 45, 59};
        for (int i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(samples[i].time, times[i]) << threads;
            ASSERT_TRUE(samples[i].image) << threads;
            EXPECT_EQ(indexOf(samples[i].image), frames[i]) << times[i] << " threads " << threads;
            EXPECT_EQ(samples[i].image->width(), 32);
            EXPECT_EQ(samples[i].image->height(), 18);
            EXPECT_EQ(samples[i].image->format(), av::PixelFormat::bgra8);
            EXPECT_EQ(samples[i].image->color, av::ColorTags::rec709());
        }
        EXPECT_EQ(samples[2].image, samples[3].image) << threads;  // one frame serves both
    }
}

TEST(VideoFrameSampler, UprightAndNeverEnlarged) {
    auto samples = VideoFrameSampler::read(MediaFixtures::shared().rotated(), {0.5}, 640, 640, 10);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].image->width(), 36);
    EXPECT_EQ(samples[0].image->height(), 64);
}

TEST(VideoFrameSampler, NothingForEmptyRequestsOrUnreadableFiles) {
    EXPECT_TRUE(VideoFrameSampler::read(MediaFixtures::shared().h264(), {}, 64, 64, 10).empty());
    EXPECT_TRUE(VideoFrameSampler::read("/nonexistent.mov", {1.0}, 64, 64, 10).empty());
    EXPECT_TRUE(VideoFrameSampler::read(MediaFixtures::shared().soundOnly(), {0.5}, 64, 64, 10).empty());
}

TEST(VideoFrameSampler, HdrFramesArriveAsRec709OnTheContextsThread) {
    qf::test::testApp();
    QObject context;
    std::vector<VideoFrameSampler::Sample> result;
    bool done = false;
    VideoFrameSampler::frames(MediaFixtures::shared().hevcHlg(), {0.2, 0.8}, 640, 640, 10, &context,
                              [&](std::vector<VideoFrameSampler::Sample> s) {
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
