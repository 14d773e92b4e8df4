#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/av/decode_ahead.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

std::shared_ptr<VideoReader> openReader(TimeRange range) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    EXPECT_TRUE(file);
    if (!file) return nullptr;
    return VideoReader::open(file, file->firstTrack(MediaType::video)->index, range, {});
}

int frameIndex(const FramePtr& f) {
    return f ? MediaFixtures::frameOfGrey(componentAt(*f, f->width() / 2, f->height() / 2, 1) * 255.0) : -1;
}

// Threads of this process decoding ahead, by the name they run under (with
// the scaler's slice threads they start, which take their name).
int threadsDecodingAhead() {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == DecodeAhead::kThreadName) ++n;
    }
    return n;
}

}  // namespace

// Read through the queue or straight from a reader, the same requests give
// the same frames: plain reading, a trimmed range, a clip played faster or
// slower than it was shot (times asked two frames apart, or each twice) and
// jumps forwards and back as a player falling behind asks.
TEST(DecodeAhead, GivesTheFramesOfTheReaderItself) {
    const auto every = [](double from, double step, int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) times.push_back(from + i * step);
        return times;
    };
    const struct Case {
        const char* name;
        TimeRange range;
        int depth;
        std::vector<double> times;  // kNone: next() without a time
    } cases[] = {
        {"whole file", TimeRange::toEnd(0), 2, std::vector<double>(70, kNone)},
        {"trimmed", TimeRange::from(0.5, 1.2), 3, every(0.5, 1 / 30.0, 30)},
        {"twice as fast", TimeRange::toEnd(0.2), 8, every(0.2, 2 / 30.0, 40)},
        {"half as fast", TimeRange::toEnd(1.0), 4, every(1.0, 1 / 60.0, 70)},
        {"jumps", TimeRange::toEnd(0), 2, {0.0, 0.51, 0.0, 1.0, 1.0, 1.3, 1.31, 1.9, 5.0, 5.0}},
    };
    for (const Case& c : cases) {
        auto plain = openReader(c.range);
        ASSERT_TRUE(plain) << c.name;
        DecodeAhead ahead(openReader(c.range), c.depth);
        int delivered = 0;
        for (const double t : c.times) {
            const FramePtr want = plain->next(t);
            const FramePtr got = ahead.next(t);
            ASSERT_EQ(got == nullptr, want == nullptr) << c.name << " at " << t;
            if (!want) break;
            EXPECT_EQ(frameIndex(got), frameIndex(want)) << c.name << " at " << t;
            EXPECT_EQ(got->pts, want->pts) << c.name << " at " << t;
            EXPECT_EQ(got->width(), want->width());
            ++delivered;
        }
        EXPECT_GT(delivered, 3) << c.name;
        if (delivered < static_cast<int>(c.times.size())) {
            EXPECT_EQ(ahead.next(kNone), nullptr) << c.name;
            EXPECT_EQ(ahead.status(), ReaderStatus::completed) << c.name;
        }
    }
}

// The queue fills to its depth and no further, refills as frames are taken,
// and a range shorter than the depth queues what it has and ends.
TEST(DecodeAhead, DecodesAheadNoFurtherThanItsDepth) {
    DecodeAhead ahead(openReader(TimeRange::toEnd(0)), 3);
    EXPECT_EQ(ahead.depth(), 3);
    EXPECT_EQ(ahead.waitFilled(), 3);
    EXPECT_EQ(ahead.queued(), 3);
    EXPECT_EQ(ahead.status(), ReaderStatus::reading);
    EXPECT_EQ(frameIndex(ahead.next()), 0);
    EXPECT_EQ(ahead.waitFilled(), 3);
    EXPECT_EQ(frameIndex(ahead.next()), 1);

    DecodeAhead shortRange(openReader(TimeRange::from(0, 2 / 30.0)), 8);
    EXPECT_EQ(shortRange.waitFilled(), 2);
    EXPECT_EQ(frameIndex(shortRange.next()), 0);
    EXPECT_EQ(frameIndex(shortRange.next()), 1);
    EXPECT_EQ(shortRange.next(), nullptr);
    EXPECT_EQ(shortRange.status(), ReaderStatus::completed);

    // Whether a frame is replaced by a time is told by the frame after it,
    // so even a depth asked as one holds two.
    DecodeAhead shallow(openReader(TimeRange::toEnd(0)), 1);
    EXPECT_EQ(shallow.depth(), 2);
    EXPECT_EQ(frameIndex(shallow.next(0.5)), 15);
}

// Letting go of the queue ends its thread and releases the reader, whatever
// the thread was doing: decoding its first frames, waiting for room, or done
// with a range that ended; and a reader that did not open ends at once.
TEST(DecodeAhead, StopsWithoutAThreadLeftWhateverItWasDoing) {
    enum class Moment { decoding, full, ended };
    for (const Moment moment : {Moment::decoding, Moment::full, Moment::ended}) {
        std::weak_ptr<VideoReader> released;
        {
            auto reader = openReader(moment == Moment::ended ? TimeRange::from(0, 3 / 30.0) : TimeRange::toEnd(0));
            ASSERT_TRUE(reader);
            released = reader;
            DecodeAhead ahead(std::move(reader), 8);
            if (moment != Moment::decoding) ahead.waitFilled();
            if (moment == Moment::ended) {
                EXPECT_EQ(ahead.status(), ReaderStatus::completed);
            } else {
                EXPECT_GE(threadsDecodingAhead(), 1) << static_cast<int>(moment);
            }
        }
        EXPECT_TRUE(released.expired()) << static_cast<int>(moment);
        EXPECT_EQ(threadsDecodingAhead(), 0) << static_cast<int>(moment);
    }
    DecodeAhead none(nullptr, 4);
    EXPECT_EQ(none.next(), nullptr);
    EXPECT_EQ(none.status(), ReaderStatus::failed);
    EXPECT_EQ(threadsDecodingAhead(), 0);
}

// The queue lasts kCoverSeconds of the source's frames where the memory
// allows (a 4K source at the 1920 preview, decoded ahead at that size, rides
// out a slow frame), as many as fit where it does not, and never less than
// the two frames the reading needs.
TEST(DecodeAhead, DepthCoversASlowFrameWithinTheMemoryGiven) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t preview = 1920 * 1080 * 4;
    constexpr std::size_t full4k = 3840 * 2160 * 4;
    struct Case {
        const char* name;
        std::size_t frameBytes, budget;
        double rate;
        int depth;
    } cases[] = {
        {"preview frames at 30 fps: the cover's worth", preview, 160 * kMiB, 30, 18},
        {"preview frames at 60 fps: as many as fit", preview, 160 * kMiB, 60, 20},
        {"full 4K frames: as many as fit", full4k, 160 * kMiB, 30, 5},
        {"an unknown rate counts as 30", 64 * 36 * 4, 160 * kMiB, 0, 18},
        {"a high rate of small frames stops at 24", 64 * 36 * 4, 160 * kMiB, 240, 24},
        {"frames larger than the budget: two", full4k, 8 * kMiB, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int depth = DecodeAhead::depthFor(c.frameBytes, c.budget, c.rate);
        EXPECT_EQ(depth, c.depth);
        EXPECT_TRUE(depth == 2 || static_cast<std::size_t>(depth) * c.frameBytes <= c.budget);
    }
}
