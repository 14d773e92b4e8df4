/*
 * Checks the frame, size, colour and time that frame grabbers answer with, both from direct calls
 * and from queued requests. The tests open a media fixture, build a grabber with a source colour
 * and a maximum size, and examine its picture, in the colour tests against a grey computed from
 * the fixture's known luma. Asynchronous answers come back through promises, whose futures keep a
 * test waiting until its handlers have run. One handler is held open on purpose, so that
 * cancelling meets a request still in the queue.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/av/hdr_to_sdr.h"
#include "source/frame_grabber.h"
#include "support/media_fixtures.h"

using qf::ColorFrameGrabber;
using qf::SourceColor;
using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {

std::shared_ptr<const av::MediaFile> open(const QString& path) {
    auto f = av::MediaFile::open(path.toStdString());
    // A fatal ASSERT needs a function that returns void, so a failed open is only recorded here
    // and the callers assert on the pointer before using it.
    EXPECT_TRUE(f) << path.toStdString();
    return f;
}

// The Rec. 709 grey an HLG fixture frame becomes.
double hlgGreyAsRec709(int frame) {
    // Takes the 8-bit luma to 10-bit video range and then to 0…1: luma 16 gives 64 and so 0, luma
    // 235 gives 940 and so 876 / 876 = 1.
    double e = (4.0 * MediaFixtures::lumaOfFrame(frame) - 64.0) / 876.0;
    double in[3] = {e, e, e}, out[3];
    av::hdrToRec709(in, av::TransferFunction::hlg, out);
    return out[1];
}

}  // namespace

TEST(ColorFrameGrabber, GrabsHlgFramesAsRec709AtClampedTimes) {
    auto file = open(MediaFixtures::shared().hevcHlg());
    ASSERT_TRUE(file);
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    ColorFrameGrabber grabber(file, v->index, v->orientation, SourceColor::of(v), 480, 480);
    struct Case {
        double time;
        // At 30 frames a second 0.5 s is frame 15. 1.0 s would be frame 30, one past the last, so
        // it answers 29 just as 5.0 s does, and -2.0 s answers frame 0.
        int frame;
    } cases[] = {{0.5, 15}, {0.0, 0}, {-2.0, 0}, {1.0, 29}, {5.0, 29}};
    for (const auto& c : cases) {
        auto [image, time] = grabber.grab(c.time);
        ASSERT_TRUE(image) << c.time;
        EXPECT_EQ(image->format(), av::PixelFormat::bgra8);
        EXPECT_EQ(image->color, av::ColorTags::rec709());
        // The limit of 480 × 480 leaves a 64 pixel wide picture as it is.
        EXPECT_EQ(image->width(), 64);
        // The time returned is the start of the frame found, not the time asked for: 5.0 s comes
        // back as 29 / 30, about 0.9667 s.
        EXPECT_NEAR(time, c.frame / 30.0, 1e-4) << c.time;
        EXPECT_NEAR(av::componentAt(*image, 32, 18, 1), hlgGreyAsRec709(c.frame), 2.5 / 255) << c.time;
    }
}

TEST(ColorFrameGrabber, ReducesToTheMaximumSizeButNeverEnlarges) {
    auto file = open(MediaFixtures::shared().hevcPq());
    ASSERT_TRUE(file);
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    ColorFrameGrabber small(file, v->index, v->orientation, SourceColor::pq(), 32, 32);
    auto [a, ta] = small.grab(0.2);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 32);
    EXPECT_EQ(a->height(), 18);
    // Upright: a quarter turn swaps the sides, and the maximum applies to them.
    ColorFrameGrabber turned(file, v->index, 6, SourceColor::pq(), 18, 1000);
    auto [b, tb] = turned.grab(0.2);
    ASSERT_TRUE(b);
    // The 18 limits the upright width, giving 18 × 32. Applied before the turn it would limit the
    // long side instead, and the picture would end up about 10 × 18.
    EXPECT_EQ(b->width(), 18);
    EXPECT_EQ(b->height(), 32);
}

TEST(ColorFrameGrabber, CancelledRequestsAnswerWithoutAPictureAtTheRequestedTime) {
    auto file = open(MediaFixtures::shared().hevcHlg());
    ASSERT_TRUE(file);
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    ColorFrameGrabber grabber(file, v->index, 1, SourceColor::hlg(), 64, 64);
    std::promise<void> running, release;
    auto released = release.get_future().share();
    std::promise<bool> first;
    // This handler blocks until released, which keeps the grabber busy and the next request
    // waiting behind it.
    grabber.generateCGImageAsynchronously(0.1, [&](av::FramePtr image, double, std::optional<std::string>) {
        running.set_value();
        released.wait();
        first.set_value(image != nullptr);
    });
    // Cancelling must not reach the first request before its picture is made, so the test goes on
    // only once that handler is running.
    running.get_future().wait();
    std::promise<std::pair<bool, double>> second;
    grabber.generateCGImageAsynchronously(0.7123, [&](av::FramePtr image, double t, std::optional<std::string> error) {
        EXPECT_FALSE(error);
        second.set_value({image != nullptr, t});
    });
    // The second request is still queued here, because the first handler cannot return before the
    // release below. Releasing first would let the second one be answered with a picture.
    grabber.cancelAllCGImageGeneration();
    release.set_value();
    EXPECT_TRUE(first.get_future().get());
    auto answer = second.get_future().get();
    EXPECT_FALSE(answer.first);
    // Frame 21 starts at 0.7 s, so getting 0.7123 back shows that the requested time was passed
    // through and not replaced by a frame's start.
    EXPECT_DOUBLE_EQ(answer.second, 0.7123);
}

TEST(FrameGrabber, MakesColourGrabbersOnlyForSourcesThatNeedThem) {
    auto hlg = open(MediaFixtures::shared().hevcHlg());
    auto sdr = open(MediaFixtures::shared().rotated());
    ASSERT_TRUE(hlg && sdr);
    auto g1 = qf::makeFrameGrabber(hlg, SourceColor::hlg(), 320, 120, 0.25);
    auto g2 = qf::makeFrameGrabber(sdr, SourceColor::standard(), 320, 40, 0.25);
    // The factory returns a base pointer, so the casts are what tell which kind of grabber the
    // source colour selected.
    EXPECT_NE(dynamic_cast<ColorFrameGrabber*>(g1.get()), nullptr);
    EXPECT_NE(dynamic_cast<qf::GeneratorGrabber*>(g2.get()), nullptr);
    // The generator applies the track transform: upright 36 × 64 fitted into 320 × 40.
    std::promise<av::FramePtr> done;
    g2->generateCGImageAsynchronously(0.5, [&](av::FramePtr image, double, std::optional<std::string>) { done.set_value(image); });
    av::FramePtr image = done.get_future().get();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 23);  // round(36 × 40 / 64) = round(22.5), halves away from zero
    EXPECT_EQ(image->height(), 40);
}

TEST(FrameGrabber, MayBeReleasedByTheLastHandlerItAnswers) {
    // A grabber made for one request and kept alive only by that request's
    // handler goes away on its own thread once the handler has run; the
    // requests still waiting behind it are answered all the same.
    struct Case {
        QString path;
        SourceColor color;
    } cases[] = {{MediaFixtures::shared().hevcHlg(), SourceColor::hlg()},
                 {MediaFixtures::shared().h264(), SourceColor::standard()}};
    for (const auto& c : cases) {
        auto file = open(c.path);
        ASSERT_TRUE(file);
        // The deleter holds its own reference to this promise, so the promise outlives whichever
        // thread ends up running the deleter.
        auto released = std::make_shared<std::promise<void>>();
        auto releasedFuture = released->get_future();
        std::shared_ptr<qf::FrameGrabber> grabber(qf::makeFrameGrabber(file, c.color, 64, 64, std::nullopt).release(),
                                                  [released](qf::FrameGrabber* g) {
                                                      // The signal comes after the delete, so a ready
                                                      // future means that the destructor has returned, not
                                                      // merely begun.
                                                      delete g;
                                                      released->set_value();
                                                  });
        std::promise<bool> first, second;
        qf::FrameGrabber* raw = grabber.get();
        // The captured copy of the shared pointer keeps the grabber alive for as long as this
        // handler exists.
        raw->generateCGImageAsynchronously(0.2, [&first, grabber](av::FramePtr image, double, std::optional<std::string>) {
            first.set_value(image != nullptr);
        });
        raw->generateCGImageAsynchronously(0.4, [&second, grabber](av::FramePtr image, double, std::optional<std::string>) {
            second.set_value(image != nullptr);
        });
        // From here on only the handlers' copies own the grabber, so its end depends on when they
        // are destroyed.
        grabber.reset();
        EXPECT_TRUE(first.get_future().get());
        EXPECT_TRUE(second.get_future().get());
        // A destructor that waited for the very thread it runs on would never return. The limit
        // turns such a hang into a failure.
        EXPECT_EQ(releasedFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

TEST(ColorFrameGrabber, LogSourcesAreConvertedThroughTheirCube) {
    auto file = open(MediaFixtures::shared().h264());
    ASSERT_TRUE(file);
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    // The same clip serves as a standard source in the test above, so the colour passed in, not
    // the file, decides which curve is applied.
    for (const SourceColor& color : {SourceColor::appleLog(), SourceColor::camera(SourceColor::CameraLog::sonySLog3, 1.0)}) {
        ColorFrameGrabber grabber(file, v->index, 1, color, 64, 64);
        auto [image, time] = grabber.grab(0.5);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), av::PixelFormat::bgra8);
        EXPECT_NEAR(time, 0.5, 1e-4);
        // Frame 15's grey, as the decoder delivers it (video range to 0…1), through the curve.
        const double e = (MediaFixtures::lumaOfFrame(15) - 16) / 219.0;
        // The expected value comes from converting the grey directly, and the margin of three
        // 8-bit steps leaves room for rounding on the way through the grabber.
        EXPECT_NEAR(av::componentAt(*image, 32, 18, 1), color.convert({e, e, e})[1], 3.0 / 255) << color.cubeKey();
    }
}
