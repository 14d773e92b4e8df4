// Graded pictures of the timeline: which clips grade their pictures, the
// cache of graded pictures that drops its 300 oldest entries past 600, and
// grading on a worker with the waiting clips named when a picture arrives.

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/av/video_frame.h"
#include "source/render_context.h"
#include "ui/timeline/graded_stills.h"

namespace qf::test {
namespace {

using namespace qf::timeline;

// The condition is tested before the clock, so one that already holds returns true at once, and
// one that never holds returns false after `seconds` instead of hanging the run. It has to be
// called on the main thread, because the finished gradings arrive through the events processed
// here.
bool waitUntil(const std::function<bool()>& done, double seconds = 60) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000) return false;
        // Handles waiting events for at most 20 ms a round; the short sleep below keeps an idle
        // wait from spinning a core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A bgra8 picture of one opaque grey, `width` × `height`, with its top left
// pixel red so that turns show.
av::FramePtr greyFrame(int width, int height, std::uint8_t grey) {
    auto f = av::VideoFrame::allocate(width, height, av::PixelFormat::bgra8);
    for (int y = 0; y < height; ++y) {
        // The row pointer is asked for on each line, so nothing here assumes that rows are packed
        // at 4 × width bytes.
        std::uint8_t* row = f->row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = grey;
            row[4 * x + 1] = grey;
            row[4 * x + 2] = grey;
            row[4 * x + 3] = 255;
        }
    }
    std::uint8_t* first = f->row(0);
    // The bytes run blue, green, red, so this is pure red; alpha keeps the 255 from the loop. It
    // must come after the loop, which would paint it grey again. Tests of the grey sample a pixel
    // away from this corner.
    first[0] = 0, first[1] = 0, first[2] = 255;
    return f;
}

Clip videoClip() { return Clip{.kind = ClipKind::video, .duration = 4}; }

Clip brightened() {
    Clip c = videoClip();
    c.levels = LevelsAdjust{.black = 0, .white = 128};
    return c;
}

TEST(GradedLooks, WhatGradesAClipsPictures) {
    ColorGrade exposed;
    exposed.exposure = 1;
    // Copied after the exposure is set, so the two differ only in `off` and the case shows that
    // the switch alone makes the look plain.
    ColorGrade switchedOff = exposed;
    switchedOff.off = true;
    HueSaturation neutralHS;
    HueSaturation shifted;
    shifted.shifts[HueSaturation::Range::master] = {.saturation = 40};
    HueSaturation shiftedOff = shifted;
    shiftedOff.on = false;

    // `plain` means there is nothing to apply, while `keyHasGrade` looks at the colour grade
    // alone. Levels and hue/saturation therefore give false in both columns: not plain, yet
    // without a grade.
    struct Case {
        const char* name;
        std::function<void(Clip&)> change;
        bool plain;
        bool keyHasGrade;
        int turns;
    } cases[] = {
        {"nothing", [](Clip&) {}, true, false, 0},
        {"a neutral grade", [](Clip& c) { c.grade = ColorGrade{}; }, true, false, 0},
        {"a grade", [&](Clip& c) { c.grade = exposed; }, false, true, 0},
        {"a grade switched off", [&](Clip& c) { c.grade = switchedOff; }, true, false, 0},
        {"neutral hue/saturation", [&](Clip& c) { c.hueSaturation = neutralHS; }, true, false, 0},
        {"hue/saturation", [&](Clip& c) { c.hueSaturation = shifted; }, false, false, 0},
        {"hue/saturation off", [&](Clip& c) { c.hueSaturation = shiftedOff; }, true, false, 0},
        {"levels", [](Clip& c) { c.levels = LevelsAdjust{.black = 20}; }, false, false, 0},
        {"levels off", [](Clip& c) { c.levels = LevelsAdjust{.on = false, .black = 20}; }, true, false, 0},
        {"one quarter turn",
         [](Clip& c) {
             c.transform = ClipTransform{};
             c.transform->quarterTurns = 1;
         },
         false, false, 1},
        {"five quarter turns count as one",
         [](Clip& c) {
             c.transform = ClipTransform{};
             // Turns are counted modulo four: 5 leaves 1, so both clips give the same turn count.
             c.transform->quarterTurns = 5;
         },
         false, false, 1},
        {"turns of a sound clip change nothing",
         [](Clip& c) {
             // The look still reports 2 turns here although it is plain, so a turn count above
             // zero does not by itself mean there is work to do.
             c.kind = ClipKind::audio;
             c.transform = ClipTransform{};
             c.transform->quarterTurns = 2;
         },
         true, false, 2},
    };
    for (const Case& c : cases) {
        Clip clip = videoClip();
        c.change(clip);
        const GradedLook look = GradedLook::of(clip);
        EXPECT_EQ(look.plain(), c.plain) << c.name;
        EXPECT_EQ(look.grade.has_value(), c.keyHasGrade) << c.name;
        EXPECT_EQ(look.turns, c.turns) << c.name;
    }
    Clip turned = videoClip();
    turned.transform = ClipTransform{};
    turned.transform->quarterTurns = 1;
    EXPECT_EQ(GradedLook::of(turned).orientation, 6) << "one turn from up is right";
    turned.transform->quarterTurns = 2;
    EXPECT_EQ(GradedLook::of(turned).orientation, 3);
}

TEST(GradedCacheTrim, SixHundredEntriesDropToThreeHundredBeforeTheNextIsStored) {
    GradedCache cache;
    std::vector<av::FramePtr> sources;
    std::vector<GradedKey> keys;
    for (int i = 0; i < 600; ++i) {
        // Keys are made from the frame's address. Keeping every frame in this vector stops an
        // address from being reused, which could give two entries the same key.
        sources.push_back(greyFrame(1, 1, 10));
        keys.push_back(GradedLook{.turns = 1, .orientation = 6}.key(sources.back().get()));
        // Each insert takes a fresh tick, so entry i is older than entry i + 1 and the trim order
        // is known.
        cache.insert(keys.back(), {sources.back(), QImage(1, 1, QImage::Format_ARGB32_Premultiplied), cache.tick()});
    }
    ASSERT_EQ(cache.size(), 600u) << "600 entries are held without a trim";

    // Entry 0 is used again: it is now among the newest.
    EXPECT_TRUE(cache.hit(keys[0], sources[0], cache.tick()));
    // The key matches but the frame is another one, so this is a miss. It also must not refresh
    // entry 1, which is expected among the dropped ones below.
    EXPECT_FALSE(cache.hit(keys[1], greyFrame(1, 1, 10), cache.tick())) << "a key holds only its own source";

    auto extra = greyFrame(1, 1, 10);
    cache.insert(GradedLook{.turns = 1, .orientation = 6}.key(extra.get()),
                 {extra, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), cache.tick()});
    // 600 − 300 + 1 = 301. With entry 0 refreshed, the 300 oldest are entries 1 to 300, and 301 is
    // the first survivor.
    EXPECT_EQ(cache.size(), 301u);
    EXPECT_TRUE(cache.contains(keys[0])) << "recently used";
    for (int i = 1; i <= 300; ++i) EXPECT_FALSE(cache.contains(keys[static_cast<std::size_t>(i)])) << i;
    for (int i = 301; i < 600; ++i) EXPECT_TRUE(cache.contains(keys[static_cast<std::size_t>(i)])) << i;
}

TEST(GradedPictures, APlainClipShowsThePictureAndCachesNothing) {
    GradedStills stills;
    const av::FramePtr frame = greyFrame(8, 4, 100);
    const QImage shown = stills.graded(frame, videoClip());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(8, 4));
    EXPECT_EQ(qGray(shown.pixel(3, 2)), 100);
    EXPECT_EQ(stills.cache().size(), 0u);
    EXPECT_EQ(stills.cache().clock(), 0) << "the use clock does not move";
    EXPECT_EQ(stills.pending(), 0u);
}

TEST(GradedPictures, GradingRunsOffTheMainThreadAndNamesTheWaitingClips) {
    GradedStills stills;
    std::set<Uuid> ready;
    int calls = 0;
    // The callback changes plain locals without a lock, which relies on it running on this thread
    // while waitUntil processes events.
    stills.onReady = [&](const std::set<Uuid>& clips) {
        ready.insert(clips.begin(), clips.end());
        ++calls;
    };
    const av::FramePtr frame = greyFrame(8, 4, 60);
    const Clip a = brightened();
    Clip b = brightened();  // another clip with the same look over the same picture

    EXPECT_TRUE(stills.graded(frame, a).isNull()) << "nothing to show until it is graded";
    EXPECT_TRUE(stills.graded(frame, b).isNull());
    EXPECT_EQ(stills.pending(), 1u) << "one grading for both";
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ready, (std::set<Uuid>{a.id, b.id}));

    const QImage graded = stills.graded(frame, a);
    ASSERT_FALSE(graded.isNull());
    EXPECT_EQ(graded.size(), QSize(8, 4));
    // 60 × 255 / 128 is about 119.5; the tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(qGray(graded.pixel(5, 2)), 120, 3) << "levels 0…128 double the grey";
    EXPECT_EQ(stills.cache().size(), 1u);
    const auto clock = stills.cache().clock();
    EXPECT_FALSE(stills.graded(frame, b).isNull());
    EXPECT_EQ(stills.cache().clock(), clock + 1) << "every request of a graded look ticks";

    // A new look of the same picture shows the last graded one meanwhile.
    Clip c = brightened();
    c.levels->white = 200;
    const QImage meanwhile = stills.graded(frame, c);
    ASSERT_FALSE(meanwhile.isNull());
    // Equal cache keys mean both QImages share the same pixels, so this is the earlier result
    // itself and not a new grading that looks alike.
    EXPECT_EQ(meanwhile.cacheKey(), graded.cacheKey());
    // Waits for this clip's id, since `calls` is already above zero from the first grading.
    ASSERT_TRUE(waitUntil([&] { return ready.contains(c.id); }));
    EXPECT_NEAR(qGray(stills.graded(frame, c).pixel(5, 2)), 60 * 255 / 200, 3);
    EXPECT_EQ(stills.cache().size(), 2u);
}

TEST(GradedPictures, QuarterTurnsTurnThePicture) {
    GradedStills stills;
    bool done = false;
    stills.onReady = [&](const std::set<Uuid>&) { done = true; };
    const av::FramePtr frame = greyFrame(8, 4, 90);
    Clip turned = videoClip();
    turned.transform = ClipTransform{};
    turned.transform->quarterTurns = 1;
    // The result is ignored: this request only starts the work, and the picture is fetched once
    // onReady has fired.
    stills.graded(frame, turned);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const QImage shown = stills.graded(frame, turned);
    ASSERT_EQ(shown.size(), QSize(4, 8));
    // In a clockwise turn of an 8 × 4 picture, source (x, y) lands at (3 − y, x), so (0, 0) goes
    // to (3, 0).
    EXPECT_EQ(qRed(shown.pixel(3, 0)), 255) << "a clockwise turn carries the top left corner to the top right";
    EXPECT_EQ(qGray(shown.pixel(1, 5)), 90);
}

// Calls render directly with its own context, so the result comes back at once, without worker,
// cache or waiting.
TEST(GradedPictures, RenderingAppliesGradeThenAdjustments) {
    RenderContext context;
    const av::FramePtr frame = greyFrame(4, 4, 64);
    ColorGrade brighter;
    brighter.exposure = 1;
    GradedLook look{.grade = brighter};
    const av::FramePtr graded = GradedStills::render(frame, look, context);
    ASSERT_TRUE(graded);
    EXPECT_GT(av::componentAt(*graded, 2, 2, 1), av::componentAt(*frame, 2, 2, 1) + 0.05) << "a stop up is brighter";

    // The look keeps its exposure from above. With white at 1, the grey of 64 lies far past the
    // white point and comes out full white.
    look.levels = LevelsAdjust{.black = 0, .white = 1};
    const av::FramePtr both = GradedStills::render(frame, look, context);
    ASSERT_TRUE(both);
    EXPECT_GT(av::componentAt(*both, 2, 2, 1), 0.95) << "levels come after the grade and clip it to white";

    EXPECT_FALSE(GradedStills::render(frame, GradedLook{}, context)) << "nothing to apply gives nothing";
    // This look does have something to apply, so the empty result comes from the null frame alone.
    EXPECT_FALSE(GradedStills::render(nullptr, look, context));
}

}  // namespace
}  // namespace qf::test
