#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/av/video_reader.h"
#include "source/reverse_frames.h"
#include "source/source_color.h"
#include "support/media_fixtures.h"

using qf::ReverseFrames;
using qf::test::MediaFixtures;
namespace av = qf::av;

namespace {

std::shared_ptr<ReverseFrames> framesOf(const QString& path, bool tenBit = false, av::VideoReadOverrides settings = {}) {
    auto file = av::MediaFile::open(path.toStdString());
    EXPECT_TRUE(file);
    if (!file) return nullptr;
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    return ReverseFrames::make(file, v->index, v->width, v->height, tenBit, settings);
}

int indexOf(const av::FramePtr& f) {
    return f ? MediaFixtures::frameOfGrey(av::componentAt(*f, f->width() / 2, f->height() / 2, 1) * 255.0) : -1;
}

}  // namespace

TEST(ReverseFrames, ChunkLengths) {
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(1920, 30), 0.5);
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(1920, 120), 0.15);
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(3840, 30), 0.25);
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(2000, 60), 16.0 / 60);
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(2001, 60), 8.0 / 60);
    EXPECT_DOUBLE_EQ(ReverseFrames::chunkLength(2001, 24), 0.25);
}

TEST(ReverseFrames, WalkingBackwardsGivesEveryFrameInReverseOrder) {
    auto rf = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(rf);
    EXPECT_DOUBLE_EQ(rf->chunkLength(1920), 0.5);
    // 60 frames at 30 fps: the latest frame strictly before k/30 is k − 1.
    std::vector<int> seen;
    for (int k = 60; k >= 1; --k) {
        av::FramePtr f = rf->frameBefore(k / 30.0, 1920);
        ASSERT_TRUE(f) << k;
        EXPECT_EQ(f->format(), av::PixelFormat::bgra8);
        EXPECT_EQ(f->width(), 64);
        seen.push_back(indexOf(f));
        EXPECT_EQ(seen.back(), k - 1) << "at " << k << "/30";
        EXPECT_LE(rf->chunkCount(), 3u);
    }
    // Between frames, and at or before 0.
    EXPECT_EQ(indexOf(rf->frameBefore(0.51, 1920)), 15);
    EXPECT_EQ(indexOf(rf->frameBefore(0.5, 1920)), 14);  // exactly on a frame: the one before
    EXPECT_EQ(indexOf(rf->frameBefore(0.0, 1920)), 0);
    EXPECT_EQ(indexOf(rf->frameBefore(-1.0, 1920)), 0);
}

TEST(ReverseFrames, TimesFarOutsideTheSourceOrNotANumber) {
    auto rf = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(rf);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Backwards: far past the end is like just past it (the last frame, the
    // latest before any such time); before the start, or not a number, the
    // first frame.
    struct Case {
        double time;
        int frame;
    } before[] = {{5.0, 59}, {1e12, 59}, {inf, 59}, {-1e12, 0}, {-inf, 0}, {nan, 0}};
    for (const auto& c : before) EXPECT_EQ(indexOf(rf->frameBefore(c.time, 1920)), c.frame) << c.time;
    // Forwards: not a number reads as 0, without leaving a stream behind per call.
    EXPECT_EQ(indexOf(rf->frameAt(nan, 1920)), 0);
    EXPECT_EQ(indexOf(rf->frameAt(nan, 1920)), 0);
    EXPECT_EQ(rf->forwardStreamCount(), 1u);
    // Far past the end, forwards: the last frame.
    for (double t : {1e300, inf}) EXPECT_EQ(indexOf(rf->frameAt(t, 1920)), 59) << t;
}

// Files whose frames lie further apart than a chunk is long, so the chunk of
// a time often holds no frame before it: a VFR file with gaps of 0.8 and
// 0.5 s, and an AVI declared at 15 fps that skips frames (gaps of 0.33 and
// 0.73 s). Each frame's grey tells its index in the source it was cut from.
struct Gappy {
    const char* name;
    QStringList arguments;
};

const Gappy kGappy[] = {
    {"gaps-vfr.mp4",
     {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=5:d=2.4,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128", "-vf",
      "settb=1/1000,setpts='(0.65*N+0.15*mod(N\\,2))/TB'", "-fps_mode", "vfr", "-enc_time_base", "1/1000", "-c:v",
      "libx264", "-qp", "0", "-g", "4", "-bf", "2", "-pix_fmt", "yuv420p"}},
    {"gaps-skipping.avi",
     {"-f", "lavfi", "-i", "nullsrc=s=64x36:r=15:d=5,format=yuv420p,geq=lum='16+3*N':cb=128:cr=128", "-vf",
      "select='eq(mod(n\\,16)\\,0)+eq(mod(n\\,16)\\,5)'", "-fps_mode", "passthrough", "-c:v", "mjpeg", "-q:v", "2"}},
};

struct Decoded {
    double pts;
    int index;
};

// Every frame of the file in order, read forwards: its exact start and index.
std::vector<Decoded> everyFrame(const QString& path) {
    std::vector<Decoded> out;
    auto file = av::MediaFile::open(path.toStdString());
    if (!file) return out;
    const av::TrackInfo* v = file->firstTrack(av::MediaType::video);
    auto reader = av::VideoReader::open(file, v->index, av::TimeRange::toEnd(0), {});
    while (reader)
        if (av::FramePtr f = reader->next())
            out.push_back({f->pts, indexOf(f)});
        else
            break;
    return out;
}

TEST(ReverseFrames, GapsLongerThanAChunkStillAnswerTheFrameStrictlyBefore) {
    for (const Gappy& gappy : kGappy) {
        const QString path = MediaFixtures::shared().make(gappy.name, gappy.arguments);
        ASSERT_FALSE(path.isEmpty());
        const std::vector<Decoded> frames = everyFrame(path);
        ASSERT_GE(frames.size(), 10u) << gappy.name;
        for (const int limit : {3840, 1920}) {
            // Walking backwards as reverse playback does, and forwards, each
            // on a fresh instance, so the chunks met are cold in different ways.
            for (const bool backwards : {true, false}) {
                auto rf = framesOf(path);
                ASSERT_TRUE(rf);
                double longestGap = 0;
                for (std::size_t k = 1; k < frames.size(); ++k)
                    longestGap = std::max(longestGap, frames[k].pts - frames[k - 1].pts);
                ASSERT_GT(longestGap, rf->chunkLength(limit)) << gappy.name << " at " << limit;
                const std::size_t n = frames.size();
                for (std::size_t step = 0; step < n; ++step) {
                    const std::size_t k = backwards ? n - 1 - step : step;
                    const auto where = [&](const char* what) {
                        return std::string(gappy.name) + " at " + std::to_string(limit) + ", " + what + " of frame " +
                               std::to_string(k) + (backwards ? " walking back" : " walking forwards");
                    };
                    // Exactly at a frame's start: the frame before it; the
                    // first frame for the first frame's own start.
                    const int previous = frames[k == 0 ? 0 : k - 1].index;
                    EXPECT_EQ(indexOf(rf->frameBefore(frames[k].pts, limit)), previous) << where("start");
                    if (k > 0) {
                        EXPECT_EQ(indexOf(rf->frameBefore(frames[k].pts - 0.001, limit)), previous) << where("just before");
                    }
                    // Inside a frame: the frame on screen there, as forward decoding sees it.
                    const double inside = k + 1 < n ? (frames[k].pts + frames[k + 1].pts) / 2 : frames[k].pts + 0.3;
                    EXPECT_EQ(indexOf(rf->frameBefore(inside, limit)), frames[k].index) << where("middle");
                    EXPECT_EQ(indexOf(rf->frameAt(inside, limit)), frames[k].index) << where("middle, forwards");
                    EXPECT_EQ(indexOf(rf->frameBefore(frames[k].pts + 0.0005, limit)), frames[k].index) << where("just after");
                    EXPECT_LE(rf->chunkCount(), 3u);
                }
                // Before the first frame, and long after the last.
                EXPECT_EQ(indexOf(rf->frameBefore(-0.5, limit)), frames.front().index) << gappy.name;
                EXPECT_EQ(indexOf(rf->frameBefore(frames.back().pts + 30, limit)), frames.back().index) << gappy.name;
            }
        }
    }
}

TEST(ReverseFrames, KeepsThreeChunksTheNewestAndTheTwoUsedLast) {
    auto rf = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(rf);
    rf->frameBefore(0.4, 1920);   // chunk 0
    rf->frameBefore(1.9, 1920);   // chunk 3 (and prefetched 2)
    rf->frameBefore(0.45, 1920);  // chunk 0 again: used last
    auto indices = rf->chunkIndices();
    EXPECT_EQ(indices, (std::vector<int>{0, 2, 3}));
    rf->frameBefore(1.2, 1920);  // chunk 2 (prefetch 1, new): 3 is the least used
    indices = rf->chunkIndices();
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 3), 0);
}

TEST(ReverseFrames, ForwardFramesAndStreams) {
    auto rf = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(rf);
    for (int k : {0, 1, 2, 5, 15, 16, 30}) EXPECT_EQ(indexOf(rf->frameAt(k / 30.0, 1920)), k) << k;
    EXPECT_EQ(rf->forwardStreamCount(), 1u);  // all served by one stream reading on
    EXPECT_EQ(indexOf(rf->frameAt(1.01, 1920)), 30);
    EXPECT_EQ(indexOf(rf->frameAt(0.7, 1920)), 21);  // within the ring of the last 12 frames
    EXPECT_EQ(rf->forwardStreamCount(), 1u);
    // More than 0.75 s after its newest frame: a new stream.
    EXPECT_EQ(indexOf(rf->frameAt(1.9, 1920)), 57);
    EXPECT_EQ(rf->forwardStreamCount(), 2u);
    // Before every stream's oldest buffered frame: another new stream.
    EXPECT_EQ(indexOf(rf->frameAt(0.1, 1920)), 3);
    EXPECT_EQ(rf->forwardStreamCount(), 3u);
    // Another limit never shares a stream; the fifth stream evicts the least used.
    EXPECT_EQ(indexOf(rf->frameAt(1.0, 32)), 30);
    EXPECT_EQ(rf->forwardStreamCount(), 4u);
    EXPECT_EQ(indexOf(rf->frameAt(0.3, 16)), 9);
    EXPECT_EQ(rf->forwardStreamCount(), 4u);
    EXPECT_EQ(indexOf(rf->frameAt(5.0, 1920)), 59);  // past the end: the last frame
}

TEST(ReverseFrames, ScalesOnlyWhenTheSourceExceedsTheLimitByMoreThanTwoPercent) {
    auto rf = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(rf);
    struct Case {
        int limit, w, h;
    } cases[] = {{32, 32, 18}, {63, 64, 36}, {62, 62, 34}, {1920, 64, 36}};
    for (const auto& c : cases) {
        av::FramePtr back = rf->frameBefore(1.0, c.limit);
        av::FramePtr forward = rf->frameAt(1.0, c.limit);
        ASSERT_TRUE(back && forward);
        EXPECT_EQ(back->width(), c.w) << c.limit;
        EXPECT_EQ(back->height(), c.h) << c.limit;
        EXPECT_EQ(forward->width(), c.w) << c.limit;
        EXPECT_EQ(forward->height(), c.h) << c.limit;
    }
}

TEST(ReverseFrames, IdleInstancesGiveTheirMemoryBack) {
    auto a = framesOf(MediaFixtures::shared().h264());
    auto b = framesOf(MediaFixtures::shared().h264());
    ASSERT_TRUE(a && b);
    a->frameBefore(1.0, 1920);
    a->frameAt(1.0, 1920);
    b->frameBefore(1.0, 1920);
    EXPECT_GT(a->chunkCount(), 0u);
    EXPECT_EQ(a->forwardStreamCount(), 1u);
    // Used alternately within 2 s: both keep their caches. Touch `a` again
    // right before, so a slow first decode of `b` on a busy machine can't age it.
    a->frameAt(1.0, 1920);
    b->frameBefore(0.2, 1920);
    EXPECT_GT(a->chunkCount(), 0u);
    // Not asked for more than 2 s: dropped at the next request to another instance.
    a->ageForTesting(2.5);
    b->frameBefore(1.7, 1920);
    EXPECT_EQ(a->chunkCount(), 0u);
    EXPECT_EQ(a->forwardStreamCount(), 0u);
    EXPECT_GT(b->chunkCount(), 0u);
    // And it still works afterwards.
    EXPECT_EQ(indexOf(a->frameBefore(1.0, 1920)), 29);
}

TEST(ReverseFrames, TenBitHdrFramesStayHlg) {
    auto rf = framesOf(MediaFixtures::shared().hevcHlg(), true, qf::SourceColor::hlgReadSettings());
    ASSERT_TRUE(rf);
    EXPECT_EQ(rf->pixelFormat(), av::PixelFormat::rgba16f);
    av::FramePtr f = rf->frameBefore(0.5, 1920);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->format(), av::PixelFormat::rgba16f);
    EXPECT_EQ(f->color, av::ColorTags::hlg2020());
    // Frame 14's 10-bit grey, as decoded (not converted).
    EXPECT_NEAR(av::componentAt(*f, 10, 10, 1), (4.0 * MediaFixtures::lumaOfFrame(14) - 64) / 876, 0.004);
    // The same source with its own read settings arrives as 8-bit Rec. 709.
    auto sdr = framesOf(MediaFixtures::shared().hevcHlg(), true, qf::SourceColor::hlg().readSettings());
    av::FramePtr g = sdr->frameAt(0.5, 1920);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->format(), av::PixelFormat::bgra8);
    EXPECT_EQ(g->color, av::ColorTags::rec709());
}

TEST(ReverseFrames, UnreadableSourceGivesNothing) {
    auto file = av::MediaFile::open(MediaFixtures::shared().soundOnly().toStdString());
    ASSERT_TRUE(file);
    auto rf = ReverseFrames::make(file, 0, 64, 36, false);
    EXPECT_EQ(rf->frameBefore(0.5, 1920), nullptr);
    EXPECT_EQ(rf->frameAt(0.5, 1920), nullptr);
}

// Frames of a picture with non-square pixels, backwards and forwards, come at
// the shown size, or that size reduced to the limit.
TEST(ReverseFrames, NonSquarePixelsComeAtTheirShownSize) {
    auto rf = framesOf(MediaFixtures::shared().anamorphic());
    ASSERT_TRUE(rf);
    struct Case {
        int limit, w, h;
    } cases[] = {{1920, 1047, 576}, {524, 524, 288}};
    for (const auto& c : cases) {
        av::FramePtr back = rf->frameBefore(0.5, c.limit);
        av::FramePtr forward = rf->frameAt(0.5, c.limit);
        ASSERT_TRUE(back && forward) << c.limit;
        EXPECT_EQ(back->width(), c.w) << c.limit;
        EXPECT_EQ(back->height(), c.h) << c.limit;
        EXPECT_EQ(forward->width(), c.w) << c.limit;
        EXPECT_EQ(forward->height(), c.h) << c.limit;
    }
}
