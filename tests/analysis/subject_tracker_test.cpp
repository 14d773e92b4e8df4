// The subject tracker: choosing the clicked instance, following it by
// overlap, mattes of chosen instances, and reading a real movie through the
// foreground-instance stand-in.

#include <cmath>

#include <gtest/gtest.h>

#include "analysis/subject_tracker.h"
#include "platform/av/media_file.h"
#include "support/media_fixtures.h"

namespace qf::test {
namespace {

using Frame = SubjectTracker::Frame;
using Choice = SubjectTracker::Choice;

struct Box {
    int label, x0, y0, x1, y1;  // inclusive corners
};

// A frame whose instance mask holds these labelled rectangles.
Frame frameOf(int w, int h, const std::vector<Box>& boxes, double time = 0) {
    auto mask = std::make_shared<vision::InstanceMask>();
    mask->width = w;
    mask->height = h;
    mask->labels.assign(static_cast<std::size_t>(w) * h, 0);
    for (const Box& b : boxes) {
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                mask->labels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(b.label);
        mask->count = std::max(mask->count, b.label);
    }
    return Frame{time, mask, w, h};
}

// The subject as a choice: every pixel of the rectangle.
Choice choiceOf(int w, int h, int x0, int y0, int x1, int y1) {
    Choice c;
    c.labels = {1};
    c.width = w;
    c.height = h;
    c.map.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            c.map[static_cast<std::size_t>(y) * w + x] = 1;
            ++c.area;
        }
    return c;
}

TEST(SubjectTrackerTest, AClickChoosesTheInstanceAtOrNearIt) {
    SubjectTracker tracker;
    // 100 × 50: the look-around radius is 3 pixels (3 % of 100).
    const Frame f = frameOf(100, 50, {{1, 10, 10, 19, 19}, {2, 60, 20, 99, 49}});
    const struct {
        const char* name;
        double x, y;
        std::optional<int> label;
    } cases[] = {
        {"on an instance", 0.15, 0.3, 1},
        {"on the other", 0.7, 0.5, 2},
        {"right and bottom edges use the last column and row", 1.0, 1.0, 2},
        {"beside an instance, within the radius", 0.22, 0.3, 1},   // column 22, three from 19
        {"beyond the radius", 0.23, 0.3, std::nullopt},            // column 23
        {"nowhere near anything", 0.4, 0.1, std::nullopt},
        {"not a number", std::nan(""), 0.5, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto chosen = tracker.chosen(f, c.x, c.y);
        ASSERT_EQ(chosen.has_value(), c.label.has_value()) << c.name;
        if (!chosen) continue;
        EXPECT_EQ(chosen->labels, std::vector<int>{*c.label}) << c.name;
        EXPECT_EQ(chosen->width, 100);
        EXPECT_EQ(chosen->height, 50);
        EXPECT_EQ(chosen->area, *c.label == 1 ? 100 : 40 * 30) << c.name;
    }
    // In a crowd the most common label around the click wins.
    const Frame crowd = frameOf(100, 50, {{1, 20, 20, 20, 20}, {2, 26, 18, 40, 30}});
    EXPECT_EQ(tracker.chosen(crowd, 0.23, 0.45)->labels, std::vector<int>{2});
    // A small mask still looks at least 2 pixels around.
    const Frame tiny = frameOf(20, 10, {{3, 0, 0, 1, 1}});
    EXPECT_EQ(tracker.chosen(tiny, 0.15, 0.35)->labels, std::vector<int>{3});  // pixel (3, 3)
    EXPECT_FALSE(tracker.chosen(tiny, 0.2, 0.4));                              // pixel (4, 4)
    EXPECT_FALSE(tracker.chosen(Frame{0, nullptr, 20, 10}, 0.5, 0.5));
}

TEST(SubjectTrackerTest, FollowingKeepsWhatOverlapsTheOldSubject) {
    SubjectTracker tracker;
    // 100 × 10; the old subject is columns 0…49: 500 pixels.
    const Choice previous = choiceOf(100, 10, 0, 0, 49, 9);
    const struct {
        const char* name;
        std::vector<Box> boxes;
        std::optional<std::vector<int>> labels;
    } cases[] = {
        {"mostly inside (62 %), though small", {{1, 40, 0, 55, 9}}, std::vector<int>{1}},
        {"little inside (29 %) but a large part (40 %) of the old subject", {{1, 30, 0, 99, 9}}, std::vector<int>{1}},
        {"below both: the biggest overlap carries at 20 % of the old area", {{1, 40, 0, 99, 9}}, std::vector<int>{1}},
        {"below 8 % of the old area: lost", {{1, 47, 0, 99, 9}}, std::nullopt},
        {"no overlap: lost", {{1, 50, 0, 99, 9}}, std::nullopt},
        {"nothing at all: lost", {}, std::nullopt},
        {"two parts inside, one beside",
         {{1, 0, 0, 9, 9}, {2, 20, 0, 29, 9}, {3, 45, 0, 99, 9}},
         std::vector<int>{1, 2}},
        {"of equal overlaps below the rules the lower label carries",
         {{2, 42, 0, 99, 4}, {5, 42, 5, 99, 9}}, std::vector<int>{2}},
    };
    for (const auto& c : cases) {
        const Frame next = frameOf(100, 10, c.boxes);
        const auto followed = tracker.follow(previous, next);
        ASSERT_EQ(followed.has_value(), c.labels.has_value()) << c.name;
        if (!followed) continue;
        EXPECT_EQ(followed->labels, *c.labels) << c.name;
        int area = 0;
        for (std::size_t i = 0; i < followed->map.size(); ++i) {
            const int l = next.observation->labels[i];
            const bool in = std::find(c.labels->begin(), c.labels->end(), l) != c.labels->end();
            EXPECT_EQ(followed->map[i] != 0, in) << c.name << " pixel " << i;
            area += in;
        }
        EXPECT_EQ(followed->area, area) << c.name;
    }
    // The thresholds at their edges: exactly half inside, exactly 30 % and 8 % of the old area.
    EXPECT_TRUE(tracker.follow(previous, frameOf(100, 10, {{1, 45, 0, 54, 9}})));  // 50 of 100 inside
    EXPECT_TRUE(tracker.follow(previous, frameOf(100, 10, {{1, 35, 0, 99, 9}})));  // 150 = 30 % of 500
    EXPECT_TRUE(tracker.follow(previous, frameOf(100, 10, {{1, 46, 0, 99, 9}})));  // 40 = 8 % of 500
    // Another mask size, an empty old subject or no instances lose the subject.
    EXPECT_FALSE(tracker.follow(previous, frameOf(100, 11, {{1, 0, 0, 99, 10}})));
    EXPECT_FALSE(tracker.follow(choiceOf(100, 10, 0, 0, -1, -1), frameOf(100, 10, {{1, 0, 0, 99, 9}})));
    EXPECT_FALSE(tracker.follow(previous, Frame{0, nullptr, 100, 10}));
}

TEST(SubjectTrackerTest, MattesCoverTheChosenInstancesAtAnySize) {
    SubjectTracker tracker;
    const Frame f = frameOf(4, 2, {{1, 0, 0, 0, 1}, {2, 3, 0, 3, 0}});
    // Twice the mask's size: each mask pixel becomes 2 × 2.
    const auto m = tracker.matte(f, {1, 2}, 8, 4);
    const std::vector<std::uint8_t> expected = {
        255, 255, 0, 0, 0, 0, 255, 255,  //
        255, 255, 0, 0, 0, 0, 255, 255,  //
        255, 255, 0, 0, 0, 0, 0,   0,    //
        255, 255, 0, 0, 0, 0, 0,   0,
    };
    EXPECT_EQ(m, expected);
    EXPECT_EQ(tracker.matte(f, {1}, 2, 1), (std::vector<std::uint8_t>{255, 0}));
    EXPECT_EQ(tracker.matte(f, {}, 3, 2), std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(tracker.matte(Frame{0, nullptr, 4, 2}, {1}, 3, 2), std::vector<std::uint8_t>(6, 0));
}

// The stand-in for the platform's instance request on pictures made here.
TEST(ForegroundInstancesTest, WhatStandsOutFromTheGroundIsNumberedInReadingOrder) {
    const int w = 64, h = 36;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(w) * h * 4);
    auto paint = [&](int x0, int y0, int x1, int y1, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
            }
    };
    const vision::ImageView view{bgra.data(), w, h, static_cast<std::size_t>(w) * 4};

    paint(0, 0, w - 1, h - 1, 40, 90, 30);  // a plain green ground
    EXPECT_FALSE(vision::foregroundInstances(view)) << "nothing stands out";
    // Faint grain is still ground.
    for (std::size_t i = 0; i < bgra.size(); i += 4) bgra[i + 1] = static_cast<std::uint8_t>(90 + (i / 4 * 7919) % 5);
    EXPECT_FALSE(vision::foregroundInstances(view));

    paint(40, 4, 55, 14, 200, 200, 240);  // a pale box top right
    paint(6, 20, 20, 31, 20, 20, 200);    // a red box lower left
    paint(30, 30, 30, 30, 255, 255, 255); // a speck
    const auto mask = vision::foregroundInstances(view);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->count, 2);
    EXPECT_EQ(mask->at(47, 9), 1);   // the first in reading order
    EXPECT_EQ(mask->at(13, 25), 2);
    EXPECT_EQ(mask->at(30, 30), 0);  // too small to count
    EXPECT_EQ(mask->at(2, 2), 0);
    EXPECT_FALSE(vision::foregroundInstances(vision::ImageView{}));
    // Coverage of one instance, at half size by nearest pixel.
    const auto cover = vision::instancesCoverage(*mask, {2}, 32, 18);
    ASSERT_EQ(cover.size(), 32u * 18);
    EXPECT_EQ(cover[12 * 32 + 6], 1.0f);
    EXPECT_EQ(cover[4 * 32 + 23], 0.0f);
}

// A white box moving right over a dark ground, 160 × 90 at 30 or 60 frames a second.
QString movingBox(int fps) {
    return MediaFixtures::shared().make(
        QString("moving-box-%1.mp4").arg(fps),
        {"-f", "lavfi", "-i", QString("color=c=0x181818:s=160x90:r=%1:d=2").arg(fps), "-f", "lavfi", "-i",
         QString("color=c=white:s=24x24:r=%1:d=2").arg(fps), "-filter_complex", "[0][1]overlay=x='10+40*t':y=33",
         "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "15"});
}

// The centre column of a matte's subject pixels.
double centreX(const std::vector<std::uint8_t>& matte, int w) {
    double sum = 0, n = 0;
    for (std::size_t i = 0; i < matte.size(); ++i)
        if (matte[i] > 127) {
            sum += static_cast<double>(i % w);
            n += 1;
        }
    return n > 0 ? sum / n : -1;
}

TEST(SubjectTrackerTest, AMovieIsReadAnalysedAndFollowed) {
    const QString path = movingBox(30);
    ASSERT_FALSE(path.isEmpty());
    const auto file = av::MediaFile::open(path.toStdString());
    ASSERT_TRUE(file);
    const int track = file->firstTrack(av::MediaType::video)->index;
    SubjectTracker tracker;

    EXPECT_FALSE(tracker.read(file, track, 1, 1, 160, 90, nullptr));
    const auto frames = tracker.read(file, track, -1, 1, 160, 90, nullptr);  // before the start: from 0
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 30u) << "every frame of a 30 fps source";
    EXPECT_NEAR(frames->front().time, 0, 1e-6);
    for (std::size_t i = 1; i < frames->size(); ++i)
        EXPECT_NEAR((*frames)[i].time - (*frames)[i - 1].time, 1.0 / 30, 1e-3);

    // Click the box in the first frame (left edge 10, 24 wide: centre 22, 45).
    const Frame& f0 = frames->front();
    ASSERT_TRUE(f0.observation);
    EXPECT_EQ(f0.observation->count, 1);
    auto choice = tracker.chosen(f0, 22.0 / 160, 45.0 / 90);
    ASSERT_TRUE(choice);
    EXPECT_NEAR(choice->area, 24 * 24, 60);
    EXPECT_FALSE(tracker.chosen(f0, 0.9, 0.1)) << "the dark ground is nothing";
    for (std::size_t i = 1; i < frames->size(); ++i) {
        choice = tracker.follow(*choice, (*frames)[i]);
        ASSERT_TRUE(choice) << "lost at frame " << i;
        const auto matte = tracker.matte((*frames)[i], choice->labels, 80, 45);
        const double expected = (10 + 40 * (*frames)[i].time + 12) / 2;  // the box's centre, at half size
        EXPECT_NEAR(centreX(matte, 80), expected, 1.5) << "frame " << i;
    }

    // A cancelled read stops at once with what it has.
    std::atomic<bool> cancelled{true};
    const auto none = tracker.read(file, track, 0, 1, 160, 90, &cancelled);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(tracker.read(nullptr, track, 0, 1, 160, 90, nullptr));
}

TEST(SubjectTrackerTest, FastSourcesAreThinnedToAboutThirtyTwoFramesASecond) {
    const QString path = movingBox(60);
    ASSERT_FALSE(path.isEmpty());
    const auto file = av::MediaFile::open(path.toStdString());
    ASSERT_TRUE(file);
    SubjectTracker tracker;
    const auto frames = tracker.read(file, file->firstTrack(av::MediaType::video)->index, 0.5, 1.5, 64, 36, nullptr);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->size(), 30u) << "every second frame of one second at 60 fps";
    EXPECT_NEAR(frames->front().time, 0.5, 1e-3);
    for (std::size_t i = 1; i < frames->size(); ++i)
        EXPECT_NEAR((*frames)[i].time - (*frames)[i - 1].time, 2.0 / 60, 1e-3);
    EXPECT_LT(frames->back().time, 1.5);
}

}  // namespace
}  // namespace qf::test
