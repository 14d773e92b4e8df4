#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "platform/av/lanczos_scaler.h"
#include "platform/av/scaler_threads.h"
#include "platform/av/video_reader.h"
#include "platform/core/stage_threads.h"
#include "support/media_fixtures.h"

using namespace qf::av;
using qf::test::MediaFixtures;

namespace {

// Holds the calling thread to one of the CPUs it may run on, as `taskset -c`
// holds a process, and gives the old mask back afterwards. Scalers are made
// on the thread that reads, and FFmpeg counts that thread's mask.
class OneCpu {
public:
    OneCpu() {
        CPU_ZERO(&old_);
        if (sched_getaffinity(0, sizeof old_, &old_) != 0) return;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &old_)) ++cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        held_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (held_) sched_setaffinity(0, sizeof old_, &old_);
    }
    bool held() const { return held_; }

private:
    cpu_set_t old_;
    bool held_ = false;
};

int cpusInMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::shared_ptr<VideoReader> scaledReader(int threads = 0) {
    auto file = MediaFile::open(MediaFixtures::shared().h264().toStdString());
    if (!file) return nullptr;
    VideoOutputSettings s;
    s.width = 32;
    s.height = 18;
    s.scalerThreads = threads;
    return VideoReader::open(file, file->firstTrack(MediaType::video)->index, TimeRange::from(0.0, 0.5), s);
}

}  // namespace

TEST(ScalerThreads, CountTheCpusTheThreadMayRunOnNotTheCpusOnline) {
    EXPECT_EQ(qf::allowedCores(), cpusInMask());
    {
        OneCpu one;
        ASSERT_TRUE(one.held());
        EXPECT_EQ(qf::allowedCores(), 1);
        EXPECT_EQ(scalerThreads(), 1);
    }
    EXPECT_EQ(qf::allowedCores(), cpusInMask());
    EXPECT_EQ(scalerThreads(), cpusInMask() > 1 ? 0 : 1);
}

// FFmpeg 5.1 leaks two frames of a scaler made with "auto" threads when it
// counts one CPU; held to one, every scaler is made with exactly one.
TEST(ScalerThreads, AScalerMadeUnderOneCpuHasOneThread) {
    auto reader = scaledReader();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->scalerThreads(), -1);
    {
        OneCpu one;
        ASSERT_TRUE(one.held());
        FramePtr f = reader->next();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), 32);
        EXPECT_EQ(reader->scalerThreads(), 1);

        auto lanczos = LanczosScaler::make(8, 4, 16, 8);
        ASSERT_TRUE(lanczos);
        EXPECT_EQ(lanczos->threads(), 1);
        std::vector<std::uint8_t> in(8 * 4 * 4, 200), out(16 * 8 * 4, 0);
        ASSERT_TRUE(lanczos->scale(in.data(), 8 * 4, out.data(), 16 * 4));
        EXPECT_EQ(out[(4 * 16 + 8) * 4], 200);
    }
    if (cpusInMask() > 1) {
        auto wide = scaledReader();
        ASSERT_TRUE(wide && wide->next());
        EXPECT_EQ(wide->scalerThreads(), 0);
        auto lanczos = LanczosScaler::make(8, 4, 16, 8);
        ASSERT_TRUE(lanczos);
        EXPECT_EQ(lanczos->threads(), std::min(cpusInMask(), 16));
    }
}

// A reader given its scaler's threads (one of several files read side by
// side) makes its scaler with exactly that many, on any number of CPUs.
TEST(ScalerThreads, AReaderGivenItsScalerThreadsKeepsToThem) {
    for (const int threads : {1, 2}) {
        auto reader = scaledReader(threads);
        ASSERT_TRUE(reader && reader->next());
        EXPECT_EQ(reader->scalerThreads(), threads);
    }
}
