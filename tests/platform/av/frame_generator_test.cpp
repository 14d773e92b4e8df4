#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "platform/av/frame_generator.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {
int frameIndex(const VideoFrame& f) {
    return MediaFixtures::frameOfGrey(componentAt(f, f.width() / 2, f.height() / 2, 1) * 255.0);
}
}  // namespace

TEST(FrameGenerator, GivesTheFrameOnScreenForwardsAndBackwards) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    ASSERT_TRUE(file);
    FrameGenerator gen(file, {});
    struct Case {
        double time;
        int frame;
    } cases[] = {{0.0, 0}, {0.5, 15}, {0.52, 15}, {1.0, 30}, {1.01, 30}, {1.9, 57}, {1.99, 59},
                 {0.2, 6}, {1.5, 45}, {-1.0, 0}, {2.0, 59}};
    for (const auto& c : cases) {
        double actual = -1;
        std::string error;
        FramePtr f = gen.generate(c.time, &actual, &error);
        ASSERT_TRUE(f) << c.time << ": " << error;
        EXPECT_EQ(frameIndex(*f), c.frame) << c.time;
        EXPECT_NEAR(actual, c.frame / 30.0, 1e-4) << c.time;
    }
    double actual = 0;
    std::string error;
    EXPECT_EQ(gen.generate(2.5, &actual, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(FrameGenerator, FitsTheMaximumSizeUpright) {
    auto rotated = MediaFile::open(MediaFixtures::shared().rotated().toStdString());
    ASSERT_TRUE(rotated);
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

TEST(FrameGenerator, CancelAnswersWaitingRequestsWithoutAPicture) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    ASSERT_TRUE(file);
    FrameGenerator gen(file, {});
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    // Hold the queue while requests pile up behind a first one.
    std::vector<std::promise<std::pair<bool, double>>> answers(4);
    std::promise<void> running;
    gen.generateAsync(0.1, [opened, &answers, &running](FramePtr f, double t, const std::string&) {
        running.set_value();
        opened.wait();
        answers[0].set_value({f != nullptr, t});
    });
    running.get_future().wait();
    for (int i = 1; i < 4; ++i)
        gen.generateAsync(0.3 * i, [&answers, i](FramePtr f, double t, const std::string&) { answers[i].set_value({f != nullptr, t}); });
    gen.cancelAll();
    gate.set_value();
    auto first = answers[0].get_future().get();
    EXPECT_TRUE(first.first);  // already running: delivered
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
